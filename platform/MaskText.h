#pragma once
// The class library's edit-mask formatter as a pure function, for code that formats text without an edit
// (report functions). Masks use the class library's notation, "mask;save;blank":
//   mask   L letter, l optional letter, A letter or digit, a optional one, C any character, c optional one,
//          0 digit, 9 optional digit, # optional digit or sign; ">" upper case from here, "<" lower case, "<>" no
//          change; "\" takes the next character as a literal; ":" and "/" are the time and date separators of the
//          format settings; "_" is a literal blank; "!" lays a shorter value out right-aligned; any other character
//          is a literal.
//   save   "0": the value holds the input characters only; anything else (and no section): the value holds the
//          literals in their places too.
//   blank  the character shown in empty places ("_" without the section).
#include <QString>

// The value laid out in the mask: literals in their places, the value's characters in the input places (with the
// place's letter case; characters a place refuses, and blanks, show the blank character).
QString FormatMaskText(const QString& editMask, const QString& value);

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
// The masked edit (platform/ui/MaskEdit.h) types, validates and reads its text through TEditMask.
#include <QChar>
#include <QList>
#include <QString>

// A parsed mask: its places, whether the text keeps the literals, the blank character.
class TEditMask {
public:
    enum class Kind : quint8 { Literal, Letter, AlphaNum, AnyChar, Digit, DigitOrSign };
    enum class Case : quint8 { None, Upper, Lower };
    struct Place {
        Kind kind = Kind::Literal;
        bool required = false;
        Case charCase = Case::None;
        QChar literal;  // for a literal place
    };

    TEditMask() = default;
    explicit TEditMask(const QString& mask);

    const QString& Text() const { return m_text; }
    bool IsEmpty() const { return m_places.isEmpty(); }
    int Length() const { return static_cast<int>(m_places.size()); }
    const Place& At(int index) const { return m_places.at(index); }
    bool IsInput(int index) const { return index >= 0 && index < Length() && At(index).kind != Kind::Literal; }
    bool SaveLiterals() const { return m_saveLiterals; }
    QChar Blank() const { return m_blank; }
    bool RightAligned() const { return m_rightAligned; }

    // The character as the place stores it (its case applied); a null character when the place refuses it.
    QChar Accept(int index, QChar c) const;
    // True when the edit text leaves the input place empty.
    bool IsBlankAt(const QString& editText, int index) const;
    // The edit text of a text: literals in their places, the text's characters in the input places (refused ones
    // and spaces left blank).
    QString EditTextOf(const QString& text) const;
    // The text of an edit text: blanks as spaces, literals only when the mask saves them.
    QString TextOf(const QString& editText) const;
    // The first required place left empty; -1 when every required place is filled.
    int FirstMissing(const QString& editText) const;
    // The first input place at or after `from`, the last one before `before`; -1 when there is none.
    int NextInput(int from) const;
    int PreviousInput(int before) const;

private:
    QString m_text;
    QList<Place> m_places;
    bool m_saveLiterals = true;
    bool m_rightAligned = false;
    QChar m_blank{u'_'};
};

// The value laid out in the mask: literals in their places, the value's characters in the input places (with the
// place's letter case; characters a place refuses, and blanks, show the blank character).
QString FormatMaskText(const QString& editMask, const QString& value);

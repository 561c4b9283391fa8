#pragma once
// What the object editors compute: the default script and its two tests, the place of a compile error, the band
// data-source texts (virtual counts, the column band's pairs), the band types a new band may take, the highlight's
// style bits and the restriction bits.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The script an object without one is offered: begin, a line of two blanks, end.
QStringList frDefaultScript();
// The highlighting editor's test: nothing but "beginend" (any case) once every character up to a blank is removed.
bool frIsDefaultScriptText(const QString& text);
// The plain editor's test: exactly the three lines "begin", blank, "end" (trimmed, exact case).
bool frIsDefaultScriptLines(const QStringList& lines);

// "Line L/C: message" read for its line and column (both 1 when the text holds no "/" or no number).
void frParseScriptError(const QString& error, int& line, int& column);

// A band data-source text naming a virtual data source: decimal digits beginning with 1 to 9.
bool frIsVirtualSourceText(const QString& text);

// The column band's text: pairs "band=source;". The value of a band: its pair's (the name matched whole, at the
// start or after ";", any case); without one the whole text when it holds no ";", else "0".
QString frCrossSourceOf(const QString& text, const QString& bandName);
using TfrCrossPairs = QList<QPair<QString, QString>>;
QString frCrossSourceText(const TfrCrossPairs& pairs);
// The band types listed by the column-band editor (not title, summary, page header and footer, overlay, cross).
bool frCrossEditorListsBand(int bandType);

// Whether the band-type chooser offers a type: the repeatable types always, the others while the page has no band
// of that type; on a sub-report page never the title, summary, page, column and group header and footer types.
bool frBandTypeOffered(int bandType, bool pageHasType, bool subreportPage);

// The highlight's style bits: 1 italic, 2 bold, 4 underline (8, strike-out, is never set from the editor).
int frHighlightStyle(bool bold, bool italic, bool underline);

// The seven restriction bits (0x01 to 0x40) from check boxes in bit order, and back.
int frRestrictionBits(const QList<bool>& checks);
bool frRestrictionChecked(int bits, int index);

// The text editor's settings, below the designer window's key ("Form\TfrDesignerForm" under the registry root).
struct TfrTextEditorSettings {
    QString TextFontName = QStringLiteral("Arial");
    int TextFontSize = 10;
    QString ScriptFontName = QStringLiteral("Courier New");
    int ScriptFontSize = 10;
    bool UseDefaultFont = true;
    int SplitterPos = -1;  // -1: not stored yet

    // Missing or unreadable values keep their defaults.
    void Load(const QString& root);
    void SaveSplitterPos(const QString& root) const;
};

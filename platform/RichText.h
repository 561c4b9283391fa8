#pragma once
// Rich text kept in a QTextDocument, read from and written to Rich Text Format as a rich-edit control does.
//
// Reading takes the font and colour tables, character formats (font, size, styles, colours, highlight, sub- and
// superscript, raised and lowered runs, hidden, protected), paragraph formats (alignment, indents, spacing, tab
// stops, bullets and numbered lists, old-style or from the list table), tables (rows of cells with their widths,
// borders, shading and padding), tabs, line and page breaks, and pictures (PNG, JPEG and bitmaps drawn, other
// kinds as a framed box of their size; each picture's group is kept and written back unchanged). Input not
// starting with "{\rtf" is plain Windows-1252 text.
// Lengths in the document are pixels at 96 per inch (one pixel = 15 twips).
#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace RichText {

// Extra properties the formats carry.
enum Property : int {
    PictureSource = 0x100100,   // image format: the picture group's RTF text (QByteArray)
    Protected = 0x100101,       // character format: protected text (bool)
    Hidden = 0x100102,          // character format: hidden text (bool)
    Raise = 0x100103,           // character format: half-points above the baseline, below when negative (int)
    ListLabel = 0x100104,       // block format: a numbered item's label as the document wrote it ("1.", "a)")
    CellLeft = 0x100105,        // table cell format: the cell's left and right edge from the text's left (px)
    CellRight = 0x100106,
    RowHeight = 0x100107,       // table cell format: the least height of the cell's row (px)
    TableEdge = 0x100108,       // block format: the empty paragraph a document keeps before a table it starts
                                // with or after one it ends with; it takes no room and holds no text (bool)
};

// A cell border's side in the order RTF names them (0 top, 1 left, 2 bottom, 3 right) as the offset of its
// width, style and brush properties from the top border's.
constexpr int CellBorderOffset(int side) { return side == 1 ? 2 : side == 2 ? 1 : side; }

// Replaces the document's content; never fails (malformed input gives what could be read).
void LoadRtf(QTextDocument& doc, const QByteArray& data);
// The document as a rich-edit control writes it: "{\rtf1\ansi\ansicpg1252\deff0" with font and colour tables,
// "\viewkind4\uc1", one "\pard ... \par" line per paragraph, "}" and CR LF.
QByteArray SaveRtf(const QTextDocument& doc);
// The characters from `from` to `to` (exclusive) written the same way; a range starting inside a paragraph
// continues it (no first-line indent, space before or bullet). Each paragraph separator inside the range starts a
// new paragraph, so a range ending just after one ends with an empty paragraph.
QByteArray SaveRtf(const QTextDocument& doc, int from, int to);
// The text, paragraphs joined by CR LF (line breaks too), a table row's cells by tabs; pictures and bullets leave
// nothing.
QString PlainText(const QTextDocument& doc);
// The text's lines as laid out at a width in twips (96 px per inch), without their line ends; a numbered item's
// first line starts with its number, a table row's lines hold its cells' lines separated by tabs.
QStringList LaidOutLines(const QTextDocument& doc, int widthTwips);
// Clears the protected attribute of every character.
void ClearProtection(QTextDocument& doc);

}  // namespace RichText

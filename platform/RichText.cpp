/*
 * Reads RTF bytes into a QTextDocument and writes a document, or a range of it, back as RTF; it
 * also gives the text plain or as laid-out lines. Loading is a token loop: a token changes the
 * current group's state, adds to the pending text, or ends a paragraph, cell, row or picture.
 * Pending text takes its format when it is inserted, so it must be flushed before the state
 * changes. Custom format properties carry what Qt's formats lack from loading to saving. Lengths
 * are twips in RTF and pixels in the document, 15 twips to a pixel.
 */
#include "platform/RichText.h"

#include "platform/RichLayout.h"
#include "platform/RtfTokenizer.h"
#include "platform/Win1252.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <vector>

namespace RichText {
namespace {

// Groups nested deeper than this are counted but not stored, and their content is dropped, so the
// state stack stays bounded whatever the input.
constexpr int MaxDepth = 128;

// The code page of a font's character set (0 for "the document's").
int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // symbol fonts: their bytes as they are
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    // Charset 1, the default of FontEntry, ends here too, so a font without \fcharset is read in
    // the page given by \ansicpg.
    default: return 0;
    }
}

// The name QStringDecoder knows a code page by. The pages listed have names that don't follow the
// pattern; the rest do, as 1251 gives "windows-1251". A name Qt does not know makes an invalid
// decoder, which FlushBytes answers by decoding as 1252.
QByteArray DecoderName(int codePage)
{
    switch (codePage) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

struct FontEntry {
    QString name;
    int charset = 1;
};

// Saved and restored with its group, so a "}" undoes the character words inside the braces. \plain
// puts these defaults back.
struct CharState {
    int font = -1;  // index into the font table; -1 = \deff
    // 24 half-points are 12 points, the size text has before the first \fs.
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int fg = 0, hl = 0;  // colour-table indexes; 0 = automatic
    int vert = 0;        // 1 sub, 2 super
    int raise = 0;       // half-points up (\up) or down (\dn, negative)
    int sizePercent = 100;  // the share of the size a raised or lowered run shows (LibreOffice's \updnprop)
    bool hidden = false, prot = false;
};

// Kept in the reader and not in GroupState, so closing a group does not undo paragraph words;
// \pard resets them. Lengths are in twips except the tabs, which are stored in pixels already.
struct ParaState {
    int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
    int fi = 0, li = 0, ri = 0, sb = 0, sa = 0;
    // Line spacing: above 0 with slmult it is in 240ths of a line, above 0 without it a minimum
    // height in twips, below 0 a fixed height, and 0 leaves the default.
    int sl = 0;
    bool slmult = false;
    QList<QTextOption::Tab> tabs;
    // Set by \tqr, \tqc or \tqdec for the next \tx, then back to left once that tab is read.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    int bullet = 0;  // 0 none, 1 bullet, 2 numbered
    int ls = 0;      // the list (\ls) and its level (\ilvl) of the list table
    int ilvl = 0;
    bool intbl = false;  // a paragraph of a table's cell
};

// A table row's definition (\trowd ... \cellx): where its cells end, their borders, shading and padding, in
// twips and colour-table indexes as written.
struct CellBorder {
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
    int width = 0;  // twips; 0 a hairline
    int color = 0;
};
// Filled by the cell words of a row definition and copied into the row by \cellx, which ends it.
struct CellDef {
    // An edge, not a width: the cell starts where the one before it ends, the first at the row's
    // left.
    int right = 0;
    CellBorder borders[4];  // top, left, bottom, right
    int shading = 0;
    int vertical = 0;  // 0 top, 1 centre, 2 bottom
    int padding[4] = {-1, -1, -1, -1};  // top, left, bottom, right; -1 the row's
};
// Stays in force after \row, so rows that follow without a \trowd of their own use the same
// definition again.
struct RowDef {
    std::vector<CellDef> cells;
    int left = 0, gap = 0, height = 0;
    int padding[4] = {-1, -1, -1, -1};
};
// \cellx stores no cells beyond this number, which bounds the columns of the table made from the
// row.
constexpr size_t MaxCells = 63;

// Where the content of the current group goes. It is part of the group's state, so the destination
// ends with the group that set it.
enum class Dest { Text, FontTable, ColorTable, Skip, Picture, Pn, ListTable, ListOverrides, ListText };

// A list table's numbering formats (\levelnfc) of one list, by level.
using ListLevels = std::vector<int>;

// The list style a level's numbering format gives; 0 for none (\levelnfc255).
int ListStyleOfFormat(int nfc)
{
    // With 0, ApplyParagraph makes no list unless the paragraph brought a label of its own.
    // Formats not named here are numbered as decimals.
    switch (nfc) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: return QTextListFormat::ListDisc;
    case 255: return 0;
    default: return QTextListFormat::ListDecimal;
    }
}

// Filled while a \pict group is read. Its data comes as hex digits or as raw bytes; EndPicture
// uses the raw bytes when there are any.
struct Picture {
    enum Kind { None, Png, Jpeg, Dib, Other } kind = None;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    QByteArray hex;
    QByteArray binary;
};

// What a "{" saves and its "}" brings back.
struct GroupState {
    CharState ch;
    Dest dest = Dest::Text;
    int uc = 1;
    qsizetype start = 0;  // offset of the group's "{"
};

// Reads one RTF text into one document. It keeps references to both, so they must outlive Run, and
// its tables and state are not reset, so a reader serves for a single Run.
class RtfReader {
public:
    RtfReader(QTextDocument& doc, const QByteArray& data) : m_doc(doc), m_data(data), m_cursor(&doc) {}
    void Run();

private:
    void Word(const TRtfToken& t);
    void Symbol(char c);
    void TextBytes(QByteArrayView bytes);
    void AppendByte(char b);
    void AppendText(const QString& s);
    void FlushBytes();
    void Flush();
    void EndParagraph(bool page);
    void ApplyParagraph();
    void EndPicture(const GroupState& g, qsizetype end);
    bool TableWord(QByteArrayView w, int p, bool hasParam);
    void PlaceParagraph();
    void OpenRow();
    void EndCell();
    void EndRow();
    void LeaveTable();
    void MarkTableEdge(const QTextBlock& block, QTextTable* table);
    int CurrentCodePage() const;
    QTextCharFormat CharFormat() const;
    QColor ColorAt(int index) const;
    bool Skipping() const;

    QTextDocument& m_doc;
    // Must stay unchanged during the run, since EndPicture cuts a picture's source out of it by
    // token offsets.
    const QByteArray& m_data;
    QTextCursor m_cursor;
    // The states of the enclosing groups; the current group's is m_state and is not on the stack.
    std::vector<GroupState> m_stack;
    GroupState m_state;
    int m_overflow = 0;  // groups opened beyond the nesting limit
    ParaState m_para;
    QHash<int, FontEntry> m_fonts;
    // The font table entry that the next \fcharset, or the name up to the next ";", belongs to.
    int m_fontNumber = 0;
    // Already decoded and held as UTF-8, whichever way the characters came in.
    QByteArray m_fontName;
    QList<QColor> m_colors;
    // The colour being read; -1 marks a component not given. All three at -1 when the ";" comes
    // make an automatic colour.
    int m_r = -1, m_g = -1, m_b = -1;
    // Lists: the list table by \listid, the overrides' \ls to \listid, and the label of the paragraph's
    // {\listtext} or {\pntext} group (written before or after its \pard).
    QHash<int, ListLevels> m_lists;
    ListLevels m_listLevels;
    QHash<int, int> m_listOverrides;
    int m_overrideListId = 0;
    QString m_listLabel;
    bool m_hasListLabel = false;
    // Tables: the row being defined, the cell whose properties come, the border the next \brdr words set; the
    // table being filled, its row and cell.
    RowDef m_row;
    CellDef m_cell;
    // Points into m_cell, or is null when the border words have no cell side to act on; they then
    // have no effect.
    CellBorder* m_border = nullptr;
    // Null outside tables. It stays set after a row ends, so that the next row can join the same
    // table.
    QTextTable* m_table = nullptr;
    // Needed to recognise two tables in a row and to mark the empty paragraph after a table that
    // ends the document.
    QTextTable* m_lastTable = nullptr;  // the table left last
    int m_tableRow = -1;
    int m_cellIndex = 0;
    int m_rowCells = 0;  // the cells the open row defines (its last may spread over more columns)
    // True from OpenRow until EndRow or LeaveTable; while it is set the cursor stands in a cell of
    // m_tableRow.
    bool m_rowOpen = false;
    Picture m_pict;
    int m_ansicpg = 1252;
    int m_deff = 0;
    int m_skip = 0;  // characters still to skip after \u
    // A "\*" was read: the next control word decides whether its group is read or skipped.
    bool m_starPending = false;
    // Bytes not yet decoded, all of one code page. They are gathered across tokens so that a
    // two-byte character written as two \'xx escapes is decoded as one.
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    // Decoded text not yet in the document. It has no format until Flush inserts it with the one
    // then in force.
    QString m_text;
    // True while the cursor stands in an empty paragraph that EndParagraph has just begun. OpenRow
    // and Run may remove that paragraph; anything inserted clears the flag.
    bool m_endedWithPar = false;
    // Set by \page and applied to the paragraph after it, since the document stores a page break
    // as a property of the following block.
    bool m_pageBefore = false;
    // Numbers the pictures, so that their resource names differ within one load.
    int m_pictures = 0;
    // Finds a decoder by code page; m_decoderStore owns it. A decoder lives as long as the reader,
    // since it keeps the state of an unfinished character between calls.
    QHash<int, QStringDecoder*> m_decoders;
    std::vector<std::unique_ptr<QStringDecoder>> m_decoderStore;
};

// Run drops words, symbols and text while this holds, but still follows the braces, so that it
// knows where the skipped part ends.
bool RtfReader::Skipping() const { return m_overflow > 0 || m_state.dest == Dest::Skip; }

int RtfReader::CurrentCodePage() const
{
    // A font index of -1 stands for the \deff font, looked up at the time of use because \deff may
    // come before the font table.
    const int f = m_state.ch.font < 0 ? m_deff : m_state.ch.font;
    auto it = m_fonts.find(f);
    if (it != m_fonts.end()) {
        const int cp = CodePageOfCharset(it->charset);
        if (cp)
            return cp;
    }
    // A font missing from the table, or one whose charset names no page, is read in the document's
    // page.
    return m_ansicpg;
}

void RtfReader::AppendByte(char b)
{
    // Names in the font table are decoded as 1252, since the current font says nothing about the
    // entry being defined.
    const int cp = m_state.dest == Dest::FontTable ? 1252 : CurrentCodePage();
    // A change of page ends the gathered bytes. They are decoded in their own page before the new
    // byte is added, as when a 1251 font follows a 1252 one.
    if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
        FlushBytes();
    m_bytesCodePage = cp;
    m_bytes.append(b);
}

// Decodes the gathered bytes and adds them to the target of the current destination: font name,
// list label or text. It must therefore run before the destination changes, or the bytes would
// land in the wrong place.
void RtfReader::FlushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString s;
    if (m_bytesCodePage == 1252) {
        s = Win1252::Decode(m_bytes);
    } else {
        QStringDecoder* dec = m_decoders.value(m_bytesCodePage);
        if (!dec) {
            // One decoder for a code page, made at its first use and kept for the rest of the run.
            m_decoderStore.push_back(std::make_unique<QStringDecoder>(DecoderName(m_bytesCodePage).constData()));
            dec = m_decoderStore.back().get();
            m_decoders.insert(m_bytesCodePage, dec);
        }
        // A page Qt has no decoder for still gives text, read as 1252.
        s = dec->isValid() ? dec->decode(m_bytes) : Win1252::Decode(m_bytes);
    }
    m_bytes.clear();
    if (m_state.dest == Dest::FontTable)
        m_fontName += s.toUtf8();
    else if (m_state.dest == Dest::ListText)
        m_listLabel += s;
    else
        m_text += s;
}

void RtfReader::AppendText(const QString& s)
{
    FlushBytes();
    if (m_state.dest == Dest::FontTable)
        m_fontName += s.toUtf8();
    else if (m_state.dest == Dest::ListText)
        m_listLabel += s;
    else
        m_text += s;
}

QColor RtfReader::ColorAt(int index) const
{
    // Index 0 is the automatic colour whatever the table holds there, and an index outside the
    // table is treated the same. Callers take the invalid colour as "set none".
    if (index <= 0 || index >= m_colors.size())
        return {};
    return m_colors[index];
}

// Builds the Qt format of the current state. Automatic colours set no brush, so SaveRtf can tell
// them from a colour that was given.
QTextCharFormat RtfReader::CharFormat() const
{
    QTextCharFormat f;
    const CharState& c = m_state.ch;
    const int fi = c.font < 0 ? m_deff : c.font;
    auto it = m_fonts.find(fi);
    f.setFontFamilies({it != m_fonts.end() && !it->name.isEmpty() ? it->name : QStringLiteral("Arial")});
    // The size share counts for raised or lowered runs alone: 24 half-points at 58 percent are 13,
    // so 6.5 points. SaveRtf later writes this reduced size as a plain \fs.
    const int halfPoints = c.raise != 0 ? std::max(1, c.halfPoints * c.sizePercent / 100) : c.halfPoints;
    // The lower bound keeps the size above zero, at half a point.
    f.setFontPointSize(std::max(1, halfPoints) / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    const QColor fg = ColorAt(c.fg);
    if (fg.isValid())
        f.setForeground(fg);
    const QColor hl = ColorAt(c.hl);
    if (hl.isValid())
        f.setBackground(hl);
    if (c.vert == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (c.vert == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.raise != 0)
        f.setProperty(Raise, c.raise);
    if (c.hidden)
        f.setProperty(Hidden, true);
    if (c.prot)
        f.setProperty(Protected, true);
    return f;
}

// Inserts the pending text with the current format, so callers run it before they change that
// format. With no text it returns before PlaceParagraph, so a flush of nothing neither opens a
// table row nor leaves a table.
void RtfReader::Flush()
{
    FlushBytes();
    if (m_text.isEmpty())
        return;
    // Comes before the insertion because it may move the cursor into a cell or out of the table.
    PlaceParagraph();
    // The document takes U+FDD0 and U+FDD1 for the start and end of a frame, a paragraph break in the text: a
    // file's noncharacters stay in their line as the replacement character (as the RTF export writes them).
    for (QChar& c : m_text)
        if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            c = QChar::ReplacementCharacter;
    m_cursor.insertText(m_text, CharFormat());
    m_text.clear();
    m_endedWithPar = false;
}

// Gives the cursor's block the format and list of m_para. It runs when the paragraph ends, since
// paragraph words may come anywhere before the \par.
void RtfReader::ApplyParagraph()
{
    QTextBlockFormat bf;
    const ParaState& p = m_para;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    bf.setAlignment(aligns[std::clamp(p.align, 0, 3)]);
    // Twips to pixels: a first-line indent of 720 becomes 48.
    bf.setTextIndent(p.fi / 15.0);
    bf.setLeftMargin(p.li / 15.0);
    bf.setRightMargin(p.ri / 15.0);
    bf.setTopMargin(p.sb / 15.0);
    bf.setBottomMargin(p.sa / 15.0);
    if (p.sl != 0) {
        // \sl360 with \slmult1 becomes 150 percent, \sl300 without it at least 20 pixels, and
        // \sl-300 exactly 20 pixels.
        if (p.slmult && p.sl > 0)
            bf.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            bf.setLineHeight(p.sl / 15.0, QTextBlockFormat::MinimumHeight);
        else
            bf.setLineHeight(-double(p.sl) / 15.0, QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.isEmpty())
        bf.setTabPositions(p.tabs);
    if (m_pageBefore)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.setBlockFormat(bf);
    // The list: its style from the label written before the text ("1." numbers, "\u2022" a bullet), else from
    // the list table's format of the paragraph's level, else from the old \pn groups.
    int style = p.bullet == 2 ? QTextListFormat::ListDecimal : p.bullet == 1 ? QTextListFormat::ListDisc : 0;
    // An \ls number without an override is taken as the list's id itself. A level beyond those the
    // list has uses its last one, so level 5 of a list with three levels reads entry 2. A list
    // that is not found gives a bullet.
    if (p.ls > 0) {
        const auto list = m_lists.constFind(m_listOverrides.value(p.ls, p.ls));
        if (list != m_lists.constEnd() && !list->empty())
            style = ListStyleOfFormat((*list)[std::clamp<size_t>(size_t(std::max(p.ilvl, 0)), 0, list->size() - 1)]);
        else
            style = QTextListFormat::ListDisc;
    }
    const QString label = m_listLabel.trimmed();
    if (m_hasListLabel && !label.isEmpty()) {
        // One letter or digit makes a label a number: "a)" counts as numbered, "-" as a bullet.
        const bool numbered = std::any_of(label.begin(), label.end(), [](QChar c) { return c.isLetterOrNumber(); });
        // A style that is already numbered stays, so a label "iv." leaves a Roman list Roman;
        // decimal replaces just a bullet or no style.
        if (numbered && (style == 0 || style == QTextListFormat::ListDisc))
            style = QTextListFormat::ListDecimal;
        else if (!numbered)
            style = QTextListFormat::ListDisc;
    }
    if (style) {
        if (m_hasListLabel && !label.isEmpty() && style != QTextListFormat::ListDisc) {
            // The label is kept as the file wrote it, so SaveRtf can write the same one. Setting a
            // block format replaces the whole of it, hence bf is set again with the label added.
            bf.setProperty(ListLabel, label);
            m_cursor.setBlockFormat(bf);
        }
        QTextBlock prev = m_cursor.block().previous();
        // Joining the list of the paragraph before carries its numbering on. A paragraph without a
        // list in between, or another style, starts a new list.
        if (prev.isValid() && prev.textList() && prev.textList()->format().style() == style) {
            prev.textList()->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::Style(style));
            // The list adds no indent, since the paragraph's own \li and \fi already place it.
            lf.setIndent(0);
            m_cursor.createList(lf);
        }
    }
}

// Ends the paragraph and begins the next. The text goes in first, then the block is formatted,
// then a new block is inserted; that one has an empty format until its own end comes.
void RtfReader::EndParagraph(bool page)
{
    Flush();
    // A paragraph without text was not placed by Flush, so an empty one in a cell opens its row
    // here, and an empty one after a table leaves the table.
    PlaceParagraph();
    ApplyParagraph();
    m_listLabel.clear();
    m_hasListLabel = false;
    // Set after ApplyParagraph, which has just used the old value: the break belongs to the
    // paragraph that begins now.
    m_pageBefore = page;
    m_cursor.insertBlock(QTextBlockFormat(), CharFormat());
    m_endedWithPar = true;
}

// Puts the picture just read into the document. g is the closed group's state and end the offset
// past its "}". The outer group's state is back in force by now, so the picture takes the format
// of the text around it.
void RtfReader::EndPicture(const GroupState& g, qsizetype end)
{
    // The whole group as written is kept with the image, so SaveRtf can write it back unchanged,
    // also for kinds that are not drawn.
    const QByteArray source = m_data.mid(g.start, end - g.start);
    QByteArray bytes = m_pict.binary.isEmpty() ? QByteArray::fromHex(m_pict.hex) : m_pict.binary;
    QImage image;
    if (m_pict.kind == Picture::Png || m_pict.kind == Picture::Jpeg) {
        image.loadFromData(bytes, m_pict.kind == Picture::Png ? "PNG" : "JPEG");
    } else if (m_pict.kind == Picture::Dib && bytes.size() >= 40) {
        // A device-independent bitmap without its file header: give it one.
        auto le32 = [&](int at) {
            return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 |
                   quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
        };
        // The fields are read at their places in a 40-byte bitmap header; the size check above
        // covers the highest byte read, 35.
        const quint32 headerSize = le32(0);
        const quint16 bitCount = quint16(quint8(bytes[14]) | quint8(bytes[15]) << 8);
        const quint32 compression = le32(16);
        quint32 colors = le32(32);
        // At up to 8 bits a pixel, a colour count of 0 means a full palette: 256 entries for 8
        // bits.
        if (colors == 0 && bitCount <= 8)
            colors = 1u << bitCount;
        // The pixels start after the 14-byte file header, the bitmap's header, 4 bytes for a
        // palette entry and, with compression 3 and the 40-byte header, 12 bytes of masks. An
        // 8-bit picture with a full palette gives 14 + 40 + 1024 = 1078.
        quint64 offset = 14 + quint64(headerSize) + quint64(std::min<quint32>(colors, 256)) * 4 +
                         (compression == 3 && headerSize == 40 ? 12 : 0);
        // The file header is "BM" and three little-endian 32-bit values: the total size, zero, and
        // the offset of the pixels; 14 bytes in all.
        QByteArray file("BM");
        const quint32 total = quint32(14 + bytes.size());
        for (quint32 v : {total, 0u, quint32(offset)})
            for (int i = 0; i < 4; ++i)
                file.append(char((v >> (8 * i)) & 0xFF));
        file.append(bytes);
        image.loadFromData(file, "BMP");
    }
    // The size on the page: the goal size in twips, scaled; else the picture's own.
    double w = 0, h = 0;
    // A goal width of 1440 twips is 96 pixels. Width and height must both be given, or the next
    // source of a size is tried.
    if (m_pict.goalw > 0 && m_pict.goalh > 0) {
        w = m_pict.goalw / 15.0;
        h = m_pict.goalh / 15.0;
    } else if (!image.isNull()) {
        w = image.width();
        h = image.height();
    } else if (m_pict.picw > 0 && m_pict.pich > 0) {
        // Metafiles give their size in hundredths of a millimetre.
        w = m_pict.picw * 96.0 / 2540.0;
        h = m_pict.pich * 96.0 / 2540.0;
    }
    // The scale is in percent: 96 pixels at 50 become 48. The bounds keep a zero or negative scale
    // from making the picture vanish.
    w = w * std::clamp(m_pict.scalex, 1, 1000) / 100.0;
    h = h * std::clamp(m_pict.scaley, 1, 1000) / 100.0;
    w = std::clamp(w, 1.0, 20000.0);
    h = std::clamp(h, 1.0, 20000.0);
    if (image.isNull()) {
        // A kind we do not draw: a framed box of its size.
        const int iw = int(std::min(w, 2000.0)), ih = int(std::min(h, 2000.0));
        image = QImage(std::max(iw, 1), std::max(ih, 1), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QColor(128, 128, 128));
        p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    }
    const QString name = QStringLiteral("rtfpic:%1").arg(++m_pictures);
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    Flush();
    // A picture can be the first thing in a cell, and then its row has to be opened before the
    // insertion.
    PlaceParagraph();
    QTextImageFormat f;
    f.merge(CharFormat());
    f.setName(name);
    f.setWidth(w);
    f.setHeight(h);
    f.setProperty(PictureSource, source);
    m_cursor.insertImage(f);
    m_endedWithPar = false;
}

// A paragraph of a cell goes into its row's cell (the row opened when its first paragraph comes); any other
// paragraph after a table goes after it.
void RtfReader::PlaceParagraph()
{
    // \intbl counts once a row definition has cells; without them the paragraph is ordinary text.
    // When the row is open already, the cursor stays in its current cell.
    if (m_para.intbl && !m_row.cells.empty()) {
        if (!m_rowOpen)
            OpenRow();
    } else if (m_table) {
        LeaveTable();
    }
}

// Starts a table row from m_row: it extends the open table or inserts a new one, formats the row's
// cells and puts the cursor into the first. m_row must have at least one cell, which
// PlaceParagraph checks.
void RtfReader::OpenRow()
{
    const int columns = int(m_row.cells.size());
    if (m_table) {
        // A row of another number of cells goes on in the same table, as office programs draw it (a heading row
        // across the columns): the table has as many columns as its widest row, and the last cell of a narrower
        // row spreads over the columns it lacks.
        const int had = m_table->columns();
        // For a row of 4 cells in a table of 2 columns, two columns are added and the last cell of
        // each earlier row is stretched over them.
        if (columns > had) {
            m_table->appendColumns(columns - had);
            for (int r = 0; r < m_table->rows(); ++r) {
                // The last cell may already span several columns. Asking for its first column lets
                // the merge start there: a cell at column 1 of a table grown to 4 columns then
                // spans 3.
                const int last = m_table->cellAt(r, had - 1).column();
                m_table->mergeCells(r, last, 1, columns - last);
            }
        }
        m_table->appendRows(1);
        m_tableRow = m_table->rows() - 1;
        // A row of 2 cells in a table of 4 columns merges from column 1 over 3 columns, so its
        // second cell reaches the right edge.
        if (columns < m_table->columns())
            m_table->mergeCells(m_tableRow, columns - 1, 1, m_table->columns() - columns + 1);
    } else {
        // The paragraph mark before the table ends the paragraph before it, which takes no room of its own.
        const QTextBlock block = m_cursor.block();
        // A block of length 1 holds just its separator. The paragraph straight after an earlier
        // table is kept, since there is no text paragraph before it that it could be joined to.
        if (m_endedWithPar && block.length() == 1 && block.previous().isValid() &&
            !(m_lastTable && block.previous() == m_lastTable->lastCursorPosition().block()))
            m_cursor.deletePreviousChar();
        // The table itself draws no border and adds no spacing; the cell formats set below carry
        // all of that.
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setMargin(0);
        m_table = m_cursor.insertTable(1, columns, tf);
        m_tableRow = 0;
        // A table at the document's start has an empty paragraph before it that is not in the
        // file; it is marked so that saving leaves it out.
        MarkTableEdge(m_table->firstCursorPosition().block().previous(), m_table);
    }
    // Each cell keeps its own extent, borders, shading and padding in pixels (a row may differ from the last).
    auto px = [](int twips) { return twips / 15.0; };
    // Runs along the row as each cell's left edge. With \trleft-108 and \cellx2880, \cellx5760 the
    // cells go from -108 to 2880 and from 2880 to 5760 twips.
    int left = m_row.left;
    for (int i = 0; i < columns; ++i) {
        const CellDef& d = m_row.cells[size_t(i)];
        QTextTableCellFormat f;
        f.setProperty(CellLeft, px(left));
        f.setProperty(CellRight, px(std::max(d.right, left)));
        // A \cellx to the left of the cell's own start gives a cell of no width, and the next one
        // starts at the same place.
        left = std::max(d.right, left);
        for (int side = 0; side < 4; ++side) {
            const CellBorder& b = d.borders[side];
            if (b.style == QTextFrameFormat::BorderStyle_None)
                continue;
            // An automatic border colour is drawn black.
            const QColor color = ColorAt(b.color).isValid() ? ColorAt(b.color) : QColor(Qt::black);
            const int at = CellBorderOffset(side);
            f.setProperty(QTextFormat::TableCellTopBorderStyle + at, b.style);
            f.setProperty(QTextFormat::TableCellTopBorder + at, px(b.width));
            f.setProperty(QTextFormat::TableCellTopBorderBrush + at, QBrush(color));
        }
        if (ColorAt(d.shading).isValid())
            f.setBackground(ColorAt(d.shading));
        // Padding: the cell's own, else the row's, else the gap between cells at the sides.
        auto pad = [&](int side) {
            // Sides 1 and 3 are left and right, and they alone fall back on the gap; top and
            // bottom fall back on 0. A \trgaph108 without other padding gives 7.2 pixels at the
            // sides.
            const int own = d.padding[side] >= 0 ? d.padding[side] : m_row.padding[side];
            return px(own >= 0 ? own : side % 2 ? m_row.gap : 0);
        };
        f.setTopPadding(pad(0));
        f.setLeftPadding(pad(1));
        f.setBottomPadding(pad(2));
        f.setRightPadding(pad(3));
        if (d.vertical)
            f.setVerticalAlignment(d.vertical == 1 ? QTextCharFormat::AlignMiddle : QTextCharFormat::AlignBottom);
        // The row's height is repeated in each of its cells; SaveRtf reads it back from the first.
        if (m_row.height)
            f.setProperty(RowHeight, px(m_row.height));
        m_table->cellAt(m_tableRow, i).setFormat(f);
    }
    m_cellIndex = 0;
    m_rowCells = columns;
    m_cursor = m_table->cellAt(m_tableRow, 0).firstCursorPosition();
    m_rowOpen = true;
}

// Ends a cell. Unlike EndParagraph it inserts no block, because the cell's last paragraph ends
// with the cell; the cursor moves to the next cell instead.
void RtfReader::EndCell()
{
    if (m_row.cells.empty()) {
        // Cells without a row definition: their texts side by side, as tab stops.
        AppendText(QStringLiteral("\t"));
        return;
    }
    Flush();
    // Flush does nothing for an empty cell, so this call is what opens a row whose first cell has
    // no text.
    PlaceParagraph();
    if (!m_rowOpen)
        return;  // a cell mark outside the table's paragraphs
    ApplyParagraph();
    m_listLabel.clear();
    m_hasListLabel = false;
    m_endedWithPar = false;
    // The next cell; more cells than the row defines go on in its last one.
    if (++m_cellIndex < m_rowCells)
        m_cursor = m_table->cellAt(m_tableRow, m_cellIndex).firstCursorPosition();
}

// Ends the row but keeps m_table: an \intbl paragraph that follows adds a row to the same table,
// any other leaves it through PlaceParagraph.
void RtfReader::EndRow()
{
    if (!m_rowOpen) {
        // A row whose cells came before any definition: its texts were one paragraph, which ends here.
        EndParagraph(false);
        return;
    }
    Flush();
    m_rowOpen = false;
    m_endedWithPar = false;
}

// An empty paragraph at the document's start before `table`, or at its end after it. (The document's frames
// are not looked up while it is being read: they are brought up to date when the reading ends.)
void RtfReader::MarkTableEdge(const QTextBlock& block, QTextTable* table)
{
    // Takes a null table, which Run passes when no table was left.
    if (!table || !block.isValid() || block.length() != 1)
        return;
    // The block must be the document's first or last and touch the table; an empty paragraph
    // elsewhere is the file's own and stays unmarked.
    const bool first = !block.previous().isValid() && block.next() == table->firstCursorPosition().block();
    const bool last = !block.next().isValid() && block.previous() == table->lastCursorPosition().block();
    if (!first && !last)
        return;
    QTextCursor c(block);
    QTextBlockFormat f = block.blockFormat();
    // SaveRtf and PlainText pass over blocks with this mark, so the paragraph does not come back
    // as an empty line. The rest of the block's format is kept.
    f.setProperty(TableEdge, true);
    c.setBlockFormat(f);
}

// Moves the cursor to the paragraph behind the table. m_table must be set.
void RtfReader::LeaveTable()
{
    m_lastTable = m_table;
    m_cursor = m_table->lastCursorPosition();
    // The step from the last cell's end leads out of the table, into the block that Qt keeps
    // behind it.
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_table = nullptr;
    m_rowOpen = false;
}

// The words of table rows and cells; false for any other word.
bool RtfReader::TableWord(QByteArrayView w, int p, bool hasParam)
{
    // Bounds a length to between 0 and the limit given.
    auto twips = [&](int limit) { return std::clamp(p, 0, limit); };
    // The side as an index in the order top, left, bottom, right, from the word's last letter:
    // \clbrdrb gives 2. It is used just for words that end in one of these letters.
    auto side = [&w] { return int(std::string_view("tlbr").find(w.back())); };
    if (w == "trowd") {
        // A definition may come again before its \row. The open row has its cell count in
        // m_rowCells, so this does not change it.
        m_row = RowDef();
        m_cell = CellDef();
        m_border = nullptr;
    } else if (w == "trleft") {
        m_row.left = std::clamp(p, -31680, 31680);
    } else if (w == "trgaph") {
        m_row.gap = twips(31680);
    } else if (w == "trrh") {
        // A height may be written with either sign; its amount alone is kept.
        m_row.height = std::clamp(p < 0 ? -p : p, 0, 31680);
    } else if (w == "trpaddt" || w == "trpaddl" || w == "trpaddb" || w == "trpaddr") {
        m_row.padding[side()] = twips(31680);
    } else if (w == "clpadt" || w == "clpadl" || w == "clpadb" || w == "clpadr") {
        m_cell.padding[side()] = twips(31680);
    } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        m_border = &m_cell.borders[side()];
        *m_border = CellBorder();
        // Naming the side is enough for a solid border; the \brdr words after it change its style,
        // width and colour.
        m_border->style = QTextFrameFormat::BorderStyle_Solid;
    } else if (w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "box" || w == "brdrbtw") {
        // Tested before the general "brdr" prefix below, which most of these words share. With
        // m_border null, the style words that follow do not touch a cell.
        m_border = nullptr;  // a paragraph's border, not drawn
    } else if (w.startsWith("brdr")) {
        // The word is still reported as known, so Word stops there.
        if (!m_border)
            return true;
        if (w == "brdrw") {
            m_border->width = twips(255);
        } else if (w == "brdrcf") {
            m_border->color = p;
        } else if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl") {
            m_border->style = QTextFrameFormat::BorderStyle_None;
        } else if (w == "brdrdb") {
            m_border->style = QTextFrameFormat::BorderStyle_Double;
        } else if (w == "brdrdot") {
            m_border->style = QTextFrameFormat::BorderStyle_Dotted;
        } else if (w.startsWith("brdrdash")) {
            m_border->style = QTextFrameFormat::BorderStyle_Dashed;
        } else {
            m_border->style = QTextFrameFormat::BorderStyle_Solid;  // single, thick, hairline and the rest
        }
    } else if (w == "clcbpat") {
        // Not checked here: ColorAt treats an index outside the table as automatic when the row is
        // opened.
        m_cell.shading = p;
    } else if (w == "clvertalt" || w == "clvertalc" || w == "clvertalb") {
        m_cell.vertical = w == "clvertalc" ? 1 : w == "clvertalb" ? 2 : 0;
    } else if (w == "cellx") {
        // Ends the cell's definition. The next cell starts from defaults even when the row is full
        // and this one was not stored.
        m_cell.right = std::clamp(p, -31680, 31680);
        if (m_row.cells.size() < MaxCells)
            m_row.cells.push_back(m_cell);
        m_cell = CellDef();
        m_border = nullptr;
    } else if (w == "intbl") {
        // \intbl0 takes the paragraph out of the table.
        m_para.intbl = !hasParam || p != 0;
    } else if (w == "cell") {
        EndCell();
    } else if (w == "row") {
        EndRow();
    } else {
        // Word then tries the words that end paragraphs and stand for single characters.
        return false;
    }
    return true;
}

// Hands a run of plain text to the current destination.
void RtfReader::TextBytes(QByteArrayView bytes)
{
    qsizetype i = 0;
    if (m_skip > 0) {
        const qsizetype n = std::min<qsizetype>(m_skip, bytes.size());
        m_skip -= int(n);
        i = n;
    }
    switch (m_state.dest) {
    case Dest::Text:
    case Dest::ListText:
        for (; i < bytes.size(); ++i) {
            // A tab goes in as a character and not as a byte of the code page, and zero bytes are
            // dropped.
            const char c = bytes[i];
            if (c == '\t')
                AppendText(QStringLiteral("\t"));
            else if (c != 0)
                AppendByte(c);
        }
        break;
    case Dest::FontTable:
        for (; i < bytes.size(); ++i) {
            if (bytes[i] == ';') {
                // The name's last bytes are decoded before m_fontName is read.
                FlushBytes();
                // Takes the entry that \fcharset may have made already, so the charset stays when
                // the name is stored.
                FontEntry& e = m_fonts[m_fontNumber];
                e.name = QString::fromUtf8(m_fontName).trimmed();
                m_fontName.clear();
            } else {
                AppendByte(bytes[i]);
            }
        }
        break;
    case Dest::ColorTable:
        // A ";" ends an entry, so the usual first one, without components, takes index 0 as
        // automatic. If just some components were given, the missing ones count as 0: \red255; is
        // pure red.
        for (; i < bytes.size(); ++i) {
            if (bytes[i] != ';')
                continue;
            if (m_r < 0 && m_g < 0 && m_b < 0)
                m_colors.append(QColor());
            else
                m_colors.append(QColor(std::clamp(m_r, 0, 255), std::clamp(m_g, 0, 255), std::clamp(m_b, 0, 255)));
            m_r = m_g = m_b = -1;
        }
        break;
    case Dest::Picture:
        for (; i < bytes.size(); ++i) {
            const char c = bytes[i];
            // Blanks and line ends between the digits are left out.
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                m_pict.hex.append(c);
        }
        break;
    default:
        break;
    }
}

void RtfReader::Symbol(char c)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (c) {
    case '\\': case '{': case '}': {
        // An escaped brace or backslash is plain text for whatever the destination is, a font's
        // name included.
        const char b[1] = {c};
        TextBytes(QByteArrayView(b, 1));
        break;
    }
    case '~': AppendText(QString(QChar(0x00A0))); break;
    case '_': AppendText(QString(QChar(0x2011))); break;
    case '*': m_starPending = true; break;
    default: break;
    }
}

void RtfReader::Word(const TRtfToken& t)
{
    const QByteArrayView w = t.word;
    const int p = t.param;
    // For switches: \b and \b1 turn on, \b0 turns off.
    const bool on = !t.hasParam || p != 0;
    // "\*" marks a group that a reader may skip if it does not know the word; the cases below are
    // known, and any other word skips its group.
    if (m_starPending) {
        m_starPending = false;
        // The destination stays as it was, so the \pict inside is read. Its double in \nonshppict
        // is skipped, and the picture comes once.
        if (w == "shppict") {
            return;
        }
        if (w == "do") {
            // A drawing object: a text box's text is part of the document's text; shapes give none.
            return;
        }
        if (w == "pn") {
            // A bullet is assumed until a word inside the group says the paragraph is numbered.
            m_state.dest = Dest::Pn;
            if (!m_para.bullet)
                m_para.bullet = 1;
            return;
        }
        if (w == "listtable" || w == "listoverridetable") {
            m_state.dest = w == "listtable" ? Dest::ListTable : Dest::ListOverrides;
            return;
        }
        if (w == "updnprop" && m_state.dest == Dest::Text) {
            // The size of the raised or lowered run around this group, in hundredths of a percent.
            if (!m_stack.empty() && t.hasParam && p > 0)
                m_stack.back().ch.sizePercent = std::clamp(p / 100, 1, 100);
        }
        m_state.dest = Dest::Skip;
        return;
    }
    if (w == "u") {
        int v = p;
        // The number is a signed 16-bit value: -10179 means 55357, the first half of a surrogate
        // pair.
        if (v < 0)
            v += 65536;
        if (m_skip > 0)
            m_skip = 0;
        if (m_state.dest == Dest::Text || m_state.dest == Dest::FontTable || m_state.dest == Dest::ListText)
            AppendText(QString(QChar(char16_t(v & 0xFFFF))));
        // The characters that follow repeat this one for readers without Unicode. The count is
        // that of the current group.
        m_skip = m_state.uc;
        return;
    }
    // A control word within the fallback counts as one character and has no effect.
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (m_state.dest) {
    case Dest::FontTable:
        if (w == "f") {
            m_fontNumber = p;
            m_fontName.clear();
        } else if (w == "fcharset") {
            m_fonts[m_fontNumber].charset = p;
        }
        return;
    case Dest::ColorTable:
        if (w == "red") m_r = p;
        else if (w == "green") m_g = p;
        else if (w == "blue") m_b = p;
        return;
    case Dest::Picture:
        if (w == "pngblip") m_pict.kind = Picture::Png;
        else if (w == "jpegblip") m_pict.kind = Picture::Jpeg;
        else if (w == "dibitmap") m_pict.kind = Picture::Dib;
        else if (w == "emfblip" || w == "wmetafile" || w == "macpict" || w == "wbitmap" || w == "pmmetafile")
            m_pict.kind = Picture::Other;
        else if (w == "picw") m_pict.picw = p;
        else if (w == "pich") m_pict.pich = p;
        else if (w == "picwgoal") m_pict.goalw = p;
        else if (w == "pichgoal") m_pict.goalh = p;
        else if (w == "picscalex") m_pict.scalex = p;
        else if (w == "picscaley") m_pict.scaley = p;
        return;
    case Dest::Pn:
        if (w == "pnlvlblt") m_para.bullet = 1;
        else if (w == "pnlvlbody" || w == "pndec") m_para.bullet = 2;
        return;
    case Dest::ListTable:
        // Each \list holds its \listlevel groups, then its \listid.
        if (w == "list") {
            m_listLevels.clear();
        } else if (w == "listlevel") {
            // Nine levels are kept; the format of a further one would overwrite that of the ninth.
            if (m_listLevels.size() < 9)
                m_listLevels.push_back(0);
        } else if ((w == "levelnfc" || w == "levelnfcn") && !m_listLevels.empty()) {
            // \levelnfcn comes after \levelnfc and replaces its value.
            m_listLevels.back() = p;
        } else if (w == "listid" && !m_listLevels.empty() && m_lists.size() < 4096) {
            // The id comes after the levels, so the finished list can be stored under it here.
            // Past 4096 lists no more are added.
            m_lists.insert(p, m_listLevels);
        }
        return;
    // \listid stands before \ls in an override, so the id is held until the \ls number comes.
    case Dest::ListOverrides:
        if (w == "listid")
            m_overrideListId = p;
        else if (w == "ls" && m_listOverrides.size() < 4096)
            m_listOverrides.insert(p, m_overrideListId);
        return;
    case Dest::ListText:
        return;  // only its text counts
    case Dest::Skip:
        return;
    case Dest::Text:
        break;
    }

    // Destinations.
    if (w == "fonttbl") { Flush(); m_state.dest = Dest::FontTable; return; }
    // Pending text belongs to what came before the word, so these cases flush before they switch
    // the destination.
    if (w == "listtable") { Flush(); m_state.dest = Dest::ListTable; return; }
    if (w == "listoverridetable") { Flush(); m_state.dest = Dest::ListOverrides; return; }
    if (w == "colortbl") { Flush(); m_state.dest = Dest::ColorTable; return; }
    if (w == "pict") {
        Flush();
        m_state.dest = Dest::Picture;
        m_pict = Picture();
        return;
    }
    if (w == "pntext" || w == "listtext") {
        Flush();
        // The label belongs to the paragraph being read. ApplyParagraph uses it at the paragraph's
        // end, after which it is cleared; \pard does not touch it.
        m_listLabel.clear();
        m_hasListLabel = true;
        if (w == "pntext" && !m_para.bullet)
            m_para.bullet = 1;
        m_state.dest = Dest::ListText;
        return;
    }
    // Destinations that may come without "\*" and whose content is not body text. Without this
    // list a page header or a style's name would appear in the document.
    static const char* const skipped[] = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "revtbl", "rsidtbl", "generator", "nonshppict",
        "object", "objdata", "fldinst", "xe", "tc", "txe", "author", "title", "operator", "company", "subject",
        "comment", "keywords", "doccomm", "creatim", "revtim", "printim", "buptim", "filetbl", "latentstyles",
        "themedata", "colorschememapping", "datastore", "pgdsctbl", "mmathPr"};
    for (const char* s : skipped)
        if (w == s) {
            Flush();
            m_state.dest = Dest::Skip;
            return;
        }

    // Document.
    if (w == "ansicpg") { Flush(); if (p > 0 && p < 100000) m_ansicpg = p; return; }
    if (w == "deff") { m_deff = p; return; }
    // Part of the group's state, so the count returns to the outer value at the "}".
    if (w == "uc") { m_state.uc = std::clamp(p, 0, 16); return; }

    // Characters.
    CharState& c = m_state.ch;
    // Character words change the state through this, so the text before them is inserted in the
    // old format: in "a\b b" the "a" goes in before bold is turned on.
    auto setChar = [&](auto fn) {
        Flush();
        fn();
    };
    if (w == "plain") { setChar([&] { c = CharState(); }); return; }
    if (w == "f") { setChar([&] { c.font = p; }); return; }
    if (w == "fs") { setChar([&] { c.halfPoints = std::clamp(t.hasParam ? p : 24, 1, 3276); }); return; }
    if (w == "b") { setChar([&] { c.bold = on; }); return; }
    if (w == "i") { setChar([&] { c.italic = on; }); return; }
    if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave") {
        setChar([&] { c.underline = on; });
        return;
    }
    if (w == "ulnone") { setChar([&] { c.underline = false; }); return; }
    if (w == "strike" || w == "striked") { setChar([&] { c.strike = on; }); return; }
    if (w == "cf") { setChar([&] { c.fg = p; }); return; }
    // The three words share one background colour, so the last one read counts.
    if (w == "highlight" || w == "cb" || w == "chcbpat") { setChar([&] { c.hl = p; }); return; }
    // \sub and \super share one field: each replaces the other, and a 0 after either clears both.
    if (w == "sub") { setChar([&] { c.vert = on ? 1 : 0; }); return; }
    if (w == "super") { setChar([&] { c.vert = on ? 2 : 0; }); return; }
    if (w == "nosupersub") { setChar([&] { c.vert = 0; }); return; }
    // Raised and lowered runs, by half-points; their size is that of \fs (or its \updnprop share).
    if (w == "up") { setChar([&] { c.raise = std::clamp(t.hasParam ? p : 6, 0, 3276); }); return; }
    if (w == "dn") { setChar([&] { c.raise = -std::clamp(t.hasParam ? p : 6, 0, 3276); }); return; }
    if (w == "v") { setChar([&] { c.hidden = on; }); return; }
    if (w == "protect") { setChar([&] { c.prot = on; }); return; }

    // Paragraphs.
    if (w == "pard") { m_para = ParaState(); return; }
    // Paragraph words need no flush: they take effect when the paragraph ends, for all of its
    // text.
    if (w == "ql") { m_para.align = 0; return; }
    if (w == "qc") { m_para.align = 1; return; }
    if (w == "qr") { m_para.align = 2; return; }
    if (w == "qj") { m_para.align = 3; return; }
    // 31680 twips are 22 inches, the bound used for lengths throughout.
    if (w == "fi") { m_para.fi = std::clamp(p, -31680, 31680); return; }
    if (w == "li") { m_para.li = std::clamp(p, -31680, 31680); return; }
    if (w == "ri") { m_para.ri = std::clamp(p, -31680, 31680); return; }
    if (w == "sb") { m_para.sb = std::clamp(p, 0, 31680); return; }
    if (w == "sa") { m_para.sa = std::clamp(p, 0, 31680); return; }
    if (w == "sl") { m_para.sl = std::clamp(p, -31680, 31680); return; }
    if (w == "slmult") { m_para.slmult = on; return; }
    if (w == "tqr") { m_para.nextTabType = QTextOption::RightTab; return; }
    if (w == "tqc") { m_para.nextTabType = QTextOption::CenterTab; return; }
    if (w == "tqdec") { m_para.nextTabType = QTextOption::DelimiterTab; return; }
    if (w == "tx" || w == "tb") {
        if (m_para.tabs.size() < 64) {
            // Tabs go into pixels here, unlike the other lengths of a paragraph. A decimal tab
            // aligns at ".".
            QTextOption::Tab tab(std::clamp(p, 0, 31680) / 15.0, m_para.nextTabType,
                                 m_para.nextTabType == QTextOption::DelimiterTab ? QChar('.') : QChar());
            m_para.tabs.append(tab);
        }
        m_para.nextTabType = QTextOption::LeftTab;
        return;
    }
    if (w == "ls") { m_para.ls = std::max(p, 0); return; }
    if (w == "ilvl") { m_para.ilvl = std::clamp(p, 0, 8); return; }
    // Comes after the paragraph words and before those that end a paragraph, since a \cell or \row
    // does its own ending.
    if (TableWord(w, p, t.hasParam))
        return;
    // A nested table's text stays in the outer cell: its rows become paragraphs and its cells are
    // parted by tabs.
    if (w == "par" || w == "sect" || w == "nestrow") { EndParagraph(false); return; }
    if (w == "page") { EndParagraph(true); return; }
    if (w == "line") { AppendText(QString(QChar::LineSeparator)); return; }
    if (w == "tab" || w == "nestcell") { AppendText(QStringLiteral("\t")); return; }
    if (w == "emdash") { AppendText(QString(QChar(0x2014))); return; }
    if (w == "endash") { AppendText(QString(QChar(0x2013))); return; }
    if (w == "bullet") { AppendText(QString(QChar(0x2022))); return; }
    if (w == "lquote") { AppendText(QString(QChar(0x2018))); return; }
    if (w == "rquote") { AppendText(QString(QChar(0x2019))); return; }
    if (w == "ldblquote") { AppendText(QString(QChar(0x201C))); return; }
    if (w == "rdblquote") { AppendText(QString(QChar(0x201D))); return; }
    if (w == "emspace") { AppendText(QString(QChar(0x2003))); return; }
    if (w == "enspace") { AppendText(QString(QChar(0x2002))); return; }
    // Anything else is ignored.
}

// Drives the reading: takes tokens until the end, follows the groups and hands the rest to Word,
// Symbol and TextBytes. What is still open is finished afterwards.
void RtfReader::Run()
{
    TRtfTokenizer tok(m_data);
    // Makes the whole reading one edit, so the document is brought up to date once at its end.
    m_cursor.beginEditBlock();
    for (;;) {
        const TRtfToken t = tok.Next();
        if (t.kind == TRtfToken::End)
            break;
        switch (t.kind) {
        case TRtfToken::GroupStart:
            m_skip = 0;
            m_starPending = false;
            // Past the limit groups are just counted, and their "}" counts back, so the stack
            // matches the braces again once the count is 0.
            if (m_overflow > 0 || m_stack.size() >= MaxDepth) {
                ++m_overflow;
                break;
            }
            // The text before the brace goes in with the outer format. In other destinations just
            // the bytes are decoded, as their content must not reach the document.
            if (m_state.dest == Dest::Text)
                Flush();
            else
                FlushBytes();
            // The inner group starts as a copy of the outer one, so it inherits fonts, formats and
            // destination.
            m_stack.push_back(m_state);
            m_state.start = t.offset;
            break;
        case TRtfToken::GroupEnd: {
            m_skip = 0;
            m_starPending = false;
            if (m_overflow > 0) {
                --m_overflow;
                break;
            }
            if (m_stack.empty())
                break;  // a stray "}"
            // Done with the closing group's state still in force, since its text needs its own
            // format and destination.
            if (m_state.dest == Dest::Text)
                Flush();
            else
                FlushBytes();
            const GroupState closing = m_state;
            m_state = m_stack.back();
            m_stack.pop_back();
            // A group inside the picture also has this destination and returns into it; the
            // picture is complete when the outer group is something else. The offset plus 1 takes
            // in the "}".
            if (closing.dest == Dest::Picture && m_state.dest != Dest::Picture)
                EndPicture(closing, t.offset + 1);
            // A name without its ";" is dropped when the table ends.
            if (closing.dest == Dest::FontTable && m_state.dest != Dest::FontTable) {
                m_fontName.clear();
            }
            break;
        }
        case TRtfToken::Word:
            if (Skipping())
                break;
            Word(t);
            break;
        case TRtfToken::Symbol:
            if (Skipping())
                break;
            Symbol(t.word.isEmpty() ? 0 : t.word[0]);
            break;
        case TRtfToken::HexByte:
            if (Skipping())
                break;
            // An escaped byte counts as one fallback character, as a whole run of binary data does
            // below.
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            // Text bytes wait for their code page; in a picture the byte is turned back into two
            // hex digits and joins the others.
            if (m_state.dest == Dest::Text || m_state.dest == Dest::FontTable || m_state.dest == Dest::ListText)
                AppendByte(char(t.param));
            else if (m_state.dest == Dest::Picture)
                m_pict.hex.append(QByteArray::number(t.param, 16).rightJustified(2, '0'));
            break;
        case TRtfToken::Text:
            if (Skipping())
                break;
            TextBytes(t.word);
            break;
        case TRtfToken::Binary:
            if (Skipping())
                break;
            if (m_skip > 0) {
                --m_skip;
                break;
            }
            if (m_state.dest == Dest::Picture)
                m_pict.binary.append(t.word.data(), t.word.size());
            break;
        case TRtfToken::End:
            break;
        }
    }
    // Unclosed groups: a picture still open is dropped, text is kept.
    while (!m_stack.empty()) {
        // The text of a group left open goes in with that group's format before the outer state
        // comes back.
        if (m_state.dest == Dest::Text)
            Flush();
        m_state = m_stack.back();
        m_stack.pop_back();
    }
    m_overflow = 0;
    Flush();
    // With a row still open the cursor stays in its cell, whose paragraph is then formatted below.
    if (m_table && !m_rowOpen)
        LeaveTable();
    // "one\par two\par" gives two paragraphs and not three. With text after the last \par, that
    // paragraph is formatted here instead, since no \par did it.
    if (m_endedWithPar && m_doc.blockCount() > 1) {
        // The last "\par" closed the last paragraph: no empty one after it.
        m_cursor.deletePreviousChar();
    } else {
        ApplyParagraph();
    }
    // Does nothing unless the document ends in an empty paragraph straight after the last table.
    MarkTableEdge(m_doc.lastBlock(), m_lastTable);
    m_cursor.endEditBlock();
}

QString Escape(QStringView text, bool fontName)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += ch;
        } else if (u == '\t' && !fontName) {
            // The blank ends the control word and is not part of the text.
            out += QStringLiteral("\\tab ");
        } else if (u == QChar::LineSeparator && !fontName) {
            out += QStringLiteral("\\line ");
        } else if (u == 0x00A0) {
            out += QStringLiteral("\\~");
        } else if (u >= 0x20 && u < 0x80) {
            out += ch;
        } else if (u < 0x20) {
            // Control characters have no place in the text.
        } else {
            const QString one(ch);
            if (Win1252::CanEncode(one)) {
                const QByteArray b = Win1252::Encode(one);
                out += QStringLiteral("\\'%1").arg(quint8(b[0]), 2, 16, QLatin1Char('0'));
            } else {
                out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
            }
        }
    }
    return out;
}

// The first family counts, and the fallback is the same as the one CharFormat uses.
QString FontNameOf(const QTextCharFormat& f)
{
    const QStringList fam = f.fontFamilies().toStringList();
    if (!fam.isEmpty() && !fam.first().isEmpty())
        return fam.first();
    return QStringLiteral("Arial");
}

}  // namespace

// Replaces what the document holds. Data that does not start as RTF is taken as plain 1252 text
// and shown in Arial of 10 points.
void LoadRtf(QTextDocument& doc, const QByteArray& data)
{
    doc.clear();
    // The loading is not to be an undo step. Undo is on at the end, whatever it was before.
    doc.setUndoRedoEnabled(false);
    if (!data.startsWith("{\\rtf")) {
        QString text = Win1252::Decode(data);
        // Pairs go first; otherwise "\r\n" would become two line ends and give an empty paragraph.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextCursor c(&doc);
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(10);
        c.setCharFormat(f);
        c.insertText(text, f);
    } else {
        RtfReader r(doc, data);
        r.Run();
    }
    doc.setUndoRedoEnabled(true);
}

QByteArray SaveRtf(const QTextDocument& doc) { return SaveRtf(doc, 0, INT_MAX); }

// Writes the positions from `from` to `to`. The body is built first because fonts and colours get
// their numbers as it meets them; the header with their tables is put before it at the end.
QByteArray SaveRtf(const QTextDocument& doc, int from, int to)
{
    // The count includes the last paragraph's separator, which is not a position to write. A range
    // outside the document, or one whose end lies before its start, is brought within bounds.
    const int length = std::max(0, doc.characterCount() - 1);
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    QStringList fonts;
    QList<QRgb> colors;
    // Numbers the fonts in the order they are met; the place in the list is the \f number.
    auto fontIndex = [&](const QString& name) {
        int i = fonts.indexOf(name);
        if (i < 0) {
            fonts.append(name);
            i = int(fonts.size()) - 1;
        }
        return i;
    };
    // Numbers start at 1, as entry 0 of the table is the automatic colour. The alpha part is left
    // out, so colours that differ in it alone share an entry.
    auto colorIndex = [&](const QColor& c) {
        const QRgb v = c.rgb() & 0xFFFFFF;
        int i = int(colors.indexOf(v));
        if (i < 0) {
            colors.append(v);
            i = int(colors.size()) - 1;
        }
        return i + 1;
    };

    QString body;
    body.reserve(doc.characterCount() * 2 + 256);
    // The character state last written. Just the differences to it are written, and it carries
    // over to the next paragraph, as \pard does not reset characters. The -1 values make the first
    // run write its font and size.
    struct Run {
        int font = -1, halfPoints = -1, fg = 0, hl = 0, vert = 0, raise = 0;
        bool b = false, i = false, ul = false, strike = false, hidden = false, prot = false;
    } cur;
    // A table row's definition: its left, and each cell's borders, shading, alignment, padding and right edge.
    auto rowDefinition = [&](QTextTable& table, int row) {
        auto tw = [](double px) { return int(std::lround(px * 15.0)); };
        // No gap, since every cell written has its own padding.
        QString def = QStringLiteral("\\trowd\\trgaph0");
        const QTextTableCellFormat firstFormat = table.cellAt(row, 0).format().toTableCellFormat();
        def += QStringLiteral("\\trleft%1").arg(tw(firstFormat.doubleProperty(CellLeft)));
        if (firstFormat.doubleProperty(RowHeight) > 0)
            def += QStringLiteral("\\trrh%1").arg(tw(firstFormat.doubleProperty(RowHeight)));
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(row, c);
            // A merged cell answers for each place it covers; it is written once, at the place
            // where it starts.
            if (cell.row() != row || cell.column() != c)
                continue;
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            static const char* const sides[] = {"t", "l", "b", "r"};
            for (int side = 0; side < 4; ++side) {
                const int at = CellBorderOffset(side);
                // A border never set reads as 0, which is the style for none.
                const auto style = QTextFrameFormat::BorderStyle(f.intProperty(QTextFormat::TableCellTopBorderStyle + at));
                if (style == QTextFrameFormat::BorderStyle_None)
                    continue;
                def += QStringLiteral("\\clbrdr%1").arg(QLatin1String(sides[side]));
                def += style == QTextFrameFormat::BorderStyle_Double   ? QStringLiteral("\\brdrdb")
                       : style == QTextFrameFormat::BorderStyle_Dotted ? QStringLiteral("\\brdrdot")
                       : style == QTextFrameFormat::BorderStyle_Dashed ? QStringLiteral("\\brdrdash")
                                                                       : QStringLiteral("\\brdrs");
                def += QStringLiteral("\\brdrw%1\\brdrcf%2")
                           .arg(tw(f.doubleProperty(QTextFormat::TableCellTopBorder + at)))
                           .arg(colorIndex(f.brushProperty(QTextFormat::TableCellTopBorderBrush + at).color()));
            }
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                def += QStringLiteral("\\clcbpat%1").arg(colorIndex(f.background().color()));
            if (f.verticalAlignment() == QTextCharFormat::AlignMiddle)
                def += QStringLiteral("\\clvertalc");
            else if (f.verticalAlignment() == QTextCharFormat::AlignBottom)
                def += QStringLiteral("\\clvertalb");
            def += QStringLiteral("\\clpadt%1\\clpadft3\\clpadl%2\\clpadfl3\\clpadb%3\\clpadfb3\\clpadr%4\\clpadfr3")
                       .arg(tw(f.topPadding()))
                       .arg(tw(f.leftPadding()))
                       .arg(tw(f.bottomPadding()))
                       .arg(tw(f.rightPadding()));
            // Has to come last, as it ends the cell's definition.
            def += QStringLiteral("\\cellx%1").arg(tw(f.doubleProperty(CellRight)));
        }
        return def;
    };
    bool first = true;
    // One paragraph: its properties and runs, without the mark that ends it.
    auto writeParagraph = [&](const QTextBlock& block, bool continued, bool inTable) {
        QTextBlockFormat bf = block.blockFormat();
        if (continued) {
            // A range starting inside a paragraph continues it: no first-line indent, space or bullet again.
            bf.setTextIndent(0);
            bf.setTopMargin(0);
        }
        body += inTable ? QStringLiteral("\\pard\\intbl") : QStringLiteral("\\pard");
        // A list item gets its label as text and a \pn group that says bullet or number, the form
        // this reader also takes. A label kept from a file is written as it was; otherwise the
        // item's place is, which Qt counts from 0.
        if (QTextList* list = continued ? nullptr : block.textList()) {
            const QString label = bf.property(ListLabel).toString();
            if (list->format().style() != QTextListFormat::ListDisc && !label.isEmpty())
                body += QStringLiteral("{\\pntext %1\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnindent0{\\pntxta .}}")
                            .arg(Escape(label, false));
            else if (list->format().style() != QTextListFormat::ListDisc)
                body += QStringLiteral("{\\pntext %1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnindent0{\\pntxta .}}")
                            .arg(list->itemNumber(block) + 1);
            else
                body += QStringLiteral("{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}");
        }
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        // Left is not written, being what \pard sets; the zero lengths below are left out for the
        // same reason.
        if (a & Qt::AlignHCenter) body += QStringLiteral("\\qc");
        else if (a & Qt::AlignRight) body += QStringLiteral("\\qr");
        else if (a & Qt::AlignJustify) body += QStringLiteral("\\qj");
        auto tw = [](double px) { return int(std::lround(px * 15.0)); };
        if (tw(bf.textIndent())) body += QStringLiteral("\\fi%1").arg(tw(bf.textIndent()));
        if (tw(bf.leftMargin())) body += QStringLiteral("\\li%1").arg(tw(bf.leftMargin()));
        if (tw(bf.rightMargin())) body += QStringLiteral("\\ri%1").arg(tw(bf.rightMargin()));
        if (tw(bf.topMargin())) body += QStringLiteral("\\sb%1").arg(tw(bf.topMargin()));
        if (tw(bf.bottomMargin())) body += QStringLiteral("\\sa%1").arg(tw(bf.bottomMargin()));
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // 150 percent becomes \sl360. 100 percent is the default and needs no word.
            if (std::lround(bf.lineHeight()) != 100)
                body += QStringLiteral("\\sl%1\\slmult1").arg(std::lround(bf.lineHeight() * 240.0 / 100.0));
            break;
        case QTextBlockFormat::MinimumHeight:
            body += QStringLiteral("\\sl%1\\slmult0").arg(tw(bf.lineHeight()));
            break;
        case QTextBlockFormat::FixedHeight:
            // The minus sign makes the height exact: 20 pixels give \sl-300.
            body += QStringLiteral("\\sl-%1\\slmult0").arg(tw(bf.lineHeight()));
            break;
        default:
            break;
        }
        for (const QTextOption::Tab& t : bf.tabPositions()) {
            // The kind of a tab stands before its position, and the reader falls back to left
            // after each one.
            if (t.type == QTextOption::RightTab) body += QStringLiteral("\\tqr");
            else if (t.type == QTextOption::CenterTab) body += QStringLiteral("\\tqc");
            else if (t.type == QTextOption::DelimiterTab) body += QStringLiteral("\\tqdec");
            body += QStringLiteral("\\tx%1").arg(tw(t.position));
        }
        if (!body.endsWith(u'}'))
            body += QLatin1Char(' ');  // ends the paragraph's last control word (after a group it would be text)
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // A cell's paragraph goes whole, as its row does.
            const int fragStart = inTable ? frag.position() : std::max(frag.position(), from);
            // The fragment is cut to the range: one at 3 of length 4 with a range from 5 to 10
            // gives 5 to 7.
            const int fragEnd = inTable ? frag.position() + frag.length() : std::min(frag.position() + frag.length(), to);
            if (fragEnd <= fragStart)
                continue;
            const QTextCharFormat f = frag.charFormat();
            Run r;
            r.font = fontIndex(FontNameOf(f));
            // Text without a size is written as 12 points, the default size of RTF.
            const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : 12.0;
            r.halfPoints = int(std::lround(pt * 2));
            r.b = f.fontWeight() >= QFont::DemiBold;
            r.i = f.fontItalic();
            r.ul = f.fontUnderline();
            r.strike = f.fontStrikeOut();
            // A colour that was not set stays 0, automatic, and adds nothing to the table.
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                r.fg = colorIndex(f.foreground().color());
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                r.hl = colorIndex(f.background().color());
            r.vert = f.verticalAlignment() == QTextCharFormat::AlignSubScript     ? 1
                     : f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 2
                                                                                  : 0;
            r.raise = f.intProperty(Raise);
            r.hidden = f.property(Hidden).toBool();
            r.prot = f.property(Protected).toBool();
            QString ctl;
            if (r.font != cur.font) ctl += QStringLiteral("\\f%1").arg(r.font);
            if (r.halfPoints != cur.halfPoints) ctl += QStringLiteral("\\fs%1").arg(r.halfPoints);
            if (r.b != cur.b) ctl += r.b ? QStringLiteral("\\b") : QStringLiteral("\\b0");
            if (r.i != cur.i) ctl += r.i ? QStringLiteral("\\i") : QStringLiteral("\\i0");
            if (r.ul != cur.ul) ctl += r.ul ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone");
            if (r.strike != cur.strike) ctl += r.strike ? QStringLiteral("\\strike") : QStringLiteral("\\strike0");
            if (r.fg != cur.fg) ctl += QStringLiteral("\\cf%1").arg(r.fg);
            if (r.hl != cur.hl) ctl += QStringLiteral("\\highlight%1").arg(r.hl);
            if (r.vert != cur.vert)
                ctl += r.vert == 1 ? QStringLiteral("\\sub") : r.vert == 2 ? QStringLiteral("\\super")
                                                                           : QStringLiteral("\\nosupersub");
            if (r.raise != cur.raise)
                ctl += r.raise < 0 ? QStringLiteral("\\dn%1").arg(-r.raise) : QStringLiteral("\\up%1").arg(r.raise);
            if (r.hidden != cur.hidden) ctl += r.hidden ? QStringLiteral("\\v") : QStringLiteral("\\v0");
            if (r.prot != cur.prot) ctl += r.prot ? QStringLiteral("\\protect") : QStringLiteral("\\protect0");
            cur = r;
            if (f.isImageFormat()) {
                const QByteArray src = f.property(PictureSource).toByteArray();
                // The picture's "{" ends the last control word, so no blank is needed.
                body += ctl;
                if (!src.isEmpty()) {
                    // Latin-1 maps each byte to one character and back again at the end, so the
                    // source comes out byte for byte, raw binary data included.
                    body += QString::fromLatin1(src);
                } else {
                    // A picture made here: stored as PNG.
                    const QTextImageFormat img = f.toImageFormat();
                    QImage image = doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
                    QByteArray png;
                    QBuffer buf(&png);
                    buf.open(QIODevice::WriteOnly);
                    if (!image.isNull())
                        image.save(&buf, "PNG");
                    // The first two sizes are the image's own pixels, the goals its size on the
                    // page in twips.
                    body += QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 ")
                                .arg(image.width())
                                .arg(image.height())
                                .arg(tw(img.width()))
                                .arg(tw(img.height()));
                    body += QString::fromLatin1(png.toHex());
                    body += QStringLiteral("}");
                }
                continue;
            }
            QString text = frag.text().mid(fragStart - frag.position(), fragEnd - fragStart);
            // This character stands in the text for an embedded object and is not text itself.
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            if (!ctl.isEmpty())
                body += ctl + QLatin1Char(' ');  // the blank ends the control word
            body += Escape(text, false);
        }
    };

    for (QTextBlock block = doc.findBlock(from); block.isValid(); block = block.next()) {
        // A paragraph belongs to the range when the separator before it does.
        if (block.position() > to)
            break;
        if (auto* table = qobject_cast<QTextTable*>(doc.frameAt(block.position()))) {
            // A table's row goes whole: its definition, each cell's paragraphs, its end.
            const int row = table->cellAt(block.position()).row();
            body += rowDefinition(*table, row);
            // Places covered by a merged cell are passed over, as in rowDefinition, so there are
            // as many \cell marks as \cellx definitions.
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(row, c);
                if (cell.row() != row || cell.column() != c)
                    continue;
                bool firstInCell = true;
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                    const QTextBlock b = it.currentBlock();
                    if (!b.isValid())
                        continue;
                    // \par stands between a cell's paragraphs; the last one is ended by the \cell.
                    if (!firstInCell)
                        body += QStringLiteral("\\par\r\n");
                    firstInCell = false;
                    writeParagraph(b, false, true);
                }
                body += QStringLiteral("\\cell ");
            }
            body += QStringLiteral("\\row\r\n");
            // Jumps to the row's last paragraph, so the loop's next step reaches the next row or
            // the text after the table.
            block = table->cellAt(row, table->columns() - 1).lastCursorPosition().block();
            first = false;
            continue;
        }
        if (block.blockFormat().boolProperty(TableEdge))
            continue;
        // True just for a first paragraph that starts before the range does.
        const bool continued = first && block.position() < from;
        if (!first && block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            // The previous paragraph ends with a page break instead.
            if (body.endsWith(QStringLiteral("\\par\r\n"))) {
                // Six characters are "\par" with its line end. The reader's \page ends a paragraph
                // and gives the break to the next, so the break returns to the same place.
                body.chop(6);
                body += QStringLiteral("\\page\r\n");
            }
        }
        first = false;
        writeParagraph(block, continued, false);
        body += QStringLiteral("\\par\r\n");
    }
    // An empty document still holds one font and one paragraph.
    if (fonts.isEmpty())
        fonts.append(QStringLiteral("Arial"));

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    // Charset 0 is 1252, the page in which Escape writes its \'xx bytes.
    for (int i = 0; i < fonts.size(); ++i)
        out += QStringLiteral("{\\f%1\\fnil\\fcharset0 %2;}").arg(i).arg(Escape(fonts[i], true));
    // The lone ";" is entry 0, the automatic colour, which is why colorIndex starts at 1.
    out += QStringLiteral("}\r\n{\\colortbl ;");
    for (QRgb c : colors)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    out += QStringLiteral("}\r\n\\viewkind4\\uc1");
    out += body;
    out += QStringLiteral("}\r\n");
    return out.toLatin1();
}

// The document's text with "\r\n" between paragraphs and tabs between cells. A row with "a" and
// "b" gives "a", a tab, "b".
QString PlainText(const QTextDocument& doc)
{
    QString out;
    out.reserve(doc.characterCount() + doc.blockCount());
    bool any = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().boolProperty(TableEdge))
            continue;
        // The cells of a table's row go side by side, separated by tabs.
        const auto* table = qobject_cast<QTextTable*>(doc.frameAt(b.position()));
        const QTextTableCell cell = table ? table->cellAt(b.position()) : QTextTableCell();
        // A tab goes before a cell's first paragraph unless it is the row's first cell; further
        // paragraphs of a cell start new lines.
        if (cell.isValid() && cell.column() > 0 && cell.firstPosition() == b.position())
            out += QLatin1Char('\t');
        else if (any)
            out += QStringLiteral("\r\n");
        any = true;
        QString t = b.text();
        t.remove(QChar::ObjectReplacementCharacter);
        t.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        out += t;
    }
    return out;
}

// The lines as they break at the given width, gathered while TRichLayout walks the document.
QStringList LaidOutLines(const QTextDocument& doc, int widthTwips)
{
    QStringList lines;
    // A table row gives as many lines as its tallest cell, each its cells' lines side by side.
    const TRichRowLayout* row = nullptr;
    std::vector<QStringList> cells;
    // Writes out the gathered row and starts anew. With no cells gathered it adds no lines, so it
    // may be called at any change of row.
    auto endRow = [&] {
        qsizetype count = 0;
        for (const QStringList& c : cells)
            count = std::max(count, c.size());
        for (qsizetype i = 0; i < count; ++i) {
            QStringList parts;
            // A cell with fewer lines gives an empty text here, which keeps the later cells in
            // their columns: "a1", "a2" beside "b1" give "a1", a tab, "b1", then "a2".
            for (const QStringList& c : cells)
                parts.append(c.value(i));
            QString line = parts.join(u'\t');
            while (line.endsWith(u'\t'))
                line.chop(1);
            lines.append(line);
        }
        cells.clear();
        row = nullptr;
    };
    TRichLayout layout(doc, widthTwips);
    layout.Walk(0, std::numeric_limits<int>::max(), [&](const TRichLine& line) {
        // A numbered item's number leads its first line, as it is printed.
        const QString label = line.Label();
        QString t = label.isEmpty() ? line.Text() : label + u' ' + line.Text();
        t.remove(QChar::ObjectReplacementCharacter);
        t.remove(QChar::LineSeparator);
        // A row is known by its pointer, which is null outside tables, so a change means the
        // gathered row is complete.
        if (line.Row != row)
            endRow();
        if (!line.Row) {
            lines.append(t);
            return;
        }
        row = line.Row;
        // Makes room up to this cell; cells between that gave no line so far stay empty.
        if (cells.size() <= size_t(line.Cell))
            cells.resize(size_t(line.Cell) + 1);
        cells[size_t(line.Cell)].append(t);
    });
    // A table at the document's end has no line after it to write its last row.
    endRow();
    return lines;
}

// Takes the protection off every run that has it and leaves the rest of its format as it is.
void ClearProtection(QTextDocument& doc)
{
    QTextCursor c(&doc);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().property(Protected).toBool())
                continue;
            c.setPosition(frag.position());
            c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            QTextCharFormat f;
            // Set to false and not removed, since merging a format can change a property but not
            // take one away; readers of it test for true.
            f.setProperty(Protected, false);
            c.mergeCharFormat(f);
        }
}

}  // namespace RichText

/*
 * Lays a page's text records onto a character grid and writes it out as encoded lines. BeginPage
 * empties the row slots, AddText sorts each record into the list of its row, and EndPage turns the
 * rows into output lines, draws frames and writes to the stream. Output lines keep text and frame
 * cells apart until the last step, where a marked cell replaces the character in its place.
 * Drawing a frame can insert lines, so the index of an output line may run ahead of the row
 * number.
 */
#include "report/export/core/FR_E_TXT.h"

#include "platform/CodePage437.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Utils.h"
#include "report/export/core/FR_E_Start.h"

#include <QIODevice>

#include <cmath>

namespace {
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int TxtRoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

constexpr int kRowSlots = 201;

// Frame cells: directions up 1, right 2, down 4, left 8.
enum : quint8 { mUp = 1, mRight = 2, mDown = 4, mLeft = 8 };

// Picks the character whose arms point in the given directions. The default serves the full
// crossing and any combination without a case of its own.
char BoxByte(quint8 directions, bool pseudographic)
{
    switch (directions) {
    case mUp | mDown: return pseudographic ? char(0xB3) : '|';
    case mRight | mLeft: return pseudographic ? char(0xC4) : '-';
    case mRight | mDown: return pseudographic ? char(0xDA) : '+';
    case mDown | mLeft: return pseudographic ? char(0xBF) : '+';
    case mUp | mRight: return pseudographic ? char(0xC0) : '+';
    case mUp | mLeft: return pseudographic ? char(0xD9) : '+';
    case mUp | mRight | mLeft: return pseudographic ? char(0xC1) : '+';
    case mUp | mRight | mDown: return pseudographic ? char(0xC3) : '+';
    case mRight | mDown | mLeft: return pseudographic ? char(0xC2) : '+';
    case mUp | mDown | mLeft: return pseudographic ? char(0xB4) : '+';
    default: return pseudographic ? char(0xC5) : '+';
    }
}
}  // namespace

TfrTextExport::TfrTextExport(QObject* owner) : TfrTextExport(owner, true) {}

TfrTextExport::TfrTextExport(QObject* owner, bool registerSelf) : TfrExportFilter(owner)
{
    ShowDialog = true;
    if (registerSelf)
        frRegisterExportFilter(this, frLoadEngineString(55212) + QStringLiteral(" (*.txt)"), QStringLiteral("*.txt"));
}

TfrTextExport::~TfrTextExport()
{
    ClearLines();
    frUnregisterExportFilter(this);
}

int TfrTextExport::ShowOptionsDialog() { return frShowExportOptions(*this); }

// A scale of zero or less counts as 1, which keeps the divisions by this width valid.
double TfrTextExport::ColumnWidth() const { return 6.5 / (ScaleX > 0 ? ScaleX : 1.0); }
double TfrTextExport::RowHeight() const { return 14.0 / (ScaleY > 0 ? ScaleY : 1.0); }

void TfrTextExport::BeginPage()
{
    ClearLines();
    Lines.resize(kRowSlots, nullptr);
}

void TfrTextExport::AddText(const QRect& drawRect, int x, TfrView* view, int frameTyp, const QString& text, int y,
                            int)
{
    if (!view)
        return;
    auto* rec = new TfrTextRec;
    rec->X = x;
    rec->Text = text;
    if (auto* memo = dynamic_cast<TfrMemoView*>(view)) {
        rec->FontName = memo->Font.Name.left(32);
        rec->FontSize = memo->Font.Size();
        rec->FontStyle = frFontStyleToInt(memo->Font.Style);
        rec->FontColor = memo->Font.Color;
        rec->FontCharset = memo->Font.Charset;
        rec->Alignment = memo->Alignment;
        // Right-aligned text is anchored at the right edge of its rectangle; EndPage later
        // subtracts the text's length in cells.
        if (memo->Alignment == frtaRight)
            rec->X = drawRect.left() + drawRect.width();
    }
    rec->Rect = drawRect;
    rec->FrameTyp = frameTyp;
    rec->FillColor = view->FillColor;
    // A line below the page's slots gets a slot of its own: the grid grows, no line is lost.
    const int row = std::max(0, TxtRoundHalfEven(y / RowHeight()));
    if (row >= Lines.size())
        Lines.resize(row + 1, nullptr);
    // Walks the links themselves rather than the records, so inserting at the head needs no
    // special case. The row stays sorted by X, which EndPage relies on when it pads from left to
    // right; a record with an equal X goes in front of the earlier one.
    TfrTextRec** link = &Lines[row];
    while (*link && (*link)->X < rec->X)
        link = &(*link)->Next;
    rec->Next = *link;
    *link = rec;
}

int TfrTextExport::LastUsedRow() const
{
    for (qsizetype i = Lines.size() - 1; i >= 0; --i)
        if (Lines[i])
            return static_cast<int>(i);
    return -1;
}

void TfrTextExport::EnsureLine(qsizetype index)
{
    // The index counts from 0, so index 2 on an empty list creates three lines.
    while (static_cast<qsizetype>(m_out.size()) <= index)
        m_out.push_back({});
}

// Adds direction bits to a run of cells on one line. The first and last cells take the corner
// values only when the frame has that side; otherwise the run ends in plain middle cells.
void TfrTextExport::Mark(OutLine& line, int firstCell, int cells, quint8 first, quint8 middle, quint8 last,
                         bool hasFirst, bool hasLast)
{
    if (cells <= 0)
        return;
    line.pad(firstCell + cells);
    for (int i = 0; i < cells; ++i) {
        quint8 m = middle;
        if (i == 0 && hasFirst)
            m = first;
        if (i == cells - 1 && hasLast)
            m = last;
        // Cells are counted from 1.
        char& cell = line.marks[firstCell - 1 + i];
        // Bits are combined, not replaced, so that touching frames join: a bottom-left corner (up
        // and right, 3) over a top-left corner (right and down, 6) gives 7, the tee that opens to
        // the right.
        cell = static_cast<char>(static_cast<quint8>(cell) | m);
    }
}

// Draws one record's frame around output line r: top edge on line r - 1, sides on r, bottom edge
// on r + 1. May move r down, and the caller must then put the row's text on the new line.
void TfrTextExport::DrawFrame(const TfrTextRec& rec, int& r)
{
    const double cw = ColumnWidth();
    int d = TxtRoundHalfEven(rec.Rect.left() / cw);
    const int right = TxtRoundHalfEven((rec.Rect.left() + rec.Rect.width()) / cw);
    // A frame at the left edge starts in the first cell.
    d = std::max(d, 1);
    // Both end cells count. With cells of 6.5 units, a rectangle at 13 that is 65 wide runs from
    // cell 2 to cell 12, so w is 11.
    const int w = right - d + 1;
    if (w <= 0)
        return;
    // FrameTyp bits: 1 right, 2 bottom, 4 left, 8 top.
    const bool left = rec.FrameTyp & 4, rightSide = rec.FrameTyp & 1;
    if (rec.FrameTyp & 8) {
        if (!m_out.empty()) {
            const OutLine& above = m_out[r - 1];
            bool hasText = false;
            for (qsizetype i = 0; i < above.size() && !hasText; ++i)
                hasText = above.marks[i] == 0 && above.text[i] != u' ';
            if (hasText) {
                m_out.push_back({});
                r = static_cast<int>(m_out.size());
            }
        } else {
            m_out.push_back({});
            r = 1;
        }
        Mark(m_out[r - 1], d, w, mRight | mDown, mRight | mLeft, mDown | mLeft, left, rightSide);
    }
    if (rec.FrameTyp & 2) {
        EnsureLine(r + 1);
        Mark(m_out[r + 1], d, w, mUp | mRight, mRight | mLeft, mUp | mLeft, left, rightSide);
    }
    if (left || rightSide) {
        EnsureLine(r);
        if (left)
            Mark(m_out[r], d, 1, 0, mUp | mDown, 0, false, false);
        if (rightSide)
            Mark(m_out[r], d + w - 1, 1, 0, mUp | mDown, 0, false, false);
    }
}

// Puts a row's text on output line r. If the line already exists because a frame reached it, text
// goes only into blank cells, leaving frame cells and earlier text as they are.
void TfrTextExport::Merge(const QString& rowText, int r)
{
    if (r >= static_cast<int>(m_out.size())) {
        EnsureLine(r - 1);
        m_out.push_back({rowText, QByteArray(rowText.size(), '\0')});
        return;
    }
    OutLine& line = m_out[r];
    line.pad(rowText.size());
    for (qsizetype i = 0; i < rowText.size(); ++i)
        if (line.blankAt(i))
            line.text[i] = rowText[i];
}

char TfrTextExport::EncodeChar(QChar c) const
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return static_cast<char>(u);
    const QByteArray ansi = Win1252::Encode(QStringView(&c, 1));
    // With ConvertToOEM, a character that Windows-1252 encoding turned into a question mark stays
    // one and is not looked up in code page 437.
    if (!ConvertToOEM || ansi == "?")
        return ansi.isEmpty() ? '?' : ansi[0];
    const int oem = CodePage437::EncodeChar(u);
    return oem < 0 ? '?' : static_cast<char>(oem);
}

// Yields one byte per QChar, so a byte's index equals its cell index. EndPage depends on this when
// it overwrites marked cells.
QByteArray TfrTextExport::EncodeText(const QString& text) const
{
    QByteArray bytes(text.size(), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = EncodeChar(text[i]);
    return bytes;
}

void TfrTextExport::WriteLine(const QByteArray& bytes)
{
    if (Stream)
        Stream->write(bytes + "\r\n");
}

// Builds all output lines first and writes them afterwards, because a later row's frame may still
// add marks to an earlier line.
void TfrTextExport::EndPage()
{
    m_out.clear();
    const double cw = ColumnWidth();
    const int last = LastUsedRow();
    for (int row = 0; row <= last; ++row) {
        int r = static_cast<int>(m_out.size());
        QString text;
        int len = 0;
        for (const TfrTextRec* rec = Lines[row]; rec; rec = rec->Next) {
            // With cells of 6.5 units, a record at X = 65 starts in column 10. A right-aligned one
            // anchored at X = 130 gives 20, and five characters of text move it back to column 15.
            int column = TxtRoundHalfEven(rec->X / cw);
            if (rec->Alignment == frtaRight)
                column -= static_cast<int>(rec->Text.size());
            if (column - len > 0)
                text.append(QString(column - len, u' '));
            text += rec->Text;
            len = column + static_cast<int>(rec->Text.size());
            // Frames come before the merge because DrawFrame may change r, and the row's text must
            // land on its final line.
            if (ExportFrames && rec->FrameTyp)
                DrawFrame(*rec, r);
        }
        // With KillEmptyLines, slots without a record are dropped; a slot whose records hold empty
        // text still counts.
        if (!KillEmptyLines || Lines[row])
            Merge(text, r);
    }

    for (const OutLine& line : m_out) {
        QByteArray bytes = EncodeText(line.text);
        for (qsizetype i = 0; i < line.size(); ++i)
            if (line.marks[i])
                bytes[i] = BoxByte(static_cast<quint8>(line.marks[i]), UsePseudographic);
        WriteLine(bytes);
    }
    // The form feed line is never converted.
    if (PageBreaks)
        WriteLine(QByteArray(1, '\f'));
    m_out.clear();
}

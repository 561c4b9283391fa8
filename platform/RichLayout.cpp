/*
 * Lays out a document's paragraphs and table rows in 96-dpi pixels and draws them at the canvas's
 * scale. Walk drives both: from the start position it goes block by block, takes each paragraph or
 * row from a cache (built on first use), adds up heights until a line does not fit, and hands each
 * placed line to a visitor. Measuring passes no visitor; Render passes one that turns layout
 * positions into canvas pixels and draws. The caches are keyed by document positions, so an edit
 * must be followed by an invalidation before the next walk. The line objects given to a visitor
 * point at locals of Walk and must not be kept.
 */
#include "platform/RichLayout.h"

#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/RichText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// 1440 twips make an inch, so 720 twips become 48 pixels and one pixel is 15 twips.
constexpr double PixelsPerTwip = 96.0 / 1440.0;

// The unscaled font size in whole pixels: 12 points give 16, and 10 points, also used when the
// format has no size, give 13 (13.33 rounded). It is at least 1.
int PixelSizeOf(const QTextCharFormat& f)
{
    const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : 10.0;
    return std::max(1, int(std::lround(pt * 96.0 / 72.0)));
}

QString FamilyOf(const QTextCharFormat& f)
{
    const QStringList fam = f.fontFamilies().toStringList();
    return fam.isEmpty() || fam.first().isEmpty() ? QStringLiteral("Arial") : fam.first();
}

// 1 for subscript, 2 for superscript, 0 otherwise. Callers shrink the font for any non-zero
// result, and Render picks the direction of the vertical shift by the exact value.
int ScriptOf(const QTextCharFormat& f)
{
    return f.verticalAlignment() == QTextCharFormat::AlignSubScript     ? 1
           : f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 2
                                                                        : 0;
}

// The font that decides line breaks and character positions. Render's setFont repeats the same
// family, size and style rules at the canvas's scale, so a change here must be made there too, or
// the drawn glyphs no longer match the advances measured here. A raised or lowered run takes two
// thirds in whole numbers: 16 pixels become 10.
QFont LayoutFont(const QTextCharFormat& f)
{
    TFont t;
    t.Name = FamilyOf(f);
    int px = PixelSizeOf(f);
    if (ScriptOf(f))
        px = std::max(1, px * 2 / 3);
    t.Height = -px;
    t.Style = (f.fontWeight() >= QFont::DemiBold ? fsBold : 0) | (f.fontItalic() ? fsItalic : 0) |
              (f.fontUnderline() ? fsUnderline : 0) | (f.fontStrikeOut() ? fsStrikeOut : 0);
    return MakeQFont(t);
}

}  // namespace

// One paragraph, or its tail from `offset` on, broken into lines on demand. The QTextLayout stays
// open between beginLayout and endLayout while `complete` is false, so a walk can stop after a few
// lines and a later one can go on from there.
struct TRichBlockLayout {
    struct Run {
        int start = 0, length = 0;  // in the layout's text
        QTextCharFormat format;
        bool image = false;
        bool hidden = false;
        // Set for pictures only, in unscaled pixels and at least 1 each.
        double w = 0, h = 0;
    };
    // A line as placed: its characters in the layout's text and its height.
    struct Line {
        // Counted from the layout's text, so `offset` and the block's position must be added for a
        // document position; `end` is one past the last character.
        int start = 0, end = 0;
        double height = 0;
    };
    QTextBlock block;
    int offset = 0;  // characters of the block before the layout's text
    QTextLayout layout;
    std::vector<Run> runs;
    std::vector<Line> lines;  // laid out so far
    bool complete = false;    // every line is laid out
    bool allHidden = false;   // nothing of it shows: it takes no room
    double width = 0;
    // Left edges of the first and of the following lines; the right margin is taken off the width
    // in Grow.
    double firstX = 0, otherX = 0, rightMargin = 0;
    QString bullet;
    double bulletX = 0;
    QTextCharFormat bulletFormat;

    TRichBlockLayout(const QTextBlock& b, int from, double width)
        : block(b), offset(from), width(width)
    {
        // A copy whose characters may be replaced one for one below. Its length must not change,
        // since runs, lines and document positions all share its indexes.
        QString text = b.text().mid(from);
        QList<QTextLayout::FormatRange> formats;
        // An empty paragraph does not count as hidden, so it still takes one line.
        allHidden = !text.isEmpty();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Fragment positions are made relative to the layout's text. With the block at 100,
            // `from` 10 and a fragment at 105 of 20 characters, s is -5 and e is 15, so the run
            // covers 0 to 15. The end has to be computed before s is raised to 0; a fragment
            // wholly before the range then ends at or below 0 and is skipped.
            int s = frag.position() - b.position() - from;
            int e = s + frag.length();
            s = std::max(s, 0);
            if (e <= s)
                continue;
            Run r;
            r.start = s;
            r.length = e - s;
            r.format = frag.charFormat();
            r.image = r.format.isImageFormat();
            r.hidden = r.format.property(RichText::Hidden).toBool();
            allHidden = allHidden && r.hidden;
            QTextCharFormat lf;
            QFont font = LayoutFont(r.format);
            if (r.hidden) {
                // Hidden text stays in the text but takes no width: word joiners (no break either) of a
                // one-pixel font.
                font.setPixelSize(1);
                for (int i = s; i < e; ++i)
                    text[i] = QChar(0x2060);
            } else if (r.image) {
                const QTextImageFormat img = r.format.toImageFormat();
                r.w = std::max(1.0, img.width());
                r.h = std::max(1.0, img.height());
                // A picture takes its width on the line through a spaced em space of a tiny font.
                font.setPixelSize(1);
                for (int i = s; i < e; ++i)
                    text[i] = QChar(0x2003);
                // Measured before the spacing is set, because the spacing adds to this advance:
                // for a picture 50 wide and an em space of 1, the spacing is 49 and the character
                // advances by 50. Each character of the run gets that width, as Render draws a
                // picture for each.
                const double em = QFontMetricsF(font).horizontalAdvance(QChar(0x2003));
                font.setLetterSpacing(QFont::AbsoluteSpacing, r.w - em);
            }
            lf.setFont(font, QTextCharFormat::FontPropertiesAll);
            formats.append({r.start, r.length, lf});
            runs.push_back(std::move(r));
        }
        const QTextBlockFormat bf = b.blockFormat();
        layout.setText(text);
        // An empty paragraph has no runs, so this font alone gives its line a height.
        layout.setFont(LayoutFont(b.charFormat()));
        layout.setFormats(formats);
        QTextOption opt;
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        opt.setAlignment(a & Qt::AlignHCenter ? Qt::AlignHCenter
                         : a & Qt::AlignRight ? Qt::AlignRight
                         : a & Qt::AlignJustify ? Qt::AlignJustify
                                                : Qt::AlignLeft);
        // A word wider than the line is broken inside instead of running past the right edge.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        opt.setTabStopDistance(48);  // 720 twips, a rich-edit control's default
        if (!bf.tabPositions().isEmpty())
            opt.setTabs(bf.tabPositions());
        layout.setTextOption(opt);
        // Qt otherwise drops most of the shaping data at endLayout, while Walk and Render go on
        // reading lines and cursor positions after it.
        layout.setCacheEnabled(true);

        const double li = bf.leftMargin(), fi = bf.textIndent();
        rightMargin = std::max(0.0, bf.rightMargin());
        otherX = li;
        firstX = li + fi;
        // A range that begins inside the paragraph starts at the plain left margin and leaves
        // `bullet` empty.
        if (from > 0) {
            firstX = li;
        } else if (QTextList* list = b.textList()) {
            // With a left margin of 24 and an indent of -24, the label stands at 0 and the text at
            // 24. Without a hanging indent the label takes the text's place and the text moves 24
            // pixels to the right of it.
            bulletX = std::min(li, li + fi);
            firstX = fi < 0 ? li : li + fi + 24;
            // A numbered item shows the label its document wrote, else the list's own numbering.
            const QString label = bf.property(RichText::ListLabel).toString();
            // The three unnumbered styles share one bullet character, and TRichLine::Label
            // compares with that same character to tell bullets from numbers.
            if (list->format().style() == QTextListFormat::ListDisc || list->format().style() == QTextListFormat::ListCircle ||
                list->format().style() == QTextListFormat::ListSquare)
                bullet = QString(QChar(0x2022));
            else
                bullet = !label.isEmpty() ? label : list->itemText(b);
            bulletFormat = runs.empty() ? b.charFormat() : runs.front().format;
        }
        // Keeps both edges inside the width whatever the margins say, negative indents included.
        firstX = std::clamp(firstX, 0.0, std::max(0.0, width - 1));
        otherX = std::clamp(otherX, 0.0, std::max(0.0, width - 1));
        // A wholly hidden paragraph never opens its layout; being complete from the start keeps
        // Grow and the destructor from touching it.
        if (allHidden)
            complete = true;
        else
            layout.beginLayout();
    }
    ~TRichBlockLayout()
    {
        // A walk that stopped at its height limit leaves the layout open, so it is closed here.
        if (!complete)
            layout.endLayout();
    }

    // Lays out the next line; false when there is none.
    bool Grow()
    {
        if (complete)
            return false;
        // Qt gives one line even for empty text and an invalid one once the text is used up; only
        // then is the layout closed.
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            complete = true;
            return false;
        }
        const double x = lines.empty() ? firstX : otherX;
        // Setting the width is what breaks the text, so it must come before the ascent and the
        // text length are read. The line's own y stays 0, because Walk does the stacking with the
        // heights stored below.
        line.setLineWidth(std::max(1.0, width - x - rightMargin));
        line.setPosition(QPointF(x, 0));
        // Pictures stand on the baseline and make the line as tall as they are.
        double ascent = line.ascent();
        const int ls = line.textStart(), le = ls + line.textLength();
        // Only pictures that overlap this line's characters count towards its height.
        for (const auto& r : runs)
            if (r.image && !r.hidden && r.start < le && r.start + r.length > ls)
                ascent = std::max(ascent, r.h);
        double h = ascent + line.descent();
        const QTextBlockFormat bf = block.blockFormat();
        // Proportional heights are percentages: 150 turns 20 pixels into 30. A fixed height
        // replaces the computed one even where a picture is taller.
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight: h = h * bf.lineHeight() / 100.0; break;
        case QTextBlockFormat::MinimumHeight: h = std::max(h, bf.lineHeight()); break;
        case QTextBlockFormat::FixedHeight: h = bf.lineHeight(); break;
        default: break;
        }
        // At least one pixel, so that each placed line moves the walk down.
        lines.push_back({ls, le, std::max(h, 1.0)});
        return true;
    }

    // Takes an index in the layout's text; a character that belongs to no run counts as visible.
    bool HiddenAt(int i) const
    {
        for (const auto& r : runs)
            if (i >= r.start && i < r.start + r.length)
                return r.hidden;
        return false;
    }
};

// A table row: each cell's paragraphs laid out at the cell's inner width, the row as tall as its tallest cell.
struct TRichRowLayout {
    struct Border {
        double width = 0;  // pixels; 0 a hairline
        QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_None;
        QColor color;
    };
    struct Cell {
        // Pixels from the left edge of the layout, not of the neighbouring cell.
        double left = 0, right = 0;
        double padTop = 0, padLeft = 0, padBottom = 0;
        double shift = 0;  // the text moved down by the cell's vertical alignment
        int vertical = 0;  // 0 top, 1 centre, 2 bottom
        QColor background;
        Border borders[4];  // top, left, bottom, right
        std::vector<std::unique_ptr<TRichBlockLayout>> blocks;
        std::vector<double> tops;  // each paragraph's first line from the cell's text top
    };
    std::vector<Cell> cells;
    double height = 0;
    // Document position of the row's first character, the same number as its key in the row cache.
    int first = 0;
    // The block from which Walk steps on to whatever follows the row.
    QTextBlock last;

    TRichRowLayout(QTextTable& table, int row, int first, double width) : first(first)
    {
        const int columns = table.columns();
        double minHeight = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell tc = table.cellAt(row, c);
            // Qt returns a merged cell for every grid place it covers. It is laid out only at its
            // own top left place, so a cell over columns 1 and 2 is taken at 1 and skipped at 2.
            if (!tc.isValid() || tc.row() != row || tc.column() != c)
                continue;
            const QTextTableCellFormat f = tc.format().toTableCellFormat();
            Cell cell;
            // Cells without their own extent share the width.
            cell.left = f.hasProperty(RichText::CellLeft) ? f.doubleProperty(RichText::CellLeft) : width * c / columns;
            cell.right = f.hasProperty(RichText::CellRight) ? f.doubleProperty(RichText::CellRight)
                                                            : width * (c + 1) / columns;
            cell.padTop = std::max(0.0, f.topPadding());
            cell.padLeft = std::max(0.0, f.leftPadding());
            cell.padBottom = std::max(0.0, f.bottomPadding());
            const double padRight = std::max(0.0, f.rightPadding());
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                cell.background = f.background().color();
            const auto v = f.verticalAlignment();
            cell.vertical = v == QTextCharFormat::AlignMiddle ? 1 : v == QTextCharFormat::AlignBottom ? 2 : 0;
            for (int side = 0; side < 4; ++side) {
                // One offset serves the three property families, so style, width and brush of a
                // side stay together.
                const int at = RichText::CellBorderOffset(side);
                Border& b = cell.borders[side];
                b.style = QTextFrameFormat::BorderStyle(f.intProperty(QTextFormat::TableCellTopBorderStyle + at));
                b.width = f.doubleProperty(QTextFormat::TableCellTopBorder + at);
                b.color = f.brushProperty(QTextFormat::TableCellTopBorderBrush + at).color();
            }
            // The row height asked for is a minimum: the largest among the cells counts, and
            // taller text still stretches the row.
            minHeight = std::max(minHeight, f.doubleProperty(RichText::RowHeight));
            const double inner = std::max(1.0, cell.right - cell.left - cell.padLeft - padRight);
            double y = 0;
            for (QTextFrame::iterator it = tc.begin(); !it.atEnd(); ++it) {
                const QTextBlock b = it.currentBlock();
                if (!b.isValid())
                    continue;  // a table inside the cell is not drawn
                auto bl = std::make_unique<TRichBlockLayout>(b, 0, inner);
                // A cell is laid out to its end at once, since the row's height depends on the
                // full text of every cell.
                while (bl->Grow()) {
                }
                if (bl->allHidden)
                    continue;
                y += std::max(0.0, b.blockFormat().topMargin());
                // Kept in step with `blocks`: the same index gives a paragraph and its top. Hidden
                // paragraphs are left out of both and add no margins.
                cell.tops.push_back(y);
                for (const auto& line : bl->lines)
                    y += line.height;
                y += std::max(0.0, b.blockFormat().bottomMargin());
                cell.blocks.push_back(std::move(bl));
            }
            cell.shift = y;  // the text's height until the row's is known
            height = std::max(height, cell.padTop + y + cell.padBottom);
            cells.push_back(std::move(cell));
        }
        height = std::max({height, minHeight, 1.0});
        // Each cell's text placed in the row's height by its vertical alignment.
        for (Cell& cell : cells) {
            // `shift` still holds the text height here. A row of 60 with paddings of 5 and 5 and
            // text of 20 leaves 30, so centred text moves down 15 and bottom text 30.
            const double room = height - cell.padTop - cell.padBottom - cell.shift;
            cell.shift = cell.vertical == 1 ? room / 2 : cell.vertical == 2 ? room : 0;
        }
        last = table.cellAt(row, columns - 1).lastCursorPosition().block();
    }
};

QString TRichLine::Text() const
{
    if (!Line || !Block)
        return {};
    // Read from the document, because the layout's copy holds substitutes for hidden text and
    // pictures. Hidden characters are dropped, so the result can be shorter than Length.
    const QString all = Block->block.text();
    QString out;
    const int ls = Line->textStart(), le = ls + Line->textLength();
    out.reserve(le - ls);
    for (int i = ls; i < le; ++i)
        if (!Block->HiddenAt(i))
            out += all.at(Block->offset + i);
    return out;
}

QString TRichLine::Label() const
{
    if (!Line || !Block || Block->offset != 0 || Line->textStart() != 0 || Block->bullet == QString(QChar(0x2022)))
        return {};
    return Block->bullet;
}

// Holds the document by reference, so the document must outlive the layout. The width is at least
// one pixel because Render divides by it.
TRichLayout::TRichLayout(const QTextDocument& doc, int widthTwips)
    : m_doc(doc), m_width(std::max(1.0, widthTwips * PixelsPerTwip))
{
}

// Defined here, where the block and row types are complete, as the maps' unique_ptr members need.
TRichLayout::~TRichLayout() = default;

void TRichLayout::Invalidate()
{
    m_blocks.clear();
    m_rows.clear();
}

void TRichLayout::InvalidateFrom(int position)
{
    const QTextBlock b = m_doc.findBlock(std::max(0, position));
    if (!b.isValid()) {
        m_blocks.clear();
        return;
    }
    // The position fills the key's upper half, so the bound with offset 0 also catches layouts of
    // this paragraph that began further inside it.
    m_blocks.erase(m_blocks.lower_bound(quint64(quint32(b.position())) << 32), m_blocks.end());
    // A row changes with any of its cells.
    int from = b.position();
    if (auto* table = qobject_cast<QTextTable*>(m_doc.frameAt(b.position())))
        from = table->cellAt(table->cellAt(b.position()).row(), 0).firstPosition();
    m_rows.erase(m_rows.lower_bound(from), m_rows.end());
}

// Qt counts the final paragraph end as a character, so an empty document has a count of 1 and a
// length of 0.
int TRichLayout::TextLength() const { return std::max(0, m_doc.characterCount() - 1); }

// A paragraph can be cached several times, once for each offset a range began at, because its
// lines break differently from there. The returned reference stays good while other entries are
// added, up to the next invalidation.
TRichBlockLayout& TRichLayout::BlockAt(const QTextBlock& b, int offset)
{
    const quint64 key = quint64(quint32(b.position())) << 32 | quint32(offset);
    auto& slot = m_blocks[key];
    if (!slot)
        slot = std::make_unique<TRichBlockLayout>(b, offset, m_width);
    return *slot;
}

TRichRowLayout& TRichLayout::RowAt(QTextTable& table, int row, int first)
{
    auto& slot = m_rows[first];
    if (!slot)
        slot = std::make_unique<TRichRowLayout>(table, row, first, m_width);
    return *slot;
}

int TRichLayout::Walk(int start, int heightTwips, const std::function<void(const TRichLine&)>& visit, int* usedTwips,
                      int stopAt)
{
    const int length = TextLength();
    start = std::clamp(start, 0, length);
    // INT_MAX means no limit; a negative height counts as 0 and still lets the first line through.
    const double limit = heightTwips == INT_MAX ? 1e300 : std::max(0, heightTwips) * PixelsPerTwip;
    // `y` is where the next line goes, margins included; `used` is the height to report and does
    // not take in a top margin whose first line did not fit.
    double y = 0, used = 0;
    bool placed = false;
    int end = length;
    bool stopped = false;
    for (QTextBlock b = m_doc.findBlock(start); b.isValid() && !stopped; b = b.next()) {
        if (auto* table = qobject_cast<QTextTable*>(m_doc.frameAt(b.position()))) {
            // A row whole, wherever in it the range starts.
            const int row = table->cellAt(b.position()).row();
            const int first = table->cellAt(row, 0).firstPosition();
            // The whole row is laid out together, so its last paragraph must lie before `stopAt`,
            // not just the current one. On -1 `usedTwips` is left unset, though the visitor may
            // already have seen earlier lines.
            if (table->cellAt(row, table->columns() - 1).lastCursorPosition().block().position() >= stopAt)
                return -1;
            TRichRowLayout& rl = RowAt(*table, row, first);
            // `placed` lets the first row or line through however tall it is. The small tolerance
            // keeps rounding in the twip conversion from rejecting one that fits exactly.
            if (placed && y + rl.height > limit + 1e-6) {
                end = first;
                stopped = true;
                break;
            }
            if (visit) {
                // Lines come cell by cell, so Top jumps back up when the next cell begins.
                for (size_t c = 0; c < rl.cells.size(); ++c) {
                    const TRichRowLayout::Cell& cell = rl.cells[c];
                    for (size_t k = 0; k < cell.blocks.size(); ++k) {
                        const TRichBlockLayout& bl = *cell.blocks[k];
                        double top = y + cell.padTop + cell.shift + cell.tops[k];
                        for (size_t i = 0; i < bl.lines.size(); ++i) {
                            const QTextLine ql = bl.layout.lineAt(int(i));
                            TRichLine line;
                            line.Start = bl.block.position() + bl.lines[i].start;
                            line.Length = bl.lines[i].end - bl.lines[i].start;
                            line.Top = top;
                            line.Height = bl.lines[i].height;
                            line.Line = &ql;
                            line.Block = &bl;
                            line.Left = cell.left + cell.padLeft;
                            line.Row = &rl;
                            line.RowTop = y;
                            line.Cell = int(c);
                            visit(line);
                            top += bl.lines[i].height;
                        }
                    }
                }
            }
            placed = true;
            y += rl.height;
            used = y;
            // The loop's own step to the next block then lands on the first one after the row.
            b = rl.last;
            continue;
        }
        if (b.blockFormat().boolProperty(RichText::TableEdge))
            continue;
        int offset = b.position() < start ? start - b.position() : 0;
        // A block's length includes its paragraph end: with 10 characters it is 11, so offset 10
        // has nothing left to place. An empty paragraph has offset 0 and goes on to get its line.
        if (offset > 0 && offset >= b.length() - 1) {
            // The range starts at this paragraph's end: the next one follows.
            continue;
        }
        if (b.position() >= stopAt)
            return -1;
        TRichBlockLayout& bl = BlockAt(b, offset);
        if (bl.allHidden)
            continue;
        const QTextBlockFormat bf = b.blockFormat();
        if (offset == 0)
            y += std::max(0.0, bf.topMargin());
        // Lines from earlier walks are reused, and Grow runs only past the last known one. The
        // line that turns out not to fit stays cached for the next walk.
        for (size_t i = 0;; ++i) {
            if (i >= bl.lines.size() && !bl.Grow())
                break;
            const TRichBlockLayout::Line& line = bl.lines[i];
            if (placed && y + line.height > limit + 1e-6) {
                // Back to a document position: a block at 100, offset 12 and a line starting at 30
                // give 142, where the next range can begin.
                end = b.position() + offset + line.start;
                stopped = true;
                break;
            }
            if (visit) {
                const QTextLine ql = bl.layout.lineAt(int(i));
                TRichLine rl;
                rl.Start = b.position() + offset + line.start;
                rl.Length = line.end - line.start;
                rl.Top = y;
                rl.Height = line.height;
                rl.Line = &ql;
                rl.Block = &bl;
                visit(rl);
            }
            placed = true;
            y += line.height;
            used = y;
        }
        if (!stopped) {
            // The space below is added without a height test, so the used height may pass the
            // limit by it; a following line then ends the walk.
            y += std::max(0.0, bf.bottomMargin());
            used = y;
        }
    }
    if (!stopped)
        end = length;
    if (usedTwips)
        *usedTwips = int(std::ceil(used / PixelsPerTwip - 1e-6));
    return end;
}

int TRichLayout::TextHeight(int start)
{
    int used = 0;
    Walk(start, INT_MAX, {}, &used);
    return used;
}

int TRichLayout::Render(int start, int heightTwips, TCanvas& canvas, const QRect& target)
{
    // One factor serves both directions: a 600 pixel layout in a target 1200 wide doubles heights
    // too. The target's height only clips.
    const double s = target.width() / m_width;
    const bool hadClip = canvas.HasClip();
    const QRect oldClip = canvas.ClipRect();
    canvas.SetClipRect(hadClip ? target.intersected(oldClip) : target);
    const TFont oldFont = canvas.Font;
    const TBrush oldBrush = canvas.Brush;
    // Text must not paint its own background, or it would cover the cell shading and run
    // backgrounds drawn before it.
    canvas.SetBkMode(bkTransparent);

    // Sets the scaled font but returns the unscaled pixel size, since the script shift is worked
    // out in layout pixels and scaled later by Y.
    auto setFont = [&](const QTextCharFormat& f) {
        TFont t;
        t.Name = FamilyOf(f);
        int px = PixelSizeOf(f);
        if (ScriptOf(f))
            px = std::max(1, px * 2 / 3);
        t.PixelsPerInch = canvas.PixelsPerInch();  // the height is already in the canvas's pixels
        t.Height = -std::max(1, int(std::lround(px * s)));
        t.Style = (f.fontWeight() >= QFont::DemiBold ? fsBold : 0) | (f.fontItalic() ? fsItalic : 0) |
                  (f.fontUnderline() ? fsUnderline : 0) | (f.fontStrikeOut() ? fsStrikeOut : 0);
        t.Color = f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
                      ? QColorToColor(f.foreground().color())
                      : clBlack;
        canvas.Font = t;
        return px;
    };
    auto X = [&](double x) { return target.left() + int(std::lround(x * s)); };
    auto Y = [&](double y) { return target.top() + int(std::lround(y * s)); };
    // A row's shading and borders, drawn once before the text of its first line.
    const TRichRowLayout* drawnRow = nullptr;
    auto drawRow = [&](const TRichRowLayout& row, double top) {
        // Both edges are rounded from their positions instead of rounding the height, so one row's
        // bottom and the next row's top fall on the same pixel.
        const int y1 = Y(top), y2 = Y(top + row.height);
        for (const TRichRowLayout::Cell& cell : row.cells) {
            const int x1 = X(cell.left), x2 = X(cell.right);
            if (cell.background.isValid()) {
                canvas.Brush.Style = bsSolid;
                canvas.Brush.Color = QColorToColor(cell.background);
                canvas.FillRect(QRect(x1, y1, x2 - x1, y2 - y1));
            }
            for (int side = 0; side < 4; ++side) {
                const TRichRowLayout::Border& b = cell.borders[side];
                if (b.style == QTextFrameFormat::BorderStyle_None)
                    continue;
                // At least one device pixel, centred on the cell's edge.
                const int w = std::max(1, int(std::lround(b.width * s)));
                canvas.Brush.Style = bsSolid;
                canvas.Brush.Color = QColorToColor(b.color.isValid() ? b.color : QColor(Qt::black));
                if (side == 0 || side == 2) {
                    const int y = (side == 0 ? y1 : y2) - w / 2;
                    // Each strip is lengthened by its own width, half at either end, to fill the
                    // corners.
                    canvas.FillRect(QRect(x1 - w / 2, y, x2 - x1 + w, w));
                } else {
                    const int x = (side == 1 ? x1 : x2) - w / 2;
                    canvas.FillRect(QRect(x, y1 - w / 2, w, y2 - y1 + w));
                }
            }
        }
    };

    const int end = Walk(start, heightTwips, [&](const TRichLine& rl) {
        // The lines of a row arrive one after another, so remembering the last row drawn is enough
        // to paint its shading once, before its text.
        if (rl.Row && rl.Row != drawnRow) {
            drawnRow = rl.Row;
            drawRow(*rl.Row, rl.RowTop);
        }
        // Positions on the line, moved to its cell in a table.
        auto X = [&](double x) { return target.left() + int(std::lround((rl.Left + x) * s)); };
        const QTextLine& line = *rl.Line;
        const TRichBlockLayout& bl = *rl.Block;
        // Measured up from the line's bottom, so extra line height goes above the text: height 24
        // and descent 3 put the baseline at 21.
        const double baseline = rl.Top + (rl.Height - line.descent());
        const int ls = line.textStart(), le = ls + line.textLength();
        const QString text = bl.layout.text();
        if (!bl.bullet.isEmpty() && ls == 0 && bl.offset == 0) {
            setFont(bl.bulletFormat);
            const int asc = canvas.GetTextMetrics().Ascent;
            canvas.TextOut(X(bl.bulletX), Y(baseline) - asc, bl.bullet);
        }
        for (const auto& r : bl.runs) {
            // A run may span several lines; only its part on this one is drawn.
            const int a = std::max(r.start, ls), e = std::min(r.start + r.length, le);
            if (a >= e || r.hidden)
                continue;
            if (r.image) {
                const QString name = r.format.toImageFormat().name();
                const QImage img = bl.block.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
                for (int i = a; i < e; ++i) {
                    const double x = line.cursorToX(i);
                    const QRect rect(X(x), Y(baseline - r.h), std::max(1, int(std::lround(r.w * s))),
                                     std::max(1, int(std::lround(r.h * s))));
                    // Without an image in the document's resources the space stays blank.
                    if (!img.isNull())
                        canvas.StretchDraw(rect, img);
                }
                continue;
            }
            if (r.format.hasProperty(QTextFormat::BackgroundBrush) && r.format.background().style() != Qt::NoBrush) {
                const int x1 = X(line.cursorToX(a)), x2 = X(line.cursorToX(e));
                canvas.Brush.Style = bsSolid;
                canvas.Brush.Color = QColorToColor(r.format.background().color());
                canvas.FillRect(QRect(x1, Y(rl.Top), x2 - x1, Y(rl.Top + rl.Height) - Y(rl.Top)));
            }
            // A superscript of 16 pixels is set at 10 and moves up 5, a subscript moves down 2.5;
            // a Raise of 6 half-points moves up 4. Negative is up.
            const int px = setFont(r.format);
            const int script = ScriptOf(r.format);
            // Raised and lowered runs move by their half-points (a 96-dpi pixel is 3/4 of a point).
            const double shift = (script == 2 ? -px * 0.5 : script == 1 ? px * 0.25 : 0) -
                                 r.format.intProperty(RichText::Raise) * 0.5 * 96.0 / 72.0;
            const int asc = canvas.GetTextMetrics().Ascent;
            const int cellTop = Y(baseline + shift) - asc;
            // One text run per stretch of drawable characters; tabs and breaks only move the pen.
            int i = a;
            while (i < e) {
                while (i < e && (text[i] == QLatin1Char('\t') || text[i] == QChar::LineSeparator ||
                                 text[i] == QChar::ObjectReplacementCharacter))
                    ++i;
                int j = i;
                while (j < e && text[j] != QLatin1Char('\t') && text[j] != QChar::LineSeparator &&
                       text[j] != QChar::ObjectReplacementCharacter)
                    ++j;
                if (j > i) {
                    // Advances are differences of rounded positions, so errors do not add up:
                    // characters 5.4 wide end at 5, 11 and 16, giving 5, 6 and 5, where rounding
                    // each width would end at 15.
                    QList<int> advances;
                    advances.reserve(j - i);
                    int prev = X(line.cursorToX(i));
                    const int x0 = prev;
                    for (int k = i + 1; k <= j; ++k) {
                        const int next = X(line.cursorToX(k));
                        advances.append(next - prev);
                        prev = next;
                    }
                    canvas.ExtTextOut(x0, cellTop, text.mid(i, j - i), advances);
                }
                // When no drawable stretch was found, both inner loops have reached `e`, so the
                // outer loop ends.
                i = j;
            }
        }
    });
    canvas.Font = oldFont;
    canvas.Brush = oldBrush;
    canvas.ResetBackground();
    if (hadClip)
        canvas.SetClipRect(oldClip);
    else
        canvas.ClearClip();
    return end;
}

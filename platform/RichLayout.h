#pragma once
// The format-range operation over a QTextDocument: its text laid out line by line at a width in twips for a
// 96-dpi device, whatever the screen, from a start character. Measuring gives the index of the first character
// whose line did not fit in a height; rendering draws the lines that fit through a TCanvas as text runs (one run
// per format on a line, at the positions the layout gave its characters), fills, bullets and pictures, so that
// search, printing and exports see the words. Lines are laid out only as far as the height needs. A range that
// starts inside a paragraph continues its lines (no first-line indent, no bullet again). Every range takes at
// least one line, however tall, so that splitting always moves on. Hidden text takes no room and is not drawn.
// Paragraphs keep their lines once laid out, so measuring the parts of a split lays out each line once; whoever
// edits the document while a layout of it lives calls Invalidate() or InvalidateFrom(). A table's row is laid out
// whole, its cells side by side at their widths with their text wrapped inside, and is never split.
#include <QRect>
#include <QString>

#include <climits>
#include <functional>
#include <map>
#include <memory>

class QTextBlock;
class QTextDocument;
class QTextTable;
class TCanvas;

struct TRichBlockLayout;
struct TRichRowLayout;

// A line placed by the layout, in 96-dpi pixels from the top of the range.
struct TRichLine {
    int Start = 0;        // document position of its first character
    int Length = 0;       // characters, without the paragraph end
    double Top = 0;       // from the top of the range
    double Height = 0;
    QString Text() const;
    // The number of a numbered item ("1.") on the item's first line; empty elsewhere and for bullets.
    QString Label() const;

    const class QTextLine* Line = nullptr;
    const TRichBlockLayout* Block = nullptr;
    // A line of a table's cell: the left of its cell's text, its row (with the row's top) and cell.
    double Left = 0;
    const TRichRowLayout* Row = nullptr;
    double RowTop = 0;
    int Cell = -1;
};

class TRichLayout {
public:
    TRichLayout(const QTextDocument& doc, int widthTwips);
    ~TRichLayout();
    TRichLayout(const TRichLayout&) = delete;
    TRichLayout& operator=(const TRichLayout&) = delete;

    // Forgets the lines laid out so far (the document changed).
    void Invalidate();
    // Forgets the lines of the paragraph holding `position` and of every later one (the text changed there);
    // earlier paragraphs keep theirs.
    void InvalidateFrom(int position);
    // The text's length: one past the last character that can be placed.
    int TextLength() const;
    // Places lines from `start` while they fit in `heightTwips` (at least one when there is text) and returns the
    // index of the first character not placed (TextLength() when all were). `usedTwips` gets their height.
    // No paragraph beginning at or after `stopAt` is looked at: when the lines would go on into one, the walk
    // stops there and returns -1 (the caller readies that paragraph and walks again).
    int Walk(int start, int heightTwips, const std::function<void(const TRichLine&)>& visit,
             int* usedTwips = nullptr, int stopAt = INT_MAX);
    int Measure(int start, int heightTwips) { return Walk(start, heightTwips, {}); }
    // The height in twips of the text from `start` to its end.
    int TextHeight(int start);
    // Draws what Measure places into `target` (canvas pixels): the 96-dpi layout scaled by
    // target.width() / (width in pixels), clipped to the target. Returns the same index as Measure.
    int Render(int start, int heightTwips, TCanvas& canvas, const QRect& target);

private:
    TRichBlockLayout& BlockAt(const QTextBlock& block, int offset);
    TRichRowLayout& RowAt(QTextTable& table, int row, int first);

    const QTextDocument& m_doc;
    double m_width;  // pixels at 96 per inch
    // Paragraphs laid out, by their position and the offset the range began at (in order, so that the
    // paragraphs from a position on go together).
    std::map<quint64, std::unique_ptr<TRichBlockLayout>> m_blocks;
    // Table rows laid out, by the position of their first character.
    std::map<int, std::unique_ptr<TRichRowLayout>> m_rows;
};

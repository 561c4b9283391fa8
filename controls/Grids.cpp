/*
 * Draws and runs a scrolling grid with fixed header cells, keyboard and mouse selection and an
 * in-place editor, and adds a grid that stores strings. RebuildPositions turns column widths and
 * row heights into running offsets; painting, hit testing and scrolling read these, so they must
 * be rebuilt after a size change before anything else is worked out. User moves pass through
 * MoveCurrent, which asks SelectCell before it changes the current cell, anchor, view and editor.
 * Text enters the editor from GetEditText and leaves through SetEditText as it is typed; the
 * string grid answers both from its own cell array, which it rearranges in SizeChanged.
 */
#include "controls/Grids.h"

#include "platform/Color.h"
#include "platform/Win1252.h"
#include "platform/ui/CharRefusal.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QValidator>

#include <algorithm>
#include <stdexcept>

namespace {

// Pixels on either side of a column's right edge within which the mouse takes hold of it.
constexpr int SizingMargin = 3;

bool IsPrintable(QChar c)
{
    // Backspace (8), Tab and Enter fall below 32, so callers that want Backspace must ask for it
    // separately.
    return c.unicode() >= 32 && c.unicode() != 127;
}

// Does the key give the grid a character? Delete does not (some platforms spell it as code 127): it only deletes
// in the editor and never starts one.
bool IsCharacterKey(const QString& text)
{
    // Keys such as arrows and Shift alone carry no text. Backspace does pass, since it arrives as
    // code 8.
    return !text.isEmpty() && text.at(0).unicode() != 127;
}

// The in-place editor, with the frame its grid may ask for drawn over its edges.
class TInplaceEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    static constexpr int FrameWidth = 3;

    // An invalid colour means no frame; passing one takes the frame off and gives the text its
    // full width back.
    void SetFrame(const QColor& color)
    {
        if (color == m_frame)
            return;
        m_frame = color;
        // The text kept clear of the frame's sides.
        const int margin = m_frame.isValid() ? FrameWidth : 0;
        setTextMargins(margin, 0, margin, 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The normal editor is painted first, so that the frame lies on top of its edges.
        QLineEdit::paintEvent(event);
        if (!m_frame.isValid())
            return;
        QPainter p(this);
        QPen pen(m_frame);
        pen.setWidth(FrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path. Moving the path in by 1.5 makes the 3-pixel line cover 0
        // to 3 and stay wholly inside the widget.
        const double half = FrameWidth / 2.0;
        p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }

private:
    QColor m_frame;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TCustomGrid

TCustomGrid::TCustomGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_color = ColorToQColor(clWindow);
    m_fixedColor = ColorToQColor(clBtnFace);
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the background first; paintEvent therefore has to fill the whole dirty
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button down, or the resize cursor could not be shown over column
    // edges.
    viewport()->setMouseTracking(true);
    // The grid starts at 5 by 5. The offsets have to exist before any method that reads positions
    // is called.
    m_colWidths.assign(5, m_defaultColWidth);
    m_rowHeights.assign(5, m_defaultRowHeight);
    RebuildPositions();

    // A child of the viewport, so that a rectangle from CellRect can be used as its geometry
    // unchanged.
    m_editor = new TInplaceEdit(viewport());
    m_editor->setObjectName(QStringLiteral("InplaceEdit"));
    m_editor->setFrame(false);
    m_editor->setValidator(new TWin1252Validator(m_editor));
    m_editor->hide();
    // Lets eventFilter see the editor's keys first and turn some of them into cell moves.
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textChanged, this, &TCustomGrid::EditorTextChanged);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetColCount(int count)
{
    // There is always at least one column, which the clamps and the uses of back() rely on.
    count = std::max(count, 1);
    if (count == ColCount())
        return;
    const int oldCols = ColCount();
    // Done while the old sizes still stand, because hiding repaints the cell that was being
    // edited.
    HideEditor();
    m_colWidths.resize(static_cast<size_t>(count), m_defaultColWidth);
    // At least one column stays outside the fixed ones; a count of 1 leaves no fixed column.
    m_fixedCols = std::min(m_fixedCols, count - 1);
    m_fixedCols = std::max(m_fixedCols, 0);
    RebuildPositions();
    // Called with the old counts when the new ones already hold; TStringGrid needs both to move
    // its cells.
    SizeChanged(oldCols, RowCount());
    // The clamp needs its lower bound not above the upper, which the fixed count set above
    // ensures. Going from 10 to 4 columns moves a current column of 7 to 3, without asking
    // SelectCell.
    m_current.X = std::clamp(m_current.X, m_fixedCols, count - 1);
    m_anchor.X = std::clamp(m_anchor.X, m_fixedCols, count - 1);
    m_topLeft.X = std::clamp(m_topLeft.X, m_fixedCols, std::max(m_fixedCols, MaxLeftCol()));
    UpdateScrollBars();
    InvalidateGrid();
}

// Follows the same steps as SetColCount, in the same order and for the same reasons, with the
// column count passed on unchanged.
void TCustomGrid::SetRowCount(int count)
{
    count = std::max(count, 1);
    if (count == RowCount())
        return;
    const int oldRows = RowCount();
    HideEditor();
    m_rowHeights.resize(static_cast<size_t>(count), m_defaultRowHeight);
    m_fixedRows = std::min(m_fixedRows, count - 1);
    m_fixedRows = std::max(m_fixedRows, 0);
    RebuildPositions();
    SizeChanged(ColCount(), oldRows);
    m_current.Y = std::clamp(m_current.Y, m_fixedRows, count - 1);
    m_anchor.Y = std::clamp(m_anchor.Y, m_fixedRows, count - 1);
    m_topLeft.Y = std::clamp(m_topLeft.Y, m_fixedRows, std::max(m_fixedRows, MaxTopRow()));
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetFixedCols(int count)
{
    // One scrollable column must remain, since the current cell may not be a fixed one.
    if (count < 0 || count >= ColCount())
        throw std::invalid_argument("Fixed column count must be less than column count");
    m_fixedCols = count;
    // A current cell or anchor that is now under the header is pushed to the first free column,
    // without asking SelectCell.
    m_current.X = std::max(m_current.X, count);
    m_anchor.X = std::max(m_anchor.X, count);
    m_topLeft.X = std::clamp(m_topLeft.X, count, std::max(count, MaxLeftCol()));
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int count)
{
    if (count < 0 || count >= RowCount())
        throw std::invalid_argument("Fixed row count must be less than row count");
    m_fixedRows = count;
    m_current.Y = std::max(m_current.Y, count);
    m_anchor.Y = std::max(m_anchor.Y, count);
    m_topLeft.Y = std::clamp(m_topLeft.Y, count, std::max(count, MaxTopRow()));
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    m_defaultColWidth = std::max(width, 0);
    // Overwrites widths set for single columns as well; columns added later by SetColCount get
    // this width too.
    std::fill(m_colWidths.begin(), m_colWidths.end(), m_defaultColWidth);
    RebuildPositions();
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    m_defaultRowHeight = std::max(height, 0);
    std::fill(m_rowHeights.begin(), m_rowHeights.end(), m_defaultRowHeight);
    RebuildPositions();
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

int TCustomGrid::ColWidths(int col) const
{
    // Out-of-range columns count as 0 wide, so callers need not check first.
    return col >= 0 && col < ColCount() ? m_colWidths[static_cast<size_t>(col)] : 0;
}

int TCustomGrid::RowHeights(int row) const
{
    return row >= 0 && row < RowCount() ? m_rowHeights[static_cast<size_t>(row)] : 0;
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    // A width of 0 hides the column: painting skips its cells, though its line width still counts
    // in the offsets.
    m_colWidths[static_cast<size_t>(col)] = std::max(width, 0);
    RebuildPositions();
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TCustomGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount())
        return;
    m_rowHeights[static_cast<size_t>(row)] = std::max(height, 0);
    RebuildPositions();
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TCustomGrid::SetColWidths(int first, int last, int width)
{
    // The range is cut to the columns that exist; if nothing is left of it, no width changes. The
    // offsets are rebuilt once for the whole range.
    first = std::max(first, 0);
    last = std::min(last, ColCount() - 1);
    for (int c = first; c <= last; ++c)
        m_colWidths[static_cast<size_t>(c)] = std::max(width, 0);
    RebuildPositions();
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TCustomGrid::SetRowHeights(int first, int last, int height)
{
    first = std::max(first, 0);
    last = std::min(last, RowCount() - 1);
    for (int r = first; r <= last; ++r)
        m_rowHeights[static_cast<size_t>(r)] = std::max(height, 0);
    RebuildPositions();
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TCustomGrid::SetGridLineWidth(int width)
{
    m_lineWidth = std::max(width, 0);
    // The line width is part of each offset, so every cell after the first shifts.
    RebuildPositions();
    UpdateScrollBars();
    InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions options)
{
    m_options = options;
    if (!(options & goEditing))
        HideEditor();
    // Without range selection the selection must be one cell, so a range left from before
    // collapses onto the current cell.
    if (!(options & goRangeSelect))
        m_anchor = m_current;
    InvalidateGrid();
}

void TCustomGrid::SetCol(int col)
{
    // An invalid column, or one that SelectCell refuses, leaves the current cell where it was.
    FocusCell(col, m_current.Y, true);
}

void TCustomGrid::SetRow(int row)
{
    FocusCell(m_current.X, row, true);
}

bool TCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    return MoveCurrent(col, row, moveAnchor, true);
}

TGridRect TCustomGrid::Selection() const
{
    // The anchor may lie on either side of the current cell: anchor (4, 2) and current (1, 5) give
    // columns 1 to 4 and rows 2 to 5.
    TGridRect r;
    r.Left = std::min(m_anchor.X, m_current.X);
    r.Right = std::max(m_anchor.X, m_current.X);
    r.Top = std::min(m_anchor.Y, m_current.Y);
    r.Bottom = std::max(m_anchor.Y, m_current.Y);
    return r;
}

void TCustomGrid::SetSelection(const TGridRect& selection)
{
    const TGridCoord oldAnchor = m_anchor;
    // The current cell goes to the top left corner and the anchor to the opposite one. If the move
    // is refused, the old selection stays.
    if (!MoveCurrent(selection.Left, selection.Top, true, true))
        return;
    // Without goRangeSelect only the top left cell ends up selected.
    if (m_options & goRangeSelect) {
        m_anchor = {std::clamp(selection.Right, m_fixedCols, ColCount() - 1),
                    std::clamp(selection.Bottom, m_fixedRows, RowCount() - 1)};
    }
    if (!(oldAnchor == m_anchor))
        InvalidateGrid();
}

void TCustomGrid::SetLeftCol(int col)
{
    // Scrolls no further than the point where the last column comes into view. The current cell
    // does not move and may end up out of sight.
    col = std::clamp(col, m_fixedCols, std::max(m_fixedCols, MaxLeftCol()));
    if (col == m_topLeft.X)
        return;
    m_topLeft.X = col;
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TCustomGrid::SetTopRow(int row)
{
    row = std::clamp(row, m_fixedRows, std::max(m_fixedRows, MaxTopRow()));
    if (row == m_topLeft.Y)
        return;
    m_topLeft.Y = row;
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

int TCustomGrid::VisibleColCount() const
{
    const int right = viewport()->width();
    int n = 0;
    for (int c = m_topLeft.X; c < ColCount(); ++c) {
        // A column cut off by the right edge is not counted, so the result can be 0; callers that
        // page by it use at least 1.
        if (ColumnX(c) + ColWidths(c) > right)
            break;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleRowCount() const
{
    const int bottom = viewport()->height();
    int n = 0;
    for (int r = m_topLeft.Y; r < RowCount(); ++r) {
        if (RowY(r) + RowHeights(r) > bottom)
            break;
        ++n;
    }
    return n;
}

QRect TCustomGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return {};
    // Scrolled-away cells lie under the fixed ones and have no place on screen.
    if ((col >= m_fixedCols && col < m_topLeft.X) || (row >= m_fixedRows && row < m_topLeft.Y))
        return {};
    const int x = ColumnX(col);
    const int y = RowY(row);
    if (x >= viewport()->width() || y >= viewport()->height())
        return {};
    // A cell cut off by the edge is given at its full size, and the grid line beside it is not
    // included.
    return QRect(x, y, ColWidths(col), RowHeights(row));
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const
{
    const int c = ColumnAt(x);
    const int r = RowAt(y);
    // A point beyond the last column or row misses on both axes, so a half-valid coordinate is
    // never returned.
    if (c < 0 || r < 0)
        return {-1, -1};
    return {c, r};
}

bool TCustomGrid::EditorMode() const
{
    return m_editorMode;
}

void TCustomGrid::SetEditorMode(bool on)
{
    // Turning it on can have no effect, since ShowEditor first checks whether the current cell may
    // be edited.
    if (on)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::SetColor(const QColor& color)
{
    m_color = color;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(const QColor& color)
{
    m_fixedColor = color;
    InvalidateGrid();
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    const QRect r = CellRect(col, row);
    // Widened by the line width so that the lines right of and below the cell are repainted with
    // it.
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, 0, m_lineWidth, m_lineWidth));
}

void TCustomGrid::InvalidateGrid()
{
    viewport()->update();
}

bool TCustomGrid::SelectCell(int col, int row)
{
    // Stays true without a handler; a handler refuses the cell by clearing it.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

void TCustomGrid::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

void TCustomGrid::KeyPress(QChar& key)
{
    // The handler comes first and may replace the key or set it to null, so it can keep Enter from
    // opening or closing the editor.
    if (OnKeyPress)
        OnKeyPress(this, key);
    if (key == QChar(u'\r') && (m_options & goEditing) && !(m_options & goAlwaysShowEditor)) {
        if (m_editorMode)
            HideEditor();
        else
            ShowEditor();
        // A null key tells the caller that Enter has been used up.
        key = QChar();
    }
}

QString TCustomGrid::GetEditText(int col, int row)
{
    // This class stores no text, so without a handler the editor starts empty.
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TCustomGrid::SetEditText(int col, int row, const QString& value)
{
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

bool TCustomGrid::CanEditShow() const
{
    // Selecting whole rows rules out editing, and a fixed cell never gets the editor.
    return (m_options & goEditing) && !(m_options & goRowSelect) && m_current.X >= m_fixedCols
        && m_current.Y >= m_fixedRows && m_current.X < ColCount() && m_current.Y < RowCount();
}

void TCustomGrid::KeyUp(int& key, Qt::KeyboardModifiers shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TCustomGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TCustomGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    // Kept apart from m_current, because MoveCurrent changes that before it hides the editor.
    m_editCell = m_current;
    // Escape puts this text back.
    m_textBeforeEdit = GetEditText(m_current.X, m_current.Y);
    // Loading the text also signals textChanged; the flag keeps it from being reported as an edit.
    m_settingEditor = true;
    m_editor->setText(m_textBeforeEdit);
    m_settingEditor = false;
    // Must be set before PlaceEditor, which does nothing while the mode is off.
    m_editorMode = true;
    PlaceEditor();
    m_editor->show();
    m_editor->selectAll();
    // The editor does not pull the keyboard out of another window.
    if (hasFocus() || isActiveWindow())
        m_editor->setFocus();
    InvalidateCell(m_current.X, m_current.Y);
}

void TCustomGrid::HideEditor()
{
    if (!m_editorMode)
        return;
    // Read before hiding, since a hidden widget loses the focus.
    const bool hadFocus = m_editor->hasFocus();
    // Cleared before setFocus, or focusInEvent would hand the focus straight back to the editor.
    // No text is saved here, because each change has already gone through SetEditText.
    m_editorMode = false;
    m_editor->hide();
    if (hadFocus)
        setFocus();
    InvalidateCell(m_editCell.X, m_editCell.Y);
    m_editCell = {-1, -1};
}

// Has to follow a scroll or a change of size, or the editor would stay where its cell used to be.
void TCustomGrid::PlaceEditor()
{
    if (!m_editorMode)
        return;
    const QRect r = CellRect(m_editCell.X, m_editCell.Y);
    // Hiding the widget would make it lose the keyboard, so it is moved away instead.
    if (r.isEmpty()) {
        m_editor->setGeometry(-1000, -1000, 1, 1);  // scrolled out of view: still editing, not shown
        return;
    }
    m_editor->setGeometry(r);
}

void TCustomGrid::SetEditorFrame(const QColor& color)
{
    // The cast holds because the constructor creates m_editor as a TInplaceEdit.
    static_cast<TInplaceEdit*>(m_editor)->SetFrame(color);
}

void TCustomGrid::EditorTextChanged(const QString& text)
{
    if (m_settingEditor || !m_editorMode)
        return;
    // Goes to the cell being edited, which need not equal m_current at every moment.
    SetEditText(m_editCell.X, m_editCell.Y, text);
}

void TCustomGrid::TypeIntoEditor(QChar key)
{
    // Opens the editor and deletes its whole text, so the cell is emptied through textChanged.
    if (key == u'\b') {
        ShowEditor();
        if (m_editorMode) {
            m_editor->selectAll();
            m_editor->backspace();
        }
        return;
    }
    // Checked before opening, so a refused character neither opens the editor nor touches the
    // cell.
    if (!Win1252::CanEncode(QStringView(&key, 1))) {
        CharRefusal::Tell(QString(key), this);
        return;
    }
    ShowEditor();
    // ShowEditor may decline, and the key is then dropped.
    if (!m_editorMode)
        return;
    // The typed character replaces the old text instead of being added to it.
    m_editor->selectAll();
    m_editor->insert(QString(key));
}

bool TCustomGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show)
{
    // Fixed cells can never become current, and a refusal here changes nothing.
    if (col < m_fixedCols || col >= ColCount() || row < m_fixedRows || row >= RowCount())
        return false;
    // Asked before any state changes, so a refused move leaves cell, anchor and editor as they
    // were.
    if (!SelectCell(col, row))
        return false;
    m_current = {col, row};
    if (!(m_options & goAlwaysShowEditor))
        HideEditor();
    // Keeping the anchor while the current cell moves is what stretches the selection.
    if (moveAnchor || !(m_options & goRangeSelect))
        m_anchor = m_current;
    if (show)
        ClampInView(m_current);
    InvalidateGrid();
    return true;
}

// Returns true when the key is used up, even if the cell could not move; false lets the caller
// treat it as a character or pass it on.
bool TCustomGrid::HandleNavigationKey(int key, Qt::KeyboardModifiers shift)
{
    const bool ctrl = shift & Qt::ControlModifier;
    const bool extend = (shift & Qt::ShiftModifier) && (m_options & goRangeSelect);
    int col = m_current.X;
    int row = m_current.Y;
    switch (key) {
    case Qt::Key_Up: row = std::max(row - 1, m_fixedRows); break;
    case Qt::Key_Down: row = std::min(row + 1, RowCount() - 1); break;
    case Qt::Key_Left: col = std::max(col - 1, m_fixedCols); break;
    case Qt::Key_Right: col = std::min(col + 1, ColCount() - 1); break;
    // A page is the number of rows wholly in view, and at least 1 so that the key still moves in a
    // very low window. With 10 rows in view, row 25 goes to 15.
    case Qt::Key_PageUp: row = std::max(row - std::max(VisibleRowCount(), 1), m_fixedRows); break;
    case Qt::Key_PageDown: row = std::min(row + std::max(VisibleRowCount(), 1), RowCount() - 1); break;
    case Qt::Key_Home:
        // Home alone stays in the row; with Ctrl it goes to the first cell that is not fixed.
        col = m_fixedCols;
        if (ctrl)
            row = m_fixedRows;
        break;
    case Qt::Key_End:
        col = ColCount() - 1;
        if (ctrl)
            row = RowCount() - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!(m_options & goTabs))
            return false;
        const bool back = key == Qt::Key_Backtab || (shift & Qt::ShiftModifier);
        if (back) {
            // Tab runs through the cells row by row and wraps at the ends. With 5 columns and 1
            // fixed, Tab in column 4 of row 2 goes to column 1 of row 3, and from the last cell to
            // the first; Shift+Tab goes the other way.
            if (--col < m_fixedCols) {
                col = ColCount() - 1;
                if (--row < m_fixedRows)
                    row = RowCount() - 1;
            }
        } else if (++col >= ColCount()) {
            col = m_fixedCols;
            if (++row >= RowCount())
                row = m_fixedRows;
        }
        MoveCurrent(col, row, true, true);
        return true;
    }
    case Qt::Key_F2:
        if (!m_editorMode) {
            ShowEditor();
            // ShowEditor selects all the text; F2 puts the caret at its end instead, so that
            // typing adds to it.
            if (m_editorMode) {
                m_editor->deselect();
                m_editor->end(false);
            }
        }
        return true;
    default: return false;
    }
    // At the edge of the grid nothing moves: SelectCell is not asked, an open editor stays open
    // and a selected range is kept.
    if (col != m_current.X || row != m_current.Y)
        MoveCurrent(col, row, !extend, true);
    return true;
}

void TCustomGrid::ClampInView(const TGridCoord& cell)
{
    // Only the room beside the fixed columns can scroll.
    const int availW = viewport()->width() - FixedWidth();
    const int availH = viewport()->height() - FixedHeight();
    TGridCoord tl = m_topLeft;
    if (cell.X >= m_fixedCols) {
        // A cell left of the view becomes the first scrollable column.
        if (cell.X < tl.X) {
            tl.X = cell.X;
        } else {
            // Smallest left column that shows the cell wholly (or starts at it when it is wider than the view).
            const int need = m_colPos[static_cast<size_t>(cell.X) + 1] - m_lineWidth - availW;
            if (m_colPos[static_cast<size_t>(tl.X)] < need) {
                // The offsets rise, so a binary search finds the column. With widths of 64, lines
                // of 1, one fixed column and a viewport of 300, column 5 needs 390 - 1 - 235 =
                // 154; the first offset not below that is 195, so column 3 comes to the left.
                auto it = std::lower_bound(m_colPos.begin() + tl.X, m_colPos.begin() + cell.X + 1, need);
                // A cell wider than the room would ask for a column beyond itself, so the result
                // stops at the cell.
                tl.X = std::min(static_cast<int>(it - m_colPos.begin()), cell.X);
            }
        }
    }
    if (cell.Y >= m_fixedRows) {
        if (cell.Y < tl.Y) {
            tl.Y = cell.Y;
        } else {
            // The same reckoning for rows, with heights in place of widths.
            const int need = m_rowPos[static_cast<size_t>(cell.Y) + 1] - m_lineWidth - availH;
            if (m_rowPos[static_cast<size_t>(tl.Y)] < need) {
                auto it = std::lower_bound(m_rowPos.begin() + tl.Y, m_rowPos.begin() + cell.Y + 1, need);
                tl.Y = std::min(static_cast<int>(it - m_rowPos.begin()), cell.Y);
            }
        }
    }
    // A cell already in view causes no scrolling, so the scroll bars and editor are left alone.
    if (!(tl == m_topLeft)) {
        m_topLeft = tl;
        UpdateScrollBars();
        PlaceEditor();
        InvalidateGrid();
    }
}

void TCustomGrid::RebuildPositions()
{
    // One entry more than there are columns: entry i is where column i starts and the last is the
    // total. Two columns of 64 with lines of 1 give 0, 65, 130.
    m_colPos.resize(m_colWidths.size() + 1);
    m_colPos[0] = 0;
    for (size_t i = 0; i < m_colWidths.size(); ++i)
        m_colPos[i + 1] = m_colPos[i] + m_colWidths[i] + m_lineWidth;
    m_rowPos.resize(m_rowHeights.size() + 1);
    m_rowPos[0] = 0;
    for (size_t i = 0; i < m_rowHeights.size(); ++i)
        m_rowPos[i + 1] = m_rowPos[i] + m_rowHeights[i] + m_lineWidth;
}

// Finds the first column from which all the rest fit beside the fixed ones. With 5 columns of 64,
// lines of 1, one fixed and a viewport of 200, 325 - 1 - 135 = 189 is needed; offset 195 is the
// first to reach it, so the answer is 3. If everything fits, the answer is the fixed count.
int TCustomGrid::MaxLeftCol() const
{
    const int avail = viewport()->width() - FixedWidth();
    const int need = m_colPos.back() - m_lineWidth - avail;
    auto it = std::lower_bound(m_colPos.begin() + m_fixedCols, m_colPos.end() - 1, need);
    // When even the last column is too wide, the search runs to its end, and the clamp brings the
    // answer back to the last column.
    return std::clamp(static_cast<int>(it - m_colPos.begin()), m_fixedCols, std::max(m_fixedCols, ColCount() - 1));
}

// Works on rows as MaxLeftCol does on columns.
int TCustomGrid::MaxTopRow() const
{
    const int avail = viewport()->height() - FixedHeight();
    const int need = m_rowPos.back() - m_lineWidth - avail;
    auto it = std::lower_bound(m_rowPos.begin() + m_fixedRows, m_rowPos.end() - 1, need);
    return std::clamp(static_cast<int>(it - m_rowPos.begin()), m_fixedRows, std::max(m_fixedRows, RowCount() - 1));
}

void TCustomGrid::UpdateScrollBars()
{
    // Setting ranges and values calls scrollContentsBy, which would copy half-updated values back
    // into m_topLeft.
    m_updatingScroll = true;
    QScrollBar* h = horizontalScrollBar();
    const int maxLeft = MaxLeftCol();
    // The bars count columns and rows, not pixels, so their value is the top-left cell itself.
    h->setRange(m_fixedCols, std::max(m_fixedCols, maxLeft));
    h->setPageStep(std::max(1, VisibleColCount()));
    h->setSingleStep(1);
    h->setValue(m_topLeft.X);
    QScrollBar* v = verticalScrollBar();
    const int maxTop = MaxTopRow();
    v->setRange(m_fixedRows, std::max(m_fixedRows, maxTop));
    v->setPageStep(std::max(1, VisibleRowCount()));
    v->setSingleStep(1);
    v->setValue(m_topLeft.Y);
    m_updatingScroll = false;
}

int TCustomGrid::FixedWidth() const
{
    // The offset of the first scrollable column, so it includes the line after the last fixed one.
    return m_colPos[static_cast<size_t>(m_fixedCols)];
}

int TCustomGrid::FixedHeight() const
{
    return m_rowPos[static_cast<size_t>(m_fixedRows)];
}

int TCustomGrid::ColumnX(int col) const
{
    if (col < m_fixedCols)
        return m_colPos[static_cast<size_t>(col)];
    // Takes off what is scrolled away. With one fixed column, widths of 64, lines of 1 and column
    // 3 at the left, column 4 starts at 65 + 260 - 195 = 130. Columns left of the view give a
    // place under the fixed ones, which callers must rule out.
    return FixedWidth() + m_colPos[static_cast<size_t>(col)] - m_colPos[static_cast<size_t>(m_topLeft.X)];
}

int TCustomGrid::RowY(int row) const
{
    if (row < m_fixedRows)
        return m_rowPos[static_cast<size_t>(row)];
    return FixedHeight() + m_rowPos[static_cast<size_t>(row)] - m_rowPos[static_cast<size_t>(m_topLeft.Y)];
}

int TCustomGrid::ColumnAt(int x) const
{
    if (x < 0)
        return -1;
    int pos = x;
    auto first = m_colPos.begin();
    auto last = m_colPos.begin() + m_fixedCols + 1;
    if (x >= FixedWidth()) {
        // Turns the screen position back into an unscrolled offset. With column 3 at the left, x
        // 130 becomes 130 - 65 + 195 = 260.
        pos = x - FixedWidth() + m_colPos[static_cast<size_t>(m_topLeft.X)];
        first = m_colPos.begin() + m_topLeft.X;
        last = m_colPos.end();
    }
    // Finds the first start beyond the position; the column before it is the one hit. Offset 260
    // finds 325, the start of column 5, so the hit is column 4. The line right of a cell counts as
    // part of it.
    auto it = std::upper_bound(first, last, pos);
    // Reaching the end means the point lies past the last column.
    if (it == first || it == last)
        return -1;
    return static_cast<int>(it - m_colPos.begin()) - 1;
}

int TCustomGrid::RowAt(int y) const
{
    if (y < 0)
        return -1;
    // The same search as in ColumnAt, over row offsets.
    int pos = y;
    auto first = m_rowPos.begin();
    auto last = m_rowPos.begin() + m_fixedRows + 1;
    if (y >= FixedHeight()) {
        pos = y - FixedHeight() + m_rowPos[static_cast<size_t>(m_topLeft.Y)];
        first = m_rowPos.begin() + m_topLeft.Y;
        last = m_rowPos.end();
    }
    auto it = std::upper_bound(first, last, pos);
    if (it == first || it == last)
        return -1;
    return static_cast<int>(it - m_rowPos.begin()) - 1;
}

void TCustomGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.setFont(font());
    const QRect dirty = event->rect();
    const int width = viewport()->width();
    const int height = viewport()->height();
    // Also covers the empty space beyond the last cell, which nothing else paints.
    p.fillRect(dirty, m_color);

    const QColor textColor = palette().color(QPalette::WindowText);
    const QColor highlight = ColorToQColor(clHighlight);
    const QColor highlightText = ColorToQColor(clHighlightText);
    const QColor bodyLine = ColorToQColor(clSilver);
    const QColor fixedLine = ColorToQColor(clBlack);
    const QColor fixedLight = ColorToQColor(clBtnHighlight);
    // While the editor has the keyboard, the grid still counts as focused.
    const bool focused = hasFocus() || m_editor->hasFocus();
    const TGridRect sel = Selection();
    const bool drawFocusSelected = m_options & (goDrawFocusSelected | goRowSelect);

    // The canvas is set only while cells are drawn, and a DrawCell override finds null outside
    // that time.
    m_canvas = &p;
    // Rows and columns in view: the fixed ones, then the scrollable ones from the top-left cell.
    auto paintBand = [&](int rowFrom, int rowTo, int colFrom, int colTo) {
        for (int r = rowFrom; r < rowTo; ++r) {
            const int y = RowY(r);
            if (y >= height)
                break;
            const int h = m_rowHeights[static_cast<size_t>(r)];
            // Cells outside the area to repaint are skipped, so repainting one cell does not call
            // DrawCell for all of them.
            if (y + h < dirty.top() || y > dirty.bottom())
                continue;
            for (int c = colFrom; c < colTo; ++c) {
                const int x = ColumnX(c);
                if (x >= width)
                    break;
                const int w = m_colWidths[static_cast<size_t>(c)];
                if (x + w < dirty.left() || x > dirty.right() || w == 0 || h == 0)
                    continue;
                const QRect rect(x, y, w, h);
                TGridDrawState state = 0;
                const bool fixed = c < m_fixedCols || r < m_fixedRows;
                if (fixed)
                    state |= gdFixed;
                else {
                    if (sel.Contains(c, r))
                        state |= gdSelected;
                    if (focused && c == m_current.X && r == m_current.Y)
                        state |= gdFocused;
                }
                QColor brush = fixed ? m_fixedColor : m_color;
                m_canvasFontColor = textColor;
                // The focused cell keeps the plain colours, so that it stands out in a range,
                // unless the options ask for the highlight there too.
                if ((state & gdSelected) && (!(state & gdFocused) || drawFocusSelected)) {
                    brush = highlight;
                    m_canvasFontColor = highlightText;
                }
                p.fillRect(rect, brush);
                if (fixed) {
                    // Raised look of the header cells.
                    p.setPen(fixedLight);
                    // A light line along the top and left edges.
                    p.drawLine(x, y, x + w - 1, y);
                    p.drawLine(x, y, x, y + h - 1);
                }
                DrawCell(c, r, rect, state);
                // The editor covers the cell while it is open, so the focus rectangle is left out.
                // Drawing a rectangle outline takes one pixel more than its size, hence the -1.
                if ((state & gdFocused) && !m_editorMode) {
                    QPen pen(textColor);
                    pen.setStyle(Qt::DotLine);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(rect.adjusted(0, 0, -1, -1));
                }
            }
        }
    };
    const int rows = RowCount();
    const int cols = ColCount();
    // The corner, header rows, header columns and body in turn; skipping from the fixed cells to
    // m_topLeft leaves out whatever is scrolled away.
    paintBand(0, m_fixedRows, 0, m_fixedCols);
    paintBand(0, m_fixedRows, m_topLeft.X, cols);
    paintBand(m_topLeft.Y, rows, 0, m_fixedCols);
    paintBand(m_topLeft.Y, rows, m_topLeft.X, cols);
    m_canvas = nullptr;

    // Grid lines after the cells: one pixel right of and below every cell.
    if (m_lineWidth > 0) {
        // Lines stop at the last cell and do not run on into empty space.
        const int gridRight = std::min(width, ColumnX(cols - 1) + m_colWidths.back() + m_lineWidth);
        const int gridBottom = std::min(height, RowY(rows - 1) + m_rowHeights.back() + m_lineWidth);
        const int fixedW = FixedWidth();
        const int fixedH = FixedHeight();
        auto vline = [&](int c, int top, int bottom, const QColor& color) {
            const int x = ColumnX(c) + m_colWidths[static_cast<size_t>(c)];
            p.fillRect(QRect(x, top, m_lineWidth, bottom - top), color);
        };
        auto hline = [&](int r, int left, int right, const QColor& color) {
            const int y = RowY(r) + m_rowHeights[static_cast<size_t>(r)];
            p.fillRect(QRect(left, y, right - left, m_lineWidth), color);
        };
        const bool fixedV = m_options & goFixedVertLine, fixedHz = m_options & goFixedHorzLine;
        const bool bodyV = m_options & goVertLine, bodyH = m_options & goHorzLine;
        for (int c = 0; c < m_fixedCols; ++c)
            if (fixedV)
                vline(c, 0, gridBottom, fixedLine);
        // Each scrollable column has two pieces of line, one beside the headers and one beside the
        // body, with their own options and colours.
        for (int c = m_topLeft.X; c < cols && ColumnX(c) < width; ++c) {
            if (fixedV && m_fixedRows > 0)
                vline(c, 0, fixedH, fixedLine);
            if (bodyV)
                vline(c, fixedH, gridBottom, bodyLine);
        }
        for (int r = 0; r < m_fixedRows; ++r)
            if (fixedHz)
                hline(r, 0, gridRight, fixedLine);
        for (int r = m_topLeft.Y; r < rows && RowY(r) < height; ++r) {
            if (fixedHz && m_fixedCols > 0)
                hline(r, 0, fixedW, fixedLine);
            if (bodyH)
                hline(r, fixedW, gridRight, bodyLine);
        }
    }
}

void TCustomGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A larger window may have room past the last column, so the grid scrolls back to fill it.
    m_topLeft.X = std::clamp(m_topLeft.X, m_fixedCols, std::max(m_fixedCols, MaxLeftCol()));
    m_topLeft.Y = std::clamp(m_topLeft.Y, m_fixedRows, std::max(m_fixedRows, MaxTopRow()));
    UpdateScrollBars();
    PlaceEditor();
}

void TCustomGrid::keyPressEvent(QKeyEvent* event)
{
    // Movement keys are taken first and never reach KeyPress.
    if (HandleNavigationKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!IsCharacterKey(text)) {
        // An ignored key goes on to the parent widget.
        event->ignore();
        return;
    }
    // A key that reaches the grid while its editor is open belongs to the editor (the grid took the focus on a
    // refused click, or got it back from a closed window).
    if (m_editorMode) {
        m_editor->setFocus(Qt::OtherFocusReason);
        // The event passes through eventFilter on its way, so KeyPress sees it there as if it had
        // been typed in the editor.
        QCoreApplication::sendEvent(m_editor, event);
        return;
    }
    QChar key = text.at(0);
    // A handler may move the current cell during KeyPress; the character is then not typed into
    // the new cell.
    const TGridCoord before = m_current;
    KeyPress(key);
    // Backspace opens the editor as a character does, and empties the cell whose text it selects.
    if (!key.isNull() && (IsPrintable(key) || key == u'\b') && m_current == before && !m_editorMode && CanEditShow())
        TypeIntoEditor(key);
    event->accept();
}

void TCustomGrid::keyReleaseEvent(QKeyEvent* event)
{
    int key = event->key();
    KeyUp(key, event->modifiers());
    event->accept();
}

void TCustomGrid::mousePressEvent(QMouseEvent* event)
{
    if (!hasFocus() && !m_editor->hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    // Other buttons only bring the focus; they neither select nor resize.
    if (event->button() != Qt::LeftButton)
        return;
    if ((m_options & goColSizing) && pos.y() < FixedHeight()) {
        // Looking 3 pixels to the left finds the column even when the mouse is just past its edge.
        // With the edge at 129, a press at 131 looks at 128, finds that column, and is 2 away, so
        // resizing starts.
        const int c = ColumnAt(pos.x() - SizingMargin);
        if (c >= 0) {
            const int right = ColumnX(c) + ColWidths(c);
            if (std::abs(pos.x() - right) <= SizingMargin) {
                m_sizingCol = c;
                m_sizingStartX = pos.x();
                // The starting width and position are kept so that each move is reckoned from them
                // and not from the last step.
                m_sizingStartWidth = ColWidths(c);
                return;
            }
        }
    }
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    // A miss gives -1, which is below any fixed count, so it is turned away here along with header
    // cells.
    if (cell.X < m_fixedCols || cell.Y < m_fixedRows)
        return;
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && (m_options & goRangeSelect);
    // Dragging can extend the selection only if the pressed cell was accepted.
    if (MoveCurrent(cell.X, cell.Y, !extend, true))
        m_selecting = true;
}

void TCustomGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        // With a width of 64 at the start and the mouse moved 20 to the right, the column becomes
        // 84; far to the left it stops at 0.
        SetColWidths(m_sizingCol, std::max(0, m_sizingStartWidth + pos.x() - m_sizingStartX));
        return;
    }
    if ((m_options & goColSizing) && !(event->buttons() & Qt::LeftButton)) {
        bool onEdge = false;
        if (pos.y() < FixedHeight()) {
            const int c = ColumnAt(pos.x() - SizingMargin);
            onEdge = c >= 0 && std::abs(pos.x() - (ColumnX(c) + ColWidths(c))) <= SizingMargin;
        }
        viewport()->setCursor(onEdge ? Qt::SplitHCursor : Qt::ArrowCursor);
    }
    // The anchor stays where the button went down. Moves within the current cell are skipped, so
    // SelectCell is not asked for each pixel.
    if (m_selecting && (event->buttons() & Qt::LeftButton) && (m_options & goRangeSelect)) {
        const TGridCoord cell = MouseCoord(pos.x(), pos.y());
        if (cell.X >= m_fixedCols && cell.Y >= m_fixedRows && !(cell == m_current))
            MoveCurrent(cell.X, cell.Y, false, true);
    }
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends both resizing and dragging.
    m_sizingCol = -1;
    m_selecting = false;
    const QPoint pos = event->position().toPoint();
    MouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TCustomGrid::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units and moves three rows. Turning up two notches at top row 10
    // gives row 4; SetTopRow keeps the result in range.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        SetTopRow(m_topLeft.Y - steps * 3);
    event->accept();
}

// The pixel distances are not used: the bars hold cell numbers, so the new top-left cell is read
// from them and everything is repainted.
void TCustomGrid::scrollContentsBy(int, int)
{
    if (m_updatingScroll)
        return;
    const TGridCoord tl{horizontalScrollBar()->value(), verticalScrollBar()->value()};
    if (tl == m_topLeft)
        return;
    m_topLeft = tl;
    PlaceEditor();
    InvalidateGrid();
}

void TCustomGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // An open editor keeps the keyboard whatever gave the grid the focus: a click on a cell the grid refused, a
    // closed message box, a page shown again.
    if (m_editorMode)
        m_editor->setFocus(event->reason());
}

// Returning true keeps a key from the editor; false lets the editor handle it as usual.
bool TCustomGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor)
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyRelease) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int key = ke->key();
        // The release is reported and still goes on to the editor.
        KeyUp(key, ke->modifiers());
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const int k = ke->key();
    switch (k) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // In a one-line editor these keys have no work of their own, so they serve the grid.
        HandleNavigationKey(k, ke->modifiers());
        return true;
    case Qt::Key_Left:
        // Left leaves the cell only from the start of the text. Just after opening, all of it is
        // selected, so the first press goes to the editor.
        if (m_editor->cursorPosition() == 0 && !m_editor->hasSelectedText()) {
            HandleNavigationKey(k, ke->modifiers());
            return true;
        }
        return false;
    case Qt::Key_Right:
        // The same for Right, at the end of the text.
        if (m_editor->cursorPosition() == m_editor->text().size() && !m_editor->hasSelectedText()) {
            HandleNavigationKey(k, ke->modifiers());
            return true;
        }
        return false;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Without Ctrl, Home and End move the caret within the text.
        if (ke->modifiers() & Qt::ControlModifier) {
            HandleNavigationKey(k, ke->modifiers());
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Must come before HideEditor, because changes are no longer passed on once the editor
        // mode is off.
        if (m_editor->text() != m_textBeforeEdit)
            m_editor->setText(m_textBeforeEdit);  // reaches SetEditText like any change
        HideEditor();
        return true;
    case Qt::Key_F2:
        return true;
    default: break;
    }
    const QString text = ke->text();
    if (!IsCharacterKey(text))
        return false;
    QChar key = text.at(0);
    const QChar typed = key;
    const TGridCoord before = m_current;
    KeyPress(key);
    // The handler may have used up the key, moved to another cell or closed the editor, and in
    // each case the key must not be typed.
    if (key.isNull() || !(m_current == before) || !m_editorMode)
        return true;
    if (IsPrintable(key) && !Win1252::CanEncode(QStringView(&key, 1))) {
        CharRefusal::Tell(QString(key), this);
        return true;
    }
    // The editor would insert the character as typed. If a handler turned "." into ",", the new
    // one is inserted here and the original event is held back.
    if (key != typed) {
        if (IsPrintable(key))
            m_editor->insert(QString(key));
        return true;
    }
    return false;
}

// When this returns false, Qt delivers Tab as a key press, and HandleNavigationKey makes a cell
// move of it.
bool TCustomGrid::focusNextPrevChild(bool next)
{
    // Tab moves between cells when the grid takes tabs.
    if (m_options & goTabs)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// The base grid keeps no data for its cells, so there is nothing to move; derived grids override
// this.
void TCustomGrid::SizeChanged(int, int) {}

// ---------------------------------------------------------------------------------------------------------------
// TStringGrid

TStringGrid::TStringGrid(QWidget* parent) : TDrawGrid(parent)
{
    // A base constructor cannot reach this class's SizeChanged, so the first array is made here.
    m_stride = ColCount();
    m_cells.resize(static_cast<size_t>(ColCount()) * static_cast<size_t>(RowCount()));
}

TStringGrid::~TStringGrid() = default;

const TStringGrid::Cell* TStringGrid::CellAt(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return nullptr;
    // Cells lie row after row: with a stride of 5, column 2 of row 3 is at 17. The pointer holds
    // only until the next change of size, which replaces the array.
    return &m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_stride) + static_cast<size_t>(col)];
}

TStringGrid::Cell* TStringGrid::MutableCellAt(int col, int row)
{
    return const_cast<Cell*>(CellAt(col, row));
}

QString TStringGrid::Cells(int col, int row) const
{
    const Cell* c = CellAt(col, row);
    return c ? c->Text : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    Cell* c = MutableCellAt(col, row);
    // Setting the same text again causes no repaint.
    if (!c || c->Text == text)
        return;
    c->Text = text;
    InvalidateCell(col, row);
}

bool TStringGrid::HasObject(int col, int row) const
{
    const Cell* c = CellAt(col, row);
    return c && c->Object;
}

void TStringGrid::ClearObject(int col, int row)
{
    if (Cell* c = MutableCellAt(col, row)) {
        c->Object.reset();
        // Cleared together with the object, so no type is left for an object that is gone.
        c->Type = nullptr;
    }
}

QStringList TStringGrid::Cols(int col) const
{
    // Holds one entry for each row, empty ones included; a column that does not exist gives only
    // empty strings.
    QStringList texts;
    for (int r = 0; r < RowCount(); ++r)
        texts.append(Cells(col, r));
    return texts;
}

QStringList TStringGrid::Rows(int row) const
{
    QStringList texts;
    for (int c = 0; c < ColCount(); ++c)
        texts.append(Cells(c, row));
    return texts;
}

void TStringGrid::ClearCol(int col)
{
    // Replacing the whole cell drops its object along with its text.
    for (int r = 0; r < RowCount(); ++r)
        if (Cell* c = MutableCellAt(col, r))
            *c = Cell();
    InvalidateGrid();
}

void TStringGrid::ClearRow(int row)
{
    for (int col = 0; col < ColCount(); ++col)
        if (Cell* c = MutableCellAt(col, row))
            *c = Cell();
    InvalidateGrid();
}

void TStringGrid::ClearCells()
{
    // Cells are emptied in place; the size of the grid does not change.
    for (Cell& c : m_cells)
        c = Cell();
    InvalidateGrid();
}

void TStringGrid::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    const Cell* c = CellAt(col, row);
    // The canvas is null outside painting, so a call from elsewhere draws no text.
    if (c && !c->Text.isEmpty() && Canvas()) {
        QPainter& p = *Canvas();
        p.setPen(CanvasFontColor());
        p.drawText(rect.adjusted(2, 2, -1, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, c->Text);
    }
    // Comes after the text, so an OnDrawCell handler paints over it.
    TDrawGrid::DrawCell(col, row, rect, state);
}

QString TStringGrid::GetEditText(int col, int row)
{
    // The handler receives the stored text and may change what the editor shows without changing
    // the cell.
    QString value = Cells(col, row);
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const QString& value)
{
    // Stored before the handler is told, so it finds the new text in Cells.
    SetCells(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}

// The counts are already the new ones, while m_cells is still laid out by the old stride; each
// cell moves from one layout to the other.
void TStringGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    const int cols = ColCount();
    const int rows = RowCount();
    std::vector<Cell> cells(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    const int keepCols = std::min(cols, oldColCount);
    const int keepRows = std::min(rows, oldRowCount);
    // Only the part common to both sizes is moved, and the rest is dropped with its objects. Going
    // from 5 columns to 3, column 2 of row 1 moves from index 7 to index 5.
    for (int r = 0; r < keepRows; ++r)
        for (int c = 0; c < keepCols; ++c)
            cells[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] = std::move(
                m_cells[static_cast<size_t>(r) * static_cast<size_t>(m_stride) + static_cast<size_t>(c)]);
    // The array and its stride must change together, or CellAt would look in the wrong place.
    m_cells = std::move(cells);
    m_stride = cols;
}

#pragma once
// The class library's grids: a grid of cells with fixed (header) rows and columns that stay while the rest
// scrolls, per-column widths and per-row heights, a current cell and a range selection, an in-place editor, and
// virtual hooks for painting a cell, selecting a cell, typing and editing. TStringGrid adds a text and an object
// to every cell.
//
// Every change of the current cell (keys, clicks, code, the editor's keys) goes through one routine that asks
// SelectCell first; a refusal leaves the current cell, the selection, the scroll position and the editor as they
// were. Header rows and columns are ordinary cells: they have texts and objects like any other.
//
// Speed: cells live in one flat array, column and row positions are prefix sums, and only the cells meeting the
// viewport are painted.
#include "controls/GridTypes.h"

#include <QAbstractScrollArea>
#include <QFlags>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class QLineEdit;
class QPainter;

// Inclusive on every side, columns Left..Right and rows Top..Bottom.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
    bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
};

enum TGridOption : unsigned {
    goFixedVertLine = 0x1, goFixedHorzLine = 0x2, goVertLine = 0x4, goHorzLine = 0x8, goRangeSelect = 0x10,
    goDrawFocusSelected = 0x20, goRowSizing = 0x40, goColSizing = 0x80, goRowMoving = 0x100, goColMoving = 0x200,
    goEditing = 0x400, goTabs = 0x800, goRowSelect = 0x1000, goAlwaysShowEditor = 0x2000, goThumbTracking = 0x4000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

inline constexpr TGridOptions DefaultGridOptions{goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine
                                                 | goRangeSelect};

class TCustomGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TCustomGrid(QWidget* parent = nullptr);
    ~TCustomGrid() override;

    // ---- shape
    int ColCount() const { return static_cast<int>(m_colWidths.size()); }
    int RowCount() const { return static_cast<int>(m_rowHeights.size()); }
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    // Must stay below the column (row) count; a larger value is refused with std::invalid_argument.
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    int DefaultColWidth() const { return m_defaultColWidth; }
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Set every column (row) to the new default.
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    int ColWidths(int col) const;
    int RowHeights(int row) const;
    void SetColWidths(int col, int width);
    void SetRowHeights(int row, int height);
    // Every column (row) from `first` to `last` at once.
    void SetColWidths(int first, int last, int width);
    void SetRowHeights(int first, int last, int height);
    int GridLineWidth() const { return m_lineWidth; }
    void SetGridLineWidth(int width);
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);

    // ---- current cell, selection, scroll position
    int Col() const { return m_current.X; }
    int Row() const { return m_current.Y; }
    // Move the current cell through SelectCell; a refused move changes nothing.
    void SetCol(int col);
    void SetRow(int row);
    // Moves the current cell to (col, row) through SelectCell; the selection collapses onto it unless
    // `moveAnchor` is false (range selection from the anchor). Returns whether the cell became current.
    bool FocusCell(int col, int row, bool moveAnchor = true);
    TGridRect Selection() const;
    // Selects a range (through SelectCell for its current corner).
    void SetSelection(const TGridRect& selection);
    int LeftCol() const { return m_topLeft.X; }
    int TopRow() const { return m_topLeft.Y; }
    void SetLeftCol(int col);
    void SetTopRow(int row);
    // Scrollable columns (rows) wholly in view from LeftCol (TopRow).
    int VisibleColCount() const;
    int VisibleRowCount() const;

    // ---- geometry, in viewport pixels
    // Rectangle of a cell as painted (without its grid line); empty when the cell is not in view.
    QRect CellRect(int col, int row) const;
    // The cell under a point of the viewport; (-1, -1) outside the cells.
    TGridCoord MouseCoord(int x, int y) const;

    // ---- editing
    bool EditorMode() const;
    void SetEditorMode(bool on);
    QLineEdit* InplaceEditor() const { return m_editor; }
    // A frame in `color` over the in-place editor's edges, its text kept inside (an invalid colour for none): the
    // owner's mark of a cell, which the editor covers while the cell is edited.
    void SetEditorFrame(const QColor& color);

    // ---- colours
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& color);

    // Repaints one cell or the whole grid.
    void InvalidateCell(int col, int row);
    void InvalidateGrid();

    // ---- events (one handler each)
    std::function<void(QObject* sender, int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(QObject* sender, int col, int row, const QRect& rect, TGridDrawState state)> OnDrawCell;
    std::function<void(QObject* sender, QChar& key)> OnKeyPress;
    std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyUp;
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
        OnMouseUp;
    std::function<void(QObject* sender, int col, int row, QString& value)> OnGetEditText;
    std::function<void(QObject* sender, int col, int row, const QString& value)> OnSetEditText;

    // The painter of the cell being drawn and the colour its text is written in (the grid's font colour, or the
    // highlight text colour on a selected cell). Valid only inside DrawCell.
    QPainter* Canvas() const { return m_canvas; }
    QColor CanvasFontColor() const { return m_canvasFontColor; }

    // The hooks, public so that owners and tests may drive them as the grid does.
    // May the cell become current? The base asks OnSelectCell, allowing when there is no handler.
    virtual bool SelectCell(int col, int row);
    // Paints one cell after the grid filled its background; the base calls OnDrawCell.
    virtual void DrawCell(int col, int row, const QRect& rect, TGridDrawState state);
    // A typed character: OnKeyPress first, then Enter shows or hides the editor. Setting the key to 0 consumes it.
    virtual void KeyPress(QChar& key);
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString& value);
    virtual bool CanEditShow() const;

protected:
    virtual void KeyUp(int& key, Qt::KeyboardModifiers shift);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    void ShowEditor();
    void HideEditor();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // Called after the column or row count changed (TStringGrid reshapes its cells to the new counts).
    virtual void SizeChanged(int oldColCount, int oldRowCount);

private:
    bool MoveCurrent(int col, int row, bool moveAnchor, bool show);
    // Navigation keys; true when the key was one.
    bool HandleNavigationKey(int key, Qt::KeyboardModifiers shift);
    void ClampInView(const TGridCoord& cell);
    void RebuildPositions();
    void UpdateScrollBars();
    int MaxLeftCol() const;
    int MaxTopRow() const;
    int FixedWidth() const;
    int FixedHeight() const;
    // X of a column's left edge, Y of a row's top edge, in viewport pixels (scroll position applied).
    int ColumnX(int col) const;
    int RowY(int row) const;
    int ColumnAt(int x) const;
    int RowAt(int y) const;
    void PlaceEditor();
    void EditorTextChanged(const QString& text);
    void TypeIntoEditor(QChar key);

    std::vector<int> m_colWidths, m_rowHeights;
    // m_colPos[i]: sum of widths and lines of columns before i (size ColCount + 1); same for rows.
    std::vector<int> m_colPos, m_rowPos;
    int m_fixedCols = 1, m_fixedRows = 1;
    int m_defaultColWidth = 64, m_defaultRowHeight = 24;
    int m_lineWidth = 1;
    TGridOptions m_options = DefaultGridOptions;
    TGridCoord m_current{1, 1};
    TGridCoord m_anchor{1, 1};
    TGridCoord m_topLeft{1, 1};
    QColor m_color;
    QColor m_fixedColor;

    QLineEdit* m_editor = nullptr;
    bool m_editorMode = false;
    bool m_settingEditor = false;
    QString m_textBeforeEdit;
    TGridCoord m_editCell{-1, -1};

    bool m_selecting = false;
    int m_sizingCol = -1;
    int m_sizingStartX = 0;
    int m_sizingStartWidth = 0;
    bool m_updatingScroll = false;

    QPainter* m_canvas = nullptr;
    QColor m_canvasFontColor;
};

// The grid whose cells its owner paints (OnDrawCell).
class TDrawGrid : public TCustomGrid {
    Q_OBJECT
public:
    using TCustomGrid::TCustomGrid;
};

// A grid with a text and an object in every cell. Objects are shared: the grid keeps what it holds alive, and a
// cell asked for an object of another type, or holding none, gives none.
class TStringGrid : public TDrawGrid {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);

    // The object of a cell when it is a T; null otherwise.
    template <class T>
    std::shared_ptr<T> Objects(int col, int row) const
    {
        const Cell* c = CellAt(col, row);
        if (!c || !c->Type || *c->Type != typeid(T))
            return nullptr;
        return std::static_pointer_cast<T>(c->Object);
    }
    template <class T>
    void SetObjects(int col, int row, std::shared_ptr<T> object)
    {
        Cell* c = MutableCellAt(col, row);
        if (!c)
            return;
        c->Type = object ? &typeid(T) : nullptr;
        c->Object = std::move(object);
    }
    bool HasObject(int col, int row) const;
    void ClearObject(int col, int row);

    // Texts of one column or row; clearing one empties its texts and releases its objects.
    QStringList Cols(int col) const;
    QStringList Rows(int row) const;
    void ClearCol(int col);
    void ClearRow(int row);
    // Every text and object released.
    void ClearCells();

    // Draws the cell's text (then the base's OnDrawCell).
    void DrawCell(int col, int row, const QRect& rect, TGridDrawState state) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString& value) override;

protected:
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    struct Cell {
        QString Text;
        std::shared_ptr<void> Object;
        const std::type_info* Type = nullptr;
    };
    const Cell* CellAt(int col, int row) const;
    Cell* MutableCellAt(int col, int row);

    std::vector<Cell> m_cells;  // row by row, ColCount cells each
    int m_stride = 0;
};

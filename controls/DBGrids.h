#pragma once
// The class library's data-aware grid: one row per record of a data set, one column per field or per persistent
// column, a title row and an indicator column. The grid follows the data set's cursor and moves it when the user
// moves; typing into a cell starts editing the record, leaving the row posts it, Escape cancels it; the selected
// rows are a list of bookmarks. Built on a QTableView over a model that reads the data set, which stays the only
// holder of the data: the horizontal header is the title row, the vertical header the indicator column. Only the
// rows on the screen are ever read, so a move costs the same on five records and on a hundred thousand.
// Frozen data columns are a second view over the same model and current cell, laid over the left of the cells:
// it follows the rows, the row heights and the column widths but never scrolls sideways.
#include "controls/GridTypes.h"
#include "platform/Color.h"
#include "platform/data/DBTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QFlags>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;
class TCustomDBGrid;
class TDBGridColumns;
class TDBGridFrozen;
class TDBGridIndicator;
class TDBGridModel;
class TDBGridTitle;
class TField;

enum TDBGridOption : unsigned {
    dgEditing = 0x1, dgAlwaysShowEditor = 0x2, dgTitles = 0x4, dgIndicator = 0x8, dgColumnResize = 0x10,
    dgColLines = 0x20, dgRowLines = 0x40, dgTabs = 0x80, dgRowSelect = 0x100, dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400, dgCancelOnExit = 0x800, dgMultiSelect = 0x1000,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

// The options a new platform grid has.
inline constexpr TDBGridOptions DefaultDBGridOptions{dgEditing | dgTitles | dgIndicator | dgColumnResize
                                                     | dgColLines | dgRowLines | dgTabs | dgConfirmDelete
                                                     | dgCancelOnExit};


// A cell's font and its colour, as drawing events receive and change them.
struct TCellFont {
    QFont Font;
    TColor Color = clWindowText;
};

// What a cell is drawn with while the grid paints: handlers of the drawing events change the font and the brush,
// then call the default drawing.
struct TGridCanvas {
    QPainter* Painter = nullptr;
    TCellFont Font;
    TColor BrushColor = clWindow;
};

class TColumnTitle {
public:
    // The column's caption: the field's display label unless set.
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool IsCaptionStored() const { return m_caption.has_value(); }
    TAlignment Alignment = taLeftJustify;
    TColor Color = clBtnFace;
    std::optional<QFont> Font;  // the grid's title font when unset

private:
    friend class TColumn;
    friend class TDBGridColumns;
    class TColumn* m_column = nullptr;
    std::optional<QString> m_caption;
};

class TColumn {
public:
    explicit TColumn(TDBGridColumns* collection);
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    TDBGridColumns* Collection() const { return m_collection; }
    TCustomDBGrid* Grid() const;
    int Index() const;
    void SetIndex(int index);

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    // The field of the grid's data set with that name, none while the grid's link is not active.
    TField* Field() const;

    // Width in pixels: the default one follows the field's display width and the title.
    int Width() const;
    void SetWidth(int width);
    bool IsWidthStored() const { return m_width.has_value(); }
    int DefaultWidth() const;
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Showing() const { return m_visible; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment) { m_alignment = alignment; }
    bool ReadOnly = false;
    TColor Color = clWindow;
    std::optional<QFont> Font;  // the grid's font when unset
    TColumnTitle& Title() { return m_title; }
    const TColumnTitle& Title() const { return m_title; }
    // Columns of nested object fields are not shown by this grid: every column heads itself at depth 0.
    int Depth() const { return 0; }
    TColumn* ParentColumn() const { return nullptr; }
    bool Expandable() const { return false; }

private:
    friend class TDBGridColumns;
    friend class TCustomDBGrid;
    friend class TColumnTitle;
    void Changed();

    TDBGridColumns* m_collection;
    QString m_fieldName;
    mutable TField* m_field = nullptr;
    mutable bool m_fieldKnown = false;
    std::optional<int> m_width;
    bool m_visible = true;
    std::optional<TAlignment> m_alignment;
    TColumnTitle m_title;
};

enum TDBGridColumnsState { csDefault, csCustomized };

// The grid's columns: built from the data set's fields (csDefault) or persistent ones added by the grid's owner
// (csCustomized).
class TDBGridColumns {
public:
    explicit TDBGridColumns(TCustomDBGrid* grid) : m_grid(grid) {}
    TDBGridColumns(const TDBGridColumns&) = delete;
    TDBGridColumns& operator=(const TDBGridColumns&) = delete;

    TCustomDBGrid* Grid() const { return m_grid; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TColumn* Items(int index) const;
    TColumn* operator[](int index) const { return Items(index); }
    // A new persistent column at the end (the columns become customized).
    TColumn* Add();
    void Clear();
    TDBGridColumnsState State() const { return m_state; }
    // Back to csDefault rebuilds the columns from the fields.
    void SetState(TDBGridColumnsState state);
    // Persistent columns from the fields now shown.
    void RebuildColumns();
    // Every customized column takes its defaults (width, caption, alignment) again.
    void RestoreDefaults();
    void Move(int from, int to);
    int IndexOf(const TColumn* column) const;

private:
    friend class TCustomDBGrid;
    friend class TColumn;
    void BuildDefault(TDataSet* dataSet);
    void ForgetFields();

    TCustomDBGrid* m_grid;
    std::vector<std::unique_ptr<TColumn>> m_items;
    TDBGridColumnsState m_state = csDefault;
};

// The selected rows: bookmarks of records, kept sorted; the grid draws their rows highlighted.
class TBookmarkList {
public:
    explicit TBookmarkList(TCustomDBGrid* grid) : m_grid(grid) {}
    TBookmarkList(const TBookmarkList&) = delete;
    TBookmarkList& operator=(const TBookmarkList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    TBookmark Items(int index) const;
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool selected);
    bool IsSelected(const TBookmark& bookmark) const;
    // Index of the bookmark in the list (or where it would go) and whether it is there.
    bool Find(const TBookmark& bookmark, int& index) const;
    // Order of two records in the data set's current order.
    int Compare(const TBookmark& a, const TBookmark& b) const;
    void Clear();
    // Deletes the selected records from the data set and empties the list.
    void Delete();
    // Drops the bookmarks whose records are gone; true when some were dropped.
    bool Refresh();

private:
    friend class TCustomDBGrid;
    void Select(const TBookmark& bookmark, bool selected);
    void Changed();

    TCustomDBGrid* m_grid;
    std::vector<TBookmark> m_items;  // by row
};

// The grid's link to its data source.
class TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TCustomDBGrid* grid) : m_grid(grid) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;
    void FocusControl(TField** field) override;

private:
    TCustomDBGrid* m_grid;
};


class TCustomDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCustomDBGrid(QWidget* parent = nullptr);
    ~TCustomDBGrid() override;

    // ---- data
    TDataSource* DataSource() const { return m_dataLink.DataSource(); }
    void SetDataSource(TDataSource* source);
    TGridDataLink& DataLink() { return m_dataLink; }
    const TGridDataLink& DataLink() const { return m_dataLink; }
    TDataSet* DataSet() const { return m_dataLink.DataSet(); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    TDBGridColumns& Columns() { return m_columns; }
    const TDBGridColumns& Columns() const { return m_columns; }
    TBookmarkList& SelectedRows() { return m_selectedRows; }

    // ---- options and look
    TDBGridOptions Options() const { return GetOptions(); }
    void SetOptions(TDBGridOptions options) { SetOptionsValue(options); }
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor color);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TCellFont& TitleFont() { return m_titleFont; }
    TCellFont& GridFont() { return m_font; }
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int TitleRowHeight() const;
    void SetTitleRowHeight(int height);
    // The canvas of the cell being drawn (valid while the grid paints).
    TGridCanvas& Canvas() { return m_canvas; }

    // ---- grid coordinates
    int IndicatorOffset() const;
    int ColCount() const;
    int RowCount() const;
    int FixedColCount() const { return m_fixedCols + IndicatorOffset(); }
    void SetFixedColCount(int count);
    // The view of the frozen data columns; none until columns are frozen, hidden while none are.
    QTableView* FrozenView() const;
    int TitleRows() const;
    int Col() const;
    void SetCol(int col);
    int Row() const;
    int LeftCol() const;
    int TopRow() const;
    int VisibleColCount() const;
    int GridLineWidth() const { return 1; }
    int ColWidth(int col) const;
    bool TabStop(int col) const;
    void SetTabStop(int col, bool tabStop);
    TGridCoord MouseCoord(int x, int y) const;
    QRect CellRect(int col, int row) const;
    // The data column of a grid column (-1 for the indicator or outside) and back.
    int RawToDataColumn(int col) const;
    int DataToRawColumn(int dataCol) const { return dataCol + IndicatorOffset(); }
    int SelectedIndex() const;
    void SetSelectedIndex(int dataCol);
    TField* SelectedField() const;
    // The grid row (0-based among the data rows) of the data set's current record; -1 when there is none.
    int CurrentDataRow() const;
    // The visible record (1-based) shown in a data row; 0 for the record being inserted, -1 outside.
    int RecordOfRow(int dataRow) const;
    bool IsRowSelected(int dataRow) const;

    // Scrolls a cell into sight; a scrolling column is brought out from under the frozen ones.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // ---- in-place editor
    bool EditorMode() const;
    void ShowEditor();
    void HideEditor();
    QLineEdit* InplaceEditor() const;
    // Writes a changed editor text into its field (the data link asks before the record is posted).
    void UpdateData();

    // ---- drawing
    void DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    void DefaultDrawDataCell(const QRect& rect, TField* field, TGridDrawState state);
    // Repaints one data row, the title row, the indicator column, everything.
    void InvalidateRow(int dataRow);
    void InvalidateTitles();
    void InvalidateIndicator();
    void InvalidateGrid();

    // ---- events
    std::function<void(TCustomDBGrid* sender, const QRect& rect, int dataCol, TColumn* column,
                       TGridDrawState state)> OnDrawColumnCell;
    std::function<void(TCustomDBGrid* sender, const QRect& rect, TField* field, TGridDrawState state)>
        OnDrawDataCell;
    std::function<void(TColumn* column)> OnTitleClick;
    std::function<void(TColumn* column)> OnCellClick;
    std::function<void(QObject* sender)> OnColEnter;
    std::function<void(QObject* sender)> OnColExit;
    std::function<void(QObject* sender)> OnDblClick;
    std::function<void(QObject* sender)> OnEditButtonClick;
    std::function<void(QObject* sender, int fromIndex, int toIndex)> OnColumnMoved;
    std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QObject* sender, QChar& key)> OnKeyPress;
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
        OnMouseDown;
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>
        OnMouseUp;
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;

    // ---- what the data link tells
    virtual void LinkActive(bool active);
    virtual void DataChanged();
    virtual void Scrolled(int distance);
    virtual void EditingChanged();
    virtual void LayoutChanged();
    virtual void RecordChanged(TField* field);

    // Keys and characters as the window system delivers them (tests send QTest events, which arrive here too).
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);

protected:
    virtual TDBGridOptions GetOptions() const { return m_options; }
    virtual void SetOptionsValue(TDBGridOptions options);
    // The platform's handling of a mouse press at grid coordinates (x, y); the event is the window system's one.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void DblClick();
    virtual void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state);
    virtual void DrawDataCell(const QRect& rect, TField* field, TGridDrawState state);
    // Title cell of a grid column; the platform draws the caption on the fixed colour.
    virtual void DrawTitleCell(QPainter& painter, const QRect& rect, int col);
    // Indicator cell of a data row: the arrow, edit and insert marks.
    virtual void DrawIndicatorCell(QPainter& painter, const QRect& rect, int dataRow);
    virtual void TitleClick(TColumn* column);
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void ColWidthsChanged();
    virtual void TopLeftChanged();
    virtual bool CanEditShow() const;
    virtual bool CanEditModify();
    virtual void EditChanged() {}
    virtual void LoadingDone() {}
    // A highlighted cell (selected and shown so): the platform's rule.
    virtual bool HighlightCell(int dataCol, int dataRow, TGridDrawState state) const;
    bool Loading() const { return false; }
    // Moves the data set by `distance` records (posting a changed record first).
    void MoveBy(int distance);
    // The platform's handling of a mouse press (and the following moves and release) goes to the widget that got it.
    void PassMouseToPlatform();
    QMouseEvent* PendingMouseEvent() const { return m_mouseEvent; }
    void SetPendingMouseEvent(QMouseEvent* event) { m_mouseEvent = event; }
    bool MouseCaptured() const { return m_mouseCaptured; }
    void SetMouseCapture(bool captured) { m_mouseCaptured = captured; }
    // The titles widget (for the title-button look) and the indicator column's widget.
    TDBGridTitle* TitleWidget() const { return m_title; }
    TDBGridIndicator* IndicatorWidget() const { return m_indicator; }
    void BeginUpdate() { ++m_updateLock; }
    void EndUpdate();
    // Off: the cells are drawn by DrawColumnCell alone (a descendant that draws them itself).
    void SetPlatformDrawing(bool on) { m_platformDrawing = on; }
    bool PlatformDrawing() const { return m_platformDrawing; }
    // The data row being painted, -1 outside painting.
    int PaintingRow() const { return m_paintRow; }
    // A press at grid coordinates on the border between two titles, where dragging sizes a column.
    bool IsSizingBorder(int x, int y) const;
    // The press being handled is the second one of a double click.
    bool DoubleClickPress() const { return m_doubleClick; }
    // The widget that got the mouse event being handled: the title row, the indicator column or the cells.
    QWidget* MouseTarget() const { return m_mouseTarget; }

    // Drawn over the cells once they are painted, in the cells' coordinates (the frozen columns too).
    virtual void PaintOverCells(QPainter& painter);

    // QTableView
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool event(QEvent* event) override;
    virtual void WheelMove(QWheelEvent* event);
    // Shows the error's message (an exception must not leave an event handler).
    void HandleError(const std::exception& error);

private:
    friend class TGridDataLink;
    friend class TDBGridModel;
    friend class TDBGridDelegate;
    friend class TDBGridTitle;
    friend class TDBGridIndicator;
    friend class TDBGridFrozen;
    friend class TDBGridFrozenDelegate;
    friend class TDBGridColumns;
    friend class TColumn;
    friend class TBookmarkList;

    void SyncModel(bool layout);
    void SyncCurrent();
    // A move of the data set shows at the next turn of the event loop: the current index follows at once, but the
    // scrolling and the repaints of the row left, the row reached and the indicator wait, so that a run of moves
    // (a loop over the records) costs one of each. Reading the view's position shows a pending move first.
    void ShowMoveLater(int rowLeft);
    void ShowPendingMove();
    void ApplyColumns();
    void ApplyOptions();
    void ColumnWidthChanged(TColumn* column);
    void SectionMoved(int logical, int oldVisual, int newVisual);
    void SectionResized(int logical, int oldSize, int newSize);
    // Frozen columns: how many are shown, their width, and the overlay kept in step with the grid.
    int FrozenCount() const;
    bool FrozenShown() const;
    int FrozenWidth() const;
    void SyncFrozen();
    void PlaceFrozen();
    void SyncFrozenScroll();
    void FrozenTitleResized(int logical, int newSize);
    void UpdateCells();
    // The title widget that got the mouse event being handled, if any.
    TDBGridTitle* MouseTitle() const;
    void PaintCell(QPainter& painter, const QRect& rect, int dataRow, int dataCol);
    void RouteMouse(QWidget* target, QMouseEvent* event);
    QPoint ToGrid(QWidget* from, const QPoint& pos) const;
    // True when the grid took the key; a key from the editor that the grid leaves goes back to the editor.
    bool HandleKeyEvent(QKeyEvent* event, bool fromEditor = false);
    // A character typed into the editor goes through KeyPress first; true when it was dropped or replaced.
    bool EditorKeyPress(QKeyEvent* event, QWidget* editor);
    void EditorTextEdited(QLineEdit* editor);
    void CancelEdit();

    TGridDataLink m_dataLink{this};
    TDBGridColumns m_columns{this};
    TBookmarkList m_selectedRows{this};
    TDBGridModel* m_model = nullptr;
    TDBGridTitle* m_title = nullptr;
    TDBGridIndicator* m_indicator = nullptr;
    TDBGridFrozen* m_frozen = nullptr;
    int m_frozenSync = 0;
    TDBGridOptions m_options = DefaultDBGridOptions;
    bool m_readOnly = false;
    TColor m_fixedColor = clBtnFace;
    TColor m_color = clWindow;
    TCellFont m_titleFont;
    TCellFont m_font;
    TGridCanvas m_canvas;
    int m_defaultRowHeight = 0;
    int m_titleHeight = 0;
    int m_fixedCols = 0;  // frozen data columns
    std::vector<bool> m_noTabStop;  // by data column
    int m_syncing = 0;
    int m_deferMoves = 0;      // inside Scrolled: the move's scrolling and repaints wait
    bool m_movePending = false;
    int m_moveLeftRow = -1;    // the current row before the first move that waits
    int m_updateLock = 0;
    int m_layoutLock = 0;
    bool m_editorModified = false;
    QPointer<QLineEdit> m_editor;
    int m_editorCol = -1;
    QMouseEvent* m_mouseEvent = nullptr;
    QWidget* m_mouseTarget = nullptr;
    bool m_mouseCaptured = false;
    bool m_platformPress = false;
    bool m_doubleClick = false;
    bool m_charPassed = false;  // the character being delivered has been through KeyPress already
    bool m_platformDrawing = true;
    int m_paintRow = -1;
    int m_lastDataCol = -1;
};

// A plain grid as the platform offers it.
class TDBGrid : public TCustomDBGrid {
    Q_OBJECT
public:
    using TCustomDBGrid::TCustomDBGrid;
};

// The title row: draws through the grid and hands its mouse events to the grid.
class TDBGridTitle : public QHeaderView {
    Q_OBJECT
public:
    explicit TDBGridTitle(TCustomDBGrid* grid);
    // The window system's own handling of a mouse event (sizing and moving columns).
    void PlatformMouse(QMouseEvent* event);
    // True when a column was sized or moved since the last press.
    bool Dragged() const { return m_dragged; }
    void SetDragged(bool dragged) { m_dragged = dragged; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TCustomDBGrid* m_grid;
    bool m_dragged = false;
};

// The indicator column: the marks of the current record and of the selected rows.
class TDBGridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit TDBGridIndicator(TCustomDBGrid* grid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TCustomDBGrid* m_grid;
};

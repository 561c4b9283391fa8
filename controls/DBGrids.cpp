/*
 * Shows and edits the records of a data set as a table view. The data set owns the current record
 * and the view follows: keys, clicks and the wheel move the data set, the data link reports the
 * change, and SyncModel and SyncCurrent bring the row count and the current index into line. Cells
 * hold no data of their own; they are read from the fields while the data set is pointed at their
 * record for a moment. Counters such as m_syncing, m_layoutLock and m_frozenSync keep the grid's
 * own changes from being taken for the user's.
 */
#include "controls/DBGrids.h"

#include "controls/VCLUtils.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/data/Field.h"
#include "platform/ui/CharRefusal.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScopeGuard>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// In pixels. The indicator's size hint and ColWidth both use it, so the two agree.
constexpr int kIndicatorWidth = 12;
const TColor kLineColor = clSilver;

QColor Qc(TColor color, const QWidget* w = nullptr) { return ColorToQColor(color, w ? &w->palette() : nullptr); }

// Runs `f` with the fields reading the record of a data row; nothing for a row without record.
template <typename F>
void WithRowRecord(TDataSet* dataSet, int record, F&& f)
{
    // Record numbers come from RecordOfRow: -1 for no record, 0 for the record being inserted, 1
    // and up for stored ones.
    if (record < 0 || !dataSet)
        return;
    if (record == 0) {  // the record being inserted: the fields read it already
        f();
        return;
    }
    // The peek lives until this function returns, so the fields read the other record just while
    // `f` runs. Values have to be taken inside `f`.
    TRecordPeek peek(*dataSet, record);
    f();
}

// The platform's indicator marks: arrow (browse), I-beam (edit), star (insert).
void DrawIndicatorMark(QPainter& p, const QRect& r, TDataSetState state, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(color);
    p.setBrush(color);
    const int cx = r.left() + r.width() / 2;
    const int cy = r.top() + r.height() / 2;
    if (state == dsEdit) {
        p.drawLine(cx, cy - 5, cx, cy + 5);
        p.drawLine(cx - 2, cy - 5, cx + 2, cy - 5);
        p.drawLine(cx - 2, cy + 5, cx + 2, cy + 5);
    } else if (state == dsInsert) {
        p.drawLine(cx - 3, cy, cx + 3, cy);
        p.drawLine(cx, cy - 3, cx, cy + 3);
        p.drawLine(cx - 2, cy - 2, cx + 2, cy + 2);
        p.drawLine(cx - 2, cy + 2, cx + 2, cy - 2);
    } else {
        // Any state other than edit and insert ends up here and shows the arrow.
        const QPoint tri[3] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)};
        p.drawPolygon(tri, 3);
    }
    p.restore();
}

}  // namespace

// ---- model -------------------------------------------------------------------------------------------------------

class TDBGridModel : public QAbstractTableModel {
public:
    explicit TDBGridModel(TCustomDBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_cols; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        TColumn* column = m_grid->Columns().Items(index.column());
        TField* field = column ? column->Field() : nullptr;
        if (!field)
            return {};
        QString text;
        // The fields normally read the current record, so the value of another row is fetched
        // through WithRowRecord; a row without record gives an empty string. The editor is filled
        // from Text(), the display from DisplayText().
        WithRowRecord(m_grid->DataSet(), m_grid->RecordOfRow(index.row()),
                      [&] { text = role == Qt::EditRole ? field->Text() : field->DisplayText(); });
        return text;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        TColumn* column = m_grid->Columns().Items(section);
        return column ? QVariant(column->Title().Caption()) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A field writes to the current record, so cells of other rows must not be offered for
        // editing.
        if (index.isValid() && index.row() == m_grid->CurrentDataRow() && m_grid->CanEditShow())
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || index.row() != m_grid->CurrentDataRow())
            return false;
        TColumn* column = m_grid->Columns().Items(index.column());
        TField* field = column ? column->Field() : nullptr;
        if (!field)
            return false;
        field->SetText(value.toString());
        return true;
    }

    // The counts have to change between begin and end, because the views ask for them again when
    // the reset ends. A reset also drops the view's current index, so SyncCurrent has to set it
    // anew afterwards.
    void Reset(int rows, int cols)
    {
        beginResetModel();
        m_rows = rows;
        m_cols = cols;
        endResetModel();
    }

    // Rows of the view: the stored records plus one while a record is being inserted. The grid
    // compares this with the data set to see whether a reset is due.
    int m_rows = 0;
    int m_cols = 0;

private:
    TCustomDBGrid* m_grid;
};

// ---- in-place editor -----------------------------------------------------------------------------------------------

class TDBGridDelegate : public QStyledItemDelegate {
public:
    explicit TDBGridDelegate(TCustomDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Goes past the style: PaintCell draws the whole cell, so the state and colours in `option`
    // have no effect.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid->PaintCell(*painter, option.rect, index.row(), index.column());
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setObjectName(QStringLiteral("InplaceEditor"));
        editor->setValidator(new TWin1252Validator(editor));
        editor->setFont(m_grid->GridFont().Font);
        TColumn* column = m_grid->Columns().Items(index.column());
        if (TField* field = column ? column->Field() : nullptr) {
            // The field's size limits the typing for these string types; with other types, or a
            // size of 0, the line edit keeps its own limit.
            if (field->Size() > 0 && (field->DataType() == ftString || field->DataType() == ftWideString
                                      || field->DataType() == ftFixedChar))
                editor->setMaxLength(field->Size());
            if (column->Alignment() == taRightJustify)
                editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        // The editor's state lives in the grid, since the delegate's methods are const.
        // InplaceEditor needs the widget and the column to recognise the editor, and UpdateData
        // needs the column to find the field.
        m_grid->m_editorModified = false;
        m_grid->m_editor = editor;
        m_grid->m_editorCol = index.column();
        // textEdited reports the user's typing and not setText, so filling the editor from the
        // field does not count as a change.
        QObject::connect(editor, &QLineEdit::textEdited, m_grid, [grid = m_grid, editor] {
            grid->EditorTextEdited(editor);
        });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        // Text the user has typed wins over a refresh from the field.
        if (!line || m_grid->m_editorModified)
            return;
        line->setText(index.model()->data(index, Qt::EditRole).toString());
        line->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        // An editor that is closed or replaced already must not write its text into the record
        // that is current now.
        if (editor != m_grid->InplaceEditor())
            return;
        // Qt calls this while it handles events, and an exception must not travel through its
        // event loop. The grid reports the error itself.
        try {
            m_grid->UpdateData();
        } catch (const std::exception& e) {
            m_grid->HandleError(e);
        }
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QRect r = option.rect;
        // Leaves out the pixel on which PaintCell draws the grid line, so that the lines stay in
        // sight around the editor.
        if (m_grid->Options() & dgColLines)
            r.setRight(r.right() - 1);
        if (m_grid->Options() & dgRowLines)
            r.setBottom(r.bottom() - 1);
        editor->setGeometry(r);
    }

    // Sorts what the open editor receives. Keys that move or act on the grid go to HandleKeyEvent,
    // the rest to EditorKeyPress, where OnKeyPress may take or change a character. True stops the
    // event here, false lets the line edit have it.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::KeyPress && editor) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (RoutedToGrid(key))
                return m_grid->HandleKeyEvent(key, true);
            return m_grid->EditorKeyPress(key, editor);
        }
        if (event->type() == QEvent::FocusOut) {
            // Focus going to the grid itself keeps the editor; anywhere else writes its text into the field.
            if (QApplication::focusWidget() == m_grid || !m_grid->isActiveWindow())
                return false;
            return QStyledItemDelegate::eventFilter(object, event);
        }
        // Does not ask the base class, which would handle Escape at this point itself.
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static bool RoutedToGrid(const QKeyEvent* key)
    {
        switch (key->key()) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Tab:
        case Qt::Key_Backtab: case Qt::Key_Escape: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_F2:
        case Qt::Key_Insert:
            return true;
        // Without Ctrl these keys move the caret or delete inside the text; with Ctrl they act on
        // the records.
        case Qt::Key_Delete: case Qt::Key_Home: case Qt::Key_End:
            return key->modifiers() & Qt::ControlModifier;
        default:
            return false;
        }
    }

    TCustomDBGrid* m_grid;
};

// ---- frozen columns ----------------------------------------------------------------------------------------------

// Cells of the frozen columns are drawn by the grid as all its cells are; they are never edited.
class TDBGridFrozenDelegate : public QStyledItemDelegate {
public:
    TDBGridFrozenDelegate(TCustomDBGrid* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid->PaintCell(*painter, option.rect, index.row(), index.column());
    }

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr;
    }

private:
    TCustomDBGrid* m_grid;
};

// The frozen data columns: a view over the grid's model and current cell, laid over the left of the cells and
// of the title row. It shows only the frozen columns, takes its rows' place from the grid's vertical scroll bar and
// hands every mouse event to the grid, which treats it as a press on the frozen cell under it.
class TDBGridFrozen : public QTableView {
public:
    explicit TDBGridFrozen(TCustomDBGrid* grid) : QTableView(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("FrozenColumns"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        m_title = new TDBGridTitle(grid);
        m_title->setSectionsMovable(false);
        setHorizontalHeader(m_title);
        verticalHeader()->hide();
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Model and selection model are the grid's own, so both views share one current cell.
        // setModel installs a fresh selection model, which is why setSelectionModel has to come
        // after it.
        setModel(grid->model());
        setSelectionModel(grid->selectionModel());
        setItemDelegate(new TDBGridFrozenDelegate(grid, this));
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setShowGrid(false);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        setAutoScroll(false);
        setTabKeyNavigation(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Must be the same mode as the grid's: SyncFrozenScroll copies the scroll bar's value as
        // it is, and in this mode the value counts rows.
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    }

    TDBGridTitle* Title() const { return m_title; }

    // Only the grid scrolls this view, through its vertical scroll bar.
    void scrollTo(const QModelIndex&, ScrollHint) override {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Takes the same steps as the grid's own paintEvent, with the grid's colour and its
        // PaintOverCells, so both areas look alike.
        QPainter p(viewport());
        p.fillRect(event->rect(), Qc(m_grid->m_color, m_grid));
        p.end();
        QTableView::paintEvent(event);
        QPainter over(viewport());
        m_grid->PaintOverCells(over);
    }

    void updateGeometries() override
    {
        QTableView::updateGeometries();
        // The base class has just worked out a scroll range from this view's own size; the grid's
        // range and value replace it.
        m_grid->SyncFrozenScroll();
    }

    void mousePressEvent(QMouseEvent* event) override { m_grid->RouteMouse(this, event); }
    void mouseMoveEvent(QMouseEvent* event) override { m_grid->RouteMouse(this, event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_grid->RouteMouse(this, event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { m_grid->RouteMouse(this, event); }
    void wheelEvent(QWheelEvent* event) override { m_grid->wheelEvent(event); }

private:
    TCustomDBGrid* m_grid;
    TDBGridTitle* m_title;
};

// ---- columns -------------------------------------------------------------------------------------------------------

QString TColumnTitle::Caption() const
{
    // A caption that was set, even an empty one, wins over the field's label. The field name
    // stands in when the column has no field, for instance while the data set is closed.
    if (m_caption)
        return *m_caption;
    TField* field = m_column ? m_column->Field() : nullptr;
    if (field)
        return field->DisplayLabel();
    return m_column ? m_column->FieldName() : QString();
}

void TColumnTitle::SetCaption(const QString& caption)
{
    m_caption = caption;
    if (m_column)
        m_column->Changed();
}

TColumn::TColumn(TDBGridColumns* collection) : m_collection(collection) { m_title.m_column = this; }

TCustomDBGrid* TColumn::Grid() const { return m_collection ? m_collection->Grid() : nullptr; }

int TColumn::Index() const { return m_collection ? m_collection->IndexOf(this) : -1; }

void TColumn::SetIndex(int index)
{
    if (m_collection)
        m_collection->Move(Index(), index);
}

void TColumn::SetFieldName(const QString& name)
{
    m_fieldName = name;
    // Drops the cached field, so that the next Field() looks up the new name.
    m_fieldKnown = false;
    Changed();
}

// Looks the field up once and caches the answer, also the null for a name the data set does not
// have. While the data set is closed nothing is cached, so the lookup is tried again next time.
// The pointer belongs to the data set, so ForgetFields has to run whenever the fields may have
// been replaced.
TField* TColumn::Field() const
{
    if (!m_fieldKnown) {
        TCustomDBGrid* grid = Grid();
        TDataSet* dataSet = grid && grid->DataLink().Active() ? grid->DataSet() : nullptr;
        m_field = dataSet && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
        m_fieldKnown = dataSet != nullptr;
    }
    return m_field;
}

// The wider of text and caption plus 4 pixels, held between 16 and 2000. With a digit 7 pixels
// wide, a display width of 10 needs 70; a caption of 90 pixels wins, and the result is 94. Without
// a grid or a field it is 64.
int TColumn::DefaultWidth() const
{
    TCustomDBGrid* grid = Grid();
    if (!grid)
        return 64;
    TField* field = Field();
    if (!field)
        return 64;
    const QFontMetrics body(Font ? *Font : grid->GridFont().Font);
    const QFontMetrics title(m_title.Font ? *m_title.Font : grid->TitleFont().Font);
    int w = field->DisplayWidth() * body.horizontalAdvance(u'0');
    w = std::max(w, title.horizontalAdvance(m_title.Caption()));
    return std::clamp(w + 4, 16, 2000);
}

int TColumn::Width() const { return m_width ? *m_width : DefaultWidth(); }

void TColumn::SetWidth(int width)
{
    width = std::max(width, 0);
    // Compares with a width set earlier, not with the default one. Setting exactly the default
    // width therefore still pins it, and it stops following font, caption and field.
    if (m_width && *m_width == width)
        return;
    m_width = width;
    if (TCustomDBGrid* grid = Grid())
        grid->ColumnWidthChanged(this);
}

void TColumn::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    Changed();
}

TAlignment TColumn::Alignment() const
{
    if (m_alignment)
        return *m_alignment;
    TField* field = Field();
    return field ? field->Alignment : taLeftJustify;
}

void TColumn::Changed()
{
    // A full layout and not just a repaint, because a new field or caption changes the default
    // width and visibility changes the sections.
    if (TCustomDBGrid* grid = Grid())
        grid->ApplyColumns();
}

// Null outside the range. Callers rely on it: they pass the -1 of RawToDataColumn or SelectedIndex
// straight in and test the result.
TColumn* TDBGridColumns::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

// The first Add on default columns throws the generated ones away and starts a list of its own.
// The collection owns the column: the pointer stays good while the list grows or is reordered, and
// ends with Clear or a rebuild.
TColumn* TDBGridColumns::Add()
{
    if (m_state == csDefault) {
        m_items.clear();
        m_state = csCustomized;
    }
    m_items.push_back(std::make_unique<TColumn>(this));
    TColumn* column = m_items.back().get();
    m_grid->ApplyColumns();
    return column;
}

void TDBGridColumns::Clear()
{
    // The state stays as it is: customized columns remain customized with an empty list, so no
    // columns are generated in their place.
    m_items.clear();
    m_grid->ApplyColumns();
}

// Going to csDefault generates the columns from the fields again. Going to csCustomized starts
// from the same generated columns, but later layout changes of the data set no longer rebuild
// them.
void TDBGridColumns::SetState(TDBGridColumnsState state)
{
    if (state == m_state)
        return;
    if (state == csDefault) {
        m_state = csDefault;
        BuildDefault(m_grid->DataLink().Active() ? m_grid->DataSet() : nullptr);
        m_grid->ApplyColumns();
    } else {
        RebuildColumns();
    }
}

void TDBGridColumns::RebuildColumns()
{
    BuildDefault(m_grid->DataLink().Active() ? m_grid->DataSet() : nullptr);
    m_state = csCustomized;
    m_grid->ApplyColumns();
}

void TDBGridColumns::RestoreDefaults()
{
    // Sets the members directly, since the setters would lay out the grid once for each change.
    // Fonts, colours, field names and the order of the columns stay.
    for (auto& c : m_items) {
        c->m_width.reset();
        c->m_alignment.reset();
        c->m_title.m_caption.reset();
        c->m_visible = true;
    }
    m_grid->ApplyColumns();
}

// `to` is the place in the finished list: moving 1 to 3 in A B C D takes B out, leaving A C D, and
// inserts it at 3, giving A C D B. Places outside the list are ignored.
void TDBGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    std::unique_ptr<TColumn> moving = std::move(m_items[static_cast<size_t>(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(moving));
    m_grid->ApplyColumns();
}

int TDBGridColumns::IndexOf(const TColumn* column) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == column)
            return static_cast<int>(i);
    return -1;
}

// Destroys the present columns, so TColumn pointers held elsewhere end here. The new ones follow
// the order of the fields, and a field that is not Visible gets none. The grid is not laid out
// here; the callers do that once the state is right.
void TDBGridColumns::BuildDefault(TDataSet* dataSet)
{
    // Widths the user gave the default columns stay with their fields.
    std::vector<std::pair<QString, int>> widths;
    for (const auto& c : m_items)
        if (c->m_width)
            widths.emplace_back(c->m_fieldName.toLower(), *c->m_width);
    m_items.clear();
    if (!dataSet)
        return;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Field(i);
        if (!field->Visible)
            continue;
        auto column = std::make_unique<TColumn>(this);
        column->m_fieldName = field->FieldName();
        for (const auto& [name, width] : widths)
            if (name == field->FieldName().toLower())
                column->m_width = width;
        m_items.push_back(std::move(column));
    }
}

// Has to run when the data set opens, closes or changes its layout, as the cached pointers may
// then lead to fields that are gone. The next Field() looks them up again.
void TDBGridColumns::ForgetFields()
{
    for (auto& c : m_items) {
        c->m_fieldKnown = false;
        c->m_field = nullptr;
    }
}

// ---- selected rows -------------------------------------------------------------------------------------------------

namespace {
bool ByRow(const TBookmark& a, const TBookmark& b) { return a.row < b.row; }
}  // namespace

TBookmark TBookmarkList::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)] : TBookmark{};
}

// m_items is kept sorted by row, which lower_bound needs. `index` is the place found or, on false,
// the place to insert at: with rows 2, 5 and 9 in the list, row 5 gives 1 and true, row 6 gives 2
// and false.
bool TBookmarkList::Find(const TBookmark& bookmark, int& index) const
{
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), bookmark, ByRow);
    index = static_cast<int>(it - m_items.begin());
    return it != m_items.end() && it->row == bookmark.row;
}

bool TBookmarkList::IsSelected(const TBookmark& bookmark) const
{
    int index = 0;
    return bookmark.IsValid() && Find(bookmark, index);
}

int TBookmarkList::Compare(const TBookmark& a, const TBookmark& b) const
{
    TDataSet* dataSet = m_grid->DataSet();
    return dataSet ? dataSet->CompareBookmarks(a, b) : 0;
}

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet* dataSet = m_grid->DataLink().Active() ? m_grid->DataSet() : nullptr;
    return dataSet && IsSelected(dataSet->GetBookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool selected)
{
    TDataSet* dataSet = m_grid->DataLink().Active() ? m_grid->DataSet() : nullptr;
    if (!dataSet)
        return;
    const TBookmark current = dataSet->GetBookmark();
    if (!current.IsValid())
        return;
    Select(current, selected);
}

// Inserting at the place that Find gives keeps the list sorted and free of duplicates. A call that
// changes nothing does not repaint.
void TBookmarkList::Select(const TBookmark& bookmark, bool selected)
{
    int index = 0;
    const bool found = Find(bookmark, index);
    if (found == selected)
        return;
    if (selected)
        m_items.insert(m_items.begin() + index, bookmark);
    else
        m_items.erase(m_items.begin() + index);
    Changed();
}

void TBookmarkList::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    Changed();
}

// Deletes the marked records from the data set. Bookmarks that no longer hold are passed over. A
// deleted one leaves the list at once, so after an exception the list still has those that were
// not reached.
void TBookmarkList::Delete()
{
    TDataSet* dataSet = m_grid->DataLink().Active() ? m_grid->DataSet() : nullptr;
    if (!dataSet || m_items.empty())
        return;
    // Controls stay disabled so that the grid does not follow each single deletion. Both ways out
    // of the function have to enable them again, or the grid would stop following the data set.
    dataSet->DisableControls();
    try {
        // From the last place to the first, so that what is left keeps its place.
        std::vector<TBookmark> items = m_items;
        std::sort(items.begin(), items.end(),
                  [dataSet](const TBookmark& a, const TBookmark& b) { return dataSet->CompareBookmarks(a, b) > 0; });
        for (const TBookmark& b : items) {
            if (!dataSet->BookmarkValid(b))
                continue;
            dataSet->GotoBookmark(b);
            dataSet->Delete();
            // The place is looked up anew, because erasing the earlier ones has shifted m_items,
            // and `items` is sorted the other way round.
            int index = 0;
            if (Find(b, index))
                m_items.erase(m_items.begin() + index);
        }
    } catch (...) {
        dataSet->EnableControls();
        Changed();
        throw;
    }
    m_items.clear();
    dataSet->EnableControls();
    Changed();
}

// remove_if keeps the order, so the list stays sorted. True tells that bookmarks were dropped;
// without a data set all of them go.
bool TBookmarkList::Refresh()
{
    TDataSet* dataSet = m_grid->DataSet();
    const size_t before = m_items.size();
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [dataSet](const TBookmark& b) { return !dataSet || !dataSet->BookmarkValid(b); }),
                  m_items.end());
    if (m_items.size() != before) {
        Changed();
        return true;
    }
    return false;
}

void TBookmarkList::Changed() { m_grid->InvalidateGrid(); }

// ---- data link -----------------------------------------------------------------------------------------------------

void TGridDataLink::ActiveChanged() { m_grid->LinkActive(Active()); }
// The notices of the data link go straight to the grid, which does the work.
void TGridDataLink::DataSetChanged() { m_grid->DataChanged(); }
void TGridDataLink::DataSetScrolled(int distance) { m_grid->Scrolled(distance); }
void TGridDataLink::EditingChanged() { m_grid->EditingChanged(); }
void TGridDataLink::LayoutChanged() { m_grid->LayoutChanged(); }
void TGridDataLink::RecordChanged(TField* field) { m_grid->RecordChanged(field); }
void TGridDataLink::UpdateData() { m_grid->UpdateData(); }

// Setting *field to null lets the caller see that this grid has taken the request. Without a
// column for the field it stays untouched and the grid does not take the focus.
void TGridDataLink::FocusControl(TField** field)
{
    if (!field || !*field)
        return;
    for (int i = 0; i < m_grid->Columns().Count(); ++i) {
        if (m_grid->Columns().Items(i)->Field() == *field) {
            m_grid->SetSelectedIndex(i);
            m_grid->setFocus();
            *field = nullptr;
            return;
        }
    }
}

// ---- title row and indicator column ----------------------------------------------------------------------------------

TDBGridTitle::TDBGridTitle(TCustomDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    // Title clicks are worked out by the grid in MouseUp, so the header's own clicks are switched
    // off.
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(0);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStretchLastSection(false);
    setFocusPolicy(Qt::NoFocus);
}

namespace {

// Past the last title and below the last row the grid shows its own colour, as its cells' area does (the style
// would draw an empty header there).
void FillBeyondSections(QHeaderView* header, const TCustomDBGrid* grid, const QRect& area)
{
    // The length less the scroll offset is where the last section ends in the viewport: 500 pixels
    // of titles scrolled by 120 end at 380, and the fill starts there.
    const int end = header->length() - header->offset();
    QRect beyond = header->viewport()->rect();
    if (header->orientation() == Qt::Horizontal)
        beyond.setLeft(end);
    else
        beyond.setTop(end);
    beyond &= area;
    if (beyond.isEmpty())
        return;
    QPainter painter(header->viewport());
    painter.fillRect(beyond, ColorToQColor(grid->Color(), &grid->palette()));
}

}  // namespace

void TDBGridTitle::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    FillBeyondSections(this, m_grid, event->rect());
}

void TDBGridTitle::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    // The header counts data columns, DrawTitleCell raw ones that include the indicator.
    m_grid->DrawTitleCell(*painter, rect, m_grid->DataToRawColumn(logicalIndex));
    painter->restore();
}

QSize TDBGridTitle::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(m_grid->TitleRowHeight());
    return s;
}

// Gives the event to Qt's header, which resizes and moves sections. The base handlers are called
// by name: this class's own ones send the event to the grid, and going through them would run in a
// circle.
void TDBGridTitle::PlatformMouse(QMouseEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: QHeaderView::mousePressEvent(event); break;
    case QEvent::MouseMove: QHeaderView::mouseMoveEvent(event); break;
    case QEvent::MouseButtonRelease: QHeaderView::mouseReleaseEvent(event); break;
    case QEvent::MouseButtonDblClick: QHeaderView::mouseDoubleClickEvent(event); break;
    default: break;
    }
}

void TDBGridTitle::mousePressEvent(QMouseEvent* event) { m_grid->RouteMouse(this, event); }
void TDBGridTitle::mouseMoveEvent(QMouseEvent* event) { m_grid->RouteMouse(this, event); }
void TDBGridTitle::mouseReleaseEvent(QMouseEvent* event) { m_grid->RouteMouse(this, event); }
void TDBGridTitle::mouseDoubleClickEvent(QMouseEvent* event) { m_grid->RouteMouse(this, event); }

TDBGridIndicator::TDBGridIndicator(TCustomDBGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
    // Rows cannot be resized by dragging; their height comes from SetDefaultRowHeight.
    setSectionResizeMode(QHeaderView::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void TDBGridIndicator::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    FillBeyondSections(this, m_grid, event->rect());
}

void TDBGridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    m_grid->DrawIndicatorCell(*painter, rect, logicalIndex);
    painter->restore();
}

QSize TDBGridIndicator::sizeHint() const { return QSize(kIndicatorWidth, QHeaderView::sizeHint().height()); }

void TDBGridIndicator::mousePressEvent(QMouseEvent* event) { m_grid->RouteMouse(this, event); }
void TDBGridIndicator::mouseMoveEvent(QMouseEvent* event) { m_grid->RouteMouse(this, event); }
void TDBGridIndicator::mouseReleaseEvent(QMouseEvent* event) { m_grid->RouteMouse(this, event); }
void TDBGridIndicator::mouseDoubleClickEvent(QMouseEvent* event) { m_grid->RouteMouse(this, event); }

// ---- the grid ------------------------------------------------------------------------------------------------------

TCustomDBGrid::TCustomDBGrid(QWidget* parent) : QTableView(parent)
{
    m_font.Font = font();
    m_titleFont.Font = font();
    m_canvas.Font = m_font;
    m_model = new TDBGridModel(this);
    m_title = new TDBGridTitle(this);
    m_indicator = new TDBGridIndicator(this);
    setHorizontalHeader(m_title);
    setVerticalHeader(m_indicator);
    setModel(m_model);
    setItemDelegate(new TDBGridDelegate(this));
    // Qt's selection stays unused. The marked rows live in m_selectedRows, and the selected cell
    // is the view's current index.
    setSelectionMode(QAbstractItemView::NoSelection);
    // These triggers just ask for the editor; edit() decides whether it opens.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFocusPolicy(Qt::StrongFocus);
    m_defaultRowHeight = QFontMetrics(m_font.Font).height() + 4;
    m_titleHeight = m_defaultRowHeight;
    m_indicator->setDefaultSectionSize(m_defaultRowHeight);
    m_title->setFixedHeight(m_titleHeight);
    connect(m_title, &QHeaderView::sectionMoved, this, &TCustomDBGrid::SectionMoved);
    connect(m_title, &QHeaderView::sectionResized, this, &TCustomDBGrid::SectionResized);
    // Comes last, because it touches the title, the indicator and the model created above.
    ApplyOptions();
}

TCustomDBGrid::~TCustomDBGrid()
{
    // Detached first, so that the data link sends no further notices to a grid that is being torn
    // down.
    m_dataLink.SetDataSource(nullptr);
    // The frozen view calls back into the grid, so it has to go while the grid's members still
    // exist. Left to Qt as a child widget, it would be deleted after them.
    delete m_frozen;
    m_frozen = nullptr;
}

void TCustomDBGrid::SetDataSource(TDataSource* source)
{
    if (source == m_dataLink.DataSource())
        return;
    m_dataLink.SetDataSource(source);
    // Called here directly, so that columns and rows follow the new source whether or not the link
    // has reported a change by itself.
    LinkActive(m_dataLink.Active());
}

void TCustomDBGrid::SetReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    // The editor closes without writing its text into the field.
    if (readOnly)
        HideEditor();
    InvalidateGrid();
}

void TCustomDBGrid::SetFixedColor(TColor color)
{
    m_fixedColor = color;
    InvalidateTitles();
    InvalidateIndicator();
}

void TCustomDBGrid::SetColor(TColor color)
{
    m_color = color;
    InvalidateGrid();
}

void TCustomDBGrid::SetDefaultRowHeight(int height)
{
    height = std::max(height, 1);
    m_defaultRowHeight = height;
    m_indicator->setDefaultSectionSize(height);
    // The frozen rows take their height from the indicator's default section size, so that has to
    // be set before.
    SyncFrozen();
    InvalidateGrid();
}

int TCustomDBGrid::TitleRowHeight() const { return m_titleHeight; }

void TCustomDBGrid::SetTitleRowHeight(int height)
{
    m_titleHeight = std::max(height, 1);
    m_title->setFixedHeight(m_titleHeight);
    SyncFrozen();
    updateGeometries();
}

void TCustomDBGrid::SetOptionsValue(TDBGridOptions options)
{
    if (options == m_options)
        return;
    m_options = options;
    ApplyOptions();
}

// Brings headers, editor and frozen view into line with m_options. Switching editing off or row
// selection on closes an open editor without writing its text. The title cannot be resized or its
// columns moved without dgColumnResize.
void TCustomDBGrid::ApplyOptions()
{
    m_title->setVisible(m_options & dgTitles);
    m_indicator->setVisible(m_options & dgIndicator);
    const bool resize = m_options & dgColumnResize;
    m_title->setSectionResizeMode(resize ? QHeaderView::Interactive : QHeaderView::Fixed);
    m_title->setSectionsMovable(resize);
    setTabKeyNavigation(m_options & dgTabs);
    if (!(m_options & dgEditing) || (m_options & dgRowSelect))
        HideEditor();
    SyncFrozen();
    updateGeometries();
    InvalidateGrid();
}

// ---- coordinates

int TCustomDBGrid::IndicatorOffset() const { return (m_options & dgIndicator) ? 1 : 0; }
// Raw coordinates count the indicator column and the title row, data coordinates do not. With both
// shown, data column 0 in data row 0 is raw column 1 in raw row 1. ColCount, RowCount, Col, Row
// and MouseCoord speak raw coordinates, the model and m_columns data ones.
int TCustomDBGrid::ColCount() const { return m_columns.Count() + IndicatorOffset(); }
int TCustomDBGrid::TitleRows() const { return (m_options & dgTitles) ? 1 : 0; }
int TCustomDBGrid::RowCount() const { return m_model->m_rows + TitleRows(); }

// `count` is raw: 3 with the indicator shown freezes two data columns. The tab stops of the
// columns are set anew here, off for frozen ones and on for the rest. ApplyColumns comes through
// here as well, so a tab stop set by hand lasts until the next layout.
void TCustomDBGrid::SetFixedColCount(int count)
{
    m_fixedCols = std::max(count - IndicatorOffset(), 0);
    for (int i = 0; i < m_columns.Count(); ++i)
        SetTabStop(DataToRawColumn(i), i >= m_fixedCols);
    // The current column is never a frozen one.
    if (m_fixedCols > 0 && m_fixedCols < m_columns.Count() && SelectedIndex() < m_fixedCols)
        SetSelectedIndex(m_fixedCols);
    SyncFrozen();
}

QTableView* TCustomDBGrid::FrozenView() const { return m_frozen; }

// Clamped to the model's columns, whose number can lag behind m_columns until ApplyColumns has
// run, and which is 0 before the first layout.
int TCustomDBGrid::FrozenCount() const { return std::clamp(m_fixedCols, 0, m_model->m_cols); }

// Asks isHidden() and not isVisible(), as the answer has to hold also while the grid itself is not
// on the screen.
bool TCustomDBGrid::FrozenShown() const { return m_frozen && !m_frozen->isHidden(); }

// Hidden columns take no room, so the width is that of the frozen columns the user can see.
int TCustomDBGrid::FrozenWidth() const
{
    int width = 0;
    for (int i = 0; i < FrozenCount(); ++i)
        if (!isColumnHidden(i))
            width += columnWidth(i);
    return width;
}

// Makes the frozen view on first need and then brings its options, row heights, hidden columns and
// widths into line with the grid. Without frozen columns an existing view is hidden and kept for
// later use.
void TCustomDBGrid::SyncFrozen()
{
    const int frozen = FrozenCount();
    if (frozen == 0) {
        if (m_frozen)
            m_frozen->hide();
        return;
    }
    if (!m_frozen) {
        m_frozen = new TDBGridFrozen(this);
        connect(m_frozen->Title(), &QHeaderView::sectionResized, this,
                [this](int logical, int, int newSize) { FrozenTitleResized(logical, newSize); });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SyncFrozenScroll(); });
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { SyncFrozenScroll(); });
        connect(m_indicator, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
            if (m_frozen)
                m_frozen->verticalHeader()->resizeSection(logical, newSize);
        });
    }
    // Setting widths below makes the frozen title report sectionResized; while the counter is up,
    // FrozenTitleResized does not send those widths back to the grid.
    ++m_frozenSync;
    TDBGridTitle* title = m_frozen->Title();
    title->setVisible(m_options & dgTitles);
    title->setFixedHeight(m_titleHeight);
    title->setSectionResizeMode((m_options & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    m_frozen->verticalHeader()->setDefaultSectionSize(m_indicator->defaultSectionSize());
    // Both views show the same model, so the columns right of the frozen ones have to be hidden
    // here one by one.
    for (int i = 0; i < m_model->m_cols; ++i) {
        const bool hidden = i >= frozen || isColumnHidden(i);
        m_frozen->setColumnHidden(i, hidden);
        if (!hidden)
            m_frozen->setColumnWidth(i, columnWidth(i));
    }
    --m_frozenSync;
    m_frozen->show();
    m_frozen->raise();
    PlaceFrozen();
    m_frozen->viewport()->update();
    title->viewport()->update();
}

void TCustomDBGrid::PlaceFrozen()
{
    if (!FrozenShown())
        return;
    // The view reaches from the top of the title row to the bottom of the cells. With cells
    // starting at 20 and a title 20 high it starts at 0. It gets no wider than the viewport,
    // however many columns are frozen.
    const QRect vp = viewport()->geometry();
    const int top = (m_options & dgTitles) ? vp.top() - m_title->height() : vp.top();
    const QRect place(vp.left(), top, std::min(FrozenWidth(), vp.width()), vp.bottom() - top + 1);
    if (m_frozen->geometry() != place)
        m_frozen->setGeometry(place);
    SyncFrozenScroll();
}

void TCustomDBGrid::SyncFrozenScroll()
{
    if (!m_frozen)
        return;
    const QScrollBar* mine = verticalScrollBar();
    QScrollBar* theirs = m_frozen->verticalScrollBar();
    // The range has to come before the value, or a value beyond the old range would be cut off and
    // the rows of the two views would no longer line up.
    theirs->setRange(mine->minimum(), mine->maximum());
    theirs->setValue(mine->value());
}

void TCustomDBGrid::FrozenTitleResized(int logical, int newSize)
{
    // The width was set by SyncFrozen or SectionResized and not by the user.
    if (m_frozenSync)
        return;
    // Sized on the frozen titles: the grid's own column takes the width, as if sized on its titles.
    m_frozen->Title()->SetDragged(true);
    // Leads to SectionResized, which stores the width in the column and moves the frozen view's
    // edge.
    m_title->resizeSection(logical, newSize);
}

void TCustomDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    PlaceFrozen();
}

// The base class takes the whole viewport as free, but its left part lies under the frozen view. A
// cell that ends up left of that edge is scrolled further: at x 30 with a frozen width of 100 the
// bar goes back by 70.
void TCustomDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!FrozenShown() || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < FrozenCount()) {
        bar->setValue(before);  // a frozen cell is always in sight sideways
        return;
    }
    const int x = columnViewportPosition(index.column());
    const int edge = m_frozen->width();
    if (x < edge)
        bar->setValue(bar->value() - (edge - x));
}

void TCustomDBGrid::UpdateCells()
{
    viewport()->update();
    if (FrozenShown())
        m_frozen->viewport()->update();
}

// Answers for the grid's own title and for the frozen one; null when the mouse event came from
// somewhere else.
TDBGridTitle* TCustomDBGrid::MouseTitle() const { return qobject_cast<TDBGridTitle*>(m_mouseTarget); }

// Without a current index, as with an empty data set, the column last entered still counts.
// Failing that it is the first one, or -1 when there are no columns.
int TCustomDBGrid::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.column();
    return m_lastDataCol >= 0 && m_lastDataCol < m_columns.Count() ? m_lastDataCol : (m_columns.Count() ? 0 : -1);
}

// Moves to another column of the current record; places outside the list are ignored. UpdateData
// may throw when the field refuses the text, and the column then stays as it was.
void TCustomDBGrid::SetSelectedIndex(int dataCol)
{
    if (dataCol < 0 || dataCol >= m_columns.Count())
        return;
    const int row = CurrentDataRow();
    const QModelIndex target = row >= 0 ? m_model->index(row, dataCol) : QModelIndex();
    if (row >= 0 && target == currentIndex())
        return;
    // The editor's text goes into its field before the column changes.
    if (EditorMode()) {
        UpdateData();
        HideEditor();
    }
    // Without a current record there is no cell to go to. The column is remembered, and
    // SyncCurrent uses it once there is a row.
    if (row < 0) {
        m_lastDataCol = dataCol;
        return;
    }
    // Only the column changes: the record stays; the change of column tells OnColExit and OnColEnter.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

TField* TCustomDBGrid::SelectedField() const
{
    TColumn* column = m_columns.Items(SelectedIndex());
    return column ? column->Field() : nullptr;
}

int TCustomDBGrid::Col() const
{
    const int dataCol = SelectedIndex();
    return dataCol < 0 ? IndicatorOffset() : DataToRawColumn(dataCol);
}

// A raw column that is no data column turns into -1, which SetSelectedIndex ignores.
void TCustomDBGrid::SetCol(int col) { SetSelectedIndex(RawToDataColumn(col)); }

int TCustomDBGrid::Row() const
{
    const int row = CurrentDataRow();
    return row < 0 ? TitleRows() : row + TitleRows();
}

int TCustomDBGrid::RawToDataColumn(int col) const
{
    const int dataCol = col - IndicatorOffset();
    return dataCol >= 0 && dataCol < m_columns.Count() ? dataCol : -1;
}

int TCustomDBGrid::LeftCol() const
{
    // The widths of the frozen columns add up to the point where the scrolling cells begin, and
    // the column under that point is the leftmost. With frozen widths 60 and 40 it is the one at x
    // 100.
    int x = 0;
    for (int i = 0; i < m_fixedCols && i < m_columns.Count(); ++i)
        x += columnWidth(i);
    int logical = columnAt(x);
    if (m_fixedCols > 0)
        logical = std::max(logical, m_fixedCols);
    return logical < 0 ? FixedColCount() : DataToRawColumn(logical);
}

int TCustomDBGrid::TopRow() const
{
    // While a move is waiting to be shown, the view still has its old top row, so the move is
    // shown first.
    const_cast<TCustomDBGrid*>(this)->ShowPendingMove();
    const int row = rowAt(0);
    return (row < 0 ? 0 : row) + TitleRows();
}

int TCustomDBGrid::VisibleColCount() const
{
    // Frozen columns count where they stand; the others only right of them.
    const int edge = FrozenShown() ? m_frozen->width() : 0;
    const int frozen = FrozenShown() ? FrozenCount() : 0;
    int count = 0;
    for (int i = 0; i < m_columns.Count(); ++i) {
        if (isColumnHidden(i))
            continue;
        if (i < frozen) {
            if (m_frozen->columnViewportPosition(i) + columnWidth(i) <= edge)
                ++count;
            continue;
        }
        const int x = columnViewportPosition(i);
        // A column that is cut off on either side does not count.
        if (x >= edge && x + columnWidth(i) <= viewport()->width())
            ++count;
    }
    return count;
}

int TCustomDBGrid::ColWidth(int col) const
{
    // The indicator has its own fixed width; a hidden or unknown column gives 0.
    if (col < IndicatorOffset())
        return kIndicatorWidth;
    const int dataCol = RawToDataColumn(col);
    return dataCol < 0 || isColumnHidden(dataCol) ? 0 : columnWidth(dataCol);
}

bool TCustomDBGrid::TabStop(int col) const
{
    const int dataCol = RawToDataColumn(col);
    if (dataCol < 0)
        return false;
    // The list notes the exceptions and grows on demand, so a column beyond its end is a tab stop.
    return static_cast<size_t>(dataCol) >= m_noTabStop.size() || !m_noTabStop[static_cast<size_t>(dataCol)];
}

void TCustomDBGrid::SetTabStop(int col, bool tabStop)
{
    const int dataCol = RawToDataColumn(col);
    if (dataCol < 0)
        return;
    if (m_noTabStop.size() <= static_cast<size_t>(dataCol))
        m_noTabStop.resize(static_cast<size_t>(dataCol) + 1, false);
    m_noTabStop[static_cast<size_t>(dataCol)] = !tabStop;
}

QPoint TCustomDBGrid::ToGrid(QWidget* from, const QPoint& pos) const
{
    return from == this ? pos : from->mapTo(const_cast<TCustomDBGrid*>(this), pos);
}

// Turns a point of the grid into a raw cell. With indicator and titles shown, a point over the
// second data column in the first record's row gives X 2 and Y 1. Missing in one direction gives
// the default cell, so a caller does not get half a hit.
TGridCoord TCustomDBGrid::MouseCoord(int x, int y) const
{
    TGridCoord c;
    const QRect vp = viewport()->geometry();
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return c;
    // Columns: left of the data area is the indicator; inside it the column under the point.
    if (x < vp.left()) {
        c.X = IndicatorOffset() ? 0 : -1;
    } else {
        // Over the frozen columns their own places count: the cells under them have scrolled away.
        const int inCells = x - vp.left();
        const int logical = FrozenShown() && inCells < m_frozen->width() ? m_frozen->columnAt(inCells)
                                                                         : columnAt(inCells);
        c.X = logical < 0 ? -1 : DataToRawColumn(logical);
    }
    if (y < vp.top()) {
        c.Y = TitleRows() ? 0 : -1;
    } else {
        const int row = rowAt(y - vp.top());
        c.Y = row < 0 ? -1 : row + TitleRows();
    }
    if (c.X < 0 || c.Y < 0)
        return {};
    return c;
}

QRect TCustomDBGrid::CellRect(int col, int row) const
{
    const QRect vp = viewport()->geometry();
    QRect r;
    if (col < IndicatorOffset()) {
        // setLeft leaves the right edge where it is and so changes the width; the width has to be
        // set after it. The same goes for top and height.
        r.setLeft(m_indicator->geometry().left());
        r.setWidth(m_indicator->width());
    } else {
        const int dataCol = RawToDataColumn(col);
        if (dataCol < 0 || isColumnHidden(dataCol))
            return {};
        const bool frozen = FrozenShown() && dataCol < FrozenCount();
        // A frozen column is drawn by the frozen view, so its place there counts; in the grid's
        // own cells it may have scrolled away.
        r.setLeft(vp.left() + (frozen ? m_frozen->columnViewportPosition(dataCol) : columnViewportPosition(dataCol)));
        r.setWidth(columnWidth(dataCol));
    }
    if (row < TitleRows()) {
        r.setTop(m_title->geometry().top());
        r.setHeight(m_title->height());
    } else {
        const int dataRow = row - TitleRows();
        if (dataRow >= m_model->m_rows)
            return {};
        r.setTop(vp.top() + rowViewportPosition(dataRow));
        r.setHeight(rowHeight(dataRow));
    }
    return r;
}

// ---- records and rows

int TCustomDBGrid::RecordOfRow(int dataRow) const
{
    if (!m_dataLink.Active() || dataRow < 0)
        return -1;
    TDataSet* dataSet = DataSet();
    const int count = dataSet->RecordCount();
    // The record being inserted has a row among the others and pushes those below it down. With 5
    // records and the insertion at row 2, rows 0 and 1 are records 1 and 2, row 2 gives 0, and
    // rows 3 to 5 are records 3 to 5.
    const int insertAt = dataSet->InsertPosition();
    int record = dataRow + 1;
    if (insertAt >= 0) {
        if (dataRow == insertAt)
            return 0;
        record = dataRow < insertAt ? dataRow + 1 : dataRow;
    }
    return record >= 1 && record <= count ? record : -1;
}

int TCustomDBGrid::CurrentDataRow() const
{
    if (!m_dataLink.Active())
        return -1;
    TDataSet* dataSet = DataSet();
    // While a record is being inserted, its row is the current one whatever RecNo says. Otherwise
    // RecNo counts from 1 and rows from 0, and a RecNo below 1 means no current row.
    const int insertAt = dataSet->InsertPosition();
    if (insertAt >= 0)
        return insertAt;
    const int recNo = dataSet->RecNo();
    return recNo >= 1 ? recNo - 1 : -1;
}

bool TCustomDBGrid::IsRowSelected(int dataRow) const
{
    if (m_selectedRows.Count() == 0)
        return false;
    const int record = RecordOfRow(dataRow);
    // The record being inserted has number 0 and counts as not selected.
    return record > 0 && m_selectedRows.IsSelected(DataSet()->BookmarkAt(record));
}

// ---- following the data set

void TCustomDBGrid::SyncModel(bool layout)
{
    const int rows = m_dataLink.Active() ? DataSet()->RecordCount() + (DataSet()->InsertPosition() >= 0 ? 1 : 0) : 0;
    const int cols = m_columns.Count();
    // `layout` forces the reset even when the counts match, since the columns may be different
    // ones. Otherwise an unchanged size needs just a repaint, which leaves the current cell and an
    // open editor alone.
    if (layout || rows != m_model->m_rows || cols != m_model->m_cols) {
        ++m_syncing;
        m_model->Reset(rows, cols);
        --m_syncing;
        if (layout || cols != m_model->m_cols)
            ApplyColumns();
    } else {
        UpdateCells();
    }
    InvalidateIndicator();
}

void TCustomDBGrid::SyncCurrent()
{
    // The data set decides the row while the view keeps its column. A column that is out of range
    // falls back to the first, or to none without columns.
    const int row = CurrentDataRow();
    int col = SelectedIndex();
    if (col < 0 || col >= m_model->m_cols)
        col = m_model->m_cols > 0 ? 0 : -1;
    // A hidden grid scrolls when it is shown, as the view does by itself.
    const bool later = m_deferMoves > 0 && isVisible();
    const int rowLeft = currentIndex().isValid() ? currentIndex().row() : -1;
    // Tells currentChanged that this move is the grid's own. Without it the change of row would be
    // taken for one made by the view, and the data set would be moved in turn.
    ++m_syncing;
    if (row >= 0 && row < m_model->m_rows && col >= 0) {
        const QModelIndex target = m_model->index(row, col);
        if (target != currentIndex()) {
            // With auto scroll on, a new current index scrolls the view at once. A deferred move
            // leaves that to ShowPendingMove, so the setting goes off for this one call and is
            // then put back as it was.
            const bool autoScrolling = hasAutoScroll();
            if (later)
                setAutoScroll(false);
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
            setAutoScroll(autoScrolling);
        } else if (isVisible() && !later) {
            scrollTo(target);
        }
    } else if (currentIndex().isValid()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    --m_syncing;
    if (later)
        ShowMoveLater(rowLeft);
    else
        InvalidateIndicator();
}

void TCustomDBGrid::ShowMoveLater(int rowLeft)
{
    // Further moves before the queued call join the one that waits. m_moveLeftRow keeps the row
    // where the run began, because the screen still shows that one as current; the row to go to is
    // read when the move is shown.
    if (m_movePending)
        return;
    m_movePending = true;
    m_moveLeftRow = rowLeft;
    QMetaObject::invokeMethod(this, [this] { ShowPendingMove(); }, Qt::QueuedConnection);
}

// Runs from the event queue, or earlier when TopRow needs the true position. The flag is cleared
// first, so the later of the two calls finds nothing to do.
void TCustomDBGrid::ShowPendingMove()
{
    if (!m_movePending)
        return;
    m_movePending = false;
    const QModelIndex current = currentIndex();
    if (current.isValid() && isVisible() && hasAutoScroll())
        scrollTo(current);
    InvalidateRow(m_moveLeftRow);
    if (current.isValid())
        InvalidateRow(current.row());
    InvalidateIndicator();
}

// Runs when the data set opens or closes. The cached fields go first, then default columns are
// generated from the new fields, and then SyncModel lays them out. On closing, default columns
// vanish while customized ones stay.
void TCustomDBGrid::LinkActive(bool active)
{
    HideEditor();
    m_columns.ForgetFields();
    if (m_columns.State() == csDefault)
        m_columns.BuildDefault(active ? DataSet() : nullptr);
    // Bookmarks mean nothing once their data set is closed. The list is emptied directly, as
    // SyncModel repaints anyway.
    if (!active)
        m_selectedRows.m_items.clear();
    SyncModel(true);
    SyncCurrent();
}

// Takes the same steps as LinkActive for a data set whose fields have changed, but keeps the
// marked rows.
void TCustomDBGrid::LayoutChanged()
{
    HideEditor();
    m_columns.ForgetFields();
    if (m_columns.State() == csDefault)
        m_columns.BuildDefault(m_dataLink.Active() ? DataSet() : nullptr);
    SyncModel(true);
    SyncCurrent();
}

void TCustomDBGrid::DataChanged()
{
    if (!m_dataLink.Active())
        return;
    // An open editor shows the field's new value, unless the user has typed something into it.
    if (EditorMode() && !m_editorModified)
        if (auto* editor = InplaceEditor())
            itemDelegate()->setEditorData(editor, currentIndex());
    // Bookmarks of records that are gone have to leave the list before the rows are painted.
    m_selectedRows.Refresh();
    SyncModel(false);
    SyncCurrent();
}

void TCustomDBGrid::Scrolled(int distance)
{
    // With another number of rows this is more than a move: the model needs a reset, which
    // DataChanged does.
    if (m_model->m_rows != DataSet()->RecordCount() + (DataSet()->InsertPosition() >= 0 ? 1 : 0)) {
        DataChanged();
        return;
    }
    if (m_options & dgRowSelect || m_selectedRows.Count() > 0)
        UpdateCells();
    // Marks the move as one that may wait. Many steps in a row, as in a loop over the records,
    // then end in one scroll and one repaint.
    ++m_deferMoves;
    SyncCurrent();
    --m_deferMoves;
}

void TCustomDBGrid::EditingChanged()
{
    if (!m_dataLink.Editing())
        HideEditor();
    InvalidateIndicator();
}

void TCustomDBGrid::RecordChanged(TField* field)
{
    if (!m_dataLink.Active())
        return;
    if (EditorMode() && !m_editorModified) {
        TColumn* column = m_columns.Items(SelectedIndex());
        // A null field is taken as a change of the whole record, so the editor is refreshed
        // whatever its column.
        if (!field || (column && column->Field() == field))
            if (auto* editor = InplaceEditor())
                itemDelegate()->setEditorData(editor, currentIndex());
    }
    InvalidateRow(CurrentDataRow());
}

// Writes the editor's text into its field if the user has changed it. The column is the one the
// editor was opened in, not the one selected now. The flag falls after SetText, so text that the
// field refuses with an exception stays marked as unwritten.
void TCustomDBGrid::UpdateData()
{
    QLineEdit* editor = InplaceEditor();
    if (!editor || !m_editorModified)
        return;
    TColumn* column = m_columns.Items(m_editorCol);
    TField* field = column ? column->Field() : nullptr;
    if (!field)
        return;
    field->SetText(editor->text());
    m_editorModified = false;
}

void TCustomDBGrid::MoveBy(int distance)
{
    TDataSet* dataSet = m_dataLink.Active() ? DataSet() : nullptr;
    if (!dataSet || distance == 0)
        return;
    dataSet->MoveBy(distance);
}

// ---- columns and the title row

void TCustomDBGrid::ApplyColumns()
{
    // Lays the grid out from the column list: first the number of sections, then hidden columns
    // and widths, then the frozen part. A reset comes before the loop, because the header has no
    // section for a column the model does not know.
    const int cols = m_columns.Count();
    if (cols != m_model->m_cols) {
        ++m_syncing;
        m_model->Reset(m_model->m_rows, cols);
        --m_syncing;
    }
    // While the lock is up, SectionResized does not take these widths for the user's. A default
    // width would otherwise be stored as the column's own and stop following font and field.
    ++m_layoutLock;
    for (int i = 0; i < cols; ++i) {
        TColumn* column = m_columns.Items(i);
        setColumnHidden(i, !column->Visible());
        if (column->Visible())
            m_title->resizeSection(i, column->Width());
    }
    --m_layoutLock;
    // Hands the present count back in raw form, which sets the tab stops, the current column and
    // the frozen view for the new list.
    SetFixedColCount(m_fixedCols + IndicatorOffset());
    InvalidateTitles();
    UpdateCells();
    if (m_syncing == 0)
        SyncCurrent();
}

void TCustomDBGrid::ColumnWidthChanged(TColumn* column)
{
    const int index = column->Index();
    // The column may be newer than the model's last layout and have no section yet; ApplyColumns
    // then sets its width.
    if (index < 0 || index >= m_model->m_cols)
        return;
    ++m_layoutLock;
    m_title->resizeSection(index, column->Width());
    --m_layoutLock;
    ColWidthsChanged();
}

void TCustomDBGrid::SectionResized(int logical, int, int newSize)
{
    // Stands before the lock test, as the frozen view has to follow widths set by the grid as well
    // as those dragged by the user.
    if (m_frozen && logical < FrozenCount()) {
        ++m_frozenSync;
        m_frozen->setColumnWidth(logical, newSize);
        --m_frozenSync;
        PlaceFrozen();
    }
    if (m_layoutLock)
        return;
    TColumn* column = m_columns.Items(logical);
    if (!column)
        return;
    // Dragging a border is no click, so MouseUp must not raise the title click for it.
    m_title->SetDragged(true);
    // Written directly, because SetWidth would resize the section once more. It is set before the
    // field's display width, so BuildDefault can carry it over if that change leads to a rebuild.
    column->m_width = newSize;
    if (m_columns.State() == csDefault) {
        if (TField* field = column->Field()) {
            // Turns DefaultWidth round: with a digit 7 pixels wide, 74 pixels less 4 give a
            // display width of 10. The lower bounds avoid a division by 0 and a display width
            // below 1.
            const int charWidth = std::max(1, QFontMetrics(m_font.Font).horizontalAdvance(u'0'));
            field->SetDisplayWidth(std::max(1, (newSize - 4) / charWidth));
        }
    }
    ColWidthsChanged();
}

void TCustomDBGrid::SectionMoved(int, int oldVisual, int newVisual)
{
    if (m_layoutLock)
        return;
    // The header only changed its visual order: put it back and move the column (or its field) itself.
    ++m_layoutLock;
    // Moving back makes the header report a move again, and the lock keeps that from being
    // handled. As the visual order returns to the logical one, the visual places can serve as
    // column indexes below.
    m_title->moveSection(newVisual, oldVisual);
    --m_layoutLock;
    m_title->SetDragged(true);
    const int from = oldVisual, to = newVisual;
    try {
        // Default columns take their order from the fields, so the field has to move; a new order
        // in m_columns alone would be lost at the next rebuild.
        if (m_columns.State() == csDefault && m_dataLink.Active()) {
            TColumn* moving = m_columns.Items(from);
            TColumn* target = m_columns.Items(to);
            TField* field = moving ? moving->Field() : nullptr;
            TField* place = target ? target->Field() : nullptr;
            if (field && place)
                field->SetIndex(place->Index());
        } else {
            m_columns.Move(from, to);
        }
        SetSelectedIndex(to);
        ColumnMoved(DataToRawColumn(from), DataToRawColumn(to));
    } catch (const std::exception& e) {
        HandleError(e);
    }
}

void TCustomDBGrid::ColumnMoved(int fromIndex, int toIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

void TCustomDBGrid::ColWidthsChanged() {}

void TCustomDBGrid::TitleClick(TColumn* column)
{
    if (OnTitleClick)
        OnTitleClick(column);
}

// Does nothing itself; scrollContentsBy calls it after a scroll that really moved the cells.
void TCustomDBGrid::TopLeftChanged() {}

void TCustomDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 || dy != 0)
        TopLeftChanged();
}

// ---- editor

bool TCustomDBGrid::CanEditShow() const
{
    if (!(m_options & dgEditing) || (m_options & dgRowSelect) || m_readOnly || !m_dataLink.Active()
        || m_dataLink.ReadOnly())
        return false;
    // The rights are asked from the outside in: grid options, grid, data link, then column and
    // field. Nothing changes here, so paint and flag code may ask as often as it likes.
    TColumn* column = m_columns.Items(SelectedIndex());
    TField* field = column ? column->Field() : nullptr;
    return field && !column->ReadOnly && field->CanModify();
}

// Unlike CanEditShow this ends by putting the data set into edit state through the link. That can
// fail with an exception, which both callers catch.
bool TCustomDBGrid::CanEditModify()
{
    if (m_readOnly || !m_dataLink.Active() || m_dataLink.ReadOnly())
        return false;
    TColumn* column = m_columns.Items(SelectedIndex());
    TField* field = column ? column->Field() : nullptr;
    if (!field || column->ReadOnly || !field->CanModify())
        return false;
    return m_dataLink.Edit();
}

bool TCustomDBGrid::EditorMode() const { return InplaceEditor() != nullptr; }

QLineEdit* TCustomDBGrid::InplaceEditor() const
{
    // Closed editors are deleted later: only the one the view still holds counts.
    QLineEdit* editor = m_editor.data();
    if (!editor || state() != QAbstractItemView::EditingState)
        return nullptr;
    // The view must still hold the editor in the current row and in the column it was opened for.
    // One left behind in another row counts as closed.
    const QModelIndex at = m_model->index(CurrentDataRow(), m_editorCol);
    return at.isValid() && indexWidget(at) == editor ? editor : nullptr;
}

void TCustomDBGrid::ShowEditor()
{
    if (EditorMode() || !CanEditShow())
        return;
    const QModelIndex current = currentIndex();
    // AllEditTriggers passes the test in edit() without starting to edit the record; that waits
    // for the first change of text.
    if (current.isValid())
        QTableView::edit(current, QAbstractItemView::AllEditTriggers, nullptr);
}

// Closes the editor and drops its text. A caller that wants to keep the text calls UpdateData
// first.
void TCustomDBGrid::HideEditor()
{
    if (QLineEdit* editor = InplaceEditor()) {
        m_editorModified = false;
        QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TCustomDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == QAbstractItemView::AnyKeyPressed || trigger == QAbstractItemView::EditKeyPressed
        || trigger == QAbstractItemView::AllEditTriggers) {
        // The editor opens just in the current cell, since its text goes into the field of the
        // current record.
        if (!index.isValid() || index != currentIndex() || !CanEditShow())
            return false;
        try {
            // Typing into a cell starts editing the record.
            if (trigger == QAbstractItemView::AnyKeyPressed && !m_dataLink.Editing() && !CanEditModify())
                return false;
        } catch (const std::exception& e) {
            HandleError(e);
            return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

void TCustomDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Reverting throws the typed text away, so a later UpdateData must find nothing to write.
    if (hint == QAbstractItemDelegate::RevertModelCache)
        m_editorModified = false;
    QTableView::closeEditor(editor, hint);
    // If closing has left no widget with the focus, the grid takes it, or the next key would go
    // nowhere.
    if (!hasFocus() && isActiveWindow() && QApplication::focusWidget() == nullptr)
        setFocus();
}

void TCustomDBGrid::EditorTextEdited(QLineEdit* editor)
{
    // The first change of text has to start editing the record. If that is refused, the field's
    // text comes back; setEditorData replaces the typed text because m_editorModified is still
    // false.
    if (!m_editorModified && !m_dataLink.Editing()) {
        bool editing = false;
        try {
            editing = CanEditModify();
        } catch (const std::exception& e) {
            HandleError(e);
        }
        if (!editing) {
            SystemBeep();
            itemDelegate()->setEditorData(editor, currentIndex());
            return;
        }
    }
    m_editorModified = true;
    EditChanged();
}

void TCustomDBGrid::CancelEdit()
{
    TDataSet* dataSet = m_dataLink.Active() ? DataSet() : nullptr;
    if (EditorMode()) {
        HideEditor();
        // Escape throws away the editor's text; the record goes back too unless other cells were changed.
        if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert) && !dataSet->Modified())
            dataSet->Cancel();
        return;
    }
    // With no editor open, Escape cancels the record, changed or not.
    if (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert))
        dataSet->Cancel();
}

// ---- keys

bool TCustomDBGrid::HandleKeyEvent(QKeyEvent* event, bool fromEditor)
{
    // The path of a key: KeyDown comes first and takes it by setting it to 0; KeyPress is next for
    // a printable character and may replace or clear it; what remains goes to the open editor or
    // to the table view. False comes back just to the editor's event filter, which then lets the
    // line edit have the key.
    try {
        int key = event->key();
        Qt::KeyboardModifiers shift = event->modifiers();
        KeyDown(key, shift);
        if (key == 0) {
            event->accept();
            return true;
        }
        if (fromEditor)
            return false;  // the editor's own key
        const QString text = event->text();
        // Characters typed with Ctrl or Alt are commands and are not offered to OnKeyPress.
        if (!text.isEmpty() && text.at(0).isPrint() && !(shift & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar ch = text.at(0);
            KeyPress(ch);
            if (ch.isNull()) {
                event->accept();
                return true;
            }
            // The editor (opened by this key or open already) gets the character without asking again.
            m_charPassed = true;
            if (ch != text.at(0)) {
                // If OnKeyPress turns "a" into "A", editor or view must see the new character, so
                // an event carrying "A" takes the place of the original.
                QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(ch));
                const auto done = qScopeGuard([this] { m_charPassed = false; });
                if (QLineEdit* editor = InplaceEditor())
                    QCoreApplication::sendEvent(editor, &changed);
                else
                    QTableView::keyPressEvent(&changed);
                return true;
            }
        }
        // The guard lowers the flag on an exception too. If it stayed up, the next character typed
        // into the editor would skip OnKeyPress.
        const auto done = qScopeGuard([this] { m_charPassed = false; });
        // A key that reaches the grid while its editor is open belongs to the editor.
        if (QLineEdit* editor = InplaceEditor())
            QCoreApplication::sendEvent(editor, event);
        else
            QTableView::keyPressEvent(event);
    } catch (const std::exception& e) {
        HandleError(e);
        // After a failed action the view may stand on another cell than the data set, so it is
        // brought back.
        SyncCurrent();
    }
    return true;
}

void TCustomDBGrid::keyPressEvent(QKeyEvent* event) { HandleKeyEvent(event); }

bool TCustomDBGrid::EditorKeyPress(QKeyEvent* event, QWidget* editor)
{
    // Characters typed straight into the open editor get their OnKeyPress here. With m_charPassed
    // set the question has been asked already, and the character goes through.
    const QString text = event->text();
    if (m_charPassed || text.isEmpty() || !text.at(0).isPrint()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QChar ch = text.at(0);
    try {
        KeyPress(ch);
    } catch (const std::exception& e) {
        HandleError(e);
        return true;
    }
    if (ch.isNull())
        return true;
    if (ch == text.at(0))
        return false;
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(ch));
    // The new event comes back through the same filter. The flag lets it reach the line edit
    // instead of raising OnKeyPress a second time and sending yet another event.
    m_charPassed = true;
    const auto done = qScopeGuard([this] { m_charPassed = false; });
    QCoreApplication::sendEvent(editor, &changed);
    return true;
}

void TCustomDBGrid::KeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TCustomDBGrid::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The handler is asked before anything else, also without an open data set, and can take the
    // key by setting it to 0.
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key == 0 || !m_dataLink.Active())
        return;
    TDataSet* dataSet = DataSet();
    const bool ctrl = shift & Qt::ControlModifier;
    const bool rowSelect = m_options & dgRowSelect;
    // The step of the page keys: a height of 210 pixels with rows of 20 gives 10. The lower bounds
    // prevent a division by 0 and a step of 0.
    const int visibleRows = std::max(1, viewport()->height() / std::max(1, m_defaultRowHeight));
    auto consumed = [&] { key = 0; };
    // Finds the next shown column with a tab stop, or -1. Starting from -1 with step 1 gives the
    // first such column, from the column count with step -1 the last.
    auto nextColumn = [&](int from, int step) {
        for (int c = from + step; c >= 0 && c < m_columns.Count(); c += step)
            if (!isColumnHidden(c) && TabStop(DataToRawColumn(c)))
                return c;
        return -1;
    };
    switch (key) {
    case Qt::Key_Up:
        // An insert position at or beyond the record count means that the new record stands after
        // the last one. If it is untouched, going up cancels it instead of moving.
        if (dataSet->State() == dsInsert && !dataSet->Modified() && !m_editorModified
            && dataSet->InsertPosition() >= dataSet->RecordCount())
            dataSet->Cancel();
        else
            MoveBy(-1);
        return consumed();
    case Qt::Key_Down:
        // An untouched new record is cancelled when other records follow it. At the end nothing
        // happens, so holding Down does not pile up empty records.
        if (dataSet->State() == dsInsert && !dataSet->Modified() && !m_editorModified) {
            if (dataSet->InsertPosition() < dataSet->RecordCount())
                dataSet->Cancel();
        } else {
            MoveBy(1);
            // If the move ended at Eof, an editable grid opens a new record, so Down on the last
            // record starts one.
            if (dataSet->Eof() && dataSet->CanModify() && !m_readOnly && (m_options & dgEditing))
                dataSet->Append();
        }
        return consumed();
    case Qt::Key_PageUp:
        if (ctrl)
            dataSet->First();
        else
            MoveBy(-visibleRows);
        return consumed();
    case Qt::Key_PageDown:
        if (ctrl)
            dataSet->Last();
        else
            MoveBy(visibleRows);
        return consumed();
    case Qt::Key_Home:
        if (ctrl || rowSelect)
            dataSet->First();
        else if (int c = nextColumn(-1, 1); c >= 0)
            SetSelectedIndex(c);
        return consumed();
    case Qt::Key_End:
        if (ctrl || rowSelect)
            dataSet->Last();
        else if (int c = nextColumn(m_columns.Count(), -1); c >= 0)
            SetSelectedIndex(c);
        return consumed();
    case Qt::Key_Left:
        // With row selection there is no single column to move to, so the arrow keys scroll
        // sideways.
        if (rowSelect) {
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        } else if (int c = nextColumn(SelectedIndex(), -1); c >= 0) {
            SetSelectedIndex(c);
        }
        return consumed();
    case Qt::Key_Right:
        if (rowSelect) {
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        } else if (int c = nextColumn(SelectedIndex(), 1); c >= 0) {
            SetSelectedIndex(c);
        }
        return consumed();
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Leaves the key alone, so the caller passes it on to the editor or the table view.
        if (!(m_options & dgTabs) || (shift & Qt::AltModifier))
            return;
        const bool back = key == Qt::Key_Backtab || (shift & Qt::ShiftModifier);
        int c = nextColumn(SelectedIndex(), back ? -1 : 1);
        // Beyond the last column Tab goes on at the first tab stop of the next record, and
        // backwards from the first column at the last tab stop of the record before.
        if (c < 0) {
            MoveBy(back ? -1 : 1);
            c = nextColumn(back ? m_columns.Count() : -1, back ? -1 : 1);
        }
        if (c >= 0)
            SetSelectedIndex(c);
        return consumed();
    }
    case Qt::Key_Insert:
        if (!ctrl && dataSet->CanModify() && !m_readOnly && (m_options & dgEditing))
            dataSet->Insert();
        return consumed();
    case Qt::Key_Delete:
        if (ctrl) {
            if (!m_readOnly && dataSet->CanModify() && !dataSet->IsEmpty()) {
                const bool many = m_selectedRows.Count() > 1;
                bool confirmed = true;
                if (m_options & dgConfirmDelete) {
                    MessageBoxes::Request request;
                    request.caption = QStringLiteral("Confirm");
                    request.text = many ? QStringLiteral("Delete all selected records?")
                                        : QStringLiteral("Delete record?");
                    request.icon = MessageBoxes::Icon::Question;
                    request.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo};
                    request.parent = this;
                    confirmed = MessageBoxes::Show(request) == MessageBoxes::mrYes;
                }
                if (confirmed) {
                    // Marked rows win over the current record, even when just one is marked.
                    if (m_selectedRows.Count() > 0)
                        m_selectedRows.Delete();
                    else
                        dataSet->Delete();
                }
            }
            return consumed();
        }
        // Delete without Ctrl is not the grid's key and goes on to the editor or the view.
        return;
    case Qt::Key_Escape:
        CancelEdit();
        return consumed();
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter reaches OnKeyPress as character 13 before the grid acts on it, and may be taken there.
        QChar ch(13);
        // Character 13 is not printable, so the general path in HandleKeyEvent does not offer it
        // to OnKeyPress; that happens here instead.
        KeyPress(ch);
        if (ch.isNull())
            return consumed();
    }
        // Enter switches between editing and showing. The text is written before the editor
        // closes, since HideEditor drops it. If the field refuses it with an exception, the editor
        // stays open.
        if (EditorMode()) {
            UpdateData();
            HideEditor();
        } else if (m_options & dgEditing) {
            ShowEditor();
        }
        return consumed();
    case Qt::Key_F2:
        if (EditorMode()) {
            UpdateData();
            HideEditor();
        } else {
            ShowEditor();
        }
        return consumed();
    default:
        return;
    }
}

// ---- mouse

void TCustomDBGrid::RouteMouse(QWidget* target, QMouseEvent* event)
{
    // Headers get their events through their viewports, in the viewport's coordinates.
    QWidget* from = target;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target); area && area != this)
        from = area->viewport();
    const QPoint p = ToGrid(from, event->position().toPoint());
    // The old values are saved because a handler may open a dialog, whose event loop can bring
    // further mouse events in here before this one is done.
    QMouseEvent* savedEvent = m_mouseEvent;
    QWidget* savedTarget = m_mouseTarget;
    m_mouseEvent = event;
    m_mouseTarget = target;
    try {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The mark of an earlier drag must not swallow the title click of this press.
            if (TDBGridTitle* title = MouseTitle())
                title->SetDragged(false);
            m_doubleClick = false;
            MouseDown(event->button(), event->modifiers(), p.x(), p.y());
            break;
        case QEvent::MouseButtonDblClick:
            m_doubleClick = true;
            MouseDown(event->button(), event->modifiers(), p.x(), p.y());
            m_doubleClick = false;
            break;
        case QEvent::MouseMove:
            MouseMove(event->modifiers(), p.x(), p.y());
            break;
        case QEvent::MouseButtonRelease:
            MouseUp(event->button(), event->modifiers(), p.x(), p.y());
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // A move the data set refuses is reported here, not thrown into Qt's event loop, and the
        // view goes back to the record where the data set stands.
        HandleError(e);
        SyncCurrent();
    }
    m_mouseEvent = savedEvent;
    m_mouseTarget = savedTarget;
    // Accepted after an error as well, so that the event does not go on to a parent widget.
    event->accept();
}

void TCustomDBGrid::PassMouseToPlatform()
{
    // Qt's header needs the original event to resize or move sections, and m_mouseEvent holds it
    // while RouteMouse runs. Outside the titles there is nothing to pass on.
    if (TDBGridTitle* title = MouseTitle(); title && m_mouseEvent)
        title->PlatformMouse(m_mouseEvent);
}

void TCustomDBGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // The first press of the pair has moved to the cell already. m_platformPress is not set here,
    // so the release that follows raises no second OnCellClick.
    if (m_doubleClick) {
        if (button == Qt::LeftButton)
            DblClick();
        if (OnMouseDown)
            OnMouseDown(this, button, shift, x, y);
        return;
    }
    // An editor that has the keyboard keeps it.
    if (focusPolicy() != Qt::NoFocus && !hasFocus() && !(InplaceEditor() && InplaceEditor()->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    const TGridCoord cell = MouseCoord(x, y);
    m_platformPress = true;
    if (cell.Y >= 0 && cell.Y < TitleRows()) {
        if (MouseTitle())
            PassMouseToPlatform();
    } else if (cell.Y >= TitleRows() && m_dataLink.Active()) {
        const int dataRow = cell.Y - TitleRows();
        // The record changes before the column. Typed text has to reach its field first, because
        // MoveBy leaves the record it belongs to. An exception on the way skips the column change
        // as well.
        const int here = CurrentDataRow();
        if (dataRow != here && here >= 0) {
            if (EditorMode())
                UpdateData();
            MoveBy(dataRow - here);
        }
        if (cell.X >= IndicatorOffset()) {
            const int dataCol = RawToDataColumn(cell.X);
            if (dataCol >= 0 && dataCol != SelectedIndex()) {
                if (EditorMode()) {
                    UpdateData();
                    HideEditor();
                }
                SetSelectedIndex(dataCol);
            }
        }
    }
    // Called last, so that the handler finds the clicked record and column current.
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TCustomDBGrid::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    if (MouseTitle())
        PassMouseToPlatform();
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TCustomDBGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    TDBGridTitle* title = MouseTitle();
    const bool dragged = title && title->Dragged();
    if (title)
        PassMouseToPlatform();
    // Taken and cleared before the handler runs. It tells a release that ends a plain press from
    // the one that ends a double click.
    const bool pressed = m_platformPress;
    m_platformPress = false;
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
    if (button != Qt::LeftButton || dragged)
        return;
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X < IndicatorOffset() || cell.Y < 0)
        return;
    TColumn* column = m_columns.Items(RawToDataColumn(cell.X));
    if (cell.Y < TitleRows()) {
        if (column)
            TitleClick(column);
    } else if (pressed) {
        // Reports the selected column, which the press has set, and not the one under the release.
        if (OnCellClick)
            OnCellClick(m_columns.Items(SelectedIndex()));
    }
}

void TCustomDBGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TCustomDBGrid::mousePressEvent(QMouseEvent* event) { RouteMouse(viewport(), event); }
void TCustomDBGrid::mouseMoveEvent(QMouseEvent* event) { RouteMouse(viewport(), event); }
void TCustomDBGrid::mouseReleaseEvent(QMouseEvent* event) { RouteMouse(viewport(), event); }
void TCustomDBGrid::mouseDoubleClickEvent(QMouseEvent* event) { RouteMouse(viewport(), event); }

void TCustomDBGrid::wheelEvent(QWheelEvent* event)
{
    try {
        WheelMove(event);
    } catch (const std::exception& e) {
        HandleError(e);
        SyncCurrent();
    }
}

void TCustomDBGrid::WheelMove(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // With no vertical movement or no open data set the event is left to the parent, which may
    // scroll instead.
    if (delta == 0 || !m_dataLink.Active()) {
        event->ignore();
        return;
    }
    // One record per wheel event, whatever the size of its delta. The wheel moves the current
    // record, and the view follows.
    MoveBy(delta > 0 ? -1 : 1);
    event->accept();
}

void TCustomDBGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The highlight of the current cell depends on the focus, so the cells need painting again.
    InvalidateGrid();
    // An open editor keeps the keyboard whatever gave the grid the focus (a refused click, a closed message box).
    if (QLineEdit* editor = InplaceEditor())
        editor->setFocus(event->reason());
}

void TCustomDBGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // Leaving the grid with an untouched new record throws that record away.
    QWidget* to = QApplication::focusWidget();
    // Going into the grid's own editor is not leaving the grid, so the new record stays.
    const bool toEditor = to && to == InplaceEditor();
    if (!toEditor && (m_options & dgCancelOnExit) && m_dataLink.Active() && DataSet()->State() == dsInsert
        && !DataSet()->Modified() && !m_editorModified) {
        try {
            DataSet()->Cancel();
        } catch (const std::exception& e) {
            HandleError(e);
        }
    }
    InvalidateGrid();
}

void TCustomDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // With m_syncing at 0 the change does not come from SyncCurrent or a model reset, so the data
    // set may not know of it yet.
    if (m_syncing == 0 && current.isValid() && m_dataLink.Active()) {
        const int here = CurrentDataRow();
        if (here >= 0 && current.row() != here) {
            // A move the view made by itself (the editor's Tab): the data set follows, then the view.
            try {
                if (EditorMode())
                    UpdateData();
                m_lastDataCol = current.column();
                MoveBy(current.row() - here);
            } catch (const std::exception& e) {
                HandleError(e);
            }
            QTableView::currentChanged(current, previous);
            // The data set may have refused the move or ended on another record, and the view has
            // to show where it really stands.
            SyncCurrent();
            return;
        }
    }
    QTableView::currentChanged(current, previous);
    // Compared with the remembered column and not with `previous`, which is invalid after a model
    // reset. Exit and enter events then come for a real change of column and not for each reset.
    if (current.isValid() && current.column() != m_lastDataCol) {
        if (OnColExit && m_lastDataCol >= 0)
            OnColExit(this);
        m_lastDataCol = current.column();
        if (OnColEnter)
            OnColEnter(this);
    }
    // A move that waits repaints its rows when it shows.
    if (m_deferMoves > 0 && isVisible())
        return;
    if (previous.isValid() && previous.row() != current.row())
        InvalidateRow(previous.row());
    if (current.isValid())
        InvalidateRow(current.row());
}

bool TCustomDBGrid::event(QEvent* event)
{
    // Tab and Backtab belong to the grid when it moves between columns with them.
    if (event->type() == QEvent::KeyPress && (m_options & dgTabs)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            HandleKeyEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

void TCustomDBGrid::HandleError(const std::exception& error) { ApplicationHandleException(error); }

void TCustomDBGrid::EndUpdate()
{
    // Locks can be nested: the last EndUpdate repaints, and a call without a lock does nothing.
    if (m_updateLock > 0 && --m_updateLock == 0)
        InvalidateGrid();
}

// ---- drawing

void TCustomDBGrid::InvalidateRow(int dataRow)
{
    // The -1 for "no current row" may be passed in, so callers need not test for it.
    if (dataRow < 0 || dataRow >= m_model->m_rows)
        return;
    const int y = rowViewportPosition(dataRow);
    viewport()->update(QRect(0, y, viewport()->width(), rowHeight(dataRow)));
    m_indicator->viewport()->update(QRect(0, y, m_indicator->width(), rowHeight(dataRow)));
    if (FrozenShown())
        m_frozen->viewport()->update(QRect(0, y, m_frozen->width(), rowHeight(dataRow)));
}

void TCustomDBGrid::InvalidateTitles()
{
    m_title->viewport()->update();
    if (FrozenShown())
        m_frozen->Title()->viewport()->update();
}
void TCustomDBGrid::InvalidateIndicator() { m_indicator->viewport()->update(); }

void TCustomDBGrid::InvalidateGrid()
{
    // Requests during a lock are dropped and not collected; EndUpdate makes up for them with a
    // full repaint.
    if (m_updateLock)
        return;
    UpdateCells();
    InvalidateTitles();
    InvalidateIndicator();
}

void TCustomDBGrid::paintEvent(QPaintEvent* event)
{
    // The table view paints just its cells, so the ground is filled first. This painter has to end
    // before the base class opens its own on the same viewport, and a third one then draws over
    // the cells.
    QPainter p(viewport());
    p.fillRect(event->rect(), Qc(m_color, this));
    p.end();
    QTableView::paintEvent(event);
    QPainter over(viewport());
    PaintOverCells(over);
}

// Does nothing itself. The grid and the frozen view both call it after painting their cells, each
// with a painter on its own viewport, so positions have to be worked out for the viewport at hand.
void TCustomDBGrid::PaintOverCells(QPainter&) {}

bool TCustomDBGrid::HighlightCell(int, int dataRow, TGridDrawState state) const
{
    // A marked row stays highlighted without the focus; the current cell keeps its highlight just
    // with dgAlwaysShowSelection.
    if (IsRowSelected(dataRow))
        return true;
    return (state & gdSelected) && ((m_options & dgAlwaysShowSelection) || hasFocus());
}

void TCustomDBGrid::PaintCell(QPainter& painter, const QRect& cellRect, int dataRow, int dataCol)
{
    // Draws a cell for the grid and for the frozen view alike: lines first, then font and colours
    // into m_canvas, then the contents while the fields read the row's record. A row without
    // record gets just its lines.
    TColumn* column = m_columns.Items(dataCol);
    if (!column)
        return;
    QRect rect = cellRect;
    painter.save();
    // Grid lines along the right and bottom edges.
    painter.setPen(Qc(kLineColor, this));
    if (m_options & dgColLines) {
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        // The line takes its pixel from the contents: a cell from 0 to 99 has the line at 99, and
        // the contents end at 98.
        rect.setRight(rect.right() - 1);
    }
    if (m_options & dgRowLines) {
        // Runs to cellRect.right() and not to rect.right(), which has moved in by a pixel, so the
        // two lines meet in the corner.
        painter.drawLine(rect.left(), rect.bottom(), cellRect.right(), rect.bottom());
        rect.setBottom(rect.bottom() - 1);
    }
    const int current = CurrentDataRow();
    TGridDrawState state = 0;
    const bool currentRow = dataRow == current;
    const bool currentCell = currentRow && dataCol == SelectedIndex();
    // With row selection each cell of the current row counts as selected, while gdFocused still
    // goes to one cell.
    if ((m_options & dgRowSelect) ? currentRow : currentCell)
        state |= gdSelected;
    if (currentCell && hasFocus())
        state |= gdFocused;
    // m_canvas carries painter, font and colours to the drawing functions and the handlers. The
    // painter is there just during the drawing, and the default drawing functions do nothing
    // without it.
    m_canvas.Painter = &painter;
    m_canvas.Font.Font = column->Font ? *column->Font : m_font.Font;
    m_canvas.Font.Color = m_font.Color;
    // A column whose colour is clWindow takes the colour of the grid.
    m_canvas.BrushColor = column->Color == clWindow ? m_color : column->Color;
    m_paintRow = dataRow;
    // Asked after the column's font and colour are in place, because the highlight replaces both
    // colours.
    if (HighlightCell(dataCol, dataRow, state)) {
        m_canvas.BrushColor = clHighlight;
        m_canvas.Font.Color = clHighlightText;
    }
    WithRowRecord(DataSet(), RecordOfRow(dataRow), [&] {
        // The default drawing comes first, so that the handlers can paint over it. OnDrawDataCell
        // is raised just for default columns, OnDrawColumnCell for both kinds.
        if (m_platformDrawing)
            DefaultDrawColumnCell(rect, dataCol, column, state);
        if (m_columns.State() == csDefault)
            DrawDataCell(rect, column->Field(), state);
        DrawColumnCell(rect, dataCol, column, state);
    });
    m_canvas.Painter = nullptr;
    m_paintRow = -1;
    painter.restore();
}

void TCustomDBGrid::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TCustomDBGrid::DrawDataCell(const QRect& rect, TField* field, TGridDrawState state)
{
    if (OnDrawDataCell)
        OnDrawDataCell(this, rect, field, state);
}

void TCustomDBGrid::DefaultDrawColumnCell(const QRect& rect, int, TColumn* column, TGridDrawState)
{
    if (!m_canvas.Painter || !column)
        return;
    QPainter& p = *m_canvas.Painter;
    TField* field = column->Field();
    const QString text = field ? field->DisplayText() : QString();
    // Takes font and colours from m_canvas and not from the column, so a handler can change them
    // there and call this function to draw the cell that way.
    p.setFont(m_canvas.Font.Font);
    p.setPen(Qc(m_canvas.Font.Color, this));
    p.setBrush(Qc(m_canvas.BrushColor, this));
    DrawGridCellTextEx(p, 0, 0, text, rect, column->Alignment(), vaCenter, false,
                       layoutDirection() == Qt::RightToLeft);
}

void TCustomDBGrid::DefaultDrawDataCell(const QRect& rect, TField* field, TGridDrawState)
{
    if (!m_canvas.Painter)
        return;
    QPainter& p = *m_canvas.Painter;
    p.setFont(m_canvas.Font.Font);
    p.setPen(Qc(m_canvas.Font.Color, this));
    p.setBrush(Qc(m_canvas.BrushColor, this));
    DrawGridCellTextEx(p, 0, 0, field ? field->DisplayText() : QString(), rect,
                       field ? field->Alignment : taLeftJustify, vaCenter, false);
}

void TCustomDBGrid::DrawTitleCell(QPainter& painter, const QRect& rect, int col)
{
    // `col` is a raw column. Without a column behind it the title shows the fixed colour and the
    // border, and no text.
    TColumn* column = m_columns.Items(RawToDataColumn(col));
    painter.fillRect(rect, Qc(column ? column->Title().Color : m_fixedColor, this));
    QRect r = DrawEdgeBorder(painter, rect, ebRaisedInner, &palette());
    if (!column)
        return;
    const QFont font = column->Title().Font ? *column->Title().Font : m_titleFont.Font;
    painter.setFont(font);
    painter.setPen(Qc(m_titleFont.Color, this));
    painter.setBrush(Qc(column->Title().Color, this));
    // The caption is shortened to the room inside the border less 4 pixels, so a narrow title
    // shows a shortened text and not one cut off.
    DrawGridCellTextEx(painter, col, 0, ShortenText(column->Title().Caption(), QFontMetrics(font), r.width() - 4), r,
                       column->Title().Alignment, vaCenter, false);
}

void TCustomDBGrid::DrawIndicatorCell(QPainter& painter, const QRect& rect, int dataRow)
{
    painter.fillRect(rect, Qc(m_fixedColor, this));
    DrawEdgeBorder(painter, rect, ebRaisedInner, &palette());
    // The mark shows the state of the data set as a whole, so it stands in the current row alone.
    // EditingChanged repaints the column when that state changes.
    if (dataRow == CurrentDataRow() && m_dataLink.Active())
        DrawIndicatorMark(painter, rect.adjusted(0, 0, -1, -1), DataSet()->State(), Qc(clBtnText, this));
}

bool TCustomDBGrid::IsSizingBorder(int x, int y) const
{
    if (!(m_options & dgColumnResize) || !(m_options & dgTitles))
        return false;
    // The frozen titles lie over the grid's own.
    const QHeaderView* title = m_title;
    if (FrozenShown() && m_frozen->Title()->isVisible()
        && m_frozen->Title()->rect().contains(m_frozen->Title()->mapFrom(this, QPoint(x, y))))
        title = m_frozen->Title();
    const QPoint p = title->mapFrom(this, QPoint(x, y));
    if (!title->rect().contains(p))
        return false;
    const int logical = title->logicalIndexAt(p.x());
    if (logical < 0)
        return false;
    // The grip reaches to both sides of a border. With a grip of 4 and a title from 100 to 180, x
    // from 176 up belongs to its right border and x below 104 to its left one. The first title has
    // no border on its left.
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, title);
    const int left = title->sectionViewportPosition(logical);
    const int right = left + title->sectionSize(logical);
    return p.x() >= right - grip || (p.x() < left + grip && title->visualIndex(logical) > 0);
}

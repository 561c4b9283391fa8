#include "framework/QzCDBGrid.h"

#include "framework/QzCDB.h"
#include "framework/QzUMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/IndexDefs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

// ---- sort entries ----------------------------------------------------------------------------------------------

void TQzColIndexEntry::SetDescFields(const QString& fields)
{
    // The list reaches the data set only when the index definitions are built, so without the mark
    // the next sort would still use the old one.
    m_descFields = fields;
    if (Owner && Owner->Grid())
        Owner->Grid()->MarkIndexRebuild();
}

void TQzColIndexEntry::ApplyTo(TIndexDef& def)
{
    def.Fields = Fields;
    def.CaseInsFields = Fields;
    def.DescFields = m_descFields;
    if (Owner && Owner->Grid())
        Owner->Grid()->MarkIndexRebuild();
}

int TQzColsIndex::IndexOfColumn(const TColumn* column) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Column == column)
            return static_cast<int>(i);
    return -1;
}

TQzColIndexEntry* TQzColsIndex::EntryOfColumn(const TColumn* column) const
{
    const int i = column ? IndexOfColumn(column) : -1;
    return i < 0 ? nullptr : m_items[static_cast<size_t>(i)].get();
}

TQzColIndexEntry* TQzColsIndex::Add(TColumn* column, const QString& fields, const QString& descFields,
                                    bool searchable)
{
    TDBGridColumns& columns = m_grid->Columns();
    // Taken before the rebuild below, as the position is what leads from the default column to its
    // lasting replacement.
    const int index = columns.IndexOf(column);
    if (index < 0)
        return nullptr;
    if (columns.State() == csDefault) {
        // Default columns are made anew whenever the data set opens: an entry needs one that stays.
        columns.RebuildColumns();
        column = columns.Items(index);
    }
    // A second Add for a column hands back the first entry as it is: the new field lists and the
    // searchable flag are ignored.
    if (TQzColIndexEntry* existing = EntryOfColumn(column))
        return existing;
    auto entry = std::make_unique<TQzColIndexEntry>(this, column);
    entry->Fields = fields;
    entry->m_descFields = descFields;
    entry->Searchable = searchable;
    m_items.push_back(std::move(entry));
    m_grid->MarkIndexRebuild();
    return m_items.back().get();
}

// ---- the search box --------------------------------------------------------------------------------------------

namespace {

// Whatever is typed shows in capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

class TQzSearchBox : public QLineEdit {
public:
    explicit TQzSearchBox(TQzDBGrid* grid) : QLineEdit(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("edSearch"));
        setFrame(false);
        setFocusPolicy(Qt::ClickFocus);
        QPalette p = palette();
        p.setColor(QPalette::Base, QColor(0, 0, 255));
        p.setColor(QPalette::Text, QColor(255, 255, 255));
        setPalette(p);
        setAutoFillBackground(true);
        setValidator(new UpperCaseValidator(this));
        hide();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // A key the grid has taken must stop here, since by then the box may already be hidden and
        // emptied.
        if (m_grid->SearchBoxKeyDown(event->key(), event->modifiers()))
            return;
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        m_grid->SearchBoxExit();
    }

private:
    TQzDBGrid* m_grid;
};

// ---- the grid --------------------------------------------------------------------------------------------------

TQzDBGrid::TQzDBGrid(QWidget* parent)
    : TRxDBGrid(parent), m_colsIndex(std::make_unique<TQzColsIndex>(this))
{
    SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgCancelOnExit);
    SetReadOnly(true);
    m_searchBox = new TQzSearchBox(this);
}

TQzDBGrid::~TQzDBGrid() = default;

bool TQzDBGrid::IsGridColumn(const TColumn* column) const
{
    return column && Columns().IndexOf(column) >= 0;
}

TQzColIndexEntry* TQzDBGrid::SortedEntry() const
{
    return m_sortedColumn >= 0 ? m_colsIndex->EntryOfColumn(Columns().Items(m_sortedColumn)) : nullptr;
}

QString TQzDBGrid::NewIndexName(TDataSet* dataSet)
{
    QString name;
    do {
        // The serial only grows, so a rebuild does not reuse earlier names: an unnamed grid gets
        // grid_QzIdx1, then grid_QzIdx2. The loop steps over names the data set already has.
        name = QStringLiteral("%1_QzIdx%2").arg(objectName().isEmpty() ? QStringLiteral("grid") : objectName())
                   .arg(++m_indexSerial);
    } while (dataSet->IndexDefs().IndexOf(name) >= 0);
    return name;
}

void TQzDBGrid::SetSortedColumn(int index)
{
    // Without this test, asking for the column already sorted would move it on to its next order.
    if (index == m_sortedColumn)
        return;
    ToggleColumnOrder(index >= 0 ? Columns().Items(index) : nullptr);
}

void TQzDBGrid::ToggleColumnOrder(TColumn* column)
{
    auto* dataSet = qobject_cast<TClientDataSet*>(DataSet());
    if (!DataSource() || !dataSet || !dataSet->Active() || !IsGridColumn(column))
        return;
    TQzColIndexEntry* entry = m_colsIndex->EntryOfColumn(column);
    if (!entry)
        return;

    // The current record by its key (the first field); a data set whose first field is no integer key keeps
    // its own bookmark instead.
    TQzBookmark keys;
    keys.DataSet = dataSet;
    TBookmark place;
    const TField* first = dataSet->FieldCount() > 0 ? dataSet->Field(0) : nullptr;
    const bool byKey = first && (first->DataType() == ftInteger || first->DataType() == ftSmallint
                                 || first->DataType() == ftWord || first->DataType() == ftAutoInc
                                 || first->DataType() == ftLargeint);
    // The place is saved before the index changes, because the same record may sit at another
    // position in the new order.
    if (byKey) {
        keys.KeyFieldName = first->FieldName();
        keys.PushBookmark(-1);
    } else if (!dataSet->IsEmpty()) {
        place = dataSet->GetBookmark();
    }
    dataSet->DisableControls();
    // Whatever happens, the record comes back and the controls are enabled.
    auto restore = [&] {
        if (byKey)
            keys.PopBookmark();
        else if (place.IsValid() && dataSet->BookmarkValid(place))
            dataSet->GotoBookmark(place);
        dataSet->EnableControls();
    };
    bool switched = false;
    try {
        // Must come before the state is worked out: a rebuild sets each SortState to 0 and gives
        // the indexes new names, and both are read next.
        BuildIndexDefs(dataSet);
        // Without descending fields the state runs 0, 1, 0; with them 0, 1, 2, 0. From 2, for
        // example, (2 + 1) % 3 gives 0, which selects no index.
        const quint8 state =
            static_cast<quint8>((entry->SortState + 1) % (entry->DescFields().isEmpty() ? 2 : 3));
        dataSet->SetIndexName(state == 1 ? entry->AscIndex : state == 2 ? entry->DescIndex : QString());
        entry->SortState = state;  // only once the data set took the order
        switched = true;
        const int previous = m_sortedColumn;
        m_sortedColumn = state != 0 ? column->Index() : -1;
        if (column->Index() >= FixedCols())
            SetSelectedIndex(column->Index());
        // Only one title may show as sorted. A column going back to no order also passes this
        // test, as m_sortedColumn is then -1; setting its own entry to 0 again changes nothing.
        if (previous >= 0 && previous != m_sortedColumn) {
            if (TQzColIndexEntry* old = m_colsIndex->EntryOfColumn(Columns().Items(previous))) {
                old->SortState = 0;
                PaintSortTitle(old);
            }
        }
        // The handler sees the new state, but runs with the controls disabled and before the
        // record is restored. If it throws, the new order stays.
        DoChangeIndex(entry);
    } catch (...) {
        try {
            restore();
        } catch (...) {
            // The sorting error is the one to report.
        }
        // The data set already has the new order, so the title must show it even though the call
        // fails.
        if (switched)
            PaintSortTitle(entry);
        throw;
    }
    restore();
    PaintSortTitle(entry);
}

void TQzDBGrid::PaintSortTitle(TQzColIndexEntry* entry)
{
    if (!entry || !IsGridColumn(entry->Column))
        return;
    TColumnTitle& title = entry->Column->Title();
    // Taken afresh from the grid's title font each time, so the bold of an earlier order is gone
    // in the default case.
    QFont font = TitleFont().Font;
    switch (entry->SortState) {
    case 1:
        title.Color = AscendingTitleColor;
        font.setBold(true);
        break;
    case 2:
        title.Color = DescendingTitleColor;
        font.setBold(true);
        break;
    default:
        title.Color = FixedColor();
        break;
    }
    title.Font = font;
    InvalidateTitles();
}

void TQzDBGrid::BuildIndexDefs(TDataSet* dataSet)
{
    if (!dataSet || !dataSet->Active())
        return;
    // Definitions added or removed elsewhere show up as a different count, which forces a rebuild
    // just as the mark does.
    if (!m_rebuildIndexes && dataSet->IndexDefs().Count() == m_indexDefCount)
        return;
    // The data set takes new definitions while open: it is not closed for them (closing would write a file,
    // run a query again or lose the rows of a data set made in memory).
    const int sorted = m_sortedColumn;
    dataSet->SetIndexName(QString());
    dataSet->IndexDefs().Clear();
    for (int i = 0; i < m_colsIndex->Count(); ++i) {
        TQzColIndexEntry* e = m_colsIndex->Items(i);
        // The names and states refer to definitions that have just gone. With every state at 0,
        // the sort that asked for the rebuild starts at ascending.
        e->AscIndex.clear();
        e->DescIndex.clear();
        e->SortState = 0;
    }
    for (int i = 0; i < m_colsIndex->Count(); ++i) {
        TQzColIndexEntry* e = m_colsIndex->Items(i);
        // ApplyTo copies m_descFields, so the list is emptied for the ascending definition and put
        // back for the descending one. Fields a;b with b descending gives one index on a;b and
        // another on a;b with b reversed.
        if (!e->m_descFields.isEmpty()) {
            const QString desc = e->m_descFields;
            e->m_descFields.clear();
            e->AscIndex = NewIndexName(dataSet);
            e->ApplyTo(dataSet->IndexDefs().Add(e->AscIndex, e->Fields));
            e->m_descFields = desc;
            e->DescIndex = NewIndexName(dataSet);
            e->ApplyTo(dataSet->IndexDefs().Add(e->DescIndex, e->Fields));
        } else {
            e->AscIndex = NewIndexName(dataSet);
            e->ApplyTo(dataSet->IndexDefs().Add(e->AscIndex, e->Fields));
        }
    }
    // Set after the loop because ApplyTo raises the mark for each definition; if it stayed up,
    // each sort would rebuild them all.
    m_indexDefCount = dataSet->IndexDefs().Count();
    m_rebuildIndexes = false;
    SetSortedColumn(sorted);
}

bool TQzDBGrid::DoSearchValue(TField* field, QString& text)
{
    bool canContinue = true;
    if (OnSearchValue)
        OnSearchValue(field, text, canContinue);
    return canContinue;
}

void TQzDBGrid::DoChangeIndex(TQzColIndexEntry* entry)
{
    if (OnChangeIndex)
        OnChangeIndex(entry);
}

void TQzDBGrid::StartSearch()
{
    TQzColIndexEntry* current = ForceIndex ? m_colsIndex->EntryOfColumn(Columns().Items(SelectedIndex())) : nullptr;
    const TQzColIndexEntry* sorted = SortedEntry();
    const bool refused = ForceIndex ? (!current || !current->Searchable)
                                    : (m_sortedColumn < 0 || !sorted || !sorted->Searchable);
    if (refused) {
        QzMessageDlg(QStringLiteral("La ricerca non è abilitata per questa colonna."), mtWarning, {mbOK}, mbHelp);
        return;
    }
    // Raised before the sort, so that an OnChangeIndex handler can tell through Searching() that a
    // search caused it.
    m_searching = true;
    // A column already sorted is left alone, because another toggle would move it on to descending
    // or to no order.
    if (ForceIndex && SelectedIndex() != m_sortedColumn) {
        try {
            ToggleColumnOrder(current->Column);
        } catch (...) {
            m_searching = false;
            throw;
        }
    }
    // ToggleColumnOrder may have returned without sorting, for instance on a closed data set.
    if (m_sortedColumn < 0) {
        m_searching = false;
        return;
    }
    // Over the sorted column's title; a column out of sight puts the box over the first scrolling one.
    int g = m_sortedColumn + IndicatorOffset();
    // With an offset of 1, data column 2 is grid column 3; if LeftCol is 5, the box goes over 5
    // instead. Fixed columns do not scroll and keep their place. The upper bound is inclusive, so
    // one column past the visible count is accepted too.
    if (g >= FixedColCount() && (g < LeftCol() || g > LeftCol() + VisibleColCount()))
        g = LeftCol();
    const QRect cell = CellRect(g, 0);
    m_searchBox->setGeometry(cell.left(), cell.top(), ColWidth(g), TitleRowHeight());
    m_searchBox->show();
    m_searchBox->raise();
    m_searchBox->setFocus(Qt::OtherFocusReason);
}

bool TQzDBGrid::SearchBoxKeyDown(int key, Qt::KeyboardModifiers shift)
{
    const bool plain = !(shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        SearchNow();
        return true;
    }
    if (key == Qt::Key_Escape) {
        setFocus(Qt::OtherFocusReason);
        // Moving the focus normally closes the box through focusOutEvent; this covers the case
        // where the focus did not move.
        if (m_searchBox->isVisible())
            SearchBoxExit();
        return true;
    }
    return false;
}

void TQzDBGrid::SearchBoxExit()
{
    m_searchBox->hide();
    m_searchBox->clear();
}

void TQzDBGrid::SearchNow()
{
    // Runs on each way out, the early return included; being declared outside the try block, it
    // acts after an error has been shown. Taking the focus back normally closes the box, and the
    // last test closes it when that did not happen.
    struct Finally {
        TQzDBGrid* grid;
        ~Finally()
        {
            grid->m_searching = false;
            if (grid->isEnabled() && grid->isVisible())
                grid->setFocus(Qt::OtherFocusReason);
            if (grid->m_searchBox->isVisible())
                grid->SearchBoxExit();
        }
    } finally{this};
    try {
        QString text = m_searchBox->text();
        TColumn* column = m_sortedColumn >= 0 ? Columns().Items(m_sortedColumn) : nullptr;
        TField* field = column ? column->Field() : nullptr;
        if (!field || !DataSet())
            return;
        // Without a handler only string fields are searched. With one, the field may have any
        // type, and the handler decides whether to go on and may rewrite the text first.
        const bool go = OnSearchValue ? DoSearchValue(field, text) : field->DataType() == ftString;
        if (go)
            DataSet()->Locate(field->FieldName(), text, loCaseInsensitive | loPartialKey);
    } catch (const std::exception& error) {
        QzShowException(error);
    }
}

void TQzDBGrid::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TRxDBGrid::KeyDown(key, shift);
    // Ctrl must be held alone: Ctrl+Shift+F does nothing here, while the keypad modifier is
    // ignored.
    const Qt::KeyboardModifiers held =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier)
        return;
    try {
        if (key == Qt::Key_I)
            ToggleColumnOrder(Columns().Items(SelectedIndex()));
        else if (key == Qt::Key_F)
            StartSearch();
    } catch (const std::exception& error) {
        QzShowException(error);
    }
}

void TQzDBGrid::TitleClick(TColumn* column)
{
    // After a column drag the flag is down: one click is swallowed, for the base class too, and
    // the next counts again.
    if (m_titleClick) {
        TRxDBGrid::TitleClick(column);
        try {
            ToggleColumnOrder(column);
        } catch (const std::exception& error) {
            QzShowException(error);
        }
    }
    m_titleClick = true;
}

void TQzDBGrid::ColumnMoved(int fromIndex, int toIndex)
{
    TRxDBGrid::ColumnMoved(fromIndex, toIndex);
    const int from = fromIndex - IndicatorOffset();
    const int to = toIndex - IndicatorOffset();
    // A position has to follow its column, whereas the sort entries hold the column itself and
    // need no change. With the sorted column at 2, moving column 0 to 3 shifts it to 1, and moving
    // column 4 to 1 shifts it to 3.
    int& s = m_sortedColumn;
    if (s >= 0 && from != to) {
        if (s == from)
            s = to;
        else if (from < to && s > from && s <= to)
            --s;
        else if (from > to && s >= to && s < from)
            ++s;
    }
    // The release that ends the drag is no title click.
    m_titleClick = false;
}

void TQzDBGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // The base comes first, so that a title click raised from it still finds the flag as
    // ColumnMoved left it.
    TRxDBGrid::MouseUp(button, shift, x, y);
    // A drag's release does not reach TitleClick: the next click counts again.
    m_titleClick = true;
}

/*
 * Edits the four Memo lines of a cross-tab view: the data set, then the row, column and cell
 * fields. ListBox2 holds the rows, ListBox3 the columns and ListBox4 the cells, and their item
 * texts are the data itself: "name", "name+" or "name+function". SetView splits the memo into the
 * lists, drags and clicks change the item texts, DrawPreview sketches the resulting table from
 * them, and accept joins them back into the memo. m_busy marks changes made by code, so the
 * widgets' signals are not taken for user input. One form is kept and reused between edits,
 * reached through hooks that frCrossFormStart installs.
 */
#include "report/objects/ui/FR_CrossForm.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_Cross1.h"
#include "report/objects/ui/FR_CrossDictForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Cuts at the first plus sign: "Amount+min" gives "Amount", and a text without a plus comes back
// unchanged.
QString PureName(const QString& item)
{
    const qsizetype plus = item.indexOf(u'+');
    return plus < 0 ? item : item.left(plus);
}

// Compares without the suffix, so "Amount" finds "Amount+avg". Case matters, the first match wins,
// and -1 means none.
int FindPure(const QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (PureName(list->item(i)->text()) == name)
            return i;
    return -1;
}

// The role lists draw the pure name at the left and the function at the right.
class ItemDelegate : public QStyledItemDelegate {
public:
    ItemDelegate(bool cellList, QObject* parent) : QStyledItemDelegate(parent), m_cellList(cellList) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString item = index.data().toString();
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        const QRect r = option.rect;
        p->drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, PureName(item));
        // The list kind decides what a bare plus means, which is why the delegate has to be told
        // whether it serves the cell list.
        const QString function = TfrCrossForm::FunctionText(item, m_cellList);
        if (!function.isEmpty())
            p->drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, function);
        p->restore();
    }

private:
    bool m_cellList;
};

// Holds the one shared form. A widget must not outlive the QApplication, so frCrossFormStop
// empties this pointer rather than leaving it to static destruction.
std::unique_ptr<TfrCrossForm>& TheForm()
{
    static std::unique_ptr<TfrCrossForm> form;
    return form;
}

}  // namespace

// ---- the lists and the sketch -----------------------------------------------------------------------------------------

TfrCrossFieldList::TfrCrossFieldList(TfrCrossForm* form, QWidget* parent) : QListWidget(parent), m_form(form)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// A drag from outside the program has no source widget, so the cast gives null and the drag is
// refused.
void TfrCrossFieldList::dragEnterEvent(QDragEnterEvent* event)
{
    auto* source = qobject_cast<QListWidget*>(event->source());
    if (source && source->count() > 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

// Repeats the entry test, because Qt asks again while the pointer moves over the list.
void TfrCrossFieldList::dragMoveEvent(QDragMoveEvent* event)
{
    auto* source = qobject_cast<QListWidget*>(event->source());
    if (source && source->count() > 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrCrossFieldList::dropEvent(QDropEvent* event)
{
    auto* source = qobject_cast<QListWidget*>(event->source());
    if (!source || source->count() == 0) {
        event->ignore();
        return;
    }
    // The row under the pointer matters only when an item is moved within its own list; -1 stands
    // for empty space and means the end.
    const QListWidgetItem* under = itemAt(event->position().toPoint());
    m_form->Drop(source, this, under ? row(under) : -1);
    // The lists are changed by the rules above, never by the view's own move.
    event->setDropAction(Qt::IgnoreAction);
    // Accepting with IgnoreAction ends the drag as handled, yet keeps the source view from
    // deleting the dragged row, as it would after a move. Drop has already removed what has to go.
    event->accept();
}

TDrawPanel::TDrawPanel(TfrCrossForm* form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("DrawPanel"));
}

void TDrawPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_form->DrawPreview(p, size());
    p.setPen(Qt::black);
    // The frame is drawn after the sketch, which fills the whole area. It is one pixel smaller
    // each way because drawRect's outline lies one pixel beyond the given width and height.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- the form ---------------------------------------------------------------------------------------------------------

TfrCrossForm::TfrCrossForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frCrossForm"));
    setWindowTitle(frLoadEngineString(53754));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* view = new QGroupBox(frLoadEngineString(53750), this);
    auto* grid = new QGridLayout(view);
    // The delegate is owned by its list. The flag is true for the cell list alone, where a bare
    // plus reads "sum" instead of "total".
    auto makeList = [&](const char* name, bool cellList) {
        auto* list = new TfrCrossFieldList(this, view);
        list->setObjectName(QString::fromLatin1(name));
        list->setItemDelegate(new ItemDelegate(cellList, list));
        return list;
    };
    ListBox2 = makeList("ListBox2", false);
    ListBox3 = makeList("ListBox3", false);
    ListBox4 = makeList("ListBox4", true);
    SpeedButton1 = new QToolButton(view);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("\u21c4"));
    CheckBox1 = new QCheckBox(frLoadEngineString(53752), view);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label1 = new QLabel(frLoadEngineString(53753), view);
    ComboBox2 = new QComboBox(view);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The order is shared with the index switch in ListClicked and the suffix table in
    // FunctionChosen; a change here needs the same change in both.
    ComboBox2->addItems({QStringLiteral("None"), QStringLiteral("Sum"), QStringLiteral("Min"), QStringLiteral("Max"),
                         QStringLiteral("Average"), QStringLiteral("Count")});
    // The lists sit where their fields appear in the table: columns on top, rows at the left,
    // cells between them.
    grid->addWidget(ListBox3, 0, 1, 1, 2);
    grid->addWidget(SpeedButton1, 0, 0, Qt::AlignCenter);
    grid->addWidget(ListBox2, 1, 0);
    grid->addWidget(ListBox4, 1, 1, 1, 2);
    grid->addWidget(CheckBox1, 2, 0);
    grid->addWidget(Label1, 2, 1);
    grid->addWidget(ComboBox2, 2, 2);
    top->addWidget(view, 3);

    auto* data = new QGroupBox(frLoadEngineString(53751), this);
    auto* dataLayout = new QVBoxLayout(data);
    DatasetsLB = new QComboBox(data);
    DatasetsLB->setObjectName(QStringLiteral("DatasetsLB"));
    FieldsLB = new TfrCrossFieldList(this, data);
    FieldsLB->setObjectName(QStringLiteral("FieldsLB"));
    dataLayout->addWidget(DatasetsLB);
    dataLayout->addWidget(FieldsLB);
    top->addWidget(data, 2);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bOk = new QPushButton(frLoadEngineString(55000), this);
    bOk->setDefault(true);
    bCancel = new QPushButton(frLoadEngineString(55001), this);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    // Has to come before the panel's minimum height, which is computed from the dialog height: 470
    // - 244 gives 226.
    resize(520, 470);
    DrawPanel = new TDrawPanel(this, this);
    DrawPanel->setMinimumHeight(std::max(60, height() - 244));
    layout->addWidget(DrawPanel, 1);

    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DatasetsLB, &QComboBox::currentIndexChanged, this, [this] { DatasetChanged(); });
    for (QListWidget* list : {ListBox2, ListBox3, ListBox4, FieldsLB})
        connect(list, &QListWidget::itemClicked, this, [this, list] { ListClicked(list); });
    for (QListWidget* list : {ListBox2, ListBox3}) {
        // ListClicked first brings the check box in line with the item, then the toggle flips it
        // and so adds or removes the plus through SubtotalToggled.
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] {
            ListClicked(list);
            CheckBox1->toggle();
        });
    }
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { SubtotalToggled(); });
    // The activated signal comes only from a user's choice, so setting the index in ListClicked
    // does not rewrite the item.
    connect(ComboBox2, &QComboBox::activated, this, [this](int i) { FunctionChosen(i); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { Swap(); });
}

// The text drawn at the right of an entry: "City" gives nothing, "City+" gives "total" in a row or
// column list and "sum" in the cell list, and "Amount+max" gives "max".
QString TfrCrossForm::FunctionText(const QString& item, bool cellList)
{
    const qsizetype plus = item.indexOf(u'+');
    if (plus < 0)
        return {};
    const QString function = item.mid(plus + 1);
    if (!function.isEmpty())
        return function;
    return cellList ? QStringLiteral("sum") : QStringLiteral("total");
}

// Reloads the whole form for one view. The pointer is kept without ownership and used until
// accept, so this must be called before each run of the shared form.
void TfrCrossForm::SetView(TfrCrossView* view)
{
    m_view = view;
    // Filling the combo changes its current index; the flag stops DatasetChanged from reloading
    // fields at each step, and FillFields is called once by hand instead.
    m_busy = true;
    ListBox2->clear();
    ListBox3->clear();
    ListBox4->clear();
    FieldsLB->clear();
    DatasetsLB->clear();
    QStringList sets;
    if (view && view->Report && view->Report->Dictionary)
        view->Report->Dictionary->GetDatasetList(sets);
    DatasetsLB->addItems(sets);
    // Without a view the reference binds to an empty list, whose life it extends, and the
    // short-memo branch below is taken.
    const QStringList& memo = view ? view->Memo : QStringList();
    // Fewer than four lines means the view holds no full definition yet, so the form starts with
    // the first data set and empty role lists.
    if (memo.size() < 4) {
        DatasetsLB->setCurrentIndex(sets.isEmpty() ? -1 : 0);
        FillFields(DatasetsLB->currentText());
    } else {
        int at = static_cast<int>(sets.indexOf(memo[0]));
        if (at < 0 && !memo[0].isEmpty()) {
            // A data set the dictionary does not offer stays named, so that OK keeps it.
            DatasetsLB->addItem(memo[0]);
            at = DatasetsLB->count() - 1;
        }
        // An empty name that is not in the list leaves the index at -1, hence no current text and
        // an empty field list.
        DatasetsLB->setCurrentIndex(at);
        FillFields(DatasetsLB->currentText());
        for (const TfrCross::FieldEntry& e : TfrCross::ParseList(memo[1]))
            ListBox2->addItem(e.Entry);
        for (const TfrCross::FieldEntry& e : TfrCross::ParseList(memo[2]))
            ListBox3->addItem(e.Entry);
        // Fields already used as rows or columns are taken out of the available ones. Cell fields
        // stay, because the same field may be used in several cells.
        for (QListWidget* list : {ListBox2, ListBox3})
            for (int i = 0; i < list->count(); ++i) {
                const int f = FindPure(FieldsLB, PureName(list->item(i)->text()));
                if (f >= 0)
                    delete FieldsLB->takeItem(f);
            }
        for (const TfrCross::FieldEntry& e : TfrCross::ParseList(memo[3]))
            ListBox4->addItem(e.Entry);
    }
    // No row or column list is active until one is clicked, so SubtotalToggled has nothing to act
    // on.
    m_current = nullptr;
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
    ComboBox2->setEnabled(false);
    m_busy = false;
    DrawPanel->update();
}

// Clears first, so a missing report, dictionary or data set name leaves an empty list rather than
// the previous set's fields.
void TfrCrossForm::FillFields(const QString& dataSet)
{
    FieldsLB->clear();
    if (!m_view || !m_view->Report || !m_view->Report->Dictionary || dataSet.isEmpty())
        return;
    QStringList fields;
    m_view->Report->Dictionary->GetFieldList(dataSet, fields);
    FieldsLB->addItems(fields);
}

// Only the available fields are replaced; entries already placed in rows, columns and cells stay.
void TfrCrossForm::DatasetChanged()
{
    if (m_busy)
        return;
    FillFields(DatasetsLB->currentText());
}

// Applies the rules for moving a field between lists. A field dragged to rows or columns leaves
// the available ones, while one dragged to the cells stays there for further use. Plain names
// taken from FieldsLB gain a plus, and entries from a role list lose their suffix when they change
// list.
void TfrCrossForm::Drop(QListWidget* source, QListWidget* target, int row)
{
    if (!source || !target || source->count() == 0)
        return;
    const bool roleTarget = target == ListBox2 || target == ListBox3 || target == ListBox4;
    QListWidgetItem* selected = source->currentItem();
    // Clearing a selection leaves the current item set, so an item that is current but not
    // selected must not count as dragged.
    if (selected && !selected->isSelected())
        selected = nullptr;
    if (source == target) {
        if (!roleTarget || !selected)
            return;
        const int from = source->row(selected);
        QListWidgetItem* item = source->takeItem(from);
        // The row was measured before the item was taken out, so the item ends at the row it was
        // dropped on: in A, B, C, dropping A on C gives B, C, A, and dropping C on A gives C, A,
        // B.
        const int to = row < 0 || row > source->count() ? source->count() : row;
        source->insertItem(to, item);
        source->setCurrentItem(item);
    } else {
        if (!selected)
            return;
        // The name is copied now because the item itself may be deleted further down.
        const QString name = PureName(selected->text());
        const bool fromFields = source == FieldsLB;
        const bool isCellField = FindPure(ListBox4, name) >= 0;
        const bool toRowsOrColumns = target == ListBox2 || target == ListBox3;
        // Two drops add nothing: a cell entry returned to the field list, where the field is still
        // listed, and an available field put on rows or columns while the cells use it.
        const bool add = !(source == ListBox4 && target == FieldsLB) && !(fromFields && toRowsOrColumns && isCellField);
        // An available field stays in its list when it goes to the cells, or when the drop was
        // refused because the cells use it.
        const bool leaves = !(fromFields && (target == ListBox4 || isCellField));
        if (add)
            target->addItem(fromFields ? name + u'+' : name);
        // A field cannot be both a cell and a heading here. With "Amount+" and "Amount+avg" in the
        // cells, dragging either to the rows removes both, takes "Amount" off the available fields
        // and leaves a plain "Amount" in the rows.
        if (source == ListBox4 && toRowsOrColumns) {
            // Counting down keeps the remaining indexes valid while items are removed.
            for (int i = ListBox4->count() - 1; i >= 0; --i)
                if (PureName(ListBox4->item(i)->text()) == name)
                    delete ListBox4->takeItem(i);
            const int f = FindPure(FieldsLB, name);
            if (f >= 0)
                delete FieldsLB->takeItem(f);
        } else if (leaves) {
            const int at = source->row(selected);
            if (at >= 0)
                delete source->takeItem(at);
        }
        // A heading field was missing from the available ones; once it becomes a cell field it is
        // offered again, unless it is already listed.
        if ((source == ListBox2 || source == ListBox3) && target == ListBox4 && FindPure(FieldsLB, name) < 0)
            FieldsLB->addItem(name);
    }
    DrawPanel->update();
}

void TfrCrossForm::ListClicked(QListWidget* list)
{
    // Setting the check box below emits toggled; without the flag SubtotalToggled would rewrite
    // the entry that was just clicked.
    m_busy = true;
    for (QListWidget* other : {ListBox2, ListBox3, ListBox4})
        if (other != list)
            other->clearSelection();
    const bool rowsOrColumns = list == ListBox2 || list == ListBox3;
    // Each control works only for its own kind of list: the subtotal box for rows and columns, the
    // function box for cells.
    CheckBox1->setEnabled(rowsOrColumns);
    ComboBox2->setEnabled(list == ListBox4);
    if (rowsOrColumns) {
        m_current = list;
        if (QListWidgetItem* item = list->currentItem())
            CheckBox1->setChecked(item->text().contains(u'+'));
    } else if (list == ListBox4) {
        if (QListWidgetItem* item = list->currentItem()) {
            // Maps the entry's function to the combo's fixed order, so an average shows index 4
            // and an entry without a function shows 0.
            const TfrCross::FieldEntry e = TfrCross::ParseEntry(item->text());
            int index = 0;
            switch (e.Func) {
            case TfrCross::fnSum: index = 1; break;
            case TfrCross::fnMin: index = 2; break;
            case TfrCross::fnMax: index = 3; break;
            case TfrCross::fnAvg: index = 4; break;
            case TfrCross::fnCount: index = 5; break;
            case TfrCross::fnNone: index = 0; break;
            }
            ComboBox2->setCurrentIndex(index);
        }
    }
    m_busy = false;
}

// Turns the subtotal mark of the active list's current item on or off: "City" becomes "City+" and
// back. The item text is the only place the mark is stored.
void TfrCrossForm::SubtotalToggled()
{
    if (m_busy || !m_current)
        return;
    QListWidgetItem* item = m_current->currentItem();
    if (!item)
        return;
    QString text = item->text();
    if (text.contains(u'+'))
        text.chop(1);
    else
        text += u'+';
    item->setText(text);
    DrawPanel->update();
}

void TfrCrossForm::FunctionChosen(int index)
{
    if (m_busy)
        return;
    QListWidgetItem* item = ListBox4->currentItem();
    if (!item)
        return;
    // Indexed like the combo: 0 removes the function, 1 leaves the bare plus that means sum in the
    // cell list, and the rest name their function.
    static const char* const suffix[] = {"", "+", "+min", "+max", "+avg", "+count"};
    if (index < 0 || index > 5)
        return;
    // The old suffix is dropped first, so choosing Average on "Amount+min" gives "Amount+avg" and
    // not two suffixes.
    item->setText(PureName(item->text()) + QString::fromLatin1(suffix[index]));
    DrawPanel->update();
}

// Exchanges rows and columns with their subtotal marks. The texts are copied out first because
// clearing a list deletes its items.
void TfrCrossForm::Swap()
{
    QStringList rows, cols;
    for (int i = 0; i < ListBox2->count(); ++i)
        rows.append(ListBox2->item(i)->text());
    for (int i = 0; i < ListBox3->count(); ++i)
        cols.append(ListBox3->item(i)->text());
    ListBox2->clear();
    ListBox3->clear();
    ListBox2->addItems(cols);
    ListBox3->addItems(rows);
    DrawPanel->update();
}

void TfrCrossForm::DrawPreview(QPainter& p, const QSize& size)
{
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // The sketch needs at least one field in each role; until then the panel stays white.
    if (ListBox2->count() == 0 || ListBox3->count() == 0 || ListBox4->count() == 0)
        return;
    // Box width and height and the top left corner, in pixels. With two row fields, one column
    // field and one cell field, the corner box is 144 by 18 at (10, 10).
    constexpr int W = 72, H = 18, X0 = 10, Y0 = 10;
    auto box = [&](int x, int y, int w, int h, const QString& text, const QColor& fill) {
        const QRect r(x, y, w, h);
        p.fillRect(r, fill);
        p.setPen(Qt::black);
        p.drawRect(r);
        p.save();
        // Long names are cut at the box edge; save and restore keep this clip from affecting the
        // next box.
        p.setClipRect(r.adjusted(1, 1, -1, -1));
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.restore();
    };
    auto items = [](QListWidget* list) {
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l.append(list->item(i)->text());
        return l;
    };
    const QStringList rows = items(ListBox2), cols = items(ListBox3), cells = items(ListBox4);
    const int nr = static_cast<int>(rows.size()), nc = static_cast<int>(cols.size());
    const QColor light(0xF5, 0xF5, 0xF5), silver(0xC0, 0xC0, 0xC0);
    QPen dashDot(Qt::black);
    dashDot.setStyle(Qt::DashDotLine);
    p.setPen(dashDot);
    p.drawRect(X0, Y0, W * nr, H * nc);

    // Row headers: the field boxes on one line, then the totals of the marked fields from the inside out.
    const int cellsHeight = H * static_cast<int>(cells.size());
    int y = Y0 + H * nc;
    for (int i = 0; i < nr; ++i)
        box(X0 + W * i, y, W, cellsHeight, PureName(rows[i]), Qt::white);
    y += cellsHeight;
    // Starts at the last field but one, so the innermost field gets no subtotal line even when
    // marked. Each line begins under its own field and spans the fields inside it: with three
    // fields, field 1 is two boxes wide and field 0 three.
    for (int i = nr - 2; i >= 0; --i)
        if (rows[i].contains(u'+')) {
            box(X0 + W * i, y, W * (nr - i), H, frLoadEngineString(55602) + PureName(rows[i]), light);
            y += H;
        }
    // The grand total is drawn whatever the marks say and closes the block; its lower edge is
    // where the dashed frame ends.
    box(X0, y, W * nr, H, frLoadEngineString(55600), silver);
    const int bottom = y + H;

    // Column headers the same way across the top.
    int x = X0 + W * nr;
    for (int i = 0; i < nc; ++i)
        box(x, Y0 + H * i, W, H, PureName(cols[i]), Qt::white);
    x += W;
    // Same rule as for the rows, turned by a quarter: subtotals go rightwards, each as tall as its
    // own field and those inside it.
    for (int i = nc - 2; i >= 0; --i)
        if (cols[i].contains(u'+')) {
            box(x, Y0 + H * i, W, H * (nc - i), frLoadEngineString(55602) + PureName(cols[i]), light);
            x += W;
        }
    box(x, Y0, W, H * nc, frLoadEngineString(55600), silver);
    const int right = x + W;

    // The cell fields stacked in the first data cell.
    for (int i = 0; i < cells.size(); ++i)
        box(X0 + W * nr, Y0 + H * nc + H * i, W, H, cells[i], Qt::white);

    // The boxes have left a solid black pen behind, so the dashed one is set again for the two
    // lines that close the empty data area.
    p.setPen(dashDot);
    p.drawLine(right, Y0 + H * nc, right, bottom);
    p.drawLine(X0 + W * nr, bottom, right, bottom);
}

// Builds the memo in the form SetView reads: the data set name, then one line each for rows,
// columns and cells, with a semicolon after each entry, as in "Region+;City;". An empty list gives
// an empty line, so there are always four.
void TfrCrossForm::accept()
{
    if (m_view) {
        QStringList lines{DatasetsLB->currentText()};
        for (QListWidget* list : {ListBox2, ListBox3, ListBox4}) {
            QString line;
            for (int i = 0; i < list->count(); ++i)
                line += list->item(i)->text() + u';';
            lines.append(line);
        }
        TfrCrossView* view = m_view;
        // The change goes through the designer's helper. The lambda borrows the local lines by
        // reference, so it must not be kept beyond this call.
        frDesignerChange([view, &lines] { view->Memo = lines; });
    }
    // The form is reused, so the result left by the previous run has to be overwritten before the
    // dialog closes.
    setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
    QDialog::accept();
}

// Overriding the virtual method covers Escape and the window's close button as well as Cancel; the
// view is not touched.
void TfrCrossForm::reject()
{
    setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
    QDialog::reject();
}

// ---- the hooks ------------------------------------------------------------------------------------------------------

TfrCrossForm* frCrossForm()
{
    std::unique_ptr<TfrCrossForm>& form = TheForm();
    if (!form)
        form = std::make_unique<TfrCrossForm>();
    return form.get();
}

// Connects the editors to the hooks. It builds no widget itself; the form appears when a hook
// first runs.
void frCrossFormStart()
{
    frCrossEditorHook = [](TfrCrossView& view) {
        TfrCrossForm* form = frCrossForm();
        // Must precede the run, because the shared form still holds the lists and the view pointer
        // of the previous edit.
        form->SetView(&view);
        return ModalRuns::Run(form) == MessageBoxes::mrOk;
    };
    frCrossDictionaryHook = [](QStringList& lines) {
        TDictionaryForm form;
        form.Memo1->setPlainText(lines.join(u'\n'));
        if (ModalRuns::Run(&form) != MessageBoxes::mrOk)
            return false;
        // Trailing empty lines are dropped and inner ones kept: "a=1" followed by two line breaks
        // returns one line, and an emptied editor returns an empty list. On Cancel the caller's
        // lines stay unchanged.
        lines = form.Memo1->toPlainText().split(u'\n');
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return true;
    };
}

// The hooks are cleared before the form is destroyed, so no later call through them can create it
// anew.
void frCrossFormStop()
{
    frCrossEditorHook = nullptr;
    frCrossDictionaryHook = nullptr;
    TheForm().reset();
}

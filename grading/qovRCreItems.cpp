/*
 * Shows the items linked to a credit as a check list and turns the checks back into link rows.
 * LoadForCredit sets the credit and calls ReloadItems, which rebuilds the entries from the items
 * and their links. SaveItems compares the checks with the stored links and adds or removes rows,
 * in a work file or in the school database. The constructor picks one of these two stores and the
 * frame keeps it. CurrentCreId selects the links both when reading and when writing, and m_filling
 * marks check changes made by code.
 */
#include "grading/qovRCreItems.h"

#include "framework/QzCToolBar.h"
#include "framework/QzFVuota.h"
#include "framework/QzUMessages.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarBs.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "platform/ui/ActnList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QString CreItemsName(const char* text)
{
    return QString::fromLatin1(text);
}

// A school year's bound as the links store it: the day, Null when the year is unknown.
QVariant CreItemsYearDate(const char* column)
{
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return VarNull();
    const QVariant v = dm->GetYearValue(dm->AnsId, CreItemsName(column));
    // Dates are day numbers with the time as the fraction, so floor keeps the day alone: 45170.75
    // becomes 45170.
    return VarIsEmptyOrNull(v) ? VarNull() : VarFromDateTime(std::floor(VarAsDateTime(v)));
}

}  // namespace

// The kind is kept by reference, so it must outlive the frame; both derived lists pass a constant
// of namespace scope.
TfrqovCreItems::TfrqovCreItems(const TqovCreItemsKind& kind, QWidget* parent) : TfrQzBase(parent), m_kind(kind)
{
    SetHint(QString::fromUtf8(kind.caption));
    UpdateContextBar();
    CheckList = new QListWidget(paMain);
    CheckList->setObjectName(CreItemsName(kind.list));
    CheckList->installEventFilter(this);
    MainLayout()->addWidget(CheckList, 1);
    // itemChanged also fires when code sets a check state. Without the m_filling test, filling the
    // list would run ClickCheck for its entries.
    connect(CheckList, &QListWidget::itemChanged, this, [this] {
        if (!m_filling)
            ClickCheck();
    });

    aSave = new QAction(QStringLiteral("Salva"), this);
    aSave->setObjectName(QStringLiteral("aSave"));
    aSave->setToolTip(QStringLiteral("Salva le modifiche"));
    aCancel = new QAction(QStringLiteral("Annulla"), this);
    aCancel->setObjectName(QStringLiteral("aCancel"));
    aCancel->setToolTip(QStringLiteral("Annulla le modifiche"));
    alFrame->Add(aSave);
    alFrame->Add(aCancel);
    connect(aSave, &QAction::triggered, this, [this] { QzRunGuarded([this] { aSaveExecute(); }); });
    connect(aCancel, &QAction::triggered, this, [this] { QzRunGuarded([this] { aCancelExecute(); }); });
    auto* buttons = new QWidget(paMain);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(2, 2, 2, 2);
    row->addStretch(1);
    buSave = new QToolButton(buttons);
    buSave->setObjectName(QStringLiteral("buSave"));
    buSave->setDefaultAction(aSave);
    buCancel = new QToolButton(buttons);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    buCancel->setDefaultAction(aCancel);
    row->addWidget(buSave);
    row->addWidget(buCancel);
    MainLayout()->addWidget(buttons);
    // Both actions stay off until LoadForCredit receives a credit id other than 0.
    aSave->setEnabled(false);
    aCancel->setEnabled(false);

    // The prefix completes the object names: "Frm" gives scdEleCreFrm, qquInsCreFrm and so on.
    const QString prefix = CreItemsName(kind.prefix);
    scdEle = new TqovSQLClientDataSet(this);
    scdEle->setObjectName(QStringLiteral("scdEleCre") + prefix);
    scdSel = new TqovSQLClientDataSet(this);
    scdSel->setObjectName(QStringLiteral("scdSelCre") + prefix);
    scdInsDel = new TqovSQLClientDataSet(this);
    scdInsDel->setObjectName(QStringLiteral("scdInsDelCre") + prefix);
    qquIns = new TSQLQuery(this);
    qquIns->setObjectName(QStringLiteral("qquInsCre") + prefix);
    qquDel = new TSQLQuery(this);
    qquDel->setObjectName(QStringLiteral("qquDelCre") + prefix);
    qquSel = new TSQLQuery(this);
    qquSel->setObjectName(QStringLiteral("qquSelCre") + prefix);

    // The data sources follow the mode in force now, once.
    m_segreteria = IsSegreteria();
    // Only one side gets its sources. In database mode scdSel and scdInsDel have no file, and in
    // file mode the three queries have no statement, so later code must branch on m_segreteria and
    // not ask for the mode again.
    if (m_segreteria) {
        scdEle->SetCommandText(CreItemsName(kind.itemsSql));
        qquSel->SetSQL(CreItemsName(kind.linkSql));
        qquIns->SetSQL(CreItemsName(kind.insertSql));
        qquDel->SetSQL(CreItemsName(kind.deleteSql));
    } else {
        scdEle->SetFileName(WorkFile(kind.itemsFile));
        scdSel->SetFileName(WorkFile(kind.linksFile));
        scdInsDel->SetFileName(WorkFile(kind.linksFile));
    }
}

TfrqovCreItems::~TfrqovCreItems() = default;

bool TfrqovCreItems::IsSegreteria() const
{
    const TdmqovActivations* act = dmqovActivations();
    return act && act->Mode == QLatin1String("Segreteria");
}

// Without the activations module the bare file name is used, with no working folder in front.
QString TfrqovCreItems::WorkFile(const char* name) const
{
    const TdmqovActivations* act = dmqovActivations();
    return act ? act->WorkFile(CreItemsName(name)) : CreItemsName(name);
}

// The id is set before ReloadItems because the link lookups read it. With 0 the list still shows
// the items, all unchecked, and both actions are off.
void TfrqovCreItems::LoadForCredit(int creId)
{
    CurrentCreId = creId;
    aSave->setEnabled(creId != 0);
    aCancel->setEnabled(creId != 0);
    ReloadItems();
}

// Serves file mode only: in database mode the set is empty and ReloadItems asks IsLinkedInDatabase
// for each item instead.
QSet<int> TfrqovCreItems::LinkedItems()
{
    QSet<int> linked;
    if (m_segreteria || CurrentCreId == 0)
        return linked;
    // The link file read once; a link counts when its own id is not 0.
    scdSel->Close();
    // A filter left on the data set would hide links and show their items as unchecked.
    scdSel->SetFiltered(false);
    scdSel->Open();
    try {
        TField* fCre = scdSel->FieldByName(QStringLiteral("iCreId"));
        TField* fItem = scdSel->FieldByName(CreItemsName(m_kind.itemId));
        TField* fLink = scdSel->FieldByName(CreItemsName(m_kind.linkId));
        for (scdSel->First(); !scdSel->Eof(); scdSel->Next())
            if (fCre->AsInteger() == CurrentCreId && !fLink->IsNull() && fLink->AsInteger() != 0)
                linked.insert(fItem->AsInteger());
    } catch (...) {
        scdSel->Close();
        throw;
    }
    scdSel->Close();
    return linked;
}

// Looks up one credit and item pair. The query is closed before its parameters change and again
// after reading, so the next item starts from a closed query. No row, or a link id of 0, means not
// linked.
bool TfrqovCreItems::IsLinkedInDatabase(int itemId)
{
    qquSel->SetSQLConnection(qovSchoolConnection());
    qquSel->Close();
    qquSel->Params().ParamByName(QStringLiteral("iCreId")).SetAsInteger(CurrentCreId);
    qquSel->Params().ParamByName(CreItemsName(m_kind.itemId)).SetAsInteger(itemId);
    qquSel->Open();
    const bool linked = !qquSel->Eof() && qquSel->FieldByName(CreItemsName(m_kind.linkId))->AsInteger() != 0;
    qquSel->Close();
    return linked;
}

// Rebuilds the whole list from the stored data, so checks not yet saved are lost. On failure the
// data set is closed and m_filling is reset before the error goes on; otherwise later clicks by
// the user would be ignored. ItemsModified is cleared only when the load succeeds.
void TfrqovCreItems::ReloadItems()
{
    m_filling = true;
    CheckList->clear();
    try {
        const QSet<int> linked = LinkedItems();
        scdEle->Close();
        if (m_segreteria)
            scdEle->SetDBConnection(qovSchoolConnection());
        scdEle->Open();
        TField* fId = scdEle->FieldByName(CreItemsName(m_kind.itemId));
        TField* fDesc = scdEle->FieldByName(CreItemsName(m_kind.itemDesc));
        for (scdEle->First(); !scdEle->Eof(); scdEle->Next()) {
            const int id = fId->AsInteger();
            auto* entry = new QListWidgetItem(fDesc->AsString(), CheckList);
            // The item id travels with the entry; saving reads it from here, so the row position
            // and the description have no part in it.
            entry->setData(Qt::UserRole, id);
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            const bool on = m_segreteria ? CurrentCreId != 0 && IsLinkedInDatabase(id) : linked.contains(id);
            entry->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        scdEle->Close();
    } catch (...) {
        scdEle->Close();
        m_filling = false;
        throw;
    }
    // The key handling acts on the current entry, so a filled list is given one from the start.
    if (CheckList->count() > 0 && !CheckList->currentItem())
        CheckList->setCurrentRow(0);
    m_filling = false;
    ItemsModified = false;
}

QList<int> TfrqovCreItems::CheckedIds() const
{
    QList<int> ids;
    for (int i = 0; i < CheckList->count(); ++i)
        if (CheckList->item(i)->checkState() == Qt::Checked)
            ids.append(CheckList->item(i)->data(Qt::UserRole).toInt());
    return ids;
}

// ItemsModified is cleared only after the store has accepted the changes; an error skips that line
// and the changes still count as unsaved.
void TfrqovCreItems::SaveItems()
{
    if (m_segreteria)
        SaveToDatabase();
    else
        SaveToFile();
    ItemsModified = false;
}

// Works in two passes: the first notes the highest link id and the items this credit already has,
// the second compares them with the checks. Say the credit has items 1 and 4, the highest link id
// is 57, and 4 and 6 are checked: 4 keeps its row and dates, 6 is appended with id 58, and 1 is
// removed.
void TfrqovCreItems::SaveToFile()
{
    const QVariant start = CreItemsYearDate("dAnsNorvaInizio");
    const QVariant end = CreItemsYearDate("dAnsNorvaFine");
    TDataSet& ds = *scdInsDel;
    ds.Close();
    ds.SetFiltered(false);
    ds.Open();
    try {
        TField* fCre = ds.FieldByName(QStringLiteral("iCreId"));
        TField* fItem = ds.FieldByName(CreItemsName(m_kind.itemId));
        TField* fLink = ds.FieldByName(CreItemsName(m_kind.linkId));
        // A null fCls means this kind does not write the class, and the append below skips it.
        TField* fCls = m_kind.writesClass ? ds.FieldByName(QStringLiteral("iClsId")) : nullptr;
        for (const char* n : {"dInsert", "dStart", "dEnd"})
            ds.FieldByName(CreItemsName(n));
        // The next link id: above every id of the file, so that rows out of order never give a duplicate.
        int last = 0;
        QHash<int, TBookmark> links;  // the current credit's first link of each item
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // The highest id is taken over all credits' rows, not just the current one's, because
            // link ids are shared by the whole file. Ids 3, 7 and 5 make the next one 8; a null id
            // counts as 0.
            last = std::max(last, fLink->IsNull() ? 0 : fLink->AsInteger());
            if (fCre->AsInteger() == CurrentCreId && !links.contains(fItem->AsInteger()))
                links.insert(fItem->AsInteger(), ds.GetBookmark());
        }
        // Removals are collected here and done after the loop, since deleting moves the cursor and
        // the rows.
        QList<int> removed;
        for (int i = 0; i < CheckList->count(); ++i) {
            const int item = CheckList->item(i)->data(Qt::UserRole).toInt();
            const bool checked = CheckList->item(i)->checkState() == Qt::Checked;
            if (checked && !links.contains(item)) {
                ds.Append();
                fLink->SetAsInteger(++last);
                if (fCls)
                    fCls->SetAsInteger(dmqovDataSets() ? dmqovDataSets()->ClsId : 0);
                fCre->SetAsInteger(CurrentCreId);
                fItem->SetAsInteger(item);
                ds.FieldByName(QStringLiteral("dInsert"))->SetAsVariant(start);
                ds.FieldByName(QStringLiteral("dStart"))->SetAsVariant(start);
                ds.FieldByName(QStringLiteral("dEnd"))->SetAsVariant(end);
                ds.Post();
            } else if (!checked && links.contains(item)) {
                removed.append(item);
            }
        }
        // Removed by their keys after the appends, so no bookmark points at a moved row.
        for (int item : removed) {
            ds.First();
            while (!ds.Eof() && !(fCre->AsInteger() == CurrentCreId && fItem->AsInteger() == item))
                ds.Next();
            if (!ds.Eof())
                ds.Delete();
        }
        // The only write to disk, made once all appends and deletions have gone through in memory.
        static_cast<TClientDataSet&>(ds).SaveToFile();
    } catch (...) {
        // Drops the changes held in memory before closing; the error then goes on to the caller.
        if (ds.Active())
            static_cast<TClientDataSet&>(ds).CancelUpdates();
        ds.Close();
        throw;
    }
    ds.Close();
}

// Goes through every entry, not only the changed ones. Since each link is committed separately, a
// failure halfway keeps the links already done; saving again is possible because present links are
// skipped and deleting an absent one changes nothing.
void TfrqovCreItems::SaveToDatabase()
{
    TSQLConnection* connection = qovSchoolConnection();
    qquIns->SetSQLConnection(connection);
    qquDel->SetSQLConnection(connection);
    const QVariant start = CreItemsYearDate("dAnsNorvaInizio");
    const QVariant end = CreItemsYearDate("dAnsNorvaFine");
    // Each link in a transaction of its own; the first failure rolls it back and stops.
    const auto run = [&](TSQLQuery* q) { qovRunInTransaction(connection, [q] { q->ExecSQL(); }); };
    for (int i = 0; i < CheckList->count(); ++i) {
        const int item = CheckList->item(i)->data(Qt::UserRole).toInt();
        if (CheckList->item(i)->checkState() == Qt::Checked) {
            // The link is looked up first so that saving an item already linked does not insert it
            // twice.
            if (IsLinkedInDatabase(item))
                continue;
            qquIns->Params().ParamByName(QStringLiteral("iCreId")).SetAsInteger(CurrentCreId);
            qquIns->Params().ParamByName(CreItemsName(m_kind.itemId)).SetAsInteger(item);
            qquIns->Params().ParamByName(QStringLiteral("dInsert")).Value = start;
            qquIns->Params().ParamByName(QStringLiteral("dStart")).Value = start;
            qquIns->Params().ParamByName(QStringLiteral("dEnd")).Value = end;
            run(qquIns);
        } else {
            // No lookup is needed here: the delete goes by credit and item and simply matches no
            // row when there is no link.
            qquDel->Params().ParamByName(QStringLiteral("iCreId")).SetAsInteger(CurrentCreId);
            qquDel->Params().ParamByName(CreItemsName(m_kind.itemId)).SetAsInteger(item);
            run(qquDel);
        }
    }
}

void TfrqovCreItems::FrameEnter(QObject* sender)
{
    TfrQzBase::FrameEnter(sender);
    if (OnEnter)
        OnEnter(sender);
}

void TfrqovCreItems::aSaveExecute()
{
    SaveItems();
}

void TfrqovCreItems::aCancelExecute()
{
    ReloadItems();
}

// Without a credit there is nothing to save to, so a changed check is not recorded as a
// modification.
void TfrqovCreItems::ClickCheck()
{
    if (CurrentCreId != 0)
        ItemsModified = true;
}

// Handles typing in the list itself and returns true, so the list widget does not also act on the
// key; a space passed on would invert the check a second time. Keys without printable text, such
// as the arrows or Tab, go on to the base class and keep moving the selection or focus.
bool TfrqovCreItems::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CheckList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const QString text = key->text();
        const bool types = enter || key->key() == Qt::Key_Space || (!text.isEmpty() && text.at(0).isPrint());
        if (types) {
            // Every typed key inverts the focused entry; only Enter counts as the user's change.
            if (QListWidgetItem* entry = CheckList->currentItem()) {
                // Keeps the itemChanged handler quiet during the change, so that the decision is
                // left to the test for Enter below.
                m_filling = true;
                entry->setCheckState(entry->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                m_filling = false;
            }
            if (enter)
                ClickCheck();
            return true;
        }
    }
    return TfrQzBase::eventFilter(watched, event);
}

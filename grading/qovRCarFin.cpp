/*
 * Loads, shows and saves one final outcome per pupil, as a grid column for the class or as a
 * drop-down list for a single pupil. Prepare binds the data sets, fills the list if there is one
 * and reloads; LoadData then hangs a TRecFin on the pupil's grid cell, and the saving and clearing
 * code works on that record. In the single layout the record sits in cell (0, 0), and the user's
 * choice stays in cbEsito until a save or CopyToClassWindow takes it over. A database save updates
 * situations one by one, while a file save replaces the rows of the situations shown.
 */
#include "grading/qovRCarFin.h"

#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QSplitter>

#include <optional>

namespace {

// The four columns SaveToFiles fills in a row it appends. LoadData asks for the first three alone,
// because it does not use iClsId.
QStringList OutcomeFileColumns()
{
    return {QStringLiteral("iSitId"), QStringLiteral("iPosFinId"), QStringLiteral("sStaFinDettSDesc"),
            QStringLiteral("iClsId")};
}

}  // namespace

TfrqovCarFin::TfrqovCarFin(QWidget* parent) : TfrqovCarBs(parent)
{
    paEsito = new QWidget(paMain);
    paEsito->setObjectName(QStringLiteral("paEsito"));
    auto* row = new QHBoxLayout(paEsito);
    row->setContentsMargins(4, 4, 4, 4);
    cbEsito = new QComboBox(paEsito);
    cbEsito->setObjectName(QStringLiteral("cbEsito"));
    cbEsito->setEditable(false);
    cbEsito->setMinimumWidth(250);
    row->addWidget(cbEsito);
    row->addStretch(1);
    // Hidden until Prepare knows which layout applies.
    paEsito->hide();
    // Below the tool bar and the name, where the grid of the class layout would be.
    MainLayout()->insertWidget(MainLayout()->indexOf(paName) + 1, paEsito);
    // Only the user's choice marks the grid modified; a selection made while loading does not.
    connect(cbEsito, &QComboBox::activated, this, [this] { cbEsitoChange(); });

    scdEsito = new TqovSQLClientDataSet(this);
    scdEsito->setObjectName(QStringLiteral("scdEsito"));
    grGrid->OnKeyPress = [this](QObject*, QChar& key) { grGridKeyPress(key); };
}

TfrqovCarFin::~TfrqovCarFin() = default;

// ---- statements ---------------------------------------------------------------------------------------------------

QString TfrqovCarFin::LoadSql()
{
    // The outer join keeps a situation that has no outcome yet: it comes back with a null
    // iPosFinId, which LoadData reads as 0.
    return QStringLiteral(
        "SELECT     TSit.iSitId,     TSit.iPosFinId,     VPosFin.sStaFinDettSDesc,     TClsPst.iClsId FROM "
        "TSit_Situazioni TSit INNER JOIN TClsPst TClsPst ON (TClsPst.iClsPstId=TSit.iClsPstId) LEFT OUTER JOIN "
        "VPosFin VPosFin ON (VPosFin.iPosFinId = TSit.iPosFinId) WHERE TSit.iSitId=:iSitId");
}

QString TfrqovCarFin::OutcomesSql()
{
    // The short description through the table's alias: the table's own name is not visible once aliased.
    return QStringLiteral(
        "SELECT     PosFin.iPosFinId,     StaFinDett.sStaFinDettLDesc,     StaFinDett.sStaFinDettSDesc FROM TPosFin "
        "PosFin INNER JOIN TStaFinDett StaFinDett ON (StaFinDett.iStaFinDettId=             PosFin.iStaFinDettId AND "
        "StaFinDett.dDelete IS NULL)");
}

QString TfrqovCarFin::UpdateSql()
{
    // The row is found by its situation and nothing but the outcome is set. A null iPosFinId takes
    // the outcome away.
    return QStringLiteral("UPDATE TSIT_SITUAZIONI SET iPosFinId=:iPosFinId WHERE iSitId=:iSitId");
}

// ---- preparation --------------------------------------------------------------------------------------------------

void TfrqovCarFin::BindDataSets()
{
    // Reset first, so that a second Prepare does not inherit a filter, or reach CreateParam below
    // with the old iSitId parameter still in place. The cast gives both entries of the braced list
    // one pointer type.
    for (TSQLClientDataSet* ds : {static_cast<TSQLClientDataSet*>(scdSitDati), scdEsito}) {
        ds->Close();
        ds->SetFilter({});
        ds->SetFiltered(false);
        ds->Params().Clear();
    }
    TdmqovActivations* act = dmqovActivations();
    // Without an activations module the bare file name is used.
    const auto work = [act](const char* name) {
        return act ? act->WorkFile(QString::fromLatin1(name)) : QString::fromLatin1(name);
    };
    if (Mode() != QLatin1String("Scrutinio")) {
        TSQLConnection* connection = qovSchoolConnection();
        // File name and command text exclude each other: whichever source is not used is emptied,
        // here and in the branches below, so nothing remains of an earlier binding.
        scdSitDati->SetFileName({});
        scdSitDati->SetCommandText(LoadSql());
        scdSitDati->Params().CreateParam(ftInteger, QStringLiteral("iSitId"));
        scdSitDati->SetDBConnection(connection);
        // qquIns carries the connection the save's transactions run on.
        for (TSQLQuery* q : {qquIns, qquDel, qquUpd, qquFnd})
            q->SetSQLConnection(connection);
    } else {
        scdSitDati->SetCommandText({});
        scdSitDati->SetFileName(work("ClsFin.xml"));
    }
    qquUpd->SetSQL(UpdateSql());
    if (IsSegreteria()) {
        scdEsito->SetFileName({});
        scdEsito->SetCommandText(OutcomesSql());
        scdEsito->SetDBConnection(qovSchoolConnection());
    } else {
        scdEsito->SetCommandText({});
        scdEsito->SetFileName(work("Esi_Esito.xml"));
    }
}

void TfrqovCarFin::LayOut()
{
    LayOutPupilColumn(QStringLiteral("Esito finale"), 200);
}

void TfrqovCarFin::FillOutcomeList()
{
    // Rebuilds the list from scratch: the text is the short description, the item data the
    // iPosFinId that SelectOutcome searches for. Qt makes the first item added current, so a
    // selection has to follow, or the pupil would appear to have the first outcome.
    cbEsito->clear();
    scdEsito->Close();
    scdEsito->Open();
    try {
        TField* id = scdEsito->FieldByName(QStringLiteral("iPosFinId"));
        TField* desc = scdEsito->FieldByName(QStringLiteral("sStaFinDettSDesc"));
        for (scdEsito->First(); !scdEsito->Eof(); scdEsito->Next())
            cbEsito->addItem(desc->AsString(), id->AsInteger());
    } catch (...) {
        // A missing column or a failed read must not leave the data set open; the exception still
        // goes on to the caller.
        scdEsito->Close();
        throw;
    }
    scdEsito->Close();
}

void TfrqovCarFin::Prepare(int kind)
{
    TfrqovCarBs::Prepare(kind);
    SaveQuestion = QStringLiteral("Confermi il salvataggio dell'esito?");
    // Cells are not typed into: a free text would have no iPosFinId behind it.
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));
    paMedia->hide();
    laMedia->hide();
    BindDataSets();
    const bool single = Single();
    paEsito->setVisible(single);
    spHelp->setVisible(!single);
    // The single layout is a list: it keeps its own height and leaves the page's room to the judgement above.
    setSizePolicy(QSizePolicy::Preferred, single ? QSizePolicy::Maximum : QSizePolicy::Preferred);
    for (QAction* a : {aParVis, aSingolo, aFormSel, tb1, tb2})
        if (single)
            a->setVisible(false);
    LayOut();
    // The list has to be filled before Reload, because SelectOutcome looks the pupil's id up among
    // its items and would find nothing in an empty list.
    if (single)
        LoadOrRefuseEntry([this] { FillOutcomeList(); });
    Reload();
}

// ---- loading ------------------------------------------------------------------------------------------------------

std::shared_ptr<TRecFin> TfrqovCarFin::RecordAt(int row) const
{
    // Null when the row has no record cell or the cell holds no record, so callers test the result
    // before using it.
    const auto cell = PupilRecordCell(row);
    return cell ? grGrid->Objects<TRecFin>(cell->X, cell->Y) : nullptr;
}

void TfrqovCarFin::LoadData()
{
    grGrid->Modificato = false;
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    // Each situation's outcome: the first row of it.
    QHash<int, TRecFin> stored;
    // Adds the rows of the open data set to stored. It runs once per situation against the
    // database and once in total for the file, so it must not clear what earlier runs gathered.
    const auto read = [&] {
        RequireFields(*scdSitDati, {QStringLiteral("iSitId"), QStringLiteral("iPosFinId"),
                                    QStringLiteral("sStaFinDettSDesc")});
        TField* sit = scdSitDati->FieldByName(QStringLiteral("iSitId"));
        TField* id = scdSitDati->FieldByName(QStringLiteral("iPosFinId"));
        TField* desc = scdSitDati->FieldByName(QStringLiteral("sStaFinDettSDesc"));
        for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
            // The first row wins: if situation 7 comes with outcome 3 and then with outcome 5, 3
            // is kept.
            if (stored.contains(sit->AsInteger()))
                continue;
            TRecFin rec;
            rec.iPosFinId = id->IsNull() ? 0 : id->AsInteger();
            rec.sStaFinDettSDesc = desc->AsString();
            stored.insert(sit->AsInteger(), rec);
        }
    };
    scdSitDati->Close();
    if (IsSegreteria()) {
        // The statement takes the situation alone, not the class session as ReadStoredRows gives it.
        QSet<int> done;
        // One query per distinct situation. A row with situation 0 has nothing to ask for, and a
        // situation that appears on two rows is asked for once.
        ForEachPupilRow([&](int, int sit) {
            if (sit == 0 || done.contains(sit))
                return;
            done.insert(sit);
            scdSitDati->Params().ParamByName(QStringLiteral("iSitId")).SetAsInteger(sit);
            ReadSitDati(read);
        });
    } else {
        // The file is read once and the situations found in memory.
        ReadSitDati(read);
    }
    ForEachPupilRow([&](int r, int sit) {
        // A situation without a stored row gets a default-constructed record, so the picker, the
        // key handler and the saves still find one to work on.
        auto rec = std::make_shared<TRecFin>(stored.value(sit));
        if (Single()) {
            grGrid->SetObjects(0, 0, rec);
            SelectOutcome(rec->iPosFinId);
        } else {
            grGrid->SetObjects(1, r, rec);
            grGrid->SetCells(1, r, rec->sStaFinDettSDesc);
        }
    });
    // Filling the cells is not an edit, so the mark is cleared again after the last row.
    grGrid->Modificato = false;
}

void TfrqovCarFin::SelectOutcome(int posFinId)
{
    const QSignalBlocker block(cbEsito);
    // An id that is not in the list gives index -1, which shows no choice. TakeChoice then leaves
    // the record alone, so a stored outcome that the list no longer offers is kept on saving.
    cbEsito->setCurrentIndex(cbEsito->findData(posFinId));
}

void TfrqovCarFin::TakeChoice(TRecFin& rec) const
{
    const int index = cbEsito->currentIndex();
    if (index < 0)
        return;
    // Id and description come from the same entry and must change together: the database save
    // writes the id, the class grid shows the description.
    rec.iPosFinId = cbEsito->itemData(index).toInt();
    rec.sStaFinDettSDesc = cbEsito->itemText(index);
}

// ---- saving -------------------------------------------------------------------------------------------------------

void TfrqovCarFin::SaveToDatabase()
{
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    const auto update = [this](int sit, const TRecFin& rec) {
        // 0 means no outcome and goes to the database as NULL, the value LoadData turns back into
        // 0.
        qquUpd->Params().ParamByName(QStringLiteral("iPosFinId")).Value =
            rec.iPosFinId == 0 ? VarNull() : QVariant(rec.iPosFinId);
        qquUpd->Params().ParamByName(QStringLiteral("iSitId")).SetAsInteger(sit);
        RunInTransaction([&] { qquUpd->ExecSQL(); });
    };
    // Writes each pupil row that has a record, changed or not. In the single layout the list's
    // choice goes into the record first, since until then it exists in cbEsito alone.
    ForEachPupilRow([&](int row, int sit) {
        const auto rec = RecordAt(row);
        if (!rec)
            return;
        if (Single())
            TakeChoice(*rec);
        update(sit, *rec);
    });
    // Cleared last: if an update throws, the mark stays set and the user can save again. Repeating
    // an update that already went through does no harm, as it sets the same value.
    grGrid->Modificato = false;
}

void TfrqovCarFin::SaveToFiles()
{
    TClientDataSet& ds = *scdSitDati;
    // A filter left on would hide rows from the delete pass below, and old rows would then stay
    // beside the new ones.
    ds.Close();
    ds.SetFilter({});
    ds.SetFiltered(false);
    struct Place {
        int sit;
        std::shared_ptr<TRecFin> rec;
    };
    std::vector<Place> places;
    // The situations whose old rows are deleted. A situation that is not shown here is not in the
    // set, so its rows stay in the file.
    QSet<int> covered;
    if (Single()) {
        if (const auto rec = RecordAt(0)) {
            places.push_back({Session.SitId, rec});
            covered.insert(Session.SitId);
        }
    } else {
        for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
            const int sit = PupilSitId(r);
            if (sit == 0)
                continue;
            covered.insert(sit);
            if (const auto rec = RecordAt(r))
                places.push_back({sit, rec});
        }
    }
    // A copy of the single pupil's record with the list's choice. The steps write from the copy
    // and commit alone changes the record, which may be shared with the class window, so a save
    // that fails earlier leaves it untouched.
    std::optional<TRecFin> chosen;
    FileSave steps;
    steps.check = [&] {
        RequireFields(ds, OutcomeFileColumns());
        if (Single() && !places.empty()) {
            chosen = *places.front().rec;
            TakeChoice(*chosen);
        }
    };
    steps.replace = [&] {
        TField* fSit = ds.FieldByName(QStringLiteral("iSitId"));
        ds.First();
        // Delete makes the following row current, so Next is called only when nothing was deleted;
        // calling it both times would skip a row. Of situations 7, 7, 9 with 7 covered, both 7s go
        // and 9 stays.
        while (!ds.Eof()) {
            if (covered.contains(fSit->AsInteger()))
                ds.Delete();
            else
                ds.Next();
        }
        for (const Place& place : places) {
            const TRecFin& rec = chosen ? *chosen : *place.rec;
            // The class writes only the pupils with an outcome; the single pupil's row is written in any case.
            if (!Single() && rec.sStaFinDettSDesc.trimmed().isEmpty())
                continue;
            // The old row is already gone, so a pupil skipped above ends with no row in the file,
            // which is how a cleared outcome is stored for the class.
            ds.Append();
            fSit->SetAsInteger(place.sit);
            ds.FieldByName(QStringLiteral("iPosFinId"))->SetAsInteger(rec.iPosFinId);
            ds.FieldByName(QStringLiteral("sStaFinDettSDesc"))->SetAsString(rec.sStaFinDettSDesc);
            ds.FieldByName(QStringLiteral("iClsId"))->SetAsInteger(Session.ClsId);
            ds.Post();
        }
    };
    steps.commit = [&] {
        if (chosen)
            *places.front().rec = *chosen;
    };
    SaveThroughFile(ds, steps);
}

// ---- the class window ---------------------------------------------------------------------------------------------

void TfrqovCarFin::LoadFromClassWindow()
{
    TfrqovCarBs::LoadFromClassWindow();
    TqurStringGrid* classGrid = ClassPupilGrid(9);
    // The class grid keeps the record in column 1 of the pupil's row. If the grid or the record is
    // missing, the window loads the outcome itself.
    const auto shared = classGrid ? classGrid->Objects<TRecFin>(1, ClassRow1) : nullptr;
    if (!shared) {
        LoadData();
        return;
    }
    // The class window's record itself: both windows show the same outcome.
    grGrid->SetObjects(0, 0, shared);
    SelectOutcome(shared->iPosFinId);
    grGrid->Modificato = false;
}

void TfrqovCarFin::CopyToClassWindow()
{
    TqurStringGrid* classGrid = ClassPupilGrid(9);
    if (!classGrid)
        return;
    const auto rec = classGrid->Objects<TRecFin>(1, ClassRow1);
    if (!rec)
        return;
    // With nothing chosen the record stays as it was, and the cell is simply rewritten with the
    // same description.
    TakeChoice(*rec);
    classGrid->SetCells(1, ClassRow1, rec->sStaFinDettSDesc);
}

// ---- handlers -----------------------------------------------------------------------------------------------------

void TfrqovCarFin::aFormSelExecute()
{
    TfrqovCarBs::aFormSelExecute();
    if (Single())
        return;
    const auto rec = RecordAt(grGrid->Row());
    TfmqovSelItem* picker = TfmqovSelItem::ForGrid(this, grGrid);
    // Hands over the outcome of the grid's current row, or 0 for none.
    picker->CurrentId = rec ? rec->iPosFinId : 0;
    picker->PrepareList(25);
    picker->show();
}

void TfrqovCarFin::grGridKeyPress(QChar& key)
{
    // The callback empties the record and reports whether there was one. Both fields must go: the
    // id of 0 makes the database save write NULL, the empty description makes the class file save
    // leave the row out.
    ClearPupilCell(key, [this](int row) {
        const auto rec = RecordAt(row);
        if (!rec)
            return false;
        rec->iPosFinId = 0;
        rec->sStaFinDettSDesc.clear();
        return true;
    });
}

void TfrqovCarFin::cbEsitoChange()
{
    // Marks the change only; the record takes the choice at the save or in CopyToClassWindow.
    grGrid->Modificato = true;
}

void TfrqovCarFin::SetReadOnly(bool readOnly)
{
    // Taken out whatever readOnly says: ending read-only must not open the cells to typing.
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));
    aSave->setEnabled(!readOnly);
    aFormSel->setEnabled(!readOnly);
    // A list over an unread outcome takes no choice either.
    cbEsito->setEnabled(!readOnly);
}

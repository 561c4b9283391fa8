/*
 * Loads, shows and saves one written judgement per pupil for the current class session, in a grid
 * column for the class or in a memo for a single pupil. LoadData hangs a TRecGdz with the text
 * lines and the stored key on the pupil's cell; the key tells a save whether a judgement already
 * exists. In the single layout the typed text stays in the memo until a save or CopyToClassWindow
 * moves it into the record, which may be the class window's own. A database save deletes, updates
 * or inserts per pupil, while a file save replaces this session's rows of the pupils shown.
 */
#include "grading/qovRCarGdz.h"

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
#include "platform/ui/CharRefusal.h"

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The columns SaveToFiles fills in a row it appends; LoadData needs just four of them.
QStringList JudgementFileColumns()
{
    return {QStringLiteral("iGdzId"),       QStringLiteral("iSitId"),       QStringLiteral("iClsSesId"),
            QStringLiteral("iClsId"),       QStringLiteral("iAnsSesDwgId"), QStringLiteral("bGdzGiudizio"),
            QStringLiteral("dInsert"),      QStringLiteral("dStart"),       QStringLiteral("dEnd")};
}

QStringList JudgementLines(const QString& text)
{
    // Splitting an empty text would give a list with one empty line, not an empty list.
    if (text.isEmpty())
        return {};
    // The pair stands first in the pattern, so that it counts as one break: "A\r\nB" gives A and
    // B. With \r tried first it would give A, an empty line and B.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// The stored form, with CRLF between lines, for both the database and the file. JudgementLines
// takes it apart again on loading.
QString JudgementText(const TRecGdz& rec)
{
    return rec.bGdzGiudizio.join(QStringLiteral("\r\n"));
}

// The form shown in a grid cell, with a plain line feed between lines.
QString JudgementCell(const TRecGdz& rec)
{
    return rec.bGdzGiudizio.join(u'\n');
}

}  // namespace

TfrqovCarGdz::TfrqovCarGdz(QWidget* parent) : TfrqovCarBs(parent)
{
    meGiudizio = new QPlainTextEdit(paMain);
    meGiudizio->setObjectName(QStringLiteral("meGiudizio"));
    meGiudizio->hide();
    MainLayout()->addWidget(meGiudizio, 1);
    connect(meGiudizio, &QPlainTextEdit::textChanged, this, [this] {
        // Runs on each change of the text, also while ShowMemo fills the memo; m_showing holds
        // back the modified mark alone.
        CharRefusal::KeepWin1252(meGiudizio);
        if (!m_showing)
            meGiudizioChange();
    });
    grGrid->OnKeyPress = [this](QObject*, QChar& key) { grGridKeyPress(key); };
}

TfrqovCarGdz::~TfrqovCarGdz() = default;

QString TfrqovCarGdz::LoadSql()
{
    // A judgement row carries iAnsSesDwgId but takes its class session from the join: the session
    // of the pupil's class with the same iAnsSesDwgId. The parameters then narrow the result to
    // one class session and one situation.
    return QStringLiteral(
        "SELECT   TGdz.iGdzId,   TGdz.iSitId,   TClsSes.iClsSesId,   TGdz.iAnsSesDwgId,   TGdz.bGdzGiudizio,   "
        "TGdz.dInsert,   TGdz.dStart,   TGdz.dEnd,   TClsSes.iClsId FROM TGdz_Giudizi TGdz   INNER JOIN "
        "TSit_Situazioni TSit ON (TSit.iSitId = TGdz.iSitId)   INNER JOIN TClsPst TClsPst      ON (TClsPst.iClsPstId "
        "= TSit.iClsPstId)   INNER JOIN TClsSes TClsSes      ON (TClsSes.iClsId = TClsPst.iClsId) AND               "
        "                       (TClsSes.iAnsSesDwgId = TGdz.iAnsSesDwgId) WHERE (TClsSes.iClsSesId=:iClsSesId AND "
        "TSit.iSitId=:iSitId)");
}

bool TfrqovCarGdz::IsJudgementEmpty(const TRecGdz& rec)
{
    // Blank lines and spaces count as empty: the lines "" and "  " join to a text that trims to
    // nothing. Such a judgement is deleted from the database, or left out of the file by the class
    // save.
    return JudgementText(rec).trimmed().isEmpty();
}

// ---- preparation --------------------------------------------------------------------------------------------------

void TfrqovCarGdz::BindDataSets()
{
    if (Mode() != QLatin1String("Scrutinio")) {
        BindStatements(LoadSql());
    } else {
        // Closed and emptied of filter, parameters and command text first, so that nothing of an
        // earlier binding acts on the file.
        scdSitDati->Close();
        scdSitDati->Params().Clear();
        scdSitDati->SetFilter({});
        scdSitDati->SetFiltered(false);
        scdSitDati->SetCommandText({});
        TdmqovActivations* act = dmqovActivations();
        scdSitDati->SetFileName(act ? act->WorkFile(QStringLiteral("ClsGdz.xml")) : QStringLiteral("ClsGdz.xml"));
    }
    // The key is drawn inside the INSERT, so the program does not learn it from the statement.
    // qquFnd finds the new row again by situation and iAnsSesDwgId.
    qquIns->SetSQL(QStringLiteral(
        "INSERT INTO TGdz_Giudizi (iGdzId, iSitId, iAnsSesDwgId, bGdzGiudizio, dInsert, dStart, dEnd) VALUES "
        "((SELECT L_iCntId FROM PYSetGetId('TGDZ_GIUDIZI', 0)), :iSitId, :iAnsSesDwgId, :bGdzGiudizio, :dInsert, "
        ":dStart, :dEnd)"));
    // Changes the text alone; the dates stay as they were inserted.
    qquUpd->SetSQL(QStringLiteral("UPDATE TGDZ_GIUDIZI SET bGdzGiudizio=:bGdzGiudizio WHERE iGdzId=:iGdzId"));
    qquDel->SetSQL(QStringLiteral("DELETE FROM TGDZ_GIUDIZI WHERE iGdzId=:iGdzId"));
    qquFnd->SetSQL(QStringLiteral(
        "SELECT Gdz.iGdzId FROM TGdz_Giudizi Gdz WHERE Gdz.iSitId=:iSitId AND Gdz.iAnsSesDwgId=:iAnsSesDwgId"));
}

void TfrqovCarGdz::LayOut()
{
    LayOutPupilColumn(QStringLiteral("Giudizio"), 300);
}

void TfrqovCarGdz::Prepare(int kind)
{
    TfrqovCarBs::Prepare(kind);
    SaveQuestion = QStringLiteral("Confermi il salvataggio dei giudizi?");
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));
    paMedia->hide();
    laMedia->hide();
    const bool single = Single();
    BindDataSets();
    meGiudizio->setVisible(single);
    spHelp->setVisible(!single);
    aFormSel->setVisible(!single);
    if (single)
        for (QAction* a : {aParVis, tb1, tb2})
            a->setVisible(false);
    LayOut();
    // Comes last, because loading needs the data sets bound and the column laid out above.
    Reload();
}

// ---- loading ------------------------------------------------------------------------------------------------------

std::shared_ptr<TRecGdz> TfrqovCarGdz::RecordAt(int row) const
{
    const auto cell = PupilRecordCell(row);
    return cell ? grGrid->Objects<TRecGdz>(cell->X, cell->Y) : nullptr;
}

void TfrqovCarGdz::ShowMemo(const TRecGdz& rec)
{
    // setPlainText emits textChanged before it returns. Without the flag, merely showing a stored
    // judgement would mark the window as modified.
    m_showing = true;
    meGiudizio->setPlainText(rec.bGdzGiudizio.join(u'\n'));
    m_showing = false;
}

void TfrqovCarGdz::LoadData()
{
    grGrid->Modificato = false;
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    // The class session's judgement of each situation: its first row.
    QHash<int, TRecGdz> stored;
    // Gathers the judgements into stored and can run more than once, so it adds and does not
    // clear.
    const auto read = [&] {
        RequireFields(*scdSitDati, {QStringLiteral("iGdzId"), QStringLiteral("iSitId"), QStringLiteral("iClsSesId"),
                                    QStringLiteral("bGdzGiudizio")});
        TField* fId = scdSitDati->FieldByName(QStringLiteral("iGdzId"));
        TField* fSit = scdSitDati->FieldByName(QStringLiteral("iSitId"));
        TField* fSes = scdSitDati->FieldByName(QStringLiteral("iClsSesId"));
        TField* fText = scdSitDati->FieldByName(QStringLiteral("bGdzGiudizio"));
        for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
            const int sit = fSit->AsInteger();
            // Rows of other class sessions are passed over, and the first row of a situation wins.
            // In session 12, the rows (11, "A"), (12, "B") and (12, "C") of one situation give
            // "B".
            if (fSes->AsInteger() != Session.ClsSesId || stored.contains(sit))
                continue;
            TRecGdz rec;
            rec.iSitId = sit;
            // A key of 0 means not stored yet: the next save treats the judgement as new.
            rec.iGdzId = fId->IsNull() ? 0 : fId->AsInteger();
            rec.bGdzGiudizio = JudgementLines(fText->AsString());
            stored.insert(sit, rec);
        }
    };
    if (Single()) {
        // ReadStoredRows walks the grid's data rows; the single pupil has one situation.
        scdSitDati->Close();
        // The file binding has no parameters; there the session test in read and the lookup by
        // situation pick the row.
        if (IsSegreteria()) {
            scdSitDati->Params().ParamByName(QStringLiteral("iClsSesId")).SetAsInteger(Session.ClsSesId);
            scdSitDati->Params().ParamByName(QStringLiteral("iSitId")).SetAsInteger(Session.SitId);
        }
        ReadSitDati(read);
    } else {
        ReadStoredRows(read, [this](int row) { return PupilSitId(row); });
    }
    ForEachPupilRow([&](int r, int sit) {
        // A pupil without a stored judgement gets a default-constructed record, so that a text
        // entered later has a place to go.
        auto rec = std::make_shared<TRecGdz>(stored.value(sit));
        if (Single()) {
            grGrid->SetObjects(0, 0, rec);
            ShowMemo(*rec);
        } else {
            grGrid->SetObjects(1, r, rec);
            grGrid->SetCells(1, r, JudgementCell(*rec));
        }
    });
    grGrid->Modificato = false;
}

// ---- saving -------------------------------------------------------------------------------------------------------

void TfrqovCarGdz::SaveToDatabase()
{
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    const std::pair<QVariant, QVariant> dates = YearDates();
    const auto param = [](TSQLQuery* q, const char* name) -> TParam& {
        return q->Params().ParamByName(QString::fromLatin1(name));
    };
    const auto write = [&](int sit, TRecGdz& rec) {
        // Key and text decide together: a key without text deletes, a key with text updates, text
        // without a key inserts, and with neither there is nothing to do.
        const bool empty = IsJudgementEmpty(rec);
        if (rec.iGdzId != 0 && empty) {
            param(qquDel, "iGdzId").SetAsInteger(rec.iGdzId);
            RunInTransaction([&] { qquDel->ExecSQL(); });
            // Gone from the database: a text typed later is a new judgement.
            rec.iGdzId = 0;
        } else if (rec.iGdzId != 0) {
            param(qquUpd, "bGdzGiudizio").Value = JudgementText(rec);
            param(qquUpd, "iGdzId").SetAsInteger(rec.iGdzId);
            RunInTransaction([&] { qquUpd->ExecSQL(); });
        } else if (!empty) {
            param(qquIns, "iSitId").SetAsInteger(sit);
            param(qquIns, "iAnsSesDwgId").SetAsInteger(Session.AnsSesDwgId);
            param(qquIns, "bGdzGiudizio").Value = JudgementText(rec);
            param(qquIns, "dInsert").Value = dates.first;
            param(qquIns, "dStart").Value = dates.first;
            param(qquIns, "dEnd").Value = dates.second;
            // The lookup takes the same two values as the insert, or it would not find the new
            // row. The key it brings back makes the next save an update instead of a second
            // insert.
            param(qquFnd, "iSitId").SetAsInteger(sit);
            param(qquFnd, "iAnsSesDwgId").SetAsInteger(Session.AnsSesDwgId);
            rec.iGdzId = InsertAndReadKey();
            rec.iSitId = sit;
        }
    };
    ForEachPupilRow([&](int row, int sit) {
        const auto rec = RecordAt(row);
        if (!rec)
            return;
        // The memo holds the latest text, so it goes into the record before write looks at whether
        // the judgement is empty.
        if (Single())
            rec->bGdzGiudizio = JudgementLines(meGiudizio->toPlainText());
        write(sit, *rec);
    });
    // Reached only if no statement threw; otherwise the mark stays set and the changes still count
    // as unsaved.
    grGrid->Modificato = false;
}

void TfrqovCarGdz::SaveToFiles()
{
    TClientDataSet& ds = *scdSitDati;
    ds.Close();
    // A filter would hide rows from both the search for the highest key and the delete pass below.
    ds.SetFilter({});
    ds.SetFiltered(false);
    // The text is kept apart from the record, so that the memo's content reaches a record,
    // possibly the class window's, in commit and not before.
    struct Place {
        int sit;
        std::shared_ptr<TRecGdz> rec;
        QStringList text;  // what is written
    };
    std::vector<Place> places;
    QSet<int> covered;
    if (Single()) {
        if (const auto rec = RecordAt(0)) {
            covered.insert(Session.SitId);
            // The single pupil is listed even with an empty text, so a row is written in that case
            // too.
            places.push_back({Session.SitId, rec, JudgementLines(meGiudizio->toPlainText())});
        }
    } else {
        for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
            const int sit = PupilSitId(r);
            const auto rec = RecordAt(r);
            if (sit == 0 || !rec)
                continue;
            // Covered before the text is tested: an emptied judgement loses its old row and gets
            // no new one. A row without a record is not covered, and its stored judgement stays.
            covered.insert(sit);
            if (!IsJudgementEmpty(*rec))
                places.push_back({sit, rec, rec->bGdzGiudizio});
        }
    }
    // Shared by the steps, which have to run in the order check, replace, commit: check reads the
    // dates that replace writes, and replace collects the keys that commit hands out.
    QVariant start, end;
    std::vector<int> keys;
    FileSave steps;
    steps.check = [&] {
        RequireFields(ds, JudgementFileColumns());
        ReadValidity(start, end);
    };
    steps.replace = [&] {
        TField* fId = ds.FieldByName(QStringLiteral("iGdzId"));
        TField* fSit = ds.FieldByName(QStringLiteral("iSitId"));
        TField* fSes = ds.FieldByName(QStringLiteral("iClsSesId"));
        // New keys above every key of the file, so that no two rows share one.
        int highest = 0;
        // Counted over the rows of all sessions and before the delete pass. With keys 4, 9 and 6
        // the new judgements get 10, 11 and so on, even if row 9 is deleted below.
        for (ds.First(); !ds.Eof(); ds.Next())
            highest = std::max(highest, fId->IsNull() ? 0 : fId->AsInteger());
        // Only this session's rows of the situations shown: other terms' judgements stay.
        ds.First();
        // Delete brings up the following row by itself, so Next belongs to the other branch alone.
        while (!ds.Eof()) {
            if (fSes->AsInteger() == Session.ClsSesId && covered.contains(fSit->AsInteger()))
                ds.Delete();
            else
                ds.Next();
        }
        for (const Place& place : places) {
            // A stored judgement keeps its key although its row is deleted and appended anew; a
            // new one takes the next free number.
            const int id = place.rec->iGdzId != 0 ? place.rec->iGdzId : ++highest;
            ds.Append();
            fId->SetAsInteger(id);
            fSit->SetAsInteger(place.sit);
            fSes->SetAsInteger(Session.ClsSesId);
            ds.FieldByName(QStringLiteral("iClsId"))->SetAsInteger(Session.ClsId);
            ds.FieldByName(QStringLiteral("iAnsSesDwgId"))->SetAsInteger(Session.AnsSesDwgId);
            ds.FieldByName(QStringLiteral("bGdzGiudizio"))->SetAsString(place.text.join(QStringLiteral("\r\n")));
            ds.FieldByName(QStringLiteral("dInsert"))->SetAsVariant(start);
            ds.FieldByName(QStringLiteral("dStart"))->SetAsVariant(start);
            ds.FieldByName(QStringLiteral("dEnd"))->SetAsVariant(end);
            ds.Post();
            // One key per place, in the same order, because commit pairs them by index. A place
            // skipped in this loop would shift the keys of those after it.
            keys.push_back(id);
        }
    };
    steps.commit = [&] {
        // Records without a key now carry the one in the file, so a second save writes the same
        // key again instead of a new one.
        for (size_t i = 0; i < places.size(); ++i) {
            places[i].rec->iGdzId = keys[i];
            places[i].rec->iSitId = places[i].sit;
            places[i].rec->bGdzGiudizio = places[i].text;
        }
    };
    SaveThroughFile(ds, steps);
}

// ---- the class window ---------------------------------------------------------------------------------------------

void TfrqovCarGdz::LoadFromClassWindow()
{
    TfrqovCarBs::LoadFromClassWindow();
    TqurStringGrid* classGrid = ClassPupilGrid(8);
    // The class grid keeps the record in column 1 of the pupil's row; if the grid or the record is
    // missing, the window reads the stored judgement itself.
    const auto shared = classGrid ? classGrid->Objects<TRecGdz>(1, ClassRow1) : nullptr;
    if (!shared) {
        LoadData();
        return;
    }
    // The class window's record itself: both windows show the same judgement.
    grGrid->SetObjects(0, 0, shared);
    ShowMemo(*shared);
    grGrid->Modificato = false;
}

void TfrqovCarGdz::CopyToClassWindow()
{
    TqurStringGrid* classGrid = ClassPupilGrid(8);
    if (!classGrid)
        return;
    const auto rec = classGrid->Objects<TRecGdz>(1, ClassRow1);
    if (!rec)
        return;
    // Changes the class window's record and its cell together, so that a later save there writes
    // the text its grid shows.
    rec->bGdzGiudizio = JudgementLines(meGiudizio->toPlainText());
    classGrid->SetCells(1, ClassRow1, JudgementCell(*rec));
}

// ---- handlers -----------------------------------------------------------------------------------------------------

void TfrqovCarGdz::aFormSelExecute()
{
    TfrqovCarBs::aFormSelExecute();
    if (Single())
        return;
    const auto rec = RecordAt(grGrid->Row());
    TfmqovSelItem* picker = TfmqovSelItem::ForGrid(this, grGrid);
    // The picker starts from the current row's text, or from an empty memo if the row has no
    // record.
    picker->meNota->setPlainText(rec ? rec->bGdzGiudizio.join(u'\n') : QString());
    picker->PrepareList(23);
    picker->show();
}

void TfrqovCarGdz::grGridKeyPress(QChar& key)
{
    // The callback's result tells whether the row had a judgement record to clear.
    ClearPupilCell(key, [this](int row) {
        const auto rec = RecordAt(row);
        if (!rec)
            return false;
        // The identifiers stay, as when the picker empties the text: the next database save deletes the stored row.
        rec->bGdzGiudizio.clear();
        return true;
    });
}

void TfrqovCarGdz::meGiudizioChange()
{
    // Sets the mark only; the text stays in the memo until a save or CopyToClassWindow reads it.
    grGrid->Modificato = true;
}

void TfrqovCarGdz::SetReadOnly(bool readOnly)
{
    // Direct typing stays off in both states: the class cells are filled through the picker.
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));
    aSave->setEnabled(!readOnly);
    aFormSel->setEnabled(!readOnly);
    // A memo over an unread judgement takes no typing either.
    meGiudizio->setReadOnly(readOnly);
}

/*
 * Lists a class's debts one per row, lets the teacher change outcome, check date and note through
 * the item picker, and writes the changes back to the debts file. LoadData reads the file once,
 * joins it to the pupils of the class and keeps, beside each grid row, a Source with the debt's
 * place in the file, its identity and the values it had. SaveToFiles compares the debt records
 * held by the grid with those Sources and touches only the rows that differ. Grid rows and
 * m_sources run in step, so both must be rebuilt together.
 */
#include "grading/qovRCarDeb1.h"

#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUDebtShortTexts.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/FormatSettings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QFileInfo>
#include <QHash>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Column 0 holds the pupil record, the subject column the subject record and the outcome column
// the debt record; the check and note columns hold text only. The outcome, check and note columns
// must stay adjacent and in this order, since the picker tests them as a range.
constexpr int kColSubject = 1;
constexpr int kColOutcome = 2;
constexpr int kColCheck = 3;
constexpr int kColNote = 4;

// The columns that name a debt's row in the file; a row is written only while they still hold what was loaded.
const char* const kIdentity[] = {"iDebId", "iAnaId", "iMatId", "iAnsId", "iSitId", "iClsId"};

// The columns the frame cannot do without: the pupil and subject it reads, the four it writes. A debts file without
// one of them is refused at load and at save.
QStringList DebtFileFields()
{
    return {"iAnaId", "iMatId", "iDesDedId", "sDedLDesc", "dDebVer", "bDebNota"};
}

// A column the file lacks reads as empty text, so optional columns need no test by the caller.
QString DebText(TDataSet& ds, const char* name)
{
    TField* f = ds.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// A missing column and a null value both give 0, which the rest of the code takes as "not set".
qint32 Int(TDataSet& ds, const char* name)
{
    TField* f = ds.FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// 0 stands for "no date", whether the column is missing or null; saving turns it back into a null.
double Date(TDataSet& ds, const char* name)
{
    TField* f = ds.FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsDateTime() : 0;
}

// A missing column still adds an invalid value, so the list always has one entry per kIdentity
// name and two lists compare position by position.
QVariantList Identity(TDataSet& ds)
{
    QVariantList values;
    for (const char* name : kIdentity) {
        TField* f = ds.FindField(QString::fromLatin1(name));
        values.append(f ? f->AsVariant() : QVariant());
    }
    return values;
}

// The two-character break comes first in the pattern, so "a\r\nb" gives two lines and not three.
// Empty text gives no lines at all, where split alone would give one empty line.
QStringList NoteLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// The one form in which notes are compared and written. A note read with bare "\n" breaks has its
// baseline built through here as well, so the difference in breaks alone does not count as a
// change.
QString NoteText(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

EQzError ChangedFile(const QString& path)
{
    return EQzError(
        QStringLiteral("Il file \"%1\" è cambiato dopo il caricamento dei debiti: ricaricare la finestra.").arg(path));
}

QString CheckText(double date)
{
    return date != 0 ? DateToStr(date) : QString();
}

}  // namespace

TfrqovCarDeb1::TfrqovCarDeb1(QWidget* parent) : TfrqovCarBs(parent)
{
    scdAlu = new TClientDataSet(this);
    scdAlu->setObjectName(QStringLiteral("scdAlu"));
    scdDeb = new TClientDataSet(this);
    scdDeb->setObjectName(QStringLiteral("scdDeb"));
}

TfrqovCarDeb1::~TfrqovCarDeb1() = default;

// Cell editing is switched off because the grid's texts are only a view: saving reads the debt
// records behind them, and a typed text would never reach the file.
void TfrqovCarDeb1::Prepare(int kind)
{
    TfrqovCarBs::Prepare(kind);
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));
    paMedia->hide();
    SaveQuestion = QStringLiteral("Confermi il salvataggio dei debiti?");
    LoadOrRefuseEntry([this] { LoadData(); });
}

// Works in two passes: the debts are first gathered by pupil, then the class list, sorted by
// surname and name, decides which of them are shown and in what order. A pupil without debts gets
// no row, and debts of pupils outside the class are dropped. Throws when the debts file lacks a
// required column.
void TfrqovCarDeb1::LoadData()
{
    grGrid->Modificato = false;
    m_sources.clear();
    TdmqovActivations* act = dmqovActivations();
    const auto work = [act](const QString& name) { return act ? act->WorkFile(name) : name; };

    // Holds a debt between the two passes, since its grid row is known only once the class list is
    // read.
    struct Row {
        Source source;
        std::shared_ptr<TRecMat> subject;
        std::shared_ptr<TRecDeb> debt;
        qint32 sitId = 0;
        qint32 ansId = 0;
    };
    QHash<qint32, std::vector<Row>> byPupil;
    {
        Cursors::ScopedOverride hourglass(Qt::WaitCursor);
        // The debts are read once, in file order, and kept by pupil; each row remembers where it stands.
        scdDeb->Close();
        scdDeb->SetFileName(work(QStringLiteral("ClsDeb.xml")));
        // No filter and no index: the loop's counter is the row's place in the file only if the
        // records come in plain file order.
        scdDeb->SetFiltered(false);
        scdDeb->SetIndexFieldNames(QString());
        scdDeb->Open();
        try {
            RequireFields(*scdDeb, DebtFileFields());
        } catch (...) {
            // The dataset is closed before the error goes on, so a refused file is not left open.
            scdDeb->Close();
            throw;
        }
        TField* fAna = scdDeb->FieldByName(QStringLiteral("iAnaId"));
        int fileRow = 0;
        for (scdDeb->First(); !scdDeb->Eof(); scdDeb->Next(), ++fileRow) {
            Row row;
            row.source.fileRow = fileRow;
            row.source.identity = Identity(*scdDeb);
            row.subject = std::make_shared<TRecMat>();
            row.subject->iId = Int(*scdDeb, "iMatId");
            row.subject->sMatSDesc = DebText(*scdDeb, "sMatSDesc");
            row.subject->sMatLDesc = DebText(*scdDeb, "sMatLDesc");
            row.subject->sMatCodUser = DebText(*scdDeb, "sMatCodUser");
            auto debt = std::make_shared<TRecDeb>();
            InitRecDeb(*debt, false);
            debt->iDebId = Int(*scdDeb, "iDebId");
            debt->iMatId = row.subject->iId;
            debt->dDebAttr = Date(*scdDeb, "dDebAttr");
            debt->dDebVer = Date(*scdDeb, "dDebVer");
            debt->iDtpDtdId = Int(*scdDeb, "iDtpDtdId");
            debt->sDtdLDesc = DebText(*scdDeb, "sDtdLDesc");
            debt->iDesDedId = Int(*scdDeb, "iDesDedId");
            debt->sDedLDesc = DebText(*scdDeb, "sDedLDesc");
            debt->iAnaId_Attr = Int(*scdDeb, "iAnaId_Attr");
            debt->sDocAttr = DebText(*scdDeb, "sDocAttr");
            debt->iAnaId_Ver = Int(*scdDeb, "iAnaId_Ver");
            debt->sDocVer = DebText(*scdDeb, "sDocVer");
            // Only the value 1 counts as sufficient; null, a missing column or any other number
            // does not.
            debt->iDesSufficiente = Int(*scdDeb, "iDesSufficiente") == 1;
            debt->bDebNota = NoteLines(DebText(*scdDeb, "bDebNota"));
            row.debt = debt;
            row.source.iDesDedId = debt->iDesDedId;
            row.source.sDedLDesc = debt->sDedLDesc;
            row.source.dDebVer = debt->dDebVer;
            // The baseline goes through the same split and join as the record, so an untouched
            // note compares equal when saving.
            row.source.note = NoteText(debt->bDebNota);
            row.sitId = Int(*scdDeb, "iSitId");
            row.ansId = Int(*scdDeb, "iAnsId");
            byPupil[fAna->AsInteger()].push_back(std::move(row));
        }
        scdDeb->Close();
        // A pupil's debts go by ascending iAnsId, and those with the same one keep their file
        // order: years 8, 7, 8 at file rows 0, 1, 2 are shown as rows 1, 0, 2.
        for (auto& rows : byPupil)
            std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ansId < b.ansId; });
    }

    grGrid->nRowIntest = 1;
    grGrid->nColIntest = 2;
    grGrid->SetColCount(5);
    grGrid->SetRowCount(2);
    {
        Cursors::ScopedOverride hourglass(Qt::WaitCursor);
        scdAlu->Close();
        scdAlu->SetFileName(work(QStringLiteral("ClsAlu.xml")));
        scdAlu->SetIndexFieldNames(QStringLiteral("sAnaCognome;sAnaNome"));
        scdAlu->SetFilter(QStringLiteral("iClsId = ") + QString::number(Session.ClsId));
        scdAlu->SetFiltered(true);
        scdAlu->Open();
        int r = grGrid->nRowIntest;
        for (scdAlu->First(); !scdAlu->Eof(); scdAlu->Next()) {
            const auto found = byPupil.find(Int(*scdAlu, "iAnaId"));
            if (found == byPupil.end())
                continue;
            for (Row& row : *found) {
                // Each debt gets its own pupil record, because iSitId comes from the debt's row
                // and may differ between two debts of the same pupil.
                auto pupil = std::make_shared<TRecAna>();
                pupil->sPosReg = PosRegText(Int(*scdAlu, "iSitPosReg"));
                pupil->sAnaNome = DebText(*scdAlu, "sAnaNome");
                pupil->sAnaCognome = DebText(*scdAlu, "sAnaCognome");
                pupil->iAnaId = Int(*scdAlu, "iAnaId");
                pupil->iPstId = Int(*scdAlu, "iPstId");
                pupil->iSitId = row.sitId;
                // The grid starts with the heading and one data row, so it grows only from the
                // second debt on.
                if (r >= grGrid->RowCount())
                    grGrid->SetRowCount(r + 1);
                grGrid->SetCells(0, r, pupil->sAnaCognome + u' ' + pupil->sAnaNome);
                grGrid->SetObjects(0, r, pupil);
                grGrid->SetCells(kColSubject, r, row.subject->sMatLDesc);
                grGrid->SetObjects(kColSubject, r, row.subject);
                grGrid->SetCells(kColOutcome, r, row.debt->sDedLDesc);
                grGrid->SetObjects(kColOutcome, r, row.debt);
                grGrid->SetCells(kColCheck, r, CheckText(row.debt->dDebVer));
                grGrid->SetCells(kColNote, r,
                                 NoteText(row.debt->bDebNota).trimmed().isEmpty() ? QStringLiteral("No")
                                                                                  : QStringLiteral("Si"));
                // Pushed once per grid row and in the same order, which is what lets a grid row
                // find its Source by subtracting the heading rows. The move comes last because the
                // row's source is not used after it.
                m_sources.push_back(std::move(row.source));
                ++r;
            }
        }
        scdAlu->Close();
    }
    ApplyVisualParameters();
    WriteTitles();
    // Every text shows whole, also an outcome the teacher may still choose ("Non ancora verificato").
    QStringList outcomes;
    try {
        TClientDataSet esi;
        esi.SetFileName(work(QStringLiteral("DebEsi.xml")));
        if (QFileInfo::exists(esi.FileName())) {
            esi.Open();
            TField* desc = esi.FieldByName(QStringLiteral("sDedLDesc"));
            for (esi.First(); !esi.Eof(); esi.Next())
                outcomes.append(desc->AsString());
        }
    } catch (const std::exception&) {
        // The picker reports a file it cannot read; the column keeps its width.
    }
    grGrid->FitColumnWidth(kColSubject);
    grGrid->FitColumnWidth(kColOutcome, outcomes);
    grGrid->FitColumnWidth(kColCheck);
    grGrid->Modificato = false;
}

void TfrqovCarDeb1::WriteTitles()
{
    grGrid->SetCells(kColSubject, 0, QStringLiteral("Materia"));
    grGrid->SetCells(kColOutcome, 0, QStringLiteral("Esito"));
    grGrid->SetCells(kColCheck, 0, QStringLiteral("Data verifica"));
    grGrid->SetCells(kColNote, 0, QStringLiteral("Nota"));
}

// The subject, the debt's id and the outcome's text do not count, so a row naming only a subject
// is empty. A note of blanks alone counts as none. Saving removes a changed debt from the file
// when this holds.
bool TfrqovCarDeb1::IsDebtEmpty(const TRecDeb& debt)
{
    return debt.dDebAttr == 0 && debt.iDesDedId == 0 && debt.dDebVer == 0 && debt.iDtpDtdId == 0
        && debt.iAnaId_Attr == 0 && debt.iAnaId_Ver == 0 && NoteText(debt.bDebNota).trimmed().isEmpty();
}

// Gives -1 for the heading, for a row beyond the loaded debts, and also for a debt that a save has
// removed from the file.
int TfrqovCarDeb1::FileRowOf(int gridRow) const
{
    const int i = gridRow - grGrid->nRowIntest;
    return i >= 0 && i < static_cast<int>(m_sources.size()) ? m_sources[static_cast<size_t>(i)].fileRow : -1;
}

// The pointer goes into m_sources, so it is good only until the next load rebuilds that list.
TfrqovCarDeb1::Source* TfrqovCarDeb1::SourceOf(int gridRow)
{
    const int i = gridRow - grGrid->nRowIntest;
    return i >= 0 && i < static_cast<int>(m_sources.size()) ? &m_sources[static_cast<size_t>(i)] : nullptr;
}

// Compares just the four values this frame writes; a change to any other member of the record
// would not be saved.
bool TfrqovCarDeb1::Changed(const Source& source, const TRecDeb& debt)
{
    return debt.iDesDedId != source.iDesDedId || debt.sDedLDesc != source.sDedLDesc || debt.dDebVer != source.dDebVer
        || NoteText(debt.bDebNota) != source.note;
}

// Collects the changed rows, then hands SaveThroughFile three steps: check compares the file with
// what was loaded, replace edits the rows, commit brings the Sources up to date. Replace relies on
// the positions that check has verified, and commit on the new positions that replace has found.
void TfrqovCarDeb1::SaveToFiles()
{
    enum Action { Update, Remove, Restore };
    struct Change {
        Source* source;
        std::shared_ptr<TRecDeb> debt;
        Action action;
        int newRow = -1;
    };
    std::vector<Change> changes;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        Source* source = SourceOf(r);
        const auto debt = grGrid->Objects<TRecDeb>(kColOutcome, r);
        if (!source || !debt || !Changed(*source, *debt))
            continue;
        // A debt on file is removed if now empty and updated otherwise. One no longer on file is
        // restored if it has been filled again and its old values were kept; if still empty it
        // needs nothing.
        const bool empty = IsDebtEmpty(*debt);
        if (source->fileRow >= 0)
            changes.push_back({source, debt, empty ? Remove : Update});
        else if (!empty && !source->removedRow.isEmpty())
            changes.push_back({source, debt, Restore});
    }
    if (changes.empty()) {
        // Nothing differs from the file: it is left as it is.
        grGrid->Modificato = false;
        return;
    }

    TdmqovActivations* act = dmqovActivations();
    TClientDataSet& ds = *scdSitDati;
    // The dataset is reset to plain file order, without filter or index, because fileRow is used
    // below as a record number.
    ds.Close();
    ds.SetFileName(act ? act->WorkFile(QStringLiteral("ClsDeb.xml")) : QStringLiteral("ClsDeb.xml"));
    ds.SetFilter(QString());
    ds.SetFiltered(false);
    ds.SetIndexFieldNames(QString());

    TqovDebtShortTexts shortTexts;
    FileSave steps;
    steps.check = [&] {
        RequireFields(ds, DebtFileFields());
        // The short texts are loaded while checking, so that a failure to load them comes before
        // this code edits any row.
        shortTexts.Load([act](const QString& name) { return act ? act->WorkFile(name) : name; });
        // Every row to write must still be the debt it was loaded from.
        for (Change& c : changes) {
            if (c.action == Restore) {
                // A removed debt has no row to compare. Its kept values go back by position, so
                // the file must still have as many columns as when they were taken.
                if (c.source->removedRow.size() != ds.FieldCount())
                    throw ChangedFile(ds.FileName());
                continue;
            }
            if (c.source->fileRow >= ds.RecordCount())
                throw ChangedFile(ds.FileName());
            // fileRow counts from 0 and record numbers from 1: fileRow 4 is record 5.
            ds.SetRecNo(c.source->fileRow + 1);
            if (Identity(ds) != c.source->identity)
                throw ChangedFile(ds.FileName());
        }
    };
    steps.replace = [&] {
        // Rows are changed in place first; emptied debts are then deleted from the bottom up, so that the rows
        // still to be deleted keep their places. A row changes in the columns the teacher changed since the load;
        // a restored row holds what it held when it was removed, and changes where that differs from the debt.
        const auto write = [&](const Change& c) {
            const TRecDeb& d = *c.debt;
            // The values to compare against: those last loaded or saved for an update, those of
            // the row just put back for a restore. Comparing a restored row with the Source would
            // be wrong, as the Source describes the emptied debt.
            Source was = *c.source;
            if (c.action == Restore) {
                TField* ver = ds.FieldByName(QStringLiteral("dDebVer"));
                was.iDesDedId = Int(ds, "iDesDedId");
                was.sDedLDesc = DebText(ds, "sDedLDesc");
                was.dDebVer = ver->IsNull() ? 0 : ver->AsDateTime();
                was.note = DebText(ds, "bDebNota");
            }
            if (d.iDesDedId != was.iDesDedId) {
                ds.FieldByName(QStringLiteral("iDesDedId"))->SetAsInteger(d.iDesDedId);
                // The outcome's short description, where the file keeps one, is the chosen outcome's.
                shortTexts.WriteOutcome(ds, d.iDesDedId);
            }
            if (d.sDedLDesc != was.sDedLDesc)
                ds.FieldByName(QStringLiteral("sDedLDesc"))->SetAsString(d.sDedLDesc);
            if (d.dDebVer != was.dDebVer) {
                TField* f = ds.FieldByName(QStringLiteral("dDebVer"));
                // 0 is the frame's "no date" and goes to the file as a null, not as day zero.
                if (d.dDebVer == 0)
                    f->Clear();
                else
                    f->SetAsDateTime(d.dDebVer);
            }
            if (NoteText(d.bDebNota) != was.note)
                ds.FieldByName(QStringLiteral("bDebNota"))->SetAsString(NoteText(d.bDebNota));
        };
        for (const Change& c : changes) {
            if (c.action != Update)
                continue;
            ds.SetRecNo(c.source->fileRow + 1);
            ds.Edit();
            write(c);
            ds.Post();
        }
        std::vector<Change*> removed;
        for (Change& c : changes)
            if (c.action == Remove) {
                // The values are appended one by one below, so any left from an earlier attempt
                // must go first, or the list would no longer match the columns.
                c.source->removedRow.clear();
                removed.push_back(&c);
            }
        std::sort(removed.begin(), removed.end(),
                  [](const Change* a, const Change* b) { return a->source->fileRow > b->source->fileRow; });
        for (Change* c : removed) {
            ds.SetRecNo(c->source->fileRow + 1);
            // Every column is kept, also those this frame never shows, so that a debt filled again
            // later can return complete.
            for (int i = 0; i < ds.FieldCount(); ++i)
                c->source->removedRow.append(ds.Field(i)->AsVariant());
            ds.Delete();
        }
        // A debt emptied by an earlier save and filled again goes back as the row it was.
        for (Change& c : changes) {
            if (c.action != Restore)
                continue;
            ds.Append();
            // The old values go in first and write then lays the teacher's changes over them; the
            // other way round they would be overwritten.
            for (int i = 0; i < ds.FieldCount(); ++i)
                ds.Field(i)->SetAsVariant(c.source->removedRow.at(i));
            write(c);
            ds.Post();
            // Taken after all the deletions, so it is already the final place, counted from 0. It
            // waits in the Change until commit, leaving the Source's fileRow as it was until then.
            c.newRow = ds.RecNo() - 1;
        }
    };
    steps.commit = [&] {
        std::vector<int> removed;
        for (const Change& c : changes)
            if (c.action == Remove) {
                removed.push_back(c.source->fileRow);
                // Marks the debt as off the file, which also keeps the loop below from shifting
                // it.
                c.source->fileRow = -1;
            }
        // The rows below a deleted one moved up; a restored row stands where it was appended.
        for (Source& s : m_sources) {
            if (s.fileRow < 0)
                continue;
            // With rows 2 and 5 deleted, row 1 stays, row 4 becomes 3 and row 7 becomes 5. The
            // count is complete before the subtraction, so every comparison uses the old position.
            s.fileRow -= static_cast<int>(std::count_if(removed.begin(), removed.end(),
                                                        [&](int gone) { return gone < s.fileRow; }));
        }
        // The saved values become the new baselines, so a second save finds nothing to write. A
        // restored row gets its position only here, after the shift: with rows 2 and 5 deleted, a
        // new row at 8 would otherwise be moved to 6, though 8 already allows for the deletions.
        for (const Change& c : changes) {
            const TRecDeb& d = *c.debt;
            c.source->iDesDedId = d.iDesDedId;
            c.source->sDedLDesc = d.sDedLDesc;
            c.source->dDebVer = d.dDebVer;
            c.source->note = NoteText(d.bDebNota);
            if (c.action == Restore) {
                c.source->fileRow = c.newRow;
                c.source->removedRow.clear();
            }
        }
    };
    // The steps refer to this method's local variables and cannot be kept for use after it
    // returns.
    SaveThroughFile(ds, steps);
}

// The grid's cells are closed to typing since Prepare, so only the picker and the save action are
// left to switch.
void TfrqovCarDeb1::SetReadOnly(bool readOnly)
{
    aSave->setEnabled(!readOnly);
    aFormSel->setEnabled(!readOnly);
}

// The debt is always taken from the outcome column, whichever cell is current, as the other
// columns hold no debt record. On a row without a debt, or on the pupil and subject columns,
// nothing opens.
void TfrqovCarDeb1::aFormSelExecute()
{
    const int col = grGrid->Col();
    const auto debt = grGrid->Objects<TRecDeb>(kColOutcome, grGrid->Row());
    if (!debt || col < kColOutcome || col > kColNote)
        return;
    TfmqovSelItem* picker = TfmqovSelItem::ForGrid(this, grGrid);
    if (col == kColOutcome) {
        picker->CurrentId = debt->iDesDedId;
        picker->PrepareList(15);
    } else if (col == kColCheck) {
        // An unset date is passed as a null QDate, so that the 0 in the record is not turned into
        // a calendar day.
        picker->SetPickerDate(debt->dDebVer != 0 ? QDateFromDateTime(debt->dDebVer) : QDate());
        picker->PrepareList(12);
    } else {
        picker->PrepareList(20);
        // The editor gets bare "\n" breaks; the "\r\n" form is used only for comparing and for the
        // file.
        picker->meNota->setPlainText(debt->bDebNota.join(u'\n'));
        picker->meNotaChange();
    }
    picker->show();
}

/*
 * Keeps a note (date, teacher, text) for a pupil and subject in a grid of three shapes: pupils by
 * subjects (WindowKind 0), one pupil's subjects in rows (1), or one subject's pupils in rows (2).
 * Prepare picks the source and calls LayOut, which hangs pupil and subject records on the header
 * cells; loading then puts a TRecNot behind each place, and the header records tell which place it
 * is. Edits change those records first, and the cell texts are just a view of them. Saving walks
 * the same cells and writes to a file or, for "Segreteria", to the database.
 */
#include "grading/qovRCarNot.h"

#include "framework/QzCToolBar.h"
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovMParVis.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/Win1252.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"
#include "platform/ui/ActnList.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QToolButton>

namespace {

// A stored note's place: pupil and subject.
struct NoteKey {
    // sit is an iSitId and subject an iClsSesMatId, the number that a header's TRecMat carries in
    // iId. Both are needed, since a pupil has a note in several subjects.
    qint32 sit = 0, subject = 0;
    bool operator==(const NoteKey&) const = default;
};
// QHash and QSet find this by the key's namespace, so it must stay beside NoteKey. It mixes the
// same two fields that operator== compares; a field added to one must be added to the other.
size_t qHash(const NoteKey& k, size_t seed = 0) { return qHashMulti(seed, k.sit, k.subject); }

// Every column the frame reads and writes: a notes file without one of them is refused at load and at save.
QStringList NoteFileFields()
{
    return {"iNotId", "iSitId", "iClsSesMatId", "iClsId", "bNotNota", "dNotData", "iAnaId", "sDocNome", "iClsSesId",
            "dInsert", "dStart", "dEnd"};
}

// The value 0 stands for "no date" throughout the frame and gives an empty text here.
QString DateText(double date)
{
    return date == 0 ? QString() : DateToStr(date);
}

}  // namespace

TfrqovCarNot::TfrqovCarNot(QWidget* parent)
    : TfrqovCarBs(parent)
{
    SetHint(QStringLiteral("Nota"));
    aDataNota = AddItemAction("aDataNota", QStringLiteral("Data nota"), QStringLiteral("Modifica data nota"));
    aDocNome = AddItemAction("aDocNome", QStringLiteral("Docente nota"),
                             QStringLiteral("Docente che attribuisce la nota"));
    aNota = AddItemAction("aNota", QStringLiteral("Nota"), QStringLiteral("Nota dell'alunno"));
    aDel = AddItemAction("aDel", QStringLiteral("Cancella nota"), QStringLiteral("Cancella nota"));
    // The three view actions share one handler, which tells them apart by object name. Renaming an
    // action here without changing aDataNotaExecute would leave its click without a change of
    // view.
    for (QAction* a : {aDataNota, aDocNome, aNota})
        connect(a, &QAction::triggered, this, [this, a] { QzRunGuarded([this, a] { aDataNotaExecute(a); }); });
    connect(aDel, &QAction::triggered, this, [this] { QzRunGuarded([this] { aDelExecute(); }); });

    pmNote = new QMenu(this);
    pmNote->setObjectName(QStringLiteral("pmNote"));
    midNotData = pmNote->addAction(aDataNota->text());
    miDocNome = pmNote->addAction(aDocNome->text());
    miNota = pmNote->addAction(aNota->text());
    midNotData->setObjectName(QStringLiteral("midNotData"));
    miDocNome->setObjectName(QStringLiteral("miDocNome"));
    miNota->setObjectName(QStringLiteral("miNota"));
    // The menu entries hold no logic of their own: each one triggers its action, so menu and
    // action take the same path.
    connect(midNotData, &QAction::triggered, aDataNota, &QAction::trigger);
    connect(miDocNome, &QAction::triggered, aDocNome, &QAction::trigger);
    connect(miNota, &QAction::triggered, aNota, &QAction::trigger);

    tbSelCar = AddItemMenuButton(pmNote, {});
    xoaCustom->AddButton(aDel, QStringLiteral("tbDel"), 10);

    grGrid->OnKeyPress = [this](QObject*, QChar& key) { grGridKeyPress(key); };
}

TfrqovCarNot::~TfrqovCarNot() = default;

// The teacher counts by iAnaId, not by name, and blanks in the text don't count. A note of two
// spaces with no date and no teacher is empty, while the same text with a date is not. Both save
// paths rely on this to decide whether a row is kept.
bool TfrqovCarNot::IsNoteEmpty(const TRecNot& note)
{
    return note.bNotNota.trimmed().isEmpty() && note.dNotData == 0 && note.iAnaId == 0;
}

// Header cells and cells outside the grid give null. Outside the class window a row has a single
// record, kept on column 1, so cell (3, 2) answers with the object of cell (1, 2).
std::shared_ptr<TRecNot> TfrqovCarNot::NoteAt(int col, int row) const
{
    if (col < grGrid->nColIntest || row < grGrid->nRowIntest || col >= grGrid->ColCount()
        || row >= grGrid->RowCount())
        return {};
    return grGrid->Objects<TRecNot>(WindowKind == 0 ? col : 1, row);
}

// In the single-pupil window column 0 holds subjects, not pupils, so there is no record to return
// and callers must turn to Session.
std::shared_ptr<TRecAna> TfrqovCarNot::PupilOf(int row) const
{
    return WindowKind == 1 ? nullptr : grGrid->Objects<TRecAna>(0, row);
}

// The subject sits where LayOut put it: the column's header, the row's header, or the corner cell
// (0, 0) when the window shows one subject, in which case col and row don't matter. The result is
// null where no subject was hung, and loading and saving skip such cells.
std::shared_ptr<TRecMat> TfrqovCarNot::SubjectOf(int col, int row) const
{
    switch (WindowKind) {
    case 0: return grGrid->Objects<TRecMat>(col, 0);
    case 1: return grGrid->Objects<TRecMat>(0, row);
    case 2: return grGrid->Objects<TRecMat>(0, 0);
    default: return {};
    }
}

// 0 means that the row has no pupil; both save paths leave such a row out.
int TfrqovCarNot::SitIdOf(int row) const
{
    if (WindowKind == 1)
        return Session.SitId;
    const auto pupil = PupilOf(row);
    return pupil ? pupil->iSitId : 0;
}

void TfrqovCarNot::Prepare(int kind)
{
    TfrqovCarBs::Prepare(kind);
    // The grid is emptied first so that LayOut builds the new shape without cells left from a
    // previous kind.
    grGrid->SetColCount(0);
    grGrid->SetRowCount(0);
    if (TdmqovDataSets* dm = dmqovDataSets())
        dm->PupilTakesKey = 0;
    SaveQuestion = QStringLiteral("Confermi il salvataggio delle note?");
    tbSelCar->setVisible(WindowKind == 0);
    // Notes are not typed into cells. With goEditing on, grGridKeyPress would also return at once
    // and Backspace would no longer clear a value.
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));

    // The data set is closed before its source changes between a statement and a work file.
    scdSitDati->Close();
    if (IsSegreteria()) {
        BindStatements(LoadSql());
    } else if (TdmqovActivations* act = dmqovActivations()) {
        scdSitDati->SetCommandText({});
        scdSitDati->SetFileName(act->WorkFile(QStringLiteral("ClsNot.xml")));
    }
    LayOut();

    // LoadData fills the class window with "Si" marks, which is view 2. NoteView has to agree,
    // because the picker and the Backspace key use it to choose the part of the note they act on.
    NoteView = 2;
    Reload();
    UpdateRowSummary(grGrid->nRowIntest);
    SetHint(WindowKind == 1 || WindowKind == 2 ? QString() : QStringLiteral("Nota"));
    UpdateContextBar();
}

// Lays out headers and sizes for the window's kind. The records attached here are what PupilOf and
// SubjectOf read later, so this must run before any load.
void TfrqovCarNot::LayOut()
{
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return;
    grGrid->nRowIntest = 1;
    grGrid->nColIntest = 1;
    // Copies a list entry's text and attaches its subject record or, failing that, its pupil
    // record; an entry with neither leaves just the text.
    auto put = [this](int c, int r, const THeaderList& list, int i) {
        grGrid->SetCells(c, r, list.Strings(i));
        if (const auto mat = list.Mat(i))
            grGrid->SetObjects(c, r, mat);
        else if (const auto ana = list.Ana(i))
            grGrid->SetObjects(c, r, ana);
    };
    auto titles = [this] {
        grGrid->SetColCount(4);
        grGrid->SetCells(1, 0, QStringLiteral("Data"));
        grGrid->SetCells(2, 0, QStringLiteral("Docente"));
        grGrid->SetCells(3, 0, QStringLiteral("Nota"));
        grGrid->SetColWidths(1, 1, 60);
        grGrid->SetColWidths(2, 2, 180);
        grGrid->SetColWidths(3, 3, 60);
    };
    if (WindowKind == 0) {
        const THeaderList& subjects = dm->SessionSubjects;
        // The subject list reserves entry 0 for the corner, so its count is already the column
        // count: 5 entries make columns 0 to 4, with subjects in 1 to 4. The pupil list starts at
        // 0, hence the extra row: 20 pupils need 21 rows.
        grGrid->SetColCount(std::max(subjects.Count(), 1));
        grGrid->SetRowCount(1 + dm->Pupils.Count());
        for (int c = 1; c < subjects.Count(); ++c)
            put(c, 0, subjects, c);
        for (int p = 0; p < dm->Pupils.Count(); ++p)
            put(0, 1 + p, dm->Pupils, p);
    } else if (WindowKind == 1) {
        const THeaderList& rows = dm->PupilVotSubjects;
        grGrid->SetRowCount(std::max(rows.Count(), 1));
        titles();
        for (int r = 1; r < rows.Count(); ++r)
            put(0, r, rows, r);
    } else if (WindowKind == 2) {
        grGrid->SetRowCount(1 + dm->Pupils.Count());
        titles();
        // The chosen subject of the window's session.
        std::shared_ptr<TRecMat> subject;
        for (int i = 0; i < dm->SessionSubjects.Count() && !subject; ++i)
            if (const auto mat = dm->SessionSubjects.Mat(i); mat && mat->iId == Session.ClsSesMatId)
                subject = mat;
        // If the session's subject is not in the list the corner stays without a record, SubjectOf
        // returns null, and no row gets a note.
        if (subject)
            grGrid->SetObjects(0, 0, subject);
        for (int p = 0; p < dm->Pupils.Count(); ++p)
            put(0, 1 + p, dm->Pupils, p);
    }
    FixHeaderCells();
}

// For the windows with one note per row. The text itself is not shown, just "Si" when it has more
// than blanks; the full text is seen in the picker.
void TfrqovCarNot::ShowRow(int row, const TRecNot& note)
{
    grGrid->SetCells(1, row, DateText(note.dNotData));
    grGrid->SetCells(2, row, note.sDocNome);
    grGrid->SetCells(3, row, note.bNotNota.trimmed().isEmpty() ? QString() : QStringLiteral("Si"));
}

// The class window has one cell per note, so NoteView chooses which of the three parts stands for
// it: 0 the date, 1 the teacher, anything else the mark.
QString TfrqovCarNot::ViewText(const TRecNot& note) const
{
    switch (NoteView) {
    case 0: return DateText(note.dNotData);
    case 1: return note.sDocNome;
    default: return note.bNotNota.trimmed().isEmpty() ? QString() : QStringLiteral("Si");
    }
}

// Works in two passes: stored rows are gathered in a hash by pupil and subject, then each grid
// cell gets a new record, filled from the hash if the pupil takes the subject.
void TfrqovCarNot::LoadData()
{
    grGrid->Modificato = false;
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    TdmqovDataSets* dm = dmqovDataSets();

    // The file is read once; each row's notes are then found in memory (the first stored note of a place wins,
    // as a search from the top would find it).
    QHash<NoteKey, TRecNot> stored;
    // The first callback adds to the hash without clearing it, so rows from several reads can pile
    // up. The second gives a row's iSitId, which LoadSql expects as a parameter.
    ReadStoredRows(
        [&] {
            if (!IsSegreteria())
                RequireFields(*scdSitDati, NoteFileFields());
            TField* fSes = scdSitDati->FieldByName(QStringLiteral("iClsSesId"));
            TField* fSit = scdSitDati->FieldByName(QStringLiteral("iSitId"));
            TField* fMat = scdSitDati->FieldByName(QStringLiteral("iClsSesMatId"));
            TField* fId = scdSitDati->FieldByName(QStringLiteral("iNotId"));
            TField* fData = scdSitDati->FieldByName(QStringLiteral("dNotData"));
            TField* fAna = scdSitDati->FieldByName(QStringLiteral("iAnaId"));
            TField* fDoc = scdSitDati->FieldByName(QStringLiteral("sDocNome"));
            TField* fNota = scdSitDati->FieldByName(QStringLiteral("bNotNota"));
            for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
                // A notes file can hold rows of other class sessions; they are passed over here
                // and not shown.
                if (fSes->AsInteger() != Session.ClsSesId)
                    continue;
                const NoteKey key{fSit->AsInteger(), fMat->AsInteger()};
                if (stored.contains(key))
                    continue;
                TRecNot note;
                InitRecNot(note, false);
                note.iNotId = fId->IsNull() ? 0 : fId->AsInteger();
                note.dNotData = fData->IsNull() ? 0 : fData->AsDateTime();
                note.iAnaId = fAna->IsNull() ? 0 : fAna->AsInteger();
                note.sDocNome = fDoc->AsString();
                note.bNotNota = fNota->AsString();
                stored.insert(key, note);
            }
        },
        [this](int row) { return SitIdOf(row); });

    // In the file modes the whole class's takes come from the module's one read of the file.
    const bool oneRead = WindowKind != 1 && dm && !IsSegreteria();
    // Keyed by the pupil's iAnaId, with subject ids as text. It stays empty for "Segreteria",
    // where SubjectPairs is used instead, and for the single-pupil window, whose listed subjects
    // all count as taken.
    const QHash<qint32, QSet<QString>> classTakes =
        oneRead ? dm->ClassTakes(Session, Session.AnsId, false) : QHash<qint32, QSet<QString>>();
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        const auto pupil = PupilOf(r);
        if (WindowKind != 1) {
            if (!pupil)
                continue;
            // SubjectPairs is shared by the rows, so it must be filled for this pupil before the
            // column loop below looks subjects up in it.
            if (dm && !oneRead)
                dm->LoadPupilTakes(Session, pupil->iAnaId, Session.AnsId, false, SubjectPairs, pupil->iPstId);
        }
        const int sit = SitIdOf(r);
        // Outside the class window columns 1 to 3 are parts of one note, so a single record on
        // column 1 serves the row.
        const int lastCol = WindowKind == 0 ? grGrid->ColCount() - 1 : 1;
        for (int c = grGrid->nColIntest; c <= lastCol; ++c) {
            const auto subject = SubjectOf(c, r);
            if (!subject)
                continue;
            const QString subjectText = QString::number(subject->iId);
            const bool taken = WindowKind == 1
                || (oneRead ? classTakes.value(pupil->iAnaId).contains(subjectText)
                            : SubjectPairs.IndexOf(subjectText) >= 0);
            auto note = std::make_shared<TRecNot>();
            // A subject the pupil does not take gets a locked record. A stored note for it is not
            // shown, and since saving skips locked records it is not overwritten either.
            InitRecNot(*note, !taken);
            if (taken) {
                const auto it = stored.constFind(NoteKey{sit, subject->iId});
                if (it != stored.constEnd())
                    *note = *it;
            }
            grGrid->SetObjects(c, r, note);
            // The class window shows just the mark; the other windows fill their three cells from
            // the record when it has a stored key.
            if (WindowKind == 0)
                grGrid->SetCells(c, r, note->bNotNota.trimmed().isEmpty() ? QString() : QStringLiteral("Si"));
            else if (note->iNotId != 0)
                ShowRow(r, *note);
        }
    }
    // Filling the grid is not an edit, so the grid leaves here marked as unchanged.
    grGrid->Modificato = false;
}

// Rewrites cell texts from the records and leaves the records and Modificato alone, so changing
// the view does not count as an edit.
void TfrqovCarNot::ShowNotesAs(int view)
{
    NoteView = view;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
            if (const auto note = grGrid->Objects<TRecNot>(c, r))
                grGrid->SetCells(c, r, ViewText(*note));
}

void TfrqovCarNot::aDataNotaExecute(QAction* sender)
{
    if (!sender)
        return;
    SetHint(sender->text() + u' ');
    UpdateContextBar();
    // Compared in upper case, so the case of the object name doesn't matter. An unknown name
    // changes the hint and no view.
    const QString name = sender->objectName().toUpper();
    if (name == QLatin1String("ADATANOTA"))
        ShowNotesAs(0);
    else if (name == QLatin1String("ADOCNOME"))
        ShowNotesAs(1);
    else if (name == QLatin1String("ANOTA"))
        ShowNotesAs(2);
    ItemShown();
}

void TfrqovCarNot::aFormSelExecute()
{
    TfmqovSelItem* picker = TfmqovSelItem::ForGrid(this, grGrid);
    const auto note = NoteAt(grGrid->Col(), grGrid->Row());
    // Which value the picker offers: by column in the subject and single-pupil windows, by the view in the class
    // window.
    const int which = WindowKind == 0 ? NoteView : grGrid->Col() - 1;
    if (which == 0) {
        // An invalid QDate tells the picker that there is no date; converting the 0 would offer a
        // day in 1899.
        picker->SetPickerDate(note && note->dNotData != 0 ? QDateFromDateTime(note->dNotData) : QDate());
        picker->PrepareList(10);
    } else if (which == 1) {
        picker->CurrentId = note ? note->iAnaId : 0;
        picker->PrepareList(8);
    } else {
        picker->meNota->setPlainText(note ? note->bNotNota : QString());
        picker->PrepareList(13);
    }
    picker->show();
}

// Backspace (character 8) clears the one part of the note that the cell shows. Other keys and
// locked notes are left alone.
void TfrqovCarNot::grGridKeyPress(QChar& key)
{
    if (key != QChar(8) || (grGrid->Options() & goEditing))
        return;
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    const auto note = NoteAt(col, row);
    if (!note || note->Locked)
        return;
    const int which = WindowKind == 0 ? NoteView : col - 1;
    if (which == 0) {
        note->dNotData = 0;
    } else if (which == 1) {
        // Id and name go together: the id decides whether the note is empty, while the name is
        // what the grid shows and the file stores.
        note->iAnaId = 0;
        note->sDocNome.clear();
    } else {
        note->bNotNota.clear();
    }
    grGrid->SetCells(col, row, QString());
    grGrid->Modificato = true;
    UpdateRowSummary(row);
}

// Empties the whole note in memory after asking; stored data changes at the next save.
void TfrqovCarNot::aDelExecute()
{
    const int row = grGrid->Row();
    const auto note = NoteAt(grGrid->Col(), row);
    if (!note || note->Locked)
        return;
    if (QzMessageDlg(QStringLiteral("Confermi la cancellazione della nota?"), mtConfirmation, {mbYes, mbNo}, mbYes)
        != IDYES)
        return;
    // iNotId is left as it is on purpose of the save: a record with a key but no content is what
    // makes SaveToDatabase delete the row.
    note->dNotData = 0;
    note->iAnaId = 0;
    note->sDocNome.clear();
    note->bNotNota.clear();
    if (WindowKind == 0) {
        ShowNotesAs(NoteView);
    } else {
        for (int c = 1; c <= 3; ++c)
            grGrid->SetCells(c, row, QString());
    }
    grGrid->Modificato = true;
    UpdateRowSummary(row);
}

void TfrqovCarNot::grGridSelectCell(int col, int row, bool& canSelect)
{
    // The base class may refuse the cell, so the summary follows the selection only when it is
    // accepted.
    TfrqovCarBs::grGridSelectCell(col, row, canSelect);
    if (canSelect)
        UpdateRowSummary(row);
}

// Collects the places to write, then hands SaveThroughFile three steps: check the file, replace
// the rows, and give the records their new keys.
void TfrqovCarNot::SaveToFiles()
{
    TClientDataSet& ds = *scdSitDati;

    // The notes in the order they are written, with their places. Only the places of the grid's unlocked notes
    // are replaced: a note of a pupil who does not take the subject, or is no longer listed, stays as it is.
    struct Place {
        NoteKey key;
        std::shared_ptr<TRecNot> note;
    };
    std::vector<Place> places;
    // Empty notes are covered too. Their old rows are deleted and none is written back, which is
    // how a cleared note leaves the file.
    QSet<NoteKey> covered;
    auto visit = [&](int c, int r) {
        const auto subject = SubjectOf(c, r);
        const auto note = grGrid->Objects<TRecNot>(c, r);
        const int sit = SitIdOf(r);
        if (!subject || !note || note->Locked || sit == 0)
            return;
        const NoteKey key{sit, subject->iId};
        places.push_back({key, note});
        covered.insert(key);
    };
    ForEachSavedCell(WindowKind == 0, visit);

    QVariant start, end;
    std::vector<std::pair<std::shared_ptr<TRecNot>, int>> keys;
    FileSave steps;
    steps.check = [&] {
        // The columns are checked in a step of its own, apart from the one that deletes rows.
        RequireFields(ds, NoteFileFields());
        ReadValidity(start, end);
    };
    steps.replace = [&] {
        TField* fSit = ds.FieldByName(QStringLiteral("iSitId"));
        TField* fMat = ds.FieldByName(QStringLiteral("iClsSesMatId"));
        DeleteCoveredRows(ds, [&] { return covered.contains(NoteKey{fSit->AsInteger(), fMat->AsInteger()}); });
        // Written notes are numbered afresh at each save, and empty ones take no number. With
        // three places of which the second is empty, the keys are 1, 0 and 2.
        int counter = 1;
        for (const Place& place : places) {
            const TRecNot& note = *place.note;
            if (IsNoteEmpty(note)) {
                keys.emplace_back(place.note, 0);
                continue;
            }
            ds.Append();
            auto set = [&](const char* n, const QVariant& v) {
                ds.FieldByName(QString::fromLatin1(n))->SetAsVariant(v);
            };
            set("iNotId", counter);
            set("iSitId", place.key.sit);
            set("iClsId", Session.ClsId);
            set("bNotNota", note.bNotNota);
            // No date is left out rather than written as the day count 0 (30/12/1899).
            if (note.dNotData != 0)
                ds.FieldByName(QStringLiteral("dNotData"))->SetAsDateTime(note.dNotData);
            set("iAnaId", note.iAnaId);
            set("sDocNome", note.sDocNome);
            // The subject and the validity dates are handed over here, not set above, so this must
            // come between Append and Post.
            StampRow(ds, place.key.subject, start, end);
            ds.Post();
            keys.emplace_back(place.note, counter);
            ++counter;
        }
    };
    // The keys wait in a list until this step, so an error while the rows are being replaced
    // leaves the records with their previous iNotId.
    steps.commit = [&] {
        for (auto& [note, key] : keys)
            note->iNotId = key;
    };
    SaveThroughFile(ds, steps);
}

void TfrqovCarNot::SetReadOnly(bool readOnly)
{
    // goEditing is taken off in both cases: leaving read-only must not open the cells to typing.
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));
    aSave->setEnabled(!readOnly);
    aFormSel->setEnabled(!readOnly);
}

// Finds a subject's column by the record on the header row, not by position, as the pupil's list
// and the class window may differ. Gives -1 when there is none.
int TfrqovCarNot::ClassColumn(const TqurStringGrid& grid, qint32 subject)
{
    for (int c = grid.nColIntest; c < grid.ColCount(); ++c)
        if (const auto mat = grid.Objects<TRecMat>(c, 0); mat && mat->iId == subject)
            return c;
    return -1;
}

// Fills the single-pupil grid from the class window's records, including edits not yet saved
// there. Without a class grid, or in another kind of window, it loads from storage.
void TfrqovCarNot::LoadFromClassWindow()
{
    TfrqovCarBs::LoadFromClassWindow();
    TqurStringGrid* cls = ClassPupilGrid(5);
    if (!cls || WindowKind != 1) {
        LoadData();
        return;
    }
    grGrid->Modificato = false;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        const auto subject = SubjectOf(1, r);
        if (!subject)
            continue;
        // Every subject of the pupil's own list is taken; one the class window has no column for starts empty.
        auto note = std::make_shared<TRecNot>();
        InitRecNot(*note, false);
        const int col = ClassColumn(*cls, subject->iId);
        // The values are copied into this window's own record, so editing here does not touch the
        // class window until CopyToClassWindow runs.
        if (const auto source = col >= 0 ? cls->Objects<TRecNot>(col, ClassRow1) : nullptr) {
            *note = *source;
            // The lock belongs to the class window's cell; here the pupil's own list decides, and
            // its subjects can be edited.
            note->Locked = false;
        }
        grGrid->SetObjects(1, r, note);
        ShowRow(r, *note);
    }
}

// The way back from LoadFromClassWindow: each note returns to its subject's column, and subjects
// without a column there are skipped. The class cell gets a new copy, so the two windows don't
// share a record.
void TfrqovCarNot::CopyToClassWindow()
{
    TqurStringGrid* cls = ClassPupilGrid(5);
    if (!cls || WindowKind != 1)
        return;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        const auto subject = SubjectOf(1, r);
        const auto note = grGrid->Objects<TRecNot>(1, r);
        if (!subject || !note)
            continue;
        const int col = ClassColumn(*cls, subject->iId);
        // A cell the pupil does not take there stays locked.
        if (const auto target = col >= 0 ? cls->Objects<TRecNot>(col, ClassRow1) : nullptr; target && !target->Locked)
            cls->SetObjects(col, ClassRow1, std::make_shared<TRecNot>(*note));
    }
    // The frame that owns the class grid is found by climbing its parents. Its cells are then
    // redrawn in the view it is using, as only the records were replaced above.
    for (QObject* o = cls->parent(); o; o = o->parent())
        if (auto* frame = qobject_cast<TfrqovCarNot*>(o)) {
            frame->ShowNotesAs(frame->NoteView);
            break;
        }
}

// The LEFT JOIN keeps notes that have no teacher. The order matters: LoadData keeps the first row
// of a place, so of notes 12 and 30 for the same pupil and subject it shows 12.
QString TfrqovCarNot::LoadSql()
{
    return QStringLiteral(
        "SELECT Nt.iNotId, Nt.iSitId, Nt.iClsSesMatId, Nt.bNotNota, Nt.dNotData, Nt.iAnaId, %1 AS sDocNome, "
        "ClsSes.iClsId, ClsSes.iClsSesId, Nt.dInsert, Nt.dStart, Nt.dEnd FROM TNOT_NOTE Nt INNER JOIN TClsSesMat "
        "ClsSesMat ON (ClsSesMat.iClsSesMatId = Nt.iClsSesMatId) INNER JOIN TClsSes ClsSes ON (ClsSes.iClsSesId = "
        "ClsSesMat.iClsSesId) LEFT JOIN TAna_Anagrafiche Doc ON (Doc.iAnaId = Nt.iAnaId) WHERE "
        "ClsSes.iClsSesId=:iClsSesId AND Nt.iSitId=:iSitId ORDER BY Nt.iNotId")
        .arg(qovTeacherNameSql(QStringLiteral("Doc")));
}

// Each cell's key and content choose the statement: key without content deletes, content without
// key inserts, both update, neither does nothing.
void TfrqovCarNot::SaveToDatabase()
{
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    const auto [start, end] = YearDates();
    qquDel->SetSQL(QStringLiteral("DELETE FROM TNOT_NOTE WHERE iNotId=:iNotId"));
    qquUpd->SetSQL(QStringLiteral("UPDATE TNOT_NOTE SET dNotData=:dNotData, iAnaId=:iAnaId, bNotNota=:bNotNota "
                                  "WHERE iNotId=:iNotId"));
    qquIns->SetSQL(QStringLiteral("INSERT INTO TNOT_NOTE (iNotId, iClsSesMatId, iSitId, dNotData, bNotNota, iAnaId, "
                                  "dInsert, dStart, dEnd) VALUES ((SELECT L_iCntId FROM PYSetGetId('TNOT_NOTE', 0)), "
                                  ":iClsSesMatId, :iSitId, :dNotData, :bNotNota, :iAnaId, :dInsert, :dStart, :dEnd)"));
    // The insert draws its key inside the database, so the program learns it through this query,
    // as the highest iNotId of that pupil and subject.
    qquFnd->SetSQL(QStringLiteral("SELECT MAX(iNotId) FROM TNOT_NOTE WHERE iSitId=:iSitId AND "
                                  "iClsSesMatId=:iClsSesMatId"));
    const auto param = [](TSQLQuery* q, const char* name) -> TParam& {
        return q->Params().ParamByName(QString::fromLatin1(name));
    };
    // The year's dates are the same for every insert, so they are set once here, outside the loop
    // over the cells.
    param(qquIns, "dInsert").Value = start;
    param(qquIns, "dStart").Value = start;
    param(qquIns, "dEnd").Value = end;
    // An absent date, teacher or text is stored as null.
    const auto values = [&](TSQLQuery* q, const TRecNot& note) {
        param(q, "dNotData").Value = note.dNotData == 0 ? VarNull() : VarFromDateTime(note.dNotData);
        param(q, "iAnaId").Value = note.iAnaId == 0 ? VarNull() : QVariant(note.iAnaId);
        param(q, "bNotNota").Value = note.bNotNota.isEmpty() ? VarNull() : QVariant(note.bNotNota);
    };

    // A text the database's character set cannot hold is refused before it reaches the database, whose own
    // refusal ("Cannot transliterate ...") would name neither the pupil nor the characters.
    const auto refuseText = [&](int r, const TRecNot& note) {
        // By character, a pair of surrogates being one.
        const QString refused = Win1252::Unencodable(note.bNotNota);
        if (refused.isEmpty())
            return;
        // The single-pupil window has no pupil record on its rows, so the name comes from Session.
        // With no name at all the message says "un alunno".
        const auto pupil = PupilOf(r);
        const QString who = WindowKind == 1 ? Session.PupilName
                            : pupil         ? (pupil->sAnaCognome + u' ' + pupil->sAnaNome).trimmed()
                                            : QString();
        throw EQzError(QStringLiteral("La nota di %1 non è stata salvata: contiene caratteri che il database non "
                                      "può contenere (%2). Toglierli e salvare di nuovo.")
                           .arg(who.isEmpty() ? QStringLiteral("un alunno") : who, refused));
    };

    const auto save = [&](int c, int r) {
        const auto subject = SubjectOf(c, r);
        const auto note = grGrid->Objects<TRecNot>(c, r);
        const int sit = SitIdOf(r);
        if (!subject || !note || note->Locked || sit == 0)
            return;
        // This throws before any statement runs for this cell, but cells saved earlier stay saved.
        // Their iNotId is already up to date, so saving again updates them instead of inserting
        // them twice.
        refuseText(r, *note);
        const bool empty = IsNoteEmpty(*note);
        if (note->iNotId != 0 && empty) {
            param(qquDel, "iNotId").SetAsInteger(note->iNotId);
            RunInTransaction([&] { qquDel->ExecSQL(); });
            // Without this, filling the same record again would lead to an update of a row that no
            // longer exists, instead of an insert.
            note->iNotId = 0;
        } else if (note->iNotId == 0 && !empty) {
            // Both queries must name the same pupil and subject, or the key read back would belong
            // to another note.
            for (TSQLQuery* q : {qquIns, qquFnd}) {
                param(q, "iSitId").SetAsInteger(sit);
                param(q, "iClsSesMatId").SetAsInteger(subject->iId);
            }
            values(qquIns, *note);
            note->iNotId = InsertAndReadKey();
        } else if (note->iNotId != 0) {
            // Notes with a key and content are written at each save, whether or not they changed.
            values(qquUpd, *note);
            param(qquUpd, "iNotId").SetAsInteger(note->iNotId);
            RunInTransaction([&] { qquUpd->ExecSQL(); });
        }
    };
    ForEachSavedCell(WindowKind == 0, save);
    // Reached only when no cell threw; after an error the grid still counts as modified.
    grGrid->Modificato = false;
}

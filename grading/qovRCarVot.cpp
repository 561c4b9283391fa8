/*
 * Fills, checks and saves a grid of values, one per pupil and subject, where data kinds 0 to 2
 * also distinguish the component within the subject. Prepare picks the source for the kind (SQL
 * statements or work files), lays out the headers and then loads. Each data cell holds its text
 * and a TRecVot, and the two meet in CheckCell when the selection leaves the cell. Saving goes by
 * the cell text to see whether a value exists and by the record for what to write. A single-pupil
 * window can take its records from the class window and hand them back after a save, matched by
 * subject and component.
 */
#include "grading/qovRCarVot.h"

#include "framework/QzCToolBar.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"

#include <QAction>
#include <QHash>
#include <QSet>

#include <variant>

namespace {

// A stored row's place: pupil, subject and component (0 for absences and helps).
struct RowKey {
    qint32 sit = 0, subject = 0, cmp = 0;
    // Equality and qHash cover the same three numbers, as QHash and QSet need. A member added to
    // one must be added to the other, or equal places could be missed in a lookup.
    bool operator==(const RowKey&) const = default;
};
size_t qHash(const RowKey& k, size_t seed = 0) { return qHashMulti(seed, k.sit, k.subject, k.cmp); }

QString Text(TDataSet& ds, const char* name)
{
    // A column that the data set lacks reads as an empty text, so one reader serves kinds with
    // different columns.
    TField* f = ds.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// Reads a whole number through its text form. A missing column, a null, a decimal such as "12.5"
// or a number beyond 32 bits gives 0, which the records use for "no stored row" (iPkId) and "no
// level" (iValId).
qint32 WholeOrZero(TDataSet& ds, const char* name)
{
    TField* f = ds.FindField(QString::fromLatin1(name));
    if (!f || f->IsNull())
        return 0;
    bool ok = false;
    const qint32 v = f->AsString().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The fields of a grade file that the frame reads and writes.
QStringList FileFields(bool withCmp)
{
    QStringList names = {"iSitId", "iClsId", "iPkId", "iValId", "sValSDesc", "sValLDesc", "iClsSesMatId",
                         "iClsSesId", "dInsert", "dStart", "dEnd"};
    // These four describe a level and its component, so the files of absences and helps (kinds 3
    // and 4) are not required to have them. SaveToFiles writes them under the same condition.
    if (withCmp)
        names << "bValSuff" << "bValInMed" << "iCmpScaId" << "iValDato";
    return names;
}

// The database tables of the kinds: table, alias, key, value column, levels table and its columns; grades,
// proposed grades and taxonomies are per subject component, absences and helps per subject.
struct KindTable {
    const char* table;
    const char* key;
    const char* value;
};
// Indexed directly by the data kind: 0 grades, 1 proposed grades, 2 taxonomies, 3 absences, 4
// helps. The order must stay in step with DataFileName and the questions in Prepare, and the
// callers check the range 0 to 4 before indexing.
const KindTable kTables[] = {
    {"TVOT_VOTI", "iVotId", "iScaLivId"},          {"TVTP_PROPOSTI", "iVtpId", "iPrpScaLivId"},
    {"TTAS_TASSONOMIE", "iTasId", "iScaLivId"},    {"TASS_ASSENZE", "iAssId", "iAssOre"},
    {"TAIU_AIUTI", "iAiuId", "sAiuVal"},
};

QString L(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// Builds the statement that reads one pupil's stored rows in a class session. Whatever the kind,
// the columns are renamed to the ones the files use (iPKId, iValId, sValSDesc and so on), so
// LoadData reads both sources with the same code. An unknown kind gives an empty statement.
QString TfrqovCarVot::LoadSql(int kind)
{
    if (kind < 0 || kind > 4)
        return {};
    const KindTable& t = kTables[kind];
    const QString dates = QStringLiteral(", T.dInsert, T.dStart, T.dEnd FROM %1 T ").arg(L(t.table));
    // The order by key matters because LoadData keeps the first row of each place: with two rows
    // for one place, keys 40 and 57, the cell shows 40.
    const QString where = QStringLiteral(" WHERE ClsSesMat.iClsSesId=:iClsSesId AND T.iSitId=:iSitId ORDER BY T.%1")
                              .arg(L(t.key));
    if (kind <= 2) {
        // Proposed grades have their own levels table and column names. For kind 1 the pieces give
        // Liv.sPrpScaLivSDesc from TPrpScaLiv, for kinds 0 and 2 Liv.sScaLivSDesc from TScaLiv.
        const bool proposed = kind == 1;
        const QString liv = proposed ? QStringLiteral("TPrpScaLiv") : QStringLiteral("TScaLiv");
        const QString col = proposed ? QStringLiteral("PrpScaLiv") : QStringLiteral("ScaLiv");
        const QString inMed = proposed ? QStringLiteral("bPrpScaLivInMed") : QStringLiteral("iScaLivInMedia");
        // The subject is reached through the component row (TClsMatCmp), since these tables store
        // the component and not the subject. The LEFT JOIN on the levels keeps a stored row even
        // when its level is not found.
        return QStringLiteral("SELECT T.%1 iPKId, T.iSitId, T.%2 iValId, Liv.s%3SDesc sValSDesc, Liv.s%3LDesc "
                              "sValLDesc, Liv.b%3Suff bValSuff, Liv.f%3Valore iValDato, Liv.%4 bValInMed, "
                              "ClsMatCmp.iClsSesMatId, ClsMatCmp.iCmpScaId, ClsSesMat.iClsSesId")
                   .arg(L(t.key), L(t.value), col, inMed) +
               dates +
               QStringLiteral("INNER JOIN TClsMatCmp ClsMatCmp ON (ClsMatCmp.iClsMatCmpId = T.iClsMatCmpId) INNER "
                              "JOIN TClsSesMat ClsSesMat ON (ClsSesMat.iClsSesMatId = ClsMatCmp.iClsSesMatId) LEFT "
                              "JOIN %1 Liv ON (Liv.i%2Id = T.%3)")
                   .arg(liv, col, L(t.value)) +
               where;
    }
    // Absences and helps have no levels table, so the stored value serves as both short and long
    // text. Eleven characters hold any 32-bit number: -2147483648 is exactly 11 long. Helps are
    // plain text, hence the constant 0 as iValId.
    const QString value = kind == 3 ? QStringLiteral("T.iAssOre iValId, CAST(T.iAssOre AS VARCHAR(11)) sValSDesc, "
                                                     "CAST(T.iAssOre AS VARCHAR(11)) sValLDesc")
                                    : QStringLiteral("0 iValId, T.sAiuVal sValSDesc, T.sAiuVal sValLDesc");
    return QStringLiteral("SELECT T.%1 iPKId, T.iSitId, ").arg(L(t.key)) + value +
           QStringLiteral(", T.iClsSesMatId, ClsSesMat.iClsSesId") + dates +
           QStringLiteral("INNER JOIN TClsSesMat ClsSesMat ON (ClsSesMat.iClsSesMatId = T.iClsSesMatId)") + where;
}

// The allowed values per component, as CheckCell searches them: a scale used by two components
// appears once for each. Levels with a dDelete date are left out here but not in LoadSql, so an
// old grade still shows although its level can no longer be typed. Kinds 3 and 4 have no list.
QString TfrqovCarVot::LevelsSql(int kind)
{
    if (kind == 0 || kind == 2)
        return QStringLiteral(
            "SELECT CmpSca.iCmpScaId, CmpSca.iCmpScaTass, Liv.iScaLivId iValId, Liv.sScaLivSDesc sValSDesc, "
            "Liv.sScaLivLDesc sValLDesc, Liv.fScaLivValore iValDato, Liv.bScaLivSuff bValSuff, Liv.iScaLivInMedia "
            "bValInMed FROM TCmpSca CmpSca INNER JOIN TScaLiv Liv ON (Liv.iScaId = CmpSca.iScaId) WHERE "
            "CmpSca.iCmpScaTass=:iCmpScaTass AND Liv.dDelete IS NULL ORDER BY CmpSca.iCmpScaId, Liv.iScaLivOrdine");
    if (kind == 1)
        return QStringLiteral(
            "SELECT CmpSca.iCmpScaId, Prp.iPrpScaLivId iValId, Prp.iScaLivId, Prp.sPrpScaLivSDesc sValSDesc, "
            "Prp.sPrpScaLivLDesc sValLDesc, Liv.sScaLivSDesc sLivSDesc, Liv.sScaLivLDesc sLivLDesc, "
            "Prp.bPrpScaLivSuff bValSuff, Prp.fPrpScaLivValore iValDato, Prp.bPrpScaLivInMed bValInMed FROM TCmpSca "
            "CmpSca INNER JOIN TPrpScaLiv Prp ON (Prp.iScaId = CmpSca.iScaId) LEFT JOIN TScaLiv Liv ON "
            "(Liv.iScaLivId = Prp.iScaLivId) WHERE Prp.dDelete IS NULL ORDER BY CmpSca.iCmpScaId, "
            "Prp.iPrpScaLivOrdine");
    return {};
}

TfrqovCarVot::TfrqovCarVot(QWidget* parent)
    : TfrqovCarBs(parent)
{
    tb3 = xoaCustom->addSeparator();
    tb3->setObjectName(QStringLiteral("tb3"));
    aPass = new QAction(QStringLiteral("Passaggio voti proposti a voti"), this);
    aPass->setObjectName(QStringLiteral("aPass"));
    aPass->setToolTip(QStringLiteral("Passaggio dei voti proposti a voti"));
    // Its handler is bound by the hosting window.
    xoaCustom->AddButton(aPass, QStringLiteral("tbPassaggio"), 5);
    // Hidden until Prepare knows the kind and the session, which decide whether the transfer
    // applies.
    tb3->setVisible(false);
    aPass->setVisible(false);
    scdLivelli = new TqovSQLClientDataSet(this);
    // Bound to the release of the key, when the grid already holds the text as the key left it.
    // grGridKeyUp depends on that to see whether the cell has become empty.
    grGrid->OnKeyUp = [this](QObject*, int& key, Qt::KeyboardModifiers shift) { grGridKeyUp(key, shift); };
}

TfrqovCarVot::~TfrqovCarVot() = default;

QString TfrqovCarVot::DataFileName(int kind)
{
    static const char* const names[] = {"ClsVot.xml", "ClsVtp.xml", "ClsTas.xml", "ClsAss.xml", "ClsAiu.xml"};
    return kind >= 0 && kind <= 4 ? QString::fromLatin1(names[kind]) : QString();
}

// Grades and taxonomies share one file, and LevelsFilter splits it by iCmpScaTass. The office's
// statement does the same with a parameter, so the two must agree on 0 for grades and 1 for
// taxonomies.
QString TfrqovCarVot::LevelsFileName(int kind)
{
    if (kind == 0 || kind == 2)
        return QStringLiteral("LivVot_Tas.xml");
    return kind == 1 ? QStringLiteral("LivVtp.xml") : QString();
}

QString TfrqovCarVot::LevelsFilter(int kind)
{
    if (kind == 0)
        return QStringLiteral("iCmpScaTass = 0");
    return kind == 2 ? QStringLiteral("iCmpScaTass = 1") : QString();
}

// The order matters: the base class goes first, the data sets are closed before their source
// changes, and the headers must stand before Reload, because loading finds pupil, subject and
// component through the objects in the header cells.
void TfrqovCarVot::Prepare(int kind)
{
    TfrqovCarBs::Prepare(kind);
    grGrid->SetColCount(0);
    grGrid->SetRowCount(0);
    TdmqovDataSets* dm = dmqovDataSets();
    if (dm)
        dm->PupilTakesKey = 0;
    static const char* const questions[] = {
        "Confermi il salvataggio dei voti?", "Confermi il salvataggio dei voti proposti?",
        "Confermi il salvataggio delle tassonomie?", "Confermi il salvataggio delle assenze?",
        "Confermi il salvataggio degli aiuti?"};
    SaveQuestion = kind >= 0 && kind <= 4 ? QString::fromUtf8(questions[kind]) : QString();
    aFormSel->setVisible(kind >= 0 && kind <= 2);
    // The transfer of proposed grades is offered only on the grades frame, and only when the
    // session has both ExpVot and ExpVtp set.
    const bool pass = kind == 0 && Session.ExpVot != 0 && Session.ExpVtp != 0;
    aPass->setVisible(pass);
    tb3->setVisible(pass);
    TdmqovActivations* act = dmqovActivations();
    // In the single-pupil window the transfer is disabled while a class window is open.
    aPass->setEnabled(!(act && act->ClassWindowOpen && WindowKind == 1));

    scdSitDati->Close();
    scdLivelli->Close();
    if (IsSegreteria()) {
        TSQLConnection* connection = BindStatements(LoadSql(kind));
        // The same data set serves both sources, so a file name or filter from an earlier Prepare
        // is cleared. No filter is needed here, since the statement already selects by
        // iCmpScaTass.
        scdLivelli->SetFileName({});
        scdLivelli->SetFilter({});
        scdLivelli->SetFiltered(false);
        scdLivelli->SetCommandText(LevelsSql(kind));
        scdLivelli->Params().Clear();
        // The statement for proposed grades has no parameter, so one is created for kinds 0 and 2
        // alone.
        if (kind == 0 || kind == 2)
            scdLivelli->Params().CreateParam(ftInteger, QStringLiteral("iCmpScaTass")).SetAsInteger(kind == 2 ? 1 : 0);
        scdLivelli->SetDBConnection(connection);
    } else if (act) {
        scdSitDati->SetCommandText({});
        scdSitDati->SetFileName(act->WorkFile(DataFileName(kind)));
        const QString levels = LevelsFileName(kind);
        scdLivelli->SetFileName(levels.isEmpty() ? QString() : act->WorkFile(levels));
        scdLivelli->SetFilter(LevelsFilter(kind));
        scdLivelli->SetFiltered(!LevelsFilter(kind).isEmpty());
    }
    LayOut();
    ApplyVisualParameters();
    Reload();
    UpdateRowSummary(grGrid->nRowIntest);
    // Absences and helps have no levels, so the list stays closed for them. For kinds 0 to 2
    // CheckCell refuses any text while this data set is not active.
    if (kind >= 0 && kind <= 2 && (!scdLivelli->FileName().isEmpty() || !scdLivelli->CommandText().isEmpty()))
        scdLivelli->Open();
}

// Writes the header texts and attaches the records that SubjectOf, CmpOf and PupilOf later read
// back. In the class and subject windows pupils are rows and subjects columns; in the single-pupil
// window (WindowKind 1) subjects are rows and components columns.
void TfrqovCarVot::LayOut()
{
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return;
    const int kind = DataKind;
    auto put = [this](int c, int r, const THeaderList& list, int i) {
        grGrid->SetCells(c, r, list.Strings(i));
        // A list entry may carry a record, a plain number or nothing. Only a record is attached to
        // the cell; for the other two the text alone is set.
        std::visit([&](const auto& o) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(o)>, std::monostate>
                          && !std::is_same_v<std::decay_t<decltype(o)>, qint32>)
                grGrid->SetObjects(c, r, o);
        }, list.Objects(i));
    };
    if (WindowKind == 0 || WindowKind == 2) {
        grGrid->nColIntest = 1;
        // Kinds 0 to 2 need a second header row for the component. With 25 pupils the grid then
        // has 27 rows, and 26 for absences and helps. This is also why a pupil's class row differs
        // between the two groups of kinds.
        const bool two = kind <= 2;
        grGrid->nRowIntest = two ? 2 : 1;
        const THeaderList& subjects = kind == 2 ? dm->TasSubjects : kind <= 1 ? dm->VotSubjects : dm->SessionSubjects;
        const THeaderList& cmps = kind == 2 ? dm->TasComponents : dm->VotComponents;
        grGrid->SetColCount(std::max(subjects.Count(), 1));
        grGrid->SetRowCount(grGrid->nRowIntest + dm->Pupils.Count());
        // The lists are copied from index 0, so their first entry lands in the header column and
        // entry c belongs to grid column c. Subjects and components run in parallel: entry c of
        // one goes with entry c of the other.
        for (int c = 0; c < subjects.Count(); ++c) {
            put(c, 0, subjects, c);
            if (two && c < cmps.Count())
                put(c, 1, cmps, c);
        }
        for (int p = 0; p < dm->Pupils.Count(); ++p)
            put(0, grGrid->nRowIntest + p, dm->Pupils, p);
    } else if (WindowKind == 1) {
        grGrid->nColIntest = 1;
        grGrid->nRowIntest = 1;
        const THeaderList& rows = kind == 2 ? dm->PupilTasSubjects : dm->PupilVotSubjects;
        grGrid->SetRowCount(std::max(rows.Count(), 1));
        // Here too entry 0 falls in the header, this time the header row, so list index and grid
        // row are the same number.
        for (int r = 0; r < rows.Count(); ++r)
            put(0, r, rows, r);
        if (kind <= 2) {
            const THeaderList& cols = kind == 2 ? dm->PupilTasComponents : dm->PupilVotComponents;
            grGrid->SetColCount(std::max(cols.Count(), 1));
            for (int c = 0; c < cols.Count(); ++c)
                put(c, 0, cols, c);
        } else {
            // Absences and helps are per subject, so one value column is enough. It carries no
            // component record.
            grGrid->SetColCount(2);
            grGrid->SetCells(1, 0, kind == 3 ? QStringLiteral("Assenze") : QStringLiteral("Aiuti"));
        }
    }
}

// The subject sits in the row header of the single-pupil window and in the top row of the others.
// A header without a subject record gives null, and the callers skip such cells.
std::shared_ptr<TRecMat> TfrqovCarVot::SubjectOf(int col, int row) const
{
    return WindowKind == 1 ? grGrid->Objects<TRecMat>(0, row) : grGrid->Objects<TRecMat>(col, 0);
}

std::shared_ptr<TRecCmp> TfrqovCarVot::CmpOf(int col, int) const
{
    if (DataKind > 2)
        return {};
    // The component is in the last header row: row 1 in the class and subject windows, where the
    // subject is above it, and row 0 in the single-pupil window.
    return grGrid->Objects<TRecCmp>(col, grGrid->nRowIntest - 1);
}

std::shared_ptr<TRecAna> TfrqovCarVot::PupilOf(int row) const
{
    return WindowKind == 1 ? nullptr : grGrid->Objects<TRecAna>(0, row);
}

// The pupil's situation id, which is the pupil part of a RowKey. The single-pupil window has no
// pupil records in its grid and takes it from the session; elsewhere a row without a pupil gives
// 0.
int TfrqovCarVot::SitIdOf(int row) const
{
    if (WindowKind == 1)
        return Session.SitId;
    const auto pupil = PupilOf(row);
    return pupil ? pupil->iSitId : 0;
}

// Works in two passes: it gathers the stored rows of the session by place, then gives each subject
// cell a new record, filled from the stored row if the pupil takes the subject. The records
// replace those in the grid, so unsaved changes are lost.
void TfrqovCarVot::LoadData()
{
    grGrid->Modificato = false;
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    TdmqovDataSets* dm = dmqovDataSets();
    const bool withCmp = DataKind <= 2;

    // The file is read once; each pupil's rows are then found in memory (the first stored row of a place wins,
    // as a search from the top would find it).
    struct Stored { qint32 pk, val; QString sd, ld; bool suff, inMed; double dato; };
    QHash<RowKey, Stored> stored;
    ReadStoredRows(
        [&] {
            // A file must hold every column the frame reads and writes; the office's statements name theirs.
            if (!IsSegreteria())
                RequireFields(*scdSitDati, FileFields(withCmp));
            TField* fSes = scdSitDati->FieldByName(QStringLiteral("iClsSesId"));
            TField* fSit = scdSitDati->FieldByName(QStringLiteral("iSitId"));
            TField* fMat = scdSitDati->FieldByName(QStringLiteral("iClsSesMatId"));
            TField* fCmp = withCmp ? scdSitDati->FieldByName(QStringLiteral("iCmpScaId")) : nullptr;
            TField* fSuff = scdSitDati->FindField(QStringLiteral("bValSuff"));
            TField* fInMed = scdSitDati->FindField(QStringLiteral("bValInMed"));
            TField* fDato = scdSitDati->FindField(QStringLiteral("iValDato"));
            for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
                // A work file can hold rows of other class sessions, which must not reach this
                // grid.
                if (fSes->AsInteger() != Session.ClsSesId)
                    continue;
                // The component is 0 for absences and helps. The lookup further down and the key
                // in SaveToFiles follow the same convention; if one changed, stored rows would no
                // longer match their cells.
                const RowKey key{fSit->AsInteger(), fMat->AsInteger(), fCmp ? fCmp->AsInteger() : 0};
                if (stored.contains(key))
                    continue;
                Stored s;
                s.pk = WholeOrZero(*scdSitDati, "iPKId");
                s.val = WholeOrZero(*scdSitDati, "iValId");
                s.sd = Text(*scdSitDati, "sValSDesc").left(100);
                s.ld = Text(*scdSitDati, "sValLDesc").left(250);
                s.suff = withCmp && fSuff && fSuff->AsInteger() == 1;
                s.inMed = withCmp && fInMed && fInMed->AsInteger() == 1;
                s.dato = withCmp && fDato ? fDato->AsFloat() : 0;
                stored.insert(key, s);
            }
        },
        [this](int row) { return SitIdOf(row); });

    if (WindowKind == 1 && dm && withCmp)
        dm->LoadPupilTakes(Session, Session.AnaId, Session.AnsId, false, SubjectPairs, Session.PstId);
    // In the file modes the whole class's takes come from one read instead of one per pupil.
    const bool oneRead = WindowKind != 1 && dm && Mode() != QLatin1String("Segreteria");
    const QHash<qint32, QSet<QString>> classTakes =
        oneRead ? dm->ClassTakes(Session, Session.AnsId, false) : QHash<qint32, QSet<QString>>();
    // SubjectPairs holds the takes of one pupil at a time, so outside the single read it must be
    // loaded again for each row before Takes is asked about its cells.
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        const auto pupil = PupilOf(r);
        if (WindowKind != 1) {
            if (!pupil)
                continue;
            if (dm && !oneRead)
                dm->LoadPupilTakes(Session, pupil->iAnaId, Session.AnsId, false, SubjectPairs, pupil->iPstId);
        }
        const int sit = SitIdOf(r);
        for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c) {
            const auto subject = SubjectOf(c, r);
            if (!subject)
                continue;
            const auto cmp = CmpOf(c, r);
            // The class-wide read goes by subject id as text, for example "12". The pupil can be
            // dereferenced because this branch runs only outside the single-pupil window, where
            // rows without a pupil were skipped above.
            const bool taken = oneRead ? classTakes.value(pupil->iAnaId).contains(QString::number(subject->iId))
                                       : Takes(subject->iId, cmp.get());
            auto rec = std::make_shared<TRecVot>();
            InitRecVot(*rec, !taken);
            if (taken) {
                const auto it = stored.constFind(RowKey{sit, subject->iId, withCmp && cmp ? cmp->iCmpScaId : 0});
                // For the kinds with components, a column that has no component record stays blank
                // rather than matching under component 0.
                if (it != stored.constEnd() && (!withCmp || cmp)) {
                    rec->iPkId = it->pk;
                    rec->iValId = it->val;
                    rec->sValSDesc = it->sd;
                    rec->sValLDesc = it->ld;
                    if (withCmp) {
                        rec->bValSuff = it->suff;
                        rec->bValInMed = it->inMed;
                        rec->iValDato = it->dato;
                    }
                }
            }
            grGrid->SetObjects(c, r, rec);
            grGrid->SetCells(c, r, rec->sValSDesc);
        }
    }
    // Filling the grid is not an edit by the user, so the flag is cleared again once the cells are
    // written.
    grGrid->Modificato = false;
}

// Empties the value but leaves iPkId alone. SaveToDatabase needs the key to delete the stored row
// of an emptied cell; with the key cleared it would take the cell for one that was never saved.
void TfrqovCarVot::ClearRecord(TRecVot& rec)
{
    rec.iValId = 0;
    rec.sValSDesc.clear();
    rec.sValLDesc.clear();
    rec.iValDato = 0;
    rec.bValSuff = false;
    // An empty cell holds no grade, so it never counts in the average.
    rec.bValInMed = false;
}

// Brings the record of a cell in line with its typed text and tells whether the text is
// acceptable. On refusal the record keeps its previous value. Cells without a record and locked
// cells pass unchecked.
bool TfrqovCarVot::CheckCell(int col, int row)
{
    const auto rec = grGrid->Objects<TRecVot>(col, row);
    if (!rec || rec->Locked)
        return true;
    const QString text = grGrid->Cells(col, row).trimmed();
    if (text.isEmpty()) {
        // Emptied by Delete, by typing over it or by clearing the editor: the old grade must go as well.
        if (!rec->sValSDesc.isEmpty() || rec->iValId != 0 || rec->bValInMed)
            ClearRecord(*rec);
        return true;
    }
    if (DataKind <= 2) {
        const auto cmp = CmpOf(col, row);
        if (!cmp || !scdLivelli->Active())
            return false;
        // The short text alone is not enough, since two components may use the same one for
        // different levels. The search pairs it with the component, and the record then takes over
        // the level's id, texts, value and flags.
        if (!scdLivelli->Locate(QStringLiteral("iCmpScaId;sValSDesc"), QVariantList{cmp->iCmpScaId, text}))
            return false;
        rec->iValId = scdLivelli->FieldByName(QStringLiteral("iValId"))->AsInteger();
        rec->sValSDesc = scdLivelli->FieldByName(QStringLiteral("sValSDesc"))->AsString();
        rec->sValLDesc = scdLivelli->FieldByName(QStringLiteral("sValLDesc"))->AsString();
        rec->bValSuff = scdLivelli->FieldByName(QStringLiteral("bValSuff"))->AsInteger() == 1;
        rec->bValInMed = scdLivelli->FieldByName(QStringLiteral("bValInMed"))->AsInteger() == 1;
        rec->iValDato = scdLivelli->FieldByName(QStringLiteral("iValDato"))->AsFloat();
        return true;
    }
    if (DataKind == 3) {
        bool ok = false;
        // Hours are whole and not negative: "12" gives iValId 12, while "1.5" and "-2" are
        // refused. A typed "0" is a value and is saved, unlike an empty cell.
        const int hours = text.toInt(&ok);
        if (!ok || hours < 0)
            return false;
        rec->iValId = hours;
        rec->sValSDesc = rec->sValLDesc = QString::number(hours);
        rec->iValDato = 0;
        rec->bValSuff = rec->bValInMed = true;
        return true;
    }
    // A help is free text of up to four characters after trimming. It has no level, so iValId
    // stays 0 and the text itself is what SaveToDatabase writes.
    if (text.size() > 4)
        return false;
    rec->iValId = 0;
    rec->sValSDesc = rec->sValLDesc = text;
    rec->iValDato = 0;
    rec->bValSuff = rec->bValInMed = true;
    return true;
}

void TfrqovCarVot::grGridSelectCell(int col, int row, bool& canSelect)
{
    TfrqovCarBs::grGridSelectCell(col, row, canSelect);
    if (col < grGrid->nColIntest || row < grGrid->nRowIntest)
        return;
    // While this handler runs, Col and Row still name the cell being left, and col and row the one
    // being entered. The left cell is checked, and a refused text keeps the selection there;
    // otherwise the summary moves on to the new row.
    canSelect = CheckCell(grGrid->Col(), grGrid->Row());
    if (canSelect)
        UpdateRowSummary(row);
    else
        ShowRefusedValue(grGrid->Col(), grGrid->Row());
}

// Clears the record as soon as Backspace has emptied the cell, without waiting for the selection
// to move. A cell that still has text is left to CheckCell: going from "10" to "1" changes nothing
// here.
void TfrqovCarVot::grGridKeyUp(int& key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Backspace)
        return;
    const auto rec = grGrid->Objects<TRecVot>(grGrid->Col(), grGrid->Row());
    if (!rec || rec->Locked || !grGrid->Cells(grGrid->Col(), grGrid->Row()).trimmed().isEmpty())
        return;
    ClearRecord(*rec);
    grGrid->Modificato = true;
}

// Collects the cells first, then hands SaveThroughFile three steps: check the columns and the
// validity dates, replace the covered rows, and pass the new keys to the records. The records keep
// their old keys until the commit step.
void TfrqovCarVot::SaveToFiles()
{
    TClientDataSet& ds = *scdSitDati;
    const bool withCmp = DataKind <= 2;
    // A grid without a data subject (a subject with no taxonomy component) has nothing to save.
    bool anySubject = false;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount() && !anySubject; ++r)
        for (int c = grGrid->nColIntest; c < grGrid->ColCount() && !anySubject; ++c)
            anySubject = SubjectOf(c, r) && grGrid->Objects<TRecVot>(c, r);
    if (!anySubject) {
        grGrid->Modificato = false;
        return;
    }

    // The places the grid covers: its unlocked cells. Rows of locked cells, of other pupils, subjects,
    // components and class sessions are kept as they are.
    struct Cell { int c, r; RowKey key; std::shared_ptr<TRecVot> rec; };
    std::vector<Cell> cells;
    QSet<RowKey> covered;
    for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
        for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
            const auto subject = SubjectOf(c, r);
            const auto rec = grGrid->Objects<TRecVot>(c, r);
            const auto cmp = CmpOf(c, r);
            if (!subject || !rec || rec->Locked || (withCmp && !cmp))
                continue;
            // An empty cell is covered too. Its old row is deleted with the others and not written
            // again, which is how a cleared value leaves the file.
            const RowKey key{SitIdOf(r), subject->iId, withCmp ? cmp->iCmpScaId : 0};
            cells.push_back({c, r, key, rec});
            covered.insert(key);
        }

    QVariant start, end;
    std::vector<std::pair<std::shared_ptr<TRecVot>, int>> keys;
    FileSave steps;
    steps.check = [&] {
        RequireFields(ds, FileFields(withCmp));
        ReadValidity(start, end);
    };
    steps.replace = [&] {
        TField* fSit = ds.FieldByName(QStringLiteral("iSitId"));
        TField* fMat = ds.FieldByName(QStringLiteral("iClsSesMatId"));
        TField* fCmp = withCmp ? ds.FieldByName(QStringLiteral("iCmpScaId")) : nullptr;
        DeleteCoveredRows(ds, [&] {
            return covered.contains(RowKey{fSit->AsInteger(), fMat->AsInteger(), fCmp ? fCmp->AsInteger() : 0});
        });
        // Rows are numbered from 1, down each column and then on to the next. Empty cells use no
        // number: with values in the first and third cell only, those get 1 and 2.
        int counter = 1;
        for (const Cell& cell : cells) {
            if (grGrid->Cells(cell.c, cell.r).trimmed().isEmpty())
                continue;
            const TRecVot& rec = *cell.rec;
            ds.Append();
            auto set = [&](const char* n, const QVariant& v) { ds.FieldByName(QString::fromLatin1(n))->SetAsVariant(v); };
            set("iSitId", cell.key.sit);
            set("iClsId", Session.ClsId);
            set("iPkId", counter);
            set("iValId", rec.iValId);
            set("sValSDesc", rec.sValSDesc);
            set("sValLDesc", rec.sValLDesc);
            // The flags go out as 1 or 0 because LoadData takes exactly 1 as true.
            if (withCmp) {
                set("bValSuff", rec.bValSuff ? 1 : 0);
                set("bValInMed", rec.bValInMed ? 1 : 0);
                set("iCmpScaId", cell.key.cmp);
                set("iValDato", rec.iValDato);
            }
            StampRow(ds, cell.key.subject, start, end);
            ds.Post();
            keys.emplace_back(cell.rec, counter);
            ++counter;
        }
    };
    // The new numbers were set aside during the replacement and reach the records only here, so a
    // save that stops earlier does not leave them with keys of rows that were not stored.
    steps.commit = [&] {
        for (auto& [rec, key] : keys)
            rec->iPkId = key;
    };
    SaveThroughFile(ds, steps);
}

void TfrqovCarVot::SetReadOnly(bool readOnly)
{
    // Only the editing flag is changed; the other grid options stay as they were set.
    TGridOptions options = grGrid->Options();
    if (readOnly)
        options &= ~TGridOptions(goEditing);
    else
        options |= goEditing;
    grGrid->SetOptions(options);
    aSave->setEnabled(!readOnly);
    aFormSel->setEnabled(!readOnly);
    aPass->setEnabled(!readOnly);
}

// Tells whether the pupil whose takes are in SubjectPairs takes the subject, so that list must be
// loaded first. Outside the single-pupil window the subject is enough.
bool TfrqovCarVot::Takes(qint32 subject, const TRecCmp* cmp) const
{
    const QString subjectText = QString::number(subject);
    if (WindowKind != 1)
        return SubjectPairs.IndexOf(subjectText) >= 0;
    // In the single-pupil window the takes are loaded for kinds 0 to 2 alone, so for absences and
    // helps the list is not consulted and each listed subject counts as taken.
    if (DataKind > 2)
        return true;
    // Subject and component must match in the same entry. With the one entry "12" and 3, subject
    // 12 is taken for component 3 but not for component 4, nor when no component is given.
    for (int i = 0; i < SubjectPairs.Count(); ++i)
        if (SubjectPairs.Strings(i) == subjectText && cmp && SubjectPairs.Integer(i) == cmp->iCmpScaId)
            return true;
    return false;
}

// Looks up the class window's grid for the same data kind at each call instead of keeping a
// pointer, as that window may have been closed in the meantime. The result is null when there is
// no such window or grid.
TqurStringGrid* TfrqovCarVot::ClassGrid() const
{
    TdmqovActivations* act = dmqovActivations();
    QWidget* window = act ? act->ClassWindow.data() : nullptr;
    IqovEntryWindow* entry = window ? qovEntryWindow(window) : nullptr;
    return entry ? entry->KindGrid(DataKind) : nullptr;
}

// For kinds 0 to 2 a subject may fill several columns, one per component, so a column with the
// right subject and another component is passed over. Absences and helps stop at the first column
// of the subject; -1 means none.
int TfrqovCarVot::ClassColumn(const TqurStringGrid& grid, qint32 subject, const TRecCmp* cmp) const
{
    for (int c = grid.nColIntest; c < grid.ColCount(); ++c) {
        const auto mat = grid.Objects<TRecMat>(c, 0);
        if (!mat || mat->iId != subject)
            continue;
        if (DataKind <= 2) {
            const auto other = grid.Objects<TRecCmp>(c, grid.nRowIntest - 1);
            if (!cmp || !other || other->iCmpScaId != cmp->iCmpScaId)
                continue;
        }
        return c;
    }
    return -1;
}

void TfrqovCarVot::LoadFromClassWindow()
{
    TfrqovCarBs::LoadFromClassWindow();
    TqurStringGrid* cls = ClassGrid();
    // The pupil's row in the class grid depends on its header rows: two for kinds 0 to 2, one for
    // absences and helps. A row outside the data rows leads to a normal load from the stored data.
    const int classRow = DataKind <= 2 ? ClassRow2 : ClassRow1;
    if (!cls || WindowKind != 1 || classRow < cls->nRowIntest || classRow >= cls->RowCount()) {
        LoadData();
        return;
    }
    grGrid->Modificato = false;
    TdmqovDataSets* dm = dmqovDataSets();
    if (dm && DataKind <= 2)
        dm->LoadPupilTakes(Session, Session.AnaId, Session.AnsId, false, SubjectPairs, Session.PstId);
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c) {
            const auto subject = SubjectOf(c, r);
            if (!subject)
                continue;
            const auto cmp = CmpOf(c, r);
            const bool taken = Takes(subject->iId, cmp.get());
            auto rec = std::make_shared<TRecVot>();
            InitRecVot(*rec, !taken);
            if (taken) {
                const int col = ClassColumn(*cls, subject->iId, cmp.get());
                if (const auto other = col >= 0 ? cls->Objects<TRecVot>(col, classRow) : nullptr) {
                    *rec = *other;
                    // The values and the key iPkId are copied into a separate record, so edits
                    // here do not touch the class window until CopyToClassWindow. The lock is not
                    // taken over, since Takes has already allowed this cell.
                    rec->Locked = false;
                }
            }
            grGrid->SetObjects(c, r, rec);
            grGrid->SetCells(c, r, rec->sValSDesc);
        }
}

// Puts the saved values back into the class window's grid, whether this is the single-pupil or the
// subject window. The change flag is cleared first, so this happens even when no class window is
// open.
void TfrqovCarVot::CopyToClassWindow()
{
    grGrid->Modificato = false;
    TqurStringGrid* cls = ClassGrid();
    if (!cls)
        return;
    // The class grid's row of each of our rows: the pupil's row there (the single-pupil window has one pupil;
    // the subject window one per row, found by its situation).
    QHash<qint32, int> classRowOfSit;
    if (WindowKind == 2)
        for (int r = cls->nRowIntest; r < cls->RowCount(); ++r)
            if (const auto pupil = cls->Objects<TRecAna>(0, r))
                classRowOfSit.insert(pupil->iSitId, r);
    const int pupilRow = DataKind <= 2 ? ClassRow2 : ClassRow1;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        int classRow = -1;
        if (WindowKind == 1) {
            classRow = pupilRow;
        } else if (WindowKind == 2) {
            const auto pupil = PupilOf(r);
            classRow = pupil ? classRowOfSit.value(pupil->iSitId, -1) : -1;
        }
        // Covers a pupil who has no row in the class grid as well as the class window itself, for
        // which the row stays -1 and nothing is copied.
        if (classRow < cls->nRowIntest || classRow >= cls->RowCount())
            continue;
        for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c) {
            const auto rec = grGrid->Objects<TRecVot>(c, r);
            const auto subject = SubjectOf(c, r);
            if (!rec || rec->Locked || !subject)
                continue;
            const int col = ClassColumn(*cls, subject->iId, CmpOf(c, r).get());
            if (col < 0)
                continue;
            // A copy, so the two windows do not share a record. It includes iPkId as the save left
            // it; without it the class window's own save would insert the value a second time.
            cls->SetObjects(col, classRow, std::make_shared<TRecVot>(*rec));
            cls->SetCells(col, classRow, grGrid->Cells(c, r));
        }
    }
    cls->Repaint();
}

// Opens the picker on the current cell, with its level preselected or 0 when there is none.
// Absences and helps have no levels to pick from.
void TfrqovCarVot::aFormSelExecute()
{
    if (DataKind > 2)
        return;
    TfmqovSelItem* picker = TfmqovSelItem::ForGrid(this, grGrid);
    const auto rec = grGrid->Objects<TRecVot>(grGrid->Col(), grGrid->Row());
    picker->CurrentId = rec ? rec->iValId : 0;
    // A levels file that cannot be read is shown, not carried through the event loop; the picker stays.
    QzRunGuarded([&] { picker->PrepareList(DataKind); });
    picker->show();
}

// Compares each unlocked cell with its key. No key and a text means insert, a key and no text
// delete, a key and a text update, neither nothing. The update runs for each stored cell with a
// text, changed or not.
void TfrqovCarVot::SaveToDatabase()
{
    if (DataKind < 0 || DataKind > 4)
        return;
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    const KindTable& t = kTables[DataKind];
    const bool withCmp = DataKind <= 2;
    const QString table = L(t.table);
    const QString key = L(t.key);
    const QString value = L(t.value);
    const auto [start, end] = YearDates();
    // The component row of a subject and component, or the subject for absences and helps.
    const QString place = withCmp ? QStringLiteral("iClsMatCmpId") : QStringLiteral("iClsSesMatId");
    // The grid knows subject and component, while the table wants the id of the component row, so
    // the insert looks it up with a subquery. The single value of absences and helps goes in
    // directly.
    const QString placeValue = withCmp ? QStringLiteral("(SELECT ClsMatCmp.iClsMatCmpId FROM TClsMatCmp ClsMatCmp "
                                                        "WHERE ClsMatCmp.iClsSesMatId=:iClsSesMatId AND "
                                                        "ClsMatCmp.iCmpScaId=:iCmpScaId)")
                                       : QStringLiteral(":iClsSesMatId");
    qquIns->SetSQL(QStringLiteral("INSERT INTO %1 (%2, %3, iSitId, %4, dInsert, dStart, dEnd) VALUES ((SELECT "
                                  "L_iCntId FROM PYSetGetId('%1', 0)), %5, :iSitId, :iValId, :dInsert, :dStart, "
                                  ":dEnd)")
                       .arg(table, key, place, value, placeValue));
    // Finds the key that the insert has just drawn, as the highest one for this pupil and place.
    // The insert takes its key inside the statement and does not return it.
    qquFnd->SetSQL(withCmp ? QStringLiteral("SELECT MAX(T.%1) FROM %2 T INNER JOIN TClsMatCmp ClsMatCmp ON "
                                            "(ClsMatCmp.iClsMatCmpId = T.iClsMatCmpId) WHERE T.iSitId=:iSitId AND "
                                            "ClsMatCmp.iClsSesMatId=:iClsSesMatId AND ClsMatCmp.iCmpScaId=:iCmpScaId")
                                 .arg(key, table)
                           : QStringLiteral("SELECT MAX(T.%1) FROM %2 T WHERE T.iSitId=:iSitId AND "
                                            "T.iClsSesMatId=:iClsSesMatId")
                                 .arg(key, table));
    qquUpd->SetSQL(QStringLiteral("UPDATE %1 SET %2=:iValId WHERE %3=:iPkId").arg(table, value, key));
    qquDel->SetSQL(QStringLiteral("DELETE FROM %1 WHERE %2=:iPkId").arg(table, key));
    const auto param = [](TSQLQuery* q, const char* name) -> TParam& {
        return q->Params().ParamByName(QString::fromLatin1(name));
    };
    // The dates are the same for the whole save and are set once, ahead of the loop. The insertion
    // date is the start date, not today's.
    param(qquIns, "dInsert").Value = start;
    param(qquIns, "dStart").Value = start;
    param(qquIns, "dEnd").Value = end;

    for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
        for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
            const auto subject = SubjectOf(c, r);
            const auto rec = grGrid->Objects<TRecVot>(c, r);
            const auto cmp = CmpOf(c, r);
            if (!subject || !rec || rec->Locked || (withCmp && !cmp))
                continue;
            const bool empty = grGrid->Cells(c, r).trimmed().isEmpty();
            // Helps are stored as their text, since their iValId is 0; the other kinds store the
            // level id or the hours.
            const QVariant newValue = DataKind == 4 ? QVariant(rec->sValSDesc) : QVariant(rec->iValId);
            if (rec->iPkId != 0 && empty) {
                param(qquDel, "iPkId").SetAsInteger(rec->iPkId);
                RunInTransaction([&] { qquDel->ExecSQL(); });
                // The key is dropped right after the row is deleted, so a text typed later is
                // inserted and not sent as an update to a row that no longer exists.
                rec->iPkId = 0;
            } else if (rec->iPkId == 0 && !empty) {
                // Both statements get the same pupil and place, so that the search finds the row
                // the insert has written.
                for (TSQLQuery* q : {qquIns, qquFnd}) {
                    param(q, "iSitId").SetAsInteger(SitIdOf(r));
                    param(q, "iClsSesMatId").SetAsInteger(subject->iId);
                    if (withCmp)
                        param(q, "iCmpScaId").SetAsInteger(cmp->iCmpScaId);
                }
                param(qquIns, "iValId").Value = newValue;
                rec->iPkId = InsertAndReadKey();
            } else if (rec->iPkId != 0) {
                param(qquUpd, "iValId").Value = newValue;
                param(qquUpd, "iPkId").SetAsInteger(rec->iPkId);
                RunInTransaction([&] { qquUpd->ExecSQL(); });
            }
        }
    // Reached after the last cell; an exception on the way leaves the flag as it was, and the grid
    // still counts as changed.
    grGrid->Modificato = false;
}

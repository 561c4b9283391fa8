/*
 * Holds the data of the session being worked on and fills the lists of subjects, components and
 * pupils the entry windows are built from. The same data sets read either XML files of the working
 * folder or, in "Segreteria", SQL statements; most operations branch on the mode and then share
 * one reading loop. SetFileNames() binds files or statements, OpenClassSession() loads a class
 * session and OpenPupil() narrows it to a pupil, using the ids left by the earlier steps. What a
 * pupil takes is cached and dropped when a session or pupil is opened. The module also replaces
 * grades with the proposed ones, in a file or in a transaction.
 */
#include "grading/qovMDataSets.h"

#include "framework/QzCPar.h"
#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUMessages.h"
#include "grading/qovMActivations.h"
#include "grading/qovMParVis.h"
#include "grading/qovUUtil.h"
#include "platform/Files.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/PacketReadScope.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cmath>
#include <vector>

namespace {

// Set in the constructor and cleared in the destructor; dmqovDataSets() returns null outside that
// span.
TdmqovDataSets* g_qovDataSetsInstance = nullptr;

const QString kAnd = QStringLiteral(" AND ");

QString Num(int value)
{
    return QString::number(value);
}

int I(const TDataSet* ds, const char* name)
{
    return ds->FieldByName(QString::fromLatin1(name))->AsInteger();
}

QString S(const TDataSet* ds, const char* name)
{
    return ds->FieldByName(QString::fromLatin1(name))->AsString();
}

// The school office's statements ("Segreteria"); a colon and a name mark a parameter.
const char* const kAnsSql =
    "SELECT TAns.iAnsId,   CAST(TAns.iAnsValore AS CHAR(4))||'/'||CAST(TAns.iAnsValore+1 AS CHAR(4)) sAnnoScol, "
    "  TAns.dAnsNorvaInizio,   TAns.dAnsNorvaFine FROM TAns_AnniScolast TAns WHERE (TAns.iAnsId = :iAnsId) "
    "OR (1=:All) ORDER BY TAns.iAnsValore";

// Only the sessions of one iAnsSesDwgId are read, in class order, so the first row is the first
// class. The left joins keep a session whose class or course year is not found. The iClsSesVot to
// iClsSesGdz columns feed LoadEntryFlags().
const char* const kClsSesSql =
    "SELECT     TClsSes.iClsSesId,     TClsSes.iAnsSesDwgId,     TClsSes.iClsId,     VCls.sClsDesc,     TSes.iSesId, "
    "    TSes.sSesDesc,     TSes.sSesNote,     TSfi.iSfiId,     TSfi.sSfiLDesc,     TSfi.sSfiSDesc,     TASD.iAnsId, "
    "    EXTRACT(YEAR FROM TClsSes.dStart) || '/' || EXTRACT(YEAR FROM TClsSes.dEnd) sAnnoScol,     TAcs.iAcsId, "
    "    TAcs.iAcsAnnoCorso,     TClsSes.iClsSesVot,     TClsSes.iClsSesVtp,     TClsSes.iClsSesTas,     "
    "TClsSes.iClsSesAss,     TClsSes.iClsSesAiu,     TClsSes.iClsSesNot,     TClsSes.iClsSesDeb,     TClsSes.iClsSesEsi, "
    "    TClsSes.iClsSesCre,     TClsSes.iClsSesGdz FROM TClsSes TClsSes     INNER JOIN TAnsSesDwg      TASD "
    "ON (TASD.iAnsSesDwgId = TClsSes.iAnsSesDwgId)     INNER JOIN TSes_Sessione   TSes ON (TSes.iSesId = "
    "TASD.iSesId)     INNER JOIN TSfi_SessFinale TSfi ON (TSfi.iSfiId = TASD.iSfiId)     LEFT  JOIN VCls_Classi "
    "    VCls ON (VCls.iClsId = TClsSes.iClsId)     LEFT  JOIN TAcs_AnniCorso  TAcs ON (TAcs.iAcsId = VCls.iAcsId) "
    "WHERE TClsSes.iAnsSesDwgId=:iAnsSesDwgId ORDER BY VCls.iClsOrdine ";

// The joins through TClsPst can meet the same subject more than once for a class; DISTINCT folds
// rows that are equal in all the selected columns.
const char* const kClsMatSelSql =
    "SELECT DISTINCT     TClsSesMat.iClsSesMatId,     TMat.sMatLDesc,     TMat.sMatSDesc,     TMat.sMatCodUser, "
    "    TMat.sMatCodMin,     TClsSes.iClsId FROM TClsSesMat TClsSesMat     INNER JOIN TMatRma TMatRma   "
    "       ON (TMatRma.iMatRmaId = TClsSesMat.iMatRmaId)     INNER JOIN TMat_Materie TMat        ON (TMat.iMatId "
    "= TMatRma.iMatId)     INNER JOIN TClsSes TClsSes          ON (TClsSes.iClsSesId = TClsSesMat.iClsSesId) "
    "    INNER JOIN TClsPst TClsPst          ON (TClsPst.iClsId = TClsSes.iClsId)     INNER JOIN TMatRmaPst "
    "TMatRmaPst    ON (TMatRmaPst.iPstId = TClsPst.iPstId) AND (TMatRmaPst.iMatRmaId = TMatRma.iMatRmaId) "
    "WHERE TClsSes.iClsId=:iClsId AND TClsSes.iAnsSesDwgId=:iAnsSesDwgId ORDER BY TMatRmaPst.iMatRmaPstOrdine";

// Takes only situations with iSitOrdine 1 and a register position above zero, so a pupil with
// position 0 does not appear in the class.
const char* const kClsAluSql =
    "SELECT     TSit.iSitPosReg,     TAna.sAnaCognome,     TAna.sAnaNome,     TAna.iAnaId,     TSit.iSitId, "
    "    TClsPst.iPstId,     TClsPst.iClsId FROM TSit_Situazioni TSit     INNER JOIN TAna_Anagrafiche TAna "
    "ON (TAna.iAnaId = TSit.iAnaId)     INNER JOIN TClsPst TClsPst       ON (TClsPst.iClsPstId = TSit.iClsPstId) "
    "WHERE TClsPst.iClsId=:iClsId AND TSit.iSitOrdine=1 AND (TSit.iSitPosReg > 0) ORDER BY TSit.iSitPosReg, "
    "TAna.sAnaCognomeNomeidx ";

// Gives a row per subject and component of a pupil, for all class sessions of a year; callers
// narrow it further with a filter. The year is matched by date: the situation's start must fall
// between the year's two bounds. The row order becomes the order of the lists built from it.
const char* const kAluMatSql =
    "SELECT DISTINCT     TClsSesMat.iClsSesMatId,     TMat.iMatId,     TMat.sMatLDesc,     TMat.sMatSDesc, "
    "    TMat.sMatCodUser,     TMat.sMatCodMin,     TCmpSca.iCmpScaId,     TCmpSca.iScaId,     TCmpSca.iCmpScaTass, "
    "    TCmpSca.iCmpScaInMedia,     TCmp.sCmpLDesc,     TCmp.sCmpSDesc,     TSca.sScaDesc,     TSit.iSitId, "
    "    TClsSes.iClsSesId,     TSit.iAnaId,     TAns.iAnsId,     TClsPst.iClsId,     TMatRmaPst.iMatRmaId, "
    "    TMatRmaPst.iMatRmaPstInMedia iMatInMedia FROM TClsMatCmp TClsMatCmp     INNER JOIN TCmpSca TCmpSca "
    "       ON (TCmpSca.iCmpScaId = TClsMatCmp.iCmpScaId)     INNER JOIN TCmp_Componenti TCmp   ON (TCmp.iCmpId "
    "= TCmpSca.iCmpId)     INNER JOIN TSca_Scale TSca        ON (TSca.iScaId = TCmpSca.iScaId)     INNER "
    "JOIN TClsSesMat TClsSesMat  ON (TClsSesMat.iClsSesMatId = TClsMatCmp.iClsSesMatId)     INNER JOIN TMatRma "
    "TMatRma        ON (TMatRma.iMatRmaId = TClsSesMat.iMatRmaId)     INNER JOIN TMat_Materie TMat      ON "
    "(TMat.iMatId = TMatRma.iMatId)     INNER JOIN TClsSes TClsSes        ON (TClsSes.iClsSesId = TClsSesMat.iClsSesId) "
    "    INNER JOIN TClsPst TClsPst        ON (TClsPst.iClsId = TClsSes.iClsId)     INNER JOIN TMatRmaPst "
    "TMatRmaPst  ON (TMatRmaPst.iPstId = TClsPst.iPstId) AND                                          (TMatRmaPst.iMatRmaId "
    "= TMatRma.iMatRmaId)     INNER JOIN TSit_Situazioni TSit   ON (TSit.iClsPstId = TClsPst.iClsPstId)  "
    "   INNER JOIN TAns_AnniScolast TAns  ON (TSit.dStart BETWEEN TAns.dAnsNorvaInizio AND TAns.dAnsNorvaFine) "
    "WHERE TSit.iAnaId=:iAnaId AND TAns.iAnsId=:iAnsId ORDER BY TClsPst.iPstId, TMatRmaPst.iMatRmaPstOrdine, "
    "TCmpSca.iCmpScaOrdine ";

const char* const kMatRmaPstSql =
    "SELECT     TMatRmaPst.iMatRmaPstInMedia,     TMatRmaPst.iMatRmaId,     TMatRmaPst.iPstId FROM TMatRmaPst "
    "TMatRmaPst WHERE TMatRmaPst.iMatRmaId=:iMatRmaId AND TMatRmaPst.iPstId=:iPstId ";

// The subjects and components of the entry windows: of a class (and drawing session), or of one class subject.
const char* const kClsMatCarSql =
    "SELECT DISTINCT     TClsSesMat.iClsSesMatId,     TMatRmaPst.iMatRmaPstOrdine,     TMat.iMatId,     TMat.sMatLDesc, "
    "    TMat.sMatSDesc,     TMat.sMatCodUser,     TMat.sMatCodMin,     TCmpSca.iCmpScaId,     TCmpSca.iScaId, "
    "    TCmpSca.iCmpScaTass,     TCmpSca.iCmpScaInMedia,     TCmp.sCmpLDesc,     TCmp.sCmpSDesc,     TSca.sScaDesc, "
    "    TClsSes.iAnsSesDwgId,     TClsSes.iClsId,     TClsSes.iClsSesId,     TMatRmaPst.iMatRmaId,     TMatRmaPst.iMatRmaPstInMedia "
    "iMatInMedia FROM TClsMatCmp TClsMatCmp     INNER JOIN TCmpSca TCmpSca       ON (TCmpSca.iCmpScaId = "
    "TClsMatCmp.iCmpScaId)     INNER JOIN TCmp_Componenti TCmp  ON (TCmp.iCmpId = TCmpSca.iCmpId)     INNER "
    "JOIN TSca_Scale TSca       ON (TSca.iScaId = TCmpSca.iScaId)     INNER JOIN TClsSesMat TClsSesMat ON "
    "(TClsSesMat.iClsSesMatId = TClsMatCmp.iClsSesMatId)     INNER JOIN TMatRma TMatRma       ON (TMatRma.iMatRmaId "
    "= TClsSesMat.iMatRmaId)     INNER JOIN TMat_Materie TMat     ON (TMat.iMatId = TMatRma.iMatId)     INNER "
    "JOIN TClsSes TClsSes       ON (TClsSes.iClsSesId = TClsSesMat.iClsSesId)     INNER JOIN TAnsSesDwg TAsd "
    "      ON (TAsd.iAnsSesDwgId=TClsSes.iAnsSesDwgId)     INNER JOIN TClsPst TClsPst       ON (TClsPst.iClsId "
    "= TClsSes.iClsId)     INNER JOIN TMatRmaPst TMatRmaPst ON (TMatRmaPst.iPstId = TClsPst.iPstId) AND (TMatRmaPst.iMatRmaId "
    "= TMatRma.iMatRmaId) WHERE ";
// A zero iAnsSesDwgId switches the session condition off, because 0=0 holds for each row: the
// class is then read across all its sessions. Any other value keeps just that session. The text
// completes kClsMatCarSql, which ends with WHERE.
const char* const kClsMatCarByClass =
    "(TClsSes.iClsId=:iClsId) AND (TClsSes.iAnsSesDwgId=:iAnsSesDwgId OR 0=:iAnsSesDwgId) ORDER BY "
    "TMatRmaPst.iMatRmaPstOrdine, TMat.iMatId, TMat.sMatLDesc, TCmpSca.iCmpScaOrdine";
// The other ending of kClsMatCarSql: one class subject, which already implies its class and
// session.
const char* const kClsMatCarBySubject =
    "TClsSesMat.iClsSesMatId=:iClsSesMatId ORDER BY TClsPst.iPstId, TMatRmaPst.iMatRmaPstOrdine, TCmpSca.iCmpScaOrdine";

// The proposals transfer: deletion and proposals by scope (0 the class session, 1 a pupil, 2 a subject).
const char* const kTransferSubquery =
    "SELECT ClsMatCmp.iClsMatCmpId FROM TClsMatCmp ClsMatCmp INNER JOIN TClsSesMat ClsSesMat ON "
    "(ClsSesMat.iClsSesMatId=ClsMatCmp.iClsSesMatId) INNER JOIN TClsSes ClsSes ON "
    "(ClsSes.iClsSesId=ClsSesMat.iClsSesId) ";
// Ends inside an open "IN (". The full statement is this text, then kTransferSubquery, then
// TransferWhere(), whose text closes the bracket. The three must stay in that order.
const char* const kTransferDelete = "DELETE FROM TVOT_VOTI Vot WHERE Vot.iClsMatCmpId IN ( ";
// The inner join turns a proposal level into the grade level it stands for. A proposal without a
// level has no match in TPrpScaLiv and gives no row, so no grade is inserted for it.
const char* const kTransferProposals =
    "SELECT Vtp.iClsMatCmpId, Vtp.iSitId, Vtp.iPrpScaLivId, PrpscaLiv.iScaLivId FROM TVTP_PROPOSTI Vtp INNER JOIN "
    "TPrpScaLiv PrpScaLiv ON (PrpScaLiv.iPrpScaLivId=Vtp.iPrpScaLivId) WHERE Vtp.iClsMatCmpId IN ( ";
// The new key comes from the database's own counter procedure, and dInsert is the server's time.
// dStart and dEnd are the bounds of the school year and are the same for each inserted grade.
const char* const kTransferInsert =
    "INSERT INTO TVOT_VOTI (iVotId, iClsMatCmpId, iSitId, iScaLivId, dInsert, dStart, dEnd) VALUES ((SELECT "
    "L_iCntId FROM PYSetGetId('TVOT_VOTI', 0)), :iClsMatCmpId, :iSitId, :iScaLivId, CURRENT_TIMESTAMP, :dStart, "
    ":dEnd)";

// The scope's condition inside the subquery; the alias of the class session is ClsSes in every scope.
QString TransferWhere(int scope, const QString& row)
{
    // For a pupil the condition refers to the row of the outer statement, whose alias is passed
    // in: with "Vot" it becomes Vot.iSitId=:iSitId, with "Vtp" it tests the proposal. The closing
    // bracket ends the outer IN.
    if (scope == 1)
        return QStringLiteral("WHERE ClsSes.iClsSesId=:iClsSesId AND %1.iSitId=:iSitId) ").arg(row);
    if (scope == 2)
        return QStringLiteral("WHERE ClsSes.iClsSesId=:iClsSesId AND ClsSesMat.iClsSesMatId=:iClsSesMatId) ");
    return QStringLiteral("WHERE (ClsSes.iClsSesId=:iClsSesId)) ");
}

// Closes a data set when the operation ends, also on failure. The operations only read, so closing writes nothing.
class CloseAtEnd {
public:
    explicit CloseAtEnd(TDataSet* ds) : m_ds(ds) {}
    ~CloseAtEnd()
    {
        // The destructor may run while another exception is on its way. A second one leaving it
        // would end the program, so errors from closing are swallowed.
        try {
            m_ds->Close();
        } catch (...) {
        }
    }
    CloseAtEnd(const CloseAtEnd&) = delete;
    CloseAtEnd& operator=(const CloseAtEnd&) = delete;

private:
    // Not owned: the data set must outlive the guard.
    TDataSet* m_ds;
};

// The hourglass for the length of an operation.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs its own restore; nested guards
    // therefore work.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void Filter(TDataSet* ds, const QString& filter)
{
    ds->SetFilter(filter);
    ds->SetFiltered(true);
}

// The caller chooses which id the subject carries: iClsSesMatId where it means the subject of a
// class session, iMatId where the subject counts across sessions. bInMedia is not filled here;
// OpenPupil() sets it itself.
std::shared_ptr<TRecMat> SubjectOf(const TDataSet* ds, int id)
{
    auto mat = std::make_shared<TRecMat>();
    mat->iMatRmaId = I(ds, "iMatRmaId");
    mat->iId = id;
    mat->sMatSDesc = S(ds, "sMatSDesc");
    mat->sMatLDesc = S(ds, "sMatLDesc");
    mat->sMatCodUser = S(ds, "sMatCodUser");
    return mat;
}

std::shared_ptr<TRecCmp> ComponentOf(const TDataSet* ds)
{
    auto cmp = std::make_shared<TRecCmp>();
    cmp->iCmpScaId = I(ds, "iCmpScaId");
    cmp->iScaId = I(ds, "iScaId");
    cmp->sCmpSDesc = S(ds, "sCmpSDesc");
    cmp->sCmpLDesc = S(ds, "sCmpLDesc");
    cmp->sScaDesc = S(ds, "sScaDesc");
    // Only the value 1 puts the component in the average; any other number counts as no.
    cmp->bInMedia = I(ds, "iCmpScaInMedia") == 1;
    return cmp;
}

// A value copied as it is, Null included.
void CopyValue(TField* to, const TField* from)
{
    if (from->IsNull())
        to->Clear();
    else
        to->SetAsVariant(from->AsVariant());
}

}  // namespace

TdmqovDataSets* dmqovDataSets()
{
    return g_qovDataSetsInstance;
}

// ---- TqovSQLClientDataSet ----

void TqovSQLClientDataSet::InternalOpen()
{
    const QString name = FileName();
    // Only a data set that reads a file is looked at, and only if the name as given does not
    // exist. The name found in another letter case replaces the old one for good, so a later save
    // goes to the same file and does not create a second one beside it.
    if (CommandText().trimmed().isEmpty() && !name.isEmpty() && !QFileInfo::exists(name)) {
        const QFileInfo info(name);
        const QString found = Files::FindNoCase(info.path(), info.fileName());
        if (!found.isEmpty())
            SetFileName(found);
    }
    TSQLClientDataSet::InternalOpen();
}

// ---- TdmqovDataSets ----

TdmqovDataSets::TdmqovDataSets(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmqovDataSets"));
    const auto dataSet = [this](const char* name) { return qovNamedComponent<TqovSQLClientDataSet>(this, name); };
    scdClsSes = dataSet("scdClsSes");
    scdClsMat_Car = dataSet("scdClsMat_Car");
    scdClsAlu = dataSet("scdClsAlu");
    scdAluMat = dataSet("scdAluMat");
    scdAns = dataSet("scdAns");
    scdClsMat_Sel = dataSet("scdClsMat_Sel");
    scdAluMatDeb = dataSet("scdAluMatDeb");
    scdMatRmaPst = dataSet("scdMatRmaPst");

    xIniFilePar = qovNamedComponent<TQzINIFile>(this, "xIniFilePar");
    xIniFilePar->SetExeDirectory(false);
    xIniFilePar->SetScriviSempre(true);
    const auto par = [this](const char* name) { return qovNamedComponent<TQzParInteger>(this, name); };
    xpiVot = par("xpiVot");
    xpiVtp = par("xpiVtp");
    xpiTas = par("xpiTas");
    xpiAss = par("xpiAss");
    xpiAiu = par("xpiAiu");
    xpiNot = par("xpiNot");
    xpiDeb = par("xpiDeb");

    // Published before DataModuleCreate(), so that the objects made there can already find the
    // module.
    g_qovDataSetsInstance = this;
    DataModuleCreate();
}

TdmqovDataSets::~TdmqovDataSets()
{
    if (g_qovDataSetsInstance == this)
        g_qovDataSetsInstance = nullptr;
}

// Starts from an empty state: no class subject, no cached takes, empty lists. Binding the files
// comes last and depends on the mode, so the activations module should exist with its Mode set by
// then; otherwise SetFileNames() binds nothing and has to be called again.
void TdmqovDataSets::DataModuleCreate()
{
    m_parVis = new TdmqovParVis(this);
    ClsSesMatId = 0;
    PupilTakesKey = 0;
    m_takeRows.reset();
    for (THeaderList* list : {&SessionSubjects, &VotSubjects, &VotComponents, &TasSubjects, &TasComponents,
                              &DebtSubjects, &PupilVotSubjects, &PupilVotComponents, &PupilTasSubjects,
                              &PupilTasComponents, &PupilYearSubjects})
        list->Clear();
    Pupils.Clear();
    // In "Segreteria" the data sets take the framework's global connection when an operation needs it.
    SetFileNames();
}

// Without an activations module the mode is empty, which is neither a file mode nor "Segreteria".
// Operations that test only for "Segreteria" then take their file branch.
QString TdmqovDataSets::Mode() const
{
    const TdmqovActivations* act = dmqovActivations();
    return act ? act->Mode : QString();
}

bool TdmqovDataSets::IsFileMode() const
{
    const QString mode = Mode();
    return mode == QLatin1String("Docente") || mode == QLatin1String("Scrutinio");
}

bool TdmqovDataSets::IsSegreteria() const
{
    return Mode() == QLatin1String("Segreteria");
}

namespace {
// Never returns, so callers can go on as if the connection were there, with no further test.
[[noreturn]] void RefuseSegreteria()
{
    throw EQzError(QStringLiteral("Modalità \"Segreteria\" non disponibile: nessun archivio della segreteria "
                                  "è collegato."));
}
}  // namespace

// Either returns a live connection or throws; callers need no null test. Like the member function,
// it also ties the module's data sets to that connection.
TSQLConnection* qovSchoolConnection()
{
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        RefuseSegreteria();
    return dm->SchoolConnection();
}

// In SQL, joining text with NULL gives NULL, so each part falls back to an empty string. TRIM
// removes the separating blank when one part is missing: a surname alone gives 'Surname ' and then
// 'Surname'.
QString qovTeacherNameSql(const QString& alias)
{
    return QStringLiteral("TRIM(COALESCE(%1.sAnaCognome, '') || ' ' || COALESCE(%1.sAnaNome, ''))").arg(alias);
}

// Looks up the global connection anew on each call and hands it to all eight data sets, so a
// connection replaced in the meantime is picked up. Each database operation must come through here
// before it opens a data set.
TSQLConnection* TdmqovDataSets::SchoolConnection()
{
    TSQLConnection* connection = QzSQLConnection();
    if (!connection || !connection->Connected())
        RefuseSegreteria();
    for (TSQLClientDataSet* ds :
         {scdClsSes, scdClsMat_Car, scdClsAlu, scdAluMat, scdAns, scdClsMat_Sel, scdAluMatDeb, scdMatRmaPst})
        ds->SetDBConnection(connection);
    return connection;
}

// Turns a data set into a query: the file name is emptied, the filter removed and the parameters
// made again as integers. The new parameters have no value yet, so they must be set before
// opening; SelectClassSessions() relies on telling an unset one apart.
void TdmqovDataSets::SetStatement(TSQLClientDataSet* ds, const QString& text,
                                  std::initializer_list<const char*> params)
{
    ds->Close();
    ds->SetFileName({});
    ds->SetFilter({});
    ds->SetCommandText(text);
    ds->Params().Clear();
    for (const char* name : params)
        ds->Params().CreateParam(ftInteger, QString::fromLatin1(name));
}

void TdmqovDataSets::SetParam(TSQLClientDataSet* ds, const char* name, int value)
{
    ds->Params().ParamByName(QString::fromLatin1(name)).SetAsInteger(value);
}

// Binds the data sets to the files or to the statements of the current mode. It must run again
// when the mode or the working folder changes, because the paths are worked out here and kept.
void TdmqovDataSets::SetFileNames()
{
    // The rows kept in memory may come from the files of the previous folder.
    m_takeRows.reset();
    if (IsFileMode()) {
        const TdmqovActivations* act = dmqovActivations();
        const std::pair<TSQLClientDataSet*, const char*> files[] = {
            {scdClsMat_Car, "ClsMat.xml"}, {scdClsMat_Sel, "MatCls.xml"}, {scdClsAlu, "ClsAlu.xml"},
            {scdClsSes, "ClsSes.xml"},     {scdAluMat, "AluMat.xml"},     {scdMatRmaPst, "MatRmaPst.xml"},
        };
        for (const auto& [ds, name] : files) {
            ds->SetCommandText({});
            ds->SetFileName(act->WorkFile(QString::fromLatin1(name)));
        }
        // The years get no file name here: GetYearValue() loads Ans.xml explicitly.
        scdAns->SetCommandText({});
    } else if (IsSegreteria()) {
        // With All at 0 the condition 1=:All is false, so only the year asked for passes. The
        // statement for scdClsMat_Car is missing from this branch because SelectSessionSubjects()
        // chooses its text each time.
        SetStatement(scdAns, QString::fromLatin1(kAnsSql), {"iAnsId", "All"});
        SetParam(scdAns, "All", 0);
        SetStatement(scdClsSes, QString::fromLatin1(kClsSesSql), {"iAnsSesDwgId"});
        SetStatement(scdClsMat_Sel, QString::fromLatin1(kClsMatSelSql), {"iClsId", "iAnsSesDwgId"});
        SetStatement(scdClsAlu, QString::fromLatin1(kClsAluSql), {"iClsId"});
        SetStatement(scdAluMat, QString::fromLatin1(kAluMatSql), {"iAnaId", "iAnsId"});
        SetStatement(scdMatRmaPst, QString::fromLatin1(kMatRmaPstSql), {"iMatRmaId", "iPstId"});
    }
}

// Sets which kinds of entry are enabled. The teacher's mode reads them from the [ExpDoc] section
// of Info.ini; the other two take them from the current row of scdClsSes, which must therefore be
// open and on the right session. In any other mode the flags keep their values.
void TdmqovDataSets::LoadEntryFlags()
{
    const TdmqovActivations* act = dmqovActivations();
    const QString mode = Mode();
    xIniFilePar->SetFileName(act ? act->WorkFile(QStringLiteral("Info.ini")) : QStringLiteral("Info.ini"));
    const std::pair<TQzParInteger*, const char*> keys[] = {
        {xpiVot, "Vot"}, {xpiVtp, "Vtp"}, {xpiTas, "Tas"}, {xpiAss, "Ass"},
        {xpiAiu, "Aiu"}, {xpiNot, "Not"}, {xpiDeb, "Deb"},
    };
    for (const auto& [p, key] : keys) {
        p->SetCFGFile(xIniFilePar);
        p->SetSection(QStringLiteral("ExpDoc"));
        p->SetIdent(QString::fromLatin1(key));
    }
    if (mode == QLatin1String("Docente")) {
        ExpVot = xpiVot->GetValue();
        ExpVtp = xpiVtp->GetValue();
        ExpTas = xpiTas->GetValue();
        ExpAss = xpiAss->GetValue();
        ExpAiu = xpiAiu->GetValue();
        ExpNot = xpiNot->GetValue();
        ExpDeb = xpiDeb->GetValue();
        // These three have no key among those read from Info.ini, so they are always off for a
        // teacher.
        ExpEsi = ExpCre = ExpGdz = 0;
    } else if (mode == QLatin1String("Segreteria") || mode == QLatin1String("Scrutinio")) {
        ExpVot = I(scdClsSes, "iClsSesVot");
        ExpVtp = I(scdClsSes, "iClsSesVtp");
        ExpTas = I(scdClsSes, "iClsSesTas");
        ExpAss = I(scdClsSes, "iClsSesAss");
        ExpAiu = I(scdClsSes, "iClsSesAiu");
        ExpNot = I(scdClsSes, "iClsSesNot");
        ExpDeb = I(scdClsSes, "iClsSesDeb");
        ExpEsi = I(scdClsSes, "iClsSesEsi");
        ExpCre = I(scdClsSes, "iClsSesCre");
        ExpGdz = I(scdClsSes, "iClsSesGdz");
    }
}

// Returns one column of a school year, or Null when the year is not found. The value is taken as a
// variant before the guard closes the data set, so it stays valid for the caller.
QVariant TdmqovDataSets::GetYearValue(int yearId, const QString& column)
{
    CloseAtEnd closer(scdAns);
    if (IsSegreteria()) {
        SchoolConnection();
        scdAns->Close();
        // The parameter already selects the year; a filter left by the file branch must not cut
        // the result further.
        scdAns->SetFiltered(false);
        SetParam(scdAns, "iAnsId", yearId);
        scdAns->Open();
        scdAns->First();
        return scdAns->IsEmpty() ? VarNull() : scdAns->FieldByName(column)->AsVariant();
    }
    Filter(scdAns, QStringLiteral("iAnsId = ") + Num(yearId));
    const TdmqovActivations* act = dmqovActivations();
    scdAns->LoadFromFile(act ? act->WorkFile(QStringLiteral("Ans.xml")) : QStringLiteral("Ans.xml"));
    scdAns->First();
    if (scdAns->IsEmpty())
        return VarNull();
    return scdAns->FieldByName(column)->AsVariant();
}

// Looks up the pair of subject and iPstId. No row means not in the average, and so does a stored
// 0; any other value means yes. The database gets the pair as parameters, the file gets it as a
// filter.
bool TdmqovDataSets::IsSubjectInAverage(int iMatRmaId, int iPstId)
{
    scdMatRmaPst->Close();
    CloseAtEnd closer(scdMatRmaPst);
    if (IsSegreteria()) {
        SchoolConnection();
        scdMatRmaPst->SetFiltered(false);
        SetParam(scdMatRmaPst, "iMatRmaId", iMatRmaId);
        SetParam(scdMatRmaPst, "iPstId", iPstId);
    } else {
        Filter(scdMatRmaPst, QStringLiteral("iMatRmaId = ") + Num(iMatRmaId) + QStringLiteral(" and ") +
                                 QStringLiteral("iPstId = ") + Num(iPstId));
    }
    scdMatRmaPst->Open();
    scdMatRmaPst->First();
    return !scdMatRmaPst->IsEmpty() && I(scdMatRmaPst, "iMatRmaPstInMedia") != 0;
}

// Fills the list in one of two shapes. By subject it holds each iMatId once, as text. Otherwise
// each row adds the iClsSesMatId as text with the component id as its object, so a subject with
// two components appears twice. File modes use the rows kept by TakeRows(); the database is
// queried for the pupil.
void TdmqovDataSets::LoadPupilTakes(const TqovSession& session, int iAnaId, int iAnsId, bool bySubject,
                                    THeaderList& list, int key)
{
    const int ClsSesId = session.ClsSesId;
    const int ClsId = session.ClsId;
    // The list stays only when it was read for this very pupil, year, kind, list and session; frames share keys
    // (the class position) between pupils, so the key alone does not tell them apart. An empty list is read
    // again: it may be a new list where an old one was.
    const TakesKey wanted{iAnaId, iAnsId, bySubject, &list, ClsSesId, ClsId};
    // Key 0 always forces a read. OpenClassSession() and OpenPupil() set PupilTakesKey to 0, so
    // the next call with a real key cannot match and the list is filled again.
    if (key != 0 && key == PupilTakesKey && !list.IsEmpty() && wanted.anaId == m_takes.anaId &&
        wanted.ansId == m_takes.ansId &&
        wanted.bySubject == m_takes.bySubject && wanted.list == m_takes.list && wanted.clsSesId == m_takes.clsSesId &&
        wanted.clsId == m_takes.clsId)
        return;
    PupilTakesKey = key;
    m_takes = wanted;
    list.Clear();
    try {
        if (!IsSegreteria()) {
            // The rows kept in memory, in the file's order, as the filters of the database branch would pass them.
            for (const TakeRow& t : TakeRows()) {
                if (t.anaId != iAnaId || t.ansId != iAnsId || (bySubject ? t.clsId != ClsId : t.clsSesId != ClsSesId))
                    continue;
                if (!bySubject)
                    list.Add(t.clsSesMat, t.cmpScaId);
                else if (list.IndexOf(t.mat) < 0)
                    list.Add(t.mat);
            }
            return;
        }
        CloseAtEnd closer(scdAluMat);
        scdAluMat->Close();
        scdAluMat->SetFiltered(true);
        SchoolConnection();
        // The parameters below select the pupil and the year in the database; this filter then
        // narrows the fetched rows to the session or to one class subject. An empty filter lets
        // all of them through.
        if (!bySubject)
            scdAluMat->SetFilter(QStringLiteral("iClsSesId = ") + Num(ClsSesId));
        else if (session.ClsSesMatId != 0)
            scdAluMat->SetFilter(QStringLiteral("iClsSesMatId = ") + Num(session.ClsSesMatId));
        else
            scdAluMat->SetFilter({});
        SetParam(scdAluMat, "iAnaId", iAnaId);
        SetParam(scdAluMat, "iAnsId", iAnsId);
        scdAluMat->Open();
        // The fields are looked up by name once, before the loop, instead of at each row.
        TField* matId = scdAluMat->FieldByName(QStringLiteral("iMatId"));
        TField* clsSesMatId = scdAluMat->FieldByName(QStringLiteral("iClsSesMatId"));
        TField* cmpScaId = scdAluMat->FieldByName(QStringLiteral("iCmpScaId"));
        for (scdAluMat->First(); !scdAluMat->Eof(); scdAluMat->Next()) {
            if (bySubject) {
                const QString text = matId->AsString();
                // A subject has a row for each of its components, so it may already be in the
                // list.
                if (list.IndexOf(text) < 0)
                    list.Add(text);
            } else {
                list.Add(clsSesMatId->AsString(), qint32(cmpScaId->AsInteger()));
            }
        }
    } catch (...) {
        // A half-read list must not pass for the pupil's takes next time.
        PupilTakesKey = 0;
        m_takes = {};
        throw;
    }
}

// Reads the whole data set once, unfiltered, and serves later calls from memory. Opening each
// pupil of a class would otherwise read the file again. The reference returned is good only until
// m_takeRows is reset, which SetFileNames(), OpenClassSession() and OpenPupil() do.
const std::vector<TdmqovDataSets::TakeRow>& TdmqovDataSets::TakeRows()
{
    if (m_takeRows)
        return *m_takeRows;
    std::vector<TakeRow> rows;
    CloseAtEnd closer(scdAluMat);
    scdAluMat->Close();
    scdAluMat->SetFilter({});
    scdAluMat->SetFiltered(false);
    scdAluMat->Open();
    TField* ana = scdAluMat->FieldByName(QStringLiteral("iAnaId"));
    TField* ans = scdAluMat->FieldByName(QStringLiteral("iAnsId"));
    TField* cls = scdAluMat->FieldByName(QStringLiteral("iClsId"));
    TField* clsSes = scdAluMat->FieldByName(QStringLiteral("iClsSesId"));
    TField* clsSesMat = scdAluMat->FieldByName(QStringLiteral("iClsSesMatId"));
    TField* mat = scdAluMat->FieldByName(QStringLiteral("iMatId"));
    TField* cmpSca = scdAluMat->FieldByName(QStringLiteral("iCmpScaId"));
    rows.reserve(std::size_t(scdAluMat->RecordCount()));
    for (scdAluMat->First(); !scdAluMat->Eof(); scdAluMat->Next())
        rows.push_back({qint32(ana->AsInteger()), qint32(ans->AsInteger()), qint32(cls->AsInteger()),
                        qint32(clsSes->AsInteger()), qint32(cmpSca->AsInteger()), clsSesMat->AsString(),
                        mat->AsString()});
    // Stored only after the last row has been read: if opening or reading fails, the cache stays
    // empty and the next call tries again.
    m_takeRows = std::move(rows);
    return *m_takeRows;
}

// Gathers the takes of a whole class in one go over the kept rows, keyed by pupil. The sets hold
// iMatId or iClsSesMatId texts, as bySubject says. A pupil without any take has no entry, so
// callers should look up with a default and not assume the key.
QHash<qint32, QSet<QString>> TdmqovDataSets::ClassTakes(const TqovSession& session, int iAnsId, bool bySubject)
{
    QHash<qint32, QSet<QString>> takes;
    for (const TakeRow& t : TakeRows())
        if (t.ansId == iAnsId && (bySubject ? t.clsId == session.ClsId : t.clsSesId == session.ClsSesId))
            takes[t.anaId].insert(bySubject ? t.mat : t.clsSesMat);
    return takes;
}

bool TdmqovDataSets::ListHasId(const THeaderList& list, qint32 id)
{
    // An entry whose object carries no id is passed over, so it can never be taken for a match.
    for (int i = 0; i < list.Count(); ++i)
        if (const auto own = HeaderId(list.Objects(i)); own && *own == id)
            return true;
    return false;
}

// The two lists are parallel: entry i of both describes one pair. Component 5 under subject 10 and
// component 5 under subject 11 are different pairs, so both ids must agree at the same index. The
// shorter length limits the search.
bool TdmqovDataSets::ListHasPair(const THeaderList& subjects, const THeaderList& components, qint32 componentId,
                                 qint32 subjectId)
{
    const int count = std::min(subjects.Count(), components.Count());
    for (int i = 0; i < count; ++i) {
        const auto cmp = HeaderId(components.Objects(i));
        const auto mat = HeaderId(subjects.Objects(i));
        if (cmp && mat && *cmp == componentId && *mat == subjectId)
            return true;
    }
    return false;
}

// Replaces the grades of the scope by the proposals: the existing grades are deleted first, then
// one is written for each proposal read. Grades outside the scope are not touched.
void TdmqovDataSets::PassProposedToGrades(const TqovSession& session, int scope)
{
    WaitCursor wait;
    if (IsSegreteria())
        PassProposedToGradesSql(session, scope);
    else
        PassProposedToGradesFile(session, scope);
}

// Works on data sets of its own, so the module's shared ones keep their state. The changes stay in
// memory until the grades data set is closed, and that is what makes it possible to drop them on
// failure.
void TdmqovDataSets::PassProposedToGradesFile(const TqovSession& session, int scope)
{
    const TdmqovActivations* act = dmqovActivations();
    const auto file = [act](const char* name) {
        return act ? act->WorkFile(QString::fromLatin1(name)) : QString::fromLatin1(name);
    };
    TqovSQLClientDataSet grades;
    TqovSQLClientDataSet proposals;
    TqovSQLClientDataSet levels;
    grades.setObjectName(QStringLiteral("scdVot"));
    proposals.setObjectName(QStringLiteral("scdVtp"));
    levels.setObjectName(QStringLiteral("scdLiv"));
    grades.SetFileName(file("ClsVot.xml"));
    proposals.SetFileName(file("ClsVtp.xml"));
    levels.SetFileName(file("LivVtp.xml"));

    // The same condition serves grades and proposals. For class session 4 and pupil situation 12,
    // scope 1 gives "iClsSesId = 4 AND iSitId = 12".
    QString scopeFilter = QStringLiteral("iClsSesId = ") + Num(session.ClsSesId);
    if (scope == 1)
        scopeFilter += QStringLiteral(" AND iSitId = ") + Num(session.SitId);
    else if (scope == 2)
        scopeFilter += QStringLiteral(" AND iClsSesMatId = ") + Num(session.ClsSesMatId);
    // Must be in force before the deletion below: only rows passing the filter are visible, so the
    // loop empties the scope and leaves the other grades in the data set.
    Filter(&grades, scopeFilter);
    Filter(&proposals, scopeFilter);

    try {
        grades.Open();
        grades.First();
        // After a deletion another visible row becomes current, so the loop ends when the filter
        // shows none.
        while (!grades.IsEmpty())
            grades.Delete();

        proposals.Open();
        proposals.First();
        levels.Open();

        const auto field = [](TDataSet& ds, const char* name) { return ds.FieldByName(QString::fromLatin1(name)); };
        TField* pSitId = field(proposals, "iSitId");
        TField* pValId = field(proposals, "iValId");
        TField* lScaLivId = field(levels, "iScaLivId");
        TField* lSDesc = field(levels, "sLivSDesc");
        TField* lLDesc = field(levels, "sLivLDesc");
        TField* lSuff = field(levels, "bValSuff");
        TField* lDato = field(levels, "iValDato");
        TField* lInMed = field(levels, "bValInMed");
        TField* gSitId = field(grades, "iSitId");
        TField* gPkId = field(grades, "iPkId");
        TField* gValId = field(grades, "iValId");
        TField* gClsId = field(grades, "iClsId");
        TField* gSDesc = field(grades, "sValSDesc");
        TField* gLDesc = field(grades, "sValLDesc");
        TField* gSuff = field(grades, "bValSuff");
        TField* gDato = field(grades, "iValDato");
        TField* gInMed = field(grades, "bValInMed");
        // Carried over from the proposal as they are.
        std::vector<std::pair<TField*, TField*>> carried;
        for (const char* name : {"iClsSesMatId", "iCmpScaId", "iClsSesId", "dInsert", "dStart", "dEnd"})
            carried.emplace_back(field(grades, name), field(proposals, name));

        int n = 1;
        for (; !proposals.Eof(); proposals.Next()) {
            grades.Append();
            gSitId->SetAsInteger(pSitId->AsInteger());
            gPkId->SetAsInteger(n);
            // The proposal's level: its grade level and descriptions; none gives level 0.
            const bool found = !pValId->IsNull() && levels.Locate(QStringLiteral("iValId"), pValId->AsInteger());
            // The grade stores the level's iScaLivId, not the proposal's own iValId. For example,
            // a proposal with iValId 7, found in LivVtp.xml with iScaLivId 3, becomes a grade with
            // iValId 3 and that level's descriptions. Without a match the id is 0, the texts are
            // empty and the numbers 0.
            gValId->SetAsInteger(found ? lScaLivId->AsInteger() : 0);
            gClsId->SetAsInteger(session.ClsId);
            gSDesc->SetAsString(found ? lSDesc->AsString() : QString());
            gLDesc->SetAsString(found ? lLDesc->AsString() : QString());
            gSuff->SetAsInteger(found ? lSuff->AsInteger() : 0);
            gDato->SetAsFloat(found ? lDato->AsFloat() : 0.0);
            gInMed->SetAsInteger(found ? lInMed->AsInteger() : 0);
            for (const auto& [to, from] : carried)
                CopyValue(to, from);
            grades.Post();
            ++n;
        }
        levels.Close();
        // Writes ClsVot.xml whole, atomically: the old file stays until the new one is complete.
        grades.Close();
        proposals.Close();
    } catch (...) {
        // Nothing of a transfer that failed half-way reaches the file: the grades file stays as it was.
        grades.SetFileName({});
        // The failure may have come between Append() and Post(), with a row still being edited. An
        // error from cancelling it must not replace the one that is rethrown below.
        try {
            grades.Cancel();
        } catch (...) {
        }
        grades.Close();
        // The names are emptied on these two as well, so closing them cannot write a file either.
        proposals.SetFileName({});
        proposals.Close();
        levels.SetFileName({});
        levels.Close();
        throw;
    }
}

// The same replacement in the database, as one deletion and one insertion per proposal inside a
// transaction. It throws before touching anything when there is no connection.
void TdmqovDataSets::PassProposedToGradesSql(const TqovSession& session, int scope)
{
    TSQLConnection* connection = SchoolConnection();
    // The school year's dates, read once before the transaction.
    const auto yearDate = [this, &session](const char* column) {
        const QVariant v = GetYearValue(session.AnsId, QString::fromLatin1(column));
        // The whole part of a date-time is the day and the fraction is the time, so floor() cuts
        // it to midnight: 45000.75 becomes 45000. A missing year or an empty date stays Null.
        return VarIsEmptyOrNull(v) ? VarNull() : VarFromDateTime(std::floor(VarAsDateTime(v)));
    };
    const QVariant start = yearDate("dAnsNorvaInizio");
    const QVariant end = yearDate("dAnsNorvaFine");
    // Sets exactly the parameters that TransferWhere() writes for the scope; the two must change
    // together, or a parameter would stay unset or not be found.
    const auto bindScope = [&](TParams& params) {
        params.ParamByName(QStringLiteral("iClsSesId")).SetAsInteger(session.ClsSesId);
        if (scope == 1)
            params.ParamByName(QStringLiteral("iSitId")).SetAsInteger(session.SitId);
        else if (scope == 2)
            params.ParamByName(QStringLiteral("iClsSesMatId")).SetAsInteger(session.ClsSesMatId);
    };

    TQzTransaction transaction(connection);
    TSQLQuery query;
    TSQLClientDataSet proposals;
    query.SetSQLConnection(connection);
    query.SetSQL(QString::fromLatin1(kTransferDelete) + QString::fromLatin1(kTransferSubquery) +
                 TransferWhere(scope, QStringLiteral("Vot")));
    bindScope(query.Params());
    proposals.SetDBConnection(connection);
    proposals.SetCommandText(QString::fromLatin1(kTransferProposals) + QString::fromLatin1(kTransferSubquery) +
                             TransferWhere(scope, QStringLiteral("Vtp")));
    // The parameters must be made from the statement's text before bindScope() can find them by
    // name.
    RebuildParamsFromCommandText(&proposals);
    bindScope(proposals.Params());

    // The deletion and every insertion stand or fall together: a refused start raises, any failure rolls back.
    if (!transaction.Start())
        throw EQzError(QStringLiteral("Impossibile avviare la transazione del passaggio dei voti proposti."));
    try {
        query.ExecSQL();
        proposals.Open();
        // The same query object first ran the deletion. The references to the parameters are taken
        // only after the new text is set, because they belong to it; inside the loop only their
        // values change.
        query.SetSQL(QString::fromLatin1(kTransferInsert));
        TParams& params = query.Params();
        params.ParamByName(QStringLiteral("dStart")).Value = start;
        params.ParamByName(QStringLiteral("dEnd")).Value = end;
        TParam& pCmp = params.ParamByName(QStringLiteral("iClsMatCmpId"));
        TParam& pSit = params.ParamByName(QStringLiteral("iSitId"));
        TParam& pLiv = params.ParamByName(QStringLiteral("iScaLivId"));
        TField* fCmp = proposals.FieldByName(QStringLiteral("iClsMatCmpId"));
        TField* fSit = proposals.FieldByName(QStringLiteral("iSitId"));
        TField* fLiv = proposals.FieldByName(QStringLiteral("iScaLivId"));
        for (proposals.First(); !proposals.Eof(); proposals.Next()) {
            pCmp.Value = fCmp->AsVariant();
            pSit.Value = fSit->AsVariant();
            // A proposal level tied to no grade level is inserted with a Null level.
            pLiv.Value = fLiv->IsNull() ? VarNull() : fLiv->AsVariant();
            query.ExecSQL();
        }
        proposals.Close();
        transaction.Commit();
    } catch (...) {
        try {
            // The failure may already have ended the transaction, so it is rolled back only if
            // still active.
            if (connection->InTransaction())
                transaction.Rollback();
        } catch (...) {
            // The statement's error is the one to report.
        }
        throw;
    }
}

// Picks the statement by ClsSesMatId: one class subject when it is set, in which case secondPass
// makes no difference, else the whole class. The text and its parameters are rebuilt at each call,
// and the data set is left closed for the caller to open.
void TdmqovDataSets::SelectSessionSubjects(bool secondPass)
{
    if (ClsSesMatId != 0) {
        SetStatement(scdClsMat_Car, QString::fromLatin1(kClsMatCarSql) + QLatin1String(kClsMatCarBySubject),
                     {"iClsSesMatId"});
        SetParam(scdClsMat_Car, "iClsSesMatId", ClsSesMatId);
    } else {
        SetStatement(scdClsMat_Car, QString::fromLatin1(kClsMatCarSql) + QLatin1String(kClsMatCarByClass),
                     {"iClsId", "iAnsSesDwgId"});
        SetParam(scdClsMat_Car, "iClsId", ClsId);
        // The second pass reaches every session of the class.
        SetParam(scdClsMat_Car, "iAnsSesDwgId", secondPass ? 0 : AnsSesDwgId);
    }
    SchoolConnection();
}

void TdmqovDataSets::SelectClassSessions()
{
    SchoolConnection();
    // The chooser sets the session pairing; without one, the data module's.
    TParam& pairing = scdClsSes->Params().ParamByName(QStringLiteral("iAnsSesDwgId"));
    // A value set once is kept: later calls use it and ignore AnsSesDwgId, until SetFileNames()
    // rebuilds the parameters and leaves them unset again.
    if (pairing.IsNull())
        pairing.SetAsInteger(AnsSesDwgId);
}

void TdmqovDataSets::SelectClassPupils()
{
    SchoolConnection();
    scdClsAlu->SetFilter({});
    SetParam(scdClsAlu, "iClsId", ClsId);
}

// Loads a class session in a fixed order: ids and flags from the session row, captions, two passes
// over the subjects, then the pupils. The later steps filter on the ids read in the first.
// ClsSesMatId is an input and must be set beforehand: zero for the whole class, else the one
// subject to work on. Without a session id the first row is taken.
void TdmqovDataSets::OpenClassSession(std::optional<int> classSessionId)
{
    const QString mode = Mode();
    const bool docente = mode == QLatin1String("Docente");
    const bool scrutinio = mode == QLatin1String("Scrutinio");
    // The subjects' file is opened for the caption and for each pass below: parsed once.
    TPacketReadScope readOnce;
    scdClsMat_Car->SetFilter({});
    // What was cached for the previous session, both the last pupil's list and the kept rows, must
    // not be served for the new one.
    PupilTakesKey = 0;
    m_takeRows.reset();
    if (IsSegreteria())
        SelectClassSessions();

    {
        CloseAtEnd closeSessions(scdClsSes);
        scdClsSes->Open();
        scdClsSes->First();
        if (classSessionId)
            scdClsSes->Locate(QStringLiteral("iClsSesId"), *classSessionId);
        ClsSesId = I(scdClsSes, "iClsSesId");
        ClsId = I(scdClsSes, "iClsId");
        AnsSesDwgId = I(scdClsSes, "iAnsSesDwgId");
        AnsId = I(scdClsSes, "iAnsId");
        AcsId = I(scdClsSes, "iAcsId");
        AcsAnnoCorso = I(scdClsSes, "iAcsAnnoCorso");
        SfiId = I(scdClsSes, "iSfiId");
        // Must run inside this block: outside the teacher's mode the flags come from the current
        // row of scdClsSes, which is closed at the end of it.
        LoadEntryFlags();

        const QString caption = QStringLiteral("Anno: ") + S(scdClsSes, "sAnnoScol") + QStringLiteral("  ") +
                                QStringLiteral("Sessione: ") + S(scdClsSes, "sSesDesc") + QStringLiteral("  ") +
                                QStringLiteral("Classe: ") + S(scdClsSes, "sClsDesc");
        // Only one of the two captions is written, so the other keeps the text of its last
        // opening.
        if (ClsSesMatId != 0) {
            CloseAtEnd closeSubjects(scdClsMat_Sel);
            scdClsMat_Sel->Close();
            Filter(scdClsMat_Sel, QStringLiteral("iClsSesMatId = ") + Num(ClsSesMatId));
            if (IsSegreteria()) {
                SetParam(scdClsMat_Sel, "iClsId", ClsId);
                SetParam(scdClsMat_Sel, "iAnsSesDwgId", AnsSesDwgId);
            }
            scdClsMat_Sel->Open();
            scdClsMat_Sel->First();
            SubjectCaption = caption + QStringLiteral("  ") + QStringLiteral("Materia: ") +
                             (scdClsMat_Sel->IsEmpty() ? QString() : S(scdClsMat_Sel, "sMatLDesc"));
        } else {
            ClassCaption = caption;
        }
        scdClsMat_Sel->Close();
        // The filter on one subject is removed, so that the next user of this data set sees all
        // its rows.
        scdClsMat_Sel->SetFilter({});
    }

    // The subject and component lists of each kind get their placeholder together, which keeps
    // their indexes in step for the pairs added below.
    for (THeaderList* list :
         {&SessionSubjects, &VotSubjects, &TasSubjects, &VotComponents, &TasComponents, &DebtSubjects})
        list->ResetWithPlaceholder();

    // First pass: the subjects and components of the session.
    {
        CloseAtEnd closer(scdClsMat_Car);
        scdClsMat_Car->Close();
        scdClsMat_Car->SetFiltered(true);
        // A teacher's rows are chosen by class subject alone and those of "Scrutinio" by class and
        // session, both as filters. In "Segreteria" the statement itself selects, and the filter
        // was emptied with it.
        if (docente)
            scdClsMat_Car->SetFilter(QStringLiteral("iClsSesMatId = ") + Num(ClsSesMatId));
        else if (scrutinio)
            scdClsMat_Car->SetFilter(QStringLiteral("iClsId = ") + Num(ClsId) + QStringLiteral(" AND iAnsSesDwgId = ") +
                                     Num(AnsSesDwgId));
        else if (IsSegreteria())
            SelectSessionSubjects(false);
        scdClsMat_Car->Open();
        for (scdClsMat_Car->First(); !scdClsMat_Car->Eof(); scdClsMat_Car->Next()) {
            auto mat = SubjectOf(scdClsMat_Car, I(scdClsMat_Car, "iClsSesMatId"));
            auto cmp = ComponentOf(scdClsMat_Car);
            const bool taxonomy = I(scdClsMat_Car, "iCmpScaTass") != 0;
            // Components marked as taxonomy go to their own pair of lists; the others are the ones
            // graded directly.
            THeaderList& subjects = taxonomy ? TasSubjects : VotSubjects;
            THeaderList& components = taxonomy ? TasComponents : VotComponents;
            // The same pair can come back in several rows, for instance when its order differs
            // between the iPstId of one class. It must give one entry only. Both lists grow
            // together, or index i would no longer mean the same pair in each.
            if (!ListHasPair(subjects, components, cmp->iCmpScaId, mat->iId)) {
                subjects.Add(mat->sMatCodUser, mat);
                components.Add(cmp->sCmpSDesc, cmp);
            }
            // Here a subject counts once, however many components it has and of whichever kind.
            if (!ListHasId(SessionSubjects, mat->iId))
                SessionSubjects.Add(mat->sMatCodUser, mat);
        }
        scdClsMat_Car->SetFilter({});
    }

    // Second pass: the subjects a debt can be about.
    {
        CloseAtEnd closer(scdClsMat_Car);
        scdClsMat_Car->Close();
        scdClsMat_Car->SetFilter({});
        scdClsMat_Car->SetFiltered(true);
        if (docente)
            scdClsMat_Car->SetFilter(QStringLiteral("iClsSesMatId = ") + Num(ClsSesMatId));
        else if (IsSegreteria())
            SelectSessionSubjects(true);
        scdClsMat_Car->Open();
        for (scdClsMat_Car->First(); !scdClsMat_Car->Eof(); scdClsMat_Car->Next()) {
            if (I(scdClsMat_Car, "iCmpScaTass") != 0)
                continue;
            // The id is now iMatId, not the class subject's. Two class sessions with their own
            // iClsSesMatId for the same subject therefore give a single debt subject.
            auto mat = SubjectOf(scdClsMat_Car, I(scdClsMat_Car, "iMatId"));
            if (!ListHasId(DebtSubjects, mat->iId))
                DebtSubjects.Add(mat->sMatCodUser, mat);
        }
        scdClsMat_Car->SetFilter({});
    }

    // Pupils: an already open pupil data set (a chooser's) is used as it stands.
    const bool wasOpen = scdClsAlu->Active();
    TBookmark position;
    if (wasOpen) {
        position = scdClsAlu->GetBookmark();
    } else {
        scdClsAlu->SetFiltered(true);
        if (IsSegreteria())
            SelectClassPupils();
        else
            scdClsAlu->SetFilter(QStringLiteral("iClsId = ") + Num(ClsId));
        scdClsAlu->Open();
    }
    try {
        Pupils.Clear();
        for (scdClsAlu->First(); !scdClsAlu->Eof(); scdClsAlu->Next()) {
            auto ana = std::make_shared<TRecAna>();
            ana->sPosReg = PosRegText(I(scdClsAlu, "iSitPosReg"));
            ana->sAnaNome = S(scdClsAlu, "sAnaNome");
            ana->sAnaCognome = S(scdClsAlu, "sAnaCognome");
            ana->iAnaId = I(scdClsAlu, "iAnaId");
            ana->iSitId = I(scdClsAlu, "iSitId");
            ana->iPstId = I(scdClsAlu, "iPstId");
            // The header reads as the register position, a bracket, then surname and name; the
            // record behind it carries the ids.
            Pupils.Add(ana->sPosReg + QStringLiteral(") ") + ana->sAnaCognome + u' ' + ana->sAnaNome, ana);
        }
    } catch (...) {
        // Only a data set opened here is closed on failure; a chooser's stays open.
        if (!wasOpen)
            scdClsAlu->Close();
        throw;
    }
    if (wasOpen) {
        // The bookmark is tested first, since the row it marks may no longer be reachable.
        if (scdClsAlu->BookmarkValid(position))
            scdClsAlu->GotoBookmark(position);
    } else {
        scdClsAlu->Close();
    }
}

// Loads one pupil of the session already opened. Only SitId is set here: ClsSesId, ClsId, AnsId
// and AnaId must be right beforehand, and AnaId must belong to the same pupil as iSitId, because
// the caption follows the latter and the subjects follow the former.
void TdmqovDataSets::OpenPupil(int iSitId)
{
    SitId = iSitId;
    // Drops the cached takes, so the next request reads the data again and sees changes made
    // since.
    PupilTakesKey = 0;
    m_takeRows.reset();
    if (IsSegreteria())
        SelectClassSessions();
    {
        CloseAtEnd closeSessions(scdClsSes);
        CloseAtEnd closePupils(scdClsAlu);
        scdClsSes->Open();
        scdClsSes->First();
        scdClsSes->Locate(QStringLiteral("iClsSesId"), ClsSesId);
        scdClsAlu->SetFiltered(true);
        if (IsSegreteria())
            SelectClassPupils();
        else
            scdClsAlu->SetFilter(QStringLiteral("iClsId = ") + Num(ClsId));
        scdClsAlu->Open();
        scdClsAlu->First();
        scdClsAlu->Locate(QStringLiteral("iSitId"), iSitId);
        PupilCaption = QStringLiteral("Anno: ") + S(scdClsSes, "sAnnoScol") + QStringLiteral("  ") +
                       QStringLiteral("Sessione: ") + S(scdClsSes, "sSesDesc") + QStringLiteral("  ") +
                       QStringLiteral("Classe: ") + S(scdClsSes, "sClsDesc") + u' ' + QStringLiteral("Alunno: ") +
                       S(scdClsAlu, "sAnaCognome") + u' ' + S(scdClsAlu, "sAnaNome");
        PupilName = S(scdClsAlu, "sAnaCognome") + u' ' + S(scdClsAlu, "sAnaNome");
    }

    for (THeaderList* list : {&PupilVotSubjects, &PupilVotComponents, &PupilTasSubjects, &PupilTasComponents})
        list->ResetWithPlaceholder();
    {
        CloseAtEnd closer(scdAluMat);
        scdAluMat->Close();
        scdAluMat->SetFiltered(true);
        if (IsSegreteria()) {
            // The statement already selects the pupil and the year, so the filter adds just the
            // session. The file branch has to put all three conditions in the filter.
            scdAluMat->SetFilter(QStringLiteral("iClsSesId = ") + Num(ClsSesId));
            SetParam(scdAluMat, "iAnaId", AnaId);
            SetParam(scdAluMat, "iAnsId", AnsId);
        } else {
            scdAluMat->SetFilter(QStringLiteral("iClsSesId = ") + Num(ClsSesId) + kAnd + QStringLiteral("iAnaId = ") +
                                 Num(AnaId) + QStringLiteral(" AND iAnsId = ") + Num(AnsId));
        }
        scdAluMat->Open();
        for (scdAluMat->First(); !scdAluMat->Eof(); scdAluMat->Next()) {
            auto mat = SubjectOf(scdAluMat, I(scdAluMat, "iClsSesMatId"));
            // Set here because SubjectOf() leaves it alone; only the pupil's rows are read for
            // whether the subject counts in the average.
            mat->bInMedia = I(scdAluMat, "iMatInMedia") != 0;
            auto cmp = ComponentOf(scdAluMat);
            if (I(scdAluMat, "iCmpScaTass") == 0) {
                // Unlike the class lists, subjects and components are checked separately, so the
                // two lists are not parallel. One subject with two components gives one entry here
                // and two in the component list; an index in one says nothing about the other.
                if (!ListHasId(PupilVotSubjects, mat->iId))
                    PupilVotSubjects.Add(mat->sMatLDesc, mat);
                if (!ListHasId(PupilVotComponents, cmp->iCmpScaId))
                    PupilVotComponents.Add(cmp->sCmpLDesc, cmp);
            } else {
                if (!ListHasId(PupilTasSubjects, mat->iId))
                    PupilTasSubjects.Add(mat->sMatLDesc, mat);
                if (!ListHasId(PupilTasComponents, cmp->iCmpScaId))
                    PupilTasComponents.Add(cmp->sCmpSDesc, cmp);
            }
        }
    }
    // Called after the block above has closed scdAluMat, because it opens the same data set with
    // another filter.
    LoadPupilYearSubjects(AnsId);
}

// Lists the subjects the pupil has in a year, over all class sessions, which is why there is no
// session condition. The year is a parameter, so an earlier one can be loaded without changing
// AnsId. AnaId must already be set.
void TdmqovDataSets::LoadPupilYearSubjects(int iAnsId)
{
    CloseAtEnd closer(scdAluMat);
    scdAluMat->Close();
    scdAluMat->SetFiltered(true);
    if (IsSegreteria()) {
        SchoolConnection();
        scdAluMat->SetFilter({});
        SetParam(scdAluMat, "iAnaId", AnaId);
        SetParam(scdAluMat, "iAnsId", iAnsId);
    } else
        scdAluMat->SetFilter(QStringLiteral("iAnaId = ") + Num(AnaId) + QStringLiteral(" AND iAnsId = ") + Num(iAnsId));
    PupilYearSubjects.ResetWithPlaceholder();
    scdAluMat->Open();
    for (scdAluMat->First(); !scdAluMat->Eof(); scdAluMat->Next()) {
        // A subject that has only taxonomy components in that year is therefore not listed.
        if (I(scdAluMat, "iCmpScaTass") != 0)
            continue;
        auto mat = std::make_shared<TRecMat>();
        // Filled by hand with iMatId as the id; iMatRmaId keeps the default of TRecMat. Rows of
        // further components or sessions repeat the iMatId and are dropped below.
        mat->iId = I(scdAluMat, "iMatId");
        mat->sMatSDesc = S(scdAluMat, "sMatSDesc");
        mat->sMatLDesc = S(scdAluMat, "sMatLDesc");
        mat->sMatCodUser = S(scdAluMat, "sMatCodUser");
        if (!ListHasId(PupilYearSubjects, mat->iId))
            PupilYearSubjects.Add(mat->sMatLDesc, mat);
    }
}

// Takes a copy of the module's current ids, flags and captions. A window holding it keeps its own
// session when the module later opens another. A field added to both types must also be copied
// here, or it would silently keep its default in the copy.
TqovSession qovCurrentSession(const TdmqovDataSets& dm)
{
    TqovSession s;
    s.ClsSesId = dm.ClsSesId;
    s.ClsId = dm.ClsId;
    s.AnsSesDwgId = dm.AnsSesDwgId;
    s.AnsId = dm.AnsId;
    s.AcsId = dm.AcsId;
    s.AcsAnnoCorso = dm.AcsAnnoCorso;
    s.ClsSesMatId = dm.ClsSesMatId;
    s.ViewAnsId = dm.ViewAnsId;
    s.SitId = dm.SitId;
    s.AnaId = dm.AnaId;
    s.PstId = dm.PstId;
    s.ExpVot = dm.ExpVot;
    s.ExpVtp = dm.ExpVtp;
    s.ExpTas = dm.ExpTas;
    s.ExpAss = dm.ExpAss;
    s.ExpAiu = dm.ExpAiu;
    s.ExpNot = dm.ExpNot;
    s.ExpDeb = dm.ExpDeb;
    s.ExpEsi = dm.ExpEsi;
    s.ExpCre = dm.ExpCre;
    s.ExpGdz = dm.ExpGdz;
    s.ClassCaption = dm.ClassCaption;
    s.SubjectCaption = dm.SubjectCaption;
    s.PupilCaption = dm.PupilCaption;
    s.PupilName = dm.PupilName;
    return s;
}

/*
 * Supplies the table definitions of a school database and fills them from a folder of data
 * packets. The packets are flat, with descriptions repeated from row to row, so FillSchool splits
 * them into master and link tables and remembers in sets and maps which keys it has already
 * written. Packet reads a file row by row, Writer runs the inserts, and the three Fill helpers
 * handle credits, debts and outcomes inside FillSchool's transaction. The order of steps matters:
 * years come before classes, classes and subjects before pupils, and pupils before the entries and
 * credits that refer to them. SchoolSchema's statements must have been run on the connection
 * first.
 */
#include "tests/support/SchoolDatabase.h"

#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "tests/support/FirebirdDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace TestSupport {

// The statements are meant to run in list order, as the views and indexes name tables created
// further up. FillSchool also writes to TYCNT_CONTATORE and TDOW_DATAOWNER, which this list does
// not create itself, so they must be there from elsewhere, KeySchema being put in front. No
// foreign keys are declared: a wrong link shows up as a join without rows, not as an error on
// insert.
QStringList SchoolSchema()
{
    // These three columns are put in for %1 in the entry tables, so a change here reaches every
    // table that uses the marker; the inserts further down name the columns themselves and must be
    // changed along with it.
    const QString dates = QStringLiteral("dInsert TIMESTAMP, dStart TIMESTAMP, dEnd TIMESTAMP");
    return KeySchema() + QStringList{
        QStringLiteral("CREATE TABLE TAns_AnniScolast (iAnsId INTEGER NOT NULL PRIMARY KEY, iAnsValore INTEGER, "
                       "dAnsNorvaInizio TIMESTAMP, dAnsNorvaFine TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TSes_Sessione (iSesId INTEGER NOT NULL PRIMARY KEY, sSesDesc VARCHAR(60), "
                       "sSesNote VARCHAR(200))"),
        QStringLiteral("CREATE TABLE TSfi_SessFinale (iSfiId INTEGER NOT NULL PRIMARY KEY, sSfiLDesc VARCHAR(60), "
                       "sSfiSDesc VARCHAR(10))"),
        QStringLiteral("CREATE TABLE TAnsSesDwg (iAnsSesDwgId INTEGER NOT NULL PRIMARY KEY, iAnsId INTEGER, "
                       "iSesId INTEGER, iSfiId INTEGER, iDwgId INTEGER, iAnsSesDwgOrdine INTEGER)"),
        QStringLiteral("CREATE TABLE TAcs_AnniCorso (iAcsId INTEGER NOT NULL PRIMARY KEY, iAcsAnnoCorso INTEGER)"),
        QStringLiteral("CREATE TABLE TCls_Classi (iClsId INTEGER NOT NULL PRIMARY KEY, sClsDesc VARCHAR(40), "
                       "iAcsId INTEGER, iClsOrdine INTEGER)"),
        QStringLiteral("CREATE VIEW VCls_Classi AS SELECT iClsId, sClsDesc, iAcsId, iClsOrdine FROM TCls_Classi"),
        QStringLiteral("CREATE TABLE TClsSes (iClsSesId INTEGER NOT NULL PRIMARY KEY, iAnsSesDwgId INTEGER, "
                       "iClsId INTEGER, dStart TIMESTAMP, dEnd TIMESTAMP, iClsSesVot SMALLINT, iClsSesVtp SMALLINT, "
                       "iClsSesTas SMALLINT, iClsSesAss SMALLINT, iClsSesAiu SMALLINT, iClsSesNot SMALLINT, "
                       "iClsSesDeb SMALLINT, iClsSesEsi SMALLINT, iClsSesCre SMALLINT, iClsSesGdz SMALLINT)"),
        QStringLiteral("CREATE TABLE TMat_Materie (iMatId INTEGER NOT NULL PRIMARY KEY, sMatLDesc VARCHAR(80), "
                       "sMatSDesc VARCHAR(10), sMatCodUser VARCHAR(10), sMatCodMin VARCHAR(10))"),
        QStringLiteral("CREATE TABLE TMatRma (iMatRmaId INTEGER NOT NULL PRIMARY KEY, iMatId INTEGER)"),
        QStringLiteral("CREATE TABLE TClsSesMat (iClsSesMatId INTEGER NOT NULL PRIMARY KEY, iClsSesId INTEGER, "
                       "iMatRmaId INTEGER)"),
        QStringLiteral("CREATE TABLE TClsPst (iClsPstId INTEGER NOT NULL PRIMARY KEY, iClsId INTEGER, iPstId INTEGER)"),
        QStringLiteral("CREATE TABLE TMatRmaPst (iMatRmaId INTEGER NOT NULL, iPstId INTEGER NOT NULL, "
                       "iMatRmaPstOrdine INTEGER, iMatRmaPstInMedia SMALLINT, PRIMARY KEY (iMatRmaId, iPstId))"),
        QStringLiteral("CREATE TABLE TSca_Scale (iScaId INTEGER NOT NULL PRIMARY KEY, sScaDesc VARCHAR(40))"),
        QStringLiteral("CREATE TABLE TCmp_Componenti (iCmpId INTEGER NOT NULL PRIMARY KEY, sCmpLDesc VARCHAR(40), "
                       "sCmpSDesc VARCHAR(10))"),
        QStringLiteral("CREATE TABLE TCmpSca (iCmpScaId INTEGER NOT NULL PRIMARY KEY, iCmpId INTEGER, iScaId INTEGER, "
                       "iCmpScaTass SMALLINT, iCmpScaInMedia SMALLINT, iCmpScaOrdine INTEGER)"),
        QStringLiteral("CREATE TABLE TClsMatCmp (iClsMatCmpId INTEGER NOT NULL PRIMARY KEY, iClsSesMatId INTEGER, "
                       "iCmpScaId INTEGER)"),
        QStringLiteral("CREATE TABLE TAna_Anagrafiche (iAnaId INTEGER NOT NULL PRIMARY KEY, sAnaCognome VARCHAR(40), "
                       "sAnaNome VARCHAR(40), sAnaCognomeNomeidx VARCHAR(81))"),
        QStringLiteral("CREATE TABLE TSit_Situazioni (iSitId INTEGER NOT NULL PRIMARY KEY, iAnaId INTEGER, "
                       "iClsPstId INTEGER, iSitPosReg INTEGER, iSitOrdine INTEGER, dStart TIMESTAMP, iPosFinId INTEGER)"),
        // Levels of the grading scales and the proposed levels, each pointing at the grade level it becomes.
        QStringLiteral("CREATE TABLE TScaLiv (iScaLivId INTEGER NOT NULL PRIMARY KEY, iScaId INTEGER, "
                       "iScaLivOrdine INTEGER, sScaLivSDesc VARCHAR(100), sScaLivLDesc VARCHAR(250), "
                       "fScaLivValore DOUBLE PRECISION, bScaLivSuff SMALLINT, iScaLivInMedia SMALLINT, "
                       "dDelete TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TPrpScaLiv (iPrpScaLivId INTEGER NOT NULL PRIMARY KEY, iScaId INTEGER, "
                       "iScaLivId INTEGER, iPrpScaLivOrdine INTEGER, sPrpScaLivSDesc VARCHAR(100), "
                       "sPrpScaLivLDesc VARCHAR(250), fPrpScaLivValore DOUBLE PRECISION, bPrpScaLivSuff SMALLINT, "
                       "bPrpScaLivInMed SMALLINT, dDelete TIMESTAMP)"),
        // The entries.
        QStringLiteral("CREATE TABLE TVOT_VOTI (iVotId INTEGER NOT NULL PRIMARY KEY, iClsMatCmpId INTEGER NOT NULL, "
                       "iSitId INTEGER NOT NULL, iScaLivId INTEGER, %1)").arg(dates),
        QStringLiteral("CREATE TABLE TVTP_PROPOSTI (iVtpId INTEGER NOT NULL PRIMARY KEY, iClsMatCmpId INTEGER NOT NULL, "
                       "iSitId INTEGER NOT NULL, iPrpScaLivId INTEGER, %1)").arg(dates),
        QStringLiteral("CREATE TABLE TTAS_TASSONOMIE (iTasId INTEGER NOT NULL PRIMARY KEY, iClsMatCmpId INTEGER NOT "
                       "NULL, iSitId INTEGER NOT NULL, iScaLivId INTEGER, %1)").arg(dates),
        QStringLiteral("CREATE TABLE TASS_ASSENZE (iAssId INTEGER NOT NULL PRIMARY KEY, iClsSesMatId INTEGER NOT NULL, "
                       "iSitId INTEGER NOT NULL, iAssOre INTEGER, %1)").arg(dates),
        QStringLiteral("CREATE TABLE TAIU_AIUTI (iAiuId INTEGER NOT NULL PRIMARY KEY, iClsSesMatId INTEGER NOT NULL, "
                       "iSitId INTEGER NOT NULL, sAiuVal VARCHAR(4), %1)").arg(dates),
        QStringLiteral("CREATE TABLE TNOT_NOTE (iNotId INTEGER NOT NULL PRIMARY KEY, iClsSesMatId INTEGER NOT NULL, "
                       "iSitId INTEGER NOT NULL, dNotData TIMESTAMP, bNotNota BLOB SUB_TYPE TEXT, iAnaId INTEGER, "
                       "%1)").arg(dates),
        QStringLiteral("CREATE INDEX XVOT_SIT ON TVOT_VOTI (iSitId)"),
        QStringLiteral("CREATE INDEX XVTP_SIT ON TVTP_PROPOSTI (iSitId)"),
        QStringLiteral("CREATE INDEX XTAS_SIT ON TTAS_TASSONOMIE (iSitId)"),
        QStringLiteral("CREATE INDEX XASS_SIT ON TASS_ASSENZE (iSitId)"),
        QStringLiteral("CREATE INDEX XAIU_SIT ON TAIU_AIUTI (iSitId)"),
        QStringLiteral("CREATE INDEX XNOT_SIT ON TNOT_NOTE (iSitId)"),
        QStringLiteral("CREATE INDEX XSIT_ANA ON TSit_Situazioni (iAnaId)"),
        QStringLiteral("CREATE INDEX XCMC_CSM ON TClsMatCmp (iClsSesMatId)"),
        QStringLiteral("CREATE INDEX XCSM_SES ON TClsSesMat (iClsSesId)"),
        QStringLiteral("CREATE INDEX XCPS_CLS ON TClsPst (iClsId)"),
        // Teachers (their names are personal records): who teaches which subject in which class, the school's
        // staff by data owner group and year.
        QStringLiteral("CREATE TABLE TClsMatAna (iClsId INTEGER NOT NULL, iMatId INTEGER NOT NULL, iAnaId INTEGER NOT "
                       "NULL, PRIMARY KEY (iClsId, iMatId, iAnaId))"),
        QStringLiteral("CREATE TABLE TDocIst (iAnaId INTEGER NOT NULL, iDwgId INTEGER NOT NULL, iAnsId INTEGER NOT "
                       "NULL, iDocIstOrdine INTEGER, PRIMARY KEY (iAnaId, iDwgId, iAnsId))"),
        // Debt types: a kind with its details; outcomes likewise (below, with the debts). Encomiums.
        QStringLiteral("CREATE TABLE TDtp_DebTipo (iDtpId INTEGER NOT NULL PRIMARY KEY, sDtpLDescNorva VARCHAR(80), "
                       "sDtpSDescNorva VARCHAR(10))"),
        QStringLiteral("CREATE TABLE TDtd_DebTpDett (iDtdId INTEGER NOT NULL PRIMARY KEY, sDtdLDesc VARCHAR(80), "
                       "sDtdSDesc VARCHAR(10))"),
        QStringLiteral("CREATE TABLE TDtpDtd (iDtpDtdId INTEGER NOT NULL PRIMARY KEY, iDtpId INTEGER NOT NULL, "
                       "iDtdId INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE TEnc_Encomio (iEncId INTEGER NOT NULL PRIMARY KEY, sEncLDesc VARCHAR(80), "
                       "sEncSDesc VARCHAR(10))"),
        // Credits: bands, the credits of a situation, their school and formative items, the final status of a
        // situation (none: still open), debts with the outcome that says whether they were made up.
        QStringLiteral("CREATE TABLE TBnd_Bande (iBndId INTEGER NOT NULL PRIMARY KEY, iAcsId INTEGER, "
                       "sBndDesc VARCHAR(40), iBndMedMin INTEGER, iBndMedMax INTEGER, iBndCreMin INTEGER, "
                       "iBndCreMax INTEGER, dDelete TIMESTAMP, iLocked SMALLINT)"),
        QStringLiteral("CREATE TABLE TCRE_CREDITI (iCreId INTEGER NOT NULL PRIMARY KEY, iSitId INTEGER NOT NULL, "
                       "iCreCredito INTEGER, iCrePerMedia INTEGER, iBndId INTEGER, iCreOutBanda INTEGER, "
                       "fCreMediaVoti DOUBLE PRECISION, iCreFrmSco INTEGER, iCreSosp INTEGER, iCreRecup INTEGER, "
                       "iEncId INTEGER, bCreNota BLOB SUB_TYPE TEXT, %1)").arg(dates),
        QStringLiteral("CREATE INDEX XCRE_SIT ON TCRE_CREDITI (iSitId)"),
        QStringLiteral("CREATE TABLE TSco_Scolastici (iScoId INTEGER NOT NULL PRIMARY KEY, sScoLDesc VARCHAR(120), "
                       "sScoSDesc VARCHAR(20), iScoPeso INTEGER, iLocked SMALLINT)"),
        QStringLiteral("CREATE TABLE TFrm_Formativi (iFrmId INTEGER NOT NULL PRIMARY KEY, sFrmLDesc VARCHAR(120), "
                       "sFrmSDesc VARCHAR(20), iFrmPeso INTEGER)"),
        QStringLiteral("CREATE TABLE TCRESCO (iCreScoId INTEGER NOT NULL PRIMARY KEY, iCreId INTEGER NOT NULL, "
                       "iScoId INTEGER NOT NULL, %1)").arg(dates),
        QStringLiteral("CREATE TABLE TCREFRM (iCreFrmId INTEGER NOT NULL PRIMARY KEY, iCreId INTEGER NOT NULL, "
                       "iFrmId INTEGER NOT NULL, %1)").arg(dates),
        QStringLiteral("CREATE TABLE TSitStaFin (iSitId INTEGER NOT NULL PRIMARY KEY, iStaFinId INTEGER)"),
        QStringLiteral("CREATE TABLE TDes_DebEsito (iDesId INTEGER NOT NULL PRIMARY KEY, iDesSufficiente SMALLINT, "
                       "sDesLDescNorva VARCHAR(80), sDesSDescNorva VARCHAR(10))"),
        QStringLiteral("CREATE TABLE TDed_DebEsDett (iDedId INTEGER NOT NULL PRIMARY KEY, sDedLDesc VARCHAR(80), "
                       "sDedSDesc VARCHAR(10))"),
        QStringLiteral("CREATE TABLE TDesDed (iDesDedId INTEGER NOT NULL PRIMARY KEY, iDesId INTEGER NOT NULL, "
                       "iDedId INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE TDeb_Debiti (iDebId INTEGER NOT NULL PRIMARY KEY, iSitId INTEGER NOT NULL, "
                       "iMatId INTEGER, iDesDedId INTEGER, iDtpDtdId INTEGER, dDebAttr TIMESTAMP, dDebVer TIMESTAMP, "
                       "iAnaId_Attr INTEGER, iAnaId_Ver INTEGER, bDebNota BLOB SUB_TYPE TEXT, %1)").arg(dates),
        QStringLiteral("CREATE INDEX XDEB_SIT ON TDeb_Debiti (iSitId)"),
        // Final positions (a situation's outcome is its iPosFinId) with their details, and the judgements.
        QStringLiteral("CREATE TABLE TStaFinDett (iStaFinDettId INTEGER NOT NULL PRIMARY KEY, sStaFinDettLDesc "
                       "VARCHAR(80), sStaFinDettSDesc VARCHAR(20), dDelete TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TPosFin (iPosFinId INTEGER NOT NULL PRIMARY KEY, iStaFinDettId INTEGER)"),
        QStringLiteral("CREATE VIEW VPosFin AS SELECT PosFin.iPosFinId, Sfd.sStaFinDettSDesc, Sfd.sStaFinDettLDesc "
                       "FROM TPosFin PosFin INNER JOIN TStaFinDett Sfd ON (Sfd.iStaFinDettId = PosFin.iStaFinDettId)"),
        QStringLiteral("CREATE TABLE TGdz_Giudizi (iGdzId INTEGER NOT NULL PRIMARY KEY, iSitId INTEGER NOT NULL, "
                       "iAnsSesDwgId INTEGER, bGdzGiudizio BLOB SUB_TYPE TEXT, %1)").arg(dates),
        QStringLiteral("CREATE INDEX XGDZ_SIT ON TGdz_Giudizi (iSitId)"),
    };
}

namespace {

// Inside FillSchool the exception leads to the rollback and then on to the caller.
[[noreturn]] void Fail(const QString& why)
{
    throw std::runtime_error(why.toStdString());
}

// One statement per text, prepared once; values bound in the order of the text's markers.
class Writer {
public:
    // Keeps a reference to the connection, which must therefore outlive the Writer and its
    // prepared statements.
    explicit Writer(TSQLConnection& c) : m_connection(c) {}
    void Run(const QString& sql, const QVariantList& values)
    {
        // The SQL text itself is the key: looking up a new text creates an empty entry, which the
        // next lines fill. Callers should keep values out of the text and in `values`, or each row
        // would add a statement of its own.
        auto& q = m_queries[sql];
        if (!q) {
            q = std::make_unique<TSQLQuery>();
            q->SetSQLConnection(&m_connection);
            q->SetSQL(sql);
        }
        // Binding goes by position, so the names of the markers carry no meaning and this count is
        // the one check made. Two values in the wrong order pass it, which is why a changed column
        // list must be followed in the value list.
        if (q->Params().Count() != values.size())
            Fail(QStringLiteral("%1 values for %2 markers: %3").arg(values.size()).arg(q->Params().Count()).arg(sql));
        // An invalid QVariant stands for SQL NULL. Packet::V and Id return one on purpose, so
        // callers need no NULL handling of their own.
        for (int i = 0; i < values.size(); ++i)
            q->Params()[i].Value = values[i].isValid() ? values[i] : VarNull();
        q->ExecSQL();
    }

private:
    TSQLConnection& m_connection;
    std::map<QString, std::unique_ptr<TSQLQuery>> m_queries;
};

// A data packet of the folder read whole; a missing one reads as no rows.
class Packet {
public:
    // For a missing file the data set stays closed and Next() answers false straight away, so a
    // folder may leave out packets without the loops having to ask. The tables fed by them then
    // simply stay empty.
    Packet(const QString& folder, const char* name)
    {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path))
            return;
        m_ds.LoadFromFile(path);
        m_ds.First();
    }
    // Made for a loop of the form for (Packet p(...); p.Next();). The first call does not move,
    // because the constructor already stands on the first row: with three rows the calls give
    // true, true, true, false. Reading a field before the first call would bypass the check for an
    // end or a closed data set.
    bool Next()
    {
        if (!m_ds.Active())
            return false;
        if (m_started)
            m_ds.Next();
        m_started = true;
        return !m_ds.Eof();
    }
    // A column that the packet lacks and a column that is null look the same to the caller: both
    // become NULL once written.
    QVariant V(const char* name) const
    {
        TField* f = m_ds.FindField(QString::fromLatin1(name));
        return !f || f->IsNull() ? QVariant() : f->AsVariant();
    }
    // Absent and null both read as 0, so a caller cannot tell them from a real 0. Where the
    // difference matters in the database, the value goes through Id() or is read with V() instead.
    int I(const char* name) const
    {
        TField* f = m_ds.FindField(QString::fromLatin1(name));
        return !f || f->IsNull() ? 0 : f->AsInteger();
    }
    QString S(const char* name) const
    {
        TField* f = m_ds.FindField(QString::fromLatin1(name));
        return f ? f->AsString() : QString();
    }

private:
    TClientDataSet m_ds;
    bool m_started = false;
};

QVariant Id(int id)
{
    return id == 0 ? QVariant() : QVariant(id);
}

// The credits of ClsCre.xml with the situations of earlier years they name (and those years' classes), bands,
// encomiums, items and links; AluMed.xml's grades of those situations as grades of a final session of their class.
void FillCredits(Writer& w, const QString& folder, const QHash<int, std::pair<QVariant, QVariant>>& years,
                 QHash<QString, int>& lastKey)
{
    // Situations in ClsAlu.xml have been inserted by FillSchool already. Any other situation met
    // in ClsCre.xml is taken as one of an earlier year and has to be created here, which is why
    // this helper runs after the pupils.
    QSet<int> situations;
    for (Packet p(folder, "ClsAlu.xml"); p.Next();)
        situations.insert(p.I("iSitId"));
    // The class name alone would not do as a key, since the same name in two years means two
    // classes.
    QMap<std::pair<QString, int>, int> oldClasses;  // (class, year) -> iClsId
    QHash<int, int> classOfSit;
    int creKey = 0;
    for (Packet p(folder, "ClsCre.xml"); p.Next();) {
        const int sit = p.I("iSitId");
        if (!situations.contains(sit)) {
            // Entered at once, so that a second credit row of the same situation does not insert
            // it again.
            situations.insert(sit);
            const std::pair<QString, int> cls{p.S("sClsSDesc"), p.I("iAnsId")};
            int clsId = oldClasses.value(cls);
            if (clsId == 0) {
                // Old classes are numbered from 9001 upwards: the first gets 9000 + 0 + 1, the
                // second 9002. The keys of the classes in ClsSes.xml must stay clear of that
                // range. The size is read before the insert; the other way round the numbers would
                // start at 9002.
                clsId = 9000 + int(oldClasses.size()) + 1;
                oldClasses.insert(cls, clsId);
                w.Run(QStringLiteral("INSERT INTO TCls_Classi (iClsId, sClsDesc, iAcsId, iClsOrdine) "
                                     "VALUES (:a, :b, :c, 0)"),
                      {clsId, cls.first, p.I("iAcsId")});
                // The class key serves as the pairing's key too. FillSchool numbers its own
                // pairings from 1, so the two ranges stay apart as long as there are no more than
                // 9000 of those. Position 0 has no subjects in TMatRmaPst.
                w.Run(QStringLiteral("INSERT INTO TClsPst (iClsPstId, iClsId, iPstId) VALUES (:a, :b, 0)"),
                      {clsId, clsId});
            }
            // Holds the earlier years' situations alone; the grades loop at the end of this
            // function uses it to tell them from the current ones.
            classOfSit.insert(sit, clsId);
            w.Run(QStringLiteral("INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, iSitPosReg, iSitOrdine, "
                                 "dStart) VALUES (:a, :b, :c, 0, 1, :d)"),
                  {sit, p.I("iAnaId"), clsId, years.value(p.I("iAnsId")).first});
        }
        // A row without a credit key still counts for what stands above: its situation and class
        // have been created by now and can receive grades from AluMed.xml. The test must therefore
        // stay below that block.
        if (p.I("iCreId") == 0)
            continue;
        // The highest key and not the last one read, as the rows need not come in key order.
        creKey = std::max(creKey, p.I("iCreId"));
        const QString note = p.S("bCreNota");
        const QVariant average = p.V("fCreMediaVoti");
        // The credit keeps the key it has in the file, because the rows of ClsCreSco.xml and
        // ClsCreFrm.xml refer to it. An average of 0 and an empty note are both written as NULL.
        w.Run(QStringLiteral("INSERT INTO TCRE_CREDITI (iCreId, iSitId, iCreCredito, iCrePerMedia, iBndId, "
                             "iCreOutBanda, fCreMediaVoti, iCreFrmSco, iCreSosp, iCreRecup, iEncId, bCreNota, dInsert, "
                             "dStart, dEnd) VALUES (:a, :b, :c, :d, :e, :f, :g, :h, :i, :j, :k, :l, :m, :n, :o)"),
              {p.I("iCreId"), sit, Id(p.I("iCreCredito")), Id(p.I("iCrePerMedia")), Id(p.I("iBndId")),
               Id(p.I("iCreOutBanda")), average.isValid() && VarAsFloat(average) != 0 ? average : QVariant(),
               Id(p.I("iCreFrmSco")), Id(p.I("iCreSosp")), Id(p.I("iCreRecup")), Id(p.I("iEncId")),
               note.isEmpty() ? QVariant() : QVariant(note), p.V("dInsert"), p.V("dStart"), p.V("dEnd")});
    }
    // FillSchool writes this map to the counter table after this function returns. With no credits
    // the entry is 0.
    lastKey.insert(QStringLiteral("TCRE_CREDITI"), creKey);

    for (Packet p(folder, "Bnd_Bande.xml"); p.Next();)
        w.Run(QStringLiteral("INSERT INTO TBnd_Bande (iBndId, iAcsId, sBndDesc, iBndMedMin, iBndMedMax, iBndCreMin, "
                             "iBndCreMax, dDelete, iLocked) VALUES (:a, :b, :c, :d, :e, :f, :g, :h, :i)"),
              {p.I("iBndId"), p.I("iAcsId"), p.V("sBndDesc"), p.I("iBndMedMin"), p.I("iBndMedMax"), p.I("iBndCreMin"),
               p.I("iBndCreMax"), p.V("dDelete"), p.I("iLocked")});
    for (Packet p(folder, "Enc_Encomio.xml"); p.Next();)
        w.Run(QStringLiteral("INSERT INTO TEnc_Encomio (iEncId, sEncLDesc, sEncSDesc) VALUES (:a, :b, :c)"),
              {p.I("iEncId"), p.V("sEncLDesc"), p.V("sEncSDesc")});
    for (Packet p(folder, "Sco_Scol.xml"); p.Next();)
        w.Run(QStringLiteral("INSERT INTO TSco_Scolastici (iScoId, sScoLDesc, sScoSDesc, iScoPeso, iLocked) "
                             "VALUES (:a, :b, :c, :d, :e)"),
              {p.I("iScoId"), p.V("sScoLDesc"), p.V("sScoSDesc"), p.I("iScoPeso"), p.I("iLocked")});
    for (Packet p(folder, "Frm_Form.xml"); p.Next();)
        w.Run(QStringLiteral("INSERT INTO TFrm_Formativi (iFrmId, sFrmLDesc, sFrmSDesc, iFrmPeso) "
                             "VALUES (:a, :b, :c, :d)"),
              {p.I("iFrmId"), p.V("sFrmLDesc"), p.V("sFrmSDesc"), p.I("iFrmPeso")});
    // Fills one of the two tables that tie a credit to its items. Table and column names cannot be
    // bound as values and are put into the text, which gives Writer one statement per table. The
    // links keep their keys from the file, and the highest one is noted for the counters even when
    // the file is missing.
    const auto links = [&](const char* file, const char* table, const char* key, const char* item) {
        int last = 0;
        for (Packet p(folder, file); p.Next();) {
            last = std::max(last, p.I(key));
            w.Run(QStringLiteral("INSERT INTO %1 (%2, iCreId, %3, dInsert, dStart, dEnd) VALUES (:a, :b, :c, :d, :e, "
                                 ":f)")
                      .arg(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(item)),
                  {p.I(key), p.I("iCreId"), p.I(item), p.V("dInsert"), p.V("dStart"), p.V("dEnd")});
        }
        lastKey.insert(QString::fromLatin1(table), last);
    };
    links("ClsCreSco.xml", "TCRESCO", "iCreScoId", "iScoId");
    links("ClsCreFrm.xml", "TCREFRM", "iCreFrmId", "iFrmId");

    // Grades of the earlier years' situations: one subject of a final session of their class, each value as the
    // whole-number level of the tenths.
    int votKey = lastKey.value(QStringLiteral("TVOT_VOTI"));
    // Remembers the component row made for an old class, so that its session, subject and
    // component are inserted with the first grade and reused by the later ones.
    QHash<int, int> cmpOfClass;  // iClsId -> iClsMatCmpId
    for (Packet p(folder, "AluMed.xml"); p.Next();) {
        const int sit = p.I("iSitId");
        const int cls = classOfSit.value(sit);
        // Grades of situations that are not from an earlier year are passed over here; ClsVot.xml
        // supplies those.
        if (cls == 0)
            continue;
        int cmp = cmpOfClass.value(cls);
        if (cmp == 0) {
            // For class 9001 the component key is 99001, far above the keys FillSchool counts up
            // from 1. The class key itself is used again below for the class session and its
            // subject.
            cmp = 90000 + cls;
            cmpOfClass.insert(cls, cmp);
            // Old classes of the same year share one pairing: year 12 gives 112 for each of them.
            // That is why the statement updates or inserts, where a plain insert would fail on the
            // second class. Pairings read from ClsSes.xml must not use the same keys, or they
            // would be overwritten.
            const int pairing = 100 + p.I("iAnsId");
            w.Run(QStringLiteral("UPDATE OR INSERT INTO TAnsSesDwg (iAnsSesDwgId, iAnsId, iSesId, iSfiId, iDwgId, "
                                 "iAnsSesDwgOrdine) VALUES (:a, :b, 2, 2, 0, 0) MATCHING (iAnsSesDwgId)"),
                  {pairing, p.I("iAnsId")});
            w.Run(QStringLiteral("INSERT INTO TClsSes (iClsSesId, iAnsSesDwgId, iClsId) VALUES (:a, :b, :c)"),
                  {cls, pairing, cls});
            w.Run(QStringLiteral("INSERT INTO TClsSesMat (iClsSesMatId, iClsSesId, iMatRmaId) VALUES (:a, :b, 0)"),
                  {cls, cls});
            w.Run(QStringLiteral("INSERT INTO TClsMatCmp (iClsMatCmpId, iClsSesMatId, iCmpScaId) VALUES (:a, :b, 201)"),
                  {cmp, cls});
        }
        const double value = VarAsFloat(p.V("iScaLivValore"));
        // The level key is worked out from the value in quarters: 6.5 gives 1000 + 26 = 1026, and
        // 6.3 is rounded from 25.2 to 25 and gives 1025. A join finds the level only if
        // LivVot_Tas.xml supplied that key. The grade keys carry on from the last one given to
        // ClsVot.xml: after 120 grades the first here is 121.
        w.Run(QStringLiteral("INSERT INTO TVOT_VOTI (iVotId, iClsMatCmpId, iSitId, iScaLivId) VALUES (:a, :b, :c, :d)"),
              {++votKey, cmp, sit, 1000 + int(std::lround(value * 4))});
    }
    // Replaces the figure FillSchool had entered, so that the counter covers both groups of
    // grades.
    lastKey.insert(QStringLiteral("TVOT_VOTI"), votKey);
}

// Offsets of the keys of debt kinds, outcomes and their details from the files' detail keys.
constexpr int kOutcomeKey = 50;
// Detail 3 hangs between outcome 53 and detail text 203. The three ranges stay apart while the
// files' detail keys run from 1 to 50; from 51 on, a detail key could equal an outcome key and a
// wrong join might find a row.
constexpr int kDetailKey = 200;

// The debts of ClsDeb.xml; an outcome is made up when a debt with it says so.
void FillDebts(Writer& w, const QString& folder)
{
    // Collected from the debts, since the flag is read from their rows but belongs to the
    // outcome's row. The debts must therefore be read to the end before the outcomes are written.
    QMap<int, int> sufficient;  // iDesDedId -> iDesSufficiente
    int last = 0;
    for (Packet p(folder, "ClsDeb.xml"); p.Next();) {
        last = std::max(last, p.I("iDebId"));
        // The larger value wins: if two debts carry outcome 4, one with flag 0 and one with 1, the
        // outcome gets 1. Debts without an outcome have key 0 and are left out, as they would
        // otherwise make an entry for an outcome that does not exist.
        if (p.I("iDesDedId") != 0)
            sufficient[p.I("iDesDedId")] = std::max(sufficient.value(p.I("iDesDedId")), p.I("iDesSufficiente"));
        const QString note = p.S("bDebNota");
        w.Run(QStringLiteral("INSERT INTO TDeb_Debiti (iDebId, iSitId, iMatId, iDesDedId, iDtpDtdId, dDebAttr, "
                             "dDebVer, iAnaId_Attr, iAnaId_Ver, bDebNota, dInsert, dStart, dEnd) VALUES (:a, :b, :c, "
                             ":d, :e, :f, :g, :h, :i, :j, :k, :l, :m)"),
              {p.I("iDebId"), p.I("iSitId"), p.I("iMatId"), Id(p.I("iDesDedId")), Id(p.I("iDtpDtdId")),
               p.V("dDebAttr"), p.V("dDebVer"), Id(p.I("iAnaId_Attr")), Id(p.I("iAnaId_Ver")),
               note.isEmpty() ? QVariant() : QVariant(note), p.V("dInsert"), p.V("dStart"), p.V("dEnd")});
    }
    // Each detail under an outcome of its own; the keys of the three tables differ, so that a join on the wrong
    // key finds nothing.
    for (Packet p(folder, "DebEsi.xml"); p.Next();) {
        // An outcome that no debt uses finds nothing in the map and is written with 0.
        const int id = p.I("iDesDedId");
        w.Run(QStringLiteral("INSERT INTO TDes_DebEsito (iDesId, iDesSufficiente, sDesLDescNorva, sDesSDescNorva) "
                             "VALUES (:a, :b, :c, :d)"),
              {kOutcomeKey + id, sufficient.value(id), p.V("sDesLDescNorva"), p.V("sDesSDescNorva")});
        w.Run(QStringLiteral("INSERT INTO TDed_DebEsDett (iDedId, sDedLDesc, sDedSDesc) VALUES (:a, :b, :c)"),
              {kDetailKey + id, p.V("sDedLDesc"), p.V("sDedSDesc")});
        w.Run(QStringLiteral("INSERT INTO TDesDed (iDesDedId, iDesId, iDedId) VALUES (:a, :b, :c)"),
              {id, kOutcomeKey + id, kDetailKey + id});
    }
    // Written here directly, because FillSchool has already turned its map of last keys into
    // counter rows by the time it calls this function. Adding the table to that map as well would
    // write its counter twice.
    w.Run(QStringLiteral("INSERT INTO TYCNT_CONTATORE (SYCNTTABELLA, ICNTVALORE) VALUES ('TDEB_DEBITI', :v)"), {last});
}

// The final positions of Esi_Esito.xml, the outcomes of ClsFin.xml and the judgements of ClsGdz.xml.
void FillOutcomesAndJudgements(Writer& w, const QString& folder)
{
    // Position and detail share one key, so that the join in VPosFin finds exactly the detail of
    // the same row.
    for (Packet p(folder, "Esi_Esito.xml"); p.Next();) {
        w.Run(QStringLiteral("INSERT INTO TStaFinDett (iStaFinDettId, sStaFinDettLDesc, sStaFinDettSDesc) "
                             "VALUES (:a, :b, :c)"),
              {p.I("iPosFinId"), p.V("sStaFinDettLDesc"), p.V("sStaFinDettSDesc")});
        w.Run(QStringLiteral("INSERT INTO TPosFin (iPosFinId, iStaFinDettId) VALUES (:a, :b)"),
              {p.I("iPosFinId"), p.I("iPosFinId")});
    }
    // An update and not an insert: the situations must be there already, and a row for an unknown
    // one changes nothing. A missing outcome sets the column to NULL.
    for (Packet p(folder, "ClsFin.xml"); p.Next();)
        w.Run(QStringLiteral("UPDATE TSit_Situazioni SET iPosFinId = :a WHERE iSitId = :b"),
              {Id(p.I("iPosFinId")), p.I("iSitId")});
    int last = 0;
    for (Packet p(folder, "ClsGdz.xml"); p.Next();) {
        // The judgements keep the keys of the file, so the counter needs the highest of them,
        // whatever the order of the rows.
        last = std::max(last, p.I("iGdzId"));
        const QString text = p.S("bGdzGiudizio");
        w.Run(QStringLiteral("INSERT INTO TGdz_Giudizi (iGdzId, iSitId, iAnsSesDwgId, bGdzGiudizio, dInsert, dStart, "
                             "dEnd) VALUES (:a, :b, :c, :d, :e, :f, :g)"),
              {p.I("iGdzId"), p.I("iSitId"), p.I("iAnsSesDwgId"), text.isEmpty() ? QVariant() : QVariant(text),
               p.V("dInsert"), p.V("dStart"), p.V("dEnd")});
    }
    w.Run(QStringLiteral("INSERT INTO TYCNT_CONTATORE (SYCNTTABELLA, ICNTVALORE) VALUES ('TGDZ_GIUDIZI', :v)"), {last});
}

}  // namespace

// Everything is written in one transaction, so after an exception none of the rows remain and the
// caller gets the original error. It expects empty tables: most statements are plain inserts with
// keys from the files or counted from 1, and a second run on the same database would meet keys
// that exist.
void FillSchool(TSQLConnection& connection, const QString& folder)
{
    Writer w(connection);
    TTransactionDesc desc;
    desc.TransactionID = 1;
    connection.StartTransaction(desc);
    try {
        // Years.
        QHash<int, std::pair<QVariant, QVariant>> years;
        // The start and end dates are also kept in memory, since the classes, the situations and
        // FillCredits need them by year key.
        for (Packet p(folder, "Ans.xml"); p.Next();) {
            years.insert(p.I("iAnsId"), {p.V("dAnsNorvaInizio"), p.V("dAnsNorvaFine")});
            // The year's number is taken from the first four characters of its description:
            // 2010/2011 gives 2010. A text that does not begin with four digits gives 0.
            w.Run(QStringLiteral("INSERT INTO TAns_AnniScolast (iAnsId, iAnsValore, dAnsNorvaInizio, dAnsNorvaFine) "
                                 "VALUES (:iAnsId, :iAnsValore, :dI, :dF)"),
                  {p.I("iAnsId"), p.S("sAnnoScol").left(4).toInt(), p.V("dAnsNorvaInizio"), p.V("dAnsNorvaFine")});
        }
        // Data owner group of each session pairing (ClsDwg.xml), 1 when not named.
        QHash<int, int> groupOfPairing;
        // Read before the sessions, because the group goes into the pairing's row when that
        // pairing is first met.
        for (Packet p(folder, "ClsDwg.xml"); p.Next();)
            groupOfPairing.insert(p.I("iAnsSesDwgId"), p.I("iDwgId"));
        // Gathers the groups really used by the sessions; the data owner rows and the staff list
        // further down are made for these.
        QSet<int> groups;

        // Sessions and classes.
        QSet<int> sessions, finals, pairings, courses, classes;
        // A class with several sessions appears in several rows and the last one read decides. The
        // pupils' start date is taken from this year.
        QHash<int, int> yearOfClass;  // iClsId -> iAnsId of its (last) session
        int classOrder = 0;
        // A row describes one class session and repeats the texts of its session, course and
        // class. The sets let those be inserted the first time their key appears; later rows with
        // the same key add nothing, even if their texts differ.
        for (Packet p(folder, "ClsSes.xml"); p.Next();) {
            if (!sessions.contains(p.I("iSesId"))) {
                sessions.insert(p.I("iSesId"));
                w.Run(QStringLiteral("INSERT INTO TSes_Sessione (iSesId, sSesDesc, sSesNote) VALUES (:a, :b, :c)"),
                      {p.I("iSesId"), p.V("sSesDesc"), p.V("sSesNote")});
            }
            if (!finals.contains(p.I("iSfiId"))) {
                finals.insert(p.I("iSfiId"));
                w.Run(QStringLiteral("INSERT INTO TSfi_SessFinale (iSfiId, sSfiLDesc, sSfiSDesc) VALUES (:a, :b, :c)"),
                      {p.I("iSfiId"), p.V("sSfiLDesc"), p.V("sSfiSDesc")});
            }
            const int pairing = p.I("iAnsSesDwgId");
            const int group = groupOfPairing.value(pairing, 1);
            groups.insert(group);
            if (!pairings.contains(pairing)) {
                pairings.insert(pairing);
                // The set already contains this pairing, so its size serves as the order: 1 for
                // the first pairing met, 2 for the next.
                w.Run(QStringLiteral("INSERT INTO TAnsSesDwg (iAnsSesDwgId, iAnsId, iSesId, iSfiId, iDwgId, "
                                     "iAnsSesDwgOrdine) VALUES (:a, :b, :c, :d, :e, :f)"),
                      {pairing, p.I("iAnsId"), p.I("iSesId"), p.I("iSfiId"), group, int(pairings.size())});
            }
            if (!courses.contains(p.I("iAcsId"))) {
                courses.insert(p.I("iAcsId"));
                w.Run(QStringLiteral("INSERT INTO TAcs_AnniCorso (iAcsId, iAcsAnnoCorso) VALUES (:a, :b)"),
                      {p.I("iAcsId"), p.I("iAcsAnnoCorso")});
            }
            if (!classes.contains(p.I("iClsId"))) {
                classes.insert(p.I("iClsId"));
                w.Run(QStringLiteral("INSERT INTO TCls_Classi (iClsId, sClsDesc, iAcsId, iClsOrdine) "
                                     "VALUES (:a, :b, :c, :d)"),
                      {p.I("iClsId"), p.V("sClsDesc"), p.I("iAcsId"), ++classOrder});
            }
            yearOfClass.insert(p.I("iClsId"), p.I("iAnsId"));
            const auto year = years.value(p.I("iAnsId"));
            QVariantList values{p.I("iClsSesId"), pairing, p.I("iClsId"), year.first, year.second};
            // The flags follow the five values above in the order of the statement's columns,
            // which makes 15 values for 15 markers. A new flag must be added at the same place in
            // both lists. A flag the packet lacks is written as 0.
            for (const char* flag : {"iClsSesVot", "iClsSesVtp", "iClsSesTas", "iClsSesAss", "iClsSesAiu",
                                     "iClsSesNot", "iClsSesDeb", "iClsSesEsi", "iClsSesCre", "iClsSesGdz"})
                values.append(p.I(flag));
            w.Run(QStringLiteral("INSERT INTO TClsSes (iClsSesId, iAnsSesDwgId, iClsId, dStart, dEnd, iClsSesVot, "
                                 "iClsSesVtp, iClsSesTas, iClsSesAss, iClsSesAiu, iClsSesNot, iClsSesDeb, iClsSesEsi, "
                                 "iClsSesCre, iClsSesGdz) VALUES (:a, :b, :c, :d, :e, :f1, :f2, :f3, :f4, :f5, :f6, "
                                 ":f7, :f8, :f9, :f10)"),
                  values);
        }
        // One row for each group in use, with ten times the group's key in the last column: group
        // 1 gets 10, group 2 gets 20.
        for (int group : groups)
            w.Run(QStringLiteral("INSERT INTO TDOW_DATAOWNER (IDWGID, IDOWID, IDOWID_P) VALUES (:g, NULL, :p)"),
                  {group, group * 10});

        // Subjects, scales, components of the class sessions.
        QSet<int> subjects, rmas, sesMats, scales, cmps;
        // The files name a component by subject and scale component, while the entry tables want a
        // single key. This map leads from the one to the other.
        QMap<std::pair<int, int>, int> clsMatCmp;  // (iClsSesMatId, iCmpScaId) -> iClsMatCmpId
        QHash<int, int> scaleOfCmp;
        QHash<int, int> orderOfRma;                // iMatRmaId -> curriculum order
        QMap<int, QList<int>> rmasOfClsSes;        // the class session's subjects, in order
        int cmpOrder = 0;
        // A row stands for one component of one subject in one class session, so subjects, scales
        // and components repeat. The inserts go from the general to the particular, and the maps
        // filled on the way serve the pupils, the levels and the entries below.
        for (Packet p(folder, "ClsMat.xml"); p.Next();) {
            const int mat = p.I("iMatId");
            if (!subjects.contains(mat)) {
                subjects.insert(mat);
                w.Run(QStringLiteral("INSERT INTO TMat_Materie (iMatId, sMatLDesc, sMatSDesc, sMatCodUser, sMatCodMin) "
                                     "VALUES (:a, :b, :c, :d, :e)"),
                      {mat, p.V("sMatLDesc"), p.V("sMatSDesc"), p.V("sMatCodUser"), p.V("sMatCodMin")});
            }
            const int rma = p.I("iMatRmaId");
            if (!rmas.contains(rma)) {
                rmas.insert(rma);
                w.Run(QStringLiteral("INSERT INTO TMatRma (iMatRmaId, iMatId) VALUES (:a, :b)"), {rma, mat});
                // The order in the row where the subject first appears is the one kept, and it is
                // used for every position made later.
                orderOfRma.insert(rma, p.I("iMatRmaPstOrdine"));
            }
            const int sesMat = p.I("iClsSesMatId");
            if (!sesMats.contains(sesMat)) {
                sesMats.insert(sesMat);
                w.Run(QStringLiteral("INSERT INTO TClsSesMat (iClsSesMatId, iClsSesId, iMatRmaId) VALUES (:a, :b, :c)"),
                      {sesMat, p.I("iClsSesId"), rma});
                // Inside the test for a new key, so that a subject with several components is
                // listed once.
                rmasOfClsSes[p.I("iClsSesId")].append(rma);
            }
            const int sca = p.I("iScaId");
            if (!scales.contains(sca)) {
                scales.insert(sca);
                w.Run(QStringLiteral("INSERT INTO TSca_Scale (iScaId, sScaDesc) VALUES (:a, :b)"), {sca, p.V("sScaDesc")});
            }
            const int cmp = p.I("iCmpScaId");
            if (!cmps.contains(cmp)) {
                cmps.insert(cmp);
                scaleOfCmp.insert(cmp, sca);
                // The key iCmpScaId is used for the component as well as for its link to the
                // scale, so a component used with two scales becomes two component rows.
                w.Run(QStringLiteral("INSERT INTO TCmp_Componenti (iCmpId, sCmpLDesc, sCmpSDesc) VALUES (:a, :b, :c)"),
                      {cmp, p.V("sCmpLDesc"), p.V("sCmpSDesc")});
                w.Run(QStringLiteral("INSERT INTO TCmpSca (iCmpScaId, iCmpId, iScaId, iCmpScaTass, iCmpScaInMedia, "
                                     "iCmpScaOrdine) VALUES (:a, :b, :c, :d, :e, :f)"),
                      {cmp, cmp, sca, p.I("iCmpScaTass"), p.I("iCmpScaInMedia"), ++cmpOrder});
            }
            const std::pair<int, int> key{sesMat, cmp};
            if (!clsMatCmp.contains(key)) {
                // Keys are counted from 1, which leaves 0 free to mean not found in clsMatCmpOf.
                const int id = int(clsMatCmp.size()) + 1;
                clsMatCmp.insert(key, id);
                w.Run(QStringLiteral("INSERT INTO TClsMatCmp (iClsMatCmpId, iClsSesMatId, iCmpScaId) VALUES (:a, :b, :c)"),
                      {id, sesMat, cmp});
            }
        }
        // Stops the whole fill when an entry names a component that ClsMat.xml does not have. As
        // no foreign key guards the column, the entry would otherwise be stored with key 0 and
        // drop out of joins unnoticed.
        const auto clsMatCmpOf = [&](int sesMat, int cmp) {
            const int id = clsMatCmp.value({sesMat, cmp});
            if (id == 0)
                Fail(QStringLiteral("no component %1 in subject %2").arg(cmp).arg(sesMat));
            return id;
        };

        // Pupils and positions: a pupil who takes fewer subjects than the class gets a position of their own.
        QHash<int, QSet<int>> takenBySit;  // iSitId -> iMatRmaId
        // Pupils without a row here are taken to follow all the subjects of their class.
        for (Packet p(folder, "AluMat.xml"); p.Next();)
            takenBySit[p.I("iSitId")].insert(p.I("iMatRmaId"));
        // Does two jobs: the presence of a pair says that the subject belongs to the position, and
        // its value says whether the subject counts in the average.
        QMap<std::pair<int, int>, int> inMediaOfRma;
        for (Packet p(folder, "MatRmaPst.xml"); p.Next();)
            inMediaOfRma.insert({p.I("iMatRmaId"), p.I("iPstId")}, p.I("iMatRmaPstInMedia"));
        QMap<std::pair<int, int>, int> clsPst;       // (iClsId, iPstId) -> iClsPstId
        QMap<QString, int> positionOfSubjects;  // class, position and subjects -> the own position
        for (Packet p(folder, "ClsAlu.xml"); p.Next();) {
            const int cls = p.I("iClsId");
            const int base = p.I("iPstId");
            // The class's subjects over all its sessions of the pupil's year.
            QSet<int> classRmas;
            // The loop runs over the sessions of all classes; what picks the subjects is the
            // pupil's position, through MatRmaPst.xml. This gives the class's subjects as long as
            // a position belongs to a single class, which the primary key of TMatRmaPst asks for
            // as well.
            for (auto it = rmasOfClsSes.cbegin(); it != rmasOfClsSes.cend(); ++it)
                for (int rma : it.value())
                    if (inMediaOfRma.contains({rma, base}))
                        classRmas.insert(rma);
            const QSet<int> taken = takenBySit.contains(p.I("iSitId")) ? takenBySit.value(p.I("iSitId")) : classRmas;
            int pst = base;
            // Sets are compared, so order and repeated rows make no difference. A pupil who is
            // listed with exactly the class's subjects keeps the ordinary position.
            if (taken != classRmas) {
                QList<int> sorted(taken.cbegin(), taken.cend());
                // A QSet has no fixed order. Sorting makes the same choice of subjects give the
                // same key, so that pupils of a class with equal choices share a position: class
                // 12, position 3 and subjects 104 and 101 give 12/3,101,104.
                std::sort(sorted.begin(), sorted.end());
                QString key = QStringLiteral("%1/%2").arg(cls).arg(base);
                for (int r : sorted)
                    key += QStringLiteral(",%1").arg(r);
                pst = positionOfSubjects.value(key);
                if (pst == 0) {
                    // Looks for the first free number after a hundred times the ordinary position:
                    // for position 3 that is 301, then 302 if another class or choice has taken
                    // 301. The positions in the files must not fall among these numbers, as the
                    // search looks at own positions alone.
                    int n = 1;
                    while (positionOfSubjects.values().contains(base * 100 + n))
                        ++n;
                    pst = base * 100 + n;
                    positionOfSubjects.insert(key, pst);
                }
            }
            // The position's subjects are written together with its pairing, so the second pupil
            // on the same position adds neither.
            if (!clsPst.contains({cls, pst})) {
                const int id = int(clsPst.size()) + 1;
                clsPst.insert({cls, pst}, id);
                w.Run(QStringLiteral("INSERT INTO TClsPst (iClsPstId, iClsId, iPstId) VALUES (:a, :b, :c)"),
                      {id, cls, pst});
                const QSet<int> own = pst == base ? classRmas : taken;
                for (int rma : own) {
                    // Whether a subject counts in the average is looked up under the ordinary
                    // position, because the files know nothing of the own ones. A subject taken
                    // from outside that position finds no entry and gets 0.
                    w.Run(QStringLiteral("INSERT INTO TMatRmaPst (iMatRmaId, iPstId, iMatRmaPstOrdine, "
                                         "iMatRmaPstInMedia) VALUES (:a, :b, :c, :d)"),
                          {rma, pst, orderOfRma.value(rma), inMediaOfRma.value({rma, base})});
                }
            }
            const QString surname = p.S("sAnaCognome");
            const QString name = p.S("sAnaNome");
            // A person may come back with a second situation, so the record is updated if it
            // exists; the last row read decides the name. The search column holds surname, blank
            // and name in capitals, at most 40 + 1 + 40 = 81 characters, which is its width.
            w.Run(QStringLiteral("UPDATE OR INSERT INTO TAna_Anagrafiche (iAnaId, sAnaCognome, sAnaNome, "
                                 "sAnaCognomeNomeidx) VALUES (:a, :b, :c, :d) MATCHING (iAnaId)"),
                  {p.I("iAnaId"), surname, name, (surname + u' ' + name).toUpper()});
            // If the class had no session or its year is unknown, the lookup ends in an empty pair
            // and the start date is written as NULL.
            const auto year = years.value(yearOfClass.value(cls));
            w.Run(QStringLiteral("INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, iSitPosReg, iSitOrdine, "
                                 "dStart) VALUES (:a, :b, :c, :d, 1, :e)"),
                  {p.I("iSitId"), p.I("iAnaId"), clsPst.value({cls, pst}), p.I("iSitPosReg"), year.first});
        }

        // Levels, in the files' order.
        QSet<int> levels, proposed;
        // A level is listed again for each component that uses it, and its first row is the one
        // kept. The scale is not read from this packet but found through the component, so
        // ClsMat.xml must have been read before.
        for (Packet p(folder, "LivVot_Tas.xml"); p.Next();) {
            if (levels.contains(p.I("iValId")))
                continue;
            levels.insert(p.I("iValId"));
            // The order is the size of the set after the insert: 1 for the first level kept, 2 for
            // the second, without gaps for the rows skipped.
            w.Run(QStringLiteral("INSERT INTO TScaLiv (iScaLivId, iScaId, iScaLivOrdine, sScaLivSDesc, sScaLivLDesc, "
                                 "fScaLivValore, bScaLivSuff, iScaLivInMedia) VALUES (:a, :b, :c, :d, :e, :f, :g, :h)"),
                  {p.I("iValId"), scaleOfCmp.value(p.I("iCmpScaId")), int(levels.size()), p.V("sValSDesc"),
                   p.V("sValLDesc"), p.V("iValDato"), p.I("bValSuff"), p.I("bValInMed")});
        }
        for (Packet p(folder, "LivVtp.xml"); p.Next();) {
            if (proposed.contains(p.I("iValId")))
                continue;
            proposed.insert(p.I("iValId"));
            // Proposed levels are counted and keyed separately from the grade levels, so the same
            // iValId may occur in both files without a clash.
            w.Run(QStringLiteral("INSERT INTO TPrpScaLiv (iPrpScaLivId, iScaId, iScaLivId, iPrpScaLivOrdine, "
                                 "sPrpScaLivSDesc, sPrpScaLivLDesc, fPrpScaLivValore, bPrpScaLivSuff, bPrpScaLivInMed) "
                                 "VALUES (:a, :b, :c, :d, :e, :f, :g, :h, :i)"),
                  {p.I("iValId"), scaleOfCmp.value(p.I("iCmpScaId")), p.I("iScaLivId"), int(proposed.size()),
                   p.V("sValSDesc"), p.V("sValLDesc"), p.V("iValDato"), p.I("bValSuff"), p.I("bValInMed")});
        }

        // Entries; keys numbered afresh (the files number them per subject).
        struct Kind {
            const char* file;
            const char* table;
            const char* key;
            // The column that takes the entry's value; its name also decides below whether the
            // value is read as text or as a number.
            const char* value;
            // True when the entry belongs to one component of a subject and so points at
            // TClsMatCmp; false when it belongs to the subject in the session as a whole.
            bool component;
        };
        const Kind kinds[] = {
            {"ClsVot.xml", "TVOT_VOTI", "iVotId", "iScaLivId", true},
            {"ClsVtp.xml", "TVTP_PROPOSTI", "iVtpId", "iPrpScaLivId", true},
            {"ClsTas.xml", "TTAS_TASSONOMIE", "iTasId", "iScaLivId", true},
            {"ClsAss.xml", "TASS_ASSENZE", "iAssId", "iAssOre", false},
            {"ClsAiu.xml", "TAIU_AIUTI", "iAiuId", "sAiuVal", false},
        };
        QHash<QString, int> lastKey;
        for (const Kind& k : kinds) {
            const QString table = QString::fromLatin1(k.table);
            // Both forms have the same seven markers in the same order, so that one call below
            // serves all the kinds. The text is built once for a kind and not per row, and Writer
            // finds its prepared statement by it.
            const QString sql =
                k.component ? QStringLiteral("INSERT INTO %1 (%2, iClsMatCmpId, iSitId, %3, dInsert, dStart, dEnd) "
                                             "VALUES (:k, :c, :s, :v, :d1, :d2, :d3)")
                                  .arg(table, QString::fromLatin1(k.key), QString::fromLatin1(k.value))
                            : QStringLiteral("INSERT INTO %1 (%2, iClsSesMatId, iSitId, %3, dInsert, dStart, dEnd) "
                                             "VALUES (:k, :c, :s, :v, :d1, :d2, :d3)")
                                  .arg(table, QString::fromLatin1(k.key), QString::fromLatin1(k.value));
            int key = 0;
            for (Packet p(folder, k.file); p.Next();) {
                const int sesMat = p.I("iClsSesMatId");
                const QVariant where = k.component ? QVariant(clsMatCmpOf(sesMat, p.I("iCmpScaId"))) : QVariant(sesMat);
                // The help entries hold a short text and the others a number. An empty iValId is
                // written as 0 and not as NULL.
                const QVariant value = QLatin1String(k.value) == QLatin1String("sAiuVal") ? QVariant(p.S("sValSDesc"))
                                                                                          : QVariant(p.I("iValId"));
                w.Run(sql, {++key, where, p.I("iSitId"), value, p.V("dInsert"), p.V("dStart"), p.V("dEnd")});
            }
            // Keys start again at 1 for each table, so the last one given is also the number of
            // rows written. A kind whose file is missing gets 0.
            lastKey.insert(table, key);
        }
        int noteKey = 0;
        for (Packet p(folder, "ClsNot.xml"); p.Next();) {
            const QVariant date = p.V("dNotData");
            // A date whose numeric value is 0 is treated like a missing one, so that an empty date
            // in the packet does not turn into a real day in the database.
            const bool noDate = !date.isValid() || VarAsFloat(date) == 0;
            const QString text = p.S("bNotNota");
            w.Run(QStringLiteral("INSERT INTO TNOT_NOTE (iNotId, iClsSesMatId, iSitId, dNotData, bNotNota, iAnaId, "
                                 "dInsert, dStart, dEnd) VALUES (:k, :c, :s, :d, :n, :a, :d1, :d2, :d3)"),
                  {++noteKey, p.I("iClsSesMatId"), p.I("iSitId"), noDate ? QVariant() : date,
                   text.isEmpty() ? QVariant() : QVariant(text), Id(p.I("iAnaId")), p.V("dInsert"), p.V("dStart"),
                   p.V("dEnd")});
        }
        lastKey.insert(QStringLiteral("TNOT_NOTE"), noteKey);
        // Has its place between two steps. It needs the situations and the last grade key from
        // above, and it adds its tables to lastKey and raises the figure for the grades, which the
        // counters below must already include.
        FillCredits(w, folder, years, lastKey);
        // A counter holds the highest key in use, not the next free one. The names are put in
        // capitals here; FillDebts and FillOutcomesAndJudgements write theirs in capitals from the
        // start.
        for (auto it = lastKey.cbegin(); it != lastKey.cend(); ++it)
            w.Run(QStringLiteral("INSERT INTO TYCNT_CONTATORE (SYCNTTABELLA, ICNTVALORE) VALUES (UPPER(:t), :v)"),
                  {it.key(), it.value()});

        // Teachers: a personal record each (the name split at its first blank into surname and name).
        QSet<int> teachers;
        // Called for both teacher files, so a person listed in both, or with several classes, is
        // written once. The first name read is kept.
        const auto teacher = [&](const Packet& p) {
            if (teachers.contains(p.I("iAnaId")))
                return;
            teachers.insert(p.I("iAnaId"));
            const QString whole = p.S("sDocNome");
            // For a name such as Anna Maria Prova the first part becomes the surname column and
            // Maria Prova the other. Without a blank the whole text goes into the surname and the
            // name stays empty.
            const qsizetype blank = whole.indexOf(u' ');
            const QString surname = blank < 0 ? whole : whole.left(blank);
            const QString name = blank < 0 ? QString() : whole.mid(blank + 1);
            w.Run(QStringLiteral("UPDATE OR INSERT INTO TAna_Anagrafiche (iAnaId, sAnaCognome, sAnaNome, "
                                 "sAnaCognomeNomeidx) VALUES (:a, :b, :c, :d) MATCHING (iAnaId)"),
                  {p.I("iAnaId"), surname, name, whole.toUpper()});
        };
        int staffOrder = 0;
        // The packet says nothing about group or year, so a teacher is entered for every
        // combination: two groups and three years give six rows. These three columns form the
        // primary key, which means that a teacher may be listed once in this file.
        for (Packet p(folder, "DocIst.xml"); p.Next();) {
            teacher(p);
            for (int group : groups)
                for (auto y = years.cbegin(); y != years.cend(); ++y)
                    w.Run(QStringLiteral("INSERT INTO TDocIst (iAnaId, iDwgId, iAnsId, iDocIstOrdine) "
                                         "VALUES (:a, :b, :c, :d)"),
                          {p.I("iAnaId"), group, y.key(), ++staffOrder});
        }
        for (Packet p(folder, "DocCls.xml"); p.Next();) {
            teacher(p);
            // Without a MATCHING clause Firebird compares by primary key. Here that is the whole
            // row, so a repeated line in the packet does no harm.
            w.Run(QStringLiteral("UPDATE OR INSERT INTO TClsMatAna (iClsId, iMatId, iAnaId) VALUES (:a, :b, :c)"),
                  {p.I("iClsId"), p.I("iMatId"), p.I("iAnaId")});
        }

        // Debt types: the details under their kinds (one per long description), keys apart as for outcomes.
        QHash<QString, int> debtKinds;
        for (Packet p(folder, "DebTip.xml"); p.Next();) {
            const QString kindText = p.S("sDtpLDescNorva");
            // Kinds have no key in the packet and are told apart by their long description. Two
            // rows with the same text share a kind, and its short text comes from the first of
            // them.
            int kind = debtKinds.value(kindText);
            if (kind == 0) {
                // The first kind gets 51, the second 52. The number depends on the order in the
                // file, so tests should find a kind by its text.
                kind = kOutcomeKey + int(debtKinds.size()) + 1;
                debtKinds.insert(kindText, kind);
                w.Run(QStringLiteral("INSERT INTO TDtp_DebTipo (iDtpId, sDtpLDescNorva, sDtpSDescNorva) VALUES (:a, "
                                     ":b, :c)"),
                      {kind, kindText, p.V("sDtpSDescNorva")});
            }
            const int id = p.I("iDtpDtdId");
            w.Run(QStringLiteral("INSERT INTO TDtd_DebTpDett (iDtdId, sDtdLDesc, sDtdSDesc) VALUES (:a, :b, :c)"),
                  {kDetailKey + id, p.V("sDtdLDesc"), p.V("sDtdSDesc")});
            // The link keeps the key from the file, as that is the one the debts store in
            // iDtpDtdId.
            w.Run(QStringLiteral("INSERT INTO TDtpDtd (iDtpDtdId, iDtpId, iDtdId) VALUES (:a, :b, :c)"),
                  {id, kind, kDetailKey + id});
        }
        // Both helpers add counter rows of their own and must run before the commit. The second
        // one also updates situations, which have been inserted by now.
        FillDebts(w, folder);
        FillOutcomesAndJudgements(w, folder);
        connection.Commit(desc);
    } catch (...) {
        // Catches exceptions of any type, since the database layer may throw others than Fail
        // does. The bare throw passes on the same exception and keeps its type.
        connection.Rollback(desc);
        throw;
    }
}

// Tells a test which position FillSchool gave a pupil, be it the one from the file or one made for
// a choice of subjects, such as 301. The result 0 means that the situation has no position row,
// but the earlier years' situations from FillCredits answer 0 as well.
int FilledPositionOf(TSQLConnection& connection, int iSitId)
{
    TSQLQuery q;
    q.SetSQLConnection(&connection);
    q.SetSQL(QStringLiteral("SELECT Pst.iPstId FROM TSit_Situazioni Sit INNER JOIN TClsPst Pst ON "
                            "(Pst.iClsPstId = Sit.iClsPstId) WHERE Sit.iSitId = :iSitId"));
    q.Params().ParamByName(QStringLiteral("iSitId")).SetAsInteger(iSitId);
    q.Open();
    return q.Eof() ? 0 : q.Field(0)->AsInteger();
}

}  // namespace TestSupport

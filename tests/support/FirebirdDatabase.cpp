/*
 * Makes an empty database file by feeding a short script to isql-fb, then points a TSQLConnection
 * at it and sends it schema statements. The constructor does the work with the outside program and
 * stores the path that Configure and Create use, so a constructed object already has its file. The
 * schema functions stack: LoginTestSchema starts from DatabaseTestSchema, which starts from
 * KeySchema, and each appends its own statements. The lists run from front to back, so an object
 * has to stand before the views, references and grants that name it.
 */
#include "tests/support/FirebirdDatabase.h"

#include "platform/sql/SQLConnection.h"
#include "tests/support/OutsidePrograms.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>

#include <stdexcept>

#include <unistd.h>

namespace TestSupport {

namespace {

// Being noreturn, it lets a caller go straight on after a failed check without a return of its
// own.
[[noreturn]] void Fail(const QString& why)
{
    throw std::runtime_error(why.toStdString());
}

}  // namespace

// The first call settles the folder for the whole process; later calls find FIREBIRD_LOCK set and
// return the same path.
QString FirebirdLockFolder()
{
    QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    if (folder.isEmpty()) {
        // The user id keeps two users of one machine out of each other's folder: with /tmp as the
        // temporary folder, user 1000 gets /tmp/tervalis-firebird-lock-1000.
        folder = QDir::tempPath() + QStringLiteral("/tervalis-firebird-lock-%1").arg(getuid());
        // Put into this process's environment, so that child processes started later, isql-fb
        // among them, inherit it as well.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    }
    // mkpath also succeeds when the folder already exists, so repeated calls and several test
    // processes can share it.
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("cannot create the Firebird lock folder %1").arg(folder));
    return folder;
}

// The driver and the tool are looked for before anything is created. When a later step throws, the
// already built m_dir is destroyed and takes the temporary folder with it.
FirebirdDatabase::FirebirdDatabase()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        Fail(QStringLiteral("Qt's QIBASE driver is missing (package libqt6sql6-ibase)"));
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        Fail(QStringLiteral("isql-fb is missing (package firebird3.0-utils)"));
    if (!m_dir.isValid())
        Fail(QStringLiteral("cannot create a temporary folder"));
    // Has to come before isql-fb starts, because the child takes its copy of the environment at
    // that moment.
    FirebirdLockFolder();
    m_file = m_dir.filePath(QStringLiteral("test.fdb"));
    QString quoted = m_file;
    // The path stands inside an SQL string literal, where a quote is written twice:
    // /tmp/o'x/test.fdb goes into the script as '/tmp/o''x/test.fdb'.
    quoted.replace(u'\'', QStringLiteral("''"));
    // SET NAMES matches the UTF-8 bytes written to the process below; WIN1252 is the default for
    // text columns inside the database and is a separate setting.
    const QString script = QStringLiteral("SET NAMES UTF8; CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET "
                                          "WIN1252;\n").arg(quoted);
    QProcess p;
    p.start(isql, {QStringLiteral("-q")});
    if (!p.waitForStarted(-1))
        Fail(QStringLiteral("isql-fb does not start: %1").arg(p.errorString()));
    p.write(script.toUtf8());
    // The script has no QUIT, so the end of input is what ends isql-fb; with the channel left open
    // it would wait for more and WaitToEnd would wait with it.
    p.closeWriteChannel();
    const QString failed = WaitToEnd(p);
    if (!failed.isEmpty())
        Fail(failed);
    // A clean exit code alone is not taken as proof: the file must also exist. The message carries
    // both output streams, since the reason may be on either.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFile::exists(m_file))
        Fail(QStringLiteral("isql-fb could not create %1: %2").arg(m_file,
             QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput())));
}

void FirebirdDatabase::Configure(TSQLConnection& connection) const
{
    connection.Params().SetValues(QStringLiteral("Database"), m_file);
    connection.Params().SetValues(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
}

// The parameters must be set before Open, which uses them. The connection is left open for the
// caller.
void FirebirdDatabase::Create(TSQLConnection& connection, const QStringList& statements) const
{
    Configure(connection);
    connection.Open();
    for (const QString& statement : statements)
        connection.ExecuteDirect(statement);
}

// PYSETGETID counts per upper-cased table name. The first call for tnot_note updates no row, so
// ROW_COUNT is 0 and TNOT_NOTE is inserted with 1; the next call, in whatever case, updates that
// row and returns 2. VYTABPK gives one row per key column, numbered from 1 because Firebird counts
// field positions from 0, and trims the padded system names.
QStringList KeySchema()
{
    // The statements reach the engine directly and not through isql, so the semicolons inside the
    // procedure need no change of terminator.
    return {
        // New keys: one counter per table name.
        QStringLiteral("CREATE TABLE TYCNT_CONTATORE (SYCNTTABELLA VARCHAR(31) NOT NULL PRIMARY KEY, "
                       "ICNTVALORE INTEGER NOT NULL)"),
        QStringLiteral("CREATE PROCEDURE PYSETGETID (STABLENAME VARCHAR(31), ICNTID INTEGER)\n"
                       "RETURNS (L_ICNTID INTEGER)\n"
                       "AS\n"
                       "BEGIN\n"
                       "  UPDATE TYCNT_CONTATORE SET ICNTVALORE = ICNTVALORE + 1\n"
                       "   WHERE SYCNTTABELLA = UPPER(:STABLENAME);\n"
                       "  IF (ROW_COUNT = 0) THEN\n"
                       "    INSERT INTO TYCNT_CONTATORE (SYCNTTABELLA, ICNTVALORE) VALUES (UPPER(:STABLENAME), 1);\n"
                       "  SELECT ICNTVALORE FROM TYCNT_CONTATORE WHERE SYCNTTABELLA = UPPER(:STABLENAME)\n"
                       "    INTO :L_ICNTID;\n"
                       "  SUSPEND;\n"
                       "END"),
        // Key columns of every table, from the primary keys the database keeps.
        QStringLiteral("CREATE VIEW VYTABPK (SYTABNOME, IYCOLID, SYCOLNOME) AS\n"
                       "SELECT TRIM(RC.RDB$RELATION_NAME), SEG.RDB$FIELD_POSITION + 1, TRIM(SEG.RDB$FIELD_NAME)\n"
                       "  FROM RDB$RELATION_CONSTRAINTS RC\n"
                       "  JOIN RDB$INDEX_SEGMENTS SEG ON SEG.RDB$INDEX_NAME = RC.RDB$INDEX_NAME\n"
                       " WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
        // Data owners and their groups.
        QStringLiteral("CREATE TABLE TDOW_DATAOWNER (IDWGID INTEGER NOT NULL, IDOWID INTEGER, IDOWID_P INTEGER, "
                       "DEND_DWG DATE, DEND_DOW DATE, DEND_OTGDWG DATE)"),
        QStringLiteral("CREATE VIEW VDOW_DATAOWNER AS SELECT IDWGID, IDOWID, IDOWID_P, DEND_DWG, DEND_DOW, "
                       "DEND_OTGDWG FROM TDOW_DATAOWNER"),
    };
}

// For VYTABPK the tables cover three cases: TNOT_NOTE has one key row, TALM_ALUNNOMATERIA has two
// (IALUID as 1, IMATID as 2) and TSEN_SENZACHIAVE has none. TYXLS_XMLLISTA must stay ahead of
// TYXAR_XMLARCHIVIO, which references it.
QStringList DatabaseTestSchema()
{
    return KeySchema() + QStringList{
        QStringLiteral("CREATE TABLE TNOT_NOTE (INOTID INTEGER NOT NULL PRIMARY KEY, SNOTTESTO VARCHAR(100), "
                       "DINSERT TIMESTAMP, DDELETE TIMESTAMP, DEND TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TALM_ALUNNOMATERIA (IALUID INTEGER NOT NULL, IMATID INTEGER NOT NULL, "
                       "SNOTA VARCHAR(20), CONSTRAINT PK_TALM PRIMARY KEY (IALUID, IMATID))"),
        QStringLiteral("CREATE TABLE TSEN_SENZACHIAVE (SNOME VARCHAR(20))"),
        // Archived XML documents.
        QStringLiteral("CREATE TABLE TYXLS_XMLLISTA (IYXLSID INTEGER NOT NULL PRIMARY KEY, "
                       "SYXLSCODICE VARCHAR(30) NOT NULL)"),
        QStringLiteral("CREATE TABLE TYXAR_XMLARCHIVIO (IYXARID INTEGER NOT NULL PRIMARY KEY, "
                       "SYXARCODICE VARCHAR(30) NOT NULL, IYXARMAJOR INTEGER, IYXARMINOR INTEGER, "
                       "IYXARRELEASE INTEGER, IYXLSID INTEGER REFERENCES TYXLS_XMLLISTA, "
                       "BYXARXMLFILE BLOB SUB_TYPE TEXT)"),
        // Every column type the layer maps.
        QStringLiteral("CREATE TABLE TTIP_TIPI (IID INTEGER NOT NULL PRIMARY KEY, SNOME VARCHAR(40), "
                       "CSIGLA CHAR(3), NIMPORTO NUMERIC(18,4), NVOTO DECIMAL(4,2), FPESO DOUBLE PRECISION, "
                       "DDATA DATE, TORA TIME, TSREG TIMESTAMP, BATTIVO BOOLEAN, IGRANDE BIGINT, "
                       "SPICCOLO SMALLINT, MNOTA BLOB SUB_TYPE TEXT, BDATI BLOB SUB_TYPE BINARY)"),
    };
}

QStringList LoginTestSchema()
{
    QStringList schema = DatabaseTestSchema();
    // VYUAP_PROFUSERAPP joins TYUAP_USERAPP to TYUPF_PROFILO, so both tables are created before
    // it. Its inner join leaves out a user's application whose IYUPFID matches no profile.
    schema << QStringLiteral("CREATE TABLE TYUSR_USER (IYUSRID INTEGER NOT NULL PRIMARY KEY, SYUSRLOGIN VARCHAR(30), "
                             "SYUSRPWD VARCHAR(30), LYUSRABIL SMALLINT, DYUSRMODPWD DATE, DYUSRLASTACCESS DATE)")
           << QStringLiteral("CREATE TABLE TYADS_QZDASTATUS (IYADSID INTEGER NOT NULL PRIMARY KEY, "
                             "SYADSCODICE CHAR(10))")
           << QStringLiteral("CREATE TABLE TYCON_CONECT (IYCONNID INTEGER NOT NULL PRIMARY KEY, IYADSID INTEGER)")
           << QStringLiteral("CREATE TABLE TYAPP_APPLICATION (IYAPPID INTEGER NOT NULL PRIMARY KEY, "
                             "SYAPPCOD VARCHAR(10), SYAPPDESC VARCHAR(60), IYAPPVERMAJ INTEGER, IYAPPVERMIN INTEGER, "
                             "IYAPPVERREL INTEGER)")
           << QStringLiteral("CREATE TABLE TYUQZ_USERNORVA (IYUQZID INTEGER NOT NULL PRIMARY KEY, "
                             "SYUQZLOGIN VARCHAR(31), SYUQZPWD VARCHAR(40))")
           << QStringLiteral("CREATE TABLE TYUPF_PROFILO (IYUPFID INTEGER NOT NULL PRIMARY KEY, "
                             "SYUPFNAME VARCHAR(40), SYUPFCODICE VARCHAR(10), IYUQZID INTEGER)")
           << QStringLiteral("CREATE TABLE TYUAP_USERAPP (IYUAPID INTEGER NOT NULL PRIMARY KEY, "
                             "SYUSRLOGIN VARCHAR(30), SYAPPCOD VARCHAR(10), IYUPFID INTEGER)")
           << QStringLiteral("CREATE VIEW VYUAP_PROFUSERAPP (SYUPFNAME, SYUPFCODICE, IYUQZID, SYUSRLOGIN, SYAPPCOD, "
                             "IYUAPID) AS SELECT P.SYUPFNAME, P.SYUPFCODICE, P.IYUQZID, U.SYUSRLOGIN, U.SYAPPCOD, "
                             "U.IYUAPID FROM TYUAP_USERAPP U JOIN TYUPF_PROFILO P ON P.IYUPFID = U.IYUPFID")
           << QStringLiteral("CREATE TABLE TYVER_VERSIONE (IYVERID INTEGER NOT NULL PRIMARY KEY, IYVERMAJ INTEGER, "
                             "IYVERMIN INTEGER, IYVERREL INTEGER, IVERTEST INTEGER, DYVERDATA DATE, "
                             "SYVERNOTE VARCHAR(100))");
    // Grants follow the creation of what they name. The view is listed beside its tables, and the
    // last two names come from DatabaseTestSchema; a new table that QZSERV must read has to be
    // added here too.
    for (const char* table : {"TYUSR_USER", "TYADS_QZDASTATUS", "TYCON_CONECT", "TYAPP_APPLICATION",
                              "TYUQZ_USERNORVA", "TYUPF_PROFILO", "TYUAP_USERAPP", "VYUAP_PROFUSERAPP",
                              "TYVER_VERSIONE", "TYXLS_XMLLISTA", "TYXAR_XMLARCHIVIO"})
        schema << QStringLiteral("GRANT SELECT ON %1 TO USER QZSERV").arg(QLatin1String(table));
    // Each account adds two statements, six in all, and each is a list entry of its own because
    // Create sends one statement at a time.
    for (const char* account : {"QZDOCENTE", "QZSEGRETERIA", "QZDIRIGENTE"}) {
        schema << QStringLiteral("GRANT SELECT, UPDATE ON TYUSR_USER TO USER %1").arg(QLatin1String(account))
               << QStringLiteral("GRANT SELECT ON TNOT_NOTE TO USER %1").arg(QLatin1String(account));
    }
    return schema;
}

}  // namespace TestSupport

/*
 * Keeps one named Qt database per object and runs statements on it through TSQLRun. Work that
 * needs the database goes through Database(), which connects first when closed. An explicit
 * transaction is tracked by a flag and statement transactions by a counter; connecting and
 * disconnecting reset both, and disconnecting rolls back if either is set.
 */
#include "platform/sql/SQLConnection.h"

#include "platform/data/DBError.h"
#include "platform/data/Params.h"
#include "platform/data/RecordStore.h"
#include "platform/sql/SQLRun.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>

namespace {

const QString kDriver = QStringLiteral("QIBASE");

// Qt finds connections by name and replaces one added under a name in use, so each object needs
// its own: "tvsql-1", "tvsql-2" and so on. The atomic counter keeps them distinct across threads.
QString NextQtConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("tvsql-%1").arg(++counter);
}

}  // namespace

TSQLConnection::TSQLConnection(QObject* owner) : TCustomConnection(owner), m_qtName(NextQtConnectionName()) {}

TSQLConnection::~TSQLConnection()
{
    // During destruction the virtual call reaches this class's DoDisconnect, not a descendant's
    // override. An exception leaving the destructor would end the program.
    try {
        if (m_connected)
            DoDisconnect();
    } catch (...) {
        // Nothing can be reported from a destructor; the database file stays as the last commit left it.
    }
}

QString TSQLConnection::ErrorText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

bool TSQLConnection::Connected() const { return m_connected; }

void TSQLConnection::SetConnected(bool connected)
{
    // Makes Open and Close repeatable: asking for the present state does nothing, so a running
    // transaction survives a second Open.
    if (connected == m_connected)
        return;
    if (connected)
        DoConnect();
    else
        DoDisconnect();
}

void TSQLConnection::DoConnect()
{
    if (!QSqlDatabase::isDriverAvailable(kDriver))
        throw EDatabaseError(QStringLiteral("Unable to load the database driver %1 (package libqt6sql6-ibase)")
                                 .arg(kDriver));
    // Carries the failure out of the block below. The local QSqlDatabase must be gone before
    // removeDatabase, or Qt warns that the connection is still in use.
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, m_qtName);
        db.setDatabaseName(m_params.Values(QStringLiteral("Database")));
        db.setUserName(m_params.Values(QStringLiteral("User_Name")));
        db.setPassword(m_params.Values(QStringLiteral("Password")));
        QStringList options{QStringLiteral("ISC_DPB_LC_CTYPE=UTF8")};
        const QString role = m_params.Values(QStringLiteral("RoleName"));
        if (!role.isEmpty())
            options.append(QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + role);
        // With a role R this gives "ISC_DPB_LC_CTYPE=UTF8;ISC_DPB_SQL_ROLE_NAME=R".
        db.setConnectOptions(options.join(u';'));
        if (!db.open())
            error = ErrorText(db.lastError());
    }
    if (!error.isNull()) {
        QSqlDatabase::removeDatabase(m_qtName);
        throw EDatabaseError(error.isEmpty() ? QStringLiteral("Unable to connect to the database") : error);
    }
    // Reached only after a successful open; a failed one has removed its Qt name again, so
    // connecting can be retried.
    m_connected = true;
    m_inTransaction = false;
    m_statementTransactions = 0;
}

void TSQLConnection::DoDisconnect()
{
    {
        // The false keeps Qt from opening the database just to hand it over for closing.
        QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
        if (m_inTransaction || m_statementTransactions > 0)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
    m_statementTransactions = 0;
    m_connected = false;
    QSqlDatabase::removeDatabase(m_qtName);
}

void TSQLConnection::CheckConnected()
{
    if (!m_connected)
        Open();
}

QSqlDatabase TSQLConnection::Database()
{
    CheckConnected();
    return QSqlDatabase::database(m_qtName, false);
}

void TSQLConnection::StartTransaction(const TTransactionDesc& desc)
{
    // Taken before the flag is tested, because connecting here clears the flag.
    QSqlDatabase db = Database();
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    if (!db.transaction())
        throw EDatabaseError(ErrorText(db.lastError()));
    m_transaction = desc;
    m_inTransaction = true;
}

void TSQLConnection::Commit(const TTransactionDesc&)
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = Database();
    if (!db.commit())
        throw EDatabaseError(ErrorText(db.lastError()));  // still in the transaction: the caller rolls back
    // Cleared only once the commit has succeeded; otherwise Rollback would return early and do
    // nothing.
    m_inTransaction = false;
}

void TSQLConnection::Rollback(const TTransactionDesc&)
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = Database();
    // Cleared before the attempt, unlike in Commit: even when the rollback fails, this object no
    // longer counts itself as inside the transaction.
    m_inTransaction = false;
    if (!db.rollback())
        throw EDatabaseError(ErrorText(db.lastError()));
}

int TSQLConnection::ExecuteDirect(const QString& sql)
{
    // The text is set directly, without ParseParamMarkers, so a colon in it is not taken for a
    // parameter.
    TSQLParamMarkers statement;
    statement.BoundText = sql;
    TSQLRun run(*this, statement, nullptr);
    const int rows = run.RowsAffected();
    run.Finish();
    return rows;
}

void TSQLConnection::GetFieldNames(const QString& tableName, TStringList& list)
{
    QString name = tableName.trimmed();
    // A quoted name keeps its case: "Orders" with quotes is looked up as Orders, without them as
    // ORDERS. The size test keeps a lone quote, which both starts and ends with one, out of this
    // branch.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    else
        name = name.toUpper();
    TParams params;
    params.CreateParam(ftString, QStringLiteral("T")).SetAsString(name);
    const TSQLParamMarkers statement = ParseParamMarkers(QStringLiteral(
        "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
        "ORDER BY RDB$FIELD_POSITION"));
    TSQLRun run(*this, statement, &params);
    // Cleared only after the run has been set up, so a failure up to there leaves the caller's
    // list as it was.
    list.Clear();
    std::vector<QVariant> values;
    while (run.NextValues(values))
        list.Add(values[0].toString());
    run.Finish();
}

void TSQLConnection::Fetch(const QString& commandText, const TParams& params, int packetRecords, TFieldDefs& defs,
                           TRecordStore& rows)
{
    TSQLRun run(*this, ParseParamMarkers(commandText), &params);
    // The order matters: Describe fills the definitions, Reset lays out the store's columns from
    // them, and only then can ReadRows put values in.
    run.Describe(defs);
    rows.Reset(defs);
    if (packetRecords != 0)
        run.ReadRows(rows);
    run.Finish();
}

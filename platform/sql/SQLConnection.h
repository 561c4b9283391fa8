#pragma once
// The class library's database connection over Qt SQL. The database kind served is Firebird 3 through the QIBASE
// driver: Params "Database" (a local file path opens the file in this process, no server), "User_Name",
// "Password", "RoleName". The connection always speaks UTF-8. Statements outside an explicit transaction run each
// in a transaction of their own, committed when the statement's rows have been read. Failures raise
// EDatabaseError with the database's text.
#include "platform/StringList.h"
#include "platform/data/SQLClientDataSet.h"

class QSqlDatabase;
class QSqlError;

enum TTransIsolationLevel { xilDirtyRead, xilReadCommitted, xilRepeatableRead, xilCustom };

struct TTransactionDesc {
    quint32 TransactionID = 0;
    quint32 GlobalID = 0;
    TTransIsolationLevel IsolationLevel = xilReadCommitted;
    quint32 CustomIsolation = 0;
};

class TSQLConnection : public TCustomConnection {
    Q_OBJECT
public:
    explicit TSQLConnection(QObject* owner = nullptr);
    ~TSQLConnection() override;

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    // Kept for the framework's connection, which logs in by itself; this layer shows no login window.
    bool LoginPrompt = true;
    TStringList& Params() { return m_params; }
    const TStringList& Params() const { return m_params; }

    bool Connected() const override;
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    // Rolls back a running transaction first.
    void Close() { SetConnected(false); }

    // One transaction at a time (the database's default transaction); the descriptor is kept, the driver's
    // default isolation applies.
    bool InTransaction() const { return m_inTransaction; }
    const TTransactionDesc& TransactionDesc() const { return m_transaction; }
    virtual void StartTransaction(const TTransactionDesc& desc);
    virtual void Commit(const TTransactionDesc& desc);
    virtual void Rollback(const TTransactionDesc& desc);

    // Runs the text as it stands (no parameter markers), connecting first; the rows it changed.
    int ExecuteDirect(const QString& sql);
    // The columns of a table or view in their order (list cleared first). An unquoted name is looked up in
    // upper case, as the database keeps it.
    void GetFieldNames(const QString& tableName, TStringList& list);

    void Fetch(const QString& commandText, const TParams& params, int packetRecords, TFieldDefs& defs,
               TRecordStore& rows) override;

    // Qt's database of this connection, connecting first when closed.
    QSqlDatabase Database();
    // The text of Qt's last error of `error`, the database's own words first.
    static QString ErrorText(const QSqlError& error);

protected:
    virtual void DoConnect();
    virtual void DoDisconnect();
    // For descendants that manage the state themselves (tests simulate a refused start).
    void SetInTransaction(bool inTransaction) { m_inTransaction = inTransaction; }

private:
    friend class TSQLRun;
    void CheckConnected();

    QString m_qtName;
    bool m_connected = false;
    bool m_inTransaction = false;
    int m_statementTransactions = 0;  // runs inside a statement transaction of their own (nested runs join it)
    TTransactionDesc m_transaction;
    TStringList m_params;
};

#pragma once
// The class library's SQL data sets: a query and a stored procedure on a TSQLConnection. Opening reads the rows
// into memory at once (they are read-only); ExecSQL and ExecProc run statements without rows. Values reach the
// database only as bound parameters.
#include "platform/data/DataSet.h"
#include "platform/sql/SQLParamMarkers.h"

#include <QPointer>

class TSQLConnection;

class TCustomSQLDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TCustomSQLDataSet(QObject* owner = nullptr);
    ~TCustomSQLDataSet() override;

    TSQLConnection* SQLConnection() const;
    virtual void SetSQLConnection(TSQLConnection* connection);
    bool CanModify() const override { return false; }

    // Runs the statement; the rows it changed.
    int ExecSQL();

protected:
    void InternalOpen() override;
    // The statement to run, markers replaced by "?".
    virtual const TSQLParamMarkers& Statement() = 0;
    TSQLConnection& CheckConnection() const;

private:
    QPointer<TSQLConnection> m_connection;
};

class TSQLQuery : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TSQLQuery(QObject* owner = nullptr);

    QString SQL() const { return m_sql; }
    // Params become the text's markers (one per name, in text order); a name that stays keeps its value.
    void SetSQL(const QString& text);

protected:
    const TSQLParamMarkers& Statement() override { return m_statement; }

private:
    QString m_sql;
    TSQLParamMarkers m_statement;
};

class TSQLStoredProc : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TSQLStoredProc(QObject* owner = nullptr);

    QString StoredProcName() const { return m_name; }
    // With a connection, Params become the procedure's declared parameters (inputs, then outputs).
    void SetStoredProcName(const QString& name);
    void SetSQLConnection(TSQLConnection* connection) override;

    // EXECUTE PROCEDURE with the input parameters; the output parameters take the procedure's results.
    void ExecProc();

protected:
    // Opening selects from the procedure with the input parameters.
    const TSQLParamMarkers& Statement() override;

private:
    void LoadParams();
    TSQLParamMarkers Call(const QString& prefix) const;

    QString m_name;
    TSQLParamMarkers m_select;
};

#pragma once
// The client data set with a database side: a command text with parameters run on a connection. Without
// command text it is a file-bound client data set. The database layer derives its connection from
// TSQLConnection and fills the result there.
#include "platform/data/ClientDataSet.h"

class TRecordStore;

class TSQLConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool Connected() const = 0;
    // Runs a SELECT and gives its columns and rows (rows allocated and put in order by the connection).
    virtual void Fetch(const QString& commandText, const TParams& params, TFieldDefs& defs, TRecordStore& rows) = 0;
};

class TSQLClientDataSet : public TClientDataSet {
    Q_OBJECT
public:
    explicit TSQLClientDataSet(QObject* owner = nullptr);

    QString CommandText() const { return m_commandText; }
    virtual void SetCommandText(const QString& text) { m_commandText = text; }
    TSQLConnection* DBConnection() const { return m_connection; }
    void SetDBConnection(TSQLConnection* connection) { m_connection = connection; }

protected:
    void InternalOpen() override;

private:
    QString m_commandText;
    TSQLConnection* m_connection = nullptr;
};

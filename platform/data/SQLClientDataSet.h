#pragma once
// The client data set with a database side: a command text with parameters run on a connection. Without
// command text it is a file-bound client data set. The database layer (platform/sql) derives its connection from
// TCustomConnection and fills the result there.
#include "platform/data/ClientDataSet.h"

class TRecordStore;

// What a data set needs of a database connection.
class TCustomConnection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool Connected() const = 0;
    // Runs a SELECT and gives its columns and rows (rows allocated and put in order by the connection). With
    // `packetRecords` 0 only the columns are read.
    virtual void Fetch(const QString& commandText, const TParams& params, int packetRecords, TFieldDefs& defs,
                       TRecordStore& rows) = 0;
};

enum TSQLCommandType { ctQuery, ctTable, ctStoredProc };

class TSQLClientDataSet : public TClientDataSet {
    Q_OBJECT
public:
    explicit TSQLClientDataSet(QObject* owner = nullptr);

    QString CommandText() const { return m_commandText; }
    virtual void SetCommandText(const QString& text) { m_commandText = text; }
    // A query, a table name (all its rows) or a selectable procedure (its parameters in the order of Params).
    TSQLCommandType CommandType() const { return m_commandType; }
    void SetCommandType(TSQLCommandType type) { m_commandType = type; }
    TCustomConnection* DBConnection() const { return m_connection; }
    virtual void SetDBConnection(TCustomConnection* connection) { m_connection = connection; }
    // Rows read when the data set opens: -1 all of them, 0 the columns only.
    int PacketRecords() const { return m_packetRecords; }
    void SetPacketRecords(int count) { m_packetRecords = count; }

    // With a command text: closes and opens again, reading the rows anew.
    void Refresh() override;

protected:
    void InternalOpen() override;
    bool HasCommand() const { return !m_commandText.trimmed().isEmpty(); }

private:
    QString StatementText() const;

    QString m_commandText;
    TSQLCommandType m_commandType = ctQuery;
    TCustomConnection* m_connection = nullptr;
    int m_packetRecords = -1;
};

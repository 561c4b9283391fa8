#pragma once
// The framework's small database routines: a reader and editor of SQL clauses, the SQL templates and date literals
// per database kind, a transaction wrapper with retries, key columns and new keys, a column test, XML documents
// archived in the database and a query-to-list routine. Every routine takes the connection to use; database
// errors (EDatabaseError) reach the caller unchanged.
#include "platform/FormatSettings.h"
#include "platform/sql/SQLConnection.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class TQzFieldValue;
class TSQLClientDataSet;
class TStringList;

// Reads and edits the clauses of an SQL text. Keywords are found as whole words outside quoted strings
// (PosSQLKeyword), so a column DATEFROM belongs to the column list.
class TQzSQLParser {
public:
    explicit TQzSQLParser(const QString& text) : Text(text) {}
    virtual ~TQzSQLParser() = default;

    QString Text;

    // 0 "SELECT", 1 "FROM", 2 "WHERE", 3 "GROUP BY", 4 "HAVING", 5 "UNION", 6 "ORDER BY", 7 `keyword` upper-cased;
    // empty for any other index.
    static QString ClauseKeyword(int index, const QString& keyword = QString());
    // The clause's text without its keyword, CR LF as blanks, trimmed; empty when the keyword does not occur.
    QString GetClause(int index, const QString& keyword = QString()) const;
    // Position (1-based) of the clause's last character; 0 when its keyword does not occur or the text is neither
    // a SELECT nor an UPDATE or DELETE (whose only clause is WHERE).
    int ClauseEnd(int index, const QString& keyword = QString()) const;
    // Replaces the clause (an empty text removes it) or inserts it before the next clause that occurs, or at the
    // end. `keyword` names clause 7 and the clause of a text that is neither SELECT, UPDATE nor DELETE.
    virtual void SetClause(int index, const QString& clause, const QString& keyword = QString());

private:
    bool HasKeyword(const char* keyword) const;
};

enum TQzRDBMS { rdbmsInterbase, rdbmsInformix, rdbmsSybase, rdbmsDB2 };

// SQL templates and date formats of a database kind. The templates are Format texts with "%s" places: table,
// (disable) date text, then the where part; insert: table, columns, values; update: table, assignments, where.
class TQzRDBMSConst {
public:
    explicit TQzRDBMSConst(TQzRDBMS kind);
    virtual ~TQzRDBMSConst() = default;

    TQzRDBMS Kind() const { return m_kind; }
    // Stores the kind; for rdbmsInterbase also sets the date and time formats and current-date texts (the other
    // kinds keep what they had).
    void SetKind(TQzRDBMS kind);

    QString DateFormat;
    QString DateTimeFormat;
    QString TimeFormat;
    QString CurrentTimestamp;
    QString CurrentTime;
    QString CurrentDate;

    virtual QString DeleteTemplate() const;
    virtual QString DisableTemplate() const;
    virtual QString EnableTemplate() const;
    virtual QString InsertTemplate() const;
    virtual QString NoTemplate() const;
    virtual QString TrashTemplate() const;
    virtual QString UntrashTemplate() const;
    virtual QString UpdateTemplate() const;

    // rdbmsInterbase: "CAST('<value in DateTimeFormat>' AS TIMESTAMP)"; the other kinds: empty.
    QString DateTimeLiteral(TDateTime value) const;

private:
    TQzRDBMS m_kind = rdbmsInterbase;
};

// A transaction (identifier 44, read committed) with retries: the number of further attempts comes from the
// global value QZP_TransTry, the pause between them from QZP_TransTryTime.
class TQzTransaction {
public:
    // EConvertError (or the Variant's cast error) when QZP_TransTry is not a number.
    explicit TQzTransaction(TSQLConnection* connection);
    // Rolls back a transaction still running.
    virtual ~TQzTransaction();
    TQzTransaction(const TQzTransaction&) = delete;
    TQzTransaction& operator=(const TQzTransaction&) = delete;

    // True once in a transaction; after the last attempt EDatabaseError
    // "Database bloccato da un altro utente (ID transazione 44)".
    bool Start();
    // A failing commit is rolled back and raised again.
    void Commit();
    void Rollback();
    int TransactionID() const { return static_cast<int>(m_desc.TransactionID); }

private:
    TSQLConnection* m_connection;
    TTransactionDesc m_desc;
    int m_tries;
};

// Key columns of the table (upper-cased) from the view VYTABPK: text the column name, object its number.
void LoadTableKeyColumns(TSQLConnection* connection, const QString& table, TStringList& list);
// The map becomes the table's key columns; with exactly one, its value is a new key from PYSETGETID, with none
// or several every value is Null and no key is made.
void GenerateKeyIds(TQzFieldValue& keys, TSQLConnection* connection, const QString& table);
// Whether the table (upper-cased) has the column (without regard to case).
bool TableHasColumn(TSQLConnection* connection, const QString& table, const QString& column);
// One line per row: text the second column, object the first as an integer.
void FillStringsFromSQL(TSQLConnection* connection, TStringList& list, const QString& sql);
// The same with the values of the text's parameters, by name.
void FillStringsFromSQL(TSQLConnection* connection, TStringList& list, const QString& sql,
                        const QList<std::pair<QString, QVariant>>& params);
// The data set's parameters become those of its command text's markers (new, unset, Null).
void RebuildParamsFromCommandText(TSQLClientDataSet* dataSet);

// XML documents archived in TYXAR_XMLARCHIVIO (in a list of TYXLS_XMLLISTA when `listCode` is given). Major 0
// loads the newest version; another major loads the version equal in major, minor and release, newest first.
// No matching version leaves `strings` empty.
void ReadArchivedXML(TSQLConnection* connection, const QString& docCode, const QString& listCode, int major,
                     int minor, int release, TStringList& strings);
void LoadArchivedXML(TSQLConnection* connection, const QString& docCode, const QString& listCode,
                     TStringList& strings);
void LoadArchivedXMLVersion(TSQLConnection* connection, const QString& docCode, const QString& listCode,
                            quint16 major, quint16 minor, quint16 release, TStringList& strings);

namespace QzDBUtil {
// Frees the unit's key query and id procedure (made again when next needed).
void Finalize();
}

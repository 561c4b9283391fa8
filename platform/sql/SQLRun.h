#pragma once
// One run of a statement: prepared, bound by marker names, executed, its rows read, finished. Inside the
// connection's transaction when one runs, otherwise in a transaction of its own that Finish commits (and the
// destructor rolls back when Finish was not reached). Qt's prepared statements are never kept across
// transactions: the driver ties them to the transaction they were prepared in.
#include "platform/data/FieldDefs.h"
#include "platform/sql/SQLParamMarkers.h"

#include <QVariant>

#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
class TParam;
class TParams;
class TRecordStore;
class TSQLConnection;

// A parameter value in the form the driver binds (Null invalid, dates as date-times without time zone) and the
// expression that takes the place of its "?" (empty: the "?" itself). EDatabaseError for a real that is no number
// (NaN, infinite): nothing reaches the database.
struct TSQLBoundValue {
    QVariant Value;
    QString Mark;
};
TSQLBoundValue SQLBindValue(const QVariant& value, int dataType, const QString& name);

class TSQLRun {
public:
    // Raises EDatabaseError with the database's text when the statement cannot be prepared or run, and
    // "Parameter '%s' not found" for a marker without parameter.
    TSQLRun(TSQLConnection& connection, const TSQLParamMarkers& statement, const TParams* params);
    ~TSQLRun();
    TSQLRun(const TSQLRun&) = delete;
    TSQLRun& operator=(const TSQLRun&) = delete;

    bool HasRows() const;
    int RowsAffected() const;

    // Columns as fields of the data-set layer (see SQLRun.cpp for the type rules).
    void Describe(TFieldDefs& defs);
    // Appends up to `maxRows` rows (-1: all) to `rows`, which Describe's definitions shaped. A failure of the
    // database while it gives the rows raises EDatabaseError with its text.
    void ReadRows(TRecordStore& rows, int maxRows = -1);
    // Next row's values as Variants (Null for a database null); false at the end, EDatabaseError as ReadRows.
    bool NextValues(std::vector<QVariant>& values);

    void Finish();

private:
    struct Column;
    void EndStatementTransaction(bool commit);
    // Prepares `text` for the values of `params` (one per "?") and gives them in the form to bind: each in the
    // type the database describes for its place where it fits there, widened by its mark where not.
    std::vector<TSQLBoundValue> Prepare(QSqlDatabase& db, const QString& text,
                                        const std::vector<const TParam*>& params);
    // Keeps the prepared query's column names and puts in its place one that gives its NUMERIC and DECIMAL
    // columns exactly, when it has any; EDatabaseError when no such query can be made of it.
    void AskExactColumns(QSqlDatabase& db);
    void CheckFetch() const;
    TSQLConnection& m_connection;
    std::unique_ptr<QSqlQuery> m_query;
    std::vector<Column> m_columns;
    bool m_ownTransaction = false;
    bool m_joined = false;
    bool m_changesRows = false;
    bool m_described = false;
    bool m_selects = false;
    bool m_namesKnown = false;
    QString m_preparedText;
    std::vector<int> m_exactColumns;  // per column: digits * 100 + scale of a scaled integer read as text, or 0
    QStringList m_names;              // the columns' names as the database gives them (UTF-8)
};


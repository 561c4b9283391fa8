#pragma once
// What the database says of a prepared statement's columns and parameter places: Qt's driver shows the columns
// only of a statement that ran, reads a scaled integer (NUMERIC, DECIMAL) through a double and a column's name as
// Latin-1, and hides the places' types.
#include <QString>

#include <optional>
#include <vector>

class QSqlQuery;

struct TSQLColumnDescription {
    int Type = 0;      // the database's type code, nullable bit cleared
    int Scale = 0;     // decimals of a scaled integer (0: none)
    int SubType = 0;   // of a blob: 1 for text
    QString Name;      // the column's name as the statement gives it (its alias); empty for a place
};

// The columns of `prepared` (a statement of the QIBASE driver, prepared, not run); nothing when the database's
// client library cannot be asked.
std::optional<std::vector<TSQLColumnDescription>> DescribeColumns(const QSqlQuery& prepared);
// The places of its "?" markers, in text order, as the database typed them from where they stand.
std::optional<std::vector<TSQLColumnDescription>> DescribeParameters(const QSqlQuery& prepared);

#pragma once
// What the database says of a prepared statement's columns before it runs: Qt's driver shows the columns only of
// a statement that ran, and reads a scaled integer (NUMERIC, DECIMAL) through a double.
#include <QString>

#include <optional>
#include <vector>

class QSqlQuery;

struct TSQLColumnDescription {
    int Type = 0;      // the database's type code, nullable bit cleared
    int Scale = 0;     // decimals of a scaled integer (0: none)
    QString Name;      // the column's name as the statement gives it (its alias)
};

// The columns of `prepared` (a statement of the QIBASE driver, prepared, not run); nothing when the database's
// client library cannot be asked.
std::optional<std::vector<TSQLColumnDescription>> DescribeColumns(const QSqlQuery& prepared);

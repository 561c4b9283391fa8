#pragma once
// A fresh Firebird database file for one test process: made by isql-fb in a temporary folder, then given the test
// schema through the SQL layer, one statement at a time. The embedded engine opens a file in one process only, so
// every process makes its own. A missing isql-fb or QIBASE driver is an error, never a reason to skip.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TSQLConnection;

namespace TestSupport {

class FirebirdDatabase {
public:
    // Creates the empty database (default character set WIN1252); std::runtime_error with the reason on failure.
    FirebirdDatabase();
    const QString& FileName() const { return m_file; }
    // Sets the connection's parameters for this file (user SYSDBA, no password checked).
    void Configure(TSQLConnection& connection) const;
    // Configures, opens and sends `statements` (each one statement; a procedure body is one).
    void Create(TSQLConnection& connection, const QStringList& statements) const;

private:
    QTemporaryDir m_dir;
    QString m_file;
};

// The lock folder of the embedded engine: FIREBIRD_LOCK when set, else a private folder of this user under the
// system's temporary folder (set into FIREBIRD_LOCK for the engine). It must outlive the process.
QString FirebirdLockFolder();

// The key view VYTABPK over the primary keys, the id procedure PYSETGETID (ending in SUSPEND, so it can be
// executed and selected) and VDow_DataOwner over its table: what every schema of the tests shares.
QStringList KeySchema();

// The schema of the database tests: KeySchema, then the archive tables, tables with one and two key columns, and
// a table of every column type.
QStringList DatabaseTestSchema();

// The schema of the login tests: DatabaseTestSchema, then the framework's users, database status, applications,
// profiles with their database accounts and versions. The service account QZSERV reads them; the profile
// accounts QZDOCENTE, QZSEGRETERIA and QZDIRIGENTE may read the notes and record a user's last access.
QStringList LoginTestSchema();

}  // namespace TestSupport

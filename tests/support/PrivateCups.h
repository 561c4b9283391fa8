#pragma once
// A CUPS scheduler of a test's own (its own folder and socket; never the machine's) with one queue "tvlaser" of
// A4 and Letter on the file backend, set as the default; stopped when the object goes.
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

class PrivateCups {
public:
    // With `keepJobs` the scheduler keeps each job's document in its spool folder. `ppdOptions` are PPD lines
    // added to the queue's driver (its paper sources, say).
    bool Start(bool keepJobs = false, const QString& ppdOptions = QString());
    ~PrivateCups();

    // Points this process's print client (CUPS_SERVER, CUPS_SERVERROOT) at the scheduler; `Leave` undoes it.
    void Use() const;
    static void Leave();

    QString Socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString ServerRoot() const { return m_dir.filePath(QStringLiteral("etc")); }
    // An ipptool request for one job's attributes by printer and job id.
    QString JobQuery() const;
    // The queue's address through the scheduler's socket (the client tools take the socket as host name).
    QString PrinterUri() const;
    // The document of a job as the scheduler keeps it (waits for it to be written).
    QString SpoolFile(int job) const;

private:
    bool Admin(const QStringList& args);

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tvcups-XXXXXX")};
    QString m_lpadmin;
    QProcess m_cupsd;
};

}  // namespace TestSupport

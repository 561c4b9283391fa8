#pragma once
// Outside programs a test waits on (LibreOffice, poppler's tools, the private scheduler and its clients, isql-fb, a
// test's own child processes). A busy machine may make them slow, and then the test is slow, never red: no wait is
// cut short by a timeout a loaded machine can reach. Only a program still running after kHungAfterMs is taken for
// hung, stopped, and the test fails saying so.
#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace TestSupport {

inline constexpr int kHungAfterMs = 30 * 60 * 1000;

// Waits for a started process to end. Empty when it ended, by itself or killed; else why not: it never started, or
// it was still running after kHungAfterMs (it is killed then). Header-only, for the helpers that link no GoogleTest.
inline QString WaitToEnd(QProcess& process)
{
    const QString name = QFileInfo(process.program()).fileName();
    if (process.state() == QProcess::Starting)
        process.waitForStarted(-1);
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("%1 did not start: %2").arg(name, process.errorString());
    // waitForFinished is false for a process that had already ended too: its state tells.
    if (process.state() == QProcess::NotRunning || process.waitForFinished(kHungAfterMs)
        || process.state() == QProcess::NotRunning)
        return {};
    process.kill();
    process.waitForFinished(-1);
    return QStringLiteral("%1 was still running after %2 minutes: taken for hung and stopped")
        .arg(name)
        .arg(kHungAfterMs / 60000);
}

// Waits until `done` holds, looking every 20 ms; false when it did not hold within kHungAfterMs.
bool WaitUntil(const std::function<bool()>& done);

struct ToolRun {
    bool started = false;
    int status = -1;  // the exit code; -1 when it did not start, crashed or hung
    QByteArray out, err;
};

// Runs a program (a name looked up on PATH, or a path) with its input closed, to its end, in `folder` (this
// process's own when empty). A program that is not installed, does not start or hangs fails the test, with what
// to install or what happened.
ToolRun RunTool(const QString& program, const QStringList& args, const QString& folder = QString());

// Converts documents to PDF in one LibreOffice run (its start costs more than most conversions), with a profile
// folder of its own, so that no running office and no user's profile take part. The PDFs' paths in `outDir`, in
// the order of `files` (base names must differ); a PDF that was not written fails the test.
QStringList ConvertToPdf(const QStringList& files, const QString& outDir);

// The documents of a whole test program converted in one LibreOffice run once its tests are over. A test hands
// over its documents (copied: the test's folder goes with it) with the checks to run on their PDFs; the checks run
// after the conversion, each under the name of the test that gave it. A test program enters one among its test
// environments before its tests start:
//   auto* const kLibreOffice = static_cast<LibreOfficeBatch*>(testing::AddGlobalTestEnvironment(new LibreOfficeBatch));
class LibreOfficeBatch : public testing::Environment {
public:
    using Check = std::function<void(const QStringList& pdfs)>;
    void Add(const QStringList& files, Check check);
    // Converts what was handed over and runs the checks; the batch is empty after.
    void TearDown() override;

private:
    struct Entry {
        QString test;
        QStringList copies;
        Check check;
    };
    QTemporaryDir m_dir;
    QList<Entry> m_entries;
    int m_copies = 0;
};

}  // namespace TestSupport

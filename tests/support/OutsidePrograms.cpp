/*
 * Runs outside programs to their end and reports trouble as GoogleTest failures, so the calling
 * test goes on with an empty or failed result. Documents pass from LibreOfficeBatch through
 * ConvertToPdf to RunTool, which leaves the waiting to WaitToEnd. The PDFs come back in the order
 * of the files, and the batch relies on that order to give each check its own.
 */
#include "tests/support/OutsidePrograms.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace TestSupport {

bool WaitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(kHungAfterMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

ToolRun RunTool(const QString& program, const QStringList& args, const QString& folder)
{
    ToolRun run;
    // A name with a slash is taken as a path and not looked up; a wrong one shows up later as a
    // failed start.
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed (scripts/setup installs it)";
        return run;
    }
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(path, args);
    p.closeWriteChannel();
    const QString failed = WaitToEnd(p);
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    if (!failed.isEmpty()) {
        ADD_FAILURE() << failed.toStdString() << "\n" << run.err.toStdString();
        // A hung program did start, so it reports started with status -1; only a failed start
        // leaves both at their defaults.
        run.started = p.error() != QProcess::FailedToStart;
        return run;
    }
    run.started = true;
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}

QStringList ConvertToPdf(const QStringList& files, const QString& outDir)
{
    // Must outlive the run below, as LibreOffice keeps its profile there; it is removed on return.
    QTemporaryDir profile;
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                     QStringLiteral("--outdir"), outDir};
    args += files;
    const ToolRun run = RunTool(QStringLiteral("soffice"), args);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QStringList pdfs;
    for (const QString& file : files) {
        // Only the last suffix is replaced: a.b.docx gives a.b.pdf.
        const QString pdf = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"));
        EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString() << " was not written\n" << run.out.toStdString()
                                        << run.err.toStdString();
        // Appended even when the file is missing, so that positions still match those of the input
        // files.
        pdfs.append(pdf);
    }
    return pdfs;
}

void LibreOfficeBatch::Add(const QStringList& files, Check check)
{
    // Null when no test is running; the entry then has an empty name.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    Entry entry;
    entry.test = test ? QString::fromLatin1(test->test_suite_name()) + u'.' + QString::fromLatin1(test->name())
                      : QString();
    entry.check = std::move(check);
    for (const QString& file : files) {
        // Numbered, so that no two documents of the program share a PDF's name.
        const QString copy = m_dir.filePath(QStringLiteral("%1-%2").arg(++m_copies).arg(QFileInfo(file).fileName()));
        EXPECT_TRUE(QFile::copy(file, copy)) << file.toStdString();
        entry.copies.append(copy);
    }
    m_entries.append(std::move(entry));
}

void LibreOfficeBatch::TearDown()
{
    // Emptied before the checks run, so the loop below works on a list that a further Add cannot
    // change.
    const QList<Entry> entries = std::exchange(m_entries, {});
    QStringList files;
    for (const Entry& entry : entries)
        files += entry.copies;
    if (files.isEmpty())
        return;
    const QString outDir = m_dir.filePath(QStringLiteral("pdf"));
    QDir().mkpath(outDir);
    const QStringList pdfs = ConvertToPdf(files, outDir);
    // Start of the current entry's slice: entries with 2 and 1 copies get PDFs 0 to 1 and then PDF
    // 2.
    qsizetype at = 0;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.test.toStdString());
        entry.check(pdfs.mid(at, entry.copies.size()));
        at += entry.copies.size();
    }
}

}  // namespace TestSupport

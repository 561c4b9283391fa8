#pragma once
// Runs a child process under the kill tests' library (tests/grading/crash/FsKill.cpp): counted, or killed just
// before the n-th call that changes the files below a folder.
#include "tests/support/OutsidePrograms.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace KillChild {

struct Run {
    bool killed = false;
    int exitCode = -1;
    long calls = 0;  // the calls counted, when the child ran to its end
    QByteArray output;  // what the child wrote on its standard output, also before a kill
};

struct Options {
    QString library;  // the kill library
    QString root;     // calls below it count
    long killAt = 0;  // 0: never
    QString first;    // folders below the root list this entry first
};

inline Run Start(const QString& program, const QStringList& args, const Options& options)
{
    QTemporaryDir scratch;
    const QString countFile = scratch.filePath(QStringLiteral("count"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), options.library);
    // In a sanitizer build the library comes before the AddressSanitizer runtime, which would refuse to start.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0"));
    env.insert(QStringLiteral("TERVALIS_FSKILL_ROOT"), QDir(options.root).canonicalPath());
    env.insert(QStringLiteral("TERVALIS_FSKILL_AT"), QString::number(options.killAt));
    env.insert(QStringLiteral("TERVALIS_FSKILL_COUNT"), countFile);
    if (!options.first.isEmpty())
        env.insert(QStringLiteral("TERVALIS_FSKILL_FIRST"), options.first);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, args);
    Run run;
    const QString failed = TestSupport::WaitToEnd(child);
    run.output = child.readAllStandardOutput();
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    if (!failed.isEmpty())
        return run;
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : child.exitCode();
    QFile count(countFile);
    if (count.open(QIODevice::ReadOnly))
        run.calls = count.readAll().trimmed().toLong();
    return run;
}

}  // namespace KillChild

#pragma once
// The environment of a crash test's child process: the rename shim (tests/grading/crash/RenameKill.cpp) preloaded
// and, when `kill` names a moment ("before" or "after"), armed to kill the child at the rename that puts `target`
// (a file name) in place.
#include "tests/support/OutsidePrograms.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

namespace TestSupport {

inline QProcessEnvironment KillAtRenameEnvironment(const QString& shim, const char* kill, const QString& target)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), shim);
    // In a sanitizer build the shim comes before the AddressSanitizer runtime, which would refuse to start; the
    // shim only wraps rename, so that order is safe.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0"));
    if (kill) {
        env.insert(QStringLiteral("TERVALIS_KILL_RENAME"), QString::fromLatin1(kill));
        env.insert(QStringLiteral("TERVALIS_KILL_RENAME_TARGET"), target);
    }
    return env;
}

// A child that writes over and over, killed with SIGKILL `ms` milliseconds after it printed "ready": true when it
// was ready and died of the kill.
inline bool KillWhileWriting(QProcess& child, int ms)
{
    if (!child.waitForReadyRead(kHungAfterMs) || !child.readLine().startsWith("ready"))
        return false;
    QThread::msleep(static_cast<unsigned long>(ms));
    child.kill();
    return WaitToEnd(child).isEmpty() && child.exitStatus() == QProcess::CrashExit;
}

}  // namespace TestSupport

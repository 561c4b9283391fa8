// Preloaded into a child process by the crash tests: the rename that puts a named file in place kills the
// process, just before or just after the rename, as a power cut or a crash there would. Armed only through the
// environment the test gives the child; the program itself has no such switch.
//   TERVALIS_KILL_RENAME=before|after   TERVALIS_KILL_RENAME_TARGET=<file name the rename writes>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

enum Phase { None, Before, After };

Phase PhaseFor(const char* to)
{
    const char* when = getenv("TERVALIS_KILL_RENAME");
    const char* target = getenv("TERVALIS_KILL_RENAME_TARGET");
    if (!when || !target || !to)
        return None;
    const char* slash = strrchr(to, '/');
    const char* name = slash ? slash + 1 : to;
    if (strcmp(name, target) != 0)
        return None;
    if (strcmp(when, "before") == 0)
        return Before;
    return strcmp(when, "after") == 0 ? After : None;
}

void Die()
{
    kill(getpid(), SIGKILL);
    for (;;)
        pause();
}

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to)
{
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    const Phase phase = PhaseFor(to);
    if (phase == Before)
        Die();
    const int result = real(from, to);
    if (phase == After && result == 0)
        Die();
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
    const Phase phase = PhaseFor(to);
    if (phase == Before)
        Die();
    const int result = real(fromDir, from, toDir, to);
    if (phase == After && result == 0)
        Die();
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const Phase phase = PhaseFor(to);
    if (phase == Before)
        Die();
    const int result = real(fromDir, from, toDir, to, flags);
    if (phase == After && result == 0)
        Die();
    return result;
}

}  // extern "C"

// Loads a user parameter document of many users through the parameter manager, changes MARIO's value and saves it
// twice with the process's address space limited: first to what it uses once loaded, then to that plus a budget of
// bytes per byte of the document and a fixed allowance for the database engine. After each save it says on its
// standard output how the save ended ("esito: salvato" or the message) and whether the archived document changed,
// and at the end the value the next load reads. Arguments: the number of users, the bytes per byte, the allowance
// in MB.
#include "framework/QzCParamManager.h"
#include "framework/QzUMessages.h"
#include "tests/support/ParamArchive.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include <malloc.h>
#include <sys/resource.h>

namespace {

const char kApplication[] = R"(<?xml version="1.0" standalone="yes"?>
<Application Code="VRO" Name="Registro">
  <Categories><Category Name="GEN" Caption="Generale"/></Categories>
  <Parameters><Param Name="VRO_Nota" Category="GEN" Caption="Nota" Type="string" Default="-"/></Parameters>
</Application>)";

// The process's address space now, in bytes.
long long AddressSpace()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmSize: %lld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb * 1024;
}

// The manager's save with the address space limited to what it is now and `more` bytes; how it ended.
QString SaveWithin(TQzParamManager& manager, long long more)
{
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(AddressSpace() + more);
    setrlimit(RLIMIT_AS, &limited);
    QString outcome = QStringLiteral("salvato");
    try {
        manager.SaveUserParameters();
    } catch (const EQzError& e) {
        outcome = e.Message();
    } catch (const std::bad_alloc&) {
        outcome = QStringLiteral("std::bad_alloc");
    }
    setrlimit(RLIMIT_AS, &saved);
    return outcome;
}

}  // namespace

int main(int argc, char** argv)
{
    // The limit counts address space, not memory used: one heap for every thread (a thread's own reserves 64 MB at
    // once), and every large block mapped when asked for and unmapped when freed, so that what a save asks for is
    // what the limit sees.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "uso: paramsavelimit UTENTI BYTE_PER_BYTE MB_PER_IL_DATABASE\n");
        return 2;
    }
    const int users = std::atoi(argv[1]);
    const double perByte = std::atof(argv[2]);
    const long long allowance = std::atoll(argv[3]) << 20;
    try {
        const QByteArray document = TestSupport::ManyUsersDocument(users);
        TestSupport::ParamArchive archive("VRO", kApplication, document);
        const QString before = archive.Users();
        const QStringList codes{QStringLiteral("VRO=")};
        TQzParamManager manager;
        manager.ApplCodeList = codes;
        manager.SetDBConnection(&archive.connection);
        manager.SetUserName(QStringLiteral("MARIO"));
        manager.LoadParameters(&manager.Params());
        manager.Params().Items(0)->SetValue(QStringLiteral("salvata sotto il limite"));

        for (const long long more : {0LL, static_cast<long long>(perByte * document.size()) + allowance}) {
            const QString outcome = SaveWithin(manager, more);
            std::printf("esito: %s\n", outcome.toUtf8().constData());
            std::printf("documento: %s\n", archive.Users() == before ? "invariato" : "cambiato");
        }
        TQzParamManager next;
        next.ApplCodeList = codes;
        next.SetDBConnection(&archive.connection);
        next.SetUserName(QStringLiteral("MARIO"));
        next.LoadParameters(&next.Params());
        std::printf("valore: %s\n", next.Params().Items(0)->Value.toUtf8().constData());
    } catch (const EQzError& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

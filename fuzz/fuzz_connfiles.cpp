// Feeds arbitrary bytes as the two connection definition files. Read as the drivers file, every reading either
// answers or raises one of the readers' errors. Read as the connections file, a file that cannot be read is left
// byte for byte; one that can is saved with a changed last user and a connection added and deleted: every other
// reading answers as before, the bytes it is written in are the ones it declares (it reads again) and a second save
// of the same content gives the same bytes.
#include "framework/QzUConnParams.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;
QObject* g_owner = nullptr;

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

QByteArray Get(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ReadDrivers(const QString& path)
{
    TDBXDrivers drivers(g_owner);
    drivers.SetFileName(path);
    QStringList names;
    try {
        names = drivers.GetDriverNames();
    } catch (const Exception&) {
        return;
    }
    for (const QString& name : names.mid(0, 8)) {
        drivers.GetDriverParams(name);
        drivers.GetLibraryName(name);
        try {
            drivers.GetPort(name);
        } catch (const EConvertError&) {
        }
        try {
            drivers.GetConnectUser(name);
            drivers.GetConnectPw(name);
        } catch (const EConvertError&) {
        }
    }
}

// Everything the connections file answers, as one text.
QString Everything(TDBXConnections& connections, const QString* skip = nullptr)
{
    QString all = connections.GetLastConnection() + u'\n';
    for (const QString& name : connections.GetConnectionNames()) {
        if (skip && name == *skip)
            continue;
        all += name + u'|' + connections.GetConnectionDriver(name) + u'|' +
               connections.GetConnectionParams(name).join(u'|') + u'\n';
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    g_dir = new QTemporaryDir;
    g_owner = new QObject;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString drivers = g_dir->filePath(QStringLiteral("DBXDrivers.xml"));
    Put(drivers, bytes);
    ReadDrivers(drivers);
    if (Get(drivers) != bytes)
        std::abort();  // reading wrote

    const QString path = g_dir->filePath(QStringLiteral("DBXConnections.xml"));
    Put(path, bytes);
    TDBXConnections connections(g_owner);
    connections.SetFileName(path);
    QString before;
    QString user;
    try {
        before = Everything(connections);
        user = connections.GetLastLoginUser();
    } catch (const Exception&) {
        if (Get(path) != bytes)
            std::abort();  // a file that cannot be read was changed
        return 0;
    }
    const QString name = QStringLiteral("Città € \u0142 \"<&>\"\t'");
    try {
        connections.SetLastLoginUser(name);
        connections.AddConnection(name, QStringLiteral("Driver ü"), {QStringLiteral("Database=C:\\Dati ß.fdb"),
                                                                     QStringLiteral("HostCheck=")});
        const QStringList added = connections.GetConnectionParams(name);
        if (connections.GetConnectionDriver(name) != QStringLiteral("Driver ü") ||
            added != QStringList{QStringLiteral("Database=C:\\Dati ß.fdb"), QStringLiteral("HostCheck=")})
            std::abort();  // written, read back otherwise
        connections.DeleteConnection(name);
    } catch (const Exception&) {
        std::abort();  // a file the readers took cannot be written back
    }
    if (Everything(connections, &name) != before) {
        if (qEnvironmentVariableIsSet("FUZZ_DEBUG"))
            qWarning("%s\n----\n%s\n----\n%s", qPrintable(before), qPrintable(Everything(connections, &name)),
                     Get(path).constData());
        std::abort();  // readings the writes did not touch changed
    }
    const QString now = connections.GetLastLoginUser();
    if (now != user && now != name)
        std::abort();
    const QByteArray saved = Get(path);
    if (now == name) {
        connections.SetLastLoginUser(name);
        if (Get(path) != saved) {
            if (qEnvironmentVariableIsSet("FUZZ_DEBUG"))
                qWarning("%s\n----\n%s", saved.constData(), Get(path).constData());
            std::abort();  // the same content saved again gave other bytes
        }
    }
    return 0;
}

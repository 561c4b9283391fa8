/*
 * Finds the ZIP libraries by file name in a table of function pointers, in place of loading them
 * from disk. Keys are stored in lower case and looked up the same way, so replaced modules are
 * found like the built-in ones.
 */
#include "platform/zip/ZipLibraries.h"

#include "platform/zip/UnzDll.h"
#include "platform/zip/ZipDll.h"

#include <QFileInfo>

namespace ZipLibraries {

namespace {
QHash<QString, Module> BuiltIn()
{
    Module zip;
    zip.ZipDllExec = &ZipDllExec;
    zip.GetZipDllVersion = &GetZipDllVersion;
    Module unzip;
    unzip.UnzDllExec = &UnzDllExec;
    unzip.GetUnzDllVersion = &GetUnzDllVersion;
    return {{QStringLiteral("zipdll.dll"), zip}, {QStringLiteral("unzdll.dll"), unzip}};
}

QHash<QString, Module>& Table()
{
    // Built on first use, so it does not depend on the start-up order of other static objects.
    static QHash<QString, Module> table = BuiltIn();
    return table;
}
}  // namespace

std::optional<Module> LoadModule(const QString& path)
{
    // The libraries are part of the program: the folder they were looked for in does not matter.
    QString name = path;
    // "C:\Tools\ZipDll.dll" is thus looked up as "zipdll.dll".
    name.replace(u'\\', u'/');
    const auto it = Table().constFind(QFileInfo(name).fileName().toLower());
    if (it == Table().constEnd())
        return std::nullopt;
    return it.value();
}

void SetModules(const QHash<QString, Module>& modules)
{
    Table().clear();
    for (auto it = modules.begin(); it != modules.end(); ++it)
        Table().insert(it.key().toLower(), it.value());
}

void ResetModules()
{
    Table() = BuiltIn();
}

}  // namespace ZipLibraries

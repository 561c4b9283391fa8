// Feeds arbitrary bytes to the INI reader as a file, then writes a key, deletes one and reads the file afresh:
// every key the writes did not touch must read as before, the written one as written.
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;

// section/key (lower case) -> value, the first of duplicates as the reader gives it.
QHash<QString, QString> All(const QString& path)
{
    TIniFile::ClearCache();
    const TIniFile ini(path);
    QHash<QString, QString> out;
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            out.insert(section.toLower() + u'\n' + key.toLower(), ini.ReadRawString(section, key));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_dir->filePath(QStringLiteral("f.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    QHash<QString, QString> expected = All(path);

    // Keys that stand once (of duplicates the first is read, the others hide behind it).
    TIniFile ini(path);
    QString section, key;
    QHash<QString, int> seen;
    for (const QString& s : ini.ReadSections())
        for (const QString& k : ini.ReadSection(s))
            ++seen[s.toLower() + u'\n' + k.toLower()];
    for (const QString& s : ini.ReadSections()) {
        if (s.contains(u'\n') || ini.ReadSections().count(s) > 1)
            continue;
        for (const QString& k : ini.ReadSection(s))
            if (seen.value(s.toLower() + u'\n' + k.toLower()) == 1 && !k.contains(u'=')) {
                section = s;
                key = k;
            }
    }
    try {
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Valore"), QStringLiteral("più Ã© 日本"));
        if (!key.isEmpty())
            ini.DeleteKey(section, key);
    } catch (const Exception&) {
        return 0;
    }
    if (!key.isEmpty())
        expected.remove(section.toLower() + u'\n' + key.toLower());
    const QString written = QStringLiteral("fuzz\nvalore");
    if (!expected.contains(written))
        expected.insert(written, QStringLiteral("più Ã© 日本"));
    else if (seen.value(written) <= 1)
        expected[written] = QStringLiteral("più Ã© 日本");
    if (All(path) != expected)
        std::abort();
    return 0;
}

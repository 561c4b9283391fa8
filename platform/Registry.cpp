/*
 * Keeps a registry in INI files: a file per root key, a section per key path, and an entry per
 * value whose text form tells its type. TRegistry holds the root, the open key's path and the
 * access wanted; its methods resolve a key name to a section path and build a TIniFile for the
 * operation, so the object itself holds no values. Values are read and written in the open key, so
 * OpenKey comes first. TRegIniFile puts an INI-style interface on top: it opens the section's key
 * by absolute path, works on the value and closes the key again.
 */
#include "platform/Registry.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// One folder for the whole program; the function-local static is built on first use, so callers
// need not care about initialization order.
QString& FolderOverride()
{
    static QString folder;
    return folder;
}

QString RootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
    case HKEY_DYN_DATA: return QStringLiteral("HKEY_DYN_DATA");
    }
    // A root outside the list still gets a file name of its own: 0x1234 gives "HKEY_00001234".
    return QStringLiteral("HKEY_%1").arg(root, 8, 16, QLatin1Char('0'));
}

// "\A\\B\" -> "A\B"
QString Normalize(const QString& path)
{
    // The result has no backslash at either end and no empty part; the prefix comparisons in
    // KeyExists, DeleteKey and GetKeyNames depend on that.
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

// The value's name as an INI key: "@" stands for the key's default (unnamed) value.
QString ValueKey(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

// Quotes inside the text stay as they are, because Classify strips just the outer pair: a"b is
// stored as "a"b". Line breaks must be escaped, since an INI entry takes a single line. The outer
// quotes also keep a text such as dword:1 from being read back as a number.
QString EscapeString(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else
            out += c;
    }
    out += u'"';
    return out;
}

QString UnescapeString(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as a plain character.
        if (raw[i] == u'\\' && i + 1 < raw.size()) {
            const QChar n = raw[++i];
            out += n == u'r' ? QChar(u'\r') : n == u'n' ? QChar(u'\n') : n;
        } else {
            out += raw[i];
        }
    }
    return out;
}

struct Typed {
    TRegDataType type = TRegDataType::rdUnknown;
    QString raw;
};

// The prefix or the quotes are removed from raw, so callers decode the bare content. Text in none
// of the three forms comes back whole as rdUnknown.
Typed Classify(const QString& raw)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (raw.size() >= 2 && raw.startsWith(u'"') && raw.endsWith(u'"'))
        return {TRegDataType::rdString, raw.mid(1, raw.size() - 2)};
    if (raw.startsWith(QLatin1String("dword:")))
        return {TRegDataType::rdInteger, raw.mid(6)};
    if (raw.startsWith(QLatin1String("hex:")))
        return {TRegDataType::rdBinary, raw.mid(4)};
    return {TRegDataType::rdUnknown, raw};
}

}  // namespace

namespace RegistryStore {

// The folder set by SetFolder wins over the environment variable, which wins over the user's
// configuration folder. SetFolder with an empty string therefore brings the other two back.
QString Folder()
{
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    const QByteArray env = qgetenv("TERVALIS_REGISTRY");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tervalis/registry");
}

void SetFolder(const QString& folder)
{
    FolderOverride() = folder;
}

QString FileOf(HKEY root)
{
    return QDir(Folder()).filePath(RootName(root) + QStringLiteral(".ini"));
}

}  // namespace RegistryStore

TRegistry::TRegistry(quint32 access) : m_access(access) {}

void TRegistry::SetRootKey(HKEY root)
{
    // The open path belongs to the old root, so it must not survive the change.
    CloseKey();
    m_root = root;
}

QString TRegistry::Resolve(const QString& key) const
{
    // A leading backslash means a path from the root. With "A" open, "B" resolves to "A\B" and
    // "\B" to "B"; with no key open both give "B".
    if (key.startsWith(u'\\') || !m_open)
        return Normalize(key);
    return Normalize(m_path + u'\\' + key);
}

// On failure the key that was open before stays open, as the members change only at the end.
bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = Resolve(key);
    // The path is already resolved; the leading backslash stops KeyExists from resolving it a
    // second time below the open key.
    if (!KeyExists(u'\\' + path)) {
        if (!canCreate)
            return false;
        QDir().mkpath(RegistryStore::Folder());
        try {
            TIniFile(RegistryStore::FileOf(m_root)).EnsureSection(path);
        } catch (const EIniFileException&) {
            return false;
        }
    }
    m_path = path;
    m_open = true;
    // Bits that KEY_READ and KEY_WRITE have in common don't count as write access: at least one
    // bit found in KEY_WRITE alone is needed.
    m_readOnly = (m_access & KEY_WRITE & ~KEY_READ) == 0;
    return true;
}

// After success the access stays KEY_READ, so keys opened later through OpenKey are read-only too.
// After a failure the former access is restored.
bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    const quint32 saved = m_access;
    m_access = KEY_READ;
    const bool ok = OpenKey(key, false);
    m_access = ok ? KEY_READ : saved;
    return ok;
}

void TRegistry::CloseKey()
{
    m_path.clear();
    m_open = false;
    m_readOnly = false;
}

bool TRegistry::KeyExists(const QString& key) const
{
    const QString path = Resolve(key);
    // The root itself exists even when its file has no sections.
    if (path.isEmpty())
        return true;
    const QStringList sections = TIniFile(RegistryStore::FileOf(m_root)).ReadSections();
    // A key also exists when only a deeper one has a section: "A\B" proves "A". The backslash in
    // the prefix keeps "AB" from passing as a child of "A".
    const QString prefix = path + u'\\';
    for (const QString& s : sections) {
        const QString n = Normalize(s);
        if (n.compare(path, Qt::CaseInsensitive) == 0 || n.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool TRegistry::CreateKey(const QString& key)
{
    QDir().mkpath(RegistryStore::Folder());
    try {
        TIniFile(RegistryStore::FileOf(m_root)).EnsureSection(Resolve(key));
    } catch (const EIniFileException&) {
        return false;
    }
    return true;
}

bool TRegistry::DeleteKey(const QString& key)
{
    // Deletes the key with its whole subtree. The root is refused, so a whole file can't be
    // emptied by an empty path.
    const QString path = Resolve(key);
    if (path.isEmpty() || !KeyExists(u'\\' + path))
        return false;
    TIniFile ini(RegistryStore::FileOf(m_root));
    const QString prefix = path + u'\\';
    // The section is erased by its name as read from the file, not by the normalized form used for
    // comparing.
    for (const QString& s : ini.ReadSections()) {
        const QString n = Normalize(s);
        if (n.compare(path, Qt::CaseInsensitive) == 0 || n.startsWith(prefix, Qt::CaseInsensitive))
            ini.EraseSection(s);
    }
    return true;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    const QString prefix = m_path.isEmpty() ? QString() : m_path + u'\\';
    for (const QString& s : TIniFile(RegistryStore::FileOf(m_root)).ReadSections()) {
        const QString n = Normalize(s);
        // The size test matters for the root, where the prefix is empty and an unnamed section
        // would otherwise yield an empty child name.
        if (!n.startsWith(prefix, Qt::CaseInsensitive) || n.size() == prefix.size())
            continue;
        // The first part after the prefix is the direct child: with "A" open, the sections "A\B\C"
        // and "A\b" yield "B" once, in the spelling met first.
        const QString child = n.mid(prefix.size()).section(u'\\', 0, 0);
        bool seen = false;
        for (const QString& c : std::as_const(names))
            seen = seen || c.compare(child, Qt::CaseInsensitive) == 0;
        if (!seen)
            names.append(child);
    }
    return names;
}

bool TRegistry::ValueExists(const QString& name) const
{
    return TIniFile(RegistryStore::FileOf(m_root)).ValueExists(m_path, ValueKey(name));
}

bool TRegistry::DeleteValue(const QString& name)
{
    // The access check comes first, so a read-only key throws even when the value is missing.
    CheckWrite(name);
    if (!ValueExists(name))
        return false;
    TIniFile(RegistryStore::FileOf(m_root)).DeleteKey(m_path, ValueKey(name));
    return true;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names = TIniFile(RegistryStore::FileOf(m_root)).ReadSection(m_path);
    // Turns the stored "@" back into the empty name, the reverse of ValueKey.
    for (QString& n : names)
        if (n == QLatin1String("@"))
            n.clear();
    return names;
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    const TIniFile ini(RegistryStore::FileOf(m_root));
    if (!ini.ValueExists(m_path, ValueKey(name)))
        return TRegDataType::rdUnknown;
    return Classify(ini.ReadRawString(m_path, ValueKey(name))).type;
}

// A missing value gives an empty string, whereas ReadInteger and ReadBinaryData throw; a value of
// another type throws here as well.
QString TRegistry::ReadString(const QString& name) const
{
    const TIniFile ini(RegistryStore::FileOf(m_root));
    if (!ini.ValueExists(m_path, ValueKey(name)))
        return {};
    const Typed t = Classify(ini.ReadRawString(m_path, ValueKey(name)));
    if (t.type != TRegDataType::rdString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return UnescapeString(t.raw);
}

int TRegistry::ReadInteger(const QString& name) const
{
    const TIniFile ini(RegistryStore::FileOf(m_root));
    if (!ini.ValueExists(m_path, ValueKey(name)))
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    const Typed t = Classify(ini.ReadRawString(m_path, ValueKey(name)));
    bool ok = false;
    // Parsed as unsigned and then cast, because negative numbers are stored as their 32-bit
    // pattern: -1 is written as dword:ffffffff, which a signed parse would reject as too large.
    const int v = static_cast<int>(t.raw.toUInt(&ok, 16));
    if (t.type != TRegDataType::rdInteger || !ok)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v;
}

bool TRegistry::ReadBool(const QString& name) const
{
    return ReadInteger(name) != 0;
}

QByteArray TRegistry::ReadBinaryData(const QString& name) const
{
    const TIniFile ini(RegistryStore::FileOf(m_root));
    if (!ini.ValueExists(m_path, ValueKey(name)))
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    const Typed t = Classify(ini.ReadRawString(m_path, ValueKey(name)));
    if (t.type != TRegDataType::rdBinary)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    // fromHex skips characters that are not hex digits, so separators between the bytes do no
    // harm.
    return QByteArray::fromHex(t.raw.toLatin1());
}

void TRegistry::CheckWrite(const QString& name) const
{
    if (m_readOnly)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

namespace {
// Creates the folder before writing and turns the INI file's exception into ERegistryException,
// the type callers of the write methods expect from CheckWrite too.
void WriteRaw(HKEY root, const QString& path, const QString& name, const QString& raw)
{
    QDir().mkpath(RegistryStore::Folder());
    try {
        TIniFile(RegistryStore::FileOf(root)).WriteString(path, ValueKey(name), raw);
    } catch (const EIniFileException&) {
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
}
}  // namespace

void TRegistry::WriteString(const QString& name, const QString& value)
{
    CheckWrite(name);
    WriteRaw(m_root, m_path, name, EscapeString(value));
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    CheckWrite(name);
    WriteRaw(m_root, m_path, name, QStringLiteral("dword:%1").arg(static_cast<quint32>(value), 8, 16, QLatin1Char('0')));
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
    CheckWrite(name);
    WriteRaw(m_root, m_path, name, QStringLiteral("hex:") + QString::fromLatin1(value.toHex()));
}

// ---------------------------------------------------------------------------------------------------------------

TRegIniFile::TRegIniFile(const QString& fileName, quint32 access, HKEY root) : m_fileName(fileName), m_reg(access)
{
    m_reg.SetRootKey(root);
}

QString TRegIniFile::SectionPath(const QString& section) const
{
    // The leading backslash makes the path independent of the open key. File "A\B" with section
    // "C" gives "\A\B\C"; an empty section gives the file's own key.
    return u'\\' + Normalize(m_fileName + u'\\' + section);
}

QString TRegIniFile::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    if (!m_reg.OpenKey(SectionPath(section), false))
        return def;
    QString result = def;
    if (m_reg.ValueExists(ident)) {
        // Integers are returned as decimal text; binary and unknown values fall back to the
        // default.
        switch (m_reg.GetDataType(ident)) {
        case TRegDataType::rdString: result = m_reg.ReadString(ident); break;
        case TRegDataType::rdInteger: result = QString::number(m_reg.ReadInteger(ident)); break;
        default: break;
        }
    }
    m_reg.CloseKey();
    return result;
}

int TRegIniFile::ReadInteger(const QString& section, const QString& ident, int def) const
{
    if (!m_reg.OpenKey(SectionPath(section), false))
        return def;
    int result = def;
    if (m_reg.GetDataType(ident) == TRegDataType::rdInteger) {
        result = m_reg.ReadInteger(ident);
    } else if (m_reg.GetDataType(ident) == TRegDataType::rdString) {
        bool ok = false;
        // WriteInteger of this class stores decimal text, so this is the usual way back: "42"
        // gives 42, while text that is not a decimal number gives the default.
        const int v = m_reg.ReadString(ident).trimmed().toInt(&ok);
        result = ok ? v : def;
    }
    m_reg.CloseKey();
    return result;
}

bool TRegIniFile::ReadBool(const QString& section, const QString& ident, bool def) const
{
    // Any number other than 0 is true; text such as "yes" doesn't parse and gives the default.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    if (!m_reg.OpenKey(SectionPath(section), true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(SectionPath(section)));
    m_reg.WriteString(ident, value);
    m_reg.CloseKey();
}

void TRegIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    // Stored as a quoted string, not as dword, so GetDataType reports rdString for it.
    WriteString(section, ident, QString::number(value));
}

void TRegIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TRegIniFile::ReadSection(const QString& section) const
{
    if (!m_reg.OpenKey(SectionPath(section), false))
        return {};
    QStringList names = m_reg.GetValueNames();
    m_reg.CloseKey();
    return names;
}

QStringList TRegIniFile::ReadSections() const
{
    if (!m_reg.OpenKey(u'\\' + Normalize(m_fileName), false))
        return {};
    // Lists direct children only; a nested section shows up under its first part.
    QStringList names = m_reg.GetKeyNames();
    m_reg.CloseKey();
    return names;
}

// Sections nested below go too, and an empty section name removes the file's own key with
// everything under it.
void TRegIniFile::EraseSection(const QString& section)
{
    m_reg.CloseKey();
    m_reg.DeleteKey(SectionPath(section));
}

// Removes a value, not a key; a missing section or value is silently ignored.
void TRegIniFile::DeleteKey(const QString& section, const QString& ident)
{
    if (!m_reg.OpenKey(SectionPath(section), false))
        return;
    m_reg.DeleteValue(ident);
    m_reg.CloseKey();
}

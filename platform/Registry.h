#pragma once
// The registry: keys and typed values kept in INI files of our own, one per root key, in the folder that the
// environment variable TERVALIS_REGISTRY names (default: the user's configuration folder). Key paths use "\"
// as on Windows and match without regard to case.
#include <QByteArray>
#include <QString>
#include <QStringList>

using HKEY = quint32;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

inline constexpr quint32 KEY_READ = 0x20019u;
inline constexpr quint32 KEY_WRITE = 0x20006u;
inline constexpr quint32 KEY_ALL_ACCESS = 0xF003Fu;

enum class TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

namespace RegistryStore {
// Folder that holds the root-key files; from TERVALIS_REGISTRY or the per-user default.
QString Folder();
// Tests and the demo point the registry at their own folder; an empty text returns to the environment's choice.
void SetFolder(const QString& folder);
QString FileOf(HKEY root);
}

class TRegistry {
public:
    explicit TRegistry(quint32 access = KEY_ALL_ACCESS);

    HKEY RootKey() const { return m_root; }
    void SetRootKey(HKEY root);
    quint32 Access() const { return m_access; }
    void SetAccess(quint32 access) { m_access = access; }

    // A path starting with "\" is taken from the root; otherwise from the open key.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    const QString& CurrentPath() const { return m_path; }
    bool HasOpenKey() const { return m_open; }

    bool KeyExists(const QString& key) const;
    bool CreateKey(const QString& key);
    bool DeleteKey(const QString& key);
    QStringList GetKeyNames() const;

    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    QStringList GetValueNames() const;
    TRegDataType GetDataType(const QString& name) const;

    // A missing value reads as empty text; a value of another type raises ERegistryException.
    QString ReadString(const QString& name) const;
    // A missing value or one of another type raises ERegistryException.
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;
    QByteArray ReadBinaryData(const QString& name) const;

    // Writing through a key opened for reading raises ERegistryException.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void WriteBinaryData(const QString& name, const QByteArray& value);

private:
    QString Resolve(const QString& key) const;
    void CheckWrite(const QString& name) const;

    HKEY m_root = HKEY_CURRENT_USER;
    quint32 m_access;
    QString m_path;
    bool m_open = false;
    bool m_readOnly = false;
};

// An INI-like view of a registry key: sections are its sub-keys, idents their values.
class TRegIniFile {
public:
    explicit TRegIniFile(const QString& fileName, quint32 access = KEY_ALL_ACCESS, HKEY root = HKEY_CURRENT_USER);

    const QString& FileName() const { return m_fileName; }
    TRegistry& Registry() { return m_reg; }

    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value);
    QStringList ReadSection(const QString& section) const;
    QStringList ReadSections() const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);

private:
    QString SectionPath(const QString& section) const;
    QString m_fileName;
    mutable TRegistry m_reg;
};

#pragma once
// Parameter components and the configuration stores they are bound to. A parameter reads its value from its
// store's section and key on demand, caches it, re-reads it when the store says so (LeggiSempre) and writes it
// back at once (ScriviSempre) or when flushed.
#include "platform/Canvas.h"
#include "platform/Color.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TIniFile;

// A configuration store (abstract): a file with sections and keys.
class TQzCFGFile : public QObject {
    Q_OBJECT
public:
    explicit TQzCFGFile(QObject* owner = nullptr);
    ~TQzCFGFile() override;

    const QString& FileName() const { return m_fileName; }
    // A different name closes the store first; it does not reopen.
    void SetFileName(const QString& fileName);
    // A parameter in sync re-reads the store on every read of its value (default true).
    bool LeggiSempre() const { return m_leggiSempre; }
    void SetLeggiSempre(bool value) { m_leggiSempre = value; }
    // Setting a parameter's value writes it to the store at once (default false).
    bool ScriviSempre() const { return m_scriviSempre; }
    void SetScriviSempre(bool value) { m_scriviSempre = value; }

    bool IsOpen() const { return m_open; }
    // Opens or closes the store; nothing happens when it already is in that state. A failing Open leaves it
    // closed.
    void SetOpen(bool open);

    virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;
    virtual QString ReadString(const QString& section, const QString& ident, const QString& def) = 0;
    virtual int ReadInteger(const QString& section, const QString& ident, int def) = 0;
    virtual void WriteInteger(const QString& section, const QString& ident, int value) = 0;
    virtual bool ReadBool(const QString& section, const QString& ident, bool def) = 0;
    virtual void WriteBool(const QString& section, const QString& ident, bool value) = 0;
    // These open the store; the concrete store completes them.
    virtual QStringList ReadSections();
    virtual QStringList ReadSectionValues(const QString& section);  // "key=value" lines
    virtual QStringList ReadSection(const QString& section);        // keys

protected:
    virtual void Open() = 0;
    virtual void Close() = 0;
    void StoreFileName(const QString& fileName) { m_fileName = fileName; }

private:
    QString m_fileName;
    bool m_leggiSempre = true;
    bool m_scriviSempre = false;
    bool m_open = false;
};

// A store over an INI file. A file name without a folder is taken next to the executable when ExeDirectory is
// true; every write reaches the file at once.
class TQzINIFile : public TQzCFGFile {
    Q_OBJECT
public:
    explicit TQzINIFile(QObject* owner = nullptr);
    ~TQzINIFile() override;

    bool ExeDirectory() const { return m_exeDirectory; }
    void SetExeDirectory(bool value) { m_exeDirectory = value; }

    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    QString ReadString(const QString& section, const QString& ident, const QString& def) override;
    int ReadInteger(const QString& section, const QString& ident, int def) override;
    void WriteInteger(const QString& section, const QString& ident, int value) override;
    bool ReadBool(const QString& section, const QString& ident, bool def) override;
    void WriteBool(const QString& section, const QString& ident, bool value) override;
    QStringList ReadSections() override;
    QStringList ReadSectionValues(const QString& section) override;
    QStringList ReadSection(const QString& section) override;

protected:
    void Open() override;
    void Close() override;

private:
    TIniFile& Ini();

    bool m_exeDirectory = true;
    std::unique_ptr<TIniFile> m_ini;
};

// A parameter (abstract): a value bound to a section and key of a store. Its key follows the component's name
// while the two are equal, so a parameter is keyed by its name unless Ident was set to something else.
class TQzPar : public QObject {
    Q_OBJECT
public:
    enum : quint8 { psUnread = 0, psInSync = 1, psChanged = 2 };

    explicit TQzPar(QObject* owner = nullptr);
    ~TQzPar() override;

    const QString& Section() const { return m_section; }
    void SetSection(const QString& section) { m_section = section; }
    const QString& Ident() const { return m_ident; }
    void SetIdent(const QString& ident) { m_ident = ident; }
    // Not owned; forgotten when the store is destroyed.
    TQzCFGFile* CFGFile() const { return m_cfgFile.data(); }
    void SetCFGFile(TQzCFGFile* store) { m_cfgFile = store; }

    quint8 State() const { return m_state; }

    // Reads the store when unread, or when in sync and the store re-reads always (no store counts as that).
    QVariant GetValue();
    // Writes through when the store says so, else marks the value changed.
    void SetValue(const QVariant& value);
    // Reads first when unread; then writes, whatever the state.
    void Flush();
    QString GetAsString();
    void SetAsString(const QString& value);

protected:
    // Without a store: EQzError "File di configurazione non definito", code 0 on read and 301 on write.
    // Otherwise they open the store; descendants then read or write their value.
    virtual void Read();
    virtual void Write();

    const QVariant& CachedValue() const { return m_value; }
    void SetCachedValue(const QVariant& value) { m_value = value; }

private:
    void NameChanged(const QString& name);

    QString m_section;
    QString m_ident;
    QString m_lastName;
    QPointer<TQzCFGFile> m_cfgFile;
    quint8 m_state = psUnread;
    QVariant m_value;
};

class TQzParString : public TQzPar {
    Q_OBJECT
public:
    using TQzPar::TQzPar;
    const QString& Default() const { return m_default; }
    void SetDefault(const QString& value) { m_default = value; }
    QString GetValue() { return GetAsString(); }
    void SetValue(const QString& value) { SetAsString(value); }

protected:
    void Read() override;
    void Write() override;

private:
    QString m_default;
};

class TQzParBool : public TQzPar {
    Q_OBJECT
public:
    using TQzPar::TQzPar;
    bool Default() const { return m_default; }
    void SetDefault(bool value) { m_default = value; }
    bool GetValue();
    void SetValue(bool value);

protected:
    void Read() override;
    void Write() override;

private:
    bool m_default = false;
};

class TQzParInteger : public TQzPar {
    Q_OBJECT
public:
    using TQzPar::TQzPar;
    qint32 Default() const { return m_default; }
    void SetDefault(qint32 value) { m_default = value; }
    qint32 GetValue();
    void SetValue(qint32 value);

protected:
    void Read() override;
    void Write() override;

private:
    qint32 m_default = 0;
};

// A parameter whose value is an object kept under several sub-keys (Ident + "__" + sub-name). The held object
// and the default object are created on first use.
class TQzParObject : public TQzPar {
    Q_OBJECT
public:
    using TQzPar::TQzPar;

protected:
    // Sub-key access through the store, with this parameter's section; only after Read or Write made sure
    // there is a store.
    QString SubKey(const QString& subName) const;
    void WriteString(const QString& key, const QString& value);
    QString ReadString(const QString& key, const QString& def);
    int ReadInteger(const QString& key, int def);
    void WriteInteger(const QString& key, int value);
    bool ReadBool(const QString& key, bool def);
    void WriteBool(const QString& key, bool value);
    // The cached Variant refers to the held object once it exists, so the base class sees a value.
    void MarkHeld(const void* object);
};

// Font styles are stored as the platform's TFontStyle bits (bold 1, italic 2, underline 4, strikeout 8), summed.

// A font as parameters keep it: the Qt font (family as stored, size in points, styles) and its colour, which
// QFont does not carry.
struct TQzFont {
    QFont Font;
    TColor Color = clWindowText;

    QString Name() const { return Font.family(); }
    int Size() const;
    int Style() const;
    void SetStyle(int style);
    bool operator==(const TQzFont& other) const;
};

// A font parameter under the sub-keys Name, Size, Style and Color.
class TQzParFont : public TQzParObject {
    Q_OBJECT
public:
    using TQzParObject::TQzParObject;
    ~TQzParFont() override;

    // The held font after the read rules of GetValue; callers change it in place and call Flush to store it.
    TQzFont& GetValue();
    // The default font (the platform's: "MS Sans Serif", 8 points, no style, window-text colour).
    TQzFont& Default();
    void SetDefault(const TQzFont& font);

protected:
    void Read() override;
    void Write() override;

private:
    TQzFont& Held();
    static std::unique_ptr<TQzFont> CreateObject();

    std::unique_ptr<TQzFont> m_held;
    std::unique_ptr<TQzFont> m_default;
};

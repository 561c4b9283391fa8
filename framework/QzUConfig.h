#pragma once
// The framework's configuration unit: the main folder of the installation (read once from the registry) and the
// named global values, some of which change the process-wide format settings when set.
#include <QList>
#include <QString>
#include <QVariant>

class TSQLConnection;

// Where the installation lives: "MainDir" under the local machine's key "SOFTWARE\NorvaCorlano\".
class TQzParam {
public:
    // The main folder with a trailing "/"; read from the registry on the first call only. A missing key or
    // value gives the lone "/" (whatever is then looked for below it is missing, and its user says so).
    QString GetMainDir();
    QString GetLibDir();  // main folder + "LIB/"
    QString GetEtcDir();  // main folder + "ETC/"

private:
    QString m_mainDir;
};

// One named value; storing it applies its side effects.
class TQzGlobalVal {
public:
    explicit TQzGlobalVal(QString name) : m_name(std::move(name)) {}
    virtual ~TQzGlobalVal() = default;

    const QString& Name() const { return m_name; }
    const QVariant& Value() const { return m_value; }

    // Stores a copy of the value, then Apply.
    virtual void SetValue(const QVariant& value);
    // "QZP_..." names change the format settings, "ImageDLLName" the image library name; others only store.
    virtual void Apply();

private:
    QString m_name;
    QVariant m_value;
};

// Named values in the order their names were first set; names match without regard to case.
class TQzGlobalValuesManager {
public:
    // Registers QZP_TransTry 0, QZP_TransTryTime 0, QZP_WaitForSearch 0, QZP_LoginTry 3,
    // ImageDLLName "QzLCommon.dll" and UserParamVer "1.0.0".
    TQzGlobalValuesManager();
    ~TQzGlobalValuesManager();
    TQzGlobalValuesManager(const TQzGlobalValuesManager&) = delete;
    TQzGlobalValuesManager& operator=(const TQzGlobalValuesManager&) = delete;

    // Sets (adding under the caller's spelling when new) and applies the value; returns the entry.
    TQzGlobalVal* SetValue(const QString& name, const QVariant& value);
    int IndexOf(const QString& name) const;
    // ERangeError "Variabile inesistente (name)" when the name was never set.
    void GetValue(const QString& name, QVariant& value) const;
    QVariant GetValue(const QString& name) const;

    int Count() const { return static_cast<int>(m_items.size()); }
    TQzGlobalVal* Item(int index) const { return m_items.at(index); }

private:
    QList<TQzGlobalVal*> m_items;
};

// The unit's process-wide objects. Initialize runs once at start-up (the accessors run it when needed);
// Finalize frees them and clears the image library name, so a test can start again from scratch.
namespace QzConfig {
void Initialize();
void Finalize();
}

TQzParam& QzParam();
TQzGlobalValuesManager& QzGlobalValues();
// Mirror of the global value "ImageDLLName", read by the windows that load images.
QString QzImageDLLName();

// The framework's global database connection: none at start (always in the teacher's program). Not owned; a
// connection that is destroyed is forgotten.
TSQLConnection* QzSQLConnection();
void SetQzSQLConnection(TSQLConnection* connection);

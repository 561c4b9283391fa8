#pragma once
// Where forms and controls keep their settings: an INI file or a registry key, the section a component uses by
// default, and the window placement of a form written to and read from either.
#include <QString>

class QObject;
class QWidget;
class TIniFile;
class TRegIniFile;

// The store a function works on: an INI file, a registry-backed INI view, or nothing (reads give the default,
// writes do nothing).
class TStoreRef {
public:
    TStoreRef() = default;
    TStoreRef(TIniFile* ini) : m_ini(ini) {}
    TStoreRef(TRegIniFile* reg) : m_reg(reg) {}
    TIniFile* Ini() const { return m_ini; }
    TRegIniFile* Reg() const { return m_reg; }
    bool IsNull() const { return !m_ini && !m_reg; }

private:
    TIniFile* m_ini = nullptr;
    TRegIniFile* m_reg = nullptr;
};

// A form gives its class name; a control its form's class name followed by its own name (without a form, its
// parent's name followed by its own); another component "form class.name" when a form owns it, else its name.
QString DefaultStorageSection(const QObject* component);
// The program's file name with the extension ".INI".
QString DefaultIniFileName();
// "Software\" and the program's file name without extension.
QString DefaultRegistryKey();
// The INI file an INI name stands for: a name without folder lives in the program's configuration folder.
QString IniFilePath(const QString& iniName);

QString StoreReadString(const TStoreRef& store, const QString& section, const QString& key, const QString& def);
int StoreReadInteger(const TStoreRef& store, const QString& section, const QString& key, int def);
// An INI value enclosed in double or single quotes gets one more pair of double quotes, so it reads back as written.
void StoreWriteString(const TStoreRef& store, const QString& section, const QString& key, const QString& value);
void StoreWriteInteger(const TStoreRef& store, const QString& section, const QString& key, int value);
void StoreEraseSection(const TStoreRef& store, const QString& section);

// The form the program counts as its main one (none by default); the MDI main window sets itself.
void SetMainForm(QWidget* form);
QWidget* MainForm();

// "(1280x1024)": the current screen size as the placement keys carry it.
QString ScreenSizeSuffix();
// The screen's logical resolution.
int ScreenPixelsPerInch();

// "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos" and "NormPos" (the last two also with the screen size suffix).
// Positions are the form's geometry without the window frame (of its MDI sub-window for an MDI child).
void SaveWindowPlacement(QWidget* form, const TStoreRef& store, const QString& section);
void RestoreWindowPlacement(QWidget* form, const TStoreRef& store, const QString& section, bool loadPosition,
                            bool loadState);

#pragma once
// The framework's two connection definition files in the ETC/ folder: DBXDrivers.xml (the installed database
// drivers with their libraries, port, service account and default parameters) and DBXConnections.xml (the named
// connections defined in the login window, the last connection and the last user name).
//
// Every operation reads the file, works on it and lets it go again; a change is written at once, to a temporary
// file renamed over the old one.
#include "platform/Exceptions.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

TV_DECLARE_EXCEPTION(EXMLDocError, Exception)

class TCustomDBX {
public:
    // `className` names the reader in its messages. Without an owner: EXMLDocError "<class> Owner non assegnato".
    TCustomDBX(QObject* owner, const char* className);
    virtual ~TCustomDBX();
    TCustomDBX(const TCustomDBX&) = delete;
    TCustomDBX& operator=(const TCustomDBX&) = delete;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    // True when the file exists, else EXMLDocError "File XML Non trovato <file>".
    bool CheckFileExists() const;

    QObject* Owner() const { return m_owner; }

protected:
    // Reads the file and runs `work` on its root element `rootName`; the document is let go afterwards, also on
    // failure. A malformed file: EXMLDocError with the parser's message; another root: EXMLDocError "<class> Non
    // Trovato Nodo Root: <rootName> ".
    void WithRoot(const QString& rootName, const std::function<void(QDomElement& root)>& work);
    // Writes the document being worked on (inside WithRoot only).
    void Save();
    const char* ClassName() const { return m_className; }

private:
    QPointer<QObject> m_owner;
    const char* m_className;
    QString m_fileName;
    QDomDocument m_document;
};

class TDBXDrivers : public TCustomDBX {
public:
    explicit TDBXDrivers(QObject* owner);

    // Every reading first checks that the file exists.
    QStringList GetDriverNames();
    // "Name=Value" per "Param" of the driver's "Params"; none when the driver or its "Params" is missing.
    QStringList GetDriverParams(const QString& driverName);
    // The "Port" as an integer: 0 for a missing driver or attribute, EConvertError for a text that is no number.
    int GetPort(const QString& driverName);
    QString GetDriverFunc(const QString& driverName);
    QString GetLibraryName(const QString& driverName);
    QString GetVendorLib(const QString& driverName);
    // "ConnectUser" / "ConnectPw" decoded from numeric text (still scrambled).
    QString GetConnectUser(const QString& driverName);
    QString GetConnectPw(const QString& driverName);

    // Of the "Driver" elements of that name, the last one; a null element when none.
    static QDomElement FindDriver(const QDomElement& root, const QString& name);
    // Every whole group of three digits is the Windows-1252 code of one character; a shorter trailing group is
    // left out. A group that is no number: EConvertError.
    static QString DecodeNumericText(const QString& text);

private:
    QString DriverAttribute(const QString& driverName, const QString& attribute);
};

class TDBXConnections : public TCustomDBX {
public:
    explicit TDBXConnections(QObject* owner);

    // The text a missing file is created with before it is read.
    static const char kDefaultFile[];

    QString GetLastConnection();
    QString GetLastLoginUser();
    // Set and saved; nothing (and no save) when the element is missing.
    void SetLastConnection(const QString& name);
    void SetLastLoginUser(const QString& name);
    QStringList GetConnectionNames();
    QString GetConnectionDriver(const QString& connectionName);
    QStringList GetConnectionParams(const QString& connectionName);
    // A new "Connection" at the end with its driver and one "Param" per name of the lines ("name=value"; the value
    // of the first line of that name). A name already present is not refused here.
    void AddConnection(const QString& connectionName, const QString& driverName, const QStringList& params);
    // Removes every connection of that name.
    void DeleteConnection(const QString& connectionName);

    // Of the "Connection" elements of that name, the last one; a null element when none.
    static QDomElement FindConnection(const QDomElement& root, const QString& name);

private:
    void CreateDefaultFile();
    void WithConnections(const std::function<void(QDomElement& root)>& work);
    QString LastName(const QString& tag);
    void SetLastName(const QString& tag, const QString& name);
};

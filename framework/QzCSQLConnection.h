#pragma once
// The framework's database connection. For now the profile members that report management and the query
// collections test, and the named connections of the connection definition files; the login, the user checks and
// the version alignment join it later (never with built-in passwords that would open the program).
#include "platform/sql/SQLConnection.h"

#include <memory>

class TDBXConnections;
class TDBXDrivers;

class TQzSQLConnection : public TSQLConnection {
    Q_OBJECT
public:
    explicit TQzSQLConnection(QObject* owner = nullptr);
    ~TQzSQLConnection() override;

    // The connection's name in the connections file. Setting it takes that connection's driver (DriverName, and
    // GetDriverFunc, LibraryName and VendorLib from the drivers file) and its parameters (Params).
    QString UserConnName() const { return m_userConnName; }
    void SetUserConnName(const QString& name);
    // The readers of DBXDrivers.xml and DBXConnections.xml in the ETC/ folder below the main folder (the folder is
    // looked up when a reader is asked for).
    TDBXDrivers& Drivers() const;
    TDBXConnections& Connections() const;

    // Framework user name and the profile bit mask of the logged-in user (0 until a login sets it).
    QString UserName;
    qint32 UserProfile = 0;

    // The profile holds every bit of the mask (an empty mask is always held).
    bool HasProfile(qint32 mask) const;
    // HasProfile; when not, the warning "Operazione non consentita all'utente <UserName>" (OK only) and false.
    bool CheckProfile(qint32 mask) const;

private:
    std::unique_ptr<TDBXDrivers> m_drivers;
    std::unique_ptr<TDBXConnections> m_connections;
    QString m_userConnName;
};

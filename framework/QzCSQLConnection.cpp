#include "framework/QzCSQLConnection.h"

#include "framework/QzUConfig.h"
#include "framework/QzUConnParams.h"
#include "framework/QzUMessages.h"

TQzSQLConnection::TQzSQLConnection(QObject* owner)
    : TSQLConnection(owner),
      m_drivers(std::make_unique<TDBXDrivers>(this)),
      m_connections(std::make_unique<TDBXConnections>(this))
{
}

TQzSQLConnection::~TQzSQLConnection() = default;

TDBXDrivers& TQzSQLConnection::Drivers() const
{
    m_drivers->SetFileName(QzParam().GetEtcDir() + QStringLiteral("DBXDrivers.xml"));
    return *m_drivers;
}

TDBXConnections& TQzSQLConnection::Connections() const
{
    m_connections->SetFileName(QzParam().GetEtcDir() + QStringLiteral("DBXConnections.xml"));
    return *m_connections;
}

void TQzSQLConnection::SetUserConnName(const QString& name)
{
    m_userConnName = name;
    DriverName = Connections().GetConnectionDriver(name);
    GetDriverFunc = Drivers().GetDriverFunc(DriverName);
    LibraryName = Drivers().GetLibraryName(DriverName);
    VendorLib = Drivers().GetVendorLib(DriverName);
    Params() = TStringList(Connections().GetConnectionParams(name));
}

bool TQzSQLConnection::HasProfile(qint32 mask) const { return (UserProfile & mask) == mask; }

bool TQzSQLConnection::CheckProfile(qint32 mask) const
{
    if (HasProfile(mask))
        return true;
    QzMessageDlg(QStringLiteral("Operazione non consentita all'utente %1").arg(UserName), mtWarning, {mbOK}, mbOK);
    return false;
}

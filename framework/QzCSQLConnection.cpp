#include "framework/QzCSQLConnection.h"

#include "framework/QzUConfig.h"
#include "framework/QzUConnParams.h"
#include "framework/QzUMessages.h"
#include "platform/VersionInfo.h"

#include <QTcpSocket>

namespace {

int RealConnect(const QString& host, int port, int timeoutMs, QString& errorText)
{
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(port));
    if (!socket.waitForConnected(timeoutMs)) {
        errorText = socket.errorString();
        const int error = socket.error();
        socket.abort();
        return error;
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return -1;
}

TQzTcpServiceInfo::TConnect& ProbeConnect()
{
    static TQzTcpServiceInfo::TConnect connect = RealConnect;
    return connect;
}

}  // namespace

QString PadVersion(const QString& version)
{
    if (!version.contains(u'.'))
        return {};
    QString padded;
    for (const QString& part : version.split(u'.'))
        padded += part.left(2).rightJustified(2, u'0');
    return padded;
}

bool IsProgramOlder(const QString& paddedVersion)
{
    const QString program = VersionInfo::Read(VersionInfo::ProgramFile())
                                .value(VersionInfo::StringPath(QStringLiteral("FileVersion")));
    return PadVersion(program).left(6) < paddedVersion;
}

TQzTcpServiceInfo::TConnect TQzTcpServiceInfo::SetConnect(TConnect connect)
{
    TConnect previous = std::move(ProbeConnect());
    ProbeConnect() = connect ? std::move(connect) : TConnect(RealConnect);
    return previous;
}

void TQzTcpServiceInfo::Check()
{
    QString text;
    const int error = ProbeConnect()(Host, Port, TimeoutMs, text);
    switch (error) {
    case -1:
        return;
    case QAbstractSocket::HostNotFoundError:
        throw EQzConnectionError(QStringLiteral("Host sconosciuto: %1").arg(Host), 1);
    case QAbstractSocket::SocketTimeoutError:
        throw EQzConnectionError(QStringLiteral("Host sconosciuto: %1").arg(Host), 2);
    case QAbstractSocket::ConnectionRefusedError:
        throw EQzConnectionError(QStringLiteral("Connesione rifiutata Host: %1 alla porta %2").arg(Host).arg(Port), 3);
    default:
        throw EQzSocketError(text);
    }
}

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

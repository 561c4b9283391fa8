#pragma once
// The framework's database connection. For now the profile members that report management and the query
// collections test, and the named connections of the connection definition files; the login, the user checks and
// the version alignment join it later (never with built-in passwords that would open the program).
#include "platform/Exceptions.h"
#include "platform/sql/SQLConnection.h"

#include <functional>
#include <memory>

class TDBXConnections;
class TDBXDrivers;

// A socket error of the server probe other than the ones the connection reports with a code.
TV_DECLARE_EXCEPTION(EQzSocketError, Exception)

// The key of the scrambled service account and profile passwords.
inline constexpr quint16 QzConnectionKey = 51382;

// "major.minor.release" as comparable text: each dot-separated part left-padded with "0" to two characters or cut
// to its first two ("1.0.0" -> "010000", "100" -> "10"); a text without a dot gives the empty text.
QString PadVersion(const QString& version);
// The running program's file version, padded and cut to six characters, is lower than the padded version.
bool IsProgramOlder(const QString& paddedVersion);

// The server probe: a TCP connection to the database host's port, closed again at once.
class TQzTcpServiceInfo {
public:
    TQzTcpServiceInfo() = default;
    virtual ~TQzTcpServiceInfo() = default;

    QString Host;
    int Port = 0;
    int TimeoutMs = 10000;

    // Connects and disconnects. Host not found: EQzConnectionError code 1, no answer in time: code 2, both "Host
    // sconosciuto: <host>"; refused: code 3 "Connesione rifiutata Host: <host> alla porta <port>"; another socket
    // error: EQzSocketError with the socket's text.
    virtual void Check();

    // How the probe connects: -1 when it connected, else the socket error (QAbstractSocket::SocketError) with its
    // text. Tests replace it; an empty function puts the real one back. Returns the one replaced.
    using TConnect = std::function<int(const QString& host, int port, int timeoutMs, QString& errorText)>;
    static TConnect SetConnect(TConnect connect);
};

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

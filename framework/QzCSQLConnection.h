#pragma once
// The framework's database connection. Opening it logs the user in: the connection chosen by name from the
// connection definition files, the framework user and password verified through a service connection, one of the
// user's profiles chosen, the database version checked (and aligned by an external module) and only then the
// connection opened with the database account of that profile. With LoginPrompt false it opens as the platform's
// connection does, without any of this.
#include "platform/Exceptions.h"
#include "platform/sql/SQLConnection.h"

#include <functional>
#include <memory>

class QWidget;
class TDBXConnections;
class TDBXDrivers;
class TQzSQLConnection;
class TSQLQuery;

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

// First step of the login: clearing `canContinue` stops the connect silently.
using TQzSQLConnectionLoginEvent =
    std::function<void(TQzSQLConnection* database, TStringList& loginParams, bool& canContinue)>;
// Before the alignment: the service connection, the database's and the required padded versions.
using TQzAlignDBVersionEvent =
    std::function<void(TSQLConnection* connection, const QString& startVersion, const QString& endVersion)>;

// The alignment module's routine "alignDB", exported with C linkage by the module KqzVDb60-2_0 in the main
// folder's LIB/: the service connection, the connection name, the start and end versions, the database code, the
// result (negative: failure), the script folder and the log folder.
using TQzAlignDBProc = void (*)(TSQLConnection* connection, const QString& connectionName,
                                const QString& startVersion, const QString& endVersion, const QString& dbCode,
                                int& result, const QString& scriptFolder, const QString& logFolder);
inline constexpr char QzAlignModuleName[] = "KqzVDb60-2_0";

class TQzSQLConnection : public TSQLConnection {
    Q_OBJECT
public:
    explicit TQzSQLConnection(QObject* owner = nullptr);
    ~TQzSQLConnection() override;

    TQzSQLConnectionLoginEvent OnLogin;
    // Class name of the login window; an empty text restores "TfmQzLogin".
    QString LoginForm() const { return m_loginForm; }
    void SetLoginForm(const QString& className);

    // The connection's name in the connections file. Setting it takes that connection's driver (DriverName, and
    // GetDriverFunc, LibraryName and VendorLib from the drivers file) and its parameters (Params).
    QString UserConnName() const { return m_userConnName; }
    void SetUserConnName(const QString& name);
    // The readers of DBXDrivers.xml and DBXConnections.xml in the ETC/ folder below the main folder (the folder is
    // looked up when a reader is asked for).
    TDBXDrivers& Drivers() const;
    TDBXConnections& Connections() const;

    // Framework user name, its password as typed and the profile bit mask of the logged-in user (0 until a login
    // sets it).
    QString UserName;
    QString UserPasswd;
    qint32 UserProfile = 0;
    // The application's code, the database code given to the alignment and the database version it requires.
    QString CodAppl;
    QString DBCode = QStringLiteral("KA");
    QString DBVersion = QStringLiteral("1.0.0");
    bool CheckAlignDBVersion = true;
    bool CheckApplicationVersion = true;
    bool CheckMaintenanceStatus = true;
    std::function<void(QObject* sender)> AfterAlignDBVersion;
    TQzAlignDBVersionEvent BeforeAlignDBVersion;

    // The database account of the chosen profile.
    QString DBUser;
    QString DBPassword;
    // Set by the alignment routine; negative means it failed.
    int AlignResult = 0;

    // The profile holds every bit of the mask (an empty mask is always held).
    bool HasProfile(qint32 mask) const;
    // HasProfile; when not, the warning "Operazione non consentita all'utente <UserName>" (OK only) and false.
    bool CheckProfile(qint32 mask) const;

    // A window of the class registered under LoginForm, no owner. EQzInternalError "Form non registrata" when none
    // is, "Form non deriva da TfmQzLogin" when it makes another kind of window.
    QWidget* CreateLoginForm();

    virtual void DoAfterAlignDBVersion();
    virtual void DoBeforeAlignDBVersion(TSQLConnection* connection, const QString& startVersion,
                                        const QString& endVersion);
    // Loads the alignment module, calls its "alignDB" when it exports one and unloads it. A module that cannot be
    // loaded: EQzError naming it.
    virtual void AlignDBVersion(TSQLConnection* connection, const QString& startVersion, const QString& endVersion);

protected:
    // Under LoginPrompt: the command line, the login on a copy of Params that then replaces them; then the
    // platform's connect and the user's last access. A login window or profile choice cancelled, or OnLogin
    // refusing, ends in EAbort; a failed check in EQzConnectionError; the connection stays closed.
    void DoConnect() override;

    // Connection, user and password from the program's three arguments when all three are empty.
    void ApplyCommandLine();
    void Login(TStringList& loginParams);
    // The probe of the database server's host ("HostCheck", none: an embedded database, nothing probed) at the
    // driver's port, with the hourglass.
    void CheckServer();
    void CheckUser();

private:
    void CheckDriverServed() const;
    void UpdateLastAccess();

    std::unique_ptr<TDBXDrivers> m_drivers;
    std::unique_ptr<TDBXConnections> m_connections;
    QString m_userConnName;
    QString m_loginForm = QStringLiteral("TfmQzLogin");
};

// The checks of a login, run on a service connection of their own with the drivers file's service account.
class TQzUserInfo {
public:
    explicit TQzUserInfo(TQzSQLConnection* connection);
    virtual ~TQzUserInfo();
    TQzUserInfo(const TQzUserInfo&) = delete;
    TQzUserInfo& operator=(const TQzUserInfo&) = delete;

    bool Administrator = false;
    bool MaintenanceMode = false;

    // The service connection takes the connection's driver and parameters, with the service account.
    void LoadFrom();
    // Open, CheckStatus, CheckPassword, SelectProfile, CheckVersions.
    void Execute();

    virtual void Open();
    virtual void CheckStatus();
    virtual void CheckPassword();
    virtual void SelectProfile();
    virtual void CheckVersions();

    TSQLConnection& ServiceConnection() const { return *m_service; }
    // The scrambled account texts of the drivers file and the database made readable: ScrambleString with the
    // connection key. A text is stored as UnscrambleString of the clear text.
    static QString Unscramble(const QString& text);

private:
    // Runs the query's text with the parameters (by name) and opens it.
    void OpenQuery(const QString& sql, const QList<std::pair<QString, QVariant>>& params);
    bool ServiceTableExists(const QString& table);

    TQzSQLConnection* m_connection;
    std::unique_ptr<TSQLConnection> m_service;
    std::unique_ptr<TSQLQuery> m_query;
};

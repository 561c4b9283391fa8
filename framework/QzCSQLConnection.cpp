/*
 * Opens a database connection for an application user in two stages. DoConnect runs Login, which
 * takes connection name, user and password from the command line, an OnLogin handler or the login
 * form, and then probes the server. TQzUserInfo next opens a separate service connection with the
 * driver's own credentials and checks status, password, profile and versions in that order. It
 * writes UserProfile, DBUser and DBPassword back into TQzSQLConnection, and only then is the real
 * connection opened, as that database user. With LoginPrompt off the whole first stage is skipped.
 */
#include "framework/QzCSQLConnection.h"

#include "framework/QzFConnPrf.h"
#include "framework/QzFLogin.h"
#include "framework/QzUConfig.h"
#include "framework/QzUConnParams.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "framework/QzUStrFunc.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Cursor.h"
#include "platform/FormatSettings.h"
#include "platform/VersionInfo.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLQuery.h"

#include <QDomDocument>
#include <QLibrary>
#include <QTcpSocket>
#include <QWidget>

namespace {

// Returns -1 after a connection, otherwise the socket's error code with its text in errorText;
// Check translates that code into an exception.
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
    // The disconnect may already be complete here, and Qt does not allow waiting for it on an
    // unconnected socket, hence the test of the state.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return -1;
}

// The one probe function shared by all TQzTcpServiceInfo objects. As a function-local static it is
// built on first use, so SetConnect works even while other globals are still being initialised.
TQzTcpServiceInfo::TConnect& ProbeConnect()
{
    static TQzTcpServiceInfo::TConnect connect = RealConnect;
    return connect;
}

// Compared case-sensitively with the typed user name in TQzUserInfo::CheckPassword, so "admin"
// gets no administrator treatment there.
const QString kAdministratorLogin = QStringLiteral("ADMIN");

// The driver names this platform's database serves (Firebird, the successor of Interbase).
bool IsServedDriver(const QString& driverName)
{
    return driverName.compare(u"Interbase", Qt::CaseInsensitive) == 0
           || driverName.compare(u"Firebird", Qt::CaseInsensitive) == 0;
}

// Sets a flag for its lifetime and puts the old value back, also when an exception leaves the scope.
class LoginPromptOff {
public:
    // Holds a reference, so the flag must outlive the guard. The old value is captured before the
    // body clears the flag.
    explicit LoginPromptOff(bool& flag) : m_flag(flag), m_old(flag) { m_flag = false; }
    ~LoginPromptOff() { m_flag = m_old; }
    // A copy would restore the flag a second time, at a moment of its own.
    LoginPromptOff(const LoginPromptOff&) = delete;
    LoginPromptOff& operator=(const LoginPromptOff&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// Closes the query when the check ends, also on failure.
struct QueryCloser {
    TSQLQuery& query;
    ~QueryCloser() { query.Close(); }
};

// The first child element named `tag` whose attribute `attribute` equals `value`; a null element when none.
QDomElement ChildWith(const QDomElement& parent, const QString& tag, const QString& attribute, const QString& value)
{
    // Looks at direct children only. A null parent simply has no children, so calls can be chained
    // without testing each level.
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        if (e.attribute(attribute) == value)
            return e;
    return {};
}

// A user parameter of the application "A_VRO" of user "U_1"; `fallback` when the document lacks it.
QString UserParamText(const QDomDocument& document, const QString& name, const QString& fallback)
{
    // Descends User, UserAppl, UserParam; a level not found gives a null element that runs through
    // to the fallback. A parameter that is present but empty returns its empty text, not the
    // fallback.
    const QDomElement user = ChildWith(document.documentElement(), QStringLiteral("User"), QStringLiteral("Id"),
                                       QStringLiteral("U_1"));
    const QDomElement appl = ChildWith(user, QStringLiteral("UserAppl"), QStringLiteral("Code"),
                                       QStringLiteral("A_VRO"));
    const QDomElement param = ChildWith(appl, QStringLiteral("UserParam"), QStringLiteral("Name"), name);
    return param.isNull() ? fallback : param.text();
}

}  // namespace

// Makes versions comparable as plain strings: "2.5.13" becomes "020513" and "2.10.0" becomes
// "021000", which sorts after it, where the dotted texts would not. Parts are expected to have at
// most two digits, and a text without a dot gives an empty string.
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

// Replaces the probe for the whole process and hands back the previous one, so a caller can
// restore it later. An empty function brings back RealConnect.
TQzTcpServiceInfo::TConnect TQzTcpServiceInfo::SetConnect(TConnect connect)
{
    TConnect previous = std::move(ProbeConnect());
    ProbeConnect() = connect ? std::move(connect) : TConnect(RealConnect);
    return previous;
}

// Turns the probe's code into exceptions. An unknown host and a timeout share one message, so only
// the number, 1 or 2, tells them apart; errors without a case of their own carry the socket's text
// in EQzSocketError.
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

// Defined here, where TDBXDrivers and TDBXConnections are complete types, as unique_ptr needs to
// delete them.
TQzSQLConnection::~TQzSQLConnection() = default;

void TQzSQLConnection::SetLoginForm(const QString& className)
{
    m_loginForm = className.isEmpty() ? QStringLiteral("TfmQzLogin") : className;
}

// The file name is set again at each call, so the object follows the directory that GetEtcDir
// returns at that moment.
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

// Switches to another named connection. DriverName has to be set first, since the three look-ups
// after it use it. Params is replaced as a whole, so a USER_NAME or PASSWORD put in by an earlier
// login is lost and Login has to set them again.
void TQzSQLConnection::SetUserConnName(const QString& name)
{
    m_userConnName = name;
    DriverName = Connections().GetConnectionDriver(name);
    GetDriverFunc = Drivers().GetDriverFunc(DriverName);
    LibraryName = Drivers().GetLibraryName(DriverName);
    VendorLib = Drivers().GetVendorLib(DriverName);
    Params() = TStringList(Connections().GetConnectionParams(name));
}

// True only when all bits of the mask are set: 1984 holds 448, but 192 does not, because 192 & 448
// is 192. A mask of 0 is met by any profile.
bool TQzSQLConnection::HasProfile(qint32 mask) const { return (UserProfile & mask) == mask; }

// The variant for user actions: it shows a warning when the profile falls short, where HasProfile
// stays silent.
bool TQzSQLConnection::CheckProfile(qint32 mask) const
{
    if (HasProfile(mask))
        return true;
    QzMessageDlg(QStringLiteral("Operazione non consentita all'utente %1").arg(UserName), mtWarning, {mbOK}, mbOK);
    return false;
}

// Creates the form registered under the name in m_loginForm. The window has no parent, so the
// caller owns it.
QWidget* TQzSQLConnection::CreateLoginForm()
{
    const TQzFormFactory factory = QzGetClass(m_loginForm);
    if (!factory)
        throw EQzInternalError(QStringLiteral("Form non registrata"));
    QWidget* form = factory(nullptr);
    // Login casts the window statically to TfmQzLogin and relies on this test. A form of another
    // class is deleted here because nobody else holds it yet.
    if (!qobject_cast<TfmQzLogin*>(form)) {
        delete form;
        throw EQzInternalError(QStringLiteral("Form non deriva da TfmQzLogin"));
    }
    return form;
}

void TQzSQLConnection::DoAfterAlignDBVersion()
{
    if (AfterAlignDBVersion)
        AfterAlignDBVersion(this);
}

void TQzSQLConnection::DoBeforeAlignDBVersion(TSQLConnection* connection, const QString& startVersion,
                                              const QString& endVersion)
{
    if (BeforeAlignDBVersion)
        BeforeAlignDBVersion(connection, startVersion, endVersion);
}

// Loads the alignment module from LIB under the main directory and lets it bring the database from
// startVersion to endVersion. Both versions arrive in padded form, such as "020513". The caller
// judges the outcome by AlignResult.
void TQzSQLConnection::AlignDBVersion(TSQLConnection* connection, const QString& startVersion,
                                      const QString& endVersion)
{
    QLibrary module(QzParam().GetMainDir() + QStringLiteral("LIB/") + QString::fromLatin1(QzAlignModuleName));
    if (!module.load())
        throw EQzError(QStringLiteral("Il modulo di allineamento %1 non può essere caricato: %2")
                           .arg(QString::fromLatin1(QzAlignModuleName), module.errorString()));
    // Unloads the module on every way out after a successful load. Because it is declared after
    // the module object, it is destroyed before it.
    struct Unload {
        QLibrary& m;
        ~Unload() { m.unload(); }
    } unload{module};
    const auto align = reinterpret_cast<TQzAlignDBProc>(module.resolve("alignDB"));
    if (!align)
        return;
    align(connection, m_userConnName, startVersion, endVersion, DBCode, AlignResult,
          QzParam().GetMainDir() + QStringLiteral("ETC/DBSCRIPT/"), QzParam().GetMainDir() + QStringLiteral("VAR/LOG/"));
}

void TQzSQLConnection::ApplyCommandLine()
{
    // The command line counts only when nothing has been set yet and at least three arguments are
    // there, so it never mixes with values set by the program or kept from an earlier login.
    if (!m_userConnName.isEmpty() || !UserName.isEmpty() || !UserPasswd.isEmpty() || CommandLine::ParamCount() <= 2)
        return;
    SetUserConnName(CommandLine::ParamStr(1));
    UserName = CommandLine::ParamStr(2);
    UserPasswd = CommandLine::ParamStr(3);
}

// Runs the user's login when LoginPrompt is on, then opens the real connection and records the
// access.
void TQzSQLConnection::DoConnect()
{
    if (LoginPrompt) {
        ApplyCommandLine();
        // Off only while Login runs: a nested attempt to open this connection would find the flag
        // cleared and not start a second login. The flag is back before the inherited DoConnect
        // runs.
        const LoginPromptOff off(LoginPrompt);
        TStringList loginParams = Params();
        Login(loginParams);
        Params() = loginParams;
    }
    // Repeated here although Login checks it too, because with LoginPrompt off Login is not run.
    CheckDriverServed();
    TSQLConnection::DoConnect();
    try {
        UpdateLastAccess();
    } catch (...) {
        // A failed update must not leave the connection open while the caller is told that
        // connecting failed.
        DoDisconnect();
        throw;
    }
}

// An empty driver name passes; only a name that is set and not served is refused.
void TQzSQLConnection::CheckDriverServed() const
{
    if (!DriverName.isEmpty() && !IsServedDriver(DriverName))
        throw EQzConnectionError(
            QStringLiteral("Il driver %1 non è disponibile: questa installazione si collega solo a Firebird")
                .arg(DriverName));
}

void TQzSQLConnection::UpdateLastAccess()
{
    // Connections opened without an application user have no row to mark.
    if (UserName.isEmpty())
        return;
    TSQLQuery update;
    update.SetSQLConnection(this);
    update.SetSQL(QStringLiteral("UPDATE TYUsr_User SET dYUsrLastAccess = current_date WHERE sYUsrLogin = :sYUsrLogin"));
    update.Params().ParamByName(QStringLiteral("sYUsrLogin")).SetAsString(UserName);
    update.ExecSQL();
}

// Completes the credentials, checks server and user, and returns in loginParams the parameters for
// the real connection. Giving up at any point raises EAbort, which by convention is a silent
// exception.
void TQzSQLConnection::Login(TStringList& loginParams)
{
    bool canContinue = true;
    // The handler can veto the login through canContinue. It also receives this connection, so it
    // can fill in connection name, user and password, and then no form appears.
    if (OnLogin)
        OnLogin(this, loginParams, canContinue);
    if (!canContinue || m_loginForm.isEmpty())
        throw EAbort(QStringLiteral("Operation aborted"));
    // One missing value is enough to show the form. With all three set, as on a reconnect, the
    // login runs without it.
    if (m_userConnName.isEmpty() || UserName.isEmpty() || UserPasswd.isEmpty()) {
        // Someone else may log in now; a profile kept from the previous login would narrow the
        // query in SelectProfile.
        UserProfile = 0;
        std::unique_ptr<QWidget> window(CreateLoginForm());
        auto* login = static_cast<TfmQzLogin*>(window.get());
        // The unique_ptr owns the window, and its fields are still read after it closes, so it
        // must not delete itself.
        login->SetFreeOnClose(false);
        login->Init(this);
        if (login->ShowModal() != TfmQzLogin::mrOk)
            throw EAbort(QStringLiteral("Operation aborted"));
        SetUserConnName(login->ConnectionName());
        UserName = login->GetUserName();
        UserPasswd = login->GetPassword();
    }
    // From the cheapest check to the dearest: the driver name, the server's port, then the user.
    // CheckUser must come before the lines below, since it fills DBUser and DBPassword.
    CheckDriverServed();
    CheckServer();
    CheckUser();
    // SetUserConnName may have replaced Params after the caller made its copy, so the list is
    // taken afresh before the database user goes in.
    loginParams = Params();
    loginParams.SetValues(QStringLiteral("USER_NAME"), DBUser);
    loginParams.SetValues(QStringLiteral("PASSWORD"), DBPassword);
}

// The probe is optional: it runs only if the connection has a HostCheck parameter. The port comes
// from the driver's settings, not from the connection.
void TQzSQLConnection::CheckServer()
{
    const QString host = Params().Values(QStringLiteral("HostCheck"));
    if (host.isEmpty())
        return;
    const Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    TQzTcpServiceInfo probe;
    probe.Host = host;
    probe.Port = Drivers().GetPort(DriverName);
    probe.Check();
}

// LoadFrom must come first, as the service connection has neither driver nor credentials until
// then. The service connection ends with this local object; the results stay in TQzSQLConnection.
void TQzSQLConnection::CheckUser()
{
    TQzUserInfo info(this);
    info.LoadFrom();
    info.Execute();
}

// ---- TQzUserInfo ---------------------------------------------------------------------------------------------

TQzUserInfo::TQzUserInfo(TQzSQLConnection* connection)
    : m_connection(connection), m_service(std::make_unique<TSQLConnection>()), m_query(std::make_unique<TSQLQuery>())
{
    // The service connection gets its credentials from LoadFrom and must not ask for any.
    m_service->LoginPrompt = false;
    m_query->SetSQLConnection(m_service.get());
}

TQzUserInfo::~TQzUserInfo()
{
    // The query refers to the service connection, so it goes first. An exception leaving a
    // destructor would end the program, hence the catch below.
    m_query.reset();
    try {
        m_service->Close();
    } catch (...) {
        // Closing a service connection that only read has nothing to lose.
    }
}

QString TQzUserInfo::Unscramble(const QString& text)
{
    // The stored texts are made so that the scrambler itself gives the clear text back.
    return ScrambleString(text, QzConnectionKey);
}

void TQzUserInfo::LoadFrom()
{
    TSQLConnection& s = *m_service;
    s.DriverName = m_connection->DriverName;
    s.GetDriverFunc = m_connection->GetDriverFunc;
    s.LibraryName = m_connection->LibraryName;
    s.VendorLib = m_connection->VendorLib;
    s.ConnectionName = m_connection->ConnectionName;
    // The whole list is copied first; the driver's own user and password then replace the entries
    // in the copy. In the other order the copy would overwrite them.
    s.Params() = m_connection->Params();
    TDBXDrivers& drivers = m_connection->Drivers();
    s.Params().SetValues(QStringLiteral("USER_NAME"), Unscramble(drivers.GetConnectUser(m_connection->DriverName)));
    s.Params().SetValues(QStringLiteral("PASSWORD"), Unscramble(drivers.GetConnectPw(m_connection->DriverName)));
}

// The order matters. CheckStatus sets MaintenanceMode and CheckPassword sets Administrator, both
// read by SelectProfile, whose UserProfile in turn decides in CheckVersions who may update the
// database.
void TQzUserInfo::Execute()
{
    Open();
    CheckStatus();
    CheckPassword();
    SelectProfile();
    CheckVersions();
}

void TQzUserInfo::Open()
{
    m_service->Open();
}

// All steps share this one query, so opening it discards the previous step's rows. The SQL is set
// before the values because the parameters are found by the names in it. An int is bound as
// integer, any other type as text. The query stays open for the caller to read and close.
void TQzUserInfo::OpenQuery(const QString& sql, const QList<std::pair<QString, QVariant>>& params)
{
    m_query->Close();
    m_query->SetSQL(sql);
    for (const auto& [name, value] : params) {
        TParam& param = m_query->Params().ParamByName(name);
        if (value.typeId() == QMetaType::Int)
            param.SetAsInteger(value.toInt());
        else
            param.SetAsString(value.toString());
    }
    m_query->Open();
}

// No catalogue query is needed: a table that reports no fields is taken as absent.
bool TQzUserInfo::ServiceTableExists(const QString& table)
{
    TStringList fields;
    m_service->GetFieldNames(table, fields);
    return !fields.IsEmpty();
}

// Reads the status first and judges it only if CheckMaintenanceStatus is on. MAINTENANC lets the
// user in with a warning and sets MaintenanceMode; ON_LINE passes; anything else, including the
// empty status of a missing row, is refused.
void TQzUserInfo::CheckStatus()
{
    QString status;
    {
        const QueryCloser closer{*m_query};
        OpenQuery(QStringLiteral("SELECT TYADS.sYADSCodice   FROM TYCon_Conect TYCon   INNER JOIN TYADS_QzDaStatus "
                                 "TYADS ON (TYADS.iYADSId = TYCon.iYADSId)   WHERE TYCon.iYConnId = :iYConnId"),
                  {{QStringLiteral("iYConnId"), QVariant(1)}});
        if (!m_query->Eof())
            status = m_query->Field(0)->AsString().trimmed();
    }
    MaintenanceMode = false;
    if (!m_connection->CheckMaintenanceStatus)
        return;
    if (status == u"MAINTENANC") {
        QzMessageDlg(QStringLiteral("Il Database è in MANUTENZIONE. Consentito l'accesso in SOLA LETTURA\r\nPer "
                                    "ulteriori informazioni contattare l'amministratore RORODIZOV"),
                     mtWarning, {mbOK}, mbOK);
        MaintenanceMode = true;
    } else if (status != u"ON_LINE") {
        throw EQzConnectionError(QStringLiteral("DataBase Status: %1 Connessione impossibile").arg(status), 4);
    }
}

// Checks password, then the enabled flag, then the password's age. The administrator leaves after
// the first check, so neither a disabled account nor an expired password locks ADMIN out.
void TQzUserInfo::CheckPassword()
{
    const QueryCloser closer{*m_query};
    const QString& user = m_connection->UserName;
    // A missing column would make the whole SELECT fail, so it is named only when the table has
    // it. The name is in capitals because Firebird stores unquoted identifiers that way.
    const bool hasModified = [&] {
        TStringList fields;
        m_service->GetFieldNames(QStringLiteral("TYUSR_USER"), fields);
        return fields.IndexOf(QStringLiteral("DYUSRMODPWD")) >= 0;
    }();
    OpenQuery(hasModified ? QStringLiteral("SELECT sYUsrPwd, lYUsrAbil, dYUsrModPwd FROM TYUsr_User WHERE sYUsrLogin = "
                                           ":sYUsrLogin")
                          : QStringLiteral("SELECT sYUsrPwd, lYUsrAbil FROM TYUsr_User WHERE sYUsrLogin = :sYUsrLogin"),
              {{QStringLiteral("sYUsrLogin"), user}});
    // No built-in password opens the program: the administrator is the user ADMIN with its own password.
    if (m_query->Eof()
        || !::CheckPassword(m_connection->UserPasswd, m_query->FieldByName(QStringLiteral("sYUsrPwd"))->AsString().trimmed(),
                            QString()))
        throw EQzConnectionError(QStringLiteral("Utente o password errati"), 5);
    Administrator = user == kAdministratorLogin;
    if (Administrator)
        return;
    if (m_query->FieldByName(QStringLiteral("lYUsrAbil"))->AsInteger() == 0)
        throw EQzConnectionError(QStringLiteral("Utente disabilitato: contattare l'amministratore"), 11);

    // Read over the service connection, not through m_query, so the user's row is still current
    // for the date below. With an empty archive the document has no root and the expiry flag falls
    // back to 0.
    TStringList text;
    LoadArchivedXML(m_service.get(), QStringLiteral("USER"), QStringLiteral("QZ_PARAMS"), text);
    QDomDocument document;
    if (!text.IsEmpty())
        document.setContent(text.Text());
    bool ok = false;
    // Expiry is on only for a number other than 0; a text that is no number counts as off.
    const bool expiry = UserParamText(document, QStringLiteral("VROP_ExpiredPwd"), QStringLiteral("0")).trimmed().toInt(&ok) != 0
                        && ok;
    if (!expiry)
        return;
    // Both a missing parameter and a text that is no number lead to 90 days.
    const int days = UserParamText(document, QStringLiteral("VROP_NDayExpiredPwd"), QStringLiteral("90")).trimmed().toInt(&ok);
    TField* modified = m_query->FieldByName(QStringLiteral("dYUsrModPwd"));
    if (modified->IsNull())
        return;
    // The last day still counts: with 90 days, a password changed on 1 January 2023 works through
    // 1 April and is refused from 2 April.
    if (Clock::Today() > QDateFromDateTime(modified->AsDateTime()).addDays(ok ? days : 90))
        throw EQzConnectionError(QStringLiteral("Password scaduta: contattare l'amministratore"), 12);
}

// Finds the user's profiles for the application, lets the user pick when there are several, and
// takes over the profile number and the database login that belongs to it.
void TQzUserInfo::SelectProfile()
{
    const QueryCloser closer{*m_query};
    const QString table = ServiceTableExists(QStringLiteral("TYAPP_APPL")) ? QStringLiteral("TYApp_Appl")
                                                                           : QStringLiteral("TYApp_Application");
    OpenQuery(QStringLiteral("SELECT TYApp.iYAppId, TYApp.sYAppDesc FROM %1 TYApp WHERE TYApp.sYAppCod = :sYAppCod")
                  .arg(table),
              {{QStringLiteral("sYAppCod"), m_connection->CodAppl}});
    QString appCode = QStringLiteral("VRO");
    QString appDesc = QStringLiteral("VRO");
    // An application code not found in the table is handled as "VRO", both in the profile query
    // and in the error message.
    if (!m_query->Eof()) {
        appCode = m_connection->CodAppl;
        appDesc = m_query->FieldByName(QStringLiteral("sYAppDesc"))->AsString();
    }

    QString sql = QStringLiteral("SELECT VYUap.sYUpfName, VYUap.sYUpfCodice, TYUqz.sYUqzLogin, TYUqz.sYUqzPwd FROM "
                                 "VYUap_ProfUserApp VYUap INNER JOIN TYUqz_UserNorva TYUqz ON (TYUqz.iYUqzId = "
                                 "VYUap.iYUqzId) WHERE sYUsrLogin = :sYUsrLogin AND sYAppCod = :sYAppCod");
    QList<std::pair<QString, QVariant>> params{{QStringLiteral("sYUsrLogin"), m_connection->UserName},
                                               {QStringLiteral("sYAppCod"), appCode}};
    // A profile already set, for instance by the program or a previous login, restricts the search
    // to that one and avoids the dialog. The administrator is excluded because UserProfile then
    // holds the fixed 1984 from below, not a code read from the table.
    if (m_connection->UserProfile > 0 && !Administrator) {
        sql += QStringLiteral(" AND sYUpfCodice = :sYUpfCodice");
        params.append({QStringLiteral("sYUpfCodice"), QString::number(m_connection->UserProfile)});
    }
    OpenQuery(sql, params);
    if (m_query->Eof())
        throw EQzConnectionError(
            QStringLiteral("Applicazione %1 non assegnata all'utente %2").arg(appDesc, m_connection->UserName), 6);

    QStringList names;
    // The names are collected in row order, so the index chosen in the dialog is also a row
    // position; two equal names still lead to different rows.
    for (m_query->First(); !m_query->Eof(); m_query->Next())
        names.append(m_query->Field(0)->AsString());
    m_query->First();
    if (names.size() > 1) {
        std::unique_ptr<TfmQzConnPrf> window(QzCreateForm<TfmQzConnPrf>());
        window->SetFreeOnClose(false);
        window->SetProfiles(names);
        if (window->ShowModal() != TfmQzConnPrf::mrOk || window->ProfileIndex() < 0)
            throw EAbort(QStringLiteral("Operation aborted"));
        // The query stands on the first row again, so index 2 takes two steps and ends on the
        // third row. Sorting the names for display would break this.
        for (int i = 0; i < window->ProfileIndex(); ++i)
            m_query->Next();
    }

    m_connection->UserProfile = m_query->FieldByName(QStringLiteral("sYUpfCodice"))->AsString().trimmed().toInt();
    // 1984 contains all bits of 960, so the administrator passes the test in CheckVersions and
    // also keeps this profile during maintenance.
    if (Administrator)
        m_connection->UserProfile = 1984;
    else if (MaintenanceMode && m_connection->HasProfile(448))
        m_connection->UserProfile = 192;
    // Login puts these two into the parameters of the real connection; they come from the same row
    // as the profile.
    m_connection->DBUser = m_query->FieldByName(QStringLiteral("sYUqzLogin"))->AsString().trimmed();
    m_connection->DBPassword = Unscramble(m_query->FieldByName(QStringLiteral("sYUqzPwd"))->AsString());
}

// Compares the database's version with the one the program requires, updating the database when
// allowed, and then the program's version with the one registered for the application. Either part
// can be switched off by its flag.
void TQzUserInfo::CheckVersions()
{
    const QueryCloser closer{*m_query};
    OpenQuery(QStringLiteral(
                  "SELECT TYVer.iYVerMaj, TYVer.iYVerMin, TYVer.iYVerRel FROM TYVer_Versione TYVer WHERE "
                  "(TYVer.iYVerMaj = (SELECT MAX(TYVer1.iYVerMaj) FROM TYVer_Versione TYVer1))   AND (TYVer.iYVerMin "
                  "= (SELECT MAX(TYVer2.iYVerMin) FROM TYVer_Versione TYVer2                          WHERE "
                  "TYVer2.iYVerMaj = TYVer.iYVerMaj))   AND (TYVer.iYVerRel = (SELECT MAX(TYVer3.iYVerRel) FROM "
                  "TYVer_Versione TYVer3                          WHERE TYVer3.iYVerMaj = TYVer.iYVerMaj AND "
                  "TYVer3.iYVerMin = TYVer.iYVerMin))"),
              {});
    if (m_query->Eof())
        throw EQzConnectionError(QStringLiteral("Release norvadatabase non trovata"), 7);
    // Reads the first three fields by position from whichever query is open. Both queries here
    // select major, minor and release in that order, and must keep doing so.
    const auto dotted = [this] {
        return QStringLiteral("%1.%2.%3")
            .arg(m_query->Field(0)->AsInteger())
            .arg(m_query->Field(1)->AsInteger())
            .arg(m_query->Field(2)->AsInteger());
    };
    const QString database = PadVersion(dotted());
    const QString required = PadVersion(m_connection->DBVersion);
    if (m_connection->CheckAlignDBVersion) {
        // With "020513" required, "020412" is updated, "020600" is accepted as newer within the
        // same major version, and "030000" is refused below with number 10.
        if (database < required) {
            // A profile lowered to 192 during maintenance lacks bits 256 and 512 of this mask, so
            // such a user cannot start an update.
            if (!m_connection->HasProfile(960))
                throw EQzConnectionError(QStringLiteral("Utente non abilitato ad aggiornare il DB"), 9);
            m_connection->DoBeforeAlignDBVersion(m_service.get(), database, required);
            // What the service connection read so far is committed before the module works on the database.
            if (m_service->InTransaction())
                m_service->Commit(m_service->TransactionDesc());
            const auto failed = [this] {
                return EQzConnectionError(QStringLiteral("Operazione di allineamento NON TERMINATA CORRETTAMENTE"), 0);
            };
            try {
                m_connection->AlignDBVersion(m_service.get(), database, required);
            } catch (...) {
                // A negative AlignResult outweighs the module's own exception: the user gets the
                // general message that the update did not finish. Other exceptions pass through
                // unchanged.
                if (m_connection->AlignResult < 0)
                    throw failed();
                throw;
            }
            if (m_connection->AlignResult < 0)
                throw failed();
            m_connection->DoAfterAlignDBVersion();
        } else if (database.left(2) != required.left(2)) {
            throw EQzConnectionError(
                QStringLiteral("La Suite %1 del database non permette l'avvio del programma che richiede la release %2 "
                               "del DB")
                    .arg(database.left(2), m_connection->DBVersion),
                10);
        }
    }
    if (m_connection->CodAppl.isEmpty() || !m_connection->CheckApplicationVersion)
        return;
    OpenQuery(QStringLiteral("SELECT TYApp.iYAppVerMaj, TYApp.iYAppVerMin, TYApp.iYAppVerRel FROM TYApp_Application "
                             "TYApp WHERE TYApp.sYAppCod = :sYAppCod"),
              {{QStringLiteral("sYAppCod"), m_connection->CodAppl}});
    if (m_query->Eof())
        throw EQzConnectionError(QStringLiteral("Release norvadatabase non trovata"), 7);
    const QString registered = dotted();
    // The registered version is a minimum: an equal or newer program goes on. The message shows
    // the dotted form, since the padded one is only for comparing.
    if (IsProgramOlder(PadVersion(registered)))
        throw EQzConnectionError(
            QStringLiteral("E' necessaria la versione %1 o successiva per procedere.\r\nAggiornare il programma.")
                .arg(registered),
            0);
}

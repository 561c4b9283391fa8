/*
 * Sets up what a login needs, from the configuration files to the user rows, and leaves the
 * framework started with a connection that the test opens itself. Two connections share one
 * database: admin fills and checks the tables directly, while the one under test goes through the
 * framework's login. A test usually calls Preset, then Open, which turns the outcome into a
 * number, and then looks at the effects with CurrentUser, LastAccess or Value. The order in SetUp
 * matters, since the connections file needs the database's file name and the rows need the schema.
 */
#pragma once
// Logins on a database of this test process: an installation with the image library, the drivers file naming the
// service account QZSERV in scrambled numeric text, the connection "Scuola" on the database file, and users,
// profiles, status and versions filled through an administrator's connection.
#include "ShellFixture.h"

#include "framework/QzCSQLConnection.h"
#include "framework/QzFLogin.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUMessages.h"
#include "framework/QzUStart.h"
#include "framework/QzUStrFunc.h"
#include "platform/FormatSettings.h"
#include "platform/VersionInfo.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"
#include "tests/support/FirebirdDatabase.h"
#include "tests/support/TestHelpers.h"

#include <QDir>
#include <QFile>

#include <memory>

class LoginTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallBuiltLibrary();
        ASSERT_TRUE(QDir().mkpath(EtcDir()));
        WriteFile(EtcDir() + QStringLiteral("DBXDrivers.xml"), DriversFile());
        db = std::make_unique<TestSupport::FirebirdDatabase>();
        // ConnectionsFile asks db for its file name, so db must exist by now, though Create fills
        // the database only further down.
        WriteFile(EtcDir() + QStringLiteral("DBXConnections.xml"), ConnectionsFile());
        admin = std::make_unique<TSQLConnection>();
        admin->LoginPrompt = false;
        db->Create(*admin, TestSupport::LoginTestSchema());
        // Works through admin, so it can run only after Create has set up the schema on that
        // connection.
        FillUsers();
        VersionInfo::SetProgramBlock(
            {{VersionInfo::StringPath(QStringLiteral("FileVersion")), QStringLiteral("2.0.3.7")}});
        QzFramework::Start();  // the login window enters the class registry
        connection = std::make_unique<TQzSQLConnection>();
        connection->CodAppl = QStringLiteral("TVR");
    }
    void TearDown() override
    {
        // The connection under test goes first, while the framework is still started; admin
        // follows, and db goes after both, so neither connection outlives the database.
        connection.reset();
        QzFramework::Stop();
        QzDBUtil::Finalize();
        admin.reset();
        db.reset();
        VersionInfo::Reset();
        ShellTest::TearDown();
    }

public:
    QString EtcDir() const { return MainDir() + QStringLiteral("ETC/"); }

    static void WriteFile(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(text);
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        // A file that can't be opened gives an empty array, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The text as the drivers file keeps a service account: the text whose scrambling is the clear text, each
    // byte as three digits.
    static QByteArray NumericText(const QString& plain)
    {
        // The fixed width lets a reader cut the text in threes without separators: byte 7 becomes
        // 007 and byte 65 becomes 065. Without the cast to unsigned char, a byte above 127 would
        // come out as a negative number where char is signed.
        QByteArray digits;
        for (char c : UnscrambleString(plain.toLatin1(), QzConnectionKey))
            digits += QByteArray::number(static_cast<unsigned char>(c)).rightJustified(3, '0');
        return digits;
    }

    // Only the Interbase driver carries ConnectUser and ConnectPw, both written by NumericText;
    // the Oracle entry has neither.
    static QByteArray DriversFile()
    {
        return QByteArray("<?xml version=\"1.0\"?>\r\n<Drivers>\r\n"
                          "  <Driver Name=\"Interbase\" Port=\"3050\" GetDriverFunc=\"getSQLDriverINTERBASE\" "
                          "LibraryName=\"dbxint30.dll\" VendorLib=\"libfbclient.so.2\" ConnectUser=\"")
               + NumericText(QStringLiteral("QZSERV")) + "\" ConnectPw=\"" + NumericText(QStringLiteral("servizio"))
               + "\">\r\n    <Params><Param Name=\"Dialect\" Value=\"3\"/><Param Name=\"HostCheck\" Value=\"\"/>"
                 "</Params>\r\n  </Driver>\r\n"
                 "  <Driver Name=\"Oracle\" Port=\"1521\" VendorLib=\"libnessunoracle.so.9\">\r\n"
                 "    <Params><Param Name=\"Server\" Value=\"orcl\"/></Params>\r\n  </Driver>\r\n</Drivers>\r\n";
    }

    // The file name stands inside a quoted XML attribute, so it is escaped: an ampersand in the
    // path becomes &amp; and the document stays well formed. "Scuola" leads to the database that
    // admin fills, and each connection's driver name must match an entry of DriversFile.
    QByteArray ConnectionsFile() const
    {
        return QByteArray("<?xml version=\"1.0\"?>\r\n<Connections>\r\n  <LastConnection Name=\"Scuola\"/>\r\n"
                          "  <LastLoginUser Name=\"\"/>\r\n"
                          "  <Connection Name=\"Scuola\"><Driver Name=\"Interbase\"><Params><Param Name=\"Database\" "
                          "Value=\"")
               + db->FileName().toHtmlEscaped().toUtf8() + "\"/><Param Name=\"HostCheck\" Value=\"\"/>"
               "</Params></Driver></Connection>\r\n"
               "  <Connection Name=\"Ufficio\"><Driver Name=\"Oracle\"><Params><Param Name=\"Server\" Value=\"orcl\"/>"
               "</Params></Driver></Connection>\r\n</Connections>\r\n";
    }

    // FillUsers stores this digest in SYUSRPWD instead of the clear password, so the key and the
    // other arguments must be those the login check uses, or no password would match.
    static QString Digest(const QString& password)
    {
        return KeyedDigest(password, QString::fromLatin1(kQzDefaultDigestKey), 16, QStringLiteral("A"),
                           QStringLiteral("Z"));
    }

    void Exec(const QString& sql) { admin->ExecuteDirect(sql); }
    // Each value is bound as text, whatever type the QVariant holds. Binding also lets a login
    // such as D'Amico through, whose apostrophe would end the literal if it were pasted into the
    // SQL.
    void Exec(const QString& sql, const QList<std::pair<QString, QVariant>>& params)
    {
        TSQLQuery q;
        q.SetSQLConnection(admin.get());
        q.SetSQL(sql);
        for (const auto& [name, value] : params)
            q.Params().ParamByName(name).SetAsString(value.toString());
        q.ExecSQL();
    }
    // Gives the first column of the first row, trimmed of padding. "-" stands both for no row and
    // for NULL, so a test that must tell them apart needs a count; an empty text comes back empty.
    QString Value(const QString& sql)
    {
        TSQLQuery q;
        q.SetSQLConnection(admin.get());
        q.SetSQL(sql);
        q.Open();
        return q.Eof() || q.Field(0)->IsNull() ? QStringLiteral("-") : q.Field(0)->AsString().trimmed();
    }

    // Users (password = login in lower case, but "D'Amico" "amico"), the statuses ON_LINE, MAINTENANC and OFFLINE
    // with the database on line, the application TVR at 2.0.0, the database at 1.2.0 and the profiles Docente
    // (448), Segreteria (960) and Dirigente (4032) with their accounts.
    void FillUsers()
    {
        // BIANCHI, ADMIN and admin are not enabled. The last two differ only in case, so only a
        // case-sensitive match tells them apart. In the links further down NERI has no profile at
        // all, while GIALLI has two.
        const struct {
            int id;
            const char* login;
            const char* password;
            int enabled;
        } users[] = {
            {1, "MROSSI", "mrossi", 1}, {2, "D'Amico", "amico", 1}, {3, "BIANCHI", "bianchi", 0},
            {4, "VERDI", "verdi", 1},   {5, "NERI", "neri", 1},     {6, "GIALLI", "gialli", 1},
            {7, "ADMIN", "admin", 0},   {8, "admin", "admin", 0},
        };
        // DYUSRMODPWD is counted back from the server's current date, so it is 100 days old on
        // whatever day the test runs: measured from it, a limit of 90 days has passed and one of
        // 120 has not.
        for (const auto& u : users)
            Exec(QStringLiteral("INSERT INTO TYUSR_USER (IYUSRID, SYUSRLOGIN, SYUSRPWD, LYUSRABIL, DYUSRMODPWD) "
                                "VALUES (%1, :L, :P, %2, DATEADD(-100 DAY TO CURRENT_DATE))")
                     .arg(u.id)
                     .arg(u.enabled),
                 {{QStringLiteral("L"), QString::fromUtf8(u.login)},
                  {QStringLiteral("P"), Digest(QString::fromUtf8(u.password))}});
        Exec(QStringLiteral("INSERT INTO TYADS_QZDASTATUS VALUES (1, 'ON_LINE')"));
        Exec(QStringLiteral("INSERT INTO TYADS_QZDASTATUS VALUES (2, 'MAINTENANC')"));
        Exec(QStringLiteral("INSERT INTO TYADS_QZDASTATUS VALUES (3, 'OFFLINE')"));
        Exec(QStringLiteral("INSERT INTO TYCON_CONECT VALUES (1, 1)"));
        Exec(QStringLiteral("INSERT INTO TYAPP_APPLICATION VALUES (1, 'TVR', 'Tervalis', 2, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TYVER_VERSIONE (IYVERID, IYVERMAJ, IYVERMIN, IYVERREL) VALUES (1, 1, 2, 0)"));
        const struct {
            int id;
            const char* account;
            const char* password;
        } accounts[] = {{1, "QZDOCENTE", "doc"}, {2, "QZSEGRETERIA", "seg"}, {3, "QZDIRIGENTE", "dir"}};
        // As in NumericText, the stored text is the one whose scrambling gives the clear password,
        // but here it is kept as characters and not as digits.
        for (const auto& a : accounts)
            Exec(QStringLiteral("INSERT INTO TYUQZ_USERNORVA VALUES (%1, '%2', :P)").arg(a.id).arg(QLatin1String(a.account)),
                 {{QStringLiteral("P"), UnscrambleString(QString::fromLatin1(a.password), QzConnectionKey)}});
        // The last value is the id of an account inserted above, so Segreteria goes with account
        // 2, QZSEGRETERIA; changing the ids in one place means changing them in the other.
        Exec(QStringLiteral("INSERT INTO TYUPF_PROFILO VALUES (1, 'Docente', '448', 1)"));
        Exec(QStringLiteral("INSERT INTO TYUPF_PROFILO VALUES (2, 'Segreteria', '960', 2)"));
        Exec(QStringLiteral("INSERT INTO TYUPF_PROFILO VALUES (3, 'Dirigente', '4032', 3)"));
        const struct {
            const char* login;
            int profile;
        } links[] = {{"MROSSI", 1}, {"D'Amico", 1}, {"BIANCHI", 1}, {"VERDI", 1}, {"GIALLI", 1},
                     {"GIALLI", 2}, {"ADMIN", 1},   {"admin", 1}};
        // Raised before use, so the link rows get the ids 1 to 8 in the order of the list.
        int id = 0;
        for (const auto& l : links)
            Exec(QStringLiteral("INSERT INTO TYUAP_USERAPP VALUES (%1, :L, 'TVR', %2)").arg(++id).arg(l.profile),
                 {{QStringLiteral("L"), QString::fromUtf8(l.login)}});
    }

    // The user parameters document in the archive: the expiry switch and its days.
    void ArchiveUserParams(const char* expired, const char* days)
    {
        // Both texts go into one arg call, so a percent sign in the first can't be taken for the
        // place of the second. The document holds a single user, U_1, which corresponds to
        // MROSSI's id 1.
        const QString xml = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><UserMain><User Id=\"U_1\">"
                                           "<UserAppl Code=\"A_VRO\"><UserParam Name=\"VROP_ExpiredPwd\">%1</UserParam>"
                                           "<UserParam Name=\"VROP_NDayExpiredPwd\">%2</UserParam></UserAppl></User>"
                                           "</UserMain>")
                                .arg(QLatin1String(expired), QLatin1String(days));
        // The list row comes first because the document below belongs to list 1. Both rows have
        // fixed ids, so a test calls this once.
        Exec(QStringLiteral("INSERT INTO TYXLS_XMLLISTA VALUES (1, 'QZ_PARAMS')"));
        Exec(QStringLiteral("INSERT INTO TYXAR_XMLARCHIVIO VALUES (1, 'USER', 1, 0, 0, 1, :X)"),
             {{QStringLiteral("X"), xml}});
    }

    // The connection with connection, user and password preset (no login window).
    void Preset(const QString& user, const QString& password)
    {
        connection->SetUserConnName(QStringLiteral("Scuola"));
        connection->UserName = user;
        connection->UserPasswd = password;
    }

    // Opens the connection: -1 when it opened, -2 for a silent abort, the login error's code, or -3 for another
    // error (its message in `message`).
    int Open(QString* message = nullptr)
    {
        // The handlers run from the particular to the general: if Exception stood first, it would
        // also catch the abort and the login error, and both would return -3. The message is
        // written only for a login error or another error, so after -1 or -2 it still holds what
        // the caller put there.
        try {
            connection->Open();
            return -1;
        } catch (const EAbort&) {
            return -2;
        } catch (const EQzConnectionError& e) {
            if (message)
                *message = e.Message();
            return e.ErrorCode();
        } catch (const Exception& e) {
            if (message)
                *message = e.Message();
            return -3;
        }
    }

    // The database account the connection works as.
    QString CurrentUser()
    {
        // Asks the server through the connection under test, not through admin, so the answer is
        // the account that login really ended with. RDB$DATABASE has exactly one row, which makes
        // it fit for selecting a single value.
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
        q.Open();
        return q.Field(0)->AsString().trimmed();
    }

    // Reads through admin, so it sees only what the connection under test has committed. NULL
    // gives an invalid QDate, which tells a user with no recorded access from one with a date.
    QDate LastAccess(const QString& login)
    {
        TSQLQuery q;
        q.SetSQLConnection(admin.get());
        q.SetSQL(QStringLiteral("SELECT DYUSRLASTACCESS FROM TYUSR_USER WHERE SYUSRLOGIN = :L"));
        q.Params().ParamByName(QStringLiteral("L")).SetAsString(login);
        q.Open();
        return q.Field(0)->IsNull() ? QDate() : QDateFromDateTime(q.Field(0)->AsDateTime());
    }

    // Declared before both connections because members are destroyed in reverse order, which
    // leaves the database for last here too.
    std::unique_ptr<TestSupport::FirebirdDatabase> db;
    std::unique_ptr<TSQLConnection> admin;
    std::unique_ptr<TQzSQLConnection> connection;
};

// Logins on a real database file: the user's password, status, profiles and versions checked through the service
// account, the connection then opened as the chosen profile's database account; every failure leaves it closed.
#include "LoginFixture.h"

#include "framework/QzFConnPrf.h"
#include "framework/QzUConnParams.h"
#include "framework/QzUFormClasses.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Cursor.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// The recorder's callback stands in for the user: it runs when the login window opens modally,
// types and clicks, and its return value becomes the window's modal result. The checks after Open
// then compare what the window gathered with what the database reports.
TEST_F(LoginTest, TheLoginWindowLogsInAsTheProfileAccount)
{
    TestSupport::ModalRunRecorder runs;
    runs.Drive([&](QObject* window) {
        auto* login = qobject_cast<TfmQzLogin*>(window);
        EXPECT_NE(login, nullptr);
        // The expectation above does not stop the callback, so a wrong window is answered with 2,
        // which ends the login as aborted.
        if (!login)
            return 2;
        login->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(login));
        EXPECT_EQ(login->cbConnections->currentText(), QStringLiteral("Scuola"));
        // The connect button stays disabled until user and password have been typed.
        EXPECT_FALSE(login->buConnect->isEnabled());
        QTest::keyClicks(login->edUserName, QStringLiteral("MROSSI"));
        QTest::keyClicks(login->edPassword, QStringLiteral("mrossi"));
        EXPECT_TRUE(login->buConnect->isEnabled());
        QTest::mouseClick(login->buConnect, Qt::LeftButton);
        // A window still visible means the click did not complete the login; 0 then stands for no
        // result.
        return login->isVisible() ? 0 : login->result();
    });
    // Open reports -1 for success, a login error's code from 0 up, -2 for a silent abort and -3
    // for other errors.
    EXPECT_EQ(Open(), -1);
    EXPECT_EQ(runs.Classes(), QList<QString>{QStringLiteral("TfmQzLogin")});
    ASSERT_TRUE(connection->Connected());
    EXPECT_EQ(connection->UserName, QStringLiteral("MROSSI"));
    EXPECT_EQ(connection->UserProfile, 448);
    EXPECT_EQ(connection->DBUser, QStringLiteral("QZDOCENTE"));
    EXPECT_EQ(connection->DBPassword, QStringLiteral("doc"));
    // The database itself is asked who is connected: the session belongs to the profile's account,
    // while UserName keeps the person who logged in.
    EXPECT_EQ(CurrentUser(), QStringLiteral("QZDOCENTE"));
    EXPECT_TRUE(connection->LoginPrompt);  // off only while connecting
    EXPECT_EQ(LastAccess(QStringLiteral("MROSSI")), QDate::currentDate());
    EXPECT_EQ(connection->Connections().GetLastLoginUser(), QStringLiteral("MROSSI"));
}

// The service account is the drivers file's numeric text, unscrambled.
TEST_F(LoginTest, TheServiceConnectionTakesTheDriversAccount)
{
    Preset(QStringLiteral("MROSSI"), QStringLiteral("mrossi"));
    TQzUserInfo info(connection.get());
    // The service connection's parameters are examined after LoadFrom without opening it: same
    // database file as the main connection, but its own account.
    info.LoadFrom();
    const TStringList& params = info.ServiceConnection().Params();
    EXPECT_EQ(params.Values(QStringLiteral("USER_NAME")), QStringLiteral("QZSERV"));
    EXPECT_EQ(params.Values(QStringLiteral("PASSWORD")), QStringLiteral("servizio"));
    EXPECT_EQ(params.Values(QStringLiteral("Database")), db->FileName());
    EXPECT_EQ(info.ServiceConnection().DriverName, QStringLiteral("Interbase"));
    EXPECT_EQ(info.ServiceConnection().VendorLib, QStringLiteral("libfbclient.so.2"));
}

// The cases share one database and run in order. In status 2 the login succeeds with a reduced
// profile: 448 becomes 192, losing the bit 256, and one warning is shown. The name with an
// apostrophe must pass through the login and the last access update intact.
TEST_F(LoginTest, UsersWhoLogIn)
{
    const struct {
        const char* user;
        const char* password;
        int status;
        int profile;
        const char* account;
        const char* warning;
    } cases[] = {
        {"MROSSI", "mrossi", 1, 448, "QZDOCENTE", ""},
        {"D'Amico", "amico", 1, 448, "QZDOCENTE", ""},
        // The administrator: its own password, no enabled check, the administrator's profile.
        {"ADMIN", "admin", 1, 1984, "QZDOCENTE", ""},
        {"MROSSI", "mrossi", 2, 192, "QZDOCENTE",
         "Il Database è in MANUTENZIONE. Consentito l'accesso in SOLA LETTURA\r\nPer ulteriori informazioni "
         "contattare l'amministratore RORODIZOV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        Exec(QStringLiteral("UPDATE TYCON_CONECT SET IYADSID = %1").arg(c.status));
        // A fresh connection for each case, since a profile left from the previous login would
        // narrow the next choice.
        connection = std::make_unique<TQzSQLConnection>();
        connection->CodAppl = QStringLiteral("TVR");
        Preset(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        TestSupport::MessageBoxRecorder boxes;
        QString message;
        ASSERT_EQ(Open(&message), -1) << message.toStdString();
        EXPECT_EQ(connection->UserProfile, c.profile);
        EXPECT_EQ(CurrentUser(), QString::fromLatin1(c.account));
        EXPECT_EQ(LastAccess(QString::fromUtf8(c.user)), QDate::currentDate());
        // An empty warning in the table means that no box may appear at all.
        if (*c.warning) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, QString::fromUtf8(c.warning));
            EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Warning);
        } else {
            EXPECT_EQ(boxes.Count(), 0);
        }
    }
}

// Each row may first alter the database through its setup, then expects the error code, the
// message and a closed connection. A wrong password and an unknown user give the same answer, and
// a missing status row is refused with the same code 4 as the off line status, its status text
// left empty.
TEST_F(LoginTest, RefusedLoginsLeaveTheConnectionClosed)
{
    const struct {
        const char* name;
        const char* user;
        const char* password;
        std::function<void(LoginTest&)> setup;
        int code;
        const char* message;
    } cases[] = {
        {"wrong password", "MROSSI", "sbagliata", nullptr, 5, "Utente o password errati"},
        {"unknown user", "NESSUNO", "mrossi", nullptr, 5, "Utente o password errati"},
        {"administrator's password for another user", "MROSSI", "admin", nullptr, 5, "Utente o password errati"},
        {"disabled", "BIANCHI", "bianchi", nullptr, 11, "Utente disabilitato: contattare l'amministratore"},
        {"\"admin\" is no administrator", "admin", "admin", nullptr, 11,
         "Utente disabilitato: contattare l'amministratore"},
        {"expired", "VERDI", "verdi", [](LoginTest& t) { t.ArchiveUserParams("1", "90"); }, 12,
         "Password scaduta: contattare l'amministratore"},
        {"no profile", "NERI", "neri", nullptr, 6, "Applicazione Tervalis non assegnata all'utente NERI"},
        {"off line", "MROSSI", "mrossi", [](LoginTest& t) { t.Exec(QStringLiteral("UPDATE TYCON_CONECT SET IYADSID = 3")); },
         4, "DataBase Status: OFFLINE Connessione impossibile"},
        {"no status", "MROSSI", "mrossi", [](LoginTest& t) { t.Exec(QStringLiteral("DELETE FROM TYCON_CONECT")); },
         4, "DataBase Status:  Connessione impossibile"},
        {"no database version", "MROSSI", "mrossi",
         [](LoginTest& t) { t.Exec(QStringLiteral("DELETE FROM TYVER_VERSIONE")); }, 7,
         "Release norvadatabase non trovata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty std::function would throw when called, and most rows need no setup.
        if (c.setup)
            c.setup(*this);
        connection = std::make_unique<TQzSQLConnection>();
        connection->CodAppl = QStringLiteral("TVR");
        Preset(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        QString message;
        // Expectations only in this loop body: a failing row still reaches the statements that
        // restore the database for the next one.
        EXPECT_EQ(Open(&message), c.code);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_FALSE(connection->Connected());
        EXPECT_TRUE(connection->LoginPrompt);
        // A null date shows that a refused login records no last access.
        EXPECT_EQ(LastAccess(QString::fromUtf8(c.user)), QDate());
        // Back to the fixture's database.
        Exec(QStringLiteral("DELETE FROM TYXAR_XMLARCHIVIO"));
        Exec(QStringLiteral("DELETE FROM TYXLS_XMLLISTA"));
        // Restores the row whether the setup changed it or deleted it; a plain UPDATE would do
        // nothing after a DELETE.
        Exec(QStringLiteral("UPDATE OR INSERT INTO TYCON_CONECT VALUES (1, 1) MATCHING (IYCONNID)"));
        Exec(QStringLiteral("UPDATE OR INSERT INTO TYVER_VERSIONE (IYVERID, IYVERMAJ, IYVERMIN, IYVERREL) "
                            "VALUES (1, 1, 2, 0) MATCHING (IYVERID)"));
    }
}

// Expiry counts from the last password change: within the days, or with the switch off, the user logs in.
TEST_F(LoginTest, PasswordExpiryFollowsTheUserParameters)
{
    // The pair 99 and 100 fixes the limit: a password as old as the allowed days is still
    // accepted, and one day less gives code 12. With the switch at 0, even 10 days do not matter.
    const struct {
        const char* expired;
        const char* days;
        int result;
    } cases[] = {{"1", "90", 12}, {"1", "120", -1}, {"0", "10", -1}, {"1", "99", 12}, {"1", "100", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expired << " " << c.days);
        // The parameters archived by the previous case must go first, so that only the new ones
        // apply.
        Exec(QStringLiteral("DELETE FROM TYXAR_XMLARCHIVIO"));
        Exec(QStringLiteral("DELETE FROM TYXLS_XMLLISTA"));
        ArchiveUserParams(c.expired, c.days);
        connection = std::make_unique<TQzSQLConnection>();
        connection->CodAppl = QStringLiteral("TVR");
        Preset(QStringLiteral("VERDI"), QStringLiteral("verdi"));
        EXPECT_EQ(Open(), c.result);
    }
}

// Three opens on one connection with the same preset user: the second profile is picked in the
// window, then the window is cancelled, then a preset profile makes it unnecessary.
TEST_F(LoginTest, TwoProfilesAreChosenInTheProfileWindow)
{
    TestSupport::MessageBoxRecorder boxes;
    QStringList offered;
    int chosen = -1;
    TestSupport::ModalRunRecorder runs;
    // The second profile chosen.
    runs.Drive([&](QObject* window) {
        auto* choice = qobject_cast<TfmQzConnPrf*>(window);
        EXPECT_NE(choice, nullptr);
        if (!choice)
            return 2;
        choice->show();
        for (int i = 0; i < choice->lbProfile->count(); ++i)
            offered.append(choice->lbProfile->item(i)->text());
        EXPECT_EQ(choice->ProfileIndex(), 0);
        QTest::keyClick(choice->lbProfile, Qt::Key_Down);
        chosen = choice->ProfileIndex();
        QTest::mouseClick(choice->buOK, Qt::LeftButton);
        return choice->result();
    });
    Preset(QStringLiteral("GIALLI"), QStringLiteral("gialli"));
    ASSERT_EQ(Open(), -1);
    ASSERT_EQ(chosen, 1);
    // The order of the rows is not fixed, so the offered names are sorted before comparing.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Docente"), QStringLiteral("Segreteria")}));
    // Whichever order the database gave, the profile is the one at the chosen place.
    const bool segreteria = connection->UserProfile == 960;
    EXPECT_TRUE(segreteria || connection->UserProfile == 448) << connection->UserProfile;
    EXPECT_EQ(CurrentUser(), segreteria ? QStringLiteral("QZSEGRETERIA") : QStringLiteral("QZDOCENTE"));
    // Closed here so that the next Open goes through the whole login again.
    connection->Close();

    // Annulla: a silent abort, the connection closed.
    runs.Drive([&](QObject* window) {
        auto* choice = qobject_cast<TfmQzConnPrf*>(window);
        choice->show();
        QTest::mouseClick(choice->buCancel, Qt::LeftButton);
        return choice->result();
    });
    // The first login left its profile in UserProfile; unless it is cleared, only that one would
    // be offered and the window to cancel would not appear.
    connection->UserProfile = 0;
    EXPECT_EQ(Open(), -2);
    EXPECT_FALSE(connection->Connected());
    EXPECT_EQ(boxes.Count(), 0);

    // A profile preset before the connect offers only that profile: no window.
    connection->UserProfile = 960;
    ASSERT_EQ(Open(), -1);
    // Still the two windows from above, so the third login opened none.
    EXPECT_EQ(runs.Count(), 2);
    EXPECT_EQ(CurrentUser(), QStringLiteral("QZSEGRETERIA"));
}

// Database and required versions are compared as padded text. 1.2.0 gives 010200, newer than
// 010000 with the same first part, and passes; 2.0.0 has a later first part and stops with 10;
// 0.9.9 gives 000909 and needs an alignment, which asks for profile 960. In the three-digit case
// 100 is cut to 10 and equals the required 10. The registered program version is a separate check:
// 2.0.3 passes, 2.1.0 is refused.
TEST_F(LoginTest, DatabaseAndProgramVersions)
{
    const QString alignLog = MainDir() + QStringLiteral("VAR/LOG/align.txt");
    const QString resultFile = MainDir() + QStringLiteral("ETC/DBSCRIPT/result.txt");
    // The alignment module's log and its prepared result live in these directories, which must
    // exist before either file is written.
    ASSERT_TRUE(QDir().mkpath(MainDir() + QStringLiteral("VAR/LOG")));
    ASSERT_TRUE(QDir().mkpath(MainDir() + QStringLiteral("ETC/DBSCRIPT")));
    const struct {
        const char* name;
        int major, minor, release;
        const char* required;
        const char* user;  // MROSSI 448, GIALLI with a preset 960
        const char* moduleResult;  // none: no module installed
        const char* application;  // the registered program version
        int code;
        const char* message;
        const char* aligned;  // what the module was called with
    } cases[] = {
        {"newer, same suite", 1, 2, 0, "1.0.0", "MROSSI", nullptr, "2.0.0", -1, "", ""},
        {"equal", 1, 0, 0, "1.0.0", "MROSSI", nullptr, "2.0.3", -1, "", ""},
        {"later suite", 2, 0, 0, "1.0.0", "MROSSI", nullptr, "2.0.0", 10,
         "La Suite 02 del database non permette l'avvio del programma che richiede la release 1.0.0 del DB", ""},
        {"older without 960", 0, 9, 9, "1.0.0", "MROSSI", nullptr, "2.0.0", 9,
         "Utente non abilitato ad aggiornare il DB", ""},
        {"older, aligned", 0, 9, 9, "1.0.0", "GIALLI", "0", "2.0.0", -1, "", "000909|010000"},
        {"older, alignment failed", 0, 9, 9, "1.0.0", "GIALLI", "-1", "2.0.0", 0,
         "Operazione di allineamento NON TERMINATA CORRETTAMENTE", "000909|010000"},
        {"three-digit part", 100, 0, 0, "10.0.0", "MROSSI", nullptr, "2.0.0", -1, "", ""},
        {"older program", 1, 2, 0, "1.0.0", "MROSSI", nullptr, "2.1.0", 0,
         "E' necessaria la versione 2.1.0 o successiva per procedere.\r\nAggiornare il programma.", ""},
    };
    const QString module = LibDir() + QStringLiteral("KqzVDb60-2_0.so");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("UPDATE TYVER_VERSIONE SET IYVERMAJ = %1, IYVERMIN = %2, IYVERREL = %3")
                 .arg(c.major)
                 .arg(c.minor)
                 .arg(c.release));
        const QStringList app = QString::fromLatin1(c.application).split(u'.');
        Exec(QStringLiteral("UPDATE TYAPP_APPLICATION SET IYAPPVERMAJ = %1, IYAPPVERMIN = %2, IYAPPVERREL = %3")
                 .arg(app[0], app[1], app[2]));
        // The log and the module of the previous case are removed, so an empty log proves that no
        // alignment ran in this one.
        QFile::remove(alignLog);
        QFile::remove(module);
        if (c.moduleResult) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_ALIGN_MODULE), module));
            // The test module takes its answer from this file; the same number is expected in
            // AlignResult below.
            WriteFile(resultFile, c.moduleResult);
        }
        connection = std::make_unique<TQzSQLConnection>();
        connection->CodAppl = QStringLiteral("TVR");
        connection->DBVersion = QString::fromLatin1(c.required);
        QStringList events;
        // Runs before the module, with the service connection already open, hence the 1 in the
        // recorded text, and with both versions padded.
        connection->BeforeAlignDBVersion = [&](TSQLConnection* service, const QString& start, const QString& end) {
            events.append(QStringLiteral("before %1 %2 %3").arg(service->Connected()).arg(start, end));
        };
        connection->AfterAlignDBVersion = [&](QObject*) { events.append(QStringLiteral("after")); };
        Preset(QString::fromLatin1(c.user), QString::fromLatin1(c.user).toLower());
        // This user has two profiles; presetting 960 avoids the profile window and gives the right
        // to align.
        if (QLatin1String(c.user) == QLatin1String("GIALLI"))
            connection->UserProfile = 960;
        QString message;
        EXPECT_EQ(Open(&message), c.code) << message.toStdString();
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        EXPECT_EQ(connection->Connected(), c.code == -1);
        const QString called = QString::fromUtf8(ReadFile(alignLog));
        if (*c.aligned) {
            EXPECT_EQ(called, QStringLiteral("connection|Scuola|%1|KA|%2ETC/DBSCRIPT/|%2VAR/LOG/")
                                  .arg(QString::fromLatin1(c.aligned), MainDir()));
            // value(0) returns an empty text when no event came, where indexing would fail
            // outright.
            EXPECT_EQ(events.value(0), QStringLiteral("before 1 000909 010000"));
            // The after event follows a successful alignment only; with the module's result -1 the
            // list ends at the before event.
            EXPECT_EQ(events.size(), c.code == -1 ? 2 : 1);
            EXPECT_EQ(connection->AlignResult, QString::fromLatin1(c.moduleResult).toInt());
        } else {
            EXPECT_EQ(called, QString());
            EXPECT_TRUE(events.isEmpty());
        }
    }
}

// The older database calls for an alignment, but this test copies no module into the library
// directory. The failure is reported as -3, not as a login code, and the connection stays closed.
TEST_F(LoginTest, AnAlignmentModuleThatIsMissingIsNamed)
{
    Exec(QStringLiteral("UPDATE TYVER_VERSIONE SET IYVERMAJ = 0, IYVERMIN = 9, IYVERREL = 9"));
    Preset(QStringLiteral("GIALLI"), QStringLiteral("gialli"));
    // Without this profile the login would end earlier, with code 9, and the module would not be
    // looked for.
    connection->UserProfile = 960;
    QString message;
    EXPECT_EQ(Open(&message), -3);
    // Only the beginning is compared, as the message may go on after it.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Il modulo di allineamento KqzVDb60-2_0 non può essere caricato")))
        << message.toStdString();
    EXPECT_FALSE(connection->Connected());
}

// Three program arguments give connection, user and password; with two the login window asks.
TEST_F(LoginTest, ProgramArgumentsSkipTheWindow)
{
    TestSupport::ModalRunRecorder runs;
    // The first entry is the program's name, so this list carries just two arguments.
    CommandLine::Set({QStringLiteral("tervalis"), QStringLiteral("Scuola"), QStringLiteral("MROSSI")});
    runs.Answer(2);
    EXPECT_EQ(Open(), -2);
    EXPECT_EQ(runs.Classes(), QList<QString>{QStringLiteral("TfmQzLogin")});
    // The incomplete arguments are ignored altogether: the user name given there was not taken
    // over.
    EXPECT_EQ(connection->UserName, QString());

    CommandLine::Set({QStringLiteral("tervalis"), QStringLiteral("Scuola"), QStringLiteral("MROSSI"),
                      QStringLiteral("mrossi")});
    ASSERT_EQ(Open(), -1);
    // The count is unchanged since the cancelled login, so the complete arguments opened no
    // window.
    EXPECT_EQ(runs.Count(), 1);
    EXPECT_EQ(connection->UserConnName(), QStringLiteral("Scuola"));
    EXPECT_EQ(connection->UserName, QStringLiteral("MROSSI"));
    EXPECT_EQ(CurrentUser(), QStringLiteral("QZDOCENTE"));
}

// Each block ends the login at an earlier point than the user checks, on the same connection, so
// each one undoes or replaces the setting that stopped the one before.
TEST_F(LoginTest, WhatStopsTheConnectBeforeTheChecks)
{
    // OnLogin refusing: silent.
    Preset(QStringLiteral("MROSSI"), QStringLiteral("mrossi"));
    int calls = 0;
    connection->OnLogin = [&](TQzSQLConnection* database, TStringList& params, bool& canContinue) {
        ++calls;
        EXPECT_EQ(database, connection.get());
        EXPECT_EQ(params.Values(QStringLiteral("Database")), db->FileName());
        canContinue = false;
    };
    EXPECT_EQ(Open(), -2);
    // Shows that the -2 came from this handler, which ran once and saw the database parameter
    // already in place.
    EXPECT_EQ(calls, 1);
    connection->OnLogin = nullptr;

    // The login window's class: unregistered, or not a login window.
    TestSupport::ModalRunRecorder runs;
    // With user and password both preset the window is skipped; clearing the password forces the
    // login to create it.
    connection->UserPasswd.clear();
    connection->SetLoginForm(QStringLiteral("TfmNessuna"));
    QString message;
    EXPECT_EQ(Open(&message), -3);  // not a login error: a programming one
    EXPECT_EQ(message, QStringLiteral("Form non registrata"));
    // Registered and creatable, but a bare QWidget: this reaches the type check instead of the
    // lookup failure above.
    QzRegisterClass(QStringLiteral("TfmAltra"), [](QObject*) { return new QWidget; });
    connection->SetLoginForm(QStringLiteral("TfmAltra"));
    EXPECT_EQ(Open(&message), -3);
    EXPECT_EQ(message, QStringLiteral("Form non deriva da TfmQzLogin"));
    QzUnRegisterClass(QStringLiteral("TfmAltra"));
    // An empty name brings back the default window class.
    connection->SetLoginForm(QString());
    EXPECT_EQ(connection->LoginForm(), QStringLiteral("TfmQzLogin"));
    // Neither wrong class got as far as being run as a modal window.
    EXPECT_EQ(runs.Count(), 0);

    // A driver this platform does not serve.
    connection->SetUserConnName(QStringLiteral("Ufficio"));
    // The password is back, so the login needs no window and reaches the choice of driver.
    connection->UserPasswd = QStringLiteral("mrossi");
    EXPECT_EQ(Open(&message), 0);
    EXPECT_EQ(message, QStringLiteral("Il driver Oracle non è disponibile: questa installazione si collega solo a "
                                      "Firebird"));
    EXPECT_FALSE(connection->Connected());
}

// Without the login prompt the connection opens as the platform's does: no window, no checks, no last access.
TEST_F(LoginTest, WithoutLoginPromptNothingIsChecked)
{
    connection->LoginPrompt = false;
    // A full set of arguments that would name another connection and user if they were read; the
    // empty UserConnName below shows that they were not.
    CommandLine::Set({QStringLiteral("tervalis"), QStringLiteral("Ufficio"), QStringLiteral("X"), QStringLiteral("Y")});
    db->Configure(*connection);
    ASSERT_EQ(Open(), -1);
    // The account comes straight from the configured parameters, with no switch to a profile's
    // account.
    EXPECT_EQ(CurrentUser(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(connection->UserConnName(), QString());
    EXPECT_EQ(connection->UserProfile, 0);
}

// A host to probe: the driver's port on it must answer.
TEST_F(LoginTest, TheServerIsProbedBeforeTheChecks)
{
    Preset(QStringLiteral("MROSSI"), QStringLiteral("mrossi"));
    // This parameter gives the host to probe. The address only reaches the replaced connect below,
    // so no real port has to be open.
    connection->Params().SetValues(QStringLiteral("HostCheck"), QStringLiteral("127.0.0.1"));
    QList<std::pair<QString, int>> probed;
    const TQzTcpServiceInfo::TConnect previous =
        TQzTcpServiceInfo::SetConnect([&](const QString& host, int port, int, QString&) {
            EXPECT_EQ(Cursors::Current(), Qt::WaitCursor);
            probed.append({host, port});
            // The first call refuses, later ones return -1, which means connected.
            return probed.size() == 1 ? int(QAbstractSocket::ConnectionRefusedError) : -1;
        });
    QString message;
    EXPECT_EQ(Open(&message), 3);
    EXPECT_EQ(message, QStringLiteral("Connesione rifiutata Host: 127.0.0.1 alla porta 3050"));
    // The refusal leaves the connection usable: the same preset user logs in without further
    // setup.
    EXPECT_EQ(Open(), -1);
    // Two entries for two opens: one probe each, on Firebird's usual port.
    EXPECT_EQ(probed, (QList<std::pair<QString, int>>{{QStringLiteral("127.0.0.1"), 3050},
                                                      {QStringLiteral("127.0.0.1"), 3050}}));
    TQzTcpServiceInfo::SetConnect(previous);
    // The wait cursor seen during the probe is gone after both the refused and the successful
    // open.
    EXPECT_EQ(Cursors::Current(), Qt::ArrowCursor);
}

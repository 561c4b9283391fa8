// The login window as the user works it: "Connetti" enabled only with a password and a connection, the last user
// kept only on OK and the last connection on every change, the named connections added, configured, renamed and
// removed on the other two pages. With TERVALIS_SCREENSHOT_DIR naming a folder the pages' pictures are kept there.
#include "ShellFixture.h"

#include "LoginFixture.h"
#include "framework/QzUConnParams.h"
#include "framework/QzUMessages.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The login window on the definition files alone: no database is opened.
class LoginWindowTest : public ShellTest {
protected:
    // Runs for each test: the built image library goes in first, then the driver and connection
    // files, since a login window takes its images as it is created and its names from these
    // files.
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallBuiltLibrary();
        ASSERT_TRUE(QDir().mkpath(MainDir() + QStringLiteral("ETC")));
        LoginTest::WriteFile(MainDir() + QStringLiteral("ETC/DBXDrivers.xml"), LoginTest::DriversFile());
        // The tests count on this content: Scuola on Interbase comes before Ufficio on Oracle,
        // Scuola is the last connection and MROSSI the last user. A change of order or name here
        // breaks the lists and rows expected below.
        LoginTest::WriteFile(MainDir() + QStringLiteral("ETC/DBXConnections.xml"),
                             "<?xml version=\"1.0\"?>\r\n<Connections>\r\n  <LastConnection Name=\"Scuola\"/>\r\n"
                             "  <LastLoginUser Name=\"MROSSI\"/>\r\n"
                             "  <Connection Name=\"Scuola\"><Driver Name=\"Interbase\"><Params>"
                             "<Param Name=\"Database\" Value=\"scuola.fdb\"/></Params></Driver></Connection>\r\n"
                             "  <Connection Name=\"Ufficio\"><Driver Name=\"Oracle\"><Params>"
                             "<Param Name=\"Server\" Value=\"orcl\"/></Params></Driver></Connection>\r\n"
                             "</Connections>\r\n");
    }
    // The window goes before the base tear-down. A test that deletes its window and makes no other
    // must set the pointer to null, or it would be deleted twice here; with null the delete does
    // nothing.
    void TearDown() override
    {
        delete window;
        FlushDeletes();
        ShellTest::TearDown();
    }

    // Leaves the fixture as owner: with SetFreeOnClose(false) the window outlives its own closing,
    // so a test can still ask it for the user name and password after Run returns. Init comes last
    // and binds the connection the names are read from.
    TfmQzLogin* Create()
    {
        window = QzCreateForm<TfmQzLogin>();
        window->SetFreeOnClose(false);
        window->Init(&connection);
        return window;
    }
    // Runs the window; `act` drives it while it is shown.
    int Run(const std::function<void(TfmQzLogin&)>& act)
    {
        // The driver has to be in place before ShowModal is called, because it is what shows the
        // window and works it. Waiting for exposure lets `act` send keys and clicks to a window
        // that is really on screen.
        TestSupport::ModalRunRecorder runs;
        runs.Drive([&](QObject*) {
            window->show();
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            act(*window);
            // An `act` that leaves the window open yields 0; otherwise the window's own result is
            // handed on, 2 after Escape and 1 after Enter in the tests below.
            return window->isVisible() ? 0 : window->result();
        });
        return window->ShowModal();
    }

    // Reads the stored definitions and not the window, so comparing it with Items() tells whether
    // what is shown and what is stored agree.
    QStringList Names() { return connection.Connections().GetConnectionNames(); }
    QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
        return items;
    }
    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    }
    // Commits the value cell of the parameter as the user would: F2, the text replaced, Enter.
    static void EditParam(TfmQzLogin& w, const QString& name, const QString& value)
    {
        // Column 0 holds the parameter's name and column 1 its value. The first row of that name
        // is edited and the method returns; running out of rows is reported as a failure.
        for (int row = 0; row < w.vleParams->rowCount(); ++row)
            if (w.vleParams->item(row, 0)->text() == name) {
                w.vleParams->setFocus();
                w.vleParams->setCurrentCell(row, 1);
                QTest::keyClick(w.vleParams, Qt::Key_F2);
                QWidget* editor = QApplication::focusWidget();
                // F2 should have opened an editor that took the focus. If the table itself still
                // had it, the keys below would go to the table and not into the cell.
                EXPECT_NE(editor, w.vleParams) << (editor ? editor->metaObject()->className() : "none");
                // Select all and delete, so that `value` replaces the old text instead of being
                // added to it. An empty `value` therefore commits an empty cell, which the
                // HostCheck step needs.
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(editor, Qt::Key_Delete);
                QTest::keyClicks(editor, value);
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();  // the editor goes
                return;
            }
        ADD_FAILURE() << "no parameter " << name.toStdString();
    }
    static QString Screenshot(const QString& name)
    {
        // Static, so the temporary folder lasts until the program ends and is shared by the
        // pictures. It lets the tests save, and check the saving, when no folder is named.
        static QTemporaryDir fallback;
        const QString folder = qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR")
                                   ? qEnvironmentVariable("TERVALIS_SCREENSHOT_DIR")
                                   : fallback.path();
        return folder + u'/' + name;
    }

    // One connection serves every window a test creates, so a second window starts from what the
    // first one stored.
    TQzSQLConnection connection;
    TfmQzLogin* window = nullptr;
};

// Each row gets a window of its own, because the fields and the button depend on the connection
// bound and on the last connection found when the window starts.
TEST_F(LoginWindowTest, ConnectNeedsAPasswordAndAConnection)
{
    // `edits` is the expected state of the user and password fields, `connect` that of the button.
    // The last row tells them apart: with a connection bound but "Sparita" not among the names,
    // the password can be typed and "Connetti" still stays disabled.
    const struct {
        const char* name;
        bool bound;
        const char* lastConnection;
        const char* password;
        bool edits;
        bool connect;
    } cases[] = {
        {"no connection bound", false, "Scuola", "x", false, false},
        {"no password", true, "Scuola", "", true, false},
        {"password and connection", true, "Scuola", "x", true, true},
        {"last connection gone", true, "Sparita", "x", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the window is created, so that the window finds it as its starting choice.
        connection.Connections().SetLastConnection(QString::fromLatin1(c.lastConnection));
        // Create() is not used here since it always calls Init, and the first row needs a window
        // without a connection.
        window = QzCreateForm<TfmQzLogin>();
        window->SetFreeOnClose(false);
        if (c.bound)
            window->Init(&connection);
        Run([&](TfmQzLogin& w) {
            QTest::keyClicks(w.edPassword, QString::fromLatin1(c.password));
            EXPECT_EQ(w.edUserName->isEnabled(), c.edits);
            EXPECT_EQ(w.edPassword->isEnabled(), c.edits);
            EXPECT_EQ(w.buConnect->isEnabled(), c.connect);
            // The window must be closed inside the callback, or Run would come back with it still
            // open.
            w.buCancel->click();
        });
        delete window;
        // Set to null because TearDown deletes `window` again after the last row.
        window = nullptr;
    }
}

// Two windows in turn on the same connection: the first is cancelled, the second confirmed, and
// the stored user and connection are compared after each.
TEST_F(LoginWindowTest, LastUserOnOkOnlyLastConnectionOnEveryChange)
{
    Create();
    const int cancelled = Run([&](TfmQzLogin& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Connessione al database"));
        EXPECT_EQ(w.edUserName->text(), QStringLiteral("MROSSI"));
        // The last user is already filled in, so the focus waits in the password field.
        EXPECT_EQ(QApplication::focusWidget(), w.edPassword);
        EXPECT_EQ(Items(w.cbConnections), (QStringList{QStringLiteral("Scuola"), QStringLiteral("Ufficio")}));
        EXPECT_EQ(w.cbConnections->currentText(), QStringLiteral("Scuola"));
        w.cbConnections->setFocus();
        QTest::keyClick(w.cbConnections, Qt::Key_Down);
        // One Down moves from Scuola to Ufficio, and the choice is stored at once, while the
        // window is still open.
        EXPECT_EQ(connection.Connections().GetLastConnection(), QStringLiteral("Ufficio"));
        w.edUserName->clear();
        QTest::keyClicks(w.edUserName, QStringLiteral("VERDI"));
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    // After Escape the typed VERDI is lost and MROSSI stays, while Ufficio stays stored although
    // the window was cancelled.
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(connection.Connections().GetLastLoginUser(), QStringLiteral("MROSSI"));
    EXPECT_EQ(connection.Connections().GetLastConnection(), QStringLiteral("Ufficio"));
    delete window;

    // The new window opens on Ufficio, the connection the cancelled one left behind.
    Create();
    const int ok = Run([&](TfmQzLogin& w) {
        EXPECT_EQ(w.cbConnections->currentText(), QStringLiteral("Ufficio"));
        w.edUserName->clear();
        // The apostrophe must come through unchanged, both in GetUserName and in the stored last
        // user.
        QTest::keyClicks(w.edUserName, QStringLiteral("D'Amico"));
        QTest::keyClicks(w.edPassword, QStringLiteral("amico"));
        // Enter in the password field confirms as the button would, and the result is 1.
        QTest::keyClick(w.edPassword, Qt::Key_Return);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(window->GetUserName(), QStringLiteral("D'Amico"));
    EXPECT_EQ(window->GetPassword(), QStringLiteral("amico"));
    EXPECT_EQ(window->ConnectionName(), QStringLiteral("Ufficio"));
    EXPECT_EQ(connection.Connections().GetLastLoginUser(), QStringLiteral("D'Amico"));
}

// A single run of the window, where each step starts from the list the one before left: Scuola,
// Ufficio; then Casa added; Ufficio renamed to Sede; Sede removed. Moving a step changes the rows
// and names expected after it.
TEST_F(LoginWindowTest, ConnectionsAreAddedConfiguredRenamedAndRemoved)
{
    Create();
    // Declared outside the run because its count is checked once the window has closed.
    TestSupport::MessageBoxRecorder boxes;
    Run([&](TfmQzLogin& w) {
        QTest::mouseClick(w.sbConfConnections, Qt::LeftButton);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Amministrazione origine dati"));
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsConnections);
        EXPECT_EQ(Items(w.lbConnections), (QStringList{QStringLiteral("Scuola"), QStringLiteral("Ufficio")}));
        EXPECT_EQ(w.lbConnections->currentRow(), 0);

        // A new connection: only drivers whose library is found; the empty host check becomes localhost.
        QTest::mouseClick(w.buAdd, Qt::LeftButton);
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsParams);
        EXPECT_EQ(Items(w.cbDrivers), QStringList{QStringLiteral("Interbase")});
        EXPECT_TRUE(w.cbDrivers->isEnabled());
        EXPECT_EQ(w.edConnName->text(), QStringLiteral("VirazOzuravar"));
        EXPECT_EQ(w.ParamLines(), (QStringList{QStringLiteral("Dialect=3"), QStringLiteral("HostCheck=")}));
        // Committing the cell is what brings in localhost: just before, with the cell untouched,
        // ParamLines still gave an empty HostCheck.
        EditParam(w, QStringLiteral("HostCheck"), QString());
        EditParam(w, QStringLiteral("Dialect"), QStringLiteral("1"));
        EXPECT_EQ(w.ParamLines(), (QStringList{QStringLiteral("Dialect=1"), QStringLiteral("HostCheck=localhost")}));
        // The blanks around the name are dropped, so the connection is stored and listed as
        // "Casa".
        w.edConnName->setText(QStringLiteral("  Casa "));
        QTest::mouseClick(w.buParamsOK, Qt::LeftButton);
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsConnections);
        EXPECT_EQ(Names(), (QStringList{QStringLiteral("Scuola"), QStringLiteral("Ufficio"), QStringLiteral("Casa")}));
        EXPECT_EQ(connection.Connections().GetConnectionDriver(QStringLiteral("Casa")), QStringLiteral("Interbase"));
        EXPECT_EQ(connection.Connections().GetConnectionParams(QStringLiteral("Casa")),
                  (QStringList{QStringLiteral("Dialect=1"), QStringLiteral("HostCheck=localhost")}));
        // Back on the list, the connection just saved is the selected one, not the first row.
        EXPECT_EQ(w.lbConnections->currentItem()->text(), QStringLiteral("Casa"));

        // Refused: a new connection of an existing name, no name.
        QTest::mouseClick(w.buAdd, Qt::LeftButton);
        // Lower case on purpose: "scuola" clashes with "Scuola", so names are compared without
        // regard to case.
        w.edConnName->setText(QStringLiteral("scuola"));
        QTest::mouseClick(w.buParamsOK, Qt::LeftButton);
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Nome connessione gia' presente"));
        // A name of blanks alone counts as no name. After both refusals the parameters page stays
        // open, and leaving it with Cancel adds nothing: there are still three names.
        w.edConnName->setText(QStringLiteral("  "));
        QTest::mouseClick(w.buParamsOK, Qt::LeftButton);
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Driver e Database obbligatori"));
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsParams);
        QTest::mouseClick(w.buParamsCancel, Qt::LeftButton);
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsConnections);
        EXPECT_EQ(Names().size(), 3);

        // Configuring shows every driver, also one whose library is missing, fixed to the connection's.
        w.lbConnections->setCurrentRow(1);
        // Row 1 is Ufficio, since Casa was added at the end.
        QTest::mouseClick(w.buConfigure, Qt::LeftButton);
        EXPECT_EQ(Items(w.cbDrivers), (QStringList{QStringLiteral("Interbase"), QStringLiteral("Oracle")}));
        EXPECT_EQ(w.cbDrivers->currentText(), QStringLiteral("Oracle"));
        EXPECT_FALSE(w.cbDrivers->isEnabled());
        // The name being edited is kept apart from the name field, whose text is changed next.
        EXPECT_EQ(w.EditedConnection, QStringLiteral("Ufficio"));
        EXPECT_EQ(w.ParamLines(), QStringList{QStringLiteral("Server=orcl")});
        // Renaming onto another connection is refused as adding is; onto a new name it replaces the old entry.
        w.edConnName->setText(QStringLiteral("Casa"));
        QTest::mouseClick(w.buParamsOK, Qt::LeftButton);
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Nome connessione gia' presente"));
        w.edConnName->setText(QStringLiteral("Sede"));
        QTest::mouseClick(w.buParamsOK, Qt::LeftButton);
        // The renamed entry moves to the end: Scuola, Ufficio, Casa becomes Scuola, Casa, Sede.
        // Its driver goes with it.
        EXPECT_EQ(Names(), (QStringList{QStringLiteral("Scuola"), QStringLiteral("Casa"), QStringLiteral("Sede")}));
        EXPECT_EQ(connection.Connections().GetConnectionDriver(QStringLiteral("Sede")), QStringLiteral("Oracle"));
        EXPECT_EQ(w.lbConnections->currentItem()->text(), QStringLiteral("Sede"));
        // Saving an edited connection under its own name keeps one entry.
        QTest::mouseClick(w.buConfigure, Qt::LeftButton);
        // Sede is still selected, so it is the one reopened; its own name is not refused as
        // already present.
        QTest::mouseClick(w.buParamsOK, Qt::LeftButton);
        EXPECT_EQ(Names(), (QStringList{QStringLiteral("Scuola"), QStringLiteral("Casa"), QStringLiteral("Sede")}));

        // Removing asks first.
        boxes.Answer(MessageBoxes::mrNo);
        // Answered No, the question leaves the three names as they were.
        QTest::mouseClick(w.buRemove, Qt::LeftButton);
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Confermi la cancellazione"));
        EXPECT_EQ(Names().size(), 3);
        boxes.Answer(MessageBoxes::mrYes);
        QTest::mouseClick(w.buRemove, Qt::LeftButton);
        EXPECT_EQ(Names(), (QStringList{QStringLiteral("Scuola"), QStringLiteral("Casa")}));
        EXPECT_EQ(Items(w.lbConnections), Names());
        // With the last row removed the selection goes back to the first.
        EXPECT_EQ(w.lbConnections->currentRow(), 0);

        QTest::mouseClick(w.buEsc, Qt::LeftButton);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Connessione al database"));
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsLogin);
        // The combo box on the login page follows the changes made on the other pages.
        EXPECT_EQ(Items(w.cbConnections), Names());
        w.buCancel->click();
    });
    // Five boxes in all: two refusals when adding, one when renaming, and the removal asked twice,
    // for No and for Yes. A box shown at any other step would raise the count.
    EXPECT_EQ(boxes.Count(), 5);
}

// The driver file is replaced before the window is created. Its one driver names a library that is
// not found, so "add" has nothing to offer: it warns and stays on the list of connections.
TEST_F(LoginWindowTest, NoDriverInstalledIsSaid)
{
    LoginTest::WriteFile(MainDir() + QStringLiteral("ETC/DBXDrivers.xml"),
                         "<Drivers><Driver Name=\"Oracle\" VendorLib=\"libnessunoracle.so.9\"/></Drivers>");
    Create();
    TestSupport::MessageBoxRecorder boxes;
    Run([&](TfmQzLogin& w) {
        w.sbConfConnections->click();
        w.buAdd->click();
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsConnections);
        w.buCancel->click();
    });
    // Stops here if no box was shown, because Last() below needs one.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Nessun Driver installato"));
    EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Warning);
}

// The window is created directly and not through Create(), so the member stays null and TearDown
// has nothing to delete. Should creation succeed, the window is deleted and the test fails with
// "no error".
TEST_F(LoginWindowTest, AMissingImageLibraryIsNamed)
{
    ASSERT_TRUE(QFile::remove(LibraryFile()));
    try {
        delete QzCreateForm<TfmQzLogin>();
        FAIL() << "no error";
    } catch (const EQzError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("La libreria QzLCommon.dll non è stata trovata nella directory %1").arg(LibDir()));
    }
}

// Walks through the three pages and saves a picture of each; the savings are checked whether or
// not a folder is named.
TEST_F(LoginWindowTest, ThePagesAsTheUserSeesThem)
{
    Create();
    Run([&](TfmQzLogin& w) {
        QTest::keyClicks(w.edPassword, QStringLiteral("segreta"));
        QApplication::processEvents();
        // The seven letters of "segreta" show as seven asterisks.
        EXPECT_EQ(w.edPassword->displayText(), QStringLiteral("*******"));
        EXPECT_FALSE(w.imLogo->pixmap().isNull());
        EXPECT_FALSE(w.sbConfConnections->icon().isNull());
        EXPECT_TRUE(w.grab().save(Screenshot(QStringLiteral("login_page.png"))));
        w.sbConfConnections->click();
        // Lets the page just opened be laid out before it is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(Screenshot(QStringLiteral("login_connections.png"))));
        w.buConfigure->click();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(Screenshot(QStringLiteral("login_params.png"))));
        // The parameters fill the space above the buttons.
        EXPECT_LT(w.vleParams->geometry().bottom(), w.buParamsOK->geometry().top());
        // Back through the pages in reverse order, since Cancel closes the window from the login
        // page.
        w.buParamsCancel->click();
        w.buEsc->click();
        w.buCancel->click();
    });
}

}  // namespace

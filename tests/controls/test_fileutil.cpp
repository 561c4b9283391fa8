// Path functions of the folder edits and the folder browser, answered through the modal-run entry point.
#include "controls/FileUtil.h"
#include "platform/Help.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using FolderBrowserTest = ControlsTest;

// A small tree: Alpha/beta/Gamma.txt and Delta/.
struct Tree {
    QTemporaryDir dir;
    // Needs dir to be constructed first, so the order of the two members matters.
    QString root = dir.path();

    Tree()
    {
        // Creates Alpha and beta in one call. The mixed capitals are deliberate material for the
        // name matching tests.
        QDir(root).mkpath(QStringLiteral("Alpha/beta"));
        QDir(root).mkpath(QStringLiteral("Delta"));
        // Opening for writing creates the file; it is closed when the constructor ends.
        QFile file(root + QStringLiteral("/Alpha/beta/Gamma.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path(const char* relative) const { return root + u'/' + QString::fromUtf8(relative); }
};

// Finds the first item, in tree order, whose stored path equals the given one exactly, or null. It
// looks at items already in the tree and does not expand anything.
QTreeWidgetItem* ItemOf(QTreeWidget* tree, const QString& path)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == path)
            return *it;
    return nullptr;
}

}  // namespace

// One trailing "/" is removed, except where it makes a root: "/" and a letter with a colon, as in
// "C:/", keep it. "1:/" loses it because 1 is not a letter, and "/a/b//" loses just one of its
// two.
TEST(FilePaths, DropTrailingBackslash)
{
    const char* const cases[][2] = {
        {"C:/", "C:/"},        {"c:/", "c:/"},    {"/", "/"},         {"C:/DATI/", "C:/DATI"},
        {"1:/", "1:"},         {"/home/a/", "/home/a"}, {"/a/b//", "/a/b/"}, {"a", "a"},
        {"", ""},              {"ab/", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DropTrailingBackslash(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

TEST(FilePaths, LongPathOfMatchesStoredNamesWithoutRegardToCase)
{
    Tree t;
    struct Case {
        const char* given;
        const char* expected;
    };
    // Components are matched from the left and take the spelling found on disk. A trailing "/"
    // survives, as in "ALPHA/" giving "Alpha/".
    const Case cases[] = {
        {"alpha/BETA/gamma.TXT", "Alpha/beta/Gamma.txt"},
        {"Alpha/beta/Gamma.txt", "Alpha/beta/Gamma.txt"},
        {"ALPHA/", "Alpha/"},
        // Missing components are kept as given, those before them still matched.
        {"alpha/Missing/x.TXT", "Alpha/Missing/x.TXT"},
        {"nothere/beta", "nothere/beta"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LongPathOf(t.Path(c.given)), t.Path(c.expected)) << c.given;
    // Without "/" nothing is looked up.
    EXPECT_EQ(LongPathOf(QStringLiteral("alpha")), QStringLiteral("alpha"));
    EXPECT_EQ(LongPathOf(QString()), QString());
    // Unlike LongPathOf, the path comes back as given although the folder is stored as Alpha/beta.
    EXPECT_EQ(ShortPathOf(t.Path("alpha/beta")), t.Path("alpha/beta"));

    // Gives the stored spelling of the last component alone. The result is empty when that
    // component does not exist, or when the path ends in "/" and so has no last component.
    EXPECT_EQ(LongComponentName(t.Path("ALPHA/BETA")), QStringLiteral("beta"));
    EXPECT_EQ(LongComponentName(t.Path("alpha/gone")), QString());
    EXPECT_EQ(LongComponentName(t.Path("Alpha/")), QString());
    // The short form looks up the stored spelling as well, in contrast to ShortPathOf.
    EXPECT_EQ(ShortComponentName(t.Path("delta")), QStringLiteral("Delta"));
}

TEST(FilePaths, FolderExists)
{
    Tree t;
    // A trailing "/" makes no difference. A file is not a folder, and an empty name does not count
    // as the current one.
    EXPECT_TRUE(FolderExists(t.Path("Alpha")));
    EXPECT_TRUE(FolderExists(t.Path("Alpha/")));
    EXPECT_FALSE(FolderExists(t.Path("Alpha/beta/Gamma.txt")));
    EXPECT_FALSE(FolderExists(t.Path("Omega")));
    EXPECT_FALSE(FolderExists(QString()));
}

// Follows the OK button through a missing, an existing, a deleted and again an existing folder,
// counting the selection notices on the way.
TEST_F(FolderBrowserTest, OkOnlyWhileAnExistingFolderIsSelected)
{
    Tree t;
    TestSupport::ModalRunRecorder runs;
    TBrowseFolderDlg dialog;
    // Leaves "/" as the single top-level item, without the home folder above it.
    dialog.DesktopRoot = false;
    dialog.FolderName = t.Path("Omega");  // missing: nothing selected
    int selChanges = 0;
    dialog.OnSelChanged = [&] { ++selChanges; };
    runs.Drive([&](QObject* window) {
        // Handle() is the window while the dialog runs, and null again after RunDialog() returns.
        EXPECT_EQ(window, dialog.Handle());
        // The key and mouse steps below act on a visible window.
        qobject_cast<QWidget*>(window)->show();
        QTreeWidget* tree = window->findChild<QTreeWidget*>(QStringLiteral("FolderTree"));
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("OK"));
        EXPECT_EQ(tree->currentItem(), nullptr);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(selChanges, 0);

        EXPECT_TRUE(dialog.SelectFolder(t.Path("Delta")));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(dialog.SelectedName(), t.Path("Delta"));
        // Kept because the item stays in the tree after its folder is deleted, and is selected
        // again through this pointer.
        QTreeWidgetItem* delta = tree->currentItem();

        // A folder removed while the dialog is open cannot be confirmed.
        dialog.SelectFolder(t.Path("Alpha/beta"));
        // The selection was moved to Alpha/beta first. Making Delta current again is therefore a
        // real change, and the dialog checks the folder anew: the name is still reported, but OK
        // is disabled.
        QDir(t.Path("Delta")).removeRecursively();
        tree->setCurrentItem(delta);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(dialog.SelectedName(), t.Path("Delta"));

        // Moving with the keys selects as the mouse does.
        tree->setFocus();
        // Alpha is expanded with beta as its last child, so beta is the row directly above Delta.
        QTest::keyClick(tree, Qt::Key_Up);
        EXPECT_EQ(dialog.SelectedName(), t.Path("Alpha/beta"));
        EXPECT_TRUE(ok->isEnabled());
        // Delta, Alpha/beta, Delta again, then Alpha/beta by key. The missing start folder gave no
        // notice.
        EXPECT_EQ(selChanges, 4);
        QTest::mouseClick(ok, Qt::LeftButton);
        return window->property("ModalResult").toInt();
    });
    // The run must end with OK before the results below mean anything.
    ASSERT_TRUE(dialog.RunDialog());
    EXPECT_EQ(dialog.FolderName, t.Path("Alpha/beta"));
    // The last component of the chosen path.
    EXPECT_EQ(dialog.DisplayName(), QStringLiteral("beta"));
    EXPECT_EQ(dialog.Handle(), nullptr);
}

TEST_F(FolderBrowserTest, HelpButtonOnlyWithAHelpContextLevelWithTheFirstButton)
{
    TestSupport::ModalRunRecorder runs;
    TestSupport::HelpRecorder help;
    Help::SetApplicationHelpFile(QStringLiteral("/opt/tervalis/HELP/Tervalis.hlp"));
    // Runs the same dialog without and with a help context.
    for (int context : {0, 4711}) {
        SCOPED_TRACE(context);
        TBrowseFolderDlg dialog;
        dialog.HelpContext = context;
        runs.Drive([&](QObject* window) {
            auto* button = window->findChild<QPushButton*>(QStringLiteral("Help"));
            // Without a context there is no button, and this pass ends before any help could be
            // requested.
            if (context == 0) {
                EXPECT_EQ(button, nullptr);
                return 2;
            }
            auto* ok = window->findChild<QPushButton*>(QStringLiteral("OK"));
            EXPECT_NE(button, nullptr);
            // EXPECT_NE does not end the driver, so the null pointer is kept from the checks
            // below.
            if (!button)
                return 2;
            EXPECT_EQ(button->text(), QStringLiteral("&Help"));
            // Help takes its height, size and vertical position from OK and starts 12 pixels from
            // the left edge, ending before OK begins.
            EXPECT_EQ(button->geometry(), QRect(QPoint(12, ok->y()), ok->size()));
            EXPECT_LT(button->geometry().right(), ok->x());
            // A click on Help asks for help and does not choose a folder; the run is then ended as
            // cancelled.
            QTest::mouseClick(button, Qt::LeftButton);
            return 2;
        });
        EXPECT_FALSE(dialog.RunDialog());
    }
    // The single call comes from the pass with context 4711.
    ASSERT_EQ(help.Count(), 1);
    EXPECT_EQ(help.Last().command, Help::HelpContext);
    EXPECT_EQ(help.Last().data, 4711);
    EXPECT_EQ(help.Last().file, QStringLiteral("/opt/tervalis/HELP/Tervalis.hlp"));
}

TEST_F(FolderBrowserTest, ResultHasNoTrailingSlashAndCancelLeavesTheFolderAlone)
{
    Tree t;
    TestSupport::ModalRunRecorder runs;
    // The trailing "/" is there to show that it neither prevents the folder from being found nor
    // returns in the result.
    QString folder = t.Path("Alpha/beta/");
    runs.Drive([&](QObject* window) {
        auto* dialog = qobject_cast<QDialog*>(window);
        EXPECT_EQ(dialog->windowTitle(), TBrowseFolderDlg::Caption());
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("DialogText"))->text(), QStringLiteral("Scegli"));
        // Opened at the incoming folder.
        QTreeWidget* tree = window->findChild<QTreeWidget*>(QStringLiteral("FolderTree"));
        EXPECT_EQ(tree->currentItem()->data(0, Qt::UserRole).toString(), t.Path("Alpha/beta"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
        // Reads the result the OK click left on the window.
        return dialog->property("ModalResult").toInt();
    });
    ASSERT_TRUE(BrowseForFolder(folder, QStringLiteral("Scegli"), 0));
    EXPECT_EQ(folder, t.Path("Alpha/beta"));

    // "/" itself keeps its slash.
    runs.Drive([&](QObject* window) {
        QTreeWidget* tree = window->findChild<QTreeWidget*>(QStringLiteral("FolderTree"));
        // Returning 1 accepts the run without a click on OK, so the result is whatever item is
        // current, here the root.
        tree->setCurrentItem(ItemOf(tree, QStringLiteral("/")));
        return 1;
    });
    ASSERT_TRUE(BrowseForFolder(folder, QString(), 0));
    EXPECT_EQ(folder, QStringLiteral("/"));

    folder = t.Path("Alpha");
    runs.Drive([&](QObject* window) {
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
        return window->property("ModalResult").toInt();
    });
    // The folder parameter is both start and result, and is overwritten on acceptance alone.
    EXPECT_FALSE(BrowseForFolder(folder, QString(), 0));
    EXPECT_EQ(folder, t.Path("Alpha"));
    EXPECT_EQ(runs.Count(), 3);
}

TEST_F(FolderBrowserTest, InitializedCentredWithTheRootsAsSet)
{
    Tree t;
    TestSupport::ModalRunRecorder runs;
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    // First with the home folder as an extra root, then without it.
    for (bool desktop : {true, false}) {
        SCOPED_TRACE(desktop);
        TBrowseFolderDlg dialog;
        dialog.DesktopRoot = desktop;
        dialog.FolderName = t.Path("Alpha");
        QStringList order;
        // Both handlers write to one list, so their order can be checked as well as their number
        // of calls.
        dialog.OnSelChanged = [&] { order << QStringLiteral("selection"); };
        dialog.OnInitialized = [&] {
            order << QStringLiteral("initialized");
            // By the time OnInitialized is called the window exists and the start folder is
            // selected, so a handler may use both.
            EXPECT_NE(dialog.Handle(), nullptr);
            EXPECT_EQ(dialog.SelectedName(), t.Path("Alpha"));
        };
        runs.Drive([&](QObject* window) {
            auto* w = qobject_cast<QWidget*>(window);
            // The horizontal centre is compared, including the window frame.
            EXPECT_EQ(w->frameGeometry().center().x(), screen.center().x()) << "centred";
            QTreeWidget* tree = window->findChild<QTreeWidget*>(QStringLiteral("FolderTree"));
            QStringList roots;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                roots << tree->topLevelItem(i)->data(0, Qt::UserRole).toString();
            QStringList expected{QStringLiteral("/")};
            // The home folder comes before "/". Where home is "/" itself, it is expected once, not
            // twice.
            if (desktop && QDir::homePath() != QStringLiteral("/"))
                expected.prepend(QDir::homePath());
            EXPECT_EQ(roots, expected);
            return 2;
        });
        EXPECT_FALSE(dialog.RunDialog());
        // The first selection is announced before OnInitialized, and each happens exactly once per
        // run.
        EXPECT_EQ(order, QStringList({QStringLiteral("selection"), QStringLiteral("initialized")}));
    }
}

TEST_F(FolderBrowserTest, ComputersAreNotBrowsed)
{
    TestSupport::ModalRunRecorder runs;
    TBrowseFolderDlg dialog;
    // Browsing for computers is refused at once: RunDialog() returns false without a modal run, so
    // no driver is set.
    dialog.BrowseKind = bfComputers;
    EXPECT_FALSE(dialog.RunDialog());
    EXPECT_EQ(runs.Count(), 0);
}

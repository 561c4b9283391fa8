// The folder edit: its button runs the folder browser (answered by the modal-run recorder) or the class library's
// folder dialog, files dropped on it, several folders in one text.
#include "controls/FileEdit.h"
#include "controls/FileUtil.h"
#include "platform/Help.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using DirectoryEditTest = ControlsTest;

// Temporary folders that last as long as the object, so a test keeps it alive while it uses a path
// from it.
struct Folders {
    QTemporaryDir dir;
    // Stays below dir: members are initialised in the order they are declared, and this one reads
    // dir.path().
    QString root = dir.path();

    Folders()
    {
        // mkpath creates missing parents too, so the last name gives both Alpha and Alpha/Beta,
        // whose capitals the LongName test relies on.
        for (const char* name : {"A", "B", "C", "Alpha/Beta"})
            QDir(root).mkpath(QString::fromLatin1(name));
        // Opening for writing creates the empty file. A must already exist, hence after the loop.
        QFile file(Path("A/note.txt"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path(const char* relative) const { return root + u'/' + QString::fromUtf8(relative); }
};

// A shown, active window holding the edit. The window owns the edit as its child and deletes it,
// so the plain pointer is not freed here.
struct Form {
    QWidget window;
    TDirectoryEdit* edit = new TDirectoryEdit(&window);

    Form()
    {
        window.resize(300, 60);
        edit->setGeometry(10, 10, 250, 21);
        // Selects the folder browser with the "FolderTree" that Browse() looks for; dkVCL gives a
        // QFileDialog instead, which Browse() cannot drive.
        edit->DialogKind = dkWin32;
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, and a later test checks hasFocus().
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void ClickButton() { QTest::mouseClick(edit->Button(), Qt::LeftButton, {}, QPoint(5, 5)); }
};

// The folder the browser opened at, then the answer: a folder to choose, or none for Cancel.
TestSupport::ModalRunRecorder::Driver Browse(QString* openedAt, std::optional<QString> choose)
{
    // openedAt is written during the run, so the caller's string has to outlive it; the choice is
    // captured by copy. The returned number is the result of the modal run, 2 standing for Cancel.
    return [openedAt, choose](QObject* window) {
        QTreeWidget* tree = window->findChild<QTreeWidget*>(QStringLiteral("FolderTree"));
        // Each item keeps its full path under UserRole. With nothing selected an empty string is
        // reported, which differs from "/".
        if (openedAt)
            *openedAt = tree->currentItem() ? tree->currentItem()->data(0, Qt::UserRole).toString() : QString();
        if (!choose)
            return 2;
        // Open the way to the folder as a user would, then confirm.
        QStringList steps{QStringLiteral("/")};
        QString path;
        // Builds every prefix of the path: "/tmp/x/B" gives the steps "/", "/tmp", "/tmp/x" and
        // "/tmp/x/B".
        for (const QString& part : choose->split(u'/', Qt::SkipEmptyParts)) {
            path += u'/' + part;
            steps << path;
        }
        for (const QString& step : steps) {
            // The search restarts from the top for each step, after the previous folder was
            // expanded, so items added by that expansion are found. A step with no item is passed
            // over and the selection stays where it was.
            for (QTreeWidgetItemIterator i(tree); *i; ++i)
                if ((*i)->data(0, Qt::UserRole).toString() == step) {
                    (*i)->setExpanded(true);
                    tree->setCurrentItem(*i);
                    // Leaves the iterator at once, since expanding an item may have changed the
                    // tree under it.
                    break;
                }
        }
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
        // Read back from the window instead of returning a fixed 1, so the test sees what the
        // click on OK really did. A disabled OK ignores the click.
        return window->property("ModalResult").toInt();
    };
}

}  // namespace

TEST_F(DirectoryEditTest, MissingFolderOpensAtTheRootNotAtInitialDir)
{
    Folders f;
    Form form;
    TestSupport::ModalRunRecorder runs;
    QString openedAt;
    // B exists, so a wrong fallback to InitialDir would show up as B instead of "/".
    form.edit->InitialDir = f.Path("B");
    form.edit->SetText(f.Path("gone"));
    // The driver is set before the click because the dialog runs inside it: when ClickButton()
    // returns, openedAt is already filled in.
    runs.Drive(Browse(&openedAt, std::nullopt));
    form.ClickButton();
    EXPECT_EQ(openedAt, QStringLiteral("/"));

    // An empty text opens at InitialDir; a missing InitialDir at the root.
    form.edit->SetText(QString());
    runs.Drive(Browse(&openedAt, std::nullopt));
    form.ClickButton();
    EXPECT_EQ(openedAt, f.Path("B"));
    form.edit->InitialDir = f.Path("gone");
    runs.Drive(Browse(&openedAt, std::nullopt));
    form.ClickButton();
    EXPECT_EQ(openedAt, QStringLiteral("/"));
    // One plain QDialog for each of the three clicks.
    EXPECT_EQ(runs.Classes(), QStringList(3, QStringLiteral("QDialog")));
}

TEST_F(DirectoryEditTest, ChoiceReplacesTheTextAndBecomesInitialDirCancelChangesNothing)
{
    Folders f;
    Form form;
    TestSupport::ModalRunRecorder runs;
    int changes = 0;
    form.edit->OnChange = [&] { ++changes; };
    form.edit->SetText(f.Path("A"));
    form.edit->InitialDir = f.Path("C");
    // Setting the text above may already have called OnChange, so counting starts here.
    changes = 0;

    // Text and InitialDir hold different folders, A and C, so a cancel that copied one over the
    // other would be noticed.
    runs.Drive(Browse(nullptr, std::nullopt));
    form.ClickButton();
    EXPECT_EQ(form.edit->Text(), f.Path("A"));
    EXPECT_EQ(form.edit->InitialDir, f.Path("C"));
    EXPECT_EQ(changes, 0);

    runs.Drive(Browse(nullptr, f.Path("B")));
    form.ClickButton();
    EXPECT_EQ(form.edit->Text(), f.Path("B"));
    EXPECT_EQ(form.edit->InitialDir, f.Path("B"));
    EXPECT_TRUE(form.edit->Modified());
    EXPECT_TRUE(form.edit->hasFocus());
    // At least one call is required; the exact number is left open.
    EXPECT_GE(changes, 1);

    // The click key does the same.
    runs.Drive(Browse(nullptr, f.Path("C")));
    QTest::keyClick(form.edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(form.edit->Text(), f.Path("C"));
}

TEST_F(DirectoryEditTest, BeforeAndAfterDialogHandlers)
{
    Folders f;
    Form form;
    TestSupport::ModalRunRecorder runs;
    form.edit->SetText(f.Path("A"));
    // Clearing action stops the dialog before it runs, which is why no driver is needed for this
    // click.
    form.edit->OnBeforeDialog = [](QObject*, QString&, bool& action) { action = false; };
    form.ClickButton();
    EXPECT_EQ(runs.Count(), 0);
    EXPECT_EQ(form.edit->Text(), f.Path("A"));

    // The handlers may change the name the dialog opens at and the one it gives.
    QString openedAt;
    // The name arrives as the current text, A. Changing it to C moves the folder the dialog opens
    // at.
    form.edit->OnBeforeDialog = [&](QObject* sender, QString& name, bool&) {
        EXPECT_EQ(sender, form.edit);
        EXPECT_EQ(name, f.Path("A"));
        name = f.Path("C");
    };
    // The name arrives as the folder chosen, B. What the handler leaves in it, Alpha, goes into
    // both the text and InitialDir.
    form.edit->OnAfterDialog = [&](QObject*, QString& name, bool& action) {
        EXPECT_TRUE(action);
        EXPECT_EQ(name, f.Path("B"));
        name = f.Path("Alpha");
    };
    runs.Drive(Browse(&openedAt, f.Path("B")));
    form.ClickButton();
    EXPECT_EQ(openedAt, f.Path("C"));
    EXPECT_EQ(form.edit->Text(), f.Path("Alpha"));
    EXPECT_EQ(form.edit->InitialDir, f.Path("Alpha"));

    // A cancelled dialog turned into a choice by the handler.
    form.edit->OnBeforeDialog = nullptr;
    // After a cancel action arrives as false; setting it to true makes the edit take the handler's
    // name. The earlier OnBeforeDialog had to go first, as it expects A while the text is now
    // Alpha.
    form.edit->OnAfterDialog = [&](QObject*, QString& name, bool& action) {
        EXPECT_FALSE(action);
        name = f.Path("B");
        action = true;
    };
    runs.Drive(Browse(nullptr, std::nullopt));
    form.ClickButton();
    EXPECT_EQ(form.edit->Text(), f.Path("B"));
}

TEST_F(DirectoryEditTest, DroppedNamesWithAndWithoutMultipleDirs)
{
    Folders f;
    Form form;
    int drops = 0;
    form.edit->OnDropFiles = [&] { ++drops; };
    // With several folders off, the first name is taken and the others are dropped, yet
    // OnDropFiles is called once for the whole drop.
    form.edit->DropFiles({f.Path("A"), f.Path("B"), f.Path("C")});
    EXPECT_EQ(form.edit->Text(), f.Path("A"));
    EXPECT_EQ(drops, 1);

    form.edit->SetMultipleDirs(true);
    form.edit->SetText(f.Path("A"));
    // With several folders on, names are added behind the existing text: "A" becomes "A;B". The
    // empty text below gets no leading ";".
    form.edit->DropFiles({f.Path("B")});
    EXPECT_EQ(form.edit->Text(), f.Path("A") + u';' + f.Path("B"));
    form.edit->SetText(QString());
    form.edit->DropFiles({f.Path("B"), f.Path("C")});
    EXPECT_EQ(form.edit->Text(), f.Path("B") + u';' + f.Path("C"));

    // A file gives its folder, ending in "/".
    form.edit->SetMultipleDirs(false);
    form.edit->DropFiles({f.Path("A/note.txt")});
    EXPECT_EQ(form.edit->Text(), f.Path("A/"));
    form.edit->DropFiles({});
    // The four drops that carried names; the empty list does not call OnDropFiles.
    EXPECT_EQ(drops, 4);
}

TEST_F(DirectoryEditTest, DesktopDropsOnlyWhileAcceptFilesIsOn)
{
    Folders f;
    Form form;
    // As the desktop delivers a drop: the drag enters, then the drop.
    auto drop = [&] {
        QMimeData data;
        // A web address travels along with the local folder and must not end up in the text.
        data.setUrls({QUrl::fromLocalFile(f.Path("C")), QUrl(QStringLiteral("https://example.org/x"))});
        QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.edit, &enter);
        QDropEvent event(QPointF(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.edit, &event);
        // Both events have to be accepted for the drop to count as taken.
        return enter.isAccepted() && event.isAccepted();
    };
    form.edit->SetText(f.Path("A"));
    EXPECT_FALSE(drop());
    EXPECT_EQ(form.edit->Text(), f.Path("A"));
    form.edit->SetAcceptFiles(true);
    // The switch is passed on to Qt's own acceptDrops flag, in both directions.
    EXPECT_TRUE(form.edit->acceptDrops());
    EXPECT_TRUE(drop());
    EXPECT_EQ(form.edit->Text(), f.Path("C"));
    form.edit->SetAcceptFiles(false);
    EXPECT_FALSE(form.edit->acceptDrops());
}

TEST_F(DirectoryEditTest, LongNameOfSeveralFolders)
{
    Folders f;
    TDirectoryEdit edit;
    // No such spelling is on disk: LongName() finds the stored Alpha/Beta, while ShortName() gives
    // back what was typed.
    edit.SetText(f.Path("alpha/beta"));
    EXPECT_EQ(edit.LongName(), f.Path("Alpha/Beta"));
    EXPECT_EQ(edit.ShortName(), f.Path("alpha/beta"));
    edit.SetMultipleDirs(true);
    // Empty entries vanish: "alpha;;ALPHA/beta;" gives two names joined by a single ";".
    // Separators alone give an empty text.
    edit.SetText(f.Path("alpha") + QStringLiteral(";;") + f.Path("ALPHA/beta") + u';');
    EXPECT_EQ(edit.LongName(), f.Path("Alpha") + u';' + f.Path("Alpha/Beta"));
    edit.SetText(QStringLiteral(";;"));
    EXPECT_EQ(edit.LongName(), QString());
}

TEST_F(DirectoryEditTest, HelpContextAndTheOtherDialogKind)
{
    Folders f;
    Form form;
    TestSupport::ModalRunRecorder runs;
    // The edit's help context is handed to the dialog: it brings up the Help button in the browser
    // and is set on the QFileDialog below.
    Help::SetHelpContextOf(form.edit, 77);
    form.edit->DialogText = QStringLiteral("Percorso di lavoro");
    form.edit->SetText(f.Path("A"));
    runs.Drive([](QObject* window) {
        EXPECT_NE(window->findChild<QPushButton*>(QStringLiteral("Help")), nullptr);
        return 2;
    });
    form.ClickButton();

    // dkVCL: a directory dialog of Qt's own widgets, at the same folder.
    form.edit->DialogKind = dkVCL;
    runs.Drive([&](QObject* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        EXPECT_NE(dialog, nullptr);
        // EXPECT_NE does not stop the driver, so a wrong window is answered with Cancel before the
        // pointer is used.
        if (!dialog)
            return 2;
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));  // no sdAllowCreate
        EXPECT_EQ(dialog->directory().absolutePath(), f.Path("A"));
        EXPECT_EQ(Help::HelpContextOf(dialog), 77);
        dialog->selectFile(f.Path("B"));
        // accept() is protected in QFileDialog but public in QDialog. Being virtual, the call
        // still runs QFileDialog's version.
        static_cast<QDialog*>(dialog)->accept();
        return window->property("ModalResult").toInt();
    });
    form.ClickButton();
    EXPECT_EQ(form.edit->Text(), f.Path("B"));
    EXPECT_EQ(runs.Classes().last(), QStringLiteral("QFileDialog"));
}

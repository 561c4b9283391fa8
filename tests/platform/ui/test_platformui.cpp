// The class library's stand-ins: status-bar panels, main-menu merging and the modal-run window; the warning of
// refused characters.
#include "platform/ModalRun.h"
#include "platform/ui/CharRefusal.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalRunWindow.h"
#include "platform/ui/StatusBar.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVariant>

#include <memory>

#include <gtest/gtest.h>

TEST(StatusBar, PanelsKeepTheirWidthsAndTheLastReachesTheEdge)
{
    TStatusBar bar;
    bar.resize(700, 20);
    // The first three widths end at 240 + 300 + 100 = 640. The last panel asks for 50 but gets the
    // remaining 60 of the bar's 700.
    for (int w : {240, 300, 100, 50})
        bar.AddPanel()->SetWidth(w);
    EXPECT_EQ(bar.PanelRect(0), QRect(0, 0, 240, 20));
    EXPECT_EQ(bar.PanelRect(1), QRect(240, 0, 300, 20));
    EXPECT_EQ(bar.PanelRect(2), QRect(540, 0, 100, 20));
    EXPECT_EQ(bar.PanelRect(3), QRect(640, 0, 60, 20));
    // An index past the last panel gives an empty rectangle rather than a failure.
    EXPECT_EQ(bar.PanelRect(4), QRect());

    // Inserting renumbers the panels behind: the one of width 300 moves from index 1 to 2, and
    // deleting the new one moves it back.
    bar.InsertPanel(1)->SetWidth(10);
    EXPECT_EQ(bar.Panel(1)->Index(), 1);
    EXPECT_EQ(bar.Panel(2)->Index(), 2);
    EXPECT_EQ(bar.Panel(2)->Width(), 300);
    bar.DeletePanel(1);
    EXPECT_EQ(bar.PanelCount(), 4);
    EXPECT_EQ(bar.Panel(3)->Index(), 3);
}

TEST(StatusBar, StatusTipsDoNotBlankThePanels)
{
    TStatusBar bar;
    bar.AddPanel()->SetText(QStringLiteral("Docente"));
    // Qt sends this event when, for instance, the pointer rests on a menu entry with a status tip;
    // the panels have to keep their text through it.
    QStatusTipEvent tip(QStringLiteral("tip"));
    QCoreApplication::sendEvent(&bar, &tip);
    EXPECT_EQ(bar.Panel(0)->Text(), QStringLiteral("Docente"));
}

TEST(StatusBar, OwnerDrawnPanelsAreDrawnByTheEvent)
{
    TStatusBar bar;
    bar.resize(200, 20);
    bar.AddPanel()->SetWidth(150);
    bar.AddPanel()->SetStyle(psOwnerDraw);
    // Collects the index of each panel handed to the event. The expected {1} says that the plain
    // panel 0 is not handed over and that panel 1 is drawn just once.
    QList<int> drawn;
    QRect drawnRect;
    bar.OnDrawPanel = [&](TStatusBar*, TStatusPanel* panel, QPainter& canvas, const QRect& rect) {
        drawn.append(panel->Index());
        drawnRect = rect;
        canvas.fillRect(rect, Qt::red);
    };
    // grab() paints the bar into a pixmap at once, so the handler has run by the next line and the
    // bar need not be shown.
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(drawn, QList<int>{1});
    // The rectangle may be smaller than the panel, to leave room for an edge, but must not reach
    // outside it. It is in the bar's coordinates, so its centre can be looked up in the image
    // directly.
    EXPECT_TRUE(QRect(150, 0, 50, 20).contains(drawnRect));
    EXPECT_EQ(QColor(image.pixel(drawnRect.center())), QColor(Qt::red));
}

// Both inputs are group numbers in menu order. A merged slot says whether the entry comes from the
// child (true) and gives its index in that menu's own list.
struct MergeCase {
    const char* name;
    QList<int> main;
    QList<int> child;
    QList<TMenuMergeSlot> merged;
};

TEST(MenuMerge, ChildEntriesReplaceTheirGroupOthersGoInByGroup)
{
    const QList<int> shell{1, 10, 30, 40};
    // The rule the table pins down: a group found in both menus loses all its main entries to the
    // child's, and other child entries go in by group number, keeping their own order. With main
    // {1, 10, 10, 40} and child {10}, both tens go and the result is main 0, child 0, main 3.
    const MergeCase cases[] = {
        {"no child menu", shell, {}, {{false, 0}, {false, 1}, {false, 2}, {false, 3}}},
        {"new group 20 between", shell, {20}, {{false, 0}, {false, 1}, {true, 0}, {false, 2}, {false, 3}}},
        {"group 10 replaces", shell, {10}, {{false, 0}, {true, 0}, {false, 2}, {false, 3}}},
        {"two child entries in one group", shell, {20, 20}, {{false, 0}, {false, 1}, {true, 0}, {true, 1}, {false, 2}, {false, 3}}},
        {"before everything", shell, {0}, {{true, 0}, {false, 0}, {false, 1}, {false, 2}, {false, 3}}},
        {"after everything", shell, {50}, {{false, 0}, {false, 1}, {false, 2}, {false, 3}, {true, 0}}},
        {"one child entry replaces two main ones", {1, 10, 10, 40}, {10}, {{false, 0}, {true, 0}, {false, 3}}},
    };
    for (const MergeCase& c : cases)
        EXPECT_EQ(MergeMenuGroups(c.main, c.child), c.merged) << c.name;
}

TEST(MainMenu, EntriesCarryTheirGroupAndLeaveWhenDestroyed)
{
    TMainMenu menu;
    int changes = 0;
    QObject::connect(&menu, &TMainMenu::Changed, [&] { ++changes; });
    QMenu* file = menu.AddEntry(QStringLiteral("miFile"), QStringLiteral("File"), 1);
    QMenu* record = menu.AddEntry(QStringLiteral("miRecord"), QStringLiteral("&Record"), 20);
    EXPECT_EQ(TMainMenu::GroupIndex(file), 1);
    EXPECT_EQ(TMainMenu::GroupIndex(record), 20);
    EXPECT_EQ(file->title(), QStringLiteral("File"));
    EXPECT_EQ(file->objectName(), QStringLiteral("miFile"));
    // Deleting an entry from outside must also take it off the menu's list, or Entries() would
    // hand out a dangling pointer. This removal is the third change, after the two additions.
    delete record;
    EXPECT_EQ(menu.Entries(), QList<QMenu*>{file});
    EXPECT_EQ(changes, 3);
}

TEST(ModalRunWindow, APlainWindowRunsUntilHiddenWithItsResult)
{
    QWidget window;
    // The zero timer fires only once an event loop turns, so the body runs inside Run() below.
    // Without it nothing would end the run.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
        // The result has to be on the window before hide(), because hiding is what ends the run.
        window.setProperty(ModalRuns::ResultProperty, 6);
        window.hide();
    });
    EXPECT_EQ(ModalRunWindow::Run(&window), 6);
    // Application modality lasts only for the run; the window gets its former modality back.
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
}

TEST(ModalRunWindow, AWindowDestroyedInItsRunEndsItWithCancel)
{
    // On the heap because the run itself sees it deleted. Run() must return without touching the
    // window again, and 2 is the result for cancel.
    auto* window = new QWidget;
    QTimer::singleShot(0, window, [window] { delete window; });
    EXPECT_EQ(ModalRunWindow::Run(window), 2);
}

TEST(ModalRunWindow, ADialogRunsThroughItsOwnLoop)
{
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.done(7); });
    EXPECT_EQ(ModalRunWindow::Run(&dialog), 7);
    // QDialog::reject() ends the dialog with 0, which Run() turns into 2, the same cancel as for a
    // destroyed window; 7 above comes through unchanged.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_EQ(ModalRunWindow::Run(&dialog), 2);
}

TEST(Frame, KeepsItsHint)
{
    QWidget form;
    auto* frame = new TFrame(&form);
    frame->SetHint(QStringLiteral("Voti"));
    // AsFrame() works as a checked cast: the frame itself, or null for a widget of another class.
    EXPECT_EQ(AsFrame(frame), frame);
    EXPECT_EQ(AsFrame(&form), nullptr);
    EXPECT_EQ(frame->Hint(), QStringLiteral("Voti"));
}

// A refusal of characters the school's files cannot hold: one warning with the program's caption naming them;
// refusals made while an edit still handles its input join one later warning, which a window that is gone
// by then does not get.
TEST(CharRefusal, OneWarningNamesTheRefusedCharacters)
{
    TestSupport::MessageBoxRecorder boxes;
    // With nothing refused there is nothing to tell, so no box appears.
    CharRefusal::Tell(QString());
    EXPECT_EQ(boxes.Count(), 0);

    CharRefusal::Tell(QStringLiteral("Ł"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Warning);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Impossibile inserire «Ł»: i file della scuola non possono contenere "
                                                "questo carattere.\r\rIl testo resta com'era."));
    boxes.Clear();

    // Both calls wait for the event loop and end in one box. The ź refused in both is named once,
    // the order is that of first appearance, and with several characters the wording turns to the
    // plural.
    CharRefusal::TellLater(QStringLiteral("Łź"));
    CharRefusal::TellLater(QStringLiteral("ź→"));
    EXPECT_EQ(boxes.Count(), 0) << "not while the edit handles its input";
    QApplication::processEvents();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().text.startsWith(QStringLiteral("Impossibile inserire «Ł», «ź», «→»: ")))
        << boxes.Last().text.toStdString();
    EXPECT_TRUE(boxes.Last().text.contains(QStringLiteral("questi caratteri")));
    boxes.Clear();

    auto edit = std::make_unique<QObject>();
    // The second argument ties the warning to an object, here destroyed before the event loop gets
    // to run.
    CharRefusal::TellLater(QStringLiteral("→"), edit.get());
    edit.reset();
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0);
    // The dropped warning must leave no pending state behind, or this refusal would wait for a box
    // that never comes.
    CharRefusal::TellLater(QStringLiteral("→"));
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 1) << "a later refusal is told again";
}

// The message names where the text goes: the school's database for a window marked so, and what it holds; the
// school's files for every other.
TEST(CharRefusal, TheMessageNamesTheStoreOfTheWindow)
{
    TestSupport::MessageBoxRecorder boxes;
    QObject office, teacher;
    CharRefusal::SetStore(&office, CharRefusal::Store::SchoolDatabase);
    CharRefusal::SetStore(&teacher, CharRefusal::Store::SchoolFiles);
    // The marks sit on the parents and are found from the children; an object with no marked
    // parent gets the wording for the files. The children are declared after the parents so that
    // they are destroyed first: a parent still holding them would try to delete objects on the
    // stack.
    QObject inOffice(&office), inTeacher(&teacher), alone;
    const struct {
        QObject* where;
        QString says;
    } cases[] = {
        {&inOffice, QStringLiteral("il database della scuola non può contenere questo carattere")},
        {&inTeacher, QStringLiteral("i file della scuola non possono contenere questo carattere")},
        {&alone, QStringLiteral("i file della scuola non possono contenere questo carattere")},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        CharRefusal::Tell(QStringLiteral("Ł"), c.where);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Impossibile inserire «Ł»: ") + c.says +
                                         QStringLiteral(".\r\rIl testo resta com'era."));
    }
}

// A window part with a line of its own tells the refusals of the edits inside it there: no box takes the keys.
TEST(CharRefusal, ALineAmongTheParentsTellsInsteadOfABox)
{
    // Both a QObject, so that an edit can have it as a parent, and a line that takes the text; it
    // keeps what it is told for the checks.
    struct Line : QObject, CharRefusal::Line {
        QStringList told;
        void ShowCharRefusal(const QString& text) override { told.append(text); }
    };
    TestSupport::MessageBoxRecorder boxes;
    Line line;
    QObject edit(&line);
    CharRefusal::TellLater(QStringLiteral("Ł"), &edit);
    CharRefusal::TellLater(QStringLiteral("→"), &edit);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0);
    // The two refusals are joined before the line is told, so it gets one text, the same that
    // Text() makes for both characters together.
    ASSERT_EQ(line.told.size(), 1);
    EXPECT_EQ(line.told.front(), CharRefusal::Text(QStringLiteral("Ł→")));
    // Without one among the parents, the box as before.
    QObject lonely;
    CharRefusal::Tell(QStringLiteral("Ł"), &lonely);
    EXPECT_EQ(boxes.Count(), 1);
}

// The MDI frame chain up to the program's main window, shown headless: creation with splash and logo, status
// panels, the Window menu and its actions, menu merging, tool bars, the task bar and the exit question.
#include "ShellFixture.h"
#include "controls/RXCtrls.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCTaskBar.h"
#include "framework/QzCToolBar.h"
#include "framework/QzFAbout.h"
#include "framework/QzUConfig.h"
#include "framework/QzUForms.h"
#include "framework/QzUMessages.h"
#include "platform/FormatSettings.h"
#include "platform/Screen.h"
#include "platform/sql/SQLConnection.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StatusBar.h"
#include "tests/support/TestHelpers.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The texts of a menu's entries, sub-menus in brackets, separators as "-", hidden entries left out.
QString Tree(const QMenu* menu)
{
    // Works down through sub-menus by calling itself. A sub-menu with no visible entries gives an
    // empty pair of brackets, as "Barra dei Menù[]" does below.
    QStringList items;
    for (QAction* a : menu->actions()) {
        // Comes first, so that a hidden separator or a hidden sub-menu is left out along with
        // everything in it.
        if (!a->isVisible())
            continue;
        if (a->isSeparator())
            items.append(QStringLiteral("-"));
        else if (a->menu())
            items.append(a->text() + u'[' + Tree(a->menu()) + u']');
        else
            items.append(a->text());
    }
    return items.join(u'|');
}

// Unlike Tree, this takes the titles in the order of the bar without leaving out hidden ones.
QStringList BarTitles(QMainWindow* window)
{
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles.append(a->text());
    return titles;
}

// Opens a menu as the user does (it rebuilds itself as it opens), then closes it.
void Open(QMenu* menu)
{
    // popup() returns at once, where exec() would wait for a choice. Showing the menu is enough to
    // make it rebuild, and its entries can still be read after it is hidden.
    menu->popup(QPoint(0, 0));
    menu->hide();
}

// The entries the Window menu gained past its declared ones.
QList<QAction*> WindowEntries(TfmQzMDIGen* main)
{
    // Empty when no window is listed. Ask again after each Open, since the menu rebuilds its
    // entries as it opens and those held from before may be gone.
    return main->miWin->actions().mid(main->WindowMenuDeclaredCount());
}

// A connection that reports itself connected, as the framework's global connection does after a login.
class ConnectedConnection : public TSQLConnection {
public:
    // Answers true without opening a database, which is all the exit question needs.
    bool Connected() const override { return true; }
};

class MDIMainTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallBuiltLibrary();
    }
    // The global connection is taken back first, because the exit test hands over the address of a
    // local object that no longer exists by now.
    void TearDown() override
    {
        SetQzSQLConnection(nullptr);
        ShellTest::TearDown();
    }
};

// The values before creation are checked too, so that the 90 found afterwards is known to come
// from creating the window: the two settings start at 50 and 60 and both end at 90.
TEST_F(MDIMainTest, CreationShowsTheSplashUntilTheFirstShowAndSetsTheTwoDigitYearWindows)
{
    EXPECT_EQ(FormatSettings().TwoDigitYearCenturyWindow, 50);
    EXPECT_EQ(CenturyWindow, 60);
    CreateMain();
    ASSERT_NE(QzSplashWindow(), nullptr);
    EXPECT_TRUE(QzSplashWindow()->isVisible());
    EXPECT_EQ(FormatSettings().TwoDigitYearCenturyWindow, 90);
    EXPECT_EQ(CenturyWindow, 90);
    EXPECT_FALSE(main->Logo().isNull());
    // The window is the program's main form and already marked as maximized before it is ever
    // shown.
    EXPECT_EQ(Screen::MainForm(), main.get());
    EXPECT_EQ(main->lkMain->SecSleep(), 2);
    EXPECT_EQ(main->windowState(), Qt::WindowMaximized);

    // The first show is what takes the splash away; it must not linger as a child of the main
    // window either.
    main->show();
    EXPECT_EQ(QzSplashWindow(), nullptr);
    EXPECT_TRUE(main->findChildren<TfmQzSplash*>().isEmpty());
}

// Read straight after creation, with the window not shown and no menu opened. That is why the tool
// bar sub-menu is still empty and the Window menu holds its declared entries alone; both fill as
// they open.
TEST_F(MDIMainTest, TheMenusStandAsDeclared)
{
    CreateMain();
    EXPECT_EQ(BarTitles(main.get()),
              (QStringList{QStringLiteral("File"), QStringLiteral("Visualizza"), QStringLiteral("Finestra"),
                           QStringLiteral("?")}));
    EXPECT_EQ(Tree(main->miFile), QStringLiteral("Barra dei Menù[]|-|Chiudi|-|Esci"));
    EXPECT_FALSE(main->miApplBar->menuAction()->isEnabled());
    EXPECT_EQ(Tree(main->miShow), QStringLiteral("Barra di stato|Barra degli Strumenti[]|Barra Menù|"
                                                 "Barra delle Applicazioni"));
    EXPECT_EQ(Tree(main->miWin),
              QStringLiteral("Sovrapponi|Affianca[Orrizontalmente|Verticalmente]|Chiudi tutto"));
    // The document entries all stand here because the window has not been shown yet. Once it is,
    // those without a file are hidden, as the last test checks.
    EXPECT_EQ(Tree(main->miHelp), QStringLiteral("Guida in Linea|Notizie sull'aggiornamento|Manuale|Manuale stampe|"
                                                 "-|&Informazioni su..."));
    EXPECT_EQ(main->acAid->shortcut(), QKeySequence(Qt::Key_F1));
    // The three bars count as shown from the start, so the first trigger of each action hides its
    // bar.
    for (QAction* a : {main->acSBHide, main->acOLHide, main->acTBHide})
        EXPECT_TRUE(a->isChecked()) << a->objectName().toStdString();
}

// The library installed here has a splash picture but no logo, so creation fails after it has
// passed the splash. The checks then look for anything left behind by the half-made window.
TEST_F(MDIMainTest, AMissingLogoLeavesNoWindowAndNoSplash)
{
    ImageLibraryWriter writer;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    writer.AddBitmap(QStringLiteral("QZSPLASH"), picture);
    InstallLibrary(writer);
    // Counted before the attempt: comparing with the number afterwards also catches a window that
    // is on neither the screen's list nor the splash pointer.
    const int windows = QApplication::topLevelWidgets().size();
    EXPECT_THROW(QzCreateForm<TfmQzMDIMain>(), EResNotFound);
    EXPECT_EQ(QzSplashWindow(), nullptr);
    EXPECT_EQ(Screen::FormCount(), 0);
    EXPECT_EQ(Screen::MainForm(), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

// Called directly, the activation throws; when it comes from showing the window, the same error
// reaches the user as a message box.
TEST_F(MDIMainTest, ActivationWithoutAProductAreaShowsTheError)
{
    // Created without CreateMain, so that the area type of lkMain stays unset.
    main.reset(QzCreateForm<TfmQzMDIMain>());
    EXPECT_THROW(main->FormActivate(), EQzInternalError);
    TestSupport::MessageBoxRecorder boxes;
    ShowActive(main.get());
    // At least one, because the window may be activated more than once while it is shown.
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("AreaType non specificata in TQzLink.lkMain... Fallo!"));
}

// Covers the order of the panels, which of them ask for their text, and how the width is shared
// out. The first and the last panel belong to the window; those added go between them.
TEST_F(MDIMainTest, StatusPanelsStandBesideTheLogoAndTheFirstTakesTheRest)
{
    CreateMain();
    EXPECT_EQ(main->ubMain->PanelCount(), 2);
    QList<int> updated;
    main->OnUpdateStatusPanel = [&](TStatusPanel* panel) {
        updated.append(panel->Index());
        panel->SetText(QStringLiteral("pannello %1").arg(panel->Index()));
    };
    // With just the window's own two panels there is none to ask for, so the handler is not
    // called.
    main->UpdateStatusPanels();
    EXPECT_TRUE(updated.isEmpty());

    for (int width : {300, 200, 100})
        main->AddStatusPanel(width);
    ASSERT_EQ(main->ubMain->PanelCount(), 5);
    // The logo's panel, drawn by its owner, stays last: the three new ones took places 1 to 3 and
    // pushed it from 1 to 4.
    EXPECT_EQ(main->ubMain->Panel(4)->Style(), psOwnerDraw);
    main->UpdateStatusPanels();
    // Called for the added panels in their order; the first panel gets no call and keeps its empty
    // text.
    EXPECT_EQ(updated, (QList<int>{1, 2, 3}));
    EXPECT_EQ(main->ubMain->Panel(0)->Text(), QString());

    ShowActive(main.get(), {1000, 600});
    ASSERT_EQ(main->ubMain->width(), 1000);
    // The first panel takes what the others leave: 1000 - (300 + 200 + 100 + 50) = 350. At a width
    // of 1100 the same sum gives 450.
    const int widths[] = {350, 300, 200, 100, 50};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(main->ubMain->Panel(i)->Width(), widths[i]) << i;
    main->resize(1100, 600);
    QApplication::processEvents();
    EXPECT_EQ(main->ubMain->Panel(0)->Width(), 450);

    // A width of 0 stands for the default of 50. The new panel takes place 4 and the logo moves on
    // to 5.
    main->AddStatusPanel(0);
    EXPECT_EQ(main->ubMain->Panel(4)->Width(), 50);
    EXPECT_EQ(main->ubMain->Panel(5)->Style(), psOwnerDraw);
}

// Three children are made and one is hidden, so two entries are expected, in the order the
// children were added.
TEST_F(MDIMainTest, TheWindowMenuListsTheVisibleChildrenAndChecksTheActiveOne)
{
    CreateMain();
    ShowActive(main.get());
    TestChild* voti = AddChild(QStringLiteral("Voti"));
    TestChild* note = AddChild(QStringLiteral("Note"));
    TestChild* hidden = AddChild(QStringLiteral("Nascosta"));
    hidden->SubWindow()->hide();
    // Activated explicitly, so that the entry expected to be checked does not depend on what
    // adding and hiding the children left active.
    main->MdiArea()->setActiveSubWindow(note->SubWindow());
    // Children are on the screen's list of windows.
    EXPECT_EQ(FindFormOfClass<TestChild>(), voti);
    EXPECT_EQ(Screen::ActiveForm(), note);

    // Opened twice to see that rebuilding replaces the entries: were they added to the old ones,
    // the second pass would find four.
    for (int pass = 0; pass < 2; ++pass) {
        Open(main->miWin);
        const QList<QAction*> entries = WindowEntries(main.get());
        ASSERT_EQ(entries.size(), 2) << pass;
        EXPECT_EQ(entries[0]->text(), QStringLiteral("Voti"));
        EXPECT_EQ(entries[1]->text(), QStringLiteral("Note"));
        EXPECT_FALSE(entries[0]->isChecked());
        EXPECT_TRUE(entries[1]->isChecked());
    }

    main->xtbMain->AddTask(voti, -1);
    main->xtbMain->AddTask(note, -1);
    // Minimized first, because choosing an entry must restore the window as well as activate it.
    // The task bar follows: the button of Voti goes down and that of Note comes up.
    voti->SubWindow()->showMinimized();
    WindowEntries(main.get())[0]->trigger();
    EXPECT_EQ(main->ActiveMDIChild(), voti);
    EXPECT_FALSE(voti->SubWindow()->isMinimized());
    EXPECT_TRUE(main->xtbMain->TaskOf(voti)->Button()->Down());
    EXPECT_FALSE(main->xtbMain->TaskOf(note)->Button()->Down());
}

// The same five actions are checked with no child, with one, and with none again, so they must
// follow the children both ways.
TEST_F(MDIMainTest, TheWindowActionsNeedChildren)
{
    CreateMain();
    ShowActive(main.get());
    const QList<QAction*> actions{main->acClose, main->acCascade, main->acTileHoriz, main->acTileVert,
                                  main->acCloseAll};
    for (QAction* a : actions)
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    TestChild* child = AddChild(QStringLiteral("Voti"));
    for (QAction* a : actions)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    main->acClose->trigger();
    // A closed child is deleted later, so the pending deletions are carried out before the
    // children are counted.
    FlushDeletes();
    EXPECT_EQ(main->MDIChildCount(), 0);
    for (QAction* a : actions)
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    Q_UNUSED(child);
}

// Tiled horizontally the windows have the same width and lie one above the other; vertically they
// have the same height and stand side by side. The last mode used is kept in TileMode.
TEST_F(MDIMainTest, CloseAllClosesEveryChildAndTilingFollowsTheMode)
{
    CreateMain();
    ShowActive(main.get());
    TestChild* a = AddChild(QStringLiteral("A"));
    TestChild* b = AddChild(QStringLiteral("B"));
    main->acTileHoriz->trigger();
    EXPECT_EQ(a->SubWindow()->width(), b->SubWindow()->width());
    EXPECT_LT(a->SubWindow()->y(), b->SubWindow()->y());
    main->acTileVert->trigger();
    EXPECT_EQ(a->SubWindow()->height(), b->SubWindow()->height());
    EXPECT_LT(a->SubWindow()->x(), b->SubWindow()->x());
    EXPECT_EQ(main->TileMode, tbVertical);

    // A child that refuses stays open alone: "a" is closed all the same.
    b->refuseClose = true;
    main->acCloseAll->trigger();
    FlushDeletes();
    EXPECT_EQ(main->MDIChildren(), QList<QWidget*>{b});
}

// The child's menu is merged in by group number, and the bar must go back to the shell's own
// titles as soon as another child is active or this one is closed.
TEST_F(MDIMainTest, AChildMenuMergesByGroupWhileItsWindowIsActive)
{
    CreateMain();
    ShowActive(main.get());
    const QStringList shell{QStringLiteral("File"), QStringLiteral("Visualizza"), QStringLiteral("Finestra"),
                            QStringLiteral("?")};
    struct Case {
        const char* name;
        int group;
        QStringList merged;
    };
    // Group 10 is that of "Visualizza", so "&Record" takes its place. Group 20 is used by no entry
    // of the shell and falls between "Visualizza" and "Finestra", so all the titles stay and one
    // is added.
    const Case cases[] = {
        {"new group between", 20,
         {QStringLiteral("File"), QStringLiteral("Visualizza"), QStringLiteral("&Record"), QStringLiteral("Finestra"),
          QStringLiteral("?")}},
        {"same group replaces", 10,
         {QStringLiteral("File"), QStringLiteral("&Record"), QStringLiteral("Finestra"), QStringLiteral("?")}},
    };
    for (const Case& c : cases) {
        TestChild* plain = AddChild(QStringLiteral("Senza menu"));
        TestChild* child = AddChild(QStringLiteral("Voti"));
        // Local to one turn of the loop: the child using it is closed and deleted below, before
        // the menu itself goes.
        TMainMenu frameMenu;
        QMenu* record = frameMenu.AddEntry(QStringLiteral("miRecord"), QStringLiteral("&Record"), c.group);
        QAction* first = record->addAction(QStringLiteral("Primo"));
        first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
        // The child is already active, and its menu must show without the window being activated
        // again.
        child->SetMenu(&frameMenu);
        EXPECT_EQ(BarTitles(main.get()), c.merged) << c.name;
        // The bar holds the frame's own action, not a copy of it, and the shell's entries remain
        // the same objects too.
        EXPECT_TRUE(main->menuBar()->actions().contains(record->menuAction())) << c.name;
        EXPECT_TRUE(main->menuBar()->actions().contains(main->miFile->menuAction())) << c.name;

        // A child without a menu of its own leaves the shell's titles alone; going back to the
        // other merges them again.
        main->MdiArea()->setActiveSubWindow(plain->SubWindow());
        EXPECT_EQ(BarTitles(main.get()), shell) << c.name;
        main->MdiArea()->setActiveSubWindow(child->SubWindow());
        EXPECT_EQ(BarTitles(main.get()), c.merged) << c.name;

        // An entry the frame adds later shows at once.
        frameMenu.AddEntry(QStringLiteral("miExtra"), QStringLiteral("Extra"), 35);
        EXPECT_TRUE(BarTitles(main.get()).contains(QStringLiteral("Extra"))) << c.name;

        child->Close();
        FlushDeletes();
        EXPECT_EQ(BarTitles(main.get()), shell) << c.name;
        // Closed too, so that the next case starts with no children.
        plain->Close();
        FlushDeletes();
    }
}

// Begins with the bar visible and without captions; each action must change the bar and its own
// check mark together.
TEST_F(MDIMainTest, TheToolBarPopupShowsAndHidesTheBarAndItsCaptions)
{
    CreateMain();
    ShowActive(main.get());
    TQzToolBar* bar = main->xoaMain;
    ASSERT_NE(bar->PopupMenu(), nullptr);
    EXPECT_EQ(Tree(bar->PopupMenu()), QStringLiteral("Visualizza|-|Mostra Testo"));
    EXPECT_TRUE(bar->VisibleAction()->isChecked());
    EXPECT_FALSE(bar->CaptionsAction()->isChecked());
    EXPECT_NE(bar->findChild<QWidget*>(QStringLiteral("obOLHide")), nullptr);

    bar->CaptionsAction()->trigger();
    EXPECT_TRUE(bar->ShowCaptions());
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(bar->CaptionsAction()->isChecked());
    bar->VisibleAction()->trigger();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(bar->VisibleAction()->isChecked());

    // Without a sender the toggles do nothing.
    bar->ToggleVisible(nullptr);
    bar->ToggleCaptions(nullptr);
    // Both stay as the two triggers above left them: hidden, with captions on.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(bar->ShowCaptions());
}

// The menu is a tree of window, frame and tool bar, built as it opens. It is read once with the
// main window alone and once with a child that has bars at different depths.
TEST_F(MDIMainTest, TheToolBarMenuListsTheMainWindowsBarsThenTheActiveChilds)
{
    CreateMain();
    ShowActive(main.get());
    Open(main->miTB);
    EXPECT_EQ(Tree(main->miTB), QStringLiteral("Tervalis[Principale[Visualizza|-|Mostra Testo]]"));

    // A child with a frame holding a tool bar, a frame without one and a tool bar of its own.
    TestChild* child = AddChild(QStringLiteral("Voti"));
    auto* layout = new QVBoxLayout(child);
    auto* frame = new TFrame(child);
    frame->SetHint(QStringLiteral("Voti della classe"));
    // The bar sits in a plain widget inside the frame, so the search has to go deeper than the
    // frame's direct children.
    auto* frameBar = new TQzToolBar(new QWidget(frame));
    frameBar->SetCaption(QStringLiteral("Barra degli Strumenti"));
    // Has a hint but no tool bar, so "Note" must not appear in the menu.
    auto* empty = new TFrame(child);
    empty->SetHint(QStringLiteral("Note"));
    new QLineEdit(empty);
    auto* ownBar = new TQzToolBar(child);
    ownBar->SetCaption(QStringLiteral("Schede"));
    // Without a popup menu the bar is still listed with the same entries, which shows that they
    // come from the bar's actions and not from its popup.
    ownBar->SetPopupMenu(nullptr);
    layout->addWidget(frame);
    layout->addWidget(empty);
    layout->addWidget(ownBar);
    // Widgets put in the layout of a visible window are shown only when events are handled.
    QApplication::processEvents();
    ASSERT_FALSE(ownBar->isHidden());

    Open(main->miTB);
    EXPECT_EQ(Tree(main->miTB),
              QStringLiteral("Tervalis[Principale[Visualizza|-|Mostra Testo]]|"
                             "Voti[Voti della classe[Barra degli Strumenti[Visualizza|-|Mostra Testo]]|"
                             "Schede[Visualizza|-|Mostra Testo]]"));
    // The entries are the bars' own actions.
    QAction* childEntry = main->miTB->actions()[1];
    // The second entry of the child: the frame with its bar comes first, then the child's own bar.
    QMenu* schede = childEntry->menu()->actions()[1]->menu();
    EXPECT_EQ(schede->actions()[0], ownBar->VisibleAction());
    schede->actions()[0]->trigger();
    EXPECT_TRUE(ownBar->isHidden());
}

// Each action is triggered twice, off and on again, and its check mark and its bar must agree both
// times.
TEST_F(MDIMainTest, TheViewActionsShowAndHideTheirBars)
{
    CreateMain();
    ShowActive(main.get());
    TestChild* child = AddChild(QStringLiteral("Voti"));
    // Gives the task bar something to show, so that it starts visible as the other two do.
    main->xtbMain->AddTask(child, 0);
    EXPECT_FALSE(main->xtbMain->isHidden());
    struct Case {
        QAction* action;
        QWidget* bar;
    };
    for (const Case& c : {Case{main->acSBHide, main->ubMain}, Case{main->acOLHide, main->mxOLBar},
                          Case{main->acTBHide, main->xtbMain}}) {
        c.action->trigger();
        EXPECT_FALSE(c.action->isChecked());
        EXPECT_TRUE(c.bar->isHidden()) << c.bar->objectName().toStdString();
        c.action->trigger();
        EXPECT_TRUE(c.action->isChecked());
        EXPECT_FALSE(c.bar->isHidden()) << c.bar->objectName().toStdString();
    }
    EXPECT_TRUE(main->xtbMain->Showed());
}

// The topic is set on the panel and not on the edit, so F1 has to climb from the focused control
// to its parent to find 120.
TEST_F(MDIMainTest, TheHelpKeyInAChildShowsTheTopicOfItsControl)
{
    CreateMain();
    main->HelpFile = QStringLiteral("Tervalis.hlp");
    ShowActive(main.get());
    TestChild* child = AddChild(QStringLiteral("Voti"));
    auto* panel = new QWidget(child);
    auto* edit = new QLineEdit(panel);
    (new QVBoxLayout(panel))->addWidget(edit);
    (new QVBoxLayout(child))->addWidget(panel);
    Help::SetHelpContextOf(panel, 120);
    panel->show();
    edit->setFocus();
    ASSERT_EQ(Screen::ActiveForm(), child);

    TestSupport::HelpRecorder help;
    QTest::keyClick(edit, Qt::Key_F1);
    ASSERT_EQ(help.Count(), 1);
    EXPECT_EQ(help.Last().command, Help::HelpContext);
    EXPECT_EQ(help.Last().data, 120);
    // HelpFile holds a bare name; the file asked for lies in the HELP folder under the main
    // directory.
    EXPECT_EQ(help.Last().file, MainDir() + QStringLiteral("HELP/Tervalis.hlp"));
}

// Closing asks only when the global connection says it is connected. The table covers no question,
// No, Yes, and Yes with a child that will not close.
TEST_F(MDIMainTest, TheExitQuestionComesOnlyWhileConnected)
{
    struct Case {
        const char* name;
        bool connected;
        int answer;
        bool refusingChild;
        bool closed;
        int boxes;
        int childrenLeft;
    };
    // An answer of 0 means none is prepared. Unconnected, the window closes and leaves its two
    // children undeleted. After Yes the children are closed first: with one refusing, the other
    // has gone, one is left and the main window stays open.
    const Case cases[] = {
        {"not connected: no question", false, 0, false, true, 0, 2},
        {"connected, No", true, IDNO, false, false, 1, 2},
        {"connected, Yes closes the children", true, IDYES, false, true, 1, 0},
        {"connected, Yes, a child refuses", true, IDYES, true, false, 1, 1},
    };
    ConnectedConnection connection;
    for (const Case& c : cases) {
        SetQzSQLConnection(c.connected ? &connection : nullptr);
        CreateMain();
        ShowActive(main.get());
        AddChild(QStringLiteral("Voti"));
        TestChild* second = AddChild(QStringLiteral("Note"));
        second->refuseClose = c.refusingChild;
        // New for each case, so the count of boxes starts from zero.
        TestSupport::MessageBoxRecorder boxes;
        if (c.answer)
            boxes.Answer(c.answer);
        EXPECT_EQ(main->close(), c.closed) << c.name;
        FlushDeletes();
        ASSERT_EQ(boxes.Count(), c.boxes) << c.name;
        if (c.boxes) {
            EXPECT_EQ(boxes.Last().text, QStringLiteral("Confermi l'uscita dal programma?")) << c.name;
            // No is the default button, so Enter pressed without reading does not end the program.
            EXPECT_EQ(boxes.Last().defaultButton, MessageBoxes::mrNo) << c.name;
        }
        EXPECT_EQ(main->MDIChildCount(), c.childrenLeft) << c.name;
        EXPECT_EQ(main->isVisible(), !c.closed) << c.name;
        // Gone before the next case creates another main window.
        main.reset();
    }
}

// The manual is created before the window is shown, because showing it is when the entries are
// matched with the files.
TEST_F(MDIMainTest, TheHelpMenuOffersOnlyTheDocumentsThatExistAndTheAboutBox)
{
    CreateMain();
    main->lkMain->SetManualFileName(QStringLiteral("Tervalis.PDF"));
    ASSERT_TRUE(QDir().mkpath(MainDir() + QStringLiteral("DOC/MAN")));
    QFile manual(MainDir() + QStringLiteral("DOC/MAN/Tervalis.PDF"));
    // An empty file is enough: what counts is that it exists.
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    ShowActive(main.get());
    EXPECT_TRUE(main->acManual->isVisible());
    EXPECT_FALSE(main->acReleaseNotes->isVisible());
    EXPECT_FALSE(main->acReportMan->isVisible());

    TestSupport::ModalRunRecorder runs;
    main->acInfo->trigger();
    // Exactly one dialog was run, and it is the about box.
    EXPECT_EQ(runs.Classes(), QList<QString>{QStringLiteral("TfmQzAbout")});
}

}  // namespace

// The demo program's main window driven headless by clicks on its buttons and menu entries: what appears in the
// MDI area, on the task bar, in the status bar and in the boxes.
#include "ShellFixture.h"
#include "controls/ImgList.h"
#include "controls/RXCtrls.h"
#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include "framework/QzCTaskBar.h"
#include "framework/QzRBase.h"
#include "framework/QzUFormClasses.h"
#include "platform/ui/StatusBar.h"
#include "tests/framework/demo/FrameworkDemo.h"
#include "tests/support/TestHelpers.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the demo's own module and main window on the shell fixture, with message boxes and modal
// runs recorded instead of waiting for a user. Each test starts with the window shown and
// activated, so the pages are already built and the panels filled.
class DemoTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The image library has to be in place before the main window is created, because its
        // FormCreate loads the icons.
        InstallBuiltLibrary();
        DemoRegisterClasses();
        module.reset(QzCreateForm<TdmDemoAttivazioni>());
        demo = QzCreateForm<TfmDemoMain>(module.get());
        // The base fixture's pointer owns the window; demo is the same object under its own type
        // and must not be deleted separately.
        main.reset(demo);
        ShowActive(demo, {1000, 700});
        QApplication::processEvents();
        boxes = std::make_unique<TestSupport::MessageBoxRecorder>();
        runs = std::make_unique<TestSupport::ModalRunRecorder>();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the window goes before the module it points to, and the class
        // names go when neither is left.
        runs.reset();
        boxes.reset();
        main.reset();
        module.reset();
        DemoUnregisterClasses();
        ShellTest::TearDown();
    }

    // Clicks a command's button with the mouse. Its page is made the active one first, since the
    // button must be visible to be clicked. A failed ASSERT leaves only this helper, and the test
    // goes on after the call.
    void Click(TQzAttControls* command)
    {
        auto* button = qobject_cast<TOutlookButton*>(command->Control());
        ASSERT_NE(button, nullptr);
        if (auto* header = qobject_cast<TmxOutlookBarHeader*>(command->ParentPage()->Control()))
            demo->mxOLBar->SetActiveHeader(header);
        QApplication::processEvents();
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
    }
    // The first menu entry with this text on any page, or nullptr if there is none; pages without
    // a submenu are skipped.
    QAction* Entry(const QString& text) const
    {
        for (QAction* page : demo->miApplBar->actions())
            if (page->menu())
                for (QAction* a : page->menu()->actions())
                    if (a->text() == text)
                        return a;
        return nullptr;
    }
    QString Panel(int i) const { return demo->ubMain->Panel(i)->Text(); }

    std::unique_ptr<TdmDemoAttivazioni> module;
    TfmDemoMain* demo = nullptr;
    std::unique_ptr<TestSupport::MessageBoxRecorder> boxes;
    std::unique_ptr<TestSupport::ModalRunRecorder> runs;
};

TEST_F(DemoTest, FirstActivationFillsBarMenuImagesAndStatus)
{
    // ShowActive in SetUp has already activated the window, which cleared the flag.
    EXPECT_FALSE(demo->FirstActivation());
    TmxOutlookBar* bar = demo->mxOLBar;
    ASSERT_EQ(bar->GetHeaderCount(), 2);
    EXPECT_EQ(bar->GetHeader(0)->Caption(), QStringLiteral("Lavoro"));
    EXPECT_EQ(bar->GetHeader(1)->Caption(), QStringLiteral("Strumenti"));
    EXPECT_EQ(bar->ActiveHeader(), bar->GetHeader(0));
    // The sorted page: "Informazioni" (10) before "Opzioni" (20).
    ASSERT_EQ(bar->GetHeader(1)->ButtonCount(), 2);
    EXPECT_EQ(bar->GetHeader(1)->GetButton(0)->Caption(), QStringLiteral("Informazioni"));
    EXPECT_EQ(bar->GetHeader(1)->GetButton(1)->Caption(), QStringLiteral("Opzioni"));
    EXPECT_EQ(demo->ilLargeImages->Count(), 6);
    // The same list object, not a copy with equal images.
    EXPECT_EQ(qobject_cast<TOutlookButton*>(module->xafScheda->Control())->LargeImages(), demo->ilLargeImages);

    EXPECT_TRUE(demo->miApplBar->menuAction()->isEnabled());
    QStringList pages;
    for (QAction* a : demo->miApplBar->actions())
        pages.append(a->text());
    EXPECT_EQ(pages, (QStringList{QStringLiteral("Lavoro"), QStringLiteral("Strumenti")}));
    ASSERT_NE(Entry(QStringLiteral("Scheda di lavoro")), nullptr);
    // The module's scCtrl + 'L' arrives at the menu entry as Ctrl+L.
    EXPECT_EQ(Entry(QStringLiteral("Scheda di lavoro"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));

    EXPECT_EQ(Panel(1), QStringLiteral(" Utente: Prof. Demo"));
    EXPECT_EQ(Panel(2), QStringLiteral(" Schede aperte: 0"));
    EXPECT_EQ(Panel(3), QStringLiteral(" A.S.: 2026/2027"));
}

// Two clicks and a menu trigger must end at one window and one instance; closing it must take the
// task button and the count back to 0.
TEST_F(DemoTest, WorkWindowOpensOnceWithItsIconAndTaskButton)
{
    Click(module->xafScheda);
    Click(module->xafScheda);
    ASSERT_EQ(demo->MDIChildCount(), 1);
    auto* child = qobject_cast<TfmDemoScheda*>(demo->ActiveMDIChild());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->FrameCount(), 1);
    EXPECT_EQ(child->GetFrame(0), child->frDati);
    EXPECT_TRUE(child->edClasse->isVisible());
    EXPECT_EQ(module->xafScheda->GetInstanceCount(), 1);
    EXPECT_FALSE(child->windowIcon().isNull());
    EXPECT_FALSE(child->SubWindow()->windowIcon().isNull());
    ASSERT_EQ(demo->xtbMain->Count(), 1);
    EXPECT_EQ(demo->xtbMain->Task(0)->Window(), child);
    EXPECT_TRUE(demo->xtbMain->Task(0)->Button()->Down());
    EXPECT_TRUE(demo->xtbMain->isVisible());
    // The count went from 0 to 1 because the command's AfterExecute refreshes the panels.
    EXPECT_EQ(Panel(2), QStringLiteral(" Schede aperte: 1"));

    // The menu's entry brings the same window back.
    Entry(QStringLiteral("Scheda di lavoro"))->trigger();
    EXPECT_EQ(demo->MDIChildCount(), 1);

    // Closing only queues the deletion; FlushDeletes runs it, and the QPointer then turns null,
    // which proves the window was really freed.
    QPointer<QWidget> guard = child;
    child->Close();
    FlushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(demo->xtbMain->Count(), 0);
    EXPECT_EQ(module->xafScheda->GetInstanceCount(), 0);
}

TEST_F(DemoTest, OptionsDialogRunsModallyAndItsOkReachesTheStatusBar)
{
    QPointer<TfmDemoOpzioni> dialog;
    // The callback takes the place of the dialog's modal loop, and the number it returns is the
    // result of the run: 1 for OK, 2 for cancel. With the wrong window it returns 2, so the year
    // stays unchanged.
    runs->Drive([&](QObject* window) {
        dialog = qobject_cast<TfmDemoOpzioni*>(window);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return 2;
        // Shown, as a real run shows it: OK closes it, and it frees itself after the run.
        dialog->show();
        // The year comes from the module's Anno through OnInizializedForm.
        EXPECT_EQ(dialog->edAnno->text(), QStringLiteral("2026/2027"));
        // Selected first so that typing replaces the old year; otherwise the new text would be
        // added to it.
        dialog->edAnno->selectAll();
        QTest::keyClicks(dialog->edAnno, QStringLiteral("2027/2028"));
        dialog->buOk->click();
        return dialog->result();
    });
    Entry(QStringLiteral("Opzioni"))->trigger();
    EXPECT_EQ(runs->Count(), 1);
    EXPECT_EQ(module->LastModalResult, 1);
    EXPECT_EQ(module->Anno, QStringLiteral("2027/2028"));
    // OnModalExit stored the year before AfterExecute refreshed the panels, so the bar shows the
    // new one.
    EXPECT_EQ(Panel(3), QStringLiteral(" A.S.: 2027/2028"));
    FlushDeletes();
    EXPECT_TRUE(dialog.isNull());

    // Cancel changes nothing.
    runs->Answer(2);
    Click(module->xafOpzioni);
    // The result moves from 1 to 2, while Anno keeps the year of the earlier OK.
    EXPECT_EQ(module->LastModalResult, 2);
    EXPECT_EQ(module->Anno, QStringLiteral("2027/2028"));
}

TEST_F(DemoTest, InformationCommandShowsItsBox)
{
    Click(module->xaaInfo);
    ASSERT_EQ(boxes->Count(), 1);
    // This is the caption of an mtInformation box, not the command's own "Informazioni".
    EXPECT_EQ(boxes->Last().caption, QStringLiteral("Informazione"));
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Tervalis dimostrativo: pagine, comandi e finestre del framework."));
    // The command only runs its OnExecute handler, so no instance is counted and no child window
    // appears.
    EXPECT_EQ(module->xaaInfo->GetInstanceCount(), 0);
    EXPECT_EQ(demo->MDIChildCount(), 0);
}

}  // namespace

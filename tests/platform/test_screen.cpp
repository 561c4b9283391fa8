// The screen seam (size tests set, live windows, main window, active window), help requests and modal runs.
#include "platform/Help.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"
#include "tests/support/TestHelpers.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <gtest/gtest.h>

TEST(Screen, SizeIsTheScreensUntilATestSetsIt)
{
    // The expected size is read from Qt at run time, so the test holds on whatever display it runs
    // on.
    const QSize real = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(Screen::Size(), real);
    Screen::SetSize({1280, 1024});
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Screen::Height(), 1024);
    // The set size is shared by the whole process: without this call a later test would still see
    // 1280 x 1024.
    Screen::Reset();
    EXPECT_EQ(Screen::Size(), real);
}

TEST(Screen, FormsEnterOnceAndTheMainFormLeavesWithItsWindow)
{
    QObject a, b;
    Screen::AddForm(&a);
    Screen::AddForm(&b);
    // Adding a form twice changes neither count nor order: a, b, a gives {a, b}.
    Screen::AddForm(&a);
    Screen::SetMainForm(&a);
    EXPECT_EQ(Screen::Forms(), (QList<QObject*>{&a, &b}));
    EXPECT_EQ(Screen::MainForm(), &a);
    // Taking out the main form also clears MainForm(), which would otherwise keep pointing at a
    // window no longer listed.
    Screen::RemoveForm(&a);
    EXPECT_EQ(Screen::Forms(), QList<QObject*>{&b});
    EXPECT_EQ(Screen::MainForm(), nullptr);
    // The list outlives this test, so b has to leave it too; the count of 0 also relies on earlier
    // tests having removed their forms.
    Screen::RemoveForm(&b);
    EXPECT_EQ(Screen::FormCount(), 0);

    QObject module;
    Screen::AddDataModule(&module);
    EXPECT_EQ(Screen::DataModules(), QList<QObject*>{&module});
    Screen::RemoveDataModule(&module);
    EXPECT_TRUE(Screen::DataModules().isEmpty());
}

TEST(Screen, ActiveFormComesFromTheWindowLayer)
{
    EXPECT_EQ(Screen::ActiveForm(), nullptr);
    QObject form;
    // The lambda holds form by reference, so it must be replaced by the empty function before form
    // goes out of scope.
    Screen::SetActiveFormFunction([&] { return &form; });
    EXPECT_EQ(Screen::ActiveForm(), &form);
    Screen::SetActiveFormFunction({});
    EXPECT_EQ(Screen::ActiveForm(), nullptr);
}

TEST(Help, RequestsReachTheRecorderAndContextsAreProperties)
{
    TestSupport::HelpRecorder help;
    EXPECT_TRUE(Help::Show({QStringLiteral("/opt/x/HELP/a.hlp"), Help::HelpContext, 120}));
    ASSERT_EQ(help.Count(), 1);
    EXPECT_EQ(help.Last().file, QStringLiteral("/opt/x/HELP/a.hlp"));
    EXPECT_EQ(help.Last().command, Help::HelpContext);
    EXPECT_EQ(help.Last().data, 120);

    // An object that was given no context and a null pointer both read as 0.
    QObject o;
    EXPECT_EQ(Help::HelpContextOf(&o), 0);
    Help::SetHelpContextOf(&o, 77);
    EXPECT_EQ(Help::HelpContextOf(&o), 77);
    EXPECT_EQ(Help::HelpContextOf(nullptr), 0);
}

TEST(Help, WithoutResponderAMissingFileOpensNothing)
{
    Help::ScopedResponder none(Help::Responder{});
    EXPECT_FALSE(Help::Show({QString(), Help::HelpContents, 0}));
    EXPECT_FALSE(Help::Show({QStringLiteral("/nonexistent/x.hlp"), Help::HelpContents, 0}));
}

TEST(ModalRun, TheResponderGetsTheWindowAndEndsTheRun)
{
    TestSupport::ModalRunRecorder runs;
    QObject window;
    window.setObjectName(QStringLiteral("fmTest"));
    QObject* seen = nullptr;
    int depth = 0;
    // Drive queues one answer, used up by the first Run: the lambda is called while the run is
    // open, hence depth 1, and its 6 becomes the result of Run.
    runs.Drive([&](QObject* w) {
        seen = w;
        depth = ModalRuns::Depth();
        EXPECT_EQ(ModalRuns::CurrentWindow(), w);
        return 6;
    });
    EXPECT_EQ(ModalRuns::Run(&window), 6);
    EXPECT_EQ(seen, &window);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(ModalRuns::Depth(), 0);
    EXPECT_EQ(ModalRuns::CurrentWindow(), nullptr);

    // An empty queue ends with the window's own result, else Cancel.
    EXPECT_EQ(ModalRuns::Run(&window), 2);
    window.setProperty(ModalRuns::ResultProperty, 1);
    EXPECT_EQ(ModalRuns::Run(&window), 1);
    // Runs that find the queue empty are counted too: results 6, 2 and 1 make three.
    EXPECT_EQ(runs.Count(), 3);
}

TEST(ModalRun, WithoutResponderTheRunEndsWithCancel)
{
    ModalRuns::ScopedResponder none(ModalRuns::Responder{});
    QObject window;
    EXPECT_EQ(ModalRuns::Run(&window), 2);
}

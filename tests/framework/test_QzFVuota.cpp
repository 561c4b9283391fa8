// The window base on real windows: first-show rescaling, the help key, two-phase creation, close actions and the
// deletion of a window run modally.
#include "ShellFixture.h"
#include "framework/QzUMessages.h"
#include "platform/Help.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"
#include "platform/ui/ModalRunWindow.h"
#include "tests/support/TestHelpers.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Runs real windows built on TfmQzVuota through their life: creation, first show, help requests,
// closing and deletion. PlainForm is the smallest such window; its public members let a test
// decide what the creation, close query and close handlers do. Construction and FormCreate() are
// separate steps, and QzCreateForm() performs both. Closing asks the query first and then applies
// the close action. Deletion is deferred, so tests watch windows through QPointer and call
// FlushDeletes() before checking that one is gone.
class PlainForm : public QWidget, public TfmQzVuota {
public:
    explicit PlainForm(QObject* owner = nullptr) : QWidget(), TfmQzVuota(this, owner) {}
    // Called from FormCreate(), so it has to be set between construction and RunCreate() to have
    // an effect.
    std::function<void()> onCreate;
    TCloseAction closeAction = caHide;
    bool refuse = false;
    void FormCreate() override
    {
        TfmQzVuota::FormCreate();
        if (onCreate)
            onCreate();
    }
    void FormCloseQuery(bool& canClose) override { canClose = !refuse; }
    void FormClose(TCloseAction& action) override { action = closeAction; }
};

// A window whose own creation handler raises, as a main window does without its logo.
class FailingForm : public PlainForm {
public:
    // The component is a child of the window and dies with it, so the caller's QPointer tells
    // whether the window was deleted.
    explicit FailingForm(QPointer<QObject>* component) : PlainForm()
    {
        *component = new QObject(this);
    }
    void FormCreate() override
    {
        // The base handler runs to its end first, so the error strikes a window that is already
        // set up.
        PlainForm::FormCreate();
        throw EQzError(QStringLiteral("creazione fallita"));
    }
};

using VuotaTest = ShellTest;

TEST_F(VuotaTest, AWindowIsRescaledOnItsFirstShowOnly)
{
    Screen::SetSize({1280, 1024});
    std::unique_ptr<PlainForm> form(QzCreateForm<PlainForm>());
    form->Position = TPosition::poDesigned;
    form->setGeometry(10, 20, 400, 240);
    EXPECT_FALSE(form->FirstShown());
    form->show();
    EXPECT_TRUE(form->FirstShown());
    // The size follows the screen in proportion to 640 x 480: 400 * 1280 / 640 = 800 and 240 *
    // 1024 / 480 = 512.
    EXPECT_EQ(form->size(), QSize(800, 512));
    form->hide();
    // Back to the starting size: a second rescaling would show up as 800 x 512 again.
    form->resize(400, 240);
    form->show();
    EXPECT_EQ(form->size(), QSize(400, 240));
}

TEST_F(VuotaTest, DialogBordersAndMDIChildrenKeepTheirSize)
{
    Screen::SetSize({1280, 1024});
    std::unique_ptr<PlainForm> dialog(QzCreateForm<PlainForm>());
    dialog->BorderStyle = TFormBorderStyle::bsDialog;
    dialog->resize(400, 240);
    dialog->show();
    EXPECT_EQ(dialog->size(), QSize(400, 240));
    // The first show is recorded even when no rescaling takes place.
    EXPECT_TRUE(dialog->FirstShown());

    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    // A plain pointer, because addSubWindow() hands the child to the sub-window, which the area
    // owns.
    auto* child = QzCreateForm<PlainForm>();
    child->resize(400, 240);
    QMdiSubWindow* sub = area.addSubWindow(child);
    sub->show();
    EXPECT_TRUE(child->IsMDIChild());
    EXPECT_TRUE(child->FirstShown());
    // The sub-window's frame has a say in the exact width, so the check is a bound: a rescaled
    // child would be 800 wide.
    EXPECT_LT(child->width(), 500);
}

TEST_F(VuotaTest, ACenteredWindowStandsInTheMiddleOfTheScreen)
{
    Screen::SetSize({1000, 800});
    std::unique_ptr<PlainForm> form(QzCreateForm<PlainForm>());
    // Rescaling would change the size before the window is centred; without it the place is (1000
    // - 400) / 2 = 300 and (800 - 200) / 2 = 300.
    form->Scaled = false;
    form->resize(400, 200);
    form->show();
    EXPECT_EQ(form->pos(), QPoint(300, 300));
}

TEST_F(VuotaTest, TheHelpKeyShowsTheTopicOfTheNearestControlThatHasOne)
{
    struct Case {
        const char* name;
        int formContext;
        int panelContext;
        int editContext;
        int command;
        int topic;
    };
    // 0 means that a control has no topic. The search goes from the edit to the panel and then to
    // the window, and the first topic other than 0 wins; if there is none, the contents are asked
    // for with topic 0.
    const Case cases[] = {
        {"topic of the enclosing panel", 0, 120, 0, Help::HelpContext, 120},
        {"the control's own topic first", 0, 120, 7, Help::HelpContext, 7},
        {"the window's topic", 55, 0, 0, Help::HelpContext, 55},
        {"no topic anywhere: contents", 0, 0, 0, Help::HelpContents, 0},
    };
    for (const Case& c : cases) {
        PlainForm form;
        form.HelpFile = QStringLiteral("Tervalis.hlp");
        auto* panel = new QWidget(&form);
        auto* edit = new QLineEdit(panel);
        (new QVBoxLayout(panel))->addWidget(edit);
        (new QVBoxLayout(&form))->addWidget(panel);
        Help::SetHelpContextOf(&form, c.formContext);
        Help::SetHelpContextOf(panel, c.panelContext);
        Help::SetHelpContextOf(edit, c.editContext);
        ShowActive(&form, {300, 200});
        // The search for a topic starts at the focused control, so the edit needs the focus.
        edit->setFocus();

        TestSupport::HelpRecorder help;
        form.ShowHelp();
        // Last() has a request to return only if one was recorded, so the test stops here
        // otherwise.
        ASSERT_EQ(help.Count(), 1) << c.name;
        EXPECT_EQ(help.Last().file, MainDir() + QStringLiteral("HELP/Tervalis.hlp")) << c.name;
        EXPECT_EQ(help.Last().command, c.command) << c.name;
        EXPECT_EQ(help.Last().data, c.topic) << c.name;
        // The window's own name is back after the request.
        EXPECT_EQ(form.HelpFile, QStringLiteral("Tervalis.hlp")) << c.name;
    }
}

TEST_F(VuotaTest, WithoutAnActiveWindowTheHelpKeyShowsTheContentsOfTheCallersFile)
{
    PlainForm form;
    form.HelpFile = QStringLiteral("Tervalis.hlp");
    // Makes the screen report no active window, whatever the desktop says.
    Screen::SetActiveFormFunction([] { return nullptr; });
    TestSupport::HelpRecorder help;
    form.ShowHelp();
    // Put back before the first ASSERT, since a failure there leaves the test at once and later
    // tests would find no active window.
    Screen::SetActiveFormFunction([] { return QApplication::activeWindow(); });
    ASSERT_EQ(help.Count(), 1);
    EXPECT_EQ(help.Last().command, Help::HelpContents);
    EXPECT_EQ(help.Last().file, MainDir() + QStringLiteral("HELP/Tervalis.hlp"));
}

TEST_F(VuotaTest, AHelpFileWithAFolderIsRefused)
{
    // A forward slash, a drive and a backslash each count as a folder.
    for (const char* name : {"HELP/Tervalis.hlp", "C:\\Tervalis.hlp", "..\\Tervalis.hlp"}) {
        PlainForm form;
        form.HelpFile = QString::fromLatin1(name);
        ShowActive(&form, {200, 100});
        try {
            form.ShowHelp();
            ADD_FAILURE() << name;
        } catch (const EQzInternalError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("nella propietà HelpFile non bisogna specificare il percorso!"));
        }
    }
}

TEST_F(VuotaTest, AModalWindowWithoutAHelpFileUsesTheMainWindows)
{
    InstallBuiltLibrary();
    CreateMain();
    main->HelpFile = QStringLiteral("Main.hlp");
    PlainForm dialog;
    TestSupport::ModalRunRecorder runs;
    TestSupport::HelpRecorder help;
    // Help is asked for while the dialog's modal run is on; the dialog's own HelpFile is left
    // empty, so the name comes from the main window.
    runs.Drive([&](QObject*) {
        ShowActive(&dialog, {200, 100});
        dialog.ShowHelp();
        dialog.hide();
        return 1;
    });
    EXPECT_EQ(dialog.ShowModal(), 1);
    ASSERT_EQ(help.Count(), 1);
    EXPECT_EQ(help.Last().file, MainDir() + QStringLiteral("HELP/Main.hlp"));
}

TEST_F(VuotaTest, TheMostDerivedCreationHandlerRunsAfterConstruction)
{
    int created = 0;
    // Constructed directly rather than with QzCreateForm(), to look at the window between the two
    // steps. A virtual call made in a base constructor would not reach the handler of the derived
    // class, which is why creation is a step of its own.
    std::unique_ptr<PlainForm> form(new PlainForm);
    form->onCreate = [&] { ++created; };
    EXPECT_FALSE(form->Created());
    form->RunCreate();
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(form->Created());
    EXPECT_TRUE(Screen::Forms().contains(form.get()));
}

TEST_F(VuotaTest, ACreationHandlerThatRaisesLeavesNoWindow)
{
    const int before = Screen::FormCount();
    QPointer<QObject> component;
    // The error reaches the caller, and the half-made window is deleted on the way.
    EXPECT_THROW(QzCreateForm<FailingForm>(&component), EQzError);
    EXPECT_TRUE(component.isNull());
    EXPECT_EQ(Screen::FormCount(), before);
}

TEST_F(VuotaTest, TheCloseQueryAndTheCloseActionDecideWhatAClosingWindowDoes)
{
    struct Case {
        const char* name;
        bool refuse;
        TCloseAction action;
        bool closed;
        bool visible;
        bool alive;
    };
    // A refusal wins over the action: caFree is set there, yet the window survives. caNone and
    // caMinimize count as not closed, so Close() returns false for them too.
    const Case cases[] = {
        {"refused", true, caFree, false, true, true},
        {"none", false, caNone, false, true, true},
        {"hide", false, caHide, true, false, true},
        {"minimise", false, caMinimize, false, true, true},
        {"free", false, caFree, true, false, false},
    };
    for (const Case& c : cases) {
        QPointer<PlainForm> form = QzCreateForm<PlainForm>();
        form->refuse = c.refuse;
        form->closeAction = c.action;
        form->show();
        EXPECT_EQ(form->Close(), c.closed) << c.name;
        // Carries out a deletion that caFree has only scheduled; without it the freed window would
        // still look alive.
        FlushDeletes();
        EXPECT_EQ(!form.isNull(), c.alive) << c.name;
        if (form) {
            EXPECT_EQ(form->isVisible(), c.visible) << c.name;
            // Windows that survived their case have no owner here and are deleted by hand.
            delete form;
        }
    }
}

TEST_F(VuotaTest, AnMDIChildClosesWithItsSubWindowNeverLeavingAnEmptyFrame)
{
    QMdiArea area;
    area.show();
    auto* child = QzCreateForm<TestChild>(QStringLiteral("Voti"));
    QPointer<QMdiSubWindow> sub = area.addSubWindow(child);
    // The sub-window deletes itself when it closes and takes the child inside it along.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    QPointer<TestChild> guarded = child;

    child->refuseClose = true;
    EXPECT_FALSE(child->Close());
    child->close();  // the inner window alone: the sub-window is asked instead
    FlushDeletes();
    EXPECT_TRUE(sub && guarded && sub->isVisible());

    child->refuseClose = false;
    child->close();
    FlushDeletes();
    // A second round catches deletions that were only scheduled during the first.
    FlushDeletes();
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(guarded.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(VuotaTest, AWindowFreedInAModalRunLivesUntilItsCallerHasFinished)
{
    // Lets ShowModal() run a real event loop instead of a recorded answer, as the moment of
    // deletion depends on it.
    ModalRuns::ScopedResponder real(&ModalRunWindow::Run);
    QPointer<PlainForm> form = QzCreateForm<PlainForm>();
    form->closeAction = caFree;
    bool aliveAfterRun = false;
    bool aliveAfterNestedLoop = false;
    int result = 0;
    // Qt holds back a deferred deletion until control returns to the loop level it was requested
    // from, so the scenario has to run inside a loop, as it does in the application.
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        // The user closes the window inside its modal loop.
        QTimer::singleShot(0, form, [&] {
            // The result is set before closing, so that ShowModal() returns 1.
            form->setProperty(ModalRuns::ResultProperty, 1);
            form->close();
        });
        result = form->ShowModal();
        aliveAfterRun = !form.isNull();
        // The caller's handler opens a nested loop, as a message box does.
        QEventLoop nested;
        // Ten milliseconds of event processing give a deletion that comes too early the chance to
        // happen.
        QTimer::singleShot(10, &nested, &QEventLoop::quit);
        nested.exec();
        aliveAfterNestedLoop = !form.isNull();
        // Queued from the handler's last line, so the outer loop ends after the handler has
        // returned.
        QTimer::singleShot(0, &outer, &QEventLoop::quit);
    });
    outer.exec();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(aliveAfterRun);
    EXPECT_TRUE(aliveAfterNestedLoop);
    FlushDeletes();
    EXPECT_TRUE(form.isNull());
}

}  // namespace

namespace {

// Handlers run where Qt calls in: an error is shown once, a silent abort ends the handler without a message.
TEST(RunGuardedTest, ErrorsAreShownAndSilentAbortsAreNot)
{
    TestSupport::MessageBoxRecorder boxes;
    bool after = false;
    // false tells the caller that the handler did not finish, whether or not a message was shown.
    EXPECT_FALSE(QzRunGuarded([&] {
        throw EAbort(QStringLiteral("Operation aborted"));
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(QzRunGuarded([] { throw EQzError(QStringLiteral("Valore non ammesso")); }));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Valore non ammesso"));
    EXPECT_TRUE(QzRunGuarded([] {}));
    // A handler that succeeds adds no message, so the count stays at 1.
    EXPECT_EQ(boxes.Count(), 1);
}

}  // namespace

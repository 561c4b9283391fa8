// Pages and commands on their own: joining pages (sorted or not), the control that stands for an item, and the
// run of each kind of command recorded event by event, with the cursor each step saw.
#include "ShellFixture.h"
#include "controls/ImgList.h"
#include "framework/QzCAtt.h"
#include "framework/QzCTaskBar.h"
#include "framework/QzFChildGen.h"
#include "controls/RXCtrls.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "platform/Cursor.h"
#include "platform/Help.h"
#include "tests/support/TestHelpers.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <stdexcept>

// An MDI child as the child windows are: in the main window's MDI area as soon as it is made, freed when closed.
class TestCmdChild : public QWidget, public TfmQzVuota {
    Q_OBJECT
public:
    // The main window is found through the owner. With an owner that is no TfmQzMDIGen, or none at
    // all, the cast gives null and the window stays outside every MDI area.
    explicit TestCmdChild(QObject* owner) : QWidget(), TfmQzVuota(this, owner)
    {
        setWindowTitle(QStringLiteral("Figlia"));
        resize(240, 150);
        if (auto* main = dynamic_cast<TfmQzMDIGen*>(TfmQzVuota::Of(owner)))
            main->AddMDIChild(this);
    }
    // The counts read after a close depend on caFree: the window is deleted, but only once the
    // event loop or FlushDeletes gets to it, not inside the close itself.
    void FormClose(TCloseAction& action) override { action = caFree; }
};

// A descendant: not "exactly that class" for a command opening TestCmdChild.
class TestCmdChildDerived : public TestCmdChild {
    Q_OBJECT
public:
    using TestCmdChild::TestCmdChild;
};

// A child window of the framework's chain: the command puts it into the MDI area.
class TestCmdChildGen : public TfmQzChildGen {
    Q_OBJECT
public:
    explicit TestCmdChildGen(QObject* owner) : TfmQzChildGen(owner) { setWindowTitle(QStringLiteral("Scheda")); }
};

// A dialog that frees itself when closed.
class TestCmdDialog : public QDialog, public TfmQzVuota {
    Q_OBJECT
public:
    // The owner goes to TfmQzVuota only. QDialog gets no parent widget, so Qt's parent-child
    // deletion does not free this dialog.
    explicit TestCmdDialog(QObject* owner) : QDialog(), TfmQzVuota(this, owner) {}
    void FormClose(TCloseAction& action) override { action = caFree; }
};

namespace {

// Gives the page's items in page order as one string, such as "d,a,c,b,e", so a single comparison
// checks both membership and order. An empty page gives an empty string.
QString Names(const TQzCustomApg& page)
{
    QStringList names;
    for (int i = 0; i < page.ItemCount(); ++i)
        names.append(page.GetItem(i)->objectName());
    return names.join(u',');
}

// ---- joining pages

struct JoinCase {
    const char* name;
    bool sorted;
    // The letter follows the position in this list, not the order value: {20, 10} makes a with 20
    // and b with 10, hence "b,a" on a sorted page.
    QList<int> orders;  // joining in this order, named a, b, c, ...
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << c.name;
}

class JoinTest : public FrameworkTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinTest, ItemsTakeTheirPlaceOnce)
{
    const JoinCase& c = GetParam();
    QObject module;
    // Declared after module, so it is destroyed first, while the module it was made with still
    // exists.
    TQzApgPage page(&module);
    // Has to come before the joins, because a join is the moment when an item's place is chosen.
    page.SetSorted(c.sorted);
    QList<TQzAttComponent*> items;
    for (qsizetype i = 0; i < c.orders.size(); ++i) {
        auto* item = new TQzAttComponent(&module);
        // Adding to u'a' widens the character to an integer, so it is cast back before QChar takes
        // it. Index 0 gives "a", index 3 gives "d".
        item->setObjectName(QString(QChar(char16_t(u'a' + i))));
        // The order is set before the page: the join reads it, and in the opposite sequence the
        // items would all be placed by their default order.
        item->SetOrder(c.orders[i]);
        item->SetParentPage(&page);
        items.append(item);
    }
    EXPECT_EQ(Names(page), QString::fromLatin1(c.expected));
    // The place was decided when the item joined.
    items.first()->SetOrder(1000);
    // SortedMixed is the sorted case that can show this. There a stands second, and a new sort
    // with 1000 would send it behind e. In the two-item sorted cases a is last already.
    EXPECT_EQ(Names(page), QString::fromLatin1(c.expected));
}

// SortedMixed step by step: a(10) gives "a", b(30) "a,b", c(20) "a,c,b"; d(10) equals a and goes
// in front of it, "d,a,c,b"; e(40) ends the list. The case name becomes part of the test name, so
// it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, JoinTest,
                         ::testing::Values(JoinCase{"Sorted20Then10", true, {20, 10}, "b,a"},
                                           JoinCase{"SortedEqualGoesFirst", true, {10, 10}, "b,a"},
                                           JoinCase{"SortedMixed", true, {10, 30, 20, 10, 40}, "d,a,c,b,e"},
                                           JoinCase{"UnsortedKeepsJoinOrder", false, {20, 10, 10}, "a,b,c"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameworkTest, MovingBetweenPagesAndDestructionKeepTheListsTrue)
{
    QObject module;
    // Pages and commands are on the heap here because the test deletes some of them halfway, to
    // watch what the others are left with.
    auto* first = new TQzApgPage(&module);
    auto* second = new TQzApgPage(&module);
    auto* a = new TQzAttComponent(&module);
    a->setObjectName(QStringLiteral("a"));
    auto* b = new TQzAttComponent(&module);
    b->setObjectName(QStringLiteral("b"));
    QStringList changes;
    a->OnParentPageChanging = [&](TQzAttControls* item, TQzCustomApg* to) {
        // Writes the item and its target as "a>1" or "a>2". Any target other than the two pages,
        // null included, is written as 0.
        changes.append(item->objectName() + u'>' + (to == second ? u'2' : to == first ? u'1' : u'0'));
        // Fired before the item takes its new page.
        EXPECT_NE(item->ParentPage(), to);
    };
    a->SetParentPage(first);
    // b has no handler, so its join leaves no trace in the list of changes compared below.
    b->SetParentPage(first);
    a->SetParentPage(second);
    // A move is one call: a leaves the first page when it joins the second, with no separate
    // removal.
    EXPECT_EQ(Names(*first), QStringLiteral("b"));
    EXPECT_EQ(Names(*second), QStringLiteral("a"));
    EXPECT_EQ(changes, QStringList({QStringLiteral("a>1"), QStringLiteral("a>2")}));

    // A page never joins a page.
    first->SetParentPage(second);
    // The refusal is silent: no exception, the page still has no parent, and the second page still
    // counts just a.
    EXPECT_EQ(first->ParentPage(), nullptr);
    EXPECT_EQ(second->ItemCount(), 1);

    // A destroyed command leaves its page; a destroyed page leaves its commands without a page.
    delete b;
    // b was the last item on this page, as a had moved to the other one.
    EXPECT_EQ(first->ItemCount(), 0);
    delete second;
    EXPECT_EQ(a->ParentPage(), nullptr);
    // Joining again shows that a kept nothing of the deleted page that would stop it from taking a
    // new one.
    a->SetParentPage(first);
    EXPECT_EQ(Names(*first), QStringLiteral("a"));
}

TEST_F(FrameworkTest, DefaultsOfPagesAndCommands)
{
    TQzApgPage page;
    TQzAttForm form;
    EXPECT_TRUE(page.InMenu() && page.Visible() && page.Enabled() && !page.Sorted());
    EXPECT_EQ(page.Order(), 0);
    EXPECT_EQ(page.ImageIndex(), -1);
    EXPECT_EQ(page.HelpContext(), 0);
    // A command leaves a window's help topic alone unless one is declared.
    EXPECT_EQ(form.HelpContext(), -1);
    EXPECT_EQ(form.ShortCut(), 0);
    EXPECT_FALSE(form.MultipleInstance() || form.ModalForm());
    EXPECT_EQ(form.GetInstanceCount(), 0);
}

TEST_F(FrameworkTest, ControlGetsTheItemAndIsForgottenWhenDestroyed)
{
    // Declared before the item, so it is destroyed after it, and the labels it parents are still
    // there when the item goes.
    QWidget host;
    TQzAttComponent item;
    item.SetHint(QStringLiteral("Apre la finestra"));
    item.SetHelpContext(42);
    item.SetEnabled(false);
    item.SetVisible(false);
    auto* first = new QLabel(&host);
    // The properties were set before the control, so the checks below show that attaching alone
    // hands over hint, help topic and state, without a later change of the item.
    item.SetControl(first);
    EXPECT_EQ(QzTagOf(first), &item);
    EXPECT_EQ(first->toolTip(), QStringLiteral("Apre la finestra"));
    EXPECT_EQ(Help::HelpContextOf(first), 42);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(first->isHidden());

    // A new control frees the old one.
    QPointer<QLabel> old = first;
    auto* second = new QLabel(&host);
    item.SetControl(second);
    // Null straight after the call, with no event loop in between: the old label is deleted at
    // once, not later. Code holding a pointer to the replaced control must not use it again.
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(item.Control(), second);

    // Destroyed elsewhere: the item reads none, and a tag outlives no item.
    delete second;
    EXPECT_EQ(item.Control(), nullptr);
    auto* third = new QLabel(&host);
    {
        // The inner block ends the item's life while the label lives on, which is the opposite
        // order to the delete just above.
        TQzAttComponent shortLived;
        shortLived.SetControl(third);
        // The item does not own its control's life beyond its own: the control stays with its parent.
    }
    EXPECT_EQ(QzTagOf(third), nullptr);
}

// ---- runs

// Each run's events with the cursor each step saw, windows named W1, W2, ... in the order they are met.
class RunLog {
public:
    // Gives a window the same short name each time it is met. Null gives "none" and uses up no
    // number. Addresses are the keys and are never removed, so a window built at the address of a
    // deleted one would get the old name: a case that tells two windows apart must keep the first
    // alive until the second is named.
    QString Name(QObject* window)
    {
        if (!window)
            return QStringLiteral("none");
        auto it = m_names.find(window);
        if (it == m_names.end())
            it = m_names.emplace(window, QStringLiteral("W%1").arg(m_names.size() + 1)).first;
        return it->second;
    }
    // The cursor is read at the moment of the event, so a handler must call this while the step
    // runs, not gather events and add them later. One entry looks like "init:W1/wait".
    void Add(const QString& event) { m_events.append(event + u'/' + CursorName()); }
    QString Text() const { return m_events.join(u' '); }
    void Clear() { m_events.clear(); }

    // Only the two shapes the cases compare have names. Any other cursor becomes "other" and so
    // makes an expected log fail visibly.
    static QString CursorName()
    {
        switch (Cursors::Current()) {
        case Qt::WaitCursor:
            return QStringLiteral("wait");
        case Qt::ArrowCursor:
            return QStringLiteral("arrow");
        default:
            return QStringLiteral("other");
        }
    }

private:
    std::map<QObject*, QString> m_names;
    QStringList m_events;
};

// Base of the run tests: a main window on screen, three registered window classes, and recorders
// in place of message boxes and modal loops, so that no run waits for a user.
class RunTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallBuiltLibrary();
        // The class registry outlives a single test. Clearing it here and in TearDown leaves
        // exactly the classes below, which the test with an unregistered name depends on.
        QzClearClasses();
        // This text is what a command is given as its form class. TestCmdChildDerived is left out
        // on purpose of the cases: they create it directly, as a window that no command opened.
        QzRegisterClass(QStringLiteral("TestCmdChild"), [](QObject* owner) -> QWidget* {
            return QzCreateForm<TestCmdChild>(owner);
        });
        QzRegisterClass(QStringLiteral("TestCmdChildGen"), [](QObject* owner) -> QWidget* {
            return QzCreateForm<TestCmdChildGen>(owner);
        });
        QzRegisterClass(QStringLiteral("TestCmdDialog"), [](QObject* owner) -> QWidget* {
            return QzCreateForm<TestCmdDialog>(owner);
        });
        CreateMain();
        ShowActive(main.get());
        boxes = std::make_unique<TestSupport::MessageBoxRecorder>();
        runs = std::make_unique<TestSupport::ModalRunRecorder>();
    }
    void TearDown() override
    {
        // The recorders go before the base class takes the shell down, the reverse of the order in
        // which SetUp built them.
        runs.reset();
        boxes.reset();
        // Override cursors form a stack and each restore removes one. The loop empties it, so a
        // run that failed with a cursor still set does not change what the next test sees.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        QzClearClasses();
        ShellTest::TearDown();
    }

public:
    using ShellTest::FlushDeletes;
    using ShellTest::main;
    // A command that logs every event it fires.
    template <class T>
    T* Command(const QString& cls = {})
    {
        // Made with the module, not with the main window, so that a window's owner can be told
        // apart from its command's.
        auto* att = new T(&module);
        // The flag is left untouched, so the run goes on. A case that wants a refusal replaces
        // this handler, and must then log "before" itself.
        att->BeforeExecute = [this](TQzCustomAtt*, bool&) { log.Add(QStringLiteral("before")); };
        att->AfterExecute = [this](QObject*) { log.Add(QStringLiteral("after")); };
        // For other command types this branch is not compiled and the class name is ignored.
        if constexpr (std::is_same_v<T, TQzAttForm>) {
            att->SetClasseForm(cls);
            att->OnInizializedForm = [this](QWidget* form, TQzCustomAtt*) {
                log.Add(QStringLiteral("init:") + log.Name(form));
            };
            att->OnModalExit = [this](QWidget* form, int result) {
                log.Add(QStringLiteral("exit:%1=%2").arg(log.Name(form)).arg(result));
            };
        }
        return att;
    }

    QWidget* ActiveChild() const { return main->ActiveMDIChild(); }

    QObject module;
    RunLog log;
    std::unique_ptr<TestSupport::MessageBoxRecorder> boxes;
    std::unique_ptr<TestSupport::ModalRunRecorder> runs;
};

// One row of the table: a scenario and the two texts it must produce, the event log and a summary
// of counts and flags.
struct RunCase {
    const char* name;
    // Sets the commands up, runs them and returns what the test checks beside the log ("" when nothing).
    std::function<QString(RunTest&)> run;
    // Must match in full, entries in order and parted by one space. Reuse of a window shows as the
    // same name twice, a new window as the next number.
    const char* events;
    const char* state;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunTable : public RunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTable, EventsAndCursorOfEachRun)
{
    const RunCase& c = GetParam();
    // Runs first, as this call is what fills the log compared on the next line.
    const QString state = c.run(*this);
    EXPECT_EQ(log.Text(), QString::fromLatin1(c.events));
    EXPECT_EQ(state, QString::fromLatin1(c.state));
    // The hourglass is gone after every run.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RunTable,
    ::testing::Values(
        RunCase{"Refused",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
                    // Clearing the flag stops the run at once: no window is made, so there is no
                    // init or after entry and both counts stay 0.
                    att->BeforeExecute = [&t](TQzCustomAtt*, bool& canContinue) {
                        t.log.Add(QStringLiteral("before"));
                        canContinue = false;
                    };
                    att->Execute();
                    return QStringLiteral("count=%1 children=%2")
                        .arg(att->GetInstanceCount())
                        .arg(t.main->MDIChildCount());
                },
                "before/wait", "count=0 children=0"},
        RunCase{"ComponentWithoutHandlerIsRefusedSilently",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttComponent>();
                    // Without OnExecute the run still asks BeforeExecute, then stops without an
                    // after entry and without a message box.
                    att->Execute();
                    return QStringLiteral("count=%1 boxes=%2").arg(att->GetInstanceCount()).arg(t.boxes->Count());
                },
                "before/wait", "count=0 boxes=0"},
        RunCase{"ComponentRunsItsHandlerCountingTheRun",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttComponent>();
                    // "exec:1:1" reads: the sender is the command, and its count is 1 while the
                    // handler runs. For this kind of command the count marks a run in progress and
                    // is 0 again afterwards, while for a form command it follows the open windows.
                    att->OnExecute = [&t, att](QObject* sender) {
                        t.log.Add(QStringLiteral("exec:%1:%2").arg(sender == att).arg(att->GetInstanceCount()));
                    };
                    att->Execute();
                    return QStringLiteral("count=%1").arg(att->GetInstanceCount());
                },
                "before/wait exec:1:1/wait after/wait", "count=0"},
        RunCase{"OneInstanceOpenedTwice",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
                    att->Execute();
                    QWidget* first = t.ActiveChild();
                    // Another window comes in front; the second run brings the first back.
                    auto* other = QzCreateForm<TestCmdChildDerived>(t.main.get());
                    // Lets pending activation events arrive, so that the check of who is in front
                    // reads a settled state.
                    QApplication::processEvents();
                    const bool otherInFront = t.ActiveChild() == other;
                    att->Execute();
                    return QStringLiteral("count=%1 children=%2 otherWasInFront=%3 firstInFront=%4")
                        .arg(att->GetInstanceCount())
                        .arg(t.main->MDIChildCount())
                        .arg(otherInFront)
                        .arg(t.ActiveChild() == first);
                },
                "before/wait init:W1/wait after/wait before/wait init:W1/wait after/wait",
                "count=1 children=2 otherWasInFront=1 firstInFront=1"},
        RunCase{"MinimisedWindowComesBackRestored",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
                    att->Execute();
                    // It is the surrounding QMdiSubWindow that gets minimised, not the child
                    // widget, so the state is set and read there.
                    auto* sub = qobject_cast<QMdiSubWindow*>(t.ActiveChild()->parentWidget());
                    sub->showMinimized();
                    att->Execute();
                    return QStringLiteral("minimised=%1 active=%2")
                        .arg(sub->isMinimized())
                        .arg(t.main->MdiArea()->activeSubWindow() == sub);
                },
                "before/wait init:W1/wait after/wait before/wait init:W1/wait after/wait",
                "minimised=0 active=1"},
        RunCase{"WindowOfAnotherCommandReusedNotCounted",
                [](RunTest& t) {
                    auto* opener = t.Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
                    // Written in other letter case on purpose: the open window is found all the
                    // same, so class names are compared without regard to case.
                    auto* reuser = t.Command<TQzAttForm>(QStringLiteral("testcmdCHILD"));
                    opener->Execute();
                    reuser->Execute();
                    QString s = QStringLiteral("opener=%1 reuser=%2 children=%3")
                                    .arg(opener->GetInstanceCount())
                                    .arg(reuser->GetInstanceCount())
                                    .arg(t.main->MDIChildCount());
                    // Closed, it leaves the opener's count only.
                    TfmQzMDIGen::CloseChild(t.ActiveChild());
                    // The closed window is deleted here, before the opener's count is read again.
                    RunTest::FlushDeletes();
                    return s + QStringLiteral(" after close opener=%1").arg(opener->GetInstanceCount());
                },
                "before/wait init:W1/wait after/wait before/wait init:W1/wait after/wait",
                "opener=1 reuser=0 children=1 after close opener=0"},
        RunCase{"DescendantIsNotReused",
                [](RunTest& t) {
                    // The new window is still W1, because the log names windows when it meets them
                    // and this one never reaches a handler.
                    QzCreateForm<TestCmdChildDerived>(t.main.get());
                    auto* att = t.Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
                    att->Execute();
                    return QStringLiteral("count=%1 children=%2")
                        .arg(att->GetInstanceCount())
                        .arg(t.main->MDIChildCount());
                },
                "before/wait init:W1/wait after/wait", "count=1 children=2"},
        RunCase{"SeveralInstancesCountBackToZero",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
                    // With this set, each run makes a window even though one of the class is open,
                    // hence W1, W2 and W3 in the log.
                    att->SetMultipleInstance(true);
                    att->Execute();
                    att->Execute();
                    att->Execute();
                    QString s = QStringLiteral("count=%1 children=%2 ")
                                    .arg(att->GetInstanceCount())
                                    .arg(t.main->MDIChildCount());
                    const QList<QWidget*> children = t.main->MDIChildren();
                    // Closes the middle window, so the count must drop from 3 to 2 whichever
                    // window goes, not only for the newest.
                    TfmQzMDIGen::CloseChild(children[1]);
                    RunTest::FlushDeletes();
                    s += QStringLiteral("one closed=%1 ").arg(att->GetInstanceCount());
                    for (QWidget* child : t.main->MDIChildren())
                        TfmQzMDIGen::CloseChild(child);
                    RunTest::FlushDeletes();
                    return s + QStringLiteral("all closed=%1").arg(att->GetInstanceCount());
                },
                "before/wait init:W1/wait after/wait before/wait init:W2/wait after/wait "
                "before/wait init:W3/wait after/wait",
                "count=3 children=3 one closed=2 all closed=0"},
        RunCase{"ClosingWindowIsNotReused",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
                    att->Execute();
                    QPointer<QWidget> first = t.ActiveChild();
                    // The close is accepted; the window is deleted only when the loop runs again.
                    auto* sub = qobject_cast<QMdiSubWindow*>(first->parentWidget());
                    sub->close();
                    // Guards the case itself: if the window were deleted already, the second run
                    // would have nothing to pass over and the test would prove nothing.
                    const bool stillThere = !first.isNull();
                    att->Execute();
                    // The count is 1 while both windows exist, so the closed one has already left
                    // it. After the deletion it is still 1, so the same window is not subtracted
                    // twice.
                    QString s = QStringLiteral("firstAliveAtRerun=%1 count=%2 ")
                                    .arg(stillThere)
                                    .arg(att->GetInstanceCount());
                    RunTest::FlushDeletes();
                    return s + QStringLiteral("firstGone=%1 count=%2 children=%3")
                                   .arg(first.isNull())
                                   .arg(att->GetInstanceCount())
                                   .arg(t.main->MDIChildCount());
                },
                "before/wait init:W1/wait after/wait before/wait init:W2/wait after/wait",
                "firstAliveAtRerun=1 count=1 firstGone=1 count=1 children=1"},
        RunCase{"ModalRun",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttForm>(QStringLiteral("TestCmdDialog"));
                    att->SetModalForm(true);
                    QPointer<QWidget> dialog;
                    // This function stands in for the modal loop. It gets the window, acts as the
                    // user would, and the 1 it returns arrives as the result in "exit:W1=1".
                    t.runs->Drive([&](QObject* window) {
                        dialog = qobject_cast<QWidget*>(window);
                        // Logged with the arrow: the hourglass is lifted while the dialog is in
                        // use and is back by the time the exit event fires.
                        t.log.Add(QStringLiteral("run:") + t.log.Name(window));
                        static_cast<TestCmdDialog*>(window)->Close();
                        return 1;
                    });
                    bool aliveAtExit = false;
                    bool aliveAfter = false;
                    att->OnModalExit = [&](QWidget* form, int result) {
                        // The QPointer would be null if the dialog had been deleted, so equality
                        // also proves that the handler may still read the form.
                        aliveAtExit = dialog == form;
                        t.log.Add(QStringLiteral("exit:%1=%2").arg(t.log.Name(form)).arg(result));
                    };
                    att->AfterExecute = [&](QObject*) {
                        aliveAfter = !dialog.isNull();
                        t.log.Add(QStringLiteral("after"));
                    };
                    att->Execute();
                    // Read before the pending deletions run: the close alone brings the count to
                    // 0, and the deletion must not take it below that.
                    const int countAfterClose = att->GetInstanceCount();
                    RunTest::FlushDeletes();
                    return QStringLiteral("alive at exit=%1 after=%2 deleted=%3 count=%4/%5")
                        .arg(aliveAtExit)
                        .arg(aliveAfter)
                        .arg(dialog.isNull())
                        .arg(countAfterClose)
                        .arg(att->GetInstanceCount());
                },
                "before/wait init:W1/wait run:W1/arrow exit:W1=1/wait after/wait",
                "alive at exit=1 after=1 deleted=1 count=0/0"},
        RunCase{"ModalDeclaredOnAnMdiChildShowsItNonModally",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
                    // The setting gives way to the kind of window: one that sits in the MDI area
                    // is shown there, and the modal recorder counts no run.
                    att->SetModalForm(true);
                    att->Execute();
                    return QStringLiteral("modal runs=%1 children=%2").arg(t.runs->Count()).arg(t.main->MDIChildCount());
                },
                "before/wait init:W1/wait after/wait", "modal runs=0 children=1"},
        RunCase{"RefusalWarningShowsTheArrow",
                [](RunTest& t) {
                    auto* att = t.Command<TQzAttComponent>();
                    QString seen;
                    // Answers the box for as long as this object lives, and notes the cursor at
                    // the moment when the user would be looking at it.
                    MessageBoxes::ScopedResponder responder([&](const MessageBoxes::Request&) {
                        seen = RunLog::CursorName();
                        return int(MessageBoxes::mrOk);
                    });
                    att->BeforeExecute = [&t](TQzCustomAtt*, bool& canContinue) {
                        QzMessageDlg(QStringLiteral("Impossibile proseguire!\r\r"), mtWarning, {mbOK}, mbOK);
                        // Logged after the box has closed, and expected with the wait cursor, so
                        // the box puts the hourglass back for the rest of the run.
                        t.log.Add(QStringLiteral("before"));
                        canContinue = false;
                    };
                    att->Execute();
                    return QStringLiteral("box=") + seen;
                },
                "before/wait", "box=arrow"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, UnregisteredClassRaisesAfterTheRefusalHookWithTheCursorBack)
{
    auto* att = Command<TQzAttForm>(QStringLiteral("TfmNessuna"));
    // A plain try block instead of EXPECT_THROW, because the message and the error code of the
    // exception are checked as well.
    try {
        att->Execute();
        FAIL() << "no exception";
    } catch (const EQzInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Form non registrata"));
        EXPECT_EQ(e.ErrorCode(), 0);
    }
    // The single entry shows the order: BeforeExecute is asked first and the class is looked up
    // afterwards, so a refused command would not report a missing class.
    EXPECT_EQ(log.Text(), QStringLiteral("before/wait"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(RunTest, ComponentThatRaisesEndsItsRunAndGivesTheCursorBack)
{
    // Puts a cursor under the command's own one. The command may remove only what it added, or the
    // cross would be lost too.
    const Cursors::ScopedOverride outer(Qt::CrossCursor);
    auto* att = Command<TQzAttComponent>();
    att->OnExecute = [](QObject*) { throw EQzError(QStringLiteral("Errore del comando")); };
    EXPECT_THROW(att->Execute(), EQzError);
    // The count was raised for the run, so it has to be lowered on the way out through an
    // exception as well. The after event does not fire in that case.
    EXPECT_EQ(att->GetInstanceCount(), 0);
    EXPECT_EQ(log.Text(), QStringLiteral("before/wait"));
    // The cursor the caller had, not the default one.
    EXPECT_EQ(Cursors::Current(), Qt::CrossCursor);

    // A failing notification ends the run too.
    att->OnExecute = [](QObject*) {};
    // The handler itself now succeeds, so the exception comes from the notification at the end of
    // the run, and the count must still return to 0.
    att->AfterExecute = [](QObject*) { throw EQzError(QStringLiteral("Errore dopo")); };
    EXPECT_THROW(att->Execute(), EQzError);
    EXPECT_EQ(att->GetInstanceCount(), 0);
}

TEST_F(RunTest, ChildWindowGetsTheCommandsIconAndOneTaskButton)
{
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    for (const QColor& colour : colours) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(colour);
        main->ilLargeImages->Add(image);
    }
    // Called when the list already holds its three images and before the first command runs.
    main->CopyTaskImages();
    auto* att = Command<TQzAttForm>(QStringLiteral("TestCmdChildGen"));
    // Indexes start at 0, so 2 is the blue image. Three plain colours let one pixel tell which
    // image was used.
    att->SetImageIndex(2);
    att->Execute();
    att->Execute();
    EXPECT_EQ(log.Text(), QStringLiteral("before/wait init:W1/wait after/wait before/wait init:W1/wait after/wait"));
    // ASSERT instead of EXPECT, as the lines below use the child and would go through a null
    // pointer without it.
    ASSERT_EQ(main->MDIChildCount(), 1);
    auto* child = qobject_cast<TestCmdChildGen*>(main->ActiveMDIChild());
    ASSERT_NE(child, nullptr);
    // In the MDI area at the size it was made with.
    EXPECT_EQ(child->size(), QSize(468, 354));
    EXPECT_EQ(child->windowIcon().pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::blue));
    // The icon is set on the child and on its MDI frame, and both are checked at the centre of the
    // 32 by 32 picture.
    EXPECT_EQ(child->SubWindow()->windowIcon().pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::blue));
    // Two runs reused one window, so there must be one button. The assertion also keeps Task(0)
    // within range.
    ASSERT_EQ(main->xtbMain->Count(), 1);
    EXPECT_EQ(main->xtbMain->Task(0)->Window(), child);
    EXPECT_TRUE(main->xtbMain->Task(0)->Button()->Down());
    EXPECT_EQ(att->GetInstanceCount(), 1);

    // Closed, it leaves the bar and the count.
    child->Close();
    FlushDeletes();
    EXPECT_EQ(main->xtbMain->Count(), 0);
    EXPECT_EQ(att->GetInstanceCount(), 0);

    // An image the list lacks leaves the window's own icon; the task button comes all the same.
    att->SetImageIndex(7);
    att->Execute();
    ASSERT_EQ(main->MDIChildCount(), 1);
    EXPECT_EQ(main->xtbMain->Count(), 1);
}

TEST_F(RunTest, NewWindowGetsTheCommandsHelpAndTheMainWindowAsOwner)
{
    auto* att = Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
    // File and topic are set before the run, since the window takes them over while it is being
    // made ready.
    att->SetHelpFile(QStringLiteral("Voti.hlp"));
    att->SetHelpContext(120);
    QWidget* made = nullptr;
    att->OnInizializedForm = [&](QWidget* form, TQzCustomAtt* sender) {
        made = form;
        EXPECT_EQ(sender, att);
    };
    att->Execute();
    ASSERT_NE(made, nullptr);
    TfmQzVuota* window = TfmQzVuota::Of(made);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->HelpFile, QStringLiteral("Voti.hlp"));
    EXPECT_EQ(Help::HelpContextOf(made), 120);
    // The command was made with the module, yet the window belongs to the main window.
    EXPECT_EQ(window->Owner(), main.get());

    // Without a declared topic the window keeps its own.
    auto* plain = Command<TQzAttForm>(QStringLiteral("TestCmdChild"));
    // Needed because the first window is still open and has the same class: without it the run
    // would reuse that window and read topic 120 instead of a fresh window's 0.
    plain->SetMultipleInstance(true);
    att->OnInizializedForm = nullptr;
    plain->OnInizializedForm = [&](QWidget* form, TQzCustomAtt*) { made = form; };
    plain->Execute();
    EXPECT_EQ(Help::HelpContextOf(made), 0);
    EXPECT_TRUE(TfmQzVuota::Of(made)->HelpFile.isEmpty());
}

}  // namespace

#include "test_QzCAtt.moc"

/*
 * Checks how TRxWindowHook lets handlers run before and after a widget handles an event, and what
 * happens when hooks, controls and owners come and go. A test attaches hooks to a Target, usually
 * through Hook(), sends one user event with SendUser() and compares the shared log and the
 * control's own record with the expected order. THookList::Find gives the TControlHook that stands
 * between a control and its hooks. The log is filled synchronously, so it can be read as soon as
 * the send returns.
 */
#include "controls/RxHook.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include "platform/Exceptions.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using HookTest = ControlsTest;

// Records the user events it receives.
class Target : public QWidget {
public:
    QStringList seen;

protected:
    // Recording here, in the widget's own event(), shows that an event got past the hooks; a
    // swallowed one leaves no entry. Other events still go to QWidget.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            seen << QStringLiteral("control");
        return QWidget::event(e);
    }
};

void SendUser(QWidget* w)
{
    QEvent e(QEvent::User);
    QApplication::sendEvent(w, &e);
}

TRxWindowHook* Hook(QObject* owner, QWidget* control, QStringList& log, const QString& name, bool swallow = false)
{
    auto* hook = new TRxWindowHook(owner);
    // The log is captured by reference, so it must be alive whenever a user event reaches the
    // control; name and swallow are copied because they end with this call.
    hook->BeforeMessage = [&log, name, swallow](TRxWindowHook*, QEvent* e, bool& handled) {
        // Widgets also receive events the tests did not send, such as those of showing and
        // polishing. Without this check they would add entries and break the exact comparisons.
        if (e->type() != QEvent::User)
            return;
        log << name + QStringLiteral(" before");
        handled = swallow;
    };
    hook->AfterMessage = [&log, name](TRxWindowHook*, QEvent* e, bool&) {
        if (e->type() == QEvent::User)
            log << name + QStringLiteral(" after");
    };
    hook->SetWinControl(control);
    return hook;
}

TEST_F(HookTest, NewestHookFirstAndAfterTheControl)
{
    Target control;
    QObject owner;
    QStringList log;
    Hook(&owner, &control, log, QStringLiteral("first"));
    Hook(&owner, &control, log, QStringLiteral("second"));
    SendUser(&control);
    // Both passes run newest first. The second pass is not the first one reversed, so "second
    // after" comes before "first after".
    EXPECT_EQ(log, QStringList({"second before", "first before", "second after", "first after"}));
    EXPECT_EQ(control.seen, QStringList({"control"}));
}

TEST_F(HookTest, OrderAgainstTheControl)
{
    Target control;
    QObject owner;
    QStringList log;
    auto* hook = new TRxWindowHook(&owner);
    hook->BeforeMessage = [&](TRxWindowHook*, QEvent* e, bool&) {
        // The number of events the control has recorded so far gives the position: 0 means it has
        // not had the event yet, 1 means it has.
        if (e->type() == QEvent::User)
            log << QStringLiteral("before:%1").arg(control.seen.size());
    };
    hook->AfterMessage = [&](TRxWindowHook*, QEvent* e, bool&) {
        if (e->type() == QEvent::User)
            log << QStringLiteral("after:%1").arg(control.seen.size());
    };
    hook->SetWinControl(&control);
    SendUser(&control);
    EXPECT_EQ(log, QStringList({"before:0", "after:1"}));
}

TEST_F(HookTest, HandledStopsThePassAndTheControl)
{
    Target control;
    QObject owner;
    QStringList log;
    Hook(&owner, &control, log, QStringLiteral("first"));
    Hook(&owner, &control, log, QStringLiteral("second"), true);
    SendUser(&control);
    // The newest hook swallows the event, which skips the older hook, the control and the whole
    // after pass, including the after handler of the hook that swallowed it.
    EXPECT_EQ(log, QStringList({"second before"}));
    EXPECT_TRUE(control.seen.isEmpty());
}

TEST_F(HookTest, InactiveHooksAreSkippedAndReattach)
{
    Target control;
    QObject owner;
    QStringList log;
    TRxWindowHook* hook = Hook(&owner, &control, log, QStringLiteral("h"));
    hook->SetActive(false);
    // An inactive hook remembers its control but gives up the control hook, which is why
    // SetActive(true) alone can attach it again.
    EXPECT_EQ(hook->WinControl(), &control);
    EXPECT_EQ(hook->ControlHook(), nullptr);
    SendUser(&control);
    EXPECT_TRUE(log.isEmpty());
    hook->SetActive(true);
    SendUser(&control);
    EXPECT_EQ(log, QStringList({"h before", "h after"}));
}

TEST_F(HookTest, AnErrorInOneHookIsReportedAndTheNextStillRuns)
{
    TestSupport::MessageBoxRecorder boxes;
    Target control;
    QObject owner;
    QStringList log;
    Hook(&owner, &control, log, QStringLiteral("first"));
    // Attached last, so it runs first: the error happens before the older hook and the control
    // have had their turn, and both must still get it.
    auto* failing = new TRxWindowHook(&owner);
    failing->BeforeMessage = [](TRxWindowHook*, QEvent* e, bool&) {
        if (e->type() == QEvent::User)
            throw EInvalidOperation(QStringLiteral("Guasto"));
    };
    failing->SetWinControl(&control);
    SendUser(&control);
    EXPECT_EQ(log.first(), QStringLiteral("first before"));
    EXPECT_EQ(control.seen, QStringList({"control"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Guasto"));
}

TEST_F(HookTest, MovingAHookFreesTheEmptyControlHookLater)
{
    Target a;
    Target b;
    QObject owner;
    QStringList log;
    TRxWindowHook* hook = Hook(&owner, &a, log, QStringLiteral("h"));
    // QPointer turns null when the object is destroyed, so it can tell an emptied control hook
    // from a freed one.
    QPointer<TControlHook> aHook = THookList::Find(&a);
    ASSERT_TRUE(aHook);
    hook->SetWinControl(&b);
    EXPECT_EQ(hook->WinControl(), &b);
    EXPECT_TRUE(aHook);  // still there until the current event is over
    EXPECT_EQ(aHook->HookCount(), 0);
    EXPECT_FALSE(aHook->Hooked());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(aHook);
    SendUser(&a);
    EXPECT_TRUE(log.isEmpty());
    SendUser(&b);
    EXPECT_EQ(log, QStringList({"h before", "h after"}));
}

// A filter someone else installs on the control after the hook.
class Counter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::User)
            ++count;
        return false;
    }
};

// Detaching must take away only the hook's own filter. The later filter counts 1 with the hook
// attached and 2 after it has gone, and the control gets both events.
TEST_F(HookTest, ALaterFilterStaysWhenTheHookDetaches)
{
    Target control;
    QObject owner;
    QStringList log;
    TRxWindowHook* hook = Hook(&owner, &control, log, QStringLiteral("h"));
    Counter later;
    control.installEventFilter(&later);
    SendUser(&control);
    EXPECT_EQ(later.count, 1);
    hook->SetActive(false);
    SendUser(&control);
    EXPECT_EQ(later.count, 2);
    EXPECT_EQ(control.seen.size(), 2);
}

TEST_F(HookTest, ARecreatedWindowKeepsItsHooks)
{
    Target control;
    QObject owner;
    QStringList log;
    Hook(&owner, &control, log, QStringLiteral("h"));
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    const WId before = control.winId();
    // Changing the flags hides the widget, hence the second show(). The single before and after
    // pair in the log proves that the hook was neither lost nor attached twice.
    control.setWindowFlags(Qt::Tool);  // a new native window
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    Q_UNUSED(before);
    SendUser(&control);
    EXPECT_EQ(log, QStringList({"h before", "h after"}));
}

TEST_F(HookTest, FreeingTheControlOrTheHookUnhooks)
{
    QObject owner;
    QStringList log;
    auto* control = new Target;
    TRxWindowHook* hook = Hook(&owner, control, log, QStringLiteral("h"));
    delete control;
    // The owner keeps the hook alive after its control is deleted, so both of its pointers must
    // have been cleared.
    EXPECT_EQ(hook->WinControl(), nullptr);
    EXPECT_EQ(hook->ControlHook(), nullptr);

    Target other;
    TRxWindowHook* second = Hook(&owner, &other, log, QStringLiteral("g"));
    delete second;
    SendUser(&other);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(other.seen, QStringList({"control"}));
}

// A hook owned by a component of the hooked form goes with the form, before or after the form's control hook,
// whichever of the form's children is freed first (a placement on its form is one).
TEST_F(HookTest, HooksFreedWithTheirFormInEitherOrder)
{
    for (bool hookFirst : {true, false}) {
        SCOPED_TRACE(hookFirst);
        QStringList log;
        auto* form = new Target;
        // Qt deletes children in creation order. Made before the first SetWinControl, this object
        // takes both hooks with it early; otherwise the second hook hangs on an object made after
        // it and goes late.
        QObject* earlier = hookFirst ? new QObject(form) : nullptr;
        auto* first = new TRxWindowHook(earlier ? earlier : form);
        first->SetWinControl(form);
        QObject* later = hookFirst ? nullptr : new QObject(form);
        TRxWindowHook* second = Hook(later ? later : earlier, form, log, QStringLiteral("h"));
        QPointer<TRxWindowHook> guard(second);
        ASSERT_NE(THookList::Find(form), nullptr);
        delete form;  // the children go in the order they were made
        EXPECT_TRUE(guard.isNull());
    }
}

}  // namespace

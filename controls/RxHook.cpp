/*
 * Lets objects watch a widget's events through one shared event filter per widget. Giving an
 * active TRxWindowHook a widget finds or makes that widget's TControlHook and joins its list; the
 * first hook to join installs the filter. An event then runs through the before-notifications, the
 * widget itself unless a hook swallowed it, and the after-notifications where a hook wants them.
 * Hooks may detach or free things in the middle of an event, so the passes guard their own object
 * and ReleaseLater waits until the event is over.
 */
#include "controls/RxHook.h"

#include "controls/VCLUtils.h"

#include <QWidget>

// ---- window hook -----------------------------------------------------------------------------------------------

TRxWindowHook::TRxWindowHook(QObject* owner) : QObject(owner) {}

TRxWindowHook::~TRxWindowHook()
{
    m_destroying = true;
    SetActive(false);
    SetWinControl(nullptr);
}

void TRxWindowHook::SetActive(bool value)
{
    if (value == m_active)
        return;
    if (value)
        Attach();
    else
        Detach();
}

QWidget* TRxWindowHook::WinControl() const
{
    return m_controlHook ? m_controlHook->Control() : m_control.data();
}

void TRxWindowHook::SetWinControl(QWidget* control)
{
    if (control == WinControl())
        return;
    // Detach clears both m_active and m_controlHook, so both are noted first. An inactive hook
    // only remembers the new widget and attaches when SetActive(true) comes.
    const bool wasActive = m_active;
    TControlHook* left = m_controlHook;
    Detach();
    // Otherwise the end of the former widget would run ControlDestroyed and drop the new one.
    if (m_control)
        disconnect(m_control, &QObject::destroyed, this, nullptr);
    m_control = control;
    if (control)
        connect(control, &QObject::destroyed, this, [this] { ControlDestroyed(); });
    if (left && left->HookCount() == 0)
        THookList::ReleaseLater(left);
    if (wasActive)
        Attach();
}

void TRxWindowHook::ControlDestroyed()
{
    // The widget announces its end before it frees its children: leave its control hook now, so that the hook
    // list never holds this hook once it is gone, whichever of the two is freed first.
    if (m_controlHook)
        m_controlHook->RemoveHook(this);
    m_controlHook = nullptr;
    m_control = nullptr;
}

void TRxWindowHook::Attach()
{
    if (m_control && !m_destroying)
        THookList::ControlHookFor(m_control)->AddHook(this);
    m_active = true;
}

void TRxWindowHook::Detach()
{
    if (m_controlHook)
        m_controlHook->RemoveHook(this);
    m_active = false;
}

void TRxWindowHook::DoBeforeMessage(QEvent* event, bool& handled)
{
    if (BeforeMessage)
        BeforeMessage(this, event, handled);
}

void TRxWindowHook::DoAfterMessage(QEvent* event, bool& handled)
{
    if (AfterMessage)
        AfterMessage(this, event, handled);
}

bool TRxWindowHook::WantsAfterMessage(QEvent::Type) const
{
    return static_cast<bool>(AfterMessage);
}

// ---- control hook ----------------------------------------------------------------------------------------------

TControlHook::TControlHook(QWidget* control) : QObject(control), m_control(control) {}

TControlHook::~TControlHook()
{
    m_destroying = true;
    while (!m_hooks.isEmpty())
        RemoveHook(m_hooks.last());
    Restore();
}

void TControlHook::SetControl(QWidget* control)
{
    if (control == m_control)
        return;
    Restore();
    m_control = control;
    if (!m_hooks.isEmpty())
        Subclass();
}

void TControlHook::AddHook(TRxWindowHook* hook)
{
    if (!m_hooks.contains(hook))
        m_hooks.append(hook);
    hook->m_controlHook = this;
    SetControl(hook->m_control);
    // SetControl returns early when the widget is unchanged, as it is for a new control hook, so
    // the filter is installed here.
    Subclass();
}

void TControlHook::RemoveHook(TRxWindowHook* hook)
{
    hook->m_controlHook = nullptr;
    m_hooks.removeOne(hook);
    // Only the filter goes here, not the object: a hook may detach itself while Notify is still
    // running on this control hook.
    if (m_hooks.isEmpty())
        Restore();
}

void TControlHook::Subclass()
{
    if (m_control && !m_destroying && !m_installed) {
        m_control->installEventFilter(this);
        m_installed = true;
    }
}

void TControlHook::Restore()
{
    // Only our own filter goes: one installed by someone else later stays.
    if (m_installed && m_control)
        m_control->removeEventFilter(this);
    m_installed = false;
}

bool TControlHook::AnyWantsAfter(QEvent::Type type) const
{
    for (const TRxWindowHook* hook : m_hooks)
        if (hook->WantsAfterMessage(type))
            return true;
    return false;
}

void TControlHook::Notify(bool before, QEvent* event, bool& handled)
{
    if (m_hooks.isEmpty() || !m_control || m_destroying)
        return;
    QPointer<TControlHook> self(this);
    // Newest first; a hook may detach itself (or another) while it runs.
    const QList<TRxWindowHook*> hooks = m_hooks;
    for (qsizetype i = hooks.size() - 1; i >= 0; --i) {
        if (!self)
            return;
        TRxWindowHook* hook = hooks.at(i);
        // The copy may still name a hook that was detached and freed during this pass, so it is
        // looked up before it is used.
        if (!m_hooks.contains(hook))
            continue;
        if (!before && !hook->WantsAfterMessage(event->type()))
            continue;
        try {
            if (before)
                hook->DoBeforeMessage(event, handled);
            else
                hook->DoAfterMessage(event, handled);
        } catch (const std::exception& error) {
            // An exception does not end the pass: the older hooks still run unless handled was set
            // before it was thrown.
            ApplicationHandleException(error);
        }
        if (handled)
            return;
    }
}

bool TControlHook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control || m_destroying || m_hooks.isEmpty())
        return false;
    QPointer<TControlHook> self(this);
    bool handled = false;
    Notify(true, event, handled);
    if (!self)
        return false;
    // A hook cannot keep a widget from being deleted.
    const bool passes = !handled || event->type() == QEvent::DeferredDelete;
    if (!passes)
        return true;
    if (!AnyWantsAfter(event->type()))
        return false;
    QPointer<QWidget> control(m_control);
    struct AfterAnyway {
        TControlHook* hook;
        QPointer<TControlHook>& self;
        QEvent* event;
        bool& handled;
        // A destructor makes the after-pass run even when the widget's handler throws; the guard
        // skips it when the event freed the widget and this child with it.
        ~AfterAnyway()
        {
            if (self)
                hook->Notify(false, event, handled);
        }
    };
    {
        AfterAnyway after{this, self, event, handled};
        // QWidget::event is protected, so the call goes through QObject, where it is public, and
        // still reaches the widget's override.
        static_cast<QObject*>(control.data())->event(event);
    }
    // The widget has had the event; false would make Qt deliver it a second time.
    return true;
}

// ---- hook list -------------------------------------------------------------------------------------------------

namespace THookList {

TControlHook* Find(const QWidget* control)
{
    // Direct children only, or the control hook of a nested widget would be taken for this one's.
    return control ? control->findChild<TControlHook*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TControlHook* ControlHookFor(QWidget* control)
{
    if (TControlHook* existing = Find(control))
        return existing;
    return new TControlHook(control);
}

void ReleaseLater(TControlHook* hook)
{
    QPointer<TControlHook> guard(hook);
    QMetaObject::invokeMethod(
        hook,
        [guard] {
            // Checked again when the call runs: a window hook may have joined in the meantime.
            if (guard && guard->HookCount() == 0)
                delete guard.data();
        },
        Qt::QueuedConnection);
}

}  // namespace THookList

#pragma once
// Window hooks: any number of components watch, and may swallow, the events of a widget without its cooperation.
// Per hooked widget one control hook (an event filter, child of the widget) runs the chain of window hooks,
// newest first; the first that sets the handled flag ends the pass and the widget does not see the event.
// After-notifications run once the widget has handled the event: for the event types a hook wants them for, the
// control hook delivers the event to the widget itself, so filters installed on the widget before its first hook
// do not see those events.
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class TControlHook;
class TRxWindowHook;

using THookMessageEvent = std::function<void(TRxWindowHook* sender, QEvent* event, bool& handled)>;

class TRxWindowHook : public QObject {
    Q_OBJECT
public:
    explicit TRxWindowHook(QObject* owner = nullptr);
    ~TRxWindowHook() override;

    bool Active() const { return m_active; }
    void SetActive(bool value);
    // The hooked widget (the attached one, else the one asked for).
    QWidget* WinControl() const;
    void SetWinControl(QWidget* control);

    THookMessageEvent BeforeMessage;
    THookMessageEvent AfterMessage;

    void Attach();
    void Detach();
    TControlHook* ControlHook() const { return m_controlHook.data(); }

protected:
    virtual void DoBeforeMessage(QEvent* event, bool& handled);
    virtual void DoAfterMessage(QEvent* event, bool& handled);
    // Whether the hook is told after the widget handled an event of this type (by default: with AfterMessage set).
    virtual bool WantsAfterMessage(QEvent::Type type) const;

private:
    friend class TControlHook;
    void ControlDestroyed();

    QPointer<QWidget> m_control;
    // Guarded: the control hook is a child of the widget and may go first when the widget is freed.
    QPointer<TControlHook> m_controlHook;
    bool m_active = true;
    bool m_destroying = false;
};

// The event filter of one hooked widget; freed (deferred, outside the current event) when it has no hooks left.
class TControlHook : public QObject {
    Q_OBJECT
public:
    explicit TControlHook(QWidget* control);
    ~TControlHook() override;

    QWidget* Control() const { return m_control; }
    void SetControl(QWidget* control);
    void AddHook(TRxWindowHook* hook);
    void RemoveHook(TRxWindowHook* hook);
    int HookCount() const { return static_cast<int>(m_hooks.size()); }
    // True while the filter is installed on the widget.
    bool Hooked() const { return m_installed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Subclass();
    void Restore();
    void Notify(bool before, QEvent* event, bool& handled);
    bool AnyWantsAfter(QEvent::Type type) const;

    QPointer<QWidget> m_control;
    QList<TRxWindowHook*> m_hooks;
    bool m_installed = false;
    bool m_destroying = false;
};

namespace THookList {
// The control hook of the widget: the existing one or a new one.
TControlHook* ControlHookFor(QWidget* control);
// The widget's control hook, or none.
TControlHook* Find(const QWidget* control);
// Frees the control hook once the current event is done, when it still has no hooks then.
void ReleaseLater(TControlHook* hook);
}

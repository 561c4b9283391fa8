#pragma once
// The base of every framework window, mixed into the window's Qt class (QMainWindow, QDialog, or the QWidget of an
// MDI child). It keeps the owner (which is not the Qt parent), enters the screen's list of live windows, rescales
// a window designed for 640x480 the first time it is shown, routes the help key to the installation's help file
// and turns the window's Qt events into the creation, show, activation, resize and close handlers.
//
// Creation runs in two phases: the constructors build the declared components; QzCreateForm then runs the virtual
// creation handler, so that the most derived FormCreate runs (a base constructor would run the base's). A
// handler that raises deletes the window with everything it owns and the exception reaches the caller.
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QMdiSubWindow;
class QObject;
class QWidget;
class TMainMenu;
class TQzFormEvents;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
    poOwnerFormCenter,
};
// What a close that was allowed does to the window.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

class TfmQzVuota {
public:
    // `self` is the window this base is mixed into; `owner` the component that owns it in the framework's sense.
    TfmQzVuota(QWidget* self, QObject* owner);
    virtual ~TfmQzVuota();
    TfmQzVuota(const TfmQzVuota&) = delete;
    TfmQzVuota& operator=(const TfmQzVuota&) = delete;

    QWidget* Form() const { return m_self; }
    QObject* Owner() const { return m_owner; }
    // The framework window an object is, or none.
    static TfmQzVuota* Of(const QObject* object);

    // Declared look: scaled, sizeable border, centred on the screen.
    bool Scaled = true;
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TPosition Position = TPosition::poScreenCenter;
    // Name of the window's help file, without a folder (it lives in the installation's HELP/ folder).
    QString HelpFile;

    bool FirstShown() const { return m_firstShown; }
    // True once the creation handler has run through.
    bool Created() const { return m_created; }

    // The window's menu: an MDI child's is merged into the main window's menu while the child is active.
    TMainMenu* Menu() const;
    void SetMenu(TMainMenu* menu);

    // The sub-window that holds an MDI child; none for other windows.
    QMdiSubWindow* SubWindow() const;
    bool IsMDIChild() const;
    // The window's active MDI child (MDI frames); none here.
    virtual QWidget* ActiveMDIChild() const { return nullptr; }
    // An MDI child's menu changed (MDI frames merge it again).
    virtual void MDIChildMenuChanged(TfmQzVuota* child) {}

    // Handlers, each calling the inherited one where the chain says so.
    virtual void FormCreate();
    // First-show rescaling; the first-show flag is set in every case.
    virtual void FormShow();
    virtual void FormActivate() {}
    virtual void FormResize() {}
    virtual void FormCloseQuery(bool& canClose) {}
    virtual void FormClose(TCloseAction& action) {}
    // The action a close starts from: hide, or minimise for an MDI child.
    virtual TCloseAction DefaultCloseAction() const;

    // Closes the window as the user would (an MDI child through its sub-window); true when it closed.
    bool Close();
    // Runs the window modally through the platform's modal runs and returns the result. A window that frees
    // itself when closed is deleted after the caller has finished with it (a deferred delete posted here, at the
    // caller's level), never inside the run.
    int ShowModal();
    bool InModalRun() const;
    // A close that frees the window was accepted: the window is about to be deleted and counts as gone.
    bool Released() const { return m_released; }

    // The help file of the application: the active window's, the main window's for a modal one without its own,
    // else this window's; EQzInternalError when the name holds a folder.
    void SetupHelpFile();
    // The help key: the topic of the focused control or its nearest parent that has one, else the contents.
    void ShowHelp();

    // Runs the creation handler (QzCreateForm calls it once).
    void RunCreate();
    // The window became the active one: FormActivate, its exception shown, not raised.
    void NotifyActivated();

private:
    friend class TQzFormEvents;
    void HandleShow();
    void HandleResize();
    // Close query and close action; false when the close is refused or does nothing to the window.
    bool CloseAllowed(TCloseAction& action);
    void ApplyPosition();

    QWidget* m_self;
    QPointer<QObject> m_owner;
    QPointer<TMainMenu> m_menu;
    TQzFormEvents* m_events;
    bool m_firstShown = false;
    bool m_created = false;
    bool m_positioned = false;
    bool m_freeAfterRun = false;
    bool m_closeApproved = false;
    bool m_released = false;
    int m_modalDepth = 0;
};

// Runs a handler of the framework; an exception goes to the application's exception display instead of
// unwinding through the event loop, a silent abort (EAbort) ends it without a message. False when one was raised.
bool QzRunGuarded(const std::function<void()>& handler);

// Two-phase creation of a framework window: construction, then the creation handler.
template <class T, class... Args>
T* QzCreateForm(Args&&... args)
{
    std::unique_ptr<T> form(new T(std::forward<Args>(args)...));
    form->RunCreate();
    return form.release();
}

/*
 * Gives a plain QWidget the life cycle of a form: creation, showing, activation, resizing,
 * closing, modal runs and help. An event filter on the widget, and on its MDI sub-window if it has
 * one, turns Qt events into calls of the form's handlers, run under a guard that shows exceptions
 * instead of letting them into Qt's event loop. A close passes through CloseAllowed, and the
 * resulting action hides, minimises or frees the window. The filter and ShowModal share the modal
 * depth and a free-later flag, so a window freed during its own modal run outlives that run.
 */
#include "framework/QzFVuota.h"

#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "framework/QzUShellLayout.h"
#include "platform/Canvas.h"
#include "platform/Help.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"
#include "platform/ui/Menus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

// Turns the window's events (and its sub-window's close) into the handlers of the window base.
class TQzFormEvents : public QObject {
public:
    explicit TQzFormEvents(TfmQzVuota* form) : QObject(form->Form()), m_form(form) {}

    // Moves the filter from the former sub-window to the present one, or just removes it when the
    // form has left the MDI area. It runs again at a parent change, so the early return keeps an
    // unchanged sub-window as it is.
    void WatchSubWindow()
    {
        QMdiSubWindow* sub = m_form->SubWindow();
        if (m_sub.data() == sub)
            return;
        if (m_sub)
            m_sub->removeEventFilter(this);
        m_sub = sub;
        if (m_sub)
            m_sub->installEventFilter(this);
    }

    void Unwatch()
    {
        if (m_sub)
            m_sub->removeEventFilter(this);
        m_form->Form()->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_sub.data() && watched != m_form->Form())
            return event->type() == QEvent::Close && SubWindowClose(static_cast<QCloseEvent*>(event));
        if (watched != m_form->Form())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // A spontaneous show comes from the window system, for example on restoring a
            // minimised window, and must not run the show handlers again.
            if (!event->spontaneous())
                m_form->HandleShow();
            break;
        case QEvent::WindowActivate:
            // MDI children are activated through their MDI area.
            if (m_form->Form()->isWindow())
                m_form->NotifyActivated();
            break;
        case QEvent::Resize:
            m_form->HandleResize();
            break;
        case QEvent::ParentChange:
            WatchSubWindow();
            break;
        case QEvent::Close:
            return FormClose(static_cast<QCloseEvent*>(event));
        default:
            break;
        }
        return false;
    }

private:
    // The user or the code closes the sub-window of an MDI child: the window decides.
    bool SubWindowClose(QCloseEvent* event)
    {
        TCloseAction action = caNone;
        // CloseAllowed also returns false for caNone, so the default branch below is left with the
        // minimising case.
        if (!m_form->CloseAllowed(action)) {
            event->ignore();
            return true;
        }
        switch (action) {
        // The approval must be set before the event goes on: the sub-window then closes the inner
        // window, whose own Close event reaches FormClose and would otherwise ask the handlers a
        // second time.
        case caFree:
            // The sub-window closes its window, then deletes itself with it.
            m_form->m_closeApproved = true;
            m_form->m_released = true;
            return false;
        // Hiding takes the place of the close: the event is ignored and consumed, so the
        // sub-window and the form inside it stay alive.
        case caHide:
            event->ignore();
            if (auto* sub = qobject_cast<QMdiSubWindow*>(m_sub.data()))
                sub->hide();
            return true;
        default:
            event->ignore();
            if (auto* sub = qobject_cast<QMdiSubWindow*>(m_sub.data()))
                sub->showMinimized();
            return true;
        }
    }

    bool FormClose(QCloseEvent* event)
    {
        // The approval serves for one close and is cleared here, so a later close asks the
        // handlers again.
        if (m_form->m_closeApproved) {
            m_form->m_closeApproved = false;
            return false;
        }
        if (QMdiSubWindow* sub = m_form->SubWindow()) {
            // Closing the inner window alone would leave an empty frame in the MDI area.
            event->ignore();
            // The sub-window's close is posted, not run inside this event, and it then reaches
            // SubWindowClose, which asks the handlers. With sub as the context object, the call is
            // dropped if the sub-window is deleted first.
            QTimer::singleShot(0, sub, [sub] { sub->close(); });
            return true;
        }
        TCloseAction action = caNone;
        if (!m_form->CloseAllowed(action)) {
            event->ignore();
            return true;
        }
        QWidget* self = m_form->Form();
        switch (action) {
        // Letting the event through is enough, because Qt hides a widget whose close is accepted.
        case caHide:
            return false;
        case caFree:
            m_form->m_released = true;
            // During a modal run the deletion is only noted; ShowModal posts it once the outermost
            // run has ended.
            if (m_form->m_modalDepth > 0)
                m_form->m_freeAfterRun = true;
            else
                self->deleteLater();
            return false;
        default:
            event->ignore();
            self->showMinimized();
            return true;
        }
    }

    TfmQzVuota* m_form;
    // Held as a QObject: the filter still sees events while the sub-window is being destroyed, when it is no
    // longer a QMdiSubWindow.
    QPointer<QObject> m_sub;
};

namespace {

// The active window of the application: the active MDI child while an MDI frame is active.
QObject* ActiveFormOfApplication()
{
    QWidget* window = QApplication::activeWindow();
    if (!window)
        return nullptr;
    if (TfmQzVuota* form = TfmQzVuota::Of(window)) {
        if (QWidget* child = form->ActiveMDIChild())
            return child;
        return window;
    }
    // A window without this form base counts as active only if it is listed in Screen; for others,
    // such as a stray tool window, the answer is null.
    return Screen::Forms().contains(window) ? window : nullptr;
}

// Backslash and colon are tested explicitly because QFileInfo does not treat them as separators on
// every platform. "A.HLP" and an empty name pass, "X/A.HLP" and "C:A.HLP" do not.
bool HasFolder(const QString& name)
{
    return name.contains(u'/') || name.contains(u'\\') || name.contains(u':') ||
           QFileInfo(name).fileName() != name;
}

}  // namespace

// Returns true only when the handler ran to its end. The EAbort clause has to stay first, since a
// later clause would catch the silent abort and show a message.
bool QzRunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const EAbort&) {
        // A silent abort ends the operation without a message.
    } catch (const std::exception& error) {
        QzShowException(error);
    } catch (...) {
        QzShowException(Exception(QStringLiteral("Errore sconosciuto")));
    }
    return false;
}

TfmQzVuota::TfmQzVuota(QWidget* self, QObject* owner) : m_self(self), m_owner(owner)
{
    m_events = new TQzFormEvents(this);
    self->installEventFilter(m_events);
    QFont font(ResolveFontFamily(QStringLiteral("MS Sans Serif")));
    font.setPixelSize(11);
    self->setFont(font);
    Screen::AddForm(self);
    // The static initialiser runs once per process, so the first form created installs the
    // function that tells Screen which form is active.
    static const bool installed = [] {
        Screen::SetActiveFormFunction(&ActiveFormOfApplication);
        return true;
    }();
    Q_UNUSED(installed);
}

TfmQzVuota::~TfmQzVuota()
{
    // No handler of a half-destroyed window may run from the events its destruction sends.
    m_events->Unwatch();
    // The filter is a child of the widget; deleting it here also takes it off the child list, so
    // the widget does not delete it again. The widget must still be alive at this point, as
    // Unwatch has just used it.
    delete m_events;
    Screen::RemoveForm(m_self);
}

// A cross-cast: it finds the form base beside the QObject in the same object, and gives null for a
// null pointer or an object without that base.
TfmQzVuota* TfmQzVuota::Of(const QObject* object)
{
    return dynamic_cast<TfmQzVuota*>(const_cast<QObject*>(object));
}

TMainMenu* TfmQzVuota::Menu() const
{
    return m_menu;
}

void TfmQzVuota::SetMenu(TMainMenu* menu)
{
    m_menu = menu;
    if (QMdiSubWindow* sub = SubWindow())
        if (QMdiArea* area = sub->mdiArea())
            if (TfmQzVuota* frame = Of(area->window()))
                frame->MDIChildMenuChanged(this);
}

QMdiSubWindow* TfmQzVuota::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(m_self->parentWidget());
}

bool TfmQzVuota::IsMDIChild() const
{
    return SubWindow() != nullptr;
}

void TfmQzVuota::FormCreate()
{
    m_firstShown = false;
}

// The first show may resize the window to suit the screen; RescalesOnFirstShow decides from the
// border, window state, MDI role and scaling collected here. m_firstShown is set only afterwards,
// because the decision needs its old value.
void TfmQzVuota::FormShow()
{
    const Qt::WindowStates state = m_self->windowState();
    TQzRescaleCase c;
    c.scaled = Scaled;
    c.shownBefore = m_firstShown;
    c.sizeableBorder = BorderStyle == TFormBorderStyle::bsSizeable || BorderStyle == TFormBorderStyle::bsSizeToolWin;
    c.normalState = !(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    c.mdiChild = IsMDIChild();
    if (RescalesOnFirstShow(c)) {
        const QRect bounds = RescaleToScreen(QRect(m_self->pos(), m_self->size()), Screen::Size());
        m_self->move(bounds.topLeft());
        m_self->resize(bounds.size());
    }
    m_firstShown = true;
}

TCloseAction TfmQzVuota::DefaultCloseAction() const
{
    return IsMDIChild() ? caMinimize : caHide;
}

// An MDI child is closed through its sub-window, so the handlers are asked at once and the result
// is known; closing the inner widget would only post the request and return false.
bool TfmQzVuota::Close()
{
    if (QMdiSubWindow* sub = SubWindow())
        return sub->close();
    return m_self->close();
}

int TfmQzVuota::ShowModal()
{
    // Handlers run during the modal loop may delete the window, so no member is touched afterwards
    // unless this pointer still holds.
    QPointer<QWidget> self = m_self;
    ++m_modalDepth;
    int result = 0;
    try {
        result = ModalRuns::Run(m_self);
    } catch (...) {
        if (self)
            --m_modalDepth;
        throw;
    }
    if (!self)
        return result;
    // With nested runs of the same window the depth goes 2, 1, 0, and the postponed deletion waits
    // for 0.
    if (--m_modalDepth == 0 && m_freeAfterRun) {
        // Posted here, at the caller's level: a nested loop that the caller opens next (a message box) leaves it
        // alone, so the caller finishes with a live window.
        m_freeAfterRun = false;
        m_self->deleteLater();
    }
    return result;
}

// The second test covers a run started directly through ModalRuns, which does not raise the depth.
bool TfmQzVuota::InModalRun() const
{
    return m_modalDepth > 0 || ModalRuns::CurrentWindow() == m_self;
}

// Picks the help file in order: the active form's own, then the main form's if the active form is
// in a modal run, then this form's. An empty result clears the application's help file.
void TfmQzVuota::SetupHelpFile()
{
    QObject* activeObject = Screen::ActiveForm();
    TfmQzVuota* active = Of(activeObject);
    QString name;
    if (active && !active->HelpFile.isEmpty()) {
        name = active->HelpFile;
    } else if (activeObject && (active ? active->InModalRun() : ModalRuns::CurrentWindow() == activeObject)) {
        TfmQzVuota* main = Of(Screen::MainForm());
        name = main ? main->HelpFile : QString();
    } else {
        name = HelpFile;
    }
    // The name is appended to the HELP folder below the main directory, so it must be a bare file
    // name.
    if (HasFolder(name))
        throw EQzInternalError(QStringLiteral("nella propietà HelpFile non bisogna specificare il percorso!"));
    Help::SetApplicationHelpFile(name.isEmpty() ? QString()
                                                : QzParam().GetMainDir() + QStringLiteral("HELP/") + name);
}

void TfmQzVuota::ShowHelp()
{
    SetupHelpFile();
    const QString file = Help::ApplicationHelpFile();
    QObject* activeObject = Screen::ActiveForm();
    if (!activeObject) {
        Help::Show({file, Help::HelpContents, 0});
        return;
    }
    // The request names the application's full path, not the window's bare name.
    TfmQzVuota* active = Of(activeObject);
    // Puts the active form's HelpFile back on leaving the function, also when showing the help
    // throws. The name can be cleared only after SetupHelpFile has read it.
    struct Restore {
        TfmQzVuota* form;
        QString saved;
        ~Restore()
        {
            if (form)
                form->HelpFile = saved;
        }
    } restore{active, active ? active->HelpFile : QString()};
    if (active)
        active->HelpFile.clear();

    auto* form = qobject_cast<QWidget*>(activeObject);
    QWidget* control = form ? form->focusWidget() : nullptr;
    int context = 0;
    // Climbs from the focused control to the form, and the first non-zero context wins: with 0 on
    // an edit, 120 on its panel and 5 on the form, the result is 120. The form's own parents are
    // not consulted.
    for (QWidget* w = control ? control : form; w; w = w->parentWidget()) {
        context = Help::HelpContextOf(w);
        if (context != 0 || w == form)
            break;
    }
    if (context != 0)
        Help::Show({file, Help::HelpContext, context});
    else
        Help::Show({file, Help::HelpContents, 0});
}

// FormCreate is not guarded here, so its exception reaches the caller and m_created stays unset.
void TfmQzVuota::RunCreate()
{
    FormCreate();
    m_created = true;
}

void TfmQzVuota::HandleShow()
{
    // Read before FormShow, which sets the flag. Positioning follows FormShow so that centring
    // uses the rescaled size.
    const bool first = !m_firstShown;
    QzRunGuarded([this] { FormShow(); });
    if (first && !m_positioned) {
        m_positioned = true;
        ApplyPosition();
    }
}

void TfmQzVuota::NotifyActivated()
{
    QzRunGuarded([this] { FormActivate(); });
}

void TfmQzVuota::HandleResize()
{
    QzRunGuarded([this] { FormResize(); });
}

// Asks FormCloseQuery first, then lets FormClose change the default action. An exception in either
// one counts as a refusal, and the action is meaningful only when the result is true.
bool TfmQzVuota::CloseAllowed(TCloseAction& action)
{
    bool canClose = true;
    if (!QzRunGuarded([&] { FormCloseQuery(canClose); }) || !canClose)
        return false;
    action = DefaultCloseAction();
    if (!QzRunGuarded([&] { FormClose(action); }))
        return false;
    return action != caNone;
}

void TfmQzVuota::ApplyPosition()
{
    if (!m_self->isWindow() || (m_self->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    QRect area;
    switch (Position) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
        area = QRect(QPoint(0, 0), Screen::Size());
        break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
        auto* other = qobject_cast<QWidget*>(Position == TPosition::poMainFormCenter ? Screen::MainForm()
                                                                                         : Owner());
        // Without another form to centre on, the area stays invalid and the window keeps its
        // place.
        if (other && other != m_self)
            area = other->window()->frameGeometry();
        break;
    }
    default:
        break;
    }
    // On a 1920x1080 area a 600x400 window goes to x = 660, y = 340, relative to the area's
    // corner.
    if (area.isValid())
        m_self->move(area.x() + (area.width() - m_self->width()) / 2,
                     area.y() + (area.height() - m_self->height()) / 2);
}

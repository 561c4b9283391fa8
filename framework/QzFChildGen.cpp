/*
 * Runs the life of an MDI child window and moves the focus between its frames by keyboard.
 * FormCreate hands the window to its main window, FormShow collects the frames, and FormClose
 * takes it off the task bar and has it freed. Keys arrive through an event filter on the
 * application, which passes them to FormKeyDown and then lets them travel on. FormKeyDown works on
 * the frame list, so frames added later take part only after another RefreshFrameList.
 */
#include "framework/QzFChildGen.h"

#include "framework/QzCPageControl.h"
#include "framework/QzCTaskBar.h"
#include "framework/QzFFrameSelect.h"
#include "framework/QzFMDIGen.h"
#include "framework/QzFMDITaskBar.h"
#include "framework/QzRDBRW.h"
#include "framework/QzRVuoto.h"
#include "framework/QzUForms.h"
#include "platform/ui/Frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

TfmQzChildGen::TfmQzChildGen(QObject* owner) : QWidget(), TfmQzVuota(this, owner)
{
    resize(468, 354);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    paMain = new QWidget(this);
    paMain->setObjectName(QStringLiteral("paMain"));
    m_mainLayout = new QVBoxLayout(paMain);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    root->addWidget(paMain);
    // Key preview: the window sees the keys of its controls first.
    qApp->installEventFilter(this);
}

TfmQzChildGen::~TfmQzChildGen()
{
    qApp->removeEventFilter(this);
}

int TfmQzChildGen::FrameCount() const
{
    return static_cast<int>(m_frames.size());
}

TFrame* TfmQzChildGen::GetFrame(int index) const
{
    // value() gives null for an index out of range, and the QPointer gives null for a frame
    // already destroyed.
    return m_frames.value(index);
}

void TfmQzChildGen::RefreshFrameList()
{
    QList<QObject*> found;
    CollectComponents(this, TFrame::staticMetaObject, found,
                      [](QObject* a, QObject* b) { return AsFrame(a)->Tag < AsFrame(b)->Tag; });
    m_frames.clear();
    for (QObject* f : found)
        m_frames.append(AsFrame(f));
}

QWidget* TfmQzChildGen::ActiveControl() const
{
    // The application's focus counts only if it lies inside this window. Otherwise the window's
    // own remembered focus widget is used, so a control is still found while another window is
    // active.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        return focus;
    focus = focusWidget();
    return focus && focus != this ? focus : nullptr;
}

void TfmQzChildGen::FocusFrame(TFrame* frame)
{
    // The current control is remembered before the chooser opens, because the chooser may take the
    // focus away.
    QWidget* active = ActiveControl();
    if (auto* current = qobject_cast<TfrQzVuoto*>(GetEnclosingFrame(active)))
        current->RememberFocus(active);
    if (!frame)
        frame = ShowFrameChooser(this);
    auto* target = qobject_cast<TfrQzVuoto*>(frame);
    if (!target)
        return;
    // A frame never focused before starts at its first control; one without child widgets is left
    // alone.
    if (QWidget* last = target->LastFocusedControl())
        FocusFirstControl(last);
    else if (!target->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        FocusFirstControl(target);
}

void TfmQzChildGen::FormCreate()
{
    // AfterFormCreate runs before the window joins the MDI area, so derived windows can finish
    // their setup first. The IsMDIChild test keeps a window from being added twice.
    TfmQzVuota::FormCreate();
    m_frames.clear();
    AfterFormCreate();
    // Declared visible: an MDI child owned by the main window shows in its MDI area once created.
    // The sub-window keeps the size the window was made with.
    if (auto* shell = dynamic_cast<TfmQzMDIGen*>(Owner()); shell && !IsMDIChild())
        shell->AddMDIChild(this);
}

void TfmQzChildGen::FormShow()
{
    TfmQzVuota::FormShow();
    // The list has to be rebuilt first, since the loop below updates the context bars of exactly
    // these frames.
    RefreshFrameList();
    for (const QPointer<TFrame>& f : m_frames)
        if (auto* frame = qobject_cast<TfrQzVuoto*>(f.data()))
            frame->UpdateContextBar();
}

void TfmQzChildGen::FormClose(TCloseAction& action)
{
    TfmQzVuota::FormClose(action);
    // Overrides whatever the inherited handler chose: this window is always freed on closing.
    action = caFree;
    // Set before events are processed below, so that a Ctrl+F4 still waiting in the queue does not
    // start a second close.
    m_closing = true;
    BeforeFormClose();
    if (auto* shell = dynamic_cast<TfmQzMDITaskBar*>(Owner()))
        shell->xtbMain->RemoveTask(this);
    QCoreApplication::processEvents();
}

void TfmQzChildGen::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // Other flags, such as the keypad one, are dropped so that the exact comparisons below hold.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_F12 && mods == Qt::NoModifier) {
        FocusFrame(nullptr);
    } else if (key == Qt::Key_F11 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        QWidget* active = ActiveControl();
        if (!active || m_frames.isEmpty())
            return;
        // Gives -1 when the focus is in no listed frame; F11 then does nothing.
        const int index = static_cast<int>(m_frames.indexOf(GetEnclosingFrame(active)));
        if (index < 0)
            return;
        const int count = FrameCount();
        // Wraps at both ends: with 3 frames, Shift+F11 on index 0 gives (0 + 3 - 1) % 3 = 2, and
        // F11 on index 2 gives 0. Adding `count` avoids a negative remainder.
        const int next = mods == Qt::ShiftModifier ? (index + count - 1) % count : (index + 1) % count;
        FocusFrame(m_frames[next]);
    } else if ((key == Qt::Key_Right || key == Qt::Key_Left) && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        if (QWidget* active = ActiveControl())
            ChangePage(GetEnclosingFrame(active), key == Qt::Key_Right ? 1 : -1);
    } else if (key == Qt::Key_F4 && mods == Qt::ControlModifier) {
        if (!m_closing)
            Close();
    }
}

void TfmQzChildGen::ChangePage(TFrame* frame, int step)
{
    auto* data = qobject_cast<TfrQzDBRW*>(frame);
    if (!data)
        return;
    TQzPageControl* pc = data->pcMain;
    const int count = pc->PageCount();
    const int active = pc->ActivePageIndex();
    if (count == 0 || active < 0)
        return;
    // The next page whose tab shows, wrapping around; a disabled page cannot be chosen.
    int target = -1;
    for (int i = 1; i <= count; ++i) {
        // In C++ the remainder of a negative number is negative, hence the second step: with 4
        // pages, active 0 and step -1, -1 % 4 + 4 = 3. At i == count the search is back at the
        // active page, which the check after the loop treats as no change.
        const int candidate = ((active + step * i) % count + count) % count;
        if (pc->TabVisible(candidate) && pc->PageEnabled(candidate)) {
            target = candidate;
            break;
        }
    }
    if (target < 0 || target == active)
        return;
    // OnChanging can refuse the switch by clearing `allow`; in that case neither the page changes
    // nor OnChange runs.
    bool allow = true;
    if (pc->OnChanging)
        pc->OnChanging(pc, allow);
    if (!allow)
        return;
    pc->SetActivePageIndex(target);
    if (pc->OnChange)
        pc->OnChange(pc);
}

namespace {

// Is this the widget a key goes to first? The focus widget; while no window of the program is active (a closed
// message leaves none where no window manager hands the activation back), the keys still reach the widget that
// has the focus inside the window under the pointer.
bool FirstKeyReceiver(QObject* watched)
{
    // Qt offers an ignored key press to the parent widgets in turn, and the application filter
    // sees each delivery. Accepting only the first receiver makes one press act once.
    if (QWidget* focus = QApplication::focusWidget())
        return watched == focus;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    QWidget* first = widget->window()->focusWidget();
    return widget == (first ? first : widget->window());
}

}  // namespace

bool TfmQzChildGen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FirstKeyReceiver(watched)) {
        // The cast holds because FirstKeyReceiver accepts nothing but widgets.
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isAncestorOf(widget)) {
            auto* key = static_cast<QKeyEvent*>(event);
            QzRunGuarded([&] { FormKeyDown(key->key(), key->modifiers()); });
        }
    }
    // The base implementation returns false, so the focused control still receives the key.
    return QWidget::eventFilter(watched, event);
}

/*
 * Builds the base frame with its context bar and keeps action shortcuts live only where the focus
 * is. One application-wide watch hears focus changes, works out which frames of a form were left
 * and entered, and calls FrameExit and FrameEnter on them. Those switch shortcuts through
 * EnableShortcuts, which works from what CollectActionShortcuts stored, so collection has to come
 * first. Both also refresh the context bar.
 */
#include "framework/QzRVuoto.h"

#include "framework/QzCTabOrderMngr.h"
#include "framework/QzFChildGen.h"
#include "framework/QzFVuota.h"
#include "framework/QzUForms.h"
#include "framework/QzUMessages.h"
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/ui/ActnList.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The form a widget belongs to: its framework window, else its top-level window.
QWidget* FormOf(QWidget* w)
{
    if (!w)
        return nullptr;
    for (QWidget* p = w; p; p = p->parentWidget())
        if (TfmQzVuota::Of(p) || p->isWindow())
            return p;
    return nullptr;
}

// The frames holding the widget, innermost first, up to its form.
QList<QPointer<TfrQzVuoto>> FrameChain(QWidget* w)
{
    // A null widget gives an empty chain. Weak pointers are kept because a handler may destroy a
    // frame still waiting in the list.
    QList<QPointer<TfrQzVuoto>> chain;
    for (QWidget* p = w; p && !TfmQzVuota::Of(p) && !p->isWindow(); p = p->parentWidget())
        if (auto* frame = qobject_cast<TfrQzVuoto*>(p))
            chain.append(frame);
    return chain;
}

// Turns the application's focus changes into frame entries and exits. Each form keeps its own focused control,
// as the class library's forms do: the focus going to another window and coming back changes nothing.
class FrameFocusWatch : public QObject {
public:
    static void Install()
    {
        // One watch serves the whole application. A frame built before the application object
        // exists installs nothing, and the next frame tries again.
        static FrameFocusWatch* watch = nullptr;
        if (!watch && qApp) {
            watch = new FrameFocusWatch(qApp);
            connect(qApp, &QApplication::focusChanged, watch, &FrameFocusWatch::FocusChanged);
        }
    }

private:
    explicit FrameFocusWatch(QObject* parent) : QObject(parent) {}

    void FocusChanged(QWidget*, QWidget* now)
    {
        if (!now)
            return;
        QWidget* form = FormOf(now);
        if (!form)
            return;
        auto it = m_focused.find(form);
        if (it == m_focused.end()) {
            it = m_focused.insert(form, {});
            // Without this, a later form at the same address would inherit the dead form's entry.
            connect(form, &QObject::destroyed, this, [this, form] { m_focused.remove(form); });
        }
        QPointer<QWidget> before = it.value();
        // Stored before the handlers run, so that a handler moving the focus starts a nested call
        // that compares with the current control.
        it.value() = now;
        if (before == now)
            return;
        // Example: frame A holds B and C, and the focus goes from B to C. Left is [B, A], entered
        // is [C, A]; A is in both, so only B exits and only C enters.
        const QList<QPointer<TfrQzVuoto>> left = FrameChain(before);
        const QList<QPointer<TfrQzVuoto>> entered = FrameChain(now);
        for (const QPointer<TfrQzVuoto>& frame : left)
            if (frame && !entered.contains(frame))
                QzRunGuarded([&] { frame->FrameExit(frame); });
        for (auto f = entered.rbegin(); f != entered.rend(); ++f)
            if (*f && !left.contains(*f))
                QzRunGuarded([&] { (*f)->FrameEnter(*f); });
    }

    QHash<QWidget*, QPointer<QWidget>> m_focused;
};

}  // namespace

TfrQzVuoto::TfrQzVuoto(QWidget* parent) : TFrame(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    paContextBar = new QWidget(this);
    paContextBar->setObjectName(QStringLiteral("paContextBar"));
    paContextBar->setFixedHeight(21);
    paContextBar->setAutoFillBackground(true);
    QPalette teal = paContextBar->palette();
    teal.setColor(QPalette::Window, ColorToQColor(clTeal));
    paContextBar->setPalette(teal);
    laFrameCaption = new QLabel(paContextBar);
    laFrameCaption->setObjectName(QStringLiteral("laFrameCaption"));
    QFont captionFont(ResolveFontFamily(QStringLiteral("MS Sans Serif")));
    captionFont.setPixelSize(11);
    laFrameCaption->setFont(captionFont);
    QPalette white = laFrameCaption->palette();
    white.setColor(QPalette::WindowText, ColorToQColor(clWhite));
    laFrameCaption->setPalette(white);
    paCustomInfo = new QLabel(paContextBar);
    paCustomInfo->setObjectName(QStringLiteral("paCustomInfo"));
    paCustomInfo->setFixedWidth(108);
    paCustomInfo->setAlignment(Qt::AlignCenter);
    paCustomInfo->setAutoFillBackground(true);
    QPalette yellow = teal;
    yellow.setColor(QPalette::WindowText, ColorToQColor(clYellow));
    paCustomInfo->setPalette(yellow);
    paCustomInfo->hide();
    paCustomInfo->installEventFilter(this);
    auto* bar = new QHBoxLayout(paContextBar);
    bar->setContentsMargins(4, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(laFrameCaption, 1);
    bar->addWidget(paCustomInfo);
    paContextBar->hide();
    m_layout->addWidget(paContextBar);

    m_tabOrder = std::make_unique<TQzTabOrderMngr>();
    m_tabOrder->SetSheet(nullptr);
    // During construction the virtual call reaches this class's own version, so the remembered
    // control starts as none for derived frames too.
    m_lastFocused = GetMainControl();
    FrameFocusWatch::Install();
}

TfrQzVuoto::~TfrQzVuoto()
{
    // The label is a child and is destroyed only in the base class destructor, when this class's
    // eventFilter is already gone.
    paCustomInfo->removeEventFilter(this);
}

void TfrQzVuoto::CollectActionShortcuts()
{
    // Records the shortcuts as they are now, so this has to run while they are live: after
    // EnableShortcuts has switched them off, the empty ones would be saved.
    m_savedShortcuts.clear();
    m_actionLists.clear();
    QList<QObject*> lists;
    CollectComponents(this, TActionList::staticMetaObject, lists);
    for (QObject* o : lists) {
        auto* list = static_cast<TActionList*>(o);
        QList<QKeySequence> saved;
        for (QAction* action : list->Actions())
            saved.append(action->shortcut());
        m_actionLists.append(list);
        m_savedShortcuts.insert(list, saved);
    }
}

QList<QKeySequence> TfrQzVuoto::SavedShortcuts(const TActionList* list) const
{
    return m_savedShortcuts.value(list);
}

void TfrQzVuoto::EnableShortcuts(TfrQzVuoto* frame, bool on)
{
    if (!frame)
        return;
    for (const QPointer<TActionList>& list : frame->m_actionLists) {
        if (!list)
            continue;
        const QList<QKeySequence> saved = frame->m_savedShortcuts.value(list);
        const QList<QAction*> actions = list->Actions();
        // Actions and shortcuts are paired by position, so the list order must not change after
        // collection. With three saved shortcuts and four actions, the fourth action is left as it
        // is.
        for (qsizetype i = 0; i < actions.size() && i < saved.size(); ++i)
            actions[i]->setShortcut(on ? saved[i] : QKeySequence());
    }
}

void TfrQzVuoto::UpdateContextBar()
{
    laFrameCaption->setText(Hint());
    // isHidden tells whether the field itself was hidden; isVisible would be false whenever the
    // bar around it is hidden, and the bar could then never appear for the field alone.
    paContextBar->setVisible((!Hint().isEmpty() && ContextBarSwitch) || !paCustomInfo->isHidden());
}

void TfrQzVuoto::SetTabSheet(QWidget* sheet)
{
    m_tabSheet = sheet;
    if (TabOrderSwitch)
        m_tabOrder->SetSheet(sheet);
}

void TfrQzVuoto::FrameEnter(QObject* sender)
{
    auto* entered = qobject_cast<TfrQzVuoto*>(sender);
    const bool nested = GetEnclosingFrame(entered) != nullptr;
    if (!nested)
        EnableShortcuts(entered, true);
    if (auto* window = qobject_cast<TfmQzChildGen*>(GetOwnerForm(this))) {
        for (int i = 0; i < window->FrameCount(); ++i) {
            auto* other = qobject_cast<TfrQzVuoto*>(window->GetFrame(i));
            if (other && other != entered)
                EnableShortcuts(other, false);
        }
    }
    // A nested frame's lists are also among those collected by the frame around it, so disabling
    // the others in the loop above can clear its keys. Enabling it last brings them back.
    if (nested)
        EnableShortcuts(entered, true);
    UpdateContextBar();
}

void TfrQzVuoto::FrameExit(QObject* sender)
{
    // The focus has already moved when this runs. Going from a nested frame back to the one around
    // it enters nothing, so the surrounding frame gets its shortcuts back here, before the left
    // frame's are switched off.
    if (QWidget* focus = QApplication::focusWidget())
        if (auto* holder = qobject_cast<TfrQzVuoto*>(GetEnclosingFrame(focus)))
            EnableShortcuts(holder, true);
    EnableShortcuts(qobject_cast<TfrQzVuoto*>(sender), false);
    UpdateContextBar();
}

void TfrQzVuoto::paCustomInfoDblClick(QObject*)
{
    QzMessageDlg(m_customInfoHint, mtInformation, TMsgDlgButtons{mbOK}, mbOK);
}

bool TfrQzVuoto::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == paCustomInfo && event->type() == QEvent::MouseButtonDblClick) {
        QzRunGuarded([this] { paCustomInfoDblClick(paCustomInfo); });
        return true;
    }
    return TFrame::eventFilter(watched, event);
}

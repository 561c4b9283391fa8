/*
 * Keeps a row of toggle buttons in step with a set of windows, in both directions. AddTask makes a
 * task, which creates the button and hooks the window's activation; clicks and activations both
 * end in TQzTask::Activate, which lifts all buttons, presses one and brings the window forward.
 * Adding or removing a task, changing a size or resizing the bar ends in LayoutButtons. The bar
 * owns the tasks, a task owns its button, and the hooks hang on the button, so deleting a task
 * also ends its hooks on the window.
 */
#include "framework/QzCTaskBar.h"

#include "controls/ImgList.h"
#include "controls/RXCtrls.h"
#include "framework/QzUShellLayout.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace {
// Tells the task of a top-level window that the window was activated.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QObject* parent, QWidget* window, TQzTask* task) : QObject(parent), m_task(task)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            m_task->Activate(watched);
        return false;
    }

private:
    TQzTask* m_task;
};
}  // namespace

TQzTask::TQzTask(QWidget* window, TQzTaskBar* bar, const QImage& glyph) : m_window(window), m_bar(bar)
{
    // The new task is not in the bar's list yet, so this lifts the buttons of the earlier tasks
    // only.
    bar->ReleaseAll();
    m_button = new TRxSpeedButton(bar);
    m_button->setObjectName(QStringLiteral("TaskButton"));
    m_button->setText(window->windowTitle());
    if (!glyph.isNull())
        m_button->SetGlyph(glyph);
    m_button->SetMargin(0);
    m_button->SetSpacing(2);
    m_button->SetLayout(blGlyphLeft);
    m_button->SetGroupIndex(1);
    m_button->SetAllowAllUp(true);
    m_button->SetDown(true);
    m_button->OnClick = [this] { Activate(m_button); };
    m_button->show();
    HookActivation();
}

TQzTask::~TQzTask()
{
    // The activation hook is owned by the button and goes with it.
    delete m_button;
}

void TQzTask::HookActivation()
{
    QWidget* window = m_window;
    // The branch is chosen once, here: a window has to sit in its sub-window already when it is
    // added to the bar, or it is watched as a top-level one.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        // An MDI child is activated by its MDI area, which marks its sub-window active.
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, m_button,
                         [this, window](Qt::WindowStates before, Qt::WindowStates now) {
                             // Only the step from inactive to active counts; maximising a child
                             // that is already active does not run Activate again.
                             if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                                 Activate(window);
                         });
    } else {
        new ActivationWatch(m_button, window, this);
    }
}

// Bringing the window forward can activate it and so run this again through the hook, now with the
// window as sender; that pass presses the same button.
void TQzTask::Activate(QObject* sender)
{
    m_bar->ReleaseAll();
    if (!qobject_cast<TRxSpeedButton*>(sender)) {
        if (TQzTask* task = m_bar->TaskOf(sender))
            task->m_button->SetDown(true);
    } else {
        static_cast<TRxSpeedButton*>(sender)->SetDown(true);
    }
    QWidget* window = m_window;
    if (!window)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
    window->setFocus(Qt::OtherFocusReason);
}

TQzTaskBar::TQzTaskBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("xtbMain"));
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hide();
}

TQzTaskBar::~TQzTaskBar()
{
    // The tasks are deleted here, before the base class frees the bar's children, because a button
    // freed as a child would then be deleted a second time by its task.
    const QList<TQzTask*> tasks = m_tasks;
    m_tasks.clear();
    qDeleteAll(tasks);
}

TQzTask* TQzTaskBar::TaskOf(const QObject* window) const
{
    // A task whose window pointer has cleared itself would match a null argument.
    if (!window)
        return nullptr;
    for (TQzTask* task : m_tasks)
        if (task->Window() == window)
            return task;
    return nullptr;
}

void TQzTaskBar::SetShowed(bool value)
{
    if (value == m_showed)
        return;
    // With no tasks the bar stays hidden even when value is true; the wish is kept in m_showed,
    // and AddTask shows the bar with the next task.
    setVisible(value && Count() > 0);
    m_showed = value;
}

void TQzTaskBar::SetButtonAutosize(bool value)
{
    if (value == m_buttonAutosize)
        return;
    m_buttonAutosize = value;
    LayoutButtons();
}

void TQzTaskBar::SetButtonHeight(int value)
{
    if (value == m_buttonHeight)
        return;
    m_buttonHeight = value;
    LayoutButtons();
}

void TQzTaskBar::SetButtonWidth(int value)
{
    if (value == m_buttonWidth)
        return;
    m_buttonWidth = value;
    LayoutButtons();
}

void TQzTaskBar::SetBorderWidth(int value)
{
    if (value == m_borderWidth)
        return;
    m_borderWidth = value;
    LayoutButtons();
}

void TQzTaskBar::SetButtonSpacing(int value)
{
    if (value == m_buttonSpacing)
        return;
    m_buttonSpacing = value;
    LayoutButtons();
}

void TQzTaskBar::AddTask(QWidget* window, int imageIndex)
{
    if (!window || TaskOf(window))
        return;
    QImage glyph;
    if (m_images && imageIndex >= 0)
        glyph = m_images->Image(imageIndex);
    auto* task = new TQzTask(window, this, glyph);
    m_tasks.append(task);
    // A window destroyed without being removed takes its button with it, so no task outlives its window.
    connect(window, &QObject::destroyed, task->Button(), [this, task] {
        // The task is captured because TaskOf could not find it now: QPointers to the window are
        // cleared before destroyed is emitted.
        m_tasks.removeAll(task);
        delete task;
        if (Count() == 0 && isVisible())
            hide();
        LayoutButtons();
    });
    if (Count() > 0 && isHidden() && m_showed)
        show();
    LayoutButtons();
}

void TQzTaskBar::RemoveTask(QWidget* window)
{
    if (!window)
        return;
    TQzTask* task = TaskOf(window);
    if (task) {
        m_tasks.removeAll(task);
        delete task;
    }
    if (Count() == 0 && !isHidden())
        hide();
    LayoutButtons();
}

void TQzTaskBar::LayoutButtons()
{
    if (Count() == 0)
        return;
    TQzTaskBarMetrics m;
    m.barWidth = width();
    m.barHeight = height();
    // Buttons grow to their whole captions as the bar's font draws them (never below the set width), as far
    // as the bar has room.
    m.buttonWidth = m_buttonWidth;
    // All buttons share the width of the neediest caption: with a set width of 150 and spacing 5,
    // needs of 130 and 180 give max(150, 135, 185) = 185.
    for (TQzTask* task : m_tasks)
        m.buttonWidth = std::max(m.buttonWidth, NeededWidth(*task) + m_buttonSpacing);
    m.buttonHeight = m_buttonHeight;
    m.borderWidth = m_borderWidth;
    m.buttonSpacing = m_buttonSpacing;
    m.buttonAutosize = m_buttonAutosize;
    const QList<QRect> rects = TaskButtonRects(Count(), m);
    for (int i = 0; i < Count(); ++i) {
        TQzTask* task = m_tasks[i];
        TRxSpeedButton* button = task->Button();
        if (QWidget* window = task->Window(); window && window->windowTitle() != button->text())
            button->setText(window->windowTitle());
        button->setGeometry(rects[i]);
        // A caption cut short is shown whole as the button's tooltip.
        button->setToolTip(NeededWidth(*task) > rects[i].width() ? button->text() : QString());
    }
}

// Copies a changed window title to the button before measuring, so the result fits the current
// caption. A caption of 100 pixels with a single 16 pixel glyph, spacing 2 and margin 0 needs 100
// + 18 + 0 + 12 = 130.
int TQzTaskBar::NeededWidth(TQzTask& task) const
{
    TRxSpeedButton* button = task.Button();
    if (QWidget* window = task.Window(); window && window->windowTitle() != button->text())
        button->setText(window->windowTitle());
    const QFontMetrics metrics(button->font());
    int glyph = 0;
    if (!button->Glyph().isNull())
        glyph = button->Glyph().width() / std::max(1, button->NumGlyphs()) + std::max(0, button->Spacing());
    // The frame and the text's own margins on both sides.
    return metrics.horizontalAdvance(button->text()) + glyph + 2 * std::max(0, button->Margin()) + 12;
}

void TQzTaskBar::ReleaseAll()
{
    for (TQzTask* task : m_tasks)
        if (task->Button()->Down())
            task->Button()->SetDown(false);
}

QSize TQzTaskBar::sizeHint() const
{
    // Together with the fixed vertical size policy this keeps the bar 31 pixels high in a layout.
    return {QFrame::sizeHint().width(), 31};
}

void TQzTaskBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutButtons();
}

#include "framework/QzCPageControl.h"

#include "framework/QzFVuota.h"

#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

// Routes the user's tab changes through the control's veto.
class TQzPageControl::Bar : public QTabBar {
public:
    explicit Bar(TQzPageControl* control) : QTabBar(control), m_control(control) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            const int index = tabAt(event->position().toPoint());
            if (index >= 0 && index != currentIndex()) {
                event->accept();
                QzRunGuarded([&] { m_control->SelectPage(index); });
                return;
            }
        }
        QTabBar::mousePressEvent(event);
    }
    // Qt's bar still paints a hidden tab's caption, centred on its empty rectangle at the bar's top-left corner,
    // where the bottom of its letters shows above the first tab.
    void initStyleOption(QStyleOptionTab* option, int index) const override
    {
        QTabBar::initStyleOption(option, index);
        if (!isTabVisible(index)) {
            option->text.clear();
            option->icon = QIcon();
        }
    }
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    TQzPageControl* m_control;
};

TQzPageControl::TQzPageControl(QWidget* parent) : QWidget(parent)
{
    m_bar = new Bar(this);
    m_bar->setObjectName(QStringLiteral("tabs"));
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->setDrawBase(true);
    m_bar->setExpanding(false);
    m_stack = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);
    // Whatever shows a page (the focus brought to a control on it, say), its tab follows.
    connect(m_stack, &QStackedWidget::currentChanged, this, [this](int index) {
        if (m_syncing)
            return;
        m_syncing = true;
        m_bar->setCurrentIndex(index);
        m_syncing = false;
    });
}

TQzPageControl::~TQzPageControl() = default;

QWidget* TQzPageControl::AddPage(const QString& name, const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    m_syncing = true;
    m_stack->addWidget(page);
    m_bar->addTab(caption);
    m_bar->setCurrentIndex(m_stack->currentIndex());
    m_syncing = false;
    return page;
}

int TQzPageControl::PageCount() const
{
    return m_stack->count();
}

QWidget* TQzPageControl::Page(int index) const
{
    return index >= 0 && index < m_stack->count() ? m_stack->widget(index) : nullptr;
}

int TQzPageControl::IndexOf(const QWidget* page) const
{
    return page ? m_stack->indexOf(const_cast<QWidget*>(page)) : -1;
}

int TQzPageControl::ActivePageIndex() const
{
    return m_stack->currentIndex();
}

void TQzPageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    m_syncing = true;
    m_stack->setCurrentIndex(index);
    m_bar->setCurrentIndex(index);
    m_syncing = false;
}

bool TQzPageControl::TabVisible(int index) const
{
    return m_bar->isTabVisible(index);
}

void TQzPageControl::SetTabVisible(int index, bool visible)
{
    // Qt's tab bar forgets a pending layout when told a visibility the tab already has, leaving every tab with an
    // empty rectangle that no click reaches.
    if (m_bar->isTabVisible(index) == visible)
        return;
    m_bar->setTabVisible(index, visible);
    // Hiding the current tab moves the bar to another one (to any, hidden too, when none shows), while the page
    // stays: the bar would mark no tab, or the wrong one, as the page shown.
    if (m_bar->currentIndex() != m_stack->currentIndex()) {
        m_syncing = true;
        m_bar->setCurrentIndex(m_stack->currentIndex());
        m_syncing = false;
    }
    // A hidden bar does not tell its layout that its height changed: the bar would keep the height it had with
    // every tab hidden, none.
    m_bar->updateGeometry();
}

bool TQzPageControl::PageEnabled(int index) const
{
    const QWidget* page = Page(index);
    return page && page->isEnabledTo(const_cast<TQzPageControl*>(this));
}

void TQzPageControl::SetPageEnabled(int index, bool enabled)
{
    if (QWidget* page = Page(index)) {
        page->setEnabled(enabled);
        m_bar->setTabEnabled(index, enabled);
    }
}

bool TQzPageControl::SelectPage(int index)
{
    if (index < 0 || index >= PageCount() || index == ActivePageIndex() || !PageEnabled(index) ||
        !TabVisible(index))
        return false;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return false;
    SetActivePageIndex(index);
    if (OnChange)
        OnChange(this);
    return true;
}

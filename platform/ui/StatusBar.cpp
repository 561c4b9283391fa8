/*
 * Lays out and paints a row of status panels. The bar owns the panels and each panel points back
 * to it, so a changed text, width or style schedules a repaint of the whole bar. Positions are not
 * stored: PanelRect adds up the widths whenever it is asked, and paintEvent draws from its
 * rectangles.
 */
#include "platform/ui/StatusBar.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

void TStatusPanel::SetText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_bar->update();
}

void TStatusPanel::SetWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    m_bar->update();
}

void TStatusPanel::SetStyle(TStatusPanelStyle style)
{
    m_style = style;
    m_bar->update();
}

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

TStatusBar::~TStatusBar() = default;

TStatusPanel* TStatusBar::Panel(int index) const
{
    if (index < 0 || index >= PanelCount())
        return nullptr;
    return m_panels[index].get();
}

TStatusPanel* TStatusBar::AddPanel()
{
    return InsertPanel(PanelCount());
}

TStatusPanel* TStatusBar::InsertPanel(int index)
{
    index = std::clamp(index, 0, PanelCount());
    auto* panel = new TStatusPanel(this);
    // The vector holds pointers, so panels handed out earlier stay valid when it grows or shifts;
    // only deleting a panel or the bar ends them. Renumber must follow, since each panel stores
    // its own index.
    m_panels.insert(m_panels.begin() + index, std::unique_ptr<TStatusPanel>(panel));
    Renumber();
    update();
    return panel;
}

void TStatusBar::DeletePanel(int index)
{
    if (index < 0 || index >= PanelCount())
        return;
    m_panels.erase(m_panels.begin() + index);
    Renumber();
    update();
}

void TStatusBar::Renumber()
{
    for (int i = 0; i < PanelCount(); ++i)
        m_panels[i]->m_index = i;
}

// Negative widths count as 0. In a bar 300 wide with panels of 50, 80 and 50, panel 1 covers x 50
// to 129 and the last one 130 to 299, its own width ignored.
QRect TStatusBar::PanelRect(int index) const
{
    if (index < 0 || index >= PanelCount())
        return {};
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += std::max(0, m_panels[i]->m_width);
    const int right = index == PanelCount() - 1 ? width() : left + std::max(0, m_panels[index]->m_width);
    return QRect(QPoint(left, 0), QPoint(right - 1, height() - 1));
}

QSize TStatusBar::sizeHint() const
{
    // Painting takes 4 of the 6 extra pixels: 2 above the frame and 1 for each border line. The
    // fixed vertical policy makes this the bar's height.
    return {200, fontMetrics().height() + 6};
}

bool TStatusBar::event(QEvent* event)
{
    // Status tips of menus and buttons never blank the panels.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QWidget::event(event);
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect outer = PanelRect(i);
        // Skips panels of no width and a last panel that starts at or past the right edge.
        if (outer.width() <= 0)
            continue;
        // A sunken edge two pixels inside the panel's right border, as the platform draws its parts.
        QRect frame = outer.adjusted(0, 2, -2, 0);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(frame.topLeft(), frame.topRight());
        p.drawLine(frame.topLeft(), frame.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(frame.bottomLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomRight());
        const QRect inside = frame.adjusted(1, 1, -1, -1);
        TStatusPanel* panel = m_panels[i].get();
        // Clip, pen and whatever OnDrawPanel sets on the painter are undone before the next
        // panel's frame is drawn.
        p.save();
        p.setClipRect(inside);
        if (panel->m_style == psOwnerDraw) {
            if (OnDrawPanel)
                OnDrawPanel(this, panel, p, inside);
        } else {
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(inside.adjusted(2, 0, -1, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       panel->m_text);
        }
        p.restore();
    }
}

/*
 * Computes window, panel, button and tile geometry from plain numbers, touching no widget and
 * keeping no state. RescaleToScreen runs ScaleAxis once for each axis, so width and height scale
 * independently. The button and tile functions return an empty list for a count of zero or less,
 * which also keeps their divisions from dividing by zero.
 */
#include "framework/QzUShellLayout.h"

#include <algorithm>

bool RescalesOnFirstShow(const TQzRescaleCase& c)
{
    return c.scaled && !c.shownBefore && c.sizeableBorder && c.normalState && !c.mdiChild;
}

namespace {
// One axis: extent scaled from the design size, then the near edge pulled back when the far one passes the
// screen.
void ScaleAxis(int screen, int design, int& position, int& extent)
{
    if (screen == design)
        return;
    extent = static_cast<qint32>(static_cast<quint32>(screen) * static_cast<quint32>(extent)) / design;
    // Width 320 at left 500 on an 800-wide screen becomes 400, and left moves back to 400; width
    // 700 becomes 875, too wide to fit, so left becomes 0.
    if (screen - extent < position)
        position = std::max(0, screen - extent);
}
}  // namespace

QRect RescaleToScreen(const QRect& bounds, const QSize& screen)
{
    int left = bounds.x();
    int top = bounds.y();
    int width = bounds.width();
    int height = bounds.height();
    ScaleAxis(screen.width(), 640, left, width);
    ScaleAxis(screen.height(), 480, top, height);
    return QRect(left, top, width, height);
}

int FirstPanelWidth(int barWidth, const QList<int>& otherWidths)
{
    int width = barWidth;
    for (int w : otherWidths)
        width -= w;
    return width;
}

QList<QRect> TaskButtonRects(int count, const TQzTaskBarMetrics& m)
{
    QList<QRect> rects;
    if (count <= 0)
        return rects;
    int slot = m.buttonWidth;
    if (m.barWidth < m.buttonWidth * count)
        slot = m.barWidth / count;
    // With a 500-wide bar, four 150-wide buttons and spacing 5, the slot is 125, the width 120 and
    // the lefts 5, 130, 255 and 380.
    const int width = std::max(0, slot - m.buttonSpacing);
    const int height = m.buttonAutosize ? m.barHeight - 2 * m.borderWidth : m.buttonHeight;
    rects.reserve(count);
    for (int i = 0; i < count; ++i)
        rects.append(QRect(i * slot + m.buttonSpacing, m.borderWidth, width, height));
    return rects;
}

QList<QRect> TileRects(int count, const QRect& area, bool horizontal)
{
    QList<QRect> rects;
    if (count <= 0)
        return rects;
    const int total = horizontal ? area.height() : area.width();
    const int step = total / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * step;
        // Width 100 in three gives 33, 33 and 34, leaving no strip uncovered.
        const int extent = i == count - 1 ? total - start : step;
        rects.append(horizontal ? QRect(area.x(), area.y() + start, area.width(), extent)
                                : QRect(area.x() + start, area.y(), extent, area.height()));
    }
    return rects;
}

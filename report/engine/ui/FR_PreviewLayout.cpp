/*
 * Turns page sizes into a scale, a number of pages per row and a rectangle for each page, and
 * tells which page lies under a line or a point. Compute writes the PreviewRect of the pages, and
 * PageAtTop and PageAt read it back, so they answer for the last layout computed.
 */
#include "report/engine/ui/FR_PreviewLayout.h"

#include "report/engine/core/FR_ClassEMFPages.h"

#include <algorithm>
#include <cmath>

double frLastPreviewScale = 1.0;
TfrPreviewZoom frLastPreviewZoom = pzDefault;

void frResetLastPreviewZoom()
{
    frLastPreviewScale = 1.0;
    frLastPreviewZoom = pzDefault;
}

int frRoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// The subtracted pixels are the 10-pixel gaps: two around one page, three around two. A page 780
// units wide on a box of 800 pixels gives a page-width scale of 1.0.
double TfrPreviewLayout::FitScale(TfrPreviewZoom zoom, double scale, int w, int h, int bw, int bh)
{
    switch (zoom) {
    case pzPageWidth: return w > 0 ? (bw - 20) / static_cast<double>(w) : scale;
    case pzOnePage: return h > 0 ? (bh - 20) / static_cast<double>(h) : scale;
    case pzTwoPages: return w > 0 ? (bw - 30) / (2.0 * w) : scale;
    default: return scale;
    }
}

void TfrPreviewLayout::Compute(TfrEMFPages& pages, int current, int bw, int bh)
{
    const int count = pages.Count();
    if (count == 0)
        return;
    current = std::clamp(current, 0, count - 1);
    const TfrPageMetrics& m = pages[current].PrnInfo;
    Scale = FitScale(Zoom, Scale, m.PageWidth, m.PageHeight, bw, bh);

    // Pages per row: the widest row that fits the box.
    int best = 0;
    int x = 10;
    int n = 0;
    // With pages 300 pixels wide and a box of 640, x runs 10, 320, 630; a third page would reach
    // 940, so the row holds 2. The last page records its row itself, as no overflow follows it.
    for (int i = 0; i < count; ++i) {
        const int g = x + frRoundEven(pages[i].PrnInfo.PageWidth * Scale) + 10;
        if (g > bw) {
            best = std::max(best, n);
            x = 10;
            n = 0;
        } else {
            x = g;
            ++n;
            if (i == count - 1)
                best = std::max(best, n);
        }
    }
    PagesPerRow = std::max(best, 1);
    if (Zoom == pzOnePage)
        PagesPerRow = 1;
    else if (Zoom == pzTwoPages)
        PagesPerRow = 2;

    int y = 10;
    int right = 0, bottom = 0;
    for (int row = 0; row * PagesPerRow < count; ++row) {
        int left = 10;
        int tallest = 0;
        for (int k = 0; k < PagesPerRow && row * PagesPerRow + k < count; ++k) {
            TfrEMFPage& page = pages[row * PagesPerRow + k];
            const int w = frRoundEven(page.PrnInfo.PageWidth * Scale);
            const int h = frRoundEven(page.PrnInfo.PageHeight * Scale);
            // A single column is centred, but a page as wide as the box or wider starts at 10, so
            // that its left edge can still be reached by scrolling.
            const int l = PagesPerRow == 1 && w < bw ? (bw - w) / 2 : left;
            page.PreviewRect = QRect(l, y, w, h);
            right = std::max(right, l + w);
            bottom = std::max(bottom, y + h);
            tallest = std::max(tallest, h);
            left += w + 10;
        }
        y += tallest + 10;
    }
    // The extra 10 shows the gap after the last page: bottom 1200 on a box of 800 scrolls to 410.
    auto maximum = [](int v) { return v > 0 ? v + 10 : 0; };
    HMax = maximum(right - bw);
    VMax = maximum(bottom - bh);
}

int TfrPreviewLayout::PageAtTop(const TfrEMFPages& pages, int pos)
{
    // At position 0 the line is 11, just inside a first page whose top is 10.
    const int line = pos + 11;
    for (int i = 0; i < pages.Count(); ++i) {
        const QRect& r = pages.Pages(i).PreviewRect;
        if (r.top() < line && line < r.top() + r.height())
            return i + 1;
    }
    return 0;
}

int TfrPreviewLayout::PageAt(const TfrEMFPages& pages, const QPoint& point)
{
    for (int i = 0; i < pages.Count(); ++i)
        if (pages.Pages(i).PreviewRect.contains(point))
            return i;
    return -1;
}

QString TfrPreviewLayout::ZoomText() const { return QString::number(frRoundEven(Scale * 100)) + u'%'; }

#pragma once
// The preview's arithmetic without widgets: the scale of the fitting zoom modes, pages per row, each page's place
// in the virtual layout, the scroll maxima and the page under the view's top. Positions are page-box pixels at the
// current scale, before scrolling.
#include "report/engine/core/FR_ClassReport.h"

#include <QRect>

class TfrEMFPages;

// The zoom remembered across preview windows of the process.
extern double frLastPreviewScale;
extern TfrPreviewZoom frLastPreviewZoom;
// Back to 100 % and the fixed-percentage mode.
void frResetLastPreviewZoom();

// x rounded to the nearest integer, halves to even.
int frRoundEven(double x);

class TfrPreviewLayout {
public:
    double Scale = 1.0;
    TfrPreviewZoom Zoom = pzDefault;
    int PagesPerRow = 1;
    int HMax = 0, VMax = 0;  // scroll maxima (0: the bar is disabled)

    // Scale of the mode for a page of w x h report units on a box of bw x bh pixels; pzDefault keeps `scale`.
    static double FitScale(TfrPreviewZoom zoom, double scale, int w, int h, int bw, int bh);
    // Lays out every page (their PreviewRect) for a box of bw x bh, fitting the scale to page `current` (0-based).
    // Nothing happens without pages.
    void Compute(TfrEMFPages& pages, int current, int bw, int bh);
    // The 1-based page whose rectangle strictly holds the line 11 pixels below the view's top at vertical position
    // `pos`; 0 when none does.
    static int PageAtTop(const TfrEMFPages& pages, int pos);
    // The first page (0-based) whose rectangle holds the layout point; -1 when none.
    static int PageAt(const TfrEMFPages& pages, const QPoint& point);
    // "103%".
    QString ZoomText() const;
};

#pragma once
// Our own chart drawing on the engine canvas: six series types, a colour per point, marks, legend, axes with
// rounded steps and an oblique 3D depth with walls (a pie is tilted instead). Text goes through the canvas, so a
// recording keeps the labels for search and exports.
#include "platform/Color.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class TCanvas;

struct TfrChartSeries {
    QString Title;
    QStringList Labels;  // empty for the series of a multi-series chart
    QList<double> Values;
};

struct TfrChartPlot {
    int Type = 0;  // 0 line, 1 area, 2 point, 3 bar, 4 horizontal bar, 5 pie
    bool Dim3D = true;
    bool ShowLegend = true;
    bool ShowAxis = false;
    bool ShowMarks = true;
    bool ColorEachPoint = true;
    int MarksStyle = 0;
    TColor Back = clWhite;
    QList<TfrChartSeries> Series;
};

// The fixed palette: colour of point or series i.
TColor frChartColor(int i);
// A rounded axis step (1, 2 or 5 times a power of ten) giving about `ticks` steps over the range.
double frChartAxisStep(double range, int ticks);
// Draws the chart filling `area`.
void frDrawChart(TCanvas& canvas, const QRect& area, const TfrChartPlot& plot);

/*
 * Paints a finished plot description onto a canvas and keeps nothing between calls except the
 * state of the canvas itself. frDrawChart fills the background, sets the font on which all later
 * text measuring relies, takes the legend's width off the plot area and hands the rest to the pie
 * or to the drawing with axes. Both of these measure their texts first, derive whole-pixel
 * geometry from that, and then draw from back to front with the marks last. The small pen, brush
 * and polygon helpers set their canvas state anew, so a step does not depend on the colours left
 * by the step before.
 */
#include "report/objects/core/FR_ChartDraw.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr TColor kWall = 0xE8E8E8;
constexpr TColor kMarkBack = 0xE1FFFF;  // pale yellow of the marks

// Factors below 1 scale each channel towards black, the others move it towards white by the part
// above 1. A channel of 255 becomes 178 with 0.7, and one of 100 becomes 146 with 1.3, since 30
// percent of the missing 155 is added. Bits above the three colour bytes are dropped.
TColor Shade(TColor color, double factor)
{
    auto part = [&](int shift) {
        const int c = static_cast<int>((color >> shift) & 0xFF);
        const int v = factor < 1.0 ? static_cast<int>(c * factor) : c + static_cast<int>((255 - c) * (factor - 1.0));
        return static_cast<TColor>(std::clamp(v, 0, 255)) << shift;
    };
    return part(0) | part(8) | part(16);
}

// Sets all four pen fields, because the pen stays on the canvas between calls and a width of 2
// from a line chart would otherwise carry over into the next outline.
void SetPen(TCanvas& c, TColor color, int width = 1)
{
    c.Pen.Color = color;
    c.Pen.Width = width;
    c.Pen.Style = psSolid;
    c.Pen.Mode = pmCopy;
}

void SetBrush(TCanvas& c, TColor color)
{
    c.Brush.Color = color;
    c.Brush.Style = bsSolid;
}

// The outline is black whatever the fill. Brush and pen keep these settings after the call.
void Poly(TCanvas& c, TColor fill, std::initializer_list<QPoint> points)
{
    SetBrush(c, fill);
    SetPen(c, clBlack);
    c.Polygon(QList<QPoint>(points));
}

QString ValueText(double v) { return FloatToStr(v); }

// Callers pass the sum of the absolute values as total, so a negative value gets a negative share:
// 30 and -10 give 75 and -25 percent. A total of zero yields 0 instead of a division by zero.
QString PercentText(double v, double total)
{
    return FormatFloat(QStringLiteral("##0.##"), total != 0 ? v / total * 100.0 : 0.0) + QStringLiteral(" %");
}

// Styles without a case of their own, 0 among them, show the plain value. DrawPie calls this once
// to measure and once more to draw, so the text must depend on nothing but the arguments.
QString MarkText(int style, const QString& label, double v, double total)
{
    switch (style) {
    case 1:
        return PercentText(v, total);
    case 2:
        return label;
    case 3:
        return label + u' ' + PercentText(v, total);
    case 4:
        return label + u' ' + ValueText(v);
    default:
        return ValueText(v);
    }
}

// A mark: the text in a framed pale box whose bottom centre (or left middle) is at `at`.
void DrawMark(TCanvas& c, QPoint at, const QString& text, bool beside)
{
    // Style 2 with a missing label ends here, so no empty box is drawn.
    if (text.isEmpty())
        return;
    // The padding is 3 pixels at each side and 1 above and below the text. DrawPie repeats these
    // sums to place its boxes, so change both together.
    const int w = c.TextWidth(text) + 6, h = c.TextHeight(text) + 2;
    // A gap of 3 pixels parts the box from the point. For a text of 20 by 12 at (100, 50) the box
    // is 26 by 14 and starts at (87, 33) when above, or at (103, 43) when beside.
    const QRect box = beside ? QRect(at.x() + 3, at.y() - h / 2, w, h) : QRect(at.x() - w / 2, at.y() - h - 3, w, h);
    SetBrush(c, kMarkBack);
    SetPen(c, clGray);
    c.Rectangle(box);
    c.SetBkMode(bkTransparent);
    c.TextOut(box.left() + 3, box.top() + 1, text);
    c.ResetBackground();
}

// Two parallel lists: DrawLegend takes the colour of row i from the same index as its text, so
// they must grow together.
struct Legend {
    QStringList Texts;
    QList<TColor> Colors;
};

Legend LegendOf(const TfrChartPlot& plot)
{
    Legend legend;
    if (plot.Series.isEmpty())
        return legend;
    // With one series, or for a pie, the rows stand for points; otherwise they stand for whole
    // series. The colours chosen below follow the same rule as the drawing, so a row matches what
    // it explains.
    const bool points = plot.Series.size() == 1 || plot.Type == 5;
    if (points) {
        const TfrChartSeries& s = plot.Series.first();
        for (qsizetype i = 0; i < s.Values.size(); ++i) {
            // A point without a label is listed by its value.
            legend.Texts.append(i < s.Labels.size() ? s.Labels[i] : ValueText(s.Values[i]));
            legend.Colors.append(plot.ColorEachPoint || plot.Type == 5 ? frChartColor(static_cast<int>(i))
                                                                        : frChartColor(0));
        }
    } else {
        for (qsizetype i = 0; i < plot.Series.size(); ++i) {
            legend.Texts.append(plot.Series[i].Title);
            legend.Colors.append(frChartColor(static_cast<int>(i)));
        }
    }
    return legend;
}

// Draws the legend at the right of `area` and returns the width it took.
int DrawLegend(TCanvas& c, const QRect& area, const Legend& legend)
{
    if (legend.Texts.isEmpty())
        return 0;
    const int th = c.TextHeight(QStringLiteral("Wg"));
    int tw = 0;
    for (const QString& t : legend.Texts)
        tw = std::max(tw, c.TextWidth(t));
    // The 26 pixels hold the colour box and the space around it, as the text starts 20 pixels in.
    // Long texts may take at most half of the area and are clipped by the text rectangle below.
    const int w = std::min(tw + 26, area.width() / 2);
    const int rowH = th + 3;
    // A row takes the text height plus 3, with 3 pixels spare above the first and below the last.
    // Text 11 high makes rows of 14, so three entries need 48.
    const int h = std::min<int>(static_cast<int>(legend.Texts.size()) * rowH + 6, area.height());
    const QRect box(area.left() + area.width() - w, area.top() + (area.height() - h) / 2, w, h);
    SetBrush(c, clWhite);
    SetPen(c, clBlack);
    c.Rectangle(box);
    c.SetBkMode(bkTransparent);
    for (qsizetype i = 0; i < legend.Texts.size(); ++i) {
        const int y = box.top() + 3 + static_cast<int>(i) * rowH;
        // Rows that no longer fit whole are left out. In the example above, a height capped at 40
        // shows two rows, because the third would end at 45.
        if (y + rowH > box.top() + box.height())
            break;
        SetBrush(c, legend.Colors[i]);
        SetPen(c, clBlack);
        c.Rectangle(box.left() + 4, y + 2, box.left() + 16, y + th);
        c.TextRect(QRect(box.left() + 20, y, w - 22, rowH), box.left() + 20, y, legend.Texts[i]);
    }
    c.ResetBackground();
    // Includes a gap of 6 pixels, which the caller also takes off the plot area.
    return w + 6;
}

// Uses the first series and gives each slice an angle by the size of its value, sign ignored.
// Radius and margins come first, then the angles, then the side of the disc, the slices on top of
// it and the marks.
void DrawPie(TCanvas& c, const QRect& r, const TfrChartPlot& plot)
{
    const TfrChartSeries& s = plot.Series.first();
    double total = 0;
    for (double v : s.Values)
        total += std::abs(v);
    const int th = c.TextHeight(QStringLiteral("Wg"));
    // Room for the marks beside and above the disc.
    int markW = 0;
    if (plot.ShowMarks)
        for (qsizetype i = 0; i < s.Values.size(); ++i)
            markW = std::max(markW, c.TextWidth(MarkText(plot.MarksStyle, s.Labels.value(i), s.Values[i], total)));
    const int marginX = plot.ShowMarks ? markW + 18 : 4;
    const int marginY = plot.ShowMarks ? th + 12 : 4;
    const int byWidth = (r.width() - 2 * marginX) / 2;
    // With 3D the vertical radius is three fifths of rx, so five sixths of the free height makes
    // the ellipse fill it: 120 gives rx 100 and ry 60. Without 3D half the height is the radius,
    // 60 here.
    const int byHeight = (r.height() - 2 * marginY) * (plot.Dim3D ? 5 : 3) / 6;
    // The free width or height can turn negative once large marks are taken off, so the radius has
    // a floor of 4.
    const int rx = std::max(4, std::min(byWidth, byHeight));
    const int ry = plot.Dim3D ? rx * 3 / 5 : rx;
    const int depth = plot.Dim3D ? std::max(2, rx / 6) : 0;
    const QPoint centre(r.left() + r.width() / 2, r.top() + (r.height() - depth) / 2);
    // No values, or zeros alone, leave nothing to share out. The test must stay ahead of the
    // division by total below.
    if (total <= 0)
        return;
    // Screen y grows downwards, so the sine is subtracted. A dy of depth gives the matching point
    // on the lower rim.
    auto at = [&](double a, int dy) {
        return QPoint(centre.x() + static_cast<int>(std::lround(rx * std::cos(a))),
                      centre.y() + dy - static_cast<int>(std::lround(ry * std::sin(a))));
    };
    // Angles counter-clockwise from three o'clock, starting at twelve.
    QList<std::pair<double, double>> spans;
    double a = std::numbers::pi / 2;
    for (double v : s.Values) {
        // Values 1 and 3 give sweeps of a quarter and three quarters of the circle: the first
        // slice runs from pi/2 to pi, the second from pi to 5 pi/2.
        const double sweep = std::abs(v) / total * 2 * std::numbers::pi;
        spans.append({a, a + sweep});
        a += sweep;
    }
    auto arc = [&](double from, double to, int dy) {
        QList<QPoint> pts;
        // One step for each started 5 degrees and at least 2, so that thin slices still get an
        // arc: 12 degrees make 3 steps.
        const int steps = std::max(2, static_cast<int>((to - from) / (std::numbers::pi / 36)) + 1);
        for (int k = 0; k <= steps; ++k)
            pts.append(at(from + (to - from) * k / steps, dy));
        return pts;
    };
    if (depth > 0) {
        // The side of the tilted disc: the parts of each slice facing down (sine below zero).
        for (qsizetype i = 0; i < spans.size(); ++i) {
            const auto [from, to] = spans[i];
            // Slices start at twelve o'clock and go round once: the lower half is (pi, 2 pi).
            {
                const double lo2 = std::max(from, std::numbers::pi);
                const double hi2 = std::min(to, 2 * std::numbers::pi);
                if (hi2 <= lo2)
                    continue;
                QList<QPoint> side = arc(lo2, hi2, 0);
                QList<QPoint> bottom = arc(lo2, hi2, depth);
                // The lower rim is walked backwards so that the outline goes round the side piece
                // without crossing itself.
                std::reverse(bottom.begin(), bottom.end());
                side.append(bottom);
                SetBrush(c, Shade(frChartColor(static_cast<int>(i)), 0.7));
                SetPen(c, clBlack);
                c.Polygon(side);
            }
        }
    }
    // The tops come after the sides and cover their upper edge.
    for (qsizetype i = 0; i < spans.size(); ++i) {
        QList<QPoint> slice{centre};
        slice.append(arc(spans[i].first, spans[i].second, 0));
        SetBrush(c, frChartColor(static_cast<int>(i)));
        SetPen(c, clBlack);
        c.Polygon(slice);
    }
    if (!plot.ShowMarks)
        return;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const double mid = (spans[i].first + spans[i].second) / 2;
        // In the lower half the leader line starts at the bottom rim, otherwise it would run
        // across the side of the disc.
        const QPoint edge = at(mid, std::sin(mid) < 0 ? depth : 0);
        const QPoint out(edge.x() + static_cast<int>(std::lround(8 * std::cos(mid))),
                         edge.y() - static_cast<int>(std::lround(8 * std::sin(mid))));
        SetPen(c, clBlack);
        c.MoveTo(edge.x(), edge.y());
        c.LineTo(out.x(), out.y());
        const QString text = MarkText(plot.MarksStyle, s.Labels.value(i), s.Values[i], total);
        const int w = c.TextWidth(text) + 6;
        const int h = c.TextHeight(text) + 2;
        // To the right of the centre the box begins at the end of the leader line, to the left it
        // ends there. DrawMark centres its box on the point it gets, hence the half width added in
        // the call.
        const int x = std::cos(mid) >= 0 ? out.x() : out.x() - w;
        DrawMark(c, QPoint(x + w / 2, out.y() + h / 2), text, false);
    }
}

// front is the plane nearest the viewer, and the back wall is the same rectangle moved right and
// up by depth. Grid lines lie on the back wall while their labels stand beside the front plane.
// The caller must pass hi above lo and a positive step.
void DrawAxes(TCanvas& c, const TfrChartPlot& plot, const QRect& front, int depth, bool horizontal, double lo,
              double hi, double step, const QStringList& categories)
{
    const QPoint back(depth, -depth);
    if (plot.Dim3D) {
        SetPen(c, clBlack);
        SetBrush(c, kWall);
        c.Rectangle(front.translated(back));
        Poly(c, Shade(kWall, 0.9),
             {front.topLeft(), front.topLeft() + back, QPoint(front.left(), front.bottom()) + back,
              QPoint(front.left(), front.bottom())});
        Poly(c, Shade(kWall, 0.85),
             {QPoint(front.left(), front.bottom()), QPoint(front.left(), front.bottom()) + back,
              QPoint(front.right(), front.bottom()) + back, QPoint(front.right(), front.bottom())});
    } else if (plot.ShowAxis) {
        SetPen(c, clBlack);
        c.Brush.Style = bsClear;
        c.Rectangle(front);
    }
    if (!plot.ShowAxis)
        return;
    c.SetBkMode(bkTransparent);
    const int th = c.TextHeight(QStringLiteral("Wg"));
    // The half step of tolerance keeps the last line when repeated addition ends slightly above
    // hi.
    for (double v = lo; v <= hi + step / 2; v += step) {
        const double t = (v - lo) / (hi - lo);
        // Adding 0.2 three times to -0.6 can leave a tiny remainder where zero is meant. Anything
        // below a millionth of the step is therefore written as 0.
        const QString text = ValueText(std::abs(v) < step / 1e6 ? 0.0 : v);
        SetPen(c, clGray);
        if (!horizontal) {
            const int y = front.bottom() - static_cast<int>(std::lround(t * front.height()));
            c.MoveTo(front.left() + back.x(), y + back.y());
            c.LineTo(front.right() + back.x(), y + back.y());
            c.TextOut(front.left() - c.TextWidth(text) - 4, y - th / 2, text);
        } else {
            const int x = front.left() + static_cast<int>(std::lround(t * front.width()));
            c.MoveTo(x + back.x(), front.top() + back.y());
            c.LineTo(x + back.x(), front.bottom() + back.y());
            c.TextOut(x - c.TextWidth(text) / 2, front.bottom() + 3, text);
        }
    }
    const int n = static_cast<int>(categories.size());
    for (int i = 0; i < n; ++i) {
        if (!horizontal) {
            // Centres of n equal slots: four labels over 200 pixels stand at 25, 75, 125 and 175.
            // DrawCartesian places its points with the same formula, so labels and points line up
            // when there are as many labels as values.
            const int x = front.left() + (2 * i + 1) * front.width() / (2 * n);
            c.TextOut(x - c.TextWidth(categories[i]) / 2, front.bottom() + 3, categories[i]);
        } else {
            const int y = front.bottom() - (2 * i + 1) * front.height() / (2 * n);
            c.TextOut(front.left() - c.TextWidth(categories[i]) - 4, y - th / 2, categories[i]);
        }
    }
    c.ResetBackground();
}

// Draws every type except the pie. One pass over the series fixes the range, text sizes fix the
// margins, and valuePos then maps values to pixels for the axes' plane and all series alike.
void DrawCartesian(TCanvas& c, const QRect& area, const TfrChartPlot& plot)
{
    // Starting both limits at 0 keeps zero on the axis, where bars and areas have their base.
    // total runs over all series, so percent marks are shares of the whole chart.
    double minV = 0, maxV = 0, total = 0;
    int n = 0;
    for (const TfrChartSeries& s : plot.Series) {
        n = std::max(n, static_cast<int>(s.Values.size()));
        for (double v : s.Values) {
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
            total += std::abs(v);
        }
    }
    if (n == 0)
        return;
    // All values are zero here; a range of 1 avoids dividing by hi - lo = 0 later.
    if (maxV <= minV)
        maxV = minV + 1;
    const double step = frChartAxisStep(maxV - minV, 5);
    // Rounds outwards to whole steps: values from -12 to 30 give a step of 10 and an axis from -20
    // to 30.
    const double lo = std::floor(minV / step) * step, hi = std::ceil(maxV / step) * step;
    const bool horizontal = plot.Type == 4;
    const QStringList categories = plot.Series.size() == 1 ? plot.Series.first().Labels : QStringList();

    const int th = c.TextHeight(QStringLiteral("Wg"));
    int left = 4, bottom = 4;
    if (plot.ShowAxis) {
        int labelW = std::max(c.TextWidth(ValueText(lo)), c.TextWidth(ValueText(hi)));
        // A horizontal chart has the categories at the left and the values below, so the category
        // texts decide the left margin.
        if (horizontal) {
            labelW = 0;
            for (const QString& t : categories)
                labelW = std::max(labelW, c.TextWidth(t));
        }
        left += labelW + 6;
        bottom += th + 4;
    }
    const int top = plot.ShowMarks ? th + 8 : 4;
    QRect r(area.left() + left, area.top() + top, area.width() - left - 8, area.height() - top - bottom);
    if (r.width() < 4 || r.height() < 4)
        return;
    const int depth = plot.Dim3D ? std::clamp(std::min(r.width(), r.height()) / 10, 3, 24) : 0;
    // Moving the front plane down and narrowing it by depth leaves room for the back wall inside
    // r. An r of 300 by 200 has depth 20 and a front of 280 by 180.
    const QRect front(r.left(), r.top() + depth, r.width() - depth, r.height() - depth);
    DrawAxes(c, plot, front, depth, horizontal, lo, hi, step, categories);

    auto valuePos = [&](double v) {
        const double t = (v - lo) / (hi - lo);
        return horizontal ? front.left() + static_cast<int>(std::lround(t * front.width()))
                          : front.bottom() - static_cast<int>(std::lround(t * front.height()));
    };
    const int count = static_cast<int>(plot.Series.size());
    const int zero = valuePos(std::clamp(0.0, lo, hi));
    const int length = horizontal ? front.height() : front.width();
    const QPoint d(depth, -depth);
    auto colour = [&](int s, int i) { return plot.ColorEachPoint ? frChartColor(i) : frChartColor(s); };

    // Marks are gathered while drawing and painted after the last series, so that no later bar or
    // area covers them.
    QList<std::pair<QPoint, QString>> marks;
    for (int s = 0; s < count; ++s) {
        const TfrChartSeries& series = plot.Series[s];
        const int pts = static_cast<int>(series.Values.size());
        QList<QPoint> points;
        for (int i = 0; i < pts; ++i) {
            // n is the length of the longest series, so a shorter one fills the first slots and
            // keeps its points aligned with the others.
            const int centre = (2 * i + 1) * length / (2 * n);
            points.append(horizontal ? QPoint(valuePos(series.Values[i]), front.bottom() - centre)
                                     : QPoint(front.left() + centre, valuePos(series.Values[i])));
        }
        auto markOf = [&](int i) {
            return MarkText(plot.MarksStyle, series.Labels.value(i), series.Values[i], total);
        };
        switch (plot.Type) {
        case 3:
        case 4: {
            const int slot = length / n;
            // The bars of a group share 70 percent of the slot, the rest being the gap. With
            // length 300, 3 points and 2 series the slot is 100 and each bar 35 wide; the second
            // bar of the second group starts at 100 + 15 + 35 = 150.
            const int barW = std::max(1, slot * 7 / 10 / count);
            for (int i = 0; i < pts; ++i) {
                const int start = i * length / n + (slot - barW * count) / 2 + s * barW;
                const TColor col = colour(s, i);
                QRect bar;
                if (!horizontal) {
                    const int x = front.left() + start;
                    // The smaller and larger coordinate are sorted out here because a negative
                    // value lies on the other side of the zero line.
                    bar = QRect(QPoint(x, std::min(zero, points[i].y())), QPoint(x + barW, std::max(zero, points[i].y())));
                } else {
                    const int y = front.bottom() - start - barW;
                    bar = QRect(QPoint(std::min(zero, points[i].x()), y), QPoint(std::max(zero, points[i].x()), y + barW));
                }
                // The series split the depth between them: a depth of 20 with two series gives
                // each bar 10.
                const int bd = depth / std::max(1, count);
                if (bd > 0) {
                    const QPoint b(bd, -bd);
                    Poly(c, Shade(col, 1.3), {bar.topLeft(), bar.topLeft() + b, bar.topRight() + b, bar.topRight()});
                    Poly(c, Shade(col, 0.7),
                         {bar.topRight(), bar.topRight() + b, bar.bottomRight() + b, bar.bottomRight()});
                }
                SetBrush(c, col);
                SetPen(c, clBlack);
                c.Rectangle(bar.left(), bar.top(), bar.right() + 1, bar.bottom() + 1);
                const QPoint tip = horizontal ? QPoint(bar.right() + bd, bar.center().y())
                                              : QPoint(bar.center().x() + bd / 2, bar.top() - bd);
                marks.append({tip, markOf(i)});
            }
            break;
        }
        case 1: {
            // first() and last() below need at least one point.
            if (pts == 0)
                break;
            QList<QPoint> polygon{QPoint(points.first().x(), zero)};
            polygon.append(points);
            polygon.append(QPoint(points.last().x(), zero));
            if (depth > 0)
                for (int i = 0; i + 1 < pts; ++i)
                    Poly(c, Shade(colour(s, 0), 1.3), {points[i], points[i] + d, points[i + 1] + d, points[i + 1]});
            // An area is a single polygon and so has one colour, even when each point is to have
            // its own.
            SetBrush(c, plot.ColorEachPoint && count == 1 ? frChartColor(0) : frChartColor(s));
            SetPen(c, clBlack);
            c.Polygon(polygon);
            for (int i = 0; i < pts; ++i)
                marks.append({points[i], markOf(i)});
            break;
        }
        case 2:
            for (int i = 0; i < pts; ++i) {
                const QPoint p = points[i] + QPoint(depth / 2, -depth / 2);
                SetBrush(c, colour(s, i));
                SetPen(c, clBlack);
                if (depth > 0)
                    c.Ellipse(p.x() - 4, p.y() - 4, p.x() + 5, p.y() + 5);
                else
                    c.Rectangle(p.x() - 3, p.y() - 3, p.x() + 4, p.y() + 4);
                marks.append({p - QPoint(0, 3), markOf(i)});
            }
            break;
        // A segment takes the colour of the point it starts from. Type numbers without a case of
        // their own land here too.
        default:  // line
            for (int i = 0; i + 1 < pts; ++i) {
                const TColor col = colour(s, i);
                if (depth > 0) {
                    Poly(c, col, {points[i], points[i] + d, points[i + 1] + d, points[i + 1]});
                } else {
                    SetPen(c, col, 2);
                    c.MoveTo(points[i].x(), points[i].y());
                    c.LineTo(points[i + 1].x(), points[i + 1].y());
                }
            }
            // A single value has no segment, so a small square shows it.
            if (pts == 1) {
                SetBrush(c, colour(s, 0));
                SetPen(c, clBlack);
                c.Rectangle(points[0].x() - 2, points[0].y() - 2, points[0].x() + 3, points[0].y() + 3);
            }
            for (int i = 0; i < pts; ++i)
                marks.append({points[i] + QPoint(depth / 2, -depth / 2), markOf(i)});
            break;
        }
    }
    if (plot.ShowMarks)
        for (const auto& [at, text] : marks)
            DrawMark(c, at, text, horizontal);
}

}  // namespace

// Indexes wrap round the 16 entries: 16 is red again. Adding size before the second remainder also
// brings negative ones into range, so -1 gives the last entry.
TColor frChartColor(int i)
{
    static constexpr TColor palette[] = {clRed,   clGreen, clYellow, clBlue,   clWhite, clGray,
                                         clFuchsia, clTeal, clNavy,  clMaroon, clLime,  clOlive,
                                         clPurple, clSilver, clAqua, clBlack};
    constexpr int size = static_cast<int>(std::size(palette));
    return palette[((i % size) + size) % size];
}

// Scales the raw step to a number from 1 up to 10 and rounds it up to 1, 2, 5 or 10. A range of 47
// in 5 ticks gives 9.4 and so a step of 10; a range of 0.7 gives 0.14 and a step of 0.2.
double frChartAxisStep(double range, int ticks)
{
    // Written as a negation so that a NaN range is caught as well. The fallback of 1 keeps the
    // callers' divisions and loops working.
    if (!(range > 0) || !std::isfinite(range) || ticks < 1)
        return 1.0;
    const double raw = range / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / power;
    const double nice = m <= 1.0 ? 1.0 : m <= 2.0 ? 2.0 : m <= 5.0 ? 5.0 : 10.0;
    return nice * power;
}

void frDrawChart(TCanvas& canvas, const QRect& area, const TfrChartPlot& plot)
{
    SetBrush(canvas, plot.Back);
    // The background is filled before the size check, so even an area too small for a chart gets
    // its colour.
    canvas.FillRect(area);
    if (area.width() <= 4 || area.height() <= 4)
        return;
    // Must precede the legend and the plot, as both measure texts with the canvas font to find
    // their sizes.
    canvas.Font = TFont();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.PixelsPerInch = 96;
    canvas.Font.SetSize(8);
    canvas.Font.Color = clBlack;
    QRect plotArea = area.adjusted(4, 4, -4, -4);
    if (plot.ShowLegend)
        plotArea.setWidth(plotArea.width() - DrawLegend(canvas, plotArea, LegendOf(plot)));
    if (plot.Series.isEmpty())
        return;
    if (plot.Type == 5)
        DrawPie(canvas, plotArea, plot);
    else
        DrawCartesian(canvas, plotArea, plot);
}

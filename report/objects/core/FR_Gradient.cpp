/*
 * Paints a rectangle as a blend of two colours out of many flat solid shapes, drawn with the pen
 * cleared so that no outline shows between them. The style picks how the shapes are laid out,
 * while one helper mixes each shape's colour from the start colour and the per-channel difference.
 * The elliptic and rectangular styles overpaint from the outside in, so their loops must run
 * upwards. The pen is left solid whatever it was before, and the brush keeps the last colour used.
 */
#include "report/objects/core/FR_Gradient.h"

#include "platform/Canvas.h"
#include "platform/WinMath.h"

#include <cmath>

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Components(TColor c)
{
    // System colours must be resolved to plain RGB before the bytes can be split; red is the
    // lowest byte.
    const TColor v = ColorToRGB(c);
    return {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF};
}

// Start + MulDiv(i, d, n) per component, in 8 bits.
TColor Step(const Rgb& start, const Rgb& d, int i, int n)
{
    // The difference may be negative: from 200 to 100, step 51 of 255 gives 200 + MulDiv(51, -100,
    // 255) = 180. Callers keep n above zero.
    const int r = (start.r + MulDiv(i, d.r, n)) & 0xFF;
    const int g = (start.g + MulDiv(i, d.g, n)) & 0xFF;
    const int b = (start.b + MulDiv(i, d.b, n)) & 0xFF;
    return r | (g << 8) | (b << 16);
}

void Fill(TCanvas& canvas, TColor colour, int l, int t, int r, int b)
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = colour;
    // Strips can be empty in a small rectangle: at width 100, strip 0 runs from 0 to MulDiv(1,
    // 100, 256) = 0 and is skipped.
    if (r > l && b > t)
        canvas.FillRect(QRect(l, t, r - l, b - t));
}

}  // namespace

void frGradientPainter(TCanvas& canvas, const QRect& rect, int style, TColor startColor, TColor endColor)
{
    const int x = rect.left(), y = rect.top(), w = rect.width(), h = rect.height();
    const Rgb s = Components(startColor);
    const Rgb e = Components(endColor);
    const Rgb d{e.r - s.r, e.g - s.g, e.b - s.b};
    canvas.Pen.Style = psClear;
    switch (style) {
    case 0:
        // Each strip ends at the value where the next one starts, so rounding leaves neither gaps
        // nor overlaps, and the last ends exactly at w.
        for (int i = 0; i < 256; ++i)
            Fill(canvas, Step(s, d, i, 255), x + MulDiv(i, w, 256), y, x + MulDiv(i + 1, w, 256), y + h);
        break;
    case 1:
        for (int i = 0; i < 256; ++i)
            Fill(canvas, Step(s, d, i, 255), x, y + MulDiv(i, h, 256), x + w, y + MulDiv(i + 1, h, 256));
        break;
    case 2: {
        // The first ellipses reach outside the rectangle, so the clip holds them in. Intersecting
        // respects a clip the caller has set, which is put back afterwards.
        const bool hadClip = canvas.HasClip();
        const QRect oldClip = canvas.ClipRect();
        canvas.SetClipRect(hadClip ? oldClip.intersected(rect) : rect);
        // From the rectangle widened by a quarter on every side, each step moves the sides in by
        // (quarter + half) / 155, so the last ellipse is the centre.
        const double qx = w / 4, qy = h / 4;
        const double sx = (qx + w / 2) / 155.0, sy = (qy + h / 2) / 155.0;
        canvas.Brush.Style = bsSolid;
        for (int i = 0; i <= 155; ++i) {
            canvas.Brush.Color = Step(s, d, i, 155);
            const int l = static_cast<int>(std::lround(x - qx + i * sx));
            const int t = static_cast<int>(std::lround(y - qy + i * sy));
            const int r = static_cast<int>(std::lround(x + w + qx - i * sx));
            const int b = static_cast<int>(std::lround(y + h + qy - i * sy));
            // The sides meet at the last step: with w = 200, both l and r come to x + 100. The
            // minimum of one unit keeps a shape to draw there.
            canvas.Ellipse(l, t, std::max(r, l + 1), std::max(b, t + 1));
        }
        if (hadClip)
            canvas.SetClipRect(oldClip);
        else
            canvas.ClearClip();
        break;
    }
    case 3: {
        const double sx = (w / 2.0) / 255.0, sy = (h / 2.0) / 255.0;
        for (int i = 0; i < 256; ++i) {
            // Small rectangles repeat an inset: at width 100, steps 0 to 2 all give dx = 0, and
            // the later colour covers the earlier one.
            const int dx = static_cast<int>(std::lround(i * sx)), dy = static_cast<int>(std::lround(i * sy));
            Fill(canvas, Step(s, d, i, 255), x + dx, y + dy, x + w - dx, y + h - dy);
        }
        break;
    }
    case 4: {
        const int n = h / 2;
        // Under two units there are no rows to blend: the start colour alone.
        if (n == 0) {
            Fill(canvas, Step(s, d, 0, 1), x, y, x + w, y + h);
            break;
        }
        // Both halves meet in the middle: with h = 5, n is 2 and step 2 draws row y + 2 twice.
        // With h = 4, step 2 repaints the two middle rows in the end colour.
        for (int i = 0; i <= n; ++i) {
            const TColor c = Step(s, d, i, n);
            Fill(canvas, c, x, y + i, x + w, y + i + 1);
            Fill(canvas, c, x, y + h - i - 1, x + w, y + h - i);
        }
        break;
    }
    case 5: {
        const int n = w / 2;
        if (n == 0) {
            Fill(canvas, Step(s, d, 0, 1), x, y, x + w, y + h);
            break;
        }
        for (int i = 0; i <= n; ++i) {
            const TColor c = Step(s, d, i, n);
            Fill(canvas, c, x + i, y, x + i + 1, y + h);
            Fill(canvas, c, x + w - i - 1, y, x + w - i, y + h);
        }
        break;
    }
    default:
        break;
    }
    canvas.Pen.Style = psSolid;
}

/*
 * Replays a stored list of drawing records onto a canvas, scaled and moved. PlayInto derives the
 * scales from the frame and the target rectangle and hands over to Play, which saves the canvas
 * state, walks the records in order and puts the state back. Nested recordings go through PlayInto
 * again, so the scales multiply down the levels. Whole-pixel coordinates pass through Mapper,
 * while painter paths pass through an equivalent transform that does not round.
 */
#include "platform/Metafile.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Scales first, rounds, then adds the offset, so moving a drawing never changes its rounded shape.
struct Mapper {
    double sx, sy;
    QPoint off;
    int X(int x) const { return static_cast<int>(std::lround(x * sx)) + off.x(); }
    int Y(int y) const { return static_cast<int>(std::lround(y * sy)) + off.y(); }
    QPoint P(QPoint p) const { return QPoint(X(p.x()), Y(p.y())); }
    // A rectangle scaled by its edges, so that neighbours stay neighbours.
    QRect R(const QRect& r) const
    {
        // At scale 1.5, spans 0 to 3 and 3 to 6 become 0 to 5 and 5 to 9: widths 5 and 4, but no
        // gap. Rounding the widths themselves would give 5 twice and overlap.
        const int l = X(r.left()), t = Y(r.top());
        const int rr = X(r.left() + r.width()), b = Y(r.top() + r.height());
        return QRect(l, t, rr - l, b - t);
    }
    // Held to one pixel, so a pen of 2 at scale 0.2 does not round away to 0.
    int W(int w) const { return std::max(1, static_cast<int>(std::lround(w * sx))); }
};

}  // namespace

void TMetafile::Play(TCanvas& canvas, double scaleX, double scaleY, QPoint offset) const
{
    // Copied before the first record, since the records assign straight to the canvas's own pen,
    // brush and font.
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;
    const TFont font = canvas.Font;
    const bool hadClip = canvas.HasClip();
    const QRect clip = canvas.ClipRect();
    const QPainterPath clipPath = canvas.ClipPath();
    const Mapper m{scaleX, scaleY, offset};
    QTransform transform;
    // Qt applies the later call to the point first, so points are scaled and then moved, as in
    // Mapper: 10 at scale 2 and offset 5 gives 25.
    transform.translate(offset.x(), offset.y());
    transform.scale(scaleX, scaleY);
    // The clip the canvas had stays: the recording's clips only narrow it.
    auto restoreClip = [&] {
        // The path is tried before the rectangle, which could not reproduce a shaped clip.
        if (!hadClip)
            canvas.ClearClip();
        else if (!clipPath.isEmpty())
            canvas.SetClipPath(clipPath);
        else
            canvas.SetClipRect(clip);
    };

    auto setBackground = [&](const TMetaRecord& r) {
        canvas.SetBkMode(r.BkMode);
        canvas.SetBkColor(r.BkColor);
    };

    // Records bring their own pen, brush, font and background where they need them; only the clip
    // carries over from one record to the next, so their order matters.
    for (const TMetaRecord& r : m_records) {
        switch (r.Kind) {
        case TMetaRecordKind::Line:
        case TMetaRecordKind::Polyline: {
            canvas.Pen = r.Pen;
            // Widths of 0 and 1 pass unscaled, so thin lines stay thin at any scale.
            if (r.Pen.Width > 1)
                canvas.Pen.Width = m.W(r.Pen.Width);
            setBackground(r);
            QList<QPoint> pts;
            pts.reserve(r.Points.size());
            for (const QPoint& p : r.Points)
                pts.append(m.P(p));
            canvas.Polyline(pts);
            break;
        }
        case TMetaRecordKind::Rectangle:
        case TMetaRecordKind::Ellipse:
        case TMetaRecordKind::RoundRect:
        case TMetaRecordKind::Fill: {
            canvas.Pen = r.Pen;
            if (r.Pen.Width > 1)
                canvas.Pen.Width = m.W(r.Pen.Width);
            canvas.Brush = r.Brush;
            setBackground(r);
            // The calls below take left plus width, because QRect's right() is one pixel short of
            // the edge.
            const QRect q = m.R(r.Rect);
            if (r.Kind == TMetaRecordKind::Fill)
                canvas.FillRect(q);
            else if (r.Kind == TMetaRecordKind::Rectangle)
                canvas.Rectangle(q.left(), q.top(), q.left() + q.width(), q.top() + q.height());
            else if (r.Kind == TMetaRecordKind::Ellipse)
                canvas.Ellipse(q.left(), q.top(), q.left() + q.width(), q.top() + q.height());
            else
                canvas.RoundRect(q.left(), q.top(), q.left() + q.width(), q.top() + q.height(),
                                 static_cast<int>(std::lround(r.Corner.width() * scaleX)),
                                 static_cast<int>(std::lround(r.Corner.height() * scaleY)));
            break;
        }
        case TMetaRecordKind::Polygon: {
            canvas.Pen = r.Pen;
            canvas.Brush = r.Brush;
            setBackground(r);
            QList<QPoint> pts;
            for (const QPoint& p : r.Points)
                pts.append(m.P(p));
            canvas.Polygon(pts);
            break;
        }
        case TMetaRecordKind::Text: {
            // Text turned a quarter runs along y: its height follows the x scale and its advances the y scale.
            const int turn = ((r.Font.Escapement % 3600) + 3600) % 3600;
            // An escapement of -900 has become 2700 here and counts as a quarter turn; other
            // angles, such as 450, use the scales of level text.
            const bool across = turn == 900 || turn == 2700;
            const double along = across ? scaleY : scaleX;
            // A font's height counts in its own pixels per inch, which the canvas converts to its own: the
            // recording's pixels scaled onto the canvas make the text grow only by what they grow in inches.
            const double inches = canvas.PixelsPerInch() > 0 && m_ppi > 0
                                      ? static_cast<double>(m_ppi) / canvas.PixelsPerInch() : 1.0;
            // A 96 ppi recording played at scale 2 on a 192 ppi canvas gives 2 * 0.5 = 1, so the
            // recorded height stays.
            const double high = (across ? scaleX : scaleY) * inches;
            canvas.Font = r.Font;
            canvas.Font.Height = static_cast<int>(std::lround(r.Font.Height * high));
            // A height of -12 at 0.02 rounds to 0 and becomes -1, keeping its sign.
            if (canvas.Font.Height == 0)
                canvas.Font.Height = r.Font.Height < 0 ? -1 : 1;
            setBackground(r);
            // Positions scaled from the start of the text, so that rounding never adds up.
            QList<int> adv;
            adv.reserve(r.Advances.size());
            // Summed in 64 bits: a justified line's advances may add up past the int range.
            qint64 sum = 0, prev = 0;
            for (int a : r.Advances) {
                sum += a;
                // Advances 3, 3, 3 at 1.5 reach 5, 9 and 14, giving 5, 4, 5; rounded one by one
                // they would add up to 15.
                const qint64 pos = std::llround(static_cast<double>(sum) * along);
                adv.append(static_cast<int>(std::clamp<qint64>(pos - prev, std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max())));
                prev = pos;
            }
            const QPoint o = m.P(r.Origin);
            // Reading order is put back after each text, as the restore at the end does not cover
            // it.
            const bool rtl = canvas.TextRightToLeft();
            canvas.SetTextRightToLeft(r.RightToLeft);
            if (r.HasClip) {
                const QRect c = m.R(r.ClipRect);
                canvas.ExtTextOut(o.x(), o.y(), r.Text, adv, &c, r.OpaqueCell);
            } else {
                canvas.ExtTextOut(o.x(), o.y(), r.Text, adv, nullptr, r.OpaqueCell);
            }
            canvas.SetTextRightToLeft(rtl);
            break;
        }
        case TMetaRecordKind::Clip:
            // A record without a clip ends the recording's clip and returns to the caller's.
            if (!r.HasClip) {
                restoreClip();
            } else if (!r.Path.isEmpty() || !clipPath.isEmpty()) {
                // If either clip is a path the result must be one, so a plain rectangle is turned
                // into a path first.
                QPainterPath shape = r.Path.isEmpty() ? QPainterPath() : transform.map(r.Path);
                if (r.Path.isEmpty())
                    shape.addRect(m.R(r.Rect));
                // Intersected with the clip saved at the start, not the current one: each clip
                // record replaces the one before it and may be wider.
                if (hadClip) {
                    QPainterPath outer = clipPath;
                    if (outer.isEmpty())
                        outer.addRect(clip);
                    shape = shape.intersected(outer);
                }
                canvas.SetClipPath(shape);
            } else {
                canvas.SetClipRect(hadClip ? m.R(r.Rect).intersected(clip) : m.R(r.Rect));
            }
            break;
        case TMetaRecordKind::Path:
            canvas.Pen = r.Pen;
            if (r.Pen.Width > 1)
                canvas.Pen.Width = m.W(r.Pen.Width);
            canvas.Brush = r.Brush;
            setBackground(r);
            canvas.DrawPath(transform.map(r.Path), r.Brush.Style != bsClear, r.Pen.Style != psClear);
            break;
        case TMetaRecordKind::Image:
            canvas.StretchDraw(m.R(r.Rect), r.Image, r.SourceBytes);
            break;
        case TMetaRecordKind::Picture:
            // The nested playback saves the clip in force here as its own outer clip, so its
            // records cannot draw outside it.
            if (r.Nested)
                r.Nested->PlayInto(canvas, m.R(r.Rect));
            break;
        }
    }

    canvas.Pen = pen;
    canvas.Brush = brush;
    canvas.Font = font;
    // The background mode and colour were not saved above, so they are reset instead of returned
    // to earlier values.
    canvas.ResetBackground();
    // Also needed when the canvas had no clip but a record left one behind.
    if (hadClip || canvas.HasClip())
        restoreClip();
}

void TMetafile::PlayInto(TCanvas& canvas, const QRect& rect) const
{
    // A frame 200 wide into a rectangle 100 wide gives 0.5. An axis without a positive frame size
    // keeps scale 1, which avoids dividing by zero.
    const double sx = m_frame.width() > 0 ? static_cast<double>(rect.width()) / m_frame.width() : 1.0;
    const double sy = m_frame.height() > 0 ? static_cast<double>(rect.height()) / m_frame.height() : 1.0;
    Play(canvas, sx, sy, rect.topLeft());
}

/*
 * Plays a metafile's records, scaled and shifted by a TZezaMetaMap, into a stream of Write calls
 * for pens, brushes, fonts, shapes, text and pictures. Play maps each record's coordinates, sets
 * the drawing state through SelectPen, SelectBrush, SelectFont, BkMode and BkColor, and then
 * writes the shape. Those setters share a cache of what was last written and skip repeats, so
 * state has to change through them or the cache must be updated alongside. Restore empties that
 * cache, because the saved state it brings back may differ from it.
 */
#include "report/export/core/ZeZA_E_MetaWalker.h"

#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "report/export/core/ZeZA_E_BMPWriter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

int TZezaMetaMap::X(int x) const { return static_cast<int>(std::lround(x * sx)) + off.x(); }

int TZezaMetaMap::Y(int y) const { return static_cast<int>(std::lround(y * sy)) + off.y(); }

QPoint TZezaMetaMap::P(QPoint p) const { return QPoint(X(p.x()), Y(p.y())); }

// Maps both edges and subtracts, so rectangles that touch before scaling still touch afterwards.
// At sx 1.5, lefts 1 and 2 with width 1 become 2 to 3 and 3 to 5; rounding the widths alone would
// make the first one overlap the second.
QRect TZezaMetaMap::R(const QRect& r) const
{
    const int l = X(r.left()), t = Y(r.top());
    return QRect(l, t, X(r.left() + r.width()) - l, Y(r.top() + r.height()) - t);
}

quint32 TZezaMetaWalker::Rgb(TColor color) { return static_cast<quint32>(ColorToRGB(color)) & 0xFFFFFFu; }

// Rounds the running total, not each advance, so the error never builds up along the line.
// Advances 3, 3, 3 at 0.5 give positions 2, 3, 5 and steps 2, 1, 2, where rounding singly would
// give 6 in total. Missing advances count as 0.
QList<int> TZezaMetaWalker::Steps(const QList<int>& advances, qsizetype count, double along)
{
    QList<int> steps;
    steps.reserve(count);
    int sum = 0, prev = 0;
    for (qsizetype i = 0; i < count; ++i) {
        sum += i < advances.size() ? advances[i] : 0;
        const int pos = static_cast<int>(std::lround(sum * along));
        steps.append(pos - prev);
        prev = pos;
    }
    return steps;
}

void TZezaMetaWalker::Play(const TMetafile& metafile, double sx, double sy, QPoint off)
{
    bool clipSaved = false;
    const TZezaMetaMap m{sx, sy, off};
    for (const TMetaRecord& r : metafile.Records()) {
        switch (r.Kind) {
        case TMetaRecordKind::Line:
        case TMetaRecordKind::Polyline:
        case TMetaRecordKind::Polygon: {
            if (r.Points.size() < 2)
                break;
            const bool polygon = r.Kind == TMetaRecordKind::Polygon;
            SelectPen(r.Pen, m);
            SelectBrush(polygon ? r.Brush : TBrush{clWhite, bsClear, {}, {}}, r.BkColor);
            BkMode(r.BkMode, r.BkColor);
            // Only an open two-point record becomes a plain line; a two-point polygon still goes
            // out as a polygon.
            if (!polygon && r.Points.size() == 2) {
                WriteLine(m.P(r.Points[0]), m.P(r.Points[1]));
                break;
            }
            QList<QPoint> points;
            points.reserve(r.Points.size());
            for (const QPoint& p : r.Points)
                points.append(m.P(p));
            WritePoints(polygon ? TMetaRecordKind::Polygon : TMetaRecordKind::Polyline, points);
            break;
        }
        case TMetaRecordKind::Rectangle:
        case TMetaRecordKind::Ellipse:
        case TMetaRecordKind::RoundRect:
        case TMetaRecordKind::Fill: {
            const QRect q = m.R(r.Rect);
            // Right and bottom are exclusive edges, built from left plus width because
            // QRect::right() is one less: left 10 and width 20 give 30.
            const int l = q.left(), t = q.top(), rr = q.left() + q.width(), b = q.top() + q.height();
            if (r.Kind == TMetaRecordKind::Fill) {
                if (r.Brush.Style == bsClear)
                    break;
                // A null pen leaves out the right and bottom edge: one more pixel each way covers the box.
                SelectPen(TPen{clBlack, 1, psClear, pmCopy}, m);
                SelectBrush(r.Brush, r.BkColor);
                // Players fill half transparent in the transparent background mode (libwmf).
                BkMode(r.BkMode, r.BkColor);
                WriteShape(TMetaRecordKind::Rectangle, l, t, rr + 1, b + 1, QSize());
                break;
            }
            SelectPen(r.Pen, m);
            SelectBrush(r.Brush, r.BkColor);
            BkMode(r.BkMode, r.BkColor);
            const QSize corner = r.Kind == TMetaRecordKind::RoundRect
                                     ? QSize(static_cast<int>(std::lround(r.Corner.width() * sx)),
                                             static_cast<int>(std::lround(r.Corner.height() * sy)))
                                     : QSize();
            WriteShape(r.Kind, l, t, rr, b, corner);
            break;
        }
        case TMetaRecordKind::Path:
            Path(r, m);
            break;
        case TMetaRecordKind::Text:
            Text(r, m);
            break;
        case TMetaRecordKind::Clip:
            // A clip record replaces the previous clip instead of narrowing it, so the state saved
            // before the old one is restored first. At most one clip level is open per Play call.
            if (clipSaved)
                Restore();
            clipSaved = false;
            if (r.HasClip) {
                const QRect q = m.R(r.Rect);
                WriteSaveDC();
                WriteClip(q.left(), q.top(), q.left() + q.width(), q.top() + q.height());
                clipSaved = true;
            }
            break;
        case TMetaRecordKind::Image:
            Image(r.Image, m.R(r.Rect));
            break;
        case TMetaRecordKind::Picture:
            if (r.Nested) {
                const QRect q = m.R(r.Rect);
                const QSize f = r.Nested->Frame();
                WriteSaveDC();
                // The target rectangle is already mapped, so the nested scale comes from it alone:
                // a frame 200 wide in a box 100 wide plays at 0.5. An empty frame side falls back
                // to 1. The save and restore around the call keep the nested state from leaking
                // out.
                Play(*r.Nested, f.width() > 0 ? double(q.width()) / f.width() : 1.0,
                     f.height() > 0 ? double(q.height()) / f.height() : 1.0, q.topLeft());
                Restore();
            }
            break;
        }
    }
    // Closes the last clip, so saves and restores balance when a nested Play returns to its
    // caller.
    if (clipSaved)
        Restore();
}

void TZezaMetaWalker::Path(const TMetaRecord& r, const TZezaMetaMap& m)
{
    // Curves go out as the polygons that follow them: the fill as one polygon (its figures joined, which the
    // alternate fill mode leaves as holes), then each figure's outline.
    QTransform t;
    // Qt applies the later call first: points are scaled, then moved, as in TZezaMetaMap.
    t.translate(m.off.x(), m.off.y());
    t.scale(m.sx, m.sy);
    const QPainterPath path = t.map(r.Path);
    auto mapped = [](const QPolygonF& polygon) {
        QList<QPoint> points;
        points.reserve(polygon.size());
        for (const QPointF& p : polygon)
            points.append(p.toPoint());
        return points;
    };
    BkMode(r.BkMode, r.BkColor);
    if (r.Brush.Style != bsClear) {
        const QList<QPoint> fill = mapped(path.toFillPolygon());
        if (fill.size() > 2) {
            // The null pen keeps the joins between figures from showing as lines. The default map
            // does no harm here, since a width of 1 is not scaled.
            SelectPen(TPen{clBlack, 1, psClear, pmCopy}, TZezaMetaMap{});
            SelectBrush(r.Brush, r.BkColor);
            WritePoints(TMetaRecordKind::Polygon, fill);
        }
    }
    if (r.Pen.Style == psClear)
        return;
    SelectPen(r.Pen, m);
    for (const QPolygonF& figure : path.toSubpathPolygons()) {
        const QList<QPoint> points = mapped(figure);
        if (points.size() > 1)
            WritePoints(TMetaRecordKind::Polyline, points);
    }
}

// Fills from the origin through the same cached setters as the records, so the cache still holds
// for what follows. Unlike a Fill record, right and bottom go out as given, with no pixel added.
void TZezaMetaWalker::Cover(int right, int bottom, const TBrush& brush)
{
    SelectPen(TPen{clBlack, 1, psClear, pmCopy}, TZezaMetaMap{});
    SelectBrush(brush);
    WriteShape(TMetaRecordKind::Rectangle, 0, 0, right, bottom, QSize());
}

void TZezaMetaWalker::SelectPen(const TPen& pen, const TZezaMetaMap& m)
{
    TPen p = pen;
    // Widths of 0 and 1 stay as they are; wider pens follow the horizontal scale but never drop
    // below 1, so 3 at 0.1 gives 1.
    if (p.Width > 1)
        p.Width = std::max(1, static_cast<int>(std::lround(p.Width * m.sx)));
    // The raster operation is kept apart from the pen, so it is brought up to date before the
    // early return for an unchanged pen.
    const int rop = p.Mode == pmXor ? 7 : p.Mode == pmNotXor ? 10 : 13;
    if (rop != m_rop) {
        WriteRop(rop);
        m_rop = rop;
    }
    if (m_penSelected && p == m_pen)
        return;
    WritePen(p);
    m_pen = p;
    m_penSelected = true;
}

void TZezaMetaWalker::SelectBrush(const TBrush& brush, TColor background)
{
    // A pattern that is no hatch takes the background into its picture.
    const bool patterned = brush.Style == bsBitmap || (brush.Style == bsPattern && HatchOf(brush) < 0);
    // What counts as the same brush depends on its style: clear ones always match, solid ones need
    // the same colour, others must be equal throughout, and patterned ones need the same
    // background too.
    if (m_brushSelected && brush.Style == m_brush.Style
        && (brush.Style == bsClear
            || (brush.Color == m_brush.Color && (brush.Style == bsSolid || brush == m_brush)
                && (!patterned || background == m_brushBackground))))
        return;
    WriteBrush(brush, background);
    m_brush = brush;
    m_brushBackground = background;
    m_brushSelected = true;
}

// Returns the index, 0 to 5, of the standard hatch whose eight rows equal the brush's pattern, or
// -1.
int TZezaMetaWalker::HatchOf(const TBrush& brush)
{
    if (brush.Style != bsPattern)
        return -1;
    for (int hatch = 0; hatch < 6; ++hatch) {
        quint8 rows[8];
        MetafilePlayer::HatchPattern(hatch, rows);
        if (std::equal(rows, rows + 8, brush.Pattern))
            return hatch;
    }
    return -1;
}

TZezaMetaWalker::PatternDib TZezaMetaWalker::PatternBitmap(const TBrush& brush, TColor background)
{
    QImage picture = brush.Bitmap;
    int bitCount = 24;
    if (brush.Style == bsPattern) {
        const QColor on = ColorToQColor(brush.Color), off = ColorToQColor(background);
        picture = QImage(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.setPixel(x, y, (brush.Pattern[y] & (0x80 >> x)) ? on.rgb() : off.rgb());
        bitCount = 4;  // the two colours exactly, in a palette
    }
    PatternDib dib;
    // Dropping the 14-byte file header leaves the info header, palette and pixels, which is a
    // packed DIB.
    dib.Packed = ZezaImageToBMP(picture, bitCount).mid(14);
    // Rows are padded to four bytes: 8 pixels at 4 bits take 4 bytes, so a pattern has 32 bytes of
    // pixels. What precedes them is HeaderBytes, which relies on uncompressed pixels coming last.
    const qsizetype bits = qsizetype((picture.width() * bitCount + 31) / 32) * 4 * picture.height();
    dib.HeaderBytes = dib.Packed.size() - bits;
    return dib;
}

void TZezaMetaWalker::SelectFont(const TFont& font)
{
    if (m_fontSelected && font == m_font)
        return;
    WriteFont(font);
    m_font = font;
    m_fontSelected = true;
}

void TZezaMetaWalker::BkMode(TBkMode mode, TColor color)
{
    // Without a background colour the mode falls back to transparent (1), even when the record
    // asks for opaque (2).
    const int want = mode == bkOpaque && color != clNone ? 2 : 1;
    if (want != m_bkMode) {
        WriteBkMode(want);
        m_bkMode = want;
    }
    if (want == 2)
        BkColor(color);
}

void TZezaMetaWalker::BkColor(TColor color)
{
    if (static_cast<qint64>(Rgb(color)) != m_bkColor) {
        WriteBkColor(Rgb(color));
        m_bkColor = Rgb(color);
    }
}

void TZezaMetaWalker::Restore()
{
    WriteRestoreDC();
    // -1 matches no mode, raster operation or 24-bit colour, so the next use of each writes it
    // again.
    m_penSelected = m_brushSelected = m_fontSelected = false;
    m_bkMode = m_textColor = m_bkColor = m_rop = -1;
}

void TZezaMetaWalker::Text(const TMetaRecord& r, const TZezaMetaMap& m)
{
    if (r.Text.isEmpty())
        return;
    // Brings the angle, in tenths of a degree, into 0 to 3599: -900 becomes 2700. At a quarter
    // turn the text runs vertically, so its height follows sx and its advances sy.
    const int turn = ((r.Font.Escapement % 3600) + 3600) % 3600;
    const bool across = turn == 900 || turn == 2700;
    TFont font = r.Font;
    // The font's height counts in its own pixels per inch; the picture has 96.
    const double ppi = font.PixelsPerInch > 0 ? 96.0 / font.PixelsPerInch : 1.0;
    font.Height = static_cast<int>(std::lround(r.Font.Height * (across ? m.sx : m.sy) * ppi));
    // Height 0 would select a default size, so tiny text keeps one pixel and its sign, which tells
    // character height from cell height.
    if (font.Height == 0)
        font.Height = r.Font.Height < 0 ? -1 : 1;
    font.PixelsPerInch = 96;
    font.Color = clBlack;  // the text colour is state of its own
    SelectFont(font);
    if (m_bkMode != 1) {
        WriteBkMode(1);
        m_bkMode = 1;
    }
    if (static_cast<qint64>(Rgb(r.Font.Color)) != m_textColor) {
        WriteTextColor(Rgb(r.Font.Color));
        m_textColor = Rgb(r.Font.Color);
    }
    TZezaMetaText t;
    t.along = across ? m.sy : m.sx;
    if (r.HasClip) {
        t.options |= 4;
        t.box = m.R(r.ClipRect);
    }
    if (r.OpaqueCell && r.BkColor != clNone) {
        t.options |= 2;
        const QRect cell = m.R(r.Bounds);
        // One box serves both clipping and the opaque cell, so with both set it is their
        // intersection.
        t.box = r.HasClip ? t.box.intersected(cell) : cell;
        // The background mode stays transparent, yet the opaque cell is filled with the background
        // colour, so that is set directly.
        BkColor(r.BkColor);
    }
    if (r.RightToLeft)
        t.options |= 0x80;
    t.origin = m.P(r.Origin);
    t.bounds = m.R(r.Bounds);
    WriteText(r, t);
}

void TZezaMetaWalker::Image(const QImage& source, const QRect& dest)
{
    if (source.isNull() || dest.isEmpty())
        return;
    // The stretch-DIB records have no transparency: a picture with it goes over white.
    if (!source.hasAlphaChannel()) {
        WriteImage(source, dest);
        return;
    }
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, source);
    // The painter has to finish before the image it draws on is handed over.
    p.end();
    WriteImage(flat, dest);
}

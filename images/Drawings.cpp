/*
 * Paints the program's icons, tool-bar glyphs, logos and splash screen in code and hands them out
 * as named Picture lists through All, ProgramPictures and CalendarPictures. Small shape helpers
 * draw in grid units on a painter that Render has scaled to the wanted pixel size, and the list
 * builders combine them into lambdas that run at once. Helpers such as Page and Badge leave their
 * pen and brush set on the painter, so whatever draws next has to set its own. The calendar and
 * folder buttons take another path: rows of palette letters that PixelBitmap turns into indexed
 * bitmaps. Several pictures draw text, so a QGuiApplication has to exist before the lists are
 * built.
 */
#include "Drawings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Drawings {

namespace {

using Draw = std::function<void(QPainter&)>;

// Palette: each fill has a darker outline of the same hue.
const QColor kOutline(0x39, 0x42, 0x4e);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperShade(0xdc, 0xe3, 0xec);
const QColor kLine(0x9a, 0xa6, 0xb4);
const QColor kBlue(0x2f, 0x6d, 0xb5);
const QColor kBlueDark(0x1c, 0x44, 0x78);
const QColor kBlueLight(0xa9, 0xcb, 0xef);
const QColor kGreen(0x34, 0xa0, 0x44);
const QColor kGreenDark(0x1b, 0x63, 0x27);
const QColor kRed(0xd6, 0x3e, 0x33);
const QColor kRedDark(0x86, 0x1f, 0x18);
const QColor kYellow(0xf4, 0xc4, 0x52);
const QColor kYellowLight(0xfb, 0xdf, 0x8e);
const QColor kYellowDark(0xa8, 0x78, 0x14);
const QColor kOrange(0xf0, 0x8c, 0x26);
const QColor kGrey(0x8d, 0x96, 0xa2);
const QColor kGreyLight(0xd5, 0xda, 0xe0);

// The size is in pixels, not points, so text keeps its place on the grid whatever the screen's
// resolution, and a scaled painter scales it with the shapes. The style hint steers Qt to a
// sans-serif substitute when the named family is not installed.
QFont Font(const char* family, int pixelSize, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A transparent picture of `size` pixels drawn on a grid of `grid` units.
QImage Render(int width, int height, double grid, const Draw& draw)
{
    // Painting is done in the premultiplied format, which QPainter blends fastest, and the result
    // is converted to plain ARGB32 at the end.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the parts that no shape covers
    // would show noise instead of being transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Grid units across the width, the same scale down the height: wide pictures keep their proportions.
    p.scale(width / grid, width / grid);
    // The callback works in grid units from here on. A 24 pixel icon on a grid of 32 is scaled by
    // 0.75, so a pen of 1.2 units comes out 0.9 pixels wide; a 48 x 16 picture on a grid of 48 is
    // scaled by 1 and has 16 units of height.
    draw(p);
    // The painter has to be finished with the image before the image is converted and returned.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The width is in grid units and scales with the painter. The round caps run half the width past
// each end of a line and turn drawPoint into a round dot, which ExclamationBadge relies on;
// callers that need exact line ends set a flat cap on the returned pen.
QPen Pen(const QColor& color, double width = 1.0)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The blend runs in the painter's coordinates from the top to the bottom of r, not of the shape
// that is later filled. A shape covering only part of r therefore shows only that part of the
// blend, as the flap of an open folder does.
QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// ---- shapes on the 16-unit grid of tool-bar glyphs (scaled for icons) ----

void Page(QPainter& p, const QRectF& r)
{
    // The folded corner takes 30% of the width in both directions and the outline a ninth of it,
    // so a page 9 units wide gets a fold of 2.7 and a pen of 1. The height has no say in either.
    const double fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Pen(kOutline, r.width() / 9.0));
    p.setBrush(Vertical(r, kPaper, QColor(0xf0, 0xf3, 0xf7)));
    p.drawPath(path);
    // The fold is painted after the sheet with the same pen, as a triangle that fills the sheet's
    // cut corner from the inside.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(kPaperShade);
    p.drawPath(corner);
}

// The first line lies on r.top() and the others follow at `gap`; the height of r is not used, so
// the caller picks a count that fits. With 3 lines, a gap of 2 and a rectangle from (3.5, 6.5) of
// width 5, lines lie at 6.5, 8.5 and 10.5, and the last stops at 6.5 instead of 8.5.
void TextLines(QPainter& p, const QRectF& r, int count, double gap)
{
    QPen pen = Pen(kLine, gap * 0.5);
    // Round caps would lengthen each line by a quarter of the gap at both ends and blur the
    // difference between full and short lines.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    for (int i = 0; i < count; ++i) {
        const double y = r.top() + i * gap;
        // Every third line ends at 60% of the width, like the end of a paragraph. With a count of
        // two no line is shortened.
        const double right = (i % 3 == 2) ? r.left() + r.width() * 0.6 : r.right();
        p.drawLine(QPointF(r.left(), y), QPointF(right, y));
    }
}

// The outline straddles the circle, so the badge reaches radius / 7 beyond `radius`. At centre
// 11.5 with radius 3.6 it ends near 15.6, just inside a 16-unit glyph; a larger radius there would
// be cut off. The highlight sits up and to the left of the centre.
void Badge(QPainter& p, const QPointF& c, double radius, const QColor& fill, const QColor& outline)
{
    p.setPen(Pen(outline, radius / 3.5));
    QRadialGradient g(c - QPointF(radius / 3, radius / 3), radius * 1.6);
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
}

// The arms are 0.55 of the radius long and their round caps add 0.21, so the sign ends at 0.76 and
// stays clear of the outline, whose inner edge is at about 0.86.
void PlusBadge(QPainter& p, const QPointF& c, double radius)
{
    Badge(p, c, radius, kGreen, kGreenDark);
    p.setPen(Pen(Qt::white, radius * 0.42));
    const double a = radius * 0.55;
    p.drawLine(c + QPointF(-a, 0), c + QPointF(a, 0));
    p.drawLine(c + QPointF(0, -a), c + QPointF(0, a));
}

void MinusBadge(QPainter& p, const QPointF& c, double radius)
{
    Badge(p, c, radius, kRed, kRedDark);
    p.setPen(Pen(Qt::white, radius * 0.42));
    const double a = radius * 0.55;
    p.drawLine(c + QPointF(-a, 0), c + QPointF(a, 0));
}

// The three points are fractions of the radius around the centre. For centre (11.5, 11.5) and
// radius 3.6 the tick runs from (9.7, 11.5) through about (11.1, 13.0) to (13.5, 9.9). The
// gradient brush left by Badge does no harm, since drawPolyline never fills.
void CheckBadge(QPainter& p, const QPointF& c, double radius)
{
    Badge(p, c, radius, kGreen, kGreenDark);
    p.setPen(Pen(Qt::white, radius * 0.38));
    p.drawPolyline(QPolygonF({c + QPointF(-radius * 0.5, 0), c + QPointF(-radius * 0.1, radius * 0.42),
                              c + QPointF(radius * 0.55, -radius * 0.45)}));
}

// The bar with its round cap ends at 0.30 of the radius below the centre and the dot starts at
// 0.37, so a thin gap stays between them. A wider pen would close it and merge the two.
void ExclamationBadge(QPainter& p, const QPointF& c, double radius)
{
    Badge(p, c, radius, kRed, kRedDark);
    p.setPen(Pen(Qt::white, radius * 0.36));
    p.drawLine(c + QPointF(0, -radius * 0.55), c + QPointF(0, radius * 0.12));
    p.drawPoint(c + QPointF(0, radius * 0.55));
}

// A stroke drawn twice: a wide dark edge, then the colour inside it.
void Stroke(QPainter& p, const QPolygonF& line, const QColor& color, const QColor& edge, double width)
{
    // The edge pen is 1.4 units wider in all, so 0.7 shows on each side whatever the stroke's
    // width. The whole edge is drawn before the colour; doing it segment by segment would leave
    // dark seams at the joints.
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(edge, width + 1.4));
    p.drawPolyline(line);
    p.setPen(Pen(color, width));
    p.drawPolyline(line);
}

// Draws the pencil lying along the x axis with its point at the origin, then lets the painter
// place it: the turn of -45 degrees sends the blunt end up and to the right of `tip`. With length
// 12 and tip (6, 14) it ends near (14.5, 5.5). The length must exceed 2.3 times the width, or the
// coloured barrel gets a negative size.
void Pencil(QPainter& p, const QPointF& tip, double length, double width)
{
    // The move and the turn must not reach the caller's later shapes, so they are undone by the
    // restore at the end.
    p.save();
    p.translate(tip);
    p.rotate(-45);
    // Along +x from the tip.
    const double cone = width * 1.3;
    // Three parts follow each other along the axis: the sharpened cone, the barrel and the rubber.
    // For length 12 and width 3.2 the cone ends at 4.16, the barrel at 8.8 and the rubber at 12.
    QPainterPath lead;
    lead.moveTo(0, 0);
    lead.lineTo(cone, -width / 2);
    lead.lineTo(cone, width / 2);
    lead.closeSubpath();
    p.setPen(Pen(kOutline, width / 5));
    p.setBrush(QColor(0xf1, 0xd9, 0xb0));
    p.drawPath(lead);
    p.setBrush(kOrange);
    p.drawRect(QRectF(cone, -width / 2, length - cone - width, width));
    p.setBrush(QColor(0xe8, 0x9a, 0xa8));
    p.drawRect(QRectF(length - width, -width / 2, width, width));
    // The dark lead covers only the first 35% of the cone, over the wood colour already painted.
    p.setPen(Pen(kOutline, width / 6));
    p.drawLine(QPointF(0, 0), QPointF(cone * 0.35, 0));
    p.restore();
}

// One u is a thirteenth of the width and sets all line widths and most offsets, so the height of r
// only stretches the folder downwards. When open, the flap's upper right corner lies 1.2 u beyond
// r.right(), and the caller has to leave room for it.
void Folder(QPainter& p, const QRectF& r, bool open)
{
    const double u = r.width() / 13.0;
    p.setPen(Pen(kYellowDark, u));
    QPainterPath back;
    back.moveTo(r.left(), r.top() + 1.5 * u);
    back.lineTo(r.left() + 4.5 * u, r.top() + 1.5 * u);
    back.lineTo(r.left() + 6 * u, r.top() + 3 * u);
    back.lineTo(r.right(), r.top() + 3 * u);
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.setBrush(Vertical(r, kYellow, kYellow.darker(112)));
    p.drawPath(back);
    // The order is back, sheet, flap: the sheet covers part of the back and the flap hides the
    // sheet's lower part, which makes the sheet look inserted.
    if (open) {
        p.setBrush(kPaper);
        p.setPen(Pen(kLine, u * 0.8));
        p.drawRect(QRectF(r.left() + 2 * u, r.top() + 4.2 * u, r.width() - 4 * u, r.height() * 0.5));
        QPainterPath flap;
        flap.moveTo(r.left() + 2.2 * u, r.top() + 6.5 * u);
        flap.lineTo(r.right() + 1.2 * u, r.top() + 6.5 * u);
        flap.lineTo(r.right() - 1.5 * u, r.bottom());
        flap.lineTo(r.left(), r.bottom());
        flap.closeSubpath();
        p.setPen(Pen(kYellowDark, u));
        p.setBrush(Vertical(r, kYellowLight, kYellow));
        p.drawPath(flap);
    } else {
        // A closed folder has no separate front; a light line below the tab stands for its edge.
        p.setPen(Pen(kYellowLight, u * 0.8));
        p.drawLine(QPointF(r.left() + 1.2 * u, r.top() + 4.5 * u), QPointF(r.right() - 1.2 * u, r.top() + 4.5 * u));
    }
}

// `body` is the box without the shackle, which rises 2.6 u above it, u being a fifth of the width.
// For a body at y 10 and 5.5 wide, u is 1.1 and the arc's top lies near 7.1.
void Lock(QPainter& p, const QRectF& body)
{
    const double u = body.width() / 5.0;
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kOutline, u * 0.9));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 0 to
    // 180 * 16 is the upper half. Its ends stop 0.3 u above the body, and the round caps together
    // with the body's outline close that gap.
    p.drawArc(QRectF(body.left() + u, body.top() - 2.6 * u, body.width() - 2 * u, 4.6 * u), 0, 180 * 16);
    p.setPen(Pen(kOutline, u * 0.7));
    p.setBrush(Vertical(body, QColor(0xf6, 0xd7, 0x6a), QColor(0xc9, 0x95, 0x1c)));
    p.drawRoundedRect(body, u * 0.6, u * 0.6);
    p.setPen(Pen(kOutline, u * 0.6));
    p.drawLine(QPointF(body.center().x(), body.top() + body.height() * 0.35),
               QPointF(body.center().x(), body.top() + body.height() * 0.65));
}

// The cone narrows until 48% of the height, then the spout runs from 38% to 62% of the width. The
// spout's right side stops 8% of the height earlier, which gives it a slanted mouth.
void Funnel(QPainter& p, const QRectF& r, const QColor& fill)
{
    QPolygonF shape({QPointF(r.left(), r.top()), QPointF(r.right(), r.top()),
                     QPointF(r.left() + r.width() * 0.62, r.top() + r.height() * 0.48),
                     QPointF(r.left() + r.width() * 0.62, r.bottom() - r.height() * 0.08),
                     QPointF(r.left() + r.width() * 0.38, r.bottom()),
                     QPointF(r.left() + r.width() * 0.38, r.top() + r.height() * 0.48)});
    p.setPen(Pen(kOutline, r.width() / 11));
    p.setBrush(Vertical(r, fill.lighter(130), fill));
    p.drawPolygon(shape);
}

// `marked` is asked once for each cell and wins over the header shading of row 0, so a caller that
// wants the header left grey must exclude row 0 itself. The rows and columns must be at least 1,
// as the cell size is divided by them, and `marked` must hold a function, since calling an empty
// one throws.
void Grid(QPainter& p, const QRectF& r, int rows, int columns, const std::function<bool(int, int)>& marked)
{
    const double cw = r.width() / columns, ch = r.height() / rows;
    p.setPen(Pen(kOutline, 0.8));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            p.setBrush(marked(row, column) ? kBlue : (row == 0 ? kPaperShade : kPaper));
            p.drawRect(QRectF(r.left() + column * cw, r.top() + row * ch, cw, ch));
        }
}

// `head` is the centre of the head and the shoulders hang from it: the body's curve peaks 3.5 *
// scale below that point, while the head's radius is 1.9 * scale, so the two stay apart. The
// figure ends 6.8 * scale below the head's centre and is 6.4 * scale wide.
void Person(QPainter& p, const QPointF& head, double scale, const QColor& color)
{
    p.setPen(Pen(color.darker(160), scale * 0.5));
    p.setBrush(color);
    QPainterPath body;
    body.moveTo(head.x() - 3.2 * scale, head.y() + 6.8 * scale);
    body.cubicTo(head.x() - 3.2 * scale, head.y() + 2.4 * scale, head.x() + 3.2 * scale, head.y() + 2.4 * scale,
                 head.x() + 3.2 * scale, head.y() + 6.8 * scale);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(0xf3, 0xc9, 0xa0));
    p.drawEllipse(head, 1.9 * scale, 1.9 * scale);
}

// The point of the arrow lies exactly on `to`. The head is 2.3 times the width long and reaches
// 0.95 of that length to each side of the axis. With width 2.2, from x 4 to x 11, the head takes
// 5.06 units and starts at 5.94. The ends must be further apart than the head is long, or no shaft
// remains.
void Arrow(QPainter& p, const QPointF& from, const QPointF& to, const QColor& color, double width)
{
    QLineF line(from, to);
    const double head = width * 2.3;
    QLineF back(to, from);
    // The helper line runs from the point backwards, so cutting it to the head's length puts its
    // end where head and shaft meet.
    back.setLength(head);
    const QPointF base = back.p2();
    QLineF normal = back.normalVector();
    normal.setLength(head * 0.95);
    const QPointF side = normal.p2() - normal.p1();
    QLineF shaftSide = line.normalVector();
    shaftSide.setLength(width / 2);
    const QPointF half = shaftSide.p2() - shaftSide.p1();
    QPolygonF shape({from + half, base + half, base + side, to, base - side, base - half, from - half});
    p.setPen(Pen(color.darker(170), width * 0.28));
    p.setBrush(Vertical(shape.boundingRect(), color.lighter(125), color));
    p.drawPolygon(shape);
}

// A dashed outline: a page's margins, a selection, a place to fill.
void DashedFrame(QPainter& p, const QRectF& r, const QColor& color, double width)
{
    // Qt measures dashes in pen widths, so a thinner frame also gets shorter dashes and gaps.
    QPen dash = Pen(color, width);
    dash.setStyle(Qt::DashLine);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// The lid's ellipse is 26% of the height. The body's outline goes down the left side, round the
// front of the base, up the right side and back along the front of the lid; the full lid ellipse
// is then painted over the top.
void Cylinder(QPainter& p, const QRectF& r, const QColor& color)
{
    const double cap = r.height() * 0.26;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    // Angles in arcTo grow anticlockwise: from 180 a sweep of +180 follows the lower half from
    // left to right. The arc for the top starts at 0 and sweeps -180 to follow the lower half from
    // right to left; with the opposite sign the body would bulge up behind the lid.
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    body.arcTo(QRectF(r.left(), r.top(), r.width(), cap), 0, -180);
    // The shading runs from side to side with its light at 40% of the width, which makes the body
    // look round.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, color.darker(115));
    g.setColorAt(0.4, color.lighter(140));
    g.setColorAt(1, color.darker(130));
    p.setPen(Pen(color.darker(190), r.width() / 12));
    p.setBrush(g);
    p.drawPath(body);
    p.setBrush(color.lighter(150));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
    p.setBrush(Qt::NoBrush);
    // Only the lower half of the ellipse is drawn, a third of the way down: the visible front of a
    // ring around the body.
    p.drawArc(QRectF(r.left(), r.top() + r.height() * 0.33, r.width(), cap), 180 * 16, 180 * 16);
}

// ---- tool-bar glyphs (16 x 16) ----

// A disk with its label: saving, in the entry windows and in the report preview.
void SaveDisk(QPainter& p)
{
    const QRectF disk(1.5, 1.5, 13, 13);
    p.setPen(Pen(kBlueDark, 1));
    p.setBrush(Vertical(disk, kBlue.lighter(115), kBlue));
    p.drawRoundedRect(disk, 1.5, 1.5);
    p.setBrush(kGreyLight);
    p.drawRect(QRectF(4.5, 1.5, 7, 4.5));
    p.setBrush(kBlueDark);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(8.5, 2.5, 2, 2.5));
    // The pen was switched off for the slot in the shutter and has to be set again for the label's
    // outline.
    p.setPen(Pen(kBlueDark, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 8.5, 9, 6));
    TextLines(p, QRectF(5, 10.5, 6, 3), 2, 2);
}

// One grid unit is one pixel here. That is why so many shapes in the glyphs sit on halves: a pen
// of width 1 centred on 2.5 covers the pixel from 2 to 3 exactly, while on a whole number it would
// be smeared over two pixels by the antialiasing.
QImage Glyph(const Draw& draw)
{
    return Render(16, 16, 16, draw);
}

// The grid equals the size, so coordinates inside `draw` are pixels, as in Glyph.
QImage Small(int size, const Draw& draw)
{
    return Render(size, size, size, draw);
}

QList<Picture> Glyphs()
{
    QList<Picture> list;
    // `draw` is run inside this call and only the finished image is stored, so a drawing lambda
    // may use anything that lives until add returns.
    auto add = [&list](const char* name, const Draw& draw) {
        list.append({QString::fromLatin1(name), false, {Glyph(draw)}});
    };
    add("QZNEW", [](QPainter& p) {
        Page(p, QRectF(2.5, 1.5, 9, 12));
        PlusBadge(p, QPointF(11.5, 11.5), 3.6);
    });
    add("QZDELETE", [](QPainter& p) {
        Stroke(p, QPolygonF({QPointF(4, 4), QPointF(12, 12)}), kRed, kRedDark, 2.6);
        Stroke(p, QPolygonF({QPointF(12, 4), QPointF(4, 12)}), kRed, kRedDark, 2.6);
    });
    add("QZEDIT", [](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 9, 12));
        TextLines(p, QRectF(3.5, 6.5, 5, 6), 3, 2);
        // The pencil comes last because it lies across the written page.
        Pencil(p, QPointF(6, 14), 12, 3.2);
    });
    add("QZNEWCONDITION", [](QPainter& p) {
        Funnel(p, QRectF(1, 1.5, 11, 11), kBlueLight);
        PlusBadge(p, QPointF(11.5, 11.5), 3.6);
    });
    add("QZDELCONDITION", [](QPainter& p) {
        Funnel(p, QRectF(1, 1.5, 11, 11), kBlueLight);
        MinusBadge(p, QPointF(11.5, 11.5), 3.6);
    });
    add("QZCONFIRM", [](QPainter& p) {
        Stroke(p, QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}), kGreen, kGreenDark, 2.6);
    });
    add("QZCANCEL", [](QPainter& p) {
        Badge(p, QPointF(8, 8), 6.3, kRed, kRedDark);
        p.setPen(Pen(Qt::white, 1.9));
        p.drawLine(QPointF(5.4, 5.4), QPointF(10.6, 10.6));
        p.drawLine(QPointF(10.6, 5.4), QPointF(5.4, 10.6));
    });
    add("FOLDERCLOSE", [](QPainter& p) { Folder(p, QRectF(1.5, 2, 13, 11.5), false); });
    add("FOLDEROPEN", [](QPainter& p) { Folder(p, QRectF(1, 2, 13, 11.5), true); });
    add("FOLDERCLOSELOCKED", [](QPainter& p) {
        Folder(p, QRectF(0.5, 1.5, 12.5, 11), false);
        Lock(p, QRectF(9.5, 10, 5.5, 4.5));
    });
    add("FOLDEROPENLOCKED", [](QPainter& p) {
        Folder(p, QRectF(0.5, 1.5, 12.5, 11), true);
        Lock(p, QRectF(9.5, 10, 5.5, 4.5));
    });
    add("CARSAVE", &SaveDisk);
    add("CARSELDATO", [](QPainter& p) {
        // Only the middle cell of the three by three grid is marked.
        Grid(p, QRectF(1.5, 2.5, 13, 11), 3, 3, [](int r, int c) { return r == 1 && c == 1; });
    });
    add("DATIANAGRAFICI", [](QPainter& p) {
        const QRectF card(0.5, 2.5, 15, 11);
        p.setPen(Pen(kBlueDark, 1));
        p.setBrush(Vertical(card, QColor(0xe6, 0xf0, 0xfb), kBlueLight));
        p.drawRoundedRect(card, 1.5, 1.5);
        Person(p, QPointF(5, 6.3), 0.75, kBlue);
        p.setPen(Pen(kBlueDark, 1));
        p.drawLine(QPointF(9, 6), QPointF(13.5, 6));
        p.drawLine(QPointF(9, 8.5), QPointF(13.5, 8.5));
        p.drawLine(QPointF(9, 11), QPointF(12, 11));
    });
    add("CARSELCOL", [](QPainter& p) {
        // Row 0 is left out so that the column's header keeps its grey.
        Grid(p, QRectF(1.5, 2.5, 13, 11), 3, 3, [](int r, int c) { return r > 0 && c == 1; });
    });
    add("CARIMPPAR", [](QPainter& p) {
        // Three sliders: ys holds the height of each track and knobs the x position of its handle.
        // Each handle is painted after its track, to hide the line behind it.
        const double ys[] = {3.5, 8, 12.5};
        const double knobs[] = {10, 5, 8.5};
        for (int i = 0; i < 3; ++i) {
            p.setPen(Pen(kGrey, 1.6));
            p.drawLine(QPointF(2, ys[i]), QPointF(14, ys[i]));
            p.setPen(Pen(kBlueDark, 0.9));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(knobs[i] - 1.5, ys[i] - 2.3, 3, 4.6), 0.8, 0.8);
        }
    });
    add("CARVTPVOT", [](QPainter& p) {
        p.setPen(Pen(kOutline, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(0.5, 4.5, 5, 7));
        p.setBrush(kBlue);
        p.drawRect(QRectF(10.5, 4.5, 5, 7));
        Arrow(p, QPointF(4, 8), QPointF(11, 8), kGreen, 2.2);
    });
    add("CARSUMCRE", [](QPainter& p) {
        // An open line in the shape of a capital sigma; the extra points at both ends make the
        // short hooks at the right.
        Stroke(p, QPolygonF({QPointF(12.5, 4), QPointF(12.5, 2.5), QPointF(3.5, 2.5), QPointF(8.5, 8),
                             QPointF(3.5, 13.5), QPointF(12.5, 13.5), QPointF(12.5, 12)}),
               kBlue, kBlueDark, 1.8);
    });
    add("CARTOTCRE", [](QPainter& p) {
        p.setPen(Pen(kOutline, 0.9));
        // The three cells fill y 0.5 to 9.5, the rule lies at 11.5 and the blue cell starts at
        // 12.5: a column of addends with its total.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 0.5 + i * 3, 7, 3));
        }
        p.setPen(Pen(kOutline, 1));
        p.drawLine(QPointF(2.5, 11.5), QPointF(13.5, 11.5));
        p.setPen(Pen(kBlueDark, 1));
        p.setBrush(kBlue);
        p.drawRect(QRectF(4.5, 12.5, 7, 3));
    });
    add("CARDEBDEFAULT", [](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 9, 12));
        TextLines(p, QRectF(3.5, 5.5, 5, 6), 3, 2);
        ExclamationBadge(p, QPointF(11.5, 11.5), 3.8);
    });
    add("STORICOHTML", [](QPainter& p) {
        p.setPen(Pen(kBlueDark, 1));
        QRadialGradient g(QPointF(6, 6), 9);
        g.setColorAt(0, kPaper);
        g.setColorAt(1, kBlueLight);
        p.setBrush(g);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setPen(Pen(kOutline, 1.3));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(10.8, 9.6));
        p.setPen(Pen(kBlueDark, 0.8));
        // Four ticks, at 12, 3, 6 and 9 o'clock. QLineF angles grow anticlockwise from three
        // o'clock, so hour h lies at 90 - 30 * h: hour 3 gives 0, hour 6 gives -90, straight down.
        for (int h = 0; h < 12; h += 3) {
            QLineF tick(QPointF(8, 8), QPointF(8, 2.2));
            tick.setAngle(90 - h * 30);
            // Both lines start at the centre, 5.8 and 5.2 units long; drawing from one end point
            // to the other leaves just the outer 0.6 as the tick.
            QLineF inner(QPointF(8, 8), tick.p2());
            inner.setLength(5.2);
            p.drawLine(inner.p2(), tick.p2());
        }
    });
    add("RPTTEMPLATE", [](QPainter& p) {
        Page(p, QRectF(2.5, 1.5, 11, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(4.5, 4, 6, 2));
        TextLines(p, QRectF(4.5, 8.5, 7, 5), 3, 2);
    });
    add("RPTCUSTOM", [](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 10, 12.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawRect(QRectF(3.5, 4, 5, 2));
        TextLines(p, QRectF(3.5, 8.5, 6, 4), 3, 2);
        Pencil(p, QPointF(7.5, 14.5), 11, 3);
    });
    add("PREVCELL", [](QPainter& p) { Arrow(p, QPointF(14, 8), QPointF(2, 8), kBlue, 4); });
    add("NEXTCELL", [](QPainter& p) { Arrow(p, QPointF(2, 8), QPointF(14, 8), kBlue, 4); });
    add("PREVSIT", [](QPainter& p) {
        Person(p, QPointF(11, 4), 1.0, kBlue);
        Arrow(p, QPointF(7.5, 12), QPointF(0.8, 12), kGreen, 2.6);
    });
    add("NEXTSIT", [](QPainter& p) {
        Person(p, QPointF(5, 4), 1.0, kBlue);
        Arrow(p, QPointF(8.5, 12), QPointF(15.2, 12), kGreen, 2.6);
    });
    add("FILTEROPT", [](QPainter& p) { Funnel(p, QRectF(1.5, 2, 13, 12.5), kBlueLight); });
    add("FILTERAPPLY", [](QPainter& p) {
        Funnel(p, QRectF(1, 1.5, 11, 11), kBlueLight);
        CheckBadge(p, QPointF(11.5, 11.5), 3.6);
    });
    add("FILTERAPPLYON", [](QPainter& p) {
        // The shapes and places are those of FILTERAPPLY and only the funnel's colour differs, so
        // nothing shifts when one picture replaces the other. Move them together.
        Funnel(p, QRectF(1, 1.5, 11, 11), kOrange);
        CheckBadge(p, QPointF(11.5, 11.5), 3.6);
    });
    add("CONNESSIONEDB", [](QPainter& p) {
        Cylinder(p, QRectF(1.5, 1.5, 9, 12.5), kBlue);
        QPolygonF bolt({QPointF(12.5, 6), QPointF(9.5, 11), QPointF(12, 11), QPointF(10.5, 15.5), QPointF(15, 9.5),
                        QPointF(12.5, 9.5), QPointF(14.5, 6)});
        p.setPen(Pen(kYellowDark, 0.8));
        p.setBrush(kYellow);
        p.drawPolygon(bolt);
    });
    add("QZOLHIDE", [](QPainter& p) {
        const QRectF window(1.5, 2.5, 13, 11);
        p.setPen(Pen(kOutline, 1));
        p.setBrush(kPaper);
        p.drawRect(window);
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 2.5, 4.5, 11));
        p.setPen(Pen(Qt::white, 1));
        // Gives three lines, at 5.5, 8 and 10.5; 13 is no longer below the limit. The steps are
        // exact in binary, so the count cannot drift by rounding.
        for (double y = 5.5; y < 13; y += 2.5)
            p.drawLine(QPointF(2.8, y), QPointF(4.7, y));
    });

    // The data-aware edits' 10 x 10 marks: pick and insert, pick only, free text.
    auto add10 = [&list](const char* name, const Draw& draw) {
        list.append({QString::fromLatin1(name), false, {Small(10, draw)}});
    };
    // The disc with its outline reaches 4.3 + 0.6 units from the centre, which just fills the 10
    // pixel square.
    add10("dbeselectins", [](QPainter& p) { PlusBadge(p, QPointF(5, 5), 4.3); });
    add10("dbeselectonly", [](QPainter& p) {
        Badge(p, QPointF(5, 5), 4.3, kBlue, kBlueDark);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(2.9, 3.8), QPointF(7.1, 3.8), QPointF(5, 6.6)}));
    });
    add10("dbeselectfree", [](QPainter& p) {
        Badge(p, QPointF(5, 5), 4.3, kGrey, kOutline);
        p.setPen(Pen(Qt::white, 1.2));
        // Each point becomes a round dot 1.2 wide, the width of the pen.
        for (double x : {3.0, 5.0, 7.0})
            p.drawPoint(QPointF(x, 5.3));
    });
    return list;
}

// ---- command icons (drawn on a 32-unit grid) ----

void Clipboard(QPainter& p)
{
    const QRectF board(5, 4, 22, 26);
    p.setPen(Pen(QColor(0x6b, 0x47, 0x22), 1.4));
    p.setBrush(Vertical(board, QColor(0xc8, 0x8f, 0x4e), QColor(0x9c, 0x66, 0x2f)));
    p.drawRoundedRect(board, 2.5, 2.5);
    const QRectF paper(8, 8, 16, 19.5);
    p.setPen(Pen(kLine, 1));
    p.setBrush(kPaper);
    p.drawRect(paper);
    p.setPen(Pen(kOutline, 1.2));
    p.setBrush(Vertical(QRectF(11, 2, 10, 5), kGreyLight, kGrey));
    p.drawRoundedRect(QRectF(11, 2, 10, 5), 1.5, 1.5);
    // Rows of the register: a mark, then the pupil's line.
    for (int i = 0; i < 4; ++i) {
        // The rows lie at 12, 16, 20 and 24, within the paper that spans 8 to 27.5.
        const double y = 12 + i * 4;
        p.setPen(Pen(kLine, 1.2));
        p.drawLine(QPointF(14, y), QPointF(22, y));
        // The third row gets a red cross and the other three a green tick, so both marks are seen.
        if (i == 2) {
            p.setPen(Pen(kRed, 1.6));
            p.drawLine(QPointF(10, y - 1.2), QPointF(12.4, y + 1.2));
            p.drawLine(QPointF(12.4, y - 1.2), QPointF(10, y + 1.2));
        } else {
            p.setPen(Pen(kGreen, 1.6));
            p.drawPolyline(QPolygonF({QPointF(9.8, y), QPointF(10.9, y + 1.2), QPointF(12.8, y - 1.5)}));
        }
    }
}

void Debts(QPainter& p)
{
    Page(p, QRectF(5, 2.5, 19, 25));
    TextLines(p, QRectF(8.5, 11, 12, 12), 5, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(8.5, 6, 8, 2.5));
    // Painted last, over the lower right corner of the sheet. It ends just below 31 on the 32-unit
    // grid, so there is little room to enlarge it.
    ExclamationBadge(p, QPointF(23, 23), 6.8);
}

// The parts are painted from back to front: the upper sheet, the body that hides its lower end,
// the dark slot, then the printed sheet that starts inside the slot. PreviewGlyphs uses the same
// drawing at half scale, so changes show in both places.
void Printer(QPainter& p)
{
    const QRectF top(8, 3, 16, 10);
    p.setPen(Pen(kLine, 1));
    p.setBrush(kPaper);
    p.drawRect(top);
    const QRectF body(2.5, 11, 27, 12.5);
    p.setPen(Pen(kOutline, 1.3));
    p.setBrush(Vertical(body, kGreyLight, kGrey));
    p.drawRoundedRect(body, 2.5, 2.5);
    p.setBrush(QColor(0x4b, 0x54, 0x60));
    p.drawRect(QRectF(7, 19.5, 18, 2.5));
    const QRectF sheet(8, 20.5, 16, 9.5);
    p.setPen(Pen(kLine, 1));
    p.setBrush(kPaper);
    p.drawRect(sheet);
    TextLines(p, QRectF(10.5, 24, 11, 4), 2, 3);
    p.setPen(Pen(kGreenDark, 0.8));
    p.setBrush(QColor(0x5c, 0xd6, 0x5c));
    p.drawEllipse(QPointF(25.5, 14.7), 1.4, 1.4);
}

// The outline dips from 19 to 23 in the middle, leaving a notch in which the arrows of Import and
// Export end or begin.
void Tray(QPainter& p)
{
    QPainterPath tray;
    tray.moveTo(3, 19);
    tray.lineTo(9, 19);
    tray.lineTo(11, 23);
    tray.lineTo(21, 23);
    tray.lineTo(23, 19);
    tray.lineTo(29, 19);
    tray.lineTo(29, 29);
    tray.lineTo(3, 29);
    tray.closeSubpath();
    p.setPen(Pen(kOutline, 1.3));
    p.setBrush(Vertical(QRectF(3, 19, 26, 10), kGreyLight, kGrey));
    p.drawPath(tray);
}

void Import(QPainter& p)
{
    Tray(p);
    // Export uses the same two end points the other way round. The arrow follows the tray so that
    // it lies in front of it.
    Arrow(p, QPointF(16, 2), QPointF(16, 22), kGreen, 6);
}

void Export(QPainter& p)
{
    Tray(p);
    Arrow(p, QPointF(16, 22), QPointF(16, 2), kBlue, 6);
}

void WorkingFolder(QPainter& p)
{
    Folder(p, QRectF(2, 4, 24, 21), true);
    const QPointF lens(21, 19);
    p.setPen(Pen(kOutline, 3.2));
    // The handle is drawn before the glass, whose rim then covers the place where they join. It
    // starts about 5.7 units from the lens centre, just outside the radius of 5.5.
    p.drawLine(lens + QPointF(4, 4), lens + QPointF(8.5, 8.5));
    p.setPen(Pen(kOutline, 1.6));
    QRadialGradient g(lens - QPointF(2, 2), 7);
    // The glass is not fully opaque (alpha 230 falling to 200), so the folder stays faintly
    // visible through it.
    g.setColorAt(0, QColor(0xff, 0xff, 0xff, 230));
    g.setColorAt(1, QColor(0xa9, 0xcb, 0xef, 200));
    p.setBrush(g);
    p.drawEllipse(lens, 5.5, 5.5);
}

QList<Picture> CommandIcons()
{
    QList<Picture> list;
    // A plain function pointer is enough because these drawings capture nothing.
    auto add = [&list](const char* name, void (*draw)(QPainter&)) {
        Picture picture{QString::fromLatin1(name), true, {}};
        // The shapes are drawn afresh for each size instead of resampling one image, which keeps
        // edges sharp. The sizes are appended in ascending order. At 16 pixels a grid unit is half
        // a pixel, so details thinner than two units fade.
        for (int size : {16, 24, 32, 48})
            picture.sizes.append(Render(size, size, 32, draw));
        list.append(picture);
    };
    add("VOTI E ASSENZE", &Clipboard);
    add("DEBITI", &Debts);
    add("STAMPE", &Printer);
    add("IMPORT", &Import);
    add("EXPORT", &Export);
    add("PERCORSO", &WorkingFolder);
    return list;
}

// ---- logos and the splash ----

// The program's emblem: an open register with a tick, in white on whatever lies below.
void Emblem(QPainter& p, const QRectF& r, const QColor& ink)
{
    // One u is a hundredth of the width, and the drawing reaches 84 u below r.top() whatever the
    // height of r is. A rectangle 70 wide gives u = 0.7 and pages that end 58.8 units down.
    const double u = r.width() / 100.0;
    QPainterPath left, right;
    left.moveTo(r.left() + 50 * u, r.top() + 28 * u);
    left.cubicTo(r.left() + 38 * u, r.top() + 20 * u, r.left() + 20 * u, r.top() + 20 * u, r.left() + 6 * u,
                 r.top() + 26 * u);
    left.lineTo(r.left() + 6 * u, r.top() + 82 * u);
    left.cubicTo(r.left() + 20 * u, r.top() + 76 * u, r.left() + 38 * u, r.top() + 76 * u, r.left() + 50 * u,
                 r.top() + 84 * u);
    left.closeSubpath();
    // The right page is the left one mirrored about the spine. The operations apply from the last
    // to the first, so x becomes r.left() + 100 u - (x - r.left()): the outer edge at 6 u moves to
    // 94 u and the spine at 50 u stays put. A change to the left page thus changes both.
    right = QTransform().translate(r.left() + 100 * u, 0).scale(-1, 1).translate(-r.left(), 0).map(left);
    p.setPen(Pen(ink, 3.2 * u));
    // The pages are a thin white veil, alpha 40, so the background colour shows through them.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(Pen(ink, 2 * u));
    for (int i = 0; i < 4; ++i) {
        const double y = r.top() + (40 + i * 10) * u;
        p.drawLine(QPointF(r.left() + 14 * u, y - 2 * u), QPointF(r.left() + 42 * u, y));
    }
    p.setPen(Pen(QColor(0x7d, 0xe0, 0x8a), 7 * u));
    // The tick is drawn last and rises to 8 u, above the pages' upper edge, so it is the emblem's
    // highest point.
    p.drawPolyline(QPolygonF({QPointF(r.left() + 58 * u, r.top() + 52 * u),
                              QPointF(r.left() + 70 * u, r.top() + 66 * u),
                              QPointF(r.left() + 96 * u, r.top() + 8 * u)}));
}

// Paints on its own image instead of through Render, as the picture is opaque and its coordinates
// are plain pixels. The version is appended to its label as given; an empty one leaves the label
// alone.
QImage Splash(const QString& version)
{
    const int w = 480, h = 300;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(0x14, 0x33, 0x63));
    sky.setColorAt(1, QColor(0x1d, 0x76, 0x8a));
    // Covers every pixel, which makes a clearing fill unnecessary. If this background were ever
    // made smaller, the uncovered pixels would be undefined.
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    // Four discs round one centre with radii 190, 150, 110 and 70 and alphas 10, 14, 18 and 22.
    // They overlap, so the light adds up towards the middle, behind the emblem.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(255, 255, 255, 10 + 4 * i));
        p.drawEllipse(QPointF(400, 110), 190 - i * 40, 190 - i * 40);
    }
    Emblem(p, QRectF(318, 40, 140, 140), Qt::white);

    p.setPen(Qt::white);
    p.setFont(Font("Liberation Sans", 60, true));
    p.drawText(QRectF(30, 92, 300, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tervalis"));
    p.setPen(QColor(0xd6, 0xe6, 0xf6));
    p.setFont(Font("Liberation Sans", 17, false));
    p.drawText(QRectF(33, 168, 300, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Proposte di voto"));
    p.drawText(QRectF(33, 192, 300, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("per lo scrutinio"));

    // The footer strip takes the last 48 rows, the same height as the two text boxes below, which
    // is what centres their text in it. The orange line sits in the two rows above.
    p.fillRect(QRectF(0, 252, w, h - 252), QColor(0x0c, 0x20, 0x3e));
    p.fillRect(QRectF(0, 250, w, 2), kOrange);
    p.setPen(QColor(0xc4, 0xd4, 0xe6));
    p.setFont(Font("Liberation Sans", 13, false));
    p.drawText(QRectF(30, 252, 200, 48), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Versione ") + version);
    p.drawText(QRectF(250, 252, 200, 48), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("NorvaCorlano"));
    p.end();
    // Nothing is transparent here, so the alpha channel is dropped.
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage MiniLogo()
{
    return Render(48, 16, 48, [](QPainter& p) {
        p.setPen(Pen(kBlueDark, 1));
        p.setBrush(Vertical(QRectF(1, 1, 14, 14), kBlue.lighter(120), kBlueDark));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        Emblem(p, QRectF(1.5, 1.5, 13, 13), Qt::white);
        p.setPen(kBlueDark);
        // The name squeezed into the room right of the emblem.
        const QFont font = Font("Liberation Sans", 10, true);
        const QString name = QStringLiteral("Tervalis");
        // The width depends on the font actually found on the machine, so it is measured and not
        // assumed.
        const double width = QFontMetricsF(font).horizontalAdvance(name);
        p.setFont(font);
        // Moving before scaling keeps the text's left edge at x 17 whatever the factor; the other
        // way round the offset would be squeezed too.
        p.translate(17, 0);
        // Text of up to 30 units is left at its natural width and never stretched. A measured
        // width of 45 is scaled by 2/3 across and keeps its height. From 17 that ends at 47, one
        // pixel short of the picture's edge.
        if (width > 30)
            p.scale(30 / width, 1);
        // The box is given in unscaled units, so the full measured width fits in it and nothing is
        // cut off.
        p.drawText(QRectF(0, 0, width, 16), Qt::AlignLeft | Qt::AlignVCenter, name);
    });
}

// The about box's logo of one area: the emblem of the area on a tile of its colour.
QImage AreaLogo(const QColor& color, void (*pictogram)(QPainter&))
{
    // The tile fills 4 to 92 of a 96-unit grid, and the pictogram is drawn on top of it in the
    // same units. Capturing by reference is fine because Render calls the lambda before it
    // returns.
    return Render(96, 96, 96, [&](QPainter& p) {
        const QRectF tile(4, 4, 88, 88);
        p.setPen(Pen(color.darker(160), 2));
        QLinearGradient g(tile.topLeft(), tile.bottomRight());
        g.setColorAt(0, color.lighter(130));
        g.setColorAt(1, color.darker(120));
        p.setBrush(g);
        p.drawRoundedRect(tile, 18, 18);
        pictogram(p);
    });
}

void Pupils(QPainter& p)
{
    // A mortarboard over an open book.
    QPolygonF board({QPointF(48, 14), QPointF(82, 28), QPointF(48, 42), QPointF(14, 28)});
    p.setPen(Pen(Qt::white, 2));
    p.setBrush(Qt::white);
    p.drawPolygon(board);
    // Slightly transparent white, so the part under the board looks darker than the board itself.
    p.setBrush(QColor(255, 255, 255, 200));
    QPainterPath cap;
    cap.moveTo(30, 35);
    cap.lineTo(30, 48);
    cap.cubicTo(38, 56, 58, 56, 66, 48);
    cap.lineTo(66, 35);
    cap.lineTo(48, 42);
    cap.closeSubpath();
    p.drawPath(cap);
    p.setPen(Pen(kYellow, 2.4));
    p.drawLine(QPointF(78, 30), QPointF(78, 48));
    p.setBrush(kYellow);
    p.drawEllipse(QPointF(78, 50), 2.6, 2.6);
    // The emblem serves here as the open book below the cap.
    Emblem(p, QRectF(22, 52, 52, 40), Qt::white);
}

void Staff(QPainter& p)
{
    Person(p, QPointF(36, 34), 4.2, QColor(0xf2, 0xf6, 0xfb));
    Person(p, QPointF(62, 40), 3.6, QColor(0xd8, 0xe4, 0xf2));
}

void Resources(QPainter& p)
{
    // Each box is 18 units higher than the last but 22 tall, so it overlaps the top 4 units of the
    // one below and hides the start of its tape. The boxes also shift right by 10 and get narrower
    // by 4; painting them from the bottom up gives the right overlap.
    for (int i = 0; i < 3; ++i) {
        const QRectF box(20 + i * 10, 56 - i * 18, 44 - i * 4, 22);
        p.setPen(Pen(QColor(0x5c, 0x3b, 0x12), 2));
        p.setBrush(Vertical(box, QColor(0xf0, 0xc8, 0x86), QColor(0xc9, 0x93, 0x46)));
        p.drawRect(box);
        p.setPen(Pen(QColor(0x8a, 0x5c, 0x22), 2));
        p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.top() + 8));
    }
}

void Organisation(QPainter& p)
{
    p.setPen(Pen(Qt::white, 3));
    // The lines come first so that the boxes cover their ends. The three drops at x 24, 48 and 72
    // are the centres of the lower boxes, which start at 12, 36 and 60 and are 24 wide; move them
    // together.
    p.drawLine(QPointF(48, 34), QPointF(48, 48));
    p.drawLine(QPointF(24, 48), QPointF(72, 48));
    p.drawLine(QPointF(24, 48), QPointF(24, 58));
    p.drawLine(QPointF(48, 48), QPointF(48, 58));
    p.drawLine(QPointF(72, 48), QPointF(72, 58));
    p.setPen(Pen(QColor(0x30, 0x30, 0x30, 120), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(34, 16, 28, 18), 3, 3);
    for (double x : {12.0, 36.0, 60.0})
        p.drawRoundedRect(QRectF(x, 58, 24, 16), 3, 3);
}

QImage LoginLogo()
{
    return Render(320, 90, 320, [](QPainter& p) {
        // These are the colours of the splash background; change both to keep the two pictures
        // alike.
        QLinearGradient g(0, 0, 320, 90);
        g.setColorAt(0, QColor(0x14, 0x33, 0x63));
        g.setColorAt(1, QColor(0x1d, 0x76, 0x8a));
        p.fillRect(QRectF(0, 0, 320, 90), g);
        Emblem(p, QRectF(14, 10, 70, 70), Qt::white);
        p.setPen(Qt::white);
        p.setFont(Font("Liberation Sans", 36, true));
        p.drawText(QRectF(100, 8, 210, 52), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tervalis"));
        p.setPen(QColor(0xd6, 0xe6, 0xf6));
        p.setFont(Font("Liberation Sans", 14, false));
        p.drawText(QRectF(102, 52, 210, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Accesso al database"));
    });
}

// A 16-colour bitmap from rows of palette letters: K black, W white, Y yellow, O olive, S silver (the background,
// which the bottom-left pixel makes transparent on a button), G grey.
QImage PixelBitmap(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first. Letters beyond that width are ignored.
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    QImage image(width, height, QImage::Format_Indexed8);
    // The sixteen colours of the standard palette, in their usual order.
    image.setColorTable({qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128),
                         qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192), qRgb(128, 128, 128),
                         qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255),
                         qRgb(0, 255, 255), qRgb(255, 255, 255)});
    // The numbers are positions in the colour table above, so the two must be changed together. R
    // (dark red) and B (dark blue) are accepted as well, and any unknown letter silently becomes
    // the silver background.
    auto index = [](char c) -> uchar {
        switch (c) {
        case 'K': return 0;
        case 'R': return 1;
        case 'O': return 3;
        case 'B': return 4;
        case 'G': return 8;
        case 'Y': return 11;
        case 'W': return 15;
        default: return 7;
        }
    };
    int y = 0;
    for (const std::string& row : rows) {
        // On an indexed image setPixel takes the position in the colour table, not a colour.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, index(row[static_cast<size_t>(x)]));
        ++y;
    }
    return image;
}

// The greyed look of a glyph, for the disabled cell beside it: dark pixels become grey with a white edge below and
// to the right of them, everything else the button face.
std::vector<std::string> GreyedRows(const std::vector<std::string>& rows)
{
    // Yellow and white do not count as dark, so they vanish into the button face in the greyed
    // picture.
    auto dark = [&rows](size_t x, size_t y) {
        const char c = rows[y][x];
        return c == 'K' || c == 'R' || c == 'B' || c == 'O' || c == 'G';
    };
    std::vector<std::string> greyed(rows.size(), std::string(rows.front().size(), 'S'));
    // All white edges are set before any grey. In a single pass the white of one pixel would
    // overwrite the grey of its lower right neighbour; this way white survives only where the
    // glyph itself is not dark. The bounds drop the edge of pixels in the last row or column.
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (dark(x, y) && y + 1 < rows.size() && x + 1 < rows[y].size())
                greyed[y + 1][x + 1] = 'W';
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (dark(x, y))
                greyed[y][x] = 'G';
    return greyed;
}

// Cells side by side in one strip.
std::vector<std::string> Strip(const std::vector<std::string>& left, const std::vector<std::string>& right)
{
    // Rows are joined by position, so `right` needs at least as many rows as `left`; any extra
    // ones are left out.
    std::vector<std::string> rows = left;
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] += right[y];
    return rows;
}

// The date edit's button: a calendar sheet with a red band and rows of days, 14 x 12, then its greyed cell.
QImage DateEditGlyph()
{
    const std::vector<std::string> sheet = {
        "SSSSSSSSSSSSSS",
        "SKKKKKKKKKKKKS",
        "SKRRRRRRRRRRKS",
        "SKRRRRRRRRRRKS",
        "SKKKKKKKKKKKKS",
        "SKWWWWWWWWWWKS",
        "SKWBWBWBWBWWKS",
        "SKWWWWWWWWWWKS",
        "SKWBWBWBWBWWKS",
        "SKWWWWWWWWWWKS",
        "SKKKKKKKKKKKKS",
        "SSSSSSSSSSSSSS",
    };
    // The result is 28 x 12: the normal cell at the left, the greyed one at the right. Code that
    // shows it must take one half at a time.
    return PixelBitmap(Strip(sheet, GreyedRows(sheet)));
}

// The calendars' arrow buttons: one triangle steps a month, two a year; 9 x 7 on the button face.
QImage ArrowGlyph(bool back, bool twice)
{
    const std::vector<std::string> left = {
        "SSSSKSSSS",
        "SSSKKSSSS",
        "SSKKKSSSS",
        "SKKKKSSSS",
        "SSKKKSSSS",
        "SSSKKSSSS",
        "SSSSKSSSS",
    };
    const std::vector<std::string> leftTwice = {
        "SSSKSSSKS",
        "SSKKSSKKS",
        "SKKKSKKKS",
        "KKKKKKKKS",
        "SKKKSKKKS",
        "SSKKSSKKS",
        "SSSKSSSKS",
    };
    // Only the arrows to the left are stored. The ones to the right are made by reversing each
    // row: "SKKKKSSSS" becomes "SSSSKKKKS". The bottom-left pixel is S in all four results, so the
    // background stays the transparent colour.
    std::vector<std::string> rows = twice ? leftTwice : left;
    if (!back)
        for (std::string& row : rows)
            row = std::string(row.rbegin(), row.rend());
    return PixelBitmap(rows);
}

}  // namespace

// These five bitmaps are not part of what All or ProgramPictures return, so a caller that wants
// every picture has to ask for all three lists.
QList<Picture> CalendarPictures()
{
    auto bitmap = [](const char* name, const QImage& image) {
        return Picture{QString::fromLatin1(name), false, {image}};
    };
    return {
        bitmap("DEDITBMP", DateEditGlyph()),
        bitmap("PREV1", ArrowGlyph(true, false)),
        bitmap("PREV2", ArrowGlyph(true, true)),
        bitmap("NEXT1", ArrowGlyph(false, false)),
        bitmap("NEXT2", ArrowGlyph(false, true)),
    };
}

namespace {

// The file and folder edits' button: an open folder, 14 x 12.
QImage FolderEditGlyph()
{
    // Unlike the date button this bitmap has a single cell, without a greyed one beside it. Its
    // bottom-left letter must stay S, the background.
    return PixelBitmap({
        "SSSSSSSSSSSSSS",
        "SKKKKSSSSSSSSS",
        "KWYYYKSSSSSSSS",
        "KWYYYYKKKKKKSS",
        "KWYYYYYYYYYOKS",
        "KWYYKKKKKKKKKK",
        "KWYKYYYYYYYYOK",
        "KWKYYYYYYYYYKS",
        "KYKYYYYYYYYOKS",
        "KKYYYYYYYYYOKS",
        "KKOOOOOOOOOKSS",
        "SKKKKKKKKKKKSS",
    });
}

}  // namespace

// ---- the report preview's tool bar (16 x 16) ----

namespace {

// The handle is drawn before the glass so that the rim covers its start: 0.7 of the radius along
// both axes is 0.99 of it along the diagonal, right on the rim. The glass lets a little of the
// page show through.
void Magnifier(QPainter& p, const QPointF& centre, double radius)
{
    Stroke(p, QPolygonF({centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.9, radius * 1.9)}),
           kYellowDark, kOutline, 2.6);
    p.setPen(Pen(kOutline, 1.3));
    p.setBrush(QColor(0xe6, 0xf1, 0xfc, 0xd0));
    p.drawEllipse(centre, radius, radius);
}

QList<Picture> PreviewGlyphs()
{
    QList<Picture> list;
    auto add = [&list](const char* name, const Draw& draw) {
        list.append({QString::fromLatin1(name), false, {Glyph(draw)}});
    };
    add("FRPREVIEWOPEN", [](QPainter& p) { Folder(p, QRectF(0.5, 2.5, 15, 11), true); });
    add("FRPREVIEWSAVE", &SaveDisk);
    // A printer with a sheet coming out: "Stampa report".
    add("FRPREVIEWPRINT", [](QPainter& p) {
        // Printer draws on the 32-unit grid of the command icons and this glyph has 16 units,
        // hence the half. The painter ends with this picture, so the scale needs no undoing.
        p.scale(0.5, 0.5);
        Printer(p);
    });
    // A sheet with its margins marked: the page settings.
    add("FRPREVIEWPAGESETUP", [](QPainter& p) {
        Page(p, QRectF(2.5, 1.5, 10, 13));
        DashedFrame(p, QRectF(4.5, 4.5, 6, 8), kBlue, 0.8);
    });
    add("FRPREVIEWFIND", [](QPainter& p) {
        Page(p, QRectF(1.5, 1.5, 9, 12));
        TextLines(p, QRectF(3.5, 5.5, 5, 6), 3, 2);
        Magnifier(p, QPointF(9.5, 9.5), 3.2);
    });
    // A blue disc with a question mark: "Guida".
    add("FRPREVIEWHELP", [](QPainter& p) {
        Badge(p, QPointF(8, 8), 6.8, kBlue, kBlueDark);
        p.setPen(Qt::white);
        p.setFont(Font("Liberation Sans", 11, true));
        // The text box runs from 1.2 to 14.8 in both directions, so its middle is the badge's
        // centre at 8.
        p.drawText(QRectF(1.2, 1.2, 13.6, 13.6), Qt::AlignCenter, QStringLiteral("?"));
    });
    // A door with an arrow leaving it: "Chiudi".
    add("FRPREVIEWCLOSE", [](QPainter& p) {
        const QRectF door(2.5, 1.5, 8, 13);
        p.setPen(Pen(kOutline, 1));
        p.setBrush(Vertical(door, QColor(0xc8, 0x8a, 0x4a), QColor(0x9a, 0x62, 0x2c)));
        p.drawRect(door);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(8.5, 8.5), 0.8, 0.8);
        Arrow(p, QPointF(7, 8), QPointF(15.5, 8), kRed, 2.4);
    });
    add("FRPREVIEWUP", [](QPainter& p) { Arrow(p, QPointF(8, 14), QPointF(8, 2), kBlue, 3); });
    add("FRPREVIEWDOWN", [](QPainter& p) { Arrow(p, QPointF(8, 2), QPointF(8, 14), kBlue, 3); });
    return list;
}

// ---- the report designer's tool bars (16 x 16) ----

const QColor kInk(0x1f, 0x2d, 0x3d);

// A light dotted square: the object whose sides or contents a button sets.
void DottedBox(QPainter& p, const QRectF& r)
{
    // The brush is cleared as well, since one left over from an earlier shape would fill the box.
    QPen dots = Pen(kGrey, 1);
    dots.setStyle(Qt::DotLine);
    p.setPen(dots);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// A frame button: the sides it sets drawn thick over the dotted square (1 top, 2 left, 4 bottom, 8 right).
void FrameSides(QPainter& p, int sides)
{
    const QRectF r(2.5, 2.5, 11, 11);
    DottedBox(p, r);
    // Each side is a separate line, and flat ends would leave a notch where two meet. Square caps
    // run one unit past the ends and fill the corner.
    QPen pen = Pen(kInk, 2);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (sides & 1)
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & 2)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & 4)
        p.drawLine(r.bottomLeft(), r.bottomRight());
    if (sides & 8)
        p.drawLine(r.topRight(), r.bottomRight());
}

// Lines of text set left (0), centred (1), right (2) or to both sides (3).
void AlignedLines(QPainter& p, int alignment)
{
    QPen pen = Pen(kInk, 1.4);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const double lengths[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        // Justified text stretches the first three lines to the full 12 units and leaves the last
        // at 6, as the closing line of a paragraph.
        const double w = alignment == 3 && i < 3 ? 12 : lengths[i];
        // The text area spans 2 to 14 with its middle at 8. A line of 8 units starts at 2 when set
        // left, at 4 when centred and at 6 when set right.
        const double left = alignment == 0 || alignment == 3 ? 2 : alignment == 1 ? 8 - w / 2 : 14 - w;
        const double y = 3.5 + i * 3;
        p.drawLine(QPointF(left, y), QPointF(left + w, y));
    }
}

// Two lines of text at the top (0), in the middle (1) or at the bottom (2) of a dotted box.
void PlacedLines(QPainter& p, int place)
{
    DottedBox(p, QRectF(1.5, 1.5, 13, 13));
    QPen pen = Pen(kInk, 1.4);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // The second line follows 3 units below the first. In the middle position the pair lies at 6.5
    // and 9.5, evenly around 8, the centre of the box.
    const double top = place == 0 ? 4 : place == 1 ? 6.5 : 9;
    p.drawLine(QPointF(4, top), QPointF(12, top));
    p.drawLine(QPointF(4, top + 3), QPointF(10, top + 3));
}

// A letter as the text bar shows its style.
void Letter(QPainter& p, const QString& letter, bool bold, bool italic, bool underline)
{
    QFont font = Font("Liberation Serif", 14, bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(kInk);
    // The box ends at 14, which leaves the bottom rows free for the underline. All the letters use
    // it, so they stand at the same height with or without the line.
    p.drawText(QRectF(0, -1, 16, 15), Qt::AlignCenter, letter);
    if (underline) {
        // The line is drawn by hand at a fixed height and does not use the font's own underline.
        p.setPen(Pen(kInk, 1.2));
        p.drawLine(QPointF(3.5, 14.5), QPointF(12.5, 14.5));
    }
}

// A small object of the page: a filled block.
void Block(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(Pen(fill.darker(170), 0.9));
    p.setBrush(Vertical(r, fill.lighter(130), fill));
    p.drawRect(r);
}

// The alignment palette: the guide line and the blocks it lines up.
void AlignGuide(QPainter& p, const QLineF& guide)
{
    QPen pen = Pen(kRed, 1);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawLine(guide);
}

void TwoWay(QPainter& p, const QPointF& a, const QPointF& b)
{
    p.setPen(Pen(kRedDark, 0.9));
    p.drawLine(a, b);
    QLineF line(a, b);
    // The line is taken once in each direction, so that both ends get a head. Every head is two
    // strokes of 2 units that start at the end point and open 35 degrees to either side of the way
    // back; their length does not depend on the line's.
    for (const QLineF& l : {line, QLineF(b, a)}) {
        QLineF head(l.p2(), l.p1());
        head.setLength(2);
        for (double angle : {35.0, -35.0}) {
            QLineF side = head;
            side.setAngle(head.angle() + angle);
            p.drawLine(side);
        }
    }
}

// Pictures of the alignment palette, by the order of its buttons: left sides, horizontal centres, centred in the
// window horizontally, spaced horizontally, right sides, then the same five on the vertical axis.
void AlignPalette(QPainter& p, int index)
{
    const bool vertical = index >= 5;
    if (vertical) {
        // The same picture turned a quarter: columns instead of rows.
        p.translate(16, 0);
        // Together with the shift before it, this sends the point (x, y) to (16 - y, x). The guide
        // at x = 2 thus becomes a line at y = 2, turning left sides into tops, and the one at x =
        // 14 becomes the bottoms.
        p.rotate(90);
        p.translate(0, 0);
    }
    // Index 7, for example, is kind 2 turned: centred in the window vertically.
    const int kind = index % 5;
    switch (kind) {
    case 0:  // left sides (tops)
        Block(p, QRectF(3.5, 3.5, 10, 3.5), kBlue);
        Block(p, QRectF(3.5, 9.5, 6, 3.5), kYellow);
        AlignGuide(p, QLineF(2, 1, 2, 15));
        break;
    case 1:  // centres on one line
        Block(p, QRectF(2.5, 3.5, 11, 3.5), kBlue);
        Block(p, QRectF(5, 9.5, 6, 3.5), kYellow);
        AlignGuide(p, QLineF(8, 1, 8, 15));
        break;
    case 2:  // centred in the window
        p.setPen(Pen(kOutline, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(0.5, 2.5, 15, 11));
        // The block spans 5.5 to 10.5 and the window 0.5 to 15.5; both have their middle at 8, so
        // the arrows at the sides are equally long.
        Block(p, QRectF(5.5, 6, 5, 4), kBlue);
        TwoWay(p, QPointF(1.5, 8), QPointF(5, 8));
        TwoWay(p, QPointF(11, 8), QPointF(14.5, 8));
        break;
    case 3:  // equal spaces
        // The gaps between the three blocks are both 2.25 units, from 4 to 6.25 and from 9.75 to
        // 12.
        Block(p, QRectF(0.5, 5.5, 3.5, 5), kBlue);
        Block(p, QRectF(6.25, 5.5, 3.5, 5), kYellow);
        Block(p, QRectF(12, 5.5, 3.5, 5), kBlue);
        TwoWay(p, QPointF(4.2, 3), QPointF(6.05, 3));
        TwoWay(p, QPointF(9.95, 3), QPointF(11.8, 3));
        break;
    case 4:  // right sides (bottoms)
        Block(p, QRectF(2.5, 3.5, 10, 3.5), kBlue);
        Block(p, QRectF(6.5, 9.5, 6, 3.5), kYellow);
        AlignGuide(p, QLineF(14, 1, 14, 15));
        break;
    default: break;
    }
}

// Two sheets stacked, the one drawn in colour in front or behind.
void Stacked(QPainter& p, bool front)
{
    // The lower right sheet is painted last in both pictures, so it always overlaps the other.
    // Only the blue moves from one to the other.
    const QRectF back(1.5, 1.5, 9, 8), fore(5.5, 6.5, 9, 8);
    if (front) {
        Block(p, back, kGreyLight);
        Block(p, fore, kBlue);
    } else {
        Block(p, back, kBlue);
        Block(p, fore, kGreyLight);
    }
}

void Scissors(QPainter& p)
{
    // The blades cross at x 8, so the one that starts at the upper left leads to the right-hand
    // ring.
    p.setPen(Pen(kGrey.darker(140), 1.3));
    p.drawLine(QPointF(4.5, 1.5), QPointF(10.5, 10));
    p.drawLine(QPointF(11.5, 1.5), QPointF(5.5, 10));
    p.setPen(Pen(kRed, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12.2), 2.4, 2.4);
    p.drawEllipse(QPointF(11.5, 12.2), 2.4, 2.4);
}

// A curved arrow turning back (undo) or forward (redo).
void TurnArrow(QPainter& p, bool back)
{
    // The forward arrow is the same drawing mirrored, with x becoming 16 - x, so only the backward
    // one is defined.
    if (!back) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(12.5, 13);
    path.cubicTo(14.5, 7, 10, 4.5, 4.5, 5.5);
    // The curve is stroked twice, dark at 3.4 and blue at 2, which leaves an edge of 0.7 on each
    // side as Stroke does for straight lines. The flat cap cuts the tail cleanly.
    QPen pen = Pen(kBlueDark, 3.4);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    pen = Pen(kBlue, 2);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawPath(path);
    p.setPen(Pen(kBlueDark, 0.8));
    p.setBrush(kBlue);
    // The head covers the start of the bare curve's end at (4.5, 5.5), so no seam is seen there.
    p.drawPolygon(QPolygonF({QPointF(1, 5.8), QPointF(6, 1.5), QPointF(6.3, 10)}));
}

// Dots of the design grid.
void GridDots(QPainter& p, double step)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey.darker(130));
    // Dots lie at 2, 2 + step and so on below 15: a step of 3 gives five per direction, a step of
    // 4 gives four, at 2, 6, 10 and 14.
    for (double y = 2; y < 15; y += step)
        for (double x = 2; x < 15; x += step)
            p.drawRect(QRectF(x - 0.6, y - 0.6, 1.2, 1.2));
}

// A dialog form: a small window with its title bar.
void DialogWindow(QPainter& p, const QRectF& r)
{
    p.setPen(Pen(kOutline, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The bar is inset by half a unit, which keeps it inside the window's outline instead of
    // painting over it.
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2.5));
    Block(p, QRectF(r.right() - 5, r.bottom() - 3.5, 3.5, 2), kGreyLight);
}

// A colour button's sign above the free rows where the button paints its colour.
void ColourSign(QPainter& p, int kind)
{
    switch (kind) {
    case 0: {  // the text's colour
        QFont font = Font("Liberation Sans", 12, true);
        p.setFont(font);
        p.setPen(kInk);
        p.drawText(QRectF(0, -1, 16, 13), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case 1: {  // the background: a tilted pail pouring
        // Only the pail is tilted; the state is restored first so that the drop beside it is drawn
        // upright.
        p.save();
        p.translate(7, 6);
        p.rotate(-30);
        p.setPen(Pen(kOutline, 1));
        p.setBrush(Vertical(QRectF(-4, -3, 8, 7), kPaper, kGreyLight));
        p.drawRect(QRectF(-4, -3, 8, 7));
        p.restore();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(11, 6, 3.5, 5));
        break;
    }
    default:  // the frame's colour: a square outline drawn with a pencil
        p.setPen(Pen(kInk, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 9, 9));
        Pencil(p, QPointF(8, 8), 9, 3);
        break;
    }
}

QList<Picture> DesignerGlyphs()
{
    QList<Picture> list;
    // Takes a QString because the names of the alignment buttons are put together at run time;
    // add1 wraps it for the fixed names.
    auto add = [&list](const QString& name, const Draw& draw) { list.append({name, false, {Glyph(draw)}}); };
    auto add1 = [&add](const char* name, const Draw& draw) { add(QString::fromLatin1(name), draw); };
    add1("FRDSGNEW", [](QPainter& p) {
        Page(p, QRectF(2.5, 1.5, 9, 12));
        PlusBadge(p, QPointF(11.5, 11.5), 3.6);
    });
    // The sheet under a magnifier: "Anteprima report".
    add1("FRDSGPREVIEW", [](QPainter& p) {
        Page(p, QRectF(1.5, 0.5, 10, 13));
        TextLines(p, QRectF(3.5, 4.5, 6, 6), 3, 2);
        Magnifier(p, QPointF(9.5, 9.5), 3);
    });
    add1("FRDSGCUT", &Scissors);
    add1("FRDSGCOPY", [](QPainter& p) {
        Page(p, QRectF(1.5, 0.5, 8, 10));
        Page(p, QRectF(6.5, 5.5, 8, 10));
        TextLines(p, QRectF(8.5, 9.5, 4, 4), 2, 2);
    });
    add1("FRDSGPASTE", [](QPainter& p) {
        const QRectF board(1.5, 2, 10, 13);
        p.setPen(Pen(QColor(0x6b, 0x47, 0x22), 1));
        p.setBrush(Vertical(board, QColor(0xc8, 0x8f, 0x4e), QColor(0x9c, 0x66, 0x2f)));
        p.drawRoundedRect(board, 1.2, 1.2);
        p.setPen(Pen(kOutline, 0.9));
        p.setBrush(kGreyLight);
        p.drawRoundedRect(QRectF(4, 0.7, 5, 2.8), 0.8, 0.8);
        Page(p, QRectF(6.5, 5.5, 8.5, 10));
        TextLines(p, QRectF(8.5, 9.5, 4.5, 4), 2, 2);
    });
    add1("FRDSGUNDO", [](QPainter& p) { TurnArrow(p, true); });
    add1("FRDSGREDO", [](QPainter& p) { TurnArrow(p, false); });
    add1("FRDSGFRONT", [](QPainter& p) { Stacked(p, true); });
    add1("FRDSGBACK", [](QPainter& p) { Stacked(p, false); });
    add1("FRDSGSELECTALL", [](QPainter& p) {
        Block(p, QRectF(3.5, 3.5, 5, 4), kBlue);
        Block(p, QRectF(7.5, 8.5, 5, 4), kYellow);
        DashedFrame(p, QRectF(1.5, 1.5, 13, 13), kInk, 1);
    });
    // A written page with a badge: the page added or deleted.
    for (const bool adding : {true, false})
        add1(adding ? "FRDSGADDPAGE" : "FRDSGDELPAGE", [adding](QPainter& p) {
            // Both pictures share the page and differ only in the badge, picked by the flag that
            // the lambda holds as its own copy.
            Page(p, QRectF(2.5, 1.5, 9, 12));
            TextLines(p, QRectF(4.5, 5.5, 5, 4), 2, 2);
            (adding ? PlusBadge : MinusBadge)(p, QPointF(11.5, 11.5), 3.6);
        });
    add1("FRDSGADDDIALOG", [](QPainter& p) {
        DialogWindow(p, QRectF(1.5, 2.5, 11, 9));
        PlusBadge(p, QPointF(11.5, 11.5), 3.6);
    });
    add1("FRDSGGRID", [](QPainter& p) { GridDots(p, 3); });
    // An object's corner caught on a grid point.
    add1("FRDSGGRIDALIGN", [](QPainter& p) {
        GridDots(p, 4);
        // With a step of 4 one grid dot lies at (6, 6), exactly where the block's corner and the
        // red spot are. Changing the step would break the match.
        Block(p, QRectF(6, 6, 8, 6), kBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QPointF(6, 6), 1.6, 1.6);
    });
    // An object stretched to the grid's points.
    add1("FRDSGFITGRID", [](QPainter& p) {
        GridDots(p, 4);
        // The dashed frame runs from (2, 6) to (14, 14), both points of the grid with step 4; the
        // block inside falls short of them, and the arrow shows which way it grows.
        DashedFrame(p, QRectF(2, 6, 12, 8), kRed, 0.9);
        Block(p, QRectF(3.5, 7.5, 8, 5), kBlue);
        Arrow(p, QPointF(10, 11), QPointF(14, 14), kRed, 1.2);
    });
    add1("FRDSGFIELDS", [](QPainter& p) { Cylinder(p, QRectF(2.5, 1.5, 11, 13), kBlue); });

    add1("FRDSGBOLD", [](QPainter& p) { Letter(p, QStringLiteral("G"), true, false, false); });
    add1("FRDSGITALIC", [](QPainter& p) { Letter(p, QStringLiteral("C"), false, true, false); });
    add1("FRDSGUNDERLINE", [](QPainter& p) { Letter(p, QStringLiteral("S"), false, false, true); });
    add1("FRDSGALIGNLEFT", [](QPainter& p) { AlignedLines(p, 0); });
    add1("FRDSGALIGNCENTER", [](QPainter& p) { AlignedLines(p, 1); });
    add1("FRDSGALIGNRIGHT", [](QPainter& p) { AlignedLines(p, 2); });
    add1("FRDSGJUSTIFY", [](QPainter& p) { AlignedLines(p, 3); });
    // The text turned upright, with the turn's arrow.
    add1("FRDSGROTATE", [](QPainter& p) {
        p.save();
        p.translate(6, 15);
        // After this turn a point (x, y) of the text lands at (6 + y, 15 - x), so the letters
        // start at the bottom and read upwards. The state is restored afterwards because the arrow
        // uses the glyph's own coordinates.
        p.rotate(-90);
        QFont font = Font("Liberation Sans", 10, true);
        p.setFont(font);
        p.setPen(kInk);
        p.drawText(QRectF(0, -1, 14, 10), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ab"));
        p.restore();
        p.setPen(Pen(kRed, 1.2));
        p.setBrush(Qt::NoBrush);
        // A quarter circle, in sixteenths of a degree, from the top of the circle to its left
        // side. The triangle at the top points right, so the arrow reads as a clockwise turn.
        p.drawArc(QRectF(7, 5, 10, 10), 90 * 16, 90 * 16);
        p.setBrush(kRed);
        p.drawPolygon(QPolygonF({QPointF(12, 3.2), QPointF(14.5, 5), QPointF(12, 6.8)}));
    });
    add1("FRDSGVTOP", [](QPainter& p) { PlacedLines(p, 0); });
    add1("FRDSGVCENTER", [](QPainter& p) { PlacedLines(p, 1); });
    add1("FRDSGVBOTTOM", [](QPainter& p) { PlacedLines(p, 2); });
    add1("FRDSGFONTCOLOR", [](QPainter& p) { ColourSign(p, 0); });
    // A marker pen over a line of text: the highlight's attributes.
    add1("FRDSGHIGHLIGHT", [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kYellowLight);
        p.drawRect(QRectF(1, 9, 11, 5));
        TextLines(p, QRectF(2, 11.5, 9, 1), 1, 2);
        Pencil(p, QPointF(6, 10), 11, 3.6);
    });

    add1("FRDSGFRAMETOP", [](QPainter& p) { FrameSides(p, 1); });
    add1("FRDSGFRAMELEFT", [](QPainter& p) { FrameSides(p, 2); });
    add1("FRDSGFRAMEBOTTOM", [](QPainter& p) { FrameSides(p, 4); });
    add1("FRDSGFRAMERIGHT", [](QPainter& p) { FrameSides(p, 8); });
    add1("FRDSGFRAMEALL", [](QPainter& p) { FrameSides(p, 15); });
    add1("FRDSGFRAMENONE", [](QPainter& p) {
        // No bits set leaves just the dotted square, over which the red cross is drawn.
        FrameSides(p, 0);
        p.setPen(Pen(kRed, 1.4));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
    add1("FRDSGFILLCOLOR", [](QPainter& p) { ColourSign(p, 1); });
    add1("FRDSGFRAMECOLOR", [](QPainter& p) { ColourSign(p, 2); });
    add1("FRDSGLINESTYLE", [](QPainter& p) {
        const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
        for (int i = 0; i < 3; ++i) {
            QPen pen = Pen(kInk, 1.5);
            pen.setStyle(styles[i]);
            // Round caps would lengthen each dash and dot into the gaps and make the three styles
            // look alike.
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(1, 3.5 + i * 4.5), QPointF(15, 3.5 + i * 4.5));
        }
    });

    add1("FRDSGSELECT", [](QPainter& p) {
        p.setPen(Pen(kInk, 1));
        p.setBrush(kPaper);
        p.drawPolygon(QPolygonF({QPointF(4, 1.5), QPointF(4, 13.5), QPointF(7, 10.5), QPointF(9.5, 15),
                                 QPointF(11.5, 14), QPointF(9, 9.5), QPointF(13, 9.5)}));
    });
    add1("FRDSGTEXT", [](QPainter& p) {
        p.setPen(Pen(kOutline, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        QFont font = Font("Liberation Serif", 11, true);
        p.setFont(font);
        p.setPen(kBlueDark);
        p.drawText(QRectF(1.5, 2, 13, 11), Qt::AlignCenter, QStringLiteral("Ab"));
    });
    add1("FRDSGBAND", [](QPainter& p) {
        p.setPen(Pen(kGrey, 0.8));
        p.setBrush(kPaper);
        p.drawRect(QRectF(0.5, 1.5, 15, 13));
        Block(p, QRectF(0.5, 5.5, 15, 5), kBlueLight);
        TextLines(p, QRectF(3, 8, 10, 1), 1, 2);
    });
    add1("FRDSGPICTURE", [](QPainter& p) {
        const QRectF frame(1.5, 2.5, 13, 11);
        p.setPen(Pen(kOutline, 1));
        p.setBrush(Vertical(frame, kBlueLight, kPaper));
        p.drawRect(frame);
        p.setPen(Pen(kGreenDark, 0.8));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(6.5, 7), QPointF(9.5, 10.5), QPointF(11.5, 8.5),
                                 QPointF(14, 13)}));
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(11, 5.5), 1.5, 1.5);
    });
    add1("FRDSGSUBREPORT", [](QPainter& p) {
        Page(p, QRectF(1.5, 0.5, 11, 14));
        Page(p, QRectF(6.5, 6.5, 7, 8.5));
        TextLines(p, QRectF(3.5, 4, 5, 3), 2, 2);
    });
    add1("FRDSGLINE", [](QPainter& p) {
        Stroke(p, QPolygonF({QPointF(2.5, 13.5), QPointF(13.5, 2.5)}), kBlue, kBlueDark, 1.6);
    });
    // The names count from 1 and the palette index from 0: FRDSGALIGN7 is index 6, the centres on
    // one line turned to the vertical axis. Each lambda keeps its own copy of i.
    for (int i = 0; i < 10; ++i)
        add(QStringLiteral("FRDSGALIGN%1").arg(i + 1), [i](QPainter& p) { AlignPalette(p, i); });
    return list;
}

}  // namespace

// The folder button comes first, then the preview's glyphs and the designer's. Nothing is cached:
// each call draws all of them again, so callers do well to keep the list.
QList<Picture> ProgramPictures()
{
    QList<Picture> pictures{{QStringLiteral("FEDITBMP"), false, {FolderEditGlyph()}}};
    pictures += PreviewGlyphs();
    pictures += DesignerGlyphs();
    return pictures;
}

// The version appears only on the splash; the other pictures come out the same whatever it is.
// Like ProgramPictures, this draws everything anew at each call.
QList<Picture> All(const QString& version)
{
    QList<Picture> all = CommandIcons();
    all += Glyphs();
    auto bitmap = [&all](const char* name, const QImage& image) {
        all.append({QString::fromLatin1(name), false, {image}});
    };
    bitmap("QZSPLASH", Splash(version));
    bitmap("QZMINILOGO", MiniLogo());
    // The four area logos share one tile and differ in its colour and in the function that paints
    // the pictogram on it.
    bitmap("QZABOUTLOGO_ALUNNI", AreaLogo(QColor(0x2f, 0x6d, 0xb5), &Pupils));
    bitmap("QZABOUTLOGO_PERSONALE", AreaLogo(QColor(0x2e, 0x8b, 0x6e), &Staff));
    bitmap("QZABOUTLOGO_RISORSE", AreaLogo(QColor(0xb5, 0x6a, 0x2f), &Resources));
    bitmap("QZABOUTLOGO_ORGANIZZAZIONE", AreaLogo(QColor(0x6d, 0x4f, 0xa8), &Organisation));
    bitmap("LOGINLOG", LoginLogo());
    return all;
}

}  // namespace Drawings

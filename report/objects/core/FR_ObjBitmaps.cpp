/*
 * Draws the 16 by 16 tool pictures in code, so no image resources are needed. A request is matched
 * by upper-cased name, first against the pictures that have a function of their own, then against
 * a shared chain of branches for the rest. Every picture starts from a transparent square, so what
 * is not painted stays see-through.
 */
#include "report/objects/core/FR_ObjBitmaps.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>

namespace {

QImage Blank()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the fill is needed before anything is painted on it.
    image.fill(Qt::transparent);
    return image;
}

QImage CheckBox()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    // A one-pixel pen makes drawRect cover one pixel more than the given size: 13 from 1 covers 1
    // to 14, leaving an even margin of one pixel.
    p.drawRect(1, 1, 13, 13);
    // Smoothing starts only after the box, which keeps its straight edges sharp while the slanted
    // tick gets soft ones.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x10, 0x60, 0x10), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {QPointF(4, 8), QPointF(6.5, 11), QPointF(12, 4)};
    p.drawPolyline(tick, 3);
    return image;
}

QImage Shape()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x80), 1));
    p.setBrush(QColor(0xA0, 0xC0, 0xF0));
    // With antialiasing, a one-wide line centred on a half coordinate fills a whole pixel row: the
    // base at 14.5 covers row 14 without blurring into the next.
    const QPointF triangle[] = {QPointF(1.5, 14.5), QPointF(8.5, 1.5), QPointF(14.5, 14.5)};
    p.drawPolygon(triangle, 3);
    p.setBrush(QColor(0xF0, 0xD0, 0x60));
    p.drawEllipse(QRectF(6.5, 8.5, 6, 6));
    return image;
}

QImage RoundRect()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    // The grey shape lies 2.5 units right of and below the panel drawn next, so only its right and
    // lower rim stays visible, as a shadow.
    p.drawRoundedRect(QRectF(3, 4, 12, 11), 3, 3);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xFF, 0xFF, 0xE0));
    p.drawRoundedRect(QRectF(0.5, 1.5, 12, 11), 3, 3);
    return image;
}

QImage Barcode()
{
    QImage image = Blank();
    QPainter p(&image);
    p.fillRect(QRect(0, 1, 16, 14), Qt::white);
    // Each pair is the left column and the width of a bar: {3, 2} fills columns 3 and 4, and {15,
    // 1} the last column of the image.
    static const int bars[][2] = {{1, 1}, {3, 2}, {6, 1}, {8, 1}, {10, 2}, {13, 1}, {15, 1}};
    for (const auto& b : bars)
        p.fillRect(QRect(b[0], 2, b[1], 12), Qt::black);
    return image;
}

// The pictures of the chart, the OLE object and the dialog controls: small drawings of what each shows.
QImage Drawn(const QString& key)
{
    QImage image = Blank();
    QPainter p(&image);
    const QPen frame(QColor(0x40, 0x40, 0x40));
    p.setPen(frame);
    if (key == QLatin1String("FR_CHARTVIEW")) {
        p.drawLine(1, 14, 15, 14);
        p.drawLine(1, 1, 1, 14);
        // Top plus height is 14 for each bar (8 + 6, 4 + 10, 6 + 8), so all of them stand right on
        // the axis line in row 14.
        p.fillRect(QRect(3, 8, 3, 6), QColor(0xE0, 0x30, 0x30));
        p.fillRect(QRect(7, 4, 3, 10), QColor(0x30, 0xA0, 0x30));
        p.fillRect(QRect(11, 6, 3, 8), QColor(0x30, 0x50, 0xE0));
    } else if (key == QLatin1String("FR_OLEVIEW")) {
        p.setBrush(QColor(0xFF, 0xFF, 0xE0));
        p.drawRect(1, 2, 13, 11);
        p.drawText(QRect(1, 2, 14, 12), Qt::AlignCenter, QStringLiteral("O"));
    } else if (key == QLatin1String("FR_LABELCONTROL")) {
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
    } else if (key == QLatin1String("FR_EDITCONTROL") || key == QLatin1String("FR_COMBOBOXCONTROL") ||
               key == QLatin1String("FR_DATEEDITCONTROL")) {
        p.setBrush(Qt::white);
        p.drawRect(0, 4, 15, 8);
        p.drawLine(3, 6, 3, 10);
        // The three edit-like controls share the box and the caret; the combo box and the date
        // edit add a drop-down button over its right end.
        if (key != QLatin1String("FR_EDITCONTROL")) {
            p.fillRect(QRect(10, 5, 5, 7), QColor(0xD0, 0xD0, 0xD0));
            const QPoint arrow[] = {QPoint(11, 7), QPoint(14, 7), QPoint(12, 10)};
            p.setBrush(Qt::black);
            p.drawPolygon(arrow, 3);
        }
    } else if (key == QLatin1String("FR_MEMOCONTROL") || key == QLatin1String("FR_LISTBOXCONTROL")) {
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 13, 13);
        // The selection bar covers rows 6 to 8 and must come before the text lines, or it would
        // hide the one in row 7.
        if (key == QLatin1String("FR_LISTBOXCONTROL"))
            p.fillRect(QRect(2, 6, 12, 3), QColor(0x30, 0x50, 0xC0));
        for (int y = 4; y < 14; y += 3)
            p.drawLine(3, y, 12, y);
    } else if (key == QLatin1String("FR_BUTTONCONTROL")) {
        p.setBrush(QColor(0xD8, 0xD8, 0xD8));
        p.drawRect(0, 3, 15, 9);
        p.setPen(Qt::white);
        p.drawLine(1, 4, 14, 4);
    } else if (key == QLatin1String("FR_CHECKBOXCONTROL")) {
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 11, 11);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(4, 8, 6, 11);
        p.drawLine(6, 11, 11, 4);
    } else if (key == QLatin1String("FR_RADIOBUTTONCONTROL")) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(5.5, 5.5, 4, 4));
    } else {
        // A null image instead of the blank one lets a caller tell an unknown name from a picture
        // with isNull.
        return {};
    }
    return image;
}

// A page of text with a coloured first line: formatted text.
QImage RichText()
{
    QImage image = Blank();
    QPainter p(&image);
    p.fillRect(QRect(2, 1, 12, 14), Qt::white);
    p.setPen(QColor(96, 96, 96));
    // The outline adds one pixel to 11 by 13 and so runs along the edge of the 12 by 14 page; no
    // brush is set, so the white stays.
    p.drawRect(QRect(2, 1, 11, 13));
    p.fillRect(QRect(4, 3, 8, 2), QColor(192, 0, 0));
    // The last row is 5 wide instead of 8, like the end of a paragraph.
    for (int y : {6, 8, 10, 12})
        p.fillRect(QRect(4, y, y == 12 ? 5 : 8, 1), QColor(32, 32, 160));
    return image;
}

}  // namespace

QImage frObjectsBitmap(const QString& name)
{
    // The shared chain compares exactly, so it too depends on the key being in upper case here.
    const QString key = name.toUpper();
    if (key == QLatin1String("FR_CHECKBOXVIEW"))
        return CheckBox();
    if (key == QLatin1String("FR_SHAPE"))
        return Shape();
    if (key == QLatin1String("FR_ROUNDRECTVIEW"))
        return RoundRect();
    if (key == QLatin1String("FR_BARCODEVIEW"))
        return Barcode();
    if (key == QLatin1String("FR_RICHVIEW"))
        return RichText();
    return Drawn(key);
}

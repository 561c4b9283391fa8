#include "report/objects/core/FR_ObjBitmaps.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace {

QImage Blank()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage CheckBox()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 13, 13);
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
    static const int bars[][2] = {{1, 1}, {3, 2}, {6, 1}, {8, 1}, {10, 2}, {13, 1}, {15, 1}};
    for (const auto& b : bars)
        p.fillRect(QRect(b[0], 2, b[1], 12), Qt::black);
    return image;
}

}  // namespace

QImage frObjectsBitmap(const QString& name)
{
    const QString key = name.toUpper();
    if (key == QLatin1String("FR_CHECKBOXVIEW"))
        return CheckBox();
    if (key == QLatin1String("FR_SHAPE"))
        return Shape();
    if (key == QLatin1String("FR_ROUNDRECTVIEW"))
        return RoundRect();
    if (key == QLatin1String("FR_BARCODEVIEW"))
        return Barcode();
    return {};
}

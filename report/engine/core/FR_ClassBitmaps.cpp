/*
 * Paints the engine's placeholder pictures and style letters in code, so that no image resource
 * has to be loaded. frEngineBitmap picks a drawing by name, in any letter case; the helpers start
 * from Blank's transparent canvas, paint on it and return the image by value. Nothing is cached,
 * so a repeated request paints again. The letters use fonts and therefore need a running GUI
 * application.
 */
#include "report/engine/core/FR_ClassBitmaps.h"

#include <QPainter>
#include <QPen>

namespace {

QImage Blank(int w, int h)
{
    // A QImage made from a size has uninitialised pixels, so the fill below is what makes the
    // background transparent.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// An empty picture frame with a small mountain and sun: the placeholder of a picture object without image.
QImage EmptyPicture()
{
    QImage image = Blank(16, 16);
    QPainter p(&image);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    // A one-pixel outline reaches one pixel past the given size: it covers x 0 to 15 and y 1 to
    // 14, the full canvas width.
    p.drawRect(0, 1, 15, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0xB0, 0x00));
    p.drawEllipse(QRect(10, 3, 3, 3));
    p.setBrush(QColor(0x30, 0x80, 0x30));
    const QPoint hill[] = {QPoint(1, 13), QPoint(6, 6), QPoint(10, 10), QPoint(12, 8), QPoint(15, 13)};
    p.drawPolygon(hill, 5);
    return image;
}

// A gear-like box: a dialog-page component without a window.
QImage NonVisualComponent()
{
    QImage image = Blank(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0xD8, 0xD8, 0xE8));
    p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 3, 3);
    p.setBrush(QColor(0x50, 0x70, 0xB0));
    p.drawEllipse(QRectF(7.5, 7.5, 9, 9));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawEllipse(QRectF(10.5, 10.5, 3, 3));
    return image;
}

QImage Letter(const QString& letter, bool bold, bool italic, bool underline)
{
    QImage image = Blank(16, 16);
    QPainter p(&image);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return image;
}

}  // namespace

QImage frEngineBitmap(const QString& name)
{
    const QString key = name.toUpper();
    if (key == QLatin1String("FR_EMPTY"))
        return EmptyPicture();
    if (key == QLatin1String("FR_NONVISUALCOMPONENT"))
        return NonVisualComponent();
    if (key == QLatin1String("FR_BOLD"))
        return Letter(QStringLiteral("G"), true, false, false);
    if (key == QLatin1String("FR_ITALIC"))
        return Letter(QStringLiteral("C"), false, true, false);
    if (key == QLatin1String("FR_UNDRLINE"))
        return Letter(QStringLiteral("S"), false, false, true);
    return {};
}

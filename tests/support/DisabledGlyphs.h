#pragma once
// The pictures the disabled look of both speed buttons is tried on, and the check of what a disabled button shows.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace TestSupport {

// A navy bar on a key colour (the bottom-left pixel), as the designer's signs were drawn.
inline QImage NavyOnKey(QRgb key)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(key);
    for (int y = 3; y < 13; ++y)
        for (int x = 6; x < 10; ++x)
            image.setPixel(x, y, qRgb(0, 0, 128));
    return image;
}

// A disc drawn with an alpha channel and soft edges, as the program's own drawings are.
inline QImage SoftDisc()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2f, 0x6d, 0xb5), 2.5));
    p.setBrush(QColor(0xf4, 0xc4, 0x52));
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Every pixel of a disabled button's image `margin` inside its edges that is not the face must be grey; the
// number of them in the shadow colour (the picture's shape) is returned.
inline int GreyShadowPixels(const QImage& image, QRgb face, QRgb shadow, int margin)
{
    face &= 0xFFFFFF;
    shadow &= 0xFFFFFF;
    int drawn = 0;
    for (int y = margin; y < image.height() - margin; ++y)
        for (int x = margin; x < image.width() - margin; ++x) {
            const QRgb p = image.pixel(x, y);
            if ((p & 0xFFFFFF) == face)
                continue;
            EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y << " " << std::hex << p;
            drawn += (p & 0xFFFFFF) == shadow;
        }
    return drawn;
}

}  // namespace TestSupport

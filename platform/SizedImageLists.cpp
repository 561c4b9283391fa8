#include "platform/SizedImageLists.h"

QImage ImageWithKeyTransparent(const QImage& image, QRgb key)
{
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    key &= 0xFFFFFFu;
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = 0;
    }
    return masked;
}

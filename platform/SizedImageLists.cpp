/*
 * Builds variants of button glyphs: key colour made transparent, alpha flattened onto a colour,
 * and an embossed look. Each function returns a new image and leaves its source unchanged.
 */
#include "platform/SizedImageLists.h"

#include <QPainter>

QImage ImageWithKeyTransparent(const QImage& image, QRgb key)
{
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is dropped on both sides of the comparison, so 0xFFFF00FF and 0x00FF00FF select the
    // same pixels.
    key &= 0xFFFFFFu;
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = 0;
    }
    return masked;
}

QImage GlyphOnColour(const QImage& image, QRgb back)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    // The ground must be opaque before the picture is drawn, since soft edges blend with what is
    // already there.
    flat.fill(back | 0xFF000000u);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    return flat;
}

QImage EmbossedGlyph(const QImage& image, QRgb key, QRgb back, QRgb highlight, QRgb shadow)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int w = source.width(), h = source.height();
    QImage result(source.size(), QImage::Format_RGB32);
    result.fill(back | 0xFF000000u);
    const QRgb white = 0xFFFFFFu;
    key &= white;
    back &= white;
    // It captures by reference, so `key` and `back` have to be masked before its first call.
    auto ink = [&](QRgb p) {
        p &= white;
        return p != key && p != back && p != white;
    };
    // Highlights go first so that shadows overwrite them. Ink at (2,3) lights (3,4), but if (3,4)
    // is ink too it ends as shadow. The loops stop one short because they write one pixel further
    // on.
    for (int y = 0; y + 1 < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y + 1));
        for (int x = 0; x + 1 < w; ++x)
            if (ink(in[x]))
                out[x + 1] = highlight | 0xFF000000u;
    }
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (ink(in[x]))
                out[x] = shadow | 0xFF000000u;
    }
    return result;
}

/*
 * Turns an image into a palette and one index per pixel, then has giflib encode both into a byte
 * array. The palette is fixed black and white, the image's exact colours, or a quantized set whose
 * entries are averaged afterwards. Every failure gives an empty array, so no partial file is
 * returned.
 */
#include "report/export/core/ZeZA_E_GIFWriter.h"

#include "report/export/core/ZeZA_E_BMPWriter.h"

#include <QImage>

#include <algorithm>
#include <vector>

#include <gif_lib.h>

namespace {

// giflib's output callback: UserData is the byte array passed to EGifOpen, and returning the full
// size reports a complete write.
int Append(GifFileType* gif, const GifByteType* data, int size)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
    return size;
}

// Smallest number of bits, at least one, whose range covers the colours: 2 gives 1, 5 gives 3, 256
// gives 8.
int BitsFor(int colors)
{
    int bits = 1;
    while ((1 << bits) < colors)
        ++bits;
    return bits;
}

}  // namespace

QByteArray ZezaImageToGIF(const QImage& image, int maxColors)
{
    // GIF stores width and height in 16 bits.
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return {};
    maxColors = std::clamp(maxColors, 2, 256);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    std::vector<GifByteType> indices(static_cast<size_t>(w) * h);
    QList<QRgb> palette;
    if (maxColors > 2)
        palette = ZezaExactPalette(rgb, maxColors);
    if (maxColors == 2 || !palette.isEmpty()) {
        if (palette.isEmpty())
            palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        // Each pixel takes its nearest palette entry without a dither pattern.
        const QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8, palette,
                                                   Qt::ThresholdDither | Qt::AvoidDither);
        // Copied row by row because QImage may pad its scan lines, while the indices are packed.
        for (int y = 0; y < h; ++y)
            std::copy_n(indexed.constScanLine(y), w, indices.begin() + static_cast<qsizetype>(y) * w);
    } else {
        std::vector<GifByteType> red(indices.size()), green(indices.size()), blue(indices.size());
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                red[i] = static_cast<GifByteType>(qRed(line[x]));
                green[i] = static_cast<GifByteType>(qGreen(line[x]));
                blue[i] = static_cast<GifByteType>(qBlue(line[x]));
            }
        }
        // In and out: the colour limit goes in, the size of the resulting map comes back.
        int size = maxColors;
        std::vector<GifColorType> map(256);
        if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &size, red.data(), green.data(),
                              blue.data(), indices.data(), map.data()) != GIF_OK)
            return {};
        // The quantizer works on five bits a channel, so its white is 248: each entry becomes the mean of the
        // pixels it stands for, which gives paper and ink their own colours back.
        std::vector<quint64> sums(static_cast<size_t>(size) * 4, 0);
        for (size_t i = 0; i < indices.size(); ++i) {
            quint64* s = &sums[static_cast<size_t>(indices[i]) * 4];
            s[0] += red[i];
            s[1] += green[i];
            s[2] += blue[i];
            ++s[3];
        }
        // Adding half the count rounds the mean: a sum of 764 over 3 pixels gives 765 / 3 = 255.
        // An entry without pixels keeps the quantizer's colour, which also avoids dividing by
        // zero.
        for (int i = 0; i < size; ++i) {
            const quint64* s = &sums[static_cast<size_t>(i) * 4];
            if (s[3] == 0)
                palette.append(qRgb(map[i].Red, map[i].Green, map[i].Blue));
            else
                palette.append(qRgb(int((s[0] + s[3] / 2) / s[3]), int((s[1] + s[3] / 2) / s[3]),
                                    int((s[2] + s[3] / 2) / s[3])));
        }
    }

    // A GIF colour table has a power-of-two size.
    const int bits = BitsFor(static_cast<int>(palette.size()));
    // Unused slots stay black: 5 colours take 3 bits, so 8 entries, the last 3 as padding.
    std::vector<GifColorType> colors(static_cast<size_t>(1) << bits, GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < palette.size(); ++i)
        colors[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(palette[i])),
                                                      static_cast<GifByteType>(qGreen(palette[i])),
                                                      static_cast<GifByteType>(qBlue(palette[i]))};
    ColorMapObject* map = GifMakeMapObject(1 << bits, colors.data());
    if (!map)
        return {};
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return {};
    }
    bool ok = EGifPutScreenDesc(gif, w, h, bits, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * w, w) == GIF_OK;
    // The close stands before `ok` so that it also runs after a failed write, since it releases
    // the giflib handle.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok ? out : QByteArray();
}

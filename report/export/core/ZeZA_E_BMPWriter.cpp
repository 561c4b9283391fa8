/*
 * Encodes an image as the bytes of a Windows bitmap and collects exact palettes. The image is
 * first brought to 32-bit RGB; for depths up to 8 bits it is then mapped to palette indices. All
 * sizes and offsets are worked out before one zero-filled buffer is allocated, and headers, masks
 * or palette, and pixels are then written to their places in it.
 */
#include "report/export/core/ZeZA_E_BMPWriter.h"

#include <QHash>
#include <QImage>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr quint32 kPixelsPerMetre = 3780;  // 96 pixels per inch
constexpr quint32 kBiRgb = 0, kBiBitfields = 3;

void Put16(char* p, quint16 v) { qToLittleEndian(v, p); }
void Put32(char* p, quint32 v) { qToLittleEndian(v, p); }

QList<QRgb> StandardPalette(int bitCount)
{
    if (bitCount == 1)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bitCount == 4)
        return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
                qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // The 216 cube colours use steps of 51 per channel, from 0 to 255.
    QList<QRgb> colors;
    colors.reserve(256);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colors.append(qRgb(r * 51, g * 51, b * 51));
    // Greys between the cube's own, so that anti-aliased text keeps its shades.
    for (int i = 1; colors.size() < 256; ++i) {
        // Forty greys fill the palette up to 256 entries, from 6 (i = 1) to 248 (i = 40).
        // Multiples of 51 are left out because the cube has them.
        const int v = i * 255 / 41;
        if (v % 51 != 0)
            colors.append(qRgb(v, v, v));
    }
    return colors;
}

// Palette indices of the image, one byte per pixel, rows top-down.
QImage ToIndexed(const QImage& rgb, int bitCount, QList<QRgb>& palette)
{
    // One bit is black and white whatever the page's colours.
    if (bitCount > 1)
        palette = ZezaExactPalette(rgb, 1 << bitCount);
    // Reached with an empty palette at 1 bit, or when the image has more colours than the depth
    // can index.
    if (palette.isEmpty())
        palette = StandardPalette(bitCount);
    // The flags ask for the nearest palette colour without dithering, so flat areas stay flat.
    return rgb.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

// Collects distinct colours in the order they first appear, top row first, and gives up at the
// first one too many.
QList<QRgb> ZezaExactPalette(const QImage& image, int maxColors)
{
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> colors;
    QHash<QRgb, int> seen;
    QRgb last = 0;
    bool haveLast = false;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The top byte is forced to opaque so that only red, green and blue decide whether two
            // pixels are equal.
            const QRgb c = line[x] | 0xFF000000u;
            // Runs of one colour, common on pages, skip the hash lookup.
            if (haveLast && c == last)
                continue;
            last = c;
            haveLast = true;
            if (seen.contains(c))
                continue;
            // Checked before adding, so exactly maxColors colours still fit: with a limit of 16,
            // the 17th new colour returns the empty list.
            if (colors.size() == maxColors)
                return {};
            seen.insert(c, static_cast<int>(colors.size()));
            colors.append(c);
        }
    }
    return colors;
}

QByteArray ZezaImageToBMP(const QImage& image, int bitCount)
{
    if (image.isNull())
        return {};
    // Depth 15 is stored as 16-bit pixels. From here on, bits gives the storage size while
    // bitCount still tells 5-5-5 from 5-6-5.
    const int bits = bitCount == 15 ? 16 : bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return {};
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width(), height = rgb.height();
    QList<QRgb> palette;
    QImage indexed;
    if (bits <= 8)
        indexed = ToIndexed(rgb, bits, palette);
    const bool bitfields = bitCount == 16;
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels at 24 bits need 15 bytes and
    // take 16. The 64-bit arithmetic keeps large images from overflowing before the size check
    // below.
    const qint64 stride = (static_cast<qint64>(width) * bits + 31) / 32 * 4;
    const qint64 paletteSize = static_cast<qint64>(palette.size()) * 4;
    // Pixels start after both headers, the three 4-byte masks if present, and four bytes per
    // palette entry. A 24-bit file has neither, so its offset is 54.
    const qint64 offset = kFileHeaderSize + kInfoHeaderSize + (bitfields ? 12 : 0) + paletteSize;
    const qint64 total = offset + stride * height;
    if (total > 0x7FFFFFFF)
        return {};
    // The zero fill matters: row padding is never written, and pixels of 1 and 4 bits are combined
    // into bytes that must start at 0.
    QByteArray out(static_cast<qsizetype>(total), '\0');
    char* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, static_cast<quint32>(total));
    Put32(p + 10, static_cast<quint32>(offset));
    char* h = p + kFileHeaderSize;
    Put32(h, kInfoHeaderSize);
    Put32(h + 4, static_cast<quint32>(width));
    Put32(h + 8, static_cast<quint32>(height));  // positive: rows bottom-up
    Put16(h + 12, 1);
    Put16(h + 14, static_cast<quint16>(bits));
    Put32(h + 16, bitfields ? kBiBitfields : kBiRgb);
    Put32(h + 20, static_cast<quint32>(stride * height));
    Put32(h + 24, kPixelsPerMetre);
    Put32(h + 28, kPixelsPerMetre);
    Put32(h + 32, static_cast<quint32>(palette.size()));
    Put32(h + 36, 0);
    char* q = h + kInfoHeaderSize;
    if (bitfields) {
        // Red, green and blue masks of the 5-6-5 layout; they must agree with the shifts used for
        // the pixels below.
        Put32(q, 0xF800);
        Put32(q + 4, 0x07E0);
        Put32(q + 8, 0x001F);
        q += 12;
    }
    for (QRgb c : palette) {
        q[0] = static_cast<char>(qBlue(c));
        q[1] = static_cast<char>(qGreen(c));
        q[2] = static_cast<char>(qRed(c));
        q[3] = 0;
        q += 4;
    }
    for (int y = 0; y < height; ++y) {
        // The image's top row goes to the end of the buffer, since a positive height means rows
        // are stored bottom-up.
        uchar* row = reinterpret_cast<uchar*>(p + offset + stride * (height - 1 - y));
        if (bits <= 8) {
            const uchar* src = indexed.constScanLine(y);
            if (bits == 8) {
                std::memcpy(row, src, static_cast<size_t>(width));
            } else {
                const int perByte = 8 / bits;
                for (int x = 0; x < width; ++x) {
                    // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by
                    // 4 and pixel 1 by 0; at 1 bit, pixel 0 is shifted by 7.
                    const int shift = 8 - bits * (x % perByte + 1);
                    row[x / perByte] |= static_cast<uchar>(src[x] << shift);
                }
            }
            continue;
        }
        const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb c = src[x];
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            switch (bits) {
            case 16: {
                // Low bits of each channel are cut off, not rounded. Pure red becomes 0xF800 in
                // 5-6-5 and 0x7C00 in 5-5-5.
                const quint16 v = bitfields
                    ? static_cast<quint16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                    : static_cast<quint16>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                Put16(reinterpret_cast<char*>(row + 2 * x), v);
                break;
            }
            case 24:
                row[3 * x] = static_cast<uchar>(b);
                row[3 * x + 1] = static_cast<uchar>(g);
                row[3 * x + 2] = static_cast<uchar>(r);
                break;
            default:  // 32: the fourth byte opaque for readers that take it as alpha
                row[4 * x] = static_cast<uchar>(b);
                row[4 * x + 1] = static_cast<uchar>(g);
                row[4 * x + 2] = static_cast<uchar>(r);
                row[4 * x + 3] = 0xFF;
                break;
            }
        }
    }
    return out;
}

#pragma once
// Windows bitmap files written by our own code, for the bitmap page export and for pictures other writers embed.
#include <QByteArray>
#include <QList>
#include <QRgb>

class QImage;

// The image as a whole BMP file (14-byte file header, 40-byte information header, palette, bottom-up rows) at 1, 4,
// 8, 15, 16, 24 or 32 bits per pixel; 15 and 16 are both 16-bit pixels, 5-5-5 and 5-6-5 (with bit fields). Palette
// formats take the nearest colour of a fixed palette (black and white at 1 bit, the 16 standard colours at 4 bits, a
// 6x6x6 cube with greys at 8 bits), or at 4 and 8 bits the image's own colours when they fit. Resolution 96 pixels per inch. Empty when the
// image is null or the depth is not one of these.
QByteArray ZezaImageToBMP(const QImage& image, int bitCount);

// The palette of at most `maxColors` entries that holds every colour of the image exactly (opaque RGB), or an
// empty list when the image has more colours.
QList<QRgb> ZezaExactPalette(const QImage& image, int maxColors);

#pragma once
// GIF files through giflib.
#include <QByteArray>

class QImage;

// The image as a GIF file of at most `maxColors` colours (2 to 256): black and white at 2, else the image's own
// colours when they fit, else giflib's quantizer. Empty when the image is null or too large for GIF.
QByteArray ZezaImageToGIF(const QImage& image, int maxColors);

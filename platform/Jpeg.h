#pragma once
// JPEG images through libjpeg, called directly: decoding for drawing pictures, encoding for the picture exports.
#include <QByteArray>
#include <QImage>

namespace Jpeg {

// The image a JPEG file holds (RGB32), or a null image when the bytes are not a readable JPEG.
QImage Decode(const QByteArray& bytes);
// The pixel size from the frame header without decoding; an invalid size when unreadable.
QSize ReadSize(const QByteArray& bytes);
// A baseline JPEG file of the image at quality 0-100; empty when the image is null.
QByteArray Encode(const QImage& image, int quality = 90);
// The same in one grey component and/or as a progressive file.
QByteArray Encode(const QImage& image, int quality, bool grayscale, bool progressive);

}  // namespace Jpeg

#pragma once
// Drawings saved by an office suite (tests/platform/metafiles: its EMF and WMF of our own drawing, and its own
// picture of it) and the measure our drawing of them is held to.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace SuitePictures {

inline QByteArray Bytes(const char* name)
{
    QFile file(QStringLiteral(METAFILE_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The suite's own picture of a drawing, on white.
inline QImage Theirs(const char* name = "drawing.png")
{
    const QImage png(QStringLiteral(METAFILE_FIXTURES "/") + QLatin1String(name));
    QImage white(png.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, png);
    return white;
}

// Colours told apart: one channel differs by more than a quarter.
inline bool Far(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) >
           64;
}

// The share of pixels of `ours` with no pixel of `theirs` within one pixel around that is near its colour: a
// shape missing or misplaced counts, a difference of anti-aliasing or of half a pixel does not.
inline double Differing(const QImage& ours, const QImage& theirs)
{
    const QImage a = ours.convertToFormat(QImage::Format_RGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_RGB32);
    if (a.isNull())
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    if (!b.valid(x + dx, y + dy))
                        continue;
                    near = !Far(p, b.pixel(x + dx, y + dy));
                }
            differing += near ? 0 : 1;
        }
    return double(differing) / (double(a.width()) * a.height());
}

// The share of pixels of `ours` whose colour is far from the pixel of `theirs` at the same place.
inline double Apart(const QImage& ours, const QImage& theirs)
{
    const QImage a = ours.convertToFormat(QImage::Format_RGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || a.size() != b.size())
        return 1.0;
    qint64 apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += Far(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
    return double(apart) / (double(a.width()) * a.height());
}

}  // namespace SuitePictures

/*
 * Keeps a list of pictures that share one size and draws them by index, as they are or as a shape
 * in one colour. What comes in passes through Fit, so the drawing code can rely on size and
 * premultiplied format. Methods that alter the list emit Changed once the new state is in place,
 * and skip the signal when they had nothing to do.
 */
#include "controls/ImgList.h"

#include <QColor>
#include <QPainter>

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), m_width(qMax(1, width)), m_height(qMax(1, height))
{
}

void TImageList::SetSize(int width, int height)
{
    width = qMax(1, width);
    height = qMax(1, height);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_images.clear();
    emit Changed();
}

QImage TImageList::Fit(const QImage& image) const
{
    QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (argb.size() != QSize(m_width, m_height))
        argb = argb.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return argb;
}

int TImageList::Add(const QImage& image)
{
    if (image.isNull())
        return -1;
    m_images.append(Fit(image));
    emit Changed();
    return Count() - 1;
}

int TImageList::AddMasked(const QImage& image, TColor maskColor)
{
    if (image.isNull())
        return -1;
    // Colours are compared unpremultiplied and without the alpha byte, so a half-transparent pixel
    // of the mask colour is cleared too.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    QRgb key;
    if (maskColor == clDefault) {
        key = masked.pixel(0, masked.height() - 1) & 0xFFFFFF;
    } else {
        const TColor c = ColorToRGB(maskColor);
        key = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    }
    for (int y = 0; y < masked.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    // Masking comes before Fit's scaling, and FastTransformation copies pixels without blending
    // them, so no mask colour bleeds into the edges.
    return Add(masked);
}

void TImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_images.removeAt(index);
    emit Changed();
}

void TImageList::Clear()
{
    if (m_images.isEmpty())
        return;
    m_images.clear();
    emit Changed();
}

QImage TImageList::Image(int index) const
{
    return index >= 0 && index < Count() ? m_images[index] : QImage();
}

void TImageList::Draw(QPainter& canvas, int x, int y, int index) const
{
    if (index >= 0 && index < Count())
        canvas.drawImage(x, y, m_images[index]);
}

void TImageList::DrawMask(QPainter& canvas, int x, int y, int index, const QColor& color) const
{
    if (index < 0 || index >= Count())
        return;
    QImage shape(m_images[index].size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.drawImage(0, 0, m_images[index]);
    // Keep the shape's coverage, take the colour.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the colour by the alpha already in shape: an opaque colour over a
    // half-transparent pixel comes out half transparent.
    p.fillRect(shape.rect(), color);
    p.end();
    canvas.drawImage(x, y, shape);
}

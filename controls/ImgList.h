#pragma once
// A list of same-sized images with transparency, drawn by index. Controls that show images from a list repaint
// when it changes (Changed) and forget it when it is destroyed.
#include "platform/Color.h"

#include <QImage>
#include <QList>
#include <QObject>

class QColor;
class QPainter;

class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(int width = 16, int height = 16, QObject* parent = nullptr);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // A new size drops every image.
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(m_images.size()); }

    // The image, drawn stretched to the list's size when it differs; its alpha is kept. Returns its index.
    int Add(const QImage& image);
    // The same, with every pixel of the mask colour left out; clDefault takes the colour of the bottom-left pixel.
    int AddMasked(const QImage& image, TColor maskColor);
    void Delete(int index);
    void Clear();

    // The image at the index (premultiplied ARGB), a null image outside the list.
    QImage Image(int index) const;
    // Draws the image with its top-left at (x, y); nothing outside the list.
    void Draw(QPainter& canvas, int x, int y, int index) const;
    // Draws the image's shape (every pixel that is not transparent) in one solid colour.
    void DrawMask(QPainter& canvas, int x, int y, int index, const QColor& color) const;

signals:
    void Changed();

private:
    QImage Fit(const QImage& image) const;

    int m_width;
    int m_height;
    QList<QImage> m_images;
};

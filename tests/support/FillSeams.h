#pragma once
// Where a filled shape's fill and its outline fail to meet, on a white picture: white left between them, and fill
// reaching past its outline.
#include <QImage>
#include <QPoint>
#include <QRgb>

#include <functional>
#include <vector>

namespace TestSupport {

struct FillSeams {
    int enclosed = 0;   // white pixels beside the fill that no white path reaches from the picture's border
    int uncovered = 0;  // fill pixels beside white that a white path reaches from the border
};

// `isFill` tells a fill's colour from an outline's (and a text's); every other colour but white is taken for an
// outline. Paths and sides are counted four-connected: a one-pixel line closes its side by corners.
inline FillSeams SeamsOf(const QImage& picture, const std::function<bool(QRgb)>& isFill)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    const auto white = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu; };
    std::vector<char> outside(size_t(w) * h, 0);
    std::vector<QPoint> todo;
    const auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || outside[size_t(y) * w + x] || !white(x, y))
            return;
        outside[size_t(y) * w + x] = 1;
        todo.emplace_back(x, y);
    };
    for (int x = 0; x < w; ++x) {
        reach(x, 0);
        reach(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        reach(0, y);
        reach(w - 1, y);
    }
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        reach(p.x() + 1, p.y());
        reach(p.x() - 1, p.y());
        reach(p.x(), p.y() + 1);
        reach(p.x(), p.y() - 1);
    }
    FillSeams seams;
    const QPoint around[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool fill = isFill(image.pixel(x, y) | 0xFF000000u);
            const bool inner = white(x, y) && !outside[size_t(y) * w + x];
            if (!fill && !inner)
                continue;
            bool touches = false;
            for (const QPoint& d : around) {
                const int nx = x + d.x(), ny = y + d.y();
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                if (fill && white(nx, ny) && outside[size_t(ny) * w + nx])
                    touches = true;
                if (inner && isFill(image.pixel(nx, ny) | 0xFF000000u))
                    touches = true;
            }
            if (touches)
                ++(fill ? seams.uncovered : seams.enclosed);
        }
    return seams;
}

}  // namespace TestSupport

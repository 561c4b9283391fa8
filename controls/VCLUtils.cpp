/*
 * Stateless drawing and window helpers: callers pass an open painter, a rectangle or a widget, and
 * the result depends on those arguments plus the painter's current font, brush and layout
 * direction, so set these first. Short forms fill in defaults and pass on to one worker: grid text
 * ends in DrawTextInRect, embossing in MakeDisabledBitmapEx and masked drawing in
 * StretchBitmapMasked. Bitmap code resolves a TColor to RGB before comparing pixels and ignores
 * the alpha byte. Painter settings changed along the way, such as clip, composition mode and
 * smoothing, are put back before returning.
 */
#include "controls/VCLUtils.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/ui/Beep.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTextOption>
#include <QWidget>

#include <cstdlib>

namespace {

// ColorToRGB comes first so that system colours such as clBtnFace become real channel values. qRgb
// sets alpha to 255, which is why pixel comparisons mask with 0xFFFFFF.
QRgb RgbOf(TColor color)
{
    const TColor c = ColorToRGB(color);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

bool IsMono(const QImage& image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

}  // namespace

void SystemBeep()
{
    Beeps::MessageBeep();
}

TColor PaletteRelativeColor(TColor color)
{
    return ColorToRGB(color) | 0x02000000;
}

void DiscardMessage(QObject* receiver, QEvent::Type type)
{
    // Only events already waiting in the queue are dropped; later posts still arrive. Qt takes a
    // null receiver to mean all objects, so pass a real one unless that is wanted.
    QCoreApplication::removePostedEvents(receiver, type);
}

void KeepRectOnScreen(QRect& rect, const QRect& screen)
{
    // x + width is used because QRect::right() is one less. The left test must follow this one: on
    // a screen 1920 wide, a rectangle 2000 wide is moved to -80 here and then to 0, so its left
    // edge stays reachable.
    if (rect.x() + rect.width() > screen.x() + screen.width())
        rect.moveLeft(screen.x() + screen.width() - rect.width());
    if (rect.x() < screen.x())
        rect.moveLeft(screen.x());
    if (rect.y() + rect.height() > screen.y() + screen.height())
        rect.moveTop(screen.y() + screen.height() - rect.height());
    if (rect.y() < screen.y())
        rect.moveTop(screen.y());
}

void KeepRectOnScreen(QRect& rect)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        KeepRectOnScreen(rect, screen->geometry());
}

void CenterWindowOnScreen(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    // The offset goes negative for a window larger than its screen: 2000 on 1920 gives -40.
    // KeepRectOnScreen then brings it back to the screen's left or top edge.
    QRect r(QPoint(s.x() + (s.width() - window->width()) / 2, s.y() + (s.height() - window->height()) / 2),
            window->size());
    KeepRectOnScreen(r, s);
    window->move(r.topLeft());
}

bool AppHasActiveWindow()
{
    return QApplication::activeWindow() != nullptr;
}

QString ShortenText(const QString& text, const QFontMetrics& metrics, int width)
{
    QString result = text;
    const int len = static_cast<int>(text.size());
    // Each round cuts from the original text, not from the last result, so the dots never pile up.
    // The first round already drops two characters: "abcdef" becomes "abcd...", then "abc...",
    // down to "...". qMax keeps the count from going negative in the last round, and the bare dots
    // are returned even if they are wider than the width.
    for (int i = 1; i <= len && metrics.horizontalAdvance(result) > width; ++i)
        result = text.left(qMax(0, len - i - 1)) + QLatin1String("...");
    return result;
}

QString ShortenText(const QString& text, const QPainter& canvas, int width)
{
    return ShortenText(text, canvas.fontMetrics(), width);
}

void* AllocZeroedBlock(qsizetype size)
{
    // The block comes from calloc, so it must be released with FreeZeroedBlock or free, not
    // delete.
    return size > 0 ? std::calloc(static_cast<size_t>(size), 1) : nullptr;
}

void FreeZeroedBlock(void*& block)
{
    // Clearing the caller's pointer makes a second call on the same variable do nothing.
    if (block) {
        std::free(block);
        block = nullptr;
    }
}

QImage MakeDisabledBitmapEx(const QImage& bitmap, TColor outline, TColor back, TColor highlight, TColor shadow,
                            bool drawHighlight)
{
    if (bitmap.isNull())
        return {};
    // A monochrome source is read as black on white, as it would be drawn.
    const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb outlineRgb = RgbOf(outline);
    QImage result(source.size(), QImage::Format_RGB32);
    result.fill(RgbOf(back));
    const int w = source.width();
    const int h = source.height();
    const QRgb hi = RgbOf(highlight);
    const QRgb sh = RgbOf(shadow);
    // The highlight goes in before the shadow so that the shadow wins where they overlap. For a
    // 2x2 outline block at (0,0) in a 3x3 bitmap, the highlight fills (1,1) to (2,2), then the
    // shadow covers (1,1) again.
    if (drawHighlight) {
        // The last row and column are skipped as sources because their highlight would land
        // outside the result.
        for (int y = 0; y + 1 < h; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y + 1));
            for (int x = 0; x + 1 < w; ++x)
                if ((in[x] & 0xFFFFFF) == (outlineRgb & 0xFFFFFF))
                    out[x + 1] = hi;
        }
    }
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x)
            if ((in[x] & 0xFFFFFF) == (outlineRgb & 0xFFFFFF))
                out[x] = sh;
    }
    return result;
}

QImage MakeDisabledBitmap(const QImage& bitmap, TColor outline)
{
    return MakeDisabledBitmapEx(bitmap, outline, clBtnFace, clBtnHighlight, clBtnShadow, true);
}

void StretchBitmapMasked(QPainter& canvas, const QImage& bitmap, TColor transparent, int dstX, int dstY, int dstW,
                         int dstH, int srcX, int srcY, int srcW, int srcH)
{
    if (bitmap.isNull())
        return;
    if (dstW < 1)
        dstW = bitmap.width();
    if (dstH < 1)
        dstH = bitmap.height();
    // One missing source size discards the whole source rectangle, offsets included, so a caller
    // can't keep srcX while leaving srcW at 0.
    if (srcW < 1 || srcH < 1) {
        srcX = srcY = 0;
        srcW = bitmap.width();
        srcH = bitmap.height();
    }
    const QRect target(dstX, dstY, dstW, dstH);
    const QRect source(srcX, srcY, srcW, srcH);
    const bool smooth = canvas.testRenderHint(QPainter::SmoothPixmapTransform);
    // Besides keeping pixels sharp, this stops stretching from blending the masked pixels into the
    // edges of the visible ones.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (transparent == clNone) {
        canvas.drawImage(target, bitmap, source);
    } else {
        // Masking works on a converted copy, so the caller's bitmap is unchanged and the pixels
        // have an alpha channel to clear.
        QImage part = bitmap.copy(source).convertToFormat(QImage::Format_ARGB32);
        QRgb key;
        // A monochrome bitmap is tested first, so the colour passed in does not matter for it. The
        // clDefault key is read from the whole bitmap rather than the part drawn, so all cells of
        // a glyph strip share one key.
        if (IsMono(bitmap))
            key = qRgb(255, 255, 255);
        else if (transparent == clDefault)
            key = bitmap.pixel(0, bitmap.height() - 1);
        else
            key = RgbOf(transparent);
        key &= 0xFFFFFF;
        for (int y = 0; y < part.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
        canvas.drawImage(target, part);
    }
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void DrawBitmapMasked(QPainter& canvas, int x, int y, const QImage& bitmap, TColor transparent)
{
    StretchBitmapMasked(canvas, bitmap, transparent, x, y, bitmap.width(), bitmap.height(), 0, 0, bitmap.width(),
                        bitmap.height());
}

void PaintParentBackground(QWidget* control, QPainter& canvas)
{
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    // The area is in the parent's coordinates, and subtracting the control's position turns it
    // into the control's own. A control at x = -5 has an area starting at 0, so painting starts at
    // 5.
    const QRect area = control->geometry() & parent->rect();
    // The parent alone, then every earlier sibling that shows under the control.
    parent->render(&canvas, area.topLeft() - control->pos(), QRegion(area), QWidget::DrawWindowBackground);
    // Qt keeps child widgets in stacking order, bottom first. Siblings after the control lie above
    // it, so the loop stops there.
    for (QObject* child : parent->children()) {
        if (child == control)
            break;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (!sibling || sibling->isWindow() || !sibling->isVisible() || !sibling->geometry().intersects(area))
            continue;
        const QRect part = sibling->geometry() & area;
        // The region has to be in the sibling's own coordinates, while the target offset is in the
        // control's.
        sibling->render(&canvas, part.topLeft() - control->pos(), QRegion(part.translated(-sibling->pos())),
                        QWidget::DrawChildren);
    }
}

TTextPath DrawTextInRect(QPainter& canvas, const QRect& rect, int dx, int dy, const QString& text,
                         TAlignment alignment, bool wordWrap, bool rightToLeft)
{
    const bool hasBreak = text.contains(u'\r') || text.contains(u'\n');
    // A right-to-left canvas mirrors the alignment of text that does not read right to left itself.
    if (canvas.layoutDirection() == Qt::RightToLeft && !rightToLeft) {
        if (alignment == taLeftJustify)
            alignment = taRightJustify;
        else if (alignment == taRightJustify)
            alignment = taLeftJustify;
    }
    canvas.save();
    // Intersecting keeps a clip the caller has already set, so text can't spill out of a partial
    // repaint.
    canvas.setClipRect(rect, Qt::IntersectClip);
    // With Qt::NoBrush the background stays, which lets text be drawn over an existing picture.
    if (canvas.brush().style() != Qt::NoBrush)
        canvas.fillRect(rect, canvas.brush().color());
    TTextPath path;
    if (!wordWrap && !hasBreak) {
        const int tw = canvas.fontMetrics().horizontalAdvance(text);
        int x = rect.x() + dx;
        // dx applies to left-aligned text only. In a rectangle at 0 that is 100 wide, text 40 wide
        // starts at 57 when right-aligned and at 30 when centred; centred text 140 wide starts at
        // -20 and is clipped at both ends.
        if (alignment == taRightJustify)
            x = rect.x() + rect.width() - tw - 3;
        else if (alignment == taCenter)
            x = rect.x() + (rect.width() >> 1) - (tw >> 1);
        canvas.drawText(QRect(x, rect.y() + dy, qMax(tw, 1) + 1, canvas.fontMetrics().height()),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        path = TTextPath::Direct;
    } else {
        QString laid = text;
        // Pairs are replaced before lone carriage returns; the other way round, "\r\n" would
        // become two line breaks.
        laid.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        laid.replace(u'\r', u'\n');
        QTextOption option;
        option.setAlignment((alignment == taRightJustify ? Qt::AlignRight
                             : alignment == taCenter    ? Qt::AlignHCenter
                                                        : Qt::AlignLeft) |
                            Qt::AlignTop);
        option.setWrapMode(wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        if (rightToLeft)
            option.setTextDirection(Qt::RightToLeft);
        // The offsets shrink the box from the left and top, and one more pixel is kept free at the
        // right and bottom: 100x20 with offsets 2 and 3 leaves 97x16.
        const QRectF box(rect.x() + dx, rect.y() + dy, rect.width() - 1 - dx, rect.height() - 1 - dy);
        canvas.drawText(box, laid, option);
        path = TTextPath::Buffered;
    }
    canvas.restore();
    return path;
}

int GridCellTextTop(TVertAlignment vertAlignment, int cellHeight, int lineHeight)
{
    // The lower limits keep the top of the text visible when the line is taller than the cell. A
    // cell of 20 with a line of 14 gives 3 centred and 6 at the bottom; a cell of 10 gives 1 and
    // 2.
    switch (vertAlignment) {
    case vaCenter: return qMax(1, (cellHeight - lineHeight) / 2);
    case vaBottomJustify: return qMax(2, cellHeight - lineHeight);
    case vaTopJustify: break;
    }
    return 2;
}

TTextPath DrawGridCellTextEx(QPainter& canvas, int /*col*/, int /*row*/, const QString& text, const QRect& rect,
                             TAlignment alignment, TVertAlignment vertAlignment, bool wordWrap, bool rightToLeft)
{
    // The line height comes from the painter's current font, so select the cell's font before
    // calling.
    const int dy = GridCellTextTop(vertAlignment, rect.height(), canvas.fontMetrics().height());
    return DrawTextInRect(canvas, rect, 2, dy, text, alignment, wordWrap, rightToLeft);
}

TTextPath DrawGridCellText(QPainter& canvas, int col, int row, const QString& text, const QRect& rect,
                           TAlignment alignment, TVertAlignment vertAlignment, bool rightToLeft)
{
    return DrawGridCellTextEx(canvas, col, row, text, rect, alignment, vertAlignment, alignment == taCenter,
                              rightToLeft);
}

void ApplicationHandleException(const std::exception& error)
{
    MessageBoxes::Request request;
    request.caption = QGuiApplication::applicationDisplayName();
    // The program's own Exception carries its message as a QString; for other exceptions what() is
    // decoded as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&error);
    request.text = own ? own->Message() : QString::fromUtf8(error.what());
    request.icon = MessageBoxes::Icon::Error;
    request.buttons = {MessageBoxes::mrOk};
    MessageBoxes::Show(request);
}

QString AlignName(TAlign align)
{
    // Indexed by the enum's value, so the order must match TAlign. A value cast from outside the
    // range gives a null string.
    static const char* const names[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
    const int i = static_cast<int>(align);
    return i >= 0 && i <= alClient ? QString::fromLatin1(names[i]) : QString();
}

bool AlignFromName(const QString& name, TAlign* align)
{
    // Names are matched without regard to case through AlignName, so both directions share one
    // table. When nothing matches, *align keeps its old value.
    for (int i = alNone; i <= alClient; ++i)
        if (name.compare(AlignName(static_cast<TAlign>(i)), Qt::CaseInsensitive) == 0) {
            *align = static_cast<TAlign>(i);
            return true;
        }
    return false;
}

void Frame3D(QPainter& canvas, QRect& rect, TColor topLeft, TColor bottomRight, int width, const QPalette* palette)
{
    const QColor tl = ColorToQColor(topLeft, palette);
    const QColor br = ColorToQColor(bottomRight, palette);
    // Each pass draws one ring and shrinks the caller's rectangle, stopping early once it is
    // empty. In a 10x6 rectangle at (0,0) the top line covers x 0 to 8 and the left line y 0 to 4,
    // leaving the top-right and bottom-left corners to the second colour.
    for (; width > 0 && rect.width() > 0 && rect.height() > 0; --width) {
        const QRect& r = rect;
        canvas.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), tl);
        canvas.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), tl);
        canvas.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
        canvas.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
        rect.adjust(1, 1, -1, -1);
    }
}

QRect DrawEdgeBorder(QPainter& canvas, const QRect& rect, TEdgeBorder edge, const QPalette* palette)
{
    // Rows follow the order of TEdgeBorder; the first colour is for the top and left, the second
    // for the bottom and right. Passing the returned rectangle to a second call nests an inner
    // edge inside an outer one.
    static const TColor colors[4][2] = {
        {cl3DLight, cl3DDkShadow},     // raised outer
        {clBtnHighlight, clBtnShadow}, // raised inner
        {clBtnShadow, clBtnHighlight}, // sunken outer
        {cl3DDkShadow, cl3DLight},     // sunken inner
    };
    QRect r = rect;
    Frame3D(canvas, r, colors[edge][0], colors[edge][1], 1, palette);
    return r;
}

void DrawFocusRectangle(QPainter& canvas, const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    canvas.save();
    // Every second pixel inverted, as the system draws it: visible on any background.
    canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor on(255, 255, 255);
    // One counter runs around all four sides, so the dots keep alternating past the corners. Each
    // side starts one pixel after the last ended; with at least two pixels each way no pixel is
    // inverted twice. A 4x3 rectangle visits 4 + 2 + 3 + 1 = 10 pixels and inverts 5.
    int n = 0;
    auto dot = [&](int x, int y) {
        if ((n++ & 1) == 0)
            canvas.fillRect(QRect(x, y, 1, 1), on);
    };
    for (int x = rect.left(); x <= rect.right(); ++x)
        dot(x, rect.top());
    for (int y = rect.top() + 1; y <= rect.bottom(); ++y)
        dot(rect.right(), y);
    for (int x = rect.right() - 1; x >= rect.left(); --x)
        dot(x, rect.bottom());
    for (int y = rect.bottom() - 1; y > rect.top(); --y)
        dot(rect.left(), y);
    canvas.restore();
}

QChar CaptionAccelerator(const QString& caption)
{
    // Stopping one short of the end ignores a trailing '&' and keeps the look-ahead in range.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        // Both characters of "&&" are skipped, so the second can't be taken for a marker: "A &&
        // &b" gives 'B'.
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

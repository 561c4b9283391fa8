/*
 * Calls the control helpers with small fixed inputs and checks what they return or draw. The
 * drawing tests paint into an in-memory QImage and then read single pixels back, so their
 * backgrounds are chosen to make an unpainted area differ from a correct result. Text limits are
 * measured with the same font the helper receives, not written down as numbers. Each test builds
 * its own images, painters and widgets, so none relies on another having run.
 */
#include "controls/MaxMin.h"
#include "controls/VCLUtils.h"
#include "tests/controls/ControlsFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using VclUtilsTest = ControlsTest;

// The size is set in pixels, so text widths don't vary with the screen's DPI as a point size
// would.
QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

TEST_F(VclUtilsTest, ShortenText)
{
    const QFontMetrics fm(TestFont());
    const QString text = QStringLiteral("Valutazione intermedia");
    // The limit is inclusive: text exactly as wide as the space comes back whole.
    EXPECT_EQ(ShortenText(text, fm, fm.horizontalAdvance(text)), text);
    // The dots are returned even when they don't fit, so a result can be wider than the limit;
    // only empty text stays empty.
    EXPECT_EQ(ShortenText(text, fm, 0), QStringLiteral("..."));
    EXPECT_EQ(ShortenText(QString(), fm, 0), QString());

    const int width = fm.horizontalAdvance(QStringLiteral("Valutazione..."));
    const QString shortened = ShortenText(text, fm, width);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("..."))) << shortened.toStdString();
    EXPECT_LE(fm.horizontalAdvance(shortened), width);
    // The longest such prefix: one character more no longer fits.
    const QString prefix = shortened.chopped(3);
    EXPECT_GT(fm.horizontalAdvance(text.left(prefix.size() + 1) + QStringLiteral("...")), width);
}

TEST_F(VclUtilsTest, KeepRectOnScreen)
{
    const QRect screen(0, 0, 800, 600);
    struct Case {
        QRect in;
        QRect out;
    };
    // In the second case the right edge is 750 + 100 = 850, 50 past the screen, so x becomes 700;
    // the bottom is 630, 30 past, so y becomes 550. The size is never changed.
    const Case cases[] = {
        {QRect(10, 10, 100, 50), QRect(10, 10, 100, 50)},
        {QRect(750, 580, 100, 50), QRect(700, 550, 100, 50)},
        {QRect(-30, -5, 100, 50), QRect(0, 0, 100, 50)},
        {QRect(100, 100, 1000, 700), QRect(0, 0, 1000, 700)},  // larger than the screen: left and top edges
    };
    for (const Case& c : cases) {
        QRect r = c.in;
        // The rectangle is moved in place, hence the copy of the constant case.
        KeepRectOnScreen(r, screen);
        EXPECT_EQ(r, c.out);
    }
}

TEST_F(VclUtilsTest, MaxMinAndBlocks)
{
    EXPECT_EQ(Max(-3, 2), 2);
    EXPECT_EQ(Min(-3, 2), -3);
    EXPECT_EQ(AllocZeroedBlock(0), nullptr);
    EXPECT_EQ(AllocZeroedBlock(-4), nullptr);
    void* block = AllocZeroedBlock(16);
    // Stops the test here on null, before the bytes are read through the pointer.
    ASSERT_NE(block, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0);
    // The caller's pointer is reset as well, which is what lets the second call below find nothing
    // to free.
    FreeZeroedBlock(block);
    EXPECT_EQ(block, nullptr);
    FreeZeroedBlock(block);  // nothing to free
    // The high byte becomes 2 while red stays in the low byte, as colours are stored blue, green,
    // red from high to low.
    EXPECT_EQ(PaletteRelativeColor(clRed), 0x020000FF);
}

TEST_F(VclUtilsTest, CellTextPaths)
{
    QImage image(200, 60, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(TestFont());
    p.setBrush(QColor(Qt::white));
    const QRect cell(0, 0, 200, 60);
    // The returned path is the only thing checked, so the image needs no initial fill. One line
    // without wrapping is drawn directly; a carriage return or the wrap flag alone is enough to go
    // through the buffer.
    EXPECT_EQ(DrawTextInRect(p, cell, 2, 2, QStringLiteral("uno"), taLeftJustify, false), TTextPath::Direct);
    EXPECT_EQ(DrawTextInRect(p, cell, 2, 2, QStringLiteral("uno\rdue"), taLeftJustify, false), TTextPath::Buffered);
    EXPECT_EQ(DrawTextInRect(p, cell, 2, 2, QStringLiteral("uno"), taLeftJustify, true), TTextPath::Buffered);
    // A grid cell wraps exactly when centred.
    EXPECT_EQ(DrawGridCellText(p, 0, 0, QStringLiteral("uno"), cell, taCenter, vaCenter), TTextPath::Buffered);
    // Vertical centring doesn't cause wrapping; only the horizontal alignment differs from the
    // call above.
    EXPECT_EQ(DrawGridCellText(p, 0, 0, QStringLiteral("uno"), cell, taLeftJustify, vaCenter), TTextPath::Direct);
    EXPECT_EQ(DrawGridCellText(p, 0, 0, QStringLiteral("uno"), cell, taRightJustify, vaTopJustify),
              TTextPath::Direct);
}

TEST_F(VclUtilsTest, CellTextOffsets)
{
    EXPECT_EQ(GridCellTextTop(vaTopJustify, 40, 14), 2);
    // Half of the spare height: (40 - 14) / 2 = 13.
    EXPECT_EQ(GridCellTextTop(vaCenter, 40, 14), 13);
    // Text taller than the cell would start at -2; it starts at 1 instead, so its top stays
    // visible.
    EXPECT_EQ(GridCellTextTop(vaCenter, 10, 14), 1);
    EXPECT_EQ(GridCellTextTop(vaBottomJustify, 40, 14), 26);
    // 10 - 14 would give -4; the lower limit here is 2, not the 1 used for centring.
    EXPECT_EQ(GridCellTextTop(vaBottomJustify, 10, 14), 2);
}

// The column of the leftmost dark pixel in the image, -1 when there is none.
int FirstInkColumn(const QImage& image)
{
    // Columns form the outer loop, so the first dark pixel found is the leftmost one, whatever its
    // row.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

TEST_F(VclUtilsTest, CellTextAlignmentAndBackground)
{
    const QRect cell(0, 0, 200, 30);
    auto draw = [&](TAlignment alignment) {
        QImage image(200, 30, QImage::Format_RGB32);
        // Red has a grey value of 87, below the 128 limit of FirstInkColumn, so a cell left
        // unfilled would count as ink at column 0 and fail the centre and right checks.
        image.fill(Qt::red);
        QPainter p(&image);
        p.setFont(TestFont());
        p.setPen(Qt::black);
        p.setBrush(QColor(Qt::white));
        DrawTextInRect(p, cell, 2, 2, QStringLiteral("I"), alignment, false);
        return image;
    };
    const QImage left = draw(taLeftJustify);
    EXPECT_EQ(left.pixel(199, 29), qRgb(255, 255, 255));  // the cell is filled with the brush
    const int l = FirstInkColumn(left);
    const int c = FirstInkColumn(draw(taCenter));
    const int r = FirstInkColumn(draw(taRightJustify));
    // Ranges instead of exact columns leave room for the glyph's own margins and smoothing: a
    // narrow letter sits near 100 when centred and just before 198 when right aligned.
    EXPECT_LT(l, 10);
    EXPECT_GT(c, 90);
    EXPECT_LT(c, 110);
    EXPECT_GT(r, 180);
}

TEST_F(VclUtilsTest, MaskedBitmapLeavesTheTransparentColourOut)
{
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(qRgb(0, 255, 0));
    bitmap.setPixel(1, 1, qRgb(0, 0, 255));
    bitmap.setPixel(0, 3, qRgb(0, 255, 0));  // bottom-left: the clDefault colour

    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(qRgb(255, 0, 0));
    QPainter p(&target);
    DrawBitmapMasked(p, 0, 0, bitmap, clDefault);
    // Stretched to twice the size without smoothing.
    StretchBitmapMasked(p, bitmap, RGBColor(0, 255, 0), 4, 0, 8, 8, 0, 0, 0, 0);
    p.end();
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 0, 255));
    // Source pixel (1, 1) doubles to columns 2 to 3 and rows 2 to 3, then shifts right by 4, so
    // (6, 2) and (7, 3) are opposite corners of the blue square.
    EXPECT_EQ(target.pixel(6, 2), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(7, 3), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(5, 5), qRgb(255, 0, 0));

    QImage plain(4, 4, QImage::Format_RGB32);
    plain.fill(qRgb(255, 0, 0));
    QPainter q(&plain);
    // With clNone no colour is left out, so the green pixels are copied too.
    DrawBitmapMasked(q, 0, 0, bitmap, clNone);
    q.end();
    EXPECT_EQ(plain.pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(VclUtilsTest, DisabledBitmapIsEmbossed)
{
    QImage bitmap(3, 3, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 255, 255));
    bitmap.setPixel(0, 0, qRgb(0, 0, 0));
    // Black marks the outline; silver, white and gray are the back, highlight and shadow colours.
    // The white source pixels aren't kept: (2, 2) turns silver.
    const QImage result = MakeDisabledBitmapEx(bitmap, clBlack, clSilver, clWhite, clGray, true);
    ASSERT_EQ(result.size(), bitmap.size());
    // The alpha byte is masked off, so the comparison covers colour only.
    EXPECT_EQ(result.pixel(0, 0) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF);  // shadow on the outline pixel
    EXPECT_EQ(result.pixel(1, 1) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);  // highlight one down and right
    EXPECT_EQ(result.pixel(2, 2) & 0xFFFFFF, qRgb(192, 192, 192) & 0xFFFFFF);  // every other pixel: back colour
    const QImage flat = MakeDisabledBitmapEx(bitmap, clBlack, clSilver, clWhite, clGray, false);
    // Without the highlight, the same pixel falls back to the back colour.
    EXPECT_EQ(flat.pixel(1, 1) & 0xFFFFFF, qRgb(192, 192, 192) & 0xFFFFFF);
}

// Fills itself with one colour, so a pixel tells which widget painted it.
class Painted : public QWidget {
public:
    using QWidget::QWidget;
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), color);
    }
};

TEST_F(VclUtilsTest, ParentBackgroundShowsParentAndEarlierSiblings)
{
    Painted parent;
    parent.color = Qt::blue;
    parent.resize(100, 100);
    // Children are declared after the parent so that they are destroyed first; a parent still
    // holding them would delete objects that live on the stack.
    Painted sibling(&parent);
    sibling.color = Qt::green;
    sibling.setGeometry(0, 0, 15, 100);
    // Created after the sibling, so it is stacked above it. It starts at x 10 and the sibling ends
    // before x 15, so they overlap in the control's first five columns.
    QWidget control(&parent);
    control.setGeometry(10, 10, 20, 20);
    parent.show();

    QImage image(20, 20, QImage::Format_RGB32);
    // Black is neither widget's colour, so pixels left unpainted fail the checks.
    image.fill(Qt::black);
    QPainter p(&image);
    PaintParentBackground(&control, p);
    p.end();
    EXPECT_EQ(image.pixel(2, 10), QColor(Qt::green).rgb());   // the sibling, x 12 in the parent
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::blue).rgb());   // the parent
}

}  // namespace

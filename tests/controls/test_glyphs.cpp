/*
 * Checks how a button glyph turns a strip bitmap into the pictures and positions a button needs.
 * SetGlyph() takes the strip and settles cell count and transparent colour; asking for a state
 * then yields its own cell or a variant worked out from the first one. Variants are kept in lists
 * that glyphs of equal cell size share through a common cache, so one glyph's DropGlyphs() must
 * leave the others' entries alone. Layout is tested apart from drawing, with positions computed
 * from font metrics. The strips are painted in code, so each expected pixel can be traced.
 */
#include "controls/RXCtrls.h"
#include "tests/controls/ControlsFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using GlyphTest = ControlsTest;

// A strip of cells: magenta background (bottom-left pixel), a black dot and a red dot per cell.
QImage Strip(int cells, int size = 16)
{
    // Cells lie side by side, each as wide as it is high: three cells of 16 give 48 x 16.
    QImage image(cells * size, size, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    for (int c = 0; c < cells; ++c) {
        // The dots sit at (4, 4) and (8, 8) of each cell, far enough apart that the emboss of one,
        // a pixel further right and down, does not touch the other.
        image.setPixel(c * size + 4, 4, qRgb(0, 0, 0));
        image.setPixel(c * size + 8, 8, qRgb(200, 0, 0));
    }
    return image;
}

TEST_F(GlyphTest, CellCountFromTheBitmap)
{
    struct Case {
        int width, height, numGlyphs;
    };
    // The count is width divided by height: 64 / 16 is 4 and 80 / 16 is 5. Seven cells, or a width
    // such as 50 that does not divide evenly, make the whole bitmap one glyph.
    const Case cases[] = {{64, 16, 4}, {112, 16, 1}, {80, 16, 5}, {16, 16, 1}, {50, 16, 1}};
    for (const Case& c : cases) {
        TRxButtonGlyph glyph;
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        glyph.SetGlyph(image);
        EXPECT_EQ(glyph.NumGlyphs(), c.numGlyphs) << c.width << "x" << c.height;
    }
}

TEST_F(GlyphTest, TransparentColourIsTheBottomLeftPixel)
{
    TRxButtonGlyph glyph;
    // Magenta is the colour before a bitmap has been set.
    EXPECT_EQ(glyph.TransparentColor(), RGBColor(255, 0, 255));
    QImage image = Strip(1);
    // Row 15 is the last of the 16 rows, so this is the bottom-left pixel.
    image.setPixel(0, 15, qRgb(0, 128, 0));
    glyph.SetGlyph(image);
    EXPECT_EQ(glyph.TransparentColor(), RGBColor(0, 128, 0));
}

TEST_F(GlyphTest, GreyLevels)
{
    const QRgb transparent = qRgb(255, 0, 255);
    const QRgb face = qRgb(240, 240, 240);
    struct Case {
        QRgb in;
        int level;  // -1: unchanged
    };
    // The weights 77, 150 and 29 add up to 256, so the shift by 8 keeps white at 255. For (10, 20,
    // 30) the sum is 770 + 3000 + 870 = 4640, which gives level 18. The transparent and the face
    // colour come back unchanged.
    const Case cases[] = {
        {qRgb(255, 0, 0), (77 * 255) >> 8},
        {qRgb(0, 255, 0), (150 * 255) >> 8},
        {qRgb(0, 0, 255), (29 * 255) >> 8},
        {qRgb(255, 255, 255), (256 * 255) >> 8},
        {qRgb(10, 20, 30), (77 * 10 + 150 * 20 + 29 * 30) >> 8},
        {transparent, -1},
        {face, -1},
    };
    for (const Case& c : cases) {
        const QRgb out = TRxButtonGlyph::GrayColor(c.in, transparent, face);
        if (c.level < 0)
            EXPECT_EQ(out, c.in);
        else
            EXPECT_EQ(out, qRgb(c.level, c.level, c.level)) << std::hex << c.in;
    }
}

TEST_F(GlyphTest, VariantsOfASingleCell)
{
    TRxButtonGlyph glyph;
    glyph.SetGlyph(Strip(1));
    const QImage up = glyph.StateGlyph(rbsUp).toImage();
    const QImage disabled = glyph.StateGlyph(rbsDisabled).toImage();
    const QImage inactive = glyph.StateGlyph(rbsInactive).toImage();
    // Up: the cell as drawn, magenta left out.
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0);
    // The mask drops the alpha byte, so the colours alone are compared.
    EXPECT_EQ(up.pixel(8, 8) & 0xFFFFFF, qRgb(200, 0, 0) & 0xFFFFFF);
    // Disabled: every drawn pixel, black or red, is embossed; the rest is face colour, left out.
    const QRgb shadow = ColorToQColor(clBtnShadow).rgb();
    const QRgb highlight = ColorToQColor(clBtnHighlight).rgb();
    // The shadow colour falls on the drawn pixel itself and the highlight one pixel right and
    // down, so (4, 4) is echoed at (5, 5).
    EXPECT_EQ(disabled.pixel(4, 4) & 0xFFFFFF, shadow & 0xFFFFFF);
    EXPECT_EQ(disabled.pixel(5, 5) & 0xFFFFFF, highlight & 0xFFFFFF);
    EXPECT_EQ(disabled.pixel(8, 8) & 0xFFFFFF, shadow & 0xFFFFFF);
    EXPECT_EQ(disabled.pixel(9, 9) & 0xFFFFFF, highlight & 0xFFFFFF);
    EXPECT_EQ(qAlpha(disabled.pixel(12, 12)), 0);
    // Inactive: grey, transparent colour still left out.
    const int level = (77 * 200) >> 8;
    // Red 200 alone gives 77 * 200 = 15400, shifted to level 60.
    EXPECT_EQ(inactive.pixel(8, 8) & 0xFFFFFF, qRgb(level, level, level) & 0xFFFFFF);
    EXPECT_EQ(qAlpha(inactive.pixel(0, 0)), 0);
    // Down with fewer than three cells is the up variant.
    EXPECT_EQ(glyph.StateGlyphIndex(rbsDown), glyph.StateGlyphIndex(rbsUp));
}

TEST_F(GlyphTest, VariantsFromTheirOwnCells)
{
    QImage strip = Strip(5);
    // Marks each cell with its own red, 0, 40, 80, 120 and 160, so the picture shows which cell it
    // came from.
    for (int c = 0; c < 5; ++c)
        strip.setPixel(c * 16 + 2, 2, qRgb(c * 40, 1, 1));
    TRxButtonGlyph glyph;
    glyph.SetGlyph(strip);
    ASSERT_EQ(glyph.NumGlyphs(), 5);
    // The state's number is the index of its cell, so state 2 must show red 80.
    for (int state = rbsUp; state <= rbsInactive; ++state)
        EXPECT_EQ(glyph.StateGlyph(state).toImage().pixel(2, 2) & 0xFFFFFF, qRgb(state * 40, 1, 1) & 0xFFFFFF)
            << "state " << state;
}

TEST_F(GlyphTest, ListsAreSharedByCellSizeAndFreedWithTheirLastVariant)
{
    {
        TRxButtonGlyph a;
        TRxButtonGlyph b;
        TRxButtonGlyph c;
        a.SetGlyph(Strip(1));
        b.SetGlyph(Strip(2));         // two 16 x 16 cells
        c.SetGlyph(Strip(1, 24));
        // Asking for an index is what puts a variant into the list.
        a.StateGlyphIndex(rbsUp);
        a.StateGlyphIndex(rbsDisabled);
        b.StateGlyphIndex(rbsUp);
        c.StateGlyphIndex(rbsUp);
        ASSERT_NE(a.GlyphList(), nullptr);
        EXPECT_EQ(a.GlyphList(), b.GlyphList());
        EXPECT_NE(a.GlyphList(), c.GlyphList());
        // Two variants of a and one of b; c has its own list because its cells are 24 pixels wide.
        EXPECT_EQ(a.GlyphList()->Count(), 3);
        EXPECT_EQ(TGlyphCache::Instance(false)->ListCount(), 2);

        a.DropGlyphs();
        // Dropping a's two variants leaves b's one, and that keeps the shared list alive.
        EXPECT_EQ(b.GlyphList()->Count(), 1);
        EXPECT_EQ(TGlyphCache::Instance(false)->ListCount(), 2);
        // A freed slot is taken again.
        a.StateGlyphIndex(rbsUp);
        EXPECT_EQ(a.GlyphList()->Count(), 2);
        a.DropGlyphs();
        b.DropGlyphs();
        // With b's variant gone too, the 16 pixel list is freed and c's remains.
        EXPECT_EQ(TGlyphCache::Instance(false)->ListCount(), 1);
    }
    // The last glyph has gone out of scope and the cache with it. Passing false asks for the
    // existing cache without creating one.
    EXPECT_EQ(TGlyphCache::Instance(false), nullptr);
}

TEST_F(GlyphTest, LayoutWithEvenGaps)
{
    TRxButtonGlyph glyph;
    glyph.SetGlyph(Strip(1));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    const QString caption = QStringLiteral("Ok");
    // Measured from the real font, so the test does not depend on exact glyph widths.
    const int tw = fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignCenter, caption).width();
    const QRect client(0, 0, 100, 30);
    const auto lay = glyph.LayoutButton(fm, client, caption, blGlyphLeft, -1, -1, false);
    // The free width is split into three equal gaps: before the glyph, between glyph and text, and
    // after the text. A text 15 wide gives (100 - 31) / 3 = 23. Vertically, (30 - 16) / 2 puts the
    // glyph at 7.
    const int gap = (100 - (16 + tw)) / 3;
    EXPECT_EQ(lay.glyphPos, QPoint(gap, 7));
    EXPECT_EQ(lay.textRect.x(), gap + 16 + gap);
    EXPECT_EQ(lay.caption, caption);

    // Top layout: centred across, block centred along with spacing 1.
    const auto top = glyph.LayoutButton(fm, QRect(10, 20, 60, 60), caption, blGlyphTop, -1, 1, false);
    const int th = fm.height();
    EXPECT_EQ(top.glyphPos.x(), 10 + 30 - 8);
    // Glyph, spacing and text form one block around the middle of the client area, whose offset
    // (10, 20) is included. A text height of 15 gives 50 - 32 / 2 = 34 for the glyph and 51 for
    // the text.
    EXPECT_EQ(top.glyphPos.y(), 20 + 30 - (16 + 1 + th) / 2);
    EXPECT_EQ(top.textRect.y(), top.glyphPos.y() + 16 + 1);
}

TEST_F(GlyphTest, LongCaptionEndsInDotsAndTheMarkFollowsTheText)
{
    TRxButtonGlyph glyph;
    glyph.SetGlyph(Strip(1));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    const auto lay = glyph.LayoutButton(fm, QRect(0, 0, 60, 24),
                                        QStringLiteral("Una didascalia troppo lunga"), blGlyphLeft, 2, 2, false);
    EXPECT_TRUE(lay.caption.endsWith(QStringLiteral("..."))) << lay.caption.toStdString();
    // The caption, dots included, has to fit in the 40 pixels left beside the glyph and the two
    // distances of 2.
    EXPECT_LE(fm.horizontalAdvance(lay.caption), 60 - 16 - 2 - 2);

    const auto marked = glyph.LayoutButton(fm, QRect(0, 0, 120, 24), QStringLiteral("Menu"), blGlyphLeft, 2, 2, true);
    // Beside a text the mark starts 3 pixels after its right edge, at half its height.
    EXPECT_EQ(marked.markPos.x(), marked.textRect.x() + marked.textRect.width() + 3);
    EXPECT_EQ(marked.markPos.y(), marked.textRect.y() + marked.textRect.height() / 2);

    const auto onGlyph = glyph.LayoutButton(fm, QRect(0, 0, 60, 60), QStringLiteral("Menu"), blGlyphTop, -1, 1, true);
    // With the glyph on top the mark goes next to the glyph instead: 16 + 1 pixels across and half
    // of 16 down.
    EXPECT_EQ(onGlyph.markPos, QPoint(onGlyph.glyphPos.x() + 17, onGlyph.glyphPos.y() + 8));
}

TEST_F(GlyphTest, DropDownMarkIsATriangleOfPixels)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawDropDownMark(p, QPoint(2, 3), Qt::black);
    // Painting must be finished before the pixels are read.
    p.end();
    auto black = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    // The top row lies one pixel above the given point, at y 2, and covers x 2 to 8. The rows
    // below narrow from both sides to the tip at (5, 5).
    for (int x = 2; x < 9; ++x)
        EXPECT_TRUE(black(x, 2)) << x;
    EXPECT_FALSE(black(1, 2));
    EXPECT_FALSE(black(9, 2));
    EXPECT_FALSE(black(2, 3));
    EXPECT_TRUE(black(3, 3));
    EXPECT_TRUE(black(7, 3));
    EXPECT_TRUE(black(5, 5));
    EXPECT_FALSE(black(4, 5));
    EXPECT_FALSE(black(5, 6));
}

}  // namespace

// Painting of the outlook bar: gradient bands with their rounding, the header's strip and body, and the buttons'
// looks in each view style.
#include "controls/ImgList.h"
#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"
#include "tests/controls/ControlsFixture.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using OutlookPaintTest = ControlsTest;

QRgb Rgb(TColor color)
{
    const QPalette pal = QApplication::palette();
    const TColor c = ColorToRGB(color, &pal);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

bool HasColor(const QImage& image, const QRect& area, QRgb color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == color)
                return true;
    return false;
}

QImage Gradient(int width, int height, TColor start, TColor end, TGradientType type)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    QPainter p(&image);
    FillGradient(p, image.rect(), start, end, type);
    return image;
}

TEST_F(OutlookPaintTest, GradientStepsRoundLikeMulDiv)
{
    const struct {
        TColor start, end;
        int i, n;
        TColor expected;
    } cases[] = {
        {clBlack, RGBColor(100, 0, 0), 1, 255, RGBColor(0, 0, 0)},      // 0.39 down
        {clBlack, RGBColor(100, 0, 0), 2, 255, RGBColor(1, 0, 0)},      // 0.78 up
        {clBlack, RGBColor(0, 0, 255), 1, 2, RGBColor(0, 0, 128)},      // 127.5 away from zero
        {clWhite, clBlack, 1, 2, RGBColor(127, 127, 127)},              // -127.5 away from zero
        {RGBColor(10, 20, 30), RGBColor(30, 20, 10), 1, 4, RGBColor(15, 20, 25)},
        {RGBColor(10, 20, 30), clWhite, 0, 0, RGBColor(10, 20, 30)},    // no room: the start colour
    };
    for (const auto& c : cases)
        EXPECT_EQ(GradientStep(c.start, c.end, c.i, c.n), c.expected) << c.i << "/" << c.n;
}

TEST_F(OutlookPaintTest, LeftToRightBandsOnWideAndNarrowRectangles)
{
    // 256 wide: one band per pixel, blue = x.
    const QImage wide = Gradient(256, 3, clBlack, clBlue, gtl2r);
    for (int x : {0, 1, 2, 127, 128, 254, 255})
        EXPECT_EQ(wide.pixel(x, 1), qRgb(0, 0, x)) << x;
    // 128 wide: every second band is empty, pixel x shows band 2x.
    const QImage narrow = Gradient(128, 3, clBlack, clBlue, gtl2r);
    for (int x : {0, 1, 2, 63, 64, 127})
        EXPECT_EQ(narrow.pixel(x, 2), qRgb(0, 0, 2 * x)) << x;
    // 512 wide: every band two pixels.
    const QImage twice = Gradient(512, 1, clBlack, clBlue, gtl2r);
    EXPECT_EQ(twice.pixel(0, 0), twice.pixel(1, 0));
    EXPECT_EQ(twice.pixel(2, 0), qRgb(0, 0, 1));
    EXPECT_EQ(twice.pixel(511, 0), qRgb(0, 0, 255));
}

TEST_F(OutlookPaintTest, TopToBottomAndCentreGradients)
{
    const QImage t2b = Gradient(4, 256, clBlack, clRed, gtt2b);
    for (int y : {0, 100, 255})
        EXPECT_EQ(t2b.pixel(3, y), qRgb(y, 0, 0)) << y;

    // Sides to centre, 10 wide: half 5, column i and column 9 - i take step i of 5; the last pass paints both
    // middle columns with the end colour.
    const QImage s2c = Gradient(10, 2, clBlack, clLime, gts2c);
    const int greens[] = {0, 51, 102, 153, 255, 255, 153, 102, 51, 0};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(s2c.pixel(x, 1), qRgb(0, greens[x], 0)) << x;
    // Odd width: the middle column reaches the end colour.
    const QImage odd = Gradient(5, 1, clBlack, clLime, gts2c);
    const int oddGreens[] = {0, 128, 255, 128, 0};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(odd.pixel(x, 0), qRgb(0, oddGreens[x], 0)) << x;
    // One column: no division by zero, the start colour.
    EXPECT_EQ(Gradient(1, 1, clNavy, clWhite, gts2c).pixel(0, 0), qRgb(0, 0, 128));

    // Top and bottom to centre, 7 high: half 3; the lower rows take the step of their distance from the bottom.
    const QImage tb2c = Gradient(3, 7, clBlack, clBlue, gttb2c);
    const int blues[] = {0, 85, 170, 255, 170, 85, 0};
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(tb2c.pixel(1, y), qRgb(0, 0, blues[y])) << y;
    const QImage even = Gradient(1, 6, clBlack, clBlue, gttb2c);
    const int evenBlues[] = {0, 85, 170, 255, 85, 0};
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(even.pixel(0, y), qRgb(0, 0, evenBlues[y])) << y;

    // An empty rectangle paints nothing.
    QImage untouched(4, 4, QImage::Format_RGB32);
    untouched.fill(qRgb(9, 9, 9));
    QPainter p(&untouched);
    FillGradient(p, QRect(0, 0, 0, 4), clWhite, clWhite, gtl2r);
    p.end();
    EXPECT_EQ(untouched.pixel(0, 0), qRgb(9, 9, 9));
}

QImage Checker()
{
    QImage tile(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            tile.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 0));
    return tile;
}

TEST_F(OutlookPaintTest, TilesCombineByTheirCopyMode)
{
    const QRgb below = qRgb(0x30, 0x30, 0x30);
    const QImage tile = Checker();
    const struct {
        TBitmapCopy mode;
        QRgb even, odd;  // pixel (0, 0) and (1, 0) of a tile
    } cases[] = {
        {bcSrcCopy, qRgb(255, 255, 0), qRgb(0, 0, 255)},
        {bcSrcPaint, qRgb(255, 255, 0x30), qRgb(0x30, 0x30, 255)},
        {bcSrcErase, qRgb(255 & ~0x30, 255 & ~0x30, 0), qRgb(0, 0, 255 & ~0x30)},
        {bcMergePaint, qRgb(0x30, 0x30, 255), qRgb(255, 255, 0x30)},
        {bcMergeCopy, qRgb(0x0F, 0xF0, 0), qRgb(0, 0, 0xFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QImage image(10, 9, QImage::Format_RGB32);
        image.fill(below);
        QPainter p(&image);
        TileBitmap(p, tile, QPoint(0, 1), image.size(), c.mode, QColor(0x0F, 0xF0, 0xFF));
        p.end();
        EXPECT_EQ(image.pixel(0, 0), below);  // above the origin
        EXPECT_EQ(image.pixel(0, 1), c.even);
        EXPECT_EQ(image.pixel(1, 1), c.odd);
        EXPECT_EQ(image.pixel(8, 5), c.even);  // the tiles repeat to the edges
        EXPECT_EQ(image.pixel(9, 7), c.odd);
    }
}

// A header 120 x 200 on a bar without border.
struct HeaderFixture {
    QWidget form;
    TmxOutlookBar* bar;
    TmxOutlookBarHeader* header;
    TImageList images{16, 16};
    HeaderFixture()
    {
        bar = new TmxOutlookBar(&form);
        bar->SetBorderStyle(bsNone);
        bar->setGeometry(0, 0, 120, 200);
        header = bar->AddHeader(QStringLiteral("Valutazione"));
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        images.Add(red);
        bar->SetImages(&images);
    }
};

TEST_F(OutlookPaintTest, StripFrames)
{
    HeaderFixture f;
    f.bar->HeaderSettings().SetHeaderColor(clYellow);
    // Raised bevel of width 1 around the strip's face.
    QImage image = f.header->Render();
    EXPECT_EQ(image.pixel(0, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(119, 21), Rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(2, 2), Rgb(clYellow));
    EXPECT_EQ(image.pixel(5, 22), Rgb(clGray));  // the body

    // Lowered and two pixels wide.
    f.bar->HeaderSettings().SetBevelOuter(bvLowered);
    f.bar->HeaderSettings().SetBevelWidth(2);
    image = f.header->Render();
    EXPECT_EQ(image.pixel(1, 1), Rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(118, 20), Rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(2, 2), Rgb(clYellow));

    // Flat and not hot: no bevel, a black line along the strip's last row.
    f.bar->SetFlat(true);
    image = f.header->Render();
    EXPECT_EQ(image.pixel(0, 0), Rgb(clYellow));
    EXPECT_EQ(image.pixel(60, 21), qRgb(0, 0, 0));
    // Hot: the bevel again.
    f.bar->SetHotHeader(f.header);
    image = f.header->Render();
    EXPECT_EQ(image.pixel(1, 1), Rgb(clBtnShadow));

    // Pressed with ButtonDown: light outside, dark inside.
    f.bar->SetFlat(false);
    QTest::mousePress(f.header, Qt::LeftButton, {}, QPoint(30, 10));
    image = f.header->Render();
    EXPECT_EQ(image.pixel(0, 0), Rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(1, 1), Rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(118, 20), Rgb(clBtnHighlight));
    EXPECT_EQ(image.pixel(2, 2), Rgb(clYellow));
}

TEST_F(OutlookPaintTest, CaptionOfHotAndDisabledStrips)
{
    HeaderFixture f;
    THeaderSettings& s = f.bar->HeaderSettings();
    s.SetHeaderColor(clWhite);
    TFontSpec highlight = s.HighlightFont();
    highlight.Color = clRed;
    s.SetHighlightFont(highlight);
    const QRect strip(2, 2, 116, 18);
    QImage image = f.header->Render();
    EXPECT_TRUE(HasColor(image, strip, Rgb(clWindowText)));
    EXPECT_FALSE(HasColor(image, strip, qRgb(255, 0, 0)));
    // The hot header's caption in the highlight font.
    f.bar->SetHotHeader(f.header);
    image = f.header->Render();
    EXPECT_TRUE(HasColor(image, strip, qRgb(255, 0, 0)));
    // A disabled bar embosses the caption in the shadow and highlight colours.
    f.bar->SetHotHeader(nullptr);
    s.SetHeaderColor(clYellow);
    f.bar->setEnabled(false);
    image = f.header->Render();
    EXPECT_TRUE(HasColor(image, strip, Rgb(clBtnShadow)));
    EXPECT_TRUE(HasColor(image, strip, Rgb(clBtnHighlight)));
    EXPECT_FALSE(HasColor(image, strip, Rgb(clWindowText)));
}

TEST_F(OutlookPaintTest, StripImageByLayout)
{
    const struct {
        TGlyphLayout layout;
        int x;
    } cases[] = {{glGlyphLeft, 3}, {glGlyphRight, 101}, {glGlyphCenter, 52}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        HeaderFixture f;
        f.header->SetImageIndex(0);
        f.bar->HeaderSettings().SetLayout(c.layout);
        const QImage image = f.header->Render();
        // Bevel 1: the face is 118 x 20 from (1, 1); the image is centred vertically, plus the offset: y 3.
        EXPECT_EQ(image.pixel(c.x, 3), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(c.x + 15, 18), qRgb(255, 0, 0));
        EXPECT_NE(image.pixel(c.x - 1, 3), qRgb(255, 0, 0));
        EXPECT_NE(image.pixel(c.x, 2), qRgb(255, 0, 0));
    }

    // A drawing handler takes the place of image and caption.
    HeaderFixture f;
    f.header->SetImageIndex(0);
    QRect seenRect;
    QPoint seenGlyph;
    QString seenCaption;
    f.header->OnDrawHeader = [&](TmxOutlookBarHeader*, QPainter& canvas, QRect& rect, int gx, int gy, int index,
                                 const QString& caption) {
        seenRect = rect;
        seenGlyph = QPoint(gx, gy);
        seenCaption = caption;
        EXPECT_EQ(index, 0);
        canvas.fillRect(rect, Qt::green);
    };
    const QImage image = f.header->Render();
    EXPECT_EQ(seenRect, QRect(1, 1, 118, 20));
    EXPECT_EQ(seenGlyph, QPoint(3, 3));
    EXPECT_EQ(seenCaption, QStringLiteral("Valutazione"));
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 255, 0));
}

TEST_F(OutlookPaintTest, BodyGradientOrTile)
{
    HeaderFixture f;
    f.header->Gradient().SetStartColor(clBlack);
    f.header->Gradient().SetEndColor(clBlue);
    f.header->Gradient().SetGradientType(gtt2b);
    f.header->Gradient().SetBackStyle(bsGradient);
    ASSERT_EQ(f.header->height(), 200);
    QImage image = f.header->Render();
    // The body is 178 high from 22: band i spans MulDiv(i, 178, 256).
    EXPECT_EQ(image.pixel(50, 22), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(50, 199), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(50, 22 + 89), qRgb(0, 0, 128));

    f.header->Gradient().SetBackStyle(bsNormal);
    f.header->SetBitmap(Checker());
    image = f.header->Render();
    EXPECT_EQ(image.pixel(0, 22), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(1, 22), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 27), qRgb(255, 255, 0));
}

// A large button on the active header of a bar in the given view style, with a 32 x 32 red image.
struct ButtonFixture {
    HeaderFixture h;
    TImageList large{32, 32};
    TImageList small{16, 16};
    TOutlookButton* button = new TOutlookButton;
    explicit ButtonFixture(TViewStyle style, TOutlookButtonStyle buttonStyle = bsLarge)
    {
        QImage red(32, 32, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        large.Add(red);
        small.Add(red);
        button->SetLargeImages(&large);
        button->SetSmallImages(&small);
        button->SetImageIndex(0);
        button->SetTransparent(false);
        h.bar->HeaderSettings().SetViewStyle(style);
        h.bar->HeaderSettings().SetButtonStyle(buttonStyle);
        h.header->AddButton(button);
    }
    void Hot()
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
    }
    void Press() { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5)); }
};

TEST_F(OutlookPaintTest, LargeButtonsInTheClassicStyles)
{
    // vsNormal: the edge hugs the image, grown by 2.
    {
        ButtonFixture f(vsNormal);
        ASSERT_EQ(f.button->size(), QSize(60, 60));
        QImage image = f.button->Render();
        EXPECT_EQ(image.pixel(14, 4), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(12, 2), Rgb(clGray));  // resting: no edge
        f.Hot();
        image = f.button->Render();
        EXPECT_EQ(image.pixel(12, 2), Rgb(cl3DLight));
        EXPECT_EQ(image.pixel(47, 37), Rgb(cl3DDkShadow));
        EXPECT_EQ(image.pixel(0, 0), Rgb(clGray));
        f.Press();
        image = f.button->Render();
        EXPECT_EQ(image.pixel(12, 2), Rgb(cl3DDkShadow));
        EXPECT_EQ(image.pixel(47, 37), Rgb(cl3DLight));
        EXPECT_EQ(image.pixel(14, 4), Rgb(clGray));  // the image moved one pixel right and down
        EXPECT_EQ(image.pixel(15, 5), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(46, 36), qRgb(255, 0, 0));
    }
    // vsBig and vsAdvanced: the edge runs round the whole button.
    for (TViewStyle style : {vsBig, vsAdvanced}) {
        SCOPED_TRACE(style);
        ButtonFixture f(style);
        const int w = f.button->width();
        EXPECT_EQ(w, style == vsBig ? 60 : 116);
        f.Hot();
        QImage image = f.button->Render();
        EXPECT_EQ(image.pixel(0, 0), Rgb(cl3DLight));
        EXPECT_EQ(image.pixel(w - 1, 59), Rgb(cl3DDkShadow));
        EXPECT_EQ(image.pixel((w - 32) / 2, 4), qRgb(255, 0, 0));
        f.Press();
        image = f.button->Render();
        EXPECT_EQ(image.pixel(0, 0), Rgb(cl3DDkShadow));
        EXPECT_EQ(image.pixel((w - 32) / 2 + 1, 5), qRgb(255, 0, 0));
    }
}

TEST_F(OutlookPaintTest, LargeButtonsInTheXPStyles)
{
    for (TViewStyle style : {vsWindowsXP, vsWindows2000}) {
        SCOPED_TRACE(style);
        ButtonFixture f(style);
        const int w = f.button->width();
        const int ix = (w - 32) / 2;
        const QRgb border = Rgb(clNavy);
        const QRgb background = Rgb(14199984);
        QImage image = f.button->Render();
        EXPECT_EQ(image.pixel(0, 0), Rgb(clGray));
        EXPECT_EQ(image.pixel(ix, 4), qRgb(255, 0, 0));

        // Hot: frame in Border, inside Background; the shadow at the image's place, the image up and left.
        f.Hot();
        image = f.button->Render();
        EXPECT_EQ(image.pixel(0, 0), border);
        EXPECT_EQ(image.pixel(w - 1, 59), border);
        EXPECT_EQ(image.pixel(1, 1), background);
        EXPECT_EQ(image.pixel(ix - 1, 3), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(ix + 31, 35), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(ix + 31, 34), qRgb(0, 0, 0));

        // Pressed: no shadow, the image back at its place.
        f.Press();
        image = f.button->Render();
        EXPECT_EQ(image.pixel(ix - 1, 3), background);
        EXPECT_EQ(image.pixel(ix, 4), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(ix + 31, 35), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(ix + 32, 36), background);

        // Without ButtonShadow a hot button shows its image in place.
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(5, 5));
        f.h.bar->HeaderSettings().XPSettings().SetButtonShadow(false);
        image = f.button->Render();
        EXPECT_EQ(image.pixel(ix, 4), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(ix + 32, 36), background);
    }
}

TEST_F(OutlookPaintTest, SmallButtons)
{
    // Classic: the image at left 4, (20 - 16) div 2 + 2 from the top.
    {
        ButtonFixture f(vsNormal, bsSmall);
        ASSERT_EQ(f.button->height(), 20);
        QImage image = f.button->Render();
        EXPECT_EQ(image.pixel(4, 4), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(3, 4), Rgb(clGray));
        f.Hot();
        image = f.button->Render();
        EXPECT_EQ(image.pixel(0, 0), Rgb(cl3DLight));
        f.Press();
        image = f.button->Render();
        EXPECT_EQ(image.pixel(0, 0), Rgb(cl3DDkShadow));
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(4, 4), Rgb(clGray));
    }
    // XP: the place moves one pixel; hot lifts the image back over its shadow.
    {
        ButtonFixture f(vsWindowsXP, bsSmall);
        QImage image = f.button->Render();
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(4, 4), Rgb(clGray));
        f.Hot();
        image = f.button->Render();
        EXPECT_EQ(image.pixel(0, 0), Rgb(clNavy));
        EXPECT_EQ(image.pixel(4, 4), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(20, 18), qRgb(0, 0, 0));  // the shadow's corner
        EXPECT_EQ(image.pixel(21, 10), Rgb(14199984));
    }
}

TEST_F(OutlookPaintTest, ButtonWithoutSettingsOrImages)
{
    // Off a header, without a list: the caption and, pressed, a sunken edge round the whole button.
    QWidget form;
    auto* button = new TOutlookButton(&form);
    button->SetCaption(QStringLiteral("Voti"));
    button->SetTransparent(false);
    button->SetColor(clWhite);
    QImage image = button->Render();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    const int band = QFontMetrics(button->font()).height() + 2;
    EXPECT_TRUE(HasColor(image, QRect(0, 60 - band, 60, band), Rgb(clWindowText)));
    EXPECT_FALSE(HasColor(image, QRect(0, 0, 60, 60 - band - 2), Rgb(clWindowText)));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    image = button->Render();
    EXPECT_EQ(image.pixel(0, 0), Rgb(cl3DDkShadow));
    EXPECT_EQ(image.pixel(59, 59), Rgb(cl3DLight));
}

TEST_F(OutlookPaintTest, TransparentButtonShowsTheTiledBody)
{
    HeaderFixture f;
    f.header->SetBitmap(Checker());
    auto* button = new TOutlookButton;
    button->SetCaption(QStringLiteral("Voti"));
    f.header->AddButton(button);
    f.form.show();
    QApplication::processEvents();
    f.header->grab();
    ASSERT_TRUE(button->Transparent());
    const QPoint at = button->pos();
    const QImage image = button->Render();
    // Away from the caption the header's tile shows, aligned with the body.
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(7, 9), QPoint(59, 30)}) {
        const QPoint inHeader = at + p - QPoint(0, 22);
        const QRgb expected = (inHeader.x() + inHeader.y()) % 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 0);
        EXPECT_EQ(image.pixel(p), expected) << p.x() << "," << p.y();
    }
    // The caption is drawn over it in the button font's colour.
    const int band = QFontMetrics(button->FontInForce().Font).height() + 2;
    EXPECT_TRUE(HasColor(image, QRect(0, 60 - band, 60, band), Rgb(clWindowText)));
}


// The caption takes the colour of the button font in force (the bar's with its common style, else the header's
// with the header's common style, else the button's own), whatever lies behind the button: over the parent's image
// as over its own colour, large and small, in the button's own image and as the window shows it.
TEST_F(OutlookPaintTest, CaptionInTheButtonFontInForceOverAnyBackground)
{
    enum Source { barFont, headerFont, ownFont };
    const TColor colors[] = {clYellow, clLime, clAqua};
    for (Source source : {barFont, headerFont, ownFont})
        for (bool transparent : {true, false})
            for (TOutlookButtonStyle style : {bsLarge, bsSmall}) {
                SCOPED_TRACE(testing::Message() << "source " << source << (transparent ? " transparent" : " opaque")
                                                << (style == bsSmall ? " small" : " large"));
                HeaderFixture f;
                f.bar->SetCommonStyle(source == barFont);
                f.header->SetCommonStyle(source != ownFont);
                for (THeaderSettings* s : {&f.bar->HeaderSettings(), &f.header->HeaderSettings()}) {
                    s->SetViewStyle(vsAdvanced);
                    s->SetButtonStyle(style);
                    TFontSpec font = s->ButtonFont();
                    font.Color = colors[s == &f.bar->HeaderSettings() ? barFont : headerFont];
                    s->SetButtonFont(font);
                }
                auto* button = new TOutlookButton;
                button->SetCaption(QStringLiteral("Voti e Assenze"));
                button->SetTransparent(transparent);
                f.header->AddButton(button);
                TFontSpec own = button->ButtonFont();
                own.Color = colors[ownFont];
                button->SetButtonFont(own);
                f.form.show();
                QApplication::processEvents();

                const QFontMetrics fm(button->font());
                const QRect text = style == bsLarge ? QRect(0, button->height() - fm.height() - 2, button->width(),
                                                            fm.height() + 2)
                                                    : QRect(QPoint(0, 0), button->size());
                const QRect at(button->mapTo(&f.form, QPoint(0, 0)), button->size());
                const QImage images[] = {button->Render(),
                                         f.form.grab(at).toImage().convertToFormat(QImage::Format_RGB32)};
                for (const QImage& image : images) {
                    SCOPED_TRACE(&image == &images[0] ? "button" : "window");
                    for (Source other : {barFont, headerFont, ownFont})
                        EXPECT_EQ(HasColor(image, text, Rgb(colors[other])), other == source) << other;
                    EXPECT_FALSE(HasColor(image, text, Rgb(clBlack)));
                }
            }
}

}  // namespace

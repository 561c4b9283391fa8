// Background and frame drawing on an image, pixel for pixel.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassView.h"

#include <QDir>
#include <QImage>
#include <QSet>

namespace {

// The smallest view that can be drawn. The background comes before the frame, so frame pixels end
// up on top of the fill, and the geometry is scaled before drawing and restored after it, so that
// one view can be rendered several times.
class PlainView : public TfrView {
public:
    void Draw(TCanvas& c) override
    {
        BeginDraw(&c);
        ScaleGeometry();
        DrawBackground();
        DrawFrame();
        RestoreGeometry();
    }
};

// pixel() on an RGB32 image reports full alpha, so the constants carry FF in the top byte; without
// it no comparison would match.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kYellow = 0xFFFFFF00;

QImage Render(TfrView& v, int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the canvas before the image is read, saved or returned.
        TCanvas canvas(&image);
        v.Draw(canvas);
    }
    // Looked at by a person: set TERVALIS_SHOT_DIR to keep the pictures.
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty()) {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The counter is static, so a test that renders more than once gets a separate file for
        // each picture. The picture is enlarged eight times to make single pixels visible.
        static int n = 0;
        image.scaled(w * 8, h * 8).save(QDir(dir).filePath(
            QStringLiteral("frame_%1_%2.png").arg(QString::fromLatin1(info->name())).arg(++n)));
    }
    return image;
}

// Collects whatever is not exactly white, whatever its colour, so a comparison of two sets checks
// the shape and not the shade.
QSet<QPoint> Ink(const QImage& image)
{
    QSet<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                ink.insert(QPoint(x, y));
    return ink;
}

// The pixels of an axis-aligned line, end point left out.
void Line(QSet<QPoint>& set, int x1, int y1, int x2, int y2)
{
    // The steps are -1, 0 or 1. From (10, 13) to (10, 10) the loop inserts rows 13, 12 and 11, so
    // the direction decides which end is left out. One of the two spans has to be zero, or the
    // point could step past its end.
    const int dx = (x2 > x1) - (x2 < x1);
    const int dy = (y2 > y1) - (y2 < y1);
    for (int x = x1, y = y1; x != x2 || y != y2; x += dx, y += dy)
        set.insert(QPoint(x, y));
}

class FrameTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Mode 1 is printing. In mode 0 a view without sides gets corner marks, which
        // DesignModeDrawsCornerMarks checks.
        frOutputMode = 1;
    }
    PlainView view;
    // Gives the four sides one width and style. FillColor is not touched, so a fill set earlier in
    // a test stays in force.
    void Box(int l, int t, int w, int h, float width, int style = frpsSolid)
    {
        view.SetBounds(l, t, w, h);
        view.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        view.FrameWidth = width;
        view.FrameStyle = static_cast<quint16>(style);
    }
};

// The sides run at x = 10 and 30 and y = 10 and 20. The point (30, 20) is the end of both the
// right and the bottom line and the start of none, so it stays white; the other three corners each
// start a line.
TEST_F(FrameTest, OnePixelFrameLeavesOutTheFarCorner)
{
    Box(10, 10, 20, 10, 1);
    QSet<QPoint> expected;
    Line(expected, 30, 10, 30, 20);
    Line(expected, 10, 10, 10, 20);
    Line(expected, 10, 20, 30, 20);
    Line(expected, 10, 10, 30, 10);
    const QImage image = Render(view);
    EXPECT_EQ(Ink(image), expected);
    EXPECT_EQ(image.pixel(30, 20), kWhite);
    EXPECT_EQ(image.pixel(10, 10), kBlack);
}

TEST_F(FrameTest, WiderFramesAreCentredOnTheSides)
{
    struct Case {
        float width;
        // An odd width spreads evenly about the side; an even one puts its extra pixel to the left
        // or above, so width 4 covers -2 to 1.
        QList<int> covered;  // offsets across a side that are inked
    };
    const Case cases[] = {{2, {-1, 0}}, {3, {-1, 0, 1}}, {4, {-2, -1, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Box(10, 10, 30, 24, c.width);
        const QImage image = Render(view);
        // The offsets are contiguous, so their ends also give the neighbours that must stay white:
        // with width 4 the right side inks columns 38 to 41, and 37 and 42 are checked as white.
        const int lo = c.covered.first(), hi = c.covered.last();
        // Rows 16 to 28 keep clear of the top side, which reaches down to row 11 at most, and of
        // the bottom side, which starts at row 32 at the earliest.
        for (int y = 16; y <= 28; ++y) {
            for (int k = lo; k <= hi; ++k) {
                EXPECT_EQ(image.pixel(40 + k, y), kBlack) << "right side " << k << "," << y;
                EXPECT_EQ(image.pixel(10 + k, y), kBlack) << "left side " << k << "," << y;
            }
            EXPECT_EQ(image.pixel(40 + lo - 1, y), kWhite);
            EXPECT_EQ(image.pixel(40 + hi + 1, y), kWhite);
        }
        for (int x = 16; x <= 34; ++x) {
            for (int k = lo; k <= hi; ++k) {
                EXPECT_EQ(image.pixel(x, 10 + k), kBlack) << "top side " << x << "," << k;
                EXPECT_EQ(image.pixel(x, 34 + k), kBlack) << "bottom side " << x << "," << k;
            }
            EXPECT_EQ(image.pixel(x, 10 + lo - 1), kWhite);
            EXPECT_EQ(image.pixel(x, 34 + hi + 1), kWhite);
        }
    }
}

TEST_F(FrameTest, DashedSidesShowTheFillColourInTheGaps)
{
    for (float width : {1.0f, 2.0f}) {
        SCOPED_TRACE(width);
        Box(10, 10, 40, 30, width, frpsDash);
        // Colours hold red in the lowest byte, so 0x00FFFF is full red plus full green.
        view.FillColor = 0x00FFFF;  // yellow
        const QImage image = Render(view);
        const QList<int> offsets = width == 1 ? QList<int>{0} : QList<int>{-1, 0};
        // The right side lies outside the filled background: 18 on, 6 off, then on again.
        for (int k : offsets) {
            for (int y = 10; y < 28; ++y)
                EXPECT_EQ(image.pixel(50 + k, y), kBlack) << k << "," << y;
            for (int y = 28; y < 34; ++y)
                EXPECT_EQ(image.pixel(50 + k, y), k == 0 ? kYellow : kYellow) << k << "," << y;
            for (int y = 34; y < 40; ++y)
                EXPECT_EQ(image.pixel(50 + k, y), kBlack) << k << "," << y;
        }
        // With width 2 the side covers columns 49 and 50, so 51 stays white in both passes.
        EXPECT_EQ(image.pixel(51, 20), kWhite);
    }
    // A transparent fill leaves the gaps untouched.
    Box(10, 10, 40, 30, 1, frpsDot);
    view.FillColor = frNoColor;
    const QImage image = Render(view);
    // The pattern starts at the top end: rows 10 and 12 lie in the first dot, 13 in the gap, 16 in
    // the next dot.
    EXPECT_EQ(image.pixel(50, 10), kBlack);
    EXPECT_EQ(image.pixel(50, 12), kBlack);
    EXPECT_EQ(image.pixel(50, 13), kWhite);
    EXPECT_EQ(image.pixel(50, 16), kBlack);
}

TEST_F(FrameTest, DoubleFrameErasesTheMiddleLine)
{
    Box(10, 10, 40, 30, 1, frpsDouble);
    view.FillColor = 0x00FFFF;
    const QImage image = Render(view);
    // Read outwards across the right side at x = 50. The fill ends at column 49, so the yellow at
    // 50 comes from the frame itself, which paints the middle between the black lines at 49 and
    // 51.
    const QRgb row[] = {kYellow, kBlack, kYellow, kBlack, kWhite};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(image.pixel(48 + i, 25), row[i]) << 48 + i;
    // Read inwards across the top side at y = 10, hence white first and the fill last.
    const QRgb column[] = {kWhite, kBlack, kYellow, kBlack, kYellow};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(image.pixel(25, 8 + i), column[i]) << 8 + i;
}

TEST_F(FrameTest, DesignModeDrawsCornerMarks)
{
    frOutputMode = 0;
    view.SetBounds(10, 10, 20, 10);
    // The marks cover four pixels along both edges of a corner, the corner included. At the top
    // left that is rows 10 to 13 and columns 10 to 13; unlike a printed frame, (30, 20) is inked
    // too.
    QSet<QPoint> expected;
    Line(expected, 10, 13, 10, 10);
    Line(expected, 10, 10, 14, 10);
    Line(expected, 10, 17, 10, 20);
    Line(expected, 10, 20, 14, 20);
    Line(expected, 27, 10, 30, 10);
    Line(expected, 30, 10, 30, 14);
    Line(expected, 27, 20, 30, 20);
    Line(expected, 30, 20, 30, 16);
    EXPECT_EQ(Ink(Render(view)), expected);

    // Printing without sides draws nothing at all; measuring passes draw nothing either.
    frOutputMode = 1;
    EXPECT_TRUE(Ink(Render(view)).isEmpty());
    // The view gets its sides back first, so an empty picture can only be due to the measuring
    // pass.
    Box(10, 10, 20, 10, 1);
    frMeasuringPass = true;
    EXPECT_TRUE(Ink(Render(view)).isEmpty());
}

TEST_F(FrameTest, BackgroundFillsWithoutTheFrameInsetsWhenPrinting)
{
    view.SetBounds(10, 10, 20, 10);
    view.FillColor = 0x00FFFF;
    const QImage image = Render(view);
    // The fill covers columns 10 to 29 and rows 10 to 19; column 30 and row 20, where a right and
    // a bottom side would run, stay white.
    EXPECT_EQ(image.pixel(10, 10), kYellow);
    EXPECT_EQ(image.pixel(29, 19), kYellow);
    EXPECT_EQ(image.pixel(30, 19), kWhite);
    EXPECT_EQ(image.pixel(29, 20), kWhite);
    // Scaled output: the fill follows the scaled edges.
    view.ScaleX = view.ScaleY = 2;
    const QImage scaled = Render(view);
    EXPECT_EQ(scaled.pixel(20, 20), kYellow);
    EXPECT_EQ(scaled.pixel(59, 39), kYellow);
    EXPECT_EQ(scaled.pixel(60, 39), kWhite);
}

TEST_F(FrameTest, DialogControlsDrawThroughThePaintHook)
{
    class Edit : public TfrControl {
    public:
        QString ClassName() const override { return QStringLiteral("TfrEditControl"); }
    } edit;
    edit.SetBounds(5, 6, 20, 10);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        edit.Draw(canvas);
    }
    const QRgb face = ColorToQColor(clBtnFace).rgb();
    EXPECT_EQ(image.pixel(5, 6), face);
    EXPECT_EQ(image.pixel(25, 16), face);  // (Width + 1) x (Height + 1)
    EXPECT_EQ(image.pixel(26, 16), kWhite);

    int painted = 0;
    // The hook paints on an image of the control's own size, 21 x 11, and the result then shows at
    // the control's place on the canvas.
    frPaintControlHook = [&](TfrControl& control, QImage& target) {
        ++painted;
        EXPECT_EQ(&control, &edit);
        EXPECT_EQ(target.size(), QSize(21, 11));
        target.fill(Qt::black);
    };
    {
        TCanvas canvas(&image);
        edit.Draw(canvas);
    }
    // The hook refers to locals of this test, so it must be gone before they are.
    frPaintControlHook = {};
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(image.pixel(10, 10), kBlack);
}

TEST_F(FrameTest, NonVisualControlsShowTheirIcon)
{
    frOutputMode = 0;
    TfrNonVisualControl control;
    control.SetBounds(4, 4, 50, 50);
    QImage image = Render(control, 40, 40);
    // The control sets its own size, whatever the bounds ask for: 4 + 28 = 32, so (34, 34) lies
    // outside it.
    EXPECT_EQ(control.Width, 28);
    EXPECT_NE(image.pixel(4, 4), kWhite);
    EXPECT_EQ(image.pixel(34, 34), kWhite);
    // The icon sits two pixels inside the edge and is not plain button face.
    const QRgb face = ColorToQColor(clBtnFace).rgb();
    // One pixel that is neither button face nor white is enough to show that an icon was drawn.
    bool icon = false;
    for (int y = 8; y < 28; ++y)
        for (int x = 8; x < 28; ++x)
            icon = icon || (image.pixel(x, y) != face && image.pixel(x, y) != kWhite);
    EXPECT_TRUE(icon);
}

}  // namespace

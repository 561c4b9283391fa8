// What the add-in objects draw on 96-dpi page images, in the designer and in output, and what they hand to the
// exports. Set TERVALIS_SHOT_DIR to keep the pictures.
#include "ObjectsFixture.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/WinMath.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Gradient.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Shape.h"
#include "report/objects/core/frBarcod.h"
#include "tests/support/FillSeams.h"

#include <cstdlib>

namespace {

QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int CountColour(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                ++n;
    return n;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class DrawTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        frOutputMode = 1;
    }
    template <typename T>
    QImage Drawn(T& view, int w = 200, int h = 120)
    {
        QImage image = Page(w, h);
        TCanvas canvas(&image);
        view.Draw(canvas);
        return image;
    }
};

// Collects what objects hand to the export.
class ExportProbe : public TfrReport {
public:
    struct Text {
        QRect rect;
        int x, y, frame;
        QString text;
    };
    QList<Text> texts;
    int objects = 0;
    void ExportObject(TfrView*) override { ++objects; }
    void ExportText(const QRect& r, int x, int y, TfrView*, int frame, const QString& text, int) override
    {
        texts.append({r, x, y, frame, text});
    }
};

// ---- check box ---------------------------------------------------------------------------------------------

TEST_F(DrawTest, CheckBoxShowsTheMarkOnlyForNonZeroValues)
{
    struct Case {
        QStringList memo;
        int mode;
        bool mark;
    };
    const Case cases[] = {
        {{QStringLiteral("-1")}, 1, true},  {{QStringLiteral("1")}, 1, true},   {{QStringLiteral("0")}, 1, false},
        {{QStringLiteral("0,5")}, 1, false}, {{QString()}, 1, false},           {{}, 1, false},
        {{QStringLiteral("0")}, 0, true},   // the designer always shows it
    };
    int n = 0;
    for (const Case& c : cases) {
        frOutputMode = c.mode;
        for (quint8 style : {quint8(csCross), quint8(csCheck)}) {
            TfrCheckBoxView box;
            box.SetBounds(20, 20, 40, 40);
            box.CheckStyle = style;
            box.CheckColor = clRed;
            box.Memo = c.memo;
            const QImage image = Drawn(box, 100, 100);
            const int red = CountColour(image, QRect(22, 22, 37, 37), qRgb(255, 0, 0));
            if (c.mark)
                EXPECT_GT(red, 60) << n << " style " << int(style);
            else
                EXPECT_EQ(red, 0) << n;
            // The frame (2 pixels, black) on all four sides either way.
            EXPECT_EQ(image.pixel(20, 40), qRgb(0, 0, 0));
            EXPECT_EQ(image.pixel(40, 60), qRgb(0, 0, 0));
            EXPECT_EQ(image.pixel(60, 40), qRgb(0, 0, 0));
            // The mark stays inside the box.
            EXPECT_EQ(CountColour(image, QRect(0, 0, 100, 17), qRgb(255, 0, 0)), 0);
            EXPECT_EQ(CountColour(image, QRect(0, 63, 100, 37), qRgb(255, 0, 0)), 0);
            Keep(image, QStringLiteral("checkbox_%1_%2").arg(n).arg(style));
        }
        ++n;
    }
}

TEST_F(DrawTest, CheckBoxCrossAndCheckDiffer)
{
    TfrCheckBoxView cross, check;
    for (TfrCheckBoxView* b : {&cross, &check}) {
        b->SetBounds(10, 10, 30, 30);
        b->Memo = QStringList{QStringLiteral("1")};
    }
    check.CheckStyle = csCheck;
    const QImage a = Drawn(cross, 60, 60), b = Drawn(check, 60, 60);
    EXPECT_NE(a, b);
    // The cross crosses the middle of the box; the check leaves the top-left corner empty.
    EXPECT_EQ(a.pixel(25, 25), qRgb(0, 0, 0));
    EXPECT_EQ(CountColour(b, QRect(13, 13, 6, 6), qRgb(0, 0, 0)), 0);
}

TEST_F(DrawTest, CheckBoxRecordingKeepsTheWingdingsCharacter)
{
    TMetafile meta(QSize(100, 100));
    {
        TCanvas canvas(&meta);
        TfrCheckBoxView box;
        box.SetBounds(10, 10, 20, 20);
        box.CheckStyle = csCheck;
        box.Memo = QStringList{QStringLiteral("-1")};
        box.Draw(canvas);
    }
    const TMetaRecord* text = nullptr;
    for (const TMetaRecord& r : meta.Records())
        if (r.Kind == TMetaRecordKind::Text)
            text = &r;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, QString(QChar(0xFC)));
    EXPECT_EQ(text->Font.Name, QStringLiteral("Wingdings"));
    // The mark is about as wide as it is high, so it sits in the middle of a square box.
    ASSERT_EQ(text->Advances.size(), 1);
    EXPECT_NEAR(text->Advances[0], 19, 2);
}

TEST_F(DrawTest, CheckBoxExportTexts)
{
    ExportProbe probe;
    frActiveReport = &probe;
    TfrCheckBoxView box;
    box.SetBounds(5, 6, 20, 20);
    for (const char* value : {"-1", "0", ""}) {
        box.Memo = QStringList{QString::fromLatin1(value)};
        box.Export();
    }
    box.Memo.clear();
    box.Export();
    ASSERT_EQ(probe.texts.size(), 4);
    EXPECT_EQ(probe.objects, 4);
    EXPECT_EQ(probe.texts[0].text, QStringLiteral("X"));
    EXPECT_EQ(probe.texts[1].text, QString());
    EXPECT_EQ(probe.texts[2].text, QString());
    EXPECT_EQ(probe.texts[3].text, QString());
    EXPECT_EQ(probe.texts[0].x, 5);
    EXPECT_EQ(probe.texts[0].y, 6);
    EXPECT_EQ(probe.texts[0].frame, 0);
    frActiveReport = nullptr;
}

// ---- shapes ------------------------------------------------------------------------------------------------

TEST_F(DrawTest, ShapeKinds)
{
    const TColor fill = 0x00FFFF;  // yellow
    QImage sheet = Page(420, 60);
    for (int kind = skRectangle; kind <= skDiagonal2; ++kind) {
        TfrShapeView shape;
        shape.ShapeKind = static_cast<quint8>(kind);
        shape.SetBounds(10, 10, 40, 20);
        shape.FillColor = fill;
        shape.FrameColor = clBlue;
        const QImage image = Drawn(shape, 70, 50);
        const int yellow = CountColour(image, image.rect(), qRgb(255, 255, 0));
        const int blue = CountColour(image, image.rect(), qRgb(0, 0, 255));
        EXPECT_GT(blue, 20) << kind;
        if (kind >= skDiagonal1) {
            // A diagonal draws its line alone: the fill is for closed shapes.
            EXPECT_EQ(yellow, 0) << kind;
        } else {
            EXPECT_GT(yellow, 150) << kind;
        }
        {
            TCanvas canvas(&sheet);
            shape.SetBounds(10 + kind * 68, 15, 40, 20);
            shape.Draw(canvas);
        }
    }
    Keep(sheet, QStringLiteral("shapes"));

    // The rectangle's outline covers x .. right and y .. bottom inclusive.
    TfrShapeView rect;
    rect.SetBounds(10, 10, 40, 20);
    rect.FillColor = fill;
    rect.FrameColor = clBlue;
    const QImage image = Drawn(rect, 70, 50);
    EXPECT_EQ(image.pixel(10, 20), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(50, 20), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(30, 30), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(51, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 0));
    // Diagonal 1 runs from bottom-left to top-right, diagonal 2 from top-left to bottom-right.
    TfrShapeView d1, d2;
    d1.ShapeKind = skDiagonal1;
    d2.ShapeKind = skDiagonal2;
    d1.SetBounds(10, 10, 20, 20);
    d2.SetBounds(10, 10, 20, 20);
    const QImage i1 = Drawn(d1, 40, 40), i2 = Drawn(d2, 40, 40);
    EXPECT_EQ(i1.pixel(10, 30), qRgb(0, 0, 0));
    EXPECT_EQ(i1.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(i2.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(i2.pixel(10, 29), qRgb(255, 255, 255));
}

// The closed shapes' outlines cover their fill on every side, on the screen and at 300 dpi, thin and wide: no
// white between them and no fill outside.
TEST_F(DrawTest, ShapesOutlineTheirFillOnEverySide)
{
    for (const double scale : {1.0, 300.0 / 96})
        for (const float pen : {1.0f, 3.0f})
            for (const int kind : {skTriangle, skRectangle, skRoundRectangle, skEllipse}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " pen " << pen << " scale " << scale);
                TfrShapeView shape;
                shape.ShapeKind = static_cast<quint8>(kind);
                shape.SetBounds(10, 10, 60, 40);
                shape.FillColor = 0x00FFFF;  // yellow
                shape.FrameColor = clBlue;
                shape.FrameWidth = pen;
                shape.ScaleX = shape.ScaleY = scale;
                const QImage image = Drawn(shape, 260, 190);
                const TestSupport::FillSeams seams =
                    TestSupport::SeamsOf(image, [](QRgb c) { return c == qRgb(255, 255, 0); });
                EXPECT_EQ(seams.enclosed, 0);
                EXPECT_EQ(seams.uncovered, 0);
                EXPECT_GT(CountColour(image, image.rect(), qRgb(255, 255, 0)), 700 * scale * scale);
                if (kind == skTriangle)
                    Keep(image, QStringLiteral("shape_triangle_%1_%2").arg(pen).arg(std::lround(scale * 96)));
            }
}

TEST_F(DrawTest, RoundedShapeCornerIsAQuarterOfTheSmallerSide)
{
    TMetafile meta(QSize(100, 100));
    {
        TCanvas canvas(&meta);
        TfrShapeView shape;
        shape.ShapeKind = skRoundRectangle;
        shape.SetBounds(10, 10, 40, 20);
        shape.Draw(canvas);
    }
    bool found = false;
    for (const TMetaRecord& r : meta.Records())
        if (r.Kind == TMetaRecordKind::RoundRect) {
            found = true;
            EXPECT_EQ(r.Corner, QSize(5, 5));
            EXPECT_EQ(r.Rect, QRect(10, 10, 41, 21));
            EXPECT_EQ(r.Brush.Style, bsClear);  // no fill colour: hollow
        }
    EXPECT_TRUE(found);
}

TEST_F(DrawTest, ShapeInTheDesignerHasAWhiteBackground)
{
    frOutputMode = 0;
    TfrShapeView shape;
    shape.ShapeKind = skEllipse;
    shape.SetBounds(10, 10, 40, 20);
    QImage image = Page(70, 50);
    image.fill(QColor(200, 200, 200));
    {
        TCanvas canvas(&image);
        shape.Draw(canvas);
    }
    EXPECT_EQ(image.pixel(12, 11), qRgb(255, 255, 255));  // a corner outside the ellipse
    EXPECT_EQ(image.pixel(5, 5), qRgb(200, 200, 200));
}

// ---- rounded rectangle -------------------------------------------------------------------------------------

TEST_F(DrawTest, RoundRectShadowBodyAndFrame)
{
    struct Case {
        quint16 frame;
        TColor fill;
        QRgb outline;
        QRgb body;
    };
    const Case cases[] = {
        {15, 0x00FFFF, qRgb(0, 0, 255), qRgb(255, 255, 0)},    // all sides: outlined in the frame colour
        {1, 0x00FFFF, qRgb(255, 255, 0), qRgb(255, 255, 0)},   // not all: in the fill colour
        {15, frNoColor, qRgb(0, 0, 255), qRgb(255, 255, 255)}, // transparent fill: a white body
    };
    int n = 0;
    for (const Case& c : cases) {
        TfrRoundRectView rr;
        rr.SetBounds(10, 10, 100, 50);
        rr.FrameTyp = c.frame;
        rr.FrameColor = clBlue;
        rr.FillColor = c.fill;
        rr.Rounded = 0;
        rr.Memo = QStringList{QStringLiteral("Testo")};
        const QImage image = Drawn(rr, 130, 80);
        Keep(image, QStringLiteral("roundrect_%1").arg(n++));
        const QRgb grey = qRgb(128, 128, 128);
        // Shadow 6 to the right and down: body from (10, 10) to (105, 55) inclusive, shadow to (110, 60).
        EXPECT_EQ(image.pixel(108, 30), grey);
        EXPECT_EQ(image.pixel(60, 58), grey);
        EXPECT_EQ(image.pixel(12, 58), qRgb(255, 255, 255));  // left of the shadow
        EXPECT_EQ(image.pixel(10, 30), c.outline);
        EXPECT_EQ(image.pixel(104, 30), c.outline);
        EXPECT_EQ(image.pixel(105, 30), grey);
        EXPECT_EQ(image.pixel(100, 50), c.body);
    }

    // The text area is the shadow width narrower and lower, and the gaps grow by a quarter of the corner.
    TfrRoundRectView rr;
    rr.FrameTyp = 0;
    rr.SetBounds(10, 10, 100, 50);
    TfrMemoView memo;
    memo.FrameTyp = 0;
    memo.SetBounds(10, 10, 100, 50);
    rr.ScaleGeometry();
    memo.ScaleGeometry();
    EXPECT_EQ(rr.DRect.width(), memo.DRect.width() - 6);
    EXPECT_EQ(rr.DRect.height(), memo.DRect.height() - 6);
    EXPECT_EQ(rr.GapX, memo.GapX + 2);
    EXPECT_EQ(rr.GapY, memo.GapY + 2);
    rr.RestoreGeometry();
    EXPECT_EQ(rr.GapX, 2);
    EXPECT_EQ(rr.GapY, 1);
}

TEST_F(DrawTest, RoundRectRoundedCornersLeaveTheCornerPixel)
{
    TfrRoundRectView rr;
    rr.SetBounds(10, 10, 100, 50);
    rr.FillColor = 0x00FFFF;
    rr.RoundSize = 20;
    const QImage image = Drawn(rr, 130, 80);
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 30), qRgb(255, 255, 0));
}

TEST_F(DrawTest, RoundRectInTheDesignerClearsItsAreaUnlessGradient)
{
    frOutputMode = 0;
    TfrRoundRectView rr;
    rr.SetBounds(10, 10, 60, 30);
    QImage image = Page(90, 60);
    image.fill(QColor(200, 200, 200));
    {
        TCanvas canvas(&image);
        rr.Draw(canvas);
    }
    EXPECT_EQ(image.pixel(12, 38), qRgb(255, 255, 255));  // under the shadow's offset: cleared
    EXPECT_EQ(image.pixel(71, 41), qRgb(200, 200, 200));
}

TEST_F(DrawTest, GradientStylesFirstAndLastStrips)
{
    const TColor start = 0x0000FF;  // red
    const TColor end = 0xFF0000;    // blue
    const QRgb s = Rgb(start), e = Rgb(end);
    // The colour of step i of n as the painter computes it: start + MulDiv(i, end - start, n) per component.
    auto step = [&](int i, int n) { return qRgb(255 + MulDiv(i, -255, n), 0, MulDiv(i, 255, n)); };
    auto paint = [&](int style, int w, int h) {
        QImage image = Page(w + 20, h + 20);
        image.fill(Qt::green);
        TCanvas canvas(&image);
        frGradientPainter(canvas, QRect(10, 10, w, h), style, start, end);
        return image;
    };
    const QRgb green = qRgb(0, 255, 0);
    // 0: 256 strips left to right.
    QImage i0 = paint(0, 256, 40);
    EXPECT_EQ(i0.pixel(10, 20), s);
    EXPECT_EQ(i0.pixel(11, 20), step(1, 255));
    EXPECT_EQ(i0.pixel(10 + 128, 20), step(128, 255));
    EXPECT_EQ(i0.pixel(265, 20), e);
    EXPECT_EQ(i0.pixel(9, 20), green);
    EXPECT_EQ(i0.pixel(266, 20), green);
    // 1: top to bottom; under 256 units strips are MulDiv-wide, the empty ones painting nothing.
    QImage i1 = paint(1, 40, 256);
    EXPECT_EQ(i1.pixel(20, 10), s);
    EXPECT_EQ(i1.pixel(20, 265), e);
    QImage i1small = paint(1, 40, 100);
    EXPECT_EQ(i1small.pixel(20, 10), step(1, 255));    // strip 0 is empty, strip 1 is row 0
    EXPECT_EQ(i1small.pixel(20, 109), step(254, 255)); // strip 255 is empty
    EXPECT_EQ(i1small.pixel(20, 110), green);
    // 2: 156 ellipses, clipped, from the start colour outside to the end colour in the middle.
    QImage i2 = paint(2, 120, 80);
    EXPECT_GT(qRed(i2.pixel(10, 10)), 200);
    EXPECT_LT(qBlue(i2.pixel(10, 10)), 50);
    EXPECT_TRUE(Near(i2.pixel(70, 50), e, 12)) << std::hex << i2.pixel(70, 50);
    for (int x = 10; x < 70; ++x)  // blue grows towards the centre
        EXPECT_LE(qBlue(i2.pixel(x, 50)), qBlue(i2.pixel(x + 1, 50))) << x;
    EXPECT_EQ(i2.pixel(9, 9), green);
    EXPECT_EQ(i2.pixel(130, 50), green);
    Keep(i2, QStringLiteral("gradient_elliptic"));
    // 3: 256 nested rectangles, each side moving in by half the size / 255: one pixel per step on 510.
    QImage i3 = paint(3, 510, 510);
    EXPECT_EQ(i3.pixel(10, 200), s);
    EXPECT_EQ(i3.pixel(519, 200), s);
    EXPECT_EQ(i3.pixel(11, 200), step(1, 255));
    EXPECT_EQ(i3.pixel(10 + 254, 10 + 254), step(254, 255));  // the centre: step 255 is empty
    // 4: rows from the top and bottom edges to the middle; 5: columns from the sides.
    QImage i4 = paint(4, 60, 41);
    EXPECT_EQ(i4.pixel(30, 10), s);
    EXPECT_EQ(i4.pixel(30, 50), s);
    EXPECT_EQ(i4.pixel(30, 11), step(1, 20));
    EXPECT_EQ(i4.pixel(30, 49), step(1, 20));
    EXPECT_EQ(i4.pixel(30, 30), e);
    QImage i5 = paint(5, 41, 60);
    EXPECT_EQ(i5.pixel(10, 30), s);
    EXPECT_EQ(i5.pixel(50, 30), s);
    EXPECT_EQ(i5.pixel(11, 30), step(1, 20));
    EXPECT_EQ(i5.pixel(30, 30), e);

    // Under two units high (wide) there is nothing to blend: the start colour, no division by zero.
    for (int style : {4, 5}) {
        QImage thin = style == 4 ? paint(4, 50, 1) : paint(5, 1, 50);
        const QRect area = style == 4 ? QRect(10, 10, 50, 1) : QRect(10, 10, 1, 50);
        EXPECT_EQ(CountColour(thin, area, s), 50) << style;
    }
}

TEST_F(DrawTest, RoundRectGradientModeDrawsTheStyleAndItsFrameSides)
{
    TfrRoundRectView rr;
    rr.SetBounds(10, 10, 256, 60);
    rr.SetProperty(QStringLiteral("Gradient"), QVariant(true));
    rr.FillColor = 0x00FFFF;
    rr.ShadowColor = 0xFF0000;
    rr.FrameTyp = frftLeft;
    const QImage image = Drawn(rr, 290, 90);
    EXPECT_EQ(image.pixel(10, 40), qRgb(0, 0, 0));           // the left side
    EXPECT_EQ(image.pixel(11, 40), qRgb(254, 254, 1));       // strip 1 from the start colour
    EXPECT_EQ(image.pixel(265, 40), qRgb(0, 0, 255));        // the last strip in the end colour
    EXPECT_EQ(image.pixel(266, 40), qRgb(255, 255, 255));    // no right side, no shadow
    EXPECT_EQ(image.pixel(200, 71), qRgb(255, 255, 255));

    rr.SetProperty(QStringLiteral("Style"), QVariant(gsElliptic));
    EXPECT_EQ(rr.GetProperty(QStringLiteral("ShadowWidth")).toInt(), -99);
    const QImage elliptic = Drawn(rr, 290, 90);
    Keep(elliptic, QStringLiteral("roundrect_gradient"));
    EXPECT_TRUE(Near(elliptic.pixel(138, 40), qRgb(0, 0, 255), 12));
    EXPECT_GT(qRed(elliptic.pixel(12, 11)), 200);

    // A negative style counts as horizontal.
    rr.RoundSize = -3;
    rr.FrameTyp = 0;
    const QImage negative = Drawn(rr, 290, 90);
    EXPECT_EQ(negative.pixel(10, 40), qRgb(255, 255, 0));
    EXPECT_EQ(negative.pixel(265, 40), qRgb(0, 0, 255));
}

// ---- barcode view ------------------------------------------------------------------------------------------

TEST_F(DrawTest, BarcodeViewCodeTextBeforeBuilding)
{
    TfrBarCodeView bar;
    bar.BarType = bcCodeEAN8;
    struct Case {
        QStringList memo;
        int type;
        const char* code;
    };
    const Case cases[] = {
        {{QStringLiteral("[Code]")}, bcCodeEAN8, "12345678"},
        {{QStringLiteral("ABC")}, bcCodeEAN13, "12345678"},
        {{QStringLiteral("ABC")}, bcCode39, "ABC"},
        {{}, bcCode39, "12345678"},
        {{QStringLiteral("4006381")}, bcCodeEAN8, "4006381"},
    };
    for (const Case& c : cases) {
        bar.Memo = c.memo;
        bar.BarType = static_cast<quint8>(c.type);
        EXPECT_EQ(bar.CodeText(), QLatin1String(c.code));
    }
    // "[Code]" draws exactly what 12345678 draws.
    TfrBarCodeView a, b;
    for (TfrBarCodeView* v : {&a, &b}) {
        v->BarType = bcCode128B;
        v->SetBounds(10, 10, 100, 60);
    }
    a.Memo = QStringList{QStringLiteral("[Code]")};
    EXPECT_EQ(Drawn(a), Drawn(b));
}

TEST_F(DrawTest, BarcodeViewEan13WithCheckSumShowsTheCheckedDigits)
{
    TfrBarCodeView bar;
    bar.BarType = bcCodeEAN13;
    bar.CheckSum = true;
    bar.Memo = QStringList{QStringLiteral("4006381333937")};  // thirteen digits, a wrong check digit
    bar.SetBounds(10, 10, 50, 70);
    const QImage image = Drawn(bar);
    Keep(image, QStringLiteral("barcode_ean13"));
    EXPECT_EQ(bar.Barcode().Text(), QStringLiteral("4006381333931"));
    EXPECT_EQ(bar.Width, 95);
    // The text strip: some black under the bars, the bars stopping 14 pixels above the bottom.
    int dark = 0;
    for (int y = 68; y < 80; ++y)
        for (int x = 10; x < 105; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 40);
    EXPECT_EQ(image.pixel(10, 40), qRgb(0, 0, 0));     // the start guard
    EXPECT_EQ(image.pixel(10, 66), qRgb(255, 255, 255));

    // The recording keeps the text for search and export.
    TMetafile meta(QSize(200, 120));
    {
        TCanvas canvas(&meta);
        bar.Draw(canvas);
    }
    ASSERT_EQ(meta.Records().size(), 1);
    ASSERT_EQ(meta.Records()[0].Kind, TMetaRecordKind::Picture);
    bool text = false;
    for (const TMetaRecord& r : meta.Records()[0].Nested->Records())
        if (r.Kind == TMetaRecordKind::Text) {
            text = true;
            EXPECT_EQ(r.Text, QStringLiteral("4006381333931"));
            EXPECT_EQ(r.Font.Name, QStringLiteral("Courier New"));
        }
    EXPECT_TRUE(text);
}

TEST_F(DrawTest, BarcodeViewZoomAndShowText)
{
    TfrBarCodeView bar;
    bar.BarType = bcCodeEAN8;
    bar.Memo = QStringList{QStringLiteral("12345670")};
    bar.ShowText = false;
    bar.SetBounds(10, 10, 30, 60);
    Drawn(bar);
    EXPECT_EQ(bar.Width, 67);
    EXPECT_EQ(bar.Height, 60);
    bar.Zoom = 2;
    const QImage zoomed = Drawn(bar, 200, 100);
    EXPECT_EQ(bar.Width, 134);
    // Every module two pixels wide: the start guard is 2 black, 2 white, 2 black; bars reach the bottom.
    EXPECT_EQ(zoomed.pixel(10, 69), qRgb(0, 0, 0));
    EXPECT_EQ(zoomed.pixel(11, 69), qRgb(0, 0, 0));
    EXPECT_EQ(zoomed.pixel(12, 40), qRgb(255, 255, 255));
    EXPECT_EQ(zoomed.pixel(13, 40), qRgb(255, 255, 255));
    EXPECT_EQ(zoomed.pixel(14, 40), qRgb(0, 0, 0));
    EXPECT_EQ(zoomed.pixel(10, 70), qRgb(255, 255, 255));

    bar.Angle = 90;
    bar.SetBounds(10, 10, 60, 30);
    Drawn(bar, 100, 200);
    EXPECT_EQ(bar.Height, 134);
    EXPECT_EQ(bar.Width, 60);
    bar.Zoom = 1;
    Drawn(bar, 100, 200);
    EXPECT_EQ(bar.Height, 67);
}

TEST_F(DrawTest, BarcodeViewFourAnglesWithText)
{
    QImage sheet = Page(420, 220);
    const double angles[] = {0, 90, 180, 270};
    int i = 0;
    for (double angle : angles) {
        TfrBarCodeView bar;
        bar.BarType = bcCode39;
        bar.Memo = QStringList{QStringLiteral("TERVA")};
        bar.Angle = angle;
        bar.SetBounds(10 + i * 100, 10, 60, 60);
        TCanvas canvas(&sheet);
        bar.Draw(canvas);
        const bool upright = angle == 90 || angle == 270;
        // "*", five characters, the check character and "*" of 12 modules each, a narrow gap after all but the
        // last.
        EXPECT_EQ(upright ? bar.Height : bar.Width, 8 * 12 + 7) << angle;
        ++i;
    }
    Keep(sheet, QStringLiteral("barcode_angles"));
}

TEST_F(DrawTest, BarcodeViewPostNetHangsFromTheBottom)
{
    TfrBarCodeView bar;
    bar.BarType = bcCodePostNet;
    bar.Memo = QStringList{QStringLiteral("1")};
    bar.ShowText = false;
    bar.SetBounds(0, 0, 10, 50);
    const QImage image = Drawn(bar, 40, 60);
    // Modules: frame bar (1), space (2), then "1" = short, space, short, space, short, space, full, ...
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));     // the frame bar is full height
    EXPECT_EQ(image.pixel(0, 49), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 49), qRgb(0, 0, 0));    // the short bar stands on the bottom edge
    EXPECT_EQ(image.pixel(3, 40), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 10), qRgb(255, 255, 255));
    Keep(image, QStringLiteral("barcode_postnet"));
}

TEST_F(DrawTest, BarcodeViewRefusedCodesDrawTheBoxAlone)
{
    struct Case {
        int type;
        QString code;
    };
    const Case cases[] = {
        {bcCode93, QStringLiteral("abc")},
        {bcCodeEAN13, QStringLiteral("1,5")},
        {30, QStringLiteral("123")},
    };
    for (const Case& c : cases) {
        TfrBarCodeView bar;
        bar.BarType = static_cast<quint8>(c.type);
        bar.Memo = QStringList{c.code};
        bar.FillColor = 0x00FFFF;
        bar.FrameTyp = 15;
        bar.SetBounds(10, 10, 80, 40);
        QImage image;
        EXPECT_NO_THROW(image = Drawn(bar, 120, 70)) << c.type;
        EXPECT_EQ(image.pixel(40, 30), qRgb(255, 255, 0)) << c.type;
        EXPECT_EQ(image.pixel(10, 30), qRgb(0, 0, 0)) << c.type;
        EXPECT_EQ(bar.Width, 80);
    }
}

TEST_F(DrawTest, BarcodeViewDrawsNothingForAnEmptyLineOrNegativeSize)
{
    TfrBarCodeView bar;
    bar.SetBounds(10, 10, 80, 40);
    bar.FillColor = 0x00FFFF;
    bar.Memo = QStringList{QString()};
    EXPECT_EQ(Drawn(bar), Page(200, 120));
    bar.Memo = QStringList{QStringLiteral("1")};
    bar.SetBounds(10, 10, -5, 40);
    EXPECT_EQ(Drawn(bar), Page(200, 120));
    // A code of "0" keeps only the new length.
    bar.SetBounds(10, 10, 80, 40);
    bar.BarType = bcCode39;
    bar.Memo = QStringList{QStringLiteral("0")};
    EXPECT_EQ(Drawn(bar), Page(200, 120));
}

}  // namespace

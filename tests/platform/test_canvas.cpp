// The canvas on images, the measuring canvas and recordings, pixel for pixel.
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "tests/support/FillSeams.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

QImage Blank(int w = 120, int h = 80)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void Keep(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty())
        image.scaled(image.width() * 4, image.height() * 4).save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QSet<QPoint> Ink(const QImage& image)
{
    QSet<QPoint> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                ink.insert(QPoint(x, y));
    return ink;
}

QRect InkBounds(const QImage& image)
{
    QRect r;
    for (const QPoint& p : Ink(image))
        r |= QRect(p, QSize(1, 1));
    return r;
}

// Every inked pixel of a has an inked pixel of b within one pixel.
int FarPixels(const QSet<QPoint>& a, const QSet<QPoint>& b)
{
    int far = 0;
    for (const QPoint& p : a) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = b.contains(p + QPoint(dx, dy));
        far += near ? 0 : 1;
    }
    return far;
}

// A scene with every kind of record, drawn at scale s.
void Scene(TCanvas& c, int s, bool withText = true)
{
    c.Pen.Color = clBlack;
    c.Pen.Width = 1;
    c.MoveTo(2 * s, 2 * s);
    c.LineTo(50 * s, 2 * s);
    c.LineTo(50 * s, 20 * s);
    c.Pen.Color = clRed;
    c.Pen.Width = 2 * s;
    c.MoveTo(5 * s, 30 * s);
    c.LineTo(40 * s, 45 * s);
    c.Pen.Width = 1;
    c.Pen.Color = clBlue;
    c.Brush.Color = clYellow;
    c.Rectangle(60 * s, 5 * s, 90 * s, 25 * s);
    c.Ellipse(60 * s, 30 * s, 90 * s, 50 * s);
    c.Brush.Color = clLime;
    c.FillRect(QRect(95 * s, 5 * s, 10 * s, 10 * s));
    if (!withText)
        return;
    c.Brush.Style = bsClear;
    c.Font.Name = QStringLiteral("Arial");
    c.Font.Height = -11 * s;
    c.Font.Color = clBlack;
    c.TextOut(4 * s, 52 * s, QStringLiteral("Tervalis 4,5"));
    c.Font.Name = QStringLiteral("Times New Roman");
    c.Font.Style = fsBold;
    c.TextOut(4 * s, 65 * s, QStringLiteral("Voti"));
}

}  // namespace

TEST(Canvas, LinesLeaveOutTheirEndPoint)
{
    struct Case {
        QPoint from, to;
        QList<QPoint> pixels;
    };
    const Case cases[] = {
        {{2, 2}, {6, 2}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {{6, 3}, {2, 3}, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {{1, 5}, {1, 8}, {{1, 5}, {1, 6}, {1, 7}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const Case& c : cases) {
        QImage image = Blank(10, 10);
        {
            TCanvas canvas(&image);
            canvas.MoveTo(c.from.x(), c.from.y());
            canvas.LineTo(c.to.x(), c.to.y());
            EXPECT_EQ(canvas.PenPos(), c.to);
        }
        EXPECT_EQ(Ink(image), QSet<QPoint>(c.pixels.begin(), c.pixels.end())) << c.from.x() << "," << c.from.y();
    }
}

TEST(Canvas, RectangleCoversLeftToRightLessOne)
{
    QImage image = Blank(12, 12);
    {
        TCanvas canvas(&image);
        canvas.Brush.Color = clRed;
        canvas.Rectangle(2, 3, 8, 7);
    }
    EXPECT_EQ(InkBounds(image), QRect(2, 3, 6, 4));
    EXPECT_EQ(image.pixel(2, 3), kBlack);
    EXPECT_EQ(image.pixel(7, 6), kBlack);
    EXPECT_EQ(image.pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(8, 6), kWhite);
}

// A polygon's brush fills the pixels whose centres lie inside its points, as a rectangle's fill does (right and
// bottom edges left out), so that strips side by side neither overlap nor leave a gap; its pen runs through the
// pixels of the points themselves. A shape over the same points covers the same pixels.
TEST(Canvas, PolygonsFillInsideTheirPointsAndAreOutlinedOnThem)
{
    const QList<QPoint> box = {{2, 3}, {8, 3}, {8, 7}, {2, 7}};
    QPainterPath path;
    path.addPolygon(QPolygonF(QPolygon(box)));
    path.closeSubpath();
    for (const bool shape : {false, true}) {
        SCOPED_TRACE(shape ? "path" : "polygon");
        const auto draw = [&](TCanvas& canvas) {
            if (shape)
                canvas.DrawPath(path, true, canvas.Pen.Style != psClear);
            else
                canvas.Polygon(box);
        };
        QImage filled = Blank(12, 12), outlined = Blank(12, 12);
        {
            TCanvas canvas(&filled);
            canvas.Pen.Style = psClear;
            canvas.Brush.Color = clRed;
            draw(canvas);
        }
        EXPECT_EQ(InkBounds(filled), QRect(2, 3, 6, 4));
        {
            TCanvas canvas(&outlined);
            canvas.Brush.Color = clRed;
            draw(canvas);
        }
        EXPECT_EQ(InkBounds(outlined), QRect(2, 3, 7, 5));
        EXPECT_EQ(outlined.pixel(2, 3), kBlack);
        EXPECT_EQ(outlined.pixel(8, 7), kBlack);
        EXPECT_EQ(outlined.pixel(4, 5), 0xFFFF0000u);
    }
    // Strips XORed side by side: every pixel of both once.
    QImage strips = Blank(12, 12);
    {
        TCanvas canvas(&strips);
        canvas.Pen.Style = psClear;
        canvas.Pen.Mode = pmXor;
        canvas.Brush.Color = clWhite;
        canvas.Polygon({{2, 2}, {10, 2}, {10, 5}, {2, 5}});
        canvas.Polygon({{2, 5}, {10, 5}, {10, 9}, {2, 9}});
    }
    EXPECT_EQ(Ink(strips).size(), 8 * 7);
    EXPECT_EQ(InkBounds(strips), QRect(2, 2, 8, 7));
}

// A filled shape's outline covers its fill on every side, whatever the slope, the pen or the order of its points:
// no white between them and no fill outside. Without a pen the fill meets the lines drawn through its points.
TEST(Canvas, FillsMeetTheirOutlinesOnEverySide)
{
    const auto around = [](int n, double outer, double inner, double turn) {
        QList<QPoint> pts;
        for (int i = 0; i < n; ++i) {
            const double r = (i % 2) ? inner : outer, a = turn + i * 2 * M_PI / n;
            pts.append(QPoint(int(std::lround(40 + r * std::cos(a))), int(std::lround(40 + r * std::sin(a)))));
        }
        return pts;
    };
    const auto slice = [](double from, double to) {
        QList<QPoint> pts{{40, 40}};
        for (double a = from; a <= to + 1e-9; a += 5)
            pts.append(QPoint(int(std::lround(40 + 33 * std::cos(a * M_PI / 180))),
                              int(std::lround(40 - 33 * std::sin(a * M_PI / 180)))));
        return pts;
    };
    struct Shape {
        const char* what;
        QList<QPoint> points;
    };
    const Shape shapes[] = {
        {"triangle", {{10, 60}, {70, 50}, {35, 8}}},
        {"flat triangle", {{5, 30}, {75, 42}, {20, 55}}},
        {"diamond", {{40, 8}, {70, 40}, {40, 72}, {10, 40}}},
        {"skewed diamond", {{40, 5}, {62, 35}, {38, 75}, {15, 45}}},
        {"pie slice", slice(20, 75)},
        {"pie slice across", slice(100, 250)},
        {"sliver", {{5, 10}, {75, 30}, {75, 33}}},
        {"steep sliver", {{10, 70}, {13, 70}, {60, 5}}},
        {"star", around(10, 34, 14, 0.3)},
        {"five-pointed star", {{40, 5}, {61, 69}, {7, 29}, {73, 29}, {19, 69}}},
    };
    constexpr QRgb kRed = 0xFFFF0000u;
    const auto check = [](const QImage& image, const QString& name, bool wide) {
        const TestSupport::FillSeams seams = TestSupport::SeamsOf(image, [](QRgb c) { return c == kRed; });
        EXPECT_EQ(seams.enclosed, 0);
        EXPECT_EQ(seams.uncovered, 0);
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixel(x, y) == kRed ? 1 : 0;
        EXPECT_TRUE(red > 0 || wide) << "no fill";  // a wide pen may cover a sliver whole
        if (seams.enclosed || seams.uncovered)
            Keep(image, QStringLiteral("seams_") + name);
    };
    for (const Shape& shape : shapes)
        for (const bool reversed : {false, true})
            for (const int pen : {-1, 0, 1, 3})
                for (const bool path : {false, true}) {
                    QList<QPoint> pts = shape.points;
                    if (reversed)
                        std::reverse(pts.begin(), pts.end());
                    SCOPED_TRACE(testing::Message() << shape.what << (reversed ? " reversed" : "") << " pen "
                                                    << (pen < 0 ? "none" : std::to_string(pen))
                                                    << (path ? " path" : " polygon"));
                    QImage image = Blank(80, 80);
                    {
                        TCanvas canvas(&image);
                        canvas.Brush.Color = clRed;
                        canvas.Pen.Style = pen < 0 ? psClear : psSolid;
                        canvas.Pen.Width = std::max(pen, 0);
                        if (path) {
                            QPainterPath figure;
                            figure.addPolygon(QPolygonF(QPolygon(pts)));
                            figure.closeSubpath();
                            figure.setFillRule(Qt::WindingFill);
                            canvas.DrawPath(figure, true, pen >= 0);
                        } else {
                            canvas.Polygon(pts);
                        }
                        if (pen < 0) {
                            canvas.Pen.Style = psSolid;
                            canvas.Pen.Width = 1;
                            canvas.Polyline(pts + QList<QPoint>{pts.front()});
                        }
                    }
                    check(image, QStringLiteral("%1_%2_%3_%4")
                                     .arg(QString::fromLatin1(shape.what).replace(u' ', u'_'))
                                     .arg(reversed)
                                     .arg(pen)
                                     .arg(path),
                          pen == 3);
                    EXPECT_EQ(image.pixel(pts.front()), kBlack);
                }
    // A pie whose side is a curve, turning either way.
    for (const double sweep : {-130.0, 75.0, 250.0})
        for (const int pen : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "pie of " << sweep << " pen " << pen);
            QPainterPath pie(QPointF(40, 40));
            pie.arcTo(QRectF(7, 7, 66, 66), 20, sweep);
            pie.closeSubpath();
            QImage image = Blank(80, 80);
            {
                TCanvas canvas(&image);
                canvas.Brush.Color = clRed;
                canvas.Pen.Width = pen;
                canvas.DrawPath(pie, true, true);
            }
            check(image, QStringLiteral("pie_%1_%2").arg(sweep).arg(pen), false);
        }
}

// A dashed line that starts or ends off the image shows the same dashes as the part of a wholly visible one.
TEST(Canvas, DashedLinesKeepTheirPhaseOffTheImage)
{
    struct Case {
        const char* what;
        TPenStyle style;
        QPoint from, to;  // on a 40 x 40 image
    } cases[] = {
        {"dash from the left", psDash, {-37, 5}, {30, 5}},
        {"dot to the left", psDot, {30, 6}, {-41, 6}},
        {"dash-dot from above", psDashDot, {7, -53}, {7, 35}},
        {"dash-dot-dot upwards past the top", psDashDotDot, {8, 35}, {8, -90}},
        {"dash from far away", psDash, {-99983, 9}, {25, 9}},
        {"dash across the whole image and beyond", psDash, {-1000, 11}, {1000, 11}},
        {"dash beside the image", psDash, {-100, 45}, {100, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto draw = [&](QImage& image, QPoint shift) {
            TCanvas canvas(&image);
            canvas.Pen.Style = c.style;
            canvas.Pen.Color = clBlack;
            canvas.SetBkMode(bkOpaque);
            canvas.SetBkColor(clRed);
            canvas.MoveTo(c.from.x() + shift.x(), c.from.y() + shift.y());
            canvas.LineTo(c.to.x() + shift.x(), c.to.y() + shift.y());
        };
        QImage small = Blank(40, 40);
        draw(small, {});
        // The whole line on a larger image, then the 40 x 40 window of the small one.
        const QRect all = QRect(c.from, c.to).normalized().united(QRect(0, 0, 40, 40));
        QImage large = Blank(all.width() + 1, all.height() + 1);
        draw(large, -all.topLeft());
        EXPECT_EQ(small, large.copy(QRect(-all.topLeft(), QSize(40, 40))));
    }
}

TEST(Canvas, XorDrawsAndErases)
{
    QImage image = Blank(10, 10);
    {
        TCanvas canvas(&image);
        canvas.Pen.Mode = pmXor;
        canvas.Pen.Color = clWhite;
        canvas.MoveTo(1, 1);
        canvas.LineTo(8, 1);
        EXPECT_EQ(image.pixel(3, 1), kBlack);
        canvas.MoveTo(1, 1);
        canvas.LineTo(8, 1);
    }
    EXPECT_TRUE(Ink(image).isEmpty());
}

TEST(Canvas, PatternBrushUsesItsBitsAndTheBackground)
{
    QImage image = Blank(16, 16);
    {
        TCanvas canvas(&image);
        canvas.Brush.Style = bsPattern;
        canvas.Brush.Color = clBlack;
        for (int i = 0; i < 8; ++i)
            canvas.Brush.Pattern[i] = i % 2 ? 0x55 : 0xAA;
        canvas.SetBkMode(bkTransparent);
        canvas.FillRect(QRect(0, 0, 16, 16));
    }
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(1, 0), kWhite);
    EXPECT_EQ(image.pixel(1, 1), kBlack);
    EXPECT_EQ(image.pixel(8, 0), kBlack);
}

TEST(Canvas, FontsResolveToTheirTwinsAndKeepTheirNames)
{
    EXPECT_EQ(ResolveFontFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(ResolveFontFamily(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(ResolveFontFamily(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(ResolveFontFamily(QStringLiteral("MS Sans Serif")), QStringLiteral("Liberation Sans"));
    TFont font;
    font.Name = QStringLiteral("Courier New");
    font.SetSize(10);
    EXPECT_EQ(font.Height, -13);
    EXPECT_EQ(font.Size(), 10);
    EXPECT_EQ(font.Name, QStringLiteral("Courier New"));
    const QRawFont raw = QRawFont::fromFont(MakeQFont(font));
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), QStringLiteral("Liberation Mono"));
}

// The point size and the height counted in whole numbers round as the division in doubles does: ties away from
// zero, both signs, any resolution, and values at the ends of the range.
TEST(Canvas, FontSizeAndHeightRoundAsTheDivisionInDoubles)
{
    auto slow = [](const TFont& f) {
        return f.PixelsPerInch <= 0 ? 0
                                    : static_cast<int>(std::lround(-static_cast<double>(f.Height) * 72.0 / f.PixelsPerInch));
    };
    std::vector<int> heights;
    for (int h = -3000; h <= 3000; ++h)
        heights.push_back(h);
    for (int h : {std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max(),
                  -29826161, -29826162, 29826161, 29826162, -1000000, 1000000})
        heights.push_back(h);
    for (int ppi : {-96, 0, 1, 7, 72, 96, 120, 144, 300, 600, 1200, 65536, 65537, 1 << 30})
        for (int h : heights) {
            TFont font;
            font.PixelsPerInch = ppi;
            font.Height = h;
            ASSERT_EQ(font.Size(), slow(font)) << "height " << h << " at " << ppi;
        }
    // And back: the height of a size, clamped to a million pixels either way.
    auto slowHeight = [](int points, int ppi) {
        return -static_cast<int>(
            std::lround(std::clamp(static_cast<double>(points) * ppi / 72.0, -1.0e6, 1.0e6)));
    };
    std::vector<int> sizes = heights;
    for (int s : {999999, 1000000, 1000001, -999999, -1000000, -1000001, 71999999, 72000000})
        sizes.push_back(s);
    for (int ppi : {-96, 0, 1, 7, 72, 96, 120, 144, 300, 600, 1200, 65536, 1 << 30})
        for (int points : sizes) {
            TFont font;
            font.PixelsPerInch = ppi;
            font.SetSize(points);
            ASSERT_EQ(font.Height, slowHeight(points, ppi)) << points << " points at " << ppi;
        }
}

// Texts in the characters below 256 are measured from a table filled once per font; every character must measure
// as the glyph lookup measures it (a character beyond 255 in the text takes that path for the whole text), with
// character extra, justification, the check marks of Wingdings and a font change in between.
TEST(Canvas, LatinTextsMeasureAsTheGlyphLookupDoes)
{
    TCanvas measure;
    QString latin;
    for (int c = 0; c < 256; ++c)
        latin.append(QChar(c));
    const QChar beyond(0x2022);
    struct Case {
        const char* font;
        int height, extra, justExtra, breaks;
    };
    const Case cases[] = {
        {"Arial", -13, 0, 0, 0}, {"Times New Roman", -27, 0, 0, 0}, {"Courier New", 12, 2, 0, 0},
        {"Arial", -16, 0, 7, 3}, {"Wingdings", -20, 1, 0, 0},    {"Arial", -13, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        measure.Font.Name = QString::fromLatin1(c.font);
        measure.Font.Height = c.height;
        measure.SetTextCharacterExtra(c.extra);
        measure.SetTextJustification(c.justExtra, c.breaks);
        for (const QString& text : {latin, QStringLiteral("Alunno numero 12 - voto 7,5"), QStringLiteral("a b c")}) {
            const QList<int> looked = measure.TextAdvances(text + beyond);
            const QList<int> table = measure.TextAdvances(text);
            ASSERT_EQ(table, looked.mid(0, text.size()));
            int sum = 0;
            for (int a : table)
                sum += a;
            EXPECT_EQ(measure.TextWidth(text), sum);
        }
    }
}

TEST(Canvas, TextWidthIsTheSumOfWholeAdvances)
{
    TCanvas measure;
    EXPECT_TRUE(measure.IsMeasuring());
    measure.Font.Name = QStringLiteral("Courier New");
    measure.Font.Height = -13;
    const QList<int> adv = measure.TextAdvances(QStringLiteral("abc"));
    ASSERT_EQ(adv.size(), 3);
    EXPECT_EQ(adv[0], adv[1]);  // a monospaced twin
    EXPECT_EQ(measure.TextWidth(QStringLiteral("abc")), adv[0] * 3);
    measure.SetTextCharacterExtra(2);
    EXPECT_EQ(measure.TextWidth(QStringLiteral("abc")), adv[0] * 3 + 6);
    measure.SetTextCharacterExtra(0);
    // No kerning: a pair costs what its letters cost alone.
    measure.Font.Name = QStringLiteral("Arial");
    EXPECT_EQ(measure.TextWidth(QStringLiteral("AV")),
              measure.TextWidth(QStringLiteral("A")) + measure.TextWidth(QStringLiteral("V")));
    EXPECT_GT(measure.TextHeight(QStringLiteral("x")), 11);

    // The same numbers on an image, and the glyphs stay inside the measured cell.
    QImage image = Blank(200, 40);
    int width = 0;
    {
        TCanvas canvas(&image);
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.Height = -13;
        width = canvas.TextWidth(QStringLiteral("Proposta di voto"));
        EXPECT_EQ(width, measure.TextWidth(QStringLiteral("Proposta di voto")));
        canvas.SetBkMode(bkTransparent);
        canvas.TextOut(10, 5, QStringLiteral("Proposta di voto"));
    }
    Keep(image, QStringLiteral("canvas_text"));
    const QRect ink = InkBounds(image);
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 10 + width);
    EXPECT_GE(ink.top(), 5);
    EXPECT_LE(ink.bottom(), 5 + measure.TextHeight(QStringLiteral("x")));
}

TEST(Canvas, FontSizesKeepTheirPointsOnOtherResolutions)
{
    QImage screen = Blank(10, 10);
    QImage printer = Blank(10, 10);
    printer.setDotsPerMeterX(11811);  // 300 dpi
    printer.setDotsPerMeterY(11811);
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(12);
    TCanvas a(&screen), b(&printer);
    EXPECT_EQ(b.PixelsPerInch(), 300);
    a.Font = font;
    b.Font = font;
    const int w96 = a.TextWidth(QStringLiteral("Valutazione finale"));
    const int w300 = b.TextWidth(QStringLiteral("Valutazione finale"));
    EXPECT_NEAR(w300, w96 * 300.0 / 96.0, w96 * 0.05);
}

TEST(Canvas, JustificationSpreadsTheRemainderOverTheFirstBreaks)
{
    TCanvas c;
    c.Font.Name = QStringLiteral("Arial");
    c.Font.Height = -13;
    const QList<int> plain = c.TextAdvances(QStringLiteral("a b c d"));
    c.SetTextJustification(7, 3);
    const QList<int> spread = c.TextAdvances(QStringLiteral("a b c d"));
    const int extra[] = {0, 3, 0, 2, 0, 2, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(spread[i] - plain[i], extra[i]) << i;
    c.SetTextJustification(0, 0);
    EXPECT_EQ(c.TextAdvances(QStringLiteral("a b c d")), plain);
}

// A justified line whose extra comes from a record's width: the spaces take it all, and the line's width, its
// recorded cell and its drawing stay within the int range instead of wrapping round.
TEST(Canvas, HugeJustificationStaysInRange)
{
    const QString text = QStringLiteral("a b c d");
    TCanvas measure;
    measure.Font.Name = QStringLiteral("Arial");
    measure.Font.Height = -13;
    measure.SetTextJustification(std::numeric_limits<int>::max(), 2);
    const QList<int> spread = measure.TextAdvances(text);
    EXPECT_GT(spread[1], std::numeric_limits<int>::max() / 2 - 1);
    EXPECT_EQ(measure.TextWidth(text), std::numeric_limits<int>::max());
    measure.SetTextCharacterExtra(std::numeric_limits<int>::max());
    EXPECT_EQ(measure.TextAdvances(text).value(1), std::numeric_limits<int>::max());
    EXPECT_EQ(measure.TextWidth(QStringLiteral("\u00e8 \u20ac")), std::numeric_limits<int>::max());  // the glyph lookup's road

    TMetafile meta(QSize(120, 80));
    {
        TCanvas recorder(&meta);
        recorder.Font = measure.Font;
        recorder.SetTextJustification(std::numeric_limits<int>::max(), 3);
        recorder.TextOut(100, 5, text);
        EXPECT_EQ(recorder.PenPos().x(), std::numeric_limits<int>::max());
    }
    ASSERT_FALSE(meta.Records().isEmpty());
    const QRect cell = meta.Records().last().Bounds;
    EXPECT_EQ(cell.left(), 100);
    EXPECT_EQ(cell.right(), std::numeric_limits<int>::max());

    // Drawn, the first letter is on the image where it belongs.
    QImage image = Blank(60, 30);
    {
        TCanvas canvas(&image);
        canvas.Font = measure.Font;
        canvas.SetTextJustification(std::numeric_limits<int>::max(), 3);
        canvas.TextOut(2, 2, text);
    }
    const QImage direct = image;
    EXPECT_NE(direct, Blank(60, 30));
    // Its recording played over it, far to the right, paints over nothing here.
    {
        TCanvas canvas(&image);
        meta.Play(canvas);
    }
    EXPECT_EQ(image, direct);
}

// A slanted one-pixel line from hundreds of millions of pixels away (a file's coordinates may be anything) costs
// what its part on the image costs, and lands there as the same line drawn from the image's corner: solid, and
// dashed with the pattern in the same phase.
TEST(Canvas, SlantedLinesFromFarAwayDrawOnlyTheirVisiblePart)
{
    for (const TPenStyle style : {psSolid, psDash}) {
        SCOPED_TRACE(style);
        const int far = 24 * 10000000;  // whole dash periods before the corner
        auto draw = [&](QPoint from) {
            QImage image = Blank(40, 40);
            TCanvas canvas(&image);
            canvas.Pen.Style = style;
            canvas.MoveTo(from.x(), from.y());
            canvas.LineTo(39, 39);
            return image;
        };
        const QImage near = draw(QPoint(0, 0));
        EXPECT_NE(near, Blank(40, 40));
        EXPECT_EQ(draw(QPoint(-far, -far)), near);
    }
}

TEST(Canvas, EscapementTurnsTextAboutItsTopLeft)
{
    QImage image = Blank(60, 120);
    int width = 0, height = 0;
    {
        TCanvas canvas(&image);
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.Height = -14;
        canvas.Font.Escapement = 900;
        canvas.SetBkMode(bkTransparent);
        width = canvas.TextWidth(QStringLiteral("Giudizio"));
        height = canvas.TextHeight(QStringLiteral("Giudizio"));
        canvas.TextOut(20, 100, QStringLiteral("Giudizio"));
    }
    Keep(image, QStringLiteral("canvas_rotated"));
    const QRect ink = InkBounds(image);
    EXPECT_GE(ink.left(), 20);
    EXPECT_LE(ink.right(), 20 + height);
    EXPECT_GE(ink.top(), 100 - width - 1);
    EXPECT_LE(ink.bottom(), 100);
    EXPECT_GT(ink.height(), ink.width());
}

// Escapements at the ends of the int range turn the text by their angle without overflowing on the way.
TEST(Canvas, EscapementsAtTheEndsOfTheIntRange)
{
    for (const int escapement : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(escapement);
        QImage image = Blank(120, 120);
        int width = 0;
        {
            TCanvas canvas(&image);
            canvas.Font.Name = QStringLiteral("Arial");
            canvas.Font.Height = -14;
            canvas.Font.Escapement = escapement;
            canvas.SetBkMode(bkTransparent);
            width = canvas.TextWidth(QStringLiteral("Giudizio"));
            canvas.TextOut(60, 60, QStringLiteral("Giudizio"));
        }
        // Inked, within the text's reach of its top-left corner.
        const QRect ink = InkBounds(image);
        EXPECT_FALSE(ink.isEmpty());
        const int reach = width + 20;
        EXPECT_TRUE(QRect(60 - reach, 60 - reach, 2 * reach, 2 * reach).contains(ink));
    }
}

// The longest run of inked pixels in one row between rows from and to (inclusive): an underline or a strike-out
// line is the only thing that runs across letters made of vertical strokes and blanks.
int LongestRun(const QImage& image, int from, int to)
{
    int longest = 0;
    for (int y = std::max(0, from); y <= std::min(image.height() - 1, to); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixel(x, y) != kWhite ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST(Canvas, UnderlineAndStrikeOutWithEveryOtherStyle)
{
    const QString text = QStringLiteral("il il il");
    struct Case {
        const char* what;
        const char* face;
        TFontStyles style;
        bool recorded;
    } cases[] = {
        {"plain", "Arial", 0, false},
        {"underline", "Arial", fsUnderline, false},
        {"bold underline", "Arial", fsBold | fsUnderline, false},
        {"bold italic underline", "Arial", fsBold | fsItalic | fsUnderline, false},
        {"bold underline serif", "Times New Roman", fsBold | fsUnderline, false},
        {"bold underline mono", "Courier New", fsBold | fsUnderline, false},
        {"bold strike-out", "Arial", fsBold | fsStrikeOut, false},
        {"bold underline strike-out", "Arial", fsBold | fsUnderline | fsStrikeOut, false},
        {"bold underline replayed", "Arial", fsBold | fsUnderline, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = Blank(160, 40);
        int width = 0;
        TCanvas::TextMetrics m;
        auto draw = [&](TCanvas& canvas) {
            canvas.Font.Name = QString::fromLatin1(c.face);
            canvas.Font.Height = -16;
            canvas.Font.Style = c.style;
            canvas.SetBkMode(bkTransparent);
            canvas.TextOut(10, 8, text);
        };
        {
            TCanvas canvas(&image);
            canvas.Font.Name = QString::fromLatin1(c.face);
            canvas.Font.Height = -16;
            canvas.Font.Style = c.style;
            width = canvas.TextWidth(text);
            m = canvas.GetTextMetrics();
            if (c.recorded) {
                TMetafile meta;
                {
                    TCanvas recorder(&meta);
                    draw(recorder);
                }
                meta.Play(canvas);
            } else {
                draw(canvas);
            }
        }
        Keep(image, QStringLiteral("canvas_decoration_%1").arg(&c - cases));
        const int baseline = 8 + m.Ascent;
        const bool underlined = c.style & fsUnderline;
        const bool struck = c.style & fsStrikeOut;
        // Below the baseline: the underline runs across the whole text; above it only the strike-out can.
        if (underlined)
            EXPECT_GE(LongestRun(image, baseline, 8 + m.Height), width * 9 / 10);
        else
            EXPECT_LT(LongestRun(image, baseline + 1, 8 + m.Height), width / 2);
        if (struck)
            EXPECT_GE(LongestRun(image, 8, baseline - 1), width * 9 / 10);
        else
            EXPECT_LT(LongestRun(image, 8, baseline - 2), width / 2);
    }
}

TEST(Canvas, RecordingReplaysLikeDirectDrawing)
{
    QImage direct = Blank();
    {
        TCanvas canvas(&direct);
        Scene(canvas, 1);
    }
    TMetafile meta(QSize(120, 80));
    {
        TCanvas recorder(&meta);
        EXPECT_TRUE(recorder.IsRecording());
        Scene(recorder, 1);
    }
    QImage replayed = Blank();
    {
        TCanvas canvas(&replayed);
        meta.Play(canvas);
    }
    Keep(direct, QStringLiteral("canvas_scene_direct"));
    EXPECT_EQ(replayed, direct);

    // At scale 2 the shapes stay within a pixel of drawing them twice as large, and every text lands where its
    // record's cell, doubled, says (its own font metrics differ from those of a font twice as large).
    TMetafile shapes(QSize(120, 80));
    {
        TCanvas recorder(&shapes);
        Scene(recorder, 1, false);
    }
    QImage big = Blank(240, 160);
    {
        TCanvas canvas(&big);
        Scene(canvas, 2, false);
    }
    QImage bigReplay = Blank(240, 160);
    {
        TCanvas canvas(&bigReplay);
        shapes.Play(canvas, 2.0, 2.0);
    }
    const QSet<QPoint> a = Ink(big), b = Ink(bigReplay);
    EXPECT_EQ(FarPixels(a, b), 0);
    EXPECT_EQ(FarPixels(b, a), 0);

    QImage textReplay = Blank(240, 160);
    {
        TCanvas canvas(&textReplay);
        meta.Play(canvas, 2.0, 2.0);
    }
    Keep(textReplay, QStringLiteral("canvas_scene_replay2x"));
    for (const TMetaRecord& r : meta.Records()) {
        if (r.Kind != TMetaRecordKind::Text)
            continue;
        const QRect cell(r.Bounds.x() * 2, r.Bounds.y() * 2, r.Bounds.width() * 2, r.Bounds.height() * 2);
        QImage alone = Blank(240, 160);
        {
            TCanvas canvas(&alone);
            TMetafile one(meta.Frame());
            one.Append(r);
            one.Play(canvas, 2.0, 2.0);
        }
        const QRect ink = InkBounds(alone);
        EXPECT_TRUE(cell.adjusted(-1, -1, 1, 1).contains(ink)) << r.Text.toStdString();
        EXPECT_GE(ink.width(), cell.width() - 8) << r.Text.toStdString();
    }
}

TEST(Canvas, RecordsCanBeWalked)
{
    TMetafile nested(QSize(10, 10));
    {
        TCanvas c(&nested);
        c.FillRect(QRect(0, 0, 10, 10));
    }
    TMetafile meta(QSize(100, 100));
    {
        TCanvas c(&meta);
        c.Font.Name = QStringLiteral("Arial");
        c.Font.Height = -12;
        c.SetClipRect(QRect(0, 0, 50, 50));
        c.TextOut(3, 4, QStringLiteral("Pagina 1"));
        c.ClearClip();
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::red);
        c.StretchDraw(QRect(10, 10, 20, 20), pixel, QByteArray("source"));
        c.StretchDraw(QRect(40, 40, 20, 20), nested);
    }
    const QList<TMetaRecord>& records = meta.Records();
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0].Kind, TMetaRecordKind::Clip);
    EXPECT_EQ(records[1].Kind, TMetaRecordKind::Text);
    EXPECT_EQ(records[1].Text, QStringLiteral("Pagina 1"));
    EXPECT_EQ(records[1].Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(records[1].Advances.size(), 8);
    EXPECT_EQ(records[1].Bounds.topLeft(), QPoint(3, 4));
    int sum = 0;
    for (int a : records[1].Advances)
        sum += a;
    EXPECT_EQ(records[1].Bounds.width(), sum);
    EXPECT_EQ(records[3].Kind, TMetaRecordKind::Image);
    EXPECT_EQ(records[3].SourceBytes, QByteArray("source"));
    EXPECT_EQ(records[4].Kind, TMetaRecordKind::Picture);
    ASSERT_TRUE(records[4].Nested);
    EXPECT_EQ(records[4].Nested->Records().size(), 1u);

    // Drawn as a picture into a rectangle, the nested fill lands scaled.
    QImage image = Blank(100, 100);
    {
        TCanvas c(&image);
        c.StretchDraw(QRect(0, 0, 50, 50), meta);
    }
    EXPECT_EQ(image.pixel(20, 20), 0xFFFFFFFFu);  // the nested fill is white
    EXPECT_EQ(image.pixel(7, 7), 0xFFFF0000u);   // the image, at half size
}

// The PDF document writer: the bytes of its objects (what no reader shows), the font metrics it takes from the
// installed fonts, and whole documents checked by Debian's PDF tools.
#include "platform/Canvas.h"
#include "report/export/core/ZeZA_E_PDFDocument.h"
#include "report/export/core/ZeZA_E_PDFFonts.h"
#include "tests/report/export/core/PdfFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace PdfTest;

namespace {

// A4 is 2100 by 2970 tenths of a millimetre, and an inch is 254 of them, so the width is 2100 * 72
// / 254 = 595.2756 points, the first figure the MediaBox check below expects.
constexpr double kA4Width = 2100 * 72.0 / 254.0;
constexpr double kA4Height = 2970 * 72.0 / 254.0;

// The style is a set of bits: the tests below get a bold face for 1 and a bold italic one for 3.
// Charset keeps the default of the struct.
TZezaPdfFont Arial(int size = 10, int style = 0)
{
    TZezaPdfFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = size;
    f.Style = style;
    return f;
}

// Runs the callback on a fresh document in memory, ends it and returns the bytes. The callback
// draws the pages only; it must not call End, which is called here. The info is taken by value so
// that a missing date can be filled in without touching the caller's.
QByteArray Write(const std::function<void(TZezaPdfDocument&)>& pages, TZezaPdfInfo info = {},
                 bool exportImages = true)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The document lives in a block of its own, so it is destroyed before the buffer's bytes
        // are returned and nothing can write to the buffer afterwards.
        TZezaPdfDocument doc(&buffer);
        pages(doc);
        // A fixed moment stands in for a missing date, so that the bytes do not change with the
        // clock.
        if (!info.Created.isValid())
            info.Created = QDateTime(QDate(2026, 6, 1), QTime(10, 0));
        doc.End(info, exportImages);
    }
    return buffer.data();
}

// The content stream of the first page.
QByteArray Content(const QByteArray& pdf)
{
    // The first "/Length " in the file belongs to the first page's content, and the 8 skips
    // "stream\r\n" itself. The line break before "endstream" is not content: an empty page has
    // both breaks in a row and gives an empty result.
    const qsizetype start = pdf.indexOf("stream\r\n", pdf.indexOf("/Length ")) + 8;
    return pdf.mid(start, pdf.indexOf("\r\nendstream", start) - start);
}

// The width a line has when the screen measured it like the font's table: no spacing.
double Fit(QStringView text, const TZezaPdfFont& font)
{
    // Widths are in thousandths of the font size and the table starts at character 32, hence the
    // "- 32". The cast keeps bytes above 127 positive: the euro's 0x80 reads entry 96. ShowBytes
    // must not give a byte below 32, which would read before the table. For "ab" in Arial at 10
    // points: (556 + 556) * 10 / 1000 = 11.12.
    const TZezaFontMetrics m = ZezaMakeFontMetrics(font.Name, font.Size, font.Style, font.Charset);
    double sum = 0;
    for (char c : ZezaPdf::ShowBytes(text))
        sum += m.Widths[static_cast<unsigned char>(c) - 32];
    return sum * font.Size / 1000;
}

TZezaPdfText Line(double left, double top, double width, double height = 11.25)
{
    TZezaPdfText t;
    t.Left = left;
    t.Top = top;
    t.Width = width;
    t.Height = height;
    // Points to pixels at 96 to the inch: the default height of 11.25 points is 15 pixels.
    t.HeightPixels = height * 96 / 72;
    return t;
}

}  // namespace

TEST(PdfDocument, BeginsWithHeaderAndCatalogAndEndsWithItsTrailer)
{
    const QByteArray pdf = Write([](TZezaPdfDocument& d) {
        d.BeginPage(kA4Width, kA4Height);
        d.EndPage();
    });
    // The numbers 1 to 5 are fixed: catalog, page tree, information, procedure set, resources.
    // Pages, images and fonts follow from 6 on, so a change in that numbering breaks the literal
    // references in these tests.
    EXPECT_TRUE(pdf.startsWith("%PDF-1.3\r\n1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 2 0 R\r\n>>\r\nendobj\r\n"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595.2756 841.8898]\r\n/Parent 2 0 R\r\n/Contents 7 0 R"));
    // The stream names its length by reference to the object after it, so the length can be
    // written once the content is known. Here nothing was drawn and it is 0.
    EXPECT_TRUE(pdf.contains("7 0 obj\r\n<< /Length 8 0 R >>\r\nstream\r\n\r\nendstream\r\nendobj\r\n8 0 obj\r\n0\r\n"));
    EXPECT_TRUE(pdf.contains("/Kids [6 0 R]\r\n/Resources 5 0 R"));
    // No text: one font, Arial, so the resources are never empty.
    EXPECT_TRUE(pdf.contains("/Font <<\r\n/F0 9 0 R\r\n>>\r\n/ProcSet 4 0 R\r\n>>"));
    EXPECT_TRUE(pdf.contains("/BaseFont /Arial\r\n/Encoding /WinAnsiEncoding\r\n/FirstChar 32\r\n/LastChar 255"));
    // Objects 1..10 and the free entry; every entry points at its object.
    const qsizetype xref = pdf.lastIndexOf("xref\r\n0 11\r\n");
    // The loop below is pointless without a table of exactly eleven entries, so this one stops the
    // test.
    ASSERT_GT(xref, 0);
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(pdf.mid(XrefOffset(pdf, n)).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << n;
    EXPECT_TRUE(pdf.endsWith("\r\n%%EOF"));
}

TEST(PdfDocument, TextIsEscapedAndSpacedOnlyWhenItsWidthsDiffer)
{
    // "ab" in Arial: 556 + 556 thousandths; at 10 points that is 11.12 points.
    const QByteArray pdf = Write([](TZezaPdfDocument& d) {
        // Four cases: a width that matches the font's, one 2 points wider, one with characters
        // that need escaping, and an empty line of no width.
        d.BeginPage(kA4Width, kA4Height);
        d.WriteText(Line(72, 100, 11.12), u"ab", Arial());
        d.WriteText(Line(72, 120, 13.12), u"ab", Arial());
        d.WriteText(Line(72, 140, 30), u"a(b)c\\d", Arial());
        d.WriteText(Line(72, 160, 0), u"", Arial());
        d.EndPage();
    });
    const QByteArray content = Content(pdf);
    // PDF measures y upwards from the page's bottom, so the line's lower edge is the page height
    // less top and height; the baseline lies 3 points above it. Here 841.8898 - 100 - 11.25 + 3 =
    // 733.6398.
    const QByteArray y1 = ZezaPdf::Real(kA4Height - 100 - 11.25 + 3);
    EXPECT_TRUE(content.contains("BT\r0.0000 0.0000 0.0000 rg\r/F0 10 Tf\r72.0000 " + y1 + " Td (ab) Tj\rET\r\n"))
        << content.toStdString();
    // Two points more over two characters: one point per character.
    EXPECT_TRUE(content.contains("/F0 10 Tf\r1.0000 Tc\r72.0000 "));
    EXPECT_TRUE(content.contains("(a\\(b\\)c\\\\d) Tj"));
    // An empty line shows an empty string and divides nothing by zero.
    EXPECT_TRUE(content.contains("Td () Tj\rET"));
    // Only the second and third lines are spaced: the first fits exactly and the empty one has no
    // characters to space.
    EXPECT_EQ(content.count(" Tc\r"), 2);
}

TEST(PdfDocument, EveryLineShowsItsEncodedBytesSpacedByTheirWidths)
{
    // Lines of plain ASCII take a way of their own; each must show what the encoder gives, escaped, and be
    // spaced by the widths of those bytes.
    const QString lines[] = {
        QStringLiteral("Alunno numero 12"),
        QStringLiteral("Pagina 12 (di 40) \\ ~") + QChar(0x7F),
        QStringLiteral("a\tb\r\nc") + QChar(0) + QChar(31),
        QStringLiteral("((()))\\\\"),
        QStringLiteral("perch\u00e9 \u20ac 5"),
        QStringLiteral("x\u0080y\u0101"),
        QStringLiteral("\U0001F600 ok"),
        QStringLiteral("W"),
    };
    const TZezaPdfFont font = Arial(11);
    const QByteArray pdf = Write([&](TZezaPdfDocument& d) {
        d.BeginPage(kA4Width, kA4Height);
        double top = 40;
        for (const QString& line : lines) {
            // Each line is made 1.23456789 points wider than its bytes need, so the spacing
            // expected below is that surplus over the number of bytes, whatever the characters
            // are.
            d.WriteText(Line(50, top, Fit(line, font) + 1.23456789), line, font);
            top += 20;
        }
        d.EndPage();
    });
    const QByteArray content = Content(pdf);
    // Starts again at 40 and moves by 20 like the loop that wrote the lines: the baseline in each
    // expected piece ties it to its own line.
    double top = 40;
    for (const QString& line : lines) {
        const QByteArray bytes = ZezaPdf::ShowBytes(line);
        // The divisor is the count of encoded bytes, not of the string's UTF-16 units, which can
        // differ for a character such as the emoji. For the 16 bytes of "Alunno numero 12" the
        // spacing is 1.23456789 / 16, written 0.0772.
        QByteArray expected = ZezaPdf::Real(1.23456789 / bytes.size()) + " Tc\r50.0000 " +
                              ZezaPdf::Real(kA4Height - top - 11.25 + 3) + " Td ";
        expected += ZezaPdf::LiteralString(bytes) + " Tj\rET\r\n";
        EXPECT_TRUE(content.contains(expected)) << line.toStdString() << "\n" << expected.toStdString();
        top += 20;
    }
}

TEST(PdfDocument, FontsAreKeyedByNameAndStyleAndNamedSafely)
{
    const QByteArray pdf = Write([](TZezaPdfDocument& d) {
        d.BeginPage(kA4Width, kA4Height);
        d.WriteText(Line(10, 10, 20), u"x", Arial(10, 1));
        d.WriteText(Line(10, 30, 20), u"x", Arial(12));
        // Same name and style as the first line at another size, so it must reuse /F0 and change
        // only the size given to Tf.
        d.WriteText(Line(10, 50, 20), u"x", Arial(14, 1));
        TZezaPdfFont times;
        times.Name = QStringLiteral("Times New Roman");
        times.Style = 3;
        d.WriteText(Line(10, 70, 20), u"x", times);
        TZezaPdfFont odd;
        odd.Name = QStringLiteral("My (Font)/#2");
        d.WriteText(Line(10, 90, 20), u"x", odd);
        d.EndPage();
    });
    // Five lines give four fonts, numbered in order of first use. Their objects are two apart
    // because each font takes a second object, its descriptor.
    EXPECT_TRUE(pdf.contains("/F0 9 0 R\r\n/F1 11 0 R\r\n/F2 13 0 R\r\n/F3 15 0 R\r\n>>")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("/Name /F0\r\n/BaseFont /Arial,Bold\r\n"));
    EXPECT_TRUE(pdf.contains("/Name /F1\r\n/BaseFont /Arial\r\n"));
    EXPECT_TRUE(pdf.contains("/Name /F2\r\n/BaseFont /TimesNewRoman,BoldItalic\r\n"));
    // Blanks are dropped, and characters that would end or alter a PDF name become # and their hex
    // code. The final "#232" is "#23" for the # sign followed by the name's own 2.
    EXPECT_TRUE(pdf.contains("/Name /F3\r\n/BaseFont /My#28Font#29#2F#232\r\n"));
    EXPECT_TRUE(pdf.contains("/FontName /My#28Font#29#2F#232\r\n"));
    const QByteArray content = Content(pdf);
    EXPECT_TRUE(content.contains("/F0 14 Tf"));
    EXPECT_TRUE(content.contains("/F2 10 Tf"));
}

// Underline and strike-out of every line take the line's own size, also when its font (name and style) was first
// used at another size: the strike-out runs through the lower-case letters, the underline lies just under the
// baseline, both as thick as the size asks.
TEST(PdfDocument, DecorationsFollowTheSizeOfEachLine)
{
    // Small, large and small again: if the rules kept the size of the font's first use, 8 points,
    // the strike-out of a 40-point line would lie less than 2.8 points above the baseline instead
    // of the 8 or more required.
    const int sizes[] = {8, 40, 14, 40, 8};
    const QByteArray pdf = Write([&](TZezaPdfDocument& d) {
        d.BeginPage(kA4Width, kA4Height);
        double top = 40;
        for (int size : sizes) {
            // Bold and regular are two fonts, so each size is tried on both. The ten lines take
            // 440 points from 40 down, which keeps them on the page and their baselines positive,
            // as the pattern expects.
            for (int style : {fsBold | fsUnderline | fsStrikeOut, fsUnderline | fsStrikeOut}) {
                d.WriteText(Line(72, top, 200, size * 1.15), u"Sottolineato", Arial(size, style));
                top += size * 2;
            }
        }
        d.EndPage();
    });
    // Each line: "<x> <baseline> Td (...) Tj\rET", then the underline's and the strike-out's rules
    // "RG\r<thickness> w <x> <y> m".
    static const QRegularExpression shown(QStringLiteral(
        "/F\\d+ (\\d+) Tf\r(?:[-0-9.]+ Tc\r)?[0-9.]+ ([0-9.]+) Td \\(Sottolineato\\) Tj\rET"
        "\r[0-9. ]+ RG\r([0-9.]+) w [0-9.]+ ([0-9.]+) m\r[0-9. ]+ l\rS"
        "\r[0-9. ]+ RG\r([0-9.]+) w [0-9.]+ ([0-9.]+) m\r[0-9. ]+ l\rS"));
    const QString content = QString::fromLatin1(Content(pdf));
    int lines = 0;
    for (auto it = shown.globalMatch(content); it.hasNext(); ++lines) {
        const QRegularExpressionMatch m = it.next();
        const double size = m.captured(1).toDouble();
        const double baseline = m.captured(2).toDouble();
        // Since y grows upwards, the underline's distance is baseline minus its y and the
        // strike-out's is its y minus baseline; both are positive when the rule is on its proper
        // side.
        const double underline = m.captured(3).toDouble(), under = baseline - m.captured(4).toDouble();
        const double strike = m.captured(5).toDouble(), above = m.captured(6).toDouble() - baseline;
        SCOPED_TRACE(testing::Message() << "line " << lines << ", " << size << " points");
        EXPECT_GT(under, 0);
        EXPECT_LT(under, 0.4 * size);
        EXPECT_GT(above, 0.2 * size);  // Arial's lower-case letters are about half the size high
        EXPECT_LT(above, 0.35 * size);
        for (const double thickness : {underline, strike}) {
            // The limits are widened to whole numbers so that a thickness rounded to whole points
            // passes: 0 to 1 at 8 points, 1 to 4 at 40.
            EXPECT_GE(thickness, std::floor(0.04 * size));
            EXPECT_LE(thickness, std::ceil(0.1 * size));
        }
    }
    // A line lacking either rule does not match the pattern and is skipped by the loop, so only
    // this count reveals it.
    EXPECT_EQ(lines, 2 * static_cast<int>(std::size(sizes))) << content.toStdString();
}

TEST(PdfDocument, MetricsComeFromTheInstalledTwinAndAreMeasuredOncePerKey)
{
    // Measures are kept for the whole process; without this reset, fonts met by earlier tests
    // would upset the counts below.
    ZezaResetFontMeasures();
    const TZezaFontMetrics arial = ZezaMakeFontMetrics(QStringLiteral("Arial"), 10, 0, 1);
    EXPECT_EQ(arial.Widths[0], 278);           // blank
    EXPECT_EQ(arial.Widths['W' - 32], 944);
    EXPECT_EQ(arial.Widths[0x80 - 32], 556);   // the euro sign through Windows-1252
    // These are the bits of a PDF font descriptor: 1 fixed pitch, 2 serif, 32 nonsymbolic, 64
    // italic. Bold has no bit here, so Times New Roman in style 3 gives 2 + 32 + 64.
    EXPECT_EQ(arial.Flags, 32);
    EXPECT_EQ(arial.Ascent % 72, 0);
    EXPECT_GT(arial.Ascent, 0);
    EXPECT_LT(arial.Descent, 0);
    const TZezaFontMetrics courier = ZezaMakeFontMetrics(QStringLiteral("Courier New"), 10, 0, 1);
    EXPECT_EQ(courier.Flags, 1 + 32);
    for (int w : courier.Widths)
        ASSERT_EQ(w, 600);
    const TZezaFontMetrics times = ZezaMakeFontMetrics(QStringLiteral("Times New Roman"), 10, 3, 1);
    EXPECT_EQ(times.Flags, 2 + 32 + 64);
    EXPECT_LT(times.ItalicAngle, 0);
    EXPECT_GT(times.UnderlineThickness + times.StrikeOutThickness, 0);
    // No installed twin: the defaults.
    const TZezaFontMetrics wingdings = ZezaMakeFontMetrics(QStringLiteral("Wingdings"), 10, 0, 1);
    EXPECT_EQ(wingdings.Flags, 0);
    EXPECT_EQ(wingdings.Ascent, 800);
    EXPECT_EQ(wingdings.Widths[0xFC - 32], 600);
    // Arial, Courier New, Times New Roman and Wingdings: a font without a twin counts as well.
    EXPECT_EQ(ZezaFontMeasureCount(), 4);
    // Again, at another size and in a second document: nothing measured again.
    ZezaMakeFontMetrics(QStringLiteral("Arial"), 24, 0, 1);
    // Arial() leaves the charset at its default, so the count stays at 4 only if that default
    // leads to the same key as the 1 passed above.
    Write([](TZezaPdfDocument& d) {
        d.BeginPage(100, 100);
        d.WriteText(Line(1, 1, 5), u"x", Arial());
    });
    EXPECT_EQ(ZezaFontMeasureCount(), 4);
}

TEST(PdfDocument, FramesFillsAndPictures)
{
    TZezaPdfBox all;
    all.Left = 10;
    all.Top = 20;
    all.Width = 100;
    all.Height = 50;
    // All four sides are drawn as one rectangle, while a smaller set is drawn side by side as
    // lines. 8 is the top and 4 the left.
    all.FrameSides = 15;
    all.FrameWidth = 0.75;
    TZezaPdfBox topLeft = all;
    topLeft.FrameSides = 8 | 4;
    topLeft.FillColor = RGBColor(255, 0, 0);
    const QByteArray pdf = Write([&](TZezaPdfDocument& d) {
        d.BeginPage(200, 100);
        d.FillAndFrame(all);
        d.FillAndFrame(topLeft);
        QImage image(2, 1, QImage::Format_RGB32);
        // Six different values show a swapped colour order or row padding at once. None is zero,
        // because a zero byte would cut short the string literal they are compared with.
        image.setPixel(0, 0, qRgb(1, 2, 3));
        image.setPixel(1, 0, qRgb(4, 5, 6));
        const int index = d.AddImage(2, 1, TZezaPdfDocument::RgbSamples(image), false, 0);
        d.PlaceImage(index, 10, 20, 100, 50);
        // Bytes flagged as JPEG are stored as they are under the DCTDecode filter. This picture is
        // never placed, yet it gets its object and its entry in the resources.
        d.AddImage(1, 1, QByteArray("\xFF\xD8\xFF\xD9", 4), true, 1);
        d.FrameOnly(all);
        d.EndPage();
    });
    const QByteArray content = Content(pdf);
    // The box spans 20 to 70 from the top of a page 100 high, so its lower edge is at y = 100 - 20
    // - 50 = 30 and its upper edge at 80.
    EXPECT_TRUE(content.startsWith("q\r0 w\r\r0.7500 w 0.0000 0.0000 0.0000 RG\r10.0000 30.0000 100.0000 50.0000 re\rS\r"
                                   "\rQ\r\n"))
        << content.toStdString();
    EXPECT_TRUE(content.contains("q\r1.0000 0.0000 0.0000 rg\r10.0000 30.0000 100.0000 50.0000 re f\r0.7500 w "
                                 "0.0000 0.0000 0.0000 RG\r10.0000 80.0000 m 110.0000 80.0000 l S\r"
                                 "\r10.0000 30.0000 m 10.0000 80.0000 l S\r\rQ\r\n"));
    // An image fills a unit square, so the matrix scales it to 100 by 50 and moves it to the box's
    // lower left corner; q and Q keep that from affecting what follows.
    EXPECT_TRUE(content.contains("q\r100.0000 0 0 50.0000 10.0000 30.0000 cm\r/Img0 Do\rQ\r\n"));
    EXPECT_TRUE(content.endsWith("q\r0 w\r\r0.7500 w 0.0000 0.0000 0.0000 RG\r10.0000 30.0000 100.0000 50.0000 re\rS\r"
                                 "\rQ\r\n"));
    EXPECT_TRUE(pdf.contains("<< /Type/XObject/Subtype/Image/Name/Img0/Width 2/Height 1/BitsPerComponent 8"
                             "/ColorSpace/DeviceRGB/Length 6\r\n>>\r\nstream\r\n\x01\x02\x03\x04\x05\x06\r\nendstream"));
    EXPECT_TRUE(pdf.contains("/Name/Img1/Width 1/Height 1/BitsPerComponent 8/ColorSpace/DeviceRGB/Filter/DCTDecode"
                             "/Length 4\r\n"));
    EXPECT_TRUE(pdf.contains("/ProcSet 4 0 R\r\n/XObject <<\r\n/Img0 9 0 R\r\n/Img1 10 0 R >>"));
    EXPECT_TRUE(pdf.contains("4 0 obj\r\n[/PDF /Text /ImageC]\r\n"));
    for (int n : {9, 10})
        EXPECT_TRUE(pdf.mid(XrefOffset(pdf, n)).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << n;
}

TEST(PdfDocument, ProcedureSetWithoutImages)
{
    // The page is left open here, so End is called without an EndPage before it.
    const QByteArray pdf = Write([](TZezaPdfDocument& d) { d.BeginPage(100, 100); }, {}, false);
    EXPECT_TRUE(pdf.contains("4 0 obj\r\n[/PDF /Text]\r\nendobj"));
}

TEST(PdfDocument, InformationTexts)
{
    TZezaPdfInfo info;
    info.Title = QStringLiteral("Voti (1\u00b0 quadrimestre) \u2013 \u20ac");
    info.Author = QStringLiteral("Prof. Rossi");
    info.Creator = QStringLiteral("ZuvaDaduri");
    info.Created = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
    // The bias is what must be added to local time to get UTC, so its sign turns round in the
    // file: -60 becomes +01'00'.
    info.BiasMinutes = -60;
    const QByteArray pdf = Write([](TZezaPdfDocument& d) { d.BeginPage(100, 100); }, info);
    // Plain ASCII texts are written as they are; the title's dash and euro make it UTF-16, which
    // opens with the bytes FE FF. Empty keywords are still written, unlike the empty subject
    // checked next.
    EXPECT_TRUE(pdf.contains("3 0 obj\r\n<<\r\n/Author (Prof. Rossi)\r\n/CreationDate (D:20260203040506+01'00')\r\n"
                             "/Keywords ()\r\n/Creator (ZuvaDaduri)\r\n/Title (\xFE\xFF"))
        << pdf.toStdString();
    EXPECT_FALSE(pdf.contains("/Subject"));
    EXPECT_TRUE(pdf.contains("/Producer (ZeZAExportFilters V1.25 for ZuvaDaduri)\r\n>>\r\nendobj"));
}

// ---- the tools --------------------------------------------------------------------------------------------------

TEST(PdfDocumentTools, AWrittenDocumentPassesTheToolsAndReadsBackExactly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.pdf"));
    TZezaPdfInfo info;
    info.Title = QStringLiteral("Pagella (2\u00b0) \u00e8 \u20ac");
    const QByteArray pdf = Write(
        [](TZezaPdfDocument& d) {
            d.BeginPage(kA4Width, kA4Height);
            d.WriteText(Line(72, 72, Fit(u"Inizio a un pollice", Arial())), u"Inizio a un pollice", Arial());
            const QString accented = QStringLiteral("a(b)c\\d \u00e0\u00e8\u00ec \u20ac");
            // The 2 extra points are spread over 13 characters, about 0.15 each; pdftotext must
            // still read whole words.
            d.WriteText(Line(72, 100, Fit(accented, Arial(12, 1)) + 2), accented, Arial(12, 1));
            TZezaPdfFont times;
            times.Name = QStringLiteral("Times New Roman");
            times.Style = 3 | 4 | 8;
            d.WriteText(Line(72, 130, Fit(u"Corsivo", times)), u"Corsivo", times);
            TZezaPdfBox box;
            box.Left = 72;
            box.Top = 200;
            box.Width = 200;
            box.Height = 40;
            box.FrameSides = 15;
            box.FillColor = RGBColor(200, 220, 255);
            d.FillAndFrame(box);
            QImage image(2, 1, QImage::Format_RGB32);
            image.fill(Qt::red);
            d.PlaceImage(d.AddImage(2, 1, TZezaPdfDocument::RgbSamples(image), false, 0), 72, 300, 40, 20);
            d.EndPage();
            d.BeginPage(842, 595);
            // Uses index 0 from the first page without adding the picture again, which the object
            // numbers compared at the end rely on.
            d.PlaceImage(0, 100, 100, 40, 20);
            d.EndPage();
        },
        info);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    // Closing writes out what is still buffered, before other programs open the file.
    out.close();

    const ToolRun check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    // The nullpage device interprets every page and discards the result. With -q a clean run
    // prints nothing, so any output counts as a complaint.
    const ToolRun gs = RunTool(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"),
                                                      QStringLiteral("-dBATCH"), QStringLiteral("-sDEVICE=nullpage"),
                                                      file});
    EXPECT_EQ(gs.status, 0);
    EXPECT_TRUE(gs.out.isEmpty() && gs.err.isEmpty()) << gs.out.toStdString() << gs.err.toStdString();

    const QMap<QString, QString> pdfinfo = PdfInfo(file, 2);
    EXPECT_EQ(pdfinfo.value(QStringLiteral("PDF version")), QStringLiteral("1.3"));
    EXPECT_EQ(pdfinfo.value(QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_EQ(pdfinfo.value(QStringLiteral("Title")), QStringLiteral("Pagella (2\u00b0) \u00e8 \u20ac"));
    EXPECT_TRUE(pdfinfo.value(QStringLiteral("Page    1 size")).startsWith(QStringLiteral("595.276 x 841.89 pts")));
    EXPECT_TRUE(pdfinfo.value(QStringLiteral("Page    2 size")).startsWith(QStringLiteral("842 x 595 pts")));

    const ToolRun fonts = RunTool(QStringLiteral("pdffonts"), {file});
    const QString fontsText = QString::fromUtf8(fonts.out);
    // The line break ties the name to the start of a row, and the blank after it keeps
    // "Arial,Bold" from passing for the regular font.
    EXPECT_TRUE(fontsText.contains(QRegularExpression(QStringLiteral("\\nArial +TrueType +WinAnsi"))))
        << fontsText.toStdString();
    EXPECT_TRUE(fontsText.contains(QRegularExpression(QStringLiteral("\\nArial,Bold +TrueType +WinAnsi"))));
    EXPECT_TRUE(fontsText.contains(QRegularExpression(QStringLiteral("\\nTimesNewRoman,BoldItalic +TrueType"))));

    const ToolRun text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    const QString shown = QString::fromUtf8(text.out);
    EXPECT_TRUE(shown.contains(QStringLiteral("Inizio a un pollice"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("a(b)c\\d \u00e0\u00e8\u00ec \u20ac")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Corsivo")));

    const ToolRun images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    const QStringList rows = QString::fromUtf8(images.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4) << images.out.toStdString();  // two header lines, the picture on both pages
    EXPECT_TRUE(rows[2].contains(QRegularExpression(QStringLiteral("image +2 +1 +rgb +3 +8 +image"))));
    // One object placed twice.
    EXPECT_EQ(rows[2].split(u' ', Qt::SkipEmptyParts).value(10), rows[3].split(u' ', Qt::SkipEmptyParts).value(10));
}

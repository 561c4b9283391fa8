// The picture exports end to end: a prepared report exported page by page to EMF, WMF, JPEG, BMP and GIF files,
// each file checked by the tools that read its kind (file, ImageMagick's identify, emf2svg, libwmf).
#include "ExportFixture.h"
#include "PdfFixtures.h"
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/export/core/ZeZA_E_BMP.h"
#include "report/export/core/ZeZA_E_EMF.h"
#include "report/export/core/ZeZA_E_GIF.h"
#include "report/export/core/ZeZA_E_JPEG.h"
#include "report/export/core/ZeZA_E_WMF.h"

#include <QDir>
#include <QImage>
#include <QtEndian>

#include <functional>
#include <memory>
#include <string>

namespace {

// The values are the Windows paper codes for A3 and A4, and Page passes them straight to TfrPage
// as its size.
enum PictureSize { PaperA3 = 8, PaperA4 = 9 };

PdfTest::ToolRun Tool(const QString& tool, const QStringList& args) { return PdfTest::RunTool(tool, args); }

// The -b switch leaves the file name out of the answer, so the text begins with the description
// and callers can test it with startsWith.
QByteArray FileKind(const QString& path) { return Tool(QStringLiteral("file"), {QStringLiteral("-b"), path}).out.trimmed(); }

// identify's answer for the format string.
QString Identify(const QString& path, const QString& format)
{
    const PdfTest::ToolRun run = Tool(QStringLiteral("identify"), {QStringLiteral("-format"), format, path});
    // EXPECT, not ASSERT, because an ASSERT can only return from a void function. A failed run is
    // recorded with the tool's error text, and the caller still gets whatever was printed.
    EXPECT_EQ(run.status, 0) << path.toStdString() << run.err.toStdString();
    return QString::fromUtf8(run.out).trimmed();
}

// The SVG's text elements joined, entities resolved: libwmf writes a text glyph by glyph and in Windows-1252.
QString PictureExportsSvgTexts(const QByteArray& bytes, bool latin1)
{
    // Latin-1 decoding turns every byte into one character, so output that isn't valid UTF-8 still
    // gives a string of the same length.
    const QString svg = latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    QString joined;
    qsizetype at = 0;
    // Each round takes one text element and moves `at` to its closing tag. That tag has a slash
    // after the bracket, so it does not match the next search and the loop always goes forward.
    while ((at = svg.indexOf(QStringLiteral("<text"), at)) >= 0) {
        const qsizetype open = svg.indexOf(u'>', at);
        const qsizetype close = svg.indexOf(QStringLiteral("</text>"), open);
        // An element with no end stops the scan, and the pieces joined so far are still returned.
        if (open < 0 || close < 0)
            break;
        QString piece = svg.mid(open + 1, close - open - 1);
        // The CDATA marks must go before the tag removal below. That loop deletes from an opening
        // bracket to the next closing one, so a glyph wrapped in CDATA would vanish together with
        // its wrapper.
        piece.replace(QStringLiteral("<![CDATA["), QString()).replace(QStringLiteral("]]>"), QString());
        // Drops nested tags and keeps the text between them: a P inside a tspan element leaves
        // just P.
        for (qsizetype lt; (lt = piece.indexOf(u'<')) >= 0;)
            piece.remove(lt, piece.indexOf(u'>', lt) - lt + 1);
        joined += piece;
        at = close;
    }
    // Spacing depends on how the converter lays out glyphs, so it is dropped altogether. Callers
    // must strip the spaces from the expected text too: "Pagella prima" is looked for as
    // "Pagellaprima".
    return joined.remove(u' ').remove(u'\n').remove(u'\t');
}

// Shared base of the picture tests. A test calls Page once for each page it needs, sets up a
// filter, exports the report into the fixture's folder and then reads the files back.
class PictureExportTest : public ExportFixture {
protected:
    // A prepared page of the paper holding a title text, a black box at the given place and what `fill` adds.
    void Page(const QString& title, QRect box = QRect(40, 120, 60, 40), int size = PaperA4,
              const std::function<void(TfrPage&)>& fill = {})
    {
        TfrEMFPages& pages = *report->EMFPages;
        TfrPage paper(size, 0, 0, -1, 0);
        pages.Add(&paper);
        // Taken after Add, so it is the new record's index: 0 for the first call in a test, 1 for
        // the second.
        const int index = pages.Count() - 1;
        TfrEMFPage& record = pages[index];
        // The record gets a page object of its own to build on, with the same size as the one on
        // the stack.
        record.Page = std::make_unique<TfrPage>(size, 0, 0, -1, 0);
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Titolo");
        memo->Memo = QStringList{title};
        memo->Font.SetSize(14);
        memo->SetBounds(40, 40, 500, 30);
        record.Page->Add(memo);
        auto* black = new TfrMemoView;
        black->Name = QStringLiteral("Riquadro");
        black->FillColor = clBlack;
        // The default box covers x 40 to 100 and y 120 to 160, so its middle is (70, 140). Several
        // tests read that pixel and expect black; moving the default box means changing them as
        // well.
        black->SetBounds(box.x(), box.y(), box.width(), box.height());
        record.Page->Add(black);
        // An empty function is the default and is skipped. Extra objects have to be added here,
        // before the page is stored, or they would miss the stored form.
        if (fill)
            fill(*record.Page);
        // The order matters: the page is stored while its objects are still there, and only then
        // is the live page dropped.
        pages.StorePage(index);
        record.Page.reset();
    }

    // Makes a filter of a known class with the dialog off, so that the export can run unattended.
    // The test sets its other options on the result before ExportTo.
    template <typename T>
    std::unique_ptr<T> Filter()
    {
        auto filter = std::make_unique<T>();
        filter->ShowDialog = false;
        return filter;
    }

    // Converting to RGB32 gives every depth, from one bit to 32, the same pixel layout. The alpha
    // byte is then 255, which is why comparisons mask with 0xFFFFFF. A file that can't be read
    // gives a null image of size 0 x 0.
    QImage Load(const QString& name) { return QImage(Path(name)).convertToFormat(QImage::Format_RGB32); }
};

// One export class with what its files should look like. The extension also serves as the test's
// name, so it must be unique and made of letters, digits or underscores.
struct FormatCase {
    const char* className;
    const char* ext;
    const char* kind;  // the start of file's description
};

class PictureFormats : public PictureExportTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(PictureFormats, ThreePagesGiveNumberedFilesThatTheToolsRead)
{
    const FormatCase c = GetParam();
    const QStringList titles = {QStringLiteral("Pagella prima"), QStringLiteral("Seconda pagina"),
                                QStringLiteral("Terza e ultima")};
    for (const QString& t : titles)
        Page(t);
    std::unique_ptr<TfrExportFilter> filter(frCreateExportFilter(QString::fromLatin1(c.className), nullptr));
    // The filter is dereferenced right below, so a null one has to end the test here.
    ASSERT_TRUE(filter);
    filter->ShowDialog = false;
    const QString ext = QString::fromLatin1(c.ext);
    report->ExportTo(filter.get(), Path(QStringLiteral("report.") + ext));
    // The first page takes the given name unchanged; later pages put their number, in four digits,
    // before the extension.
    const QStringList names = {QStringLiteral("report.") + ext, QStringLiteral("report0002.") + ext,
                               QStringLiteral("report0003.") + ext};
    // The whole folder is compared, so a leftover file would fail the test too. This has to come
    // before the loop below, which writes SVG files into the same folder.
    EXPECT_EQ(Folder(), names);
    // The cast is unchecked: each class name in the cases must belong to a TZezaGraphicExport.
    EXPECT_EQ(static_cast<TZezaGraphicExport*>(filter.get())->FileList(),
              QStringList({Path(names[0]), Path(names[1]), Path(names[2])}));
    // With this variable set, the first page's file is also copied to that folder to be looked at;
    // unset or empty, nothing is copied.
    const QString shots = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // QFile::copy does not overwrite, so a file from an earlier run has to go first.
        QFile::remove(QDir(shots).filePath(names[0]));
        QFile::copy(Path(names[0]), QDir(shots).filePath(names[0]));
    }
    for (int i = 0; i < 3; ++i) {
        const QString path = Path(names[i]);
        EXPECT_TRUE(FileKind(path).startsWith(c.kind)) << FileKind(path).toStdString();
        // Metafiles are turned into SVG, where the title can be searched as text. The bitmap
        // formats hold only pixels, so just their size is checked here.
        if (ext == QLatin1String("emf") || ext == QLatin1String("wmf")) {
            const QString svg = Path(QStringLiteral("page%1.svg").arg(i));
            const PdfTest::ToolRun conv = ext == QLatin1String("emf")
                ? Tool(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), path, QStringLiteral("-o"), svg})
                : Tool(QStringLiteral("wmf2svg"), {QStringLiteral("--inline"), QStringLiteral("-o"), svg, path});
            EXPECT_EQ(conv.status, 0) << conv.err.toStdString();
            const QString texts = PictureExportsSvgTexts(Read(svg), ext == QLatin1String("wmf"));
            EXPECT_TRUE(texts.contains(QString(titles[i]).remove(u' '))) << texts.toStdString();
            QFile::remove(svg);
        } else {
            // The virtual printer's A4 page at scale 1.
            EXPECT_EQ(Identify(path, QStringLiteral("%w x %h")), QStringLiteral("758 x 1071"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureFormats,
                         testing::Values(FormatCase{"TZezaEMFExport", "emf", "Windows Enhanced Metafile (EMF) image data"},
                                         FormatCase{"TZezaWMFExport", "wmf", "Windows metafile"},
                                         FormatCase{"TZezaJPEGExport", "jpg", "JPEG image data"},
                                         FormatCase{"TZezaBMPExport", "bmp", "PC bitmap"},
                                         FormatCase{"TZezaGIFExport", "gif", "GIF image data"}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.ext); });

// The A4 picture is 758 x 1071 at scale 1, so scale 2 must give 1516 x 2142, both in the filter's
// own answer and in the file.
TEST_F(PictureExportTest, ScaleTwoMakesAnA4PageTwiceAsLargeInEveryFormat)
{
    Page(QStringLiteral("Doppia"));
    for (const char* name : {"TZezaEMFExport", "TZezaWMFExport", "TZezaJPEGExport", "TZezaBMPExport", "TZezaGIFExport"}) {
        std::unique_ptr<TfrExportFilter> filter(frCreateExportFilter(QString::fromLatin1(name), nullptr));
        auto* graphic = static_cast<TZezaGraphicExport*>(filter.get());
        graphic->ShowDialog = false;
        graphic->ScaleX = 2;
        graphic->ScaleY = 2;
        const QString path = Path(QStringLiteral("doppia.") + graphic->Extension());
        report->ExportTo(filter.get(), path);
        EXPECT_EQ(graphic->Width(), 1516) << name;
        EXPECT_EQ(graphic->Height(), 2142) << name;
        const QByteArray bytes = Read(path);
        if (graphic->Extension() == QLatin1String("emf")) {
            // 108 bytes is the full EMF header. The bounds start at offset 8 as left, top, right
            // and bottom, four bytes each, so right is at 16 and bottom at 20. Being inclusive,
            // they are one less than the size: 1516 - 1 = 1515.
            ASSERT_GE(bytes.size(), 108);
            EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 16), 1515);  // bounds, inclusive
            EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 20), 2141);
        } else if (graphic->Extension() == QLatin1String("wmf")) {
            // 40 bytes are the 22-byte placeable header and the 18-byte WMF header after it. The
            // placeable header's box has 16-bit fields from offset 6, which puts right at 10 and
            // bottom at 12; unlike the EMF bounds these equal the full size.
            ASSERT_GE(bytes.size(), 40);
            EXPECT_EQ(qFromLittleEndian<qint16>(bytes.constData() + 10), 1516);
            EXPECT_EQ(qFromLittleEndian<qint16>(bytes.constData() + 12), 2142);
        } else {
            EXPECT_EQ(Identify(path, QStringLiteral("%w x %h")), QStringLiteral("1516 x 2142")) << name;
        }
    }
}

TEST_F(PictureExportTest, ALargerSecondPageIsScaledIntoTheFirstPagesSize)
{
    Page(QStringLiteral("A4"));
    // On the A3 page the box sits at its bottom right corner.
    Page(QStringLiteral("A3"), QRect(900, 1330, 100, 100), PaperA3);
    auto filter = Filter<TZezaBMPExport>();
    report->ExportTo(filter.get(), Path(QStringLiteral("report.bmp")));
    const QImage first = Load(QStringLiteral("report.bmp"));
    const QImage second = Load(QStringLiteral("report0002.bmp"));
    ASSERT_EQ(first.size(), QSize(758, 1071));
    ASSERT_EQ(second.size(), first.size());
    const TfrPageMetrics& a3 = report->EMFPages->Pages(1).PrnInfo;
    // Makes sure the A3 page is wide enough for the box, whose right edge is at 1000, and wider
    // than the 758 pixels of the picture.
    ASSERT_GT(a3.PageWidth, 1000);
    // The box's middle, scaled from the A3 page into the A4 picture, is black; the unscaled place is outside it.
    const int x = static_cast<int>(950.0 * 758 / a3.PageWidth), y = static_cast<int>(1380.0 * 1071 / a3.PageHeight);
    EXPECT_EQ(second.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
    // Row 1070 is the picture's last. White there shows that the box ends above the lower edge, as
    // it does on the A3 page.
    EXPECT_EQ(second.pixel(x + 20, 1070) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PictureExportTest, AHiddenPageIsDrawnAndStaysHidden)
{
    Page(QStringLiteral("Nascosta"));
    report->EMFPages->Pages(0).Visible = false;
    auto filter = Filter<TZezaBMPExport>();
    report->ExportTo(filter.get(), Path(QStringLiteral("nascosta.bmp")));
    const QImage page = Load(QStringLiteral("nascosta.bmp"));
    // The middle of the default box: black means the page was really drawn although it was hidden.
    EXPECT_EQ(page.pixel(70, 140) & 0xFFFFFF, 0u);
    EXPECT_FALSE(report->EMFPages->Pages(0).Visible);
}

TEST_F(PictureExportTest, EmfIsWhiteAndWmfHasNoBackground)
{
    Page(QStringLiteral("Sfondo"));
    auto emf = Filter<TZezaEMFExport>();
    report->ExportTo(emf.get(), Path(QStringLiteral("p.emf")));
    auto wmf = Filter<TZezaWMFExport>();
    report->ExportTo(wmf.get(), Path(QStringLiteral("p.wmf")));
    const PdfTest::ToolRun e = Tool(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), Path(QStringLiteral("p.emf")),
                                                                    QStringLiteral("-o"), Path(QStringLiteral("e.svg"))});
    EXPECT_EQ(e.status, 0);
    const QString esvg = QString::fromUtf8(Read(Path(QStringLiteral("e.svg"))));
    // The first shape covers the whole picture in white.
    const qsizetype firstRect = esvg.indexOf(QStringLiteral("<rect"));
    // SVG paints in document order, so the first rectangle lies beneath everything else.
    ASSERT_GE(firstRect, 0);
    const QString rect = esvg.mid(firstRect, esvg.indexOf(u'>', firstRect) - firstRect);
    // The rectangle is one unit larger than the 758 x 1071 picture each way, so it reaches past
    // the last column and row.
    EXPECT_TRUE(rect.contains(QStringLiteral("x=\"0.0000\" y=\"0.0000\" width=\"759.0000\" height=\"1072.0000\"")))
        << rect.toStdString();
    EXPECT_TRUE(rect.contains(QStringLiteral("fill=\"#FFFFFF\""))) << rect.toStdString();
    const PdfTest::ToolRun w = Tool(QStringLiteral("wmf2svg"), {QStringLiteral("--inline"), QStringLiteral("-o"),
                                                               Path(QStringLiteral("w.svg")), Path(QStringLiteral("p.wmf"))});
    EXPECT_EQ(w.status, 0);
    const QString wsvg = QString::fromLatin1(Read(Path(QStringLiteral("w.svg"))));
    // No white fill at all may appear, which is how a missing background shows. The message is cut
    // to 1500 characters to keep a failure readable.
    EXPECT_FALSE(wsvg.contains(QStringLiteral("fill:white"))) << wsvg.left(1500).toStdString();
    EXPECT_TRUE(wsvg.contains(QStringLiteral("fill:black")));  // the box, filled whole
    EXPECT_FALSE(wsvg.contains(QStringLiteral("fill-opacity:0.5"))) << wsvg.toStdString();
}

// Filter settings paired with the words identify prints for them: "JPEG" for a progressive file
// and "None" for a baseline one.
struct JpegCase {
    bool grayscale;
    bool progressive;
    int quality;
    const char* interlace;
    const char* colorspace;
};

class JpegOptions : public PictureExportTest, public testing::WithParamInterface<JpegCase> {};

TEST_P(JpegOptions, IdentifyAndFileAgreeWithTheSettings)
{
    const JpegCase c = GetParam();
    Page(QStringLiteral("Fotografia"));
    auto filter = Filter<TZezaJPEGExport>();
    filter->Grayscale = c.grayscale;
    filter->ProgressiveEncoding = c.progressive;
    filter->Quality = c.quality;
    const QString path = Path(QStringLiteral("p.jpg"));
    report->ExportTo(filter.get(), path);
    // The second case, for example, expects "JPEG Gray 75". Identify works out the quality from
    // the file's quantization tables, so this checks the encoding itself and not a stored setting.
    EXPECT_EQ(Identify(path, QStringLiteral("%[interlace] %[colorspace] %Q")),
              QStringLiteral("%1 %2 %3").arg(QLatin1String(c.interlace), QLatin1String(c.colorspace)).arg(c.quality));
    const QByteArray kind = FileKind(path);
    EXPECT_TRUE(kind.startsWith("JPEG image data")) << kind.toStdString();
    EXPECT_EQ(kind.contains("progressive"), c.progressive) << kind.toStdString();
    // A gray JPEG must hold a single component, not three equal ones.
    EXPECT_TRUE(kind.contains(c.grayscale ? "components 1" : "components 3")) << kind.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Settings, JpegOptions,
                         testing::Values(JpegCase{false, true, 100, "JPEG", "sRGB"},
                                         JpegCase{true, true, 75, "JPEG", "Gray"},
                                         JpegCase{false, false, 40, "None", "sRGB"},
                                         JpegCase{true, false, 1, "None", "Gray"}),
                         [](const testing::TestParamInfo<JpegCase>& info) {
                             const JpegCase& c = info.param;
                             // Builds names such as GreyProgressiveQuality75, which must differ
                             // between cases.
                             return std::string(c.grayscale ? "Grey" : "Colour") +
                                    (c.progressive ? "Progressive" : "Baseline") + "Quality" +
                                    std::to_string(c.quality);
                         });

// `bits` is the depth expected in the file. Monochrome overrides the pixel format: with pf24bit it
// still gives 1 bit. pfDevice comes out as 24.
struct BmpCase {
    bool monochrome;
    TPixelFormat format;
    int bits;
};

class BmpDepths : public PictureExportTest, public testing::WithParamInterface<BmpCase> {};

TEST_P(BmpDepths, FileNamesTheDepth)
{
    const BmpCase c = GetParam();
    Page(QStringLiteral("Bitmap"));
    auto filter = Filter<TZezaBMPExport>();
    filter->Monochrome = c.monochrome;
    filter->PixelFormat = c.format;
    const QString path = Path(QStringLiteral("p.bmp"));
    report->ExportTo(filter.get(), path);
    const QByteArray kind = FileKind(path);
    EXPECT_TRUE(kind.startsWith("PC bitmap, Windows 3.x format, 758 x 1071 x " + QByteArray::number(c.bits)))
        << kind.toStdString();
    // The black box and the white paper survive every depth.
    const QImage page = Load(QStringLiteral("p.bmp"));
    EXPECT_EQ(qGray(page.pixel(70, 140)), 0);
    // Five full bits are 31, and 31 * 8 = 248 when the low three bits stay zero.
    EXPECT_GE(qGray(page.pixel(700, 1000)), 248);  // 16-bit pixels keep five bits of white
    // The text "758 x 1071 x 1" is also the start of the one for 16 bits, so the one-bit cases
    // need this second check.
    if (c.bits == 1) {
        EXPECT_EQ(Identify(path, QStringLiteral("%[type]")), QStringLiteral("Bilevel"));
    }
}

// The pixel formats' own names, to name the cases.
const char* const kPixelFormatNames[] = {"pfDevice", "pf1bit",  "pf4bit",  "pf8bit",  "pf15bit",
                                         "pf16bit",  "pf24bit", "pf32bit", "pfCustom"};

INSTANTIATE_TEST_SUITE_P(Settings, BmpDepths,
                         testing::Values(BmpCase{true, pf24bit, 1}, BmpCase{false, pf1bit, 1}, BmpCase{false, pf4bit, 4},
                                         BmpCase{false, pf8bit, 8}, BmpCase{false, pf16bit, 16},
                                         BmpCase{false, pfDevice, 24}, BmpCase{false, pf32bit, 32}),
                         [](const testing::TestParamInfo<BmpCase>& info) {
                             // The format's value is the index into the name table, so the table
                             // must keep the enum's order. pf15bit and pfCustom have no case, but
                             // pf15bit's entry keeps the later names in place. The prefix tells
                             // the monochrome case apart.
                             return std::string(info.param.monochrome ? "Monochrome_" : "") +
                                    kPixelFormatNames[info.param.format];
                         });

TEST_F(PictureExportTest, GifIsARealGifInTheColoursItsSettingsAllow)
{
    // A red text beside the black box and white paper: three colours plus the text's anti-aliased shades.
    Page(QStringLiteral("Colori"), QRect(40, 120, 60, 40), PaperA4, [](TfrPage& page) {
        auto* red = new TfrMemoView;
        red->Name = QStringLiteral("Rosso");
        red->FillColor = RGBColor(255, 0, 0);
        // Covers x 200 to 260 and y 120 to 160, so (230, 140) is its middle, read below.
        red->SetBounds(200, 120, 60, 40);
        page.Add(red);
    });
    struct Case {
        bool monochrome;
        TPixelFormat format;
        int maxColors;
    };
    // The same page is exported three times over the same file. Monochrome again wins over
    // pf24bit, leaving two colours; 256 is the most a GIF palette can hold.
    for (const Case c : {Case{false, pf24bit, 256}, Case{false, pf4bit, 16}, Case{true, pf24bit, 2}}) {
        auto filter = Filter<TZezaGIFExport>();
        filter->Monochrome = c.monochrome;
        filter->PixelFormat = c.format;
        const QString path = Path(QStringLiteral("p.gif"));
        report->ExportTo(filter.get(), path);
        const QByteArray bytes = Read(path);
        // Matches both GIF87a and GIF89a.
        EXPECT_TRUE(bytes.startsWith("GIF8")) << c.maxColors;
        EXPECT_TRUE(FileKind(path).startsWith("GIF image data")) << FileKind(path).toStdString();
        EXPECT_LE(Identify(path, QStringLiteral("%k")).toInt(), c.maxColors);
        EXPECT_EQ(Identify(path, QStringLiteral("%w x %h %[interlace]")), QStringLiteral("758 x 1071 None"));
        const QImage page = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(page.size(), QSize(758, 1071));
        // The text's shades are more than 16 colours: the 16-colour picture is quantized, the others exact.
        const int off = c.maxColors == 16 ? 12 : 0;
        // The middles of the black and red boxes and a spot of empty paper. With 16 colours a
        // channel may be off by 12, so the paper's blue may fall to 243; the other two cases allow
        // no difference.
        const QRgb ink = page.pixel(70, 140), paper = page.pixel(700, 1000), red = page.pixel(230, 140);
        EXPECT_LE(qRed(ink), off) << c.maxColors;
        EXPECT_GE(qBlue(paper), 255 - off) << c.maxColors;
        // Black and white have no red.
        EXPECT_NEAR(qRed(red), c.monochrome ? 0 : 255, off) << c.maxColors;
        // In the monochrome case this, with the check above, shows that the red box turned black
        // and not white.
        EXPECT_LE(qGreen(red), off) << c.maxColors;
    }
}

TEST_F(PictureExportTest, AGifOfManyColoursGoesThroughTheQuantizer)
{
    // A picture of 4096 colours: more than any palette holds.
    QImage many(64, 64, QImage::Format_RGB32);
    // Red depends only on x and green only on y, so each of the 64 * 64 = 4096 pixels has its own
    // colour. The highest channel value is 63 * 4 = 252.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            many.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    // Capturing by reference is fine because Page calls the function before it returns, while the
    // image still exists.
    Page(QStringLiteral("Sfumature"), QRect(40, 120, 60, 40), PaperA4, [&](TfrPage& page) {
        auto* picture = new TfrPictureView;
        picture->Name = QStringLiteral("Immagine");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The bytes are written as BMP, whatever the variable is called, to agree with frikBitmap
        // in SetData.
        many.save(&buffer, "BMP");
        picture->Picture.SetData(frikBitmap, png);
        // Four times the image's size each way, so one source pixel covers about 4 x 4 pixels of
        // the page.
        picture->SetBounds(300, 300, 256, 256);
        page.Add(picture);
    });
    auto filter = Filter<TZezaGIFExport>();
    report->ExportTo(filter.get(), Path(QStringLiteral("many.gif")));
    const int colours = Identify(Path(QStringLiteral("many.gif")), QStringLiteral("%k")).toInt();
    // Well over 64 colours must remain, so a quantizer that fell back to a small palette would
    // fail.
    EXPECT_GT(colours, 64);
    EXPECT_LE(colours, 256);
    const QImage page = QImage(Path(QStringLiteral("many.gif"))).convertToFormat(QImage::Format_RGB32);
    // The gradient's far corner stays near its colour.
    const QRgb corner = page.pixel(300 + 250, 300 + 250);
    // The point is 250 pixels into the picture, about source pixel 250 / 4 = 62, whose red and
    // green are 248. The margin of 24 around 252 leaves room for that and for the palette's
    // rounding.
    EXPECT_NEAR(qRed(corner), 252, 24);
    EXPECT_NEAR(qGreen(corner), 252, 24);
}

TEST_F(PictureExportTest, AFailedExportLeavesNoneOfItsFiles)
{
    for (int i = 0; i < 3; ++i)
        Page(QStringLiteral("Pagina %1").arg(i + 1));
    // The third page's file cannot be made: a folder has its name. An older second page stays as it was.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("report0003.emf")));
    {
        // The inner block closes the file, so its bytes are on disk before the export begins.
        QFile old(Path(QStringLiteral("report0002.emf")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    auto filter = Filter<TZezaEMFExport>();
    EXPECT_THROW(report->ExportTo(filter.get(), Path(QStringLiteral("report.emf"))), EFCreateError);
    // The first page's file must be gone, while the older second file and the folder are still
    // there. The read below shows that the older file also kept its content.
    EXPECT_EQ(Folder(), QStringList({QStringLiteral("report0002.emf"), QStringLiteral("report0003.emf")}));
    EXPECT_EQ(Read(Path(QStringLiteral("report0002.emf"))), QByteArray("older"));
    // The pages' state is checked after the exception as well: no page may be left marked visible.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(report->EMFPages->Pages(i).Visible) << i;
}

}  // namespace

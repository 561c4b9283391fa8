// The HTML export over small prepared reports. Every page a test writes is handed to tidy, which must find no
// error and no warning about the report's text; every picture must decode.
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/objects/core/FR_Shape.h"
#include "tests/report/export/core/ExportFixture.h"
#include "tests/report/export/core/PdfFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <functional>

using PdfTest::RunTool;
using PdfTest::ToolRun;

namespace {


// A test puts prepared pages into the report, sets up the filter and calls Export, then looks at
// the files through Html, Folder and Read. Whatever it leaves in the folder is checked again in
// TearDown, so even a test that looks only at file names has its HTML validated.
class HtmlExportTest : public ExportFixture {
public:
    using ExportFixture::Page;
    void SetUp() override
    {
        ExportFixture::SetUp();
        filter = std::make_unique<TZezaHTMLExport>();
        // Without this the export would ask for its settings in a dialog, which a test cannot
        // answer.
        filter->ShowDialog = false;
    }
    void TearDown() override
    {
        // Every page written passes tidy; every picture decodes.
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.endsWith(QLatin1String(".htm"))) {
                ExpectTidy(file);
            } else if (file.endsWith(QLatin1String(".jpg")) || file.endsWith(QLatin1String(".bmp"))) {
                // A null image means the file could not be decoded. Pictures the test itself put
                // in the folder are checked as well.
                EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
            }
        }
        filter.reset();
        ExportFixture::TearDown();
    }

    static void ExpectTidy(const QString& file)
    {
        // -q drops the chatter and -e asks for errors and warnings only, without the cleaned-up
        // page.
        const ToolRun run = RunTool(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), file});
        EXPECT_TRUE(run.started);
        // tidy ends with 0 for a clean page, 1 for warnings and 2 for errors, so warnings pass
        // here and are sorted out by their wording below.
        EXPECT_LE(run.status, 1) << file.toStdString() << "\n" << run.err.toStdString();
        for (const QString& line : QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts)) {
            // Warnings about the page's make-up are allowed; none may come from a text of the report.
            for (const char* word : {"entity", "unescaped", "invalid character", "plain text", "<b>", "<script>"})
                EXPECT_FALSE(line.contains(QLatin1String(word))) << file.toStdString() << ": " << line.toStdString();
        }
    }

    // Each memo is 400 by 20 in Arial 10, and several tests expect exactly these numbers in the
    // styles of the page. The memo is returned so that a caller can add fill, frame or font style.
    static TfrMemoView* Text(TfrPage& page, const QString& name, int left, int top, const QString& text)
    {
        auto* memo = new TfrMemoView;
        memo->Name = name;
        memo->Memo = QStringList{text};
        memo->Font.Name = QStringLiteral("Arial");
        memo->Font.SetSize(10);
        memo->SetBounds(left, top, 400, 20);
        page.Add(memo);
        return memo;
    }
    // Each page carries its own number as text, which lets a test tell which page ended up in
    // which file.
    void Pages(int count)
    {
        for (int i = 1; i <= count; ++i)
            Page([i](TfrPage& p) { Text(p, QStringLiteral("T"), 92, 92, QStringLiteral("Pagina %1").arg(i)); });
    }
    // The name given is that of the first page; the names of further pages and of pictures are
    // made from it, as in report0002.htm and report_I0001.jpg.
    QString Export(const QString& name = QStringLiteral("report.htm"))
    {
        const QString path = Path(name);
        report->ExportTo(filter.get(), path);
        return path;
    }
    // Latin-1 turns each byte into one character, so the searches see the bytes as they are and no
    // decoding can hide a wrong one.
    QString Html(const QString& name = QStringLiteral("report.htm")) const { return QString::fromLatin1(Read(Path(name))); }

    // Made anew for each test, but shared by all exports within one: settings and handlers stay
    // until the test changes them.
    std::unique_ptr<TZezaHTMLExport> filter;
};

// The same input goes through both functions, because text and attributes follow different rules
// for spaces and for raw HTML.
TEST(HtmlEscaping, TextsAndAttributesAreEscapedToAscii)
{
    // Spaces become &nbsp; only in text. Characters past ASCII become decimal references, and a
    // surrogate pair gives a single one: U+1F600 is 128512. A tab stays, while other control
    // characters, line ends, a lone surrogate and U+FFFE and U+FFFF are dropped. Three leading
    // \x01 mark a text as raw HTML, which passes through unescaped, ù as its single byte; in an
    // attribute it is escaped all the same, and two \x01 are not enough.
    const struct {
        QString in;
        const char* text;
        const char* attribute;
    } cases[] = {
        {QStringLiteral("a b"), "a&nbsp;b", "a b"},
        {QStringLiteral("<b>&\"x\""), "&lt;b&gt;&amp;&quot;x&quot;", "&lt;b&gt;&amp;&quot;x&quot;"},
        {QStringLiteral("<script>alert(1)</script>"), "&lt;script&gt;alert(1)&lt;/script&gt;",
         "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {QStringLiteral("Citt\u00e0 \u20ac~"), "Citt&#224;&nbsp;&#8364;~", "Citt&#224; &#8364;~"},
        {QStringLiteral("uno\tdue\x01\x02\r\n\x7f\u0085"), "uno\tdue", "uno\tdue"},
        {QStringLiteral("\U0001F600"), "&#128512;", "&#128512;"},
        {QString(QChar(0xD800)) + u'x', "x", "x"},
        {QStringLiteral("a\uffffb\ufffe"), "ab", "ab"},
        {QStringLiteral("\x01\x01\x01<b>grassetto</b> & pi\u00f9"), "<b>grassetto</b> & pi\xf9",
         "&lt;b&gt;grassetto&lt;/b&gt; &amp; pi&#249;"},
        {QStringLiteral("\x01\x01<b>"), "&lt;b&gt;", "&lt;b&gt;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TZezaHTMLExport::EscapeText(c.in), QByteArray(c.text)) << c.in.toStdString();
        EXPECT_EQ(TZezaHTMLExport::EscapeAttribute(c.in), QByteArray(c.attribute)) << c.in.toStdString();
    }
}

TEST(HtmlEscaping, CharsetTable)
{
    EXPECT_EQ(TZezaHTMLExport::CharsetName(1252), QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(TZezaHTMLExport::CharsetName(1250), QStringLiteral("ISO-8859-2"));
    // A code page the table does not name, here UTF-8, gives an empty name.
    EXPECT_EQ(TZezaHTMLExport::CharsetName(65001), QString());
}

TEST_F(HtmlExportTest, OnePageInOneFileWithAndWithoutPageEndLines)
{
    Page([](TfrPage& p) { Text(p, QStringLiteral("T"), 92, 92, QStringLiteral("a b")); });
    // The title holds all the characters that need escaping, since it lands in the page's head and
    // not in a text of the report.
    report->Title = QStringLiteral("Voti <3A> & \"note\"");
    filter->SeparateFilePerPage = false;
    // The second pass changes only the page-end line, so every other check has to hold with and
    // without it.
    for (const bool lines : {true, false}) {
        filter->PageEndLines = lines;
        const QString name = lines ? QStringLiteral("lines.htm") : QStringLiteral("plain.htm");
        Export(name);
        const QString html = Html(name);
        EXPECT_TRUE(html.startsWith(QStringLiteral(
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 transitional//EN\">\r\n<HTML> <HEAD>\r\n")));
        EXPECT_TRUE(html.contains(QStringLiteral("<TITLE>Voti &lt;3A&gt; &amp; &quot;note&quot;</TITLE>")));
        EXPECT_TRUE(html.contains(QStringLiteral("CHARSET=\"ISO-8859-1\"")));
        EXPECT_TRUE(html.contains(QStringLiteral(">a&nbsp;b</DIV>")));
        EXPECT_EQ(html.contains(QStringLiteral("<HR SIZE= 2 WIDTH= ")), lines);
        EXPECT_TRUE(html.endsWith(QStringLiteral("</BODY>\r\n</HTML>\r\n")));
        EXPECT_EQ(html.count(QStringLiteral("</HTML>")), 1);
        // A single file has no pages to move between, so neither the navigator's script nor its
        // style may appear.
        EXPECT_FALSE(html.contains(QStringLiteral("<SCRIPT")));
        EXPECT_FALSE(html.contains(QStringLiteral("<STYLE>")));
    }
    // The exact list of files also shows that the export leaves nothing else behind, such as a
    // picture or a temporary file.
    EXPECT_EQ(Folder(), (QStringList{QStringLiteral("lines.htm"), QStringLiteral("plain.htm")}));
}

// The pages share one document: one head and one end, however many pages, and a closing line for
// each page, the last included.
TEST_F(HtmlExportTest, ThreePagesInOneFileAreStackedAndClosedOnce)
{
    Pages(3);
    filter->SeparateFilePerPage = false;
    Export();
    EXPECT_EQ(Folder(), QStringList{QStringLiteral("report.htm")});
    const QString html = Html();
    EXPECT_EQ(html.count(QStringLiteral("<!DOCTYPE")), 1);
    EXPECT_EQ(html.count(QStringLiteral("</HTML>")), 1);
    EXPECT_EQ(html.count(QStringLiteral("<HR ")), 3);
    // Each page moved down by its height + 2.
    const int height = static_cast<int>(report->EMFPages->Pages(0).PrnInfo.PageHeight);
    // The line's own place (inside the object's padding) moved down by two pages and their gaps.
    EXPECT_TRUE(html.contains(QStringLiteral("top: %1px; left: 94px; width: ").arg(93 + 2 * (height + 2))));
    // The page-end lines go by the height alone, without the gap of 2 that moves the texts: the
    // third is at three heights, 3000 for a height of 1000.
    EXPECT_TRUE(html.contains(QStringLiteral("top: %1px\"><HR").arg(3 * height)));
}

// By default each page gets its own file: the first keeps the name asked for, the later ones add a
// number of four digits.
TEST_F(HtmlExportTest, ThreePagesInThreeFilesWithTheNavigator)
{
    Pages(3);
    Export();
    EXPECT_EQ(Folder(), (QStringList{QStringLiteral("report.htm"), QStringLiteral("report0002.htm"),
                                     QStringLiteral("report0003.htm")}));
    const QString first = Html(), second = Html(QStringLiteral("report0002.htm")),
                  third = Html(QStringLiteral("report0003.htm"));
    // Each file has to stand alone, with its own head, end and complete navigator, because a
    // reader may open any one of them.
    for (const QString& page : {first, second, third}) {
        EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC")));
        EXPECT_TRUE(page.endsWith(QStringLiteral("</BODY>\r\n</HTML>\r\n")));
        EXPECT_TRUE(page.contains(QStringLiteral("<BODY BGCOLOR = \"#FFFFFF\" onLoad=\"initNavigator()\">")));
        EXPECT_TRUE(page.contains(QStringLiteral("function floatNavigator()")));
        EXPECT_TRUE(page.contains(QStringLiteral("  A:hover {font: 18pt Wingdings; text-decoration: none; color: "
                                                 "FFFFFF; background-color: 0000FF}")));
        EXPECT_TRUE(page.contains(QStringLiteral("<SPAN ID=\"PsNavigator\">")));
    }
    // On the first page First and Previous lead nowhere, so they are written without HREF but keep
    // their place and title; the last page does the same with Next and Last.
    EXPECT_TRUE(first.contains(QStringLiteral("<A TITLE=\"First\">&#217;</A>&nbsp;<A TITLE=\"Previous\">&#215;</A>"
                                              "&nbsp;<A HREF=\"report0002.htm\" TITLE=\"Next\">&#216;</A>&nbsp;"
                                              "<A HREF=\"report0003.htm\" TITLE=\"Last\">&#218;</A>")));
    // From the second page both First and Previous lead to report.htm, the name without a number.
    EXPECT_TRUE(second.contains(QStringLiteral("<A HREF=\"report.htm\" TITLE=\"First\">&#217;</A>&nbsp;"
                                               "<A HREF=\"report.htm\" TITLE=\"Previous\">&#215;</A>&nbsp;"
                                               "<A HREF=\"report0003.htm\" TITLE=\"Next\">")));
    EXPECT_TRUE(third.contains(QStringLiteral("<A HREF=\"report0002.htm\" TITLE=\"Previous\">&#215;</A>&nbsp;"
                                              "<A TITLE=\"Next\">&#216;</A>&nbsp;<A TITLE=\"Last\">&#218;</A>")));
    // Shows that the third file holds the third page's content and not just the right links.
    EXPECT_TRUE(third.contains(QStringLiteral(">Pagina&nbsp;3</DIV>")));
}

TEST_F(HtmlExportTest, NavigatorFixedToPageAndPictureLinks)
{
    Pages(2);
    // A navigator that stays in place needs no script to move it, so both the script and the
    // onLoad call must be gone.
    filter->NavigatorType = ntFixedToPage;
    Export();
    const QString first = Html();
    EXPECT_FALSE(first.contains(QStringLiteral("<SCRIPT")));
    EXPECT_FALSE(first.contains(QStringLiteral("onLoad")));
    EXPECT_TRUE(first.contains(QStringLiteral("; font: 18pt Wingdings; color: #0000FF\"><A TITLE=\"First\">")));

    // Picture links take their size from the first picture; one that cannot be read stops the export and
    // leaves no file.
    const QString arrow = Path(QStringLiteral("first.bmp"));
    // Must exist before the export, which reads its size of 8 by 6 to place the links.
    QImage(8, 6, QImage::Format_RGB32).save(arrow, "BMP");
    filter->UseTextLinks = false;
    filter->LinkImgSRCFirst = QStringLiteral("first.bmp");
    // This file does not exist, and the export still succeeds because only the first picture is
    // read. The quotation mark in its name shows that the SRC attribute is escaped.
    filter->LinkImgSRCLast = QStringLiteral("a\"b.bmp");
    Export(QStringLiteral("pics.htm"));
    const QString pics = Html(QStringLiteral("pics.htm"));
    EXPECT_TRUE(pics.contains(QStringLiteral("<A HREF=\"pics0002.htm\" TITLE=\"Last\"><IMG SRC=\"a&quot;b.bmp\" "
                                             "ALT=\"Last\"></A>")));
    // 1.5 x 6 pixels above the page's bottom.
    const int height = static_cast<int>(std::nearbyint(report->EMFPages->Pages(0).PrnInfo.PageHeight - 9));
    EXPECT_TRUE(pics.contains(QStringLiteral("position: absolute; top: %1px; left: ").arg(height)));

    filter->LinkImgSRCFirst = QStringLiteral("missing.bmp");
    // Taken just before the failing export, since the folder already holds the bitmap and the
    // files of two earlier exports.
    const QStringList before = Folder();
    // Caught by hand instead of with EXPECT_THROW, because the message has to name the picture
    // that could not be read.
    try {
        Export(QStringLiteral("broken.htm"));
        ADD_FAILURE() << "a missing link picture must stop the export";
    } catch (const EStreamError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("missing.bmp")));
    }
    EXPECT_EQ(Folder(), before);
}

TEST_F(HtmlExportTest, PicturesGoToImageDirNumberedAcrossTheExport)
{
    Page([](TfrPage& p) { Picture(p, QStringLiteral("Logo"), 20, 30, 40, 20); });
    Page([](TfrPage& p) { Picture(p, QStringLiteral("Stamp"), 50, 60, 30, 10, qRgb(0, 0, 255)); });
    // The blanks around the name must be trimmed: the folder is expected as "img", both on disk
    // and in the links.
    filter->ImageDir = QStringLiteral(" img ");
    Export();
    EXPECT_EQ(Folder(), (QStringList{QStringLiteral("img"), QStringLiteral("report.htm"),
                                     QStringLiteral("report0002.htm")}));
    // The numbers run through the whole export and do not start again on each page, so the second
    // page's picture is I0002 and cannot overwrite the first.
    EXPECT_EQ(QDir(Path(QStringLiteral("img"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("report_I0001.jpg"), QStringLiteral("report_I0002.jpg")}));
    EXPECT_TRUE(Html().contains(QStringLiteral(
        "<DIV STYLE=\"font: 0pt; position: absolute; top: 30px; left: 20px; width: 40px; height: 20px;\">"
        "<IMG SRC=\"img/report_I0001.jpg\" ALT=\"\" Width=40 Height=20></DIV>")));
    EXPECT_TRUE(Html(QStringLiteral("report0002.htm")).contains(QStringLiteral("SRC=\"img/report_I0002.jpg\"")));
    // Its size and colour show that the second file really is the second page's blue stamp.
    const QImage second(Path(QStringLiteral("img/report_I0002.jpg")));
    ASSERT_EQ(second.size(), QSize(30, 10));
    // JPEG is lossy, so the middle pixel is only asked to be clearly blue, not exactly 255.
    EXPECT_GT(qBlue(second.pixel(15, 5)), 200);
    EXPECT_EQ(QImageReader(Path(QStringLiteral("img/report_I0001.jpg"))).format(), QByteArray("jpeg"));
}

TEST_F(HtmlExportTest, PictureFormatsAndReuse)
{
    // Three pictures over two pages, two of them under the name Logo. Without a handler every one
    // is written, so each format must leave three files.
    Page([](TfrPage& p) {
        Picture(p, QStringLiteral("Logo"), 20, 30, 40, 20);
        Picture(p, QStringLiteral("Other"), 20, 80, 40, 20);
    });
    Page([](TfrPage& p) { Picture(p, QStringLiteral("Logo"), 20, 30, 40, 20); });

    // GIF pictures are JPEG files named .jpg; BMP pictures are bitmaps.
    const struct {
        TZezaImageFormat format;
        const char* name;
        const char* ext;
        const char* kind;
    } formats[] = {{ifGIF, "gif.htm", "jpg", "jpeg"}, {ifBMP, "bmp.htm", "bmp", "bmp"}, {ifJPG, "jpg.htm", "jpg", "jpeg"}};
    for (const auto& f : formats) {
        filter->ExportImageFormat = f.format;
        Export(QLatin1String(f.name));
        // Cuts off ".htm", so "gif.htm" gives the pictures' base name "gif" and the first file is
        // gif_I0001.jpg.
        const QString base = QString::fromLatin1(f.name).chopped(4);
        for (int n = 1; n <= 3; ++n) {
            const QString picture = Path(QStringLiteral("%1_I%2.%3").arg(base).arg(n, 4, 10, QLatin1Char('0')).arg(QLatin1String(f.ext)));
            // Reads the format from the file itself, since the extension alone would not show that
            // ifGIF writes JPEG data.
            EXPECT_EQ(QImageReader(picture).format(), QByteArray(f.kind)) << picture.toStdString();
        }
    }

    // The handler reuses the first picture of an object of the same name and names its ALT text.
    QStringList told;
    // For Logo unique becomes false and reuse stays -1, which names no index and leaves it to the
    // filter to find the earlier picture of that name. Other is unique and gets a file of its own.
    filter->BeforeSaveGraphic = [](TZezaExportFilter*, const QString& name, bool& unique, int& reuse, QString& alt) {
        unique = name != QLatin1String("Logo");
        reuse = -1;
        alt = QStringLiteral("<%1>").arg(name);
    };
    filter->AfterSaveGraphic = [&](TZezaExportFilter*, const QString& name, int index) {
        told.append(name + u'=' + QString::number(index));
    };
    filter->ExportImageFormat = ifJPG;
    Export(QStringLiteral("reuse.htm"));
    // Indexes count from 0 while file names count from 1: index 0 is reuse_I0001.jpg. The handler
    // is called for the reused picture too, with the index of the first.
    EXPECT_EQ(told, (QStringList{QStringLiteral("Logo=0"), QStringLiteral("Other=1"), QStringLiteral("Logo=0")}));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("reuse_I0002.jpg"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("reuse_I0003.jpg"))));
    // The second page links to the picture written for the first, and the ALT text set by the
    // handler is escaped.
    EXPECT_TRUE(Html(QStringLiteral("reuse0002.htm"))
                    .contains(QStringLiteral("<IMG SRC=\"reuse_I0001.jpg\" ALT=\"&lt;Logo&gt;\" Width=40 Height=20>")));

    // An index beyond the pictures written falls back to a new picture.
    filter->BeforeSaveGraphic = [](TZezaExportFilter*, const QString&, bool& unique, int& reuse, QString&) {
        unique = false;
        reuse = 99;
    };
    Export(QStringLiteral("beyond.htm"));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("beyond_I0003.jpg"))));
}

// A shape drawn with a wide pen reaches left of and above its box: its picture starts there, inside the object's DIV
// at the box, whose left and top borders the picture's place discounts. A picture at the box itself keeps its tag.
TEST_F(HtmlExportTest, AWidePensPictureStartsWhereItsDrawingDoes)
{
    // The box is 40 by 20 at 20, 30. A pen of 1 gives a picture of 41 by 21 at the box; pens of 4
    // and 5 reach 2 pixels out on each side, giving 45 by 25 at -2. With left and top borders of 5
    // the place becomes -2 - 5 = -7, because it is counted from inside them. Right and bottom
    // borders do not move it, and neither do borders that are not exported.
    const struct {
        const char* name;
        float pen;
        quint16 sides;
        bool frames;
        const char* tag;
    } cases[] = {
        {"pen1", 1, 0, true, "<IMG SRC=\"pen1_I0001.jpg\" ALT=\"\" Width=41 Height=21>"},
        {"pen5", 5, 0, true,
         "<IMG STYLE=\"position: absolute; left: -2px; top: -2px\" SRC=\"pen5_I0001.jpg\" ALT=\"\" Width=45 Height=25>"},
        {"pen4", 4, frftRight | frftBottom, true,
         "<IMG STYLE=\"position: absolute; left: -2px; top: -2px\" SRC=\"pen4_I0001.jpg\" ALT=\"\" Width=45 Height=25>"},
        {"lefttop", 5, frftLeft | frftTop, true,
         "<IMG STYLE=\"position: absolute; left: -7px; top: -7px\" SRC=\"lefttop_I0001.jpg\" ALT=\"\" Width=45 "
         "Height=25>"},
        {"noframes", 5, frftLeft | frftTop, false,
         "<IMG STYLE=\"position: absolute; left: -2px; top: -2px\" SRC=\"noframes_I0001.jpg\" ALT=\"\" Width=45 "
         "Height=25>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The report is shared by the cases; clearing it leaves one page with one picture, so each
        // file is numbered 0001.
        report->EMFPages->Clear();
        ShapePage(skEllipse, c.pen, QRect(20, 30, 40, 20), c.sides);
        filter->ExportFrames = c.frames;
        Export(QLatin1String(c.name) + QStringLiteral(".htm"));
        const QString html = Html(QLatin1String(c.name) + QStringLiteral(".htm"));
        // The object's DIV stays at the box in every case; only the picture inside it moves.
        EXPECT_TRUE(html.contains(QStringLiteral("position: absolute; top: 30px; left: 20px; width: 40px; height: 20px")))
            << html.toStdString();
        EXPECT_TRUE(html.contains(QLatin1String(c.tag) + QStringLiteral("</DIV>"))) << html.toStdString();
        const QImage picture(Path(QLatin1String(c.name) + QStringLiteral("_I0001.jpg")));
        // Compares the size in the tag with the decoded file, as a browser would stretch a picture
        // of any other size.
        const QString size = QStringLiteral("Width=%1 Height=%2").arg(picture.width()).arg(picture.height());
        EXPECT_TRUE(QString::fromLatin1(c.tag).contains(size)) << "the picture is drawn at the size its tag gives";
    }
}

TEST_F(HtmlExportTest, ObjectDivsOnlyWithFillFrameOrPicture)
{
    Page([](TfrPage& p) {
        Text(p, QStringLiteral("Plain"), 10, 10, QStringLiteral("senza"));
        TfrMemoView* filled = Text(p, QStringLiteral("Fill"), 10, 40, QStringLiteral("sfondo"));
        filled->FillColor = RGBColor(255, 255, 0);
        TfrMemoView* framed = Text(p, QStringLiteral("Frame"), 10, 70, QStringLiteral("cornice"));
        // The four bits together are all sides, so all four borders are expected, each with the
        // width and colour set here.
        framed->FrameTyp = 8 | 2 | 4 | 1;
        framed->FrameWidth = 2;
        framed->FrameColor = RGBColor(0, 0, 255);
        TfrMemoView* bottom = Text(p, QStringLiteral("Bottom"), 10, 100, QStringLiteral("sotto"));
        bottom->FrameTyp = 2;
        // All four styles at once, to see that underline and strike-out share one text-decoration.
        bottom->Font.Style = fsBold | fsItalic | fsUnderline | fsStrikeOut;
        bottom->Font.Color = RGBColor(255, 0, 0);
    });
    Export();
    const QString html = Html();
    // "font: 0pt" marks the DIV of an object as opposed to that of its text. Of the four memos the
    // plain one has none, which leaves three.
    EXPECT_EQ(html.count(QStringLiteral("<DIV STYLE=\"font: 0pt")), 3);
    EXPECT_TRUE(html.contains(QStringLiteral("<DIV STYLE=\"font: 0pt; background-color: #FFFF00; position: absolute; "
                                             "top: 40px; left: 10px; width: 400px; height: 20px;\"></DIV>")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "height: 20px; border-top: 2px solid #0000FF; border-right: 2px solid #0000FF; border-bottom: 2px solid "
        "#0000FF; border-Left: 2px solid #0000FF;\"></DIV>")));
    EXPECT_TRUE(html.contains(QStringLiteral("font: italic bold 10pt Arial; text-decoration: underline line-through; "
                                             "color: #FF0000\">sotto</DIV>")));

    // Without frames no object DIV is left at all: the one that only has a fill goes too.
    filter->ExportFrames = false;
    Export(QStringLiteral("noframes.htm"));
    EXPECT_FALSE(Html(QStringLiteral("noframes.htm")).contains(QStringLiteral("font: 0pt")));
}

TEST_F(HtmlExportTest, ReportTextReachesThePageOnlyEscaped)
{
    Page([](TfrPage& p) {
        Text(p, QStringLiteral("Script"), 10, 10, QStringLiteral("<script>alert('x')</script>"));
        Text(p, QStringLiteral("Note"), 10, 40, QStringLiteral("<b>&\"x\""));
        // The three leading \x01 make this raw HTML, the one text here whose tags must arrive as
        // tags.
        Text(p, QStringLiteral("Raw"), 10, 70, QStringLiteral("\x01\x01\x01<I>corsivo</I>"));
        Text(p, QStringLiteral("Accents"), 10, 100, QStringLiteral("Perch\u00e9 3\u20ac"));
    });
    // Title, keywords, author and subject go into the head, each with characters that would end
    // its element or attribute if written as they are.
    filter->Title = QStringLiteral("</TITLE><script>x</script>");
    filter->Keywords = QStringLiteral("\"><script>");
    filter->Author = QStringLiteral("Rossi & Bianchi");
    filter->Subject = QStringLiteral("Esiti <finali>");
    Export();
    const QByteArray bytes = Read(Path(QStringLiteral("report.htm")));
    const QString html = QString::fromLatin1(bytes);
    // A single page gets no navigator even with one file per page, so a count of zero, upper case
    // included, can be asked of the whole file.
    EXPECT_EQ(html.count(QStringLiteral("<script"), Qt::CaseInsensitive), 0);
    EXPECT_TRUE(html.contains(QStringLiteral(">&lt;b&gt;&amp;&quot;x&quot;</DIV>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">&lt;script&gt;alert('x')&lt;/script&gt;</DIV>")));
    EXPECT_TRUE(html.contains(QStringLiteral("><I>corsivo</I></DIV>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Perch&#233;&nbsp;3&#8364;</DIV>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<TITLE>&lt;/TITLE&gt;&lt;script&gt;x&lt;/script&gt;</TITLE>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<META NAME=\"Keywords\" CONTENT=\"&quot;&gt;&lt;script&gt;\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<META NAME=\"Author\" CONTENT=\"Rossi &amp; Bianchi\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<META NAME=\"Subject\" CONTENT=\"Esiti &lt;finali&gt;\">")));
    // The cast matters: where char is signed, bytes from 80 hex up are negative and would pass the
    // comparison.
    for (const char c : bytes)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 127) << "the page is ASCII";
}

TEST_F(HtmlExportTest, APageThatCannotBeWrittenLeavesNoFile)
{
    Pages(3);
    // A directory under the name of the third page's file makes it impossible to create that file,
    // and so the export fails on its last page.
    QDir(dir.path()).mkdir(QStringLiteral("report0003.htm"));
    EXPECT_THROW(Export(), EFCreateError);
    // Only the directory may remain: the files of the first two pages, which could be written,
    // must be gone as well.
    EXPECT_EQ(Folder(), QStringList{QStringLiteral("report0003.htm")});
    QDir(dir.path()).rmdir(QStringLiteral("report0003.htm"));
}

}  // namespace

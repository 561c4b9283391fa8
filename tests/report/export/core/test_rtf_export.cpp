// The RTF export over small prepared reports. Every document a test writes is read back by the project's RTF
// reader and converted to PDF by LibreOffice (all of the program's documents in one run, at its end), whose text,
// word positions and paper are checked with pdftotext and pdfinfo; the bytes no reader shows are checked in tables.
#include "platform/Clock.h"
#include "platform/RichText.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/ZeZA_E_Consts.h"
#include "report/export/core/ZeZA_E_RTF.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/core/FR_Shape.h"
#include "tests/report/export/core/ExportFixture.h"
#include "tests/report/export/core/PdfFixtures.h"
#include "tests/support/PdfWords.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtEndian>
#include <QTextDocument>
#include "platform/RtfTokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using PdfTest::RunTool;
using PdfTest::ToolRun;

namespace {


// Every document of this program reaches LibreOffice in one run, once the tests are over: its start costs more than
// the conversions.
auto* const kLibreOffice = static_cast<TestSupport::LibreOfficeBatch*>(
    testing::AddGlobalTestEnvironment(new TestSupport::LibreOfficeBatch));

// Report units to whole twips, rounded to the nearest. Expected strings pass each coordinate
// through here separately, because rounding a sum can differ from summing rounded parts.
int Tw(double units) { return static_cast<int>(std::nearbyint(ZezaUnitsToTwips(units))); }

// A text placed in a report and where LibreOffice must show it.
struct RtfPlaced {
    QString word;
    double left, top;  // report units
};

class RtfExportTest : public ExportFixture {
public:
    using ExportFixture::Page;
    void SetUp() override
    {
        // The time must be fixed before anything is exported, because the header writes it: 9:05
        // on 20 May 2026 appears as \yr2026\mo5\dy20\hr9\min5.
        Clock::Set(QDateTime(QDate(2026, 5, 20), QTime(9, 5)));
        ExportFixture::SetUp();
        filter = std::make_unique<TZezaRTFExport>();
        filter->ShowDialog = false;
    }
    void TearDown() override
    {
        // Every document the test wrote: LibreOffice converts it, and every word it shows is in the text the
        // project's reader finds (compared without blanks: the reader runs a text box on from the line before).
        QStringList files;
        // The reader's text is worked out now, while the files are at hand; the check that uses it
        // runs only when LibreOffice has converted the whole batch. Entry i belongs to files[i]
        // and to the PDF at the same index.
        QStringList readBacks;
        for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
            files.append(Path(name));
            readBacks.append(ReadBack(Read(files.last())).simplified().remove(u' '));
        }
        // The callback outlives this test, so it captures both lists by value and touches no
        // member of the fixture. A test that wrote no document queues nothing.
        if (!files.isEmpty())
            kLibreOffice->Add(files, [files, readBacks](const QStringList& pdfs) {
                // value(i) yields an empty name if a PDF is absent from the list, where indexing
                // would run past its end.
                for (qsizetype i = 0; i < files.size(); ++i) {
                    const ToolRun shown = RunTool(QStringLiteral("pdftotext"), {pdfs.value(i), QStringLiteral("-")});
                    EXPECT_EQ(shown.status, 0) << pdfs.value(i).toStdString();
                    // The comparison goes one way: each word LibreOffice shows must occur in the
                    // reader's text. Text that the reader finds and LibreOffice does not show
                    // passes here, so tests that depend on a text being visible check for it
                    // themselves.
                    for (const QString& word :
                         QString::fromUtf8(shown.out).simplified().split(u' ', Qt::SkipEmptyParts))
                        EXPECT_TRUE(readBacks[i].contains(word))
                            << QFileInfo(files[i]).fileName().toStdString() << ": " << word.toStdString();
                }
            });
        filter.reset();
        ExportFixture::TearDown();
        Clock::Reset();
    }

    // Adds an Arial 10 text object, 300 wide and 20 high for each line, so two lines give a height
    // of 40. The object is already on the page when it is returned, and callers change its flags,
    // frame, font or bounds through the pointer. The default character set 1 reaches the font
    // table as \fcharset1.
    static TfrMemoView* Text(TfrPage& page, const QString& name, int left, int top, const QStringList& lines,
                             int charset = 1)
    {
        auto* memo = new TfrMemoView;
        memo->Name = name;
        memo->Memo = lines;
        memo->Font.Name = QStringLiteral("Arial");
        memo->Font.SetSize(10);
        memo->Font.Charset = charset;
        memo->SetBounds(left, top, 300, 20 * static_cast<int>(lines.size()));
        page.Add(memo);
        return memo;
    }
    // Exports the current prepared pages with the fixture's filter and returns the file's bytes. A
    // test that uses one name twice leaves a single file of that name for TearDown to check.
    QByteArray Export(const QString& name = QStringLiteral("report.rtf"))
    {
        const QString path = Path(name);
        report->ExportTo(filter.get(), path);
        return Read(path);
    }
    // The document as the project's reader sees it.
    static QString ReadBack(const QByteArray& rtf)
    {
        QTextDocument doc;
        RichText::LoadRtf(doc, rtf);
        return RichText::PlainText(doc);
    }

    std::unique_ptr<TZezaRTFExport> filter;
};

TEST(RtfEscaping, TextBlocksAndFontNames)
{
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {QStringLiteral("a{b}\\c\r\nd\r\n"), "a\\{b\\}\\\\c\r\n\\par d"},
        {QStringLiteral("uno\tdue"), "uno\\tab due"},
        {QStringLiteral("Citt\u00e0 \u20ac"), "Citt\\'e0 \\'80"},
        {QStringLiteral("Ma\u0142go \u4e2d"), "Ma\\u322?go \\u20013?"},
        {QStringLiteral("\uffe5"), "\\u-27?"},
        // What a text document reads as frame marks goes as the replacement character; other noncharacters as
        // themselves.
        {QStringLiteral("a\ufdd0b\ufdd1c\ufdd2"), "a\\u-3?b\\u-3?c\\u-558?"},
        {QStringLiteral("x\x01y\x02z\rw\n"), "xyzw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TZezaRTFExport::EscapeText(c.in), QByteArray(c.out)) << c.in.toStdString();
    // A semicolon ends an entry of the font table, so inside a name it must be written as \'3b;
    // the brace takes a backslash as in text.
    EXPECT_EQ(TZezaRTFExport::EscapeFontName(QStringLiteral("Font;}x")), QByteArray("Font\\'3b\\}x"));
}

TEST(RtfEscaping, BitmapInsideAMetafile)
{
    // A 2 x 1 bitmap at 24 bits: 54 header bytes and one row of 8 bytes; R = 62 / 2 + 7 = 38 words.
    QImage image(2, 1, QImage::Format_RGB888);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    QByteArray bmp = Bmp(2, 1, qRgb(255, 0, 0));
    ASSERT_EQ(bmp.size(), 62);
    const QByteArray hex = TZezaRTFExport::MetafileHex(bmp);
    // The header's total, 4a hexadecimal or 74 words, is the sum of its parts: 9 for the header,
    // four records of 5, one of 4, the bitmap record of 38 and the end record of 3. The 38 (26
    // hexadecimal) appears twice, as the largest record and as the bitmap record's own size.
    // Heights are written before widths, hence 0100 ahead of 0200.
    const QByteArray prologue = "010009000003" "4a000000" "0000" "26000000" "0000"
                                "050000000b0200000000"
                                "050000000c02" "0100" "0200"
                                "05000000090200000000"
                                "050000000102ffffff00"
                                "0400000007010300"
                                "26000000" "430f2000cc000000"
                                "0100" "0200" "00000000" "0100" "0200" "00000000" "\r\n";
    EXPECT_EQ(hex.left(prologue.size()), prologue);
    // The bitmap goes in without its 14-byte file header: 62 - 14 = 48 bytes, or 96 hexadecimal
    // digits in capitals.
    EXPECT_EQ(hex.mid(prologue.size(), 96), bmp.mid(14).toHex().toUpper());
    EXPECT_TRUE(hex.endsWith("030000000000"));
    // The exact length shows that nothing stands between the bitmap and the 12 digits of the end
    // record.
    EXPECT_EQ(hex.size(), prologue.size() + 96 + 12);
}

TEST_F(RtfExportTest, HeaderByteTable)
{
    // The braces in the title must be escaped or they would open and close groups in the header.
    // The author's semicolon stays as it is, unlike one in a font name.
    const QString info = QStringLiteral("{\\info{\\title Voti \\}3A\\{}{\\author Rossi;}{\\keywords k}"
                                        "{\\doccomm Produced by: ZeZAExportFilters V1.25 for ZuvaDaduri}"
                                        "{\\creatim\\yr2026\\mo5\\dy20\\hr9\\min5}}");
    // Fonts are numbered in order of first use, by name and character set together: the texts A
    // and B share f0, C is also Arial but has set 238 and gets f1, and D has another name and gets
    // f2. The colour table starts with an empty entry, so the first real colour is number 1, and
    // black is listed once although three texts use it.
    const struct {
        const char* name;
        int orientation;
        bool texts;
        QString fonts, colors, paper;
    } cases[] = {
        {"no text", 0, false, QString(), QStringLiteral(";"), QStringLiteral("\\paperw11906\\paperh16838")},
        {"fonts by character set", 0, true,
         QStringLiteral("{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset238 Arial;}{\\f2\\fnil\\fcharset0 Times\\'3bNew;}"),
         QStringLiteral(";\\red0\\green0\\blue0;\\red255\\green0\\blue0;"), QStringLiteral("\\paperw11906\\paperh16838")},
        {"landscape", 1, false, QString(), QStringLiteral(";"), QStringLiteral("\\paperw16838\\paperh11906")},
    };
    for (const auto& c : cases) {
        // One report serves the whole table, so the page of the case before must go first, or its
        // fonts and colours would enter this header too.
        report->EMFPages->Clear();
        Page(
            [&](TfrPage& p) {
                if (!c.texts)
                    return;
                Text(p, QStringLiteral("A"), 92, 92, {QStringLiteral("uno")}, 0);
                Text(p, QStringLiteral("B"), 92, 130, {QStringLiteral("due")}, 0)->Font.Color = RGBColor(255, 0, 0);
                Text(p, QStringLiteral("C"), 92, 170, {QStringLiteral("tre")}, 238);
                Text(p, QStringLiteral("D"), 92, 210, {QStringLiteral("quattro")}, 0)->Font.Name =
                    QStringLiteral("Times;New");
            },
            c.orientation);
        report->Title = QStringLiteral("Voti }3A{");
        filter->Author = QStringLiteral("Rossi;");
        filter->Keywords = QStringLiteral("k");
        const QByteArray rtf = Export(QString::fromLatin1(c.name) + QStringLiteral(".rtf"));
        // The margins are read from the prepared page, so the expected header follows whatever the
        // page was given.
        const TfrEMFPage& page = report->EMFPages->Pages(0);
        const QString margins = QStringLiteral("\\margl%1\\margr%2\\margt%3\\margb%4")
                                    .arg(Tw(page.LeftMargin))
                                    .arg(Tw(page.RightMargin))
                                    .arg(Tw(page.TopMargin))
                                    .arg(Tw(page.BottomMargin));
        // The whole start of the document is compared as one string, which fixes the order of its
        // parts as well as their content: fonts, colours, info, paper, margins, then \landscape
        // for a landscape page alone.
        const QString expected = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl") + c.fonts +
                                 QStringLiteral("}{\\colortbl") + c.colors + u'}' + info +
                                 QStringLiteral("\\viewkind1") + c.paper + margins +
                                 (c.orientation ? QStringLiteral("\\landscape") : QString()) +
                                 QStringLiteral("\\headery0\\footery0\r\n{\r\n");
        EXPECT_EQ(QString::fromLatin1(rtf.left(expected.size())), expected) << c.name;
        EXPECT_TRUE(rtf.endsWith("\\par}\r\n}")) << c.name;
    }
}

// One page holds four texts that differ in height, frame, fill and alignment, and a second holds a
// picture. A single export of both then shows each construct and also the break between the pages.
TEST_F(RtfExportTest, TextBlocksFramesPicturesAndPageEnds)
{
    Page([](TfrPage& p) {
        TfrMemoView* braces = Text(p, QStringLiteral("Braces"), 92, 92, {QStringLiteral("a{b}\\c"), QStringLiteral("d")});
        braces->Flags = flWordWrap;  // fixed height
        TfrMemoView* stretched = Text(p, QStringLiteral("Stretched"), 92, 150, {QStringLiteral("lungo")});
        // This bit changes how the height is written: the block below carries \absw and goes
        // straight on to \posy, with no \absh between them.
        stretched->Flags |= 1;
        stretched->FrameTyp = 15;
        stretched->FrameWidth = 2;
        TfrMemoView* bottom = Text(p, QStringLiteral("Bottom"), 92, 190, {QStringLiteral("sotto")});
        bottom->FrameTyp = 2;
        TfrMemoView* filled = Text(p, QStringLiteral("Filled"), 92, 230, {QStringLiteral("pieno")});
        filled->FrameTyp = 2;
        filled->FillColor = RGBColor(255, 255, 0);
        filled->Font.Style = fsBold | fsUnderline;
        // The two parts of the alignment come out separately, as \qc across and \vertalb down.
        filled->Alignment = 2 | 16;
    });
    Page([](TfrPage& p) { Picture(p, QStringLiteral("Logo"), 50, 60, 4, 2); });
    const QByteArray rtf = Export();
    const auto tw = [](double u) { return QByteArray::number(Tw(u)); };

    // The size is in half points, so 10 is written \fs20. The two lines of the object are joined
    // by \par within one block.
    EXPECT_TRUE(rtf.contains("\\posy" + tw(92) + "\\posx" + tw(92) + "\\f0\\cf1\\fs20\\vertalt\\ql a\\{b\\}\\\\c\r\n"
                             "\\par d\r\n"));
    // A negative \absh means an exact height in RTF, where a positive one would be a minimum. The
    // 40 is two lines of 20.
    EXPECT_TRUE(rtf.contains("\\absw" + tw(300) + "\\absh-" + tw(40) + "\\posy" + tw(92)));
    EXPECT_TRUE(rtf.contains("\\absw" + tw(300) + "\\posy" + tw(150) + "\\posx" + tw(92) + "\\f0"));
    EXPECT_TRUE(rtf.contains("\\f0\\cf1\\fs20 \\b \\ul\\vertalb\\qc pieno \\b0 \\ul0\r\n"));
    // All four sides: one solid rectangle.
    EXPECT_TRUE(rtf.contains("{\\lang1024 \r\n{\\*\\do\\dobxpage\\dobypage\\dprect\\dpx" + tw(92) + "\\dpy" + tw(150) +
                             "\\dpxsize" + QByteArray::number(Tw(300) + 1) + "\\dpysize" +
                             QByteArray::number(Tw(20) + 1) + "\\dplinesolid\\dplinecor0\\dplinecog0\\dplinecob0"
                             "\\dplinew" + tw(2) + "\\dpfillpat0}\r\n}"));
    // The bottom alone: one line, and a hollow rectangle only under a fill.
    const QByteArray bottomLine = "{\\*\\do\\dobxpage\\dobypage\\dpline\\dpptx0\\dppty0\\dpptx" + tw(300) +
                                  "\\dppty0\\dpx" + tw(92) + "\\dpy" + QByteArray::number(Tw(190) + Tw(20)) +
                                  "\\dpxsize" + QByteArray::number(Tw(300) + 1) + "\\dpysize1\\dplinesolid";
    // The line follows \lang1024 at once, which shows that no rectangle is written for an object
    // without a fill. Its vertical position is the sum of two rounded values, top and height, and
    // not the rounded value of 210.
    EXPECT_TRUE(rtf.contains("{\\lang1024 " + bottomLine));
    // Under a fill the rectangle is written first and the group with the line comes after it, so
    // the line is drawn over the colour.
    EXPECT_TRUE(rtf.contains("\\dplinehollow\\dpfillfgcr255\\dpfillfgcg255\\dpfillfgcb0\\dpfillbgcr255"
                             "\\dpfillbgcg255\\dpfillbgcb0\\dpfillpat1}\r\n{\\*\\do"));
    // Page ends.
    EXPECT_EQ(rtf.count("\\par\\pard\\page}\r\n{\r\n"), 1);
    // Two pages need one \page between them, counted above; the last page ends with a plain \par,
    // as another \page would add an empty sheet.
    EXPECT_TRUE(rtf.endsWith("}\\par}\r\n}"));
    // The picture as JPEG hexadecimal text.
    EXPECT_TRUE(rtf.contains("\\par\\pard\\pvpg\\phpg\\posx" + tw(50) + "\\posy" + tw(60) +
                             "{\\pict\\jpegblip\\picscalex100\\picscaley100\\picbmp\\picbpp4\r\nFFD8FF"));

    // The reader must undo the escaping: the first text comes back with its braces and its
    // backslash.
    const QString back = ReadBack(rtf);
    for (const char* text : {"a{b}\\c", "lungo", "sotto", "pieno"})
        EXPECT_TRUE(back.contains(QLatin1String(text))) << text << "\n" << back.toStdString();
}

TEST_F(RtfExportTest, PictureDataAsBitmapOrBinaryJpeg)
{
    Page([](TfrPage& p) { Picture(p, QStringLiteral("Logo"), 50, 60, 4, 2); });
    // Binary data is asked for from the start and stays on through both exports, so what differs
    // between them is the image format.
    filter->GraphicDataInBinary = true;
    filter->SetExportImageFormat(ifBMP);
    filter->SetExportImageFormat(ifGIF);  // ignored
    EXPECT_EQ(filter->ExportImageFormat, ifBMP);
    QByteArray rtf = Export(QStringLiteral("bmp.rtf"));
    // A bitmap stays hexadecimal even with binary data asked for.
    EXPECT_FALSE(rtf.contains("\\bin"));
    const qsizetype at = rtf.indexOf("{\\pict\\wmetafile8\\picscalex100\\picscaley100\\picbmp\\picbpp4\r\n010009000003");
    ASSERT_GE(at, 0);
    // Hexadecimal text holds no brace, so the first closing one ends the picture. That would not
    // work for the binary picture further down.
    const qsizetype end = rtf.indexOf('}', at);
    const QByteArray hex = rtf.mid(at, end - at);
    EXPECT_TRUE(hex.endsWith("030000000000"));
    // The bitmap starts after the last line break, which closes the metafile's prologue, and the
    // 12 digits cut from the end are the metafile's end record.
    const QByteArray dib = QByteArray::fromHex(hex.mid(hex.lastIndexOf("\r\n") + 2).chopped(12));
    // The DIB's own header: its size, then the bitmap's width and height.
    ASSERT_GE(dib.size(), 40);
    // The header's fields are little-endian 32-bit numbers: its own size at offset 0, the width at
    // 4 and the height at 8.
    EXPECT_EQ(qFromLittleEndian<qint32>(dib.constData()), 40);
    EXPECT_EQ(qFromLittleEndian<qint32>(dib.constData() + 4), 4);
    EXPECT_EQ(qFromLittleEndian<qint32>(dib.constData() + 8), 2);

    filter->SetExportImageFormat(ifJPG);
    rtf = Export(QStringLiteral("jpg.rtf"));
    const qsizetype bin = rtf.indexOf("{\\pict\\jpegblip\\picscalex100\\picscaley100\\picbmp\\picbpp4\r\n\\bin");
    ASSERT_GE(bin, 0);
    // \binN is followed by one blank and then exactly N raw bytes. The digits start four
    // characters after the backslash and run up to that blank.
    const qsizetype digits = rtf.indexOf("\\bin", bin) + 4;
    const qsizetype blank = rtf.indexOf(' ', digits);
    const int length = rtf.mid(digits, blank - digits).toInt();
    EXPECT_GT(length, 100);
    // The data is cut by its count and not by searching for a brace, because a JPEG may contain
    // that byte anywhere.
    const QByteArray jpeg = rtf.mid(blank + 1, length);
    EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(4, 2));
    // The group must close right after the counted bytes. A count off by one would put another
    // byte here, and a reader would lose its place in the document.
    EXPECT_EQ(rtf.at(blank + 1 + length), '}');
}

// A shape drawn with a wide pen reaches left of and above its box: its picture is placed where its drawing starts,
// at the drawing's size; at a pen of 1 it starts at the box.
TEST_F(RtfExportTest, AWidePensPictureStartsWhereItsDrawingDoes)
{
    // The reach is half the pen, rounded down. For the box at 50, 60 of 40 by 20, a pen of 5
    // reaches 2 out, so the picture is placed at 48, 58 and measures 45 by 25; a pen of 1 gives 41
    // by 21 at the box itself.
    const struct {
        float pen;
        int reach;
    } cases[] = {{1, 0}, {3, 1}, {5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pen);
        report->EMFPages->Clear();
        ShapePage(skRectangle, c.pen, QRect(50, 60, 40, 20));
        const QByteArray rtf = Export(QStringLiteral("shape.rtf"));
        const QByteArray head = "\\par\\pard\\pvpg\\phpg\\posx" + QByteArray::number(Tw(50 - c.reach)) + "\\posy" +
                                QByteArray::number(Tw(60 - c.reach)) +
                                "{\\pict\\jpegblip\\picscalex100\\picscaley100\\picbmp\\picbpp4\r\n";
        const qsizetype at = rtf.indexOf(head);
        ASSERT_GE(at, 0) << rtf.left(2000).toStdString();
        const qsizetype from = at + head.size();
        // The hexadecimal data runs up to the closing brace, and fromHex skips any line breaks in
        // it.
        const QByteArray jpeg = QByteArray::fromHex(rtf.mid(from, rtf.indexOf('}', from) - from));
        EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(41 + 2 * c.reach, 21 + 2 * c.reach));
    }
}

// The same three pages are exported twice, once with the default limit and once with a tiny one,
// and both files must be equal. The clock is fixed, so the creation time in the headers cannot
// make them differ.
TEST_F(RtfExportTest, TheBodySpillsToATemporaryFileThatIsDeleted)
{
    for (int i = 0; i < 3; ++i)
        Page([i](TfrPage& p) { Text(p, QStringLiteral("T"), 92, 92, {QStringLiteral("Pagina %1").arg(i + 1)}); });
    const QByteArray inMemory = Export(QStringLiteral("memory.rtf"));

    // Notes the name of the spill file after each page. The base EndPage runs first, since it is
    // the step that may move the body out of memory.
    struct Spy : TZezaRTFExport {
        QStringList spills;
        void EndPage() override
        {
            TZezaRTFExport::EndPage();
            spills.append(SpillFileName());
        }
    } spy;
    spy.ShowDialog = false;
    // The limit is low enough for the first page alone to pass it, which the name recorded after
    // that page confirms. Without that check the equal bytes would prove nothing about spilling.
    spy.BodyLimit = 64;
    report->ExportTo(&spy, Path(QStringLiteral("spilled.rtf")));
    EXPECT_EQ(Read(Path(QStringLiteral("spilled.rtf"))), inMemory);
    ASSERT_EQ(spy.spills.size(), 3);
    EXPECT_FALSE(spy.spills[0].isEmpty());
    EXPECT_TRUE(QFileInfo(spy.spills[0]).fileName().startsWith(QLatin1String("ZeZA")));
    // Once the export is over the file must be gone from the disk and the filter must have
    // forgotten its name.
    EXPECT_FALSE(QFile::exists(spy.spills[0]));
    EXPECT_TRUE(spy.SpillFileName().isEmpty());
}

// The two documents of the test below as LibreOffice shows them: their paper, and each text where the report put
// it.
void ShowsWhereTheReportPutIt(const QStringList& pdfs, const QList<RtfPlaced>& placed)
{
    // The order is fixed by the caller: the portrait document first, then the landscape one. Later
    // lines index both, so a wrong count has to stop the function here.
    ASSERT_EQ(pdfs.size(), 2);

    const QMap<QString, QString> info = PdfTest::PdfInfo(pdfs[0], 2);
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
    // Only the first digits of the short side are compared, which leaves room for small
    // differences in how the paper size is rounded.
    EXPECT_TRUE(info.value(QStringLiteral("Page    1 size")).startsWith(QLatin1String("595.3")))
        << info.value(QStringLiteral("Page    1 size")).toStdString();
    EXPECT_TRUE(info.value(QStringLiteral("Page    1 size")).contains(QLatin1String("x 841.89 pts")));
    EXPECT_TRUE(info.value(QStringLiteral("Page    2 size")).contains(QLatin1String("x 841.89 pts")));
    const QMap<QString, QString> wide = PdfTest::PdfInfo(pdfs[1]);
    EXPECT_TRUE(wide.value(QStringLiteral("Page    1 size")).startsWith(QLatin1String("841.89 x 595.3")))
        << wide.value(QStringLiteral("Page    1 size")).toStdString();

    const QList<TestSupport::PdfWord> words = TestSupport::PdfWords(pdfs[0]);
    ASSERT_FALSE(words.isEmpty()) << "pdftotext read no words";
    // Each text must appear on page 1 as a single word, and every occurrence must lie within 2
    // points of its place in the report. The found flag tells a text that is absent from one that
    // is misplaced.
    for (const RtfPlaced& w : placed) {
        bool found = false;
        for (const TestSupport::PdfWord& got : words) {
            if (got.text != w.word || got.page != 1)
                continue;
            found = true;
            EXPECT_NEAR(got.xMin, ZezaUnitsToPoints(w.left), 2.0) << w.word.toStdString();
            EXPECT_NEAR(got.yMin, ZezaUnitsToPoints(w.top), 2.0) << w.word.toStdString();
        }
        EXPECT_TRUE(found) << w.word.toStdString();
    }
    // Page 2 is checked only for its word being there: this shows that the page break took effect.
    bool second = false;
    for (const TestSupport::PdfWord& got : words)
        second |= got.text == QLatin1String("Seconda") && got.page == 2;
    EXPECT_TRUE(second);
    bool wideText = false;
    for (const TestSupport::PdfWord& got : TestSupport::PdfWords(pdfs[1]))
        wideText |= got.text == QLatin1String("Orizzontale");
    EXPECT_TRUE(wideText);
}

TEST_F(RtfExportTest, LibreOfficeShowsEveryTextWhereTheReportPutIt)
{
    // Each text is one word without blanks, since the words read from the PDF are matched whole.
    // The last one also takes escaped braces and a backslash through LibreOffice.
    const QList<RtfPlaced> placed = {{QStringLiteral("Cognome"), 92, 92},   {QStringLiteral("Rossi"), 300, 92},
                                  {QStringLiteral("Media"), 92, 400},    {QStringLiteral("7,50"), 500, 700},
                                  {QStringLiteral("a{b}\\c"), 92, 900}};
    // The width is cut to 150 because two texts share the row at 92: at the usual 300 the left one
    // would reach 392 and cover the one that starts at 300.
    Page([&](TfrPage& p) {
        for (const RtfPlaced& w : placed)
            Text(p, w.word, int(w.left), int(w.top), {w.word})->SetBounds(int(w.left), int(w.top), 150, 20);
    });
    Page([](TfrPage& p) {
        Text(p, QStringLiteral("Secondo"), 92, 92, {QStringLiteral("Seconda pagina")});
        Picture(p, QStringLiteral("Logo"), 92, 200, 40, 20);
    });
    const QString portrait = Path(QStringLiteral("portrait.rtf"));
    Export(QStringLiteral("portrait.rtf"));
    // The pages are cleared so that the second document holds the landscape page alone.
    report->EMFPages->Clear();
    Page([](TfrPage& p) { Text(p, QStringLiteral("L"), 92, 92, {QStringLiteral("Orizzontale")}); }, 1);
    filter->SetExportImageFormat(ifBMP);
    Export(QStringLiteral("landscape.rtf"));
    const QString landscape = Path(QStringLiteral("landscape.rtf"));

    for (const QString& file : {portrait, landscape})
        EXPECT_FALSE(ReadBack(Read(file)).isEmpty());
    // The list of places is captured by value, because the check runs after this test has
    // returned.
    kLibreOffice->Add({portrait, landscape},
                      [placed](const QStringList& pdfs) { ShowsWhereTheReportPutIt(pdfs, placed); });
}

// Hands the writer a rich text's prepared record of our choosing, as a prepared page of another program holds it.
struct RichSource : TZezaRTFExport {
    // The rich text to put in place of the prepared one. It can be changed between exports, as it
    // is read again at each page's end.
    QByteArray rtf;
    void EndPage() override
    {
        // The records must be changed before the base EndPage, which writes the page from them.
        // The explicit length of 15 takes in the literal's terminating zero: two bytes, the 11
        // letters of the class name and one more byte make 14, and the zero is the last before the
        // RTF.
        for (const auto& rec : DataRecords())
            if (rec->ClassName == QLatin1String("TfrRichView"))
                rec->RichStream = QByteArray("\x05\x0bTfrRichView\x01", 15) + rtf;
        TZezaRTFExport::EndPage();
    }
};

// The document's font and colour of the run holding the word, as the project's reader sees them.
std::pair<QString, QColor> RunOf(const QTextDocument& doc, const QString& word)
{
    // The first run in document order that contains the word wins. A search for parola1 would also
    // match parola10 and parola11, so it depends on parola1 coming earlier in the text. If no run
    // matches, both values are empty.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.text().contains(word))
                return {f.charFormat().fontFamilies().toStringList().value(0), f.charFormat().foreground().color()};
        }
    return {};
}

TEST_F(RtfExportTest, MergedRichTextWithTwelveFontsAndTwelveColours)
{
    // Twelve of each give numbers with one and two digits, so renumbering has to take whole
    // numbers: \f1 must not be changed inside \f11. Colours are used from \cf1 on, because entry 0
    // of the table is the empty one before the first semicolon.
    QByteArray fonts, colors, body;
    for (int i = 0; i < 12; ++i) {
        fonts += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 Font" + QByteArray::number(i) + ";}";
        colors += "\\red" + QByteArray::number(10 * i) + "\\green" + QByteArray::number(200 - i) + "\\blue" +
                  QByteArray::number(i) + ";";
        body += "\\f" + QByteArray::number(i) + "\\cf" + QByteArray::number(i + 1) + " parola" +
                QByteArray::number(i) + " ";
    }
    RichSource source;
    source.ShowDialog = false;
    // The source brings a view kind and a language of its own: the checks below expect \viewkind1
    // in place of \viewkind4, and no \lang1049.
    source.rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl" + fonts + "}\r\n{\\colortbl ;" + colors +
                 "}\r\n\\viewkind4\\uc1\\pard\\lang1049" + body + "\\par\r\n}\r\n";
    // The text above the rich object is met first and takes font 0 and colour 1, so each number of
    // the rich text moves up by one. The small RTF given here is only a placeholder that
    // RichSource replaces.
    Page([](TfrPage& p) {
        Text(p, QStringLiteral("Before"), 92, 40, {QStringLiteral("prima")})->Font.Color = RGBColor(0, 0, 255);
        Rich(p, QStringLiteral("Rich"), 92, 92, QByteArray("{\\rtf1 x}"), 80);
    });
    report->ExportTo(&source, Path(QStringLiteral("merged.rtf")));
    const QByteArray rtf = Read(Path(QStringLiteral("merged.rtf")));

    // Font 0 is the text object's; the rich text's twelve follow as 1 to 12, its colours as 2 to 13.
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset1 Arial;}{\\f1\\fnil\\fcharset0 Font0;}"));
    EXPECT_TRUE(rtf.contains("{\\f12\\fnil\\fcharset0 Font11;}}{\\colortbl;\\red0\\green0\\blue255;\\red0\\green200"
                             "\\blue0;"));
    // In the source this word has \f11\cf12; one higher each gives \f12\cf13.
    EXPECT_TRUE(rtf.contains("\\f12\\cf13 parola11"));
    EXPECT_TRUE(rtf.contains("\\f2\\cf3 parola1"));
    EXPECT_FALSE(rtf.contains("\\lang1049"));
    // The rich text is put into a text box at the object's place. As with the frames, both sizes
    // are one twip more than the converted width and height.
    EXPECT_TRUE(rtf.contains("{\\lang1024 {\\*\\do\\dobxpage\\dobypage\\dptxbx{\\dptxbxtext\\dpx" +
                             QByteArray::number(Tw(92)) + "\\dpy" + QByteArray::number(Tw(92)) + "\\dpxsize" +
                             QByteArray::number(Tw(400) + 1) + "\\dpysize" + QByteArray::number(Tw(80) + 1) +
                             "\\dplinehollow{{\\viewkind1\\uc1\\pard\\"));

    QTextDocument doc;
    RichText::LoadRtf(doc, rtf);
    // Numbers that look right could still point to the wrong entries, so each word is also looked
    // up through the merged tables: word i must show font i and colour 10 * i, 200 - i, i, as in
    // its source.
    for (int i = 0; i < 12; ++i) {
        const auto [family, color] = RunOf(doc, QStringLiteral("parola%1").arg(i));
        EXPECT_EQ(family, QStringLiteral("Font%1").arg(i));
        EXPECT_EQ(color, QColor(10 * i, 200 - i, i)) << i;
    }
    EXPECT_EQ(RunOf(doc, QStringLiteral("prima")).second, QColor(0, 0, 255));

    // LibreOffice is asked only for the first and last words of the box and for the text before
    // it, which shows that the box's content is visible from end to end.
    kLibreOffice->Add({Path(QStringLiteral("merged.rtf"))}, [](const QStringList& pdfs) {
        const ToolRun text = RunTool(QStringLiteral("pdftotext"), {pdfs.value(0), QStringLiteral("-")});
        for (const char* word : {"prima", "parola0", "parola11"})
            EXPECT_TRUE(text.out.contains(word)) << word << text.out.toStdString();
    });
}

TEST_F(RtfExportTest, MergedRichTextWithoutColourTableOrRtf)
{
    RichSource source;
    source.ShowDialog = false;
    Page([](TfrPage& p) { Rich(p, QStringLiteral("Rich"), 92, 92, QByteArray("{\\rtf1 x}"), 80); });
    const struct {
        QByteArray in;
        QByteArray box;
    } cases[] = {
        // Without a colour table the header goes all the same; colours fall back to the automatic one.
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\cf3 senza\\par}",
         "\\dplinehollow{{\\pard\\f0\\cf0 senza\\par}}}}}\r\n"},
        // No RTF at all: an empty box.
        {"testo semplice", "\\dplinehollow{}}}}\r\n"},
        // A rich text that never closes is closed where it ends.
        {"{\\rtf1{\\fonttbl{\\f0 A;}}\\pard{\\b aperto", "\\dplinehollow{{\\pard{\\b aperto}}}}}}\r\n"},
    };
    // The prepared page stays the same and only the rich text changes. In the expected strings
    // three braces close the surrounding box. The first row adds two for its own groups, which
    // makes five; the last row leaves one more group open, which makes six.
    for (const auto& c : cases) {
        source.rtf = c.in;
        report->ExportTo(&source, Path(QStringLiteral("box.rtf")));
        const QByteArray rtf = Read(Path(QStringLiteral("box.rtf")));
        EXPECT_TRUE(rtf.contains(c.box)) << c.in.toStdString() << "\n" << rtf.toStdString();
        // A brace in the text read back would mean that a group mark had been taken for content.
        EXPECT_TRUE(ReadBack(rtf).isEmpty() || !ReadBack(rtf).contains(u'{'));
        // Groups are counted over the whole document. The depth is checked at each token and not
        // just at the end, because a brace closed too early and another opened later would still
        // add up to zero.
        int depth = 0;
        TRtfTokenizer t(rtf);
        for (TRtfToken k = t.Next(); k.kind != TRtfToken::End; k = t.Next()) {
            depth += k.kind == TRtfToken::GroupStart ? 1 : k.kind == TRtfToken::GroupEnd ? -1 : 0;
            ASSERT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0) << c.in.toStdString();
    }
}

}  // namespace

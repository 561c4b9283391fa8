// The PDF export over small prepared reports: every file it writes is checked by Debian's PDF tools (qpdf's
// structure check, Ghostscript's rendering, pdfinfo, pdffonts, pdftotext, pdfimages), and the bytes no tool shows
// are checked in tables.
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/Clock.h"
#include "platform/FormatSettings.h"
#include "platform/RichText.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/core/ZeZA_E_PDFFonts.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/core/FR_Shape.h"
#include "tests/report/export/core/ExportFixture.h"
#include "tests/report/export/core/PdfFixtures.h"
#include "tests/support/PdfWords.h"
#include "tests/support/ScreenShots.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

#include <functional>

using namespace PdfTest;

namespace {

enum PaperSize { A4 = 9, Letter = 1 };


class PdfExportTest : public ExportFixture {
public:
    using ExportFixture::Page;
    void SetUp() override
    {
        Clock::Set(QDateTime(QDate(2026, 5, 20), QTime(9, 30)));
        ExportFixture::SetUp();
        filter = std::make_unique<TZezaPDFExport>();
        filter->ShowDialog = false;
    }
    void TearDown() override
    {
        filter.reset();
        ExportFixture::TearDown();
        Clock::Reset();
    }

    static TfrMemoView* Text(TfrPage& page, const QString& name, int left, int top, const QString& text,
                             const QString& font = QStringLiteral("Arial"), int style = 0, int width = 400)
    {
        auto* memo = new TfrMemoView;
        memo->Name = name;
        memo->Memo = QStringList{text};
        memo->Font.Name = font;
        memo->Font.SetSize(10);
        memo->Font.Style = style;
        memo->SetBounds(left, top, width, 20);
        page.Add(memo);
        return memo;
    }
    QString Export(const QString& name = QStringLiteral("out.pdf"))
    {
        const QString path = Path(name);
        report->ExportTo(filter.get(), path);
        return path;
    }
    // The report exported with its rich text as lines. With TERVALIS_SHOT_DIR set, that file and the one with the
    // text drawn as a picture are kept there as NAME-as-text.pdf and NAME-as-picture.pdf.
    QString ExportRichAsText(const QString& name)
    {
        const QString shots = TestSupport::ShotDir();
        if (!shots.isEmpty())
            report->ExportTo(filter.get(), shots + u'/' + name + QStringLiteral("-as-picture.pdf"));
        filter->RichTextEncodingType = rtPlainText;
        const QString file = Export();
        if (!shots.isEmpty())
            QFile::copy(file, shots + u'/' + name + QStringLiteral("-as-text.pdf"));
        return file;
    }
    // The content streams of every page, in order.
    static QByteArray Contents(const QByteArray& pdf)
    {
        QByteArray all;
        qsizetype at = 0;
        while ((at = pdf.indexOf(" 0 R >>\r\nstream\r\n", at)) >= 0) {
            const qsizetype start = at + 17;
            const qsizetype end = pdf.indexOf("\r\nendstream", start);
            all += pdf.mid(start, end - start);
            at = end;
        }
        return all;
    }

    std::unique_ptr<TZezaPDFExport> filter;
};

using PdfExportToolsTest = PdfExportTest;

// qpdf's check passes and Ghostscript renders every page without a word.
void ExpectSound(const QString& file)
{
    const ToolRun check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    const ToolRun gs = RunTool(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"),
                                                      QStringLiteral("-dBATCH"), QStringLiteral("-sDEVICE=nullpage"),
                                                      file});
    EXPECT_EQ(gs.status, 0);
    EXPECT_TRUE(gs.out.isEmpty() && gs.err.isEmpty()) << gs.out.toStdString() << gs.err.toStdString();
}

// pdffonts' rows as "name type encoding".
QStringList Fonts(const QString& file)
{
    const ToolRun run = RunTool(QStringLiteral("pdffonts"), {file});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QStringList rows;
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList cols = lines[i].split(u' ', Qt::SkipEmptyParts);
        if (cols.size() >= 3)
            rows.append(cols[0] + u' ' + cols[1] + u' ' + cols[2]);
    }
    return rows;
}

QString ShownText(const QString& file)
{
    const ToolRun run = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out);
}

constexpr double kPointsPerUnit = 72.0 / (93.0 / 1.015);

// ---- the table of small reports -----------------------------------------------------------------------------------

struct ReportCase {
    const char* name;
    std::function<void(PdfExportTest&)> build;
    std::function<void(TZezaPDFExport&)> options;
    QStringList fonts;   // pdffonts rows, in the file's order
    QStringList texts;   // lines pdftotext must show exactly
    QStringList sizes;   // pdfinfo's page sizes
    int images = 0;      // rows of pdfimages -list
};

TEST_F(PdfExportToolsTest, EveryReportOfTheTablePassesTheTools)
{
    const QString a4 = QStringLiteral("595.276 x 841.89 pts (A4)");
    const ReportCase cases[] = {
        {"no text", [](PdfExportTest& t) { t.Page([](TfrPage&) {}); }, {}, {QStringLiteral("Arial TrueType WinAnsi")}, {},
         {a4}},
        {"Arial regular and bold",
         [](PdfExportTest& t) {
             t.Page([](TfrPage& p) {
                 Text(p, QStringLiteral("Plain"), 92, 92, QStringLiteral("Testo normale"));
                 Text(p, QStringLiteral("Bold"), 92, 130, QStringLiteral("Testo grassetto"), QStringLiteral("Arial"),
                      fsBold);
             });
         },
         {},
         {QStringLiteral("Arial TrueType WinAnsi"), QStringLiteral("Arial,Bold TrueType WinAnsi")},
         {QStringLiteral("Testo normale"), QStringLiteral("Testo grassetto")},
         {a4}},
        {"Times New Roman bold italic",
         [](PdfExportTest& t) {
             t.Page([](TfrPage& p) {
                 Text(p, QStringLiteral("T"), 92, 92, QStringLiteral("Corsivo grassetto"),
                      QStringLiteral("Times New Roman"), fsBold | fsItalic);
             });
         },
         {},
         {QStringLiteral("TimesNewRoman,BoldItalic TrueType WinAnsi")},
         {QStringLiteral("Corsivo grassetto")},
         {a4}},
        {"escaped", [](PdfExportTest& t) { t.Page([](TfrPage& p) { Text(p, QStringLiteral("E"), 92, 92, QStringLiteral("a(b)c\\d")); }); },
         {}, {QStringLiteral("Arial TrueType WinAnsi")}, {QStringLiteral("a(b)c\\d")}, {a4}},
        {"accents and euro",
         [](PdfExportTest& t) {
             t.Page([](TfrPage& p) {
                 Text(p, QStringLiteral("A"), 92, 92, QStringLiteral("Citt\u00e0 perch\u00e9 pi\u00f9 \u20ac 12,50"));
             });
         },
         {}, {QStringLiteral("Arial TrueType WinAnsi")},
         {QStringLiteral("Citt\u00e0 perch\u00e9 pi\u00f9 \u20ac 12,50")}, {a4}},
        {"outside Windows-1252",
         [](PdfExportTest& t) { t.Page([](TfrPage& p) { Text(p, QStringLiteral("O"), 92, 92, QStringLiteral("Ma\u0142gorzata")); }); },
         {}, {QStringLiteral("Arial TrueType WinAnsi")}, {QStringLiteral("Ma?gorzata")}, {a4}},
        {"tab", [](PdfExportTest& t) { t.Page([](TfrPage& p) { Text(p, QStringLiteral("Tab"), 92, 92, QStringLiteral("uno\tdue")); }); },
         {}, {QStringLiteral("Arial TrueType WinAnsi")}, {QStringLiteral("uno due")}, {a4}},
        {"frames and fills",
         [](PdfExportTest& t) {
             t.Page([](TfrPage& p) {
                 TfrMemoView* all = Text(p, QStringLiteral("All"), 92, 92, QStringLiteral("Quattro lati"));
                 all->FrameTyp = 15;
                 TfrMemoView* topLeft = Text(p, QStringLiteral("TopLeft"), 92, 140, QStringLiteral("Sopra e sinistra"));
                 topLeft->FrameTyp = 8 | 4;
                 topLeft->FrameWidth = 2;
                 topLeft->FrameColor = RGBColor(0, 0, 255);
                 TfrMemoView* filled = Text(p, QStringLiteral("Fill"), 92, 190, QStringLiteral("Sfondo"));
                 filled->FillColor = RGBColor(255, 255, 0);
             });
         },
         {}, {QStringLiteral("Arial TrueType WinAnsi")},
         {QStringLiteral("Quattro lati"), QStringLiteral("Sopra e sinistra"), QStringLiteral("Sfondo")}, {a4}},
        {"picture ifBMP", [](PdfExportTest& t) { t.Page([](TfrPage& p) { Picture(p, QStringLiteral("Pic"), 92, 92, 2, 1); }); },
         [](TZezaPDFExport& f) { f.SetExportImageFormat(ifBMP); }, {QStringLiteral("Arial TrueType WinAnsi")}, {},
         {a4}, 1},
        {"picture ifJPG", [](PdfExportTest& t) { t.Page([](TfrPage& p) { Picture(p, QStringLiteral("Pic"), 92, 92, 40, 30); }); },
         [](TZezaPDFExport& f) { f.SetExportImageFormat(ifJPG); }, {QStringLiteral("Arial TrueType WinAnsi")}, {},
         {a4}, 1},
        {"images off",
         [](PdfExportTest& t) {
             t.Page([](TfrPage& p) {
                 Picture(p, QStringLiteral("Pic"), 92, 92, 40, 30)->FrameTyp = 15;
                 Text(p, QStringLiteral("T"), 92, 200, QStringLiteral("Solo testo"));
             });
         },
         [](TZezaPDFExport& f) { f.ExportImages = false; }, {QStringLiteral("Arial TrueType WinAnsi")},
         {QStringLiteral("Solo testo")}, {a4}, 0},
        {"rich text as lines",
         [](PdfExportTest& t) {
             t.Page([](TfrPage& p) {
                 Rich(p, QStringLiteral("R"), 92, 92, QByteArray("{\\rtf1\\ansi {\\b Testo} ricco\\par Seconda riga\\par}"));
             });
         },
         [](TZezaPDFExport& f) { f.RichTextEncodingType = rtPlainText; }, {QStringLiteral("Arial TrueType WinAnsi")},
         {QStringLiteral("Testo ricco"), QStringLiteral("Seconda riga")}, {a4}, 0},
        {"rich text as picture",
         [](PdfExportTest& t) {
             t.Page([](TfrPage& p) {
                 Rich(p, QStringLiteral("R"), 92, 92, QByteArray("{\\rtf1\\ansi {\\b Testo} ricco\\par}"));
             });
         },
         {}, {QStringLiteral("Arial TrueType WinAnsi")}, {}, {a4}, 1},
        {"three papers",
         [](PdfExportTest& t) {
             t.Page([](TfrPage& p) { Text(p, QStringLiteral("P1"), 92, 92, QStringLiteral("Pagina A4")); });
             t.Page([](TfrPage& p) { Text(p, QStringLiteral("P2"), 92, 92, QStringLiteral("Pagina orizzontale")); },
                    1);
             t.Page([](TfrPage& p) { Text(p, QStringLiteral("P3"), 92, 92, QStringLiteral("Pagina Letter")); },
                    0, Letter);
         },
         {}, {QStringLiteral("Arial TrueType WinAnsi")},
         {QStringLiteral("Pagina A4"), QStringLiteral("Pagina orizzontale"), QStringLiteral("Pagina Letter")},
         {a4, QStringLiteral("841.89 x 595.276 pts (A4)"), QStringLiteral("612 x 792 pts (letter)")}},
    };
    int n = 0;
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.build(*this);
        if (c.options)
            c.options(*filter);
        const QString file = Export(QStringLiteral("case%1.pdf").arg(++n));
        ExpectSound(file);
        const QMap<QString, QString> info = PdfInfo(file, static_cast<int>(c.sizes.size()));
        EXPECT_EQ(info.value(QStringLiteral("PDF version")), QStringLiteral("1.3"));
        EXPECT_EQ(info.value(QStringLiteral("Pages")).toInt(), c.sizes.size());
        for (qsizetype i = 0; i < c.sizes.size(); ++i) {
            const QString size = info.value(QStringLiteral("Page %1 size").arg(i + 1, 4));
            // Within half a point of the paper: pdfinfo rounds to three decimals.
            const QStringList got = size.split(u' '), want = c.sizes[i].split(u' ');
            ASSERT_GE(got.size(), 3) << size.toStdString();
            EXPECT_NEAR(got[0].toDouble(), want[0].toDouble(), 0.5) << size.toStdString();
            EXPECT_NEAR(got[2].toDouble(), want[2].toDouble(), 0.5) << size.toStdString();
        }
        EXPECT_EQ(Fonts(file), c.fonts);
        const QStringList shown = ShownText(file).split(QRegularExpression(QStringLiteral("[\n\f]")), Qt::SkipEmptyParts);
        for (const QString& text : c.texts)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join(u'|').toStdString();
        const ToolRun images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        EXPECT_EQ(QString::fromUtf8(images.out).split(u'\n', Qt::SkipEmptyParts).size() - 2, c.images);
    }
}

// Rich text as LibreOffice Writer writes it (a numbered list of the list table, raised and lowered characters, a
// bordered table of 10 and 5 cm with a shaded, centred header row), exported with its text as lines: the numbers
// lead their items and the cells of a row stand side by side. With TERVALIS_SHOT_DIR set, the file and the one
// with the text drawn as a picture are kept there.
TEST_F(PdfExportToolsTest, RichTextAsWordProcessorsWriteIt)
{
    QFile fixture(QStringLiteral(TERVALIS_TEST_DATA "/../../../../platform/richtext/libreoffice-list-table.rtf"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray rtf = fixture.readAll();
    Page([&](TfrPage& p) { Rich(p, QStringLiteral("R"), 36, 36, rtf, 600)->SetBounds(36, 36, 660, 600); });
    const QString file = ExportRichAsText(QStringLiteral("rich"));
    ExpectSound(file);
    const QList<TestSupport::PdfWord> words = TestSupport::PdfWords(file);
    auto word = [&](const char* text) {
        const auto w = TestSupport::FindPdfWord(words, QString::fromUtf8(text));
        EXPECT_TRUE(w.has_value()) << text << " in " << TestSupport::PdfWordsText(words).toStdString();
        return w.value_or(TestSupport::PdfWord());
    };
    const struct {
        const char* left;
        const char* right;
    } sideBySide[] = {{"1.", "Equazioni"}, {"2.", "Disequazioni"}, {"3.", "Sistemi"}, {"Alunno", "Voto"},
                      {"Rossi", "8"}, {"Bianchi", "7"}};
    for (const auto& pair : sideBySide) {
        SCOPED_TRACE(pair.left);
        const TestSupport::PdfWord l = word(pair.left), r = word(pair.right);
        EXPECT_NEAR(l.yMin, r.yMin, 0.5);
        EXPECT_GT(r.xMin, l.xMax);
    }
    EXPECT_LT(word("compito:").yMax, word("1.").yMin);
    EXPECT_NEAR(word("x2").yMin, word("H2O.").yMin, 0.5);  // as text, the raised and lowered digits are plain
    EXPECT_LT(word("Voto").yMax, word("Rossi").yMin);
    EXPECT_LT(word("cella").yMax, word("Bianchi").yMin);  // the wrapped cell's last line before the next row
    EXPECT_LT(word("Bianchi").yMax, word("Fine").yMin);
}

// A table whose heading and closing rows span its two columns, as office documents write them: one table in the
// PDF, its rows one under the other at one line's pitch, with no empty line where the number of cells changes.
// With TERVALIS_SHOT_DIR set, the file and the one with the text drawn as a picture are kept there.
TEST_F(PdfExportToolsTest, ARichTextTableWithRowsOfOneAndTwoCellsStaysOneTable)
{
    auto row = [](std::initializer_list<std::pair<int, const char*>> cells) {
        QByteArray def = "\\trowd\\trgaph70", text = "\\pard\\intbl ";
        for (const auto& [right, words] : cells) {
            def += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
                   QByteArray::number(right);
            text += QByteArray(words) + "\\cell ";
        }
        return def + "\r\n" + text + "\\row\r\n";
    };
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs20 Prima\\par\r\n" +
                           row({{5400, "Valutazioni del trimestre"}}) + row({{3600, "Rossi"}, {5400, "8"}}) +
                           row({{3600, "Bianchi"}, {5400, "7"}}) + row({{5400, "Media della classe"}}) +
                           "\\pard Dopo\\par}";
    Page([&](TfrPage& p) { Rich(p, QStringLiteral("R"), 36, 36, rtf, 300); });
    const QString file = ExportRichAsText(QStringLiteral("rich-table"));
    ExpectSound(file);
    // pdftotext keeping the layout: every line of the page, blanks between words simplified.
    const ToolRun shown = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QStringList lines;
    for (const QString& line : QString::fromUtf8(shown.out).remove(u'\f').trimmed().split(u'\n'))
        lines.append(line.simplified());
    EXPECT_EQ(lines, (QStringList{"Prima", "Valutazioni del trimestre", "Rossi 8", "Bianchi 7", "Media della classe",
                                  "Dopo"}));
    const QList<TestSupport::PdfWord> words = TestSupport::PdfWords(file);
    QList<double> tops;
    for (const char* first : {"Prima", "Valutazioni", "Rossi", "Bianchi", "Media", "Dopo"}) {
        const auto w = TestSupport::FindPdfWord(words, QString::fromLatin1(first));
        ASSERT_TRUE(w.has_value()) << first;
        tops.append(w->yMin);
    }
    for (qsizetype i = 2; i < tops.size(); ++i)
        EXPECT_NEAR(tops[i] - tops[i - 1], tops[1] - tops[0], 0.5) << "line " << i << " at one line's pitch";
}

TEST_F(PdfExportToolsTest, TitleFallsBackToTheReportsAndKeepsAccentsAndParentheses)
{
    Page([](TfrPage& p) { Text(p, QStringLiteral("T"), 92, 92, QStringLiteral("x")); });
    report->Title = QStringLiteral("Registro (1\u00b0 periodo) \u2013 citt\u00e0");
    const QString fallback = Export(QStringLiteral("fallback.pdf"));
    EXPECT_EQ(PdfInfo(fallback).value(QStringLiteral("Title")), report->Title);
    filter->Title = QStringLiteral("Voti (classe 3\u00aa A)");
    filter->Subject = QStringLiteral("Scrutinio");
    const QString own = Export(QStringLiteral("own.pdf"));
    const QMap<QString, QString> info = PdfInfo(own);
    EXPECT_EQ(info.value(QStringLiteral("Title")), filter->Title);
    EXPECT_EQ(info.value(QStringLiteral("Subject")), QStringLiteral("Scrutinio"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("ZuvaDaduri"));
    ExpectSound(own);
}

TEST_F(PdfExportToolsTest, LinesLieWhereTheirReportPositionsConvertTo)
{
    // A text object's line starts 2 units inside it: the object at 90 puts the line at 92 units, one inch (91.6).
    Page([](TfrPage& p) {
        Text(p, QStringLiteral("Inch"), 90, 92, QStringLiteral("Pollice"));
        Text(p, QStringLiteral("Far"), 400, 300, QStringLiteral("Lontano"));
    });
    const QString file = Export();
    std::map<QString, double> left;
    for (const TestSupport::PdfWord& word : TestSupport::PdfWords(file))
        left[word.text] = word.xMin;
    ASSERT_TRUE(left.count(QStringLiteral("Pollice")));
    ASSERT_TRUE(left.count(QStringLiteral("Lontano")));
    EXPECT_NEAR(left[QStringLiteral("Pollice")], 72.0, 1.0);
    EXPECT_NEAR(left[QStringLiteral("Lontano")], 402 * kPointsPerUnit, 1.0);
}

TEST_F(PdfExportToolsTest, PicturesAreListedAtTheirPixelSizesAndAReusedOneOnce)
{
    Page([](TfrPage& p) {
        Picture(p, QStringLiteral("Raw"), 92, 92, 2, 1);
    });
    filter->SetExportImageFormat(ifBMP);
    const QString raw = Export(QStringLiteral("raw.pdf"));
    const ToolRun rawList = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), raw});
    EXPECT_TRUE(QString::fromUtf8(rawList.out).contains(
        QRegularExpression(QStringLiteral("\\n +1 +0 image +2 +1 +rgb +3 +8 +image "))))
        << rawList.out.toStdString();

    report->EMFPages->Clear();
    Page([](TfrPage& p) { Picture(p, QStringLiteral("Jpeg"), 92, 92, 40, 30); });
    filter->SetExportImageFormat(ifJPG);
    const QString jpeg = Export(QStringLiteral("jpeg.pdf"));
    const ToolRun jpegList = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), jpeg});
    EXPECT_TRUE(QString::fromUtf8(jpegList.out).contains(
        QRegularExpression(QStringLiteral("\\n +1 +0 image +40 +30 +rgb +3 +8 +jpeg "))))
        << jpegList.out.toStdString();

    // The same letterhead on three pages, written once.
    report->EMFPages->Clear();
    for (int i = 0; i < 3; ++i)
        Page([](TfrPage& p) { Picture(p, QStringLiteral("Logo"), 92, 92, 20, 10); });
    QStringList asked;
    QList<int> placed;
    filter->BeforeSaveGraphic = [&](TZezaExportFilter*, const QString& name, bool& unique, int& reuse, QString&) {
        asked.append(name);
        unique = asked.size() == 1;
        reuse = -1;
    };
    filter->AfterSaveGraphic = [&](TZezaExportFilter*, const QString&, int index) { placed.append(index); };
    const QString reused = Export(QStringLiteral("reused.pdf"));
    ExpectSound(reused);
    EXPECT_EQ(asked, QStringList({QStringLiteral("Logo"), QStringLiteral("Logo"), QStringLiteral("Logo")}));
    EXPECT_EQ(placed, QList<int>({0, 0, 0}));
    const ToolRun list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), reused});
    const QStringList rows = QString::fromUtf8(list.out).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 3) << list.out.toStdString();
    QSet<QString> objects;
    for (const QString& row : rows)
        objects.insert(row.split(u' ', Qt::SkipEmptyParts).value(10));
    EXPECT_EQ(objects.size(), 1);
    EXPECT_EQ(Read(reused).count("/Subtype/Image"), 1);
}

// A shape's outline runs along its box's edges, its right and bottom sides one pixel past the box, with the pen
// centred on it, and the preview draws it there: a wide pen's outer half reaches left of and above the box too. The
// PDF's picture of the shape holds all of it, so that each kind, pen and picture format rasterised shows each side
// the preview shows, where it shows it and as wide. With TERVALIS_SHOT_DIR set, each file is kept there.
TEST_F(PdfExportToolsTest, ShapesKeepTheSidesThePreviewDraws)
{
    const struct {
        const char* name;
        quint8 kind;
        float pen;
        TZezaImageFormat format;
    } cases[] = {
        {"rectangle, JPEG", skRectangle, 1, ifJPG},
        {"rectangle, bitmap", skRectangle, 1, ifBMP},
        {"rectangle, pen of 3", skRectangle, 3, ifBMP},
        {"rectangle, pen of 5", skRectangle, 5, ifBMP},
        {"rectangle, pen of 5, JPEG", skRectangle, 5, ifJPG},
        {"rounded rectangle", skRoundRectangle, 1, ifBMP},
        {"rounded rectangle, pen of 3", skRoundRectangle, 3, ifBMP},
        {"rounded rectangle, pen of 5", skRoundRectangle, 5, ifBMP},
        {"ellipse", skEllipse, 1, ifBMP},
        {"ellipse, pen of 3", skEllipse, 3, ifBMP},
        {"ellipse, pen of 5", skEllipse, 5, ifBMP},
    };
    const QRect box(92, 92, 60, 36);
    constexpr int kScale = 4;
    // The dark runs along a row (or a column) of an image, each as where it begins and where it ends (past its
    // last pixel), in pixels of `scale` to a report unit.
    auto runs = [](const QImage& image, bool row, int at, int from, int to, int scale) {
        QList<std::pair<double, double>> found;
        int start = -1;
        for (int i = from; i <= to + 1; ++i) {
            const bool dark = i <= to && qGray(row ? image.pixel(i, at) : image.pixel(at, i)) < 160;
            if (dark && start < 0)
                start = i;
            if (!dark && start >= 0) {
                found.append({static_cast<double>(start) / scale, static_cast<double>(i) / scale});
                start = -1;
            }
        }
        return found;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report->EMFPages->Clear();
        ShapePage(c.kind, c.pen, box);
        const QImage preview = FirstPageAsPreviewed();
        filter->SetExportImageFormat(c.format);
        const QString file = Export();
        ExpectSound(file);
        if (const QString shots = TestSupport::ShotDir(); !shots.isEmpty())
            QFile::copy(file, shots + QStringLiteral("/shape-%1.pdf").arg(&c - cases));
        // The PDF at four pixels per report unit, the part around the shape: from four on, the renderer puts each
        // pixel of a picture as a sharp square rather than smoothing it.
        const QRect around = box.adjusted(-10, -10, 10, 10);
        const QRect part(around.topLeft() * kScale, around.size() * kScale);
        const ToolRun raster = RunTool(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-r"), QString::number(kScale * 72.0 / kPointsPerUnit, 'f', 4),
                                        QStringLiteral("-x"), QString::number(part.x()), QStringLiteral("-y"),
                                        QString::number(part.y()), QStringLiteral("-W"), QString::number(part.width()),
                                        QStringLiteral("-H"), QString::number(part.height()), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), file, Path(QStringLiteral("page"))});
        ASSERT_EQ(raster.status, 0) << raster.err.toStdString();
        QImage pdf(part.right() + 1, part.bottom() + 1, QImage::Format_RGB32);
        pdf.fill(Qt::white);
        {
            QPainter painter(&pdf);
            painter.drawImage(part.topLeft(), QImage(Path(QStringLiteral("page.png"))));
        }
        const int midX = box.center().x(), midY = box.center().y();
        const struct {
            const char* across;
            bool row;
            int at, from, to;
        } lines[] = {{"the middle row: left and right sides", true, midY, around.left(), around.right()},
                     {"the middle column: top and bottom sides", false, midX, around.top(), around.bottom()}};
        // A JPEG's edges blur by about half a pixel of the picture.
        const double near = c.format == ifJPG ? 0.5 : 0.3;
        for (const auto& l : lines) {
            SCOPED_TRACE(l.across);
            const auto seen = runs(preview, l.row, l.at, l.from, l.to, 1);
            ASSERT_EQ(seen.size(), 2) << "both sides in the preview";
            const auto printed =
                runs(pdf, l.row, l.at * kScale + 1, l.from * kScale, l.to * kScale + kScale - 1, kScale);
            ASSERT_EQ(printed.size(), 2) << "both sides in the PDF";
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(printed[k].first, seen[k].first, near) << "side " << k << ": its outer or inner edge";
                EXPECT_NEAR(printed[k].second, seen[k].second, near) << "side " << k << ": its inner or outer edge";
            }
        }
    }
}

// ---- bytes no tool shows --------------------------------------------------------------------------------------------

TEST_F(PdfExportTest, BytesOfTheFile)
{
    ASSERT_EQ(FormatSettings().DecimalSeparator, u',');  // the engine's own comma
    Page([](TfrPage& p) {
        Text(p, QStringLiteral("E"), 92, 92, QStringLiteral("a(b)c\\d"))->FrameTyp = 8 | 4;
        Picture(p, QStringLiteral("Pic"), 92, 200, 2, 1);
    });
    const QByteArray pdf = Read(Export());
    EXPECT_TRUE(pdf.startsWith("%PDF-1.3\r\n1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 2 0 R\r\n>>\r\nendobj\r\n"));
    const QByteArray content = Contents(pdf);
    EXPECT_TRUE(content.contains(" Td (a\\(b\\)c\\\\d) Tj\rET\r\n")) << content.toStdString();
    EXPECT_TRUE(content.contains(" l S\r"));
    EXPECT_FALSE(QString::fromLatin1(content).contains(QRegularExpression(QStringLiteral("\\d,\\d"))));
    EXPECT_TRUE(pdf.contains("/Width 2/Height 1/BitsPerComponent 8/ColorSpace/DeviceRGB/Length 6\r\n"));
    EXPECT_TRUE(pdf.contains("[/PDF /Text /ImageC]"));
    // One xref entry per object, each pointing at it.
    const qsizetype xref = pdf.lastIndexOf("\r\nxref\r\n0 ");
    ASSERT_GT(xref, 0);
    const int size = pdf.mid(xref + 10, pdf.indexOf("\r\n", xref + 10) - xref - 10).toInt();
    for (int n = 1; n < size; ++n)
        EXPECT_TRUE(pdf.mid(XrefOffset(pdf, n)).startsWith(QByteArray::number(n) + " 0 obj\r\n")) << n;
    EXPECT_TRUE(pdf.contains("/Size " + QByteArray::number(size) + "\r\n"));
}

TEST_F(PdfExportTest, ObjectsComeFirstInTheirOrderAndEveryLineOverThemInItsOrder)
{
    // Objects and lines reach the writer interleaved; the page shows every object's group in the objects'
    // order (a rich text's lines with its object), then every line in the lines' order, page after page.
    filter->RichTextEncodingType = rtPlainText;
    for (int page = 0; page < 2; ++page) {
        Page([](TfrPage& p) {
            TfrMemoView* first = Text(p, QStringLiteral("Primo"), 92, 92, QStringLiteral("Riga uno"));
            first->FillColor = clYellow;
            first->FrameTyp = 15;
            Picture(p, QStringLiteral("Foto"), 92, 150, 4, 2);
            Rich(p, QStringLiteral("Ricco"), 92, 200, "{\\rtf1\\ansi Riga ricca\\par}");
            TfrMemoView* second = Text(p, QStringLiteral("Secondo"), 92, 300, QStringLiteral("Riga due"));
            second->FrameTyp = 8;
        });
    }
    const QString file = Export();
    ExpectSound(file);
    const QByteArray pdf = Read(file);
    qsizetype at = 0;
    for (int page = 0; page < 2; ++page) {
        const qsizetype start = pdf.indexOf(" 0 R >>\r\nstream\r\n", at) + 17;
        const qsizetype end = pdf.indexOf("\r\nendstream", start);
        ASSERT_GT(end, start);
        const QByteArray content = pdf.mid(start, end - start);
        const qsizetype length = pdf.indexOf("endobj\r\n", end) + 8;
        // The stream's length object follows it and holds its size.
        EXPECT_TRUE(pdf.mid(length).contains(" 0 obj\r\n" + QByteArray::number(content.size()) + "\r\nendobj"));
        const QList<QByteArray> order = {" re f", "/Img" + QByteArray::number(page) + " Do", "(Riga ricca) Tj",
                                         " l S\r", "(Riga uno) Tj", "(Riga due) Tj"};
        qsizetype from = 0;
        for (const QByteArray& piece : order) {
            const qsizetype found = content.indexOf(piece, from);
            EXPECT_GE(found, from) << "page " << page << ": " << piece.toStdString() << "\n" << content.toStdString();
            from = found < 0 ? from : found;
        }
        EXPECT_EQ(content.count(" Tj"), 3);
        at = end;
    }
}

TEST_F(PdfExportTest, OptionsOfTheFilter)
{
    EXPECT_EQ(filter->ExportImageFormat, ifBMP);
    filter->SetExportImageFormat(ifGIF);
    EXPECT_EQ(filter->ExportImageFormat, ifBMP);
    filter->SetExportImageFormat(ifJPG);
    filter->SetExportImageFormat(static_cast<TZezaImageFormat>(7));
    EXPECT_EQ(filter->ExportImageFormat, ifJPG);
    EXPECT_TRUE(filter->UseCompression);
    EXPECT_EQ(filter->CompressionMethod, cmMaxCompress);

    Page([](TfrPage& p) {
        Picture(p, QStringLiteral("Pic"), 92, 92, 10, 10)->FrameTyp = 15;
    });
    filter->ExportImages = false;
    const QByteArray pdf = Read(Export());
    EXPECT_TRUE(pdf.contains("4 0 obj\r\n[/PDF /Text]\r\nendobj"));
    EXPECT_FALSE(pdf.contains("/XObject"));
    EXPECT_TRUE(Contents(pdf).contains(" re\rS\r"));  // the frame stays
}

// The writer taking the page's records when the page ends: every object through its whole data record, every
// line through a record of the page's list.
class PdfByPageRecords : public TZezaPDFExport {
public:
    bool TakesRecordsAsTheyCome() const override { return false; }
};

// Objects and lines handed on as they come (text objects as their boxes alone, lines through one record that
// keeps its font) write the same bytes as the page's records written when the page ends: frames of every side
// and width, fills, frames off, fonts changing from object to object, cut, escaped and accented lines, lines
// lying outside their object, check boxes and rotated text.
TEST_F(PdfExportTest, ObjectsAndLinesHandedOnAtOnceWriteWhatThePagesRecordsWrite)
{
    auto fill = [](TfrPage& p, bool pictures) {
        int top = 60;
        auto next = [&](const QString& name, const QString& text, const QString& font, int style, int size) {
            TfrMemoView* m = Text(p, name, 40, top += 24, text, font, style, 300);
            m->Font.SetSize(size);
            m->Flags = flWordWrap;
            return m;
        };
        next(QStringLiteral("Plain"), QStringLiteral("Nessuna cornice"), QStringLiteral("Arial"), 0, 10);
        next(QStringLiteral("Filled"), QStringLiteral("Sfondo (giallo)"), QStringLiteral("Arial"), 0, 10)->FillColor =
            clYellow;
        for (int sides : {1, 2, 4, 8, 15, 5}) {
            TfrMemoView* m = next(QStringLiteral("Side%1").arg(sides), QStringLiteral("Lati %1 \\").arg(sides),
                                  QStringLiteral("Arial"), fsBold, 12);
            m->FrameTyp = sides;
            m->FrameWidth = sides == 15 ? 2.5f : sides == 5 ? 12.0f : 1.0f;
            m->FrameColor = sides == 2 ? clRed : clBlack;
        }
        next(QStringLiteral("Mono"), QStringLiteral("Perché così"), QStringLiteral("Courier New"),
             fsUnderline | fsStrikeOut, 9);
        next(QStringLiteral("Again"), QStringLiteral("Di nuovo Arial"), QStringLiteral("Arial"), 0, 10);
        TfrMemoView* cut = next(QStringLiteral("Cut"), QStringLiteral("Una riga troppo lunga per il suo oggetto"),
                                QStringLiteral("Arial"), 0, 10);
        cut->Flags = 0;
        cut->SetBounds(40, top, 60, 20);
        TfrMemoView* low = next(QStringLiteral("Low"), QStringLiteral("Fuori"), QStringLiteral("Arial"), 0, 30);
        low->SetBounds(40, top, 200, 8);
        CheckBox(p, QStringLiteral("Box"), 400, 84);
        if (pictures) {
            TfrMemoView* turned = next(QStringLiteral("Turned"), QStringLiteral("Ruotato"), QStringLiteral("Arial"),
                                       0, 10);
            turned->Alignment = frtaVertical;
            turned->FrameTyp = 15;
        }
    };
    const struct {
        bool frames, images;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        report->EMFPages->Clear();
        // Pictures only on the second page, once every font was met: page records number a page's pictures
        // before its new fonts.
        Page([&](TfrPage& p) { fill(p, false); });
        Page([&](TfrPage& p) { fill(p, true); });
        filter->ExportFrames = c.frames;
        filter->ExportImages = c.images;
        const QByteArray atOnce = Read(Export(QStringLiteral("once.pdf")));
        PdfByPageRecords byPage;
        byPage.ShowDialog = false;
        byPage.ExportFrames = c.frames;
        byPage.ExportImages = c.images;
        report->ExportTo(&byPage, Path(QStringLiteral("pages.pdf")));
        const QByteArray pageRecords = Read(Path(QStringLiteral("pages.pdf")));
        // Both pages' lines are there, the cut one cut and the one outside its object left out.
        ASSERT_EQ(atOnce.count(" Tj"), 24);
        EXPECT_FALSE(atOnce.contains("(Una riga troppo lunga per il suo oggetto)"));
        EXPECT_FALSE(atOnce.contains("(Fuori)"));
        EXPECT_EQ(atOnce, pageRecords) << "frames " << c.frames << ", images " << c.images;
    }
}

TEST_F(PdfExportTest, AFailedExportLeavesTheEarlierFileWhole)
{
    Page([](TfrPage& p) { Picture(p, QStringLiteral("Pic"), 92, 92, 4, 4); });
    const QString path = dir.filePath(QStringLiteral("kept.pdf"));
    report->ExportTo(filter.get(), path);
    const QByteArray before = Read(path);
    ASSERT_TRUE(before.endsWith("%%EOF"));
    filter->BeforeSaveGraphic = [](TZezaExportFilter*, const QString&, bool&, int&, QString&) {
        throw EWriteError(QStringLiteral("disk full"));
    };
    EXPECT_THROW(report->ExportTo(filter.get(), path), EWriteError);
    EXPECT_EQ(Read(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.pdf")});
    // The filter is ready for the next export.
    filter->BeforeSaveGraphic = nullptr;
    report->ExportTo(filter.get(), dir.filePath(QStringLiteral("next.pdf")));
    ExpectSound(dir.filePath(QStringLiteral("next.pdf")));
}

}  // namespace

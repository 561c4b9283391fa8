// A built report with formatted rich text split over two pages: searched in the prepared pages, drawn as the
// preview draws a page, and printed through the PDF printer, whose file pdftotext reads.
#include "LabelReport.h"
#include "ObjectsFixture.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassSearch.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_PrntrPdf.h"
#include "report/engine/core/FR_PrntrRecord.h"
#include "report/objects/core/FR_Rich.h"
#include "tests/support/OutsidePrograms.h"
#include "tests/support/PdfWords.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Prepares one report in SetUp and lets the test take it through search, drawing and PDF output,
// so all three work on the same split text. A recording printer backend is in place while the
// report is built; the test swaps in the PDF backend only afterwards, so the page split is settled
// before printing. Rendered draws a prepared page into an image for counting pixels.
class RichOutputTest : public LabelReportTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that a printer created there already gets the recording
        // backend; TearDown clears it last for the same reason.
        frPrinterBackendFactory = [] { return std::make_unique<TfrRecordingPrinterBackend>(); };
        LabelReportTest::SetUp();
        frObjectsStart();
        // The title band is 600 high and leaves the first page too little room for the text, which
        // forces the split.
        Band(page, frbtReportTitle, QStringLiteral("Title1"), 20, 600);
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 700, 40, QStringLiteral("1"),
             flBandOnFirstPage | flBandOnLastPage | flBandBreaked | 1);
        auto* v = new TfrRichView;
        v->Name = QStringLiteral("Rich1");
        v->SetBounds(40, 702, 600, 30);
        v->Flags |= 1;
        // Sizes are in half points: \fs36 is the 18 pt title and \fs22 the 11 pt body, the sizes
        // checked in the PDF at the end.
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 "
                         "Times New Roman;}}{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue160;"
                         "\\red255\\green255\\blue0;}\\viewkind4\\uc1"
                         "\\pard\\qc\\f1\\fs36\\b\\cf1 Relazione finale\\par"
                         "\\pard\\fi360\\sa120\\f0\\fs22\\b0\\cf0 ";
        for (int i = 1; i <= 14; ++i)
            rtf += "Paragrafo " + QByteArray::number(i) +
                   ": la classe ha lavorato con {\\i impegno} e {\\ul continuit\\'e0}, con risultati "
                   "{\\b buoni} in {\\cf2 matematica} e {\\highlight3 discreti} in italiano.\\par ";
        // The last paragraph lands on the second page, so its expression has to print as 2.
        rtf += "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720 Pagina [PAGE#] "
               "della relazione\\par}";
        v->SetRichText(rtf);
        page->Add(v);
        Build();
    }
    void TearDown() override
    {
        frObjectsStop();
        LabelReportTest::TearDown();
        frPrinterBackendFactory = nullptr;
    }
    QImage Rendered(int index)
    {
        TfrEMFPage& info = report->EMFPages->Pages(index);
        info.Visible = true;
        // The image and the target rectangle have the same size, so the page is drawn unscaled and
        // pixel rows can be read as page positions.
        const QSize size(info.PrnInfo.PageWidth, info.PrnInfo.PageHeight);
        QImage image = Page(size.width(), size.height());
        TCanvas canvas(&image);
        report->EMFPages->Draw(index, canvas, QRect(QPoint(0, 0), size));
        return image;
    }
};

TEST_F(RichOutputTest, SplitTextIsSearchedDrawnAndPrintedAsWords)
{
    // The checks below address the pages as 0 and 1.
    ASSERT_EQ(report->EMFPages->Count(), 2);
    frOutputMode = 1;
    // The search finds words of both parts, as text.
    TfrSearchState search;
    search.SetText(QStringLiteral("Relazione finale"), false);
    // Each search restarts at the first page instead of going on from the previous hit.
    search.StartAt(0);
    ASSERT_TRUE(frFindNext(*report->EMFPages, search));
    EXPECT_EQ(search.Page, 0);
    search.SetText(QStringLiteral("Paragrafo 14"), false);
    search.StartAt(0);
    ASSERT_TRUE(frFindNext(*report->EMFPages, search));
    EXPECT_EQ(search.Page, 1);
    // Can be found only if the prepared page holds the expanded value, not the bracket.
    search.SetText(QStringLiteral("Pagina 2"), false);
    search.StartAt(0);
    ASSERT_TRUE(frFindNext(*report->EMFPages, search));
    EXPECT_EQ(search.Page, 1);

    // Drawn as the preview draws it: ink inside the object's box on both pages, the title red.
    const QImage first = Rendered(0), second = Rendered(1);
    Keep(first, QStringLiteral("rich_page1"));
    Keep(second, QStringLiteral("rich_page2"));
    int red = 0, ink = 0;
    // The title band keeps the text low on the first page, so the rows above are not examined.
    for (int y = 550; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QColor c = first.pixelColor(x, y);
            // The title colour is 192, 0, 0. It counts as ink too, since its grey value is 192 *
            // 11 / 32 = 66.
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                ++red;
            if (qGray(c.rgb()) < 100)
                ++ink;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(ink, 500);
    int inkSecond = 0;
    // The continued text starts near the top of the second page.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < second.width(); ++x)
            if (qGray(second.pixel(x, y)) < 100)
                ++inkSecond;
    EXPECT_GT(inkSecond, 500);

    // Printed through the PDF printer: pdftotext reads the words of both pages.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A missing tool fails the test instead of skipping it.
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils missing: scripts/setup installs it";
    QTemporaryDir dir;
    frPrinter->AttachPrinter(std::make_unique<TfrPdfPrinterBackend>());
    // Supplies the file name in place of a dialog. It captures dir by reference, so it is removed
    // right after printing.
    frUserHook.SaveFile = [&](const QString&, const QString&, QString& fileName) {
        fileName = dir.filePath(QStringLiteral("relazione.pdf"));
        return true;
    };
    report->PrintPreparedReport(QString(), 1, 0, true);
    frUserHook.SaveFile = nullptr;
    const QString pdf = dir.filePath(QStringLiteral("relazione.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    // -raw keeps the words in the order they were written to the file, and the final dash sends
    // the text to standard output.
    const QString text =
        QString::fromUtf8(TestSupport::RunTool(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).out);
    EXPECT_TRUE(text.contains(QStringLiteral("Relazione finale"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("continuit\u00e0"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Paragrafo 14"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 2 della relazione"))) << text.toStdString();

    // At the printer's resolution the words keep their point sizes (18 pt title, 11 pt body), not the screen's
    // pixel sizes shrunk by 96/600.
    const QList<TestSupport::PdfWord> words = TestSupport::PdfWords(pdf);
    const auto heightOf = [&](const QString& text) {
        const auto word = TestSupport::FindPdfWord(words, text);
        // A word that is not found gives -1, which fails the comparison instead of reading an
        // empty result.
        return word ? word->Height() : -1.0;
    };
    // A word's box is slightly taller than its point size: 18 * 1.1 = 19.8, give or take 3. Sizes
    // shrunk by 96/600 would come out near 3.
    EXPECT_NEAR(heightOf(QStringLiteral("Relazione")), 18 * 1.1, 3) << TestSupport::PdfWordsText(words).toStdString();
    EXPECT_NEAR(heightOf(QStringLiteral("Paragrafo")), 11 * 1.1, 2);
}

}  // namespace

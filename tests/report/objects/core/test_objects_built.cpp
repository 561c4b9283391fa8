// The add-in objects in a report built over a data set: what the pages hold, the page drawn as the preview and
// the printers draw it, and the building error of a check box whose value is no number.
#include "LabelReport.h"
#include "ObjectsFixture.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_PrntrPdf.h"
#include "report/engine/core/FR_PrntrRecord.h"
#include "tests/support/OutsidePrograms.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class BuiltTest : public LabelReportTest {
protected:
    void SetUp() override
    {
        frPrinterBackendFactory = [] { return std::make_unique<TfrRecordingPrinterBackend>(); };
        LabelReportTest::SetUp();
        frObjectsStart();
    }
    void TearDown() override
    {
        frObjectsStop();
        LabelReportTest::TearDown();
        frPrinterBackendFactory = nullptr;
    }
    // zbar's reading of a picture file, sorted.
    static QStringList Decoded(const QString& file)
    {
        const TestSupport::ToolRun run = TestSupport::RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file});
        QStringList read = QString::fromLatin1(run.out).split(u'\n', Qt::SkipEmptyParts);
        read.sort();
        return read;
    }

    QImage Rendered(int index, double scale)
    {
        TfrEMFPage& info = report->EMFPages->Pages(index);
        info.Visible = true;
        const QSize size(static_cast<int>(info.PrnInfo.PageWidth * scale), static_cast<int>(info.PrnInfo.PageHeight * scale));
        QImage image = Page(size.width(), size.height());
        TCanvas canvas(&image);
        report->EMFPages->Draw(index, canvas, QRect(QPoint(0, 0), size));
        return image;
    }
};

TEST_F(BuiltTest, PagesHoldTheEvaluatedValues)
{
    Pupils({true, false, true});
    Labels(QStringLiteral("[cdsAlunni.bPromosso]"));
    const auto pages = Build();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Check")), (QStringList{"-1", "0", "-1"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Bar")),
              (QStringList{"800312345678", "800312345685", "800312345692"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Nome")), (QStringList{"Anna Rossi", "Bruno Verdi", "Carla Neri"}));

    // The page as the preview draws it at 96 dpi: bands from the top margin down, the mark in the first box, not in
    // the second.
    frOutputMode = 1;
    const QImage page0 = Rendered(0, 1.0);
    Keep(page0, QStringLiteral("built_labels"));
    int marked[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if (qGray(page0.pixel(252 + x, 26 + y + k * 80)) < 128)
                    ++marked[k];
    EXPECT_GT(marked[0], 10);
    EXPECT_EQ(marked[1], 0);

    // Rendered at three pixels per module a decoder reads the three labels.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(zbar.isEmpty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(Rendered(0, 3.0).save(file));
    const TestSupport::ToolRun run = TestSupport::RunTool(zbar, {QStringLiteral("-q"), file});
    QStringList read = QString::fromLatin1(run.out).split(u'\n', Qt::SkipEmptyParts);
    read.sort();
    EXPECT_EQ(read, (QStringList{"EAN-13:8003123456787", "EAN-13:8003123456855", "EAN-13:8003123456923"}));
}

TEST_F(BuiltTest, ACheckBoxValueThatIsNoNumberFailsTheBuild)
{
    Pupils({true});
    Labels(QStringLiteral("[cdsAlunni.sNome]"));
    const auto pages = Build(false);
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QStringLiteral("Errore"));
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Si è verificato un errore durante i calcoli")))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Check1"))) << messages[0].text.toStdString();
}

TEST_F(BuiltTest, PrintedOnTheRecordingPrinterAndAsPdf)
{
    Pupils({true, false});
    Labels(QStringLiteral("[cdsAlunni.bPromosso]"));
    Build();
    report->ShowProgress = false;
    report->PrintPreparedReport(QString(), 1, 0, true);
    auto& printer = *static_cast<TfrRecordingPrinterBackend*>(frPrinter->Backend());
    ASSERT_EQ(printer.Jobs.size(), 1u);
    ASSERT_EQ(printer.Jobs[0].Pages.size(), 1u);
    // The printed page keeps the check box's character in its stored font, and the barcode's text.
    QStringList marks, texts;
    std::function<void(const TMetafile&)> walk = [&](const TMetafile& m) {
        for (const TMetaRecord& r : m.Records()) {
            if (r.Kind == TMetaRecordKind::Text && r.Font.Name == QLatin1String("Wingdings"))
                marks.append(r.Text);
            else if (r.Kind == TMetaRecordKind::Text)
                texts.append(r.Text);
            if (r.Kind == TMetaRecordKind::Picture && r.Nested)
                walk(*r.Nested);
        }
    };
    walk(*printer.Jobs[0].Pages[0].Page);
    EXPECT_EQ(marks, QStringList{QString(QChar(0xFC))});
    EXPECT_TRUE(texts.contains(QStringLiteral("8003123456787")));
    EXPECT_TRUE(texts.contains(QStringLiteral("8003123456855")));

    // The PDF printer: the file's page, rasterised at three pixels per report unit, reads back.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir dir;
    frPrinter->AttachPrinter(std::make_unique<TfrPdfPrinterBackend>());
    frUserHook.SaveFile = [&](const QString&, const QString&, QString& fileName) {
        fileName = dir.filePath(QStringLiteral("etichette.pdf"));
        return true;
    };
    report->PrintPreparedReport(QString(), 1, 0, true);
    frUserHook.SaveFile = nullptr;
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("etichette.pdf"))));
    TestSupport::RunTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("288"), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("etichette.pdf")),
                                    dir.filePath(QStringLiteral("pagina"))});
    const QString png = dir.filePath(QStringLiteral("pagina.png"));
    ASSERT_TRUE(QFile::exists(png));
    Keep(QImage(png).scaled(QImage(png).size() / 3), QStringLiteral("built_labels_pdf"));
    EXPECT_EQ(Decoded(png), (QStringList{"EAN-13:8003123456787", "EAN-13:8003123456855"}));
    // The printed page looks like the screen's: the mark in the first box (found where the screen has it).
    const QImage printed(png);
    int mark = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            if (qGray(printed.pixel(756 + x, 78 + y)) < 128)
                ++mark;
    EXPECT_GT(mark, 40);
}

}  // namespace

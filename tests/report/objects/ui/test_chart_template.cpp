// A template with the six chart types, two OLE views and a dialog page of the nine controls: saved and read back
// byte for byte, built with the dialog answered, shown in the preview window, printed through the PDF printer, and
// saved again unchanged.
#include "tests/report/engine/core/BuildFixtures.h"
#include "tests/support/PdfWords.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_PrntrPdf.h"
#include "report/engine/ui/FR_Preview.h"
#include "report/engine/ui/FR_PreviewDialogs.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_DialogPageForm.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "tests/support/OutsidePrograms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes one template through its whole life: filled in memory, saved, loaded, built, printed to
// PDF and shown in the preview. Fill puts a dialog page in front of the fixture's page, and a
// field on the printed page quotes what is typed in the dialog, so the answer can be followed from
// the key clicks to the prepared page and the PDF text. The stages share one report and must run
// in this order, since printing and preview both use the pages prepared by the build.
class ChartTemplateTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        frObjectsStart();
        frObjectsUiStart();
        frInstallPreview();
    }
    void TearDown() override
    {
        // The preview goes before the hooks and registries are emptied. The pointer is null when
        // no preview was opened or it is already gone, and deleting null does nothing.
        delete window;
        frPreviewHook = {};
        frPreviewDialogs = {};
        frObjectsUiStop();
        frObjectsStop();
        frClearObjectEditors();
        BuildTest::TearDown();
    }
    void Fill()
    {
        TfrPage* dialog = report->Pages.Add();
        // Add appends, so the dialog page comes second at index 1; moving it to 0 puts it in front
        // of the printed page.
        report->Pages.Move(1, 0);
        dialog->PageType = 1;
        dialog->Caption = QStringLiteral("Scelta della classe");
        int y = 10;
        // Goes by the registry, so a newly registered control joins the template by itself, and
        // the count of 9 in the test must then follow.
        for (const TfrObjectsAddIn& c : frObjectsAddIns()) {
            if (!c.IsControl)
                continue;
            auto* control = static_cast<TfrStdControl*>(c.Create());
            // Drops the first three letters and turns "Control" into "1": TfrEditControl becomes
            // Edit1, the name that the lookups below and the expression in the text object use.
            control->Name = QString::fromLatin1(c.ClassName).mid(3).replace(QStringLiteral("Control"), QStringLiteral("1"));
            control->Left = 10;
            control->Top = y;
            // Each control starts 4 below the end of the one before, so they do not overlap and
            // the button can be clicked.
            y += control->Height + 4;
            dialog->Add(control);
        }
        // Left empty so that the typed 3C is the whole text. The template is compared with its
        // saved bytes after the build as well, so the answer must not stay in it.
        static_cast<TfrEditControl*>(dialog->FindObject(QStringLiteral("Edit1")))->Text.clear();
        auto* ok = static_cast<TfrButtonControl*>(dialog->FindObject(QStringLiteral("Button1")));
        // Gives the button an answer for the dialog, which the test reads back after its click.
        ok->SetModalResult(1);
        ok->Caption = QStringLiteral("OK");

        // From 40 to 740, so the band covers the charts and the OLE views, whose lower edge is at
        // 730.
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 40, 700, QStringLiteral("1"));
        Text(page, QStringLiteral("Classe"), 42, QStringLiteral("Classe [Edit1.Text]"));
        for (int type = 0; type < 6; ++type) {
            auto* chart = new TfrChartView;
            chart->Name = QStringLiteral("Chart%1").arg(type + 1);
            // Two columns and three rows: type 3 has remainder 1 and quotient 1, so it lands at
            // 360, 270. The last row ends at 660, above the OLE views at 680.
            chart->SetBounds(20 + (type % 2) * 340, 70 + (type / 2) * 200, 330, 190);
            chart->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
            chart->ChartOptions.ChartType = static_cast<quint8>(type);
            chart->ChartOptions.Dim3D = type % 2 == 1;
            chart->ChartOptions.ShowAxis = true;
            // Four labels and four values, split at the semicolons; 6,5 is one value with a
            // decimal comma.
            chart->Memo = QStringList{QStringLiteral("Mat;Ita;Ing;Sto"), QStringLiteral("8;6,5;7;5")};
            page->Add(chart);
        }
        // One view without data and one with, so both states pass through saving, building and
        // printing.
        auto* empty = new TfrOLEView;
        empty->Name = QStringLiteral("Ole1");
        empty->SetBounds(20, 680, 150, 50);
        empty->FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        page->Add(empty);
        auto* held = new TfrOLEView;
        held->Name = QStringLiteral("Ole2");
        held->SetBounds(200, 680, 150, 50);
        held->OleData = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(64, '\x11');
        held->Present = true;
        page->Add(held);
    }
    QPointer<TfrPreviewForm> window;
};

TEST_F(ChartTemplateTest, LoadsBuildsShowsPrintsAndSavesTheSameBytes)
{
    Fill();
    const QByteArray saved = Save(*report);
    TfrReport loaded(form.get());
    Load(loaded, saved);
    ASSERT_TRUE(messages.empty());
    ASSERT_EQ(loaded.Pages.Count(), 2);
    EXPECT_EQ(loaded.Pages[0]->Objects().size(), 9);
    EXPECT_EQ(Save(loaded), saved);

    // Built with the dialog answered by the user.
    Load(*report, saved);
    int dialogs = 0;
    {
        ModalRuns::ScopedResponder responder([&](QObject* w) {
            auto* dialog = dynamic_cast<TfrDialogPageForm*>(w);
            // Another modal window is cancelled and not counted, so the count below stands for the
            // dialog page alone.
            if (!dialog)
                return int(MessageBoxes::mrCancel);
            ++dialogs;
            dialog->show();
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("3C"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
            return dialog->property(ModalRuns::ResultProperty).toInt();
        });
        ASSERT_TRUE(report->PrepareReport());
    }
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(report->EMFPages->Count(), 1);
    const auto pages = ReadPrepared(*report);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Classe")), QStringList{QStringLiteral("Classe 3C")});
    // Asked for "Chart", the helper finds Chart1 to Chart6, so the name given need not be
    // complete.
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Chart")).size(), 6);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Ole")).size(), 2);

    // The template read back after the build is the one saved.
    EXPECT_EQ(Save(*report), saved);

    // Through the PDF printer.
    QTemporaryDir dir;
    frPrinter->AttachPrinter(std::make_unique<TfrPdfPrinterBackend>());
    // Supplies the file name that would otherwise be asked for; true means a name was chosen.
    frUserHook.SaveFile = [&](const QString&, const QString&, QString& fileName) {
        fileName = dir.filePath(QStringLiteral("grafici.pdf"));
        return true;
    };
    report->ShowProgress = false;
    report->PrintPreparedReport(QString(), 1, 0, true);
    // The function holds a reference to the local folder object, so it must not stay in the global
    // hook after the test.
    frUserHook.SaveFile = nullptr;
    QFile pdf(dir.filePath(QStringLiteral("grafici.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray head = pdf.read(5);
    EXPECT_EQ(head, QByteArray("%PDF-"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without the tool the text checks are skipped and the header check above is what remains.
    if (!pdftotext.isEmpty()) {
        const QString out =
            QString::fromUtf8(TestSupport::RunTool(pdftotext, {pdf.fileName(), QStringLiteral("-")}).out);
        EXPECT_TRUE(out.contains(QStringLiteral("Classe 3C"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Mat"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[OLE]"))) << out.toStdString();
        // The chart's labels keep their 8 points at the printer's resolution.
        const QList<TestSupport::PdfWord> words = TestSupport::PdfWords(pdf.fileName());
        const auto label = TestSupport::FindPdfWord(words, QStringLiteral("Mat"));
        ASSERT_TRUE(label) << TestSupport::PdfWordsText(words).toStdString();
        // 8 points times 1.1 is a line height of 8.8, so 6.3 to 11.3 passes; a label scaled for
        // another resolution would fall well outside.
        EXPECT_NEAR(label->Height(), 8 * 1.1, 2.5);
    }

    // In the preview window.
    report->ModalPreview = false;
    // Not modal, so the call returns with the window open and the test can look for it among the
    // top-level widgets.
    report->ShowPreparedReport();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TfrPreviewForm*>(top))
            window = w;
    ASSERT_TRUE(window);
    window->resize(900, 1000);
    QCoreApplication::processEvents();
    window->SetZoom(1);
    const QImage box = window->PBox->grab().toImage();
    int coloured = 0;
    // Every second pixel both ways is a quarter of the picture, so 100 hits stand for about 400
    // red pixels.
    for (int y = 0; y < box.height(); y += 2)
        for (int x = 0; x < box.width(); x += 2) {
            const QRgb p = box.pixel(x, y);
            coloured += qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;  // the first palette colour
        }
    EXPECT_GT(coloured, 100);
    const QString shots = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        window->grab().save(QDir(shots).filePath(QStringLiteral("preview_charts.png")));
    }

}

}  // namespace

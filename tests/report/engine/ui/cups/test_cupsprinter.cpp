// The Qt printer backend over a private CUPS scheduler (its own folder and socket; never the machine's) with one
// queue of A4 and Letter, and over a scheduler that is not there.
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_PrintForm.h"
#include "report/engine/ui/FR_PrntrQt.h"
#include "tests/support/OutsidePrograms.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ScreenShots.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestSupport::PrivateCups;

// Each case spools through its own temporary folder: the cases run side by side, and a job file another case
// holds for a moment must not count as one this case left behind.
class CupsPrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_oldTemp = qgetenv("TMPDIR");
        m_hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }
    void TearDown() override
    {
        frEngineStop();
        frPrinterBackendFactory = nullptr;
        PrivateCups::Leave();
        if (m_hadTemp)
            qputenv("TMPDIR", m_oldTemp);
        else
            qunsetenv("TMPDIR");
    }
    QStringList JobFilesLeft() const
    {
        return QDir(m_temp.path()).entryList({QStringLiteral("tervalis-job-*")});
    }

    QTemporaryDir m_temp;
    QByteArray m_oldTemp;
    bool m_hadTemp = false;
};

TEST_F(CupsPrinterTest, SystemPrintersThroughThePrintSystem)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.Start()) << "the private scheduler did not start";
    qputenv("CUPS_SERVER", cups.Socket().toLocal8Bit());
    qputenv("CUPS_SERVERROOT", cups.ServerRoot().toLocal8Bit());

    frInstallQtPrinter();
    frEngineStart();
    ASSERT_TRUE(frPrinterReady);
    // The queue, then the PDF file printer, then the virtual printer.
    EXPECT_EQ(frPrinter->Printers, (QStringList{QStringLiteral("tvlaser"), QStringLiteral("PDF"),
                                                QStringLiteral("Stampante virtuale")}));
    EXPECT_EQ(frPrinter->PrinterIndex, 0);
    EXPECT_FALSE(frPrinter->IsVirtual());
    EXPECT_EQ(frPrinter->PaperSize, 9);
    EXPECT_EQ(frDefaultPaperSize, 9);
    EXPECT_EQ(frPrinter->PaperSizes, (std::vector<int>{9, 1, 256}));
    EXPECT_EQ(frPrinter->BinNames, QStringList{QStringLiteral("Default")});

    // The queue's printable area: 18 points in from every edge.
    TfrPageMetrics m;
    frPrinter->GetPageMetrics(m);
    const int dpi = static_cast<TfrQtPrinterBackend*>(frPrinter->Backend())->Printer()->resolution();
    EXPECT_NEAR(m.DevOffsetX, 18 / 72.0 * dpi, 1.0);
    EXPECT_EQ(m.OffsetX, static_cast<int>(Round(m.DevOffsetX * frUnitsPerInch / dpi)));
    EXPECT_NEAR(m.PageWidth, 758, 1);

    frPrinter->SetPageSettings(1, 0, 0, -1, 1, false);  // Letter landscape
    EXPECT_EQ(frPrinter->PaperSize, 1);
    EXPECT_EQ(frPrinter->Orientation, 1);
    EXPECT_NEAR(frPrinter->PaperWidth, 2794, 1);

    frPrinter->SetPrinterIndex(2);
    EXPECT_TRUE(frPrinter->IsVirtual());
    frPrinter->SetPrinterIndex(0);
    EXPECT_FALSE(frPrinter->IsVirtual());
    EXPECT_EQ(frPrinter->PaperSize, 1);
}

TEST_F(CupsPrinterTest, AnUnreachableSchedulerLeavesThePdfPrinter)
{
    QTemporaryDir dir;
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("none.sock")).toLocal8Bit());
    frInstallQtPrinter();
    frEngineStart();
    ASSERT_TRUE(frPrinterReady);
    EXPECT_EQ(frPrinter->Printers, (QStringList{QStringLiteral("PDF"), QStringLiteral("Stampante virtuale")}));
    EXPECT_EQ(frPrinter->PrinterIndex, 0);
    EXPECT_FALSE(frPrinter->IsVirtual());
    EXPECT_EQ(frDefaultPaperSize, 9);
}

// The print dialog always names a printer: the system's default, or the PDF file printer without one, also for
// a report whose template was made on the virtual printer; Cancel puts the report's printer back.
TEST_F(CupsPrinterTest, ThePrintDialogNamesTheSystemsDefaultPrinter)
{
    for (bool withQueue : {true, false}) {
        SCOPED_TRACE(withQueue ? "private queue set as default" : "no scheduler");
        PrivateCups cups;
        QTemporaryDir dir;
        if (withQueue) {
            ASSERT_TRUE(cups.Start()) << "the private scheduler did not start";
            qputenv("CUPS_SERVER", cups.Socket().toLocal8Bit());
            qputenv("CUPS_SERVERROOT", cups.ServerRoot().toLocal8Bit());
        } else {
            qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("none.sock")).toLocal8Bit());
        }
        const QString expected = withQueue ? QStringLiteral("tvlaser") : QStringLiteral("PDF");
        frInstallQtPrinter();
        frEngineStart();
        ASSERT_TRUE(frPrinterReady);
        EXPECT_EQ(frPrinter->Printers.value(frPrinter->DefaultPrinterIndex()), expected);
        for (bool onVirtual : {false, true}) {
            SCOPED_TRACE(onVirtual ? "report on the virtual printer" : "report on the default printer");
            frPrinter->SetPrinterIndex(onVirtual ? frPrinter->VirtualPrinterIndex : frPrinter->DefaultPrinterIndex());
            const int before = frPrinter->PrinterIndex;
            {
                TfrPrintForm form;
                EXPECT_EQ(form.CB1->currentText(), expected);
                EXPECT_EQ(frPrinter->Printers.value(frPrinter->PrinterIndex), expected) << "what OK prints on";
                form.done(MessageBoxes::mrCancel);
            }
            EXPECT_EQ(frPrinter->PrinterIndex, before);
        }
        frEngineStop();
        frPrinterBackendFactory = nullptr;
        qunsetenv("CUPS_SERVER");
        qunsetenv("CUPS_SERVERROOT");
    }
}

// ---- jobs through the queue ----------------------------------------------------------------------------------

QString RunTool(const QString& program, const QStringList& args)
{
    const TestSupport::ToolRun run = TestSupport::RunTool(program, args);
    return QString::fromUtf8(run.out + run.err);
}

// The value of a job attribute in ipptool's verbose answer ("name (type) = value").
QString Attribute(const QString& answer, const QString& name)
{
    const QRegularExpression line(QStringLiteral("\\b%1 \\([^)]*\\) = ([^\\n]*)").arg(QRegularExpression::escape(name)));
    const auto m = line.match(answer);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// An A4 page from the source `bin`, as a template page naming it is built.
void AddPage(TfrReport& report, int orientation, int bin = -1)
{
    TfrPage paper(9, 0, 0, bin, orientation);
    report.EMFPages->Add(&paper);
    TfrEMFPage& record = (*report.EMFPages)[report.EMFPages->Count() - 1];
    record.Page = std::make_unique<TfrPage>(9, 0, 0, bin, orientation);
    auto* memo = new TfrMemoView;
    memo->Memo = QStringList{QStringLiteral("Pagina %1").arg(report.EMFPages->Count())};
    memo->SetBounds(92, 92, 300, 30);
    record.Page->Add(memo);
    report.EMFPages->StorePage(report.EMFPages->Count() - 1);
    record.Page.reset();
}

TEST_F(CupsPrinterTest, PreparedPagesGoToTheQueueOneJobPerPaperWithTheirOptions)
{
    const QString ipptool = QStandardPaths::findExecutable(QStringLiteral("ipptool"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (ipptool.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "cups-ipp-utils or poppler-utils missing";
    PrivateCups cups;
    ASSERT_TRUE(cups.Start(true)) << "the private scheduler did not start";
    qputenv("CUPS_SERVER", cups.Socket().toLocal8Bit());
    qputenv("CUPS_SERVERROOT", cups.ServerRoot().toLocal8Bit());
    frInstallQtPrinter();
    frEngineStart();
    ASSERT_EQ(frPrinter->Printers.value(0), QStringLiteral("tvlaser"));

    TfrReport report;
    report.ShowProgress = false;
    report.Title = QStringLiteral("Voti 3A");
    AddPage(report, 0);
    AddPage(report, 0);
    AddPage(report, 1);
    report.PrintPreparedReport(QString(), 2, 0, false);
    EXPECT_TRUE(report.LastErrorText.isEmpty()) << report.LastErrorText.toStdString();
    // The temporary files are gone once the queue has them.
    EXPECT_TRUE(JobFilesLeft().isEmpty()) << JobFilesLeft().join(u' ').toStdString();

    const struct {
        int id;
        const char* orientation;
        double w, h;
        int pages;
    } jobs[] = {{1, "portrait", 595.3, 841.9, 2}, {2, "landscape", 841.9, 595.3, 1}};
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.id);
        const QString answer =
            RunTool(ipptool, {QStringLiteral("-tv"), QStringLiteral("-d"), QStringLiteral("job_id=%1").arg(job.id),
                              cups.PrinterUri(),
                              cups.JobQuery()});
        EXPECT_EQ(Attribute(answer, QStringLiteral("job-name")), QStringLiteral("Voti 3A")) << answer.toStdString();
        EXPECT_EQ(Attribute(answer, QStringLiteral("copies")), QStringLiteral("2"));
        EXPECT_EQ(Attribute(answer, QStringLiteral("media")), QStringLiteral("A4"));
        EXPECT_EQ(Attribute(answer, QStringLiteral("orientation-requested")), QString::fromLatin1(job.orientation));
        EXPECT_EQ(Attribute(answer, QStringLiteral("fit-to-page")), QStringLiteral("false"));
        EXPECT_EQ(Attribute(answer, QStringLiteral("multiple-document-handling")),
                  QStringLiteral("separate-documents-uncollated-copies"));
        // The document as the queue keeps it.
        const QString file = cups.SpoolFile(job.id);
        ASSERT_FALSE(file.isEmpty());
        const QString info = RunTool(pdfinfo, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                               QStringLiteral("9"), file});
        const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
        int pages = 0;
        for (auto it = size.globalMatch(info); it.hasNext();) {
            const auto m = it.next();
            ++pages;
            EXPECT_NEAR(m.captured(1).toDouble(), job.w, 0.5);
            EXPECT_NEAR(m.captured(2).toDouble(), job.h, 0.5);
        }
        EXPECT_EQ(pages, job.pages) << info.toStdString();
    }
    // No third job.
    const QString third = RunTool(ipptool, {QStringLiteral("-tv"), QStringLiteral("-d"), QStringLiteral("job_id=3"),
                                            cups.PrinterUri(),
                                            cups.JobQuery()});
    EXPECT_TRUE(Attribute(third, QStringLiteral("job-name")).isEmpty());

    // A cancelled job sends nothing.
    report.OnProgress = [&report](int n) {
        if (n == 1)
            report.StopRequested = true;
    };
    report.PrintPreparedReport(QString(), 1, 0, true);
    EXPECT_EQ(static_cast<TfrQtPrinterBackend*>(frPrinter->Backend())->LastJobId(), 2);
    EXPECT_TRUE(JobFilesLeft().isEmpty()) << JobFilesLeft().join(u' ').toStdString();
}

// ---- paper sources --------------------------------------------------------------------------------------------

// Three input slots: one the name marks as the upper tray, one as the manual feed, one numbered.
const char* const kInputSlots =
    "*OpenUI *InputSlot/Media Source: PickOne\n*OrderDependency: 20 AnySetup *InputSlot\n"
    "*DefaultInputSlot: Upper\n"
    "*InputSlot Upper/Vassoio superiore: \"<</MediaPosition 0>>setpagedevice\"\n"
    "*InputSlot Tray2/Vassoio 2: \"<</MediaPosition 1>>setpagedevice\"\n"
    "*InputSlot Manual/Alimentazione manuale: \"<</MediaPosition 2>>setpagedevice\"\n"
    "*CloseUI: *InputSlot\n";

TEST_F(CupsPrinterTest, PaperSourcesFromTheQueueReachEachPagesJob)
{
    const QString ipptool = QStandardPaths::findExecutable(QStringLiteral("ipptool"));
    if (ipptool.isEmpty())
        GTEST_SKIP() << "cups-ipp-utils missing";
    PrivateCups cups;
    ASSERT_TRUE(cups.Start(true, QString::fromLatin1(kInputSlots))) << "the private scheduler did not start";
    cups.Use();
    frInstallQtPrinter();
    frEngineStart();
    ASSERT_EQ(frPrinter->Printers.value(frPrinter->PrinterIndex), QStringLiteral("tvlaser"));

    // The sources after "Default", with the platform's codes where the name says which, 256 for the other.
    EXPECT_EQ(frPrinter->Bins, (std::vector<int>{-1, 1, 256, 4}));
    EXPECT_EQ(frPrinter->BinNames, (QStringList{QStringLiteral("Default"), QStringLiteral("Vassoio superiore"),
                                                QStringLiteral("Vassoio 2"), QStringLiteral("Alimentazione manuale")}));
    EXPECT_EQ(frPrinter->Bin, -1);

    // The PDF file printer has no sources, and the queue's come back with it.
    frPrinter->SetPrinterIndex(1);
    EXPECT_EQ(frPrinter->BinNames, QStringList{QStringLiteral("Default")});
    frPrinter->SetPrinterIndex(0);
    EXPECT_EQ(frPrinter->Bins.size(), 4u);

    // Pages on the upper tray and tray 2, a page whose template names a source this printer lacks (it is
    // printed on the default one), and a page on the default source after a tray.
    TfrReport report;
    report.ShowProgress = false;
    report.Title = QStringLiteral("Vassoi");
    AddPage(report, 0, 1);
    AddPage(report, 0, 256);
    AddPage(report, 0, 300);
    EXPECT_EQ(report.EMFPages->Pages(2).pgBin, 0xFFFF);
    AddPage(report, 0, 4);
    AddPage(report, 0, -1);
    report.PrintPreparedReport(QString(), 1, 0, false);
    EXPECT_TRUE(report.LastErrorText.isEmpty()) << report.LastErrorText.toStdString();

    const char* const inputSlots[] = {"Upper", "Tray2", "", "Manual", ""};
    for (int job = 1; job <= 5; ++job) {
        SCOPED_TRACE(job);
        const QString answer =
            RunTool(ipptool, {QStringLiteral("-tv"), QStringLiteral("-d"), QStringLiteral("job_id=%1").arg(job),
                              cups.PrinterUri(), cups.JobQuery()});
        ASSERT_EQ(Attribute(answer, QStringLiteral("job-name")), QStringLiteral("Vassoi")) << answer.toStdString();
        if (!TestSupport::ShotDir().isEmpty()) {
            // The scheduler's answer kept for a person to read.
            QFile log(TestSupport::ShotDir() + QStringLiteral("/cups-jobs.txt"));
            if (log.open(QIODevice::Append))
                log.write(answer.toUtf8());
        }
        EXPECT_EQ(Attribute(answer, QStringLiteral("InputSlot")), QString::fromLatin1(inputSlots[job - 1]))
            << answer.toStdString();
        EXPECT_TRUE(Attribute(answer, QStringLiteral("media-source")).isEmpty());
    }
    EXPECT_EQ(static_cast<TfrQtPrinterBackend*>(frPrinter->Backend())->LastJobId(), 5);
}

}  // namespace

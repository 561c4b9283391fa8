// Printing prepared pages: a 200-page report of 50 text objects a page sent to the recording printer (drawing and
// page handling alone) and to the PDF file printer (a whole job written to disk); and a page list with a range
// over every page checked for each of them.
// Targets: 200 pages to the recording printer under 0.5 s; to a PDF file under 2 s; "1-" over 100,000 pages
// parsed and looked up under 20 ms.
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassPrint.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_PrntrPdf.h"
#include "report/engine/core/FR_PrntrRecord.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 200;
constexpr int kObjectsPerPage = 50;

void Fill(TfrReport& report)
{
    for (int p = 0; p < kPages; ++p) {
        TfrPage paper(9, 0, 0, -1, 0);
        report.EMFPages->Add(&paper);
        TfrEMFPage& record = (*report.EMFPages)[p];
        record.Page = std::make_unique<TfrPage>(9, 0, 0, -1, 0);
        for (int i = 0; i < kObjectsPerPage; ++i) {
            auto* memo = new TfrMemoView;
            memo->Memo = QStringList{QStringLiteral("Alunno %1 pagina %2: 7,50").arg(i).arg(p + 1)};
            memo->SetBounds(40 + (i % 2) * 350, 40 + (i / 2) * 38, 340, 34);
            record.Page->Add(memo);
        }
        report.EMFPages->StorePage(p);
        record.Page.reset();
    }
}

void BM_PrintToRecorder(benchmark::State& state)
{
    frPrinterBackendFactory = [] { return std::make_unique<TfrRecordingPrinterBackend>(); };
    frEngineStart();
    {
        TfrReport report;
        report.ShowProgress = false;
        Fill(report);
        auto* recorder = static_cast<TfrRecordingPrinterBackend*>(frPrinter->Backend());
        for (auto _ : state) {
            recorder->Jobs.clear();
            report.PrintPreparedReport(QString(), 1, 0, true);
            benchmark::DoNotOptimize(recorder->Jobs.size());
        }
    }
    frEngineStop();
    frPrinterBackendFactory = nullptr;
}
BENCHMARK(BM_PrintToRecorder)->Unit(benchmark::kMillisecond);

void BM_PrintToPdfFile(benchmark::State& state)
{
    frEngineStart();
    QTemporaryDir dir;
    frPrinter->AttachPrinter(std::make_unique<TfrPdfPrinterBackend>());
    frUserHook.SaveFile = [&dir](const QString&, const QString&, QString& fileName) {
        fileName = dir.filePath(QStringLiteral("out.pdf"));
        return true;
    };
    {
        TfrReport report;
        report.ShowProgress = false;
        Fill(report);
        for (auto _ : state)
            report.PrintPreparedReport(QString(), 1, 0, true);
    }
    frUserHook = {};
    frEngineStop();
}
BENCHMARK(BM_PrintToPdfFile)->Unit(benchmark::kMillisecond);

void BM_PageListOverManyPages(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(frPageListSelects(QStringLiteral("1-"), 100000));
        benchmark::DoNotOptimize(frParsePageList(QStringLiteral("3,5-"), 100000).size());
    }
}
BENCHMARK(BM_PageListOverManyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

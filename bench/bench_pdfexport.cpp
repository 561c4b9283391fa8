// The list report of the building benchmark (a page header, one master band of four text objects, a page footer
// "Pagina [PAGE#]") over 10,000 and 100,000 records, built and exported to a PDF file in one run.
// Targets: 10,000 records under 1.3 s and under 90 MB peak; the time per record at 100,000 within 1.2x of that at
// 10,000. Counters: us_per_record, peak_MB (rise of the resident high-water mark, reset before each size),
// file_MB and pages.
#include "bench/BenchListReport.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/export/core/ZeZA_E_PDF.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

void BM_BuildAndExportPdf(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    frEngineStart();
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("list.pdf"));
        BenchList::ListReport list(records);
        TZezaPDFExport filter;
        filter.ShowDialog = false;
        double peak = 0;
        for (auto _ : state) {
            state.PauseTiming();
            list.report->EMFPages->Clear();
            BenchList::PeakMemory memory;
            state.ResumeTiming();
            if (!list.report->PrepareReport())
                state.SkipWithError("the build failed");
            list.report->ExportTo(&filter, file);
            state.PauseTiming();
            peak = std::max(peak, memory.RiseMB());
            state.ResumeTiming();
        }
        // TERVALIS_KEEP_PDF=folder keeps the file of each size for a look (list-<records>.pdf).
        const QString keep = qEnvironmentVariable("TERVALIS_KEEP_PDF");
        if (!keep.isEmpty())
            QFile::copy(file, QDir(keep).filePath(QStringLiteral("list-%1.pdf").arg(records)));
        state.counters["pages"] = list.report->EMFPages->Count();
        state.counters["peak_MB"] = peak;
        state.counters["file_MB"] = static_cast<double>(QFileInfo(file).size()) / (1024.0 * 1024.0);
        state.counters["us_per_record"] = benchmark::Counter(static_cast<double>(records) * state.iterations(),
                                                             benchmark::Counter::kIsRate |
                                                                 benchmark::Counter::kInvert);
    }
    frEngineStop();
}

}  // namespace

BENCHMARK(BM_BuildAndExportPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Building a list report into prepared pages in memory with PrepareReport: a page header with a title, one master
// band of four text objects (an integer, a text, a date and an amount shown "#,##0.00") over a client data set,
// and a page footer "Pagina [PAGE#]"; single and double pass. Each case runs in a process of its own, so that every
// one starts from the same state.
// Targets: 10,000 records under 1 s and under 90 MB peak; the time per record at 100,000 within 1.2x of that at
// 10,000. Counters: us_per_record, peak_MB (rise of the resident high-water mark, reset before each size),
// prepared_bytes_per_record and pages.
#include "bench/BenchSmoke.h"
#include "bench/BenchListReport.h"
#include "bench/BenchOwnProcess.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using BenchList::ListReport;
using BenchList::PeakMemory;

void BuildList(benchmark::State& state, bool doublePass)
{
    const int records = static_cast<int>(state.range(0));
    frEngineStart();
    {
        ListReport list(records);
        list.report->DoublePass = doublePass;
        double peak = 0;
        qint64 bytes = 0;
        int pages = 0;
        for (auto _ : state) {
            state.PauseTiming();
            list.report->EMFPages->Clear();
            PeakMemory memory;
            state.ResumeTiming();
            if (!list.report->PrepareReport())
                state.SkipWithError("the build failed");
            state.PauseTiming();
            peak = std::max(peak, memory.RiseMB());
            state.ResumeTiming();
        }
        pages = list.report->EMFPages->Count();
        for (int i = 0; i < pages; ++i)
            bytes += list.report->EMFPages->Pages(i).Stream.size();
        state.counters["pages"] = pages;
        state.counters["peak_MB"] = peak;
        state.counters["prepared_bytes_per_record"] = static_cast<double>(bytes) / records;
        state.counters["us_per_record"] = benchmark::Counter(
            static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["us_per_record"] = benchmark::Counter(static_cast<double>(records) * state.iterations(),
                                                             benchmark::Counter::kIsRate |
                                                                 benchmark::Counter::kInvert);
    }
    frEngineStop();
}

void BM_BuildList(benchmark::State& state) { BuildList(state, false); }
void BM_BuildListDoublePass(benchmark::State& state) { BuildList(state, true); }

}  // namespace

BENCHMARK(BM_BuildList)
    ->Arg(BenchSmoke::Size(10000, 100))
    ->Arg(BenchSmoke::Size(100000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchSmoke::Size(3, 1));
BENCHMARK(BM_BuildListDoublePass)
    ->Arg(BenchSmoke::Size(10000, 100))
    ->Arg(BenchSmoke::Size(100000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchSmoke::Size(3, 1));

int main(int argc, char** argv)
{
    if (!BenchOwnProcess::IsCase())
        return BenchOwnProcess::Run(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

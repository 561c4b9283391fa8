// The cross-tab grid and the cross-tab report over a client data set: rows a text of 50 values with a subtotal
// over a number of 10 values, columns 12 months, cells the sum and the average of an amount.
// Targets: TfrCross.Build over 100,000 records under 0.3 s, the time per record at 100,000 within 1.2x of that at
// 10,000; the whole report built into prepared pages (100,000 records) under 1 s. Counter: us_per_record.
#include "bench/BenchSmoke.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_Cross1.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the cross-tab in two forms, as the bare TfrCross grid and as a view in a report that is
// prepared into pages. Sales fills the data set for both from a generator with a fixed seed, so
// equal record counts give equal data on every run, and leaves it on the first record. Both
// benchmarks start the engine first and let their data and grid or report go before stopping it.
std::unique_ptr<TClientDataSet> Sales(QObject* owner, int records)
{
    auto ds = std::make_unique<TClientDataSet>(owner);
    ds->setObjectName(QStringLiteral("cdsVendite"));
    ds->FieldDefs().Add(QStringLiteral("sNome"), ftString, 20);
    ds->FieldDefs().Add(QStringLiteral("iGruppo"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("iMese"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("rImporto"), ftFloat);
    ds->CreateDataSet();
    TField* name = ds->FieldByName(QStringLiteral("sNome"));
    TField* group = ds->FieldByName(QStringLiteral("iGruppo"));
    TField* month = ds->FieldByName(QStringLiteral("iMese"));
    TField* amount = ds->FieldByName(QStringLiteral("rImporto"));
    quint32 seed = 12345;
    // The 32-bit state wraps around by design. The low bits of such a generator repeat in short
    // cycles, so each use shifts out 8 of them: the first state, 3554416254, becomes 13884438, and
    // modulo 50 that gives Alunno 38.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < records; ++i) {
        ds->Append();
        name->SetAsString(QStringLiteral("Alunno %1").arg((next() >> 8) % 50));
        group->SetAsInteger(static_cast<int>((next() >> 8) % 10));
        month->SetAsInteger(static_cast<int>((next() >> 8) % 12) + 1);
        amount->SetAsFloat(static_cast<double>((next() >> 8) % 10000) / 100.0);
        ds->Post();
    }
    ds->First();
    return ds;
}

void BM_CrossBuild(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    frEngineStart();
    {
        QObject owner;
        // Declared after owner, so the data set is deleted before the object that owns it.
        auto ds = Sales(&owner, records);
        int rows = 0;
        for (auto _ : state) {
            // A new grid is made in each round, so its construction counts in the time and no
            // totals carry over from the round before.
            TfrCross cross(ds.get(), QStringLiteral("sNome+;iGruppo"), QStringLiteral("iMese"),
                           QStringLiteral("rImporto+;rImporto+avg"));
            cross.Build();
            rows = cross.RowCount();
        }
        state.counters["rows"] = rows;
        // The rate is inverted to seconds per record: 5 rounds of 100,000 records in 1.5 s give
        // 0.000003 s, printed as 3u.
        state.counters["us_per_record"] = benchmark::Counter(static_cast<double>(records) * state.iterations(),
                                                             benchmark::Counter::kIsRate |
                                                                 benchmark::Counter::kInvert);
    }
    frEngineStop();
}

void BM_CrossReport(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    frEngineStart();
    frObjectsStart();
    {
        QObject form;
        form.setObjectName(QStringLiteral("fmVendite"));
        auto ds = Sales(&form, records);
        auto* report = new TfrReport(&form);
        report->ShowProgress = false;
        frActiveReport = report;
        TfrPage* page = report->Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 20;
        auto* view = new TfrCrossView;
        view->Name = QStringLiteral("Cross1");
        view->SetBounds(20, 900, 348, 94);
        // The first line is the object name Sales gives the data set; the others hold the row,
        // column and cell fields as in BM_CrossBuild, each list here closed by a semicolon.
        view->Memo = QStringList{"cdsVendite", "sNome+;iGruppo;", "iMese;", "rImporto+;rImporto+avg;"};
        page->Add(view);
        int pages = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Emptying the previous round's pages stays out of the measured time, and the page
            // count read after the loop is that of one build.
            report->EMFPages->Clear();
            state.ResumeTiming();
            if (!report->PrepareReport())
                state.SkipWithError("the build failed");
        }
        pages = report->EMFPages->Count();
        state.counters["pages"] = pages;
    }
    frObjectsStop();
    frEngineStop();
}

}  // namespace

// Each Arg is a run of its own, so us_per_record can be compared between the smaller and the
// larger record count.
BENCHMARK(BM_CrossBuild)
    ->Arg(BenchSmoke::Size(10000, 100))
    ->Arg(BenchSmoke::Size(100000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchSmoke::Size(5, 1));
BENCHMARK(BM_CrossReport)->Arg(BenchSmoke::Size(100000, 200))->Unit(benchmark::kMillisecond)->Iterations(BenchSmoke::Size(3, 1));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

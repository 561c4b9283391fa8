// Moving through a data set with the grid attached: the grid follows every move, but reads and draws only the
// rows on the screen, so the cost of a move must not grow with the number of records. Each pass goes from the first
// record to the last; the counter is the time per record. The same pass without a grid is the baseline.
// Target: at most 2 us a move with the grid (100,000 moves in 0.2 s): the scrolling and repaints of a run of
// moves wait for the event loop and happen once.
#include "bench/BenchSmoke.h"
#include "controls/RXDBCtrl.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<TDataSet> MakeDataSet(int rows)
{
    auto ds = std::make_unique<TDataSet>();
    ds->FieldDefs().Add(QStringLiteral("iAluId"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("sCognome"), ftString, 30);
    ds->FieldDefs().Add(QStringLiteral("sNome"), ftString, 20);
    ds->FieldDefs().Add(QStringLiteral("rMedia"), ftFloat);
    ds->CreateDataSet();
    TField* id = ds->Field(0);
    TField* surname = ds->Field(1);
    TField* name = ds->Field(2);
    TField* mean = ds->Field(3);
    for (int i = 0; i < rows; ++i) {
        ds->Append();
        id->SetAsInteger(i + 1);
        surname->SetAsString(QStringLiteral("Cognome %1").arg(i));
        name->SetAsString(QStringLiteral("Nome %1").arg(i % 97));
        mean->SetAsFloat(6 + (i % 40) / 10.0);
        ds->Post();
    }
    ds->First();
    return ds;
}

struct Attached {
    std::unique_ptr<TDataSet> dataSet;
    TDataSource source;
    QWidget form;
    TRxDBGrid* grid = nullptr;
    explicit Attached(int rows, bool withGrid) : dataSet(MakeDataSet(rows))
    {
        source.SetDataSet(dataSet.get());
        if (!withGrid)
            return;
        form.resize(640, 400);
        grid = new TRxDBGrid(&form);
        grid->setGeometry(0, 0, 640, 400);
        grid->SetMultiSelect(true);
        grid->SetDataSource(&source);
        form.show();
        QApplication::processEvents();
    }
};

void Pass(benchmark::State& state, bool withGrid)
{
    const int rows = static_cast<int>(state.range(0));
    Attached a(rows, withGrid);
    for (auto _ : state) {
        a.dataSet->First();
        while (!a.dataSet->Eof())
            a.dataSet->Next();
    }
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(rows),
                                                   benchmark::Counter::kIsIterationInvariantRate
                                                       | benchmark::Counter::kInvert);
}

void BM_MoveThroughAllRows(benchmark::State& state) { Pass(state, true); }
void BM_MoveThroughAllRowsNoGrid(benchmark::State& state) { Pass(state, false); }
BENCHMARK(BM_MoveThroughAllRows)->Arg(1000)->Arg(BenchSmoke::Size(100000, 2000))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveThroughAllRowsNoGrid)->Arg(1000)->Arg(BenchSmoke::Size(100000, 2000))->Unit(benchmark::kMillisecond);

// Every move also shown and repainted, as a user holding the Down key sees it (the event loop turns between two
// moves): 2,000 moves per pass.
void BM_MoveAndPaint(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    Attached a(rows, true);
    const int moves = 2000;
    for (auto _ : state) {
        a.dataSet->SetRecNo(rows / 2);
        for (int i = 0; i < moves; ++i) {
            a.dataSet->Next();
            QCoreApplication::processEvents();
            a.grid->viewport()->repaint();
            a.grid->verticalHeader()->viewport()->repaint();
        }
    }
    state.counters["per_move"] = benchmark::Counter(moves, benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveAndPaint)->Arg(1000 * 10)->Arg(BenchSmoke::Size(100000, 20000))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

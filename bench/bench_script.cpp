// Scripts and functions as report building runs them, per record of a data band.
// Targets: 100,000 rows into SUM, AVG, MIN, MAX of [Qty] and COUNT under 0.1 s; a two-statement script run
// 100,000 times under 0.3 s; 100,000 FORMATFLOAT calls dispatched with three libraries registered under 0.3 s.
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"

#include <QGuiApplication>
#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

// Measures what the engine spends per record on aggregates, on a compiled script and on a library
// function. All three go through the engine's global parser, and BindParser makes it read [Qty]
// from g_qty. Each loop overwrites g_qty before calling the engine, which stands in for moving to
// the next record. Every benchmark binds the parser itself, so any of them can be run alone by a
// filter. The engine must be running first, as main arranges.
constexpr int kRows = 100000;
QVariant g_qty;

// The engine's parser bound as a running report binds it.
void BindParser()
{
    // Qty is tested first, and then the global values, where the script's S and N are kept. Any
    // other name leaves the value untouched.
    frParser->OnNeedValue = [](const QString& name, QVariant& value) {
        if (name == QLatin1String("Qty"))
            value = g_qty;
        else if (frGlobalValues->IndexOf(name) >= 0)
            value = frGlobalValues->GetVariable(name);
    };
    frParser->OnNeedFunction = [](const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3,
                                  QVariant& value) {
        // The preset result, which remains when no library sets a value for the function.
        value = QStringLiteral("0");
        frHandleFunction(name, p1, p2, p3, value);
    };
}

void BM_AggregatesOfAHundredThousandRows(benchmark::State& state)
{
    BindParser();
    TfrPage page;
    frActivePage = &page;
    TfrBand data, footer;
    data.Typ = frbtMasterData;
    data.Name = QStringLiteral("MasterData1");
    footer.Typ = frbtMasterFooter;
    footer.Name = QStringLiteral("MasterFooter1");
    // While this is on, the five expressions are evaluated once and their results dropped: the
    // pass lets the engine note which aggregates the footer wants from the data band. It has to
    // come before the first AccumulateValues.
    frCollectingAggregates = true;
    frAggregateBand = &data;
    frActiveBand = &footer;
    for (const char* e : {"SUM([Qty])", "AVG([Qty])", "MIN([Qty])", "MAX([Qty])", "COUNT(MasterData1)"})
        frParser->EvaluateExpression(QString::fromLatin1(e));
    frCollectingAggregates = false;
    for (auto _ : state) {
        // Clears the totals, so an iteration does not add to the rows of the one before.
        footer.ResetValues();
        for (int i = 0; i < kRows; ++i) {
            // Values cycle through 0 to 96. The 100,000 rows make 1,030 full cycles and 90 more
            // rows, so the sum is 4,799,685 and the average 47.99685.
            g_qty = QVariant(i % 97);
            data.AccumulateValues();
        }
        benchmark::DoNotOptimize(frParser->EvaluateExpression(QStringLiteral("AVG([Qty])")));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // These globals point at local objects that end with this function, so they are cleared before
    // it returns.
    frActiveBand = nullptr;
    frAggregateBand = nullptr;
    frActivePage = nullptr;
}
BENCHMARK(BM_AggregatesOfAHundredThousandRows)->Unit(benchmark::kMillisecond);

void BM_ScriptRunAHundredThousandTimes(benchmark::State& state)
{
    BindParser();
    TfrScriptCode code;
    QStringList errors;
    // Compiled once, ahead of the timing, so the loop measures only running.
    frInterpreter->CompileScript({QStringLiteral("BEGIN S := S + [Qty]; IF [Qty] > 10 THEN N := N + 1 END")}, code,
                                 errors);
    // Both must exist before the first run, because the parser's handler answers only names it
    // finds here. They are not reset between iterations: each adds 950,000 to S and 45,000 to N,
    // as 9 of every 20 quantities exceed 10.
    frGlobalValues->SetVariable(QStringLiteral("S"), 0);
    frGlobalValues->SetVariable(QStringLiteral("N"), 0);
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            g_qty = QVariant(i % 20);
            frInterpreter->RunScript(code);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScriptRunAHundredThousandTimes)->Unit(benchmark::kMillisecond);

// A library that only lengthens the search for a function. Its names run from TEXTRAONE0 to
// TEXTRAONE19, so none matches FORMATFLOAT and DoFunction is not reached by this benchmark.
class ExtraLibrary : public TfrFunctionLibrary {
public:
    explicit ExtraLibrary(QString name) : m_name(std::move(name))
    {
        for (int i = 0; i < 20; ++i)
            FunctionNames.append(m_name.toUpper() + QString::number(i));
    }
    QString ClassName() const override { return m_name; }
    void DoFunction(int, const QVariant&, const QVariant&, const QVariant&, QVariant& value) override { value = 1; }

private:
    QString m_name;
};

void BM_FormatFloatThroughThreeLibraries(benchmark::State& state)
{
    BindParser();
    // The grading program's and the framework's libraries stand beside the engine's two.
    frRegisterFunctionLibrary(QStringLiteral("TExtraOne"), [] { return new ExtraLibrary(QStringLiteral("TExtraOne")); });
    const QString expression = QStringLiteral("FORMATFLOAT('#,##0.00', [Qty])");
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            g_qty = QVariant(i * 1.25);
            benchmark::DoNotOptimize(frParser->EvaluateExpression(expression));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // The benchmark library may call this function several times while it settles the iteration
    // count, so each call must remove what it registered.
    frUnregisterFunctionLibrary(QStringLiteral("TExtraOne"));
}
BENCHMARK(BM_FormatFloatThroughThreeLibraries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Creates the globals the benchmarks use, so it comes before any of them runs.
    frEngineStart();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    frEngineStop();
    return 0;
}

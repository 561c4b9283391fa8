// Expression evaluation as report building uses it: one expression, values answered from a hash.
// Target: 100,000 evaluations of "[Qty] * [Price] + 1" in under 0.2 s.
#include "report/engine/core/FR_Pars.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <benchmark/benchmark.h>

// Times the parser in two ways: full evaluation with variables answered through OnNeedValue, and
// ExpressionToPolish alone on a longer expression with nested calls.
static void BM_EvaluateExpression(benchmark::State& state)
{
    QHash<QString, QVariant> values;
    values.insert(QStringLiteral("Qty"), QVariant(3));
    values.insert(QStringLiteral("Price"), QVariant(12.5));
    TfrParser parser;
    // Captures the hash by reference, so each evaluation sees the Qty stored just before it.
    parser.OnNeedValue = [&values](const QString& name, QVariant& value) { value = values.value(name); };
    const QString expression = QStringLiteral("[Qty] * [Price] + 1");
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            // A new value each round changes the result: i = 2 gives 2 * 12.5 + 1 = 26.
            values[QStringLiteral("Qty")] = QVariant(i);
            benchmark::DoNotOptimize(parser.EvaluateExpression(expression));
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_EvaluateExpression)->Unit(benchmark::kMillisecond);

// No OnNeedValue is set here, since only the conversion is timed and its result is never
// evaluated.
static void BM_ExpressionToPolish(benchmark::State& state)
{
    TfrParser parser;
    const QString expression = QStringLiteral("IF([Voto] >= 6, 'Sufficiente', COPY([Nome], 1, 10)) + STR(INT(A / 2))");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.ExpressionToPolish(expression));
}
BENCHMARK(BM_ExpressionToPolish);

BENCHMARK_MAIN();

// The conversions a report runs once per printed value: number and date formatting and parsing.
#include "platform/FormatSettings.h"

#include <benchmark/benchmark.h>

namespace {

// The result goes through DoNotOptimize because nothing else reads it, and without that the
// compiler could drop the conversion being timed.
void BM_FloatToStr(benchmark::State& state)
{
    double v = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(v));
        // A small step gives every run a different number, 1234.5678 and then 1234.5688, with the
        // same count of integer digits at the start.
        v += 0.001;
    }
}
BENCHMARK(BM_FloatToStr);

void BM_FormatFloat(benchmark::State& state)
{
    // The sections serve positive, negative and zero values; v starts positive and only grows, so
    // the first one does the formatting.
    const QString pattern = QStringLiteral("#,##0.00;(#,##0.00);'zero'");
    double v = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(pattern, v));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatFloat);

void BM_StrToFloat(benchmark::State& state)
{
    // Blanks, sign, decimal comma and exponent are all in one text, which reads as -123.45678.
    const QString text = QStringLiteral("  -12345,678E-2 ");
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToFloat(text));
}
BENCHMARK(BM_StrToFloat);

void BM_FormatDateTime(benchmark::State& state)
{
    const QString pattern = QStringLiteral("dddd d mmmm yyyy hh:nn:ss");
    // A TDateTime counts days, so adding 0.5 gives noon.
    TDateTime v = EncodeDate(2024, 3, 5) + 0.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDateTime(pattern, v));
        // One day and 86.4 seconds, so the date and the time both change.
        v += 1.001;
    }
}
BENCHMARK(BM_FormatDateTime);

void BM_StrToDateTime(benchmark::State& state)
{
    const QString text = QStringLiteral("05/03/2024 14:07:09");
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToDateTime(text));
}
BENCHMARK(BM_StrToDateTime);

void BM_Format(benchmark::State& state)
{
    const QString pattern = QStringLiteral("%s: %12.3f (%d)");
    const QVariantList args{QStringLiteral("Media"), 7.456, 12};
    for (auto _ : state)
        benchmark::DoNotOptimize(Format(pattern, args));
}
BENCHMARK(BM_Format);

}  // namespace

BENCHMARK_MAIN();

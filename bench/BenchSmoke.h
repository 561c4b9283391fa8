#pragma once
// The smoke check of the benchmarks (CTest "bench_smoke.*") sets TERVALIS_BENCH_SMOKE: every benchmark then runs
// once on a small input, so that the check shows in seconds that each one starts, runs and exits cleanly. Sizes
// and fixed iteration counts go through Size so that the check can shrink them; a normal run never sees the small
// value.
#include <cstdlib>

namespace BenchSmoke {

inline bool On()
{
    static const bool on = std::getenv("TERVALIS_BENCH_SMOKE") != nullptr;
    return on;
}

// `full` in a measuring run, `small` in the smoke check.
template <typename T>
T Size(T full, T small)
{
    return On() ? small : full;
}

}  // namespace BenchSmoke

#pragma once
// Integer Max and Min, as the controls' geometry code writes them.

inline constexpr int Max(int a, int b) { return a > b ? a : b; }
inline constexpr int Min(int a, int b) { return a < b ? a : b; }

#pragma once
// Integer arithmetic with the rounding that stored layouts were computed with.
#include <QtGlobal>

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);

/*
 * Scales an integer by a ratio, working on magnitudes and restoring the sign last.
 */
#include "platform/WinMath.h"

#include <limits>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 p = static_cast<qint64>(a) * b;
    const qint64 ap = p < 0 ? -p : p;
    const qint64 ac = c < 0 ? -static_cast<qint64>(c) : c;
    // Half the divisor is added before truncation: 5 * 1 / 2 gives (5 + 1) / 2 = 3.
    qint64 q = (ap + ac / 2) / ac;
    if ((p < 0) != (c < 0))
        q = -q;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(q);
}

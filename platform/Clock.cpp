/*
 * Today and CurrentYear derive from Now, so one stored date-time overrides all three while it is
 * valid.
 */
#include "platform/Clock.h"

namespace {
QDateTime& Frozen()
{
    static QDateTime frozen;
    return frozen;
}
}  // namespace

namespace Clock {

QDateTime Now()
{
    return Frozen().isValid() ? Frozen() : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

int CurrentYear()
{
    return Today().year();
}

void Set(const QDateTime& now)
{
    Frozen() = now;
}

void Reset()
{
    // A default QDateTime is invalid, so Now reads the system again.
    Frozen() = QDateTime();
}

}  // namespace Clock

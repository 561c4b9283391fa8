#pragma once
// The clock every "today" and "current year" of the system reads; tests set it.
#include <QDateTime>

namespace Clock {
// Local date and time now (or the time a test set).
QDateTime Now();
QDate Today();
int CurrentYear();
// Freezes the clock at `now`; an invalid date-time returns to the system clock.
void Set(const QDateTime& now);
void Reset();
}

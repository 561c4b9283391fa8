/*
 * Numbers the records from 0 and raises the program's events as the iteration moves.
 */
#include "report/engine/core/FR_DSet.h"

TfrDataset::TfrDataset(QObject* owner) : QObject(owner) {}

void TfrDataset::First()
{
    CurrentRecordNo = 0;
    if (OnFirst)
        OnFirst(this);
}

void TfrDataset::Next()
{
    ++CurrentRecordNo;
    // With RangeEndCount 3, the third Next makes the number 3 and returns before OnNext.
    if (RangeEnd == reCount && CurrentRecordNo >= RangeEndCount)
        return;
    if (OnNext)
        OnNext(this);
}

void TfrDataset::Prior()
{
    --CurrentRecordNo;
    if (OnPrior)
        OnPrior(this);
}

bool TfrDataset::Eof()
{
    bool eof = RangeEnd == reCount && CurrentRecordNo >= RangeEndCount;
    if (OnCheckEOF)
        OnCheckEOF(this, eof);
    return eof;
}

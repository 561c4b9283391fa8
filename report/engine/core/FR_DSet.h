#pragma once
// The record source that data bands drive: it counts records, knows where its range begins and ends, and lets
// the program take part through events. The engine calls Init, First, then Next until Eof, and Exit.
#include <QObject>

#include <functional>

enum TRangeBegin { rbFirst, rbCurrent };
enum TRangeEnd { reLast, reCurrent, reCount };

class TfrDataset : public QObject {
    Q_OBJECT
public:
    explicit TfrDataset(QObject* owner = nullptr);

    TRangeBegin RangeBegin = rbFirst;
    TRangeEnd RangeEnd = reLast;
    int RangeEndCount = 0;           // records of a reCount range
    int CurrentRecordNo = 0;         // 0-based number of the current record within the iteration

    std::function<void(TfrDataset* sender, bool& eof)> OnCheckEOF;
    std::function<void(TfrDataset* sender)> OnFirst;
    std::function<void(TfrDataset* sender)> OnNext;
    std::function<void(TfrDataset* sender)> OnPrior;

    virtual void Init() {}
    virtual void Exit() {}
    virtual void First();
    virtual void Next();
    virtual void Prior();
    // A reCount range ends by itself; with reLast or reCurrent only OnCheckEOF ends the base.
    virtual bool Eof();
};

// A record source that the program drives entirely through the events; the engine also creates one for a band
// whose data source is a plain number of records.
class TvaViveDataset : public TfrDataset {
    Q_OBJECT
public:
    using TfrDataset::TfrDataset;
};

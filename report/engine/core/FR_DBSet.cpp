/*
 * Drives a TDataSet as a record source, moving the data set itself while the base class counts
 * records and raises the events. Init opens the data and bookmarks the current record when either
 * end of the range is tied to it; First and Next then use that bookmark, and Exit returns to it
 * and releases it. Calls therefore go Init, First, Next until Eof, Exit.
 */
#include "report/engine/core/FR_DBSet.h"

#include "platform/data/DataSource.h"
#include "report/engine/core/FR_DBRel.h"

TfrDBDataSet::TfrDBDataSet(QObject* owner) : TfrDataset(owner) {}

TfrDBDataSet::~TfrDBDataSet() = default;

void TfrDBDataSet::SetDataSet(TDataSet* dataSet)
{
    m_dataSet = dataSet;
    m_dataSource = nullptr;
}

void TfrDBDataSet::SetDataSource(TDataSource* dataSource)
{
    m_dataSource = dataSource;
    if (dataSource)
        m_dataSet = nullptr;
}

TDataSet* TfrDBDataSet::CurrentDataSet() const
{
    if (m_dataSource && m_dataSource->DataSet())
        return m_dataSource->DataSet();
    return m_dataSet;
}

TDataSet* TfrDBDataSet::ResolveDataSet() const
{
    TDataSet* ds = CurrentDataSet();
    if (!ds)
        throw EDSError(QStringLiteral("Unable to open dataset ") + objectName());
    return ds;
}

void TfrDBDataSet::Open()
{
    TDataSet* ds = ResolveDataSet();
    if (OpenDataSource)
        ds->Open();
    if (OnOpen)
        OnOpen(this);
}

void TfrDBDataSet::Close()
{
    if (OnClose)
        OnClose(this);
    if (CloseDataSource)
        ResolveDataSet()->Close();
}

void TfrDBDataSet::Init()
{
    Open();
    m_rangeBookmark.reset();
    if (RangeBegin == rbCurrent || RangeEnd == reCurrent)
        m_rangeBookmark = frGetBookmark(ResolveDataSet());
    m_atRangeEnd = false;
}

void TfrDBDataSet::Exit()
{
    if (m_rangeBookmark) {
        TBookmark bookmark = *m_rangeBookmark;
        // The member is emptied before the calls that can raise, so a second Exit does not go back
        // to or free the same bookmark again.
        m_rangeBookmark.reset();
        TDataSet* ds = ResolveDataSet();
        frGotoBookmark(ds, bookmark);
        frFreeBookmark(ds, bookmark);
    }
    Close();
}

void TfrDBDataSet::First()
{
    TDataSet* ds = ResolveDataSet();
    if (RangeBegin == rbCurrent && m_rangeBookmark)
        frGotoBookmark(ds, *m_rangeBookmark);
    else
        ds->First();
    m_atRangeEnd = false;
    TfrDataset::First();
}

void TfrDBDataSet::Next()
{
    TDataSet* ds = ResolveDataSet();
    m_atRangeEnd = false;
    if (RangeEnd == reCurrent && m_rangeBookmark) {
        // The remembered record ends the range; before it (from the first record) the data set moves on.
        TBookmark here = frGetBookmark(ds);
        m_atRangeEnd = frBookmarksEqual(ds, here, *m_rangeBookmark);
        frFreeBookmark(ds, here);
        // On the remembered record nothing moves or counts: the data set stays there,
        // CurrentRecordNo keeps its value and Eof turns true.
        if (m_atRangeEnd)
            return;
    }
    ds->Next();
    TfrDataset::Next();
}

void TfrDBDataSet::Prior()
{
    ResolveDataSet()->Prior();
    TfrDataset::Prior();
}

bool TfrDBDataSet::Eof()
{
    // The base is asked first, so OnCheckEOF runs on each call, even past the last record.
    const bool base = TfrDataset::Eof();
    return base || ResolveDataSet()->Eof() || m_atRangeEnd;
}

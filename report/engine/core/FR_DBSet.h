#pragma once
// A record source over a data set of the data-set layer, named directly or through a data source. With
// rbCurrent or reCurrent it remembers the current record on Init and goes back to it on Exit.
#include "platform/Exceptions.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "report/engine/core/FR_DSet.h"

#include <QPointer>

#include <optional>

TV_DECLARE_EXCEPTION(EDSError, Exception)

class TfrDBDataSet : public TfrDataset {
    Q_OBJECT
public:
    explicit TfrDBDataSet(QObject* owner = nullptr);
    ~TfrDBDataSet() override;

    bool CloseDataSource = false;  // Exit closes the data set
    bool OpenDataSource = true;    // Init opens the data set
    std::function<void(TfrDataset* sender)> OnOpen;
    std::function<void(TfrDataset* sender)> OnClose;

    // DataSet and DataSource exclude each other; a destroyed component is forgotten.
    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* dataSource);

    // The data set iterated: the data source's when it has one, else DataSet; EDSError "Unable to open
    // dataset " + name when neither gives one.
    TDataSet* ResolveDataSet() const;
    // The same without raising: none when there is no data set.
    TDataSet* CurrentDataSet() const;

    void Open();
    void Close();

    void Init() override;
    void Exit() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;

private:
    QPointer<TDataSet> m_dataSet;
    QPointer<TDataSource> m_dataSource;
    std::optional<TBookmark> m_rangeBookmark;
    bool m_atRangeEnd = false;
};

#pragma once
// Data sources and data links: a data source joins a data set to the controls that show it; each control holds a
// data link that the data source notifies of the data set's events (active change, data change, record change,
// editing change, update data, layout change, scroll).
#include "platform/data/DBTypes.h"

#include <QObject>

#include <functional>
#include <vector>

class TDataLink;
class TDataSet;
class TField;

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit = true;
    // The data set's state, dsInactive while disabled or without data set.
    TDataSetState State() const { return m_state; }
    // Starts editing the data set when AutoEdit is on and it is browsing.
    void Edit();
    bool IsLinkedTo(const TDataSet* dataSet) const;

    std::function<void(TDataSource* sender, TField* field)> OnDataChange;
    std::function<void(TDataSource* sender)> OnStateChange;
    std::function<void(TDataSource* sender)> OnUpdateData;

    const std::vector<TDataLink*>& DataLinks() const { return m_links; }

    // ---- for the data set and the data links
    void DataEvent(TDataEvent event, qintptr info);
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);

Q_SIGNALS:
    // A state of the data source's own changed (a descendant's), which the data set's events do not tell:
    // the actions on this data source look at it again.
    void OwnStateChanged();

private:
    void UpdateState();
    void NotifyLinks(TDataEvent event, qintptr info);

    TDataSet* m_dataSet = nullptr;
    bool m_enabled = true;
    TDataSetState m_state = dsInactive;
    std::vector<TDataLink*> m_links;
};

class TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The data source is enabled and its data set open.
    bool Active() const { return m_active; }
    // The data set is in edit or insert state (and the link is not read-only).
    bool Editing() const { return m_editing; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Puts the data set into edit state through the data source; true when it is editing afterwards.
    bool Edit();
    // Asks the control to write its pending value (UpdateData) unless it is already doing so.
    void UpdateRecord();

    // ---- called by the data source
    void DataEvent(TDataEvent event, qintptr info);

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void FocusControl(TField** field) {}
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void UpdateState();
    void SetActive(bool active);
    void SetEditing(bool editing);

    TDataSource* m_dataSource = nullptr;
    bool m_active = false;
    bool m_editing = false;
    bool m_readOnly = false;
    bool m_updating = false;
};

// The link of a control that shows one field.
class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    TField* Field() const { return m_field; }
    QObject* Control = nullptr;
    bool CanModify() const;
    // The control's value changed since the record was shown.
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    // Shows the field's value again and forgets the change.
    void Reset();
    bool Edit();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;
    // The field asks for the focus (a required field left empty): true when the control took it.
    std::function<bool()> OnFocusControl;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();

    QString m_fieldName;
    TField* m_field = nullptr;
    bool m_modified = false;
    bool m_fieldEditing = false;
};

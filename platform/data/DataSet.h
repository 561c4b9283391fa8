#pragma once
// The class library's data set over an in-memory table: open and close, a current record with moves, the states
// browse, edit and insert with Post and Cancel, fields by name, filters, locate and lookup, bookmarks, sort
// order by index, and the notifications that data sources pass on to their controls.
#include "platform/data/DBTypes.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/IndexDefs.h"
#include "platform/data/Params.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TRecordStore;

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;

// A record's place that survives moves, filters and sorting (not deletion of that record).
// Reads another visible record for the lifetime of the object (see TDataSet::BeginPeek).
class TRecordPeek;

struct TBookmark {
    int row = -1;
    bool IsValid() const { return row >= 0; }
    bool operator==(const TBookmark&) const = default;
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    // ---- opening and closing
    bool Active() const;
    virtual void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const;

    // ---- fields (names without regard to case)
    TFieldDefs& FieldDefs();
    int FieldCount() const;
    TField* Field(int index) const;
    TField* FindField(const QString& name) const;
    // Changes whenever the fields are made or freed, and no two data sets share a value: a field found while it had
    // one value is still this data set's field of that name while it has it.
    quint64 FieldsGeneration() const;
    TField* FieldByName(const QString& name) const;  // EDatabaseError "Field '%s' not found"
    QStringList FieldNames() const;
    QVariant FieldValues(const QString& name) const;
    // Moves a field to another place of the field list (the order controls show); the packet keeps its order.
    void MoveField(TField* field, int index);

    // ---- moves
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const;
    int RecNo() const;       // 1-based position among the visible records; -1 when there is none or inserting
    void SetRecNo(int recNo);
    int RecordCount() const;  // visible records

    // ---- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const;   // a field of the record being edited changed
    void CheckBrowseMode();  // posts a changed record in edit or insert, cancels an unchanged one
    void UpdateRecord();     // asks the controls to write their pending values into the fields
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    virtual bool CanModify() const;
    // Visible records are re-read in order; the current record stays current when it still is visible.
    virtual void Refresh();

    // ---- search
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // ---- filter: "iClsId = 12 AND iAnsSesDwgId = 3"; applied while Filtered
    QString Filter() const;
    void SetFilter(const QString& filter);
    bool Filtered() const;
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const;
    void SetFilterOptions(TFilterOptions options);

    // ---- bookmarks
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark);  // EDatabaseError "Record not found" when not visible
    void FreeBookmark(TBookmark& bookmark) { bookmark = {}; }
    bool BookmarkValid(const TBookmark& bookmark) const;
    // Order of two visible records in the current sort order: <0, 0, >0.
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // ---- sort order
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString& names);  // "a;b"; clears IndexName
    QString IndexName() const;
    void SetIndexName(const QString& name);         // one of IndexDefs; clears IndexFieldNames
    TIndexDefs& IndexDefs();

    // ---- controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    TParams& Params();

    // ---- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh, OnNewRecord;

    // ---- for fields, data sources and descendants
    QVariant GetFieldData(int fieldIndex) const;           // canonical value of the current record
    void SetFieldData(TField* field, const QVariant& value);  // canonical; checks state and OnValidate
    // The same with a value already of the column's kind, with no QVariant on the way: integers for Int32, Int64
    // and Bool columns (in range), numbers for Double columns, texts for Text columns.
    void SetFieldInteger(TField* field, qint64 value);
    void SetFieldFloat(TField* field, double value);
    void SetFieldText(TField* field, const QString& value);
    void DataEvent(TDataEvent event, qintptr info = 0);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    // Rows in the store (all of them, hidden and visible); the packet engine reads and writes it.
    const TRecordStore& Store() const;
    bool ChangedSinceOpen() const;

    // Creates an empty table from FieldDefs and opens it.
    void CreateDataSet();

    // The fields read the visible record `recNo` (1-based) instead of the current one until EndPeek: a grid
    // drawing its rows, without moving the cursor or telling anyone. Returns what EndPeek puts back.
    int BeginPeek(int recNo);
    void EndPeek(int previous);
    // The visible record `recNo` (1-based) as a bookmark, without moving; invalid outside the visible records.
    TBookmark BookmarkAt(int recNo) const;
    // While inserting: where the new record shows among the visible records (0-based) until it is posted;
    // -1 otherwise.
    int InsertPosition() const;

protected:
    // Fills FieldDefs and the store (ResetStore first); the base creates an empty table from FieldDefs.
    virtual void InternalOpen();
    // Runs after the notifications of Close; the client data set writes its file here.
    virtual void InternalClose();
    // Called while closing, before anything is torn down: a failure leaves the data set open.
    virtual void BeforeInternalClose() {}
    TRecordStore& MutableStore();
    bool CreatingDataSet() const;  // true while CreateDataSet opens the table
    void ResetStore();  // store shaped by FieldDefs, no rows
    void SetChangedSinceOpen(bool changed);
    // Closes (writing what changed) without running the event handlers, which may belong to objects already gone.
    void DestroyingCleanup();

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    void CheckActive() const;
    void SetState(TDataSetState state);
    void DoEvent(const TDataSetNotifyEvent& event);
    void CreateFields();
    void BindFilter();
    void BuildSortSpec();
    // The order by fields or by an index (one of them empty), the view rebuilt; the old order back on failure.
    void SetOrder(const QString& fieldNames, const QString& indexName);
    void RebuildView(int keepRow);
    void BeginInsertAppend(bool append);
    void ApplyDefaults();
    int FindRecord(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) const;
    void PlacePostedRow(int row, bool isNew);
    // Gives back the slot of the record being edited or inserted.
    void ReleaseScratch();
    // Writes a value of the record being edited (write(column, row) sets it), with the checks,
    // OnValidate and the notifications of a change.
    template <class Write>
    void ChangeFieldData(TField* field, Write write);
};

class TRecordPeek {
public:
    TRecordPeek(TDataSet& dataSet, int recNo) : m_dataSet(dataSet), m_previous(dataSet.BeginPeek(recNo)) {}
    ~TRecordPeek() { m_dataSet.EndPeek(m_previous); }
    TRecordPeek(const TRecordPeek&) = delete;
    TRecordPeek& operator=(const TRecordPeek&) = delete;

private:
    TDataSet& m_dataSet;
    int m_previous;
};

#pragma once
// The framework's editable database data set and its data source. A query collection reads its rows with a
// SELECT like the SQL client data set it derives from, but writes every change with SQL statements (generated from
// its column list or configured), each a prepared statement query with the framework parameters QZGENID (a new
// key) and QZCURRID (the current row's key). The data source keeps an edit state of its own: the data-aware
// controls register with it, and on Post it gathers and checks their values and hands them to the collection.
#include "framework/QzUDBUtil.h"
#include "platform/StringList.h"
#include "platform/data/DataSource.h"
#include "platform/data/SQLClientDataSet.h"

#include <QPointer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QWidget;
class TField;
class TQzCustomQueryColl;
class TQzFieldValue;
class TQzSQLConnection;
class TQzVariant;
class TSQLQuery;

// A small set over an enumeration of at most 32 values.
template <class E>
class TQzSet {
public:
    constexpr TQzSet() = default;
    constexpr TQzSet(std::initializer_list<E> items)
    {
        for (E e : items)
            m_bits |= 1u << static_cast<unsigned>(e);
    }
    constexpr bool Contains(E e) const { return (m_bits & (1u << static_cast<unsigned>(e))) != 0; }
    constexpr void Include(E e) { m_bits |= 1u << static_cast<unsigned>(e); }
    constexpr void Exclude(E e) { m_bits &= ~(1u << static_cast<unsigned>(e)); }
    constexpr bool operator==(const TQzSet&) const = default;

private:
    quint32 m_bits = 0;
};

enum TQzConfirmation { xcoTrash, xcoUnTrash, xcoDisable, xcoEnable, xcoDelete };
using TQzConfirmations = TQzSet<TQzConfirmation>;
enum TQzShowFilter { xsfTrashed, xsfDisabled };
using TQzShowFilters = TQzSet<TQzShowFilter>;

// Kinds of statement.
enum TQzStatKind : quint8 { skUpdate = 0, skInsert = 1, skDelete = 2, skTrash = 3, skUntrash = 4, skDisable = 5,
                            skEnable = 6 };

// Where clause of a generated statement: none, the current row's key, or a given text.
enum : int { wmNone = 0, wmCurrentKey = 1, wmText = 2 };

// Tag of a map value written into the statement as it stands.
inline constexpr int QzRawValueTag = 44907;

// What the exec events get of the statement being run.
struct TQzQueryProp {
    TSQLQuery* Query = nullptr;
    TQzFieldValue* Values = nullptr;
    QString TableName;
    quint8 Kind = 0;
    int Index = 0;
};

// Counts of a statement-list run and the key of its last statement.
struct TQzExecResult {
    int Key = 0;
    int Inserted = 0;
    int Deleted = 0;
    int Updated = 0;
};

class TQzStatCollection;

// One configured statement.
class TQzStatCollectionItem {
public:
    explicit TQzStatCollectionItem(TQzStatCollection* collection) : m_collection(collection) {}

    const TStringList& SQL() const { return m_sql; }
    QString SQLText() const { return m_sql.Text(); }
    void SetSQL(const QString& text);
    void SetSQL(const TStringList& sql) { SetSQL(sql.Text()); }
    void Assign(const TQzStatCollectionItem& other) { SetSQL(other.m_sql); }

private:
    friend class TQzCustomQueryColl;
    friend class TQzStatCollection;
    // Written back by the collection itself (date macros resolved) without dropping what it caches.
    void SetSQLQuietly(const QString& text) { m_sql.SetText(text); }

    TQzStatCollection* m_collection;
    TStringList m_sql;
};

// Statements configured for one operation of a query collection. Any change tells the owner, which forgets the
// statements it prepared from them.
class TQzStatCollection {
public:
    TQzStatCollection(TQzCustomQueryColl* owner, std::function<void()> changed)
        : m_owner(owner), m_changed(std::move(changed))
    {
    }
    TQzStatCollection(const TQzStatCollection&) = delete;
    TQzStatCollection& operator=(const TQzStatCollection&) = delete;

    TQzCustomQueryColl* Owner() const { return m_owner; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TQzStatCollectionItem* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    TQzStatCollectionItem* Add();
    void Delete(int index);
    void Clear();
    // Copies the items of `other`.
    void Assign(const TQzStatCollection& other);

private:
    friend class TQzStatCollectionItem;
    void Changed()
    {
        if (m_changed)
            m_changed();
    }

    TQzCustomQueryColl* m_owner;
    std::function<void()> m_changed;
    std::vector<std::unique_ptr<TQzStatCollectionItem>> m_items;
};

// A stack of row keys that finds its rows again in a data set.
class TQzBookmark {
public:
    QString KeyFieldName;
    TDataSet* DataSet = nullptr;

    // Pushes `key` (-1: the current row's key) and returns it; -1 and nothing pushed without a key field name.
    int PushBookmark(int key = -1);
    // Pops the newest key and, when the data set is open, moves to its row; the key, or -1 without a key field
    // name or with nothing pushed.
    int PopBookmark();
    int Count() const { return static_cast<int>(m_keys.size()); }
    void Clear() { m_keys.clear(); }
    // Forgets the keys above the first `count`, without moving.
    void Drop(int count)
    {
        if (count >= 0 && count < Count())
            m_keys.resize(static_cast<size_t>(count));
    }

private:
    std::vector<int> m_keys;
};

using TQzQryNotifyBeforeExec = std::function<void(TQzQueryProp& xqpQueryProp, bool& bAutoFill, bool& bCanContinue)>;
using TQzQryNotifyAfterExec = std::function<void(TQzQueryProp& xqpQueryProp)>;

class TQzCustomQueryColl : public TSQLClientDataSet {
    Q_OBJECT
public:
    explicit TQzCustomQueryColl(QObject* owner = nullptr);
    ~TQzCustomQueryColl() override;

    // The connection as an SQL connection; none when the data set has no connection of that kind.
    TSQLConnection* SQLConnection() const;
    // A new connection or command text forgets the key table and every prepared statement.
    void SetDBConnection(TCustomConnection* connection) override;
    void SetCommandText(const QString& text) override;
    // Opening gives the bookmark stack the key field the first time.
    void SetActive(bool active) override;
    // The data set's own test and, on a framework connection, the user's profile 448.
    bool CanModify() const override;
    // Reads the rows again and stays on the current row.
    void Refresh() override;

    bool AutoBuildSQL = false;
    TQzConfirmations Confirmations{xcoTrash, xcoDisable, xcoDelete};
    TQzShowFilters ShowFilters;

    TQzRDBMS RDBMS() const;
    // A kind after rdbmsInformix is set after the warning "Il database selezionato non è supportato".
    void SetRDBMS(TQzRDBMS kind);
    const TQzRDBMSConst& RDBMSConst() const { return *m_const; }

    TQzStatCollection& SQLInsert() { return *m_sqlInsert; }
    TQzStatCollection& SQLDelete() { return *m_sqlDelete; }
    TQzStatCollection& SQLUpdate() { return *m_sqlUpdate; }
    void SetSQLInsert(const TQzStatCollection& value) { m_sqlInsert->Assign(value); }
    void SetSQLDelete(const TQzStatCollection& value) { m_sqlDelete->Assign(value); }
    void SetSQLUpdate(const TQzStatCollection& value) { m_sqlUpdate->Assign(value); }

    // Upper case, empty until looked up.
    QString KeyFieldName() const { return m_keyFieldName; }
    QString KeyTableName() const { return m_keyTableName; }
    // The key the last insert list generated for the key table (0 when none).
    int NewKeyId() const { return m_newKeyId; }
    // The generated or current key of the statement being completed: valid in QzAfterExec, 0 afterwards.
    int CurrentId() const { return m_currentId; }

    // ---- record operations (the data source calls them with its controls' values)
    void InsertRecord(TQzFieldValue& values, TQzExecResult& result);
    using TSQLClientDataSet::UpdateRecord;
    void UpdateRecord(TQzFieldValue& values, int whereMode, TQzExecResult& result);
    void DeleteRecord(int whereMode, TQzExecResult& result);
    void TrashRecord(int whereMode);
    void UntrashRecord(int whereMode);
    void DisableRecord(int whereMode);
    void EnableRecord(int whereMode);

    // ---- the current row and the key table
    QString GetKeyField();
    QString GetKeyTable();
    bool HasTrashColumn();
    bool HasDisableColumn();
    bool IsRowLocked() const;
    // The map is cleared and gets every key field's current value (nothing when it is none or the data set is
    // closed).
    void GetCurrentKeyValues(TQzFieldValue* values);
    QString GetCurrentTimestampText() const { return m_const->CurrentTimestamp; }
    int PushBookmark(int key = -1) { return m_bookmarks.PushBookmark(key); }
    int PopBookmark() { return m_bookmarks.PopBookmark(); }
    TQzBookmark& Bookmarks() { return m_bookmarks; }
    // The key of the previous row, or of the next one on the first row; the cursor does not move.
    int NeighbourKey();

    // ---- statements
    // The text of a generated statement; empty without connection or command text.
    QString BuildStatement(quint8 kind, const TQzFieldValue* values, const QString& whereText, int whereMode,
                           bool nullsAsParams);
    // The first ":QZCURRDATETIME", ":QZCURRDATE" and ":QZCURRTIME" (any case) become the database's functions.
    QString ReplaceDateMacros(const QString& text) const;
    // The kind of statement (0 update, 1 insert, 2 delete; 0 when no keyword is found) and its table.
    static quint8 ParseStatementTarget(const QString& text, QString* table);
    // The values of a map as statement text: dates as literals of the database kind, Nulls as parameters when
    // asked, raw values as they stand, the others as SQL literals; `pattern` takes the value or the name and the
    // value.
    QString JoinValueList(const TQzFieldValue& values, bool nullsAsParams, const QString& pattern,
                          const QString& separator) const;
    // The cached single statement's tag: 1000 + kind while an untrash or enable statement is kept prepared.
    int SingleStatementTag() const { return m_singleTag; }

    // ---- events (the collection is the sender)
    TDataSetNotifyEvent QzBeforeDelete, QzBeforeInsert, QzBeforeUpdate, QzAfterDelete, QzAfterInsert, QzAfterUpdate;
    TDataSetNotifyEvent QzBeforeTrash, QzAfterTrash, QzBeforeUntrash, QzAfterUntrash;
    TDataSetNotifyEvent QzBeforeEnable, QzAfterEnable, QzBeforeDisable, QzAfterDisable;
    TQzQryNotifyBeforeExec QzBeforeExec;
    TQzQryNotifyAfterExec QzAfterExec;

protected:
    // The steps around each operation (they hide the data set's events of the same name, which the collection's
    // own operations replace).
    virtual void BeforeDelete();
    virtual void BeforeUpdate();
    virtual void BeforeInsert();
    virtual void BeforeTrash();
    virtual void BeforeUntrash();
    virtual void BeforeDisable();
    virtual void BeforeEnable();
    virtual void DoBeforeExec(TQzQueryProp& prop, bool& autoFill, bool& canContinue);
    virtual void AfterDelete();
    virtual void AfterUpdate();
    virtual void AfterInsert();
    virtual void AfterTrash();
    virtual void AfterUntrash();
    virtual void AfterDisable();
    virtual void AfterEnable();
    virtual void DoAfterExec(TQzQueryProp& prop);
    virtual void LookupKeyTable();

    // The SQL-wait cursor and the controls disabled, and back.
    void BeginWork();
    void EndWork();

private:
    struct StatementCache;

    int PrepareStatementList(StatementCache& list, TQzStatCollection& statements, quint8 kind,
                             const TQzFieldValue& values, int whereMode);
    void ExecStatementList(StatementCache& list, TQzStatCollection& statements, TQzExecResult& result, int whereMode,
                           bool autoFill, TQzFieldValue* values, quint8 kind);
    void ExecStatement(const QString& column, const QString& valueText, const QString& whereText, int whereMode,
                       quint8 kind);
    void StartTransactionWithRetry(TSQLConnection& connection, const TTransactionDesc& desc);
    void AutoFillParams(TSQLQuery& query, TQzFieldValue& values, const QString& table);
    void FillQueryParams(TSQLQuery& query, TQzFieldValue& values, const QString& table);
    void ResolveSpecialParam(const QString& name, TQzFieldValue& values, const QString& table);
    bool Confirm(TQzConfirmation confirmation, const QString& text, bool yesIsDefault);
    bool KeyTableHasColumn(const QString& column);
    bool HasControlsEnabled() const { return Active() && !ControlsDisabled(); }
    void ForgetStatements();
    void ForgetSingleStatement();

    std::unique_ptr<TQzRDBMSConst> m_const;
    std::unique_ptr<TQzStatCollection> m_sqlInsert, m_sqlDelete, m_sqlUpdate;
    std::unique_ptr<StatementCache> m_deleteList, m_updateList, m_insertList;
    std::unique_ptr<TSQLQuery> m_single;
    int m_singleTag = 0;
    quint8 m_singleKind = 0;
    QString m_singleTable;
    bool m_pushedNeighbour = false;
    TQzBookmark m_bookmarks;
    QString m_keyFieldName, m_keyTableName;
    QStringList m_keyTableColumns;
    bool m_keyColumnsKnown = false;
    bool m_lookingUp = false;
    int m_newKeyId = 0;
    int m_currentId = 0;
    int m_workDepth = 0;
};

// The query collection as forms declare it.
class TQzQueryCollection : public TQzCustomQueryColl {
    Q_OBJECT
public:
    using TQzCustomQueryColl::TQzCustomQueryColl;

    // The row is in the trash / past its validity: the field exists, the key table has the column and the value
    // is not Null.
    bool IsTrashed();
    bool IsDisabled();
};

// The current row of the data set is locked: a field "ilocked" exists and its integer value is not 0.
bool QzIsRowLocked(const TDataSet* dataSet);

// What the data source asks of a data-aware control registered with it.
class IQzDataControl {
public:
    virtual ~IQzDataControl() = default;
    virtual void GetValue(TQzVariant& value) = 0;
    // The bound field of the data set; none when there is none.
    virtual TField* GetField() = 0;
    virtual TField* GetKeyField() = 0;
    virtual TField* GetDisplayField() = 0;
    virtual void ReloadFromField() = 0;
    virtual void ShowDefaultValue() = 0;
    // False when the text is not valid; `message` may say why.
    virtual bool Validate(QString& message) = 0;
};

using TQzNotifyEvent = std::function<void(QObject* sender)>;

// Edit states of the data source.
enum : quint8 { esBrowse = 0, esInsert = 1, esEdit = 2 };

class TQzDataSource : public TDataSource {
    Q_OBJECT
public:
    explicit TQzDataSource(QObject* owner = nullptr);
    ~TQzDataSource() override;

    quint8 EditState() const { return m_editState; }
    bool Modified() const { return m_modified; }
    bool Posting() const { return m_posting; }
    // Written by the Locked setters of the insert and edit actions; the controls refuse the key that would start
    // an insert or an edit while set.
    bool InsertLocked() const { return m_insertLocked; }
    void SetInsertLocked(bool locked);
    bool EditLocked() const { return m_editLocked; }
    void SetEditLocked(bool locked);

    TQzNotifyEvent BeforeStateChange;
    TQzNotifyEvent AfterStateChange;

    void Insert();
    void Edit();
    // Gathers the controls' values and writes them through the query collection; EDatabaseError in browse
    // state, EQzError for an invalid value, database errors unchanged (the state stays).
    void Post();
    void Cancel();
    void Delete();
    void Trash();
    void Untrash();
    void Disable();
    void Enable();
    void Refresh();
    // A registered control's text changed.
    void MarkModified();
    // The client data set's ReadOnly; EQzInternalError without a client data set.
    bool IsDataSetReadOnly() const;
    // The registered control that takes the focus after Insert or Edit: among the tab-stop controls the first
    // in the window's tab order, else the first registered.
    QWidget* FirstControl() const;

    // ---- registered controls (held, not owned; a destroyed control drops out). A control implements
    // IQzDataControl.
    void RegisterControl(QWidget* control);
    void UnregisterControl(QWidget* control);
    int ControlCount() const;
    QWidget* Controls(int index) const;
    IQzDataControl* DataControl(int index) const;
    void ShowDefaultValues();

protected:
    // A change of the edit state or of a lock also tells the actions (OwnStateChanged).
    virtual void DoBeforeStateChange();
    virtual void DoAfterStateChange();
    void InsertRecord();
    void UpdateRecord();
    void CollectValues(TQzFieldValue& values);

private:
    struct Entry {
        QPointer<QWidget> widget;
        IQzDataControl* control;
    };
    std::vector<Entry> LiveControls() const;
    void SetEditState(quint8 state, bool clearModified);
    TQzCustomQueryColl* WritableCollection() const;

    quint8 m_editState = esBrowse;
    bool m_modified = false;
    bool m_posting = false;
    bool m_insertLocked = false;
    bool m_editLocked = false;
    mutable std::vector<Entry> m_controls;
};

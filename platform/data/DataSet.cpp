/*
 * Runs a table of records held in memory: opens it, moves a cursor over it, edits, filters, sorts
 * and searches it, and tells the attached sources what changed. Rows stay in the record store
 * under fixed slot numbers, and the view lists the visible ones in display order, so a filter or a
 * sort rebuilds the view and leaves the rows where they are. An edit or insert works on a spare
 * slot, the scratch row, until Post puts it in place or Cancel drops it. Moves, searches and
 * changes of view first go through CheckBrowseMode, which settles a record still being edited.
 */
#include "platform/data/DataSet.h"

#include "platform/MessageBox.h"
#include "platform/Variant.h"
#include "platform/data/DBError.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RecordStore.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <atomic>

// Named, not anonymous: a class that other files see holds one.
namespace DataSetTypes {

// One column of the sort order. CompareRows goes through the keys in sequence and stops at the
// first that tells two rows apart.
struct SortKey {
    int col = -1;
    TFieldType type = ftUnknown;
    bool desc = false;
    bool ci = false;
};

}  // namespace DataSetTypes

namespace {

using DataSetTypes::SortKey;

// BCD columns are stored as text but ordered and matched as numbers. As text "10" would sort
// before "9".
bool IsBcd(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }

template <typename T>
int Cmp3(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Text that does not parse as a number counts as 0, so sorting always has a value to compare.
// "1.50" and "1.5" both give 1.5 and are therefore equal.
double BcdValue(QStringView text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0;
}

// Order of two cells of one column; Null before everything.
int CompareCells(const TColumnData& c, TFieldType type, int a, int b, bool ci)
{
    // The storage accessors below are reached only when both cells hold a value. Two Nulls are
    // equal, which lets the next sort key decide between the rows.
    const bool na = c.IsNull(a), nb = c.IsNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (c.Kind()) {
    case TStorageKind::Int32: return Cmp3(c.Int32At(a), c.Int32At(b));
    case TStorageKind::Int64: return Cmp3(c.Int64At(a), c.Int64At(b));
    case TStorageKind::Double: return Cmp3(c.DoubleAt(a), c.DoubleAt(b));
    case TStorageKind::Bool: return Cmp3(c.BoolAt(a) ? 1 : 0, c.BoolAt(b) ? 1 : 0);
    case TStorageKind::Text:
        if (IsBcd(type))
            return Cmp3(BcdValue(c.TextView(a)), BcdValue(c.TextView(b)));
        return c.TextView(a).compare(c.TextView(b), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case TStorageKind::Bytes: return Cmp3(c.BytesAt(a), c.BytesAt(b));
    }
    return 0;
}

// A key value of Locate or Lookup, converted once to the column's kind.
struct Probe {
    int col = -1;
    TFieldType type = ftUnknown;
    bool null = false;
    // Set when the conversion fails, for instance when "abc" is looked for in an integer column.
    // FindRecord then answers -1 without reading a row.
    bool impossible = false;  // the value cannot equal any value of the column
    qint64 i = 0;
    double d = 0;
    QString s;
    QByteArray bytes;
    bool ci = false;
    bool partial = false;
};

// Converts the search value once according to the column's storage, so that the comparison of each
// row needs no variant. Case and partial options are taken up for plain text columns only; for
// other kinds they have no effect.
Probe MakeProbe(const TField* field, const QVariant& value, TLocateOptions options)
{
    Probe p;
    p.col = field->Column();
    p.type = field->DataType();
    // A Null probe carries no value. It matches the cells that are Null, and the kind of the
    // column no longer matters.
    if (VarIsEmptyOrNull(value)) {
        p.null = true;
        return p;
    }
    const bool isText = value.metaType().id() == QMetaType::QString;
    bool ok = true;
    switch (field->Storage()) {
    case TStorageKind::Int32:
    case TStorageKind::Int64:
        if (isText) {
            p.i = value.toString().trimmed().toLongLong(&ok);
        } else if (VarIsFloat(value)) {
            const double d = VarAsFloat(value);
            p.i = static_cast<qint64>(d);
            // A fraction cannot equal an integer cell: 2.5 becomes 2, which converts back to 2.0
            // and differs, so the probe is impossible. 3.0 becomes 3 and is searched for.
            ok = static_cast<double>(p.i) == d;
        } else {
            p.i = VarAsInt64(value);
        }
        break;
    case TStorageKind::Double:
        if (isText) {
            // Text is parsed as the column's own type demands, a plain number for floats and
            // currency, else a date, a time or both. The result is a double in each case, because
            // that is how these columns are stored.
            TDateTime dt = 0;
            const QString t = value.toString();
            if (p.type == ftFloat || p.type == ftCurrency)
                ok = TryStrToFloat(t, p.d);
            else if (p.type == ftDate)
                ok = TryStrToDate(t, dt), p.d = dt;
            else if (p.type == ftTime)
                ok = TryStrToTime(t, dt), p.d = dt;
            else
                ok = TryStrToDateTime(t, dt), p.d = dt;
        } else {
            p.d = VarAsFloat(value);
        }
        break;
    case TStorageKind::Bool:
        if (isText) {
            const QString t = value.toString().trimmed();
            // As text only the two words count, in either case and with blanks around them.
            // Anything else, "1" included, makes the probe impossible.
            ok = t.compare(u"true", Qt::CaseInsensitive) == 0 || t.compare(u"false", Qt::CaseInsensitive) == 0;
            p.i = t.compare(u"true", Qt::CaseInsensitive) == 0 ? 1 : 0;
        } else {
            p.i = VarAsBoolean(value) ? 1 : 0;
        }
        break;
    case TStorageKind::Text:
        if (IsBcd(p.type)) {
            if (isText)
                ok = TryStrToFloat(value.toString(), p.d);
            else
                p.d = VarAsFloat(value);
        } else {
            p.s = VarToStr(value);
            p.ci = options.testFlag(loCaseInsensitive);
            p.partial = options.testFlag(loPartialKey);
        }
        break;
    case TStorageKind::Bytes:
        p.bytes = value.toByteArray();
        break;
    }
    p.impossible = !ok;
    return p;
}

// Order of a cell against a probe, in the same order as CompareCells.
int CompareToProbe(const TColumnData& c, int row, const Probe& p)
{
    const bool n = c.IsNull(row);
    if (n || p.null)
        return n == p.null ? 0 : (n ? -1 : 1);
    switch (c.Kind()) {
    case TStorageKind::Int32: return Cmp3<qint64>(c.Int32At(row), p.i);
    case TStorageKind::Int64: return Cmp3(c.Int64At(row), p.i);
    case TStorageKind::Double: return Cmp3(c.DoubleAt(row), p.d);
    case TStorageKind::Bool: return Cmp3<qint64>(c.BoolAt(row) ? 1 : 0, p.i);
    case TStorageKind::Text: {
        if (IsBcd(p.type))
            return Cmp3(BcdValue(c.TextView(row)), p.d);
        const Qt::CaseSensitivity cs = p.ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QStringView v = c.TextView(row);
        // For a partial key the cell is cut to the length of the probe first: "Rossini" against
        // "Ross" compares "Ross" with "Ross" and gives 0.
        if (p.partial)
            return v.left(p.s.size()).compare(p.s, cs);
        return v.compare(p.s, cs);
    }
    case TStorageKind::Bytes: return Cmp3(c.BytesAt(row), p.bytes);
    }
    return 0;
}

// Equality alone, for the row-by-row search, where no order is needed. It has to accept the same
// cells for which CompareToProbe gives 0, or a search would answer differently with and without a
// fitting sort order.
bool Matches(const TColumnData& c, int row, const Probe& p)
{
    const bool n = c.IsNull(row);
    if (n || p.null)
        return n && p.null;
    switch (c.Kind()) {
    case TStorageKind::Int32: return c.Int32At(row) == p.i;
    case TStorageKind::Int64: return c.Int64At(row) == p.i;
    case TStorageKind::Double: return c.DoubleAt(row) == p.d;
    case TStorageKind::Bool: return (c.BoolAt(row) ? 1 : 0) == p.i;
    case TStorageKind::Text: {
        if (IsBcd(p.type))
            return BcdValue(c.TextView(row)) == p.d;
        const Qt::CaseSensitivity cs = p.ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (p.partial)
            return c.TextView(row).startsWith(p.s, cs);
        return c.TextView(row).compare(p.s, cs) == 0;
    }
    case TStorageKind::Bytes: return c.BytesAt(row) == p.bytes;
    }
    return false;
}

// Splits a semicolon list of field names, dropping blanks and empty parts: "A; ;B" gives A and B.
// A list of separators alone gives an empty list, which callers have to allow for.
QStringList SplitNames(const QString& names)
{
    QStringList list;
    for (const QString& part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            list.append(name);
    }
    return list;
}

// One count for every data set, so that a data set made where a freed one was never repeats its generations.
quint64 NextFieldsGeneration()
{
    static std::atomic<quint64> generation{0};
    return ++generation;
}

// A copy of the list is told: a source may leave the data set while it is told. Out of DataEvent, which runs on
// every change and seldom has anyone to tell: kept apart, the common case costs a few instructions.
[[gnu::noinline]] void TellSources(const std::vector<TDataSource*>& list, TDataEvent event, qintptr info)
{
    // Calls go through the copy, while AddDataSource and RemoveDataSource change the original. A
    // loop over the original would be left with invalid iterators.
    const std::vector<TDataSource*> sources = list;
    for (TDataSource* s : sources)
        s->DataEvent(event, info);
}

[[noreturn]] void ThrowClosed()
{
    throw EDatabaseError(QString::fromLatin1(DBMessages::DataSetClosed));
}

bool ListHas(const QString& names, const QString& name)
{
    const QStringList list = SplitNames(names);
    return std::any_of(list.begin(), list.end(),
                       [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

}  // namespace

// The whole state of a data set. Three kinds of number occur here: a slot of the store (view
// entries, scratch, editRow, peekRow), a position in the view counted from 0 (cur, insertPos), and
// the record number that callers see, counted from 1.
struct TDataSet::Impl {
    TDataSetState state = dsInactive;
    TFieldDefs defs;
    std::vector<std::unique_ptr<TField>> fields;
    // Holds plain pointers into the fields list, as askedIndex does. Both have to be cleared
    // whenever the fields are destroyed, else a lookup would return a freed field.
    QHash<QString, TField*> fieldIndex;  // lower-case names
    // Names as callers asked for them: a report asks for the same few on every record.
    mutable QHash<QString, TField*> askedIndex;
    quint64 fieldsGeneration = 0;  // from NextFieldsGeneration
    TRecordStore store;

    TColumnArray<int> view;  // visible rows in sort order
    mutable std::vector<int> posOf;  // row -> position in view + 1 (0: hidden), built on demand
    mutable bool posValid = false;
    // Position in the view, -1 when there is no record. It stays on the old record during an
    // insert, so Cancel returns there without having to restore it.
    int cur = -1;
    // Together with eof this tells that a move ran into an end, not that the cursor stands on the
    // first or last record. Stepping back from record 2 to record 1 leaves bof false. Both are
    // true while the view is empty or the data set closed.
    bool bof = true;
    bool eof = true;

    // The slot of the record being edited or inserted (-1: none): a row of the store outside the natural order.
    // An inserted record is posted where it is; an edited one is copied back to its row.
    int scratch = -1;
    int editRow = -1;
    // Where the new record shows in the view; meaningful in dsInsert. When appending it equals the
    // size of the view.
    int insertPos = 0;
    bool appending = false;
    // Tells CheckBrowseMode whether to post or to cancel. Field changes set it, and SetState
    // clears it at each change of state.
    bool modified = false;
    bool changedSinceOpen = false;
    bool creating = false;

    QString filterText;
    bool filtered = false;
    TFilterOptions filterOptions;
    std::unique_ptr<TFilterExpression> filter;

    QString indexFieldNames;
    QString indexName;
    TIndexDefs indexDefs;
    // Empty means the natural order of the store. The keys hold column numbers, so they are built
    // after the fields exist and dropped when the data set closes.
    std::vector<SortKey> sort;

    // -1 means no peeking, and -2 a peek at a record number that does not exist, for which fields
    // read as empty.
    int peekRow = -1;  // the row the fields read instead of the current one

    bool readOnly = false;
    int disableCount = 0;
    // The state when the controls were first disabled. EnableControls compares it with the state
    // then reached to decide what the sources have to be told.
    TDataSetState disableState = dsInactive;
    bool layoutPending = false;
    std::vector<TDataSource*> sources;
    TParams params;

    void InvalidatePositions() { posValid = false; }
    // Turns a slot into a view position, or -1 when it is hidden, deleted or out of range. The map
    // is filled at the first call after a change: with the view {4, 1, 7}, posOf[1] is 2 and the
    // answer is 1. Whatever changes the view must call InvalidatePositions, or old positions are
    // returned.
    int PositionOf(int row) const
    {
        if (!posValid) {
            posOf.assign(static_cast<size_t>(store.SlotCount()), 0);
            for (size_t i = 0; i < view.size(); ++i)
                posOf[static_cast<size_t>(view[i])] = static_cast<int>(i) + 1;
            posValid = true;
        }
        if (row < 0 || row >= static_cast<int>(posOf.size()))
            return -1;
        return posOf[static_cast<size_t>(row)] - 1;
    }
    // A descending key turns the whole result round, so Nulls come last there. Rows equal in each
    // key give 0, and the stable sort in RebuildView leaves them in natural order.
    int CompareRows(int a, int b) const
    {
        for (const SortKey& k : sort) {
            int c = CompareCells(store.Column(k.col), k.type, a, b, k.ci);
            if (c != 0)
                return k.desc ? -c : c;
        }
        return 0;
    }
    bool Visible(int row) const { return !filtered || !filter || filter->Matches(store, row); }
    int CurrentRow() const { return cur >= 0 && cur < static_cast<int>(view.size()) ? view[static_cast<size_t>(cur)] : -1; }
};

TDataSet::TDataSet(QObject* owner) : QObject(owner), d(std::make_unique<Impl>()) {}

TDataSet::~TDataSet()
{
    DestroyingCleanup();
}

// Closes and detaches the data set without letting an exception out, since a destructor must not
// throw. A virtual call made from a base destructor runs the base version, so a derived class with
// closing steps of its own has to call this from its own destructor. A second call finds the data
// set closed and its sources gone.
void TDataSet::DestroyingCleanup()
{
    if (!d)
        return;
    // The handlers are dropped before Close, so that closing during destruction runs none of them.
    for (TDataSetNotifyEvent* e : {&BeforeOpen, &AfterOpen, &BeforeClose, &AfterClose, &BeforeInsert, &AfterInsert,
                                   &BeforeEdit, &AfterEdit, &BeforePost, &AfterPost, &BeforeCancel, &AfterCancel,
                                   &BeforeDelete, &AfterDelete, &BeforeScroll, &AfterScroll, &BeforeRefresh,
                                   &AfterRefresh, &OnNewRecord})
        *e = nullptr;
    if (Active()) {
        try {
            Close();
        } catch (const Exception& e) {
            MessageBoxes::Show({QStringLiteral("Errore"), e.Message(), MessageBoxes::Icon::Error,
                                {MessageBoxes::mrOk}, MessageBoxes::mrOk, nullptr});
        }
    }
    // Copied because a source that detaches may take itself out of d->sources while the loop runs.
    const std::vector<TDataSource*> sources = d->sources;
    for (TDataSource* s : sources)
        s->SetDataSet(nullptr);
}

// ---- opening and closing ---------------------------------------------------------------------------------------

bool TDataSet::Active() const { return d->state != dsInactive; }
TDataSetState TDataSet::State() const { return d->state; }

void TDataSet::CheckActive() const
{
    if (d->state == dsInactive)
        ThrowClosed();
}

// Opening fills the store, then makes the fields, then the filter and the sort keys. The last two
// look fields up by name, so this order has to stay. The state becomes dsBrowse after all of that
// has worked.
void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        DoEvent(BeforeOpen);
        try {
            InternalOpen();
            CreateFields();
            BindFilter();
            BuildSortSpec();
        } catch (...) {
            // A failed open is undone piece by piece. The state was not yet changed, so the data
            // set is still inactive and can be opened again. AfterOpen does not run.
            d->fields.clear();
            d->fieldIndex.clear();
            d->askedIndex.clear();
            d->fieldsGeneration = NextFieldsGeneration();
            d->filter.reset();
            d->sort.clear();
            d->store.Reset({});
            d->view.clear();
            d->InvalidatePositions();
            throw;
        }
        // Cleared after InternalOpen, so that filling the store does not count as a change by the
        // user.
        d->changedSinceOpen = false;
        RebuildView(-1);
        d->cur = d->view.empty() ? -1 : 0;
        d->bof = true;
        d->eof = d->view.empty();
        SetState(dsBrowse);
        DoEvent(AfterOpen);
        if (!IsEmpty())
            DoEvent(AfterScroll);
        return;
    }
    DoEvent(BeforeClose);
    if (d->state == dsEdit || d->state == dsInsert) {
        // An unposted record is dropped, as the class library does.
        ReleaseScratch();
        d->state = dsBrowse;
        d->modified = false;
    }
    // Called while the state is still active and fields, store and the changed flag are intact.
    // InternalClose comes after the sources have been told.
    BeforeInternalClose();
    // The sources are told that the data set is inactive before its fields are destroyed, which
    // gives them the chance to let go of field pointers.
    SetState(dsInactive);
    InternalClose();
    d->fields.clear();
    d->fieldIndex.clear();
    d->askedIndex.clear();
    d->fieldsGeneration = NextFieldsGeneration();
    d->filter.reset();
    d->sort.clear();
    d->store.Reset({});
    d->view.clear();
    d->InvalidatePositions();
    d->cur = -1;
    d->bof = d->eof = true;
    d->changedSinceOpen = false;
    DoEvent(AfterClose);
}

void TDataSet::InternalOpen()
{
    ResetStore();
}

void TDataSet::InternalClose() {}

// Opens a data set from its field definitions. The qualified call runs this class's own SetActive,
// whatever a derived class makes of it. The creating flag is true during that call alone, reset on
// success and on failure, and InternalOpen can ask for it through CreatingDataSet.
void TDataSet::CreateDataSet()
{
    if (Active())
        throw EDatabaseError(QString::fromLatin1(DBMessages::DataSetOpen));
    d->creating = true;
    try {
        TDataSet::SetActive(true);
    } catch (...) {
        d->creating = false;
        throw;
    }
    d->creating = false;
}

TRecordStore& TDataSet::MutableStore() { return d->store; }
bool TDataSet::CreatingDataSet() const { return d->creating; }
const TRecordStore& TDataSet::Store() const { return d->store; }
void TDataSet::ResetStore() { d->store.Reset(d->defs); }
bool TDataSet::ChangedSinceOpen() const { return d->changedSinceOpen; }
void TDataSet::SetChangedSinceOpen(bool changed) { d->changedSinceOpen = changed; }

void TDataSet::SetState(TDataSetState state)
{
    if (d->state == state)
        return;
    d->state = state;
    d->modified = false;
    // Sent after the new state is stored, so a source that asks for State gets the new one.
    // Setting the state it already has sends nothing and keeps the modified flag.
    DataEvent(deUpdateState);
}

void TDataSet::DoEvent(const TDataSetNotifyEvent& event)
{
    if (event)
        event(this);
}

// Makes one field for each definition, numbered like its store column. Names are indexed in lower
// case. If two names differ in case alone, the later one is found by name and the earlier one by
// index.
void TDataSet::CreateFields()
{
    d->fields.clear();
    d->fieldIndex.clear();
    d->askedIndex.clear();
    d->fieldsGeneration = NextFieldsGeneration();
    for (int i = 0; i < d->defs.Count(); ++i) {
        d->fields.push_back(CreateField(this, d->defs[i], i));
        d->fieldIndex.insert(d->defs[i].Name.toLower(), d->fields.back().get());
    }
}

// ---- fields -----------------------------------------------------------------------------------------------------

TFieldDefs& TDataSet::FieldDefs() { return d->defs; }
int TDataSet::FieldCount() const { return static_cast<int>(d->fields.size()); }
TField* TDataSet::Field(int index) const
{
    return index >= 0 && index < FieldCount() ? d->fields[static_cast<size_t>(index)].get() : nullptr;
}

// Lets a holder of field pointers notice that they are no longer good: the number changes at each
// open, failed open and close. MoveField leaves it alone, because the field objects survive a
// move.
quint64 TDataSet::FieldsGeneration() const { return d->fieldsGeneration; }

// Tries the caller's exact spelling first, then the trimmed lower-case name, and remembers the
// spelling if that succeeds. Names not found are not remembered. The result is null for an unknown
// name, where FieldByName raises.
TField* TDataSet::FindField(const QString& name) const
{
    if (TField* asked = d->askedIndex.value(name, nullptr))
        return asked;
    TField* field = d->fieldIndex.value(name.trimmed().toLower(), nullptr);
    if (field) {
        if (d->askedIndex.size() >= 256)  // spellings without end are not kept
            d->askedIndex.clear();
        d->askedIndex.insert(name, field);
    }
    return field;
}

// Changes the order of the fields and their m_index, not the columns of the store. The target
// counts after the field has been taken out: moving A to 2 in A, B, C, D gives B, C, A, D. The
// objects themselves stay where they are, so both name indexes remain good. A field of another
// data set is ignored.
void TDataSet::MoveField(TField* field, int index)
{
    auto& fields = d->fields;
    const auto from = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.get() == field; });
    if (from == fields.end())
        return;
    index = std::clamp(index, 0, FieldCount() - 1);
    std::unique_ptr<TField> moving = std::move(*from);
    fields.erase(from);
    fields.insert(fields.begin() + index, std::move(moving));
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->m_index = static_cast<int>(i);
    DataEvent(deLayoutChange);
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    throw EDatabaseError(QString::fromLatin1(DBMessages::FieldNotFound).arg(name));
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : d->fields)
        names.append(f->FieldName());
    return names;
}

// One name gives the plain value, several give an array in the order of the names. An unknown name
// raises through FieldByName.
QVariant TDataSet::FieldValues(const QString& names) const
{
    const QStringList list = SplitNames(names);
    if (list.size() == 1)
        return FieldByName(list.first())->AsVariant();
    QVariantList values;
    for (const QString& n : list)
        values.append(FieldByName(n)->AsVariant());
    return VarArrayOf(values);
}

// Makes the fields read another record without moving the cursor or telling anyone. The returned
// value must go to EndPeek, also when reading raises; handing it back is what lets peeks be
// nested.
int TDataSet::BeginPeek(int recNo)
{
    const int previous = d->peekRow;
    d->peekRow = recNo >= 1 && recNo <= static_cast<int>(d->view.size()) ? d->view[static_cast<size_t>(recNo - 1)] : -2;
    return previous;
}

void TDataSet::EndPeek(int previous) { d->peekRow = previous; }

// The bookmark of a record by its number in the view. A number outside 1 to RecordCount gives an
// invalid bookmark.
TBookmark TDataSet::BookmarkAt(int recNo) const
{
    if (recNo < 1 || recNo > static_cast<int>(d->view.size()))
        return {};
    return {d->view[static_cast<size_t>(recNo - 1)]};
}

int TDataSet::InsertPosition() const { return d->state == dsInsert ? d->insertPos : -1; }

// Chooses the row that a field reads: the peeked one, else the scratch row while editing or
// inserting, else the current one. With no such row the result is an invalid variant.
QVariant TDataSet::GetFieldData(int fieldIndex) const
{
    // A peek at the very record being edited falls through to the scratch row, so it shows the
    // values typed so far and not the stored ones.
    if (d->peekRow != -1 && !(d->state == dsEdit && d->peekRow == d->editRow)) {
        if (d->peekRow < 0)
            return {};
        return d->store.Column(fieldIndex).ValueAt(d->peekRow);
    }
    if (d->state == dsEdit || d->state == dsInsert)
        return d->store.Column(fieldIndex).ValueAt(d->scratch);
    const int row = d->CurrentRow();
    if (row < 0)
        return {};
    return d->store.Column(fieldIndex).ValueAt(row);
}

// The common path of the field setters; `write` stores the value in the column's kind. It changes
// the scratch row, so the stored record stays as it was until Post. The order is validation, then
// the modified flag, the notice to the sources, and OnChange last.
template <class Write>
void TDataSet::ChangeFieldData(TField* field, Write write)
{
    if (d->state != dsEdit && d->state != dsInsert)
        throw EDatabaseError(QString::fromLatin1(DBMessages::NotEditing));
    if (field->ReadOnly)
        throw EDatabaseError(QString::fromLatin1(DBMessages::FieldReadOnly).arg(field->DisplayName()));
    TColumnData& column = d->store.Column(field->Column());
    const int row = d->scratch;
    if (field->OnValidate) {
        // The handler reads the new value through the field; a refusal puts the old one back.
        const QVariant old = column.ValueAt(row);
        write(column, row);
        try {
            field->OnValidate(field);
        } catch (...) {
            column.SetValue(row, old);
            throw;
        }
    } else {
        write(column, row);
    }
    d->modified = true;
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
    if (field->OnChange)
        field->OnChange(field);
}

void TDataSet::SetFieldData(TField* field, const QVariant& value)
{
    ChangeFieldData(field, [&](TColumnData& column, int row) { column.SetValue(row, value); });
}

// Writes straight into the column where its kind allows, without a variant. Other kinds go through
// the conversion in SetValue.
void TDataSet::SetFieldInteger(TField* field, qint64 value)
{
    ChangeFieldData(field, [&](TColumnData& column, int row) {
        switch (column.Kind()) {
        case TStorageKind::Int32: column.SetInt32(row, static_cast<qint32>(value)); break;
        case TStorageKind::Int64: column.SetInt64(row, value); break;
        case TStorageKind::Bool: column.SetBool(row, value != 0); break;
        default: column.SetValue(row, static_cast<qlonglong>(value)); break;
        }
    });
}

void TDataSet::SetFieldFloat(TField* field, double value)
{
    ChangeFieldData(field, [&](TColumnData& column, int row) {
        if (column.Kind() == TStorageKind::Double)
            column.SetDouble(row, value);
        else
            column.SetValue(row, value);
    });
}

void TDataSet::SetFieldText(TField* field, const QString& value)
{
    ChangeFieldData(field, [&](TColumnData& column, int row) {
        if (column.Kind() == TStorageKind::Text)
            column.SetText(row, value);
        else
            column.SetValue(row, value);
    });
}

// ---- moves ------------------------------------------------------------------------------------------------------

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    d->cur = d->view.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->view.empty();
    DataEvent(deDataSetChange);
    DoEvent(AfterScroll);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    // For an empty view this gives 0 - 1 = -1, the value for no record.
    d->cur = static_cast<int>(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.empty();
    DataEvent(deDataSetChange);
    DoEvent(AfterScroll);
}

// Returns the distance really moved, which can be shorter than asked. In a view of 5 with the
// cursor at position 3, MoveBy(4) aims at 7, stops at 4, sets eof and returns 1.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (distance == 0)
        return 0;
    DoEvent(BeforeScroll);
    if ((distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    // Cleared first, then set again only if the target lies beyond an end. A loop that runs until
    // Eof therefore sees the last record before it stops: arriving there leaves eof false, and the
    // next step sets it.
    d->bof = d->eof = false;
    const int size = static_cast<int>(d->view.size());
    // Computed in 64 bits, so a very large distance cannot overflow before it is limited to the
    // view.
    qint64 target = static_cast<qint64>(d->cur) + distance;
    if (target >= size) {
        target = size - 1;
        d->eof = true;
    }
    if (target < 0) {
        target = size == 0 ? -1 : 0;
        d->bof = true;
    }
    const int moved = static_cast<int>(target) - d->cur;
    d->cur = static_cast<int>(target);
    if (moved != 0)
        DataEvent(deDataSetScroll, moved);
    DoEvent(AfterScroll);
    return moved;
}

bool TDataSet::Bof() const { return d->bof; }
bool TDataSet::Eof() const { return d->eof; }
// A record being inserted counts, although it is not in the view yet.
bool TDataSet::IsEmpty() const { return d->view.empty() && d->state != dsInsert; }

// Counted from 1. A record being inserted has no number yet and gives -1, as does an empty view.
int TDataSet::RecNo() const
{
    if (d->state == dsInsert || d->cur < 0)
        return -1;
    return d->cur + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (d->view.empty())
        return;
    // Numbers out of range go to the nearest record: 0 becomes the first, 99 in a view of 10 the
    // tenth. If that is already the current one, no event is sent.
    const int target = std::clamp(recNo, 1, static_cast<int>(d->view.size())) - 1;
    if (target == d->cur)
        return;
    DoEvent(BeforeScroll);
    d->cur = target;
    d->bof = d->eof = false;
    DataEvent(deDataSetChange);
    DoEvent(AfterScroll);
}

int TDataSet::RecordCount() const { return static_cast<int>(d->view.size()); }

// ---- editing ----------------------------------------------------------------------------------------------------

bool TDataSet::ReadOnly() const { return d->readOnly; }
void TDataSet::SetReadOnly(bool readOnly)
{
    if (d->readOnly == readOnly)
        return;
    // A record being edited is posted or cancelled while writing is still allowed.
    if (readOnly && Active())
        CheckBrowseMode();
    d->readOnly = readOnly;
    if (Active())
        DataEvent(deDataSetChange);
}

bool TDataSet::CanModify() const { return Active() && !d->readOnly; }
bool TDataSet::Modified() const { return d->modified; }

void TDataSet::UpdateRecord()
{
    if (d->state != dsEdit && d->state != dsInsert)
        throw EDatabaseError(QString::fromLatin1(DBMessages::NotEditing));
    DataEvent(deUpdateRecord);
}

// Ends an edit or insert before anything moves the cursor or rebuilds the view. If Post raises,
// because a required field is empty or a handler refuses, the exception stops the caller too, and
// the record stays in editing.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (d->state == dsEdit || d->state == dsInsert) {
        // Must come before the test: a source may hand over a typed value here, and that is what
        // sets the modified flag.
        UpdateRecord();
        if (d->modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::BeginInsertAppend(bool append)
{
    CheckActive();
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(QString::fromLatin1(DBMessages::DataSetReadOnly));
    DoEvent(BeforeInsert);
    DoEvent(BeforeScroll);
    // Allocated after the Before events, so a handler that raises leaves no slot behind. The new
    // slot is neither in the view nor in the natural order, so it is reached through scratch alone
    // until it is posted.
    d->scratch = d->store.AllocateRow();
    // Insert into an empty view has no record to go before, so it is treated as an append. The
    // position is taken after the events, because a handler may have moved the cursor.
    d->appending = append || d->cur < 0;
    d->insertPos = d->appending ? static_cast<int>(d->view.size()) : d->cur;
    d->editRow = -1;
    d->bof = d->eof = false;
    // The state has to change before the defaults are written, since ChangeFieldData accepts
    // values in dsEdit and dsInsert alone.
    SetState(dsInsert);
    try {
        ApplyDefaults();
        DoEvent(OnNewRecord);
    } catch (...) {
        // A refused default or an exception from OnNewRecord undoes the insert. The cursor was not
        // moved, so the former record is current again.
        ReleaseScratch();
        d->state = dsBrowse;
        d->modified = false;
        DataEvent(deUpdateState);
        d->eof = d->view.empty();
        d->bof = d->view.empty();
        DataEvent(deDataSetChange);
        throw;
    }
    // Defaults and values set by OnNewRecord do not count as changes. A new record that nobody
    // touches is cancelled by the next move and not posted.
    d->modified = false;
    DataEvent(deDataSetChange);
    DoEvent(AfterInsert);
    DoEvent(AfterScroll);
}

void TDataSet::Append() { BeginInsertAppend(true); }
void TDataSet::Insert() { BeginInsertAppend(false); }

// Turns each field's default text into a value: 'it''s' in quotes becomes the text it's, TRUE and
// FALSE a Boolean, 42 an integer, 1.5 a double, and anything else is taken as plain text. An empty
// default or NULL leaves the field as it is.
void TDataSet::ApplyDefaults()
{
    for (const auto& f : d->fields) {
        if (f->DefaultExpression.isEmpty())
            continue;
        const QString expr = f->DefaultExpression.trimmed();
        if (expr.isEmpty() || expr.compare(u"NULL", Qt::CaseInsensitive) == 0)
            continue;
        QVariant value;
        // The length test keeps a single quote character, which both starts and ends with itself,
        // from being taken for a quoted text.
        if (expr.size() >= 2 && (expr.startsWith(u'\'') || expr.startsWith(u'"')) && expr.endsWith(expr[0])) {
            QString text = expr.mid(1, expr.size() - 2);
            text.replace(QString(2, expr[0]), QString(expr[0]));
            value = text;
        } else if (expr.compare(u"TRUE", Qt::CaseInsensitive) == 0 || expr.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
            value = expr.compare(u"TRUE", Qt::CaseInsensitive) == 0;
        } else {
            bool ok = false;
            const qlonglong i = expr.toLongLong(&ok);
            if (ok)
                value = i;
            else {
                const double dv = expr.toDouble(&ok);
                value = ok ? QVariant(dv) : QVariant(expr);
            }
        }
        const bool ro = f->ReadOnly;
        // A read-only field may have a default, but ChangeFieldData would refuse it. The flag is
        // lifted for this one write and put back on success and on failure.
        f->ReadOnly = false;
        try {
            f->SetAsVariant(value);
        } catch (...) {
            f->ReadOnly = ro;
            throw;
        }
        f->ReadOnly = ro;
    }
}

// Calling it while a record is edited or inserted changes nothing. On an empty view it starts an
// insert, so a caller may find dsInsert afterwards and not dsEdit.
void TDataSet::Edit()
{
    if (d->state == dsEdit || d->state == dsInsert)
        return;
    CheckActive();
    if (d->view.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(QString::fromLatin1(DBMessages::DataSetReadOnly));
    DoEvent(BeforeEdit);
    // Read after BeforeEdit, whose handler may move the cursor. Post copies the scratch row back
    // to this slot.
    d->editRow = d->CurrentRow();
    d->scratch = d->store.AllocateRow();
    d->store.CopyRow(d->scratch, d->editRow);
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoEvent(AfterEdit);
}

// Collects the last input of the sources, checks the required fields, puts the row in place and
// returns to browsing. Whatever raises before the row is placed leaves the scratch row and the
// state as they are, so the user can correct the record and post again.
void TDataSet::Post()
{
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    UpdateRecord();
    DataEvent(deCheckBrowseMode);
    DoEvent(BeforePost);
    // Checked after BeforePost, so that its handler can still fill fields. Read-only fields are
    // exempt, since the user could not fill them.
    for (const auto& f : d->fields) {
        if (f->Required && !f->ReadOnly && d->store.Column(f->Column()).IsNull(d->scratch)) {
            f->FocusControl();
            throw EDatabaseError(QString::fromLatin1(DBMessages::FieldRequired).arg(f->DisplayName()));
        }
    }
    const bool isNew = d->state == dsInsert;
    int row = d->editRow;
    if (isNew) {
        row = d->scratch;
        // The slot now belongs to the table. Forgetting it here keeps a later ReleaseScratch from
        // freeing or deleting the posted record.
        d->scratch = -1;
    } else {
        d->store.CopyRow(row, d->scratch);
        ReleaseScratch();
    }
    PlacePostedRow(row, isNew);
    d->changedSinceOpen = true;
    d->editRow = -1;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoEvent(AfterPost);
}

void TDataSet::ReleaseScratch()
{
    if (d->scratch < 0)
        return;
    // Nothing is allocated while a record is edited, so the slot is the last one; were it not, it stays unused.
    if (d->scratch == d->store.SlotCount() - 1)
        d->store.FreeLastRow();
    else
        d->store.MarkDeleted(d->scratch);
    d->scratch = -1;
}

// Puts a posted row into the view where filter and sort want it, and makes it current. A new row
// also gets its place in the natural order; an edited one keeps the place it has there.
void TDataSet::PlacePostedRow(int row, bool isNew)
{
    TColumnArray<int>& order = d->store.Order();
    int oldPos = d->cur;
    if (isNew) {
        // Natural order: at the end when appending, else before the record that was current.
        const int before = d->appending ? -1 : (d->insertPos < static_cast<int>(d->view.size()) ? d->view[static_cast<size_t>(d->insertPos)] : -1);
        auto it = before < 0 ? order.end() : std::find(order.begin(), order.end(), before);
        order.insert(it, row);
        oldPos = d->insertPos;
    } else if (d->cur >= 0) {
        // The edited row is taken out first: its keys may have changed, and the search below needs
        // a view that is in order.
        d->view.erase(d->view.begin() + d->cur);
    }
    d->InvalidatePositions();
    if (!d->Visible(row)) {
        // The filter hides the posted record, so the cursor goes to the one that took its place,
        // or to the last. If position 4 of 5 drops out, min(4, 3) gives 3; if nothing is left, the
        // result is -1.
        d->cur = std::min(oldPos, static_cast<int>(d->view.size()) - 1);
        d->bof = d->eof = d->view.empty();
        return;
    }
    int pos;
    if (!d->sort.empty()) {
        // upper_bound puts the row after those with equal keys. A later RebuildView orders equal
        // rows by their natural order, so the row can then move among them.
        auto it = std::upper_bound(d->view.begin(), d->view.end(), row,
                                   [this](int a, int b) { return d->CompareRows(a, b) < 0; });
        pos = static_cast<int>(it - d->view.begin());
    } else {
        pos = std::clamp(oldPos, 0, static_cast<int>(d->view.size()));
    }
    d->view.insert(d->view.begin() + pos, row);
    d->cur = pos;
    d->bof = d->eof = false;
}

void TDataSet::Cancel()
{
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    const bool scroll = d->state == dsInsert;
    if (scroll)
        DoEvent(BeforeScroll);
    DoEvent(BeforeCancel);
    // Dropping the scratch row is enough to undo an edit, because the stored row was not touched.
    ReleaseScratch();
    d->editRow = -1;
    if (scroll) {
        d->bof = d->view.empty();
        d->eof = d->view.empty();
    }
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoEvent(AfterCancel);
    if (scroll)
        DoEvent(AfterScroll);
}

// During an insert there is no stored record to delete, so the insert is cancelled. During an edit
// the stored record is deleted and its scratch copy dropped.
void TDataSet::Delete()
{
    CheckActive();
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    if (d->view.empty())
        throw EDatabaseError(QString::fromLatin1(DBMessages::DataSetEmpty));
    if (!CanModify())
        throw EDatabaseError(QString::fromLatin1(DBMessages::DataSetReadOnly));
    DataEvent(deCheckBrowseMode);
    DoEvent(BeforeDelete);
    DoEvent(BeforeScroll);
    const int row = d->CurrentRow();
    // Deleted rows keep their slot and their place in the natural order; writing skips them.
    d->store.MarkDeleted(row);
    // Has to be known before the erase. Deleting the last record moves the cursor to the new last
    // one and sets eof, so a loop that deletes until Eof comes to an end.
    const bool wasLast = d->cur == static_cast<int>(d->view.size()) - 1;
    d->view.erase(d->view.begin() + d->cur);
    d->InvalidatePositions();
    if (d->view.empty()) {
        d->cur = -1;
        d->bof = d->eof = true;
    } else {
        d->cur = std::min(d->cur, static_cast<int>(d->view.size()) - 1);
        d->bof = false;
        d->eof = wasLast;
    }
    ReleaseScratch();
    d->editRow = -1;
    d->changedSinceOpen = true;
    if (d->state != dsBrowse)
        SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoEvent(AfterDelete);
    DoEvent(AfterScroll);
}

// Filters and sorts the stored rows anew and keeps the current record if it is still visible.
// Nothing is loaded again here.
void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    DoEvent(BeforeRefresh);
    RebuildView(d->CurrentRow());
    DataEvent(deDataSetChange);
    DoEvent(AfterRefresh);
}

// ---- views: filter and sort ---------------------------------------------------------------------------------------

void TDataSet::BindFilter()
{
    d->filter.reset();
    if (d->filterText.trimmed().isEmpty())
        return;
    d->filter = TFilterExpression::Compile(
        d->filterText,
        [this](const QString& name, TFilterExpression::Column& column) {
            const TField* f = FindField(name);
            if (!f)
                return false;
            column.index = f->Column();
            column.type = f->DataType();
            return true;
        },
        d->filterOptions);
}

// Field names given directly win over an index name. The keys are collected apart and stored at
// the end, so an unknown field or index leaves the former sort order in force.
void TDataSet::BuildSortSpec()
{
    std::vector<SortKey> keys;
    QString fields, desc, caseIns;
    TIndexOptions options;
    if (!d->indexFieldNames.trimmed().isEmpty()) {
        fields = d->indexFieldNames;
    } else if (!d->indexName.isEmpty()) {
        const TIndexDef* def = d->indexDefs.Find(d->indexName);
        if (!def) {
            // This name needs no definition: it leaves the list of fields empty, which means
            // natural order.
            if (d->indexName.compare(u"DEFAULT_ORDER", Qt::CaseInsensitive) != 0)
                throw EDatabaseError(QString::fromLatin1(DBMessages::IndexNotFound).arg(d->indexName));
        } else {
            fields = def->Fields;
            desc = def->DescFields;
            caseIns = def->CaseInsFields;
            options = def->Options;
        }
    }
    for (const QString& name : SplitNames(fields)) {
        const TField* f = FieldByName(name);
        SortKey k;
        k.col = f->Column();
        k.type = f->DataType();
        // An option of the index holds for each of its fields, the lists for the fields they name.
        // Fields "A;B" with DescFields "B" sorts A upwards and, within equal A, B downwards.
        k.desc = options.testFlag(ixDescending) || ListHas(desc, name);
        k.ci = options.testFlag(ixCaseInsensitive) || ListHas(caseIns, name);
        keys.push_back(k);
    }
    d->sort = std::move(keys);
}

// Lists the rows that are not deleted and pass the filter, then sorts them. It sends no event, so
// the caller has to tell the sources. The cursor goes to keepRow if that is visible, else stays
// near its old position; -1 asks for no row.
void TDataSet::RebuildView(int keepRow)
{
    const int oldCur = d->cur;
    d->view.truncate(0);  // its block kept for the rows coming back
    const TColumnArray<int>& order = d->store.Order();
    d->view.reserve(order.size());
    const bool filtering = d->filtered && d->filter;
    for (int row : order) {
        if (d->store.IsDeleted(row))
            continue;
        if (filtering && !d->filter->Matches(d->store, row))
            continue;
        d->view.push_back(row);
    }
    if (!d->sort.empty())
        std::stable_sort(d->view.begin(), d->view.end(), [this](int a, int b) { return d->CompareRows(a, b) < 0; });
    d->InvalidatePositions();
    const int size = static_cast<int>(d->view.size());
    const int pos = keepRow >= 0 ? d->PositionOf(keepRow) : -1;
    // The old position is limited to the new view: 7 in a view that shrank to 3 becomes 2. In an
    // empty view the inner maximum is 0 and the result -1.
    d->cur = pos >= 0 ? pos : std::min(std::max(oldCur, 0), size - 1);
    d->bof = d->eof = size == 0;
}

QString TDataSet::Filter() const { return d->filterText; }

void TDataSet::SetFilter(const QString& filter)
{
    if (filter == d->filterText)
        return;
    if (Active() && d->filtered) {
        CheckBrowseMode();
        const QString old = d->filterText;
        // The view still shows the old filter while the new one is compiled. If that fails, the
        // old text is put back and compiled again, so text, filter and view keep agreeing.
        d->filterText = filter;
        try {
            BindFilter();
        } catch (...) {
            d->filterText = old;
            BindFilter();
            throw;
        }
        RebuildView(-1);
        First();
        return;
    }
    d->filterText = filter;
    if (Active())
        BindFilter();
}

bool TDataSet::Filtered() const { return d->filtered; }

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == d->filtered)
        return;
    // Done before the flag changes, so a record being edited is still posted under the old
    // visibility.
    if (Active())
        CheckBrowseMode();
    d->filtered = filtered;
    if (Active()) {
        RebuildView(-1);
        First();
    }
}

TFilterOptions TDataSet::FilterOptions() const { return d->filterOptions; }

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == d->filterOptions)
        return;
    d->filterOptions = options;
    if (Active()) {
        CheckBrowseMode();
        BindFilter();
        if (d->filtered) {
            RebuildView(-1);
            First();
        }
    }
}

QString TDataSet::IndexFieldNames() const { return d->indexFieldNames; }

void TDataSet::SetIndexFieldNames(const QString& names) { SetOrder(names, QString()); }

QString TDataSet::IndexName() const { return d->indexName; }

void TDataSet::SetIndexName(const QString& name) { SetOrder(QString(), name); }

// Each of the two settings clears the other. On a closed data set the names are merely stored and
// get checked at the next open. On an open one, names that cannot be resolved bring back the
// former order before the exception goes on.
void TDataSet::SetOrder(const QString& fieldNames, const QString& indexName)
{
    const QString oldFields = d->indexFieldNames, oldName = d->indexName;
    d->indexFieldNames = fieldNames;
    d->indexName = indexName;
    if (!Active())
        return;
    CheckBrowseMode();
    try {
        BuildSortSpec();
    } catch (...) {
        d->indexFieldNames = oldFields;
        d->indexName = oldName;
        BuildSortSpec();
        throw;
    }
    // The same record stays current, though its position changes with the order.
    RebuildView(d->CurrentRow());
    d->bof = d->eof = d->view.empty();
    DataEvent(deDataSetChange);
}

TIndexDefs& TDataSet::IndexDefs() { return d->indexDefs; }

// ---- search -----------------------------------------------------------------------------------------------------

int TDataSet::FindRecord(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) const
{
    // Returns a view position and leaves the cursor alone, so Locate and Lookup can each decide
    // what to do with it. Hidden records are not found. With several fields the number of values
    // has to agree, or it raises.
    CheckActive();
    const QStringList names = SplitNames(keyFields);
    if (names.isEmpty())
        throw EDatabaseError(QString::fromLatin1(DBMessages::FieldNotFound).arg(keyFields));
    QVariantList values;
    // For a single field the value may come plain or as an array of one. An empty array gives an
    // invalid variant, which searches for Null.
    if (names.size() == 1)
        values.append(VarIsArray(keyValues) || keyValues.metaType().id() == QMetaType::QVariantList
                          ? keyValues.toList().value(0)
                          : keyValues);
    else
        values = keyValues.toList();
    if (values.size() != names.size())
        throw EDatabaseError(QStringLiteral("Locate: %1 key values for %2 fields").arg(values.size()).arg(names.size()));
    std::vector<Probe> probes;
    for (int i = 0; i < names.size(); ++i) {
        probes.push_back(MakeProbe(FieldByName(names[i]), values[i], options));
        if (probes.back().impossible)
            return -1;
    }
    const auto& view = d->view;
    const TRecordStore& store = d->store;

    // With a sort order that starts with the key fields, a binary search finds the first match.
    bool indexed = d->sort.size() >= probes.size();
    std::vector<const Probe*> ordered;
    for (size_t k = 0; indexed && k < probes.size(); ++k) {
        const SortKey& key = d->sort[k];
        auto it = std::find_if(probes.begin(), probes.end(), [&](const Probe& p) { return p.col == key.col; });
        // The leading sort keys must be the key fields, in whatever order the caller named them: a
        // sort by A;B serves a search for B;A. A text key sorted with another case rule does not
        // serve, because the rows would lie in another order than the search expects.
        if (it == probes.end() || (StorageKindOf(it->type) == TStorageKind::Text && !IsBcd(it->type) && it->ci != key.ci))
            indexed = false;
        else
            ordered.push_back(&*it);
    }
    if (indexed) {
        auto cmp = [&](int row) {
            // The probes are compared in the order of the sort keys, with descending keys turned
            // round as in CompareRows.
            for (size_t k = 0; k < ordered.size(); ++k) {
                int c = CompareToProbe(store.Column(ordered[k]->col), row, *ordered[k]);
                if (c != 0)
                    return d->sort[k].desc ? -c : c;
            }
            return 0;
        };
        auto it = std::partition_point(view.begin(), view.end(), [&](int row) { return cmp(row) < 0; });
        if (it != view.end() && cmp(*it) == 0)
            return static_cast<int>(it - view.begin());
        return -1;
    }
    for (size_t i = 0; i < view.size(); ++i) {
        const int row = view[i];
        bool all = true;
        for (const Probe& p : probes) {
            if (!Matches(store.Column(p.col), row, p)) {
                all = false;
                break;
            }
        }
        if (all)
            return static_cast<int>(i);
    }
    return -1;
}

// Without a match the cursor stays and the result is false, but a record being edited has been
// settled by then.
bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const int pos = FindRecord(keyFields, keyValues, options);
    if (pos < 0)
        return false;
    DoEvent(BeforeScroll);
    d->cur = pos;
    d->bof = d->eof = false;
    DataEvent(deDataSetChange);
    DoEvent(AfterScroll);
    return true;
}

// Reads fields of the matching record without leaving the current one. The cursor is moved for the
// reading alone, with no event sent, and is put back if an unknown result field raises. Leaving
// edit mode first matters, as the fields would otherwise read the scratch row. No match gives
// Null.
QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckBrowseMode();
    const int pos = FindRecord(keyFields, keyValues, {});
    if (pos < 0)
        return VarNull();
    const int saved = d->cur;
    d->cur = pos;
    QVariant result;
    try {
        result = FieldValues(resultFields);
    } catch (...) {
        d->cur = saved;
        throw;
    }
    d->cur = saved;
    return result;
}

// ---- bookmarks --------------------------------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    if (d->state == dsInsert)
        return {};
    return {d->state == dsEdit ? d->editRow : d->CurrentRow()};
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    // A record that the filter hides counts as invalid too, because the cursor could not be put on
    // it. The range is tested before IsDeleted is asked about the slot.
    return Active() && bookmark.IsValid() && bookmark.row < d->store.SlotCount() && !d->store.IsDeleted(bookmark.row)
           && d->PositionOf(bookmark.row) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        throw EDatabaseError(QString::fromLatin1(DBMessages::RecordNotFound));
    DoEvent(BeforeScroll);
    d->cur = d->PositionOf(bookmark.row);
    d->bof = d->eof = false;
    DataEvent(deDataSetChange);
    DoEvent(AfterScroll);
}

// Compares by place in the view when both records are visible, otherwise by slot number. An
// invalid bookmark comes before a valid one, and two invalid ones are equal.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    if (!a.IsValid() || !b.IsValid())
        return a.IsValid() == b.IsValid() ? 0 : (a.IsValid() ? 1 : -1);
    const int pa = d->PositionOf(a.row), pb = d->PositionOf(b.row);
    if (pa >= 0 && pb >= 0)
        return Cmp3(pa, pb);
    return Cmp3(a.row, b.row);
}

// ---- controls and notifications -----------------------------------------------------------------------------------

void TDataSet::DisableControls()
{
    if (d->disableCount == 0) {
        d->disableState = d->state;
        d->layoutPending = false;
    }
    ++d->disableCount;
}

void TDataSet::EnableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount > 0)
        return;
    if (d->disableState != d->state)
        DataEvent(deUpdateState);
    // One event stands for all those held back. It is sent if the data set was open at both ends.
    // Closing and opening in between leaves the state equal but has set layoutPending, so the
    // sources are told of a new layout.
    if (d->disableState != dsInactive && d->state != dsInactive)
        DataEvent(d->layoutPending ? deLayoutChange : deDataSetChange);
}

bool TDataSet::ControlsDisabled() const { return d->disableCount > 0; }

// Every notice to the sources passes here. What `info` holds depends on the event: the distance
// for deDataSetScroll, the field's address for deFieldChange. While controls are disabled the
// event is dropped, and only the need for a new layout is remembered.
void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    if (d->disableCount > 0) {
        if (event == deLayoutChange || (event == deUpdateState && d->state == dsInactive))
            d->layoutPending = true;
        return;
    }
    if (!d->sources.empty())
        TellSources(d->sources, event, info);
}

// A source added twice is kept once, so it gets each event once. The list holds plain pointers and
// does not own the sources.
void TDataSet::AddDataSource(TDataSource* source)
{
    if (std::find(d->sources.begin(), d->sources.end(), source) == d->sources.end())
        d->sources.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    d->sources.erase(std::remove(d->sources.begin(), d->sources.end(), source), d->sources.end());
}

TParams& TDataSet::Params() { return d->params; }

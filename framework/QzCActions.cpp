/*
 * Decides when each record command is enabled and runs it through the framework data source.
 * UpdateTarget casts the target, then combines the action's own lock with the source's edit state
 * and, where needed, the cursor position or the row's condition. ExecuteTarget casts again and
 * calls the matching operation on the source, without repeating the enabling tests. Insert and
 * edit also pass their lock on to the source and move the focus once the operation has returned.
 */
#include "framework/QzCActions.h"

#include "framework/QzCDB.h"
#include "framework/QzUForms.h"
#include "framework/QzUMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/DataSet.h"

namespace QzActions {

TQzDataSource* Source(QObject* target)
{
    // The cast also gives null for a null target, so that ends in the same exception as a target
    // of another type.
    auto* source = dynamic_cast<TQzDataSource*>(target);
    if (!source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return source;
}

// A null source, a disabled one, or one without a data set gives false instead of an error. A true
// result therefore guarantees a non-null, open data set, which the callers rely on when they
// dereference it further along the same && chain.
bool SourceStateIn(const TQzDataSource* source, std::initializer_list<quint8> states)
{
    if (!source || !source->Enabled())
        return false;
    if (std::find(states.begin(), states.end(), source->EditState()) == states.end())
        return false;
    const TDataSet* dataSet = source->DataSet();
    return dataSet && dataSet->Active() && !dataSet->ControlsDisabled();
}

// Needs a non-null data set, so it has to come after SourceStateIn in a condition.
bool NotEmpty(const TDataSet* dataSet) { return !(dataSet->Bof() && dataSet->Eof()); }

void ShowError(const std::exception& error) { QzShowException(error); }

}  // namespace QzActions

namespace {

using QzActions::NotEmpty;
using QzActions::Source;
using QzActions::SourceStateIn;

bool CanModify(const TQzDataSource* source) { return source->DataSet()->CanModify(); }

bool RowNotLocked(const TQzDataSource* source) { return !QzIsRowLocked(source->DataSet()); }

// Browse, not empty, modifiable and the row not locked: what editing, deleting, trashing and disabling need.
bool CanChangeRow(const TQzDataSource* source)
{
    // SourceStateIn must stay first: the other three tests use the data set without a null check,
    // and short-circuiting keeps them from running when there is none.
    return SourceStateIn(source, {esBrowse}) && NotEmpty(source->DataSet()) && CanModify(source)
           && RowNotLocked(source);
}

// Throws when the data set is missing or of another class, so the callers can use the result
// unchecked.
TQzQueryCollection* Collection(TQzDataSource* source)
{
    auto* collection = qobject_cast<TQzQueryCollection*>(source->DataSet());
    if (!collection)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return collection;
}

// The focus goes to the control that the data source names for a new or edited record.
void FocusFirst(const TQzDataSource* source) { FocusFirstControl(source->FirstControl()); }

}  // namespace

// ---- moves (the platform's move runs them)

void TQzDataSetFirst::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    // Moving back needs a row before the cursor, hence the Bof test here and in prior; next and
    // last test Eof instead. On an empty set, where both flags hold, all four moves are disabled.
    setEnabled(!m_locked && SourceStateIn(s, {esBrowse}) && !s->DataSet()->Bof());
}

void TQzDataSetPrior::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    setEnabled(!m_locked && SourceStateIn(s, {esBrowse}) && !s->DataSet()->Bof());
}

void TQzDataSetNext::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    setEnabled(!m_locked && SourceStateIn(s, {esBrowse}) && !s->DataSet()->Eof());
}

void TQzDataSetLast::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    setEnabled(!m_locked && SourceStateIn(s, {esBrowse}) && !s->DataSet()->Eof());
}

// ---- insert and edit (their locks reach the data source)

void TQzDataSetInsert::LockChanged(bool locked)
{
    // With no data source, or one of another class, the lock stays on the action alone; unlike
    // Source, this cast does not throw.
    if (auto* source = qobject_cast<TQzDataSource*>(DataSource()))
        source->SetInsertLocked(locked);
}

void TQzDataSetInsert::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    // Inserting needs no current row, so neither emptiness nor a row lock is tested, and an empty
    // data set can still take its first record.
    setEnabled(!m_locked && SourceStateIn(s, {esBrowse}) && CanModify(s));
}

void TQzDataSetInsert::ExecuteTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    // The focus moves only after Insert returns; if it throws, the focus stays where it was.
    s->Insert();
    FocusFirst(s);
}

void TQzDataSetEdit::LockChanged(bool locked)
{
    if (auto* source = qobject_cast<TQzDataSource*>(DataSource()))
        source->SetEditLocked(locked);
}

void TQzDataSetEdit::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    setEnabled(!m_locked && CanChangeRow(s));
}

void TQzDataSetEdit::ExecuteTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    s->Edit();
    FocusFirst(s);
}

// ---- delete, post, cancel, refresh

void TQzDataSetDelete::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    setEnabled(!m_locked && CanChangeRow(s));
}

void TQzDataSetDelete::ExecuteTarget(QObject* target) { Source(target)->Delete(); }

void TQzDataSetPost::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    // Post and cancel apply only while a record is being inserted or edited, the reverse of the
    // esBrowse state the other commands ask for.
    setEnabled(!m_locked && SourceStateIn(s, {esInsert, esEdit}));
}

void TQzDataSetPost::ExecuteTarget(QObject* target) { Source(target)->Post(); }

void TQzDataSetCancel::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    setEnabled(!m_locked && SourceStateIn(s, {esInsert, esEdit}));
}

void TQzDataSetCancel::ExecuteTarget(QObject* target) { Source(target)->Cancel(); }

void TQzDataSetRefresh::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    setEnabled(!m_locked && SourceStateIn(s, {esBrowse}));
}

void TQzDataSetRefresh::ExecuteTarget(QObject* target) { Source(target)->Refresh(); }

// ---- trash and validity

void TQzDataSetTrash::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    // The class test keeps the command disabled on data sets for which Collection would throw in
    // ExecuteTarget.
    setEnabled(!m_locked && CanChangeRow(s) && qobject_cast<TQzQueryCollection*>(s->DataSet()));
}

void TQzDataSetTrash::ExecuteTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    TQzQueryCollection* collection = Collection(s);
    if (!collection->HasTrashColumn())
        return;
    // One command works both ways: the row's present state picks the direction, so running it
    // twice asks for the trash and then for the return.
    if (collection->IsTrashed())
        s->Untrash();
    else
        s->Trash();
}

void TQzDataSetDisable::UpdateTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    setEnabled(!m_locked && CanChangeRow(s) && qobject_cast<TQzQueryCollection*>(s->DataSet()));
}

void TQzDataSetDisable::ExecuteTarget(QObject* target)
{
    TQzDataSource* s = Source(target);
    TQzQueryCollection* collection = Collection(s);
    // Without the column there is no validity to change, so the command ends before IsDisabled is
    // asked.
    if (!collection->HasDisableColumn())
        return;
    if (collection->IsDisabled())
        s->Enable();
    else
        s->Disable();
}

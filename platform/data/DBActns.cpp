/*
 * Turns user commands into calls on the data set behind a data source, and keeps the enabled state
 * of each action in step with that data set. News arrives on two roads, the data link's callbacks
 * and the source's OwnStateChanged signal; both end in Update, which asks HandlesTarget and then
 * UpdateTarget. A click goes through Triggered to Execute, which runs ExecuteTarget and then
 * updates once more. The concrete commands differ in the condition they test and in the data-set
 * method they call.
 */
#include "platform/data/DBActns.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QGuiApplication>

// Every notification of the data source makes the action look at its target again.
class TDataSetAction::Link : public TDataLink {
public:
    explicit Link(TDataSetAction* action) : m_action(action) {}

protected:
    void ActiveChanged() override { m_action->Update(); }
    void DataSetChanged() override { m_action->Update(); }
    void DataSetScrolled(int) override { m_action->Update(); }
    void EditingChanged() override { m_action->Update(); }
    void LayoutChanged() override { m_action->Update(); }
    void RecordChanged(TField*) override { m_action->Update(); }

private:
    TDataSetAction* m_action;
};

TDataSetAction::TDataSetAction(QObject* owner) : QAction(owner), m_link(std::make_unique<Link>(this))
{
    // QAction starts enabled; with no data source yet there is nothing to act on.
    setEnabled(false);
    connect(this, &QAction::triggered, this, [this] { Triggered(); });
}

TDataSetAction::~TDataSetAction()
{
    // The link leaves the data source before the action's own parts go.
    m_link.reset();
}

void TDataSetAction::SetDataSource(TDataSource* source)
{
    // The old source is disconnected first, or it would go on driving Update after being replaced.
    // Setting the same source twice therefore leaves one connection, not two. A source destroyed
    // meanwhile reads as null through the QPointer and is skipped.
    if (m_dataSource)
        disconnect(m_dataSource, &TDataSource::OwnStateChanged, this, nullptr);
    m_dataSource = source;
    m_link->SetDataSource(source);
    if (source)
        connect(source, &TDataSource::OwnStateChanged, this, [this] { Update(); });
    Update();
}

TDataSet* TDataSetAction::GetDataSet(QObject* target)
{
    // The cast gives null for a null target as well as for an object of another class, so callers
    // need no test of their own.
    const auto* source = qobject_cast<TDataSource*>(target);
    return source ? source->DataSet() : nullptr;
}

bool TDataSetAction::HandlesTarget(QObject* target) const
{
    // Once a source is set, only that one is accepted; before that, a data source passes if it has
    // a data set.
    return target && (!m_dataSource || target == m_dataSource) && GetDataSet(target);
}

void TDataSetAction::UpdateTarget(QObject* target)
{
    const TDataSet* dataSet = GetDataSet(target);
    setEnabled(dataSet && dataSet->Active());
}

void TDataSetAction::ExecuteTarget(QObject*) {}

void TDataSetAction::Update()
{
    TDataSource* source = DataSource();
    if (!source || !HandlesTarget(source)) {
        setEnabled(false);
        return;
    }
    try {
        UpdateTarget(source);
    } catch (const std::exception&) {
        // An action that cannot judge its target offers nothing; running it shows the error.
        setEnabled(false);
    }
}

bool TDataSetAction::Execute()
{
    TDataSource* source = DataSource();
    // Enabled is not consulted here: a direct call reaches ExecuteTarget even while the action is
    // disabled, whereas QAction::trigger does nothing then.
    if (!source || !HandlesTarget(source))
        return false;
    // The command may run handlers that give the action another source or destroy this one.
    // DataSource() then differs from the local pointer, and the closing update is left out.
    ExecuteTarget(source);
    // A move that found the end of the data tells nobody: the action looks again itself.
    if (DataSource() == source)
        Update();
    return true;
}

void TDataSetAction::Triggered()
{
    try {
        Execute();
    } catch (const std::exception& error) {
        HandleError(error);
    }
}

void TDataSetAction::HandleError(const std::exception& error)
{
    MessageBoxes::Request request;
    request.caption = QGuiApplication::applicationDisplayName();
    // The program's own exceptions carry their text as a QString; the bytes of other exceptions
    // are read as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&error);
    request.text = own ? own->Message() : QString::fromUtf8(error.what());
    request.icon = MessageBoxes::Icon::Error;
    request.buttons = {MessageBoxes::mrOk};
    MessageBoxes::Show(request);
}

// ---- the commands ------------------------------------------------------------------------------------------------

namespace {

// The pointer must not be null: callers test it earlier in the same condition.
bool IsEditing(const TDataSet* dataSet)
{
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert;
}

}  // namespace

void TDataSetFirst::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    setEnabled(d && d->Active() && !d->Bof());
}

void TDataSetFirst::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->First();
}

void TDataSetPrior::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    setEnabled(d && d->Active() && !d->Bof());
}

void TDataSetPrior::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Prior();
}

void TDataSetNext::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    setEnabled(d && d->Active() && !d->Eof());
}

void TDataSetNext::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Next();
}

void TDataSetLast::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    setEnabled(d && d->Active() && !d->Eof());
}

void TDataSetLast::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Last();
}

void TDataSetInsert::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    // State is not asked, so unlike Edit this command can stay enabled during an edit.
    setEnabled(d && d->Active() && d->CanModify());
}

void TDataSetInsert::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Insert();
}

void TDataSetDelete::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    // Bof and Eof together mean that there is no record; either one alone still leaves a current
    // record to delete.
    setEnabled(d && d->Active() && !(d->Bof() && d->Eof()) && d->CanModify());
}

void TDataSetDelete::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Delete();
}

void TDataSetEdit::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    setEnabled(d && d->Active() && d->CanModify() && !IsEditing(d));
}

void TDataSetEdit::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Edit();
}

void TDataSetPost::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    setEnabled(d && d->Active() && IsEditing(d));
}

void TDataSetPost::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Post();
}

void TDataSetCancel::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    setEnabled(d && d->Active() && IsEditing(d));
}

void TDataSetCancel::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Cancel();
}

void TDataSetRefresh::UpdateTarget(QObject* target)
{
    const TDataSet* d = GetDataSet(target);
    setEnabled(d && d->Active());
}

void TDataSetRefresh::ExecuteTarget(QObject* target)
{
    if (TDataSet* d = GetDataSet(target))
        d->Refresh();
}

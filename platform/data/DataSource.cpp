/*
 * Passes the state and events of a data set on to the controls that show it, and carries their
 * edits back. TDataSource::DataEvent hands an event to the links first and to its own handlers
 * afterwards; deUpdateState goes through UpdateState instead, where source and links compare with
 * the state they last knew and report only a change. TFieldDataLink narrows this to one field,
 * looked up by name while the link is active. In the other direction Edit climbs from link to
 * source to data set, and deUpdateRecord makes the links write their pending values. Sources and
 * links hold plain pointers to each other, so both detach themselves when destroyed.
 */
#include "platform/data/DataSource.h"

#include "platform/data/DBError.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <algorithm>

// ---- TDataSource -------------------------------------------------------------------------------------------------

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

TDataSource::~TDataSource()
{
    // Being destroyed: nobody is told of the state it leaves.
    OnDataChange = nullptr;
    OnStateChange = nullptr;
    OnUpdateData = nullptr;
    SetDataSet(nullptr);
    // SetDataSource(nullptr) calls back into RemoveDataLink, which erases from m_links, so the
    // loop has to run over a copy.
    const std::vector<TDataLink*> links = m_links;
    for (TDataLink* l : links)
        l->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        m_dataSet->RemoveDataSource(this);
        // The links leave the old data set before they meet the new one, even when both are open.
        m_dataSet = nullptr;
        // With m_dataSet null the state becomes dsInactive, so the field links drop their pointers
        // to the old data set's fields here.
        UpdateState();
    }
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    UpdateState();
}

void TDataSource::Edit()
{
    if (AutoEdit && m_state == dsBrowse && m_dataSet)
        m_dataSet->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const { return dataSet && m_dataSet == dataSet; }

void TDataSource::UpdateState()
{
    const TDataSetState state = m_enabled && m_dataSet ? m_dataSet->State() : dsInactive;
    if (state == m_state)
        return;
    const bool wasActive = m_state != dsInactive;
    // Stored before the links are told, because TDataLink::UpdateState reads it back through
    // State().
    m_state = state;
    // A copy again: a link may attach or detach during its notification, which would invalidate
    // iterators into m_links.
    for (TDataLink* l : std::vector<TDataLink*>(m_links))
        l->UpdateState();
    if (OnStateChange)
        OnStateChange(this);
    // Becoming active puts a record on show without a separate record event, so the data handler
    // is called here as well. A change between active states, such as dsBrowse to dsEdit, reaches
    // OnStateChange only.
    if (!wasActive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::NotifyLinks(TDataEvent event, qintptr info)
{
    for (TDataLink* l : std::vector<TDataLink*>(m_links))
        l->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, qintptr info)
{
    // Handled before the inactive test below, since this is the event that can lead out of
    // dsInactive. The links hear of it from UpdateState, and only if the state really changed.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (m_state == dsInactive)
        return;
    // The links come before the handlers, so on deUpdateRecord the controls have written their
    // values by the time OnUpdateData runs.
    NotifyLinks(event, info);
    switch (event) {
    case deFieldChange:
        if (OnDataChange)
            OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case deRecordChange: case deDataSetChange: case deDataSetScroll: case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::AddDataLink(TDataLink* link)
{
    // A link is held once at most, otherwise it would receive each event twice.
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TDataSource::RemoveDataLink(TDataLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

// ---- TDataLink ---------------------------------------------------------------------------------------------------

TDataLink::TDataLink() = default;

// Only detaches and reports nothing: the derived part is already gone, so the virtual hooks could
// no longer reach it.
TDataLink::~TDataLink()
{
    if (m_dataSource)
        m_dataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == m_dataSource)
        return;
    if (m_dataSource)
        m_dataSource->RemoveDataLink(this);
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->AddDataLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return m_dataSource ? m_dataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    UpdateState();
}

void TDataLink::UpdateState()
{
    const TDataSetState state = m_dataSource ? m_dataSource->State() : dsInactive;
    // Activity comes before editing: ActiveChanged lets a TFieldDataLink find its field, which
    // EditingChanged then needs for CanModify.
    SetActive(state != dsInactive);
    SetEditing((state == dsEdit || state == dsInsert) && !m_readOnly);
}

void TDataLink::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    ActiveChanged();
}

void TDataLink::SetEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    EditingChanged();
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_dataSource)
        m_dataSource->Edit();
    // Read after the request, so it tells what came of it. It stays false when the source has
    // AutoEdit off and the data set is browsing.
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    if (m_updating)
        return;
    // While this is set, a nested UpdateRecord returns at once and DataEvent skips field and
    // record changes. The control is therefore not refreshed by its own write. The flag must be
    // cleared on an exception too, or the link would ignore these events from then on.
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!m_updating)
            RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(static_cast<int>(info));
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deUpdateState:
        UpdateState();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField**>(info));
        break;
    default:
        break;
    }
}

// ---- TFieldDataLink ----------------------------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TField* field = nullptr;
    if (Active() && !m_fieldName.isEmpty())
        field = DataSet()->FindField(m_fieldName);
    // Nothing is reported when the lookup gives the same field, so a layout change that leaves it
    // alone does not disturb the control. For a different field, a pending change is dropped
    // because it belonged to the previous one.
    if (field != m_field) {
        m_field = field;
        m_modified = false;
        const bool editing = Editing() && CanModify();
        if (editing != m_fieldEditing) {
            m_fieldEditing = editing;
            if (OnEditingChange)
                OnEditingChange();
        }
        if (OnDataChange)
            OnDataChange();
    }
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && m_field && m_field->CanModify();
}

void TFieldDataLink::Reset()
{
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

bool TFieldDataLink::Edit()
{
    // A field that cannot be modified does not put the whole data set into edit state. The result
    // is m_fieldEditing, which covers this field, and not the wider Editing() of the base class.
    if (CanModify())
        TDataLink::Edit();
    return m_fieldEditing;
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::EditingChanged()
{
    const bool editing = Editing() && CanModify();
    if (editing == m_fieldEditing)
        return;
    m_fieldEditing = editing;
    m_modified = false;
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::FocusControl(TField** field)
{
    // Setting the caller's pointer to null marks the request as served: links asked later see null
    // and leave the focus where it is.
    if (field && *field && *field == m_field && OnFocusControl && OnFocusControl())
        *field = nullptr;
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field)
{
    // A null field stands for the whole record, so it concerns this link whichever field it shows.
    if (field == nullptr || field == m_field) {
        m_modified = false;
        if (OnDataChange)
            OnDataChange();
    }
}

void TFieldDataLink::UpdateData()
{
    if (m_modified) {
        if (m_field && OnUpdateData)
            OnUpdateData();
        // Cleared only after the handler returns, so if the handler throws, the change still
        // counts as pending.
        m_modified = false;
    }
}

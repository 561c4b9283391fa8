/*
 * Keeps a main menu's top entries and works out how they merge with a child's. Each entry carries
 * its group as a dynamic property, so the index travels with the QMenu. Adding, removing or
 * destroying an entry emits Changed, except while the menu itself is being destroyed;
 * MergeMenuGroups sees only group numbers and returns positions.
 */
#include "platform/ui/Menus.h"

#include <QMenu>
#include <QVariant>

namespace {
constexpr char GroupProperty[] = "GroupIndex";
}

TMainMenu::TMainMenu(QObject* parent) : QObject(parent) {}

TMainMenu::~TMainMenu()
{
    // Disconnected before deletion, or each destroyed signal would run the lambda of Add and emit
    // Changed from a menu being torn down.
    const QList<QMenu*> entries = m_entries;
    m_entries.clear();
    for (QMenu* entry : entries)
        disconnect(entry, nullptr, this, nullptr);
    qDeleteAll(entries);
}

QMenu* TMainMenu::AddEntry(const QString& name, const QString& caption, int groupIndex)
{
    auto* entry = new QMenu(caption);
    entry->setObjectName(name);
    entry->menuAction()->setObjectName(name);
    Add(entry, groupIndex);
    return entry;
}

void TMainMenu::Add(QMenu* entry, int groupIndex)
{
    if (!entry || m_entries.contains(entry))
        return;
    SetGroupIndex(entry, groupIndex);
    m_entries.append(entry);
    connect(entry, &QObject::destroyed, this, [this, entry] {
        m_entries.removeAll(entry);
        emit Changed();
    });
    emit Changed();
}

// Does not delete the entry; the destructor no longer will either, so the caller has to.
void TMainMenu::Remove(QMenu* entry)
{
    if (m_entries.removeAll(entry) > 0) {
        disconnect(entry, &QObject::destroyed, this, nullptr);
        emit Changed();
    }
}

QList<QMenu*> TMainMenu::Entries() const
{
    return m_entries;
}

int TMainMenu::GroupIndex(const QMenu* entry)
{
    return entry ? entry->property(GroupProperty).toInt() : 0;
}

void TMainMenu::SetGroupIndex(QMenu* entry, int groupIndex)
{
    if (entry)
        entry->setProperty(GroupProperty, groupIndex);
}

QList<TMenuMergeSlot> MergeMenuGroups(const QList<int>& mainGroups, const QList<int>& childGroups)
{
    QList<TMenuMergeSlot> merged;
    QList<int> groups;  // group of each merged entry
    for (int i = 0; i < mainGroups.size(); ++i) {
        if (childGroups.contains(mainGroups[i]))
            continue;
        merged.append({false, i});
        groups.append(mainGroups[i]);
    }
    // Main groups 0, 1, 3 with child groups 1, 2 keep main 0 and 2, then give main 0, child 0,
    // child 1, main 2.
    for (int i = 0; i < childGroups.size(); ++i) {
        qsizetype at = 0;
        while (at < groups.size() && groups[at] <= childGroups[i])
            ++at;
        merged.insert(at, {true, i});
        groups.insert(at, childGroups[i]);
    }
    return merged;
}

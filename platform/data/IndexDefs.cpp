/*
 * Adds index definitions to a list and looks them up by name; adding under a name already there,
 * in whatever case, replaces the old definition.
 */
#include "platform/data/IndexDefs.h"

TIndexDef& TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    const int existing = IndexOf(name);
    if (existing >= 0)
        m_items.erase(m_items.begin() + existing);
    m_items.push_back({name, fields, {}, {}, options});
    // The reference holds until the list next changes, as the vector may move its items.
    return m_items.back();
}

int TIndexDefs::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

const TIndexDef* TIndexDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_items[static_cast<size_t>(i)];
}

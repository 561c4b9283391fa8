#pragma once
// Named index definitions of a data set: the fields that give the sort order, with descending and
// case-insensitive fields.
#include "platform/data/DBTypes.h"

#include <QString>

#include <vector>

struct TIndexDef {
    QString Name;
    QString Fields;         // "a;b"
    QString DescFields;     // fields of Fields sorted descending
    QString CaseInsFields;  // text fields of Fields compared without regard to case
    TIndexOptions Options;  // ixDescending: every field descending; ixCaseInsensitive: every text field
};

class TIndexDefs {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    const TIndexDef& operator[](int index) const { return m_items.at(static_cast<size_t>(index)); }
    TIndexDef& Add(const QString& name, const QString& fields, TIndexOptions options = {});
    int IndexOf(const QString& name) const;  // without regard to case; -1 when absent
    const TIndexDef* Find(const QString& name) const;
    void Clear() { m_items.clear(); }

private:
    std::vector<TIndexDef> m_items;
};

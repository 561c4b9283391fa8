#pragma once
// Column definitions of a data set: name, type, size and the flags a packet declares.
#include "platform/data/DBTypes.h"

#include <QString>

#include <vector>

// How the values of a column are kept in memory.
enum class TStorageKind : quint8 { Int32, Int64, Double, Bool, Text, Bytes };

TStorageKind StorageKindOf(TFieldType type);

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;           // characters of a string, decimals of a BCD
    int Precision = 0;      // digits of a BCD
    bool Required = false;
    bool ReadOnly = false;
    QString DefaultExpression;
    TBlobType BlobType = btBinary;
    bool Currency = false;  // a float holding money
};

class TFieldDefs {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    const TFieldDef& operator[](int index) const { return m_items.at(static_cast<size_t>(index)); }
    TFieldDef& operator[](int index) { return m_items.at(static_cast<size_t>(index)); }
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    int IndexOf(const QString& name) const;  // without regard to case; -1 when absent
    void Clear() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<TFieldDef> m_items;
};

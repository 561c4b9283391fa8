/*
 * Maps column types to the form their values take in memory, and keeps definitions in the order
 * they were added, so an index stays valid until Clear.
 */
#include "platform/data/FieldDefs.h"

TStorageKind StorageKindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        return TStorageKind::Int32;
    case ftLargeint:
        return TStorageKind::Int64;
    case ftFloat: case ftCurrency: case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return TStorageKind::Double;
    case ftBoolean:
        return TStorageKind::Bool;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
        return TStorageKind::Bytes;
    default:  // strings, memos, BCD (kept as exact decimal text), unknown kinds (kept as read)
        return TStorageKind::Text;
    }
}

// The returned reference lets the caller fill in the remaining members, but the next Add may
// reallocate the vector and leave it dangling. Duplicate names are accepted.
TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    if (type == ftMemo || type == ftFmtMemo || type == ftOraClob)
        def.BlobType = btText;
    m_items.push_back(def);
    return m_items.back();
}

int TFieldDefs::IndexOf(const QString& name) const
{
    // The first match wins when names repeat or differ only in case.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

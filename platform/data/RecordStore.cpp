/*
 * Stores rows column by column: a row is the same slot number in every column, where a null flag
 * stands beside a value in the array of the column's storage kind. Rows are therefore added and
 * removed across all columns at once, together with m_deleted and m_slots, or the slots would get
 * out of step. This happens at the end, so the numbers of the other slots do not shift.
 */
#include "platform/data/RecordStore.h"

void TColumnData::SetNull(int row)
{
    const auto r = static_cast<size_t>(row);
    m_null[r] = 1;
    // The value is reset too, so that no old number or byte array stays behind the flag.
    switch (m_kind) {
    case TStorageKind::Int32: case TStorageKind::Bool: m_i32[r] = 0; break;
    case TStorageKind::Int64: m_i64[r] = 0; break;
    case TStorageKind::Double: m_dbl[r] = 0; break;
    case TStorageKind::Text: m_text.SetEmpty(r); break;
    case TStorageKind::Bytes: m_bytes[r] = QByteArray(); break;
    }
}

QVariant TColumnData::ValueAt(int row) const
{
    // Null comes out as an invalid variant, which SetValue() turns back into null.
    if (IsNull(row))
        return {};
    switch (m_kind) {
    case TStorageKind::Int32: return Int32At(row);
    case TStorageKind::Int64: return Int64At(row);
    case TStorageKind::Double: return DoubleAt(row);
    case TStorageKind::Bool: return BoolAt(row);
    case TStorageKind::Text: return TextAt(row);
    case TStorageKind::Bytes: return BytesAt(row);
    }
    return {};
}

void TColumnData::SetValue(int row, const QVariant& v)
{
    if (!v.isValid()) {
        SetNull(row);
        return;
    }
    // QVariant gives 0 for a text that is no number, so such a text reaches the setter as 0 and
    // not as null.
    switch (m_kind) {
    case TStorageKind::Int32: SetInt32(row, v.toInt()); break;
    case TStorageKind::Int64: SetInt64(row, v.toLongLong()); break;
    case TStorageKind::Double: SetDouble(row, v.toDouble()); break;
    case TStorageKind::Bool: SetBool(row, v.toBool()); break;
    case TStorageKind::Text: SetText(row, v.toString()); break;
    case TStorageKind::Bytes: SetBytes(row, v.toByteArray()); break;
    }
}

void TColumnData::CopyValue(int row, int fromRow)
{
    if (IsNull(fromRow)) {
        SetNull(row);
        return;
    }
    switch (m_kind) {
    // Bool lives in m_i32 like Int32, so its number is copied as it is.
    case TStorageKind::Int32: case TStorageKind::Bool: SetInt32(row, Int32At(fromRow)); break;
    case TStorageKind::Int64: SetInt64(row, Int64At(fromRow)); break;
    case TStorageKind::Double: SetDouble(row, DoubleAt(fromRow)); break;
    case TStorageKind::Text:
        m_text.Share(static_cast<size_t>(row), static_cast<size_t>(fromRow));
        // Share() is given the two slots of m_text and not the flag; without this line a row that
        // was null would stay null.
        m_null[static_cast<size_t>(row)] = 0;
        break;
    case TStorageKind::Bytes: SetBytes(row, BytesAt(fromRow)); break;
    }
}

void TColumnData::AppendNull()
{
    m_null.push_back(1);
    switch (m_kind) {
    case TStorageKind::Int32: case TStorageKind::Bool: m_i32.push_back(0); break;
    case TStorageKind::Int64: m_i64.push_back(0); break;
    case TStorageKind::Double: m_dbl.push_back(0); break;
    case TStorageKind::Text: m_text.AppendEmpty(); break;
    case TStorageKind::Bytes: m_bytes.emplace_back(); break;
    }
}

void TColumnData::RemoveLast()
{
    // Needs at least one slot, as pop_back() on an empty vector is undefined.
    m_null.pop_back();
    switch (m_kind) {
    case TStorageKind::Int32: case TStorageKind::Bool: m_i32.pop_back(); break;
    case TStorageKind::Int64: m_i64.pop_back(); break;
    case TStorageKind::Double: m_dbl.pop_back(); break;
    case TStorageKind::Text: m_text.RemoveLast(); break;
    case TStorageKind::Bytes: m_bytes.pop_back(); break;
    }
}

void TColumnData::Reserve(size_t rows)
{
    m_null.reserve(rows);
    switch (m_kind) {
    case TStorageKind::Int32: case TStorageKind::Bool: m_i32.reserve(rows); break;
    case TStorageKind::Int64: m_i64.reserve(rows); break;
    case TStorageKind::Double: m_dbl.reserve(rows); break;
    case TStorageKind::Text: m_text.Reserve(rows); break;
    case TStorageKind::Bytes: m_bytes.reserve(rows); break;
    }
}

void TColumnData::Clear()
{
    m_null.clear();
    m_i32.clear();
    m_i64.clear();
    m_dbl.clear();
    m_text.Clear();
    m_bytes.clear();
}

void TRecordStore::Reset(const TFieldDefs& defs)
{
    m_columns.clear();
    m_columns.reserve(static_cast<size_t>(defs.Count()));
    // Columns follow the order of defs, so a column has the index of its field definition.
    for (const TFieldDef& d : defs)
        m_columns.emplace_back(StorageKindOf(d.DataType));
    m_deleted.clear();
    m_order.clear();
    m_slots = 0;
}

int TRecordStore::AllocateRow()
{
    for (TColumnData& c : m_columns)
        c.AppendNull();
    m_deleted.push_back(0);
    // The old count is the number of the new slot: with 3 slots this returns 3 and counts 4.
    // m_order is left as it was.
    return m_slots++;
}

void TRecordStore::FreeLastRow()
{
    // Takes the highest slot without looking at m_order, which must not refer to that slot
    // afterwards.
    for (TColumnData& c : m_columns)
        c.RemoveLast();
    m_deleted.pop_back();
    --m_slots;
}

void TRecordStore::Reserve(size_t rows)
{
    for (TColumnData& c : m_columns)
        c.Reserve(rows);
    m_deleted.reserve(rows);
    m_order.reserve(rows);
}

void TRecordStore::CopyRow(int row, int fromRow)
{
    // Both slots must exist already; the deleted mark and the place in m_order are not copied.
    for (TColumnData& c : m_columns)
        c.CopyValue(row, fromRow);
}

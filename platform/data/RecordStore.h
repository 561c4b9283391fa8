#pragma once
// The rows of a data set, kept column by column in typed arrays so that a large packet costs little memory and
// searches and filters read plain numbers. Rows have stable ids (their slot); deleted rows keep their slot.
// Values cross this boundary as "canonical" QVariants: int, qlonglong, double, bool, QString or QByteArray by the
// column's storage kind, and an invalid QVariant for Null; or typed, by the column's kind. The arrays grow without
// copying what they hold once they are large (ColumnArray.h); texts live in a block of the column's own
// (TextBlock.h), read as views that last until the column changes, or as strings of the reader's own.
#include "platform/data/ColumnArray.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/TextBlock.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

class TColumnData {
public:
    explicit TColumnData(TStorageKind kind) : m_kind(kind) {}
    TStorageKind Kind() const { return m_kind; }

    bool IsNull(int row) const { return m_null[static_cast<size_t>(row)] != 0; }
    qint32 Int32At(int row) const { return m_i32[static_cast<size_t>(row)]; }
    qint64 Int64At(int row) const { return m_i64[static_cast<size_t>(row)]; }
    double DoubleAt(int row) const { return m_dbl[static_cast<size_t>(row)]; }
    bool BoolAt(int row) const { return m_i32[static_cast<size_t>(row)] != 0; }
    // Null rows read as a null string, empty texts as an empty one.
    QString TextAt(int row) const { return IsNull(row) ? QString() : m_text.Text(static_cast<size_t>(row)); }
    // Valid until the column changes: for comparing and writing out, not for keeping.
    QStringView TextView(int row) const { return m_text.View(static_cast<size_t>(row)); }
    const QByteArray& BytesAt(int row) const { return m_bytes[static_cast<size_t>(row)]; }

    void SetNull(int row);
    void SetInt32(int row, qint32 v) { m_i32[static_cast<size_t>(row)] = v; m_null[static_cast<size_t>(row)] = 0; }
    void SetInt64(int row, qint64 v) { m_i64[static_cast<size_t>(row)] = v; m_null[static_cast<size_t>(row)] = 0; }
    void SetDouble(int row, double v) { m_dbl[static_cast<size_t>(row)] = v; m_null[static_cast<size_t>(row)] = 0; }
    void SetBool(int row, bool v) { m_i32[static_cast<size_t>(row)] = v ? 1 : 0; m_null[static_cast<size_t>(row)] = 0; }
    void SetText(int row, QStringView v) { m_text.Set(static_cast<size_t>(row), v); m_null[static_cast<size_t>(row)] = 0; }
    void SetBytes(int row, QByteArray v) { m_bytes[static_cast<size_t>(row)] = std::move(v); m_null[static_cast<size_t>(row)] = 0; }

    // Asks the processor to fetch the row's values ahead of their use (a cheap hint; any row number is safe).
    void Prefetch(int row) const
    {
        const auto r = static_cast<size_t>(row);
        if (r >= m_null.size())
            return;
        __builtin_prefetch(&m_null[r]);
        switch (m_kind) {
        case TStorageKind::Int32: case TStorageKind::Bool: __builtin_prefetch(&m_i32[r]); break;
        case TStorageKind::Int64: __builtin_prefetch(&m_i64[r]); break;
        case TStorageKind::Double: __builtin_prefetch(&m_dbl[r]); break;
        case TStorageKind::Text: __builtin_prefetch(m_text.Prefetchable(r)); break;
        case TStorageKind::Bytes: __builtin_prefetch(&m_bytes[r]); break;
        }
    }

    QVariant ValueAt(int row) const;
    void SetValue(int row, const QVariant& canonical);
    // The value of row `fromRow` into row `row`.
    void CopyValue(int row, int fromRow);

    void AppendNull();
    void RemoveLast();
    void Reserve(size_t rows);
    void Clear();

private:
    TStorageKind m_kind;
    TColumnArray<quint8> m_null;
    TColumnArray<qint32> m_i32;  // Int32 and Bool
    TColumnArray<qint64> m_i64;
    TColumnArray<double> m_dbl;
    TTextBlock m_text;
    TColumnArray<QByteArray> m_bytes;
};

class TRecordStore {
public:
    void Reset(const TFieldDefs& defs);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    TColumnData& Column(int c) { return m_columns[static_cast<size_t>(c)]; }
    const TColumnData& Column(int c) const { return m_columns[static_cast<size_t>(c)]; }

    // Slots ever allocated (deleted rows included).
    int SlotCount() const { return m_slots; }
    // A new row with every value Null; not yet in the natural order.
    int AllocateRow();
    // Gives back the row AllocateRow gave last (its slot is given again by the next AllocateRow).
    void FreeLastRow();
    void Reserve(size_t rows);
    bool IsDeleted(int row) const { return m_deleted[static_cast<size_t>(row)] != 0; }
    void MarkDeleted(int row) { m_deleted[static_cast<size_t>(row)] = 1; }

    // Every value of row `fromRow` into row `row`.
    void CopyRow(int row, int fromRow);

    // Live rows in the order of the packet (the order they are written back in).
    TColumnArray<int>& Order() { return m_order; }
    const TColumnArray<int>& Order() const { return m_order; }

private:
    std::vector<TColumnData> m_columns;
    TColumnArray<quint8> m_deleted;
    TColumnArray<int> m_order;
    int m_slots = 0;
};

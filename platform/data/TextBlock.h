#pragma once
// The texts of a data set's column: their UTF-16 units in one growing block of the column's own, and per row where
// its text starts and how long it is. A heap string per value would cost an allocation and fresh pages for each row;
// here appending a row's text is a copy into the block. Units once written are never changed: a text set again is
// appended and the row points at the new units, so rows may share units (a copied row, a repeated value). When the
// block must grow and at least half of it is no longer pointed at, the live texts are packed into a new one instead.
// Views into the block are valid until the next change of the column: a reader that keeps a text takes a QString.
#include "platform/data/ColumnArray.h"

#include <QString>
#include <QStringView>

#include <cstddef>

class TTextBlock {
public:
    std::size_t size() const { return m_spans.size(); }

    QStringView View(std::size_t row) const
    {
        const Span s = m_spans[row];
        return QStringView(m_units.data() + s.offset, static_cast<qsizetype>(s.length));
    }
    // An empty text is an empty string, not a null one.
    QString Text(std::size_t row) const;

    void Set(std::size_t row, QStringView text)
    {
        // The usual case inline: room in the block (units of the block itself are copied from before its end to
        // the end, so they need nothing more while it does not move).
        const auto count = static_cast<std::size_t>(text.size());
        const std::size_t end = m_units.size() + count;
        if (count == 0 || end > m_units.capacity() || end > kMaxUnits) {
            SetMakingRoom(row, text);
            return;
        }
        Place(row, text.utf16(), count);
    }
    // Row `row` holds the text of row `fromRow`, sharing its units.
    void Share(std::size_t row, std::size_t fromRow);
    // Row `row` holds the empty text.
    void SetEmpty(std::size_t row);

    void AppendEmpty() { m_spans.push_back(Span{}); }
    void RemoveLast();
    void Reserve(std::size_t rows) { m_spans.reserve(rows); }
    void Clear();

    // Units the block holds, pointed at or not (for tests of its packing).
    std::size_t UnitCount() const { return m_units.size(); }
    const void* Prefetchable(std::size_t row) const { return &m_spans[row]; }

private:
    // Offsets are 32-bit: a block never holds more units.
    static constexpr std::size_t kMaxUnits = 0xFFFFFFFFu;

    struct Span {
        quint32 offset = 0;
        quint32 length = 0;
    };

    // The units appended to the block, which has room for them, and row `row` pointed at them.
    void Place(std::size_t row, const char16_t* from, std::size_t count)
    {
        Span& s = m_spans[row];
        m_live = m_live - s.length + count;
        s.offset = static_cast<quint32>(m_units.size());
        s.length = static_cast<quint32>(count);
        m_units.append(from, count);
    }
    void SetMakingRoom(std::size_t row, QStringView text);
    // Room for `count` more units: the block grown, or packed when half of it is dead.
    void MakeRoom(std::size_t count);
    void Pack(std::size_t extra);

    TColumnArray<Span> m_spans;
    TColumnArray<char16_t> m_units;
    // Units the rows point at, counted once per row (shared units more than once).
    std::size_t m_live = 0;
};

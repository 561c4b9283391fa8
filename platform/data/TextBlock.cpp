#include "platform/data/TextBlock.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Below this a block is not worth packing.
constexpr std::size_t kPackFrom = 4096;

}  // namespace

QString TTextBlock::Text(std::size_t row) const
{
    const Span s = m_spans[row];
    if (s.length == 0)
        return QStringLiteral("");
    return QString(reinterpret_cast<const QChar*>(m_units.data() + s.offset), static_cast<qsizetype>(s.length));
}

void TTextBlock::SetMakingRoom(std::size_t row, QStringView text)
{
    const auto count = static_cast<std::size_t>(text.size());
    if (count == 0) {
        SetEmpty(row);
        return;
    }
    const char16_t* from = text.utf16();
    if (m_units.size() > 0 && from >= m_units.begin() && from < m_units.end()) {
        // Units of this block: growing or packing it would move them away under the copy.
        const QString own = text.toString();
        SetMakingRoom(row, own);
        return;
    }
    MakeRoom(count);
    Place(row, from, count);
}

void TTextBlock::Share(std::size_t row, std::size_t fromRow)
{
    const Span from = m_spans[fromRow];
    Span& s = m_spans[row];
    m_live = m_live - s.length + from.length;
    s = from;
}

void TTextBlock::SetEmpty(std::size_t row)
{
    Span& s = m_spans[row];
    m_live -= s.length;
    s = Span{};
}

void TTextBlock::RemoveLast()
{
    // Its units stay: another row may share them. Packing reclaims them.
    m_live -= m_spans[m_spans.size() - 1].length;
    m_spans.pop_back();
}

void TTextBlock::Clear()
{
    m_spans.clear();
    m_units.clear();
    m_live = 0;
}

void TTextBlock::MakeRoom(std::size_t count)
{
    if (count > kMaxUnits)
        throw std::bad_alloc();
    const std::size_t used = m_units.size();
    if (used + count <= m_units.capacity() && used + count <= kMaxUnits)
        return;
    // Shared units count more than once in m_live, so the dead part may be larger than this says, never smaller.
    if (used >= kPackFrom && m_live <= used / 2)
        Pack(count);
    if (m_units.size() + count > kMaxUnits)
        throw std::bad_alloc();
}

void TTextBlock::Pack(std::size_t extra)
{
    // Rows in the order of their units, so that rows sharing units keep sharing them and each text is copied once.
    std::vector<std::size_t> rows;
    rows.reserve(m_spans.size());
    for (std::size_t r = 0; r < m_spans.size(); ++r)
        if (m_spans[r].length > 0)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end(), [this](std::size_t a, std::size_t b) {
        return m_spans[a].offset < m_spans[b].offset;
    });
    TColumnArray<char16_t> packed;
    packed.reserve(std::min(m_live, m_units.size()) + extra);
    // Units are written once and texts never overlap: rows at one offset share one text whole.
    std::size_t oldOffset = kMaxUnits;
    quint32 newOffset = 0;
    for (std::size_t r : rows) {
        Span& s = m_spans[r];
        if (s.offset != oldOffset) {
            oldOffset = s.offset;
            newOffset = static_cast<quint32>(packed.size());
            packed.append(m_units.data() + s.offset, s.length);
        }
        s.offset = newOffset;
    }
    m_units = std::move(packed);
}

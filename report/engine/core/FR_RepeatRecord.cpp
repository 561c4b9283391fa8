#include "report/engine/core/FR_RepeatRecord.h"

#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_MemStream.h"

#include <QString>
#include <QtEndian>

#include <cstring>

namespace {

// Moves `p` past the counted string there; false when it runs past `end`.
bool SkipCounted(const char*& p, const char* end)
{
    const char* bytes = nullptr;
    quint16 length = 0;
    return frCountedAt(p, end, bytes, length);
}

}  // namespace

bool frCountedAt(const char*& p, const char* end, const char*& bytes, quint16& length)
{
    if (end - p < 2)
        return false;
    length = qFromLittleEndian<quint16>(p);
    if (end - p < 3 + qint64(length))
        return false;
    bytes = p + 2;
    p += 3 + qint64(length);
    return true;
}

void frRepeatUnreadable(qint64 at)
{
    throw EReadError(QStringLiteral("ripetizione di un testo illeggibile alla posizione %1").arg(at));
}

qsizetype frLinesFieldSize(const char* p, const char* end)
{
    if (end - p < 2)
        return -1;
    const quint16 count = qFromLittleEndian<quint16>(p);
    const char* q = p + 2;
    if (count == 0)
        return end - q < 1 ? -1 : 3;
    // The separators end the list, not the count.
    for (;;) {
        if (!SkipCounted(q, end))
            return -1;
        if (q[-1] == 0)
            return q - p;
    }
}

bool frTextRecordParts(const char* record, const char* end, TfrTextRecordParts& parts)
{
    const char* p = record;
    // The name, the sub-version (the build writes 2: a tail of 9 bytes), then the geometry, frame and fill.
    if (!SkipCounted(p, end) || end - p < 2 + 34 || static_cast<quint8>(p[0]) != 2)
        return false;
    parts.Left = p + 2 - record;
    p += 2 + 34;
    parts.LinesBegin = p - record;
    const qsizetype lines = frLinesFieldSize(p, end);
    if (lines < 0)
        return false;
    p += lines;
    parts.LinesEnd = p - record;
    // The restrictions, the tag, the gaps and the band alignment; the font's name, then its size, style, colour,
    // the alignment, character set and the spacing.
    if (end - p < 2)
        return false;
    p += 2;
    if (!SkipCounted(p, end) || end - p < 9)
        return false;
    p += 9;
    if (!SkipCounted(p, end) || end - p < 24)
        return false;
    parts.Size = p + 24 - record;
    return true;
}

TfrRepeatReader::TfrRepeatReader() : m_stream(std::make_unique<TfrMemStream>()) {}

TfrRepeatReader::~TfrRepeatReader() = default;

TfrMemStream& TfrRepeatReader::Expand(TfrMemStream& page, qint64 at)
{
    const char* const base = page.Here() - page.pos();
    const char* const p = page.Here();
    const char* const end = p + page.Remaining();
    if (end - p < frRepeatHead - 1)
        frRepeatUnreadable(at);
    const quint32 back = qFromLittleEndian<quint32>(p);
    const qint64 full = at - qint64(back);
    // The record referred to is a full text record before the repeat, after the page's version byte.
    if (back == 0 || full < 1 || static_cast<quint8>(base[full]) != gtMemo)
        frRepeatUnreadable(at);
    Known& known = m_known[static_cast<size_t>(full) % m_known.size()];
    if (known.At != full) {
        known.At = -1;
        if (!frTextRecordParts(base + full + 1, base + at, known.Parts))
            frRepeatUnreadable(at);
        known.At = full;
    }
    const TfrTextRecordParts& parts = known.Parts;
    const qsizetype lines = frLinesFieldSize(p + 12, end);
    if (lines < 0)
        frRepeatUnreadable(at);
    // The full record with the repeat's place and lines.
    const char* record = base + full + 1;
    const qsizetype size = parts.Size - (parts.LinesEnd - parts.LinesBegin) + lines;
    m_record.resize(size);
    char* out = m_record.data();
    std::memcpy(out, record, static_cast<size_t>(parts.Left));
    out += parts.Left;
    std::memcpy(out, p + 4, 8);
    out += 8;
    const qsizetype middle = parts.LinesBegin - parts.Left - 8;
    std::memcpy(out, record + parts.Left + 8, static_cast<size_t>(middle));
    out += middle;
    std::memcpy(out, p + 12, static_cast<size_t>(lines));
    out += lines;
    std::memcpy(out, record + parts.LinesEnd, static_cast<size_t>(parts.Size - parts.LinesEnd));
    page.Skip(frRepeatHead - 1 + lines);
    m_stream->ReadBytes(m_record.constData(), size);
    return *m_stream;
}

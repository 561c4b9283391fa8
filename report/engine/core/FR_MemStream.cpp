#include "report/engine/core/FR_MemStream.h"

#include "platform/Win1252.h"
#include "report/engine/core/FR_PageArena.h"

#include <algorithm>
#include <iterator>

TfrMemStream::TfrMemStream(const QByteArray& bytes) : m_data(bytes), m_read(m_data.constData()), m_size(m_data.size())
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TfrMemStream::TfrMemStream(QByteArray* target) { SetTarget(target); }

TfrMemStream::~TfrMemStream() = default;

QString TfrMemStream::Decoded(const char* bytes, qsizetype length)
{
    constexpr qsizetype kShort = 32;
    if (length <= 0)
        return {};
    if (length > kShort)
        return Win1252::Decode(bytes, length);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    const size_t slot = static_cast<size_t>(length) * 7 + b[0] * 3 + b[length - 1] + b[length / 2] * 5;
    QString& recent = m_recent[slot % std::size(m_recent)];
    if (recent.size() == length) {
        const QChar* c = recent.constData();
        qsizetype i = 0;
        // Bytes 0x80-0x9F are not their own character in Windows-1252: such a text is decoded.
        while (i < length && c[i].unicode() == b[i] && (b[i] < 0x80 || b[i] >= 0xA0))
            ++i;
        if (i == length)
            return recent;
    }
    recent = Win1252::Decode(bytes, length);
    return recent;
}

void TfrMemStream::SetTarget(QByteArray* target, TfrPageArena* arena, qsizetype room)
{
    if (isOpen())
        close();
    // The room the stream did not fill goes back to the arena (taken by the next room where it was the last). The
    // old target is not looked at: its page may be gone already.
    if (m_arena && m_write && m_arena->Generation() == m_arenaGeneration)
        m_arena->Trim(m_write, m_arenaRoom + 1, m_size + 1);
    m_data.clear();
    m_target = target;
    m_write = nullptr;
    m_room = 0;
    m_arena = target ? arena : nullptr;
    m_arenaRoom = 0;
    m_roomHint = room;
    m_read = target ? target->constData() : nullptr;
    m_size = target ? target->size() : 0;
    m_pos = m_size;
    if (target) {
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        QIODevice::seek(m_pos);
    }
}

void TfrMemStream::ReadBytes(const char* data, qint64 size)
{
    if (m_target)
        SetTarget(nullptr);
    m_data.clear();
    m_read = data;
    m_size = size;
    m_pos = 0;
    if (!isOpen())
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    else
        QIODevice::seek(0);
}

char* TfrMemStream::Grow(qint64 count)
{
    m_room = 0;
    if (!m_target || count < 0)
        return nullptr;
    if (m_arena) {
        if (m_pos >= m_target->size())
            return GrowInArena(count);
        // Bytes already there are written over: copies of the target must keep what they hold, so it moves to
        // the heap (detached) and stays there.
        m_arena = nullptr;
        m_target->detach();
    }
    const qint64 end = m_pos + count;
    if (end > m_target->capacity()) {
        // Records arrive a few bytes at a time: the array grows by doubling, not one write at a time.
        m_target->reserve(std::max<qint64>({end, m_target->capacity() * 2, 4096}));
    }
    if (end > m_target->size())
        m_target->resize(end);
    char* base = m_target->data();  // detached: written in place from now on
    m_read = base;
    m_write = base;
    m_size = m_target->size();
    m_room = m_target->capacity() - m_target->data_ptr().freeSpaceAtBegin();
    char* at = base + m_pos;
    m_pos = end;
    return at;
}

char* TfrMemStream::GrowInArena(qint64 count)
{
    const qint64 end = m_pos + count;
    if (!InArenaRoom()) {
        // A target the stream has not written yet (or one changed behind its back): its bytes move to fresh room.
        const qint64 size = m_target->size();
        const qint64 room = std::max<qint64>({end, size, m_roomHint, 64});
        char* at = m_arena->Allocate(room + 1);
        if (size > 0)
            std::memcpy(at, m_target->constData(), static_cast<size_t>(size));
        at[size] = 0;
        m_write = at;
        m_arenaGeneration = m_arena->Generation();
        m_arenaRoom = room;
        m_size = size;
    }
    if (end > m_arenaRoom) {
        // Doubling, as a heap array would; in place while the room is the arena's last.
        const qint64 room = std::max<qint64>({end, m_arenaRoom * 2, 4096});
        if (!m_arena->Extend(m_write, m_arenaRoom + 1, room + 1)) {
            char* at = m_arena->Allocate(room + 1);
            std::memcpy(at, m_write, static_cast<size_t>(m_size));
            m_write = at;
        }
        m_arenaRoom = room;
    }
    if (end > m_size) {
        m_write[end] = 0;
        m_size = end;
    }
    *m_target = QByteArray::fromRawData(m_write, m_size);
    m_read = m_write;
    m_room = m_arenaRoom;
    char* at = m_write + m_pos;
    m_pos = end;
    return at;
}

bool TfrMemStream::seek(qint64 pos)
{
    if (pos < 0)
        return false;
    if (m_target) {
        m_read = m_target->constData();
        m_size = m_target->size();
        m_room = 0;
        // Past the end a written stream is filled with zeros up to the position, as a buffer would be.
        if (pos > m_size) {
            m_pos = m_size;
            std::memset(Reserve(pos - m_size), 0, static_cast<size_t>(pos - m_size));
        }
    } else if (pos > m_size) {
        return false;
    }
    m_pos = pos;
    return QIODevice::seek(pos);
}

qint64 TfrMemStream::readData(char* data, qint64 maxSize)
{
    if (m_target) {
        m_read = m_target->constData();
        m_size = m_target->size();
    }
    const qint64 count = std::clamp<qint64>(Remaining(), 0, maxSize);
    if (count > 0)
        std::memcpy(data, m_read + m_pos, static_cast<size_t>(count));
    m_pos += count;
    return count;
}

qint64 TfrMemStream::writeData(const char* data, qint64 size) { return Put(data, size) ? size : -1; }

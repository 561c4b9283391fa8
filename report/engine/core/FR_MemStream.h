#pragma once
// A byte array read or written in place as a random-access device: the stream of prepared-page records. Records
// are a few bytes a field, so the engine's stream primitives reach the bytes directly (Put/Take) instead of going
// through QIODevice's per-call path; to everything else it is an ordinary device whose position, size, seek, read
// and write agree with what the primitives did.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstring>
#include <typeinfo>

class TfrPageArena;

class TfrMemStream final : public QIODevice {
public:
    TfrMemStream() = default;
    // Reads `bytes` from position 0 (shared, not copied).
    explicit TfrMemStream(const QByteArray& bytes);
    // Reads and writes `*target` from its end; the caller keeps it alive and changes it only through the stream
    // while the stream is open.
    explicit TfrMemStream(QByteArray* target);
    ~TfrMemStream() override;

    // Reopens over `*target` (none closes), positioned at its end. With an arena, what is appended goes to the
    // arena's room (starting with `room` bytes) and the target becomes an array over it; writing over bytes already
    // there moves the target to the heap first, so that copies taken of it never change.
    void SetTarget(QByteArray* target, TfrPageArena* arena = nullptr, qsizetype room = 0);
    // Reads `size` bytes at `data` from position 0 (not written; no target). The caller keeps them alive and
    // unchanged while they are read: one stream reads record after record without a device made for each.
    void ReadBytes(const char* data, qint64 size);
    QByteArray* Target() const { return m_target; }

    // `count` bytes at the position, which moves past them; false (nothing read) when fewer remain.
    bool Take(char* data, qint64 count)
    {
        if (count > Remaining())
            return false;
        std::memcpy(data, m_read + m_pos, static_cast<size_t>(count));
        m_pos += count;
        return true;
    }
    // The next `count` bytes in place, the position moved past them; none when fewer remain.
    const char* Skip(qint64 count)
    {
        if (count > Remaining())
            return nullptr;
        const char* at = m_read + m_pos;
        m_pos += count;
        return at;
    }
    // Writes `count` bytes at the position (over what is there, the array growing past its end); false when the
    // stream is not writable.
    bool Put(const char* data, qint64 count)
    {
        if (count <= 0)
            return count == 0 && m_target;
        char* at = Reserve(count);
        if (!at)
            return false;
        std::memcpy(at, data, static_cast<size_t>(count));
        return true;
    }
    // Room for `count` bytes at the position, which moves past them; none when the stream is not writable.
    char* Reserve(qint64 count)
    {
        const qint64 end = m_pos + count;
        // Within the room the array had when last grown (and not shared since), the size moves in place, as resize
        // would move it, without its call per field.
        if (m_room > 0 && count >= 0 && end <= m_room &&
            (m_arena ? m_target->constData() == m_write : !m_target->data_ptr().needsDetach())) {
            if (end > m_size) {
                m_target->data_ptr().size = end;
                m_write[end] = 0;
                m_size = end;
            }
            char* at = m_write + m_pos;
            m_pos = end;
            return at;
        }
        return Grow(count);
    }
    qint64 Remaining() const { return m_size - m_pos; }
    // The bytes at the position (Remaining() of them).
    const char* Here() const { return m_read + m_pos; }
    // The Windows-1252 text of `length` bytes. Object and font names repeat record after record: a short text
    // decoded lately from the same bytes is handed out again, shared, instead of being decoded anew.
    QString Decoded(const char* bytes, qsizetype length);
    // The target is as the stream last left it (the same bytes, the same size): false after it was changed or
    // replaced behind the stream's back, when seek takes it up again.
    bool InStep() const { return m_target && m_read == m_target->constData() && m_size == m_target->size(); }

    bool isSequential() const override { return false; }
    qint64 pos() const override { return m_pos; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override;
    bool atEnd() const override { return m_pos >= m_size; }
    qint64 bytesAvailable() const override { return Remaining(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    char* Grow(qint64 count);
    char* GrowInArena(qint64 count);
    // The target is the arena room this stream last wrote.
    bool InArenaRoom() const { return m_write && m_target->constData() == m_write && m_target->size() == m_size; }

    QByteArray m_data;              // what is read, kept alive
    QByteArray* m_target = nullptr; // what is written
    const char* m_read = nullptr;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    char* m_write = nullptr;  // the target's bytes while it is not shared
    qint64 m_room = 0;        // how far they may be written without growing (0: ask Grow)
    TfrPageArena* m_arena = nullptr;
    qint64 m_arenaRoom = 0;   // the arena room's size (a byte more holds the terminating zero)
    quint64 m_arenaGeneration = 0;
    qint64 m_roomHint = 0;
    QString m_recent[16];     // short texts decoded lately, by length and three of their bytes
};

// The memory stream behind `stream`, or none: one comparison of types, far cheaper than a QIODevice call.
inline TfrMemStream* frMemStream(QIODevice& stream)
{
    return typeid(stream) == typeid(TfrMemStream) ? static_cast<TfrMemStream*>(&stream) : nullptr;
}

/*
 * Collects small sequential writes in one fixed piece of memory and passes them to the target
 * device when the next write would not fit, on seek or on Flush. The device's position runs ahead
 * of the target's by the held bytes. The destructor writes nothing, so call Flush last.
 */
#include "report/engine/core/FR_WriteBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Large enough that the calls no longer count, small enough to stay in the processor's cache.
constexpr qsizetype kPiece = 256 * 1024;

}  // namespace

TfrWriteBuffer::TfrWriteBuffer(QIODevice& target) : m_target(target), m_piece(new char[kPiece])
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QIODevice::seek(target.pos());
}

TfrWriteBuffer::~TfrWriteBuffer() = default;

bool TfrWriteBuffer::Flush()
{
    if (m_held == 0)
        return true;
    const qint64 written = m_target.write(m_piece.get(), m_held);
    const bool ok = written == m_held;
    m_held = 0;
    if (!ok)
        setErrorString(m_target.errorString());
    return ok;
}

bool TfrWriteBuffer::seek(qint64 pos)
{
    // Held bytes belong at the old position, so they go out before the target moves.
    if (!Flush() || !m_target.seek(pos))
        return false;
    return QIODevice::seek(pos);
}

qint64 TfrWriteBuffer::size() const { return std::max(m_target.size() + m_held, pos()); }

qint64 TfrWriteBuffer::readData(char*, qint64) { return -1; }

qint64 TfrWriteBuffer::writeData(const char* data, qint64 size)
{
    if (m_held + size > kPiece && !Flush())
        return -1;
    // Anything held was flushed above, so writing past the piece keeps the byte order.
    if (size >= kPiece) {
        const qint64 written = m_target.write(data, size);
        if (written != size)
            setErrorString(m_target.errorString());
        return written;
    }
    std::memcpy(m_piece.get() + m_held, data, static_cast<size_t>(size));
    m_held += size;
    return size;
}

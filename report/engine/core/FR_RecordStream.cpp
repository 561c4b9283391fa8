#include "report/engine/core/FR_RecordStream.h"

#include "platform/Exceptions.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_Utils.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Bytes 0x80-0x9F are not their own character in Windows-1252.
bool IsOwnCharacter(uchar b) { return b < 0x80 || b >= 0xA0; }

// The text holds exactly the characters of the stored bytes.
bool SameText(const QString& s, const char* bytes, qsizetype length)
{
    if (s.size() != length)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
    for (qsizetype i = 0; i < length; ++i)
        if (c[i] != b[i] || !IsOwnCharacter(b[i]))
            return false;
    return true;
}

}  // namespace

void frRefillText(QString& s, const char* bytes, qsizetype length)
{
    if (length == 0) {
        if (!s.isNull())
            s = QString();
        return;
    }
    // A text of its own with room is written over without comparing first: the copy costs what the comparison
    // would. A shared one (or one too short) is kept when it holds the characters already.
    if (s.isDetached() && s.capacity() >= length) {
        const auto* b = reinterpret_cast<const uchar*>(bytes);
        if (s.size() != length) {
            // Within its room: the size set in place, with the closing zero, as resize would without its call.
            QString::DataPointer& d = s.data_ptr();
            d.size = length;
            d.data()[length] = u'\0';
        }
        char16_t* c = reinterpret_cast<char16_t*>(s.data());
        // Copied first and looked at after: only a text with a byte from 0x80 up is checked byte by byte.
        uchar any = 0;
        for (qsizetype i = 0; i < length; ++i) {
            c[i] = b[i];
            any |= b[i];
        }
        if (any < 0x80 || std::all_of(b, b + length, IsOwnCharacter))
            return;
    } else if (SameText(s, bytes, length)) {
        return;
    }
    s = Win1252::Decode(bytes, length);
}

namespace {

// Four characters in one 64-bit word: none with a bit from 0x80 up, each is its own byte.
bool FourAscii(const char16_t* chars) { return !(qFromUnaligned<quint64>(chars) & 0xFF80'FF80'FF80'FF80ULL); }

// How many of the leading characters of `chars` are ASCII, four at a time while all four are.
qsizetype AsciiPrefix(const char16_t* chars, qsizetype n)
{
    qsizetype i = 0;
    while (i + 4 <= n && FourAscii(chars + i))
        i += 4;
    while (i < n && chars[i] < 0x80)
        ++i;
    return i;
}

// The first `n` characters of `chars`, ASCII all, as bytes at `out`.
void PutAscii(const char16_t* chars, qsizetype n, char* out)
{
    for (qsizetype i = 0; i < n; ++i)
        out[i] = static_cast<char>(chars[i]);
}

}  // namespace

// ---- TfrRecordWriter ---------------------------------------------------------------------------------------------

TfrRecordWriter::~TfrRecordWriter() = default;

void TfrRecordWriter::Grow(qsizetype count)
{
    const qsizetype used = m_at - m_begin;
    const qsizetype size = std::max<qsizetype>((m_end - m_begin) * 2, used + count);
    auto heap = std::make_unique<char[]>(static_cast<size_t>(size));
    std::memcpy(heap.get(), m_begin, static_cast<size_t>(used));
    m_heap = std::move(heap);
    m_begin = m_heap.get();
    m_at = m_begin + used;
    m_end = m_begin + size;
}

void TfrRecordWriter::Counted(QStringView s, char after)
{
    const qsizetype n = s.size();
    if (n <= frMaxStreamLength) {
        // Characters that are their own Windows-1252 byte go in as they are, without the encoder.
        char* at = Room(n + 3);
        const char16_t* chars = s.utf16();
        qsizetype i = AsciiPrefix(chars, n);  // most texts are ASCII
        PutAscii(chars, i, at + 2);
        for (; i < n; ++i) {
            const char16_t c = chars[i];
            if (c > 0xFF || (c >= 0x80 && c < 0xA0))
                break;
            at[2 + i] = static_cast<char>(c);
        }
        if (i == n) {
            qToLittleEndian(static_cast<quint16>(n), at);
            at[2 + n] = after;
            m_at += n + 3;
            return;
        }
    }
    const QByteArray bytes = Win1252::Encode(s);
    if (bytes.size() > frMaxStreamLength)
        throw EWriteError(QStringLiteral("Testo di %1 byte troppo lungo per il formato del report "
                                         "(massimo %2 byte per testo o riga).")
                              .arg(bytes.size())
                              .arg(frMaxStreamLength));
    const qsizetype m = bytes.size();
    char* at = Room(m + 3);
    qToLittleEndian(static_cast<quint16>(m), at);
    std::memcpy(at + 2, bytes.constData(), static_cast<size_t>(m));
    at[2 + m] = after;
    m_at += m + 3;
}

qsizetype TfrRecordWriter::AsciiLinesSize(const QStringList& lines)
{
    if (lines.size() > frMaxStreamLength)
        return -1;
    qsizetype size = lines.isEmpty() ? 3 : 2;
    for (const QString& line : lines) {
        const qsizetype n = line.size();
        if (n > frMaxStreamLength || AsciiPrefix(reinterpret_cast<const char16_t*>(line.constData()), n) != n)
            return -1;
        size += n + 3;
    }
    return size;
}

char* TfrRecordWriter::PutAsciiLines(char* at, const QStringList& lines)
{
    qToLittleEndian(static_cast<quint16>(lines.size()), at);
    at += 2;
    if (lines.isEmpty()) {
        *at = 0;
        return at + 1;
    }
    const qsizetype last = lines.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QString& line = lines[i];
        const qsizetype n = line.size();
        qToLittleEndian(static_cast<quint16>(n), at);
        PutAscii(reinterpret_cast<const char16_t*>(line.constData()), n, at + 2);
        at[2 + n] = i < last ? 13 : 0;
        at += n + 3;
    }
    return at;
}

void TfrRecordWriter::Lines(const QStringList& lines)
{
    if (const qsizetype size = AsciiLinesSize(lines); size >= 0) {
        PutAsciiLines(Append(size), lines);
        return;
    }
    // The count stops at 65,535 even for longer lists: readers only tell empty from not.
    Word(static_cast<quint16>(std::min<qsizetype>(lines.size(), frMaxStreamLength)));
    if (lines.isEmpty()) {
        Byte(0);
        return;
    }
    const qsizetype last = lines.size() - 1;
    for (qsizetype i = 0; i <= last; ++i)
        Counted(lines[i], i < last ? 13 : 0);
}

void TfrRecordWriter::Flush()
{
    const qsizetype n = m_at - m_begin;
    m_at = m_begin;
    if (n <= 0)
        return;
    if (TfrMemStream* memory = frMemStream(m_stream); memory && memory->Put(m_begin, n))
        return;
    frWriteStreamBytes(m_stream, QByteArray::fromRawData(m_begin, n));
}

// ---- TfrRecordReader ---------------------------------------------------------------------------------------------

qint64 TfrRecordReader::Slow(int size)
{
    switch (size) {
    case 1: return frReadStreamByte(m_stream);
    case 2: return frReadStreamWord(m_stream);
    default: return frReadStreamInteger(m_stream);
    }
}

const char* TfrRecordReader::Copied(qsizetype size, QByteArray& copy)
{
    copy = frReadStreamBytes(m_stream, size);
    return copy.constData();
}

void TfrRecordReader::String(QString& into)
{
    if (m_memory && m_memory->Remaining() >= 3) {
        const char* at = m_memory->Here();
        const quint16 n = qFromLittleEndian<quint16>(at);
        if (m_memory->Remaining() >= n + 3) {
            if (n == 0 ? !into.isNull() : !SameText(into, at + 2, n))
                into = m_memory->Decoded(at + 2, n);
            m_memory->Skip(n + 3);
            return;
        }
    }
    // Any other device, and a short record's error.
    into = frReadStreamString(m_stream);
}

void TfrRecordReader::VersionedString(QString& into)
{
    if (frStreamVersion < 23)
        into = frReadOldString(m_stream);
    else
        String(into);
}

void TfrRecordReader::VersionedLines(QStringList& lines)
{
    if (!m_memory || frStreamVersion < 23) {
        frReadVersionedLines(m_stream, lines);
        return;
    }
    const quint16 count = Word();
    if (count == 0) {
        Byte();
        lines.clear();
        return;
    }
    if (!lines.isDetached())
        lines = QStringList();
    // The separators decide where the list ends, not the count.
    qsizetype i = 0;
    for (;; ++i) {
        const quint16 n = Word();
        const char* bytes = m_memory->Skip(n);
        if (!bytes) {
            frReadStreamBytes(m_stream, n);  // raises the short read's error
            return;
        }
        if (i < lines.size())
            frRefillText(lines[i], bytes, n);
        else
            lines.append(n == 0 ? QString() : Win1252::Decode(bytes, n));
        if (Byte() == 0)
            break;
    }
    if (lines.size() > i + 1)
        lines.resize(i + 1);
}

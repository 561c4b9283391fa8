#pragma once
// An object's record written and read as a whole: the fields gathered in one piece and written at once, and read
// in place from a memory stream with one check per field instead of a device call. The bytes are those of the
// frWriteStream* / frReadStream* primitives, field for field; any other device goes through those primitives.
#include "report/engine/core/FR_MemStream.h"

#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <memory>

class QIODevice;

// `s` made the Windows-1252 text of the stored bytes: left alone when it is that text already, written over in its
// own room when no one else holds it and the room suffices, decoded anew otherwise. An empty text is null, as
// decoded.
void frRefillText(QString& s, const char* bytes, qsizetype length);

class TfrRecordWriter {
public:
    explicit TfrRecordWriter(QIODevice& stream) : m_stream(stream) {}
    ~TfrRecordWriter();
    TfrRecordWriter(const TfrRecordWriter&) = delete;
    TfrRecordWriter& operator=(const TfrRecordWriter&) = delete;

    void Byte(quint8 value) { Put(value); }
    void Word(quint16 value) { Put(value); }
    void Integer(qint32 value) { Put(value); }
    // As frWriteStreamString: EWriteError for a text over 65,535 bytes.
    void String(const QString& s) { Counted(s, 0); }
    // As frWriteStreamLines.
    void Lines(const QStringList& lines);
    // The bytes Lines writes for `lines` when every character is ASCII (its own byte) and no line is too long; -1
    // otherwise.
    static qsizetype AsciiLinesSize(const QStringList& lines);
    // Those bytes written at `at`; the end of them.
    static char* PutAsciiLines(char* at, const QStringList& lines);
    // Room for `count` bytes at the end of the record, to be filled by the caller.
    char* Append(qsizetype count)
    {
        char* at = Room(count);
        m_at += count;
        return at;
    }
    // Bytes as they are: a part of a record kept from an earlier one.
    void Raw(const char* bytes, qsizetype count)
    {
        std::memcpy(Room(count), bytes, static_cast<size_t>(count));
        m_at += count;
    }
    // The bytes gathered so far.
    qsizetype Size() const { return m_at - m_begin; }
    const char* Data() const { return m_begin; }
    // Writes what was gathered. Nothing reaches the stream before, so a field that cannot be stored leaves no
    // part of the record behind.
    void Flush();

private:
    template <typename T>
    void Put(T value)
    {
        qToLittleEndian(value, Room(sizeof(T)));
        m_at += sizeof(T);
    }
    char* Room(qsizetype count)
    {
        if (m_end - m_at < count)
            Grow(count);
        return m_at;
    }
    void Grow(qsizetype count);
    // u16 length, the Windows-1252 bytes, then `after`.
    void Counted(QStringView s, char after);

    QIODevice& m_stream;
    char m_local[512];
    std::unique_ptr<char[]> m_heap;  // when a record outgrows m_local
    char* m_begin = m_local;
    char* m_at = m_local;
    char* m_end = m_local + sizeof(m_local);
};

class TfrRecordReader {
public:
    explicit TfrRecordReader(QIODevice& stream) : m_stream(stream), m_memory(frMemStream(stream)) {}

    quint8 Byte() { return Get<quint8>(); }
    quint16 Word() { return Get<quint16>(); }
    qint32 Integer() { return Get<qint32>(); }
    // The next `size` bytes at once, for TfrFixedFields: in place from a memory stream, else copied into `copy`.
    // EReadError when fewer remain.
    const char* Block(qsizetype size, QByteArray& copy)
    {
        if (m_memory)
            if (const char* at = m_memory->Skip(size))
                return at;
        return Copied(size, copy);
    }
    // A counted string into `into`, which keeps its characters when they are the stored ones (names repeat
    // record after record).
    void String(QString& into);
    // The string of the stream's version (frReadVersionedString).
    void VersionedString(QString& into);
    // The line list of the stream's version (frReadVersionedLines). An unshared list is filled in place: lines
    // equal to the stored ones stay, the others take the new characters in their own room where it suffices.
    void VersionedLines(QStringList& lines);

private:
    template <typename T>
    T Get()
    {
        if (m_memory)
            if (const char* at = m_memory->Skip(sizeof(T)))
                return qFromLittleEndian<T>(at);
        return static_cast<T>(Slow(sizeof(T)));
    }
    // A field of that many bytes through the primitives: any device, and a short read's error.
    qint64 Slow(int size);
    // Block's bytes from any other device, and a short record's error.
    const char* Copied(qsizetype size, QByteArray& copy);

    QIODevice& m_stream;
    TfrMemStream* m_memory;
};

// A run of fixed-size fields of a record (bytes, words, integers), `size` bytes in all, taken from the reader at
// once and read without a check each. A record too short for the run raises the read error (at the run's start)
// before any of its fields is read.
class TfrFixedFields {
public:
    TfrFixedFields(TfrRecordReader& in, qsizetype size) : m_at(in.Block(size, m_copy)), m_end(m_at + size) {}

    quint8 Byte() { return Get<quint8>(); }
    quint16 Word() { return Get<quint16>(); }
    qint32 Integer() { return Get<qint32>(); }

private:
    template <typename T>
    T Get()
    {
        Q_ASSERT(m_end - m_at >= qsizetype(sizeof(T)));
        const T value = qFromLittleEndian<T>(m_at);
        m_at += sizeof(T);
        return value;
    }

    QByteArray m_copy;  // the run's bytes when the stream is not in memory
    const char* m_at;
    const char* m_end;
};

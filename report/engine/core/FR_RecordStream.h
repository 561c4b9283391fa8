#pragma once
// An object's record written and read as a whole: the fields gathered in one piece and written at once, and read
// in place from a memory stream with one check per field instead of a device call. The bytes are those of the
// frWriteStream* / frReadStream* primitives, field for field; any other device goes through those primitives.
#include "report/engine/core/FR_MemStream.h"

#include <QString>
#include <QStringList>
#include <QtEndian>

#include <memory>

class QIODevice;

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
    // Announces a run of fixed-size fields (bytes, words, integers) of `size` bytes in all, read next: in a memory
    // stream that holds them they are checked and passed at once, and read without a check each. Elsewhere, or when
    // fewer bytes remain, every field is read (and a short one raises its error) as without it.
    void Fixed(qsizetype size)
    {
        if (m_memory && m_left == 0)
            if (const char* at = m_memory->Skip(size)) {
                m_at = at;
                m_left = size;
            }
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
        if (m_left >= qsizetype(sizeof(T))) {
            const T value = qFromLittleEndian<T>(m_at);
            m_at += sizeof(T);
            m_left -= sizeof(T);
            return value;
        }
        Q_ASSERT(m_left == 0);  // a run announced is read whole, field by field
        if (m_memory)
            if (const char* at = m_memory->Skip(sizeof(T)))
                return qFromLittleEndian<T>(at);
        return static_cast<T>(Slow(sizeof(T)));
    }
    // A field of that many bytes through the primitives: any device, and a short read's error.
    qint64 Slow(int size);

    QIODevice& m_stream;
    TfrMemStream* m_memory;
    // The rest of the fixed run: its bytes, already passed in the stream.
    const char* m_at = nullptr;
    qsizetype m_left = 0;
};

#pragma once
// The bytes of a PDF 1.3 file: numbers, strings, names, dates and the object/xref bookkeeping. Nothing here reads
// the locale: the engine may run with a decimal comma, and a PDF number always has a full stop.
#include "platform/Color.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

class QDateTime;
class QIODevice;

namespace ZezaPdf {

// Appends to page content, which is written a few bytes at a time, without QByteArray's general insert path.
inline void Put(QByteArray& out, const char* data, qsizetype size)
{
    QByteArray::DataPointer& d = out.data_ptr();
    const qsizetype at = d.size;
    // Within the room the array has (and not shared), the bytes and the closing zero go in place, as resize would
    // put them, without its call.
    if (size >= 0 && !d.needsDetach() && d.freeSpaceAtEnd() > size) {
        char* p = d.data() + at;
        std::memcpy(p, data, static_cast<size_t>(size));
        d.size = at + size;
        p[size] = '\0';
        return;
    }
    out.resize(at + size);  // grows geometrically
    std::memcpy(out.data() + at, data, static_cast<size_t>(size));
}
// A string literal, without its terminating zero.
template <qsizetype N>
inline void Put(QByteArray& out, const char (&text)[N])
{
    Put(out, text, N - 1);
}
inline void Put(QByteArray& out, char c) { Put(out, &c, 1); }
inline void Put(QByteArray& out, const QByteArray& bytes) { Put(out, bytes.constData(), bytes.size()); }

// Room for at least `extra` more bytes at the end of `out` (grown geometrically): a group of content is written
// from the returned pointer and closed with Close, instead of one append per piece.
inline char* Room(QByteArray& out, qsizetype extra)
{
    QByteArray::DataPointer& d = out.data_ptr();
    if (d.needsDetach() || d.freeSpaceAtEnd() <= extra)
        out.reserve(std::max(d.size + extra + 1, 2 * out.capacity()));
    return out.data_ptr().data() + out.data_ptr().size;
}
// Ends a group begun with Room at `end`.
inline void Close(QByteArray& out, char* end)
{
    QByteArray::DataPointer& d = out.data_ptr();
    *end = '\0';
    d.size = end - d.data();
}
// Copies into a group.
inline char* Copy(char* p, const char* data, qsizetype size)
{
    std::memcpy(p, data, static_cast<size_t>(size));
    return p + size;
}
template <qsizetype N>
inline char* Copy(char* p, const char (&text)[N])
{
    return Copy(p, text, N - 1);
}
inline char* Copy(char* p, const QByteArray& bytes) { return Copy(p, bytes.constData(), bytes.size()); }

// The longest text AppendReal and WriteReal give.
inline constexpr qsizetype kRealChars = 64;
// AppendReal into a group; returns the end.
char* WriteReal(char* p, double value);

// Fixed notation with four decimals and a full stop (595.2756); a value that is not finite is written as 0.
void AppendReal(QByteArray& out, double value);

// WriteReal for figures that repeat (a page's lines share a few left edges; a row's lines share their baseline): the
// texts of the last `N` values are found again by value instead of being written anew (0 and -0 write alike).
template <size_t N>
class TRecentReals {
public:
    char* Write(char* p, double value)
    {
        for (const Entry& e : m_entries)
            if (e.length != 0 && e.value == value) {
                std::memcpy(p, e.text, sizeof e.text);  // whole: the group's room holds kRealChars
                return p + e.length;
            }
        char* end = WriteReal(p, value);
        Entry& e = m_entries[m_next];
        m_next = (m_next + 1) % N;
        const qsizetype n = end - p;
        e.length = n <= qsizetype(sizeof e.text) ? static_cast<quint8>(n) : 0;
        e.value = value;
        std::memcpy(e.text, p, static_cast<size_t>(e.length));
        return end;
    }

private:
    struct Entry {
        double value = 0;
        quint8 length = 0;  // 0: empty
        char text[23];
    };
    std::array<Entry, N> m_entries{};
    size_t m_next = 0;
};
static_assert(kRealChars >= 23);
QByteArray Real(double value);
void AppendInt(QByteArray& out, qint64 value);

// "r g b" of a colour, system colours resolved, each byte / 255 with four decimals (1.0000 0.5020 0.0000).
QByteArray ColorComponents(TColor color);

// Escapes the bytes of a literal string: "\" "(" ")" get a backslash; CR and LF bytes are written as \r and \n,
// since a reader turns a raw line end inside a string into a lone LF.
void AppendEscaped(QByteArray& out, const char* data, qsizetype size);
// The same into a group with room for twice `size`; returns the end.
char* WriteEscaped(char* p, const char* data, qsizetype size);
// "(" escaped bytes ")".
QByteArray LiteralString(const QByteArray& bytes);

// A text string of the document information: a text of printable ASCII is written as its bytes; any other text
// as UTF-16BE with its byte-order mark (readers take 8-bit strings as PDFDocEncoding, not Windows-1252).
QByteArray TextString(const QString& text);

// The characters of a name after its slash: delimiters, "#" and bytes outside 33-126 (UTF-8) become #xx; a null
// character, which no name can hold, is left out.
QByteArray NameChars(const QString& name);

// The bytes a text line shows with Tj in WinAnsiEncoding: Windows-1252, "?" for a character it cannot hold, and a
// blank for every control character (below 32), so no byte below 32 reaches the width table or the string.
QByteArray ShowBytes(QStringView text);
// The same into `bytes`, whose memory is reused.
void ShowBytes(QStringView text, QByteArray& bytes);

// The zone of a date from the time-zone bias in minutes (UTC = local time + bias): 0 "+00'00'", -60 "+01'00'",
// 300 "-05'00'", -330 "+05'30'".
QByteArray ZoneText(int biasMinutes);
// "D:" yyyymmddhhnnss and the zone.
QByteArray DateText(const QDateTime& local, int biasMinutes);

// The output of one document: counts what it writes (the offsets of the cross-reference table), numbers the
// objects and writes the table and the trailer. A failed write raises EWriteError.
class TZezaPdfFile {
public:
    explicit TZezaPdfFile(QIODevice* out) : m_out(out) {}

    qint64 Size() const { return m_size; }
    // Objects 1-5 are fixed (catalog, page tree, information, procedure set, resources); the counter starts there.
    void SetObjectCounter(int n) { m_counter = n; }
    int ObjectCounter() const { return m_counter; }
    int NextObject() { return ++m_counter; }

    void Write(const char* data, qsizetype size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    // Enters an object's file offset in the cross-reference table.
    void MarkObject(int n, qint64 offset);
    // n 0 obj CR LF body CR LF endobj CR LF; a body holding CR LF is first enclosed in << >> on lines of their own.
    void WriteObject(int n, const QByteArray& body);
    // xref, the free entry, one 20-byte entry per object 1..counter, the trailer, startxref and %%EOF.
    void WriteXrefAndTrailer();

private:
    QIODevice* m_out;
    qint64 m_size = 0;
    int m_counter = 0;
    std::vector<qint64> m_offsets;  // by object number; -1 for a number never written
};

}  // namespace ZezaPdf

#pragma once
// The repeat of a text record. A text object written again on the page of its last full record, with only its
// place and lines new (a band's objects, row after row), is stored as the distance back to that record, its place
// and its lines: a third of the bytes, so that a long report holds far less memory. Only pages the build wrote in
// memory hold repeats; reading such a page expands each into the full record it stands for, and files get full
// records only.
#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <memory>

class TfrMemStream;

// The type byte of a repeat: no object type has it.
inline constexpr quint8 frRepeatType = 0xF0;
// A repeat's bytes before its lines: the type, the distance back to the full record's type byte, left and top.
inline constexpr qsizetype frRepeatHead = 1 + 4 + 4 + 4;

// Where the parts of a full text record lie, counted from the byte after its type byte.
struct TfrTextRecordParts {
    qsizetype Left = 0;  // left and top, 8 bytes
    qsizetype LinesBegin = 0;
    qsizetype LinesEnd = 0;
    qsizetype Size = 0;
};

// A counted string of a record at `p` (its length, its bytes, the byte after them): its bytes and length, `p` moved
// past it; false when the record ends first.
bool frCountedAt(const char*& p, const char* end, const char*& bytes, quint16& length);
// The read error of a repeat whose type byte is at `at` of its page.
[[noreturn]] void frRepeatUnreadable(qint64 at);

// The parts of the prepared text record at `record` as this version writes it, ending by `end`; false when the
// bytes hold none.
bool frTextRecordParts(const char* record, const char* end, TfrTextRecordParts& parts);
// The size of the lines field at `p` (the count, then counted lines up to the one followed by 0); -1 when it runs
// past `end`.
qsizetype frLinesFieldSize(const char* p, const char* end);

// Expands the repeats of a page, one after the other.
class TfrRepeatReader {
public:
    TfrRepeatReader();
    ~TfrRepeatReader();
    TfrRepeatReader(const TfrRepeatReader&) = delete;
    TfrRepeatReader& operator=(const TfrRepeatReader&) = delete;

    // The repeat whose type byte `page` read at `at`: the page moves past it, and the full record it stands for
    // (without the type byte) is read from the stream returned, valid until the next call. EReadError when the
    // repeat, or the record it refers to, cannot be read.
    TfrMemStream& Expand(TfrMemStream& page, qint64 at);

private:
    QByteArray m_record;
    std::unique_ptr<TfrMemStream> m_stream;
    // The full records referred to lately: the objects of a band take turns.
    struct Known {
        qint64 At = -1;
        TfrTextRecordParts Parts;
    };
    std::array<Known, 8> m_known{};
};

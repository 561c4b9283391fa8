// The memory stream of prepared pages: the stream primitives write and read through it byte for byte as through a
// buffer, fail where and as a buffer fails, and it stays an ordinary device for code that mixes in QIODevice calls.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_MemStream.h"
#include "report/engine/core/FR_PageArena.h"
#include "report/engine/core/FR_RecordStream.h"
#include "report/engine/core/FR_Utils.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

namespace {

class MemStreamTest : public EngineTest {};

using Writer = std::function<void(QIODevice&)>;

// What a reader makes of the bytes, as text, or the error it raised.
using Reader = std::function<QString(QIODevice&)>;

QString ReadAll(QIODevice& stream, const Reader& read)
{
    try {
        QString text = read(stream);
        return text + QStringLiteral(" @%1").arg(stream.pos());
    } catch (const Exception& e) {
        return QStringLiteral("error: ") + e.Message();
    }
}

QString Joined(const QStringList& lines) { return lines.join(u'|') + QStringLiteral(" (%1)").arg(lines.size()); }

TEST_F(MemStreamTest, PrimitivesWriteAndReadAsThroughABuffer)
{
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(12);
    font.Style = fsBold | fsUnderline;
    font.Color = 0x123456;
    struct Case {
        const char* name;
        Writer write;
        Reader read;
    };
    const QString c1 = QString(QChar(0x85)) + QStringLiteral("x");  // a C1 control: not its own byte
    const Case cases[] = {
        {"numbers",
         [](QIODevice& s) {
             frWriteStreamByte(s, 0xFE);
             frWriteStreamWord(s, 0xBEEF);
             frWriteStreamInteger(s, -2);
             frWriteStreamDouble(s, 1.25);
             frWriteStreamBoolean(s, true);
         },
         [](QIODevice& s) {
             const int b = frReadStreamByte(s), w = frReadStreamWord(s), i = frReadStreamInteger(s);
             const double d = frReadStreamDouble(s);
             return QStringLiteral("%1 %2 %3 %4 %5").arg(b).arg(w).arg(i).arg(d).arg(frReadStreamBoolean(s));
         }},
        {"plain, Latin-1 and empty strings",
         [](QIODevice& s) {
             frWriteStreamString(s, QStringLiteral("Alunno"));
             frWriteStreamString(s, QStringLiteral("perché ÿ"));
             frWriteStreamString(s, QString());
         },
         [](QIODevice& s) { return frReadStreamString(s) + u'/' + frReadStreamString(s) + u'/' + frReadStreamString(s); }},
        {"strings the encoder maps: euro sign, C1 control, beyond Windows-1252",
         [c1](QIODevice& s) {
             frWriteStreamString(s, QStringLiteral("5 €"));
             frWriteStreamString(s, c1);
             frWriteStreamString(s, QStringLiteral("ĉ"));
         },
         [](QIODevice& s) { return frReadStreamString(s) + u'/' + frReadStreamString(s) + u'/' + frReadStreamString(s); }},
        {"line lists: plain, one needing the encoder, one empty line, none",
         [](QIODevice& s) {
             frWriteStreamLines(s, {QStringLiteral("a"), QString(), QStringLiteral("è")});
             frWriteStreamLines(s, {QStringLiteral("a"), QStringLiteral("€")});
             frWriteStreamLines(s, {QString()});
             frWriteStreamLines(s, {});
         },
         [](QIODevice& s) {
             QStringList a, b, c, d;
             frReadStreamLines(s, a);
             frReadStreamLines(s, b);
             frReadStreamLines(s, c);
             frReadStreamLines(s, d);
             return Joined(a) + Joined(b) + Joined(c) + Joined(d);
         }},
        {"font record and raw bytes",
         [&font](QIODevice& s) {
             frWriteStreamFont(s, font);
             frWriteStreamBytes(s, QByteArray("\x00\x01\x02", 3));
         },
         [](QIODevice& s) {
             TFont back;
             frReadStreamFont(s, back);
             return QStringLiteral("%1 %2 %3 %4 ").arg(back.Name).arg(back.Size()).arg(back.Style).arg(back.Color) +
                    QString::fromLatin1(frReadStreamBytes(s, 3).toHex());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = Written(c.write);
        const QByteArray bytes = WrittenToMemory(c.write);
        EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
        ReadBuffer buffer(expected);
        TfrMemStream memory(expected);
        const QString viaBuffer = ReadAll(*buffer, c.read);
        EXPECT_FALSE(viaBuffer.startsWith(QStringLiteral("error")));
        EXPECT_EQ(ReadAll(memory, c.read), viaBuffer);
        // Every shorter stream fails as a buffer fails, at the same position.
        for (qsizetype n = 0; n < expected.size(); ++n) {
            ReadBuffer shortBuffer(expected.left(n));
            TfrMemStream shortMemory(expected.left(n));
            EXPECT_EQ(ReadAll(shortMemory, c.read), ReadAll(*shortBuffer, c.read)) << n << " bytes";
        }
    }
}

TEST_F(MemStreamTest, RepeatedTextsReadBackAsWritten)
{
    // Repeats, texts of the same length and first byte (which meet in one place of the stream's recent texts),
    // bytes that are not their own character, an empty text and texts too long to be kept.
    const QString texts[] = {
        QStringLiteral("Arial"), QStringLiteral("Arial"), QStringLiteral("Aaaaa"), QStringLiteral("Arial"),
        QString(), QStringLiteral("\u20acuro"), QStringLiteral("\u20acuro"), QStringLiteral("x\u20ac"),
        QStringLiteral("x") + QChar(0x80), QStringLiteral("x\u20ac"), QStringLiteral("perch\u00e9"),
        QStringLiteral("perch\u00e9"), QString(32, u'k'), QString(32, u'k'), QString(40, u'z'), QString(40, u'z'),
        QStringLiteral("Id"), QStringLiteral("Ie"), QStringLiteral("Id"),
    };
    const Writer write = [&](QIODevice& s) {
        for (const QString& t : texts)
            frWriteStreamString(s, t);
    };
    const Reader read = [&](QIODevice& s) {
        QStringList back;
        for (size_t i = 0; i < std::size(texts); ++i) {
            QString t = frReadStreamString(s);
            back.append(t);
            // A text handed out is the reader's own: changing it changes no later one.
            if (!t.isEmpty())
                t[0] = u'#';
        }
        return back.join(u'|');
    };
    const QByteArray bytes = Written(write);
    ReadBuffer buffer(bytes);
    TfrMemStream memory(bytes);
    const QString viaBuffer = ReadAll(*buffer, read);
    EXPECT_EQ(ReadAll(memory, read), viaBuffer);
    EXPECT_TRUE(viaBuffer.startsWith(QStringLiteral("Arial|Arial|Aaaaa|Arial||\u20acuro|\u20acuro|x\u20ac|")))
        << viaBuffer.toStdString();
}

TEST_F(MemStreamTest, OverlongTextIsRefusedBeforeAnythingIsWritten)
{
    QByteArray data("\x19", 1);
    TfrMemStream stream(&data);
    EXPECT_THROW(frWriteStreamString(stream, QString(65536, u'x')), EWriteError);
    EXPECT_THROW(frWriteStreamLines(stream, {QStringLiteral("ok"), QString(65536, u'x')}), EWriteError);
    EXPECT_EQ(data, QByteArray("\x19", 1));
    EXPECT_EQ(stream.pos(), 1);
    frWriteStreamString(stream, QString(65535, u'y'));
    EXPECT_EQ(data.size(), 1 + 2 + 65535 + 1);
    EXPECT_EQ(stream.size(), data.size());
}

// Each case runs on a heap array and on the room of a page arena, as the build writes prepared pages.
class MemStreamModesTest : public MemStreamTest, public testing::WithParamInterface<bool> {
protected:
    void Open(TfrMemStream& stream, QByteArray* data) { stream.SetTarget(data, GetParam() ? &m_arena : nullptr); }
    TfrPageArena m_arena;
};

INSTANTIATE_TEST_SUITE_P(HeapAndArena, MemStreamModesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Arena" : "Heap"; });

TEST_P(MemStreamModesTest, DeviceCallsAndPrimitivesShareOnePosition)
{
    QByteArray data;
    TfrMemStream stream;
    Open(stream, &data);
    frWriteStreamInteger(stream, 0);  // a place held for an offset, as records patch it afterwards
    ASSERT_EQ(stream.write("abc", 3), 3);
    frWriteStreamWord(stream, 7);
    const qint64 end = stream.pos();
    EXPECT_EQ(end, 9);
    ASSERT_TRUE(stream.seek(0));
    frWriteStreamInteger(stream, static_cast<qint32>(end));
    ASSERT_TRUE(stream.seek(end));
    EXPECT_EQ(data.toHex(' '), QByteArray("09 00 00 00 61 62 63 07 00"));
    // Past the end a written stream fills with zeros.
    ASSERT_TRUE(stream.seek(end + 2));
    frWriteStreamByte(stream, 1);
    EXPECT_EQ(data.mid(9).toHex(' '), QByteArray("00 00 01"));

    TfrMemStream in(data);
    EXPECT_EQ(frReadStreamInteger(in), 9);
    char c = 0;
    ASSERT_TRUE(in.getChar(&c));
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(in.read(2), QByteArray("bc"));
    EXPECT_EQ(frReadStreamWord(in), 7);
    EXPECT_EQ(in.pos(), 9);
    EXPECT_EQ(in.bytesAvailable(), 3);
    EXPECT_EQ(in.readAll().toHex(' '), QByteArray("00 00 01"));
    EXPECT_TRUE(in.atEnd());
    EXPECT_THROW(frReadStreamByte(in), EReadError);
    // A stream that only reads cannot go past its end or be written.
    EXPECT_FALSE(in.seek(data.size() + 1));
    EXPECT_THROW(frWriteStreamByte(in, 1), EWriteError);
    // "ab" read as the length of a string asks for more than there is: nothing is taken.
    ASSERT_TRUE(in.seek(4));
    EXPECT_THROW(frReadStreamString(in), EReadError);
    EXPECT_EQ(in.pos(), 6);
}

TEST_P(MemStreamModesTest, ACopyOfTheBytesTakenWhileWritingStaysAsItWas)
{
    QByteArray data;
    TfrMemStream stream;
    Open(stream, &data);
    frWriteStreamInteger(stream, 1);
    const QByteArray copy = data;  // as a reader of the page would hold it
    frWriteStreamInteger(stream, 2);
    ASSERT_TRUE(stream.seek(0));
    frWriteStreamInteger(stream, 9);
    EXPECT_EQ(copy.toHex(' '), QByteArray("01 00 00 00"));
    if (!GetParam()) {
        EXPECT_EQ(copy.constData()[copy.size()], '\0');  // nothing written into the room the two shared
    }
    EXPECT_EQ(data.toHex(' '), QByteArray("09 00 00 00 02 00 00 00"));
    // Thousands of small writes keep every byte.
    ASSERT_TRUE(stream.seek(stream.size()));
    for (int i = 0; i < 5000; ++i)
        frWriteStreamWord(stream, static_cast<quint16>(i));
    TfrMemStream in(data);
    ASSERT_TRUE(in.seek(8));
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(frReadStreamWord(in), i);
    EXPECT_TRUE(in.atEnd());
}

TEST_P(MemStreamModesTest, ATargetReplacedBehindTheStreamIsTakenUpAgainBySeek)
{
    QByteArray data;
    TfrMemStream stream;
    Open(stream, &data);
    frWriteStreamInteger(stream, 1);
    EXPECT_TRUE(stream.InStep());
    data = QByteArray("\x19\x02", 2);  // as a page cleared and made again would be
    EXPECT_FALSE(stream.InStep());
    ASSERT_TRUE(stream.seek(data.size()));
    EXPECT_TRUE(stream.InStep());
    frWriteStreamWord(stream, 3);
    EXPECT_EQ(data.toHex(' '), QByteArray("19 02 03 00"));
}

// Pages written one after another lie end to end in the arena (the room a page did not fill goes back when the
// stream leaves it); going back to a page moves it to fresh room, and a page larger than a block has its own.
TEST_F(MemStreamTest, PagesInAnArenaKeepTheirBytesAndItsRoom)
{
    TfrPageArena arena;
    QByteArray first(1, char(25)), second(1, char(25));
    TfrMemStream stream;
    stream.SetTarget(&first, &arena, 100);
    for (int i = 0; i < 3000; ++i)  // past the room asked for: grown in place
        frWriteStreamWord(stream, static_cast<quint16>(i));
    const char* firstAt = first.constData();
    stream.SetTarget(&second, &arena, 100);
    frWriteStreamInteger(stream, 7);
    EXPECT_EQ(second.constData(), firstAt + first.size() + 1) << "the first page's spare room was not given back";
    const QByteArray secondBefore = second;
    stream.SetTarget(&first, &arena);
    frWriteStreamInteger(stream, -1);
    EXPECT_NE(first.constData(), firstAt);
    EXPECT_EQ(secondBefore, second);
    ASSERT_EQ(first.size(), 1 + 6000 + 4);
    TfrMemStream in(first);
    EXPECT_EQ(frReadStreamByte(in), 25);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(frReadStreamWord(in), i);
    EXPECT_EQ(frReadStreamInteger(in), -1);
    EXPECT_EQ(second.toHex(' '), QByteArray("19 07 00 00 00"));

    QByteArray large;
    stream.SetTarget(&large, &arena);
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 160; ++i)  // 10 MiB
        ASSERT_TRUE(stream.Put(chunk.constData(), chunk.size()));
    EXPECT_EQ(large.size(), 160 * chunk.size());
    EXPECT_EQ(large.count('x'), large.size());
    stream.SetTarget(nullptr);
    EXPECT_GE(arena.Mapped(), large.size());
    arena.Release();
    EXPECT_EQ(arena.Mapped(), 0);

    // Pages cleared (room released, page records freed) while the stream still stands on one: leaving it touches
    // neither, and the arena serves on.
    auto* gone = new QByteArray(1, char(25));
    stream.SetTarget(gone, &arena, 64);
    frWriteStreamInteger(stream, 5);
    arena.Release();
    delete gone;
    stream.SetTarget(nullptr);
    char* at = arena.Allocate(16);
    ASSERT_NE(at, nullptr);
    std::memset(at, 1, 16);
}

// A record as its fields: 'b' byte, 'w' word, 'i' integer, 's' string, 'l' line list. A record reader reads a
// string or a list into a target holding `prior` beforehand (a list: `prior` itself), which someone else may hold
// too (`shared`).
struct Field {
    char kind;
    qint64 number = 0;
    QStringList texts;
    QStringList prior;
    bool shared = false;
};
using Record = std::vector<Field>;

Field Number(char kind, qint64 value) { return {kind, value, {}, {}, false}; }
Field Text(const QString& text, const QString& prior, bool shared = false) { return {'s', 0, {text}, {prior}, shared}; }
Field List(const QStringList& lines, const QStringList& prior, bool shared = false)
{
    return {'l', 0, lines, prior, shared};
}

void WriteFieldByField(QIODevice& s, const Record& record)
{
    for (const Field& f : record) {
        switch (f.kind) {
        case 'b': frWriteStreamByte(s, static_cast<quint8>(f.number)); break;
        case 'w': frWriteStreamWord(s, static_cast<quint16>(f.number)); break;
        case 'i': frWriteStreamInteger(s, static_cast<qint32>(f.number)); break;
        case 's': frWriteStreamString(s, f.texts.first()); break;
        default: frWriteStreamLines(s, f.texts); break;
        }
    }
}

void WriteWhole(QIODevice& s, const Record& record)
{
    TfrRecordWriter out(s);
    for (const Field& f : record) {
        switch (f.kind) {
        case 'b': out.Byte(static_cast<quint8>(f.number)); break;
        case 'w': out.Word(static_cast<quint16>(f.number)); break;
        case 'i': out.Integer(static_cast<qint32>(f.number)); break;
        case 's': out.String(f.texts.first()); break;
        default: out.Lines(f.texts); break;
        }
    }
    out.Flush();
}

QString ReadFieldByField(QIODevice& s, const Record& record)
{
    QStringList values;
    for (const Field& f : record) {
        switch (f.kind) {
        case 'b': values.append(QString::number(frReadStreamByte(s))); break;
        case 'w': values.append(QString::number(frReadStreamWord(s))); break;
        case 'i': values.append(QString::number(frReadStreamInteger(s))); break;
        case 's': values.append(frReadStreamString(s)); break;
        default: {
            QStringList lines;
            frReadStreamLines(s, lines);
            values.append(Joined(lines));
            break;
        }
        }
    }
    return values.join(u'/');
}

// Also checks that what someone else held of a target is left as it was.
QString ReadWhole(QIODevice& s, const Record& record)
{
    TfrRecordReader in(s);
    QStringList values;
    for (const Field& f : record) {
        switch (f.kind) {
        case 'b': values.append(QString::number(in.Byte())); break;
        case 'w': values.append(QString::number(in.Word())); break;
        case 'i': values.append(QString::number(in.Integer())); break;
        case 's': {
            QString target = f.prior.first();
            const QString other = f.shared ? target : QString();
            in.String(target);
            EXPECT_EQ(other, f.shared ? f.prior.first() : QString());
            values.append(target);
            break;
        }
        default: {
            QStringList target;
            for (const QString& line : f.prior)
                target.append(QString(line.constData(), line.size()));  // lines of its own, as read lines are
            const QStringList other = f.shared ? target : QStringList();
            in.VersionedLines(target);
            EXPECT_EQ(other, f.shared ? f.prior : QStringList());
            values.append(Joined(target));
            break;
        }
        }
    }
    return values.join(u'/');
}

TEST_F(MemStreamTest, RecordsWholeGiveTheBytesAndValuesOfTheFieldByFieldForm)
{
    const QString c1 = QString(QChar(0x85)) + QStringLiteral("x");  // a C1 control: not its own byte
    const QString c1Prior = QStringLiteral("\u2026x");                // what byte 0x85 means in Windows-1252
    struct Case {
        const char* name;
        Record record;
    };
    const Case cases[] = {
        {"numbers", {Number('b', 0xFE), Number('w', 0xBEEF), Number('i', -2), Number('i', 0x7FFFFFFF)}},
        {"texts kept, replaced, emptied and filled",
         {Text(QStringLiteral("Arial"), QStringLiteral("Arial")), Text(QStringLiteral("Memo12"), QStringLiteral("Memo1")),
          Text(QString(), QStringLiteral("x")), Text(QStringLiteral("Times"), QString()),
          Text(QStringLiteral("perch\u00e9"), QStringLiteral("perche"))}},
        {"texts the encoder maps: euro sign, C1 control, beyond Windows-1252",
         {Text(QStringLiteral("5 \u20ac"), QStringLiteral("5 \u0080")), Text(c1, c1Prior),
          Text(QStringLiteral("\u0109"), QStringLiteral("?"))}},
        {"lines: fewer, more, emptied, needing the encoder, an empty line",
         {List({QStringLiteral("uno"), QStringLiteral("due")},
               {QStringLiteral("uno"), QStringLiteral("tre"), QStringLiteral("quattro")}),
          List({QStringLiteral("a"), QString(), QStringLiteral("\u00e8")}, {QStringLiteral("x")}),
          List({}, {QStringLiteral("x")}), List({QString()}, {QStringLiteral("pieno")}),
          List({QStringLiteral("\u20ac 5"), c1 + u'y'}, {QStringLiteral("\u0080 5"), QStringLiteral("zzz")}),
          List({QStringLiteral("una riga molto pi\u00f9 lunga di prima")}, {QStringLiteral("ab")})}},
        {"a list and a text held by someone else stay theirs",
         {List({QStringLiteral("nuovo")}, {QStringLiteral("vecchio")}, true),
          Text(QStringLiteral("B"), QStringLiteral("A"), true)}},
        {"a record longer than the writer's first room",
         {Text(QString(600, u'x'), QString()), List({QString(300, u'y'), QString(300, u'z')}, {}), Number('i', 7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = Written([&](QIODevice& s) { WriteFieldByField(s, c.record); });
        EXPECT_EQ(Written([&](QIODevice& s) { WriteWhole(s, c.record); }).toHex(' '), expected.toHex(' '));
        EXPECT_EQ(WrittenToMemory([&](QIODevice& s) { WriteWhole(s, c.record); }).toHex(' '), expected.toHex(' '));

        const Reader fieldByField = [&](QIODevice& s) { return ReadFieldByField(s, c.record); };
        const Reader whole = [&](QIODevice& s) { return ReadWhole(s, c.record); };
        ReadBuffer buffer(expected);
        const QString viaPrimitives = ReadAll(*buffer, fieldByField);
        EXPECT_FALSE(viaPrimitives.startsWith(QStringLiteral("error")));
        ReadBuffer buffer2(expected);
        TfrMemStream memory(expected);
        EXPECT_EQ(ReadAll(*buffer2, whole), viaPrimitives);
        EXPECT_EQ(ReadAll(memory, whole), viaPrimitives);
        // Every shorter record fails as the primitives fail, at the same position.
        for (qsizetype n = 0; n < expected.size(); ++n) {
            ReadBuffer shortBuffer(expected.left(n));
            TfrMemStream shortMemory(expected.left(n));
            EXPECT_EQ(ReadAll(shortMemory, whole), ReadAll(*shortBuffer, fieldByField)) << n << " bytes";
        }
    }
}

// A text of up to nine characters, one of them past ASCII at each place: the byte of its own, the euro sign, a C1
// control, one beyond Windows-1252. As a text and as a one-line list it is its length and its encoded bytes.
TEST_F(MemStreamTest, ACharacterPastAsciiAnywhereInATextIsWrittenAsItsEncoding)
{
    for (const char16_t c : {u'\u00e9', u'\u20ac', u'\u0085', u'\u0109', u'\u007f'}) {
        for (int length = 1; length <= 9; ++length) {
            for (int at = 0; at < length; ++at) {
                QString text = QStringLiteral("abcdefghi").left(length);
                text[at] = QChar(c);
                SCOPED_TRACE(text.toStdString());
                const QByteArray encoded = Win1252::Encode(text);
                const QByteArray counted = QByteArray(1, static_cast<char>(encoded.size())) + '\0' + encoded + '\0';
                const QByteArray written = WrittenToMemory([&](QIODevice& s) {
                    TfrRecordWriter out(s);
                    out.String(text);
                    out.Lines({text});
                    out.Flush();
                });
                EXPECT_EQ(written.toHex(' '), (counted + QByteArray("\x01\x00", 2) + counted).toHex(' '));
            }
        }
    }
}

TEST_F(MemStreamTest, ARecordWithAFieldThatCannotBeStoredWritesNothing)
{
    QByteArray data("\x19", 1);
    TfrMemStream stream(&data);
    TfrRecordWriter out(stream);
    out.Integer(5);
    out.String(QStringLiteral("Memo1"));
    EXPECT_THROW(out.Lines({QStringLiteral("ok"), QString(65536, u'\u20ac')}), EWriteError);
    EXPECT_EQ(data, QByteArray("\x19", 1));
    EXPECT_EQ(stream.pos(), 1);
}

TEST_F(MemStreamTest, FixedFieldsReadTheirValuesAndAShortRunFailsAtItsStart)
{
    // A run of fixed-size fields between two texts, read as one block on either device.
    struct Case {
        const char* name;
        QString before;  // null: the run opens the record
        Record run;
    };
    const Case cases[] = {
        {"a run opening the record",
         {},
         {Number('b', 2), Number('b', 0), Number('i', -5), Number('w', 0xBEEF), Number('i', 0x7FFFFFFF)}},
        {"a run after a text", QStringLiteral("Memo1"), {Number('i', 10), Number('i', -1), Number('w', 1)}},
        {"a run of one byte", QStringLiteral("perch\u00e9"), {Number('b', 0xFE)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qsizetype size = 0;
        for (const Field& f : c.run)
            size += f.kind == 'b' ? 1 : f.kind == 'w' ? 2 : 4;
        const Writer write = [&](QIODevice& s) {
            if (!c.before.isNull())
                frWriteStreamString(s, c.before);
            WriteFieldByField(s, c.run);
            frWriteStreamString(s, QStringLiteral("dopo"));
        };
        const Reader fieldByField = [&](QIODevice& s) {
            const QString before = c.before.isNull() ? QString() : frReadStreamString(s) + u'/';
            const QString run = ReadFieldByField(s, c.run);
            return before + run + u'/' + frReadStreamString(s);
        };
        const Reader whole = [&](QIODevice& s) {
            TfrRecordReader in(s);
            QString text;
            QStringList values;
            if (!c.before.isNull()) {
                in.String(text);
                values.append(text);
            }
            {
                TfrFixedFields run(in, size);
                for (const Field& f : c.run)
                    values.append(QString::number(f.kind == 'b' ? run.Byte() : f.kind == 'w' ? run.Word() : run.Integer()));
            }
            in.String(text);
            values.append(text);
            return values.join(u'/');
        };
        const QByteArray bytes = Written(write);
        const qsizetype runStart = c.before.isNull() ? 0 : Written([&](QIODevice& s) { frWriteStreamString(s, c.before); }).size();
        ReadBuffer buffer(bytes), buffer2(bytes);
        TfrMemStream memory(bytes);
        const QString expected = ReadAll(*buffer, fieldByField);
        EXPECT_FALSE(expected.startsWith(QStringLiteral("error")));
        EXPECT_EQ(ReadAll(*buffer2, whole), expected);
        EXPECT_EQ(ReadAll(memory, whole), expected);
        // Cut anywhere, it fails alike on both devices; cut inside the run, before any field of it is taken, at
        // the run's start.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            ReadBuffer shortBuffer(bytes.left(n));
            TfrMemStream shortMemory(bytes.left(n));
            const QString viaBuffer = ReadAll(*shortBuffer, whole);
            EXPECT_TRUE(viaBuffer.startsWith(QStringLiteral("error"))) << n << " bytes";
            EXPECT_EQ(ReadAll(shortMemory, whole), viaBuffer) << n << " bytes";
            if (n >= runStart && n < runStart + size) {
                EXPECT_TRUE(viaBuffer.endsWith(QStringLiteral("position %1").arg(runStart))) << viaBuffer.toStdString();
            }
        }
    }
}

}  // namespace

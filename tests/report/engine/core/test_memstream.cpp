// The memory stream of prepared pages: the stream primitives write and read through it byte for byte as through a
// buffer, fail where and as a buffer fails, and it stays an ordinary device for code that mixes in QIODevice calls.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_MemStream.h"
#include "report/engine/core/FR_Utils.h"

#include <functional>
#include <iterator>

namespace {

class MemStreamTest : public EngineTest {};

using Writer = std::function<void(QIODevice&)>;

QByteArray WrittenToMemory(const Writer& write)
{
    QByteArray data;
    TfrMemStream stream(&data);
    write(stream);
    return data;
}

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

}  // namespace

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

TEST_F(MemStreamTest, DeviceCallsAndPrimitivesShareOnePosition)
{
    QByteArray data;
    TfrMemStream stream(&data);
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

TEST_F(MemStreamTest, ACopyOfTheBytesTakenWhileWritingStaysAsItWas)
{
    QByteArray data;
    TfrMemStream stream(&data);
    frWriteStreamInteger(stream, 1);
    const QByteArray copy = data;  // as a reader of the page would hold it
    frWriteStreamInteger(stream, 2);
    ASSERT_TRUE(stream.seek(0));
    frWriteStreamInteger(stream, 9);
    EXPECT_EQ(copy.toHex(' '), QByteArray("01 00 00 00"));
    EXPECT_EQ(copy.constData()[copy.size()], '\0');  // nothing written into the room the two shared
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

TEST_F(MemStreamTest, ATargetReplacedBehindTheStreamIsTakenUpAgainBySeek)
{
    QByteArray data;
    TfrMemStream stream(&data);
    frWriteStreamInteger(stream, 1);
    EXPECT_TRUE(stream.InStep());
    data = QByteArray("\x19\x02", 2);  // as a page cleared and made again would be
    EXPECT_FALSE(stream.InStep());
    ASSERT_TRUE(stream.seek(data.size()));
    EXPECT_TRUE(stream.InStep());
    frWriteStreamWord(stream, 3);
    EXPECT_EQ(data.toHex(' '), QByteArray("19 02 03 00"));
}

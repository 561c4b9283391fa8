// Stream primitives, version-aware readers, hex coding and the object base record, byte for byte.
#include "EngineFixture.h"

#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Utils.h"

#include <QtEndian>

#include <limits>

namespace {

class StreamTest : public EngineTest {};

// Little-endian record builder for expected bytes.
struct StreamBytes {
    // Each method appends here and returns the builder, so a whole record reads as one chain in
    // the order of its bytes.
    QByteArray b;
    StreamBytes& u8(int v) { b.append(static_cast<char>(v)); return *this; }
    StreamBytes& u16(int v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
    // Takes 64 bits so that a value with the top bit set, such as 0x80000008, passes unchanged;
    // only the low 32 bits are kept, giving 08 00 00 80.
    StreamBytes& i32(qint64 v) { u16(static_cast<int>(v & 0xFFFF)); return u16(static_cast<int>((v >> 16) & 0xFFFF)); }
    // The counted form: the length excludes the closing zero, so "abc" becomes 03 00 61 62 63 00.
    StreamBytes& str(const QByteArray& s) { u16(static_cast<int>(s.size())); b.append(s); return u8(0); }
    // The older form has no length, and the zero alone ends the text.
    StreamBytes& old(const QByteArray& s) { b.append(s); return u8(0); }
    StreamBytes& lines(const QList<QByteArray>& ls)
    {
        u16(static_cast<int>(ls.size()));
        // With no line to carry the closing zero, an empty list writes it by itself after the
        // count.
        if (ls.isEmpty())
            return u8(0);
        for (qsizetype i = 0; i < ls.size(); ++i) {
            u16(static_cast<int>(ls[i].size()));
            b.append(ls[i]);
            // Byte 13 says another line follows and 0 says this was the last, so each line has its
            // own length and its own ending.
            u8(i + 1 < ls.size() ? 13 : 0);
        }
        return *this;
    }
};

// Adds nothing but Draw, so what it saves and loads is the record of the base class.
class StreamPlainView : public TfrView {
public:
    void Draw(TCanvas& c) override
    {
        BeginDraw(&c);
        ScaleGeometry();
        DrawBackground();
        DrawFrame();
        RestoreGeometry();
    }
};

TEST_F(StreamTest, StringsAndLineListsAsBytes)
{
    struct Case {
        QStringList lines;
        const char* hex;
    };
    // An empty list and a list of one empty line both hold no text; the count and the extra length
    // field keep them apart, 0000 00 against 0100 0000 00.
    const Case cases[] = {
        {{QStringLiteral("a"), QStringLiteral("b")}, "0200 0100 61 0D 0100 62 00"},
        {{}, "0000 00"},
        {{QString()}, "0100 0000 00"},
        {{QStringLiteral("è€")}, "0100 0200 E8 80 00"},  // Windows-1252 bytes
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Written([&](QIODevice& s) { frWriteStreamLines(s, c.lines); });
        EXPECT_EQ(bytes, Hex(c.hex)) << c.hex;
        ReadBuffer in(bytes);
        // Filled beforehand so that a reader which appended instead of replacing would fail, even
        // on the empty list.
        QStringList back{QStringLiteral("stale")};
        frReadStreamLines(*in, back);
        EXPECT_EQ(back, c.lines);
        EXPECT_TRUE(in->atEnd());
    }
    EXPECT_EQ(Written([](QIODevice& s) { frWriteStreamString(s, QStringLiteral("abc")); }), Hex("0300 616263 00"));
    EXPECT_EQ(Written([](QIODevice& s) { frWriteStreamString(s, QString()); }), Hex("0000 00"));
    ReadBuffer in(Hex("0300 616263 00"));
    EXPECT_EQ(frReadStreamString(*in), QStringLiteral("abc"));
}

TEST_F(StreamTest, SeparatorsNotTheCountEndALineList)
{
    // The count claims five lines, but the zero after "b" ends the list at two.
    ReadBuffer in(Hex("0500 0100 61 0D 0100 62 00 FF"));
    QStringList lines;
    frReadStreamLines(*in, lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Two bytes of count and four for each line make 10, so the FF that follows is left for the
    // next reader.
    EXPECT_EQ(in->pos(), 10);
}

TEST_F(StreamTest, ShortReadNamesThePosition)
{
    // The length promises five bytes and only two follow. The position reported is where the text
    // starts, just behind the length field.
    ReadBuffer in(Hex("0500 6162"));
    try {
        frReadStreamString(*in);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("position 2"))) << e.what();
    }
    ReadBuffer empty(QByteArray{});
    EXPECT_THROW(frReadStreamInteger(*empty), EReadError);
}

TEST_F(StreamTest, OverlongTextIsRefusedBeforeAnythingIsWritten)
{
    // One byte more than a 16-bit length can express.
    const QString longText(65536, u'x');
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(frWriteStreamString(buffer, longText), EWriteError);
    EXPECT_TRUE(data.isEmpty());
    // The first line would fit by itself, so empty data here proves that all lines are checked
    // before the count goes out.
    EXPECT_THROW(frWriteStreamLines(buffer, {QStringLiteral("ok"), longText}), EWriteError);
    EXPECT_TRUE(data.isEmpty());
    // 65,535 bytes still fit.
    frWriteStreamString(buffer, QString(65535, u'y'));
    EXPECT_EQ(data.size(), 2 + 65535 + 1);
}

TEST_F(StreamTest, MoreThan65535LinesKeepEveryLine)
{
    QStringList lines;
    for (int i = 0; i < 70000; ++i)
        lines.append(QString::number(i % 10));
    const QByteArray bytes = Written([&](QIODevice& s) { frWriteStreamLines(s, lines); });
    // The count stops at its maximum instead of wrapping round to 4464 (70000 - 65536). Nothing is
    // lost, because the reader goes by the separators.
    EXPECT_EQ(bytes.left(2), Hex("FFFF"));
    ReadBuffer in(bytes);
    QStringList back;
    frReadStreamLines(*in, back);
    EXPECT_EQ(back, lines);
}

TEST_F(StreamTest, OldFormsAndVersionSwitch)
{
    struct Case {
        const char* hex;
        QStringList lines;
    };
    // Here 0D closes a line and 00 closes the list. A 0D just before the 00 therefore adds no
    // further empty line: "61 0D 00" is one line, and "0D 00" is one empty line.
    const Case cases[] = {
        {"61 0D 0D 62 00", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"61 0D 00", {QStringLiteral("a")}},
        {"00", {}},
        {"0D 00", {QString()}},
    };
    for (const Case& c : cases) {
        ReadBuffer in(Hex(c.hex));
        QStringList lines;
        frReadOldLines(*in, lines);
        EXPECT_EQ(lines, c.lines) << c.hex;
        EXPECT_TRUE(in->atEnd());
    }
    // The version is a global the reader consults, so it has to be set before the read. Up to 22 a
    // string is only zero-terminated; from 23 on it is counted.
    frStreamVersion = 22;
    ReadBuffer old(Hex("4D656D6F31 00"));
    EXPECT_EQ(frReadVersionedString(*old), QStringLiteral("Memo1"));
    frStreamVersion = 23;
    ReadBuffer counted(Hex("0500 4D656D6F31 00"));
    EXPECT_EQ(frReadVersionedString(*counted), QStringLiteral("Memo1"));
    ReadBuffer unterminated(Hex("4D65"));
    frStreamVersion = 21;
    EXPECT_THROW(frReadVersionedString(*unterminated), EReadError);
}

TEST_F(StreamTest, FontRecordsAndStyleBits)
{
    struct Case {
        int style;
        int stored;
    };
    // Stored bits have their own order, italic 1 and bold 2, and all four styles together fill the
    // low four bits, 15.
    const Case cases[] = {{fsBold, 2}, {fsItalic, 1}, {fsBold | fsItalic | fsUnderline | fsStrikeOut, 15}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(frFontStyleToInt(c.style), c.stored);
        EXPECT_EQ(frIntToFontStyle(c.stored), c.style);
    }
    EXPECT_EQ(frIntToFontStyle(0xF0 | 2), fsBold);  // bits above 3 ignored

    TFont font;
    font.Name = QStringLiteral("Arial");
    font.SetSize(10);
    font.Style = fsBold;
    font.Color = clSystemColor | 8;
    font.Charset = 238;
    const QByteArray bytes = Written([&](QIODevice& s) { frWriteStreamFont(s, font); });
    // The record holds the size as set, 10, and not the Height derived from it; the system colour
    // keeps its top bit.
    EXPECT_EQ(bytes, StreamBytes().str("Arial").i32(10).u16(2).i32(0x80000008).u16(238).b);
    ReadBuffer in(bytes);
    TFont back;
    frReadStreamFont(*in, back);
    EXPECT_EQ(back.Name, font.Name);
    EXPECT_EQ(back.Size(), 10);
    EXPECT_EQ(back.Style, fsBold);
    EXPECT_EQ(back.Color, font.Color);
    EXPECT_EQ(back.Charset, 238);
}

TEST_F(StreamTest, AbsurdFontSizesStayDrawable)
{
    // The size ends up in Height, and the smallest qint32 has no positive counterpart, so the
    // result has to be bounded rather than just converted.
    for (qint32 size : {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), 0}) {
        ReadBuffer in(StreamBytes().str("Arial").i32(size).u16(0).i32(0).u16(0).b);
        TFont font;
        frReadStreamFont(*in, font);
        EXPECT_GE(font.Height, -1000000);
        EXPECT_LE(font.Height, 1000000);
    }
}

TEST_F(StreamTest, HexCoding)
{
    EXPECT_EQ(frHexEncode(QString::fromLatin1("\x0A\xFF", 2)), QStringLiteral("0AFF"));
    EXPECT_EQ(frHexDecode(QStringLiteral("0aff")), QString::fromLatin1("\x0A\xFF", 2));
    // A last digit without a partner is dropped: "ABC" gives only the byte AB.
    EXPECT_EQ(frHexDecode(QStringLiteral("ABC")), QString::fromLatin1("\xAB", 1));
    EXPECT_EQ(frHexDecode(QString()), QString());
    // Non-hex characters follow the digit formula: 'G' is 71 - 55 = 16, so "GG" gives (16 << 4 | 16) & 0xFF.
    EXPECT_EQ(frHexDecode(QStringLiteral("GG")), QString(QChar(0x10)));
    // The euro sign is U+20AC, too large for one byte as it stands, so the round trip also covers
    // the conversion of characters.
    const QString password = QStringLiteral("pàss€");
    EXPECT_EQ(frHexDecode(frHexEncode(password)), password);
}

TEST_F(StreamTest, FrameWidthCodes)
{
    struct Case {
        float width;
        qint32 stored;
    };
    // Whole widths up to 10 are stored as they are and the others as thousandths: 10 stays 10, 11
    // becomes 11000 and 1.25 becomes 1250.
    const Case cases[] = {{1.0f, 1}, {1.5f, 1500}, {0.5f, 500}, {1.25f, 1250}, {10.0f, 10}, {11.0f, 11000},
                          {25.0f, 25000}, {0.0f, 0}};
    for (const Case& c : cases) {
        StreamPlainView v;
        v.FrameWidth = c.width;
        const QByteArray bytes = Written([&](QIODevice& s) { v.SaveToStream(s); });
        // name (2 + 0 + 1), sub-versions (2), geometry (16), flags and sides (4): the width follows.
        const qint32 stored = qFromLittleEndian<qint32>(bytes.constData() + 3 + 2 + 16 + 4);
        EXPECT_EQ(stored, c.stored) << c.width;
        StreamPlainView back;
        ReadBuffer in(bytes);
        back.LoadFromStream(*in);
        EXPECT_FLOAT_EQ(back.FrameWidth, c.width);
        EXPECT_TRUE(in->atEnd());
    }
}

TEST_F(StreamTest, BaseRecordReadForVersions22To25)
{
    // The part all these versions share: bounds, flags, frame sides, width in thousandths, frame
    // colour, frame style and fill colour.
    auto common = [](StreamBytes& b) {
        b.i32(10).i32(20).i32(30).i32(40).u16(0x8001).u16(15).i32(1500).i32(0xFF).u16(1).i32(0x1FFFFFFF);
    };
    struct Case {
        int version;
        QByteArray bytes;
        QString name;
        bool hasTail;
    };
    QList<Case> cases;
    for (int version : {24, 25}) {
        StreamBytes b;
        // From 24 on, two sub-version bytes stand between the name and the bounds.
        b.str("Memo1").u8(2).u8(7);
        common(b);
        // After the script comes visibility, 0 for hidden, and then the tail: restrictions, tag,
        // both gaps and the band alignment, where 3 is baCenter.
        b.i32(0x22C).str("#,##0").lines({"a", "b"}).lines({"x := 1"}).u16(0).u16(8).str("[tag]").i32(3).i32(4).u8(3);
        cases.append({version, b.b, QStringLiteral("Memo1"), true});
    }
    {
        StreamBytes b;
        // Version 23 has the name but no sub-version bytes, and its record ends after the
        // visibility.
        b.str("Memo1");
        common(b);
        b.i32(0x22C).str("#,##0").lines({"a", "b"}).lines({"x := 1"}).u16(0);
        cases.append({23, b.b, QStringLiteral("Memo1"), false});
    }
    {
        StreamBytes b;
        // Version 22 starts directly with the bounds. It stores no name, so the view is expected
        // to end up as View1.
        common(b);
        b.i32(0x22C).old("#,##0").old("a\rb");
        cases.append({22, b.b, QStringLiteral("View1"), false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The record does not carry its own version, so the global must be right before loading.
        frStreamVersion = c.version;
        StreamPlainView v;
        ReadBuffer in(c.bytes);
        v.LoadFromStream(*in);
        EXPECT_TRUE(in->atEnd());
        EXPECT_EQ(v.Name, c.name);
        EXPECT_EQ(QRect(v.Left, v.Top, v.Width, v.Height), QRect(10, 20, 30, 40));
        EXPECT_EQ(v.Flags, 0x8001);
        EXPECT_EQ(v.FrameTyp, 15);
        EXPECT_FLOAT_EQ(v.FrameWidth, 1.5f);
        EXPECT_EQ(v.FrameColor, 0xFF);
        EXPECT_EQ(v.FrameStyle, 1);
        EXPECT_EQ(v.FillColor, 0x1FFFFFFF);
        EXPECT_EQ(v.FormatCode, 0x22C);
        EXPECT_EQ(v.FormatText, QStringLiteral("#,##0"));
        EXPECT_EQ(v.Memo, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        if (c.version > 22) {
            EXPECT_EQ(v.Script, QStringList{QStringLiteral("x := 1")});
            EXPECT_FALSE(v.Visible);
        } else {
            // Version 22 stores neither script nor visibility, and the view keeps its defaults.
            EXPECT_TRUE(v.Script.isEmpty());
            EXPECT_TRUE(v.Visible);
        }
        if (c.hasTail) {
            EXPECT_EQ(v.SubVersionMajor, 2);
            EXPECT_EQ(v.SubVersionMinor, 7);
            EXPECT_EQ(v.Restrictions, 8);
            EXPECT_EQ(v.Tag, QStringLiteral("[tag]"));
            EXPECT_EQ(v.GapX, 3);
            EXPECT_EQ(v.GapY, 4);
            EXPECT_EQ(v.BandAlign, baCenter);
        } else {
            // Without a tail the defaults stay in force, a horizontal gap of 2 and no alignment.
            EXPECT_EQ(v.GapX, 2);
            EXPECT_EQ(v.BandAlign, baNone);
        }
    }
}

TEST_F(StreamTest, BaseRecordWrittenAndPreparedVariant)
{
    StreamPlainView v;
    v.Name = QStringLiteral("Memo1");
    v.SetBounds(1, 2, 3, 4);
    v.Memo = QStringList{QStringLiteral("[x]")};
    // Both texts are set and differ, so the bytes show which of them each mode writes.
    v.PreparedMemo = QStringList{QStringLiteral("5")};
    v.Tag = QStringLiteral("t");
    v.FormatCode = 0x22C;
    StreamBytes expected;
    expected.str("Memo1").u8(2).u8(0).i32(1).i32(2).i32(3).i32(4).u16(1).u16(0).i32(1).i32(0).u16(0).i32(0x1FFFFFFF);
    // A copy, because the builder's methods change the object they are called on and the common
    // start is needed again below.
    StreamBytes templ = expected;
    // A visible view is stored as 0xFFFF, not as 1.
    templ.i32(0x22C).str("").lines({"[x]"}).lines({}).u16(0xFFFF).u16(0).str("t").i32(2).i32(1).u8(0);
    EXPECT_EQ(Written([&](QIODevice& s) { v.SaveToStream(s); }), templ.b);
    v.StreamMode = 1;
    StreamBytes prepared = expected;
    // A prepared record takes the prepared text and leaves out format, script and visibility; the
    // 0 after the text is the restrictions.
    prepared.lines({"5"}).u16(0).str("t").i32(2).i32(1).u8(0);
    EXPECT_EQ(Written([&](QIODevice& s) { v.SaveToStream(s); }), prepared.b);
}

TEST_F(StreamTest, TruncatedRecordRaisesReadError)
{
    StreamPlainView v;
    v.Name = QStringLiteral("Memo1");
    const QByteArray bytes = Written([&](QIODevice& s) { v.SaveToStream(s); });
    // The cuts fall before the first byte, inside the name, in the middle, and just before the
    // final alignment byte. The casts give the list a single type.
    for (qsizetype cut : {qsizetype(0), qsizetype(4), bytes.size() / 2, bytes.size() - 1}) {
        StreamPlainView back;
        ReadBuffer in(bytes.left(cut));
        EXPECT_THROW(back.LoadFromStream(*in), EReadError) << cut;
    }
}

}  // namespace

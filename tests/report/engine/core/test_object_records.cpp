// Records of the built-in objects, byte for byte: text (template and prepared, stream versions 21 to 25), band,
// subreport, picture and line.
#include "EngineFixture.h"

#include "platform/Jpeg.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>
#include <QImage>

#include <functional>
#include <memory>

namespace {

// The base record of Memo1 at (10, 20, 100, 30), flags 3, memo "abc", defaults otherwise.
const char* const kMemoBaseTemplate =
    "05 00 4D 65 6D 6F 31 00"      // name
    "02 00"                        // sub-version 2.0
    "0A 00 00 00 14 00 00 00 64 00 00 00 1E 00 00 00"
    "03 00 00 00"                  // flags, frame sides
    "01 00 00 00 00 00 00 00 00 00" // frame width 1, colour, style
    "FF FF FF 1F"                  // no fill
    "2C 02 00 00 00 00 00"         // format code, format text
    "01 00 03 00 61 62 63 00"      // lines
    "00 00 00 FF FF"               // script, visible
    "00 00 00 00 00"               // restrictions, tag
    "02 00 00 00 01 00 00 00 00";  // gaps, band alignment
// The font name is a counted text (length word 5, five bytes, closing zero), followed by size 10
// in four bytes, style in two and colour in four; then come the alignment in four bytes and the
// character set, 1, in two. Template and prepared records both carry this part, so it stands apart
// from the base record.
const char* const kMemoTextPart =
    "05 00 41 72 69 61 6C 00 0A 00 00 00 00 00 00 00 00 00"  // Arial 10, style, colour
    "00 00 00 00 01 00";                                      // alignment, charset
// Two bytes of style, 2, then the font and fill colours in four bytes apiece, then the condition
// as an empty counted text: a zero length word and the closing zero. A prepared record goes from
// the text part straight to the spacing, so this section needs a constant of its own.
const char* const kMemoHighlight = "02 00 00 00 00 00 FF FF FF 00 00 00 00";
// Line spacing 2 and character spacing 0, a four-byte integer apiece, last in template and
// prepared records alike.
const char* const kMemoSpacing = "02 00 00 00 00 00 00 00";

// Decodes the parts and joins them in the order given, so a test spells out an expected record
// section by section and drops a section by not naming it.
QByteArray Cat(std::initializer_list<const char*> parts)
{
    QByteArray all;
    for (const char* p : parts)
        all += Hex(p);
    return all;
}

// Sets only the name, bounds and lines. The flags, gaps, font and spacings in the expected bytes
// are the defaults of a new object, so a changed default changes those constants too. The caller
// owns the result.
TfrMemoView* NewMemo1()
{
    auto* m = new TfrMemoView;
    m->Name = QStringLiteral("Memo1");
    m->SetBounds(10, 20, 100, 30);
    m->Memo = QStringList{QStringLiteral("abc")};
    return m;
}

// Loads a new T from a record that starts at the first byte. The stream version is a global the
// loader consults, so it is set for the call and put back on normal return; a caller that expects
// the load to throw must put it back itself. `left`, when given, receives the number of bytes the
// loader did not take.
template <typename T>
std::unique_ptr<T> ReadBack(const QByteArray& bytes, int version, quint8 mode = 0, qint64* left = nullptr)
{
    frStreamVersion = version;
    auto v = std::make_unique<T>();
    // Must precede the load: the mode decides which fields the loader expects. In mode 1 a text
    // record has no format, script, visibility or highlight.
    v->StreamMode = mode;
    ReadBuffer in(bytes);
    v->LoadFromStream(*in);
    if (left)
        *left = in->bytesAvailable();
    frStreamVersion = frCurrentStreamVersion;
    return v;
}

// A 3 by 2 picture with one corner pixel of another colour, saved as BMP in memory. Repeated calls
// build the same picture, so a test can call it again just for the size of its bytes.
QByteArray BmpBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "BMP");
    return bytes;
}

using RecordTest = EngineTest;

}  // namespace

// Checks the writer against bytes spelled out by hand first, and only then the reader against the
// writer. A round trip alone would also pass if both sides agreed on a wrong layout.
TEST_F(RecordTest, TextObjectTemplateRecord)
{
    std::unique_ptr<TfrMemoView> memo(NewMemo1());
    const QByteArray expected = Cat({kMemoBaseTemplate, kMemoTextPart, kMemoHighlight, kMemoSpacing});
    const QByteArray bytes = Written([&](QIODevice& s) { memo->SaveToStream(s); });
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));

    // Starts at -1, which no count of remaining bytes equals, so the 0 checked below can only come
    // from the loader having consumed the whole record.
    qint64 left = -1;
    auto back = ReadBack<TfrMemoView>(bytes, 25, 0, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back->Name, QStringLiteral("Memo1"));
    EXPECT_EQ(QRect(back->Left, back->Top, back->Width, back->Height), QRect(10, 20, 100, 30));
    EXPECT_EQ(back->Memo, QStringList{QStringLiteral("abc")});
    EXPECT_EQ(back->Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(back->Font.Size(), 10);
    EXPECT_EQ(back->SubVersionMinor, 0);
    EXPECT_EQ(Written([&](QIODevice& s) { back->SaveToStream(s); }), bytes);
}

TEST_F(RecordTest, TextObjectPreparedRecordAndVariations)
{
    std::unique_ptr<TfrMemoView> memo(NewMemo1());
    memo->StreamMode = 1;
    // WritePrepared puts a type byte before the record. The loader starts at the name, so that
    // byte is cut off with mid(1) before reading back.
    const QByteArray bytes = Written([&](QIODevice& s) { memo->WritePrepared(s); });
    // Type byte, then the prepared base record (no format, script or visibility) and the text part without the
    // highlight.
    const QByteArray expected = Hex("00") + Hex("05 00 4D 65 6D 6F 31 00 02 00 0A 00 00 00 14 00 00 00 64 00 00 00 "
                                            "1E 00 00 00 03 00 00 00 01 00 00 00 00 00 00 00 00 00 FF FF FF 1F "
                                            "01 00 03 00 61 62 63 00 00 00 00 00 00 02 00 00 00 01 00 00 00 00")
                                + Cat({kMemoTextPart, kMemoSpacing});
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    auto back = ReadBack<TfrMemoView>(bytes.mid(1), 25, 1);
    EXPECT_EQ(back->Memo, QStringList{QStringLiteral("abc")});

    // Every field that has a place in the record survives.
    TfrMemoView full;
    // The values differ from what an untouched object writes (highlight style 5 instead of 2, line
    // spacing 7 instead of 2, character spacing 3 instead of 0), so a field lost on the way would
    // come back as its default and show up below.
    full.Name = QStringLiteral("Memo7");
    full.Font.Name = QStringLiteral("Times New Roman");
    full.Font.SetSize(14);
    full.Font.Style = fsBold | fsItalic;
    full.Font.Color = clRed;
    full.Alignment = frtaCenter | frtaMiddle;
    full.HighlightStyle = 5;
    full.HighlightFontColor = clBlue;
    full.HighlightFillColor = clYellow;
    full.HighlightCondition = QStringLiteral("[Voto] < 6");
    full.LineSpacing = 7;
    full.CharSpacing = 3;
    full.Flags = 1 | flWordBreak | flRTLReading;
    const QByteArray fullBytes = Written([&](QIODevice& s) { full.SaveToStream(s); });
    auto fullBack = ReadBack<TfrMemoView>(fullBytes, 25);
    EXPECT_EQ(fullBack->Font.Name, full.Font.Name);
    EXPECT_EQ(fullBack->Font.Size(), 14);
    EXPECT_EQ(fullBack->Font.Style, fsBold | fsItalic);
    EXPECT_EQ(fullBack->Font.Color, clRed);
    EXPECT_EQ(fullBack->Alignment, full.Alignment);
    EXPECT_EQ(fullBack->HighlightStyle, 5);
    EXPECT_EQ(fullBack->HighlightFontColor, clBlue);
    EXPECT_EQ(fullBack->HighlightFillColor, clYellow);
    EXPECT_EQ(fullBack->HighlightCondition, full.HighlightCondition);
    EXPECT_EQ(fullBack->LineSpacing, 7);
    EXPECT_EQ(fullBack->CharSpacing, 3);
    EXPECT_EQ(fullBack->Flags, full.Flags);
}

// A text object writes record after record of a build: whatever field changes between two records, the second is
// the record a fresh object with the same fields writes, with and without the type byte before it.
TEST_F(RecordTest, TextObjectPreparedRecordAfterAFieldChangedIsTheFreshObjectsRecord)
{
    // The common starting point of the warm and the fresh objects. PreparedMemo is filled by hand
    // because SaveToStream is also called directly here, without the expansion of the lines that
    // WritePrepared performs.
    const auto base = [](TfrMemoView& m) {
        m.Name = QStringLiteral("Memo1");
        m.SetBounds(10, 20, 100, 30);
        m.Memo = QStringList{QStringLiteral("abc")};
        m.PreparedMemo = m.Memo;
        m.Tag = QStringLiteral("t");
        m.StreamMode = 1;
    };
    // Some changes alter a text in place: Name[4] = '2' turns Memo1 into Memo2, with the same
    // length. A kept record compared by text length alone would then give the old bytes again.
    struct Case {
        const char* field;
        // Runs once on the warm object and once on each fresh one, so it must depend on nothing
        // but its argument.
        std::function<void(TfrMemoView&)> change;
    } cases[] = {
        {"nothing", [](TfrMemoView&) {}},
        {"name, same length", [](TfrMemoView& m) { m.Name[4] = u'2'; }},
        {"name, longer", [](TfrMemoView& m) { m.Name = QStringLiteral("Memo10"); }},
        {"tag", [](TfrMemoView& m) { m.Tag = QStringLiteral("altro"); }},
        {"tag emptied", [](TfrMemoView& m) { m.Tag.clear(); }},
        {"font name in place", [](TfrMemoView& m) { m.Font.Name[0] = u'B'; }},
        {"sub-version", [](TfrMemoView& m) { m.SubVersionMinor = 3; }},
        {"left", [](TfrMemoView& m) { m.Left = -7; }},
        {"top", [](TfrMemoView& m) { m.Top = 123456; }},
        {"width", [](TfrMemoView& m) { m.Width = 1; }},
        {"height", [](TfrMemoView& m) { m.Height = 99; }},
        {"flags", [](TfrMemoView& m) { m.Flags = flWordWrap | flHideZeros; }},
        {"frame sides", [](TfrMemoView& m) { m.FrameTyp = frftLeft | frftTop; }},
        {"frame width", [](TfrMemoView& m) { m.FrameWidth = 1.5f; }},
        {"frame colour", [](TfrMemoView& m) { m.FrameColor = clRed; }},
        {"frame style", [](TfrMemoView& m) { m.FrameStyle = frpsDot; }},
        {"fill", [](TfrMemoView& m) { m.FillColor = clYellow; }},
        {"restrictions", [](TfrMemoView& m) { m.Restrictions = 5; }},
        {"gaps", [](TfrMemoView& m) { m.GapX = 4, m.GapY = 0; }},
        {"band alignment", [](TfrMemoView& m) { m.BandAlign = baBottom; }},
        {"font size", [](TfrMemoView& m) { m.Font.SetSize(12); }},
        {"font pixels per inch", [](TfrMemoView& m) { m.Font.PixelsPerInch = 120; }},
        {"font style", [](TfrMemoView& m) { m.Font.Style = fsUnderline; }},
        {"font colour", [](TfrMemoView& m) { m.Font.Color = clBlue; }},
        {"character set", [](TfrMemoView& m) { m.Font.Charset = 238; }},
        {"alignment", [](TfrMemoView& m) { m.Alignment = frtaRight | frtaDown; }},
        {"line spacing", [](TfrMemoView& m) { m.LineSpacing = 9; }},
        {"character spacing", [](TfrMemoView& m) { m.CharSpacing = -1; }},
        {"lines", [](TfrMemoView& m) { m.PreparedMemo = QStringList{QStringLiteral("due"), {}, QStringLiteral("è")}; }},
        {"no lines", [](TfrMemoView& m) { m.PreparedMemo.clear(); }},
        {"text past ASCII, several lines", [](TfrMemoView& m) {
             // Memo is set along with PreparedMemo so that the new lines also reach WritePrepared,
             // which expands from Memo again. The accented e is its own byte, 0xE9, while the euro
             // sign, U+20AC, becomes 0x80, so the list cannot be written by narrowing its
             // characters.
             m.Memo = QStringList{QStringLiteral("perch\u00e9"), QStringLiteral("\u20ac 5"), QString()};
             m.PreparedMemo = m.Memo;
         }},
        {"text of many lines", [](TfrMemoView& m) {
             // The empty line in the middle still takes a place in the list, as a zero length word
             // and a closing zero.
             m.Memo = QStringList{QStringLiteral("uno"), QString(), QStringLiteral("tre righe")};
             m.PreparedMemo = m.Memo;
         }},
        {"template record", [](TfrMemoView& m) { m.StreamMode = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TfrMemoView warm;
        base(warm);
        // These two writes are made for their effect on the object; the bytes are dropped. They
        // let it keep whatever it reuses from record to record, with and without the type byte,
        // before the field changes. Changing the field first would leave nothing stale to detect.
        Written([&](QIODevice& s) { warm.WritePrepared(s); });
        Written([&](QIODevice& s) { warm.SaveToStream(s); });
        c.change(warm);
        TfrMemoView fresh;
        base(fresh);
        c.change(fresh);
        // The fresh object is written for the first time only after the change, so its bytes
        // cannot come from an earlier record.
        const QByteArray expected = Written([&](QIODevice& s) { fresh.SaveToStream(s); });
        EXPECT_EQ(Written([&](QIODevice& s) { warm.SaveToStream(s); }).toHex(' '), expected.toHex(' '));
        // Through the build's road, which expands the lines again.
        TfrMemoView fresh2;
        // A second fresh object is needed, since the first has already written a record by now and
        // is no longer untouched.
        base(fresh2);
        c.change(fresh2);
        const QByteArray freshPrepared = Written([&](QIODevice& s) { fresh2.WritePrepared(s); });
        EXPECT_EQ(Written([&](QIODevice& s) { warm.WritePrepared(s); }).toHex(' '), freshPrepared.toHex(' '));
        // And into a page's memory stream, where a kept record goes straight into the stream's room.
        EXPECT_EQ(WrittenToMemory([&](QIODevice& s) { warm.WritePrepared(s); }).toHex(' '), freshPrepared.toHex(' '));
    }
}

TEST_F(RecordTest, TextObjectOldVersions)
{
    // Versions 21 and 22: no name, old strings and line lists, no script, visibility, restrictions, gaps or
    // spacing; the stored character set is ignored. Version 23: counted forms, name, script and visibility.
    const QByteArray geometry = Hex("0A 00 00 00 14 00 00 00 64 00 00 00 1E 00 00 00");
    // Flags word 1 and frame sides 0, then frame width 3, colour, style and fill. These 18 bytes
    // have the same form in all three versions, so both records below share them.
    const QByteArray frame = Hex("01 00 00 00 03 00 00 00 00 00 00 00 00 00 FF FF FF 1F");  // flags 1 only
    // Texts here end at a zero and have no length word. The lines are one such text parted by a
    // carriage return: 61 62 63 0D 64 00 gives "abc" and "d". The font follows with size 12, style
    // 2 (bold) and colour FF, then alignment 2 (centred) and the stored character set CC.
    const QByteArray oldRecord = geometry + frame + Hex("2C 02 00 00") + Hex("00") + Hex("61 62 63 0D 64 00")
                                 + Hex("41 72 69 61 6C 00 0C 00 00 00 02 00 FF 00 00 00 02 00 00 00 CC 00")
                                 + Hex("02 00 00 00 00 00 FF FF FF 00") + Hex("00");
    // The geometry follows the name directly, without the two sub-version bytes of the current
    // form. In the five zero bytes after the lines, the first three are the empty script and the
    // last two the visibility, here false; a visible object has FF FF there.
    const QByteArray v23 = Hex("05 00 4D 65 6D 6F 39 00") + geometry + frame + Hex("2C 02 00 00 00 00 00")
                           + Hex("01 00 03 00 61 62 63 00") + Hex("00 00 00 00 00")
                           + Hex("05 00 41 72 69 61 6C 00 0C 00 00 00 02 00 FF 00 00 00 02 00 00 00 CC 00")
                           + Hex("02 00 00 00 00 00 FF FF FF 00 00 00 00");
    struct Case {
        int version;
        QByteArray bytes;
        QString name;
        QStringList memo;
        int charset;
        quint16 flags;
        bool visible;
    };
    // For 21 and 22 the name is not in the bytes, so the object supplies it, and character set 1
    // stands in place of the stored CC. The same flags word, 1, gains word wrap when read as
    // version 21 and stays 1 as version 22.
    const Case cases[] = {
        {21, oldRecord, QStringLiteral("Memo1"), {QStringLiteral("abc"), QStringLiteral("d")}, 1, 1 | flWordWrap,
         true},
        {22, oldRecord, QStringLiteral("Memo1"), {QStringLiteral("abc"), QStringLiteral("d")}, 1, 1, true},
        {23, v23, QStringLiteral("Memo9"), {QStringLiteral("abc")}, 0xCC, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        qint64 left = -1;
        auto m = ReadBack<TfrMemoView>(c.bytes, c.version, 0, &left);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(m->Name, c.name);
        EXPECT_EQ(m->Memo, c.memo);
        EXPECT_EQ(m->Font.Size(), 12);
        EXPECT_EQ(m->Font.Style, fsBold);
        EXPECT_EQ(m->Font.Color, 0xFF);
        EXPECT_EQ(m->Alignment, frtaCenter);
        EXPECT_EQ(m->Font.Charset, c.charset);
        EXPECT_EQ(m->Flags, c.flags);
        EXPECT_EQ(m->Visible, c.visible);
        // None of the three records holds spacings or gaps, so these are the values a new object
        // starts with.
        EXPECT_EQ(m->LineSpacing, 2);
        EXPECT_EQ(m->GapX, 2);
    }
}

TEST_F(RecordTest, BandRecordSubVersions)
{
    TfrBandView band;
    band.Name = QStringLiteral("GroupHeader1");
    band.SetBandType(frbtGroupHeader);
    band.SetBounds(0, 100, 700, 24);
    band.FormatText = QStringLiteral("[Classe]");
    band.ChildBand = QStringLiteral("Child1");
    band.Master = QStringLiteral("MasterData1");
    band.Columns = 2;
    band.ColumnWidth = 300;
    // The name takes 15 bytes: a length word, twelve characters and a closing zero. The
    // sub-version therefore stands at offsets 15 and 16, major byte first.
    const QByteArray bytes = Written([&](QIODevice& s) { band.SaveToStream(s); });
    // Sub-version 2.1 right after the name.
    EXPECT_EQ(bytes.mid(15, 2), Hex("02 01"));
    // The child band's name, then 2 columns and column width 300 (2C 01), two integers the test
    // leaves at their defaults, and the master's name last.
    const QByteArray tail = Hex("06 00 43 68 69 6C 64 31 00 02 00 00 00 2C 01 00 00 14 00 00 00 01 00 00 00"
                                "0B 00 4D 61 73 74 65 72 44 61 74 61 31 00");
    EXPECT_EQ(bytes.right(tail.size()).toHex(' '), tail.toHex(' '));
    auto back = ReadBack<TfrBandView>(bytes, 25);
    EXPECT_EQ(back->BandType(), frbtGroupHeader);
    EXPECT_EQ(back->Master, QStringLiteral("MasterData1"));
    EXPECT_EQ(back->ChildBand, QStringLiteral("Child1"));
    EXPECT_EQ(back->FormatText, QStringLiteral("[Classe]"));
    EXPECT_EQ(back->Columns, 2);
    EXPECT_EQ(back->ColumnWidth, 300);
    EXPECT_EQ(back->FormatCode, 0);

    // A 2.0 record carries no master name.
    QByteArray old = bytes.left(bytes.size() - 14);
    // Offset 16 is the minor sub-version. It has to change together with the cut above, which
    // removes the 14 bytes of the master's name (length word, eleven characters, closing zero);
    // with minor 1 left in place the reader would look for that name past the end.
    old[16] = 0;
    qint64 left = -1;
    auto fromOld = ReadBack<TfrBandView>(old, 25, 0, &left);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(fromOld->Master.isEmpty());
    EXPECT_EQ(fromOld->ChildBand, QStringLiteral("Child1"));
    // Setting the type keeps its low seven bits.
    band.SetProperty(QStringLiteral("FrameTyp"), QVariant(0x85));
    // 0x85 is 128 + 5; without the top bit, 5 remains.
    EXPECT_EQ(band.BandType(), 5);
}

TEST_F(RecordTest, SubReportAndLine)
{
    TfrSubReportView sub;
    sub.Name = QStringLiteral("SubReport1");
    sub.SubPage = 3;
    const QByteArray subBytes = Written([&](QIODevice& s) { sub.SaveToStream(s); });
    EXPECT_EQ(subBytes.right(4), Hex("03 00 00 00"));
    EXPECT_EQ(ReadBack<TfrSubReportView>(subBytes, 25)->SubPage, 3);

    TfrLineView line;
    line.Name = QStringLiteral("Line1");
    // Width 0 and height 80 make an upright line, which comes back below with the left side as its
    // only frame side.
    line.SetBounds(5, 6, 0, 80);
    const QByteArray lineBytes = Written([&](QIODevice& s) { line.SaveToStream(s); });
    TfrView* plain = &line;
    // The qualified call bypasses virtual dispatch and runs the base writer on the same object.
    // Equal bytes show that a line adds nothing of its own to the base record.
    const QByteArray baseBytes = Written([&](QIODevice& s) { plain->TfrView::SaveToStream(s); });
    EXPECT_EQ(lineBytes, baseBytes);
    auto back = ReadBack<TfrLineView>(lineBytes, 25);
    EXPECT_EQ(back->FrameTyp, frftLeft);
    EXPECT_EQ(back->Height, 80);
    EXPECT_EQ(back->FillColor, clWhite);
}

TEST_F(RecordTest, PictureRecords)
{
    // Without an image: kind 0, the blob type and an end offset right after the offset field.
    TfrPictureView empty;
    empty.Name = QStringLiteral("Picture1");
    empty.BlobType = btJPG;
    const QByteArray emptyBytes = Written([&](QIODevice& s) { empty.SaveToStream(s); });
    // The end offset counts from the start of the stream. This record starts at 0 and has no image
    // bytes, so the offset equals the record's whole length.
    const int n = static_cast<int>(emptyBytes.size());
    EXPECT_EQ(emptyBytes.right(6).toHex(' '),
              (Hex("00 01") + QByteArray::fromRawData(reinterpret_cast<const char*>(&n), 4)).toHex(' '));
    auto emptyBack = ReadBack<TfrPictureView>(emptyBytes, 25);
    EXPECT_TRUE(emptyBack->Picture.IsEmpty());
    EXPECT_EQ(emptyBack->BlobType, btJPG);

    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(qRgb(0, 0, 255));
    struct Case {
        quint8 kind;
        QByteArray data;
        QSize size;
    };
    const Case cases[] = {{frikBitmap, BmpBytes(), QSize(3, 2)}, {frikJPEG, Jpeg::Encode(photo, 80), QSize(40, 30)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TfrPictureView pic;
        pic.Name = QStringLiteral("Picture2");
        pic.Picture.SetData(c.kind, c.data);
        EXPECT_EQ(pic.Picture.Size(), c.size);
        const QByteArray bytes = Written([&](QIODevice& s) { pic.SaveToStream(s); });
        // The image bytes stand as they are, between the offset field and the end offset.
        EXPECT_EQ(bytes.right(c.data.size()), c.data);
        // Followed by more bytes in the stream, the reader stops at the end offset.
        qint64 left = -1;
        auto back = ReadBack<TfrPictureView>(bytes + Hex("EE"), 25, 0, &left);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(back->Picture.Kind(), c.kind);
        // Encoding a JPEG anew need not give the same bytes, so this check and the second save
        // below hold only if the stored image bytes are carried through unchanged.
        EXPECT_EQ(back->Picture.Data(), c.data);
        EXPECT_EQ(back->Picture.Image().size(), c.size);
        EXPECT_EQ(Written([&](QIODevice& s) { back->SaveToStream(s); }), bytes);
    }
}

TEST_F(RecordTest, PictureEndOffsetFromTheFileIsChecked)
{
    TfrPictureView pic;
    pic.Picture.SetData(frikBitmap, BmpBytes());
    const QByteArray bytes = Written([&](QIODevice& s) { pic.SaveToStream(s); });
    // The image bytes close the record and the four-byte end offset stands right before them. The
    // correct value there is bytes.size().
    const qsizetype offsetAt = bytes.size() - BmpBytes().size() - 4;
    // In turn: a place before the offset field itself, one byte past the end of the stream, the
    // largest integer and a negative one.
    for (qint32 end : {qint32(offsetAt - 1), qint32(bytes.size() + 1), qint32(0x7FFFFFFF), qint32(-5)}) {
        SCOPED_TRACE(end);
        QByteArray damaged = bytes;
        memcpy(damaged.data() + offsetAt, &end, 4);
        // ReadBack does not serve here, because the object must outlive the throw to show that it
        // kept no picture. The version is therefore set by hand and put back after the loop.
        frStreamVersion = 25;
        TfrPictureView target;
        ReadBuffer in(damaged);
        EXPECT_THROW(target.LoadFromStream(*in), EReadError);
        EXPECT_TRUE(target.Picture.IsEmpty());
    }
    frStreamVersion = frCurrentStreamVersion;
}

// A record holding one value the writer refuses to write: the record written at `limit`, that value (its only
// place in the record) changed to `beyond` as a damaged file would hold it.
QByteArray WithValueChanged(const QByteArray& atLimit, qint32 limit, qint32 beyond)
{
    // The value is searched for as raw bytes at any offset, not only where a field begins: 1024 is
    // 00 04 00 00. The count of one guards against patching another field, and the replacement has
    // the same four bytes, so nothing after it moves.
    const QByteArray from(reinterpret_cast<const char*>(&limit), 4), to(reinterpret_cast<const char*>(&beyond), 4);
    EXPECT_EQ(atLimit.count(from), 1) << limit;
    QByteArray changed = atLimit;
    changed.replace(changed.indexOf(from), 4, to);
    return changed;
}

// A template's sizes, positions, gaps, frame width and spacings are bounded where its record is read: at the
// largest that any page holds the record loads; one past it the record is refused, naming the object, and the
// object keeps none of what it refused (a template whose frame is skipped keeps the object).
TEST_F(RecordTest, TemplateGeometryBeyondAnyPageIsRefused)
{
    struct Case {
        const char* what;
        int limit;
        std::function<void(TfrMemoView&, int)> set;
    };
    const Case cases[] = {
        {"left", frMaxCoordinate, [](TfrMemoView& m, int v) { m.Left = v; }},
        {"top", frMaxCoordinate, [](TfrMemoView& m, int v) { m.Top = v; }},
        {"width", frMaxCoordinate, [](TfrMemoView& m, int v) { m.Width = v; }},
        {"height", frMaxCoordinate, [](TfrMemoView& m, int v) { m.Height = v; }},
        {"text gap", frMaxCoordinate, [](TfrMemoView& m, int v) { m.GapY = v; }},
        {"line spacing", frMaxCoordinate, [](TfrMemoView& m, int v) { m.LineSpacing = v; }},
        {"character spacing", frMaxCoordinate, [](TfrMemoView& m, int v) { m.CharSpacing = v; }},
        {"frame width", frMaxFrameWidth, [](TfrMemoView& m, int v) { m.FrameWidth = static_cast<float>(v); }},
    };
    for (const Case& c : cases) {
        // Frame widths are read as thousandths only above 10: a negative one is not a width a template holds.
        for (const int sign : {1, -1}) {
            if (sign < 0 && c.limit == frMaxFrameWidth)
                continue;
            SCOPED_TRACE(std::string(c.what) + (sign < 0 ? " below" : " above"));
            std::unique_ptr<TfrMemoView> memo(NewMemo1());
            c.set(*memo, sign * c.limit);
            const QByteArray atLimit = Written([&](QIODevice& s) { memo->SaveToStream(s); });
            // Reading at the limit must succeed and lose nothing: saving the loaded object gives
            // the same bytes.
            EXPECT_EQ(Written([&](QIODevice& s) { ReadBack<TfrMemoView>(atLimit, 25)->SaveToStream(s); }), atLimit);

            // Frame widths above 10 are stored in thousandths.
            const int scale = c.limit == frMaxFrameWidth ? 1000 : 1;
            // For a frame width both values are scaled as the record stores them, so a limit L is
            // found as L * 1000 and replaced by (L + 1) * 1000. The other fields are stored as
            // they are.
            const QByteArray beyond = WithValueChanged(atLimit, sign * c.limit * scale, sign * (c.limit + 1) * scale);
            // Only now is the object itself taken past the limit. The writer must refuse it, which
            // is why the record for the reader had to be patched instead of written.
            c.set(*memo, sign * (c.limit + 1));
            EXPECT_THROW(Written([&](QIODevice& s) { memo->SaveToStream(s); }), EWriteError);
            TfrMemoView target;
            frStreamVersion = 25;
            ReadBuffer in(beyond);
            // A plain try instead of EXPECT_THROW, since the message is examined for the object's
            // name and the target's fields are examined after the failure.
            try {
                target.LoadFromStream(*in);
                ADD_FAILURE() << "read";
            } catch (const EReadError& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Memo1\""))) << e.Message().toStdString();
            }
            frStreamVersion = frCurrentStreamVersion;
            for (const int kept : {target.Left, target.Top, target.Width, target.Height, target.GapX, target.GapY,
                                   target.LineSpacing, target.CharSpacing})
                EXPECT_TRUE(frCoordinateFits(kept)) << kept;
            EXPECT_LE(target.FrameWidth, frMaxFrameWidth);
        }
    }

    // A band's columns are drawn one by one: a count no page holds is refused as well.
    TfrBandView band;
    band.Name = QStringLiteral("Colonne");
    band.Columns = 1024;
    const QByteArray atLimit = Written([&](QIODevice& s) { band.SaveToStream(s); });
    EXPECT_EQ(ReadBack<TfrBandView>(atLimit, 25)->Columns, 1024);
    frStreamVersion = frCurrentStreamVersion;
    // The writer and the reader are checked separately: the reader gets the patched record, the
    // writer a band holding the same count. The version is put back in between because the throw
    // leaves ReadBack before it does so.
    for (const int columns : {1025, -1}) {
        SCOPED_TRACE(columns);
        EXPECT_THROW(ReadBack<TfrBandView>(WithValueChanged(atLimit, 1024, columns), 25), EReadError);
        frStreamVersion = frCurrentStreamVersion;
        band.Columns = columns;
        EXPECT_THROW(Written([&](QIODevice& s) { band.SaveToStream(s); }), EWriteError);
    }
}

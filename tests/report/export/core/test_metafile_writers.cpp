// The EMF writer (and the WMF writer beside it): files whose records add up, that `file` names and that emf2svg and
// libwmf convert to SVG holding the recording's texts.
#include "MetafileFixtures.h"
#include "PdfFixtures.h"
#include "report/export/core/ZeZA_E_EMFWriter.h"
#include "report/export/core/ZeZA_E_WMFWriter.h"
#include "platform/MetafilePlayer.h"
#include "platform/Win1252.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace MetafileTest;

namespace {

// The path comes back even when the file cannot be opened, so a failed write shows later, in the
// tool that is given the path. The file goes away with dir, which must outlive every use of the
// path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// A file that cannot be opened gives an empty string, which ExpectGolden takes for missing stored
// lines. With latin1 set, a byte becomes the character of the same number, so bytes that are not
// valid UTF-8 come through unchanged.
QString ReadText(const QString& path, bool latin1 = false)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

// The contents of the SVG's text elements joined in document order, entities resolved: libwmf draws a text with
// advances glyph by glyph, so a text is whole only once its pieces are joined.
QString SvgTexts(const QString& svg)
{
    QString joined;
    qsizetype at = 0;
    // The search goes on from the closing tag just found. That tag cannot match "<text" again
    // because of its slash, so the loop moves forward. An element left open ends it with what was
    // joined so far.
    while ((at = svg.indexOf(QStringLiteral("<text"), at)) >= 0) {
        const qsizetype open = svg.indexOf(u'>', at);
        const qsizetype close = svg.indexOf(QStringLiteral("</text>"), open);
        if (open < 0 || close < 0)
            break;
        QString piece = svg.mid(open + 1, close - open - 1);
        // The CDATA marks must go before the tags are stripped. The opening mark starts with "<"
        // and the closing one ends with ">", so the loop below would take the text between them
        // away as if it were a tag.
        piece.replace(QStringLiteral("<![CDATA["), QString()).replace(QStringLiteral("]]>"), QString());
        // Nested spans (emf2svg) leave their tags out.
        for (qsizetype lt; (lt = piece.indexOf(u'<')) >= 0;)
            piece.remove(lt, piece.indexOf(u'>', lt) - lt + 1);
        joined += piece;
        at = close;
    }
    // Decimal and hexadecimal references both end here. For "&#233;" at 0 the semicolon is at 5,
    // num is "233", and six characters give way to one; "&#xE9;" reads E9 in base 16 and gives the
    // same letter. A code becomes one UTF-16 unit, so this serves characters up to FFFF.
    for (qsizetype amp; (amp = joined.indexOf(QStringLiteral("&#"))) >= 0;) {
        const qsizetype semi = joined.indexOf(u';', amp);
        const QString num = joined.mid(amp + 2, semi - amp - 2);
        const uint code = num.startsWith(u'x') ? num.mid(1).toUInt(nullptr, 16) : num.toUInt();
        joined.replace(amp, semi - amp + 1, QChar(code));
    }
    // The ampersand is resolved last, so that an escaped "&amp;#233;" ends as the literal text
    // "&#233;" and is not taken for a reference. Runs of blanks and line breaks then shrink to one
    // blank.
    return joined.replace(QStringLiteral("&amp;"), QStringLiteral("&")).simplified();
}

// These four read little-endian values at a byte offset, whatever the machine's own order and the
// data's alignment. They do not check the length, so the whole value must lie within b.
quint32 MetafileWritersU32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
qint32 I32(const QByteArray& b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }
quint16 MetafileWritersU16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
qint16 I16(const QByteArray& b, int at) { return qFromLittleEndian<qint16>(b.constData() + at); }

// The file as hex lines, one a record (the WMF's two headers first), compared with the stored lines. With
// TERVALIS_WRITE_GOLDEN set the stored lines are written afresh instead.
void ExpectGolden(const QString& name, const QStringList& lines)
{
    // A failed ASSERT in this function leaves only this function; the calling test goes on to the
    // other format and can report both.
    const QString path = QDir(QStringLiteral(TERVALIS_TEST_DATA)).filePath(name);
    // In this mode nothing is compared and any output passes, so the new lines prove something
    // only once they have been looked over and the test is run again without the variable.
    if (qEnvironmentVariableIsSet("TERVALIS_WRITE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(lines.join(u'\n').toLatin1() + '\n');
        return;
    }
    // The stored file ends with a line break; skipping empty parts keeps that from counting as one
    // more record.
    const QStringList golden = ReadText(path).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(golden.isEmpty()) << path.toStdString();
    for (qsizetype i = 0; i < std::min(golden.size(), lines.size()); ++i)
        ASSERT_EQ(lines[i].toStdString(), golden[i].toStdString()) << name.toStdString() << " record " << i;
    EXPECT_EQ(lines.size(), golden.size());
}

QStringList HexLines(const QList<Record>& records, const QByteArray& head = {})
{
    QStringList lines;
    if (!head.isEmpty())
        lines.append(QString::fromLatin1(head.toHex()));
    for (const Record& r : records)
        lines.append(QString::fromLatin1(r.data.toHex()));
    return lines;
}

TEST(MetafileWriters, EveryRecordByteForByte)
{
    const TMetafile mf = EveryRecord();
    const QByteArray emf = ZezaMetafileToEMF(mf, QSize(300, 200), true);
    const QList<Record> emfRecords = EmfRecords(emf);
    ASSERT_FALSE(emfRecords.isEmpty());
    ExpectGolden(QStringLiteral("every_record.emf.hex"), HexLines(emfRecords));

    const QByteArray wmf = ZezaMetafileToWMF(mf, QSize(300, 200));
    const QList<Record> wmfRecords = WmfRecords(wmf);
    ASSERT_FALSE(wmfRecords.isEmpty());
    // The first 40 bytes are the placeable header of 22 and the standard WMF header of 18, which
    // are not among the records and so are passed apart.
    ExpectGolden(QStringLiteral("every_record.wmf.hex"), HexLines(wmfRecords, wmf.left(22 + 18)));
}

// A shape of curves (as pictures of office programs hold) goes out as polygons that follow it: filled inside,
// outlined on its edge, in both formats.
TEST(MetafileWriters, ShapesOfCurvesGoOutAsPolygonsThatFollowThem)
{
    TMetafile mf(QSize(100, 100));
    TMetaRecord r;
    r.Kind = TMetaRecordKind::Path;
    // The circle has its centre at (50, 50) and a radius of 40, and the pen of 3 reaches about 1.5
    // to either side of the edge. So (50, 50) is fill and (50, 89) is pen, while (14, 14) is some
    // 50 from the centre: inside the bounding box but outside the circle, it turns red if the box
    // is filled instead.
    r.Path.addEllipse(QRectF(10, 10, 80, 80));
    r.Pen = TPen{RGBColor(0, 0, 255), 3, psSolid, pmCopy};
    r.Brush.Color = RGBColor(255, 0, 0);
    mf.Append(r);
    for (const QByteArray& bytes : {ZezaMetafileToEMF(mf, QSize(100, 100), true), ZezaMetafileToWMF(mf, QSize(100, 100))}) {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The block ends the canvas's life before the pixels are read back. Complete must hold
            // as well, so a record that the player could not carry out fails the test even if the
            // three pixels happen to be right.
            TCanvas canvas(&image);
            ASSERT_TRUE(MetafilePlayer::Play(bytes, canvas, QRect(0, 0, 100, 100)).Complete);
        }
        EXPECT_EQ(QColor(image.pixel(50, 50)).name(), QStringLiteral("#ff0000"));
        EXPECT_EQ(QColor(image.pixel(50, 89)).name(), QStringLiteral("#0000ff"));
        EXPECT_EQ(QColor(image.pixel(14, 14)).name(), QStringLiteral("#ffffff"));
    }
}

// Patterned brushes go out as what they are: a hatch as a hatched brush (its gaps showing what lies below when
// the background is transparent), other patterns and pictures as pattern brushes of their bitmap.
TEST(MetafileWriters, PatternedBrushesKeepTheirPattern)
{
    TMetafile mf(QSize(100, 100));
    // Records are played in the order they are appended, so a later fill lies over an earlier one.
    auto fill = [&](QRect rect, TBrush brush, TBkMode mode, TColor bk) {
        TMetaRecord r;
        r.Kind = TMetaRecordKind::Fill;
        r.Rect = rect;
        r.Brush = brush;
        r.BkMode = mode;
        r.BkColor = bk;
        mf.Append(r);
    };
    const TColor red = RGBColor(255, 0, 0), blue = RGBColor(0, 0, 255), yellow = RGBColor(255, 255, 0);
    TBrush cross{red, bsPattern, {}, {}};
    MetafilePlayer::HatchPattern(4, cross.Pattern);
    TBrush checker{red, bsPattern, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {}};
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    picture.setPixel(1, 1, qRgb(0, 0, 255));
    TBrush bitmap{RGBColor(0, 128, 128), bsBitmap, {}, picture};
    // The solid blue has to come first: the cross drawn over it in transparent mode leaves it
    // showing in the gaps. In opaque mode the gaps would take the background colour and (10, 10)
    // would be white.
    fill(QRect(0, 0, 48, 48), TBrush{blue, bsSolid, {}, {}}, bkOpaque, clWhite);
    fill(QRect(0, 0, 48, 48), cross, bkTransparent, clWhite);
    fill(QRect(50, 0, 48, 48), checker, bkOpaque, yellow);
    fill(QRect(0, 50, 48, 48), bitmap, bkOpaque, clWhite);
    struct Expect {
        QPoint at;
        const char* color;
    };
    // The points are chosen by the pattern's period. The cross repeats every 8 pixels with its
    // lines at 4, so (10, 4) is on a row, (4, 10) on a column and (10, 10), which is (2, 2) in the
    // tile, in a gap. The picture repeats every 2 pixels with blue at (1, 1), so (11, 61) is blue
    // and (11, 60) is not.
    const Expect expected[] = {
        {{10, 4}, "#ff0000"}, {{4, 10}, "#ff0000"}, {{10, 10}, "#0000ff"},   // the cross over blue
        {{56, 8}, "#ff0000"}, {{57, 8}, "#ffff00"}, {{56, 9}, "#ffff00"},   // the checker over yellow
        {{10, 60}, "#00ff00"}, {{11, 61}, "#0000ff"}, {{11, 60}, "#00ff00"}  // the picture
    };
    for (const QByteArray& bytes : {ZezaMetafileToEMF(mf, QSize(100, 100), true), ZezaMetafileToWMF(mf, QSize(100, 100))}) {
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            ASSERT_TRUE(MetafilePlayer::Play(bytes, canvas, QRect(0, 0, 100, 100)).Complete);
        }
        for (const Expect& e : expected)
            EXPECT_EQ(QColor(image.pixel(e.at)).name().toStdString(), e.color) << e.at.x() << "," << e.at.y();
    }
}

TEST(EmfWriter, HeaderAndRecordsAddUp)
{
    const QByteArray emf = ZezaMetafileToEMF(Recording(), QSize(400, 300), true);
    const QList<Record> records = EmfRecords(emf);
    ASSERT_FALSE(records.isEmpty());
    // Record data begins with the record's own type and size, 8 bytes in all, so the offsets here
    // are those of the EMF structures. In the header, 40 is the signature " EMF", 48 the file's
    // size in bytes and 52 the number of records, header and end record included.
    const QByteArray& header = records.first().data;
    EXPECT_EQ(records.first().type, 1u);
    EXPECT_EQ(MetafileWritersU32(header, 40), 0x464D4520u);
    EXPECT_EQ(MetafileWritersU32(header, 48), static_cast<quint32>(emf.size()));
    EXPECT_EQ(MetafileWritersU32(header, 52), static_cast<quint32>(records.size()));
    EXPECT_EQ(I32(header, 16), 399);  // bounds, inclusive
    EXPECT_EQ(I32(header, 20), 299);
    // 400 x 2540 / 96 is 10583.3, cut to 10583; one less because the frame, like the bounds,
    // includes its last unit.
    EXPECT_EQ(I32(header, 32), 10583 - 1);  // frame: 400 px at 96 per inch in hundredths of a millimetre
    EXPECT_EQ(records.last().type, 14u);

    // The first drawing is the white fill over the whole picture.
    qsizetype rect = -1, fillBrush = -1;
    // The loop stops at the first rectangle (type 43), so fillBrush keeps the last solid white
    // brush (type 39, style 0) created before it. A white brush made later for some object is not
    // mistaken for the background's.
    for (qsizetype i = 0; i < records.size() && rect < 0; ++i) {
        if (records[i].type == 39 && MetafileWritersU32(records[i].data, 16) == 0xFFFFFF && MetafileWritersU32(records[i].data, 12) == 0)
            fillBrush = i;
        if (records[i].type == 43)
            rect = i;
    }
    ASSERT_GE(rect, 0);
    EXPECT_GE(fillBrush, 0);
    EXPECT_LT(fillBrush, rect);
    // The box ends one past the picture's 400 x 300, so the last column and row are covered even
    // when a rectangle drawn without a pen comes out one pixel smaller.
    EXPECT_EQ(I32(records[rect].data, 16), 401);
    EXPECT_EQ(I32(records[rect].data, 20), 301);

    int texts = 0, dibs = 0, clips = 0;
    for (const Record& r : records) {
        if (r.type == 84) {
            ++texts;
            // The string and its advances lie at offsets counted from the start of the record: 44
            // holds the number of UTF-16 units, 48 where they begin, and 72 where the advances
            // begin, 4 bytes for each unit.
            const quint32 chars = MetafileWritersU32(r.data, 44), offString = MetafileWritersU32(r.data, 48), offDx = MetafileWritersU32(r.data, 72);
            const QString text = QString(reinterpret_cast<const QChar*>(r.data.constData() + offString), chars);
            EXPECT_TRUE(text == kTitle || text == kAccented || text == QStringLiteral("Nidificato")) << text.toStdString();
            // The advances must come to more than 3 units a character on average. An array of
            // zeros, which would pile the letters on one another, fails here although the text
            // itself reads well.
            int sum = 0;
            for (quint32 i = 0; i < chars; ++i)
                sum += I32(r.data, static_cast<int>(offDx + 4 * i));
            EXPECT_GT(sum, static_cast<int>(chars) * 3) << text.toStdString();
            if (text == kAccented) {
                EXPECT_EQ(MetafileWritersU32(r.data, 52) & 4, 4u);  // clipped
            }
        }
        if (r.type == 81) {
            ++dibs;
            EXPECT_EQ(I32(r.data, 72), 40);  // drawn 40 x 40 from the 8 x 8 bitmap
            EXPECT_EQ(I32(r.data, 40), 8);
        }
        if (r.type == 30)
            ++clips;
    }
    EXPECT_EQ(texts, 3);
    EXPECT_EQ(dibs, 1);
    EXPECT_EQ(clips, 1);
}

TEST(EmfWriter, WithoutBackgroundNothingIsFilledFirst)
{
    const QList<Record> records = EmfRecords(ZezaMetafileToEMF(TMetafile(QSize(10, 10)), QSize(10, 10), false));
    // An empty recording shows what the writer adds by itself; with no background asked for,
    // neither a brush nor a rectangle may be among it.
    ASSERT_EQ(records.size(), 5);  // header, map mode, text alignment, background mode, end
    EXPECT_EQ(records.last().type, 14u);
}

TEST(EmfWriter, FileAndEmf2svgReadIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteFile(dir, QStringLiteral("page.emf"), ZezaMetafileToEMF(Recording(), QSize(400, 300), true));
    // Needs the programs file and emf2svg-conv on the machine; their verdict does not rest on the
    // readers of this test program.
    const PdfTest::ToolRun file = PdfTest::RunTool(QStringLiteral("file"), {QStringLiteral("-b"), path});
    EXPECT_TRUE(file.out.startsWith("Windows Enhanced Metafile (EMF) image data")) << file.out.toStdString();
    const QString svg = dir.filePath(QStringLiteral("page.svg"));
    const PdfTest::ToolRun conv = PdfTest::RunTool(QStringLiteral("emf2svg-conv"),
                                                   {QStringLiteral("-i"), path, QStringLiteral("-o"), svg});
    EXPECT_EQ(conv.status, 0) << conv.err.toStdString();
    const QString text = SvgTexts(ReadText(svg));
    EXPECT_TRUE(text.contains(kTitle)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nidificato")));
    EXPECT_TRUE(text.contains(kAccented));
}

TEST(WmfWriter, PlaceableHeaderAndRecordsAddUp)
{
    const QByteArray wmf = ZezaMetafileToWMF(Recording(), QSize(400, 300));
    EXPECT_EQ(MetafileWritersU32(wmf, 0), 0x9AC6CDD7u);
    EXPECT_EQ(I16(wmf, 10), 400);
    EXPECT_EQ(I16(wmf, 12), 300);
    EXPECT_EQ(MetafileWritersU16(wmf, 14), 96);
    // The placeable header's checksum is the exclusive or of its first ten words, that is bytes 0
    // to 19, and is stored right after them at 20.
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= MetafileWritersU16(wmf, 2 * i);
    EXPECT_EQ(MetafileWritersU16(wmf, 20), sum);
    EXPECT_EQ(MetafileWritersU16(wmf, 22), 1);
    EXPECT_EQ(MetafileWritersU16(wmf, 24), 9);
    // The standard header begins at 22 and gives the size in words of 16 bits, without the
    // placeable header: hence the doubling on one side and the 22 taken off on the other.
    EXPECT_EQ(MetafileWritersU32(wmf, 28) * 2, static_cast<quint32>(wmf.size() - 22));
    const QList<Record> records = WmfRecords(wmf);
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records.last().type, 0u);
    quint32 maxWords = 0;
    int texts = 0, dibs = 0, created = 0, deleted = 0;
    bool hollow = false;
    for (const Record& r : records) {
        maxWords = std::max(maxWords, MetafileWritersU32(r.data, 0));
        if (r.type == 0x0A32) {
            ++texts;
            // The text begins at 14, or at 22 when the options hold 2 (opaque) or 4 (clipped),
            // since a rectangle of four words then stands before it. The count is in bytes, one a
            // character in Windows-1252.
            const int count = I16(r.data, 10);
            const int options = MetafileWritersU16(r.data, 12);
            const int at = 14 + ((options & 6) ? 8 : 0);
            const QString text = Win1252::Decode(r.data.mid(at, count));
            EXPECT_TRUE(text == kTitle || text == kAccented || text == QStringLiteral("Nidificato")) << text.toStdString();
            if (text == kAccented) {
                EXPECT_EQ(options & 4, 4);
            }
        }
        if (r.type == 0x0F43) {
            ++dibs;
            EXPECT_EQ(I16(r.data, 20), 40);  // destination width
            EXPECT_EQ(I16(r.data, 14), 8);   // source width
        }
        // Nothing fills the picture: a rectangle over all of it has the hollow brush.
        if (r.type == 0x02FC)
            hollow = MetafileWritersU16(r.data, 6) == 1;
        if (r.type == 0x041B && I16(r.data, 12) == 0 && I16(r.data, 14) == 0 && I16(r.data, 8) >= 400) {
            EXPECT_TRUE(hollow) << "background";
        }
        created += r.type == 0x02FA || r.type == 0x02FB || r.type == 0x02FC;
        deleted += r.type == 0x01F0;
    }
    // The header must name the size in words of the largest record, which readers use to set aside
    // their buffer.
    EXPECT_EQ(MetafileWritersU32(wmf, 34), maxWords);
    EXPECT_EQ(texts, 3);
    EXPECT_EQ(dibs, 1);
    // Objects are deleted as they are replaced, so the table stays small.
    EXPECT_GT(deleted, 0);
    // Offset 32 is the number of slots in the object table. More pens, fonts and brushes created
    // than there are slots proves that the slots of deleted objects are used again.
    EXPECT_LE(MetafileWritersU16(wmf, 32), 6);
    EXPECT_GT(created, MetafileWritersU16(wmf, 32));
}

TEST(WmfWriter, FileAndWmf2svgReadIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteFile(dir, QStringLiteral("page.wmf"), ZezaMetafileToWMF(Recording(), QSize(400, 300)));
    const PdfTest::ToolRun file = PdfTest::RunTool(QStringLiteral("file"), {QStringLiteral("-b"), path});
    EXPECT_TRUE(file.out.startsWith("Windows metafile")) << file.out.toStdString();
    const QString svg = dir.filePath(QStringLiteral("page.svg"));
    const PdfTest::ToolRun conv = PdfTest::RunTool(QStringLiteral("wmf2svg"), {QStringLiteral("--inline"), QStringLiteral("-o"), svg, path});
    EXPECT_EQ(conv.status, 0) << conv.err.toStdString();
    // libwmf copies the text's Windows-1252 bytes into its SVG as they are.
    const QString text = SvgTexts(ReadText(svg, true)).remove(u' ');
    // Blanks are taken out of both sides, because a text drawn glyph by glyph need not carry its
    // blanks into the joined pieces.
    EXPECT_TRUE(text.contains(QString(kTitle).remove(u' '))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString(kAccented).remove(u' '))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nidificato")));
}

}  // namespace

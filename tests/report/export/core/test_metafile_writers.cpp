// The EMF writer (and the WMF writer beside it): files whose records add up, that `file` names and that emf2svg and
// libwmf convert to SVG holding the recording's texts.
#include "MetafileFixtures.h"
#include "PdfFixtures.h"
#include "report/export/core/ZeZA_E_EMFWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace MetafileTest;

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

quint32 U32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
qint32 I32(const QByteArray& b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }

TEST(EmfWriter, HeaderAndRecordsAddUp)
{
    const QByteArray emf = ZezaMetafileToEMF(Recording(), QSize(400, 300), true);
    const QList<Record> records = EmfRecords(emf);
    ASSERT_FALSE(records.isEmpty());
    const QByteArray& header = records.first().data;
    EXPECT_EQ(records.first().type, 1u);
    EXPECT_EQ(U32(header, 40), 0x464D4520u);
    EXPECT_EQ(U32(header, 48), static_cast<quint32>(emf.size()));
    EXPECT_EQ(U32(header, 52), static_cast<quint32>(records.size()));
    EXPECT_EQ(I32(header, 16), 399);  // bounds, inclusive
    EXPECT_EQ(I32(header, 20), 299);
    EXPECT_EQ(I32(header, 32), 10583 - 1);  // frame: 400 px at 96 per inch in hundredths of a millimetre
    EXPECT_EQ(records.last().type, 14u);

    // The first drawing is the white fill over the whole picture.
    qsizetype rect = -1, fillBrush = -1;
    for (qsizetype i = 0; i < records.size() && rect < 0; ++i) {
        if (records[i].type == 39 && U32(records[i].data, 16) == 0xFFFFFF && U32(records[i].data, 12) == 0)
            fillBrush = i;
        if (records[i].type == 43)
            rect = i;
    }
    ASSERT_GE(rect, 0);
    EXPECT_GE(fillBrush, 0);
    EXPECT_LT(fillBrush, rect);
    EXPECT_EQ(I32(records[rect].data, 16), 401);
    EXPECT_EQ(I32(records[rect].data, 20), 301);

    int texts = 0, dibs = 0, clips = 0;
    for (const Record& r : records) {
        if (r.type == 84) {
            ++texts;
            const quint32 chars = U32(r.data, 44), offString = U32(r.data, 48), offDx = U32(r.data, 72);
            const QString text = QString(reinterpret_cast<const QChar*>(r.data.constData() + offString), chars);
            EXPECT_TRUE(text == kTitle || text == kAccented || text == QStringLiteral("Nidificato")) << text.toStdString();
            int sum = 0;
            for (quint32 i = 0; i < chars; ++i)
                sum += I32(r.data, static_cast<int>(offDx + 4 * i));
            EXPECT_GT(sum, static_cast<int>(chars) * 3) << text.toStdString();
            if (text == kAccented) {
                EXPECT_EQ(U32(r.data, 52) & 4, 4u);  // clipped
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
    ASSERT_EQ(records.size(), 5);  // header, map mode, text alignment, background mode, end
    EXPECT_EQ(records.last().type, 14u);
}

TEST(EmfWriter, FileAndEmf2svgReadIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteFile(dir, QStringLiteral("page.emf"), ZezaMetafileToEMF(Recording(), QSize(400, 300), true));
    const PdfTest::ToolRun file = PdfTest::RunTool(QStringLiteral("file"), {QStringLiteral("-b"), path});
    EXPECT_TRUE(file.out.startsWith("Windows Enhanced Metafile (EMF) image data")) << file.out.toStdString();
    const QString svg = dir.filePath(QStringLiteral("page.svg"));
    const PdfTest::ToolRun conv = PdfTest::RunTool(QStringLiteral("emf2svg-conv"),
                                                   {QStringLiteral("-i"), path, QStringLiteral("-o"), svg});
    EXPECT_EQ(conv.status, 0) << conv.err.toStdString();
    const QString text = ReadText(svg);
    EXPECT_TRUE(text.contains(kTitle)) << text.left(2000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nidificato")));
    EXPECT_TRUE(text.contains(kAccented) || text.contains(QStringLiteral("Perch&#233; &#232; cos&#236;")));
}

}  // namespace

// The bitmap writer: headers as Windows readers expect them, rows padded and bottom-up, and the pixels read back
// by Qt's reader and by ImageMagick.
#include "PdfFixtures.h"
#include "report/export/core/ZeZA_E_BMPWriter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

quint32 U32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 U16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// 5 x 3 pixels (an odd width, so every depth pads its rows): a white row, a row of four pure colours and black, and a
// black row with one white pixel at the right end that tells top from bottom and left from right.
QImage Fixture()
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb mid[5] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 0, 0)};
    for (int x = 0; x < 5; ++x) {
        image.setPixel(x, 1, mid[x]);
        image.setPixel(x, 2, x == 4 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return image;
}

struct DepthCase {
    int bitCount;
    int fileBits;
    quint32 compression;
    int paletteEntries;
    int tolerance;  // how far a channel of the fixture may come back off (16-bit pixels keep 5 or 6 bits)
};

class BmpWriterDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(BmpWriterDepth, HeadersRowsAndPixels)
{
    const DepthCase c = GetParam();
    const QImage source = Fixture();
    const QByteArray bmp = ZezaImageToBMP(source, c.bitCount);
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bmp, 2), static_cast<quint32>(bmp.size()));
    const quint32 offset = U32(bmp, 10);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 5u);
    EXPECT_EQ(U32(bmp, 22), 3u);  // positive height: bottom-up
    EXPECT_EQ(U16(bmp, 26), 1);
    EXPECT_EQ(U16(bmp, 28), c.fileBits);
    EXPECT_EQ(U32(bmp, 30), c.compression);
    EXPECT_EQ(U32(bmp, 38), 3780u);
    EXPECT_EQ(static_cast<int>(U32(bmp, 46)), c.paletteEntries);
    const int stride = (5 * c.fileBits + 31) / 32 * 4;
    EXPECT_EQ(U32(bmp, 34), static_cast<quint32>(stride * 3));
    EXPECT_EQ(offset, 54u + (c.compression == 3 ? 12u : 0u) + 4u * c.paletteEntries);
    EXPECT_EQ(static_cast<qint64>(offset) + stride * 3, bmp.size());

    const QImage back = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back.size(), source.size());
    // The white pixel of the last row is on the right in every depth, so rows are not flipped or reversed.
    EXPECT_GE(qGray(back.pixel(4, 2)), 240);
    EXPECT_EQ(qGray(back.pixel(0, 2)), 0);
    EXPECT_GE(qGray(back.pixel(2, 0)), 240);
    if (c.tolerance >= 0) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const QRgb a = back.pixel(x, y), b = source.pixel(x, y);
                EXPECT_NEAR(qRed(a), qRed(b), c.tolerance) << x << "," << y;
                EXPECT_NEAR(qGreen(a), qGreen(b), c.tolerance) << x << "," << y;
                EXPECT_NEAR(qBlue(a), qBlue(b), c.tolerance) << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpWriterDepth,
                         testing::Values(DepthCase{1, 1, 0, 2, -1}, DepthCase{4, 4, 0, 6, 0},
                                         DepthCase{8, 8, 0, 6, 0}, DepthCase{15, 16, 0, 0, 7},
                                         DepthCase{16, 16, 3, 0, 7}, DepthCase{24, 24, 0, 0, 0},
                                         DepthCase{32, 32, 0, 0, 0}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                             return "Bits" + std::to_string(info.param.bitCount);
                         });

TEST(BmpWriter, OneBitIsBlackAndWhiteByNearness)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(110, 0, 0));     // dark red: black
    image.setPixel(1, 0, qRgb(220, 220, 200)); // light grey: white
    const QImage back = QImage::fromData(ZezaImageToBMP(image, 1), "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(back.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(BmpWriter, TooManyColoursTakeTheNearestOfTheFixedPalette)
{
    // 300 colours: more than 8 bits hold exactly, so the cube with greys at 8 bits and the standard colours at 4.
    QImage image(300, 1, QImage::Format_RGB32);
    for (int x = 0; x < 300; ++x)
        image.setPixel(x, 0, qRgb(x % 256, (x * 7) % 256, x < 256 ? 0 : 255));
    image.setPixel(299, 0, qRgb(230, 230, 230));
    for (int bits : {4, 8}) {
        const QByteArray bmp = ZezaImageToBMP(image, bits);
        EXPECT_EQ(static_cast<int>(U32(bmp, 46)), 1 << bits) << bits;
        const QImage back = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), image.size()) << bits;
        EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0u) << bits;
        EXPECT_EQ(back.pixel(255, 0) & 0xFFFFFF, 0xFFFF00u) << bits;  // (255, 249, 0) is nearest to yellow
        const QRgb grey = back.pixel(299, 0);
        EXPECT_EQ(qRed(grey), qBlue(grey)) << bits;
        if (bits == 8)  // the grey ramp keeps a light grey within a few steps
            EXPECT_NEAR(qRed(grey), 230, 4);
        else
            EXPECT_EQ(grey & 0xFFFFFF, 0xFFFFFFu);  // nearer to white than to silver
    }
}

TEST(BmpWriter, RefusesNullImagesAndUnknownDepths)
{
    EXPECT_TRUE(ZezaImageToBMP(QImage(), 24).isEmpty());
    for (int bits : {0, 2, 12, 48})
        EXPECT_TRUE(ZezaImageToBMP(Fixture(), bits).isEmpty()) << bits;
}

TEST(BmpWriter, ImageMagickReadsEveryDepth)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        const QString path = dir.filePath(QStringLiteral("p%1.bmp").arg(bits));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ZezaImageToBMP(Fixture(), bits));
        f.close();
        const PdfTest::ToolRun run = PdfTest::RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %[fx:p{4,2}.intensity>0.9] %[fx:p{3,2}.intensity]"), path});
        EXPECT_EQ(run.status, 0) << bits << run.err.toStdString();
        EXPECT_EQ(run.out, QByteArray("BMP3 5 3 1 0")) << bits;
        const PdfTest::ToolRun file = PdfTest::RunTool(QStringLiteral("file"), {QStringLiteral("-b"), path});
        EXPECT_TRUE(file.out.startsWith("PC bitmap, Windows 3.x format, 5 x 3 x " + QByteArray::number(bits))) << file.out.toStdString();
    }
}

}  // namespace

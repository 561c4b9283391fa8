// A real decoder (zbarimg of Debian's zbar-tools) reads the barcode objects as a page renders them at three
// pixels per module, at the four angles, with and without their text, and turned by other angles at 300 dpi. One
// decoder run for each test's pictures.
#include "ObjectsFixture.h"

#include "platform/Canvas.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/frBarcod.h"
#include "tests/support/OutsidePrograms.h"

#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

struct Case {
    int type;
    const char* code;
    bool checksum;
    const char* symbology;  // as zbar names it
    const char* decoded;    // what zbar gives; the encoded Text when null
};

const Case kCases[] = {
    {bcCodeEAN13, "400638133393", true, "EAN-13", nullptr},
    {bcCodeEAN8, "1234567", true, "EAN-8", "12345670"},  // EAN-8 leaves Text as it was
    {bcCodeUPC_A, "036000291450", true, "UPC-A", nullptr},
    {bcCodeUPC_E0, "4252610", true, "UPC-E", "04252614"},
    {bcCode39, "TERVALIS-2024", false, "CODE-39", nullptr},
    {bcCode39Extended, "Voto 8", false, "CODE-39", "V+O+T+O 8"},
    {bcCode93, "TERVA-93", false, "CODE-93", nullptr},
    {bcCode93Extended, "Voto 8!", false, "CODE-93", nullptr},
    {bcCode128A, "ABC-123", false, "CODE-128", nullptr},
    {bcCode128B, "Tervalis 1", false, "CODE-128", nullptr},
    {bcCode128C, "123456", false, "CODE-128", nullptr},
    {bcCodeEAN128A, "ABC12", true, "CODE-128", nullptr},
    {bcCodeEAN128B, "Voto7", true, "CODE-128", nullptr},
    {bcCodeEAN128C, "1234567", true, "CODE-128", nullptr},
    {bcCode_2_5_interleaved, "123456", false, "I2/5", nullptr},
    {bcCodeCodabar, "12345", false, "Codabar", "A12345B"},
    {bcCodeUPC_Supp2, "12", true, "EAN-2", "12"},
    {bcCodeUPC_Supp5, "52495", true, "EAN-5", "52495"},
};

// The object drawn on an output page at `scale`, cropped to the object with a white margin (a code turned by other
// angles than quarter turns reaches out of its object: the whole page then).
QImage Rendered(TfrBarCodeView& bar, double scale = 3, bool crop = true)
{
    QImage image = Page(1200, 1200);
    {
        TCanvas canvas(&image);
        bar.ScaleX = bar.ScaleY = scale;
        bar.OffsX = bar.OffsY = 0;
        bar.Draw(canvas);
    }
    const QRect used = QRectF(bar.Left * scale, bar.Top * scale, bar.Width * scale, bar.Height * scale).toRect();
    return crop ? image.copy(used.adjusted(-60, -60, 60, 60)) : image;
}

const QStringList kZbarArguments{QStringLiteral("--xml"),         QStringLiteral("-q"),
                                 QStringLiteral("-Supca.enable"), QStringLiteral("-Supce.enable"),
                                 QStringLiteral("-Sean2.enable"), QStringLiteral("-Sean5.enable"),
                                 QStringLiteral("-Si25.enable"),  QStringLiteral("-Scodabar.enable"),
                                 QStringLiteral("-Scode93.enable")};

// What zbarimg reads in each picture file, as symbology:data.
QHash<QString, QStringList> Decoded(const QString& zbar, const QStringList& files)
{
    const QByteArray out = TestSupport::RunTool(zbar, kZbarArguments + files).out;
    // <source href='file'> ... <symbol type='EAN-13' ...><data><![CDATA[...]]></data></symbol>
    QHash<QString, QStringList> found;
    QXmlStreamReader xml(out);
    QString source, type;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source"))
            source = xml.attributes().value(QLatin1String("href")).toString();
        else if (xml.name() == QLatin1String("symbol"))
            type = xml.attributes().value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("data"))
            found[source] << type + u':' + xml.readElementText();
    }
    return found;
}

}  // namespace

class DecoderTest : public ObjectsTest {};

TEST_F(DecoderTest, ZbarReadsEverySymbologyItKnowsAtFourAngles)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(zbar.isEmpty()) << "zbarimg (Debian's zbar-tools) is needed: scripts/setup installs it";
    frOutputMode = 1;
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    QStringList files;
    QHash<QString, QString> expected;   // file -> symbology:data
    QHash<QString, QString> described;  // file -> case
    int n = 0;
    for (const Case& c : kCases) {
        for (double angle : {0.0, 90.0, 180.0, 270.0}) {
            for (bool text : {true, false}) {
                TfrBarCodeView bar;
                bar.BarType = static_cast<quint8>(c.type);
                bar.CheckSum = c.checksum;
                bar.ShowText = text;
                bar.Angle = angle;
                bar.Memo = QStringList{QString::fromLatin1(c.code)};
                const bool upright = angle == 90 || angle == 270;
                bar.SetBounds(20, 20, upright ? 70 : 10, upright ? 10 : 70);
                const QImage image = Rendered(bar);
                const QString file = dir.filePath(QStringLiteral("case%1.png").arg(n++, 3, 10, QLatin1Char('0')));
                ASSERT_TRUE(image.save(file));
                files << file;
                const QString data = c.decoded ? QString::fromLatin1(c.decoded) : bar.Barcode().Text();
                expected.insert(file, QString::fromLatin1(c.symbology) + u':' + data);
                described.insert(file, TfrBarcode::DisplayName(c.type) + QStringLiteral(" at %1%2")
                                           .arg(angle).arg(text ? QStringLiteral(" with text") : QString()));
                if (!shots.isEmpty() && !text)
                    Keep(image, QStringLiteral("zbar_%1_%2").arg(TfrBarcode::DisplayName(c.type)).arg(angle));
            }
        }
    }

    const QHash<QString, QStringList> found = Decoded(zbar, files);
    for (const QString& file : files)
        EXPECT_EQ(found.value(file), QStringList{expected.value(file)}) << described.value(file).toStdString();
}

// Turned by angles other than quarter turns and printed at 300 dpi, every bar is a straight band of its own width,
// the bars side by side neither overlapping nor apart: the reader decodes them.
TEST_F(DecoderTest, ZbarReadsCodesTurnedByOtherAnglesAt300Dpi)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(zbar.isEmpty()) << "zbarimg (Debian's zbar-tools) is needed: scripts/setup installs it";
    frOutputMode = 1;
    QTemporaryDir dir;
    QStringList files;
    QHash<QString, QString> expected, described;
    int n = 0;
    // Short codes with bars taller than the code is long, so that the reader's rows and columns cross every bar.
    const Case turned[] = {
        {bcCodeEAN13, "400638133393", true, "EAN-13", nullptr},
        {bcCode39, "A-1", false, "CODE-39", nullptr},
        {bcCode128B, "Voto 8", false, "CODE-128", nullptr},
        {bcCode_2_5_interleaved, "123456", false, "I2/5", nullptr},
        {bcCodeCodabar, "123", false, "Codabar", "A123B"},
    };
    for (const Case& c : turned) {
        for (double angle : {135.0, 330.0}) {
            TfrBarCodeView bar;
            bar.BarType = static_cast<quint8>(c.type);
            bar.CheckSum = c.checksum;
            bar.ShowText = false;
            bar.Angle = angle;
            bar.Memo = QStringList{QString::fromLatin1(c.code)};
            bar.SetBounds(150, 150, 10, 130);
            const QImage image = Rendered(bar, 300.0 / 96, false);
            const QString file = dir.filePath(QStringLiteral("turned%1.png").arg(n++, 3, 10, QLatin1Char('0')));
            ASSERT_TRUE(image.save(file));
            files << file;
            expected.insert(file, QString::fromLatin1(c.symbology) + u':' +
                                      (c.decoded ? QString::fromLatin1(c.decoded) : bar.Barcode().Text()));
            described.insert(file, TfrBarcode::DisplayName(c.type) + QStringLiteral(" at %1").arg(angle));
            Keep(image, QStringLiteral("zbar_turned_%1_%2").arg(TfrBarcode::DisplayName(c.type)).arg(angle));
        }
    }
    const QHash<QString, QStringList> found = Decoded(zbar, files);
    for (const QString& file : files)
        EXPECT_EQ(found.value(file), QStringList{expected.value(file)}) << described.value(file).toStdString();
}

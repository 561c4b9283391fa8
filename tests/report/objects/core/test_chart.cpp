// The chart object: its record (options, reserved bytes, the stored picture), the Italian number parsing, the
// top-N grouping, values collected from two text objects in a build with groups, and what it draws (the labels
// through the canvas, background and frame only for mismatched lists; the six types on a page).
#include "ObjectsFixture.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_ChartDraw.h"
#include "tests/report/engine/core/BuildFixtures.h"
#include "tests/support/FillSeams.h"

#include <QPainter>

namespace {

QByteArray Record(TfrChartView& chart)
{
    return Written([&](QIODevice& s) { chart.SaveToStream(s); });
}

// The bytes after the common object record.
QByteArray OwnBytes(TfrChartView& chart)
{
    const QByteArray common = Written([&](QIODevice& s) { chart.TfrView::SaveToStream(s); });
    return Record(chart).mid(common.size());
}

void LoadRecord(TfrChartView& chart, const QByteArray& bytes)
{
    ReadBuffer buffer(bytes);
    chart.LoadFromStream(*buffer);
}

// The texts a chart drew, in drawing order, and whether anything but fills and lines was drawn.
struct Drawn {
    QStringList texts;
    int shapes = 0;  // polygons, ellipses and rectangles other than fills
};

void Walk(const TMetafile& picture, Drawn& drawn)
{
    for (const TMetaRecord& r : picture.Records()) {
        if (r.Kind == TMetaRecordKind::Text)
            drawn.texts.append(r.Text);
        else if (r.Kind == TMetaRecordKind::Polygon || r.Kind == TMetaRecordKind::Ellipse ||
                 r.Kind == TMetaRecordKind::Rectangle)
            ++drawn.shapes;
        if (r.Nested)
            Walk(*r.Nested, drawn);
    }
}

Drawn DrawOf(TfrChartView& chart)
{
    TMetafile picture(QSize(chart.Width + 1, chart.Height + 1));
    {
        TCanvas canvas(&picture);
        chart.Draw(canvas);
    }
    Drawn drawn;
    Walk(picture, drawn);
    return drawn;
}

class ChartTest : public ObjectsTest {};

TEST_F(ChartTest, OptionsRecordHasTheDefaultBytesAndThreeStrings)
{
    TfrChartView chart;
    chart.Memo = QStringList{QStringLiteral("a;b;"), QStringLiteral("1;2;")};
    chart.ChartOptions.TopNum = 0x01020304;
    chart.LegendObj = QStringLiteral("L");
    const QByteArray own = OwnBytes(chart);
    const QByteArray expected = QByteArray::fromHex("00" "0001010100010100" "04030201") + QByteArray(36, '\0') +
                                QByteArray::fromHex("0100" "4c00" "0000" "00" "0000" "00");
    EXPECT_EQ(own.toHex(), expected.toHex());
    EXPECT_NE(chart.Flags & 0x8000, 0);
}

TEST_F(ChartTest, ReservedBytesAndOddFlagBytesComeBackUnchanged)
{
    TfrChartView source;
    source.Memo = QStringList{QStringLiteral("a;"), QStringLiteral("1;")};
    QByteArray bytes = Record(source);
    const qsizetype own = bytes.size() - OwnBytes(source).size();
    // ShowMarks stored as 2, a reserved byte in the middle, ChartType 5, TopNum 3.
    bytes[own + 1] = 5;
    bytes[own + 6] = 2;
    bytes[own + 9] = 3;
    bytes[own + 1 + 12 + 17] = static_cast<char>(0xAB);
    TfrChartView chart;
    LoadRecord(chart, bytes);
    EXPECT_EQ(chart.ChartOptions.ChartType, 5);
    EXPECT_TRUE(chart.ChartOptions.ShowMarks);
    EXPECT_EQ(chart.ChartOptions.TopNum, 3);
    EXPECT_EQ(Record(chart).toHex(), bytes.toHex());
}

TEST_F(ChartTest, StoredPictureIsKeptWhileTheChartHasNoDataAndOptionsWinOnceItHas)
{
    TfrChartView source;
    const QByteArray common = Written([&](QIODevice& s) { source.TfrView::SaveToStream(s); });
    static const char kPicture[] = "\x01\x00\x00\x00 EMF records kept as they are";
    const QByteArray picture(kPicture, sizeof(kPicture) - 1);
    QByteArray length(4, '\0');
    qToLittleEndian(static_cast<quint32>(picture.size()), length.data());
    const QByteArray bytes = common + QByteArray::fromHex("01") + length + picture;
    TfrChartView chart;
    LoadRecord(chart, bytes);
    EXPECT_EQ(chart.Picture, picture);
    EXPECT_EQ(Record(chart).toHex(), bytes.toHex());
    // Drawn as a framed placeholder: something is drawn, no text.
    const Drawn drawn = DrawOf(chart);
    EXPECT_TRUE(drawn.texts.isEmpty());

    // Once the chart has data its options are written; loading again forgets the picture.
    chart.Memo = QStringList{QStringLiteral("a;"), QStringLiteral("1;")};
    EXPECT_EQ(OwnBytes(chart).at(0), 0);
    LoadRecord(chart, Record(chart));
    EXPECT_TRUE(chart.Picture.isEmpty());
}

TEST_F(ChartTest, ChartWithoutDataOrPictureSavesItsOptionsAndReadsBackTheSame)
{
    TfrChartView chart;
    chart.ChartOptions.ChartType = 3;
    chart.ChartOptions.ShowAxis = true;
    chart.OthersLabel = QStringLiteral("Altri");
    const QByteArray bytes = Record(chart);
    EXPECT_EQ(OwnBytes(chart).at(0), 0);
    TfrChartView back;
    LoadRecord(back, bytes);
    EXPECT_EQ(back.ChartOptions.ChartType, 3);
    EXPECT_TRUE(back.ChartOptions.ShowAxis);
    EXPECT_EQ(back.OthersLabel, QStringLiteral("Altri"));
    EXPECT_EQ(Record(back), bytes);
}

TEST_F(ChartTest, DamagedRecordsAreRefused)
{
    TfrChartView source;
    const QByteArray common = Written([&](QIODevice& s) { source.TfrView::SaveToStream(s); });
    const QByteArray cases[] = {
        common + QByteArray::fromHex("02"),                     // unknown kind
        common + QByteArray::fromHex("01ffffffff"),             // negative picture length
        common + QByteArray::fromHex("0140000000") + "short",  // picture longer than the stream
        common + QByteArray::fromHex("00000101"),               // options cut short
    };
    for (const QByteArray& bytes : cases) {
        TfrChartView chart;
        EXPECT_THROW(LoadRecord(chart, bytes), EReadError) << bytes.toHex().toStdString();
    }
}

TEST_F(ChartTest, NumbersParseWithTheItalianSeparators)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.234,50 EUR", 1234.5}, {"  -12,5  ", -12.5}, {"EUR 7", 7},     {"1.000.000", 1000000},
        {"abc", 0},               {"", 0},              {"-", 0},         {"  12345678,125", 12345678.125},
        {"3,5%", 3.5},            {"x-4", -4},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(frChartParseNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(ChartTest, TopNKeepsTheLargestByValueAndSumsTheRest)
{
    const struct {
        const char* labels;
        const char* values;
        int top;
        const char* others;
        const char* wantLabels;
        QList<double> wantValues;
    } cases[] = {
        // Three of five with the others' sum as a fourth slice.
        {"a;b;c;d;e;", "5;1;4;2;3;", 3, "Altri", "a;c;e;Altri;", {5, 4, 3, 3}},
        // Without a label for the rest, the rest is dropped.
        {"a;b;c;", "1;3;2;", 1, "", "b;", {3}},
        // Negative values come after positive ones, however they print.
        {"n;p;m;", "-10;2;-1;", 2, "Resto", "p;m;Resto;", {2, -1, -10}},
        // Values of nine digits and more sort by value, not by their first characters.
        {"big;small;huge;", "200.000.000;99;1.500.000.000;", 2, "", "huge;big;", {1.5e9, 2e8}},
        // Equal values: the later label (ignoring case) first, as the sorted list gives them from its end.
        {"b;A;c;", "1;1;0;", 2, "", "b;A;", {1, 1}},
        {"x;y;", "1,5;2,25;", 1, "z", "y;z;", {2.25, 1.5}},
        // A top-N below zero keeps no pair, one above the count every pair.
        {"a;b;", "1;2;", -3, "Altri", "Altri;", {3}},
        {"a;b;", "1;2;", 9, "", "b;a;", {2, 1}},
    };
    for (const auto& c : cases) {
        QString labels = QString::fromUtf8(c.labels), values = QString::fromUtf8(c.values);
        TfrChartView::GroupTopN(labels, values, c.top, QString::fromUtf8(c.others));
        EXPECT_EQ(labels, QString::fromUtf8(c.wantLabels)) << c.labels;
        QList<double> parsed;
        for (const QString& item : frChartItems(values))
            parsed.append(frChartParseNumber(item));
        EXPECT_EQ(parsed, c.wantValues) << c.labels << " -> " << values.toStdString();
    }
}

TEST_F(ChartTest, TopNAppliesOnlyBelowTheItemCountAndLabelsReachTheCanvas)
{
    TfrChartView chart;
    chart.SetBounds(0, 0, 300, 200);
    chart.ChartOptions.ShowMarks = false;
    chart.OthersLabel = QStringLiteral("Altri");
    chart.Memo = QStringList{QStringLiteral("a;b;c;d;e"), QStringLiteral("5;1;4;2;3")};
    for (int top : {5, 9, 0}) {
        chart.ChartOptions.TopNum = top;
        EXPECT_EQ(DrawOf(chart).texts, (QStringList{"a", "b", "c", "d", "e"})) << top;
    }
    chart.ChartOptions.TopNum = 3;
    EXPECT_EQ(DrawOf(chart).texts, (QStringList{"a", "c", "e", "Altri"}));
    chart.ChartOptions.ShowMarks = true;
    chart.ChartOptions.MarksStyle = 4;
    chart.ChartOptions.ChartType = 3;
    const QStringList texts = DrawOf(chart).texts;
    EXPECT_TRUE(texts.contains(QStringLiteral("a 5"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Altri 3"))) << texts.join(u'|').toStdString();
}

TEST_F(ChartTest, MismatchedListsDrawOnlyBackgroundAndFrame)
{
    const struct {
        bool single;
        QStringList memo;
    } cases[] = {
        {true, {"a;b;c;", "1;2;"}},
        {true, {"a;b;", ""}},
        {false, {"Serie1;Serie2;", "1;2;"}},           // two titles, one line of values
        {false, {"Serie1;", "1;2;", "3;4;"}},           // one title, two lines
    };
    for (const auto& c : cases) {
        TfrChartView chart;
        chart.SetBounds(10, 10, 200, 120);
        chart.FillColor = clYellow;
        chart.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
        chart.ChartOptions.IsSingle = c.single;
        chart.Memo = c.memo;
        TMetafile picture(QSize(300, 200));
        {
            TCanvas canvas(&picture);
            chart.Draw(canvas);
        }
        Drawn drawn;
        Walk(picture, drawn);
        EXPECT_TRUE(drawn.texts.isEmpty()) << c.memo.join(u'|').toStdString();
        for (const TMetaRecord& r : picture.Records())
            EXPECT_TRUE(r.Kind == TMetaRecordKind::Fill || r.Kind == TMetaRecordKind::Line ||
                        r.Kind == TMetaRecordKind::Rectangle || r.Kind == TMetaRecordKind::Polyline)
                << c.memo.join(u'|').toStdString() << " kind " << int(r.Kind);
        EXPECT_FALSE(picture.Records().isEmpty());
    }
    // The same lists matched draw the chart.
    TfrChartView chart;
    chart.SetBounds(10, 10, 200, 120);
    chart.ChartOptions.IsSingle = false;
    chart.Memo = QStringList{QStringLiteral("Serie1;Serie2;"), QStringLiteral("1;2;"), QStringLiteral("3;4")};
    EXPECT_EQ(DrawOf(chart).texts.mid(0, 2), (QStringList{"Serie1", "Serie2"}));
}

TEST_F(ChartTest, AxisStepsAreRounded)
{
    const struct {
        double range;
        double step;
    } cases[] = {{10, 2}, {100, 20}, {7, 2}, {1, 0.2}, {3.5e8, 1e8}, {0, 1}, {-5, 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(frChartAxisStep(c.range, 5), c.step) << c.range;
}

TEST_F(ChartTest, SixTypesDrawnWithAndWithoutDepth)
{
    QImage sheet = Page(6 * 260, 2 * 200);
    TCanvas canvas(&sheet);
    for (int depth = 0; depth < 2; ++depth)
        for (int type = 0; type < 6; ++type) {
            TfrChartView chart;
            chart.SetBounds(type * 260 + 5, depth * 200 + 5, 250, 190);
            chart.FrameTyp = frftLeft | frftTop | frftRight | frftBottom;
            chart.ChartOptions.ChartType = static_cast<quint8>(type);
            chart.ChartOptions.Dim3D = depth == 1;
            chart.ChartOptions.ShowAxis = true;
            chart.ChartOptions.MarksStyle = type == 5 ? 1 : 0;
            chart.Memo = QStringList{QStringLiteral("Mat;Ita;Ing;Sto;Geo"), QStringLiteral("8;6,5;7;-2;9")};
            chart.Draw(canvas);
            // Something other than white inside every chart's plot.
            int coloured = 0;
            for (int y = depth * 200 + 30; y < depth * 200 + 180; y += 3)
                for (int x = type * 260 + 20; x < type * 260 + 180; x += 3) {
                    const QRgb p = sheet.pixel(x, y);
                    if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                        ++coloured;
                }
            EXPECT_GT(coloured, 20) << "type " << type << " depth " << depth;
        }
    Keep(sheet, QStringLiteral("chart_types"));
}

// The slices of a pie, flat and tilted, the sides of a tilted one and the faces of the solid charts are covered by
// their outlines on every side, on the screen and at 300 dpi: no white between a face and its outline, no colour
// outside one.
TEST_F(ChartTest, FacesMeetTheirOutlinesAtBothResolutions)
{
    struct Case {
        const char* what;
        int type;
        bool depth;
    } cases[] = {{"pie", 5, false}, {"tilted pie", 5, true}, {"solid area", 1, true}, {"solid bars", 3, true}};
    for (const Case& c : cases)
        for (const double scale : {1.0, 300.0 / 96}) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << std::lround(scale * 96) << " dpi");
            TfrChartView chart;
            chart.SetBounds(5, 5, 250, 190);
            chart.ScaleX = chart.ScaleY = scale;
            chart.ChartOptions.ChartType = static_cast<quint8>(c.type);
            chart.ChartOptions.Dim3D = c.depth;
            chart.ChartOptions.ShowMarks = false;
            chart.Memo = QStringList{QStringLiteral("Mat;Ita;Ing;Sto"), QStringLiteral("8;6,5;3;7")};
            QImage image = Page(int(270 * scale), int(210 * scale));
            {
                TCanvas canvas(&image);
                chart.Draw(canvas);
            }
            // Every face is coloured; the outlines, the walls and the texts are grey or black.
            const TestSupport::FillSeams seams = TestSupport::SeamsOf(
                image, [](QRgb p) { return qRed(p) != qGreen(p) || qGreen(p) != qBlue(p); });
            EXPECT_EQ(seams.enclosed, 0);
            EXPECT_EQ(seams.uncovered, 0);
            Keep(image, QStringLiteral("chart_%1_%2").arg(QString::fromLatin1(c.what).replace(u' ', u'_'))
                            .arg(std::lround(scale * 96)));
        }
}

// Values collected from two text objects of the detail band, printed by a chart in each group footer.
class ChartBuildTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        frObjectsStart();
        TClientDataSet* rows = Table(QStringLiteral("cdsRows"), {"sClasse", "sMateria", "rMedia"},
                                     {{"1A", "Mat", 7.5}, {"1A", "Ita", 6}, {"2B", "Mat", 8}});
        Source(rows);
        Band(page, frbtGroupHeader, QStringLiteral("GroupA"), 40, 20, QStringLiteral("[cdsRows.sClasse]"));
        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 70, 20, QStringLiteral("frDBcdsRows"));
        Text(page, QStringLiteral("Lab"), 72, QStringLiteral("[cdsRows.sMateria]"));
        Text(page, QStringLiteral("Val"), 72, QStringLiteral("[cdsRows.rMedia]"), 340, 100);
        Band(page, frbtGroupFooter, QStringLiteral("FooterA"), 100, 150);
        chart = new TfrChartView;
        chart->Name = QStringLiteral("Chart1");
        chart->SetBounds(30, 102, 300, 140);
        chart->LegendObj = QStringLiteral("lab");
        chart->ValueObj = QStringLiteral("VAL");
        page->Add(chart);
    }
    void TearDown() override
    {
        frObjectsStop();
        BuildTest::TearDown();
    }
    TfrChartView* chart = nullptr;
};

TEST_F(ChartBuildTest, EachGroupCollectsItsOwnValues)
{
    EXPECT_EQ(TextsOf(Build(), QStringLiteral("Chart")), (QStringList{"Mat;Ita;|7,5;6;", "Mat;|8;"}));
    // Each series on a line of its own when the chart is not single (the template is read back after a build).
    for (TfrView* v : report->Pages[0]->Objects())
        if (auto* c = dynamic_cast<TfrChartView*>(v))
            c->ChartOptions.IsSingle = false;
    EXPECT_EQ(TextsOf(Build(), QStringLiteral("Chart")), (QStringList{"Mat;Ita;|7,5;|6;", "Mat;|8;"}));
}

TEST_F(ChartBuildTest, MemoOfExpressionsIsFilledOnEveryPrint)
{
    chart->LegendObj.clear();
    chart->ValueObj.clear();
    chart->Memo = QStringList{QStringLiteral("[cdsRows.sClasse];"), QStringLiteral("[cdsRows.rMedia];")};
    EXPECT_EQ(TextsOf(Build(), QStringLiteral("Chart")), (QStringList{"1A;|6;", "2B;|8;"}));
}

}  // namespace

// Aggregate functions on stand-ins of the runtime bands: registration on the data band, accumulation per row,
// the value pass in footers and cross cells, resets; and the finder of aggregate calls in band contents.
#include "EngineFixture.h"

#include "platform/Variant.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassStdLibrary.h"
#include "report/engine/core/FR_Intrp.h"
#include "report/engine/core/FR_Pars.h"

#include <QMap>

namespace {

QString Key(const char* band, int code, const char* expression, const char* flag)
{
    const QChar sep(1);
    return QString::fromLatin1(band) + sep + QChar(code) + sep + QString::fromLatin1(expression) + sep +
           QString::fromLatin1(flag) + sep;
}

class AggregatesTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        frParser->OnNeedValue = [this](const QString& name, QVariant& value) {
            ++asked[name];
            const auto it = row.constFind(name);
            if (it != row.cend())
                value = *it;
        };
        frParser->OnNeedFunction = [](const QString& name, const QVariant& p1, const QVariant& p2,
                                      const QVariant& p3, QVariant& value) {
            value = QStringLiteral("0");
            frHandleFunction(name, p1, p2, p3, value);
        };
        data.Typ = frbtMasterData;
        data.Name = QStringLiteral("MasterData1");
        footer.Typ = frbtMasterFooter;
        footer.Name = QStringLiteral("MasterFooter1");
        frActivePage = &page;
    }
    void TearDown() override
    {
        frCollectingAggregates = false;
        frAggregateBand = nullptr;
        frActiveBand = nullptr;
        frActivePage = nullptr;
        frActiveReport = nullptr;
        EngineTest::TearDown();
    }

    // Evaluates each expression in the registration pass: `in` as the band that holds them, `on` as data band.
    void Register(TfrBand& in, TfrBand& on, const QStringList& expressions)
    {
        frCollectingAggregates = true;
        frAggregateBand = &on;
        frActiveBand = &in;
        for (const QString& e : expressions)
            EXPECT_EQ(frParser->EvaluateExpression(e), QVariant(QStringLiteral("0"))) << e.toStdString();
        frCollectingAggregates = false;
        frAggregateBand = nullptr;
    }
    // One row of the data band with these values of [Qty] (and [Price]).
    void Row(TfrBand& band, const QVariant& qty, bool visible = true, const QVariant& price = QVariant(1))
    {
        row[QStringLiteral("Qty")] = qty;
        row[QStringLiteral("Price")] = price;
        band.Visible = visible;
        band.AccumulateValues();
        band.Visible = true;
    }
    QVariant Read(TfrBand& in, const QString& expression)
    {
        frActiveBand = &in;
        return frParser->EvaluateExpression(expression);
    }

    TfrPage page;
    TfrBand data;
    TfrBand footer;
    QMap<QString, QVariant> row;
    QMap<QString, int> asked;
};

TEST_F(AggregatesTest, RegistersUnderTheKeyAndReadsBack)
{
    Register(footer, data, {"SUM([Qty])"});
    ASSERT_EQ(data.AggregateValues.Count(), 1);
    // Footer name, 1, code 11, 1, the expression as written, 1, the (empty) flag, 1.
    EXPECT_EQ(data.AggregateValues.Name(0), QStringLiteral("MasterFooter1\x01\x0b\x01[Qty]\x01\x01"));
    EXPECT_EQ(footer.AggregateBand, &data);
    Row(data, 3);
    Row(data, 5);
    EXPECT_EQ(VarToStr(Read(footer, "SUM([Qty])")), QStringLiteral("8"));
    EXPECT_EQ(data.RecordCount, 2);
    // The footer's output restarts what it printed.
    footer.ResetValues();
    EXPECT_EQ(VarToStr(Read(footer, "SUM([Qty])")), QStringLiteral("0"));
    EXPECT_EQ(data.RecordCount, 0);
}

TEST_F(AggregatesTest, FootersImplyTheirDataBand)
{
    struct Case {
        int footerType;
        int dataType;  // frbtNone: no data band of any type takes the call
    };
    const Case cases[] = {
        {frbtReportSummary, frbtMasterData}, {frbtPageFooter, frbtMasterData}, {frbtMasterFooter, frbtMasterData},
        {frbtGroupFooter, frbtMasterData},   {frbtDetailFooter, frbtDetailData},
        {frbtSubDetailFooter, frbtSubDetailData}, {frbtCrossFooter, frbtCrossData},
        {frbtReportTitle, frbtNone}, {frbtPageHeader, frbtNone}, {frbtGroupHeader, frbtNone}, {frbtChild, frbtNone},
        {frbtMasterData, frbtNone},
    };
    const int dataTypes[] = {frbtMasterData, frbtDetailData, frbtSubDetailData, frbtCrossData};
    for (const Case& c : cases) {
        for (int dataType : dataTypes) {
            TfrBand in, on;
            in.Typ = c.footerType;
            in.Name = QStringLiteral("Footer");
            on.Typ = dataType;
            on.Name = QStringLiteral("Data");
            Register(in, on, {"SUM([Qty])", "COUNT()"});
            const bool expected = dataType == c.dataType;
            EXPECT_EQ(on.AggregateValues.Count(), expected ? 2 : 0) << c.footerType << " on " << dataType;
            EXPECT_EQ(in.AggregateBand, expected ? &on : nullptr) << c.footerType << " on " << dataType;
        }
    }
}

TEST_F(AggregatesTest, BandNamesAndCount)
{
    // A band name of no data band registers nothing; the footer then reads "0".
    Register(footer, data, {"SUM([Qty], Nessuna)"});
    EXPECT_EQ(data.AggregateValues.Count(), 0);
    EXPECT_EQ(Read(footer, "SUM([Qty], Nessuna)"), QVariant(QStringLiteral("0")));

    // Named explicitly (blanks and letter case aside) and COUNT of a band name.
    Register(footer, data, {"SUM([Qty], masterdata1 )", "COUNT(MasterData1)"});
    ASSERT_EQ(data.AggregateValues.Count(), 2);
    EXPECT_EQ(data.AggregateValues.Name(1), Key("MasterFooter1", 15, "MasterData1", ""));
    Row(data, 2);
    Row(data, 2);
    Row(data, 2);
    EXPECT_EQ(VarToStr(Read(footer, "COUNT(MasterData1)")), QStringLiteral("3"));
    EXPECT_EQ(VarToStr(Read(footer, "SUM([Qty], masterdata1 )")), QStringLiteral("6"));
    // Once the footer is linked, a call that was never registered reads Null.
    EXPECT_TRUE(VarIsNull(Read(footer, "MAX([Qty])")));
    EXPECT_TRUE(VarIsNull(Read(footer, "SUM([Qty], MasterData1, 1)")));
}

TEST_F(AggregatesTest, InvisibleRowsCountOnlyWithTheFlag)
{
    Register(footer, data, {"SUM([Qty])", "SUM([Qty], MasterData1, 1)", "COUNT(MasterData1, 1)", "COUNT(MasterData1)",
                            "AVG([Qty])", "AVG([Qty], MasterData1, 1)"});
    Row(data, 4);
    Row(data, 100, false);
    Row(data, 6);
    EXPECT_EQ(VarToStr(Read(footer, "SUM([Qty])")), QStringLiteral("10"));
    EXPECT_EQ(VarToStr(Read(footer, "SUM([Qty], MasterData1, 1)")), QStringLiteral("110"));
    EXPECT_EQ(VarToStr(Read(footer, "COUNT(MasterData1, 1)")), QStringLiteral("3"));
    EXPECT_EQ(VarToStr(Read(footer, "COUNT(MasterData1)")), QStringLiteral("2"));
    // Each average is divided by the rows it took, not by every record of the band.
    EXPECT_EQ(Read(footer, "AVG([Qty])").toDouble(), 5.0);
    EXPECT_NEAR(Read(footer, "AVG([Qty], MasterData1, 1)").toDouble(), 110.0 / 3, 1e-9);
    EXPECT_EQ(data.RecordCount, 3);
}

TEST_F(AggregatesTest, MinMaxAndAverageStartWithNoValue)
{
    Register(footer, data, {"MIN([Qty])", "MAX([Qty])", "AVG([Qty])", "SUM([Qty])"});
    // Nothing accumulated: every value reads 0.
    for (const char* e : {"MIN([Qty])", "MAX([Qty])", "AVG([Qty])", "SUM([Qty])"})
        EXPECT_EQ(Read(footer, e), QVariant(0)) << e;

    struct Case {
        std::vector<double> rows;
        double min, max;
    };
    const Case cases[] = {
        {{2e300, 3e300}, 2e300, 3e300},  // above the old start of 1e300
        {{-5, -2, -9}, -9, -2},          // all negative
        {{7}, 7, 7},
        {{0, -0.5, 0.5}, -0.5, 0.5},
    };
    for (const Case& c : cases) {
        footer.ResetValues();  // a reset gives "no value yet" again
        for (double v : c.rows)
            Row(data, v);
        EXPECT_EQ(Read(footer, "MIN([Qty])").toDouble(), c.min);
        EXPECT_EQ(Read(footer, "MAX([Qty])").toDouble(), c.max);
    }
    // Null counts as 0.
    footer.ResetValues();
    Row(data, VarNull());
    Row(data, 4);
    EXPECT_EQ(Read(footer, "MIN([Qty])").toDouble(), 0.0);
    EXPECT_EQ(Read(footer, "AVG([Qty])").toDouble(), 2.0);
}

TEST_F(AggregatesTest, OneEvaluationPerRowForOneExpression)
{
    Register(footer, data, {"SUM([Qty])", "AVG([Qty])", "MIN([Qty])", "MAX([Qty])", "COUNT(MasterData1)",
                            "SUM([Price])", "SUM([Qty], MasterData1, 1)"});
    asked.clear();
    for (int i = 0; i < 4; ++i)
        Row(data, i);
    EXPECT_EQ(asked.value("Qty"), 4);
    EXPECT_EQ(asked.value("Price"), 4);
}

TEST_F(AggregatesTest, OtherFootersKeepTheirValuesOnReset)
{
    TfrBand group;
    group.Typ = frbtGroupFooter;
    group.Name = QStringLiteral("GroupFooter1");
    Register(footer, data, {"SUM([Qty])"});
    Register(group, data, {"SUM([Qty])"});
    Row(data, 1);
    Row(data, 2);
    group.ResetValues();
    Row(data, 4);
    EXPECT_EQ(VarToStr(Read(group, "SUM([Qty])")), QStringLiteral("4"));
    EXPECT_EQ(VarToStr(Read(footer, "SUM([Qty])")), QStringLiteral("7"));
}

TEST_F(AggregatesTest, PerColumnValuesAndTheCrossCellPass)
{
    // A footer holding cross objects registers per-column templates on the data band.
    footer.HasCrossObjects = true;
    data.HasCrossObjects = true;
    Register(footer, data, {"SUM([Qty])", "AVG([Qty])"});
    ASSERT_EQ(data.AggregateValues.Count(), 2);
    EXPECT_EQ(data.AggregateValues.Name(0), QStringLiteral("0\x01") + Key("MasterFooter1", 11, "[Qty]", ""));

    // Two master rows, three cross columns each: every cell accumulates into its own column.
    const double cells[2][3] = {{1, 2, 3}, {10, 20, 30}};
    for (const auto& masterRow : cells) {
        for (int column = 1; column <= 3; ++column) {
            page.ColumnNo = column;
            Row(data, masterRow[column - 1]);
        }
    }
    // The cross data band reads the column being output, through the row's band.
    TfrBand cross;
    cross.Typ = frbtCrossData;
    cross.Name = QStringLiteral("CrossData1");
    cross.AggregateBand = &footer;
    const double sums[] = {11, 22, 33};
    for (int column = 1; column <= 3; ++column) {
        page.ColumnNo = column;
        EXPECT_EQ(Read(cross, "SUM([Qty])").toDouble(), sums[column - 1]) << column;
        // A per-column average is divided by its own count too.
        EXPECT_EQ(Read(cross, "AVG([Qty])").toDouble(), sums[column - 1] / 2) << column;
    }
    page.ColumnNo = 4;
    EXPECT_TRUE(VarIsNull(Read(cross, "SUM([Qty])")));
    // The footer's output restarts its columns.
    footer.ResetValues();
    page.ColumnNo = 2;
    EXPECT_EQ(Read(cross, "SUM([Qty])").toDouble(), 0.0);
    // A cross cell whose row band has no aggregate band leaves the value at "0".
    TfrBand other;
    cross.AggregateBand = &other;
    EXPECT_EQ(Read(cross, "SUM([Qty])"), QVariant(QStringLiteral("0")));
}

TEST_F(AggregatesTest, FindsAggregateCallsInBandContents)
{
    TfrReport report;
    frActiveReport = &report;
    report.Dictionary->VariableEntries.SetVariable(" Totali", QString());
    report.Dictionary->VariableEntries.SetVariable("Media", "AVG([Q], MasterData1)");
    QStringList found;
    TAggregateFunctionsSplitter splitter(found);
    splitter.SplitMemo({"Totale SUM(x): [SUM([Qty])]", "[SUM(MAX([A]) + MIN([B]))] e [Media]",
                        "[IF(COUNT(MasterData1) > 0, 'a', 'b')] [FORMATFLOAT('0', [Qty])]"});
    EXPECT_EQ(found, QStringList({"SUM([Qty])", "MAX([A])", "MIN([B])", "SUM(MAX([A]) + MIN([B]))",
                                  "AVG([Q], MasterData1)", "COUNT(MasterData1)"}));

    found.clear();
    TfrInterpretator compiler;
    TfrScriptCode code;
    QStringList errors;
    compiler.CompileScript({"BEGIN IF Media > 0 THEN X := SUM([Qty]) END"}, code, errors);
    splitter.SplitScript(code);
    EXPECT_EQ(found, QStringList({"AVG([Q], MasterData1)", "SUM([Qty])"}));
    splitter.SplitScript({});
    EXPECT_EQ(found.size(), 2);
}

}  // namespace

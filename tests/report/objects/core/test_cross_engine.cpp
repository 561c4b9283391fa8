// The cross-tab grid over client data sets, read back through its cells: detail cells, subtotals, totals and
// averages, key order, header captions and frame codes, and the build's errors.
#include "CrossFixture.h"

#include "platform/data/DBError.h"

#include <gtest/gtest.h>

namespace {

class CrossEngineTest : public testing::Test {
protected:
    std::unique_ptr<TfrCross> Built(TClientDataSet* ds, const QString& rows, const QString& cols,
                                    const QString& cells)
    {
        auto cross = std::make_unique<TfrCross>(ds, rows, cols, cells);
        cross->ColumnCaption = QStringLiteral("     C");
        cross->RowTotalCaption = QStringLiteral("Totale");
        cross->ColumnTotalCaption = QStringLiteral("Totale");
        cross->GrandRowTotalCaption = QStringLiteral("Gran totale");
        cross->GrandColumnTotalCaption = QStringLiteral("Gran totale");
        cross->Build();
        return cross;
    }
    // The header column values (element 0) of the data rows, one text per row.
    static QStringList RowHeads(const TfrCross& cross)
    {
        QStringList heads;
        for (int r = cross.ColumnLevels + 1; r < cross.RowCount(); ++r) {
            QStringList parts;
            for (int c = 0; c < cross.RowLevels; ++c)
                parts.append(CrossText(cross.GetCellValueByIndex(r, c, 0)));
            heads.append(parts.join(u'/'));
        }
        return heads;
    }
    QObject owner;
};

TEST_F(CrossEngineTest, CellsTotalsAndAveragesOfEveryFunction)
{
    // (a, x) holds 1, a Null and 3; (b, y) only a Null.
    auto* ds = CrossTable(&owner, QStringLiteral("cds"), {"sR", "sC", "iV"},
                          {{"a", "x", 1}, {"a", "x", QVariant()}, {"a", "x", 3}, {"a", "y", 5}, {"b", "x", 7},
                           {"b", "y", QVariant()}});
    auto cross = Built(ds, QStringLiteral("sR;"), QStringLiteral("sC;"),
                       QStringLiteral("iV+;iV+count;iV+avg;iV+min;iV+max;iV;"));
    ASSERT_EQ(cross->CellSize(), 6);
    EXPECT_EQ(cross->RowLevels, 1);
    EXPECT_EQ(cross->ColumnLevels, 1);
    // Headers and sums, whole grid.
    EXPECT_EQ(CrossDump(*cross, 0), (QStringList{"|     C|·|·", "·|x|y|Gran totale", "a|4|5|9", "b|7|·|7",
                                                  "Gran totale|11|5|16"}));
    struct Case {
        int index;
        QStringList data;  // data rows by data columns
    };
    const Case cases[] = {
        {1, {"2|1|3", "1|0|1", "3|1|4"}},                       // count of non-Null values
        {2, {"4|5|4.5", "7|·|7", "5.5|5|5.33333"}},             // crossing: mean of the detail cells 4, 5, 7
        {3, {"4|5|4", "7|·|7", "4|5|4"}},                       // min
        {4, {"4|5|5", "7|·|7", "7|5|7"}},                       // max
        {5, {"4|5|0", "7|·|0", "0|0|0"}},                       // no function: totals get 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrossDump(*cross, c.index, 2, 1), c.data) << "cell field " << c.index;
    EXPECT_FALSE(cross->IsTotalRow(2));
    EXPECT_TRUE(cross->IsTotalRow(4));
    EXPECT_TRUE(cross->IsTotalColumn(3));
}

TEST_F(CrossEngineTest, YearSubtotalOverMonthsAndALevelWithoutSubtotal)
{
    auto* ds = CrossTable(&owner, QStringLiteral("cds"), {"iAnno", "iMese", "sK", "iV"},
                          {{2002, 1, "k", 5}, {2001, 2, "k", 20}, {2001, 1, "k", 10}, {2001, 1, "k", 1}});
    struct Case {
        const char* rows;
        QStringList heads;
        QStringList sums;
    };
    const Case cases[] = {
        {"iAnno+;iMese+;",  // the innermost "+" is dropped
         {"2001/1", "·/2", "Totale/·", "2002/1", "Totale/·", "Gran totale/·"},
         {"11|11", "20|20", "31|31", "5|5", "5|5", "36|36"}},
        {"iAnno;iMese", {"2001/1", "·/2", "2002/1", "Gran totale/·"}, {"11|11", "20|20", "5|5", "36|36"}},
    };
    for (const Case& c : cases) {
        auto cross = Built(ds, QString::fromLatin1(c.rows), QStringLiteral("sK"), QStringLiteral("iV+"));
        EXPECT_EQ(RowHeads(*cross), c.heads) << c.rows;
        EXPECT_EQ(CrossDump(*cross, 0, cross->ColumnLevels + 1, cross->RowLevels), c.sums) << c.rows;
    }
}

TEST_F(CrossEngineTest, SubtotalsOnEveryLevelButTheInnermost)
{
    auto* ds = CrossTable(&owner, QStringLiteral("cds"), {"sA", "sB", "sC", "sK", "iV"},
                          {{"a", "p", "1", "k", 1}, {"a", "p", "2", "k", 2}, {"a", "q", "1", "k", 4},
                           {"b", "p", "1", "k", 8}});
    auto cross = Built(ds, QStringLiteral("sA+;sB+;sC+"), QStringLiteral("sK"), QStringLiteral("iV+;iV+avg"));
    EXPECT_EQ(RowHeads(*cross), (QStringList{"a/p/1", "·/·/2", "·/Totale/·", "·/q/1", "·/Totale/·", "Totale/·/·",
                                             "b/p/1", "·/Totale/·", "Totale/·/·", "Gran totale/·/·"}));
    EXPECT_EQ(CrossDump(*cross, 0, cross->ColumnLevels + 1, cross->RowLevels),
              (QStringList{"1|1", "2|2", "3|3", "4|4", "4|4", "7|7", "8|8", "8|8", "8|8", "15|15"}));
    // Averages of the subtotal rows over their detail rows, at the crossing with the grand column too.
    EXPECT_EQ(CrossDump(*cross, 1, cross->ColumnLevels + 1, cross->RowLevels),
              (QStringList{"1|1", "2|2", "1.5|1.5", "4|4", "4|4", "2.33333|2.33333", "8|8", "8|8", "8|8",
                           "3.75|3.75"}));
}

TEST_F(CrossEngineTest, KeysInValueOrder)
{
    struct Case {
        const char* name;
        QString field;
        QVariantList values;
        QStringList heads;
    };
    const Case cases[] = {
        {"numbers", "iN", {2, 10, 9}, {"2", "9", "10", "Gran totale"}},
        {"negative numbers", "iN", {-1, 3, -5}, {"-5", "-1", "3", "Gran totale"}},
        {"texts without case, accents after their letter", "sT",
         {"Bruno", "anna", QString::fromUtf8("Èrica"), "erica", "Anna", "elena"},
         {"anna", "Bruno", "elena", "erica", QString::fromUtf8("Èrica"), "Gran totale"}},
        {"separators and plus signs are plain text", "sT", {"C++", "A;B", "x+;+y", "C++", "+"},
         {"+", "A;B", "C++", "x+;+y", "Gran totale"}},
        {"control characters", "sT", {QString(QChar(31)), QStringLiteral("z"), QString(QChar(1))},
         {QString(QChar(1)), QString(QChar(31)), "z", "Gran totale"}},
    };
    for (const Case& c : cases) {
        std::vector<QVariantList> rows;
        for (const QVariant& v : c.values)
            rows.push_back({v, "k", 1});
        auto* ds = CrossTable(&owner, QStringLiteral("cds"), {c.field, "sK", "iV"}, rows);
        auto cross = Built(ds, c.field + QStringLiteral("+"), QStringLiteral("sK"), QStringLiteral("iV+"));
        EXPECT_EQ(RowHeads(*cross), c.heads) << c.name;
        EXPECT_FALSE(cross->IsTotalRow(cross->ColumnLevels + 1)) << c.name;
        delete ds;
    }
    // Equal texts are one key holding both records, shown as first met.
    auto* ds = CrossTable(&owner, QStringLiteral("cds"), {"sT", "sK", "iV"},
                          {{"rossi", "k", 1}, {"ROSSI", "K", 2}, {"Rossi", "k", 4}});
    auto cross = Built(ds, QStringLiteral("sT"), QStringLiteral("sK"), QStringLiteral("iV+"));
    EXPECT_EQ(CrossDump(*cross, 0), (QStringList{"|     C|·", "·|k|Gran totale", "rossi|7|7", "Gran totale|7|7"}));
}

TEST_F(CrossEngineTest, DatesAndNullKeys)
{
    auto* ds = CrossTable(&owner, QStringLiteral("cds"), {"dGiorno", "iN", "iV"},
                          {{VarFromDateTime(37000), QVariant(), 1}, {VarFromDateTime(36999), 2, 2}});
    auto cross = Built(ds, QStringLiteral("dGiorno"), QStringLiteral("iN"), QStringLiteral("iV+"));
    EXPECT_EQ(RowHeads(*cross), (QStringList{"date:36999", "date:37000", "Gran totale"}));
    // A Null number is 0.
    EXPECT_EQ(CrossDump(*cross, 0, 1, 1).first(), QStringLiteral("0|2|Gran totale"));
}

TEST_F(CrossEngineTest, FrameCodesOfATwoByTwoLevelTable)
{
    auto* ds = CrossTable(&owner, QStringLiteral("cds"), {"sA", "sB", "sC", "sD", "iV"},
                          {{"a1", "b1", "c1", "d1", 1}, {"a1", "b2", "c1", "d2", 2}, {"a2", "b1", "c2", "d1", 3}});
    auto cross = Built(ds, QStringLiteral("sA+;sB"), QStringLiteral("sC+;sD"), QStringLiteral("iV+"));
    ASSERT_EQ(cross->RowLevels, 2);
    ASSERT_EQ(cross->ColumnLevels, 2);
    EXPECT_EQ(CrossDump(*cross, -1), (QStringList{
                                          "0|0|14|10|10|10|10|9",
                                          "0|0|13|8|13|13|13|13",
                                          "0|0|15|15|7|15|7|7",
                                          "12|12|·|·|·|·|·|·",
                                          "4|12|·|·|·|·|·|·",
                                          "12|10|·|·|·|·|·|·",
                                          "12|12|·|·|·|·|·|·",
                                          "14|10|·|·|·|·|·|·",
                                          "14|10|15|15|15|15|15|15",
                                      }));
    EXPECT_EQ(CrossDump(*cross, 0, 0, 0), (QStringList{
                                              "||     C|·|·|·|·|·",
                                              "·|·|c1|·|Totale|c2|Totale|Gran totale",
                                              "·|·|d1|d2|·|d1|·|·",
                                              "a1|b1|1|·|1|·|0|1",
                                              "·|b2|·|2|2|·|0|2",
                                              "Totale|·|1|2|3|0|0|3",
                                              "a2|b1|·|·|0|3|3|3",
                                              "Totale|·|0|0|0|3|3|3",
                                              "Gran totale|·|1|2|3|3|3|6",
                                          }));
}

TEST_F(CrossEngineTest, DataCaptionsColumn)
{
    auto* ds = CrossTable(&owner, QStringLiteral("cds"), {"sR", "sC", "iV"}, {{"a", "x", 1}});
    TfrCross cross(ds, QStringLiteral("sR"), QStringLiteral("sC"), QStringLiteral("iV+;iV+count"));
    cross.ShowDataCaptions = true;
    cross.DataCaptions = QStringLiteral("Somma\r\nConta");
    cross.Build();
    EXPECT_EQ(cross.RowLevels, 2);
    EXPECT_EQ(CrossDump(cross, 0, 2, 0), (QStringList{"a|Somma\r\nConta|1|1", "|Somma\r\nConta|1|1"}));
    EXPECT_EQ(CrossDump(cross, -1, 2, 0), (QStringList{"14|15|·|·", "14|15|15|15"}));
}

TEST_F(CrossEngineTest, EmptyDataSetAndMissingField)
{
    auto* empty = CrossTable(&owner, QStringLiteral("cds"), {"sR", "sC", "iV"}, {});
    auto cross = Built(empty, QStringLiteral("sR"), QStringLiteral("sC"), QStringLiteral("iV+"));
    EXPECT_EQ(cross->RowCount(), 0);
    EXPECT_EQ(cross->ColCount(), 0);
    EXPECT_EQ(cross->GetCellValueByIndex(0, 0, 0), VarNull());

    auto* ds = CrossTable(&owner, QStringLiteral("cds2"), {"sR", "sC", "iV"}, {{"a", "x", 1}});
    for (const char* cells : {"iV+;iNone+", "iV+"}) {
        const bool cellMissing = QByteArray(cells).contains("None");
        TfrCross c(ds, cellMissing ? QStringLiteral("sR") : QStringLiteral("sMissing"), QStringLiteral("sC"),
                   QString::fromLatin1(cells));
        try {
            c.Build();
            ADD_FAILURE() << "no error for " << cells;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      cellMissing ? QStringLiteral("Field 'iNone' not found") : QStringLiteral("Field 'sMissing' not found"));
        }
    }
}

TEST_F(CrossEngineTest, FortyRowFields)
{
    QStringList columns, names;
    QVariantList values;
    for (int i = 0; i < 40; ++i) {
        columns.append(QStringLiteral("s%1").arg(i));
        names.append(columns.last() + QStringLiteral("+"));
        values.append(QStringLiteral("v%1").arg(i));
    }
    columns << "sK" << "iV";
    QVariantList second = values;
    second[39] = QStringLiteral("w");
    values << "k" << 1;
    second << "k" << 2;
    auto* ds = CrossTable(&owner, QStringLiteral("cds"), columns, {values, second});
    auto cross = Built(ds, names.join(u';'), QStringLiteral("sK"), QStringLiteral("iV+"));
    EXPECT_EQ(cross->RowLevels, 40);
    // Two detail rows, 39 subtotal rows for the one group, the grand total.
    EXPECT_EQ(cross->RowCount(), 2 + 2 + 39 + 1);
    EXPECT_EQ(cross->GetCellValueByIndex(cross->RowCount() - 1, 40, 0).toInt(), 3);
}

TEST(QuickIntArray, ChecksAndGrows)
{
    TQuickIntArray a(2);
    EXPECT_EQ(a.Get(5), 0);
    EXPECT_EQ(a.Get(-1), 0);
    a.Set(5, 7);
    a.Set(-3, 1);
    EXPECT_EQ(a.Count(), 6);
    EXPECT_EQ(a.Get(5), 7);
}

TEST(TfrArrayTest, CellsByKeyAndPosition)
{
    TfrArray grid(2);
    auto key = [](double n) {
        TfrCrossKey k;
        k.Parts = {TfrCrossComponent{n, -1}};
        return k;
    };
    grid.SetCellValue(key(5), key(1), 1, 50);
    grid.SetCellValue(key(2), key(0), 0, 20);  // a new column sorts before the first one
    EXPECT_EQ(grid.ColumnNumber(0), 1);
    EXPECT_EQ(grid.ColumnNumber(1), 0);
    EXPECT_EQ(grid.GetCellValue(key(5), key(1), 1).toInt(), 50);
    EXPECT_EQ(grid.GetCellValueByIndex(0, 0, 0).toInt(), 20);
    EXPECT_TRUE(VarIsNull(grid.GetCellValueByIndex(0, 1, 0)));  // created Null with the row's list
    EXPECT_TRUE(VarIsNull(grid.GetCellValueByIndex(1, 0, 0)));  // the row's list stops short of column number 1
    EXPECT_TRUE(VarIsNull(grid.GetCellValueByIndex(-1, 0, 0)));
    EXPECT_TRUE(VarIsNull(grid.GetCellValueByIndex(1, 1, 2)));
    grid.SetCellByIndex(1, 0, {QVariant(8), QVariant(9)});
    EXPECT_EQ(grid.GetCellValueByIndex(1, 0, 1).toInt(), 9);
    grid.Clear();
    EXPECT_EQ(grid.RowCount(), 0);
}

}  // namespace

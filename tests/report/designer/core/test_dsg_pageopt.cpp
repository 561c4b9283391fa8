// The page options as the dialog shows them and writes them back: millimetres both ways, the custom paper, and
// entries that are not numbers refused one by one without touching the page.
#include "report/designer/core/FR_DsgPageOpt.h"

#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"

#include <gtest/gtest.h>

namespace {

// The page member is built before SetUp runs and destroyed after TearDown, so TfrPage is
// constructed and destroyed outside the span between frEngineStart and frEngineStop.
class DsgPageOptTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        // Margins and the column gap are held in report units, 3.6 to the millimetre: 36 shows as
        // 10, 45 as 12,5 and 9 as 2,5.
        page.LeftMargin = 36;
        page.TopMargin = 18;
        page.RightMargin = 45;
        page.BottomMargin = 0;
        page.ColumnGap = 9;
        page.Columns = 2;
        // The dialog shows the opposite of this flag: false here comes out as StretchToPrintArea
        // true, and StretchToPrintArea false is written back as UseMargins true.
        page.UseMargins = false;
        page.PrintToPrevPage = true;
    }
    void TearDown() override
    {
        frClearRegistries();
        frEngineStop();
    }
    TfrPage page;
};

TEST_F(DsgPageOptTest, FilledInMillimetres)
{
    TfrPageOptValues v;
    // The unlimited height goes in as an argument of its own and not as a page field;
    // frPageOptApply likewise hands it back through a separate reference.
    frPageOptFill(page, true, v);
    EXPECT_EQ(v.Left, QStringLiteral("10"));
    EXPECT_EQ(v.Top, QStringLiteral("5"));
    EXPECT_EQ(v.Right, QStringLiteral("12,5"));
    EXPECT_EQ(v.Bottom, QStringLiteral("0"));
    EXPECT_EQ(v.ColumnGap, QStringLiteral("2,5"));
    EXPECT_EQ(v.Columns, QStringLiteral("2"));
    EXPECT_TRUE(v.StretchToPrintArea);
    EXPECT_TRUE(v.PrintToPrevPage);
    EXPECT_TRUE(v.UnlimitedHeight);
    EXPECT_TRUE(v.Width.isEmpty()) << "only the custom paper shows its size";
    // With the custom paper the size is held in tenths of a millimetre, so 1005 shows as 100,5.
    page.pgSize = 256;
    page.pgWidth = 1005;
    page.pgHeight = 1483;
    frPageOptFill(page, false, v);
    EXPECT_EQ(v.Width, QStringLiteral("100,5"));
    EXPECT_EQ(v.Height, QStringLiteral("148,3"));
}

TEST_F(DsgPageOptTest, AppliedBackInReportUnits)
{
    TfrPageOptValues v;
    frPageOptFill(page, false, v);
    v.Left = QStringLiteral("20");
    // A point is read as well as the comma that frPageOptFill writes, and blanks around a number
    // are dropped: 7.5 * 3.6 gives 27.
    v.Top = QStringLiteral("7.5");
    v.Right = QStringLiteral(" 1,1 ");
    v.ColumnGap = QStringLiteral("0");
    v.Columns = QStringLiteral("0");
    v.StretchToPrintArea = false;
    v.UnlimitedHeight = true;
    v.Landscape = true;
    v.PaperSize = 256;
    v.Width = QStringLiteral("100,55");
    v.Height = QStringLiteral("200");
    bool unlimited = false;
    // Starts non-empty so that the check below sees whether success clears it.
    QString wrong = QStringLiteral("x");
    ASSERT_TRUE(frPageOptApply(page, v, unlimited, wrong));
    EXPECT_TRUE(wrong.isEmpty());
    EXPECT_EQ(page.LeftMargin, 72);
    EXPECT_EQ(page.TopMargin, 27);
    EXPECT_EQ(page.RightMargin, 4);  // 3.96 rounded
    EXPECT_EQ(page.ColumnGap, 0);
    EXPECT_EQ(page.Columns, 0);
    EXPECT_TRUE(page.UseMargins);
    EXPECT_TRUE(unlimited);
    EXPECT_EQ(page.pgOr, 1);
    EXPECT_EQ(page.pgSize, 256);
    EXPECT_EQ(page.pgWidth, 1006);  // 1005.5 to even
    EXPECT_EQ(page.pgHeight, 2000);
}

// what becomes the gtest name of the case unchanged, so it must be unique and made of letters,
// digits or underscores; field is the edit name expected back in wrong.
struct WrongCase {
    const char* what;
    const char* field;
};

class DsgPageOptWrongTest : public DsgPageOptTest, public testing::WithParamInterface<WrongCase> {};

TEST_P(DsgPageOptWrongTest, NamesTheFieldAndChangesNothing)
{
    const WrongCase& c = GetParam();
    TfrPageOptValues v;
    frPageOptFill(page, false, v);
    // The page is not on custom paper, so the fill leaves Width and Height empty. They get numbers
    // here so that the text spoilt below is the one entry that is not a number.
    v.PaperSize = 256;
    v.Width = QStringLiteral("210");
    v.Height = QStringLiteral("297");
    // Valid changes beside the bad entry: if fields were written as they are read, some of these
    // would show on the page. A left margin of 30, for example, would become 108 units.
    v.Left = QStringLiteral("30");
    v.Landscape = true;
    v.PrintToPrevPage = false;
    const std::pair<const char*, QString*> fields[] = {{"E1", &v.Width}, {"E2", &v.Height}, {"E3", &v.Left},
                                                        {"E4", &v.Top},  {"E5", &v.Right},  {"E6", &v.Bottom},
                                                        {"E7", &v.ColumnGap}, {"Edit1", &v.Columns}};
    for (const auto& [name, text] : fields)
        if (QLatin1String(name) == QLatin1String(c.field))
            *text = QStringLiteral("dieci");
    bool unlimited = false;
    QString wrong;
    EXPECT_FALSE(frPageOptApply(page, v, unlimited, wrong));
    EXPECT_EQ(wrong, QLatin1String(c.field));
    EXPECT_EQ(page.LeftMargin, 36);
    EXPECT_EQ(page.RightMargin, 45);
    EXPECT_EQ(page.ColumnGap, 9);
    EXPECT_EQ(page.Columns, 2);
    // The fixture does not set pgSize and pgOr; 9 and 0 are the page's own starting values,
    // against the 256 and the landscape asked for.
    EXPECT_EQ(page.pgSize, 9);
    EXPECT_EQ(page.pgOr, 0);
    EXPECT_TRUE(page.PrintToPrevPage);
    EXPECT_FALSE(unlimited);
}

INSTANTIATE_TEST_SUITE_P(Fields, DsgPageOptWrongTest,
                         testing::Values(WrongCase{"Width", "E1"}, WrongCase{"Height", "E2"},
                                         WrongCase{"Left", "E3"}, WrongCase{"Bottom", "E6"},
                                         WrongCase{"Gap", "E7"}, WrongCase{"Columns", "Edit1"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace

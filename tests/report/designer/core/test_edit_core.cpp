// What the object editors compute: default scripts in both editors, compile errors read for their place, band
// data-source texts and the column band's pairs, the band types offered, highlight and restriction bits.
#include "report/designer/core/FR_EditCore.h"
#include "report/engine/core/FR_ClassReport.h"

#include <gtest/gtest.h>

namespace {

TEST(EditCoreTest, DefaultScriptTestsOfBothEditors)
{
    // highlighted is the answer expected of frIsDefaultScriptText for the joined text, plain that
    // of frIsDefaultScriptLines for the list.
    struct Case {
        QStringList lines;
        bool highlighted, plain;
    };
    // The text test ignores case, blanks and line breaks, and takes an empty script too. The line
    // test wants three lines reading begin, nothing and end in lower case and forgives blanks
    // around them, so a second empty line in the middle fails it.
    const Case cases[] = {
        {frDefaultScript(), true, true},
        {{QStringLiteral("  begin "), QString(), QStringLiteral("end")}, true, true},
        {{QStringLiteral("BEGIN END")}, true, false},  // one line, upper case: only the highlighting editor's default
        {{QStringLiteral("Begin"), QString(), QStringLiteral("End")}, true, false},
        {{QString()}, true, false},
        {{QStringLiteral("begin"), QStringLiteral("x := 1;"), QStringLiteral("end")}, false, false},
        {{QStringLiteral("begin"), QString(), QString(), QStringLiteral("end")}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frIsDefaultScriptText(c.lines.join(u'\n')), c.highlighted) << c.lines.join(u'|').toStdString();
        EXPECT_EQ(frIsDefaultScriptLines(c.lines), c.plain) << c.lines.join(u'|').toStdString();
    }
    // The middle line holds two blanks; the first case above shows that both tests still take it
    // for the default.
    EXPECT_EQ(frDefaultScript(), (QStringList{QStringLiteral("begin"), QStringLiteral("  "), QStringLiteral("end")}));
}

TEST(EditCoreTest, CompileErrorPlace)
{
    // The numbers after the word Line are the line and then the column. A message without them
    // falls back to 1/1.
    const std::tuple<const char*, int, int> cases[] = {
        {"Line 3/7: Manca ';'", 3, 7},
        {"Line 12/1: Identificatore sconosciuto", 12, 1},
        {"Errore di sintassi", 1, 1},
        {"Line x/y: strano", 1, 1},
    };
    for (const auto& [text, line, column] : cases) {
        // Zeros, so that the 1/1 of the fallback has to be written by the function.
        int l = 0, c = 0;
        frParseScriptError(QString::fromUtf8(text), l, c);
        EXPECT_EQ(l, line) << text;
        EXPECT_EQ(c, column) << text;
    }
}

TEST(EditCoreTest, VirtualSourceTexts)
{
    // A virtual source is a whole number from 1 up, written in digits alone and without a leading
    // zero, so 05 and 2a are refused.
    EXPECT_TRUE(frIsVirtualSourceText(QStringLiteral("25")));
    EXPECT_TRUE(frIsVirtualSourceText(QStringLiteral("1")));
    EXPECT_FALSE(frIsVirtualSourceText(QStringLiteral("0")));
    EXPECT_FALSE(frIsVirtualSourceText(QStringLiteral("05")));
    EXPECT_FALSE(frIsVirtualSourceText(QString()));
    EXPECT_FALSE(frIsVirtualSourceText(QStringLiteral("frDBDataSet1")));
    EXPECT_FALSE(frIsVirtualSourceText(QStringLiteral("2a")));
}

TEST(EditCoreTest, CrossBandPairs)
{
    const QString text = QStringLiteral("MasterData1=Customers;Data1=5;");
    // The pair's name is matched whole: Data1 does not take MasterData1's source.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"MasterData1=Customers;Data1=5;", "MasterData1", "Customers"},
        {"MasterData1=Customers;Data1=5;", "Data1", "5"},
        {"MasterData1=Customers;Data1=5;", "data1", "5"},
        {"MasterData1=Customers;Data1=5", "Data1", "5"},
        {"MasterData1=Customers;Data1=5;", "DetailData1", "0"},
        {"Customers", "DetailData1", "Customers"},
        {"", "DetailData1", ""},
    };
    for (const auto& [source, band, value] : cases)
        EXPECT_EQ(frCrossSourceOf(QString::fromUtf8(source), QString::fromUtf8(band)), QString::fromUtf8(value))
            << source << " " << band;
    // Taking the pairs apart and joining them again must give the same text, in the same order and
    // with a semicolon after the last pair too.
    const TfrCrossPairs pairs = {{QStringLiteral("MasterData1"), frCrossSourceOf(text, QStringLiteral("MasterData1"))},
                                 {QStringLiteral("Data1"), frCrossSourceOf(text, QStringLiteral("Data1"))}};
    EXPECT_EQ(frCrossSourceText(pairs), text);
}

TEST(EditCoreTest, BandsTheColumnEditorLists)
{
    for (int type = frbtReportTitle; type < frbtNone; ++type) {
        // The comparison leans on the order of the band constants: it takes in the types from
        // frbtReportTitle up to the page footer, so a type inserted among them changes what is
        // expected here.
        const bool excluded = type <= frbtPageFooter || type == frbtPage || frIsCrossBandType(type);
        EXPECT_EQ(frCrossEditorListsBand(type), !excluded) << type;
    }
}

TEST(EditCoreTest, BandTypesOffered)
{
    for (int type = frbtReportTitle; type < frbtNone; ++type) {
        // What stays on offer when the second argument of frBandTypeOffered is true; with both
        // arguments false no type is held back.
        const bool repeatable = (type >= frbtMasterHeader && type <= frbtSubDetailFooter) ||
                                type == frbtGroupHeader || type == frbtGroupFooter || type == frbtChild;
        // What the third argument takes away. The two conditions are not opposites: a group footer
        // is offered under the second argument but not under the third.
        const bool subreportOff = type <= frbtPageFooter || (type >= frbtColumnHeader && type <= frbtGroupFooter);
        EXPECT_TRUE(frBandTypeOffered(type, false, false)) << type;
        EXPECT_EQ(frBandTypeOffered(type, true, false), repeatable) << type;
        EXPECT_EQ(frBandTypeOffered(type, false, true), !subreportOff) << type;
    }
}

TEST(EditCoreTest, HighlightAndRestrictionBits)
{
    // The arguments are worth 2, 1 and 4 in that order, which makes 7 together.
    EXPECT_EQ(frHighlightStyle(true, false, false), 2);
    EXPECT_EQ(frHighlightStyle(false, true, false), 1);
    EXPECT_EQ(frHighlightStyle(true, true, true), 7);
    // Place i in the list becomes bit i: places 0, 2 and 6 give 1 + 4 + 64, which is 0x45.
    EXPECT_EQ(frRestrictionBits({true, false, true, false, false, false, true}), 0x45);
    EXPECT_EQ(frRestrictionBits({}), 0);
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(frRestrictionChecked(0x7F, i));
        EXPECT_EQ(frRestrictionChecked(0x45, i), i == 0 || i == 2 || i == 6);
    }
    // The restrictions are numbered 0 to 6; number 7 answers false even though bit 7 is set in
    // 0xFF.
    EXPECT_FALSE(frRestrictionChecked(0xFF, 7));
}

}  // namespace

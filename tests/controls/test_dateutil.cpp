/*
 * Checks how typed text becomes a date and how the short date format shapes the input formats and
 * masks. The tests go from the calendar limits and year widening, through parsing by numbers and
 * by mask positions, to the conversions that report failure by result, fallback value or
 * exception. Some of them write the shared CenturyWindow or FormatSettings() just before the calls
 * that depend on it. Several expected years rest on the current year being 2026.
 */
#include "controls/DateUtil.h"
#include "platform/Exceptions.h"
#include "tests/controls/ControlsFixture.h"

#include <gtest/gtest.h>

namespace {

using DateUtilTest = ControlsTest;

TEST_F(DateUtilTest, CalendarRules)
{
    // 1900 has no 29 February because a century year is a leap year only when 400 divides it, as
    // it does 2000.
    EXPECT_EQ(MonthLength(1900, 2), 28);
    EXPECT_EQ(MonthLength(2000, 2), 29);
    EXPECT_EQ(MonthLength(2024, 2), 29);
    EXPECT_EQ(MonthLength(2026, 4), 30);
    EXPECT_TRUE(DatePartsValid(1, 1, 1));
    EXPECT_TRUE(DatePartsValid(9999, 12, 31));
    EXPECT_FALSE(DatePartsValid(0, 1, 1));
    EXPECT_FALSE(DatePartsValid(10000, 1, 1));
    EXPECT_FALSE(DatePartsValid(2026, 13, 1));
    EXPECT_FALSE(DatePartsValid(2026, 2, 29));
    EXPECT_TRUE(DateValueValid(EncodeDate(2026, 5, 1)));
    EXPECT_FALSE(DateValueValid(1.0e12));
    // Later cases lean on this year: "3/4" without a year must give 2026, and the two-digit window
    // is counted back from it.
    EXPECT_EQ(LocalYear(), 2026);
}

TEST_F(DateUtilTest, TwoDigitYearWindow)
{
    struct Case {
        int window;
        int year;
        int widened;
    };
    // A nonzero window starts that many years before the current one and spans a hundred years.
    // With 60 it runs from 1966 to 2065, so 65 gives 2065 and 66 gives 1966. Window 0 does not
    // slide: 0 to 99 stay in the current century. Years from 100 up pass through unchanged.
    const Case cases[] = {
        {60, 65, 2065}, {60, 66, 1966}, {60, 0, 2000}, {60, 99, 1999},
        {90, 35, 2035}, {90, 36, 1936}, {90, 99, 1999},
        {0, 99, 2099}, {0, 0, 2000},
        {60, 100, 100}, {90, 2026, 2026},
    };
    for (const Case& c : cases) {
        CenturyWindow = static_cast<quint8>(c.window);
        EXPECT_EQ(WidenYear(c.year), c.widened) << "window " << c.window << " year " << c.year;
    }
}

TEST_F(DateUtilTest, FieldOrderOfFormats)
{
    struct Case {
        const char* format;
        DateFieldOrder order;
    };
    // Letter case does not matter, and a leading "e" counts as a year field. A format with no
    // known field letter, or an empty one, falls back to day, month, year.
    const Case cases[] = {
        {"DD/MM/YYYY", DayMonthYear}, {"dd/mm/yyyy", DayMonthYear}, {"MM/DD/YY", MonthDayYear},
        {"yyyy-mm-dd", YearMonthDay}, {"ee/mm/dd", YearMonthDay},   {"x/z", DayMonthYear},
        {"", DayMonthYear},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateOrderOf(QString::fromLatin1(c.format)), c.order) << c.format;
}

TEST_F(DateUtilTest, NumericDates)
{
    struct Case {
        const char* text;
        const char* format;
        bool ok;
        int year, month, day;
    };
    // With two numbers the year is the current one and the format only decides which is the day,
    // so "4/3" under YYYY/MM/DD is 3 April. A separator after a full date is accepted, but after
    // two numbers it calls for a year, so "3/4/" fails.
    const Case cases[] = {
        {"3/4", "DD/MM/YYYY", true, 2026, 4, 3},
        {"03/04/2026 ", "DD/MM/YYYY", true, 2026, 4, 3},
        {"03/04/2026/", "DD/MM/YYYY", true, 2026, 4, 3},
        {" 3 / 4 / 26", "DD/MM/YYYY", true, 2026, 4, 3},
        {"3/4/", "DD/MM/YYYY", false, 0, 0, 0},
        {"3/4/x", "DD/MM/YYYY", false, 0, 0, 0},
        {"4/3", "YYYY/MM/DD", true, 2026, 4, 3},
        {"4/3", "MM/DD/YYYY", true, 2026, 4, 3},
        {"2026/4/3", "YYYY/MM/DD", true, 2026, 4, 3},
        {"12345/1/1", "YYYY/MM/DD", false, 0, 0, 0},
        // Digits a field does not take make the text no date, never another one.
        {"05/03/20261", "DD/MM/YYYY", false, 0, 0, 0},
        {"05/03/202614", "DD/MM/YYYY", false, 0, 0, 0},
        {"01/01/10000", "DD/MM/YYYY", false, 0, 0, 0},
        {"05/03/2026 14", "DD/MM/YYYY", false, 0, 0, 0},
        {"10000/1/1", "YYYY/MM/DD", false, 0, 0, 0},
        // Leading zeros are no digits beyond: the year is still 2026.
        {"05/03/02026", "DD/MM/YYYY", true, 2026, 3, 5},
        {"31/4/2026", "DD/MM/YYYY", false, 0, 0, 0},
        {"3/4/2026 x", "DD/MM/YYYY", false, 0, 0, 0},
        {"", "DD/MM/YYYY", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Positions count from 1, so parsing starts at the first character.
        int pos = 1, y = -1, m = -1, d = -1;
        const bool ok = ParseNumericDate(QString::fromLatin1(c.text), QString::fromLatin1(c.format), pos, y, m, d);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The parts are compared only after a success; the zeros in the failing rows are
        // placeholders.
        if (ok && c.ok) {
            EXPECT_EQ(y, c.year) << c.text;
            EXPECT_EQ(m, c.month) << c.text;
            EXPECT_EQ(d, c.day) << c.text;
        }
    }
}

TEST_F(DateUtilTest, ItalianMonthNames)
{
    // The second argument is how many characters to compare, ignoring case. The first match in
    // calendar order wins, and 0 means no month, also for a length of zero.
    EXPECT_EQ(MonthByName(QStringLiteral("mag"), 3), 5);
    EXPECT_EQ(MonthByName(QStringLiteral("MAGGIO"), 6), 5);
    EXPECT_EQ(MonthByName(QStringLiteral("ma"), 2), 3);  // marzo comes before maggio
    EXPECT_EQ(MonthByName(QStringLiteral("dic"), 3), 12);
    EXPECT_EQ(MonthByName(QStringLiteral("xyz"), 3), 0);
    EXPECT_EQ(MonthByName(QString(), 0), 0);
}

TEST_F(DateUtilTest, MaskedTextByFieldPositions)
{
    struct Case {
        const char* format;
        const char* text;
        bool ok;
        int year, month, day;
    };
    // Text no longer than the format is cut at the positions of the format letters. "12/05/2030"
    // under DD/MM/YY has to leave that path, since positions 7 and 8 hold only "20" and would lose
    // the 30. The blank in "ma " is dropped before the name is looked up, which gives March.
    const Case cases[] = {
        {"DD-MMM-YYYY", "01-mag-2026", true, 2026, 5, 1},
        {"DD-MMM-YYYY", "01-ma -2026", true, 2026, 3, 1},
        {"DD/MM/YYYY", "12/05/2026", true, 2026, 5, 12},
        {"DD/MM/YY", "12/05/26", true, 2026, 5, 12},
        {"DD/MM/YY", "12/05/70", true, 1970, 5, 12},
        {"MM/DD/YYYY", "05/12/2026", true, 2026, 5, 12},
        {"YYYY/MM/DD", "2026/05/12", true, 2026, 5, 12},
        // A blank year is the current year, as for a date typed with day and month only.
        {"DD/MM/YYYY", "12/05/    ", true, 2026, 5, 12},
        {"DD/MM/YY", "12/05/  ", true, 2026, 5, 12},
        // Longer than the format: read as numbers.
        {"DD/MM/YY", "12/05/2030", true, 2030, 5, 12},
        {"DD/MM/YYYY", "  /  /    ", false, 0, 0, 0},
        {"DD/MM/YYYY", "12/05/2x  ", false, 0, 0, 0},  // an unreadable year is no year of 1999
        {"DD/MM/YYYY", "31/02/2026", false, 0, 0, 0},
        {"DD-MMM-YYYY", "01-xyz-2026", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int d = 0, m = 0, y = 0;
        const bool ok = ParseDateByFormat(QString::fromLatin1(c.format), QString::fromLatin1(c.text), d, m, y);
        EXPECT_EQ(ok, c.ok) << c.format << " " << c.text;
        if (ok && c.ok) {
            EXPECT_EQ(y, c.year) << c.text;
            EXPECT_EQ(m, c.month) << c.text;
            EXPECT_EQ(d, c.day) << c.text;
        }
    }
    // A window starting in 1936 must not affect a blank year, which still becomes 2026.
    CenturyWindow = 90;
    int d = 0, m = 0, y = 0;
    ASSERT_TRUE(ParseDateByFormat(QStringLiteral("DD/MM/YYYY"), QStringLiteral("12/05/    "), d, m, y));
    EXPECT_EQ(y, 2026);
}

TEST_F(DateUtilTest, MaskFieldDefaultsAndBlanks)
{
    const QString format = QStringLiteral("DD/MM/YYYY");
    // The fourth argument is the least run of the letter to look for, and the fifth is the result
    // when there is no such run or the text is longer than the format.
    EXPECT_EQ(MaskField(format, QStringLiteral("  /05/2026"), u'D', 1, 1, -1), -1);
    // Unreadable characters give -1 whatever the last argument is, here -7.
    EXPECT_EQ(MaskField(format, QStringLiteral("1x/05/2026"), u'D', 1, 1, -7), -1);
    EXPECT_EQ(MaskField(format, QStringLiteral("12/05/2026"), u'd', 1, 1, -1), 12);
    EXPECT_EQ(MaskField(format, QStringLiteral("12/05/2026"), u'M', 3, 0, -1), 0);  // no MMM in the format
    EXPECT_EQ(MaskField(format, QStringLiteral("12/05/2026 "), u'D', 1, 42, -1), 42);  // longer than the format
}

TEST_F(DateUtilTest, TextToDateConversions)
{
    const QString format = QStringLiteral("DD/MM/YYYY");
    // Starts at -1 so that the check below proves empty text really writes EmptyDate.
    TDateTime value = -1;
    EXPECT_TRUE(TryTextToDate(format, QString(), value));
    EXPECT_EQ(value, EmptyDate);
    EXPECT_TRUE(TryTextToDate(format, QStringLiteral("01/05/2026"), value));
    EXPECT_EQ(value, EncodeDate(2026, 5, 1));
    EXPECT_FALSE(TryTextToDate(format, QStringLiteral("32/05/2026"), value));
    for (const char* text : {"05/03/20261", "01/01/10000", "05/03/202614"})
        EXPECT_FALSE(TryTextToDate(format, QString::fromLatin1(text), value)) << text;

    // The fallback loses its time part, so 2.75 comes back as 2.0. Empty text is a valid empty
    // date and does not use the fallback.
    EXPECT_EQ(DateFromTextDef(format, QStringLiteral("nonsense"), 2.75), 2.0);
    EXPECT_EQ(DateFromTextDef(format, QString(), 2.75), EmptyDate);
    try {
        DateFromText(format, QStringLiteral("99/99"));
        // Without this the test would pass silently if the call returned normally.
        ADD_FAILURE() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("''99/99'' is not a valid date"));
    }
}

TEST_F(DateUtilTest, StandardFormatsAndMasksFollowTheShortDateFormat)
{
    struct Case {
        const char* shortFormat;
        const char* four;
        const char* two;
        const char* mask4;
        const char* mask2;
    };
    // Only the field order comes from the short format; widths and separators are fixed, so
    // "M/d/yyyy" gives "MM/DD/YYYY" and dashes become slashes. The two-digit masks are all alike
    // because each field then has two places.
    const Case cases[] = {
        {"dd/MM/yyyy", "DD/MM/YYYY", "DD/MM/YY", "!99/99/9999;1; ", "!99/99/99;1; "},
        {"M/d/yyyy", "MM/DD/YYYY", "MM/DD/YY", "!99/99/9999;1; ", "!99/99/99;1; "},
        {"yyyy-MM-dd", "YYYY/MM/DD", "YY/MM/DD", "!9999/99/99;1; ", "!99/99/99;1; "},
    };
    for (const Case& c : cases) {
        FormatSettings().ShortDateFormat = QString::fromLatin1(c.shortFormat);
        EXPECT_EQ(StandardDateFormat(true), QString::fromLatin1(c.four)) << c.shortFormat;
        EXPECT_EQ(StandardDateFormat(false), QString::fromLatin1(c.two)) << c.shortFormat;
        EXPECT_EQ(StandardDateMask(u' ', true), QString::fromLatin1(c.mask4)) << c.shortFormat;
        EXPECT_EQ(StandardDateMask(u' ', false), QString::fromLatin1(c.mask2)) << c.shortFormat;
    }
    // The blank character passed in ends up as the last part of the mask.
    EXPECT_EQ(StandardDateMask(u'_', false), QStringLiteral("!99/99/99;1;_"));
}

}  // namespace

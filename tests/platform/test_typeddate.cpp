// Dates as people type or paste them into a date field: the parts in the settings' order, with or without the
// separator, one- or two-digit days and months, four- or two-digit years; a day the calendar lacks told apart from
// a text that is no date; nothing taken from the clock but the century of a two-digit year.
#include "platform/Clock.h"
#include "platform/TypedDate.h"

#include <gtest/gtest.h>

namespace {

class TypedDateTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::Set(QDateTime(QDate(2026, 6, 15), QTime(10, 30))); }
    void TearDown() override { Clock::Reset(); }
};

TEST_F(TypedDateTest, ItalianOrderWithAndWithoutSeparators)
{
    const TFormatSettings fs = TFormatSettings::Italian();
    struct Case {
        const char* text;
        TTypedDate::Kind kind;
        int y, m, d;  // for Date
    };
    const Case cases[] = {
        {"20/06/2026", TTypedDate::Date, 2026, 6, 20},
        {"5/3/2026", TTypedDate::Date, 2026, 3, 5},
        {" 05 / 3 /1999 ", TTypedDate::Date, 1999, 3, 5},
        {"31/12/9999", TTypedDate::Date, 9999, 12, 31},
        {"20062026", TTypedDate::Date, 2026, 6, 20},
        // Two-digit years widen by the settings' window (50 years back from 2026).
        {"5/3/26", TTypedDate::Date, 2026, 3, 5},
        {"1/1/77", TTypedDate::Date, 1977, 1, 1},
        {"311299", TTypedDate::Date, 1999, 12, 31},
        // Days the calendar lacks: said so, never moved to another day.
        {"29/02/2025", TTypedDate::NoSuchDay, 0, 0, 0},
        {"31/04/2026", TTypedDate::NoSuchDay, 0, 0, 0},
        {"00/00/2026", TTypedDate::NoSuchDay, 0, 0, 0},
        {"15/13/2026", TTypedDate::NoSuchDay, 0, 0, 0},
        {"29022025", TTypedDate::NoSuchDay, 0, 0, 0},
        // A part left out is not taken from the clock; a part split or too long is no part.
        {"15/3", TTypedDate::NotADate, 0, 0, 0},
        {"15", TTypedDate::NotADate, 0, 0, 0},
        {"05/03/20 25", TTypedDate::NotADate, 0, 0, 0},
        {"05/03/202", TTypedDate::NotADate, 0, 0, 0},
        {"05/03/20255", TTypedDate::NotADate, 0, 0, 0},
        {"005/03/2025", TTypedDate::NotADate, 0, 0, 0},
        {"5032026", TTypedDate::NotADate, 0, 0, 0},
        {"05/03/2025/", TTypedDate::NotADate, 0, 0, 0},
        {"05-03-2025", TTypedDate::NotADate, 0, 0, 0},
        {"15/3/20x", TTypedDate::NotADate, 0, 0, 0},
        {"  ", TTypedDate::Empty, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TTypedDate typed = TTypedDate::Read(QString::fromLatin1(c.text), fs);
        EXPECT_EQ(typed.kind(), c.kind);
        if (c.kind == TTypedDate::Date) {
            EXPECT_EQ(typed.Value(), EncodeDate(c.y, c.m, c.d));
        }
        EXPECT_EQ(typed.Refusal(fs).isEmpty(), c.kind == TTypedDate::Date);
    }
}

TEST_F(TypedDateTest, OtherOrdersAndSeparatorsFollowTheSettings)
{
    TFormatSettings us = TFormatSettings::Italian();
    us.ShortDateFormat = QStringLiteral("M/d/yyyy");
    EXPECT_EQ(TTypedDate::Read(QStringLiteral("3/5/2026"), us).Value(), EncodeDate(2026, 3, 5));
    EXPECT_EQ(TTypedDate::Read(QStringLiteral("03052026"), us).Value(), EncodeDate(2026, 3, 5));
    EXPECT_EQ(TTypedDate::Pattern(us), QStringLiteral("mm/gg/aaaa"));
    TFormatSettings iso = TFormatSettings::Italian();
    iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    iso.DateSeparator = u'-';
    EXPECT_EQ(TTypedDate::Read(QStringLiteral("2026-3-5"), iso).Value(), EncodeDate(2026, 3, 5));
    EXPECT_EQ(TTypedDate::Read(QStringLiteral("20260305"), iso).Value(), EncodeDate(2026, 3, 5));
    EXPECT_EQ(TTypedDate::Read(QStringLiteral("2026/3/5"), iso).kind(), TTypedDate::NotADate);
    EXPECT_EQ(TTypedDate::StandardFormat(iso), QStringLiteral("yyyy/mm/dd"));
}

TEST_F(TypedDateTest, RefusalsSayWhatIsWrongInItalian)
{
    const TFormatSettings fs = TFormatSettings::Italian();
    EXPECT_EQ(TTypedDate::Read(QStringLiteral(" 29/02/2025"), fs).Refusal(fs),
              QStringLiteral("La data 29/02/2025 non esiste."));
    EXPECT_EQ(TTypedDate::Read(QStringLiteral("15/3"), fs).Refusal(fs),
              QStringLiteral("\u00AB15/3\u00BB non è una data: scrivere giorno, mese e anno (gg/mm/aaaa)."));
    EXPECT_EQ(TTypedDate::Read(QString(), fs).Refusal(fs), QStringLiteral("Inserire una data (gg/mm/aaaa)."));
}

}  // namespace

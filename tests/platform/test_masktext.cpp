// Edit masks: the formatter that lays a value out without an edit, and the parsed mask the masked edit uses.
#include "platform/FormatSettings.h"
#include "platform/MaskText.h"

#include <gtest/gtest.h>

TEST(MaskText, LaysValuesOutInMasks)
{
    ResetFormatSettings();
    struct Case {
        const char* mask;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        // Literals not kept in the value: the value fills the input places in order.
        {"000-000;0; ", "123456", "123-456"},
        {"(999) 000-0000;0; ", "0551234567", "(055) 123-4567"},
        {"00/00/0000;0; ", "15111998", "15/11/1998"},
        {"00:00;0; ", "0930", "09:30"},
        // A short value leaves blanks; refused characters show blank too.
        {"000-000;0; ", "12", "12 -   "},
        {"000-000;0;_", "1a3456", "1_3-456"},
        // Letter case from ">" and "<", and "<>" ends it.
        {">LL<ll<>L;0; ", "abCDe", "ABcde"},
        // Escaped mask characters and "_" are literals.
        {"\\L-00_0;0; ", "123", "L-12 3"},
        // "!" lays a shorter value out right-aligned.
        {"!999-99;0; ", "123", "  1-23"},
        // The value carries the literals in their places.
        {"000-000;1;_", "123-456", "123-456"},
        {"000-000", "12x-4", "12_-4__"},
        // No mask: the value itself.
        {"", "abc", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMaskText(QString::fromUtf8(c.mask), QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
            << c.mask << " / " << c.value;
}

// The parsed mask the masked edit types through.
TEST(EditMask, SectionsAndPlaces)
{
    struct Case {
        const char* mask;
        int length;
        bool save;
        char16_t blank;
        const char* empty;  // the edit text of an empty text
    };
    const Case cases[] = {
        {"!99/99/9999;1;_", 10, true, u'_', "__/__/____"},
        {"!99/99/9999;1; ", 10, true, u' ', "  /  /    "},
        {"000-000;0;*", 7, false, u'*', "***-***"},
        {"LL\\;00", 5, true, u'_', "__;__"},  // an escaped separator is a literal
        {">LL<ll", 4, true, u'_', "____"},
        {"99:99", 5, true, u'_', "__:__"},
        {"AAA", 3, true, u'_', "___"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const TEditMask mask{QString::fromUtf8(c.mask)};
        EXPECT_EQ(mask.Length(), c.length);
        EXPECT_EQ(mask.SaveLiterals(), c.save);
        EXPECT_EQ(mask.Blank(), QChar(c.blank));
        EXPECT_EQ(mask.EditTextOf(QString()), QString::fromUtf8(c.empty));
    }
}

TEST(EditMask, SeparatorsComeFromTheFormatSettings)
{
    FormatSettings().DateSeparator = u'-';
    FormatSettings().TimeSeparator = u'.';
    EXPECT_EQ(TEditMask(QStringLiteral("99/99 99:99")).EditTextOf(QString()), QStringLiteral("__-__ __.__"));
    ResetFormatSettings();
}

TEST(EditMask, WhatEachPlaceTakes)
{
    const TEditMask mask(QStringLiteral("L0A#C>l<l"));
    struct Case {
        int place;
        char16_t in;
        char16_t out;  // 0: refused
    };
    const Case cases[] = {
        {0, u'a', u'a'}, {0, u'1', 0},   {0, u'è', u'è'},  // letters
        {1, u'7', u'7'}, {1, u'x', 0},                    // digits
        {2, u'x', u'x'}, {2, u'5', u'5'}, {2, u'-', 0},  // letters or digits
        {3, u'+', u'+'}, {3, u'-', u'-'}, {3, u'3', u'3'}, {3, u'x', 0},
        {4, u'%', u'%'}, {4, u' ', u' '},
        {5, u'b', u'B'},  // upper case from ">"
        {6, u'Q', u'q'},  // lower case from "<"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(mask.Accept(c.place, QChar(c.in)), c.out ? QChar(c.out) : QChar());
    }
}

TEST(EditMask, TextAndEditTextBothWays)
{
    const TEditMask saved(QStringLiteral("!99/99/9999;1;_"));
    EXPECT_EQ(saved.EditTextOf(QStringLiteral("15/06/2026")), QStringLiteral("15/06/2026"));
    EXPECT_EQ(saved.TextOf(QStringLiteral("15/06/2026")), QStringLiteral("15/06/2026"));
    EXPECT_EQ(saved.TextOf(QStringLiteral("__/__/____")), QStringLiteral("  /  /    "));
    EXPECT_EQ(saved.EditTextOf(QStringLiteral("1x/06")), QStringLiteral("1_/06/____"));  // refused characters stay blank

    const TEditMask bare(QStringLiteral("000-000;0;_"));
    EXPECT_EQ(bare.EditTextOf(QStringLiteral("123456")), QStringLiteral("123-456"));
    EXPECT_EQ(bare.TextOf(QStringLiteral("123-4__")), QStringLiteral("1234  "));

    // "!" lays a shorter text out from the right.
    EXPECT_EQ(TEditMask(QStringLiteral("!9999;0;_")).EditTextOf(QStringLiteral("42")), QStringLiteral("__42"));
    EXPECT_EQ(TEditMask(QStringLiteral("9999;0;_")).EditTextOf(QStringLiteral("42")), QStringLiteral("42__"));
}

TEST(EditMask, MissingRequiredPlaces)
{
    const TEditMask mask(QStringLiteral("00/99;1;_"));
    EXPECT_EQ(mask.FirstMissing(QStringLiteral("12/__")), -1);
    EXPECT_EQ(mask.FirstMissing(QStringLiteral("1_/34")), 1);
    EXPECT_EQ(mask.NextInput(2), 3);
    EXPECT_EQ(mask.PreviousInput(3), 1);
    EXPECT_EQ(mask.NextInput(5), -1);
}

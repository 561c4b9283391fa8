// The edit-mask formatter: a value laid out in a mask without an edit.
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

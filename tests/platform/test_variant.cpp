/*
 * Pins down how the platform's variant functions classify, convert and compare values held in a
 * QVariant. Small helpers build text and Currency values and turn a raised cast error into its
 * message, so that most tests can run a table of inputs against expected codes, texts or numbers.
 * The expected texts use a comma for decimals and day/month/year dates, so the results depend on
 * format settings of that shape. The tests share no changing state and can run in whatever order.
 */
#include "platform/Variant.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Goes through UTF-8, so that results compare with plain literals such as "perché" and print
// readably when a check fails.
std::string VariantS(const QString& s)
{
    return s.toStdString();
}

// The message of the EVariantTypeCastError `f` raises ("" when it raises none).
std::string CastErrorOf(const std::function<void()>& f)
{
    // Only the cast error is caught here; another exception passes through and fails the test. A
    // call that raises nothing yields "", which can't equal a text from CastText, so a missing
    // error fails too.
    try {
        f();
    } catch (const EVariantTypeCastError& e) {
        return VariantS(e.Message());
    }
    return {};
}

// Rebuilds the full message from two type names: "Null" and "Integer" give "Could not convert
// variant of type (Null) into type (Integer)".
std::string CastText(const char* from, const char* to)
{
    return std::string("Could not convert variant of type (") + from + ") into type (" + to + ")";
}

QVariant Str(const char* text)
{
    return QString::fromUtf8(text);
}

// FromDouble rounds to four decimals, so Cur(12.3456) holds 123456 scaled units.
QVariant Cur(double v)
{
    return VarFromCurrency(Currency::FromDouble(v));
}

// Whole days are counted from 30/12/1899 and the fraction is the time of day, so kDay + 0.75 is
// 18:00 on that date.
const TDateTime kDay = 45356;  // 5 March 2024

}  // namespace

TEST(Variant, EmptyAndNullStayApart)
{
    const QVariant empty = VarEmpty();
    const QVariant null = VarNull();
    EXPECT_TRUE(VarIsEmpty(empty));
    EXPECT_TRUE(VarIsClear(empty));
    EXPECT_FALSE(VarIsNull(empty));
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_FALSE(VarIsEmpty(null));
    EXPECT_TRUE(VarIsEmptyOrNull(empty));
    EXPECT_TRUE(VarIsEmptyOrNull(null));
    EXPECT_EQ(VarType(empty), varEmpty);
    EXPECT_EQ(VarType(null), varNull);
    // A null text is a text, not Null.
    EXPECT_FALSE(VarIsEmptyOrNull(QVariant(QString())));
    // A zero is an ordinary value, although Empty converts to the same number.
    EXPECT_FALSE(VarIsNull(QVariant(0)));
    // Empty reads as zero, Null refuses.
    EXPECT_EQ(VarAsInteger(empty), 0);
    EXPECT_EQ(VarAsFloat(empty), 0);
    EXPECT_FALSE(VarAsBoolean(empty));
    // Text is the lenient conversion: Null gives "" here, while the integer conversion of the same
    // value raises.
    EXPECT_EQ(VariantS(VarToStr(empty)), "");
    EXPECT_EQ(VariantS(VarToStr(null)), "");
    EXPECT_EQ(VariantS(VarAsString(null)), "");
    EXPECT_EQ(CastErrorOf([&] { VarAsInteger(null); }), CastText("Null", "Integer"));
}

TEST(Variant, TypeCodesAndNames)
{
    // The name doubles as the label of a failing case. Two storage types, VarDateTime and QDate,
    // must report the same varDate code, and an array's code joins varArray with its element type.
    struct Case {
        QVariant value;
        int type;
        const char* name;
    } cases[] = {
        {QVariant(), varEmpty, "Empty"},
        {VarNull(), varNull, "Null"},
        {QVariant(42), varInteger, "Integer"},
        {QVariant::fromValue(short(4)), varSmallint, "Smallint"},
        {QVariant::fromValue(uchar(4)), varByte, "Byte"},
        {QVariant(qint64(4)), varInt64, "Int64"},
        {QVariant(1.5f), varSingle, "Single"},
        {QVariant(1.5), varDouble, "Double"},
        {QVariant(true), varBoolean, "Boolean"},
        {Str("a"), varString, "String"},
        {Cur(1.5), varCurrency, "Currency"},
        {VarFromDateTime(kDay), varDate, "Date"},
        {QVariant(QDate(2024, 3, 5)), varDate, "Date"},
        {VarArrayOf({1, Str("a")}), varArray | varVariant, "Array Variant"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarType(c.value), c.type) << c.name;
        // The name is looked up from the code alone, so the combined array code has to resolve to
        // "Array Variant" without the value at hand.
        EXPECT_EQ(VariantS(VarTypeName(VarType(c.value))), c.name);
    }
}

TEST(Variant, KindTests)
{
    EXPECT_TRUE(VarIsNumeric(QVariant(1)));
    EXPECT_TRUE(VarIsNumeric(QVariant(1.5)));
    EXPECT_TRUE(VarIsNumeric(Cur(1)));
    EXPECT_FALSE(VarIsNumeric(Str("1")));
    // Booleans are ordinal but not numeric, so the two tests can't stand in for each other.
    EXPECT_FALSE(VarIsNumeric(QVariant(true)));
    EXPECT_FALSE(VarIsNumeric(VarNull()));
    EXPECT_TRUE(VarIsOrdinal(QVariant(true)));
    EXPECT_TRUE(VarIsOrdinal(QVariant(qint64(3))));
    EXPECT_FALSE(VarIsOrdinal(QVariant(1.0)));
    EXPECT_TRUE(VarIsFloat(QVariant(1.0)));
    // Currency and date-times count as floating kinds even though neither is stored as a plain
    // double variant.
    EXPECT_TRUE(VarIsFloat(Cur(1)));
    EXPECT_TRUE(VarIsFloat(VarFromDateTime(1)));
    EXPECT_FALSE(VarIsFloat(QVariant(1)));
    // Kind depends on the type and not on the content: an empty text is still a string, and an
    // array without elements is still an array.
    EXPECT_TRUE(VarIsStr(Str("")));
    EXPECT_FALSE(VarIsStr(QVariant(1)));
    EXPECT_TRUE(VarIsArray(VarArrayOf({})));
    EXPECT_FALSE(VarIsArray(Str("a")));
}

TEST(Variant, CurrencyAndDateTimeAreTypesOfTheirOwn)
{
    const QVariant c = Cur(12.3456);
    EXPECT_EQ(c.value<Currency>().scaled, 123456);
    EXPECT_EQ(c, VarFromCurrency(Currency{123456}));
    // This is QVariant's own comparison, which keeps the types apart. VarCompareValue looks at the
    // amount instead and finds Cur(1.5) equal to 1.5.
    EXPECT_NE(c, QVariant(12.3456));
    EXPECT_EQ(VarFromDateTime(kDay).value<VarDateTime>().value, kDay);
    EXPECT_NE(VarFromDateTime(kDay), QVariant(kDay));
    // Scaling by 10000 rounds to the nearest unit: 12345.6 becomes 12346, and -12345.4 becomes
    // -12345.
    EXPECT_EQ(Currency::FromDouble(1.23456).scaled, 12346);
    EXPECT_EQ(Currency::FromDouble(-1.23454).scaled, -12345);
    // 0.1 is held as 1000 units, and converting back must give exactly the same double, with no
    // drift.
    EXPECT_EQ(Currency::FromDouble(0.1).ToDouble(), 0.1);
    EXPECT_THROW(Currency::FromDouble(1e300), ERangeError);
}

TEST(Variant, ToString)
{
    // Doubles show at most 15 significant digits, so 1/3 stops after fifteen threes, and negative
    // zero loses its sign. For a negative date-time the fraction still counts forward within the
    // day: -1.25 is day -1, 29/12/1899, at a quarter of the day, 06:00.
    struct Case {
        QVariant value;
        const char* text;
    } cases[] = {
        {QVariant(true), "True"},
        {QVariant(false), "False"},
        {QVariant(42), "42"},
        {QVariant(-7), "-7"},
        {QVariant(qint64(5000000000)), "5000000000"},
        {QVariant(1.5), "1,5"},
        {QVariant(1e20), "1E20"},
        {QVariant(1.0 / 3.0), "0,333333333333333"},
        {QVariant(-0.0), "0"},
        {Cur(1.5), "1,5"},
        {Cur(12.3456), "12,3456"},
        {Cur(-0.05), "-0,05"},
        {Cur(100), "100"},
        // Date-times: the date alone without a time of day, the time alone on day zero.
        {VarFromDateTime(kDay), "05/03/2024"},
        {VarFromDateTime(0.5), "12:00:00"},
        {VarFromDateTime(0), "00:00:00"},
        {VarFromDateTime(kDay + 0.75), "05/03/2024 18:00:00"},
        {VarFromDateTime(-1.25), "29/12/1899 06:00:00"},
        {QVariant(QDate(2024, 3, 5)), "05/03/2024"},
        {Str("perché"), "perché"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VariantS(VarToStr(c.value)), c.text);
        EXPECT_EQ(VariantS(VarAsString(c.value)), c.text);
    }
    EXPECT_EQ(CastErrorOf([] { VarToStr(VarArrayOf({1})); }), CastText("Array Variant", "String"));
}

TEST(Variant, ToIntegerRoundsHalvesToEven)
{
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, whether it comes from
    // a double, a text or a Currency. Cur(2.5001) is past the half and gives 3. A "$" marks
    // hexadecimal, so "$10" is 16, and true converts to -1.
    struct Case {
        QVariant value;
        int result;
    } cases[] = {
        {QVariant(2.5), 2},        {QVariant(3.5), 4},     {QVariant(-2.5), -2},  {QVariant(2.6), 3},
        {QVariant(2.5f), 2},       {Str("12"), 12},        {Str(" -12"), -12},    {Str("$10"), 16},
        {Str("2,5"), 2},           {Str("3,5"), 4},        {QVariant(true), -1},  {QVariant(false), 0},
        {Cur(2.5), 2},             {Cur(3.5), 4},          {Cur(-2.5), -2},       {Cur(2.5001), 3},
        {VarFromDateTime(1.5), 2}, {QVariant(qint64(-5)), -5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarAsInteger(c.value), c.result) << VariantS(VarToStr(c.value));
        EXPECT_EQ(VarAsInt64(c.value), c.result) << VariantS(VarToStr(c.value));
    }
    // Too large for 32 bits, so only the 64-bit conversion takes it; VarAsInteger refuses the same
    // value in CastErrors.
    EXPECT_EQ(VarAsInt64(QVariant(qint64(5000000000))), 5000000000LL);
    EXPECT_EQ(VarAsInt64(Str("5000000000")), 5000000000LL);
}

TEST(Variant, CastErrors)
{
    struct Case {
        // Held as a function so that the conversion runs inside CastErrorOf; called while the
        // table is built, it would throw before the first check.
        std::function<void()> cast;
        // Names the type of the source, whatever the reason for the refusal: Null, unreadable text
        // and a number out of range all give the same form of message.
        const char* from;
        const char* to;
    } cases[] = {
        {[] { VarAsInteger(VarNull()); }, "Null", "Integer"},
        {[] { VarAsInteger(Str("abc")); }, "String", "Integer"},
        {[] { VarAsInteger(QVariant(1e10)); }, "Double", "Integer"},
        {[] { VarAsInteger(QVariant(qint64(5000000000))); }, "Int64", "Integer"},
        {[] { VarAsInteger(VarArrayOf({1})); }, "Array Variant", "Integer"},
        {[] { VarAsInt64(QVariant(1e30)); }, "Double", "Int64"},
        {[] { VarAsFloat(VarNull()); }, "Null", "Double"},
        {[] { VarAsFloat(Str("1.5")); }, "String", "Double"},  // not the settings' decimal separator
        {[] { VarAsBoolean(Str("forse")); }, "String", "Boolean"},
        {[] { VarAsBoolean(VarNull()); }, "Null", "Boolean"},
        {[] { VarAsDateTime(Str("x")); }, "String", "Date"},
        {[] { VarAsDateTime(VarNull()); }, "Null", "Date"},
        {[] { VarAsCurrency(QVariant(1e20)); }, "Double", "Currency"},
        {[] { VarAsCurrency(Str("abc")); }, "String", "Currency"},
        {[] { VarAsCurrency(VarNull()); }, "Null", "Currency"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CastErrorOf(c.cast), CastText(c.from, c.to));
}

TEST(Variant, ToFloatBooleanDateAndCurrency)
{
    EXPECT_EQ(VarAsFloat(Str("1,5")), 1.5);
    // Surrounding spaces and an exponent are accepted.
    EXPECT_EQ(VarAsFloat(Str(" 2E3 ")), 2000);
    EXPECT_EQ(VarAsFloat(QVariant(7)), 7);
    EXPECT_EQ(VarAsFloat(Cur(12.3456)), 12.3456);
    EXPECT_EQ(VarAsFloat(VarFromDateTime(kDay + 0.5)), kDay + 0.5);
    EXPECT_EQ(VarAsFloat(QVariant(true)), -1);

    // The words match in either case; other text is read as a number, and anything but zero is
    // true, as "2" shows.
    EXPECT_TRUE(VarAsBoolean(Str("true")));
    EXPECT_FALSE(VarAsBoolean(Str("FALSE")));
    EXPECT_FALSE(VarAsBoolean(Str("0")));
    EXPECT_TRUE(VarAsBoolean(Str("2")));
    EXPECT_FALSE(VarAsBoolean(QVariant(0.0)));
    EXPECT_TRUE(VarAsBoolean(QVariant(-3)));
    // One scaled unit is the smallest amount that is not zero, and it must not be rounded away to
    // false.
    EXPECT_TRUE(VarAsBoolean(Cur(0.0001)));

    EXPECT_EQ(VarAsDateTime(Str("05/03/2024")), kDay);
    // The seconds may be left out; 18 of 24 hours is the fraction 0.75.
    EXPECT_EQ(VarAsDateTime(Str("05/03/2024 18:00")), kDay + 0.75);
    EXPECT_EQ(VarAsDateTime(QVariant(1.5)), 1.5);
    EXPECT_EQ(VarAsDateTime(QVariant(QDateTime(QDate(2024, 3, 5), QTime(6, 0)))), kDay + 0.25);
    EXPECT_EQ(VarAsDateTime(QVariant()), 0);

    EXPECT_EQ(VarAsCurrency(Str("12,5")).scaled, 125000);
    EXPECT_EQ(VarAsCurrency(QVariant(5)).scaled, 50000);
    EXPECT_EQ(VarAsCurrency(QVariant(1.23456)).scaled, 12346);
    // True is -1 here as well, which makes -10000 scaled units.
    EXPECT_EQ(VarAsCurrency(QVariant(true)).scaled, -10000);
}

TEST(Variant, CompareValue)
{
    // Integers must be compared as integers: 2^60 and 2^60 + 1 become the same double. Null and
    // Empty each equal only themselves, and against anything else the answer is vrNotEqual rather
    // than an order, so callers can't sort by it.
    struct Case {
        QVariant a;
        QVariant b;
        TVariantRelationship result;
    } cases[] = {
        {QVariant(1), QVariant(2), vrLessThan},
        {QVariant(2), QVariant(1.5), vrGreaterThan},
        {QVariant(1), QVariant(1.0), vrEqual},
        {QVariant(qint64(1) << 60), QVariant((qint64(1) << 60) + 1), vrLessThan},  // beyond double precision
        {Str("a"), Str("b"), vrLessThan},
        {Str("B"), Str("a"), vrLessThan},  // case-sensitive
        {Str("a"), Str("a"), vrEqual},
        {Str("10"), QVariant(9), vrGreaterThan},  // a text against a number reads as a number
        {QVariant(5), Str("5,0"), vrEqual},
        {Cur(1.5), QVariant(1.5), vrEqual},
        {Cur(1.5), Cur(1.4999), vrGreaterThan},
        {VarFromDateTime(kDay), Str("05/03/2024"), vrEqual},
        {VarFromDateTime(kDay), QVariant(kDay + 1), vrLessThan},
        {QVariant(true), QVariant(-1), vrEqual},
        {VarNull(), VarNull(), vrEqual},
        {VarEmpty(), VarEmpty(), vrEqual},
        {VarNull(), VarEmpty(), vrNotEqual},
        {VarEmpty(), VarNull(), vrNotEqual},
        {VarNull(), QVariant(0), vrNotEqual},
        {QVariant(0), VarEmpty(), vrNotEqual},
        {Str(""), VarEmpty(), vrNotEqual},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarCompareValue(c.a, c.b), c.result) << VariantS(VarToStr(c.a)) << " ? " << VariantS(VarToStr(c.b));
        // VarSameValue must agree with the comparison in each case, so vrNotEqual counts as
        // different just as less and greater do.
        EXPECT_EQ(VarSameValue(c.a, c.b), c.result == vrEqual);
    }
    // The other operand decides what the text is converted to, and so which target type the error
    // names: Double beside a number, Date beside a date-time.
    EXPECT_EQ(CastErrorOf([] { VarCompareValue(Str("abc"), QVariant(1)); }), CastText("String", "Double"));
    EXPECT_EQ(CastErrorOf([] { VarCompareValue(VarFromDateTime(1), Str("abc")); }), CastText("String", "Date"));
    // Arrays are refused even when their contents match.
    EXPECT_THROW(VarCompareValue(VarArrayOf({1}), VarArrayOf({1})), EVariantError);
}

// Variant operators shared by expressions, scripts and report functions.
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/VariantOps.h"

#include <gtest/gtest.h>

namespace {

// Decodes UTF-8 and wraps the text explicitly, so the operators receive a text variant as their
// operand.
QVariant VariantopsS(const char* s) { return QVariant(QString::fromUtf8(s)); }

}  // namespace

TEST(VariantOps, Arithmetic)
{
    // The results are computed while the table is built, so an operator that throws ends the test
    // before a single case is checked.
    struct Case {
        const char* what;
        QVariant result;
        QVariant expected;
        // Checked apart from the value, because VarCompareOp finds 2.0 equal to 2 and would miss a
        // result of the wrong type.
        int typeId;
    };
    // Whole results take the smallest fitting type: Int, then LongLong once 2147483647 + 1 leaves
    // 32 bits, then Double when 1.2e19 passes the 64-bit limit of about 9.22e18. Numeric text
    // counts as a number beside a number, but two texts are joined by VarAdd and still subtracted
    // by VarSub. True adds as 1 here, while VarAsInteger turns it into -1. VarMod keeps the sign
    // of the left operand, so -7 mod 3 is -1.
    const Case cases[] = {
        {"int + int", VarAdd(2, 3), 5, QMetaType::Int},
        {"int + double", VarAdd(2, 0.5), 2.5, QMetaType::Double},
        {"text + text", VarAdd(VariantopsS("a"), VariantopsS("b")), VariantopsS("ab"), QMetaType::QString},
        {"text + empty", VarAdd(VariantopsS("a"), QVariant()), VariantopsS("a"), QMetaType::QString},
        {"numeric text + int", VarAdd(VariantopsS("2"), 3), 5, QMetaType::Int},
        {"decimal-comma text + int", VarAdd(VariantopsS("1,5"), 1), 2.5, QMetaType::Double},
        {"empty + int", VarAdd(QVariant(), 4), 4, QMetaType::Int},
        {"bool + int", VarAdd(true, 1), 2, QMetaType::Int},
        {"int - int", VarSub(2, 5), -3, QMetaType::Int},
        {"text - text", VarSub(VariantopsS("5"), VariantopsS("2")), 3, QMetaType::Int},
        {"int * int", VarMul(6, 7), 42, QMetaType::Int},
        {"overflow", VarMul(3000000000LL, 4000000000LL), 1.2e19, QMetaType::Double},
        {"large int", VarAdd(2147483647, 1), 2147483648LL, QMetaType::LongLong},
        {"div", VarDiv(7, 2), 3.5, QMetaType::Double},
        {"intdiv", VarIntDiv(7, 2), 3, QMetaType::Int},
        {"mod", VarMod(7, 3), 1, QMetaType::Int},
        {"mod halves to even", VarMod(2.5, 3), 2, QMetaType::Int},
        {"mod negative", VarMod(-7, 3), -1, QMetaType::Int},
        {"neg", VarNeg(5), -5, QMetaType::Int},
        {"neg text", VarNeg(VariantopsS("2,5")), -2.5, QMetaType::Double},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VarCompareOp(c.result, c.expected), vrEqual) << c.what << ": " << VarToStr(c.result).toStdString();
        EXPECT_EQ(c.result.typeId(), c.typeId) << c.what;
    }
}

TEST(VariantOps, NullPropagatesAndEqualsOnlyNull)
{
    const QVariant n = VarNull();
    // Null wins over the other checks: dividing Null by zero gives Null instead of raising
    // EDivByZero.
    for (const QVariant& r : {VarAdd(n, 1), VarAdd(VariantopsS("a"), n), VarSub(1, n), VarMul(n, n), VarDiv(n, 0),
                              VarMod(1, n), VarAnd(n, true), VarNeg(n), VarNot(n)})
        EXPECT_TRUE(VarIsNull(r));
    EXPECT_EQ(VarCompareOp(n, n), vrEqual);
    EXPECT_EQ(VarCompareOp(n, 0), vrNotEqual);
    EXPECT_EQ(VarCompareOp(VariantopsS(""), n), vrNotEqual);
    // Empty stays distinct from Null, although it equals both 0 and an empty text.
    EXPECT_EQ(VarCompareOp(QVariant(), n), vrNotEqual);
}

TEST(VariantOps, Comparisons)
{
    EXPECT_EQ(VarCompareOp(VariantopsS("abc"), VariantopsS("abd")), vrLessThan);
    EXPECT_EQ(VarCompareOp(VariantopsS("B"), VariantopsS("a")), vrLessThan);  // case-sensitive text order
    EXPECT_EQ(VarCompareOp(VariantopsS("10"), 9), vrGreaterThan);  // text meeting a number compares as numbers
    // Empty adapts to the other operand, unlike in VarCompareValue, where Empty and 0 are
    // vrNotEqual.
    EXPECT_EQ(VarCompareOp(QVariant(), 0), vrEqual);
    EXPECT_EQ(VarCompareOp(QVariant(), VariantopsS("")), vrEqual);
    // The operators take true as 1, whereas VarCompareValue finds it equal to -1; the two
    // comparisons are not interchangeable.
    EXPECT_EQ(VarCompareOp(true, 1), vrEqual);
    EXPECT_EQ(VarCompareOp(false, 0), vrEqual);
    EXPECT_EQ(VarCompareOp(2.0, 2), vrEqual);
    EXPECT_EQ(VarCompareOp(VarFromDateTime(45000), 45000), vrEqual);
    // 25000 scaled units are 2.5.
    EXPECT_TRUE(VarEqualOp(VarFromCurrency(Currency{25000}), 2.5));
}

TEST(VariantOps, Logic)
{
    // Two booleans give a boolean; once a number takes part, the operation works on bits and gives
    // a number.
    EXPECT_EQ(VarAnd(true, false).typeId(), QMetaType::Bool);
    EXPECT_FALSE(VarAnd(true, false).toBool());
    EXPECT_TRUE(VarOr(true, false).toBool());
    EXPECT_TRUE(VarXor(true, false).toBool());
    // 110 and 011 in binary share only the middle bit, which is 2.
    EXPECT_EQ(VarAnd(6, 3).toInt(), 2);
    EXPECT_EQ(VarOr(4, 1).toInt(), 5);
    EXPECT_EQ(VarOr(true, 2).toInt(), 3);  // a boolean among numbers is 1
    EXPECT_EQ(VarAnd(2.5, 3).toInt(), 2);  // halves to even before the bits
    EXPECT_FALSE(VarNot(true).toBool());
    // A number has all its bits inverted, so 0 becomes -1, while a boolean is simply negated.
    EXPECT_EQ(VarNot(0).toInt(), -1);
}

TEST(VariantOps, DatesMoveByNumbers)
{
    // 2024 is a leap year, so two days on from 28 February pass through the 29th to 1 March.
    const QVariant d = VarFromDateTime(EncodeDate(2024, 2, 28));
    const QVariant next = VarAdd(d, 2);
    EXPECT_EQ(next.typeId(), qMetaTypeId<VarDateTime>());
    EXPECT_EQ(next.value<VarDateTime>().value, EncodeDate(2024, 3, 1));
    // The difference of two dates is a plain count of days, no longer a date.
    const QVariant back = VarSub(next, d);
    EXPECT_EQ(back.typeId(), QMetaType::Double);
    EXPECT_EQ(back.toDouble(), 2.0);
}

TEST(VariantOps, Errors)
{
    EXPECT_THROW(VarAdd(VariantopsS("abc"), 1), EConvertError);
    // Written out because EXPECT_THROW can't look at the message, which has to quote the text that
    // failed to convert.
    try {
        VarMul(VariantopsS("x1"), 2);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("x1")));
    }
    EXPECT_THROW(VarMod(1, 0), EDivByZero);
    EXPECT_THROW(VarIntDiv(1, 0.4), EDivByZero);  // 0.4 rounds to 0
    EXPECT_THROW(VarDiv(1, 0), EDivByZero);
    // The direct conversion refuses Null, although the arithmetic operators pass it through.
    EXPECT_THROW(VarToNumber(VarNull()), EVariantTypeCastError);
    // The quotient would be 2^63, one more than a qint64 holds, and in C++ the plain % is
    // undefined for this pair. The remainder must still come out as 0.
    EXPECT_EQ(VarMod(std::numeric_limits<qint64>::min(), -1).toLongLong(), 0);
}

// The texts of the expression builder and its pickers: bracketed names, field references, system variables,
// function calls built from the argument dialog's edits, and the function descriptions split for the picker.
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/core/FR_ExprCore.h"
#include "tests/report/designer/DsgTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct BracketCase {
    const char* what;
    QString name;
    QString expected;
};

class BracketNameTest : public testing::TestWithParam<BracketCase> {};

TEST_P(BracketNameTest, Bracketed)
{
    EXPECT_EQ(frBracketName(GetParam().name), GetParam().expected);
}

// Plain letters, digits, underscores and points stand bare; a #, a quote, a blank or an accented
// letter puts the whole name in brackets. The field reference is bracketed for the quotes that
// frFieldReference puts around the field. An empty name stays empty and gets no pair of brackets.
INSTANTIATE_TEST_SUITE_P(
    Names, BracketNameTest,
    testing::Values(
        BracketCase{"plain variable", QStringLiteral("Total"), QStringLiteral("Total")},
        BracketCase{"lower case and digits", QStringLiteral("voto_1.finale"), QStringLiteral("voto_1.finale")},
        BracketCase{"system variable", QStringLiteral("PAGE#"), QStringLiteral("[PAGE#]")},
        BracketCase{"field reference", frFieldReference(QStringLiteral("Customers"), QStringLiteral("Name")),
                    QStringLiteral("[Customers.\"Name\"]")},
        BracketCase{"accented letter", QStringLiteral("Città"), QStringLiteral("[Città]")},
        BracketCase{"blank", QStringLiteral("Voto finale"), QStringLiteral("[Voto finale]")},
        BracketCase{"empty", QString(), QString()}),
    DsgTests::CaseName<BracketCase>);

TEST(ExprCoreTest, SystemVariablesInListOrder)
{
    // The two arrays run side by side, the position being the variable's index. The caption
    // numbers skip 55111, so they cannot be worked out as the first one plus the index.
    const char* names[] = {"PAGE#", "DATE", "TIME", "LINE#", "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES"};
    const int captions[] = {55110, 55112, 55113, 55114, 55115, 55116, 55117, 55118};
    for (int i = 0; i < frSystemVariableCount; ++i) {
        EXPECT_EQ(frSystemVariableName(i), QLatin1String(names[i]));
        EXPECT_EQ(frSystemVariableCaptionId(i), captions[i]);
        // Looked up in lower case, which shows that case is ignored; the check after the loop does
        // the same for blanks around the name.
        EXPECT_EQ(frSystemVariableIndex(QString::fromLatin1(names[i]).toLower()), i);
    }
    EXPECT_EQ(frSystemVariableIndex(QStringLiteral(" date ")), 1);
    EXPECT_EQ(frSystemVariableIndex(QStringLiteral("Expression")), -1);
    // 8 is one past the last index and gives an empty text.
    EXPECT_EQ(frSystemVariableName(8), QString());
}

struct CallCase {
    const char* what;
    QString signature;
    QStringList edits;  // the enabled edits' texts
    // How many edits the signature calls for, 3 at the most.
    int offered;
    QString call;
};

class FunctionCallTest : public testing::TestWithParam<CallCase> {};

TEST_P(FunctionCallTest, ArgumentsOfferedAndCallBuilt)
{
    const CallCase& c = GetParam();
    EXPECT_TRUE(frFunctionTakesArguments(c.signature));
    EXPECT_EQ(frFunctionArgumentCount(c.signature), c.offered);
    // The call takes the name standing before the parenthesis, COPY in the first case, and none of
    // the signature's placeholders.
    const QString name = c.signature.left(c.signature.indexOf(u'('));
    EXPECT_EQ(frFunctionCall(name, c.edits), c.call);
}

// The offer is one more than the commas, held at 3: F has four commas and still offers 3. In the
// call, empty texts at the end are dropped, so a, b and nothing give COPY(a, b), while an empty
// text before a filled one keeps its comma, as in F(, , x). With nothing filled in the parentheses
// remain.
INSTANTIATE_TEST_SUITE_P(
    Calls, FunctionCallTest,
    testing::Values(
        CallCase{"copy with two given", QStringLiteral("COPY(<Stringa>, <Da>, <Lunghezza>)"),
                 {QStringLiteral("a"), QStringLiteral("b"), QString()}, 3, QStringLiteral("COPY(a, b)")},
        CallCase{"copy with all three", QStringLiteral("COPY(<Stringa>, <Da>, <Lunghezza>)"),
                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 3, QStringLiteral("COPY(a, b, c)")},
        // An empty middle argument keeps its place: c stays the length, never becomes the start.
        CallCase{"copy with the middle empty", QStringLiteral("COPY(<Stringa>, <Da>, <Lunghezza>)"),
                 {QStringLiteral("a"), QString(), QStringLiteral("c")}, 3, QStringLiteral("COPY(a, , c)")},
        CallCase{"length left empty", QStringLiteral("LENGTH(<Stringa>)"), {QString()}, 1,
                 QStringLiteral("LENGTH()")},
        CallCase{"four commas offer three", QStringLiteral("F(<a>, <b>, <c>, <d>, <e>)"),
                 {QString(), QString(), QStringLiteral("x")}, 3, QStringLiteral("F(, , x)")}),
    DsgTests::CaseName<CallCase>);

TEST(ExprCoreTest, FunctionWithoutParenthesesIsNoCall)
{
    EXPECT_FALSE(frFunctionTakesArguments(QStringLiteral("DATE")));
}

TEST(ExprCoreTest, DescriptionSplitAtTheFirstSlash)
{
    QString signature, description;
    frSplitFunctionDescription(QStringLiteral("COPY(<S>, <Da>)/Parte di S/da Da"), signature, description);
    EXPECT_EQ(signature, QStringLiteral("COPY(<S>, <Da>)"));
    EXPECT_EQ(description, QStringLiteral("Parte di S/da Da"));
    // A description is cut to 1000 characters, so 500 of these 1500 are lost.
    frSplitFunctionDescription(QStringLiteral("PI") + u'/' + QString(1500, u'x'), signature, description);
    EXPECT_EQ(description.size(), 1000);
    // The description still holds the previous result, so a text without a slash has to empty it
    // and not just leave it alone.
    frSplitFunctionDescription(QStringLiteral("NOSLASH"), signature, description);
    EXPECT_EQ(signature, QStringLiteral("NOSLASH"));
    EXPECT_TRUE(description.isEmpty());
}

// What the designer's InsertExpression puts around the builder's text.
TEST(ExprCoreTest, InsertExpressionBrackets)
{
    // Total comes bare from frBracketName and gets its brackets here, while a name already in
    // brackets is not wrapped again. A call as frFunctionCall builds it is wrapped as a whole, its
    // empty argument untouched.
    const std::pair<const char*, const char*> cases[] = {
        {"Total", "[Total]"},
        {"[Total]", "[Total]"},
        {"[a] + [b]", "[[a] + [b]]"},
        {"COPY(a, , c)", "[COPY(a, , c)]"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(frDsgBracketExpression(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

}  // namespace

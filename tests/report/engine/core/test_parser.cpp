// The expression language: reverse-polish texts, priorities, evaluation, callbacks, scanners, variables and the
// function splitter.
#include "EngineFixture.h"

#include "platform/Variant.h"
#include "platform/VariantOps.h"
#include "report/engine/core/FR_Pars.h"

#include <QHash>

namespace {

// Control codes shown as {n} so that polish texts can be read in a test.
QString Readable(const QString& polish)
{
    QString out;
    for (QChar c : polish) {
        // A space is code 32 and stays as it is, so the blanks after operands remain visible; code
        // 6, for instance, becomes "{6}".
        if (c.unicode() < 32)
            out += QStringLiteral("{%1}").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

// One function callback as the parser made it. Arguments are source texts, not results, and a null
// argument becomes an empty string.
struct Call {
    QString name, p1, p2, p3;
};

// Wires a parser to two recording callbacks: variable names go to asked and function calls to
// calls. Tests put the variables they need in values, then compare results and recordings.
class ParserTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The lookup is by exact case, and the parser passes plain names in upper case, so keys in
        // values must be upper case too. A name that is missing leaves the value null, which is
        // how STR(UNKNOWN) comes to give an empty string.
        parser.OnNeedValue = [this](const QString& name, QVariant& value) {
            asked.append(name);
            EXPECT_TRUE(VarIsNull(value));
            if (values.contains(name))
                value = values.value(name);
        };
        // Functions other than GETARRAY are recorded but leave the result null, so tests that use
        // them check the recorded call rather than a value.
        parser.OnNeedFunction = [this](const QString& name, const QVariant& p1, const QVariant& p2,
                                       const QVariant& p3, QVariant& value) {
            calls.append({name, p1.toString(), p2.toString(), p3.toString()});
            EXPECT_TRUE(VarIsNull(value));
            if (name == QLatin1String("GETARRAY"))
                value = QVariant(42);
        };
    }
    QVariant Eval(const QString& expression) { return parser.EvaluateExpression(expression); }

    TfrParser parser;
    QHash<QString, QVariant> values;
    QStringList asked;
    QList<Call> calls;
};

// In the polish text an operand is followed by a blank and an operator is not. INT is compiled
// with its argument, giving "A 2 /{6}", while a call such as F(a, (b)) is copied whole as one
// operand and its arguments are left unparsed.
TEST_F(ParserTest, PolishTexts)
{
    struct Case {
        const char* expression;
        const char* polish;
    };
    // OR binds tighter than "=": "A = 1 OR B = 2" reads as (A = (1 OR B)) = 2, which is why "B
    // {4}" comes before the first "=". Operators of equal rank group from the left, so 8 / 4 / 2
    // is (8 / 4) / 2.
    const Case cases[] = {
        {"2 + 3 * X", "2 3 X *+"},
        {"INT(A / 2)", "A 2 /{6}"},
        {"8 / 4 / 2", "8 4 /2 /"},
        {"A = 1 OR B = 2", "A 1 B {4}=2 ="},
        {"(A = 1) OR (B = 2)", "A 1 =B 2 ={4}"},
        {"-X + 1", "X {9}1 +"},
        {"-X + +1", "X {9}+1 {10}"},
        {"A <> B", "A B {3}"},
        {"A >= B", "A B {1}"},
        {"A <= B", "A B {2}"},
        {"NOT A MOD 2", "A {12}2 {13}"},
        {"F(a, (b)) + 1", "F(a, (b))1 +"},
        {"'x y' + [Field Name]", "'x y' [Field Name] +"},
        {"Arr[I + 1]", "Arr[I + 1] "},
        {"Data.\"Field name\" * 2", "Data.\"Field name\" 2 *"},
        {"1 + 2 ;3", "1 2 +"},
        {"1 + 2;3", "1 2;3 +"},  // a token runs on through ";"
        {"(1 + 2))", "1 2 +"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Readable(parser.ExpressionToPolish(QString::fromUtf8(c.expression))), QString::fromUtf8(c.polish))
            << c.expression;
}

TEST_F(ParserTest, ExpressionTable)
{
    values.insert(QStringLiteral("A"), QVariant(1));
    values.insert(QStringLiteral("B"), QVariant(2));
    struct Case {
        const char* expression;
        QVariant expected;
        // Value and type are checked apart, because variants of different types can compare equal.
        // Zero accepts whatever type compares equal to the expected value.
        int typeId;  // 0: do not check the type
    };
    // Rules fixed by this table: ROUND takes halves to the even number (2.5 gives 2, 3.5 gives 4);
    // INT cuts toward zero, but a value within rounding error of a whole number counts as that
    // number; COPY counts from 1 and tolerates a start of 0 or an excessive length; comma and
    // point both work as decimal sign. "A = 1 OR B = 2" is 0 because the first comparison yields 0
    // or 1, and neither equals 2.
    const Case cases[] = {
        {"", QVariant(0), QMetaType::Int},
        {"5 / 0", QVariant(0), QMetaType::Int},
        {"7 MOD 3", QVariant(1), 0},
        {"2 = 2", QVariant(1), QMetaType::Int},
        {"2 = 3", QVariant(0), QMetaType::Int},
        {"NOT 0", QVariant(1), QMetaType::Int},
        {"TRUE", QVariant(true), QMetaType::Bool},
        {"false", QVariant(false), QMetaType::Bool},
        {"ROUND(2.5)", QVariant(2.0), QMetaType::Double},
        {"ROUND(3.5)", QVariant(4.0), QMetaType::Double},
        {"INT(-1.5)", QVariant(-1.0), QMetaType::Double},
        {"INT(2.99999999999999)", QVariant(3.0), QMetaType::Double},
        {"FRAC(0.9999999999999)", QVariant(0.0), QMetaType::Double},
        {"FRAC(2.25)", QVariant(0.25), QMetaType::Double},
        {"'It''s'", QVariant(QStringLiteral("It's")), QMetaType::QString},
        {"'a''''b'", QVariant(QStringLiteral("a'b")), QMetaType::QString},
        {"COPY('abcdef', 2, 3)", QVariant(QStringLiteral("bcd")), QMetaType::QString},
        {"COPY('abc', 0, 99)", QVariant(QStringLiteral("abc")), QMetaType::QString},
        {"1,5 + 1", QVariant(2.5), 0},
        {"1.5 + 1", QVariant(2.5), 0},
        {"2 + 3 * 4", QVariant(14.0), 0},
        {"8 / 4 / 2", QVariant(1.0), 0},
        {"2 * (-3)", QVariant(-6.0), 0},
        {"A = 1 OR B = 2", QVariant(0), QMetaType::Int},
        {"(A = 1) OR (B = 2)", QVariant(1), 0},
        {"'a' + 'b'", QVariant(QStringLiteral("ab")), QMetaType::QString},
        {"STR(7) + 'x'", QVariant(QStringLiteral("7x")), QMetaType::QString},
        {"STR(UNKNOWN)", QVariant(QString()), QMetaType::QString},
        {"IF(1 > 2, 'a', 'b')", QVariant(QStringLiteral("b")), 0},
        {"IF(TRUE, 'yes', 'no')", QVariant(QStringLiteral("yes")), 0},
        {"IF(A = 1, 'one', 'other')", QVariant(QStringLiteral("one")), 0},
        {"IF('0,0', 'x', 'zero')", QVariant(QStringLiteral("zero")), 0},
        {"1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10", QVariant(55.0), 0},
        {"'abc' < 'abd'", QVariant(1), 0},
        {"STRTODATE('01/02/2024') = STRTODATE('1/2/2024')", QVariant(1), 0},
    };
    for (const Case& c : cases) {
        const QVariant v = Eval(QString::fromUtf8(c.expression));
        EXPECT_TRUE(VarEqualOp(v, c.expected)) << c.expression << " gave " << VarToStr(v).toStdString();
        if (c.typeId) {
            EXPECT_EQ(v.typeId(), c.typeId) << c.expression;
        }
    }
}

TEST_F(ParserTest, CallbacksReceiveNamesAndArgumentTexts)
{
    Eval(QStringLiteral("[Name With Blanks] + price"));
    // A name in square brackets arrives without them and in its own case; a plain name arrives in
    // upper case.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Name With Blanks"), QStringLiteral("PRICE")}));

    Eval(QStringLiteral("MYFUNC(x, y)"));
    Eval(QStringLiteral("F(a, b, c, d)"));
    Eval(QStringLiteral("g()"));
    Eval(QStringLiteral("H('a,b', (1, 2), [x])"));
    Eval(QStringLiteral("K([x,y])"));
    // ASSERT stops the test here if a call is missing, before the indexing below can run past the
    // end of the list.
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls[0].name, QStringLiteral("MYFUNC"));
    EXPECT_EQ(calls[0].p1, QStringLiteral("x"));
    // Arguments are cut at the comma without trimming, so the blank after it belongs to the text.
    // A callback that compares or looks up argument texts has to allow for that.
    EXPECT_EQ(calls[0].p2, QStringLiteral(" y"));
    EXPECT_EQ(calls[0].p3, QString());
    EXPECT_EQ(calls[1].p1, QStringLiteral("a"));
    EXPECT_EQ(calls[1].p2, QStringLiteral(" c"));
    EXPECT_EQ(calls[1].p3, QString());
    EXPECT_EQ(calls[2].name, QStringLiteral("G"));
    EXPECT_EQ(calls[2].p1, QString());
    // Quotes and parentheses protect commas; square brackets do not.
    EXPECT_EQ(calls[3].p1, QStringLiteral("'a,b'"));
    EXPECT_EQ(calls[3].p2, QStringLiteral(" (1, 2)"));
    EXPECT_EQ(calls[3].p3, QStringLiteral(" [x]"));
    EXPECT_EQ(calls[4].p1, QStringLiteral("[x"));
    EXPECT_EQ(calls[4].p2, QStringLiteral("y]"));

    // Drops the five earlier calls so that index 0 below is the array access. Arr[I + 1] reaches
    // the callback as GETARRAY with the array's name and the index text, and 42 is the fixture's
    // answer.
    calls.clear();
    EXPECT_EQ(Eval(QStringLiteral("Arr[I + 1]")).toInt(), 42);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].name, QStringLiteral("GETARRAY"));
    EXPECT_EQ(calls[0].p1, QStringLiteral("Arr"));
    EXPECT_EQ(calls[0].p2, QStringLiteral(" I + 1"));
}

// IF receives its branches as texts and evaluates the one it picks. The list is not cleared
// between the two runs, so a final size of 1 covers both.
TEST_F(ParserTest, OnlyTheChosenBranchIsEvaluated)
{
    Eval(QStringLiteral("IF(1 > 2, SIDEEFFECT(1), 'b')"));
    EXPECT_TRUE(calls.isEmpty());
    Eval(QStringLiteral("IF(2 > 1, SIDEEFFECT(1), 'b')"));
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(ParserTest, ErrorsAreClear)
{
    // MOD by zero throws, unlike "/", where 5 / 0 gives 0 in the table above.
    EXPECT_THROW(Eval(QStringLiteral("7 MOD 0")), EDivByZero);
    try {
        // A sign straight after an operator is an error that must name the operator; 2 * (-3) in
        // the table is the accepted form.
        Eval(QStringLiteral("2 * -3"));
        FAIL() << "no error";
    } catch (const EParserError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("*"))) << e.what();
    }
    EXPECT_THROW(Eval(QStringLiteral("NOT")), EParserError);
    try {
        // A call without its closing parenthesis also raises EParserError, but with an empty
        // message, so code that shows the message must cope with that.
        Eval(QStringLiteral("F(1, 2"));
        FAIL() << "no error";
    } catch (const EParserError& e) {
        EXPECT_TRUE(e.Message().isEmpty());
    }
    EXPECT_THROW(Eval(QStringLiteral("'x' + 1")), EConvertError);
    // A text condition is converted to a number: '0,0' counts as zero in the table, while 'abc'
    // cannot be converted and throws.
    EXPECT_THROW(Eval(QStringLiteral("IF('abc', 1, 2)")), EConvertError);
    // Nesting that would exhaust the machine's stack is refused.
    QString deep;
    for (int i = 0; i < 1000; ++i)
        deep += QStringLiteral("IF(1, ");
    deep += u'1';
    for (int i = 0; i < 1000; ++i)
        deep += QStringLiteral(", 0)");
    EXPECT_THROW(Eval(deep), EParserError);
    // ... also when it comes back through a function library that evaluates its argument.
    parser.OnNeedFunction = [this](const QString&, const QVariant& p1, const QVariant&, const QVariant&,
                                   QVariant& value) { value = parser.EvaluateExpression(p1.toString()); };
    // Each LIB enters EvaluateExpression again on the same parser, so the nesting builds up across
    // separate evaluations. A limit counted within one expression would miss it.
    QString nested;
    for (int i = 0; i < 1000; ++i)
        nested += QStringLiteral("LIB(");
    nested += u'1';
    nested += QString(1000, u')');
    EXPECT_THROW(Eval(nested), EParserError);
    // Shallow nesting still works, and on the parser that has just refused two expressions: a
    // depth count not restored when the exception passed through would show up here.
    EXPECT_EQ(Eval(QStringLiteral("LIB(LIB(2))")).toDouble(), 2.0);
}

// Nesting to the right puts the operands before the first "+" in the polish text, so the values
// pile up: 41 ones for the first expression and 51 for the second, both above 32. The sums equal
// those counts.
TEST_F(ParserTest, StackGrowsPast32Values)
{
    QString expression = QStringLiteral("1");
    for (int i = 0; i < 40; ++i)
        expression = QStringLiteral("1 + (") + expression + u')';
    EXPECT_EQ(Eval(expression).toDouble(), 41.0);
    QString wide;
    for (int i = 0; i < 50; ++i)
        wide += QStringLiteral("(1 + ");
    wide += u'1';
    wide += QString(50, u')');
    EXPECT_EQ(Eval(wide).toDouble(), 51.0);
}

TEST_F(ParserTest, UnboundCallbacksGiveNull)
{
    TfrParser bare;
    EXPECT_TRUE(VarIsNull(bare.EvaluateExpression(QStringLiteral("Unknown"))));
    EXPECT_TRUE(VarIsNull(bare.EvaluateExpression(QStringLiteral("[x]"))));
    EXPECT_TRUE(VarIsNull(bare.EvaluateExpression(QStringLiteral("F(1)"))));
    // Null spreads through arithmetic: null + 1 is null, not 1.
    EXPECT_TRUE(VarIsNull(bare.EvaluateExpression(QStringLiteral("Unknown + 1"))));
}

TEST_F(ParserTest, Scanners)
{
    // The position goes in as the start and comes out just past what was read. Here two blanks are
    // skipped and "abc" fills 2 to 4, leaving 5, the "+". It has to be set again before each scan.
    qsizetype pos = 0;
    EXPECT_EQ(TfrParser::ReadToken(QStringLiteral("  abc+1"), pos), QStringLiteral("abc"));
    EXPECT_EQ(pos, 5);
    pos = 0;
    EXPECT_EQ(TfrParser::ReadToken(QStringLiteral("Data.\"A (b) + c\"*2"), pos), QStringLiteral("Data.\"A (b) + c\""));
    pos = 0;
    EXPECT_EQ(TfrParser::ReadToken(QStringLiteral("a,b.c]d[e"), pos), QStringLiteral("a,b.c]d"));

    // The start must be the opening quote. The doubled quote does not end the string, and the
    // result keeps the quotes as written: the text covers 2 to 7, leaving 8.
    pos = 2;
    EXPECT_EQ(TfrParser::ReadQuotedString(QStringLiteral("x 'a''b' y"), pos), QStringLiteral("'a''b'"));
    EXPECT_EQ(pos, 8);

    // Inner brackets are counted, and brackets within single or double quotes are ignored. The "]"
    // at 5 closes the inner pair, those at 7 and 10 are quoted, and the one at 12 matches the
    // start at 1.
    const TfrBracketed b = frGetBracketedText(QStringLiteral("x[a[b]']'\"]\"]y"), 1);
    EXPECT_TRUE(b.Closed);
    EXPECT_EQ(b.Inner, QStringLiteral("a[b]']'\"]\""));
    EXPECT_EQ(b.ClosePos, 12);
    const TfrBracketed open = frGetBracketedText(QStringLiteral("[abc"), 0);
    // Without a closing bracket the rest of the text is returned as Inner, so callers must look at
    // Closed before relying on it.
    EXPECT_FALSE(open.Closed);
    EXPECT_EQ(open.Inner, QStringLiteral("abc"));
}

// The same text is evaluated twice with a different A. A remembered polish text may hold the name
// but not its value, or the second result would still be 6 instead of 15.
TEST_F(ParserTest, PolishIsRememberedPerExpression)
{
    values.insert(QStringLiteral("A"), QVariant(2));
    EXPECT_EQ(Eval(QStringLiteral("A * 3")).toDouble(), 6.0);
    values.insert(QStringLiteral("A"), QVariant(5));
    EXPECT_EQ(Eval(QStringLiteral("A * 3")).toDouble(), 15.0);
}

TEST_F(ParserTest, Variables)
{
    TfrVariables v;
    v.SetVariable(QStringLiteral("b"), QVariant(2));
    v.SetVariable(QStringLiteral("A"), QVariant(1));
    // Names match without regard to case, so this overwrites "b" with 3 instead of adding an
    // entry. The first spelling stays as the name.
    v.SetVariable(QStringLiteral("B"), QVariant(3));
    EXPECT_EQ(v.Count(), 2);
    EXPECT_EQ(v.GetName(0), QStringLiteral("b"));
    EXPECT_EQ(v.GetVariable(QStringLiteral("B")).toInt(), 3);
    EXPECT_TRUE(VarIsNull(v.GetVariable(QStringLiteral("zz"))));
    // Indexes out of range are harmless: reading gives 0 or an empty name, and Delete(7) below
    // changes nothing.
    EXPECT_EQ(v.GetValue(9).toInt(), 0);
    EXPECT_EQ(v.GetName(-1), QString());
    v.Insert(0, QStringLiteral("c"));
    EXPECT_EQ(v.GetName(0), QStringLiteral("c"));
    EXPECT_EQ(v.GetValue(0).toInt(), 0);
    v.SetName(0, QStringLiteral("d"));
    EXPECT_EQ(v.IndexOf(QStringLiteral("D")), 0);
    v.Delete(0);
    v.Delete(7);
    EXPECT_EQ(v.Count(), 2);

    TfrVariables sorted;
    sorted.SetSorted(true);
    // "b" meets the existing "B" and replaces its value, leaving four entries. Sorting ignores
    // case too; by character code "B" and "Z" would come before "a".
    for (const char* name : {"m", "B", "a", "Z", "b"})
        sorted.SetVariable(QString::fromLatin1(name), QVariant(QString::fromLatin1(name)));
    EXPECT_EQ(sorted.Count(), 4);
    QStringList names;
    for (int i = 0; i < sorted.Count(); ++i)
        names.append(sorted.GetName(i));
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("m"), QStringLiteral("Z")}));
    EXPECT_EQ(sorted.GetVariable(QStringLiteral("b")).toString(), QStringLiteral("b"));

    TfrVariables copy;
    copy.SetVariable(QStringLiteral("x"), QVariant(1));
    // Assign replaces the contents rather than merging, so "x" is gone afterwards.
    copy.Assign(v);
    EXPECT_EQ(copy.Count(), v.Count());
    EXPECT_EQ(copy.IndexOf(QStringLiteral("x")), -1);
}

// An inner call is listed before the call around it, so the list can be worked through in order
// with inner results ready first. Names match in either case but are reported as written,
// variables are replaced by their texts whether bracketed or plain, and calls in quotes or without
// a closing parenthesis are left out.
TEST_F(ParserTest, FunctionSplitterFindsCallsInnermostFirst)
{
    TfrVariables variables;
    variables.SetVariable(QStringLiteral("Total"), QVariant(QStringLiteral("SUM(Price)")));
    const QStringList matches{QStringLiteral("SUM"), QStringLiteral("AVG")};
    struct Case {
        const char* expression;
        QStringList found;
    };
    const Case cases[] = {
        {"SUM([Qty]) + AVG(SUM(x))",
         {QStringLiteral("SUM([Qty])"), QStringLiteral("SUM(x)"), QStringLiteral("AVG(SUM(x))")}},
        {"[Total]", {QStringLiteral("SUM(Price)")}},
        {"Total * 2", {QStringLiteral("SUM(Price)")}},
        {"'SUM(x)'", {}},
        {"sum(a, avg(b), c)", {QStringLiteral("avg(b)"), QStringLiteral("sum(a, avg(b), c)")}},
        {"(SUM(a))", {QStringLiteral("SUM(a)")}},
        {"SUM(a", {}},
        {"[x] + [SUM(y)]", {QStringLiteral("SUM(y)")}},
    };
    for (const Case& c : cases) {
        // The splitter writes into this list, so it has to outlive the splitter and start empty
        // for each case.
        QStringList found;
        TfrFunctionSplitter splitter(matches, &variables, found);
        splitter.Split(QString::fromUtf8(c.expression));
        EXPECT_EQ(found, c.found) << c.expression;
    }
    // A variable that stands for itself, directly or through another, is expanded once.
    variables.SetVariable(QStringLiteral("Self"), QVariant(QStringLiteral("Self + SUM(z) + Other")));
    variables.SetVariable(QStringLiteral("Other"), QVariant(QStringLiteral("AVG(Self)")));
    QStringList found;
    TfrFunctionSplitter splitter(matches, &variables, found);
    // Self expands to its text, where the inner Self is skipped, SUM(z) is found and Other expands
    // to AVG(Self). The Self in there is still being expanded, so it is left alone and AVG(Self)
    // is reported as it stands.
    splitter.Split(QStringLiteral("Self"));
    EXPECT_EQ(found, (QStringList{QStringLiteral("SUM(z)"), QStringLiteral("AVG(Self)")}));
}

}  // namespace

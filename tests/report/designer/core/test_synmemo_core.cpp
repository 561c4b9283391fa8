// The script editor's syntax classes, and the parts of its text model that no key reaches.
#include "report/designer/core/FR_SynMemoCore.h"

#include "tests/report/designer/DsgTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Class codes as digits, one string per line.
QStringList ClassDigits(const QStringList& lines, TSyntaxType type)
{
    // Each code is added to the digit 0, so a line classed 1, 3, 3 reads "133". This holds for
    // codes 0 to 9 only.
    QStringList out;
    // One byte array is read per line, so the output keeps the line count. An empty line gives a
    // null QString, which still compares equal to "".
    for (const QByteArray& line : frHighlightSyntax(lines, type)) {
        QString s;
        for (char c : line)
            s.append(QChar(u'0' + c));
        out.append(s);
    }
    return out;
}

// One row of the table. The lines go in together because a comment can run on into the next one:
// {"a { x", "b end"} expects {"11333", "33333"}, where the open brace keeps "end" from being a
// keyword. Each string in `classes` has as many digits as its line has characters.
struct HighlightCase {
    const char* what;
    TSyntaxType type;
    QStringList lines;
    QStringList classes;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside HighlightCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const HighlightCase& c, std::ostream* os)
{
    *os << c.what;
}

class HighlightTable : public testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightTable, ClassesPerCharacter)
{
    const HighlightCase& c = GetParam();
    // Whole lists are compared, so a missing or extra line fails just as a wrong digit does.
    EXPECT_EQ(ClassDigits(c.lines, c.type), c.classes) << c.what;
}

// 1 text, 3 comment, 4 keyword, 5 string.
INSTANTIATE_TEST_SUITE_P(
    Syntax, HighlightTable,
    testing::Values(
        HighlightCase{"keywords as whole words", stPascal, {"begin end;"}, {"4444414441"}},
        HighlightCase{"keywords ignore case", stPascal, {"Begin BEGIN"}, {"44444144444"}},
        HighlightCase{"a longer word is no keyword", stPascal, {"begins"}, {"111111"}},
        HighlightCase{"identifier with digits and underscore", stPascal, {"a_1b and"}, {"11111444"}},
        HighlightCase{"brace comment to its end", stPascal, {"x{y}z"}, {"13331"}},
        HighlightCase{"open brace makes the rest a comment", stPascal, {"a { x", "b end"}, {"11333", "33333"}},
        HighlightCase{"brace comment over lines", stPascal, {"{a", "b}", "end"}, {"33", "33", "444"}},
        HighlightCase{"(* *) is one comment", stPascal, {"(*x*) y"}, {"3333311"}},
        HighlightCase{"(* without end", stPascal, {"(* open", "more"}, {"3333333", "3333"}},
        HighlightCase{"a parenthesis alone is text", stPascal, {"(x)"}, {"111"}},
        HighlightCase{"line comment to the line end", stPascal, {"x // c", "y"}, {"113333", "1"}},
        HighlightCase{"strings end at their quote or the line end", stPascal, {"s := 'ab' + 'c", "end"},
                      {"11111555511155", "444"}},
        HighlightCase{"double quote is no Pascal string", stPascal, {"\"a\""}, {"111"}},
        HighlightCase{"numbers are plain", stPascal, {"x := 12.5"}, {"111111111"}},
        HighlightCase{"characters above 127 are plain", stPascal, {QString::fromUtf8("è:=à")}, {"1111"}},
        HighlightCase{"empty lines keep their place", stPascal, {"", "end", ""}, {"", "444", ""}},
        HighlightCase{"SQL minus is text", stSQL, {"a - b"}, {"11111"}},
        HighlightCase{"SQL double minus comments", stSQL, {"a -- c", "select"}, {"113333", "444444"}},
        HighlightCase{"SQL keywords any case", stSQL, {"SELECT x"}, {"44444411"}},
        HighlightCase{"SQL double-quoted string, single quote plain", stSQL, {"\"ab\" 'c'"}, {"55551111"}},
        HighlightCase{"SQL block comment", stSQL, {"/* a", "b */ from"}, {"3333", "333314444"}},
        HighlightCase{"C slash alone is text", stCpp, {"a / b"}, {"11111"}},
        HighlightCase{"C block comment then keyword", stCpp, {"/* c */ int"}, {"33333331444"}},
        HighlightCase{"C block comment without end", stCpp, {"/* c", "int"}, {"3333", "333"}},
        HighlightCase{"C line comment", stCpp, {"x// y"}, {"13333"}},
        HighlightCase{"C brace is text", stCpp, {"{ x }"}, {"11111"}},
        HighlightCase{"C string without end", stCpp, {"\"ab", "void"}, {"555", "4444"}},
        HighlightCase{"plain text has no syntax", stText, {"begin // 'x' {y}"}, {"1111111111111111"}}),
    DsgTests::CaseName<HighlightCase>);

TEST(SyntaxKeywords, ListsPerType)
{
    // Mixed case is deliberate here: the lookup ignores it.
    EXPECT_TRUE(frIsSyntaxKeyword(QStringLiteral("DownTo"), stPascal));
    EXPECT_FALSE(frIsSyntaxKeyword(QStringLiteral("void"), stPascal));
    EXPECT_TRUE(frIsSyntaxKeyword(QStringLiteral("variant"), stCpp));
    EXPECT_TRUE(frIsSyntaxKeyword(QStringLiteral("entry_point"), stSQL));
    // Plain text has no keyword list, so even a Pascal keyword is refused.
    EXPECT_FALSE(frIsSyntaxKeyword(QStringLiteral("begin"), stText));
}

TEST(SyntaxText, ClassesFollowEveryChange)
{
    TfrSyntaxText text;
    text.SetLines({QStringLiteral("x")});
    // The column comes first, then the line, both counted from 1; column 2 is just behind the "x".
    text.SetPos(2, 1);
    text.InsertText(QStringLiteral(" {c"));
    // Stops the test here, because Classes(0) below needs a first line.
    ASSERT_EQ(text.LineCount(), 1);
    // The text is now "x {c": the letter and the blank are text, the brace and what follows a
    // comment. No type was set, so this also relies on the syntax a new text starts with.
    EXPECT_EQ(text.Classes(0), QByteArray("\x01\x01\x03\x03", 4));
    // Nothing is edited here; the change of type alone must class the line anew.
    text.SetSyntaxType(stText);
    EXPECT_EQ(text.Classes(0), QByteArray("\x01\x01\x01\x01", 4));
}

TEST(SyntaxText, NeverEmptyAndLinesWithoutTrailingBlanks)
{
    TfrSyntaxText text;
    // An empty list still leaves one empty line, so the cursor has a line to stand on.
    text.SetLines({});
    EXPECT_EQ(text.RawLines(), QStringList{QString()});
    // Lines() drops blanks at the end only: three blanks become an empty line, while the blank
    // before "b" stays.
    text.SetLines({QStringLiteral("a  "), QStringLiteral("   "), QStringLiteral(" b")});
    EXPECT_EQ(text.Lines(), (QStringList{QStringLiteral("a"), QString(), QStringLiteral(" b")}));
}

TEST(SyntaxText, SearchStartsBelowTheCursorAndNeedsTwoLines)
{
    TfrSyntaxText text;
    text.SetLines({QStringLiteral("Alpha"), QStringLiteral("beta ALPHA")});
    EXPECT_TRUE(text.FindText(QStringLiteral("alpha")));
    EXPECT_EQ(text.CursorLine(), 2);
    EXPECT_EQ(text.CursorColumn(), 6);
    EXPECT_FALSE(text.FindText(QStringLiteral("alpha")));  // no wrap to the top

    TfrSyntaxText one;
    // With a single line there is nothing below the cursor, so even a text that is there is
    // reported as not found.
    one.SetLines({QStringLiteral("alpha")});
    one.Find(QStringLiteral("alpha"));
    EXPECT_EQ(one.Message(), QStringLiteral("Text \"alpha\" not found."));
    // Placing the cursor clears the message.
    one.SetPos(1, 1);
    EXPECT_TRUE(one.Message().isEmpty());
}

TEST(SyntaxText, CursorScrollsIntoTheWindowBothWays)
{
    TfrSyntaxText text;
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines.append(QString(60, QLatin1Char('x')));
    text.SetLines(lines);
    text.SetWindowCells(20, 10);
    text.SetPos(61, 50);  // right of and below the window at once
    // The window moves just far enough to show the cursor in its last cell: 61 - 20 = 41 columns
    // and 50 - 10 = 40 lines.
    EXPECT_EQ(text.XOffset(), 41);
    EXPECT_EQ(text.YOffset(), 40);
    text.SetPos(5000, -3);
    EXPECT_EQ(text.CursorColumn(), TfrSyntaxText::MaxColumn);
    EXPECT_EQ(text.CursorLine(), 1);
    EXPECT_EQ(text.YOffset(), 0);
}

}  // namespace

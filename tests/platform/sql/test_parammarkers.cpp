// Parameter markers: found outside quotes and comments, bound as "?", one parameter per name.
#include "platform/data/Params.h"
#include "platform/sql/SQLParamMarkers.h"
#include "platform/Variant.h"

#include <gtest/gtest.h>

namespace {

// Checks the text scanning beneath SQL parameters on plain strings, with no database.
// ParseParamMarkers turns named markers into "?" and lists their names, while ReplaceMarks works
// from the "?" text and puts replacements in. CreateParamsFromMarkers goes on to fill a TParams
// from the names, and BlankComments and FirstKeyword prepare or classify a statement. The tables
// share one rule: whatever looks like a marker, a mark or a comment inside quotes is plain text.
struct MarkerCase {
    const char* text;
    const char* bound;
    QStringList names;
};

TEST(ParamMarkers, FoundOutsideQuotesAndComments)
{
    // Names has one entry per "?", repeats and spelling kept, so :id, :ID and :Id give three
    // entries that line up with three marks. A doubled quote stays inside its literal, an unclosed
    // quote runs to the end of the text, and neither the colon in 1:2 nor the pair in Y::INT
    // starts a marker.
    const MarkerCase cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B=:b", "SELECT * FROM T WHERE A = ? AND B=?", {"A", "b"}},
        {"SELECT ':x' FROM T WHERE C = :c", "SELECT ':x' FROM T WHERE C = ?", {"c"}},
        {"SELECT \"A:B\" FROM T WHERE X=:x_1", "SELECT \"A:B\" FROM T WHERE X=?", {"x_1"}},
        {"WHERE S = 'it''s :x' AND Y = :y", "WHERE S = 'it''s :x' AND Y = ?", {"y"}},
        {"SELECT :a -- :no\n, :b /* :no2 */ FROM T", "SELECT ? -- :no\n, ? /* :no2 */ FROM T", {"a", "b"}},
        {"WHERE A = :id OR B = :ID OR C = :Id", "WHERE A = ? OR B = ? OR C = ?", {"id", "ID", "Id"}},
        {"SELECT '12:30', X[1:2], Y::INT FROM T", "SELECT '12:30', X[1:2], Y::INT FROM T", {}},
        {"UPDATE T SET A=:a WHERE K=:k;", "UPDATE T SET A=? WHERE K=?;", {"a", "k"}},
        {"SELECT ':unterminated", "SELECT ':unterminated", {}},
        {"", "", {}},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TSQLParamMarkers m = ParseParamMarkers(QString::fromUtf8(c.text));
        EXPECT_EQ(m.BoundText, QString::fromUtf8(c.bound));
        EXPECT_EQ(m.Names, c.names);
    }
}

TEST(ParamMarkers, MarksAreReplacedOutsideQuotesAndComments)
{
    // Three marks are live here. The null QString leaves B's mark standing but still uses up its
    // turn, so "(C)" lands on the third mark and not on the second.
    const QString bound = QStringLiteral("SELECT '?', \"?\" FROM T WHERE A = ? /* ? */ AND B = ? -- ?\n AND C = ?");
    EXPECT_EQ(ReplaceMarks(bound, {QStringLiteral("(A)"), QString(), QStringLiteral("(C)")}),
              QStringLiteral("SELECT '?', \"?\" FROM T WHERE A = (A) /* ? */ AND B = ? -- ?\n AND C = (C)"));
    // Marks beyond the replacements stay.
    EXPECT_EQ(ReplaceMarks(QStringLiteral("? ?"), {QStringLiteral("x")}), QStringLiteral("x ?"));
}

// Comments turn into blanks of their length, line breaks kept (quoted text that looks like a comment stays); the
// first word is found past blanks, comments and parentheses.
TEST(ParamMarkers, CommentsAreBlankedInPlaceAndSkippedBeforeTheFirstWord)
{
    const char* cases[][3] = {
        {"SELECT 1 -- it's :x\nFROM T", "SELECT 1           \nFROM T", "SELECT"},
        {"/* a\n:b */SELECT", "    \n     SELECT", "SELECT"},
        {"SELECT '--', \"/*\" FROM T /* open", "SELECT '--', \"/*\" FROM T        ", "SELECT"},
        {"SELECT 'it''s -- no' FROM T", "SELECT 'it''s -- no' FROM T", "SELECT"},
        {"  -- note\n with X AS (SELECT 1) SELECT", "         \n with X AS (SELECT 1) SELECT", "with"},
        {"((SELECT 1))", "((SELECT 1))", "SELECT"},
        {"/* only */", "          ", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const QString text = QString::fromUtf8(c[0]);
        EXPECT_EQ(BlankComments(text), QString::fromUtf8(c[1]));
        EXPECT_EQ(FirstKeyword(text).toString(), QString::fromUtf8(c[2]));
    }
}

TEST(ParamMarkers, OneUnsetNullParameterPerNameInTextOrder)
{
    TParams params;
    // Present beforehand to show that a name missing from the text is dropped.
    params.CreateParam(ftInteger, QStringLiteral("old")).SetAsInteger(3);
    // Three markers give two parameters: :BETA falls together with :Beta, and the first spelling
    // stays.
    CreateParamsFromMarkers(QStringLiteral("SELECT * FROM T WHERE B = :Beta AND A = :alpha AND C = :BETA"), params);
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0].Name, QStringLiteral("Beta"));
    EXPECT_EQ(params[1].Name, QStringLiteral("alpha"));
    for (int i = 0; i < params.Count(); ++i) {
        EXPECT_EQ(params[i].DataType, ftUnknown);
        EXPECT_TRUE(VarIsNull(params[i].Value));
    }
    // Comparing addresses proves that FindParam returns the stored element, not a copy.
    EXPECT_EQ(params.FindParam(QStringLiteral("beta")), &params[0]);
    EXPECT_EQ(params.FindParam(QStringLiteral("old")), nullptr);
}

}  // namespace

/*
 * Covers the general helpers: Italian number words, entity escaping, version parsing, SQL literals
 * from variants, splitting and joining, searches in text, character classes and the retry pause.
 * Most tests run a table of inputs against fixed results. The text searches share one convention,
 * positions counted from 1 with 0 for not found, but differ in what they treat as part of a word
 * or as quoted. Two tests touch process-wide settings, the decimal separator and the retry pause,
 * so the order of setting, calling and restoring matters there.
 */
#include "framework/QzUUtil.h"

#include "FrameworkTest.h"
#include "platform/Exceptions.h"
#include "platform/Variant.h"

#include <QGuiApplication>
#include <QSize>

#include <gtest/gtest.h>

namespace {

class QzUUtilTest : public FrameworkTest {};

struct WordsCase {
    const char* digits;
    const char* words;
};

TEST_F(QzUUtilTest, NumberToItalianWords)
{
    // The digits are read in groups of three. A group of 1 has its own form, "mille", "unmilione"
    // or "unmiliardo", against "duemila" and "duemiliardi". Tens drop their last vowel before uno
    // and otto, as in "ventuno" and "ottantotto", but "cento" keeps it: "centouno",
    // "centoottanta". A lone "0" is "zero", while "00" gives an empty text.
    const WordsCase cases[] = {
        {"0", "zero"},
        {"00", ""},
        {"", ""},
        {"1", "uno"},
        {"10", "dieci"},
        {"15", "quindici"},
        {"19", "diciannove"},
        {"21", "ventuno"},
        {"23", "ventitre"},
        {"28", "ventotto"},
        {"30", "trenta"},
        {"81", "ottantuno"},
        {"88", "ottantotto"},
        {"100", "cento"},
        {"101", "centouno"},
        {"118", "centodiciotto"},
        {"180", "centoottanta"},
        {"200", "duecento"},
        {"1000", "mille"},
        {"1001", "milleuno"},
        {"2000", "duemila"},
        {"21000", "ventunomila"},
        {"1000000", "unmilione"},
        {"1000000000", "unmiliardo"},
        {"1000001000", "unmiliardomille"},
        {"2000000000", "duemiliardi"},
        {"1234567", "unmilioneduecentotrentaquattromilacinquecentosessantasette"},
        // Only the last twelve digits count.
        {"1234567890123", "duecentotrentaquattromiliardicinquecentosessantasettemilioniottocentonovantamila"
                          "centoventitre"},
        // A minus sign counts as 0.
        {"-5", "cinque"},
    };
    for (const WordsCase& c : cases)
        EXPECT_EQ(NumberToItalianWords(QString::fromLatin1(c.digits)), QString::fromLatin1(c.words)) << c.digits;
}

TEST_F(QzUUtilTest, NumberToItalianWordsRefusesATeenWithoutUnitsDigit)
{
    // After a tens digit of 1 the units digit picks the word, as in "quindici", so here the minus
    // sign is an error, although in "-5" it passes as 0.
    EXPECT_THROW(NumberToItalianWords(QStringLiteral("1-")), EConvertError);
}

TEST_F(QzUUtilTest, EntitiesRoundTrip)
{
    const QString texts[] = {
        QStringLiteral("a & b < c"),
        QStringLiteral("L'alunno \"è\" già promosso: 30° § £ ç à ò ù ì é > 1"),
        // The characters of an entity come back as they were typed.
        QStringLiteral("&lt; &amp; &egrave;"),
        QStringLiteral(""),
    };
    // A typed "&lt;" survives because its ampersand is escaped too: it becomes "&amp;lt;" and one
    // unescaping gives "&lt;" back.
    for (const QString& t : texts)
        EXPECT_EQ(UnescapeEntities(EscapeEntities(t)), t) << t.toStdString();
}

TEST_F(QzUUtilTest, EntitiesEscapeAndUnescape)
{
    EXPECT_EQ(EscapeEntities(QStringLiteral("l'a")), QStringLiteral("l&apos;a"));
    EXPECT_EQ(EscapeEntities(QStringLiteral("a&b<c>")), QStringLiteral("a&amp;b&lt;c&gt;"));
    EXPECT_EQ(EscapeEntities(QStringLiteral("città")), QStringLiteral("citt&agrave;"));
    EXPECT_EQ(UnescapeEntities(QStringLiteral("&quot;x&quot; &deg;&sect;&pound;&ccedil;")),
              QStringLiteral("\"x\" °§£ç"));
    // One pass: what an entity gives is not read again.
    EXPECT_EQ(UnescapeEntities(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
    // A second pass over the result would turn it into a bare "&".
    EXPECT_EQ(UnescapeEntities(QStringLiteral("&amp;amp;")), QStringLiteral("&amp;"));
    // Unknown entities and lone ampersands stay.
    EXPECT_EQ(UnescapeEntities(QStringLiteral("&nbsp; & &am")), QStringLiteral("&nbsp; & &am"));
}

struct VersionCase {
    const char* text;
    // -1 marks a part that is not there or, at the end of the text, not a number.
    int major, minor, release;
};

TEST_F(QzUUtilTest, ParseVersion)
{
    const VersionCase cases[] = {
        {"1.0.0", 1, 0, 0}, {"2.1", 2, 1, -1},    {"", -1, -1, -1},    {"3", 3, -1, -1},
        {"1.2.x", 1, 2, -1}, {"1.2.3.4", 1, 2, 3}, {"10.20.30", 10, 20, 30},
    };
    for (const VersionCase& c : cases) {
        // Starting at 99 shows that absent parts are really set to -1 and not just left alone.
        int a = 99, b = 99, r = 99;
        ParseVersion(QString::fromLatin1(c.text), a, b, r);
        EXPECT_EQ(a, c.major) << c.text;
        EXPECT_EQ(b, c.minor) << c.text;
        EXPECT_EQ(r, c.release) << c.text;
    }
}

TEST_F(QzUUtilTest, ParseVersionRefusesANonNumericPartBeforeADot)
{
    int a, b, r;
    EXPECT_THROW(ParseVersion(QStringLiteral("a.1"), a, b, r), EConvertError);
    // The empty part between the two dots stands before a dot, so it is refused, whereas an
    // entirely empty text is accepted.
    EXPECT_THROW(ParseVersion(QStringLiteral("1..2"), a, b, r), EConvertError);
}

TEST_F(QzUUtilTest, VariantToSqlLiteral)
{
    // A comma is set so that the rows prove the literals use a point whatever the current
    // separator is.
    FormatSettings().DecimalSeparator = u',';
    const QString q = QStringLiteral("'");
    const QString none;
    struct Case {
        QVariant value;
        // Wraps numbers only, and empty means bare numbers: with a quote -0.25 becomes '-0.25'.
        QString numberQuote;
        // A quote inside a text is doubled. Array items are joined with ", " and nested arrays are
        // flattened, so {1, {2, 3}} reads as "1, 2, 3". A value of an unsupported type, here a
        // QSize, gives an empty text rather than an error.
        const char* expected;
    } cases[] = {
        {VarNull(), none, "NULL"},
        {VarEmpty(), none, "NULL"},
        {QVariant(3.5), none, "3.5"},
        {QVariant(-0.25), q, "'-0.25'"},
        {QVariant(42), none, "42"},
        {QVariant(qint64(9000000000)), none, "9000000000"},
        {VarFromCurrency(Currency::FromDouble(12.5)), none, "12.5"},
        {QVariant(true), none, "TRUE"},
        {QVariant(false), none, "FALSE"},
        {QVariant(QStringLiteral("Rossi")), none, "'Rossi'"},
        {QVariant(QStringLiteral("D'Angelo")), none, "'D''Angelo'"},
        {VarFromDateTime(EncodeDate(2024, 6, 1)), none, "#2024-06-01#"},
        {VarArrayOf({1, QStringLiteral("a"), VarNull(), 2.5}), none, "1, 'a', NULL, 2.5"},
        {VarArrayOf({1, VarArrayOf({2, 3})}), none, "1, 2, 3"},
        {QVariant(QSize(1, 2)), none, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariantToSqlLiteral(c.value, q, QStringLiteral("#"), c.numberQuote, QStringLiteral("yyyy-mm-dd")),
                  QString::fromLatin1(c.expected))
            << c.expected;
    // The process-wide separator is left as it was.
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
}

TEST_F(QzUUtilTest, VariantToSqlLiteralFormatsDatesInArraysWithTheDefaultPattern)
{
    // A date is a number of days and a time a fraction of one, so adding them gives the moment.
    const TDateTime when = EncodeDate(2024, 6, 1) + EncodeTime(10, 30, 0, 0);
    const QVariant array = VarArrayOf({VarFromDateTime(when), VarFromDateTime(EncodeDate(2024, 6, 2))});
    // The "yyyy" pattern is ignored for array items. The default one adds the time for the first
    // value and leaves it out for the second, which is at midnight.
    EXPECT_EQ(VariantToSqlLiteral(array, QStringLiteral("'"), QStringLiteral("'"), QString(), QStringLiteral("yyyy")),
              QStringLiteral("'01/06/2024 10:30:00', '02/06/2024'"));
}

TEST_F(QzUUtilTest, VarArrayLength)
{
    EXPECT_EQ(VarArrayLength(VarArrayOf({1, 2, 3}), 1), 3);
    EXPECT_EQ(VarArrayLength(VarArrayOf({}), 1), 0);
    // A plain value or null is not an array and counts as length 0, the same as an empty array.
    EXPECT_EQ(VarArrayLength(QVariant(5), 1), 0);
    EXPECT_EQ(VarArrayLength(VarNull(), 1), 0);
}

TEST_F(QzUUtilTest, SplitAndJoin)
{
    QStringList list{QStringLiteral("keep")};
    // An empty separator splits nothing and leaves the list as it was.
    SplitText(QStringLiteral("a;b"), QString(), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("keep")});

    struct Case {
        const char* text;
        const char* separator;
        QStringList items;
    } cases[] = {
        {"a;b;c", ";", {"a", "b", "c"}},
        {"a;b;", ";", {"a", "b", ""}},
        {"", ";", {""}},
        {"abc", ";", {"abc"}},
        {"a<>b<><>c", "<>", {"a", "b", "", "c"}},
    };
    for (const Case& c : cases) {
        // With a separator the old content is replaced: the first case starts with "keep" still in
        // the list and expects only its own items.
        SplitText(QString::fromLatin1(c.text), QString::fromLatin1(c.separator), list);
        EXPECT_EQ(list, c.items) << c.text;
        // Joining restores the text exactly, since empty items, also one after a final separator,
        // are kept.
        EXPECT_EQ(JoinText(list, QString::fromLatin1(c.separator)), QString::fromLatin1(c.text));
    }
    // An empty list joins to the same text as a list with one empty item, so splitting that text
    // does not bring the empty list back.
    EXPECT_EQ(JoinText({}, QStringLiteral(";")), QString());
}

TEST_F(QzUUtilTest, PosWord)
{
    struct Case {
        const char* word;
        const char* text;
        // With whole set, a letter or digit next to the hit refuses it, but an underscore does
        // not: "X_FROM" matches at 3. PosSQLKeyword is stricter about this. In "AAA" the hit at 1
        // has an A after it and the hit at 2 an A before it, so the result is 0.
        bool whole, caseSensitive;
        int expected;
    } cases[] = {
        {"FROM", "X_FROM Y", true, true, 3},
        {"FROM", "XFROM", true, true, 0},
        {"FROM", "XFROM", false, true, 2},
        {"FROM", "FROMX FROM", true, true, 7},
        {"from", "select * FROM t", true, false, 10},
        {"from", "select * FROM t", true, true, 0},
        {"FROM", "FROM", true, true, 1},
        {"A1", "A12 A1", true, true, 5},
        // A later hit overlapping a refused one still has a neighbour before it.
        {"AA", "AAA", true, true, 0},
        {"AA", "AAA AA", true, true, 5},
        {"", "abc", false, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosWord(QString::fromLatin1(c.word), QString::fromLatin1(c.text), c.whole, c.caseSensitive),
                  c.expected)
            << c.word << " in " << c.text;
}

TEST_F(QzUUtilTest, SearchOutsideQuotes)
{
    const QString q = QStringLiteral("'");
    // The first "=" lies between quotes and is skipped; the second is the eighth character.
    EXPECT_EQ(PosOutsideQuotes(QStringLiteral("'a=b' c=d"), QStringLiteral("="), q), 8);
    EXPECT_EQ(PosOutsideQuotes(QStringLiteral("'a=b'"), QStringLiteral("="), q), 0);
    // An empty quote character turns the quoting off, so the "=" at 3 counts.
    EXPECT_EQ(PosOutsideQuotes(QStringLiteral("'a=b'"), QStringLiteral("="), QString()), 3);
    EXPECT_EQ(PosOutsideQuotes(QStringLiteral("x AND 'y AND z' AND w"), QStringLiteral(" AND "), q), 2);
    // The arguments are the other way round from PosOutsideQuotes: the text to find comes first
    // here.
    EXPECT_EQ(CountOutsideQuotes(QStringLiteral("="), QStringLiteral("'a=b' c=d e=f"), q), 2);
    EXPECT_EQ(CountOutsideQuotes(QStringLiteral("="), QStringLiteral("a=b=c"), QString()), 2);
    EXPECT_EQ(CountOutsideQuotes(QString(), QStringLiteral("abc"), q), 0);
}

TEST_F(QzUUtilTest, SmallTextHelpers)
{
    EXPECT_EQ(LastPos(QStringLiteral("."), QStringLiteral("a.b.c")), 4);
    EXPECT_EQ(LastPos(QStringLiteral("."), QStringLiteral("abc")), 0);
    EXPECT_TRUE(MatchAt(QStringLiteral("abc"), QStringLiteral("bc"), 2));
    EXPECT_FALSE(MatchAt(QStringLiteral("abc"), QStringLiteral("bc"), 3));
    EXPECT_FALSE(MatchAt(QStringLiteral("abc"), QString(), 1));
    // Positions start at 1, so 0 matches nothing.
    EXPECT_FALSE(MatchAt(QStringLiteral("abc"), QStringLiteral("a"), 0));

    // Despite the name, the separator added is a slash, and just when the path does not already
    // end in one.
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/opt/tervalis")), QStringLiteral("/opt/tervalis/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/opt/tervalis/")), QStringLiteral("/opt/tervalis/"));
    EXPECT_EQ(AddTrailingBackslash(QString()), QStringLiteral("/"));
}

TEST_F(QzUUtilTest, CharacterClasses)
{
    struct Case {
        QString text;
        // True for a text wholly of letters or wholly of digits; a mix such as "a1" is refused.
        // Spaces around the text are ignored, spaces within it are not. Accented letters do not
        // count as letters, and a blank text belongs to no class.
        bool alpha, digit, alnum;
    } cases[] = {
        {QStringLiteral(" abc "), true, false, true},
        {QStringLiteral("123"), false, true, true},
        {QStringLiteral("a1"), false, false, false},
        {QStringLiteral(""), false, false, false},
        {QStringLiteral("   "), false, false, false},
        {QStringLiteral("àb"), false, false, false},
        {QStringLiteral("a b"), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAlphaText(c.text), c.alpha) << c.text.toStdString();
        EXPECT_EQ(IsDigitText(c.text), c.digit) << c.text.toStdString();
        EXPECT_EQ(IsAlnumText(c.text), c.alnum) << c.text.toStdString();
    }
}

TEST_F(QzUUtilTest, RetryWaitCountsDownOnlyWhileTriesAreLeft)
{
    int tries = 2;
    RetryWait(tries, 1);
    EXPECT_EQ(tries, 1);
    // No override cursor may be left on the application's stack after the wait.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    tries = 0;
    // With no tries left the call must return at once; actually waiting this long would hang the
    // test for over a quarter of an hour.
    RetryWait(tries, 1000000);
    EXPECT_EQ(tries, 0);
}

}  // namespace

namespace {

TEST_F(QzUUtilTest, SqlKeywordsAreWholeWordsOutsideQuotes)
{
    struct Case {
        const char* keyword;
        const char* text;
        // Where the search begins; the result still counts from the start of the text. Starting at
        // 11 skips the FROM at 10 and finds the inner one at 38.
        int start;
        int expected;
    };
    // Case is ignored. Underscore and "$" belong to a word, so DATE_FROM and FROM$X are passed
    // over. A doubled quote does not end the quoted text, and a quote left open hides the rest.
    // ORDER BY is matched with exactly one space, so two spaces give 0.
    const Case cases[] = {
        {"FROM", "SELECT A FROM T", 1, 10},
        {"FROM", "select a from t", 1, 10},
        {"FROM", "SELECT DATEFROM, A FROM T", 1, 20},
        {"FROM", "SELECT DATE_FROM, FROM$X, A FROM T", 1, 29},
        {"FROM", "SELECT 'FROM' AS X, \"FROM\" FROM T", 1, 28},
        {"FROM", "SELECT 'it''s FROM' FROM T", 1, 21},
        {"FROM", "SELECT A\r\nFROM T", 1, 11},
        {"FROM", "SELECT A,FROMX FROM(T)", 1, 16},
        {"ORDER BY", "SELECT A FROM T ORDER BY A", 1, 17},
        {"ORDER BY", "SELECT A FROM T ORDER  BY A", 1, 0},
        {"FROM", "SELECT A FROM T WHERE B IN (SELECT C FROM U)", 11, 38},
        {"FROM", "SELECT 'FROM", 1, 0},
        {"", "SELECT A FROM T", 1, 0},
        {"WHERE", "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyword << " in " << c.text);
        EXPECT_EQ(PosSQLKeyword(QString::fromLatin1(c.keyword), QString::fromLatin1(c.text), c.start), c.expected);
    }
}

TEST_F(QzUUtilTest, RetryWaitUsesTheReplaceablePause)
{
    QList<int> pauses;
    // Recording the pause instead of sleeping keeps the test fast and makes the length of each
    // wait visible.
    SetRetryWaitPause([&](int ms) { pauses.append(ms); });
    int tries = 2;
    RetryWait(tries, 250);
    RetryWait(tries, 250);
    RetryWait(tries, 250);  // none left: no pause
    EXPECT_EQ(pauses, (QList<int>{250, 250}));
    EXPECT_EQ(tries, 0);
    // The lambda refers to the local list, so it has to be taken out before the test returns;
    // otherwise a later wait would write to a destroyed object.
    SetRetryWaitPause({});
}

}  // namespace

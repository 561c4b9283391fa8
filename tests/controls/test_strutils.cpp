/*
 * Runs the string helpers against fixed tables and short call sequences. Word and list positions
 * count from 1, and a start index of 0 means there is no such word. The delimiter sets are built
 * once and passed to each call, while the list walk keeps its place in a variable that each call
 * moves on.
 */
#include "controls/rxStrUtils.h"

#include <gtest/gtest.h>

namespace {

const TCharSet kSpaceComma{u' ', u','};

struct WordCase {
    const char* text;
    int n;
    int start;
    const char* word;
};

TEST(StrUtils, NthWordAndStartIndex)
{
    // Runs of delimiters count as one gap, so in "  ab,,cd " word 2 is "cd", which starts at
    // character 7. A word number of 0 or past the last word gives start 0 and an empty text.
    const WordCase cases[] = {
        {"  ab,,cd ", 1, 3, "ab"},
        {"  ab,,cd ", 2, 7, "cd"},
        {"  ab,,cd ", 3, 0, ""},
        {"  ab,,cd ", 0, 0, ""},
        {"", 1, 0, ""},
        {",,,", 1, 0, ""},
        {"10,20 30,40", 4, 10, "40"},
        {"single", 1, 1, "single"},
    };
    for (const WordCase& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(WordStartIndex(c.n, text, kSpaceComma), c.start) << c.text << " #" << c.n;
        EXPECT_EQ(NthWord(c.n, text, kSpaceComma), QString::fromLatin1(c.word)) << c.text << " #" << c.n;
    }
}

TEST(StrUtils, NextDelimitedItemWalksTheList)
{
    const QString text = QStringLiteral("a;;bc;");
    const TCharSet semi{u';'};
    // Each call leaves pos one past the delimiter it stopped at: 1 to 3, then 4, then 7. Two
    // adjacent delimiters enclose an empty item, unlike the word functions, which skip them. At 7,
    // past the six characters, the call still returns an empty text and moves pos to 8.
    int pos = 1;
    EXPECT_EQ(NextDelimitedItem(text, pos, semi), QStringLiteral("a"));
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(NextDelimitedItem(text, pos, semi), QString());
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(NextDelimitedItem(text, pos, semi), QStringLiteral("bc"));
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(NextDelimitedItem(text, pos, semi), QString());
    EXPECT_EQ(pos, 8);
}

TEST(StrUtils, ReplaceAllText)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"aaa", "aa", "a", "aa"},         // no overlap, no rescan
        {"abcabc", "b", "bb", "abbcabbc"}, // the replacement is not searched again
        {"abc", "", "x", "abc"},          // an empty search finds nothing
        {"abc", "d", "x", "abc"},
        {"xax", "x", "", "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAllText(QString::fromLatin1(c.text), QString::fromLatin1(c.search),
                                 QString::fromLatin1(c.replacement)),
                  QString::fromLatin1(c.expected))
            << c.text << " / " << c.search;
}

TEST(StrUtils, OnlyCharsOfAndRepeatChar)
{
    const TCharSet digits(QStringView(u"0123456789"));
    // An empty text holds no character outside the set, so it passes.
    EXPECT_TRUE(OnlyCharsOf(QString(), digits));
    EXPECT_TRUE(OnlyCharsOf(QStringLiteral("2026"), digits));
    EXPECT_FALSE(OnlyCharsOf(QStringLiteral("20 26"), digits));
    EXPECT_FALSE(OnlyCharsOf(QString(QChar(0x0662)), digits));  // outside the single-byte range
    EXPECT_EQ(RepeatChar(u'D', 3), QStringLiteral("DDD"));
    EXPECT_EQ(RepeatChar(u'D', 0), QString());
    EXPECT_EQ(RepeatChar(u'D', -2), QString());
}

}  // namespace

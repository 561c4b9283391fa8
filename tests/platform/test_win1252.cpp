/*
 * Checks the conversion between Windows-1252 bytes and text in both directions, together with the
 * test that tells UTF-8 bytes from Windows-1252 ones. Decoding has a character for each byte,
 * while encoding can lose characters; CanEncode and Unencodable report that loss, and their
 * answers must agree with what Encode does.
 */
#include "platform/Win1252.h"

#include <gtest/gtest.h>

TEST(Win1252, DecodesTheWholePage)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const QString text = Win1252::Decode(all);
    // Stops the test on a wrong length, since the checks below index up to 0xE8.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));  // euro
    EXPECT_EQ(text[0x92], QChar(0x2019));  // right single quote
    EXPECT_EQ(text[0xE8], QChar(0xE8));    // è
    EXPECT_EQ(text[0x81], QChar(0x81));    // unassigned byte kept as its C1 control
    // The round trip shows that no two bytes decode to the same character.
    EXPECT_EQ(Win1252::Encode(text), all);
}

TEST(Win1252, OnlyValidUtf8BeyondAsciiLooksLikeUtf8)
{
    const struct {
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"plain ASCII, long enough for the fast path", false},
        {"caff\xC3\xA8 e pi\xC3\xB9", true},
        {"caff\xE8 e pi\xF9", false},          // Windows-1252
        {"\xC3\xA8\xE8", false},               // mixed
        {"fine \xC3", false},                    // cut short
        {"\xC0\xAF", false},                    // overlong
        {"\xED\xA0\x80", false},               // a surrogate
        {"\xF0\x9F\x98\x80 and more ASCII after", true},
        {"\xE2\x82\xAC", true},
        {"", false},
    };
    // Pure ASCII and empty input answer false: they read the same either way, so they are no
    // evidence of UTF-8.
    for (const auto& c : cases)
        EXPECT_EQ(Win1252::LooksLikeUtf8(c.bytes.constData(), c.bytes.size()), c.utf8) << c.bytes.toHex().constData();
}

TEST(Win1252, UnencodableCharactersBecomeQuestionMarks)
{
    struct Case {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("perché"), QByteArray("perch\xE9")},
        {QStringLiteral("€ 5"), QByteArray("\x80 5")},
        {QStringLiteral("Ω"), QByteArray("?")},
        {QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), QByteArray("a?b")},  // outside the BMP: one character, one "?"
        {QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win1252::Encode(c.text), c.bytes) << c.text.toStdString();
        // A "?" in the expected bytes stands for a lost character, which holds only while no text
        // in the table contains a question mark of its own.
        EXPECT_EQ(Win1252::CanEncode(c.text), !c.bytes.contains('?')) << c.text.toStdString();
    }
}

// What a refusal names: each character Encode would lose, once, in order of appearance, pairs outside the basic
// plane whole.
TEST(Win1252, UnencodableNamesEachLostCharacterOnce)
{
    // In the first case "ó" is encodable and so not listed, and the second "Ł" is not repeated.
    const struct {
        QString text, lost;
    } cases[] = {
        {QStringLiteral("Łódź → Łeba"), QStringLiteral("Łź→")},
        {QStringLiteral("perché € Œ"), QString()},
        {QString::fromUtf8("a\xF0\x9F\x98\x80" "b\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Win1252::Unencodable(c.text), c.lost) << c.text.toStdString();
}

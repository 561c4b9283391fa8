#include "platform/SingleByteCodec.h"

#include <gtest/gtest.h>

namespace {
// A page whose upper half is Latin-1 but for two bytes: 0x80 holds the euro sign, 0x81 holds "é" a second time.
SingleByteCodec MadeUpPage()
{
    std::array<char16_t, 128> upper{};
    for (int i = 0; i < 128; ++i)
        upper[i] = static_cast<char16_t>(0x80 + i);
    upper[0] = 0x20AC;
    upper[1] = 0x00E9;
    return SingleByteCodec(upper);
}
}  // namespace

TEST(SingleByteCodec, DecodesByTheTableAndEncodesEachCharacterToItsFirstByte)
{
    const SingleByteCodec page = MadeUpPage();
    EXPECT_EQ(page.Decode(QByteArray("a\x80\x81\xE9")), QStringLiteral("a€éé"));

    const struct {
        char16_t c;
        int byte;
    } cases[] = {{u'a', 'a'}, {0x20AC, 0x80}, {0x00E9, 0x81}, {0x00FF, 0xFF}, {0x0080, -1}, {0x2022, -1}};
    for (const auto& k : cases)
        EXPECT_EQ(page.EncodeChar(k.c), k.byte) << int(k.c);

    // A character beyond the BMP is one "?", not two.
    EXPECT_EQ(page.Encode(QStringLiteral("€x\U0001F600é")), QByteArray("\x80x?\x81"));
    EXPECT_TRUE(page.CanEncode(QStringLiteral("aé€")));
    EXPECT_FALSE(page.CanEncode(QStringLiteral("a\u2022")));
}

/*
 * Checks encoding to code page 437 on accented letters, box characters and characters the page
 * lacks, then takes 256 byte values through decoding and back.
 */
#include "platform/CodePage437.h"

#include <gtest/gtest.h>

TEST(CodePage437, ItalianLettersBoxCharactersAndWhatItCannotHold)
{
    EXPECT_EQ(CodePage437::Encode(QStringLiteral("àèìòù")), QByteArray("\x85\x8A\x8D\x95\x97"));
    EXPECT_EQ(CodePage437::Encode(QStringLiteral("┌─┬┐│└┘")), QByteArray("\xDA\xC4\xC2\xBF\xB3\xC0\xD9"));
    // Letters of code page 850 that 437 lacks, the euro and a character outside the basic plane.
    EXPECT_EQ(CodePage437::Encode(QStringLiteral("ÀÈ€x") + QString::fromUcs4(U"\U0001F600")), QByteArray("???x?"));
    EXPECT_EQ(CodePage437::EncodeChar(u'A'), 0x41);
    EXPECT_EQ(CodePage437::EncodeChar(u'é'), 0x82);
    EXPECT_EQ(CodePage437::EncodeChar(u'€'), -1);

    // The zero byte and the control codes are included, so Decode must give each byte a character
    // of its own.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    EXPECT_EQ(CodePage437::Encode(CodePage437::Decode(all)), all);
}

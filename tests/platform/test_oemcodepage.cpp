/*
 * Checks that OEM bytes decode to Italian letters and encode back unchanged, over all 256 byte
 * values too.
 */
#include "platform/OemCodePage.h"

#include <gtest/gtest.h>

TEST(OemCodePage, DecodesTheItalianLettersAndRoundTrips)
{
    // "perché più è là" as an Italian MS-DOS wrote it.
    const QByteArray oem("perch\x82 pi\x97 \x8A l\x85");
    EXPECT_EQ(OemCodePage::Decode(oem), QStringLiteral("perché più è là"));
    EXPECT_EQ(OemCodePage::Encode(QStringLiteral("perché più è là")), oem);

    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    EXPECT_EQ(OemCodePage::Encode(OemCodePage::Decode(all)), all);
    // The euro has no byte here, so a question mark replaces it.
    EXPECT_EQ(OemCodePage::Encode(QStringLiteral("€")), QByteArray("?"));
}

/*
 * Pins down the string functions: the keyed digest, the password check built on it, the scrambler
 * with its inverse, and small helpers for trimming, cutting and padding. Digests and scrambled
 * bytes are compared with fixed values, because stored data made earlier must still match. Further
 * tests check properties instead: length and character range of a digest for long or odd texts,
 * and a round trip through scrambler and unscrambler. Password checks start from a digest made
 * here with the default key, then vary one input at a time.
 */
#include "framework/QzUStrFunc.h"

#include "FrameworkTest.h"
#include "framework/QzUMessages.h"

#include <gtest/gtest.h>

namespace {

class QzUStrFuncTest : public FrameworkTest {};

// The same key that CheckPassword falls back to when it is given an empty one.
const QString kKey = QString::fromLatin1(kQzDefaultDigestKey);

// Built by count, so the nul characters are part of the text and add to its size like others.
QString Nuls(int n)
{
    return QString(n, QChar(0));
}

// Digests computed separately in exact arithmetic rounded to 64-bit mantissas at every step, as the stored
// digests were made.
TEST_F(QzUStrFuncTest, KeyedDigestKnownValues)
{
    struct Case {
        QString text, key;
        // 0 asks for a digest as long as the text: the 13 characters of "Tervalis2024!" give 13
        // letters, and an empty text gives an empty digest. With any other length even an empty
        // text gives a full digest.
        int length;
        QString low, high;
        const char* digest;
    } cases[] = {
        {QStringLiteral("password"), kKey, 16, QStringLiteral("A"), QStringLiteral("Z"), "NHCTUJAXZSDUODPT"},
        {QStringLiteral("ADMIN"), kKey, 16, QStringLiteral("A"), QStringLiteral("Z"), "LVHEMXEHTBGPFVAL"},
        {QStringLiteral("Tervalis2024!"), kKey, 0, QStringLiteral("A"), QStringLiteral("Z"), "FVDXLOHBGIVBR"},
        {QStringLiteral("abc"), QStringLiteral("k"), 8, QStringLiteral("0"), QStringLiteral("9"), "70242074"},
        {QString(40, u'x'), QStringLiteral("chiave"), 10, QStringLiteral("a"), QStringLiteral("z"), "mdjmbqcasr"},
        {QStringLiteral("àèìòù€"), kKey, 12, QStringLiteral("A"), QStringLiteral("Z"), "WIUXOTJCZBOF"},
        {QString(), kKey, 16, QStringLiteral("A"), QStringLiteral("Z"), "IGHGLNESJPBKDHCZ"},
        {QString(), kKey, 0, QStringLiteral("A"), QStringLiteral("Z"), ""},
        // Empty bounds are "0" and "9"; a high bound below the low one gives that bound only.
        {QStringLiteral("abc"), QStringLiteral("k"), 8, QString(), QString(), "70242074"},
        {QStringLiteral("abc"), QStringLiteral("k"), 6, QStringLiteral("z"), QStringLiteral("a"), "aaaaaa"},
        // Texts that overflow the 32-bit cube or the 15-digit decimal form.
        {QString(1500, u'A'), kKey, 16, QStringLiteral("A"), QStringLiteral("Z"), "OIFMHTGLYUFGMHVP"},
        {QChar(1) + Nuls(1499), QStringLiteral("k"), 8, QStringLiteral("A"), QStringLiteral("Z"), "IKLDUKOU"},
        {Nuls(5), QStringLiteral("k"), 5, QStringLiteral("A"), QStringLiteral("Z"), "CEYGA"},
    };
    // The message shows just the first 20 characters, as some texts are 1500 long.
    for (const Case& c : cases)
        EXPECT_EQ(KeyedDigest(c.text, c.key, c.length, c.low, c.high), QString::fromLatin1(c.digest))
            << c.text.left(20).toStdString() << " / " << c.length;
}

TEST_F(QzUStrFuncTest, KeyedDigestHasTheLengthAndRangeAskedForWhateverTheText)
{
    // Chosen to strain the arithmetic: empty and short texts, long runs of one code, high and very
    // low codes, and a lone non-zero character before thousands of nuls.
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("segreto"),
        QString(300, u'z'),
        QString(1100, QChar(0xFF)),
        QString(2000, u'A'),
        QString(5000, QChar(1)),
        QChar(0xFF) + Nuls(3000),
        QString(4000, QChar(0x7F)) + QStringLiteral("ùàè"),
    };
    struct Bounds {
        QString low, high;
    } bounds[] = {
        {QStringLiteral("A"), QStringLiteral("Z")},
        {QStringLiteral("0"), QStringLiteral("9")},
        {QStringLiteral("a"), QStringLiteral("c")},
    };
    // 9 texts, 3 ranges and 4 lengths make 108 digests; the narrow range "a" to "c" leaves the
    // least room for a code out of bounds.
    for (const QString& text : texts)
        for (const Bounds& b : bounds)
            for (int length : {0, 1, 16, 40}) {
                const QString d = KeyedDigest(text, kKey, length, b.low, b.high);
                // Fatal, like the range check below, so the first bad digest ends the test instead
                // of flooding the output.
                ASSERT_EQ(d.size(), length == 0 ? text.size() : length);
                for (QChar c : d)
                    ASSERT_TRUE(c >= b.low[0] && c <= b.high[0])
                        << "text of " << text.size() << " characters gave code " << int(c.unicode());
            }
}

TEST_F(QzUStrFuncTest, KeyedDigestRefusesAnEmptyKey)
{
    // An empty key is refused here, whereas CheckPassword accepts one and takes the default key
    // instead.
    EXPECT_THROW(KeyedDigest(QStringLiteral("abc"), QString(), 8, QStringLiteral("A"), QStringLiteral("Z")),
                 EQzInternalError);
}

TEST_F(QzUStrFuncTest, CheckPassword)
{
    // The digest is 16 long, and CheckPassword gets no length argument: it works with the length
    // of the stored digest.
    const QString stored = KeyedDigest(QStringLiteral("password"), kKey, 16, QStringLiteral("A"), QStringLiteral("Z"));
    EXPECT_TRUE(CheckPassword(QStringLiteral("password"), stored, QString()));
    EXPECT_TRUE(CheckPassword(QStringLiteral("password"), stored, kKey));
    EXPECT_FALSE(CheckPassword(QStringLiteral("Password"), stored, QString()));
    // The comparison is case-sensitive, so a stored digest in lower case no longer matches.
    EXPECT_FALSE(CheckPassword(QStringLiteral("password"), stored.toLower(), QString()));
    EXPECT_FALSE(CheckPassword(QStringLiteral("password"), stored, QStringLiteral("altra")));
    // A short password is stretched with the key to the stored length.
    const QString shortStored = KeyedDigest(QStringLiteral("ab"), kKey, 16, QStringLiteral("A"), QStringLiteral("Z"));
    EXPECT_EQ(shortStored.size(), 16);
    EXPECT_TRUE(CheckPassword(QStringLiteral("ab"), shortStored, QString()));
    // An empty stored digest accepts the empty password only.
    EXPECT_TRUE(CheckPassword(QString(), QString(), QString()));
    // With a stored length of 0 the digest takes the length of the text, so "x" gives one
    // character and cannot equal the empty digest.
    EXPECT_FALSE(CheckPassword(QStringLiteral("x"), QString(), QString()));
}

TEST_F(QzUStrFuncTest, ScrambleString)
{
    struct Case {
        QByteArray text;
        quint16 key;
        // Kept as hex because the output may hold nuls and bytes above 0x7f. Three zero bytes
        // under 65535 become ff, 53, 23, so equal input bytes do not give equal output bytes.
        QByteArray hex;
    } cases[] = {
        {"masterkey", 51382, "a5685daa5e7c5ef491"},
        {"SYSDBA", 51382, "9b0a8d92c954"},
        {"abc", 0, "61bf66"},
        {QByteArray(3, '\0'), 65535, "ff5323"},
        {"", 51382, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrambleString(c.text, c.key).toHex(), c.hex) << c.text.constData();
        // A second call must give the same bytes: no state is carried from one call to the next.
        EXPECT_EQ(ScrambleString(c.text, c.key), ScrambleString(c.text, c.key));
    }
    // Texts go through the single-byte codes and keep their length.
    const QString text = QStringLiteral("città€");
    // The text has six characters. UTF-8 would need 2 bytes for "à" and 3 for "€", so the equal
    // size shows one byte per character.
    const QString scrambled = ScrambleString(text, 51382);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_EQ(scrambled, ScrambleString(text, 51382));
    EXPECT_NE(scrambled, ScrambleString(text, 51383));
    EXPECT_EQ(ScrambleString(QString(), 7), QString());
}

TEST_F(QzUStrFuncTest, UnscrambleStringUndoesTheScrambler)
{
    // The space in "\x80\xff a" ends the hex escape; without it the "a" would be read as a third
    // hex digit. The explicit size of 4 leaves out the terminating nul.
    const QByteArray texts[] = {"masterkey", "SYSDBA", QByteArray(3, '\0'), "", QByteArray("\x80\xff a", 4)};
    for (const QByteArray& text : texts)
        for (quint16 key : {quint16(51382), quint16(0), quint16(65535)}) {
            SCOPED_TRACE(testing::Message() << text.toHex().constData() << " / " << key);
            EXPECT_EQ(UnscrambleString(ScrambleString(text, key), key), text);
        }
    // Starts from fixed bytes, so a matching change to both functions, which the round trip would
    // miss, still fails here.
    EXPECT_EQ(UnscrambleString(QByteArray::fromHex("a5685daa5e7c5ef491"), 51382), QByteArray("masterkey"));
    // The scrambler is not its own inverse.
    EXPECT_NE(ScrambleString(ScrambleString(QByteArray("masterkey"), 51382), 51382), QByteArray("masterkey"));
    const QString text = QStringLiteral("città€");
    EXPECT_EQ(UnscrambleString(ScrambleString(text, 51382), 51382), text);
}

TEST_F(QzUStrFuncTest, ElementaryFunctions)
{
    EXPECT_EQ(TrimText(QStringLiteral(" \t a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(LeftStr(QStringLiteral("abcdef"), 2), QStringLiteral("ab"));
    // A count of 0 means the whole text, not an empty one.
    EXPECT_EQ(LeftStr(QStringLiteral("abcdef"), 0), QStringLiteral("abcdef"));
    EXPECT_EQ(LeftStr(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(RightStr(QStringLiteral("abcdef"), 2), QStringLiteral("ef"));
    // Asking for more than there is gives an empty text, unlike LeftStr, which returns what it
    // has.
    EXPECT_EQ(RightStr(QStringLiteral("ab"), 3), QString());
    // Positions count from 1, so 2 is the "b".
    EXPECT_EQ(SubStr(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
    // A length of 0 means up to the end.
    EXPECT_EQ(SubStr(QStringLiteral("abcdef"), 3, 0), QStringLiteral("cdef"));
    EXPECT_EQ(SubStr(QStringLiteral("abc"), 5, 1), QString());
    EXPECT_EQ(PadLeft(QStringLiteral("7"), QStringLiteral("0"), 3), QStringLiteral("007"));
    // An empty pad, like a nul one below, counts as a space.
    EXPECT_EQ(PadLeft(QStringLiteral("7"), QString(), 3), QStringLiteral("  7"));
    EXPECT_EQ(PadLeft(QStringLiteral("7"), QString(QChar(0)), 2), QStringLiteral(" 7"));
    // A text longer than the width is cut to it, keeping the left part.
    EXPECT_EQ(PadLeft(QStringLiteral("12345"), QStringLiteral("0"), 3), QStringLiteral("123"));
    // A pad of several characters is added whole and can overshoot.
    EXPECT_EQ(PadLeft(QStringLiteral("x"), QStringLiteral("ab"), 4), QStringLiteral("ababx"));
    // A width of 0 stands for 80.
    EXPECT_EQ(PadLeft(QStringLiteral("x"), QStringLiteral("-"), 0).size(), 80);
    EXPECT_EQ(Replicate(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    EXPECT_EQ(Replicate(QStringLiteral("ab"), 0), QString());
}

}  // namespace

/*
 * Trims, cuts and pads strings, derives a digest from a text and a key, and scrambles bytes with a
 * rolling key. CheckPassword recomputes the digest at the stored one's length and compares the
 * two. KeyedDigest and the QString scramblers encode to Windows-1252 first and decode at the end,
 * so their arithmetic runs on bytes.
 */
#include "framework/QzUStrFunc.h"

#include "framework/QzUMessages.h"
#include "platform/Win1252.h"

#include <algorithm>
#include <cmath>
#include <vector>

QString TrimText(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= u' ')
        --e;
    return text.mid(b, e - b);
}

QString LeftStr(const QString& text, int n)
{
    return n < 1 ? text : text.left(n);
}

QString RightStr(const QString& text, int n)
{
    if (text.size() < n)
        return QString();
    return n < 1 ? QString() : text.right(n);
}

QString SubStr(const QString& text, int from, int count)
{
    if (text.size() < from)
        return QString();
    if (count < 1)
        count = static_cast<int>(text.size());
    // Positions count from 1: from 3 with count 2 in "abcdef" starts at index 2 and gives "cd". A
    // count that runs past the end is cut off by mid().
    const int start = from < 1 ? 0 : from - 1;
    return text.mid(start, count);
}

QString PadLeft(const QString& text, const QString& pad, int width)
{
    const QString p = (pad.isEmpty() || pad == QString(QChar(0))) ? QStringLiteral(" ") : pad;
    if (width < 1)
        width = 80;
    if (text.size() >= width)
        return text.left(width);
    QString out = text;
    // Whole copies can pass the width: "7" padded with "ab" to 4 grows to "ab7" and then "abab7".
    while (out.size() < width)
        out.prepend(p);
    return out;
}

QString Replicate(const QString& text, int n)
{
    return n > 0 ? text.repeated(n) : QString();
}

QString KeyedDigest(const QString& text, const QString& key, int length, const QString& low, const QString& high)
{
    if (key.isEmpty())
        throw EQzInternalError(QStringLiteral("KeyedDigest: chiave vuota"), 0);

    QByteArray t = Win1252::Encode(text);
    QByteArray k = Win1252::Encode(key);
    const int textLength = static_cast<int>(t.size());
    const int n = length > 0 ? length : textLength;
    const int count = std::max(textLength, n);

    // A short text is stretched with the key to the wanted length.
    if (textLength < n) {
        // Text "ab" with key "xyz" and n = 7 becomes "abxyzab".
        const QByteArray unit = t + k;
        QByteArray stretched;
        stretched.reserve(n + unit.size());
        while (stretched.size() < n)
            stretched += unit;
        t = stretched.left(n);
    }

    const int lowCode = low.isEmpty() ? '0' : static_cast<unsigned char>(Win1252::Encode(low.left(1)).at(0));
    const int highCode = high.isEmpty() ? '9' : static_cast<unsigned char>(Win1252::Encode(high.left(1)).at(0));
    // If high lies below low, base becomes high and range 1, so range is never zero in the modulo
    // at the end.
    const int base = std::min(lowCode, highCode);
    const int range = highCode - base + 1;

    // Doubling keeps the key's repeating cycle, and it ends because an empty key was refused
    // above.
    while (k.size() < count)
        k += k;

    qint64 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<unsigned char>(t[i]);
    // A text of NUL characters only would divide by zero.
    if (sum == 0)
        sum = 1;

    std::vector<qint64> counters(static_cast<size_t>(n), 0);
    for (int i = 1; i <= count; ++i) {
        const quint32 d = static_cast<unsigned char>(t[i - 1]) + static_cast<quint32>(i);
        // 32-bit arithmetic that wraps, as the stored digests were made with.
        const qint32 e = static_cast<qint32>(d * d * d);
        const qint32 kc = static_cast<unsigned char>(k[i - 1]);
        const qint32 ek = static_cast<qint32>(static_cast<quint32>(e) + static_cast<quint32>(kc));
        // 80-bit extended arithmetic, evaluated left to right.
        const long double v = static_cast<long double>(ek) / static_cast<long double>(sum) * 0.002487286L *
                                  1000000000.0L +
                              0.5L;
        const qint64 whole = static_cast<qint64>(truncl(v));
        // The last three decimal digits (none for a text shorter than three characters). Taken from the number
        // rather than from its text, so a value large enough for exponent notation, or a negative one from a
        // very long text, still gives a term in 0..299.
        qint64 term = 0;
        if (whole >= 100)
            term = whole % 1000;
        else if (whole <= -10)
            term = (-whole) % 1000;
        // Positions past n fold back: with n = 4 the fifth and sixth characters add to counters 0
        // and 1. A whole of 1234567 gives the term 567 and adds 267.
        counters[static_cast<size_t>((i - 1) % n)] += term % 300;
    }

    QByteArray out(n, Qt::Uninitialized);
    // Counter 57 with bounds A and Z is 57 % 26 = 5, so the character is F.
    for (int j = 0; j < n; ++j)
        out[j] = static_cast<char>(base + static_cast<int>(counters[static_cast<size_t>(j)] % range));
    return Win1252::Decode(out);
}

bool CheckPassword(const QString& typed, const QString& storedDigest, const QString& key)
{
    const QString k = key.isEmpty() ? QString::fromLatin1(kQzDefaultDigestKey) : key;
    const int length = static_cast<int>(storedDigest.size());
    return KeyedDigest(typed, k, length, QStringLiteral("A"), QStringLiteral("Z")) == storedDigest;
}

QByteArray ScrambleString(const QByteArray& text, quint16 key)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    quint32 k = key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto o = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ (k >> 8));
        out[i] = static_cast<char>(o);
        // The key rolls on the output byte, which the inverse can read too. With key 0x1234, 0x41
        // becomes 0x41 ^ 0x12 = 0x53 and the next key is 0x0D57. The product may wrap at 32 bits,
        // which leaves the low 16 bits kept by the mask unchanged.
        k = ((k + o) * 99957u + 60324u) & 0xFFFFu;
    }
    return out;
}

QString ScrambleString(const QString& text, quint16 key)
{
    return Win1252::Decode(ScrambleString(Win1252::Encode(text), key));
}

QByteArray UnscrambleString(const QByteArray& text, quint16 key)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    quint32 k = key;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto scrambled = static_cast<unsigned char>(text[i]);
        out[i] = static_cast<char>(scrambled ^ (k >> 8));
        // The key must roll on the byte read, not the one written, or it would fall out of step
        // with ScrambleString after the first character.
        k = ((k + scrambled) * 99957u + 60324u) & 0xFFFFu;
    }
    return out;
}

QString UnscrambleString(const QString& text, quint16 key)
{
    return Win1252::Decode(UnscrambleString(Win1252::Encode(text), key));
}

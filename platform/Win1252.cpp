/*
 * Converts between bytes and text through one codec, built on first use and shared by the
 * functions here. Unencodable builds on CanEncode, asking it about one character at a time.
 * LooksLikeUtf8 stands apart: it walks the raw bytes without the codec and stops at the first
 * malformed sequence.
 */
#include "platform/Win1252.h"

#include "platform/SingleByteCodec.h"

#include <cstring>

namespace {
// 0x80..0x9F differ from Latin-1; 0xA0..0xFF equal it.
const SingleByteCodec& Win1252Codec()
{
    static const SingleByteCodec codec([] {
        std::array<char16_t, 128> upper = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
        };
        // Index i stands for byte 0x80 + i, so 0x69 gives U+00E9 for byte 0xE9.
        for (int i = 0x20; i < 0x80; ++i)
            upper[i] = static_cast<char16_t>(0x80 + i);
        return upper;
    }());
    return codec;
}
}  // namespace

namespace Win1252 {

QString Decode(const char* data, qsizetype size) { return Win1252Codec().Decode(data, size); }

QString Decode(const QByteArray& bytes) { return Win1252Codec().Decode(bytes); }

QByteArray Encode(QStringView text) { return Win1252Codec().Encode(text); }

bool LooksLikeUtf8(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    bool beyondAscii = false;
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            // After an ASCII byte, whole words are skipped while no byte has its top bit set;
            // memcpy allows any alignment.
            while (i + 8 <= size) {
                quint64 word;
                std::memcpy(&word, p + i, 8);
                if (word & 0x8080808080808080ULL)
                    break;
                i += 8;
            }
            continue;
        }
        int more = 0;
        char32_t c = 0;
        // 0xC0 and 0xC1 could only start overlong forms. C3 A9 gives 3, then (3 << 6) | 0x29 =
        // 0xE9.
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            // A sequence cut off by the end of the data is refused too.
            if (i + k >= size || (p[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
        if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        beyondAscii = true;
        i += more + 1;
    }
    // Empty or pure ASCII input gives false.
    return beyondAscii;
}

bool CanEncode(QStringView text) { return Win1252Codec().CanEncode(text); }

QString Unencodable(QStringView text)
{
    QString refused;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate without its partner is tested as a single unit.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView ch = text.mid(i, length);
        if (!CanEncode(ch) && !refused.contains(ch))
            refused += ch;
        i += length - 1;
    }
    return refused;
}

}  // namespace Win1252

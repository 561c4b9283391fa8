/*
 * Translates between UTF-16 text and one-byte characters. Decoding indexes the table of the upper
 * half; encoding uses the reverse, built once in the constructor: a direct table for characters
 * below 0x100 and a sorted list for the others.
 */
#include "platform/SingleByteCodec.h"

#include <algorithm>

SingleByteCodec::SingleByteCodec(const std::array<char16_t, 128>& upper) : m_upper(upper)
{
    m_latin1.fill(-1);
    for (int i = 0; i < 0x80; ++i)
        m_latin1[i] = static_cast<qint16>(i);
    for (int i = 0; i < 128; ++i) {
        const char16_t c = upper[i];
        const auto byte = static_cast<quint8>(0x80 + i);
        if (c < 0x100) {
            // The first byte wins when a character occurs twice, and ASCII is already in place, so
            // it always encodes to itself.
            if (m_latin1[c] < 0)
                m_latin1[c] = byte;
        } else {
            m_beyond.emplace_back(c, byte);
        }
    }
    // The stable sort keeps equal characters in byte order, so the search finds the lowest byte,
    // as in the direct table.
    std::stable_sort(m_beyond.begin(), m_beyond.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

QString SingleByteCodec::Decode(const char* data, qsizetype size) const
{
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        dst[i] = b < 0x80 ? QChar(b) : QChar(m_upper[b - 0x80]);
    }
    return out;
}

int SingleByteCodec::EncodeChar(char16_t c) const
{
    if (c < 0x100)
        return m_latin1[c];
    const auto it = std::lower_bound(m_beyond.begin(), m_beyond.end(), c,
                                     [](const std::pair<char16_t, quint8>& entry, char16_t v) { return entry.first < v; });
    // The search stops at the first entry not below c, which may be another character.
    return it != m_beyond.end() && it->first == c ? it->second : -1;
}

QByteArray SingleByteCodec::Encode(QStringView text) const
{
    // At most one byte per character, written in place: texts are encoded per field on hot paths.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            dst[n++] = static_cast<char>(c);
            continue;
        }
        // A surrogate pair is one character in two units; skipping the low half makes it one byte,
        // not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const int b = EncodeChar(c);
        dst[n++] = b < 0 ? '?' : static_cast<char>(b);
    }
    // Skipped halves leave unused room at the end.
    out.truncate(n);
    return out;
}

bool SingleByteCodec::CanEncode(QStringView text) const
{
    for (QChar c : text)
        if (EncodeChar(c.unicode()) < 0)
            return false;
    return true;
}

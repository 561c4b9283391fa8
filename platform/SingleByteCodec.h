#pragma once
// A code page of one byte per character whose lower half is ASCII, given by the characters of its upper half:
// the office's Windows-1252 files, the MS-DOS code pages of ZIP names and of the text export.
#include <QByteArray>
#include <QString>

#include <array>
#include <utility>
#include <vector>

class SingleByteCodec {
public:
    // The characters of the bytes 0x80..0xFF, in byte order.
    explicit SingleByteCodec(const std::array<char16_t, 128>& upper);

    QString Decode(const char* data, qsizetype size) const;
    QString Decode(const QByteArray& bytes) const { return Decode(bytes.constData(), bytes.size()); }
    // The byte of one character, or -1 when the page cannot hold it.
    int EncodeChar(char16_t c) const;
    // A character the page cannot hold becomes "?"; a character beyond the BMP is one "?".
    QByteArray Encode(QStringView text) const;
    // True when every character of the text survives Encode unchanged.
    bool CanEncode(QStringView text) const;

private:
    std::array<char16_t, 128> m_upper;
    std::array<qint16, 256> m_latin1;                 // the byte of each character below 0x100, or -1
    std::vector<std::pair<char16_t, quint8>> m_beyond; // the other characters, sorted
};

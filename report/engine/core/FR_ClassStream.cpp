/*
 * Reads strings and line lists in the form that fits the stream's version, and converts text to
 * and from hexadecimal. frStreamVersion must hold the version of the stream before the versioned
 * readers are called, as it alone selects the form. The old forms and the hex coding both treat
 * text as Windows-1252 bytes.
 */
#include "report/engine/core/FR_ClassStream.h"

#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Utils.h"

#include <QIODevice>

namespace {

// Reads up to and including a 0 byte; the 0 is not returned. A stream that ends first raises the read error.
QByteArray ReadToZero(QIODevice& stream)
{
    QByteArray bytes;
    for (;;) {
        const quint8 b = frReadStreamByte(stream);
        if (b == 0)
            return bytes;
        bytes.append(static_cast<char>(b));
    }
}

}  // namespace

QString frReadVersionedString(QIODevice& stream)
{
    return frStreamVersion < 23 ? frReadOldString(stream) : frReadStreamString(stream);
}

void frReadVersionedLines(QIODevice& stream, QStringList& lines)
{
    if (frStreamVersion < 23)
        frReadOldLines(stream, lines);
    else
        frReadStreamLines(stream, lines);
}

QString frReadOldString(QIODevice& stream) { return Win1252::Decode(ReadToZero(stream)); }

void frReadOldLines(QIODevice& stream, QStringList& lines)
{
    // Cleared before reading, so a stream that breaks off leaves the list empty.
    lines.clear();
    const QByteArray bytes = ReadToZero(stream);
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // "A", 13, 13, "B" gives the lines "A", "" and "B"; "A", 13 gives only "A".
        if (bytes[i] == '\r') {
            lines.append(Win1252::Decode(bytes.constData() + start, i - start));
            start = i + 1;
        }
    }
    if (start < bytes.size())
        lines.append(Win1252::Decode(bytes.constData() + start, bytes.size() - start));
}

QString frHexEncode(const QString& s)
{
    static const char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = Win1252::Encode(s);
    QString out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<quint8>(c);
        out.append(QLatin1Char(digits[b >> 4]));
        out.append(QLatin1Char(digits[b & 15]));
    }
    return out;
}

QString frHexDecode(const QString& text)
{
    auto value = [](QChar ch) {
        const int code = ch.toUpper().unicode();
        // 55 is the code of 'A' less 10, so 'B' (66) gives 11; 48 is the code of '0'.
        return code > '9' ? code - 55 : code - 48;
    };
    QByteArray bytes;
    // An odd last character is dropped.
    const qsizetype n = text.size() / 2;
    bytes.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // "4b" gives 4 * 16 + 11 = 75. The mask keeps the result of non-hex characters within one
        // byte.
        const int b = ((value(text[2 * i]) << 4) | value(text[2 * i + 1])) & 0xFF;
        bytes.append(static_cast<char>(b));
    }
    return Win1252::Decode(bytes);
}

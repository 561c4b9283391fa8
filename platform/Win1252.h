#pragma once
// Windows-1252: the code page of the school office's INI and XML files.
#include <QByteArray>
#include <QString>

namespace Win1252 {
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned; they map to the C1 controls of the same value.
QString Decode(const QByteArray& bytes);
QString Decode(const char* data, qsizetype size);
// A character that Windows-1252 cannot hold becomes "?".
QByteArray Encode(QStringView text);
// True when every character of the text survives Encode unchanged.
bool CanEncode(QStringView text);
// The characters of the text that Encode would lose, each once, in the order they first appear (a character
// outside the basic plane whole).
QString Unencodable(QStringView text);
// True when the bytes are valid UTF-8 holding some character beyond ASCII. Windows-1252 text practically never is
// (an accented letter would have to be followed by one of the marks and symbols 0x80-0xBF), so a file without a
// declaration of its own that passes was written in UTF-8.
bool LooksLikeUtf8(const char* data, qsizetype size);
}

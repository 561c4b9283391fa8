#pragma once
// Code page 437, the OEM code page of an American MS-DOS: the text export's "DOS" files and its box-drawing
// characters are written in it.
#include <QByteArray>
#include <QString>

namespace CodePage437 {
QString Decode(const QByteArray& bytes);
// The byte of one character, or -1 when code page 437 cannot hold it.
int EncodeChar(char16_t c);
// A character that code page 437 cannot hold becomes "?".
QByteArray Encode(QStringView text);
}

#pragma once
// Stream primitives of every stored engine format: counted strings, line lists, font records and little-endian
// integers on any QIODevice. Text is Windows-1252. A read past the end raises EReadError with the position.
#include "platform/Exceptions.h"

#include <QString>
#include <QStringList>

class QIODevice;
class TFont;

// The largest length a string, line or line count can store.
inline constexpr int frMaxStreamLength = 65535;

// u16 length, the bytes, one 0 byte. A text over 65,535 bytes raises EWriteError before anything is written.
void frWriteStreamString(QIODevice& stream, const QString& s);
QString frReadStreamString(QIODevice& stream);

// u16 count (at most 65,535 even for longer lists: readers only tell empty from not), then per line its u16
// length and bytes, 13 between lines and 0 after the last (one 0 at once for an empty list). A line over
// 65,535 bytes raises EWriteError before anything is written.
void frWriteStreamLines(QIODevice& stream, const QStringList& lines);
// The separators decide where the list ends, not the count.
void frReadStreamLines(QIODevice& stream, QStringList& lines);

// Name, int32 size in points, int16 style bits (1 italic, 2 bold, 4 underline, 8 strike-out), int32 colour,
// int16 charset.
void frWriteStreamFont(QIODevice& stream, const TFont& font);
void frReadStreamFont(QIODevice& stream, TFont& font);

void frWriteStreamBoolean(QIODevice& stream, bool value);
void frWriteStreamByte(QIODevice& stream, quint8 value);
void frWriteStreamWord(QIODevice& stream, quint16 value);
void frWriteStreamInteger(QIODevice& stream, qint32 value);
void frWriteStreamDouble(QIODevice& stream, double value);
bool frReadStreamBoolean(QIODevice& stream);
quint8 frReadStreamByte(QIODevice& stream);
quint16 frReadStreamWord(QIODevice& stream);
qint32 frReadStreamInteger(QIODevice& stream);
double frReadStreamDouble(QIODevice& stream);

// Raw bytes; a short read raises EReadError.
void frWriteStreamBytes(QIODevice& stream, const QByteArray& bytes);
QByteArray frReadStreamBytes(QIODevice& stream, qint64 count);

// Stored style bits <-> the platform's style set (bits 0 and 1 swapped; higher bits ignored).
int frIntToFontStyle(int bits);
int frFontStyleToInt(int style);

#pragma once
// Readers that accept the string and line-list forms of older streams (versions 21 and 22, chosen by
// frStreamVersion), and the hexadecimal text coding of the report password.
#include <QString>
#include <QStringList>

class QIODevice;

// Below version 23: frReadOldString / frReadOldLines; otherwise the counted forms of FR_Utils.
QString frReadVersionedString(QIODevice& stream);
void frReadVersionedLines(QIODevice& stream, QStringList& lines);

// Bytes up to the first 0, which is consumed.
QString frReadOldString(QIODevice& stream);
// Bytes up to a 0; 13 ends a line (added even when empty); the final 0 adds the pending line only when it is
// not empty.
void frReadOldLines(QIODevice& stream, QStringList& lines);

// Each byte as two upper-case hex digits, high nibble first.
QString frHexEncode(const QString& s);
// length div 2 bytes; lower case accepted; other characters yield what the digit formula gives. Never fails.
QString frHexDecode(const QString& text);

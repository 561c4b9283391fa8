#pragma once
// Stream primitives of every stored engine format: counted strings, line lists, font records and little-endian
// integers on any QIODevice. Text is Windows-1252. A read past the end raises EReadError with the position.
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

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

// ---- components, fields and texts -----------------------------------------------------------------------------

class QBuffer;
class QObject;
class TDataSet;
class TField;
struct QMetaObject;

// Without "." the owner's component of that name; "Form.Component" and "Form.Frame.Component" from the global
// components (forms and data modules) down. None when a part is missing; a failure while looking raises
// EClassNotFound "Missing " + name.
QObject* frFindComponentByPath(QObject* owner, const QString& name);
// frFindComponentByPath relative to the owner of the current report.
QObject* frFindReportComponent(const QString& name);

// Resolves a field reference of one to four parts ("Field", "DataSet.Field", "Form.DataSet.Field",
// "Form.Frame.DataSet.Field"; a part beginning with a double quote takes the rest of the text, points and
// blanks included). One part uses `dataSet` as given; otherwise `dataSet` receives the data set named (none when
// the path names no data set). Returns the field name without its quotes when the data set has that field,
// otherwise empty.
QString frResolveFieldReference(const QString& text, TDataSet*& dataSet);

// The value a report shows for a field: its data set is opened when closed; a field with a display-text handler,
// or a 64-bit integer field, gives its display text; otherwise the value, a Null becoming "" for string fields,
// false for boolean fields and 0 for the rest.
QVariant frGetFieldValue(TField* field);

// True when the reference names no field of the default data set (none without a current report), or that
// field is Null on the current record.
bool frFieldIsNull(const QString& reference);

// Names of every component of the class (or a descendant), except `skip`, in the global forms, the frames on
// them (recursively) and the data modules: the owner's own ones by bare name, the others as
// "Form.Component" or "Form.Frame.Component". The owner's components come first when it is not itself global.
void frListComponentsOfClass(QObject* owner, const QMetaObject& cls, QStringList& list, QObject* skip = nullptr);

// The platform family the engine reports: always "NT".
QString frGetOSVersionName();

// A scaled coordinate, width or paper measure as whole units, rounded as the platform rounds (halves to even).
inline int frRound(double v) { return static_cast<int>(Round(v)); }

// Equal texts, the characters not compared when both hold the same ones (a text kept from the record before).
inline bool frSameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Every comma and point read as the decimal separator, blanks trimmed; EConvertError when not a number.
double frParseFloat(const QString& text);
// One pair of surrounding double quotes removed from a text longer than two characters.
QString frStripQuotes(const QString& text);
// The text from `pos` (0-based) up to the next ";" (exclusive, or the end); `pos` moves past the ";".
QString frNextSemicolonItem(const QString& text, qsizetype& pos);
// Every ";"-separated item; empty items between separators kept, a trailing ";" adds none.
void frSplitBySemicolon(const QString& text, QStringList& list);
// The whole buffer from position 0 as upper-case hexadecimal, two digits per byte.
QString frStreamToHex(QBuffer& stream);

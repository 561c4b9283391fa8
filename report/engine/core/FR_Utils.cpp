/*
 * Moves stored values between a device and memory, and turns names held in reports into
 * components, data sets and field values. The fixed-size calls go through ReadValue and
 * WriteValue, which work in place on a memory stream and through a small buffer on other devices;
 * strings and line lists are built on top of them, with a record writer gathering the output
 * before it is flushed. Nothing in the stream marks a field, so a reader has to ask for the same
 * fields in the same order as the writer stored them. The lookup half goes from a dotted path to a
 * component, from there to a data set and then to a field, and takes its starting point from the
 * shared frActiveReport.
 */
#include "report/engine/core/FR_Utils.h"

#include "platform/Canvas.h"
#include "platform/Components.h"
#include "platform/FormatSettings.h"
#include "platform/Win1252.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassData.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBRel.h"
#include "report/engine/core/FR_MemStream.h"
#include "report/engine/core/FR_RecordStream.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void ShortRead(QIODevice& stream, qint64 at)
{
    throw EReadError(QStringLiteral("Stream read error at position %1").arg(at));
}

void ReadExact(QIODevice& stream, char* data, qint64 count)
{
    if (count <= 0)
        return;
    if (TfrMemStream* memory = frMemStream(stream)) {
        if (!memory->Take(data, count))
            ShortRead(stream, memory->pos());
        return;
    }
    // A device error gives -1, which is why the amount subtracted from the position below is kept
    // at 0 or more. A read of 4 bytes at position 10 that gets only 3 leaves the device at 13, and
    // the error names 13 - 3 = 10, where the read began.
    const qint64 got = stream.read(data, count);
    // The position is asked only on failure: records are read a few bytes at a time.
    if (got != count)
        ShortRead(stream, stream.pos() - std::max<qint64>(got, 0));
}

void WriteExact(QIODevice& stream, const char* data, qint64 count)
{
    if (count <= 0)
        return;
    if (TfrMemStream* memory = frMemStream(stream)) {
        if (!memory->Put(data, count))
            throw EWriteError(QStringLiteral("Stream write error at position %1").arg(stream.pos()));
        return;
    }
    // A partial write counts as a failure as much as -1 does. Bytes the device took before that
    // are not withdrawn.
    if (stream.write(data, count) != count)
        throw EWriteError(QStringLiteral("Stream write error at position %1").arg(stream.pos()));
}

// A fixed-size little-endian value: in place on a memory stream (a load or a store), through the device otherwise.
template <typename T>
T ReadValue(QIODevice& stream)
{
    if (TfrMemStream* memory = frMemStream(stream)) {
        const char* at = memory->Skip(sizeof(T));
        if (!at)
            ShortRead(stream, memory->pos());
        return qFromLittleEndian<T>(at);
    }
    char buf[sizeof(T)];
    ReadExact(stream, buf, sizeof(T));
    return qFromLittleEndian<T>(buf);
}

template <typename T>
void WriteValue(QIODevice& stream, T value)
{
    if (TfrMemStream* memory = frMemStream(stream)) {
        // A null from Reserve is not an error yet: control falls through to the buffered path,
        // where WriteExact tries Put and raises EWriteError only if that fails too.
        if (char* at = memory->Reserve(sizeof(T))) {
            qToLittleEndian(value, at);
            return;
        }
    }
    char buf[sizeof(T)];
    qToLittleEndian(value, buf);
    WriteExact(stream, buf, sizeof(T));
}

// The text of `length` stored bytes: read in place from a memory stream, through a copy from any other device.
QString ReadCounted(QIODevice& stream, quint16 length)
{
    if (TfrMemStream* memory = frMemStream(stream)) {
        // Kept from before the Skip, so that a text cut short is reported at its first byte.
        const qint64 at = memory->pos();
        const char* bytes = memory->Skip(length);
        if (!bytes)
            ShortRead(stream, at);
        return memory->Decoded(bytes, length);
    }
    return Win1252::Decode(frReadStreamBytes(stream, length));
}

}  // namespace

void frWriteStreamBoolean(QIODevice& stream, bool value) { frWriteStreamByte(stream, value ? 1 : 0); }

void frWriteStreamByte(QIODevice& stream, quint8 value) { WriteValue<quint8>(stream, value); }

void frWriteStreamWord(QIODevice& stream, quint16 value) { WriteValue<quint16>(stream, value); }

void frWriteStreamInteger(QIODevice& stream, qint32 value) { WriteValue<qint32>(stream, value); }

void frWriteStreamDouble(QIODevice& stream, double value)
{
    // The bits travel as a 64-bit integer, so the same byte-order conversion serves doubles, and
    // memcpy copies them without breaking the aliasing rules. 1.0 has the bits 3FF0000000000000
    // and is stored as six 00 bytes, then F0, 3F.
    quint64 bits = 0;
    std::memcpy(&bits, &value, 8);
    WriteValue<quint64>(stream, bits);
}

// Any byte but 0 reads as true, although the writer stores only 1 and 0.
bool frReadStreamBoolean(QIODevice& stream) { return frReadStreamByte(stream) != 0; }

quint8 frReadStreamByte(QIODevice& stream) { return ReadValue<quint8>(stream); }

quint16 frReadStreamWord(QIODevice& stream) { return ReadValue<quint16>(stream); }

qint32 frReadStreamInteger(QIODevice& stream) { return ReadValue<qint32>(stream); }

double frReadStreamDouble(QIODevice& stream)
{
    const quint64 bits = ReadValue<quint64>(stream);
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
}

void frWriteStreamBytes(QIODevice& stream, const QByteArray& bytes) { WriteExact(stream, bytes.constData(), bytes.size()); }

QByteArray frReadStreamBytes(QIODevice& stream, qint64 count)
{
    if (count <= 0)
        return {};
    // Taken before reading, because a short read from a device has already moved its position by
    // the time the size is compared.
    const qint64 at = stream.pos();
    if (TfrMemStream* memory = frMemStream(stream)) {
        const char* bytes = memory->Skip(count);
        if (!bytes)
            ShortRead(stream, at);
        return QByteArray(bytes, count);
    }
    // Never trust a stored count for the allocation: read what the stream holds.
    const QByteArray bytes = stream.read(count);
    if (bytes.size() != count)
        ShortRead(stream, at);
    return bytes;
}

void frWriteStreamString(QIODevice& stream, const QString& s)
{
    TfrRecordWriter out(stream);
    out.String(s);
    out.Flush();
}

QString frReadStreamString(QIODevice& stream)
{
    const quint16 length = frReadStreamWord(stream);
    QString text = ReadCounted(stream, length);
    // The closing byte is consumed without looking at its value; left unread, it would shift every
    // later field by one. "AB" takes five bytes: 02 00 41 42 00.
    frReadStreamByte(stream);
    return text;
}

void frWriteStreamLines(QIODevice& stream, const QStringList& lines)
{
    // Gathered whole: a line that cannot be stored leaves no half list behind.
    TfrRecordWriter out(stream);
    out.Lines(lines);
    out.Flush();
}

void frReadStreamLines(QIODevice& stream, QStringList& lines)
{
    lines.clear();
    // An empty list still has its one closing byte, which must be consumed here. For "A" and "B"
    // the bytes are 02 00, 01 00 41 0D, 01 00 42 00: the 0D after "A" keeps the loop going and the
    // 00 after "B" ends it. The list was cleared first, so a failure midway leaves the lines read
    // so far in it.
    const quint16 count = frReadStreamWord(stream);
    if (count == 0) {
        frReadStreamByte(stream);
        return;
    }
    for (;;) {
        const quint16 length = frReadStreamWord(stream);
        lines.append(ReadCounted(stream, length));
        if (frReadStreamByte(stream) == 0)
            break;
    }
}

int frIntToFontStyle(int bits)
{
    // Each bit is mapped by itself, and frFontStyleToInt has to mirror the table or a font changes
    // when it is stored and read back. A stored 6 gives bold and underline, and goes back as 2 + 4
    // = 6.
    int style = 0;
    if (bits & 1)
        style |= fsItalic;
    if (bits & 2)
        style |= fsBold;
    if (bits & 4)
        style |= fsUnderline;
    if (bits & 8)
        style |= fsStrikeOut;
    return style;
}

int frFontStyleToInt(int style)
{
    int bits = 0;
    if (style & fsItalic)
        bits |= 1;
    if (style & fsBold)
        bits |= 2;
    if (style & fsUnderline)
        bits |= 4;
    if (style & fsStrikeOut)
        bits |= 8;
    return bits;
}

void frWriteStreamFont(QIODevice& stream, const TFont& font)
{
    frWriteStreamString(stream, font.Name);
    frWriteStreamInteger(stream, font.Size());
    frWriteStreamWord(stream, static_cast<quint16>(frFontStyleToInt(font.Style)));
    frWriteStreamInteger(stream, font.Color);
    frWriteStreamWord(stream, static_cast<quint16>(font.Charset & 0xFF));
}

void frReadStreamFont(QIODevice& stream, TFont& font)
{
    // The font is filled field by field, so an EReadError partway leaves the earlier fields
    // already replaced. The sign given to the style word does no harm, as only its four low bits
    // are looked at.
    font.Name = frReadStreamString(stream);
    font.SetSize(frReadStreamInteger(stream));
    font.Style = frIntToFontStyle(static_cast<qint16>(frReadStreamWord(stream)));
    font.Color = frReadStreamInteger(stream);
    font.Charset = frReadStreamWord(stream) & 0xFF;
}

// ---- components, fields and texts -----------------------------------------------------------------------------

QObject* frFindComponentByPath(QObject* owner, const QString& name)
{
    try {
        const QStringList parts = name.split(QLatin1Char('.'));
        if (parts.size() == 1)
            return Components::FindOwned(owner, name);
        // The first part is looked up among the global components and each further part among
        // those owned by the one just found. The loop stops at the first part that is missing, so
        // null comes back rather than an exception.
        QObject* found = Components::FindGlobal(parts.first());
        for (qsizetype i = 1; found && i < parts.size(); ++i)
            found = Components::FindOwned(found, parts[i]);
        return found;
    } catch (const std::exception&) {
        throw EClassNotFound(QStringLiteral("Missing ") + name);
    }
}

QObject* frFindReportComponent(const QString& name)
{
    // The owner matters only for a name without a point; a dotted name starts from the global
    // components and ignores it.
    return frFindComponentByPath(frActiveReport ? frActiveReport->parent() : nullptr, name);
}

QString frResolveFieldReference(const QString& text, TDataSet*& dataSet)
{
    // Up to three leading parts end at a point; the last part takes the rest, and so does a quoted part.
    QStringList parts;
    qsizetype pos = 0;
    // With Form1.Orders."Ship.City" the loop takes Form1 and Orders, then stops at the quote, so
    // the point inside the quotes does not split the name. With A.B.C.D.E it stops after three
    // parts and leaves "D.E" as the field.
    while (parts.size() < 3 && pos < text.size() && text[pos] != QLatin1Char('"')) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'), pos);
        if (dot < 0)
            break;
        parts.append(text.mid(pos, dot - pos));
        pos = dot + 1;
    }
    parts.append(text.mid(pos));

    if (parts.size() > 1) {
        const QString path = QStringList(parts.begin(), parts.end() - 1).join(QLatin1Char('.'));
        QObject* owner = frActiveReport ? frActiveReport->parent() : nullptr;
        QObject* component = nullptr;
        try {
            // A failed lookup is swallowed and leaves the component null. The cast below then
            // clears the caller's data set, just as it does for a path that names some other kind
            // of component, so a dotted reference never falls back to the data set passed in.
            component = frFindComponentByPath(owner, path);
        } catch (const EClassNotFound&) {
        }
        dataSet = qobject_cast<TDataSet*>(component);
    }
    QString field = parts.last();
    if (field.size() > 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2);
    // An empty field name comes from an empty text or from one ending in a point, such as
    // "Orders.".
    if (!dataSet || field.isEmpty())
        return {};
    QStringList names;
    frListFieldNames(dataSet, names);
    // The comparison ignores case, but the name returned keeps the spelling of the reference, not
    // that of the data set.
    return names.contains(field, Qt::CaseInsensitive) ? field : QString();
}

QVariant frGetFieldValue(TField* field)
{
    if (!field)
        return {};
    // A field without a data set is read as it is; otherwise the data set has to be open before
    // any value is asked for.
    TDataSet* ds = field->DataSet();
    if (ds && !ds->Active())
        ds->Open();
    if (field->OnGetText || field->DataType() == ftLargeint)
        return field->DisplayText();
    const QVariant canonical = field->CanonicalValue();
    // An invalid canonical value stands for Null. The class of the field then picks the
    // replacement, so that an expression gets a value of a usable type.
    if (!canonical.isValid()) {
        if (dynamic_cast<TStringField*>(field))
            return QString();
        if (dynamic_cast<TBooleanField*>(field))
            return false;
        return 0;
    }
    return field->VariantOf(canonical);
}

bool frFieldIsNull(const QString& reference)
{
    // The default data set serves a reference of one part; a dotted one replaces it while being
    // resolved. Unlike frGetFieldValue, this does not open a closed data set but answers true for
    // it.
    TDataSet* ds = frActiveReport ? frGetDefaultDataSet() : nullptr;
    const QString name = frResolveFieldReference(reference, ds);
    if (!ds || name.isEmpty() || !ds->Active())
        return true;
    TField* field = ds->FindField(name);
    return !field || field->IsNull();
}

namespace {

// Components of `container` of the class, named with `prefix`; frames among them are walked with their own
// prefix (form name + "." + frame name + ".").
void ListOwned(QObject* container, const QString& prefix, const QString& formPrefix, const QMetaObject& cls,
               QObject* skip, QStringList& list)
{
    for (QObject* c : Components::OwnedComponents(container)) {
        if (c != skip && !c->objectName().isEmpty() && c->metaObject()->inherits(&cls))
            list.append(prefix + c->objectName());
        // A frame can itself be listed above and is still walked here. For Edit1 on Frame1 of
        // Form1 the prefix becomes "Form1.Frame1." and the entry "Form1.Frame1.Edit1". A frame
        // without a name is passed over with its contents, since no path could be formed through
        // it.
        if (Components::IsFrame(c) && !c->objectName().isEmpty())
            ListOwned(c, formPrefix + c->objectName() + QLatin1Char('.'), formPrefix, cls, skip, list);
    }
}

}  // namespace

void frListComponentsOfClass(QObject* owner, const QMetaObject& cls, QStringList& list, QObject* skip)
{
    list.clear();
    const QList<QObject*> globals = Components::Globals();
    // A global owner is reached by the loop below; walking it here as well would list its
    // components twice.
    if (owner && !globals.contains(owner))
        ListOwned(owner, QString(), QString(), cls, skip, list);
    for (QObject* g : globals) {
        // Only the owner's direct components lose the form name. The form prefix passed on keeps
        // it, so those on its frames are still listed as "Form1.Frame1.Edit1".
        const QString prefix = g == owner ? QString() : g->objectName() + QLatin1Char('.');
        ListOwned(g, prefix, g->objectName() + QLatin1Char('.'), cls, skip, list);
    }
}

QString frGetOSVersionName() { return QStringLiteral("NT"); }

double frParseFloat(const QString& text)
{
    QString s = text;
    // "1,5" and "1.5" thus read alike under any regional setting. Grouping is not understood:
    // "1.234,5" reaches StrToFloat with two decimal separators.
    const QChar sep = FormatSettings().DecimalSeparator;
    for (QChar& ch : s)
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
            ch = sep;
    return StrToFloat(s.trimmed());
}

QString frStripQuotes(const QString& text)
{
    // A bare pair of quotes has only two characters and is returned unchanged.
    if (text.size() > 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString frNextSemicolonItem(const QString& text, qsizetype& pos)
{
    qsizetype end = text.indexOf(QLatin1Char(';'), pos);
    if (end < 0)
        end = text.size();
    const QString item = text.mid(pos, end - pos);
    // After the last item `pos` lies one past the size, which ends the loop in frSplitBySemicolon.
    // "a;b" gives "a" with `pos` 2, then "b" with `pos` 4; "a;" stops at `pos` 2, equal to the
    // size, with no empty item added.
    pos = end + 1;
    return item;
}

void frSplitBySemicolon(const QString& text, QStringList& list)
{
    list.clear();
    qsizetype pos = 0;
    while (pos < text.size())
        list.append(frNextSemicolonItem(text, pos));
}

QString frStreamToHex(QBuffer& stream)
{
    return QString::fromLatin1(stream.data().toHex().toUpper());
}

/*
 * Reads an XML data packet into field definitions, a record store and a layout tree, and writes
 * the three back as XML. Reading first chooses how to decode the bytes, then runs one Reader
 * template over a quick tokenizer or, when that declines or fails, over Qt's reader from the
 * start. The layout keeps what is not a record, with a ROWDATA node marking where the writer puts
 * the rows. Writing first checks the values against the reader's own rules, then walks the layout
 * tree. Both directions share one rule for escaping field names in row attributes.
 */
#include "platform/data/DataPacket.h"

#include "platform/FormatSettings.h"
#include "platform/Win1252.h"
#include "platform/data/DBError.h"
#include "platform/data/PacketXml.h"
#include "platform/data/RecordStore.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <charconv>
#include <cmath>

namespace {

// These names are compared with exact case, as XML names are: a root element written <DataPacket>
// is refused.
const QString kDataPacket = QStringLiteral("DATAPACKET");
const QString kMetadata = QStringLiteral("METADATA");
const QString kFields = QStringLiteral("FIELDS");
const QString kField = QStringLiteral("FIELD");
const QString kParams = QStringLiteral("PARAMS");
const QString kRowData = QStringLiteral("ROWDATA");
const QString kRow = QStringLiteral("ROW");
const QString kRowState = QStringLiteral("RowState");

// ---- field types of the packet --------------------------------------------------------------------------------

struct TypeInfo {
    TFieldType type = ftUnknown;
    bool known = true;
};

// Both texts are lowered first, so "fixedFMT" and "FIXEDFMT" find the same branch. The field type
// chooses the branch and the subtype only refines it; a field type found in no branch gives
// ftUnknown.
TypeInfo TypeFromPacket(const QString& fieldType, const QString& subType, bool hasWidth)
{
    const QString t = fieldType.toLower();
    const QString s = subType.toLower();
    if (t == u"string")
        return {s == u"fixedchar" ? ftFixedChar : ftString};
    if (t == u"string.uni")
        return {ftWideString};
    if (t == u"i1" || t == u"i2")
        return {ftSmallint};
    if (t == u"ui1" || t == u"ui2")
        return {ftWord};
    if (t == u"i4")
        return {s == u"autoinc" ? ftAutoInc : ftInteger};
    // An unsigned 32-bit number reaches 4294967295, beyond the 2147483647 of a signed one, so ui4
    // needs the 64-bit type.
    if (t == u"ui4" || t == u"i8")
        return {ftLargeint};
    if (t == u"r8" || t == u"r4")
        return {s == u"money" ? ftCurrency : ftFloat};
    if (t == u"fixed")
        return {ftBCD};
    if (t == u"fixedfmt")
        return {ftFMTBcd};
    if (t == u"boolean")
        return {ftBoolean};
    if (t == u"date")
        return {ftDate};
    if (t == u"time")
        return {ftTime};
    if (t == u"datetime")
        return {ftDateTime};
    if (t == u"sqldatetime")
        return {ftTimeStamp};
    if (t == u"bin.hex") {
        if (s == u"text" || s == u"widetext")
            return {ftMemo};
        if (s == u"formatted")
            return {ftFmtMemo};
        if (s == u"graphics")
            return {ftGraphic};
        // Without a subtype the width decides: bin.hex with WIDTH becomes ftBytes, without it
        // ftBlob. Any subtype not listed above, such as "Binary", gives ftBlob whether or not
        // there is a width.
        if (s.isEmpty() && hasWidth)
            return {ftBytes};
        return {ftBlob};
    }
    return {ftUnknown, false};
}

struct PacketType {
    const char* fieldType;
    const char* subType;
};

// Serves LayoutFor, for packets built from definitions; a packet that was read keeps the type
// texts it came with in its layout tree. A null subType means that no SUBTYPE attribute is
// written.
PacketType TypeToPacket(const TFieldDef& def)
{
    switch (def.DataType) {
    case ftString: return {"string", nullptr};
    case ftFixedChar: return {"string", "FixedChar"};
    case ftWideString: return {"string.uni", nullptr};
    case ftSmallint: return {"i2", nullptr};
    case ftWord: return {"ui2", nullptr};
    case ftInteger: return {"i4", nullptr};
    case ftAutoInc: return {"i4", "Autoinc"};
    case ftLargeint: return {"i8", nullptr};
    case ftFloat: return {"r8", def.Currency ? "Money" : nullptr};
    case ftCurrency: return {"r8", "Money"};
    case ftBCD: return {"fixed", def.Currency ? "Money" : nullptr};
    case ftFMTBcd: return {"fixedFMT", nullptr};
    case ftBoolean: return {"boolean", nullptr};
    case ftDate: return {"date", nullptr};
    case ftTime: return {"time", nullptr};
    case ftDateTime: return {"dateTime", nullptr};
    case ftTimeStamp: return {"SQLdateTime", nullptr};
    case ftMemo: case ftOraClob: return {"bin.hex", "Text"};
    case ftFmtMemo: return {"bin.hex", "Formatted"};
    case ftGraphic: return {"bin.hex", "Graphics"};
    default: return {"bin.hex", "Binary"};
    }
}

// ---- names of row attributes -------------------------------------------------------------------------------------

// Byte of each character in Windows-1252 (0: none; ASCII is itself).
const std::vector<unsigned char>& Win1252Table()
{
    // Filled once, on first use, by decoding each high byte and storing it under its character:
    // byte 0x80 decodes to the euro sign, so t[0x20AC] is 0x80. The 65536 entries cover every
    // UTF-16 code unit, so a unit can index the table without a range test.
    static const std::vector<unsigned char> table = [] {
        std::vector<unsigned char> t(65536, 0);
        for (int b = 0x80; b < 0x100; ++b) {
            const char c = static_cast<char>(b);
            const QString s = Win1252::Decode(&c, 1);
            t[s[0].unicode()] = static_cast<unsigned char>(b);
        }
        return t;
    }();
    return table;
}

// XML name characters. The colon is left out: a reader that knows namespaces takes it for a prefix.
bool IsNameStartChar(char32_t c)
{
    // The gaps at 0xD7 and 0xF7 are the multiplication and division signs, which are not letters
    // for XML.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
           || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F)
           || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
           || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// After the first character, digits, hyphen, dot and combining marks are allowed too: "A1" is a
// name, "1A" is not.
bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// Byte of each character in a single-byte code page that keeps ASCII as it is (0: none), or null when the code
// page is unknown or not of that kind. Made once per name.
const std::vector<unsigned char>* SingleByteTable(const QString& name)
{
    static std::mutex lock;
    static std::map<QString, std::unique_ptr<std::vector<unsigned char>>> tables;
    const QString key = name.toLower();
    // The lock covers both the lookup and the insertion at the end. Entries are never removed and
    // each table is owned through its own pointer, so the returned address stays valid after the
    // lock is released and while the map grows. A code page that does not fit is stored as null,
    // so its test is not repeated either.
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = tables.find(key);
    if (found != tables.end())
        return found->second.get();
    std::unique_ptr<std::vector<unsigned char>> table;
    QStringDecoder probe(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (probe.isValid()) {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
        QStringDecoder decoder(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(all);
        // One character per byte, the same read alone or in a row, ASCII unchanged.
        bool single = !decoder.hasError() && text.size() == 256;
        for (int b = 0; single && b < 0x80; ++b)
            single = text[b].unicode() == b;
        if (single) {
            table = std::make_unique<std::vector<unsigned char>>(65536, 0);
            for (int b = 0x80; b < 0x100; ++b) {
                const char16_t c = text[b].unicode();
                // Characters that have no single byte of their own get no entry: U+FFFD stands for
                // a byte without meaning, and half a surrogate pair is no character. The 0 left
                // there is what Representable and the writer read as "not in this code page".
                if (c >= 0x80 && c != 0xFFFD && !QChar::isSurrogate(c))
                    (*table)[c] = static_cast<unsigned char>(b);
            }
        }
    }
    return (tables[key] = std::move(table)).get();
}

// The characters a packet's encoding can hold as bytes.
struct Charset {
    TPacketLayout::Encoding encoding = TPacketLayout::Encoding::Utf8;
    const std::vector<unsigned char>* table = nullptr;  // Windows-1252 and other single-byte code pages
};

Charset CharsetOf(TPacketLayout::Encoding encoding, const QString& declared = QString())
{
    // Utf8 and Latin1 need no table: Representable judges their characters by range, and
    // Writer::Text computes their bytes.
    Charset c{encoding, nullptr};
    if (encoding == TPacketLayout::Encoding::Windows1252)
        c.table = &Win1252Table();
    else if (encoding == TPacketLayout::Encoding::SingleByte)
        c.table = declared.isEmpty() ? nullptr : SingleByteTable(declared);
    return c;
}

// Declared ahead because Writer needs it; the body stands further down, in the unnamed namespace
// opened again after the public name functions.
QString RowAttributeNameIn(const QString& fieldName, const Charset& encoding);

// A name must be written in the packet's own bytes: a character reference is not allowed inside a name.
bool Representable(char32_t c, const Charset& charset)
{
    if (c < 0x80 || charset.encoding == TPacketLayout::Encoding::Utf8)
        return true;
    if (charset.encoding == TPacketLayout::Encoding::Latin1)
        return c < 0x100;
    // The range test must come before the index, as the table ends at 0xFFFF. With no table at
    // all, only the ASCII characters accepted above can be written.
    return charset.table && c < 0x10000 && (*charset.table)[c] != 0;
}

// The character at `i` (a surrogate pair counts as one) and how many code units it takes.
char32_t CodePointAt(QStringView s, qsizetype i, qsizetype& units)
{
    // The index must lie inside the text. A surrogate without its partner is returned as it is
    // with one unit, so a loop that adds `units` always moves forward.
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
        units = 2;
        return QChar::surrogateToUcs4(c, s[i + 1].unicode());
    }
    units = 1;
    return c;
}

bool IsHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Hex digits from `i` on, at most `limit`.
qsizetype HexRun(QStringView s, qsizetype i, qsizetype limit)
{
    qsizetype n = 0;
    while (n < limit && i + n < s.size() && IsHex(s[i + n]))
        ++n;
    return n;
}

// Length of an escape "_xHHHH_" or "_xHHHHHHHH_" at `i`, 0 when there is none.
qsizetype EscapeAt(QStringView s, qsizetype i)
{
    // The shortest escape takes seven units, so index i + 6 must still exist. "_x0020_" gives 7,
    // "_x0001F600_" gives 11, and "_x20_" gives 0 because it has too few digits.
    if (i + 6 >= s.size() || s[i] != u'_' || s[i + 1] != u'x')
        return 0;
    const qsizetype hex = HexRun(s, i + 2, 8);
    // An underscore at i + 6 can only follow exactly four digits, since a longer run would have a
    // digit in that place.
    if (hex >= 4 && s[i + 6] == u'_')
        return 7;
    if (hex == 8 && i + 10 < s.size() && s[i + 10] == u'_')
        return 11;
    return 0;
}

// True when the character at `i` goes into a row attribute's name as it is.
bool KeptInName(QStringView s, qsizetype i, const Charset& encoding)
{
    qsizetype units = 0;
    const char32_t c = CodePointAt(s, i, units);
    // The first character has the stricter rule: for a field named "2024" the leading 2 is not
    // kept, and the attribute becomes "_x0032_024".
    if (!(i == 0 ? IsNameStartChar(c) : IsNameChar(c)) || !Representable(c, encoding))
        return false;
    if (i == 0 && s == u"xmlns")
        return false;  // a namespace declaration, not an attribute
    if (c != u'_' || i + 1 >= s.size() || s[i + 1] != u'x')
        return true;
    // An underscore that would begin what reads back as an escape is escaped itself. The escape's closing
    // underscore may also be the first one of the next character's escape.
    const qsizetype hex = HexRun(s, i + 2, 8);
    // In "_x0041 b" the space is written as "_x0020_", and its first underscore would close
    // "_x0041_" for a reader. So the leading underscore must be escaped as well. The recursion
    // looks only at later positions, so it ends at the end of the name.
    auto closes = [&](qsizetype j) { return j < s.size() && (s[j] == u'_' || !KeptInName(s, j, encoding)); };
    return !((hex >= 4 && closes(i + 6)) || (hex == 8 && closes(i + 10)));
}

// ---- reading ----------------------------------------------------------------------------------------------------

// True when every character can be written in XML 1.0 and read back as it is: no control character but tab, line
// feed and carriage return, no lone surrogate, no U+FFFE or U+FFFF.
bool XmlCanHold(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c < 0x20) {
            if (c == '\t' || c == '\n' || c == '\r')
                continue;
            return false;
        }
        // A complete pair is stepped over as one character; otherwise its second half would be met
        // alone in the next round and refused.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            return false;
    }
    return true;
}

// An element's or attribute's name as XML allows it (a prefix's colon included). The XML reader lets some through
// that no writer can give back, control characters among them.
bool IsXmlName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size();) {
        qsizetype units = 0;
        const char32_t c = CodePointAt(name, i, units);
        if (c != ':' && !(i == 0 ? IsNameStartChar(c) : IsNameChar(c)))
            return false;
        i += units;
    }
    return true;
}

// The text with each character XML cannot hold shown by its code.
QString WithCodesShown(QStringView text)
{
    QString out;
    // Units are judged one by one: U+0001 is shown as \x01, and a letter stays as it is. This
    // keeps an error message readable when the name it quotes is itself the problem.
    for (QChar c : text)
        out += XmlCanHold(QStringView(&c, 1)) ? QString(c) : QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    return out;
}

// Base64 as the writer gives it back: the same letters, padding aside. Other forms lose bits when rewritten.
bool CanonicalBase64(QStringView value, const QByteArray& decoded)
{
    // The bytes are encoded again and compared, with padding stripped from both sides. "QR=="
    // decodes to the letter A, which encodes as "QQ==", so it is refused: its spare bits would
    // vanish on rewriting. "QQ" and "QQ==" count as equal.
    QByteArray again = decoded.toBase64();
    while (again.endsWith('='))
        again.chop(1);
    QStringView given = value;
    while (given.endsWith(u'='))
        given.chop(1);
    return given == QLatin1String(again);
}

// Stays inside this unit: ReadBytesWith catches it and either starts again with Qt's reader or
// turns it into an EDBClient that names the file and the line.
class PacketError {
public:
    PacketError(qint64 line, QString what) : line(line), what(std::move(what)) {}
    qint64 line;
    QString what;
};

// Windows-1252 bytes to UTF-8 bytes.
struct Transcoder {
    std::array<QByteArray, 256> utf8;
    Transcoder()
    {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            utf8[static_cast<size_t>(b)] = Win1252::Decode(&c, 1).toUtf8();
        }
    }
    // One byte is one character in this encoding, so the input may be cut anywhere and each piece
    // converted alone; QtXml::Feed relies on that when it cuts the file into chunks.
    QByteArray Convert(const char* data, qsizetype size) const
    {
        QByteArray out;
        out.reserve(size + size / 8);
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        qsizetype start = 0;
        for (qsizetype i = 0; i < size; ++i) {
            // ASCII bytes are the same in both encodings and are copied in whole runs; only bytes
            // from 0x80 up are replaced. Byte 0xE0, for example, becomes the two bytes C3 A0.
            if (p[i] >= 0x80) {
                out.append(data + start, i - start);
                out.append(utf8[p[i]]);
                start = i + 1;
            }
        }
        out.append(data + start, size - start);
        return out;
    }
};

const Transcoder& TheTranscoder()
{
    static const Transcoder t;
    return t;
}

// The declaration's encoding, and where its value stands in the bytes.
QString DeclaredEncoding(const QByteArray& bytes, qsizetype& valueStart, qsizetype& valueLength)
{
    // -1 in both tells the caller that no value was found; they are set only once both quotes have
    // been seen.
    valueStart = valueLength = -1;
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    // A closing mark missing or beyond the first 4096 bytes counts as no declaration.
    if (end < 0 || end > 4096)
        return {};
    const QByteArray decl = bytes.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
        ++i;
    if (i >= decl.size() || decl[i] != '=')
        return {};
    ++i;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const char quote = decl[i];
    // The value must end with the same quote that opened it; XML allows either kind.
    const qsizetype close = decl.indexOf(quote, i + 1);
    if (close < 0)
        return {};
    valueStart = i + 1;
    valueLength = close - i - 1;
    return QString::fromLatin1(decl.mid(valueStart, valueLength));
}

bool IsWindows1252Name(const QString& name)
{
    const QString n = name.toLower();
    return n == u"windows-1252" || n == u"cp1252" || n == u"x-cp1252" || n == u"win-1252";
}

bool IsUtf8Name(const QString& name)
{
    const QString n = name.toLower();
    return n == u"utf-8" || n == u"utf8";
}

bool IsLatin1Name(const QString& name)
{
    const QString n = name.toLower();
    return n == u"iso-8859-1" || n == u"latin1" || n == u"iso8859-1" || n == u"latin-1";
}

// A number of the packet in plain ASCII, at most `Max` characters, read whole with an optional leading "+".
template <qsizetype Max, typename T>
bool ParseNumber(QStringView v, T& out)
{
    // A longer text is refused whole, because cutting it would give a different number. The test
    // also keeps the copy below inside the buffer.
    if (v.isEmpty() || v.size() > Max)
        return false;
    char buf[Max + 4];
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        if (c > 127)
            return false;
        buf[i] = static_cast<char>(c);
    }
    const char* begin = buf;
    const char* end = buf + v.size();
    if (*begin == '+')
        ++begin;
    // from_chars does not depend on the locale and accepts no plus sign, which is why one is
    // skipped first. A number too large for T reports an error, and the comparison with `end`
    // refuses leftovers such as the "a" of "12a".
    const auto r = std::from_chars(begin, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// The longest 64-bit number, -9223372036854775808, has exactly 20 characters.
bool ParseInt(QStringView v, qint64& out) { return ParseNumber<20>(v, out); }

// from_chars also accepts words for infinity and for not a number; isfinite turns them away.
bool ParseDouble(QStringView v, double& out) { return ParseNumber<60>(v, out) && std::isfinite(out); }

// Checks only the form. At least one digit and at most one dot are needed: "-.5" and "12." pass,
// while "1e3", "." and an empty text do not.
bool ParseDecimalText(QStringView v)
{
    qsizetype i = 0;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+'))
        ++i;
    bool digits = false, dot = false;
    for (; i < v.size(); ++i) {
        if (v[i] >= u'0' && v[i] <= u'9')
            digits = true;
        else if (v[i] == u'.' && !dot)
            dot = true;
        else
            return false;
    }
    return digits;
}

// `ok` is cleared on a fault and never set, so one flag can serve several calls in a row and be
// tested once at the end. Positions past the end of the text count as faults too.
int Digits(QStringView v, qsizetype from, qsizetype count, bool& ok)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= v.size() || v[i] < u'0' || v[i] > u'9') {
            ok = false;
            return 0;
        }
        n = n * 10 + (v[i].unicode() - u'0');
    }
    return n;
}

// "hh:nn:ss" with optional milliseconds "mmm" right after the seconds.
bool ParseTimePart(QStringView v, double& out)
{
    bool ok = true;
    // Only two lengths exist: "08:30:15" has 8 characters and "08:30:15250", a quarter of a second
    // later, has 11. No dot stands before the milliseconds. Checking the length first makes the
    // fixed positions below valid.
    if (v.size() != 8 && v.size() != 11)
        return false;
    if (v[2] != u':' || v[5] != u':')
        return false;
    const int h = Digits(v, 0, 2, ok), n = Digits(v, 3, 2, ok), s = Digits(v, 6, 2, ok);
    const int ms = v.size() == 11 ? Digits(v, 8, 3, ok) : 0;
    if (!ok)
        return false;
    TDateTime t = 0;
    if (!TryEncodeTime(h, n, s, ms, t))
        return false;
    out = t;
    return true;
}

bool ParseDatePart(QStringView v, double& out)
{
    bool ok = true;
    if (v.size() != 8)
        return false;
    const int y = Digits(v, 0, 4, ok), m = Digits(v, 4, 2, ok), d = Digits(v, 6, 2, ok);
    TDateTime date = 0;
    // Eight digits may still name no day, so the result also depends on TryEncodeDate; `out` is
    // left alone on failure.
    if (!ok || !TryEncodeDate(y, m, d, date))
        return false;
    out = date;
    return true;
}

// Before day 0 the time of day still counts away from zero: day -1 at 06:00 is -1.25, not -0.75.
// WriteDouble takes the parts apart by the same rule.
double Combine(double date, double time) { return date >= 0 ? date + time : date - time; }

// The value of a column of doubles (numbers, dates, times, date-times) from its text in the packet.
bool ParseDoubleColumn(QStringView v, TFieldType type, double& out)
{
    if (type == ftFloat || type == ftCurrency)
        return ParseDouble(v, out);
    if (type == ftDate)
        return ParseDatePart(v, out);
    if (type == ftTime)
        return ParseTimePart(v, out);
    double date = 0, time = 0;
    // A date-time may come without its time; eight characters are read as the day alone, at
    // midnight.
    if (v.size() == 8)
        return ParseDatePart(v, out);
    if (v.size() < 9 || (v[8] != u'T' && v[8] != u't' && v[8] != u' '))
        return false;
    if (!ParseDatePart(v.left(8), date) || !ParseTimePart(v.mid(9), time))
        return false;
    out = Combine(date, time);
    return true;
}

// What the reader says a value of a double column is not, when it refuses its text.
const char* DoubleWhat(TFieldType type)
{
    // These words complete the sentence of RefusedValueText after "non è", so each begins with its
    // article. They must stay in step with what ParseDoubleColumn accepts for the type.
    switch (type) {
    case ftFloat: case ftCurrency: return "un numero";
    case ftDate: return "una data (aaaammgg)";
    case ftTime: return "un'ora (hh:nn:ss)";
    default: return "una data e ora (aaaammggThh:nn:ssmmm)";
    }
}

// The integers a column of 32 bits holds by its type.
bool Int32InFieldRange(TFieldType type, qint64 v)
{
    // Starts from the full 32-bit range and narrows it for the two shorter types: 40000 is valid
    // for ftWord but not for ftSmallint, although both are stored in 32 bits.
    qint64 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    if (type == ftSmallint)
        lo = -32768, hi = 32767;
    else if (type == ftWord)
        lo = 0, hi = 65535;
    return v >= lo && v <= hi;
}

// One sentence for a value the reader refuses (and the writer will not write): `record` counts the ROW elements
// of the packet from 1.
QString RefusedValueText(QStringView value, const QString& column, qint64 record, const char* what)
{
    return QStringLiteral("il valore \"%1\" della colonna %2 del record %3 non è %4")
        .arg(value.toString(), column)
        .arg(record)
        .arg(QString::fromUtf8(what));
}

// Repeated texts of a column share their units: the row that last held each of a few texts, by hash.
struct TextCache {
    TextCache() { rows.fill(-1); }
    std::array<int, 256> rows;
    void Store(TColumnData& c, int row, QStringView v)
    {
        // The low eight bits of the hash choose one of 256 slots, and each slot remembers one row.
        // Different texts can share a slot, and a remembered row may have received a new value
        // since, so the text is compared before it is shared. On a mismatch the newer row takes
        // the slot.
        int& seen = rows[qHash(v) & 255];
        if (seen >= 0 && !c.IsNull(seen) && c.TextView(seen) == v) {
            c.CopyValue(row, seen);
        } else {
            c.SetText(row, v);
            seen = row;
        }
    }
};

// How the bytes are decoded, chosen from their mark and declaration; the layout learns the encoding to write back.
struct Input {
    bool bom8 = false;
    bool bom16 = false;
    bool transcode = false;  // Windows-1252, handed to Qt's reader as UTF-8
    qsizetype valueStart = -1, valueLength = -1;  // the declared encoding's value in the bytes
    QString declared;
};

Input ChooseInput(const QByteArray& bytes, TPacketLayout& layout)
{
    Input in;
    in.bom8 = bytes.startsWith("\xEF\xBB\xBF");
    in.bom16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // Behind a UTF-8 mark the offsets count from after the mark. That does no harm to QtXml, which
    // uses them only when transcoding, and a marked file is never transcoded.
    in.declared = in.bom16 ? QString() : DeclaredEncoding(in.bom8 ? bytes.mid(3) : bytes, in.valueStart, in.valueLength);
    const QString& declared = in.declared;
    layout.declaredEncoding = declared;
    // The mark outranks the declaration: a file that begins with EF BB BF and declares
    // windows-1252 is still written back as UTF-8.
    if (in.bom8 || in.bom16) {
        // Written back as UTF-8, which the declaration then says.
        layout.encoding = TPacketLayout::Encoding::Utf8;
        layout.declaredEncoding = QStringLiteral("UTF-8");
    } else if (declared.isEmpty() && Win1252::LooksLikeUtf8(bytes.constData(), bytes.size())) {
        // No declaration, as XML means it: UTF-8, written back the same way.
        layout.encoding = TPacketLayout::Encoding::Utf8;
    } else if (declared.isEmpty() || IsWindows1252Name(declared)) {
        // Reached by a Windows-1252 name, or with no declaration when the bytes do not look like
        // UTF-8. Both cases are converted before Qt's reader sees them.
        layout.encoding = TPacketLayout::Encoding::Windows1252;
        in.transcode = true;
    } else if (IsLatin1Name(declared)) {
        layout.encoding = TPacketLayout::Encoding::Latin1;
    } else if (!IsUtf8Name(declared) && SingleByteTable(declared)) {
        // The reader decodes it by its declaration; writing keeps it.
        layout.encoding = TPacketLayout::Encoding::SingleByte;
    } else {
        // UTF-8, or an encoding of several bytes per character (UTF-16 without its mark): written as UTF-8.
        layout.encoding = TPacketLayout::Encoding::Utf8;
        // The old name would be wrong for the bytes to be written, so it is replaced; a name that
        // already means UTF-8 keeps its own spelling.
        if (!IsUtf8Name(declared))
            layout.declaredEncoding = QStringLiteral("UTF-8");
    }
    return in;
}

// Qt's reader, fed a megabyte at a time; it has the last word on every document.
class QtXml {
public:
    QtXml(const QByteArray& bytes, const Input& in) : m_bytes(bytes), m_transcode(in.transcode)
    {
        // Everything before the declared value is fed together with the new name, and m_fed then
        // jumps over the old one. With a value at offset 30 and 12 bytes long, normal feeding
        // resumes at byte 42. Without a declaration there is nothing to replace, and feeding
        // starts at 0.
        if (m_transcode && in.valueStart >= 0) {
            // The reader gets UTF-8: the declaration must say so.
            QByteArray head = m_bytes.left(in.valueStart) + "UTF-8";
            m_xml.addData(TheTranscoder().Convert(head.constData(), head.size()));
            m_fed = in.valueStart + in.valueLength;
        }
        Feed();
    }

    QXmlStreamReader::TokenType Next()
    {
        while (true) {
            const auto t = m_xml.readNext();
            if (t == QXmlStreamReader::Invalid) {
                // Qt reports a premature end whenever its data runs out, even in the middle of a
                // tag. While bytes remain, the next chunk is added and the same read tried again,
                // so only a real end of input becomes an error. If not one byte was ever fed, the
                // file was empty rather than cut short.
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                    if (Feed())
                        continue;
                    throw PacketError(m_xml.lineNumber(), m_fed == 0 ? QStringLiteral("il file è vuoto")
                                                                   : QStringLiteral("il file è troncato"));
                }
                // Qt's own words are English: the teacher reads what kind of fault it is and where.
                throw PacketError(m_xml.lineNumber(),
                                  QStringLiteral("XML non ben formato alla colonna %1").arg(m_xml.columnNumber()));
            }
            return t;
        }
    }

    QStringView name() const { return m_xml.name(); }
    QStringView qualifiedName() const { return m_xml.qualifiedName(); }
    // Given by value; Reader binds it to a const reference, which keeps the list alive while its
    // views are in use.
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }
    QStringView text() const { return m_xml.text(); }
    bool isWhitespace() const { return m_xml.isWhitespace(); }
    qint64 lineNumber() const { return m_xml.lineNumber(); }

private:
    // Only referred to, so the bytes must outlive this object.
    const QByteArray& m_bytes;
    QXmlStreamReader m_xml;
    qsizetype m_fed = 0;
    bool m_transcode = false;
    static constexpr qsizetype kChunk = 1 << 20;

    // False means that all bytes have been handed over, which Next takes as the sign that the
    // document is incomplete. m_fed counts bytes of the original file, not of the converted text.
    bool Feed()
    {
        if (m_fed >= m_bytes.size())
            return false;
        const qsizetype n = std::min(kChunk, m_bytes.size() - m_fed);
        if (m_transcode)
            m_xml.addData(TheTranscoder().Convert(m_bytes.constData() + m_fed, n));
        else
            m_xml.addData(m_bytes.mid(m_fed, n));
        m_fed += n;
        return true;
    }
};

// The decoding the quick tokenizer applies for what Qt's reader would decode alike; none when it leaves it to Qt.
std::optional<TPacketXmlTokenizer::Decoding> QuickDecoding(const Input& in, TPacketLayout::Encoding encoding)
{
    if (in.bom16)
        return std::nullopt;
    if (in.transcode)
        return TPacketXmlTokenizer::Decoding::Windows1252;
    const auto named = in.declared.isEmpty() ? std::optional<QStringConverter::Encoding>()
                                             : QStringConverter::encodingForName(in.declared.toLatin1().constData());
    // Two judgements must agree: the layout's, made from the name lists above, and Qt's own
    // reading of the name. Where Qt does not know the name in the same sense, the document is left
    // to its reader. Other single-byte code pages match no case and go there as well.
    if (encoding == TPacketLayout::Encoding::Latin1 && named == QStringConverter::Latin1)
        return TPacketXmlTokenizer::Decoding::Latin1;
    if (encoding == TPacketLayout::Encoding::Utf8 && (in.declared.isEmpty() || named == QStringConverter::Utf8))
        return TPacketXmlTokenizer::Decoding::Utf8;
    return std::nullopt;
}

// Works over any token source that offers Next, name, qualifiedName, attributes, text,
// isWhitespace and lineNumber. An object serves for one Run, because its name indexes, text caches
// and record count are empty only after construction.
template <class Xml>
class Reader {
public:
    Reader(const QByteArray& bytes, TFieldDefs& defs, TRecordStore& rows, TPacketLayout& layout, Xml& xml)
        : m_bytes(bytes), m_defs(defs), m_rows(rows), m_layout(layout), m_xml(xml)
    {
    }

    void Run()
    {
        // The outputs are emptied before anything is read: a quick pass that gave up may have left
        // fields and half of the rows in these same objects. The layout's encoding is kept, as it
        // was chosen before and BuildFields needs it.
        m_defs.Clear();
        m_rows.Reset(m_defs);
        m_layout.root = TXmlNode();
        // Root element.
        while (true) {
            const auto t = Next();
            if (t == QXmlStreamReader::StartElement)
                break;
            if (t == QXmlStreamReader::EndDocument)
                throw PacketError(m_xml.lineNumber(), QStringLiteral("il file non contiene un pacchetto dati"));
        }
        if (m_xml.name() != kDataPacket)
            throw PacketError(m_xml.lineNumber(), QStringLiteral("l'elemento principale è <%1> invece di <DATAPACKET>")
                                                      .arg(m_xml.name().toString()));
        m_layout.root.name = kDataPacket;
        ReadAttributes(m_layout.root);
        bool metadata = false, rowdata = false;
        while (true) {
            const auto t = Next();
            if (t == QXmlStreamReader::EndElement)
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() == kMetadata && !metadata) {
                TXmlNode node;
                ReadNode(node);
                BuildFields(node);
                m_layout.root.children.push_back(std::move(node));
                metadata = true;
            } else if (m_xml.name() == kRowData && !rowdata) {
                // Values can only be stored once the columns and their types are known, so the
                // order of the two elements is a condition, not a habit.
                if (!metadata)
                    throw PacketError(m_xml.lineNumber(), QStringLiteral("le righe (ROWDATA) precedono i metadati (METADATA)"));
                // Only the attributes go into this node; the rows go to the record store. They
                // must be copied before ReadRows, whose first Next moves the token source on.
                TXmlNode node;
                node.name = kRowData;
                ReadAttributes(node);
                m_layout.root.children.push_back(std::move(node));
                ReadRows();
                rowdata = true;
            } else {
                TXmlNode node;
                ReadNode(node);
                m_layout.root.children.push_back(std::move(node));
            }
        }
        if (!metadata)
            throw PacketError(m_xml.lineNumber(), QStringLiteral("mancano i metadati (METADATA)"));
        // A packet with fields but no rows is accepted. It gets an empty ROWDATA node so that
        // records added later have a place where the writer will put them.
        if (!rowdata) {
            TXmlNode node;
            node.name = kRowData;
            m_layout.root.children.push_back(std::move(node));
        }
        // Reading on to the end makes a fault after the root element refuse the file as well,
        // instead of passing unnoticed.
        while (Next() != QXmlStreamReader::EndDocument) {
        }
    }

private:
    const QByteArray& m_bytes;
    TFieldDefs& m_defs;
    TRecordStore& m_rows;
    TPacketLayout& m_layout;
    Xml& m_xml;

    static constexpr int kMaxDepth = 200;
    // Position i in m_names, m_attrNames and m_caches belongs to field definition i. m_index and
    // m_attrIndex lead back to that position from the field's own name and from its escaped
    // attribute name.
    std::vector<QString> m_names;
    QHash<QString, int> m_index;
    std::vector<QString> m_attrNames;  // the names of the columns in ROW elements
    QHash<QString, int> m_attrIndex;
    std::vector<TextCache> m_caches;
    bool m_changeLog = false;
    qint64 m_record = 0;  // ROW elements read so far

    QXmlStreamReader::TokenType Next() { return m_xml.Next(); }

    void ReadAttributes(TXmlNode& node)
    {
        // Qualified names are kept, so that a namespace prefix survives when the element is
        // written back.
        const auto& attrs = m_xml.attributes();
        for (const auto& a : attrs) {
            if (!IsXmlName(a.qualifiedName()))
                throw PacketError(m_xml.lineNumber(), QStringLiteral("il nome di attributo \"%1\" non è un nome XML valido")
                                                          .arg(WithCodesShown(a.qualifiedName())));
            node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
        }
    }

    // `depth`: of the node's parent below DATAPACKET. Packets nest a few levels; a limit keeps a file nested
    // without end from overflowing the stack here and in the nodes' destructors.
    void ReadNode(TXmlNode& node, int depth = 1)
    {
        if (depth > kMaxDepth)
            throw PacketError(m_xml.lineNumber(), QStringLiteral("gli elementi sono annidati oltre %1 livelli").arg(kMaxDepth));
        if (!IsXmlName(m_xml.qualifiedName()))
            throw PacketError(m_xml.lineNumber(), QStringLiteral("il nome di elemento \"%1\" non è un nome XML valido")
                                                      .arg(WithCodesShown(m_xml.qualifiedName())));
        // Name and attributes must be taken before the first Next below, which replaces the
        // current token.
        node.name = m_xml.qualifiedName().toString();
        ReadAttributes(node);
        while (true) {
            const auto t = Next();
            if (t == QXmlStreamReader::EndElement)
                return;
            if (t == QXmlStreamReader::StartElement) {
                TXmlNode child;
                ReadNode(child, depth + 1);
                node.children.push_back(std::move(child));
            } else if (t == QXmlStreamReader::Characters && !m_xml.isWhitespace()) {
                // Text may arrive in several pieces around child elements, so it is appended.
                // Pieces of pure whitespace are indentation and are dropped.
                node.text += m_xml.text();
            }
        }
    }

    void BuildFields(TXmlNode& metadata)
    {
        for (TXmlNode& fields : metadata.children) {
            // The attributes are walked from the back, so that a removal does not shift the
            // entries still to be visited.
            if (fields.name == kParams) {
                // The change log is merged while reading; its description goes with it.
                for (qsizetype i = fields.attributes.size() - 1; i >= 0; --i)
                    if (fields.attributes[i].first == u"CHANGE_LOG")
                        fields.attributes.removeAt(i);
            }
            if (fields.name != kFields)
                continue;
            for (const TXmlNode& f : fields.children) {
                if (f.name != kField)
                    continue;
                const QString name = f.Attribute(QStringLiteral("attrname"));
                if (name.isEmpty())
                    throw PacketError(m_xml.lineNumber(), QStringLiteral("un campo (FIELD) è senza nome (attrname)"));
                if (!XmlCanHold(name))
                    throw PacketError(m_xml.lineNumber(), QStringLiteral("il nome del campo \"%1\" contiene caratteri che un file XML non può contenere")
                                                              .arg(WithCodesShown(name)));
                // Either lookup is enough to refuse the file: rows address columns by name, and
                // two columns of one name could not be told apart.
                if (m_defs.IndexOf(name) >= 0 || m_index.contains(name))
                    throw PacketError(m_xml.lineNumber(), QStringLiteral("il campo \"%1\" compare due volte").arg(name));
                const QString fieldType = f.Attribute(QStringLiteral("fieldtype"));
                if (fieldType.compare(u"nested", Qt::CaseInsensitive) == 0)
                    throw PacketError(m_xml.lineNumber(), QStringLiteral("il campo \"%1\" contiene un pacchetto annidato, non gestito").arg(name));
                const QString subType = f.Attribute(QStringLiteral("SUBTYPE"));
                const TypeInfo type = TypeFromPacket(fieldType, subType, f.HasAttribute(QStringLiteral("WIDTH")));
                TFieldDef& def = m_defs.Add(name, type.type);
                // A missing or unreadable width becomes 0, because toInt returns 0 when it fails.
                const int width = f.Attribute(QStringLiteral("WIDTH")).toInt();
                // For decimals, DECIMALS="2" WIDTH="10" gives Size 2 and Precision 10. For wide
                // strings the width counts bytes, two per character, so WIDTH="40" gives Size 20.
                // LayoutFor does the reverse of both.
                if (type.type == ftBCD || type.type == ftFMTBcd) {
                    def.Size = f.Attribute(QStringLiteral("DECIMALS")).toInt();
                    def.Precision = width;
                } else if (type.type == ftWideString) {
                    def.Size = width / 2;
                } else {
                    def.Size = width;
                }
                def.Currency = subType.compare(u"Money", Qt::CaseInsensitive) == 0;
                def.Required = f.Attribute(QStringLiteral("required")).compare(u"true", Qt::CaseInsensitive) == 0;
                def.ReadOnly = f.Attribute(QStringLiteral("readonly")).compare(u"true", Qt::CaseInsensitive) == 0;
                for (const auto& a : f.attributes)
                    if (a.first.compare(u"default", Qt::CaseInsensitive) == 0)
                        def.DefaultExpression = a.second;
                // Looked at after the attribute, so the PARAM child's value wins where both give a
                // default.
                for (const TXmlNode& p : f.children)
                    if (p.name == u"PARAM" && p.Attribute(QStringLiteral("Name")).compare(u"DEFAULT_VALUE", Qt::CaseInsensitive) == 0)
                        def.DefaultExpression = p.Attribute(QStringLiteral("Value"));
                m_index.insert(name, m_defs.Count() - 1);
                m_names.push_back(name);
                // This is the name the writer would use in this packet's encoding, kept so that
                // ReadRows can recognise it by a plain comparison.
                m_attrNames.push_back(DataPacket::RowAttributeName(name, m_layout));
                m_attrIndex.insert(m_attrNames.back(), m_defs.Count() - 1);
            }
        }
        // The store was reset without columns at the start of Run; now that the definitions are
        // complete it gets its real ones, and this has to happen before a row is allocated.
        m_rows.Reset(m_defs);
        // A guess from the file size: 16 bytes per column and at least 64 per row. With 6 fields,
        // 960000 bytes give 960000 / 96 + 16 = 10016 rows. The minimum also keeps the divisor
        // above zero when there are no fields.
        m_rows.Reserve(static_cast<size_t>(m_bytes.size() / std::max<qsizetype>(64, 16 * m_defs.Count()) + 16));
        m_caches.assign(static_cast<size_t>(m_defs.Count()), TextCache());
    }

    [[noreturn]] void BadValue(QStringView value, int col, const char* what)
    {
        throw PacketError(m_xml.lineNumber(), RefusedValueText(value, m_names[static_cast<size_t>(col)], m_record, what));
    }

    // The kind of storage decides how the text is parsed, and the field type then narrows what is
    // accepted. BadValue never returns, so a refused value does not reach the column.
    void Store(int row, int col, QStringView value)
    {
        const TFieldDef& def = m_defs[col];
        TColumnData& c = m_rows.Column(col);
        switch (c.Kind()) {
        case TStorageKind::Int32: {
            // Parsed in 64 bits first: 3000000000 is then seen to be out of range instead of
            // failing as if it were no number.
            qint64 v = 0;
            if (!ParseInt(value, v))
                BadValue(value, col, "un numero intero");
            if (!Int32InFieldRange(def.DataType, v))
                BadValue(value, col, "un numero intero nell'intervallo del campo");
            c.SetInt32(row, static_cast<qint32>(v));
            break;
        }
        case TStorageKind::Int64: {
            qint64 v = 0;
            if (!ParseInt(value, v))
                BadValue(value, col, "un numero intero");
            c.SetInt64(row, v);
            break;
        }
        case TStorageKind::Double: {
            double v = 0;
            if (!ParseDoubleColumn(value, def.DataType, v))
                BadValue(value, col, DoubleWhat(def.DataType));
            c.SetDouble(row, v);
            break;
        }
        case TStorageKind::Bool:
            if (value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1")
                c.SetBool(row, true);
            else if (value.compare(u"false", Qt::CaseInsensitive) == 0 || value == u"0")
                c.SetBool(row, false);
            else
                BadValue(value, col, "un valore logico (TRUE o FALSE)");
            break;
        case TStorageKind::Text:
            // Decimals are stored as the text they came in, so no digit is lost to a double; only
            // their form is tested.
            if ((def.DataType == ftBCD || def.DataType == ftFMTBcd) && !ParseDecimalText(value))
                BadValue(value, col, "un numero decimale");
            m_caches[static_cast<size_t>(col)].Store(c, row, value);
            break;
        case TStorageKind::Bytes: {
            // Decoding stops at the first foreign character, and a form the writer would not give
            // back is refused as well. Characters outside Latin-1 become question marks here,
            // which are not base64. The message quotes at most 40 characters, as a blob can be
            // very long.
            auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || !CanonicalBase64(value, decoded.decoded))
                BadValue(value.left(40), col, "un dato binario in base64");
            c.SetBytes(row, decoded.decoded);
            break;
        }
        }
    }

    // The column of a ROW attribute out of the usual order. Packets of other writers may leave names unescaped
    // or escape more than needed.
    int ColumnOfAttribute(QStringView name) const
    {
        // Tries three readings in turn: the name as this writer escapes it, the bare field name,
        // and the name with its escapes resolved. The last one finds field "AB" from "_x0041_B",
        // where the A needed no escape. The result is -1 when none fits.
        const QString attr = name.toString();
        int col = m_attrIndex.value(attr, -1);
        if (col < 0)
            col = m_index.value(attr, -1);
        if (col < 0)
            col = m_index.value(DataPacket::FieldNameOfRowAttribute(name), -1);
        return col;
    }

    void ReadRows()
    {
        const int columns = static_cast<int>(m_names.size());
        std::vector<int> merged;  // rows that received a change-log modification
        int previous = -1;
        while (true) {
            const auto t = Next();
            if (t == QXmlStreamReader::EndElement)
                return;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() != kRow)
                throw PacketError(m_xml.lineNumber(), QStringLiteral("elemento <%1> inatteso fra le righe").arg(m_xml.name().toString()));
            ++m_record;
            const auto& attrs = m_xml.attributes();
            int rowState = 0;
            for (const auto& a : attrs) {
                // A field that is itself called RowState takes precedence, and the attribute is
                // then ordinary data. This pass comes before storing because the attribute may
                // stand anywhere in the element.
                if (a.name() == kRowState && !m_index.contains(kRowState)) {
                    qint64 v = 0;
                    ParseInt(a.value(), v);
                    rowState = static_cast<int>(v);
                    m_changeLog = true;
                }
            }
            int row;
            // Single bits are tested, so a value of 10, which holds both 8 and 2, counts as
            // deleted. A row with bit 8 overwrites the row before it only in the columns it names,
            // and the others keep their values. Without an earlier row it becomes a row of its
            // own.
            if (rowState & 2) {
                row = -1;  // deleted in the change log
            } else if ((rowState & 8) && previous >= 0) {
                row = previous;  // the modified values of the row before
            } else {
                row = m_rows.AllocateRow();
                m_rows.Order().push_back(row);
                previous = row;
            }
            if (row >= 0) {
                int expect = 0;
                for (const auto& a : attrs) {
                    const QStringView name = a.name();
                    int col = -1;
                    // Attributes usually follow the field order, so the next column is tried first
                    // with one comparison. A null column is simply absent: the guess then fails
                    // once, the lookup finds the right column, and guessing resumes from the one
                    // after it.
                    if (expect < columns && name == m_attrNames[static_cast<size_t>(expect)]) {
                        col = expect;
                    } else if (name == kRowState && !m_index.contains(kRowState)) {
                        continue;
                    } else {
                        col = ColumnOfAttribute(name);
                        if (col < 0)
                            throw PacketError(m_xml.lineNumber(), QStringLiteral("la colonna \"%1\" non è fra i campi del pacchetto").arg(name.toString()));
                    }
                    Store(row, col, a.value());
                    expect = col + 1;
                }
            }
            // The element must close at once; even whitespace between its tags is refused.
            if (Next() != QXmlStreamReader::EndElement)
                throw PacketError(m_xml.lineNumber(), QStringLiteral("una riga (ROW) contiene altri elementi"));
        }
    }
};

// ---- writing ----------------------------------------------------------------------------------------------------

// A growing byte buffer written through a raw pointer: the rows of a large packet are most of the work of saving.
// With a sink, full buffers go to it, so that a large packet never sits whole in memory.
class Output {
public:
    using Sink = std::function<void(const char*, qsizetype)>;
    Output() { Grow(1 << 16); }
    void SetSink(Sink sink) { m_sink = std::move(sink); }
    // May send the buffer off or move it, so a pointer taken from Cursor() earlier is no longer
    // valid afterwards. With a sink, pending bytes are handed over before the buffer grows, which
    // keeps its size near the largest single request.
    void Ensure(qsizetype n)
    {
        if (m_end - m_p >= n)
            return;
        if (m_sink && m_p != m_data.data()) {
            Flush();
            if (m_end - m_p >= n)
                return;
        }
        Grow(n);
    }
    // Does nothing without a sink, as the whole text must then stay for Take. After a flush the
    // same memory is filled again, so the sink may use its pointer only during the call.
    void Flush()
    {
        if (m_sink && m_p != m_data.data()) {
            m_sink(m_data.constData(), m_p - m_data.data());
            m_p = m_data.data();
        }
    }
    void Put(const char* s, qsizetype n)
    {
        Ensure(n);
        std::memcpy(m_p, s, static_cast<size_t>(n));
        m_p += n;
    }
    void Put(const QByteArray& b) { Put(b.constData(), b.size()); }
    void Put(const char* s) { Put(s, static_cast<qsizetype>(std::strlen(s))); }
    // Callers Ensure() room first.
    char*& Cursor() { return m_p; }
    // Cuts the buffer to the bytes written and gives it away; nothing may be put into this object
    // afterwards.
    QByteArray Take()
    {
        m_data.resize(m_p - m_data.data());
        return std::move(m_data);
    }
    void Reserve(qsizetype n) { Ensure(n); }

private:
    void Grow(qsizetype n)
    {
        // The used length must be computed before the resize, which may move the data; the write
        // position and the end are then set again. Doubling keeps the number of moves small when a
        // large packet is built.
        const qsizetype used = m_p ? m_p - m_data.data() : 0;
        m_data.resize(std::max(m_data.size() * 2, used + n + 4096));
        m_p = m_data.data() + used;
        m_end = m_data.data() + m_data.size();
    }
    QByteArray m_data;
    char* m_p = nullptr;
    char* m_end = nullptr;
    Sink m_sink;
};

// The last day written in a column: the same dates come back row after row.
struct DateCache {
    // Not-a-number equals nothing, so the first day of a column never matches and is always
    // formatted.
    double day = std::numeric_limits<double>::quiet_NaN();
    char text[8] = {};
};

void Two(char* p, int v) { p[0] = static_cast<char>('0' + v / 10 % 10); p[1] = static_cast<char>('0' + v % 10); }

// A value of a column of doubles as the packet holds it, at `p` (room for 32 characters); the end is returned.
// What no text of the type can say (a day outside years 1 to 9999, a value that is not finite) comes out as a
// text the reader refuses.
char* WriteDouble(TFieldType type, double v, char* p, DateCache& cache)
{
    // Without a precision, to_chars gives the shortest text that reads back to the same double:
    // 0.1 stays "0.1".
    if (type == ftFloat || type == ftCurrency || !std::isfinite(v))
        return std::to_chars(p, p + 32, v).ptr;
    // Day count: whole days and the time of day rounded to the millisecond.
    double dayPart = std::trunc(v);
    qint64 ms = 0;
    if (type != ftDate) {
        // The absolute value mirrors Combine: -1.25 is day -1 plus a quarter of a day, 21600000
        // ms, which is 06:00. Rounding can reach a full day; 10.9999999999 rounds to 86400000 ms
        // and so becomes day 11 at midnight. Before day 0 the carry goes downwards.
        ms = std::llround(std::fabs(v - dayPart) * 86400000.0);
        if (ms >= 86400000) {
            ms -= 86400000;
            dayPart += v >= 0 ? 1 : -1;
        }
    }
    if (type != ftTime) {
        if (dayPart != cache.day) {
            int y = 0, m = 0, d = 0;
            DecodeDate(dayPart, y, m, d);
            // A day outside years 1 to 9999 has no date: written as none.
            TDateTime back = 0;
            if (!TryEncodeDate(y, m, d, back) || back != dayPart)
                y = m = d = 0;
            // The year goes out in two halves: 2024 as 20 and 24, then month 01 and day 31 make
            // "20240131".
            Two(cache.text, y / 100);
            Two(cache.text + 2, y % 100);
            Two(cache.text + 4, m);
            Two(cache.text + 6, d);
            cache.day = dayPart;
        }
        std::memcpy(p, cache.text, 8);
        p += 8;
        if (type == ftDate)
            return p;
        *p++ = 'T';
    }
    // 30615250 ms splits into 8, 30, 15 and 250 and is written "08:30:15250", the form
    // ParseTimePart expects. With a date and the T before it, the text takes 20 characters.
    const int h = static_cast<int>(ms / 3600000), n = static_cast<int>(ms / 60000 % 60);
    const int s = static_cast<int>(ms / 1000 % 60), z = static_cast<int>(ms % 1000);
    Two(p, h);
    p[2] = ':';
    Two(p + 3, n);
    p[5] = ':';
    Two(p + 6, s);
    p[8] = static_cast<char>('0' + z / 100);
    Two(p + 9, z % 100);
    return p + 11;
}

class Writer {
public:
    explicit Writer(const Charset& charset) : m_charset(charset), m_encoding(charset.encoding), m_table(charset.table) {}

    Output out;

    // Text with the markup characters escaped, in the packet's encoding; characters the encoding cannot hold
    // become character references.
    void Text(QStringView text)
    {
        const qsizetype n = text.size();
        const char16_t* s = text.utf16();
        out.Ensure(n * 10 + 16);  // the longest form of a character is a reference "&#1114111;"
        char* p = out.Cursor();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i];
            if (c < 0x80) {
                if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"') {
                    *p++ = static_cast<char>(c);
                    continue;
                }
                const char* e = nullptr;
                switch (c) {
                case '&': e = "&amp;"; break;
                case '<': e = "&lt;"; break;
                case '>': e = "&gt;"; break;
                case '"': e = "&quot;"; break;
                // An XML reader turns a bare tab or line break inside an attribute into a space;
                // written as a reference, the character survives.
                case '\t': e = "&#9;"; break;
                case '\n': e = "&#10;"; break;
                case '\r': e = "&#13;"; break;
                default: e = "?"; break;  // other control characters cannot stand in XML 1.0 at all
                }
                while (*e)
                    *p++ = *e++;
                continue;
            }
            char32_t cp = c;
            // A pair becomes one code point and its second half is skipped. A surrogate without a
            // partner has no encoded form and is replaced by U+FFFD.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                cp = QChar::surrogateToUcs4(c, s[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(c)) {
                cp = 0xFFFD;
            }
            // The lead byte holds the highest bits and each following byte six more: the euro sign
            // U+20AC goes out as E2 82 AC. The last byte has the same form in all three lengths,
            // so it is written once after the branches.
            if (m_encoding == TPacketLayout::Encoding::Utf8) {
                if (cp < 0x800) {
                    *p++ = static_cast<char>(0xC0 | (cp >> 6));
                } else if (cp < 0x10000) {
                    *p++ = static_cast<char>(0xE0 | (cp >> 12));
                    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                } else {
                    *p++ = static_cast<char>(0xF0 | (cp >> 18));
                    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                }
                *p++ = static_cast<char>(0x80 | (cp & 0x3F));
                continue;
            }
            // Codes 0x80 to 0x9F are left to the reference form below, because readers that treat
            // Latin-1 as Windows-1252 would take those bytes for other characters.
            if (m_encoding == TPacketLayout::Encoding::Latin1 && cp < 0x100 && cp >= 0xA0) {
                *p++ = static_cast<char>(cp);
                continue;
            }
            // In Windows-1252 the euro sign is found here as byte 0x80. A Hebrew alef, U+05D0, has
            // no entry and goes on to become "&#1488;".
            if (m_table && cp < 0x10000 && (*m_table)[cp]) {
                *p++ = static_cast<char>((*m_table)[cp]);
                continue;
            }
            *p++ = '&';
            *p++ = '#';
            p = std::to_chars(p, p + 8, static_cast<unsigned>(cp)).ptr;
            *p++ = ';';
        }
        out.Cursor() = p;
    }

    void Node(const TXmlNode& node, const TFieldDefs& defs, const TRecordStore& rows)
    {
        out.Put("<");
        Text(node.name);
        for (const auto& a : node.attributes) {
            out.Put(" ");
            Text(a.first);
            out.Put("=\"");
            Text(a.second);
            out.Put("\"");
        }
        // This node carries only its attributes; its content comes from the record store. The
        // closing tag is written in full even when there is no row.
        if (node.name == kRowData) {
            out.Put(">");
            Rows(defs, rows);
            out.Put("</ROWDATA>");
            return;
        }
        if (node.children.empty() && node.text.isEmpty()) {
            out.Put("/>");
            return;
        }
        out.Put(">");
        Text(node.text);
        for (const TXmlNode& child : node.children)
            Node(child, defs, rows);
        out.Put("</");
        Text(node.name);
        out.Put(">");
    }

    void Rows(const TFieldDefs& defs, const TRecordStore& rows)
    {
        const int columns = rows.ColumnCount();
        std::vector<QByteArray> prefixes;
        m_dates.assign(static_cast<size_t>(columns), DateCache());
        // An upper limit for one row apart from texts and blobs: 16 bytes for the tag itself, and
        // for each column its prefix plus 40 for the value and closing quote. The row loop writes
        // through a raw pointer without further tests, so a longer value form would need more room
        // here.
        qsizetype fixedRoom = 16;
        for (int c = 0; c < columns; ++c) {
            // A second writer turns the name into the packet's own bytes once; the rows then only
            // copy the finished prefix.
            Writer name(m_charset);
            name.out.Put(" ");
            name.Text(RowAttributeNameIn(defs[c].Name, m_charset));
            name.out.Put("=\"");
            prefixes.push_back(name.out.Take());
            fixedRoom += prefixes.back().size() + 40;
        }
        // The values of a row lie in as many arrays as there are columns, more than the processor follows by
        // itself: they are fetched a few cache lines ahead.
        const TColumnArray<int>& order = rows.Order();
        constexpr size_t kAhead = 64;
        for (size_t i = 0; i < order.size(); ++i) {
            // The request is only a hint to the processor and changes no result. The size test
            // keeps the index inside the array, so the last 64 rows go without it.
            if (i % 16 == 0 && i + kAhead < order.size())
                for (int c = 0; c < columns; ++c)
                    rows.Column(c).Prefetch(order[i + kAhead]);
            const int row = order[i];
            // Deleted rows can still stand in the order. RefusedValue passes over them in the same
            // way, so its record number matches the ROW elements written here.
            if (rows.IsDeleted(row))
                continue;
            // Room for every column but texts and blobs, which ask for their own.
            out.Ensure(fixedRoom);
            char* p = out.Cursor();
            std::memcpy(p, "<ROW", 4);
            p += 4;
            for (int c = 0; c < columns; ++c) {
                const TColumnData& col = rows.Column(c);
                // A null is told by the absence of its attribute; an empty text that is not null
                // is written as an empty attribute, and the two stay apart.
                if (col.IsNull(row))
                    continue;
                const QByteArray& prefix = prefixes[static_cast<size_t>(c)];
                std::memcpy(p, prefix.constData(), static_cast<size_t>(prefix.size()));
                p += prefix.size();
                switch (col.Kind()) {
                case TStorageKind::Int32:
                    p = std::to_chars(p, p + 16, col.Int32At(row)).ptr;
                    break;
                case TStorageKind::Int64:
                    p = std::to_chars(p, p + 24, col.Int64At(row)).ptr;
                    break;
                case TStorageKind::Double:
                    p = WriteDouble(defs[c].DataType, col.DoubleAt(row), p, m_dates[static_cast<size_t>(c)]);
                    break;
                case TStorageKind::Bool:
                    std::memcpy(p, col.BoolAt(row) ? "TRUE" : "FALSE", col.BoolAt(row) ? 4 : 5);
                    p += col.BoolAt(row) ? 4 : 5;
                    break;
                case TStorageKind::Text:
                    // The local pointer goes back to the buffer first, because Text appends there
                    // and may move it. Afterwards room for the rest of the row is requested again
                    // and the pointer fetched anew. The branch for bytes needs the same steps.
                    out.Cursor() = p;
                    Text(col.TextView(row));
                    out.Ensure(fixedRoom);
                    p = out.Cursor();
                    break;
                case TStorageKind::Bytes: {
                    out.Cursor() = p;
                    out.Put(col.BytesAt(row).toBase64());
                    out.Ensure(fixedRoom);
                    p = out.Cursor();
                    break;
                }
                }
                *p++ = '"';
            }
            *p++ = '/';
            *p++ = '>';
            out.Cursor() = p;
        }
    }

private:
    Charset m_charset;
    TPacketLayout::Encoding m_encoding;
    const std::vector<unsigned char>* m_table = nullptr;
    std::vector<DateCache> m_dates;
};

}  // namespace

// The first match with exact case wins. An absent attribute and an empty one look alike here;
// HasAttribute tells them apart, as BuildFields needs for WIDTH.
QString TXmlNode::Attribute(const QString& attrName) const
{
    for (const auto& a : attributes)
        if (a.first == attrName)
            return a.second;
    return {};
}

bool TXmlNode::HasAttribute(const QString& attrName) const
{
    for (const auto& a : attributes)
        if (a.first == attrName)
            return true;
    return false;
}

namespace DataPacket {

QString RowAttributeName(const QString& fieldName, const TPacketLayout& layout)
{
    return RowAttributeNameIn(fieldName, CharsetOf(layout.encoding, layout.declaredEncoding));
}

QString RowAttributeName(const QString& fieldName, TPacketLayout::Encoding encoding)
{
    // With no declared name a SingleByte packet has no table, so every character beyond ASCII is
    // escaped.
    return RowAttributeNameIn(fieldName, CharsetOf(encoding));
}

}  // namespace DataPacket

namespace {

QString RowAttributeNameIn(const QString& fieldName, const Charset& encoding)
{
    const QStringView s(fieldName);
    qsizetype i = 0, units = 0;
    // Finds how much of the front can stay; when that is the whole name, the original string is
    // returned and nothing is built.
    while (i < s.size() && KeptInName(s, i, encoding)) {
        CodePointAt(s, i, units);
        i += units;
    }
    if (i == s.size())
        return fieldName;  // an XML name already: the usual case
    QString out = fieldName.left(i);
    while (i < s.size()) {
        const char32_t c = CodePointAt(s, i, units);
        if (KeptInName(s, i, encoding)) {
            out.append(s.mid(i, units));
        } else {
            out.append(u"_x");
            // "Unit Price" becomes "Unit_x0020_Price". Beyond U+FFFF eight digits are used: in a
            // Windows-1252 packet U+1F600 becomes "_x0001F600_". EscapeAt knows just these two
            // lengths.
            out.append(QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(c > 0xFFFF ? 8 : 4, u'0'));
            out.append(u'_');
        }
        i += units;
    }
    return out;
}

}  // namespace

namespace DataPacket {

QString FieldNameOfRowAttribute(QStringView name)
{
    // Every escape begins with these two characters, so a name without them needs no scan.
    if (!name.contains(u"_x"))
        return name.toString();
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype n = EscapeAt(name, i);
        // The digits lie between the leading "_x" and the closing underscore, hence n - 3: four of
        // the 7 units, or eight of the 11.
        const uint c = n ? name.mid(i + 2, n - 3).toUInt(nullptr, 16) : 0;
        // A number above 0x10FFFF is no character, so the text is not taken as an escape. Only its
        // first unit is copied, and the scan goes on right after it.
        if (n == 0 || c > 0x10FFFF) {
            out.append(name[i]);
            ++i;
            continue;
        }
        // Beyond U+FFFF a QString needs two code units for one character.
        if (c > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(static_cast<char16_t>(c)));
        }
        i += n;
    }
    return out;
}

// Returns false only in Quick mode, when the tokenizer did not take the file or finish it; the
// outputs may then hold part of its content. In the other modes a file that is refused ends in an
// EDBClient.
bool ReadBytesWith(TPacketParser parser, const QByteArray& bytes, const QString& fileName, TFieldDefs& defs,
                   TRecordStore& rows, TPacketLayout& layout)
{
    try {
        // Must come first: it sets the layout's encoding, from which the reader derives the
        // attribute names it expects.
        const Input in = ChooseInput(bytes, layout);
        if (parser != TPacketParser::Qt) {
            if (const auto decoding = QuickDecoding(in, layout.encoding)) {
                // Any doubt, a fault of form or of content included, and Qt's reader reads it all again: what
                // it accepts and how it words a refusal stay its own.
                try {
                    // The tokenizer starts behind the three bytes of a UTF-8 mark, when there is
                    // one.
                    TPacketXmlTokenizer xml(bytes, in.bom8 ? 3 : 0, *decoding);
                    Reader<TPacketXmlTokenizer>(bytes, defs, rows, layout, xml).Run();
                    return true;
                } catch (const TPacketXmlTokenizer::NotHandled&) {
                } catch (const PacketError&) {
                }
            }
            if (parser == TPacketParser::Quick)
                return false;
        }
        QtXml xml(bytes, in);
        Reader<QtXml>(bytes, defs, rows, layout, xml).Run();
        return true;
    } catch (const PacketError& e) {
        throw EDBClient(QStringLiteral("Il file \"%1\" non è un pacchetto dati valido (riga %2): %3")
                            .arg(fileName).arg(e.line).arg(e.what));
    }
}

void ReadBytes(const QByteArray& bytes, const QString& fileName, TFieldDefs& defs, TRecordStore& rows,
               TPacketLayout& layout)
{
    ReadBytesWith(TPacketParser::Auto, bytes, fileName, defs, rows, layout);
}

void Read(const QString& path, TFieldDefs& defs, TRecordStore& rows, TPacketLayout& layout)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDBClient(QStringLiteral("Impossibile aprire il file \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after a failure, so the error state is asked separately.
    // Otherwise a file read in part would be reported as a broken packet.
    if (file.error() != QFileDevice::NoError)
        throw EDBClient(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(path, file.errorString()));
    file.close();
    ReadBytes(bytes, path, defs, rows, layout);
}

// Builds the tree that reading a packet would leave, so that Write needs to know only one form:
// METADATA with FIELDS and PARAMS, followed by ROWDATA. The reader refuses rows that stand before
// the metadata, so this order must hold.
TPacketLayout LayoutFor(const TFieldDefs& defs)
{
    TPacketLayout layout;
    layout.root.name = kDataPacket;
    layout.root.attributes.append({QStringLiteral("Version"), QStringLiteral("2.0")});
    TXmlNode metadata;
    metadata.name = kMetadata;
    TXmlNode fields;
    fields.name = kFields;
    for (const TFieldDef& def : defs) {
        TXmlNode f;
        f.name = kField;
        const PacketType t = TypeToPacket(def);
        f.attributes.append({QStringLiteral("attrname"), def.Name});
        f.attributes.append({QStringLiteral("fieldtype"), QString::fromLatin1(t.fieldType)});
        if (def.DataType == ftBCD || def.DataType == ftFMTBcd) {
            f.attributes.append({QStringLiteral("DECIMALS"), QString::number(def.Size)});
            // A precision of 0 or less counts as not given, and 32 is written in its place.
            f.attributes.append({QStringLiteral("WIDTH"), QString::number(def.Precision > 0 ? def.Precision : 32)});
        } else if (def.DataType == ftWideString) {
            // The width counts bytes: a Size of 20 characters gives 40, which BuildFields halves
            // again.
            f.attributes.append({QStringLiteral("WIDTH"), QString::number(def.Size * 2)});
        } else if ((def.DataType == ftString || def.DataType == ftFixedChar || def.DataType == ftBytes) && def.Size > 0) {
            f.attributes.append({QStringLiteral("WIDTH"), QString::number(def.Size)});
        }
        if (t.subType)
            f.attributes.append({QStringLiteral("SUBTYPE"), QString::fromLatin1(t.subType)});
        if (def.Required)
            f.attributes.append({QStringLiteral("required"), QStringLiteral("true")});
        if (def.ReadOnly)
            f.attributes.append({QStringLiteral("readonly"), QStringLiteral("true")});
        fields.children.push_back(std::move(f));
    }
    metadata.children.push_back(std::move(fields));
    TXmlNode params;
    params.name = kParams;
    metadata.children.push_back(std::move(params));
    layout.root.children.push_back(std::move(metadata));
    TXmlNode rowdata;
    rowdata.name = kRowData;
    layout.root.children.push_back(std::move(rowdata));
    return layout;
}

// Returns the sentence for the first refused value, going row by row, or an empty text when all
// values can be written.
QString RefusedValue(const TFieldDefs& defs, const TRecordStore& rows)
{
    // Only the columns whose texts the reader may refuse: integers of a narrower range, numbers and date-times,
    // decimal texts. Each value is written as the writer writes it and read as the reader reads it.
    struct Checked {
        int column;
        DateCache cache;
        double lastGood = std::numeric_limits<double>::quiet_NaN();  // the values of a column mostly repeat
    };
    std::vector<Checked> checked;
    for (int c = 0; c < rows.ColumnCount(); ++c) {
        const TStorageKind kind = rows.Column(c).Kind();
        const TFieldType type = defs[c].DataType;
        // A 32-bit column of another type needs no check, since each value it can hold lies in the
        // range the reader allows.
        if ((kind == TStorageKind::Int32 && (type == ftSmallint || type == ftWord)) || kind == TStorageKind::Double
            || (kind == TStorageKind::Text && (type == ftBCD || type == ftFMTBcd)))
            checked.push_back({c, {}});
    }
    if (checked.empty())
        return {};
    const TColumnArray<int>& order = rows.Order();
    qint64 record = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const int row = order[i];
        if (rows.IsDeleted(row))
            continue;
        // Counted after the deleted rows are passed over, so the number is the one a reader of the
        // finished file would give.
        ++record;
        for (Checked& check : checked) {
            const TColumnData& col = rows.Column(check.column);
            if (col.IsNull(row))
                continue;
            const TFieldDef& def = defs[check.column];
            switch (col.Kind()) {
            case TStorageKind::Int32:
                if (!Int32InFieldRange(def.DataType, col.Int32At(row)))
                    return RefusedValueText(QString::number(col.Int32At(row)), def.Name, record,
                                            "un numero intero nell'intervallo del campo");
                break;
            case TStorageKind::Double: {
                const double v = col.DoubleAt(row);
                // A fresh lastGood equals nothing, so the first value is tested. A stored
                // not-a-number never equals it either, and is tested each time.
                if (v == check.lastGood)
                    break;
                char text[40];
                const char* end = WriteDouble(def.DataType, v, text, check.cache);
                const QString written = QString::fromLatin1(text, end - text);
                double back = 0;
                // Only acceptance is asked. `back` is not compared with v, because a date-time is
                // rounded to the millisecond and may differ slightly.
                if (!ParseDoubleColumn(written, def.DataType, back))
                    return RefusedValueText(written, def.Name, record, DoubleWhat(def.DataType));
                check.lastGood = v;
                break;
            }
            case TStorageKind::Text:
                if (!ParseDecimalText(col.TextView(row)))
                    return RefusedValueText(col.TextView(row), def.Name, record, "un numero decimale");
                break;
            default:
                break;
            }
        }
    }
    return {};
}

namespace {
void WriteInto(Writer& w, const TPacketLayout& layout, const TFieldDefs& defs, const TRecordStore& rows)
{
    // The check runs before the first byte is put out, so with a sink a refused value leaves no
    // half-written packet behind.
    if (const QString refused = RefusedValue(defs, rows); !refused.isEmpty())
        throw EDBValueRefused(refused);
    w.out.Put("<?xml version=\"1.0\"");
    // A packet read with neither mark nor declared encoding is written without one as well.
    if (!layout.declaredEncoding.isEmpty()) {
        w.out.Put(" encoding=\"");
        w.out.Put(layout.declaredEncoding.toLatin1());
        w.out.Put("\"");
    }
    w.out.Put(" standalone=\"yes\"?>  ");
    w.Node(layout.root, defs, rows);
}
}  // namespace

QByteArray Write(const TPacketLayout& layout, const TFieldDefs& defs, const TRecordStore& rows)
{
    Writer w(CharsetOf(layout.encoding, layout.declaredEncoding));
    // A first guess to avoid repeated growth: 24 bytes per row and 16 per column. For 10000 slots
    // and 6 columns that is 10000 * 120 + 4096 = 1204096 bytes. The buffer still grows if the
    // content is longer.
    w.out.Reserve(static_cast<qsizetype>(rows.SlotCount()) * (24 + 16 * rows.ColumnCount()) + 4096);
    WriteInto(w, layout, defs, rows);
    return w.out.Take();
}

void WriteTo(const TPacketLayout& layout, const TFieldDefs& defs, const TRecordStore& rows,
             const std::function<void(const char*, qsizetype)>& sink)
{
    Writer w(CharsetOf(layout.encoding, layout.declaredEncoding));
    // One megabyte is set aside before the sink is attached; the sink then receives the packet in
    // pieces as this buffer fills.
    w.out.Reserve(1 << 20);
    w.out.SetSink(sink);
    WriteInto(w, layout, defs, rows);
    // The last piece is still in the buffer at this point; without this call the end of the packet
    // would never reach the sink.
    w.out.Flush();
}

}  // namespace DataPacket

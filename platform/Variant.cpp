/*
 * Sorts a QVariant by its metatype into a type code and casts or compares it by that code. VarType
 * is the hub: the casts and VarCompareValue switch on its answer before they read the value.
 * Numeric casts take integers and currency along exact 64-bit paths where they can and send the
 * rest through NumberValue as a double. That helper reports failure by returning false, and its
 * callers turn this into the exception raised by CastError. Apart from two cached metatype ids the
 * code keeps no state, but float and currency texts follow the current format settings.
 */
#include "platform/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <limits>

// The default rounding mode makes llrint round halves to even: 0.03125 scales to 312.5 and is
// stored as 312, while 0.09375 scales to 937.5 and is stored as 938.
Currency Currency::FromDouble(double v)
{
    // Scaled in extended precision and rounded halves to even, as the class library's FPU does.
    const long double scaled = static_cast<long double>(v) * 10000.0L;
    // llrint has no defined result outside the 64-bit range, so this must come first. NaN needs
    // the finite test, since its comparison with the limit would be false.
    if (!std::isfinite(v) || std::fabs(scaled) >= 9.2233720368547758e18L)
        throw ERangeError(QStringLiteral("Floating point overflow"));
    return Currency{std::llrint(scaled)};
}

namespace {

int CurrencyTypeId()
{
    // Ids of declared metatypes are handed out at run time, so they can't be case labels; VarType
    // compares them after its switch.
    static const int id = qMetaTypeId<Currency>();
    return id;
}

int DateTimeTypeId()
{
    static const int id = qMetaTypeId<VarDateTime>();
    return id;
}

bool IsIntegerCode(int t)
{
    switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// Never returns, which is what lets VarToStr end with a call to it and no return value. The source
// type is named by its code, so a Null reads as "Null" and a list as "Array Variant".
[[noreturn]] void CastError(const QVariant& v, int to)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (") + VarTypeName(VarType(v)) +
                                QStringLiteral(") into type (") + VarTypeName(to) + u')');
}

// An unsigned 64-bit value above the signed maximum comes out negative: 18446744073709551615 gives
// -1. FitsInt64 tells such values apart beforehand.
qint64 IntegerValue(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong)
        return static_cast<qint64>(v.toULongLong());
    return v.toLongLong();
}

bool FitsInt64(const QVariant& v)
{
    const int id = v.metaType().id();
    return (id != QMetaType::ULongLong && id != QMetaType::ULong) ||
           v.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
}

// Meant for values that VarType calls varDate. Anything but Qt's own three types is taken to hold
// a VarDateTime. A QTime becomes a fraction of day zero: 18:00 is 64800000 of 86400000
// milliseconds, so 0.75.
TDateTime DateValue(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return DateTimeFromQDate(v.toDate());
    case QMetaType::QDateTime:
        return DateTimeFromQDateTime(v.toDateTime());
    case QMetaType::QTime:
        return static_cast<double>(v.toTime().msecsSinceStartOfDay()) / 86400000.0;
    default:
        return v.value<VarDateTime>().value;
    }
}

QString TextValue(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Works on the scaled integer throughout, so no digit passes through a double.
QString CurrencyText(qint64 scaled, const TFormatSettings& fs)
{
    // Negated as unsigned, because the most negative 64-bit value has no positive signed
    // counterpart.
    const quint64 magnitude = scaled < 0 ? 0 - static_cast<quint64>(scaled) : static_cast<quint64>(scaled);
    QString out = QString::number(magnitude / 10000);
    quint64 frac = magnitude % 10000;
    if (frac != 0) {
        int digits = 4;
        // Drops trailing zeros and counts the places left, then pads the front again. For scaled
        // 10500 the fraction 500 shrinks to 5 with two places left, giving "05" and so 1.05. The
        // loop ends because the fraction isn't zero.
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        const QString f = QString::number(frac);
        out += fs.DecimalSeparator;
        out += QString(digits - f.size(), u'0');
        out += f;
    }
    // The sign is added last because the whole part may be zero and carry none: scaled -500 is
    // -0.05.
    if (scaled < 0)
        out.prepend(u'-');
    return out;
}

// A date-time as Variants show it: the date alone when there is no time of day, the time alone on day zero.
QString DateText(TDateTime value)
{
    const bool noDate = DateOf(value) == 0;
    const bool noTime = TimeOf(value) == 0;
    // Tested before the missing time, so the value 0, which lacks both, shows as a time and not as
    // a date.
    if (noDate)
        return FormatDateTime(QStringLiteral("tt"), value);
    if (noTime)
        return FormatDateTime(QStringLiteral("ddddd"), value);
    return FormatDateTime(QStringLiteral("ddddd tt"), value);
}

// Currency to whole number with halves to even, in integers only: 25000 gives 2, 35000 gives 4 and
// -35000 gives -4.
qint64 RoundedCurrency(qint64 scaled)
{
    qint64 q = scaled / 10000;
    const qint64 r = scaled % 10000;
    const qint64 ar = r < 0 ? -r : r;
    // The direction comes from the remainder, since the quotient loses the sign below one: -7000
    // has quotient 0 and remainder -7000, and must give -1.
    if (ar > 5000 || (ar == 5000 && (q % 2) != 0))
        q += r < 0 ? -1 : 1;
    return q;
}

// Numbers for conversions and comparisons; texts through the format settings.
bool NumberValue(const QVariant& v, int type, double& out)
{
    // A false result leaves the error to the caller, which knows the target type to name. Beyond
    // 2^53 a double can't hold every integer, so the integer casts and integer comparisons don't
    // come through here.
    if (IsIntegerCode(type)) {
        out = static_cast<double>(IntegerValue(v));
        return true;
    }
    switch (type) {
    case varEmpty: out = 0; return true;
    case varBoolean: out = v.toBool() ? -1 : 0; return true;
    case varSingle:
    case varDouble: out = v.toDouble(); return true;
    case varCurrency: out = v.value<Currency>().ToDouble(); return true;
    case varDate: out = DateValue(v); return true;
    case varString: return TryStrToFloat(TextValue(v), out);
    // Null, arrays and unclassified types have no numeric value; Empty has one, zero.
    default: return false;
    }
}

// The range, min included and max excluded, guards only the values that pass through a double.
// Currency and whole-number texts return earlier, so a caller with a narrower target must check
// the result again.
qint64 RoundedInteger(const QVariant& v, int to, double min, double max)
{
    const int type = VarType(v);
    if (type == varCurrency)
        return RoundedCurrency(v.value<Currency>().scaled);
    if (type == varString) {
        qint64 i = 0;
        // Tried before the float reading to keep all 64 bits: "9007199254740993" would end in 2
        // after a trip through a double.
        if (TryStrToInt64(TextValue(v), i))
            return i;
    }
    double d = 0;
    if (!NumberValue(v, type, d))
        CastError(v, to);
    // Written as a negated condition so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(d >= min && d < max))
        CastError(v, to);
    return Round(d);
}

}  // namespace

QVariant VarEmpty()
{
    return {};
}

QVariant VarNull()
{
    return QVariant::fromValue(nullptr);
}

QVariant VarFromDateTime(TDateTime value)
{
    return QVariant::fromValue(VarDateTime{value});
}

QVariant VarFromCurrency(Currency value)
{
    return QVariant::fromValue(value);
}

QVariant VarArrayOf(const QVariantList& values)
{
    return QVariant(values);
}

// A type without a code of its own gets varVariant: VarToStr may still find a text for it, while
// VarCompareValue refuses it. Both list types get the array bit, which callers test with a mask.
int VarType(const QVariant& v)
{
    if (!v.isValid())
        return varEmpty;
    const int id = v.metaType().id();
    switch (id) {
    case QMetaType::Nullptr: return varNull;
    case QMetaType::Int: return varInteger;
    case QMetaType::Short: return varSmallint;
    case QMetaType::SChar:
    case QMetaType::Char: return varShortInt;
    case QMetaType::UChar: return varByte;
    case QMetaType::UShort: return varWord;
    case QMetaType::UInt: return varLongWord;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return varInt64;
    case QMetaType::Float: return varSingle;
    case QMetaType::Double: return varDouble;
    case QMetaType::Bool: return varBoolean;
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray: return varString;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: return varDate;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: return varArray | varVariant;
    default: break;
    }
    if (id == CurrencyTypeId())
        return varCurrency;
    if (id == DateTimeTypeId())
        return varDate;
    return varVariant;
}

QString VarTypeName(int code)
{
    const char* name = "Unknown";
    // The mask removes the array bit so that the element type can be looked up; 0x200C is named
    // "Array Variant".
    switch (code & 0x0FFF) {
    case varEmpty: name = "Empty"; break;
    case varNull: name = "Null"; break;
    case varSmallint: name = "Smallint"; break;
    case varInteger: name = "Integer"; break;
    case varSingle: name = "Single"; break;
    case varDouble: name = "Double"; break;
    case varCurrency: name = "Currency"; break;
    case varDate: name = "Date"; break;
    case varOleStr: name = "OleStr"; break;
    case varBoolean: name = "Boolean"; break;
    case varVariant: name = "Variant"; break;
    case varShortInt: name = "ShortInt"; break;
    case varByte: name = "Byte"; break;
    case varWord: name = "Word"; break;
    case varLongWord: name = "LongWord"; break;
    case varInt64: name = "Int64"; break;
    case varString: name = "String"; break;
    default: break;
    }
    QString text = QLatin1String(name);
    if (code & varArray)
        text.prepend(QStringLiteral("Array "));
    return text;
}

bool VarIsEmpty(const QVariant& v)
{
    return !v.isValid();
}

bool VarIsNull(const QVariant& v)
{
    // Judged by the held type, because QVariant::isNull is also true for an invalid variant, which
    // is Empty here.
    return v.metaType().id() == QMetaType::Nullptr;
}

bool VarIsClear(const QVariant& v)
{
    return !v.isValid();
}

bool VarIsEmptyOrNull(const QVariant& v)
{
    return VarIsEmpty(v) || VarIsNull(v);
}

bool VarIsNumeric(const QVariant& v)
{
    const int t = VarType(v);
    return IsIntegerCode(t) || t == varSingle || t == varDouble || t == varCurrency;
}

bool VarIsOrdinal(const QVariant& v)
{
    const int t = VarType(v);
    return IsIntegerCode(t) || t == varBoolean;
}

bool VarIsFloat(const QVariant& v)
{
    const int t = VarType(v);
    return t == varSingle || t == varDouble || t == varCurrency || t == varDate;
}

bool VarIsStr(const QVariant& v)
{
    return VarType(v) == varString;
}

bool VarIsArray(const QVariant& v)
{
    return (VarType(v) & varArray) != 0;
}

QString VarToStr(const QVariant& v)
{
    const int type = VarType(v);
    if (IsIntegerCode(type)) {
        // Printed from the unsigned form, so values above the signed maximum keep their digits
        // instead of turning negative.
        if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong)
            return QString::number(v.toULongLong());
        return QString::number(v.toLongLong());
    }
    switch (type) {
    case varEmpty:
    case varNull: return {};
    case varBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle: return FloatToStr(static_cast<double>(v.toFloat()));
    case varDouble: return FloatToStr(v.toDouble());
    case varCurrency: return CurrencyText(v.value<Currency>().scaled, FormatSettings());
    case varDate: return DateText(DateValue(v));
    case varString: return TextValue(v);
    default: break;
    }
    // Last resort for types without a code: Qt's own conversion, if there is one. Arrays carry a
    // different code and end in the cast error.
    if (type == varVariant && v.canConvert<QString>())
        return v.toString();
    CastError(v, varString);
}

QString VarAsString(const QVariant& v)
{
    return VarToStr(v);
}

int VarAsInteger(const QVariant& v)
{
    const int type = VarType(v);
    if (type == varNull || (type & varArray))
        CastError(v, varInteger);
    if (IsIntegerCode(type)) {
        const qint64 i = IntegerValue(v);
        // The unsigned check is needed beside the range: 18446744073709551615 arrives as -1, which
        // would pass as an int.
        if (!FitsInt64(v) || i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            CastError(v, varInteger);
        return static_cast<int>(i);
    }
    // The bounds are the halves around the int range. -2147483648.5 rounds to the even -2147483648
    // and is let in, while 2147483647.5 would round up to 2147483648 and is kept out.
    const qint64 r = RoundedInteger(v, varInteger, -2147483648.5, 2147483647.5);
    // Catches currency and whole-number texts, which skip the bounds above: "3000000000" is
    // refused here.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        CastError(v, varInteger);
    return static_cast<int>(r);
}

qint64 VarAsInt64(const QVariant& v)
{
    const int type = VarType(v);
    if (type == varNull || (type & varArray))
        CastError(v, varInt64);
    if (IsIntegerCode(type)) {
        if (!FitsInt64(v))
            CastError(v, varInt64);
        return IntegerValue(v);
    }
    // Both bounds are powers of two and exact as doubles. The largest qint64 isn't, hence an
    // excluded upper bound of 2^63.
    return RoundedInteger(v, varInt64, -9223372036854775808.0, 9223372036854775808.0);
}

double VarAsFloat(const QVariant& v)
{
    const int type = VarType(v);
    double d = 0;
    if (type == varNull || !NumberValue(v, type, d))
        CastError(v, varDouble);
    return d;
}

bool VarAsBoolean(const QVariant& v)
{
    const int type = VarType(v);
    if (type == varBoolean)
        return v.toBool();
    if (type == varCurrency)
        return v.value<Currency>().scaled != 0;
    if (type == varString) {
        // The two words are tried first; other text must read as a number, so "0" is false, "2" is
        // true and "yes" raises.
        const QString text = TextValue(v).trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    double d = 0;
    if (type == varNull || !NumberValue(v, type, d))
        CastError(v, varBoolean);
    return d != 0;
}

TDateTime VarAsDateTime(const QVariant& v)
{
    const int type = VarType(v);
    if (type == varDate)
        return DateValue(v);
    // Text must read as a date-time and has no fallback to a number, whereas a numeric variant is
    // taken as a day count.
    if (type == varString) {
        TDateTime d = 0;
        if (!TryStrToDateTime(TextValue(v), d))
            CastError(v, varDate);
        return d;
    }
    double d = 0;
    if (type == varNull || !NumberValue(v, type, d))
        CastError(v, varDate);
    return d;
}

Currency VarAsCurrency(const QVariant& v)
{
    const int type = VarType(v);
    if (type == varCurrency)
        return v.value<Currency>();
    if (IsIntegerCode(type)) {
        const qint64 i = IntegerValue(v);
        // Whole amounts are scaled as integers to stay exact; beyond 922337203685477 the
        // multiplication by 10000 would overflow.
        constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10000;
        if (i > limit || i < -limit)
            CastError(v, varCurrency);
        return Currency{i * 10000};
    }
    double d = 0;
    if (type == varNull || !NumberValue(v, type, d))
        CastError(v, varCurrency);
    // Tested ahead of FromDouble so that an amount out of range raises the cast error and not
    // ERangeError.
    if (!std::isfinite(d) || std::fabs(d) >= 922337203685477.0)
        CastError(v, varCurrency);
    return Currency::FromDouble(d);
}

namespace {

// NaN fails all three tests and falls through to vrNotEqual, so it isn't equal even to itself.
template <typename T>
TVariantRelationship Relation(T a, T b)
{
    if (a == b)
        return vrEqual;
    if (a < b)
        return vrLessThan;
    if (a > b)
        return vrGreaterThan;
    return vrNotEqual;  // NaN
}

// The target type decides how a text is parsed and is named in the error; values of other types
// are read the same way for either target.
double CompareNumber(const QVariant& v, int type, int asType)
{
    double d = 0;
    const bool ok = type == varString && asType == varDate ? TryStrToDateTime(TextValue(v), d)
                                                           : NumberValue(v, type, d);
    if (!ok)
        CastError(v, asType);
    return d;
}

}  // namespace

// The order of the tests matters: Empty and Null are settled first, so they never raise, even
// against an array. Pairs of the same exact kind come next, and what remains meets as doubles.
TVariantRelationship VarCompareValue(const QVariant& a, const QVariant& b)
{
    const int ta = VarType(a);
    const int tb = VarType(b);
    if (ta == varEmpty)
        return tb == varEmpty ? vrEqual : vrNotEqual;
    if (ta == varNull)
        return tb == varNull ? vrEqual : vrNotEqual;
    if (tb == varEmpty || tb == varNull)
        return vrNotEqual;
    if ((ta & varArray) || (tb & varArray) || ta == varVariant || tb == varVariant)
        throw EVariantError(QStringLiteral("Invalid variant operation"));
    if (ta == varString && tb == varString)
        return Relation(TextValue(a).compare(TextValue(b)), 0);
    // Compared as integers because 2^53 and 2^53 + 1 would be equal as doubles.
    if (IsIntegerCode(ta) && IsIntegerCode(tb))
        return Relation(IntegerValue(a), IntegerValue(b));
    if (ta == varCurrency && tb == varCurrency)
        return Relation(a.value<Currency>().scaled, b.value<Currency>().scaled);
    // A text against a date reads as a date, against anything else as a number.
    const int as = ta == varDate || tb == varDate ? varDate : varDouble;
    return Relation(CompareNumber(a, ta, as), CompareNumber(b, tb, as));
}

// Raises wherever VarCompareValue does: the text "abc" against 5 is an error, not false.
bool VarSameValue(const QVariant& a, const QVariant& b)
{
    return VarCompareValue(a, b) == vrEqual;
}

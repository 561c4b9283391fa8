/*
 * Carries out arithmetic, logic and comparison on QVariants whose types are known only at run
 * time. An operator sorts its operands with KindOf, settles Null, and reads what is left through
 * NumOf or WholeOf. Whole numbers are worked out in 64-bit integers and other values as doubles,
 * and the result is wrapped in a type chosen from the operand kinds. Null spreads through
 * arithmetic and logic, while comparison gives it an answer of its own. The functions share no
 * state, and values that can't be read as numbers raise exceptions.
 */
#include "platform/VariantOps.h"

#include "platform/FormatSettings.h"

#include <cmath>
#include <limits>

namespace {

enum class Kind { Empty, Null, Bool, Int, Double, Currency, Date, String, Other };

// Coarser than VarType: all integer widths are one kind, and Float counts as Double. Of the date
// types just VarDateTime is a Date; QDate, QDateTime, QTime and QByteArray end up as Other, which
// NumOf refuses.
Kind KindOf(const QVariant& v)
{
    if (!v.isValid())
        return Kind::Empty;
    const int id = v.typeId();
    switch (id) {
    case QMetaType::Nullptr:
        return Kind::Null;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Kind::Int;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Double;
    case QMetaType::QString:
    case QMetaType::QChar:
        return Kind::String;
    default:
        break;
    }
    if (id == qMetaTypeId<Currency>())
        return Kind::Currency;
    if (id == qMetaTypeId<VarDateTime>())
        return Kind::Date;
    return Kind::Other;
}

// A number with the kind that arithmetic keeps.
struct Num {
    // Tells which of the two values below counts; the other stays zero.
    Kind kind = Kind::Int;  // Int, Double, Currency or Date
    qint64 i = 0;           // Int; Currency scaled by 10,000
    double d = 0;           // Double, Date
    double AsDouble() const
    {
        switch (kind) {
        case Kind::Int: return static_cast<double>(i);
        case Kind::Currency: return static_cast<double>(i) / 10000.0;
        default: return d;
        }
    }
};

// Empty reads as the whole number 0. Null raises here, so the operators must deal with it before
// they call.
Num NumOf(const QVariant& v, Kind k)
{
    Num n;
    switch (k) {
    case Kind::Empty:
        return n;
    case Kind::Bool:
        n.i = v.toBool() ? 1 : 0;
        return n;
    case Kind::Int:
        n.i = v.toLongLong();
        return n;
    case Kind::Double:
        n.kind = Kind::Double;
        n.d = v.toDouble();
        return n;
    case Kind::Currency:
        n.kind = Kind::Currency;
        n.i = v.value<Currency>().scaled;
        return n;
    case Kind::Date:
        n.kind = Kind::Date;
        n.d = v.value<VarDateTime>().value;
        return n;
    case Kind::String: {
        // StrToFloat raises EConvertError "'text' is not a valid floating point value".
        const QString text = v.toString();
        // A text that is a whole number stays an integer, so "3" times 4 is the integer 12. Other
        // text, and whole numbers too long for 64 bits, goes to StrToFloat and makes the
        // calculation a floating one.
        bool ok = false;
        const qint64 whole = text.trimmed().toLongLong(&ok);
        if (ok) {
            n.i = whole;
            return n;
        }
        n.kind = Kind::Double;
        n.d = StrToFloat(text);
        return n;
    }
    case Kind::Null:
        throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (Null) into type (Double)"));
    case Kind::Other:
        break;
    }
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (Double)")
                                    .arg(QString::fromLatin1(v.typeName())));
}

// The type of the result depends on its size: int when it fits, a 64-bit integer otherwise.
// Callers can't count on one of them.
QVariant FromInt(qint64 value)
{
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return QVariant(static_cast<int>(value));
    return QVariant(static_cast<qlonglong>(value));
}

QVariant FromNum(const Num& n)
{
    switch (n.kind) {
    case Kind::Int: return FromInt(n.i);
    case Kind::Currency: return VarFromCurrency(Currency{n.i});
    case Kind::Date: return VarFromDateTime(n.d);
    default: return QVariant(n.d);
    }
}

// Empty counts as text so that it can be joined to a string or compared with one as "".
bool IsTextLike(Kind k) { return k == Kind::String || k == Kind::Empty; }

enum class Op { Add, Sub, Mul };

QVariant Arith(const QVariant& a, const QVariant& b, Op op)
{
    const Kind ka = KindOf(a);
    const Kind kb = KindOf(b);
    // Comes before any reading of the operands, so Null wins even when the other one couldn't be
    // read as a number.
    if (ka == Kind::Null || kb == Kind::Null)
        return VarNull();
    // Plus joins only when no number is involved: "2" + "3" is "23", but "2" + 3 is 5 and "2" -
    // "3" is -1. Two Empty values aren't joined; they add up to 0.
    if (op == Op::Add && IsTextLike(ka) && IsTextLike(kb) && (ka == Kind::String || kb == Kind::String))
        return QVariant(a.toString() + b.toString());
    const Num x = NumOf(a, ka);
    const Num y = NumOf(b, kb);

    // Both whole: exact 64-bit arithmetic while it fits.
    if (x.kind == Kind::Int && y.kind == Kind::Int) {
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add: overflow = __builtin_add_overflow(x.i, y.i, &r); break;
        case Op::Sub: overflow = __builtin_sub_overflow(x.i, y.i, &r); break;
        case Op::Mul: overflow = __builtin_mul_overflow(x.i, y.i, &r); break;
        }
        // On overflow control falls through to the doubles below, so the largest qint64 plus 1
        // gives about 9.22e18 as a double instead of wrapping round.
        if (!overflow)
            return FromInt(r);
    }
    const double dx = x.AsDouble();
    const double dy = y.AsDouble();
    double r = 0;
    switch (op) {
    case Op::Add: r = dx + dy; break;
    case Op::Sub: r = dx - dy; break;
    case Op::Mul: r = dx * dy; break;
    }
    // A date moved by a number stays a date; the distance of two dates is a plain number.
    const bool dateX = x.kind == Kind::Date;
    const bool dateY = y.kind == Kind::Date;
    // Holds for date plus number, number plus date and date minus number. A number minus a date,
    // two dates added and any product give a plain double.
    if (op != Op::Mul && (dateX != dateY) && !(op == Op::Sub && dateY))
        return VarFromDateTime(r);
    // Currency survives beside whole numbers and other currency: 1.50 times 3 is currency 4.50. A
    // double on either side, or a text such as "2.5", makes the result a double. FromDouble rounds
    // to four decimals and raises ERangeError when the amount is too large.
    if ((x.kind == Kind::Currency || y.kind == Kind::Currency) && x.kind != Kind::Double && y.kind != Kind::Double
        && !dateX && !dateY)
        return VarFromCurrency(Currency::FromDouble(r));
    return QVariant(r);
}

// Fractions are rounded to a whole number before integer division and bit operations see them.
qint64 WholeOf(const QVariant& v, Kind k)
{
    const Num n = NumOf(v, k);
    if (n.kind == Kind::Int)
        return n.i;
    const double d = n.AsDouble();
    // The limit lies a little inside the 64-bit range, whose end is near 9.22e18, so Round gets a
    // value that fits. Infinity and NaN are refused as well.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (Double) into type (Int64)"));
    return Round(d);
}

}  // namespace

QVariant VarAdd(const QVariant& a, const QVariant& b) { return Arith(a, b, Op::Add); }
QVariant VarSub(const QVariant& a, const QVariant& b) { return Arith(a, b, Op::Sub); }
QVariant VarMul(const QVariant& a, const QVariant& b) { return Arith(a, b, Op::Mul); }

// The result is a double even for currency, dates or whole numbers: 6 / 3 is 2.0. The divisor is
// read first, so a zero raises EDivByZero before the dividend is looked at.
QVariant VarDiv(const QVariant& a, const QVariant& b)
{
    const Kind ka = KindOf(a);
    const Kind kb = KindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return VarNull();
    const double y = NumOf(b, kb).AsDouble();
    if (y == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    return QVariant(NumOf(a, ka).AsDouble() / y);
}

// Both sides are rounded first and the quotient is cut towards zero: 7.5 by 2 becomes 8 / 2 = 4,
// and -7 by 2 gives -3.
QVariant VarIntDiv(const QVariant& a, const QVariant& b)
{
    const Kind ka = KindOf(a);
    const Kind kb = KindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return VarNull();
    const qint64 x = WholeOf(a, ka);
    const qint64 y = WholeOf(b, kb);
    if (y == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    // The most negative value divided by -1 doesn't fit in 64 bits, and the division is undefined
    // in C++, so that value is returned unchanged.
    if (y == -1)
        return FromInt(x == std::numeric_limits<qint64>::min() ? x : -x);
    return FromInt(x / y);
}

QVariant VarMod(const QVariant& a, const QVariant& b)
{
    const Kind ka = KindOf(a);
    const Kind kb = KindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return VarNull();
    const qint64 x = WholeOf(a, ka);
    const qint64 y = WholeOf(b, kb);
    if (y == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    // Any whole number leaves 0 here; the shortcut avoids the same undefined case for the most
    // negative value.
    if (y == -1)
        return FromInt(0);
    // The remainder takes the sign of the dividend: -7 by 2 leaves -1.
    return FromInt(x % y);
}

namespace {
enum class Logic { And, Or, Xor };

// Two booleans give a boolean; any other pair is rounded to whole numbers and combined bit by bit,
// so 6 and 3 give 2. Null isn't short-circuited: False and Null is Null.
QVariant LogicOp(const QVariant& a, const QVariant& b, Logic op)
{
    const Kind ka = KindOf(a);
    const Kind kb = KindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return VarNull();
    if (ka == Kind::Bool && kb == Kind::Bool) {
        const bool x = a.toBool();
        const bool y = b.toBool();
        switch (op) {
        case Logic::And: return QVariant(x && y);
        case Logic::Or: return QVariant(x || y);
        case Logic::Xor: return QVariant(x != y);
        }
    }
    const qint64 x = WholeOf(a, ka);
    const qint64 y = WholeOf(b, kb);
    switch (op) {
    case Logic::And: return FromInt(x & y);
    case Logic::Or: return FromInt(x | y);
    case Logic::Xor: return FromInt(x ^ y);
    }
    return {};
}
}  // namespace

QVariant VarAnd(const QVariant& a, const QVariant& b) { return LogicOp(a, b, Logic::And); }
QVariant VarOr(const QVariant& a, const QVariant& b) { return LogicOp(a, b, Logic::Or); }
QVariant VarXor(const QVariant& a, const QVariant& b) { return LogicOp(a, b, Logic::Xor); }

QVariant VarNeg(const QVariant& a)
{
    const Kind k = KindOf(a);
    if (k == Kind::Null)
        return VarNull();
    // The operand is read as a number first, so the text "5" gives the integer -5 and Empty gives
    // 0. Currency and dates keep their type.
    Num n = NumOf(a, k);
    switch (n.kind) {
    case Kind::Int:
        // The positive counterpart is one too large for qint64, so it is returned as a double.
        if (n.i == std::numeric_limits<qint64>::min())
            return QVariant(-static_cast<double>(n.i));
        n.i = -n.i;
        break;
    case Kind::Currency:
        n.i = -n.i;
        break;
    default:
        n.d = -n.d;
        break;
    }
    return FromNum(n);
}

// Logical for a boolean, a bitwise complement for the rest: 5 gives -6 and Empty gives -1.
QVariant VarNot(const QVariant& a)
{
    const Kind k = KindOf(a);
    if (k == Kind::Null)
        return VarNull();
    if (k == Kind::Bool)
        return QVariant(!a.toBool());
    return FromInt(~WholeOf(a, k));
}

// Looser with Empty than VarCompareValue: here it equals "" as a text and 0 as a number. Null
// still equals only Null. A text against a number must read as one, or the conversion raises.
TVariantRelationship VarCompareOp(const QVariant& a, const QVariant& b)
{
    const Kind ka = KindOf(a);
    const Kind kb = KindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return ka == kb ? vrEqual : vrNotEqual;
    if (IsTextLike(ka) && IsTextLike(kb)) {
        const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
        return c == 0 ? vrEqual : (c < 0 ? vrLessThan : vrGreaterThan);
    }
    const Num x = NumOf(a, ka);
    const Num y = NumOf(b, kb);
    // Whole numbers are compared exactly, since large neighbours could become equal as doubles.
    if (x.kind == Kind::Int && y.kind == Kind::Int)
        return x.i == y.i ? vrEqual : (x.i < y.i ? vrLessThan : vrGreaterThan);
    const double dx = x.AsDouble();
    const double dy = y.AsDouble();
    if (dx == dy)
        return vrEqual;
    if (dx < dy)
        return vrLessThan;
    if (dx > dy)
        return vrGreaterThan;
    return vrNotEqual;  // NaN
}

bool VarEqualOp(const QVariant& a, const QVariant& b) { return VarCompareOp(a, b) == vrEqual; }

// Unlike the arithmetic operators it can't hand Null on, so Null raises EVariantTypeCastError;
// Empty gives 0 and a date its day count.
double VarToNumber(const QVariant& v) { return NumOf(v, KindOf(v)).AsDouble(); }

/*
 * Lets the user build a filter as a tree of AND/OR groups and conditions over the fields an XML
 * structure describes, and turns the tree into SQL or into a saved XML filter. The editor row
 * fills or changes one node at a time: SetMode opens it, acConfirmExecute writes the node. One
 * walk over the tree gives both SQL texts, with literals for showing or with named parameters for
 * running. A saved filter is checked in full before it replaces the tree. Conditions point to
 * fields the structure owns, so the tree is emptied before the fields are.
 */
#include "framework/QzRFiltro.h"

#include "controls/DateEdit.h"
#include "controls/ImgList.h"
#include "framework/QzCPageControl.h"
#include "framework/QzCToolBar.h"
#include "framework/QzFVuota.h"
#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUImgList.h"
#include "framework/QzUMessages.h"
#include "platform/Files.h"
#include "platform/ModalRun.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLParamMarkers.h"
#include "platform/sql/SQLQuery.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDomDocument>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// The code is what combos and saved filters hold; its high byte is a set of type classes, matched
// against the high byte of a field's type. In the format the first %s takes the field, the second
// the value.
struct OperatorInfo {
    quint16 code;
    const char* name;
    const char* format;
};

// The order here is the order of the operator list the user sees and of QzFilterOperators. The
// null tests have a single %s, so FormatSQL drops the value for them.
constexpr OperatorInfo kOperators[] = {
    {xopEqual, "uguale a", "%s = %s"},
    {xopNotEqual, "diverso da", "%s <> %s"},
    {xopGreater, "maggiore di", "%s > %s"},
    {xopGreaterEqual, "non inferiore a", "%s >= %s"},
    {xopLess, "minore di", "%s < %s"},
    {xopLessEqual, "non superiore a", "%s <= %s"},
    {xopLike, "simile a", "%s LIKE %s"},
    {xopNotLike, "dissimile da", "NOT (%s LIKE %s)"},
    {xopIsNull, "valore nullo", "%s IS NULL"},
    {xopIsNotNull, "valore non nullo", "%s IS NOT NULL"},
};

// Gives a pointer into the constant table, or null for a code that is not in it; callers turn that
// null into an empty name or format, or refuse the code.
const OperatorInfo* FindOperator(quint16 code)
{
    for (const OperatorInfo& info : kOperators)
        if (info.code == code)
            return &info;
    return nullptr;
}

// A condition node owns its condition; a group node has none.
class TQzFilterNode : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // A null pointer here is the one mark of a group: ConditionOf and IsCondition look at nothing
    // else. The Field inside is only borrowed from the frame's m_fields, so the node must not
    // outlive it.
    std::unique_ptr<TQzTreeField> Condition;
};

QString FilterParamName(int number) { return QzFilterParamPrefix() + QString::number(number); }

QString QuotedLiteral(const QString& text)
{
    // A quote inside the text is doubled so that it does not end the literal: L'Aquila becomes
    // 'L''Aquila'.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// The value as a number when it is one: an integer, else a real (the settings' decimal separator or a full stop).
bool NumberOf(const QVariant& value, QVariant& number)
{
    // The result is either a 64-bit integer or a double, and callers tell whole numbers from reals
    // by that type alone. A whole number too large for 64 bits, such as 99999999999999999999,
    // fails the integer reading and comes out as a double.
    if (VarIsEmptyOrNull(value))
        return false;
    if (VarIsOrdinal(value) && !VarIsStr(value) && value.metaType().id() != QMetaType::Bool) {
        number = VarAsInt64(value);
        return true;
    }
    if (VarIsFloat(value) && !VarIsStr(value)) {
        number = VarAsFloat(value);
        return std::isfinite(number.toDouble());
    }
    const QString text = VarToStr(value).trimmed();
    qint64 whole = 0;
    // Decimal digits only: the hexadecimal forms the conversion takes are no numbers a user means.
    const bool hex = text.startsWith(u'$') || text.contains(QLatin1String("0x"), Qt::CaseInsensitive);
    if (!hex && TryStrToInt64(text, whole)) {
        number = whole;
        return true;
    }
    double real = 0;
    if (TryStrToFloat(text, real) && std::isfinite(real)) {
        number = real;
        return true;
    }
    // Second try with a full stop, so that 12.5 is also read where the settings use a comma. The
    // settings are copied and only the copy is changed.
    TFormatSettings dot = FormatSettings();
    dot.DecimalSeparator = u'.';
    if (TryStrToFloat(text, real, dot) && std::isfinite(real)) {
        number = real;
        return true;
    }
    return false;
}

// Sign and decimal digits: a whole number as written, whatever its size.
bool WrittenAsWholeNumber(QStringView text)
{
    // ValueRefusal uses this to tell a whole number that is too large from a text that is no
    // number. +7 passes; an empty text or a sign alone does not.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

// A number as written, held exactly: a double would make 12345678901234.5678 and ...5679 one number.
struct ExactNumber {
    bool negative = false;
    QByteArray digits;     // the significant digits, without leading or trailing zeros; empty for zero
    qint64 exponent = 0;   // the number is digits x 10^exponent
    double nearest = 0;    // the double nearest to it
};

enum class NumberReading { NoNumber, Beyond, Read };

// Reads sign, decimal digits with a decimal separator (the settings' or a full stop) and an exponent. Beyond: a
// number a double cannot hold (infinite, or not zero yet nearer to zero than the smallest double).
NumberReading ReadExactNumber(QStringView text, ExactNumber& number)
{
    // After NoNumber or Beyond the fields may be filled in part, so the number may be used only
    // when the answer is Read.
    number = ExactNumber();
    text = text.trimmed();
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number.negative = text[i++] == u'-';
    QByteArray mantissa;
    qint64 decimals = 0;
    // The bounds check sits in here, so the digit loops cannot run past the end. Only 0 to 9
    // count: the digits are stored as single bytes, and digits of other scripts would be cut by
    // the cast.
    const auto isDigit = [&] { return i < n && text[i] >= u'0' && text[i] <= u'9'; };
    for (; isDigit(); ++i)
        mantissa.append(static_cast<char>(text[i].unicode()));
    if (i < n && (text[i] == u'.' || text[i] == FormatSettings().DecimalSeparator)) {
        ++i;
        for (; isDigit(); ++i, ++decimals)
            mantissa.append(static_cast<char>(text[i].unicode()));
    }
    // Digits may stand on either side of the separator, so .5 and 5. are numbers; a sign or a
    // separator alone is not.
    if (mantissa.isEmpty())
        return NumberReading::NoNumber;
    // Far beyond any double: the size of the number only has to stay beyond it.
    constexpr qint64 kFar = qint64(1) << 40;
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negativeExponent = text[i++] == u'-';
        if (!isDigit())
            return NumberReading::NoNumber;
        // The cap is applied at every digit, so a long exponent cannot overflow. A capped exponent
        // is still far outside the range tested below, and a number other than zero ends as
        // Beyond.
        for (; isDigit(); ++i)
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), kFar);
        if (negativeExponent)
            exponent = -exponent;
    }
    // Whatever is left over refuses the text: 1.000,5 stops at the comma, because only one
    // separator is read.
    if (i != n)
        return NumberReading::NoNumber;
    qsizetype first = 0;
    while (first < mantissa.size() && mantissa[first] == '0')
        ++first;
    qsizetype end = mantissa.size();
    while (end > first && mantissa[end - 1] == '0')
        --end;
    // Zeros only: digits stays empty, which is how AtScale recognises zero, and the exponent stays
    // 0 whatever was written, so 0e500 is plain zero.
    if (first == end) {
        number.negative = false;  // -0 is 0
        return NumberReading::Read;
    }
    number.digits = mantissa.mid(first, end - first);
    // 12.50 has the mantissa 1250, two decimals and one trailing zero cut off: 0 - 2 + 1 gives the
    // exponent -1, and 125 x 10^-1 is the number. 1200 is held as digits 12 with exponent 2.
    number.exponent = exponent - decimals + (mantissa.size() - end);
    // The number lies between 10^(magnitude - 1) and 10^magnitude; doubles reach from about 10^-324 to 10^308.
    const qint64 magnitude = number.exponent + number.digits.size();
    // 12.5 has three digits and exponent -1, so magnitude 2: it lies between 10 and 100. These
    // limits are a little wider than the range of a double; the exact border is left to the
    // conversion below. They also keep the zero padding in Cut to a few hundred characters.
    if (magnitude > 310 || magnitude < -330)
        return NumberReading::Beyond;
    // The text is built without sign and separator, so from_chars reads it the same way under
    // every locale. An overflow, an underflow or a result of zero means that no double stands for
    // the number; the sign is put back afterwards.
    const QByteArray written = number.digits + 'e' + QByteArray::number(number.exponent);
    double nearest = 0;
    const auto [stop, error] = std::from_chars(written.constData(), written.constData() + written.size(), nearest);
    if (error != std::errc() || stop != written.constData() + written.size() || !std::isfinite(nearest) ||
        nearest == 0)
        return NumberReading::Beyond;
    number.nearest = number.negative ? -nearest : nearest;
    return NumberReading::Read;
}

// The number as the shown condition writes it: as written, with a full stop for the decimal separator.
QString NumberAsWritten(const QString& text)
{
    // Meant for a text that ReadExactNumber has accepted: it then holds only a sign, digits, one
    // separator and an exponent, and can stand in the statement without quotes. Trailing zeros
    // stay, so 12,50 is shown as 12.50.
    QString shown = text.trimmed();
    shown.replace(FormatSettings().DecimalSeparator, u'.');
    return shown;
}

// A count of units of 10^-scale as a decimal of `scale` decimals: -5 at 2 is "-0.05".
QString UnitsText(qint64 units, int scale)
{
    // The size is taken in unsigned arithmetic, because the least 64-bit value has no positive
    // counterpart. For -5 at scale 2 the digits are padded to 005, which leaves a digit in front
    // of the point: 0.05, then the sign.
    const quint64 size = units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    QString digits = QString::number(size).rightJustified(scale + 1, u'0');
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    return units < 0 ? u'-' + digits : digits;
}

// The number cut into its whole part (toward zero) and its fraction in 18 decimals, the most an exact column of
// the database holds. When more decimals are written (or the whole part is beyond 64 bits) the number lies just
// above the cut: `exact` is false.
struct CutNumber {
    qint64 whole = 0;
    QString fraction;  // -0.5 is "-0.500000000000000000"; -1.000000000000000000 at the least
    bool exact = true;
};

CutNumber Cut(const ExactNumber& number)
{
    constexpr qint64 kUnit = 1000000000000000000;  // 10^18
    CutNumber cut;
    // The digits at the places from 10^18 down: whole digits before the decimal point, fraction digits after.
    const qint64 point = number.digits.size() + number.exponent;  // digits before the decimal point
    QByteArray wholeDigits;
    QByteArray fractionDigits;
    if (point > 0) {
        wholeDigits = number.digits.left(point);
        if (point > number.digits.size())
            wholeDigits.append(QByteArray(point - number.digits.size(), '0'));
        fractionDigits = number.digits.mid(point);
    } else {
        fractionDigits = QByteArray(-point, '0') + number.digits;
    }
    // Nineteen digits are the most a signed 64-bit integer can have, so a longer whole part is
    // beyond it without being added up.
    bool beyond = wholeDigits.size() > 19;
    quint64 magnitude = 0;
    for (const char d : wholeDigits) {
        if (beyond)
            break;
        const auto digit = static_cast<quint64>(d - '0');
        beyond = magnitude > (std::numeric_limits<quint64>::max() - digit) / 10;
        magnitude = magnitude * 10 + digit;
    }
    // A signed 64-bit integer reaches one further below zero than above: 2^63 for a negative
    // number, 2^63 - 1 for a positive one.
    const quint64 limit = number.negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    qint64 fraction = 0;
    if (beyond || magnitude > limit) {
        // Beyond every 64-bit whole part: just beyond the last one, which no exact column passes.
        cut.whole = number.negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        fraction = kUnit - 1;
        cut.exact = false;
    } else {
        cut.whole = number.negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
        // Fraction digits that were not written count as zeros, so 0.5 becomes 5 followed by 17
        // zeros. Digits past the 18th are dropped and clear exact below.
        for (int place = 0; place < 18; ++place)
            fraction = fraction * 10 + (place < fractionDigits.size() ? fractionDigits[place] - '0' : 0);
        cut.exact = fractionDigits.size() <= 18;
    }
    // A negative fraction beyond the cut is written one place further from zero, so that the number still lies
    // just above it.
    if (number.negative)
        fraction = cut.exact ? -fraction : -fraction - 1;
    // -0.1234567890123456789 has 19 decimals: its first 18 give 123456789012345678, one more away
    // from zero is -0.123456789012345679, and the number lies just above that. Without the extra
    // step the cut of a negative number would lie above it, and both comparisons in RealRunSQL
    // would be wrong.
    cut.fraction = UnitsText(fraction, 18);
    return cut;
}

// The comparison of a real's running form; empty for operators that are no comparison.
QString RealRunOperator(quint16 op)
{
    // The empty answer is also used as a test: ConditionSQLTo takes LIKE and NOT LIKE out of the
    // exact number handling by it.
    switch (op) {
    case xopEqual: return QStringLiteral("=");
    case xopNotEqual: return QStringLiteral("<>");
    case xopGreater: return QStringLiteral(">");
    case xopGreaterEqual: return QStringLiteral(">=");
    case xopLess: return QStringLiteral("<");
    case xopLessEqual: return QStringLiteral("<=");
    default: return {};
    }
}

// The running form of a real's comparison: the number as written, on whatever column the field names.
// - A binary floating-point column meets the double nearest the number, as the database compares it with a
//   literal. (x * 0 + 1) / 3 * 3 is 1 only there: an exact column divides at its own scale and loses the rest.
// - An exact column (SMALLINT, INTEGER, BIGINT, NUMERIC, DECIMAL) is compared by whole part and fraction: the
//   database compares two exact numbers at the finer scale of the two, so NUMERIC(18,4) against
//   0.10000000000000001, or 10^15, fails with an overflow. Whole parts are 64-bit integers, fractions are below
//   1 at 18 decimals: neither can overflow. The whole part of a column and of the number are taken toward zero,
//   which keeps their order.
QString RealRunSQL(const QString& field, quint16 op, const ExactNumber& number,
                   const std::function<QString(TFieldType, const QVariant&)>& parameter)
{
    const QString x = u'(' + field + u')';
    // Every call of parameter appends one entry to the caller's list and gives back its marker, so
    // a value needed at several places is asked for once and its marker repeated.
    const QString nearest = parameter(ftFloat, number.nearest);
    const CutNumber cut = Cut(number);
    const QString whole = parameter(ftLargeint, cut.whole);
    // Sent as text, so the decimals do not pass through a double. 21 characters hold the longest
    // fraction text: sign, one digit, the point and 18 decimals.
    const QString fraction = QStringLiteral("CAST(CAST(%1 AS VARCHAR(21)) AS DECIMAL(18,18))")
                                 .arg(parameter(ftString, cut.fraction));
    const QString columnWhole = QStringLiteral("CAST(TRUNC(%1) AS BIGINT)").arg(x);
    const QString columnFraction = QStringLiteral("%1 - TRUNC(%1)").arg(x);
    // Below and above the number. A number cut short lies just above its cut, where no column value lies.
    const QString below = QStringLiteral("%1 < %2 OR (%1 = %2 AND %3 %4 %5)")
                              .arg(columnWhole, whole, columnFraction, cut.exact ? QStringLiteral("<")
                                                                                 : QStringLiteral("<="),
                                   fraction);
    // Column value 12.75 against 12.5: the whole parts are both 12 and 0.75 is greater than 0.5,
    // so it is above. Fractions carry the sign of their number, so -0.75 against -0.5 compares
    // equal whole parts of 0 and comes out below.
    const QString above = QStringLiteral("%1 > %2 OR (%1 = %2 AND %3 > %4)")
                              .arg(columnWhole, whole, columnFraction, fraction);
    // Every operator is put together from the two tests above. With a number that was cut short,
    // each column value is either below or above, so equality selects nothing and inequality
    // selects every value. A null column makes both tests unknown, and NOT leaves them unknown, so
    // such a row is not selected.
    QString exact;
    switch (op) {
    case xopLess: exact = below; break;
    case xopGreater: exact = above; break;
    case xopLessEqual: exact = QStringLiteral("NOT (%1)").arg(above); break;
    case xopGreaterEqual: exact = QStringLiteral("NOT (%1)").arg(below); break;
    case xopEqual: exact = QStringLiteral("NOT (%1) AND NOT (%2)").arg(below, above); break;
    default: exact = QStringLiteral("(%1) OR (%2)").arg(below, above); break;
    }
    // The four texts go in with one arg call. In a chain of calls, a percent sign followed by a
    // digit in the field's own SQL would be taken for a marker by the next call.
    return QStringLiteral("CASE WHEN (%1 * 0 + 1) / 3 * 3 = 1 THEN %1 %2 %3 ELSE %4 END")
        .arg(x, RealRunOperator(op), nearest, exact);
}

// A bound of a comparison in units of 10^-scale; beyond: above (1) or below (-1) every 64-bit count of units,
// where no value of an exact column lies.
struct ScaledBound {
    // When this is not 0 the units carry no meaning and are left at 0; ExactBoundComparison looks
    // here before it uses them.
    int beyond = 0;
    qint64 units = 0;
};

// The number at `scale` decimals: the nearest counts of units below and above it, one and the same when the number
// has no more decimals than the scale.
struct ScaledNumber {
    ScaledBound floor;
    ScaledBound ceiling;
    bool exact = true;
};

ScaledNumber AtScale(const ExactNumber& number, int scale)
{
    ScaledNumber scaled;
    // Zero has no digits. The result as constructed already says it: floor and ceiling at 0 units,
    // and exact.
    if (number.digits.isEmpty())
        return scaled;
    // The number is digits x 10^shift units; without trailing zeros in the digits, a negative shift leaves decimals.
    const qint64 shift = number.exponent + scale;
    // 12.345 at scale 2 is digits 12345 with shift -1, so four digits are whole units: 1234, with
    // 1235 as the next one. 0.001 at scale 2 leaves no whole digit, so the loop does not run and
    // the units are 0 and 1.
    const qint64 wholeDigits = number.digits.size() + shift;
    scaled.exact = shift >= 0;
    // The units toward zero; beyond 20 digits no 64-bit count holds them.
    bool huge = wholeDigits > 20;
    quint64 magnitude = 0;
    for (qint64 place = 0; !huge && place < wholeDigits; ++place) {
        // Places past the written digits are zeros: 12 at scale 2 has shift 2 and four whole
        // digits, and counts 1200 units.
        const auto digit = static_cast<quint64>(place < number.digits.size() ? number.digits[place] - '0' : 0);
        // Tested before the multiplication it guards. Once it is set the loop ends, and the
        // magnitude, which may have wrapped around, is ignored by bound.
        huge = magnitude > (std::numeric_limits<quint64>::max() - digit) / 10;
        magnitude = magnitude * 10 + digit;
    }
    // Gives the size its sign and checks it against the signed 64-bit range, which on the negative
    // side takes one unit more. Subtracting from zero in unsigned arithmetic lets 2^63 become the
    // least value without an overflow.
    const auto bound = [&](quint64 size, bool beyond) {
        constexpr quint64 kLargest = std::numeric_limits<qint64>::max();
        ScaledBound b;
        if (!number.negative) {
            b.beyond = beyond || size > kLargest ? 1 : 0;
            b.units = b.beyond ? 0 : static_cast<qint64>(size);
        } else {
            b.beyond = beyond || size > kLargest + 1 ? -1 : 0;
            b.units = b.beyond ? 0 : static_cast<qint64>(0 - size);
        }
        return b;
    };
    // One unit further from zero, for the side of a number with more decimals than the scale.
    const bool hugeFurther = huge || (!scaled.exact && magnitude == std::numeric_limits<quint64>::max());
    const ScaledBound nearer = bound(magnitude, huge);
    const ScaledBound further = scaled.exact ? nearer : bound(magnitude + 1, hugeFurther);
    // Away from zero means down for a negative number: -12.345 at scale 2 has the floor -1235 and
    // the ceiling -1234, while 12.345 has 1234 and 1235.
    scaled.floor = number.negative ? further : nearer;
    scaled.ceiling = number.negative ? nearer : further;
    return scaled;
}

// The comparison of an exact column of `scale` decimals (SMALLINT, INTEGER, BIGINT, NUMERIC, DECIMAL) with the
// number, as one comparison of the column with a bound of its own scale: the database compares the two exactly
// (equal scales), and an index on the column serves it. Below the number lies what is at most its floor, above it
// what is at least its ceiling; no value equals a number with more decimals than the column. A bound beyond every
// 64-bit count of units becomes the last count, on the side that keeps the rows selected.
std::pair<quint16, QString> ExactBoundComparison(quint16 op, const ExactNumber& number, int scale)
{
    const ScaledNumber n = AtScale(number, scale);
    ScaledBound bound;
    quint16 compare = op;
    // With 12.345 on a column of two decimals, less than becomes less than 12.35 and at most
    // becomes at most 12.34; greater than becomes greater than 12.34 and at least becomes at least
    // 12.35. Swapping floor and ceiling in any of them would add or lose the rows at 12.34 or
    // 12.35.
    switch (op) {
    case xopLess: bound = n.ceiling; break;
    case xopLessEqual: bound = n.floor; break;
    case xopGreater: bound = n.floor; break;
    case xopGreaterEqual: bound = n.ceiling; break;
    default: bound = n.ceiling; break;
    }
    // Whether every value, or none, is selected (a null column never is).
    bool every = false;
    bool none = false;
    // No value of two decimals equals 12.345, so equality selects none and inequality every value.
    // The bound itself may be an ordinary one here, which is why this is decided before the tests
    // on beyond.
    if (!n.exact && (op == xopEqual || op == xopNotEqual)) {
        every = op == xopNotEqual;
        none = op == xopEqual;
    } else if (bound.beyond > 0) {
        // A bound above every possible value, such as 10^30: everything is less than it and
        // different from it, nothing is equal to it or greater. The next branch is the mirror of
        // this.
        every = op == xopLess || op == xopLessEqual || op == xopNotEqual;
        none = !every;
    } else if (bound.beyond < 0) {
        every = op == xopGreater || op == xopGreaterEqual || op == xopNotEqual;
        none = !every;
    }
    // The database's index keeps the least 64-bit count of units as if it were 0: a scan of the index from there
    // would start at 0. Nothing lies below it, and above it is from the next count on.
    constexpr qint64 kLeast = std::numeric_limits<qint64>::min();
    if (!every && !none && bound.units == kLeast) {
        if (compare == xopGreater) {
            compare = xopGreaterEqual;
            bound.units = kLeast + 1;
        } else {
            every = compare == xopGreaterEqual;
            none = compare == xopLess;
        }
    }
    if (every || none) {
        // Still one plain comparison of the column: at most the largest count holds for every
        // value, greater than it for none, and a null fails both. At scale 2 that bound is
        // 92233720368547758.07.
        compare = every ? xopLessEqual : xopGreater;
        bound.units = std::numeric_limits<qint64>::max();
    }
    // The operator returned may differ from the one passed in, so the caller has to take the
    // format of this one.
    return {compare, UnitsText(bound.units, scale)};
}

// The statement that asks the database for the type of `expression` where a filter's condition goes into
// `query`: the query's main SELECT (its WITH clause kept) with the expression for its only column and no rows, over
// its FROM part as it stands. Empty when the condition does not go there: no marker, a marker inside parentheses
// (a sub-query, a derived table, a common table) or before the FROM part, or a UNION, whose parts each have
// their own.
QString ColumnTypeQuery(const QString& query, const QString& expression)
{
    const qsizetype n = query.size();
    qsizetype select = -1;  // where the main SELECT starts
    qsizetype from = -1;    // where its FROM part starts, and where it ends
    qsizetype end = n;
    // The scan needs no parser: it skips quotes and comments whole, counts parentheses, and looks
    // at words only outside them. wordSeen marks that the first word, which decides whether this
    // is a query, has passed.
    int depth = 0;
    int markers = 0;
    bool wordSeen = false;
    // Gives the position after the closing mark, or the end of the text when the mark is missing,
    // which ends the scan.
    const auto skipTo = [&](qsizetype i, QStringView close) {
        const qsizetype at = query.indexOf(close, i);
        return at < 0 ? n : at + close.size();
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = query[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text or name; a doubled quote stays inside.
            qsizetype j = i + 1;
            for (; j < n; ++j)
                if (query[j] == c) {
                    if (j + 1 < n && query[j + 1] == c)
                        ++j;
                    else
                        break;
                }
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && query[i + 1] == u'-') {
            i = skipTo(i, u"\n");
        } else if (c == u'/' && i + 1 < n && query[i + 1] == u'*') {
            const qsizetype close = skipTo(i + 2, u"*/");
            // The marker is a block comment that has this name somewhere in it, in any case. A
            // place where the main FROM part is not in view gives up at once: the expression might
            // mean something else there.
            if (QStringView(query).mid(i, close - i).contains(QLatin1String("QZRPTFILTER"), Qt::CaseInsensitive)) {
                if (depth != 0 || from < 0)
                    return {};
                ++markers;
            }
            i = close;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c == u';' && depth == 0) {
            end = std::min(end, i);
            break;
        } else if (c.isLetter() || c == u'_') {
            // Underscores, digits and dollar signs belong to the word, so a column named FROM_DATE
            // is not taken for the keyword FROM.
            qsizetype j = i + 1;
            while (j < n && (query[j].isLetterOrNumber() || query[j] == u'_' || query[j] == u'$'))
                ++j;
            const QString word = query.mid(i, j - i).toUpper();
            // Words inside parentheses are passed over: the FROM in EXTRACT(YEAR FROM d) does not
            // start the FROM part, and the SELECT of a common table is not the main one.
            if (depth == 0) {
                if (select < 0) {
                    if (word == u"SELECT")
                        select = i;
                    else if (!wordSeen && word != u"WITH")
                        return {};  // no query
                } else if (from < 0) {
                    if (word == u"FROM")
                        from = i;
                } else if (word == u"UNION") {
                    return {};
                } else if (end == n && (word == u"WHERE" || word == u"GROUP" || word == u"HAVING" ||
                                        word == u"WINDOW" || word == u"PLAN" || word == u"ORDER" ||
                                        word == u"ROWS" || word == u"OFFSET" || word == u"FETCH" ||
                                        word == u"FOR" || word == u"WITH")) {
                    // Only the first of these words sets the end, since WHERE comes before GROUP
                    // and ORDER. The scan still goes on, because the marker usually stands after
                    // this point and a UNION may follow.
                    end = i;
                }
                wordSeen = true;
            }
            i = j;
        } else {
            ++i;
        }
    }
    if (markers == 0 || from < 0)
        return {};
    // For the query SELECT a FROM t WHERE with a marker after it, and the expression t.b, the text
    // is SELECT FIRST 0 (t.b), a line break and FROM t. A WITH clause in front of the SELECT is
    // kept by the left part.
    return query.left(select) + QStringLiteral("SELECT FIRST 0 (%1)\n").arg(expression) + query.mid(from, end - from);
}

QString NumberLiteral(const QVariant& number)
{
    // Expects what NumberOf gives, a double or a 64-bit integer. Fifteen significant digits show
    // 0.1 as 0.1 and not with the tail of its binary form.
    if (number.metaType().id() == QMetaType::Double)
        return QString::number(number.toDouble(), 'g', 15);
    return QString::number(number.toLongLong());
}

QString FormatSQL(const QString& format, const QString& field, const QString& value)
{
    // The second marker is searched for behind the inserted field, so a %s inside the field's own
    // SQL is not filled with the value.
    QString result = format;
    const int first = result.indexOf(QLatin1String("%s"));
    if (first < 0)
        return result;
    result.replace(first, 2, field);
    const int second = result.indexOf(QLatin1String("%s"), first + field.size());
    if (second >= 0)
        result.replace(second, 2, value);
    return result;
}

QDomElement FirstChildElement(const QDomNode& node)
{
    return node.firstChildElement();
}

}  // namespace

QString QzFilterParamPrefix() { return QStringLiteral("QZRPTFILTER_"); }

// ---- types and operators ---------------------------------------------------------------------------------------

quint16 QzFilterTypeOf(const QString& name)
{
    // An unknown name gives 0. Such a type shares no bit with any operator, so FillOperators
    // offers none for the field and loading refuses its conditions.
    static const std::pair<const char*, quint16> types[] = {
        {"boolean", xftBoolean}, {"integer", xftInteger}, {"real", xftReal}, {"string", xftString},
        {"enum", xftEnum},       {"enumfree", xftEnumFree}, {"datetime", xftDateTime},
    };
    for (const auto& [typeName, code] : types)
        if (name.compare(QLatin1String(typeName), Qt::CaseInsensitive) == 0)
            return code;
    return 0;
}

const QList<quint16>& QzFilterOperators()
{
    static const QList<quint16> codes = [] {
        QList<quint16> list;
        for (const OperatorInfo& info : kOperators)
            list.append(info.code);
        return list;
    }();
    return codes;
}

QString QzFilterOperatorName(quint16 code)
{
    const OperatorInfo* info = FindOperator(code);
    return info ? QString::fromLatin1(info->name) : QString();
}

// These two take no value: no editor is shown for them, no parameter is made, and a value in a
// saved filter is not checked.
bool QzFilterIsNullTest(quint16 code) { return code == xopIsNull || code == xopIsNotNull; }

void TQzFilterField::LoadFromNode(const QDomElement& node)
{
    Code = node.attribute(QStringLiteral("Code"));
    Field = node.attribute(QStringLiteral("Field"));
    Type = QzFilterTypeOf(node.attribute(QStringLiteral("Type")));
    Caption = node.attribute(QStringLiteral("Caption"));
    // The defaults 0 and 1 are column positions: FillFromQuery takes a name made of digits as an
    // index. The list column counts as text unless its type is given as numeric, so a missing
    // attribute means text.
    if (Type == xftEnum || Type == xftEnumFree) {
        EnumLookupTable = node.attribute(QStringLiteral("EnumLookupTable"));
        EnumKeyField = node.attribute(QStringLiteral("EnumKeyField"), QStringLiteral("0"));
        EnumListField = node.attribute(QStringLiteral("EnumListField"), QStringLiteral("1"));
        const QString listType = node.attribute(QStringLiteral("EnumListFieldType"));
        ListFieldIsText = listType.compare(QLatin1String("numeric"), Qt::CaseInsensitive) != 0;
    }
}

// ---- the frame -------------------------------------------------------------------------------------------------

TfrQzFiltro::TfrQzFiltro(QWidget* parent)
    : TfrQzBase(parent), m_structure(std::make_unique<QDomDocument>()),
      m_dbConst(std::make_unique<TQzRDBMSConst>(rdbmsInterbase))
{
    setObjectName(QStringLiteral("frQzFiltro"));
    // The position in this list is the image number BuildActions passes for a command: 3 is the
    // image for adding a condition, 7 the one for opening a file.
    LoadImageListFromImageDLL(*ilImages,
                              {QStringLiteral("QZNEW"), QStringLiteral("QZDELETE"), QStringLiteral("QZEDIT"),
                               QStringLiteral("QZNEWCONDITION"), QStringLiteral("QZDELCONDITION"),
                               QStringLiteral("QZCONFIRM"), QStringLiteral("QZCANCEL"), QStringLiteral("FOLDEROPEN"),
                               QStringLiteral("CARSAVE")},
                              ImgKindIconOrBitmap);
    // The order matters: the commands take their icons from the list loaded above, the root group
    // needs the tree from BuildControls, and SetMode touches both controls and commands.
    BuildActions();
    BuildControls();
    AddGroupNode(nullptr, QStringLiteral("AND"));
    SetMode(fmBrowse);
}

TfrQzFiltro::~TfrQzFiltro()
{
    // The tree's nodes go before the fields they point to.
    tvFilter->clear();
}

void TfrQzFiltro::BuildActions()
{
    // Makes one command. It goes into the action list, where eventFilter looks for shortcuts, and
    // onto the frame, so that its key works there. An image number outside the list, such as -1,
    // gives a command without an icon.
    const auto action = [this](const char* name, const char* caption, int image, const QKeySequence& key,
                               std::function<void()> handler) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        alFrame->Add(a);
        a->setObjectName(QLatin1String(name));
        if (image >= 0 && image < ilImages->Count())
            a->setIcon(QIcon(QPixmap::fromImage(ilImages->Image(image))));
        if (!key.isEmpty())
            a->setShortcut(key);
        // The key works only while the focus is inside this frame, so two filter frames in one
        // window do not compete for it.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, a, handler = std::move(handler)] {
            // The state may have moved on since the last update: a disabled command does nothing.
            UpdateActions();
            if (a->isEnabled())
                QzRunGuarded(handler);
        });
        return a;
    };
    const auto run = [this](void (TfrQzFiltro::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    acAdd = action("acAdd", "&Aggiungi", 3, QKeySequence(Qt::CTRL | Qt::Key_Insert), run(&TfrQzFiltro::acAddExecute));
    acDelete = action("acDelete", "&Elimina", 4, QKeySequence(Qt::CTRL | Qt::Key_Delete),
                      run(&TfrQzFiltro::acDeleteExecute));
    acEdit = action("acEdit", "&Modifica", 2, QKeySequence(Qt::Key_F2), run(&TfrQzFiltro::acEditExecute));
    const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
    acNewGroup = action("acNewGroup", "&Nuovo gruppo", 0, QKeySequence(QKeyCombination(keypad, Qt::Key_Plus)),
                        run(&TfrQzFiltro::acNewGroupExecute));
    acDelGroup = action("acDelGroup", "E&limina gruppo", 1,
                        QKeySequence(QKeyCombination(keypad, Qt::Key_Minus)),
                        run(&TfrQzFiltro::acDelGroupExecute));
    acConfirm = action("acConfirm", "&Conferma", 5, QKeySequence(Qt::CTRL | Qt::Key_Return),
                       run(&TfrQzFiltro::acConfirmExecute));
    // Replaces the single key given above. Return and the Enter of the keypad are two different
    // keys for Qt, and the second one also carries the keypad modifier.
    acConfirm->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return),
                             QKeySequence(QKeyCombination(keypad, Qt::Key_Enter))});
    acCancel = action("acCancel", "Ann&ulla", 6, QKeySequence(Qt::CTRL | Qt::Key_Z),
                      run(&TfrQzFiltro::acCancelExecute));
    acConditionAND = action("acConditionAND", "Condizione AN&D", -1, {},
                            [this] { acConditionExecute(QStringLiteral("AND")); });
    acConditionOR = action("acConditionOR", "Condizione &OR", -1, {},
                           [this] { acConditionExecute(QStringLiteral("OR")); });
    acLoad = action("acLoad", "Apri", 7, {}, run(&TfrQzFiltro::acLoadExecute));
    acSave = action("acSave", "Salva", 8, {}, run(&TfrQzFiltro::acSaveExecute));

    xoaCustom->AddButton(acAdd, QStringLiteral("obAdd"));
    xoaCustom->AddButton(acDelete, QStringLiteral("obDelete"));
    xoaCustom->AddButton(acEdit, QStringLiteral("obEdit"));
    obGroupSeparator = xoaCustom->addSeparator();
    obGroupSeparator->setObjectName(QStringLiteral("obGroupSeparator"));
    xoaCustom->AddButton(acNewGroup, QStringLiteral("obNewGroup"));
    xoaCustom->AddButton(acDelGroup, QStringLiteral("obDelGroup"));
    xoaCustom->addSeparator();
    xoaCustom->AddButton(acConfirm, QStringLiteral("obConfirm"));
    xoaCustom->AddButton(acCancel, QStringLiteral("obCancel"));
    xoaCustom->addSeparator();
    xoaCustom->AddButton(acLoad, QStringLiteral("obLoad"));
    xoaCustom->AddButton(acSave, QStringLiteral("obSave"));

    miFilter = mmFrame->AddEntry(QStringLiteral("miFilter"), QStringLiteral("&Filtro"), 20);
    miFilter->addActions({acAdd, acDelete, acEdit});
    miFilter->addSeparator();
    miFilter->addActions({acConfirm, acCancel});
    miFilter->addSeparator();
    miFilter->addActions({acLoad, acSave});
    miGroup = mmFrame->AddEntry(QStringLiteral("miGroup"), QStringLiteral("&Gruppo"), 21);
    miGroup->addActions({acNewGroup, acDelGroup});
    miGroup->addSeparator();
    miGroup->addActions({acConditionAND, acConditionOR});

    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addActions({acAdd, acDelete, acEdit});
    pmGroupSeparator = pmTree->addSeparator();
    pmTree->addActions({acNewGroup, acDelGroup, acConditionAND, acConditionOR});
}

void TfrQzFiltro::BuildControls()
{
    paCondition = new QWidget(paMain);
    paCondition->setObjectName(QStringLiteral("paCondition"));
    paCondition->setFixedHeight(46);
    MainLayout()->addWidget(paCondition);
    const auto label = [this](const char* name, const char* caption, int left) {
        auto* l = new QLabel(QString::fromUtf8(caption), paCondition);
        l->setObjectName(QLatin1String(name));
        l->move(left, 3);
        return l;
    };
    laField = label("laField", "&Campo", 8);
    laOperator = label("laOperator", "&Operatore", 200);
    laValue = label("laValue", "&Valore", 348);
    cbField = new QComboBox(paCondition);
    cbField->setObjectName(QStringLiteral("cbField"));
    cbField->setGeometry(8, 19, 184, 22);
    cbOperator = new QComboBox(paCondition);
    cbOperator->setObjectName(QStringLiteral("cbOperator"));
    cbOperator->setGeometry(200, 19, 140, 22);
    laField->setBuddy(cbField);
    laOperator->setBuddy(cbOperator);

    // The two value editors share one place to the right of the operator. ShowValueControl shows
    // at most one of them, and both get their position in eventFilter when the panel is resized.
    cbValue = new QComboBox(paCondition);
    cbValue->setObjectName(QStringLiteral("cbValue"));
    cbValue->setEditable(true);
    cbValue->setInsertPolicy(QComboBox::NoInsert);
    cbValue->hide();
    deValue = new TDateEdit(paCondition);
    deValue->setObjectName(QStringLiteral("deValue"));
    deValue->hide();
    laValue->setBuddy(cbValue);
    paCondition->installEventFilter(this);
    cbValue->installEventFilter(this);
    ClaimShortcuts(cbValue);
    ClaimShortcuts(deValue);
    ClaimShortcuts(cbField);
    ClaimShortcuts(cbOperator);

    // The activated signal comes only from a choice by the user. SetMode sets both combos from
    // code, and a signal that answered to that as well would refill the operators and hide the
    // value in the middle of it.
    connect(cbField, &QComboBox::activated, this, [this] { cbFieldChange(); });
    connect(cbOperator, &QComboBox::activated, this, [this] { cbOperatorChange(); });

    pcFilter = new TQzPageControl(paMain);
    pcFilter->setObjectName(QStringLiteral("pcFilter"));
    MainLayout()->addWidget(pcFilter, 1);
    tsTree = pcFilter->AddPage(QStringLiteral("tsTree"), QStringLiteral("Visione ad &albero"));
    tsSource = pcFilter->AddPage(QStringLiteral("tsSource"), QStringLiteral("&Sorgente"));
    auto* treeLayout = new QVBoxLayout(tsTree);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    tvFilter = new QTreeWidget(tsTree);
    tvFilter->setObjectName(QStringLiteral("tvFilter"));
    tvFilter->setHeaderHidden(true);
    // A double click switches a group between AND and OR; it does not fold it.
    tvFilter->setExpandsOnDoubleClick(false);
    tvFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvFilter->setContextMenuPolicy(Qt::CustomContextMenu);
    treeLayout->addWidget(tvFilter);
    auto* sourceLayout = new QVBoxLayout(tsSource);
    sourceLayout->setContentsMargins(2, 2, 2, 2);
    meSource = new QPlainTextEdit(tsSource);
    meSource->setObjectName(QStringLiteral("meSource"));
    meSource->setReadOnly(true);
    sourceLayout->addWidget(meSource);
    pcFilter->SetActivePage(tsTree);

    connect(tvFilter, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        QzRunGuarded([this, item] { tvFilterDblClick(item); });
    });
    connect(tvFilter, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(tvFilter, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();
        pmTree->popup(tvFilter->viewport()->mapToGlobal(at));
    });
    pcFilter->OnChange = [this](QObject*) { pcFilterChange(); };
}

void TfrQzFiltro::ClaimShortcuts(QWidget* widget)
{
    // An editable combo has its line edit as a child widget, so children are watched too. Only
    // children that exist now are reached: a control that gets a new child later has to be claimed
    // again.
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool TfrQzFiltro::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // An edit would keep Ctrl+Z, Ctrl+Insert and Ctrl+Delete for itself: the frame's commands come first.
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* a : alFrame->Actions())
            for (const QKeySequence& s : a->shortcuts())
                if (s == pressed) {
                    // Left ignored, the event tells Qt to go on and treat the key as a shortcut;
                    // returning true keeps the edit from seeing it and accepting it first.
                    event->ignore();
                    return true;
                }
    } else if (watched == paCondition && event->type() == QEvent::Resize) {
        // With the operator combo at 200, 140 wide, and a panel of 600, this leaves 252, which
        // starts at 348 and ends at the right edge. The minimum below covers a panel narrower than
        // the space the combos need.
        const int width = paCondition->width() - cbOperator->x() - cbOperator->width() - 8;
        const QRect place(laValue->x(), cbOperator->y(), std::max(width, 20), cbOperator->height());
        cbValue->setGeometry(place);
        deValue->setGeometry(place);
    } else if (watched == cbValue && event->type() == QEvent::FocusIn) {
        cbValueEnter();
    }
    return TfrQzBase::eventFilter(watched, event);
}

// ---- structure -------------------------------------------------------------------------------------------------

void TfrQzFiltro::SetStructureXML(const QString& text)
{
    QString error;
    int line = 0;
    // Read into a document of its own: a text with an error throws before anything changes, and
    // the earlier structure, fields and tree stay. An empty text is accepted and leaves the frame
    // without fields.
    auto document = std::make_unique<QDomDocument>();
    if (!text.isEmpty() && !document->setContent(text, &error, &line))
        throw EQzError(QStringLiteral("Struttura del filtro non valida (riga %1): %2").arg(line).arg(error));
    m_structure = std::move(document);
    LoadStructure();
}

QString TfrQzFiltro::StructureGUID() const
{
    return m_structure->documentElement().attribute(QStringLiteral("GUID"));
}

void TfrQzFiltro::LoadStructure()
{
    // The conditions point to the fields about to go.
    tvFilter->clear();
    AddGroupNode(nullptr, QStringLiteral("AND"));
    // The items of this combo hold bare pointers into m_fields, so they go before the fields are
    // freed.
    cbField->clear();
    cbOperator->clear();
    m_fields.clear();
    // The first child of the root is the list of fields; the elements after it are the value
    // sources that FindSource looks up for enumerations.
    const QDomElement list = FirstChildElement(m_structure->documentElement());
    for (QDomElement node = list.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        auto field = std::make_unique<TQzFilterField>();
        field->LoadFromNode(node);
        // The pointer stays good while m_fields grows, because the vector moves the owning
        // pointers and not the fields themselves.
        cbField->addItem(field->Caption, QVariant::fromValue(static_cast<void*>(field.get())));
        m_fields.push_back(std::move(field));
    }
    cbField->setCurrentIndex(-1);
    SetMode(fmBrowse);
}

TQzFilterField* TfrQzFiltro::FindField(const QString& code) const
{
    // Case counts here, and only the fields of the first list are searched; StructureHasCode is
    // the wider check. The pointer belongs to m_fields and is valid until the next LoadStructure.
    for (const auto& field : m_fields)
        if (field->Code == code)
            return field.get();
    return nullptr;
}

QDomElement TfrQzFiltro::FindSource(const QString& code) const
{
    for (QDomElement e = m_structure->documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.attribute(QStringLiteral("Code")).compare(code, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

bool TfrQzFiltro::StructureHasSources() const
{
    const QDomElement root = m_structure->documentElement();
    return !root.isNull() && root.childNodes().count() > 1;
}

// ---- values of enumerations ------------------------------------------------------------------------------------

void TfrQzFiltro::ParseKeyTextList(const QString& text, const QString& separator, TQzKeyTextList& list)
{
    // Reads one entry a line, key, separator, text: 1;Rosso gives key 1 and the text Rosso.
    // Trimming both parts also removes a carriage return at the end. Blank lines are passed over,
    // while any other line without a separator ends the list with what was read so far.
    list.clear();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();  // the last line, without its line feed
        const QString line = text.mid(start, end - start);
        start = end + 1;
        // Only the first separator splits the line, so the text may contain more of them: 3;a;b
        // gives the text a;b.
        const qsizetype sep = line.indexOf(separator);
        if (sep < 0) {
            if (line.trimmed().isEmpty())
                continue;
            break;
        }
        list.append(TQzKeyText{StrToInt(line.left(sep).trimmed()), line.mid(sep + separator.size()).trimmed()});
    }
}

void TfrQzFiltro::FillFromQuery(const QString& sql, TQzFilterField* field, TQzKeyTextList& list) const
{
    TSQLQuery query;
    query.SetSQLConnection(QzSQLConnection());
    query.SetSQL(sql);
    query.Open();
    // A column is named either by its position, counted from 0, or by its name. A position out of
    // range or an unknown name gives null, and the list then stays empty.
    const auto column = [&query](const QString& nameOrIndex) -> TField* {
        int index = 0;
        if (TryStrToInt(nameOrIndex.trimmed(), index))
            return index >= 0 && index < query.FieldCount() ? query.Field(index) : nullptr;
        return query.FindField(nameOrIndex);
    };
    TField* key = column(field->EnumKeyField);
    TField* text = column(field->EnumListField);
    if (key && text)
        for (query.First(); !query.Eof(); query.Next())
            list.append(TQzKeyText{key->AsInteger(), text->AsString()});
    query.Close();
}

const TQzKeyTextList* TfrQzFiltro::FieldValues(TQzFilterField* field)
{
    if (!field)
        return nullptr;
    // The list is fetched once per field and kept with it, so the source is not asked again until
    // the structure is loaded anew. The pointer returned belongs to the field.
    if (field->Values)
        return field->Values.get();
    if (field->Type == xftBoolean) {
        // A flag has no source of its own: its two values, compared as the numbers the columns hold.
        field->Values = std::make_unique<TQzKeyTextList>(
            TQzKeyTextList{{1, QStringLiteral("Vero")}, {0, QStringLiteral("Falso")}});
        return field->Values.get();
    }
    const QDomElement source = FindSource(field->EnumLookupTable);
    if (source.isNull() || field->EnumLookupTable.isEmpty())
        return nullptr;
    // Filled aside and handed to the field only when complete: a query that throws leaves no
    // half-filled list to be taken for the whole one later.
    auto values = std::make_unique<TQzKeyTextList>();
    if (source.attribute(QStringLiteral("Type")).compare(QLatin1String("sdf"), Qt::CaseInsensitive) == 0)
        ParseKeyTextList(source.text(), QStringLiteral(";"), *values);
    else
        FillFromQuery(source.text(), field, *values);
    field->Values = std::move(values);
    return field->Values.get();
}

void TfrQzFiltro::FillEnumValues(QComboBox* list, TQzFilterField* field)
{
    list->clear();
    if (const TQzKeyTextList* values = FieldValues(field))
        for (const TQzKeyText& entry : *values)
            list->addItem(entry.Text, entry.Key);
    // Adding the first entry to an empty combo selects it. Without this line the user would seem
    // to have chosen that entry.
    list->setCurrentIndex(-1);
}

// ---- controls --------------------------------------------------------------------------------------------------

TQzFilterField* TfrQzFiltro::ChosenField() const
{
    if (cbField->currentIndex() < 0)
        return nullptr;
    return static_cast<TQzFilterField*>(cbField->currentData().value<void*>());
}

quint16 TfrQzFiltro::ChosenOperator() const
{
    // Zero can stand for no choice: a code gets into the list only when its high byte shares a bit
    // with the field's type, so a listed code is not zero.
    if (cbOperator->currentIndex() < 0)
        return 0;
    return static_cast<quint16>(cbOperator->currentData().toUInt());
}

void TfrQzFiltro::FillOperators(TQzFilterField* field)
{
    // One shared bit is enough: an operator with 6 in its high byte suits a type with 2 there,
    // since 6 & 2 is 2, but not a type with 1. Both value editors are hidden until an operator is
    // chosen.
    cbOperator->clear();
    if (field)
        for (const OperatorInfo& info : kOperators)
            if ((info.code >> 8) & (field->Type >> 8))
                cbOperator->addItem(QString::fromLatin1(info.name), info.code);
    cbOperator->setCurrentIndex(-1);
    cbValue->hide();
    deValue->hide();
}

void TfrQzFiltro::ShowValueControl()
{
    TQzFilterField* field = ChosenField();
    const quint16 op = ChosenOperator();
    cbValue->hide();
    deValue->hide();
    if (!field || op == 0 || QzFilterIsNullTest(op))
        return;
    if (field->Type == xftDateTime) {
        deValue->show();
        laValue->setBuddy(deValue);
        return;
    }
    // Three styles: pick from the list only, pick or type, and type only. cbValueEnter reads the
    // style later to decide whether the list has to be filled.
    if (field->Type == xftBoolean || field->Type == xftEnum)
        m_valueStyle = vsDropDownList;
    else if (field->Type == xftEnumFree)
        m_valueStyle = vsDropDown;
    else
        m_valueStyle = vsSimple;
    const bool editable = m_valueStyle != vsDropDownList;
    // Changed only when it differs, since a combo that becomes editable gets a new line edit. That
    // one has no event filter yet, so the shortcuts are claimed again.
    if (cbValue->isEditable() != editable) {
        cbValue->setEditable(editable);
        if (editable)
            cbValue->setInsertPolicy(QComboBox::NoInsert);
        ClaimShortcuts(cbValue);
    }
    // Removes entries left from an earlier field. In the other two styles the list is filled when
    // the combo gets the focus.
    if (m_valueStyle == vsSimple)
        cbValue->clear();
    cbValue->show();
    laValue->setBuddy(cbValue);
}

// A new field drops the operator chosen before: the list is rebuilt for the field's type with
// nothing selected, and the value stays hidden until an operator is picked.
void TfrQzFiltro::cbFieldChange()
{
    FillOperators(ChosenField());
}

void TfrQzFiltro::cbOperatorChange()
{
    ShowValueControl();
}

void TfrQzFiltro::cbValueEnter()
{
    TQzFilterField* field = ChosenField();
    // The list is filled only when the user comes to it, so no query runs for a value nobody
    // edits. A boolean passes without any source in the structure, because its two values are
    // fixed.
    if (m_valueStyle == vsSimple || !field || (field->Type != xftBoolean && !StructureHasSources()))
        return;
    const QString typed = cbValue->currentText();
    const int chosen = cbValue->currentIndex();
    FillEnumValues(cbValue, field);
    // What was chosen or typed stays.
    if (chosen >= 0 && chosen < cbValue->count())
        cbValue->setCurrentIndex(chosen);
    else if (cbValue->isEditable())
        cbValue->setEditText(typed);
}

void TfrQzFiltro::SetMode(int mode)
{
    // The one place that switches between browsing, adding and editing. Adding and browsing start
    // from empty controls; editing copies the selected node's condition into them. The tree itself
    // is not changed here.
    m_mode = mode;
    const bool editing = mode != fmBrowse;
    cbField->setEnabled(editing);
    cbOperator->setEnabled(editing);
    cbValue->setEnabled(editing);
    deValue->setEnabled(editing);
    // The tree is disabled while the controls are open, so the node selected at the start is still
    // the selected one when acConfirmExecute writes to it.
    pcFilter->setEnabled(!editing);
    if (mode == fmAdd || mode == fmBrowse) {
        cbField->setCurrentIndex(-1);
        cbOperator->setCurrentIndex(-1);
        cbValue->setCurrentIndex(-1);
        cbValue->setEditText(QString());
        cbValue->hide();
        deValue->hide();
    } else if (const TQzTreeField* condition = ConditionOf(SelectedNode())) {
        int fieldIndex = -1;
        // Compared by address: the items hold the same field pointers as the conditions.
        for (int i = 0; i < cbField->count() && fieldIndex < 0; ++i)
            if (cbField->itemData(i).value<void*>() == condition->Field)
                fieldIndex = i;
        cbField->setCurrentIndex(fieldIndex);
        // The operators have to be filled before the condition's own can be found among them.
        // Filling hides the value editors, so ShowValueControl comes after both.
        FillOperators(condition->Field);
        cbOperator->setCurrentIndex(cbOperator->findData(condition->Operator));
        ShowValueControl();
        if (condition->Field && condition->Field->Type == xftDateTime) {
            TDateTime date = EmptyDate;
            if (!VarIsEmptyOrNull(condition->Value)) {
                // The value may be text kept from a saved filter, and its conversion can throw;
                // the editor then starts with no date.
                try {
                    date = VarAsDateTime(condition->Value);
                } catch (const std::exception&) {
                    date = EmptyDate;
                }
            }
            deValue->SetDate(date);
        } else if (condition->Field && TakesKey(*condition->Field)) {
            FillEnumValues(cbValue, condition->Field);
            // The entry is found by key, not by text. When the source no longer has that key, an
            // editable combo shows the stored value itself and a fixed list shows no choice.
            const int index =
                VarIsEmptyOrNull(condition->Value) ? -1 : cbValue->findData(VarAsInteger(condition->Value));
            cbValue->setCurrentIndex(index);
            if (index < 0 && cbValue->isEditable())
                cbValue->setEditText(VarToStr(condition->Value));
        } else {
            cbValue->setEditText(VarToStr(condition->Value));
        }
        if (QzFilterIsNullTest(condition->Operator))
            cbValue->hide();
    }
    UpdateActions();
}

void TfrQzFiltro::UpdateActions()
{
    // The enabled state of every command is worked out here from the mode, the selected node and
    // m_groupsAllowed. It runs again just before a command does, so a new rule belongs here and
    // not in a handler.
    const bool browse = m_mode == fmBrowse;
    QTreeWidgetItem* node = SelectedNode();
    const bool condition = IsCondition(node);
    const bool group = node && !condition;
    // The first top-level group carries the whole filter: FilterSQLTo starts from it, so it cannot
    // be deleted.
    const bool first = node && node == RootNode();
    acAdd->setEnabled(browse);
    acDelete->setEnabled(browse && condition && node != tvFilter->topLevelItem(0));
    acEdit->setEnabled(browse && condition);
    acNewGroup->setEnabled(group && m_groupsAllowed);
    acDelGroup->setEnabled(group && !first && m_groupsAllowed);
    acConfirm->setEnabled(!browse);
    acCancel->setEnabled(!browse);
    acConditionAND->setEnabled(group);
    acConditionOR->setEnabled(group);
    acLoad->setEnabled(browse);
    acSave->setEnabled(browse);
}

void TfrQzFiltro::RunAction(QAction* action)
{
    UpdateActions();
    if (action->isEnabled())
        action->trigger();
}

void TfrQzFiltro::SetGroupsAllowed(bool allowed)
{
    m_groupsAllowed = allowed;
    acNewGroup->setVisible(allowed);
    acDelGroup->setVisible(allowed);
    obGroupSeparator->setVisible(allowed);
    miGroup->menuAction()->setVisible(allowed);
    pmGroupSeparator->setVisible(allowed);
    UpdateActions();
}

void TfrQzFiltro::pcFilterChange()
{
    // The text is made anew each time the page comes up, so changes in the tree need not be passed
    // on to it.
    if (pcFilter->ActivePage() == tsSource)
        meSource->setPlainText(GetFilterSQL());
}

// ---- nodes -----------------------------------------------------------------------------------------------------

bool TfrQzFiltro::IsCondition(const QTreeWidgetItem* item) { return ConditionOf(item) != nullptr; }

TQzTreeField* TfrQzFiltro::ConditionOf(const QTreeWidgetItem* item)
{
    // The cast accepts a null item and gives null, so ConditionOf and IsCondition can be asked
    // without a selection. For the same reason a false IsCondition does not prove a group: the
    // callers test the node as well.
    const auto* node = dynamic_cast<const TQzFilterNode*>(item);
    return node ? node->Condition.get() : nullptr;
}

QTreeWidgetItem* TfrQzFiltro::RootNode() const { return tvFilter->topLevelItem(0); }

QTreeWidgetItem* TfrQzFiltro::SelectedNode() const { return tvFilter->currentItem(); }

int TfrQzFiltro::NodeCount() const
{
    // Groups and conditions count alike, the root included. FilterSQLTo relies on that when it
    // takes 2 for a root with a single child.
    int count = 0;
    for (QTreeWidgetItemIterator it(tvFilter); *it; ++it)
        ++count;
    return count;
}

QTreeWidgetItem* TfrQzFiltro::AddGroupNode(QTreeWidgetItem* parent, const QString& text)
{
    auto* node = parent ? new TQzFilterNode(parent) : new TQzFilterNode(tvFilter);
    node->setText(0, text);
    if (parent)
        parent->setExpanded(true);
    return node;
}

// ---- actions ---------------------------------------------------------------------------------------------------

void TfrQzFiltro::acAddExecute()
{
    // Gives the new condition its place before the mode changes: it goes under the selected node,
    // and the tree can no longer be used once the controls are open.
    if (!SelectedNode()) {
        if (!RootNode())
            AddGroupNode(nullptr, QStringLiteral("AND"));
        tvFilter->setCurrentItem(RootNode());
    }
    SetMode(fmAdd);
    cbField->setFocus();
}

void TfrQzFiltro::acDeleteExecute()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!IsCondition(node))
        return;
    // The item takes itself out of the tree as it is destroyed, and its condition goes with it.
    delete node;
    UpdateActions();
}

void TfrQzFiltro::acEditExecute()
{
    SetMode(fmEdit);
    cbField->setFocus();
}

void TfrQzFiltro::acNewGroupExecute()
{
    QTreeWidgetItem* group = AddGroupNode(SelectedNode(), QStringLiteral("AND"));
    tvFilter->setCurrentItem(group);
    // A condition is started at once, because an empty inner group would be refused when the saved
    // filter is loaded. While a condition is already being added, the controls are left alone and
    // it goes into the new group on confirmation.
    if (m_mode == fmBrowse)
        RunAction(acAdd);
}

void TfrQzFiltro::acDelGroupExecute()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node || IsCondition(node))
        return;
    if (NodeCount() > 0 &&
        QzMessageDlg(QStringLiteral("L'operazione implica la cancellazione di tutte le condizioni che dipendono dal "
                                    "nodo selezionato. Vuoi comunque proseguire?"),
                     mtConfirmation, {mbYes, mbNo}, mbNo) != IDYES)
        return;
    // The groups and conditions below are deleted with the node, which is what the question above
    // warns of.
    delete node;
    UpdateActions();
}

bool TfrQzFiltro::TakeValue(TQzFilterField* field, quint16 op, QVariant& value)
{
    // False means that the user has already been told why; the caller only puts the focus back.
    // The null tests succeed with a null value.
    value = QVariant();
    if (QzFilterIsNullTest(op))
        return true;
    if (field->Type == xftDateTime) {
        const TDateTime date = deValue->GetDate();
        if (date == EmptyDate) {
            QzMessageDlg(QStringLiteral("Inserire una data."), mtWarning, {mbOK}, mbOK);
            return false;
        }
        // A text refused over an earlier date: the date shown is not the one the user gave.
        if (const QString refusal = deValue->Refusal(); !refusal.isEmpty()) {
            QzMessageDlg(refusal, mtWarning, {mbOK}, mbOK);
            return false;
        }
        // Stored as a date, while a date from a saved filter stays text. ConditionSQLTo,
        // ConditionText and WriteGroupXML take both through the same conversion.
        value = VarFromDateTime(date);
        return true;
    }
    if (TakesKey(*field)) {
        const int index = cbValue->currentIndex();
        // In an editable combo the current index can still point to an old entry after other text
        // was typed. Comparing the texts keeps the key of that entry from being taken.
        if (index < 0 || cbValue->itemText(index) != cbValue->currentText()) {
            // A key is needed: a typed text that is no entry of the list has none.
            QzMessageDlg(QStringLiteral("Scegliere un valore dall'elenco."), mtWarning, {mbOK}, mbOK);
            return false;
        }
        value = cbValue->itemData(index).toInt();
        return true;
    }
    const QString refusal = ValueRefusal(field, cbValue->currentText(), value);
    if (!refusal.isEmpty()) {
        QzMessageDlg(refusal.left(1).toUpper() + refusal.mid(1) + u'.', mtWarning, {mbOK}, mbOK);
        return false;
    }
    return true;
}

bool TfrQzFiltro::TakesKey(const TQzFilterField& field)
{
    // True where the stored value is the integer key of an entry and the shown text has to be
    // looked up. An enumeration whose key and list columns are the same stores what the user sees.
    return field.Type == xftBoolean || field.EnumKeyField != field.EnumListField;
}

QString TfrQzFiltro::ValueRefusal(TQzFilterField* field, const QString& text, QVariant& value)
{
    // An empty answer means accepted, with value set. A refusal is a clause without capital and
    // full stop: TakeValue makes it a sentence, and LoadFilterBytes puts it inside a longer one,
    // so both ways in follow the same rules.
    value = QVariant();
    QVariant number;
    const bool isNumber = NumberOf(text, number);
    const bool whole = isNumber && number.metaType().id() != QMetaType::Double;
    if (field->Type == xftDateTime) {
        // Kept as written: it is read as a date-time where one is needed, by this same conversion.
        TDateTime date = 0;
        if (!TryStrToDateTime(text, date))
            return QStringLiteral("il valore \"%1\" non è una data").arg(text);
        value = text;
        return {};
    }
    if (TakesKey(*field)) {
        // The key of an entry; a flag's are known, an enumeration's source may have changed since it was saved.
        const qint64 key = whole ? number.toLongLong() : 0;
        // Keys are held as int, so 3000000000 is whole yet no possible key. For a boolean the key
        // must also be one of its two values; for an enumeration any int passes.
        bool known = whole && key >= std::numeric_limits<int>::min() && key <= std::numeric_limits<int>::max();
        if (known && field->Type == xftBoolean) {
            const TQzKeyTextList* values = FieldValues(field);
            known = std::any_of(values->begin(), values->end(), [key](const TQzKeyText& e) { return e.Key == key; });
        }
        if (!known)
            return QStringLiteral("il valore \"%1\" non è una voce dell'elenco").arg(text);
        value = static_cast<int>(key);
        return {};
    }
    const bool numeric = field->Type == xftInteger || field->Type == xftReal ||
                         ((field->Type == xftEnum || field->Type == xftEnumFree) && !field->ListFieldIsText);
    if (numeric) {
        // A number the filter cannot hold (beyond 64 bits, or beyond a real) is named as such.
        const QString beyond = QStringLiteral("il valore \"%1\" è fuori dai limiti del campo").arg(text);
        const QString noNumber = QStringLiteral("il valore \"%1\" non è un numero").arg(text);
        // 99999999999999999999 is not whole in 64 bits, but it is written as a whole number, so
        // the message says it is out of range. 12,5 in an integer field is reported as no number.
        if (field->Type == xftInteger) {
            if (!whole)
                return WrittenAsWholeNumber(QStringView(text).trimmed()) ? beyond : noNumber;
        } else {
            ExactNumber exact;
            switch (ReadExactNumber(text, exact)) {
            case NumberReading::NoNumber: return noNumber;
            case NumberReading::Beyond: return beyond;
            case NumberReading::Read: break;
            }
        }
        // Kept as written: it is compared as the number written.
        value = text.trimmed();
        return {};
    }
    value = text;
    return {};
}

void TfrQzFiltro::acConfirmExecute()
{
    TQzFilterField* field = ChosenField();
    const quint16 op = ChosenOperator();
    // Nothing to add without a field and an operator.
    if (!field || op == 0)
        return;
    QTreeWidgetItem* node = SelectedNode();
    if (m_mode == fmEdit && !IsCondition(node))
        return;
    // Built aside: when the value is refused the node, the tree and the mode stay as they were,
    // and the user can go on typing.
    auto condition = std::make_unique<TQzTreeField>();
    condition->Field = field;
    condition->Operator = op;
    if (!TakeValue(field, op, condition->Value)) {
        if (field->Type == xftDateTime)
            deValue->setFocus();
        else
            cbValue->setFocus();
        return;
    }
    // Taken now, because the condition is moved into its node before the text is set.
    const QString text = ConditionText(*condition);
    if (m_mode == fmEdit) {
        static_cast<TQzFilterNode*>(node)->Condition = std::move(condition);
        node->setText(0, text);
    } else {
        // With a condition selected the new one becomes its sibling, at the end of the same group;
        // with a group selected it becomes that group's last child.
        QTreeWidgetItem* parent = nullptr;
        if (IsCondition(node))
            parent = node->parent();
        else if (node)
            parent = node;
        else
            parent = RootNode();
        TQzFilterNode* added = parent ? new TQzFilterNode(parent) : new TQzFilterNode(tvFilter);
        added->Condition = std::move(condition);
        added->setText(0, text);
        if (parent)
            parent->setExpanded(true);
    }
    cbValue->setEditText(QString());
    cbValue->setCurrentIndex(-1);
    // SetMode does not empty the date editor, so without this the next date condition would start
    // with the date just used.
    deValue->SetDate(EmptyDate);
    SetMode(fmBrowse);
    if (tvFilter->isVisible())
        tvFilter->setFocus();
}

void TfrQzFiltro::acCancelExecute()
{
    // Nothing has been written to the tree yet, so leaving the mode is all that cancelling takes.
    // It comes first because the tree is disabled while editing and could not take the focus.
    SetMode(fmBrowse);
    tvFilter->setFocus();
    cbValue->setEditText(QString());
    cbValue->setCurrentIndex(-1);
    deValue->SetDate(EmptyDate);
}

void TfrQzFiltro::acConditionExecute(const QString& text)
{
    // A group's text is its operator and not just a label: GroupSQL puts it into the statement and
    // WriteGroupXML into the file. It has to stay exactly AND or OR.
    if (QTreeWidgetItem* node = SelectedNode(); node && !IsCondition(node))
        node->setText(0, text);
}

void TfrQzFiltro::tvFilterDblClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (IsCondition(item))
        RunAction(acEdit);
    else
        RunAction(item->text(0) != QLatin1String("AND") ? acConditionAND : acConditionOR);
}

void TfrQzFiltro::acLoadExecute()
{
    QFileDialog dialog(this, QStringLiteral("Apri"), FilterFolder,
                       QStringLiteral("File Filtro (*.%1)").arg(QStringLiteral("flt")));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("flt"));
    if (ModalRuns::Run(&dialog) != 1 || dialog.selectedFiles().isEmpty())
        return;
    LoadFromFile(dialog.selectedFiles().constFirst());
}

void TfrQzFiltro::acSaveExecute()
{
    QFileDialog dialog(this, QStringLiteral("Salva"), FilterFolder,
                       QStringLiteral("File Filtro (*.%1)").arg(QStringLiteral("flt")));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's own question is switched off because the loop below asks it; otherwise the user
    // would have to answer twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("flt"));
    // Declining to replace a file brings the dialog back for another name. Only cancelling or a
    // save ends the loop.
    for (;;) {
        if (ModalRuns::Run(&dialog) != 1 || dialog.selectedFiles().isEmpty())
            return;
        const QString name = dialog.selectedFiles().constFirst();
        if (!QFileInfo::exists(name) ||
            QzMessageDlg(QStringLiteral("File %1 già presente. Sostituire?").arg(name), mtConfirmation,
                         {mbYes, mbNo}, mbNo) == IDYES) {
            SaveToFile(name);
            return;
        }
    }
}

// ---- SQL -------------------------------------------------------------------------------------------------------

QString TfrQzFiltro::OperatorFormat(quint16 code) const
{
    const OperatorInfo* info = FindOperator(code);
    return info ? QString::fromLatin1(info->format) : QString();
}

QString TfrQzFiltro::ConditionSQL(const TQzTreeField& condition) const { return ConditionSQLTo(condition, nullptr); }

QString TfrQzFiltro::ConditionRunSQL(const TQzTreeField& condition, TQzFilterParams& params) const
{
    return ConditionSQLTo(condition, &params);
}

QString TfrQzFiltro::ConditionSQLTo(const TQzTreeField& condition, TQzFilterParams* params) const
{
    // Without params the values are written as literals, for reading; with params each value
    // becomes a named parameter in that list. The parameter helper below must be called only in
    // the second case, as it uses the list unchecked.
    const TQzFilterField* field = condition.Field;
    const QString format = OperatorFormat(condition.Operator);
    if (!field)
        return {};
    if (QzFilterIsNullTest(condition.Operator))
        return FormatSQL(format, field->Field, QString());
    const QVariant& value = condition.Value;
    const auto parameter = [params](TFieldType type, const QVariant& v) {
        // Names are numbered from the size of the list: QZRPTFILTER_1, then QZRPTFILTER_2.
        // Conditions of one filter therefore have to share one list, or their names would repeat.
        params->append({FilterParamName(params->size() + 1), type, v});
        return u':' + params->constLast().Name;
    };
    QString valueText;
    if (field->Type == xftDateTime) {
        const TDateTime date = VarAsDateTime(value);
        valueText = params ? parameter(ftDateTime, VarFromDateTime(date))
                           : QuotedLiteral(FormatDateTime(m_dbConst->DateTimeFormat, date));
    } else {
        // Compared as text: string fields, and enumerations that store the text they show. An
        // enumeration with a key of its own is compared by number.
        const bool quoted = field->Type == xftString ||
                            ((field->Type == xftEnum || field->Type == xftEnumFree) && field->ListFieldIsText &&
                             field->EnumKeyField == field->EnumListField);
        QVariant number;
        ExactNumber exact;
        const bool whole = !quoted && NumberOf(value, number) && number.metaType().id() != QMetaType::Double;
        // Takes every readable number on a real field, also one written whole such as 5, and
        // numbers with decimals on other unquoted fields. Whole numbers on integer fields and the
        // LIKE operators go on to the plain handling below.
        if (!quoted && (field->Type == xftReal || !whole) && !RealRunOperator(condition.Operator).isEmpty() &&
            ReadExactNumber(VarToStr(value), exact) == NumberReading::Read) {
            if (!params)
                return FormatSQL(format, field->Field, NumberAsWritten(VarToStr(value)));
            const ColumnType column = DescribedColumn(field->Field);
            switch (column.Type) {
            case ColumnType::Binary:
                // The database compares a floating-point column with the double nearest the number.
                return FormatSQL(format, field->Field, parameter(ftFloat, exact.nearest));
            case ColumnType::Exact: {
                // Greater than 12.345 on a column of two decimals becomes greater than 12.34, with
                // the format taken from the returned operator. The bound travels as text, and 21
                // characters hold the longest one: a sign, 19 digits and the point.
                const auto [op, bound] = ExactBoundComparison(condition.Operator, exact, column.Scale);
                return FormatSQL(OperatorFormat(op), field->Field,
                                 QStringLiteral("CAST(CAST(%1 AS VARCHAR(21)) AS NUMERIC(18,%2))")
                                     .arg(parameter(ftString, bound))
                                     .arg(column.Scale));
            }
            case ColumnType::Unknown: break;
            }
            // Without a known type the statement itself has to find out, row by row, which
            // arithmetic the column follows.
            return RealRunSQL(field->Field, condition.Operator, exact, parameter);
        }
        if (!quoted && NumberOf(value, number)) {
            // The parameter's type follows from how the number was read: 5 goes as a 64-bit
            // integer, a number with decimals as a double.
            valueText = params ? parameter(number.metaType().id() == QMetaType::Double ? ftFloat : ftLargeint, number)
                               : NumberLiteral(number);
        } else {
            // A text, or what should be a number and is not: never written into the statement as it stands.
            const QString text = VarToStr(value);
            valueText = params ? parameter(ftString, text) : QuotedLiteral(text);
        }
    }
    return FormatSQL(format, field->Field, valueText);
}

void TfrQzFiltro::SetFilteredQuery(TCustomConnection* connection, const QString& commandText)
{
    // The known column types belong to one query on one connection. With the same pair they are
    // kept, so setting it again before each run does not describe the columns anew; with any
    // change they are all dropped.
    if (connection == m_filteredConnection && commandText == m_filteredQuery)
        return;
    m_filteredConnection = connection;
    m_filteredQuery = commandText;
    m_columnTypes.clear();
}

TfrQzFiltro::ColumnType TfrQzFiltro::DescribedColumn(const QString& expression) const
{
    if (!m_filteredConnection)
        return {};
    // Unknown results are found here as well, so an expression that could not be described is not
    // sent to the database again for each condition.
    if (const auto known = m_columnTypes.constFind(expression); known != m_columnTypes.constEnd())
        return *known;
    ColumnType type;
    const QString describe = ColumnTypeQuery(m_filteredQuery, expression);
    if (!describe.isEmpty()) {
        try {
            // The columns only; the query's own parameters are null, which no type depends on.
            TSQLClientDataSet query;
            query.SetDBConnection(m_filteredConnection);
            query.SetPacketRecords(0);
            query.SetCommandText(describe);
            CreateParamsFromMarkers(describe, query.Params());
            query.Open();
            // The query was written with a single column, so any other count means the answer is
            // not about the expression, and the type stays unknown.
            if (query.FieldDefs().Count() == 1) {
                const TFieldDef& def = query.FieldDefs()[0];
                switch (def.DataType) {
                case ftFloat: type.Type = ColumnType::Binary; break;
                case ftSmallint: case ftInteger: case ftLargeint: type.Type = ColumnType::Exact; break;
                case ftBCD:
                    // The bound is cast to NUMERIC(18, scale), which leaves room for scales 0 to
                    // 18 only. With any other scale the column stays unknown and gets the form
                    // that suits both kinds of column.
                    if (def.Size >= 0 && def.Size <= 18) {
                        type.Type = ColumnType::Exact;
                        type.Scale = def.Size;
                    }
                    break;
                default: break;
                }
            }
        } catch (const std::exception&) {
            // Not described: compared by the column's own arithmetic.
        }
    }
    m_columnTypes.insert(expression, type);
    return type;
}

QString TfrQzFiltro::ConditionText(const TQzTreeField& condition)
{
    const QString name = QzFilterOperatorName(condition.Operator);
    if (name.isEmpty() || !condition.Field)
        return {};
    QString text = condition.Field->Caption + u' ' + name;
    if (QzFilterIsNullTest(condition.Operator))
        return text;
    const TQzFilterField* field = condition.Field;
    QString value = VarToStr(condition.Value);
    if (field->Type == xftEnum || field->Type == xftEnumFree || field->Type == xftBoolean) {
        // The list may come from a query, run at the first condition on the field and kept
        // afterwards. A key that is no longer in it is shown as the bare value.
        if (const TQzKeyTextList* values = FieldValues(condition.Field)) {
            QVariant key;
            if (NumberOf(condition.Value, key) && key.metaType().id() != QMetaType::Double)
                for (const TQzKeyText& entry : *values)
                    if (entry.Key == key.toLongLong()) {
                        value = entry.Text;
                        break;
                    }
        }
    } else if (field->Type == xftDateTime) {
        try {
            value = FormatDateTime(FormatSettings().ShortDateFormat, VarAsDateTime(condition.Value));
        } catch (const std::exception&) {
            // The value as it stands.
        }
    }
    return text + u' ' + value;
}

QString TfrQzFiltro::GroupSQL(QTreeWidgetItem* group, TQzFilterParams* params)
{
    // Walks depth first, so parameters are appended in the order the conditions stand in the text.
    // An error in an inner group passes straight up through all levels.
    const int count = group->childCount();
    if (count == 0)
        return {};
    // AND and OR need two sides. The group is selected before the error goes out, so the user sees
    // which one is meant; a filter of one condition directly under the root does not come this
    // way.
    if (count == 1) {
        tvFilter->setCurrentItem(group);
        throw EQzError(QStringLiteral("Condizione errata!"));
    }
    const QString op = group->text(0);
    QString result;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = group->child(i);
        const TQzTreeField* condition = ConditionOf(child);
        const QString sql = condition ? ConditionSQLTo(*condition, params) : GroupSQL(child, params);
        // Each part gets its own parentheses, so an OR inside an AND keeps its meaning: (A = 1)
        // AND ((B = 2) OR (B = 3)).
        result += u'(' + sql + QStringLiteral(") ");
        if (i < count - 1)
            result += op + u' ';
    }
    return result.trimmed();
}

QString TfrQzFiltro::FilterSQLTo(TQzFilterParams* params)
{
    QTreeWidgetItem* root = RootNode();
    if (!root)
        return {};
    // Two nodes are the root and one child, the only case where a group may hold a single
    // condition: it is written without operator and parentheses. The root alone gives an empty
    // text, meaning no filter.
    const int nodes = NodeCount();
    if (nodes == 2) {
        const TQzTreeField* condition = ConditionOf(root->child(0));
        return condition ? ConditionSQLTo(*condition, params) : QString();
    }
    if (nodes > 2)
        return GroupSQL(root, params);
    return {};
}

QString TfrQzFiltro::GetFilterSQL() { return FilterSQLTo(nullptr); }

QString TfrQzFiltro::GetFilterRunSQL(TQzFilterParams& params) { return FilterSQLTo(&params); }

// ---- saved filters ---------------------------------------------------------------------------------------------

namespace {

// Groups within groups that a saved filter may hold: more than anyone builds by hand, few enough for every step
// that walks the tree (the SQL, the writer) to stay shallow.
constexpr int kMaxFilterDepth = 64;
// Conditions and groups of one saved filter: a filter is a handful of them; a file of more is not one.
constexpr int kMaxFilterNodes = 10000;

// Why a saved filter is refused, with the line of the element.
struct FilterRefusal {
    qint64 line = 0;
    QString item;
    QString reason;
};

QString ElementOf(const QXmlStreamReader& xml, const QString& key)
{
    // Names the element in a refusal as the user finds it in the file, with the one attribute that
    // tells it apart from its neighbours, if it has that attribute.
    QString item = u'<' + xml.name().toString();
    if (!key.isEmpty() && xml.attributes().hasAttribute(key))
        item += u' ' + key + QStringLiteral("=\"") + xml.attributes().value(key).toString() + u'"';
    return item + u'>';
}

// The operator code of an item: decimal digits naming one of the operators.
bool ParseOperatorCode(QStringView text, quint16& code)
{
    // Five digits reach 99999, enough for the largest 16-bit code, 65535, and too few to overflow
    // the sum below. The range is checked before the cast, which would otherwise fold a larger
    // number onto a valid code.
    if (text.isEmpty() || text.size() > 5)
        return false;
    uint value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + static_cast<uint>(c.unicode() - u'0');
    }
    if (value > 0xFFFF || !FindOperator(static_cast<quint16>(value)))
        return false;
    code = static_cast<quint16>(value);
    return true;
}

}  // namespace

void TfrQzFiltro::WriteGroupXML(QXmlStreamWriter& xml, QTreeWidgetItem* group) const
{
    // Attributes in one order, so that an unchanged filter is written with the same bytes every time.
    xml.writeStartElement(QStringLiteral("Condition"));
    xml.writeAttribute(QStringLiteral("Operator"), group->text(0));
    for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem* child = group->child(i);
        const TQzTreeField* condition = ConditionOf(child);
        if (!condition) {
            WriteGroupXML(xml, child);
            continue;
        }
        // Dates from the editor and dates kept as text from a file both leave through
        // DateTimeToStr, so the same date is written alike whichever way it came in.
        QString value = VarToStr(condition->Value);
        if (condition->Field && condition->Field->Type == xftDateTime && !VarIsEmptyOrNull(condition->Value)) {
            try {
                value = DateTimeToStr(VarAsDateTime(condition->Value));
            } catch (const std::exception&) {
                // Kept as it stands.
            }
        }
        xml.writeEmptyElement(QStringLiteral("Item"));
        xml.writeAttribute(QStringLiteral("StructItemId"), condition->Field ? condition->Field->Code : QString());
        xml.writeAttribute(QStringLiteral("Operator"), QString::number(condition->Operator));
        xml.writeAttribute(QStringLiteral("Value"), value);
    }
    xml.writeEndElement();
}

QString TfrQzFiltro::GetFilterXML() const
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartElement(QStringLiteral("SavedFilter"));
    xml.writeAttribute(QStringLiteral("GUID"), StructureGUID());
    for (int i = 0; i < tvFilter->topLevelItemCount(); ++i)
        WriteGroupXML(xml, tvFilter->topLevelItem(i));
    // Closes the root element, which was left open for the groups.
    xml.writeEndDocument();
    // The root is the first thing of the text: readers take the GUID from the first node.
    if (text.startsWith(u'\n'))
        text.remove(0, 1);
    return text;
}

void TfrQzFiltro::SaveToStream(QIODevice& stream) const
{
    // A buffer or a file is emptied first, so a shorter filter does not keep the tail of a longer
    // one. Any other device is written from where it stands.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto* file = qobject_cast<QFile*>(&stream)) {
        file->resize(0);
        file->seek(0);
    }
    stream.write(GetFilterXML().toUtf8());
}

void TfrQzFiltro::SaveToFile(const QString& fileName) const
{
    QString error;
    // The writer's message names the file and the system's reason.
    if (!Files::AtomicWrite(fileName, GetFilterXML().toUtf8(), &error))
        throw EFCreateError(error);
}

void TfrQzFiltro::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    LoadFromStream(file);
}

void TfrQzFiltro::LoadFromStream(QIODevice& stream) { LoadFilterBytes(stream.readAll(), tvFilter); }

void TfrQzFiltro::LoadFilterXML(const QDomDocument& document, QTreeWidget* tree)
{
    // Turned back into text so that a parsed document passes the same checks and limits as a file,
    // with line numbers for its messages.
    LoadFilterBytes(document.toByteArray(), tree);
}

void TfrQzFiltro::LoadFilterBytes(const QByteArray& bytes, QTreeWidget* tree)
{
    QXmlStreamReader xml(bytes);
    const auto parseError = [&xml] {
        return EQzError(QStringLiteral("Filtro non valido (riga %1): %2").arg(xml.lineNumber()).arg(xml.errorString()));
    };
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (xml.hasError() || !xml.isStartElement())
        throw parseError();
    // Checked before the contents: a filter made for another structure would otherwise fail later,
    // at the first unknown field code, with a message that does not tell the real cause.
    const QString found = xml.attributes().value(QStringLiteral("GUID")).toString();
    if (found != StructureGUID())
        throw EQzError(QStringLiteral("Il filtro che si sta cercando di caricare non e' compatibile con la struttura "
                                      "che si sta utilizzando.\r\nTrovato \"%1\", atteso \"%2\"")
                           .arg(found, StructureGUID()));
    // The whole file is read into nodes of its own; the tree changes only when every element is sound.
    std::unique_ptr<QTreeWidgetItem> top;
    FilterRefusal refusal;
    // Notes the reason and gives back false, so a check can end the reading in one statement. A
    // negative line stands for the reader's present position.
    const auto refuse = [&](const QString& item, const QString& reason, qint64 line = -1) {
        refusal = {line < 0 ? xml.lineNumber() : line, item, reason};
        return false;
    };
    const auto read = [&]() -> bool {
        if (xml.name() != QLatin1String("SavedFilter"))
            return refuse(ElementOf(xml, {}), QStringLiteral("elemento principale diverso da <SavedFilter>"));
        struct Open {
            QTreeWidgetItem* group;
            qint64 line;
            QString item;
        };
        // Holds the groups that are open, the innermost last. The reading is a loop and not a
        // recursion, so the depth of the file does not use up the stack; the line and the text are
        // kept for a refusal at the group's end.
        std::vector<Open> open;
        int nodes = 0;
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (++nodes > kMaxFilterNodes)
                    return refuse(ElementOf(xml, {}),
                                  QStringLiteral("il filtro ha più di %1 condizioni e gruppi").arg(kMaxFilterNodes));
                const QStringView name = xml.name();
                const QString op = xml.attributes().value(QStringLiteral("Operator")).toString();
                if (name.compare(QLatin1String("condition"), Qt::CaseInsensitive) == 0) {
                    const QString item = ElementOf(xml, QStringLiteral("Operator"));
                    // Exact capitals are required, because the text becomes the node's text and
                    // goes into the SQL as it stands.
                    if (op != QLatin1String("AND") && op != QLatin1String("OR"))
                        return refuse(item, QStringLiteral("un gruppo è AND oppure OR"));
                    // With 64 groups open the next one is refused, so 64 levels pass and the 65th
                    // does not.
                    if (static_cast<int>(open.size()) >= kMaxFilterDepth)
                        return refuse(item, QStringLiteral("gruppi annidati oltre %1 livelli").arg(kMaxFilterDepth));
                    QTreeWidgetItem* group = nullptr;
                    if (!open.empty()) {
                        // Attached to its parent at once, so top owns all nodes read so far and
                        // any refusal or exception frees them together.
                        group = new TQzFilterNode(open.back().group);
                    } else if (!top) {
                        top = std::make_unique<TQzFilterNode>();
                        group = top.get();
                    } else {
                        return refuse(item, QStringLiteral("un filtro ha un solo gruppo principale"));
                    }
                    group->setText(0, op);
                    open.push_back({group, xml.lineNumber(), item});
                    continue;
                }
                const QString id = xml.attributes().value(QStringLiteral("StructItemId")).toString();
                const QString item = ElementOf(xml, QStringLiteral("StructItemId"));
                if (name.compare(QLatin1String("item"), Qt::CaseInsensitive) != 0)
                    return refuse(item, QStringLiteral("elemento sconosciuto"));
                if (open.empty())
                    return refuse(item, QStringLiteral("condizione fuori da un gruppo"));
                // Two checks for two messages: a code that is nowhere in the structure, and one
                // that is there but not among the fields. The first ignores case, the second does
                // not.
                if (!StructureHasCode(id))
                    return refuse(item, QStringLiteral("Codice FilterField non trovato: ") + id);
                TQzFilterField* field = FindField(id);
                if (!field)
                    return refuse(item,
                                  QStringLiteral("Codice FilterField non trovato tra le voci descrittive dei campi: ") + id);
                quint16 code = 0;
                if (!ParseOperatorCode(op, code))
                    return refuse(item, QStringLiteral("operatore \"%1\" sconosciuto").arg(op));
                // The same test by which FillOperators builds its list, so a file cannot hold a
                // pair that the window would not offer.
                if (((code >> 8) & (field->Type >> 8)) == 0)
                    return refuse(item, QStringLiteral("l'operatore \"%1\" non si applica al campo \"%2\"")
                                            .arg(QzFilterOperatorName(code), field->Caption));
                auto condition = std::make_unique<TQzTreeField>();
                condition->Field = field;
                condition->Operator = code;
                const QString value = xml.attributes().value(QStringLiteral("Value")).toString();
                condition->Value = value;
                // The value as the window's editor would take it; the null tests have none to check.
                if (!QzFilterIsNullTest(code)) {
                    // Checks and converts in one step: a key becomes an int, a number or a date
                    // stays as its trimmed or written text. The plain text set above remains only
                    // for the null tests.
                    const QString refusal = ValueRefusal(field, value, condition->Value);
                    if (!refusal.isEmpty())
                        return refuse(item, refusal);
                }
                auto* node = new TQzFilterNode(open.back().group);
                node->setText(0, ConditionText(*condition));
                node->Condition = std::move(condition);
                // What an item holds inside is nothing of the filter's.
                xml.skipCurrentElement();
                continue;
            }
            case QXmlStreamReader::EndElement:
                // Items have consumed their own ends, so an end element met here belongs to a
                // group, or to the root when no group is open.
                if (open.empty())
                    continue;  // the end of the root
                // Only the main group may stand empty (a new filter): an empty group inside gives no condition.
                if (open.size() > 1 && open.back().group->childCount() == 0)
                    return refuse(open.back().item, QStringLiteral("gruppo vuoto"), open.back().line);
                open.pop_back();
                continue;
            default:
                continue;
            }
        }
        if (!top)
            return refuse(QStringLiteral("<SavedFilter>"), QStringLiteral("nessun gruppo di condizioni"), 1);
        return true;
    };
    const bool taken = read();
    // An error in the XML comes before a refusal: the loop also stops at broken text, and the
    // refusal, or even a success, would then only be a result of the cut.
    if (xml.hasError())
        throw parseError();
    if (!taken)
        throw EQzError(QStringLiteral("Il filtro non può essere caricato: riga %1, elemento %2: %3.")
                           .arg(refusal.line)
                           .arg(refusal.item, refusal.reason));
    // Up to here the old filter is untouched. The controls are closed first, so that nothing in
    // them still refers to a node about to go.
    SetMode(fmBrowse);
    tree->clear();
    // The tree takes over the nodes, so the owning pointer lets go of them here; otherwise they
    // would be freed twice.
    tree->addTopLevelItem(top.release());
    tree->expandAll();
    UpdateActions();
}

bool TfrQzFiltro::StructureHasCode(const QString& id) const
{
    // Looks through the children of every list, value sources included, and ignores case. A hit
    // therefore proves only that the code occurs in the structure, not that FindField will find a
    // field for it.
    const QDomElement structureRoot = m_structure->documentElement();
    for (QDomElement list = structureRoot.firstChildElement(); !list.isNull(); list = list.nextSiblingElement())
        for (QDomElement f = list.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
            if (f.attribute(QStringLiteral("Code")).compare(id, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

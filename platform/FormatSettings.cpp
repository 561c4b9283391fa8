/*
 * Turns numbers, dates and times into text and back under the separators, names and patterns of a
 * TFormatSettings. Numbers are first rounded to decimal digits by ToDecimal and then laid out,
 * either in a fixed style or by a pattern split into sections. Date patterns are read once into
 * steps, which are walked for each value. A TDateTime counts days from 1899-12-30 with the time as
 * fraction, and ToStamp splits it for the decoding functions. In parsing, the Try functions return
 * false on bad text, the StrTo functions throw EConvertError, and the Def functions give a
 * fallback.
 */
#include "platform/FormatSettings.h"

#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettingsChange.h"
#include "platform/HexDigit.h"
#include "platform/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

// ---- settings --------------------------------------------------------------------------------------------------

TFormatSettings TFormatSettings::Italian()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u';';
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.CurrencyString = QStringLiteral("€");
    // Positive amounts read "€ 5,00" and, with 9 on the next line, negative ones "-€ 5,00";
    // ApplyCurrencyFormat writes both through its default branches.
    fs.CurrencyFormat = 2;
    fs.NegCurrFormat = 9;
    fs.CurrencyDecimals = 2;
    fs.LongMonthNames = {QStringLiteral("gennaio"), QStringLiteral("febbraio"), QStringLiteral("marzo"),
                         QStringLiteral("aprile"),  QStringLiteral("maggio"),   QStringLiteral("giugno"),
                         QStringLiteral("luglio"),  QStringLiteral("agosto"),   QStringLiteral("settembre"),
                         QStringLiteral("ottobre"), QStringLiteral("novembre"), QStringLiteral("dicembre")};
    fs.ShortMonthNames = {QStringLiteral("gen"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
                          QStringLiteral("mag"), QStringLiteral("giu"), QStringLiteral("lug"), QStringLiteral("ago"),
                          QStringLiteral("set"), QStringLiteral("ott"), QStringLiteral("nov"), QStringLiteral("dic")};
    // Sunday comes first, because the names are indexed by DayOfWeek - 1 and DayOfWeek gives 1 for
    // Sunday.
    fs.LongDayNames = {QStringLiteral("domenica"),  QStringLiteral("lunedì"),  QStringLiteral("martedì"),
                       QStringLiteral("mercoledì"), QStringLiteral("giovedì"), QStringLiteral("venerdì"),
                       QStringLiteral("sabato")};
    fs.ShortDayNames = {QStringLiteral("dom"), QStringLiteral("lun"), QStringLiteral("mar"), QStringLiteral("mer"),
                        QStringLiteral("gio"), QStringLiteral("ven"), QStringLiteral("sab")};
    // Places two-digit years: they fall in the hundred years that begin 50 years before the
    // current one (see ScanDate).
    fs.TwoDigitYearCenturyWindow = 50;
    return fs;
}

TFormatSettings& FormatSettings()
{
    // Built on first use and handed out by reference, so a change made through it is seen by every
    // later caller that reads these settings.
    static TFormatSettings settings = TFormatSettings::Italian();
    return settings;
}

void ResetFormatSettings()
{
    // Assigns into the same object, so references taken earlier stay valid. The notice goes out
    // afterwards, so that listeners read the new values.
    FormatSettings() = TFormatSettings::Italian();
    NotifyFormatSettingsChanged();
}

QString GetLocaleInfo(int lcType)
{
    // The Italian locale as Windows reports it (its own pattern letters: MM for months, HH for 24-hour clock).
    static const char* const longDays[7] = {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato",
                                            "domenica"};
    static const char* const shortDays[7] = {"lun", "mar", "mer", "gio", "ven", "sab", "dom"};
    // A fresh Italian set, not FormatSettings(): changes made to the shared settings do not show
    // in these answers.
    const TFormatSettings it = TFormatSettings::Italian();
    // The name constants run in consecutive blocks, so the offset from the first is the index. The
    // local day tables start on Monday as the constants do, while LongDayNames starts on Sunday
    // and would be one day off.
    if (lcType >= LOCALE_SDAYNAME1 && lcType < LOCALE_SDAYNAME1 + 7)
        return QString::fromUtf8(longDays[lcType - LOCALE_SDAYNAME1]);
    if (lcType >= LOCALE_SABBREVDAYNAME1 && lcType < LOCALE_SABBREVDAYNAME1 + 7)
        return QString::fromUtf8(shortDays[lcType - LOCALE_SABBREVDAYNAME1]);
    if (lcType >= LOCALE_SMONTHNAME1 && lcType < LOCALE_SMONTHNAME1 + 12)
        return it.LongMonthNames[lcType - LOCALE_SMONTHNAME1];
    if (lcType >= LOCALE_SABBREVMONTHNAME1 && lcType < LOCALE_SABBREVMONTHNAME1 + 12)
        return it.ShortMonthNames[lcType - LOCALE_SABBREVMONTHNAME1];
    switch (lcType) {
    case LOCALE_SLIST: return QStringLiteral(";");
    case LOCALE_SDECIMAL: return QStringLiteral(",");
    case LOCALE_STHOUSAND: return QStringLiteral(".");
    case LOCALE_SGROUPING: return QStringLiteral("3;0");
    case LOCALE_IDIGITS: return QStringLiteral("2");
    case LOCALE_ILZERO: return QStringLiteral("1");
    case LOCALE_SCURRENCY: return QStringLiteral("€");
    case LOCALE_SINTLSYMBOL: return QStringLiteral("EUR");
    case LOCALE_SMONDECIMALSEP: return QStringLiteral(",");
    case LOCALE_SMONTHOUSANDSEP: return QStringLiteral(".");
    case LOCALE_ICURRDIGITS: return QStringLiteral("2");
    case LOCALE_ICURRENCY: return QStringLiteral("2");
    case LOCALE_INEGCURR: return QStringLiteral("9");
    case LOCALE_SDATE: return QStringLiteral("/");
    case LOCALE_STIME: return QStringLiteral(":");
    case LOCALE_SSHORTDATE: return QStringLiteral("dd/MM/yyyy");
    case LOCALE_SLONGDATE: return QStringLiteral("dddd d MMMM yyyy");
    case LOCALE_IDATE: return QStringLiteral("1");
    case LOCALE_ILDATE: return QStringLiteral("1");
    case LOCALE_ITIME: return QStringLiteral("1");
    case LOCALE_ICENTURY: return QStringLiteral("1");
    case LOCALE_ITLZERO: return QStringLiteral("1");
    case LOCALE_IDAYLZERO: return QStringLiteral("1");
    case LOCALE_IMONLZERO: return QStringLiteral("1");
    case LOCALE_S1159: return it.TimeAMString;
    case LOCALE_S2359: return it.TimePMString;
    case LOCALE_STIMEFORMAT: return QStringLiteral("HH:mm:ss");
    case LOCALE_IFIRSTDAYOFWEEK: return QStringLiteral("0");
    default: return {};
    }
}

// ---- decimal expansion -----------------------------------------------------------------------------------------

namespace {

constexpr int kMaxPrecision = 18;  // digits of the class library's extended decimal expansion
// Large enough that exponent + decimals exceeds any precision, even for the smallest double
// (exponent -323), so precision alone limits the digits.
constexpr int kNoDecimalLimit = 9999;

// A value rounded to decimal digits: 0.d1d2...dn x 10^exponent; count 0 means zero. The value is taken on its
// exact 18-digit decimal expansion and then rounded half away from zero, as the class library does.
struct Decimal {
    char digits[kMaxPrecision + 2] = {};
    int count = 0;
    // 12.5 is digits "125" with exponent 2; 0.05 is digit "5" with exponent -1; 100 is digit "1"
    // with exponent 3, since trailing zeros are not kept.
    int exponent = 0;
    // Stays false when the value is zero or rounds to zero, so that no "-0,00" is written.
    bool negative = false;
    bool nan = false;
    bool inf = false;
    bool IsZero() const { return count == 0 && !nan && !inf; }
};

// 10^0 to 10^19, the last power of ten that fits 64 bits.
constexpr quint64 kPow10[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                               100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
                               10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                               100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};

// The kMaxPrecision digits of a magnitude's exact expansion, rounded half to even as std::to_chars rounds them,
// and the power of ten of the first, in integers: the values reports show, from 0.01 to 10^18, without the cost of
// a general conversion. False for any other magnitude.
bool ExpansionDigits(double magnitude, char* digits, int& exp10)
{
    static_assert(kMaxPrecision == 18);
    // Written as a negation so that NaN is refused as well.
    if (!(magnitude >= 0.01 && magnitude < 1e18))
        return false;
    // A normal double: magnitude = m * 2^e2 with the implicit leading bit in m.
    quint64 bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // The 52 stored bits with the implicit one in front: m is a whole number of 53 bits. The
    // exponent below is unbiased by 1023 and lowered by 52 more, because m is taken as whole; the
    // sign bit is 0 here, so the shift leaves the exponent field alone.
    const quint64 m = (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
    const int e2 = static_cast<int>(bits >> 52) - 1075;
    int p = static_cast<int>(std::floor(std::log10(magnitude)));
    // The estimate of the first digit's place may be one off near a power of ten: the digit count tells.
    for (int tries = 0; tries < 3; ++tries) {
        // Scaling by 10^k moves the first digit to the 18th place from the right. For 12.5, p is 1
        // and k is 16, and n becomes 125000000000000000, which has 18 digits.
        const int k = kMaxPrecision - 1 - p;
        // The smallest magnitude, 0.01, has p = -2 and needs k = 19, the last entry of the table.
        // An estimate one lower would pass the end, and the caller then takes the general
        // conversion.
        if (k < 0 || k >= static_cast<int>(std::size(kPow10)))
            return false;
        __extension__ typedef unsigned __int128 U128;
        U128 n = static_cast<U128>(m) * kPow10[k];  // below 2^117
        if (e2 >= 0) {
            n <<= e2;  // e2 is at most 7 below 10^18
        } else {
            const int shift = -e2;  // at most 60 from 0.01 up
            // The bits under the binary point decide the rounding: above half goes up, exactly
            // half goes to the even neighbour.
            const U128 rest = n & ((static_cast<U128>(1) << shift) - 1);
            const U128 half = static_cast<U128>(1) << (shift - 1);
            n >>= shift;
            if (rest > half || (rest == half && (n & 1)))
                ++n;
        }
        // Nineteen digits, either because the estimate was low or because rounding carried up to
        // 10^18: the first digit stands one place higher, and the scaling is done again from m
        // rather than on the rounded n.
        if (n >= kPow10[kMaxPrecision]) {
            ++p;
            continue;
        }
        if (n < kPow10[kMaxPrecision - 1]) {
            --p;
            continue;
        }
        // The texts "00" to "99" one after the other, built at compile time, so that the loop
        // below writes two digits per division: nine rounds for eighteen digits.
        static constexpr auto pairs = [] {
            std::array<char, 200> t{};
            for (int i = 0; i < 100; ++i) {
                t[2 * i] = static_cast<char>('0' + i / 10);
                t[2 * i + 1] = static_cast<char>('0' + i % 10);
            }
            return t;
        }();
        // n is below 10^18 here and fits 64 bits, where division is cheaper than on 128.
        quint64 q = static_cast<quint64>(n);
        for (int i = kMaxPrecision - 2; i >= 0; i -= 2) {
            const auto r = static_cast<size_t>(q % 100) * 2;
            q /= 100;
            digits[i] = pairs[r];
            digits[i + 1] = pairs[r + 1];
        }
        exp10 = p;
        return true;
    }
    return false;
}

// `decimals` limits the digits after the decimal point, `precision` the significant digits.
Decimal ToDecimal(double value, int precision, int decimals)
{
    // Works in three steps: 18 digits of the magnitude, a cut at the wanted place with rounding on
    // the first dropped digit, and removal of trailing zeros. The default-constructed d means zero
    // and is returned wherever nothing is left.
    Decimal d;
    if (std::isnan(value)) {
        d.nan = true;
        return d;
    }
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        d.inf = true;
        d.negative = negative;
        return d;
    }
    if (value == 0)
        return d;
    // At least one digit and at most the 18 that the buffer holds.
    precision = std::clamp(precision, 1, kMaxPrecision);

    char digits[kMaxPrecision];
    int exp10 = 0;
    // Outside the range of the integer path, to_chars writes "d.ddd...e±xx" with 17 decimals. The
    // digits are then the first character and those after the point, which is why the copy starts
    // at buf + 2.
    if (!ExpansionDigits(std::fabs(value), digits, exp10)) {
        char buf[48];
        const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                       kMaxPrecision - 1);
        *res.ptr = '\0';
        digits[0] = buf[0];
        std::memcpy(digits + 1, buf + 2, kMaxPrecision - 1);
        const char* e = std::strchr(buf, 'e');
        // from_chars does not accept a plus sign, so it is stepped over.
        std::from_chars(e[1] == '+' ? e + 2 : e + 1, res.ptr, exp10);
    }
    // The scientific form has one digit before the point and Decimal has none, hence one more.
    int exponent = exp10 + 1;

    // Counts the digits that survive. 12.345 at two decimals has exponent 2 and keeps 4: the next
    // digit is 5, so it becomes 12.35. 1.005 is stored as 1.00499999999999989..., its fourth digit
    // is 4, and it becomes 1.00. The sum is made in 64 bits.
    const int keep = std::min<qint64>(precision, static_cast<qint64>(exponent) + decimals);
    // The value lies more than one place below the last one kept, so it is zero: 0.004 at one
    // decimal has exponent -2 and keep -1. With keep 0 it can still round up: 0.06 at one decimal
    // becomes 0.1.
    if (keep < 0)
        return d;
    bool carry = keep < kMaxPrecision && digits[keep] >= '5';
    int n = keep;
    if (carry) {
        int i = keep - 1;
        // Nines turn to zeros as the carry passes to the left; the trimming below takes those
        // zeros away again.
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[i];
        } else {
            // 9.99 -> 10.0 (or a lone half rounding up to one unit of the last kept place)
            digits[0] = '1';
            n = 1;
            ++exponent;
        }
    }
    while (n > 0 && digits[n - 1] == '0')
        --n;
    if (n == 0)
        return d;
    std::memcpy(d.digits, digits, n);
    d.count = n;
    d.exponent = exponent;
    d.negative = negative;
    return d;
}

QChar Digit(const Decimal& d, int index)
{
    // Places before the first and after the last stored digit read as zero, so callers can walk
    // past both ends without a test of their own.
    return index >= 0 && index < d.count ? QChar::fromLatin1(d.digits[index]) : QChar(u'0');
}

void AppendExponent(QString& out, int exponent, bool plus, int minDigits)
{
    if (exponent < 0)
        out += u'-';
    else if (plus)
        out += u'+';
    // The zeros go between the sign and the digits: exponent -5 with minDigits 3 gives "-005".
    const QString text = QString::number(std::abs(exponent));
    for (int i = static_cast<int>(text.size()); i < minDigits; ++i)
        out += u'0';
    out += text;
}

// Integer part (with thousands separators when asked) and exactly `decimals` decimals.
void AppendFixed(QString& out, const Decimal& d, int decimals, bool thousands, const TFormatSettings& fs)
{
    // A value below 1 has an exponent of 0 or less and no integer digits; it gets a single 0
    // before the separator.
    const int intDigits = std::max(d.exponent, 0);
    if (intDigits == 0) {
        out += u'0';
    } else {
        for (int i = 0; i < intDigits; ++i) {
            out += Digit(d, i);
            // Digits still to come before the decimal separator. A separator follows when they
            // make full groups of three, as in 1.234.567.
            const int left = intDigits - 1 - i;
            if (thousands && left > 0 && left % 3 == 0)
                out += fs.ThousandSeparator;
        }
    }
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        // Decimal k is digit exponent + k. For 0.05 the exponent is -1: index -1 gives 0 and index
        // 0 gives 5. Places past the last digit are filled with zeros.
        for (int k = 0; k < decimals; ++k)
            out += Digit(d, d.exponent + k);
    }
}

QString SpecialText(const Decimal& d)
{
    if (d.nan)
        return QStringLiteral("NAN");
    return d.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString GeneralText(double value, int precision, int expDigits, const TFormatSettings& fs)
{
    // Clamped here too, because the choice of notation below compares the exponent with it.
    precision = std::clamp(precision, 1, kMaxPrecision);
    const Decimal d = ToDecimal(value, precision, kNoDecimalLimit);
    if (d.nan || d.inf)
        return SpecialText(d);
    if (d.IsZero())
        return QStringLiteral("0");
    QString out;
    if (d.negative)
        out += u'-';
    // Precision 15 shows 10^14 (exponent 15) in full and 10^15 (exponent 16) as "1E15". On the
    // small side 0.0001 (exponent -3) stays fixed and 0.00001 (exponent -4) becomes "1E-5".
    if (d.exponent > precision || d.exponent < -3) {
        out += QChar::fromLatin1(d.digits[0]);
        if (d.count > 1) {
            out += fs.DecimalSeparator;
            for (int i = 1; i < d.count; ++i)
                out += QChar::fromLatin1(d.digits[i]);
        }
        out += u'E';
        AppendExponent(out, d.exponent - 1, false, std::clamp(expDigits, 0, 4));
    } else {
        // As many decimals as there are digits left after the integer part: 12.5 has 3 digits and
        // exponent 2, so one. The result has no padding zeros.
        AppendFixed(out, d, std::max(d.count - d.exponent, 0), false, fs);
    }
    return out;
}

QString ApplyCurrencyFormat(const QString& number, bool negative, const TFormatSettings& fs)
{
    // The number comes without a sign; for a negative amount NegCurrFormat places the minus or the
    // brackets. Values that have no case take the default layouts, among them the Italian 2 and 9.
    const QString& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 0: return c + number;
        case 1: return number + c;
        case 3: return number + u' ' + c;
        default: return c + u' ' + number;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return u'(' + c + number + u')';
    case 1: return u'-' + c + number;
    case 2: return c + u'-' + number;
    case 3: return c + number + u'-';
    case 4: return u'(' + number + c + u')';
    case 5: return u'-' + number + c;
    case 6: return number + u'-' + c;
    case 7: return number + c + u'-';
    case 8: return u'-' + number + u' ' + c;
    case 10: return number + u' ' + c + u'-';
    case 11: return c + u' ' + number + u'-';
    case 12: return c + u' ' + u'-' + number;
    case 13: return number + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + number + u')';
    case 15: return u'(' + number + u' ' + c + u')';
    default: return u'-' + c + u' ' + number;
    }
}

}  // namespace

// ---- numbers ---------------------------------------------------------------------------------------------------

QString FloatToStr(double value, const TFormatSettings& fs)
{
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 reads "0,3" under
    // Italian settings.
    return GeneralText(value, 15, 0, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    // The meaning of digits depends on the format: the least number of exponent digits for
    // ffGeneral and ffExponent, the number of decimals for the others.
    precision = std::clamp(precision, 1, kMaxPrecision);
    switch (format) {
    case ffGeneral:
        return GeneralText(value, precision, digits, fs);
    case ffExponent: {
        const Decimal d = ToDecimal(value, precision, kNoDecimalLimit);
        if (d.nan || d.inf)
            return SpecialText(d);
        QString out;
        if (d.negative)
            out += u'-';
        out += Digit(d, 0);
        if (precision > 1) {
            // Writes precision digits in full, zeros included, unlike ffGeneral. 1234.5 with
            // precision 4 and digits 3 reads "1,235E+003".
            out += fs.DecimalSeparator;
            for (int i = 1; i < precision; ++i)
                out += Digit(d, i);
        }
        out += u'E';
        // Zero has no exponent of its own; without the test it would show -1.
        AppendExponent(out, d.IsZero() ? 0 : d.exponent - 1, true, std::clamp(digits, 0, 4));
        return out;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, kMaxPrecision);
        const Decimal d = ToDecimal(value, precision, digits);
        if (d.nan || d.inf)
            return SpecialText(d);
        // 10^20 at precision 18 has exponent 21 and comes out as "1E20" rather than with places
        // filled by invented zeros.
        if (d.exponent > precision)  // more integer digits than the precision holds: scientific instead
            return GeneralText(value, precision, 0, fs);
        QString number;
        if (format == ffFixed && d.negative)
            number += u'-';
        AppendFixed(number, d, digits, format != ffFixed, fs);
        if (format == ffNumber && d.negative)
            number.prepend(u'-');
        // The sign goes along separately, since the currency layout decides where it stands.
        if (format == ffCurrency)
            return ApplyCurrencyFormat(number, d.negative, fs);
        return number;
    }
    }
    return {};
}

QString DecimalToCurrencyText(const QString& decimal, int digits, const TFormatSettings& fs)
{
    // Rounds on the decimal text itself, so no binary fraction comes in between: "1.005" at two
    // digits gives 1,01, where a double would give 1,00. A text that is no plain decimal number is
    // returned as it came.
    digits = std::clamp(digits, 0, kMaxPrecision);
    QStringView text = QStringView(decimal).trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    // Whole and fractional digits, the fraction cut to `digits` after rounding on the next one.
    QString whole, fraction;
    bool point = false;
    for (QChar c : text) {
        // One point is accepted, written "." or as the settings' separator. A second one, as in
        // "1.234,5", makes the text no number here, and it goes back unchanged.
        if (c >= u'0' && c <= u'9')
            (point ? fraction : whole) += c;
        else if (!point && (c == u'.' || c == fs.DecimalSeparator))
            point = true;
        else
            return decimal;
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return decimal;
    // The first dropped digit alone decides, which is rounding half away from zero on the
    // magnitude.
    const bool up = fraction.size() > digits && fraction[digits] >= u'5';
    // Whole part and decimals run together without a point, the decimals padded to digits places:
    // "5" at two digits becomes "500".
    QString number = (whole.isEmpty() ? QStringLiteral("0") : whole) + fraction.left(digits).leftJustified(digits, u'0');
    if (up) {
        qsizetype i = number.size() - 1;
        for (; i >= 0 && number[i] == u'9'; --i)
            number[i] = u'0';
        // Every digit was a 9: "999" has become "000" and needs a 1 in front. The integer length
        // is taken after this, so the extra digit is counted.
        if (i < 0)
            number.prepend(u'1');
        else
            number[i] = QChar(number[i].unicode() + 1);
    }
    qsizetype intDigits = number.size() - digits;
    qsizetype lead = 0;
    // Drops leading zeros but keeps one integer digit: "007.5" becomes 7,50 and "0.5" keeps its 0.
    while (lead < intDigits - 1 && number[lead] == u'0')
        ++lead;
    number.remove(0, lead);
    intDigits -= lead;
    // An amount that rounded to nothing is shown without a sign: "-0.001" at two digits is not
    // negative.
    const bool zero = std::all_of(number.begin(), number.end(), [](QChar c) { return c == u'0'; });
    QString out;
    for (qsizetype i = 0; i < intDigits; ++i) {
        out += number[i];
        const qsizetype left = intDigits - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += fs.ThousandSeparator;
    }
    if (digits > 0)
        out += fs.DecimalSeparator + number.mid(intDigits);
    return ApplyCurrencyFormat(out, negative && !zero, fs);
}

namespace {

// One section of a FormatFloat pattern, as the class library scans it.
using FloatSection = TFloatPattern::Section;

bool IsQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Start and end of every section (at most three; anything after the third ';' is ignored).
int SplitSections(const QString& f, FloatSection* sections)
{
    // Cuts the pattern at the semicolons that stand outside quotes and returns the number of
    // sections, at least one even for an empty pattern. The sections hold positions in f, not
    // copies of its text.
    const int n = static_cast<int>(f.size());
    int count = 0;
    int start = 0;
    int i = 0;
    while (i < n) {
        const QChar c = f[i];
        if (IsQuote(c)) {
            ++i;
            // A quote ends at the same character that began it; one left open runs to the end of
            // the pattern.
            while (i < n && f[i] != c)
                ++i;
            if (i < n)
                ++i;
        } else if (c == u';') {
            sections[count].begin = start;
            sections[count].end = i;
            if (++count == 3)
                return count;
            start = ++i;
        } else {
            ++i;
        }
    }
    sections[count].begin = start;
    sections[count].end = n;
    return count + 1;
}

void ScanSection(const QString& f, FloatSection& s)
{
    // Counts the digit places and notes where the separator and the outermost zeros stand among
    // them. FloatWriter needs these figures before its first digit, because the first place has to
    // take the surplus integer digits.
    int decimalIndex = -1;
    // Larger than any digit count in use: with no "0" in the section firstDigit comes out as 0 and
    // no leading zeros are forced.
    int firstZero = 32767;
    int afterLastZero = 0;
    int i = s.begin;
    while (i < s.end) {
        const QChar c = f[i];
        if (c == u',') {
            s.thousands = true;
            ++i;
        } else if (c == u'.') {
            // The first point fixes the separator's place; later ones are ignored.
            if (decimalIndex < 0)
                decimalIndex = s.digitCount;
            ++i;
        } else if (IsQuote(c)) {
            // A plain section has nothing but digit places, points and commas, and FloatWriter
            // takes a short path for it. Quoted text, an exponent or another character ends that.
            s.plain = false;
            ++i;
            while (i < s.end && f[i] != c)
                ++i;
            if (i < s.end)
                ++i;
        } else if (c == u'e' || c == u'E') {
            s.plain = false;
            ++i;
            // Without a sign behind it the letter is literal text and the section is not
            // scientific.
            if (i < s.end && (f[i] == u'+' || f[i] == u'-')) {
                s.scientific = true;
                ++i;
                while (i < s.end && f[i] == u'0')
                    ++i;
            }
        } else if (c == u'#') {
            ++s.digitCount;
            ++i;
        } else if (c == u'0') {
            firstZero = std::min(firstZero, s.digitCount);
            ++s.digitCount;
            afterLastZero = s.digitCount;
            ++i;
        } else {
            s.plain = false;
            ++i;
        }
    }
    // Places are now measured from the separator. "#,##0.00" has 6 places, the separator after 4,
    // its first zero at index 3 and its last zero as the sixth: firstDigit is 4 - 3 = 1 and
    // lastDigit is 4 - 6 = -2, so one integer digit and two decimals are written even when they
    // are zero.
    s.decimalIndex = decimalIndex < 0 ? s.digitCount : decimalIndex;
    s.lastDigit = std::min(s.decimalIndex - afterLastZero, 0);
    s.firstDigit = std::max(s.decimalIndex - firstZero, 0);
}

}  // namespace

// Named, not anonymous: a class that other files see holds one.
namespace FormatSettingsTypes {

// The text of one value, gathered in room of its own on the stack (taken from the heap only by a long text):
// a character costs a store.
class TextOut {
public:
    // Not copyable, because the three pointers may point into the object's own m_local and a copy
    // would write into the original.
    TextOut() = default;
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    void Put(QChar c)
    {
        if (m_at == m_end)
            Grow(1);
        *m_at++ = c.unicode();
    }
    // Two characters at once: the digits of a number below 100.
    void Put(char16_t first, char16_t second)
    {
        if (m_end - m_at < 2)
            Grow(2);
        m_at[0] = first;
        m_at[1] = second;
        m_at += 2;
    }
    void Put(QStringView text) { append(text.data(), text.size()); }
    TextOut& operator+=(QChar c)
    {
        Put(c);
        return *this;
    }
    TextOut& operator+=(QStringView text)
    {
        Put(text);
        return *this;
    }
    TextOut& operator+=(const QString& text)
    {
        Put(QStringView(text));
        return *this;
    }
    void append(const QChar* chars, qsizetype n)
    {
        // Room is made for the whole piece at once, so the copy is a single memcpy.
        if (m_end - m_at < n)
            Grow(n);
        std::memcpy(m_at, chars, static_cast<size_t>(n) * sizeof(char16_t));
        m_at += n;
    }
    qsizetype Size() const { return m_at - m_begin; }
    QString Take() const { return QString(reinterpret_cast<const QChar*>(m_begin), Size()); }
    // The text into `into`, in its own room when no one else holds it and the room suffices.
    void TakeInto(QString& into) const
    {
        const qsizetype n = Size();
        // A string shared with another holder must not be written through, so it is replaced.
        // Otherwise its buffer is used again, which spares an allocation when one string receives
        // value after value.
        if (n == 0 || !into.isDetached()) {
            into = Take();
            return;
        }
        if (into.size() != n)
            into.resize(n);
        std::memcpy(static_cast<void*>(into.data()), m_begin, static_cast<size_t>(n) * sizeof(char16_t));
    }

private:
    void Grow(qsizetype count);

    // Enough for usual numbers and dates, so that they need no heap block.
    char16_t m_local[96];
    std::unique_ptr<char16_t[]> m_heap;
    char16_t* m_begin = m_local;
    char16_t* m_at = m_local;
    char16_t* m_end = m_local + std::size(m_local);
};

void TextOut::Grow(qsizetype count)
{
    const qsizetype used = Size();
    // Doubles the room, or goes straight to the size needed when a single long piece is larger
    // than that.
    const qsizetype size = std::max<qsizetype>((m_end - m_begin) * 2, used + count);
    auto heap = std::make_unique<char16_t[]>(static_cast<size_t>(size));
    // Copied before m_heap is replaced: m_begin may point into the old block, which the assignment
    // frees.
    std::memcpy(heap.get(), m_begin, static_cast<size_t>(used) * sizeof(char16_t));
    m_heap = std::move(heap);
    m_begin = m_heap.get();
    m_at = m_begin + used;
    m_end = m_begin + size;
}

}  // namespace FormatSettingsTypes

namespace {

using FormatSettingsTypes::TextOut;

void AppendExponent(TextOut& out, int exponent, bool plus, int minDigits)
{
    QString text;
    AppendExponent(text, exponent, plus, minDigits);
    out.Put(text);
}

// Writes one value through one section. The digits come from the Decimal in order, the section
// says where places and literal texts stand, and m_place tells when a separator is due. An object
// serves for a single Run, since its counters are used up.
class FloatWriter {
public:
    FloatWriter(const QString& f, const FloatSection& s, Decimal& d, const TFormatSettings& fs, TextOut& out)
        : m_f(f), m_s(s), m_d(d), m_fs(fs), m_out(out)
    {
    }

    void Run(bool minus)
    {
        if (minus)
            m_out.Put(u'-');
        int exponent = m_d.exponent;
        // The mantissa takes as many integer digits as the section has places before its
        // separator, and the exponent makes up the rest. 1234.5 through "0.00E+00" has exponent 4
        // and one integer place, so 3 is left: "1,23E+03".
        if (m_s.scientific) {
            m_place = m_s.decimalIndex;
            m_delta = 0;
            exponent = m_d.IsZero() ? 0 : m_d.exponent - m_s.decimalIndex;
        } else {
            // Integer digits of the value against integer places of the section. 1234 through "0"
            // gives 3 digits too many, which the first place writes along with its own; 5 through
            // "000" gives -2, and two places write zeros before the 5.
            m_delta = m_d.exponent - m_s.decimalIndex;
            m_place = m_delta > 0 ? m_d.exponent : m_s.decimalIndex;
        }
        if (m_s.plain) {
            // Only digit places: each takes its digit, the separators follow from the places.
            for (int k = 0; k < m_s.digitCount; ++k)
                PutFmtDigit();
            return;
        }
        const QChar* f = m_f.constData();
        int i = m_s.begin;
        while (i < m_s.end) {
            const QChar c = f[i];
            if (c == u'#' || c == u'0') {
                PutFmtDigit();
                ++i;
            } else if (c == u'.' || c == u',') {
                // Points and commas write nothing here; WriteDigit puts the separators where the
                // count of places asks for them.
                ++i;
            } else if (IsQuote(c)) {
                ++i;
                while (i < m_s.end && f[i] != c)
                    m_out.Put(f[i++]);
                ++i;
            } else if ((c == u'e' || c == u'E') && i + 1 < m_s.end && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
                const bool plus = f[i + 1] == u'+';
                i += 2;
                int zeros = 0;
                // The zeros after the sign set the least number of exponent digits, four at most.
                while (i < m_s.end && f[i] == u'0') {
                    ++i;
                    zeros = std::min(zeros + 1, 4);
                }
                if (m_s.scientific) {
                    m_out.Put(c);
                    AppendExponent(m_out, exponent, plus, zeros);
                }
            } else {
                m_out.Put(c);
                ++i;
            }
        }
    }

private:
    void WriteDigit(QChar digit)
    {
        // The integer places are used up, so the decimal separator goes before this digit. It is
        // written together with a decimal, and a value without decimals under "0.##" therefore
        // ends without one.
        if (m_place == 0) {
            m_out.Put(m_fs.DecimalSeparator);
            m_out.Put(digit);
            --m_place;
        } else {
            m_out.Put(digit);
            --m_place;
            // m_place has been lowered already and says how many integer digits are still to come.
            if (m_s.thousands && m_place > 1 && m_place % 3 == 0)
                m_out.Put(m_fs.ThousandSeparator);
        }
    }

    void AddDigit()
    {
        // Stored digits first. After them, places at or beyond lastDigit are skipped and the
        // others get a zero: 5 reads "5,00" under "0.00" and "5" under "0.##".
        if (m_next < m_d.count)
            WriteDigit(QChar::fromLatin1(m_d.digits[m_next++]));
        else if (m_place <= m_s.lastDigit)
            --m_place;
        else
            WriteDigit(u'0');
    }

    void PutFmtDigit()
    {
        // The value has fewer integer digits than the section has places. A place at or below
        // firstDigit writes a leading zero, one further left writes nothing, as "#" asks.
        if (m_delta < 0) {
            ++m_delta;
            if (m_place <= m_s.firstDigit)
                WriteDigit(u'0');
            else
                --m_place;
        } else {
            // Digits that have no place of their own are written at the first one, so a large
            // number is never cut by a short pattern.
            while (m_delta > 0) {
                AddDigit();
                --m_delta;
            }
            AddDigit();
        }
    }

    const QString& m_f;
    const FloatSection& m_s;
    Decimal& m_d;
    const TFormatSettings& m_fs;
    TextOut& m_out;
    // Integer digits still to come; 0 just before the decimal separator, negative among the
    // decimals.
    int m_place = 0;
    // Surplus (positive) or lack (negative) of integer digits; brought to 0 by the first places.
    int m_delta = 0;
    // Index of the next stored digit.
    int m_next = 0;
};

}  // namespace

TFloatPattern::TFloatPattern(const QString& format) : m_format(format)
{
    m_count = SplitSections(m_format, m_sections);
    // Every section scanned now: which one a value takes depends on the value.
    for (int k = 0; k < m_count; ++k)
        if (!m_sections[k].Empty())
            ScanSection(m_format, m_sections[k]);
}

QString TFloatPattern::Format(double value, const TFormatSettings& fs) const
{
    QString text;
    Format(value, fs, text);
    return text;
}

void TFloatPattern::Format(double value, const TFormatSettings& fs, QString& into) const
{
    // Sections stand for positive, negative and zero values in this order. A section that is
    // missing or empty hands its values to the first, and so does NaN.
    int index = value > 0 ? 0 : value < 0 ? 1 : 2;
    if (std::isnan(value))
        index = 0;
    if (index >= m_count || m_sections[index].Empty())
        index = 0;
    // An empty first section means no pattern for the value: it is written as FloatToStr does.
    if (m_sections[0].Empty() && index == 0) {
        into = GeneralText(value, 15, 0, fs);
        return;
    }
    const FloatSection* s = &m_sections[index];

    // A scientific section limits the significant digits, another one the decimals: "#,##0.00" has
    // 6 places, 4 of them before the separator, so 2 decimals.
    Decimal d = s->scientific ? ToDecimal(value, std::max(s->digitCount, 1), kNoDecimalLimit)
                              : ToDecimal(value, kMaxPrecision, s->digitCount - s->decimalIndex);
    if (d.nan || d.inf) {
        into = SpecialText(d);
        return;
    }
    // The section was chosen by the sign before rounding. -0.001 through "0.00;(0.00)" rounds to
    // zero and would read "(0,00)"; it moves to the first section and reads "0,00".
    if (d.IsZero() && value != 0 && index != 2) {
        // Rounded to zero: shown as zero, by the zero section when there is one, without a sign.
        index = m_count > 2 && !m_sections[2].Empty() ? 2 : 0;
        if (m_sections[index].Empty()) {
            into = QStringLiteral("0");
            return;
        }
        s = &m_sections[index];
    }
    TextOut out;
    // A minus is added only in the first section. A negative section brings its own sign or
    // brackets as literal text.
    FloatWriter(m_format, *s, d, fs, out).Run(index == 0 && d.negative);
    out.TakeInto(into);
}

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs)
{
    // Splits and scans the pattern on each call; for many values under one pattern, a
    // TFloatPattern kept by the caller does that work once.
    return TFloatPattern(format).Format(value, fs);
}

namespace {

// Rewrites the text into plain ASCII with a "." and lets from_chars convert it. Blanks at both
// ends are allowed; thousands separators are not, so "1.234,5" is refused under Italian settings.
// value is stored only on success.
bool ScanFloat(const QString& text, double& value, QChar decimalSeparator)
{
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    std::string ascii;
    ascii.reserve(n + 2);
    // from_chars knows a minus but no plus, so the plus is dropped here.
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii += '-';
        ++i;
    }
    // Counts digits on both sides of the separator: ",5" and "5," are numbers, a separator alone
    // is not.
    int mantissaDigits = 0;
    int firstSignificant = std::numeric_limits<int>::min();  // index of the first non-zero digit
    int intDigits = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        if (firstSignificant == std::numeric_limits<int>::min() && text[i] != u'0')
            firstSignificant = intDigits;
        ascii += static_cast<char>(text[i].unicode());
        ++mantissaDigits;
        ++intDigits;
        ++i;
    }
    if (i < n && text[i] == decimalSeparator) {
        ascii += '.';
        ++i;
        int place = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            if (firstSignificant == std::numeric_limits<int>::min() && text[i] != u'0')
                firstSignificant = intDigits + place;
            ascii += static_cast<char>(text[i].unicode());
            ++mantissaDigits;
            ++place;
            ++i;
        }
    }
    if (mantissaDigits == 0)
        return false;
    int exp = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negExp = text[i] == u'-';
            ++i;
        }
        int expDigits = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            // The cap keeps a long row of exponent digits from overflowing int; 100000 is already
            // far beyond the range of a double.
            exp = std::min(exp * 10 + (text[i].unicode() - '0'), 100000);
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return false;
        if (negExp)
            exp = -exp;
        ascii += 'e';
        ascii += std::to_string(exp);
    }
    while (i < n && text[i] == u' ')
        ++i;
    if (i != n)
        return false;
    double v = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // from_chars does not say here whether the value was too large or too small, so the power of
    // ten of the first non-zero digit tells. "1e400" gives 1 - 1 - 0 + 400, which is not negative,
    // and is refused. "0,001e-400" gives 1 - 1 - 3 - 400 = -403 and becomes zero, with its sign
    // kept.
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range: too small becomes zero, too large is refused.
        if (firstSignificant == std::numeric_limits<int>::min() || intDigits - 1 - firstSignificant + exp < 0) {
            value = ascii[0] == '-' ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || std::isinf(v))
        return false;
    value = v;
    return true;
}

// Gives texts such as "'abc' is not a valid integer value". The noreturn mark tells the compiler
// that callers do not go on after it.
[[noreturn]] void ThrowInvalid(const char* what, const QString& text)
{
    throw EConvertError(u'\'' + text + QStringLiteral("' is not a valid ") + QLatin1String(what));
}

// Val of the class library: blanks before, sign, decimal or hexadecimal ("$", "0x", "x"), nothing after.
// Hexadecimal values may use the whole unsigned width and wrap into the sign.
bool ScanInt(const QString& text, qint64& value, int bits)
{
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    const quint64 unsignedMax = bits == 64 ? std::numeric_limits<quint64>::max() : 0xFFFFFFFFull;
    // Two's complement reaches one further below zero: at 32 bits "-2147483648" is accepted and
    // "2147483648" is not.
    const quint64 limit = hex ? unsignedMax : (negative ? (1ull << (bits - 1)) : (1ull << (bits - 1)) - 1);
    const quint64 base = hex ? 16 : 10;
    quint64 u = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const int v = DigitValue(text[i].unicode(), hex);
        if (v < 0)
            return false;
        // Tested before multiplying, so u itself cannot overflow. With limit 2147483647 and u =
        // 214748364 a next digit of 7 passes, since (2147483647 - 7) / 10 = 214748364; with 8 the
        // quotient is 214748363 and the text is refused.
        if (u > (limit - v) / base)
            return false;
        u = u * base + v;
        ++digits;
    }
    // Refuses an empty text, a lone sign and a prefix with nothing behind it.
    if (digits == 0)
        return false;
    // Carries bit 31 into the upper half: "$FFFFFFFF" becomes -1, as a 32-bit variable would hold
    // it.
    if (bits == 32 && hex)
        u = static_cast<quint64>(static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(u))));
    // Negated while unsigned, because the magnitude 2^63 has no positive qint64.
    value = negative ? static_cast<qint64>(0 - u) : static_cast<qint64>(u);
    return true;
}

}  // namespace

// On failure value keeps what it held; the same is true of TryStrToInt and TryStrToInt64.
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs)
{
    return ScanFloat(text, value, fs.DecimalSeparator);
}

double StrToFloat(const QString& text, const TFormatSettings& fs)
{
    double value = 0;
    if (!ScanFloat(text, value, fs.DecimalSeparator))
        ThrowInvalid("floating point value", text);
    return value;
}

double StrToFloatDef(const QString& text, double def, const TFormatSettings& fs)
{
    double value = 0;
    return ScanFloat(text, value, fs.DecimalSeparator) ? value : def;
}

bool TryStrToInt(const QString& text, int& value)
{
    qint64 v = 0;
    if (!ScanInt(text, v, 32))
        return false;
    // Nothing is lost in the cast: ScanInt has kept the value within 32 signed bits.
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const QString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        ThrowInvalid("integer value", text);
    return value;
}

int StrToIntDef(const QString& text, int def)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : def;
}

bool TryStrToInt64(const QString& text, qint64& value)
{
    return ScanInt(text, value, 64);
}

qint64 StrToInt64(const QString& text)
{
    qint64 value = 0;
    if (!ScanInt(text, value, 64))
        ThrowInvalid("integer value", text);
    return value;
}

qint64 StrToInt64Def(const QString& text, qint64 def)
{
    qint64 value = 0;
    return ScanInt(text, value, 64) ? value : def;
}

qint64 Round(double value)
{
    // The default rounding mode rounds halves to even.
    return static_cast<qint64>(std::nearbyint(value));
}

qint64 Trunc(double value)
{
    // Drops the fraction towards zero, -1.7 giving -1, where Round gives -2.
    return static_cast<qint64>(std::trunc(value));
}

// ---- Format ----------------------------------------------------------------------------------------------------

namespace {

// Tells Format whether the argument is an integer and whether it has 64 bits; the width decides
// later how a negative number looks under %u and %x.
bool IntegerArg(const QVariant& v, qint64& value, bool& wide)
{
    wide = false;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UShort:
    case QMetaType::UChar:
        value = v.toInt();
        return true;
    case QMetaType::UInt:
        // Taken as the signed number with the same bits: 4294967295 becomes -1 and reads "-1"
        // under %d, while %u masks it back to 4294967295.
        value = static_cast<qint32>(v.toUInt());
        return true;
    case QMetaType::Long:
    case QMetaType::LongLong:
        wide = true;
        value = v.toLongLong();
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        wide = true;
        value = static_cast<qint64>(v.toULongLong());
        return true;
    default:
        return false;
    }
}

bool FloatArg(const QVariant& v, double& value)
{
    const int type = VarType(v);
    switch (type) {
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
        value = VarAsFloat(v);
        return true;
    default: {
        // Integers are accepted for the floating types too, so %f with 5 gives "5,00" under
        // Italian settings.
        qint64 i = 0;
        bool wide = false;
        if (!IntegerArg(v, i, wide))
            return false;
        value = static_cast<double>(i);
        return true;
    }
    }
}

// A text, or any single value as a Variant argument would give it.
bool StringArg(const QVariant& v, QString& value)
{
    const int type = VarType(v);
    // Arrays and nested variants have no single text and count as a wrong argument.
    if ((type & varArray) != 0 || type == varVariant)
        return false;
    value = VarToStr(v);
    return true;
}

}  // namespace

QString Format(const QString& format, const QVariantList& args, const TFormatSettings& fs)
{
    // One error for a broken pattern, a missing argument and an argument of the wrong type.
    const auto fail = [&format]() {
        throw EConvertError(QStringLiteral("Format '") + format +
                            QStringLiteral("' invalid or incompatible with argument"));
    };
    const int n = static_cast<int>(format.size());
    QString out;
    out.reserve(n + 16);
    // Index of the argument the next specifier takes. An explicit index such as "%1:d" sets it,
    // and later specifiers go on from there.
    int next = 0;
    int i = 0;
    const auto readNumber = [&](int& value) {
        bool any = false;
        value = 0;
        while (i < n && format[i] >= u'0' && format[i] <= u'9') {
            // Widths, precisions and indexes stop at 1 << 20, so a long row of digits cannot
            // overflow int.
            value = std::min(value * 10 + (format[i].unicode() - '0'), 1 << 20);
            ++i;
            any = true;
        }
        return any;
    };
    while (i < n) {
        const QChar c = format[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i >= n)
            fail();
        if (format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        bool left = false;
        int width = -1;
        int prec = -1;
        int number = 0;
        // A number right after the percent sign is an argument index if a colon follows and a
        // width if not. "%1:-8s" takes argument 1, aligned left in 8 places; in "%8s" the same
        // spot holds the width.
        if (readNumber(number)) {
            if (i < n && format[i] == u':') {
                next = number;
                ++i;
                if (i < n && format[i] == u'-') {
                    left = true;
                    ++i;
                }
                if (readNumber(number))
                    width = number;
            } else {
                width = number;
            }
        } else {
            if (i < n && format[i] == u'-') {
                left = true;
                ++i;
            }
            if (readNumber(number))
                width = number;
        }
        if (i < n && format[i] == u'.') {
            ++i;
            // A point without digits means precision 0, since readNumber sets the value to 0
            // before it reads; -1 is left only when there is no point.
            readNumber(prec);
        }
        // Catches a pattern that ends inside a specifier and a specifier without an argument,
        // before either is read.
        if (i >= n || next >= args.size())
            fail();
        const QVariant& arg = args[next++];
        const char16_t type = format[i++].toUpper().unicode();
        QString text;
        switch (type) {
        case u'D':
        case u'U':
        case u'X': {
            qint64 v = 0;
            bool wide = false;
            if (!IntegerArg(arg, v, wide))
                fail();
            // Under U and X the bits are shown as unsigned, so a minus can occur with D alone. The
            // magnitude is again negated while unsigned, for the lowest qint64.
            const bool negative = type == u'D' && v < 0;
            quint64 u = negative ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
            // A 32-bit argument was widened with its sign. Without the mask -1 under %x would show
            // sixteen F's instead of eight.
            if (type != u'D' && !wide)
                u &= 0xFFFFFFFFull;
            text = type == u'X' ? QString::number(u, 16).toUpper() : QString::number(u);
            // For integers the precision is the least number of digits, and the sign goes on after
            // the zeros: "%.4d" with -5 gives "-0005".
            if (prec > static_cast<int>(text.size()))
                text.prepend(QString(prec - text.size(), u'0'));
            if (negative)
                text.prepend(u'-');
            break;
        }
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M': {
            double v = 0;
            if (!FloatArg(arg, v))
                fail();
            // E and G take the precision as significant digits, 15 by default, and write at least
            // 3 exponent digits; F, N and M take it as decimals. 10^20 under %g reads "1E020".
            if (type == u'E')
                text = FloatToStrF(v, ffExponent, prec < 0 ? 15 : prec, 3, fs);
            else if (type == u'G')
                text = FloatToStrF(v, ffGeneral, prec < 0 ? 15 : prec, 3, fs);
            else if (type == u'F')
                text = FloatToStrF(v, ffFixed, kMaxPrecision, prec < 0 ? 2 : prec, fs);
            else if (type == u'N')
                text = FloatToStrF(v, ffNumber, kMaxPrecision, prec < 0 ? 2 : prec, fs);
            else
                text = FloatToStrF(v, ffCurrency, kMaxPrecision, prec < 0 ? fs.CurrencyDecimals : prec, fs);
            break;
        }
        case u'S':
            if (!StringArg(arg, text))
                fail();
            // For texts the precision is the greatest length, and the end is cut off.
            if (prec >= 0 && prec < text.size())
                text.truncate(prec);
            break;
        default:
            fail();
        }
        // The width only pads; a longer text is written whole.
        if (width > text.size()) {
            const QString pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

// ---- dates and times -------------------------------------------------------------------------------------------

namespace {

constexpr qint64 kMSecsPerDay = 86400000;
constexpr qint64 kJulianDayOfZero = 2415019;  // 1899-12-30
constexpr qint64 kMinDay = -693593;           // 0001-01-01
constexpr qint64 kMaxDay = 2958465;           // 9999-12-31

const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Whole days and milliseconds of the day: the value is rounded to the millisecond in extended precision, and the
// fraction is the time of day whatever the sign (-1.25 is the day before 1899-12-30 at 06:00).
struct Stamp {
    // May be negative, while msec lies in 0..86399999. Days between -1 and 0 do not exist apart:
    // -0.25 and 0.25 both give day 0 at 06:00.
    qint64 days = 0;
    qint64 msec = 0;
};

Stamp ToStamp(TDateTime value)
{
    Stamp s;
    // NaN, infinities and values beyond the 64-bit range give the zero stamp, which is 1899-12-30
    // at midnight, and keep llrint within what it can return.
    if (!std::isfinite(value))
        return s;
    const long double scaled = static_cast<long double>(value) * kMSecsPerDay;
    if (std::fabs(scaled) > 9.0e18L)
        return s;
    const qint64 total = std::llrint(scaled);
    // Split on the magnitude, the sign given back to the days alone. -1.25 is -108000000 ms;
    // 108000000 is 1 day and 21600000 ms, so day -1 at 06:00.
    const qint64 magnitude = total < 0 ? -total : total;
    s.days = magnitude / kMSecsPerDay;
    s.msec = magnitude % kMSecsPerDay;
    if (total < 0)
        s.days = -s.days;
    return s;
}

TDateTime FromParts(TDateTime date, TDateTime time)
{
    // The reverse of ToStamp: before day 0 the time is subtracted, so day -1 at 06:00 becomes
    // -1.25 and not -0.75.
    return date >= 0 ? date + time : date - time;
}

}  // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // The order of the tests matters little for the result, but the month is checked here before
    // it is used as an index below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    const int* table = kMonthDays[IsLeapYear(year) ? 1 : 0];
    qint64 d = day;
    for (int m = 1; m < month; ++m)
        d += table[m - 1];
    const qint64 y = year - 1;
    // Days of the full years before this one, with their leap days, plus the day of the year. For
    // 1899-12-30: 1898 * 365 + 474 - 18 + 4 + 364 = 693594, and taking off 693594 gives 0, the
    // first day of the count.
    result = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + d - 693594);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 ||
        msec >= 1000)
        return false;
    // Whole milliseconds are summed before the one division, so a single rounding is made: 12:00
    // is 43200000 / 86400000 = 0.5.
    result = static_cast<double>(hour * 3600000LL + minute * 60000LL + second * 1000LL + msec) / kMSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime r = 0;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    const Stamp s = ToStamp(value);
    // Outside the years 1 to 9999 all three parts are 0, which the month name step of
    // TDateTimePattern tests before it uses the month as an index.
    if (s.days < kMinDay || s.days > kMaxDay) {
        year = month = day = 0;
        return;
    }
    // The proleptic Gregorian calendar of QDate, counted in eras of 400 years from 0000-03-01.
    const qint64 z = s.days + 693899;  // days since 0000-03-01
    // 146097 days make 400 Gregorian years. The smallest day allowed gives z = 306, so z is not
    // negative and plain division serves.
    const qint64 era = z / 146097;
    const qint64 dayOfEra = z - era * 146097;
    // Takes off the leap days passed so far before dividing by 365. For value 0, z is 693899: era
    // 4, day 109511 of it, and (109511 - 75 + 2 - 0) / 365 gives year 299 of the era.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // With the year starting in March the leap day comes last and month lengths follow one
    // formula. Day 304 of the year above gives month (1520 + 2) / 153 = 9, which is December, and
    // day 304 - 275 + 1 = 30; the year is 299 + 1600 = 1899.
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;  // March 0 .. February 11
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close a year that began in the March before, so the calendar year is
    // one higher.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    // Uses the same rounded stamp as DecodeDate. A time that rounds up to midnight therefore reads
    // 00:00 here and moves to the next day there, so date and time agree.
    const qint64 ms = ToStamp(value).msec;
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime value)
{
    const qint64 d = ToStamp(value).days + 693594;  // days since 0001-01-01, plus one
    // 1 is Sunday and 7 is Saturday. Day 0 gives 693594 % 7 = 6, so 7, a Saturday. The second
    // remainder keeps the result in range for a negative d.
    return static_cast<int>(((d % 7) + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value)
{
    // The whole day with its sign, so -1.25 gives -1; TimeOf gives 0.25 for it, the time being
    // counted forward from midnight.
    return static_cast<double>(ToStamp(value).days);
}

TDateTime TimeOf(TDateTime value)
{
    return static_cast<double>(ToStamp(value).msec) / kMSecsPerDay;
}

TDateTime DateTimeFromQDate(const QDate& date)
{
    // An invalid date becomes 0, which is also the value of 1899-12-30; a caller that must tell
    // them apart has to test the date first.
    if (!date.isValid())
        return 0;
    return static_cast<double>(date.toJulianDay() - kJulianDayOfZero);
}

TDateTime DateTimeFromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0;
    const QTime t = dateTime.time();
    return FromParts(DateTimeFromQDate(dateTime.date()),
                     static_cast<double>(t.msecsSinceStartOfDay()) / kMSecsPerDay);
}

QDate QDateFromDateTime(TDateTime value)
{
    const Stamp s = ToStamp(value);
    // Keeps to the same years as DecodeDate, and an invalid QDate stands for values outside them.
    if (s.days < kMinDay || s.days > kMaxDay)
        return {};
    return QDate::fromJulianDay(kJulianDayOfZero + s.days);
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    const QDate date = QDateFromDateTime(value);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ToStamp(value).msec)));
}

TDateTime Now()
{
    return DateTimeFromQDateTime(Clock::Now());
}

TDateTime Date()
{
    return DateTimeFromQDate(Clock::Today());
}

TDateTime Time()
{
    return TimeOf(Now());
}

// ---- FormatDateTime --------------------------------------------------------------------------------------------

// The pattern's fields and texts in order, read once; a value is then written by walking them.
struct TDateTimePattern::Step {
    enum Kind : quint8 {
        Text,        // text (quoted, or a character that is no field)
        Year,        // digits 2 (two-digit year) or 4
        Month,       // digits 1 or 2
        MonthShort,
        MonthLong,
        Day,         // digits 1 or 2
        DayShort,
        DayLong,
        Hour,        // digits; twelve: the 12-hour clock
        Minute,
        Second,
        Msec,
        AmPmText,    // text when before noon, other after
        AmPmNames,   // the settings' AM and PM texts
        DateSeparator,
        TimeSeparator,
        ShortDate,   // the settings' nested patterns
        LongDate,
        ShortTime,
        LongTime,
        DateTime,    // c: the short date, and the long time when there is a time
    };
    Kind kind = Text;
    int digits = 0;
    bool twelve = false;
    QString text;
    QString other;
};

// The nested patterns of the settings, each read again only when the settings' text changes.
struct TDateTimePattern::Nested {
    // In this order: short date, long date, short time, long time; NestedPattern is called with
    // these indexes.
    std::array<std::unique_ptr<TDateTimePattern>, 4> patterns;
};

// The state of writing one value. Nested patterns get the same object, so their text joins the
// rest in out, and the value is decoded at most once for its date and once for its time.
struct TDateTimePattern::Output {
    TDateTime value;
    TextOut out;
    bool dateDecoded = false;
    bool timeDecoded = false;
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;

    void Number(int v, int digits)
    {
        // Days, months, hours, minutes and seconds: one or two digits.
        if (v >= 0 && v < 100 && digits <= 2) {
            // 5 with one digit reads "5" and with two "05"; 12 reads "12" either way.
            if (v >= 10 || digits == 2)
                out.Put(static_cast<char16_t>(u'0' + v / 10), static_cast<char16_t>(u'0' + v % 10));
            else
                out.Put(QChar(u'0' + v));
            return;
        }
        // Four digits at once for the usual years. Years below 1000, numbers with three digits
        // such as milliseconds, and negative numbers go the general way below.
        if (v >= 1000 && v <= 9999 && digits <= 4) {  // years
            out.Put(static_cast<char16_t>(u'0' + v / 1000), static_cast<char16_t>(u'0' + v / 100 % 10));
            out.Put(static_cast<char16_t>(u'0' + v / 10 % 10), static_cast<char16_t>(u'0' + v % 10));
            return;
        }
        // The digits as QString::number gives them, padded in front, without a string made per number.
        char16_t text[12];
        // Filled from the end backwards, since the digits come out last first; 12 places hold the
        // longest int with its sign.
        char16_t* end = text + std::size(text);
        char16_t* p = end;
        unsigned magnitude = v < 0 ? 0U - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        do {
            *--p = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (v < 0)
            *--p = u'-';
        // Pads up to the asked length: 7 milliseconds with three digits read "007".
        for (auto k = end - p; k < digits; ++k)
            out += u'0';
        out.append(reinterpret_cast<const QChar*>(p), end - p);
    }
    void GetDate()
    {
        if (!dateDecoded) {
            DecodeDate(value, year, month, day);
            dateDecoded = true;
        }
    }
    void GetTime()
    {
        if (!timeDecoded) {
            DecodeTime(value, hour, minute, second, msec);
            timeDecoded = true;
        }
    }
    // DayOfWeek counts from 1 for Sunday; the name lists start with Sunday at 0.
    int WeekDayIndex() const { return DayOfWeek(value) - 1; }
};

namespace {

bool StartsWithNoCase(const QString& f, int i, const char* what)
{
    const int len = static_cast<int>(std::strlen(what));
    if (i + len > f.size())
        return false;
    // Raises the letters of f alone, so what has to be given in capitals.
    for (int k = 0; k < len; ++k)
        if (f[i + k].toUpper().unicode() != static_cast<char16_t>(what[k]))
            return false;
    return true;
}

}  // namespace

TDateTimePattern::TDateTimePattern(const QString& format) : TDateTimePattern(format, 0) {}
// The destructor and the moves are defined here, after Step and Nested, because destroying the
// members needs the complete types.
TDateTimePattern::~TDateTimePattern() = default;
TDateTimePattern::TDateTimePattern(TDateTimePattern&&) noexcept = default;
TDateTimePattern& TDateTimePattern::operator=(TDateTimePattern&&) noexcept = default;

// Nested patterns (ddddd, c, t) expand one level deep, as in the class library.
TDateTimePattern::TDateTimePattern(const QString& format, int level) : m_format(format), m_level(level)
{
    // A pattern at this depth has no steps and writes nothing. It ends a setting that refers to
    // itself: with "ddddd" as the short date format, level 0 opens level 1, level 1 opens level 2,
    // and there it stops.
    if (level >= 2)
        return;
    // An empty pattern given by the caller means the general form "c". An empty setting, read at
    // level 1, stays empty.
    const QString f = level == 0 && format.isEmpty() ? QStringLiteral("c") : format;
    const int n = static_cast<int>(f.size());
    const auto add = [this](Step::Kind kind, int digits = 0) {
        Step step;
        step.kind = kind;
        step.digits = digits;
        m_steps.push_back(std::move(step));
        return &m_steps.back();
    };
    const auto text = [this, &add](QStringView t) {
        if (t.isEmpty())
            return;
        // Neighbouring literal characters join into one step, so a row of them is written in one
        // go.
        if (m_steps.empty() || m_steps.back().kind != Step::Text)
            add(Step::Text);
        m_steps.back().text += t;
    };
    // The last letter met, in capitals. Separators do not change it, so the "mm" of "hh:mm" still
    // sees the H.
    char16_t lastToken = u' ';
    bool use12Hour = false;
    int i = 0;
    while (i < n) {
        const QChar starter = f[i++];
        char16_t token = starter.unicode();
        if (token >= u'a' && token <= u'z')
            token -= 32;
        if (token >= u'A' && token <= u'Z') {
            // Right after an hour field M means minutes: "hh:mm" shows minutes and "dd/mm" the
            // month. It then counts as N, so a further M is a month again.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        // Takes the rest of a run of the same character in the same case and gives its length, the
        // first one included. "Dd" is thus two fields of one letter.
        const auto count = [&]() {
            int c = 1;
            while (i < n && f[i] == starter) {
                ++i;
                ++c;
            }
            return c;
        };
        switch (token) {
        case u'Y': add(Step::Year, count() <= 2 ? 2 : 4); break;
        case u'M': {
            const int c = count();
            add(c <= 2 ? Step::Month : c == 3 ? Step::MonthShort : Step::MonthLong, c);
            break;
        }
        case u'D': {
            const int c = count();
            // One or two letters give the number, three the short name, four the long name, five
            // the settings' short date, six or more their long date.
            add(c <= 2 ? Step::Day : c == 3 ? Step::DayShort : c == 4 ? Step::DayLong : c == 5 ? Step::ShortDate
                                                                                            : Step::LongDate,
                c);
            break;
        }
        case u'H': {
            const int c = count();
            // A 12-hour marker further on (before the next hour field) switches the clock.
            bool quoted = false;
            // The hour is written before its marker is met, so the pattern is searched ahead. The
            // first unquoted A settles the matter, and an H met before it ends the search for this
            // field.
            for (int p = i; p < n; ++p) {
                const QChar ch = f[p];
                if (ch == u'"' || ch == u'\'') {
                    quoted = !quoted;
                } else if (!quoted && (ch == u'a' || ch == u'A')) {
                    if (StartsWithNoCase(f, p, "AM/PM") || StartsWithNoCase(f, p, "A/P") ||
                        StartsWithNoCase(f, p, "AMPM"))
                        use12Hour = true;
                    break;
                } else if (!quoted && (ch == u'h' || ch == u'H')) {
                    break;
                }
            }
            // Once set, use12Hour also holds for later hour fields. "hh:nn am/pm" shows 15:04 as
            // "03:04 pm".
            add(Step::Hour, std::min(c, 2))->twelve = use12Hour;
            break;
        }
        // Longer runs are shortened to the field's full width, so "nnn" writes the same as "nn".
        case u'N': add(Step::Minute, std::min(count(), 2)); break;
        case u'S': add(Step::Second, std::min(count(), 2)); break;
        case u'Z': add(Step::Msec, std::min(count(), 3)); break;
        case u'T': add(count() == 1 ? Step::ShortTime : Step::LongTime); break;
        case u'A': {
            // i already stands after the letter, and the comparisons need to start on it.
            const int p = i - 1;
            // "am/pm" or "a/p" as written: the part before the slash in the morning, the part after it later.
            const int half = StartsWithNoCase(f, p, "AM/PM") ? 2 : StartsWithNoCase(f, p, "A/P") ? 1 : 0;
            if (half > 0) {
                Step* step = add(Step::AmPmText);
                // Copied from the pattern with its own capitals: "Am/Pm" writes "Am" or "Pm". The
                // 1 in the sum below is the slash.
                step->text = f.mid(p, half);
                step->other = f.mid(p + half + 1, half);
                i = p + 2 * half + 1;
                use12Hour = true;
            } else if (StartsWithNoCase(f, p, "AMPM")) {
                add(Step::AmPmNames);
                i = p + 4;
                use12Hour = true;
            } else if (StartsWithNoCase(f, p, "AAAA")) {
                add(Step::DayLong);
                i = p + 4;
            } else if (StartsWithNoCase(f, p, "AAA")) {
                add(Step::DayShort);
                i = p + 3;
            } else {
                text(QStringView(&starter, 1));
            }
            break;
        }
        case u'C':
            // Called for its effect on i: a run such as "ccc" counts as one field.
            count();
            add(Step::DateTime);
            break;
        case u'/': add(Step::DateSeparator); break;
        case u':': add(Step::TimeSeparator); break;
        case u'\'':
        case u'"': {
            // Text between quotes is taken as it stands, letters of fields included. A quote left
            // open runs to the end of the pattern.
            const int start = i;
            while (i < n && f[i] != starter)
                ++i;
            text(QStringView(f).mid(start, i - start));
            if (i < n)
                ++i;
            break;
        }
        default: text(QStringView(&starter, 1)); break;
        }
    }
}

const TDateTimePattern& TDateTimePattern::NestedPattern(int which, const QString& text) const
{
    // Created when a step first needs it. The method is const and still fills m_nested, so one
    // pattern object must not be run by two threads at once.
    if (!m_nested)
        m_nested = std::make_unique<Nested>();
    std::unique_ptr<TDateTimePattern>& pattern = m_nested->patterns[static_cast<size_t>(which)];
    // The settings come with each call and may differ from the last ones, so the stored pattern is
    // compared by its text and read again when that has changed.
    if (!pattern || pattern->m_format != text)
        pattern.reset(new TDateTimePattern(text, m_level + 1));
    return *pattern;
}

void TDateTimePattern::Run(Output& o, const TFormatSettings& fs) const
{
    // Date and time are decoded by the first step that asks for them; a pattern with times alone
    // does not work out the date.
    for (const Step& step : m_steps) {
        switch (step.kind) {
        case Step::Text: o.out += step.text; break;
        case Step::Year:
            o.GetDate();
            // The year 2005 with two digits is 5 and is padded to "05".
            o.Number(step.digits == 2 ? o.year % 100 : o.year, step.digits);
            break;
        case Step::Month:
        case Step::Day:
            o.GetDate();
            o.Number(step.kind == Step::Month ? o.month : o.day, step.digits);
            break;
        case Step::MonthShort:
        case Step::MonthLong:
            o.GetDate();
            // The month is 0 for a value outside the years 1 to 9999; no name is written then, and
            // the list is not read at -1.
            if (o.month >= 1)
                o.out += step.kind == Step::MonthShort ? fs.ShortMonthNames[o.month - 1] : fs.LongMonthNames[o.month - 1];
            break;
        case Step::DayShort: o.out += fs.ShortDayNames[o.WeekDayIndex()]; break;
        case Step::DayLong: o.out += fs.LongDayNames[o.WeekDayIndex()]; break;
        case Step::Hour: {
            o.GetTime();
            int h = o.hour;
            // Midnight and noon read 12 and 13 reads 1; the AM or PM text carries the difference.
            if (step.twelve)
                h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
            o.Number(h, step.digits);
            break;
        }
        case Step::Minute:
        case Step::Second:
        case Step::Msec:
            o.GetTime();
            o.Number(step.kind == Step::Minute ? o.minute : step.kind == Step::Second ? o.second : o.msec, step.digits);
            break;
        case Step::AmPmText:
            o.GetTime();
            o.out += o.hour >= 12 ? step.other : step.text;
            break;
        case Step::AmPmNames:
            o.GetTime();
            o.out += o.hour < 12 ? fs.TimeAMString : fs.TimePMString;
            break;
        case Step::DateSeparator:
            // A null separator in the settings means none, and nothing is put in its place.
            if (!fs.DateSeparator.isNull())
                o.out += fs.DateSeparator;
            break;
        case Step::TimeSeparator:
            if (!fs.TimeSeparator.isNull())
                o.out += fs.TimeSeparator;
            break;
        case Step::ShortDate: NestedPattern(0, fs.ShortDateFormat).Run(o, fs); break;
        case Step::LongDate: NestedPattern(1, fs.LongDateFormat).Run(o, fs); break;
        case Step::ShortTime: NestedPattern(2, fs.ShortTimeFormat).Run(o, fs); break;
        case Step::LongTime: NestedPattern(3, fs.LongTimeFormat).Run(o, fs); break;
        case Step::DateTime:
            NestedPattern(0, fs.ShortDateFormat).Run(o, fs);
            o.GetTime();
            // At midnight the date stands alone. Milliseconds are not looked at, so half a second
            // past midnight also counts as no time.
            if (o.hour != 0 || o.minute != 0 || o.second != 0) {
                o.out += u' ';
                NestedPattern(3, fs.LongTimeFormat).Run(o, fs);
            }
            break;
        }
    }
}

QString TDateTimePattern::Format(TDateTime value, const TFormatSettings& fs) const
{
    QString text;
    Format(value, fs, text);
    return text;
}

void TDateTimePattern::Format(TDateTime value, const TFormatSettings& fs, QString& into) const
{
    Output o;
    // Each call has its own Output on the stack; the pattern's steps stay as they were read.
    o.value = value;
    Run(o, fs);
    o.out.TakeInto(into);
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs)
{
    // Reads the pattern anew on each call; a TDateTimePattern kept by the caller spares that for
    // repeated use.
    return TDateTimePattern(format).Format(value, fs);
}

QString DateToStr(TDateTime value, const TFormatSettings& fs)
{
    // Five letters stand for the settings' short date; "tt" in TimeToStr stands for their long
    // time, and "c" in DateTimeToStr for both.
    return FormatDateTime(QStringLiteral("ddddd"), value, fs);
}

QString TimeToStr(TDateTime value, const TFormatSettings& fs)
{
    return FormatDateTime(QStringLiteral("tt"), value, fs);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

// ---- parsing dates and times -----------------------------------------------------------------------------------

namespace {

enum DateOrder { doMDY, doDMY, doYMD };

DateOrder GetDateOrder(const QString& format)
{
    // The first of the letters E, Y, M and D decides, so "dd/mm/yyyy" gives day, month, year. A
    // format without them reads as month, day, year.
    for (const QChar c : format) {
        switch (c.toUpper().unicode()) {
        case u'E':
        case u'Y': return doYMD;
        case u'M': return doMDY;
        case u'D': return doDMY;
        default: break;
        }
    }
    return doMDY;
}

// A reading position in a text. A method that succeeds moves past what it read; one that fails
// moves past blanks at most, so another reading can be tried from there.
class Scanner {
    static bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

public:
    explicit Scanner(const QString& text) : m_s(text), m_n(static_cast<int>(text.size())) {}

    bool AtEnd() const { return m_pos >= m_n; }
    int Pos() const { return m_pos; }
    void SetPos(int pos) { m_pos = pos; }

    void Blanks()
    {
        while (m_pos < m_n && m_s[m_pos] == u' ')
            ++m_pos;
    }

    // Up to four significant digits, as the class library reads date and time fields. A digit left over makes
    // the field no number: "20261" is no year 2026 followed by an hour 1.
    bool Number(int& value, int& length)
    {
        Blanks();
        int i = m_pos;
        int v = 0;
        // The limit is on the value and not on the characters, so leading zeros do not count
        // towards the four digits.
        while (i < m_n && IsDigit(m_s[i]) && v < 1000) {
            v = v * 10 + (m_s[i].unicode() - u'0');
            ++i;
        }
        if (i == m_pos || (i < m_n && IsDigit(m_s[i])))
            return false;
        // Includes leading zeros; ScanDate uses it to tell the year "05" from "0005".
        length = i - m_pos;
        m_pos = i;
        value = v;
        return true;
    }

    // Digits after the decimal separator of the seconds, as a fraction: ",5" is half a second.
    bool Milliseconds(int& msec)
    {
        int i = m_pos;
        int v = 0;
        int digits = 0;
        while (i < m_n && m_s[i] >= u'0' && m_s[i] <= u'9') {
            // Digits after the third are read but dropped: ",1234" gives 123.
            if (digits < 3)
                v = v * 10 + (m_s[i].unicode() - u'0');
            ++digits;
            ++i;
        }
        if (digits == 0)
            return false;
        for (int k = digits; k < 3; ++k)
            v *= 10;
        msec = v;
        m_pos = i;
        return true;
    }

    bool Char(QChar c)
    {
        Blanks();
        if (m_pos < m_n && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool String(const QString& symbol)
    {
        Blanks();
        // An empty AM or PM text in the settings must not match, or it would be found at every
        // position.
        if (symbol.isEmpty() || m_pos + symbol.size() > m_n)
            return false;
        if (QStringView(m_s).mid(m_pos, symbol.size()).compare(symbol, Qt::CaseInsensitive) != 0)
            return false;
        m_pos += static_cast<int>(symbol.size());
        return true;
    }

private:
    // A reference, so the text has to outlive the scanner.
    const QString& m_s;
    int m_n;
    int m_pos = 0;
};

// Reads one, two or three numbers parted by the date separator and fills in the rest from today.
// It stops behind the date without asking that the text end there, so a time may follow.
bool ScanDate(Scanner& sc, const TFormatSettings& fs, TDateTime& date)
{
    const DateOrder order = GetDateOrder(fs.ShortDateFormat);
    // The clock is read only for dates that need it (it costs a time-zone lookup).
    QDate today;
    const auto current = [&today]() -> const QDate& {
        if (!today.isValid())
            today = Clock::Today();
        return today;
    };
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    int y = 0, m = 0, d = 0;
    if (!sc.Number(n1, l1))
        return false;
    if (!sc.Char(fs.DateSeparator)) {
        d = n1;  // the day alone: current month and year
        y = current().year();
        m = current().month();
    } else {
        if (!sc.Number(n2, l2))
            return false;
        if (sc.Char(fs.DateSeparator)) {
            if (!sc.Number(n3, l3))
                return false;
            int yearLength = l3;
            switch (order) {
            case doMDY: y = n3; m = n1; d = n2; break;
            case doDMY: y = n3; m = n2; d = n1; break;
            case doYMD: y = n1; m = n2; d = n3; yearLength = l1; break;
            }
            // Two digits typed, whatever their value: "0030" is the year 30. With the current year
            // 2025 and a window of 50 the base is 1975: 80 becomes 1980 and stays, 30 becomes
            // 1930, lies before the base and moves to 2030.
            if (yearLength <= 2) {
                const int window = fs.TwoDigitYearCenturyWindow;
                const int base = current().year() - window;
                y += base / 100 * 100;
                // With a window of 0 no year is moved, and two digits mean the current century.
                if (window > 0 && y < base)
                    y += 100;
            }
            sc.Char(fs.DateSeparator);  // a trailing separator is allowed
        } else {
            // Two numbers are a day and a month of the current year, the day first only when the
            // settings put it first.
            y = current().year();
            if (order == doDMY) {
                d = n1;
                m = n2;
            } else {
                m = n1;
                d = n2;
            }
        }
    }
    sc.Blanks();
    // The range checks are made here, so 31/02 is read as three numbers and then refused.
    return TryEncodeDate(y, m, d, date);
}

// Reads an hour with optional minutes, seconds and fraction, and an AM or PM mark before or after
// it. "9" alone is 09:00.
bool ScanTime(Scanner& sc, const TFormatSettings& fs, TDateTime& time)
{
    int baseHour = -1;
    // The settings' own text is tried before the plain "AM", so both are understood.
    const auto am = [&]() { return sc.String(fs.TimeAMString) || sc.String(QStringLiteral("AM")); };
    const auto pm = [&]() { return sc.String(fs.TimePMString) || sc.String(QStringLiteral("PM")); };
    if (am())
        baseHour = 0;
    else if (pm())
        baseHour = 12;
    if (baseHour >= 0)
        sc.Blanks();
    int hour = 0, minute = 0, second = 0, msec = 0, len = 0;
    if (!sc.Number(hour, len))
        return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(minute, len))
            return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(second, len))
                return false;
            // A decimal separator after the seconds must be followed by a digit; without one the
            // text is no time.
            if (sc.Char(fs.DecimalSeparator) && !sc.Milliseconds(msec))
                return false;
        }
    }
    // A mark behind the time is looked for only when none stood in front.
    if (baseHour < 0) {
        if (am())
            baseHour = 0;
        else if (pm())
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // The 12-hour clock runs from 1 to 12, so "0 AM" and "13 PM" are refused. 12 counts as 0
        // before the half day is added: 12 AM is 00 and 12 PM is 12.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    sc.Blanks();
    return TryEncodeTime(hour, minute, second, msec, time);
}

}  // namespace

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs)
{
    Scanner sc(text);
    TDateTime d = 0;
    // Anything left behind the date makes the whole text invalid. The result goes through d, so
    // value is untouched on failure.
    if (!ScanDate(sc, fs, d) || !sc.AtEnd())
        return false;
    value = d;
    return true;
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs)
{
    Scanner sc(text);
    TDateTime t = 0;
    if (!ScanTime(sc, fs, t) || !sc.AtEnd())
        return false;
    value = t;
    return true;
}

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs)
{
    Scanner sc(text);
    TDateTime d = 0;
    TDateTime t = 0;
    // Accepts a date alone or a date with a time. "10" is therefore the tenth of the current
    // month, not ten o'clock.
    if (ScanDate(sc, fs, d) && (sc.AtEnd() || (ScanTime(sc, fs, t) && sc.AtEnd()))) {
        value = FromParts(d, t);
        return true;
    }
    // The whole text is tried again as a time. "10:30" first reads as day 10, fails at the colon,
    // and then gives 0.4375 with no date part.
    return TryStrToTime(text, value, fs);
}

TDateTime StrToDate(const QString& text, const TFormatSettings& fs)
{
    TDateTime v = 0;
    // ThrowInvalid does not return, so v is a parsed date when the function does.
    if (!TryStrToDate(text, v, fs))
        ThrowInvalid("date", text);
    return v;
}

TDateTime StrToTime(const QString& text, const TFormatSettings& fs)
{
    TDateTime v = 0;
    if (!TryStrToTime(text, v, fs))
        ThrowInvalid("time", text);
    return v;
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs)
{
    TDateTime v = 0;
    if (!TryStrToDateTime(text, v, fs))
        ThrowInvalid("date and time", text);
    return v;
}

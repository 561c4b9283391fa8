/*
 * Turns typed date text into a date and supplies the formats and masks the text is laid out in.
 * TryTextToDate leads the way: ParseDateByFormat reads the fields by their position under the
 * format letters, falls back to scanning separated numbers, and hands on only parts that form a
 * real date. DateFromText and DateFromTextDef differ in how they answer a failure. Order,
 * separator and month names come from the current format settings, so the same text can read
 * differently after a change.
 */
#include "controls/DateUtil.h"

#include "controls/rxStrUtils.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <climits>
#include <cmath>

quint8 CenturyWindow = 60;

namespace {

const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Scanning primitives; `pos` is 1-based and never read past the text.
void SkipSpaces(const QString& s, int& pos)
{
    while (pos <= s.size() && s.at(pos - 1) == u' ')
        ++pos;
}

// Reading stops once the value reaches 1000, so the number cannot overflow even with INT_MAX as
// the limit: "20245" gives 2024 and leaves the 5 unread. Without a digit, `number` is left alone,
// though leading spaces have been passed.
bool ReadNumber(const QString& s, int maxDigits, int& pos, int& number)
{
    SkipSpaces(s, pos);
    int value = 0;
    int digits = 0;
    while (pos <= s.size() && digits < maxDigits && value < 1000 && IsDigit(s.at(pos - 1))) {
        value = value * 10 + (s.at(pos - 1).unicode() - u'0');
        ++digits;
        ++pos;
    }
    if (digits == 0)
        return false;
    number = value;
    return true;
}

bool ReadChar(const QString& s, int& pos, QChar c)
{
    SkipSpaces(s, pos);
    if (pos <= s.size() && s.at(pos - 1) == c) {
        ++pos;
        return true;
    }
    return false;
}

void SkipToDigit(const QString& s, int& pos)
{
    while (pos <= s.size() && !IsDigit(s.at(pos - 1)))
        ++pos;
}

}  // namespace

bool LongYearFormat()
{
    // Read again only when the short date format changed, so that open date edits follow a new system format.
    static QString seenFormat;
    static bool longYear = false;
    const QString& format = FormatSettings().ShortDateFormat;
    if (seenFormat.isNull() || format != seenFormat) {
        // A null format is stored as an empty string, because a null seenFormat means that nothing
        // was read yet.
        seenFormat = format.isNull() ? QStringLiteral("") : format;
        longYear = format.toUpper().contains(QLatin1String("YYYY"));
    }
    return longYear;
}

bool LeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int MonthLength(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && LeapYear(year) ? 29 : kMonthDays[month - 1];
}

bool DatePartsValid(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(year, month);
}

bool DateValueValid(TDateTime value)
{
    // 1 January 1 and 31 December 9999 as day counts; outside them (or NaN) decoding fails.
    if (!(value >= -693593.0 && value < 2958466.0))
        return false;
    try {
        int y = 0, m = 0, d = 0;
        DecodeDate(value, y, m, d);
        return DatePartsValid(y, m, d);
    } catch (const Exception&) {
        return false;
    }
}

int LocalYear()
{
    return Clock::CurrentYear();
}

// The first D, E, Y or M in either case decides; without one the order is day first. Masking with
// 0xDF folds lower case onto upper but drops the high byte, hence the skip above 0xFF.
DateFieldOrder DateOrderOf(const QString& dateFormat)
{
    for (QChar c : dateFormat) {
        if (c.unicode() > 0xFF)
            continue;
        switch (c.unicode() & 0xDF) {
        case 'D': return DayMonthYear;
        case 'E':
        case 'Y': return YearMonthDay;
        case 'M': return MonthDayYear;
        default: break;
        }
    }
    return DayMonthYear;
}

// With the clock in 2024 and a window of 60, n is 1964: 70 becomes 1970, while 30 becomes 1930,
// lies before n and moves on to 2030.
int WidenYear(int year)
{
    if (year >= 100)
        return year;
    const int n = LocalYear() - CenturyWindow;
    year += (n / 100) * 100;
    if (CenturyWindow > 0 && year < n)
        year += 100;
    return year;
}

bool ParseNumericDate(const QString& text, const QString& dateFormat, int& pos, int& year, int& month, int& day)
{
    year = month = day = 0;
    const DateFieldOrder order = DateOrderOf(dateFormat);
    const QChar sep = FormatSettings().DateSeparator;
    if (FormatSettings().ShortDateFormat.startsWith(u'g'))
        SkipToDigit(text, pos);
    int n1 = 0, n2 = 0, n3 = 0;
    if (!ReadNumber(text, INT_MAX, pos, n1) || !ReadChar(text, pos, sep) || !ReadNumber(text, INT_MAX, pos, n2))
        return false;
    // A second separator commits the text to three numbers, so "5/3/" fails instead of passing as
    // day and month.
    if (ReadChar(text, pos, sep)) {
        if (!ReadNumber(text, INT_MAX, pos, n3))
            return false;
        switch (order) {
        case MonthDayYear: month = n1; day = n2; year = n3; break;
        case DayMonthYear: day = n1; month = n2; year = n3; break;
        case YearMonthDay: year = n1; month = n2; day = n3; break;
        }
        year = WidenYear(year);
    } else {
        year = LocalYear();
        // Without a year, year-first order also reads month then day: "12/31" is 31 December of
        // the current year.
        if (order == DayMonthYear) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    }
    // One separator after a third number and trailing spaces are allowed; other leftovers keep
    // `pos` inside the text and fail the check.
    ReadChar(text, pos, sep);
    SkipSpaces(text, pos);
    // The settings describe no East Asian locale, so no era or designator text is skipped here.
    return DatePartsValid(year, month, day) && pos > text.size();
}

// Months are tried from January on and the first match wins, so with English names "ma" gives
// March, not May.
int MonthByName(const QString& text, int length)
{
    if (text.isEmpty())
        return 0;
    const auto& names = FormatSettings().LongMonthNames;
    const QString wanted = text.left(length);
    for (int m = 1; m <= 12; ++m) {
        const QString& name = names[m - 1];
        if (!name.isEmpty() && name.left(length).compare(wanted, Qt::CaseInsensitive) == 0)
            return m;
    }
    return 0;
}

// Collects the characters that stand under the run of the letter, leaving out spaces. With
// "DD/MM/YYYY" and "05/03/2024", M starts at index 3 and gives "03", so 3. A format without the
// run or a text longer than the format gives `def`, an empty field `blank`, unreadable content -1.
// A count of 1 reads a number, a higher one a month name.
int MaskField(const QString& dateFormat, const QString& text, QChar letter, int count, int def, int blank)
{
    letter = letter.toUpper();
    if (text.size() > dateFormat.size())
        return def;
    const int len = static_cast<int>(qMin(text.size(), dateFormat.size()));
    const QString format = dateFormat.toUpper();
    const qsizetype at = format.indexOf(RepeatChar(letter, count));
    if (count < 1 || at < 0)
        return def;
    QString collected;
    for (int pos = static_cast<int>(at) + 1; pos <= len && format.at(pos - 1) == letter && collected.size() < 20; ++pos) {
        if (text.at(pos - 1) != u' ')
            collected += text.at(pos - 1);
    }
    if (collected.isEmpty())
        return blank;
    if (count < 2) {
        bool ok = false;
        const int v = collected.toInt(&ok, 10);
        return ok ? v : -1;
    }
    const int month = MonthByName(collected, static_cast<int>(collected.size()));
    return month == 0 ? -1 : month;
}

bool ParseDateByFormat(const QString& dateFormat, const QString& text, int& day, int& month, int& year)
{
    // Only 0, meaning no usable "MMM" run, leads on to the numeric month; -1 from an unreadable
    // name is kept.
    month = MaskField(dateFormat, text, u'M', 3, 0, -1);
    if (month == 0)
        month = MaskField(dateFormat, text, u'M', 1, 0, -1);
    day = MaskField(dateFormat, text, u'D', 1, 1, -1);
    // A year left blank is the current year, as when only day and month are typed.
    year = MaskField(dateFormat, text, u'Y', 1, LocalYear(), LocalYear());
    // An unreadable year (-1) stays invalid rather than being widened into 1999.
    if (year >= 0)
        year = WidenYear(year);
    if (DatePartsValid(year, month, day))
        return true;
    // Text out of line with the format gets a second reading: "5/3/24" under "DD/MM/YYYY" puts
    // "5/" beneath the day, which is no number, but scanning finds three.
    int pos = 1;
    return ParseNumericDate(text, dateFormat, pos, year, month, day);
}

// Empty text succeeds with EmptyDate, so DateFromText does not throw for it and DateFromTextDef
// does not return its default. A failed parse leaves `value` untouched.
bool TryTextToDate(const QString& dateFormat, const QString& text, TDateTime& value)
{
    if (text.isEmpty()) {
        value = EmptyDate;
        return true;
    }
    int d = 0, m = 0, y = 0;
    if (!ParseDateByFormat(dateFormat, text, d, m, y))
        return false;
    return TryEncodeDate(y, m, d, value);
}

TDateTime DateFromText(const QString& dateFormat, const QString& text)
{
    TDateTime value = EmptyDate;
    if (!TryTextToDate(dateFormat, text, value))
        throw EConvertError(QStringLiteral("''%1'' is not a valid date").arg(text));
    return value;
}

TDateTime DateFromTextDef(const QString& dateFormat, const QString& text, TDateTime def)
{
    TDateTime value = EmptyDate;
    if (!TryTextToDate(dateFormat, text, value))
        return std::trunc(def);
    return value;
}

QString StandardDateFormat(bool fourDigitYear)
{
    switch (DateOrderOf(FormatSettings().ShortDateFormat)) {
    case MonthDayYear: return fourDigitYear ? QStringLiteral("MM/DD/YYYY") : QStringLiteral("MM/DD/YY");
    case YearMonthDay: return fourDigitYear ? QStringLiteral("YYYY/MM/DD") : QStringLiteral("YY/MM/DD");
    case DayMonthYear: break;
    }
    return fourDigitYear ? QStringLiteral("DD/MM/YYYY") : QStringLiteral("DD/MM/YY");
}

// The places must line up with StandardDateFormat for the same year length, because MaskField
// reads by position.
QString StandardDateMask(QChar blank, bool fourDigitYear)
{
    QString mask;
    if (fourDigitYear)
        mask = DateOrderOf(FormatSettings().ShortDateFormat) == YearMonthDay ? QStringLiteral("!9999/99/99;1;")
                                                                              : QStringLiteral("!99/99/9999;1;");
    else
        mask = QStringLiteral("!99/99/99;1;");
    return mask + blank;
}

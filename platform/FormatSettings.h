#pragma once
// The process-wide format settings and the conversions every part of the system formats and parses with.
// Defaults are fixed Italian ones, independent of the host's locale. Dates are day counts (TDateTime): days since
// 1899-12-30, the fraction being the time of day.
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

class QDate;
class QDateTime;

using TDateTime = double;

struct TFormatSettings {
    QChar DecimalSeparator{u','};
    QChar ThousandSeparator{u'.'};
    QChar DateSeparator{u'/'};
    QChar TimeSeparator{u':'};
    QChar ListSeparator{u';'};
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString TimeAMString;
    QString TimePMString;
    QString CurrencyString;
    quint8 CurrencyFormat = 2;   // 0 "€1", 1 "1€", 2 "€ 1", 3 "1 €"
    quint8 NegCurrFormat = 9;    // the class library's 0..15
    quint8 CurrencyDecimals = 2;
    std::array<QString, 12> ShortMonthNames;
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;  // Sunday first
    std::array<QString, 7> LongDayNames;
    int TwoDigitYearCenturyWindow = 50;

    // The Italian defaults.
    static TFormatSettings Italian();
};

// The one record every routine reads (and the global values change).
TFormatSettings& FormatSettings();
// Back to the Italian defaults; tests call it before each case.
void ResetFormatSettings();

// Locale information of the start-up locale (Italian), by the Windows LOCALE_ constant: 0x1F short date
// ("dd/MM/yyyy"), 0x20 long date, 0x1E time separator, 0x1D date separator, 0x0E decimal, 0x0F thousands,
// 0x14 currency symbol, ... Empty for a constant it does not know.
QString GetLocaleInfo(int lcType);
inline constexpr int LOCALE_SLIST = 0x0C;
inline constexpr int LOCALE_SDECIMAL = 0x0E;
inline constexpr int LOCALE_STHOUSAND = 0x0F;
inline constexpr int LOCALE_SGROUPING = 0x10;
inline constexpr int LOCALE_IDIGITS = 0x11;
inline constexpr int LOCALE_ILZERO = 0x12;
inline constexpr int LOCALE_SCURRENCY = 0x14;
inline constexpr int LOCALE_SINTLSYMBOL = 0x15;
inline constexpr int LOCALE_SMONDECIMALSEP = 0x16;
inline constexpr int LOCALE_SMONTHOUSANDSEP = 0x17;
inline constexpr int LOCALE_ICURRDIGITS = 0x19;
inline constexpr int LOCALE_ICURRENCY = 0x1B;
inline constexpr int LOCALE_INEGCURR = 0x1C;
inline constexpr int LOCALE_SDATE = 0x1D;
inline constexpr int LOCALE_STIME = 0x1E;
inline constexpr int LOCALE_SSHORTDATE = 0x1F;
inline constexpr int LOCALE_SLONGDATE = 0x20;
inline constexpr int LOCALE_IDATE = 0x21;
inline constexpr int LOCALE_ILDATE = 0x22;
inline constexpr int LOCALE_ITIME = 0x23;
inline constexpr int LOCALE_ICENTURY = 0x24;
inline constexpr int LOCALE_ITLZERO = 0x25;
inline constexpr int LOCALE_IDAYLZERO = 0x26;
inline constexpr int LOCALE_IMONLZERO = 0x27;
inline constexpr int LOCALE_S1159 = 0x28;
inline constexpr int LOCALE_S2359 = 0x29;
inline constexpr int LOCALE_SDAYNAME1 = 0x2A;        // Monday; 0x30 Sunday
inline constexpr int LOCALE_SABBREVDAYNAME1 = 0x31;  // Monday; 0x37 Sunday
inline constexpr int LOCALE_SMONTHNAME1 = 0x38;
inline constexpr int LOCALE_SABBREVMONTHNAME1 = 0x44;
inline constexpr int LOCALE_STIMEFORMAT = 0x1003;
inline constexpr int LOCALE_IFIRSTDAYOFWEEK = 0x100C;

// ---- numbers ---------------------------------------------------------------------------------------------------

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Values are rounded on their 18-digit decimal expansion, halves away from zero (1.005 has the expansion
// 1.00499999999999989 and shows as "1,00" with two decimals). A value that rounds to zero shows no minus sign.

// General format with 15 significant digits: "1,5", "0,1", "1E20", "1,5E-5", "-3"; "INF", "-INF", "NAN".
QString FloatToStr(double value, const TFormatSettings& fs = FormatSettings());
// ffGeneral: `precision` significant digits, `digits` the least exponent digits; ffExponent: "-d,dddE+dd" with
// `precision` digits; ffFixed, ffNumber (thousands separators), ffCurrency (CurrencyString, CurrencyFormat,
// NegCurrFormat): `digits` decimals, the general format when the integer part has more digits than `precision`.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs = FormatSettings());
// ffCurrency of an exact decimal text ("-1234.5678", a point or the settings' separator), rounded half away from
// zero to `digits` decimals without passing through a double; the text as given when it is no decimal.
QString DecimalToCurrencyText(const QString& decimal, int digits, const TFormatSettings& fs = FormatSettings());
// Patterns of the class library: "0", "#", ".", ",", "E+"/"E-"/"e+"/"e-", quoted text, ";" sections
// (positive;negative;zero; an empty or missing section uses the first, an empty first the general format).
// A value that rounds to zero uses the zero section when there is one.
QString FormatFloat(const QString& format, double value, const TFormatSettings& fs = FormatSettings());

// A FormatFloat pattern scanned once, for formatting many values with it.
class TFloatPattern {
public:
    explicit TFloatPattern(const QString& format);
    const QString& Text() const { return m_format; }
    QString Format(double value, const TFormatSettings& fs = FormatSettings()) const;
    // The same text into `into`, which keeps its room when no one else holds it: one text per record of a report.
    void Format(double value, const TFormatSettings& fs, QString& into) const;

    struct Section {
        int begin = 0;
        int end = 0;  // exclusive
        int digitCount = 0;
        int decimalIndex = 0;
        int firstDigit = 0;  // integer places from the first '0' to the decimal point
        int lastDigit = 0;   // minus the decimal places up to the last '0'
        bool thousands = false;
        bool scientific = false;
        bool plain = true;  // nothing but '#', '0', ',' and '.'
        bool Empty() const { return begin >= end; }
    };

private:
    QString m_format;
    Section m_sections[3];
    int m_count = 0;
};

// Decimal separator of the settings; thousands separators are not accepted; blanks around are.
// EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& text, const TFormatSettings& fs = FormatSettings());
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs = FormatSettings());
double StrToFloatDef(const QString& text, double def, const TFormatSettings& fs = FormatSettings());

// Decimal, or hexadecimal with "$" or "0x". EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString& text);
bool TryStrToInt(const QString& text, int& value);
int StrToIntDef(const QString& text, int def);
qint64 StrToInt64(const QString& text);
bool TryStrToInt64(const QString& text, qint64& value);
qint64 StrToInt64Def(const QString& text, qint64 def);

// Halves to even, as the class library's Round.
qint64 Round(double value);
qint64 Trunc(double value);

// The class library's Format: %s %d %u %x %e %f %g %n %m with index ("%0:s"), width, "-" and precision ("%.2f",
// "%*d" not supported; no "0" flag: "%.3d" pads with zeros). %d %u %x take integers only, %e %f %g %n %m numbers
// (currency and date-time values too), %s any single value as VarToStr gives it.
// EConvertError "Format '%s' invalid or incompatible with argument".
QString Format(const QString& format, const QVariantList& args, const TFormatSettings& fs = FormatSettings());

// ---- dates and times -------------------------------------------------------------------------------------------

// EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// From the settable clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

TDateTime DateTimeFromQDate(const QDate& date);
TDateTime DateTimeFromQDateTime(const QDateTime& dateTime);
QDate QDateFromDateTime(TDateTime value);
QDateTime QDateTimeFromDateTime(TDateTime value);

// Patterns of the class library: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes after h), yy yyyy, h hh, n nn,
// s ss, z zzz, t tt, am/pm a/p ampm, c, / and :, quoted text.
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs = FormatSettings());

// A FormatDateTime pattern read once, for formatting many values with it. What the settings name (day and month
// names, separators, the nested ddddd/dddddd/c/t/tt patterns) is taken from the settings of each call.
class TDateTimePattern {
public:
    explicit TDateTimePattern(const QString& format);
    ~TDateTimePattern();
    TDateTimePattern(TDateTimePattern&&) noexcept;
    TDateTimePattern& operator=(TDateTimePattern&&) noexcept;
    const QString& Text() const { return m_format; }
    QString Format(TDateTime value, const TFormatSettings& fs = FormatSettings()) const;
    // The same text into `into`, which keeps its room when no one else holds it.
    void Format(TDateTime value, const TFormatSettings& fs, QString& into) const;

    struct Step;
    struct Nested;
    struct Output;

private:
    TDateTimePattern(const QString& format, int level);
    void Run(Output& out, const TFormatSettings& fs) const;
    const TDateTimePattern& NestedPattern(int which, const QString& text) const;

    QString m_format;
    int m_level = 0;
    std::vector<Step> m_steps;
    mutable std::unique_ptr<Nested> m_nested;  // the settings' patterns, read once while they stay the same
};
QString DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
QString TimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
QString DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());

// Parsing in the order of ShortDateFormat's fields, separated by DateSeparator (a trailing one allowed); one or two
// numbers take the current year (and month) from the clock; years of one or two digits follow
// TwoDigitYearCenturyWindow. Times: h[:n[:s[,zzz]]] with TimeSeparator and DecimalSeparator, AM/PM before or
// after. Blanks around fields are skipped; anything else left over fails. EConvertError "'%s' is not a valid date" /
// "... time" / "... date and time".
TDateTime StrToDate(const QString& text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToTime(const QString& text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs = FormatSettings());
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());

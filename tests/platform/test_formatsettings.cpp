/*
 * Pins down the text and the values that the number, date and time conversions give, with Italian
 * settings as the starting point. Tables of cases pair an input with its exact result. A
 * conversion takes separators, names and patterns from the process-wide FormatSettings() unless a
 * TFormatSettings is passed to it, and takes today from Clock, so tests that read partial dates or
 * two-digit years call SetToday first. Refused text is checked by the EConvertError message, and
 * for the Try forms also by an output variable that must stay as it was.
 */
#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/FormatSettingsChange.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// Gives UTF-8, the encoding in which the expected literals with accents and the euro sign are
// compared, and lets a failed check print readable text.
std::string S(const QString& s)
{
    return s.toStdString();
}

// The message of the EConvertError `f` raises ("" when it raises none).
template <typename F>
std::string ConvertErrorOf(F f)
{
    // Another kind of exception is not caught here and fails the test by itself. When nothing is
    // raised the empty result differs from the expected message, so a missing error shows up as a
    // plain mismatch.
    try {
        f();
    } catch (const EConvertError& e) {
        return S(e.Message());
    }
    return {};
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Adds the day count and the fraction of the day: 5 March 2024 at 18:00 is 45356 + 0.75. The sum
// holds from 30 December 1899 on. Before that the fraction counts away from zero: 29 December at
// 06:00 is -1.25, not -1 + 0.25.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int z = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, z);
}

void SetToday(int y, int m, int d)
{
    Clock::Set(QDateTime(QDate(y, m, d), QTime(10, 30)));
}

}  // namespace

// ---- settings --------------------------------------------------------------------------------------------------

TEST(FormatSettings, ItalianDefaultsWhateverTheHostLocale)
{
    const TFormatSettings& fs = FormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, QChar(u','));
    EXPECT_EQ(fs.ThousandSeparator, QChar(u'.'));
    EXPECT_EQ(fs.DateSeparator, QChar(u'/'));
    EXPECT_EQ(fs.TimeSeparator, QChar(u':'));
    EXPECT_EQ(S(fs.ShortDateFormat), "dd/mm/yyyy");
    EXPECT_EQ(S(fs.LongDateFormat), "dddd d mmmm yyyy");
    EXPECT_EQ(S(fs.ShortTimeFormat), "hh:nn");
    EXPECT_EQ(S(fs.LongTimeFormat), "hh:nn:ss");
    EXPECT_EQ(S(fs.CurrencyString), "€");
    EXPECT_EQ(fs.CurrencyFormat, 2);
    EXPECT_EQ(fs.NegCurrFormat, 9);
    EXPECT_EQ(fs.CurrencyDecimals, 2);
    EXPECT_EQ(S(fs.LongMonthNames[0]), "gennaio");
    EXPECT_EQ(S(fs.LongMonthNames[11]), "dicembre");
    EXPECT_EQ(S(fs.ShortMonthNames[4]), "mag");
    // The day arrays start at Sunday, so lunedì is index 1 here, while the locale constants tested
    // below start at Monday.
    EXPECT_EQ(S(fs.LongDayNames[0]), "domenica");
    EXPECT_EQ(S(fs.LongDayNames[1]), "lunedì");
    EXPECT_EQ(S(fs.ShortDayNames[6]), "sab");
    EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 50);
}

TEST(FormatSettings, ChangesReachEveryRoutineAndResetRestoresThem)
{
    FormatSettings().DecimalSeparator = u'.';
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    // The dashes in the pattern are literal text when writing, but reading splits the fields at
    // DateSeparator, so 2024-03-05 would not parse without this line.
    FormatSettings().DateSeparator = u'-';
    EXPECT_EQ(S(FloatToStr(1.5)), "1.5");
    EXPECT_EQ(StrToFloat(QStringLiteral("2.25")), 2.25);
    EXPECT_EQ(S(DateToStr(EncodeDate(2024, 3, 5))), "2024-03-05");
    EXPECT_EQ(StrToDate(QStringLiteral("2024-03-05")), EncodeDate(2024, 3, 5));
    ResetFormatSettings();
    EXPECT_EQ(S(FloatToStr(1.5)), "1,5");
    EXPECT_EQ(S(DateToStr(EncodeDate(2024, 3, 5))), "05/03/2024");
}

TEST(FormatSettings, ChangeNotificationReachesEveryListenerOnce)
{
    std::vector<std::string> heard;
    // Declared ahead of the listeners because the first one captures them by reference, and second
    // gets its handle only after that listener exists. A late of 0 means the extra listener is not
    // yet added.
    int second = 0;
    int late = 0;
    const int first = SubscribeFormatSettingsChanged([&] {
        heard.push_back("first");
        // Dropping a later listener during the round: it is not called.
        UnsubscribeFormatSettingsChanged(second);
        // One added during the round waits for the next change.
        if (late == 0)
            late = SubscribeFormatSettingsChanged([&] { heard.push_back("late"); });
    });
    second = SubscribeFormatSettingsChanged([&] { heard.push_back("second"); });
    const int third = SubscribeFormatSettingsChanged([&] { heard.push_back("third"); });
    NotifyFormatSettingsChanged();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
    heard.clear();
    // In this round the first listener unsubscribes a handle that is already gone, which must do
    // no harm, and adds nothing since late is set. The late listener is heard last, as it
    // subscribed last.
    ResetFormatSettings();  // a reset is a change too
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third", "late"}));
    // The listeners hold references to locals of this test, so they must be gone before it
    // returns; a later change would otherwise call into dead variables.
    for (int handle : {first, third, late})
        UnsubscribeFormatSettingsChanged(handle);
    heard.clear();
    NotifyFormatSettingsChanged();
    EXPECT_TRUE(heard.empty());
}

TEST(FormatSettings, LocaleInfoOfTheItalianLocale)
{
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_SSHORTDATE)), "dd/MM/yyyy");
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_SLONGDATE)), "dddd d MMMM yyyy");
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_SDECIMAL)), ",");
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_STHOUSAND)), ".");
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_SDATE)), "/");
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_STIME)), ":");
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_SCURRENCY)), "€");
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_SMONTHNAME1 + 2)), "marzo");
    EXPECT_EQ(S(GetLocaleInfo(LOCALE_SDAYNAME1)), "lunedì");  // Windows counts days from Monday
    EXPECT_EQ(S(GetLocaleInfo(0x7777)), "");
    // The locale's patterns format and parse as they are: M reads like m.
    FormatSettings().ShortDateFormat = GetLocaleInfo(LOCALE_SSHORTDATE);
    EXPECT_EQ(S(DateToStr(EncodeDate(2024, 3, 5))), "05/03/2024");
    EXPECT_EQ(StrToDate(QStringLiteral("5/3/2024")), EncodeDate(2024, 3, 5));
    EXPECT_EQ(S(FormatDateTime(GetLocaleInfo(LOCALE_SLONGDATE), EncodeDate(2024, 3, 5))), "martedì 5 marzo 2024");
    EXPECT_EQ(S(FormatDateTime(GetLocaleInfo(LOCALE_SSHORTDATE), EncodeDate(2024, 3, 5))), "05/03/2024");
}

// ---- numbers ---------------------------------------------------------------------------------------------------

TEST(FloatToStr, GeneralFormatWithFifteenDigits)
{
    // The value is rounded to 15 significant digits and trailing zeros go: 0.1 + 0.2 is slightly
    // above 0.3 as a double, yet shows as 0,3. More than 15 integer digits switch to the exponent
    // form, and so do small values: 0.0001 stays plain, 0.00001 becomes 1E-5. Infinity and NaN
    // have words of their own, and minus zero loses its sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.5, "1,5"},
        {-3.0, "-3"},
        {0.1, "0,1"},
        {-0.5, "-0,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {12345.678, "12345,678"},
        {100.0, "100"},
        {123456789012345.0, "123456789012345"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},  // rounds up into the exponent form
        {1234567890123456.0, "1,23456789012346E15"},
        {1e20, "1E20"},
        {-2.5e100, "-2,5E100"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.5e-5, "1,5E-5"},
        {1e-300, "1E-300"},
        {1.7976931348623157e308, "1,79769313486232E308"},
        {5e-324, "4,94065645841247E-324"},
        {kInf, "INF"},
        {-kInf, "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FloatToStr(c.value)), c.text) << c.text;
}

TEST(FloatToStrF, AllFiveFormats)
{
    // For the fixed, number and currency formats digits is the count of decimals; for the exponent
    // format it is the least number of exponent digits, so 1234.5 with precision 4 and digits 2
    // gives 1,235E+03. Precision limits the significant digits first: 1.23456789 at 3 becomes 1.23
    // and is then padded to 1,23000.
    struct Case {
        double value;
        TFloatFormat format;
        int precision;
        int digits;
        const char* text;
    } cases[] = {
        {1234.5, ffFixed, 15, 2, "1234,50"},
        {-1234.5, ffFixed, 15, 0, "-1235"},
        {1234.5, ffNumber, 15, 2, "1.234,50"},
        {-1234567.891, ffNumber, 15, 2, "-1.234.567,89"},
        {123.0, ffNumber, 15, 0, "123"},
        {1234.5, ffCurrency, 15, 2, "€ 1.234,50"},
        {-1234.5, ffCurrency, 15, 2, "-€ 1.234,50"},
        {0.0, ffCurrency, 15, 2, "€ 0,00"},
        {1234.5, ffExponent, 4, 2, "1,235E+03"},
        {0.000123, ffExponent, 3, 0, "1,23E-4"},
        {0.0, ffExponent, 3, 3, "0,00E+000"},
        {-5.0, ffExponent, 1, 1, "-5E+0"},
        {123.456, ffGeneral, 4, 0, "123,5"},
        {123456.0, ffGeneral, 4, 2, "1,235E05"},
        {1.23456789, ffFixed, 3, 5, "1,23000"},  // precision caps the significant digits
        {1e20, ffFixed, 15, 2, "1E20"},          // more integer digits than the precision: scientific
        // Halves round away from zero on the decimal expansion.
        {0.5, ffFixed, 15, 0, "1"},
        {2.5, ffFixed, 15, 0, "3"},
        {-2.5, ffFixed, 15, 0, "-3"},
        {0.125, ffFixed, 15, 2, "0,13"},
        {1.005, ffFixed, 15, 2, "1,00"},  // 1.00499999999999989...
        {2.675, ffFixed, 15, 2, "2,67"},
        {999.995, ffFixed, 15, 2, "1000,00"},  // 999.99500000000000454... carries into a new digit
        {0.05, ffFixed, 15, 1, "0,1"},
        {0.04, ffFixed, 15, 1, "0,0"},
        // Nothing left after rounding: no minus sign.
        {-0.001, ffFixed, 15, 2, "0,00"},
        {-0.0, ffNumber, 15, 1, "0,0"},
        {-0.004, ffCurrency, 15, 2, "€ 0,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FloatToStrF(c.value, c.format, c.precision, c.digits)), c.text) << c.text;
}

// The 18 digits every rounding starts from are those of the exact expansion rounded half to even, as
// std::to_chars writes them, across and beyond the magnitudes most values have: powers of ten and their
// neighbours, exact halves at the 18th digit (odd integers over 8), and a spread of values.
TEST(FloatToStrF, EighteenDigitsAreThoseOfTheExactExpansion)
{
    std::vector<double> values = {0.01, 0.1, 0.3, 1.0, 2.675, 999.995, 1e15, 1e17, 9.999999999999999e17,
                                  1e18, 5e-3, 1e-300, 1.7976931348623157e308, 4.9e-324,
                                  1125899906842623.875, 1125899906842622.125, 562949953421312.625};
    // From 0.001 to 1e19, each power goes in with the nearest double below and above it, as the
    // exponent changes there and a run of nines may round up.
    for (int k = -3; k <= 19; ++k) {
        const double p = std::pow(10.0, k);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300)});
    }
    // Twenty odd integers just below 2^53. Dividing by 8 is exact in binary and leaves 16 integer
    // digits and three decimals, as in 1125899906842623.875.
    for (quint64 n = 9007199254740991ULL; n > 9007199254740991ULL - 40; n -= 2)
        values.push_back(static_cast<double>(n) / 8);  // 19 digits ending in 5: a tie at the 18th
    quint64 state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits divided by 2^53 give a number from 0 up to but not including 1, without
        // rounding. The power below then spreads the magnitudes from 0.001 to about 1e19.
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        values.push_back(std::pow(10.0, unit * 22 - 3) * (i % 2 ? -1 : 1));
        values.push_back(static_cast<double>(state % 100000000) * 12.345 / 1000);
    }
    for (const double v : values) {
        char buf[48];
        // Precision 17 counts the digits after the point, so with the one before it there are 18,
        // as many as the FloatToStrF call below asks for. The sign is dropped here and removed
        // from the mantissa later.
        const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
        const std::string expansion(buf, res.ptr);
        const std::string digits = expansion.substr(0, 1) + expansion.substr(2, 17);
        const int exponent = std::stoi(expansion.substr(expansion.find('e') + 1));
        const QString shown = FloatToStrF(v, ffExponent, 18, 0);
        const qsizetype e = shown.indexOf(u'E');
        ASSERT_GT(e, 0) << v;
        QString mantissa = shown.left(e);
        mantissa.remove(u'-').remove(u',');
        EXPECT_EQ(mantissa.toStdString(), digits) << expansion;
        EXPECT_EQ(shown.mid(e + 1).toInt(), exponent) << expansion;
    }
}

TEST(FloatToStrF, CurrencyLayoutsFollowTheSettings)
{
    TFormatSettings fs = TFormatSettings::Italian();
    const char* positive[] = {"€1,00", "1,00€", "€ 1,00", "1,00 €"};
    for (int f = 0; f < 4; ++f) {
        fs.CurrencyFormat = static_cast<quint8>(f);
        EXPECT_EQ(S(FloatToStrF(1, ffCurrency, 15, 2, fs)), positive[f]) << f;
    }
    const char* negative[] = {"(€1,00)", "-€1,00", "€-1,00", "€1,00-", "(1,00€)", "-1,00€", "1,00-€", "1,00€-",
                              "-1,00 €", "-€ 1,00", "1,00 €-", "€ 1,00-", "€ -1,00", "1,00- €", "(€ 1,00)",
                              "(1,00 €)"};
    // CurrencyFormat is still 3 from the loop above, yet the symbol moves with f: a negative
    // amount is laid out by NegCurrFormat alone, the place of the symbol included.
    for (int f = 0; f < 16; ++f) {
        fs.NegCurrFormat = static_cast<quint8>(f);
        EXPECT_EQ(S(FloatToStrF(-1, ffCurrency, 15, 2, fs)), negative[f]) << f;
    }
}

// An exact decimal shown as currency keeps every digit a double would lose, and otherwise agrees with the
// double's own currency text.
TEST(DecimalToCurrencyText, ExactDigitsRoundedHalfAwayFromZero)
{
    const TFormatSettings fs = TFormatSettings::Italian();
    // The digits come from the text itself, not from a double: 922337203685477.5807 has 19, more
    // than a double can tell apart. Point and comma both serve as the decimal mark, leading zeros
    // go, and text that is no number comes back unchanged.
    struct Case {
        const char* decimal;
        int digits;
        const char* shown;  // nullptr: as FloatToStrF shows the same number
    } cases[] = {
        {"1234.5", 2, nullptr},
        {"-1234.5", 2, nullptr},
        {"0", 2, nullptr},
        {"0.004", 2, nullptr},
        {"-0.004", 2, "€ 0,00"},  // no minus before a zero
        {"999.995", 2, "€ 1.000,00"},
        {"-999.995", 2, "-€ 1.000,00"},
        {"922337203685477.5807", 4, "€ 922.337.203.685.477,5807"},
        {"-922337203685477.5808", 4, "-€ 922.337.203.685.477,5808"},
        {"12345678901234.5678", 4, "€ 12.345.678.901.234,5678"},
        {"12345678901234.5679", 2, "€ 12.345.678.901.234,57"},
        {"99999999999999.9999", 2, "€ 100.000.000.000.000,00"},
        {"12345678901234,5678", 0, "€ 12.345.678.901.235"},
        {"007.1", 1, "€ 7,1"},
        {"abc", 2, "abc"},
        {"", 2, ""},
    };
    for (const Case& c : cases) {
        const QString decimal = QString::fromLatin1(c.decimal);
        const std::string expected = c.shown ? std::string(c.shown)
                                             : S(FloatToStrF(QString(decimal).replace(u',', u'.').toDouble(),
                                                             ffCurrency, 18, c.digits, fs));
        EXPECT_EQ(S(DecimalToCurrencyText(decimal, c.digits, fs)), expected) << c.decimal;
    }
}

TEST(FormatFloat, Patterns)
{
    // A 0 is a digit that must appear and a # one that may be left out: 0.25 under #.## gives ,25.
    // A # between zeros counts as a 0, so 1.2 under 0.0#0 is 1,200. Integer digits beyond the
    // places are kept, quoted text is copied, and the minus goes ahead of leading text, as in -€
    // 1.234,50. An empty pattern or first section falls back to the general form.
    struct Case {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", -0.5, "-0,50"},
        {"#,##0.00", 1e15, "1.000.000.000.000.000,00"},
        {"#,##0", -1234.0, "-1.234"},
        {"0.###", 1.5, "1,5"},
        {"0.###", 2.0, "2"},
        {"0.###", 1.23456, "1,235"},
        {"0.0#0", 1.2, "1,200"},
        {"#.##", 0.25, ",25"},
        {"#", 0.0, ""},
        {"0", 0.0, "0"},
        {"000", 5.0, "005"},
        {"0", 1e20, "100000000000000000000"},
        {"##0.", 3.7, "4"},
        {"##0.##", 12.3, "12,3"},
        {"0.00", 1.005, "1,00"},
        {"0.00", 0.125, "0,13"},
        {"0.00", 999.995, "1000,00"},
        {"0.00", -0.001, "0,00"},
        {"0.00", -0.0, "0,00"},
        {"0 kg", 5.0, "5 kg"},
        {"'€ '#,##0.00", 1234.5, "€ 1.234,50"},
        {"'€ '#,##0.00", -1234.5, "-€ 1.234,50"},
        {"\"Tot: \"0", 42.0, "Tot: 42"},
        {"'#'0", 7.0, "#7"},
        // Exponent forms.
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.00E-00", 1234.5, "1,23E03"},
        {"0.00E+00", 0.000123, "1,23E-04"},
        {"0.0e+0", 0.0, "0,0e+0"},
        {"00.0E+0", 1234.5, "12,3E+2"},
        // Sections: positive;negative;zero.
        {"0.00;(0.00)", 5.0, "5,00"},
        {"0.00;(0.00)", -5.0, "(5,00)"},
        {"0.00;(0.00);'zero'", 0.0, "zero"},
        {"0.00;(0.00);'zero'", -0.001, "zero"},  // zero after rounding
        {"0.00;(0.00)", -0.001, "0,00"},
        {"0.00;;'zero'", -5.0, "-5,00"},  // an empty section falls back to the first
        {"0.00;'neg;ativo'", -1.0, "neg;ativo"},
        {"", 1.5, "1,5"},
        {";(0)", 2.5, "2,5"},
    };
    // A pattern kept for many values (the report build keeps one per expression) gives what a fresh call gives,
    // whatever values it formatted before, as its sections were all scanned at once.
    std::map<std::string, TFloatPattern> kept;
    // The second round takes the rows backwards, so a kept pattern meets its values in another
    // order and anything carried over from one value to the next would show.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            EXPECT_EQ(S(FormatFloat(QString::fromUtf8(c.format), c.value)), c.text) << c.format << " " << c.value;
            const auto it = kept.try_emplace(c.format, QString::fromUtf8(c.format)).first;
            EXPECT_EQ(S(it->second.Format(c.value)), c.text) << c.format << " " << c.value << " kept";
        }
        std::reverse(std::begin(cases), std::end(cases));
    }
}

// Patterns of digit places alone take a road of their own; an empty quoted text keeps the same pattern on the
// general one. Both give the same text for awkward values.
TEST(FormatFloat, DigitPlacesAloneReadAsTheGeneralPatternReads)
{
    const char* patterns[] = {"#,##0.00", "0.###", "#.##", "#", "0", "000", "##0.", "0.0#0", ",0", "#,#,#0.0,0",
                              "00.00;#,##0;0.0", ".00", "0."};
    const double values[] = {0.0, -0.0, 0.5, -0.5, 0.004, 0.005, 0.125, 1.005, 9.995, 999.995, 1234.5, -1234.5,
                             1234567.891, 1e15, 1e20, -1e-20, 123456789012345678.0, 2.5e-7, 0.1 + 0.2,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    for (const char* p : patterns) {
        const TFloatPattern plain(QString::fromLatin1(p));
        // Each section needs its own pair of quotes: 00.00;#,##0;0.0 becomes
        // 00.00'';#,##0'';0.0''. The replacement covers the sections before a semicolon and the
        // added pair covers the last.
        const TFloatPattern general(QString::fromLatin1(p).replace(u';', QStringLiteral("'';")) + QStringLiteral("''"));
        for (const double v : values) {
            EXPECT_EQ(S(plain.Format(v)), S(general.Format(v))) << p << " " << v;
            // The opposite sign is tried too, since the sign picks the section and decides on the
            // minus.
            EXPECT_EQ(S(plain.Format(-v)), S(general.Format(-v))) << p << " " << -v;
        }
    }
}

TEST(FormatFloat, UsesTheGivenSettings)
{
    TFormatSettings fs = TFormatSettings::Italian();
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u'\'';
    EXPECT_EQ(S(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, fs)), "1'234.50");
    EXPECT_EQ(S(FloatToStr(0.5, fs)), "0.5");
}

TEST(StrToFloat, AcceptsTheSettingsNumbers)
{
    // Blanks at either end are accepted, and digits may be missing on one side of the decimal
    // comma. 1e-400 is too small for a double and reads as 0, whereas 1e400 is refused in the next
    // test.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1,5", 1.5},    {" -2,25 ", -2.25}, {"+3", 3},     {"1E3", 1000},    {"1,5e-2", 0.015},
        {",5", 0.5},     {"5,", 5},          {"007", 7},    {"1e-400", 0.0},  {"0,1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToFloat(QString::fromUtf8(c.text)), c.value) << c.text;
        double v = -1;
        EXPECT_TRUE(TryStrToFloat(QString::fromUtf8(c.text), v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(StrToFloat, RefusesOtherText)
{
    // Thousand separators are not read, so 1.000,5, as the ffNumber format would write it, does
    // not parse back. INF is refused too, although FloatToStr writes it.
    const char* bad[] = {"1.5", "1.000,5", "", " ", "abc", "1,5x", "1e", "e5", ",", "1e+", "--1", "1e400", "1 5",
                         "1,5,0", "INF", "0x10"};
    for (const char* text : bad) {
        // The Try form must leave its output untouched on refusal; 42 shows whether it was
        // written.
        double v = 42;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(text), v)) << text;
        EXPECT_EQ(v, 42) << text;
        EXPECT_EQ(StrToFloatDef(QString::fromUtf8(text), -1), -1) << text;
        EXPECT_EQ(ConvertErrorOf([&] { StrToFloat(QString::fromUtf8(text)); }),
                  std::string("'") + text + "' is not a valid floating point value");
    }
    TFormatSettings fs = TFormatSettings::Italian();
    fs.DecimalSeparator = u'.';
    EXPECT_EQ(StrToFloat(QStringLiteral("1.5"), fs), 1.5);
    double v = 0;
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,5"), v, fs));
}

TEST(StrToInt, DecimalAndHexadecimal)
{
    // Hexadecimal is read as a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 the lowest int,
    // though the decimal 2147483648 is out of range. $100000000 needs 33 bits and is refused. A
    // leading blank passes and a trailing one does not, unlike in StrToFloat.
    struct Case {
        const char* text;
        qint64 value;
    } cases[] = {
        {"12", 12},          {" -7", -7},          {"+5", 5},           {"$FF", 255},        {"0x1A", 26},
        {"0X1a", 26},        {"-$10", -16},        {"2147483647", 2147483647},              {"-2147483648", -2147483648LL},
        {"$FFFFFFFF", -1},   {"$80000000", -2147483648LL}, {"007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value) << c.text;
    }
    const char* bad[] = {"2147483648", "-2147483649", "12 ", "1.5", "", "$", "0x", "abc", "1.000", "$100000000",
                         "- 1", "1e3"};
    for (const char* text : bad) {
        int v = 9;
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(text), v)) << text;
        EXPECT_EQ(v, 9);
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(text), -3), -3) << text;
        EXPECT_EQ(ConvertErrorOf([&] { StrToInt(QString::fromUtf8(text)); }),
                  std::string("'") + text + "' is not a valid integer value");
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64(QStringLiteral("5000000000")), 5000000000LL);
    EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), 0), 0);
    EXPECT_EQ(ConvertErrorOf([] { StrToInt64(QStringLiteral("x")); }), "'x' is not a valid integer value");
}

TEST(Round, HalvesToEvenAndTruncTowardZero)
{
    // An exact half goes to the even neighbour: 0.5 and -0.5 to 0, 1.5 and 2.5 both to 2.
    // FloatToStrF differs, as it shows 2.5 without decimals as 3, so the two can't stand in for
    // each other.
    struct Case {
        double value;
        qint64 rounded;
        qint64 truncated;
    } cases[] = {
        {0.5, 0, 0},   {1.5, 2, 1},   {2.5, 2, 2},     {3.5, 4, 3},     {-0.5, 0, 0},  {-1.5, -2, -1},
        {-2.5, -2, -2}, {2.6, 3, 2},  {-2.6, -3, -2},  {2.4, 2, 2},     {1e15 + 0.5, 1000000000000000, 1000000000000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Round(c.value), c.rounded) << c.value;
        EXPECT_EQ(Trunc(c.value), c.truncated) << c.value;
    }
}

TEST(Format, Conversions)
{
    // After an explicit index the count goes on from there: %1:s %0:s %s takes arguments 1, 0 and
    // then 1. Precision depends on the letter: least digits for d and x, longest length for s,
    // decimals for f and n, significant digits for e, so %.3e of 1234.5 is 1,23E+003. An int of -1
    // under u or x is taken as 32 bits, which gives 4294967295 or FFFFFFFF.
    struct Case {
        const char* format;
        QVariantList args;
        const char* text;
    } cases[] = {
        {"%s e %s", {QStringLiteral("a"), QStringLiteral("b")}, "a e b"},
        {"%d", {42}, "42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%05d", {3}, "    3"},  // no zero flag: the width pads with blanks
        {"%.3d", {-5}, "-005"},
        {"%.2d", {5}, "05"},
        {"%d", {qint64(1) << 40}, "1099511627776"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b"},
        {"%0:s-%0:s", {QStringLiteral("x")}, "x-x"},
        {"%0:-4s|", {QStringLiteral("x")}, "x   |"},
        {"%5s|", {QStringLiteral("ab")}, "   ab|"},
        {"%-5s|", {QStringLiteral("ab")}, "ab   |"},
        {"%.2s", {QStringLiteral("abcd")}, "ab"},
        {"%s", {QVariant::fromValue(nullptr)}, ""},
        {"%s", {true}, "True"},
        {"%s", {1.5}, "1,5"},
        {"%.2f", {1234.567}, "1234,57"},
        {"%12.3f", {3.14159}, "       3,142"},
        {"%2.6f", {1.5}, "1,500000"},
        {"%1.4f", {0.5}, "0,5000"},
        {"%f", {2.0}, "2,00"},
        {"%f", {2}, "2,00"},
        {"%.0f", {2.5}, "3"},
        {"%.2f", {-0.001}, "0,00"},
        {"%n", {1234567.5}, "1.234.567,50"},
        {"%.0n", {1234567.5}, "1.234.568"},
        {"%m", {-1234.5}, "-€ 1.234,50"},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {1234.5}, "1,23E+003"},
        {"%g", {0.5}, "0,5"},
        {"%g", {1e20}, "1E020"},
        {"100%%", {}, "100%"},
        {"%d%%", {50}, "50%"},
        {"nessun argomento", {}, "nessun argomento"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(Format(QString::fromUtf8(c.format), c.args)), c.text) << c.format;
}

TEST(Format, InvalidOrIncompatible)
{
    // The argument must fit the letter: d refuses 1.5 although f accepts the integer 2, and text
    // is not converted to a number. Indexes count from 0, so %2:s asks for a third argument that
    // is not there. A star for the width is refused as well.
    struct Case {
        const char* format;
        QVariantList args;
    } cases[] = {
        {"%d", {QStringLiteral("x")}},
        {"%d", {1.5}},
        {"%x", {true}},
        {"%f", {QStringLiteral("1,5")}},
        {"%s %s", {QStringLiteral("a")}},
        {"%2:s", {1, 2}},
        {"%z", {1}},
        {"%*d", {3, 4}},
        {"abc %", {}},
        {"%s", {QVariant(QVariantList{1, 2})}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertErrorOf([&] { Format(QString::fromUtf8(c.format), c.args); }),
                  std::string("Format '") + c.format + "' invalid or incompatible with argument");
}

// ---- dates and times -------------------------------------------------------------------------------------------

TEST(DateTime, EncodeAndDecodeDayCounts)
{
    // Day 0 is 30 December 1899. 1 January 1900 is day 2 and 1 March is day 61, 59 days later,
    // because February 1900 had 28 days.
    struct Case {
        int y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},      {1900, 1, 1, 2},       {1899, 12, 29, -1},
        {2000, 2, 29, 36585}, {2024, 3, 5, 45356},    {1, 1, 1, -693593},    {9999, 12, 31, 2958465},
        {1900, 3, 1, 61},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.value, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.value;
        EXPECT_EQ(DateTimeFromQDate(QDate(c.y, c.m, c.d)), c.value);
        EXPECT_EQ(QDateFromDateTime(c.value), QDate(c.y, c.m, c.d));
    }
    // Years run from 1 to 9999, and a day past the end of its month is refused, not carried into
    // the next month.
    const int bad[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2024, 13, 1}, {2024, 4, 31},
                          {2024, 1, 0}};
    for (const auto& b : bad) {
        TDateTime r = 7;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], r));
        EXPECT_EQ(r, 7);
        EXPECT_EQ(ConvertErrorOf([&] { EncodeDate(b[0], b[1], b[2]); }), "Invalid argument to date encode");
    }
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(1, 60, 0, 0); }), "Invalid argument to time encode");
    EXPECT_EQ(ConvertErrorOf([] { EncodeTime(1, 0, 0, 1000); }), "Invalid argument to time encode");
}

// Every day of the calendar, read as QDate reads it.
TEST(DateTime, DecodeDateKeepsQDatesCalendarOnEveryDay)
{
    int mismatches = 0;
    for (qint64 day = -693593; day <= 2958465; ++day) {
        int y = 0, m = 0, d = 0;
        // The added fraction points away from zero: day -1 becomes -1.75, and dropping the
        // fraction must give -1 again, not -2.
        DecodeDate(static_cast<double>(day) + (day < 0 ? -0.75 : 0.75), y, m, d);  // the day counts toward 0
        // Julian day 2415019 is 30 December 1899, the day 0 of these values. The first four
        // mismatches are printed and the others just counted, so a broken calendar does not flood
        // the log.
        if (QDate(y, m, d) != QDate::fromJulianDay(2415019 + day) && ++mismatches < 5)
            ADD_FAILURE() << day << ": " << y << "-" << m << "-" << d;
    }
    EXPECT_EQ(mismatches, 0);
    int y = 1, m = 1, d = 1;
    DecodeDate(2958466, y, m, d);  // past 9999-12-31: no date
    EXPECT_EQ(y + m + d, 0);
}

TEST(DateTime, FractionIsTheTimeWhateverTheSign)
{
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    // -1.25 is day -1 and a quarter of a day taken without its sign, so 29 December 1899 at 06:00.
    // Rounding down instead would give day -2 and 18:00.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, z);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
    EXPECT_EQ(QTime(h, n, s, z), QTime(6, 0));
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    EXPECT_EQ(QDateTimeFromDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(DateTimeFromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(DateTimeFromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(18, 0))), 45356.75);

    // Within half a millisecond of midnight the value is the next day.
    DecodeDate(1 - 1e-10, y, m, d);
    // 1e-10 of a day is under 9 microseconds, so both routines must round to the millisecond in
    // the same way; if the date were cut instead, it would be a day behind the time.
    DecodeTime(1 - 1e-10, h, n, s, z);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 31));
    EXPECT_EQ(h + n + s + z, 0);
    DecodeTime(At(2024, 3, 5, 14, 7, 9, 45), h, n, s, z);
    EXPECT_EQ(QTime(h, n, s, z), QTime(14, 7, 9, 45));
}

TEST(DateTime, CalendarFacts)
{
    // Days count from Sunday as 1 to Saturday as 7. The fraction is ignored, and -1.25 falls on a
    // Friday, 6, one day before day 0.
    EXPECT_EQ(DayOfWeek(0), 7);  // 30 December 1899 was a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3) + 0.9), 1);
    EXPECT_EQ(DayOfWeek(-1.25), 6);
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
}

TEST(DateTime, NowAndDateComeFromTheClock)
{
    Clock::Set(QDateTime(QDate(2026, 5, 20), QTime(10, 30, 15)));
    EXPECT_EQ(Date(), EncodeDate(2026, 5, 20));
    EXPECT_EQ(Now(), EncodeDate(2026, 5, 20) + EncodeTime(10, 30, 15, 0));
    EXPECT_EQ(Time(), EncodeTime(10, 30, 15, 0));
}

TEST(FormatDateTime, Patterns)
{
    const TDateTime v = At(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday
    // The length of a run of letters picks the form: d and dd give the number, ddd and dddd the
    // names, ddddd and dddddd the short and long date patterns of the settings. m means minutes
    // after an hour and months elsewhere, while n stands for minutes. c leaves the time out at
    // midnight, so a plain date shows without 00:00:00, and an empty pattern reads as c. On the
    // 12-hour clock both 0:30 and 12:30 show hour 12.
    struct Case {
        const char* format;
        TDateTime value;
        const char* text;
    } cases[] = {
        {"dd/mm/yyyy", v, "05/03/2024"},
        {"d/m/yy", v, "5/3/24"},
        {"y yyy", v, "24 2024"},
        {"ddd d mmm yyyy", v, "mar 5 mar 2024"},
        {"dddd d mmmm yyyy", v, "martedì 5 marzo 2024"},
        {"DD/MM/YYYY", v, "05/03/2024"},
        {"ddddd", v, "05/03/2024"},
        {"dddddd", v, "martedì 5 marzo 2024"},
        {"hh:nn:ss", v, "14:07:09"},
        {"h:mm", v, "14:07"},  // m after h is minutes
        {"hh mm", v, "14 07"},
        {"mm", v, "03"},
        {"hh:nn:ss.zzz", v, "14:07:09.045"},
        {"z", v, "45"},
        {"t", v, "14:07"},
        {"tt", v, "14:07:09"},
        {"c", v, "05/03/2024 14:07:09"},
        {"", v, "05/03/2024 14:07:09"},
        {"c", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"h:nn am/pm", v, "2:07 pm"},
        {"h:nn AM/PM", v, "2:07 PM"},
        {"h a/p", v, "2 p"},
        {"hh ampm", v, "02 PM"},
        {"h am/pm", EncodeTime(0, 30, 0, 0), "12 am"},
        {"h am/pm", EncodeTime(12, 30, 0, 0), "12 pm"},
        {"aaaa", v, "martedì"},
        {"yyyy-mm-dd", v, "2024-03-05"},
        {"'Oggi è' dddd", v, "Oggi è martedì"},
        {"\"ore\" hh", v, "ore 14"},
        {"hh'h'nn", v, "14h07"},
        {"dd/mm/yyyy hh:nn", -1.25, "29/12/1899 06:00"},
        {"dd/mm/yyyy", 0, "30/12/1899"},
        {"yyyy d m yy", EncodeDate(999, 1, 2), "0999 2 1 99"},
        {"yyyy/mm/dd", EncodeDate(1, 1, 1), "0001/01/01"},
        {"yyyy-m-d yy", EncodeDate(2005, 12, 31), "2005-12-31 05"},
        {"h:n:s", EncodeTime(9, 5, 0, 0), "9:5:0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FormatDateTime(QString::fromUtf8(c.format), c.value)), c.text) << c.format;
}

TEST(FormatDateTime, SeparatorsComeFromTheSettingsUnlessQuoted)
{
    TFormatSettings fs = TFormatSettings::Italian();
    // In a pattern / and : stand for these two separators, while a dash or a point is copied as it
    // is. The quoted colons in the second check therefore survive the change to a point.
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u'.';
    const TDateTime v = At(2024, 3, 5, 14, 7, 9, 45);
    EXPECT_EQ(S(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), v, fs)), "05-03-2024 14.07");
    EXPECT_EQ(S(FormatDateTime(QStringLiteral("yyyy-mm-dd hh\":\"nn\":\"ss.zzz"), v, fs)), "2024-03-05 14:07:09.045");
    EXPECT_EQ(S(DateTimeToStr(v, fs)), "05-03-2024 14.07.09");
}

// A pattern read once serves many values, and what it takes from the settings follows the settings of each call.
TEST(FormatDateTime, APatternReadOnceFollowsTheSettingsOfEachCall)
{
    // c expands to the short date and long time patterns of the settings, so the expansion cannot
    // be fixed when the pattern is read; ddd takes its name from the same settings.
    const TDateTimePattern pattern(QStringLiteral("c (ddd)"));
    const TDateTime a = At(2024, 3, 5, 14, 7, 9), b = EncodeDate(1999, 12, 31);
    TFormatSettings us = TFormatSettings::Italian();
    us.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    us.LongTimeFormat = QStringLiteral("h:nn am/pm");
    us.ShortDayNames[2] = QStringLiteral("Tue");
    // The first value comes back as the last row, after us has been used, to show that nothing
    // from the earlier settings sticks. A null fs stands for the process-wide settings.
    struct Case {
        TDateTime value;
        const TFormatSettings* fs;
        const char* text;
    } cases[] = {
        {a, nullptr, "05/03/2024 14:07:09 (mar)"},
        {b, nullptr, "31/12/1999 (ven)"},
        {a, &us, "03/05/2024 2:07 pm (Tue)"},  // the nested patterns read again for other settings
        {a, nullptr, "05/03/2024 14:07:09 (mar)"},
    };
    for (const Case& c : cases) {
        const TFormatSettings& fs = c.fs ? *c.fs : FormatSettings();
        EXPECT_EQ(S(pattern.Format(c.value, fs)), c.text);
        EXPECT_EQ(pattern.Format(c.value, fs), FormatDateTime(pattern.Text(), c.value, fs));
    }
}

TEST(FormatDateTime, ShortForms)
{
    const TDateTime v = At(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(S(DateToStr(v)), "05/03/2024");
    EXPECT_EQ(S(TimeToStr(v)), "14:07:09");
    EXPECT_EQ(S(DateTimeToStr(v)), "05/03/2024 14:07:09");
    EXPECT_EQ(S(DateTimeToStr(EncodeDate(2024, 3, 5))), "05/03/2024");
    EXPECT_EQ(S(DateTimeToStr(0.5)), "30/12/1899 12:00:00");
}

TEST(StrToDate, FieldsInShortDateFormatOrder)
{
    SetToday(2026, 5, 20);
    // Missing fields are filled from the clock set above: 5/3 takes 2026 and 15 takes May 2026. 75
    // would be 1975, before 1976, so it moves up a century to 2075, while 0075 stays the year 75.
    struct Case {
        const char* text;
        int y, m, d;
    } cases[] = {
        {"05/03/2024", 2024, 3, 5},
        {" 5/3/2024 ", 2024, 3, 5},
        {"5 / 3 / 2024", 2024, 3, 5},
        {"03/04/2026/", 2026, 4, 3},  // a trailing separator is allowed
        {"29/02/2024", 2024, 2, 29},
        {"5/3", 2026, 3, 5},  // two numbers: the current year
        {"15", 2026, 5, 15},  // one number: the current month and year
        {"1/1/0075", 75, 1, 1},  // four digits are never widened
        // Two-digit years: window 50 from 2026 puts the century start at 1976.
        {"1/1/75", 2075, 1, 1},
        {"1/1/76", 1976, 1, 1},
        {"1/1/00", 2000, 1, 1},
        {"1/1/5", 2005, 1, 1},
        {"1/1/99", 1999, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToDate(QString::fromUtf8(c.text)), EncodeDate(c.y, c.m, c.d)) << c.text;
}

TEST(StrToDate, TwoDigitYearsFollowTheWindow)
{
    SetToday(2026, 5, 20);
    // The window reaches back from the current year: 2026 - 90 is 1936, so 36 is 1936 and 35 moves
    // to 2035. A window of 0 keeps the current century, hence 2099 and 2000.
    struct Case {
        int window;
        const char* text;
        int year;
    } cases[] = {
        {90, "1/1/35", 2035}, {90, "1/1/36", 1936}, {60, "1/1/65", 2065}, {60, "1/1/66", 1966},
        {0, "1/1/99", 2099},  {0, "1/1/00", 2000},
    };
    for (const Case& c : cases) {
        FormatSettings().TwoDigitYearCenturyWindow = c.window;
        EXPECT_EQ(StrToDate(QString::fromUtf8(c.text)), EncodeDate(c.year, 1, 1)) << c.window << " " << c.text;
    }
    // The clock decides the century too.
    FormatSettings().TwoDigitYearCenturyWindow = 50;
    SetToday(2090, 1, 1);
    EXPECT_EQ(StrToDate(QStringLiteral("1/1/40")), EncodeDate(2040, 1, 1));
    EXPECT_EQ(StrToDate(QStringLiteral("1/1/39")), EncodeDate(2139, 1, 1));
}

TEST(StrToDate, OtherOrdersAndSeparators)
{
    SetToday(2026, 5, 20);
    TFormatSettings ymd = TFormatSettings::Italian();
    // The order of the letters in ShortDateFormat decides which field is which. With the year left
    // out the other two keep their order, so 4/3 is 3 April.
    ymd.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_EQ(StrToDate(QStringLiteral("2024/03/05"), ymd), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(QStringLiteral("4/3"), ymd), EncodeDate(2026, 4, 3));
    EXPECT_EQ(StrToDate(QStringLiteral("24/03/05"), ymd), EncodeDate(2024, 3, 5));
    TFormatSettings mdy = TFormatSettings::Italian();
    mdy.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    EXPECT_EQ(StrToDate(QStringLiteral("3/5/2024"), mdy), EncodeDate(2024, 3, 5));
    TFormatSettings dash = TFormatSettings::Italian();
    dash.DateSeparator = u'-';
    EXPECT_EQ(StrToDate(QStringLiteral("5-3-2024"), dash), EncodeDate(2024, 3, 5));
    TDateTime v = 0;
    EXPECT_FALSE(TryStrToDate(QStringLiteral("5/3/2024"), v, dash));
}

TEST(StrToDate, RefusesBadDates)
{
    SetToday(2026, 5, 20);
    // A separator after a full date may stand, as in the accepted 03/04/2026/, but 3/4/ is
    // refused: its second separator calls for a year. A date with a time behind it is no date here
    // either.
    const char* bad[] = {"31/02/2024", "29/02/2023", "32/01/2024", "1/13/2024", "0/1/2024", "3/4/", "3/4/x",
                         "12345/1/1", "", " ", "abc", "5-3-2024", "05/03/2024 10:00", "1/1/10000",
                         "05/03/20261", "05/03/202614", "1/1/99999", "100000/1/1"};
    for (const char* text : bad) {
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToDate(QString::fromUtf8(text), v)) << text;
        EXPECT_EQ(v, 7);
        EXPECT_EQ(ConvertErrorOf([&] { StrToDate(QString::fromUtf8(text)); }),
                  std::string("'") + text + "' is not a valid date");
    }
}

TEST(StrToTime, HoursMinutesSecondsAndMarkers)
{
    // The part after the decimal comma is a fraction of a second, not a count of milliseconds: ,5
    // is 500 and ,045 is 45. PM adds 12 to hours other than 12, and 12 AM is hour 0. The marker
    // may stand on either side.
    struct Case {
        const char* text;
        int h, n, s, z;
    } cases[] = {
        {"10:30", 10, 30, 0, 0},     {"10:30:15", 10, 30, 15, 0}, {" 9:05 ", 9, 5, 0, 0},
        {"10:30:15,5", 10, 30, 15, 500}, {"10:30:15,045", 10, 30, 15, 45}, {"10", 10, 0, 0, 0},
        {"2:30 PM", 14, 30, 0, 0},   {"2:30 pm", 14, 30, 0, 0},   {"12:00 AM", 0, 0, 0, 0},
        {"12:15 PM", 12, 15, 0, 0},  {"PM 2:30", 14, 30, 0, 0},   {"23:59:59", 23, 59, 59, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToTime(QString::fromUtf8(c.text)), EncodeTime(c.h, c.n, c.s, c.z)) << c.text;
    // With a marker the hour must lie between 1 and 12, so 13:00 PM and 0:30 AM are refused. 10.30
    // fails because the point is not the time separator of the settings.
    const char* bad[] = {"24:00", "10:60", "10:", "", "13:00 PM", "0:30 AM", "10:30:15,", "10.30", "x"};
    for (const char* text : bad)
        EXPECT_EQ(ConvertErrorOf([&] { StrToTime(QString::fromUtf8(text)); }),
                  std::string("'") + text + "' is not a valid time")
            << text;
}

TEST(StrToDateTime, DateTimeOrEither)
{
    SetToday(2026, 5, 20);
    // Either part may be missing: a date alone is midnight and a time alone is a fraction on day
    // 0. For 29/12/1899 06:00 the time is subtracted from the day count, -1 - 0.25, since adding
    // it would land on day 0.
    struct Case {
        const char* text;
        TDateTime value;
    } cases[] = {
        {"05/03/2024 14:07:09", At(2024, 3, 5, 14, 7, 9)},
        {"05/03/2024", EncodeDate(2024, 3, 5)},
        {"14:07", EncodeTime(14, 7, 0, 0)},
        {"5/3 8:00", At(2026, 3, 5, 8)},
        {"29/12/1899 06:00", -1.25},
        {"31/12/9999 23:59:59", At(9999, 12, 31, 23, 59, 59)},
        {"01/01/0001 00:00", At(1, 1, 1)},
        {"05/03/02026 14:00", At(2026, 3, 5, 14)},  // leading zeros are no digits beyond
        {"05/03/2026 0014:07", At(2026, 3, 5, 14, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToDateTime(QString::fromUtf8(c.text)), c.value) << c.text;
    // Digits a field does not take make the text no date: "20261" is no year 2026 at one o'clock.
    const char* bad[] = {"05/03/2024 25:00", "05/03/2024 14:07 x", "31/02/2024 10:00", "", "domani",
                         "05/03/20261", "05/03/202614", "01/01/10000", "1/1/20260 14:00", "05/03/2026 14:07:1000"};
    for (const char* text : bad)
        EXPECT_EQ(ConvertErrorOf([&] { StrToDateTime(QString::fromUtf8(text)); }),
                  std::string("'") + text + "' is not a valid date and time")
            << text;
}

TEST(DateTime, FormatAndParseRoundTrip)
{
    SetToday(2026, 5, 20);
    // Equality can be exact because these values carry no milliseconds, which the text would drop.
    // The midnight value is written as a date alone and must still read back the same.
    for (TDateTime v : {At(2024, 2, 29, 23, 59, 59), At(1, 1, 1), At(9999, 12, 31, 12), -1.25, 0.5}) {
        const QString text = DateTimeToStr(v);
        EXPECT_EQ(StrToDateTime(text), v) << S(text);
    }
}

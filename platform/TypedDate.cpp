/*
 * Reads a typed date and sorts it into outcomes: blank, not a date, a day that does not exist, or
 * a date with its value. Read takes the order of the parts from the short date format, cuts the
 * text into three digit strings, widens a short year and lets TryEncodeDate judge the result.
 * Pattern and StandardFormat use the same order rule, and Refusal turns the outcome into a
 * message.
 */
#include "platform/TypedDate.h"

#include "platform/Clock.h"

#include <QStringList>

namespace {

enum class Order { DMY, MDY, YMD };

// The order of the first day, month or year letter of the short date format.
Order OrderOf(const QString& format)
{
    // Only the first letter found decides, so "yyyy/dd/mm" is also read as year, month, day.
    for (const QChar c : format) {
        switch (c.toUpper().unicode()) {
        case u'E':
        case u'Y': return Order::YMD;
        case u'M': return Order::MDY;
        case u'D': return Order::DMY;
        default: break;
        }
    }
    return Order::MDY;
}

// Accepts ASCII digits only. An empty string fails, which refuses a missing part such as in
// "1//2024".
bool AllDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

TTypedDate TTypedDate::Read(const QString& text, const TFormatSettings& fs)
{
    TTypedDate r;
    r.m_text = text.trimmed();
    if (r.m_text.isEmpty())
        return r;
    // Every early return below keeps this outcome; only the calendar check at the end changes it.
    r.m_kind = NotADate;
    const Order order = OrderOf(fs.ShortDateFormat);

    // The three parts as written: day and month of one or two digits, the year of two or four.
    QString parts[3];
    if (AllDigits(r.m_text)) {
        // Digits only: two for the day, two for the month, four or two for the year.
        const qsizetype n = r.m_text.size();
        if (n != 8 && n != 6)
            return r;
        // In day order "25122024" splits into 25, 12, 2024 and "251224" into 25, 12, 24.
        const int yearLength = n == 8 ? 4 : 2;
        if (order == Order::YMD) {
            parts[0] = r.m_text.left(yearLength);
            parts[1] = r.m_text.mid(yearLength, 2);
            parts[2] = r.m_text.mid(yearLength + 2, 2);
        } else {
            parts[0] = r.m_text.left(2);
            parts[1] = r.m_text.mid(2, 2);
            parts[2] = r.m_text.mid(4);
        }
    } else {
        const QStringList split = r.m_text.split(fs.DateSeparator);
        if (split.size() != 3)
            return r;
        for (int i = 0; i < 3; ++i) {
            // Spaces around the separators are allowed.
            parts[i] = split[i].trimmed();
            if (!AllDigits(parts[i]))
                return r;
        }
    }
    const int yearAt = order == Order::YMD ? 0 : 2;
    const int monthAt = order == Order::MDY ? 0 : 1;
    const int dayAt = order == Order::DMY ? 0 : order == Order::MDY ? 1 : 2;
    const QString& year = parts[yearAt];
    // Refuses a year of three digits. The length limits also keep the conversions to int below
    // from overflowing.
    if (parts[dayAt].size() > 2 || parts[monthAt].size() > 2 || (year.size() != 2 && year.size() != 4))
        return r;

    r.m_day = parts[dayAt].toInt();
    r.m_month = parts[monthAt].toInt();
    r.m_year = year.toInt();
    r.m_yearDigits = static_cast<int>(year.size());
    if (r.m_yearDigits == 2) {
        // Widened as the settings' window says, the same way the shared date conversion does.
        const int window = fs.TwoDigitYearCenturyWindow;
        // With a window of 50 in 2024 the base is 1974 and its century 1900: "80" becomes 1980,
        // while "30" becomes 1930, lies before the base and moves to 2030. With a window of 0 the
        // year stays in the current century.
        const int base = Clock::Today().year() - window;
        r.m_year += base / 100 * 100;
        if (window > 0 && r.m_year < base)
            r.m_year += 100;
    }
    TDateTime value = 0;
    // A refused day such as 31 February still leaves the typed day, month and year in the result.
    if (!TryEncodeDate(r.m_year, r.m_month, r.m_day, value)) {
        r.m_kind = NoSuchDay;
        return r;
    }
    r.m_kind = Date;
    r.m_value = value;
    return r;
}

QString TTypedDate::Pattern(const TFormatSettings& fs)
{
    // The pattern is for the user to read, in Italian letters: gg for the day, mm for the month,
    // aaaa for the year.
    const QString sep(fs.DateSeparator);
    switch (OrderOf(fs.ShortDateFormat)) {
    case Order::DMY: return QStringLiteral("gg") + sep + QStringLiteral("mm") + sep + QStringLiteral("aaaa");
    case Order::MDY: return QStringLiteral("mm") + sep + QStringLiteral("gg") + sep + QStringLiteral("aaaa");
    case Order::YMD: break;
    }
    return QStringLiteral("aaaa") + sep + QStringLiteral("mm") + sep + QStringLiteral("gg");
}

QString TTypedDate::StandardFormat(const TFormatSettings& fs)
{
    // The slash is fixed here, whatever separator the settings hold.
    switch (OrderOf(fs.ShortDateFormat)) {
    case Order::DMY: return QStringLiteral("dd/mm/yyyy");
    case Order::MDY: return QStringLiteral("mm/dd/yyyy");
    case Order::YMD: break;
    }
    return QStringLiteral("yyyy/mm/dd");
}

QString TTypedDate::Refusal(const TFormatSettings& fs) const
{
    switch (m_kind) {
    case Date: return {};
    case Empty: return QStringLiteral("Inserire una data (%1).").arg(Pattern(fs));
    case NoSuchDay: return QStringLiteral("La data %1 non esiste.").arg(m_text);
    case NotADate: break;
    }
    // Both arguments go in with one call, so a "%2" inside the typed text is not taken for a
    // placeholder.
    return QStringLiteral("\u00AB%1\u00BB non è una data: scrivere giorno, mese e anno (%2).").arg(m_text, Pattern(fs));
}

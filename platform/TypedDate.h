#pragma once
// A date as people type or paste it into a date field: day, month and year in the order of the short date format,
// parted by the date separator ("20/06/2026", "5/3/2026", "5/3/26") or written as digits only ("20062026",
// "200626"). One- or two-digit days and months; a year of four digits, or of two widened by the settings' century
// window. Nothing is taken from the clock: a text that leaves out a part is no date, and a day the calendar lacks
// (29/02/2025, 31/04/2026, 00/00/2026) is told apart from it so that the field can say which.
#include "platform/FormatSettings.h"

#include <QString>

class TTypedDate {
public:
    enum Kind {
        Empty,      // nothing but blanks
        Date,       // a day of the calendar
        NoSuchDay,  // day, month and year written out, but the calendar has no such day
        NotADate,   // anything else
    };

    static TTypedDate Read(const QString& text, const TFormatSettings& fs = FormatSettings());

    Kind kind() const { return m_kind; }
    bool IsDate() const { return m_kind == Date; }
    // The day, for Date.
    TDateTime Value() const { return m_value; }
    // The parts as written (the year widened); valid for Date and NoSuchDay.
    int Day() const { return m_day; }
    int Month() const { return m_month; }
    int Year() const { return m_year; }
    // How many digits the year was written with.
    int YearDigits() const { return m_yearDigits; }
    // The trimmed text that was read.
    const QString& Text() const { return m_text; }

    // The Italian sentence a field shows beside itself for a text that is no date; empty for a date.
    QString Refusal(const TFormatSettings& fs = FormatSettings()) const;
    // "gg/mm/aaaa" in the order and with the separator of the settings: how a date is to be written.
    static QString Pattern(const TFormatSettings& fs = FormatSettings());
    // The format a date field shows its date in: two-digit day and month, four-digit year, in the settings' order
    // ("dd/mm/yyyy" with the Italian settings; "/" stands for the date separator).
    static QString StandardFormat(const TFormatSettings& fs = FormatSettings());

private:
    Kind m_kind = Empty;
    TDateTime m_value = 0;
    int m_day = 0;
    int m_month = 0;
    int m_year = 0;
    int m_yearDigits = 0;
    QString m_text;
};

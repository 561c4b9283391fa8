#pragma once
// Calendar arithmetic, parsing of date text by a date format, the standard date formats and edit masks of the date
// edit, and the widening of two-digit years. The date separator, the short date format and the month names come
// from the process-wide format settings; "today" comes from the settable clock.
#include "platform/FormatSettings.h"

#include <QString>
#include <QtGlobal>

enum DateFieldOrder { MonthDayYear = 0, DayMonthYear = 1, YearMonthDay = 2 };

enum TDayOfWeekName { Sun, Mon, Tue, Wed, Thu, Fri, Sat };
using TDaysOfWeek = quint8;  // bit (1 << TDayOfWeekName) per day
inline constexpr TDaysOfWeek DayBit(TDayOfWeekName d) { return static_cast<TDaysOfWeek>(1u << d); }

// Years before the current year at which the hundred-year window of two-digit years begins; 0 switches the window
// off (two-digit years then fall in the current century). The MDI main window sets it to 90.
extern quint8 CenturyWindow;
// The date 0.0, taken for no date at all.
inline constexpr TDateTime EmptyDate = 0.0;
// True when the short date format, upper-cased, holds "YYYY"; follows a change of that format.
bool LongYearFormat();

bool LeapYear(int year);
int MonthLength(int year, int month);
bool DatePartsValid(int year, int month, int day);
bool DateValueValid(TDateTime value);
int LocalYear();
DateFieldOrder DateOrderOf(const QString& dateFormat);
int WidenYear(int year);

// A date of one, two or three numbers separated by the date separator, read from `pos` (1-based) in the order of
// `dateFormat`; the text must end after it.
bool ParseNumericDate(const QString& text, const QString& dateFormat, int& pos, int& year, int& month, int& day);
// Month 1..12 whose long name starts with the first `length` characters of the text; 0 when none.
int MonthByName(const QString& text, int length);
// One field read from a masked text laid out like the format: the characters under `count` copies of `letter`.
int MaskField(const QString& dateFormat, const QString& text, QChar letter, int count, int def, int blank);
bool ParseDateByFormat(const QString& dateFormat, const QString& text, int& day, int& month, int& year);

bool TryTextToDate(const QString& dateFormat, const QString& text, TDateTime& value);
// EConvertError "''%s'' is not a valid date".
TDateTime DateFromText(const QString& dateFormat, const QString& text);
// The default (its time of day dropped) when the text is no date.
TDateTime DateFromTextDef(const QString& dateFormat, const QString& text, TDateTime def);

// "DD/MM/YYYY" and the like, in the field order of the short date format.
QString StandardDateFormat(bool fourDigitYear);
// "!99/99/9999;1;" and the like, followed by the blank character.
QString StandardDateMask(QChar blank, bool fourDigitYear);

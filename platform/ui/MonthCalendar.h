#pragma once
// The month calendar of the program's windows and drop-downs. A day is chosen with a click or reached with the keys
// that move over the days (arrows a day or a week, Page Up and Page Down a month, with Ctrl a year, Home and End
// the month's first and last day); Enter and a double click then choose the day shown. Qt's own box for dates
// typed on the calendar is off: it made other dates of what was typed (1/9/2025 as 19/12/2025, 20/06/2026 as a
// day before year 1). A holder that has a field for typed dates takes the characters (OnTyped); without one a
// character typed is refused beside the calendar, and Enter chooses nothing until a day is clicked or reached
// again. Only the days from 1 January of year 1 to 31 December 9999 can be shown.
#include <QCalendarWidget>
#include <QPointer>

#include <functional>

class TFieldRefusal;

class TMonthCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit TMonthCalendar(QWidget* parent = nullptr);

    // The first and the last day a date of the program can be.
    static QDate FirstDay() { return QDate(1, 1, 1); }
    static QDate LastDay() { return QDate(9999, 12, 31); }
    // A valid day from FirstDay() to LastDay().
    static bool Holds(const QDate& date) { return date.isValid() && date >= FirstDay() && date <= LastDay(); }

    // The text of a key typed on the calendar goes here instead of being refused.
    std::function<void(const QString& text)> OnTyped;

    // The refusal shown beside the calendar, empty when none.
    QString Refusal() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refuse();
    void TakeBack();

    QPointer<TFieldRefusal> m_refusal;
    bool m_refused = false;  // a character was typed since the last day was chosen or reached
};

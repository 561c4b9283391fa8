#pragma once
// A month calendar driven as its user drives it: a click on a day of the month shown, and keys typed wherever the
// keyboard is when each of them comes (a key may move the keyboard elsewhere).
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QTest>

namespace TestSupport {

// The table of days the calendar's keys go to.
inline QAbstractItemView* CalendarDays(QCalendarWidget* calendar)
{
    return calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
}

// Clicks the day of the month shown; a day from 14 to 22 stands once in the grid. False when it is not there.
inline bool ClickDay(QCalendarWidget* calendar, int day)
{
    QAbstractItemView* days = CalendarDays(calendar);
    const QAbstractItemModel* model = days ? days->model() : nullptr;
    if (!model)
        return false;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int col = 0; col < model->columnCount(); ++col) {
            const QModelIndex index = model->index(row, col);
            if (model->data(index, Qt::DisplayRole).toString() == QString::number(day)) {
                QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(index).center());
                return true;
            }
        }
    return false;
}

// The widget that has the keyboard: the open drop-down's, else the focused one.
inline QWidget* KeyboardWidget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    if (QWidget* target = KeyboardWidget())
        QTest::keyClick(target, key, modifiers);
}

// Types the text one character at a time.
inline void TypeKeys(const QString& text)
{
    for (const QChar ch : text)
        if (QWidget* target = KeyboardWidget())
            QTest::keyClick(target, ch.toLatin1());
}

}  // namespace TestSupport

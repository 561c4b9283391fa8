#pragma once
// Date fields and month calendars driven as their user drives them: a click on a day of the month shown, keys
// typed wherever the keyboard is when each of them comes (a key may move the keyboard elsewhere), the context
// menu's paste; and the dates people type, with the day each one is.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDate>
#include <QMenu>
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

// Opens the field's context menu with a right click at `at` (the focus elsewhere) and runs its paste. False when
// there was no menu or no paste in it.
inline bool PasteFromContextMenu(QWidget* field, QPoint at)
{
    QTest::mousePress(field, Qt::RightButton, {}, at);
    if (!QApplication::activePopupWidget()) {
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
        QApplication::sendEvent(field, &menuEvent);
    }
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* paste = menu ? menu->findChild<QAction*>(QStringLiteral("edit-paste")) : nullptr;
    if (paste)
        paste->trigger();
    if (menu)
        menu->close();
    return paste != nullptr;
}

// Dates as people type them, and the day each is: none for a day the calendar lacks or a text that is no date.
struct TypedDate {
    const char* typed;
    QDate date;
};
inline const TypedDate kTypedDates[] = {
    {"20/06/2026", {2026, 6, 20}}, {"05032026", {2026, 3, 5}},   {"29/02/2025", {}},
    {"31/04/2026", {}},            {"0/0/0", {}},                {"1/9/2025", {2025, 9, 1}},
    {"2/13/2026", {}},             {"15/3/2025", {2025, 3, 15}}, {"31/12/2026", {2026, 12, 31}},
};

}  // namespace TestSupport

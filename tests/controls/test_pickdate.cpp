// The month calendars and the date dialog: the layout of a month by week start, the weekend colour and today's
// frame, every way of stepping the date (parts, arrow buttons, keys, clicks) with its change events, the
// drop-down's value, and the dialog's keys, clicks and buttons.
#include "controls/PickDate.h"
#include "platform/ImageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"
#include "platform/Variant.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using CalendarTest = ControlsTest;

// Gives the loops over cases a day to compare as text, so a failed check prints a readable date
// and not a bare number. The time of day drops out of the comparison.
QString DateText(TDateTime date)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), date);
}

// A shown calendar of 7 x 7 cells of 30 x 20 pixels that counts its change events.
struct ShownCalendar {
    // Declared before the calendar, which takes it as parent in its initialiser. The form owns the
    // calendar, so nothing here deletes it.
    QWidget form;
    TRxCalendar* calendar = new TRxCalendar(&form);
    int changes = 0;

    // The room is 7 x 31 + 2 by 7 x 21 + 2 pixels: each cell has its 30 x 20 pixels and a line of
    // one, and two pixels go to the border. The default date is a Tuesday in a month that begins
    // on a Sunday.
    explicit ShownCalendar(TDateTime date = EncodeDate(2026, 3, 10))
    {
        calendar->setGeometry(0, 0, 7 * 31 + 2, 7 * 21 + 2);
        calendar->SetCalendarDate(date);
        // Set after the starting date, so placing that date is not counted and each test begins at
        // 0. The handler captures this, so the struct has to stay where it was built.
        calendar->OnChange = [this] { ++changes; };
        form.resize(260, 200);
        form.show();
    }
    // The viewport point in the middle of the cell holding `day`.
    QPoint CellOfDay(int day) const
    {
        // Row 0 holds the day names, so the search begins at row 1. A day the shown month lacks
        // gives the null point (0, 0), which is no day cell: ask only for days of the month on
        // show.
        for (int row = 1; row < 7; ++row)
            for (int col = 0; col < 7; ++col)
                if (calendar->DayOfCell(col, row) == day)
                    return calendar->CellRect(col, row).center();
        return {};
    }
};

// Pixels of a colour inside a rectangle of an image.
int CountPixels(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& match)
{
    // QRect's bottom() and right() are the last pixels inside it, hence <= in both loops. Widget
    // coordinates are used as image pixels, which holds for a grab at a device pixel ratio of 1.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (match(image.pixelColor(x, y)))
                ++n;
    return n;
}

bool CalendarRed(QColor c)
{
    // Limits and not an exact colour, because smoothed text blends into its background. Pure red
    // over white at 60% coverage is (255, 102, 102) and counts; at 50% it is about (255, 128, 128)
    // and does not. White, grey and black fail too.
    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
}

int PickDialogResult(QObject* window)
{
    // An unset property reads as 0, so a dialog that was driven but never closed by a button or
    // key counts as cancelled.
    const int result = window->property(ModalRuns::ResultProperty).toInt();
    return result != 0 ? result : int(MessageBoxes::mrCancel);
}

}  // namespace

// Cells are numbered from the first cell of row 1: the day stands at firstColumn + day - 1, its
// column is that number modulo 7 and its row 1 plus the number divided by 7. For 31 March 2026
// this is 6 + 30 = 36, so column 1 and row 6, the last row of the grid.
TEST_F(CalendarTest, MonthLayoutByStartOfWeek)
{
    struct Case {
        const char* what;
        TDayOfWeekName start;
        int year, month, day;
        int firstColumn;     // column of the 1st in row 1
        int col, row;        // the selected cell of the day
        const char* header;  // text of the header's first cell
    };
    const Case cases[] = {
        {"March 2026 begins on a Sunday: last column", Mon, 2026, 3, 1, 6, 6, 1, "lun"},
        {"its 31st in the second column of row 6", Mon, 2026, 3, 31, 6, 1, 6, "lun"},
        {"June 2026 begins on a Monday: first column", Mon, 2026, 6, 15, 0, 0, 3, "lun"},
        {"weeks from Sunday: March 2026 in the first column", Sun, 2026, 3, 1, 0, 0, 1, "dom"},
        {"weeks from Sunday: February 2025 (a Saturday) in the last", Sun, 2025, 2, 1, 6, 6, 1, "dom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRxCalendar calendar;
        calendar.SetStartOfWeek(c.start);
        calendar.SetCalendarDate(EncodeDate(c.year, c.month, c.day));
        EXPECT_EQ(calendar.DayCellText(c.firstColumn, 1), QStringLiteral("1"));
        // Cells before the 1st stay blank and do not show the end of the previous month. With the
        // 1st in column 0 there is no such cell to look at.
        if (c.firstColumn > 0) {
            EXPECT_EQ(calendar.DayCellText(c.firstColumn - 1, 1), QString());
        }
        EXPECT_EQ(calendar.Col(), c.col);
        EXPECT_EQ(calendar.Row(), c.row);
        EXPECT_EQ(calendar.DayCellText(0, 0), QString::fromLatin1(c.header));
        // The last header follows from the first: a week from Monday ends on Sunday, one from
        // Sunday ends on Saturday. The names are the short Italian ones.
        EXPECT_EQ(calendar.DayCellText(6, 0), QString::fromLatin1(c.start == Mon ? "dom" : "sab"));
    }
}

TEST_F(CalendarTest, CellsFillTheirShareOfTheRoom)
{
    ShownCalendar shown;
    // 7 x 31 + 2 border pixels wide: six lines of one pixel leave 7 x 31 - 6 for the seven columns.
    EXPECT_EQ(shown.calendar->DefaultColWidth(), (7 * 31 - 6) / 7);
    // Rows share the height as columns share the width: 147 - 6 = 141, and 141 / 7 gives 20 with
    // one pixel over.
    EXPECT_EQ(shown.calendar->DefaultRowHeight(), (7 * 21 - 6) / 7);
    EXPECT_EQ(shown.calendar->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(shown.calendar->FixedRows(), 1);
    // With no fixed column, column 0 already holds days; the cell searches in these tests count on
    // it.
    EXPECT_EQ(shown.calendar->FixedCols(), 0);
}

TEST_F(CalendarTest, WeekendColumnsAreDrawnInTheWeekendColourUnlessSelected)
{
    ShownCalendar shown(EncodeDate(2026, 3, 10));  // a Tuesday
    TRxCalendar* cal = shown.calendar;
    QFont big = cal->font();
    // Bigger digits have strokes wide enough to leave solid pixels. Small smoothed text may hold
    // only blended ones, which CalendarRed turns down.
    big.setPixelSize(14);
    cal->setFont(big);
    // Sums a column from a given row down, so row 0 takes in the header and row 1 leaves it out.
    auto columnRed = [&](const QImage& image, int col, int fromRow) {
        int n = 0;
        for (int row = fromRow; row < 7; ++row)
            n += CountPixels(image, cal->CellRect(col, row), CalendarRed);
        return n;
    };
    QImage image = cal->viewport()->grab().toImage();
    // Weeks from Monday: Sunday is the last column, its header included.
    EXPECT_GT(CountPixels(image, cal->CellRect(6, 0), CalendarRed), 0);
    EXPECT_GT(columnRed(image, 6, 1), 0);
    // The other six columns must have no red at all, header and the selected 10th in column 1
    // included.
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(columnRed(image, col, 0), 0) << "column " << col;

    // The selected Sunday is drawn as selected.
    cal->SetCalendarDate(EncodeDate(2026, 3, 15));
    // A grab is a snapshot, so each change of date or colour needs a new one before pixels are
    // counted.
    image = cal->viewport()->grab().toImage();
    // 15 March stands in column 6, row 3, and loses the weekend colour to the selection. The 1st,
    // in row 1 of the same column, keeps it, which shows that only the selected cell differs.
    EXPECT_EQ(CountPixels(image, cal->CellRect(cal->Col(), cal->Row()), CalendarRed), 0);
    EXPECT_GT(CountPixels(image, cal->CellRect(6, 1), CalendarRed), 0);

    // Other weekend days and colour.
    cal->SetWeekends(DayBit(Sat) | DayBit(Sun));
    cal->SetWeekendColor(clBlue);
    // A Wednesday, so the selection leaves the weekend columns and none of their cells is drawn as
    // selected.
    cal->SetCalendarDate(EncodeDate(2026, 3, 11));
    image = cal->viewport()->grab().toImage();
    auto bluish = [](QColor c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; };
    for (int col : {5, 6})
        EXPECT_GT(CountPixels(image, cal->CellRect(col, 0), bluish), 0) << "column " << col;
    // Column 4 is Friday, next to the new weekend: the colour must stop at the days in the set.
    // The check after it shows that nothing of the former red is left in the Sunday column.
    EXPECT_EQ(CountPixels(image, cal->CellRect(4, 0), bluish), 0);
    EXPECT_EQ(columnRed(image, 6, 0), 0);
}

TEST_F(CalendarTest, DropDownCalendarFramesToday)
{
    QWidget form;
    TLocCalendar cal(&form);
    cal.setGeometry(0, 0, 7 * 31, 7 * 21);
    form.show();
    // Without a focus policy, a click on the drop-down leaves the keyboard focus where it was.
    EXPECT_EQ(cal.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(cal.isEnabled());
    // The calendar starts on today's date but holds it as a fixed date, unlike a plain
    // TRxCalendar, which starts out following the clock.
    EXPECT_FALSE(cal.UseCurrentDate());
    EXPECT_EQ(cal.CalendarDate(), EncodeDate(2026, 6, 15));
    const QColor shadow = ColorToQColor(clBtnShadow);
    const QColor light = ColorToQColor(clBtnHighlight);

    // Looks for the day's cell in the month on show and grabs a fresh image at each call, so it
    // can be asked again after the date changes. A day that is in no cell gives false.
    auto framed = [&](int day) {
        const QImage image = cal.viewport()->grab().toImage();
        for (int row = 1; row < 7; ++row)
            for (int col = 0; col < 7; ++col)
                if (cal.DayOfCell(col, row) == day) {
                    // One pixel is tested on each edge, 3 away from a corner, because dark and
                    // light edges meet in the corners. Dark above and left with light below and
                    // right is a sunken frame.
                    const QRect r = cal.CellRect(col, row);
                    return image.pixelColor(r.left() + 3, r.top()) == shadow
                        && image.pixelColor(r.left(), r.top() + 3) == shadow
                        && image.pixelColor(r.right() - 3, r.bottom()) == light
                        && image.pixelColor(r.right(), r.bottom() - 3) == light;
                }
        return false;
    };
    EXPECT_TRUE(framed(15));
    EXPECT_FALSE(framed(16));
    // The 15th of another month is not today.
    cal.SetCalendarDate(EncodeDate(2026, 7, 20));
    // July has a 15th too, so comparing the day number alone would frame it; month and year have
    // to match as well.
    EXPECT_FALSE(framed(15));
    // The header row has the calendar's own colour, as the parent gives it.
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    form.setPalette(pal);
    EXPECT_EQ(cal.Color(), QColor(10, 200, 30));
    EXPECT_EQ(cal.FixedColor(), QColor(10, 200, 30));
}

// Each case starts a new calendar at one date, does one thing and compares the date, the number of
// change events and the selected cell. Steps by month or year cut the day down to the last of the
// month they reach, while a part set directly to an impossible value is refused.
TEST_F(CalendarTest, StepsAndParts)
{
    using Action = std::function<void(TRxCalendar&)>;
    // Wraps a key press as an Action. Key and modifiers are captured by value because the Action
    // is stored in the table and runs long after this call has returned. The press is sent
    // straight to the calendar, whatever has the focus.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return Action([k, mods](TRxCalendar& c) { QTest::keyClick(&c, k, mods); });
    };
    struct Case {
        const char* what;
        TDateTime from;
        Action action;
        TDateTime expected;
        // One for a move that is carried out, even if it changes both month and day as from 31
        // January to 29 February; zero for a move that is refused or leads to the same date.
        int changes;
    };
    // Dates run from 1 January of year 1 to 31 December 9999, and a step over either end is
    // dropped whole, with no event. Plain Left and Right move by days and cross into the next
    // month, but Up, Down and Shift+Left move by cells: 2 March 2026 is in column 0 of row 2, and
    // the cell above it is blank, so Up goes nowhere.
    const Case cases[] = {
        {"31 January, next month, leap year", EncodeDate(2024, 1, 31),
         [](TRxCalendar& c) { c.StepMonthForward(); }, EncodeDate(2024, 2, 29), 1},
        {"31 January, next month", EncodeDate(2025, 1, 31), [](TRxCalendar& c) { c.StepMonthForward(); },
         EncodeDate(2025, 2, 28), 1},
        {"1 March, previous month", EncodeDate(2026, 3, 1), [](TRxCalendar& c) { c.StepMonthBack(); },
         EncodeDate(2026, 2, 1), 1},
        {"31 December, next month", EncodeDate(2025, 12, 31), [](TRxCalendar& c) { c.StepMonthForward(); },
         EncodeDate(2026, 1, 31), 1},
        {"29 February, next year", EncodeDate(2024, 2, 29), [](TRxCalendar& c) { c.StepYearForward(); },
         EncodeDate(2025, 2, 28), 1},
        {"29 February, previous year", EncodeDate(2024, 2, 29), [](TRxCalendar& c) { c.StepYearBack(); },
         EncodeDate(2023, 2, 28), 1},
        {"29 February, Year set to 2025", EncodeDate(2024, 2, 29), [](TRxCalendar& c) { c.SetYear(2025); },
         EncodeDate(2025, 2, 28), 1},
        {"29 February, Year set to 2028 (a leap year)", EncodeDate(2024, 2, 29),
         [](TRxCalendar& c) { c.SetYear(2028); }, EncodeDate(2028, 2, 29), 1},
        {"31 March, Month set to April", EncodeDate(2026, 3, 31), [](TRxCalendar& c) { c.SetMonth(4); },
         EncodeDate(2026, 4, 30), 1},
        {"a day the month lacks", EncodeDate(2026, 2, 10), [](TRxCalendar& c) { c.SetDay(30); },
         EncodeDate(2026, 2, 10), 0},
        {"day 0, month 13, year 0, the same day", EncodeDate(2026, 2, 10),
         [](TRxCalendar& c) {
             // Several calls in one case: none of them may raise an event, whether the value is
             // out of range or equal to the present one, so the count has to be 0 after the last.
             c.SetDay(0);
             c.SetMonth(13);
             c.SetYear(0);
             c.SetDay(10);
             c.SetCalendarDate(EncodeDate(2026, 2, 10));
         },
         EncodeDate(2026, 2, 10), 0},
        {"Left on the 1st", EncodeDate(2026, 3, 1), key(Qt::Key_Left), EncodeDate(2026, 2, 28), 1},
        {"Right on the last day", EncodeDate(2025, 12, 31), key(Qt::Key_Right), EncodeDate(2026, 1, 1), 1},
        {"Right", EncodeDate(2026, 3, 10), key(Qt::Key_Right), EncodeDate(2026, 3, 11), 1},
        {"keypad plus", EncodeDate(2026, 3, 10), key(Qt::Key_Plus, Qt::KeypadModifier), EncodeDate(2026, 3, 11),
         1},
        {"keypad minus", EncodeDate(2026, 3, 10), key(Qt::Key_Minus, Qt::KeypadModifier),
         EncodeDate(2026, 3, 9), 1},
        {"Down moves a week and the date follows", EncodeDate(2026, 3, 10), key(Qt::Key_Down),
         EncodeDate(2026, 3, 17), 1},
        {"Up into a cell of no day is refused", EncodeDate(2026, 3, 2), key(Qt::Key_Up), EncodeDate(2026, 3, 2),
         0},
        {"Shift+Left on the 1st is the grid's move, into no day", EncodeDate(2026, 3, 1),
         key(Qt::Key_Left, Qt::ShiftModifier), EncodeDate(2026, 3, 1), 0},
        {"Left on 1 January of year 1 stays", EncodeDate(1, 1, 1), key(Qt::Key_Left), EncodeDate(1, 1, 1), 0},
        {"Right on 31 December 9999 stays", EncodeDate(9999, 12, 31), key(Qt::Key_Right),
         EncodeDate(9999, 12, 31), 0},
        {"previous month of January, year 1", EncodeDate(1, 1, 15), [](TRxCalendar& c) { c.StepMonthBack(); },
         EncodeDate(1, 1, 15), 0},
        {"next month of December 9999", EncodeDate(9999, 12, 15), [](TRxCalendar& c) { c.StepMonthForward(); },
         EncodeDate(9999, 12, 15), 0},
        {"previous year of year 1", EncodeDate(1, 6, 15), [](TRxCalendar& c) { c.StepYearBack(); },
         EncodeDate(1, 6, 15), 0},
        {"next year of 9999", EncodeDate(9999, 6, 15), [](TRxCalendar& c) { c.StepYearForward(); },
         EncodeDate(9999, 6, 15), 0},
        {"t sets today", EncodeDate(2026, 3, 10), key(Qt::Key_T), EncodeDate(2026, 6, 15), 1},
        {"T on today changes nothing", EncodeDate(2026, 6, 15), key(Qt::Key_T, Qt::ShiftModifier),
         EncodeDate(2026, 6, 15), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so neither the date nor the event count carries over from the
        // one before.
        ShownCalendar shown(c.from);
        c.action(*shown.calendar);
        EXPECT_EQ(DateText(shown.calendar->CalendarDate()), DateText(c.expected));
        EXPECT_EQ(shown.changes, c.changes);
        // The selection stands on the date's cell.
        EXPECT_EQ(shown.calendar->DayOfCell(shown.calendar->Col(), shown.calendar->Row()),
                  shown.calendar->Day());
    }
}

TEST_F(CalendarTest, LeftOnTheFirstLaysTheGridOutAgain)
{
    ShownCalendar shown(EncodeDate(2026, 6, 1));  // a Monday: the 1st in the first column
    // The offset is the day number of the first cell in row 1, so a cell holds offset + column + 7
    // x (row - 1). June gives 1 + 0 + 0 = 1 for its first cell. May has -3, which gives -3 + 4 = 1
    // in column 4 and -3 + 6 + 28 = 31 in column 6 of row 5.
    EXPECT_EQ(shown.calendar->MonthOffset(), 1);
    // The step leaves the month, so the offset must be worked out again before the selection is
    // placed; with June's offset the 31st would fall in another cell.
    QTest::keyClick(shown.calendar, Qt::Key_Left);
    // 31 May 2026: May began on a Friday, the 31st is a Sunday in row 5.
    EXPECT_EQ(shown.calendar->MonthOffset(), -3);
    EXPECT_EQ(shown.calendar->DayCellText(4, 1), QStringLiteral("1"));
    EXPECT_EQ(shown.calendar->Col(), 6);
    EXPECT_EQ(shown.calendar->Row(), 5);
}

TEST_F(CalendarTest, ClicksPickDaysUnlessReadOnly)
{
    ShownCalendar shown(EncodeDate(2026, 3, 10));
    TRxCalendar* cal = shown.calendar;
    // Sent to the viewport, which receives the mouse events of a scroll area and whose coordinates
    // CellRect uses.
    QTest::mouseClick(cal->viewport(), Qt::LeftButton, {}, shown.CellOfDay(20));
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 20));
    EXPECT_EQ(shown.changes, 1);
    // A cell of no day and a header cell do nothing.
    ASSERT_EQ(cal->DayOfCell(3, 6), 0);
    // The 30th and 31st fill columns 0 and 1 of row 6, so column 3 is past the month's end. The
    // assertion above makes sure of it; otherwise the click could pick a day.
    QTest::mouseClick(cal->viewport(), Qt::LeftButton, {}, cal->CellRect(3, 6).center());
    QTest::mouseClick(cal->viewport(), Qt::LeftButton, {}, cal->CellRect(2, 0).center());
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 20));
    EXPECT_EQ(shown.changes, 1);

    cal->SetReadOnly(true);
    QTest::mouseClick(cal->viewport(), Qt::LeftButton, {}, shown.CellOfDay(5));
    // Down is a cell move of the grid and is blocked like the click before it. The day keys and
    // month steps below set the date by another way, which read-only leaves open.
    QTest::keyClick(cal, Qt::Key_Down);
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 20));
    EXPECT_EQ(shown.changes, 1);
    // Arrow buttons and day keys still move it.
    QTest::keyClick(cal, Qt::Key_Left);
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 3, 19));
    cal->StepMonthForward();
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 4, 19));
    // The one from the first click and one each for Left and the month step. The blocked click and
    // key added none.
    EXPECT_EQ(shown.changes, 3);
    EXPECT_EQ(cal->DayOfCell(cal->Col(), cal->Row()), 19);
}

TEST_F(CalendarTest, DragPicksTheDayUnderTheMouseAndDoubleClickReports)
{
    ShownCalendar shown(EncodeDate(2026, 3, 10));
    TRxCalendar* cal = shown.calendar;
    int doubles = 0;
    cal->OnDblClick = [&] { ++doubles; };
    QTest::mousePress(cal->viewport(), Qt::LeftButton, {}, shown.CellOfDay(3));
    // The move is built by hand so that it says what a drag says: no button changed, the left one
    // held. Without the held button it would be a plain hover.
    QMouseEvent move(QEvent::MouseMove, shown.CellOfDay(12), cal->viewport()->mapToGlobal(shown.CellOfDay(12)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(cal->viewport(), &move);
    QTest::mouseRelease(cal->viewport(), Qt::LeftButton, {}, shown.CellOfDay(12));
    EXPECT_EQ(cal->Day(), 12);
    // A double click picks the day as well as calling OnDblClick. The date dialog depends on both,
    // since a double click there confirms the day under the mouse.
    QTest::mouseDClick(cal->viewport(), Qt::LeftButton, {}, shown.CellOfDay(25));
    EXPECT_EQ(cal->Day(), 25);
    EXPECT_EQ(doubles, 1);
}

TEST_F(CalendarTest, InvalidDatesAreRefusedAndUseCurrentDateFollowsTheClock)
{
    TRxCalendar cal;
    EXPECT_TRUE(cal.UseCurrentDate());
    EXPECT_EQ(cal.CalendarDate(), EncodeDate(2026, 6, 15));
    int changes = 0;
    cal.OnChange = [&] { ++changes; };
    // A billion days lies far beyond the year 9999. NaN is tried apart because it compares false
    // with every limit, so a range check that looks only for values too low or too high would let
    // it in.
    EXPECT_THROW(cal.SetCalendarDate(1e9), EConvertError);
    EXPECT_THROW(cal.SetCalendarDate(std::nan("")), EConvertError);
    // A refused date must leave the old one in place and raise no event, although the call ends in
    // an exception.
    EXPECT_EQ(cal.CalendarDate(), EncodeDate(2026, 6, 15));
    EXPECT_EQ(changes, 0);
    // Setting a part makes the date a fixed one and so ends following the clock. Turning that on
    // again returns to today.
    cal.SetDay(3);
    EXPECT_FALSE(cal.UseCurrentDate());
    cal.SetUseCurrentDate(true);
    EXPECT_EQ(cal.CalendarDate(), EncodeDate(2026, 6, 15));
    // One event from the 15th to the 3rd and one back to the 15th.
    EXPECT_EQ(changes, 2);
}

TEST_F(CalendarTest, HeldArrowButtonsRepeat)
{
    QWidget form;
    TPopupCalendar* popup = nullptr;
    TCustomComboEdit edit(&form);
    popup = MakePopupCalendar(&edit, Qt::LeftToRight);
    popup->WriteValue(VarFromDateTime(EncodeDate(2026, 3, 10)));
    form.show();
    popup->show();
    // The buttons are numbered from left to right: previous year, previous month, next month, next
    // year. Number 2 therefore steps a month forward.
    TRxTimerSpeedButton* next = popup->NavigationButton(2);
    EXPECT_TRUE(next->AllowTimer());
    EXPECT_EQ(next->Style(), bsWin31);
    EXPECT_EQ(next->size(), QSize(14, 14));
    QTest::mousePress(next, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(next->RepeatTimer(), nullptr);
    EXPECT_EQ(next->RepeatTimer()->interval(), 500);
    // The ticks are called directly, so the test has no need to wait for the timer's 500
    // milliseconds. Two ticks lead from March to May, which also shows that the press alone steps
    // nothing.
    next->RepeatTick();
    next->RepeatTick();
    EXPECT_EQ(popup->Calendar()->CalendarDate(), EncodeDate(2026, 5, 10));
    // Letting go inside the button is still a click and adds one more step, from May to June.
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(popup->Calendar()->CalendarDate(), EncodeDate(2026, 6, 10));
    EXPECT_EQ(popup->TitleLabel()->text(), QStringLiteral("giugno, 2026"));
    // Deleted before the edit it was made for goes out of scope.
    delete popup;
}

TEST_F(CalendarTest, DropDownLayoutAndValue)
{
    QWidget form;
    TCustomComboEdit edit(&form);
    std::unique_ptr<TPopupCalendar> popup(MakePopupCalendar(&edit, Qt::LeftToRight));
    EXPECT_EQ(popup->size(), QSize(187, 124));
    EXPECT_EQ(popup->minimumSize(), QSize(180, 120));
    const int w = popup->contentsRect().width();
    // Neighbouring buttons are 14 wide but 13 apart, so they share a line of one pixel. The outer
    // ones reach one pixel past the contents at each end: the first starts at -1 and the last ends
    // at w - 13 + 14 = w + 1.
    const int lefts[4] = {-1, 12, w - 26, w - 13};
    const char* const glyphs[4] = {"PREV2", "PREV1", "NEXT1", "NEXT2"};
    const char* const hints[4] = {"Previous Year", "Previous Month", "Next Month", "Next Year"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(popup->NavigationButton(i)->geometry(), QRect(lefts[i], -1, 14, 14));
        const QImage glyph = ProgramBitmap(QString::fromLatin1(glyphs[i]));
        // Two null images compare equal, so a missing bitmap has to stop the test here.
        ASSERT_FALSE(glyph.isNull());
        // QImage's comparison also takes the pixel format into account, so both sides are brought
        // to the same one first.
        EXPECT_EQ(popup->NavigationButton(i)->Glyph().convertToFormat(QImage::Format_ARGB32),
                  glyph.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(popup->NavigationButton(i)->toolTip(), QString::fromLatin1(hints[i]));
    }
    // The title leaves 29 pixels free on either side: 29 + (w - 58) = w - 29.
    EXPECT_EQ(popup->TitleLabel()->geometry(), QRect(29, 1, w - 58, 14));
    EXPECT_EQ(popup->Calendar()->geometry().top(), 18);

    struct Case {
        const char* what;
        QVariant value;
        TDateTime expected;
    };
    const TDateTime today = EncodeDate(2026, 6, 15);
    // Text is read with the day first, so 05/03/2025 is 5 March. Every value that yields no date
    // falls back to today, and WriteValue does not throw for it.
    const Case cases[] = {
        {"a date", VarFromDateTime(EncodeDate(2026, 3, 5)), EncodeDate(2026, 3, 5)},
        {"a date text", QStringLiteral("05/03/2025"), EncodeDate(2025, 3, 5)},
        {"null", VarNull(), today},
        {"empty", QVariant(), today},
        {"separators and blanks", QStringLiteral("  /  /    "), today},
        {"no date", QStringLiteral("domani"), today},
        {"no date at all (EmptyDate)", VarFromDateTime(EmptyDate), today},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A date that is in none of the cases, so a value that was ignored would show up as 2020
        // and could not pass for today or for the previous case's date.
        popup->Calendar()->SetCalendarDate(EncodeDate(2020, 1, 1));
        popup->WriteValue(c.value);
        EXPECT_EQ(VarAsDateTime(popup->ReadValue()), c.expected);
        EXPECT_EQ(popup->TitleLabel()->text(), FormatDateTime(QStringLiteral("mmmm, yyyy"), c.expected));
    }
    popup->WriteValue(VarFromDateTime(EncodeDate(2026, 3, 5)));
    // The loop formats both sides with the same function. This check fixes the actual text, with
    // the month's name in Italian.
    EXPECT_EQ(popup->TitleLabel()->text(), QStringLiteral("marzo, 2026"));
}

TEST_F(CalendarTest, ConfigurePopupCalendarTakesTheFirstFourNonEmptyHints)
{
    QWidget form;
    TCustomComboEdit edit(&form);
    std::unique_ptr<TPopupCalendar> popup(MakePopupCalendar(&edit, Qt::LeftToRight));
    ConfigurePopupCalendar(popup.get(), Sun, DayBit(Sat), {QStringLiteral("Anno prima|lungo"), QString(),
                           QStringLiteral("Mese dopo"), QStringLiteral("Anno dopo"), QStringLiteral("quinto")},
                           clGreen);
    EXPECT_EQ(popup->Calendar()->StartOfWeek(), Sun);
    EXPECT_EQ(popup->Calendar()->Weekends(), DayBit(Sat));
    EXPECT_EQ(popup->Calendar()->WeekendColor(), clGreen);
    // Hints go by position, and only the part before the bar is shown. An empty one keeps the
    // button's default text but still uses up its place, so the third goes to button 2; a fifth
    // has no button and is dropped.
    EXPECT_EQ(popup->NavigationButton(0)->toolTip(), QStringLiteral("Anno prima"));
    EXPECT_EQ(popup->NavigationButton(1)->toolTip(), QStringLiteral("Previous Month"));
    EXPECT_EQ(popup->NavigationButton(2)->toolTip(), QStringLiteral("Mese dopo"));
    EXPECT_EQ(popup->NavigationButton(3)->toolTip(), QStringLiteral("Anno dopo"));
    // Anything but a calendar drop-down is left alone.
    ConfigurePopupCalendar(nullptr, Mon, 0, {}, clRed);
}

// ---- dialog ----------------------------------------------------------------------------------------------------

TEST_F(CalendarTest, DialogLayout)
{
    // Set before the dialog is made, because the expected position is the centre of this screen:
    // (1024 - 222) / 2 = 401 and (768 - 154) / 2 = 307.
    Screen::SetSize(QSize(1024, 768));
    std::unique_ptr<TSelectDateDlg> dialog(MakeDateDialog(QStringLiteral("Data di nascita")));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data di nascita"));
    EXPECT_EQ(dialog->size(), QSize(222, 154));
    EXPECT_EQ(dialog->pos(), QPoint(512 - 111, 384 - 77));
    EXPECT_TRUE(dialog->windowFlags() & Qt::Tool);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->OkButton->parentWidget(), dialog->BottomPanel);
    // OK covers 0 to 111 and Cancel starts at 111, so their borders fall together on one pixel
    // column and the pair fills exactly 222.
    EXPECT_EQ(dialog->OkButton->geometry(), QRect(0, 0, 112, 21));
    EXPECT_EQ(dialog->CancelButton->geometry(), QRect(111, 0, 111, 21));
    EXPECT_EQ(dialog->OkButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->BottomPanel->geometry(), QRect(0, 133, 222, 21));
    EXPECT_EQ(dialog->TopPanel->geometry(), QRect(0, 0, 222, 22));
    // The title fits between the button pairs: the left pair ends at 18 + 16 = 34 and the right
    // one starts at 188, while the label runs from 35 to 187.
    EXPECT_EQ(dialog->TitleLabel->geometry(), QRect(35, 4, 152, 14));
    EXPECT_TRUE(dialog->TitleLabel->font().bold());
    const int lefts[4] = {3, 18, 188, 203};
    TRxTimerSpeedButton* buttons[4] = {dialog->PrevYearBtn, dialog->PrevMonthBtn, dialog->NextMonthBtn,
                                       dialog->NextYearBtn};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[i]->geometry(), QRect(lefts[i], 3, 16, 16)) << i;
    EXPECT_EQ(dialog->Calendar->CalendarDate(), EncodeDate(2026, 6, 15));
    EXPECT_EQ(dialog->TitleLabel->text(), QStringLiteral("giugno, 2026"));
    EXPECT_EQ(dialog->Calendar->Color(), QColor(255, 255, 255));

    // An empty caption selects the dialog's own title.
    std::unique_ptr<TSelectDateDlg> plain(MakeDateDialog(QString()));
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("Select a Date"));
}

TEST_F(CalendarTest, DialogKeysWithKeyPreview)
{
    struct Case {
        const char* what;
        std::function<void(TSelectDateDlg&)> drive;
        TDateTime expected;  // the date when confirmed
        bool confirmed;
    };
    // Turns a list of presses into a driver for the dialog. The list is copied into a vector
    // because an initializer_list only refers to an array that is gone once the table is built.
    auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses) {
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> list(presses);
        return [list](TSelectDateDlg& d) {
            // The focus is looked up again for each press, since the key before may have moved it.
            for (const auto& [key, mods] : list) {
                // Keys go where the focus is, as the user's do.
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : d.Calendar;
                QTest::keyClick(target, key, mods);
            }
        };
    };
    // Each case starts from 10 March 2026. In the paging one the dates are April 2026, April 2027,
    // April 2026 and April 2025, so the two year steps back outweigh the one forward.
    const Case cases[] = {
        {"Enter confirms", keys({{Qt::Key_Return, {}}}), EncodeDate(2026, 3, 10), true},
        {"Escape cancels", keys({{Qt::Key_Right, {}}, {Qt::Key_Escape, {}}}), 0, false},
        {"Tab steps a month and keeps the focus",
         [](TSelectDateDlg& d) {
             // Two Tabs, and the second goes to whatever has the focus by then. If the first had
             // moved the focus instead of stepping, the focus check below would fail.
             QTest::keyClick(d.Calendar, Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             EXPECT_TRUE(d.Calendar->hasFocus());
             EXPECT_EQ(d.TitleLabel->text(), QStringLiteral("maggio, 2026"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
         },
         EncodeDate(2026, 5, 10), true},
        {"Shift+Tab steps back", keys({{Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Return, {}}}),
         EncodeDate(2026, 2, 10), true},
        {"Page Down / Page Up a month, with Ctrl a year",
         keys({{Qt::Key_PageDown, {}}, {Qt::Key_PageDown, Qt::ControlModifier},
               {Qt::Key_PageUp, Qt::ControlModifier}, {Qt::Key_PageUp, Qt::ControlModifier},
               {Qt::Key_Return, {}}}),
         EncodeDate(2025, 4, 10), true},
        {"the calendar's own keys", keys({{Qt::Key_Right, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}}),
         EncodeDate(2026, 3, 18), true},
        {"Tab from the OK button steps too",
         [](TSelectDateDlg& d) {
             // The dialog sees the key before the focused button does, so Tab steps the month from
             // here too and Return still confirms.
             d.OkButton->setFocus();
             QTest::keyClick(d.OkButton, Qt::Key_Tab);
             EXPECT_TRUE(d.OkButton->hasFocus());
             QTest::keyClick(d.OkButton, Qt::Key_Return);
         },
         EncodeDate(2026, 4, 10), true},
        {"a double click on the calendar confirms",
         [](TSelectDateDlg& d) {
             // The cell one row below the selected 10th, so the confirmed date, the 17th, can only
             // come from the double click itself.
             const QPoint at = d.Calendar->CellRect(d.Calendar->Col(), d.Calendar->Row() + 1).center();
             QTest::mouseDClick(d.Calendar->viewport(), Qt::LeftButton, {}, at);
         },
         EncodeDate(2026, 3, 17), true},
        {"a double click on the title sets today",
         [](TSelectDateDlg& d) {
             QTest::mouseDClick(d.TitleLabel, Qt::LeftButton, {}, QPoint(20, 5));
             // Unlike a double click on the calendar, one on the title must leave the dialog open;
             // OK then confirms today's date.
             EXPECT_TRUE(d.isVisible());
             QTest::mouseClick(d.OkButton, Qt::LeftButton);
         },
         EncodeDate(2026, 6, 15), true},
        {"the arrow buttons", [](TSelectDateDlg& d) {
             QTest::mouseClick(d.NextYearBtn, Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseClick(d.PrevMonthBtn, Qt::LeftButton, {}, QPoint(5, 5));
             EXPECT_EQ(d.TitleLabel->text(), QStringLiteral("febbraio, 2027"));
             QTest::mouseClick(d.OkButton, Qt::LeftButton);
         },
         EncodeDate(2027, 2, 10), true},
        {"Cancel", [](TSelectDateDlg& d) { QTest::mouseClick(d.CancelButton, Qt::LeftButton); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::ModalRunRecorder runs;
        bool wasFocused = false;
        // Registers what to do in place of the modal wait, so it has to come before
        // SelectDateDialog. The value it returns becomes the result of the run.
        runs.Drive([&](QObject* window) {
            auto* dialog = qobject_cast<TSelectDateDlg*>(window);
            EXPECT_NE(dialog, nullptr);
            // An ASSERT cannot be used in a function that returns a value, so a window of the
            // wrong kind is reported above and ends here as a cancel.
            if (!dialog)
                return int(MessageBoxes::mrCancel);
            dialog->show();
            dialog->activateWindow();
            // Only an active window has a focus widget, and the key drivers send their presses
            // there.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            wasFocused = dialog->Calendar->hasFocus();
            c.drive(*dialog);
            return PickDialogResult(dialog);
        });
        // Goes in as the date to show and comes out as the chosen one. After a cancel it must
        // still be 10 March, even if the calendar was moved before, as in the Escape case.
        TDateTime date = EncodeDate(2026, 3, 10);
        const bool confirmed = SelectDateDialog(date, QString(), Mon, {}, clRed, DayBit(Sun));
        EXPECT_TRUE(wasFocused);
        EXPECT_EQ(confirmed, c.confirmed);
        EXPECT_EQ(DateText(date), DateText(c.confirmed ? c.expected : EncodeDate(2026, 3, 10)));
    }
}

TEST_F(CalendarTest, SelectDateDialogShowsTodayForNoDateAndAppliesItsSettings)
{
    // Two drivers are queued and each modal run takes the next, so their order is that of the two
    // SelectDateDialog calls below.
    TestSupport::ModalRunRecorder runs;
    runs.Drive([](QObject* window) {
        auto* dialog = qobject_cast<TSelectDateDlg*>(window);
        EXPECT_EQ(dialog->Calendar->CalendarDate(), EncodeDate(2026, 6, 15));
        EXPECT_EQ(dialog->Calendar->StartOfWeek(), Sun);
        EXPECT_EQ(dialog->Calendar->Weekends(), DayBit(Sat));
        EXPECT_EQ(dialog->Calendar->WeekendColor(), clGreen);
        EXPECT_EQ(dialog->PrevYearBtn->toolTip(), QStringLiteral("Indietro di un anno"));
        // Only one hint was passed, for the first button; the others keep their defaults.
        EXPECT_EQ(dialog->NextYearBtn->toolTip(), QStringLiteral("Next Year"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Scadenza"));
        // Confirms without touching the calendar, so the date handed back is the one it was
        // showing.
        return int(MessageBoxes::mrOk);
    });
    runs.Drive([](QObject* window) {
        EXPECT_EQ(qobject_cast<TSelectDateDlg*>(window)->Calendar->CalendarDate(), EncodeDate(2026, 6, 15));
        return int(MessageBoxes::mrCancel);
    });
    TDateTime date = EmptyDate;
    EXPECT_TRUE(SelectDateDialog(date, QStringLiteral("Scadenza"), Sun, {QStringLiteral("Indietro di un anno")},
                                 clGreen, DayBit(Sat)));
    EXPECT_EQ(date, EncodeDate(2026, 6, 15));
    // No calendar can show this value, so today appears instead. The cancel must still hand the
    // caller's value back as it was and not put today in its place.
    TDateTime unreadable = 1e12;
    EXPECT_FALSE(SelectDateDialog(unreadable, QString(), Mon, {}, clRed, DayBit(Sun)));
    EXPECT_EQ(unreadable, 1e12);
    EXPECT_EQ(runs.Count(), 2);
}

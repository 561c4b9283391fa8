#pragma once
// Month calendars and the date dialog: the calendar grid (a header row of day names over six week rows), its
// borderless variant that lives in the date edit's drop-down, the drop-down itself, the modal date dialog and the
// auto-repeating arrow button both use.
//
// Dates are day counts (TDateTime, whole days); "today" comes from the clock, day and month names from the format
// settings.
#include "controls/DateUtil.h"
#include "controls/Grids.h"
#include "controls/RXCtrls.h"
#include "controls/ToolEdit.h"
#include "platform/Color.h"

#include <QDialog>
#include <QLabel>
#include <QStringList>

#include <functional>

class QPushButton;

// An arrow button that repeats its click while held (AllowTimer on), drawn in the old flat style.
class TRxTimerSpeedButton : public TRxSpeedButton {
    Q_OBJECT
public:
    explicit TRxTimerSpeedButton(QWidget* parent = nullptr);
};

// One month as a 7 x 7 grid. Only cells holding a day can be selected, and none by the user while ReadOnly; the
// calendar's own moves of the selection always pass.
class TRxCalendar : public TCustomGrid {
    Q_OBJECT
public:
    explicit TRxCalendar(QWidget* parent = nullptr);

    TDateTime CalendarDate() const { return m_date; }
    // A different date is laid out and announced (OnChange).
    void SetCalendarDate(TDateTime value);
    int Day() const;
    int Month() const;
    int Year() const;
    // Values below 1 are ignored, and so is a day the month lacks; a month the day does not fit lowers the day to
    // the month's last, a year that has no 29 February lowers that day to the 28th.
    void SetDay(int value);
    void SetMonth(int value);
    void SetYear(int value);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    TDayOfWeekName StartOfWeek() const { return m_startOfWeek; }
    void SetStartOfWeek(TDayOfWeekName value);
    // The calendar shows today; any change of a date part clears it.
    bool UseCurrentDate() const { return m_useCurrentDate; }
    void SetUseCurrentDate(bool value);
    TColor WeekendColor() const { return m_weekendColor; }
    void SetWeekendColor(TColor value);
    TDaysOfWeek Weekends() const { return m_weekends; }
    void SetWeekends(TDaysOfWeek value);

    std::function<void()> OnChange;
    std::function<void()> OnDblClick;

    // The day number of column 0 in row 1 (below 1 when the month starts later in the week).
    int MonthOffset() const { return m_monthOffset; }
    // Row 0: the short name of the column's weekday; rows 1..6: the day number, empty outside the month.
    QString DayCellText(int col, int row) const;
    // The day of the month in a cell, 0 for a header cell or one outside the month.
    int DayOfCell(int col, int row) const;
    // The weekday of a column.
    TDayOfWeekName ColumnWeekday(int col) const;
    bool Updating() const { return m_updating; }

    // The arrow buttons: a month back or forward keeping the day where the month has it (else its last day); a
    // year back or forward, 29 February becoming the 28th.
    void StepMonthBack();
    void StepMonthForward();
    void StepYearBack();
    void StepYearForward();
    // Lays the month out again and moves the selection to the day; `dayOnly` repaints at once.
    virtual void LayOutMonth(bool dayOnly = false);

    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const QRect& rect, TGridDrawState state) override;
    // "T" and "t" set today.
    void KeyPress(QChar& key) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ChangeMonth(int delta);
    void SetParts(int year, int month, int day, bool dayOnly);
    // A click or a drag on a cell makes its day the Day.
    void PickCell(QPoint pos);
    void Changed();

    TDateTime m_date = 0;
    int m_monthOffset = 1;
    bool m_updating = false;
    bool m_readOnly = false;
    bool m_useCurrentDate = true;
    TDayOfWeekName m_startOfWeek = Mon;
    TColor m_weekendColor = clRed;
    TDaysOfWeek m_weekends = DayBit(Sun);
};

// The calendar of the drop-down: flat, in its parent's colour, only the line under the header, and a sunken frame
// around today. It never takes the focus (the edit keeps it and hands it the keys), yet it gets the mouse.
class TLocCalendar : public TRxCalendar {
    Q_OBJECT
public:
    explicit TLocCalendar(QWidget* parent = nullptr);

    void DrawCell(int col, int row, const QRect& rect, TGridDrawState state) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FollowParentColor();
};

// A label that reports its double clicks (the calendars' titles set today with them).
class TCalendarTitle : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The date edit's drop-down: four arrow buttons and the month's title over the calendar. Its value is the calendar
// date; a release of the left button on a day takes it.
class TPopupCalendar : public TPopupWindow {
    Q_OBJECT
public:
    explicit TPopupCalendar(TCustomComboEdit* editor);

    TLocCalendar* Calendar() const { return m_calendar; }
    TCalendarTitle* TitleLabel() const { return m_title; }
    // 0 previous year, 1 previous month, 2 next month, 3 next year.
    TRxTimerSpeedButton* NavigationButton(int index) const;

    QVariant ReadValue() override;
    // No value, an empty one or one of separators and blanks only shows today; so does a value that is no date.
    void WriteValue(const QVariant& value) override;

    // The keys the edit hands on: Page Up / Page Down step a month (with Ctrl a year), the rest go to the calendar.
    void KeyDown(int qtKey, Qt::KeyboardModifiers modifiers);
    void KeyPress(QChar key);

    TColor Color() const { return m_color; }
    void SetColor(TColor value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CalendarChange();
    void PlaceChildren();

    QWidget* m_panel;
    QWidget* m_topPanel;
    TLocCalendar* m_calendar;
    TCalendarTitle* m_title;
    TRxTimerSpeedButton* m_buttons[4];
    TColor m_color = clBtnFace;
};

// The font of small dialogs and drop-downs: the application's message-box font, else "MS Sans Serif", 8 points.
QFont DefaultDialogFont();
void SetDefaultDialogFont(QWidget* widget);

// The date edit's drop-down, owned by the edit.
TPopupCalendar* MakePopupCalendar(TCustomComboEdit* editor, Qt::LayoutDirection direction);
// Week start, weekend days and colour for a calendar drop-down; non-empty lines among the first four hints replace
// the arrow buttons' hints in their order. Anything but a calendar drop-down is left alone.
void ConfigurePopupCalendar(TPopupWindow* popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                            const QStringList& hints, TColor weekendColor);

// The modal date dialog. With key preview: Tab and Shift+Tab step the month, Page Up / Page Down a month (with
// Ctrl a year), Enter confirms and Escape cancels; a double click on the calendar confirms, one on the title sets
// today.
class TSelectDateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDateDlg(QWidget* parent = nullptr);

    TRxCalendar* Calendar;
    TCalendarTitle* TitleLabel;
    QWidget* TopPanel;
    QWidget* BottomPanel;
    QWidget* ClientPanel;
    TRxTimerSpeedButton* PrevYearBtn;
    TRxTimerSpeedButton* PrevMonthBtn;
    TRxTimerSpeedButton* NextMonthBtn;
    TRxTimerSpeedButton* NextYearBtn;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    void PrevYearBtnClick();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void NextYearBtnClick();
    void CalendarChange();
    void CalendarDblClick();
    void TopPanelDblClick();
    // The previewed keys; a key it takes is set to 0.
    void FormKeyDown(int& qtKey, Qt::KeyboardModifiers shift);

    // The result is kept where the modal run reads it.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StepTitle();
};

// The dialog owned by the application, with `title` as its caption when not empty, centred on the screen.
TSelectDateDlg* MakeDateDialog(const QString& title);
// Shows `date` (today for EmptyDate or a date the calendar cannot take) in the modal dialog; OK writes the chosen
// date back and answers true.
bool SelectDateDialog(TDateTime& date, const QString& title, TDayOfWeekName startOfWeek, const QStringList& hints,
                      TColor weekendColor, TDaysOfWeek weekends);

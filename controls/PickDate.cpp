/*
 * Implements a month calendar on a grid of seven columns and two ways to pick a date with it: a
 * drop-down for a combo edit and a modal dialog. The calendar's m_date is what counts;
 * m_monthOffset and the focused cell are derived from it by LayOutMonth, which has to run after a
 * change of date or first weekday. A change of date then reaches the host through OnChange, and
 * both hosts use it to rewrite their month title. The hosts' arrow buttons and page keys call the
 * calendar's step methods, which keep the date in range.
 */
#include "controls/PickDate.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/ImageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"
#include "platform/Variant.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <memory>

namespace {

// The class library's texts: the arrow buttons' hints (short part before the "|") and the dialog's captions.
const char* const kNavigationHints[4] = {"Previous Year|", "Previous Month|", "Next Month|", "Next Year|"};
const char* const kNavigationGlyphs[4] = {"PREV2", "PREV1", "NEXT1", "NEXT2"};
constexpr char kTitleFormat[] = "MMMM, YYYY";

// Text without a bar comes back whole; "Previous Year|" gives "Previous Year".
QString ShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

// The colour is resolved against the widget's palette of the moment. Painting code asks again on
// each paint, while callers that store the result keep the colour they got.
QColor DateColorOf(TColor color, const QWidget* widget)
{
    const QPalette palette = widget->palette();
    return ColorToQColor(color, &palette);
}

// A panel of the drop-down or the dialog: it keeps the mouse presses that land on it (so a click between the
// buttons does not reach the drop-down, which would close) and draws its bevels, outer then inner.
class TCalendarPanel : public QWidget {
public:
    enum Bevel { None, Raised, Lowered };
    TCalendarPanel(QWidget* parent, Bevel outer, Bevel inner) : QWidget(parent), m_outer(outer), m_inner(inner) {}
    // Room the bevels take on every side.
    int BevelWidth() const { return (m_outer != None ? 1 : 0) + (m_inner != None ? 1 : 0); }

protected:
    // Each bevel takes a one-pixel ring and then shrinks r, so the inner one lies within the
    // outer. The bottom and right lines are filled last and therefore own the top-right and
    // bottom-left corners.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QRect r = rect();
        for (Bevel bevel : {m_outer, m_inner}) {
            if (bevel == None)
                continue;
            const QColor light = DateColorOf(clBtnHighlight, this);
            const QColor dark = DateColorOf(clBtnShadow, this);
            const QColor& topLeft = bevel == Raised ? light : dark;
            const QColor& bottomRight = bevel == Raised ? dark : light;
            p.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
            p.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
            r.adjust(1, 1, -1, -1);
        }
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    Bevel m_outer;
    Bevel m_inner;
};

// The index must be 0 to 3, as it picks from the name, glyph and hint tables alike: year back,
// month back, month forward, year forward. Both hosts and ApplyHints count on the same order.
TRxTimerSpeedButton* MakeNavigationButton(QWidget* parent, int index)
{
    auto* button = new TRxTimerSpeedButton(parent);
    static const char* const names[4] = {"PrevYearBtn", "PrevMonthBtn", "NextMonthBtn", "NextYearBtn"};
    button->setObjectName(QString::fromLatin1(names[index]));
    button->SetGlyph(ProgramBitmap(QString::fromLatin1(kNavigationGlyphs[index])));
    button->setToolTip(ShortHint(QString::fromLatin1(kNavigationHints[index])));
    return button;
}

// Non-empty lines among the first four become the hints of the four arrow buttons.
void ApplyHints(TRxTimerSpeedButton* const (&buttons)[4], const QStringList& hints)
{
    // Lines past the fourth are ignored, and missing or empty ones leave the present hint: {"",
    // "Back|Go back"} changes only the month-back button, to "Back".
    const int count = std::min<int>(static_cast<int>(hints.size()), 4);
    for (int i = 0; i < count; ++i)
        if (!hints.at(i).isEmpty())
            buttons[i]->setToolTip(ShortHint(hints.at(i)));
}

}  // namespace

// ---- arrow button ----------------------------------------------------------------------------------------------

TRxTimerSpeedButton::TRxTimerSpeedButton(QWidget* parent) : TRxSpeedButton(parent)
{
    SetAllowTimer(true);
    SetStyle(bsWin31);
}

// ---- calendar --------------------------------------------------------------------------------------------------

TRxCalendar::TRxCalendar(QWidget* parent) : TCustomGrid(parent)
{
    // A plain one-pixel border and no client edge.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetColCount(7);
    // One header row and six weeks. Five weeks would not do: a 31-day month that starts in the
    // last column needs 6 + 31 = 37 cells, more than 35.
    SetRowCount(7);
    SetFixedCols(0);
    SetFixedRows(1);
    SetOptions(TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected));
    // Has to be set before LayOutMonth, which decodes it to find the month and the cell to focus.
    m_date = Date();
    LayOutMonth();
}

int TRxCalendar::Day() const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    return d;
}

int TRxCalendar::Month() const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    return m;
}

int TRxCalendar::Year() const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    return y;
}

// The value is stored as given, with its time of day if it has one. An equal value returns early
// without OnChange, so a host that needs its title written in any case calls CalendarChange
// itself.
void TRxCalendar::SetCalendarDate(TDateTime value)
{
    if (value == m_date)
        return;
    // Refused before anything changes: the calendar keeps showing a month.
    if (!DateValueValid(value))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    m_date = value;
    LayOutMonth();
    Changed();
}

// Common end of SetDay, SetMonth and SetYear, which have checked the parts already. A date chosen
// by its parts no longer follows today, so m_useCurrentDate is cleared.
void TRxCalendar::SetParts(int year, int month, int day, bool dayOnly)
{
    m_date = EncodeDate(year, month, day);
    m_useCurrentDate = false;
    LayOutMonth(dayOnly);
    Changed();
}

// Days outside the month are ignored, not clamped, so a caller may pass the 0 that DayOfCell
// returns for a cell without a day.
void TRxCalendar::SetDay(int value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    if (value < 1 || value > MonthLength(y, m) || value == d)
        return;
    SetParts(y, m, value, true);
}

void TRxCalendar::SetMonth(int value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    if (value < 1 || value > 12 || value == m)
        return;
    // The day is lowered to the new month's length: 31 January moved to month 4 becomes 30 April.
    SetParts(y, value, std::min(d, MonthLength(y, value)), false);
}

void TRxCalendar::SetYear(int value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    if (value < 1 || value > 9999 || value == y)
        return;
    // 29 February of a year that has none becomes the 28th, as a month without the day lowers it.
    if (m == 2 && d > MonthLength(value, 2))
        d = MonthLength(value, 2);
    SetParts(value, m, d, false);
}

void TRxCalendar::SetReadOnly(bool value)
{
    m_readOnly = value;
}

void TRxCalendar::SetStartOfWeek(TDayOfWeekName value)
{
    if (value == m_startOfWeek)
        return;
    m_startOfWeek = value;
    LayOutMonth();
}

void TRxCalendar::SetUseCurrentDate(bool value)
{
    if (value == m_useCurrentDate)
        return;
    // The date comes first, so an exception from SetCalendarDate leaves the flag as it was.
    // Switching the flag off keeps the date shown.
    if (value)
        SetCalendarDate(Date());
    m_useCurrentDate = value;
}

void TRxCalendar::SetWeekendColor(TColor value)
{
    if (value == m_weekendColor)
        return;
    m_weekendColor = value;
    InvalidateGrid();
}

void TRxCalendar::SetWeekends(TDaysOfWeek value)
{
    if (value == m_weekends)
        return;
    m_weekends = value;
    InvalidateGrid();
}

// With a first weekday of value 1, column 0 is weekday 1 and column 6 wraps round to (6 + 1) % 7 =
// 0.
TDayOfWeekName TRxCalendar::ColumnWeekday(int col) const
{
    return static_cast<TDayOfWeekName>((col + m_startOfWeek) % 7);
}

// m_monthOffset is the number that column 0 of row 1 would have, and each further row adds 7. With
// an offset of -1, column 2 of row 3 is 2 - 1 + 21 - 7 = 15, while column 0 of row 1 gives -1 and
// so returns 0, meaning no day.
int TRxCalendar::DayOfCell(int col, int row) const
{
    if (row < 1 || row > 6 || col < 0 || col > 6)
        return 0;
    const int day = col + m_monthOffset + 7 * row - 7;
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    return day >= 1 && day <= MonthLength(y, m) ? day : 0;
}

QString TRxCalendar::DayCellText(int col, int row) const
{
    if (row == 0)
        return col >= 0 && col < 7 ? FormatSettings().ShortDayNames[static_cast<size_t>(ColumnWeekday(col))]
                                   : QString();
    const int day = DayOfCell(col, row);
    return day > 0 ? QString::number(day) : QString();
}

// Derives the grid from m_date and moves the focused cell to its day; calling Changed is left to
// the caller. With dayOnly the month has stayed the same and the viewport is repainted at once,
// otherwise the whole grid is invalidated.
void TRxCalendar::LayOutMonth(bool dayOnly)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    // Column of the 1st counted from the week's first day; the 1st always falls in row 1.
    const int a = (DayOfWeek(EncodeDate(y, m, 1)) - static_cast<int>(m_startOfWeek) + 7) % 7;
    // The 1st lands in column a - 1, or in column 6 when a is 0. An a of 3 gives offset -1, so
    // column 2 of row 1 is 2 - 1 = 1; an a of 0 gives -5, and 6 - 5 = 1.
    m_monthOffset = a == 0 ? -5 : 2 - a;
    // Cells count from 0 along the rows. Day 15 at offset -1 is cell 16, so column 2 and row 3;
    // the extreme, day 31 at offset -5, is cell 36 and still fits in row 6.
    const int cell = d - m_monthOffset;
    // In a read-only calendar SelectCell refuses a move unless m_updating is set. It also checks
    // the cell against m_date and m_monthOffset, so both must hold their new values by now.
    m_updating = true;
    FocusCell(cell % 7, cell / 7 + 1);
    m_updating = false;
    if (dayOnly)
        viewport()->repaint();
    else
        InvalidateGrid();
}

// Stepping over the month's edge lets the date arithmetic carry the year: 31 December plus 1 is 1
// January. The delta must be 1 or -1. The day is kept where the new month has it, so 31 January
// goes to 28 or 29 February, and a step back from there gives that day of January, not the 31st.
void TRxCalendar::ChangeMonth(int delta)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(m_date, y, m, d);
    const int oldDay = d;
    // From the month's edge one day over into the next or previous month.
    const TDateTime edge = EncodeDate(y, m, delta > 0 ? MonthLength(y, m) : 1) + delta;
    // The calendar's first and last months stay where they are: no step goes before year 1 or past 9999.
    if (!DateValueValid(edge))
        return;
    DecodeDate(edge, y, m, d);
    SetCalendarDate(EncodeDate(y, m, std::min(oldDay, MonthLength(y, m))));
}

void TRxCalendar::StepMonthBack()
{
    ChangeMonth(-1);
}

void TRxCalendar::StepMonthForward()
{
    ChangeMonth(1);
}

// In year 1 the value 0 fails SetYear's range check and nothing happens; StepYearForward stops at
// 9999 the same way.
void TRxCalendar::StepYearBack()
{
    SetYear(Year() - 1);
}

void TRxCalendar::StepYearForward()
{
    SetYear(Year() + 1);
}

// Refuses the header row and the blank cells around the month, and in a read-only calendar every
// move except the one LayOutMonth makes.
bool TRxCalendar::SelectCell(int col, int row)
{
    if (DayOfCell(col, row) == 0)
        return false;
    if (m_readOnly && !m_updating)
        return false;
    return TCustomGrid::SelectCell(col, row);
}

void TRxCalendar::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    if (QPainter* p = Canvas()) {
        QColor color = CanvasFontColor();
        // The weekday depends on the column alone, so the day name in the header takes the weekend
        // colour too. A selected cell keeps the font colour.
        if ((m_weekends & DayBit(ColumnWeekday(col))) && !(state & gdSelected))
            color = DateColorOf(m_weekendColor, this);
        p->setPen(color);
        p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, DayCellText(col, row));
    }
    TCustomGrid::DrawCell(col, row, rect, state);
}

void TRxCalendar::KeyPress(QChar& key)
{
    if (key == u'T' || key == u't') {
        // Now carries the time of day; cutting it off leaves a whole day. The character is cleared
        // afterwards, so the inherited handler does not see the letter.
        SetCalendarDate(std::trunc(Now()));
        key = QChar();
    }
    TCustomGrid::KeyPress(key);
}

void TRxCalendar::keyPressEvent(QKeyEvent* event)
{
    // KeypadModifier is left out of shift, so the keypad's arrows, plus and minus count as
    // unmodified keys.
    const Qt::KeyboardModifiers shift =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const int key = event->key();
    if (shift == Qt::NoModifier) {
        if (key == Qt::Key_Left || (keypad && key == Qt::Key_Minus)) {
            // Inside the month SetDay is enough; from the 1st the date goes to the last day of the
            // month before. The event is accepted even when there is no earlier date, so the
            // grid's own handler does not get the key.
            if (Day() > 1)
                SetDay(Day() - 1);
            else if (DateValueValid(m_date - 1))
                SetCalendarDate(m_date - 1);
            event->accept();
            return;
        }
        if (key == Qt::Key_Right || (keypad && key == Qt::Key_Plus)) {
            int y = 0, m = 0, d = 0;
            DecodeDate(m_date, y, m, d);
            if (d < MonthLength(y, m))
                SetDay(d + 1);
            else if (DateValueValid(m_date + 1))
                SetCalendarDate(m_date + 1);
            event->accept();
            return;
        }
    }
    // The grid's own moves; the date follows the cell they reach.
    const int col = Col(), row = Row();
    TCustomGrid::keyPressEvent(event);
    if (Col() != col || Row() != row)
        SetDay(DayOfCell(Col(), Row()));
}

// A press on the header or a blank cell gives day 0 and is dropped. The focus moves first, and if
// FocusCell refuses, the date stays as well. On the day already shown SetDay returns early, so
// OnChange is not called.
void TRxCalendar::PickCell(QPoint pos)
{
    const TGridCoord cell = MouseCoord(pos.x(), pos.y());
    const int day = DayOfCell(cell.X, cell.Y);
    if (day > 0 && FocusCell(cell.X, cell.Y))
        SetDay(day);
}

void TRxCalendar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The drop-down's calendar has Qt::NoFocus, so a click there leaves the keyboard focus where
    // it was.
    if ((focusPolicy() & Qt::ClickFocus) && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    PickCell(event->position().toPoint());
}

void TRxCalendar::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with the button down selects day after day, so a release finds the day under the
    // pointer already chosen.
    if (event->buttons() & Qt::LeftButton)
        PickCell(event->position().toPoint());
}

void TRxCalendar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The day is picked before OnDblClick runs, because the dialog closes on that call and its
    // date is read afterwards.
    PickCell(event->position().toPoint());
    if (OnDblClick)
        OnDblClick();
}

void TRxCalendar::resizeEvent(QResizeEvent* event)
{
    TCustomGrid::resizeEvent(event);
    // Seven columns and rows share the room; the grid keeps a line's width after every cell.
    const int lines = 6 * GridLineWidth();
    SetDefaultColWidth(std::max(0, (viewport()->width() - lines) / 7));
    SetDefaultRowHeight(std::max(0, (viewport()->height() - lines) / 7));
    // A selection placed while the calendar was smaller may have scrolled it: the whole month shows again.
    SetLeftCol(0);
    // Row 0 is the fixed header, so the days start at row 1.
    SetTopRow(1);
}

void TRxCalendar::Changed()
{
    if (OnChange)
        OnChange();
}

// ---- drop-down calendar ----------------------------------------------------------------------------------------

TLocCalendar::TLocCalendar(QWidget* parent) : TRxCalendar(parent)
{
    // Without the focus the calendar depends on TPopupCalendar::KeyDown and KeyPress, which send
    // the keys on to it.
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::NoFrame);
    SetOptions(TGridOptions(goFixedHorzLine | goDrawFocusSelected));
    SetUseCurrentDate(false);
    SetCalendarDate(Date());
    FollowParentColor();
}

// Passes the palette's window colour to the grid and its header cells. changeEvent repeats this
// after a new palette or parent, since the colours set here would otherwise stay at their old
// values.
void TLocCalendar::FollowParentColor()
{
    const QColor color = palette().color(QPalette::Window);
    SetColor(color);
    SetFixedColor(color);
}

void TLocCalendar::changeEvent(QEvent* event)
{
    TRxCalendar::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        FollowParentColor();
}

void TLocCalendar::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    QPainter* p = Canvas();
    // Flat: the header cells lose the grid's raised edge.
    if (p && (state & gdFixed))
        p->fillRect(rect, FixedColor());
    // The header fill has to come before this call, which draws the text, and today's frame has to
    // come after it to stay on top.
    TRxCalendar::DrawCell(col, row, rect, state);
    if (!p)
        return;
    const int day = DayOfCell(col, row);
    // EncodeDate is reached only with a real day; the header and the blank cells leave by the
    // first test.
    if (day == 0 || EncodeDate(Year(), Month(), day) != Date())
        return;
    // Today gets a sunken one-pixel frame.
    const QColor shadow = DateColorOf(clBtnShadow, this);
    const QColor light = DateColorOf(clBtnHighlight, this);
    p->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), shadow);
    p->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), shadow);
    p->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), light);
    p->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), light);
}

void TCalendarTitle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnDblClick) {
        OnDblClick();
        event->accept();
        return;
    }
    QLabel::mouseDoubleClickEvent(event);
}

TPopupCalendar::TPopupCalendar(TCustomComboEdit* editor) : TPopupWindow(editor)
{
    setObjectName(QStringLiteral("PopupCalendar"));
    setMinimumSize(180, 120);
    resize(187, 124);
    SetColor(clBtnFace);
    SetDefaultDialogFont(this);

    m_panel = new TCalendarPanel(this, TCalendarPanel::None, TCalendarPanel::None);
    m_topPanel = new TCalendarPanel(m_panel, TCalendarPanel::None, TCalendarPanel::None);
    m_topPanel->setObjectName(QStringLiteral("TopPanel"));
    m_calendar = new TLocCalendar(m_panel);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    for (int i = 0; i < 4; ++i)
        m_buttons[i] = MakeNavigationButton(m_topPanel, i);
    m_buttons[0]->OnClick = [this] { m_calendar->StepYearBack(); };
    m_buttons[1]->OnClick = [this] { m_calendar->StepMonthBack(); };
    m_buttons[2]->OnClick = [this] { m_calendar->StepMonthForward(); };
    m_buttons[3]->OnClick = [this] { m_calendar->StepYearForward(); };

    m_title = new TCalendarTitle(m_topPanel);
    m_title->setObjectName(QStringLiteral("TitleLabel"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setAttribute(Qt::WA_TranslucentBackground);
    m_title->OnDblClick = [this] { m_calendar->SetCalendarDate(Date()); };

    m_calendar->OnChange = [this] { CalendarChange(); };
    m_calendar->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
        // A release on a day takes it (the press has selected it already).
        if (button != Qt::LeftButton || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return;
        // The cell is looked up again because the pointer may have left the days since the press.
        // A release on the header or a blank cell keeps the popup open, with the last day picked
        // still selected.
        const TGridCoord cell = m_calendar->MouseCoord(x, y);
        if (cell.Y > 0 && m_calendar->DayOfCell(cell.X, cell.Y) > 0)
            FinishPopup(true);
    };
    // The calendar set its date in its own constructor, before OnChange was assigned, so the first
    // title is written here.
    CalendarChange();
    PlaceChildren();
}

TRxTimerSpeedButton* TPopupCalendar::NavigationButton(int index) const
{
    return index >= 0 && index < 4 ? m_buttons[index] : nullptr;
}

void TPopupCalendar::PlaceChildren()
{
    const QRect client = contentsRect();
    // Only m_panel is placed in the popup's coordinates. The others are relative to m_panel or
    // m_topPanel, so they start from 0 and not from the corner of client.
    m_panel->setGeometry(client);
    const int w = client.width();
    m_topPanel->setGeometry(0, 0, w, 18);
    m_calendar->setGeometry(0, 18, w, std::max(0, client.height() - 18));
    // Buttons 14 wide stand 13 apart, so neighbours share a column of pixels, and the outer ones
    // reach one pixel past the panel. A width of 187 gives -1, 12, 161 and 174, with 129 pixels
    // for the title.
    const int lefts[4] = {-1, 12, w - 26, w - 13};
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setGeometry(lefts[i], -1, 14, 14);
    m_title->setGeometry(29, 1, std::max(0, w - 58), 14);
}

void TPopupCalendar::resizeEvent(QResizeEvent* event)
{
    TPopupWindow::resizeEvent(event);
    PlaceChildren();
}

void TPopupCalendar::CalendarChange()
{
    m_title->setText(FormatDateTime(QString::fromLatin1(kTitleFormat), m_calendar->CalendarDate()));
}

QVariant TPopupCalendar::ReadValue()
{
    return VarFromDateTime(m_calendar->CalendarDate());
}

void TPopupCalendar::WriteValue(const QVariant& value)
{
    // A value that fails to convert, or a date the calendar refuses, ends in the handler below, so
    // the popup opens on today instead of passing the error on.
    try {
        QString text = VarIsEmptyOrNull(value) ? QString() : VarToStr(value);
        // An unfilled edit mask such as "  /  /    " holds only separators and blanks. Without the
        // separators it trims to nothing and counts as no date.
        text.remove(FormatSettings().DateSeparator);
        TDateTime date = text.trimmed().isEmpty() ? Date() : VarAsDateTime(value);
        // No date at all shows today as well.
        if (date == EmptyDate)
            date = Date();
        m_calendar->SetCalendarDate(date);
    } catch (const std::exception&) {
        m_calendar->SetCalendarDate(Date());
    }
    CalendarChange();
}

// Page keys step a month, or a year with Ctrl, and are not passed on. Other keys go to the
// calendar as a new key press; sendEvent handles it before returning and takes no ownership, so
// the event can live on the stack.
void TPopupCalendar::KeyDown(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (qtKey) {
    case Qt::Key_PageUp:
        if (ctrl)
            m_calendar->StepYearBack();
        else
            m_calendar->StepMonthBack();
        return;
    case Qt::Key_PageDown:
        if (ctrl)
            m_calendar->StepYearForward();
        else
            m_calendar->StepMonthForward();
        return;
    default: break;
    }
    QKeyEvent key(QEvent::KeyPress, qtKey, modifiers);
    QCoreApplication::sendEvent(m_calendar, &key);
}

void TPopupCalendar::KeyPress(QChar key)
{
    // The key code is 0, so none of the calendar's own key tests match and the character goes on
    // to the grid's handler as text.
    QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    QCoreApplication::sendEvent(m_calendar, &event);
}

void TPopupCalendar::SetColor(TColor value)
{
    m_color = value;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DateColorOf(value, this));
    setPalette(pal);
}

// ---- making and configuring ------------------------------------------------------------------------------------

QFont DefaultDialogFont()
{
    // The message-box font when the platform gives one of its own.
    const QFont message = QApplication::font("QMessageBox");
    // Qt returns the application font for a class that has none of its own, so equal fonts mean
    // there is no separate message-box font and the 8-point one below is used.
    if (message != QApplication::font())
        return message;
    QFont font(ResolveFontFamily(QStringLiteral("MS Sans Serif")));
    font.setPointSize(8);
    return font;
}

void SetDefaultDialogFont(QWidget* widget)
{
    widget->setFont(DefaultDialogFont());
}

TPopupCalendar* MakePopupCalendar(TCustomComboEdit* editor, Qt::LayoutDirection direction)
{
    auto* popup = new TPopupCalendar(editor);
    popup->setLayoutDirection(direction);
    return popup;
}

void ConfigurePopupCalendar(TPopupWindow* popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                            const QStringList& hints, TColor weekendColor)
{
    // The cast gives null for a null pointer or another kind of popup window, and the call then
    // does nothing.
    auto* calendar = qobject_cast<TPopupCalendar*>(popup);
    if (!calendar || !calendar->Calendar())
        return;
    calendar->Calendar()->SetStartOfWeek(startOfWeek);
    calendar->Calendar()->SetWeekendColor(weekendColor);
    calendar->Calendar()->SetWeekends(weekends);
    TRxTimerSpeedButton* const buttons[4] = {calendar->NavigationButton(0), calendar->NavigationButton(1),
                                             calendar->NavigationButton(2), calendar->NavigationButton(3)};
    ApplyHints(buttons, hints);
}

// ---- date dialog -----------------------------------------------------------------------------------------------

TSelectDateDlg::TSelectDateDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SelectDateDlg"));
    setWindowTitle(QStringLiteral("Select a Date"));
    // From top to bottom the panels take 22 + 111 + 21 = 154 pixels. The positions below are fixed
    // numbers that rely on this size, so a change to one panel means moving its neighbours.
    setFixedSize(222, 154);
    SetDefaultDialogFont(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DateColorOf(clBtnFace, this));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* top = new TCalendarPanel(this, TCalendarPanel::Raised, TCalendarPanel::Lowered);
    TopPanel = top;
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setGeometry(0, 0, 222, 22);
    TitleLabel = new TCalendarTitle(TopPanel);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setGeometry(35, 4, 152, 14);
    TitleLabel->setAlignment(Qt::AlignCenter);
    TitleLabel->setAttribute(Qt::WA_TranslucentBackground);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    QPalette blue = TitleLabel->palette();
    blue.setColor(QPalette::WindowText, DateColorOf(clBlue, this));
    TitleLabel->setPalette(blue);
    TitleLabel->OnDblClick = [this] { TopPanelDblClick(); };

    TRxTimerSpeedButton* buttons[4];
    const int lefts[4] = {3, 18, 188, 203};
    for (int i = 0; i < 4; ++i) {
        buttons[i] = MakeNavigationButton(TopPanel, i);
        buttons[i]->setGeometry(lefts[i], 3, 16, 16);
    }
    PrevYearBtn = buttons[0];
    PrevMonthBtn = buttons[1];
    NextMonthBtn = buttons[2];
    NextYearBtn = buttons[3];
    PrevYearBtn->OnClick = [this] { PrevYearBtnClick(); };
    PrevMonthBtn->OnClick = [this] { PrevMonthBtnClick(); };
    NextMonthBtn->OnClick = [this] { NextMonthBtnClick(); };
    NextYearBtn->OnClick = [this] { NextYearBtnClick(); };

    BottomPanel = new TCalendarPanel(this, TCalendarPanel::None, TCalendarPanel::None);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setGeometry(0, 154 - 21, 222, 21);
    OkButton = new QPushButton(QStringLiteral("OK"), BottomPanel);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setGeometry(0, 0, 112, 21);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // OK covers columns 0 to 111 and Cancel starts at 111, so the two share one column and
    // together fill the 222 pixels.
    CancelButton->setGeometry(111, 0, 111, 21);
    connect(OkButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* client = new TCalendarPanel(this, TCalendarPanel::Raised, TCalendarPanel::Lowered);
    ClientPanel = client;
    ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
    ClientPanel->setGeometry(0, 22, 222, 154 - 22 - 21);
    Calendar = new TRxCalendar(ClientPanel);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    const int bevel = client->BevelWidth();
    // Two bevels take 2 pixels on each side, which leaves the calendar 218 by 107 and keeps it
    // from covering them.
    Calendar->setGeometry(ClientPanel->rect().adjusted(bevel, bevel, -bevel, -bevel));
    Calendar->SetColor(DateColorOf(clWhite, this));
    Calendar->SetUseCurrentDate(false);
    Calendar->SetCalendarDate(Date());
    Calendar->OnChange = [this] { CalendarChange(); };
    Calendar->OnDblClick = [this] { CalendarDblClick(); };
    CalendarChange();

    // Key preview: the dialog sees every key of its controls first, Tab included (before the focus moves on).
    for (QWidget* w : {static_cast<QWidget*>(Calendar), static_cast<QWidget*>(OkButton),
                       static_cast<QWidget*>(CancelButton)})
        w->installEventFilter(this);
    setTabOrder(Calendar, OkButton);
    setTabOrder(OkButton, CancelButton);
    Calendar->setFocus();
}

void TSelectDateDlg::PrevYearBtnClick()
{
    Calendar->StepYearBack();
}

void TSelectDateDlg::PrevMonthBtnClick()
{
    Calendar->StepMonthBack();
}

void TSelectDateDlg::NextMonthBtnClick()
{
    Calendar->StepMonthForward();
}

void TSelectDateDlg::NextYearBtnClick()
{
    Calendar->StepYearForward();
}

void TSelectDateDlg::CalendarChange()
{
    TitleLabel->setText(FormatDateTime(QString::fromLatin1(kTitleFormat), Calendar->CalendarDate()));
}

void TSelectDateDlg::CalendarDblClick()
{
    done(QDialog::Accepted);
}

void TSelectDateDlg::TopPanelDblClick()
{
    Calendar->SetCalendarDate(Date());
}

// Setting a label's text only schedules a paint. Painting at once lets the title keep up with the
// month while a key is held down.
void TSelectDateDlg::StepTitle()
{
    TitleLabel->repaint();
}

// A handled key is reported by setting qtKey to 0; other keys return early with their code intact
// and go on to the control. As the filter sits on the calendar and both buttons, Enter accepts and
// Escape cancels whichever has the focus, the Cancel button included.
void TSelectDateDlg::FormKeyDown(int& qtKey, Qt::KeyboardModifiers shift)
{
    const bool ctrl = shift & Qt::ControlModifier;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: done(QDialog::Accepted); break;
    case Qt::Key_Escape: done(QDialog::Rejected); break;
    case Qt::Key_PageDown:
        if (ctrl)
            Calendar->StepYearForward();
        else
            Calendar->StepMonthForward();
        StepTitle();
        break;
    case Qt::Key_PageUp:
        if (ctrl)
            Calendar->StepYearBack();
        else
            Calendar->StepMonthBack();
        StepTitle();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Qt usually reports Shift+Tab as Key_Backtab; the second test catches a Key_Tab with
        // Shift alone. Tab with Ctrl falls through to the forward step.
        if (qtKey == Qt::Key_Backtab || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                                            == Qt::ShiftModifier)
            Calendar->StepMonthBack();
        else
            Calendar->StepMonthForward();
        StepTitle();
        break;
    default: return;
    }
    qtKey = 0;
}

bool TSelectDateDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = key->key();
        // Qt does not support exceptions that pass through its event delivery, so an error is
        // reported here and the key counts as used.
        try {
            FormKeyDown(code, key->modifiers());
        } catch (const std::exception& error) {
            ApplicationHandleException(error);
            return true;
        }
        if (code == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Both buttons, the keys and a double click on the calendar end here, as does Qt's own reject when
// the window is closed. The result property is written before QDialog::done, so it is in place
// when the dialog finishes; anything but Accepted counts as cancel.
void TSelectDateDlg::done(int result)
{
    setProperty(ModalRuns::ResultProperty,
                int(result == QDialog::Accepted ? MessageBoxes::mrOk : MessageBoxes::mrCancel));
    QDialog::done(result);
}

// The dialog has no parent and the caller must delete it. Until the return the unique_ptr holds
// it, so an exception on the way does not leak it.
TSelectDateDlg* MakeDateDialog(const QString& title)
{
    auto dialog = std::make_unique<TSelectDateDlg>(nullptr);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    // Centred by halves: on a screen of 1920 by 1080 the dialog goes to 960 - 111 = 849 and 540 -
    // 77 = 463.
    dialog->move(Screen::Width() / 2 - dialog->width() / 2, Screen::Height() / 2 - dialog->height() / 2);
    return dialog.release();
}

// Returns true and writes date only after OK; on cancel date keeps its value. An empty date, or
// one the calendar refuses, starts the dialog on today.
bool SelectDateDialog(TDateTime& date, const QString& title, TDayOfWeekName startOfWeek, const QStringList& hints,
                      TColor weekendColor, TDaysOfWeek weekends)
{
    std::unique_ptr<TSelectDateDlg> dialog(MakeDateDialog(title));
    try {
        dialog->Calendar->SetCalendarDate(date == EmptyDate ? Date() : date);
    } catch (const std::exception&) {
        dialog->Calendar->SetCalendarDate(Date());
    }
    dialog->CalendarChange();
    // These settings change the layout and colours but not the date, so OnChange is not called for
    // them.
    dialog->Calendar->SetStartOfWeek(startOfWeek);
    dialog->Calendar->SetWeekends(weekends);
    dialog->Calendar->SetWeekendColor(weekendColor);
    TRxTimerSpeedButton* const buttons[4] = {dialog->PrevYearBtn, dialog->PrevMonthBtn, dialog->NextMonthBtn,
                                             dialog->NextYearBtn};
    ApplyHints(buttons, hints);
    if (ModalRuns::Run(dialog.get()) != MessageBoxes::mrOk)
        return false;
    date = dialog->Calendar->CalendarDate();
    return true;
}

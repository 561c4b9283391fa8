// The shared date picker driven by keys, clicks and the clipboard: each way the focus comes in, dates with and
// without separators, one- and two-digit parts, days the calendar lacks told beside the field, the calendar drop-
// down and the arrow keys.
#include "platform/Clock.h"
#include "platform/FormatSettings.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FieldRefusal.h"
#include "platform/ui/MonthCalendar.h"
#include "tests/support/DateFieldKeys.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A shown window with the picker (at 15/06/2026) and a plain edit after it.
struct PickerForm {
    QWidget form;
    TDatePicker* picker = new TDatePicker(&form);
    QLineEdit* other = new QLineEdit(&form);
    QList<QDate> changes;

    PickerForm()
    {
        form.resize(320, 140);
        other->setGeometry(10, 10, 150, 24);
        picker->setGeometry(10, 40, 150, 24);
        picker->setDate(QDate(2026, 6, 15));
        QObject::connect(picker, &TDatePicker::dateChanged, &form, [this](const QDate& d) { changes.append(d); });
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        other->setFocus();
    }
    QLineEdit* Edit() const { return picker->Edit(); }
    // The middle of the text's `index`th character.
    QPoint CharAt(int index) const
    {
        const QFontMetrics fm(Edit()->font());
        const QString text = Edit()->text();
        const int x = fm.horizontalAdvance(text.left(index)) + fm.horizontalAdvance(text.mid(index, 1)) / 2;
        return {Edit()->contentsRect().left() + 3 + x, Edit()->height() / 2};
    }
    void Leave() { QTest::keyClick(Edit(), Qt::Key_Tab); }
};

class DatePickerTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::Set(QDateTime(QDate(2026, 6, 15), QTime(10, 30))); }
    void TearDown() override { Clock::Reset(); }
};

enum class Way { Tab, ClickOnTheDay, ClickOnTheYear, AllSelected, ClickInTheFocusedField };

TEST_F(DatePickerTest, ATypedDateIsThatDateOrRefusedBesideTheField)
{
    struct Case {
        Way way;
        const char* typed;
        QDate date;           // invalid: refused
        const char* shown;    // what the field shows after leaving
        const char* refusal;  // beside the field
    };
    const Case cases[] = {
        {Way::Tab, "20/06/2026", {2026, 6, 20}, "20/06/2026", ""},
        {Way::ClickOnTheDay, "20/06/2026", {2026, 6, 20}, "20/06/2026", ""},
        {Way::ClickOnTheYear, "01/09/2025", {2025, 9, 1}, "01/09/2025", ""},
        {Way::Tab, "31/12/9999", {9999, 12, 31}, "31/12/9999", ""},
        {Way::ClickInTheFocusedField, "1/9/2025", {2025, 9, 1}, "01/09/2025", ""},
        {Way::Tab, "5/3/2026", {2026, 3, 5}, "05/03/2026", ""},
        {Way::AllSelected, "15/03/2025", {2025, 3, 15}, "15/03/2025", ""},
        {Way::Tab, "20062026", {2026, 6, 20}, "20/06/2026", ""},
        {Way::ClickOnTheDay, "5/3/26", {2026, 3, 5}, "05/03/2026", ""},
        {Way::Tab, "29/02/2025", {}, "29/02/2025", "La data 29/02/2025 non esiste."},
        {Way::AllSelected, "31/04/2026", {}, "31/04/2026", "La data 31/04/2026 non esiste."},
        {Way::ClickOnTheDay, "00/00/2026", {}, "00/00/2026", "La data 00/00/2026 non esiste."},
        {Way::Tab, "15/3", {}, "15/3",
         "\u00AB15/3\u00BB non è una data: scrivere giorno, mese e anno (gg/mm/aaaa)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(static_cast<int>(c.way));
        PickerForm f;
        switch (c.way) {
        case Way::Tab: QTest::keyClick(f.other, Qt::Key_Tab); break;
        case Way::ClickOnTheDay: QTest::mouseClick(f.Edit(), Qt::LeftButton, {}, f.CharAt(0)); break;
        case Way::ClickOnTheYear: QTest::mouseClick(f.Edit(), Qt::LeftButton, {}, f.CharAt(8)); break;
        case Way::ClickInTheFocusedField:
            f.Edit()->setFocus(Qt::OtherFocusReason);
            QTest::mouseClick(f.Edit(), Qt::LeftButton, {}, f.CharAt(4));
            EXPECT_FALSE(f.Edit()->hasSelectedText());
            break;
        case Way::AllSelected:
            f.Edit()->setFocus(Qt::OtherFocusReason);
            f.Edit()->setCursorPosition(2);
            QTest::keyClick(f.Edit(), Qt::Key_A, Qt::ControlModifier);
            break;
        }
        ASSERT_TRUE(f.Edit()->hasFocus());
        QTest::keyClicks(f.Edit(), QString::fromUtf8(c.typed));
        f.Leave();
        EXPECT_TRUE(f.other->hasFocus());
        EXPECT_EQ(f.picker->date(), c.date);
        EXPECT_EQ(f.Edit()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(f.picker->Refusal(), QString::fromUtf8(c.refusal));
        // The refusal stands beside the field, under it, on the window; a date changes once.
        TFieldRefusal* line = TFieldRefusal::Of(f.picker);
        EXPECT_EQ(line && line->isVisible(), c.refusal[0] != 0);
        if (line && line->isVisible()) {
            EXPECT_EQ(line->parentWidget(), &f.form);
            EXPECT_EQ(line->geometry().top(), f.picker->geometry().bottom() + 2);
            EXPECT_TRUE(f.changes.isEmpty());
        } else {
            EXPECT_EQ(f.changes, QList<QDate>{c.date});
        }
    }
}

TEST_F(DatePickerTest, ARefusalStaysUntilTheTextIsCorrectedAndCheckTellsTheWindow)
{
    PickerForm f;
    QTest::keyClick(f.other, Qt::Key_Tab);
    QTest::keyClicks(f.Edit(), QStringLiteral("29/02/2025"));
    EXPECT_FALSE(f.picker->Check());
    EXPECT_FALSE(f.picker->date().isValid());
    EXPECT_EQ(f.picker->Refusal(), QStringLiteral("La data 29/02/2025 non esiste."));
    // Typing again takes the refusal back; Enter reads the new text.
    QTest::keyClick(f.Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.Edit(), QStringLiteral("28/02/2025"));
    EXPECT_TRUE(f.picker->Refusal().isEmpty());
    QTest::keyClick(f.Edit(), Qt::Key_Return);
    EXPECT_EQ(f.picker->date(), QDate(2025, 2, 28));
    EXPECT_TRUE(f.picker->Check());
    // An emptied field is no date either.
    QTest::keyClick(f.Edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.Edit(), Qt::Key_Delete);
    EXPECT_FALSE(f.picker->Check());
    EXPECT_EQ(f.picker->Refusal(), QStringLiteral("Inserire una data (gg/mm/aaaa)."));
}

TEST_F(DatePickerTest, APasteIsReadAsTheSameTextTyped)
{
    const struct {
        const char* pasted;
        QDate date;
    } cases[] = {
        {"15/3/2025", {2025, 3, 15}},
        {"05/3/1999\n", {1999, 3, 5}},
        {"05/03/20 25", {}},
        {"15/3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        PickerForm f;
        QTest::keyClick(f.other, Qt::Key_Tab);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(f.Edit(), Qt::Key_V, Qt::ControlModifier);
        f.Leave();
        EXPECT_EQ(f.picker->date(), c.date);
        EXPECT_EQ(f.picker->Refusal().isEmpty(), c.date.isValid());
    }
}

TEST_F(DatePickerTest, ArrowsStepThePartUnderTheCursorAndTheCalendarDropsDown)
{
    PickerForm f;
    QTest::keyClick(f.other, Qt::Key_Tab);
    f.Edit()->setCursorPosition(1);
    QTest::keyClick(f.Edit(), Qt::Key_Up);
    EXPECT_EQ(f.picker->date(), QDate(2026, 6, 16));
    f.Edit()->setCursorPosition(4);
    QTest::keyClick(f.Edit(), Qt::Key_Down);
    EXPECT_EQ(f.picker->date(), QDate(2026, 5, 16));
    f.Edit()->setCursorPosition(9);
    QTest::keyClick(f.Edit(), Qt::Key_Up);
    EXPECT_EQ(f.Edit()->text(), QStringLiteral("16/05/2027"));
    EXPECT_EQ(f.Edit()->cursorPosition(), 9);

    // Alt+Down opens the calendar on the field's date; a click on a day takes it and gives the focus back.
    QTest::keyClick(f.Edit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(f.picker->PopupVisible());
    QCalendarWidget* cal = f.picker->Calendar();
    EXPECT_EQ(cal->selectedDate(), QDate(2027, 5, 16));
    cal->setSelectedDate(QDate(2027, 5, 20));
    emit cal->clicked(QDate(2027, 5, 20));
    EXPECT_FALSE(f.picker->PopupVisible());
    EXPECT_EQ(f.picker->date(), QDate(2027, 5, 20));
    EXPECT_TRUE(f.Edit()->hasFocus());
    // Escape closes it without a choice; the button opens it too, on the last date for a text that is no date.
    QTest::keyClicks(f.Edit(), QStringLiteral("31/02"));
    QTest::mouseClick(f.picker->Button(), Qt::LeftButton);
    ASSERT_TRUE(f.picker->PopupVisible());
    EXPECT_EQ(cal->selectedDate(), QDate(2027, 5, 20));
    QTest::keyClick(cal, Qt::Key_Escape);
    EXPECT_FALSE(f.picker->PopupVisible());
    EXPECT_EQ(f.Edit()->text(), QStringLiteral("31/02"));
}

TEST_F(DatePickerTest, ALongFormatShowsTheDateAndATypedOneIsReadAsShort)
{
    PickerForm f;
    f.picker->SetDisplayFormat(FormatSettings().LongDateFormat);
    const QString shown = f.Edit()->text();
    EXPECT_NE(shown, QStringLiteral("15/06/2026"));
    EXPECT_EQ(f.picker->date(), QDate(2026, 6, 15));
    EXPECT_TRUE(f.picker->Check());
    QTest::keyClick(f.other, Qt::Key_Tab);
    QTest::keyClicks(f.Edit(), QStringLiteral("1/9/2025"));
    f.Leave();
    EXPECT_EQ(f.picker->date(), QDate(2025, 9, 1));
    EXPECT_EQ(f.Edit()->text(), FormatDateTime(FormatSettings().LongDateFormat, EncodeDate(2025, 9, 1)));
}

// The texts people type for a date, typed on the open drop-down calendar and then Enter: the field takes them and
// reads them as it reads the same keys typed into it; never another date, never a day before year 1.
TEST_F(DatePickerTest, ADateTypedOnTheCalendarIsTypedIntoTheField)
{
    for (const bool afterClick : {false, true}) {
        // A date that is none is refused beside the field, the text kept.
        for (const TestSupport::TypedDate& c : TestSupport::kTypedDates) {
            SCOPED_TRACE(c.typed);
            SCOPED_TRACE(afterClick ? "after a click on a day" : "on the calendar just opened");
            PickerForm f;
            QTest::keyClick(f.other, Qt::Key_Tab);
            QTest::keyClick(f.Edit(), Qt::Key_F4);
            ASSERT_TRUE(f.picker->PopupVisible());
            if (afterClick) {
                // The click chooses the day and gives the keyboard back to the field, its date selected.
                ASSERT_TRUE(TestSupport::ClickDay(f.picker->Calendar(), 18));
                ASSERT_FALSE(f.picker->PopupVisible());
                EXPECT_EQ(f.picker->date(), QDate(2026, 6, 18));
                QTest::keyClick(f.Edit(), Qt::Key_F4);
            }
            TestSupport::TypeKeys(QString::fromLatin1(c.typed));
            EXPECT_FALSE(f.picker->PopupVisible());
            EXPECT_EQ(f.Edit()->text(), QString::fromLatin1(c.typed));
            TestSupport::PressKey(Qt::Key_Return);
            EXPECT_EQ(f.picker->date(), c.date);
            EXPECT_EQ(f.picker->Refusal().isEmpty(), c.date.isValid());
            if (!c.date.isValid()) {
                EXPECT_EQ(f.Edit()->text(), QString::fromLatin1(c.typed));
            }
            for (const QDate& d : f.changes)
                EXPECT_TRUE(d == c.date || d == QDate(2026, 6, 18)) << d.toString(Qt::ISODate).toStdString();
        }
    }
}

// Enter on the calendar takes the day it shows, reached by the keys: a day, a week, a month, with Ctrl a year; it
// never goes before the first of January of year 1.
TEST_F(DatePickerTest, EnterOnTheCalendarTakesTheDayTheKeysReached)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDate date;
    } cases[] = {
        {Qt::Key_Right, {}, {2026, 6, 16}},          {Qt::Key_Up, {}, {2026, 6, 8}},
        {Qt::Key_PageUp, {}, {2026, 5, 15}},         {Qt::Key_PageDown, {}, {2026, 7, 15}},
        {Qt::Key_PageUp, Qt::ControlModifier, {2025, 6, 15}}, {Qt::Key_PageDown, Qt::ControlModifier, {2027, 6, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        PickerForm f;
        f.Edit()->setFocus();
        QTest::keyClick(f.Edit(), Qt::Key_Down, Qt::AltModifier);
        TestSupport::PressKey(c.key, c.modifiers);
        TestSupport::PressKey(Qt::Key_Return);
        EXPECT_FALSE(f.picker->PopupVisible());
        EXPECT_EQ(f.picker->date(), c.date);
    }
    PickerForm f;
    f.picker->setDate(QDate(1, 1, 3));
    f.Edit()->setFocus();
    QTest::keyClick(f.Edit(), Qt::Key_F4);
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left})
        TestSupport::PressKey(key);
    TestSupport::PressKey(Qt::Key_PageUp, Qt::ControlModifier);
    TestSupport::PressKey(Qt::Key_Return);
    EXPECT_EQ(f.picker->date(), QDate(1, 1, 1));
    EXPECT_EQ(f.Edit()->text(), QStringLiteral("01/01/0001"));
}

// No road sets a day before year 1 or after 9999: such a date is no date, and Check does not pass with it.
TEST_F(DatePickerTest, ADayOutsideTheYearsOneTo9999IsNoDate)
{
    for (const QDate& day : {QDate(0, 12, 31), QDate(-1, 12, 31), QDate(-4713, 1, 2), QDate(10000, 1, 1), QDate()}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        PickerForm f;
        f.picker->setDate(day);
        EXPECT_FALSE(f.picker->date().isValid());
        EXPECT_TRUE(f.Edit()->text().isEmpty());
        EXPECT_FALSE(f.picker->Check());
        EXPECT_EQ(f.changes, QList<QDate>{QDate()});
    }
    PickerForm f;
    EXPECT_EQ(f.picker->Calendar()->minimumDate(), QDate(1, 1, 1));
    EXPECT_EQ(f.picker->Calendar()->maximumDate(), QDate(9999, 12, 31));
    f.picker->setDate(QDate(9999, 12, 31));
    f.Edit()->setFocus();
    f.Edit()->setCursorPosition(1);
    QTest::keyClick(f.Edit(), Qt::Key_Up);
    EXPECT_EQ(f.picker->date(), QDate(9999, 12, 31));
}

// After a click on a part of the date (which selects the whole date) Up and Down step that part; Page Up and Page
// Down step the month, with Ctrl the year, as on the calendar.
TEST_F(DatePickerTest, KeysStepThePartClickedAndPagesStepMonthsAndYears)
{
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDate date;
    };
    const struct {
        int clickedAt;  // the character clicked
        Step steps[2];
    } cases[] = {
        {0, {{Qt::Key_Up, {}, {2026, 6, 16}}, {Qt::Key_Down, {}, {2026, 6, 15}}}},
        {1, {{Qt::Key_Down, {}, {2026, 6, 14}}, {Qt::Key_Down, {}, {2026, 6, 13}}}},
        {4, {{Qt::Key_Up, {}, {2026, 7, 15}}, {Qt::Key_Up, {}, {2026, 8, 15}}}},
        {8, {{Qt::Key_Up, {}, {2027, 6, 15}}, {Qt::Key_Down, {}, {2026, 6, 15}}}},
        {0, {{Qt::Key_PageUp, {}, {2026, 5, 15}}, {Qt::Key_PageDown, {}, {2026, 6, 15}}}},
        {0, {{Qt::Key_PageDown, Qt::ControlModifier, {2027, 6, 15}}, {Qt::Key_PageUp, Qt::ControlModifier, {2026, 6, 15}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clickedAt);
        PickerForm f;
        QTest::mouseClick(f.Edit(), Qt::LeftButton, {}, f.CharAt(c.clickedAt));
        ASSERT_EQ(f.Edit()->selectedText(), f.Edit()->text());
        for (const Step& s : c.steps) {
            QTest::keyClick(f.Edit(), s.key, s.modifiers);
            EXPECT_EQ(f.picker->date(), s.date);
        }
        // A date typed next still starts anew.
        QTest::keyClicks(f.Edit(), QStringLiteral("1/9/2025"));
        f.Leave();
        EXPECT_EQ(f.picker->date(), QDate(2025, 9, 1));
    }
}

// The context menu's paste on a field the focus has not reached yet reads the whole clipboard as the date, as
// Ctrl+V does; over a text being typed it goes in at the cursor.
TEST_F(DatePickerTest, TheContextMenusPasteReadsTheClipboardAsTheDate)
{
    const struct {
        const char* clipboard;
        QDate date;
    } cases[] = {{"20/06/2026", {2026, 6, 20}}, {" 5/3/2026 \n", {2026, 3, 5}}, {"31/04/2026", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        PickerForm f;
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        ASSERT_FALSE(f.Edit()->hasFocus());
        ASSERT_TRUE(TestSupport::PasteFromContextMenu(f.Edit(), f.CharAt(9)));
        f.Leave();
        EXPECT_EQ(f.picker->date(), c.date);
        EXPECT_EQ(f.picker->Refusal().isEmpty(), c.date.isValid());
    }
    // Over a text being typed the clipboard goes in at the cursor.
    PickerForm f;
    QTest::keyClick(f.other, Qt::Key_Tab);
    QTest::keyClicks(f.Edit(), QStringLiteral("1/9/"));
    QGuiApplication::clipboard()->setText(QStringLiteral("2025"));
    QTest::keyClick(f.Edit(), Qt::Key_V, Qt::ControlModifier);
    f.Leave();
    EXPECT_EQ(f.picker->date(), QDate(2025, 9, 1));
}

}  // namespace

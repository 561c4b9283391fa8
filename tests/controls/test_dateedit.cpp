// The date edit with the Italian settings: its formats and masks by year digits, reading and showing dates, the
// keys that step or set the date, the check on leaving, following a change of the format settings, and its
// calendar drop-down and date dialog.
#include "controls/DateEdit.h"
#include "controls/PickDate.h"
#include "platform/FormatSettingsChange.h"
#include "platform/ImageLibrary.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/Variant.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/DateFieldKeys.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using DateEditTest = ControlsTest;

// A shown dialog with the date edit (focused) and a plain edit after it.
struct DateEditForm {
    // Owns both edits, which are its children, so the raw pointers below stay valid as long as the
    // dialog does.
    QDialog form;
    TDateEdit* edit;
    QLineEdit* other;
    // Number of OnChange calls since construction; tests set it back to 0 to count from a later
    // moment.
    int changes = 0;

    explicit DateEditForm(const std::function<void(TDateEdit&)>& setUp = {})
    {
        form.resize(320, 120);
        edit = new TDateEdit(&form);
        edit->setGeometry(10, 10, 150, 21);
        other = new QLineEdit(&form);
        other->setGeometry(10, 40, 150, 21);
        // Runs before OnChange is attached and before the dialog is shown, so a starting date set
        // here is not counted in `changes`.
        if (setUp)
            setUp(*edit);
        edit->OnChange = [this] { ++changes; };
        form.show();
        form.activateWindow();
        // Keyboard focus only takes effect in an active window, so the edit is focused after this
        // wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
    }
    // Null when the edit has the csDialog style, which keeps no popup. Calendar() and Open() use
    // the result without a check, so they are for the csPopup style.
    TPopupCalendar* Popup() const { return qobject_cast<TPopupCalendar*>(edit->Popup()); }
    TLocCalendar* Calendar() const { return Popup()->Calendar(); }
    // Asks both the edit and the popup widget, so a popup that vanished without the edit knowing
    // does not count as open.
    bool Open() const { return edit->PopupVisible() && Popup()->isVisible(); }
    void OpenPopup() { QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier); }
    // Types into the edit from its first place.
    void Type(const QString& keys)
    {
        // A selection would be replaced by the first key; without one, and with the cursor at 0,
        // the keys fill the mask's places one after another.
        edit->deselect();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, keys);
    }
};

// Result of a driven dialog, read from the property its closing leaves on the window. 0 means no
// result was set and is returned as mrCancel, so a dialog the keys failed to close counts as
// cancelled.
int EditDialogResult(QObject* window)
{
    const int result = window->property(ModalRuns::ResultProperty).toInt();
    return result != 0 ? result : int(MessageBoxes::mrCancel);
}

}  // namespace

TEST_F(DateEditTest, FormatAndMaskByYearDigitsAndShortDateFormat)
{
    struct Case {
        const char* shortDateFormat;
        TYearDigits digits;
        const char* format;
        const char* mask;
    };
    // The year digits override the year part of the short format, and dyDefault follows it:
    // "dd/mm/yy" with dyFour gives YYYY, "dd/mm/yyyy" with dyTwo gives YY. The order of the parts
    // comes from the short format, and one-letter parts widen to two places, so "m/d/yyyy" becomes
    // MM/DD/YYYY. The mask's last field is the character shown in unfilled places.
    const Case cases[] = {
        {"dd/mm/yyyy", dyDefault, "DD/MM/YYYY", "!99/99/9999;1; "},
        {"dd/mm/yyyy", dyTwo, "DD/MM/YY", "!99/99/99;1; "},
        {"dd/mm/yyyy", dyFour, "DD/MM/YYYY", "!99/99/9999;1; "},
        {"dd/mm/yy", dyDefault, "DD/MM/YY", "!99/99/99;1; "},
        {"dd/mm/yy", dyFour, "DD/MM/YYYY", "!99/99/9999;1; "},
        {"yyyy/mm/dd", dyDefault, "YYYY/MM/DD", "!9999/99/99;1; "},
        {"m/d/yyyy", dyDefault, "MM/DD/YYYY", "!99/99/9999;1; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shortDateFormat) + " " + std::to_string(c.digits));
        // Set before the edit is built, so the edit starts with this format and needs no change
        // notice. TearDown puts the settings back.
        FormatSettings().ShortDateFormat = QString::fromLatin1(c.shortDateFormat);
        TDateEdit edit;
        edit.SetYearDigits(c.digits);
        EXPECT_EQ(edit.DateFormat(), QString::fromLatin1(c.format));
        EXPECT_EQ(edit.EditMask(), QString::fromLatin1(c.mask));
        EXPECT_FALSE(edit.HasDateText());
    }
}

TEST_F(DateEditTest, DefaultsAndButton)
{
    TDateEdit edit;
    EXPECT_EQ(edit.CalendarStyle(), csPopup);
    EXPECT_EQ(edit.DialogTitle, QStringLiteral("Select a Date"));
    EXPECT_EQ(edit.PopupColor(), clBtnFace);
    EXPECT_EQ(edit.StartOfWeek(), Mon);
    EXPECT_EQ(edit.Weekends(), DayBit(Sun));
    EXPECT_EQ(edit.WeekendColor(), clRed);
    EXPECT_EQ(edit.YearDigits(), dyDefault);
    EXPECT_EQ(edit.BlanksChar(), QChar(u' '));
    EXPECT_EQ(edit.GlyphKind(), gkDefault);
    EXPECT_EQ(edit.DefaultGlyphCount(), 2);
    EXPECT_EQ(edit.NumGlyphs(), 2);
    // Two glyphs in 28 pixels, 14 for each.
    EXPECT_EQ(edit.Glyph().size(), QSize(28, 12));
    // QImage's comparison also compares the pixel format, so both sides are converted to the same
    // one first.
    EXPECT_EQ(edit.Glyph().convertToFormat(QImage::Format_ARGB32),
              ProgramBitmap(QStringLiteral("DEDITBMP")).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(edit.ButtonWidth(), 21);
    // EditText() keeps the mask's blanks and separators: 2 + 1 + 2 + 1 + 4 = 10 characters for an
    // empty edit.
    EXPECT_EQ(edit.EditText(), QStringLiteral("  /  /    "));
}

TEST_F(DateEditTest, ReadingAndShowingDates)
{
    TDateEdit edit;
    // Only blanks and separators: no date, or today with DefaultToday; nothing to check.
    EXPECT_EQ(edit.GetDate(), EmptyDate);
    // Blanks are no date but no mistake either: the check throws for a text that fails to read,
    // not for an empty edit.
    EXPECT_NO_THROW(edit.CheckDateText());
    EXPECT_EQ(edit.EditText(), QStringLiteral("  /  /    "));
    // Changes what an empty edit reads as, not what it shows; today is the fixture's fixed 15 June
    // 2026.
    edit.DefaultToday = true;
    EXPECT_EQ(edit.GetDate(), EncodeDate(2026, 6, 15));
    edit.DefaultToday = false;

    struct Case {
        const char* what;
        const char* before;
        bool defaultToday;
        TDateTime applied;
        const char* text;
        bool modified;
    };
    // A date counts as modified when it differs from what GetDate() gave before, not when the text
    // differs. So noon of the same day (+ 0.5) changes nothing, and today applied over an empty
    // edit with DefaultToday fills in the text yet stays unmodified. 1e12 days lies far outside
    // the calendar and is treated as no date.
    const Case cases[] = {
        {"a date", "", false, EncodeDate(2026, 3, 5), "05/03/2026", true},
        {"the same date again", "05/03/2026", false, EncodeDate(2026, 3, 5), "05/03/2026", false},
        {"the same date with a time of day", "05/03/2026", false, EncodeDate(2026, 3, 5) + 0.5, "05/03/2026",
         false},
        {"no date", "05/03/2026", false, EmptyDate, "  /  /    ", true},
        {"no date, with DefaultToday", "05/03/2026", true, EmptyDate, "15/06/2026", true},
        {"no date over an empty edit, with DefaultToday: still today", "", true, EmptyDate, "15/06/2026", false},
        {"an invalid date", "05/03/2026", false, 1e12, "  /  /    ", true},
        {"an invalid date, with DefaultToday", "05/03/2026", true, 1e12, "15/06/2026", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.DefaultToday = c.defaultToday;
        // One edit serves all cases, so SetText must clear the modified mark: the first case
        // leaves it set, and the second expects it unset.
        edit.SetText(QString::fromLatin1(c.before));
        edit.ApplyDate(c.applied);
        EXPECT_EQ(edit.EditText(), QString::fromLatin1(c.text));
        EXPECT_EQ(edit.Modified(), c.modified);
    }
}

TEST_F(DateEditTest, TwoDigitYearsFollowTheCenturyWindow)
{
    // The fixture's century window is 60 and today is in 2026, so two-digit years fall from 1966
    // to 2065: 30 reads as 2030 and 70 as 1970.
    DateEditForm d([](TDateEdit& e) { e.SetYearDigits(dyTwo); });
    EXPECT_EQ(d.edit->EditMask(), QStringLiteral("!99/99/99;1; "));
    d.Type(QStringLiteral("050330"));
    EXPECT_EQ(d.edit->Text(), QStringLiteral("05/03/30"));
    EXPECT_EQ(d.edit->GetDate(), EncodeDate(2030, 3, 5));
    d.Type(QStringLiteral("050370"));
    EXPECT_EQ(d.edit->GetDate(), EncodeDate(1970, 3, 5));
    // The text still says 70. With no window, two-digit years belong to the current century, and
    // since the date is read from the text at each call, the same digits now give 2070.
    CenturyWindow = 0;
    EXPECT_EQ(d.edit->GetDate(), EncodeDate(2070, 3, 5));
    // Shown back in two digits.
    d.edit->ApplyDate(EncodeDate(1999, 12, 31));
    EXPECT_EQ(d.edit->Text(), QStringLiteral("31/12/99"));
}

// Typed, the edit holds no digit it does not read: a fifth year digit finds no place, and what stands in the edit
// is the date it gives (or no date, as 31/02/2026), read as the shared date conversion reads the same text.
TEST_F(DateEditTest, TypedDatesHoldOnlyDigitsTheyRead)
{
    DateEditForm d;
    struct Case {
        const char* typed;
        const char* shown;
        TDateTime date;  // EmptyDate: no date
    };
    // Eight digits fill the mask; the ninth and tenth in "050320261" and "0503202614" are dropped
    // instead of pushing the others along. 31/02/2026 fills all places, so it stays visible
    // although GetDate() gives no date.
    const Case cases[] = {
        {"05032026", "05/03/2026", EncodeDate(2026, 3, 5)},
        {"050320261", "05/03/2026", EncodeDate(2026, 3, 5)},
        {"0503202614", "05/03/2026", EncodeDate(2026, 3, 5)},
        {"01011000", "01/01/1000", EncodeDate(1000, 1, 1)},
        {"31129999", "31/12/9999", EncodeDate(9999, 12, 31)},
        {"31022026", "31/02/2026", EmptyDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Empties the mask, so digits left by the previous case cannot complete this one.
        d.edit->SetText(QString());
        d.Type(QString::fromLatin1(c.typed));
        const QString shown = d.edit->Text();
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(d.edit->GetDate(), c.date);
        TDateTime value = EmptyDate;
        // The edit and the shared conversion must agree both on whether the text is a date and on
        // which date it is.
        EXPECT_EQ(TryStrToDate(shown, value), c.date != EmptyDate);
        // The value is compared only after a successful conversion, since a failed one has no date
        // to give.
        if (c.date != EmptyDate) {
            EXPECT_EQ(value, c.date);
        }
    }
}

// Typed as people type dates: a one-digit day or month ends at the separator, and a separator typed right after a
// part that completed itself does not move again. A full text that is no date is told beside the edit.
TEST_F(DateEditTest, TypedDatesWithSeparatorsAndOneDigitParts)
{
    struct Case {
        bool tab;  // in with Tab (the whole date selected), else a click on the day
        const char* typed;
        const char* shown;
        TDateTime date;  // EmptyDate: no date
        const char* refusal;
    };
    // In "5/3/2026" the separator after 5 pads the day to 05 and moves to the month. In
    // "20/06/2026" the second digit already completes the day, so the separator typed next must
    // not skip a place. An empty refusal means the date was accepted; 31/4/2026 is still laid out
    // as 31/04/2026, with the reason beside it.
    const Case cases[] = {
        {true, "20/06/2026", "20/06/2026", EncodeDate(2026, 6, 20), ""},
        {false, "20/06/2026", "20/06/2026", EncodeDate(2026, 6, 20), ""},
        {true, "15/3/2025", "15/03/2025", EncodeDate(2025, 3, 15), ""},
        {true, "5/3/2026", "05/03/2026", EncodeDate(2026, 3, 5), ""},
        {false, "5/3/1999", "05/03/1999", EncodeDate(1999, 3, 5), ""},
        {true, "31/12/9999", "31/12/9999", EncodeDate(9999, 12, 31), ""},
        {true, "29/02/2025", "29/02/2025", EmptyDate, "La data 29/02/2025 non esiste."},
        {true, "31/4/2026", "31/04/2026", EmptyDate, "La data 31/04/2026 non esiste."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Starts from a full date, so the typed text has to replace existing digits instead of
        // filling blanks.
        DateEditForm d([](TDateEdit& e) { e.ApplyDate(EncodeDate(2026, 6, 15)); });
        if (c.tab) {
            d.other->setFocus();
            // The edit comes before `other` in the dialog, so Tab from `other` wraps round to it.
            QTest::keyClick(d.other, Qt::Key_Tab);
        } else {
            d.other->setFocus();
            QTest::mouseClick(d.edit, Qt::LeftButton, {}, QPoint(4, d.edit->height() / 2));
            // The click may put the cursor before or after the first digit; this fixes the start
            // at the day's first place.
            d.edit->setCursorPosition(0);
        }
        // Focus decides the selection and cursor the keys meet, so the case stops here when the
        // edit did not get it.
        ASSERT_TRUE(d.edit->hasFocus());
        QTest::keyClicks(d.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(d.edit->Text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(d.edit->GetDate(), c.date);
        // The shown texts are plain ASCII, but refusals can hold accented letters, hence UTF-8
        // here.
        EXPECT_EQ(d.edit->Refusal(), QString::fromUtf8(c.refusal));
    }
}

// Blanks typed or pasted around a date are no part of it: the date is read as without them.
TEST_F(DateEditTest, BlanksAroundADateAreTrimmed)
{
    struct Case {
        bool paste;
        bool tab;  // in with Tab (the whole date selected), else a click on the day
        const char* text;
        const char* shown;
        TDateTime date;
    };
    // Covers leading, trailing and repeated blanks and a tab character, with separators, without
    // them and with one-digit parts. The leading blanks must not use up day places: "   5/3/2026"
    // still gives 05/03/2026.
    const Case cases[] = {
        {false, true, " 15/03/2025 ", "15/03/2025", EncodeDate(2025, 3, 15)},
        {false, false, " 15/03/2025 ", "15/03/2025", EncodeDate(2025, 3, 15)},
        {false, true, "   5/3/2026", "05/03/2026", EncodeDate(2026, 3, 5)},
        {false, false, " 20062026 ", "20/06/2026", EncodeDate(2026, 6, 20)},
        {true, true, " 15/03/2025 ", "15/03/2025", EncodeDate(2025, 3, 15)},
        {true, false, "\t15/3/2025  ", "15/03/2025", EncodeDate(2025, 3, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.paste ? "pasted" : "typed");
        DateEditForm d([](TDateEdit& e) { e.ApplyDate(EncodeDate(2026, 6, 15)); });
        d.other->setFocus();
        if (c.tab) {
            QTest::keyClick(d.other, Qt::Key_Tab);
        } else {
            QTest::mouseClick(d.edit, Qt::LeftButton, {}, QPoint(4, d.edit->height() / 2));
            d.edit->setCursorPosition(0);
        }
        ASSERT_TRUE(d.edit->hasFocus());
        if (c.paste) {
            // The clipboard is shared by the whole process, so each case that pastes sets it just
            // before the key.
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.text));
            QTest::keyClick(d.edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(d.edit, QString::fromLatin1(c.text));
        }
        EXPECT_EQ(d.edit->Text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(d.edit->GetDate(), c.date);
        // Trimmed blanks give no reason for a refusal, so no message may remain beside the edit.
        EXPECT_TRUE(d.edit->Refusal().isEmpty());
    }
}

// The context menu's paste on an edit the focus has not reached yet reads the whole clipboard as the date, as
// Ctrl+V does.
TEST_F(DateEditTest, TheContextMenusPasteReadsTheClipboardAsTheDate)
{
    // An impossible date such as 31/04/2026 leaves the starting date, 15/06/2026, as the expected
    // one.
    const struct {
        const char* clipboard;
        TDateTime date;
    } cases[] = {
        {"20/06/2026", EncodeDate(2026, 6, 20)},
        {" 5/3/2026\n", EncodeDate(2026, 3, 5)},
        {"20062026", EncodeDate(2026, 6, 20)},
        {"31/04/2026", EncodeDate(2026, 6, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        DateEditForm d([](TDateEdit& e) { e.ApplyDate(EncodeDate(2026, 6, 15)); });
        // Keeps the focus off the edit, so the context menu is opened on an edit whose text was
        // not selected by focusing it.
        d.other->setFocus();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        // 30 pixels from the right edge is left of the 21-pixel button, so the click meets the
        // text part.
        const QPoint at(d.edit->width() - 30, d.edit->height() / 2);
        ASSERT_TRUE(TestSupport::PasteFromContextMenu(d.edit, at));
        EXPECT_EQ(d.edit->GetDate(), c.date);
        // A refusal is expected exactly when the date stayed at its start; this works because no
        // accepted case denotes 15/06/2026.
        EXPECT_EQ(d.edit->Refusal().isEmpty(), c.date != EncodeDate(2026, 6, 15));
    }
}

// A pasted text is read whole as the same text typed: the date it denotes, laid out in the mask, or refused with
// the text left as it was and the reason beside the edit; never the current year, never a date from part of it.
TEST_F(DateEditTest, PastedDatesAreReadWholeOrRefused)
{
    struct Case {
        const char* pasted;
        // Counts characters of the mask with its separators: in "01/01/2025" place 3 is the
        // month's first digit and place 6 the year's.
        int cursor;  // -1: the whole text selected
        const char* shown;
        TDateTime date;
        const char* refusal;
    };
    // A whole date is taken wherever the cursor stands: " 20062026" pasted at place 3 does not
    // start at the month. "2027" is no whole date, only digits, so from place 6 it fills the year
    // and gives 01/01/2027. "15/3" has a separator but no year, so it is refused and not completed
    // with 2026.
    const Case cases[] = {
        {"15/3/2025", -1, "15/03/2025", EncodeDate(2025, 3, 15), ""},
        {"05/3/1999", 0, "05/03/1999", EncodeDate(1999, 3, 5), ""},
        {" 20062026\n", 3, "20/06/2026", EncodeDate(2026, 6, 20), ""},
        // Digits alone fill the places from the cursor, as typed.
        {"2027", 6, "01/01/2027", EncodeDate(2027, 1, 1), ""},
        {"05/03/20 25", -1, "01/01/2025", EncodeDate(2025, 1, 1),
         "\u00AB05/03/20 25\u00BB non è una data: scrivere giorno, mese e anno (gg/mm/aaaa)."},
        {"15/3", 0, "01/01/2025", EncodeDate(2025, 1, 1),
         "\u00AB15/3\u00BB non è una data: scrivere giorno, mese e anno (gg/mm/aaaa)."},
        {"31/02/2026", -1, "01/01/2025", EncodeDate(2025, 1, 1), "La data 31/02/2026 non esiste."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        DateEditForm d([](TDateEdit& e) { e.ApplyDate(EncodeDate(2025, 1, 1)); });
        if (c.cursor < 0) {
            d.edit->selectAll();
        } else {
            d.edit->deselect();
            d.edit->setCursorPosition(c.cursor);
        }
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(d.edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.edit->Text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(d.edit->GetDate(), c.date);
        EXPECT_EQ(d.edit->Refusal(), QString::fromUtf8(c.refusal));
        // An accepted paste fires one OnChange, not one for each character, and a refused paste
        // fires none. An empty refusal string has the null character at index 0, which selects 1.
        EXPECT_EQ(d.changes, c.refusal[0] ? 0 : 1);
    }
    // An edit of two-digit years takes a pasted four-digit year it reads back the same, and refuses another.
    DateEditForm two([](TDateEdit& e) { e.SetYearDigits(dyTwo); });
    QGuiApplication::clipboard()->setText(QStringLiteral("5/3/2030"));
    // 2030 is shortened to 30, which reads back as 2030 in the fixture's century window, so
    // nothing is lost.
    QTest::keyClick(two.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(two.edit->Text(), QStringLiteral("05/03/30"));
    EXPECT_EQ(two.edit->GetDate(), EncodeDate(2030, 3, 5));
    two.edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("5/3/1830"));
    // 1830 would also be shortened to 30, but that reads back as 2030. The paste is refused and
    // the earlier 05/03/30 stays.
    QTest::keyClick(two.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(two.edit->Text(), QStringLiteral("05/03/30"));
    EXPECT_EQ(two.edit->Refusal(), QStringLiteral("La data 5/3/1830 non si può scrivere con l'anno di due cifre."));
}

TEST_F(DateEditTest, KeysStepOrSetTheDate)
{
    struct Case {
        const char* what;
        const char* text;
        std::function<void(TDateEdit*)> keys;
        const char* expected;
        bool readOnly = false;
    };
    // The keypad modifier is what makes plus and minus step the date. The same characters typed
    // without it, as `typed` sends them, are swallowed.
    auto keypad = [](Qt::Key k) {
        return [k](TDateEdit* e) { QTest::keyClick(e, k, Qt::KeypadModifier); };
    };
    // Captures only the pointer, which is enough because the cases pass string literals.
    auto typed = [](const char* chars) {
        return [chars](TDateEdit* e) { QTest::keyClicks(e, QString::fromLatin1(chars)); };
    };
    // An empty edit steps from today, 15/06/2026, so plus gives the 16th and minus the 14th. Steps
    // follow the calendar: 28/02/2024 goes to the leap day, and 01/03/2026 goes back to 28/02.
    const Case cases[] = {
        {"keypad plus on an empty edit: tomorrow", "", keypad(Qt::Key_Plus), "16/06/2026"},
        {"keypad plus into a leap day", "28/02/2024", keypad(Qt::Key_Plus), "29/02/2024"},
        {"keypad minus over a month's edge", "01/03/2026", keypad(Qt::Key_Minus), "28/02/2026"},
        {"keypad minus on an empty edit: yesterday", "", keypad(Qt::Key_Minus), "14/06/2026"},
        {"t sets today", "01/03/2026", typed("t"), "15/06/2026"},
        {"T sets today", "", typed("T"), "15/06/2026"},
        {"+ and - never reach the text", "01/03/2026", typed("+-+"), "01/03/2026"},
        {"a read-only edit keeps its date", "01/03/2026",
         [](TDateEdit* e) {
             QTest::keyClick(e, Qt::Key_Plus, Qt::KeypadModifier);
             QTest::keyClicks(e, QStringLiteral("t"));
         },
         "01/03/2026", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DateEditForm d([&](TDateEdit& e) { e.SetText(QString::fromLatin1(c.text)); });
        // Set after the starting text is in place, so read-only is tested against the keys alone.
        d.edit->SetReadOnly(c.readOnly);
        d.edit->setCursorPosition(0);
        // Taken after the set-up, so the comparison below sees only what the keys did.
        const QString before = d.edit->Text();
        c.keys(d.edit);
        const QString expected = QString::fromLatin1(c.expected);
        EXPECT_EQ(d.edit->Text(), expected);
        // Marked modified exactly when the date changed.
        EXPECT_EQ(d.edit->Modified(), expected != before);
        // Stepping works on the closed edit and must not open the calendar as Alt+Down does.
        EXPECT_FALSE(d.Open());
    }
}

TEST_F(DateEditTest, BlanksCharAndCalendarHints)
{
    TDateEdit edit;
    // A tab character cannot mark an empty place, so the call is ignored and the space stays.
    edit.SetBlanksChar(QChar(9));
    EXPECT_EQ(edit.BlanksChar(), QChar(u' '));
    edit.SetBlanksChar(QChar(u'_'));
    EXPECT_EQ(edit.EditMask(), QStringLiteral("!99/99/9999;1;_"));
    EXPECT_EQ(edit.EditText(), QStringLiteral("__/__/____"));
    EXPECT_FALSE(edit.HasDateText());
    edit.ApplyDate(EncodeDate(2026, 3, 5));
    // A full date has no unfilled places, so a new blank character leaves its text as it is.
    edit.SetBlanksChar(QChar(u'.'));
    EXPECT_EQ(edit.EditText(), QStringLiteral("05/03/2026"));

    // Six hints are given and four are kept, one for each navigation button, 0 to 3.
    edit.SetCalendarHints({QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("tre"),
                           QStringLiteral("quattro"), QStringLiteral("cinque"), QStringLiteral("sei")});
    EXPECT_EQ(edit.CalendarHints(), QStringList({QStringLiteral("uno"), QStringLiteral("due"),
                                                 QStringLiteral("tre"), QStringLiteral("quattro")}));
    auto* popup = qobject_cast<TPopupCalendar*>(edit.Popup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->NavigationButton(0)->toolTip(), QStringLiteral("uno"));
    EXPECT_EQ(popup->NavigationButton(3)->toolTip(), QStringLiteral("quattro"));
    // Week start, weekends and colour reach the calendar.
    edit.SetStartOfWeek(Sun);
    // The popup was fetched before these setters run, so they must reach the existing calendar,
    // not only one created later.
    edit.SetWeekends(DayBit(Sat) | DayBit(Sun));
    edit.SetWeekendColor(clGreen);
    EXPECT_EQ(popup->Calendar()->StartOfWeek(), Sun);
    EXPECT_EQ(popup->Calendar()->Weekends(), DayBit(Sat) | DayBit(Sun));
    EXPECT_EQ(popup->Calendar()->WeekendColor(), clGreen);
}

TEST_F(DateEditTest, CalendarStyleAndPopupColor)
{
    TDateEdit edit;
    edit.SetPopupColor(clYellow);
    EXPECT_EQ(qobject_cast<TPopupCalendar*>(edit.Popup())->Color(), clYellow);
    EXPECT_EQ(edit.Popup()->palette().color(QPalette::Window), QColor(255, 255, 0));
    // The dialog style gives up the popup. The edit keeps the colour itself, so PopupColor() still
    // answers and the colour can be given to the next popup.
    edit.SetCalendarStyle(csDialog);
    EXPECT_EQ(edit.CalendarStyle(), csDialog);
    EXPECT_EQ(edit.Popup(), nullptr);
    EXPECT_EQ(edit.PopupColor(), clYellow);
    edit.SetStartOfWeek(Sun);
    // Set while there is no popup to receive it; the popup created on the way back to csPopup has
    // to pick it up, together with the week start.
    edit.SetCalendarHints({QStringLiteral("a")});
    edit.SetCalendarStyle(csPopup);
    // Fetched again, because a pointer taken before the switch to csDialog would belong to the
    // popup that was given up.
    auto* popup = qobject_cast<TPopupCalendar*>(edit.Popup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Color(), clYellow);
    EXPECT_EQ(popup->Calendar()->StartOfWeek(), Sun);
    EXPECT_EQ(popup->NavigationButton(0)->toolTip(), QStringLiteral("a"));
}

TEST_F(DateEditTest, CheckOnExitKeepsTheFocusOnAnInvalidDate)
{
    // Records message boxes instead of leaving the test waiting for someone to close one.
    TestSupport::MessageBoxRecorder boxes;
    DateEditForm d([](TDateEdit& e) { e.CheckOnExit = true; });
    d.Type(QStringLiteral("31022026"));
    EXPECT_EQ(d.edit->Text(), QStringLiteral("31/02/2026"));
    // Leaving the edit runs the check: the message is given once, then the focus returns to the
    // edit with its text unchanged, so the user can correct it.
    d.other->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("''31/02/2026'' is not a valid date"));
    EXPECT_TRUE(d.edit->hasFocus());
    EXPECT_EQ(d.edit->Text(), QStringLiteral("31/02/2026"));

    // A good date is shown formatted, without a change event; an empty edit is left alone.
    d.edit->SetText(QString());
    // Six digits in a four-digit-year mask leave the last two year places blank. On leaving, 26 is
    // read as 2026 and written out in full.
    d.Type(QStringLiteral("050326"));
    EXPECT_EQ(d.edit->Text(), QStringLiteral("05/03/26  "));
    // The typing above fired OnChange itself; from here only the reformatting on leaving is
    // counted.
    d.changes = 0;
    d.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(d.other->hasFocus());
    EXPECT_EQ(d.edit->Text(), QStringLiteral("05/03/2026"));
    EXPECT_EQ(d.changes, 0);
    d.edit->SetText(QString());
    // The previous check let the focus go to `other`, so the edit must be entered again before it
    // can be left.
    d.edit->setFocus();
    d.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(d.edit->EditText(), QStringLiteral("  /  /    "));

    // Without CheckOnExit nothing is checked.
    d.edit->CheckOnExit = false;
    d.edit->setFocus();
    d.Type(QStringLiteral("99"));
    d.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(boxes.Count(), 1);
    // CheckOnExit only decides whether leaving runs the check; a direct call still throws on the
    // unfinished "99".
    EXPECT_THROW(d.edit->CheckDateText(), EConvertError);
}

TEST_F(DateEditTest, AChangeOfTheShortDateFormatRebuildsAnOpenEdit)
{
    DateEditForm d([](TDateEdit& e) { e.ApplyDate(EncodeDate(2026, 3, 5)); });
    ASSERT_EQ(d.edit->Text(), QStringLiteral("05/03/2026"));
    // ApplyDate marked the edit as modified; clearing the mark shows that the rebuilding does not
    // set it again.
    d.edit->SetModified(false);
    {
        // An edit destroyed before the change is no longer told.
        TDateEdit gone;
    }
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yy");
    // Writing to the settings tells no one, so this call is what makes the open edit rebuild its
    // format, mask and text.
    NotifyFormatSettingsChanged();
    EXPECT_EQ(d.edit->DateFormat(), QStringLiteral("DD/MM/YY"));
    EXPECT_EQ(d.edit->EditMask(), QStringLiteral("!99/99/99;1; "));
    EXPECT_EQ(d.edit->Text(), QStringLiteral("05/03/26"));
    EXPECT_FALSE(d.edit->Modified());

    // A new date separator lays the same mask out again.
    FormatSettings().DateSeparator = u'-';
    // The "/" in a mask stands for the current date separator, so the mask string can stay the
    // same while the shown text changes to dashes.
    NotifyFormatSettingsChanged();
    EXPECT_EQ(d.edit->EditText(), QStringLiteral("05-03-26"));
    EXPECT_EQ(d.edit->GetDate(), EncodeDate(2026, 3, 5));

    // Qt's locale change leads to the same rebuilding.
    FormatSettings().DateSeparator = u'/';
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers at once, so the edit has rebuilt itself when the call returns, without
    // NotifyFormatSettingsChanged().
    QApplication::sendEvent(d.edit, &change);
    EXPECT_EQ(d.edit->DateFormat(), QStringLiteral("YYYY/MM/DD"));
    // The two-digit 26 on show is carried over as the date 2026, not as bare digits moved into the
    // new mask.
    EXPECT_EQ(d.edit->Text(), QStringLiteral("2026/03/05"));
}

// ---- the drop-down ---------------------------------------------------------------------------------------------

TEST_F(DateEditTest, PopupOnAnEmptyEditShowsTodayAndAReleaseOnADayTakesIt)
{
    DateEditForm d;
    QTest::mouseClick(d.edit->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(d.Open());
    TLocCalendar* cal = d.Calendar();
    EXPECT_EQ(cal->CalendarDate(), EncodeDate(2026, 6, 15));
    // The selected cell must agree with the calendar's date, not just the month on show.
    EXPECT_EQ(cal->DayOfCell(cal->Col(), cal->Row()), 15);
    EXPECT_EQ(d.Popup()->TitleLabel()->text(), QStringLiteral("giugno, 2026"));
    EXPECT_TRUE(d.edit->hasFocus());

    // Press and release on the 24th.
    QPoint at;
    // Row 0 is the header, so days are looked for in rows 1 to 6. The cell is found through
    // DayOfCell because its place depends on the month and the first day of the week.
    for (int row = 1; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (cal->DayOfCell(col, row) == 24)
                at = cal->CellRect(col, row).center();
    // Mouse events of a scroll area arrive at its viewport. The press alone leaves the popup open;
    // the release takes the day.
    QTest::mousePress(cal->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(d.Open());
    QTest::mouseRelease(cal->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.edit->Text(), QStringLiteral("24/06/2026"));
    EXPECT_EQ(d.changes, 1);
    EXPECT_TRUE(d.edit->Modified());
    EXPECT_TRUE(d.edit->hasFocus());

    // A release on the header or with Shift held does not close it.
    d.OpenPopup();
    ASSERT_TRUE(d.Open());
    QTest::mouseRelease(cal->viewport(), Qt::LeftButton, {}, cal->CellRect(3, 0).center());
    // The popup reopened on 24/06/2026, so `at` is still the cell that closed it before; only the
    // Shift key makes the difference.
    QTest::mouseRelease(cal->viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    EXPECT_TRUE(d.Open());
}

TEST_F(DateEditTest, PopupKeysWhileTheEditKeepsTheFocus)
{
    DateEditForm d([](TDateEdit& e) { e.ApplyDate(EncodeDate(2026, 3, 10)); });
    d.OpenPopup();
    ASSERT_TRUE(d.Open());
    TLocCalendar* cal = d.Calendar();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* expected;
    };
    // Each step starts from the date the previous one left. Page keys move by a month and with
    // Ctrl by a year, Left and Right by a day, Up and Down by a week: 11/03 with Down gives 18/03.
    // T ends on today.
    const Step steps[] = {
        {Qt::Key_PageDown, {}, "10/04/2026"},
        {Qt::Key_PageDown, Qt::ControlModifier, "10/04/2027"},
        {Qt::Key_PageUp, Qt::ControlModifier, "10/04/2026"},
        {Qt::Key_PageUp, {}, "10/03/2026"},
        {Qt::Key_Right, {}, "11/03/2026"},
        {Qt::Key_Down, {}, "18/03/2026"},
        {Qt::Key_Left, {}, "17/03/2026"},
        {Qt::Key_Up, {}, "10/03/2026"},
        {Qt::Key_Plus, Qt::KeypadModifier, "11/03/2026"},
        {Qt::Key_Minus, Qt::KeypadModifier, "10/03/2026"},
        {Qt::Key_T, {}, "15/06/2026"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.expected);
        // The keys go to the edit, which keeps the focus and must hand them on to the calendar.
        QTest::keyClick(d.edit, s.key, s.mods);
        EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), cal->CalendarDate()), QString::fromLatin1(s.expected));
        EXPECT_TRUE(d.Open());
        EXPECT_TRUE(d.edit->hasFocus());
        EXPECT_EQ(d.edit->Text(), QStringLiteral("10/03/2026"));  // the edit changes only when it takes the value
    }
    // Return closes the popup and takes its date, so the eleven moves above reach the edit as a
    // single change.
    QTest::keyClick(d.edit, Qt::Key_Return);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.edit->Text(), QStringLiteral("15/06/2026"));
    EXPECT_EQ(d.changes, 1);
}

TEST_F(DateEditTest, PopupOnATextThatIsNoDateShowsToday)
{
    // Fills every place of the mask but has no day 45 or month 19, so the calendar has no date to
    // start from and falls back to today.
    DateEditForm d([](TDateEdit& e) { e.SetText(QStringLiteral("45/19/2026")); });
    d.OpenPopup();
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.Calendar()->CalendarDate(), EncodeDate(2026, 6, 15));
    // Escape closes the popup without taking its date, so even a text that is no date is left for
    // the user to correct.
    QTest::keyClick(d.edit, Qt::Key_Escape);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.edit->Text(), QStringLiteral("45/19/2026"));
}

TEST_F(DateEditTest, OnAcceptDateMayChangeOrRefuseTheChosenDate)
{
    struct Case {
        const char* what;
        TCalendarStyle style;
        bool refuse;
        const char* expected;
    };
    const Case cases[] = {
        {"popup, refused", csPopup, true, "01/03/2026"},
        {"popup, moved to the next day", csPopup, false, "16/06/2026"},
        {"dialog, refused", csDialog, true, "01/03/2026"},
        {"dialog, moved to the next day", csDialog, false, "16/06/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::ModalRunRecorder runs;
        // Plays the user in the date dialog: T moves to today and Return accepts. Only the
        // csDialog cases reach it, since the popup runs no modal window.
        runs.Drive([](QObject* window) {
            auto* dialog = qobject_cast<TSelectDateDlg*>(window);
            QTest::keyClick(dialog->Calendar, Qt::Key_T);
            QTest::keyClick(dialog->Calendar, Qt::Key_Return);
            return EditDialogResult(dialog);
        });
        DateEditForm d([&](TDateEdit& e) {
            e.SetText(QStringLiteral("01/03/2026"));
            e.SetCalendarStyle(c.style);
        });
        TDateTime offered = EmptyDate;
        // The handler receives the chosen date by reference and may change it, or clear `action`
        // to refuse it. A chosen 15/06/2026 moved by one day gives 16/06/2026, while a refusal
        // leaves 01/03/2026.
        d.edit->OnAcceptDate = [&](QObject* sender, TDateTime& date, bool& action) {
            EXPECT_EQ(sender, d.edit);
            offered = date;
            if (c.refuse)
                action = false;
            else
                date += 1;
        };
        if (c.style == csPopup) {
            d.OpenPopup();
            QTest::keyClick(d.edit, Qt::Key_T);
            QTest::keyClick(d.edit, Qt::Key_Return);
        } else {
            QTest::mouseClick(d.edit->Button(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_EQ(runs.Count(), 1);
        }
        // Copied before the handler adds its day, so this is the date chosen in the calendar,
        // whichever style was used.
        EXPECT_EQ(offered, EncodeDate(2026, 6, 15));
        EXPECT_EQ(d.edit->Text(), QString::fromLatin1(c.expected));
        // A date changed by the handler still counts as one change, not one for the choice and
        // another for the correction.
        EXPECT_EQ(d.changes, c.refuse ? 0 : 1);
        EXPECT_TRUE(d.edit->hasFocus());
    }
}

TEST_F(DateEditTest, DateDialogShowsTheEditsDateAndSettings)
{
    TestSupport::ModalRunRecorder runs;
    runs.Drive([](QObject* window) {
        auto* dialog = qobject_cast<TSelectDateDlg*>(window);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data della valutazione"));
        EXPECT_EQ(dialog->Calendar->CalendarDate(), EncodeDate(2026, 3, 1));
        EXPECT_EQ(dialog->Calendar->StartOfWeek(), Sun);
        EXPECT_EQ(dialog->PrevMonthBtn->toolTip(), QStringLiteral("Mese prima"));
        // Tab in the calendar moves one month on and not to the next control: 01/03/2026 becomes
        // 01/04/2026, as the edit shows after Return.
        QTest::keyClick(dialog->Calendar, Qt::Key_Tab);
        QTest::keyClick(dialog->Calendar, Qt::Key_Return);
        return EditDialogResult(dialog);
    });
    // Used for the second run: the first is driven by the keys above, the second is cancelled
    // without them.
    runs.Answer(MessageBoxes::mrCancel);
    DateEditForm d([](TDateEdit& e) {
        e.SetCalendarStyle(csDialog);
        e.DialogTitle = QStringLiteral("Data della valutazione");
        e.SetStartOfWeek(Sun);
        // Hints go by position, so the second belongs to the previous-month button.
        e.SetCalendarHints({QString(), QStringLiteral("Mese prima")});
        e.SetText(QStringLiteral("01/03/2026"));
    });
    int clicks = 0;
    d.edit->OnButtonClick = [&] { ++clicks; };
    // Alt+Down counts as a click of the button: it calls OnButtonClick and opens the dialog in
    // this style.
    QTest::keyClick(d.edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(d.edit->Text(), QStringLiteral("01/04/2026"));
    EXPECT_TRUE(d.edit->Modified());
    // After a date is taken the whole text is selected, so typing at once would replace it.
    EXPECT_EQ(d.edit->selectedText(), QStringLiteral("01/04/2026"));
    // Cancelled: nothing changes.
    QTest::mouseClick(d.edit->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(d.edit->Text(), QStringLiteral("01/04/2026"));
    // One click from Alt+Down and one from the mouse. The cancelled run also counts as a click and
    // a run, but not as a change.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(runs.Count(), 2);
    EXPECT_EQ(d.changes, 1);
}

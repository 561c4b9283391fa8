// The combo edit: where its popup opens, the popup's states (opened by the button or the click key, closed by the
// button, Enter, Escape, focus loss or a press elsewhere), typing rules, the button's glyphs and widths.
#include "controls/FileEdit.h"
#include "controls/ToolEdit.h"
#include "platform/Screen.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using ComboEditTest = ControlsTest;

// A popup whose value is a text, with a record of what the edit handed it.
class TestPopup : public TPopupWindow {
public:
    // The size is the one used in the placement table, so an edit at (900, 700) that is 100 wide
    // must give the same (813, 576) there and on the real popup.
    explicit TestPopup(TCustomComboEdit* edit) : TPopupWindow(edit) { resize(187, 124); }
    QVariant ReadValue() override { return value; }
    // The written value is recorded but never copied into value, so ReadValue goes on offering
    // "scelto". A test can therefore tell a taken value ("scelto") from a kept one (the text it
    // had set itself).
    void WriteValue(const QVariant& written) override
    {
        ++writes;
        lastWritten = written;
    }
    QString value = QStringLiteral("scelto");
    QVariant lastWritten;
    int writes = 0;
};

// Exposes the edit's hooks to the tests: PopupChange is counted, and AcceptPopupValue can refuse
// or replace what the popup offers. DropDownPopup is made public so that a test can open the popup
// without the button or the key.
class TestCombo : public TCustomComboEdit {
public:
    explicit TestCombo(QWidget* parent) : TCustomComboEdit(parent), popup(new TestPopup(this)) { SetPopup(popup); }
    void PopupChange() override { ++popupChanges; }
    // The replacement is written through the reference before the veto is returned, so with both
    // set the value is changed and still refused.
    bool AcceptPopupValue(QVariant& value) override
    {
        if (replaceWith)
            value = *replaceWith;
        return !veto;
    }
    using TCustomComboEdit::DropDownPopup;
    TestPopup* popup;
    int popupChanges = 0;
    bool veto = false;
    std::optional<QString> replaceWith;
};

// A dialog with the combo edit, a plain edit and the default and cancel buttons.
struct Dialog {
    // The widgets below are children of form, and its destructor deletes them. It has to stay
    // declared before them, because their initialisers take its address.
    QDialog form;
    TestCombo* combo = new TestCombo(&form);
    QLineEdit* other = new QLineEdit(&form);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &form);
    QPushButton* cancel = new QPushButton(QStringLiteral("Annulla"), &form);
    int okClicks = 0;
    int rejects = 0;
    int changes = 0;

    // The handlers capture this and count into the members, so they are valid only while this
    // object lives. The wait uses EXPECT because gtest's ASSERT macros return from the function,
    // which a constructor does not allow. The focus is set last, since a widget gets the keyboard
    // focus only in an active window.
    Dialog()
    {
        form.resize(320, 120);
        combo->setGeometry(10, 10, 150, 21);
        other->setGeometry(10, 40, 150, 21);
        ok->setGeometry(170, 80, 70, 25);
        cancel->setGeometry(245, 80, 70, 25);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        QObject::connect(&form, &QDialog::rejected, [this] { ++rejects; });
        combo->OnChange = [this] { ++changes; };
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        combo->setFocus();
    }

    // Sends a press and a release. With the popup open, the press closes it and the release must
    // not open it again.
    void ClickButton() { QTest::mouseClick(combo->Button(), Qt::LeftButton, {}, QPoint(5, 5)); }
    void AltDown() { QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier); }
    // Asks both the edit's own state and the popup widget. A true result proves that they agree,
    // but a false one only says that at least one of them is closed.
    bool Open() const { return combo->PopupVisible() && combo->popup->isVisible(); }
};

}  // namespace

TEST(ComboEditPlacement, PopupPositionOnA1024x768Screen)
{
    const QSize screen(1024, 768);
    const QSize popup(187, 124);
    struct Case {
        const char* what;
        QPoint edit;
        int width;
        TPopupAlign align;
        QPoint expected;
    };
    // First row: x is 900 + 100 - 187 = 813; below the edit the popup would end at 700 + 21 + 124
    // = 845, past 768, so y is 700 - 124 = 576. Third row: left-aligned it would end at 1187 and
    // right-aligned at 1100, both past 1024, so x becomes 1024 - 187 = 837. Fourth row: 10 + 100 -
    // 187 is -77, so the edit's left edge, 10, is used instead.
    const Case cases[] = {
        {"right-aligned, no room below: above the edit", {900, 700}, 100, epaRight, {813, 576}},
        {"left-aligned, crossing the right edge: right edges aligned", {900, 700}, 100, epaLeft, {813, 576}},
        {"left-aligned past the right edge: pushed back by the edge", {1000, 100}, 100, epaLeft, {837, 121}},
        {"right-aligned near the left edge: the edit's left edge", {10, 100}, 100, epaRight, {10, 121}},
        {"room below: below the edit", {200, 100}, 300, epaRight, {313, 121}},
        {"left-aligned with room: the edit's left edge", {200, 100}, 100, epaLeft, {200, 121}},
        {"left of the screen: at its left edge", {-50, 100}, 100, epaLeft, {0, 121}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TCustomComboEdit::PopupPosition(c.edit, QSize(c.width, 21), popup, screen, c.align), c.expected);
    }
}

TEST_F(ComboEditTest, OpenedPopupStandsWhereThePlacementSays)
{
    Screen::SetSize(QSize(1024, 768));
    Dialog d;
    // Shifts the form by the distance between the wanted point and the edit's present one. The
    // edit thus lands on (900, 700) whatever its offset in the form or the size of the window
    // frame; the next assertion makes sure the window system obeyed.
    d.form.move(d.form.pos() + QPoint(900, 700) - d.combo->mapToGlobal(QPoint(0, 0)));
    // The width must be 100 to match the first placement row; the fixture's 150 would put the
    // right edge, and so the popup, 50 pixels further right.
    d.combo->resize(100, 21);
    ASSERT_EQ(d.combo->mapToGlobal(QPoint(0, 0)), QPoint(900, 700));
    d.ClickButton();
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.combo->popup->pos(), QPoint(813, 576));
    EXPECT_EQ(d.combo->popup->size(), QSize(187, 124));
    // Shown without taking the focus or the activation.
    EXPECT_TRUE(d.combo->hasFocus());
    EXPECT_EQ(QApplication::activeWindow(), &d.form);
}

TEST_F(ComboEditTest, ReadOnlyOpensNothing)
{
    Dialog d;
    int clicks = 0;
    d.combo->OnButtonClick = [&] { ++clicks; };
    // ReadOnly blocks all three ways in: the button, the key and the direct call. The button
    // handler does not run either, and nothing is written to the popup.
    d.combo->SetReadOnly(true);
    EXPECT_TRUE(d.combo->isReadOnly());
    d.ClickButton();
    d.AltDown();
    d.combo->DropDownPopup(false);
    EXPECT_FALSE(d.combo->PopupVisible());
    EXPECT_FALSE(d.combo->popup->isVisible());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(d.combo->popup->writes, 0);
}

TEST_F(ComboEditTest, WithoutDirectInputNoTypingCutOrPasteButTheButtonWorks)
{
    Dialog d;
    d.combo->SetText(QStringLiteral("abc"));
    d.combo->SetDirectInput(false);
    // The two names differ: isReadOnly is the line edit's effective state, ReadOnly is the edit's
    // own flag. Turning direct input off sets the first and leaves the second alone, which is why
    // the button still works.
    EXPECT_TRUE(d.combo->isReadOnly());
    EXPECT_FALSE(d.combo->ReadOnly());
    // The clipboard text differs from the edit's, so a paste that got through would show in the
    // edit and a cut or copy would show in the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("incollato"));
    // With everything selected, a single key, cut or paste that slipped through would replace the
    // whole text and could not go unnoticed.
    d.combo->selectAll();
    QTest::keyClicks(d.combo, QStringLiteral("xy"));
    QTest::keyClick(d.combo, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(d.combo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(d.combo, Qt::Key_Insert, Qt::ShiftModifier);
    d.combo->CutToClipboard();
    d.combo->PasteFromClipboard();
    EXPECT_EQ(d.combo->Text(), QStringLiteral("abc"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("incollato"));

    d.ClickButton();
    EXPECT_TRUE(d.Open());
    // A second press on the button closes the popup and takes its value. Direct input being off
    // stops the user's typing, not the popup's result.
    d.ClickButton();
    EXPECT_EQ(d.combo->Text(), QStringLiteral("scelto"));
    // Closing gives back the state the two flags make.
    EXPECT_TRUE(d.combo->isReadOnly());
    d.combo->SetDirectInput(true);
    EXPECT_FALSE(d.combo->isReadOnly());
}

TEST_F(ComboEditTest, ButtonOpensAndThePressThatClosesDoesNotReopen)
{
    Dialog d;
    int clicks = 0;
    d.combo->OnButtonClick = [&] { ++clicks; };
    d.combo->SetText(QStringLiteral("vecchio"));
    // The counter starts again after the text is set up, so that the single change expected below
    // can come only from the popup's value.
    d.changes = 0;
    d.ClickButton();
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.combo->popup->lastWritten, QVariant(QStringLiteral("vecchio")));
    EXPECT_TRUE(d.combo->isReadOnly());  // no typing while it is open
    EXPECT_EQ(clicks, 1);

    d.ClickButton();
    EXPECT_FALSE(d.Open());
    // The edit hands its text over on opening only, so closing leaves the count at 1.
    EXPECT_EQ(d.combo->popup->writes, 1);
    EXPECT_EQ(clicks, 1);  // the click after the closing press is dropped
    EXPECT_EQ(d.combo->Text(), QStringLiteral("scelto"));
    EXPECT_EQ(d.changes, 1);
    EXPECT_TRUE(d.combo->Modified());
    EXPECT_FALSE(d.combo->isReadOnly());
    // The taken text ends up fully selected, so the next typed character would replace it.
    EXPECT_EQ(d.combo->selectedText(), QStringLiteral("scelto"));

    d.ClickButton();  // and the next click opens it again
    EXPECT_TRUE(d.Open());
    EXPECT_EQ(clicks, 2);
}

TEST_F(ComboEditTest, EnterAndEscapeReachTheDialogWhileClosedAndClosePopupWhileOpen)
{
    Dialog d;
    d.combo->SetText(QStringLiteral("abc"));
    d.combo->setCursorPosition(3);
    // With the popup closed, Return passes through the edit to the dialog's default button and
    // leaves the text as it was.
    QTest::keyClick(d.combo, Qt::Key_Return);
    EXPECT_EQ(d.okClicks, 1);
    EXPECT_EQ(d.combo->EditText(), QStringLiteral("abc"));  // nothing typed

    d.AltDown();
    ASSERT_TRUE(d.Open());
    QTest::keyClick(d.combo, Qt::Key_Escape);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.combo->Text(), QStringLiteral("abc"));
    // The Escape that closed the popup was used up by the edit. Had it travelled on, the dialog
    // would have been rejected along with it.
    EXPECT_EQ(d.rejects, 0);

    d.AltDown();
    ASSERT_TRUE(d.Open());
    QTest::keyClick(d.combo, Qt::Key_Enter);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.combo->Text(), QStringLiteral("scelto"));
    // Still the one click from before the popup opened: Enter took the value and did not also
    // press the default button.
    EXPECT_EQ(d.okClicks, 1);

    // This has to be the last step, because a rejected QDialog hides itself and later keys would
    // no longer reach an active window.
    QTest::keyClick(d.combo, Qt::Key_Escape);
    EXPECT_EQ(d.rejects, 1);
    EXPECT_EQ(d.combo->Text(), QStringLiteral("scelto"));
}

TEST_F(ComboEditTest, FocusLossAndPressesElsewhereCloseWithoutTakingTheValue)
{
    Dialog d;
    d.combo->SetText(QStringLiteral("abc"));
    d.AltDown();
    ASSERT_TRUE(d.Open());
    d.other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(d.Open());
    EXPECT_TRUE(d.other->hasFocus());  // the focus goes where it was sent
    EXPECT_EQ(d.combo->Text(), QStringLiteral("abc"));

    d.combo->setFocus();
    d.AltDown();
    ASSERT_TRUE(d.Open());
    // Presses inside the popup and on the edit's own button keep it open until they decide.
    QTest::mousePress(d.combo->popup, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(d.Open());
    QTest::mouseRelease(d.combo->popup, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.combo->Text(), QStringLiteral("scelto"));

    d.combo->SetText(QStringLiteral("abc"));
    d.AltDown();
    ASSERT_TRUE(d.Open());
    // Unlike the press on the edit's own button, a press on another widget closes the popup
    // without its value. The press is not swallowed, so together with the release it makes one
    // full click on OK.
    QTest::mousePress(d.ok, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(d.Open());
    QTest::mouseRelease(d.ok, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(d.okClicks, 1);  // the press went on to its widget
    EXPECT_EQ(d.combo->Text(), QStringLiteral("abc"));

    // A click on the edit itself closes it without the value, too.
    d.combo->setFocus();
    d.AltDown();
    ASSERT_TRUE(d.Open());
    QTest::mouseClick(d.combo, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.combo->Text(), QStringLiteral("abc"));

    // A release dragged out of the popup does not take the value.
    d.AltDown();
    ASSERT_TRUE(d.Open());
    // The popup is 187 wide, so x = 400 lies outside it. The release still closes the popup, but
    // as a cancel.
    QTest::mouseRelease(d.combo->popup, Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.combo->Text(), QStringLiteral("abc"));
}

TEST_F(ComboEditTest, EmptyTextHandsANullValueToThePopup)
{
    Dialog d;
    d.AltDown();
    ASSERT_TRUE(d.Open());
    // An empty text is handed over as a null QVariant, not as an empty string, so a popup can tell
    // "no value" from a text.
    EXPECT_TRUE(d.combo->popup->lastWritten.isNull());
    // Escape keeps the edit empty; Enter would have put "scelto" into it.
    QTest::keyClick(d.combo, Qt::Key_Escape);
    d.combo->SetText(QStringLiteral("x"));
    d.AltDown();
    EXPECT_EQ(d.combo->popup->lastWritten, QVariant(QStringLiteral("x")));
}

TEST_F(ComboEditTest, ChangesWhileOpenGoToPopupChange)
{
    Dialog d;
    // Opening through the button makes the edit read-only for as long as the popup is up. Passing
    // false leaves it editable, which is needed for the key clicks below to change the text.
    d.combo->DropDownPopup(false);  // typing stays allowed
    ASSERT_TRUE(d.Open());
    QTest::keyClicks(d.combo, QStringLiteral("ab"));
    // Two letters make two calls, one for each change of the text. While the popup is open they
    // replace OnChange, which stays at 0.
    EXPECT_EQ(d.combo->popupChanges, 2);
    EXPECT_EQ(d.changes, 0);
    QTest::keyClick(d.combo, Qt::Key_Escape);
    // Once the popup is closed, changes go to OnChange again. The total of 1 also shows that
    // cancelling did not deliver the two earlier changes late.
    QTest::keyClicks(d.combo, QStringLiteral("c"));
    EXPECT_EQ(d.combo->popupChanges, 2);
    EXPECT_EQ(d.changes, 1);
}

TEST_F(ComboEditTest, AcceptPopupValueMayVetoOrChangeTheValue)
{
    Dialog d;
    d.combo->SetText(QStringLiteral("abc"));
    d.changes = 0;
    // A veto refuses the value, not the closing: the popup goes away, the text stays and OnChange
    // is not raised.
    d.combo->veto = true;
    d.AltDown();
    QTest::keyClick(d.combo, Qt::Key_Return);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.combo->Text(), QStringLiteral("abc"));
    EXPECT_EQ(d.changes, 0);

    d.combo->veto = false;
    // The popup still offers "scelto", but the text that AcceptPopupValue leaves in its argument
    // is the one that reaches the edit.
    d.combo->replaceWith = QStringLiteral("cambiato");
    d.AltDown();
    QTest::keyClick(d.combo, Qt::Key_Return);
    EXPECT_EQ(d.combo->Text(), QStringLiteral("cambiato"));
    EXPECT_EQ(d.changes, 1);

    // The same value changes nothing and raises no OnChange.
    d.AltDown();
    // The offer is turned into "cambiato" once more, which equals the present text, so the count
    // stays at 1.
    QTest::keyClick(d.combo, Qt::Key_Return);
    EXPECT_EQ(d.changes, 1);
}

TEST_F(ComboEditTest, ClickKeyGoesThroughTheShortcutCode)
{
    Dialog d;
    d.combo->SetClickKey(0x0073);  // F4
    // Setting a click key replaces the default Alt+Down and does not add to it.
    d.AltDown();
    EXPECT_FALSE(d.Open());
    QTest::keyClick(d.combo, Qt::Key_F4);
    EXPECT_TRUE(d.Open());
    // The key works as a switch: pressed while the popup is open, it closes it and takes the
    // value, just as the button does.
    QTest::keyClick(d.combo, Qt::Key_F4);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.combo->Text(), QStringLiteral("scelto"));

    // A hidden button (width 1) still answers its key; width 0 does not.
    d.combo->SetButtonWidth(1);
    QTest::keyClick(d.combo, Qt::Key_F4);
    EXPECT_TRUE(d.Open());
    QTest::keyClick(d.combo, Qt::Key_Escape);
    // Width 0 means no button at all, so the key has nothing to act for; width 1 only hides the
    // button.
    d.combo->SetButtonWidth(0);
    QTest::keyClick(d.combo, Qt::Key_F4);
    EXPECT_FALSE(d.Open());
}

TEST_F(ComboEditTest, AnErrorInAHandlerIsShownAndTheEditGoesOn)
{
    Dialog d;
    // The recorder has to exist before the first handler throws, since the boxes are counted
    // through it.
    TestSupport::MessageBoxRecorder boxes;
    // The handler runs inside Qt's event delivery, through which an exception must not pass, so
    // the edit has to catch it and report it itself. An error here also stops the popup from
    // opening.
    d.combo->OnButtonClick = [] { throw EConvertError(QStringLiteral("Valore non valido")); };
    d.ClickButton();
    d.AltDown();
    // One box for the click and one for the key, so both routes catch the error. This is an ASSERT
    // because Last below needs a recorded box.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Valore non valido"));
    EXPECT_FALSE(d.Open());
    d.combo->OnButtonClick = nullptr;
    d.combo->OnChange = [] { throw EConvertError(QStringLiteral("Cambio rifiutato")); };
    d.ClickButton();
    // The first click opens the popup; this one closes it and takes "scelto", which raises
    // OnChange. The popup must end up closed although that handler throws.
    d.ClickButton();
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Cambio rifiutato"));
    EXPECT_FALSE(d.Open());
}

TEST(ComboEditGlyphs, EllipsisBitmapPixels)
{
    struct Case {
        int buttonWidth;
        int width;
        std::vector<int> blackColumns;  // rows 1 and 2
    };
    // The bitmap is 6 narrower than the button but at least 1 wide: 21 gives 15, and 6 gives 1.
    // Three two-pixel dots, spaced five apart, span 12 columns and are centred: (15 - 12) / 2 = 1
    // is the first column, and (24 - 12) / 2 = 6 in the widest case. In 4 columns a single dot is
    // left.
    const Case cases[] = {
        {21, 15, {1, 2, 6, 7, 11, 12}},
        {10, 4, {1, 2}},
        {6, 1, {0}},
        {30, 24, {6, 7, 11, 12, 16, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttonWidth);
        const QImage glyph = TCustomComboEdit::EllipsisGlyph(c.buttonWidth);
        ASSERT_EQ(glyph.size(), QSize(c.width, 4));
        EXPECT_EQ(glyph.format(), QImage::Format_Mono);
        // Every pixel is compared, so a stray black one outside the dots fails as surely as a
        // missing one inside them.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool black = (y == 1 || y == 2) &&
                                   std::find(c.blackColumns.begin(), c.blackColumns.end(), x) != c.blackColumns.end();
                EXPECT_EQ(glyph.pixel(x, y), black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
            }
    }
}

namespace {

// A combo edit whose default bitmap is given by the test.
class DefaultGlyphCombo : public TCustomComboEdit {
public:
    // m_glyph is initialised before the body runs, so DefaultGlyph can already answer when the
    // count is set.
    DefaultGlyphCombo(QImage glyph, int count) : m_glyph(std::move(glyph)) { SetDefaultGlyphCount(count); }
    QImage DefaultGlyph() const override { return m_glyph; }

private:
    QImage m_glyph;
};

QImage Glyph(int width, int height)
{
    // A new QImage of a given size holds undefined pixels until it is filled.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace

TEST_F(ComboEditTest, DefaultWidthsPerGlyphKind)
{
    // Read from the running style, because the scroll bar's width differs between styles and a
    // fixed number would tie the test to one of them.
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    struct Case {
        const char* what;
        QImage glyph;
        int count;
        TGlyphKind kind;
        int defaultWidth;
        int width;  // after switching to the kind
    };
    // The default kind follows the width of one glyph plus 6, but does not go below 21. The
    // 28-wide image holds two glyphs, so 28 / 2 + 6 = 20 is raised to 21; the single 30-wide glyph
    // gives 36. With no glyph the width stays 21.
    const Case cases[] = {
        {"custom", QImage(), 1, gkCustom, 21, 21},
        {"ellipsis", QImage(), 1, gkEllipsis, 21, 21},
        {"drop-down: the scroll bar's width", QImage(), 1, gkDropDown, scrollBar, scrollBar},
        {"default, two 14-wide glyphs", Glyph(28, 12), 2, gkDefault, 21, 21},
        {"default, one 30-wide glyph", Glyph(30, 12), 1, gkDefault, 36, 36},
        {"default without a glyph", QImage(), 1, gkDefault, 21, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefaultGlyphCombo combo(c.glyph, c.count);
        combo.SetGlyphKind(c.kind);
        EXPECT_EQ(combo.DefaultButtonWidth(), c.defaultWidth);
        EXPECT_EQ(combo.ButtonWidth(), c.width);
        if (c.kind == gkDefault && !c.glyph.isNull()) {
            EXPECT_EQ(combo.NumGlyphs(), c.count);
        }
        if (c.kind == gkEllipsis) {
            // 15 by 4 is what EllipsisGlyph makes for a 21-wide button, so the bitmap was built
            // for the width just set.
            EXPECT_EQ(combo.Glyph().size(), QSize(15, 4));
        }
    }
}

TEST_F(ComboEditTest, ButtonWidthHidesAtOneAndIsRefusedWhenTooWide)
{
    QWidget form;
    auto* combo = new TCustomComboEdit(&form);
    combo->setGeometry(10, 10, 120, 21);
    // Before the edit is first shown any width is taken.
    combo->SetButtonWidth(200);
    EXPECT_EQ(combo->ButtonWidth(), 200);
    combo->SetButtonWidth(21);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(combo->ButtonHost()->isVisible());

    // Width 1 is kept as the value but hides the button, so it can be read back while nothing is
    // shown.
    combo->SetButtonWidth(1);
    EXPECT_FALSE(combo->ButtonHost()->isVisible());
    // Refused: neither the width nor the button's visibility changes.
    combo->SetButtonWidth(combo->ClientWidth());
    EXPECT_EQ(combo->ButtonWidth(), 1);
    EXPECT_FALSE(combo->ButtonHost()->isVisible());

    combo->SetButtonWidth(30);
    EXPECT_TRUE(combo->ButtonHost()->isVisible());
    EXPECT_EQ(combo->ButtonHost()->width(), 30);
    EXPECT_EQ(combo->Button()->width(), 30);
    // The same refusal with the button visible: the earlier 30 stays and the button is not hidden.
    combo->SetButtonWidth(500);
    EXPECT_EQ(combo->ButtonWidth(), 30);
    EXPECT_TRUE(combo->ButtonHost()->isVisible());
    // The text ends two pixels before the button.
    EXPECT_EQ(combo->textMargins().right(), 32);
}

TEST(ComboEditLayout, ButtonHostBounds)
{
    struct Case {
        bool border;
        bool ctl3D;
        QRect bounds;
    };
    // For a 100 by 21 edit and a 21-wide button the rows give x = 75, 77, 79 and 79. A border
    // takes 4 off the height, leaving 17; the 3D one also moves the button 4 from the right and
    // keeps it at the top, the flat one insets it by 2. Without a border ctl3D makes no
    // difference.
    const Case cases[] = {
        {true, true, {100 - 21 - 4, 0, 21, 21 - 4}},
        {true, false, {100 - 21 - 2, 2, 21, 21 - 4}},
        {false, true, {100 - 21, 0, 21, 21}},
        {false, false, {100 - 21, 0, 21, 21}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCustomComboEdit::ButtonHostBounds(QSize(100, 21), 21, c.border, c.ctl3D), c.bounds);
}

TEST_F(ComboEditTest, ButtonSitsInsideTheFrameAndTheHeightKeepsItsMinimum)
{
    TCustomComboEdit combo;
    // The starting height is 21 unless the font needs more, so the expectation holds for large
    // fonts too.
    EXPECT_EQ(combo.height(), qMax(21, combo.MinEditHeight()));
    combo.show();  // a hidden widget gets its resizes when shown
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    combo.resize(120, 30);
    // Inside the two-pixel client edge, on the right.
    EXPECT_EQ(combo.ButtonHost()->geometry(), QRect(120 - 21 - 2, 2, 21, 26));
    EXPECT_EQ(combo.Button()->geometry(), QRect(0, 0, 21, 26));
    // A height of 3 is too small for the text, so the edit raises it to its minimum, the font's
    // text height plus 5.
    combo.resize(120, 3);
    EXPECT_EQ(combo.height(), combo.MinEditHeight());
    EXPECT_EQ(combo.MinEditHeight(), combo.FontTextHeight() + 5);
    // Without the frame there is no edge to keep clear of: the button moves to the right border
    // and takes the full height of 24.
    combo.setFrame(false);
    combo.resize(120, 24);
    EXPECT_EQ(combo.ButtonHost()->geometry(), QRect(120 - 21, 0, 21, 24));
}

TEST_F(ComboEditTest, ButtonDrawsItsSeamWhenUp)
{
    TCustomComboEdit combo;
    combo.SetGlyphKind(gkEllipsis);
    combo.resize(120, 24);
    // grab renders the widget without it being on the screen, so the edit need not be shown. The
    // expected colours come from the button's own palette, as they depend on the theme.
    const QImage image = combo.Button()->grab().toImage();
    const QPalette palette = combo.Button()->palette();
    const QColor face = ColorToQColor(clBtnFace, &palette);
    const QColor highlight = ColorToQColor(clBtnHighlight, &palette);
    EXPECT_EQ(QColor(image.pixel(0, 5)), face);
    EXPECT_EQ(QColor(image.pixel(1, 5)), highlight);
    // Comparing with the neighbour in column 2 avoids naming a colour: the highlight line starts
    // below the top row, whatever is drawn there.
    EXPECT_EQ(QColor(image.pixel(1, 0)), QColor(image.pixel(2, 0)));  // row 0 of column 1 left alone
}

TEST_F(ComboEditTest, FileEditsShowTheFolderBitmapOnA21WideButton)
{
    TDirectoryEdit edit;
    EXPECT_EQ(edit.GlyphKind(), gkDefault);
    EXPECT_EQ(edit.ButtonWidth(), 21);
    // The folder bitmap is 14 wide, and 14 + 6 = 20 is again raised to 21.
    EXPECT_EQ(edit.DefaultButtonWidth(), 21);
    EXPECT_EQ(edit.Glyph().size(), QSize(14, 12));
    EXPECT_EQ(edit.NumGlyphs(), 1);
    // The program's own bitmap, read once.
    EXPECT_EQ(TFileDirEdit::FileEditGlyph().cacheKey(), TFileDirEdit::FileEditGlyph().cacheKey());
    EXPECT_EQ(TFileDirEdit::FileEditGlyph().size(), QSize(14, 12));
    EXPECT_FALSE(edit.AcceptFiles());
    // Qt's own drop setting has to agree with the edit's flag, otherwise the widget would take
    // part in drags while AcceptFiles is off.
    EXPECT_FALSE(edit.acceptDrops());
}

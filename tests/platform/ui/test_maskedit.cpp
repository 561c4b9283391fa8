// The masked edit: masks in the class library's notation, typing under a mask, the key order (key down, then
// character), cut and paste, read-only and the beep of a refused character.
#include "platform/ui/Beep.h"
#include "platform/ui/MaskEdit.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two edits share one shown form so that a test can move the focus from one to the other. The form
// must stay the first member: members are built in the order of declaration, and both edits take
// it as their parent. As the parent it also deletes them, so no test may.
struct MaskEditFixture {
    QWidget form;
    TCustomMaskEdit* edit = new TCustomMaskEdit(&form);
    QLineEdit* other = new QLineEdit(&form);

    MaskEditFixture()
    {
        form.resize(300, 80);
        edit->setGeometry(10, 10, 200, 22);
        other->setGeometry(10, 40, 200, 22);
        form.show();
        form.activateWindow();
        // The tests need a window that really has the focus: keys and focus changes in an inactive
        // one would not behave as a user's do. It is EXPECT because gtest's ASSERT macros return
        // from the function and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
    }
};

}  // namespace

TEST(MaskEdit, TypingFillsThePlacesAndBeepsOnARefusedCharacter)
{
    MaskEditFixture f;
    Beeps::Counter beeps;
    f.edit->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    f.edit->setCursorPosition(0);
    // Traced: 1 and 5 fill places 0 and 1, x is refused, and 0 passes over the slash at 2 into
    // place 3, which leaves the cursor at 4.
    QTest::keyClicks(f.edit, QStringLiteral("15x0"));
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("15/0_/____"));
    EXPECT_EQ(beeps.Count(), 1);  // the x
    EXPECT_TRUE(f.edit->Modified());
    EXPECT_EQ(f.edit->cursorPosition(), 4);

    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QTest::keyClick(f.edit, Qt::Key_Backspace);  // over the literal to the 5
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("1_/__/____"));
    // Text() gives a blank for an unfilled place where EditText() shows the mask's underscore; the
    // literals are in both because the mask's second field is 1.
    EXPECT_EQ(f.edit->Text(), QStringLiteral("1 /  /    "));

    // A selection is blanked before the character goes in.
    f.edit->SetText(QStringLiteral("15/06/2026"));
    // Five characters from position 3 are "06/20". The four digits are blanked, the slash at 5
    // stays, the 0 takes place 3, and the 26 behind the selection does not move up.
    f.edit->setSelection(3, 5);
    QTest::keyClick(f.edit, Qt::Key_0);
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("15/0_/__26"));
}

TEST(MaskEdit, KeysGoToKeyDownThenKeyPressAndEitherMayConsume)
{
    MaskEditFixture f;
    // An empty clipboard lets Ctrl+V run through both handlers without adding to the text, so the
    // final "b" comes from the typed letters alone.
    QGuiApplication::clipboard()->clear();
    QStringList seen;
    // The key arrives by reference as a virtual key code, not a Qt::Key value; setting it to 0
    // consumes it.
    f.edit->OnKeyDown = [&](int& key, Qt::KeyboardModifiers shift) {
        seen << QStringLiteral("down %1 %2").arg(key).arg(int(shift));
        if (key == 0x77)  // F8
            key = 0;
    };
    // The character comes by reference too, and what the handler leaves in it is what gets
    // inserted: the a goes in as b, and the z, made null, goes nowhere.
    f.edit->OnKeyPress = [&](QChar& key) {
        seen << QStringLiteral("press %1").arg(key.unicode());
        if (key == u'z')
            key = QChar();
        else if (key == u'a')
            key = u'b';
    };
    QTest::keyClicks(f.edit, QStringLiteral("az"));
    QTest::keyClick(f.edit, Qt::Key_F8);
    QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("b"));
    // A letter's key down carries the upper-case code (65 for a), its key press the character
    // itself (97). QTest presses Ctrl as a key of its own first, hence 17 before 86; 67108864 is
    // Qt::ControlModifier, and Ctrl+V arrives as control character 22.
    EXPECT_EQ(seen, QStringList({QStringLiteral("down 65 0"), QStringLiteral("press 97"), QStringLiteral("down 90 0"),
                                 QStringLiteral("press 122"), QStringLiteral("down 119 0"),
                                 QStringLiteral("down 17 67108864"), QStringLiteral("down 86 67108864"),
                                 QStringLiteral("press 22")}));
}

TEST(MaskEdit, CutAndPasteFollowTheMaskAndTheReadOnlyState)
{
    MaskEditFixture f;
    Beeps::Counter beeps;
    f.edit->SetEditMask(QStringLiteral("000-000;0;_"));
    QGuiApplication::clipboard()->setText(QStringLiteral("123-4x6"));
    f.edit->setCursorPosition(0);
    QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
    // Literals of the pasted text pass over the mask's; the first refused character stops the paste.
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("123-4__"));
    // The one beep is for the x. The 6 after it is not tried, or the text would read 123-46_.
    EXPECT_EQ(beeps.Count(), 1);

    f.edit->SetText(QStringLiteral("123456"));
    // The selection covers "23-4". The clipboard gets the text as shown, literal included, while
    // in the edit only the digits are blanked and 5 and 6 keep their places.
    f.edit->setSelection(1, 4);
    QTest::keyClick(f.edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("23-4"));
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("1__-_56"));

    // Read-only: nothing a user does changes the text.
    f.edit->SetReadOnly(true);
    // The program may still set the text of a read-only edit. This also restores full places and
    // leaves Modified() false, which the last check relies on.
    f.edit->SetText(QStringLiteral("123456"));
    // With digits selected and "23-4" still on the clipboard from the cut above, each of the four
    // inputs below would show if it got through.
    f.edit->setSelection(0, 3);
    QTest::keyClick(f.edit, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(f.edit, Qt::Key_Delete);
    QTest::keyClicks(f.edit, QStringLiteral("9"));
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("123-456"));
    EXPECT_FALSE(f.edit->Modified());
}

TEST(MaskEdit, PlainEditHonoursCharCaseMaxLengthAndEditCanModify)
{
    // EditCanModify() is the hook the edit asks before a change; the flag lets the test switch the
    // answer while the edit has text and an undo history.
    struct Locked : TCustomMaskEdit {
        using TCustomMaskEdit::TCustomMaskEdit;
        bool locked = false;
        bool EditCanModify() const override { return !locked; }
    };
    QWidget form;
    auto* edit = new Locked(&form);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    edit->SetCharCase(ecUpperCase);
    edit->SetMaxLength(4);
    // Six letters against a limit of 4: the first four go in as capitals, e and f are dropped.
    QTest::keyClicks(edit, QStringLiteral("abcdef"));
    EXPECT_EQ(edit->Text(), QStringLiteral("ABCD"));

    edit->locked = true;
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);  // undo is a change too
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), QStringLiteral("ABCD"));
    edit->locked = false;
    // The same key that did nothing under the lock works now, so it was the lock and not a lost
    // focus that held the text.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("ABC"));
}

TEST(MaskEdit, ContextMenuGoesThroughTheSameChecks)
{
    MaskEditFixture f;
    f.edit->SetEditMask(QStringLiteral("000;1;_"));
    f.edit->SetText(QStringLiteral("123"));
    // Text is selected and the clipboard is filled, so read-only is the one reason left for the
    // two entries to be disabled.
    f.edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("9"));
    f.edit->SetReadOnly(true);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), f.edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.edit, &event);
    // sendEvent() has to return with the menu still open. A menu run by exec() would block here
    // until somebody closed it.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* cut = nullptr;
    QAction* paste = nullptr;
    // Entries are found by object name, which does not change with their caption.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-cut"))
            cut = action;
        if (action->objectName() == QLatin1String("edit-paste"))
            paste = action;
    }
    ASSERT_TRUE(cut && paste);
    EXPECT_FALSE(cut->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    // Closed before the next event, so that the active popup found below is the second menu and
    // not this one.
    menu->close();

    f.edit->SetReadOnly(false);
    f.edit->selectAll();
    QApplication::sendEvent(f.edit, &event);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste"))
            action->trigger();
    menu->close();
    // Pasted under the mask: the selection blanked, the 9 in the first place.
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("9__"));
}

TEST(MaskEdit, LeavingAnUnfilledMaskKeepsTheFocusAndSaysSo)
{
    MaskEditFixture f;
    TestSupport::MessageBoxRecorder boxes;
    Beeps::Counter beeps;
    int exits = 0;
    // OnExit may run only when the edit is really left; a refused attempt must not count as an
    // exit.
    f.edit->OnExit = [&] { ++exits; };
    f.edit->SetEditMask(QStringLiteral("00;1;_"));
    QTest::keyClicks(f.edit, QStringLiteral("4"));
    // One of two required places is filled, so the change of focus is undone and the cursor goes
    // to the first unfilled place, 1.
    f.other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(f.edit->hasFocus());
    EXPECT_EQ(f.edit->cursorPosition(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
    EXPECT_EQ(exits, 0);

    // Escape gives the text back as it was on entering; then the edit may be left.
    QTest::keyClick(f.edit, Qt::Key_Escape);
    EXPECT_EQ(f.edit->EditText(), QStringLiteral("__"));
    EXPECT_FALSE(f.edit->Modified());
    f.edit->SetText(QStringLiteral("42"));
    f.other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(f.other->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(boxes.Count(), 1);
}

TEST(MaskEdit, AutoSelectOnKeyboardEntryOnly)
{
    MaskEditFixture f;
    f.edit->SetText(QStringLiteral("abc"));
    // The fixture starts with the focus in the edit, and setFocus() on a widget that has it raises
    // no event. It must go elsewhere first for the next line to count as an entry.
    f.other->setFocus();
    f.edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("abc"));
    f.other->setFocus();
    f.edit->SetAutoSelect(false);
    f.edit->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(f.edit->hasSelectedText());
}

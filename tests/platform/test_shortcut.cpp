// Shortcut codes (virtual key + 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt) against Qt's key sequences.
#include "platform/ShortCut.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

TEST(ShortCut, CodesAndKeySequencesBothWays)
{
    struct Case {
        TShortCut code;
        QKeySequence sequence;
    };
    const Case cases[] = {
        {32808, QKeySequence(Qt::ALT | Qt::Key_Down)},  // the combo edit's Alt+Down
        {0x0070, QKeySequence(Qt::Key_F1)},
        {0x0077, QKeySequence(Qt::Key_F8)},
        {0x4000 | 'S', QKeySequence(Qt::CTRL | Qt::Key_S)},
        {0x6000 | 'N', QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {0xE000 | 0x2E, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_Delete)},
        {0x0030 + 7, QKeySequence(Qt::Key_7)},
        {0x000D, QKeySequence(Qt::Key_Return)},
        {0x001B, QKeySequence(Qt::Key_Escape)},
        {0x0021, QKeySequence(Qt::Key_PageUp)},
        {0x00BC, QKeySequence(Qt::Key_Comma)},
        {0x0060 + 3, QKeySequence(Qt::KeypadModifier | Qt::Key_3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ShortCutToKeySequence(c.code), c.sequence);
        EXPECT_EQ(KeySequenceToShortCut(c.sequence), c.code);
    }
}

TEST(ShortCut, NothingForNoneAndForKeysWithoutACode)
{
    EXPECT_TRUE(ShortCutToKeySequence(scNone).isEmpty());
    EXPECT_TRUE(ShortCutToKeySequence(0x4000 | 0xFF).isEmpty());  // a code Qt has no key for
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), scNone);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::CTRL | Qt::Key_Exclam)), scNone);
    EXPECT_EQ(ShortCut(0, Qt::ControlModifier), scNone);
    EXPECT_EQ(ShortCut(0x100, Qt::NoModifier), scNone);
}

TEST(ShortCut, KeyEventsCountShiftCtrlAndAltOnly)
{
    const QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(ShortCutOf(&altDown), 32808);
    // Meta and the keypad flag of an arrow add nothing.
    const QKeyEvent metaDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier);
    EXPECT_EQ(ShortCutOf(&metaDown), 32808);
    // The keypad's digits and decimal key have their own codes.
    const QKeyEvent pad5(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(ShortCutOf(&pad5), 0x65);
    const QKeyEvent padComma(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier);
    EXPECT_EQ(ShortCutOf(&padComma), 0x6E);
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    EXPECT_EQ(ShortCutOf(&letter), 0x2041);
}

/*
 * Translates between Qt keys and one-byte virtual-key codes, and packs a code with Shift, Ctrl and
 * Alt bits into 16 bits. Letters, digits and function keys are computed; the others are looked up
 * in kKeys, searched from the top in both directions, so the order of its rows matters. Events and
 * key sequences pass through VirtualKeyFromQtKey and then ShortCut; ShortCutToKeySequence goes the
 * other way through QtKeyFromVirtualKey.
 */
#include "platform/ShortCut.h"

#include <QKeyEvent>

namespace {

// A row with `keypad` set matches only keys that carry the keypad modifier. When rows share a
// code, the first one is given back: 0x09 returns as Tab, not Backtab, and 0x0D as Return, not
// Enter.
struct KeyPair {
    int vk;
    int qt;
    bool keypad;
};

// Keys whose codes do not follow from a range (letters, digits and function keys do).
constexpr KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace, false},
    {0x09, Qt::Key_Tab, false},
    {0x09, Qt::Key_Backtab, false},
    {0x0C, Qt::Key_Clear, false},
    {0x0D, Qt::Key_Return, false},
    {0x0D, Qt::Key_Enter, false},
    {0x10, Qt::Key_Shift, false},
    {0x11, Qt::Key_Control, false},
    {0x12, Qt::Key_Alt, false},
    {0x13, Qt::Key_Pause, false},
    {0x14, Qt::Key_CapsLock, false},
    {0x1B, Qt::Key_Escape, false},
    {0x20, Qt::Key_Space, false},
    {0x21, Qt::Key_PageUp, false},
    {0x22, Qt::Key_PageDown, false},
    {0x23, Qt::Key_End, false},
    {0x24, Qt::Key_Home, false},
    {0x25, Qt::Key_Left, false},
    {0x26, Qt::Key_Up, false},
    {0x27, Qt::Key_Right, false},
    {0x28, Qt::Key_Down, false},
    {0x29, Qt::Key_Select, false},
    {0x2A, Qt::Key_Printer, false},
    {0x2B, Qt::Key_Execute, false},
    {0x2C, Qt::Key_Print, false},
    {0x2D, Qt::Key_Insert, false},
    {0x2E, Qt::Key_Delete, false},
    {0x2F, Qt::Key_Help, false},
    {0x5B, Qt::Key_Meta, false},
    {0x5D, Qt::Key_Menu, false},
    {0x6A, Qt::Key_Asterisk, true},
    {0x6B, Qt::Key_Plus, true},
    {0x6D, Qt::Key_Minus, true},
    // The keypad's decimal key, whichever separator the layout gives it.
    {0x6E, Qt::Key_Period, true},
    {0x6E, Qt::Key_Comma, true},
    {0x6F, Qt::Key_Slash, true},
    {0x90, Qt::Key_NumLock, false},
    {0x91, Qt::Key_ScrollLock, false},
    // The punctuation keys of a US keyboard, by their unshifted characters.
    {0xBA, Qt::Key_Semicolon, false},
    {0xBB, Qt::Key_Equal, false},
    {0xBC, Qt::Key_Comma, false},
    {0xBD, Qt::Key_Minus, false},
    {0xBE, Qt::Key_Period, false},
    {0xBF, Qt::Key_Slash, false},
    {0xC0, Qt::Key_QuoteLeft, false},
    {0xDB, Qt::Key_BracketLeft, false},
    {0xDC, Qt::Key_Backslash, false},
    {0xDD, Qt::Key_BracketRight, false},
    {0xDE, Qt::Key_Apostrophe, false},
};

}  // namespace

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Qt tells a keypad key apart by this modifier alone: Key_5 gives 0x35, but 0x65 with the
    // modifier.
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? 0x60 + (qtKey - Qt::Key_0) : 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    // A keypad operator first, then the same key elsewhere.
    for (const KeyPair& pair : kKeys)
        if (pair.qt == qtKey && pair.keypad && keypad)
            return pair.vk;
    // Keypad keys without a row of their own end up here, so the keypad's Enter gives 0x0D. An
    // asterisk or plus off the keypad has no row and gives 0.
    for (const KeyPair& pair : kKeys)
        if (pair.qt == qtKey && !pair.keypad)
            return pair.vk;
    return 0;
}

int QtKeyFromVirtualKey(int virtualKey, Qt::KeyboardModifiers* modifiers)
{
    auto keypad = [modifiers](bool on) {
        if (modifiers)
            modifiers->setFlag(Qt::KeypadModifier, on);
    };
    // Cleared first, so a flag left from an earlier call does not survive for an ordinary or
    // unknown code. The caller's other modifiers are untouched.
    keypad(false);
    if (virtualKey >= 0x30 && virtualKey <= 0x39)
        return Qt::Key_0 + (virtualKey - 0x30);
    if (virtualKey >= 0x41 && virtualKey <= 0x5A)
        return Qt::Key_A + (virtualKey - 0x41);
    if (virtualKey >= 0x60 && virtualKey <= 0x69) {
        keypad(true);
        return Qt::Key_0 + (virtualKey - 0x60);
    }
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return Qt::Key_F1 + (virtualKey - 0x70);
    // The keypad's decimal code 0x6E comes back as a period, even if it was made from a comma.
    for (const KeyPair& pair : kKeys)
        if (pair.vk == virtualKey) {
            keypad(pair.keypad);
            return pair.qt;
        }
    return 0;
}

TShortCut ShortCut(int virtualKey, Qt::KeyboardModifiers modifiers)
{
    // A larger code would spill into the modifier bits: 0x2041 would read as Shift with 0x41.
    if (virtualKey <= 0 || virtualKey > 0xFF)
        return scNone;
    // Ctrl+S, for example, is 0x53 | 0x4000 = 0x4053.
    TShortCut result = static_cast<TShortCut>(virtualKey);
    if (modifiers & Qt::ShiftModifier)
        result |= scShift;
    if (modifiers & Qt::ControlModifier)
        result |= scCtrl;
    if (modifiers & Qt::AltModifier)
        result |= scAlt;
    return result;
}

TShortCut ShortCutOf(const QKeyEvent* event)
{
    if (!event)
        return scNone;
    // An unmapped key yields code 0, and ShortCut then returns scNone even while Ctrl is held.
    return ShortCut(VirtualKeyFromQtKey(event->key(), event->modifiers()), event->modifiers());
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut)
{
    Qt::KeyboardModifiers modifiers;
    // A keypad code puts the keypad modifier into the sequence, so 0x60 and 0x30 give different
    // sequences although both are Key_0.
    const int key = QtKeyFromVirtualKey(shortCut & 0xFF, &modifiers);
    // Modifier bits without a known key give an empty sequence too.
    if (key == 0)
        return {};
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

TShortCut KeySequenceToShortCut(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return scNone;
    // Later strokes of a sequence are dropped, because the code has room for one key.
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    return ShortCut(VirtualKeyFromQtKey(combination.key(), modifiers), modifiers);
}

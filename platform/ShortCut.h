#pragma once
// Shortcut codes as forms, commands and parameters store them: a virtual-key code in the low byte plus 0x2000
// for Shift, 0x4000 for Ctrl and 0x8000 for Alt; 0 is no shortcut. Conversions to and from Qt's keys.
#include <QKeySequence>
#include <QtGlobal>

class QKeyEvent;

using TShortCut = quint16;

inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// Virtual-key codes used by name elsewhere.
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;

// The virtual-key code of a Qt key; digits and operators of the keypad (with the keypad modifier) get the keypad's
// own codes. 0 for a key without one.
int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = {});
// The Qt key of a virtual-key code, with Qt::KeypadModifier set in `modifiers` for the keypad's keys. 0 for a code
// without one.
int QtKeyFromVirtualKey(int virtualKey, Qt::KeyboardModifiers* modifiers = nullptr);

// The shortcut of a virtual key with the Shift, Ctrl and Alt modifiers (others are ignored); 0 for a key of 0 or
// above 255.
TShortCut ShortCut(int virtualKey, Qt::KeyboardModifiers modifiers);
// The shortcut a key press stands for; 0 for a key without a virtual-key code.
TShortCut ShortCutOf(const QKeyEvent* event);

// The key sequence of a shortcut code; empty for 0 or a key Qt does not have.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
// The shortcut code of the sequence's first key combination; 0 when it has none.
TShortCut KeySequenceToShortCut(const QKeySequence& sequence);

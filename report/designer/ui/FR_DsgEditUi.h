#pragma once
// The designer window's editing commands: undo and redo, clipboard, delete, order, grid, alignment palette, the
// keyboard and the page commands, registered by name for the window to run, and their command states.
#include <Qt>

class TfrDesignerForm;

// Fills the window's command table, key handler and undo hook with the editing commands.
void frDesignerEditStart();

// What the window does after an editing command: repaint, command states, position box.
void frDsgAfterEdit(TfrDesignerForm& designer);

// The designer's keys (the window's key preview); true when the key was used.
bool frDsgFormKeyDown(TfrDesignerForm& designer, int key, Qt::KeyboardModifiers modifiers);

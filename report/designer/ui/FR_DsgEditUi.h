#pragma once
// The designer window's editing commands: undo and redo, clipboard, delete, order, grid, alignment palette, the
// keyboard and the page commands, registered by name for the window to run, and their command states.
#include <Qt>

class TfrDesignerForm;

// Fills the window's command table, key handler and undo hook with the editing commands.
void frDesignerEditStart();

// What the window does after an editing command: repaint, command states, position box.
void frDsgAfterEdit(TfrDesignerForm& designer);

// The selection changed: the tool bars show the selected object's attributes, the inspector is refilled.
void frDsgSelectionChanged(TfrDesignerForm& designer);
// Fills the inspector from the selection (or the page); without `force` only when the selection changed.
void frDsgFillInspector(TfrDesignerForm& designer, bool force);
// The object pop-up menu: the seven fixed items followed by the selected object's own.
void frDsgFillPopup(TfrDesignerForm& designer);

// The designer's keys (the window's key preview); true when the key was used.
bool frDsgFormKeyDown(TfrDesignerForm& designer, int key, Qt::KeyboardModifiers modifiers);

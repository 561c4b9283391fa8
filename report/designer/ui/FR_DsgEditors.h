#pragma once
// The designer's dialogs and object editors wired into the window: the nine editor hooks, editing the selected
// object, the memo editor kept per window, the script editor of controls and dialog pages, and the DB fields
// window docked under the inspector.
class QWidget;
class TfrDesignerForm;
class TfrInsFieldsForm;
class TfrMemoEditorBase;
class TfrView;

// Enters the dialogs, hooks and commands in the window's tables; stop takes them out and forgets the pickers'
// remembered choices.
void frDesignerEditorsStart();
void frDesignerEditorsStop();

// The topmost selected object, none without a selection.
TfrView* frDsgTopSelected(TfrDesignerForm& designer);
// Editors may open: no drNoObjectEdit, and the topmost selected object may have its contents edited.
bool frDsgCanEdit(TfrDesignerForm& designer);
// Enter, double-click and the edit items: the object's own editor, a band's data source or group editor, a
// subreport's page.
void frEditSelected(TfrDesignerForm& designer);
// The designer's memo editor (the highlighting one while "SyntaxHighlight" is on), created on first use.
TfrMemoEditorBase* frMemoEditor(TfrDesignerForm& designer);
// The memo editor on an object (none: the topmost selected); the modal result.
int frShowMemoEditor(TfrDesignerForm& designer, TfrView* view);

// The DB fields window: shown (created when missing, with the designer as owner) or freed; docked with the
// inspector when the two overlap horizontally.
TfrInsFieldsForm* frFieldsWindow(TfrDesignerForm& designer);
void frShowFieldsWindow(TfrDesignerForm& designer, bool show);
void frDockFieldsWindow(TfrDesignerForm& designer);

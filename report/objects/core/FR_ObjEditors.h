#pragma once
// The table of object editors by class name: the editor library enters its dialogs here when it starts, and an
// object's ShowEditor opens the one of its class (nothing happens without one).
#include <QString>

#include <functional>

class TfrView;

// Shows the modal editor on the object; true when it was confirmed.
using TfrObjectEditor = std::function<bool(TfrView& view)>;

void frRegisterObjectEditor(const QString& className, TfrObjectEditor editor);
void frUnregisterObjectEditor(const QString& className);
bool frHasObjectEditor(const QString& className);
// The editor of the object's class; false, and nothing shown, when none is entered.
bool frShowObjectEditor(TfrView& view);
void frClearObjectEditors();

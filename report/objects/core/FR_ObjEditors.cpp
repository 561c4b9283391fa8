/*
 * Maps class names to editor functions in one shared table and runs the one entered under a view's
 * own class name.
 */
#include "report/objects/core/FR_ObjEditors.h"

#include "report/engine/core/FR_ClassView.h"

#include <QHash>

namespace {
// Built on first use, so entries may be made even during static initialisation.
QHash<QString, TfrObjectEditor>& Editors()
{
    static QHash<QString, TfrObjectEditor> editors;
    return editors;
}
}  // namespace

void frRegisterObjectEditor(const QString& className, TfrObjectEditor editor)
{
    // A second entry for a class replaces the first.
    Editors().insert(className, std::move(editor));
}

void frUnregisterObjectEditor(const QString& className) { Editors().remove(className); }

bool frHasObjectEditor(const QString& className) { return Editors().contains(className); }

bool frShowObjectEditor(TfrView& view)
{
    const auto it = Editors().constFind(view.ClassName());
    // An empty function counts as no editor, since calling it would throw.
    if (it == Editors().constEnd() || !*it)
        return false;
    // A copy: the editor may change the table while it runs.
    const TfrObjectEditor editor = *it;
    return editor(view);
}

void frClearObjectEditors() { Editors().clear(); }

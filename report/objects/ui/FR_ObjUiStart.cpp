/*
 * Connects the object editors and dialog controls to the engine at start and takes them out again
 * at stop. Both directions walk the same table, so an editor added as one row is registered and
 * unregistered alike.
 */
#include "report/objects/ui/FR_ObjUiStart.h"

#include "report/engine/core/FR_ClassRegistry.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/ui/FR_BarCodeForm.h"
#include "report/objects/ui/FR_ChartForm.h"
#include "report/objects/ui/FR_CrossForm.h"
#include "report/objects/ui/FR_DCtrlUi.h"
#include "report/objects/ui/FR_OleForm.h"
#include "report/objects/ui/FR_RichForm.h"
#include "report/objects/ui/FR_RoundRectForm.h"

namespace {
// An editor of the class's own dialog; nothing for an object of another class.
template <class View, bool (*Edit)(View&)>
bool EditAs(TfrView& view)
{
    // The registry wants one signature for the editors, so the typed editor is a template argument
    // and the cast happens here. A failed cast returns false, the same as an edit that changed
    // nothing.
    auto* object = dynamic_cast<View*>(&view);
    return object && Edit(*object);
}

// The object editors the library adds, by the class names templates store.
const struct {
    const char* className;
    bool (*edit)(TfrView&);
} kEditors[] = {
    {"TfrRoundRectView", EditAs<TfrRoundRectView, frEditRoundRect>},
    {"TfrBarCodeView", EditAs<TfrBarCodeView, frEditBarCode>},
    {"TfrChartView", EditAs<TfrChartView, frEditChart>},
    {"TfrOLEView", EditAs<TfrOLEView, frEditOle>},
    {"TfrRichView", EditAs<TfrRichView, frEditRich>},
};
}  // namespace

void frObjectsUiStart()
{
    frCrossFormStart();
    frInstallDialogControls();
    for (const auto& e : kEditors)
        frRegisterObjectEditor(QString::fromLatin1(e.className), e.edit);
}

// Undoes the start step by step, using the same class names as keys.
void frObjectsUiStop()
{
    frCrossFormStop();
    frUninstallDialogControls();
    for (const auto& e : kEditors)
        frUnregisterObjectEditor(QString::fromLatin1(e.className));
}

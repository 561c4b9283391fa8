#include "grading/qidUStart.h"

#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/engine/ui/FR_PrntrQt.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_ObjUiStart.h"

void qidReportEngineStart()
{
    frInstallQtPrinter();
    frEngineStart();
    frInstallEngineUi();
    frObjectsStart();
    frObjectsUiStart();
    // After the engine's windows: the preview then offers to edit a page in the designer.
    frDesignerUiStart();
}

void qidReportEngineStop()
{
    frDesignerUiStop();
    frObjectsUiStop();
    frObjectsStop();
    frEngineStop();
}

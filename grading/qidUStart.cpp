#include "grading/qidUStart.h"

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
}

void qidReportEngineStop()
{
    frObjectsUiStop();
    frObjectsStop();
    frEngineStop();
}

#include "report/designer/ui/FR_DsgUiStart.h"

#include "report/designer/core/FR_DsgStart.h"
#include "report/engine/ui/FR_ClassUi.h"

void frDesignerUiStart()
{
    frDesignerCoreStart();
    frInstallEngineUi();
}

void frDesignerUiStop()
{
    frDesignerCoreStop();
}

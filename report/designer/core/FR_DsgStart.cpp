/*
 * Resets the designer's shared options at start and stop, the template folder at stop only.
 */
#include "report/designer/core/FR_DsgStart.h"

#include "report/designer/core/FR_DsgFile.h"
#include "report/designer/core/FR_InspCore.h"

void frDesignerCoreStart()
{
    frLocalizedPropNames = false;
}

void frDesignerCoreStop()
{
    frLocalizedPropNames = false;
    frTemplateDir.clear();
}

#include "report/designer/ui/FR_DsgReportCmds.h"

#include "report/designer/ui/FR_About.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_Dopt.h"
#include "report/designer/ui/FR_DsOpt.h"
#include "report/designer/ui/FR_DsgFileUi.h"
#include "report/designer/ui/FR_Newrp.h"
#include "report/designer/ui/FR_pgopt.h"
#include "report/engine/core/FR_ClassGlobals.h"

void frDsgReportCommandsStart()
{
    frDsgFileUiStart();
    auto& table = frDesignerCommands();
    table.insert(QStringLiteral("PgB3"), [](TfrDesignerForm& d) { frDsgPageOptions(d); });
    table.insert(QStringLiteral("N8"), [](TfrDesignerForm& d) { frDsgReportOptions(d); });
    table.insert(QStringLiteral("N14"), [](TfrDesignerForm& d) { frDsgDesignerOptions(d); });
    table.insert(QStringLiteral("N34"), [](TfrDesignerForm& d) { frDsgShowAbout(&d); });
    // A page being added is kept only when its options are accepted.
    frDesignerDialogs.PageOptions = [](TfrPage& page) {
        auto* designer = dynamic_cast<TfrDesignerForm*>(frDesigner);
        return designer && frDsgPageOptions(*designer, page);
    };
}

void frDsgReportCommandsStop()
{
    frTemplFolder.clear();
}

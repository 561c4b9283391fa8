/*
 * Brings the designer's window library up and down by setting global hooks, tables and the
 * registry root, and by calling the start and stop of the parts below it. The core starts first
 * and stops last. The root in force before the start is kept in g_startRegistryRoot until the
 * stop.
 */
#include "report/designer/ui/FR_DsgUiStart.h"

#include "report/designer/core/FR_DesgnCore.h"
#include "report/designer/core/FR_DsgStart.h"
#include "report/designer/ui/FR_DsgEditors.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgEditUi.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/designer/ui/FR_DsgReportCmds.h"

#include <QGuiApplication>

namespace {
QString g_startRegistryRoot;
bool g_started = false;
}  // namespace

void frDesignerUiStart()
{
    frDesignerCoreStart();
    frInstallEngineUi();
    frDesignerEditorsStart();
    // Only the first start saves the root; a repeated one would save the already changed value,
    // and the stop could not restore the original.
    if (!g_started)
        g_startRegistryRoot = frRegistryRoot;
    g_started = true;
    frDsgReportCommandsStart();
    frDesignerClass = [](bool mainInstance) -> TfrReportDesigner* { return new TfrDesignerForm(mainInstance); };
    frLastAttributes.Reset();
    frRegistryRoot = QStringLiteral("Software\\ZuvaDaduri\\") + QGuiApplication::applicationDisplayName();
    frDesignerEditStart();
}

void frDesignerUiStop()
{
    // A stop without a start leaves the root alone, as nothing was saved.
    if (g_started)
        frRegistryRoot = g_startRegistryRoot;
    g_started = false;
    frDesignerClass = nullptr;
    frLastAttributes.Reset();
    frDesignerEditorsStop();
    frDesignerCommands().clear();
    frDesignerKeyHandler() = nullptr;
    frDsgReportCommandsStop();
    frDesignerUndoHook() = nullptr;
    // Assigning a fresh object drops the dialog hooks, among them PageOptions.
    frDesignerDialogs = TfrDesignerDialogs();
    for (int i = 0; i < dhCount; ++i)
        frDesignerEditorHook(i) = nullptr;
    frInstallEditorHooks(nullptr);
    frDsgClipboard().clear();
    frDesignerCoreStop();
}

/*
 * Points the engine core's message hook at the platform's message box.
 */
#include "report/engine/ui/FR_UiHooks.h"

#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassMessages.h"

void frEngineUiStart()
{
    frUserHook.Message = [](const MessageBoxes::Request& request) { return MessageBoxes::Show(request); };
}

#include "report/objects/ui/FR_ObjUiStart.h"

#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ObjEditors.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/ui/FR_BarCodeForm.h"
#include "report/objects/ui/FR_RoundRectForm.h"

void frObjectsUiStart()
{
    frRegisterObjectEditor(QStringLiteral("TfrRoundRectView"), [](TfrView& view) {
        auto* rr = dynamic_cast<TfrRoundRectView*>(&view);
        return rr && frEditRoundRect(*rr);
    });
    frRegisterObjectEditor(QStringLiteral("TfrBarCodeView"), [](TfrView& view) {
        auto* bar = dynamic_cast<TfrBarCodeView*>(&view);
        return bar && frEditBarCode(*bar);
    });
}

void frObjectsUiStop()
{
    frUnregisterObjectEditor(QStringLiteral("TfrRoundRectView"));
    frUnregisterObjectEditor(QStringLiteral("TfrBarCodeView"));
}

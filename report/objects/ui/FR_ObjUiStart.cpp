#include "report/objects/ui/FR_ObjUiStart.h"

#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_ObjEditors.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/ui/FR_BarCodeForm.h"
#include "report/objects/ui/FR_ChartForm.h"
#include "report/objects/ui/FR_CrossForm.h"
#include "report/objects/ui/FR_DCtrlUi.h"
#include "report/objects/ui/FR_OleForm.h"
#include "report/objects/ui/FR_RichForm.h"
#include "report/objects/ui/FR_RoundRectForm.h"

void frObjectsUiStart()
{
    frCrossFormStart();
    frRegisterObjectEditor(QStringLiteral("TfrRoundRectView"), [](TfrView& view) {
        auto* rr = dynamic_cast<TfrRoundRectView*>(&view);
        return rr && frEditRoundRect(*rr);
    });
    frRegisterObjectEditor(QStringLiteral("TfrBarCodeView"), [](TfrView& view) {
        auto* bar = dynamic_cast<TfrBarCodeView*>(&view);
        return bar && frEditBarCode(*bar);
    });
    frRegisterObjectEditor(QStringLiteral("TfrChartView"), [](TfrView& view) {
        auto* chart = dynamic_cast<TfrChartView*>(&view);
        return chart && frEditChart(*chart);
    });
    frRegisterObjectEditor(QStringLiteral("TfrOLEView"), [](TfrView& view) {
        auto* ole = dynamic_cast<TfrOLEView*>(&view);
        return ole && frEditOle(*ole);
    });
    frInstallDialogControls();
    frRegisterObjectEditor(QStringLiteral("TfrRichView"), [](TfrView& view) {
        auto* rich = dynamic_cast<TfrRichView*>(&view);
        return rich && frEditRich(*rich);
    });
}

void frObjectsUiStop()
{
    frCrossFormStop();
    frUnregisterObjectEditor(QStringLiteral("TfrRoundRectView"));
    frUnregisterObjectEditor(QStringLiteral("TfrBarCodeView"));
    frUnregisterObjectEditor(QStringLiteral("TfrChartView"));
    frUnregisterObjectEditor(QStringLiteral("TfrOLEView"));
    frUninstallDialogControls();
    frUnregisterObjectEditor(QStringLiteral("TfrRichView"));
}

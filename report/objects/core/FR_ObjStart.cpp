#include "report/objects/core/FR_ObjStart.h"

#include "report/engine/core/FR_ClassRegistry.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_ObjBitmaps.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/core/FR_Shape.h"

namespace {

struct AddIn {
    const char* className;
    TfrViewCreator create;
    const char* bitmap;
    const char* hint;
};

const AddIn* AddIns()
{
    static const AddIn table[] = {
        {"TfrCheckBoxView", [] { return static_cast<TfrView*>(new TfrCheckBoxView); }, "FR_CHECKBOXVIEW", "55224"},
        {"TfrShapeView", [] { return static_cast<TfrView*>(new TfrShapeView); }, "FR_SHAPE", "55226"},
        {"TfrRoundRectView", [] { return static_cast<TfrView*>(new TfrRoundRectView); }, "FR_ROUNDRECTVIEW",
         "55344"},
        {"TfrRichView", [] { return static_cast<TfrView*>(new TfrRichView); }, "FR_RICHVIEW", "55223"},
        {"TfrBarCodeView", [] { return static_cast<TfrView*>(new TfrBarCodeView); }, "FR_BARCODEVIEW", "55338"},
        {"TfrChartView", [] { return static_cast<TfrView*>(new TfrChartView); }, "FR_CHARTVIEW", "55225"},
        {"TfrOLEView", [] { return static_cast<TfrView*>(new TfrOLEView); }, "FR_OLEVIEW", "55222"},
        {nullptr, {}, nullptr, nullptr},
    };
    return table;
}

}  // namespace

void frObjectsStart()
{
    for (const AddIn* a = AddIns(); a->className; ++a)
        frRegisterAddInObject(QString::fromLatin1(a->className), a->create,
                              frObjectsBitmap(QString::fromLatin1(a->bitmap)), QString::fromLatin1(a->hint));
    frRegisterAddInObject(QStringLiteral("TfrCrossView"), [] { return static_cast<TfrView*>(new TfrCrossView); },
                          frCrossBitmap(), QStringLiteral("55480"));
    for (const TfrDialogControlClass* c = frDialogControlClasses(); c->ClassName; ++c)
        frRegisterAddInControl(QString::fromLatin1(c->ClassName), c->Create,
                               frObjectsBitmap(QString::fromLatin1(c->Bitmap)), QString::fromLatin1(c->Hint));
}

void frObjectsStop()
{
    frUnregisterAddInObject(QStringLiteral("TfrCrossView"));
    TfrCrossList::Clear();
    for (const AddIn* a = AddIns(); a->className; ++a)
        frUnregisterAddInObject(QString::fromLatin1(a->className));
    for (const TfrDialogControlClass* c = frDialogControlClasses(); c->ClassName; ++c)
        frUnregisterAddInObject(QString::fromLatin1(c->ClassName));
}

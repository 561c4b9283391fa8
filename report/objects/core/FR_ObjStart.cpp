/*
 * Enters the add-in objects and dialog controls in the engine's registry from one constant table,
 * and takes them out again. Each row joins a class name to its factory, its picture function, its
 * hint and a flag for dialog controls. Start and stop both walk this table, so a new class needs
 * only its row here, and a picture.
 */
#include "report/objects/core/FR_ObjStart.h"

#include "report/engine/core/FR_ClassRegistry.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_ObjBitmaps.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/core/FR_Shape.h"

namespace {
// Gives every class a factory of the same plain function type, which lets the table hold them all.
// The caller gets a new object to own.
template <typename T>
TfrView* MakeAddIn()
{
    return new T;
}

// The tool picture of the library's bitmap resource of that name.
template <const char* Name>
QImage ToolPicture()
{
    return frObjectsBitmap(QString::fromLatin1(Name));
}

// A string literal cannot be a template argument, so each name needs a named array with static
// storage.
constexpr char kCheckBox[] = "FR_CHECKBOXVIEW", kShape[] = "FR_SHAPE", kRoundRect[] = "FR_ROUNDRECTVIEW",
               kRich[] = "FR_RICHVIEW", kBarCode[] = "FR_BARCODEVIEW", kChart[] = "FR_CHARTVIEW",
               kOle[] = "FR_OLEVIEW", kLabel[] = "FR_LABELCONTROL", kEdit[] = "FR_EDITCONTROL",
               kMemo[] = "FR_MEMOCONTROL", kButton[] = "FR_BUTTONCONTROL", kCheck[] = "FR_CHECKBOXCONTROL",
               kRadio[] = "FR_RADIOBUTTONCONTROL", kList[] = "FR_LISTBOXCONTROL", kCombo[] = "FR_COMBOBOXCONTROL",
               kDate[] = "FR_DATEEDITCONTROL";

// The cross object brings its own bitmap function, as the shared pictures have none for it.
const TfrObjectsAddIn kAddIns[] = {
    {"TfrCheckBoxView", MakeAddIn<TfrCheckBoxView>, ToolPicture<kCheckBox>, "55224", false},
    {"TfrShapeView", MakeAddIn<TfrShapeView>, ToolPicture<kShape>, "55226", false},
    {"TfrRoundRectView", MakeAddIn<TfrRoundRectView>, ToolPicture<kRoundRect>, "55344", false},
    {"TfrRichView", MakeAddIn<TfrRichView>, ToolPicture<kRich>, "55223", false},
    {"TfrBarCodeView", MakeAddIn<TfrBarCodeView>, ToolPicture<kBarCode>, "55338", false},
    {"TfrChartView", MakeAddIn<TfrChartView>, ToolPicture<kChart>, "55225", false},
    {"TfrOLEView", MakeAddIn<TfrOLEView>, ToolPicture<kOle>, "55222", false},
    {"TfrCrossView", MakeAddIn<TfrCrossView>, frCrossBitmap, "55480", false},
    {"TfrLabelControl", MakeAddIn<TfrLabelControl>, ToolPicture<kLabel>, "55450", true},
    {"TfrEditControl", MakeAddIn<TfrEditControl>, ToolPicture<kEdit>, "55451", true},
    {"TfrMemoControl", MakeAddIn<TfrMemoControl>, ToolPicture<kMemo>, "55452", true},
    {"TfrButtonControl", MakeAddIn<TfrButtonControl>, ToolPicture<kButton>, "55453", true},
    {"TfrCheckBoxControl", MakeAddIn<TfrCheckBoxControl>, ToolPicture<kCheck>, "55454", true},
    {"TfrRadioButtonControl", MakeAddIn<TfrRadioButtonControl>, ToolPicture<kRadio>, "55455", true},
    {"TfrListBoxControl", MakeAddIn<TfrListBoxControl>, ToolPicture<kList>, "55456", true},
    {"TfrComboBoxControl", MakeAddIn<TfrComboBoxControl>, ToolPicture<kCombo>, "55457", true},
    {"TfrDateEditControl", MakeAddIn<TfrDateEditControl>, ToolPicture<kDate>, "55458", true},
};
}  // namespace

// The span views a constant static table, so it stays valid as long as the program runs.
std::span<const TfrObjectsAddIn> frObjectsAddIns() { return kAddIns; }

void frObjectsStart()
{
    for (const TfrObjectsAddIn& a : kAddIns) {
        // The flag picks the registry call: TfrLabelControl goes in as a control, TfrShapeView as
        // an object. Both functions must keep the same signature for this choice to compile.
        const auto enter = a.IsControl ? frRegisterAddInControl : frRegisterAddInObject;
        // The table holds functions, not images, so the pictures are painted only now and not
        // during static initialisation, when no application object exists for drawing text.
        enter(QString::fromLatin1(a.ClassName), a.Create, a.Bitmap(), QString::fromLatin1(a.Hint));
    }
}

void frObjectsStop()
{
    // Objects and controls leave through the same call, by the class name they were entered under.
    for (const TfrObjectsAddIn& a : kAddIns)
        frUnregisterAddInObject(QString::fromLatin1(a.ClassName));
    TfrCrossList::Clear();
}

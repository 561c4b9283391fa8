/*
 * Creates report objects from type codes, resolves dotted names to an object and a property name,
 * and composes the texts of build errors. Name lookups depend on the shared frActiveReport and
 * frActiveView, so the same name can resolve differently as these change. Failures collect in
 * frBuildFailed and frBuildErrorText: a missing add-in class appends to the text, while a
 * calculation error replaces it.
 */
#include "report/engine/core/FR_ClassFactory.h"

#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"

TfrView* frCreateObjectByType(int type, const QString& className)
{
    TfrView* view = nullptr;
    switch (type) {
    case gtMemo: view = new TfrMemoView; break;
    case gtPicture: view = new TfrPictureView; break;
    case gtBand: view = new TfrBandView; break;
    case gtSubReport: view = new TfrSubReportView; break;
    case gtLine: view = new TfrLineView; break;
    case gtAddIn: {
        // The first entry with this exact class name and a creator wins; entries without a creator
        // are passed over.
        for (const TfrAddInObjectInfo& e : frAddIns()) {
            if (e.ClassName == className && e.Create) {
                view = e.Create();
                break;
            }
        }
        if (!view) {
            // The text accumulates over calls: after classes A and B were both missed, the second
            // exception carries both names, each ended by a carriage return.
            frBuildErrorText += className + u'\r';
            frBuildFailed = true;
            throw EClassNotFound(frBuildErrorText);
        }
        view->ObjectType = gtAddIn;
        break;
    }
    default:
        // Returns before an ObjectId is taken, so an unknown code uses up no number.
        return nullptr;
    }
    view->ObjectId = frObjectCounter++;
    return view;
}

void frClearMissingClasses()
{
    frBuildErrorText.clear();
    frBuildFailed = false;
}

TfrObjectProperty frFindObjectProperty(const QString& name)
{
    TfrObjectProperty result{frActiveView, name};
    // Only the first dot splits: "Memo1.Font.Size" gives the object "Memo1" and the property
    // "Font.Size".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        const QString left = name.left(dot).left(255);
        result.Property = name.mid(dot + 1).left(255);
        const QString upper = left.toUpper();
        result.Object = nullptr;
        if (upper.startsWith(QLatin1String("PAGE")) && upper.size() > 4 && upper[4].isDigit()) {
            bool ok = false;
            // "Page2" leaves "2" after the fourth letter and so index 1. "Page2x" fails the
            // conversion and yields no object.
            const int index = upper.mid(4).toInt(&ok) - 1;
            // A page that does not exist is no object rather than a list-index error.
            if (ok && frActiveReport && index >= 0 && index < frActiveReport->Pages.Count())
                result.Object = frActiveReport->Pages[index];
        } else {
            if (frActiveReport)
                result.Object = frActiveReport->FindObject(left);
            // An object of the report takes precedence over a property of the active view with the
            // same name. For "Font.Size" with no object "Font", the view is the object and the
            // whole name is restored as the property.
            if (!result.Object && frActiveView) {
                frActiveView->EnsureProperties();
                if (frActiveView->FindProperty(left)) {
                    result.Object = frActiveView;
                    result.Property = name;
                }
            }
        }
    }
    if (result.Object)
        result.Object->EnsureProperties();
    return result;
}

TFont frCreateRotatedFont(const TFont& font)
{
    TFont rotated = font;
    rotated.Escapement = 900;
    return rotated;
}

QString frCalcErrorMessage(const QString& errorMessage)
{
    frBuildFailed = true;
    QString message = frLoadEngineString(55200);
    QString objectText;
    // Without an active view, both the memo lines and the object's name are left out of the
    // message.
    if (frActiveView) {
        for (const QString& line : frActiveView->Memo)
            message += u'\r' + line;
        objectText = frLoadEngineString(55202) + u' ' + frActiveView->Name + u'\r';
    }
    const QString reportName = frActiveReport ? frActiveReport->objectName() : QString();
    message += QStringLiteral("\r\r") + frLoadEngineString(55201) + u' ' + reportName + u'\r' + objectText + u'\r'
               + errorMessage;
    frBuildErrorText = message;
    if (frActiveReport)
        frActiveReport->StopRequested = true;
    return message;
}

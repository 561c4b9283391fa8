#include "grading/templates/qidUTemplateLoad.h"

#include "grading/import/qidUTemplateShape.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QFileInfo>
#include <QScopeGuard>

QString qidTemplateProblem(const QString& path)
{
    // The engine's messages are taken, not shown; its globals are the print's again afterwards.
    const auto message = frUserHook.Message;
    TfrReport* const active = frActiveReport;
    const int version = frStreamVersion;
    frUserHook.Message = [](const MessageBoxes::Request&) { return int(MessageBoxes::mrOk); };
    const auto restore = qScopeGuard([&] {
        frUserHook.Message = message;
        frActiveReport = active;
        frStreamVersion = version;
    });
    // An empty file is said as the stored form says it (the engine loads it as a report of no pages).
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
        return qidImport::TemplateShapeProblem({});
    TfrReport report;
    if (!report.LoadTemplateFromFile(path))
        return QStringLiteral("il modello di stampa non si legge");
    if (!report.LastErrorText.isEmpty())
        return qidImport::TemplateRefusal(report.LastErrorText);
    if (report.Pages.Count() == 0)
        return qidImport::TemplateWithoutPages();
    return {};
}

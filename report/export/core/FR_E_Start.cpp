#include "report/export/core/FR_E_Start.h"

#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/FR_E_TXT.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/core/ZeZA_E_BMP.h"
#include "report/export/core/ZeZA_E_EMF.h"
#include "report/export/core/ZeZA_E_GIF.h"
#include "report/export/core/ZeZA_E_JPEG.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/core/ZeZA_E_RTF.h"
#include "report/export/core/ZeZA_E_WMF.h"

#include <QHash>
#include <QMetaObject>

namespace {
template <typename T>
TfrExportFilter* Make(QObject* owner)
{
    return new T(owner);
}

// Every filter class of the library: one line per format.
const TfrExportFilterClass kFilterClasses[] = {
    {QStringLiteral("TfrTextExport"), Make<TfrTextExport>},
    {QStringLiteral("TfrCSVExport"), Make<TfrCSVExport>},
    {QStringLiteral("TZezaPDFExport"), Make<TZezaPDFExport>},
    {QStringLiteral("TZezaEMFExport"), Make<TZezaEMFExport>},
    {QStringLiteral("TZezaWMFExport"), Make<TZezaWMFExport>},
    {QStringLiteral("TZezaJPEGExport"), Make<TZezaJPEGExport>},
    {QStringLiteral("TZezaBMPExport"), Make<TZezaBMPExport>},
    {QStringLiteral("TZezaGIFExport"), Make<TZezaGIFExport>},
    {QStringLiteral("TZezaHTMLExport"), Make<TZezaHTMLExport>},
    {QStringLiteral("TZezaRTFExport"), Make<TZezaRTFExport>},
};

std::vector<TfrExportFilterClass>& Classes()
{
    static std::vector<TfrExportFilterClass> classes;
    return classes;
}

QHash<QString, TfrExportOptionsDialog>& Dialogs()
{
    static QHash<QString, TfrExportOptionsDialog> dialogs;
    return dialogs;
}
}  // namespace

void frExportStart()
{
    if (!Classes().empty())
        return;
    for (const TfrExportFilterClass& c : kFilterClasses)
        Classes().push_back(c);
}

void frExportStop()
{
    Classes().clear();
    frClearExportOptionsDialogs();
}

const std::vector<TfrExportFilterClass>& frExportFilterClasses() { return Classes(); }

TfrExportFilter* frCreateExportFilter(const QString& className, QObject* owner)
{
    for (const TfrExportFilterClass& c : Classes())
        if (c.ClassName == className)
            return c.Create(owner);
    return nullptr;
}

void frSetExportOptionsDialog(const QString& className, TfrExportOptionsDialog dialog)
{
    if (dialog)
        Dialogs().insert(className, std::move(dialog));
    else
        Dialogs().remove(className);
}

void frClearExportOptionsDialogs() { Dialogs().clear(); }

int frShowExportOptions(TfrExportFilter& filter)
{
    if (!filter.ShowDialog)
        return 1;
    for (const QMetaObject* meta = filter.metaObject(); meta; meta = meta->superClass()) {
        const auto it = Dialogs().constFind(QString::fromLatin1(meta->className()));
        if (it != Dialogs().constEnd()) {
            frProcessPendingEvents();
            return it.value()(filter);
        }
    }
    return 1;
}

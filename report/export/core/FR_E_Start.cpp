/*
 * Adds the library's filter classes to the engine's registry and takes them out again. Both
 * directions walk the same table of class names and factory functions, so what the start enters
 * under a name the stop removes under that name. The table itself creates no filter; an instance
 * comes into being when a stored factory is called with an owner.
 */
#include "report/export/core/FR_E_Start.h"

#include "report/engine/core/FR_ClassExportFilter.h"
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

namespace {
// Gives the constructors one common function signature, which lets a single table hold them. Each
// class named in the table therefore needs a constructor that takes just a QObject owner.
template <typename T>
TfrExportFilter* MakeFilter(QObject* owner)
{
    return new T(owner);
}

// Every filter class of the library: one line per format.
const TfrExportFilterClass kFilterClasses[] = {
    {QStringLiteral("TfrTextExport"), MakeFilter<TfrTextExport>},
    {QStringLiteral("TfrCSVExport"), MakeFilter<TfrCSVExport>},
    {QStringLiteral("TZezaPDFExport"), MakeFilter<TZezaPDFExport>},
    {QStringLiteral("TZezaEMFExport"), MakeFilter<TZezaEMFExport>},
    {QStringLiteral("TZezaWMFExport"), MakeFilter<TZezaWMFExport>},
    {QStringLiteral("TZezaJPEGExport"), MakeFilter<TZezaJPEGExport>},
    {QStringLiteral("TZezaBMPExport"), MakeFilter<TZezaBMPExport>},
    {QStringLiteral("TZezaGIFExport"), MakeFilter<TZezaGIFExport>},
    {QStringLiteral("TZezaHTMLExport"), MakeFilter<TZezaHTMLExport>},
    {QStringLiteral("TZezaRTFExport"), MakeFilter<TZezaRTFExport>},
};

}  // namespace

void frExportStart()
{
    for (const TfrExportFilterClass& c : kFilterClasses)
        frRegisterExportFilterClass(c.ClassName, c.Create);
}

void frExportStop()
{
    for (const TfrExportFilterClass& c : kFilterClasses)
        frUnregisterExportFilterClass(c.ClassName);
    // Dialog entries are cleared here as well, although frExportStart does not enter them.
    frClearExportOptionsDialogs();
}

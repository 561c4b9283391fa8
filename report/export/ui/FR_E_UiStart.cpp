/*
 * Connects export filter classes with their options dialogs. One table pairs each class name with
 * a function, and start and stop both walk it, so what is entered and what is removed cannot drift
 * apart. The registry takes functions on the base TfrExportFilter, while each dialog wants its own
 * class; ShowFor bridges the two. A new dialog needs one more line in the table.
 */
#include "report/export/ui/FR_E_UiStart.h"

#include "report/engine/core/FR_ClassRegistry.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/FR_E_TXT.h"
#include "report/export/core/ZeZA_E_Main.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/core/ZeZA_E_RTF.h"
#include "report/export/ui/FR_E_CSVForm.h"
#include "report/export/ui/FR_E_TXTForm.h"
#include "report/export/ui/ZeZA_E_HTMLDialog.h"
#include "report/export/ui/ZeZA_E_MainDialog.h"
#include "report/export/ui/ZeZA_E_PDFDialog.h"
#include "report/export/ui/ZeZA_E_RTFDialog.h"
#include "report/export/core/ZeZA_E_BMP.h"
#include "report/export/core/ZeZA_E_GIF.h"
#include "report/export/core/ZeZA_E_JPEG.h"
#include "report/export/ui/ZeZA_E_BMPDialog.h"
#include "report/export/ui/ZeZA_E_GIFDialog.h"
#include "report/export/ui/ZeZA_E_JPEGDialog.h"
#include "report/export/ui/ZeZA_E_MetafileDialog.h"

namespace {
// A dialog shown on a filter of the class it is entered for (or of a class derived from it).
template <class Filter, int (*Show)(Filter&)>
int ShowFor(TfrExportFilter& filter)
{
    // The cast is not checked at run time: the filter must really be a Filter, so the class name
    // in the table has to name that class or one derived from it.
    return Show(static_cast<Filter&>(filter));
}

// The options dialogs the library adds, by filter class.
const struct {
    const char* className;
    // All entries share this signature whatever their filter class. The EMF and WMF entries cast
    // to TZezaGraphicExport, the common base that their shared dialog takes.
    int (*show)(TfrExportFilter&);
} kDialogs[] = {
    {"TfrTextExport", ShowFor<TfrTextExport, frShowTXTExportForm>},
    {"TfrCSVExport", ShowFor<TfrCSVExport, frShowCSVExportForm>},
    {"TZezaExportFilter", ShowFor<TZezaExportFilter, frShowZezaExportDialog>},
    {"TZezaPDFExport", ShowFor<TZezaPDFExport, frShowZezaPDFExportDialog>},
    {"TZezaHTMLExport", ShowFor<TZezaHTMLExport, frShowZezaHTMLExportDialog>},
    {"TZezaRTFExport", ShowFor<TZezaRTFExport, frShowZezaRTFExportDialog>},
    {"TZezaEMFExport", ShowFor<TZezaGraphicExport, frShowZezaMetafileExportDialog>},
    {"TZezaWMFExport", ShowFor<TZezaGraphicExport, frShowZezaMetafileExportDialog>},
    {"TZezaJPEGExport", ShowFor<TZezaJPEGExport, frShowZezaJPEGExportDialog>},
    {"TZezaBMPExport", ShowFor<TZezaBMPExport, frShowZezaBMPExportDialog>},
    {"TZezaGIFExport", ShowFor<TZezaGIFExport, frShowZezaGIFExportDialog>},
};
}  // namespace

void frExportUiStart()
{
    for (const auto& d : kDialogs)
        frSetExportOptionsDialog(QString::fromLatin1(d.className), d.show);
}

void frExportUiStop()
{
    // An empty function takes the place of the dialog, under the same names that the start used.
    for (const auto& d : kDialogs)
        frSetExportOptionsDialog(QString::fromLatin1(d.className), {});
}

#include "report/export/ui/FR_E_UiStart.h"

#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/FR_E_Start.h"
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

void frExportUiStart()
{
    frSetExportOptionsDialog(QStringLiteral("TfrTextExport"), [](TfrExportFilter& f) {
        return frShowTXTExportForm(static_cast<TfrTextExport&>(f));
    });
    frSetExportOptionsDialog(QStringLiteral("TfrCSVExport"), [](TfrExportFilter& f) {
        return frShowCSVExportForm(static_cast<TfrCSVExport&>(f));
    });
    frSetExportOptionsDialog(QStringLiteral("TZezaExportFilter"), [](TfrExportFilter& f) {
        return frShowZezaExportDialog(static_cast<TZezaExportFilter&>(f));
    });
    frSetExportOptionsDialog(QStringLiteral("TZezaPDFExport"), [](TfrExportFilter& f) {
        return frShowZezaPDFExportDialog(static_cast<TZezaPDFExport&>(f));
    });
    frSetExportOptionsDialog(QStringLiteral("TZezaHTMLExport"), [](TfrExportFilter& f) {
        return frShowZezaHTMLExportDialog(static_cast<TZezaHTMLExport&>(f));
    });
    frSetExportOptionsDialog(QStringLiteral("TZezaRTFExport"), [](TfrExportFilter& f) {
        return frShowZezaRTFExportDialog(static_cast<TZezaRTFExport&>(f));
    });
    for (const char* name : {"TZezaEMFExport", "TZezaWMFExport"})
        frSetExportOptionsDialog(QString::fromLatin1(name), [](TfrExportFilter& f) {
            return frShowZezaMetafileExportDialog(static_cast<TZezaGraphicExport&>(f));
        });
    frSetExportOptionsDialog(QStringLiteral("TZezaJPEGExport"), [](TfrExportFilter& f) {
        return frShowZezaJPEGExportDialog(static_cast<TZezaJPEGExport&>(f));
    });
    frSetExportOptionsDialog(QStringLiteral("TZezaBMPExport"), [](TfrExportFilter& f) {
        return frShowZezaBMPExportDialog(static_cast<TZezaBMPExport&>(f));
    });
    frSetExportOptionsDialog(QStringLiteral("TZezaGIFExport"), [](TfrExportFilter& f) {
        return frShowZezaGIFExportDialog(static_cast<TZezaGIFExport&>(f));
    });
}

void frExportUiStop()
{
    for (const char* name : {"TfrTextExport", "TfrCSVExport", "TZezaExportFilter", "TZezaPDFExport", "TZezaHTMLExport",
                             "TZezaRTFExport", "TZezaEMFExport", "TZezaWMFExport", "TZezaJPEGExport", "TZezaBMPExport",
                             "TZezaGIFExport"})
        frSetExportOptionsDialog(QString::fromLatin1(name), {});
}

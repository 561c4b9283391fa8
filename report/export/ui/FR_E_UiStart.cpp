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
}

void frExportUiStop()
{
    for (const char* name : {"TfrTextExport", "TfrCSVExport", "TZezaExportFilter", "TZezaPDFExport", "TZezaHTMLExport", "TZezaRTFExport"})
        frSetExportOptionsDialog(QString::fromLatin1(name), {});
}

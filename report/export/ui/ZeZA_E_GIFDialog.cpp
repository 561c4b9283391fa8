/*
 * Opens the shared pixel-format dialog for a GIF filter, giving it the caption and the filter's
 * Monochrome and PixelFormat; the caller gets the modal result.
 */
#include "report/export/ui/ZeZA_E_GIFDialog.h"

#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_GIF.h"

TZezaGIFExportDialog::TZezaGIFExportDialog(TZezaGIFExport& filter, QWidget* parent)
    : TZezaPixelFormatExportDialog(filter, QStringLiteral("GIF Export Options"), filter.Monochrome,
                                   filter.PixelFormat, parent)
{
    setObjectName(QStringLiteral("ZezaGIFExportDialog"));
}

int frShowZezaGIFExportDialog(TZezaGIFExport& filter)
{
    TZezaGIFExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}

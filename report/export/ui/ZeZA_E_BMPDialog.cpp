/*
 * Opens the shared pixel-format dialog for a BMP filter, giving it the caption and the filter's
 * Monochrome and PixelFormat; the caller gets the modal result.
 */
#include "report/export/ui/ZeZA_E_BMPDialog.h"

#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_BMP.h"

TZezaBMPExportDialog::TZezaBMPExportDialog(TZezaBMPExport& filter, QWidget* parent)
    : TZezaPixelFormatExportDialog(filter, QStringLiteral("BMP Export Options"), filter.Monochrome,
                                   filter.PixelFormat, parent)
{
    setObjectName(QStringLiteral("ZezaBMPExportDialog"));
}

int frShowZezaBMPExportDialog(TZezaBMPExport& filter)
{
    TZezaBMPExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}

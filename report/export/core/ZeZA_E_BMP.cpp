/*
 * Renders the page to an image, encodes it as a bitmap at the chosen depth, writes it and finishes
 * through the base class.
 */
#include "report/export/core/ZeZA_E_BMP.h"

#include "report/export/core/ZeZA_E_BMPWriter.h"

TZezaBMPExport::TZezaBMPExport(QObject* owner)
    : TZezaGraphicExport(owner, QStringLiteral("Bitmap File (*.bmp)"), QStringLiteral("bmp"))
{
}

void TZezaBMPExport::EndPage()
{
    WritePage(ZezaImageToBMP(RenderPage(), Monochrome ? 1 : ZezaBitCount(PixelFormat)));
    TZezaGraphicExport::EndPage();
}

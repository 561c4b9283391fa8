/*
 * Renders each ended page, reduces it by PixelFormat's bit count and encodes it as JPEG.
 */
#include "report/export/core/ZeZA_E_JPEG.h"

#include "platform/Jpeg.h"

#include <algorithm>

TZezaJPEGExport::TZezaJPEGExport(QObject* owner)
    : TZezaGraphicExport(owner, QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("jpg"))
{
}

void TZezaJPEGExport::EndPage()
{
    const QImage page = Reduce(RenderPage(), ZezaBitCount(PixelFormat));
    // Quality outside the range is clamped: 0 encodes as 1, 150 as 100.
    WritePage(Jpeg::Encode(page, std::clamp(Quality, 1, 100), Grayscale, ProgressiveEncoding));
    TZezaGraphicExport::EndPage();
}

/*
 * Draws the finished page, encodes it as GIF and writes it before calling the base's EndPage,
 * which closes the page's file and moves to the next page.
 */
#include "report/export/core/ZeZA_E_GIF.h"

#include "report/export/core/ZeZA_E_GIFWriter.h"

TZezaGIFExport::TZezaGIFExport(QObject* owner)
    : TZezaGraphicExport(owner, QStringLiteral("GIF Image File (*.gif)"), QStringLiteral("gif"))
{
}

int TZezaGIFExport::MaxColors() const
{
    if (Monochrome || PixelFormat == pf1bit)
        return 2;
    return PixelFormat == pf4bit ? 16 : 256;
}

void TZezaGIFExport::EndPage()
{
    WritePage(ZezaImageToGIF(RenderPage(), MaxColors()));
    TZezaGraphicExport::EndPage();
}

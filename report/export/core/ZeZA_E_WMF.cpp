/*
 * RecordPage fills a metafile, which becomes WMF bytes of Width by Height pixels for WritePage,
 * all before the base class ends the page.
 */
#include "report/export/core/ZeZA_E_WMF.h"

#include "platform/Metafile.h"
#include "report/export/core/ZeZA_E_WMFWriter.h"

TZezaWMFExport::TZezaWMFExport(QObject* owner)
    : TZezaGraphicExport(owner, QStringLiteral("Windows Metafile (*.wmf)"), QStringLiteral("wmf"))
{
}

void TZezaWMFExport::EndPage()
{
    TMetafile metafile;
    RecordPage(metafile);
    WritePage(ZezaMetafileToWMF(metafile, QSize(Width(), Height())));
    TZezaGraphicExport::EndPage();
}

/*
 * Records the page into a metafile, converts that to enhanced metafile bytes at the page's size,
 * writes them and finishes through the base class.
 */
#include "report/export/core/ZeZA_E_EMF.h"

#include "platform/Metafile.h"
#include "report/export/core/ZeZA_E_EMFWriter.h"

TZezaEMFExport::TZezaEMFExport(QObject* owner)
    : TZezaGraphicExport(owner, QStringLiteral("Enhanced Metafile (*.emf)"), QStringLiteral("emf"))
{
}

void TZezaEMFExport::EndPage()
{
    TMetafile metafile;
    RecordPage(metafile);
    WritePage(ZezaMetafileToEMF(metafile, QSize(Width(), Height()), true));
    TZezaGraphicExport::EndPage();
}

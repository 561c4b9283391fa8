/*
 * Gives the inherited graphic options dialog a metafile title and object name, and builds a fresh
 * instance for each modal run.
 */
#include "report/export/ui/ZeZA_E_MetafileDialog.h"

#include "platform/ModalRun.h"

TZezaMetafileExportDialog::TZezaMetafileExportDialog(TZezaGraphicExport& filter, QWidget* parent)
    : TZezaGraphicExportDialog(filter, QStringLiteral("Metafile Export Options"), parent)
{
    setObjectName(QStringLiteral("ZezaMetafileExportDialog"));
}

int frShowZezaMetafileExportDialog(TZezaGraphicExport& filter)
{
    TZezaMetafileExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}

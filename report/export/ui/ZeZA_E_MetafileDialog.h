#pragma once
// The options of the EMF and WMF exports: the two scales.
#include "report/export/ui/ZeZA_E_GraphicDialog.h"

class TZezaMetafileExportDialog : public TZezaGraphicExportDialog {
    Q_OBJECT
public:
    explicit TZezaMetafileExportDialog(TZezaGraphicExport& filter, QWidget* parent = nullptr);
};

// The dialog for the filter, run modally; returns the modal result.
int frShowZezaMetafileExportDialog(TZezaGraphicExport& filter);

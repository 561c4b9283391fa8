#pragma once
// The options of the GIF export: black and white, scales and pixel format.
#include "report/export/ui/ZeZA_E_PixelFormatDialog.h"

class TZezaGIFExport;

class TZezaGIFExportDialog : public TZezaPixelFormatExportDialog {
    Q_OBJECT
public:
    explicit TZezaGIFExportDialog(TZezaGIFExport& filter, QWidget* parent = nullptr);
};

int frShowZezaGIFExportDialog(TZezaGIFExport& filter);

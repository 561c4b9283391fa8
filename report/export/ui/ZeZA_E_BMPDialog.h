#pragma once
// The options of the BMP export: black and white, scales and pixel format.
#include "report/export/ui/ZeZA_E_PixelFormatDialog.h"

class TZezaBMPExport;

class TZezaBMPExportDialog : public TZezaPixelFormatExportDialog {
    Q_OBJECT
public:
    explicit TZezaBMPExportDialog(TZezaBMPExport& filter, QWidget* parent = nullptr);
};

int frShowZezaBMPExportDialog(TZezaBMPExport& filter);

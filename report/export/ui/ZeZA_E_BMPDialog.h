#pragma once
// The options of the BMP export: black and white, scales and pixel format.
#include "report/export/ui/ZeZA_E_GraphicDialog.h"

class TZezaBMPExport;

class TZezaBMPExportDialog : public TZezaGraphicExportDialog {
    Q_OBJECT
public:
    explicit TZezaBMPExportDialog(TZezaBMPExport& filter, QWidget* parent = nullptr);

    QCheckBox* chkMonochrome = nullptr;
    QLabel* lblPixelFormat = nullptr;
    QComboBox* cbPixelFormat = nullptr;

    void FormShow() override;

protected:
    void StoreOptions() override;

private:
    TZezaBMPExport& m_bmp;
};

int frShowZezaBMPExportDialog(TZezaBMPExport& filter);

#pragma once
// The options of the GIF export: black and white, scales and pixel format.
#include "report/export/ui/ZeZA_E_GraphicDialog.h"

class TZezaGIFExport;

class TZezaGIFExportDialog : public TZezaGraphicExportDialog {
    Q_OBJECT
public:
    explicit TZezaGIFExportDialog(TZezaGIFExport& filter, QWidget* parent = nullptr);

    QCheckBox* chkMonochrome = nullptr;
    QLabel* lblPixelFormat = nullptr;
    QComboBox* cbPixelFormat = nullptr;

    void FormShow() override;

protected:
    void StoreOptions() override;

private:
    TZezaGIFExport& m_gif;
};

int frShowZezaGIFExportDialog(TZezaGIFExport& filter);

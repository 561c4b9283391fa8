/*
 * Declares the picture-export dialog extended with the JPEG settings, whose overrides load, check
 * and store them around the base's own work.
 */
#pragma once
// The options of the JPEG export: grey, progressive, quality (digits only), scales and pixel format.
#include "report/export/ui/ZeZA_E_GraphicDialog.h"

class TZezaJPEGExport;

class TZezaJPEGExportDialog : public TZezaGraphicExportDialog {
    Q_OBJECT
public:
    explicit TZezaJPEGExportDialog(TZezaJPEGExport& filter, QWidget* parent = nullptr);

    QCheckBox* chkGrayscale = nullptr;
    QCheckBox* chkProgressiveEncoding = nullptr;
    QLabel* lblQuality = nullptr;
    QLineEdit* edQuality = nullptr;
    QLabel* lblRange = nullptr;
    QLabel* lblPixelFormat = nullptr;
    QComboBox* cbPixelFormat = nullptr;

    void FormShow() override;

protected:
    bool CheckOptions() override;
    void StoreOptions() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The same object as the base's Filter, held by its JPEG type to reach the extra settings; it
    // must outlive the dialog.
    TZezaJPEGExport& m_jpeg;
};

int frShowZezaJPEGExportDialog(TZezaJPEGExport& filter);

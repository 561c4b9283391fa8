#pragma once
// The options of the exports that write black and white or at a pixel format's depth (BMP and GIF): the
// picture dialog's scales, Monochrome and the pixel format.
#include "report/export/ui/ZeZA_E_GraphicDialog.h"

enum TPixelFormat : int;

class TZezaPixelFormatExportDialog : public TZezaGraphicExportDialog {
    Q_OBJECT
public:
    QCheckBox* chkMonochrome = nullptr;
    QLabel* lblPixelFormat = nullptr;
    QComboBox* cbPixelFormat = nullptr;

    void FormShow() override;

protected:
    // `monochrome` and `pixelFormat`: the filter's own settings, shown and stored by the dialog.
    TZezaPixelFormatExportDialog(TZezaGraphicExport& filter, const QString& caption, bool& monochrome,
                                 TPixelFormat& pixelFormat, QWidget* parent);
    void StoreOptions() override;

private:
    bool& m_monochrome;
    TPixelFormat& m_pixelFormat;
};

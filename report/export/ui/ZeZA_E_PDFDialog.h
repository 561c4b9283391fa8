#pragma once
// The PDF export's options: the pack's common options without the GIF format, and the compression level, which
// the filter keeps (its streams stay uncompressed).
#include "report/export/ui/ZeZA_E_MainDialog.h"

class TZezaPDFExport;

class TZezaPDFExportDialog : public TZezaExportDialog {
    Q_OBJECT
public:
    explicit TZezaPDFExportDialog(TZezaPDFExport& filter, QWidget* parent = nullptr);

    QCheckBox* chkCompressDocument = nullptr;
    QGroupBox* gbUseCompression = nullptr;
    QLabel* lblCompressionLevel = nullptr;
    QComboBox* cbCompressionLevel = nullptr;

    void FormShow() override;
    void chkCompressDocumentClick();

protected:
    void Localize() override;
    void StoreOptions() override;

private:
    TZezaPDFExport& m_pdf;
};

// The PDF dialog for a filter, run modally; returns the modal result.
int frShowZezaPDFExportDialog(TZezaPDFExport& filter);

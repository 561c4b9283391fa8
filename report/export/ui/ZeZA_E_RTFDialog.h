#pragma once
// The RTF export's options: the pack's common options without the rich-text encoding (rich texts are always
// merged) and without GIF pictures, and whether JPEG pictures go in as binary data.
#include "report/export/ui/ZeZA_E_MainDialog.h"

class TZezaRTFExport;

class TZezaRTFExportDialog : public TZezaExportDialog {
    Q_OBJECT
public:
    explicit TZezaRTFExportDialog(TZezaRTFExport& filter, QWidget* parent = nullptr);

    QCheckBox* chkGraphicDataInBinary = nullptr;

    void FormShow() override;

protected:
    void Localize() override;
    void StoreOptions() override;

private:
    TZezaRTFExport& m_rtf;
};

// The RTF dialog for a filter, run modally; returns the modal result.
int frShowZezaRTFExportDialog(TZezaRTFExport& filter);

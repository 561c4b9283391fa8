/*
 * Adapts the common export dialog to RTF by adding one check box and taking away choices the
 * format does not use. The constructor builds and trims the controls, then calls Localize and
 * FormShow; FormShow loads the filter's setting and StoreOptions writes it back after the base's
 * options.
 */
#include "report/export/ui/ZeZA_E_RTFDialog.h"

#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_RTF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

TZezaRTFExportDialog::TZezaRTFExportDialog(TZezaRTFExport& filter, QWidget* parent)
    : TZezaExportDialog(filter, parent), m_rtf(filter)
{
    setObjectName(QStringLiteral("ZezaRTFExportDialog"));
    chkGraphicDataInBinary = new QCheckBox(QStringLiteral("Graphic Data In Binary"), this);
    chkGraphicDataInBinary->setObjectName(QStringLiteral("chkGraphicDataInBinary"));
    OptionsLayout()->addWidget(chkGraphicDataInBinary);

    // FormCreate: rich texts are merged whatever the encoding, and there are no GIF pictures.
    lblRichTextEncodingType->hide();
    // The base stores the encoding only where the dialog shows it, so hiding label and list also
    // leaves the filter's encoding untouched.
    cbRichTextEncodingType->hide();
    const int gif = cbImageFormat->findText(QStringLiteral("GIF"));
    if (gif >= 0)
        cbImageFormat->removeItem(gif);
    // Inside the base constructor this virtual call reached only the base's version, so the RTF
    // captions are set here.
    Localize();
    FormShow();
}

void TZezaRTFExportDialog::Localize()
{
    TZezaExportDialog::Localize();
    // The base's constructor localizes before this dialog's own control exists.
    if (!chkGraphicDataInBinary)
        return;
    setWindowTitle(QStringLiteral("RTF Export Opzioni"));
    chkGraphicDataInBinary->setText(QStringLiteral("Dati Grafici In Binario"));
    chkGraphicDataInBinary->setMinimumWidth(
        chkGraphicDataInBinary->fontMetrics().horizontalAdvance(chkGraphicDataInBinary->text()) + 20);
}

void TZezaRTFExportDialog::FormShow()
{
    TZezaExportDialog::FormShow();
    if (chkGraphicDataInBinary)
        chkGraphicDataInBinary->setChecked(m_rtf.GraphicDataInBinary);
}

void TZezaRTFExportDialog::StoreOptions()
{
    TZezaExportDialog::StoreOptions();
    m_rtf.GraphicDataInBinary = chkGraphicDataInBinary->isChecked();
}

int frShowZezaRTFExportDialog(TZezaRTFExport& filter)
{
    TZezaRTFExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}

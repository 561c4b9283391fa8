/*
 * Extends the common export dialog with a compression choice for the PDF filter. The constructor
 * builds the extra controls, fills the level list and ends in FormShow, which selects the filter's
 * current method; StoreOptions writes the choice back after the base has stored the shared
 * options. Both directions use the item data, an enum value held as int, so the captions can
 * change freely.
 */
#include "report/export/ui/ZeZA_E_PDFDialog.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_PDF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TZezaPDFExportDialog::TZezaPDFExportDialog(TZezaPDFExport& filter, QWidget* parent)
    : TZezaExportDialog(filter, parent), m_pdf(filter)
{
    setObjectName(QStringLiteral("ZezaPDFExportDialog"));
    chkCompressDocument = new QCheckBox(QStringLiteral("Compress Document"), this);
    chkCompressDocument->setObjectName(QStringLiteral("chkCompressDocument"));
    chkCompressDocument->setChecked(true);
    gbUseCompression = new QGroupBox(this);
    gbUseCompression->setObjectName(QStringLiteral("gbUseCompression"));
    lblCompressionLevel = new QLabel(QStringLiteral("Compression Level"), gbUseCompression);
    lblCompressionLevel->setObjectName(QStringLiteral("lblCompressionLevel"));
    cbCompressionLevel = new QComboBox(gbUseCompression);
    cbCompressionLevel->setObjectName(QStringLiteral("cbCompressionLevel"));
    lblCompressionLevel->setBuddy(cbCompressionLevel);
    auto* layout = new QGridLayout(gbUseCompression);
    layout->addWidget(lblCompressionLevel, 0, 0);
    layout->addWidget(cbCompressionLevel, 0, 1);
    layout->setColumnStretch(1, 1);
    OptionsLayout()->addWidget(chkCompressDocument);
    OptionsLayout()->addWidget(gbUseCompression);

    // FormCreate: the PDF has no GIF pictures.
    Localize();
    // findText gives -1 when the shared list has no such entry, and then nothing is removed.
    const int gif = cbImageFormat->findText(QStringLiteral("GIF"));
    if (gif >= 0)
        cbImageFormat->removeItem(gif);
    cbCompressionLevel->addItem(QStringLiteral("Fastest"), int(cmFastest));
    cbCompressionLevel->addItem(QStringLiteral("Normal"), int(cmNormal));
    cbCompressionLevel->addItem(QStringLiteral("Maximum"), int(cmMaxCompress));
    connect(chkCompressDocument, &QCheckBox::toggled, this, [this] { chkCompressDocumentClick(); });
    // The toggled signal was connected after the box was checked, so this call is what first sets
    // the group's enabled state.
    FormShow();
}

// During base construction a virtual call reaches the base's own version, which is why the
// constructor calls this again once the controls exist.
void TZezaPDFExportDialog::Localize()
{
    TZezaExportDialog::Localize();
    // The base's constructor localizes before this dialog's own controls exist.
    if (!chkCompressDocument)
        return;
    setWindowTitle(QStringLiteral("PDF Export Opzioni"));
    lblCompressionLevel->setText(QStringLiteral("Livello Compressione"));
    chkCompressDocument->setText(QStringLiteral("Comprime Documento"));
    chkCompressDocument->setMinimumWidth(
        chkCompressDocument->fontMetrics().horizontalAdvance(chkCompressDocument->text()) + 20);
}

void TZezaPDFExportDialog::FormShow()
{
    TZezaExportDialog::FormShow();
    if (!cbCompressionLevel)
        return;
    cbCompressionLevel->setCurrentIndex(cbCompressionLevel->findData(int(m_pdf.CompressionMethod)));
    chkCompressDocumentClick();
}

void TZezaPDFExportDialog::chkCompressDocumentClick()
{
    ZezaEnableControls(gbUseCompression, chkCompressDocument->isChecked());
}

void TZezaPDFExportDialog::StoreOptions()
{
    TZezaExportDialog::StoreOptions();
    // FormShow leaves the index at -1 when the filter's method is not in the list; the filter then
    // keeps that method.
    if (cbCompressionLevel->currentIndex() >= 0)
        m_pdf.CompressionMethod = static_cast<TPDFCompressionMethod>(cbCompressionLevel->currentData().toInt());
}

int frShowZezaPDFExportDialog(TZezaPDFExport& filter)
{
    TZezaPDFExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}

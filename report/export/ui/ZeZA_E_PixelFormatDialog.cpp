/*
 * Adds a monochrome switch and a pixel format list to the graphic export dialog. The values live
 * outside it: the dialog holds references to two settings handed to its constructor, FormShow
 * reads them into the controls and StoreOptions writes them back after the base has stored its own
 * options. Those settings must therefore outlive the dialog.
 */
#include "report/export/ui/ZeZA_E_PixelFormatDialog.h"

#include "report/export/core/ZeZA_E_Main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

TZezaPixelFormatExportDialog::TZezaPixelFormatExportDialog(TZezaGraphicExport& filter, const QString& caption,
                                                           bool& monochrome, TPixelFormat& pixelFormat,
                                                           QWidget* parent)
    : TZezaGraphicExportDialog(filter, caption, parent), m_monochrome(monochrome), m_pixelFormat(pixelFormat)
{
    chkMonochrome = new QCheckBox(QStringLiteral("Monochrome"), this);
    chkMonochrome->setObjectName(QStringLiteral("chkMonochrome"));
    FitCheckBox(chkMonochrome);
    lblPixelFormat = new QLabel(QStringLiteral("PixelFormat"), this);
    lblPixelFormat->setObjectName(QStringLiteral("lblPixelFormat"));
    cbPixelFormat = new QComboBox(this);
    cbPixelFormat->setObjectName(QStringLiteral("cbPixelFormat"));
    lblPixelFormat->setBuddy(cbPixelFormat);
    FillPixelFormats(cbPixelFormat);
    // Widgets given the same grid cell overlap, so rows 0 and 12 have to be ones the base leaves
    // free.
    Grid()->addWidget(chkMonochrome, 0, 0, 1, 2);
    Grid()->addWidget(lblPixelFormat, 12, 0);
    Grid()->addWidget(cbPixelFormat, 12, 1);
}

void TZezaPixelFormatExportDialog::FormShow()
{
    TZezaGraphicExportDialog::FormShow();
    chkMonochrome->setChecked(m_monochrome);
    // The format is looked up by item data, so the list's items must carry their values as int.
    cbPixelFormat->setCurrentIndex(cbPixelFormat->findData(int(m_pixelFormat)));
}

void TZezaPixelFormatExportDialog::StoreOptions()
{
    TZezaGraphicExportDialog::StoreOptions();
    m_monochrome = chkMonochrome->isChecked();
    m_pixelFormat = static_cast<TPixelFormat>(cbPixelFormat->currentData().toInt());
}

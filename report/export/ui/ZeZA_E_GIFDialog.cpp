#include "report/export/ui/ZeZA_E_GIFDialog.h"

#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_GIF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

TZezaGIFExportDialog::TZezaGIFExportDialog(TZezaGIFExport& filter, QWidget* parent)
    : TZezaGraphicExportDialog(filter, QStringLiteral("GIF Export Options"), parent), m_gif(filter)
{
    setObjectName(QStringLiteral("ZezaGIFExportDialog"));
    chkMonochrome = new QCheckBox(QStringLiteral("Monochrome"), this);
    chkMonochrome->setObjectName(QStringLiteral("chkMonochrome"));
    FitCheckBox(chkMonochrome);
    lblPixelFormat = new QLabel(QStringLiteral("PixelFormat"), this);
    lblPixelFormat->setObjectName(QStringLiteral("lblPixelFormat"));
    cbPixelFormat = new QComboBox(this);
    cbPixelFormat->setObjectName(QStringLiteral("cbPixelFormat"));
    lblPixelFormat->setBuddy(cbPixelFormat);
    FillPixelFormats(cbPixelFormat);
    Grid()->addWidget(chkMonochrome, 0, 0, 1, 2);
    Grid()->addWidget(lblPixelFormat, 12, 0);
    Grid()->addWidget(cbPixelFormat, 12, 1);
}

void TZezaGIFExportDialog::FormShow()
{
    TZezaGraphicExportDialog::FormShow();
    chkMonochrome->setChecked(m_gif.Monochrome);
    cbPixelFormat->setCurrentIndex(cbPixelFormat->findData(int(m_gif.PixelFormat)));
}

void TZezaGIFExportDialog::StoreOptions()
{
    TZezaGraphicExportDialog::StoreOptions();
    m_gif.Monochrome = chkMonochrome->isChecked();
    m_gif.PixelFormat = static_cast<TPixelFormat>(cbPixelFormat->currentData().toInt());
}

int frShowZezaGIFExportDialog(TZezaGIFExport& filter)
{
    TZezaGIFExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}

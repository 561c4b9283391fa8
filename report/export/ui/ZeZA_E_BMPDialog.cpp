#include "report/export/ui/ZeZA_E_BMPDialog.h"

#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_BMP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

TZezaBMPExportDialog::TZezaBMPExportDialog(TZezaBMPExport& filter, QWidget* parent)
    : TZezaGraphicExportDialog(filter, QStringLiteral("BMP Export Options"), parent), m_bmp(filter)
{
    setObjectName(QStringLiteral("ZezaBMPExportDialog"));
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

void TZezaBMPExportDialog::FormShow()
{
    TZezaGraphicExportDialog::FormShow();
    chkMonochrome->setChecked(m_bmp.Monochrome);
    cbPixelFormat->setCurrentIndex(cbPixelFormat->findData(int(m_bmp.PixelFormat)));
}

void TZezaBMPExportDialog::StoreOptions()
{
    TZezaGraphicExportDialog::StoreOptions();
    m_bmp.Monochrome = chkMonochrome->isChecked();
    m_bmp.PixelFormat = static_cast<TPixelFormat>(cbPixelFormat->currentData().toInt());
}

int frShowZezaBMPExportDialog(TZezaBMPExport& filter)
{
    TZezaBMPExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}

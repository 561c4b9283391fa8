/*
 * Adds the JPEG settings to the picture exports' dialog. FormShow copies them from the filter into
 * the controls; on OK, CheckOptions tests the quality and StoreOptions writes everything back,
 * each after the base has done its own part. The key filter keeps most wrong input out of the
 * quality field, and the check catches the rest.
 */
#include "report/export/ui/ZeZA_E_JPEGDialog.h"

#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_JPEG.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

TZezaJPEGExportDialog::TZezaJPEGExportDialog(TZezaJPEGExport& filter, QWidget* parent)
    : TZezaGraphicExportDialog(filter, QStringLiteral("JPEG Export Options"), parent), m_jpeg(filter)
{
    setObjectName(QStringLiteral("ZezaJPEGExportDialog"));
    chkGrayscale = new QCheckBox(QStringLiteral("GrayScale"), this);
    chkGrayscale->setObjectName(QStringLiteral("chkGrayscale"));
    chkProgressiveEncoding = new QCheckBox(QStringLiteral("Progressive Encoding"), this);
    chkProgressiveEncoding->setObjectName(QStringLiteral("chkProgressiveEncoding"));
    lblQuality = new QLabel(QStringLiteral("Quality"), this);
    lblQuality->setObjectName(QStringLiteral("lblQuality"));
    edQuality = new QLineEdit(this);
    edQuality->setObjectName(QStringLiteral("edQuality"));
    lblQuality->setBuddy(edQuality);
    lblRange = new QLabel(QStringLiteral("(1 = Max.Compression, 100 = Best Quality)"), this);
    lblRange->setObjectName(QStringLiteral("lblRange"));
    lblPixelFormat = new QLabel(QStringLiteral("PixelFormat"), this);
    lblPixelFormat->setObjectName(QStringLiteral("lblPixelFormat"));
    cbPixelFormat = new QComboBox(this);
    cbPixelFormat->setObjectName(QStringLiteral("cbPixelFormat"));
    lblPixelFormat->setBuddy(cbPixelFormat);
    FillPixelFormats(cbPixelFormat);
    FitCheckBox(chkGrayscale);
    FitCheckBox(chkProgressiveEncoding);
    // Only rows 0 to 3 and 12 are used here; rows 4 to 11 are left alone because the grid is
    // shared with the base, which has the scales in it.
    Grid()->addWidget(chkGrayscale, 0, 0, 1, 2);
    Grid()->addWidget(chkProgressiveEncoding, 1, 0, 1, 2);
    Grid()->addWidget(lblQuality, 2, 0);
    Grid()->addWidget(edQuality, 2, 1);
    Grid()->addWidget(lblRange, 3, 0, 1, 2);
    Grid()->addWidget(lblPixelFormat, 12, 0);
    Grid()->addWidget(cbPixelFormat, 12, 1);
    // Sends the field's key presses through eventFilter below before the edit sees them.
    edQuality->installEventFilter(this);
}

void TZezaJPEGExportDialog::FormShow()
{
    TZezaGraphicExportDialog::FormShow();
    chkGrayscale->setChecked(m_jpeg.Grayscale);
    chkProgressiveEncoding->setChecked(m_jpeg.ProgressiveEncoding);
    edQuality->setText(QString::number(m_jpeg.Quality));
    // Selected by the stored value rather than by position, matching the currentData read in
    // StoreOptions.
    cbPixelFormat->setCurrentIndex(cbPixelFormat->findData(int(m_jpeg.PixelFormat)));
}

bool TZezaJPEGExportDialog::CheckOptions()
{
    // The base has already told the user when it fails, so returning at once keeps it to one
    // message for each OK.
    if (!TZezaGraphicExportDialog::CheckOptions())
        return false;
    bool ok = false;
    // Only the ok flag matters here. Empty text or a number too large for an int fails, while 250
    // passes and is limited when stored.
    edQuality->text().trimmed().toInt(&ok);
    if (!ok) {
        ConversionError(edQuality, "integer");
        return false;
    }
    return true;
}

void TZezaJPEGExportDialog::StoreOptions()
{
    TZezaGraphicExportDialog::StoreOptions();
    m_jpeg.Grayscale = chkGrayscale->isChecked();
    m_jpeg.ProgressiveEncoding = chkProgressiveEncoding->isChecked();
    // Relies on CheckOptions having passed. The range is applied silently: 250 is stored as 100
    // and 0 as 1.
    m_jpeg.Quality = std::clamp(edQuality->text().trimmed().toInt(), 1, 100);
    m_jpeg.PixelFormat = static_cast<TPixelFormat>(cbPixelFormat->currentData().toInt());
}

bool TZezaJPEGExportDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The quality takes digits and backspace only; moving and leaving the field stay as they are.
    if (watched == edQuality && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Backspace and Ctrl combinations give control characters, and arrow keys give no text, so
        // they pass. Pasted text is therefore not filtered here, which is why CheckOptions still
        // parses the field.
        if (!text.isEmpty() && text.at(0).isPrint() && (text.at(0) < u'0' || text.at(0) > u'9'))
            return true;
    }
    return TZezaGraphicExportDialog::eventFilter(watched, event);
}

int frShowZezaJPEGExportDialog(TZezaJPEGExport& filter)
{
    TZezaJPEGExportDialog dialog(filter);
    return ModalRuns::Run(&dialog);
}

/*
 * The common part of the picture exports' options dialogs: the two scales, the OK and cancel
 * buttons, and helpers for check boxes, pixel formats and error messages. Showing the dialog loads
 * the fields from the filter through FormShow. OK runs CheckOptions first and then StoreOptions,
 * so the filter is written only after the check has passed. Cancel closes without touching the
 * filter.
 */
#include "report/export/ui/ZeZA_E_GraphicDialog.h"

#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_Graphic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TZezaGraphicExportDialog::TZezaGraphicExportDialog(TZezaGraphicExport& filter, const QString& caption,
                                                   QWidget* parent)
    : QDialog(parent), Filter(filter)
{
    setWindowTitle(caption);
    lblScaleX = new QLabel(QStringLiteral("Scale X"), this);
    lblScaleX->setObjectName(QStringLiteral("lblScaleX"));
    edScaleX = new QLineEdit(this);
    edScaleX->setObjectName(QStringLiteral("edScaleX"));
    lblScaleX->setBuddy(edScaleX);
    lblScaleY = new QLabel(QStringLiteral("Scale Y"), this);
    lblScaleY->setObjectName(QStringLiteral("lblScaleY"));
    edScaleY = new QLineEdit(this);
    edScaleY->setObjectName(QStringLiteral("edScaleY"));
    lblScaleY->setBuddy(edScaleY);
    lblVuduzera = new QLabel(QStringLiteral("Vuduzera"), this);
    lblVuduzera->setObjectName(QStringLiteral("lblVuduzera"));
    // A hidden widget takes no room in the button row.
    lblVuduzera->hide();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Annulla"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    m_grid = new QGridLayout;
    // The scales sit in rows 10 and 11, which leaves rows 0 to 9 free for controls above them.
    m_grid->addWidget(lblScaleX, 10, 0);
    m_grid->addWidget(edScaleX, 10, 1);
    m_grid->addWidget(lblScaleY, 11, 0);
    m_grid->addWidget(edScaleY, 11, 1);
    m_grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblVuduzera);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(m_grid);
    top->addStretch(1);
    top->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
}

void TZezaGraphicExportDialog::showEvent(QShowEvent* event)
{
    // Loaded before the base class handles the event, so the values are there when the dialog
    // appears. Each further show event loads them again and replaces text that was not stored.
    FormShow();
    QDialog::showEvent(event);
}

void TZezaGraphicExportDialog::FormShow()
{
    edScaleX->setText(FloatToStr(Filter.ScaleX));
    edScaleY->setText(FloatToStr(Filter.ScaleY));
}

bool TZezaGraphicExportDialog::CheckOptions()
{
    double value = 0;
    // Stops at the first field that is not a number, X before Y, so one message appears at a time.
    // The parsed value is dropped; StoreOptions parses the text again.
    for (QLineEdit* edit : {edScaleX, edScaleY}) {
        if (!TryStrToFloat(edit->text(), value)) {
            ConversionError(edit, "floating point");
            return false;
        }
    }
    return true;
}

void TZezaGraphicExportDialog::StoreOptions()
{
    // Relies on CheckOptions having accepted both texts just before.
    Filter.ScaleX = StrToFloat(edScaleX->text());
    Filter.ScaleY = StrToFloat(edScaleY->text());
}

void TZezaGraphicExportDialog::btnOKClick()
{
    // Leaving here keeps the dialog open and the filter unchanged, so the entry can be corrected.
    if (!CheckOptions())
        return;
    StoreOptions();
    setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
    done(MessageBoxes::mrOk);
}

void TZezaGraphicExportDialog::FitCheckBox(QCheckBox* box)
{
    // The caption's width in the box's own font plus 20 pixels, so the layout cannot squeeze the
    // text. It has to be called again if the caption or font changes.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(box->text()) + 20);
}

void TZezaGraphicExportDialog::FillPixelFormats(QComboBox* combo)
{
    static const char* const names[] = {"Device", "1 bit", "4 bit", "8 bit", "15 bit",
                                        "16 bit", "24 bit", "32 bit", "Custom"};
    // Each item also carries its index as data, so "24 bit" holds 6. The order of the names
    // therefore fixes the stored numbers, and the count must match the array.
    for (int i = 0; i < 9; ++i)
        combo->addItem(QString::fromLatin1(names[i]), i);
}

void TZezaGraphicExportDialog::ConversionError(QLineEdit* edit, const char* kind)
{
    MessageBoxes::Request request;
    request.caption = QCoreApplication::applicationName();
    // Both values go into one arg() call, so a "%2" typed by the user is shown as it is and not
    // replaced. Typing abc gives: 'abc' is not a valid floating point value.
    request.text = QStringLiteral("'%1' is not a valid %2 value").arg(edit->text(), QLatin1String(kind));
    request.icon = MessageBoxes::Icon::Error;
    request.buttons = {MessageBoxes::mrOk};
    request.parent = this;
    MessageBoxes::Show(request);
    // Puts the user back in the field that was refused.
    edit->setFocus();
}

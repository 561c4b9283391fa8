/*
 * Edits a copy of the barcode object's fields in a modal dialog and writes them back only after
 * OK. frEditBarCode builds the form, Fill loads the view into the widgets, bOkClick tries to
 * encode the code, and Store copies the widgets into the view between the designer's two change
 * calls. The symbology combo's index doubles as the barcode type value, so its order must follow
 * TfrBarcodeType. Zoom is the one reader of the zoom text, shared by Store and the two step
 * buttons.
 */
#include "report/objects/ui/FR_BarCodeForm.h"

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/frBarcod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString S(int id) { return frLoadEngineString(id); }
}  // namespace

TfrBarCodeForm::TfrBarCodeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frBarCodeForm"));
    setWindowTitle(S(53650));

    auto* codeLabel = new QLabel(S(53651), this);
    M1 = new QLineEdit(this);
    M1->setObjectName(QStringLiteral("M1"));
    codeLabel->setBuddy(M1);
    M1Button = new QToolButton(this);
    M1Button->setObjectName(QStringLiteral("M1Button"));
    M1Button->setText(QStringLiteral("..."));
    M1Button->setToolTip(S(53656));
    // Without a focus policy the button leaves the keyboard focus in the code box when it is
    // clicked.
    M1Button->setFocusPolicy(Qt::NoFocus);
    connect(M1Button, &QToolButton::clicked, this, [this] { ExprBtnClick(); });

    auto* typeLabel = new QLabel(S(53652), this);
    // Items are added in type order and read back by index, so sorting or filtering this list
    // would store the wrong symbology.
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    typeLabel->setBuddy(cbType);
    // FormCreate: the 23 symbologies, the first selected.
    for (int i = 0; i < frBarcodeTypeCount; ++i)
        cbType->addItem(TfrBarcode::DisplayName(i));
    cbType->setCurrentIndex(0);

    auto* zoomLabel = new QLabel(S(53659), this);
    eZoom = new QLineEdit(this);
    eZoom->setObjectName(QStringLiteral("eZoom"));
    zoomLabel->setBuddy(eZoom);
    frSpeedButton1 = new QToolButton(this);
    frSpeedButton1->setObjectName(QStringLiteral("frSpeedButton1"));
    frSpeedButton1->setText(QStringLiteral("+"));
    frSpeedButton2 = new QToolButton(this);
    frSpeedButton2->setObjectName(QStringLiteral("frSpeedButton2"));
    frSpeedButton2->setText(QStringLiteral("-"));
    connect(frSpeedButton1, &QToolButton::clicked, this, [this] { frSpeedButton1Click(); });
    connect(frSpeedButton2, &QToolButton::clicked, this, [this] { frSpeedButton2Click(); });

    auto* options = new QGroupBox(S(53653), this);
    ckCheckSum = new QCheckBox(S(53654), options);
    ckCheckSum->setObjectName(QStringLiteral("ckCheckSum"));
    ckViewText = new QCheckBox(S(53655), options);
    ckViewText->setObjectName(QStringLiteral("ckViewText"));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(ckCheckSum);
    optionsLayout->addWidget(ckViewText);

    // Radio buttons with the same parent exclude each other, so this group box is what makes the
    // four angles one choice.
    auto* rotation = new QGroupBox(S(53658), this);
    RB1 = new QRadioButton(QStringLiteral("0°"), rotation);
    RB2 = new QRadioButton(QStringLiteral("90°"), rotation);
    RB3 = new QRadioButton(QStringLiteral("180°"), rotation);
    RB4 = new QRadioButton(QStringLiteral("270°"), rotation);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2->setObjectName(QStringLiteral("RB2"));
    RB3->setObjectName(QStringLiteral("RB3"));
    RB4->setObjectName(QStringLiteral("RB4"));
    RB1->setChecked(true);
    auto* rotationLayout = new QVBoxLayout(rotation);
    for (QRadioButton* rb : {RB1, RB2, RB3, RB4})
        rotationLayout->addWidget(rb);

    bOk = new QPushButton(S(55000), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bCancel = new QPushButton(S(55001), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(codeLabel, 0, 0);
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(0);
    codeRow->addWidget(M1, 1);
    codeRow->addWidget(M1Button);
    grid->addLayout(codeRow, 0, 1, 1, 3);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(cbType, 1, 1, 1, 3);
    grid->addWidget(zoomLabel, 2, 0);
    grid->addWidget(eZoom, 2, 1);
    grid->addWidget(frSpeedButton1, 2, 2);
    grid->addWidget(frSpeedButton2, 2, 3);
    auto* groups = new QHBoxLayout;
    groups->addWidget(options, 1);
    groups->addWidget(rotation);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(groups);
    main->addLayout(buttons);
}

// Runs at each show, after the base class has done its own work, so typing goes straight into the
// code.
void TfrBarCodeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    M1->setFocus();
}

void TfrBarCodeForm::Fill(const TfrBarCodeView& view)
{
    // Only the first memo line is shown, and Store replaces the whole memo with this one line.
    M1->setText(view.Memo.isEmpty() ? QString() : view.Memo.first());
    // A type beyond the last symbology shows as the first one, and OK then stores 0 in its place.
    cbType->setCurrentIndex(view.BarType < frBarcodeTypeCount ? view.BarType : 0);
    ckCheckSum->setChecked(view.CheckSum);
    ckViewText->setChecked(view.ShowText);
    eZoom->setText(FloatToStr(view.Zoom));
    // Rounding lets 89.6 select 90°. A NaN or infinite angle becomes 0 first, because lround has
    // no defined result for it.
    const int angle = std::isfinite(view.Angle) ? static_cast<int>(std::lround(view.Angle)) : 0;
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so checking RB1 is
    // what clears an earlier choice. An angle such as 45 matches none of the next three tests and
    // leaves 0° selected.
    RB1->setChecked(true);
    RB2->setChecked(angle == 90);
    RB3->setChecked(angle == 180);
    RB4->setChecked(angle == 270);
}

// Gives a finite zoom above 0 whatever was typed: "abc", "0" and "-2" all yield 1, while "3"
// yields 3.
double TfrBarCodeForm::Zoom() const
{
    const double z = StrToFloatDef(eZoom->text(), 1);
    return std::isfinite(z) && z > 0 ? z : 1;
}

void TfrBarCodeForm::Store(TfrBarCodeView& view) const
{
    view.Memo = QStringList{M1->text()};
    view.Zoom = Zoom();
    view.CheckSum = ckCheckSum->isChecked();
    view.ShowText = ckViewText->isChecked();
    // The combo reports -1 when nothing is selected; without the lower bound the cast to quint8
    // would turn that into 255.
    view.BarType = static_cast<quint8>(std::max(0, cbType->currentIndex()));
    view.Angle = RB2->isChecked() ? 90 : RB3->isChecked() ? 180 : RB4->isChecked() ? 270 : 0;
}

// The chosen expression replaces the whole code text. Without a designer, or with an empty result,
// the text stays as it was.
void TfrBarCodeForm::ExprBtnClick()
{
    if (!frDesigner)
        return;
    const QString expression = frDesigner->InsertExpression();
    if (!expression.isEmpty())
        M1->setText(expression);
}

void TfrBarCodeForm::bOkClick()
{
    // Text that begins with "[" is taken as an expression and skips the trial, since its value is
    // not known while editing.
    if (!M1->text().startsWith(u'[')) {
        // The code is tried on a small bitmap: what the generator refuses is refused here.
        try {
            // The generator may pad or extend its own text while encoding, but this one is local,
            // so M1 keeps what the user typed.
            TfrBarcode barcode;
            barcode.SetText(M1->text());
            barcode.SetChecksum(ckCheckSum->isChecked());
            barcode.SetTyp(cbType->currentIndex());
            // The bitmap's size does not matter, as drawing outside it is clipped and only the
            // exception counts. It is declared before the canvas that paints on it, so it is
            // destroyed after it.
            QImage probe(16, 16, QImage::Format_RGB32);
            probe.fill(Qt::white);
            TCanvas canvas(&probe);
            barcode.DrawBarcode(canvas);
        } catch (const Exception&) {
            // After the message the handler returns without closing, so the user can correct the
            // code or pick another symbology.
            MessageBoxes::Request request;
            request.caption = S(55206);
            request.text = S(55339);
            request.icon = MessageBoxes::Icon::Error;
            request.buttons = {MessageBoxes::mrOk};
            request.parent = this;
            MessageBoxes::Show(request);
            return;
        }
    }
    // The result is recorded before done closes the dialog; frEditBarCode stores the fields only
    // when the run returns mrOk.
    setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
    done(QDialog::Accepted);
}

// Unreadable text counts as 1, so "abc" becomes 2.
void TfrBarCodeForm::frSpeedButton1Click() { eZoom->setText(FloatToStr(Zoom() + 1)); }

// A step that would reach 0 or less gives 1 instead: 3 becomes 2, 1 stays 1, and 0.5 goes up to 1.
void TfrBarCodeForm::frSpeedButton2Click()
{
    const double z = Zoom() - 1;
    eZoom->setText(FloatToStr(z > 0 ? z : 1));
}

bool frEditBarCode(TfrBarCodeView& view)
{
    TfrBarCodeForm form;
    form.Fill(view);
    if (ModalRuns::Run(&form) != MessageBoxes::mrOk)
        return false;
    // The change is announced before Store touches the view and closed after it, so the designer
    // can see both states. Cancel has already returned and announces nothing.
    if (frDesigner)
        frDesigner->BeforeChange();
    form.Store(view);
    if (frDesigner)
        frDesigner->AfterChange();
    return true;
}

/*
 * Builds the text export's options dialog and runs it for a filter. frShowTXTExportForm calls Fill
 * to load the controls, runs the dialog modally and calls Store only after OK. CB3Click keeps the
 * CB4 box enabled only while CB3 is checked, both when the user toggles it and after Fill.
 * frScaleOf, which turns typed text into a scale, also serves the CSV dialog.
 */
#include "report/export/ui/FR_E_TXTForm.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_Utils.h"
#include "report/export/core/FR_E_TXT.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString TxtS(int id) { return frLoadEngineString(id); }

// The parent owns the box. The object name is set so that the control can be found by name, and
// the caption is an engine string number.
QCheckBox* Check(QWidget* parent, const char* name, int caption)
{
    auto* box = new QCheckBox(TxtS(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
}  // namespace

double frScaleOf(const QString& text)
{
    // The parser reports bad text by throwing; catching it here means that a mistyped scale such
    // as "abc" gives 1.0 and Store still goes on to the remaining options.
    try {
        return frParseFloat(text);
    } catch (const Exception&) {
        return 1.0;
    }
}

TfrTXTExportForm::TfrTXTExportForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frTXTExportForm"));
    setWindowTitle(TxtS(54800));
    CB1 = Check(this, "CB1", 54801);
    CB2 = Check(this, "CB2", 54802);
    CB3 = Check(this, "CB3", 54803);
    CB4 = Check(this, "CB4", 54804);
    CB5 = Check(this, "CB5", 54805);
    Label1 = new QLabel(TxtS(54806), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    auto* x = new QLabel(QStringLiteral("X"), this);
    auto* y = new QLabel(QStringLiteral("Y"), this);
    Button1 = new QPushButton(TxtS(55000), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(TxtS(55001), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* options = new QVBoxLayout;
    options->addWidget(CB1);
    options->addWidget(CB2);
    options->addWidget(CB3);
    auto* indented = new QHBoxLayout;
    // The indent shows that CB4 depends on the box above it.
    indented->addSpacing(18);
    indented->addWidget(CB4);
    options->addLayout(indented);
    options->addWidget(CB5);
    auto* scales = new QGridLayout;
    scales->addWidget(Label1, 0, 0, 1, 4);
    scales->addWidget(x, 1, 0);
    scales->addWidget(E1, 1, 1);
    scales->addWidget(y, 1, 2);
    scales->addWidget(E2, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(options);
    top->addSpacing(6);
    top->addLayout(scales);
    top->addStretch(1);
    top->addLayout(buttons);

    // toggled is sent for changes made by code as well as by the user, which clicked would not be.
    connect(CB3, &QCheckBox::toggled, this, [this] { CB3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Set before done(), so the result can be read as soon as the dialog reports its end.
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        done(MessageBoxes::mrOk);
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
}

// Disabling leaves the check mark of CB4 alone, so the choice returns when CB3 is checked again.
void TfrTXTExportForm::CB3Click() { CB4->setEnabled(CB3->isChecked()); }

void TfrTXTExportForm::Fill(const TfrTextExport& filter)
{
    CB1->setChecked(filter.KillEmptyLines);
    CB2->setChecked(filter.ConvertToOEM);
    CB3->setChecked(filter.ExportFrames);
    CB4->setChecked(filter.UsePseudographic);
    CB5->setChecked(filter.PageBreaks);
    E1->setText(FloatToStr(filter.ScaleX));
    E2->setText(FloatToStr(filter.ScaleY));
    // A new box is unchecked, and setChecked(false) on it sends no toggled signal. Without this
    // call CB4 would stay enabled when the filter has ExportFrames off.
    CB3Click();
}

void TfrTXTExportForm::Store(TfrTextExport& filter) const
{
    filter.ScaleX = frScaleOf(E1->text());
    filter.ScaleY = frScaleOf(E2->text());
    filter.KillEmptyLines = CB1->isChecked();
    filter.ConvertToOEM = CB2->isChecked();
    filter.ExportFrames = CB3->isChecked();
    // Taken from the box even while it is disabled, so the setting is remembered when ExportFrames
    // is off.
    filter.UsePseudographic = CB4->isChecked();
    filter.PageBreaks = CB5->isChecked();
}

int frShowTXTExportForm(TfrTextExport& filter)
{
    // The form ends with this call; the filter is changed by Store alone, and only for OK.
    TfrTXTExportForm form;
    form.Fill(filter);
    const int result = ModalRuns::Run(&form);
    if (result == MessageBoxes::mrOk)
        form.Store(filter);
    return result;
}

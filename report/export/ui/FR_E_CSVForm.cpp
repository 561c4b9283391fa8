/*
 * Builds the CSV options dialog in code, with captions fetched by number from the engine's
 * strings. frShowCSVExportForm drives it: Fill copies the filter's options into the controls, the
 * dialog runs modally, and Store copies them back after OK. Between Fill and Store the edits live
 * in the controls alone. The scales are read by frScaleOf, which the text export's dialog defines.
 */
#include "report/export/ui/FR_E_CSVForm.h"

#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/ui/FR_E_TXTForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString S(int id) { return frLoadEngineString(id); }
}  // namespace

TfrCSVExportForm::TfrCSVExportForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frCSVExportForm"));
    setWindowTitle(S(54810));
    CB1 = new QCheckBox(S(54801), this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB2 = new QCheckBox(S(54802), this);
    CB2->setObjectName(QStringLiteral("CB2"));
    Label1 = new QLabel(S(54806), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    Label2 = new QLabel(S(54811), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    E3 = new QLineEdit(this);
    E3->setObjectName(QStringLiteral("E3"));
    // With a buddy, a shortcut letter in the label's caption moves the focus to the edit field.
    Label2->setBuddy(E3);
    Button1 = new QPushButton(S(55000), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(S(55001), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("X"), this), 1, 0);
    grid->addWidget(E1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y"), this), 1, 2);
    grid->addWidget(E2, 1, 3);
    grid->addWidget(Label2, 2, 0, 1, 3);
    grid->addWidget(E3, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    // Created on the dialog itself, so it becomes the dialog's layout; the grid and the button row
    // pass to it when added.
    auto* top = new QVBoxLayout(this);
    top->addWidget(CB1);
    top->addWidget(CB2);
    top->addSpacing(6);
    top->addLayout(grid);
    top->addStretch(1);
    top->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] {
        // The result is set before done(), so it is already in place when the dialog reports that
        // it has finished.
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        done(MessageBoxes::mrOk);
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
}

void TfrCSVExportForm::Fill(const TfrCSVExport& filter)
{
    CB1->setChecked(filter.KillEmptyLines);
    CB2->setChecked(filter.ConvertToOEM);
    E1->setText(FloatToStr(filter.ScaleX));
    E2->setText(FloatToStr(filter.ScaleY));
    // The delimiter is a single character, shown as a text of length one.
    E3->setText(QString(filter.Delimiter));
}

void TfrCSVExportForm::Store(TfrCSVExport& filter) const
{
    // A scale that cannot be read becomes 1 and does not keep the dialog open.
    filter.ScaleX = frScaleOf(E1->text());
    filter.ScaleY = frScaleOf(E2->text());
    filter.KillEmptyLines = CB1->isChecked();
    filter.ConvertToOEM = CB2->isChecked();
    // Only the first character counts: ";x" stores ";". The test also keeps at(0) from reading an
    // empty text.
    if (!E3->text().isEmpty())
        filter.Delimiter = E3->text().at(0);
}

int frShowCSVExportForm(TfrCSVExport& filter)
{
    // The form lives only for this call, so the options have to be copied out before it returns;
    // any result but OK leaves the filter as it was.
    TfrCSVExportForm form;
    form.Fill(filter);
    const int result = ModalRuns::Run(&form);
    if (result == MessageBoxes::mrOk)
        form.Store(filter);
    return result;
}

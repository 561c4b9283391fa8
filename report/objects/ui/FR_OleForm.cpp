/*
 * Shows what an OLE object holds and writes the form's copy back when the user closes with
 * Button4. The copy is taken by Fill, which must run before the dialog is shown because it also
 * sets the captions.
 */
#include "report/objects/ui/FR_OleForm.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassStrings.h"
#include "report/objects/core/FR_OLE.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrOleForm::TfrOleForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frOleForm"));
    auto* layout = new QVBoxLayout(this);
    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setMinimumSize(260, 60);
    Info->setAlignment(Qt::AlignCenter);
    layout->addWidget(Info);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button4 = new QPushButton(this);
    Button4->setObjectName(QStringLiteral("Button4"));
    // No OLE here: no insert-object dialog, no verbs to perform.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button4);
    layout->addLayout(buttons);
    // This button is the one path in the form that reports mrOk; frEditOle treats other endings as
    // no change.
    connect(Button4, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        done(MessageBoxes::mrOk);
    });
}

void TfrOleForm::Fill(const TfrOLEView& view)
{
    setWindowTitle(frLoadEngineString(53550));
    Button1->setText(frLoadEngineString(53551));
    Button2->setText(frLoadEngineString(53552));
    Button4->setText(frLoadEngineString(53553));
    Data = view.OleData;
    Present = view.Present;
    // Shows the size of the data, for example "[OLE] 2048 byte", or the bare tag when no object is
    // present.
    Info->setText(Present ? QStringLiteral("[OLE] %1 byte").arg(Data.size()) : QStringLiteral("[OLE]"));
}

bool frEditOle(TfrOLEView& view)
{
    TfrOleForm form;
    form.Fill(view);
    if (ModalRuns::Run(&form) != MessageBoxes::mrOk)
        return false;
    // The designer must hear of the change before the view is touched and again once both fields
    // are written. The editor also works without a designer.
    if (frDesigner)
        frDesigner->BeforeChange();
    view.OleData = form.Data;
    view.Present = form.Present;
    if (frDesigner)
        frDesigner->AfterChange();
    return true;
}

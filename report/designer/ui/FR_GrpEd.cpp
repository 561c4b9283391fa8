/*
 * Edits a group header's condition in a modal box: the band's FormatText is copied into Edit1 and
 * goes back only when the run ends with OK.
 */
#include "report/designer/ui/FR_GrpEd.h"

#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

TfrGroupEditorForm::TfrGroupEditorForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frGroupEditorForm"));
    setWindowTitle(frDsgText(53490));
    auto* box = new QGroupBox(frDsgText(53491), this);
    Edit1 = new QLineEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1Btn = frAddEditButton(Edit1, frDsgText(53492), [this] {
        // Without a designer, or with an empty result from it, the condition already typed stays.
        const QString text = frDesigner ? frDesigner->InsertExpression() : QString();
        if (!text.isEmpty())
            Edit1->setText(text);
    });
    (new QVBoxLayout(box))->addWidget(Edit1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(ButtonRow());
    resize(340, 120);
}

int TfrGroupEditorForm::EditGroup(TfrView* view)
{
    auto* band = dynamic_cast<TfrBandView*>(view);
    // A null view or one that is not a band ends as Cancel without showing the dialog.
    if (!band)
        return MessageBoxes::mrCancel;
    Edit1->setText(band->FormatText);
    const int result = Run();
    if (result == MessageBoxes::mrOk) {
        // Comes before the write so that the step is taken with the old condition.
        if (frDesigner)
            frDesigner->BeforeChange();
        band->FormatText = Edit1->text();
    }
    return result;
}

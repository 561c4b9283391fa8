/*
 * Edits the Tag text of one view in a single-line dialog; the view changes only when the dialog
 * ends with OK.
 */
#include "report/designer/ui/FR_AttrE.h"

#include "platform/MessageBox.h"
#include "report/designer/ui/FR_Expr.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassView.h"

#include <QLineEdit>
#include <QVBoxLayout>

TfrAttrEditorForm::TfrAttrEditorForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frAttrEditorForm"));
    setWindowTitle(frDsgText(53740));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1Btn = frAddEditButton(Edit1, frDsgText(53575), [this] {
        QString text;
        if (frRunExpressionBuilder(this, text))
            Edit1->insert(text);
    });
    auto* main = new QVBoxLayout(this);
    main->addWidget(Edit1);
    main->addLayout(ButtonRow());
    resize(320, 90);
}

// A null view gives mrCancel without showing the dialog.
int TfrAttrEditorForm::EditTag(TfrView* view)
{
    if (!view)
        return MessageBoxes::mrCancel;
    Edit1->setText(view->Tag);
    const int result = Run();
    if (result == MessageBoxes::mrOk) {
        // The designer, if there is one, is told while the view still holds its old tag.
        if (frDesigner)
            frDesigner->BeforeChange();
        view->Tag = Edit1->text();
    }
    return result;
}

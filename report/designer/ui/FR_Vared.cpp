/*
 * Edits a variable list as plain text in a dialog.
 */
#include "report/designer/ui/FR_Vared.h"

#include "platform/MessageBox.h"
#include "report/designer/core/FR_DictCore.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrVaredForm::TfrVaredForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frVaredForm"));
    setWindowTitle(frDsgText(53360));
    auto* label = new QLabel(frDsgText(53361), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    label->setBuddy(Memo1);
    // Enter has to start a new line in the text, so OK is not the default button.
    OkBtn->setDefault(false);
    auto* main = new QVBoxLayout(this);
    main->addWidget(label);
    main->addWidget(Memo1, 1);
    main->addLayout(ButtonRow());
    resize(300, 340);
}

// The list is turned into text before the run and rebuilt from the edited text only on OK; any
// other result leaves it untouched.
int TfrVaredForm::Edit(TfrVariables& list)
{
    Memo1->setPlainText(frVariablesText(list));
    const int result = Run();
    if (result == MessageBoxes::mrOk)
        frSetVariablesText(list, Memo1->toPlainText());
    return result;
}

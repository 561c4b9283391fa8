/*
 * Asks for up to three arguments of a function and turns its name into a call. The caller fills
 * FuncLabel and FunctionCall before ShowModal, which enables the edits on offer, runs the dialog
 * and rebuilds FunctionCall from them.
 */
#include "report/designer/ui/FR_Arg.h"

#include "report/designer/core/FR_ExprCore.h"
#include "report/designer/ui/FR_Expr.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrFuncArgForm::TfrFuncArgForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frFuncArgForm"));
    setWindowTitle(frDsgText(53730));
    FuncLabel = new QLabel(this);
    FuncLabel->setObjectName(QStringLiteral("FuncLabel"));
    DescrLabel = new QLabel(this);
    DescrLabel->setObjectName(QStringLiteral("DescrLabel"));
    DescrLabel->setWordWrap(true);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        Labels[i] = new QLabel(frDsgText(53731) + QStringLiteral(" &%1").arg(i + 1), this);
        Labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        ArgEdits[i] = new QLineEdit(this);
        ArgEdits[i]->setObjectName(QStringLiteral("ArgEdit%1").arg(i + 1));
        // The buddy makes the digit after the ampersand a shortcut to the edit.
        Labels[i]->setBuddy(ArgEdits[i]);
        // Each button's lambda copies its own edit pointer, as the loop index is gone by the time
        // it runs.
        QLineEdit* edit = ArgEdits[i];
        ArgButtons[i] = frAddEditButton(edit, frDsgText(53575), [this, edit] {
            QString text;
            if (frRunExpressionBuilder(this, text))
                edit->setText(text);
        });
        grid->addWidget(Labels[i], i, 0);
        grid->addWidget(ArgEdits[i], i, 1);
    }
    auto* main = new QVBoxLayout(this);
    main->addWidget(FuncLabel);
    main->addLayout(grid);
    main->addWidget(DescrLabel, 1);
    main->addLayout(ButtonRow());
    resize(420, 240);
}

// With two arguments offered, the first two rows are enabled and the third is disabled.
void TfrFuncArgForm::EnableArguments()
{
    const int offered = frFunctionArgumentCount(FuncLabel->text());
    for (int i = 0; i < 3; ++i) {
        Labels[i]->setEnabled(i < offered);
        ArgEdits[i]->setEnabled(i < offered);
    }
}

int TfrFuncArgForm::ShowModal()
{
    EnableArguments();
    const int result = Run();
    QStringList arguments;
    for (int i = 0; i < 3; ++i)
        arguments.append(ArgEdits[i]->isEnabled() ? ArgEdits[i]->text() : QString());
    // The list has three entries, empty for disabled edits. The call replaces the name whatever
    // the result, so the name must be set again before another run.
    FunctionCall = frFunctionCall(FunctionCall, arguments);
    return result;
}

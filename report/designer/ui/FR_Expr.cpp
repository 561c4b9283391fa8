/*
 * Builds an expression as text in one memo. The operator buttons insert their captions, and the
 * field, variable and function pickers run as dialogs on top of this one and hand back a name.
 * Each of these goes through InsertText, so it lands at the caret or over the selection and typing
 * can go on at once. frRunExpressionBuilder wraps a single run: the caller's text is copied in
 * before it and copied back after OK.
 */
#include "report/designer/ui/FR_Expr.h"

#include "platform/MessageBox.h"
#include "report/designer/core/FR_ExprCore.h"
#include "report/designer/ui/FR_Arg.h"
#include "report/designer/ui/FR_Flds.h"
#include "report/designer/ui/FR_Funcs.h"
#include "report/designer/ui/FR_Var.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrExprForm::TfrExprForm(QWidget* parent) : TfrDsgDialog(parent)
{
    setObjectName(QStringLiteral("frExprForm"));
    setWindowTitle(frDsgText(53700));
    auto* exprBox = new QGroupBox(frDsgText(53701), this);
    ExprMemo = new QPlainTextEdit(exprBox);
    ExprMemo->setObjectName(QStringLiteral("ExprMemo"));
    // Lets the form see the memo's key presses before the memo does; eventFilter turns Escape into
    // a cancel there.
    ExprMemo->installEventFilter(this);
    auto* exprLayout = new QVBoxLayout(exprBox);
    exprLayout->addWidget(ExprMemo);

    auto* insertBox = new QGroupBox(frDsgText(53702), this);
    auto* ops = new QGridLayout;
    const char* const captions[] = {"+", "-", "*", "/", "=", "<>", ">", "<", ">=", "<=", "And", "Or", "Not"};
    int n = 0;
    for (const char* caption : captions) {
        auto* b = new QPushButton(QString::fromLatin1(caption), insertBox);
        b->setObjectName(QStringLiteral("OpBtn%1").arg(n + 1));
        // A push button in a dialog is auto-default unless told otherwise, and would then take
        // Enter while it has the focus.
        b->setAutoDefault(false);
        b->setFixedWidth(40);
        // The trailing space keeps the next operand apart: "And" goes in as "And ".
        connect(b, &QPushButton::clicked, this, [this, b] { InsertText(b->text() + u' '); });
        OperatorButtons.append(b);
        // Seven buttons to a row: ">" has n = 6 and ends row 0, "<" has n = 7 and starts row 1,
        // "Not" has n = 12 and stands in row 1, column 5.
        ops->addWidget(b, n / 7, n % 7);
        ++n;
    }
    InsDBBtn = new QPushButton(frDsgText(53703), insertBox);
    InsDBBtn->setObjectName(QStringLiteral("InsDBBtn"));
    InsVarBtn = new QPushButton(frDsgText(53704), insertBox);
    InsVarBtn->setObjectName(QStringLiteral("InsVarBtn"));
    InsFuncBtn = new QPushButton(frDsgText(53705), insertBox);
    InsFuncBtn->setObjectName(QStringLiteral("InsFuncBtn"));
    for (QPushButton* b : {InsDBBtn, InsVarBtn, InsFuncBtn})
        b->setAutoDefault(false);
    connect(InsDBBtn, &QPushButton::clicked, this, [this] { InsDBBtnClick(); });
    connect(InsVarBtn, &QPushButton::clicked, this, [this] { InsVarBtnClick(); });
    connect(InsFuncBtn, &QPushButton::clicked, this, [this] { InsFuncBtnClick(); });
    auto* pickers = new QHBoxLayout;
    pickers->addWidget(InsDBBtn);
    pickers->addWidget(InsVarBtn);
    pickers->addWidget(InsFuncBtn);
    auto* insertLayout = new QVBoxLayout(insertBox);
    insertLayout->addLayout(ops);
    insertLayout->addLayout(pickers);

    auto* main = new QVBoxLayout(this);
    main->addWidget(exprBox, 1);
    main->addWidget(insertBox);
    main->addLayout(ButtonRow());
    resize(420, 330);
}

int TfrExprForm::ShowModal()
{
    ExprMemo->setFocus();
    return Run();
}

void TfrExprForm::InsertText(const QString& text)
{
    ExprMemo->insertPlainText(text);  // replaces the selection
    ExprMemo->setFocus();
}

void TfrExprForm::InsDBBtnClick()
{
    TfrFieldsForm picker(this);
    // OK with no field selected leaves SelectedField empty, and the memo stays as it was.
    if (picker.ShowModal() == MessageBoxes::mrOk && !picker.SelectedField.isEmpty())
        InsertText(frBracketName(picker.SelectedField));
}

void TfrExprForm::InsVarBtnClick()
{
    TfrVarForm picker(this);
    if (picker.ShowModal() != MessageBoxes::mrOk || picker.SelectedVariable.isEmpty())
        return;
    // A system variable always in brackets: DATE and TIME are names of functions as well.
    InsertText(picker.SystemVariable ? u'[' + picker.SelectedVariable + u']' : frBracketName(picker.SelectedVariable));
}

void TfrExprForm::InsFuncBtnClick()
{
    TfrFuncForm picker(this);
    if (picker.ShowModal() != MessageBoxes::mrOk || picker.SelectedFunction().isEmpty())
        return;
    const QString name = picker.SelectedFunction();
    // The closed picker still holds the signature in its label, and that decides the path: a
    // function without arguments goes in at once, others pass through the argument dialog first.
    if (!frFunctionTakesArguments(picker.FuncLabel->text())) {
        InsertText(frBracketName(name));
        return;
    }
    TfrFuncArgForm arguments(this);
    arguments.FuncLabel->setText(picker.FuncLabel->text());
    arguments.DescrLabel->setText(picker.DescrLabel->text());
    // Carries the bare name in; after OK the same member is read back as the text to insert.
    arguments.FunctionCall = name;
    if (arguments.ShowModal() == MessageBoxes::mrOk)
        InsertText(arguments.FunctionCall);
}

bool TfrExprForm::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, as other kinds of event are not QKeyEvent objects.
    if (watched == ExprMemo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return TfrDsgDialog::eventFilter(watched, event);
}

bool frRunExpressionBuilder(QWidget* parent, QString& text)
{
    TfrExprForm form(parent);
    form.ExprMemo->setPlainText(text);
    if (form.ShowModal() != MessageBoxes::mrOk)
        return false;
    // Reached on OK alone, so a cancelled run leaves the caller's string untouched.
    text = form.ExprMemo->toPlainText();
    return true;
}

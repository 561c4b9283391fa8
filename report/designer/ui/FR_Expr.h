#pragma once
// The expression builder: a memo, the operator buttons, and the field, variable and function pickers whose
// choices replace the memo's selection.
#include "report/designer/ui/FR_DsgDialog.h"

#include <QList>

class QPlainTextEdit;
class QPushButton;

class TfrExprForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrExprForm(QWidget* parent = nullptr);

    QPlainTextEdit* ExprMemo = nullptr;
    QPushButton* InsDBBtn = nullptr;
    QPushButton* InsVarBtn = nullptr;
    QPushButton* InsFuncBtn = nullptr;
    QList<QPushButton*> OperatorButtons;

    int ShowModal();
    void InsertText(const QString& text);
    void InsDBBtnClick();
    void InsVarBtnClick();
    void InsFuncBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The builder on a text; true and the new text on OK, the text unchanged otherwise.
bool frRunExpressionBuilder(QWidget* parent, QString& text);

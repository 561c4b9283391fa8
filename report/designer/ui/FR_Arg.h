#pragma once
// The arguments of a function taken into an expression: up to three edits, as many as its signature offers, each
// with a button that builds its argument in a new expression builder.
#include "report/designer/ui/FR_DsgDialog.h"

class QAction;
class QLabel;
class QLineEdit;

class TfrFuncArgForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrFuncArgForm(QWidget* parent = nullptr);

    QLabel* FuncLabel = nullptr;
    QLabel* DescrLabel = nullptr;
    QLabel* Labels[3] = {};
    QLineEdit* ArgEdits[3] = {};
    QAction* ArgButtons[3] = {};
    // The function's name before the run; the whole call after it.
    QString FunctionCall;

    int ShowModal();
    // Enables the arguments the signature in FuncLabel offers.
    void EnableArguments();
};

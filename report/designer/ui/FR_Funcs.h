#pragma once
// The function picker: the installed functions' categories under "Tutte le funzioni", the chosen category's
// functions, and the signature and description of the chosen function.
#include "report/designer/ui/FR_DsgDialog.h"

class QLabel;
class QListWidget;
class QTreeWidget;

class TfrFuncForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrFuncForm(QWidget* parent = nullptr);

    QTreeWidget* Tree1 = nullptr;
    QListWidget* FuncLB = nullptr;
    QLabel* FuncLabel = nullptr;
    QLabel* DescrLabel = nullptr;

    int ShowModal();
    void FillTree();
    void FillFunctions();
    void ShowDescription();
    // The chosen function's name (empty with none).
    QString SelectedFunction() const;
};

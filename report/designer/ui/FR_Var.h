#pragma once
// The variable picker: the dictionary's categories and "Variabili di sistema", the chosen category's variables.
#include "report/designer/ui/FR_DsgDialog.h"

class QListWidget;

class TfrVarForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrVarForm(QWidget* parent = nullptr);

    QListWidget* CategoryLB = nullptr;
    QListWidget* VarLB = nullptr;
    // The chosen variable's name, or a system variable's internal name, after an OK run.
    QString SelectedVariable;
    // Whether SelectedVariable is a system variable's internal name.
    bool SystemVariable = false;

    int ShowModal();
    void FillCategories();
    void FillVariables();
    bool SystemCategory() const;
};

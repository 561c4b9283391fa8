#pragma once
// The dictionary's categories and variables as plain text: categories flush left, variables after one blank.
#include "report/designer/ui/FR_DsgDialog.h"

class QPlainTextEdit;
class TfrVariables;

class TfrVaredForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrVaredForm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;

    // The modal result; on OK the list is rebuilt from the text (values kept by name).
    int Edit(TfrVariables& list);
};

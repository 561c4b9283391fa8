#pragma once
// The group header's condition, with a button that builds it in the expression builder.
#include "report/designer/ui/FR_DsgDialog.h"

class QAction;
class QLineEdit;
class TfrView;

class TfrGroupEditorForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrGroupEditorForm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QAction* Edit1Btn = nullptr;

    // The modal result; on OK the condition is written after an undo step.
    int EditGroup(TfrView* view);
};

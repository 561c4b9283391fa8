#pragma once
// The object's tag, with a button that inserts a built expression at the selection.
#include "report/designer/ui/FR_DsgDialog.h"

class QAction;
class QLineEdit;
class TfrView;

class TfrAttrEditorForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrAttrEditorForm(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QAction* Edit1Btn = nullptr;

    // The modal result; on OK the tag is written after an undo step.
    int EditTag(TfrView* view);
};

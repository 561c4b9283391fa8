#pragma once
// The seven restriction bits of an object as check boxes.
#include "report/designer/ui/FR_DsgDialog.h"

class QCheckBox;

class TfrRestrictionsForm : public TfrDsgDialog {
    Q_OBJECT
public:
    explicit TfrRestrictionsForm(QWidget* parent = nullptr);

    QCheckBox* CB[7] = {};  // bits 0x01 to 0x40 in order

    void SetRestrictions(int bits);
    int Restrictions() const;
};

#pragma once
// The formative-credit items of the credit selected in the credit frame ("Crediti formativi").
#include "grading/qovRCreItems.h"

class TfrqovCreFrm : public TfrqovCreItems {
    Q_OBJECT
public:
    explicit TfrqovCreFrm(QWidget* parent = nullptr);

    QListWidget* clbCreFrm;
};

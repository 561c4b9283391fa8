#pragma once
// The school-credit items of the credit selected in the credit frame ("Crediti scolastici").
#include "grading/qovRCreItems.h"

class TfrqovCreSco : public TfrqovCreItems {
    Q_OBJECT
public:
    explicit TfrqovCreSco(QWidget* parent = nullptr);

    QListWidget* clbCreSco;
};

#pragma once
// The filter frame of the report filter dialog: the filter frame as it stands.
#include "framework/QzRFiltro.h"

class TfrQzRptFiltro : public TfrQzFiltro {
    Q_OBJECT
public:
    explicit TfrQzRptFiltro(QWidget* parent = nullptr);
    ~TfrQzRptFiltro() override;
};

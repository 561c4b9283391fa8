#pragma once
// The report filter dialog: an OK/Annulla dialog around the filter frame, in which the user builds the condition
// that narrows the rows offered for printing.
#include "framework/QzFOkCancDlg.h"

class TfrQzRptFiltro;

class TfmQzRptFiltro : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmQzRptFiltro(QObject* owner = nullptr);
    ~TfmQzRptFiltro() override;

    TfrQzRptFiltro* frQzRptFiltro;
};

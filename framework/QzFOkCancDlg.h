#pragma once
// The OK/Cancel dialog: "OK" and "Annulla" in the bottom row.
#include "framework/QzFDialog.h"

class TfmQzOkCancDlg : public TfmQzDialog {
    Q_OBJECT
public:
    explicit TfmQzOkCancDlg(QObject* owner = nullptr);
    ~TfmQzOkCancDlg() override;

    QPushButton* buCancel;  // "Annulla", modal result Cancel
};

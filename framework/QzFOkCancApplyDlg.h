#pragma once
// The OK/Cancel/Apply dialog: "Applica" does the dialog's work and greys itself until a value changes again;
// "OK" does it once more and ends the run with OK. A failing Apply keeps the dialog open.
#include "framework/QzFOkCancDlg.h"

class TfmQzOkCancApplyDlg : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmQzOkCancApplyDlg(QObject* owner = nullptr);
    ~TfmQzOkCancApplyDlg() override;

    QPushButton* buApply;  // "Applica"

    // The dialog's own work.
    virtual void Apply() = 0;

protected:
    // Apply; the run then ends with OK. Raising keeps the dialog open.
    virtual void buOkClick();
    // Apply, then the button greys itself.
    virtual void buApplyClick();
    // A derived dialog calls this when a value changes.
    void EnableApply();
};

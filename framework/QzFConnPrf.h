#pragma once
// "Scelta Profilo": the user holds more than one profile for the application and picks the one to work with.
#include "framework/QzFOkCancDlg.h"

class QListWidget;

class TfmQzConnPrf : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmQzConnPrf(QObject* owner = nullptr);
    ~TfmQzConnPrf() override;

    QListWidget* lbProfile;
    QPushButton* buOK;  // the row's OK button, result OK

    // The profile names, in the order the query gave them.
    void SetProfiles(const QStringList& names);
    // The chosen position; -1 for none.
    int ProfileIndex() const;

    // On show the first profile is selected.
    void FormShow() override;
};

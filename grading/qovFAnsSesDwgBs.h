#pragma once
// The chooser base with the sessions of the chosen school year beside the years (database mode only); each item
// carries the session's id. A change of session runs OnSessionChange (the class chooser reloads its classes).
#include "grading/qovFAnsBs.h"

#include <functional>

class TfmqovAnsSesDwgBs : public TfmQovAnsBs {
    Q_OBJECT
public:
    explicit TfmqovAnsSesDwgBs(QObject* owner = nullptr);
    ~TfmqovAnsSesDwgBs() override;

    QComboBox* cbAnsSesDwg;

    void FormShow() override;
    void cbAnsChange(QObject* sender);
    // "Segreteria" only: the sessions of the selected year, the one of QURP_AnsSesDwgId (else the first)
    // selected; then the session's change handler.
    virtual void FillSessions();
    // 0 without sessions, else the selected session's id.
    int SelectedSession() const;

    // cbAnsSesDwg.OnChange.
    std::function<void(QObject* sender)> OnSessionChange;
    void RunSessionChange();
};

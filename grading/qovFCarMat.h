#pragma once
// "Caricamento per materia": the entry window of one class and one subject, one tab per enabled kind of entry
// (grades, proposed grades, taxonomies, absences, helps, notes). It checks the current cell of the grade-like
// tabs before a tab change and before closing, outlines in green the grades that differ from the proposed ones,
// passes the saved proposed grades to the grades on request and, when it closes or a new subject is chosen,
// asks through "Salva" which changed tabs to save.
#include "controls/GridTypes.h"
#include "grading/qovFCarBase.h"

#include <QRect>

#include <array>

class TfrqovCarBs;
class TfrqovCarDeb;
class TfrqovCarNot;
class TfrqovCarVot;

class TfmqovCarMat : public TfmqovCarBase {
    Q_OBJECT
public:
    explicit TfmqovCarMat(QObject* owner = nullptr);
    ~TfmqovCarMat() override;

    QWidget* tsVot;
    QWidget* tsVtp;
    QWidget* tsTas;
    QWidget* tsAss;
    QWidget* tsAiu;
    QWidget* tsNot;
    QWidget* tsDeb;  // the debts of the subject's pupils: the school office's mode only
    TfrqovCarVot* frqovCarMatVot;
    TfrqovCarVot* frqovCarMatVtp;
    TfrqovCarVot* frqovCarMatTas;
    TfrqovCarVot* frqovCarMatAss;
    TfrqovCarVot* frqovCarMatAiu;
    TfrqovCarNot* frqovCarMatNot;
    TfrqovCarDeb* frqovCarMatDeb;

    // The frames of the kinds 0 to 5, in tab order.
    std::array<TfrqovCarBs*, 6> Frames() const;

    void RefreshWindow();
    bool TabShown(int kind) const override;

    // ---- IqovEntryWindow
    void OpenTabs() override;
    int ActiveTabKind() const override;

    // ---- IqovHighlightWindow: the visual parameters dialog's switches, shown at once
    void SetEvContr(bool on) override;
    void SetEvMatDeb(bool) override {}  // no subject column to mark here

    // ---- handlers
    void frqovCarMatVotgrGridDrawCell(QObject* sender, int col, int row, const QRect& rect, TGridDrawState state);
    void frqovCarMatVotaPassExecute();
    void aPrintExecute() {}
};

// Enters and removes the window's class in the command framework's registry.
void qovRegisterCarMat();
void qovUnregisterCarMat();

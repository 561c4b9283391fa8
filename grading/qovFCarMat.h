#pragma once
// "Caricamento per materia": the entry window of one class and one subject, one tab per enabled kind of entry
// (grades, proposed grades, taxonomies, absences, helps, notes). It checks the current cell of the grade-like
// tabs before a tab change and before closing, outlines in green the grades that differ from the proposed ones,
// passes the saved proposed grades to the grades on request and, when it closes or a new subject is chosen,
// asks through "Salva" which changed tabs to save.
#include "controls/GridTypes.h"
#include "framework/QzFChildBase.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSession.h"
#include "grading/qovUVisualGrid.h"

#include <QRect>

#include <array>

class TQzPageControl;
class TfrqovCarBs;
class TfrqovCarDeb;
class TfrqovCarNot;
class TfrqovCarVot;

// How the unsaved changes of an entry window were settled.
enum class TqovSettled { Saved, Discarded, Cancelled };

class TfmqovCarMat : public TfmQzChildBase, public IqovEntryWindow, public IqovHighlightWindow {
    Q_OBJECT
public:
    explicit TfmqovCarMat(QObject* owner = nullptr);
    ~TfmqovCarMat() override;

    TQzPageControl* pcMain;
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

    // Outline the grades that differ from the proposed grades.
    bool EvContr = false;
    // The class session the window shows, copied from the data module by OpenTabs.
    TqovSession Session;

    // The frames of the kinds 0 to 5, in tab order.
    std::array<TfrqovCarBs*, 6> Frames() const;

    void RefreshWindow();
    // Steps of closing short of closing: the grade-like tabs' current cells checked, then "Salva" asked when
    // anything is modified and the ticked kinds saved. A failing save shows its error and counts as cancelled.
    TqovSettled Settle();

    // ---- IqovEntryWindow
    void OpenTabs() override;
    int ActiveTabKind() const override;
    int ActiveTabRow() const override;
    bool SettleChanges() override { return Settle() != TqovSettled::Cancelled; }

    // ---- IqovHighlightWindow: the visual parameters dialog's switches, shown at once
    void SetEvContr(bool on) override;
    void SetEvMatDeb(bool) override {}  // no subject column to mark here

    // ---- handlers
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void pcMainChanging(QObject* sender, bool& allow);
    void frqovCarMatVotgrGridDrawCell(QObject* sender, int col, int row, const QRect& rect, TGridDrawState state);
    void frqovCarMatVotaPassExecute();
    void aPrintExecute() {}

private:
    void CloseItemPicker();
};

// Enters and removes the window's class in the command framework's registry.
void qovRegisterCarMat();
void qovUnregisterCarMat();

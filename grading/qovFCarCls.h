#pragma once
// "Caricamento per classe": the entry window of a whole class, every pupil in a row, one tab per enabled kind of
// entry (grades, proposed grades, taxonomies, absences, helps, notes, debts, final outcome, credits, judgements).
// Like the subject window it checks the current cell before a tab change and before closing, outlines in green
// the grades that differ from the proposed ones, passes the saved proposed grades to the grades and asks through
// "Salva" which changed tabs to save. It also outlines in purple the stored debts, and keeps the row and kind from
// which the single-pupil window was opened, which that window follows from pupil to pupil.
#include "grading/qovFCarBase.h"

class TfrqovCarCre;
class TfrqovCarDeb;
class TfrqovCarFin;
class TfrqovCarGdz;
class TfrqovCarNot;
class TfrqovCarVot;

class TfmqovCarCls : public TfmqovCarBase {
    Q_OBJECT
public:
    explicit TfmqovCarCls(QObject* owner = nullptr);
    ~TfmqovCarCls() override;

    // Pages by data kind; none where the kind has no frame.
    std::array<QWidget*, 10> Tabs{};
    TfrqovCarVot* frqovCarClsVot;
    TfrqovCarVot* frqovCarClsVtp;
    TfrqovCarVot* frqovCarClsTas;
    TfrqovCarVot* frqovCarClsAss;
    TfrqovCarVot* frqovCarClsAiu;
    TfrqovCarNot* frqovCarClsNot;
    TfrqovCarCre* frqovCarClsCre;
    TfrqovCarFin* frqovCarClsFin;
    TfrqovCarDeb* frqovCarClsDeb;
    TfrqovCarGdz* frqovCarClsGdz;

    bool EvMatDeb = false;
    // The row and data kind of the frame the single-pupil window was last opened from.
    int SingleRow = -1;
    int SingleKind = -1;

    void RefreshWindow();
    bool TabShown(int kind) const override;

    // ---- IqovEntryWindow
    void OpenTabs() override;
    int ActiveTabKind() const override;
    TqurStringGrid* KindGrid(int dataKind) const override;
    void RememberSingleOrigin(int row, int dataKind) override;

    // ---- IqovHighlightWindow
    void SetEvContr(bool on) override;
    void SetEvMatDeb(bool on) override;

    // ---- handlers
    void frqovCarClsVotgrGridDrawCell(QObject* sender, int col, int row, const QRect& rect, TGridDrawState state);
    void frqovCarClsDebgrGridDrawCell(QObject* sender, int col, int row, const QRect& rect, TGridDrawState state);
    void frqovCarClsVotaPassExecute();
};

// Enters and removes the window's class in the command framework's registry.
void qovRegisterCarCls();
void qovUnregisterCarCls();

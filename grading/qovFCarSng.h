#pragma once
// "Caricamento per singolo": the entry window of one pupil, every subject in a row, one tab per enabled kind of
// entry; judgement and final outcome share the page "Finale". Opened from a frame of the class or subject window
// it copies that window's rows, keeps it read-only while open and copies its saved rows back. "Alunno
// precedente" and "Alunno successivo" settle the unsaved entries and move to the neighbouring pupil of the class,
// the class window's current rows following.
#include "grading/qovFCarBase.h"

class QAction;
class QToolBar;
class QToolButton;
class TfrqovCarCre;
class TfrqovCarDeb;
class TfrqovCarFin;
class TfrqovCarGdz;
class TfrqovCarNot;
class TfrqovCarVot;

class TfmqovCarSng : public TfmqovCarBase {
    Q_OBJECT
public:
    explicit TfmqovCarSng(QObject* owner = nullptr);
    ~TfmqovCarSng() override;

    QWidget* tsVot;
    QWidget* tsVtp;
    QWidget* tsTas;
    QWidget* tsAss;
    QWidget* tsAiu;
    QWidget* tsNot;
    QWidget* tsDeb = nullptr;     // none while no debts frame exists
    QWidget* tsGdzFin = nullptr;  // none while neither judgement nor outcome frame exists
    QWidget* tsCre;
    TfrqovCarVot* frqovCarSngVot;
    TfrqovCarVot* frqovCarSngVtp;
    TfrqovCarVot* frqovCarSngTas;
    TfrqovCarVot* frqovCarSngAss;
    TfrqovCarVot* frqovCarSngAiu;
    TfrqovCarNot* frqovCarSngNot;
    TfrqovCarCre* frqovCarSngCre;
    TfrqovCarFin* frqovCarSngFin;
    TfrqovCarDeb* frqovCarSngDeb;
    TfrqovCarGdz* frqovCarSngGdz;
    QToolBar* tbSing;  // "Barra degli Strumenti"
    QAction* aPrevSit;
    QAction* aNextSit;
    QToolButton* tbPrior;
    QToolButton* tbNext;

    void RefreshWindow();
    // The checked frames' current cells, then "Salva" for the modified kinds: true for "Salva" (every ticked
    // kind saved) or "Non salvare", false for "Annulla", an invalid cell or a failing save.
    bool ConfirmClose();
    // The window this one was opened beside (class, else subject) read-only or not.
    void SetOtherWindowReadOnly(bool readOnly);
    // The class window's rows move with the pupil shown here.
    void FollowInClassWindow(bool forward);
    bool TabShown(int kind) const override;
    QWidget* TabOf(int kind) const;

    // ---- IqovEntryWindow
    void OpenTabs() override;
    int ActiveTabKind() const override;
    void SelectTab(TqovSingleTab tab) override;

    // ---- IqovHighlightWindow
    void SetEvContr(bool on) override;
    void SetEvMatDeb(bool) override {}

    // ---- handlers
    void FormClose(TCloseAction& action) override;
    void frqovCarSngVotgrGridDrawCell(QObject* sender, int col, int row, const QRect& rect, TGridDrawState state);
    void frqovCarSngVotaPassExecute();
    void aNextSitExecute(QAction* sender);

private:
    void PrepareKind(int kind);
    void HideKind(int kind);
};

// Enters and removes the window's class in the command framework's registry.
void qovRegisterCarSng();
void qovUnregisterCarSng();

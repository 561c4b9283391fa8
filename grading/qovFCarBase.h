#pragma once
// What the subject, class and single-pupil entry windows share: an MDI child opened maximised with a page control
// of entry frames by data kind, its open flag in the command module, the check of the current cells before a tab
// change or closing, settling unsaved changes through "Salva" with all ten kinds, the green outline of a grade
// that differs from its proposal and the pass of proposed grades.
#include "controls/GridTypes.h"
#include "framework/QzFChildBase.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSession.h"
#include "grading/qovUVisualGrid.h"

#include <QPointer>

#include <array>

class QRect;
class TQzPageControl;
class TdmqovActivations;
class TfrqovCarBs;
class TfrqovCarVot;
class TqurStringGrid;

// How the unsaved changes of an entry window were settled.
enum class TqovSettled { Saved, Discarded, Cancelled };

// A window's frames by data kind 0 (grades) to 9 (final outcome); none where it has no frame of that kind.
using TqovKindFrames = std::array<TfrqovCarBs*, 10>;

class TfmqovCarBase : public TfmQzChildBase, public IqovEntryWindow, public IqovHighlightWindow {
    Q_OBJECT
public:
    // `openFlag` is the command module's flag this window sets while it exists, `windowRef` its reference there.
    TfmqovCarBase(QObject* owner, bool TdmqovActivations::*openFlag, QPointer<QWidget> TdmqovActivations::*windowRef);
    ~TfmqovCarBase() override;

    TQzPageControl* pcMain;
    TqovKindFrames KindFrames{};
    TqovSession Session;
    // Outline the grades that differ from the proposed grades.
    bool EvContr = false;

    // Is the frame of the kind in use (its tab, and the frame on it, shown)?
    virtual bool TabShown(int kind) const = 0;

    // The checked frames' current cells (grades, proposed grades, taxonomies, absences, helps, credits) with
    // "Impossibile chiudere il caricamento %s.", then "Salva" offering every modified kind; the ticked ones saved
    // in the order Voti, Voti proposti, Tassonomie, Assenze, Aiuti, Note, Debiti, Esito finale, Crediti, Giudizi.
    // An invalid cell, "Annulla" or a failing save (its error shown) count as cancelled.
    TqovSettled Settle();
    bool SettleChanges() override { return Settle() != TqovSettled::Cancelled; }
    int ActiveTabRow() const override;

    void FormCreate() override;
    void FormShow() override;
    // The single-pupil window shows this window's rows: it closes first, and when it stays open this one stays
    // too; then the changes are settled.
    void FormClose(TCloseAction& action) override;
    void pcMainChanging(QObject* sender, bool& allow);

    // Is the kind of entry enabled in the session?
    static bool KindEnabled(const TqovSession& session, int kind);
    // Is there an entry frame for the data kind?
    static bool HasKindFrame(int kind);

protected:
    QWidget* AddTab(const char* name, const QString& caption);
    // A new entry frame of the kind, named, below what the page holds; none for a kind without a frame.
    TfrqovCarBs* AddKindFrame(QWidget* page, int kind, const QString& name);
    // The debts and credits frames' linked grids, before they are prepared.
    void LinkGrids(int kind);
    // A frame whose kind is off keeps nothing of an earlier session to be saved or compared.
    void EmptyFrame(TfrqovCarBs* frame);
    void CloseItemPicker();
    // When the active tab is hidden, the first shown one becomes active.
    void ActivateAShownTab();
    // A grade cell of `painted` (the grades or the proposed grades grid) outlined in green where grade and
    // proposed grade differ, when EvContr.
    void OutlineDifferentGrade(TqurStringGrid* painted, int col, int row, const QRect& rect);
    // Proposed grades passed to grades for the scope (0 the class, 1 the pupil, 2 the subject) after `question`: unsaved
    // proposals are saved first, and refused while they stay unsaved; the grades tab then reloads.
    void PassProposed(const QString& question, int scope);

private:
    bool CellsValid(const std::function<QString(int kind)>& message);

    bool TdmqovActivations::*m_openFlag;
    QPointer<QWidget> TdmqovActivations::*m_windowRef;
};

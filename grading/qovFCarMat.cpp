/*
 * Runs the entry window for one class and one subject. OpenTabs copies the current session, shows
 * or hides each tab, prepares the frames in use and empties the others, then activates a shown tab
 * and refreshes the window. Kinds 0 to 5 double as page indexes and are handled in a loop; debts
 * are kind 7 on the seventh page and are handled apart, since they depend on the mode as well as
 * on the session.
 */
#include "grading/qovFCarMat.h"

#include "framework/QzCPageControl.h"
#include "framework/QzFVuota.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovMParVis.h"
#include "grading/qovRCarDeb.h"
#include "grading/qovRCarNot.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"

#include <QAction>

TfmqovCarMat::TfmqovCarMat(QObject* owner)
    : TfmqovCarBase(owner, &TdmqovActivations::SubjectWindowOpen, &TdmqovActivations::SubjectWindow)
{
    setObjectName(QStringLiteral("fmqovCarMat"));
    setWindowTitle(QStringLiteral("Caricamento per materia"));
    // OpenTabs uses kinds 0 to 5 directly as page indexes, so these six tabs must be added first
    // and in this order. Debts are kind 7 but sit at index 6, so their page is looked up with
    // IndexOf.
    tsVot = AddTab("tsVot", QStringLiteral("Voti"));
    tsVtp = AddTab("tsVtp", QStringLiteral("Voti proposti"));
    tsTas = AddTab("tsTas", QStringLiteral("Tassonomie"));
    tsAss = AddTab("tsAss", QStringLiteral("Assenze"));
    tsAiu = AddTab("tsAiu", QStringLiteral("Aiuti"));
    tsNot = AddTab("tsNot", QStringLiteral("Note"));
    tsDeb = AddTab("tsDeb", QStringLiteral("Debiti"));
    frqovCarMatVot = static_cast<TfrqovCarVot*>(AddKindFrame(tsVot, 0, QStringLiteral("frqovCarMatVot")));
    frqovCarMatVtp = static_cast<TfrqovCarVot*>(AddKindFrame(tsVtp, 1, QStringLiteral("frqovCarMatVtp")));
    frqovCarMatTas = static_cast<TfrqovCarVot*>(AddKindFrame(tsTas, 2, QStringLiteral("frqovCarMatTas")));
    frqovCarMatAss = static_cast<TfrqovCarVot*>(AddKindFrame(tsAss, 3, QStringLiteral("frqovCarMatAss")));
    frqovCarMatAiu = static_cast<TfrqovCarVot*>(AddKindFrame(tsAiu, 4, QStringLiteral("frqovCarMatAiu")));
    frqovCarMatNot = static_cast<TfrqovCarNot*>(AddKindFrame(tsNot, 5, QStringLiteral("frqovCarMatNot")));
    frqovCarMatDeb = static_cast<TfrqovCarDeb*>(AddKindFrame(tsDeb, 7, QStringLiteral("frqovCarMatDeb")));

    frqovCarMatVot->grGrid->OnDrawCell = [this](QObject* sender, int col, int row, const QRect& rect,
                                                TGridDrawState state) {
        frqovCarMatVotgrGridDrawCell(sender, col, row, rect, state);
    };
    connect(frqovCarMatVot->aPass, &QAction::triggered, this,
            [this] { QzRunGuarded([this] { frqovCarMatVotaPassExecute(); }); });
}

TfmqovCarMat::~TfmqovCarMat() = default;

std::array<TfrqovCarBs*, 6> TfmqovCarMat::Frames() const
{
    // Each frame stands at the index of its kind, which lets OpenTabs write frames[kind]. The
    // debts frame is left out, so loops over this array do not reach it.
    return {frqovCarMatVot, frqovCarMatVtp, frqovCarMatTas, frqovCarMatAss, frqovCarMatAiu, frqovCarMatNot};
}

bool TfmqovCarMat::TabShown(int kind) const
{
    // Indexed by kind. The null at 6 is for credits, which have no tab in this window, so kind 6
    // returns false just as -1 or 9 does.
    const QWidget* const tabs[] = {tsVot, tsVtp, tsTas, tsAss, tsAiu, tsNot, nullptr, tsDeb};
    const QWidget* tab = kind >= 0 && kind < 8 ? tabs[kind] : nullptr;
    return tab && pcMain->TabVisible(pcMain->IndexOf(tab));
}

void TfmqovCarMat::OpenTabs()
{
    // The picker points at grids about to be refilled.
    CloseItemPicker();
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return;
    Session = qovCurrentSession(*dm);
    const auto frames = Frames();
    for (int kind = 0; kind <= 5; ++kind) {
        TfrqovCarBs* frame = frames[kind];
        const bool enabled = KindEnabled(Session, kind);
        pcMain->SetTabVisible(kind, enabled);
        if (!enabled) {
            EmptyFrame(frame);
            continue;
        }
        // The class window sets 0 here and the single-pupil window 1. It must be in place, with
        // the session, before Prepare runs.
        frame->WindowKind = 2;
        frame->Session = Session;
        frame->Prepare(kind);
    }
    // The subject's debts: the school office's mode only; the teacher's debts have a window of their own.
    TdmqovActivations* act = dmqovActivations();
    // All three conditions must hold: a non-zero ExpDeb, an existing activations module and the
    // school office's mode. Otherwise the tab is hidden and its frame emptied, even if ExpDeb is
    // set.
    const bool debts = Session.ExpDeb != 0 && act && act->IsSegreteria();
    pcMain->SetTabVisible(pcMain->IndexOf(tsDeb), debts);
    if (debts) {
        frqovCarMatDeb->Session = Session;
        frqovCarMatDeb->WindowKind = 2;
        LinkGrids(7);
        frqovCarMatDeb->Prepare(7);
    } else {
        EmptyFrame(frqovCarMatDeb);
    }
    ActivateAShownTab();
    RefreshWindow();
}

void TfmqovCarMat::RefreshWindow()
{
    setWindowTitle(Session.SubjectCaption);
    for (TfrqovCarBs* frame : Frames())
        frame->ApplyVisualParameters();
    if (TdmqovParVis* pv = dmqovParVis()) {
        // The section follows the grade grid's own TipoCar(), whereas the class window uses a
        // fixed 0 and the single-pupil window a fixed 1.
        pv->SelectSection(0, frqovCarMatVot->grGrid->TipoCar());
        EvContr = pv->xpbContr->GetValue();
    }
    frqovCarMatVot->grGrid->viewport()->update();
    update();
}

void TfmqovCarMat::SetEvContr(bool on)
{
    EvContr = on;
    frqovCarMatVot->grGrid->viewport()->update();
}

int TfmqovCarMat::ActiveTabKind() const
{
    const QWidget* page = pcMain->ActivePage();
    const QWidget* pages[] = {tsVot, tsVtp, tsTas, tsAss, tsAiu, tsNot};
    for (int kind = 0; kind <= 5; ++kind)
        if (page == pages[kind])
            return kind;
    // Debts are tested apart because their kind is not their position; -1 means that no known page
    // is active.
    return page == tsDeb ? 7 : -1;
}

void TfmqovCarMat::frqovCarMatVotgrGridDrawCell(QObject*, int col, int row, const QRect& rect, TGridDrawState)
{
    OutlineDifferentGrade(frqovCarMatVot->grGrid, col, row, rect);
}

void TfmqovCarMat::frqovCarMatVotaPassExecute()
{
    PassProposed(QStringLiteral("Attenzione!\r\rQuesta procedura sostituirà i voti della materia con i voti "
                                "proposti.\r\rContinuare?"),
                 2);
}

void qovRegisterCarMat()
{
    QzRegisterClass(QStringLiteral("TfmqovCarMat"),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmqovCarMat>(owner); });
}

void qovUnregisterCarMat()
{
    QzUnRegisterClass(QStringLiteral("TfmqovCarMat"));
}

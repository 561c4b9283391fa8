/*
 * Builds the whole-class entry window from a table of tabs and refills it each time a class is
 * opened. The constructor makes one page and one frame per kind that has a frame; OpenTabs then
 * copies the current session, hides and empties the kinds the session does not enable, and
 * prepares the others. RefreshWindow closes that sequence by rereading the caption and the
 * highlight switches and repainting the outlined grids. Tabs and KindFrames are indexed by kind
 * number, not by tab position.
 */
#include "grading/qovFCarCls.h"

#include "framework/QzCPageControl.h"
#include "framework/QzFVuota.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovMParVis.h"
#include "grading/qovRCarCre.h"
#include "grading/qovRCarDeb.h"
#include "grading/qovRCarFin.h"
#include "grading/qovRCarGdz.h"
#include "grading/qovRCarNot.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/data/PacketReadScope.h"

#include <QAction>
#include <QPainter>

namespace {

// One row per tab. The kind indexes Tabs and KindFrames; the letters complete the frame's object
// name, so "Deb" gives frqovCarClsDeb. Row order is both the tab order and the order in which
// OpenTabs prepares the frames, so debts (7) and the outcome (9) come before credits (6).
struct TabDef {
    int kind;
    const char* tab;
    const char* letters;
    const char* caption;
};

// The tabs in their order.
constexpr TabDef kTabs[] = {
    {0, "tsVot", "Vot", "Voti"},      {1, "tsVtp", "Vtp", "Voti proposti"}, {2, "tsTas", "Tas", "Tassonomie"},
    {3, "tsAss", "Ass", "Assenze"},   {4, "tsAiu", "Aiu", "Aiuti"},         {5, "tsNot", "Not", "Note"},
    {7, "tsDeb", "Deb", "Debiti"},    {9, "tsFin", "Fin", "Esito finale"},  {6, "tsCre", "Cre", "Crediti"},
    {8, "tsGdz", "Gdz", "Giudizio"},
};

}  // namespace

TfmqovCarCls::TfmqovCarCls(QObject* owner)
    : TfmqovCarBase(owner, &TdmqovActivations::ClassWindowOpen, &TdmqovActivations::ClassWindow)
{
    setObjectName(QStringLiteral("fmqovCarCls"));
    setWindowTitle(QStringLiteral("Caricamento per classe"));
    for (const TabDef& t : kTabs) {
        // A kind whose frame this build lacks gets no tab at all.
        if (!HasKindFrame(t.kind))
            continue;
        Tabs[t.kind] = AddTab(t.tab, QString::fromUtf8(t.caption));
        AddKindFrame(Tabs[t.kind], t.kind, QStringLiteral("frqovCarCls") + QLatin1String(t.letters));
    }
    // Typed views of KindFrames, picked by kind: the outcome is the eighth row of the table but
    // kind 9. The casts are unchecked, so each index must match the class of that kind's frame.
    frqovCarClsVot = static_cast<TfrqovCarVot*>(KindFrames[0]);
    frqovCarClsVtp = static_cast<TfrqovCarVot*>(KindFrames[1]);
    frqovCarClsTas = static_cast<TfrqovCarVot*>(KindFrames[2]);
    frqovCarClsAss = static_cast<TfrqovCarVot*>(KindFrames[3]);
    frqovCarClsAiu = static_cast<TfrqovCarVot*>(KindFrames[4]);
    frqovCarClsNot = static_cast<TfrqovCarNot*>(KindFrames[5]);
    frqovCarClsCre = static_cast<TfrqovCarCre*>(KindFrames[6]);
    frqovCarClsFin = static_cast<TfrqovCarFin*>(KindFrames[9]);
    frqovCarClsDeb = static_cast<TfrqovCarDeb*>(KindFrames[7]);
    frqovCarClsGdz = static_cast<TfrqovCarGdz*>(KindFrames[8]);

    frqovCarClsVot->grGrid->OnDrawCell = [this](QObject* sender, int col, int row, const QRect& rect,
                                                TGridDrawState state) {
        frqovCarClsVotgrGridDrawCell(sender, col, row, rect, state);
    };
    // Debts may have no frame, so the handler is attached only when one was made; later uses test
    // the same entry.
    if (TfrqovCarBs* debts = KindFrames[7])
        debts->grGrid->OnDrawCell = [this](QObject* sender, int col, int row, const QRect& rect, TGridDrawState state) {
            frqovCarClsDebgrGridDrawCell(sender, col, row, rect, state);
        };
    connect(frqovCarClsVot->aPass, &QAction::triggered, this,
            [this] { QzRunGuarded([this] { frqovCarClsVotaPassExecute(); }); });
}

TfmqovCarCls::~TfmqovCarCls() = default;

bool TfmqovCarCls::TabShown(int kind) const
{
    // The range test comes first because kind indexes the array. KindGrid relies on the whole
    // check to return null for a hidden or unknown kind.
    return kind >= 0 && kind < 10 && Tabs[kind] && pcMain->TabVisible(pcMain->IndexOf(Tabs[kind]));
}

void TfmqovCarCls::OpenTabs()
{
    // The picker points at grids about to be refilled.
    CloseItemPicker();
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return;
    // Frames read some files of another frame (ClsDeb.xml for credits and debts): each parsed once here.
    TPacketReadScope readOnce;
    Session = qovCurrentSession(*dm);
    // The remembered row belonged to the former contents. At -1 the single-pupil window's
    // FollowInClassWindow leaves this window alone until RememberSingleOrigin is called again.
    SingleRow = SingleKind = -1;
    for (const TabDef& t : kTabs) {
        TfrqovCarBs* frame = KindFrames[t.kind];
        if (!frame)
            continue;
        const bool enabled = KindEnabled(Session, t.kind);
        pcMain->SetTabVisible(pcMain->IndexOf(Tabs[t.kind]), enabled);
        if (!enabled) {
            EmptyFrame(frame);
            continue;
        }
        // Window kind, session and grid links are set before Prepare, so the frame loads for this
        // class and not for the previous one.
        frame->WindowKind = 0;
        frame->Session = Session;
        LinkGrids(t.kind);
        frame->Prepare(t.kind);
    }
    ActivateAShownTab();
    RefreshWindow();
}

void TfmqovCarCls::RefreshWindow()
{
    setWindowTitle(Session.ClassCaption);
    for (TfrqovCarBs* frame : KindFrames)
        if (frame)
            frame->ApplyVisualParameters();
    if (TdmqovParVis* pv = dmqovParVis()) {
        // Each switch is read under its own section, so a SelectSection must stay directly ahead
        // of its GetValue: 0 for the grades, 7 for the debts.
        pv->SelectSection(0, 0);
        EvContr = pv->xpbContr->GetValue();
        pv->SelectSection(7, 0);
        EvMatDeb = pv->xpbMatDeb->GetValue();
    }
    frqovCarClsVot->grGrid->viewport()->update();
    if (KindFrames[7])
        KindFrames[7]->grGrid->viewport()->update();
    update();
}

void TfmqovCarCls::SetEvContr(bool on)
{
    EvContr = on;
    frqovCarClsVot->grGrid->viewport()->update();
}

void TfmqovCarCls::SetEvMatDeb(bool on)
{
    EvMatDeb = on;
    if (KindFrames[7])
        KindFrames[7]->grGrid->viewport()->update();
}

int TfmqovCarCls::ActiveTabKind() const
{
    const QWidget* page = pcMain->ActivePage();
    for (int kind = 0; kind < 10; ++kind)
        if (page && page == Tabs[kind])
            return kind;
    return -1;
}

TqurStringGrid* TfmqovCarCls::KindGrid(int dataKind) const
{
    return TabShown(dataKind) ? KindFrames[dataKind]->grGrid : nullptr;
}

void TfmqovCarCls::RememberSingleOrigin(int row, int dataKind)
{
    SingleRow = row;
    SingleKind = dataKind;
}

void TfmqovCarCls::frqovCarClsVotgrGridDrawCell(QObject*, int col, int row, const QRect& rect, TGridDrawState)
{
    OutlineDifferentGrade(frqovCarClsVot->grGrid, col, row, rect);
}

void TfmqovCarCls::frqovCarClsDebgrGridDrawCell(QObject*, int col, int row, const QRect& rect, TGridDrawState)
{
    TfrqovCarBs* debts = KindFrames[7];
    if (!EvMatDeb || !debts)
        return;
    TqurStringGrid* grid = debts->grGrid;
    if (col < grid->nColIntest || row < grid->nRowIntest)
        return;
    // Only a debt already stored is marked, not one entered since the last save.
    const auto debt = grid->Objects<TRecDeb>(col, row);
    if (!debt || debt->iDebId == 0)
        return;
    if (QPainter* canvas = grid->Canvas()) {
        canvas->save();
        canvas->setBrush(Qt::NoBrush);
        canvas->setPen(QPen(QColor(128, 0, 128), 1));
        // A one-pixel pen covers one pixel more than the rectangle's size in each direction, so a
        // 60 by 20 cell is drawn as 59 by 19 to keep its right and bottom edges inside the cell.
        canvas->drawRect(rect.adjusted(0, 0, -1, -1));
        canvas->restore();
    }
}

void TfmqovCarCls::frqovCarClsVotaPassExecute()
{
    // The 0 is the number OpenTabs gives the frames as WindowKind; the single-pupil window passes
    // 1 and the subject window 2.
    PassProposed(QStringLiteral("Attenzione!\r\rQuesta procedura sostituirà i voti della classe con i voti "
                                "proposti.\r\rContinuare?"),
                 0);
}

void qovRegisterCarCls()
{
    QzRegisterClass(QStringLiteral("TfmqovCarCls"),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmqovCarCls>(owner); });
}

void qovUnregisterCarCls()
{
    QzUnRegisterClass(QStringLiteral("TfmqovCarCls"));
}

/*
 * Shows the entries of one pupil and steps through the class pupil by pupil. The constructor
 * builds the pages from a table in which the final page holds two frames; OpenTabs copies the
 * session, decides kind by kind what is shown, and makes the class or subject window read-only
 * meanwhile. Stepping settles the changes, finds the neighbour in the class list, moves the data
 * module to that pupil and runs OpenTabs again, so opening and stepping share one path. Closing
 * lifts the read-only state.
 */
#include "grading/qovFCarSng.h"

#include "controls/ImgList.h"
#include "framework/QzCPageControl.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUImgList.h"
#include "framework/QzUMessages.h"
#include "grading/qovFCarCls.h"
#include "grading/qovFCarMat.h"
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
#include "platform/data/Field.h"
#include "platform/data/SQLClientDataSet.h"

#include <QAction>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <vector>

namespace {

// Grids with two header rows (subject and component) in the class window.
bool TwoHeaderRows(int kind)
{
    // FollowInClassWindow uses this to convert a row between grids whose pupils start at different
    // heights.
    return kind >= 0 && kind <= 2;
}

// One row of the class list, kept in memory so that the dataset can be closed before the data
// module moves to another pupil. The pstId is 0 when the dataset has no iPstId field.
struct Pupil {
    int sitId;
    int anaId;
    int pstId;
};

}  // namespace

TfmqovCarSng::TfmqovCarSng(QObject* owner)
    : TfmqovCarBase(owner, &TdmqovActivations::SingleWindowOpen, &TdmqovActivations::SingleWindow)
{
    setObjectName(QStringLiteral("fmqovCarSng"));
    setWindowTitle(QStringLiteral("Caricamento per singolo"));

    tbSing = new QToolBar(QStringLiteral("Barra degli Strumenti"), orChild);
    tbSing->setObjectName(QStringLiteral("tbSing"));
    tbSing->setIconSize(QSize(16, 16));
    // Before the bar's stretch: at the left, as the frames' tool bars.
    if (auto* bar = qobject_cast<QBoxLayout*>(orChild->layout()))
        bar->insertWidget(0, tbSing);
    // The order of the names matters: the actions below ask for image 0 for the previous pupil and
    // 1 for the next. If an image is missing from the list, its action has no icon.
    LoadImageListFromImageDLL(*ilChildImages, {QStringLiteral("PREVSIT"), QStringLiteral("NEXTSIT")},
                              ImgKindIconOrBitmap);
    const auto action = [this](const char* name, const QString& caption, int image) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(caption);
        if (image < ilChildImages->Count())
            a->setIcon(QIcon(QPixmap::fromImage(ilChildImages->Image(image))));
        connect(a, &QAction::triggered, this, [this, a] { QzRunGuarded([this, a] { aNextSitExecute(a); }); });
        return a;
    };
    aPrevSit = action("aPrevSit", QStringLiteral("Alunno precedente"), 0);
    aNextSit = action("aNextSit", QStringLiteral("Alunno successivo"), 1);
    tbSing->addAction(aPrevSit);
    tbSing->addAction(aNextSit);
    // A tool bar has a widget for an action only once the action has been added, so these lookups
    // must follow addAction.
    tbPrior = qobject_cast<QToolButton*>(tbSing->widgetForAction(aPrevSit));
    tbNext = qobject_cast<QToolButton*>(tbSing->widgetForAction(aNextSit));
    tbPrior->setObjectName(QStringLiteral("tbPrior"));
    tbNext->setObjectName(QStringLiteral("tbNext"));

    // Ties a page pointer to the frames stacked on that page. The loop writes the pointer through
    // page, and writes null when none of the row's kinds has a frame. With kind 9 but not 8,
    // "Finale" is still made and holds the outcome alone.
    struct TabDef {
        QWidget** page;
        const char* tab;
        const char* caption;
        std::initializer_list<std::pair<int, const char*>> frames;  // kind and letters, top to bottom
    };
    const TabDef tabs[] = {
        {&tsVot, "tsVot", "Voti", {{0, "Vot"}}},
        {&tsVtp, "tsVtp", "Voti proposti", {{1, "Vtp"}}},
        {&tsTas, "tsTas", "Tassonomie", {{2, "Tas"}}},
        {&tsAss, "tsAss", "Assenze", {{3, "Ass"}}},
        {&tsAiu, "tsAiu", "Aiuti", {{4, "Aiu"}}},
        {&tsNot, "tsNot", "Note", {{5, "Not"}}},
        {&tsDeb, "tsDeb", "Debiti", {{7, "Deb"}}},
        {&tsGdzFin, "tsGdzFin", "Finale", {{8, "Gdz"}, {9, "Fin"}}},
        {&tsCre, "tsCre", "Crediti", {{6, "Cre"}}},
    };
    for (const TabDef& t : tabs) {
        QWidget* page = nullptr;
        for (const auto& [kind, letters] : t.frames) {
            // A kind whose frame this build lacks has no place; a page without any frame is not made.
            if (!HasKindFrame(kind))
                continue;
            if (!page)
                page = AddTab(t.tab, QString::fromUtf8(t.caption));
            AddKindFrame(page, kind, QStringLiteral("frqovCarSng") + QLatin1String(letters));
        }
        *t.page = page;
    }
    // "Finale": the judgement's memo takes the page's room, the outcome list keeps its own height.
    if (tsGdzFin && KindFrames[8])
        if (auto* box = qobject_cast<QBoxLayout*>(tsGdzFin->layout()))
            box->setStretchFactor(KindFrames[8], 1);
    frqovCarSngVot = static_cast<TfrqovCarVot*>(KindFrames[0]);
    frqovCarSngVtp = static_cast<TfrqovCarVot*>(KindFrames[1]);
    frqovCarSngTas = static_cast<TfrqovCarVot*>(KindFrames[2]);
    frqovCarSngAss = static_cast<TfrqovCarVot*>(KindFrames[3]);
    frqovCarSngAiu = static_cast<TfrqovCarVot*>(KindFrames[4]);
    frqovCarSngNot = static_cast<TfrqovCarNot*>(KindFrames[5]);
    frqovCarSngCre = static_cast<TfrqovCarCre*>(KindFrames[6]);
    frqovCarSngFin = static_cast<TfrqovCarFin*>(KindFrames[9]);
    frqovCarSngDeb = static_cast<TfrqovCarDeb*>(KindFrames[7]);
    frqovCarSngGdz = static_cast<TfrqovCarGdz*>(KindFrames[8]);

    // The outline shows on the proposed grades too.
    for (TfrqovCarVot* frame : {frqovCarSngVot, frqovCarSngVtp})
        frame->grGrid->OnDrawCell = [this](QObject* sender, int col, int row, const QRect& rect,
                                           TGridDrawState state) {
            // The sender is passed on because the handler serves two grids and must outline the
            // one being painted.
            frqovCarSngVotgrGridDrawCell(sender, col, row, rect, state);
        };
    connect(frqovCarSngVot->aPass, &QAction::triggered, this,
            [this] { QzRunGuarded([this] { frqovCarSngVotaPassExecute(); }); });
}

TfmqovCarSng::~TfmqovCarSng() = default;

QWidget* TfmqovCarSng::TabOf(int kind) const
{
    switch (kind) {
    case 0: return tsVot;
    case 1: return tsVtp;
    case 2: return tsTas;
    case 3: return tsAss;
    case 4: return tsAiu;
    case 5: return tsNot;
    case 6: return tsCre;
    case 7: return tsDeb;
    case 8:
    case 9: return tsGdzFin;
    default: return nullptr;
    }
}

bool TfmqovCarSng::TabShown(int kind) const
{
    QWidget* page = TabOf(kind);
    // Page visibility does not settle kinds 8 and 9, which share a page: with only 9 enabled, the
    // page is visible but HideKind has hidden frame 8. isHidden reports an explicit hide, so a
    // frame on a page that is not in front still counts as shown. TabOf returns null for an
    // unknown kind, which keeps the index in range.
    return page && KindFrames[kind] && pcMain->TabVisible(pcMain->IndexOf(page)) && !KindFrames[kind]->isHidden();
}

void TfmqovCarSng::PrepareKind(int kind)
{
    TfrqovCarBs* frame = KindFrames[kind];
    frame->show();
    frame->WindowKind = 1;
    frame->Session = Session;
    LinkGrids(kind);
    frame->Prepare(kind);
}

void TfmqovCarSng::HideKind(int kind)
{
    EmptyFrame(KindFrames[kind]);
    // The final page shows the frame of each enabled kind only.
    if (kind >= 8)
        KindFrames[kind]->hide();
}

void TfmqovCarSng::OpenTabs()
{
    CloseItemPicker();
    TdmqovDataSets* dm = dmqovDataSets();
    TdmqovActivations* act = dmqovActivations();
    if (!dm || !act)
        return;
    Session = qovCurrentSession(*dm);
    const bool sibling = act->IsScrutinio() || act->IsSegreteria();
    const auto show = [this](QWidget* page, bool shown) {
        if (!page)
            return;
        const int index = pcMain->IndexOf(page);
        pcMain->SetTabVisible(index, shown);
        pcMain->SetPageEnabled(index, shown);
    };
    const auto kindShown = [&](int kind) {
        if (!KindFrames[kind] || !KindEnabled(Session, kind))
            return false;
        // Kinds 0 to 5 need only a frame and the session's consent; credits, debts, judgement and
        // outcome (6 to 9) also need one of the two modes.
        return kind <= 5 || sibling;
    };
    // Tab order: grades and the like, notes, debts, then the final page, then credits (prepared after grades).
    for (int kind : {0, 1, 2, 3, 4, 5, 7, 8, 9, 6}) {
        if (!KindFrames[kind])
            continue;
        // The shared page stays if either kind is shown, and both passes compute the same answer,
        // so the second cannot hide what the first showed. With 8 refused and 9 enabled, only
        // frame 8 disappears.
        if (kind == 8 || kind == 9)
            show(tsGdzFin, kindShown(8) || kindShown(9));
        else
            show(TabOf(kind), kindShown(kind));
        if (kindShown(kind))
            PrepareKind(kind);
        else
            HideKind(kind);
    }
    ActivateAShownTab();
    RefreshWindow();
    SetOtherWindowReadOnly(true);
}

void TfmqovCarSng::RefreshWindow()
{
    setWindowTitle(Session.PupilCaption);
    for (TfrqovCarBs* frame : KindFrames)
        if (frame) {
            frame->laNameCaption->setText(Session.PupilName);
            frame->ApplyVisualParameters();
        }
    if (TdmqovParVis* pv = dmqovParVis()) {
        pv->SelectSection(0, 1);
        EvContr = pv->xpbContr->GetValue();
    }
    frqovCarSngVot->grGrid->viewport()->update();
    frqovCarSngVtp->grGrid->viewport()->update();
    update();
}

void TfmqovCarSng::SetEvContr(bool on)
{
    EvContr = on;
    frqovCarSngVot->grGrid->viewport()->update();
    frqovCarSngVtp->grGrid->viewport()->update();
}

void TfmqovCarSng::SetOtherWindowReadOnly(bool readOnly)
{
    TdmqovActivations* act = dmqovActivations();
    if (!act)
        return;
    // Only one window is handled: if both flags are set, the class window wins. The casts give
    // null for an absent window or one of another class, and nothing is changed then.
    if (act->ClassWindowOpen) {
        if (auto* cls = qobject_cast<TfmqovCarCls*>(act->ClassWindow.data()))
            for (TfrqovCarBs* frame : cls->KindFrames)
                if (frame)
                    frame->SetReadOnly(readOnly);
    } else if (act->SubjectWindowOpen) {
        if (auto* mat = qobject_cast<TfmqovCarMat*>(act->SubjectWindow.data()))
            for (TfrqovCarBs* frame : mat->findChildren<TfrqovCarBs*>())
                frame->SetReadOnly(readOnly);
    }
}

int TfmqovCarSng::ActiveTabKind() const
{
    const QWidget* page = pcMain->ActivePage();
    // The final page matches two kinds and the lower one with a frame is returned: 8, or 9 where
    // kind 8 has none.
    for (int kind = 0; kind < 10; ++kind)
        if (page && page == TabOf(kind) && KindFrames[kind])
            return kind;
    return -1;
}

void TfmqovCarSng::SelectTab(TqovSingleTab tab)
{
    // Indexed by the value of the tab argument, not by kind: credits are 8 here but kind 6. A
    // value out of range, a page that was not made or a hidden tab leaves the active page
    // unchanged.
    QWidget* const pages[] = {tsVot, tsVtp, tsTas, tsAss, tsAiu, tsNot, tsDeb, tsGdzFin, tsCre};
    const int i = static_cast<int>(tab);
    if (i < 0 || i >= 9 || !pages[i])
        return;
    const int index = pcMain->IndexOf(pages[i]);
    if (pcMain->TabVisible(index))
        pcMain->SetActivePageIndex(index);
}

void TfmqovCarSng::frqovCarSngVotgrGridDrawCell(QObject* sender, int col, int row, const QRect& rect, TGridDrawState)
{
    if (auto* painted = qobject_cast<TqurStringGrid*>(sender))
        OutlineDifferentGrade(painted, col, row, rect);
}

void TfmqovCarSng::frqovCarSngVotaPassExecute()
{
    PassProposed(QStringLiteral("Attenzione!\r\rQuesta procedura sostituirà i voti dell'alunno con i voti "
                                "proposti.\r\rContinuare?"),
                 1);
}

bool TfmqovCarSng::ConfirmClose()
{
    return Settle() != TqovSettled::Cancelled;
}

void TfmqovCarSng::FormClose(TCloseAction& action)
{
    // A cancelled close returns before the open flag, the other window's read-only state or the
    // picker is touched.
    if (!ConfirmClose()) {
        action = caNone;
        return;
    }
    TfmQzChildBase::FormClose(action);
    if (TdmqovActivations* act = dmqovActivations())
        act->SingleWindowOpen = false;
    SetOtherWindowReadOnly(false);
    CloseItemPicker();
    if (TdmqovDataSets* dm = dmqovDataSets())
        dm->ViewAnsId = dm->AnsId;
}

void TfmqovCarSng::aNextSitExecute(QAction* sender)
{
    const bool forward = sender == aNextSit;
    // Changes are settled first because OpenTabs, at the end, refills the grids for another pupil.
    if (!ConfirmClose())
        return;
    TdmqovDataSets* dm = dmqovDataSets();
    TdmqovActivations* act = dmqovActivations();
    if (!dm || !act)
        return;
    // The class's pupils in their order, read once.
    std::vector<Pupil> pupils;
    {
        TSQLClientDataSet* ds = dm->scdClsAlu;
        ds->Close();
        ds->SetFiltered(true);
        // The school office's mode selects the class through a query parameter and clears any
        // filter left over; the other modes use a filter such as "iClsId = 12". The dataset was
        // closed above, so Open runs with the new settings.
        if (act->IsSegreteria()) {
            dm->SchoolConnection();
            ds->SetFilter({});
            ds->Params().ParamByName(QStringLiteral("iClsId")).SetAsInteger(Session.ClsId);
        } else {
            ds->SetFilter(QStringLiteral("iClsId = ") + QString::number(Session.ClsId));
        }
        ds->Open();
        TField* sit = ds->FieldByName(QStringLiteral("iSitId"));
        TField* ana = ds->FieldByName(QStringLiteral("iAnaId"));
        TField* pst = ds->FindField(QStringLiteral("iPstId"));
        for (ds->First(); !ds->Eof(); ds->Next())
            pupils.push_back({sit->AsInteger(), ana->AsInteger(), pst ? pst->AsInteger() : 0});
        ds->Close();
    }
    int at = -1;
    for (int i = 0; i < static_cast<int>(pupils.size()); ++i)
        if (pupils[i].sitId == Session.SitId) {
            at = i;
            break;
        }
    // With 25 pupils and the current one at index 24, forward gives 25, past the end: the pressed
    // action is disabled and nothing moves. The separate test on at is needed because a pupil
    // missing from the list has at = -1, and forward would then give 0, the first pupil.
    const int next = at + (forward ? 1 : -1);
    if (at < 0 || next < 0 || next >= static_cast<int>(pupils.size())) {
        (forward ? aNextSit : aPrevSit)->setEnabled(false);
        return;
    }
    // A successful step makes the opposite one possible again, so an action disabled earlier at an
    // end of the list is restored.
    aNextSit->setEnabled(true);
    aPrevSit->setEnabled(true);
    if (act->ClassWindowOpen)
        FollowInClassWindow(forward);
    // The data module is moved before OpenTabs, which takes its session from there.
    dm->AnaId = pupils[next].anaId;
    dm->OpenPupil(pupils[next].sitId);
    dm->PstId = pupils[next].pstId;
    OpenTabs();
}

void TfmqovCarSng::FollowInClassWindow(bool forward)
{
    TdmqovActivations* act = dmqovActivations();
    auto* cls = act ? qobject_cast<TfmqovCarCls*>(act->ClassWindow.data()) : nullptr;
    if (!cls || cls->SingleRow < 0)
        return;
    // The remembered row moves once, then is converted for each shown grid. From row 5 on kind 0,
    // forward gives 6, which is row 5 in the absences grid with its single header row; from row 5
    // on kind 3, forward gives 6, which is row 7 in the grades grid.
    cls->SingleRow += forward ? 1 : -1;
    const bool rememberedTwo = TwoHeaderRows(cls->SingleKind);
    for (int kind = 0; kind < 10; ++kind) {
        if (!cls->TabShown(kind))
            continue;
        TqurStringGrid* grid = cls->KindFrames[kind]->grGrid;
        int row = cls->SingleRow;
        if (TwoHeaderRows(kind) && !rememberedTwo)
            ++row;
        else if (!TwoHeaderRows(kind) && rememberedTwo)
            --row;
        // A row that falls in the headers or past the last one leaves that grid's selection where
        // it was.
        if (row >= grid->nRowIntest && row < grid->RowCount())
            grid->SetRow(row);
    }
}

void qovRegisterCarSng()
{
    // The name is the key for both registering and unregistering, so the two strings must stay
    // identical.
    QzRegisterClass(QStringLiteral("TfmqovCarSng"),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmqovCarSng>(owner); });
}

void qovUnregisterCarSng()
{
    QzUnRegisterClass(QStringLiteral("TfmqovCarSng"));
}

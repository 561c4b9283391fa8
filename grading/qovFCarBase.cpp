/*
 * Runs an entry window whose frames sit in KindFrames, indexed by data kind, with null where a
 * kind has no frame. Derived windows add the tabs and frames and tell through TabShown which are
 * in use. One check of the current cells guards both leaving a tab and closing. Closing then goes
 * through Settle, which asks what to save and saves kind by kind, and any refusal on that path
 * keeps the window open. The open flag in the command module is set in FormCreate and cleared in
 * FormClose or, failing that, in the destructor.
 */
#include "grading/qovFCarBase.h"

#include "framework/QzCPageControl.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "grading/qovFCarSave.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarCre.h"
#include "grading/qovRCarDeb.h"
#include "grading/qovRCarFin.h"
#include "grading/qovRCarGdz.h"
#include "grading/qovRCarNot.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"

#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The kinds whose current cell is checked.
constexpr int kCheckedKinds[] = {0, 1, 2, 3, 4, 6};

// The save order of the kinds.
constexpr int kSaveOrder[] = {0, 1, 2, 3, 4, 5, 7, 9, 6, 8};

// The position in the array is the data kind, and the index is not checked, so callers must stay
// within 0 to 9.
QCheckBox* BoxOf(TfmqovCarSave& dialog, int kind)
{
    QCheckBox* const boxes[] = {dialog.cbVot, dialog.cbVtp, dialog.cbTas, dialog.cbAss, dialog.cbAiu,
                                dialog.cbNot, dialog.cbCre, dialog.cbDeb, dialog.cbGdz, dialog.cbFin};
    return boxes[kind];
}

// Asked only for the kinds in kCheckedKinds, so the last branch stands for kind 6 alone. A kind
// added to that list needs its own words here.
QString CloseMessage(int kind)
{
    const char* words = kind == 0   ? "dei voti"
                        : kind == 1 ? "dei voti proposti"
                        : kind == 2 ? "delle tassonomie"
                        : kind == 3 ? "delle assenze"
                        : kind == 4 ? "degli aiuti"
                                    : "dei crediti";
    return QStringLiteral("Impossibile chiudere il caricamento %1.").arg(QLatin1String(words));
}

}  // namespace

// Pointers to members let each derived window name its own flag and reference in the command
// module while the handling stays here.
TfmqovCarBase::TfmqovCarBase(QObject* owner, bool TdmqovActivations::*openFlag,
                             QPointer<QWidget> TdmqovActivations::*windowRef)
    : TfmQzChildBase(owner), m_openFlag(openFlag), m_windowRef(windowRef)
{
    // Always shown maximised: no rescaling of a designed size.
    Scaled = false;
    pcMain = new TQzPageControl(paMain);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    MainLayout()->addWidget(pcMain, 1);
    pcMain->OnChanging = [this](QObject* sender, bool& allow) { pcMainChanging(sender, allow); };
}

// The flag is cleared only if the module's reference is empty or still names this window. If it
// already names another window, the flag belongs to that one and stays set.
TfmqovCarBase::~TfmqovCarBase()
{
    // Gone without the closing (the program ends): the flag must not outlive the window.
    if (TdmqovActivations* act = dmqovActivations())
        if (!(act->*m_windowRef) || act->*m_windowRef == this)
            act->*m_openFlag = false;
}

bool TfmqovCarBase::KindEnabled(const TqovSession& s, int kind)
{
    const int enabled[] = {s.ExpVot, s.ExpVtp, s.ExpTas, s.ExpAss, s.ExpAiu, s.ExpNot, s.ExpCre, s.ExpDeb, s.ExpGdz,
                           s.ExpEsi};
    // The range test comes first, so a kind outside 0 to 9 answers false without reading the
    // array.
    return kind >= 0 && kind < 10 && enabled[kind] != 0;
}

bool TfmqovCarBase::HasKindFrame(int kind)
{
    return kind >= 0 && kind <= 9;
}

QWidget* TfmqovCarBase::AddTab(const char* name, const QString& caption)
{
    QWidget* page = pcMain->AddPage(QString::fromLatin1(name), caption);
    // AddKindFrame places its frame through the page's layout, so a page without one would break
    // it.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

// Kinds 0 to 4 share one frame class, which is why code elsewhere may cast frames 0 and 1 to
// TfrqovCarVot. The page becomes the frame's parent and so its owner; KindFrames only refers to
// it.
TfrqovCarBs* TfmqovCarBase::AddKindFrame(QWidget* page, int kind, const QString& name)
{
    TfrqovCarBs* frame = nullptr;
    if (kind >= 0 && kind <= 4)
        frame = new TfrqovCarVot(page);
    else if (kind == 5)
        frame = new TfrqovCarNot(page);
    else if (kind == 6)
        frame = new TfrqovCarCre(page);
    else if (kind == 7)
        frame = new TfrqovCarDeb(page);
    else if (kind == 8)
        frame = new TfrqovCarGdz(page);
    else if (kind == 9)
        frame = new TfrqovCarFin(page);
    // Leaving here for an unknown kind also keeps an out-of-range index away from KindFrames.
    if (!frame)
        return nullptr;
    frame->setObjectName(name);
    page->layout()->addWidget(frame);
    KindFrames[kind] = frame;
    return frame;
}

void TfmqovCarBase::LinkGrids(int kind)
{
    // Debts average over the grades and proposed grades tabs, credits over the grades tab, each only when shown
    // (and prepared: their tabs come first); otherwise they read the stored grades.
    TqurStringGrid* grades = TabShown(0) ? KindFrames[0]->grGrid : nullptr;
    // The cast relies on AddKindFrame having made this kind's frame, and there is no null test, so
    // the frame must be added before its grids are linked.
    if (kind == 6)
        static_cast<TfrqovCarCre*>(KindFrames[6])->LinkedGradesGrid = grades;
    if (kind == 7) {
        auto* debts = static_cast<TfrqovCarDeb*>(KindFrames[7]);
        debts->LinkedGradesGrid = grades;
        debts->LinkedProposalsGrid = TabShown(1) ? KindFrames[1]->grGrid : nullptr;
    }
}

void TfmqovCarBase::EmptyFrame(TfrqovCarBs* frame)
{
    frame->Session = Session;
    frame->grGrid->SetColCount(0);
    frame->grGrid->SetRowCount(0);
    // With the mark cleared, Settle neither counts this frame as changed nor offers it for saving.
    frame->grGrid->Modificato = false;
}

void TfmqovCarBase::FormCreate()
{
    TfmQzChildBase::FormCreate();
    if (TdmqovActivations* act = dmqovActivations())
        act->*m_openFlag = true;
    // All tabs start hidden with the first page active; once some are made visible,
    // ActivateAShownTab moves off a page that is still hidden.
    pcMain->SetActivePageIndex(0);
    for (int i = 0; i < pcMain->PageCount(); ++i)
        pcMain->SetTabVisible(i, false);
}

void TfmqovCarBase::FormShow()
{
    // Read before the base handler runs, so that it tells the state on entry to this show.
    const bool first = !FirstShown();
    TfmQzChildBase::FormShow();
    // Once, when the command has shown the sub-window at the size it was made with. Maximising again at a later
    // show (another window maximised in front of this one shows it again) would bring this window back in front.
    if (first)
        if (QMdiSubWindow* sub = SubWindow())
            QTimer::singleShot(0, sub, [sub] { sub->showMaximized(); });
}

void TfmqovCarBase::FormClose(TCloseAction& action)
{
    // The single-pupil window is dealt with before anything is settled, so a refusal there comes
    // before any question about saving here.
    if (!qovCloseSingleWindow()) {
        action = caNone;
        return;
    }
    // Only Cancelled keeps the window open; discarded changes let it close just as saved ones do.
    if (Settle() == TqovSettled::Cancelled) {
        action = caNone;
        return;
    }
    TfmQzChildBase::FormClose(action);
    if (TdmqovActivations* act = dmqovActivations())
        act->*m_openFlag = false;
    CloseItemPicker();
}

void TfmqovCarBase::CloseItemPicker()
{
    TdmqovActivations* act = dmqovActivations();
    if (act && act->PickerOpen && act->Picker)
        act->Picker->close();
}

// Keeps the active page if it is visible, and also when no page is visible at all.
void TfmqovCarBase::ActivateAShownTab()
{
    if (pcMain->TabVisible(pcMain->ActivePageIndex()))
        return;
    for (int i = 0; i < pcMain->PageCount(); ++i)
        if (pcMain->TabVisible(i)) {
            pcMain->SetActivePageIndex(i);
            return;
        }
}

int TfmqovCarBase::ActiveTabRow() const
{
    const int kind = ActiveTabKind();
    return kind >= 0 && KindFrames[kind] ? KindFrames[kind]->grGrid->Row() : -1;
}

// Stops at the first invalid cell, so at most one kind is reported at a time. Frames on hidden
// tabs are passed over, since the user could not correct a cell there.
bool TfmqovCarBase::CellsValid(const std::function<QString(int kind)>& message)
{
    for (int kind : kCheckedKinds)
        if (KindFrames[kind] && TabShown(kind) && !KindFrames[kind]->ValidateCurrentCell(message(kind)))
            return false;
    return true;
}

void TfmqovCarBase::pcMainChanging(QObject*, bool& allow)
{
    // Only ever withdraws permission: a change already refused stays refused and no cell is
    // checked.
    if (allow)
        allow = CellsValid([](int) { return QStringLiteral("Impossibile cambiare pagina."); });
}

// The cells are checked even when nothing is modified, so an invalid one alone gives Cancelled.
// With valid cells and no changes the answer is Saved, and no dialog appears.
TqovSettled TfmqovCarBase::Settle()
{
    if (!CellsValid(&CloseMessage))
        return TqovSettled::Cancelled;
    bool modified = false;
    for (TfrqovCarBs* frame : KindFrames)
        modified = modified || (frame && frame->grGrid->Modificato);
    if (!modified)
        return TqovSettled::Saved;

    std::unique_ptr<TfmqovCarSave> dialog(QzCreateForm<TfmqovCarSave>(this));
    // The unique_ptr owns the dialog; if closing freed it as well, the boxes read below would be
    // gone and the dialog would be deleted twice.
    dialog->SetFreeOnClose(false);
    for (int kind = 0; kind < 10; ++kind)
        TfmqovCarSave::Offer(BoxOf(*dialog, kind), KindFrames[kind] && KindFrames[kind]->grGrid->Modificato);
    const int choice = dialog->Ask();
    if (choice == TfmqovCarSave::ChoiceCancel)
        return TqovSettled::Cancelled;
    if (choice == TfmqovCarSave::ChoiceDiscard)
        return TqovSettled::Discarded;
    // The ticks are copied out because the boxes belong to the dialog, which is destroyed before
    // saving starts. A box counts only when both ticked and enabled.
    std::array<bool, 10> save{};
    for (int kind = 0; kind < 10; ++kind)
        save[kind] = BoxOf(*dialog, kind)->isChecked() && BoxOf(*dialog, kind)->isEnabled();
    dialog.reset();
    // The order is not numeric: with debts (7) and credits (6) both ticked, debts are saved first.
    // If debts fail, grades saved earlier in the loop stay saved and credits are not attempted.
    for (int kind : kSaveOrder) {
        if (!save[kind])
            continue;
        // The first failing kind stops: its error shows, the window stays, what is not saved stays modified.
        try {
            KindFrames[kind]->SaveData();
        } catch (const std::exception& e) {
            QzShowException(e);
            return TqovSettled::Cancelled;
        }
    }
    return TqovSettled::Saved;
}

void TfmqovCarBase::OutlineDifferentGrade(TqurStringGrid* painted, int col, int row, const QRect& rect)
{
    if (!EvContr || col < painted->nColIntest || row < painted->nRowIntest)
        return;
    // Both grids are read at the same column and row, so they must share one layout, and frames 0
    // and 1 must exist whenever EvContr is on. A cell without a record in either grid gets no
    // outline.
    const auto grade = KindFrames[0]->grGrid->Objects<TRecVot>(col, row);
    const auto proposal = KindFrames[1]->grGrid->Objects<TRecVot>(col, row);
    if (!grade || !proposal || grade->iValDato == proposal->iValDato)
        return;
    if (QPainter* canvas = painted->Canvas()) {
        // The grid goes on painting with the same painter, so its pen and brush are put back
        // afterwards.
        canvas->save();
        canvas->setBrush(Qt::NoBrush);
        canvas->setPen(QPen(Qt::green, 1));
        // A one-pixel outline extends one pixel beyond the rectangle's width and height: 80 by 20
        // would cover 81 by 21 and spill into the next cells.
        canvas->drawRect(rect.adjusted(0, 0, -1, -1));
        canvas->restore();
    }
}

void TfmqovCarBase::PassProposed(const QString& question, int scope)
{
    auto* grades = static_cast<TfrqovCarVot*>(KindFrames[0]);
    auto* proposed = static_cast<TfrqovCarVot*>(KindFrames[1]);
    if (proposed->grGrid->Modificato)
        proposed->aSaveExecute();
    // Tested again because the save may not have gone through. The transfer goes through the data
    // module, not this grid, so unsaved proposals would be missed.
    if (proposed->grGrid->Modificato) {
        QzMessageDlg(QStringLiteral("Impossibile eseguire il passaggio dei dati!\r\rI voti proposti non sono stati salvati."),
                     mtInformation, {mbOK}, mbOK);
        return;
    }
    // Asked after the save, so answering no stops the transfer but leaves the proposals saved.
    if (QzMessageDlg(question, mtWarning, {mbYes, mbNo}, mbYes) != IDYES)
        return;
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return;
    // A transfer that fails leaves the grades file as it was: the error shows and the tab keeps what it has.
    try {
        dm->PassProposedToGrades(Session, scope);
    } catch (const std::exception& e) {
        QzShowException(e);
        return;
    }
    // Reached only after a successful transfer; the grid still holds the earlier grades until it
    // is reloaded.
    grades->Reload();
    grades->grGrid->viewport()->update();
}

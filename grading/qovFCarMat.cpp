#include "grading/qovFCarMat.h"

#include "framework/QzCPageControl.h"
#include "framework/QzFVuota.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "grading/qovFCarSave.h"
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
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The grade-like frames' words in "Impossibile chiudere il caricamento %s.", in tab order.
const char* const kCloseWords[] = {"dei voti", "dei voti proposti", "delle tassonomie", "delle assenze",
                                   "degli aiuti"};

QWidget* AddTab(TQzPageControl* pages, const char* name, const QString& caption)
{
    QWidget* page = pages->AddPage(QString::fromLatin1(name), caption);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

template <class Frame>
Frame* AddFrame(QWidget* page, const char* name)
{
    auto* frame = new Frame(page);
    frame->setObjectName(QString::fromLatin1(name));
    page->layout()->addWidget(frame);
    return frame;
}

}  // namespace

TfmqovCarMat::TfmqovCarMat(QObject* owner)
    : TfmQzChildBase(owner)
{
    setObjectName(QStringLiteral("fmqovCarMat"));
    setWindowTitle(QStringLiteral("Caricamento per materia"));
    // Always shown maximised: no rescaling of a designed size.
    Scaled = false;
    pcMain = new TQzPageControl(paMain);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    MainLayout()->addWidget(pcMain, 1);
    tsVot = AddTab(pcMain, "tsVot", QStringLiteral("Voti"));
    tsVtp = AddTab(pcMain, "tsVtp", QStringLiteral("Voti proposti"));
    tsTas = AddTab(pcMain, "tsTas", QStringLiteral("Tassonomie"));
    tsAss = AddTab(pcMain, "tsAss", QStringLiteral("Assenze"));
    tsAiu = AddTab(pcMain, "tsAiu", QStringLiteral("Aiuti"));
    tsNot = AddTab(pcMain, "tsNot", QStringLiteral("Note"));
    tsDeb = AddTab(pcMain, "tsDeb", QStringLiteral("Debiti"));
    frqovCarMatVot = AddFrame<TfrqovCarVot>(tsVot, "frqovCarMatVot");
    frqovCarMatVtp = AddFrame<TfrqovCarVot>(tsVtp, "frqovCarMatVtp");
    frqovCarMatTas = AddFrame<TfrqovCarVot>(tsTas, "frqovCarMatTas");
    frqovCarMatAss = AddFrame<TfrqovCarVot>(tsAss, "frqovCarMatAss");
    frqovCarMatAiu = AddFrame<TfrqovCarVot>(tsAiu, "frqovCarMatAiu");
    frqovCarMatNot = AddFrame<TfrqovCarNot>(tsNot, "frqovCarMatNot");
    frqovCarMatDeb = AddFrame<TfrqovCarDeb>(tsDeb, "frqovCarMatDeb");

    pcMain->OnChanging = [this](QObject* sender, bool& allow) { pcMainChanging(sender, allow); };
    frqovCarMatVot->grGrid->OnDrawCell = [this](QObject* sender, int col, int row, const QRect& rect,
                                                TGridDrawState state) {
        frqovCarMatVotgrGridDrawCell(sender, col, row, rect, state);
    };
    connect(frqovCarMatVot->aPass, &QAction::triggered, this,
            [this] { QzRunGuarded([this] { frqovCarMatVotaPassExecute(); }); });
}

TfmqovCarMat::~TfmqovCarMat()
{
    // Gone without the closing (the program ends): the flag must not outlive the window.
    if (TdmqovActivations* act = dmqovActivations())
        if (!act->SubjectWindow || act->SubjectWindow == this)
            act->SubjectWindowOpen = false;
}

std::array<TfrqovCarBs*, 6> TfmqovCarMat::Frames() const
{
    return {frqovCarMatVot, frqovCarMatVtp, frqovCarMatTas, frqovCarMatAss, frqovCarMatAiu, frqovCarMatNot};
}

void TfmqovCarMat::FormCreate()
{
    TfmQzChildBase::FormCreate();
    if (TdmqovActivations* act = dmqovActivations())
        act->SubjectWindowOpen = true;
    pcMain->SetActivePage(tsVot);
    for (int i = 0; i < pcMain->PageCount(); ++i)
        pcMain->SetTabVisible(i, false);
}

void TfmqovCarMat::FormShow()
{
    const bool first = !FirstShown();
    TfmQzChildBase::FormShow();
    // Once, when the command has shown the sub-window at the size it was made with. Maximising again at a later
    // show (another window maximised in front of this one shows it again) would bring this window back in front.
    if (first)
        if (QMdiSubWindow* sub = SubWindow())
            QTimer::singleShot(0, sub, [sub] { sub->showMaximized(); });
}

void TfmqovCarMat::CloseItemPicker()
{
    TdmqovActivations* act = dmqovActivations();
    if (act && act->PickerOpen && act->Picker)
        act->Picker->close();
}

void TfmqovCarMat::OpenTabs()
{
    // The picker points at grids about to be refilled.
    CloseItemPicker();
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return;
    Session = qovCurrentSession(*dm);
    const int enabled[] = {Session.ExpVot, Session.ExpVtp, Session.ExpTas, Session.ExpAss, Session.ExpAiu,
                           Session.ExpNot};
    const auto frames = Frames();
    for (int kind = 0; kind <= 5; ++kind) {
        TfrqovCarBs* frame = frames[kind];
        if (enabled[kind] != 0) {
            pcMain->SetTabVisible(kind, true);
            frame->WindowKind = 2;
            frame->Session = Session;
            frame->Prepare(kind);
        } else {
            pcMain->SetTabVisible(kind, false);
            // Nothing of an earlier subject may stay behind a hidden tab to be saved or compared.
            frame->Session = Session;
            frame->grGrid->SetColCount(0);
            frame->grGrid->SetRowCount(0);
            frame->grGrid->Modificato = false;
        }
    }
    // The subject's debts: the school office's mode only; the teacher's debts have a window of their own.
    TdmqovActivations* act = dmqovActivations();
    const bool debts = Session.ExpDeb != 0 && act && act->IsSegreteria();
    pcMain->SetTabVisible(pcMain->IndexOf(tsDeb), debts);
    frqovCarMatDeb->Session = Session;
    if (debts) {
        frqovCarMatDeb->WindowKind = 2;
        frqovCarMatDeb->LinkedGradesGrid = Session.ExpVot != 0 ? frqovCarMatVot->grGrid : nullptr;
        frqovCarMatDeb->LinkedProposalsGrid = Session.ExpVtp != 0 ? frqovCarMatVtp->grGrid : nullptr;
        frqovCarMatDeb->Prepare(7);
    } else {
        frqovCarMatDeb->grGrid->SetColCount(0);
        frqovCarMatDeb->grGrid->SetRowCount(0);
        frqovCarMatDeb->grGrid->Modificato = false;
    }
    if (!pcMain->TabVisible(pcMain->ActivePageIndex()))
        for (int i = 0; i < pcMain->PageCount(); ++i)
            if (pcMain->TabVisible(i)) {
                pcMain->SetActivePageIndex(i);
                break;
            }
    RefreshWindow();
}

void TfmqovCarMat::RefreshWindow()
{
    setWindowTitle(Session.SubjectCaption);
    for (TfrqovCarBs* frame : Frames())
        frame->ApplyVisualParameters();
    if (TdmqovParVis* pv = dmqovParVis()) {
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
    return page == tsDeb ? 7 : -1;
}

int TfmqovCarMat::ActiveTabRow() const
{
    const int kind = ActiveTabKind();
    if (kind == 7)
        return frqovCarMatDeb->grGrid->Row();
    return kind >= 0 && kind <= 5 ? Frames()[kind]->grGrid->Row() : -1;
}

void TfmqovCarMat::pcMainChanging(QObject*, bool& allow)
{
    const auto frames = Frames();
    for (int kind = 0; kind <= 4 && allow; ++kind)
        if (pcMain->TabVisible(kind) && !frames[kind]->ValidateCurrentCell(QStringLiteral("Impossibile cambiare pagina.")))
            allow = false;
}

void TfmqovCarMat::frqovCarMatVotgrGridDrawCell(QObject*, int col, int row, const QRect& rect, TGridDrawState)
{
    TqurStringGrid* grid = frqovCarMatVot->grGrid;
    if (!EvContr || col < grid->nColIntest || row < grid->nRowIntest)
        return;
    const auto grade = grid->Objects<TRecVot>(col, row);
    const auto proposed = frqovCarMatVtp->grGrid->Objects<TRecVot>(col, row);
    if (!grade || !proposed || grade->iValDato == proposed->iValDato)
        return;
    if (QPainter* canvas = grid->Canvas()) {
        canvas->save();
        canvas->setBrush(Qt::NoBrush);
        canvas->setPen(QPen(Qt::green, 1));
        canvas->drawRect(rect.adjusted(0, 0, -1, -1));
        canvas->restore();
    }
}

void TfmqovCarMat::frqovCarMatVotaPassExecute()
{
    if (frqovCarMatVtp->grGrid->Modificato)
        frqovCarMatVtp->aSaveExecute();
    if (frqovCarMatVtp->grGrid->Modificato) {
        QzMessageDlg(QStringLiteral("Impossibile eseguire il passaggio dei dati!\r\rI voti proposti non sono stati salvati."),
                     mtInformation, {mbOK}, mbOK);
        return;
    }
    if (QzMessageDlg(QStringLiteral("Attenzione!\r\rQuesta procedura sostituirà i voti della materia con i voti "
                                    "proposti.\r\rContinuare?"),
                     mtWarning, {mbYes, mbNo}, mbYes)
        != IDYES)
        return;
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return;
    // A transfer that fails leaves the grades file as it was: the error shows and the tab keeps what it has.
    try {
        dm->PassProposedToGrades(Session, 2);
    } catch (const std::exception& e) {
        QzShowException(e);
        return;
    }
    frqovCarMatVot->Reload();
    frqovCarMatVot->grGrid->viewport()->update();
}

TqovSettled TfmqovCarMat::Settle()
{
    const auto frames = Frames();
    for (int kind = 0; kind <= 4; ++kind)
        if (pcMain->TabVisible(kind)
            && !frames[kind]->ValidateCurrentCell(
                QStringLiteral("Impossibile chiudere il caricamento %1.").arg(QLatin1String(kCloseWords[kind]))))
            return TqovSettled::Cancelled;

    bool modified = frqovCarMatDeb->grGrid->Modificato;
    for (TfrqovCarBs* frame : frames)
        modified = modified || frame->grGrid->Modificato;
    if (!modified)
        return TqovSettled::Saved;

    std::unique_ptr<TfmqovCarSave> dialog(QzCreateForm<TfmqovCarSave>(this));
    dialog->SetFreeOnClose(false);
    const std::array<QCheckBox*, 6> boxes{dialog->cbVot, dialog->cbVtp, dialog->cbTas,
                                          dialog->cbAss, dialog->cbAiu, dialog->cbNot};
    for (int kind = 0; kind <= 5; ++kind)
        TfmqovCarSave::Offer(boxes[kind], frames[kind]->grGrid->Modificato);
    TfmqovCarSave::Offer(dialog->cbDeb, frqovCarMatDeb->grGrid->Modificato);
    const int choice = dialog->Ask();
    if (choice == TfmqovCarSave::ChoiceCancel)
        return TqovSettled::Cancelled;
    if (choice == TfmqovCarSave::ChoiceDiscard)
        return TqovSettled::Discarded;
    std::array<bool, 6> save{};
    for (int kind = 0; kind <= 5; ++kind)
        save[kind] = boxes[kind]->isChecked() && boxes[kind]->isEnabled();
    const bool saveDebts = dialog->cbDeb->isChecked() && dialog->cbDeb->isEnabled();
    dialog.reset();
    for (int kind = 0; kind <= 5; ++kind) {
        if (!save[kind])
            continue;
        // The first failing kind stops: its error shows, the window stays, what is not saved stays modified.
        try {
            frames[kind]->SaveData();
        } catch (const std::exception& e) {
            QzShowException(e);
            return TqovSettled::Cancelled;
        }
    }
    if (saveDebts) {
        try {
            frqovCarMatDeb->SaveData();
        } catch (const std::exception& e) {
            QzShowException(e);
            return TqovSettled::Cancelled;
        }
    }
    return TqovSettled::Saved;
}

void TfmqovCarMat::FormClose(TCloseAction& action)
{
    // The single-pupil window shows this window's rows: it closes first, and when it stays open this one stays too.
    if (!qovCloseSingleWindow()) {
        action = caNone;
        return;
    }
    if (Settle() == TqovSettled::Cancelled) {
        action = caNone;
        return;
    }
    TfmQzChildBase::FormClose(action);
    if (TdmqovActivations* act = dmqovActivations())
        act->SubjectWindowOpen = false;
    CloseItemPicker();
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

/*
 * Hosts a single debts frame in an MDI child and guards its unsaved entries. OpenFrame hands the
 * frame the current session and loads it; AskToSave settles a modified grid and is the common gate
 * for FormClose and SettleChanges. DebtsWindowOpen is raised in FormCreate and lowered both on
 * close and in the destructor, so it also drops when the window is destroyed without being closed.
 */
#include "grading/qovFCarDeb.h"

#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarDeb1.h"
#include "grading/qovUSGGrid.h"

#include <QMdiSubWindow>
#include <QVBoxLayout>

TfmqovCarDeb::TfmqovCarDeb(QObject* owner) : TfmQzChildBase(owner)
{
    setObjectName(QStringLiteral("fmqovCarDeb"));
    setWindowTitle(QStringLiteral("Caricamento debiti"));
    frqovCarDebDoc = new TfrqovCarDeb1(paMain);
    frqovCarDebDoc->setObjectName(QStringLiteral("frqovCarDebDoc"));
    MainLayout()->addWidget(frqovCarDebDoc, 1);
}

TfmqovCarDeb::~TfmqovCarDeb()
{
    // One debts window at a time: when it goes, none is open.
    if (TdmqovActivations* act = dmqovActivations())
        act->DebtsWindowOpen = false;
}

void TfmqovCarDeb::FormCreate()
{
    TfmQzChildBase::FormCreate();
    if (TdmqovActivations* act = dmqovActivations())
        act->DebtsWindowOpen = true;
}

void TfmqovCarDeb::FormShow()
{
    // Read before the base call, so the test reflects the state on entry. Only the first show
    // maximises; later ones leave the window's size alone.
    const bool first = !FirstShown();
    TfmQzChildBase::FormShow();
    if (first)
        if (QMdiSubWindow* sub = SubWindow())
            sub->showMaximized();
}

void TfmqovCarDeb::OpenFrame()
{
    if (TdmqovDataSets* dm = dmqovDataSets())
        frqovCarDebDoc->Session = qovCurrentSession(*dm);
    frqovCarDebDoc->WindowKind = 3;
    frqovCarDebDoc->Prepare(30);
}

bool TfmqovCarDeb::AskToSave()
{
    if (!frqovCarDebDoc->grGrid->Modificato)
        return true;
    const int answer = QzMessageDlg(QStringLiteral("Salvare le modifiche prima di chiudere?"), mtInformation,
                                    {mbYes, mbNo, mbCancel}, mbYes);
    if (answer == IDNO)
        return true;
    // Any answer other than Yes or No, such as Cancel, counts as a refusal, and the caller must
    // then leave the window and its entries as they are.
    if (answer != IDYES)
        return false;
    try {
        frqovCarDebDoc->SaveData();
    } catch (const std::exception& e) {
        // The file is as it was and the entries are still in the grid: the window stays.
        QzShowException(e);
        return false;
    }
    return true;
}

bool TfmqovCarDeb::SettleChanges()
{
    return AskToSave();
}

void TfmqovCarDeb::FormClose(TCloseAction& action)
{
    // A refusal is handled before anything is torn down: the picker stays open and DebtsWindowOpen
    // stays true.
    if (!AskToSave()) {
        action = caNone;
        return;
    }
    if (TfmqovSelItem* picker = TfmqovSelItem::Current())
        picker->close();
    TfmQzChildBase::FormClose(action);
    if (TdmqovActivations* act = dmqovActivations())
        act->DebtsWindowOpen = false;
}

void qovRegisterCarDeb()
{
    QzRegisterClass(QStringLiteral("TfmqovCarDeb"),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmqovCarDeb>(owner); });
}

void qovUnregisterCarDeb()
{
    QzUnRegisterClass(QStringLiteral("TfmqovCarDeb"));
}

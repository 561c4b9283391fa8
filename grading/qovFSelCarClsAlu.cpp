/*
 * Puts a grid of pupils under the inherited class grid and keeps the two in step. In the database
 * mode a data change in the class grid reloads scdClsAlu through its iClsId parameter, while in
 * the "Scrutinio" mode FormCreate loads it once from the file. On OK the pupil's ids are read
 * first, the inherited step then opens the class session, and the pupil is opened last.
 */
#include "grading/qovFSelCarClsAlu.h"

#include "framework/QzCDB.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRSelRO.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"

#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TfmQovSelCarClsAlu::TfmQovSelCarClsAlu(QObject* owner) : TfmQovSelCarCls(owner)
{
    setWindowTitle(QStringLiteral("Seleziona alunno"));
    setObjectName(QStringLiteral("fmQovSelCarClsAlu"));
    ClientLayout()->removeWidget(frqovSelCls);
    Splitter1 = new QSplitter(Qt::Vertical, ClientArea());
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(3);
    Splitter1->addWidget(frqovSelCls);
    frqovSelClsAlu = new TfrqovSelRO(Splitter1);
    frqovSelClsAlu->setObjectName(QStringLiteral("frqovSelClsAlu"));
    Splitter1->addWidget(frqovSelClsAlu);
    Splitter1->setStretchFactor(1, 1);
    ClientLayout()->addWidget(Splitter1, 1);
    resize(463, height());
    Splitter1->setSizes({140, height() - 33 - 21 - 140 - 3});
    frqovSelCls->xdsMain->OnDataChange = [this](TDataSource* sender, TField* field) {
        frqovSelClsxdsMainDataChange(sender, field);
    };
}

TfmQovSelCarClsAlu::~TfmQovSelCarClsAlu()
{
    // The handler captures this object, but the class grid belongs to the base class and outlives
    // this destructor, so the link is cut here.
    frqovSelCls->xdsMain->OnDataChange = nullptr;
}

void TfmQovSelCarClsAlu::FormCreate()
{
    TfmQovSelCarCls::FormCreate();
    TdmqovActivations* act = dmqovActivations();
    TdmqovDataSets* dm = dmqovDataSets();
    frqovSelClsAlu->SetKind(QStringLiteral("ClsAlu"));
    frqovSelClsAlu->xdsMain->SetDataSet(dm->scdClsAlu);
    frqovSelCls->setVisible(act->IsSegreteria());
    Panel2->setVisible(act->IsSegreteria());
    if (act->IsScrutinio())
        static_cast<TClientDataSet*>(dm->scdClsAlu)->LoadFromFile(act->WorkFile(QStringLiteral("ClsAlu.xml")));
}

void TfmQovSelCarClsAlu::FormShow()
{
    TfmQovSelCarCls::FormShow();
    buOk->setEnabled(true);
}

void TfmQovSelCarClsAlu::frqovSelClsxdsMainDataChange(TDataSource*, TField*)
{
    // Class moves caused by OK's own opening of the session must not reload the pupils.
    if (Opening() || !dmqovActivations()->IsSegreteria())
        return;
    TdmqovDataSets* dm = dmqovDataSets();
    dm->SchoolConnection();
    dm->scdClsAlu->Close();
    // Without a current class CurrentInt gives 0, and the query runs for class 0.
    dm->scdClsAlu->Params().ParamByName(QStringLiteral("iClsId")).SetAsInteger(CurrentInt(dm->scdClsSes, "iClsId"));
    dm->scdClsAlu->Open();
}

void TfmQovSelCarClsAlu::buOkClick()
{
    TdmqovDataSets* dm = dmqovDataSets();
    // Read before the session opens, because the opening may close the pupils or move their row.
    // If it raises, AnaId and PstId keep their former values.
    const int sitId = CurrentInt(dm->scdClsAlu, "iSitId");
    const int anaId = CurrentInt(dm->scdClsAlu, "iAnaId");
    const int pstId = CurrentInt(dm->scdClsAlu, "iPstId");
    TfmQovSelCarCls::buOkClick();
    dm->AnaId = anaId;
    dm->PstId = pstId;
    dm->OpenPupil(sitId);
}

void TfmQovSelCarClsAlu::FormClose(TCloseAction& action)
{
    TfmQovSelCarCls::FormClose(action);
    dmqovDataSets()->scdClsAlu->Close();
}

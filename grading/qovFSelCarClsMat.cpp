/*
 * Shows the subjects of the class that is current in the inherited class grid and hands the chosen
 * one to the data module. A data change in the class grid drives everything: it filters the
 * subjects' file in the "Docente" mode or runs the query with new parameters in the database mode.
 * OK depends on two flags, the base's for the classes and m_subjectsRead for the subjects. OK also
 * remembers its subject, so that RestoreRows can return to that row after a failed opening.
 */
#include "grading/qovFSelCarClsMat.h"

#include "framework/QzCDB.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRSelRO.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TfmqovSelCarClsMat::TfmqovSelCarClsMat(QObject* owner) : TfmQovSelCarCls(owner)
{
    setWindowTitle(QStringLiteral("Seleziona materia"));
    setObjectName(QStringLiteral("fmqovSelCarClsMat"));
    // The class grid, 140 high, over the subjects.
    ClientLayout()->removeWidget(frqovSelCls);
    Splitter1 = new QSplitter(Qt::Vertical, ClientArea());
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(3);
    Splitter1->addWidget(frqovSelCls);
    frqovSelClsMat = new TfrqovSelRO(Splitter1);
    frqovSelClsMat->setObjectName(QStringLiteral("frqovSelClsMat"));
    Splitter1->addWidget(frqovSelClsMat);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    ClientLayout()->addWidget(Splitter1, 1);
    resize(width(), 409);
    // The subjects get what is left of the height: 409 - 33 - 21 - 140 - 3 = 212.
    Splitter1->setSizes({140, 409 - 33 - 21 - 140 - 3});
    frqovSelCls->xdsMain->OnDataChange = [this](TDataSource* sender, TField* field) {
        frqovSelClsxdsMainDataChange(sender, field);
    };
}

TfmqovSelCarClsMat::~TfmqovSelCarClsMat()
{
    // The handler captures this object and the class grid outlives this destructor, so it must not
    // be called any more.
    frqovSelCls->xdsMain->OnDataChange = nullptr;
}

void TfmqovSelCarClsMat::FormCreate()
{
    TfmQovSelCarCls::FormCreate();
    frqovSelClsMat->SetKind(QStringLiteral("ClsMat"));
    frqovSelClsMat->xdsMain->SetDataSet(dmqovDataSets()->scdClsMat_Sel);
}

void TfmqovSelCarClsMat::UpdateOk()
{
    // m_subjectsRead starts true and changes only in the "Docente" branch, so in the other modes
    // the classes alone decide.
    buOk->setEnabled(ClassesRead() && m_subjectsRead);
}

void TfmqovSelCarClsMat::frqovSelClsxdsMainDataChange(TDataSource*, TField*)
{
    if (Opening())
        return;
    TdmqovActivations* act = dmqovActivations();
    TdmqovDataSets* dm = dmqovDataSets();
    TDataSet* classes = dm->scdClsSes;
    TDataSet* subjects = dm->scdClsMat_Sel;
    if (act->IsDocente()) {
        Panel2->hide();
        if (!QFileInfo::exists(act->WorkFile(QStringLiteral("MatCls.xml")))) {
            // The flag is lowered and OK disabled before the message appears. A later class move
            // that finds the file raises the flag again.
            m_subjectsRead = false;
            UpdateOk();
            ShowMissingFile(QStringLiteral("MatCls.xml"));
            return;
        }
        m_subjectsRead = true;
        UpdateOk();
        // Closed before the filter changes, so that without a current class the grid stays empty
        // instead of showing the previous class's subjects.
        subjects->Close();
        // No current class (no classes at all): no subjects.
        if (!classes->Active() || classes->IsEmpty())
            return;
        // For class 12 the filter reads "iClsId = 12".
        subjects->SetFilter(QStringLiteral("iClsId = ") +
                            classes->FieldByName(QStringLiteral("iClsId"))->AsString().trimmed());
        subjects->SetFiltered(true);
        subjects->Open();
    } else if (act->IsSegreteria()) {
        dm->SchoolConnection();
        subjects->Close();
        // Both parameters are set while the query is closed and take effect when it opens.
        // CurrentInt gives 0 when there is no class.
        subjects->Params().ParamByName(QStringLiteral("iClsId")).SetAsInteger(CurrentInt(classes, "iClsId"));
        subjects->Params().ParamByName(QStringLiteral("iAnsSesDwgId")).SetAsInteger(SelectedSession());
        subjects->Open();
    }
}

void TfmqovSelCarClsMat::buOkClick()
{
    TdmqovDataSets* dm = dmqovDataSets();
    // Kept in a member because the opening may close the subjects, and RestoreRows needs the id
    // afterwards. 0 means that no subject was current.
    m_okSubject = CurrentInt(dm->scdClsMat_Sel, "iClsSesMatId");
    dm->ClsSesMatId = m_okSubject;
    TfmQovSelCarCls::buOkClick();
}

void TfmqovSelCarClsMat::RestoreRows()
{
    // Opening the classes again brings their subjects back through the class grid's data change.
    TfmQovSelCarCls::RestoreRows();
    TDataSet* subjects = dmqovDataSets()->scdClsMat_Sel;
    // The class grid may have reported no change, for instance when the classes never closed, so
    // the reload is asked for directly.
    if (!subjects->Active())
        frqovSelClsxdsMainDataChange(frqovSelCls->xdsMain, nullptr);
    if (subjects->Active() && m_okSubject != 0)
        subjects->Locate(QStringLiteral("iClsSesMatId"), m_okSubject);
}

void TfmqovSelCarClsMat::FormClose(TCloseAction& action)
{
    TfmQovSelCarCls::FormClose(action);
    dmqovDataSets()->scdClsMat_Sel->Close();
}

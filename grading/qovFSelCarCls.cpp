/*
 * Lets the user pick a class session and opens it. The list is read from a work file in file mode,
 * or queried for the selected session in secretariat mode, through a class data set shared with
 * the rest of the program. OK copies the current row's ids to the data module and opens that
 * session. The dialog closes only if this succeeds; otherwise the rows are reopened for another
 * try.
 */
#include "grading/qovFSelCarCls.h"

#include "framework/QzCDB.h"
#include "framework/QzUMessages.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRSelRO.h"
#include "grading/qovUUtil.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

TfmQovSelCarCls::TfmQovSelCarCls(QObject* owner) : TfmqovAnsSesDwgBs(owner)
{
    setWindowTitle(QStringLiteral("Seleziona Classe"));
    setObjectName(QStringLiteral("fmQovSelCarCls"));
    frqovSelCls = new TfrqovSelRO(ClientArea());
    frqovSelCls->setObjectName(QStringLiteral("frqovSelCls"));
    ClientLayout()->addWidget(frqovSelCls, 1);
    OnSessionChange = [this](QObject* sender) { cbAnsSesDwgChange(sender); };
    // OK closes the run only once the session is open.
    disconnect(buOk, &QPushButton::clicked, this, nullptr);
    connect(buOk, &QPushButton::clicked, this, [this] { OkClicked(); });
    disconnect(buCancel, &QPushButton::clicked, this, nullptr);
    connect(buCancel, &QPushButton::clicked, this, [this] { buCancelClick(); });
    resize(482, 353);
}

TfmQovSelCarCls::~TfmQovSelCarCls()
{
    // The callback captures this object, so it is dropped before the base destructor runs with the
    // derived part already gone.
    OnSessionChange = nullptr;
}

void TfmQovSelCarCls::FormCreate()
{
    TfmqovAnsSesDwgBs::FormCreate();
    TdmqovDataSets* dm = dmqovDataSets();
    frqovSelCls->SetKind(QStringLiteral("ClsSes"));
    // The frame needs its kind and data set before the session change below fills the list.
    frqovSelCls->xdsMain->SetDataSet(dm->scdClsSes);
    RunSessionChange();
    dm->ClsSesMatId = 0;
    if (IsDocente()) {
        cbAns->hide();
        cbAnsSesDwg->hide();
    }
}

void TfmQovSelCarCls::ShowMissingFile(const QString& fileName)
{
    qovShowMissingFile(fileName);
}

// Gives 0 when the data set is closed or empty, so 0 serves as "no row" for the callers.
int TfmQovSelCarCls::CurrentInt(TDataSet* dataSet, const char* column)
{
    if (!dataSet->Active() || dataSet->IsEmpty())
        return 0;
    return dataSet->FieldByName(QString::fromLatin1(column))->AsInteger();
}

void TfmQovSelCarCls::UpdateOk()
{
    buOk->setEnabled(m_classesRead);
}

void TfmQovSelCarCls::cbAnsSesDwgChange(QObject*)
{
    TdmqovDataSets* dm = dmqovDataSets();
    TdmqovActivations* act = dmqovActivations();
    // Set again on each change, so an earlier missing file does not keep OK disabled.
    m_classesRead = true;
    if (act->IsFileMode()) {
        if (QFileInfo::exists(act->WorkFile(QStringLiteral("ClsSes.xml")))) {
            UpdateOk();
            dm->scdClsSes->Open();
        } else {
            m_classesRead = false;
            UpdateOk();
            ShowMissingFile(QStringLiteral("ClsSes.xml"));
        }
    } else if (act->IsSegreteria()) {
        UpdateOk();
        dm->SchoolConnection();
        // Closed and reopened because the new session id only takes effect when the query runs
        // again.
        dm->scdClsSes->Close();
        dm->scdClsSes->Params().ParamByName(QStringLiteral("iAnsSesDwgId")).SetAsInteger(SelectedSession());
        dm->scdClsSes->Open();
    }
}

void TfmQovSelCarCls::OkClicked()
{
    // Taken before opening, which may close the list or move its current row; RestoreRows uses it
    // to find the class again.
    m_okClassSession = CurrentInt(dmqovDataSets()->scdClsSes, "iClsSesId");
    bool done = false;
    {
        m_opening = true;
        // The destructor clears the flag on every way out of the block, before the dialog closes
        // or the rows are restored.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_opening};
        done = QzRunGuarded([this] { buOkClick(); });
    }
    if (done) {
        // Qualified because the local variable hides the method's name.
        TfmQzDialog::done(mrOk);
        return;
    }
    // Guarded separately, so a failure while restoring also leaves the dialog open.
    QzRunGuarded([this] { RestoreRows(); });
}

void TfmQovSelCarCls::buOkClick()
{
    TdmqovDataSets* dm = dmqovDataSets();
    TDataSet* classes = dm->scdClsSes;
    dm->AnsId = CurrentInt(classes, "iAnsId");
    dm->ViewAnsId = dm->AnsId;
    dm->AnsSesDwgId = CurrentInt(classes, "iAnsSesDwgId");
    // Comes last, once the year and session ids of the chosen row are in the data module.
    dm->OpenClassSession(CurrentInt(classes, "iClsSesId"));
}

void TfmQovSelCarCls::RestoreRows()
{
    TDataSet* classes = dmqovDataSets()->scdClsSes;
    // With no list read there is nothing to reopen.
    if (!m_classesRead)
        return;
    classes->Open();
    if (m_okClassSession != 0)
        classes->Locate(QStringLiteral("iClsSesId"), m_okClassSession);
}

void TfmQovSelCarCls::buCancelClick()
{
    TfmQzDialog::done(mrCancel);
}

void TfmQovSelCarCls::FormClose(TCloseAction& action)
{
    TfmqovAnsSesDwgBs::FormClose(action);
    // The rows are gone after closing, so callers must rely on the ids that buOkClick copied.
    dmqovDataSets()->scdClsSes->Close();
}

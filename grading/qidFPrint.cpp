/*
 * Collects the choice of class, subject, sheet and date, copies it into the fields of the report
 * data module and calls its Print. FormCreate enables the sheets and loads the classes from
 * ClsSes.xml; selecting a class fires cbClsChange, which refills the subjects from ClsMat.xml.
 * Both data sets are open just while a list is read. A sheet counts as chosen when its button is
 * both checked and enabled, a test that rbVotClick and buOkClick share.
 */
#include "grading/qidFPrint.h"

#include "framework/QzCPar.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "grading/qidMActivations.h"
#include "grading/qidMReport.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUUtil.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FormatSettings.h"
#include "platform/data/Field.h"
#include "platform/ui/DatePicker.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// An empty folder is refused first, because the bare name would otherwise be looked up in the
// process's current directory. The folder needs its trailing separator, as the name is appended
// directly. The exact name is tried before the search that ignores case.
bool FolderHasFile(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return false;
    return QFileInfo::exists(folder + name) || !Files::FindNoCase(folder, name).isEmpty();
}

}  // namespace

TfmqidPrint::TfmqidPrint(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmqidPrint"));
    setWindowTitle(QStringLiteral("Stampa..."));
    buOk->setText(QStringLiteral("Stampa"));
    buCancel->setText(QStringLiteral("Chiudi"));

    const auto named = [](QWidget* w, const char* name) { w->setObjectName(QString::fromLatin1(name)); };
    QWidget* area = ClientArea();
    lbCls = new QLabel(QStringLiteral("Classe:"), area);
    cbCls = new QComboBox(area);
    lbMat = new QLabel(QStringLiteral("Materia:"), area);
    cbMat = new QComboBox(area);
    named(cbCls, "cbCls");
    named(cbMat, "cbMat");
    lbCls->setBuddy(cbCls);
    lbMat->setBuddy(cbMat);

    gbStampa = new QGroupBox(QStringLiteral("Stampa: "), area);
    named(gbStampa, "gbStampa");
    auto* kinds = new QVBoxLayout(gbStampa);
    // Radio buttons with the same parent exclude one another, so parenting them to their group box
    // makes two independent choices: one sheet out of five and one description out of two.
    const auto radio = [](QGroupBox* box, QVBoxLayout* layout, const char* name, const QString& caption) {
        auto* rb = new QRadioButton(caption, box);
        rb->setObjectName(QString::fromLatin1(name));
        layout->addWidget(rb);
        return rb;
    };
    rbVot = radio(gbStampa, kinds, "rbVot", QStringLiteral("Voti"));
    rbVtp = radio(gbStampa, kinds, "rbVtp", QStringLiteral("Voti proposti"));
    rbTas = radio(gbStampa, kinds, "rbTas", QStringLiteral("Tassonomie"));
    rbNot = radio(gbStampa, kinds, "rbNot", QStringLiteral("Note"));
    rbDeb = radio(gbStampa, kinds, "rbDeb", QStringLiteral("Debiti"));
    rbVot->setChecked(true);

    gbOpzioni = new QGroupBox(QStringLiteral("Opzioni "), area);
    named(gbOpzioni, "gbOpzioni");
    auto* options = new QVBoxLayout(gbOpzioni);
    rbDL = radio(gbOpzioni, options, "rbDL", QStringLiteral("Descrizione lunga"));
    rbDS = radio(gbOpzioni, options, "rbDS", QStringLiteral("Descrizione breve"));
    rbDL->setChecked(true);
    options->addStretch(1);

    lbData = new QLabel(QStringLiteral("Data del documento"), area);
    dtData = new TDatePicker(area);
    named(dtData, "dtData");
    lbData->setBuddy(dtData);

    auto* grid = new QGridLayout;
    grid->addWidget(lbCls, 0, 0);
    grid->addWidget(lbMat, 0, 1);
    grid->addWidget(cbCls, 1, 0);
    grid->addWidget(cbMat, 1, 1);
    grid->addWidget(gbStampa, 2, 0, 2, 1);
    grid->addWidget(gbOpzioni, 2, 1);
    auto* date = new QVBoxLayout;
    date->addWidget(lbData);
    date->addWidget(dtData);
    date->addStretch(1);
    grid->addLayout(date, 3, 1);
    grid->setColumnStretch(1, 1);
    ClientLayout()->addLayout(grid);
    ClientLayout()->addStretch(1);

    scdCls = new TqovSQLClientDataSet(this);
    scdCls->setObjectName(QStringLiteral("scdCls"));
    scdClsMat = new TqovSQLClientDataSet(this);
    scdClsMat->setObjectName(QStringLiteral("scdClsMat"));

    // The signal also fires when code changes the index, and FormCreate relies on that to load the
    // first class's subjects.
    connect(cbCls, &QComboBox::currentIndexChanged, this, [this] { QzRunGuarded([this] { cbClsChange(); }); });
    for (QRadioButton* rb : {rbVot, rbVtp, rbTas, rbNot, rbDeb})
        connect(rb, &QRadioButton::toggled, this, [this] { rbVotClick(); });
    // "Stampa" closes the dialog only when the print went through.
    disconnect(buOk, &QPushButton::clicked, this, nullptr);
    // buOkClick can return false without throwing, so its answer is checked as well as the
    // guard's; either failure leaves the dialog open.
    connect(buOk, &QPushButton::clicked, this, [this] {
        bool printed = false;
        if (buOk->isEnabled() && QzRunGuarded([&] { printed = buOkClick(); }) && printed)
            done(mrOk);
    });
    resize(440, 300);
}

// The combo box is disconnected first, so that no index change during destruction reaches
// cbClsChange while the window is being taken apart.
TfmqidPrint::~TfmqidPrint()
{
    disconnect(cbCls, nullptr, this, nullptr);
    scdCls->Close();
    scdClsMat->Close();
}

// A WorkDir set in the report module wins over the activations' working folder. With neither
// module present the result is empty, which FolderHasFile treats as a missing file.
QString TfmqidPrint::Folder() const
{
    if (TdmqidReport* report = dmqidReport(); report && !report->WorkDir.isEmpty())
        return report->WorkDir;
    return dmqidActivations() ? dmqidActivations()->WorkingFolder() : QString();
}

void TfmqidPrint::FormCreate()
{
    TfmQzOkCancDlg::FormCreate();
    dtData->setDate(Clock::Today());

    TdmqidActivations* act = dmqidActivations();
    // A sheet is enabled when its parameter is exactly 1; a missing entry reads 0 and a missing
    // module gives a null key, and both disable it. With Vot=0 and Deb=1, rbVot stays checked but
    // disabled, so pressing OK at once answers that no sheet is selected until the teacher picks
    // rbDeb.
    const struct {
        QRadioButton* radio;
        TQzParInteger* key;
    } kinds[] = {{rbVot, act ? act->xpiVot : nullptr},
                 {rbVtp, act ? act->xpiVtp : nullptr},
                 {rbTas, act ? act->xpiTas : nullptr},
                 {rbNot, act ? act->xpiNot : nullptr},
                 {rbDeb, act ? act->xpiDeb : nullptr}};
    for (const auto& k : kinds)
        k.radio->setEnabled(k.key && k.key->GetValue() == 1);
    // Enabling or disabling a button does not emit toggled, so the description options are brought
    // into line by hand.
    rbVotClick();

    const QString dir = Folder();
    scdCls->SetFileName(dir + QStringLiteral("ClsSes.xml"));
    scdClsMat->SetFileName(dir + QStringLiteral("ClsMat.xml"));
    buOk->setEnabled(true);

    if (!FolderHasFile(dir, QStringLiteral("ClsSes.xml"))) {
        qovShowMissingFile(QStringLiteral("ClsSes.xml"));
        buOk->setEnabled(false);
        return;
    }
    {
        // Adding the first item to an empty combo box selects it and would fire cbClsChange in the
        // middle of the loop, hence the blocker. The index then goes back to -1 so that the final
        // setCurrentIndex(0) is a real change: without that step no signal would come and the
        // subject list would stay empty.
        const QSignalBlocker quiet(cbCls);
        scdCls->Open();
        for (scdCls->First(); !scdCls->Eof(); scdCls->Next())
            cbCls->addItem(scdCls->FieldByName(QStringLiteral("sClsDesc"))->AsString(),
                           scdCls->FieldByName(QStringLiteral("iClsId"))->AsInteger());
        scdCls->Close();
        cbCls->setCurrentIndex(-1);
    }
    // Without a class there is nothing to print.
    if (cbCls->count() == 0) {
        buOk->setEnabled(false);
        return;
    }
    cbCls->setCurrentIndex(0);
}

void TfmqidPrint::cbClsChange()
{
    // Emptied before the early returns below, so that a class without subjects does not keep those
    // of the previous one.
    cbMat->clear();
    if (cbCls->currentIndex() < 0)
        return;
    scdClsMat->Close();
    scdClsMat->SetFiltered(true);
    // The class's id travels as the item's data, so a class with id 12 gives the filter "iClsId =
    // 12".
    scdClsMat->SetFilter(QStringLiteral("iClsId = ") + QString::number(cbCls->currentData().toInt()));
    // Without the subjects' file the class has no subjects; OK then warns.
    if (!FolderHasFile(Folder(), QStringLiteral("ClsMat.xml")))
        return;
    scdClsMat->Open();
    for (scdClsMat->First(); !scdClsMat->Eof(); scdClsMat->Next()) {
        const int id = scdClsMat->FieldByName(QStringLiteral("iClsSesMatId"))->AsInteger();
        // Rows that repeat an id are dropped: ids 7, 7, 9 give two entries, and the description of
        // the first 7 is kept.
        if (cbMat->findData(id) < 0)
            cbMat->addItem(scdClsMat->FieldByName(QStringLiteral("sMatLDesc"))->AsString(), id);
    }
    scdClsMat->Close();
    if (cbMat->count() > 0)
        cbMat->setCurrentIndex(0);
}

// Notes and debts leave both description buttons disabled. They keep their check marks, so the
// earlier choice returns with the next grade sheet.
void TfmqidPrint::rbVotClick()
{
    const auto on = [](QRadioButton* rb) { return rb->isChecked() && rb->isEnabled(); };
    const bool grades = on(rbVot) || on(rbVtp) || on(rbTas);
    rbDL->setEnabled(grades);
    rbDS->setEnabled(grades);
}

bool TfmqidPrint::buOkClick()
{
    TdmqidReport* report = dmqidReport();
    if (!report)
        return false;
    const auto on = [](QRadioButton* rb) { return rb->isChecked() && rb->isEnabled(); };
    // The five flags are rewritten at each attempt, so what a refused attempt leaves in the report
    // module does not leak into the next one.
    report->PrintVot = on(rbVot);
    report->PrintVtp = on(rbVtp);
    report->PrintTas = on(rbTas);
    report->PrintNot = on(rbNot);
    report->PrintDeb = on(rbDeb);
    if (!(report->PrintVot || report->PrintVtp || report->PrintTas || report->PrintNot || report->PrintDeb)) {
        QzMessageDlg(QStringLiteral("Nessuna stampa selezionata."), mtWarning, TMsgDlgButtons{mbOK}, mbOK);
        return false;
    }
    // Every sheet but the debts is of one subject.
    if (!report->PrintDeb && cbMat->currentIndex() < 0) {
        QzMessageDlg(QStringLiteral("Nessuna materia selezionata."), mtWarning, TMsgDlgButtons{mbOK}, mbOK);
        return false;
    }
    // The sheets carry the date the teacher typed, or none is printed: a text that is no date stays to be corrected.
    if (!dtData->Check()) {
        dtData->setFocus(Qt::OtherFocusReason);
        return false;
    }
    report->DataDoc = DateToStr(DateTimeFromQDate(dtData->date()));
    report->LongDesc = rbDL->isChecked();
    // A debts sheet can get here without a subject and then hands over 0 and an empty name; if a
    // subject happens to be selected, it is passed along for debts too.
    report->SubjectId = cbMat->currentIndex() < 0 ? 0 : cbMat->currentData().toInt();
    report->ClassName = cbCls->currentText();
    report->SubjectName = cbMat->currentIndex() < 0 ? QString() : cbMat->currentText();
    return report->Print(cbCls->currentData().toInt());
}

void qidRegisterPrint()
{
    // The name must match the one given to xafPrint's SetClasseForm in the activations module.
    QzRegisterClass(QStringLiteral("TfmqidPrint"),
                    [](QObject* owner) -> QWidget* { return QzCreateForm<TfmqidPrint>(owner); });
}

void qidUnregisterPrint()
{
    QzUnRegisterClass(QStringLiteral("TfmqidPrint"));
}

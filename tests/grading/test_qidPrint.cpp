// The print dialog in the running program on a copy of the demo: the kinds Info.ini enables, the description
// options, the classes and their subjects, the warnings that keep it open, the missing class file, and what its
// "Stampa" hands to the report data module.
#include "ProgramFixture.h"

#include "grading/qidFPrint.h"
#include "grading/qidMReport.h"
#include "platform/Clock.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>

namespace {

using namespace GradingTest;

const char* const kMissing =
    "File non trovato: %1\r\rControllare che il percorso di lavoro sia corretto o eseguire l'import dei dati. \r\r";

class PrintDialogTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        m_savedHook = frPreviewHook;
        frPreviewHook.Show = [this](TfrReport& report, const QString&) {
            ++shown;
            shownPages = report.EMFPages->Count();
        };
        SetWorkingFolder(Work());
        CopyDemoInto(Work());
    }
    void TearDown() override
    {
        delete dialog;
        ProgramFixture::TearDown();
        frPreviewHook = m_savedHook;
    }
    QString Work() const { return Root() + QStringLiteral("work/"); }
    void SetExpDoc(const QString& keys)
    {
        WriteBytes(Work() + QStringLiteral("Info.ini"),
                   Win1252::Encode(QStringLiteral("[Docente]\r\nId=5002\r\nNome=Ferri Paolo\r\n[ExpDoc]\r\n") + keys));
    }
    // A template of one empty page under `name`.
    void WriteTemplate(const QString& name)
    {
        TfrReport report;
        report.Pages.Add();
        report.SaveTemplateToFile(Work() + name);
    }
    // The dialog as the command makes it, kept after its run so that the test can read it.
    TfmqidPrint* Open()
    {
        dialog = QzCreateForm<TfmqidPrint>(Main());
        dialog->SetFreeOnClose(false);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    QList<bool> Enabled() const
    {
        QList<bool> on;
        for (QRadioButton* rb : {dialog->rbVot, dialog->rbVtp, dialog->rbTas, dialog->rbNot, dialog->rbDeb})
            on.append(rb->isEnabled());
        return on;
    }
    static QStringList Items(QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    }
    // A radio button takes clicks on its circle and caption only.
    static void ClickRadio(QRadioButton* rb) { QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(8, rb->height() / 2)); }
    void ClickStampa() { QTest::mouseClick(dialog->buOk, Qt::LeftButton); }

    QPointer<TfmqidPrint> dialog;
    int shown = 0;
    int shownPages = -1;

private:
    TfrPreviewHook m_savedHook;
};

TEST_F(PrintDialogTest, KindsFollowInfoIniAndTheOptionsFollowTheKind)
{
    struct Case {
        const char* keys;
        QList<bool> enabled;  // Voti, Voti proposti, Tassonomie, Note, Debiti
    };
    const QList<Case> cases = {
        {"Vot=1\r\nVtp=0\r\nNot=2\r\n", {true, false, false, false, false}},
        {"Vot=1\r\nVtp=1\r\nTas=1\r\nNot=1\r\nDeb=1\r\n", {true, true, true, true, true}},
        {"Vot=0\r\nTas=1\r\nDeb=1\r\n", {false, false, true, false, true}},
        {"Vot=yes\r\nNot=1\r\n", {false, false, false, true, false}},
        {"", {false, false, false, false, false}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetExpDoc(QString::fromLatin1(c.keys));
        Open();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stampa..."));
        EXPECT_EQ(dialog->buOk->text(), QStringLiteral("Stampa"));
        EXPECT_EQ(dialog->buCancel->text(), QStringLiteral("Chiudi"));
        EXPECT_EQ(Enabled(), c.enabled);
        EXPECT_TRUE(dialog->rbVot->isChecked());
        EXPECT_TRUE(dialog->rbDL->isChecked());
        // The description options go with an enabled grade kind only.
        EXPECT_EQ(dialog->rbDL->isEnabled(), c.enabled[0]);
        EXPECT_EQ(dialog->rbDS->isEnabled(), c.enabled[0]);
        delete dialog;
    }
    EXPECT_EQ(boxes->Count(), 0);

    SetExpDoc(QStringLiteral("Vot=1\r\nVtp=1\r\nTas=1\r\nNot=1\r\nDeb=1\r\n"));
    Open();
    const struct {
        QRadioButton* radio;
        bool options;
    } clicks[] = {{dialog->rbNot, false}, {dialog->rbTas, true}, {dialog->rbDeb, false}, {dialog->rbVtp, true}};
    for (const auto& k : clicks) {
        ClickRadio(k.radio);
        EXPECT_TRUE(k.radio->isChecked()) << k.radio->text().toStdString();
        EXPECT_EQ(dialog->rbDL->isEnabled(), k.options) << k.radio->text().toStdString();
        EXPECT_EQ(dialog->rbDS->isEnabled(), k.options) << k.radio->text().toStdString();
    }
}

TEST_F(PrintDialogTest, OnlyDisabledKindsCheckedWarnsAndStaysOpen)
{
    SetExpDoc(QStringLiteral("Vot=0\r\nVtp=1\r\n"));
    WriteTemplate(QStringLiteral("Voti.frf"));
    Start();
    Open();
    ASSERT_TRUE(dialog->rbVot->isChecked());
    ClickStampa();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Nessuna stampa selezionata.")});
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Warning);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shown, 0);
    // The enabled kind prints.
    ClickRadio(dialog->rbVtp);
    ClickStampa();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(program->Report()->PrintVtp);
    EXPECT_FALSE(program->Report()->PrintVot);
}

TEST_F(PrintDialogTest, MissingOrEmptyClassFileLeavesOnlyChiudi)
{
    struct Case {
        const char* what;
        bool remove;
        QStringList texts;
    };
    const QList<Case> cases = {
        {"missing", true, {QString::fromLatin1(kMissing).arg(QStringLiteral("ClsSes.xml"))}},
        {"no rows", false, {}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        if (c.remove) {
            QFile::remove(Work() + QStringLiteral("ClsSes.xml"));
        } else {
            // The packet with its columns and no rows.
            QByteArray bytes = ReadBytes(SamplesDir() + QStringLiteral("/school/ClsSes.xml"));
            const qsizetype from = bytes.indexOf("<ROWDATA>") + 9;
            bytes.remove(from, bytes.indexOf("</ROWDATA>") - from);
            WriteBytes(Work() + QStringLiteral("ClsSes.xml"), bytes);
        }
        Open();
        EXPECT_EQ(Texts(), c.texts);
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Error);
        }
        EXPECT_EQ(dialog->cbCls->count(), 0);
        EXPECT_FALSE(dialog->buOk->isEnabled());
        ClickStampa();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Texts(), c.texts);
        QTest::mouseClick(dialog->buCancel, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        delete dialog;
    }
    EXPECT_EQ(shown, 0);
}

TEST_F(PrintDialogTest, ClassesAndTheirSubjectsOnceEachInFileOrder)
{
    Start();
    Open();
    EXPECT_EQ(Items(dialog->cbCls), (QStringList{QStringLiteral("3A"), QStringLiteral("4B")}));
    EXPECT_EQ(dialog->cbCls->currentIndex(), 0);
    // Italian has three components in the file: listed once.
    EXPECT_EQ(Items(dialog->cbMat),
              (QStringList{QStringLiteral("Lingua e letteratura italiana"), QStringLiteral("Matematica"),
                           QStringLiteral("Lingua e cultura inglese"), QStringLiteral("Storia"),
                           QStringLiteral("Scienze naturali"), QStringLiteral("Religione cattolica")}));
    EXPECT_EQ(dialog->cbMat->currentIndex(), 0);
    EXPECT_EQ(dialog->cbMat->currentData().toInt(), 3011);
    dialog->cbCls->setFocus();
    QTest::keyClick(dialog->cbCls, Qt::Key_Down);
    EXPECT_EQ(dialog->cbCls->currentText(), QStringLiteral("4B"));
    EXPECT_EQ(Items(dialog->cbMat),
              (QStringList{QStringLiteral("Lingua e letteratura italiana"), QStringLiteral("Matematica"),
                           QStringLiteral("Lingua e cultura inglese"), QStringLiteral("Fisica"),
                           QStringLiteral("Scienze motorie e sportive"), QStringLiteral("Religione cattolica")}));
    EXPECT_EQ(dialog->cbMat->currentData().toInt(), 3021);
    EXPECT_EQ(boxes->Count(), 0);
}

TEST_F(PrintDialogTest, StampaHandsTheChoiceOverAndCloses)
{
    Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    WriteTemplate(QStringLiteral("Voti.frf"));
    Start();
    Open();
    EXPECT_EQ(dialog->dtData->date(), QDate(2026, 3, 5));
    EXPECT_EQ(dialog->dtData->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(dialog->dtData->calendarPopup());
    dialog->cbCls->setCurrentIndex(1);
    dialog->cbMat->setCurrentIndex(3);  // Fisica
    ClickRadio(dialog->rbVtp);
    ClickRadio(dialog->rbDS);
    ClickStampa();
    TdmqidReport* report = program->Report();
    EXPECT_EQ(report->ClassId, 42);
    EXPECT_EQ(report->SubjectId, 3024);
    EXPECT_FALSE(report->LongDesc);
    EXPECT_EQ(report->DataDoc, QStringLiteral("05/03/2026"));
    EXPECT_EQ((QList<bool>{report->PrintVot, report->PrintVtp, report->PrintTas, report->PrintNot, report->PrintDeb}),
              (QList<bool>{false, true, false, false, false}));
    EXPECT_EQ(report->scdClsMatCmp->Filter(),
              QStringLiteral("iClsId = 42 AND iClsSesMatId = 3024 AND iCmpScaTass = 0 "));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(TfmQzDialog::mrOk));
    EXPECT_EQ(boxes->Count(), 0);
}

TEST_F(PrintDialogTest, NoSubjectWarnsExceptForDebtsAndAFailedPrintKeepsItOpen)
{
    // The subjects' file is gone: the class has no subjects; the debts' template is gone too.
    QFile::remove(Work() + QStringLiteral("ClsMat.xml"));
    ASSERT_TRUE(QFile::remove(Work() + QStringLiteral("Debiti.frf")));
    Start();
    Open();
    EXPECT_EQ(dialog->cbMat->count(), 0);
    ClickStampa();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Nessuna materia selezionata.")});
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Warning);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shown, 0);

    // The debts need no subject; their template is missing: its box, and the dialog stays open to try again.
    boxes->Clear();
    ClickRadio(dialog->rbDeb);
    ClickStampa();
    EXPECT_EQ(Texts(), QStringList{QString::fromLatin1(kMissing).arg(QStringLiteral("Debiti.frf"))});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shown, 0);
    WriteTemplate(QStringLiteral("Debiti.frf"));
    ClickStampa();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(program->Report()->PrintDeb);
    EXPECT_EQ(program->Report()->SubjectId, 0);
}

TEST_F(PrintDialogTest, StampaCommandOpensTheDialog)
{
    Start();
    QString title;
    QStringList classes;
    runs->Drive([&](QObject* window) {
        auto* d = qobject_cast<TfmqidPrint*>(window);
        EXPECT_NE(d, nullptr);
        if (!d)
            return 2;
        title = d->windowTitle();
        classes = Items(d->cbCls);
        QTest::mouseClick(d->buCancel, Qt::LeftButton);
        return d->isVisible() ? 0 : d->result();
    });
    Click(Dm()->xafPrint);
    EXPECT_EQ(title, QStringLiteral("Stampa..."));
    EXPECT_EQ(classes, (QStringList{QStringLiteral("3A"), QStringLiteral("4B")}));
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_EQ(shown, 0);
}

}  // namespace

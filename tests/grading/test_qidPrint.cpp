// The print dialog in the running program on a copy of the demo: the kinds Info.ini enables, the description
// options, the classes and their subjects, the warnings that keep it open, the missing class file, and what its
// "Stampa" hands to the report data module.
#include "ProgramFixture.h"

#include "grading/qidFPrint.h"
#include "grading/qidMReport.h"
#include "platform/Clock.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FieldRefusal.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassReport.h"
#include "tests/support/DateFieldKeys.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

using namespace GradingTest;

// A pattern: %1 takes the bare file name, without its folder. The blank before the closing \r\r
// belongs to the text compared.
const char* const kMissing =
    "File non trovato: %1\r\rControllare che il percorso di lavoro sia corretto o eseguire l'import dei dati. \r\r";

// Tests prepare the files in Work(), then call Start and Open and work the dialog with clicks and
// keys. A print ends in the replaced preview hook, which only counts, so `shown` tells whether a
// click really printed.
class PrintDialogTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The hook is global and the lambda put into it captures this fixture. The old value is
        // kept here and put back in TearDown, or a later print would call into an object that no
        // longer exists.
        m_savedHook = frPreviewHook;
        frPreviewHook.Show = [this](TfrReport& report, const QString&) {
            ++shown;
            shownPages = report.EMFPages->Count();
        };
        // Only the folder is prepared here. Start is left to each test, so that it can first
        // change Info.ini, remove a data file or set the clock.
        SetWorkingFolder(Work());
        CopyDemoInto(Work());
    }
    void TearDown() override
    {
        // The dialog was created with Main() as its parent, so it goes before the base class's
        // teardown. When a test has already deleted it, the pointer is null and this does nothing.
        delete dialog;
        ProgramFixture::TearDown();
        frPreviewHook = m_savedHook;
    }
    QString Work() const { return Root() + QStringLiteral("work/"); }
    // Replaces the whole Info.ini, so none of the demo's own settings remain. [ExpDoc] is the last
    // section, which lets `keys` follow as plain lines such as "Vot=1\r\n"; a key left out is
    // truly absent from the file.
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
        // Needs Start first, for Main(). Freeing on close is turned off before the dialog is
        // shown, so isVisible() and result() can still be read once it has closed. A test that
        // opens several dialogs deletes each before the next call, as `dialog` remembers only the
        // latest.
        dialog = QzCreateForm<TfmqidPrint>(Main());
        dialog->SetFreeOnClose(false);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    QList<bool> Enabled() const
    {
        // The order is Vot, Vtp, Tas, Not, Deb, the same as in the rows of the test's table.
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
    // Sent as a mouse click, so a disabled button ignores it; the test without classes relies on
    // that.
    void ClickStampa() { QTest::mouseClick(dialog->buOk, Qt::LeftButton); }

    // Becomes null when the dialog is deleted, which is why a test may delete it and TearDown may
    // do so again.
    QPointer<TfmqidPrint> dialog;
    // Counts the previews since the test began. Tests that print in a loop compare it with the
    // value taken before the click.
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
    // Only the value 1 enables a kind. "Not=2", "Vot=yes", 0 and a key that is absent all leave it
    // disabled, so the first row gives Voti alone although it mentions three keys.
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
        // Rewritten while the program is running: every pass expects the new keys, so the dialog
        // has to take them from the file each time it opens.
        SetExpDoc(QString::fromLatin1(c.keys));
        Open();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Stampa..."));
        EXPECT_EQ(dialog->buOk->text(), QStringLiteral("Stampa"));
        EXPECT_EQ(dialog->buCancel->text(), QStringLiteral("Chiudi"));
        EXPECT_EQ(Enabled(), c.enabled);
        // Voti is the checked kind on opening even where it is disabled, as in the row "Vot=0,
        // Tas=1, Deb=1". Hence the options below are compared with enabled[0]: in that row they
        // are off although Tassonomie is enabled.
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
    // The order makes the options change at every step: on with Voti at the opening, off with
    // Note, on with Tassonomie, off with Debiti, on with Voti proposti. A click that left them as
    // they were would fail.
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
    // The situation under test: the checked button is a disabled one, so a look at isChecked()
    // alone would print a kind that Info.ini forbids.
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
    // The program starts on a complete folder and the class file is spoiled afterwards, so the
    // boxes seen come from opening the dialog and not from the start.
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        if (c.remove) {
            QFile::remove(Work() + QStringLiteral("ClsSes.xml"));
        } else {
            // The packet with its columns and no rows.
            QByteArray bytes = ReadBytes(SamplesDir() + QStringLiteral("/school/ClsSes.xml"));
            // 9 is the length of "<ROWDATA>", so `from` is the first byte after the tag. Removing
            // up to the closing tag leaves "<ROWDATA></ROWDATA>" with the column descriptions
            // untouched. The sample must contain both tags in this bare form.
            const qsizetype from = bytes.indexOf("<ROWDATA>") + 9;
            bytes.remove(from, bytes.indexOf("</ROWDATA>") - from);
            WriteBytes(Work() + QStringLiteral("ClsSes.xml"), bytes);
        }
        Open();
        EXPECT_EQ(Texts(), c.texts);
        // The two cases differ only here: an absent file is reported as an error, while a file
        // without rows is accepted silently. Either way there is no class to choose, so the checks
        // that follow are the same.
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Error);
        }
        EXPECT_EQ(dialog->cbCls->count(), 0);
        EXPECT_FALSE(dialog->buOk->isEnabled());
        ClickStampa();
        EXPECT_TRUE(dialog->isVisible());
        // Still the texts from the opening: the click on the disabled button added no warning.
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
    // Each entry carries its subject's id as data, which is what later reaches the report as
    // SubjectId.
    EXPECT_EQ(dialog->cbMat->currentData().toInt(), 3011);
    dialog->cbCls->setFocus();
    // Changes the class with the keyboard, as a user would. The subjects must then be replaced and
    // not added to: six entries again, with Fisica and Scienze motorie in place of Storia and
    // Scienze naturali.
    QTest::keyClick(dialog->cbCls, Qt::Key_Down);
    EXPECT_EQ(dialog->cbCls->currentText(), QStringLiteral("4B"));
    EXPECT_EQ(Items(dialog->cbMat),
              (QStringList{QStringLiteral("Lingua e letteratura italiana"), QStringLiteral("Matematica"),
                           QStringLiteral("Lingua e cultura inglese"), QStringLiteral("Fisica"),
                           QStringLiteral("Scienze motorie e sportive"), QStringLiteral("Religione cattolica")}));
    // The same subject name has another id in the other class, 3011 in 3A and 3021 in 4B, so an id
    // kept from the previous class would be wrong even though the text looks right.
    EXPECT_EQ(dialog->cbMat->currentData().toInt(), 3021);
    EXPECT_EQ(boxes->Count(), 0);
}

TEST_F(PrintDialogTest, StampaHandsTheChoiceOverAndCloses)
{
    // Set before the dialog opens, because its date field starts from the clock's day.
    Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    WriteTemplate(QStringLiteral("Voti.frf"));
    Start();
    Open();
    EXPECT_EQ(dialog->dtData->date(), QDate(2026, 3, 5));
    EXPECT_EQ(dialog->dtData->Edit()->text(), QStringLiteral("05/03/2026"));
    // The class comes first, as changing it refills the subjects and moves the selection. In 4B,
    // index 3 is Fisica, with id 3024; the same index in 3A would be Storia.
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
    // Exactly one kind is handed over, although Voti was the one checked when the dialog opened.
    EXPECT_EQ((QList<bool>{report->PrintVot, report->PrintVtp, report->PrintTas, report->PrintNot, report->PrintDeb}),
              (QList<bool>{false, true, false, false, false}));
    // The class and subject ids have to reach the dataset's filter too. The comparison is exact,
    // including the blank at the end.
    EXPECT_EQ(report->scdClsMatCmp->Filter(),
              QStringLiteral("iClsId = 42 AND iClsSesMatId = 3024 AND iCmpScaTass = 0 "));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(TfmQzDialog::mrOk));
    EXPECT_EQ(boxes->Count(), 0);
}

// The date typed in "Data del documento" is the one the sheets carry, whichever way the focus came in and however
// the parts are written; a text that is no date, or a day the calendar lacks, is told beside the field and
// "Stampa" waits for it to be corrected.
TEST_F(PrintDialogTest, TheDateTypedIsTheDatePrintedOrItIsRefused)
{
    Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    WriteTemplate(QStringLiteral("Voti.frf"));
    // How the focus enters the field decides where the cursor stands and what is selected, and so
    // what the first key typed would replace. Whatever the way in, the typed text has to take the
    // place of the whole date.
    enum Way { BackTab, ClickOnTheDay, ClickOnTheMonth, AllSelected };
    struct Case {
        Way way;
        const char* typed;
        const char* printed;  // empty: refused
        const char* refusal;
    };
    // Accepted dates come out as dd/MM/yyyy: "5/3/2026" gains its zeros, "20062026" its slashes,
    // and "1/9/25" is read as 2025. Refusals are of two sorts: well formed but not in the calendar
    // (2025 is no leap year, April has 30 days, there is no day 0), and text lacking a part, such
    // as "20/06".
    const Case cases[] = {
        {BackTab, "20/06/2026", "20/06/2026", ""},
        {ClickOnTheDay, "20/06/2026", "20/06/2026", ""},
        {BackTab, "01/09/2025", "01/09/2025", ""},
        {BackTab, "31/12/9999", "31/12/9999", ""},
        {ClickOnTheMonth, "5/3/2026", "05/03/2026", ""},
        {AllSelected, "15/03/2025", "15/03/2025", ""},
        {BackTab, "20062026", "20/06/2026", ""},
        {ClickOnTheDay, "1/9/25", "01/09/2025", ""},
        {BackTab, "29/02/2025", "", "La data 29/02/2025 non esiste."},
        {AllSelected, "31/04/2026", "", "La data 31/04/2026 non esiste."},
        {ClickOnTheDay, "00/00/2026", "", "La data 00/00/2026 non esiste."},
        {BackTab, "20/06", "", "\u00AB20/06\u00BB non è una data: scrivere giorno, mese e anno (gg/mm/aaaa)."},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(int(c.way));
        Open();
        // Focus and key handling need an active window, so the test waits for it before touching
        // the field.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QLineEdit* field = dialog->dtData->Edit();
        const QFontMetrics fm(field->font());
        // Gives the point just after the first `index` characters of the text. With "05/03/2026",
        // at(1) falls inside the day, after "0", and at(4) inside the month, after "05/0".
        const auto at = [&](int index) {
            return QPoint(field->contentsRect().left() + 4 + fm.horizontalAdvance(field->text().left(index)),
                          field->height() / 2);
        };
        switch (c.way) {
        case BackTab:
            // "Stampa" comes after the date in the window's order: Shift+Tab from it reaches the date.
            dialog->buOk->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(dialog->buOk, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case ClickOnTheDay: QTest::mouseClick(field, Qt::LeftButton, {}, at(1)); break;
        case ClickOnTheMonth: QTest::mouseClick(field, Qt::LeftButton, {}, at(4)); break;
        // The click and the double click leave a cursor and a partial selection behind; Ctrl+A
        // must then extend it to the whole text.
        case AllSelected:
            QTest::mouseClick(field, Qt::LeftButton, {}, at(1));
            QTest::mouseDClick(field, Qt::LeftButton, {}, at(1));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            break;
        }
        ASSERT_TRUE(field->hasFocus());
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        // Leaves the field before "Stampa" is clicked. For a refused text the focus is therefore
        // expected to come back, which is checked further down.
        QTest::keyClick(field, Qt::Key_Tab);
        // A marker. The report module outlives each dialog, so without it the date from the
        // previous pass could be taken for one handed over now.
        program->Report()->DataDoc = QStringLiteral("none");
        const int before = shown;
        ClickStampa();
        EXPECT_EQ(boxes->Count(), 0);
        EXPECT_EQ(dialog->dtData->Refusal(), QString::fromUtf8(c.refusal));
        // An empty `printed` starts with the terminating zero and selects the refusal branch.
        if (c.printed[0]) {
            EXPECT_EQ(program->Report()->DataDoc, QString::fromLatin1(c.printed));
            EXPECT_EQ(shown, before + 1);
            EXPECT_FALSE(dialog->isVisible());
        } else {
            // Nothing printed; the dialog stays, the field keeps the text and the focus for a correction.
            EXPECT_EQ(program->Report()->DataDoc, QStringLiteral("none"));
            EXPECT_EQ(shown, before);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
            EXPECT_TRUE(field->hasFocus());
            // The reason stands right under the field, the window making room for it.
            QApplication::processEvents();
            TFieldRefusal* line = TFieldRefusal::Of(dialog->dtData);
            ASSERT_TRUE(line && line->isVisible());
            EXPECT_EQ(line->parentWidget(), dialog->dtData->parentWidget());
            // Together with the next line this allows a gap of 1 to 11 pixels below the field:
            // neither overlapping it nor standing apart from it.
            EXPECT_GT(line->geometry().top(), dialog->dtData->geometry().bottom());
            EXPECT_LT(line->geometry().top(), dialog->dtData->geometry().bottom() + 12);
            // Corrected, it prints.
            QTest::keyClicks(field, QStringLiteral("30/04/2026"));
            // The new date was typed without clearing the field first, so its keys have to replace
            // the refused text and not join it.
            ClickStampa();
            EXPECT_EQ(program->Report()->DataDoc, QStringLiteral("30/04/2026"));
            EXPECT_TRUE(dialog->dtData->Refusal().isEmpty());
            EXPECT_EQ(shown, before + 1);
        }
        delete dialog;
    }
}

// "Data del documento" through its calendar: a date typed on the open calendar goes into the field and is the date
// printed, or is refused beside the field and nothing is printed; never another date, never a day before year 1.
// A day reached on the calendar with the keys is printed.
TEST_F(PrintDialogTest, TheDateTypedOnTheCalendarIsTheDatePrintedOrItIsRefused)
{
    Clock::Set(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    WriteTemplate(QStringLiteral("Voti.frf"));
    Start();
    // The table is shared with other date tests. A row whose `date` is invalid stands for a
    // refusal; the others give the day that must be printed.
    for (const TestSupport::TypedDate& c : TestSupport::kTypedDates) {
        SCOPED_TRACE(c.typed);
        Open();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        program->Report()->DataDoc = QStringLiteral("none");
        const int before = shown;
        QTest::mouseClick(dialog->dtData->Button(), Qt::LeftButton);
        ASSERT_TRUE(dialog->dtData->PopupVisible());
        // The keys are sent without naming a widget, and the calendar is open, so this also shows
        // that typing there ends up in the field.
        TestSupport::TypeKeys(QString::fromLatin1(c.typed));
        TestSupport::PressKey(Qt::Key_Return);
        // Return may already have led to a print or closed the dialog. Clicking then would test
        // nothing or print twice, so "Stampa" is pressed only when neither has happened.
        if (shown == before && dialog->isVisible())
            ClickStampa();
        EXPECT_EQ(boxes->Count(), 0);
        if (c.date.isValid()) {
            EXPECT_EQ(program->Report()->DataDoc, c.date.toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_EQ(shown, before + 1);
            EXPECT_TRUE(dialog->dtData->Refusal().isEmpty());
        } else {
            EXPECT_EQ(program->Report()->DataDoc, QStringLiteral("none"));
            EXPECT_EQ(shown, before);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->dtData->Edit()->text(), QString::fromLatin1(c.typed));
            // Only the presence of a reason is checked, as the shared table has no wording; the
            // exact texts are compared in the test of the field itself.
            EXPECT_FALSE(dialog->dtData->Refusal().isEmpty());
        }
        delete dialog;
    }
    // A day reached with the keys: the next day, a month on.
    Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::mouseClick(dialog->dtData->Button(), Qt::LeftButton);
    // From the clock's 5 March 2026, Right moves to 6 March and PageDown to 6 April, which Return
    // puts into the field as 06/04/2026.
    TestSupport::PressKey(Qt::Key_Right);
    TestSupport::PressKey(Qt::Key_PageDown);
    TestSupport::PressKey(Qt::Key_Return);
    EXPECT_FALSE(dialog->dtData->PopupVisible());
    EXPECT_EQ(dialog->dtData->Edit()->text(), QStringLiteral("06/04/2026"));
    ClickStampa();
    EXPECT_EQ(program->Report()->DataDoc, QStringLiteral("06/04/2026"));
}

TEST_F(PrintDialogTest, NoSubjectWarnsExceptForDebtsAndAFailedPrintKeepsItOpen)
{
    // The subjects' file is gone: the class has no subjects; the debts' template is gone too.
    QFile::remove(Work() + QStringLiteral("ClsMat.xml"));
    // Must succeed, or the demo's own template would let the debts print and the error box would
    // not appear.
    ASSERT_TRUE(QFile::remove(Work() + QStringLiteral("Debiti.frf")));
    Start();
    Open();
    EXPECT_EQ(dialog->cbMat->count(), 0);
    ClickStampa();
    // This is the only text, so the absence of ClsMat.xml was not reported when the dialog opened,
    // unlike that of ClsSes.xml. The user learns of it only as a lack of subjects, on pressing
    // "Stampa".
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
    // The same dialog prints once the template is there, so a failed attempt must leave nothing
    // behind that blocks the next one.
    ClickStampa();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(program->Report()->PrintDeb);
    // With no subject to choose, the id handed over is 0.
    EXPECT_EQ(program->Report()->SubjectId, 0);
}

TEST_F(PrintDialogTest, StampaCommandOpensTheDialog)
{
    Start();
    QString title;
    QStringList classes;
    // Here the command creates the dialog, not Open(), so `dialog` stays null and the contents are
    // copied out during the run. Capturing by reference works because the click below happens
    // while these locals are alive.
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

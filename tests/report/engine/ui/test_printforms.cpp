// The print, password and display-format dialogs driven through the modal-run seam with simulated clicks and
// keys: names and captions, the printer made current at once and put back on Cancel, copies, collation, the page
// list checked on OK, and the values the callers read.
#include "../core/FakePrinterBackend.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassPrint.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/engine/ui/FR_FmtForm.h"
#include "report/engine/ui/FR_PasswForm.h"
#include "report/engine/ui/FR_PrintForm.h"
#include "report/engine/ui/FR_SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class PrintFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The factory is in place before the engine starts and is removed only after it stops, so
        // the engine finds the fake office printers whenever it asks for a backend.
        frPrinterBackendFactory = [] { return MakeOffice(); };
        frEngineStart();
        frInstallEngineUi();
        // Message boxes are answered with OK and recorded as "caption: text". The responder
        // captures this, so TearDown has to remove it before the fixture is destroyed.
        MessageBoxes::SetResponder([this](const MessageBoxes::Request& r) {
            boxes.append(r.caption + QStringLiteral(": ") + r.text);
            return int(MessageBoxes::mrOk);
        });
    }
    void TearDown() override
    {
        MessageBoxes::SetResponder({});
        frUserHook = {};
        frPrintDialogHook = {};
        frProgressHook = {};
        frEngineStop();
        frPrinterBackendFactory = nullptr;
    }
    QStringList boxes;
};

// Saves what a dialog shows when a screenshot folder is given.
void Shoot(QWidget& w, const char* name)
{
    // An unset variable reads as an empty array, so an ordinary run writes no pictures.
    const QByteArray dir = qgetenv("TERVALIS_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

TEST_F(PrintFormTest, NamesCaptionsAndStart)
{
    TfrPrintForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Stampa"));
    // The names are Qt object names, which findChild searches for. The ampersands mark keyboard
    // shortcuts and are part of the stored text, so they are compared too.
    const std::pair<const char*, QString> captions[] = {
        {"GroupBox1", QStringLiteral("Stampante")},  {"GroupBox2", QStringLiteral("Pagine da stampare")},
        {"GroupBox3", QStringLiteral("Copie")},      {"Label4", QStringLiteral("&Nome:")},
        {"PropButton", QStringLiteral("Proprietà")}, {"RB1", QStringLiteral("&Tutte")},
        {"RB2", QStringLiteral("Pa&gina corrente")}, {"RB3", QStringLiteral("&Pagine:")},
        {"Label1", QStringLiteral("Numero di &copie:")}, {"Label3", QStringLiteral("Fascico&la")},
        {"Label5", QStringLiteral("&Stampa")},       {"Button1", QStringLiteral("OK")},
        {"Button2", QStringLiteral("Annulla")},
    };
    for (const auto& [name, caption] : captions) {
        QWidget* w = form.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        QString text;
        // Group boxes, labels and buttons keep their caption in different properties. A widget of
        // another kind would leave the text empty and fail the comparison.
        if (auto* g = qobject_cast<QGroupBox*>(w))
            text = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        EXPECT_EQ(text, caption) << name;
    }
    for (const char* name : {"CB1", "CB2", "E1", "E2", "Panel1", "PB1", "CollateCB", "frSpeedButton1",
                             "frSpeedButton2", "Label2"})
        EXPECT_TRUE(form.findChild<QWidget*>(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(form.Label2->text().startsWith(QStringLiteral("Immettere i numeri di pagina")));
    // The system's printers only, the current one chosen; every page, one collated copy.
    EXPECT_EQ(form.CB1->count(), 2);
    EXPECT_EQ(form.CB1->itemText(1), QStringLiteral("Plotter"));
    EXPECT_EQ(form.CB1->currentIndex(), 0);
    EXPECT_EQ(form.CB2->currentText(), QStringLiteral("Tutte le pagine"));
    EXPECT_EQ(form.CB2->count(), 3);
    // QRect::right() is the last column inside the rectangle, so 1 is added to reach the edge
    // before the gap of 11. A label at x = 8 and 40 wide has right() = 47, which puts the combo
    // box at 59.
    EXPECT_EQ(form.CB2->x(), form.Label5->geometry().right() + 1 + 11);
    EXPECT_TRUE(form.RB1->isChecked());
    EXPECT_TRUE(form.CollateCB->isChecked());
    EXPECT_EQ(form.E1->text(), QStringLiteral("1"));
    EXPECT_EQ(form.frSpeedButton1->size(), QSize(17, 8));
    EXPECT_TRUE(form.Button1->isDefault());
    form.show();
    Shoot(form, "print-dialog.png");
}

TEST_F(PrintFormTest, ChosenPrinterIsCurrentAtOnceAndCancelPutsTheOldOneBack)
{
    // Both cases start on printer 0 and choose printer 1. Cancel must end on 0 and OK on 1.
    const struct {
        const char* button;
        int after;
    } cases[] = {{"Button2", 0}, {"Button1", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The starting printer is set again for each case, so neither depends on how the one
        // before it ended.
        frPrinter->SetPrinterIndex(0);
        TfrPrintForm form;
        // The responder takes the place of the modal loop: ShowModal calls it with the dialog, and
        // what it returns is the modal result. The checks inside therefore run while the dialog
        // counts as open.
        ModalRuns::ScopedResponder responder([&](QObject* window) {
            auto* f = qobject_cast<TfrPrintForm*>(window);
            f->CB1->setCurrentIndex(1);
            // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the
            // signal is sent by hand.
            emit f->CB1->activated(1);
            EXPECT_EQ(frPrinter->PrinterIndex, 1);
            EXPECT_EQ(frPrinter->PaperSize, 66);  // the plotter's paper, read at once
            QTest::mouseClick(f->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            return f->property(ModalRuns::ResultProperty).toInt();
        });
        form.ShowModal();
        EXPECT_EQ(frPrinter->PrinterIndex, c.after);
    }
}

TEST_F(PrintFormTest, CopiesCollateAndPageNumbers)
{
    TfrPrintForm form;
    // The count never goes below 1, and an entry under 1 steps as if it were 1. So "0" and empty
    // text go down to 1, while "0" goes up to 2 rather than 1.
    const struct {
        const char* text;
        bool up;
        const char* after;
    } copies[] = {{"1", false, "1"}, {"0", false, "1"}, {"", false, "1"}, {"5", false, "4"}, {"3", true, "4"},
                  {"0", true, "2"}};
    for (const auto& c : copies) {
        form.E1->setText(QString::fromLatin1(c.text));
        QTest::mouseClick(c.up ? form.frSpeedButton1 : form.frSpeedButton2, Qt::LeftButton);
        EXPECT_EQ(form.E1->text(), QString::fromLatin1(c.after)) << c.text << (c.up ? " up" : " down");
    }
    // Digits only.
    form.E1->clear();
    // The text is typed as key events, as a user would. The letters a and x are dropped and 2 and
    // 5 remain.
    QTest::keyClicks(form.E1, QStringLiteral("a2x5"));
    EXPECT_EQ(form.E1->text(), QStringLiteral("25"));

    // The caption is a separate label from the check box, so a click on it has to toggle the box.
    QTest::mouseClick(form.Label3, Qt::LeftButton);
    EXPECT_FALSE(form.CollateCB->isChecked());
    // In a quick series of clicks Qt delivers the second press as a double-click event, and that
    // must toggle too. It is sent alone here, so exactly one toggle brings the box back to
    // checked.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(form.Label3, &dbl);
    EXPECT_TRUE(form.CollateCB->isChecked());

    form.show();
    // Focus is only given inside a shown, active window, so both steps come before the focus
    // checks.
    QApplication::setActiveWindow(&form);
    QTest::mouseClick(form.E2, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(form.RB3->isChecked());
    // RB1 is chosen first so that the click on RB3 is a real change of selection, which should
    // then move the focus to E2.
    QTest::mouseClick(form.RB1, Qt::LeftButton);
    QTest::mouseClick(form.RB3, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(form.E2->hasFocus());
}

TEST_F(PrintFormTest, ValuesAfterOkAndTheListCheckedBeforeIt)
{
    TfrReport report;
    // Five prepared pages give the page list its upper limit, which is what makes "9" below
    // invalid.
    for (int i = 0; i < 5; ++i) {
        TfrPage paper(9, 0, 0, -1, 0);
        report.EMFPages->Add(&paper);
    }
    report.DefaultCopies = 3;
    report.DefaultCollate = false;
    TfrPrintOptions options{QString(), 3, 0, false};
    int runs = 0;
    ModalRuns::ScopedResponder responder([&](QObject* window) {
        ++runs;
        auto* f = qobject_cast<TfrPrintForm*>(window);
        EXPECT_FALSE(f->RB2->isEnabled());
        EXPECT_EQ(f->E1->text(), QStringLiteral("3"));
        EXPECT_FALSE(f->CollateCB->isChecked());
        f->RB3->setChecked(true);
        // The entries are a range running backwards, an empty item between commas, and a page
        // beyond the fifth. Each must bring up one message box and leave the modal result at 0,
        // which means the dialog has not closed.
        for (const char* bad : {"12-5", "1,,3", "9"}) {
            f->E2->setText(QString::fromLatin1(bad));
            QTest::mouseClick(f->Button1, Qt::LeftButton);
            EXPECT_EQ(f->property(ModalRuns::ResultProperty).toInt(), 0) << bad;  // still open
        }
        f->E2->setText(QStringLiteral("2-4"));
        f->CB2->setCurrentIndex(2);
        // One step down turns 3 copies into 2, and the click on the caption turns collation on.
        // Both values then differ from the ones passed in, so the checks below prove that the
        // dialog wrote them back.
        QTest::mouseClick(f->frSpeedButton2, Qt::LeftButton);
        QTest::mouseClick(f->Label3, Qt::LeftButton);
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        return f->property(ModalRuns::ResultProperty).toInt();
    });
    // The dialog is reached through the hook set by frInstallEngineUi, the same way the core opens
    // it.
    ASSERT_TRUE(frPrintDialogHook.Run(report, options));
    EXPECT_EQ(runs, 1);
    // The three refused lists account for all the boxes; "2-4" adds none. The assertion also
    // guards the indexing on the next line.
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Errore: Immettere i numeri di pagina")));
    EXPECT_EQ(options.PageNumbers, QStringLiteral("2-4"));
    EXPECT_EQ(options.Copies, 2);
    EXPECT_EQ(options.PagesSelector, 2);
    EXPECT_TRUE(options.Collate);

    // Without the dialog the report prints with its defaults and no window opens.
    report.ShowPrintDialog = false;
    // The responder is still active and expects a TfrPrintForm, so the progress window must stay
    // out of this print run.
    report.ShowProgress = false;
    report.PrintPreparedReportWithDialog();
    EXPECT_EQ(runs, 1);
}

TEST_F(PrintFormTest, PasswordMaskedAndItsConfirmation)
{
    TfrPasswForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Password"));
    EXPECT_EQ(form.size(), QSize(249, 96));
    EXPECT_EQ(form.E1->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(form.L2->isHidden());
    EXPECT_EQ(form.L1->text(), QStringLiteral("Inserire la password per l'apertura del report"));

    QStringList shown;
    ModalRuns::ScopedResponder responder([&](QObject* window) {
        auto* f = qobject_cast<TfrPasswForm*>(window);
        f->show();
        // The label and the edit are noted before any typing, so the part after the bar is what
        // the edit held when the dialog opened.
        shown.append(f->L1->text() + QStringLiteral("|") + f->E1->text());
        QTest::keyClicks(f->E1, QStringLiteral("segreto"));
        // Return has to accept the dialog from within the edit, without a click on the button.
        QTest::keyClick(f->E1, Qt::Key_Return);
        return f->property(ModalRuns::ResultProperty).toInt();
    });
    QString entered;
    ASSERT_TRUE(frAskPassword(entered));  // the core's prompt answered by the dialog
    EXPECT_EQ(entered, QStringLiteral("segreto"));

    ASSERT_EQ(form.ShowModal(), MessageBoxes::mrOk);
    // The same form is used twice, and this call changes the prompt and empties the edit. Without
    // the emptying, the second typing would give "segretosegreto".
    form.PrepareConfirmation();
    ASSERT_EQ(form.ShowModal(), MessageBoxes::mrOk);
    EXPECT_EQ(shown.last(), QStringLiteral("Ridigita la password per controllo|"));
    EXPECT_EQ(form.E1->text(), QStringLiteral("segreto"));
}

TEST_F(PrintFormTest, FormatWords)
{
    // A format word holds the category in its top byte, then the type, the number of decimals and
    // the separator character. Category 1, type 1, "2" and "," give 0x0101022C. A null pointer in
    // a case leaves that edit as the dialog filled it.
    struct Case {
        int format;
        QString text;
        int category, type;
        const char* decimals;
        const char* separator;
        const char* custom;
        int expected;
        QString expectedText;
    };
    // Unusable decimals count as 0 and an empty separator becomes a comma, 0x2C. Changing the
    // category drops the old number details: 0x0101022E becomes 0x0201002C. The custom text is
    // kept even when another type is chosen, as the last case shows.
    const Case cases[] = {
        {0x01010200 | '.', QStringLiteral("old"), 2, 1, nullptr, nullptr, nullptr, 0x0201002C, QStringLiteral("old")},
        {0, QString(), 0, 0, nullptr, nullptr, nullptr, 44, QString()},
        {0, QString(), 1, 1, "2", ",", nullptr, 0x0101022C, QString()},
        {0, QString(), 1, 0, "x", "", nullptr, 0x0100002C, QString()},
        {0, QString(), 2, 4, nullptr, nullptr, "dd.mm.yy", 0x0204002C, QStringLiteral("dd.mm.yy")},
        {0x02040000, QStringLiteral("dd.mm.yy"), 2, 0, nullptr, nullptr, nullptr, 0x0200002C,
         QStringLiteral("dd.mm.yy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.expected, 16).toStdString());
        TfrFmtForm form;
        form.Format = c.format;
        form.FormatText = c.text;
        ModalRuns::ScopedResponder responder([&](QObject* window) {
            auto* f = qobject_cast<TfrFmtForm*>(window);
            EXPECT_EQ(f->CatLB->count(), 5);
            // The category goes first because the list of types depends on it; category 0, for
            // example, offers a single type.
            f->CatLB->setCurrentRow(c.category);
            f->TypeLB->setCurrentRow(c.type);
            if (c.category == 0) {
                EXPECT_EQ(f->TypeLB->count(), 1);
            }
            EXPECT_EQ(f->DecEdit->isEnabled(), c.category == 1);
            EXPECT_EQ(f->FormatEdit->isEnabled(), c.type == 4);
            if (c.decimals)
                f->DecEdit->setText(QString::fromLatin1(c.decimals));
            if (c.separator)
                f->SplEdit->setText(QString::fromLatin1(c.separator));
            if (c.custom)
                f->FormatEdit->setText(QString::fromLatin1(c.custom));
            QTest::mouseClick(f->Button1, Qt::LeftButton);
            return f->property(ModalRuns::ResultProperty).toInt();
        });
        ASSERT_EQ(form.ShowModal(), MessageBoxes::mrOk);
        EXPECT_EQ(form.Format, c.expected);
        // Outside category 1 the low half must be exactly 0x002C, that is no decimals and a comma.
        // For category 1 the exact comparison above already settles it.
        EXPECT_EQ(form.Format & 0xFFFF, c.category == 1 ? (form.Format & 0xFFFF) : 0x002C);
        EXPECT_EQ(form.FormatText, c.expectedText);
    }
    // The word's category and type are selected when the dialog opens; Cancel changes nothing.
    TfrFmtForm form;
    // Read byte by byte: category 1, type 3, 2 decimals and 0x2E, the full stop.
    form.Format = 0x0103022E;
    ModalRuns::ScopedResponder responder([](QObject* window) {
        auto* f = qobject_cast<TfrFmtForm*>(window);
        EXPECT_EQ(f->CatLB->currentRow(), 1);
        EXPECT_EQ(f->TypeLB->currentRow(), 3);
        EXPECT_EQ(f->DecEdit->text(), QStringLiteral("2"));
        EXPECT_EQ(f->SplEdit->text(), QStringLiteral("."));
        QTest::mouseClick(f->Button2, Qt::LeftButton);
        return f->property(ModalRuns::ResultProperty).toInt();
    });
    EXPECT_EQ(form.ShowModal(), MessageBoxes::mrCancel);
    EXPECT_EQ(form.Format, 0x0103022E);
}

}  // namespace

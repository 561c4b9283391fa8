// The designer's option dialogs run from its commands: page options both ways (a wrong entry refused whole),
// report options with the password asked twice, the designer options applied to the window and kept, the
// string-list editor, and the about box's links.
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/ui/CharRefusal.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/ui/FR_Combo.h"
#include "report/designer/ui/FR_About.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_Dopt.h"
#include "report/designer/ui/FR_DsOpt.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/designer/ui/FR_LEdit.h"
#include "report/designer/ui/FR_pgopt.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_PasswForm.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "tests/report/designer/ui/DsgTyping.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The designer's window opened on a report with one page. A test queues what it does in a dialog
// with runs.Drive, then triggers the command that opens it; the driver's return value is the
// dialog's result, 1 to accept and 2 to cancel. Message boxes are recorded, so their number and
// text can be checked.
class DsgOptionsTest : public DsgWindowTest {
protected:
    void SetUp() override
    {
        // The base's SetUp comes first because the report is used on the next line, and the page
        // is ready before Open shows the window.
        DsgWindowTest::SetUp();
        page = report->Pages.Add();
        // 36 units are the 10 mm the page options show, so 1 mm is 3.6 units. The other margins in
        // these tests follow from that.
        page->LeftMargin = 36;
        page->Columns = 1;
        Open();
    }
    TfrPage* page = nullptr;
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
};

TEST_F(DsgOptionsTest, PageOptionsBothWays)
{
    // Queued before the click, because click returns only when the dialog has been run and closed.
    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrPgoptForm*>(w);
        EXPECT_EQ(form->E3->text(), QStringLiteral("10"));
        EXPECT_EQ(form->Edit1->text(), QStringLiteral("1"));
        EXPECT_TRUE(form->RB1->isChecked());
        form->E3->setText(QStringLiteral("20"));
        // The decimal sign is a comma: 2.5 mm times 3.6 gives the column gap of 9 checked below.
        form->E7->setText(QStringLiteral("2,5"));
        QTest::mouseClick(form->RB2, Qt::LeftButton);
        // One click on the spin button takes the columns from 1 to 2.
        QTest::mouseClick(form->SB1, Qt::LeftButton);
        // The point is given because a click goes to the widget's centre by default, which can lie
        // beyond a short caption, where a check box does not react. Near the left edge it hits the
        // box.
        QTest::mouseClick(form->CB1, Qt::LeftButton, {}, QPoint(8, 9));
        return 1;
    });
    designer->PgB3->click();
    EXPECT_EQ(page->LeftMargin, 72);
    EXPECT_EQ(page->ColumnGap, 9);
    EXPECT_EQ(page->Columns, 2);
    EXPECT_EQ(page->pgOr, 1);
    EXPECT_TRUE(page->PrintToPrevPage);
    EXPECT_TRUE(report->Modified);
}

// Every caption of the option dialogs shows whole in the dialog's font ("Superiore mm", not "Superiore mn"), and no
// control covers a group's caption (the portrait picture once covered "Orientamento").
TEST_F(DsgOptionsTest, TheOptionDialogsShowTheirCaptionsWhole)
{
    struct Case {
        const char* what;
        // A factory and not a finished dialog, so that each dialog is built in its own turn of the
        // loop and destroyed before the next.
        std::function<QDialog*()> make;
    } cases[] = {
        {"page options", [] { return static_cast<QDialog*>(new TfrPgoptForm); }},
        {"report options", [] { return static_cast<QDialog*>(new TfrDocOptForm); }},
        {"designer options", [] { return static_cast<QDialog*>(new TfrDesOptionsForm); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> dialog(c.make());
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            QString text;
            // Labels that wrap or show a picture are left out, since the width they ask for says
            // nothing about a clipped caption. Tool buttons are left out too.
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap() && label->pixmap().isNull())
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !qobject_cast<QToolButton*>(w))
                text = button->text();
            if (text.isEmpty())
                continue;
            // The size hint is what the style needs for the whole text in the current font; a
            // narrower widget would cut it.
            EXPECT_GE(w->width(), w->sizeHint().width()) << text.toStdString();
        }
        // Nothing in a group lies over the group's caption (the pictures of both orientations included).
        for (QGroupBox* box : dialog->findChildren<QGroupBox*>()) {
            // The option is filled by hand because the group box's own initStyleOption is
            // protected. The style then works out where the caption is drawn.
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.textAlignment = box->alignment();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect caption =
                box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            // Only direct children are compared: their geometry is in the group's coordinates, as
            // the caption's rectangle is. Hidden children are found as well.
            for (QWidget* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_FALSE(w->geometry().intersects(caption))
                    << box->title().toStdString() << " under " << w->objectName().toStdString() << " at "
                    << w->y() << " (caption down to " << caption.bottom() << ")";
        }
    }
}

// The same entry is cancelled first and accepted second. After the cancel the report still has its
// single page, so no half-made page is left behind.
TEST_F(DsgOptionsTest, AddPageKeptOnlyWithItsOptionsAccepted)
{
    runs.Drive([&](QObject* w) {
        qobject_cast<TfrPgoptForm*>(w)->E3->setText(QStringLiteral("15"));
        return 2;
    });
    designer->PgB1->click();
    EXPECT_EQ(report->Pages.Count(), 1);
    runs.Drive([&](QObject* w) {
        qobject_cast<TfrPgoptForm*>(w)->E3->setText(QStringLiteral("15"));
        return 1;
    });
    designer->PgB1->click();
    ASSERT_EQ(report->Pages.Count(), 2);
    // 15 mm times 3.6 is 54. The new page becomes the current one, and the first page keeps its
    // own 36.
    EXPECT_EQ(report->Pages[1]->LeftMargin, 54);
    EXPECT_EQ(designer->CurPage(), 1);
    EXPECT_EQ(page->LeftMargin, 36);
}

// Two good entries go in with a bad one: 30 would give a margin of 108 and 3 would change the
// columns. Neither may reach the page, so the whole form has to be read before anything is
// written.
TEST_F(DsgOptionsTest, AWrongEntryIsNamedAndNothingChanges)
{
    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrPgoptForm*>(w);
        form->E3->setText(QStringLiteral("30"));
        form->E6->setText(QStringLiteral("due"));
        form->Edit1->setText(QStringLiteral("3"));
        return 1;
    });
    designer->PgB3->click();
    ASSERT_EQ(boxes.Count(), 1);
    // The message names the field by its caption, so the user can find which of the entries is
    // wrong.
    EXPECT_TRUE(boxes.Last().text.contains(QStringLiteral("Inferiore mm"))) << boxes.Last().text.toStdString();
    EXPECT_EQ(page->LeftMargin, 36);
    EXPECT_EQ(page->Columns, 1);
    EXPECT_FALSE(report->Modified);
    // Cancelled: nothing either.
    runs.Drive([&](QObject* w) {
        qobject_cast<TfrPgoptForm*>(w)->E3->setText(QStringLiteral("30"));
        return 2;
    });
    designer->PgB3->click();
    EXPECT_EQ(page->LeftMargin, 36);
    EXPECT_FALSE(report->Modified);
}

TEST_F(DsgOptionsTest, ColumnSpinStopsAtZeroAndTheCustomPaperOpensItsSize)
{
    TfrPgoptForm form;
    // The values are filled from the page and only the columns are replaced, so the form starts
    // from a complete set.
    TfrPageOptValues v;
    frPageOptFill(*page, false, v);
    v.Columns = QStringLiteral("1");
    form.SetValues(v);
    QTest::mouseClick(form.SB2, Qt::LeftButton);
    // The second click is the one that matters: the first goes from 1 to 0, and this one must stay
    // at 0 and not reach -1.
    QTest::mouseClick(form.SB2, Qt::LeftButton);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("0"));
    ASSERT_TRUE(frPrinter);
    const auto custom = std::find(frPrinter->PaperSizes.begin(), frPrinter->PaperSizes.end(), 256);
    // Which sizes are listed depends on the printer, so without this entry the rest of the test is
    // skipped and does not fail.
    if (custom == frPrinter->PaperSizes.end())
        GTEST_SKIP() << "the printer has no custom size";
    // The combo lists the sizes in the order of PaperSizes, so a position in one is an index in
    // the other.
    form.ComB1->setCurrentIndex(static_cast<int>(custom - frPrinter->PaperSizes.begin()));
    EXPECT_TRUE(form.E1->isEnabled());
    EXPECT_TRUE(form.E2->isEnabled());
    // Some other size is needed: the second entry if the custom one is first, otherwise the first.
    // The edits must then close again.
    form.ComB1->setCurrentIndex(custom == frPrinter->PaperSizes.begin() ? 1 : 0);
    EXPECT_FALSE(form.E1->isEnabled());
}

// The answers to the two password prompts. No value means that the prompt is cancelled, which
// differs from an empty password. The text in what also becomes the test's name.
struct PasswordCase {
    const char* what;
    std::optional<QString> first, second;
    bool protectedAfter;
};

class DsgReportOptionsTest : public DsgOptionsTest, public testing::WithParamInterface<PasswordCase> {};

TEST_P(DsgReportOptionsTest, PasswordAskedTwice)
{
    const PasswordCase& c = GetParam();
    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrDocOptForm*>(w);
        form->show();
        form->E1->setText(QStringLiteral("Pagella"));
        // This check box is what makes the password prompts follow once the options are accepted.
        QTest::mouseClick(form->CB3, Qt::LeftButton, {}, QPoint(8, 9));
        return 1;
    });
    QStringList prompts;
    // Makes the driver for one prompt. The text is copied into it because the driver runs later,
    // when the command is triggered; the list of prompts is shared by reference and outlives both
    // runs.
    auto answer = [&](const std::optional<QString>& text) {
        return [&, text](QObject* w) {
            auto* passw = qobject_cast<TfrPasswForm*>(w);
            prompts << passw->L1->text();
            // Both prompts must open empty, so the confirmation does not start with the first
            // answer already in it.
            EXPECT_TRUE(passw->E1->text().isEmpty());
            if (!text)
                return 2;
            QTest::keyClicks(passw->E1, *text);
            return 1;
        };
    };
    runs.Drive(answer(c.first));
    // A cancelled first prompt ends the questions, so a second driver would stay in the queue
    // unused.
    if (c.first)
        runs.Drive(answer(c.second));
    designer->N8->trigger();
    // The other options are taken even when the password is cancelled or not confirmed, which is
    // why the report counts as modified in all three cases.
    EXPECT_EQ(report->ReportName, QStringLiteral("Pagella"));
    EXPECT_EQ(report->ReportPasswordProtected, c.protectedAfter);
    // The first answer is read only where protection is expected, and there it has a value.
    // Otherwise no password may be stored, not even the first one typed.
    EXPECT_EQ(report->ReportPassword, c.protectedAfter ? *c.first : QString());
    EXPECT_TRUE(report->Modified);
    ASSERT_EQ(prompts.size(), c.first ? 2 : 1);
    if (c.first) {
        EXPECT_NE(prompts[0], prompts[1]) << "the confirmation shows the second label";
    }
}

// The two differing passwords have the same length and the same letters, so only a comparison of
// the text in order tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Answers, DsgReportOptionsTest,
    testing::Values(PasswordCase{"Equal", QStringLiteral("voti"), QStringLiteral("voti"), true},
                    PasswordCase{"Different", QStringLiteral("voti"), QStringLiteral("vito"), false},
                    PasswordCase{"Cancelled", std::nullopt, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.what); });

// Follows the options from the dialog to the window's settings, to the open document and into a
// second dialog.
TEST_F(DsgOptionsTest, DesignerOptionsAppliedAndKept)
{
    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrDesOptionsForm*>(w);
        form->show();
        form->TabControl->setCurrentIndex(1);
        EXPECT_TRUE(form->ERB1->isChecked());
        // With the first choice the size is not the user's to set; choosing ERB2 further down
        // opens the combo.
        EXPECT_FALSE(form->TextFontSizeCB->isEnabled());
        EXPECT_EQ(form->ScriptFontNameCB->currentText(), QStringLiteral("Courier New"));
        form->TabControl->setCurrentIndex(0);
        QTest::mouseClick(form->RB3, Qt::LeftButton, {}, QPoint(8, 9));
        QTest::mouseClick(form->RB7, Qt::LeftButton, {}, QPoint(8, 9));
        QTest::mouseClick(form->CB9, Qt::LeftButton, {}, QPoint(8, 9));
        QTest::mouseClick(form->CB1, Qt::LeftButton, {}, QPoint(8, 9));
        QTest::mouseClick(form->Label6, Qt::LeftButton);
        form->TabControl->setCurrentIndex(1);
        QTest::mouseClick(form->ERB2, Qt::LeftButton, {}, QPoint(8, 9));
        EXPECT_TRUE(form->TextFontSizeCB->isEnabled());
        form->TextFontSizeCB->setCurrentText(QStringLiteral("12"));
        // The sample takes the new size at once, while the dialog is still open.
        EXPECT_EQ(form->SampleTextPanel->font().pointSize(), 12);
        return 1;
    });
    // Checked before the command, so that the false found afterwards is known to come from the
    // dialog.
    EXPECT_TRUE(designer->Settings.SyntaxHighlight);
    designer->N14->trigger();
    EXPECT_EQ(designer->Settings.GridSize, 18);
    // The grid size has to reach the open document as well as the stored settings, or the window
    // would go on with the old grid.
    EXPECT_EQ(designer->Document.GridSize, 18);
    EXPECT_EQ(designer->Settings.Units, 1);
    EXPECT_FALSE(designer->Settings.SyntaxHighlight);
    EXPECT_FALSE(designer->Settings.ShowGrid);
    EXPECT_EQ(designer->Settings.Selection, 0);
    // A dialog built anew shows the choices of the one already closed, so they are kept outside
    // the form.
    TfrDesOptionsForm again;
    EXPECT_TRUE(again.ERB2->isChecked());
    EXPECT_EQ(again.TextFontSizeCB->currentText(), QStringLiteral("12"));
}

// Enter belongs to the text here, so closing from the keyboard needs Ctrl. The driver returns the
// form's own result instead of a fixed 1, and so the test fails if Ctrl+Enter does not accept.
TEST_F(DsgOptionsTest, StringListEditorEnterBreaksCtrlEnterCloses)
{
    QStringList items{QStringLiteral("Primo")};
    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrLinesEditorForm*>(w);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Editor delle liste di stringhe"));
        EXPECT_EQ(form->M1->toPlainText(), QStringLiteral("Primo"));
        // A new cursor stands before the text; without this move Return would put an empty line
        // above the first item.
        form->M1->moveCursor(QTextCursor::End);
        QTest::keyClick(form->M1, Qt::Key_Return);
        QTest::keyClicks(form->M1, QStringLiteral("Secondo"));
        // The plain Return must not have closed the form: it is still visible, or no result has
        // been set on it.
        EXPECT_TRUE(form->isVisible() || !form->property("ModalResult").isValid());
        QTest::keyClick(form->M1, Qt::Key_Return, Qt::ControlModifier);
        return form->property("ModalResult").toInt();
    });
    EXPECT_TRUE(designer->EditLines(items));
    EXPECT_EQ(items, (QStringList{QStringLiteral("Primo"), QStringLiteral("Secondo")}));
    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrLinesEditorForm*>(w);
        // The memo is emptied before the cancel, so the two items left in the caller's list show
        // that nothing was written back.
        form->M1->clear();
        QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        return form->property("ModalResult").toInt();
    });
    EXPECT_FALSE(designer->EditLines(items));
    EXPECT_EQ(items.size(), 2);
}

// The report's name, author and comment and the lines of a list go into the template, which holds Windows-1252
// text only: what it cannot hold is refused where it is typed or pasted, with the grading windows' message.
TEST_F(DsgOptionsTest, CharactersTheTemplateCannotHoldAreRefusedInTheReportOptionsAndTheListEditor)
{
    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrDocOptForm*>(w);
        form->show();
        form->E1->clear();
        // Typed text is refused character by character: the letter outside the code page is
        // dropped, and the name keeps "Pagella " with its blank.
        DsgTests::Type(form->E1, QStringLiteral("Pagella \u0151"));
        QApplication::clipboard()->setText(QStringLiteral("Ros\u0142i"));
        form->E2->clear();
        // A paste is refused whole: one bad letter keeps out the good ones too, so the author
        // stays empty and does not become "Rosi".
        QTest::keyClick(form->E2, Qt::Key_V, Qt::ControlModifier);
        form->M1->clear();
        DsgTests::Type(form->M1, QStringLiteral("Anno \u0101"));
        // The clipboard still holds the text refused in E2, so the same letter is refused a second
        // time, now in the memo.
        QTest::keyClick(form->M1, Qt::Key_V, Qt::ControlModifier);
        // The message comes with the events, after the refusals, so they are processed while the
        // form is still open.
        QApplication::processEvents();
        return 1;
    });
    designer->N8->trigger();
    EXPECT_EQ(report->ReportName, QStringLiteral("Pagella "));
    EXPECT_EQ(report->ReportAutor, QString());
    EXPECT_EQ(report->ReportComment, QStringLiteral("Anno "));
    ASSERT_EQ(boxes.Count(), 1);
    // One box covers the three fields. It names the characters in the order they were refused, and
    // the one pasted twice appears once.
    EXPECT_EQ(boxes.Last().text, CharRefusal::Text(QStringLiteral("\u0151\u0142\u0101")));

    QStringList items{QStringLiteral("Primo")};
    runs.Drive([&](QObject* w) {
        auto* form = qobject_cast<TfrLinesEditorForm*>(w);
        form->M1->moveCursor(QTextCursor::End);
        DsgTests::Type(form->M1, QStringLiteral(" \u2192"));
        QApplication::processEvents();
        return 1;
    });
    EXPECT_TRUE(designer->EditLines(items));
    EXPECT_EQ(items, QStringList{QStringLiteral("Primo ")});
    // The recorder counts through the whole test, so this is one more box for the editor's
    // refusal.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, CharRefusal::Text(QStringLiteral("\u2192")));
}

TEST_F(DsgOptionsTest, AboutBoxLinksOpenThroughTheShell)
{
    QStringList opened;
    // The opener is replaced by one that only notes the address and reports success, so no browser
    // or mail program starts. The previous one is put back at the end.
    const Shell::Opener previous = Shell::SetOpener([&](const QString& path) { return opened << path, true; });
    TfrAboutForm form;
    form.show();
    ASSERT_EQ(form.Links.size(), 4);
    for (QLabel* link : form.Links)
        QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(form.Image1, Qt::LeftButton);
    // Four links and the picture, one opening for each click.
    ASSERT_EQ(opened.size(), 5);
    EXPECT_EQ(opened[0], form.Links[0]->text());
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://")));
    // The label shows the bare address; the mailto prefix is added when it is opened.
    EXPECT_EQ(opened[2], QStringLiteral("mailto:") + form.Links[2]->text());
    EXPECT_TRUE(opened[4].startsWith(QStringLiteral("https://")));
    const QPoint place = form.Links[1]->pos();
    // Press and release are sent apart because the label is displaced only while the button is
    // down.
    QTest::mousePress(form.Links[1], Qt::LeftButton);
    EXPECT_EQ(form.Links[1]->pos(), place + QPoint(1, 1)) << "pressed links move";
    QTest::mouseRelease(form.Links[1], Qt::LeftButton);
    EXPECT_EQ(form.Links[1]->pos(), place);
    // The pointer's moves are sent as events, so the test does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form.Links[0], &enter);
    EXPECT_TRUE(form.Links[0]->font().underline());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), form.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The underline goes when the pointer moves over the form itself; no leave event is sent to
    // the label.
    QApplication::sendEvent(&form, &move);
    EXPECT_FALSE(form.Links[0]->font().underline());
    Shell::SetOpener(previous);
}

}  // namespace

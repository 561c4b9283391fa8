// Dialog pages with live controls, headless, driven with simulated keys and clicks through the modal-run seam:
// what OK carries into the pages, Cancel, Escape and closing, a script keeping the window open, a page script
// that shows no window, the progress window stepping aside; the controls drawn on a design page, a script moving
// a control, the label's own size, the font dialog and the lines editor.
#include "tests/report/engine/core/BuildFixtures.h"

#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/ui/DatePicker.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/ui/FR_ProgressForm.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_DCtrlUi.h"
#include "report/objects/ui/FR_DialogPageForm.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "tests/support/DateFieldKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

// Checks how the controls of a dialog page and the report build act on each other. The fixture
// puts a dialog page ahead of a printed one. Its Run method builds the report with a responder in
// place of the modal loop, lets the test act on the shown form, hands the form's result back to
// the build and then looks the fixture's pointers up again. Other tests draw or edit the
// template's controls without a run. LinesDesigner stands in for the report designer: it counts
// calls and answers line edits with a function the test supplies.
class LinesDesigner : public TfrReportDesigner {
public:
    LinesDesigner() : TfrReportDesigner(true) {}
    int before = 0, after = 0, scripts = 0;
    QStringList offered;
    std::function<bool(QStringList&)> edit;
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++before; }
    void AfterChange() override { ++after; }
    void RedrawPage() override {}
    void SelectObject(const QString&) override {}
    QString InsertDBField() override { return {}; }
    QString InsertExpression() override { return {}; }
    int ShowModal() override { return 1; }
    bool EditScript(TfrView&) override
    {
        ++scripts;
        return true;
    }
    bool EditLines(QStringList& lines) override
    {
        // Copied before the edit, so a test can compare the list as it was offered, whatever edit
        // then does to lines.
        offered = lines;
        // Calling an empty std::function throws, so it is tested first. Without one the answer is
        // false and lines stays as it came.
        return edit && edit(lines);
    }
};

// Runs the inspector editor of a property.
void OpenEditor(TfrObject& object, const QString& property)
{
    object.EnsureProperties();
    TfrPropRec* rec = object.FindProperty(property);
    // ASSERT_TRUE leaves just this function: a missing property or editor fails the test, but the
    // caller goes on with its next statement. The check also keeps the call below from going
    // through a null record.
    ASSERT_TRUE(rec && rec->Editor) << property.toStdString();
    rec->Editor();
}

// Saves a picture of the widget as a PNG under the given name, creating the directory if needed.
// With TERVALIS_SHOT_DIR unset or empty it does nothing, so an ordinary run writes no files.
void Shot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

// A report whose first page is a dialog of the nine controls and whose second prints what was chosen.
class DialogPageTest : public BuildTest {
protected:
    void SetUp() override
    {
        BuildTest::SetUp();
        frObjectsStart();
        frObjectsUiStart();
        dialog = report->Pages.Add();
        // The new page stands at index 1, behind the one the base fixture made. Moving it to 0
        // puts the dialog before the printed page, and Refind relies on finding it there.
        report->Pages.Move(1, 0);
        dialog->PageType = 1;
        dialog->Caption = QStringLiteral("Stampa delle proposte");
        dialog->Width = 420;
        dialog->Height = 330;
        // Returns the control as its base type. Each caller casts back to the type it has just
        // created, so the static_cast always names the object's real type.
        auto add = [&](TfrStdControl* c, const QString& name, int left, int top) {
            c->Name = name;
            c->Left = left;
            c->Top = top;
            dialog->Add(c);
            return c;
        };
        auto* label = static_cast<TfrLabelControl*>(add(new TfrLabelControl, QStringLiteral("Label1"), 10, 12));
        label->SetProperty(QStringLiteral("Caption"), QStringLiteral("Cognome:"));
        edit = static_cast<TfrEditControl*>(add(new TfrEditControl, QStringLiteral("Edit1"), 90, 10));
        edit->Text.clear();
        auto* memo = static_cast<TfrMemoControl*>(add(new TfrMemoControl, QStringLiteral("Memo1"), 10, 40));
        memo->Lines = QStringList{QStringLiteral("Note del consiglio"), QStringLiteral("di classe")};
        memo->Height = 60;
        check = static_cast<TfrCheckBoxControl*>(add(new TfrCheckBoxControl, QStringLiteral("CheckBox1"), 210, 40));
        check->Caption = QStringLiteral("Solo promossi");
        auto* radio = static_cast<TfrRadioButtonControl*>(add(new TfrRadioButtonControl, QStringLiteral("RadioButton1"), 210, 62));
        radio->Caption = QStringLiteral("Primo periodo");
        radio->Checked = true;
        auto* list = static_cast<TfrListBoxControl*>(add(new TfrListBoxControl, QStringLiteral("ListBox1"), 10, 110));
        list->Items = QStringList{QStringLiteral("1A"), QStringLiteral("2B"), QStringLiteral("3C")};
        list->Height = 70;
        combo = static_cast<TfrComboBoxControl*>(add(new TfrComboBoxControl, QStringLiteral("ComboBox1"), 150, 110));
        // In this style an item holds a shown text and a value, parted by a semicolon: "Milano;
        // 15" is listed as Milano, while the report prints 15 for it.
        combo->Style = csLookup;
        combo->Items = QStringList{QStringLiteral("Roma; 12"), QStringLiteral("Milano; 15")};
        auto* date = static_cast<TfrDateEditControl*>(add(new TfrDateEditControl, QStringLiteral("DateEdit1"), 150, 140));
        // A TDateTime counts days from 30 December 1899, so a whole number is a date at midnight.
        // The date tests compare with this same number to show that a refused entry left the date
        // alone.
        date->Date = 45366;  // 15/03/2024
        ok = static_cast<TfrButtonControl*>(add(new TfrButtonControl, QStringLiteral("Button1"), 230, 260));
        ok->Caption = QStringLiteral("OK");
        // The button's result becomes the window's answer: 1 lets the build go on to the pages,
        // while the 2 of the other button makes PrepareReport return false.
        ok->SetModalResult(1);
        cancel = static_cast<TfrButtonControl*>(add(new TfrButtonControl, QStringLiteral("Button2"), 320, 260));
        cancel->Caption = QStringLiteral("Annulla");
        cancel->SetModalResult(2);
        // Many values above were written straight into the fields. Changed brings the live widgets
        // into line with them. The cast holds because the page contains nothing but the controls
        // added here.
        for (TfrView* v : dialog->Objects())
            static_cast<TfrStdControl*>(v)->Changed();

        Band(page, frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("1"));
        // The three values are parted by single blanks, so an unchosen combo leaves two blanks in
        // a row, as in "spuntato  True".
        Text(page, QStringLiteral("R"), 100, QStringLiteral("[Edit1.Text] [ComboBox1.Text] [CheckBox1.Checked]"));
    }
    void TearDown() override
    {
        // The pointer may still hold the address of a designer that was a local variable of the
        // test and is gone by now, so it is cleared before the objects are shut down.
        frDesigner = nullptr;
        frObjectsUiStop();
        frObjectsStop();
        frClearObjectEditors();
        BuildTest::TearDown();
    }
    // Runs the build with `drive` acting on the shown dialog; the result of PrepareReport.
    bool Run(const std::function<void(TfrDialogPageForm&)>& drive)
    {
        // The responder lasts until Run returns and is called from within PrepareReport, so drive
        // works on the form while the build waits for its answer.
        ModalRuns::ScopedResponder responder([&](QObject* window) {
            auto* form = dynamic_cast<TfrDialogPageForm*>(window);
            EXPECT_TRUE(form);
            // Any other window fails the test and is answered with mrCancel. The cast to int gives
            // both returns the same type, which a lambda without a declared return type requires.
            if (!form)
                return int(MessageBoxes::mrCancel);
            // Counted after the type check, so other windows do not add to it. The count runs on
            // over several calls of Run in one test.
            ++shown;
            form->show();
            form->activateWindow();
            QCoreApplication::processEvents();
            drive(*form);
            QCoreApplication::processEvents();
            // The form's answer is read from this property after drive has acted. A property that
            // was never set reads as 0, the value the tests take to mean that the window has not
            // been answered.
            return form->property(ModalRuns::ResultProperty).toInt();
        });
        const bool built = report->PrepareReport();
        // Done after a refused build too, so a test may call Run again or read the fixture's
        // controls whatever the outcome was.
        Refind();
        return built;
    }
    // A build reads the template back: the objects are new ones after it.
    void Refind()
    {
        // Only the fixture's own pointers are renewed. A control that a test looked up for itself
        // before Run, such as a list box, must be looked up again before it is used after the
        // build.
        dialog = report->Pages[0];
        edit = static_cast<TfrEditControl*>(dialog->FindObject(QStringLiteral("Edit1")));
        check = static_cast<TfrCheckBoxControl*>(dialog->FindObject(QStringLiteral("CheckBox1")));
        combo = static_cast<TfrComboBoxControl*>(dialog->FindObject(QStringLiteral("ComboBox1")));
        ok = static_cast<TfrButtonControl*>(dialog->FindObject(QStringLiteral("Button1")));
        cancel = static_cast<TfrButtonControl*>(dialog->FindObject(QStringLiteral("Button2")));
    }
    template <typename W>
    static W* Widget(TfrDialogPageForm& form, const char* name)
    {
        // A control's Name serves as its widget's object name. The result is null when no child
        // has both that name and the type W.
        return form.findChild<W*>(QString::fromLatin1(name));
    }
    // This pointer and the five controls below belong to the current template and hold until the
    // next build, after which Refind replaces them.
    TfrPage* dialog = nullptr;
    TfrEditControl* edit = nullptr;
    TfrCheckBoxControl* check = nullptr;
    TfrComboBoxControl* combo = nullptr;
    TfrButtonControl* ok = nullptr;
    TfrButtonControl* cancel = nullptr;
    int shown = 0;
};

TEST_F(DialogPageTest, OkCarriesTheTypedTextAndTheChosenValueIntoThePages)
{
    QStringList seen;
    const bool built = Run([&](TfrDialogPageForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Stampa delle proposte"));
        EXPECT_EQ(form.size(), QSize(420, 330));
        for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            seen.append(w->objectName());
        auto* line = Widget<QLineEdit>(form, "Edit1");
        QTest::mouseClick(line, Qt::LeftButton);
        QTest::keyClicks(line, QStringLiteral("Rossi"));
        auto* box = Widget<QComboBox>(form, "ComboBox1");
        EXPECT_EQ(box->itemText(1), QStringLiteral("Milano"));
        box->setFocus();
        // The box starts with nothing chosen: the first Down selects Roma, the second Milano,
        // whose value 15 then appears in the printed text.
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QTest::mouseClick(Widget<QCheckBox>(form, "CheckBox1"), Qt::LeftButton);
        Shot(form, QStringLiteral("dialog_page"));
        QTest::mouseClick(Widget<QPushButton>(form, "Button1"), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(built);
    EXPECT_EQ(shown, 1);
    // Nine kinds of control, with the button used twice, make ten. The search takes direct
    // children alone, so inner widgets, such as those of the combo or the date control, do not
    // count.
    EXPECT_EQ(seen.size(), 10);
    EXPECT_EQ(TextsOf(ReadPrepared(*report), QStringLiteral("R")), QStringList{QStringLiteral("Rossi 15 True")});
    // The template read back after the build has the stored values, its controls on their hidden host.
    EXPECT_TRUE(edit->Text.isEmpty());
    EXPECT_EQ(frControlWidget(*edit)->parentWidget(), frDialogControlHost());
    EXPECT_FALSE(frControlWidget(*edit)->isVisible());
}

TEST_F(DialogPageTest, CancelEscapeAndClosingGiveFalseAndNoPages)
{
    const std::function<void(TfrDialogPageForm&)> ways[] = {
        [](TfrDialogPageForm& form) { QTest::mouseClick(Widget<QPushButton>(form, "Button2"), Qt::LeftButton); },
        [](TfrDialogPageForm& form) { QTest::keyClick(&form, Qt::Key_Escape); },
        [](TfrDialogPageForm& form) { form.close(); },
    };
    // The three ways share one fixture, so a refused build must also leave a template that can be
    // built again. Each way shows the window once, hence the 3 at the end.
    for (const auto& way : ways) {
        EXPECT_FALSE(Run(way));
        EXPECT_EQ(report->EMFPages->Count(), 0);
    }
    EXPECT_EQ(shown, 3);
}

TEST_F(DialogPageTest, EnterPressesTheDefaultButtonAndEscapeNeedsACancelOne)
{
    // The key goes to the form and not to a button, so the true result shows that the form itself
    // passed Enter on to OK. Run then renews cancel, so the change below reaches the template that
    // the second run builds.
    EXPECT_TRUE(Run([](TfrDialogPageForm& form) { QTest::keyClick(&form, Qt::Key_Return); }));
    EXPECT_EQ(report->EMFPages->Count(), 1);
    // Without a Cancel button Escape does nothing; the window is then closed.
    cancel->SetModalResult(0);
    bool openAfterEscape = false;
    EXPECT_FALSE(Run([&](TfrDialogPageForm& form) {
        QTest::keyClick(&form, Qt::Key_Escape);
        openAfterEscape = form.isVisible() && form.property(ModalRuns::ResultProperty).toInt() == 0;
        form.close();
    }));
    EXPECT_TRUE(openAfterEscape);
}

TEST_F(DialogPageTest, OkScriptSettingModalResultToZeroKeepsTheWindowOpen)
{
    // The script runs on the click, before the window closes. With Edit1 empty it sets the result
    // to 0 and the window stays open. Once Bianchi is typed the condition fails, and the button's
    // own 1 closes the window.
    ok->Script = QStringList{QStringLiteral("if Edit1.Text = '' then ModalResult := 0")};
    bool openAfterFirstClick = false;
    EXPECT_TRUE(Run([&](TfrDialogPageForm& form) {
        auto* button = Widget<QPushButton>(form, "Button1");
        QTest::mouseClick(button, Qt::LeftButton);
        openAfterFirstClick = form.isVisible() && form.property(ModalRuns::ResultProperty).toInt() == 0;
        QTest::keyClicks(Widget<QLineEdit>(form, "Edit1"), QStringLiteral("Bianchi"));
        QTest::mouseClick(button, Qt::LeftButton);
    }));
    EXPECT_TRUE(openAfterFirstClick);
    // Bianchi has 7 letters, so left(7) cuts off the combo and check box values printed after it.
    // If nothing was printed, value(0) gives an empty string instead of reading past the list's
    // end.
    EXPECT_EQ(TextsOf(ReadPrepared(*report), QStringLiteral("R")).value(0).left(7), QStringLiteral("Bianchi"));
}

TEST_F(DialogPageTest, PageScriptSettingModalResultShowsNoWindow)
{
    for (int result : {1, 2}) {
        // The script answers before a window is needed, so drive is not called and shown stays 0.
        // In the second round dialog is already the page that Refind looked up after the first
        // build.
        dialog->Script = QStringList{QStringLiteral("ModalResult := %1").arg(result)};
        EXPECT_EQ(Run([](TfrDialogPageForm&) {}), result == 1);
        EXPECT_EQ(report->EMFPages->Count(), result == 1 ? 1 : 0);
    }
    EXPECT_EQ(shown, 0);
}

TEST_F(DialogPageTest, ScriptsRunOnTheClicksTheControlsReport)
{
    // A check box's script also runs when another script changes CHECKED; a list box on the user's choice.
    check->Script = QStringList{QStringLiteral("Edit1.Text := 'spuntato'")};
    auto* list = static_cast<TfrListBoxControl*>(dialog->FindObject(QStringLiteral("ListBox1")));
    ASSERT_TRUE(list);
    // One click starts a chain: the list's script checks CheckBox1, that change runs the check
    // box's script, and this writes "spuntato" into Edit1.
    list->Script = QStringList{QStringLiteral("CheckBox1.Checked := True")};
    QString afterChoice;
    int chosen = -1;
    EXPECT_TRUE(Run([&](TfrDialogPageForm& form) {
        auto* widget = Widget<QListWidget>(form, "ListBox1");
        // An item view takes mouse clicks on its viewport, and visualItemRect gives the row's
        // place in viewport coordinates, so the centre can be passed on as it is. Row 1 is 2B.
        const QRect row = widget->visualItemRect(widget->item(1));
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, row.center());
        afterChoice = Widget<QLineEdit>(form, "Edit1")->text();
        // Read while the dialog is still running, since the build replaces the template's objects
        // and list is not renewed afterwards.
        chosen = list->ItemIndex;
        QTest::mouseClick(Widget<QPushButton>(form, "Button1"), Qt::LeftButton);
    }));
    EXPECT_EQ(afterChoice, QStringLiteral("spuntato"));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(TextsOf(ReadPrepared(*report), QStringLiteral("R")), QStringList{QStringLiteral("spuntato  True")});
}

TEST_F(DialogPageTest, ProgressWindowStepsAsideWhileTheDialogShows)
{
    frInstallProgressForm();
    report->ShowProgress = true;
    // Starts as true, so the test also fails if the responder never meets the dialog.
    bool progressVisibleDuringDialog = true;
    // Run would refuse the progress window as one of the wrong type, so this test has a responder
    // of its own that answers both kinds of window.
    ModalRuns::ScopedResponder responder([&](QObject* window) {
        if (auto* form = dynamic_cast<TfrDialogPageForm*>(window)) {
            form->show();
            progressVisibleDuringDialog = frGetProgressForm()->isVisible();
            QTest::mouseClick(Widget<QPushButton>(*form, "Button1"), Qt::LeftButton);
            return form->property(ModalRuns::ResultProperty).toInt();
        }
        auto* progress = qobject_cast<QDialog*>(window);
        progress->show();
        // Handles events until the progress window closes. The limit of 1000 rounds keeps a window
        // that stays open from looping here forever.
        for (int guard = 0; progress->isVisible() && guard < 1000; ++guard)
            QCoreApplication::processEvents();
        return progress->property(ModalRuns::ResultProperty).toInt();
    });
    EXPECT_TRUE(report->PrepareReport());
    EXPECT_FALSE(progressVisibleDuringDialog);
    EXPECT_EQ(report->EMFPages->Count(), 1);
    // The fixture's TearDown does not reset this hook, so the test does it, or later tests would
    // find it still set.
    frProgressHook = {};
}

// The date control takes a date typed as people write it; one that is no date is told beside the control and the
// OK button (clicked or reached with Enter) neither runs its script nor closes the window until it is corrected.
TEST_F(DialogPageTest, TheDateTypedIsTheDateTheReportGetsOrItIsRefused)
{
    // The text "ok" in Edit1 is the trace of this script: it must be there for an accepted date
    // and missing for a refused one.
    ok->Script = QStringList{QStringLiteral("Edit1.Text := 'ok'")};
    struct Case {
        const char* typed;
        bool byEnter;
        TDateTime date;  // 0: refused
        const char* refusal;
    };
    // The third entry has no separators and is read as day, month, year: 01, 09, 2025. The last
    // two are well formed but name no day: 2025 is not a leap year, and April has 30 days.
    const Case cases[] = {
        {"20/06/2026", false, EncodeDate(2026, 6, 20), ""},
        {"5/3/2026", true, EncodeDate(2026, 3, 5), ""},
        {"01092025", false, EncodeDate(2025, 9, 1), ""},
        {"29/02/2025", false, 0, "La data 29/02/2025 non esiste."},
        {"31/04/2026", true, 0, "La data 31/04/2026 non esiste."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // No case expects -1, so a drive that stops at its ASSERT before reading the date cannot
        // match by chance.
        TDateTime taken = -1;
        QString refusal, script;
        bool openAfterOk = false;
        const bool built = Run([&](TfrDialogPageForm& form) {
            auto* picker = Widget<TDatePicker>(form, "DateEdit1");
            ASSERT_TRUE(picker);
            EXPECT_EQ(picker->Edit()->text(), QStringLiteral("15/03/2024"));
            // The click lands near the left edge, at the start of 15/03/2024, so typing begins
            // with the day and not somewhere in the middle of the date.
            QTest::mouseClick(picker->Edit(), Qt::LeftButton, {}, QPoint(6, picker->Edit()->height() / 2));
            QTest::keyClicks(picker->Edit(), QString::fromLatin1(c.typed));
            if (c.byEnter)
                QTest::keyClick(picker->Edit(), Qt::Key_Return);
            else
                QTest::mouseClick(Widget<QPushButton>(form, "Button1"), Qt::LeftButton);
            refusal = picker->Refusal();
            script = Widget<QLineEdit>(form, "Edit1")->text();
            // Read from the report's control object and not from the picker: the date must have
            // reached the value the report works with, not just the field on the screen.
            taken = static_cast<TfrDateEditControl*>(report->Pages[0]->FindObject(QStringLiteral("DateEdit1")))->Date;
            openAfterOk = form.isVisible() && form.property(ModalRuns::ResultProperty).toInt() == 0;
            // A refused date leaves the window open, so the second button ends the run. This makes
            // PrepareReport return false and lets the next case start with a new window.
            if (openAfterOk)
                QTest::mouseClick(Widget<QPushButton>(form, "Button2"), Qt::LeftButton);
        });
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        if (c.date != 0) {
            EXPECT_TRUE(built);
            EXPECT_EQ(taken, c.date);
            EXPECT_EQ(script, QStringLiteral("ok"));
            EXPECT_FALSE(openAfterOk);
        } else {
            EXPECT_FALSE(built);
            EXPECT_EQ(taken, 45366);  // not another date
            EXPECT_TRUE(script.isEmpty());
            EXPECT_TRUE(openAfterOk);
        }
    }
}

// A date typed on the date control's calendar and Enter: the date typed is the report's, or it is refused beside
// the control and the window stays open with the report's date as it was; never another date.
TEST_F(DialogPageTest, TheDateTypedOnTheCalendarIsTheDateTheReportGetsOrItIsRefused)
{
    for (const TestSupport::TypedDate& c : TestSupport::kTypedDates) {
        SCOPED_TRACE(c.typed);
        TDateTime taken = -1;
        QString refusal;
        bool openAfterEnter = false;
        const bool built = Run([&](TfrDialogPageForm& form) {
            auto* picker = Widget<TDatePicker>(form, "DateEdit1");
            ASSERT_TRUE(picker);
            picker->Edit()->setFocus();
            // F4 opens the calendar from the field. The typed date and Enter that follow are sent
            // with no widget named, unlike the keys in the test above.
            QTest::keyClick(picker->Edit(), Qt::Key_F4);
            ASSERT_TRUE(picker->PopupVisible());
            TestSupport::TypeKeys(QString::fromLatin1(c.typed));
            TestSupport::PressKey(Qt::Key_Return);
            refusal = picker->Refusal();
            taken = static_cast<TfrDateEditControl*>(report->Pages[0]->FindObject(QStringLiteral("DateEdit1")))->Date;
            openAfterEnter = form.isVisible() && form.property(ModalRuns::ResultProperty).toInt() == 0;
            if (openAfterEnter)
                QTest::mouseClick(Widget<QPushButton>(form, "Button2"), Qt::LeftButton);
        });
        // Compares two truths: a refusal text must be present exactly when the typed date is
        // invalid. A refused valid date fails here, and so does an invalid one passed over in
        // silence.
        EXPECT_EQ(refusal.isEmpty(), c.date.isValid());
        if (c.date.isValid()) {
            EXPECT_TRUE(built);
            EXPECT_EQ(taken, DateTimeFromQDate(c.date));
        } else {
            EXPECT_FALSE(built);
            EXPECT_EQ(taken, 45366);
            EXPECT_TRUE(openAfterEnter);
        }
    }
}

TEST_F(DialogPageTest, ControlsDrawnOnADesignPage)
{
    frOutputMode = 0;
    QImage image(440, 320, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is filled first. The button-face colour also lets
    // the edit's box stand out; on a white ground the check for a white pixel below would pass
    // with nothing drawn.
    image.fill(ColorToQColor(clBtnFace));
    TCanvas canvas(&image);
    for (TfrView* v : dialog->Objects())
        v->Draw(canvas);
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(QStringLiteral("design_controls.png")));
    }
    // The date control shows its date in the format it names, short or long.
    auto* date = static_cast<TfrDateEditControl*>(dialog->FindObject(QStringLiteral("DateEdit1")));
    auto* picker = qobject_cast<TDatePicker*>(frControlWidget(*date));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->Edit()->text(), QStringLiteral("15/03/2024"));
    // Writing the field alone does not reach the widget; the Changed call after it does. The text
    // switches to the long format, while the picker's date stays 15 March 2024.
    date->DateFormat = 1;
    date->Changed();
    EXPECT_EQ(picker->Edit()->text(), FormatDateTime(FormatSettings().LongDateFormat, 45366));
    EXPECT_EQ(picker->date(), QDate(2024, 3, 15));
    // The edit's white box and the list's items are on the page where the objects are.
    EXPECT_EQ(QColor(image.pixel(edit->Left + 60, edit->Top + 10)), QColor(Qt::white));
    // The list stands at 10, 110 and is 70 high, so rows 110 to 179 cover it, and columns up to
    // 129 stop short of the combo at 150. More than 20 dark pixels must be found there.
    int dark = 0;
    for (int y = 110; y < 180; ++y)
        for (int x = 10; x < 130; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
}

TEST_F(DialogPageTest, ScriptMovesTheLiveControlOnlyWhileTheDialogRuns)
{
    QWidget* widget = frControlWidget(*edit);
    const QRect before = widget->geometry();
    frOutputMode = 0;
    // Outside a run the new Left is kept in the object, while the live widget stays where it was.
    edit->SetProperty(QStringLiteral("Left"), 300);
    EXPECT_EQ(edit->Left, 300);
    EXPECT_EQ(widget->geometry(), before);

    edit->Script.clear();
    // Setting the result to 0 keeps the window open after the click, so the widget's place and
    // visibility can be read while the dialog is still running.
    ok->Script = QStringList{QStringLiteral("begin"), QStringLiteral("Edit1.Left := 5;"),
                             QStringLiteral("Edit1.Visible := False;"), QStringLiteral("ModalResult := 0"),
                             QStringLiteral("end")};
    QRect moved;
    bool visible = true;
    EXPECT_FALSE(Run([&](TfrDialogPageForm& form) {
        QTest::mouseClick(Widget<QPushButton>(form, "Button1"), Qt::LeftButton);
        moved = widget->geometry();
        // The form is still shown at this point, so false here comes from the script hiding the
        // edit and not from a hidden parent.
        visible = widget->isVisible();
        form.close();
    }));
    EXPECT_EQ(moved.left(), 5);
    EXPECT_FALSE(visible);
}

TEST_F(DialogPageTest, LabelWithAutoSizeKeepsItsOwnSize)
{
    auto* label = static_cast<TfrLabelControl*>(dialog->FindObject(QStringLiteral("Label1")));
    const QSize own = frControlWidget(*label)->sizeHint();
    EXPECT_EQ(QSize(label->Width, label->Height), own);
    // A size set from outside does not last while AutoSize is on: Draw puts 300 x 80 back to the
    // widget's size hint.
    label->Width = 300;
    label->Height = 80;
    QImage image(400, 200, QImage::Format_RGB32);
    TCanvas canvas(&image);
    label->Draw(canvas);
    EXPECT_EQ(QSize(label->Width, label->Height), own);
    // Without AutoSize the label takes the object's size.
    label->SetProperty(QStringLiteral("AutoSize"), false);
    label->Width = 300;
    label->Draw(canvas);
    EXPECT_EQ(label->Width, 300);
    EXPECT_EQ(frControlWidget(*label)->width(), 300);
}

TEST_F(DialogPageTest, FontDialogAndLinesEditorThroughTheirSeams)
{
    LinesDesigner designer;
    designer.Page = dialog;
    frDesigner = &designer;
    // The font editor is opened on edit but serves the selection: combo, also selected, must get
    // the same font. Memo1 is selected too, yet its restriction keeps it out, so its font name
    // must stay as it was.
    edit->Selected = true;
    combo->Selected = true;
    auto* restricted = static_cast<TfrStdControl*>(dialog->FindObject(QStringLiteral("Memo1")));
    restricted->Selected = true;
    restricted->Restrictions = frrfDontModify;
    QFont chosen;
    {
        ModalRuns::ScopedResponder responder([&](QObject* window) {
            auto* fonts = qobject_cast<QFontDialog*>(window);
            EXPECT_TRUE(fonts);
            // The dialog offers the control's font; the user picks a bigger bold one of a family it lists.
            QFont font = fonts->currentFont();
            font.setPointSize(12);
            font.setBold(true);
            fonts->setCurrentFont(font);
            // Read back from the dialog, which may settle on something other than the font it was
            // given. The objects are compared with what it settled on.
            chosen = fonts->currentFont();
            return int(MessageBoxes::mrOk);
        });
        edit->ShowFontEditor();
    }
    ASSERT_FALSE(chosen.family().isEmpty());
    for (TfrStdControl* c : {static_cast<TfrStdControl*>(edit), static_cast<TfrStdControl*>(combo)}) {
        EXPECT_EQ(c->Font.Name, chosen.family());
        EXPECT_EQ(c->Font.Size(), chosen.pointSize());
        EXPECT_EQ(c->Font.Style == fsBold, chosen.bold());
        // The widget must follow as well. Its family is compared with that of a font made from the
        // object's settings, not with the chosen name directly.
        EXPECT_EQ(frControlWidget(*c)->font().family(), MakeQFont(c->Font).family());
    }
    EXPECT_EQ(restricted->Font.Name, QStringLiteral("MS Sans Serif"));

    // The combo's items through the designer's lines editor, then refused for a restricted object.
    designer.edit = [](QStringList& lines) {
        // Adds a third line to the two offered. Returning true accepts the change, and the live
        // combo then lists the new item as Napoli, without its value.
        lines.append(QStringLiteral("Napoli; 20"));
        return true;
    };
    OpenEditor(*combo, QStringLiteral("Items"));
    EXPECT_EQ(designer.offered, (QStringList{"Roma; 12", "Milano; 15"}));
    EXPECT_EQ(combo->Items.size(), 3);
    EXPECT_EQ(qobject_cast<QComboBox*>(frControlWidget(*combo))->itemText(2), QStringLiteral("Napoli"));
    combo->Restrictions = frrfDontModify;
    OpenEditor(*combo, QStringLiteral("Items"));
    // The designer's function would still add a line and accept it, so a count of 3 instead of 4
    // shows that the restriction kept the change out.
    EXPECT_EQ(combo->Items.size(), 3);
    // OnClick opens the designer's script editor.
    OpenEditor(*edit, QStringLiteral("OnClick"));
    EXPECT_EQ(designer.scripts, 1);
}

}  // namespace

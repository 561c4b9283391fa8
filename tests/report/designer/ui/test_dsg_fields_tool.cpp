// The designer's insert-DB-fields tool driven through its dialog (one undo step, modified flag, where it does
// nothing), the data dictionary command with the DB fields window following it, the DB fields window brought back
// at the designer's start, and a dialog control's items changed through the string-list editor as one undo step.
#include "platform/Canvas.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Dict.h"
#include "report/designer/ui/FR_DsgEditors.h"
#include "report/designer/ui/FR_DsgMenus.h"
#include "report/designer/ui/FR_Flds1.h"
#include "report/designer/ui/FR_IFlds.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/ui/FR_LEdit.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "tests/report/designer/ui/DsgDialogFixture.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Runs the designer over the page and report of the base fixture and checks what its commands
// leave behind. A test queues the answer to a modal dialog in the recorder, fires the command by
// menu action, button or name, and then reads the page's objects, the undo buffer, the modified
// flag or the registry. The answer has to be queued first, because the dialog runs inside the call
// that opens it. Tests that need a second designer close the first one before opening it, and
// registry values written under the form keys carry over from one designer to the next until the
// key is deleted.
class FieldsToolTest : public DsgDialogTest {
protected:
    void SetUp() override
    {
        // The base comes up first, then the object kinds, then their user interface; TearDown
        // takes them down in the opposite order.
        DsgDialogTest::SetUp();
        frObjectsStart();
        frObjectsUiStart();
    }
    void TearDown() override
    {
        // The form goes before the object kinds are stopped, so nothing it still holds outlives
        // them.
        designer.reset();
        frObjectsUiStop();
        frObjectsStop();
        DsgDialogTest::TearDown();
    }
    // Passing false opens the designer as it is when editing one prepared page. The new form is
    // built before the assignment destroys an old one, so a test that reopens calls Close first
    // and two designers never overlap.
    TfrDesignerForm& Open(bool mainInstance = true)
    {
        designer = DsgTests::OpenDesigner(page, DsgTests::DsgWindowState::Maximized, QSize(900, 640),
                                          mainInstance);
        return *designer;
    }
    // Clears the global as well as the form, so that between two runs nothing can reach the
    // destroyed designer through frDesigner.
    void Close()
    {
        designer.reset();
        frDesigner = nullptr;
    }
    // Finds the button by its object name, which has to match exactly, and sends a real mouse
    // click, so a disabled button stays without effect as it does for a user.
    void Click(const char* button)
    {
        QTest::mouseClick(designer->findChild<TfrSpeedButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    // Selects several entries by clicking them with Ctrl held, so that a click adds to the
    // selection instead of replacing it. A failed ASSERT leaves this helper, not the test that
    // called it.
    static void Pick(QListWidget* list, const QStringList& items)
    {
        for (const QString& item : items) {
            // Exactly one match is required: a missing field or a doubled name would make the
            // click land on nothing or on the wrong row.
            const auto found = list->findItems(item, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << item.toStdString();
            // visualItemRect answers in viewport coordinates, so the click has to go to the
            // viewport and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(found.first()).center());
        }
    }
    // On its mark: a click in the middle of a stretched radio button may fall beside its label.
    static void ClickRadio(QRadioButton* radio)
    {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        EXPECT_TRUE(radio->isChecked());
    }
    // Collects the memos in the page's object order and leaves the bands out. After an insertion
    // of two fields the list reads header, data, header, data, so field i has its header at 2 * i
    // and its data text at 2 * i + 1.
    QList<TfrMemoView*> Texts() const
    {
        QList<TfrMemoView*> texts;
        for (TfrView* v : page->Objects())
            if (auto* m = dynamic_cast<TfrMemoView*>(v))
                texts.append(m);
        return texts;
    }
    // Plants the value that the next designer start will read, which is why it has to be called
    // before Open.
    static void WriteFieldsVisible(bool visible)
    {
        TRegistry reg;
        // The second argument creates the key when it is not there yet.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrInsFieldsForm"), true));
        reg.WriteBool(QStringLiteral("isVisible"), visible);
    }
    // Opened for reading, so a key that the designer failed to write shows up as a failure here
    // instead of being created by the check.
    static bool StoredFieldsVisible()
    {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrInsFieldsForm")));
        return reg.ReadBool(QStringLiteral("isVisible"));
    }

    // With TERVALIS_SHOT_DIR set, the picture is kept there.
    static void Keep(const QImage& image, const char* name)
    {
        const QString folder = qEnvironmentVariable("TERVALIS_SHOT_DIR");
        if (folder.isEmpty())
            return;
        // Creates missing parent folders too, and does nothing when the folder exists.
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
    }

    // Its count runs on through the whole test, so tests with several dialogs compare against an
    // earlier count or expect the sum.
    TestSupport::ModalRunRecorder runs;
    std::unique_ptr<TfrDesignerForm> designer;
};

// ---- the insert-DB-fields tool --------------------------------------------------------------------------------

TEST_F(FieldsToolTest, TheToolLeadsTheExtraTools)
{
    Open();
    const QList<QAction*> items = designer->MastMenu->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first()->text(), QStringLiteral("Inserisci campo DB"));
    EXPECT_TRUE(designer->MastMenu->isEnabled());
    // Direct children come in the order they were added, and buttons nested deeper in the panel
    // are left out, so first() is the leading tool.
    const auto buttons = designer->Panel6->findChildren<TfrTBButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(buttons.isEmpty());
    EXPECT_EQ(buttons.first()->objectName(), QStringLiteral("InsFieldsBtn"));
    EXPECT_EQ(buttons.first()->toolTip(), QStringLiteral("Inserisci campo DB"));
    // The menu item is drawn with the button's picture.
    auto* style = designer->findChild<TfrMenuStyle*>();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->ButtonOf(items.first()), static_cast<TfrSpeedButton*>(buttons.first()));
    Close();
    Open(false);  // editing one prepared page: no extra tools
    EXPECT_TRUE(designer->MastMenu->actions().isEmpty());
    EXPECT_FALSE(designer->MastMenu->isEnabled());
}

// Takes the column layout through the menu and works out the expected places from the grid, the
// margins and the font, so that the test holds on machines with other font metrics.
TEST_F(FieldsToolTest, ChosenFieldsPlacedAsOneInsertionThatUndoRemoves)
{
    Open();
    // The handler picks the fields in the order they should be placed, and the dialog then ends as
    // accepted.
    runs.Drive(On<TfrInsertFieldsForm>([](TfrInsertFieldsForm& f) {
        f.DatasetCB->setCurrentIndex(f.DatasetCB->findText(QStringLiteral("Customers")));
        Pick(f.FieldsL, {QStringLiteral("Name"), QStringLiteral("City")});
        ClickRadio(f.VertRB);
    }));
    designer->MastMenu->actions().first()->trigger();
    ASSERT_EQ(runs.Count(), 1);

    const QList<TfrMemoView*> texts = Texts();
    // Two fields give four texts, a header and a data text apiece; the indexing below relies on
    // it.
    ASSERT_EQ(texts.size(), 4);
    const int grid = designer->Settings.GridSize;
    const int left = page->GetLeftMargin(), top = page->GetTopMargin();
    // The width of "=" is measured in the data text's own font, because the expected width below
    // is counted in such characters.
    TCanvas canvas;
    canvas.Font = texts[1]->Font;
    const int equals = canvas.TextWidth(QStringLiteral("="));
    for (int i = 0; i < 2; ++i) {
        TfrMemoView* header = texts[2 * i];
        TfrMemoView* text = texts[2 * i + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(header->Memo, QStringList{i == 0 ? QStringLiteral("Name") : QStringLiteral("City")});
        EXPECT_EQ(header->Font.Style, fsBold);
        EXPECT_EQ(header->Left, left);
        // The second row starts one grid step below the first header. With a grid of 4 and a
        // header 18 high the rows begin at top and at top + 22.
        EXPECT_EQ(header->Top, top + i * (grid + header->Height));
        EXPECT_EQ(header->Width % grid, 0);
        EXPECT_GT(header->Width, 0);
        // The data text holds the expression that prints the field, such as [Customers."Name"],
        // while its header holds the bare name.
        EXPECT_EQ(text->Memo, QStringList{QStringLiteral("[Customers.\"%1\"]").arg(QLatin1String(i == 0 ? "Name" : "City"))});
        EXPECT_EQ(text->Left, left + 2 * grid + header->Width);  // beside its header
        EXPECT_EQ(text->Top, header->Top);
        // Integer division rounds down to the grid: with "=" 7 wide and a grid of 8, 140 / 8 gives
        // 17 and the width is 136.
        EXPECT_EQ(text->Width, 20 * equals / grid * grid);  // display width 20
    }
    // Four texts and the band made for them, which stands first in the page's object list.
    ASSERT_EQ(page->Objects().size(), 5);
    auto* band = dynamic_cast<TfrBandView*>(page->Objects().first());
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->BandType(), frbtMasterData);
    // The band's FormatText names the record source that feeds it.
    EXPECT_EQ(band->FormatText, QStringLiteral("frCustomers"));
    EXPECT_EQ(band->Top, top);
    // The band reaches from the top margin to the lower edge of the second row, so both rows lie
    // inside it.
    EXPECT_EQ(band->Height, texts[2]->Top + texts[2]->Height - top);
    // The insertion stays selected as a whole, band included, ready to be moved together.
    EXPECT_EQ(designer->Document.SelectionCount(), 5);
    EXPECT_TRUE(designer->GetModified());
    // Five objects, yet one entry: a single undo has to take back the band and the texts together.
    EXPECT_EQ(designer->Editor.UndoBuffer.Count(), 1);

    Click("UndoB");
    EXPECT_TRUE(page->Objects().isEmpty());
    Click("RedoB");
    // The objects are counted and collected anew after the redo; the pointers taken before the
    // undo are not used again.
    EXPECT_EQ(page->Objects().size(), 5);
    EXPECT_EQ(Texts().size(), 4);
}

// Leaves the layout choice untouched, which gives the row layout, and opens the dialog from the
// toolbar button instead of the menu item.
TEST_F(FieldsToolTest, ARowWithHeadersFromTheToolButton)
{
    Open();
    runs.Drive(On<TfrInsertFieldsForm>([](TfrInsertFieldsForm& f) {
        f.DatasetCB->setCurrentIndex(f.DatasetCB->findText(QStringLiteral("Orders")));
        Pick(f.FieldsL, {QStringLiteral("Id"), QStringLiteral("Total")});
    }));
    QTest::mouseClick(designer->findChild<TfrTBButton*>(QStringLiteral("InsFieldsBtn")), Qt::LeftButton);
    const QList<TfrMemoView*> texts = Texts();
    ASSERT_EQ(texts.size(), 4);
    const int grid = designer->Settings.GridSize;
    EXPECT_EQ(texts[1]->Top, texts[0]->Top + 72);  // under its header
    // The next column starts one grid step after the right edge of the first data text: left 40,
    // width 136 and a grid of 8 put it at 184.
    EXPECT_EQ(texts[2]->Left, texts[1]->Left + texts[1]->Width + grid);
    EXPECT_EQ(texts[3]->Memo, QStringList{QStringLiteral("[Orders.\"Total\"]")});
    // The row layout splits headers and data over two bands, so one of each type is expected. The
    // comparisons add 1 or 0 to the counters.
    int pageHeaders = 0, dataBands = 0;
    for (TfrView* v : page->Objects())
        if (auto* b = dynamic_cast<TfrBandView*>(v)) {
            pageHeaders += b->BandType() == frbtPageHeader;
            dataBands += b->BandType() == frbtMasterData;
            EXPECT_EQ(b->FormatText, QString());  // no record source over Orders
        }
    EXPECT_EQ(pageHeaders, 1);
    EXPECT_EQ(dataBands, 1);
}

// Walks a table of situations in which the command must leave the page, the undo buffer and the
// modified flag as they were, whether or not its dialog came up.
TEST_F(FieldsToolTest, NothingHappensWithoutAChoiceOrWhereObjectsMayNotBeInserted)
{
    struct Case {
        const char* what;
        // How many dialogs the command should open: 1 where the user ends it without a usable
        // choice, 0 where it is refused beforehand.
        int runs;
        // Runs after Open, so it can queue the dialog's answer or change the designer that is
        // already running.
        std::function<void()> before;
    };
    const Case cases[] = {
        {"cancelled", 1, [this] {
             // Fields are chosen here on purpose; the false at the end cancels the dialog, so the
             // choice itself must not be enough to insert.
             runs.Drive(On<TfrInsertFieldsForm>([](TfrInsertFieldsForm& f) { Pick(f.FieldsL, {QStringLiteral("Name")}); },
                                                false));
         }},
        {"no field selected", 1, [this] { runs.Drive(On<TfrInsertFieldsForm>(nullptr)); }},
        {"no data set", 1, [this] {
             // The "*" disables every data set at once, which the handler confirms by finding the
             // combo box empty.
             report->Dictionary->DisabledDataSetNames = QStringList{QStringLiteral("*")};
             runs.Drive(On<TfrInsertFieldsForm>([](TfrInsertFieldsForm& f) { EXPECT_EQ(f.DatasetCB->count(), 0); }));
         }},
        {"insertion restricted", 0, [] { frDesignerRestrictions = drNoObjectInsert; }},
        {"a dialog page", 0, [this] {
             // Page type 1 makes it a dialog page. It becomes page 1, behind the fixture's report
             // page, and is then made the current one.
             TfrPage* dialog = report->Pages.Add();
             dialog->PageType = 1;
             designer->SelectPage(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder counts over the whole loop, so the case looks at the difference.
        const int before = runs.Count();
        Open();
        c.before();
        const bool modified = designer->GetModified();  // a dialog page's window sets it when placed
        designer->RunCommand(QStringLiteral("InsertFields"));
        EXPECT_EQ(runs.Count() - before, c.runs);
        // Asks for the designer's current page, since the last case has moved away from the
        // fixture's.
        EXPECT_TRUE(designer->Page->Objects().isEmpty());
        EXPECT_EQ(designer->GetModified(), modified);
        EXPECT_EQ(designer->Editor.UndoBuffer.Count(), 0);
        // The designer closes before the pages are deleted, because it may still be showing the
        // one that goes. The other lines undo what the case changed, so that the next one starts
        // from a plain report with one page.
        Close();
        frDesignerRestrictions = 0;
        report->Dictionary->DisabledDataSetNames.clear();
        while (report->Pages.Count() > 1)
            report->Pages.Delete(1);
    }
}

// Checks the drawn result: the texts must show up as dark pixels where the page says they are, in
// both layouts.
TEST_F(FieldsToolTest, TheDialogAndBothLayoutsAsTheUserSeesThem)
{
    Open();
    // A fixed size in place of the maximized window keeps the pictures the same size from one
    // screen to the next.
    designer->setWindowState(Qt::WindowNoState);
    designer->setGeometry(0, 0, 1024, 740);
    QApplication::processEvents();
    for (const bool row : {true, false}) {
        SCOPED_TRACE(row ? "row" : "column");
        runs.Drive(On<TfrInsertFieldsForm>([row](TfrInsertFieldsForm& f) {
            Pick(f.FieldsL, {QStringLiteral("Name"), QStringLiteral("City")});
            if (!row)
                ClickRadio(f.VertRB);
            // Pending layout and paint events are handled before the picture is taken.
            QApplication::processEvents();
            Keep(f.grab().toImage(), row ? "fields-dialog-row" : "fields-dialog-column");
        }));
        designer->RunCommand(QStringLiteral("InsertFields"));
        ASSERT_EQ(Texts().size(), 4);
        designer->Document.UnselectAll();  // the handles would cover the texts
        QApplication::processEvents();
        // Object coordinates are used below directly as pixel coordinates of this picture, which
        // holds as long as the surface is drawn unscaled.
        const QImage surface = designer->Surface()->grab().toImage();
        // The data texts' field names are drawn inside their rectangles.
        for (const TfrMemoView* text : {Texts()[1], Texts()[3]}) {
            // Counts dark pixels, leaving out the outermost pixel on all sides so that a frame
            // line cannot pass for text.
            int dark = 0;
            for (int y = text->Top + 1; y < text->Top + text->Height - 1; ++y)
                for (int x = text->Left + 1; x < text->Left + text->Width - 1; ++x)
                    dark += qGray(surface.pixel(x, y)) < 100;
            EXPECT_GT(dark, 10) << text->Memo.join(u' ').toStdString();
        }
        Keep(designer->grab().toImage(), row ? "fields-page-row" : "fields-page-column");
        // Empties the page for the second layout; otherwise its pass would find eight texts
        // instead of four.
        Click("UndoB");
        ASSERT_TRUE(page->Objects().isEmpty());
    }
}

// ---- the data dictionary command --------------------------------------------------------------------------------

TEST_F(FieldsToolTest, DictionaryOkRefreshesTheFieldsWindowAndCancelChangesNothing)
{
    Open();
    // The same window is watched through the whole test, so the counts below show it being
    // refreshed in place.
    TfrInsFieldsForm* fields = frFieldsWindow(*designer);
    ASSERT_NE(fields, nullptr);  // shown at the start
    ASSERT_EQ(fields->DatasetsLB->count(), 2);
    // Added without telling the window, whose list therefore stays at 2 until something refreshes
    // it.
    AddDataSet("Pupils", {"Surname"});

    // A category is created inside the dialog and the dialog is then cancelled, so the edit has to
    // stay out of the report's dictionary.
    runs.Drive(On<TfrDictForm>([](TfrDictForm& f) { QTest::mouseClick(f.NewCategoryBtn, Qt::LeftButton); }, false));
    designer->N42->trigger();
    EXPECT_EQ(fields->DatasetsLB->count(), 2);
    EXPECT_FALSE(designer->GetModified());
    // Categories are stored among the variables with a leading space, which belongs to the name
    // searched for; -1 means not found.
    EXPECT_EQ(report->Dictionary->VariableEntries.IndexOf(QStringLiteral(" Category1")), -1);

    // The same edit, this time accepted: it reaches the dictionary, marks the report as modified
    // and lets the window pick up the third data set.
    runs.Drive(On<TfrDictForm>([](TfrDictForm& f) { QTest::mouseClick(f.NewCategoryBtn, Qt::LeftButton); }));
    designer->N42->trigger();
    EXPECT_EQ(fields->DatasetsLB->count(), 3);
    EXPECT_TRUE(designer->GetModified());
    EXPECT_GE(report->Dictionary->VariableEntries.IndexOf(QStringLiteral(" Category1")), 0);
    EXPECT_EQ(runs.Count(), 2);

    // A new report refreshes the window too.
    designer->SetModified(false);
    AddDataSet("Teachers", {"Surname"});
    Click("FileBtn1");
    // The three sets known so far and the one added just above.
    EXPECT_EQ(fields->DatasetsLB->count(), 4);
}

// Checks both guards: the menu item's state, settled when the designer opens, and the command's
// own test, which has to hold even when it is called by name.
TEST_F(FieldsToolTest, DictionaryOnlyForTheMainInstanceAndWithoutItsRestriction)
{
    Open();
    EXPECT_TRUE(designer->N42->isEnabled());
    // The item was enabled at opening, so the command itself has to notice the restriction.
    frDesignerRestrictions = drNoDictionary;  // set while the designer runs
    designer->RunCommand(QStringLiteral("N42"));
    EXPECT_EQ(runs.Count(), 0);
    Close();
    Open();
    EXPECT_FALSE(designer->N42->isEnabled());
    Close();
    frDesignerRestrictions = 0;
    Open(false);
    EXPECT_FALSE(designer->N42->isEnabled());
    // Called by name, the command goes round the disabled menu item and must still open no dialog.
    designer->RunCommand(QStringLiteral("N42"));
    EXPECT_EQ(runs.Count(), 0);
    EXPECT_FALSE(designer->GetModified());
}

// ---- the DB fields window at the start ----------------------------------------------------------------------------

TEST_F(FieldsToolTest, FieldsWindowBroughtBackAtTheStartAsItWasLeft)
{
    // One row for one start: what the registry holds beforehand, how the designer is opened, and
    // whether the window should appear.
    struct Case {
        const char* what;
        int stored;  // -1: nothing stored
        bool mainInstance;
        bool shown;
    };
    for (const Case& c : {Case{"first start", -1, true, true}, Case{"left open", 1, true, true},
                          Case{"left closed", 0, true, false}, Case{"a prepared page", 1, false, false}}) {
        SCOPED_TRACE(c.what);
        if (c.stored >= 0)
            WriteFieldsVisible(c.stored == 1);
        // The stored value has to be in place by now, since the start is what reads it.
        Open(c.mainInstance);
        EXPECT_EQ(frFieldsWindow(*designer) != nullptr, c.shown);
        Close();
        // Closing stores the state of that run, even over another value: the prepared page began
        // with 1 stored and leaves 0.
        EXPECT_EQ(StoredFieldsVisible(), c.shown);  // written always
        TRegistry reg;
        // Removes what the run stored, so the next case sees its own value or none.
        reg.DeleteKey(QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrInsFieldsForm"));
    }

    // Closed by the user: not shown next time; a preview does not bring it back.
    Open();
    // Hides the window through the designer's command, so that the state stored at closing is
    // hidden.
    designer->RunCommand(QStringLiteral("HideFields"));
    Close();
    EXPECT_FALSE(StoredFieldsVisible());
    Open();
    EXPECT_EQ(frFieldsWindow(*designer), nullptr);
}

// The designer's run shows its window after reading the settings: the inspector must come with it.
TEST_F(FieldsToolTest, InspectorShownWithTheWindowAsItWasLeft)
{
    const QString key = QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrInspForm");
    // -1 stands for nothing stored, which counts as visible, so the inspector is missing for 0
    // alone.
    for (const int stored : {-1, 1, 0}) {
        SCOPED_TRACE(stored);
        TRegistry reg;
        // Clears what the previous pass left when it closed, or the first case would not be a
        // start without settings.
        reg.DeleteKey(key);
        if (stored >= 0) {
            ASSERT_TRUE(reg.OpenKey(key, true));
            reg.WriteBool(QStringLiteral("isVisible"), stored == 1);
        }
        Open();
        ASSERT_NE(designer->Inspector(), nullptr);
        EXPECT_EQ(designer->Inspector()->isVisible(), stored != 0);
        // Hidden for a preview and shown again, it comes back too.
        designer->hide();
        // FormShow is called by hand between hiding and showing, and the inspector has to return
        // in the state it had before.
        designer->FormShow();
        designer->show();
        QApplication::processEvents();
        EXPECT_EQ(designer->Inspector()->isVisible(), stored != 0);
        Close();
    }
    // Leaves no stored state behind for the tests that follow.
    TRegistry().DeleteKey(key);
}

// ---- the string-list editor on a dialog control -------------------------------------------------------------------

TEST_F(FieldsToolTest, ListItemsEditedInTheStringListEditorAreOneUndoStep)
{
    // Builds the dialog page before the designer opens, so it is an ordinary second page of the
    // report by then. The control's position is set first because the click below is aimed by it.
    TfrPage* dialog = report->Pages.Add();
    dialog->PageType = 1;
    dialog->Width = 300;
    dialog->Height = 200;
    auto* list = new TfrListBoxControl;
    list->Name = QStringLiteral("ListBox1");
    list->Left = 10;
    list->Top = 10;
    list->Items = QStringList{QStringLiteral("Uno"), QStringLiteral("Due")};
    list->ParentPage = dialog;
    dialog->Add(list);
    Open();
    designer->SelectPage(1);
    // Five pixels inside the control's top left corner, which selects it as a user would.
    QTest::mouseClick(designer->Surface(), Qt::LeftButton, {}, QPoint(list->Left + 5, list->Top + 5));
    ASSERT_EQ(designer->Document.Selected(), QList<TfrView*>{list});
    TfrInspForm* inspector = designer->Inspector();
    ASSERT_NE(inspector, nullptr);
    const int row = inspector->Rows().IndexOf(QStringLiteral("Items"));
    ASSERT_GE(row, 0);
    // The edit button works on the selected row, so the row has to be chosen first.
    inspector->SelectRow(row);

    // Written out instead of using On, because the result must come from the form's own handling
    // of the keys and not be dictated by the test.
    runs.Drive([](QObject* w) {
        auto* form = qobject_cast<TfrLinesEditorForm*>(w);
        EXPECT_NE(form, nullptr);
        // A lambda that returns a value cannot use ASSERT, so a wrong window is reported above and
        // then cancelled.
        if (!form)
            return int(MessageBoxes::mrCancel);
        form->show();
        EXPECT_EQ(form->M1->toPlainText(), QStringLiteral("Uno\nDue"));
        form->M1->moveCursor(QTextCursor::End);
        // Plain Enter belongs to the text here. Had it closed the form, "Tre" would be missing
        // from the edited list.
        QTest::keyClick(form->M1, Qt::Key_Return);  // a new line, not OK
        QTest::keyClicks(form->M1, QStringLiteral("Tre"));
        QTest::keyClick(form->M1, Qt::Key_Return, Qt::ControlModifier);
        // The form leaves its result in this property when Ctrl+Enter closes it; without a result
        // the conversion gives 0, which does not count as OK.
        return form->property(ModalRuns::ResultProperty).toInt();
    });
    QTest::mouseClick(inspector->EditBtn, Qt::LeftButton);
    ASSERT_EQ(runs.Count(), 1);
    // Looks the control up by name on each call, because undo and redo may put another object in
    // its place. The "(none)" entry tells a missing control from one with an empty list.
    auto items = [dialog] {
        auto* control = dynamic_cast<TfrListBoxControl*>(dialog->FindObject(QStringLiteral("ListBox1")));
        return control ? control->Items : QStringList{QStringLiteral("(none)")};
    };
    const QStringList edited{QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Tre")};
    EXPECT_EQ(items(), edited);
    // Three lines of typing and editing inside the dialog count as one change of the property.
    EXPECT_EQ(designer->Editor.UndoBuffer.Count(), 1);
    EXPECT_TRUE(designer->GetModified());

    Click("UndoB");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Uno"), QStringLiteral("Due")}));
    Click("RedoB");
    EXPECT_EQ(items(), edited);
    // Undo and redo must exchange the control, not leave a second one beside it.
    EXPECT_EQ(dialog->Objects().size(), 1);
}

}  // namespace

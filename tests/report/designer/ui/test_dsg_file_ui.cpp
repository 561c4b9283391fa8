// The designer's file commands in the window: the template chooser and the description dialog, new from a
// template and save as through the file dialogs, the caption, and the preview from the designer coming back to a
// working designer even when the building fails.
#include "platform/Exceptions.h"
#include "platform/Registry.h"
#include "report/designer/core/FR_DsgFile.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_DsgFileUi.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/designer/ui/FR_GrpEd.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/ui/FR_Newrp.h"
#include "report/designer/ui/FR_PopupLB.h"
#include "report/designer/ui/FR_Templ.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/ui/FR_Dock.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the designer's new, open, save and preview commands and checks that the report, the page
// shown, the caption, the inspector and the undo steps still agree afterwards. The fixture
// supplies a report with one page and one memo, and tests add bands, files or templates before
// opening the window. File dialogs and forms are answered by handlers queued before the click,
// while message boxes are recorded so that an unexpected one fails the test. Opening and
// previewing replace the report's objects, so pages and bands are fetched again after such a step
// instead of being kept by pointer.
QByteArray Bitmap(QColor color)
{
    // A few pixels are enough: the tests compare the colour, or just whether there is a picture.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open before saving, and the format is named because there is no file
    // name to tell it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Gives the tests a report with the page "Voti" and "Memo1" on it. The memo is built directly and
// not through the factory, so it has no object number until a test gives it one.
class DsgFileUiTest : public DsgWindowTest {
protected:
    void SetUp() override
    {
        DsgWindowTest::SetUp();
        TfrPage* page = report->Pages.Add();
        page->Name = QStringLiteral("Voti");
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Memo1");
        memo->Memo = QStringList{QStringLiteral("Titolo")};
        memo->ParentPage = page;
        page->Add(memo);
    }
    void TearDown() override
    {
        // The window goes first, then the component whose settings it works with, and the base
        // with the report last.
        designer.reset();
        component.reset();
        DsgWindowTest::TearDown();
    }
    // A template with a description and a picture in the folder.
    void WriteTemplate(const QString& folder, const QString& name, const QString& pageName, QColor color)
    {
        // A separate report is made active while it is saved, so the fixture's own report stays
        // untouched.
        TfrReport other;
        frActiveReport = &other;
        other.Pages.Add()->Name = pageName;
        TfrPicture picture;
        picture.SetData(frikBitmap, Bitmap(color));
        // The description is the page name with " descritto" added, so a test can tell from the
        // text which template it is looking at.
        other.SaveTemplateWithDescription(QDir(folder).filePath(name), {pageName + QStringLiteral(" descritto")},
                                          picture);
        // Puts the fixture's report back before the local one is destroyed, or the global would
        // point at a dead object.
        frActiveReport = report.get();
    }
    static QPushButton* Ok(QDialogButtonBox* box) { return box->button(QDialogButtonBox::Ok); }
    // Clicks the row in the viewport, where the item's rectangle is measured. With twice set, a
    // double click follows the single one, so the row is already chosen when it arrives.
    static void ClickItem(QListWidget* list, int row, bool twice = false)
    {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Carries settings and events such as TemplateDir and OnShow. It stays empty in tests that
    // need neither, and is created before Open where it is used.
    std::unique_ptr<TfrDesigner> component;
};

// Goes through three folders in turn: none set, one with nothing usable, and one with two
// templates. A new form is built for each, after the folder has been set.
TEST_F(DsgFileUiTest, TemplateChooserListsTheFolder)
{
    // No folder set: the program's own folder.
    {
        TfrTemplForm form;
        // Building the form fills in the folder, with the closing slash that file names are
        // appended to.
        EXPECT_EQ(frTemplFolder, QCoreApplication::applicationDirPath() + u'/');
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Nuovo report"));
    }
    // A folder without templates: a ".frf", and a folder whose name ends in ".frt".
    QDir(dir.path()).mkdir(QStringLiteral("vuota"));
    const QString empty = dir.filePath(QStringLiteral("vuota"));
    QDir(empty).mkdir(QStringLiteral("cartella.frt"));
    // A report file with the other extension; together with the folder named like a template it
    // checks that both the extension and the kind of entry are looked at.
    report->SaveTemplateToFile(QDir(empty).filePath(QStringLiteral("voti.frf")));
    frTemplateDir = empty;
    {
        TfrTemplForm form;
        EXPECT_EQ(form.LB1->count(), 0);
        EXPECT_FALSE(Ok(form.Buttons)->isEnabled());
    }
    frTemplateDir = dir.path();
    WriteTemplate(dir.path(), QStringLiteral("Pagella.frt"), QStringLiteral("Pagella"), Qt::red);
    WriteTemplate(dir.path(), QStringLiteral("Scheda.frt"), QStringLiteral("Scheda"), Qt::blue);
    TfrTemplForm form;
    // Setting the size, even to the same value, marks it as chosen, so show() does not fit the
    // window to its contents.
    form.resize(form.size());
    form.show();
    // The list has to be laid out before the rectangles of its rows can be clicked.
    QApplication::processEvents();
    ASSERT_EQ(form.LB1->count(), 2);
    // Entries are shown without their extension, while TemplateName() below gives the full path.
    EXPECT_EQ(form.LB1->item(0)->text(), QStringLiteral("Pagella"));
    // Nothing is preselected: OK stays off and the description empty until a row is clicked.
    EXPECT_FALSE(Ok(form.Buttons)->isEnabled());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    ClickItem(form.LB1, 1);
    EXPECT_TRUE(Ok(form.Buttons)->isEnabled());
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("Scheda descritto"));
    ASSERT_FALSE(form.Image1->pixmap().isNull());
    // The blue of the second template proves that the picture belongs to the chosen row and not to
    // the first one.
    EXPECT_EQ(form.Image1->pixmap().toImage().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(form.TemplateName(), QDir(dir.path()).filePath(QStringLiteral("Scheda.frt")));
    // The double click chooses the other row and accepts the form in one go, without the OK
    // button.
    ClickItem(form.LB1, 0, true);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.TemplateName(), QDir(dir.path()).filePath(QStringLiteral("Pagella.frt")));
}

TEST_F(DsgFileUiTest, DescriptionDialogTakesABitmap)
{
    QFile file(dir.filePath(QStringLiteral("icona.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bitmap(Qt::green));
    // Closing writes the bytes out, so the form reads a complete file.
    file.close();
    TestSupport::ModalRunRecorder runs;
    QString filters;
    // Runs inside the button click below. It notes the filters there and compares them later, once
    // the dialog is gone.
    runs.Drive([&](QObject* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        filters = dialog->nameFilters().join(u';');
        dialog->selectFile(file.fileName());
        // 1 is the accepted result of a dialog, so the selected file is taken.
        return 1;
    });
    TfrTemplNewForm form;
    form.show();
    // Leaves old text in the form, which the second showing has to remove along with the picture.
    form.Memo1->setPlainText(QStringLiteral("vecchio"));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_EQ(filters, QStringLiteral("File bitmap (*.bmp)"));
    EXPECT_FALSE(form.Picture().IsEmpty());
    EXPECT_FALSE(form.Image1->pixmap().isNull());
    // Shown again: nothing of the last template stays.
    form.hide();
    form.show();
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(form.Picture().IsEmpty());
    EXPECT_TRUE(form.Image1->pixmap().isNull());
    QTest::keyClicks(form.Memo1, QStringLiteral("riga"));
    // The description comes back as a list with one entry per line.
    EXPECT_EQ(form.Description(), QStringList{QStringLiteral("riga")});
}

// Follows one report through both commands: a template replaces its content, and the untitled
// result is then saved under a new name.
TEST_F(DsgFileUiTest, NewFromATemplateAndSaveAsXmlThroughTheWindow)
{
    component = std::make_unique<TfrDesigner>();
    // Set before Open; this is the folder in which the chooser finds the template written next.
    component->TemplateDir = dir.path();
    WriteTemplate(dir.path(), QStringLiteral("Pagella.frt"), QStringLiteral("Pagella"), Qt::red);
    Open();
    // Marks unsaved changes, so the command has to ask before it throws the report away.
    report->Modified = true;
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    // Answering No goes on without saving, so no file dialog comes between the question and the
    // chooser.
    boxes.Answer(MessageBoxes::mrNo);
    runs.Drive([&](QObject* window) {
        auto* form = qobject_cast<TfrTemplForm*>(window);
        form->show();
        ClickItem(form->LB1, 0);
        return 1;
    });
    designer->N23->trigger();
    // Checked with ASSERT because Last() below needs a recorded box.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Salva modifiche a Senza titolo?"));
    EXPECT_EQ(runs.Classes(), QStringList{QStringLiteral("TfrTemplForm")});
    EXPECT_EQ(report->Pages[0]->Name, QStringLiteral("Pagella"));
    // The old page is gone with the old content, and the designer has to have moved to the new
    // one.
    EXPECT_EQ(designer->Page, report->Pages[0]);
    // The template gives the content and not the name: the caption stays untitled, which is why
    // the save below asks for a file.
    EXPECT_TRUE(designer->windowTitle().endsWith(QStringLiteral(" - Senza titolo")));

    // Save of an untitled report asks for a name; the XML filter gives a ".fr3" file and caption.
    const QString name = dir.filePath(QStringLiteral("pagella"));
    // The second name filter is the XML one. The name is given without an extension, so "pagella"
    // has to become "pagella.fr3" through the filter alone.
    runs.Drive([&](QObject* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        dialog->selectFile(name);
        return 1;
    });
    // Makes the save button available, since click() does nothing on a disabled button.
    designer->SetModified(true);
    designer->FileBtn3->click();
    const QString xml = dir.filePath(QStringLiteral("pagella.fr3"));
    ASSERT_TRUE(QFile::exists(xml));
    EXPECT_TRUE(designer->windowTitle().endsWith(QStringLiteral(" - pagella.fr3")));
    EXPECT_EQ(designer->CurDocName, xml);
    EXPECT_FALSE(report->Modified);
    // With nothing left to save the button goes off again.
    EXPECT_FALSE(designer->FileBtn3->isEnabled());
}

// An empty file holds no template: it is refused with the engine's message, and the designer keeps its title, its
// page and its undo, so that a later save writes the report the user sees into the file it came from. A save that
// fails says so in one Italian sentence with the system's reason.
TEST_F(DsgFileUiTest, AnEmptyFileIsRefusedAndAFailedSaveSaysWhy)
{
    const QString voti = dir.filePath(QStringLiteral("voti.frf"));
    report->SaveTemplateToFile(voti);
    Open();
    // Ties the running designer to the file just written, as if the user had opened it.
    TfrDesignerFileHost(*designer).SetFileName(voti);
    const QString title = designer->windowTitle();
    designer->SelectObject(QStringLiteral("Memo1"));
    // Moves the memo 8 to the right, which gives one undo step to look for after the refused file.
    designer->Editor.MoveSelection(8, 0, false);
    ASSERT_TRUE(designer->Editor.CanUndo());
    // Without unsaved changes the open command asks nothing, so the single box counted below is
    // the refusal.
    report->Modified = false;

    // Opened for writing and closed at once, which leaves a file of 0 bytes.
    QFile empty(dir.filePath(QStringLiteral("vuoto.frf")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    runs.Drive([&](QObject* window) {
        qobject_cast<QFileDialog*>(window)->selectFile(empty.fileName());
        return 1;
    });
    designer->FileBtn2->click();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Formato FRF non supportato"));
    EXPECT_EQ(designer->windowTitle(), title);
    // Still the old file name: a save after the refusal must not go into the empty file.
    EXPECT_EQ(designer->CurDocName, voti);
    EXPECT_EQ(designer->Page, report->Pages[0]);
    EXPECT_EQ(report->Pages[0]->Objects().first()->Name, QStringLiteral("Memo1"));
    ASSERT_TRUE(designer->Editor.CanUndo());
    // Undo takes the memo from 8 back to 0, which shows that the step still points at the live
    // object.
    designer->RunCommand(QStringLiteral("UndoB"));
    EXPECT_EQ(report->Pages[0]->Objects().first()->Left, 0);
    // The refused file was not written to either.
    EXPECT_EQ(QFileInfo(empty.fileName()).size(), 0);

    // Saved where the folder is gone: one Italian message naming the file and the reason.
    const QString gone = dir.filePath(QStringLiteral("manca/voti.frf"));
    // The folder "manca" is not created in this test, so writing there has to fail.
    TfrDesignerFileHost(*designer).SetFileName(gone);
    // Turns the save button on. The document already has a name, so the save goes straight to the
    // file without a dialog.
    designer->SetModified(true);
    designer->FileBtn3->click();
    // The count includes the refusal from above, so 2 means that the failed save brought one
    // message.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Impossibile salvare il file \"%1\": la cartella non esiste.").arg(gone));
    // A failed save must leave the flag set, or closing could lose the changes without a question.
    EXPECT_TRUE(report->Modified);
}

// Lets the build throw in its first event and then checks, one by one, the things a preview
// changes and has to put back.
TEST_F(DsgFileUiTest, PreviewOfAFailingReportReturnsToAWorkingDesigner)
{
    component = std::make_unique<TfrDesigner>();
    int shown = 0;
    component->OnShow = [&](QObject*) { ++shown; };
    report->Pages.Add()->Name = QStringLiteral("Seconda");
    Open();
    designer->SelectPage(1);
    // Opening has already counted, so the counter starts again here and measures the return alone.
    shown = 0;
    report->ModalPreview = false;
    // Thrown while the report is being built, so the preview never has a finished report to show.
    report->OnBeginDoc = [] { throw Exception(QStringLiteral("dati mancanti")); };
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    // Cleared by hand: finding it set afterwards proves that the designer installed it again when
    // it came back.
    frMemoEditorHook = nullptr;
    designer->FileBtn4->click();
    EXPECT_GE(boxes.Count(), 1);
    // The setting had been false before the click and must be false again, even though the build
    // ended in an exception.
    EXPECT_FALSE(report->ModalPreview);
    // The second page was current before the preview. Coming back to page 0 would mean that the
    // place was lost.
    EXPECT_EQ(designer->CurPage(), 1);
    EXPECT_EQ(designer->Page, report->Pages[1]);
    // Drawing must not stay switched off after the failure, or the page would look frozen.
    EXPECT_TRUE(designer->Surface()->updatesEnabled());
    ASSERT_TRUE(designer->Inspector());
    EXPECT_FALSE(designer->Inspector()->PropertiesHidden());
    EXPECT_TRUE(static_cast<bool>(frMemoEditorHook));
    // Exactly one showing: the designer returns once, not a second time through the error path.
    EXPECT_EQ(shown, 1);
}


// After a preview the inspector shows the page's own margins, not the edges the build measured from the paper
// (which would be written back by a user correcting a row).
TEST_F(DsgFileUiTest, AfterAPreviewTheInspectorShowsThePagesOwnMargins)
{
    TfrPage* page = report->Pages[0];
    // Four different values, so that two margins exchanged or overwritten would be noticed in the
    // rows below.
    page->UseMargins = true;
    page->LeftMargin = 30;
    page->TopMargin = 36;
    page->RightMargin = 40;
    page->BottomMargin = 44;
    // A page footer low on the page, from 900 to 952, gives the build something placed by the
    // bottom edge.
    auto* footer = static_cast<TfrBandView*>(frCreateObjectByType(gtBand, QString()));
    footer->SetBandType(frbtPageFooter);
    footer->Name = QStringLiteral("PageFooter1");
    footer->SetBounds(0, 900, 600, 52);
    footer->ParentPage = page;
    page->Add(footer);
    Open();
    report->ModalPreview = false;
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    designer->FileBtn4->click();
    ASSERT_EQ(runs.Count(), 1) << "the preview";
    TfrInspForm* inspector = designer->Inspector();
    ASSERT_TRUE(inspector);
    // Nothing is selected, so the inspector describes the page; the rows read below are the page's
    // own.
    ASSERT_EQ(inspector->InspectedObject, report->Pages[0]);
    const std::pair<const char*, const char*> rows[] = {
        {"LeftMargin", "30"}, {"TopMargin", "36"}, {"RightMargin", "40"}, {"BottomMargin", "44"}};
    for (const auto& [name, value] : rows) {
        // Rows are found by property name, and -1 means that the row is missing.
        const int row = inspector->Rows().IndexOf(QLatin1String(name));
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(inspector->Rows().Prop(row).ValueText, QLatin1String(value)) << name;
    }
    EXPECT_EQ(boxes.Count(), 0);
}

// A save writes back what was opened: a group header without a master band stays without one, whatever the
// user did in between that does not change it (or changed it and took it back).
TEST_F(DsgFileUiTest, OpenAndSaveChangesNothingOfAGroupHeaderWithoutMaster)
{
    // As the designer keeps a page: bands first, as wide as the page.
    TfrPage* page = report->Pages[0];
    int at = 0;
    // The bands go in ahead of the fixture's memo. The counter is both place and index: 0, 1 and 2
    // give tops of 40, 80 and 120.
    for (const auto& [type, name] : {std::pair{frbtGroupHeader, "GroupHeader1"}, std::pair{frbtMasterData, "MasterData1"},
                                     std::pair{frbtDetailData, "DetailData1"}}) {
        auto* band = static_cast<TfrBandView*>(frCreateObjectByType(gtBand, QString()));
        band->SetBandType(type);
        band->Name = QLatin1String(name);
        band->Top = 40 + 40 * at;
        band->Height = 20;
        band->Width = page->PrnInfo.PageWidth;
        band->ParentPage = page;
        page->Insert(at++, band);
    }
    const QString voti = dir.filePath(QStringLiteral("voti.frf"));
    report->SaveTemplateToFile(voti);
    // Reads the file anew on each call. An unreadable file gives an empty array, which would not
    // match the saved bytes.
    const auto bytes = [&] {
        QFile f(voti);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Taken once, before the designer touches anything, so small changes adding up over several
    // passes are caught as well.
    const QByteArray before = bytes();
    Open();
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    // Sends the key press straight to the surface, so the result does not depend on which window
    // has the focus.
    auto surfaceKey = [&](int key, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(designer->Surface(), &e);
    };
    // Looked up by name on each call, since opening a file or coming back from a preview replaces
    // the band.
    auto header = [&] { return static_cast<TfrBandView*>(report->FindObject(QStringLiteral("GroupHeader1"))); };
    // The group header selected and the inspector on its Master row, clicked as the user clicks it.
    auto masterRow = [&] {
        designer->SelectObject(QStringLiteral("GroupHeader1"));
        TfrInspForm* insp = designer->Inspector();
        const int row = insp->Rows().IndexOf(QStringLiteral("Master"));
        EXPECT_GE(row, 0);
        // Three pixels below the upper edge of the row: row 5 with rows 18 high is clicked at 93.
        QTest::mouseClick(insp->PaintBox1, Qt::LeftButton, {}, QPoint(20, row * insp->RowHeight() + 3));
        return insp;
    };
    auto undo = [&] { designer->RunCommand(QStringLiteral("UndoB")); };
    // One way a user may go between opening and saving. None of them may leave a changed master
    // behind.
    struct Road {
        const char* what;
        std::function<void()> run;
    };
    const QList<Road> roads = {
        {"shown in the inspector", [&] { designer->SelectObject(QStringLiteral("GroupHeader1")); }},
        {"rows walked past Master", [&] {
             TfrInspForm* insp = masterRow();
             // Down leaves the Master row, the first Up returns to it and the second goes past it;
             // leaving a row must not write a value that was not edited.
             QTest::keyClick(insp->Edit1, Qt::Key_Down);
             QTest::keyClick(insp->Edit1, Qt::Key_Up);
             QTest::keyClick(insp->Edit1, Qt::Key_Up);
             QTest::keyClick(insp->Edit1, Qt::Key_Return);
         }},
        {"list opened and closed", [&] {
             TfrInspForm* insp = masterRow();
             // The second click closes the list again without a choice, and Escape then drops
             // whatever was begun in the edit field.
             QTest::mouseClick(insp->ComboBtn, Qt::LeftButton);
             QTest::mouseClick(insp->ComboBtn, Qt::LeftButton);
             QTest::keyClick(insp->Edit1, Qt::Key_Escape);
         }},
        {"list focused, Enter with nothing chosen", [&] {
             TfrInspForm* insp = masterRow();
             QTest::mouseClick(insp->ComboBtn, Qt::LeftButton);
             auto* popup = insp->window()->findChild<TfrPopupListBox*>();
             // A failed ASSERT ends this lambda alone; the loop below still saves and compares.
             ASSERT_TRUE(popup && popup->isVisible());
             QListWidget* list = popup->ListBox1();
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Return);
             QTest::keyClick(list, Qt::Key_Escape);
         }},
        {"stepped, then undone", [&] {
             // A double click steps to the next band in the list, so the master is set for a
             // moment and undo has to empty it again.
             QTest::mouseDClick(masterRow()->Edit1, Qt::LeftButton);
             EXPECT_FALSE(header()->Master.isEmpty());
             undo();
         }},
        {"stepped through every data band back to empty", [&] {
             TfrInspForm* insp = masterRow();
             QStringList seen;
             // Two data bands and the empty entry make a round of three, so the third step is back
             // where it started.
             for (int i = 0; i < 3; ++i) {
                 QTest::mouseDClick(insp->Edit1, Qt::LeftButton);
                 seen << header()->Master;
             }
             EXPECT_EQ(seen, (QStringList{QStringLiteral("MasterData1"), QStringLiteral("DetailData1"), QString()}));
             EXPECT_EQ(insp->Edit1->text(), QString());
         }},
        {"copied and pasted, paste undone", [&] {
             designer->SelectObject(QStringLiteral("GroupHeader1"));
             // Ctrl+Insert copies and Shift+Insert pastes. The undo removes the pasted header, so
             // the file should hold just the first one.
             surfaceKey(Qt::Key_Insert, Qt::ControlModifier);
             surfaceKey(Qt::Key_Insert, Qt::ShiftModifier);
             undo();
         }},
        {"moved, undone, redone, undone", [&] {
             designer->SelectObject(QStringLiteral("GroupHeader1"));
             surfaceKey(Qt::Key_Down, Qt::ControlModifier);
             undo();
             // Redo between two undos checks that the step can be replayed without touching the
             // master.
             designer->RunCommand(QStringLiteral("RedoB"));
             undo();
         }},
        {"band editor confirmed", [&] {
             designer->SelectObject(QStringLiteral("GroupHeader1"));
             // Confirms the band editor without choosing anything, so OK must not turn "no master"
             // into some default band.
             runs.Drive([](QObject* window) {
                 EXPECT_TRUE(qobject_cast<TfrGroupEditorForm*>(window));
                 return int(MessageBoxes::mrOk);
             });
             // The count is taken first because the recorder has already counted the file dialogs
             // of the earlier passes.
             const int shown = runs.Count();
             surfaceKey(Qt::Key_Return);
             EXPECT_EQ(runs.Count(), shown + 1);
         }},
        {"preview and back", [&] {
             designer->SelectObject(QStringLiteral("GroupHeader1"));
             report->ModalPreview = false;
             // The preview builds the report and gives it back to the designer, so the header
             // saved afterwards is the one that has been read back.
             designer->FileBtn4->click();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // Set again in every pass, since a road may install a handler of its own.
        runs.Drive([&](QObject* window) {
            qobject_cast<QFileDialog*>(window)->selectFile(voti);
            return 1;
        });
        // Opening the file anew gives the road a fresh report and an empty start, whatever the
        // previous one did.
        designer->FileBtn2->click();
        // The text after the check is put together only when it fails, so Last() is not asked for
        // while there is no box.
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        road.run();
        designer->Document.UnselectAll();
        // Forces the save even when the road changed nothing; the button would otherwise be off
        // and the old bytes would be compared with themselves.
        designer->SetModified(true);
        designer->FileBtn3->click();
        EXPECT_EQ(boxes.Count(), 0);
        ASSERT_TRUE(header());
        EXPECT_EQ(header()->Master, QString());
        // All but the file's last field, the time of the save.
        EXPECT_EQ(bytes().chopped(8), before.chopped(8));
    }
}

// The build reads the template back, freeing every page and object the designer showed: the designer comes back
// holding the page read back and nothing of the freed one (the inspector's rows and object list included), and
// its undo steps still find their objects.
TEST_F(DsgFileUiTest, AfterAPreviewTheDesignerHoldsOnlyLiveObjects)
{
    TfrPage* page = report->Pages[0];
    page->Objects().first()->ObjectId = frObjectCounter++;  // made without the factory, which numbers objects
    // The band comes from the factory and so has its number, which the undo after the preview
    // depends on.
    auto* band = static_cast<TfrBandView*>(frCreateObjectByType(gtBand, QString()));
    band->SetBandType(frbtMasterData);
    band->Name = QStringLiteral("MasterData1");
    band->Top = 100;
    band->Height = 40;
    band->Width = 600;
    band->ParentPage = page;
    page->Add(band);
    Open();
    designer->SelectObject(QStringLiteral("MasterData1"));
    ASSERT_EQ(designer->Document.SelectionCount(), 1);
    // Deleting the band before the preview leaves an undo step whose object is no longer on the
    // page, the hardest case for a step that must survive the rebuild.
    ASSERT_TRUE(designer->HandleKey(Qt::Key_Delete, {}));
    ASSERT_EQ(page->Objects().size(), 1);
    ASSERT_TRUE(designer->Editor.CanUndo());
    report->ModalPreview = false;
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    designer->FileBtn4->click();
    EXPECT_EQ(runs.Count(), 1) << "the preview";
    EXPECT_EQ(boxes.Count(), 0);

    // The page is fetched again because the earlier pointer is dead by now and must not be used.
    TfrPage* now = report->Pages[0];
    EXPECT_EQ(designer->Page, now);
    EXPECT_EQ(designer->Document.Page(), now);
    TfrInspForm* inspector = designer->Inspector();
    ASSERT_TRUE(inspector);
    EXPECT_FALSE(inspector->PropertiesHidden());
    // With nothing selected the inspector has to show the new page, not keep the freed one.
    EXPECT_EQ(inspector->InspectedObject, now);
    auto* objects = inspector->findChild<QComboBox*>(QStringLiteral("CB1"));
    ASSERT_TRUE(objects);
    QStringList listed;
    // Collects the names offered in the object list: the memo and the page, without the deleted
    // band.
    for (int i = 0; i < objects->count(); ++i)
        listed << objects->itemText(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Memo1"), QStringLiteral("Page1")}));

    // The designer works on the page read back: a selection reaches the inspector, undo brings the band back.
    designer->SelectObject(QStringLiteral("Memo1"));
    EXPECT_EQ(inspector->InspectedObject, now->Objects().first());
    designer->Document.UnselectAll();
    ASSERT_TRUE(designer->Editor.CanUndo());
    // The deletion made before the preview is still the latest step, so the rebuild neither
    // dropped it nor added one of its own.
    EXPECT_EQ(designer->Editor.UndoBuffer.Last().Kind, frukDelete);
    designer->RunCommand(QStringLiteral("UndoB"));
    // The condition keeps the message from asking for a last box when there is none.
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.toStdString() : std::string());
    // Undo works inside the page read back: it must not swap in another page object.
    EXPECT_EQ(designer->Document.Page(), now);
    EXPECT_EQ(report->Pages[0], now);
    ASSERT_EQ(now->Objects().size(), 2);
    // The band returns to its place in front of the memo and not to the end of the list.
    EXPECT_EQ(now->Objects().first()->Name, QStringLiteral("MasterData1"));
}

}  // namespace

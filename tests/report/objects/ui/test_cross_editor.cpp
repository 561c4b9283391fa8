// The cross-tab editor, headless, with a fake designer and the report's dictionary over data sets on a form:
// a new view, the drag-and-drop rules, the subtotal box and the function list, item drawing, the swap button,
// OK and Cancel, the sketch below the lists, and the caption dictionary dialog.
#include "tests/report/engine/core/EngineFixture.h"
#include "tests/report/objects/core/CrossFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_CrossDictForm.h"
#include "report/objects/ui/FR_CrossForm.h"
#include "report/objects/ui/FR_ObjUiStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Checks the cross-tab editor at three levels: the whole form opened through the view and closed
// with OK or Cancel, its single operations called directly on the form, and the caption dialog.
// The view's Memo is the link between them: the editor fills its lists from the Memo lines and OK
// writes the lists back as lines. The fake designer counts the change notices, which shows whether
// the view was about to be altered. Tests that click on items go through Run, which waits until
// the window is on screen; the others call SetView first and then work on the form.
class CrossEditorCountingDesigner : public TfrReportDesigner {
public:
    CrossEditorCountingDesigner() : TfrReportDesigner(true) {}
    int beforeChanges = 0;
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++beforeChanges; }
    void AfterChange() override {}
    void RedrawPage() override {}
    void SelectObject(const QString&) override {}
    QString InsertDBField() override { return {}; }
    QString InsertExpression() override { return {}; }
    int ShowModal() override { return 1; }
};

// The stored item texts with their marks, such as "sClasse+", not the words painted beside them.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Current row and selection are two separate states of a list widget, so both are set. The first
// match is taken, and a text that is not there fails the test instead of letting the drop run on
// nothing.
void Select(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) {
            list->setCurrentRow(i);
            list->item(i)->setSelected(true);
            return;
        }
    ADD_FAILURE() << "no item " << text.toStdString();
}

void Keep(QWidget& w, const QString& name)
{
    // Pictures are written only when the variable names a folder, so a normal run leaves no files.
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

class CrossEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frObjectsStart();
        frObjectsUiStart();
        frDesigner = &designer;
        // The report is made on this form and the data sets are created on it too, which is how
        // the editor comes to offer them.
        form.setObjectName(QStringLiteral("fmVoti"));
        report = new TfrReport(&form);
        frActiveReport = report;
        // Four fields here and two in the next one, so the length of the field list tells which
        // data set is chosen. No rows are needed, as the editor works with field names.
        CrossTable(&form, QStringLiteral("cdsVoti"), {"sClasse", "sAlunno", "sMateria", "rVoto"}, {});
        CrossTable(&form, QStringLiteral("cdsAssenze"), {"sAlunno", "iOre"}, {});
        page = report->Pages.Add();
        view = new TfrCrossView;
        view->Name = QStringLiteral("Cross1");
        page->Add(view);
        // The form itself, for the tests that call its operations without a modal run.
        editor = frCrossForm();
    }
    void TearDown() override
    {
        frDesigner = nullptr;
        frObjectsUiStop();
        frObjectsStop();
        frClearObjectEditors();
        // Deleted after the editors and objects are stopped but before the registries are cleared
        // and the engine stops.
        delete report;
        frClearRegistries();
        frEngineStop();
    }
    // The editor as ShowEditor opens it, driven by `drive` before OK or Cancel.
    int Run(const std::function<void(TfrCrossForm&)>& drive, bool ok)
    {
        // Filled by the function below while ShowEditor runs; it stays 0 when the cross-tab form
        // never opens.
        int result = 0;
        ModalRuns::ScopedResponder run([&](QObject* window) {
            auto* f = qobject_cast<TfrCrossForm*>(window);
            // A different window is cancelled, so an unexpected dialog cannot hold up the run.
            if (!f)
                return int(MessageBoxes::mrCancel);
            f->show();
            // The drives click at item positions, which are right only once the window is laid out
            // and shown.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
            drive(*f);
            QTest::mouseClick(ok ? f->bOk : f->bCancel, Qt::LeftButton);
            result = f->property(ModalRuns::ResultProperty).toInt();
            // Hidden and not deleted: a test may call Run again.
            f->hide();
            return result;
        });
        view->ShowEditor();
        return result;
    }
    // A member, so it outlives the report, which TearDown deletes.
    QObject form;
    TfrReport* report = nullptr;
    TfrPage* page = nullptr;
    TfrCrossView* view = nullptr;
    TfrCrossForm* editor = nullptr;
    CrossEditorCountingDesigner designer;
};

TEST_F(CrossEditorTest, ANewViewOpensWithTheFirstDataSetAndEmptyLists)
{
    Run([](TfrCrossForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Editor Cross-tab"));
        EXPECT_EQ(f.DatasetsLB->count(), 2);
        EXPECT_EQ(f.DatasetsLB->currentIndex(), 0);
        const QString first = f.DatasetsLB->currentText();
        // The order of the data sets is left open: the expected length follows whichever comes
        // first.
        EXPECT_EQ(Items(f.FieldsLB).size(), first == QLatin1String("cdsVoti") ? 4 : 2);
        EXPECT_EQ(f.ListBox2->count() + f.ListBox3->count() + f.ListBox4->count(), 0);
        // Another data set fills the field list with its fields.
        f.DatasetsLB->setCurrentText(QStringLiteral("cdsAssenze"));
        EXPECT_EQ(Items(f.FieldsLB), (QStringList{"sAlunno", "iOre"}));
    }, false);
    // The editor had chosen a data set by itself, yet after Cancel the view is still without
    // lines.
    EXPECT_TRUE(view->Memo.isEmpty());
    EXPECT_EQ(designer.beforeChanges, 0);
}

TEST_F(CrossEditorTest, ShowingAViewFillsTheListsAndOkWritesTheFourLines)
{
    // Four lines: data set, rows, columns, cells. Each item ends with a semicolon; a plus after a
    // row or column field asks for its subtotal, and after a cell field it brings in the function,
    // as in "rVoto+avg". The same field may stand in the cells twice with different functions.
    view->Memo = QStringList{"cdsVoti", "sClasse+;sAlunno;", "sMateria;", "rVoto+avg;rVoto+count;"};
    const int result = Run([](TfrCrossForm& f) {
        EXPECT_EQ(f.DatasetsLB->currentText(), QStringLiteral("cdsVoti"));
        EXPECT_EQ(Items(f.ListBox2), (QStringList{"sClasse+", "sAlunno"}));
        EXPECT_EQ(Items(f.ListBox3), (QStringList{"sMateria"}));
        EXPECT_EQ(Items(f.ListBox4), (QStringList{"rVoto+avg", "rVoto+count"}));
        EXPECT_EQ(Items(f.FieldsLB), (QStringList{"rVoto"}));  // cell fields stay available
        // The swap button exchanges rows and columns.
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
        // The items move with their marks: "sClasse+" keeps its plus on the other side, unlike a
        // field dragged from rows to columns.
        EXPECT_EQ(Items(f.ListBox2), (QStringList{"sMateria"}));
        EXPECT_EQ(Items(f.ListBox3), (QStringList{"sClasse+", "sAlunno"}));
        Keep(f, QStringLiteral("cross_editor"));
    }, true);
    EXPECT_EQ(result, int(MessageBoxes::mrOk));
    EXPECT_EQ(view->Memo, (QStringList{"cdsVoti", "sMateria;", "sClasse+;sAlunno;", "rVoto+avg;rVoto+count;"}));
    EXPECT_EQ(designer.beforeChanges, 1);

    // Cancel writes nothing.
    Run([](TfrCrossForm& f) { QTest::mouseClick(f.SpeedButton1, Qt::LeftButton); }, false);
    // The swap made before Cancel would have put the rows and columns back in their first order,
    // so the unchanged lines show that it was dropped.
    EXPECT_EQ(view->Memo, (QStringList{"cdsVoti", "sMateria;", "sClasse+;sAlunno;", "rVoto+avg;rVoto+count;"}));
    EXPECT_EQ(designer.beforeChanges, 1);
}

TEST_F(CrossEditorTest, DragAndDropRules)
{
    // The contents of the four lists, used both for the state before a drop and for the one
    // expected after it.
    struct Lists {
        QStringList rows, cols, cells, fields;
    };
    struct Case {
        const char* name;
        Lists before;
        char from, to;  // r rows, c columns, v cells, f fields
        const char* item;
        // Index of the item under the drop, or -1 when there is none, which puts the item at the
        // end.
        int row;
        Lists after;
    };
    // The rules behind the table: a field in rows or columns leaves the field list, while one in
    // the cells stays there. The mark depends on the way taken: a field dragged from the fields
    // gains a plus, but one that comes from another list arrives bare, so "sA+" from the rows
    // becomes "sA" in the columns.
    const Case cases[] = {
        {"field to rows gets a subtotal and leaves the fields", {{}, {}, {}, {"sA", "sB"}}, 'f', 'r', "sA", -1,
         {{"sA+"}, {}, {}, {"sB"}}},
        {"field to cells sums and stays among the fields", {{}, {}, {}, {"sA", "rV"}}, 'f', 'v', "rV", -1,
         {{}, {}, {"rV+"}, {"sA", "rV"}}},
        {"a cell field from the fields onto rows changes nothing", {{}, {}, {"rV+"}, {"sA", "rV"}}, 'f', 'r', "rV", -1,
         {{}, {}, {"rV+"}, {"sA", "rV"}}},
        {"rows to columns keep the pure name", {{"sA+", "sB"}, {}, {}, {}}, 'r', 'c', "sA+", -1,
         {{"sB"}, {"sA"}, {}, {}}},
        {"rows back to the fields", {{"sA+"}, {}, {}, {"sB"}}, 'r', 'f', "sA+", -1, {{}, {}, {}, {"sB", "sA"}}},
        {"rows to cells: the field returns to the fields", {{"sA"}, {}, {}, {}}, 'r', 'v', "sA", -1,
         {{}, {}, {"sA"}, {"sA"}}},
        {"a cell field to columns leaves the fields and every cell entry", {{}, {}, {"rV+avg", "rV+count"}, {"rV"}},
         'v', 'c', "rV+avg", -1, {{}, {"rV"}, {}, {}}},
        {"a cell field onto the fields only leaves the cells", {{}, {}, {"rV+"}, {"rV"}}, 'v', 'f', "rV+", -1,
         {{}, {}, {}, {"rV"}}},
        {"within a list: moved before the item under the drop", {{"sA", "sB", "sC"}, {}, {}, {}}, 'r', 'r', "sC", 0,
         {{"sC", "sA", "sB"}, {}, {}, {}}},
        {"within a list: to the end", {{"sA", "sB", "sC"}, {}, {}, {}}, 'r', 'r', "sA", -1,
         {{"sB", "sC", "sA"}, {}, {}, {}}},
    };
    // Turns a letter of the table into a list; a letter other than r, c or v means the fields.
    auto list = [&](char c) -> QListWidget* {
        switch (c) {
        case 'r': return editor->ListBox2;
        case 'c': return editor->ListBox3;
        case 'v': return editor->ListBox4;
        default: return editor->FieldsLB;
        }
    };
    for (const Case& c : cases) {
        // Starts each case from the same view, then overwrites the lists by hand. The names in the
        // table therefore need not be fields of a real data set.
        editor->SetView(view);
        auto fill = [](QListWidget* l, const QStringList& items) {
            l->clear();
            l->addItems(items);
        };
        fill(editor->ListBox2, c.before.rows);
        fill(editor->ListBox3, c.before.cols);
        fill(editor->ListBox4, c.before.cells);
        fill(editor->FieldsLB, c.before.fields);
        // The item to move is the selected one. Drop is called directly with source, target and
        // row, so no mouse drag has to be imitated.
        Select(list(c.from), QString::fromLatin1(c.item));
        editor->Drop(list(c.from), list(c.to), c.row);
        // The four lists are compared after each drop, so an item that is lost or doubled in a
        // list not involved is noticed too.
        EXPECT_EQ(Items(editor->ListBox2), c.after.rows) << c.name;
        EXPECT_EQ(Items(editor->ListBox3), c.after.cols) << c.name;
        EXPECT_EQ(Items(editor->ListBox4), c.after.cells) << c.name;
        EXPECT_EQ(Items(editor->FieldsLB), c.after.fields) << c.name;
    }
}

TEST_F(CrossEditorTest, SubtotalBoxAndFunctionListRewriteItems)
{
    view->Memo = QStringList{"cdsVoti", "sClasse;sAlunno;", "sMateria;", "rVoto;"};
    Run([](TfrCrossForm& f) {
        // Clicking a row item shows its mark; toggling the box adds and removes it.
        QTest::mouseClick(f.ListBox2->viewport(), Qt::LeftButton, {},
                          f.ListBox2->visualItemRect(f.ListBox2->item(0)).center());
        // A row item can have a subtotal but no function, so the box is enabled and the function
        // list is not; for a cell item it is the other way round.
        EXPECT_TRUE(f.CheckBox1->isEnabled());
        EXPECT_FALSE(f.ComboBox2->isEnabled());
        EXPECT_FALSE(f.CheckBox1->isChecked());
        QTest::mouseClick(f.CheckBox1, Qt::LeftButton);
        EXPECT_EQ(f.ListBox2->item(0)->text(), QStringLiteral("sClasse+"));
        // A double click toggles it back.
        QTest::mouseDClick(f.ListBox2->viewport(), Qt::LeftButton, {},
                           f.ListBox2->visualItemRect(f.ListBox2->item(0)).center());
        EXPECT_EQ(f.ListBox2->item(0)->text(), QStringLiteral("sClasse"));

        // The cell list: the function list follows the item and rewrites it.
        QTest::mouseClick(f.ListBox4->viewport(), Qt::LeftButton, {},
                          f.ListBox4->visualItemRect(f.ListBox4->item(0)).center());
        EXPECT_FALSE(f.CheckBox1->isEnabled());
        EXPECT_TRUE(f.ComboBox2->isEnabled());
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("None"));
        // Choosing a cell item takes the selection off the rows, so the box and the function list
        // refer to one item at a time.
        EXPECT_TRUE(f.ListBox2->selectedItems().isEmpty());
        struct Step {
            const char* choice;
            const char* item;
        };
        // Each choice differs from the one before, starting from "None", so each step has to
        // rewrite the item. Sum is written as a bare plus, and "None" takes the plus away as well.
        const Step steps[] = {{"Average", "rVoto+avg"}, {"Sum", "rVoto+"},     {"Count", "rVoto+count"},
                              {"Min", "rVoto+min"},     {"Max", "rVoto+max"}, {"None", "rVoto"}};
        for (const Step& s : steps) {
            f.ComboBox2->setFocus();
            const int index = f.ComboBox2->findText(QString::fromLatin1(s.choice));
            // Keys and not setCurrentIndex, because a combo box signals activated only for a
            // user's choice. The steps in between rewrite the item too and the last one counts.
            // The choice must be in the list, since the loop ends only on its index.
            while (f.ComboBox2->currentIndex() != index)
                QTest::keyClick(f.ComboBox2, f.ComboBox2->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
            EXPECT_EQ(f.ListBox4->item(0)->text(), QString::fromLatin1(s.item)) << s.choice;
        }
        // Changes the item behind the function list's back, which still shows "None"; the next
        // click must bring it into line.
        f.ListBox4->item(0)->setText(QStringLiteral("rVoto+max"));
        QTest::mouseClick(f.ListBox4->viewport(), Qt::LeftButton, {},
                          f.ListBox4->visualItemRect(f.ListBox4->item(0)).center());
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Max"));
    }, true);
    // OK stores the text last held by the item, and the subtotal mark set and removed above has
    // left no trace.
    EXPECT_EQ(view->Memo, (QStringList{"cdsVoti", "sClasse;sAlunno;", "sMateria;", "rVoto+max;"}));
}

TEST_F(CrossEditorTest, ItemsShowTheirFunctionAtTheRight)
{
    struct Case {
        const char* item;
        bool cellList;
        const char* shown;
    };
    // The same plus reads "total" in the row and column lists and "sum" in the cell list, which is
    // why the list is passed along with the item.
    const Case cases[] = {{"sClasse", false, ""}, {"sClasse+", false, "total"}, {"rVoto+", true, "sum"},
                          {"rVoto+avg", true, "avg"}, {"rVoto", true, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(TfrCrossForm::FunctionText(QString::fromLatin1(c.item), c.cellList), QString::fromLatin1(c.shown))
            << c.item;
    // Drawn: the right part of a row holding "sClasse+" has ink, that of "sClasse" none.
    view->Memo = QStringList{"cdsVoti", "sClasse+;sAlunno;", "sMateria;", "rVoto+;"};
    // The lines were changed directly in the view, so the form has to be given the view again to
    // show them.
    editor->SetView(view);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    const QImage image = editor->ListBox2->viewport()->grab().toImage();
    // Counts pixels darker than middle grey in the last 31 columns of a row. Item rectangles are
    // relative to the viewport, the same origin as the grabbed picture.
    auto inkRight = [&](int row) {
        const QRect r = editor->ListBox2->visualItemRect(editor->ListBox2->item(row));
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.right() - 30; x <= r.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++ink;
        return ink;
    };
    EXPECT_GT(inkRight(0), 10);
    // Row 1 holds "sAlunno", which has no mark.
    EXPECT_EQ(inkRight(1), 0);
    editor->hide();
}

TEST_F(CrossEditorTest, SketchOfTheTable)
{
    view->Memo = QStringList{"cdsVoti", "sClasse+;sAlunno;", "sMateria;", "rVoto+;"};
    editor->SetView(view);
    QImage image(500, 220, QImage::Format_RGB32);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&image);
        editor->DrawPreview(p, image.size());
    }
    // The grand-total boxes in silver, the class subtotal in light grey, none while a list is empty.
    auto at = [&](int x, int y) { return QColor(image.pixel(x, y)).rgb() & 0xFFFFFF; };
    // The points are written as sums so that the layout can be followed: a margin of 10, rows of
    // 18, and 9 more to land in the middle of a row. That gives y = 73 here and y = 55 on the next
    // line.
    EXPECT_EQ(at(12, 10 + 18 + 18 + 18 + 9), 0xC0C0C0u);   // "Gran totale" under the "Totale di sClasse" row
    EXPECT_EQ(at(12, 10 + 18 + 18 + 9), 0xF5F5F5u);        // "Totale di sClasse"
    EXPECT_EQ(at(10 + 144 + 72 + 70, 12), 0xC0C0C0u);       // the grand-total column
    // One empty list is enough to make the sketch disappear; the rows and columns are still
    // filled.
    editor->ListBox4->clear();
    {
        QPainter p(&image);
        editor->DrawPreview(p, image.size());
    }
    // The point that was light grey in the first drawing, at 10 + 18 + 18 + 9 = 55. White now
    // means the second drawing also wiped out the first.
    EXPECT_EQ(at(12, 55), 0xFFFFFFu);
}

TEST_F(CrossEditorTest, DictionaryForm)
{
    view->Memo = QStringList{"cdsVoti", "sClasse;", "sMateria;", "rVoto+avg;"};
    // The order matters: the OK round stores the captions that the Cancel round expects to find.
    for (bool ok : {true, false}) {
        ModalRuns::ScopedResponder run([&](QObject* window) {
            auto* f = qobject_cast<TDictionaryForm*>(window);
            if (!f)
                return int(MessageBoxes::mrCancel);
            f->show();
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Dictionary editor"));
            // One line for each item in use, with an equals sign and the caption after it. A row
            // or column field stands there by name, a cell with its function, and captions stored
            // earlier are filled in again.
            EXPECT_EQ(f->Memo1->toPlainText(), ok ? QStringLiteral("sClasse=\nsMateria=\nrVoto+avg=")
                                                  : QStringLiteral("sClasse=Classe\nsMateria=\nrVoto+avg=Media"));
            // Captions typed at the ends of the first and last lines.
            QTest::keyClick(f->Memo1, Qt::Key_Home, Qt::ControlModifier);
            // Ctrl+Home and End lead to the end of the first line, so "Classe" lands right after
            // "sClasse=".
            QTest::keyClick(f->Memo1, Qt::Key_End);
            QTest::keyClicks(f->Memo1, ok ? QStringLiteral("Classe") : QStringLiteral("x"));
            QTest::keyClick(f->Memo1, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(f->Memo1, ok ? QStringLiteral("Media") : QStringLiteral("y"));
            if (ok)
                Keep(*f, QStringLiteral("cross_dictionary"));
            QTest::mouseClick(ok ? f->bOk : f->bCancel, Qt::LeftButton);
            return f->property(ModalRuns::ResultProperty).toInt();
        });
        // The return value tells OK from Cancel.
        EXPECT_EQ(view->EditDictionary(), ok);
        // The same in both rounds: had Cancel stored its text, the first line would now read
        // "sClasse=Classex".
        EXPECT_EQ(view->Dictionary, (QStringList{"sClasse=Classe", "sMateria=", "rVoto+avg=Media"}));
    }
    // The caption is found by the whole cell item, function included, so two functions of one
    // field can have different captions.
    EXPECT_EQ(view->DisplayName(QStringLiteral("rVoto+avg")), QStringLiteral("Media"));
}

}  // namespace

// The object inspector and the colour selector driven by keys and clicks.
#include "report/designer/ui/FR_Color.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/ui/FR_PopupLB.h"

#include "platform/ui/CharRefusal.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassObject.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "tests/report/designer/ui/DsgTyping.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>

#include "tests/report/designer/DsgTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Builds a live inspector window over a bare parent widget, fills it with property rows and drives
// it with synthetic keys, clicks and drags, then checks the stored values, the visible controls
// and the painted grid. Rows go in through ClearProperties, AddProperty and RefreshProperties, in
// that order. A committed edit comes back through OnPropertyModified, and the row numbers
// collected in modified tell both which row was committed and how often. A second, smaller fixture
// does the same for the colour selector and reads SelectedColor in its callback. Both start the
// engine before the tested widget is built and stop it after that widget is gone.
class InspMemoObject : public TfrObject {
public:
    QString ClassName() const override { return QStringLiteral("TfrMemoView"); }
};

const QStringList kInspAlign{QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")};
// Paired with kInspAlign by position, so Right is 1 and Center is 2. A row given both lists stores
// the number and shows the name.
const QVariant kInspAlignValues = QVariantList{0, 1, 2};

class InspFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        designer.resize(600, 500);
        designer.show();
        form = new TfrInspForm(&designer);
        form->resize(240, 300);
        // The row is recorded before the test's own hook runs, so a hook that throws or refills
        // the rows still leaves the commit counted.
        form->OnPropertyModified = [this](int row) {
            modified.append(row);
            if (onModified)
                onModified(row);
        };
        form->show();
        // Keys, clicks and visibility checks need a window that is really on screen. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    void TearDown() override
    {
        // Deleted by hand while the engine still runs. The parent is a member of the fixture and
        // would destroy the form only after frEngineStop.
        delete form;
        frEngineStop();
    }
    // Each row is a string property whose value is its name in lower case, so Beta shows beta. A
    // value restored from the row can thus be told from what a test types.
    void Fill(std::initializer_list<const char*> names)
    {
        form->ClearProperties();
        for (const char* n : names)
            form->AddProperty(QString::fromLatin1(n), QString::fromLatin1(n).toLower(), {}, {}, {}, frptString);
        form->RefreshProperties();
    }
    // Enters the text by keystrokes because setText would clear the modified flag of the edit, and
    // Enter commits nothing on an unmodified row. Empty text works too, since the Delete key has
    // already emptied the box.
    void TypeAndEnter(const QString& text)
    {
        form->Edit1->selectAll();
        QTest::keyClick(form->Edit1, Qt::Key_Delete);
        QTest::keyClicks(form->Edit1, text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    }
    // The pixel of the grid (through its last painted bitmap).
    QRgb GridPixel(int x, int y)
    {
        // repaint draws at once, while update would wait for the event loop and leave the old
        // bitmap to be read.
        form->PaintBox1->repaint();
        return form->PaintBox1->Bitmap().pixel(x, y);
    }

    QWidget designer;
    TfrInspForm* form = nullptr;
    QList<int> modified;
    // Lets a test answer a commit as the designer would, by refilling the rows or throwing. When
    // empty, the commit is only recorded.
    std::function<void(int)> onModified;
};

// One property row: value is stored under flags, shown is the text expected in the edit box, typed
// is entered over it, and given is the value expected back, its type included. Rows without a pick
// list leave names and values empty.
struct RowCase {
    const char* what;
    quint16 flags;
    QVariant value;
    QString shown;
    QString typed;
    QVariant given;
    QStringList names = {};
    QVariant values = {};
};

// googletest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would dump the bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.what;
}

class InspRowTable : public InspFormTest, public testing::WithParamInterface<RowCase> {};

TEST_P(InspRowTable, ShownAndTypedBack)
{
    const RowCase& c = GetParam();
    form->ClearProperties();
    // This row takes index 0, so the tested property is row 1 and its text gets into the edit box
    // only through the Down key.
    form->AddProperty(QStringLiteral("Name"), QStringLiteral("Memo1"), {}, {}, {}, frptString);
    form->AddProperty(QStringLiteral("Prop"), c.value, {}, c.values, c.names, c.flags);
    form->RefreshProperties();
    QTest::keyClick(form->Edit1, Qt::Key_Down);
    ASSERT_EQ(form->RowIndex(), 1);
    EXPECT_EQ(form->Edit1->text(), c.shown) << c.what;
    TypeAndEnter(c.typed);
    // Exactly one commit, for row 1: leaving the unchanged Name row must not count as one.
    EXPECT_EQ(modified, QList<int>{1}) << c.what;
    const QVariant v = form->GetPropertyValue(1);
    // QVariant compares numbers across types, so 1 and true would pass as equal. The type check
    // proves that a boolean row turns its input into a real bool, even where it started from the
    // integer 1.
    EXPECT_EQ(v.typeId(), c.given.typeId()) << c.what;
    EXPECT_EQ(v, c.given) << c.what;
}

// Colours keep blue in the high byte and red in the low one, so clred gives 0x000000FF and $FF8040
// means blue FF, green 80, red 40. Floats are shown with a comma and two decimals, 3.14159 as
// 3,14, but accept a point or a comma when typed. Empty text in a boolean row means false. An
// enumeration with values gives back the number, 1 for Right; one with names alone gives back the
// name.
INSTANTIATE_TEST_SUITE_P(
    Rows, InspRowTable,
    testing::Values(
        RowCase{"colour", frptColor, 0x00FF8040, QStringLiteral("$FF8040"), QStringLiteral("clred"), 0x000000FF},
        RowCase{"system colour", frptColor, static_cast<int>(0x80000005u), QStringLiteral("clWindow"),
                QStringLiteral("$80FF00"), 0x80FF00},
        RowCase{"float", frptFloat, 3.14159, QStringLiteral("3,14"), QStringLiteral("2.5"), 2.5},
        RowCase{"float mm", frptFloat, 555.56, QStringLiteral("555,56"), QStringLiteral("1,25"), 1.25},
        RowCase{"boolean yes", frptBoolean, true, QStringLiteral("True"), QStringLiteral("yes"), true},
        RowCase{"boolean 0", frptBoolean, false, QStringLiteral("False"), QStringLiteral("0"), false},
        RowCase{"boolean empty", frptBoolean, 1, QStringLiteral("True"), QString(), false},
        RowCase{"enumeration with values", frptEnum, 2, QStringLiteral("Center"), QStringLiteral("Right"), 1,
                kInspAlign, kInspAlignValues},
        RowCase{"enumeration of names", frptEnum, QStringLiteral("Left"), QStringLiteral("Left"),
                QStringLiteral("Center"), QStringLiteral("Center"), kInspAlign}),
    DsgTests::CaseName<RowCase>);

// The designer is told about row 0, yet the emptied name is not stored, and the edit box goes back
// to the old text. An empty boolean, by contrast, is accepted as false.
TEST_F(InspFormTest, AnEmptyNameIsKeptWhileTheDesignerIsTold)
{
    form->ClearProperties();
    form->AddProperty(QStringLiteral("Name"), QStringLiteral("Memo1"), {}, {}, {}, frptString);
    form->RefreshProperties();
    TypeAndEnter(QString());
    EXPECT_EQ(modified, QList<int>{0});
    EXPECT_EQ(form->Rows().Prop(0).ValueText, QStringLiteral("Memo1"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Memo1"));
}

// The list shows at most eight rows, so both counts give the same height. Only the ninth item
// needs room for a scroll bar.
TEST_F(InspFormTest, DropDownsOfEightAndNineItems)
{
    for (int count : {8, 9}) {
        QStringList names;
        // The ninth item repeats the text of the first, so no new text width appears when the
        // count goes from eight to nine.
        for (int i = 0; i < count; ++i)
            names.append(QStringLiteral("A rather long enumeration name, number %1 of the list").arg(i % 8));
        form->ClearProperties();
        // The row holds the third name, which is why the list has to open with its row 2 current.
        form->AddProperty(QStringLiteral("Kind"), names.at(2), {}, {}, names, frptEnum);
        form->RefreshProperties();
        ASSERT_TRUE(form->ComboPanel->isVisible());
        QTest::mouseClick(form->ComboBtn, Qt::LeftButton);
        TfrPopupListBox* popup = form->PopupList();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->height(), 8 * popup->ItemHeight() + 2) << count;
        const int textWidth = QFontMetrics(popup->ListBox1()->font()).horizontalAdvance(names.first());
        // A text 300 pixels wide gives a list of 308 for eight items and of 324 for nine.
        EXPECT_EQ(popup->width(), textWidth + 8 + (count == 9 ? 16 : 0)) << count;
        EXPECT_EQ(popup->ListBox1()->currentRow(), 2);
        QTest::mouseClick(form->ComboBtn, Qt::LeftButton);  // a second click closes it
        EXPECT_FALSE(popup->isVisible());
    }
}

// The texts of a boolean are short, so the width comes from the value column and not from the
// longest item.
TEST_F(InspFormTest, NarrowDropDownTakesTheValueColumnAndAClickCommits)
{
    form->ClearProperties();
    form->AddProperty(QStringLiteral("Visible"), true, {}, {}, {}, frptBoolean);
    form->RefreshProperties();
    QTest::mouseClick(form->ComboBtn, Qt::LeftButton);
    TfrPopupListBox* popup = form->PopupList();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->ListBox1()->count(), 2);
    // With a paint width of 220 and the split at 100 the list is 121 pixels wide.
    EXPECT_EQ(popup->width(), form->PaintWidth() - form->SplitPos() + 1);
    EXPECT_EQ(popup->x(), form->PaintBox1->mapToGlobal(QPoint(form->SplitPos() + 1, 0)).x());
    EXPECT_EQ(popup->height(), 2 * popup->ItemHeight() + 2);
    QListWidget* list = popup->ListBox1();
    // An item view gets its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates. Item 0 is False, so one click turns the value from true to false and commits it
    // without Enter.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(modified, QList<int>{0});
    EXPECT_EQ(form->GetPropertyValue(0), QVariant(false));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("False"));
}

// A double click moves to the value after the current one and commits at once, so each step adds
// one entry to modified. Row 0 is stepped once, row 1 once and row 2 three times, which makes
// five.
TEST_F(InspFormTest, DoubleClickStepsAndWraps)
{
    form->ClearProperties();
    form->AddProperty(QStringLiteral("Visible"), false, {}, {}, {}, frptBoolean);
    form->AddProperty(QStringLiteral("Align"), 2, {}, kInspAlignValues, kInspAlign, frptEnum);
    form->AddProperty(QStringLiteral("Style"), QStringLiteral("Right"), {}, {}, kInspAlign, frptEnum);
    form->AddProperty(QStringLiteral("Memo"), QStringLiteral("x"), {}, {}, {}, frptString);
    form->RefreshProperties();
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("True"));
    EXPECT_EQ(form->GetPropertyValue(0), QVariant(true));
    form->SelectRow(1);
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);  // the last value wraps to the first
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Left"));
    EXPECT_EQ(form->GetPropertyValue(1), QVariant(0));
    // This row has names but no values, and its cycle has one more stop: Right, Center, empty,
    // Left. Row 1, with values, goes from Center straight to Left.
    form->SelectRow(2);
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Center"));
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);  // names alone pass through the empty text
    EXPECT_EQ(form->Edit1->text(), QString());
    EXPECT_EQ(form->GetPropertyValue(2), QVariant(QString()));
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Left"));
    EXPECT_EQ(modified, (QList<int>{0, 1, 2, 2, 2}));
    form->SelectRow(3);
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);  // plain text: no step
    EXPECT_EQ(modified.size(), 5);
}

TEST_F(InspFormTest, DoubleClickOnAColourRowRunsTheColourDialog)
{
    TestSupport::ModalRunRecorder runs;
    form->ClearProperties();
    form->AddProperty(QStringLiteral("Color"), static_cast<int>(clRed), {}, {}, {}, frptColor);
    form->RefreshProperties();
    QColor shownWith;
    // The driver acts for the user: it notes the colour the dialog opened with, picks another and
    // returns 1 for OK. It is queued before the double click because the dialog runs inside that
    // click.
    runs.Drive([&](QObject* window) {
        auto* dialog = qobject_cast<QColorDialog*>(window);
        EXPECT_NE(dialog, nullptr);
        shownWith = dialog->currentColor();
        dialog->setCurrentColor(QColor(0x40, 0x80, 0xFF));
        return 1;
    });
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);
    EXPECT_EQ(shownWith, QColor(255, 0, 0));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("$FF8040"));
    EXPECT_EQ(modified, QList<int>{0});
    // The chosen colour is already committed. A modified flag left set would make the next Enter
    // or row change commit it again.
    EXPECT_FALSE(form->Edit1->isModified());
    runs.Answer(2);
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);  // cancelled: nothing changes
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("$FF8040"));
    EXPECT_EQ(modified.size(), 1);
}

TEST_F(InspFormTest, RefillAfterACommitFallsBackToRowZeroOrKeepsTheRow)
{
    Fill({"Alpha", "Beta", "Gamma"});
    form->SelectRow(2);
    // The refill happens inside the commit of row 2 and leaves two rows, so the committed row no
    // longer exists when the callback returns. The selection must then go to row 0 and not past
    // the end.
    onModified = [this](int) { Fill({"Alpha", "Beta"}); };
    TypeAndEnter(QStringLiteral("x"));
    EXPECT_EQ(modified, QList<int>{2});
    EXPECT_EQ(form->RowIndex(), 0);
    EXPECT_EQ(form->LastRowName(), QStringLiteral("Alpha"));

    Fill({"Alpha", "Beta", "Gamma"});
    form->SelectRow(1);
    // Here the refill brings the same three names, so Beta stays selected although its row was
    // cleared and built again in between.
    onModified = [this](int) { Fill({"Alpha", "Beta", "Gamma"}); };
    TypeAndEnter(QStringLiteral("y"));
    EXPECT_EQ(form->RowIndex(), 1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("beta"));  // the designer's refill shows its value

    onModified = nullptr;
    Fill({"Gamma", "Beta"});  // a refill without a commit finds the property by name
    EXPECT_EQ(form->RowIndex(), 1);
    // No row is called Beta now, so the search by name fails and row 0 is taken.
    Fill({"Delta"});
    EXPECT_EQ(form->RowIndex(), 0);
}

// A value goes into the template, which holds Windows-1252 text only: what it cannot hold is refused where it is
// typed or pasted, with the grading windows' message, and the row takes only what the edit showed.
TEST_F(InspFormTest, CharactersTheTemplateCannotHoldAreRefusedInTheEditBox)
{
    TestSupport::MessageBoxRecorder boxes;
    Fill({"Name"});
    form->SelectRow(0);
    QApplication::clipboard()->setText(QStringLiteral("→x"));
    form->Edit1->selectAll();
    QTest::keyClick(form->Edit1, Qt::Key_Delete);
    // Typed characters are judged one by one: the ō is dropped, while the euro sign stays because
    // Windows-1252 has a code for it.
    DsgTests::Type(form->Edit1, QStringLiteral("Vōto €"));
    // A paste is refused as a whole. The clipboard holds →x, and the harmless x does not arrive
    // either.
    QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Vto €"));
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(modified, QList<int>{0});
    EXPECT_EQ(form->GetPropertyValue(0).toString(), QStringLiteral("Vto €"));
    // The message waits for the event loop, which lets both refusals, the typed ō and the pasted
    // arrow, share one box in the order they occurred.
    QApplication::processEvents();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, CharRefusal::Text(QStringLiteral("ō→")));
}

TEST_F(InspFormTest, FailingDesignerShowsOneMessageAndKeepsTheInspectorUsable)
{
    TestSupport::MessageBoxRecorder boxes;
    Fill({"Alpha", "Beta"});
    // The exception leaves the designer's callback in the middle of a key event. Qt does not
    // support exceptions passing through its event handling, so the inspector has to catch it and
    // show its text.
    onModified = [](int) { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); };
    TypeAndEnter(QStringLiteral("x"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("'x' is not a valid integer value"));
    // Moving on still works afterwards: the broken commit must not hold the selection on row 0.
    QTest::keyClick(form->Edit1, Qt::Key_Down);
    EXPECT_EQ(form->RowIndex(), 1);
}

TEST_F(InspFormTest, UpDownEscapeAndEnterInTheEditBox)
{
    Fill({"Alpha", "Beta", "Gamma"});
    QTest::keyClick(form->Edit1, Qt::Key_Up);  // no row above
    EXPECT_EQ(form->RowIndex(), 0);
    QTest::keyClick(form->Edit1, Qt::Key_Down);
    QTest::keyClick(form->Edit1, Qt::Key_Down);
    QTest::keyClick(form->Edit1, Qt::Key_Down);  // no row below
    EXPECT_EQ(form->RowIndex(), 2);
    QTest::keyClicks(form->Edit1, QStringLiteral("zz"));
    // Escape puts the stored value back and clears the modified flag, and that cleared flag is
    // what keeps the following Enter from committing.
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("gamma"));
    EXPECT_FALSE(form->Edit1->isModified());
    QTest::keyClick(form->Edit1, Qt::Key_Return);  // nothing changed: nothing committed
    EXPECT_TRUE(modified.isEmpty());
    EXPECT_EQ(form->Edit1->selectedText(), QStringLiteral("gamma"));
    // The Enter before has selected the whole text, so typing replaces it and the row becomes new,
    // not gammanew.
    QTest::keyClicks(form->Edit1, QStringLiteral("new"));
    QTest::keyClick(form->Edit1, Qt::Key_Up);  // leaving a changed row commits it
    EXPECT_EQ(modified, QList<int>{2});
    EXPECT_EQ(form->Rows().Prop(2).ValueText, QStringLiteral("new"));
    EXPECT_EQ(form->RowIndex(), 1);
}

TEST_F(InspFormTest, EditorButtonAndEnterOpenTheEditorWithTheInspectedObject)
{
    InspMemoObject memo;
    // A pointer that is neither null nor the memo and is never dereferenced. The later comparison
    // thus fails both when the editor is not called and when it is called with null.
    TfrObject* got = reinterpret_cast<TfrObject*>(1);
    int calls = 0;
    form->InspectedObject = &memo;
    form->ClearProperties();
    form->AddProperty(QStringLiteral("Memo"), QStringLiteral("(Memo)"),
                      [&](TfrObject* o) {
                          got = o;
                          ++calls;
                      },
                      {}, {}, frptEditor);
    form->RefreshProperties();
    EXPECT_TRUE(form->EditPanel->isVisible());
    EXPECT_FALSE(form->ComboPanel->isVisible());
    EXPECT_TRUE(form->Edit1->isReadOnly());
    // The button, Enter and a double click each call the editor function once, which makes three
    // calls. Opening an editor is not itself a change, so modified stays empty.
    QTest::mouseClick(form->EditBtn, Qt::LeftButton);
    EXPECT_EQ(got, &memo);
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(modified.isEmpty());
    // QRect::right is the last column inside the rectangle. With a paint width of 200 the edit
    // ends at column 184 and leaves the rest to the button panel.
    EXPECT_EQ(form->Edit1->geometry().right(), form->PaintWidth() - 14 - 1 - 1);
}

TEST_F(InspFormTest, TheSplitterMovesTheValueColumn)
{
    Fill({"Alpha", "Beta"});
    const int split = form->SplitPos();
    // The point lies on the split line but in the second row, so a press mistaken for a row click
    // would show up as row 1.
    const QPoint at(split, form->RowHeight() + 3);
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, at);
    // A move event has no button of its own, hence NoButton. The held left button in the next
    // argument is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, at.y()), form->PaintBox1->mapToGlobal(QPointF(100, at.y())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->PaintBox1, &move);
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(100, at.y()));
    EXPECT_EQ(form->SplitPos(), 100);
    // The edit starts two pixels right of the split, at 102 for a split at 100.
    EXPECT_EQ(form->Edit1->x(), 102);
    EXPECT_EQ(form->RowIndex(), 0);  // the splitter is no row click
    // A click away from the split selects the row under it.
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(20, form->RowHeight() + 3));
    EXPECT_EQ(form->RowIndex(), 1);
}

TEST_F(InspFormTest, NothingShownOrEditableWhileHidden)
{
    Fill({"Alpha", "Beta"});
    form->AddProperty(QStringLiteral("Visible"), true, {}, {}, {}, frptBoolean);
    form->RefreshProperties();
    form->SetPropertiesHidden(true);
    EXPECT_FALSE(form->Edit1->isVisible());
    EXPECT_FALSE(form->ComboPanel->isVisible());
    EXPECT_EQ(form->CB1->currentIndex(), -1);
    EXPECT_EQ(form->CB1->ClosedText(), QString());
    // Neither text set from code nor a click on a row may commit anything while the properties are
    // hidden.
    form->SetRowText(QStringLiteral("changed"));
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(20, form->RowHeight() + 3));
    EXPECT_TRUE(modified.isEmpty());
    const QRgb face = ColorToQColor(clBtnFace).rgb();
    // Every third pixel down the name column must have the plain face colour. ASSERT stops at the
    // first wrong one and so avoids a failure for each.
    for (int y = 0; y < form->PaintBox1->height(); y += 3)
        ASSERT_EQ(GridPixel(10, y), face) << y;
    form->SetPropertiesHidden(false);
    EXPECT_TRUE(form->Edit1->isVisible());
}

// With no row at all there is nothing to select, so the refresh has to hide the edit and both
// button panels and let the grid shrink to nothing.
TEST_F(InspFormTest, AnEmptyInspectorShowsOnlyTheBackground)
{
    form->ClearProperties();
    form->RefreshProperties();
    EXPECT_FALSE(form->Edit1->isVisible());
    EXPECT_FALSE(form->EditPanel->isVisible());
    EXPECT_FALSE(form->ComboPanel->isVisible());
    EXPECT_EQ(form->PaintBox1->height(), 0);
}

TEST_F(InspFormTest, RowsPaintNamesValuesAndTheSplitLines)
{
    Fill({"Alpha", "Beta"});
    const int split = form->SplitPos();
    const int rh = form->RowHeight();
    // The split is two columns wide in an unselected row, shadow and then highlight, with the face
    // colour after it. In the selected row the value cell itself has the highlight colour.
    EXPECT_EQ(GridPixel(split - 1, rh + 2), ColorToQColor(clBtnShadow).rgb());   // unselected row 1
    EXPECT_EQ(GridPixel(split, rh + 2), ColorToQColor(clBtnHighlight).rgb());
    EXPECT_EQ(GridPixel(split + 1, rh + 2), ColorToQColor(clBtnFace).rgb());
    EXPECT_EQ(GridPixel(split + 1, 2), ColorToQColor(clBtnHighlight).rgb());     // selected row 0
    EXPECT_EQ(GridPixel(0, 2), qRgb(0, 0, 0));
    EXPECT_EQ(form->DisplayName(0), QStringLiteral("Alpha"));
    // The translation is stored under the property's name but used only while frLocalizedPropNames
    // is set.
    form->LocalizedNames().SetVariable(QStringLiteral("Alpha"), QStringLiteral("Primo"));
    EXPECT_EQ(form->DisplayName(0), QStringLiteral("Alpha"));  // the option is off
    frLocalizedPropNames = true;
    EXPECT_EQ(form->DisplayName(0), QStringLiteral("Primo"));
    // The option is global and would otherwise stay on for the tests that follow in the same
    // process.
    frLocalizedPropNames = false;
}

TEST_F(InspFormTest, TheObjectListShowsTheInspectedNameAndClass)
{
    InspMemoObject memo;
    QStringList chosen;
    // The names are given out of order on purpose of the check below: after sorting, Memo1 is at 0
    // and Page1 at 2.
    form->OnFillObjectList = [](QStringList& items) {
        items << QStringLiteral("Memo2") << QStringLiteral("Memo1") << QStringLiteral("Page1");
    };
    form->OnObjectSelected = [&](const QString& name) { chosen.append(name); };
    form->InspectedObject = &memo;
    form->InspectedName = QStringLiteral("Memo1");
    Fill({"Name"});
    EXPECT_EQ(form->CB1->count(), 3);
    EXPECT_EQ(form->CB1->itemText(0), QStringLiteral("Memo1"));  // sorted
    EXPECT_EQ(form->CB1->ClosedText(), QStringLiteral("Memo1: TfrMemoView"));
    // The closed text follows the object at once, without a refill. A null object leaves the part
    // after the colon empty.
    form->InspectedObject = nullptr;
    EXPECT_EQ(form->CB1->ClosedText(), QStringLiteral("Memo1: "));
    form->CB1->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit form->CB1->activated(2);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Page1")});
}

TEST_F(InspFormTest, DoubleClickOnTheCaptionCollapsesAndExpands)
{
    int heightChanges = 0;
    form->OnHeightChanged = [&] { ++heightChanges; };
    Fill({"Alpha"});
    const int expanded = form->ExpandedHeight();
    // The extra 40 pixels make the window's current height differ from the expanded height, so the
    // later check shows which of the two is restored.
    form->resize(form->width(), expanded + 40);
    QTest::mouseDClick(form->Caption, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(form->ClientHeight(), 0);
    EXPECT_TRUE(form->Collapsed());
    EXPECT_FALSE(form->CB1->isVisible());
    EXPECT_EQ(heightChanges, 1);
    QTest::mouseDClick(form->Caption, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(form->height(), expanded);  // the height the window had when created
    EXPECT_TRUE(form->CB1->isVisible());
    EXPECT_FALSE(form->Edit1->isModified());
    EXPECT_EQ(heightChanges, 2);
    QTest::mouseDClick(form->Caption, Qt::LeftButton, {}, QPoint(10, 5));
    // ShowExpanded reports its height change as a double click does: the third click collapses for
    // count 3, and this call makes it 4.
    form->ShowExpanded();
    EXPECT_FALSE(form->Collapsed());
    EXPECT_EQ(heightChanges, 4);
}

TEST_F(InspFormTest, DraggingTheCaptionMovesTheWindow)
{
    const QPoint start = form->pos();
    QTest::mousePress(form->Caption, Qt::LeftButton, {}, QPoint(10, 5));
    // Positions are relative to the caption. From the grab point 10,5 to 40,25 the pointer moves
    // by 30,20, and the window must move by that difference rather than jump to the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 25), form->Caption->mapToGlobal(QPointF(40, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Caption, &move);
    QTest::mouseRelease(form->Caption, Qt::LeftButton, {}, QPoint(40, 25));
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));
}

// Runs only the engine. Each test builds its selector on the stack, so the selector is gone before
// TearDown stops the engine.
class ColorSelectorTest : public testing::Test {
protected:
    void SetUp() override { frEngineStart(); }
    void TearDown() override { frEngineStop(); }
};

TEST_F(ColorSelectorTest, MarkColorPressesTheButtonOrShowsTheColourOnOther)
{
    QWidget owner;
    // Declared after its parent so that it is destroyed first. A QWidget deletes its remaining
    // children, which must not happen to an object on the stack.
    TColorSelector selector(&owner);
    EXPECT_EQ(selector.size(), QSize(96, 132));
    EXPECT_EQ(selector.Button(16)->Caption(), QStringLiteral("Trasparente"));
    EXPECT_EQ(selector.Button(17)->Caption(), QStringLiteral("Altro..."));
    selector.MarkColor(clRed);
    EXPECT_TRUE(selector.Button(10)->Down());
    EXPECT_TRUE(selector.Button(17)->Glyph().isNull());
    // With no matching button every one from 0 to 16 must be up, and the colour appears instead as
    // a small bordered swatch on button 17.
    selector.MarkColor(clBtnFace);  // outside the grid
    for (int i = 0; i <= 16; ++i)
        EXPECT_FALSE(selector.Button(i)->Down()) << i;
    const QImage glyph = selector.Button(17)->Glyph();
    ASSERT_EQ(glyph.size(), QSize(12, 13));
    EXPECT_EQ(glyph.pixelColor(5, 5), ColorToQColor(clBtnFace));
    EXPECT_EQ(glyph.pixelColor(0, 0), ColorToQColor(clBtnShadow));
    // Going back to a colour that has a button must also remove the swatch.
    selector.MarkColor(clNone);
    EXPECT_TRUE(selector.Button(16)->Down());
    EXPECT_TRUE(selector.Button(17)->Glyph().isNull());
}

TEST_F(ColorSelectorTest, ClicksSelectAColourNoneOrTheDialogs)
{
    QWidget owner;
    owner.resize(200, 200);
    owner.show();
    TColorSelector selector(&owner);
    QList<TColor> selected;
    selector.OnColorSelected = [&](TColorSelector* s) { selected.append(s->SelectedColor); };
    // Each click on a choice closes the selector, so it has to be shown again before the next one.
    selector.show();
    QTest::mouseClick(selector.Button(13), Qt::LeftButton);
    EXPECT_FALSE(selector.isVisible());
    selector.show();
    QTest::mouseClick(selector.Button(16), Qt::LeftButton);
    TestSupport::ModalRunRecorder runs;
    runs.Answer(2);
    selector.show();
    QTest::mouseClick(selector.Button(17), Qt::LeftButton);  // cancelled: nothing selected
    EXPECT_FALSE(selector.isVisible());
    runs.Drive([](QObject* window) {
        qobject_cast<QColorDialog*>(window)->setCurrentColor(QColor(1, 2, 3));
        return 1;
    });
    selector.show();
    QTest::mouseClick(selector.Button(17), Qt::LeftButton);
    // Four clicks give three entries, because the cancelled dialog closes the selector without
    // calling OnColorSelected.
    EXPECT_EQ(selected, (QList<TColor>{clBlue, clNone, RGBColor(1, 2, 3)}));
}

}  // namespace

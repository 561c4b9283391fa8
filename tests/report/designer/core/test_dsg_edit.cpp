// The designer's editing commands without windows: undo and redo checked against the page's records byte for
// byte, the clipboard, order, alignment, grid, moves by key, tool-bar attributes and pages.
#include "report/designer/core/FR_DsgEdit.h"

#include "platform/Variant.h"

#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "tests/report/designer/DsgTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// A report with one page, a document showing that page and an editor working on the document.
// Restrictions, clipboard, last attributes and active report are global, so SetUp puts them into a
// known state and TearDown leaves no pointer to the dead report behind.
class DsgEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frLastAttributes.Reset();
        frDesignerRestrictions = 0;
        frDsgClipboard().clear();
        report = std::make_unique<TfrReport>();
        page = report->Pages.Add();
        frActiveReport = report.get();
        doc.Report = report.get();
        doc.SetPage(page);
        // Align centres on this surface, so the expected values of the alignment cases depend on
        // 700 by 1000.
        doc.SurfaceWidth = 700;
        doc.SurfaceHeight = 1000;
        // The grid step of 8 is behind the expected numbers in the paste and grid tests.
        doc.GridSize = 8;
        editor.OnModified = [this] { ++modified; };
        // The editor gets a pointer to the flag, so a test can switch recording off later simply
        // by setting the member.
        editor.DisableUndo = &disableUndo;
        // The document does not record steps itself. Mouse drags reach the undo buffer through
        // this callback, while the editor's own commands record directly.
        doc.OnRecordUndo = [this](int kind) { editor.RecordUndo(kind); };
    }
    void TearDown() override
    {
        frDesignerRestrictions = 0;
        frDsgClipboard().clear();
        // Cleared before the report is destroyed, so the global never points at a deleted object.
        frActiveReport = nullptr;
        report.reset();
        frEngineStop();
    }
    // Puts an object on the page directly, past the editor, so building a scene leaves the undo
    // buffer empty. The name is made last, when the object is already on its page. Without a page
    // argument it goes on the fixture's page.
    TfrView* Add(int type, int x, int y, int w, int h, TfrPage* on = nullptr)
    {
        TfrPage* target = on ? on : page;
        TfrView* v = frCreateObjectByType(type, QString());
        v->Left = x;
        v->Top = y;
        v->Width = w;
        v->Height = h;
        v->ParentPage = target;
        target->Add(v);
        v->CreateUniqueName();
        return v;
    }
    // The band spans the full surface width of 700. Its type is set after Add, so on return the
    // page holds a band that is ready for use.
    TfrBandView* AddBand(int type, int y, int h)
    {
        auto* band = static_cast<TfrBandView*>(Add(gtBand, 0, y, 700, h));
        band->SetBandType(type);
        return band;
    }
    // Replaces the selection, adding the objects in the order given; the first one matters to
    // commands that align to an anchor. The rectangle around the selection is brought up to date
    // once, after the last object.
    void Select(std::initializer_list<TfrView*> views)
    {
        doc.UnselectAll();
        for (TfrView* v : views)
            doc.SelectObject(v, true);
        doc.UpdateSelectionRect();
    }
    // The page's objects in their stored form. Comparing these bytes catches differences in order,
    // name or attributes that a check of single members would miss.
    QByteArray Bytes() const { return frDsgPageRecords(*page); }
    static QRect Geometry(const TfrView* v) { return QRect(v->Left, v->Top, v->Width, v->Height); }
    QStringList Names() const
    {
        QStringList out;
        for (const TfrView* v : page->Objects())
            out << v->Name;
        return out;
    }

    std::unique_ptr<TfrReport> report;
    TfrPage* page = nullptr;
    TfrDesignDocument doc;
    // Declared after doc because it is built on a reference to it; members are created in this
    // order and destroyed in reverse.
    TfrDesignEditor editor{doc};
    bool disableUndo = false;
    int modified = 0;
};

// ---- undo and redo ---------------------------------------------------------------------------------------------

struct UndoCase {
    const char* what;
    // Gets the editor and the objects made by the test, so a case may either use the prepared
    // selection or choose its own object.
    std::function<void(TfrDesignEditor&, QList<TfrView*>&)> change;
    // Test output then shows the case's name instead of the raw bytes of the struct.
    friend void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.what; }
};

class DsgUndoKinds : public DsgEditTest, public testing::WithParamInterface<UndoCase> {};

// Runs one command on a mixed page and compares the stored bytes before and after it with those
// that undo and redo produce.
TEST_P(DsgUndoKinds, UndoGivesTheBytesBeforeAndRedoTheBytesAfter)
{
    TfrBandView* band = AddBand(frbtMasterData, 100, 60);
    QList<TfrView*> objects{band, Add(gtMemo, 16, 110, 96, 20), Add(gtMemo, 200, 120, 50, 20),
                            Add(gtLine, 300, 100, 0, 40), Add(gtPicture, 400, 300, 36, 36)};
    static_cast<TfrMemoView*>(objects[1])->Memo = QStringList{QStringLiteral("Voto")};
    // The clipboard is filled directly with a text and the picture, so the paste case has
    // something to insert without an earlier copy.
    frDsgClipboard() = {frDsgObjectRecord(*objects[2]), frDsgObjectRecord(*objects[4])};
    Select({objects[1], objects[2]});
    const QByteArray before = Bytes();
    GetParam().change(editor, objects);
    const QByteArray after = Bytes();
    // Without this a command that did nothing would pass the undo check below for the wrong
    // reason.
    ASSERT_NE(before, after);
    ASSERT_TRUE(editor.CanUndo());
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(Bytes(), before);
    // The buffer is empty after one undo, so the command made exactly one step although two
    // objects are selected.
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_TRUE(editor.Redo());
    EXPECT_EQ(Bytes(), after);
    // And back once more: the inverse steps are as exact as the first.
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(Bytes(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DsgUndoKinds,
    testing::Values(
        UndoCase{"ctrl arrow move", [](TfrDesignEditor& e, auto&) { e.MoveSelection(1, 0, false); }},
        UndoCase{"shift arrow resize", [](TfrDesignEditor& e, auto&) { e.MoveSelection(0, 1, true); }},
        UndoCase{"fit to grid", [](TfrDesignEditor& e, auto&) { e.FitToGrid(); }},
        UndoCase{"align tops", [](TfrDesignEditor& e, auto&) { e.Align(6); }},
        UndoCase{"align centre horizontally", [](TfrDesignEditor& e, auto&) { e.Align(3); }},
        UndoCase{"bring to front", [](TfrDesignEditor& e, auto& o) {
                     // Object 1 has others in front of it, so bringing it alone to the front is
                     // sure to change the order.
                     e.Document().UnselectAll();
                     e.Document().SelectObject(o[1], true);
                     e.BringToFront();
                 }},
        UndoCase{"send to back", [](TfrDesignEditor& e, auto& o) {
                     // The picture was added last and is frontmost, so sending it back changes the
                     // order.
                     e.Document().UnselectAll();
                     e.Document().SelectObject(o[4], true);
                     e.SendToBack();
                 }},
        UndoCase{"delete", [](TfrDesignEditor& e, auto&) { e.DeleteSelected(); }},
        UndoCase{"cut", [](TfrDesignEditor& e, auto&) { e.Cut(); }},
        UndoCase{"paste", [](TfrDesignEditor& e, auto&) { e.Paste(); }},
        UndoCase{"frame attribute", [](TfrDesignEditor& e, auto&) { e.ApplyAttribute(20, {}); }},
        UndoCase{"font size attribute",
                 [](TfrDesignEditor& e, auto&) { e.ApplyAttribute(8, {false, clNone, QStringLiteral("14")}); }},
        UndoCase{"insertion recorded after it", [](TfrDesignEditor& e, auto&) {
                     // Insertion is the one kind recorded after the change: the object is put on
                     // the page, named and made the selection, and only then is the step recorded.
                     TfrPage* p = e.Document().Page();
                     TfrView* v = frCreateObjectByType(gtMemo, QString());
                     v->ParentPage = p;
                     p->Add(v);
                     v->CreateUniqueName();
                     e.Document().UnselectAll();
                     e.Document().SelectObject(v, true);
                     e.RecordUndo(frukInsert);
                 }}),
    DsgTests::CaseName<UndoCase>);

// Drags with the mouse, each after an earlier step: undo gives back the page before the drag and then the one
// before the earlier step, byte for byte; redo gives both back again.
struct DragCase {
    const char* what;
    std::vector<int> selected;  // indices into the fixture's objects: 0 the band, 1-4 its texts, 5 a text below it
    // Points in page coordinates: where the button goes down and where it is released.
    QPoint from, to;
    int modifiers = 0;
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.what; }
};

class DsgDragUndo : public DsgEditTest, public testing::WithParamInterface<DragCase> {};

// Each drag follows an ordinary move, so two steps lie in the buffer. Walking back and forth over
// both shows that the drag's step neither swallows nor disturbs its neighbour.
TEST_P(DsgDragUndo, UndoGivesThePagesBackStepByStep)
{
    const DragCase& c = GetParam();
    // With the grid off an object follows the pointer exactly: a drag from (60, 114) to (84, 138)
    // moves it by 24 both ways.
    doc.GridAlign = false;
    // Objects 1 to 4 lie within the header band, which covers 96 to 144, while object 5 at 300 is
    // well below it. Texts 2 and 3 touch at x = 216, which the split case needs.
    QList<TfrView*> objects{AddBand(frbtMasterHeader, 96, 48),   Add(gtMemo, 16, 104, 96, 20),
                            Add(gtMemo, 120, 104, 96, 20),        Add(gtMemo, 216, 104, 80, 20),
                            Add(gtMemo, 400, 110, 50, 20),        Add(gtMemo, 16, 300, 96, 20)};
    const QByteArray original = Bytes();
    Select({objects[5]});
    editor.MoveSelection(8, 0, false);  // the earlier step
    const QByteArray beforeDrag = Bytes();
    doc.UnselectAll();
    for (int i : c.selected)
        doc.SelectObject(objects[i], true);
    doc.UpdateSelectionRect();
    // The pointer first arrives without a button, as in real use, and only then is the button
    // pressed at the same spot.
    doc.MouseMove(c.from, 0, c.modifiers);
    doc.MouseDown(c.from, dbLeft, c.modifiers);
    doc.MouseMove(c.to, dbLeft, c.modifiers);
    doc.MouseUp(c.to, dbLeft, c.modifiers);
    const QByteArray afterDrag = Bytes();
    ASSERT_NE(afterDrag, beforeDrag) << "the drag changed nothing";
    // One step from the earlier move and one from the drag: a whole press, move and release counts
    // as a single step.
    ASSERT_EQ(editor.UndoBuffer.Count(), 2);
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(Bytes(), beforeDrag);
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(Bytes(), original);
    ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(Bytes(), beforeDrag);
    ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(Bytes(), afterDrag);
}

// The start points are worked out from the objects. Text 4 covers 400 to 450 by 110 to 130, so its
// handles lie on those numbers and the middles at 425 and 120. Texts 1 and 2 together reach from
// 16 to 216 and 104 to 124, which puts the corner of the common rectangle at (216, 124). The drag
// to (350, 90) goes beyond the top left corner and turns the rectangle over.
INSTANTIATE_TEST_SUITE_P(
    Drags, DsgDragUndo,
    testing::Values(DragCase{"text move", {1}, {60, 114}, {84, 138}},
                    DragCase{"band with its texts", {0}, {600, 120}, {600, 144}},
                    DragCase{"band alone with alt", {0}, {600, 120}, {600, 144}, dmAlt},
                    DragCase{"resize top left", {4}, {400, 110}, {424, 122}},
                    DragCase{"resize bottom right", {4}, {450, 130}, {474, 142}},
                    DragCase{"resize top right", {4}, {450, 110}, {474, 122}},
                    DragCase{"resize bottom left", {4}, {400, 130}, {424, 142}},
                    DragCase{"resize top middle", {4}, {425, 110}, {425, 122}},
                    DragCase{"resize bottom middle", {4}, {425, 130}, {425, 142}},
                    DragCase{"resize left middle", {4}, {400, 120}, {424, 120}},
                    DragCase{"resize right middle", {4}, {450, 120}, {474, 120}},
                    DragCase{"resize past the opposite corner", {4}, {450, 130}, {350, 90}},
                    DragCase{"multi selection move", {1, 5}, {60, 114}, {84, 150}},
                    DragCase{"multi selection resize", {1, 2}, {216, 124}, {240, 140}},
                    DragCase{"split of two touching texts", {2, 3}, {217, 114}, {229, 114}}),
    DsgTests::CaseName<DragCase>);

TEST_F(DsgEditTest, AHundredStepsAreKeptAndANewChangeEmptiesRedo)
{
    TfrView* v = Add(gtMemo, 0, 0, 96, 20);
    Select({v});
    // One move more than the buffer holds: the oldest step is dropped, so undoing all the others
    // takes Left from 101 back to 1 and not to 0.
    for (int i = 0; i < 101; ++i)
        editor.MoveSelection(1, 0, false);
    EXPECT_EQ(editor.UndoBuffer.Count(), 100);
    int undone = 0;
    while (editor.Undo())
        ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(v->Left, 1);  // the first move is beyond reach
    // Each undone step went over to the redo buffer, so none is lost on the way back.
    EXPECT_EQ(editor.RedoBuffer.Count(), 100);
    // One redo leaves 99 steps that could still be redone. The new move below must discard them,
    // since they no longer follow from the page's state.
    ASSERT_TRUE(editor.Redo());
    Select({page->Objects().first()});
    editor.MoveSelection(0, 1, false);
    EXPECT_FALSE(editor.CanRedo());
}

TEST_F(DsgEditTest, AStepOfAnotherPageWaitsUntilThatPageIsShown)
{
    TfrView* v = Add(gtMemo, 10, 10, 96, 20);
    TfrPage* second = report->Pages.Add();
    Select({v});
    editor.MoveSelection(5, 0, false);
    // A step belongs to the page it was made on. While another page is shown, undo reports false,
    // keeps the step in the buffer and leaves the first page alone.
    doc.SetPage(second);
    EXPECT_FALSE(editor.Undo());
    EXPECT_EQ(editor.UndoBuffer.Count(), 1);
    EXPECT_EQ(page->Objects().first()->Left, 15);
    doc.SetPage(page);
    // The same step works as soon as its page is shown again: Left goes from 15 back to 10.
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(page->Objects().first()->Left, 10);
}

TEST_F(DsgEditTest, DeletionRecordsOnlyWhatIsDeleted)
{
    TfrView* kept = Add(gtMemo, 10, 10, 96, 20);
    TfrView* gone = Add(gtMemo, 10, 40, 96, 20);
    kept->Restrictions = frrfDontDelete;
    Select({kept, gone});
    const QByteArray before = Bytes();
    // Returns how many objects were really deleted: of the two selected, the one marked
    // frrfDontDelete stays.
    EXPECT_EQ(editor.DeleteSelected(), 1);
    ASSERT_EQ(editor.UndoBuffer.Count(), 1);
    // Were the kept object recorded as well, undo would put a second copy of it on the page.
    EXPECT_EQ(editor.UndoBuffer.Last().Entries.size(), 1);
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(Bytes(), before);  // no second object with the kept one's ID and name
    // Nothing deletable: no step at all, for delete as for cut (which still copies).
    Select({kept});
    EXPECT_EQ(editor.DeleteSelected(), 0);
    // Cut copies the whole selection first and then deletes what it may, so its result is 0 while
    // the clipboard holds one record.
    EXPECT_EQ(editor.Cut(), 0);
    EXPECT_EQ(editor.UndoBuffer.Count(), 0);
    EXPECT_EQ(frDsgClipboard().size(), 1);
    // This bit forbids deletion for the designer as a whole, so the object restored by the undo,
    // which has no restriction of its own, stays too.
    frDesignerRestrictions = drNoObjectDelete;
    Select({page->Objects().at(1)});
    EXPECT_EQ(editor.DeleteSelected(), 0);
    EXPECT_EQ(page->Objects().size(), 2);
}

TEST_F(DsgEditTest, StepsThatNoLongerMatchThePageAreDroppedOrFoundByID)
{
    TfrView* a = Add(gtMemo, 10, 10, 96, 20);
    TfrView* b = Add(gtMemo, 10, 40, 96, 20);
    Select({b});
    editor.MoveSelection(3, 0, false);
    // An object put in front of b without a step: the change still goes to b, found by its ID.
    TfrView* extra = frCreateObjectByType(gtMemo, QString());
    // Everything behind moves up one place. A step that went by position alone would now hit a
    // instead of b.
    page->Insert(0, extra);
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(b->Left, 10);
    EXPECT_EQ(a->Left, 10);
    EXPECT_EQ(extra->Left, 0);
    // The page emptied without a step (a page type change): the step is dropped, nothing applied.
    ASSERT_TRUE(editor.Redo());
    // The page no longer has the object that the step was made for.
    page->Clear();
    // Undo still returns true, because the step has been used up even though nothing was applied.
    // The buffer is empty afterwards, so the page is not blocked by a step that can no longer run.
    EXPECT_TRUE(editor.Undo());  // the redo's inverse: dropped
    EXPECT_TRUE(page->Objects().isEmpty());
    EXPECT_FALSE(editor.CanUndo());
    // Switching recording off empties both buffers at the next use.
    TfrView* c = Add(gtMemo, 0, 0, 10, 10);
    Select({c});
    editor.MoveSelection(1, 0, false);
    ASSERT_TRUE(editor.Undo());
    ASSERT_TRUE(editor.CanRedo());
    // The flag takes effect at the next call: Redo refuses and empties its buffer.
    disableUndo = true;
    EXPECT_FALSE(editor.Redo());
    EXPECT_FALSE(editor.CanRedo());
    // The move itself is still carried out; it is just not recorded.
    editor.MoveSelection(1, 0, false);
    EXPECT_FALSE(editor.CanUndo());
}

// ---- clipboard ---------------------------------------------------------------------------------------------------

class DsgSoloView : public TfrView {
public:
    DsgSoloView()
    {
        BaseName = QStringLiteral("Solo");
        Flags |= 0x2000;
    }
    // Must be the same text as the one the class is registered under, since objects of this kind
    // are created again by that name.
    QString ClassName() const override { return QStringLiteral("TfrDsgSoloView"); }
    void Draw(TCanvas&) override {}
};

TEST_F(DsgEditTest, PastePlacesFromTheSmallestCornerAndKeepsFreeNames)
{
    // The corner that paste goes by need not belong to one object. Here the smallest left, 100,
    // comes from a and the smallest top, 180, from b, which leaves offsets of (0, 20) for a and
    // (60, 0) for b.
    TfrView* a = Add(gtMemo, 100, 200, 96, 20);
    TfrView* b = Add(gtMemo, 160, 180, 96, 20);
    Select({a, b});
    editor.Copy();
    ASSERT_EQ(frDsgClipboard().size(), 2);
    // The origin is where the page begins relative to the window, so a scrolled page has negative
    // values. They are turned into page coordinates and rounded down to the grid of 8: 37 becomes
    // 32 and 100 becomes 96. Adding the offsets gives (32, 116) for a and (92, 96) for b.
    struct {
        const char* what;
        QPoint origin;
        QPoint a, b;
    } cases[] = {{"unscrolled", {0, 0}, {0, 20}, {60, 0}},
                 {"scrolled by whole steps", {-37, -100}, {32, 116}, {92, 96}}};
    for (const auto& c : cases) {
        ASSERT_EQ(editor.Paste(c.origin), 2) << c.what;
        // After a paste the new objects are the selection, in the order in which they were copied.
        const QList<TfrView*> pasted = doc.Selected();
        ASSERT_EQ(pasted.size(), 2) << c.what;
        EXPECT_EQ(QPoint(pasted[0]->Left, pasted[0]->Top), c.a) << c.what;
        EXPECT_EQ(QPoint(pasted[1]->Left, pasted[1]->Top), c.b) << c.what;
        EXPECT_NE(pasted[0]->Name, a->Name) << c.what;  // used: renamed
    }
    // Names free in the report are kept.
    const QString name = a->Name;
    // Deleting the originals frees their names but leaves the clipboard alone, so the same records
    // can be pasted a third time, now under the old names.
    Select({a, b});
    editor.DeleteSelected();
    ASSERT_EQ(editor.Paste(), 2);
    EXPECT_EQ(doc.Selected().first()->Name, name);
    // Two originals and four copies, less two deleted, plus two pasted again.
    EXPECT_EQ(page->Objects().size(), 6);
}

TEST_F(DsgEditTest, PasteOntoABandAndWhatEachPageHasOnce)
{
    // The factory finds add-in classes in this registry. Paste needs the entry as well, because it
    // builds new objects from records.
    frRegisterAddInObject(QStringLiteral("TfrDsgSoloView"), [] { return static_cast<TfrView*>(new DsgSoloView); },
                          QImage(), QString());
    TfrBandView* header = AddBand(frbtPageHeader, 20, 40);
    TfrBandView* data = AddBand(frbtMasterData, 100, 40);
    TfrView* solo = frCreateObjectByType(gtAddIn, QStringLiteral("TfrDsgSoloView"));
    solo->ParentPage = page;
    page->Add(solo);
    TfrView* text = Add(gtMemo, 50, 300, 96, 20);
    Select({header, data, solo, text});
    // Four records are copied, and the paste below accepts two of them: the data band and the
    // text.
    editor.Copy();
    // Onto the data band: the page header and the solo object are not pasted again, the data band is.
    Select({data});
    ASSERT_EQ(editor.Paste(), 2);
    QList<TfrView*> pasted = doc.Selected();
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(pasted[0]->ObjectType, gtBand);
    EXPECT_EQ(static_cast<TfrBandView*>(pasted[0])->BandType(), frbtMasterData);
    // With a band selected everything pasted starts at that band's top, 100, even the text that
    // was copied from 300.
    for (const TfrView* v : pasted)
        EXPECT_EQ(v->Top, data->Top);
    // The target loses its selection to the pasted objects.
    EXPECT_FALSE(data->Selected);
    // Bands stay at the back in their order.
    EXPECT_EQ(page->Objects().at(2), pasted[0]);
    // The registry is global and this fixture's TearDown does not clear it, so the entry is
    // removed here to keep it out of later tests.
    frUnregisterAddInObject(QStringLiteral("TfrDsgSoloView"));
}

// A dialog control whose component carries the object's name, as a data set's does.
class DsgQueryControl : public TfrNonVisualControl {
public:
    DsgQueryControl()
    {
        BaseName = QStringLiteral("Query");
        // The unique_ptr owns the component; Component is the base class's plain pointer to the
        // same object and must not outlive it.
        m_component = std::make_unique<QObject>();
        Component = m_component.get();
    }
    QString ClassName() const override { return QStringLiteral("TfrDsgQueryControl"); }

private:
    std::unique_ptr<QObject> m_component;
};

// The pasted control's component takes the control's name whether the name is kept (free on the page again, as
// after a cut) or replaced by a new one (still used).
TEST_F(DsgEditTest, PastedDialogControlNamesItsComponent)
{
    frRegisterAddInObject(QStringLiteral("TfrDsgQueryControl"), [] { return static_cast<TfrView*>(new DsgQueryControl); },
                          QImage(), QString());
    struct Case {
        const char* what;
        bool deleteOriginal;
    };
    // The first round leaves its objects on the page, so the second control starts with a name of
    // its own and is not mixed up with them.
    for (const Case c : {Case{"name used: renamed", false}, Case{"name free: kept", true}}) {
        TfrView* query = frCreateObjectByType(gtAddIn, QStringLiteral("TfrDsgQueryControl"));
        query->ParentPage = page;
        page->Add(query);
        query->CreateUniqueName();
        // Written through SetProperty although the value is the same, because this is the way the
        // name reaches the component.
        query->SetProperty(QStringLiteral("Name"), query->Name);
        // A copy, since the original object is no longer looked at once it has been deleted.
        const QString name = query->Name;
        auto* original = static_cast<TfrNonVisualControl*>(query);
        ASSERT_EQ(original->Component->objectName(), name) << c.what;
        Select({query});
        editor.Copy();
        if (c.deleteOriginal) {
            ASSERT_EQ(editor.DeleteSelected(), 1) << c.what;
        }
        ASSERT_EQ(editor.Paste(), 1) << c.what;
        // value(0) gives a null pointer for an empty selection, so the assertion below can report
        // it instead of the index failing.
        auto* pasted = static_cast<TfrNonVisualControl*>(doc.Selected().value(0));
        ASSERT_TRUE(pasted) << c.what;
        if (c.deleteOriginal) {
            EXPECT_EQ(pasted->Name, name) << c.what;
        } else {
            EXPECT_NE(pasted->Name, name) << c.what;
            // Renaming the copy must not touch the original's component; a component shared or
            // looked up wrongly would show here.
            EXPECT_EQ(original->Component->objectName(), name) << c.what;
        }
        EXPECT_EQ(pasted->Component->objectName(), pasted->Name) << c.what;
    }
    frUnregisterAddInObject(QStringLiteral("TfrDsgQueryControl"));
}

// ---- order -------------------------------------------------------------------------------------------------------

TEST_F(DsgEditTest, FrontAndBackKeepTheMovedOrderAndTheBandsOrder)
{
    TfrBandView* cross = AddBand(frbtCrossData, 0, 500);
    TfrBandView* data = AddBand(frbtMasterData, 100, 40);
    TfrBandView* overlay = AddBand(frbtPage, 0, 1000);
    // The bands were added in another order. Sorting puts the overlay first, the data band next
    // and the cross band last, which is the order both commands have to preserve.
    frSortBands(*page);
    TfrView* a = Add(gtMemo, 0, 0, 10, 10);
    TfrView* b = Add(gtMemo, 0, 0, 10, 10);
    TfrView* c = Add(gtMemo, 0, 0, 10, 10);
    TfrView* fixed = Add(gtMemo, 0, 0, 10, 10);
    fixed->Restrictions = frrfDontMove;
    Select({a, b, fixed});
    // Of the three selected, a and b go to the front in their order on the page. The one marked
    // frrfDontMove stays where it is, directly behind c.
    editor.BringToFront();
    EXPECT_EQ(page->Objects(), (QList<TfrView*>{overlay, data, cross, c, fixed, a, b}));
    // Selected with b first, yet a ends up in front of b in the list: the order on the page
    // counts, not the order of clicking.
    Select({b, a, cross});
    editor.SendToBack();
    // A text object sent back stays in front of every band; the cross band stays last among them.
    EXPECT_EQ(page->Objects(), (QList<TfrView*>{overlay, data, cross, a, b, c, fixed}));
    // Each command is one step, and undo restores the full order, including the objects that were
    // only passed over.
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(page->Objects(), (QList<TfrView*>{overlay, data, cross, c, fixed, a, b}));
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(page->Objects(), (QList<TfrView*>{overlay, data, cross, a, b, c, fixed}));
}

// ---- alignment and grid --------------------------------------------------------------------------------------------

struct AlignCase {
    const char* what;
    // The button's number as handed to Align; the cases cover 1 to 10.
    int button;
    QList<QRect> before;
    // Expected top left corners only, as aligning does not change sizes.
    QList<QPoint> after;
    friend void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.what; }
};

class DsgAlign : public DsgEditTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(DsgAlign, PaletteButtons)
{
    const AlignCase& c = GetParam();
    QList<TfrView*> views;
    for (const QRect& r : c.before)
        views << Add(gtMemo, r.x(), r.y(), r.width(), r.height());
    views.last()->Restrictions = frrfDontMove;  // the last one never moves but counts
    // Clicked first, the last one is the selection's anchor.
    doc.UnselectAll();
    // The loop below meets this object a second time, but it is already selected and so keeps its
    // place as the first.
    doc.SelectObject(views.last(), true);
    for (TfrView* v : views)
        doc.SelectObject(v, true);
    doc.UpdateSelectionRect();
    ASSERT_TRUE(editor.Align(c.button));
    for (int i = 0; i < views.size(); ++i)
        EXPECT_EQ(QPoint(views[i]->Left, views[i]->Top), c.after[i]) << i;
    // However many objects moved, one undo takes the whole alignment back.
    EXPECT_EQ(editor.UndoBuffer.Count(), 1);
}

// Halves are cut off: the anchor 31 wide at 70 has its centre at 85, so the text 41 wide goes to
// 85 - 20 = 65. Centring takes the group as one block: 10 to 130 is 120 wide, so it starts at (700
// - 120) / 2 = 290. Equal spacing divides the whole span by the gaps, 10030 / 4 = 2507, and adds
// this to the previous object's actual place: the fixed 50 is followed by 2557 and 5064.
INSTANTIATE_TEST_SUITE_P(
    Buttons, DsgAlign,
    testing::Values(
        AlignCase{"left sides", 1, {{10, 10, 50, 20}, {30, 50, 40, 20}, {70, 90, 30, 10}}, {{70, 10}, {70, 50}, {70, 90}}},
        AlignCase{"horizontal centres", 2, {{10, 10, 50, 20}, {30, 50, 41, 20}, {70, 90, 31, 10}},
                  {{60, 10}, {65, 50}, {70, 90}}},
        AlignCase{"centre horizontally", 3, {{10, 10, 50, 20}, {90, 50, 40, 20}, {100, 90, 30, 10}},
                  {{290, 10}, {370, 50}, {100, 90}}},
        // Sorted as numbers (-30, 50, 200, 999, 10000); the unmovable 50 keeps its place but is counted.
        AlignCase{"equal spacing by number", 4,
                  {{200, 0, 5, 5}, {-30, 0, 5, 5}, {10000, 0, 5, 5}, {999, 0, 5, 5}, {50, 0, 5, 5}},
                  {{2557, 0}, {-30, 0}, {10000, 0}, {5064, 0}, {50, 0}}},
        AlignCase{"right sides", 5, {{10, 10, 50, 20}, {30, 50, 40, 20}, {70, 90, 30, 10}}, {{50, 10}, {60, 50}, {70, 90}}},
        AlignCase{"tops", 6, {{10, 10, 50, 20}, {30, 50, 40, 20}, {70, 90, 30, 10}}, {{10, 90}, {30, 90}, {70, 90}}},
        AlignCase{"vertical centres", 7, {{10, 10, 50, 21}, {30, 50, 40, 20}, {70, 90, 30, 11}},
                  {{10, 85}, {30, 85}, {70, 90}}},
        AlignCase{"centre vertically", 8, {{10, 10, 50, 20}, {30, 50, 40, 20}, {70, 90, 30, 10}},
                  {{10, 455}, {30, 495}, {70, 90}}},
        AlignCase{"equal vertical spacing", 9, {{0, 10, 5, 5}, {0, 300, 5, 5}, {0, 120, 5, 5}, {0, 50, 5, 5}},
                  {{0, 10}, {0, 300}, {0, 146}, {0, 50}}},
        AlignCase{"bottoms", 10, {{10, 10, 50, 20}, {30, 50, 40, 20}, {70, 90, 30, 10}},
                  {{10, 80}, {30, 80}, {70, 90}}}),
    DsgTests::CaseName<AlignCase>);

TEST_F(DsgEditTest, EqualSpacingOfThreeAndTheTwoBandForms)
{
    TfrView* a = Add(gtMemo, 10, 0, 5, 5);
    TfrView* b = Add(gtMemo, 50, 0, 5, 5);
    TfrView* c = Add(gtMemo, 200, 0, 5, 5);
    Select({a, b, c});
    // The outer two stay and the span of 190 makes two steps of 95, so the middle object goes to
    // 10 + 95 = 105.
    ASSERT_TRUE(editor.Align(4));
    EXPECT_EQ(b->Left, 105);

    TfrBandView* band = AddBand(frbtMasterData, 100, 40);
    TfrView* x = Add(gtMemo, 300, 110, 40, 20);
    TfrView* y = Add(gtMemo, 100, 104, 30, 20);
    TfrView* fixed = Add(gtMemo, 200, 120, 50, 20);
    fixed->Restrictions = frrfDontMove;
    Add(gtMemo, 0, 150, 50, 20);  // reaches below the band: not in the row
    // With a single band selected, buttons 1 and 5 do not align the band itself but pack the
    // objects lying inside it into a row.
    Select({band});
    // The row follows the objects' present left edges: y at 100, fixed at 200, x at 300. They are
    // set side by side from the left margin and moved up to the band's top. The fixed one stays
    // put, but its width of 50 is still reserved between y and x.
    ASSERT_TRUE(editor.Align(1));
    const int left = page->GetLeftMargin();
    EXPECT_EQ(QPoint(y->Left, y->Top), QPoint(left, 100));
    EXPECT_EQ(QPoint(fixed->Left, fixed->Top), QPoint(200, 120));
    EXPECT_EQ(QPoint(x->Left, x->Top), QPoint(left + 30 + 50, 100));
    // Packing to the right starts from the positions left by the first call, where x now lies
    // between y and the fixed object.
    ASSERT_TRUE(editor.Align(5));
    const int right = page->GetRightMargin();
    // The unmovable object now lies rightmost: its width is taken first.
    EXPECT_EQ(x->Left, right - 50 - 40);
    EXPECT_EQ(y->Left, right - 50 - 40 - 30);
    EXPECT_EQ(fixed->Left, 200);
    // Nothing moves with the restriction bit.
    frDesignerRestrictions = drNoObjectMove;
    // The refusal is reported as false, so a caller can tell that nothing was done.
    EXPECT_FALSE(editor.Align(5));
}

TEST_F(DsgEditTest, FitToGridRoundsHalvesToEvenAndNeverToZero)
{
    TfrView* v = Add(gtMemo, 12, 20, 3, 44);
    v->Restrictions = frrfDontMove | frrfDontSize;  // not consulted
    Select({v});
    editor.FitToGrid();
    // 12/8 = 1.5 -> 2, 20/8 = 2.5 -> 2, 3/8 -> 0 -> one step, 44/8 = 5.5 -> 6.
    EXPECT_EQ(Geometry(v), QRect(16, 16, 8, 48));
}

// ---- keys --------------------------------------------------------------------------------------------------------

TEST_F(DsgEditTest, TheNearestObjectInEachDirectionAndAltMovingAgainstIt)
{
    // S is (200, 200, 50, 20); the first candidate is the one expected, the second farther off, the third behind.
    struct {
        const char* what;
        int dx, dy;
        QList<QRect> candidates;
        // Index into the candidates, or -1 when nothing lies in the arrow's direction.
        int found;
        // Alt moves S along the arrow until it touches the object found; the other coordinate
        // stays at 200. To the right it stops at 300 - 50 = 250, to the left at 100 + 40 = 140,
        // downwards at 300 - 20 = 280 and upwards at 100 + 10 = 110.
        QPoint altMovesTo;
    } cases[] = {
        {"right", 1, 0, {{300, 205, 40, 10}, {260, 400, 40, 10}, {100, 205, 40, 10}}, 0, {250, 200}},
        {"left", -1, 0, {{100, 205, 40, 10}, {120, 500, 40, 10}, {300, 205, 40, 10}}, 0, {140, 200}},
        {"down", 0, 1, {{205, 300, 40, 10}, {400, 260, 40, 10}, {205, 100, 40, 10}}, 0, {200, 280}},
        {"up", 0, -1, {{205, 100, 40, 10}, {500, 150, 40, 10}, {205, 300, 40, 10}}, 0, {200, 110}},
        // Only objects behind the arrow: none, however close they lie.
        {"right with all behind", 1, 0, {{100, 205, 40, 10}, {150, 200, 40, 10}}, -1, {200, 200}},
        {"up with all behind", 0, -1, {{205, 300, 40, 10}}, -1, {200, 200}},
    };
    for (const auto& c : cases) {
        // The page is emptied for each case, and the document is told at once so that its
        // selection does not refer to objects that are gone.
        page->Clear();
        doc.SelectionUpdated();
        TfrView* s = Add(gtMemo, 200, 200, 50, 20);
        // This band overlaps S and would be the closest object of all if bands were considered.
        AddBand(frbtMasterData, 180, 200);  // bands are never found
        QList<TfrView*> candidates;
        for (const QRect& r : c.candidates)
            candidates << Add(gtMemo, r.x(), r.y(), r.width(), r.height());
        Select({s});
        // The distance across the arrow counts too: to the right, the candidate at 260 is nearer
        // along x but lies 200 lower, so the one at 300 wins.
        TfrView* found = editor.Nearest(s, c.dx, c.dy);
        EXPECT_EQ(found, c.found < 0 ? nullptr : candidates[c.found]) << c.what;
        // Returns whether there was an object to go to; without one S keeps its place, as checked
        // next.
        EXPECT_EQ(editor.ArrowToNearest(c.dx, c.dy, true), c.found >= 0) << c.what;
        EXPECT_EQ(QPoint(s->Left, s->Top), c.altMovesTo) << c.what;
        if (c.found < 0)
            continue;
        // A plain arrow selects the object found instead.
        Select({s});
        ASSERT_TRUE(editor.ArrowToNearest(c.dx, c.dy, false));
        EXPECT_EQ(doc.Selected(), QList<TfrView*>{found}) << c.what;
        // An object that may not move stays.
        Select({s});
        // The Alt move above has shifted S, so it is put back by hand. The object is still found,
        // but the restriction makes the command report false.
        s->Restrictions = frrfDontMove;
        s->Left = 200;
        s->Top = 200;
        EXPECT_FALSE(editor.ArrowToNearest(c.dx, c.dy, true)) << c.what;
        EXPECT_EQ(QPoint(s->Left, s->Top), QPoint(200, 200)) << c.what;
    }
}

TEST_F(DsgEditTest, ShiftArrowOnADontSizeObjectMovesIt)
{
    TfrView* v = Add(gtMemo, 10, 10, 50, 20);
    TfrView* w = Add(gtMemo, 100, 10, 50, 20);
    // An object that may move but not be resized, next to one that may do neither.
    v->Restrictions = frrfDontSize;
    w->Restrictions = frrfDontSize | frrfDontMove;
    Select({v, w});
    // The resize is turned into a move of the same size: v goes from 10 to 11 and keeps its width.
    // The second object is not allowed that way out either, so it stays.
    editor.MoveSelection(1, 0, true);
    EXPECT_EQ(Geometry(v), QRect(11, 10, 50, 20));
    EXPECT_EQ(Geometry(w), QRect(100, 10, 50, 20));
    editor.MoveSelection(0, -1, false);
    EXPECT_EQ(Geometry(v), QRect(11, 9, 50, 20));
}

// ---- tool-bar attributes -----------------------------------------------------------------------------------------

TEST_F(DsgEditTest, AttributesReachWhatMayTakeThem)
{
    TfrBandView* band = AddBand(frbtMasterData, 100, 40);
    auto* text = static_cast<TfrMemoView*>(Add(gtMemo, 0, 0, 50, 20));
    auto* locked = static_cast<TfrMemoView*>(Add(gtMemo, 0, 30, 50, 20));
    TfrView* picture = Add(gtPicture, 0, 60, 36, 36);
    locked->Restrictions = frrfDontModify;
    Select({band, text, locked, picture});
    // Kept for comparison, because a band's own frame value is not assumed to be zero.
    const quint16 bandFrame = band->FrameTyp;
    // Tag 20 switches on all four sides, the bits that make 15, on the text and the picture. The
    // band and the locked text are passed over without stopping the command.
    editor.ApplyAttribute(20, {});
    EXPECT_EQ(text->FrameTyp, 15);
    EXPECT_EQ(picture->FrameTyp, 15);
    EXPECT_EQ(locked->FrameTyp, 0);
    EXPECT_EQ(band->FrameTyp, bandFrame);
    editor.ApplyAttribute(9, {true});  // bold: text objects only
    EXPECT_TRUE(text->Font.Style & fsBold);
    EXPECT_FALSE(locked->Font.Style & fsBold);
    // The alignment value holds other bits besides, so only the two under 0x18 are compared.
    editor.ApplyAttribute(15, {false, clNone, {}, false, true});
    EXPECT_EQ(text->Alignment & 0x18, 0x10);
    // With its first value false, tag 1 takes away just the top side and leaves the other three of
    // the 15 set by tag 20.
    editor.ApplyAttribute(1, {false});
    EXPECT_EQ(text->FrameTyp, 15 & ~frftTop);
    editor.ApplyAttribute(5, {false, 0x00FF00});
    EXPECT_EQ(picture->FillColor, 0x00FF00);
    // Applied attributes are also remembered globally, as the defaults for objects inserted later.
    EXPECT_EQ(frLastAttributes.FillColor, 0x00FF00);
    // "0,5" as frame width: taken and remembered for new objects, but not as the width of lines.
    editor.ApplyAttribute(6, {false, clNone, QStringLiteral("0,5")});
    EXPECT_FLOAT_EQ(text->FrameWidth, 0.5f);
    EXPECT_FLOAT_EQ(frLastAttributes.FrameWidth, 0.5f);
    // Widths of frames and of lines are remembered apart. Applying 0,5 to texts leaves the line
    // width at its default of 2.
    EXPECT_FLOAT_EQ(frLastAttributes.LineWidth, 2.0f);
    TfrView* line = Add(gtLine, 0, 200, 100, 0);
    Select({line});
    // The reverse: with a line selected the 3 goes to the line width, and the frame width
    // remembered before stays 0.5.
    editor.ApplyAttribute(6, {false, clNone, QStringLiteral("3")});
    EXPECT_FLOAT_EQ(frLastAttributes.LineWidth, 3.0f);
    EXPECT_FLOAT_EQ(frLastAttributes.FrameWidth, 0.5f);
    // A font size that is no number is refused as an error.
    Select({text});
    // The exception leaves ApplyAttribute, so whoever passes on typed text has to catch it.
    EXPECT_THROW(editor.ApplyAttribute(8, {false, clNone, QStringLiteral("dieci")}), EConvertError);
}

// ---- pages -------------------------------------------------------------------------------------------------------

TEST_F(DsgEditTest, PagesDeletedAndMovedWithTheirSubreports)
{
    TfrPage* p2 = report->Pages.Add();
    TfrPage* p3 = report->Pages.Add();
    auto* sub2 = static_cast<TfrSubReportView*>(Add(gtSubReport, 0, 0, 50, 50));
    // SubPage is the index of the page shown, counted from 0, so it must be adjusted whenever
    // pages move or go.
    sub2->SubPage = 1;
    auto* sub3 = static_cast<TfrSubReportView*>(Add(gtSubReport, 0, 100, 50, 50));
    sub3->SubPage = 2;
    // An ordinary page is labelled with a loaded word and its number counted from 1; a page shown
    // by a subreport carries that object's name instead.
    EXPECT_EQ(editor.TabCaption(0), frLoadEngineString(55004) + QStringLiteral("1"));
    EXPECT_EQ(editor.TabCaption(2), sub3->Name);
    // Moving the last page first: the subreports follow their pages.
    Select({sub2});
    // Leaves a step in the buffer so that the check below can show that moving a page empties it.
    editor.MoveSelection(1, 0, false);
    // The order becomes p3, page, p2. The subreport of p3 now points to 0, and that of p2 to 2,
    // although p2 itself was not the page moved.
    ASSERT_TRUE(editor.MovePage(2, 0));
    EXPECT_EQ(report->Pages[0], p3);
    EXPECT_EQ(sub3->SubPage, 0);
    EXPECT_EQ(sub2->SubPage, 2);
    EXPECT_FALSE(editor.CanUndo());
    ASSERT_TRUE(editor.MovePage(0, 2));
    EXPECT_EQ(sub3->SubPage, 2);
    EXPECT_EQ(sub2->SubPage, 1);
    // Deleting page 2 deletes the subreport showing it and moves the later one down.
    const int id3 = sub3->ObjectId;
    // Index 1 is p2. Its subreport disappears from the first page, and sub3 goes from 2 to 1
    // because its page has moved down.
    ASSERT_TRUE(editor.DeletePage(1));
    EXPECT_EQ(report->Pages.Count(), 2);
    // The object is looked up by its ID first, which shows that the right one of the two
    // subreports has survived.
    EXPECT_EQ(page->FindObjectByID(id3) >= 0, true);
    EXPECT_EQ(sub3->SubPage, 1);
    EXPECT_EQ(page->Objects().size(), 1);
    (void)p2;
    frDesignerRestrictions = drNoPageDelete;
    EXPECT_FALSE(editor.DeletePage(1));
    frDesignerRestrictions = 0;
    // Works again once the restriction is lifted, and leaves the one page needed for the next
    // check.
    ASSERT_TRUE(editor.DeletePage(1));
    EXPECT_FALSE(editor.DeletePage(0));  // a single page is never deleted
    const int dialog = editor.AddDialogPage();
    ASSERT_EQ(dialog, 1);
    EXPECT_EQ(report->Pages[1]->PageType, 1);
    EXPECT_FALSE(report->Pages[1]->Name.isEmpty());
}

}  // namespace

namespace {

// ---- inspector -----------------------------------------------------------------------------------------------------

const TfrDesignEditor::InspectorRow* Row(const QList<TfrDesignEditor::InspectorRow>& rows, const QString& name)
{
    // Returns a pointer into the list it was given, so that list has to live as long as the
    // pointer is used. A null result means there is no such row, and the tests check for it before
    // reading the row.
    for (const auto& r : rows)
        if (r.Name == name)
            return &r;
    return nullptr;
}

TEST_F(DsgEditTest, InspectorRowsOfASelectionAreTheCommonOnesWithMixedValuesEmpty)
{
    auto* a = static_cast<TfrMemoView*>(Add(gtMemo, 10, 10, 36, 20));
    auto* b = static_cast<TfrMemoView*>(Add(gtMemo, 10, 40, 36, 20));
    TfrView* picture = Add(gtPicture, 100, 10, 36, 36);
    a->GapX = 2;
    b->GapX = 5;
    // A text and a picture: only rows that both kinds have may appear.
    Select({a, picture});
    QList<TfrDesignEditor::InspectorRow> rows = editor.InspectorRows();
    // A name is unique, so it makes no sense for several objects and is left out.
    EXPECT_EQ(Row(rows, QStringLiteral("Name")), nullptr);
    ASSERT_NE(Row(rows, QStringLiteral("Left")), nullptr);
    EXPECT_EQ(Row(rows, QStringLiteral("GapX")), nullptr);  // a text object's own
    QStringList names;
    for (const auto& r : rows)
        names << r.Name;
    // The names must already be in sorted order, so sorting a copy may not change anything.
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);

    TfrObject* inspected = nullptr;
    // Starts with some text so that the emptying done for a multiple selection can be seen.
    QString inspectedName = QStringLiteral("x");
    Select({a, b});
    rows = editor.InspectorRows(&inspected, &inspectedName);
    EXPECT_EQ(inspected, nullptr);
    EXPECT_TRUE(inspectedName.isEmpty());
    ASSERT_NE(Row(rows, QStringLiteral("GapX")), nullptr);
    // The values 2 and 5 differ, so the row shows an empty string; Left is 10 in both objects and
    // is shown as such.
    EXPECT_EQ(Row(rows, QStringLiteral("GapX"))->Value, QVariant(QString()));
    EXPECT_EQ(VarToStr(Row(rows, QStringLiteral("Left"))->Value), QStringLiteral("10"));
    // Writing works on the whole selection and evens out the mixed values, as a single step for
    // undo.
    editor.SetInspectorValue(QStringLiteral("GapX"), 7);
    EXPECT_EQ(a->GapX, 7);
    EXPECT_EQ(b->GapX, 7);
    EXPECT_EQ(editor.UndoBuffer.Count(), 1);
    // Editor-only rows show their name in brackets.
    Select({a});
    rows = editor.InspectorRows(&inspected, &inspectedName);
    EXPECT_EQ(inspected, a);
    EXPECT_EQ(inspectedName, a->Name);
    ASSERT_NE(Row(rows, QStringLiteral("Memo")), nullptr);
    EXPECT_EQ(Row(rows, QStringLiteral("Memo"))->Value, QVariant(QStringLiteral("(Memo)")));
    // The row brings its own editor; the bracketed name is only a placeholder for display.
    EXPECT_TRUE(bool(Row(rows, QStringLiteral("Memo"))->Editor));
}

TEST_F(DsgEditTest, LengthsInMillimetresBothWaysAndRestrictionsOnWriting)
{
    // The numbers are chosen for the conversion: 36 units are 10 mm, that is 3.6 units to the
    // millimetre.
    TfrView* v = Add(gtMemo, 18, 10, 36, 20);
    Select({v});
    doc.Units = 1;
    const auto rows = editor.InspectorRows();  // the row found must outlive this statement
    const auto* width = Row(rows, QStringLiteral("Width"));
    ASSERT_NE(width, nullptr);
    // In millimetres the row is a floating-point one; the flags for whole numbers and sizes must
    // be gone, or fractions could not be entered.
    EXPECT_EQ(width->Flags & (frdtFloat | frdtInteger | frdtSize), frdtFloat);
    EXPECT_DOUBLE_EQ(width->Value.toDouble(), 10.0);
    // Written back the other way: 20 mm times 3.6 gives 72 units.
    editor.SetInspectorValue(QStringLiteral("Width"), 20.0);
    EXPECT_EQ(v->Width, 72);
    doc.Units = 0;
    // Here the temporary list lasts until the end of the full expression, which is long enough to
    // read the flags.
    EXPECT_EQ(Row(editor.InspectorRows(), QStringLiteral("Width"))->Flags & (frdtFloat | frdtInteger), frdtInteger);
    // Geometry the object may not change is ignored; other rows are still written.
    v->Restrictions = frrfDontMove | frrfDontSize;
    // A refused value raises no error: the writes to Left and Height simply have no effect, and
    // only the geometry check below shows it.
    editor.SetInspectorValue(QStringLiteral("Left"), 100);
    editor.SetInspectorValue(QStringLiteral("Height"), 100);
    editor.SetInspectorValue(QStringLiteral("Visible"), false);
    EXPECT_EQ(QRect(v->Left, v->Top, v->Width, v->Height), QRect(18, 10, 72, 20));
    EXPECT_FALSE(v->Visible);
    // Unlike the object's own move and size restrictions, this bit stops every property, Visible
    // included.
    frDesignerRestrictions = drNoObjectModify;
    editor.SetInspectorValue(QStringLiteral("Visible"), true);
    EXPECT_FALSE(v->Visible);
}

TEST_F(DsgEditTest, ARenameIsRefusedWhenTheNameIsUsedAndFollowedByChildReferences)
{
    TfrBandView* parent = AddBand(frbtMasterData, 100, 40);
    TfrBandView* child = AddBand(frbtChild, 200, 40);
    // On another page, because names have to be unique in the whole report and not just on the
    // page shown.
    TfrView* other = Add(gtMemo, 0, 0, 10, 10, report->Pages.Add());
    parent->ChildBand = child->Name;
    Select({child});
    // Refused although it differs in case from the name in use.
    editor.SetInspectorValue(QStringLiteral("Name"), other->Name.toLower());
    EXPECT_NE(child->Name, other->Name.toLower());
    editor.SetInspectorValue(QStringLiteral("Name"), QStringLiteral("Dettaglio"));
    EXPECT_EQ(child->Name, QStringLiteral("Dettaglio"));
    // The parent refers to its child band by name, so the rename has to update that reference or
    // the link would be lost.
    EXPECT_EQ(parent->ChildBand, QStringLiteral("Dettaglio"));
    // A locked object cannot be renamed either; the name set before stays.
    child->Restrictions = frrfDontModify;
    editor.SetInspectorValue(QStringLiteral("Name"), QStringLiteral("Altro"));
    EXPECT_EQ(child->Name, QStringLiteral("Dettaglio"));
    // Deleting a child band clears the references to it.
    child->Restrictions = 0;
    Select({child});
    editor.DeleteSelected();
    EXPECT_TRUE(parent->ChildBand.isEmpty());
}

TEST_F(DsgEditTest, PageRowsAndTheTypeQuestion)
{
    Add(gtMemo, 0, 0, 10, 10);
    // With nothing selected the inspector shows the page itself.
    doc.UnselectAll();
    TfrObject* inspected = nullptr;
    QString name;
    QList<TfrDesignEditor::InspectorRow> rows = editor.InspectorRows(&inspected, &name);
    EXPECT_EQ(inspected, page);
    EXPECT_EQ(name, QStringLiteral("Page1"));
    EXPECT_EQ(Row(rows, QStringLiteral("Caption")), nullptr);  // a dialog window's row
    ASSERT_NE(Row(rows, QStringLiteral("LeftMargin")), nullptr);
    EXPECT_TRUE(Row(rows, QStringLiteral("LeftMargin"))->Flags & frdtInteger);
    // A page property applies the paper again.
    const int width = page->PrnInfo.PageWidth;
    // The page width grows because the paper is worked out again for the new orientation; setting
    // pgOr alone would leave the old measures in PrnInfo.
    editor.SetInspectorValue(QStringLiteral("Orientation"), 1);
    EXPECT_EQ(page->pgOr, 1);
    EXPECT_GT(page->PrnInfo.PageWidth, width);
    // "Type" on a page with objects asks first: no keeps everything, yes empties the page and both buffers.
    Select({page->Objects().first()});
    // Puts a step into the buffer, so that its disappearance after the type change can be checked.
    editor.MoveSelection(1, 0, false);
    doc.UnselectAll();
    int asked = 0;
    bool answer = false;
    // Counts the questions and then answers with whatever the variable holds at that moment, so
    // one callback serves both rounds.
    editor.ConfirmPageClear = [&] { return ++asked, answer; };
    editor.SetInspectorValue(QStringLiteral("Type"), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page->PageType, 0);
    EXPECT_EQ(page->Objects().size(), 1);
    answer = true;
    // The same value is written again, this time confirmed. The recorded step is discarded along
    // with the objects it referred to.
    editor.SetInspectorValue(QStringLiteral("Type"), 1);
    EXPECT_EQ(page->PageType, 1);
    EXPECT_TRUE(page->Objects().isEmpty());
    EXPECT_FALSE(editor.CanUndo());
    // The rows follow the page's type: Caption was missing on the report page and is there now
    // that it is a dialog.
    ASSERT_NE(Row(editor.InspectorRows(), QStringLiteral("Caption")), nullptr);
    frDesignerRestrictions = drNoPageEdit;
    editor.SetInspectorValue(QStringLiteral("Caption"), QStringLiteral("Scheda"));
    EXPECT_NE(page->Caption, QStringLiteral("Scheda"));
}

TEST_F(DsgEditTest, StatusTextAndSelectionKinds)
{
    TfrBandView* band = AddBand(frbtMasterData, 100, 40);
    auto* text = static_cast<TfrMemoView*>(Add(gtMemo, 0, 0, 10, 10));
    // Two lines, of which only the first may show up in the status text.
    text->Memo = QStringList{QStringLiteral("[Alunno]"), QStringLiteral("seconda riga")};
    TfrView* line = Add(gtLine, 0, 50, 100, 0);
    struct {
        QList<TfrView*> selection;
        QString status;
        int kind;
    } cases[] = {
        {{band}, band->Name + QStringLiteral(": ") + frBandTypeNames.value(frbtMasterData), frskBand},
        {{text}, text->Name + QStringLiteral(": [Alunno]"), frskText},
        {{line}, line->Name, frskOther},
        {{text, line}, QString(), frskMany},
        {{}, QString(), 0},
    };
    // The fixture has emptied the clipboard, so the last case, with nothing selected, gives kind 0
    // and an empty text.
    for (const auto& c : cases) {
        doc.UnselectAll();
        for (TfrView* v : c.selection)
            doc.SelectObject(v, true);
        EXPECT_EQ(editor.SelectionStatus(), c.status);
        EXPECT_EQ(editor.SelectionKind(), c.kind);
    }
    // Still nothing selected, but with any entry in the clipboard the kind changes. The bytes are
    // not examined here: "x" is no valid record.
    frDsgClipboard() = {QByteArray("x")};
    EXPECT_EQ(editor.SelectionKind(), frskClipboard);
}

TEST_F(DsgEditTest, AddedPagesStayOnlyWhenTheirOptionsAreAccepted)
{
    struct {
        const char* what;
        quint16 restrictions;
        bool answer;
        // How often the options should be asked for, and how many pages should be left afterwards.
        int asked;
        int pages;
    } cases[] = {{"accepted", 0, true, 1, 2},
                 {"cancelled", 0, false, 1, 1},
                 {"page editing forbidden", drNoPageEdit, true, 0, 1},
                 {"adding forbidden", drNoPageAdd, true, 0, 1}};
    for (const auto& c : cases) {
        // Goes back to one page, since the accepted case leaves a second one behind.
        while (report->Pages.Count() > 1)
            report->Pages.Delete(1);
        frDesignerRestrictions = c.restrictions;
        int asked = 0;
        // The page already exists and has a name when the callback sees it, so a refusal means
        // taking it away again. When a restriction applies, the callback is not called at all.
        const int index = editor.AddPage([&](TfrPage& p) {
            ++asked;
            EXPECT_FALSE(p.Name.isEmpty());
            return c.answer;
        });
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(report->Pages.Count(), c.pages) << c.what;
        // The new page is the second, index 1; when no page was added the result is -1.
        EXPECT_EQ(index, c.pages == 2 ? 1 : -1) << c.what;
    }
}

TEST_F(DsgEditTest, EveryToolBarTagOnAMixedSelection)
{
    // Each tag changes the text object; the picture only for frame tags; never the band or the locked text.
    struct {
        int tag;
        TfrDesignEditor::AttributeInput in;
        // Whether the picture should change as well; it has a frame and a fill but no text.
        bool frame;
    } cases[] = {
        {1, {true}, true},   {2, {true}, true},   {3, {true}, true},   {4, {true}, true},
        {5, {false, 0x0000FF}, true},             {6, {false, clNone, QStringLiteral("2,5")}, true},
        {7, {false, clNone, QStringLiteral("Courier New")}, false},
        {8, {false, clNone, QStringLiteral("16")}, false},
        {9, {true}, false},  {10, {true}, false}, {18, {true}, false},
        {12, {}, false},     {13, {}, false},     {14, {true}, false},
        {15, {false, clNone, {}, true, false}, false},
        {17, {false, 0x00FF00}, false},           {19, {false, 0xFF0000}, true},
        {20, {}, true},      {22, {}, false},
        {26, {}, true},      {27, {}, true},      {28, {}, true},      {29, {}, true},      {30, {}, true},
    };
    for (const auto& c : cases) {
        // Every tag starts with fresh objects. Otherwise a value already set by an earlier tag
        // would leave the record unchanged and the check would fail.
        page->Clear();
        doc.SelectionUpdated();
        TfrBandView* band = AddBand(frbtMasterData, 100, 40);
        TfrView* text = Add(gtMemo, 0, 0, 50, 20);
        TfrView* locked = Add(gtMemo, 0, 30, 50, 20);
        TfrView* picture = Add(gtPicture, 0, 60, 36, 36);
        locked->Restrictions = frrfDontModify;
        Select({band, text, locked, picture});
        // Comparing whole records makes the test independent of which member a tag writes, and it
        // also notices unwanted changes to the band and the locked text.
        const QByteArray before[4] = {frDsgObjectRecord(*band), frDsgObjectRecord(*text), frDsgObjectRecord(*locked),
                                      frDsgObjectRecord(*picture)};
        editor.ApplyAttribute(c.tag, c.in);
        EXPECT_EQ(frDsgObjectRecord(*band), before[0]) << c.tag;
        EXPECT_NE(frDsgObjectRecord(*text), before[1]) << c.tag;
        EXPECT_EQ(frDsgObjectRecord(*locked), before[2]) << c.tag;
        // A comparison of two truths: the picture's record must differ for the frame tags and must
        // be the same for the others.
        EXPECT_EQ(frDsgObjectRecord(*picture) != before[3], c.frame) << c.tag;
    }
    // Tag 21 clears what 20 set.
    TfrView* text = page->Objects().at(1);
    // The page of the loop's last round is still there, with the band at index 0 and the text at
    // 1.
    Select({text});
    editor.ApplyAttribute(21, {});
    EXPECT_EQ(text->FrameTyp, 0);
    // Clearing is remembered like any other attribute, so new objects start without a frame again.
    EXPECT_EQ(frLastAttributes.FrameTyp, 0);
}

}  // namespace

// The design surface's document: hit tests, selection, snapping and the mouse states, without windows.
#include "report/designer/core/FR_DesgnCore.h"

#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "tests/report/designer/DsgTestSupport.h"
#include "tests/support/TestHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Drives a TfrDesignDocument with mouse calls as a surface would and checks the geometry,
// selection, cursor, undo kinds and position texts that result. DesignDocTest ties the document to
// a report with one page; its helpers put objects straight on that page, then send a hover move, a
// press, moves and a release. The hover move matters because the document settles the cursor, and
// with it the handle or split line, before the button goes down. The view class declared first is
// a stand-alone add-in object of 120 by 60 that draws nothing and is inserted by the test of
// add-in tools.
class DsgOnePerPageView : public TfrView {
public:
    DsgOnePerPageView()
    {
        BaseName = QStringLiteral("Solo");
        Flags |= 0x2000;
        Width = 120;
        Height = 60;
    }
    QString ClassName() const override { return QStringLiteral("TfrSoloView"); }
    void Draw(TCanvas&) override {}
};

// The document keeps plain pointers to the report and page that the fixture owns, and several
// settings are globals. SetUp therefore builds everything anew for each test, with snapping on a
// grid of 8.
class DesignDocTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        // These globals outlive a test, so values left by an earlier one would otherwise reach the
        // objects created here.
        frLastAttributes.Reset();
        frDesignerRestrictions = 0;
        report = std::make_unique<TfrReport>();
        page = report->Pages.Add();
        frActiveReport = report.get();
        doc.Report = report.get();
        doc.SetPage(page);
        // Bands inserted by a click get this width, so the expected 700 in the band tests comes
        // from here.
        doc.SurfaceWidth = 700;
        doc.GridSize = 8;
        doc.GridAlign = true;
        // Keeps only the kind of each undo step, so a test can check both which steps were
        // recorded and how many.
        doc.OnRecordUndo = [this](int kind) { undo.append(kind); };
    }
    void TearDown() override
    {
        frDesignerRestrictions = 0;
        // The global pointer is cleared before the report it points to is destroyed, and the
        // engine stops only after that.
        frActiveReport = nullptr;
        report.reset();
        frEngineStop();
    }
    // Puts an object on the page without the document's insert path: no snapping, no undo step and
    // no selection. Its index is its place in the order of adding, and later objects lie above
    // earlier ones.
    TfrView* Add(int type, int x, int y, int w, int h)
    {
        TfrView* v = frCreateObjectByType(type, QString());
        v->Left = x;
        v->Top = y;
        v->Width = w;
        v->Height = h;
        v->ParentPage = page;
        page->Add(v);
        return v;
    }
    // The band is master data unless the test sets another type afterwards.
    TfrView* AddBand(int x, int y, int w, int h)
    {
        TfrView* v = Add(gtBand, x, y, w, h);
        static_cast<TfrBandView*>(v)->SetBandType(frbtMasterData);
        return v;
    }
    // A drag as the surface reports it: press, moves, release.
    void Drag(QPoint from, std::initializer_list<QPoint> to, int modifiers = 0)
    {
        // The hover move without a button comes first, because the press acts on what that move
        // found under the pointer.
        doc.MouseMove(from, 0, modifiers);
        doc.MouseDown(from, dbLeft, modifiers);
        QPoint last = from;
        for (const QPoint& p : to) {
            doc.MouseMove(p, dbLeft, modifiers);
            last = p;
        }
        // The release is at the last point moved to, or at the starting point when there were no
        // moves, which makes it a click.
        doc.MouseUp(last, dbLeft, modifiers);
    }
    void Click(QPoint p, int modifiers = 0) { Drag(p, {}, modifiers); }
    // Holds position and size. TfrRectL in these tests holds four edges instead, so the same
    // object reads differently in the two forms.
    static QRect Geometry(const TfrView* v) { return QRect(v->Left, v->Top, v->Width, v->Height); }

    std::unique_ptr<TfrReport> report;
    TfrPage* page = nullptr;
    TfrDesignDocument doc;
    QList<int> undo;
};

// The first two memos overlap from x 50 to 110, and there the later one wins. Edges count as
// inside: (110, 12) lies on the right edge of the first memo and above the second, which starts at
// y 15. The line at x 200 has no width, so it is hit from 197 to 203 but not at 204, and down to
// 113, three below its end at 110.
TEST_F(DesignDocTest, HitTestsFromTheTopThinObjectsWithinThreePixels)
{
    Add(gtMemo, 10, 10, 100, 20);
    Add(gtMemo, 50, 15, 100, 20);
    Add(gtLine, 200, 10, 0, 100);
    AddBand(0, 200, 600, 50);
    struct {
        QPoint p;
        int index;
    } cases[] = {{{20, 20}, 0}, {{60, 20}, 1}, {{110, 20}, 1}, {{110, 12}, 0}, {{203, 50}, 2}, {{197, 50}, 2}, {{204, 50}, -1},
                 {{200, 113}, 2}, {{200, 114}, -1}, {{300, 220}, 3}, {{700, 700}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(doc.HitTest(c.p), c.index) << c.p.x() << "," << c.p.y();
}

TEST_F(DesignDocTest, ClicksSelectShiftTogglesAndTheAnchorFollows)
{
    TfrView* a = Add(gtMemo, 10, 10, 40, 20);
    TfrView* b = Add(gtMemo, 100, 10, 40, 20);
    Click({20, 20});
    EXPECT_EQ(doc.SelectionCount(), 1);
    EXPECT_EQ(doc.SelectionAnchor(), a);
    Click({110, 20}, dmShift);
    EXPECT_EQ(doc.SelectionCount(), 2);
    EXPECT_EQ(doc.SelectionAnchor(), a);
    EXPECT_TRUE(doc.MultiSelectionValid());
    // The right edge is 100 + 40 = 140 and the bottom is 10 + 20 = 30.
    EXPECT_EQ(doc.SelectionRect(), (TfrRectL{10, 10, 140, 30}));
    Click({110, 20});  // a selected object keeps the selection
    EXPECT_EQ(doc.SelectionCount(), 2);
    Click({20, 20}, dmShift);  // toggled off: the anchor goes to the one left
    EXPECT_FALSE(a->Selected);
    EXPECT_EQ(doc.SelectionAnchor(), b);
    Click({300, 300});
    EXPECT_EQ(doc.SelectionCount(), 0);
    EXPECT_EQ(doc.SelectionAnchor(), nullptr);
}

TEST_F(DesignDocTest, RubberBandsPreferObjectsOverBands)
{
    TfrView* band = AddBand(0, 100, 600, 50);
    TfrView* memo = Add(gtMemo, 10, 110, 50, 20);
    // The start lies below and to the right of the band, so the press catches no object. The
    // rectangle touches both band and memo, but only the memo is taken.
    Drag({650, 160}, {{5, 105}});  // drawn backwards from outside every object
    EXPECT_TRUE(memo->Selected);
    EXPECT_FALSE(band->Selected);
    // The memo ends at x 60, so the rectangle from 300 to 400 meets nothing but the band.
    Drag({300, 105}, {{400, 140}}, dmCtrl);  // Ctrl starts a band over an object; over the band alone
    EXPECT_TRUE(band->Selected);
    EXPECT_FALSE(memo->Selected);
    EXPECT_EQ(doc.SelectionCount(), 1);
}

TEST_F(DesignDocTest, GridNearestAndCornerSnapping)
{
    // Rounds down to the grid: 13 becomes 8 and 21 becomes 16.
    EXPECT_EQ(doc.SnapToGrid({13, 21}), QPoint(8, 16));
    // 12 / 8 is 1.5 and goes up to 2, while 20 / 8 is 2.5 and goes down to 2, so both give 16.
    EXPECT_EQ(doc.SnapToNearest({12, 20}), QPoint(16, 16));  // halves to even
    EXPECT_EQ(doc.SnapToNearest({4, 3}), QPoint(0, 0));
    EXPECT_EQ(doc.SnapToNearest({13, 29}), QPoint(16, 32));
    Add(gtMemo, 10, 10, 100, 20);
    QPoint p(13, 12);
    EXPECT_TRUE(doc.SnapToCorner(p));
    EXPECT_EQ(p, QPoint(10, 10));
    // The point is 4 and 3 pixels from the memo's lower right corner at 110, 30. SnapToCorner
    // changes the point it is given.
    p = QPoint(106, 27);
    EXPECT_TRUE(doc.SnapToCorner(p));
    EXPECT_EQ(p, QPoint(110, 30));
    p = QPoint(60, 60);
    EXPECT_FALSE(doc.SnapToCorner(p));
    doc.GridAlign = false;
    EXPECT_EQ(doc.SnapToGrid({13, 21}), QPoint(13, 21));
}

// Moves are added up and applied in whole grid steps, with the rest carried to the next move. The
// object thus keeps its offset from the grid instead of jumping onto it.
TEST_F(DesignDocTest, RelativeDragStepsKeepTheRestAndAltReverses)
{
    TfrView* m = Add(gtMemo, 16, 16, 40, 20);
    Click({20, 20});
    doc.MouseDown({20, 20}, dbLeft, 0);
    doc.MouseMove({27, 20}, dbLeft, 0);  // 7: nothing
    EXPECT_EQ(m->Left, 16);
    doc.MouseMove({33, 20}, dbLeft, 0);  // 13: one step of 8, 5 kept
    EXPECT_EQ(m->Left, 24);
    doc.MouseMove({36, 20}, dbLeft, 0);  // 5 + 3 = 8
    EXPECT_EQ(m->Left, 32);
    // No rest is left after the step before, so the 3 pixels each way arrive exactly: 32 + 3 = 35
    // and 16 + 3 = 19.
    doc.MouseMove({39, 23}, dbLeft, dmAlt);  // Alt: every pixel
    EXPECT_EQ(m->Left, 35);
    EXPECT_EQ(m->Top, 19);
    doc.MouseUp({39, 23}, dbLeft, 0);
    EXPECT_EQ(undo, QList<int>{frukModify});  // one step for the whole drag

    doc.GridAlign = false;
    // Snapping is off now, so 3 pixels count at once: 35 + 3 = 38.
    Drag({40, 25}, {{43, 25}});
    EXPECT_EQ(m->Left, 38);
    // With the grid off, Alt has the opposite effect: 3 pixels are less than a step of 8 and the
    // object stays.
    Drag({43, 25}, {{46, 25}}, dmAlt);  // Alt turns snapping on
    EXPECT_EQ(m->Left, 38);
}

TEST_F(DesignDocTest, ABandTakesItsObjectsUnlessAltIsHeld)
{
    TfrView* band = AddBand(0, 96, 600, 48);
    TfrView* inside = Add(gtMemo, 8, 104, 48, 16);
    TfrView* outside = Add(gtMemo, 8, 200, 48, 16);
    // The 16 pixels are two full steps. The memo lies within the band's 96 to 144 and moves along;
    // the one at 200 does not. The band's objects are selected with it, hence the count of 2.
    Drag({300, 120}, {{300, 136}});
    EXPECT_EQ(band->Top, 112);
    EXPECT_EQ(inside->Top, 120);
    EXPECT_EQ(outside->Top, 200);
    EXPECT_EQ(doc.SelectionCount(), 2);
    // Empties the selection first: pressing on a selected object keeps the selection, and the memo
    // would still be part of it.
    Click({300, 400});
    Drag({300, 130}, {{300, 133}}, dmAlt);  // the band alone, and snapping reversed
    EXPECT_EQ(band->Top, 115);
    EXPECT_EQ(inside->Top, 120);
}

struct HandleCase {
    // Gives the test its name through CaseName, so it must differ from case to case: "top left"
    // becomes TopLeft.
    const char* what;
    QPoint at;
    TfrDsgCursor cursor;
    QRect after;  // after a drag of (+8, +8)
};

// gtest finds this by argument lookup and prints the description where it would otherwise dump the
// bytes of the struct.
void PrintTo(const HandleCase& c, std::ostream* os)
{
    *os << c.what;
}

class DesignDocHandles : public DesignDocTest, public testing::WithParamInterface<HandleCase> {};

TEST_P(DesignDocHandles, CursorAndResize)
{
    const HandleCase& c = GetParam();
    doc.GridAlign = false;
    TfrView* m = Add(gtMemo, 100, 100, 80, 40);
    // The object has to be selected before its handles can be caught.
    Click({140, 120});
    doc.MouseMove(c.at, 0, 0);
    EXPECT_EQ(doc.Cursor(), c.cursor) << c.what;
    doc.MouseDown(c.at, dbLeft, 0);
    doc.MouseMove(c.at + QPoint(8, 8), dbLeft, 0);
    doc.MouseUp(c.at + QPoint(8, 8), dbLeft, 0);
    EXPECT_EQ(Geometry(m), c.after) << c.what;
}

// The object covers 100 to 180 across and 100 to 140 down. A corner changes both axes: top left
// moves to 108, 108 and leaves 72 by 32. A side handle ignores the other axis, so top middle keeps
// the width of 80. Right middle is tried one pixel off, at 181, 121, and must still be caught. The
// last case is inside the object and moves it without changing its size.
INSTANTIATE_TEST_SUITE_P(
    Eight, DesignDocHandles,
    testing::Values(HandleCase{"top left", {100, 100}, TfrDsgCursor::SizeNWSE, QRect(108, 108, 72, 32)},
                    HandleCase{"bottom right", {180, 140}, TfrDsgCursor::SizeNWSE, QRect(100, 100, 88, 48)},
                    HandleCase{"top right", {180, 100}, TfrDsgCursor::SizeNESW, QRect(100, 108, 88, 32)},
                    HandleCase{"bottom left", {100, 140}, TfrDsgCursor::SizeNESW, QRect(108, 100, 72, 48)},
                    HandleCase{"top middle", {140, 100}, TfrDsgCursor::SizeNS, QRect(100, 108, 80, 32)},
                    HandleCase{"bottom middle", {140, 140}, TfrDsgCursor::SizeNS, QRect(100, 100, 80, 48)},
                    HandleCase{"left middle", {100, 120}, TfrDsgCursor::SizeWE, QRect(108, 100, 72, 40)},
                    HandleCase{"right middle", {181, 121}, TfrDsgCursor::SizeWE, QRect(100, 100, 88, 40)},
                    HandleCase{"inside moves", {140, 120}, TfrDsgCursor::Default, QRect(108, 108, 80, 40)}),
    DsgTests::CaseName<HandleCase>);

// A size never stays negative: when an edge crosses the opposite one, the rectangle is turned
// round and the drag goes on with the mirrored corner.
TEST_F(DesignDocTest, ResizingPastTheOppositeEdgeFlipsAndGoesOn)
{
    doc.GridAlign = false;
    TfrView* m = Add(gtMemo, 100, 100, 80, 40);
    Click({140, 120});
    doc.MouseMove({180, 140}, 0, 0);
    doc.MouseDown({180, 140}, dbLeft, 0);
    // The right edge goes from 180 to 80, past the left edge at 100, so the width of -20 becomes
    // 20 starting at 80.
    doc.MouseMove({80, 140}, dbLeft, 0);  // bottom-right dragged 100 to the left
    EXPECT_EQ(Geometry(m), QRect(80, 100, 20, 40));
    EXPECT_EQ(doc.CornerInUse(), 1);
    // 10 left and 10 down from there: the left edge goes to 70 and the width to 30, the top goes
    // to 110 and the height to 30.
    doc.MouseMove({70, 150}, dbLeft, 0);  // now the top-left corner follows
    EXPECT_EQ(Geometry(m), QRect(70, 110, 30, 30));
    doc.MouseUp({70, 150}, dbLeft, 0);
    EXPECT_GT(m->Width, 0);
    EXPECT_GT(m->Height, 0);
}

TEST_F(DesignDocTest, AMultiSelectionScalesFromItsCorner)
{
    doc.GridAlign = false;
    TfrView* a = Add(gtMemo, 10, 10, 40, 20);
    TfrView* b = Add(gtMemo, 60, 10, 40, 20);
    doc.SelectAll();
    EXPECT_EQ(doc.ResizeIndex(), 1);
    doc.MouseMove({100, 30}, 0, 0);
    EXPECT_EQ(doc.Cursor(), TfrDsgCursor::SizeNWSE);
    // The selection is 90 wide, from 10 to 100, and 90 more doubles it. Distances from its left
    // edge double too: the second memo goes to 10 + 50 * 2 = 110.
    Drag({100, 30}, {{190, 30}});
    EXPECT_EQ(Geometry(a), QRect(10, 10, 80, 20));
    EXPECT_EQ(Geometry(b), QRect(110, 10, 80, 20));
    EXPECT_EQ(doc.Position({0, 0}).Scale, QStringLiteral("% 100,100"));  // a new base after the drag
}

// Both lines have no width, so the selection gives no factor across, and 10 pixels of sideways
// drag must change nothing there.
TEST_F(DesignDocTest, AZeroWidthBaseScalesOnlyTheOtherAxis)
{
    doc.GridAlign = false;
    TfrView* l1 = Add(gtLine, 50, 10, 0, 20);
    TfrView* l2 = Add(gtLine, 50, 40, 0, 20);
    doc.SelectAll();
    doc.MouseMove({50, 60}, 0, 0);
    ASSERT_EQ(doc.Cursor(), TfrDsgCursor::SizeNWSE);
    doc.MouseDown({50, 60}, dbLeft, 0);
    doc.MouseMove({60, 80}, dbLeft, 0);
    // The height grows from 50 to 70, which is 140 percent; the axis without a base shows 0.
    EXPECT_EQ(doc.Position({0, 0}).Scale, QStringLiteral("% 0,140"));
    doc.MouseUp({60, 80}, dbLeft, 0);
    EXPECT_EQ(Geometry(l1), QRect(50, 10, 0, 28));
    // The top is 30 below the start of the selection: 10 + 30 * 1.4 = 52. The height is 20 * 1.4 =
    // 28.
    EXPECT_EQ(Geometry(l2), QRect(50, 52, 0, 28));
}

TEST_F(DesignDocTest, TheSplitOfTwoTouchingObjects)
{
    TfrView* a = Add(gtMemo, 10, 10, 40, 20);
    TfrView* b = Add(gtMemo, 50, 10, 40, 20);
    doc.SelectAll();
    // One pixel beside the shared edge at 50 is close enough to catch the split.
    doc.MouseMove({51, 20}, 0, 0);
    ASSERT_EQ(doc.Cursor(), TfrDsgCursor::HSplit);
    EXPECT_EQ(doc.SplitEdge(), 50);
    doc.MouseDown({51, 20}, dbLeft, 0);
    doc.MouseMove({60, 25}, dbLeft, 0);  // 9 across: one step of 8, nothing vertical
    EXPECT_EQ(doc.SplitLine(), (TfrRectL{58, 10, 58, 30}));
    doc.MouseUp({60, 25}, dbLeft, 0);
    EXPECT_EQ(Geometry(a), QRect(10, 10, 48, 20));
    // The outer edges stay: what the left object gains, the right one loses, and its right edge
    // remains at 90.
    EXPECT_EQ(Geometry(b), QRect(58, 10, 32, 20));

    b->Restrictions = frrfDontMove;  // the right object may not move: nothing changes
    doc.MouseMove({59, 20}, 0, 0);
    ASSERT_EQ(doc.Cursor(), TfrDsgCursor::HSplit);
    Drag({59, 20}, {{67, 20}});
    EXPECT_EQ(Geometry(a), QRect(10, 10, 48, 20));
}

TEST_F(DesignDocTest, MoveAndSizeRestrictions)
{
    doc.GridAlign = false;
    TfrView* m = Add(gtMemo, 100, 100, 80, 40);
    frDesignerRestrictions = 0x0008;  // no moving
    Drag({140, 120}, {{150, 130}});
    EXPECT_EQ(Geometry(m), QRect(100, 100, 80, 40));
    // Cleared so that only the object's own restriction is at work from here on.
    frDesignerRestrictions = 0;
    m->Restrictions = frrfDontSize;
    doc.MouseMove({180, 140}, 0, 0);
    Drag({180, 140}, {{200, 160}});
    EXPECT_EQ(Geometry(m), QRect(100, 100, 80, 40));
    // Replaces the earlier restriction instead of adding to it, so this part tests moving alone.
    m->Restrictions = frrfDontMove;
    doc.MouseMove({140, 120}, 0, 0);
    Drag({140, 120}, {{150, 130}});
    EXPECT_EQ(Geometry(m), QRect(100, 100, 80, 40));
}

TEST_F(DesignDocTest, TextToolClickInsertsTheDefaultSizeAtTheSnappedPoint)
{
    doc.SetTool(gtMemo);
    doc.MouseMove({13, 21}, 0, 0);  // the phantom follows
    // The phantom starts at 8, 16, the point rounded down to the grid, and has the default 96 by
    // 20, which puts its far corner at 104, 36.
    EXPECT_EQ(doc.SelectionRect(), (TfrRectL{8, 16, 104, 36}));
    Click({13, 21});
    ASSERT_EQ(page->Objects().size(), 1);
    TfrView* v = page->Objects().first();
    EXPECT_EQ(v->ObjectType, gtMemo);
    EXPECT_EQ(Geometry(v), QRect(8, 16, 96, 20));
    EXPECT_EQ(v->Name, QStringLiteral("Memo1"));
    EXPECT_TRUE(v->Selected);
    EXPECT_EQ(undo, QList<int>{frukInsert});
    EXPECT_EQ(doc.Tool(), frDsgSelectTool);
    EXPECT_EQ(static_cast<TfrMemoView*>(v)->Font.Size(), 10);
}

TEST_F(DesignDocTest, APictureDraggedWithoutHeightIs36By36)
{
    doc.SetTool(gtPicture);
    doc.MouseMove({100, 100}, 0, 0);
    Drag({100, 100}, {{160, 100}});
    ASSERT_EQ(page->Objects().size(), 1);
    // The start is rounded down to 96, 96. Since the drawn rectangle has no height, its width is
    // dropped as well and the picture's own default size is used.
    EXPECT_EQ(Geometry(page->Objects().first()), QRect(96, 96, 36, 36));
}

TEST_F(DesignDocTest, BandToolAsksForTheTypeAndCancelInsertsNothing)
{
    int answer = -1;
    // Starts as the opposite of what is expected, so that the false checked below proves the
    // callback ran.
    bool askedForSubreport = true;
    doc.OnChooseBandType = [&](bool sub, int& type) {
        askedForSubreport = sub;
        // A negative answer plays the cancelled dialog: returning false tells the document to
        // insert nothing.
        if (answer < 0)
            return false;
        type = answer;
        return true;
    };
    doc.SetTool(gtBand);
    doc.MouseMove({0, 40}, 0, 0);
    EXPECT_EQ(doc.SelectionRect().Width(), 700);
    Click({0, 40});
    EXPECT_TRUE(page->Objects().isEmpty());
    EXPECT_FALSE(askedForSubreport);
    answer = frbtMasterData;
    // The tool is picked again, so the second try does not depend on what a cancel leaves
    // selected.
    doc.SetTool(gtBand);
    doc.MouseMove({0, 40}, 0, 0);
    Click({0, 40});
    ASSERT_EQ(page->Objects().size(), 1);
    auto* band = static_cast<TfrBandView*>(page->Objects().first());
    EXPECT_EQ(band->BandType(), frbtMasterData);
    EXPECT_EQ(band->Name, QStringLiteral("DatiMaster1"));
    EXPECT_EQ(band->Width, 700);
}

// The band-type dialog takes the mouse off the surface while it is open (the surface hears it leave): the band
// still lands where it was put, by a click or by a drawn rectangle.
TEST_F(DesignDocTest, ABandLandsWhereItWasPutWhileItsTypeIsAsked)
{
    doc.OnChooseBandType = [this](bool, int& type) {
        // In the dropped-field test, leaving shifts the phantom 10000 to the left. A band placed
        // from such a phantom after the question would land out of sight, so its place must
        // survive this call.
        doc.MouseLeave();
        type = frbtGroupHeader;
        return true;
    };
    // The click is rounded down to 344, 616 and gets the full 700 by 20. The drawn rectangles run
    // from 40, 96 to 400, 160 and keep their own 360 by 64, whichever corner was drawn first.
    struct Case {
        const char* what;
        QPoint from;
        QList<QPoint> to;
        QRect expected;
    } cases[] = {
        {"click", {346, 619}, {}, QRect(344, 616, 700, 20)},
        {"drawn rectangle", {42, 100}, {{200, 130}, {403, 163}}, QRect(40, 96, 360, 64)},
        {"rectangle drawn up and left", {403, 163}, {{42, 100}}, QRect(40, 96, 360, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->Clear();
        // The page has just been emptied, so it is handed to the document again before the next
        // mouse call.
        doc.SetPage(page);
        doc.SetTool(gtBand);
        // The steps are written out because Drag takes an initializer list and cannot accept the
        // QList held in the case.
        doc.MouseMove(c.from, 0, 0);
        doc.MouseDown(c.from, dbLeft, 0);
        QPoint last = c.from;
        for (const QPoint& p : c.to)
            doc.MouseMove(last = p, dbLeft, 0);
        doc.MouseUp(last, dbLeft, 0);
        ASSERT_EQ(page->Objects().size(), 1);
        const TfrView* band = page->Objects().first();
        EXPECT_EQ(band->ObjectType, gtBand);
        EXPECT_EQ(Geometry(band), c.expected);
        EXPECT_TRUE(band->Selected);
        EXPECT_EQ(doc.Tool(), frDsgSelectTool);
    }
}

TEST_F(DesignDocTest, SubreportToolAddsAPageAndBandsOnItKnowIt)
{
    doc.SetTool(gtSubReport);
    doc.MouseMove({16, 16}, 0, 0);
    Click({16, 16});
    ASSERT_EQ(report->Pages.Count(), 2);
    auto* sub = dynamic_cast<TfrSubReportView*>(page->Objects().first());
    ASSERT_NE(sub, nullptr);
    // SubPage is the index of the page that the insertion added, the same one used with Pages
    // below.
    EXPECT_EQ(sub->SubPage, 1);
    // False to begin with, so only a call that reports a subreport's page can make it true.
    bool askedForSubreport = false;
    doc.OnChooseBandType = [&](bool s, int&) {
        askedForSubreport = s;
        return false;
    };
    doc.SetPage(report->Pages[1]);
    doc.SetTool(gtBand);
    Click({0, 0});
    EXPECT_TRUE(askedForSubreport);
}

TEST_F(DesignDocTest, AStickyToolStaysAndAOnePerPageAddInIsRefusedTheSecondTime)
{
    // Catches the message box of the refused insertion, so its text can be checked and the test
    // does not wait for an answer.
    TestSupport::MessageBoxRecorder boxes;
    frRegisterAddInObject(QStringLiteral("TfrSoloView"), [] { return static_cast<TfrView*>(new DsgOnePerPageView); },
                          QImage(), QStringLiteral("0"));
    int tool = -1;
    // An add-in's tool number is 10 plus its index in frAddIns. The index depends on what else is
    // registered, so it is looked up.
    for (size_t i = 0; i < frAddIns().size(); ++i)
        if (frAddIns()[i].ClassName == QStringLiteral("TfrSoloView"))
            tool = 10 + static_cast<int>(i);
    ASSERT_GE(tool, 10);
    // The second argument makes the tool sticky: it is still selected after the insertion, with
    // its cross cursor.
    doc.SetTool(tool, true);
    doc.MouseMove({40, 40}, 0, 0);
    Click({40, 40});
    ASSERT_EQ(page->Objects().size(), 1);
    EXPECT_EQ(Geometry(page->Objects().first()), QRect(40, 40, 120, 60));  // its own size
    EXPECT_EQ(doc.Tool(), tool);
    EXPECT_EQ(doc.Cursor(), TfrDsgCursor::Cross);
    doc.MouseMove({200, 200}, 0, 0);
    Click({200, 200});
    EXPECT_EQ(page->Objects().size(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Non puoi inserire due o più oggetti TfrSoloView in una pagina."));
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Errore"));
    // The list of add-ins is global, so the class is taken out again for the tests that follow.
    frUnregisterAddInObject(QStringLiteral("TfrSoloView"));
}

TEST_F(DesignDocTest, InsertionIsRefusedByTheRestrictionBit)
{
    frDesignerRestrictions = 0x0020;
    doc.SetTool(gtMemo);
    doc.MouseMove({13, 21}, 0, 0);
    Click({13, 21});
    EXPECT_TRUE(page->Objects().isEmpty());
}

TEST_F(DesignDocTest, LinesStartOnCornersOrGridPointsAndRunByTheirDirection)
{
    Add(gtMemo, 10, 10, 100, 20);
    doc.SetTool(frDsgLineTool);
    doc.MouseMove({13, 12}, 0, 0);
    EXPECT_EQ(doc.Cursor(), TfrDsgCursor::Pencil);
    // A corner within reach wins over the grid, which would have given 8, 8. The 68 pixels down
    // make eight whole steps, 64.
    Drag({13, 12}, {{13, 80}});  // from the corner (10, 10), 64 down (steps of 8)
    ASSERT_EQ(page->Objects().size(), 2);
    TfrView* line = page->Objects().last();
    EXPECT_EQ(line->ObjectType, gtLine);
    EXPECT_EQ(Geometry(line), QRect(10, 10, 0, 64));
    EXPECT_FLOAT_EQ(line->FrameWidth, 2.0f);
    // 300 / 8 is 37.5 and rounds to 38, so the line starts at 304, 304. Drawn 160 to the left, it
    // is stored from its left end, 144, with a positive width. The line tool was still active
    // after the first line.
    Drag({300, 300}, {{140, 300}});  // from the nearest grid point, leftwards
    line = page->Objects().last();
    EXPECT_EQ(Geometry(line), QRect(144, 304, 160, 0));
}

TEST_F(DesignDocTest, BandsGoToTheBackInTheirFixedOrder)
{
    auto band = [&](int type, const char* name) {
        TfrView* v = AddBand(0, 0, 100, 20);
        static_cast<TfrBandView*>(v)->SetBandType(type);
        v->Name = QString::fromLatin1(name);
    };
    Add(gtMemo, 0, 0, 10, 10)->Name = QStringLiteral("M1");
    band(frbtCrossData, "X1");
    band(frbtMasterData, "B1");
    Add(gtMemo, 0, 0, 10, 10)->Name = QStringLiteral("M2");
    band(frbtPage, "O1");
    band(frbtCrossHeader, "X2");
    band(frbtPage, "O2");
    band(frbtPageHeader, "B2");
    frSortBands(*page);
    QStringList names;
    for (const TfrView* v : page->Objects())
        names.append(v->Name);
    // The front of the list is the back of the page. Cross bands follow the other bands, and the
    // memos come last in their old order. The page bands are not kept together: B1 stands between
    // O1 and O2.
    EXPECT_EQ(names, (QStringList{"O1", "B1", "O2", "B2", "X1", "X2", "M1", "M2"}));
}

TEST_F(DesignDocTest, ADroppedFieldBecomesATextObjectWithoutItsEditor)
{
    int editors = 0;
    doc.OnEditObject = [&](TfrView*, bool) { ++editors; };
    doc.EditAfterInsert = true;
    ASSERT_TRUE(doc.DragFieldOver({50, 50}));
    // The first point places the phantom 6 pixels up and to the left of the pointer, without
    // rounding to the grid.
    EXPECT_EQ(doc.SelectionRect(), (TfrRectL{44, 44, 140, 64}));
    ASSERT_TRUE(doc.DragFieldOver({70, 90}));
    // Later moves go in steps of 8: 20 across gives 16 and 40 down gives 40, so 44, 44 becomes 60,
    // 84.
    EXPECT_EQ(doc.SelectionRect(), (TfrRectL{60, 84, 156, 104}));
    TfrView* v = doc.DropField(QStringLiteral("Dati.\"Voto\""));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Geometry(v), QRect(60, 84, 96, 20));
    EXPECT_EQ(v->Memo, QStringList{QStringLiteral("[Dati.\"Voto\"]")});
    EXPECT_TRUE(v->Selected);
    // EditAfterInsert is on, yet a dropped field opens no editor, since its text is already filled
    // in.
    EXPECT_EQ(editors, 0);
    EXPECT_EQ(undo, QList<int>{frukInsert});
    EXPECT_EQ(doc.Tool(), frDsgSelectTool);
    EXPECT_EQ(doc.DropField(QStringLiteral("x")), nullptr);  // no drag under way

    ASSERT_TRUE(doc.DragFieldOver({50, 50}));
    doc.MouseLeave();  // out of sight until the next move
    EXPECT_EQ(doc.SelectionRect().Left, 44 - 10000);
    frDesignerRestrictions = 0x0020;
    EXPECT_FALSE(doc.DragFieldOver({50, 50}));
    frDesignerRestrictions = 0;
    page->PageType = 1;
    EXPECT_FALSE(doc.DragFieldOver({50, 50}));
}

// Widths are whole grid steps: 12 of 8, 6 of 18 or 24 of 4. Heights depend on grid and font
// together: font 10 is 20 high on a grid of 8 but 18 on a grid of 18.
TEST(DesignDefaults, ObjectSizeByGridAndFont)
{
    struct {
        int grid, font, w, h;
    } cases[] = {{8, 10, 96, 20}, {18, 10, 108, 18}, {8, 12, 96, 20}, {18, 13, 108, 20},
                 {8, 14, 96, 24}, {18, 16, 108, 24}, {4, 17, 96, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(frDefaultObjectSize(c.grid, c.font), QSize(c.w, c.h)) << c.grid << "/" << c.font;
}

TEST_F(DesignDocTest, PositionTextsInTheThreeUnits)
{
    Add(gtMemo, 36, 72, 90, 18);
    // With nothing selected, the text shows the mouse position and there is no size icon; after
    // the click it shows the object's place whatever the mouse position.
    EXPECT_EQ(doc.Position({5, 7}).Position, QStringLiteral("5;7"));
    EXPECT_FALSE(doc.Position({5, 7}).ShowIcon);
    Click({40, 80});
    struct {
        int units;
        const char* position;
        const char* size;
    } cases[] = {{0, "36;72", "90;18"}, {1, "10,00; 20,00", "25,00; 5,00"}, {2, "0,39; 0,79", "0,98; 0,20"}};
    // One millimetre is 3.6 points, so 36 gives 10,00; divided by 25.4 that is 0,39 inches. Both
    // have a decimal comma and a space after the semicolon, which whole points do not.
    for (const auto& c : cases) {
        doc.Units = c.units;
        const auto t = doc.Position({0, 0});
        EXPECT_EQ(t.Position, QString::fromLatin1(c.position)) << c.units;
        EXPECT_EQ(t.Size, QString::fromLatin1(c.size)) << c.units;
        EXPECT_TRUE(t.ShowIcon);
    }
    // The conversion itself must not round: 123 points are about 1.345 inches, and going back from
    // 1.35 would miss 123.
    EXPECT_DOUBLE_EQ(frUnitsToPoints(frPointsToUnits(123, 2), 2), 123);
    EXPECT_EQ(frUnitsPairText(1800, 36000, 1), QStringLiteral("500,00; 10000,00"));
}

TEST_F(DesignDocTest, APicturesScaleInThePositionBox)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bmp"));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(file));
    auto* pic = static_cast<TfrPictureView*>(Add(gtPicture, 10, 10, 60, 20));
    Click({20, 20});
    EXPECT_EQ(doc.Position({0, 0}).Scale, QString());  // no picture yet
    pic->Picture.LoadFromFile(file);
    // The picture is 40 by 30 in a frame of 60 by 20: 60 / 40 is 150 percent and 20 / 30 is 66.6,
    // cut to 66.
    EXPECT_EQ(doc.Position({0, 0}).Scale, QStringLiteral("% 150,66"));
}

TEST_F(DesignDocTest, TheDirtyRegionHoldsTheAreasBeforeAndAfterAChange)
{
    TfrView* band = AddBand(0, 96, 600, 48);
    TfrView* inside = Add(gtMemo, 8, 104, 48, 16);
    TfrView* far = Add(gtMemo, 400, 400, 40, 20);
    Click({300, 120});
    // Drops what the selecting click marked, so the region read below comes from the drag alone.
    doc.ClearDirty();
    doc.MouseDown({300, 120}, dbLeft, 0);
    doc.MouseMove({300, 136}, dbLeft, 0);
    const QRegion dirty = doc.DirtyRegion();
    EXPECT_TRUE(dirty.contains(QPoint(10, 106)));   // the text object where it was
    EXPECT_TRUE(dirty.contains(QPoint(10, 135)));   // and where it is
    EXPECT_TRUE(dirty.contains(QPoint(599, 160)));  // the band's new bottom
    EXPECT_FALSE(dirty.contains(QPoint(410, 410))); // an object nobody touched
    EXPECT_EQ(inside->Top, 120);
    EXPECT_EQ(band->Top, 112);
    doc.MouseUp({300, 136}, dbLeft, 0);
    doc.ClearDirty();
    Click({410, 410});  // the selection moves: both handle sets repaint
    EXPECT_TRUE(doc.DirtyRegion().contains(QPoint(410, 410)));
    // This point is just above the band's corner at 0, 112, where only its handles reach, so it
    // shows that the old selection is repainted too.
    EXPECT_TRUE(doc.DirtyRegion().contains(QPoint(1, 110)));
    EXPECT_TRUE(far->Selected);
}

// With nothing selected, the callback gets a null object, which stands for the page. DoubleClick
// is given no modifiers in the three calls, so the true in the last one comes from the Ctrl held
// during the click before it.
TEST_F(DesignDocTest, DoubleClickOpensTheObjectOrPageEditor)
{
    QList<std::pair<TfrView*, bool>> edits;
    doc.OnEditObject = [&](TfrView* v, bool memo) { edits.append({v, memo}); };
    TfrView* m = Add(gtMemo, 10, 10, 40, 20);
    doc.DoubleClick(0);
    Click({20, 20});
    doc.DoubleClick(0);
    Click({20, 20}, dmCtrl);  // a band over the point selects the object
    doc.DoubleClick(0);
    ASSERT_EQ(edits.size(), 3);
    EXPECT_EQ(edits[0].first, nullptr);
    EXPECT_EQ(edits[1].first, m);
    EXPECT_FALSE(edits[1].second);
    EXPECT_TRUE(edits[2].second);
}

}  // namespace

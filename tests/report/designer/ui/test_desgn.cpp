// The designer window and its design surface: drags as Qt mouse events, the window's settings, commands,
// captions, tool bars, help tool, close question and editor hooks, and the engine opening it on a report or on a
// prepared page.
#include "platform/Exceptions.h"
#include "platform/Help.h"
#include "platform/Registry.h"
#include "platform/ui/ModalRunWindow.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgEditors.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/designer/ui/FR_Flds1.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/ui/FR_PageF.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "tests/report/designer/DsgTestSupport.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

class DsgTestControl : public TfrView {
public:
    DsgTestControl()
    {
        BaseName = QStringLiteral("Bottone");
        Width = 75;
        Height = 25;
    }
    QString ClassName() const override { return QStringLiteral("TfrTestButtonControl"); }
    void Draw(TCanvas&) override {}
};

// The counterpart of the control above for report pages. It sets no size, because the test that
// registers it only watches its button come and go as the page kind changes.
class DsgTestObject : public TfrView {
public:
    DsgTestObject() { BaseName = QStringLiteral("Grafico"); }
    QString ClassName() const override { return QStringLiteral("TfrTestChartView"); }
    void Draw(TCanvas&) override {}
};

// Order of use in the tests: SetUp leaves one empty report page in page, Add puts objects on it,
// and Open then shows the designer. The mouse helpers go through Surface() and so need an open
// designer.
class DesignerTest : public DsgWindowTest {
protected:
    void SetUp() override
    {
        DsgWindowTest::SetUp();
        page = report->Pages.Add();
    }
    // Builds a view through the engine's factory, as a loaded or drawn object would be, and puts
    // it on the given page, or on the fixture's page when none is given. The unique name is made
    // last, once the view is on its page. Tests that look an object up by a fixed name overwrite
    // Name on the returned pointer.
    TfrView* Add(int type, int x, int y, int w, int h, TfrPage* on = nullptr)
    {
        TfrPage* target = on ? on : page;
        TfrView* v = frCreateObjectByType(type, QString());
        v->SetBounds(x, y, w, h);
        v->ParentPage = target;
        target->Add(v);
        v->CreateUniqueName();
        return v;
    }
    // A window in normal state at 1000 by 700 gives the mouse tests a known view. Passing false
    // opens the kind of designer used on a prepared page, which has fewer commands. Tests that
    // check saved state destroy the designer first and call this again.
    TfrDesignerForm& Open(bool mainInstance = true)
    {
        return DsgWindowTest::Open(DsgTests::DsgWindowState::Normal, QSize(1000, 700), mainInstance);
    }
    TfrDesignerPage& Surface() { return *designer->Surface(); }
    // A mouse event as the window system sends it to the surface.
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = {})
    {
        // The point is in surface coordinates and goes straight to the surface, past the window
        // system, so modality and overlapping windows play no part. As in Qt, button is the one
        // that changed and buttons are those held afterwards: Left and Left for a press, none and
        // Left for a move, Left and none for a release.
        QMouseEvent e(type, QPointF(p), QPointF(Surface().mapToGlobal(p)), button, buttons, modifiers);
        QApplication::sendEvent(&Surface(), &e);
    }
    // Presses at the first point, moves through the list and releases at the last point reached,
    // so the release adds no movement of its own. With an empty list it is a click. Intermediate
    // points matter, because snapping and scrolling work on separate move events.
    void Drag(QPoint from, std::initializer_list<QPoint> to, Qt::KeyboardModifiers modifiers = {})
    {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        QPoint last = from;
        for (QPoint p : to) {
            Send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, modifiers);
            last = p;
        }
        Send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // Built from left, top, width and height, so a vertical line keeps its width of 0 and can be
    // compared exactly.
    static QRect Geometry(const TfrView* v) { return QRect(v->Left, v->Top, v->Width, v->Height); }

    TfrPage* page = nullptr;
};

// ---- the surface ----------------------------------------------------------------------------------------------------

TEST_F(DesignerTest, DragsAsMouseEventsMoveAndSnapAltReverses)
{
    TfrView* memo = Add(gtMemo, 40, 40, 100, 20);
    QList<int> undo;
    frDesignerUndoHook() = [&](TfrDesignerForm&, int kind) { undo << kind; };
    Open();
    ASSERT_TRUE(designer->Document.GridAlign);
    designer->SetGridAlign(true);
    // Set on the document directly. A fresh designer's settings hold a grid of 4, and a step of 8
    // makes the pixels left over between two moves easier to see.
    designer->Document.GridSize = 8;
    // Snapped: 13 pixels move by 8, 7 more make 20 - 16 = 4 left over, nothing.
    Drag({50, 45}, {{63, 45}, {70, 45}});
    // The remainder is carried from one move to the next. The first 13 pixels give one step of 8
    // and leave 5; the next 7 make 12, which gives another step and leaves 4. Left goes from 40 by
    // two steps to 56, while the vertical position stays because the pointer did not change
    // height.
    EXPECT_EQ(Geometry(memo), QRect(56, 40, 100, 20));
    EXPECT_TRUE(memo->Selected);
    // With Alt held, snapping is off: every pixel counts.
    Drag({60, 45}, {{63, 46}, {67, 48}}, Qt::AltModifier);
    // From (60, 45) to (67, 48) is 7 across and 3 down, so 56 becomes 63 and 40 becomes 43,
    // neither of them a multiple of the grid. Alt turns the current grid setting round, and that
    // setting is on here.
    EXPECT_EQ(Geometry(memo), QRect(63, 43, 100, 20));
    EXPECT_TRUE(designer->GetModified());
    // Each drag recorded one undo step before its first move; none with undo switched off.
    EXPECT_EQ(undo, (QList<int>{frukModify, frukModify}));
    designer->Settings.DisableUndo = true;
    Drag({70, 45}, {{90, 45}});
    // The third drag runs the same way, but the hook is not called again, so the count from the
    // first two drags stands.
    EXPECT_EQ(undo.size(), 2);
}

TEST_F(DesignerTest, ShiftClicksToggleAndCtrlDragsARubberBand)
{
    TfrView* a = Add(gtMemo, 40, 40, 100, 20);
    TfrView* b = Add(gtMemo, 40, 100, 100, 20);
    TfrView* c = Add(gtMemo, 300, 300, 100, 20);
    Open();
    Send(QEvent::MouseButtonPress, {50, 45}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {50, 45}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, {50, 105}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Send(QEvent::MouseButtonRelease, {50, 105}, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_TRUE(a->Selected && b->Selected && !c->Selected);
    EXPECT_EQ(designer->Document.SelectionCount(), 2);
    // The same Shift click that added an object takes it out again, and leaves the other selected
    // object alone.
    Send(QEvent::MouseButtonPress, {50, 45}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Send(QEvent::MouseButtonRelease, {50, 45}, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(b->Selected);
    // Ctrl starts a rubber band even over an object.
    Drag({45, 45}, {{200, 200}, {320, 310}}, Qt::ControlModifier);
    // The band runs from (45, 45) to (320, 310) and holds none of the three completely: it starts
    // inside the first memo, and the third reaches from 300 to 400 across. Touching an object is
    // therefore enough to select it.
    EXPECT_TRUE(a->Selected && b->Selected && c->Selected);
    EXPECT_FALSE(designer->Document.RubberBand());
}

TEST_F(DesignerTest, ADoubleClickOpensTheEditorOnceWithoutAnotherPress)
{
    TfrView* a = Add(gtMemo, 40, 40, 100, 20);
    TfrView* b = Add(gtMemo, 40, 100, 100, 20);
    QStringList edits;
    // A plain double-click runs the command N36 and one with Ctrl runs EditMemo. Recording the
    // selected object's name shows both that the command ran once and that the selection was
    // already right when it ran. The lookup counts on something being selected.
    frDesignerCommands()[QStringLiteral("N36")] = [&](TfrDesignerForm& d) {
        edits << d.Document.Selected().value(0)->Name;
    };
    frDesignerCommands()[QStringLiteral("EditMemo")] = [&](TfrDesignerForm&) { edits << QStringLiteral("memo"); };
    Open();
    // Two selected; the double-click's press comes on one of them.
    a->Selected = b->Selected = true;
    designer->Document.SelectObject(a, true);
    // This is the sequence Qt delivers for a double-click: press, release, double-click, release.
    // The second press arrives as the double-click event itself, so the surface must not wait for
    // another press.
    Send(QEvent::MouseButtonPress, {50, 45}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {50, 45}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, {50, 45}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {50, 45}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(edits.isEmpty()) << "several selected: nothing";
    // A click selects one; the double-click edits it once, with Ctrl the memo editor.
    Send(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {300, 300}, Qt::LeftButton, Qt::NoButton);
    // The click just before, at (300, 300), hit an empty place and dropped the double selection.
    // This click on the second memo therefore leaves exactly one object selected, which the editor
    // needs in order to open.
    Send(QEvent::MouseButtonPress, {50, 105}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {50, 105}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, {50, 105}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {50, 105}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, {50, 105}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseButtonRelease, {50, 105}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    Send(QEvent::MouseButtonDblClick, {50, 105}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Send(QEvent::MouseButtonRelease, {50, 105}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    // The Ctrl click is a rubber band of no size that selects the object under it again.
    EXPECT_EQ(edits, (QStringList{b->Name, QStringLiteral("memo")}));
    // The double-click event must not leave the document believing that the button is still held,
    // or later moves without a button would count as a drag.
    EXPECT_FALSE(designer->Document.MouseIsDown());
}

TEST_F(DesignerTest, ADragRepaintsOnlyWhereTheObjectWasAndIs)
{
    Add(gtMemo, 40, 40, 100, 20);
    // This memo lies far below the one dragged. If a move repainted the whole page, or much of it,
    // the painted area would reach down here and the bounds check at the end would fail.
    Add(gtMemo, 500, 800, 100, 20);
    Open();
    Surface().repaint();
    Send(QEvent::MouseButtonPress, {50, 45}, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    // The first full paint and whatever the press asked for are done by now. Clearing the record
    // means the region read later belongs to the moves alone.
    Surface().LastPainted = QRegion();
    Send(QEvent::MouseMove, {66, 45}, Qt::NoButton, Qt::LeftButton);
    Surface().repaint(Surface().rect());  // nothing pending is lost; what follows only checks the request
    Send(QEvent::MouseMove, {82, 45}, Qt::NoButton, Qt::LeftButton);
    const QRegion requested = designer->Document.DirtyRegion();
    // The document collects changed areas and the surface fetches them during the move. An empty
    // region here means they have already become paint requests of the widget, which the event
    // loop carries out below.
    EXPECT_TRUE(requested.isEmpty()) << "the surface takes the document's changes at once";
    Surface().LastPainted = QRegion();
    QApplication::processEvents();
    const QRect painted = Surface().LastPainted.boundingRect();
    EXPECT_FALSE(painted.isEmpty());
    // The pointer goes from 50 to 66 and then to 82, so the memo moves from 40 to 56 and then to
    // 72. Old and new place together span 56 to 172 across and 40 to 60 down, which leaves some
    // room around them within 30 to 210 and 30 to 70.
    EXPECT_TRUE(QRect(30, 30, 180, 40).contains(painted)) << painted.x() << "," << painted.y() << " "
                                                           << painted.width() << "x" << painted.height();
    Send(QEvent::MouseButtonRelease, {82, 45}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(DesignerTest, ABandDraggedTakesItsObjectsAndTheTextToolInsertsOnAClick)
{
    auto* band = static_cast<TfrBandView*>(Add(gtBand, 0, 100, 700, 60));
    band->SetBandType(frbtMasterData);
    TfrView* inside = Add(gtMemo, 40, 110, 100, 20);
    Open();
    // Otherwise inserting the text object could go on to its editor, while this test only wants
    // the object's place and the tool afterwards.
    designer->Settings.EditAfterInsert = false;
    designer->SetPageBounds();
    // The press at x 400 hits the band but not the memo, which ends at 140, so it is the band that
    // gets dragged. Two moves of 16 make 32: the band goes from 100 to 132 and the memo on it from
    // 110 to 142, keeping its distance of 10.
    Drag({400, 120}, {{400, 136}, {400, 152}});
    EXPECT_EQ(band->Top, 132);
    EXPECT_EQ(inside->Top, 142);
    // The text tool: a click inserts the default size at the snapped point, then the select tool is back.
    QTest::mouseClick(designer->OB2, Qt::LeftButton);
    EXPECT_EQ(designer->Document.Tool(), 0);
    Send(QEvent::MouseMove, {203, 405}, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, {203, 405}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {203, 405}, Qt::LeftButton, Qt::NoButton);
    const TfrView* added = page->Objects().last();
    // With the grid of 4 a click at (203, 405) inserts at (200, 404), the grid point up and to the
    // left. No drag gave a size, so the tool's default of 96 by 20 is used.
    EXPECT_EQ(Geometry(added), QRect(200, 404, 96, 20));
    EXPECT_EQ(designer->Document.Tool(), frDsgSelectTool);
    EXPECT_TRUE(designer->OB1->Down());
}

TEST_F(DesignerTest, TheLinesButtonDrawsWithThePencil)
{
    Open();
    QTest::mouseClick(designer->OB6, Qt::LeftButton);
    Send(QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(designer->Document.Cursor(), TfrDsgCursor::Pencil);
    Drag({101, 99}, {{150, 102}, {200, 104}});
    ASSERT_EQ(page->Objects().size(), 1);
    EXPECT_EQ(page->Objects().at(0)->ObjectType, gtLine);
    // The press at (101, 99) becomes the grid point (100, 100), and the end at (200, 104) already
    // lies on the grid, so the line is 100 wide and 4 high. The slight slope survives: the pencil
    // does not force a level line here.
    EXPECT_EQ(Geometry(page->Objects().at(0)), QRect(100, 100, 100, 4));
}

// The pencil stays after a line, and the objects bar says so; the arrow or Escape ends it, on the page as on the bar.
TEST_F(DesignerTest, ThePencilDrawsLineAfterLineUntilTheArrowOrEscape)
{
    // Both ways out of the pencil run through the same steps, so the loop body can check that they
    // leave the bar, the tool and the page in the same state.
    struct Case {
        const char* end;
        std::function<void(TfrDesignerForm&)> leave;
    } cases[] = {
        {"the arrow", [](TfrDesignerForm& d) { QTest::mouseClick(d.OB1, Qt::LeftButton); }},
        {"Escape", [](TfrDesignerForm& d) { QTest::keyClick(d.ScrollBox1, Qt::Key_Escape); }},
    };
    TfrView* text = Add(gtMemo, 300, 300, 100, 20);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        QTest::mouseClick(designer->OB6, Qt::LeftButton);
        // Counted anew in each round, because the lines drawn in the round before are still on the
        // page.
        const qsizetype before = page->Objects().size();
        Drag({100, 100}, {{150, 100}, {200, 100}});
        EXPECT_EQ(page->Objects().size(), before + 1);
        EXPECT_TRUE(designer->OB6->Down());
        EXPECT_FALSE(designer->OB1->Down());
        EXPECT_EQ(designer->Document.Cursor(), TfrDsgCursor::Pencil);
        Drag({100, 200}, {{100, 250}, {100, 300}});
        ASSERT_EQ(page->Objects().size(), before + 2);
        EXPECT_EQ(page->Objects().last()->ObjectType, gtLine);
        // Drawn straight down, so the width is 0 and the height 100. A line without width is a
        // proper object and must not be thrown away as empty.
        EXPECT_EQ(Geometry(page->Objects().last()), QRect(100, 200, 0, 100));
        EXPECT_TRUE(designer->OB6->Down());

        c.leave(*designer);
        EXPECT_TRUE(designer->OB1->Down());
        EXPECT_FALSE(designer->OB6->Down());
        EXPECT_EQ(designer->Document.Tool(), frDsgSelectTool);
        // The pointer is now over the text object. That the click selects it, and draws nothing,
        // shows the surface left the pencil too, not just the button on the bar.
        Send(QEvent::MouseMove, {320, 310}, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, {320, 310}, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, {320, 310}, Qt::LeftButton, Qt::NoButton);
        EXPECT_TRUE(text->Selected);
        EXPECT_EQ(designer->Document.SelectionCount(), 1);
        // With the select tool the same drag on an empty place is only a rubber band: it adds no
        // line, and as it touches nothing it clears the selection.
        Drag({500, 100}, {{550, 100}, {600, 100}});
        EXPECT_EQ(page->Objects().size(), before + 2);
        EXPECT_EQ(designer->Document.SelectionCount(), 0);
    }
}

TEST_F(DesignerTest, KeysOfTheWindowsWidgetsComeToTheDesignerFirst)
{
    QList<int> keys;
    bool use = true;
    // The handler's result tells the designer whether the key is used up. While it is true the
    // designer does nothing more with the key; when use becomes false further down, Escape gets
    // through to the designer's own handling.
    frDesignerKeyHandler() = [&](TfrDesignerForm&, int key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Control && key != Qt::Key_Shift)  // the modifier keys come as keys of their own
            keys << key;
        return use;
    };
    Open();
    QTest::keyClick(designer->Tab1, Qt::Key_Delete);
    QTest::keyClick(designer->ScrollBox1, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(keys, (QList<int>{Qt::Key_Delete, Qt::Key_Left}));
    // The inspector is a tool window: its keys stay its own.
    QTest::keyClick(designer->Inspector(), Qt::Key_A);
    EXPECT_EQ(keys.size(), 2);
    // Unused, Escape gives the select tool back.
    use = false;
    // A Shift click on a tool button makes the tool sticky, so it would stay after an insertion.
    // Escape ends a sticky tool as well.
    QTest::mouseClick(designer->OB2, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(designer->Document.Sticky());
    QTest::keyClick(designer->ScrollBox1, Qt::Key_Escape);
    EXPECT_EQ(designer->Document.Tool(), frDsgSelectTool);
    EXPECT_TRUE(designer->OB1->Down());
    // The handler refers to local variables of this test, so it has to go before they do.
    frDesignerKeyHandler() = nullptr;
}

TEST_F(DesignerTest, ADragNearTheEdgeScrollsAndTheWheelStepsEightPixels)
{
    // A long page below a short window.
    page->ChangePaper(256, 2100, 8000, -1, 0);
    TfrView* memo = Add(gtMemo, 40, 400, 100, 20);
    Open();
    // The smaller window makes the surface higher than the view, so the scroll bar has a range.
    // Events are processed first, since the range is worked out by the layout.
    designer->resize(700, 500);
    QApplication::processEvents();
    QScrollBar* vertical = designer->ScrollBox1->verticalScrollBar();
    ASSERT_GT(vertical->maximum(), 0);
    EXPECT_EQ(vertical->value(), 0);
    Send(QEvent::MouseButtonPress, {50, 405}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, {50, 705}, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {50, 705}, Qt::LeftButton, Qt::NoButton);
    // The pointer moved 300 down, a multiple of the grid of 4, so the memo goes from 400 to
    // exactly 700. Scrolling during the drag must not be added to that distance.
    EXPECT_EQ(memo->Top, 700);
    const int scrolled = vertical->value();
    EXPECT_GT(scrolled, 0) << "the point dragged to came into view";
    // With a key held nothing scrolls.
    vertical->setValue(0);
    Send(QEvent::MouseButtonPress, {50, 705}, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    Send(QEvent::MouseMove, {50, 905}, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    Send(QEvent::MouseButtonRelease, {50, 905}, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
    EXPECT_EQ(vertical->value(), 0);
    // An angle delta of -120 is one notch of an ordinary wheel, turned down. The scroll area steps
    // 8 pixels for it, not the larger distance Qt would scroll by default.
    QWheelEvent down(QPointF(100, 100), designer->ScrollBox1->viewport()->mapToGlobal(QPointF(100, 100)), {},
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(designer->ScrollBox1->viewport(), &down);
    EXPECT_EQ(vertical->value(), 8);
}

TEST_F(DesignerTest, ThePageLiesByThePagePositionAndUnlimitedHeight)
{
    Open();
    designer->resize(1200, 700);
    QApplication::processEvents();
    const int client = designer->ScrollBox1->viewport()->width();
    const int w = page->PrnInfo.PageWidth, h = page->PrnInfo.PageHeight;
    designer->SetPageBounds();
    // In the default position the page is centred across the visible width, with 10 pixels kept
    // free above it.
    EXPECT_EQ(designer->Surface()->geometry(), QRect((client - w) / 2, 10, w, h));
    designer->Settings.PagePosition = 3;
    designer->Settings.UnlimitedHeight = true;
    designer->SetPageBounds();
    EXPECT_EQ(designer->Surface()->geometry(), QRect(10, 10, w, 3 * h));
    // The widget inside the scroll area keeps a margin of 10 above and below the surface. For a
    // page 1000 high, unlimited height gives a surface of 3000 and a widget of 3020.
    EXPECT_EQ(designer->ScrollBox1->widget()->height(), 10 + 3 * h + 10);
}

TEST_F(DesignerTest, ADoubleClickOnTheFontNameBoxCallsTheFontEditor)
{
    int fonts = 0;
    frDesignerEditorHook(dhFont) = [&](TfrDesignerForm&) { ++fonts; };
    Open();
    QWidget* c2 = designer->findChild<QWidget*>(QStringLiteral("C2"));
    ASSERT_NE(c2, nullptr);
    // Sent to the box itself with a point well inside it. The window catches the double-click
    // there and calls the font hook, so no dialog is needed for this test.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), c2->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c2, &dbl);
    EXPECT_EQ(fonts, 1);
    TestSupport::HelpRecorder help;
    designer->N22->trigger();
    ASSERT_EQ(help.Count(), 1);
    EXPECT_EQ(help.Last().command, Help::HelpContents);
}

// ---- the window -----------------------------------------------------------------------------------------------------

TEST_F(DesignerTest, CaptionsComeFromTheEngineStrings)
{
    Open();
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("Designer - Senza titolo"));
    EXPECT_EQ(designer->FileBtn1->toolTip(), QStringLiteral("Nuovo report"));
    EXPECT_EQ(designer->OB3->toolTip(), QStringLiteral("Inserisci banda"));
    EXPECT_EQ(designer->ExitB->Caption(), QStringLiteral("Chiudi"));
    EXPECT_EQ(designer->ExitB->toolTip(), QStringLiteral("Chiudi designer"));
    EXPECT_EQ(designer->N23->text(), QStringLiteral("&Nuovo..."));
    EXPECT_EQ(designer->N41->text(), designer->N29->text());
    EXPECT_EQ(designer->FileMenu->title(), QStringLiteral("&File"));
    EXPECT_EQ(designer->Panel1->Caption, QStringLiteral("Rettangolo"));
    EXPECT_EQ(designer->findChild<QWidget*>(QStringLiteral("Align10"))->toolTip(),
              QStringLiteral("Allinea i lati inferiori"));
    // Only the file's name goes into the title, without its folder. The title is worked out when
    // the form is shown, so FormShow is called again after the change.
    report->FileName = QStringLiteral("/tmp/voti/pagella.frf");
    designer->FormShow();
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("Designer - pagella.frf"));
}

TEST_F(DesignerTest, CommandAvailabilityOverInstanceBitsAndTheComponent)
{
    // A restriction always disables the command; whether its button also disappears depends on the
    // component. With none present, or with one that keeps disabled buttons, the button stays
    // visible but grey. On a prepared page New and the band tool are gone without any restriction
    // bit, while saving stays possible.
    struct Case {
        const char* what;
        bool main;
        quint16 restrictions;
        int component;  // 0 none, 1 hiding, 2 not hiding
        bool newVisible, newEnabled, bandVisible, saveEnabled;
    };
    const Case cases[] = {
        {"main, no restriction", true, 0, 0, true, true, true, true},
        {"restricted without a component: disabled", true, drNoReportNew | drNoReportSave, 0, true, false, true,
         false},
        {"restricted with a hiding component: hidden", true, drNoReportNew, 1, false, false, true, true},
        {"restricted, component keeps buttons", true, drNoReportNew, 2, true, false, true, true},
        {"prepared page", false, 0, 1, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frDesignerRestrictions = c.restrictions;
        std::unique_ptr<TfrDesigner> component;
        // Restrictions and component have to be in place before the window opens, as it decides
        // the state of its buttons from them. The component lives to the end of the round and so
        // outlasts the designer, which is reset before it.
        if (c.component) {
            component = std::make_unique<TfrDesigner>();
            component->HideDisabledButtons = c.component == 1;
        }
        Open(c.main);
        EXPECT_EQ(designer->FileBtn1->isVisibleTo(designer->Panel2), c.newVisible);
        EXPECT_EQ(designer->FileBtn1->isEnabled(), c.newEnabled);
        EXPECT_EQ(designer->N23->isEnabled(), c.newEnabled);
        EXPECT_EQ(designer->OB3->isVisibleTo(designer->Panel4), c.bandVisible);
        EXPECT_EQ(designer->N17->isEnabled(), c.saveEnabled);
        // Save follows the modified flag.
        EXPECT_FALSE(designer->FileBtn3->isEnabled());
        designer->SetModified(true);
        // Saving needs both a modified report and permission. In the row that restricts saving,
        // the button stays disabled even after the report has been marked as modified.
        EXPECT_EQ(designer->FileBtn3->isEnabled(), c.saveEnabled);
        EXPECT_EQ(designer->N20->isEnabled(), c.saveEnabled);
        EXPECT_TRUE(report->Modified);
        designer->SetModified(false);
        designer.reset();
        frDesignerRestrictions = 0;
    }
}

TEST_F(DesignerTest, SettingsAndToolBarsWrittenOnCloseAndReadOnShow)
{
    Open();
    EXPECT_EQ(designer->Settings.GridSize, 4);
    EXPECT_EQ(designer->StatusPanels[0]->text(), QStringLiteral("Punti"));
    designer->Settings.GridSize = 18;
    designer->SetUnits(1);
    designer->SetGrayButtons(true);
    designer->ShowToolbar(0, false);
    // Destroying the window is what writes settings and bars to the registry. The checks on the
    // registry below would find the old state if they came before this.
    designer.reset();
    TRegistry reg;
    const QString root = QStringLiteral("\\") + frRegistryRoot;
    EXPECT_TRUE(frRegistryRoot.startsWith(QStringLiteral("Software\\ZuvaDaduri\\")));
    for (const char* bar : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6"})
        EXPECT_TRUE(reg.KeyExists(root + QStringLiteral("\\ToolBar\\") + QLatin1String(bar))) << bar;
    ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\ToolBar\\Panel1")));
    EXPECT_FALSE(reg.ReadBool(QStringLiteral("isVisible")));
    reg.CloseKey();

    Open();
    EXPECT_EQ(designer->Settings.GridSize, 18);
    // The grid size lives in two places: the settings that are stored, and the document that snaps
    // with it. Reading the settings back has to reach both.
    EXPECT_EQ(designer->Document.GridSize, 18);
    EXPECT_EQ(designer->StatusPanels[0]->text(), QStringLiteral("MM"));
    EXPECT_TRUE(designer->FileBtn1->GrayedInactive());
    EXPECT_FALSE(designer->Panel1->GetIsVisible());
    EXPECT_TRUE(designer->Panel2->GetIsVisible());
    designer.reset();

    // A designer on a prepared page never writes the extra tools bar.
    reg.DeleteKey(root + QStringLiteral("\\ToolBar\\Panel6"));
    // The key was removed just before, because the main designer had written it. If it is still
    // missing after this second kind of designer has closed, that designer did not write it.
    Open(false);
    designer.reset();
    EXPECT_FALSE(reg.KeyExists(root + QStringLiteral("\\ToolBar\\Panel6")));
    EXPECT_TRUE(reg.KeyExists(root + QStringLiteral("\\ToolBar\\Panel5")));
}

// Closed and opened again (a teacher: print, preview, edit the page, close, edit again), the designer puts every
// tool bar back where it was: none lies over another, so every button stays within reach.
TEST_F(DesignerTest, ToolBarsComeBackApartAfterCloseAndASecondOpening)
{
    // Fetches the bars through designer on each call instead of keeping a list, since the window
    // is destroyed and built again between two measurements and old pointers would be dangling.
    const auto bars = [this] {
        return QList<TfrToolBar*>{designer->Panel1, designer->Panel2, designer->Panel3,
                                  designer->Panel4, designer->Panel5, designer->Panel6};
    };
    // Where each shown docked bar lies in the window.
    const auto places = [&] {
        // Positions are taken relative to the window, so they can be compared even if the second
        // window opens elsewhere on the screen. Hidden and floating bars are left out, as they
        // take no room in a dock. The object name is the key that links a bar to its successor.
        QMap<QString, QRect> map;
        for (TfrToolBar* b : bars())
            if (b->GetIsVisible() && !b->IsFloat())
                map.insert(b->objectName(), QRect(b->mapTo(designer.get(), QPoint(0, 0)), b->size()));
        return map;
    };
    struct Case {
        const char* what;
        bool mainInstance;
        std::function<void()> arrange;
    } cases[] = {
        {"as built", true, [] {}},
        {"on a prepared page", false, [] {}},
        {"frame bar moved into the text bar's row", true,
         [this] {
             TfrToolBar* text = designer->Panel3;
             // Puts the frame bar 10 pixels past the text bar's right end, at the same height, so
             // the two share a row. This is the arrangement where restoring one bar before the
             // other could push them over each other.
             ASSERT_TRUE(designer->Panel1->MoveInDock(text->x() + text->width() + 10, text->y()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.mainInstance);
        c.arrange();
        const QMap<QString, QRect> before = places();
        // Guards the comparison below, which would also succeed if both maps were empty.
        ASSERT_GE(before.size(), 5);
        designer.reset();
        Open(c.mainInstance);
        const QMap<QString, QRect> after = places();
        EXPECT_EQ(after, before);
        // The inner loop starts one entry after the outer one, so a pair is compared once and no
        // bar is compared with itself.
        for (auto a = after.cbegin(); a != after.cend(); ++a)
            for (auto b = std::next(a); b != after.cend(); ++b)
                EXPECT_FALSE(a.value().intersects(b.value())) << a.key().toStdString() << " over "
                                                               << b.key().toStdString();
        designer.reset();
    }
}

TEST_F(DesignerTest, UnitsCycleOnADoubleClickAtTheStatusBarsLeft)
{
    Add(gtMemo, 36, 72, 72, 18);
    Open();
    designer->SelectObject(page->Objects().at(0)->Name);
    EXPECT_EQ(designer->PositionShown.Position, QStringLiteral("36;72"));
    QLabel* first = designer->StatusPanels[0];
    const QStringList expected{QStringLiteral("MM"), QStringLiteral("Pollici"), QStringLiteral("Punti")};
    // A double-click as the window system sends it: press, release, double-click, release.
    auto doubleClick = [](QWidget* w) {
        // At x 20 the double-click is inside the part of the status bar, left of 75, that changes
        // the unit.
        const QPointF at(20, 5);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    };
    for (const QString& unit : expected) {
        doubleClick(first);
        EXPECT_EQ(first->text(), unit);
    }
    doubleClick(designer->StatusPanels[1]);
    EXPECT_EQ(first->text(), QStringLiteral("Punti")) << "right of x = 75 nothing cycles";
    designer->SetUnits(1);
    // The objects keep their values and only the display is converted, at 3.6 units to the
    // millimetre: 36 and 72 become 10 and 20, and the size of 72 by 18 becomes 20 by 5. Changing
    // the unit also refreshes the position already shown.
    EXPECT_EQ(designer->PositionShown.Position, QStringLiteral("10,00; 20,00"));
    EXPECT_EQ(designer->PositionShown.Size, QStringLiteral("20,00; 5,00"));
}

TEST_F(DesignerTest, TheToolBarsMenuShowsAndHides)
{
    Open();
    // The check marks do not follow the bars by themselves; this call sets them from what is
    // visible at the moment, so it is repeated after a bar has been hidden. Pan5 stands for the
    // inspector and not for a tool bar.
    designer->UpdateToolbarsMenu();
    EXPECT_TRUE(designer->Pan1->isChecked());
    EXPECT_TRUE(designer->Pan5->isChecked() == designer->Inspector()->isVisible());
    designer->Pan1->trigger();  // unchecks and hides the frame bar
    EXPECT_FALSE(designer->Panel1->GetIsVisible());
    designer->UpdateToolbarsMenu();
    EXPECT_FALSE(designer->Pan1->isChecked());
    designer->Pan1->trigger();
    EXPECT_TRUE(designer->Panel1->GetIsVisible());
    designer->Pan6->trigger();  // the alignment palette is Panel5
    EXPECT_FALSE(designer->Panel5->GetIsVisible());
    EXPECT_TRUE(designer->Panel4->GetIsVisible());
}

// The inspector and the DB fields window first open beside the design surface, inside the screen, clear of the
// menu and tool bars and of each other; moved, they come back where the user left them.
TEST_F(DesignerTest, ToolWindowsOpenBesideTheSurfaceAndComeBackWhereLeft)
{
    Open();
    TfrInspForm* inspector = designer->Inspector();
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(inspector->isVisible());
    frShowFieldsWindow(*designer, true);
    TfrInsFieldsForm* fields = frFieldsWindow(*designer);
    ASSERT_NE(fields, nullptr);
    const QRect surface(designer->ScrollBox1->mapToGlobal(QPoint(0, 0)), designer->ScrollBox1->size());
    const QRect screen = designer->screen()->availableGeometry();
    // The strip from the window's top down to where the scroll area begins, which holds the menu
    // and the docked bars. A tool window that crosses it would cover commands.
    const QRect bars(designer->mapToGlobal(QPoint(0, 0)),
                     QSize(designer->width(), designer->ScrollBox1->mapTo(designer.get(), QPoint(0, 0)).y()));
    for (QWidget* w : {static_cast<QWidget*>(inspector), static_cast<QWidget*>(fields)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(surface.contains(w->frameGeometry())) << w->x() << "," << w->y();
        EXPECT_TRUE(screen.contains(w->frameGeometry()));
        EXPECT_FALSE(bars.intersects(w->frameGeometry()));
    }
    EXPECT_FALSE(inspector->frameGeometry().intersects(fields->frameGeometry()));

    // Not moved yet, it follows the surface when the designer takes another size (a window manager maximising it).
    designer->resize(1200, 800);
    TestSupport::Settle();
    const QRect larger(designer->ScrollBox1->mapToGlobal(QPoint(0, 0)), designer->ScrollBox1->size());
    EXPECT_TRUE(larger.contains(inspector->frameGeometry()));

    // From here on the windows count as placed by the user. Both targets are still over the
    // surface, but no longer where the automatic placing put them.
    inspector->move(surface.topLeft() + QPoint(40, 30));
    fields->move(surface.topLeft() + QPoint(220, 60));
    // Read back from the windows instead of reusing the requested points, so the later comparison
    // is with where they really ended up.
    const QPoint inspectorLeft = inspector->pos(), fieldsLeft = fields->pos();
    designer->resize(1000, 700);
    TestSupport::Settle();
    EXPECT_EQ(inspector->pos(), inspectorLeft);
    designer.reset();
    Open();
    // Nothing asks for the fields window after reopening: that it was open when the designer
    // closed is remembered along with its place.
    ASSERT_NE(frFieldsWindow(*designer), nullptr);
    EXPECT_EQ(designer->Inspector()->pos(), inspectorLeft);
    EXPECT_EQ(frFieldsWindow(*designer)->pos(), fieldsLeft);
}

// The inspector opens clear of the page: right of it when the surface leaves room there, else beside the designer
// window where the screen has room (a designer on a prepared page, not maximised, with the page wider than its
// surface).
TEST_F(DesignerTest, TheInspectorOpensClearOfThePage)
{
    struct Case {
        const char* what;
        int paperWidth;  // tenths of a millimetre
        int windowWidth;
        bool besideTheWindow;
    } cases[] = {
        {"a narrow page in a wide window", 1000, 790, false},
        {"a wide page in a narrow window", 2100, 460, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Widths are in tenths of a millimetre, so the two cases are pages 100 and 210 millimetres
        // wide. The first leaves room beside it in a window of 790 pixels; the second is wider
        // than the surface of a window of 460.
        page->ChangePaper(frCustomPaperSize, c.paperWidth, 1500, page->pgBin, 0);
        auto window = std::make_unique<TfrDesignerForm>(false);
        window->Page = page;
        // The window is built by hand here, so the engine's global pointer has to be set before
        // showing it and cleared after destroying it. The fixture's own designer is not involved.
        frDesigner = window.get();
        window->resize(c.windowWidth, 500);
        window->move(0, 0);
        window->FormShow();
        window->show();
        window->setWindowState(Qt::WindowNoState);
        // The size is given a second time because showing the window may have changed its state or
        // size, and the test depends on this width.
        window->resize(c.windowWidth, 500);
        TestSupport::Settle();
        TfrInspForm* inspector = window->Inspector();
        ASSERT_TRUE(inspector && inspector->isVisible());
        QWidget* viewport = window->ScrollBox1->viewport();
        // Only the part of the page inside the viewport counts. A page wider than its surface
        // reaches on beneath the window's edge, and the inspector may well lie over that hidden
        // part.
        const QRect shown = QRect(window->Surface()->mapToGlobal(QPoint(0, 0)), window->Surface()->size())
                                .intersected(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
        ASSERT_FALSE(shown.isEmpty());
        const QRect at = inspector->frameGeometry();
        EXPECT_FALSE(at.intersects(shown)) << at.x() << "," << at.y() << " page " << shown.x() << ".."
                                           << shown.right();
        EXPECT_TRUE(window->screen()->availableGeometry().contains(at));
        // The same comparison serves both cases: with the narrow page the inspector must not start
        // past the window's right edge, and with the wide page it must.
        EXPECT_EQ(at.left() > window->frameGeometry().right(), c.besideTheWindow);
        window.reset();
        frDesigner = nullptr;
        // Never placed by the user: the next window places it again.
        TRegistry().DeleteKey(QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrInspForm"));
    }
}

// Every button of the designer's tool bars shows a picture: none is blank, none has a text in its place (the
// close button keeps its caption beside its picture), and no two buttons share one.
TEST_F(DesignerTest, EveryToolBarButtonShowsAPictureOfItsOwn)
{
    Open();
    // Maps a picture's pixel data to the button that showed it first, so a failure can name both
    // buttons.
    QHash<QByteArray, QString> seen;
    int buttons = 0;
    for (TfrToolBar* bar : {designer->Panel1, designer->Panel2, designer->Panel3, designer->Panel4,
                            designer->Panel5, designer->Panel6})
        for (TfrTBButton* b : bar->findChildren<TfrTBButton*>()) {
            SCOPED_TRACE(b->objectName().toStdString());
            ++buttons;
            const QImage glyph = b->Glyph();
            ASSERT_FALSE(glyph.isNull());
            // Masking with 0xFFFFFF removes the alpha byte, so a pixel counts as background by its
            // colour alone. The loops then count pixels of another colour, and fewer than 20 is
            // taken as a blank button.
            const QRgb transparent = b->ButtonGlyph().TransparentColor() & 0xFFFFFF;
            int drawn = 0;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x)
                    drawn += (glyph.pixel(x, y) & 0xFFFFFF) != transparent;
            EXPECT_GE(drawn, 20);
            if (b != designer->ExitB) {
                EXPECT_TRUE(b->Caption().isEmpty());
            }
            // The byte array copies the pixels, so the key stays valid after the image is gone at
            // the end of the round.
            const QByteArray key(reinterpret_cast<const char*>(glyph.constBits()), glyph.sizeInBytes());
            EXPECT_FALSE(seen.contains(key)) << "the same picture as " << seen.value(key).toStdString();
            seen.insert(key, b->objectName());
        }
    // The standard, text, frame, object and alignment bars at least.
    EXPECT_GE(buttons, 60);
}

// The text bar reads as desktop users expect: the font name box, the size box right after it, then the buttons.
TEST_F(DesignerTest, TheFontSizeBoxStandsRightAfterTheFontNameBox)
{
    Open();
    QWidget* name = designer->Panel3->findChild<QWidget*>(QStringLiteral("C2"));
    QWidget* size = designer->Panel3->findChild<QWidget*>(QStringLiteral("C3"));
    ASSERT_TRUE(name && size);
    QList<QWidget*> along;
    for (QWidget* w : designer->Panel3->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(designer->Panel3) && (w == name || w == size || qobject_cast<TfrTBButton*>(w)))
            along.append(w);
    // The children come in the order they were created, which need not be how they lie on the bar.
    // Sorting by x gives the order a user sees from left to right.
    std::sort(along.begin(), along.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    ASSERT_GE(along.size(), 4);
    EXPECT_EQ(along[0], name);
    EXPECT_EQ(along[1], size);
    EXPECT_EQ(along[2]->objectName(), QStringLiteral("FnB1"));
    // QRect::right() is the last pixel inside, so one more is the first pixel after the box. A box
    // at 10 with a width of 100 ends at 109 and its neighbour starts at 110, with no gap and no
    // overlap.
    EXPECT_EQ(size->x(), name->geometry().right() + 1);
    EXPECT_FALSE(size->geometry().intersects(along[2]->geometry()));
}

TEST_F(DesignerTest, TheHelpToolAsksForTheControlsContext)
{
    Open();
    TestSupport::HelpRecorder help;
    struct Case {
        TfrTBButton* button;
        int context;
    };
    const Case cases[] = {{designer->FileBtn1, 440}, {designer->OB2, 430}, {designer->OB5, 433},
                          {designer->OB1, 429},      {designer->ExitB, 458}};
    for (const Case& c : cases) {
        // The mode is good for one question only, so it is switched on again for each button. The
        // click that follows must ask for help instead of doing the button's usual work, which
        // matters most for the close button in the list.
        QTest::mouseClick(designer->HelpBtn, Qt::LeftButton);
        ASSERT_TRUE(designer->HelpMode());
        EXPECT_TRUE(designer->HelpBtn->Down());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_FALSE(designer->HelpMode());
        ASSERT_GT(help.Count(), 0);
        EXPECT_EQ(help.Last().command, Help::HelpContextPopup);
        EXPECT_EQ(help.Last().data, c.context) << c.button->objectName().toStdString();
    }
    // The help button itself ends the mode and asks nothing.
    const int before = help.Count();
    QTest::mouseClick(designer->HelpBtn, Qt::LeftButton);
    // The first of these two clicks switches the mode on and the second, on the same button,
    // switches it off. The count was taken before both, so a request from either would show.
    QTest::mouseClick(designer->HelpBtn, Qt::LeftButton);
    EXPECT_EQ(help.Count(), before);
    EXPECT_FALSE(designer->HelpMode());
}

TEST_F(DesignerTest, TheCloseQuestionAndTheCasesThatNeverAsk)
{
    TestSupport::MessageBoxRecorder boxes;
    Open();
    // Not modified: closes at once.
    designer->ExitBClick();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(designer->property("ModalResult").toInt(), 1);
    EXPECT_FALSE(designer->isVisible());

    Open();
    designer->SetModified(true);
    boxes.Answer(MessageBoxes::mrCancel);
    designer->ExitBClick();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Conferma"));
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Salva modifiche a Senza titolo?"));
    EXPECT_TRUE(designer->isVisible()) << "Annulla stays";
    // The same window is asked again after Cancel kept it open, so the modified flag must have
    // survived the first attempt. The result of 2 tells this way of closing from the unmodified
    // one, which gives 1.
    boxes.Answer(MessageBoxes::mrNo);
    designer->ExitBClick();
    EXPECT_FALSE(designer->isVisible());
    EXPECT_EQ(designer->property("ModalResult").toInt(), 2) << "No closes with Cancel";

    struct Case {
        const char* what;
        bool main;
        quint16 restrictions;
        bool component, closeQuery;
    };
    // Each row removes one reason to ask: there is no report file behind a prepared page, saving
    // is not allowed, or the component has switched the question off.
    const Case quiet[] = {{"prepared page", false, 0, false, true},
                          {"saving restricted", true, drNoReportSave, false, true},
                          {"component without the question", true, 0, true, false}};
    for (const Case& c : quiet) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        std::unique_ptr<TfrDesigner> component;
        if (c.component) {
            component = std::make_unique<TfrDesigner>();
            component->CloseQuery = c.closeQuery;
        }
        frDesignerRestrictions = c.restrictions;
        Open(c.main);
        // Marks the report as modified in every row, so that a missing question comes from the
        // row's own condition and not from an unchanged report.
        report->Modified = true;
        designer->ExitBClick();
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_FALSE(designer->isVisible());
        designer.reset();
        frDesignerRestrictions = 0;
    }
}

TEST_F(DesignerTest, SelectObjectByNameOrPage)
{
    TfrView* memo = Add(gtMemo, 10, 10, 50, 20);
    TfrPage* second = report->Pages.Add();
    Add(gtMemo, 10, 10, 50, 20, second);
    Open();
    // The memo's name is given in lower case and still found, so the search takes no account of
    // case.
    designer->SelectObject(memo->Name.toLower());
    EXPECT_TRUE(memo->Selected);
    EXPECT_EQ(designer->Document.SelectionCount(), 1);
    // Page names count from 1 and CurPage from 0, so Page2 is index 1. The page shown, the
    // designer's Page and the engine's active page have to change together.
    designer->SelectObject(QStringLiteral("Page2"));
    EXPECT_EQ(designer->CurPage(), 1);
    EXPECT_EQ(designer->Page, second);
    EXPECT_EQ(frActivePage, second);
    // A page past the report's pages selects nothing.
    designer->SelectObject(QStringLiteral("Page9"));
    designer->SelectObject(QStringLiteral("Page0"));
    EXPECT_EQ(designer->CurPage(), 1);
    // What follows Page is read as a number. One that is out of range is ignored, but text that is
    // no number raises the conversion error to the caller.
    EXPECT_THROW(designer->SelectObject(QStringLiteral("PageUno")), EConvertError);
}

TEST_F(DesignerTest, FieldsAndExpressionsComeBackInBrackets)
{
    Open();
    frDesignerDialogs.ChooseField = nullptr;
    EXPECT_EQ(designer->InsertDBField(), QString()) << "no chooser";
    QString answer;
    bool ok = true;
    // The comma first writes the answer into the caller's string and then returns ok, so the
    // answer is filled in even when the dialog counts as cancelled. This lets the test show that
    // the result decides, not the string.
    frDesignerDialogs.ChooseField = [&](QString& f) { return f = answer, ok; };
    frDesignerDialogs.BuildExpression = [&](QString& e) { return e = answer, ok; };
    answer = QStringLiteral("Alunni.\"Cognome\"");
    EXPECT_EQ(designer->InsertDBField(), QStringLiteral("[Alunni.\"Cognome\"]"));
    answer = QStringLiteral("[Voto] + 1");
    // The expression is always put in one more pair of brackets, even though it begins with one of
    // its own. Treating the first bracket as a sign that it is already wrapped would break an
    // expression such as [Voto] + 1.
    EXPECT_EQ(designer->InsertExpression(), QStringLiteral("[[Voto] + 1]"));
    ok = false;
    EXPECT_EQ(designer->InsertExpression(), QString());
    ok = true;
    answer.clear();
    // Accepted but empty must come back as an empty string. A bare pair of brackets would be
    // inserted into the text as an expression without content.
    EXPECT_EQ(designer->InsertDBField(), QString());
}

TEST_F(DesignerTest, EditorHooksGoWithTheWindowAndBackToTheOneItCameFrom)
{
    int calls = 0;
    TfrDesignerForm* seen = nullptr;
    // Notes both the number of calls and the window that was passed, as the hook itself takes no
    // argument: the designer that installed it has to supply itself.
    frDesignerEditorHook(dhFont) = [&](TfrDesignerForm& d) { ++calls, seen = &d; };
    Open();
    ASSERT_TRUE(frFontEditorHook);
    frFontEditorHook();
    EXPECT_EQ(seen, designer.get());
    // A second designer opened from the first one's preview takes the hooks and hands them back.
    TfrDesignerForm* first = designer.get();
    {
        TfrDesignerForm nested(false);
        nested.Page = page;
        // Taking over the hooks happens in FormShow, so the nested window need not be visible. Its
        // destructor, at the end of this block, puts back what it found.
        nested.FormShow();
        frFontEditorHook();
        EXPECT_EQ(seen, &nested);
    }
    ASSERT_TRUE(frFontEditorHook);
    frFontEditorHook();
    EXPECT_EQ(seen, first);
    designer.reset();
    // The hooks refer to the window that installed them, so after the last designer has gone each
    // of them must be empty. A leftover would call into a destroyed window.
    for (const TfrEditorHook* h : {&frMemoEditorHook, &frPictureEditorHook, &frTagEditorHook,
                                   &frRestrictionsEditorHook, &frHighlightEditorHook, &frDataFieldEditorHook,
                                   &frBandSourceEditorHook, &frCrossSourceEditorHook, &frFontEditorHook})
        EXPECT_FALSE(*h);
    EXPECT_EQ(calls, 3);
}

TEST_F(DesignerTest, AFailingCommandShowsItsErrorAndTheDesignerGoesOn)
{
    TestSupport::MessageBoxRecorder boxes;
    // The exception starts inside a command run from a mouse click. Qt does not carry exceptions
    // through its event handling, so the designer has to catch it around the command and turn it
    // into a message.
    frDesignerCommands()[QStringLiteral("PgB1")] = [](TfrDesignerForm&) {
        throw Exception(QStringLiteral("Pagina non aggiunta"));
    };
    Open();
    QTest::mouseClick(designer->PgB1, Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Errore"));
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Pagina non aggiunta"));
    EXPECT_TRUE(designer->isVisible());
    designer->N41->trigger();  // the page-tab item runs the same command
    EXPECT_EQ(boxes.Count(), 2);
}

TEST_F(DesignerTest, AddInButtonsAndDialogControlsSwappedInOnADialogPage)
{
    frRegisterAddInObject(QStringLiteral("TfrTestChartView"), [] { return new DsgTestObject; }, QImage(),
                          QStringLiteral("53133"));
    frRegisterAddInControl(QStringLiteral("TfrTestButtonControl"), [] { return new DsgTestControl; }, QImage(),
                           QStringLiteral("Pulsante"));
    TfrPage* dialog = report->Pages.Add();
    // Type 1 makes this a dialog page. Its place, size and caption describe a window of its own,
    // which the designer opens when the page is selected.
    dialog->PageType = 1;
    dialog->Left = 200;
    dialog->Top = 150;
    dialog->Width = 300;
    dialog->Height = 200;
    dialog->Caption = QStringLiteral("Scelta classe");
    Open();
    ASSERT_EQ(designer->AddInButtons.size(), 2);
    TfrTBButton* object = designer->AddInButtons[0];
    TfrTBButton* control = designer->AddInButtons[1];
    // A hint made of digits is shown as one of the engine's texts, while the one given as words
    // for the control appears unchanged.
    EXPECT_EQ(object->toolTip(), QStringLiteral("Inserisci oggetto testo"));
    EXPECT_EQ(control->toolTip(), QStringLiteral("Pulsante"));
    // The tags run on in the order of registration, objects and controls in one series, which
    // gives a button its own tool number.
    EXPECT_EQ(object->property("Tag").toInt(), 10);
    EXPECT_EQ(control->property("Tag").toInt(), 11);
    EXPECT_TRUE(object->isVisibleTo(designer->Panel4));
    EXPECT_FALSE(control->isVisibleTo(designer->Panel4));

    designer->SelectPage(1);
    ASSERT_NE(designer->PageForm(), nullptr);
    // There is one surface for both kinds of page. It moves into the dialog page's window here and
    // back into the scroll area when a report page is selected, so it must be given back before
    // that window goes.
    EXPECT_EQ(designer->Surface()->parentWidget(), designer->PageForm());
    EXPECT_EQ(designer->PageForm()->windowTitle(), QStringLiteral("Scelta classe"));
    EXPECT_EQ(designer->PageForm()->geometry().size(), QSize(300, 200));
    EXPECT_TRUE(control->isVisibleTo(designer->Panel4));
    EXPECT_FALSE(object->isVisibleTo(designer->Panel4));
    EXPECT_FALSE(designer->OB2->isVisibleTo(designer->Panel4));
    EXPECT_TRUE(designer->OB1->isVisibleTo(designer->Panel4));
    // The control inserted on a click keeps its own size.
    QTest::mouseClick(control, Qt::LeftButton);
    Send(QEvent::MouseMove, {40, 40}, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(dialog->Objects().size(), 1);
    EXPECT_EQ(Geometry(dialog->Objects().at(0)), QRect(40, 40, 75, 25));
    // Moving the window moves the page and marks the report changed.
    report->Modified = false;
    // The flag was cleared just before, because inserting the control had changed the report too.
    // What is seen afterwards comes from resizing alone.
    designer->PageForm()->resize(320, 210);
    EXPECT_EQ(dialog->Width, 320);
    EXPECT_EQ(dialog->Height, 210);
    EXPECT_TRUE(report->Modified);
    // Back on the report page the window goes and the buttons swap back.
    designer->SelectPage(0);
    EXPECT_EQ(designer->PageForm(), nullptr);
    EXPECT_EQ(designer->Surface()->parentWidget(), designer->ScrollBox1->widget());
    EXPECT_TRUE(object->isVisibleTo(designer->Panel4));
    EXPECT_FALSE(control->isVisibleTo(designer->Panel4));
    EXPECT_TRUE(designer->OB2->isVisibleTo(designer->Panel4));
}

TEST(DesignerPageForm, ClipboardKeysTranslated)
{
    // Ctrl with C, X and V turn into the older Ctrl+Insert, Shift+Delete and Shift+Insert. The
    // result is true for those and for Delete itself, which stays as it is; Ctrl+A is neither
    // changed nor passed.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int outKey;
        Qt::KeyboardModifiers outModifiers;
        bool passed;
    };
    const Case cases[] = {{Qt::Key_C, Qt::ControlModifier, Qt::Key_Insert, Qt::ControlModifier, true},
                          {Qt::Key_X, Qt::ControlModifier, Qt::Key_Delete, Qt::ShiftModifier, true},
                          {Qt::Key_V, Qt::ControlModifier, Qt::Key_Insert, Qt::ShiftModifier, true},
                          {Qt::Key_A, Qt::ControlModifier, Qt::Key_A, Qt::ControlModifier, false},
                          {Qt::Key_Delete, {}, Qt::Key_Delete, {}, true}};
    for (const Case& c : cases) {
        int key = c.key;
        // TranslateKey changes both values in place, so it works on copies and the table keeps
        // what was put in.
        Qt::KeyboardModifiers m = c.modifiers;
        EXPECT_EQ(TfrPageForm::TranslateKey(key, m), c.passed);
        EXPECT_EQ(key, c.outKey);
        EXPECT_EQ(m, c.outModifiers);
    }
    TfrPageForm form(nullptr);
    form.close();
    EXPECT_EQ(form.size(), QSize(112, 86));
}

// ---- through the engine ---------------------------------------------------------------------------------------------

TEST_F(DesignerTest, DesignReportShowsTheFirstPageAndReturnsTheModalResult)
{
    // With a second page present, opening on the first is a real choice and the tab count can be
    // checked.
    TfrPage* second = report->Pages.Add();
    Add(gtMemo, 10, 10, 50, 20);
    TestSupport::ModalRunRecorder runs;
    // The recorder runs this function in place of the modal loop, and its return value becomes the
    // result of the run. Returning 2 for a window of the wrong kind ends the run instead of
    // leaving the test waiting.
    runs.Drive([&](QObject* window) {
        auto* d = qobject_cast<TfrDesignerForm*>(window);
        EXPECT_NE(d, nullptr);
        if (!d)
            return 2;
        EXPECT_EQ(frDesigner, d);
        EXPECT_TRUE(d->MainInstance);
        EXPECT_EQ(d->CurPage(), 0);
        EXPECT_EQ(d->Page, report->Pages[0]);
        EXPECT_NE(d->Page, second);
        EXPECT_EQ(d->Tab1->count(), 2);
        QTest::mouseClick(d->ExitB, Qt::LeftButton);
        return d->property("ModalResult").toInt();
    });
    EXPECT_EQ(report->DesignReport(), 1);
    EXPECT_EQ(frDesigner, nullptr);
    EXPECT_FALSE(frMemoEditorHook) << "the hooks went with the window";
}

TEST_F(DesignerTest, EditPreparedPageOpensANonMainInstance)
{
    TfrPage prepared;
    report->EMFPages->Add(&prepared);
    auto* memo = new TfrMemoView;
    memo->Name = QStringLiteral("Memo1");
    memo->Memo = QStringList{QStringLiteral("prima")};
    memo->SetBounds(20, 20, 100, 20);
    // A live page is attached just long enough to be written by StorePage and is then dropped. The
    // designer therefore has to load the page from its stored form, as it would after a real
    // preparation, and the memo found later proves that it did.
    report->EMFPages->Pages(0).Page = std::make_unique<TfrPage>();
    report->EMFPages->Pages(0).Page->Add(memo);
    report->EMFPages->StorePage(0);
    report->EMFPages->Pages(0).Page.reset();
    TestSupport::MessageBoxRecorder boxes;
    int asked = 0;
    frUserHook.Message = [&](const MessageBoxes::Request&) { return ++asked, int(MessageBoxes::mrNo); };
    TestSupport::ModalRunRecorder runs;
    runs.Drive([&](QObject* window) {
        auto* d = qobject_cast<TfrDesignerForm*>(window);
        if (!d)
            return 2;
        EXPECT_FALSE(d->MainInstance);
        EXPECT_NE(d->Page->FindObject(QStringLiteral("Memo1")), nullptr);
        // These commands work on the report as a whole or on its pages, and are disabled although
        // no restriction is set. Saving, checked below, stays enabled.
        for (QAction* a : {d->N23, d->N19, d->N39, d->N29, d->N30, d->N25, d->N15, d->N42})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(d->OB3->isEnabled());
        EXPECT_FALSE(d->OB5->isEnabled());
        EXPECT_TRUE(d->N17->isEnabled());
        d->SetModified(true);
        d->ExitBClick();  // no question on closing
        EXPECT_FALSE(d->isVisible());
        return d->property("ModalResult").toInt();
    });
    report->EditPreparedPage(0);
    EXPECT_EQ(runs.Count(), 1);
    EXPECT_EQ(boxes.Count(), 0);
    // The designer closes without a word although the page was modified; the one question comes
    // afterwards, from the engine through the user hook. So the message box recorder sees none and
    // the hook sees one.
    EXPECT_EQ(asked, 1) << "the engine asks whether to keep the change";
    frUserHook = {};
}

// ---- tool windows through the window system ------------------------------------------------------------------

// Clicks and keys go through the window system here, where Qt drops input to a window it counts as blocked by a
// modal one: sent to the widgets directly they would pass whatever the modality.
class DesignerToolWindowTest : public DesignerTest {
protected:
    // Clicks are sent to a whole window here, so a point in a widget first has to be turned into
    // that window's coordinates.
    static QPoint In(QWidget* window, QWidget* w, QPoint at) { return w->mapTo(window, at); }
    static void Click(QWidget* window, QWidget* w, QPoint at)
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, In(window, w, at));
    }
    // The designer as the program runs it (modal on the screen, in its own loop), driven from inside the loop and
    // closed whatever the driving found.
    void RunDesignersOnTheScreen(std::function<void(TfrDesignerForm&)> drive)
    {
        // A new recorder for each run, so its count starts at 0 again when one test runs several
        // designers.
        runs.emplace();
        runs->Drive([this, drive](QObject* window) {
            auto* d = qobject_cast<TfrDesignerForm*>(window);
            if (!d)
                return 2;
            // The modal loop only starts with the Run call below, so the driving is queued and
            // runs as soon as that loop handles events. With the designer as context, the call is
            // dropped if the window is destroyed first.
            QTimer::singleShot(0, d, [this, d, drive] {
                shown = d;
                inspector = d->Inspector();
                drive(*d);
                d->close();
                if (d->isVisible())  // a question left open: the run ends all the same
                    d->hide();
            });
            return ModalRunWindow::Run(window);
        });
    }
    // Selects Memo1 in the inspector's object list, types its new left into the "Left" row, clicks the text tool
    // on the floating objects bar and double-clicks the DB fields window's caption: each through the window it
    // lies on.
    static void DriveToolWindows(TfrDesignerForm& d)
    {
        TestSupport::Settle();
        TfrInspForm* insp = d.Inspector();
        ASSERT_TRUE(insp && insp->isVisible());
        Click(insp, insp->CB1, insp->CB1->rect().center());
        // The open list of a combo box is a window of its own. Keys have to go to that window, as
        // the inspector's would not reach the list.
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr) << "the object list did not open";
        const int memo = insp->CB1->findText(QStringLiteral("Memo1"));
        // The sign gives the direction: from entry 3 to entry 1 is -2, so two presses of Up.
        // Walking from the current entry works whatever was selected before.
        const int steps = memo - insp->CB1->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(list->windowHandle(), steps < 0 ? Qt::Key_Up : Qt::Key_Down);
        QTest::keyClick(list->windowHandle(), Qt::Key_Return);
        ASSERT_EQ(d.Document.SelectionCount(), 1);
        ASSERT_EQ(insp->InspectedName, QStringLiteral("Memo1"));
        const int row = insp->Rows().IndexOf(QStringLiteral("Left"));
        ASSERT_GE(row, 0);
        // A click on the first row, then down the rows with the arrow key.
        Click(insp, insp->PaintBox1, QPoint(insp->SplitPos() + 10, insp->RowHeight() / 2));
        ASSERT_EQ(insp->RowIndex(), 0);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(insp->windowHandle(), Qt::Key_Down);
        ASSERT_EQ(insp->RowIndex(), row);
        // Selects the value already in the row, so that the digits replace it. Typing 50 behind an
        // existing 20 would give 2050.
        QTest::keyClick(insp->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(insp->windowHandle(), '5');
        QTest::keyClick(insp->windowHandle(), '0');
        QTest::keyClick(insp->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(d.Page->FindObject(QStringLiteral("Memo1"))->Left, 50) << "the inspector changed the page";
        ASSERT_TRUE(d.Panel4->IsFloat());
        QWidget* bar = d.Panel4->FloatWindow();
        ASSERT_TRUE(bar && bar->isVisible());
        Click(bar, d.OB2, d.OB2->rect().center());
        EXPECT_EQ(d.Document.Tool(), 0) << "the floating objects bar pressed the text tool";
        if (!d.MainInstance)
            return;
        // The DB fields window the main instance brings back (as the last opening left it): a double-click on its
        // caption collapses or expands it.
        auto* fields = d.findChild<TfrInsFieldsForm*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(fields && fields->isVisible());
        // The window may come back collapsed or open, depending on how the last run left it.
        // Remembering the state first lets the check ask only for a change, in whichever
        // direction.
        const bool collapsed = fields->ClientHeight() < 20;
        QTest::mouseDClick(fields->windowHandle(), Qt::LeftButton, {}, QPoint(fields->width() / 2, 5));
        EXPECT_NE(fields->ClientHeight() < 20, collapsed) << "the DB fields window took no double-click";
    }

    std::optional<TestSupport::ModalRunRecorder> runs;
    // Guarded pointers, because the questions asked after a run look at these windows when they
    // may already be destroyed. A destroyed window then reads as null.
    QPointer<TfrDesignerForm> shown;
    QPointer<TfrInspForm> inspector;
};

TEST_F(DesignerToolWindowTest, TakeInputWhereverTheDesignerOpens)
{
    // The objects bar was left floating.
    Open();
    designer->Panel4->MakeFloat(40, 300);
    // Closing stores the floating state, so the designers opened in the loop start with the
    // objects bar as a separate window.
    designer.reset();
    enum Door { OwnDoor, OverAModalWindow, PreviewPage };
    for (Door door : {OwnDoor, OverAModalWindow, PreviewPage}) {
        SCOPED_TRACE(door);
        report->Pages.Clear();
        // Each round starts with a new page whose memo is at 20. Without it the 50 typed in the
        // round before would let the check pass even if the inspector took no input.
        page = report->Pages.Add();
        Add(gtMemo, 20, 20, 100, 20)->Name = QStringLiteral("Memo1");
        TestSupport::MessageBoxRecorder boxes;
        boxes.Answer(MessageBoxes::mrNo);  // the main instance's close question
        RunDesignersOnTheScreen([](TfrDesignerForm& d) { DriveToolWindows(d); });
        if (door != PreviewPage) {
            // A report management window runs modally and opens the designer from there.
            QWidget management;
            if (door == OverAModalWindow) {
                management.setWindowModality(Qt::ApplicationModal);
                management.show();
                TestSupport::Settle();
            }
            report->DesignReport();
            EXPECT_EQ(report->Pages[0]->FindObject(QStringLiteral("Memo1"))->Left, 50);
            continue;
        }
        // The prepared page (Memo1 on it) in a modal preview; Ctrl+E edits it.
        TfrPage prepared;
        report->EMFPages->Add(&prepared);
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Memo1");
        memo->SetBounds(20, 20, 100, 20);
        report->EMFPages->Pages(0).Page = std::make_unique<TfrPage>();
        report->EMFPages->Pages(0).Page->Add(memo);
        report->EMFPages->StorePage(0);
        report->EMFPages->Pages(0).Page.reset();
        // Keeps ShowReport from waiting in a loop of its own, so the test can send Ctrl+E. The
        // window is made modal by hand instead, because that is the state the designer must be
        // usable in.
        report->ModalPreview = false;
        int asked = 0;
        bool toolWindowsAway = false;
        frUserHook.Message = [&](const MessageBoxes::Request&) {
            ++asked;
            // Looked at while the question is being asked, since that is the moment a leftover
            // inspector or bar could cover it. It needs both windows to exist still and to be
            // hidden.
            const QWidget* bar = shown ? shown->Panel4->FloatWindow() : nullptr;
            toolWindowsAway = inspector && !inspector->isVisible() && bar && !bar->isVisible();
            return int(MessageBoxes::mrYes);
        };
        auto preview = std::make_unique<TfrPreviewForm>();
        // The smart pointer owns the preview, so Qt must not delete it on closing as well.
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
        preview->setWindowModality(Qt::ApplicationModal);
        preview->ShowReport(report.get());
        TestSupport::Settle();
        QTest::keyClick(preview->windowHandle(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(runs->Count(), 1);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(toolWindowsAway) << "the question came with the inspector or a bar still on the screen";
        // The page is read again from its stored form, so the 50 found there was really written
        // back and is not just left in a live object.
        preview->Pages()->LoadPage(0);
        TfrView* edited = preview->Pages()->Pages(0).Page->FindObject(QStringLiteral("Memo1"));
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(edited->Left, 50) << "the change went into the prepared page";
        frUserHook = {};
    }
}

TEST_F(DesignerToolWindowTest, TheDialogPageWindowComesWithTheDesignerAndTakesClicks)
{
    // The report opens on a dialog page, from a window run modally.
    page->PageType = 1;
    page->Left = 200;
    page->Top = 150;
    page->Width = 300;
    page->Height = 200;
    Add(gtMemo, 20, 20, 100, 20);
    QWidget management;
    management.setWindowModality(Qt::ApplicationModal);
    management.show();
    TestSupport::Settle();
    TestSupport::MessageBoxRecorder boxes;
    boxes.Answer(MessageBoxes::mrNo);
    RunDesignersOnTheScreen([](TfrDesignerForm& d) {
        TestSupport::Settle();
        QWidget* form = d.PageForm();
        ASSERT_TRUE(form && form->isVisible()) << "the dialog page's window did not come";
        // The point (30, 30) lies inside the memo, which covers 20 to 120 across and 20 to 40
        // down. One selected object shows that the click got past the modal management window and
        // reached the surface.
        Click(form, d.Surface(), QPoint(30, 30));
        EXPECT_EQ(d.Document.SelectionCount(), 1);
    });
    report->DesignReport();
    EXPECT_EQ(runs->Count(), 1);
}

TEST_F(DesignerTest, ThePreviewOffersItsEditItemsAndGraysItsButtonsByTheDesignersSetting)
{
    // One prepared page to show.
    TfrPage prepared;
    report->EMFPages->Add(&prepared);
    report->EMFPages->Pages(0).Page = std::make_unique<TfrPage>();
    report->EMFPages->StorePage(0);
    report->EMFPages->Pages(0).Page.reset();
    report->ModalPreview = false;
    // With the report's own setting off, grey buttons in the preview can only come from what the
    // designer stored.
    report->GrayedButtons = false;
    // The designer writes its setting where the preview looks.
    Open();
    designer->SetGrayButtons(true);
    designer.reset();
    struct Case {
        bool started;
        bool items, grayed;
    };
    // The order counts: the first round needs the designer part still started, and the second
    // stops it. Without it the preview hides its edit item and no longer looks at the stored
    // setting.
    for (const Case& c : {Case{true, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(c.started);
        if (!c.started)
            frDesignerUiStop();
        auto* preview = new TfrPreviewForm;
        preview->setAttribute(Qt::WA_DeleteOnClose, false);
        preview->ShowReport(report.get());
        QApplication::processEvents();
        EXPECT_EQ(preview->ExitBtn->GrayedInactive(), c.grayed);
        QTest::mouseClick(preview->PBox, Qt::RightButton, {}, QPoint(100, 100));
        EXPECT_EQ(preview->N5->isVisible(), c.items);
        // The menu opened by the right click belongs to the preview, so it is closed before the
        // preview is deleted.
        preview->ProcMenu->close();
        delete preview;
    }
    // Starts the designer part again, as the second round stopped it and the tests that follow
    // count on it.
    frDesignerUiStart();
}

TEST_F(DesignerTest, StartAndStopPutTheEngineBack)
{
    EXPECT_TRUE(frDesignerClass);
    EXPECT_EQ(frRegistryRoot, QStringLiteral("Software\\ZuvaDaduri\\") + QGuiApplication::applicationDisplayName());
    // A value other than the default, so that the 10 read after stopping shows a reset and not
    // just an untouched value.
    frLastAttributes.FontSize = 14;
    frDesignerUiStop();
    EXPECT_FALSE(frDesignerClass);
    EXPECT_EQ(frRegistryRoot, QStringLiteral("Software\\ZuvaDaduri"));
    EXPECT_EQ(frLastAttributes.FontSize, 10);
    frDesignerUiStart();
    frDesignerUiStart();  // twice: the root is not appended to again
    frDesignerUiStop();
    // One stop is enough after two starts: starts are not counted, and the root is back without
    // the application's name.
    EXPECT_EQ(frRegistryRoot, QStringLiteral("Software\\ZuvaDaduri"));
    frDesignerUiStart();
}

}  // namespace

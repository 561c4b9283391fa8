// The string grid: a handler that refuses a move keeps the current cell, the selection, the scroll position and
// the editor as they were, whatever asked for the move; header rows and columns stay while the cells scroll; the
// in-place editor starts, follows and ends; objects in cells are typed and shared.
#include "controls/Grids.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Typed characters, also those outside ASCII that the test library's key clicks cannot send.
void Type(QWidget* target, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

class GridTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        grid = std::make_unique<TStringGrid>();
        grid->resize(300, 200);
        grid->SetColCount(12);
        grid->SetRowCount(30);
        grid->SetDefaultColWidth(50);
        grid->SetDefaultRowHeight(18);
        grid->SetOptions(grid->Options() | goEditing | goColSizing);
        for (int c = 0; c < grid->ColCount(); ++c)
            for (int r = 0; r < grid->RowCount(); ++r)
                grid->SetCells(c, r, QStringLiteral("%1.%2").arg(c).arg(r));
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        grid->OnSelectCell = [this](QObject*, int c, int r, bool& can) {
            asked.push_back({c, r});
            can = allow;
        };
        grid->OnSetEditText = [this](QObject*, int c, int r, const QString& v) { edits.append(v); };
    }
    void TearDown() override
    {
        grid.reset();
        ControlsTest::TearDown();
    }

    struct Snapshot {
        int col, row, left, top;
        TGridRect sel;
        bool editing;
        QString editorText;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const
    {
        return {grid->Col(), grid->Row(), grid->LeftCol(), grid->TopRow(), grid->Selection(), grid->EditorMode(),
                grid->EditorMode() ? grid->InplaceEditor()->text() : QString()};
    }
public:
    QPoint Center(int c, int r) const { return grid->CellRect(c, r).center(); }

    std::unique_ptr<TStringGrid> grid;
    std::vector<TGridCoord> asked;
    QStringList edits;
    bool allow = true;
};

TEST_F(GridTest, RefusedMovesChangeNothing)
{
    // Current cell scrolled to the middle, so that every move would also scroll.
    ASSERT_TRUE(grid->FocusCell(6, 15));
    ASSERT_GT(grid->LeftCol(), 1);
    ASSERT_GT(grid->TopRow(), 1);
    // A key (sent to the grid, or to the editor while editing: there plain Home and End move the caret inside the
    // text, so they go with Ctrl), a click or a move made by code.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::function<void(GridTest&)> act;
    };
    const Case cases[] = {
        {"right", Qt::Key_Right, {}, {}},
        {"left", Qt::Key_Left, {}, {}},
        {"up", Qt::Key_Up, {}, {}},
        {"down", Qt::Key_Down, {}, {}},
        {"page down", Qt::Key_PageDown, {}, {}},
        {"shift down", Qt::Key_Down, Qt::ShiftModifier, {}},
        {"home", Qt::Key_Home, {}, {}},
        {"end", Qt::Key_End, {}, {}},
        {"ctrl home", Qt::Key_Home, Qt::ControlModifier, {}},
        {"ctrl end", Qt::Key_End, Qt::ControlModifier, {}},
        {"click", Qt::Key_unknown, {},
         [](GridTest& t) {
             QTest::mouseClick(t.grid->viewport(), Qt::LeftButton, {},
                               t.Center(t.grid->LeftCol(), t.grid->TopRow()));
         }},
        {"code col", Qt::Key_unknown, {}, [](GridTest& t) { t.grid->SetCol(1); }},
        {"code cell", Qt::Key_unknown, {}, [](GridTest& t) { EXPECT_FALSE(t.grid->FocusCell(11, 29)); }},
        {"code selection", Qt::Key_unknown, {}, [](GridTest& t) { t.grid->SetSelection({1, 1, 3, 3}); }},
    };
    for (bool editing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (editing ? " while editing" : ""));
            allow = true;
            ASSERT_TRUE(grid->FocusCell(6, 15));
            if (editing) {
                QTest::keyClick(grid.get(), Qt::Key_4);
                ASSERT_TRUE(grid->EditorMode());
                QTest::keyClick(grid->InplaceEditor(), Qt::Key_2);
                ASSERT_EQ(grid->InplaceEditor()->text(), QStringLiteral("42"));
                if (c.key == Qt::Key_Left)
                    grid->InplaceEditor()->setCursorPosition(0);
            }
            const Snapshot before = Take();
            allow = false;
            asked.clear();
            if (c.act) {
                c.act(*this);
            } else if (editing) {
                Qt::KeyboardModifiers mods = c.mods;
                if (c.key == Qt::Key_Home || c.key == Qt::Key_End)
                    mods |= Qt::ControlModifier;
                QTest::keyClick(grid->InplaceEditor(), c.key, mods);
            } else {
                QTest::keyClick(grid.get(), c.key, c.mods);
            }
            EXPECT_FALSE(asked.empty()) << "the handler was not asked";
            EXPECT_EQ(Take(), before);
            if (editing) {
                EXPECT_EQ(grid->Cells(6, 15), QStringLiteral("42"));
                allow = true;
                QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
                EXPECT_FALSE(grid->EditorMode());
                EXPECT_EQ(grid->Cells(6, 15), QStringLiteral("6.15"));
            }
        }
    }
}

TEST_F(GridTest, AllowedMovesAskForTheTargetCell)
{
    ASSERT_TRUE(grid->FocusCell(2, 2));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TGridCoord expected;
    };
    const Case cases[] = {
        {Qt::Key_Right, {}, {3, 2}},  {Qt::Key_Down, {}, {3, 3}},         {Qt::Key_Home, {}, {1, 3}},
        {Qt::Key_End, {}, {11, 3}},   {Qt::Key_Left, {}, {10, 3}},        {Qt::Key_End, Qt::ControlModifier, {11, 29}},
        {Qt::Key_Up, {}, {11, 28}},   {Qt::Key_Home, Qt::ControlModifier, {1, 1}}, {Qt::Key_Up, {}, {1, 1}},
    };
    for (const Case& c : cases) {
        asked.clear();
        QTest::keyClick(grid.get(), c.key, c.mods);
        EXPECT_EQ(grid->Col(), c.expected.X);
        EXPECT_EQ(grid->Row(), c.expected.Y);
        if (!asked.empty()) {
            EXPECT_EQ(asked.back(), c.expected);
        }
        // The current cell is always wholly in view.
        const QRect r = grid->CellRect(grid->Col(), grid->Row());
        EXPECT_FALSE(r.isEmpty());
        EXPECT_LE(r.right(), grid->viewport()->width());
        EXPECT_LE(r.bottom(), grid->viewport()->height());
    }
    // Shift extends the range from its anchor; a plain move collapses it.
    QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 2}));
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 3, 2, 3}));
    // Fixed cells never become current.
    EXPECT_FALSE(grid->FocusCell(0, 5));
    EXPECT_FALSE(grid->FocusCell(5, 0));
    EXPECT_EQ(grid->Col(), 2);
}

TEST_F(GridTest, HeaderRowsAndColumnsStayWhileScrolling)
{
    grid->SetFixedRows(2);
    grid->SetFixedCols(1);
    // Every cell painted in a colour of its own, so the grabbed pixels tell which cell is where.
    auto colourOf = [](int c, int r) { return QColor(20 * c, 8 * r, 100); };
    grid->OnDrawCell = [&](QObject*, int c, int r, const QRect& rect, TGridDrawState) {
        grid->Canvas()->fillRect(rect, colourOf(c, r));
    };
    auto cellAt = [&](const QImage& img, QPoint p) { return QColor(img.pixel(p)); };
    const QPoint headerCorner = grid->CellRect(0, 1).center();
    const QPoint firstHeader = grid->CellRect(1, 0).center();
    const QPoint firstRowHeader = grid->CellRect(0, 2).center();
    const QPoint firstBody = grid->CellRect(1, 2).center();

    grid->SetLeftCol(5);
    grid->SetTopRow(20);
    EXPECT_EQ(grid->LeftCol(), 5);
    EXPECT_EQ(grid->TopRow(), 20);
    const QImage img = grid->viewport()->grab().toImage();
    EXPECT_EQ(cellAt(img, headerCorner), colourOf(0, 1));
    EXPECT_EQ(cellAt(img, firstHeader), colourOf(5, 0));     // header row follows the columns
    EXPECT_EQ(cellAt(img, firstRowHeader), colourOf(0, 20)); // header column follows the rows
    EXPECT_EQ(cellAt(img, firstBody), colourOf(5, 20));
    EXPECT_EQ(grid->MouseCoord(firstHeader.x(), firstHeader.y()), (TGridCoord{5, 0}));
    EXPECT_EQ(grid->MouseCoord(headerCorner.x(), headerCorner.y()), (TGridCoord{0, 1}));
    EXPECT_TRUE(grid->CellRect(2, 25).isEmpty());  // scrolled out to the left

    // The scroll bars move by cells, and never past the last column that fills the view.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const int maxLeft = grid->LeftCol();
    const QRect last = grid->CellRect(11, 20);
    EXPECT_FALSE(last.isEmpty());
    EXPECT_LE(last.right(), grid->viewport()->width());
    grid->SetLeftCol(maxLeft + 3);
    EXPECT_EQ(grid->LeftCol(), maxLeft);
}

TEST_F(GridTest, EditorStartsFollowsAndEnds)
{
    ASSERT_TRUE(grid->FocusCell(3, 4));
    // A printable key starts editing with that character.
    QTest::keyClicks(grid.get(), QStringLiteral("7"));
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("7"));
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("+"));
    EXPECT_EQ(grid->Cells(3, 4), QStringLiteral("7+"));
    EXPECT_EQ(edits, (QStringList{QStringLiteral("7"), QStringLiteral("7+")}));  // every change
    // Escape puts the text back and ends the edit.
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(3, 4), QStringLiteral("3.4"));
    EXPECT_EQ(edits.last(), QStringLiteral("3.4"));

    // F2 keeps the text and puts the caret after it.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("x"));
    EXPECT_EQ(grid->Cells(3, 4), QStringLiteral("3.4x"));
    // Leaving the cell ends the edit; the text stays.
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Down);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Cells(3, 4), QStringLiteral("3.4x"));

    // Enter shows and hides the editor.
    QTest::keyClick(grid.get(), Qt::Key_Return);
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("3.5"));
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());

    // A click elsewhere ends the edit too.
    QTest::keyClicks(grid.get(), QStringLiteral("9"));
    ASSERT_TRUE(grid->EditorMode());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Center(2, grid->TopRow()));
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(3, 5), QStringLiteral("9"));

    // Without the editing option keys start nothing.
    grid->SetOptions(grid->Options() & ~TGridOptions(goEditing));
    QTest::keyClicks(grid.get(), QStringLiteral("5"));
    EXPECT_FALSE(grid->EditorMode());
}

// Backspace on a selected cell opens its editor with the text selected and so empties it; Delete gives the grid no
// character and starts nothing, but deletes inside an open editor.
TEST_F(GridTest, BackspaceEmptiesTheSelectedCellAndDeleteStartsNothing)
{
    QString pressed;
    grid->OnKeyPress = [&](QObject*, QChar& key) { pressed += key; };
    ASSERT_TRUE(grid->FocusCell(3, 4));
    QTest::keyClick(grid.get(), Qt::Key_Backspace);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->text(), QString());
    EXPECT_EQ(grid->Cells(3, 4), QString());
    EXPECT_EQ(edits.last(), QString());
    EXPECT_EQ(pressed, QStringLiteral("\b")) << "the owner's key hook sees it first";
    // Escape puts the text back, as after any edit.
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(3, 4), QStringLiteral("3.4"));

    // Delete, whether or not the platform spells it as a character.
    pressed.clear();
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
    QApplication::sendEvent(grid.get(), &del);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(3, 4), QStringLiteral("3.4"));
    EXPECT_EQ(pressed, QString());
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Home);
    QKeyEvent delInEditor(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
    QApplication::sendEvent(grid->InplaceEditor(), &delInEditor);
    EXPECT_EQ(grid->Cells(3, 4), QStringLiteral(".4"));
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);

    // Taken by the owner's key hook, or without the editing option, Backspace opens nothing.
    grid->OnKeyPress = [](QObject*, QChar& key) { key = QChar(); };
    QTest::keyClick(grid.get(), Qt::Key_Backspace);
    EXPECT_FALSE(grid->EditorMode());
    grid->OnKeyPress = {};
    grid->SetOptions(grid->Options() & ~TGridOptions(goEditing));
    QTest::keyClick(grid.get(), Qt::Key_Backspace);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(3, 4), QStringLiteral("3.4"));
}

TEST_F(GridTest, EditorRefusesWhatTheCodePageCannotHold)
{
    TestSupport::MessageBoxRecorder boxes;
    // Each refusal names the characters in a warning with the program's caption.
    auto refused = [&](const QString& shown) {
        QApplication::processEvents();
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().caption, QGuiApplication::applicationDisplayName());
        EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Warning);
        EXPECT_TRUE(boxes.Last().text.contains(shown)) << boxes.Last().text.toStdString();
        boxes.Clear();
    };
    ASSERT_TRUE(grid->FocusCell(2, 2));
    Type(grid.get(), QStringLiteral("ł"));  // not in Windows-1252: nothing starts
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("2.2"));
    refused(QStringLiteral("«ł»"));
    Type(grid.get(), QStringLiteral("è"));
    ASSERT_TRUE(grid->EditorMode());
    Type(grid->InplaceEditor(), QStringLiteral("→€"));
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("è€"));
    refused(QStringLiteral("«→»"));
    grid->InplaceEditor()->insert(QStringLiteral("Łódź"));  // a paste with bad characters is refused whole
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("è€"));
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("è€"));
    EXPECT_FALSE(edits.contains(QStringLiteral("è€ód")));
    refused(QStringLiteral("«Ł», «ź»"));
    // What the code page holds goes in without a word.
    grid->InplaceEditor()->insert(QStringLiteral("ÀŒ"));
    EXPECT_EQ(grid->Cells(2, 2), QStringLiteral("è€ÀŒ"));
    QApplication::processEvents();
    EXPECT_EQ(boxes.Count(), 0);
}

// After a move the handler refuses, whatever asked for it and wherever the focus went, the next typed key goes
// into the cell that kept the selection, its editor open and showing it.
TEST_F(GridTest, KeysAfterARefusedMoveReachTheOpenEditor)
{
    grid->SetOptions(grid->Options() | goTabs);
    QLineEdit elsewhere;  // another control of the program (a message box's button, a picker)
    elsewhere.show();
    grid->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    struct Case {
        const char* name;
        std::function<void(GridTest&, QLineEdit&)> act;
    };
    const Case cases[] = {
        {"click on another cell",
         [](GridTest& t, QLineEdit&) {
             QTest::mouseClick(t.grid->viewport(), Qt::LeftButton, {}, t.Center(2, t.grid->TopRow()));
         }},
        {"arrow down", [](GridTest& t, QLineEdit&) { QTest::keyClick(t.grid->InplaceEditor(), Qt::Key_Down); }},
        {"arrow right at the end",
         [](GridTest& t, QLineEdit&) { QTest::keyClick(t.grid->InplaceEditor(), Qt::Key_Right); }},
        {"tab", [](GridTest& t, QLineEdit&) { QTest::keyClick(t.grid->InplaceEditor(), Qt::Key_Tab); }},
        {"focus given to the grid", [](GridTest& t, QLineEdit&) { t.grid->setFocus(Qt::OtherFocusReason); }},
        {"another control and back",
         [](GridTest& t, QLineEdit& other) {
             other.activateWindow();
             other.setFocus();
             t.grid->activateWindow();
             t.grid->setFocus(Qt::ActiveWindowFocusReason);
         }},
        {"click refused, then a key to the grid itself",
         [](GridTest& t, QLineEdit&) {
             QTest::mouseClick(t.grid->viewport(), Qt::LeftButton, {}, t.Center(2, t.grid->TopRow()));
             QTest::keyClick(t.grid.get(), Qt::Key_3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        allow = true;
        ASSERT_TRUE(grid->FocusCell(4, 3));
        QTest::keyClick(grid.get(), Qt::Key_1);
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_1);
        ASSERT_EQ(grid->Cells(4, 3), QStringLiteral("11"));
        allow = false;
        asked.clear();
        c.act(*this, elsewhere);
        QApplication::processEvents();
        ASSERT_TRUE(grid->EditorMode());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, grid->InplaceEditor()) << focus->metaObject()->className();
        QTest::keyClick(focus, Qt::Key_7);
        EXPECT_EQ(grid->Col(), 4);
        EXPECT_EQ(grid->Row(), 3);
        EXPECT_TRUE(grid->Cells(4, 3).startsWith(QStringLiteral("11"))) << grid->Cells(4, 3).toStdString();
        EXPECT_TRUE(grid->Cells(4, 3).endsWith(u'7')) << grid->Cells(4, 3).toStdString();
        EXPECT_EQ(grid->InplaceEditor()->text(), grid->Cells(4, 3));
        allow = true;
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
    }
}

TEST_F(GridTest, ObjectsAreTypedAndShared)
{
    struct A {
        int v;
    };
    struct B {
        int v;
    };
    auto a = std::make_shared<A>(A{1});
    std::weak_ptr<A> weak = a;
    grid->SetObjects(2, 0, a);
    a.reset();
    ASSERT_TRUE(grid->Objects<A>(2, 0));
    EXPECT_EQ(grid->Objects<A>(2, 0)->v, 1);
    EXPECT_FALSE(grid->Objects<B>(2, 0));  // another kind gives none
    EXPECT_FALSE(grid->Objects<A>(3, 0));  // an empty cell gives none
    EXPECT_FALSE(grid->Objects<A>(99, 0)); // outside the grid gives none

    // Kept by a holder while the grid lets go; released when nobody holds it.
    std::shared_ptr<A> holder = grid->Objects<A>(2, 0);
    grid->ClearCol(2);
    EXPECT_FALSE(weak.expired());
    holder.reset();
    EXPECT_TRUE(weak.expired());

    // Refilling a cell releases the old object; reshaping keeps the cells that remain.
    auto b1 = std::make_shared<B>(B{1});
    std::weak_ptr<B> weakB = b1;
    grid->SetObjects(4, 6, std::move(b1));
    grid->SetObjects(4, 6, std::make_shared<B>(B{2}));
    EXPECT_TRUE(weakB.expired());
    grid->SetColCount(6);
    grid->SetRowCount(8);
    EXPECT_EQ(grid->Objects<B>(4, 6)->v, 2);
    EXPECT_EQ(grid->Cells(5, 7), QStringLiteral("5.7"));
    grid->SetColCount(4);
    EXPECT_FALSE(grid->Objects<B>(4, 6));
    grid->SetColCount(6);
    EXPECT_FALSE(grid->Objects<B>(4, 6));
    EXPECT_EQ(grid->Cells(4, 6), QString());
}

TEST_F(GridTest, MouseUpAndKeyPressReachTheirHandlers)
{
    QList<TGridCoord> ups;
    grid->OnMouseUp = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        ups.append(grid->MouseCoord(x, y));
    };
    QString typed;
    grid->OnKeyPress = [&](QObject*, QChar& key) {
        typed += key;
        if (key == u'z')
            key = QChar();  // consumed: no editing starts
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Center(3, 3));
    EXPECT_EQ(grid->Col(), 3);
    ASSERT_EQ(ups.size(), 1);
    EXPECT_EQ(ups[0], (TGridCoord{3, 3}));
    QTest::keyClicks(grid.get(), QStringLiteral("z"));
    EXPECT_FALSE(grid->EditorMode());
    QTest::keyClicks(grid.get(), QStringLiteral("a"));
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(typed, QStringLiteral("za"));
    // Dragging a header column's right edge sizes it.
    const QRect header = grid->CellRect(2, 0);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(header.right() + 1, header.center().y()));
    QMouseEvent move(QEvent::MouseMove, QPointF(header.right() + 21, header.center().y()),
                     grid->viewport()->mapToGlobal(QPointF(header.right() + 21, header.center().y())),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(header.right() + 21, header.center().y()));
    EXPECT_EQ(grid->ColWidths(2), 70);
}

}  // namespace

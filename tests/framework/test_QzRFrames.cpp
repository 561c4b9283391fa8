// The frame chain in a child window over rows made in memory: shortcuts live only in the frame that has the focus
// (nested frames included), the context bar, pages that follow the edit state, the window's other grid frames
// frozen while one edits, Enter on a row that may not be edited, locked rows in red, the "Record" menu merged into
// the main window and mirroring the tool bar, the read-only grid frame, the record actions as declared, and Tab
// cycling on the detail page.
#include "FrameFixture.h"

#include "framework/QzCActions.h"
#include "framework/QzCDBCtrls.h"
#include "framework/QzCDBGrid.h"
#include "framework/QzCPageControl.h"
#include "framework/QzCTabOrderMngr.h"
#include "framework/QzCToolBar.h"
#include "framework/QzUMessages.h"
#include "platform/Color.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

using FrameChainTest = FrameTest;

// Two grid frames side by side in one child window, each over its own rows.
struct TwoGrids {
    ChildWindow* child;
    GridFrame* a;
    GridFrame* b;
    TClientDataSet* rowsA;
    TClientDataSet* rowsB;
};

// Rows numbers the keys from 1, so in a set of three the last row has key 3 and the first key 1.
// The test reads the current key of both sets after each key press, which shows which frame took
// it and that the other stayed still.
TEST_F(FrameChainTest, CtrlHomeMovesOnlyTheFocusedGridFrame)
{
    ChildWindow* child = NewChild();
    auto* a = new GridFrame(child->paMain, QStringLiteral("Voti"));
    auto* b = new GridFrame(child->paMain, QStringLiteral("Note"));
    child->Layout()->addWidget(a);
    child->Layout()->addWidget(b);
    TClientDataSet* rowsA = Rows({{"Rossi", 0}, {"Bianchi", 0}, {"Verdi", 0}});
    TClientDataSet* rowsB = Rows({{"Neri", 0}, {"Gialli", 0}, {"Blu", 0}});
    a->xdsMain->SetDataSet(rowsA);
    b->xdsMain->SetDataSet(rowsB);
    Open(child);
    // Both sets start on key 3, so a Ctrl+Home that reached the wrong frame would show as a 1
    // where a 3 is expected.
    rowsA->Last();
    rowsB->Last();
    Focus(a->grFrame);
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Key(rowsA), 1);
    EXPECT_EQ(Key(rowsB), 3);
    Focus(b->grFrame);
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Key(rowsB), 1);
    // Entering one frame cleared the other's shortcuts.
    EXPECT_EQ(b->xacFirst->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Home));
    // The action is still there, but its key sequence is empty while the focus is elsewhere. Code
    // that needs the declared key of an unfocused frame has to take it from SavedShortcuts.
    EXPECT_TRUE(a->xacFirst->shortcut().isEmpty());
    // The second frame goes from 1 back to 3 while the first stays on 1, although it had the focus
    // before and still holds its own actions.
    Press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Key(rowsB), 3);
    EXPECT_EQ(Key(rowsA), 1);
}

TEST_F(FrameChainTest, ANestedFramesShortcutsLiveAndTheOutersCleared)
{
    ChildWindow* child = NewChild();
    auto* outer = new GridFrame(child->paMain, QStringLiteral("Esterno"));
    // The inner frame is a child of the outer one's grid page, so focus inside it is also focus
    // inside the outer frame. The shortcuts work for a widget and its children, so both frames
    // would answer Ctrl+Down, and Qt triggers neither action when a key is ambiguous.
    auto* inner = new GridFrame(outer->tsGrid, QStringLiteral("Interno"));
    outer->tsGrid->layout()->addWidget(inner);
    outer->CollectActionShortcuts();  // the nested frame's lists too
    child->Layout()->addWidget(outer);
    TClientDataSet* outerRows = Rows({{"Rossi", 0}, {"Bianchi", 0}});
    TClientDataSet* innerRows = Rows({{"Neri", 0}, {"Gialli", 0}});
    outer->xdsMain->SetDataSet(outerRows);
    inner->xdsMain->SetDataSet(innerRows);
    Open(child);
    // One list belongs to the outer frame and one to the inner. The second is found because
    // CollectActionShortcuts runs after the inner frame has been created.
    EXPECT_EQ(outer->ActionLists().size(), 2);

    Focus(inner->grFrame);
    // The inner frame keeps its keys and the outer one loses them, so Ctrl+Down has a single
    // taker: the inner set goes from key 1 to 2 and the outer stays on 1.
    EXPECT_EQ(inner->xacNext->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
    EXPECT_TRUE(outer->xacNext->shortcut().isEmpty());
    EXPECT_TRUE(outer->xacEdit->shortcut().isEmpty());
    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Key(innerRows), 2);
    EXPECT_EQ(Key(outerRows), 1);

    // Back on the outer frame's own grid: its shortcuts come back.
    Focus(outer->grFrame);
    EXPECT_EQ(outer->xacNext->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
    Press(Qt::Key_Down, Qt::ControlModifier);
    // Both sets now stand on key 2, each moved once by its own frame. A press handled by both
    // would have sent the outer set on too early, at the check above.
    EXPECT_EQ(Key(outerRows), 2);
    EXPECT_EQ(Key(innerRows), 2);
}

TEST_F(FrameChainTest, TheContextBarShowsWithAHintOrCustomInformation)
{
    // The bar has two independent reasons to show, the hint and the custom field. The test turns
    // on the hint, takes it away, then turns on the custom field alone, calling UpdateContextBar
    // after each change so that the bar is worked out again.
    ChildWindow* child = NewChild();
    auto* frame = new EditFrame(child->paMain, QString(), 0);
    child->Layout()->addWidget(frame);
    Open(child);
    EXPECT_FALSE(frame->paContextBar->isVisible());
    frame->SetHint(QStringLiteral("Voti della classe"));
    frame->UpdateContextBar();
    EXPECT_TRUE(frame->paContextBar->isVisible());
    EXPECT_EQ(frame->laFrameCaption->text(), QStringLiteral("Voti della classe"));
    EXPECT_EQ(frame->paContextBar->height(), 21);
    EXPECT_EQ(frame->paContextBar->palette().color(QPalette::Window), ColorToQColor(clTeal));
    // With the custom field not shown yet, an empty hint leaves the bar nothing to tell, so it
    // goes away again.
    frame->SetHint(QString());
    frame->UpdateContextBar();
    EXPECT_FALSE(frame->paContextBar->isVisible());
    frame->paCustomInfo->setText(QStringLiteral("3 debiti"));
    frame->paCustomInfo->show();
    frame->UpdateContextBar();
    EXPECT_TRUE(frame->paContextBar->isVisible());
    EXPECT_EQ(frame->paCustomInfo->width(), 108);

    // A double click on the custom field tells its hint.
    TestSupport::MessageBoxRecorder boxes;
    // This is the custom field's own hint, apart from the frame's hint, which is empty by now. The
    // box therefore cannot have taken its text from the frame.
    frame->SetCustomInfoHint(QStringLiteral("Debiti formativi"));
    QTest::mouseDClick(frame->paCustomInfo, Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Debiti formativi"));
    EXPECT_EQ(boxes.Last().caption, QzMessageDlgCaption(mtInformation));
}

TEST_F(FrameChainTest, PagesFollowTheEditStateAndOtherGridFramesFreeze)
{
    // Frame a edits and frame b looks on. The same steps run once ending in cancel and once in
    // post, and both ends must bring back the page, the colours, the actions and the data set's
    // controls.
    ChildWindow* child = NewChild();
    auto* a = new GridFrame(child->paMain, QStringLiteral("Voti"));
    auto* b = new GridFrame(child->paMain, QStringLiteral("Note"));
    child->Layout()->addWidget(a);
    child->Layout()->addWidget(b);
    a->xdsMain->SetDataSet(Rows({{"Rossi", 0}, {"Bianchi", 0}}));
    TClientDataSet* rowsB = Rows({{"Neri", 0}, {"Gialli", 0}});
    b->xdsMain->SetDataSet(rowsB);
    Open(child);
    TQzPageControl* pc = a->pcMain;
    EXPECT_EQ(pc->ActivePage(), a->tsGrid);
    EXPECT_EQ(pc->TabBar()->tabText(0), QStringLiteral("Griglia"));
    EXPECT_EQ(pc->TabBar()->tabText(1), QStringLiteral("Dettaglio"));

    for (const char* end : {"cancel", "post"}) {
        // The focus has to be on this grid first, because Ctrl+Insert is live just in the focused
        // frame. On the second pass this also checks that the first left the frame ready to insert
        // again.
        Focus(a->grFrame);
        EXPECT_TRUE(a->xacInsert->isEnabled()) << end;
        Press(Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(a->xdsMain->EditState(), esInsert) << end;
        // The frame turns the page by itself on the change to esInsert; the test never selects the
        // detail page here.
        EXPECT_EQ(pc->ActivePage(), a->tsDetail) << end;
        EXPECT_FALSE(pc->PageEnabled(0)) << end;
        // The grid page is out of reach while editing.
        QTest::mouseClick(pc->TabBar(), Qt::LeftButton, {}, pc->TabBar()->tabRect(0).center());
        EXPECT_EQ(pc->ActivePage(), a->tsDetail) << end;
        // A page change asked for by code is refused as well as the click, and the result tells
        // the caller so.
        EXPECT_FALSE(pc->SelectPage(0)) << end;
        // The other grid frame is grey and deaf.
        EXPECT_FALSE(b->grFrame->isEnabled()) << end;
        EXPECT_EQ(b->grFrame->Color(), clBtnFace) << end;
        EXPECT_EQ(b->grFrame->GridFont().Color, clInactiveCaption) << end;
        // Freezing reaches the data set as well as the grid: with its controls disabled, moves in
        // it are not passed on to the controls. The matching enable must come when editing ends,
        // as the check below expects.
        EXPECT_TRUE(rowsB->ControlsDisabled()) << end;
        EXPECT_FALSE(b->xacNext->isEnabled()) << end;

        // The loop variable is a plain char pointer, and comparing two of those with == compares
        // addresses. QByteArray makes it a comparison of the text.
        if (QByteArray(end) == "cancel")
            a->xacCancel->trigger();
        else
            a->xacPost->trigger();
        EXPECT_EQ(a->xdsMain->EditState(), esBrowse) << end;
        EXPECT_EQ(pc->ActivePage(), a->tsGrid) << end;
        EXPECT_TRUE(pc->PageEnabled(0)) << end;
        EXPECT_TRUE(b->grFrame->isEnabled()) << end;
        EXPECT_EQ(b->grFrame->Color(), clWindow) << end;
        EXPECT_EQ(b->grFrame->GridFont().Color, clWindowText) << end;
        // Disabling and enabling have to balance. If one pass left a disable behind, the set would
        // still be disabled here.
        EXPECT_FALSE(rowsB->ControlsDisabled()) << end;
        EXPECT_TRUE(b->xacNext->isEnabled()) << end;
    }

    // Editing started on the detail page comes back to it.
    pc->SelectPage(1);
    // The insert goes straight to the data source, without the action or the keyboard, so the page
    // logic must follow the edit state and not the action. In the loop editing began on the grid
    // page and returned there; here it begins and ends on the detail page.
    a->xdsMain->Insert();
    a->xdsMain->Cancel();
    EXPECT_EQ(pc->ActivePage(), a->tsDetail);
}

TEST_F(FrameChainTest, TabPastTheLastControlOfTheDetailPageReturnsToItsFirst)
{
    // The detail page has two edits, edName and edCity. Tab has to stay among them while a record
    // is being edited and not wander to the tab bar or to another frame.
    ChildWindow* child = NewChild();
    auto* frame = new GridFrame(child->paMain, QStringLiteral("Voti"));
    child->Layout()->addWidget(frame);
    frame->xdsMain->SetDataSet(Rows({{"Rossi", 0}}));
    Open(child);
    Focus(frame->grFrame);
    // Inserting is what brings the detail page to the front, and its edits can take the focus only
    // when the page is visible.
    frame->xacInsert->trigger();
    ASSERT_EQ(frame->pcMain->ActivePage(), frame->tsDetail);
    EXPECT_EQ(frame->CurrentTabSheet(), frame->tsDetail);
    // The walk starts from a known edit, so the order is edName, edCity, edName, whatever had the
    // focus after the insert.
    Focus(frame->edName);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), frame->edCity);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), frame->edName);
    // Two more presses make a second full round, which shows that the wrap works again after its
    // first use.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), frame->edName);
}

TEST_F(FrameChainTest, EnterOnARowThatMayNotBeEditedWarns)
{
    // Two different reasons forbid the edit: the row itself is locked, or the whole frame is
    // read-only while its row is free. Both must end in the same single warning.
    struct Case {
        const char* name;
        bool readOnlyFrame;
        int lockedRow;  // the row Enter is pressed on
    };
    const Case cases[] = {{"locked row", false, 1}, {"read-only frame", true, 0}};
    for (const Case& c : cases) {
        ChildWindow* child = NewChild();
        // A conditional expression needs one common type, and the two frame classes are not
        // convertible to each other. Casting one branch to their shared base lets the other
        // convert by itself.
        TfrQzDBRWGrid* frame = c.readOnlyFrame ? static_cast<TfrQzDBRWGrid*>(new TfrQzDBROGrid(child->paMain))
                                               : new GridFrame(child->paMain);
        child->Layout()->addWidget(frame);
        // The number goes in as the second value of the single row, its lock: 1 makes Rossi a
        // locked row, 0 a free one.
        frame->xdsMain->SetDataSet(Rows({{"Rossi", c.lockedRow}}));
        Open(child);
        // Made anew in each pass, so the count starts at 0 and the 1 expected below belongs to
        // this case alone.
        TestSupport::MessageBoxRecorder boxes;
        Focus(frame->grFrame);
        // The edit action is disabled, so it cannot give the warning itself. Enter has to be
        // handled apart from it, or the user would press the key and see nothing.
        EXPECT_FALSE(frame->xacEdit->isEnabled()) << c.name;
        Press(Qt::Key_Return);
        ASSERT_EQ(boxes.Count(), 1) << c.name;
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Modifica non permessa")) << c.name;
        EXPECT_EQ(boxes.Last().caption, QzMessageDlgCaption(mtWarning)) << c.name;
        EXPECT_EQ(boxes.Last().buttons, QList<int>{MessageBoxes::mrOk}) << c.name;
        // The window goes and its pending deletes are carried out within the pass, so the next
        // case has its new child window to itself.
        child->Close();
        FlushDeletes();
    }
}

// The share of red text pixels in a cell of the grid's picture.
int RedPixels(const QImage& image, const QRect& cell)
{
    // The result is a number of pixels, which is why the test compares it with a small count and
    // not with a fraction.
    int red = 0;
    // The bounds are inclusive because QRect::right() is left + width - 1, and bottom() likewise.
    // With < the last column and row of the cell would be left out.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for smoothed text edges. Pure red (255, 0, 0) counts; white
            // fails on green and blue, black on red, and a half-blended edge such as (255, 128,
            // 128) is left out as too pale.
            if (c.red() > 160 && c.green() < 90 && c.blue() < 90)
                ++red;
        }
    return red;
}

TEST_F(FrameChainTest, ALockedRowIsRedExceptInTheFocusedCell)
{
    // The three rows are free, locked, free, so the middle one can be compared with a neighbour on
    // either side. The test paints the grid for real and looks at the colours in the picture.
    ChildWindow* child = NewChild();
    auto* frame = new GridFrame(child->paMain, QStringLiteral("Voti"));
    child->Layout()->addWidget(frame);
    TClientDataSet* rows = Rows({{"Rossi", 0}, {"Bianchi", 1}, {"Verdi", 0}});
    frame->xdsMain->SetDataSet(rows);
    Open(child);
    // First and Next put the cursor on Bianchi, data row 1, which is the locked one. Together with
    // the selected column below, this makes cell (1, 1) the focused one.
    rows->First();
    rows->Next();
    Focus(frame->grFrame);
    frame->grFrame->SetSelectedIndex(1);  // the name column
    // The change of focus and selection has to be painted before the picture is taken, or it would
    // show the earlier state.
    QApplication::processEvents();
    const QImage image = frame->grFrame->viewport()->grab().toImage();
    TQzDBGrid* g = frame->grFrame;
    const auto cell = [&](int dataCol, int dataRow) {
        // CellRect counts title rows and raw columns, while the test thinks in data cells. With
        // one title row, data row 1 is raw row 2.
        QRect r = g->CellRect(g->DataToRawColumn(dataCol), dataRow + g->TitleRows());
        // The rectangle is relative to the grid, but the picture starts at the viewport's corner.
        // With a viewport at (2, 2), a cell at (2, 22) is found at (0, 20) in the picture.
        r.translate(-g->viewport()->pos());
        return r;
    };
    // A few pixels are enough as proof of red text. An exact count would depend on the font and
    // its smoothing.
    EXPECT_GT(RedPixels(image, cell(0, 1)), 3);   // locked row, key column
    EXPECT_GT(RedPixels(image, cell(2, 1)), 3);   // locked row, lock column
    // The focused cell belongs to the same locked row, so its lack of red comes from the selection
    // winning over the lock colour.
    EXPECT_EQ(RedPixels(image, cell(1, 1)), 0);   // the focused cell
    EXPECT_EQ(RedPixels(image, cell(1, 0)), 0);   // rows not locked
    EXPECT_EQ(RedPixels(image, cell(1, 2)), 0);
}

TEST_F(FrameChainTest, RecordMenuMergedAndMirroringTheToolBar)
{
    // A read-write and a read-only frame share one window, each with its own Record menu. The main
    // menu bar must show just one of them, that of the frame with the focus.
    ChildWindow* child = NewChild();
    auto* rw = new GridFrame(child->paMain, QStringLiteral("Voti"));
    auto* ro = new TfrQzDBROGrid(child->paMain);
    child->Layout()->addWidget(rw);
    child->Layout()->addWidget(ro);
    rw->xdsMain->SetDataSet(Rows({{"Rossi", 0}}));
    ro->xdsMain->SetDataSet(Rows({{"Neri", 0}}));
    Open(child);
    Focus(rw->grFrame);

    QStringList bar;
    for (QAction* a : main->menuBar()->actions())
        bar.append(a->text());
    // There is one "&Record" entry although two frames have such a menu, and it stands between the
    // main window's own entries and not at the end.
    EXPECT_EQ(bar, (QStringList{"File", "Visualizza", "&Record", "Finestra", "?"}));
    ASSERT_EQ(rw->miRecord->actions().size(), 1);
    EXPECT_EQ(rw->miCurrentArc->title(), QStringLiteral("Archivio corrente"));
    EXPECT_EQ(TMainMenu::GroupIndex(rw->miRecord), 20);

    // Separators have no text worth comparing, so they are written as "-"; this lets one list
    // check both the order and the grouping.
    const auto entries = [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    };
    EXPECT_EQ(entries(rw->miCurrentArc),
              (QStringList{"&Primo", "Pre&cedente", "&Successivo", "&Ultimo", "-", "&Inserisci", "C&ancella",
                           "&Modifica", "-", "C&onferma", "A&nnulla", "Aggi&orna"}));
    // The menu holds the very same action objects as the frame, not copies, so a change of state
    // shows in both places. The separators count as entries: 4 + 1 + 3 + 1 + 3 makes 12, and the
    // last index is 11.
    EXPECT_EQ(rw->miCurrentArc->actions()[0], rw->xacFirst);
    EXPECT_EQ(rw->miCurrentArc->actions()[11], rw->xacRefresh);

    // The read-only frame: what it offers, on its bar and in its menu.
    Focus(ro->grFrame);
    // Hidden actions are skipped here, so the list is what the user sees. With the editing groups
    // gone a single separator is left between xacLast and xacRefresh; two in a row would show up
    // in this list.
    QStringList shown;
    for (QAction* a : ro->xoaCustom->actions())
        if (a->isVisible())
            shown.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(shown, (QStringList{"xacFirst", "xacPrior", "xacNext", "xacLast", "-", "xacRefresh"}));
    // Hiding alone takes the action off the bar; being disabled as well keeps it from being
    // triggered by its key.
    for (TDataSetAction* a : std::initializer_list<TDataSetAction*>{ro->xacInsert, ro->xacDelete, ro->xacEdit,
                                                                   ro->xacPost, ro->xacCancel}) {
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    EXPECT_FALSE(ro->xacTrash->isVisible());
    EXPECT_FALSE(ro->xacSetDisable->isVisible());
    EXPECT_TRUE(ro->xacInsert->Locked());
    // With AutoEdit on, typing in a data control would start an edit by itself, going round the
    // hidden actions.
    EXPECT_FALSE(ro->xdsMain->AutoEdit);
    // Moving the focus replaced the merged menu: the third place, held by the other frame's menu
    // before, now belongs to this one.
    EXPECT_EQ(main->menuBar()->actions()[2], ro->miRecord->menuAction());
}

TEST_F(FrameChainTest, TheTwelveRecordActions)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* hint;
        QKeySequence shortcut;
        bool image;
    };
    const Case cases[] = {
        {"xacFirst", "&Primo", "Primo elemento", QKeySequence(Qt::CTRL | Qt::Key_Home), true},
        {"xacPrior", "Pre&cedente", "Elemento precedente", QKeySequence(Qt::CTRL | Qt::Key_Up), true},
        {"xacNext", "&Successivo", "Elemento successivo", QKeySequence(Qt::CTRL | Qt::Key_Down), true},
        {"xacLast", "&Ultimo", "Ultimo elemento", QKeySequence(Qt::CTRL | Qt::Key_End), true},
        {"xacInsert", "&Inserisci", "Nuovo elemento", QKeySequence(Qt::CTRL | Qt::Key_Insert), true},
        {"xacDelete", "C&ancella", "Cancella elemento", QKeySequence(Qt::CTRL | Qt::Key_Delete), true},
        {"xacEdit", "&Modifica", "Modifica elemento", QKeySequence(Qt::Key_F2), true},
        {"xacPost", "C&onferma", "Conferma modifiche", QKeySequence(Qt::CTRL | Qt::Key_Return), true},
        {"xacCancel", "A&nnulla", "Annulla modifiche", QKeySequence(Qt::CTRL | Qt::Key_Z), true},
        {"xacRefresh", "Aggi&orna", "Aggiorna dati", QKeySequence(Qt::Key_F5), true},
        {"xacTrash", "C&ancella", "Cancella elemento", QKeySequence(), true},
        {"xacSetDisable", "Storicizza", "Storicizza elemento", QKeySequence(), false},
    };
    // The frame has no parent and is never shown or focused, so its shortcuts are still as
    // declared and have not been cleared by a focus change.
    GridFrame frame(nullptr);
    const QList<QAction*> actions = frame.alFrame->Actions();
    // Fatal on purpose: the loop below indexes the actions by the position in the table, and a
    // shorter list would be read past its end.
    ASSERT_EQ(actions.size(), 12);
    // Position matters as much as content, since the saved shortcuts below are looked up by the
    // same index.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        QAction* a = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(a->objectName(), QLatin1String(c.name));
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        EXPECT_EQ(a->shortcut(), c.shortcut) << c.name;
        // Just xacSetDisable is declared without a picture, so for that row the test demands an
        // empty icon.
        EXPECT_EQ(!a->icon().isNull(), c.image) << c.name;
        EXPECT_EQ(a->property("Category").toString(), QStringLiteral("QzDataset")) << c.name;
        // This context makes a key work when the focus is in the frame or in a child of it. It
        // would include frames nested inside, which is why the outer frame's keys are cleared
        // while a nested one has the focus.
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetWithChildrenShortcut) << c.name;
        // A static_cast is not checked at run time, so this relies on the list holding nothing but
        // TDataSetAction objects.
        EXPECT_EQ(static_cast<TDataSetAction*>(a)->DataSource(), frame.xdsMain) << c.name;
        // The saved list keeps the declared keys in the order of the actions, including the empty
        // ones of the last two. Leaving one out would shift the keys that follow on to the wrong
        // actions.
        EXPECT_EQ(frame.SavedShortcuts(frame.alFrame).value(static_cast<qsizetype>(i)), c.shortcut) << c.name;
    }
    EXPECT_EQ(frame.xoaCustom->Caption(), QStringLiteral("Barra degli Strumenti"));
    EXPECT_EQ(frame.GetMainControl(), frame.grFrame);
    // No control has had the focus yet, and the answer is the main control and not null.
    EXPECT_EQ(frame.LastFocusedControl(), frame.grFrame);
}

// Two grid frames as the teacher sees them, saved when a screenshot folder is given.
TEST_F(FrameChainTest, Screenshot)
{
    // The checks on the bars, the pages and the frozen grid run on each call; the folder decides
    // just whether the pictures are written.
    ChildWindow* child = NewChild();
    child->setWindowTitle(QStringLiteral("Voti e Assenze"));
    auto* a = new GridFrame(child->paMain, QStringLiteral("Alunni della classe"));
    auto* b = new TfrQzDBROGrid(child->paMain);
    b->SetHint(QStringLiteral("Materie"));
    b->paCustomInfo->setText(QStringLiteral("2 materie"));
    b->paCustomInfo->show();
    child->Layout()->addWidget(a);
    child->Layout()->addWidget(b);
    a->xdsMain->SetDataSet(Rows({{"Rossi Marco", 0}, {"Bianchi Luca", 1}, {"Verdi Anna", 0}, {"Neri Sara", 0}}));
    b->xdsMain->SetDataSet(Rows({{"Italiano", 0}, {"Storia", 1}}));
    Open(child, {700, 520});
    // A fixed place inside the main window keeps the window fully in view and the pictures alike
    // from run to run.
    child->SubWindow()->move(0, 0);
    Focus(a->grFrame);
    a->grFrame->SetSelectedIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(a->paContextBar->isVisible());
    EXPECT_TRUE(b->paContextBar->isVisible());
    const QImage image = main->grab().toImage();
    // The variable gives an empty string when it is not set, and then both pictures are taken but
    // not saved.
    const QString folder = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("frames_two_grids.png"))));
    }
    // Inserting in the first frame: its detail page, the other grid grey.
    a->xacInsert->trigger();
    // Page change and greying have to be painted before the second picture is taken.
    QApplication::processEvents();
    EXPECT_EQ(a->pcMain->ActivePage(), a->tsDetail);
    EXPECT_FALSE(b->grFrame->isEnabled());
    EXPECT_EQ(child->FrameCount(), 2);
    const QImage editing = main->grab().toImage();
    if (!folder.isEmpty()) {
        EXPECT_TRUE(editing.save(QDir(folder).filePath(QStringLiteral("frames_editing.png"))));
    }
    // Ends the insert, so the window is not torn down in the middle of an edit.
    a->xacCancel->trigger();
}

}  // namespace

namespace {

// Leaving the detail page remembers the data edit that had the focus; coming back by its tab focuses it again.
// A remembered control that has gone since counts as none.
TEST_F(FrameChainTest, TheDetailPageGivesTheFocusBackToItsDataEdit)
{
    ChildWindow* child = NewChild();
    auto* frame = new GridFrame(child->paMain, QStringLiteral("Voti"));
    // The frame's own edits are plain ones, so a data edit is added to the detail page here. It
    // needs both the source and the field set below to be bound to the rows.
    auto* dataEdit = new TQzDBEdit(frame->tsDetail);
    dataEdit->setObjectName(QStringLiteral("edData"));
    frame->tsDetail->layout()->addWidget(dataEdit);
    child->Layout()->addWidget(frame);
    frame->xdsMain->SetDataSet(Rows({{"Rossi", 0}}));
    dataEdit->SetDataSource(frame->xdsMain);
    dataEdit->SetDataField(QStringLiteral("snome"));
    Open(child);
    QTabBar* tabs = frame->pcMain->TabBar();
    // A real mouse click goes the user's way through the tab bar. The events are run afterwards so
    // that focus changes put off until later have happened before the checks.
    const auto clickTab = [&](int index) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
    };
    clickTab(1);
    ASSERT_EQ(frame->pcMain->ActivePage(), frame->tsDetail);
    EXPECT_EQ(frame->CurrentTabSheet(), frame->tsDetail);
    Focus(dataEdit);
    ASSERT_EQ(QApplication::focusWidget(), dataEdit);
    clickTab(0);
    EXPECT_EQ(frame->RememberedDataEdit(), dataEdit);
    EXPECT_EQ(frame->CurrentTabSheet(), frame->tsGrid);
    // The focus is moved to the grid on purpose. Finding it on the data edit after the next click
    // then shows that it was given back and had not simply stayed there.
    Focus(frame->grFrame);
    clickTab(1);
    EXPECT_EQ(QApplication::focusWidget(), dataEdit);

    // A plain edit is no data edit: nothing is remembered.
    Focus(frame->edName);
    clickTab(0);
    // The data edit remembered earlier is forgotten too: leaving the page from a plain edit
    // overwrites the memory with nothing and does not keep the older control.
    EXPECT_EQ(frame->RememberedDataEdit(), nullptr);

    // A frame's last focused control destroyed: the window's frame move focuses the frame's first control.
    frame->RememberFocus(frame->edCity);
    delete frame->edCity;
    // The frame's member is a plain pointer and would go on pointing at the destroyed edit, so it
    // is cleared by hand. The remembered focus is expected to notice the deletion by itself, as
    // the next check shows.
    frame->edCity = nullptr;
    EXPECT_EQ(frame->LastFocusedControl(), nullptr);
    child->FocusFrame(frame);
    // Which control gets the focus is left open; it is enough that it lies inside the frame. No
    // focus at all would fail too.
    EXPECT_TRUE(frame->isAncestorOf(QApplication::focusWidget()));
}

}  // namespace

// Tabs hidden and shown again before the control is shown, with a tab told the visibility it already has: every
// shown tab still gets its place on the bar, and a click on it changes the page.
TEST(PageControlTabs, HiddenTabsShownAgainCanBeClicked)
{
    TQzPageControl pc;
    for (const char* name : {"a", "b", "c", "d"})
        pc.AddPage(QString::fromLatin1(name), QString::fromLatin1(name).toUpper() + QStringLiteral(" tab"));
    // With all tabs hidden before the first show, the bar has nothing to lay out. Tabs 1 and 2
    // come back afterwards and must still get a real size and place.
    for (int i = 0; i < pc.PageCount(); ++i)
        pc.SetTabVisible(i, false);
    pc.SetTabVisible(1, true);
    pc.SetTabVisible(2, true);
    // This tab is hidden already, so the call changes nothing and must not disturb the places of
    // the tabs shown just before.
    pc.SetTabVisible(3, false);
    pc.resize(400, 200);
    pc.show();
    QApplication::processEvents();
    EXPECT_GT(pc.TabBar()->height(), 10);
    // Fatal, because the centre of an empty rectangle is no place on a tab and the click further
    // down would prove nothing.
    ASSERT_FALSE(pc.TabBar()->tabRect(1).isEmpty());
    ASSERT_FALSE(pc.TabBar()->tabRect(2).isEmpty());
    EXPECT_TRUE(pc.TabBar()->tabRect(3).isEmpty());
    // The active page is set to 1 first, so the click on tab 2 is a real change and the final 2
    // cannot be a leftover.
    pc.SetActivePageIndex(1);
    QTest::mouseClick(pc.TabBar(), Qt::LeftButton, {}, pc.TabBar()->tabRect(2).center());
    EXPECT_EQ(pc.ActivePageIndex(), 2);
}

// A hidden tab leaves no trace on the bar, and the active page's tab stays the bar's current one: the bar looks as
// one that never had the hidden tab, whether that tab was hidden with the others before the rest were shown again
// (as a window does when it opens) or on its own.
TEST(PageControlTabs, HiddenTabPaintsNothing)
{
    // Two ways of hiding times three positions give six bars, each compared with one built without
    // the hidden page.
    for (const bool allHiddenFirst : {true, false})
        for (int hidden : {0, 1, 2}) {
            TQzPageControl with;
            TQzPageControl without;
            const QStringList captions = {QStringLiteral("Voti"), QStringLiteral("Note"), QStringLiteral("Debiti")};
            for (int i = 0; i < captions.size(); ++i) {
                // Both controls use the same name and caption for a page, so the hidden page is
                // the one difference between them.
                with.AddPage(QStringLiteral("p%1").arg(i), captions[i]);
                if (i != hidden)
                    without.AddPage(QStringLiteral("p%1").arg(i), captions[i]);
            }
            // The active page must be a visible one: with tab 0 hidden it is 1, otherwise 0. In
            // each case it is the first page of the control without the hidden tab, so both bars
            // mark the same caption as current.
            const int active = hidden == 0 ? 1 : 0;
            with.SetActivePageIndex(active);
            // In the first variant the active tab is hidden for a while as well. It has to be the
            // current one again once the tabs are back, without anyone selecting it anew.
            for (int i = 0; i < captions.size(); ++i)
                if (allHiddenFirst || i == hidden)
                    with.SetTabVisible(i, false);
            // In the second variant these tabs were never hidden, so the calls tell them the
            // visibility they already have.
            for (int i = 0; i < captions.size(); ++i)
                if (i != hidden)
                    with.SetTabVisible(i, true);
            const std::string name = "hidden tab " + std::to_string(hidden) + (allHiddenFirst ? " after all" : "");
            EXPECT_EQ(with.ActivePageIndex(), active) << name;
            // The bar has its own current index beside the control's active page, and Qt can move
            // it when the current tab is hidden. Both have to agree.
            EXPECT_EQ(with.TabBar()->currentIndex(), active) << name;
            for (TQzPageControl* pc : {&with, &without}) {
                pc->resize(300, 100);
                pc->show();
            }
            QApplication::processEvents();
            // Checked before the pictures, since a difference in size would make them unequal and
            // hide the real cause.
            ASSERT_EQ(with.TabBar()->size(), without.TabBar()->size()) << name;
            // Comparing whole pictures catches what the geometry does not show, such as a leftover
            // border or gap where the hidden tab would be.
            EXPECT_EQ(with.TabBar()->grab().toImage(), without.TabBar()->grab().toImage()) << name;
        }
}

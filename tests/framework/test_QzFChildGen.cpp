// MDI child windows with frames, driven by keys: moving between frames with F11 and Shift+F11, choosing one by
// name with F12 (the chooser driven through the modal runs), turning the pages of a data frame with Ctrl+Alt and
// the arrows under the veto of its page control, and Ctrl+F4 closing the window and its task button once.
#include "FrameFixture.h"

#include "framework/QzCPageControl.h"
#include "framework/QzFFrameSelect.h"
#include "framework/QzUForms.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

using ChildGenTest = FrameTest;

// Frames tagged 3, 1, 2 in that order, plus an edit outside every frame.
struct ThreeFrames {
    // The pointers do not own anything: the frames and the edit are children of the window's main
    // panel and go with it.
    ChildWindow* child;
    EditFrame* f3;
    EditFrame* f1;
    EditFrame* f2;
    QLineEdit* outside;
};

// The frames are created and laid out in the order 3, 1, 2, so a list that followed creation or
// layout order would differ from one sorted by tag.
ThreeFrames MakeThreeFrames(ChildWindow* child)
{
    ThreeFrames t{child, nullptr, nullptr, nullptr, nullptr};
    t.f3 = new EditFrame(child->paMain, QStringLiteral("Tre"), 3);
    t.f1 = new EditFrame(child->paMain, QStringLiteral("Uno"), 1);
    t.f2 = new EditFrame(child->paMain, QStringLiteral("Due"), 2);
    t.outside = new QLineEdit(child->paMain);
    // The element type is spelled out because the pointers are of different classes and the
    // compiler could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{t.f3, t.f1, t.f2, t.outside})
        child->Layout()->addWidget(w);
    return t;
}

TEST_F(ChildGenTest, TheFrameListStandsByTagAndNestedFramesFollowTheirFrame)
{
    ChildWindow* child = NewChild();
    ThreeFrames t = MakeThreeFrames(child);
    // Its tag 0 is lower than all the others, yet it must come last: a nested frame is placed
    // after its enclosing frame, here tag 3, and does not compete with the outer ones.
    auto* nested = new EditFrame(t.f3, QStringLiteral("Dentro"), 0);
    t.f3->layout()->addWidget(nested);
    EXPECT_EQ(child->FrameCount(), 0);  // collected when shown
    Open(child);
    ASSERT_EQ(child->FrameCount(), 4);
    EXPECT_EQ(child->GetFrame(0), t.f1);
    EXPECT_EQ(child->GetFrame(1), t.f2);
    EXPECT_EQ(child->GetFrame(2), t.f3);
    EXPECT_EQ(child->GetFrame(3), nested);
    EXPECT_EQ(GetEnclosingFrame(nested->edit), nested);
    // The search starts above the widget passed in, so a frame gives the one around it and not
    // itself.
    EXPECT_EQ(GetEnclosingFrame(nested), t.f3);
    EXPECT_EQ(GetEnclosingFrame(t.outside), nullptr);
    EXPECT_EQ(GetOwnerForm(nested), child);
    // Four frames have the indexes 0 to 3; the next one gives null instead of an error.
    EXPECT_EQ(child->GetFrame(4), nullptr);
}

TEST_F(ChildGenTest, F11VisitsTheFramesByTagAndShiftF11GoesBack)
{
    ChildWindow* child = NewChild();
    ThreeFrames t = MakeThreeFrames(child);
    Open(child);
    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        std::vector<QLineEdit*> visits;
    };
    // Both rows start on tag 1. F11 goes to 2, then 3, and wraps to 1; Shift+F11 wraps at once to
    // 3, then goes to 2 and 1.
    const Case cases[] = {
        {"F11", Qt::NoModifier, {t.f2->edit, t.f3->edit, t.f1->edit}},
        {"Shift+F11", Qt::ShiftModifier, {t.f3->edit, t.f2->edit, t.f1->edit}},
    };
    for (const Case& c : cases) {
        Focus(t.f1->edit);
        for (QLineEdit* expected : c.visits) {
            Press(Qt::Key_F11, c.mods);
            EXPECT_EQ(QApplication::focusWidget(), expected) << c.name;
        }
    }
    // Outside every listed frame the key does nothing.
    Focus(t.outside);
    Press(Qt::Key_F11);
    EXPECT_EQ(QApplication::focusWidget(), t.outside);
}

TEST_F(ChildGenTest, F12OffersTheFramesWithAHintAndFocusesTheChosenOneWhereItWas)
{
    ChildWindow* child = NewChild();
    auto* voti = new EditFrame(child->paMain, QStringLiteral("Voti"), 1);
    auto* note = new EditFrame(child->paMain, QStringLiteral("Note"), 2);
    // A frame without a caption cannot be chosen by name, so the chooser must leave it out and
    // offer only the other two.
    auto* nameless = new EditFrame(child->paMain, QString(), 3);
    auto* second = new QLineEdit(note);
    note->layout()->addWidget(second);
    for (QWidget* w : std::initializer_list<QWidget*>{voti, note, nameless})
        child->Layout()->addWidget(w);
    Open(child);
    // The user was last on the second edit of "Note".
    note->RememberFocus(second);

    struct Case {
        const char* name;
        // Null is checked before the text is read: null presses Cancel, an empty string uses the
        // close box, and anything else is the caption to select.
        const char* choose;  // nullptr: Cancel
        QWidget* focusAfter;
    };
    const Case cases[] = {
        {"cancel", nullptr, voti->edit},
        {"close box", "", voti->edit},
        {"Note", "Note", second},
    };
    for (const Case& c : cases) {
        // Put back for each case, so that "cancel" and "close box" show an unchanged focus and
        // "Note" a real move.
        Focus(voti->edit);
        TestSupport::ModalRunRecorder runs;
        QStringList offered;
        // An empty selection gives -1 in Qt, so -2 can only remain when the callback never got to
        // the chooser.
        int preselected = -2;
        runs.Drive([&](QObject* window) {
            auto* chooser = qobject_cast<TfmQzFrameSelect*>(window);
            if (!chooser)
                return 0;
            chooser->show();
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Frame"));
            EXPECT_EQ(chooser->size(), QSize(194, 117));
            EXPECT_EQ(chooser->buSelect->text(), QStringLiteral("Seleziona"));
            EXPECT_EQ(chooser->buCancel->text(), QStringLiteral("Annulla"));
            EXPECT_EQ(chooser->buSelect->size(), QSize(97, 21));
            EXPECT_TRUE(chooser->buSelect->isDefault());
            for (int i = 0; i < chooser->lbFrameList->count(); ++i)
                offered.append(chooser->lbFrameList->item(i)->text());
            preselected = chooser->lbFrameList->currentRow();
            const QString folder = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
            // Only the cancel case takes the picture, so it is saved once and before any button is
            // pressed.
            if (!folder.isEmpty() && !c.choose && QDir().mkpath(folder))
                chooser->grab().save(folder + QStringLiteral("/frame_chooser.png"));
            if (!c.choose) {
                QTest::mouseClick(chooser->buCancel, Qt::LeftButton);
            } else if (!*c.choose) {
                chooser->close();
            } else {
                // The captions were gathered in row order, so the position in that list is also
                // the row to select.
                chooser->lbFrameList->setCurrentRow(static_cast<int>(offered.indexOf(QLatin1String(c.choose))));
                QTest::mouseClick(chooser->buSelect, Qt::LeftButton);
            }
            return chooser->result();
        });
        // The key press returns only after the chooser has closed, so the callback's references to
        // these locals stay valid while it runs.
        Press(Qt::Key_F12);
        // The window system gives the main window back its activation once the chooser is gone.
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        // Lets pending focus events arrive before the focus widget is compared.
        QApplication::processEvents();
        EXPECT_EQ(runs.Count(), 1) << c.name;
        EXPECT_EQ(offered, (QStringList{"Voti", "Note"})) << c.name;
        EXPECT_EQ(preselected, 0) << c.name;  // the frame holding the focus
        // Choosing "Note" goes to its second edit, the one remembered, and not to the first edit
        // of the frame.
        EXPECT_EQ(QApplication::focusWidget(), c.focusAfter) << c.name;
    }
}

TEST_F(ChildGenTest, FrameChooserIsNoneWithoutAWindowAndIsInsideWalksTheParents)
{
    // With no child window there is nothing to list, so the result is null and no modal run is
    // started.
    EXPECT_EQ(ShowFrameChooser(nullptr), nullptr);
    QWidget outer;
    auto* inner = new QWidget(&outer);
    auto* leaf = new QLineEdit(inner);
    EXPECT_TRUE(TfmQzFrameSelect::IsInside(leaf, &outer));
    // A widget counts as inside itself, which lets a frame that holds the focus directly be
    // matched as well.
    EXPECT_TRUE(TfmQzFrameSelect::IsInside(leaf, leaf));
    EXPECT_FALSE(TfmQzFrameSelect::IsInside(inner, leaf));
    EXPECT_FALSE(TfmQzFrameSelect::IsInside(leaf, nullptr));
}

TEST_F(ChildGenTest, CtrlAltArrowsTurnTheDataFramesPagesUnlessRefused)
{
    ChildWindow* child = NewChild();
    auto* frame = new GridFrame(child->paMain, QStringLiteral("Voti"));
    child->Layout()->addWidget(frame);
    TQzPageControl* pc = frame->pcMain;
    // The grid frame already has pages 0 and 1, so the new page gets index 2 and makes wrapping in
    // both directions testable.
    QWidget* extra = pc->AddPage(QStringLiteral("tsExtra"), QStringLiteral("Altro"));
    auto* extraEdit = new QLineEdit(extra);
    Open(child);
    // Indexed by page: each entry is a control on that page, needed because the key goes to the
    // focused widget and only a control on the active page can hold the focus.
    QWidget* const onPage[] = {frame->grFrame, frame->edName, extraEdit};

    struct Case {
        const char* name;
        int from;
        int key;
        bool refuse;
        int to;
        int changes;
    };
    // With three pages, right from 2 lands on 0 and left from 0 lands on 2. A refused turn keeps
    // the page and must not fire OnChange, hence 0 changes.
    const Case cases[] = {
        {"right", 0, Qt::Key_Right, false, 1, 1},
        {"right wraps", 2, Qt::Key_Right, false, 0, 1},
        {"left wraps", 0, Qt::Key_Left, false, 2, 1},
        {"refused", 0, Qt::Key_Right, true, 0, 0},
    };
    for (const Case& c : cases) {
        pc->SetActivePageIndex(c.from);
        int changes = 0;
        pc->OnChanging = [&](QObject*, bool& allow) { allow = !c.refuse; };
        pc->OnChange = [&](QObject*) { ++changes; };
        Focus(onPage[c.from]);
        ASSERT_EQ(QApplication::focusWidget(), onPage[c.from]) << c.name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key), Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(pc->ActivePageIndex(), c.to) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
    }
    // A page whose tab is hidden is skipped.
    pc->OnChanging = nullptr;
    pc->OnChange = nullptr;
    pc->SetTabVisible(1, false);
    pc->SetActivePageIndex(0);
    Focus(frame->grFrame);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    // Page 1 is hidden, so one step to the right from 0 lands on 2.
    EXPECT_EQ(pc->ActivePage(), extra);
}

TEST_F(ChildGenTest, CtrlF4ClosesTheWindowOnceAndOnlyItsTaskButton)
{
    ChildWindow* first = NewChild();
    auto* edit = new QLineEdit(first->paMain);
    first->Layout()->addWidget(edit);
    ChildWindow* second = NewChild();
    second->setWindowTitle(QStringLiteral("Note"));
    Open(first);
    Open(second);
    main->xtbMain->AddTask(first, -1);
    main->xtbMain->AddTask(second, -1);
    // The second window was opened last, so the first is made active again; Ctrl+F4 is meant for
    // the active one.
    main->MdiArea()->setActiveSubWindow(first->SubWindow());
    // Becomes null when the window is destroyed, which tells a real deletion from a window that is
    // merely hidden.
    QPointer<ChildWindow> firstAlive(first);
    int closes = 0;
    first->onBeforeClose = [&] { ++closes; };
    Focus(edit);
    Press(Qt::Key_F4, Qt::ControlModifier);
    FlushDeletes();
    // The second pass gives a repeated close or a late deletion the chance to show up in the
    // counts below.
    FlushDeletes();
    EXPECT_TRUE(firstAlive.isNull());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(main->xtbMain->Count(), 1);
    // A count of 1 alone would also fit if the wrong button had gone.
    EXPECT_TRUE(main->xtbMain->TaskOf(second));
    EXPECT_EQ(main->MDIChildren(), QList<QWidget*>{second});
}

}  // namespace

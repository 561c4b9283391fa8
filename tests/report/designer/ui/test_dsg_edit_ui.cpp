// The designer window's editing commands on the demo grade sheet: every kind of change undone and redone through
// the window's buttons, byte for byte; keys; command states; page commands with their question and tabs.
#include "platform/Registry.h"
#include "report/designer/core/FR_DsgEdit.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgEditUi.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/designer/ui/FR_Color.h"
#include "report/designer/ui/FR_Insp.h"
#include "report/designer/core/FR_InspCore.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "tests/report/designer/DsgTestSupport.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"
#include "tests/support/TestHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the open designer through events sent to its drawing surface and clicks on its tool-bar
// buttons. The result is read from the page itself or from its serialised records, so a test
// covers the path from the user's input to the stored data.
class DsgEditUiTest : public DsgWindowTest {
protected:
    void LoadGradeSheet()
    {
        ASSERT_TRUE(report->LoadTemplateFromFile(QStringLiteral(TERVALIS_SAMPLES "/school/Voti.frf")));
    }
    TfrDesignerForm& Open()
    {
        // A report without pages gets an empty one, so there is a current page to work on. A test
        // that loads a template or needs particular pages must prepare them before calling this.
        if (report->Pages.Count() == 0)
            report->Pages.Add();
        return DsgWindowTest::Open(DsgTests::DsgWindowState::Normal, QSize(1000, 700));
    }
    // Asks the document for its current page at every call, so the result follows a page change.
    // The window must be open already.
    TfrPage* Page() const { return designer->Document.Page(); }
    // The page in serialised form. The front and back cases need this to differ when the order of
    // the objects changes, not just their attributes.
    QByteArray Bytes() const { return frDsgPageRecords(*Page()); }
    void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // The key goes straight to the surface, whatever widget has the focus, and sendEvent
        // returns after it has been handled, so the effect can be checked on the next line.
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(designer->Surface(), &e);
    }
    // The point is in surface coordinates. As Qt expects, button is the one that caused the event
    // and buttons the ones held after it: Left and Left for a press, Left and none for a release,
    // none and Left for a drag.
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* s = designer->Surface();
        QMouseEvent e(type, QPointF(p), QPointF(s->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    }
    void Click(QPoint p)
    {
        // The pointer arrives with no button held before it presses, as a real mouse does, so
        // whatever the surface works out while hovering is up to date for this point.
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void Button(const char* name)
    {
        auto* b = designer->findChild<TfrSpeedButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        // A disabled widget ignores mouse events, so without this check the click would do nothing
        // and the failure would turn up later, far from its cause.
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The texts in the page's own object order, collected anew at each call. An index therefore
    // means a place in the present order: after a deletion or a change of order, Texts()[0] may be
    // another object than before.
    QList<TfrView*> Texts() const
    {
        QList<TfrView*> out;
        for (TfrView* v : Page()->Objects())
            if (v->ObjectType == gtMemo)
                out.append(v);
        return out;
    }
    // Makes exactly these views the selection; an empty list leaves nothing selected. The
    // selection is set in the document without the mouse, so the rectangle around it and the
    // command states are refreshed here by hand. Without the last call Button could find its
    // button still disabled.
    void SelectOnly(const QList<TfrView*>& views)
    {
        designer->Document.UnselectAll();
        for (TfrView* v : views)
            designer->Document.SelectObject(v, true);
        designer->Document.UpdateSelectionRect();
        designer->UpdateCommands();
    }
};

// The page's bytes are kept before the first change and after each one. Undo must then walk back
// through these states and redo forward through them, so every change has to alter the bytes and
// leave exactly one undo step.
TEST_F(DsgEditUiTest, EveryKindOfChangeOnTheGradeSheetUndoneAndRedoneByteForByte)
{
    // An inserted text opens its editor (EditAfterInsert); cancelled, it changes nothing.
    TestSupport::ModalRunRecorder editors;
    LoadGradeSheet();
    Open();
    const QList<TfrView*> texts = Texts();
    ASSERT_GE(texts.size(), 6);
    // Never deleted, so it stays for the case that deletes around it.
    TfrView* kept = texts[4];
    // Written straight into the object and before the first state is taken, so it is part of the
    // starting page and adds no undo step.
    kept->Restrictions = frrfDontDelete;
    // Each change runs as the user makes it; the selection it starts from is set first.
    struct Change {
        // Just a pointer: the text must outlive the list of changes.
        const char* what;
        std::function<void()> run;
    };
    // Finds the row by its name at the moment of use, since the rows belong to whatever is
    // selected then. SetRowText takes no row, so the row has to be selected first.
    auto inspectorValue = [&](const QString& name, const QString& text) {
        TfrInspForm* insp = designer->Inspector();
        const int row = insp->Rows().IndexOf(name);
        ASSERT_GE(row, 0);
        insp->SelectRow(row);
        insp->SetRowText(text);
    };
    // The order matters, because each case starts from the page the one before it left. The
    // actions call Texts() when they run, not when the list is built, so they pick from the
    // objects that exist by then.
    QList<Change> changes = {
        {"mouse move", [&] {
             TfrView* v = Texts()[0];
             // Three units in from the left edge and at half the height, so the press falls inside
             // the object and away from its corners.
             const QPoint at(v->Left + 3, v->Top + v->Height / 2);
             Click(at);
             // The click above has selected the object; this second press starts the drag. The
             // move and the release both use the end point, 16 to the right and 8 down, and the
             // whole drag must count as a single change.
             Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             Send(QEvent::MouseMove, at + QPoint(16, 8), Qt::NoButton, Qt::LeftButton);
             Send(QEvent::MouseButtonRelease, at + QPoint(16, 8), Qt::LeftButton, Qt::NoButton);
         }},
        {"ctrl arrow", [&] { SelectOnly({Texts()[1]}), Key(Qt::Key_Right, Qt::ControlModifier); }},
        {"shift arrow", [&] { SelectOnly({Texts()[1]}), Key(Qt::Key_Down, Qt::ShiftModifier); }},
        {"fit to grid", [&] { SelectOnly({Texts()[1]}), Button("GB3"); }},
        {"front", [&] { SelectOnly({Texts()[0]}), Button("ZB1"); }},
        {"back", [&] { SelectOnly({Texts().last()}), Button("ZB2"); }},
        {"copy and paste by keys", [&] {
             SelectOnly({Texts()[2]});
             // Ctrl+Insert copies and Shift+Insert pastes. Copying leaves the page as it is, so
             // the pair adds one undo step.
             Key(Qt::Key_Insert, Qt::ControlModifier);
             Key(Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"delete by key", [&] { SelectOnly({Texts()[1]}), Key(Qt::Key_Delete); }},
        {"cut by key", [&] { SelectOnly({Texts()[0]}), Key(Qt::Key_Delete, Qt::ShiftModifier); }},
        {"tool-bar attribute", [&] { SelectOnly({Texts()[0], Texts()[1]}), Button("FrB5"); }},
        {"inspector value", [&] { SelectOnly({Texts()[0]}), inspectorValue(QStringLiteral("Left"), QStringLiteral("5")); }},
        {"insertion", [&] {
             // The tool has to be chosen before the click, which then inserts an object instead of
             // selecting one.
             designer->PressTool(0);
             Click({600, 1000});
         }},
        {"deletion keeping a don't-delete object", [&] {
             // The second text is needed: with the protected one alone nothing would be deleted,
             // the bytes would stay equal and the check after the change would fail.
             SelectOnly({kept, Texts()[0]});
             Key(Qt::Key_Delete);
         }},
    };
    // Each alignment button on three objects inserted for it, out of line in both directions.
    static QList<QByteArray> names;
    // A static list survives the test, so it is emptied in case the test is run again in the same
    // process.
    names.clear();
    for (int i = 1; i <= 10; ++i) {
        // The steps are uneven in both directions, 104 and 304 across, 32 and 64 down. Neither the
        // edges nor the spacing agree, so every alignment has something to change.
        const QPoint at[3] = {{100, 708}, {204, 740}, {508, 804}};
        for (const QPoint& p : at)
            changes.append({"insertion for an alignment", [this, p] {
                                // The point is captured by value, because the array it comes from
                                // is gone by the time the action runs.
                                designer->PressTool(0);
                                Click(p);
                            }});
        names.append(QStringLiteral("alignment button %1").arg(i).toLatin1());
        changes.append({names.last().constData(), [this, i] {
                            // New objects stand at the end of the page's order, so the last three
                            // texts are the ones just inserted for this alignment.
                            const QList<TfrView*> t = Texts();
                            SelectOnly(t.mid(t.size() - 3));
                            designer->RunCommand(QStringLiteral("Align%1").arg(i));
                        }});
    }
    // Selecting is no change to the page, so both buttons together make one undo step.
    changes.append({"select all and delete", [&] { Button("SelAllB"), Button("CutB"); }});
    // The state at index 0 is the page before any change, and the one at index k the page after k
    // changes. The 13 cases above, 10 alignments of 4 changes and the final deletion make 54
    // changes and 55 states.
    QList<QByteArray> states{Bytes()};
    for (const Change& c : changes) {
        c.run();
        states.append(Bytes());
        // Compared inside EXPECT_TRUE, so a failure names the change instead of printing two whole
        // pages of bytes.
        EXPECT_TRUE(states.last() != states.at(states.size() - 2)) << c.what;
    }
    // Checked before the walk back: if a change left no step or two, every later comparison would
    // be off by one.
    ASSERT_EQ(designer->Editor.UndoBuffer.Count(), changes.size());
    // The last state is the present one, so the walk begins one before it. Undoing changes[i] must
    // bring back state i; with 54 changes i runs from 53 down to 0.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        Button("UndoB");
        EXPECT_TRUE(Bytes() == states.at(i)) << "undo of " << changes[i].what;
    }
    EXPECT_FALSE(designer->findChild<TfrSpeedButton*>(QStringLiteral("UndoB"))->isEnabled());
    // Redo runs the other way: changes[i - 1] leads from state i - 1 to state i.
    for (qsizetype i = 1; i < states.size(); ++i) {
        Button("RedoB");
        EXPECT_TRUE(Bytes() == states.at(i)) << "redo of " << changes[i - 1].what;
    }
    EXPECT_FALSE(designer->findChild<TfrSpeedButton*>(QStringLiteral("RedoB"))->isEnabled());
}

TEST_F(DsgEditUiTest, CommandStatesFollowTheSelectionAndTheClipboard)
{
    TfrView* v = frCreateObjectByType(gtMemo, QString());
    v->SetBounds(20, 20, 96, 20);
    report->Pages.Add()->Add(v);
    v->ParentPage = report->Pages[0];
    Open();
    auto enabled = [&](const char* name) { return designer->Command(QLatin1String(name))->isEnabled(); };
    // There is an object on the page, but nothing is selected, copied or changed yet. Joined with
    // "or", one enabled command is enough to fail.
    EXPECT_FALSE(enabled("CutB") || enabled("CopyB") || enabled("PstB") || enabled("UndoB") || enabled("ZB1"));
    SelectOnly({v});
    EXPECT_TRUE(enabled("CutB") && enabled("CopyB") && enabled("ZB1") && enabled("GB3"));
    EXPECT_FALSE(enabled("PstB"));
    // Copying is what makes pasting possible; the selection alone did not, as the check before
    // shows.
    Button("CopyB");
    EXPECT_TRUE(enabled("PstB"));
    EXPECT_TRUE(designer->N3->isEnabled());
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(enabled("UndoB"));
    EXPECT_FALSE(enabled("RedoB"));
    Button("UndoB");
    EXPECT_TRUE(enabled("RedoB"));
    // A new change empties redo.
    SelectOnly({v});
    // The undo above left a step to redo. This move goes another way from that point, so the step
    // no longer fits the page and must be dropped.
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(enabled("RedoB"));
}

TEST_F(DsgEditUiTest, DeletingAPageAsksAndTheTabsFollowTheSubreports)
{
    report->Pages.Add();
    report->Pages.Add();
    report->Pages.Add();
    auto* sub = static_cast<TfrSubReportView*>(frCreateObjectByType(gtSubReport, QString()));
    sub->SetBounds(10, 10, 100, 50);
    sub->ParentPage = report->Pages[0];
    report->Pages[0]->Add(sub);
    sub->CreateUniqueName();
    // A zero-based page index: the subreport uses the third page. It has to be corrected when a
    // page before that one is deleted.
    sub->SubPage = 2;
    Open();
    ASSERT_EQ(designer->Tab1->count(), 3);
    // A page that no subreport uses is titled by its position, counted from one; a page used by a
    // subreport bears that object's name.
    EXPECT_EQ(designer->Tab1->tabText(1), QStringLiteral("Pagina2"));
    EXPECT_EQ(designer->Tab1->tabText(2), sub->Name);
    TestSupport::MessageBoxRecorder boxes;
    // The answer is set before the command, because the question is asked and answered while the
    // command runs.
    boxes.Answer(MessageBoxes::mrNo);
    designer->SelectPage(1);
    designer->RunCommand(QStringLiteral("PgB2"));
    ASSERT_EQ(boxes.Count(), 1);
    // Compared with the loaded strings rather than with literal text, so rewording a message does
    // not break the test.
    EXPECT_EQ(boxes.Last().text, frLoadEngineString(55005));
    EXPECT_EQ(boxes.Last().caption, frLoadEngineString(55006));
    EXPECT_EQ(report->Pages.Count(), 3);
    boxes.Answer(MessageBoxes::mrYes);
    designer->RunCommand(QStringLiteral("PgB2"));
    // The middle page is gone and the first is current. The subreport's page moved from index 2 to
    // 1, its SubPage followed, and its tab still shows its name.
    EXPECT_EQ(report->Pages.Count(), 2);
    EXPECT_EQ(designer->CurPage(), 0);
    EXPECT_EQ(sub->SubPage, 1);
    EXPECT_EQ(designer->Tab1->count(), 2);
    EXPECT_EQ(designer->Tab1->tabText(1), sub->Name);
    // A dialog form added; a single page is never deleted, and nothing is asked.
    designer->RunCommand(QStringLiteral("PgB4"));
    EXPECT_EQ(report->Pages.Count(), 3);
    EXPECT_EQ(designer->PageType(), 1);
    EXPECT_EQ(designer->CurPage(), 2);
    // From three pages this takes two rounds, each with its own answer.
    while (report->Pages.Count() > 1) {
        boxes.Answer(MessageBoxes::mrYes);
        designer->RunCommand(QStringLiteral("PgB2"));
    }
    // Forgets the questions of the loop, so the count below belongs to the last command alone.
    boxes.Clear();
    designer->RunCommand(QStringLiteral("PgB2"));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(report->Pages.Count(), 1);
}

TEST_F(DsgEditUiTest, ATabDroppedOnAnotherMovesThePageAndClearsUndo)
{
    report->Pages.Add();
    TfrPage* second = report->Pages.Add();
    auto* sub = static_cast<TfrSubReportView*>(frCreateObjectByType(gtSubReport, QString()));
    sub->SetBounds(10, 10, 100, 50);
    sub->ParentPage = report->Pages[0];
    report->Pages[0]->Add(sub);
    sub->CreateUniqueName();
    sub->SubPage = 1;
    Open();
    SelectOnly({sub});
    // One real change first, so that there is an undo step for the page move to clear.
    Key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(designer->Editor.CanUndo());
    // QTabBar reports this move with the same signal as a tab dragged by the user, so the window
    // reacts as it would to a drop.
    designer->Tab1->moveTab(1, 0);
    EXPECT_EQ(report->Pages[0], second);
    // The subreport still uses the same page, which now has index 0 instead of 1.
    EXPECT_EQ(sub->SubPage, 0);
    EXPECT_FALSE(designer->Editor.CanUndo());
    EXPECT_EQ(designer->Tab1->tabText(0), sub->Name);
    // The former first page is now second and is titled by its new position.
    EXPECT_EQ(designer->Tab1->tabText(1), QStringLiteral("Pagina2"));
    EXPECT_TRUE(designer->GetModified());
}

// ---- tool bars, keys, inspector, pop-up ---------------------------------------------------------------------------

class DsgEditUiObjects : public DsgEditUiTest {
protected:
    // One page with a band, two texts, a picture and a line, none overlapping. The base class goes
    // first because it supplies the report. The window opens last, so the objects are part of the
    // starting page and the tests can count undo steps from zero.
    void SetUp() override
    {
        DsgEditUiTest::SetUp();
        TfrPage* page = report->Pages.Add();
        // Places an object of the given type on the page and names it once it is there. The casts
        // below rely on the type number passed in.
        auto add = [page](int type, QRect r) {
            TfrView* v = frCreateObjectByType(type, QString());
            v->SetBounds(r.x(), r.y(), r.width(), r.height());
            v->ParentPage = page;
            page->Add(v);
            v->CreateUniqueName();
            return v;
        };
        band = static_cast<TfrBandView*>(add(gtBand, {0, 300, 700, 60}));
        band->SetBandType(frbtMasterData);
        text = static_cast<TfrMemoView*>(add(gtMemo, {40, 40, 96, 20}));
        text2 = static_cast<TfrMemoView*>(add(gtMemo, {40, 100, 96, 20}));
        // Level with the first text and to its right: the text ends at 136, the picture starts at
        // 200 and the line at 300. The arrow-key cases depend on these places.
        picture = add(gtPicture, {200, 40, 36, 36});
        line = add(gtLine, {300, 40, 100, 0});
        Open();
    }
    TfrBandView* band = nullptr;
    TfrMemoView* text = nullptr;
    TfrMemoView* text2 = nullptr;
    TfrView* picture = nullptr;
    TfrView* line = nullptr;
};

TEST_F(DsgEditUiObjects, ToolBarsChangeWhatMayTakeTheirAttributes)
{
    // A mixed selection: this text refuses changes and the band takes no frame from the tool bar.
    // The command must pass over both and still change the other two.
    text2->Restrictions = frrfDontModify;
    SelectOnly({band, text, text2, picture});
    const quint16 bandFrame = band->FrameTyp;
    Button("FrB5");
    // All four side bits are set, 1 + 2 + 4 + 8.
    EXPECT_EQ(text->FrameTyp, 15);
    EXPECT_EQ(picture->FrameTyp, 15);
    EXPECT_EQ(text2->FrameTyp, 0);
    EXPECT_EQ(band->FrameTyp, bandFrame);
    Button("FnB1");
    EXPECT_TRUE(text->Font.Style & fsBold);
    EXPECT_FALSE(text2->Font.Style & fsBold);
    // One step for each button pressed, however many objects it changed.
    EXPECT_EQ(designer->Editor.UndoBuffer.Count(), 2);
    // The frame width box: "0,5" with Enter, remembered for new objects but not for lines.
    auto* c4 = designer->findChild<QComboBox*>(QStringLiteral("C4"));
    c4->setFocus();
    c4->setEditText(QStringLiteral("0,5"));
    QTest::keyClick(c4, Qt::Key_Return);
    EXPECT_FLOAT_EQ(text->FrameWidth, 0.5f);
    EXPECT_FLOAT_EQ(frLastAttributes.FrameWidth, 0.5f);
    EXPECT_FLOAT_EQ(frLastAttributes.LineWidth, 2.0f);
    // A font size that is no number: the error is shown and the designer goes on.
    TestSupport::MessageBoxRecorder boxes;
    // From here the recorder catches the message box, which would otherwise wait for an answer and
    // hold up the test.
    SelectOnly({text});
    auto* c3 = designer->findChild<QComboBox*>(QStringLiteral("C3"));
    c3->setFocus();
    c3->setEditText(QStringLiteral("dieci"));
    QTest::keyClick(c3, Qt::Key_Return);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().caption, frLoadEngineString(55206));
}

TEST_F(DsgEditUiObjects, TheButtonsFollowTheSelectedTextObject)
{
    text->FrameTyp = frftTop | frftLeft;
    text->Font.Style = fsItalic;
    // Two independent parts in one number: 2 presses the third alignment button and 0x10 the
    // seventh. The fields are written directly, so the selection is made afterwards to bring the
    // buttons up to date.
    text->Alignment = 2 | 0x10;
    SelectOnly({text});
    auto down = [&](const char* name) { return designer->findChild<TfrSpeedButton*>(QLatin1String(name))->Down(); };
    EXPECT_TRUE(down("FrB1") && down("FrB2") && !down("FrB3") && !down("FrB4"));
    EXPECT_TRUE(down("FnB2") && !down("FnB1"));
    EXPECT_TRUE(down("AlB3") && !down("AlB1"));
    EXPECT_TRUE(down("AlB7") && !down("AlB5"));
    // The all-lines button presses all four frame buttons.
    Button("FrB5");
    EXPECT_TRUE(down("FrB1") && down("FrB2") && down("FrB3") && down("FrB4"));
    // Pressing a frame button takes off one side only.
    Button("FrB3");
    // From 15 the button takes away its own bit and leaves the other three sides.
    EXPECT_EQ(text->FrameTyp, frftTop | frftLeft | frftRight);
    // Text buttons are disabled for a picture, frame buttons are not.
    SelectOnly({picture});
    EXPECT_FALSE(designer->findChild<QWidget*>(QStringLiteral("FnB1"))->isEnabled());
    EXPECT_TRUE(designer->findChild<QWidget*>(QStringLiteral("FrB1"))->isEnabled());
    SelectOnly({band});
    EXPECT_FALSE(designer->findChild<QWidget*>(QStringLiteral("FrB1"))->isEnabled());
}

TEST_F(DsgEditUiObjects, TheColourSelectorAndTheLineStylePanel)
{
    SelectOnly({text, picture});
    Button("ClB1");
    auto* colors = designer->findChild<TColorSelector*>();
    ASSERT_NE(colors, nullptr);
    EXPECT_TRUE(colors->isVisible());
    // Under its button.
    auto* clb1 = designer->findChild<TfrSpeedButton*>(QStringLiteral("ClB1"));
    // The point is given in the button's coordinates and mapped to the window's, since the
    // selector's position is relative to the window.
    EXPECT_EQ(colors->pos(), clb1->mapTo(designer.get(), QPoint(0, 26)));
    QTest::mouseClick(colors->Button(4), Qt::LeftButton);
    EXPECT_FALSE(colors->isVisible());
    // Swatch and colour table share their index, so the expected value is read from the table and
    // not written out here.
    const TColor chosen = frColors()[4].Value;
    EXPECT_EQ(text->FillColor, chosen);
    EXPECT_EQ(picture->FillColor, chosen);
    // The choice is also kept for objects inserted later.
    EXPECT_EQ(frLastAttributes.FillColor, chosen);
    // A second click on the same button closes it again.
    Button("ClB1");
    Button("ClB1");
    EXPECT_FALSE(colors->isVisible());
    Button("StB1");
    auto* panel = designer->findChild<QFrame*>(QStringLiteral("LinePanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(panel->findChild<TfrSpeedButton*>(QStringLiteral("frSpeedButton3")), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // The button with number 3 in its name sets style 2, one less than its number.
    EXPECT_EQ(text->FrameStyle, 2);
    EXPECT_EQ(picture->FrameStyle, 2);
}

// The cases share one page and run in order, so sizes carry over. Shift+Right makes the text 97
// wide, and Alt+Right then puts its left edge at 200 - 97 = 103, touching the picture. Ctrl+F
// comes before Ctrl+D so that there are lines to remove. The delete case notes the object's number
// beforehand, so it need not read the object once deleted.
TEST_F(DsgEditUiObjects, KeysAsATable)
{
    struct {
        const char* what;
        std::function<void()> select;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> check;
    } cases[] = {
        {"ctrl digit sets the frame width", [&] { SelectOnly({text, picture}); }, Qt::Key_3, Qt::ControlModifier,
         [&] { return text->FrameWidth == 3.0f && picture->FrameWidth == 3.0f; }},
        {"ctrl F all lines", [&] { SelectOnly({text}); }, Qt::Key_F, Qt::ControlModifier,
         [&] { return text->FrameTyp == 15; }},
        {"ctrl D no lines", [&] { SelectOnly({text}); }, Qt::Key_D, Qt::ControlModifier,
         [&] { return text->FrameTyp == 0; }},
        {"ctrl B bold", [&] { SelectOnly({text}); }, Qt::Key_B, Qt::ControlModifier,
         [&] { return (text->Font.Style & fsBold) != 0; }},
        {"ctrl U underline", [&] { SelectOnly({text}); }, Qt::Key_U, Qt::ControlModifier,
         [&] { return (text->Font.Style & fsUnderline) != 0; }},
        {"ctrl G grid", [&] { SelectOnly({}); }, Qt::Key_G, Qt::ControlModifier,
         [&] { return designer->Settings.ShowGrid == designer->GB1->Down() && !designer->Settings.ShowGrid; }},
        {"ctrl arrow moves", [&] { SelectOnly({text}); }, Qt::Key_Down, Qt::ControlModifier,
         [&] { return text->Top == 41; }},
        {"shift arrow sizes", [&] { SelectOnly({text}); }, Qt::Key_Right, Qt::ShiftModifier,
         [&] { return text->Width == 97; }},
        {"plain arrow selects the nearest", [&] { SelectOnly({text}); }, Qt::Key_Right, Qt::NoModifier,
         [&] { return designer->Document.Selected() == QList<TfrView*>{picture}; }},
        {"alt arrow moves against it", [&] { SelectOnly({text}); }, Qt::Key_Right, Qt::AltModifier,
         [&] { return text->Left == 200 - text->Width; }},
        {"escape unselects", [&] { SelectOnly({text}); }, Qt::Key_Escape, Qt::NoModifier,
         [&] { return designer->Document.SelectionCount() == 0 && designer->Document.Tool() == frDsgSelectTool; }},
        {"delete", [&] { SelectOnly({line}); }, Qt::Key_Delete, Qt::NoModifier,
         [&, id = line->ObjectId] { return Page()->FindObjectByID(id) < 0; }},
    };
    // The setting and its button start out agreeing and switched on. The Ctrl+G case can then tell
    // that both were switched off together.
    designer->Settings.ShowGrid = true;
    designer->GB1->SetDown(true);
    for (const auto& c : cases) {
        c.select();
        Key(c.key, c.modifiers);
        EXPECT_TRUE(c.check()) << c.what;
    }
}

TEST_F(DsgEditUiObjects, TheInspectorFollowsTheSelectionAndWritesBack)
{
    TfrInspForm* insp = designer->Inspector();
    ASSERT_NE(insp, nullptr);
    SelectOnly({text});
    EXPECT_EQ(insp->InspectedObject, text);
    const int row = insp->Rows().IndexOf(QStringLiteral("Left"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(insp->Rows().Prop(row).ValueText, QStringLiteral("40"));
    insp->SelectRow(row);
    insp->SetRowText(QStringLiteral("64"));
    EXPECT_EQ(text->Left, 64);
    // An edit in the inspector is undone like any other change. The object is read through the
    // same pointer afterwards, so it has to survive the undo.
    EXPECT_EQ(designer->Editor.UndoBuffer.Count(), 1);
    Button("UndoB");
    EXPECT_EQ(text->Left, 40);
    // The status bar names the object and its first line; a band its type.
    text->Memo = QStringList{QStringLiteral("Voto")};
    // Selected again because the text was set directly, and the status bar is refreshed with the
    // selection.
    SelectOnly({text});
    EXPECT_EQ(designer->StatusPanels[2]->text(), text->Name + QStringLiteral(": Voto"));
    SelectOnly({band});
    EXPECT_EQ(designer->StatusPanels[2]->text(), band->Name + QStringLiteral(": ") + frBandTypeNames.value(frbtMasterData));
    // Nothing selected: the page, with the objects and pages in the object list.
    SelectOnly({});
    EXPECT_EQ(insp->InspectedObject, Page());
    EXPECT_EQ(insp->InspectedName, QStringLiteral("Page1"));
    QStringList items;
    insp->OnFillObjectList(items);
    // The five objects and the one page, which comes last.
    EXPECT_EQ(items.size(), 6);
    EXPECT_EQ(items.last(), QStringLiteral("Page1"));
    // The page's type question: no keeps the page.
    TestSupport::MessageBoxRecorder boxes;
    boxes.Answer(MessageBoxes::mrNo);
    const int type = insp->Rows().IndexOf(QStringLiteral("Type"));
    ASSERT_GE(type, 0);
    insp->SelectRow(type);
    insp->SetRowText(QStringLiteral("ptDialog"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, frLoadEngineString(55436));
    EXPECT_EQ(boxes.Last().caption, frLoadEngineString(55437));
    EXPECT_EQ(Page()->PageType, 0);
    // Refusing the question leaves the type as it was and all five objects on the page.
    EXPECT_EQ(Page()->Objects().size(), 5);
}

TEST_F(DsgEditUiObjects, ABandsPopUpMenuHasTheFixedItemsAndItsOwn)
{
    SelectOnly({band});
    // Fills the menu without showing it, so no open pop-up can hold up the test.
    frDsgFillPopup(*designer);
    QList<TfrPopupItem> own;
    band->FillPopupMenu(own);
    ASSERT_FALSE(own.isEmpty());
    const QList<QAction*> actions = designer->Popup1->actions();
    ASSERT_EQ(actions.size(), 7 + own.size());
    EXPECT_EQ(actions.at(0), designer->N2);
    EXPECT_EQ(actions.at(6), designer->N6);
    // The band's own items follow the seven fixed ones. A caption that begins with a dash stands
    // for a separator, whose action has no text.
    EXPECT_EQ(actions.at(7)->text(), own.first().Caption.startsWith(u'-') ? QString() : own.first().Caption);
    // Filled again for two objects of different kinds: only the fixed items.
    SelectOnly({text, picture});
    frDsgFillPopup(*designer);
    // Also shows that filling replaces the earlier items: appending would have left the band's
    // items and a second set of fixed ones.
    EXPECT_EQ(designer->Popup1->actions().size(), 7);
}

}  // namespace

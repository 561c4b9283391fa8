// The object editors in the designer: the text and script editor in both variants, the picture, band source,
// column band, group, band type, highlight, tag and restrictions editors; EditSelected by object kind; the nine
// editor hooks under the restrictions; one undo step for each OK and none for Cancel.
#include "platform/ui/CharRefusal.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/ui/FR_AttrE.h"
#include "report/designer/ui/FR_BTyp.h"
#include "report/designer/ui/FR_BndEd.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgEditors.h"
#include "report/designer/ui/FR_Edit.h"
#include "report/designer/ui/FR_Edit1.h"
#include "report/designer/ui/FR_Expr.h"
#include "report/designer/ui/FR_Flds.h"
#include "report/designer/ui/FR_GEdit.h"
#include "report/designer/ui/FR_GrpEd.h"
#include "report/designer/ui/FR_Hilit.h"
#include "report/designer/ui/FR_Restr.h"
#include "report/designer/ui/FR_SynMemo.h"
#include "report/designer/ui/FR_VBnd.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/ui/FR_Dock.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "tests/report/designer/ui/DsgTyping.h"
#include "tests/report/designer/ui/DsgDialogFixture.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"
#include "tests/platform/MetafileBytes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

namespace {

// Puts objects on a report page, opens a designer over it and runs the object editors without a
// user. A test typically queues a driver in runs and then calls an editor hook, frShowMemoEditor
// or frEditSelected; the dialog runs inside that call, so the driver must be queued first. The
// driver fills the dialog and ends it with OK or Cancel, after which the test checks what reached
// the object and how many undo steps were recorded. The fixture holds the shared state: the
// designer, the queued drivers and the undo list. The text editor tests run once for each of its
// two variants.
class ObjEditorTest : public DsgDialogTest {
protected:
    void SetUp() override
    {
        DsgDialogTest::SetUp();
        frObjectsStart();
        frObjectsUiStart();
        // Each recorded undo step adds its kind to the list, so the size of the list is the number
        // of steps.
        frDesignerUndoHook() = [this](TfrDesignerForm&, int kind) { undo.append(kind); };
    }
    void TearDown() override
    {
        // The designer goes first, while the object classes and their editors are still
        // registered. The rest is taken down in the reverse order of SetUp.
        designer.reset();
        frObjectsUiStop();
        frObjectsStop();
        DsgDialogTest::TearDown();
    }
    // Creates an object, places it on the given page, or on the fixture's page by default, and
    // gives it a name. bandType matters only when the created object is a band; cls is used for
    // add-in objects, which share one type.
    TfrView* Add(int type, const QString& cls = QString(), int bandType = -1, TfrPage* on = nullptr)
    {
        TfrPage* target = on ? on : page;
        TfrView* v = frCreateObjectByType(type, cls);
        if (auto* band = dynamic_cast<TfrBandView*>(v))
            band->SetBandType(bandType);
        // Each object sits 30 below the one before: the first at 20, the third at 80. With a
        // height of 20 they do not overlap.
        v->SetBounds(20, 20 + 30 * target->Objects().size(), 100, 20);
        v->ParentPage = target;
        target->Add(v);
        v->CreateUniqueName();
        return v;
    }
    // The highlight option is set after the designer is open. That is early enough, because the
    // editor variant is chosen when an editor is asked for.
    TfrDesignerForm& Open(bool highlight = true)
    {
        designer = DsgTests::OpenDesigner(page);
        designer->Settings.SyntaxHighlight = highlight;
        return *designer;
    }
    // Starts from an empty selection, so afterwards exactly the given views are selected. The
    // selection rectangle depends on all of them and is therefore updated once, at the end.
    void Select(std::initializer_list<TfrView*> views)
    {
        designer->Document.UnselectAll();
        for (TfrView* v : views)
            designer->Document.SelectObject(v, true);
        designer->Document.UpdateSelectionRect();
    }
    std::unique_ptr<TfrDesignerForm> designer;
    TestSupport::ModalRunRecorder runs;
    QList<int> undo;
};

// ---- the text and script editor, both variants ---------------------------------------------------------------

class TextEditorTest : public ObjEditorTest, public testing::WithParamInterface<bool> {
protected:
    // True runs the highlighting editor TfrEditorForm, false the plain TfrEditorForm1.
    bool Highlight() const { return GetParam(); }
    // The script pane's text and the footer or error panel's message.
    static QString Script(TfrMemoEditorBase& e) { return e.ScriptLines().join(u'\n'); }
    // The script panes of the two variants are different widgets without a common setter, so the
    // helpers branch on the form's type. The static_cast relies on there being just these two
    // variants.
    static void SetScript(TfrMemoEditorBase& e, const QString& text)
    {
        if (auto* h = dynamic_cast<TfrEditorForm*>(&e))
            h->M2->SetLines(text.split(u'\n'));
        else
            static_cast<TfrEditorForm1&>(e).M2->setPlainText(text);
    }
    static QString Message(TfrMemoEditorBase& e)
    {
        // The highlighting editor keeps its message with the text itself. The plain one has a
        // separate panel, which counts as no message while it is hidden.
        if (auto* h = dynamic_cast<TfrEditorForm*>(&e))
            return h->M2->Text().Message();
        auto& p = static_cast<TfrEditorForm1&>(e);
        return p.ErrorPanel->isVisible() ? p.ErrorPanel->text() : QString();
    }
    // Gives the column as x and the line as y, both counted from 1. QTextCursor counts from 0,
    // hence the added ones: the third character of the second line is (3, 2) in either variant.
    static QPoint Caret(TfrMemoEditorBase& e)
    {
        if (auto* h = dynamic_cast<TfrEditorForm*>(&e))
            return {h->M2->Text().CursorColumn(), h->M2->Text().CursorLine()};
        const QTextCursor c = static_cast<TfrEditorForm1&>(e).M2->textCursor();
        return {c.positionInBlock() + 1, c.blockNumber() + 1};
    }
    // Wraps a driver for the common base class, so one test body serves both variants. With ok
    // false the editor ends with Cancel.
    static TestSupport::ModalRunRecorder::Driver Editor(std::function<void(TfrMemoEditorBase&)> act, bool ok = true)
    {
        return On<TfrMemoEditorBase>(std::move(act), ok);
    }
};

TEST_P(TextEditorTest, TextObjectWithTheDefaultScriptStoresItEmpty)
{
    auto* memo = static_cast<TfrMemoView*>(Add(gtMemo));
    memo->Memo = {QStringLiteral("Voto")};
    Open(Highlight());
    Select({memo});
    runs.Drive(Editor([this](TfrMemoEditorBase& e) {
        EXPECT_EQ(QString::fromLatin1(e.metaObject()->className()),
                  Highlight() ? QStringLiteral("TfrEditorForm") : QStringLiteral("TfrEditorForm1"));
        EXPECT_TRUE(e.TextPaneShown());
        EXPECT_TRUE(e.ScriptShown());
        EXPECT_EQ(e.M1->toPlainText(), QStringLiteral("Voto"));
        EXPECT_EQ(e.ActivePane(), e.M1);
        // The object has no script, so the pane is filled with an empty frame, which the two
        // variants lay out differently.
        EXPECT_EQ(Script(e), Highlight() ? QStringLiteral("begin\n\nend") : QStringLiteral("begin\n  \nend"));
        e.M1->setPlainText(QStringLiteral("Voto\nfinale"));
    }));
    frMemoEditorHook();
    EXPECT_EQ(memo->Memo, (QStringList{QStringLiteral("Voto"), QStringLiteral("finale")}));
    // The untouched frame is recognised and not stored; otherwise editing only the text would give
    // every object a script.
    EXPECT_TRUE(memo->Script.isEmpty());
    // The changed text and the script are written under a single undo step.
    EXPECT_EQ(undo.size(), 1);

    // Cancel changes nothing and records nothing.
    runs.Drive(Editor([](TfrMemoEditorBase& e) { e.M1->setPlainText(QStringLiteral("altro")); }, false));
    frMemoEditorHook();
    EXPECT_EQ(memo->Memo.size(), 2);
    EXPECT_EQ(undo.size(), 1);

    // A script of its own is written whole.
    runs.Drive(Editor([](TfrMemoEditorBase& e) { SetScript(e, QStringLiteral("begin\n  Visible := False;\nend")); }));
    frMemoEditorHook();
    EXPECT_EQ(memo->Script.size(), 3);
    // Trimmed, so the check does not depend on how a variant keeps the indentation.
    EXPECT_EQ(memo->Script.at(1).trimmed(), QStringLiteral("Visible := False;"));
}

// The template holds Windows-1252 text only: what it cannot hold is refused where it is typed or pasted, in the
// text and in the script pane, with the grading windows' message; the object keeps what the editor showed.
TEST_P(TextEditorTest, CharactersTheTemplateCannotHoldAreRefusedInBothPanes)
{
    auto* memo = static_cast<TfrMemoView*>(Add(gtMemo));
    Open(Highlight());
    Select({memo});
    TestSupport::MessageBoxRecorder boxes;
    runs.Drive(Editor([](TfrMemoEditorBase& e) {
        // The two refused letters are dropped, but the spaces around them stay, which leaves three
        // spaces between Anno and the euro sign.
        DsgTests::Type(e.M1, QStringLiteral("Anno \u0101 \u0151 \u20AC prova"));
        QApplication::clipboard()->setText(QStringLiteral("\u2192 incollato"));
        // One bad character refuses the whole paste, so the word after the arrow does not arrive
        // either.
        QTest::keyClick(e.M1, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e.M1->toPlainText(), QStringLiteral("Anno   \u20AC prova"));
        const QString script = Script(e);
        DsgTests::Type(e.ScriptPane(), QStringLiteral("\u0142"));
        QApplication::clipboard()->setText(QStringLiteral("x := '\u0142';"));
        QTest::keyClick(e.ScriptPane(), Qt::Key_V, Qt::ControlModifier);
        // Neither the typed letter nor the paste may touch the script, so it must equal the copy
        // taken before them.
        EXPECT_EQ(Script(e), script);
        // The message waits for the event loop, so the refusals from both panes are gathered in
        // one box. The letter refused twice in the script pane is named there once.
        QApplication::processEvents();
    }));
    frMemoEditorHook();
    EXPECT_EQ(memo->Memo, QStringList{QStringLiteral("Anno   \u20AC prova")});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, CharRefusal::Text(QStringLiteral("\u0101\u0151\u2192\u0142")));
}

TEST_P(TextEditorTest, OneLineBeginEndIsTheDefaultOnlyForTheHighlightingEditor)
{
    auto* memo = Add(gtMemo);
    // A script is set beforehand, so an empty one afterwards shows that it was cleared and not
    // merely never written.
    memo->Script = {QStringLiteral("x := 1;")};
    Open(Highlight());
    Select({memo});
    // The highlighting editor takes this for the empty frame in spite of the capitals and the
    // single line, and clears the script. The plain editor stores it as a script.
    runs.Drive(Editor([](TfrMemoEditorBase& e) { SetScript(e, QStringLiteral("BEGIN END")); }));
    frMemoEditorHook();
    EXPECT_EQ(memo->Script.isEmpty(), Highlight());
}

TEST_P(TextEditorTest, BandShowsOnlyTheScriptWhichCannotBeHidden)
{
    TfrView* band = Add(gtBand, QString(), frbtMasterData);
    Open(Highlight());
    runs.Drive(Editor([](TfrMemoEditorBase& e) {
        EXPECT_FALSE(e.TextPaneShown());
        EXPECT_FALSE(e.MemoPanel->isVisible());
        EXPECT_TRUE(e.ScriptShown());
        EXPECT_EQ(e.ActivePane(), e.ScriptPane());
        // The script is the only pane here, so switching it off would leave the editor blank. The
        // button has to spring back to checked.
        QTest::mouseClick(e.ScriptBtn, Qt::LeftButton);
        EXPECT_TRUE(e.ScriptBtn->isChecked());
        EXPECT_TRUE(e.ScriptShown());
    }));
    // The object is passed directly, so nothing needs to be selected. OK with the default frame
    // again stores no script.
    EXPECT_EQ(frShowMemoEditor(*designer, band), MessageBoxes::mrOk);
    EXPECT_TRUE(band->Script.isEmpty());
}

TEST_P(TextEditorTest, CompileErrorKeepsTheEditorOpenAtItsPlace)
{
    auto* memo = Add(gtMemo);
    Open(Highlight());
    Select({memo});
    runs.Drive(Editor([](TfrMemoEditorBase& e) {
        // The second line has no then between the condition and the assignment, so compiling must
        // stop there.
        SetScript(e, QStringLiteral("begin\n  if x > 1 x := 2;\nend"));
        // OK is pressed inside the driver. The result property is set when the dialog ends, so a
        // null value means that the failed compile kept it open.
        QTest::mouseClick(e.OkBtn, Qt::LeftButton);
        EXPECT_TRUE(e.property(ModalRuns::ResultProperty).isNull());  // still open
        const QString message = Message(e);
        EXPECT_TRUE(message.contains(QStringLiteral("Line 2/"))) << message.toStdString();
        int line = 0, column = 0;
        // The line and column are read back from the message, and the caret has to stand at that
        // very place, in the same column and line order that Caret uses.
        frParseScriptError(message.trimmed(), line, column);
        EXPECT_EQ(Caret(e), QPoint(column, line));
        EXPECT_EQ(e.ActivePane(), e.ScriptPane());
        // Any key in a pane hides the plain editor's error panel.
        QTest::keyClick(e.ScriptPane(), Qt::Key_End);
        if (auto* plain = dynamic_cast<TfrEditorForm1*>(&e)) {
            EXPECT_FALSE(plain->ErrorPanel->isVisible());
        }
    }, false));
    // The driver ends with Cancel because the script never compiled. Nothing is written and no
    // undo step is recorded.
    EXPECT_EQ(frShowMemoEditor(*designer, memo), MessageBoxes::mrCancel);
    EXPECT_TRUE(memo->Script.isEmpty());
    EXPECT_TRUE(undo.isEmpty());
}

TEST_P(TextEditorTest, RestrictionBitsMakeThePanesReadOnly)
{
    // Bit 1 locks the text pane and bit 2 the script pane, each without the other; the value 3
    // locks both.
    const std::pair<int, std::pair<bool, bool>> cases[] = {{0, {false, false}}, {1, {true, false}},
                                                             {2, {false, true}}, {3, {true, true}}};
    auto* memo = Add(gtMemo);
    Open(Highlight());
    for (const auto& [bits, readOnly] : cases) {
        SCOPED_TRACE(bits);
        memo->Restrictions = static_cast<quint16>(bits);
        // The capture copies readOnly under its own name because C++17 does not let a lambda
        // capture a structured binding directly.
        runs.Drive(Editor([readOnly = readOnly](TfrMemoEditorBase& e) {
            EXPECT_EQ(e.M1->isReadOnly(), readOnly.first);
            const bool scriptReadOnly = dynamic_cast<TfrEditorForm*>(&e)
                                            ? static_cast<TfrEditorForm&>(e).M2->ReadOnly()
                                            : static_cast<TfrEditorForm1&>(e).M2->isReadOnly();
            EXPECT_EQ(scriptReadOnly, readOnly.second);
        }, false));
        frShowMemoEditor(*designer, memo);
    }
}

TEST_P(TextEditorTest, CtrlEnterIsOkAndInsertTakesAField)
{
    auto* memo = Add(gtMemo);
    Open(Highlight());
    // Written without the Editor helper, because the result has to come from Ctrl+Enter itself. It
    // is read from the property that the key press sets, not supplied by the driver.
    runs.Drive([](QObject* w) {
        auto* e = qobject_cast<TfrMemoEditorBase*>(w);
        e->show();
        e->M1->setPlainText(QStringLiteral("Nome: "));
        // setPlainText leaves the caret at the start, where the field would be inserted before the
        // text.
        e->M1->moveCursor(QTextCursor::End);
        QTest::keyClick(e->M1, Qt::Key_Insert);  // the field picker, queued next
        QTest::keyClick(e->M1, Qt::Key_Return, Qt::ControlModifier);
        return e->property(ModalRuns::ResultProperty).toInt();
    });
    // Drivers are used in the order they were queued: the first serves the editor, this one the
    // field picker that opens inside it. Both must be waiting before the editor is shown.
    runs.Drive(On<TfrFieldsForm>([](TfrFieldsForm& f) {
        f.FieldsLB->setCurrentRow(0);
        f.FieldsLB->item(0)->setSelected(true);
    }));
    EXPECT_EQ(frShowMemoEditor(*designer, memo), MessageBoxes::mrOk);
    // The picked field is inserted at the caret in square brackets, with its table and quoted
    // column name.
    EXPECT_EQ(memo->Memo, QStringList{QStringLiteral("Nome: [Customers.\"Name\"]")});
}

TEST_P(TextEditorTest, SplitterPositionAndScriptToggleKept)
{
    auto* memo = Add(gtMemo);
    Open(Highlight());
    int kept = 0;
    runs.Drive(Editor([&kept](TfrMemoEditorBase& e) {
        e.resize(500, 400);
        // The splitter may shift the requested 150 a little to fit its handle and limits. The real
        // height is therefore kept for the later comparisons, and 150 is only checked within 2
        // pixels.
        e.Splitter->setSizes({150, e.Splitter->height() - 150});
        kept = e.MemoPanel->height();
    }));
    frShowMemoEditor(*designer, memo);
    EXPECT_NEAR(kept, 150, 2);
    TfrTextEditorSettings stored;
    // Loaded into a fresh settings object, so the check shows that the position was written to the
    // registry and not just remembered by the open window.
    stored.Load(frRegistryRoot);
    EXPECT_EQ(stored.SplitterPos, kept);
    runs.Drive(Editor([kept](TfrMemoEditorBase& e) {
        EXPECT_EQ(e.MemoPanel->height(), kept);
        // This run ends with Cancel, yet the toggle is kept: the third run opens with the script
        // hidden. Cancel drops changes to the object, not to the layout.
        QTest::mouseClick(e.ScriptBtn, Qt::LeftButton);  // hidden for the next use
        EXPECT_FALSE(e.ScriptShown());
    }, false));
    frShowMemoEditor(*designer, memo);
    runs.Drive(Editor([](TfrMemoEditorBase& e) { EXPECT_FALSE(e.ScriptShown()); }, false));
    frShowMemoEditor(*designer, memo);
}

// Runs each test of the suite in both variants and puts the variant's name in the test name
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Variants, TextEditorTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Highlighting") : std::string("Plain");
                         });

// The option switches the one editor the window keeps; a dialog control's script goes through the interface.
TEST_F(ObjEditorTest, MemoEditorFollowsTheOptionAndEditsControlScripts)
{
    Open(true);
    TfrMemoEditorBase* first = frMemoEditor(*designer);
    EXPECT_NE(dynamic_cast<TfrEditorForm*>(first), nullptr);
    EXPECT_EQ(frMemoEditor(*designer), first);
    designer->Settings.SyntaxHighlight = false;
    // The changed option makes the designer replace its editor, so the pointer in first must not
    // be used from here on. The count of one confirms that the old editor does not stay beside the
    // new one.
    EXPECT_NE(dynamic_cast<TfrEditorForm1*>(frMemoEditor(*designer)), nullptr);
    EXPECT_EQ(designer->findChildren<TfrMemoEditorBase*>().size(), 1);

    page->Script = {QStringLiteral("begin"), QStringLiteral("end")};
    runs.Drive(On<TfrMemoEditorBase>([](TfrMemoEditorBase& e) {
        EXPECT_FALSE(e.TextPaneShown());
        // The cast is valid only because highlighting was switched off above.
        static_cast<TfrEditorForm1&>(e).M2->setPlainText(QStringLiteral("begin\n  x := 1;\nend"));
    }));
    // EditScript reports OK as true. The page's two-line script is replaced by the three typed
    // lines.
    EXPECT_TRUE(page->EditScript());
    EXPECT_EQ(page->Script.size(), 3);
}

// ---- the other editors ---------------------------------------------------------------------------------------

TEST_F(ObjEditorTest, PictureLoadedClearedAndPasted)
{
    auto* picture = static_cast<TfrPictureView*>(Add(gtPicture));
    Open();
    Select({picture});
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The picture goes through a real file, so the editor's loading code runs and not just an
    // assignment of the image.
    const QString file = dir.filePath(QStringLiteral("rosso.bmp"));
    ASSERT_TRUE(red.save(file));

    runs.Drive(On<TfrGEditorForm>([](TfrGEditorForm& e) {
        EXPECT_TRUE(e.Image1.IsEmpty());
        // Button3 opens the file dialog inside this click. The driver for that dialog is queued
        // second, after the editor's own, and both are waiting before the hook is called.
        QTest::mouseClick(e.Button3, Qt::LeftButton);
        EXPECT_EQ(e.Image1.Size(), QSize(8, 6));
        // Smaller than the box: drawn centred.
        const QImage shown = e.PreviewImage();
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
        // The image is only 8 by 6, so a corner of the box must still show the background;
        // stretching would have coloured it too.
        EXPECT_NE(shown.pixelColor(1, 1), QColor(Qt::red));
    }));
    runs.Drive([file](QObject* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        EXPECT_NE(d, nullptr);
        EXPECT_TRUE(d->nameFilters().first().contains(QStringLiteral("*.bmp *.jpg *.ico *.wmf *.emf")));
        d->selectFile(file);
        return int(MessageBoxes::mrOk);
    });
    frPictureEditorHook();
    EXPECT_EQ(picture->Picture.Size(), QSize(8, 6));
    EXPECT_EQ(undo.size(), 1);

    // Another size and another colour than the loaded file, so the pasted picture cannot be
    // mistaken for the old one.
    QImage blue(5, 5, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QApplication::clipboard()->setImage(blue);
    runs.Drive(On<TfrGEditorForm>([](TfrGEditorForm& e) {
        // Shift+Insert pastes as Ctrl+V does. The picture is cleared in between, so that the
        // second paste has to bring it back by itself.
        QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(e.Image1.Size(), QSize(5, 5));
        QTest::mouseClick(e.Button4, Qt::LeftButton);
        EXPECT_TRUE(e.Image1.IsEmpty());
        // The dialog active, as under its modal run: the designer's own Ctrl+V does not take the key.
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        ASSERT_FALSE(e.Image1.IsEmpty());
        EXPECT_EQ(e.Image1.Image().pixelColor(0, 0), QColor(Qt::blue));
    }));
    frPictureEditorHook();
    EXPECT_EQ(picture->Picture.Size(), QSize(5, 5));

    // The dialog works on its own Image1, which reaches the object only with OK. Clearing it and
    // then cancelling leaves the object's picture alone.
    runs.Drive(On<TfrGEditorForm>([](TfrGEditorForm& e) { QTest::mouseClick(e.Button4, Qt::LeftButton); }, false));
    frPictureEditorHook();
    EXPECT_FALSE(picture->Picture.IsEmpty());  // cancelled
    EXPECT_EQ(undo.size(), 2);
}

// A metafile picture of 60 x 40 pixels, its left half blue and its right half red, in both formats.
QByteArray HalvesMetafile(bool enhanced)
{
    using MetafileBytes::Append16;
    using MetafileBytes::Append32;
    if (enhanced) {
        constexpr quint32 EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39,
                          EMR_RECTANGLE = 43, EMR_DELETEOBJECT = 40;
        MetafileBytes::Emf e(60, 40);
        // Style 5 is the null pen: the rectangles get no outline, and only the brushes colour any
        // pixels.
        e.Rec(EMR_CREATEPEN, {2, 5, 1, 0, 0}).Rec(EMR_SELECTOBJECT, {2});
        // The colour value has blue in the high byte, so 0xFF0000 is blue and 0x0000FF, used for
        // the second half, is red.
        e.Rec(EMR_CREATEBRUSHINDIRECT, {1, 0, 0xFF0000, 0}).Rec(EMR_SELECTOBJECT, {1});
        // Without an outline the last column and row are not filled, so the edges go one further:
        // 0 to 31 covers the columns 0 to 29, and 41 covers all 40 rows.
        e.Rec(EMR_RECTANGLE, {0, 0, 31, 41}).Rec(EMR_DELETEOBJECT, {1});
        // The deleted brush has freed handle 1, which is used again for the red one.
        e.Rec(EMR_CREATEBRUSHINDIRECT, {1, 0, 0x0000FF, 0}).Rec(EMR_SELECTOBJECT, {1});
        e.Rec(EMR_RECTANGLE, {30, 0, 61, 41});
        return e.Bytes();
    }
    constexpr quint16 META_SELECTOBJECT = 0x012D, META_DELETEOBJECT = 0x01F0, META_CREATEPENINDIRECT = 0x02FA,
                      META_CREATEBRUSHINDIRECT = 0x02FC, META_RECTANGLE = 0x041B;
    MetafileBytes::Wmf w(60, 40);
    // A brush in this format is a 16-bit style, a 32-bit colour and a 16-bit hatch, eight bytes
    // together. Style 0 is a solid fill.
    const auto brush = [](quint32 colorRef) {
        QByteArray b;
        Append16(b, 0);
        Append32(b, colorRef);
        Append16(b, 0);
        return b;
    };
    // Five 16-bit words: the style 5 for no outline, the width as a point of two words, and the
    // colour in the last two.
    QByteArray nullPen;
    for (int v : {5, 1, 0, 0, 0})
        Append16(nullPen, static_cast<quint16>(v));
    // Objects have no handles of their own in this format but take the lowest free slot. The pen
    // gets 0 and the blue brush 1, and once that is deleted the red brush gets 1 again.
    w.Raw(META_CREATEPENINDIRECT, nullPen).Rec(META_SELECTOBJECT, {0});
    w.Raw(META_CREATEBRUSHINDIRECT, brush(0xFF0000)).Rec(META_SELECTOBJECT, {1});
    // The parameters of a rectangle are stored backwards, as bottom, right, top, left. This one
    // therefore goes from 0,0 to 31,41, like the blue half of the enhanced format.
    w.Rec(META_RECTANGLE, {41, 31, 0, 0}).Rec(META_DELETEOBJECT, {1});
    w.Raw(META_CREATEBRUSHINDIRECT, brush(0x0000FF)).Rec(META_SELECTOBJECT, {1});
    // Read backwards this is left 30, top 0, right 61, bottom 41: the red half begins at the
    // column where the blue one ended.
    w.Rec(META_RECTANGLE, {41, 61, 0, 30});
    return w.Bytes();
}

// A metafile shows in the editor as the page draws it: by the player, centred at its size or stretched to the
// box when larger.
TEST_F(ObjEditorTest, AMetafileIsPreviewedByThePlayerOfThePage)
{
    auto* picture = static_cast<TfrPictureView*>(Add(gtPicture));
    Open();
    Select({picture});
    for (const bool enhanced : {true, false}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        const QString file = dir.filePath(enhanced ? QStringLiteral("meta.emf") : QStringLiteral("meta.wmf"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(HalvesMetafile(enhanced));
        out.close();
        picture->Picture.LoadFromFile(file);
        // Makes sure the file was recognised as a metafile; as another kind of picture it would
        // not test the player.
        ASSERT_EQ(picture->Picture.Kind(), frikMetafile);
        runs.Drive(On<TfrGEditorForm>([](TfrGEditorForm& e) {
            const QImage shown = e.PreviewImage();
            const QPoint c(shown.width() / 2, shown.height() / 2);
            // The picture is 60 wide, so each half reaches 30 pixels from the centre, and 15 to
            // either side falls in the middle of a half.
            EXPECT_EQ(shown.pixelColor(c + QPoint(-15, 0)), QColor(Qt::blue));
            EXPECT_EQ(shown.pixelColor(c + QPoint(15, 0)), QColor(Qt::red));
            // Only 20 pixels of the picture lie above the centre and 30 beside it, so 30 up and 45
            // to the left must show the background.
            EXPECT_EQ(shown.pixelColor(c + QPoint(0, -30)), e.PB1->palette().window().color());  // centred
            EXPECT_EQ(shown.pixelColor(c + QPoint(-45, 0)), e.PB1->palette().window().color());
            // Larger than the box: stretched to it.
            e.PB1->setMinimumSize(1, 1);
            // A widget cannot be made smaller than its minimum size, so that had to be lowered
            // first. At 20 by 10 the picture is shrunk and its halves meet at column 10.
            e.PB1->resize(20, 10);
            const QImage small = e.PreviewImage();
            EXPECT_EQ(small.pixelColor(2, 5), QColor(Qt::blue));
            EXPECT_EQ(small.pixelColor(17, 5), QColor(Qt::red));
        }, false));
        frPictureEditorHook();
    }
}

TEST_F(ObjEditorTest, BandSourceTexts)
{
    // The list shows the alias Clienti, while the band keeps the real name frCustomers.
    report->Dictionary->BandSourceEntries.SetVariable(QStringLiteral("frCustomers"), QStringLiteral("Clienti"));
    auto* band = static_cast<TfrBandView*>(Add(gtBand, QString(), frbtMasterData));
    Open();
    Select({band});
    struct Case {
        const char* what;
        QString text;
        // Row 0 stands for no source, row 1 for a virtual record count, and the named sources
        // follow from row 2.
        int row;
        QString count;
        // An optional edit made before OK. Without one the dialog is only confirmed, which tests
        // that the text survives reading and writing.
        std::function<void(TfrBandEditorForm&)> change;
        QString written;
    };
    // A number above zero selects row 1 and fills the count. Zero is read as no source and is
    // written back as [Nessuno]. For a named source the count field is disabled and shows 1.
    const Case cases[] = {
        {"virtual count", QStringLiteral("25"), 1, QStringLiteral("25"), nullptr, QStringLiteral("25")},
        {"zero is no source", QStringLiteral("0"), 0, QStringLiteral("1"), nullptr, QStringLiteral("[Nessuno]")},
        {"alias", QStringLiteral("frCustomers"), 2, QStringLiteral("1"), nullptr, QStringLiteral("frCustomers")},
        {"virtual chosen", QString(), 0, QStringLiteral("1"),
         [](TfrBandEditorForm& e) {
             e.LB1->setCurrentRow(1);
             EXPECT_TRUE(e.Edit1->isEnabled());
             e.Edit1->setText(QStringLiteral("7"));
         },
         QStringLiteral("7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        band->FormatText = c.text;
        runs.Drive(On<TfrBandEditorForm>([&c](TfrBandEditorForm& e) {
            EXPECT_EQ(e.LB1->count(), 3);
            EXPECT_EQ(e.LB1->item(2)->text(), QStringLiteral("Clienti"));
            EXPECT_EQ(e.LB1->currentRow(), c.row);
            EXPECT_EQ(e.Edit1->text(), c.count);
            EXPECT_EQ(e.Edit1->isEnabled(), c.row == 1);
            if (c.change)
                c.change(e);
        }));
        frBandSourceEditorHook();
        EXPECT_EQ(band->FormatText, c.written);
    }
    // Each OK records one step, also where the written text equals the old one, as for the count
    // of 25.
    EXPECT_EQ(undo.size(), 4);
}

TEST_F(ObjEditorTest, ColumnBandPairsWrittenBackAndTheNameMatchedWhole)
{
    TfrView* master = Add(gtBand, QString(), frbtMasterData);
    master->Name = QStringLiteral("MasterData1");
    TfrView* detail = Add(gtBand, QString(), frbtDetailData);
    // This name is also the tail of MasterData1, so a plain search for Data1= would hit the other
    // band's pair first. The names have to be compared whole.
    detail->Name = QStringLiteral("Data1");
    Add(gtBand, QString(), frbtPageHeader);  // not listed
    auto* cross = static_cast<TfrBandView*>(Add(gtBand, QString(), frbtCrossData));
    // Each pair gives a band and its source and ends with a semicolon. A number in place of a name
    // is a virtual record count.
    cross->FormatText = QStringLiteral("MasterData1=frCustomers;Data1=5;");
    Open();
    Select({cross});
    runs.Drive(On<TfrVBandEditorForm>([](TfrVBandEditorForm& e) {
        // Of the four bands on the page only the master and detail data bands are listed; the page
        // header and the column band itself are not.
        ASSERT_EQ(e.LB1->count(), 2);
        EXPECT_TRUE(e.LB1->item(0)->text().startsWith(QStringLiteral("MasterData1: ")));
        EXPECT_EQ(e.CB1->currentText(), QStringLiteral("frCustomers"));
        e.LB1->setCurrentRow(1);
        EXPECT_EQ(e.CB1->currentIndex(), 1);  // virtual, not MasterData1's source
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("5"));
    }));
    frCrossSourceEditorHook();
    // Moving through the list without editing must give back the same text, with its order and its
    // last semicolon.
    EXPECT_EQ(cross->FormatText, QStringLiteral("MasterData1=frCustomers;Data1=5;"));
    EXPECT_EQ(undo.size(), 1);

    // A page without bands the column band can cross: Cancel, nothing shown.
    TfrPage* other = report->Pages.Add();
    auto* lone = static_cast<TfrBandView*>(Add(gtBand, QString(), frbtCrossData, other));
    Add(gtBand, QString(), frbtReportTitle, other);
    TfrVBandEditorForm editor;
    EXPECT_EQ(editor.ShowEditor(lone), MessageBoxes::mrCancel);
    // The count is still the one from the first editor, which shows that no second dialog was run.
    EXPECT_EQ(runs.Count(), 1);
}

TEST_F(ObjEditorTest, GroupConditionTagAndBandTypes)
{
    auto* group = static_cast<TfrBandView*>(Add(gtBand, QString(), frbtGroupHeader));
    group->FormatText = QStringLiteral("[Customers.\"City\"]");
    Open();
    Select({group});
    runs.Drive(On<TfrGroupEditorForm>([](TfrGroupEditorForm& e) {
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("[Customers.\"City\"]"));
        // The button opens the expression form inside this driver; its answer is queued next.
        e.Edit1Btn->trigger();
    }));
    runs.Drive(On<TfrExprForm>([](TfrExprForm& f) { f.ExprMemo->setPlainText(QStringLiteral("Total")); }));
    frEditSelected(*designer);
    // The group editor replaces the whole condition with the chosen expression and puts it in
    // square brackets.
    EXPECT_EQ(group->FormatText, QStringLiteral("[Total]"));

    runs.Drive(On<TfrAttrEditorForm>([](TfrAttrEditorForm& e) {
        e.Edit1->setText(QStringLiteral("a"));
        e.Edit1Btn->trigger();
    }));
    runs.Drive(On<TfrExprForm>([](TfrExprForm& f) { f.ExprMemo->setPlainText(QStringLiteral("b")); }));
    frTagEditorHook();
    // The tag editor, unlike the group editor, adds the expression to the text already there and
    // puts no brackets around it.
    EXPECT_EQ(group->Tag, QStringLiteral("ab"));
    EXPECT_EQ(undo.size(), 2);

    // Band types: a second title is refused on any page, and a sub-report page refuses the page's own bands.
    Add(gtBand, QString(), frbtReportTitle);
    TfrBandTypesForm chooser;
    chooser.show();
    chooser.FillButtons(page);
    ASSERT_EQ(chooser.Buttons.size(), 22);
    // A report has one title, so its button is disabled once the page has the band, while a group
    // header may be repeated.
    EXPECT_FALSE(chooser.Buttons[frbtReportTitle]->isEnabled());
    EXPECT_TRUE(chooser.Buttons[frbtGroupHeader]->isEnabled());
    // The title is taken, so the choice offered at first moves on to the report summary.
    EXPECT_EQ(chooser.ChosenBandType, frbtReportSummary);
    EXPECT_TRUE(chooser.Buttons[frbtReportSummary]->isChecked());
    EXPECT_EQ(chooser.Buttons[frbtMasterData]->x(), 12);
    // The 22 buttons stand in two columns of eleven, 20 pixels apart. The second column's 20 *
    // type - 200 equals 20 + 20 * (type - 11), so type 11 is again at the top, at 20.
    EXPECT_EQ(chooser.Buttons[frbtMasterData]->y(), 20 + 20 * frbtMasterData);
    EXPECT_GT(chooser.Buttons[frbtPage]->x(), 12);
    EXPECT_EQ(chooser.Buttons[frbtPage]->y(), 20 * frbtPage - 200);
    // Has to be set before FillButtons, which works out the allowed types from it.
    chooser.SubReportPage = true;
    chooser.FillButtons(report->Pages.Add());
    for (int type : {0, 1, 2, 3, 14, 15, 16, 17})
        EXPECT_FALSE(chooser.Buttons[type]->isEnabled()) << type;
    // With types 0 to 3 refused, the choice offered at first moves on to the master header.
    EXPECT_EQ(chooser.ChosenBandType, frbtMasterHeader);
    QTest::mouseClick(chooser.Buttons[frbtChild], Qt::LeftButton);
    EXPECT_EQ(chooser.ChosenBandType, frbtChild);
}

TEST_F(ObjEditorTest, HighlightGivenToEverySelectedText)
{
    // The topmost selected object (the last in the page's list) fills the editor.
    TfrView* band = Add(gtBand, QString(), frbtMasterData);
    // Added before the other text, so it lies below it. Its own highlight is not shown in the
    // editor but is overwritten on OK.
    auto* b = static_cast<TfrMemoView*>(Add(gtMemo));
    auto* a = static_cast<TfrMemoView*>(Add(gtMemo));
    a->HighlightStyle = 2 | 8;
    a->HighlightFillColor = clYellow;
    Open();
    // The band is selected as well, though the editor deals with texts. It must not keep the
    // editor from opening or from filling itself from the topmost text.
    Select({band, b, a});
    runs.Drive(On<TfrHilightForm>([](TfrHilightForm& e) {
        EXPECT_TRUE(e.CB1->isChecked());
        EXPECT_FALSE(e.CB2->isChecked());
        EXPECT_TRUE(e.RB2->isChecked());
        EXPECT_TRUE(e.SpeedButton2->isEnabled());
        QTest::mouseClick(e.RB1, Qt::LeftButton);
        EXPECT_EQ(e.BackColor, TColor(0x1FFFFFFF));
        // RB1 means no fill colour, so the button for choosing one is switched off along with it.
        EXPECT_FALSE(e.SpeedButton2->isEnabled());
        e.CB3->setChecked(true);
        e.Edit1->setText(QStringLiteral("[Total] > 5"));
    }));
    frHighlightEditorHook();
    for (TfrMemoView* m : {a, b}) {
        // Bit 2 stays because CB1 is still checked, and bit 4 comes from CB3. Bit 8 is not carried
        // over, so the result is 6 for both texts.
        EXPECT_EQ(m->HighlightStyle, 2 | 4);  // strike-out cleared
        EXPECT_EQ(m->HighlightFillColor, TColor(0x1FFFFFFF));
        EXPECT_EQ(m->HighlightCondition, QStringLiteral("[Total] > 5"));
    }
    // Both texts are changed under one undo step, so a single undo takes the whole edit back.
    EXPECT_EQ(undo.size(), 1);
}

TEST_F(ObjEditorTest, RestrictionsGivenToEverySelectedObject)
{
    TfrView* b = Add(gtPicture);
    TfrView* a = Add(gtMemo);  // the topmost
    // Box n stands for bit 1 << n, so 0x05, which is 1 + 4, checks the boxes 0 and 2.
    a->Restrictions = 0x05;
    Open();
    Select({b, a});
    runs.Drive(On<TfrRestrictionsForm>([](TfrRestrictionsForm& e) {
        EXPECT_TRUE(e.CB[0]->isChecked());
        EXPECT_FALSE(e.CB[1]->isChecked());
        EXPECT_TRUE(e.CB[2]->isChecked());
        EXPECT_EQ(e.CB[6]->text(), QStringLiteral("Non e&liminare"));
        e.CB[0]->setChecked(false);
        e.CB[6]->setChecked(true);
    }));
    frRestrictionsEditorHook();
    // From 0x05 the 1 is taken away and 0x40 for box 6 is added, which gives 0x44. The other
    // object gets the same full value, not just the two changes.
    EXPECT_EQ(a->Restrictions, 0x44);
    EXPECT_EQ(b->Restrictions, 0x44);
    EXPECT_EQ(undo.size(), 1);
    // No action is given, so the dialog is simply cancelled. The count has to stay at the one step
    // of the OK before.
    runs.Drive(On<TfrRestrictionsForm>(nullptr, false));
    frRestrictionsEditorHook();
    EXPECT_EQ(undo.size(), 1);
}

// ---- EditSelected and the hooks under the restrictions --------------------------------------------------------

TEST_F(ObjEditorTest, EditSelectedOpensTheEditorOfTheKind)
{
    struct Case {
        const char* what;
        // A function, so that each object is created only when its case is reached and the
        // designer is already open.
        std::function<TfrView*()> make;
        const char* window;  // none: nothing opens
    };
    const Case cases[] = {
        {"text", [this] { return Add(gtMemo); }, "TfrEditorForm"},
        {"picture", [this] { return Add(gtPicture); }, "TfrGEditorForm"},
        {"master data", [this] { return Add(gtBand, QString(), frbtMasterData); }, "TfrBandEditorForm"},
        {"sub-detail data", [this] { return Add(gtBand, QString(), frbtSubDetailData); }, "TfrBandEditorForm"},
        {"group header", [this] { return Add(gtBand, QString(), frbtGroupHeader); }, "TfrGroupEditorForm"},
        {"cross data", [this] { return Add(gtBand, QString(), frbtCrossData); }, "TfrVBandEditorForm"},
        {"page header", [this] { return Add(gtBand, QString(), frbtPageHeader); }, nullptr},
        {"rounded rectangle", [this] { return Add(gtAddIn, QStringLiteral("TfrRoundRectView")); },
         "TfrRoundRectForm"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrView* v = c.make();
        ASSERT_NE(v, nullptr);
        Select({v});
        // The recorder goes on counting through all the cases, so each one is measured against the
        // count just before it.
        const int before = runs.Count();
        designer->RunCommand(QStringLiteral("N36"));
        // ASSERT rather than EXPECT: if no window had opened, the last class recorded would be
        // that of an earlier case.
        ASSERT_EQ(runs.Count(), before + (c.window ? 1 : 0));
        if (c.window) {
            EXPECT_EQ(runs.Classes().last(), QLatin1String(c.window));
        }
    }
}

TEST_F(ObjEditorTest, SubReportOpensItsPage)
{
    report->Pages.Add();
    auto* sub = static_cast<TfrSubReportView*>(Add(gtSubReport));
    // The index counts from 0, so 1 is the page added above.
    sub->SubPage = 1;
    Open();
    Select({sub});
    frEditSelected(*designer);
    EXPECT_EQ(designer->CurPage(), 1);
    // Editing a sub-report only changes the current page; no dialog is run.
    EXPECT_EQ(runs.Count(), 0);
}

// The inspector's "..." buttons call the engine's hooks: under drNoObjectEdit or "don't edit contents" only the
// memo and restrictions editors open.
TEST_F(ObjEditorTest, HooksUnderTheEditRestrictions)
{
    auto* memo = Add(gtMemo);
    auto* picture = Add(gtPicture);
    auto* master = Add(gtBand, QString(), frbtMasterData);
    auto* cross = Add(gtBand, QString(), frbtCrossData);
    Open();
    struct Hook {
        const char* what;
        // Points to the hook variable, so the function called is the one installed at the time of
        // the call.
        TfrEditorHook* hook;
        TfrView* on;
        // True if the editor opens even when editing is restricted. In the table that holds for
        // memo, restrictions and highlight.
        bool underRestriction;
    };
    const Hook hooks[] = {
        {"memo", &frMemoEditorHook, memo, true},
        {"picture", &frPictureEditorHook, picture, false},
        {"tag", &frTagEditorHook, memo, false},
        {"restrictions", &frRestrictionsEditorHook, memo, true},
        {"highlight", &frHighlightEditorHook, memo, true},
        {"data field", &frDataFieldEditorHook, picture, false},
        {"band source", &frBandSourceEditorHook, master, false},
        {"cross source", &frCrossSourceEditorHook, cross, false},
        {"font", &frFontEditorHook, memo, false},
    };
    // Round 0 has no restriction, round 1 the designer's global one and round 2 the object's own.
    // Both kinds must have the same effect on each hook.
    for (int restricted = 0; restricted <= 2; ++restricted) {
        frDesignerRestrictions = restricted == 1 ? drNoObjectEdit : 0;
        for (const Hook& h : hooks) {
            SCOPED_TRACE(std::string(h.what) + " " + std::to_string(restricted));
            h.on->Restrictions = restricted == 2 ? frrfDontEditContents : 0;
            Select({h.on});
            ASSERT_TRUE(*h.hook);
            // Taken anew for each hook, so a refused editor is seen as an unchanged count and an
            // opened one as exactly one more run.
            const int before = runs.Count();
            (*h.hook)();
            const bool opens = restricted == 0 || h.underRestriction;
            EXPECT_EQ(runs.Count(), before + (opens ? 1 : 0));
            // Several hooks use the same memo or picture, so each object is left unrestricted for
            // the next one.
            h.on->Restrictions = 0;
        }
    }
    // The setting is global and would otherwise restrict the tests that follow.
    frDesignerRestrictions = 0;
}

}  // namespace

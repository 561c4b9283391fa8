// The rich-text editor, headless, with a fake designer: the formatting commands on a selection and on the typing
// attributes, the ruler's marker arithmetic both ways, open and save through the file dialogs answered by the
// modal seam, insert expression, and OK and Cancel through the object's editor.
#include "tests/report/engine/core/EngineFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/RichText.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "report/objects/ui/FR_RichForm.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextList>
#include <QToolButton>

#include <string>

namespace {

// Counts both ends of an undo step, so a test can check that each opened step was also closed, and
// supplies a fixed expression to insert.
class Designer : public TfrReportDesigner {
public:
    Designer() : TfrReportDesigner(true) {}
    int before = 0, after = 0;
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++before; }
    void AfterChange() override { ++after; }
    void RedrawPage() override {}
    void SelectObject(const QString&) override {}
    QString InsertDBField() override { return {}; }
    QString InsertExpression() override { return QStringLiteral("[Alunni.\"Nome\"]"); }
    int ShowModal() override { return 1; }
};

// Opens the editor directly on the document doc, without a view. The form edits that document in
// place, so the tests read the result of each command from doc.
class RichFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frObjectsStart();
        frObjectsUiStart();
        frDesigner = &designer;
        // \fs counts half points, so \fs20 is 10 points. "uno due tre" takes positions 0 to 10,
        // the paragraph end is 11, and "quattro" follows from 12.
        RichText::LoadRtf(doc, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs20 uno due tre\\par quattro\\par}");
        form = std::make_unique<TfrRichForm>(doc);
        form->resize(600, 400);
        form->show();
    }
    void TearDown() override
    {
        // The form works on doc and with the running engine, so it goes first. Tests that have
        // already reset it leave a null pointer, for which this does nothing.
        form.reset();
        frDesigner = nullptr;
        frObjectsUiStop();
        frObjectsStop();
        frClearObjectEditors();
        frEngineStop();
    }
    // Selects from the first position up to, but not including, the second. Equal positions just
    // place the caret, which also makes the buttons show the format found there.
    void Select(int from, int to)
    {
        QTextCursor c(&doc);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        form->RichEdit1->setTextCursor(c);
    }
    QTextCharFormat At(int pos)
    {
        QTextCursor c(&doc);
        // charFormat() gives the format of the character before the cursor, so the cursor goes one
        // past the wanted position.
        c.setPosition(pos + 1);
        return c.charFormat();
    }

    Designer designer;
    QTextDocument doc;
    std::unique_ptr<TfrRichForm> form;
};

TEST_F(RichFormTest, StyleButtonsActOnTheSelectionOnly)
{
    Select(4, 7);  // "due"
    QTest::mouseClick(form->BoldButton, Qt::LeftButton);
    QTest::mouseClick(form->ItalicButton, Qt::LeftButton);
    // At(4) and At(6) are the first and last letters of "due"; At(0) and At(8) lie in the words on
    // either side.
    EXPECT_EQ(At(4).fontWeight(), QFont::Bold);
    EXPECT_TRUE(At(6).fontItalic());
    EXPECT_NE(At(0).fontWeight(), QFont::Bold);
    EXPECT_NE(At(8).fontWeight(), QFont::Bold);
    // Moving into plain text shows it plain; into the bold word shows it bold.
    Select(1, 1);
    EXPECT_FALSE(form->BoldButton->isChecked());
    Select(5, 5);
    EXPECT_TRUE(form->BoldButton->isChecked());
    EXPECT_TRUE(form->ItalicButton->isChecked());
}

TEST_F(RichFormTest, WithoutASelectionTheTypingAttributesChange)
{
    Select(3, 3);
    QTest::mouseClick(form->UnderlineButton, Qt::LeftButton);
    // Setting the text of the box is enough to apply the size; no Return key is needed.
    form->FontSize->setCurrentText(QStringLiteral("18"));
    QTest::keyClicks(form->RichEdit1, QStringLiteral("XY"));
    // The typed letters take positions 3 and 4, which pushes the old space to 5.
    EXPECT_EQ(doc.toPlainText().left(8), QStringLiteral("unoXY du"));
    EXPECT_TRUE(At(3).fontUnderline());
    EXPECT_DOUBLE_EQ(At(4).fontPointSize(), 18.0);
    EXPECT_FALSE(At(5).fontUnderline());  // the text around is untouched
    EXPECT_DOUBLE_EQ(At(0).fontPointSize(), 10.0);
}

// A new text has no font of its own: the boxes show the font and size it is written with.
TEST_F(RichFormTest, ANewTextShowsTheFontAndSizeItIsWrittenWith)
{
    // Closes the fixture's form, so that the editor opened by the view is the one under test.
    form.reset();
    TfrRichView view;
    QString name, size;
    ModalRuns::ScopedResponder r([&](QObject* w) {
        auto* f = qobject_cast<TfrRichForm*>(w);
        if (!f)
            return int(MessageBoxes::mrCancel);
        name = f->FontName->currentText();
        size = f->FontSize->currentText();
        QTest::keyClicks(f->RichEdit1, QStringLiteral("Nuovo"));
        QTest::mouseClick(f->OkButton, Qt::LeftButton);
        // The result of the run is read from the property the form sets on closing, not from
        // QDialog::result().
        return f->property(ModalRuns::ResultProperty).toInt();
    });
    view.ShowEditor();
    EXPECT_EQ(name, QStringLiteral("Arial"));
    EXPECT_EQ(size, QStringLiteral("12"));
    const QString written = QString::fromLatin1(RichText::SaveRtf(view.RichEdit()));
    EXPECT_TRUE(written.contains(QStringLiteral("{\\f0\\fnil\\fcharset0 Arial;}"))) << written.toStdString();
    // No size at all is 12 points too.
    EXPECT_EQ(written.count(QStringLiteral("\\fs")), written.count(QStringLiteral("\\fs24"))) << written.toStdString();
}

// Opened on an object, the editor takes the keys in its text at once: letters are typed there and a space is a
// space, not a click on the first tool button (which would open the file dialog).
TEST_F(RichFormTest, TheTextHasTheKeyboardWhenTheEditorOpens)
{
    form.reset();
    TfrRichView view;
    // Counts windows other than the editor, such as a file dialog opened by a stray space key.
    int dialogs = 0;
    QString focused;
    ModalRuns::ScopedResponder r([&](QObject* w) {
        auto* f = qobject_cast<TfrRichForm*>(w);
        if (!f) {
            ++dialogs;
            return int(MessageBoxes::mrCancel);
        }
        f->show();
        f->activateWindow();
        // If the window does not become active, the run is cancelled with the focus name still
        // empty, and the checks below fail instead of the test hanging.
        if (!QTest::qWaitForWindowActive(f))
            return int(MessageBoxes::mrCancel);
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // The keys go to the window and not to RichEdit1, so Qt delivers them to whichever widget
        // has the focus. Sent straight to the text they would arrive even with the focus
        // elsewhere. The two spaces are the keys that would click a button.
        for (const char c : std::string("Ciao a tutti"))
            QTest::keyClick(f->windowHandle(), c);
        QTest::mouseClick(f->OkButton, Qt::LeftButton);
        return f->property(ModalRuns::ResultProperty).toInt();
    });
    view.ShowEditor();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(focused, QStringLiteral("RichEdit1"));
    EXPECT_EQ(RichText::PlainText(view.RichEdit()), QStringLiteral("Ciao a tutti"));
}

// A new text is shown in the font and size it is written and printed with, not in the widget's own font; the
// working document keeps its own default once the editor closes.
TEST_F(RichFormTest, ANewTextIsShownInTheFontItIsPrintedWith)
{
    form.reset();
    TfrRichView view;
    // Taken before the editor opens, to compare with the shared working document once it has
    // closed.
    const QFont workingDefault = frRichWorkingDocument().defaultFont();
    const QFontMetricsF wanted(TfrRichForm::NewTextFont());
    double width = 0, height = 0;
    ModalRuns::ScopedResponder r([&](QObject* w) {
        auto* f = qobject_cast<TfrRichForm*>(w);
        if (!f)
            return int(MessageBoxes::mrCancel);
        f->show();
        QTest::keyClicks(f->RichEdit1, QStringLiteral("Nuovo"));
        // The document of the view's editor; inside this responder the name hides the fixture's
        // doc.
        QTextDocument* doc = f->RichEdit1->document();
        doc->documentLayout()->blockBoundingRect(doc->begin());  // laid out as shown
        const QTextLine line = doc->begin().layout()->lineAt(0);
        // With no line laid out, width and height stay 0 and the comparisons below fail.
        if (line.isValid()) {
            width = line.naturalTextWidth();
            height = line.ascent() + line.descent();
        }
        QTest::mouseClick(f->OkButton, Qt::LeftButton);
        return f->property(ModalRuns::ResultProperty).toInt();
    });
    view.ShowEditor();
    // Half a pixel of tolerance absorbs rounding in the layout, while another font or size would
    // differ by more.
    EXPECT_NEAR(width, wanted.horizontalAdvance(QStringLiteral("Nuovo")), 0.5);
    EXPECT_NEAR(height, wanted.ascent() + wanted.descent(), 0.5);
    EXPECT_EQ(frRichWorkingDocument().defaultFont(), workingDefault);
}

TEST_F(RichFormTest, AlignmentFontAndBulletsOnTheParagraph)
{
    Select(1, 1);
    QTest::mouseClick(form->CenterAlign, Qt::LeftButton);
    // The mask removes any vertical alignment flags, so the comparison concerns the horizontal
    // part alone.
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(form->CenterAlign->isChecked());
    EXPECT_FALSE(form->LeftAlign->isChecked());
    QTest::mouseClick(form->RightAlign, Qt::LeftButton);
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    // The button is a toggle on the caret's paragraph: the first click makes a list, the second
    // takes it away, and the next paragraph stays out of it.
    QTest::mouseClick(form->BulletsButton, Qt::LeftButton);
    ASSERT_TRUE(doc.begin().textList());
    EXPECT_FALSE(doc.begin().next().textList());
    QTest::mouseClick(form->BulletsButton, Qt::LeftButton);
    EXPECT_FALSE(doc.begin().textList());

    Select(0, 3);
    // Setting the font in the box applies it to the selected "uno"; the rest keeps Arial.
    form->FontName->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(At(0).fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(At(5).fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    // The font dialog answered through the modal seam.
    ModalRuns::ScopedResponder answer([](QObject* w) {
        auto* d = qobject_cast<QFontDialog*>(w);
        if (!d)
            return int(MessageBoxes::mrCancel);
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPointSize(24);
        f.setStrikeOut(true);
        d->setCurrentFont(f);
        return int(MessageBoxes::mrOk);
    });
    // "due" is selected before the dialog opens, so the strike-out and the 24 points must land
    // there and nowhere near position 0.
    Select(4, 7);
    QTest::mouseClick(form->FontButton, Qt::LeftButton);
    EXPECT_TRUE(At(4).fontStrikeOut());
    EXPECT_DOUBLE_EQ(At(4).fontPointSize(), 24.0);
    EXPECT_FALSE(At(0).fontStrikeOut());
}

TEST_F(RichFormTest, BulletsShowInFrontOfTheirTextAndKeepTheirIndents)
{
    // The old form is closed before doc is loaded again, and a new one is built on the finished
    // text, because opening and closing the editor adjust the indents of bullet paragraphs.
    form.reset();
    RichText::LoadRtf(doc, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs20 titolo\\par"
                           "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li360 primo punto\\par"
                           "{\\pntext\\'b7\\tab}secondo punto\\par\\pard testo\\par}");
    form = std::make_unique<TfrRichForm>(doc);
    form->resize(600, 400);
    form->show();
    // Dark pixels left of the paragraph's first character: its bullet.
    auto bulletShown = [&](int block) {
        // A cursor at the start of the block gives the left edge of its text. cursorRect() uses
        // viewport coordinates, so the picture is taken of the viewport as well.
        QTextCursor c(doc.findBlockByNumber(block));
        const QRect at = form->RichEdit1->cursorRect(c);
        const QImage shot = form->RichEdit1->viewport()->grab().toImage();
        int dark = 0;
        // The rows are cut to the picture, since reading a pixel outside it is invalid. The
        // columns stop short of the text, so that neither the caret nor the first letter counts as
        // a bullet.
        for (int y = std::max(0, at.top()); y <= std::min(shot.height() - 1, at.bottom()); ++y)
            for (int x = 0; x < at.left() - 1; ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        return dark > 0;
    };
    EXPECT_FALSE(bulletShown(0));
    EXPECT_TRUE(bulletShown(1));
    EXPECT_TRUE(bulletShown(2));
    // The text stands at the left indent, as on the page; the ruler shows the hanging first line.
    Select(doc.findBlockByNumber(1).position() + 2, doc.findBlockByNumber(1).position() + 2);
    // The first line starts at 360 - 360 = 0 twips. The left indent is measured from the first
    // line: 360 twips at 20 to the point are 18 points.
    EXPECT_EQ(form->FirstIndentPts(), 0);
    EXPECT_EQ(form->LeftIndentPts(), 18);
    // A list made in the editor shows its bullets too.
    Select(doc.findBlockByNumber(3).position() + 1, doc.findBlockByNumber(3).position() + 1);
    // Block 3 was reset by \pard and has no list, so this bullet comes from the button and not
    // from the loaded text.
    QTest::mouseClick(form->BulletsButton, Qt::LeftButton);
    ASSERT_TRUE(doc.findBlockByNumber(3).textList());
    EXPECT_TRUE(bulletShown(3));

    // The paragraphs leave the editor with their own indents.
    QTest::mouseClick(form->OkButton, Qt::LeftButton);
    // -360 twips are -18 points, or -24 pixels at 96 to the inch. The value must be the loaded one
    // again after OK.
    for (int block : {1, 2})
        EXPECT_DOUBLE_EQ(doc.findBlockByNumber(block).blockFormat().textIndent(), -24) << block;
    // The paragraph that got its bullet in the editor had no indent of its own and must leave
    // without one.
    EXPECT_DOUBLE_EQ(doc.findBlockByNumber(3).blockFormat().textIndent(), 0);
    const QByteArray rtf = RichText::SaveRtf(doc);
    EXPECT_TRUE(rtf.contains("\\pntxtb\\'b7}}\\fi-360\\li360 "));
    // Writing, reading and writing again must give the same bytes, so repeated edits do not shift
    // the bullets or their indents.
    QTextDocument back;
    RichText::LoadRtf(back, rtf);
    EXPECT_EQ(RichText::SaveRtf(back).toStdString(), rtf.toStdString());
}

// Needs no fixture: the ruler functions are plain arithmetic between points and pixels, at 4/3
// pixels to the point.
TEST(RichRulerTest, MarkerArithmeticBothWays)
{
    // The three indents are in points, the ruler width in pixels. The left indent counts from the
    // first line, not from the margin.
    struct Case {
        int first, left, right, width;
    };
    // In the second case the first marker is 36 * 4/3 + 2 = 50. The left one covers 36 + 18 = 54
    // points, which is 72 pixels, and stands at 74. The third case has a negative left indent: the
    // body starts 36 points before the first line.
    const Case cases[] = {{0, 0, 0, 500}, {36, 18, 9, 500}, {72, -36, 27, 640}, {3, 0, 0, 300}};
    for (const Case& c : cases) {
        const int fm = RichRuler::FirstMarker(c.first);
        const int lm = RichRuler::LeftMarker(c.first, c.left);
        const int rm = RichRuler::RightMarker(c.width, c.right);
        // The 2 undoes the release formula: half a marker is added and 6 taken away there, which
        // makes -2.
        EXPECT_EQ(fm, std::lround(c.first * 4.0 / 3.0) + 2);
        EXPECT_EQ(RichRuler::FirstIndent(fm), c.first);
        EXPECT_EQ(RichRuler::LeftIndent(lm, c.first), c.left);
        // For the second case the marker stands at 474: (500 + 4 - 474 - 2) * 3/4 is 21, less 12
        // gives the 9 points.
        EXPECT_EQ(RichRuler::RightIndent(c.width, rm), c.right);
    }
    // Releasing a marker: round((left + half the marker - 6) * 3/4).
    EXPECT_EQ(RichRuler::FirstIndent(50), 36);         // (50 + 4 - 6) * 3/4
    EXPECT_EQ(RichRuler::LeftIndent(98, 36), 36);      // 72 - 36
    EXPECT_EQ(RichRuler::RightIndent(500, 450), 27);   // round((500 + 4 - 450 - 2) * 3/4) - 12
}

TEST_F(RichFormTest, DraggedMarkersSetTheParagraphIndents)
{
    Select(1, 1);
    QTest::mousePress(form->FirstInd, Qt::LeftButton, {}, QPoint(2, 2));
    // The position is relative to the marker, so 2 + 48 means a drag of 48 pixels from the point
    // pressed.
    QTest::mouseRelease(form->FirstInd, Qt::LeftButton, {}, QPoint(2 + 48, 2));
    // The marker starts at 2 and ends at 50, which gives (50 + 4 - 6) * 3/4 = 36 points.
    EXPECT_EQ(form->FirstIndentPts(), RichRuler::FirstIndent(RichRuler::FirstMarker(0) + 48));
    const QTextBlockFormat f = doc.begin().blockFormat();
    // The format splits the first line's indent into margin and text indent, in pixels. Their sum
    // times 3/4 is in points again, and 1 point is left for rounding.
    EXPECT_NEAR((f.leftMargin() + f.textIndent()) * 0.75, form->FirstIndentPts(), 1);
    EXPECT_EQ(doc.begin().next().blockFormat().leftMargin(), 0);
    // After the release the marker stands where the stored indent puts it, not just where the
    // mouse let go.
    EXPECT_EQ(form->FirstInd->x(), RichRuler::FirstMarker(form->FirstIndentPts()));
    // Called directly with a marker position, without mouse events. The ruler width cancels out in
    // the right indent, so the result depends on the 60 pixels alone.
    form->MarkerReleased(form->RightInd, form->Ruler->width() - 60);
    EXPECT_EQ(form->RightIndentPts(), RichRuler::RightIndent(form->Ruler->width(), form->Ruler->width() - 60));
}

TEST_F(RichFormTest, OpenAndSaveRtfAndTextThroughTheFileDialogs)
{
    QTemporaryDir dir;
    const QString rtf = dir.filePath(QStringLiteral("nota.rtf"));
    const QString txt = dir.filePath(QStringLiteral("nota.txt"));
    // Builds a responder that picks the given file and accepts. The inner lambda copies the name,
    // because the argument may be a temporary, as with other.fileName() below, that is gone when
    // the button is clicked.
    auto answerWith = [](const QString& file) {
        return [file](QObject* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d)
                return int(MessageBoxes::mrCancel);
            d->selectFile(file);
            return int(MessageBoxes::mrOk);
        };
    };
    {
        ModalRuns::ScopedResponder r(answerWith(rtf));
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
    }
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    f.close();
    {
        // The same button and the same answer; just the file name differs, and .txt gives plain
        // text instead of RTF.
        ModalRuns::ScopedResponder r(answerWith(txt));
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
    }
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // Lines are joined with CR LF, and nothing follows the last paragraph.
    EXPECT_EQ(t.readAll(), QByteArray("uno due tre\r\nquattro"));

    QFile other(dir.filePath(QStringLiteral("altro.rtf")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // \'e9 is the byte for e acute in the Windows-1252 code page, so the test covers decoding as
    // well as the bold format.
    other.write("{\\rtf1\\ansi {\\b perch\\'e9}\\par}");
    // Closing flushes the text to disk before the editor reads the file.
    other.close();
    {
        ModalRuns::ScopedResponder r(answerWith(other.fileName()));
        QTest::mouseClick(form->OpenButton, Qt::LeftButton);
    }
    // Opening replaces the old text completely; nothing of "uno due tre" is left.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("perch\u00e9"));
    EXPECT_EQ(At(0).fontWeight(), QFont::Bold);
    // A cancelled dialog changes nothing.
    {
        ModalRuns::ScopedResponder r([](QObject*) { return int(MessageBoxes::mrCancel); });
        QTest::mouseClick(form->OpenButton, Qt::LeftButton);
    }
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("perch\u00e9"));
}

TEST_F(RichFormTest, InsertExpressionReplacesTheSelection)
{
    // With "due" selected, the designer's expression takes its place and the spaces on both sides
    // remain.
    Select(4, 7);
    QTest::mouseClick(form->ExprButton, Qt::LeftButton);
    EXPECT_EQ(doc.begin().text(), QStringLiteral("uno [Alunni.\"Nome\"] tre"));
}

TEST_F(RichFormTest, ObjectEditorCopiesBackOnOkOnlyAfterAnUndoStep)
{
    form.reset();
    TfrRichView view;
    view.SetRichText("{\\rtf1\\ansi Testo\\par}");
    // Cancel comes first: it must leave "Testo" in the view, which is also what the OK pass starts
    // from. The other way round, the Cancel pass would find the changed text.
    for (bool ok : {false, true}) {
        ModalRuns::ScopedResponder r([ok](QObject* w) {
            auto* f = qobject_cast<TfrRichForm*>(w);
            if (!f)
                return int(MessageBoxes::mrCancel);
            // Moves the caret behind "Testo", so the typed text is appended.
            f->RichEdit1->moveCursor(QTextCursor::End);
            QTest::keyClicks(f->RichEdit1, QStringLiteral(" nuovo"));
            QTest::mouseClick(ok ? f->OkButton : f->CancelButton, Qt::LeftButton);
            return f->property(ModalRuns::ResultProperty).toInt();
        });
        const int before = designer.before;
        view.ShowEditor();
        if (ok) {
            EXPECT_EQ(RichText::PlainText(view.RichEdit()), QStringLiteral("Testo nuovo"));
            EXPECT_EQ(designer.before, before + 1);
            // The counts agree when the step opened by BeforeChange was also closed by
            // AfterChange.
            EXPECT_EQ(designer.after, designer.before);
        } else {
            EXPECT_EQ(RichText::PlainText(view.RichEdit()), QStringLiteral("Testo"));
            EXPECT_EQ(designer.before, before);
        }
        EXPECT_TRUE(frRichWorkingDocument().isEmpty());  // the editor's text is emptied afterwards
    }
}

TEST_F(RichFormTest, Screenshot)
{
    form.reset();  // the editor opens on the object's text, as the object's editor opens it
    RichText::LoadRtf(doc, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                           "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}"
                           "\\pard\\qc\\f1\\fs32\\b\\cf1 Relazione finale\\par"
                           "\\pard\\fi360\\f0\\fs20\\b0\\cf0 La classe ha lavorato con {\\i impegno} e "
                           "{\\ul continuit\\'e0}; la media \\'e8 [Media]. Pagina [PAGE#].\\par"
                           "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li360\\cf2 primo punto\\par"
                           "{\\pntext\\'b7\\tab}second{\\b o} punto\\par}");
    form = std::make_unique<TfrRichForm>(doc);
    form->resize(600, 400);
    form->show();
    // "Relazione finale" and its paragraph end take positions 0 to 16, so 30 lies in the indented
    // second paragraph, and the picture shows the buttons and ruler for that one.
    Select(30, 30);
    const QImage shot = form->grab().toImage();
    EXPECT_GT(shot.width(), 100);
    // Without this variable the test still builds and draws the editor, and just the picture file
    // is left out.
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(QDir(dir).filePath(QStringLiteral("rich_editor.png")));
    }
}

}  // namespace

// The two object editors, headless, with a fake designer: the barcode dialog refusing a code the generator
// cannot encode, its zoom buttons and what OK stores; the rounded-rectangle dialog's gradient box, sample, colour
// swatches and what OK stores after the designer's undo step.
#include "tests/report/engine/core/EngineFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_Gradient.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/frBarcod.h"
#include "report/objects/ui/FR_BarCodeForm.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "report/objects/ui/FR_RoundRectForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Stands in for the designer that the editors call through frDesigner. It counts undo steps and
// hands out one fixed expression, so a test can read from the counters whether an editor stored
// anything.
class FakeDesigner : public TfrReportDesigner {
public:
    FakeDesigner() : TfrReportDesigner(true) {}
    int beforeChanges = 0;
    int afterChanges = 0;
    // Runs inside BeforeChange, which lets a test look at the object at the moment of the undo
    // step. It may stay empty: BeforeChange tests it first, because calling an empty std::function
    // throws.
    std::function<void()> onBeforeChange;
    QString expression = QStringLiteral("[Alunni.\"Codice\"]");
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override
    {
        ++beforeChanges;
        if (onBeforeChange)
            onBeforeChange();
    }
    void AfterChange() override { ++afterChanges; }
    void RedrawPage() override {}
    void SelectObject(const QString&) override {}
    QString InsertDBField() override { return expression; }
    QString InsertExpression() override { return expression; }
    int ShowModal() override { return 1; }
};

// Starts the engine, the objects and their editors for each test, in that order. googletest builds
// a new fixture per test, so the designer's counters start at 0 each time.
class EditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frObjectsStart();
        frObjectsUiStart();
        // A plain pointer to a fixture member. TearDown sets it back to null before the fixture,
        // and the designer with it, is destroyed.
        frDesigner = &designer;
    }
    void TearDown() override
    {
        frDesigner = nullptr;
        // Stopping runs in the reverse order of SetUp. The last test of this file has already
        // called this in its body, so a second call has to be harmless.
        frObjectsUiStop();
        frObjectsStop();
        frClearObjectEditors();
        frClearRegistries();
        frEngineStop();
    }
    FakeDesigner designer;
};

// Saves a picture of the widget as name.png, but just when TERVALIS_SHOT_DIR is set. In a plain
// run it does nothing, and no test result depends on it.
void ObjectEditorsKeep(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

// The whole dialogue with the user happens inside the modal responder: one OK with a bad code,
// then one OK with a good code, on the same open form.
TEST_F(EditorTest, BarcodeDialogRefusesACodeTheGeneratorCannotEncodeAndStaysOpen)
{
    TfrBarCodeView bar;
    bar.BarType = bcCodeEAN13;
    QList<MessageBoxes::Request> boxes;
    // Answers message boxes in place of a user and keeps each request, so that text, caption and
    // icon can be checked after the editor has closed.
    MessageBoxes::ScopedResponder messages([&](const MessageBoxes::Request& r) {
        boxes.append(r);
        return int(MessageBoxes::mrOk);
    });
    bool stayedOpen = false;
    // Called with the window when ShowEditor would run it modally; the returned number is the
    // result of that run. Any window other than the barcode form is answered with 0.
    ModalRuns::ScopedResponder run([&](QObject* window) {
        auto* form = qobject_cast<TfrBarCodeForm*>(window);
        if (!form)
            return 0;
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        EXPECT_EQ(form->cbType->count(), 23);
        EXPECT_EQ(form->cbType->currentText(), QStringLiteral("EAN13"));
        // The test sets no Memo on the bar, yet the field opens with this text.
        EXPECT_EQ(form->M1->text(), QStringLiteral("12345678"));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Editor del codice a barre"));
        form->M1->clear();
        // EAN-13 encodes digits and nothing else, so the letter makes this code impossible to
        // draw.
        QTest::keyClicks(form->M1, QStringLiteral("12A"));
        QTest::mouseClick(form->bOk, Qt::LeftButton);
        // Both parts are needed: result() is 0 for a rejected dialog too, so the visibility is
        // what tells a dialog still open from one that was closed.
        stayedOpen = form->isVisible() && form->result() == 0;
        ObjectEditorsKeep(*form, QStringLiteral("barcode_editor"));
        // Twelve digits, an EAN-13 code without its thirteenth, the check digit. The dialog
        // accepts it, and Memo later holds the same twelve digits with no check digit added.
        form->M1->setText(QStringLiteral("400638133393"));
        // RB4 is the 270 degree choice, as the Angle check below shows.
        form->RB4->setChecked(true);
        QTest::mouseClick(form->bOk, Qt::LeftButton);
        return form->result();
    });
    bar.ShowEditor();
    EXPECT_TRUE(stayedOpen);
    // Exactly one box means the refused code was reported and the good one passed silently. The
    // assertion stops the test here if the list is empty, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Errore nel codice a barre"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Errore"));
    EXPECT_EQ(boxes[0].icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(bar.Memo, QStringList{QStringLiteral("400638133393")});
    EXPECT_DOUBLE_EQ(bar.Angle, 270);
    // OK was clicked twice, but the refused click must not leave an undo step behind.
    EXPECT_EQ(designer.beforeChanges, 1);
}

TEST_F(EditorTest, BarcodeDialogLetsExpressionsPassAndCancelChangesNothing)
{
    TfrBarCodeView bar;
    bar.BarType = bcCodeEAN13;
    int boxes = 0;
    MessageBoxes::ScopedResponder messages([&](const MessageBoxes::Request&) {
        ++boxes;
        return int(MessageBoxes::mrOk);
    });
    {
        // The inner block ends this responder before the one for Cancel is installed further down.
        ModalRuns::ScopedResponder run([&](QObject* window) {
            auto* form = qobject_cast<TfrBarCodeForm*>(window);
            form->show();
            QTest::mouseClick(form->M1Button, Qt::LeftButton);  // the designer's expression
            form->ckCheckSum->setChecked(false);
            form->ckViewText->setChecked(false);
            // The constant is used as the list index, so the entry for this type has to stand at
            // the position equal to its value.
            form->cbType->setCurrentIndex(bcCode128B);
            QTest::mouseClick(form->bOk, Qt::LeftButton);
            return form->result();
        });
        bar.ShowEditor();
    }
    EXPECT_EQ(boxes, 0);
    // The inserted expression is the whole Memo: it took the place of the text the field opened
    // with.
    EXPECT_EQ(bar.Memo, QStringList{QStringLiteral("[Alunni.\"Codice\"]")});
    EXPECT_EQ(bar.BarType, bcCode128B);
    EXPECT_FALSE(bar.CheckSum);
    EXPECT_FALSE(bar.ShowText);

    // The second run starts from what the first one stored. Cancel is reported as 2, because
    // QDialog's own rejected result is 0.
    ModalRuns::ScopedResponder cancel([&](QObject* window) {
        auto* form = qobject_cast<TfrBarCodeForm*>(window);
        form->M1->setText(QStringLiteral("changed"));
        QTest::mouseClick(form->bCancel, Qt::LeftButton);
        return 2;
    });
    bar.ShowEditor();
    EXPECT_EQ(bar.Memo, QStringList{QStringLiteral("[Alunni.\"Codice\"]")});
    // Still the single undo step of the first run; Cancel added none.
    EXPECT_EQ(designer.beforeChanges, 1);
}

// Fill and Store are called directly here, with no modal run and no designer step in between.
TEST_F(EditorTest, BarcodeZoomButtons)
{
    TfrBarCodeForm form;
    TfrBarCodeView bar;
    form.Fill(bar);
    form.show();
    struct Step {
        QToolButton* button;
        const char* zoom;
    };
    // From 1 the clicks give 1, 2, 3, 2, 1, 1: frSpeedButton1 adds one, frSpeedButton2 takes one
    // away and stops at 1. The first and last steps test that lower limit.
    const Step steps[] = {{form.frSpeedButton2, "1"}, {form.frSpeedButton1, "2"}, {form.frSpeedButton1, "3"},
                          {form.frSpeedButton2, "2"}, {form.frSpeedButton2, "1"}, {form.frSpeedButton2, "1"}};
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("1"));
    for (const Step& s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(form.eZoom->text(), QLatin1String(s.zoom));
    }
    // A typed value below the limit, with a decimal comma: the minus button brings it to 1 and not
    // to something lower.
    form.eZoom->setText(QStringLiteral("0,5"));
    QTest::mouseClick(form.frSpeedButton2, Qt::LeftButton);
    EXPECT_EQ(form.eZoom->text(), QStringLiteral("1"));
    form.eZoom->setText(QStringLiteral("2"));
    form.Store(bar);
    EXPECT_DOUBLE_EQ(bar.Zoom, 2);
}

TEST_F(EditorTest, RoundRectGradientBoxAndSample)
{
    TfrRoundRectView rr;
    // The lowest byte of a colour number is red and the highest of the three is blue, the reverse
    // of the usual RRGGBB order.
    rr.ShadowColor = 0x0000FF;  // red shadow
    rr.FillColor = 0x00FF00;    // green body
    TfrRoundRectForm form;
    form.Fill(rr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Editor delle proprietà"));
    EXPECT_EQ(form.cbStyle->count(), 6);
    EXPECT_EQ(form.cbStyle->itemText(4), QStringLiteral("Centra orizz."));
    EXPECT_EQ(form.eShadowWidth->text(), QStringLiteral("6"));
    EXPECT_TRUE(form.panelShadow->isVisible());
    EXPECT_FALSE(form.panelGradient->isVisible());
    // The sample: button face, the shadow from (w, w), the body outlined in the frame colour.
    QImage sample = form.SampleImage();
    // The later samples are probed with these same sizes, so the picture has to keep its size when
    // the settings change.
    const int sw = sample.width(), sh = sample.height();
    // The shadow is 6 wide, so a point 2 from the right edge lies beyond the body. Half the height
    // keeps it away from the rounded corners.
    EXPECT_EQ(sample.pixel(sw - 2, sh / 2), qRgb(255, 0, 0));
    EXPECT_EQ(sample.pixel(sw - 1, sh - 1), ColorToQColor(clBtnFace).rgb());  // outside the rounded corner
    // A point on the left edge, far enough down to miss the corner, hits the black outline; 20
    // pixels further in is the body.
    EXPECT_EQ(sample.pixel(0, 20), qRgb(0, 0, 0));
    EXPECT_EQ(sample.pixel(20, 20), qRgb(0, 255, 0));
    ObjectEditorsKeep(form, QStringLiteral("roundrect_editor"));

    form.cbGradient->click();
    // The width -99 is the mark of gradient mode, in this field as in the stored ShadowWidth. The
    // corner size then carries the style index, here 0.
    EXPECT_EQ(form.eShadowWidth->text(), QStringLiteral("-99"));
    EXPECT_EQ(form.eRoundSize->text(), QStringLiteral("0"));
    EXPECT_EQ(form.cbStyle->currentIndex(), 0);
    EXPECT_TRUE(form.panelGradient->isVisible());
    EXPECT_FALSE(form.panelShadow->isVisible());
    // Gradient sample from colour 2 (left) to colour 1 (right), the first and last of 256 strips on 120 pixels.
    sample = form.SampleImage();
    // Colour 2 is the fill and colour 1 the shadow colour. More than two strips share a pixel, so
    // the ends come out one level away from pure green and pure red.
    EXPECT_EQ(sample.pixel(0, 10), qRgb(1, 254, 0));
    EXPECT_EQ(sample.pixel(sw - 1, 10), qRgb(254, 1, 0));
    ObjectEditorsKeep(form, QStringLiteral("roundrect_editor_gradient"));

    form.cbGradient->click();
    // Switching the gradient off puts in 10 and 10; the 6 the dialog opened with does not come
    // back.
    EXPECT_EQ(form.eShadowWidth->text(), QStringLiteral("10"));
    EXPECT_EQ(form.eRoundSize->text(), QStringLiteral("10"));
    EXPECT_TRUE(form.panelShadow->isVisible());
    // Typing a width redraws the sample: with 20 the shadow reaches further in.
    EXPECT_EQ(form.SampleImage().pixel(sw - 15, sh - 15), qRgb(0, 255, 0));
    // The probe stands 15 pixels in from the right and bottom. A body ending 10 from the edge
    // covers it; one ending 20 from the edge leaves it in the shadow.
    form.eShadowWidth->setText(QStringLiteral("20"));
    EXPECT_EQ(form.SampleImage().pixel(sw - 15, sh - 15), qRgb(255, 0, 0));
}

TEST_F(EditorTest, RoundRectColourSwatchesAskThePlatformDialog)
{
    TfrRoundRectView rr;
    TfrRoundRectForm form;
    form.Fill(rr);
    form.show();
    QColor shownWith;
    // Plays the user of the colour dialog: notes the colour it opened with, picks another and
    // accepts with 1.
    ModalRuns::ScopedResponder run([&](QObject* window) {
        auto* colours = qobject_cast<QColorDialog*>(window);
        if (!colours)
            return 0;
        shownWith = colours->currentColor();
        colours->setCurrentColor(QColor(10, 20, 30));
        return 1;
    });
    form.cbGradient->click();
    QTest::mouseClick(form.bBeginColor, Qt::LeftButton);  // tag 1: colour 2
    EXPECT_EQ(shownWith, QColor(128, 128, 128));           // starts at colour 1
    EXPECT_EQ(form.Colour2, QColorToColor(QColor(10, 20, 30)));
    // Colours 1 and 2 differ by at most 118 levels over 256 strips, too little to show in the
    // first pixel, so it reads exactly as the chosen colour.
    EXPECT_EQ(form.SampleImage().pixel(0, 5), qRgb(10, 20, 30));
    QTest::mouseClick(form.bEndColor, Qt::LeftButton);  // tag 0: colour 1
    EXPECT_EQ(form.Colour1, QColorToColor(QColor(10, 20, 30)));
}

TEST_F(EditorTest, RoundRectOkStoresAfterTheUndoStep)
{
    TfrRoundRectView rr;
    rr.Memo = QStringList{QStringLiteral("Voto")};
    // Starts at a width the view does not have, so the 6 found later shows that the hook ran and
    // read the view.
    int widthAtUndo = 0;
    designer.onBeforeChange = [&] { widthAtUndo = rr.ShadowWidth; };
    ModalRuns::ScopedResponder run([&](QObject* window) {
        auto* form = qobject_cast<TfrRoundRectForm*>(window);
        if (!form)
            return 0;
        form->show();
        // Neither text is a number. Storing them must still work, and the view ends with a width
        // of 6 and a corner size of 10.
        form->eShadowWidth->setText(QStringLiteral("abc"));
        form->eRoundSize->setText(QStringLiteral("x"));
        form->cbCurvature->setChecked(false);
        // The expression goes in at the caret.
        QTextCursor cursor = form->M1->textCursor();
        cursor.movePosition(QTextCursor::End);
        // textCursor() returns a copy, so moving it has no effect on the editor until it is set
        // back.
        form->M1->setTextCursor(cursor);
        QTest::mouseClick(form->bExpression, Qt::LeftButton);
        // Ctrl+Return in the text confirms the dialog like OK; the checks after ShowEditor rely on
        // the values having been stored.
        QTest::keyClick(form->M1, Qt::Key_Return, Qt::ControlModifier);
        return form->result();
    });
    rr.ShowEditor();
    EXPECT_EQ(designer.beforeChanges, 1);
    EXPECT_EQ(widthAtUndo, 6);
    EXPECT_EQ(rr.ShadowWidth, 6);
    EXPECT_EQ(rr.RoundSize, 10);
    EXPECT_EQ(rr.Rounded, 0);
    EXPECT_EQ(rr.Memo, QStringList{QStringLiteral("Voto[Alunni.\"Codice\"]")});

    // Gradient mode stores the style index as the corner size; Escape in the text cancels.
    rr.SetProperty(QStringLiteral("Gradient"), QVariant(true));
    rr.RoundSize = 9;  // beyond the list: shown as the first style
    // Installed while the first responder is still in scope: the newest one is asked, which the
    // results below depend on.
    ModalRuns::ScopedResponder gradient([&](QObject* window) {
        auto* form = qobject_cast<TfrRoundRectForm*>(window);
        EXPECT_TRUE(form->cbGradient->isChecked());
        EXPECT_EQ(form->cbStyle->currentIndex(), 0);
        // Index 2 is stored as the corner size and must equal gsElliptic, so the list follows the
        // order of the style constants.
        form->cbStyle->setCurrentIndex(2);
        QTest::mouseClick(form->bOk, Qt::LeftButton);
        return form->result();
    });
    rr.ShowEditor();
    EXPECT_EQ(rr.RoundSize, gsElliptic);
    EXPECT_EQ(rr.ShadowWidth, -99);
    ModalRuns::ScopedResponder escape([&](QObject* window) {
        auto* form = qobject_cast<TfrRoundRectForm*>(window);
        form->show();
        // A change that would show in RoundSize if Escape stored it.
        form->cbStyle->setCurrentIndex(4);
        QTest::keyClick(form->M1, Qt::Key_Escape);
        return form->result() == QDialog::Rejected ? 2 : 1;
    });
    rr.ShowEditor();
    EXPECT_EQ(rr.RoundSize, gsElliptic);
}

TEST_F(EditorTest, WithoutTheEditorLibraryShowEditorDoesNothing)
{
    // Takes the editors away again after SetUp. ShowEditor must then return without starting a
    // modal run, and frShowObjectEditor must report false.
    frObjectsUiStop();
    int runs = 0;
    ModalRuns::ScopedResponder run([&](QObject*) {
        ++runs;
        return 1;
    });
    TfrBarCodeView bar;
    bar.ShowEditor();
    TfrRoundRectView rr;
    rr.ShowEditor();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(frShowObjectEditor(bar));
}

}  // namespace

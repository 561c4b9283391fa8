// The chart and OLE editors, headless, with a fake designer: the chart's values in and out, a top-N that is no
// number raising the conversion error with what was read before it kept; the OLE editor without OLE, whose Close
// and Cancel leave the object's data as it was.
#include "tests/report/engine/core/EngineFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_ChartForm.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "report/objects/ui/FR_OleForm.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Runs the chart and OLE editors as a user would, but with nobody at the screen. The fixture
// starts the engine, the objects and their editors, then sets a fake designer that counts change
// notices. Each test prepares a view and hands Edit a function that plays the user on the open
// dialog, then compares the view's fields with what that function did. Message boxes and modal
// runs are answered by responders that live as long as one Edit call, so the test does not wait
// for input.
class CountingDesigner : public TfrReportDesigner {
public:
    CountingDesigner() : TfrReportDesigner(true) {}
    // The counts run on for the whole test and are not reset between Edit calls, so an expected
    // value is the sum over the runs so far.
    int before = 0, after = 0;
    bool GetModified() override { return false; }
    void SetModified(bool) override {}
    void BeforeChange() override { ++before; }
    void AfterChange() override { ++after; }
    void RedrawPage() override {}
    void SelectObject(const QString&) override {}
    QString InsertDBField() override { return {}; }
    QString InsertExpression() override { return {}; }
    int ShowModal() override { return 1; }
};

class ChartOleEditorTest : public testing::Test {
protected:
    // The objects build on the engine and the editors on the objects, hence the order; TearDown
    // stops them the other way round.
    void SetUp() override
    {
        frEngineStart();
        frObjectsStart();
        frObjectsUiStart();
        frDesigner = &designer;
    }
    void TearDown() override
    {
        // Cleared first: the global points at a member of this fixture, which is gone soon after.
        frDesigner = nullptr;
        frObjectsUiStop();
        frObjectsStop();
        frClearObjectEditors();
        frClearRegistries();
        frEngineStop();
    }
    // Shows the object's editor with `drive` acting on the dialog; the messages shown meanwhile.
    QStringList Edit(TfrView& view, const std::function<int(QDialog&)>& drive)
    {
        QStringList messages;
        // A box raised while the dialog is open is answered with OK and its text kept, so an error
        // can be counted and read after the editor returns.
        MessageBoxes::ScopedResponder boxes([&](const MessageBoxes::Request& r) {
            messages.append(r.text);
            return int(MessageBoxes::mrOk);
        });
        // Takes the place of the modal loop: the dialog is shown, driven at once, and the number
        // returned here is the outcome of the run.
        ModalRuns::ScopedResponder responder([&](QObject* window) {
            auto* dialog = qobject_cast<QDialog*>(window);
            dialog->show();
            const int result = drive(*dialog);
            // The picture is taken after the drive, so it shows the dialog as the user left it,
            // and only when the variable names a folder.
            const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                dialog->grab().save(QDir(dir).filePath(dialog->objectName() + QStringLiteral(".png")));
            }
            return result;
        });
        view.ShowEditor();
        return messages;
    }
    template <typename W>
    static W* Child(QDialog& d, const char* name)
    {
        // findChild gives null when no child has both this type and this name, and the callers use
        // the result at once, so the names must match the form's.
        return d.findChild<W*>(QString::fromLatin1(name));
    }
    CountingDesigner designer;
};

TEST_F(ChartOleEditorTest, ChartEditorShowsTheValuesAndStoresTheEditedOnes)
{
    TfrChartView chart;
    chart.ChartOptions.ChartType = 5;
    chart.ChartOptions.MarksStyle = 3;
    chart.ChartOptions.ShowAxis = true;
    chart.ChartOptions.TopNum = 4;
    chart.LegendObj = QStringLiteral("Materia");
    chart.OthersLabel = QStringLiteral("Altre");
    const QStringList messages = Edit(chart, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Oggetto Chart"));
        EXPECT_EQ(Child<QTabWidget>(d, "")->currentIndex(), 0);
        // The buttons count from 1 and the stored values from 0: type 5 shows as SB6 and a click
        // on SB4 stores 3. The marks go the same way, style 3 as RB4 and RB5 as 4.
        EXPECT_TRUE(Child<QToolButton>(d, "SB6")->isChecked());
        EXPECT_TRUE(Child<QRadioButton>(d, "RB4")->isChecked());
        EXPECT_EQ(Child<QCheckBox>(d, "CB4")->text(), QStringLiteral("Mostra &assi"));
        EXPECT_TRUE(Child<QCheckBox>(d, "CB4")->isChecked());
        // The test never sets Dim3D, so this checks that a new chart has it on; the click below
        // turns it off.
        EXPECT_TRUE(Child<QCheckBox>(d, "CB1")->isChecked());
        EXPECT_EQ(Child<QLineEdit>(d, "E1")->text(), QStringLiteral("Materia"));
        EXPECT_EQ(Child<QLineEdit>(d, "E3")->text(), QStringLiteral("4"));
        EXPECT_EQ(Child<QLineEdit>(d, "E4")->text(), QStringLiteral("Altre"));
        Child<QToolButton>(d, "SB4")->click();
        Child<QCheckBox>(d, "CB1")->click();
        Child<QTabWidget>(d, "")->setCurrentIndex(1);
        // keyClicks adds to the text already there, so the fields are emptied first; otherwise the
        // old 4 could stay in the number next to the new 3.
        Child<QLineEdit>(d, "E2")->clear();
        QTest::keyClicks(Child<QLineEdit>(d, "E2"), QStringLiteral("Media"));
        Child<QLineEdit>(d, "E3")->clear();
        QTest::keyClicks(Child<QLineEdit>(d, "E3"), QStringLiteral("3"));
        Child<QTabWidget>(d, "")->setCurrentIndex(2);
        Child<QRadioButton>(d, "RB5")->click();
        QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
        return d.property(ModalRuns::ResultProperty).toInt();
    });
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(chart.ChartOptions.ChartType, 3);
    EXPECT_FALSE(chart.ChartOptions.Dim3D);
    EXPECT_EQ(chart.ValueObj, QStringLiteral("Media"));
    EXPECT_EQ(chart.ChartOptions.TopNum, 3);
    EXPECT_EQ(chart.ChartOptions.MarksStyle, 4);
    // One notice for the whole edit, though five values changed.
    EXPECT_EQ(designer.before, 1);

    // Cancel changes nothing.
    Edit(chart, [](QDialog& d) {
        Child<QToolButton>(d, "SB1")->click();
        QTest::mouseClick(Child<QPushButton>(d, "Button2"), Qt::LeftButton);
        return d.property(ModalRuns::ResultProperty).toInt();
    });
    // The SB1 click would have stored 0, so the 3 shows that it stayed in the dialog.
    EXPECT_EQ(chart.ChartOptions.ChartType, 3);
    EXPECT_EQ(designer.before, 1);
}

TEST_F(ChartOleEditorTest, TopNThatIsNoNumberRaisesTheConversionErrorKeepingWhatWasReadBefore)
{
    TfrChartView chart;
    chart.ChartOptions.TopNum = 2;
    chart.OthersLabel = QStringLiteral("Altre");
    const QStringList messages = Edit(chart, [](QDialog& d) {
        Child<QToolButton>(d, "SB4")->click();
        QTest::keyClicks(Child<QLineEdit>(d, "E1"), QStringLiteral("Materia"));
        // setText puts the letters in even where a validator would refuse them as typed keys.
        Child<QLineEdit>(d, "E3")->setText(QStringLiteral("abc"));
        Child<QLineEdit>(d, "E4")->setText(QStringLiteral("Resto"));
        Child<QRadioButton>(d, "RB3")->click();
        QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
        return d.property(ModalRuns::ResultProperty).toInt();
    });
    // An assertion, because the next line reads the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("abc"))) << messages[0].toStdString();
    // Read before the top-N: kept. After it: as they were.
    EXPECT_EQ(chart.ChartOptions.ChartType, 3);
    EXPECT_EQ(chart.LegendObj, QStringLiteral("Materia"));
    EXPECT_EQ(chart.ChartOptions.TopNum, 2);
    EXPECT_EQ(chart.OthersLabel, QStringLiteral("Altre"));
    // RB3 would have stored 2; the 0 of a new chart shows that the marks are read after the top-N.
    EXPECT_EQ(chart.ChartOptions.MarksStyle, 0);
}

TEST_F(ChartOleEditorTest, OleEditorWithoutOleLeavesTheDataUnchanged)
{
    TfrOLEView ole;
    // The size is given by hand: four bytes and the 14 characters after them make 18, so a change
    // to the text needs a new number.
    ole.OleData = QByteArray("\xd0\xcf\x11\xe0 stored object", 18);
    ole.Present = true;
    const QByteArray data = ole.OleData;
    const struct {
        const char* how;
        bool close;
        // A running total: Close raises it to 1, and closing the window in the second round leaves
        // it there.
        int before;
    } cases[] = {{"Chiudi", true, 1}, {"window closed", false, 1}};
    for (const auto& c : cases) {
        Edit(ole, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Oggetto OLE"));
            auto* insert = Child<QPushButton>(d, "Button1");
            auto* change = Child<QPushButton>(d, "Button2");
            EXPECT_EQ(insert->text(), QStringLiteral("&Inserisci..."));
            EXPECT_EQ(change->text(), QStringLiteral("&Modifica..."));
            EXPECT_FALSE(insert->isEnabled());
            EXPECT_FALSE(change->isEnabled());
            if (c.close) {
                QTest::mouseClick(Child<QPushButton>(d, "Button4"), Qt::LeftButton);
                return d.property(ModalRuns::ResultProperty).toInt();
            }
            // No button is clicked here, so the function reports the cancel itself instead of
            // reading the property.
            d.close();
            return int(MessageBoxes::mrCancel);
        });
        EXPECT_EQ(ole.OleData, data) << c.how;
        EXPECT_TRUE(ole.Present) << c.how;
        EXPECT_EQ(designer.before, c.before) << c.how;
    }
}

}  // namespace

// The visual parameters: sections and defaults per data and window kind, the "Parametri visualizzazione" dialog
// applying to a stand-in grid and storing into ETC/qidParVis.ini. With TERVALIS_SCREENSHOTS naming a folder the
// dialog is also grabbed there as a PNG (run under Xvfb to see the real window system's drawing).
#include "grading/qovFParVis.h"
#include "grading/qovMParVis.h"
#include "grading/qovUVisualGrid.h"
#include "tests/grading/GradingFixture.h"

#include "platform/Help.h"
#include "platform/IniFile.h"
#include "platform/ModalRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// An entry grid as the dialog sees it: it keeps what is applied to it.
class StandInGrid : public IqovVisualGrid {
public:
    // The two kinds are fixed for the grid's life. Together they name the section the dialog works
    // on: StandInGrid(0, 2) leads to "0_2".
    StandInGrid(int dataKind, int windowKind) : dataKind(dataKind), windowKind(windowKind) {}
    int TipoDati() const override { return dataKind; }
    int TipoCar() const override { return windowKind; }
    void SetnNomeDim(int v) override { nNomeDim = v; }
    void SetnColDim(int v) override { nColDim = v; }
    void SetnRowDim(int v) override { nRowDim = v; }
    void SetScorrOrizz(bool v) override { ScorrOrizz = v; }
    void SetGridFont(const TQzFont& f) override { font = f; }
    void SetDescrRow1(int v) override { DescrRow1 = v; }
    void SetDescrRow2(int v) override { DescrRow2 = v; }
    void SetEvRowCol(bool v) override { EvRowCol = v; }
    void SetEvInsuff(bool v) override { EvInsuff = v; }
    // Counts before calling the hook, so the count is already right inside it. The hook is
    // optional and calling an empty std::function throws, hence the test.
    void Repaint() override
    {
        ++repaints;
        if (onRepaint)
            onRepaint();
    }

    int dataKind, windowKind;
    // Apart from nRowDim, which already equals the default of 18, these start values differ from
    // what a fresh installation applies (200, 100, horizontal scrolling, both descriptions 1,
    // highlights off). A matching value after OK therefore proves that the setter ran.
    int nNomeDim = 150, nColDim = 18, nRowDim = 18;
    bool ScorrOrizz = false;
    TQzFont font;
    int DescrRow1 = 0, DescrRow2 = 0;
    bool EvRowCol = true, EvInsuff = true;
    int repaints = 0;
    // Lets a test act in the middle of Apply, at the moment the grid redraws.
    std::function<void()> onRepaint;
};

// An entry window's highlight switches.
class StandInWindow : public QWidget, public IqovHighlightWindow {
public:
    void SetEvContr(bool on) override { EvContr = on; }
    void SetEvMatDeb(bool on) override { EvMatDeb = on; }
    // Empty means the switch was never called, which a plain bool could not tell apart from a call
    // with false.
    std::optional<bool> EvContr;
    std::optional<bool> EvMatDeb;
};

class ParVisTest : public GradingTest::GradingFixture {
protected:
    void SetUp() override
    {
        GradingFixture::SetUp();
        CreateModules();
    }
    // Dereferences the module without a check, so it is for use after SetUp has run CreateModules.
    TdmqovParVis& Pv() { return *dmqovParVis(); }
    // Joined without a separator, so MainDir() has to end with one.
    QString ParVisFile() const { return MainDir() + QStringLiteral("ETC/qidParVis.ini"); }
};

// ---- sections and defaults ----------------------------------------------------------------------------------------

TEST_F(ParVisTest, FileFollowsTheMode)
{
    EXPECT_EQ(Pv().xIniFilePar->FileName(), MainDir() + QStringLiteral("ETC/qidParVis.ini"));
    struct Case {
        const char* mode;
        const char* file;
    };
    // An empty file name stands for a mode that has no settings file.
    const Case cases[] = {{"Segreteria", "ETC/qovParVis.ini"}, {"Scrutinio", "ETC/qesParVis.ini"}, {"docente", ""}};
    for (const Case& c : cases) {
        // The mode is set before a new module is built because the file name is checked on that
        // new object, not on the fixture's module, which was created earlier.
        Act().Mode = QString::fromLatin1(c.mode);
        TdmqovParVis pv;
        EXPECT_EQ(pv.xIniFilePar->FileName(),
                  *c.file ? MainDir() + QString::fromLatin1(c.file) : QString()) << c.mode;
    }
}

TEST_F(ParVisTest, DefaultsForEveryDataAndWindowKind)
{
    // -1: the previous default stays (here 400, from judgements in the class window selected just before).
    struct Case {
        int dataKind;
        int col[4];
    };
    // Columns are the window kinds 0 to 3. Data kind 6 in window 1 expects 55, while in window 2
    // its -1 expects the 400 left by the selection made just before.
    const Case cases[] = {
        {0, {20, 70, 100, -1}},    {1, {20, 70, 100, -1}},    {2, {20, 70, 100, -1}},   {3, {20, 70, 100, -1}},
        {4, {20, 70, 100, -1}},    {5, {20, 120, 120, -1}},   {6, {60, 55, -1, -1}},    {7, {50, 60, 60, 100}},
        {30, {50, 60, 60, 100}},   {8, {400, 400, 400, 400}}, {9, {300, 300, 300, 300}}, {10, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        for (int windowKind = 0; windowKind < 4; ++windowKind) {
            SCOPED_TRACE(testing::Message() << "data kind " << c.dataKind << ", window kind " << windowKind);
            // Sets the remembered width to a known 400 before each case. Without it, 0_3 would
            // inherit 100 from 0_2, the case before it, and the result would depend on the order
            // of the table.
            Pv().SelectSection(8, 0);
            Pv().SelectSection(c.dataKind, windowKind);
            EXPECT_EQ(Pv().Section(), QStringLiteral("%1_%2").arg(c.dataKind).arg(windowKind));
            EXPECT_EQ(Pv().xpiCol->GetValue(), c.col[windowKind] < 0 ? 400 : c.col[windowKind]);
            // The first column is 200 wide in each of these sections except 6_1, where it is 80.
            EXPECT_EQ(Pv().xpiFCol->GetValue(), c.dataKind == 6 && windowKind == 1 ? 80 : 200);
            EXPECT_EQ(Pv().xpiRow->GetValue(), 18);
            EXPECT_TRUE(Pv().xpbScorr->GetValue());
            EXPECT_EQ(Pv().xpiDesMat->GetValue(), 1);
            EXPECT_EQ(Pv().xpiDesCmp->GetValue(), 1);
            for (TQzParBool* p : {Pv().xpbRowCol, Pv().xpbInsuff, Pv().xpbContr, Pv().xpbMatDeb})
                EXPECT_FALSE(p->GetValue());
            const TQzFont& font = Pv().xpfFont->GetValue();
            EXPECT_EQ(font.Name(), QStringLiteral("MS Sans Serif"));
            EXPECT_EQ(font.Size(), 8);
            EXPECT_EQ(font.Style(), 0);
            EXPECT_EQ(font.Color, clWindowText);
        }
    }
    // The debts window's grades keep the debts' width selected before them.
    Pv().SelectSection(7, 3);
    Pv().SelectSection(0, 3);
    EXPECT_EQ(Pv().xpiCol->GetValue(), 100);
}

TEST_F(ParVisTest, FirstSelectionWithoutAWidthGivesZero)
{
    // Nothing has been selected before in this test and 0_3 has no default width of its own, so
    // there is no earlier width to keep and the result is 0.
    Pv().SelectSection(0, 3);
    EXPECT_EQ(Pv().xpiCol->GetValue(), 0);
}

TEST_F(ParVisTest, SectionsAreApart)
{
    // Changes two values in 0_2, visits 0_0 and comes back: the neighbour has to show its defaults
    // and 0_2 its changed values.
    Pv().SelectSection(0, 2);
    Pv().xpiFCol->SetValue(150);
    Pv().xpbInsuff->SetValue(true);
    Pv().SelectSection(0, 0);
    EXPECT_EQ(Pv().xpiFCol->GetValue(), 200);
    EXPECT_FALSE(Pv().xpbInsuff->GetValue());
    Pv().SelectSection(0, 2);
    EXPECT_EQ(Pv().xpiFCol->GetValue(), 150);
    EXPECT_TRUE(Pv().xpbInsuff->GetValue());
    TIniFile ini(ParVisFile());
    // 0_0 was selected and read, yet only 0_2 is in the file: reading defaults must not write
    // them.
    EXPECT_EQ(ini.ReadSections(), QStringList({"0_2"}));
    // Values written by hand are read as they stand, also outside the dialog's limits.
    ini.WriteString(QStringLiteral("0_0"), QStringLiteral("Col"), QStringLiteral("500"));
    // The 500 was written through another TIniFile, so selecting a section has to pick up what is
    // in the file now and not the 20 shown for 0_0 earlier.
    Pv().SelectSection(0, 0);
    EXPECT_EQ(Pv().xpiCol->GetValue(), 500);
}

// ---- the dialog ---------------------------------------------------------------------------------------------------

TEST_F(ParVisTest, OkOnAFreshInstallationStoresTheSection)
{
    StandInGrid grid(0, 2);
    StandInWindow subjectWindow;
    // Window kind 2 passes its highlight switches to SubjectWindow, so it must be registered
    // before anything is applied.
    Act().SubjectWindow = &subjectWindow;
    TfmqovParVis dialog;
    // The dialog frees itself on close by default. This one lives on the stack, where a delete
    // would be undefined behaviour, and its members are still read after it closes. The same holds
    // for the other stack dialogs below.
    dialog.SetFreeOnClose(false);
    // SetGrid ties the dialog to the grid and its section. It comes before show() so that the
    // controls already hold the section's values when they appear.
    dialog.SetGrid(&grid);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // What a fresh installation shows for the subject window's grades.
    EXPECT_EQ(dialog.udFCol->value(), 200);
    EXPECT_EQ(dialog.udCol->value(), 100);
    EXPECT_EQ(dialog.udRow->value(), 18);
    EXPECT_TRUE(dialog.rbOriz->isChecked());
    EXPECT_FALSE(dialog.rbVert->isChecked());
    EXPECT_EQ(dialog.cbMat->currentIndex(), 1);
    EXPECT_EQ(dialog.cbCmp->currentIndex(), 1);
    // Filling the controls from the section must not count as a change by the user.
    EXPECT_FALSE(dialog.buApply->isEnabled());
    // Opening the dialog only reads; the file first appears with OK.
    EXPECT_FALSE(QFile::exists(ParVisFile()));

    QTest::mouseClick(dialog.buOk, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_FALSE(dialog.isVisible());

    TIniFile ini(ParVisFile());
    // Raw text as it stands in the file: switches are 1 or 0, and the colour is the default
    // clWindowText written as a signed decimal number.
    const std::pair<const char*, const char*> stored[] = {
        {"FCol", "200"},     {"Col", "100"},     {"Row", "18"},       {"Scorr", "1"},
        {"DesMat", "1"},     {"DesCmp", "1"},    {"EvRowCol", "0"},   {"EvInsuff", "0"},
        {"EvContr", "0"},    {"EvMatDeb", "0"},  {"Font__Name", "MS Sans Serif"}, {"Font__Size", "8"},
        {"Font__Style", "0"}, {"Font__Color", "-2147483640"},
    };
    // The fallback text makes a missing key fail visibly instead of looking like an empty value.
    for (const auto& [key, value] : stored)
        EXPECT_EQ(ini.ReadString(QStringLiteral("0_2"), QString::fromLatin1(key), QStringLiteral("(manca)")),
                  QString::fromLatin1(value))
            << key;
    EXPECT_EQ(ini.ReadSections(), QStringList({"0_2"}));

    // The grid and the subject window got the values too.
    EXPECT_EQ(grid.nNomeDim, 200);
    EXPECT_EQ(grid.nColDim, 100);
    EXPECT_EQ(grid.nRowDim, 18);
    EXPECT_TRUE(grid.ScorrOrizz);
    EXPECT_EQ(grid.DescrRow1, 1);
    EXPECT_EQ(grid.DescrRow2, 1);
    EXPECT_FALSE(grid.EvRowCol);
    EXPECT_FALSE(grid.EvInsuff);
    EXPECT_EQ(grid.font.Name(), QStringLiteral("MS Sans Serif"));
    // Only a lower bound here, as OK applies more than once; ButtonRowOfTheDialog checks the exact
    // count.
    EXPECT_GE(grid.repaints, 1);
    // The subject window is told false explicitly, while the debts switch is not passed to it at
    // all and stays empty.
    EXPECT_EQ(subjectWindow.EvContr, std::optional<bool>(false));
    EXPECT_FALSE(subjectWindow.EvMatDeb.has_value());
}

TEST_F(ParVisTest, ApplyThenCancelChangesTheGridNotTheFile)
{
    StandInGrid grid(0, 2);
    TfmqovParVis dialog;
    dialog.SetFreeOnClose(false);
    dialog.SetGrid(&grid);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    dialog.udCol->setFocus();
    // Selecting the text first makes the typed digits replace the 100 shown there instead of being
    // added to it.
    dialog.udCol->selectAll();
    QTest::keyClicks(dialog.udCol, QStringLiteral("150"));
    EXPECT_TRUE(dialog.buApply->isEnabled());
    // Boxes and buttons are clicked on their indicator.
    const QPoint indicator(8, dialog.cbInsuff->height() / 2);
    QTest::mouseClick(dialog.rbVert, Qt::LeftButton, {}, indicator);
    QTest::mouseClick(dialog.cbInsuff, Qt::LeftButton, {}, indicator);
    QTest::mouseClick(dialog.buApply, Qt::LeftButton);
    EXPECT_FALSE(dialog.buApply->isEnabled());
    EXPECT_EQ(grid.nColDim, 150);
    // The vertical choice reaches the grid as ScorrOrizz false; there is no separate setter for
    // it.
    EXPECT_FALSE(grid.ScorrOrizz);
    EXPECT_TRUE(grid.EvInsuff);

    QTest::mouseClick(dialog.buCancel, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 2);
    // Apply touches the grid and the windows only. Had it stored as well, the file would exist by
    // now despite the Cancel.
    EXPECT_FALSE(QFile::exists(ParVisFile()));
    EXPECT_EQ(grid.nColDim, 150);  // what was applied stays on screen
}

TEST_F(ParVisTest, DialogShowsStoredValuesWithinItsLimits)
{
    // The values have to be in the file before SetGrid loads the section. Keys left out here, such
    // as FCol, fall back to their defaults.
    TIniFile ini(ParVisFile());
    ini.WriteString(QStringLiteral("5_0"), QStringLiteral("Col"), QStringLiteral("500"));
    ini.WriteString(QStringLiteral("5_0"), QStringLiteral("Row"), QStringLiteral("25"));
    ini.WriteString(QStringLiteral("5_0"), QStringLiteral("Scorr"), QStringLiteral("0"));
    ini.WriteString(QStringLiteral("5_0"), QStringLiteral("DesMat"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("5_0"), QStringLiteral("EvRowCol"), QStringLiteral("1"));
    StandInGrid grid(5, 0);
    TfmqovParVis dialog;
    dialog.SetFreeOnClose(false);
    dialog.SetGrid(&grid);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The spin box cuts the stored 500 to its maximum of 400, whereas the module itself hands out
    // 500 unchanged.
    EXPECT_EQ(dialog.udCol->value(), 400);
    EXPECT_EQ(dialog.udRow->value(), 25);
    EXPECT_TRUE(dialog.rbVert->isChecked());
    EXPECT_EQ(dialog.cbMat->currentIndex(), 2);
    EXPECT_TRUE(dialog.cbRowCol->isChecked());
    // Even though 500 was cut to 400 while loading, this does not count as a change.
    EXPECT_FALSE(dialog.buApply->isEnabled());
    // The lower limit works the same way: 5 becomes the minimum of 10.
    dialog.udRow->setValue(5);
    EXPECT_EQ(dialog.udRow->value(), 10);
    dialog.reject();
}

TEST_F(ParVisTest, ControlsEnabledByKind)
{
    struct Case {
        int dataKind, windowKind;
        bool contr, insuff, cmp, matDeb;
    };
    // Both kinds matter: the debts box is enabled for 7_0 but not for 7_1. Insufficient grades and
    // component descriptions go together for data kinds 0, 1 and 2 and are off for 3, 5, 7 and 30.
    const Case cases[] = {
        {0, 2, true, true, true, false},  {1, 2, false, true, true, false},  {2, 0, false, true, true, false},
        {3, 2, false, false, false, false}, {5, 0, false, false, false, false}, {7, 0, false, false, false, true},
        {7, 1, false, false, false, false}, {30, 3, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataKind << "_" << c.windowKind);
        StandInGrid grid(c.dataKind, c.windowKind);
        TfmqovParVis dialog;
        dialog.SetFreeOnClose(false);
        dialog.SetGrid(&grid);
        // The dialog is never shown in this test, so the enabled states have to be right as soon
        // as SetGrid returns.
        EXPECT_EQ(dialog.cbContr->isEnabled(), c.contr);
        EXPECT_EQ(dialog.cbInsuff->isEnabled(), c.insuff);
        EXPECT_EQ(dialog.laCmp->isEnabled(), c.cmp);
        EXPECT_EQ(dialog.cbCmp->isEnabled(), c.cmp);
        EXPECT_EQ(dialog.cbMatDeb->isEnabled(), c.matDeb);
        EXPECT_TRUE(dialog.cbRowCol->isEnabled());
        // isVisible() would be false for any control of a dialog not yet shown. isVisibleTo()
        // tells whether the box would appear once the dialog does.
        EXPECT_FALSE(dialog.gbApplyTo->isVisibleTo(&dialog));
    }
}

TEST_F(ParVisTest, HighlightSwitchesGoToTheGridsWindow)
{
    StandInWindow classWindow, singleWindow, subjectWindow;
    Act().ClassWindow = &classWindow;
    Act().SingleWindow = &singleWindow;
    Act().SubjectWindow = &subjectWindow;
    // Checks both boxes whatever the kind, since setChecked also works on a disabled box. What
    // arrives at a window is then decided by Apply alone. Grid and dialog are new for each call,
    // while the windows keep what they received.
    const auto apply = [](int dataKind, int windowKind) {
        StandInGrid grid(dataKind, windowKind);
        TfmqovParVis dialog;
        dialog.SetFreeOnClose(false);
        dialog.SetGrid(&grid);
        dialog.cbContr->setChecked(true);
        dialog.cbMatDeb->setChecked(true);
        dialog.Apply();
    };
    apply(7, 0);
    // Window kind 0 is the class window. It receives both switches, even though for 7_0 the
    // EvContr box is disabled.
    EXPECT_EQ(classWindow.EvContr, std::optional<bool>(true));
    EXPECT_EQ(classWindow.EvMatDeb, std::optional<bool>(true));
    EXPECT_FALSE(singleWindow.EvContr.has_value());
    apply(0, 1);
    EXPECT_EQ(singleWindow.EvContr, std::optional<bool>(true));
    // The debts switch was checked here too, but only the class window is given it.
    EXPECT_FALSE(singleWindow.EvMatDeb.has_value());
    EXPECT_FALSE(subjectWindow.EvContr.has_value());
    // Window kind 3 has no highlight window, so the subject window, still empty, has to stay so.
    apply(0, 3);
    EXPECT_FALSE(subjectWindow.EvContr.has_value());
    // A window that is gone reads as none.
    {
        StandInWindow gone;
        Act().SubjectWindow = &gone;
    }
    EXPECT_EQ(Act().SubjectWindow, nullptr);
    // There is no expectation after this call: applying with no subject window simply has to come
    // back without touching a null pointer.
    apply(0, 2);
}

TEST_F(ParVisTest, ButtonRowOfTheDialog)
{
    struct Case {
        const char* name;
        // Runs on a dialog that is already shown and exposed, with the defaults of 0_2 loaded.
        std::function<void(TfmqovParVis&)> act;
        int result;       // 0: still open
        int applies;      // repaints of the grid, one per Apply
        bool applyEnabled;
    };
    const Case cases[] = {
        {"Applica applies and greys itself",
         [](TfmqovParVis& d) {
             d.udRow->setValue(20);
             QTest::mouseClick(d.buApply, Qt::LeftButton);
         },
         0, 1, false},
        {"a change enables Applica again",
         [](TfmqovParVis& d) {
             d.udRow->setValue(20);
             QTest::mouseClick(d.buApply, Qt::LeftButton);
             // The default index is 1, so 0 is a real change. It enables the button but does not
             // apply by itself, hence still one repaint.
             d.cbMat->setCurrentIndex(0);
         },
         0, 1, true},
        // The base applies once; the dialog then stores and applies through "Applica".
        {"OK", [](TfmqovParVis& d) { QTest::mouseClick(d.buOk, Qt::LeftButton); }, 1, 2, false},
        {"Enter is OK", [](TfmqovParVis& d) { QTest::keyClick(d.cbMat, Qt::Key_Return); }, 1, 2, false},
        {"Annulla", [](TfmqovParVis& d) { QTest::mouseClick(d.buCancel, Qt::LeftButton); }, 2, 0, false},
        {"Escape is Cancel", [](TfmqovParVis& d) { QTest::keyClick(d.cbMat, Qt::Key_Escape); }, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInGrid grid(0, 2);
        TfmqovParVis dialog;
        dialog.SetFreeOnClose(false);
        dialog.SetGrid(&grid);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        c.act(dialog);
        EXPECT_EQ(dialog.isVisible(), c.result == 0);
        if (c.result != 0) {
            EXPECT_EQ(dialog.result(), c.result);
        }
        EXPECT_EQ(grid.repaints, c.applies);
        EXPECT_EQ(dialog.buApply->isEnabled(), c.applyEnabled);
        // Only OK stores. Cases that stay open or end in Cancel must leave no file, even after an
        // Apply.
        EXPECT_EQ(QFile::exists(ParVisFile()), c.result == 1);
        // The next case has to start from the defaults. A file left by OK would also make the
        // check for Annulla fail.
        QFile::remove(ParVisFile());
    }
}

TEST_F(ParVisTest, ARunOfTheDialogEndsWithItFreed)
{
    StandInGrid grid(0, 0);
    // On the heap because the dialog keeps FreeOnClose here and deletes itself after the run.
    auto* dialog = new TfmqovParVis;
    EXPECT_TRUE(dialog->FreeOnClose());
    dialog->SetGrid(&grid);
    // Becomes null when the dialog is destroyed, so the deletion can be checked without touching
    // freed memory.
    QPointer<TfmqovParVis> alive(dialog);
    // Stands in for the user during the modal run: it is given the window and its return value
    // becomes the result of the run. For a window of another type it answers 0.
    ModalRuns::ScopedResponder responder([](QObject* window) {
        auto* d = qobject_cast<TfmqovParVis*>(window);
        if (!d)
            return 0;
        d->show();
        d->udFCol->setValue(180);
        QTest::mouseClick(d->buOk, Qt::LeftButton);
        return d->result();
    });
    EXPECT_EQ(ModalRuns::Run(dialog), 1);
    // The deletion is only posted when the dialog closes. No event loop is running here to carry
    // it out, so the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(grid.nNomeDim, 180);
    TIniFile ini(ParVisFile());
    EXPECT_EQ(ini.ReadString(QStringLiteral("0_0"), QStringLiteral("FCol"), {}), QStringLiteral("180"));
}

TEST_F(ParVisTest, FontChosenInTheFontDialog)
{
    struct Case {
        const char* name;
        const char* family;  // chosen in the font dialog; nullptr: the one it showed
        bool bold;
        int answer;          // the font dialog's result
        const char* storedName;
        const char* storedSize;
        const char* storedStyle;
    };
    // The responder always picks size 12, so an accepted font stores 12 and a cancelled one keeps
    // the default 8. Bold is stored as style 1, plain as 0.
    const Case cases[] = {
        {"another font", "Liberation Serif", true, 1, "Liberation Serif", "12", "1"},
        // The stored name stays as it is when the family it is drawn with is kept.
        {"same family, other size", nullptr, false, 1, "MS Sans Serif", "12", "0"},
        {"Cancel", "Liberation Serif", true, 2, "MS Sans Serif", "8", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends with OK and so writes the file; without this the next one would open with
        // the font of the case before.
        QFile::remove(ParVisFile());
        StandInGrid grid(0, 2);
        TfmqovParVis dialog;
        dialog.SetFreeOnClose(false);
        dialog.SetGrid(&grid);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QString shownWith;
        // Must be in place before buFont is clicked, because the font dialog runs inside that
        // click, which returns only once this has answered.
        ModalRuns::ScopedResponder responder([&](QObject* window) {
            auto* fonts = qobject_cast<QFontDialog*>(window);
            if (!fonts)
                return 0;
            // Starts from the font the dialog was opened with, so a case without a family changes
            // only size and weight.
            QFont chosen = fonts->currentFont();
            shownWith = chosen.family();
            if (c.family)
                chosen.setFamily(QString::fromLatin1(c.family));
            chosen.setPointSize(12);
            chosen.setBold(c.bold);
            fonts->setCurrentFont(chosen);
            return c.answer;
        });
        QTest::mouseClick(dialog.buFont, Qt::LeftButton);
        // The stored font, here the default, as this system draws it.
        EXPECT_EQ(QFontInfo(QFont(shownWith)).family(), QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family());
        // A cancelled font dialog is no change, so the button stays grey.
        EXPECT_EQ(dialog.buApply->isEnabled(), c.answer == 1);
        QTest::mouseClick(dialog.buOk, Qt::LeftButton);

        TIniFile ini(ParVisFile());
        const QString section = QStringLiteral("0_2");
        EXPECT_EQ(grid.font.Name(), QString::fromLatin1(c.storedName));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("Font__Name"), {}), QString::fromLatin1(c.storedName));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("Font__Size"), {}), QString::fromLatin1(c.storedSize));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("Font__Style"), {}), QString::fromLatin1(c.storedStyle));
        // A QFont carries no colour, so the stored colour has to survive whichever font is chosen.
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("Font__Color"), {}), QStringLiteral("-2147483640"));
    }
}

TEST_F(ParVisTest, ValuesGoToTheSectionTheDialogOpenedWith)
{
    // The grid reads the debts' settings while it repaints; OK still stores into the grades' section.
    StandInGrid grid(0, 0);
    // The module is shared, so this moves its selection to 7_3 in the middle of OK: the first
    // Apply repaints the grid before the values are stored. Storing into whatever section is
    // selected by then would put the 33 into 7_3.
    grid.onRepaint = [this] { Pv().SelectSection(7, 3); };
    TfmqovParVis dialog;
    dialog.SetFreeOnClose(false);
    dialog.SetGrid(&grid);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.udCol->setValue(33);
    QTest::mouseClick(dialog.buOk, Qt::LeftButton);
    TIniFile ini(ParVisFile());
    // Both halves count: 0_0 was written, and 7_3, though selected on the way, was not.
    EXPECT_EQ(ini.ReadSections(), QStringList({"0_0"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("0_0"), QStringLiteral("Col"), {}), QStringLiteral("33"));
}

TEST_F(ParVisTest, F1AsksForTheHelpOfTheFocusedControl)
{
    QList<Help::Request> requests;
    // Collects the requests and answers true, so that each F1 can be checked afterwards.
    Help::ScopedResponder responder([&](const Help::Request& r) {
        requests.append(r);
        return true;
    });
    StandInGrid grid(0, 2);
    TfmqovParVis dialog;
    dialog.SetFreeOnClose(false);
    dialog.SetGrid(&grid);
    // The dialog and cbMat get topics of their own and udRow gets none, which gives one direct
    // case and one that falls back.
    Help::SetHelpContextOf(&dialog, 320);
    Help::SetHelpContextOf(dialog.cbMat, 321);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    dialog.cbMat->setFocus();
    // The key is sent to the dialog, not to the combo box, so the topic has to be found through
    // the control that has the focus.
    QTest::keyClick(&dialog, Qt::Key_F1);
    dialog.udRow->setFocus();
    QTest::keyClick(&dialog, Qt::Key_F1);
    // An ASSERT, because the lines below index the list and must not run when a request is
    // missing.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].command, Help::HelpContext);
    EXPECT_EQ(requests[0].data, 321);
    EXPECT_EQ(requests[1].data, 320);  // no topic of its own: the dialog's
}

TEST_F(ParVisTest, Screenshot)
{
    // The subject window's grades and the class window's debts (the one grid with "Materie con debito").
    const QString folder = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    for (const auto& [dataKind, windowKind] : {std::pair{0, 2}, std::pair{7, 0}}) {
        SCOPED_TRACE(testing::Message() << dataKind << "_" << windowKind);
        StandInGrid grid(dataKind, windowKind);
        TfmqovParVis dialog;
        dialog.SetFreeOnClose(false);
        dialog.SetGrid(&grid);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Every shown control lies whole inside the window, none under the button row.
        const QRect client = dialog.rect();
        // The button row is the lower limit for the input controls checked below.
        const int buttonRowTop = dialog.Panel1->geometry().top();
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            // Skips hidden controls, the button row itself and the buttons directly on it, which
            // naturally lie below its top edge.
            if (!w->isVisibleTo(&dialog) || w->parentWidget() == dialog.Panel1 || w == dialog.Panel1)
                continue;
            // A control's own position is relative to its parent, for instance a group box.
            // Mapping it to the dialog makes it comparable with the client area and the button
            // row.
            const QRect r(w->mapTo(&dialog, QPoint(0, 0)), w->size());
            EXPECT_TRUE(client.contains(r)) << w->objectName().toStdString();
            // Only controls the user operates are held against the button row; labels and frames
            // just have to lie inside the window.
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w)) {
                // bottom() is the last pixel line inside the rectangle: top 100 and height 20 give
                // 119.
                EXPECT_LE(r.bottom(), buttonRowTop) << w->objectName().toStdString();
            }
        }
        const QImage image = dialog.grab().toImage();
        // Without a folder nothing is saved, but the layout checks and the drawing by grab() have
        // still run.
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // The kinds are part of the name, so the two pictures, parvis_0_2.png and
            // parvis_7_0.png, do not overwrite each other.
            EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("parvis_%1_%2.png").arg(dataKind).arg(windowKind))));
        }
        dialog.reject();
    }
}

}  // namespace

// The subject window in the running program over a copy of the demo, opened through "Voti e Assenze" and its
// chooser: tabs by the enabled kinds, the caption, the tab change refused on an invalid cell, the green outline,
// the pass of proposed grades, closing through "Salva" and the command settling the open window first.
#include "tests/grading/ProgramFixture.h"

#include "framework/QzCPageControl.h"
#include "framework/QzUMessages.h"
#include "grading/qovFCarMat.h"
#include "grading/qovFCarSave.h"
#include "grading/qovFParVis.h"
#include "grading/qovFSelItem.h"
#include "grading/qovRSelRO.h"
#include "framework/QzCDBGrid.h"
#include "controls/DBGrids.h"
#include "grading/qovMParVis.h"
#include "grading/qovRCarNot.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "framework/QzCPar.h"

#include <QCheckBox>
#include <QPainter>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// Each test copies the demo into a fresh work folder, starts the program there, opens one subject
// and drives its window with real clicks and keys. What happened is then read back from the grids,
// from the data files' bytes, from `boxes`, which records message boxes and takes their answers in
// advance, and from `runs`, which does the same for modal dialogs. Answers must be queued before
// the action that asks, because that action does not return until the question is settled.
class CarMatTest : public ProgramFixture {
protected:
    QString Work() const { return Root() + QStringLiteral("work/"); }
    QString WorkFile(const QString& name) const { return Work() + name; }

    // The program on a copy of the demo; `info` replaces the enabled kinds of Info.ini when given.
    void StartOnDemo(const QString& expDoc = {})
    {
        // The folder is set, the demo copied and Info.ini rewritten before Start(), so that the
        // program finds the wanted kinds already in place when it starts.
        SetWorkingFolder(Work());
        CopyDemoInto(Work());
        if (!expDoc.isEmpty()) {
            // The file is decoded and encoded again as Windows-1252, so the text around the
            // replaced section keeps its bytes.
            QString ini = Win1252::Decode(ReadBytes(WorkFile(QStringLiteral("Info.ini"))));
            // The pattern runs from "[ExpDoc]" up to the next "[", so the whole section goes, old
            // keys included: a kind absent from `expDoc` is then absent from the file, not left at
            // its demo value. Without such a section in the file nothing would be replaced.
            ini.replace(QRegularExpression(QStringLiteral("\\[ExpDoc\\][^\\[]*")), QStringLiteral("[ExpDoc]\r\n") + expDoc + QStringLiteral("\r\n\r\n"));
            WriteBytes(WorkFile(QStringLiteral("Info.ini")), Win1252::Encode(ini));
        }
        Start();
    }

    TfmqovCarMat* Window() const { return SubjectWindow(); }

    // Class 3A, mathematics: grades and proposed grades both stored, and a note.
    TfmqovCarMat* OpenMaths()
    {
        // The second index picks the subject within the class: (0, 1) leads to subject 3012, the
        // id the tests look for later, and (0, 0) to 3011.
        ChooseSubject(0, 1);
        TfmqovCarMat* w = Window();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one. Callers therefore repeat the check with ASSERT_NE
        // before they use the pointer.
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Each grade cell wholly on screen: whether it is outlined in green and whether it differs from its proposal.
    struct OutlinedCell {
        int col, row;
        bool green, differs;
    };
    // Paints the grades grid once and samples one pixel per cell, so the result tells what is
    // drawn and not what the program believes. The grid's last row is left out: callers park the
    // current cell there, so that its focus frame cannot be taken for an outline. The proposals
    // are read at the same column and row, which requires both grids to have the same layout.
    static QList<OutlinedCell> Outlines(TfmqovCarMat* w)
    {
        TqurStringGrid* grades = w->frqovCarMatVot->grGrid;
        TqurStringGrid* proposals = w->frqovCarMatVtp->grGrid;
        const QImage shot = grades->viewport()->grab().toImage();
        QList<OutlinedCell> cells;
        for (int r = grades->nRowIntest; r < grades->RowCount() - 1; ++r)
            for (int c = grades->nColIntest; c < grades->ColCount(); ++c) {
                // Cells scrolled out of view or cut by the edge are skipped, since their sample
                // point could lie outside the picture.
                const QRect rect = grades->CellRect(c, r);
                if (rect.isEmpty() || !shot.rect().contains(rect))
                    continue;
                // A cell with no record in one of the two grids counts as not differing. The run
                // with the proposals kind disabled depends on this: it expects no green and no
                // difference.
                const auto g = grades->Objects<TRecVot>(c, r);
                const auto p = proposals->Objects<TRecVot>(c, r);
                // The outline is looked for on the cell's left edge at half height, away from the
                // text and the corners. The values compared are the stored iValDato, not the
                // displayed texts.
                cells.append({c, r, shot.pixelColor(rect.left(), rect.center().y()) == QColor(Qt::green),
                              g && p && g->iValDato != p->iValDato});
            }
        return cells;
    }

    QStringList VisibleTabs(TfmqovCarMat* w) const
    {
        // The page's index is used for the tab bar too, so this relies on hidden pages keeping
        // their place in the bar instead of shifting the later ones.
        QStringList tabs;
        for (int i = 0; i < w->pcMain->PageCount(); ++i)
            if (w->pcMain->TabVisible(i))
                tabs.append(w->pcMain->TabBar()->tabText(i));
        return tabs;
    }

    // The first data cell of a grid whose grade record is unlocked.
    static std::pair<int, int> FreeCell(TqurStringGrid* grid)
    {
        // Scans row by row past the heading rows and columns, so the result is the leftmost free
        // cell of the topmost row that has one. The pair is column first, then row, the order the
        // grid's own calls take; {-1, -1} means that no cell is free. It serves the absences grid
        // as well, whose cells are read through the same record type.
        for (int r = grid->nRowIntest; r < grid->RowCount(); ++r)
            for (int c = grid->nColIntest; c < grid->ColCount(); ++c)
                if (auto rec = grid->Objects<TRecVot>(c, r); rec && !rec->Locked)
                    return {c, r};
        return {-1, -1};
    }

    // Backspace on the stored note of pupil 2006 (its teacher column): the notes tab is modified.
    static void EmptyTheStoredNotesTeacher(TfmqovCarMat* w)
    {
        // Column 0 carries the pupil's record and column 2 the teacher. The final check catches a
        // demo without this pupil, where no key would be pressed and the grid would stay
        // unmodified. An ASSERT in here leaves this helper and not the calling test, which goes on
        // with the failure recorded.
        TqurStringGrid* grid = w->frqovCarMatNot->grGrid;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (auto ana = grid->Objects<TRecAna>(0, r); ana && ana->iSitId == 2006) {
                ASSERT_TRUE(grid->FocusCell(2, r));
                QTest::keyClick(grid, Qt::Key_Backspace);
            }
        ASSERT_TRUE(grid->Modificato);
    }

    // The files an entry window writes, as they are now.
    std::map<QString, QByteArray> DataFiles() const
    {
        // The contents are kept whole, keyed by file name, so two snapshots compare equal exactly
        // when no byte changed. A file rewritten with identical contents therefore counts as
        // untouched.
        std::map<QString, QByteArray> files;
        for (const char* f : {"ClsVot.xml", "ClsVtp.xml", "ClsTas.xml", "ClsAss.xml", "ClsAiu.xml", "ClsNot.xml"})
            files[QString::fromLatin1(f)] = ReadBytes(WorkFile(QString::fromLatin1(f)));
        return files;
    }

    // One map per stored row, from attribute name to text; numbers are compared as strings, such
    // as "3012".
    QList<QMap<QString, QString>> Rows(const QString& file) const { return PacketFields(ReadBytes(WorkFile(file))); }
};

// Opens the window with the demo's own settings and checks its starting state: which pages show,
// which one is in front, the caption and the session handed to the frames. It then closes the
// untouched window.
TEST_F(CarMatTest, TabsOfTheEnabledKindsAndTheCaption)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
    EXPECT_EQ(Main()->MDIChildCount(), 1);
    EXPECT_TRUE(dmqovActivations()->SubjectWindowOpen);
    EXPECT_EQ(VisibleTabs(w), (QStringList{QStringLiteral("Voti"), QStringLiteral("Voti proposti"),
                                           QStringLiteral("Tassonomie"), QStringLiteral("Assenze"),
                                           QStringLiteral("Aiuti"), QStringLiteral("Note")}))
        << "the debts tab is never shown to a teacher";
    EXPECT_EQ(w->pcMain->ActivePage(), w->tsVot);
    EXPECT_EQ(w->windowTitle(), dmqovDataSets()->SubjectCaption);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("3A"))) << w->windowTitle().toStdString();
    ASSERT_TRUE(w->SubWindow());
    EXPECT_TRUE(w->SubWindow()->isMaximized());
    // Each frame carries a session of its own, so the subject id is checked in every one of them
    // and not just in the window.
    for (TfrqovCarBs* f : w->Frames()) {
        EXPECT_EQ(f->WindowKind, 2);
        EXPECT_EQ(f->Session.ClsSesMatId, 3012);
    }
    // These numbers are the same scale ActiveTabKind() answers in: grades give 0 here, and the
    // notes tab gives 5 in the tab change test.
    EXPECT_EQ(w->frqovCarMatNot->DataKind, 5);
    EXPECT_EQ(w->frqovCarMatAss->DataKind, 3);
    EXPECT_EQ(w->ActiveTabKind(), 0);

    // Closed as nothing changed: no dialog, the flag cleared.
    const int before = runs->Count();
    ASSERT_TRUE(w->Close());
    Flush();
    EXPECT_EQ(runs->Count(), before);
    EXPECT_FALSE(dmqovActivations()->SubjectWindowOpen);
    EXPECT_EQ(Main()->MDIChildCount(), 0);
}

// Disables the first page to see that the window opens on the first enabled one, here the
// absences, instead of on the grades it normally starts with.
TEST_F(CarMatTest, OnlyAbsencesAndNotesEnabled)
{
    StartOnDemo(QStringLiteral("Vot=0\r\nVtp=0\r\nTas=0\r\nAss=1\r\nAiu=0\r\nNot=1\r\nDeb=0"));
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(VisibleTabs(w), (QStringList{QStringLiteral("Assenze"), QStringLiteral("Note")}));
    EXPECT_EQ(w->pcMain->ActivePage(), w->tsAss);
    EXPECT_LE(w->frqovCarMatVot->grGrid->RowCount(), 1) << "the hidden grades tab holds nothing";
}

// Clicks the tab bar itself instead of calling SelectPage, so the refusal is tested along the path
// a mouse takes. The same click is made twice, once over "11" and once over "7", so the cell's
// value is the one thing that differs.
TEST_F(CarMatTest, InvalidCellRefusesTheTabChange)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    TqurStringGrid* grid = w->frqovCarMatVot->grGrid;
    const auto [c, r] = FreeCell(grid);
    ASSERT_GE(c, 0);
    TypeInto(grid, c, r, QStringLiteral("11"));
    // Emptied right before the click, so that the count below covers the tab change alone and not
    // what typing may have shown.
    boxes->Clear();
    QTabBar* bar = w->pcMain->TabBar();
    // The tab is found through its page, so the click still lands on the notes if pages are added
    // or reordered.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pcMain->IndexOf(w->tsNot)).center());
    EXPECT_EQ(w->pcMain->ActivePage(), w->tsVot);
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_TRUE(boxes->Last().text.startsWith(QStringLiteral("Attenzione!\r\rImpossibile cambiare pagina.\r\rDato non valido: ")))
        << boxes->Last().text.toStdString();
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Warning);
    EXPECT_EQ(grid->Cells(c, r), QStringLiteral("11")) << "the text stays in the cell";

    // A valid value lets the page change.
    TypeInto(grid, c, r, QStringLiteral("7"));
    boxes->Clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pcMain->IndexOf(w->tsNot)).center());
    EXPECT_EQ(w->pcMain->ActivePage(), w->tsNot);
    EXPECT_EQ(boxes->Count(), 0);
    EXPECT_EQ(w->ActiveTabKind(), 5);
    // Drops the modified mark, so the test ends without an unsaved grade in the window.
    w->frqovCarMatVot->grGrid->Modificato = false;
}

// The teacher's keys on the grades grid, sent where the keyboard is: "11" in a cell, Enter (refused: the cell keeps
// it), then a refused move of each kind. Whatever the move, the next keys reach the cell that kept the selection,
// its editor open and showing them, and a valid value then moves on.
TEST_F(CarMatTest, KeysAfterARefusedMoveReachTheCell)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    TqurStringGrid* grid = w->frqovCarMatVot->grGrid;
    const auto [c, r] = FreeCell(grid);
    ASSERT_GE(c, 0);
    // Another unlocked cell in view, in the next row.
    int c2 = -1;
    // The target has to be on screen, because one case clicks on it: a cell scrolled away has an
    // empty rectangle and no point to aim at. It also has to be unlocked, so that a refusal can
    // come from the wrong value and not from the target.
    for (int col = grid->nColIntest; col < grid->ColCount() && c2 < 0; ++col)
        if (auto rec = grid->Objects<TRecVot>(col, r + 1); rec && !rec->Locked && !grid->CellRect(col, r + 1).isEmpty())
            c2 = col;
    ASSERT_GE(c2, 0);
    // The focus is looked up again before each key, since a key can move it: the first "1" goes to
    // the grid, and once the cell's editor is open the second has to go there. Sending keys
    // straight to the grid would hide a lost focus, which is what this test is after. The ASSERT
    // leaves the lambda only.
    auto keys = [](const QList<Qt::Key>& list) {
        for (Qt::Key k : list) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, k);
        }
    };
    auto clickTool = [w](const char* name) {
        auto* button = w->frqovCarMatVot->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    };
    // "%1" is filled in per case with the sentence naming the refused action. The reason after
    // "Dato non valido: " is not compared, as the tests look only at how the text starts.
    const QString notValid = QStringLiteral("Attenzione!\r\r%1\r\rDato non valido: ");
    struct Case {
        const char* name;
        std::function<void()> act;
        QString warning;  // the start of the warning the refusal shows; empty: none
    };
    // The actions capture the test's locals by reference, so the table must not outlive them.
    // Moves within the grid expect no box, whereas leaving the page or saving expects exactly one.
    const Case cases[] = {
        {"click on another cell",
         [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(c2, r + 1).center()); }, {}},
        {"arrow down", [&] { keys({Qt::Key_Down}); }, {}},
        {"arrow up", [&] { keys({Qt::Key_Up}); }, {}},
        {"tab", [&] { keys({Qt::Key_Tab}); }, {}},
        {"tab change",
         [&] {
             QTabBar* bar = w->pcMain->TabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w->pcMain->IndexOf(w->tsNot)).center());
         },
         notValid.arg(QStringLiteral("Impossibile cambiare pagina."))},
        {"save button", [&] { clickTool("tbSave"); },
         notValid.arg(QStringLiteral("Impossibile eseguire il salvataggio dei dati."))},
        {"click on another cell, then the save warning closed",
         [&] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(c2, r + 1).center());
             // After the refused click, the tool button must find the same invalid cell still
             // current; the single expected warning is the one for saving.
             clickTool("tbSave");
             // The closed box gives the keyboard back to the window's focus, the grid.
             Main()->activateWindow();
             grid->setFocus(Qt::ActiveWindowFocusReason);
         },
         notValid.arg(QStringLiteral("Impossibile eseguire il salvataggio dei dati."))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each round starts from the same cell again, because the previous one ended by moving on.
        // From the second round the cell holds "8", and typing must replace it: the next check
        // wants "11" and not "811".
        ASSERT_TRUE(grid->FocusCell(c, r));
        grid->setFocus();
        keys({Qt::Key_1, Qt::Key_1, Qt::Key_Return});
        ASSERT_EQ(grid->Cells(c, r), QStringLiteral("11"));
        ASSERT_TRUE(grid->EditorMode()) << "Enter on a wrong value keeps the cell and its editor";
        // Cleared after Enter, so that only boxes raised by the move under test are counted.
        boxes->Clear();
        k.act();
        Flush();
        if (k.warning.isEmpty()) {
            EXPECT_EQ(boxes->Count(), 0);
        } else {
            ASSERT_EQ(boxes->Count(), 1);
            EXPECT_TRUE(boxes->Last().text.startsWith(k.warning)) << boxes->Last().text.toStdString();
        }
        EXPECT_EQ(w->pcMain->ActivePage(), w->tsVot);
        EXPECT_EQ(grid->Col(), c);
        EXPECT_EQ(grid->Row(), r);
        // The editor, and not just the grid, must have the keyboard: otherwise the next key could
        // start a new text instead of editing the refused one.
        EXPECT_EQ(QApplication::focusWidget(), grid->InplaceEditor());
        // Two Backspaces take "11" to "1" and then to nothing, and "8" is left alone in the cell.
        // If the editor had reopened with its text selected, the first would empty it and the
        // second do nothing, so the result is the same either way.
        keys({Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_8});
        EXPECT_EQ(grid->Cells(c, r), QStringLiteral("8"));
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("8"));
        keys({Qt::Key_Return});
        // Where the selection goes is left open; it is enough that it left the cell, which it did
        // not do for "11".
        EXPECT_FALSE(grid->Col() == c && grid->Row() == r) << "a valid value moves on";
    }

    // "Assegna" of the picker over the wrong value: the level chosen replaces it, the selection moves on, and the
    // keyboard is the grid's again.
    ASSERT_TRUE(grid->FocusCell(c, r));
    grid->setFocus();
    keys({Qt::Key_1, Qt::Key_1, Qt::Key_Return});
    ASSERT_EQ(grid->Cells(c, r), QStringLiteral("11"));
    // The picker stays open beside the window instead of running modally, so it is reached through
    // Current() once the pending events have been handled.
    w->frqovCarMatVot->aFormSel->trigger();
    Flush();
    TfmqovSelItem* picker = TfmqovSelItem::Current();
    ASSERT_NE(picker, nullptr);
    ASSERT_GT(picker->lvItems->topLevelItemCount(), 0);
    // The item is made current and also selected, so the choice holds whichever of the two the
    // picker reads; the enabled button below confirms that it was taken.
    picker->lvItems->setCurrentItem(picker->lvItems->topLevelItem(0));
    picker->lvItems->topLevelItem(0)->setSelected(true);
    // Read before the click, because the click writes the level and moves on. Column 1 holds the
    // text that ends up in the cell, compared without surrounding blanks.
    const QString level = picker->lvItems->topLevelItem(0)->text(1).trimmed();
    ASSERT_TRUE(picker->buOk->isEnabled());
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    Flush();
    EXPECT_EQ(grid->Cells(c, r), level);
    EXPECT_FALSE(grid->Col() == c && grid->Row() == r);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == grid || focus == grid->InplaceEditor()) << (focus ? focus->metaObject()->className() : "none");
    // The position is noted before the key is sent, so the check looks at the cell that was
    // current when "9" was typed. This proves that the keyboard works, beyond the focus merely
    // being in the right place.
    const int col = grid->Col(), row = grid->Row();
    keys({Qt::Key_9});
    EXPECT_EQ(grid->Cells(col, row), QStringLiteral("9"));
    picker->close();
    grid->Modificato = false;
}

// Every tool-bar button of the subject window and of the main window shows a picture that is drawn (opaque pixels
// in several colours), and no two actions share one.
TEST_F(CarMatTest, EveryToolBarButtonHasAPicture)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    // Pictures already seen, by the object name of their action. Buttons sharing an action may
    // share its picture, so an equal name is not a clash.
    QHash<QString, QImage> byAction;
    int checked = 0;
    // findChildren descends through the whole tree, and the subject window lives inside the main
    // one, so its buttons come up again in the second round. Their action names match the stored
    // ones, which keeps them from clashing with themselves, but `checked` counts them twice.
    for (QWidget* window : {static_cast<QWidget*>(w), static_cast<QWidget*>(Main())}) {
        for (QToolButton* button : window->findChildren<QToolButton*>()) {
            QAction* action = button->defaultAction();
            if (!action || action->isSeparator() || !button->isVisibleTo(window))
                continue;
            SCOPED_TRACE(button->objectName().toStdString() + " " + action->text().toStdString());
            // Brought to one pixel format, so that comparing two images depends on what they show
            // and not on how each icon was stored.
            const QImage picture = action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(picture.isNull()) << "no picture";
            QSet<QRgb> colours;
            // Only nearly opaque pixels count (alpha above 200 of 255), so the faint edge of a
            // one-colour shape cannot pass for further colours.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) > 200)
                        colours.insert(picture.pixel(x, y));
            EXPECT_GE(colours.size(), 3) << "an empty or one-colour picture";
            for (auto it = byAction.cbegin(); it != byAction.cend(); ++it)
                EXPECT_FALSE(it.key() != action->objectName() && it.value() == picture)
                    << "the same picture as " << it.key().toStdString();
            byAction.insert(action->objectName(), picture);
            ++checked;
        }
    }
    // Without this the test would also pass if the filter above had skipped the buttons.
    EXPECT_GT(checked, 3);
}

// Sets the contrast option before the window opens and compares, cell by cell, the green seen on
// screen with the difference in the records. The second round disables the proposals, and then
// nothing may be outlined although the option is still on.
TEST_F(CarMatTest, GreenOutlineWhereGradeAndProposalDiffer)
{
    for (bool proposalsShown : {true, false}) {
        SCOPED_TRACE(proposalsShown);
        // The running program is dropped and its pending events handled before its folder is
        // removed; in the other order the files would vanish under a live window. In the first
        // round there is no earlier program from this test, and the steps do no harm.
        program.reset();
        Flush();
        QDir(Work()).removeRecursively();
        StartOnDemo(proposalsShown ? QString() : QStringLiteral("Vot=1\r\nVtp=0\r\nTas=1\r\nAss=1\r\nAiu=1\r\nNot=1"));
        TdmqovParVis* pv = dmqovParVis();
        ASSERT_NE(pv, nullptr);
        // The section is selected first, so that the value goes to the parameters of that section;
        // the window opened next must start with EvContr already set.
        pv->SelectSection(0, 2);
        pv->xpbContr->SetValue(true);
        TfmqovCarMat* w = OpenMaths();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->EvContr);
        TqurStringGrid* grades = w->frqovCarMatVot->grGrid;
        // Parks the current cell in the last row, which Outlines() does not look at, and lets the
        // grid repaint before the picture is taken.
        grades->FocusCell(grades->ColCount() - 1, grades->RowCount() - 1);
        QApplication::processEvents();
        int outlined = 0, plain = 0;
        for (const OutlinedCell& cell : Outlines(w)) {
            EXPECT_EQ(cell.green, cell.differs) << cell.col << "," << cell.row;
            (cell.green ? outlined : plain)++;
        }
        if (proposalsShown) {
            // Both kinds of cell must occur; otherwise the comparison above could hold with
            // nothing outlined or with everything outlined.
            EXPECT_GT(outlined, 0);
            EXPECT_GT(plain, 0);
        } else {
            EXPECT_EQ(outlined, 0);
        }
    }
}

// "Contrasto voti - voti proposti" ticked or cleared in the visual parameters dialog of the open window outlines the
// differing grades, or stops outlining them, at once.
TEST_F(CarMatTest, ContrastSwitchedInTheDialogShowsAtOnce)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->EvContr);
    TqurStringGrid* grades = w->frqovCarMatVot->grGrid;
    // The current cell (its focus frame) out of the rows looked at.
    ASSERT_TRUE(grades->FocusCell(grades->ColCount() - 1, grades->RowCount() - 1));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The script is handed over first because trigger() runs the dialog modally and returns
        // after it has closed. The lambda returns a value, so it cannot use ASSERT: a wrong window
        // is reported by EXPECT, and the early return avoids using the null pointer.
        runs->Drive([=](QObject* window) {
            auto* dialog = qobject_cast<TfmqovParVis*>(window);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 2;
            dialog->show();
            dialog->cbContr->setChecked(on);
            QTest::mouseClick(dialog->buOk, Qt::LeftButton);
            return dialog->result();
        });
        w->frqovCarMatVot->aParVis->trigger();
        // Checked straight after the trigger: the window must have taken the new setting by the
        // time the dialog is over, without being reopened.
        EXPECT_EQ(w->EvContr, on);
        QApplication::processEvents();
        int outlined = 0, differing = 0;
        for (const OutlinedCell& cell : Outlines(w)) {
            // A bool adds 1 or 0, so these are counts of cells. With the switch on they must
            // agree, and with it off the differing cells remain while the outlined ones drop to 0.
            differing += cell.differs;
            outlined += cell.green;
        }
        ASSERT_GT(differing, 0);
        EXPECT_EQ(outlined, on ? differing : 0);
    }
}

// "Debiti" chosen while the subject window is open: the debts window comes to the front, maximised, and keeps the
// front when the main window is activated again after the chooser (where the focus of its last active control would
// otherwise bring the subject window back over it); either window fills the area when brought in front.
TEST_F(CarMatTest, DebtsWindowOpenedOverTheSubjectWindowComesInFrontMaximised)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    // Gives the main window the activation and the grid the focus, the very situation in which the
    // focus could pull the subject window back to the front later on.
    QApplication::setActiveWindow(Main());
    w->frqovCarMatVot->grGrid->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(Main()->ActiveMDIChild(), w);
    runs->Drive([](QObject* window) {
        auto* chooser = qobject_cast<TfmQovSelCarCls*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        // 0 is returned while the chooser is still open, so a click that was not accepted is not
        // mistaken for a finished choice.
        return chooser->isVisible() ? 0 : chooser->result();
    });
    Click(dmqovActivations()->xafCarDeb);
    QApplication::processEvents();
    QWidget* debts = dmqovActivations()->DebtsWindow;
    ASSERT_NE(debts, nullptr);
    EXPECT_EQ(Main()->ActiveMDIChild(), debts);
    ASSERT_NE(Main()->focusWidget(), nullptr);
    // Being the active child is not enough: the main window's own focus must also lie inside the
    // debts window, since that is the control which gets the keyboard at the next activation.
    EXPECT_TRUE(debts->isAncestorOf(Main()->focusWidget()))
        << Main()->focusWidget()->metaObject()->className() << " " << Main()->focusWidget()->objectName().toStdString();
    // Taking the activation away and giving it back repeats what happens around a modal dialog,
    // and so exercises the restoring of the focus.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(Main());
    QApplication::processEvents();
    EXPECT_EQ(Main()->ActiveMDIChild(), debts);
    // Each window fills the area when it is in front.
    auto* debtsSub = qobject_cast<QMdiSubWindow*>(debts->parentWidget());
    ASSERT_NE(debtsSub, nullptr);
    // The debts window comes first and last, so each window is checked after replacing the other,
    // and the debts window also after having been behind.
    for (QMdiSubWindow* sub : {debtsSub, w->SubWindow(), debtsSub}) {
        sub->mdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
        EXPECT_TRUE(sub->isVisible()) << sub->widget()->objectName().toStdString();
        EXPECT_TRUE(sub->isMaximized()) << sub->widget()->objectName().toStdString();
        // The geometry is compared as well, since a window can carry the maximised state and still
        // keep an older size.
        EXPECT_EQ(sub->geometry(), sub->mdiArea()->viewport()->rect()) << sub->widget()->objectName().toStdString();
    }
}

// Walks through the questions of the pass in order: saving pending proposals, then the warning
// about replacing the grades. A No at either step must leave the grades file as it was, and the
// final Yes copies the values over.
TEST_F(CarMatTest, PassOfProposedGrades)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->frqovCarMatVot->aPass->isVisible());
    // An unsaved proposal: its save question answered No, so the pass is refused.
    ASSERT_TRUE(w->pcMain->SelectPage(w->pcMain->IndexOf(w->tsVtp)));
    TqurStringGrid* vtp = w->frqovCarMatVtp->grGrid;
    const auto [c, r] = FreeCell(vtp);
    TypeInto(vtp, c, r, QStringLiteral("4"));
    // Enter closes the edit, so the "4" is an accepted but unsaved proposal and not text still
    // being typed.
    QTest::keyClick(vtp->InplaceEditor(), Qt::Key_Return);
    ASSERT_TRUE(vtp->Modificato);
    const auto files = DataFiles();
    boxes->Clear();
    // A single answer is queued, for the save question. The second box merely informs that the
    // pass will not take place.
    boxes->Answer(IDNO);
    w->frqovCarMatVot->aPass->trigger();
    ASSERT_EQ(Texts(), (QStringList{QStringLiteral("Confermi il salvataggio dei voti proposti?"),
                                    QStringLiteral("Impossibile eseguire il passaggio dei dati!\r\rI voti proposti non "
                                                   "sono stati salvati.")}));
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Information);
    EXPECT_EQ(DataFiles(), files);

    // Saved now; No to the warning changes nothing.
    boxes->Clear();
    // Answers are used in the order queued: Yes saves the proposals, No declines the replacement.
    // The proposals are therefore stored afterwards while the grades file keeps its bytes.
    boxes->Answer(IDYES);
    boxes->Answer(IDNO);
    w->frqovCarMatVot->aPass->trigger();
    ASSERT_EQ(boxes->Count(), 2);
    EXPECT_EQ(boxes->Last().text, QStringLiteral("Attenzione!\r\rQuesta procedura sostituirà i voti della materia con "
                                                 "i voti proposti.\r\rContinuare?"));
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Warning);
    EXPECT_FALSE(vtp->Modificato);
    const QByteArray grades = ReadBytes(WorkFile(QStringLiteral("ClsVot.xml")));
    EXPECT_EQ(grades, files.at(QStringLiteral("ClsVot.xml")));

    // Yes: the subject's grades are the proposals, and the grades tab shows them.
    boxes->Clear();
    // One answer is enough this time: the proposals were saved in the previous step, so the
    // warning is the one question left.
    boxes->Answer(IDYES);
    w->frqovCarMatVot->aPass->trigger();
    EXPECT_EQ(boxes->Count(), 1);
    EXPECT_NE(ReadBytes(WorkFile(QStringLiteral("ClsVot.xml"))), grades);
    TqurStringGrid* vot = w->frqovCarMatVot->grGrid;
    int compared = 0;
    for (int row = vot->nRowIntest; row < vot->RowCount(); ++row)
        for (int col = vot->nColIntest; col < vot->ColCount(); ++col) {
            const auto g = vot->Objects<TRecVot>(col, row);
            const auto p = vtp->Objects<TRecVot>(col, row);
            // Locked grades are left out of the comparison, as are cells without a record in both
            // grids. The count below makes sure that something was compared.
            if (!g || !p || g->Locked)
                continue;
            EXPECT_EQ(g->iValDato, p->iValDato) << col << "," << row;
            ++compared;
        }
    EXPECT_GT(compared, 0);
    // The "4" typed among the proposals has arrived at the same column and row of the grades, and
    // the grid is not marked modified because the pass has stored it.
    EXPECT_EQ(vot->Cells(c, r), QStringLiteral("4"));
    EXPECT_FALSE(vot->Modificato);
}

// Changes three kinds of data, opens the picker and closes the window once for each way of leaving
// the save dialog. It checks what the dialog offers, which files change, and whether window,
// picker and entries survive.
TEST_F(CarMatTest, ClosingTheWindow)
{
    struct Case {
        const char* name;
        std::function<void(TfmqovCarSave*)> answer;
        bool closes;
        // Compared in both directions: a file named here must have changed, and a file not named
        // must be unchanged.
        QStringList changed;  // files written
    };
    // Three kinds are offered and one is unticked, so the grades and notes files must change while
    // the typed absence stays out of its file.
    auto uncheckAbsences = [](TfmqovCarSave* d) {
        d->cbAss->setChecked(false);
        QTest::mouseClick(d->buOk, Qt::LeftButton);
    };
    const Case cases[] = {
        {"Salva, absences unticked", uncheckAbsences, true,
         {QStringLiteral("ClsNot.xml"), QStringLiteral("ClsVot.xml")}},
        {"Non salvare", [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); }, true, {}},
        {"Annulla", [](TfmqovCarSave* d) { QTest::mouseClick(d->buCancel, Qt::LeftButton); }, false, {}},
        {"Escape", [](TfmqovCarSave* d) { QTest::keyClick(d, Qt::Key_Escape); }, false, {}},
        {"close box", [](TfmqovCarSave* d) { d->close(); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.reset();
        Flush();
        QDir(Work()).removeRecursively();
        StartOnDemo();
        TfmqovCarMat* w = OpenMaths();
        ASSERT_NE(w, nullptr);
        // Grades, absences and notes changed; the picker open on the grades.
        TqurStringGrid* vot = w->frqovCarMatVot->grGrid;
        const auto [vc, vr] = FreeCell(vot);
        // Grades and absences are typed in their own tabs, and each page change that follows must
        // succeed, so the values are valid ones. The grades tab is brought back at the end because
        // the picker is to be opened for it.
        TypeInto(vot, vc, vr, QStringLiteral("7"));
        ASSERT_TRUE(w->pcMain->SelectPage(w->pcMain->IndexOf(w->tsAss)));
        TqurStringGrid* ass = w->frqovCarMatAss->grGrid;
        const auto [ac, ar] = FreeCell(ass);
        TypeInto(ass, ac, ar, QStringLiteral("3"));
        ASSERT_TRUE(w->pcMain->SelectPage(w->pcMain->IndexOf(w->tsNot)));
        EmptyTheStoredNotesTeacher(w);
        ASSERT_TRUE(w->pcMain->SelectPage(w->pcMain->IndexOf(w->tsVot)));
        w->frqovCarMatVot->aFormSel->trigger();
        ASSERT_TRUE(dmqovActivations()->PickerOpen);
        // Taken after the edits, so any difference found later comes from the closing itself.
        const auto files = DataFiles();

        boxes->Clear();
        QStringList ticked;
        QSize client;
        QStringList buttonsTopDown;
        QString caption;
        // What the dialog shows is copied into locals while it is open and compared after Close(),
        // when the dialog may no longer exist. The first callback looks, the second answers.
        AnswerSave(
            [&](TfmqovCarSave* d) {
                ticked = Ticked(d);
                client = d->size();
                caption = d->windowTitle();
                QList<QPushButton*> buttons{d->buOk, d->buEsc, d->buCancel};
                // Sorted by position on the screen, so the captions are compared in the order seen
                // from top to bottom and not in the order the buttons are listed.
                std::sort(buttons.begin(), buttons.end(),
                          [](QPushButton* a, QPushButton* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
                for (QPushButton* b : buttons) {
                    buttonsTopDown.append(b->text());
                    // Both positions are mapped to the dialog, because buttons and boxes may have
                    // different parents and their own x() values could not be compared.
                    EXPECT_GT(b->mapTo(d, QPoint()).x(), d->cbNot->mapTo(d, QPoint()).x()) << "at the right";
                }
            },
            c.answer);
        const bool closed = w->Close();
        Flush();
        EXPECT_EQ(caption, QStringLiteral("Salva"));
        EXPECT_EQ(client, QSize(269, 116));
        EXPECT_EQ(buttonsTopDown, (QStringList{QStringLiteral("Salva"), QStringLiteral("Non salvare"), QStringLiteral("Annulla")}));
        EXPECT_EQ(ticked, (QStringList{QStringLiteral("Voti"), QStringLiteral("Assenze"), QStringLiteral("Note")}));
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(dmqovActivations()->SubjectWindowOpen, !c.closes);
        EXPECT_EQ(Main()->MDIChildCount(), c.closes ? 0 : 1);
        EXPECT_EQ(dmqovActivations()->PickerOpen, !c.closes);
        const auto after = DataFiles();
        // The two sides are truth values: "has changed" must equal "is expected to change", for
        // each of the six files.
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(after.at(name) != bytes, c.changed.contains(name)) << name.toStdString();
        // The window and its grids are touched again only in the cases where it stayed open; after
        // a successful close these pointers must not be used.
        if (!c.closes) {
            EXPECT_TRUE(w->frqovCarMatVot->grGrid->Modificato);
            EXPECT_EQ(vot->Cells(vc, vr), QStringLiteral("7"));
            EXPECT_TRUE(w->frqovCarMatNot->grGrid->Modificato);
        }
    }
}

// Ctrl+F4 after a click on "Salva griglia". The question the button shows is gone and, where no window manager
// hands the activation back, no window of the program is active: the button gives the keyboard back to the grid,
// and the window's keys work through whichever of its controls the keys reach. Saved, the window closes; not saved,
// it asks.
TEST_F(CarMatTest, CtrlF4AfterSalvaGriglia)
{
    struct Case {
        const char* name;
        int answer;  // to "Confermi il salvataggio dei voti?"
        bool asks;
    };
    const Case cases[] = {{"saved: closes", IDYES, false}, {"not saved: asks", IDNO, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.reset();
        Flush();
        QDir(Work()).removeRecursively();
        StartOnDemo();
        TfmqovCarMat* w = OpenMaths();
        ASSERT_NE(w, nullptr);
        TqurStringGrid* grid = w->frqovCarMatVot->grGrid;
        const auto [gc, gr] = FreeCell(grid);
        // The typed value has to differ from the one already in the cell, or the grid might not
        // count as modified: a cell showing "7" gets "8", any other gets "7".
        TypeInto(grid, gc, gr, grid->Cells(gc, gr) == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7"));
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
        {
            // The responder stands in for the box only within this block, so it answers the
            // question of the save button and nothing after it. It also takes the activation and
            // gives it to nobody, as a closing box can do.
            const MessageBoxes::ScopedResponder answer([&](const MessageBoxes::Request&) {
                BoxTakesAndLeavesTheActivation();
                return c.answer;
            });
            ClickTool(w->frqovCarMatVot, "tbSave");
            Flush();
        }
        // The remaining mark decides the rest of the case: after Yes it is cleared and closing
        // asks nothing, after No it stays and the save dialog must appear.
        ASSERT_EQ(grid->Modificato, c.asks);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == grid || focus == grid->InplaceEditor())
            << (focus ? focus->metaObject()->className() : "no focus");
        // The key as the platform delivers it to the main window, also while no window is active.
        BoxTakesAndLeavesTheActivation();
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        int asked = 0;
        // An answer is queued only for the case that expects the dialog, so none is left over when
        // the window closes without asking.
        if (c.asks)
            AnswerSave([&](TfmqovCarSave*) { ++asked; },
                       [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
        // Sent to the native window handle and not to a widget, so the key takes the program's
        // normal route to a receiver even though no window is active.
        QTest::keyClick(Main()->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        Flush();
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        EXPECT_FALSE(dmqovActivations()->SubjectWindowOpen);
        EXPECT_EQ(Main()->MDIChildCount(), 0);
    }
}

// Makes one of two saves fail and checks that the outcome is kept apart for each kind: what was
// written is no longer modified, what failed is still there to be offered again.
TEST_F(CarMatTest, FailingSaveKeepsTheWindowOpen)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    TqurStringGrid* vot = w->frqovCarMatVot->grGrid;
    const auto [vc, vr] = FreeCell(vot);
    TypeInto(vot, vc, vr, QStringLiteral("7"));
    EmptyTheStoredNotesTeacher(w);
    // The notes file loses a column under the window: its save fails.
    QByteArray notes = ReadBytes(WorkFile(QStringLiteral("ClsNot.xml")));
    notes.replace("<FIELD attrname=\"sDocNome\" fieldtype=\"string\" WIDTH=\"80\"/>", "");
    // The column's declaration is gone, so its values are removed from the rows too and the file
    // stays consistent in itself. Latin-1 maps each byte to one character and back, so the
    // remaining bytes are not altered by the detour.
    notes = QString::fromLatin1(notes).remove(QRegularExpression(QStringLiteral(" sDocNome=\"[^\"]*\""))).toLatin1();
    WriteBytes(WorkFile(QStringLiteral("ClsNot.xml")), notes);
    // Read before the close, to show afterwards that the grades were written although the notes
    // could not be.
    const QByteArray grades = ReadBytes(WorkFile(QStringLiteral("ClsVot.xml")));

    boxes->Clear();
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buOk, Qt::LeftButton); });
    EXPECT_FALSE(w->Close());
    Flush();
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_EQ(boxes->Last().icon, MessageBoxes::Icon::Error);
    EXPECT_TRUE(dmqovActivations()->SubjectWindowOpen);
    EXPECT_EQ(Main()->MDIChildCount(), 1);
    EXPECT_NE(ReadBytes(WorkFile(QStringLiteral("ClsVot.xml"))), grades) << "the grades, saved first";
    // The failed save must not leave a half-written file: the bytes are still those put there by
    // the test.
    EXPECT_EQ(ReadBytes(WorkFile(QStringLiteral("ClsNot.xml"))), notes);
    EXPECT_FALSE(vot->Modificato);
    EXPECT_TRUE(w->frqovCarMatNot->grGrid->Modificato);

    // Offered again: only the notes.
    QStringList ticked;
    // The grades are no longer marked modified, so their box must be unticked now. Discarding is
    // used to end the test, since saving the notes would fail again.
    AnswerSave([&](TfmqovCarSave* d) { ticked = Ticked(d); },
               [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
    EXPECT_TRUE(w->Close());
    Flush();
    EXPECT_EQ(ticked, QStringList{QStringLiteral("Note")});
    EXPECT_FALSE(dmqovActivations()->SubjectWindowOpen);
}

// An invalid cell stops the closing before the save dialog is reached. Once the cell holds a valid
// "2" the same close gets as far as the dialog, and the window goes.
TEST_F(CarMatTest, InvalidCellKeepsTheWindowOpen)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->pcMain->SelectPage(w->pcMain->IndexOf(w->tsAss)));
    TqurStringGrid* ass = w->frqovCarMatAss->grGrid;
    const auto [c, r] = FreeCell(ass);
    TypeInto(ass, c, r, QStringLiteral("x"));
    boxes->Clear();
    // Counted from here because opening the subject has already used a modal run; an unchanged
    // count shows that no dialog was run.
    const int before = runs->Count();
    EXPECT_FALSE(w->Close());
    Flush();
    ASSERT_EQ(boxes->Count(), 1);
    EXPECT_TRUE(boxes->Last().text.startsWith(
        QStringLiteral("Attenzione!\r\rImpossibile chiudere il caricamento delle assenze.\r\rDato non valido: ")))
        << boxes->Last().text.toStdString();
    EXPECT_EQ(runs->Count(), before) << "no save dialog";
    EXPECT_TRUE(dmqovActivations()->SubjectWindowOpen);
    TypeInto(ass, c, r, QStringLiteral("2"));
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
    EXPECT_TRUE(w->Close());
}

// Gives the subject command again while a grade is unsaved. The save dialog comes before the
// chooser, so cancelling the first must prevent the second, and entries given up in the first may
// be lost only once a new subject is really chosen.
TEST_F(CarMatTest, SecondChoiceSettlesTheOpenWindowFirst)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    TqurStringGrid* vot = w->frqovCarMatVot->grGrid;
    const auto [vc, vr] = FreeCell(vot);
    TypeInto(vot, vc, vr, QStringLiteral("7"));
    const auto files = DataFiles();

    // "Annulla": the command stops; window, session and entries untouched.
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buCancel, Qt::LeftButton); });
    // Each modal dialog adds one run. Exactly one more means that the save dialog ran and the
    // chooser did not.
    const int before = runs->Count();
    Click(dmqovActivations()->xafCarMat);
    EXPECT_EQ(runs->Count(), before + 1) << "the save dialog and no chooser";
    EXPECT_EQ(Window(), w);
    EXPECT_EQ(w->Session.ClsSesMatId, 3012);
    EXPECT_EQ(vot->Cells(vc, vr), QStringLiteral("7"));
    EXPECT_TRUE(vot->Modificato);

    // "Non salvare" then the chooser cancelled: the entries are still there, unsaved.
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
    // The third argument makes the chooser end without a choice. "Non salvare" has therefore not
    // yet thrown anything away: the grade is still in the cell and the files are as they were.
    ChooseSubject(0, 0, false);
    EXPECT_EQ(Window(), w);
    EXPECT_EQ(vot->Cells(vc, vr), QStringLiteral("7"));
    EXPECT_TRUE(vot->Modificato);
    EXPECT_EQ(DataFiles(), files);

    // "Salva" then Italian: the grades are saved and the window shows the new subject.
    AnswerSave({}, [](TfmqovCarSave* d) { QTest::mouseClick(d->buOk, Qt::LeftButton); });
    ChooseSubject(0, 0);
    // The same window object is kept and loaded with the new subject, so pointers to it stay good
    // and the main window still has a single child.
    EXPECT_EQ(Window(), w);
    EXPECT_NE(ReadBytes(WorkFile(QStringLiteral("ClsVot.xml"))), files.at(QStringLiteral("ClsVot.xml")));
    EXPECT_EQ(w->Session.ClsSesMatId, 3011);
    // The heading cell carries the subject's record, so this shows that the grid was rebuilt and
    // not just the session changed.
    EXPECT_EQ(w->frqovCarMatVot->grGrid->Objects<TRecMat>(1, 0)->iId, 3011);
    EXPECT_EQ(w->windowTitle(), dmqovDataSets()->SubjectCaption);
    EXPECT_FALSE(w->frqovCarMatVot->grGrid->Modificato);
    EXPECT_EQ(Main()->MDIChildCount(), 1);
}

// Moves the program-wide session to another class through the debts command, then saves, passes
// and reloads in the subject window. Each must go by the window's own copy of the session; with
// the shared one, the grades would be stored under the wrong class.
TEST_F(CarMatTest, TheWindowKeepsItsOwnSession)
{
    StartOnDemo();
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    TqurStringGrid* vot = w->frqovCarMatVot->grGrid;
    const auto [vc, vr] = FreeCell(vot);
    TypeInto(vot, vc, vr, QStringLiteral("7"));
    // Enter commits the grade, so no cell is still being edited when the other command is given.
    QTest::keyClick(vot->InplaceEditor(), Qt::Key_Return);
    EmptyTheStoredNotesTeacher(w);

    // "Debiti" for the other class moves the data module's session to 4B.
    runs->Drive([](QObject* window) {
        auto* chooser = qobject_cast<TfmQovSelCarCls*>(window);
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return 2;
        // Eight presses of Up reach the first row from wherever the chooser starts, as further
        // presses at the top change nothing; one Down then stands on the second class.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(chooser->frqovSelCls->grFrame, Qt::Key_Up);
        QTest::keyClick(chooser->frqovSelCls->grFrame, Qt::Key_Down);
        QTest::mouseClick(chooser->buOk, Qt::LeftButton);
        return chooser->isVisible() ? 0 : chooser->result();
    });
    Click(dmqovActivations()->xafCarDeb);
    // Without this difference the checks below would pass whichever session the window used.
    ASSERT_NE(dmqovDataSets()->ClsSesId, w->Session.ClsSesId);

    // Saving grades and notes, the pass and a reload all stay on 3A's mathematics.
    boxes->Answer(IDYES);
    w->frqovCarMatVot->aSaveExecute();
    boxes->Answer(IDYES);
    w->frqovCarMatNot->aSaveExecute();
    EXPECT_FALSE(vot->Modificato);
    EXPECT_FALSE(w->frqovCarMatNot->grGrid->Modificato);
    const QString sit = QString::number(vot->Objects<TRecAna>(0, vr)->iSitId);
    const auto gradeRows = Rows(QStringLiteral("ClsVot.xml"));
    // A row must match on pupil, class, class session, subject and value together; a grade stored
    // under the other class would fail on the ids even with the right "7".
    const bool written = std::any_of(gradeRows.begin(), gradeRows.end(), [&](const auto& row) {
        return row.value(QStringLiteral("iSitId")) == sit && row.value(QStringLiteral("iClsId")) == u"31"
            && row.value(QStringLiteral("iClsSesId")) == u"301" && row.value(QStringLiteral("iClsSesMatId")) == u"3012"
            && row.value(QStringLiteral("sValSDesc")) == u"7";
    });
    EXPECT_TRUE(written) << "3A's mathematics";
    QStringList noteTeachers;
    // Session and teacher are joined into one text per row, so a single comparison covers the
    // number of rows, their order and their contents. The empty part after "301:" is the teacher
    // removed above.
    for (const auto& row : Rows(QStringLiteral("ClsNot.xml")))
        noteTeachers.append(row.value(QStringLiteral("iClsSesId")) + u':' + row.value(QStringLiteral("sDocNome")));
    EXPECT_EQ(noteTeachers, (QStringList{QStringLiteral("302:Ferri Paolo"), QStringLiteral("301:")}))
        << "4B's note stays; 3A's lost its teacher";

    // A single Yes, since no proposals are pending and only the warning about replacing the grades
    // is shown.
    boxes->Answer(IDYES);
    w->frqovCarMatVot->aPass->trigger();
    EXPECT_EQ(vot->Objects<TRecMat>(1, 0)->iId, 3012);
    EXPECT_EQ(vot->RowCount() - vot->nRowIntest, 20) << "3A's pupils";
    w->frqovCarMatNot->Reload();
    // Reload() fetches the data anew and so would show a wrong session at once. The notes grid
    // keeps the subject's record at column 0 of the heading, the grades grid at column 1.
    EXPECT_EQ(w->frqovCarMatNot->grGrid->Objects<TRecMat>(0, 0)->iId, 3012);
}

// The window as a teacher sees it over the demo (a pupil made not to take mathematics, so that a
// locked cell shows): the grades tab, the notes tab with the picker on a teacher, and "Salva". The pictures are
// saved in the folder TERVALIS_SCREENSHOTS names, when it does.
TEST_F(CarMatTest, Screenshots)
{
    // The steps of StartOnDemo() are written out because AluMat.xml has to be changed between the
    // copy and the start.
    SetWorkingFolder(Work());
    CopyDemoInto(Work());
    QString takes = Win1252::Decode(ReadBytes(WorkFile(QStringLiteral("AluMat.xml"))));
    // Removes the row that links the pupil to the subject. The pattern expects iClsSesMatId as the
    // first attribute and iSitId somewhere after it; with another order nothing would be removed,
    // and the check for a locked cell below would fail.
    takes.remove(QRegularExpression(QStringLiteral("<ROW iClsSesMatId=\"3012\"[^>]*iSitId=\"2004\"[^>]*/>")));
    WriteBytes(WorkFile(QStringLiteral("AluMat.xml")), Win1252::Encode(takes));
    Start();
    Main()->resize(1100, 760);
    TdmqovParVis* pv = dmqovParVis();
    pv->SelectSection(0, 2);
    pv->xpbContr->SetValue(true);
    pv->xpbInsuff->SetValue(true);
    TfmqovCarMat* w = OpenMaths();
    ASSERT_NE(w, nullptr);
    const QString out = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    // The picture is always checked for being drawn, but written to disk only when the variable
    // names a folder, so an ordinary run leaves no files behind.
    auto save = [&](const QImage& image, const char* name) {
        EXPECT_FALSE(image.isNull()) << name;
        if (!out.isEmpty()) {
            EXPECT_TRUE(image.save(out + u'/' + QString::fromLatin1(name))) << name;
        }
    };

    TqurStringGrid* vot = w->frqovCarMatVot->grGrid;
    bool locked = false;
    for (int r = vot->nRowIntest; r < vot->RowCount(); ++r)
        for (int c = vot->nColIntest; c < vot->ColCount(); ++c)
            if (auto rec = vot->Objects<TRecVot>(c, r); rec && rec->Locked)
                locked = true;
    EXPECT_TRUE(locked);
    ASSERT_TRUE(vot->FocusCell(1, 4));
    QApplication::processEvents();
    EXPECT_TRUE(w->frqovCarMatVot->PanelHelp->text().startsWith(QStringLiteral(" Materia: Matematica")))
        << w->frqovCarMatVot->PanelHelp->text().toStdString();
    // QRect::right() is left + width - 1, so for a panel ending at the frame's edge it is one less
    // than the frame's width.
    EXPECT_TRUE(w->frqovCarMatVot->laMedia->text().startsWith(QStringLiteral("Media: ")));
    // The summary at the right end of the maximised window's tool bar.
    EXPECT_EQ(w->frqovCarMatVot->paMedia->geometry().right(), w->frqovCarMatVot->orFrame->width() - 1);
    save(Main()->grab().toImage(), "subject-grades.png");

    ASSERT_TRUE(w->pcMain->SelectPage(w->pcMain->IndexOf(w->tsNot)));
    TqurStringGrid* notes = w->frqovCarMatNot->grGrid;
    ASSERT_TRUE(notes->FocusCell(2, 3));
    w->frqovCarMatNot->aFormSel->trigger();
    auto* picker = TfmqovSelItem::Current();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Seleziona docente"));
    // Twenty pixels in from the grid's right edge and forty down. The point is in the main
    // window's coordinates, so it serves both to place the picker on the screen and to paint it
    // into the picture.
    const QPoint at = notes->mapTo(Main(), QPoint(notes->width() - picker->width() - 20, 40));
    picker->move(Main()->mapToGlobal(at));
    QApplication::processEvents();
    // Grabbing the main window does not include the picker, a window of its own, so its picture is
    // painted on top at the same place.
    QImage composed = Main()->grab().toImage();
    {
        // The block ends the painter before the image is saved, as an image should not be used
        // elsewhere while a painter is active on it.
        QPainter p(&composed);
        const QImage tool = picker->grab().toImage();
        // The rectangle starts one pixel up and to the left and is two pixels larger each way,
        // which leaves a one-pixel border around the picker.
        p.fillRect(QRect(at - QPoint(1, 1), tool.size() + QSize(2, 2)), Qt::darkGray);
        p.drawImage(at, tool);
    }
    save(composed, "subject-notes-picker.png");
    // The picker writes the chosen teacher into the note and moves on.
    picker->eFind->setText(QStringLiteral("gre"));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(notes->Cells(2, 3), QStringLiteral("Greco Anna"));
    // The text is shown in column 2, but the id is stored in the note's record at column 1, so
    // both are checked: a name without its id would be an incomplete choice.
    EXPECT_EQ(notes->Objects<TRecNot>(1, 3)->iAnaId, 5003);
    EXPECT_TRUE(notes->Modificato);

    AnswerSave(
        [&](TfmqovCarSave* d) {
            d->show();
            QApplication::processEvents();
            for (QPushButton* b : {d->buOk, d->buEsc, d->buCancel})
                EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
            // On a real display the screen's pixels, as the teacher sees them.
            QImage image = d->grab().toImage();
            // Only with an X11 display is the picture taken from the screen, which adds the
            // window's frame; elsewhere the grabbed contents are kept. The short wait gives the
            // display time to finish drawing after the window is exposed.
            if (QGuiApplication::platformName() == QLatin1String("xcb") && QTest::qWaitForWindowExposed(d)) {
                QTest::qWait(100);
                const QRect frame = d->frameGeometry();
                image = d->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
            }
            save(image, "subject-save-dialog.png");
        },
               [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); });
    EXPECT_TRUE(w->Close());
    Flush();
}

}  // namespace

namespace {

// The dialog alone: ten boxes, disabled until a window offers its modified kinds, and the choice of each ending.
TEST(CarSaveDialog, BoxesAndTheChoiceOfEachEnding)
{
    // This test needs no running program: it creates the dialog itself, ends it in each possible
    // way and compares the reported choice.
    struct Case {
        const char* name;
        std::function<void(TfmqovCarSave*)> end;
        int choice;
    };
    const Case cases[] = {
        {"Salva", [](TfmqovCarSave* d) { QTest::mouseClick(d->buOk, Qt::LeftButton); }, TfmqovCarSave::ChoiceSave},
        {"Non salvare", [](TfmqovCarSave* d) { QTest::mouseClick(d->buEsc, Qt::LeftButton); },
         TfmqovCarSave::ChoiceDiscard},
        {"Annulla", [](TfmqovCarSave* d) { QTest::mouseClick(d->buCancel, Qt::LeftButton); },
         TfmqovCarSave::ChoiceCancel},
        {"Escape", [](TfmqovCarSave* d) { QTest::keyClick(d, Qt::Key_Escape); }, TfmqovCarSave::ChoiceCancel},
        {"close box", [](TfmqovCarSave* d) { d->close(); }, TfmqovCarSave::ChoiceCancel},
        {"run ended without a button", [](TfmqovCarSave*) {}, TfmqovCarSave::ChoiceCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder of its own for each case, as there is no fixture here to supply one; it has
        // to exist before Ask() runs the dialog.
        TestSupport::ModalRunRecorder runs;
        std::unique_ptr<TfmqovCarSave> d(QzCreateForm<TfmqovCarSave>());
        // The unique_ptr owns the dialog, so it must not delete itself on closing: it would be
        // freed twice, and its choice could not be read afterwards.
        d->SetFreeOnClose(false);
        // The two lists are paired by index: entry i of each stands on the same line of the
        // dialog, which the loop checks through equal y and a smaller x at the left.
        const QList<QCheckBox*> left{d->cbVot, d->cbVtp, d->cbTas, d->cbAss, d->cbAiu};
        const QList<QCheckBox*> right{d->cbNot, d->cbDeb, d->cbFin, d->cbCre, d->cbGdz};
        QStringList captions;
        for (int i = 0; i < 5; ++i) {
            // Left and right are appended in turn, so the expected list reads line by line:
            // "Voti", "Note", then "Voti proposti", "Debiti", and so on.
            captions << left[i]->text() << right[i]->text();
            EXPECT_LT(left[i]->x(), right[i]->x());
            EXPECT_EQ(left[i]->y(), right[i]->y());
            EXPECT_FALSE(left[i]->isEnabled() || right[i]->isEnabled() || left[i]->isChecked());
        }
        EXPECT_EQ(captions, (QStringList{"Voti", "Note", "Voti proposti", "Debiti", "Tassonomie", "Esito finale",
                                         "Assenze", "Crediti", "Aiuti", "Giudizi"}));
        TfmqovCarSave::Offer(d->cbVtp, true);
        EXPECT_TRUE(d->cbVtp->isChecked() && d->cbVtp->isEnabled());
        // Runs inside Ask(). If the ending did nothing, the dialog is still visible and 0 is
        // returned; that case must come out as a cancel, so that an unanswered question never
        // saves or discards.
        runs.Drive([&](QObject*) {
            c.end(d.get());
            return d->isVisible() ? 0 : d->result();
        });
        // The choice is both returned and kept in the dialog, and the two must agree for callers
        // that read either one.
        EXPECT_EQ(d->Ask(), c.choice);
        EXPECT_EQ(d->Choice, c.choice);
    }
}

}  // namespace

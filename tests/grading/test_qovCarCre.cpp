// The credit frame over the sibling modes' school in "Scrutinio": both layouts with their headings, rows and
// colours, the item shown, typing checked as the frame leaves a cell, Backspace, the row's total, the two item
// lists with their questions, the two calculations and the file save (what is replaced, the keys kept, a failure
// leaving the file as it was).
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovRCarCre.h"
#include "grading/qovRCarVot.h"
#include "grading/qovRCreFrm.h"
#include "grading/qovRCreSco.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "samples/generator/DemoSchool.h"
#include "tests/grading/GradingFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// Open adds 100 to the pupil numbers for this session: register number 1 of 4B is iAnaId 1101 with
// situation 2101, against 1001 and 2001 in 3A. The literal keys in the tests below follow from
// that.
constexpr int k4B = 302;

// The class window as the single-pupil frame sees it: its credit grid and the row of the pupil.
class CreditClassWindowStandIn : public QWidget, public IqovEntryWindow {
public:
    // Borrowed from the class frame and not owned. KindGrid gives null for a data kind other than
    // 6, so the single-pupil frame finds a grid here for its credits alone.
    TqurStringGrid* grid = nullptr;
    // A grid row, so 1 is the first pupil because row 0 holds the headings. It stays -1 until a
    // test chooses a pupil.
    int row = -1;
    int ActiveTabKind() const override { return 6; }
    int ActiveTabRow() const override { return row; }
    TqurStringGrid* KindGrid(int dataKind) const override { return dataKind == 6 ? grid : nullptr; }
};
// A third-year class, which is why the class layout has a single year column for it.
constexpr int k3A = 301;

class CarCreTest : public GradingFixture {
protected:
    // The base set-up goes first because the steps after it write into MainDir and WorkDir. The
    // demo's sibling files are written afresh for each test, so a test may overwrite them freely.
    void SetUp() override
    {
        GradingFixture::SetUp();
        recorder.emplace();
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        // QFile::copy fails when the target folder is missing, hence the mkpath before it. A fatal
        // failure here makes gtest skip the test body, so no test runs without the image library.
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        DemoSchool::WriteSiblingFiles(WorkDir());
    }
    void TearDown() override
    {
        // A picker is still open here when an ASSERT left the test halfway. It goes before the
        // frame it was opened from.
        if (QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current())
            delete picker.data();
        grades.reset();
        frame.reset();
        // Torn down in the reverse order of SetUp: the recorder was created after the base fixture
        // was ready, so it is released before the base cleans up.
        recorder.reset();
        GradingFixture::TearDown();
    }

    // The frame of a layout over a class session; the single layout for the pupil of register number `pos`.
    // `course` other than 0 pretends the class is in that course year.
    void Open(int windowKind, int session = k4B, int pos = 1, int course = 0)
    {
        // Frames of an earlier Open go before the modules they were built on are reset. A test may
        // call Open repeatedly: edits that were not saved are lost, while the files in the work
        // folder carry over from one call to the next.
        frame.reset();
        grades.reset();
        ResetModules();
        CreateModules(QStringLiteral("Scrutinio"));
        Dm().OpenClassSession(session);
        // The class layout ignores `pos`. For the single layout Open(1, k4B, 2) gives AnaId 1102
        // and opens situation 2102.
        if (windowKind == 1) {
            const int base = session == k4B ? 100 : 0;
            Dm().AnaId = 1000 + base + pos;
            Dm().OpenPupil(2000 + base + pos);
        }
        // This has to follow OpenClassSession, which sets the data module up for the real class,
        // and precede qovCurrentSession, so that the frame is prepared with the pretended year.
        if (course != 0) {
            Dm().AcsId = course;
            Dm().AcsAnnoCorso = course;
        }
        frame = std::make_unique<TfrqovCarCre>();
        frame->resize(1000, 600);
        // Layout 0 is the class with pupils down and years across, and 1 is the single pupil with
        // years down and items across. Layout and session are set before Prepare, which builds the
        // grid from them.
        frame->WindowKind = windowKind;
        frame->Session = qovCurrentSession(Dm());
        // Shown before the checks because Qt reports a child of a hidden window as not visible.
        // Without this the EXPECT_FALSE checks on isVisible() would pass for the wrong reason.
        frame->show();
        frame->Prepare(6);
    }

    TqurStringGrid& Grid() { return *frame->grGrid; }
    // The record the grid itself holds, not a copy. Writing to it changes what a save stores but
    // does not redraw the cell, so tests that need the text as well set it with SetCells.
    std::shared_ptr<TRecCre> Rec(int col, int row) { return Grid().Objects<TRecCre>(col, row); }

    // Typing into the current cell: the first character opens the editor, the rest go to it.
    void Type(const QString& text)
    {
        // An editor still open after a refused move receives the whole text, added to what it
        // already holds. Callers that try a second value clear it first.
        if (Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible()) {
            QTest::keyClicks(Grid().InplaceEditor(), text);
            return;
        }
        // For "12" the grid gets "1" and the new editor gets "2". An empty text would open no
        // editor and fail the assertion below, so a blank is tested by typing something and
        // clearing it.
        QTest::keyClicks(&Grid(), text.left(1));
        ASSERT_TRUE(Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible());
        QTest::keyClicks(Grid().InplaceEditor(), text.mid(1));
    }

    // The colour in the middle of a cell as the grid paints it.
    QColor PixelOf(int col, int row)
    {
        // The window is made large enough for all 21 rows of the class layout, and the events are
        // processed so that the new size has reached the grid before CellRect is asked.
        frame->resize(1200, 1000);
        QApplication::processEvents();
        const QRect cell = Grid().CellRect(col, row);
        // An empty rectangle means the cell is not on screen and the sampled pixel would say
        // nothing about it. EXPECT is used because ASSERT cannot leave a function that returns a
        // value.
        EXPECT_FALSE(cell.isEmpty()) << col << "," << row;
        return Grid().viewport()->grab().toImage().pixelColor(cell.center() + QPoint(0, 3));
    }

    // Reads the file from disk at each call, so it shows what a save really wrote and not what the
    // modules hold in memory.
    QList<QMap<QString, QString>> Rows(const QString& file) { return PacketFields(ReadBytes(WorkPath(file))); }
    // The rows of ClsCre.xml of a pupil by course year.
    QMap<QString, QMap<QString, QString>> CreditRows(int anaId)
    {
        // Keyed by iAcsId, so "3" is the third year and "4" the fourth. Two rows of the same year
        // would collapse into one here, which is why the save test also counts the rows of the
        // whole file.
        QMap<QString, QMap<QString, QString>> rows;
        for (const auto& row : Rows(QStringLiteral("ClsCre.xml")))
            if (row.value(QStringLiteral("iAnaId")).toInt() == anaId)
                rows.insert(row.value(QStringLiteral("iAcsId")), row);
        return rows;
    }

    // The ids are given as text so that they compare directly with the field values read from the
    // link files.
    QStringList Checked(TfrqovCreItems* list)
    {
        QStringList ids;
        for (int id : list->CheckedIds())
            ids.append(QString::number(id));
        return ids;
    }

    std::unique_ptr<TfrqovCarCre> frame;
    std::unique_ptr<TfrqovCarVot> grades;
    std::optional<TestSupport::MessageBoxRecorder> recorder;
};

// Follows one pupil's records from the file to the cells, then takes the special cases one by one:
// debts, a suspended credit and a year without a situation. The last part repeats the opening for
// a class with a single year.
TEST_F(CarCreTest, ClassLayoutShowsTheAttributedCreditOfEachYear)
{
    Open(0);
    EXPECT_EQ(frame->SaveQuestion, QStringLiteral("Confermi il salvataggio dei crediti?"));
    ASSERT_EQ(Grid().ColCount(), 3);
    // The heading row and 20 pupils.
    ASSERT_EQ(Grid().RowCount(), 21);
    EXPECT_EQ(Grid().Cells(1, 0), QStringLiteral("3 Anno"));
    EXPECT_EQ(Grid().Cells(2, 0), QStringLiteral("4 Anno"));
    // YearRows is indexed like the year columns: index 1 belongs to column 1 and holds course year
    // 3.
    EXPECT_EQ(frame->YearRows.Integer(1), 3);
    EXPECT_EQ(frame->YearRows.Integer(2), 4);
    EXPECT_EQ(Grid().Cells(0, 1), QStringLiteral("01) Amato Federico"));
    EXPECT_TRUE(frame->tbSelCar->isVisible());
    EXPECT_TRUE(frame->tbSelCar->isEnabled());
    EXPECT_FALSE(frame->paInf->isVisible());
    EXPECT_FALSE(frame->aFormSel->isEnabled());
    EXPECT_EQ(frame->laFrameCaption->text(), QStringLiteral("Credito"));
    EXPECT_EQ(frame->CreditItem, 4);
    // Filling the grid must not count as a change, or closing an untouched window would ask about
    // saving.
    EXPECT_FALSE(Grid().Modificato);

    // Amato: average 6 in the third year, band 6-6 of credits 7-8, credit 7; this year's record has a situation
    // and nothing stored.
    const auto third = Rec(1, 1);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->iCreId, 1);
    EXPECT_EQ(third->iSitId, 1901);
    EXPECT_EQ(third->sAnnoScol, QStringLiteral("2024/2025"));
    EXPECT_EQ(third->sBndMed, QStringLiteral("6-6"));
    EXPECT_EQ(third->iEncId, 1);
    EXPECT_EQ(Grid().Cells(1, 1), QStringLiteral("7"));
    const auto fourth = Rec(2, 1);
    // iCreId 0 marks a credit not stored yet, while iSitId tells that the pupil has a situation in
    // that year. The two are independent: a save gives such a record its key.
    EXPECT_EQ(fourth->iCreId, 0);
    EXPECT_EQ(fourth->iSitId, 2101);
    EXPECT_EQ(fourth->sClsSDesc, QStringLiteral("4B"));
    EXPECT_TRUE(Grid().Cells(2, 1).isEmpty());
    // The debts of the third year: Conti (4) has one not made up, Costa (5) all made up, the others none.
    EXPECT_EQ(Rec(1, 4)->DebtsState, 1);
    EXPECT_EQ(Rec(1, 5)->DebtsState, 2);
    EXPECT_EQ(Rec(1, 6)->DebtsState, 0);
    // Conti's credit is suspended: 0 attributed, blank.
    EXPECT_EQ(Rec(1, 4)->iCreSosp, 8);
    // A value of 0 is shown as an empty cell, so the text alone does not tell a suspended credit
    // from one never entered. The record does.
    EXPECT_TRUE(Grid().Cells(1, 4).isEmpty());
    // Zanetti (20) came from another school: no third year, painted black.
    EXPECT_EQ(Rec(1, 20)->iSitId, 0);
    EXPECT_EQ(Rec(2, 20)->iSitId, 2120);
    EXPECT_EQ(PixelOf(1, 20), QColor(Qt::black));
    // The two neighbours show that the black belongs to the missing year itself and not to the
    // whole row or column.
    EXPECT_NE(PixelOf(2, 20), QColor(Qt::black));
    EXPECT_NE(PixelOf(1, 19), QColor(Qt::black));

    // 3A: one year only.
    Open(0, k3A);
    ASSERT_EQ(Grid().ColCount(), 2);
    EXPECT_EQ(Grid().Cells(1, 0), QStringLiteral("3 Anno"));
    EXPECT_EQ(Rec(1, 1)->iSitId, 2001);
}

// The same records turned round, with one row for each year. The debts cell gets its colour from
// DebtsState: 0 green, 1 red, 2 yellow.
TEST_F(CarCreTest, SingleLayoutShowsEveryItemOfEachYearWithTheDebtsColour)
{
    Open(1, k4B, 2);
    ASSERT_EQ(Grid().ColCount(), 13);
    ASSERT_EQ(Grid().RowCount(), 3);
    // Columns 0 to 4 describe the year and are headings; the items start at column 5.
    EXPECT_EQ(Grid().nColIntest, 5);
    QStringList headings;
    for (int c = 0; c < 13; ++c)
        headings.append(Grid().Cells(c, 0));
    EXPECT_EQ(headings, (QStringList{"Anno", "Classe", "Media", "Banda", "Min-Max", "Cr. media", "Debiti",
                                     "Scol + Form", "Cr. Sosp.", "Rec/Integrazione", "Credito", "Encomio", "Nota"}));
    EXPECT_FALSE(frame->tbSelCar->isVisible());
    EXPECT_TRUE(frame->paInf->isVisible());
    EXPECT_TRUE(frame->laFrameCaption->text().isEmpty());
    // Benedetti (2): average 6.5, band 6-7 of credits 8-9, credit 8, a note; this year only the class.
    QStringList third;
    for (int c = 0; c < 13; ++c)
        third.append(Grid().Cells(c, 1));
    // The debts show "0" where the other zero items are blank. The average uses a decimal comma,
    // and the note shows just "Si" although the record holds two lines of it.
    EXPECT_EQ(third, (QStringList{"2024/2025", "3B", "6,5", "6-7", "8-9", "8", "0", "", "", "", "8", "", "Si"}));
    EXPECT_EQ(Grid().Cells(0, 2), QStringLiteral("2025/2026"));
    EXPECT_EQ(Grid().Cells(1, 2), QStringLiteral("4B"));
    EXPECT_EQ(Rec(1, 1)->bCreNota.size(), 2);

    struct Case {
        int pos;
        QColor third;
    };
    const Case cases[] = {
        {1, QColor(0, 128, 0)},    // no debts
        {4, QColor(255, 0, 0)},    // one not made up
        {5, QColor(255, 255, 0)},  // all made up
    };
    for (const Case& c : cases) {
        Open(1, k4B, c.pos);
        EXPECT_EQ(PixelOf(6, 1), c.third) << c.pos;
        // This year's row stays green for all three pupils, so the colour follows the debts of
        // that row's year and not those of the pupil.
        EXPECT_EQ(PixelOf(6, 2), QColor(0, 128, 0)) << c.pos;
    }
    // Zanetti: no third year; the row shows no year and is black from column 5.
    Open(1, k4B, 20);
    EXPECT_TRUE(Grid().Cells(0, 1).isEmpty());
    EXPECT_EQ(Grid().Cells(0, 2), QStringLiteral("2025/2026"));
    for (int c : {5, 6, 10, 12})
        EXPECT_EQ(PixelOf(c, 1), QColor(Qt::black)) << c;
    EXPECT_NE(PixelOf(5, 2), QColor(Qt::black));
}

// Credits start in the third year, so a class in the second has none to show. Both layouts must
// still open, with their headings alone and nothing to choose.
TEST_F(CarCreTest, ClassInTheSecondYearHasNoYears)
{
    for (int layout : {0, 1}) {
        Open(layout, k4B, 1, 2);
        // With no years the count is 1 and not 0, because index 0 stands for the heading.
        EXPECT_EQ(frame->YearRows.Count(), 1) << layout;
        if (layout == 0) {
            EXPECT_EQ(Grid().ColCount(), 1);
            EXPECT_FALSE(frame->tbSelCar->isEnabled());
        } else {
            EXPECT_EQ(Grid().RowCount(), 1);
        }
        EXPECT_FALSE(frame->aFormSel->isEnabled()) << layout;
    }
}

// In the class layout one item at a time fills the cells. Changing it must rewrite all the texts
// from the records, since the grid keeps no text for the items not shown.
TEST_F(CarCreTest, ItemMenuRewritesEveryCellAndTheCaption)
{
    Open(0);
    EXPECT_EQ(frame->pmCrediti->actions().size(), 7);
    struct Case {
        QAction* action;
        int item;
        QString caption;
        QString pupil1, pupil2;  // third-year cells of Amato and Benedetti
    };
    // The case for item 4 comes last, so the cells have to return to the credit after showing
    // something else. A caption set by an action ends in a space, unlike the "Credito" shown at
    // opening.
    const Case cases[] = {
        {frame->aCrePerMedia, 0, "Credito per media ", "7", "8"},
        {frame->aCreSosp, 2, "Credito sospeso ", "", ""},
        {frame->aEncomio, 5, "Encomio ", "Profitto", ""},
        {frame->aCreNota, 6, "Nota ", "", "Si"},
        {frame->aCredito, 4, "Credito ", "7", "8"},
    };
    for (const Case& c : cases) {
        c.action->trigger();
        EXPECT_EQ(frame->CreditItem, c.item);
        EXPECT_EQ(frame->laFrameCaption->text(), c.caption);
        EXPECT_EQ(Grid().Cells(1, 1), c.pupil1) << c.item;
        EXPECT_EQ(Grid().Cells(1, 2), c.pupil2) << c.item;
        // The selection form serves the encomium (5) and the note (6); the numeric items 0 to 4
        // are typed.
        EXPECT_EQ(frame->aFormSel->isEnabled(), c.item >= 5);
    }
    // Conti's suspended credit shows under "Credito sospeso".
    frame->aCreSosp->trigger();
    EXPECT_EQ(Grid().Cells(1, 4), QStringLiteral("8"));
}

// The check runs when the focus leaves the cell. A refused value keeps the focus and the record as
// they were and shows no message; the save then stops and names the year and the column.
TEST_F(CarCreTest, TypingIsCheckedWhenTheCellIsLeft)
{
    Open(1, k4B, 1);
    struct Case {
        int col;
        QString text;
        bool moves;
        int stored;  // the record's field after the move (its old value when refused)
    };
    // The cases share one frame, so values build up: "x" in column 7 is expected to leave the 2
    // typed by the second case, and "-3" in column 8 the 1 typed by the third.
    const Case cases[] = {
        {5, "9", true, 9}, {7, "2", true, 2}, {8, "1", true, 1}, {9, "3", true, 3}, {10, "12", true, 12},
        {5, "", true, 0},  // blank is 0
        {7, "x", false, 2}, {8, "-3", false, 1},
    };
    const std::function<int(const TRecCre&)> field[] = {
        [](const TRecCre& r) { return r.iCrePerMedia; }, [](const TRecCre& r) { return r.iCreFrmSco; },
        [](const TRecCre& r) { return r.iCreSosp; },     [](const TRecCre& r) { return r.iCreRecup; },
        [](const TRecCre& r) { return r.iCreCredito; },
    };
    // Column 5 is entry 0 and columns 7 to 10 are entries 1 to 4. Column 6, the debts, cannot be
    // typed and has no entry.
    const auto fieldOf = [&](int col) { return field[col == 5 ? 0 : col - 6]; };
    for (const Case& c : cases) {
        ASSERT_TRUE(Grid().FocusCell(c.col, 2)) << c.col;
        ASSERT_TRUE(Grid().Options() & goEditing);
        // The blank case types "1" to open the editor and then empties it, as an empty text would
        // not open one.
        Type(c.text.isEmpty() ? QStringLiteral("1") : c.text);
        if (c.text.isEmpty())
            Grid().InplaceEditor()->clear();
        // Column 6 is a neutral place to go: leaving the typed cell triggers the check, and
        // nothing can be typed on arrival.
        const bool moved = Grid().FocusCell(6, 2);
        EXPECT_EQ(moved, c.moves) << c.text.toStdString();
        EXPECT_EQ(fieldOf(c.col)(*Rec(1, 2)), c.stored) << c.text.toStdString();
        EXPECT_EQ(recorder->Count(), 0) << "refused silently";
        if (!moved) {
            // Named at the save, which goes no further.
            EXPECT_EQ(Grid().Col(), c.col);
            frame->aSave->trigger();
            // One message and no more: the error comes instead of the question whether to save,
            // not after it.
            ASSERT_EQ(recorder->Count(), 1);
            EXPECT_EQ(recorder->Last().text,
                      QStringLiteral("Attenzione!\r\rImpossibile eseguire il salvataggio dei dati.\r\rDato non "
                                     "valido: \r\rAnno: 2025/2026 \rColonna: %1 \r")
                          .arg(Grid().Cells(c.col, 0)));
            recorder->Clear();
            // An emptied editor counts as 0 and is accepted, so the focus is free again for the
            // next case.
            Grid().InplaceEditor()->clear();
            ASSERT_TRUE(Grid().FocusCell(6, 2));
        }
    }
    EXPECT_TRUE(Grid().Modificato);
    // No typing on the debts, encomium and note columns, nor on a year without a situation.
    for (int col : {6, 11, 12}) {
        ASSERT_TRUE(Grid().FocusCell(col, 2));
        EXPECT_FALSE(Grid().Options() & goEditing) << col;
        // On the encomium and note columns the selection form takes the place of typing; the debts
        // have neither.
        EXPECT_EQ(frame->aFormSel->isEnabled(), col != 6);
    }
    Open(1, k4B, 20);
    // Going to row 2 first makes the arrival on row 1 a real change of cell, which is when the
    // editing option is set.
    ASSERT_TRUE(Grid().FocusCell(10, 2));
    ASSERT_TRUE(Grid().FocusCell(10, 1));
    EXPECT_FALSE(Grid().Options() & goEditing);
}

// The item shown decides which field a typed value goes to. The test writes through all five
// numeric items into the same cell, then tries the conditions under which typing is refused.
TEST_F(CarCreTest, ClassLayoutTypesTheItemShownOnly)
{
    Open(0);
    for (auto [action, item] : {std::pair{frame->aCrePerMedia, 0}, std::pair{frame->aCreFrmSco, 1},
                                std::pair{frame->aCreSosp, 2}, std::pair{frame->aCreRecup, 3},
                                std::pair{frame->aCredito, 4}}) {
        action->trigger();
        ASSERT_TRUE(Grid().FocusCell(2, 3)) << item;
        ASSERT_TRUE(Grid().Options() & goEditing) << item;
        // Each item gets its own number, 10 to 14, so a value stored in the wrong field cannot
        // pass as the right one.
        Type(QString::number(10 + item));
        ASSERT_TRUE(Grid().FocusCell(2, 4));
        const TRecCre& rec = *Rec(2, 3);
        // Listed in the order of the item codes, so that the item number is also the index.
        const int values[] = {rec.iCrePerMedia, rec.iCreFrmSco, rec.iCreSosp, rec.iCreRecup, rec.iCreCredito};
        EXPECT_EQ(values[item], 10 + item);
    }
    // Not on the encomium or the note, nor without a situation, nor while the single-pupil window is open.
    frame->aEncomio->trigger();
    ASSERT_TRUE(Grid().FocusCell(2, 3));
    EXPECT_FALSE(Grid().Options() & goEditing);
    frame->aCredito->trigger();
    ASSERT_TRUE(Grid().FocusCell(1, 20));
    EXPECT_FALSE(Grid().Options() & goEditing);
    // The row above has a situation and can be typed, so the refusal on row 20 comes from the
    // missing situation and not from the column.
    ASSERT_TRUE(Grid().FocusCell(1, 19));
    EXPECT_TRUE(Grid().Options() & goEditing);
    // The flag is consulted when a cell is entered, so the test moves to another row after setting
    // it. It is put back afterwards, as the checks below need typing again.
    Act().SingleWindowOpen = true;
    ASSERT_TRUE(Grid().FocusCell(1, 18));
    EXPECT_FALSE(Grid().Options() & goEditing);
    Act().SingleWindowOpen = false;
    // "x" and "-3" keep the cell.
    ASSERT_TRUE(Grid().FocusCell(2, 5));
    for (const QString& text : {QStringLiteral("x"), QStringLiteral("-3")}) {
        Type(text);
        EXPECT_FALSE(Grid().FocusCell(2, 6)) << text.toStdString();
        EXPECT_EQ(Rec(2, 5)->iCreCredito, 0);
        // The refused text stays in the open editor. Without clearing it the second value would be
        // typed after the first, as "x-3".
        Grid().InplaceEditor()->clear();
    }
    EXPECT_EQ(recorder->Count(), 0);
}

// Backspace on the grid, with no editor open, empties the encomium or the note: chosen by the
// column in the single layout and by the item shown in the class layout.
TEST_F(CarCreTest, BackspaceClearsByColumnAndItem)
{
    Open(1, k4B, 2);
    // Pupil 2 has a note but no encomium, so one is put in by hand. The cell text is set too,
    // because changing the record does not redraw it.
    Rec(1, 1)->iEncId = 2;
    Rec(1, 1)->sEncSDesc = QStringLiteral("Condotta");
    Grid().SetCells(11, 1, QStringLiteral("Condotta"));
    struct Case {
        int col;
        bool encomium, note;  // still there after Backspace
    };
    // The cases build on each other: column 6 leaves both values, column 11 takes the encomium,
    // and column 12 then takes the note.
    for (const Case& c : {Case{6, true, true}, Case{11, false, true}, Case{12, false, false}}) {
        ASSERT_TRUE(Grid().FocusCell(c.col, 1));
        // Reset before each key, so that the flag shows the effect of this Backspace alone. It is
        // set on the debts column as well, where nothing is cleared.
        Grid().Modificato = false;
        QTest::keyClick(&Grid(), Qt::Key_Backspace);
        EXPECT_TRUE(Grid().Modificato) << c.col;
        EXPECT_EQ(Rec(1, 1)->iEncId != 0, c.encomium) << c.col;
        EXPECT_EQ(!Rec(1, 1)->bCreNota.isEmpty(), c.note) << c.col;
        EXPECT_EQ(Grid().Cells(11, 1).isEmpty(), !c.encomium);
        EXPECT_EQ(Grid().Cells(12, 1).isEmpty(), !c.note);
    }
    EXPECT_EQ(Grid().Cells(6, 1), QStringLiteral("0"));

    // Nothing was saved, so reopening reads the stored values again and pupil 2 has its note back
    // for the check below.
    Open(0);
    frame->aEncomio->trigger();
    ASSERT_TRUE(Grid().FocusCell(1, 1));
    QTest::keyClick(&Grid(), Qt::Key_Backspace);
    EXPECT_EQ(Rec(1, 1)->iEncId, 0);
    EXPECT_TRUE(Grid().Cells(1, 1).isEmpty());
    frame->aCreNota->trigger();
    ASSERT_TRUE(Grid().FocusCell(1, 2));
    EXPECT_EQ(Grid().Cells(1, 2), QStringLiteral("Si"));
    QTest::keyClick(&Grid(), Qt::Key_Backspace);
    EXPECT_TRUE(Rec(1, 2)->bCreNota.isEmpty());
    EXPECT_TRUE(Grid().Modificato);
}

TEST_F(CarCreTest, RowTotalTurnsRedAboveTwenty)
{
    Open(1, k4B, 1);
    for (auto [credit, text, colour] : {std::tuple{13, "Credito totale: 20  ", QColor(Qt::black)},
                                        std::tuple{14, "Credito totale: 21  ", QColor(Qt::red)}}) {
        // 7 and 13 make 20, which is still black; 7 and 14 make 21, the first total in red. The
        // field is written directly, so the summary has to be refreshed by hand.
        Rec(1, 2)->iCreCredito = credit;  // 7 in the third year
        frame->UpdateRowSummary(2);
        EXPECT_EQ(frame->laMedia->text(), QString::fromLatin1(text));
        EXPECT_EQ(frame->laMedia->palette().color(QPalette::WindowText), colour);
    }
}

// The two lists show all the items there are and check those linked to the credit of the current
// row. They need a stored credit: with iCreId 0 there is nothing a link could refer to, so saving
// and cancelling are off.
TEST_F(CarCreTest, ItemListsShowTheLinksOfTheSelectedCredit)
{
    Open(1, k4B, 1);
    // The first year row is current: credit 1 with school items 1 and 2 and formative item 2.
    EXPECT_EQ(frame->frCreSco->CurrentCreId, 1);
    EXPECT_EQ(frame->frCreSco->clbCreSco->count(), 3);
    EXPECT_EQ(frame->frCreSco->clbCreSco->item(0)->text(), QStringLiteral("Assiduità nella frequenza"));
    // The entry carries the item's id as user data; that id, and not the position in the list, is
    // what gets linked.
    EXPECT_EQ(frame->frCreSco->clbCreSco->item(2)->data(Qt::UserRole), 3);
    EXPECT_EQ(Checked(frame->frCreSco), (QStringList{"1", "2"}));
    EXPECT_EQ(frame->frCreFrm->clbCreFrm->count(), 4);
    EXPECT_EQ(Checked(frame->frCreFrm), (QStringList{"2"}));
    EXPECT_TRUE(frame->frCreSco->aSave->isEnabled());

    // This year's credit is not stored: nothing checked, nothing to save, a check is not a change.
    ASSERT_TRUE(Grid().FocusCell(5, 2));
    TfrqovCreSco* sco = frame->frCreSco;
    EXPECT_EQ(sco->CurrentCreId, 0);
    EXPECT_TRUE(Checked(sco).isEmpty());
    EXPECT_FALSE(sco->aSave->isEnabled());
    EXPECT_FALSE(sco->aCancel->isEnabled());
    sco->clbCreSco->item(0)->setCheckState(Qt::Checked);
    EXPECT_FALSE(sco->ItemsModified);

    // Keys on the list: any typed key inverts the focused entry, only Enter is a change; arrows move.
    ASSERT_TRUE(Grid().FocusCell(5, 1));
    sco->clbCreSco->setCurrentRow(2);
    struct Key {
        int key;
        QString text;
        QStringList checked;
        bool modified;
        int row;
    };
    // The steps build on each other: "a" checks item 3, Space unchecks it, Up moves to item 2 and
    // Enter unchecks that. A Qt list toggles a checkable entry on Space by itself, so this case
    // also shows that the entry is inverted once and not twice.
    const Key keys[] = {
        {Qt::Key_A, "a", {"1", "2", "3"}, false, 2},
        {Qt::Key_Space, " ", {"1", "2"}, false, 2},
        {Qt::Key_Up, "", {"1", "2"}, false, 1},
        {Qt::Key_Return, "\r", {"1"}, true, 1},
    };
    for (const Key& k : keys) {
        QTest::keyClick(sco->clbCreSco, Qt::Key(k.key), Qt::NoModifier);
        EXPECT_EQ(Checked(sco), k.checked) << k.key;
        EXPECT_EQ(sco->ItemsModified, k.modified) << k.key;
        EXPECT_EQ(sco->clbCreSco->currentRow(), k.row) << k.key;
    }
    // "Annulla" reads the links again.
    sco->aCancel->trigger();
    EXPECT_EQ(Checked(sco), (QStringList{"1", "2"}));
    EXPECT_FALSE(sco->ItemsModified);
}

// These lists save on their own, apart from the credits: SaveItems goes straight to the link file.
// Links of other credits must survive, and new links get the highest key plus one.
TEST_F(CarCreTest, ItemListsWriteTheirLinksAtOnce)
{
    Open(1, k4B, 1);
    const QByteArray scoBefore = ReadBytes(WorkPath(QStringLiteral("ClsCreSco.xml")));
    // Nothing changed: nothing written.
    frame->frCreSco->SaveItems();
    // Compared byte by byte, so even a rewrite with the same rows but another layout would be
    // noticed.
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsCreSco.xml"))), scoBefore);

    // School: item 2 unlinked, item 3 linked with the next id and the session's year.
    frame->frCreSco->clbCreSco->item(1)->setCheckState(Qt::Unchecked);
    frame->frCreSco->clbCreSco->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(frame->frCreSco->ItemsModified);
    frame->frCreSco->buSave->click();
    EXPECT_FALSE(frame->frCreSco->ItemsModified);
    auto sco = Rows(QStringLiteral("ClsCreSco.xml"));
    ASSERT_EQ(sco.size(), 3);
    // The row for item 2 is gone, the remaining rows keep their order and the new link comes last.
    // Its key 4 follows the highest one in the file.
    EXPECT_EQ(sco[0].value("iScoId"), "1");
    EXPECT_EQ(sco[1].value("iCreId"), "2");  // another credit's link stays
    EXPECT_EQ(sco[2].value("iCreScoId"), "4");
    EXPECT_EQ(sco[2].value("iCreId"), "1");
    EXPECT_EQ(sco[2].value("iScoId"), "3");
    EXPECT_TRUE(sco[2].value("dStart").startsWith("20250901")) << sco[2].value("dStart").toStdString();
    EXPECT_TRUE(sco[2].value("dEnd").startsWith("20260831"));
    EXPECT_EQ(sco[2].value("dInsert"), sco[2].value("dStart"));

    // Formative: written at once too, with the session's class.
    frame->frCreFrm->clbCreFrm->item(3)->setCheckState(Qt::Checked);
    frame->frCreFrm->SaveItems();
    auto frm = Rows(QStringLiteral("ClsCreFrm.xml"));
    ASSERT_EQ(frm.size(), 3);
    EXPECT_EQ(frm[2].value("iCreFrmId"), "3");
    EXPECT_EQ(frm[2].value("iClsId"), "42");
    EXPECT_EQ(frm[2].value("iFrmId"), "4");
    // Reads the list from the file again, so the checks now come from what was written and not
    // from the clicks.
    frame->frCreFrm->ReloadItems();
    EXPECT_EQ(Checked(frame->frCreFrm), (QStringList{"2", "4"}));

    // An empty link file: the first link is 1.
    WriteWorkFile(QStringLiteral("ClsCreSco.xml"),
                  Packet({"iCreScoId:i4", "iCreId:i4", "iScoId:i4", "dInsert:dateTime", "dStart:dateTime",
                          "dEnd:dateTime"},
                         {}));
    // The list was filled before the file was replaced, so it has to be read again. With no rows
    // there is no highest key, and numbering starts at 1.
    frame->frCreSco->ReloadItems();
    EXPECT_TRUE(Checked(frame->frCreSco).isEmpty());
    frame->frCreSco->clbCreSco->item(0)->setCheckState(Qt::Checked);
    frame->frCreSco->SaveItems();
    sco = Rows(QStringLiteral("ClsCreSco.xml"));
    ASSERT_EQ(sco.size(), 1);
    EXPECT_EQ(sco[0].value("iCreScoId"), "1");
}

// Both lists are asked about before either is written, so a Cancel in the second question can
// still undo the whole move. Yes writes that list, No drops its changes, and the move goes on
// after either.
TEST_F(CarCreTest, UnsavedItemsAreAskedAboutBeforeTheCreditChanges)
{
    struct Case {
        int school, formative;  // the answers
        bool moves;
        QStringList storedSco;  // credit 1's links in the files afterwards
        QStringList storedFrm;
    };
    // A newly linked item is added at the end of the file, hence formative "2", "1" in the second
    // case. The order here is that of the file, not that of the list.
    const Case cases[] = {
        {IDYES, IDNO, true, {"1", "2", "3"}, {"2"}},
        {IDNO, IDYES, true, {"1", "2"}, {"2", "1"}},
        {IDCANCEL, 0, false, {"1", "2"}, {"2"}},
        // Cancel in the second question: the first answer is not acted on either.
        {IDYES, IDCANCEL, false, {"1", "2"}, {"2"}},
    };
    const auto stored = [&](const char* file, const char* item) {
        QStringList ids;
        for (const auto& row : Rows(QString::fromLatin1(file)))
            if (row.value("iCreId") == "1")
                ids.append(row.value(QString::fromLatin1(item)));
        return ids;
    };
    for (const Case& c : cases) {
        // An earlier case may have saved its links, so the files are put back before the frame is
        // opened.
        DemoSchool::WriteSiblingFiles(WorkDir());
        Open(1, k4B, 1);
        ASSERT_TRUE(Grid().FocusCell(5, 1));
        frame->frCreSco->clbCreSco->item(2)->setCheckState(Qt::Checked);
        frame->frCreFrm->clbCreFrm->item(0)->setCheckState(Qt::Checked);
        ASSERT_TRUE(frame->frCreSco->ItemsModified);
        recorder->Clear();
        recorder->Answer(c.school);
        // A second answer is queued just for the cases that reach the second question. After a
        // Cancel in the first one there must be no other.
        if (c.formative)
            recorder->Answer(c.formative);
        const bool moved = Grid().FocusCell(5, 2);
        EXPECT_EQ(moved, c.moves) << c.school << c.formative;
        ASSERT_EQ(recorder->Count(), c.formative ? 2 : 1);
        EXPECT_EQ(recorder->Requests()[0].text,
                  QStringLiteral("Attenzione!\r\rNon sono stati salvati i crediti scolastici. \r\rSalvare i dati "
                                 "modificati?"));
        EXPECT_EQ(recorder->Requests()[0].icon, MessageBoxes::Icon::Warning);
        EXPECT_EQ(recorder->Requests()[0].buttons.size(), 3);
        if (c.formative) {
            EXPECT_EQ(recorder->Requests()[1].text,
                      QStringLiteral("Attenzione!\r\rNon sono stati salvati i crediti formativi. \r\rSalvare i dati "
                                     "modificati?"));
        }
        if (c.moves) {
            // This year's credit is not stored: the lists show nothing of it.
            EXPECT_EQ(frame->frCreSco->CurrentCreId, 0);
            EXPECT_TRUE(Checked(frame->frCreSco).isEmpty());
            EXPECT_FALSE(frame->frCreSco->ItemsModified);
            EXPECT_FALSE(frame->frCreFrm->ItemsModified);
        } else {
            // The old cell, both lists with their unsaved checks.
            EXPECT_EQ(Grid().Row(), 1);
            EXPECT_EQ(Checked(frame->frCreSco), (QStringList{"1", "2", "3"}));
            EXPECT_EQ(Checked(frame->frCreFrm), (QStringList{"1", "2"}));
            EXPECT_TRUE(frame->frCreSco->ItemsModified);
            EXPECT_TRUE(frame->frCreFrm->ItemsModified);
        }
        EXPECT_EQ(stored("ClsCreSco.xml", "iScoId"), c.storedSco) << c.school << c.formative;
        EXPECT_EQ(stored("ClsCreFrm.xml", "iFrmId"), c.storedFrm) << c.school << c.formative;
    }
}

// The lists follow the credit after the move has been accepted. If they changed before the typed
// value was checked, they would show one credit while the grid stayed on another.
TEST_F(CarCreTest, RefusedMoveLeavesTheListsAsTheyWere)
{
    Open(1, k4B, 1);
    ASSERT_TRUE(Grid().FocusCell(5, 1));
    Type(QStringLiteral("x"));
    EXPECT_FALSE(Grid().FocusCell(5, 2));
    EXPECT_EQ(frame->frCreSco->CurrentCreId, 1);
    EXPECT_EQ(Checked(frame->frCreSco), (QStringList{"1", "2"}));
    EXPECT_EQ(recorder->Count(), 0);
}

// Bands of one course year for the band cases: 6-6, 6-7, 7-8 and 10-10.
QByteArray CaseBands()
{
    const QStringList columns{"iBndId:i4",     "iAcsId:i4",     "sAcsLDesc:string", "sBndDesc:string",
                              "iBndMedMin:i4", "iBndMedMax:i4", "iBndCreMin:i4",    "iBndCreMax:i4",
                              "sBndMed:string", "sBndCre:string", "dDelete:dateTime", "iLocked:i4"};
    // The last band belongs to the fourth year and also covers 6 to 7, but with credits 20-21.
    // Choosing a band without looking at the course year would give itself away by such a credit.
    return Packet(columns, {{"1", "3", "3 Anno", "A", "6", "6", "7", "8", "6-6", "7-8", "", "0"},
                            {"2", "3", "3 Anno", "B", "6", "7", "8", "9", "6-7", "8-9", "", "0"},
                            {"3", "3", "3 Anno", "C", "7", "8", "9", "10", "7-8", "9-10", "", "0"},
                            {"4", "3", "3 Anno", "D", "10", "10", "12", "13", "10-10", "12-13", "", "0"},
                            {"5", "4", "4 Anno", "E", "6", "7", "20", "21", "6-7", "20-21", "", "0"}});
}

// The grades belong to situation 1901, last year's record of pupil 1. An empty list gives a pupil
// without grades, though the file still has one row.
QByteArray CaseGrades(const QList<double>& values)
{
    QList<QStringList> rows;
    for (double v : values)
        rows.append({"1901", "24", QString::number(v)});
    // If it were counted, the average of 6 and 7 would drop from 6.5 to 5.33.
    rows.append({"1902", "24", "3"});  // another situation's grade
    return Packet({"iSitId:i4", "iAnsId:i4", "iScaLivValore:r8"}, rows);
}

// The calculation averages the grades, rounds to two decimals, looks up the band of that course
// year and proposes the band's lowest credit. All four results must reach both the record and the
// cells.
TEST_F(CarCreTest, CreditForTheAverageFindsTheBand)
{
    WriteWorkFile(QStringLiteral("Bnd_Bande.xml"), CaseBands());
    struct Case {
        QList<double> grades;
        double average;
        int band;  // 0: none found, the record's band left as it was
        int credit;
    };
    QList<double> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(i < 9 ? 8 : 7);  // 149 / 20 = 7.45
    // 6.0 lies on the edge of both 6-6 and 6-7 and must give the first. 7.45 falls in 7-8, so its
    // credit is 9. The mean of 6.25 and 6.5 is 6.375, which rounds up to 6.38.
    const Case cases[] = {
        {{6, 6, 6}, 6.0, 1, 7},      {{6, 7}, 6.5, 2, 8},   {{10, 10}, 10.0, 4, 12},
        {twenty, 7.45, 3, 9},        {{6.25, 6.5}, 6.38, 2, 8},
    };
    for (const Case& c : cases) {
        WriteWorkFile(QStringLiteral("AluMed.xml"), CaseGrades(c.grades));
        Open(1, k4B, 1);
        auto rec = Rec(1, 1);
        ASSERT_TRUE(Grid().FocusCell(5, 1));
        // A credit already present and outside the band would bring up a question. With 0 the new
        // value is taken without asking.
        rec->iCrePerMedia = 0;
        Grid().SetCells(5, 1, QString());
        Grid().Modificato = false;
        frame->aCalcCreMed->trigger();
        EXPECT_DOUBLE_EQ(rec->fCreMediaVoti, c.average);
        EXPECT_EQ(rec->iBndId, c.band) << c.average;
        EXPECT_EQ(rec->iCrePerMedia, c.credit) << c.average;
        EXPECT_EQ(Grid().Cells(5, 1), QString::number(c.credit));
        EXPECT_EQ(Grid().Cells(3, 1), rec->sBndMed);
        EXPECT_TRUE(Grid().Modificato);
        // No message is expected; should one appear, its text goes into the test's output.
        for (const auto& r : recorder->Requests())
            ADD_FAILURE() << r.text.toStdString();
        recorder->Clear();
    }
    // The demo's bands have no 10-10 band: an average of 10 finds none and leaves the record's band.
    DemoSchool::WriteSiblingFiles(WorkDir());
    WriteWorkFile(QStringLiteral("AluMed.xml"), CaseGrades({10}));
    Open(1, k4B, 1);
    ASSERT_TRUE(Grid().FocusCell(5, 1));
    Rec(1, 1)->iCrePerMedia = 0;
    frame->aCalcCreMed->trigger();
    EXPECT_DOUBLE_EQ(Rec(1, 1)->fCreMediaVoti, 10.0);
    // When no band fits the average, the band and the credit stay as they were, while the new
    // average is kept.
    EXPECT_EQ(Rec(1, 1)->iBndId, 1);
    EXPECT_EQ(Rec(1, 1)->sBndMed, QStringLiteral("6-6"));
    EXPECT_EQ(Rec(1, 1)->iCrePerMedia, 0);
}

// A credit already entered is kept without a word if it lies within the band. Outside the band the
// user decides, and Yes replaces it with the band's minimum.
TEST_F(CarCreTest, CreditForTheAverageAsksBeforeChangingAnotherValue)
{
    WriteWorkFile(QStringLiteral("Bnd_Bande.xml"), CaseBands());
    struct Case {
        QList<double> grades;
        int typed;
        int answer;  // 0: no question
        int after;
        QString question;
    };
    const QString pattern = QStringLiteral(
        "Il credito per media risultante dal calcolo è diverso da quello caricato. \r\rIl credito per media "
        "calcolato è compreso tra %1 e %2 \rIl credito per media caricato è %3 \r\rAggiornare con il nuovo valore? \r");
    // The average of 6 and 7 is 6.5, which gives the band with credits 8 to 9. So 9 is accepted as
    // it is, while 7 and 12 lie below and above it.
    const Case cases[] = {
        {{6, 7}, 9, 0, 9, {}},                                  // inside 8-9
        {{6, 7}, 7, IDNO, 7, pattern.arg(8).arg(9).arg(7)},     // outside: No keeps it
        {{6, 7}, 12, IDYES, 8, pattern.arg(8).arg(9).arg(12)},  // Yes takes the minimum
        {{}, 5, IDYES, 0, pattern.arg(0).arg(0).arg(5)},        // no grades: 0 to 0
    };
    for (const Case& c : cases) {
        WriteWorkFile(QStringLiteral("AluMed.xml"), CaseGrades(c.grades));
        Open(1, k4B, 1);
        const auto rec = Rec(1, 1);
        ASSERT_TRUE(Grid().FocusCell(5, 1));
        rec->iCrePerMedia = c.typed;
        recorder->Clear();
        if (c.answer)
            recorder->Answer(c.answer);
        frame->aCalcCreMed->trigger();
        if (c.answer) {
            ASSERT_EQ(recorder->Count(), 1);
            EXPECT_EQ(recorder->Last().text, c.question);
            EXPECT_EQ(recorder->Last().icon, MessageBoxes::Icon::Information);
        } else {
            EXPECT_EQ(recorder->Count(), 0);
        }
        EXPECT_EQ(rec->iCrePerMedia, c.after) << c.typed;
        // The average and the band are written whatever the answer.
        EXPECT_DOUBLE_EQ(rec->fCreMediaVoti, c.grades.isEmpty() ? 0.0 : 6.5);
        // Without grades the band is cleared to 0. This differs from an average that fits no band,
        // where the old band stays.
        EXPECT_EQ(rec->iBndId, c.grades.isEmpty() ? 0 : 2);
        EXPECT_EQ(Grid().Cells(2, 1), c.grades.isEmpty() ? QString() : QStringLiteral("6,5"));
    }
}

// For this year's record the grades come from the grid of the linked frame, including changes not
// saved yet. Records of earlier years are outside that grid and use the file.
TEST_F(CarCreTest, AverageOfThisYearComesFromTheLinkedGradesGrid)
{
    // 4B's own grades frame in the class layout, as the class window links it.
    Open(0);
    grades = std::make_unique<TfrqovCarVot>();
    grades->WindowKind = 0;
    grades->Session = frame->Session;
    grades->resize(900, 400);
    grades->Prepare(0);
    // A plain link to the other frame's grid, with no ownership, so `grades` has to stay alive
    // while calculations run.
    frame->LinkedGradesGrid = grades->grGrid;
    TqurStringGrid& g = *grades->grGrid;
    ASSERT_EQ(Dm().SfiId, 2);

    // Amato (row 1; row 2 of the grades grid): 6, 6½, 7 and 8.
    ASSERT_TRUE(Grid().FocusCell(2, 1));
    frame->aCalcCreMed->trigger();
    // 27.5 / 4 = 6.875, rounded to 6.88. With the first grade at 10 it becomes 31.5 / 4 = 7.88,
    // without that grade 21.5 / 3 = 7.17, and without the second as well 15 / 2 = 7.5.
    EXPECT_DOUBLE_EQ(Rec(2, 1)->fCreMediaVoti, 6.88);
    // A grade changed in the grid counts at once; a locked cell or one outside the average does not.
    std::vector<std::shared_ptr<TRecVot>> amato;
    // Starts after the heading columns and passes over cells without a grade, so `amato` holds the
    // four grades in column order and the indexes below refer to 6, 6½, 7 and 8.
    for (int c = g.nColIntest; c < g.ColCount(); ++c)
        if (auto rec = g.Objects<TRecVot>(c, 2); rec && !rec->sValSDesc.isEmpty())
            amato.push_back(rec);
    ASSERT_EQ(amato.size(), 4u);
    amato[0]->iValDato = 10;  // 6 -> 10
    frame->aCalcCreMed->trigger();
    EXPECT_DOUBLE_EQ(Rec(2, 1)->fCreMediaVoti, 7.88);
    amato[0]->bValInMed = false;
    frame->aCalcCreMed->trigger();
    EXPECT_DOUBLE_EQ(Rec(2, 1)->fCreMediaVoti, 7.17);
    amato[1]->Locked = true;
    frame->aCalcCreMed->trigger();
    EXPECT_DOUBLE_EQ(Rec(2, 1)->fCreMediaVoti, 7.5);
    // Last year's record reads the final grades of AluMed.xml instead.
    ASSERT_TRUE(Grid().FocusCell(1, 1));
    frame->aCalcCreMed->trigger();
    EXPECT_DOUBLE_EQ(Rec(1, 1)->fCreMediaVoti, 6.0);
}

// The calculation adds the credit for the average and the school and formative score. It also
// brings last year's suspended credit into this year's regained credit, if there is one; otherwise
// the value already there stays.
TEST_F(CarCreTest, AttributedCreditCarriesTheSuspendedCreditOver)
{
    struct Case {
        int layout;
        int pos;          // 4B register number
        int col, row;     // the current cell
        int recupBefore;
        int recupAfter;
    };
    const Case cases[] = {
        {1, 4, 5, 2, 0, 8},  // Conti: 8 suspended last year
        {0, 4, 2, 4, 0, 8},
        {1, 1, 5, 2, 2, 2},  // Amato: nothing suspended, the regained credit stays
        {1, 4, 5, 1, 3, 3},  // the first year: no previous one
    };
    for (const Case& c : cases) {
        Open(c.layout, k4B, c.pos);
        ASSERT_TRUE(Grid().FocusCell(c.col, c.row));
        const auto rec = frame->CurrentRecord();
        rec->iCrePerMedia = 9;
        rec->iCreFrmSco = 1;
        rec->iCreRecup = c.recupBefore;
        Grid().Modificato = false;
        frame->aCalcCreAttr->trigger();
        EXPECT_EQ(rec->iCreRecup, c.recupAfter) << c.layout << c.pos;
        // 9 + 1. The regained credit stays out of this sum: where 8 is carried over the result is
        // still 10 and not 18.
        EXPECT_EQ(rec->iCreCredito, 10);
        EXPECT_TRUE(Grid().Modificato) << "closing asks before dropping it";
        if (c.layout == 1) {
            EXPECT_EQ(Grid().Cells(9, c.row), c.recupAfter ? QString::number(c.recupAfter) : QString());
            EXPECT_EQ(Grid().Cells(10, c.row), QStringLiteral("10"));
        } else {
            EXPECT_EQ(Grid().Cells(c.col, c.row), QStringLiteral("10"));
        }
    }
}

// A save from the class layout replaces the rows of the pupils and years in the grid and nothing
// else. Keys matter here because the item links refer to a credit by its iCreId: a new key for an
// old row would leave its links behind.
TEST_F(CarCreTest, ClassSaveReplacesOnlyTheRowsTheGridCovers)
{
    // A row of a pupil of another class and a fifth year of a 4B pupil the grid does not show, and items linked.
    const QByteArray office = ReadBytes(WorkPath(QStringLiteral("ClsCre.xml")));
    const QByteArray scoLinks = ReadBytes(WorkPath(QStringLiteral("ClsCreSco.xml")));
    const QByteArray frmLinks = ReadBytes(WorkPath(QStringLiteral("ClsCreFrm.xml")));
    Open(0);
    ASSERT_TRUE(Grid().FocusCell(2, 1));
    Type(QStringLiteral("9"));
    // Leaving the cell stores the typed 9 in the record; until then it is just text in the editor.
    ASSERT_TRUE(Grid().FocusCell(2, 2));
    Rec(1, 3)->iCreCredito = 0;  // Caruso's third year emptied (the situation keeps its row)
    Rec(1, 3)->iCrePerMedia = 0;
    Rec(1, 3)->iBndId = 0;
    Rec(1, 3)->iCreFrmSco = 0;
    recorder->Answer(IDYES);
    frame->aSave->trigger();
    ASSERT_EQ(recorder->Count(), 1);
    EXPECT_EQ(recorder->Last().text, QStringLiteral("Confermi il salvataggio dei crediti?"));
    EXPECT_FALSE(Grid().Modificato);

    // Third years keep their keys; this year's situations get keys above the file's highest (19), column by
    // column, pupil by pupil.
    const auto amato = CreditRows(1101);
    ASSERT_EQ(amato.size(), 2);
    EXPECT_EQ(amato["3"].value("iCreId"), "1");
    EXPECT_EQ(amato["4"].value("iCreId"), "20");
    EXPECT_EQ(amato["4"].value("iCreCredito"), "9");
    EXPECT_EQ(amato["4"].value("iSitId"), "2101");
    EXPECT_EQ(amato["4"].value("sAnnoScol"), "2025/2026");
    EXPECT_EQ(amato["4"].value("sClsSDesc"), "4B");
    EXPECT_TRUE(amato["4"].value("dStart").startsWith("20250901"));
    EXPECT_TRUE(amato["4"].value("dEnd").startsWith("20260831"));
    // Dates belong to the year of the row and not to the session: last year's row starts in
    // September 2024.
    EXPECT_TRUE(amato["3"].value("dStart").startsWith("20240901"));
    EXPECT_EQ(amato["3"].value("sEncSDesc"), "Profitto");
    EXPECT_EQ(CreditRows(1102)["4"].value("iCreId"), "21");
    EXPECT_EQ(CreditRows(1103)["3"].value("iCreId"), "3");
    EXPECT_EQ(CreditRows(1103)["3"].value("iCreCredito"), "0");
    // The new key is also put into the record in memory, so that the next save recognises the row
    // instead of numbering it again.
    EXPECT_EQ(Rec(2, 1)->iCreId, 20);
    // Zanetti: no third year, nothing written for it.
    EXPECT_EQ(CreditRows(1120).keys(), (QList<QString>{"4"}));
    // 3A's rows untouched.
    const auto before = PacketFields(office);
    int others = 0;
    for (const auto& row : before)
        if (row.value("iAnaId").toInt() < 1100) {
            ++others;
            EXPECT_TRUE(Rows(QStringLiteral("ClsCre.xml")).contains(row));
        }
    EXPECT_EQ(others, 20);
    // The same number of rows as before: they were replaced and not added beside the old ones, a
    // duplicate that CreditRows would hide.
    EXPECT_EQ(Rows(QStringLiteral("ClsCre.xml")).size(), before.size());
    // The items stay linked to the credits they were linked to.
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsCreSco.xml"))), scoLinks);
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsCreFrm.xml"))), frmLinks);

    // A second save gives every record the same key.
    const QByteArray first = ReadBytes(WorkPath(QStringLiteral("ClsCre.xml")));
    // Set by hand, as no edit comes before this second save.
    Grid().Modificato = true;
    frame->SaveData();
    // Compared as decoded rows in their order, so the save must also leave the rows where they
    // were.
    EXPECT_EQ(Rows(QStringLiteral("ClsCre.xml")), PacketFields(first));
}

// The same save from the single layout covers one pupil. Its classmates' rows must stay too,
// although they belong to the same class and year.
TEST_F(CarCreTest, SingleSaveTouchesThePupilOnly)
{
    const auto before = Rows(QStringLiteral("ClsCre.xml"));
    Open(1, k4B, 2);
    ASSERT_TRUE(Grid().FocusCell(10, 2));
    Type(QStringLiteral("11"));
    ASSERT_TRUE(Grid().FocusCell(10, 1));
    frame->SaveData();
    const auto after = Rows(QStringLiteral("ClsCre.xml"));
    ASSERT_EQ(after.size(), before.size());
    for (const auto& row : before)
        if (row.value("iAnaId") != "1102") {
            EXPECT_TRUE(after.contains(row)) << row.value("iAnaId").toStdString();
        }
    EXPECT_EQ(CreditRows(1102)["3"].value("iCreId"), "2");
    // The next key is counted over the whole file, so 20 follows 19 here too, although the frame
    // holds just this pupil's records.
    EXPECT_EQ(CreditRows(1102)["4"].value("iCreId"), "20");
    EXPECT_EQ(CreditRows(1102)["4"].value("iCreCredito"), "11");
    EXPECT_TRUE(CreditRows(1102)["3"].value("bCreNota").contains(QStringLiteral("Certificazione linguistica B1.")));
    // The links of the pupil's credit are still there and still its own.
    EXPECT_EQ(Rows(QStringLiteral("ClsCreSco.xml")).size(), 3);
}

// The old file has to survive a write that breaks off, and the frame must stay ready for another
// attempt.
TEST_F(CarCreTest, FailedSaveLeavesTheFileAsItWas)
{
    Open(0);
    ASSERT_TRUE(Grid().FocusCell(2, 1));
    Type(QStringLiteral("9"));
    ASSERT_TRUE(Grid().FocusCell(2, 2));
    const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsCre.xml")));
    recorder->Answer(IDYES);
    {
        // A file-size limit fails the write for every user, root included.
        signal(SIGXFSZ, SIG_IGN);
        // The soft limit is lowered and the hard one is left unlimited, since an ordinary user
        // could not raise a lowered hard limit again.
        rlimit small{1024, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &small);
        frame->aSaveExecute();
        rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        // Lifted before the checks, so that later writes in this process do not fail as well.
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ASSERT_EQ(recorder->Count(), 2) << "the question, then the error";
    EXPECT_EQ(recorder->Requests()[1].icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsCre.xml"))), before);
    EXPECT_TRUE(Grid().Modificato);
    // The key meant for the new row is not kept after the failure. The typed 9 and the changed
    // flag are, so the user can save again without retyping.
    EXPECT_EQ(Rec(2, 1)->iCreId, 0);
    EXPECT_EQ(Rec(2, 1)->iCreCredito, 9);
}

// Both layouts open the same picker. Its code is 21 for the encomium and 22 for the note, taken
// from the column in one layout and from the item shown in the other.
TEST_F(CarCreTest, PickerWritesTheEncomiumAndTheNote)
{
    struct Case {
        int layout;
        // A function and not a stored action, because Open builds a new frame for each case and
        // the actions belong to that frame.
        QAction* (*item)(TfrqovCarCre&);
        int col, row;
        int kind;
    };
    const Case cases[] = {
        {1, nullptr, 11, 2, 21},
        {1, nullptr, 12, 2, 22},
        {0, [](TfrqovCarCre& f) { return f.aEncomio; }, 2, 2, 21},
        {0, [](TfrqovCarCre& f) { return f.aCreNota; }, 2, 2, 22},
    };
    for (const Case& c : cases) {
        Open(c.layout, k4B, 2);
        if (c.item)
            c.item(*frame)->trigger();
        ASSERT_TRUE(Grid().FocusCell(c.col, c.row));
        frame->aFormSel->trigger();
        TfmqovSelItem* picker = TfmqovSelItem::Current();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->ItemCode, c.kind);
        if (c.kind == 21) {
            ASSERT_EQ(picker->lvItems->topLevelItemCount(), 2);
            // The second entry is chosen, not the first, so that a picker which always took the
            // first would be caught: id 2 with "Condotta".
            picker->lvItems->setCurrentItem(picker->lvItems->topLevelItem(1));
            picker->lvItems->topLevelItem(1)->setSelected(true);
        } else {
            picker->meNota->setPlainText(QStringLiteral("Ottima partecipazione."));
        }
        picker->buOkClick();
        const auto rec = frame->RecordAt(c.col, c.row);
        if (c.kind == 21) {
            EXPECT_EQ(rec->iEncId, 2);
            EXPECT_EQ(rec->sEncSDesc, QStringLiteral("Condotta"));
            EXPECT_EQ(Grid().Cells(c.col, c.row), QStringLiteral("Condotta"));
        } else {
            EXPECT_EQ(rec->bCreNota, QStringList{QStringLiteral("Ottima partecipazione.")});
            EXPECT_EQ(Grid().Cells(c.col, c.row), QStringLiteral("Si"));
        }
        EXPECT_TRUE(Grid().Modificato);
        // Closed before the next case, so that Current() there can only be the picker that case
        // opened.
        delete picker;
    }
}

// While the class window is open, the single-pupil frame takes its records from that grid instead
// of the file, as copies. Saving puts them back, so the class window does not go on with outdated
// values.
TEST_F(CarCreTest, SinglePupilCopiesFromAndBackToTheClassWindow)
{
    Open(0);
    // Moved aside and not reopened: Open would destroy this frame and reset the modules that both
    // frames share here.
    std::unique_ptr<TfrqovCarCre> classFrame = std::move(frame);
    TqurStringGrid& classGrid = *classFrame->grGrid;
    CreditClassWindowStandIn window;
    window.grid = &classGrid;
    window.row = 2;  // Benedetti
    Act().ClassWindowOpen = true;
    Act().ClassWindow = &window;
    // A change the class window has not saved yet.
    classGrid.Objects<TRecCre>(1, 2)->iCreCredito = 10;

    Dm().AnaId = 1102;
    Dm().OpenPupil(2102);
    frame = std::make_unique<TfrqovCarCre>();
    frame->WindowKind = 1;
    frame->Session = qovCurrentSession(Dm());
    frame->show();
    frame->Prepare(6);
    EXPECT_EQ(Rec(1, 1)->iCreCredito, 10);
    EXPECT_EQ(Grid().Cells(10, 1), QStringLiteral("10"));
    EXPECT_EQ(Grid().Cells(0, 1), QStringLiteral("2024/2025"));
    EXPECT_EQ(Rec(1, 1)->bCreNota.size(), 2);
    EXPECT_NE(Rec(1, 1).get(), classGrid.Objects<TRecCre>(1, 2).get()) << "a copy, not the class window's record";

    // Saved in the single-pupil window: copied back, the class window's cells redrawn.
    ASSERT_TRUE(Grid().FocusCell(10, 2));
    Type(QStringLiteral("12"));
    ASSERT_TRUE(Grid().FocusCell(10, 1));
    frame->SaveData();
    EXPECT_EQ(classGrid.Objects<TRecCre>(2, 2)->iCreCredito, 12);
    // The key given by the save travels back with the copy. Without it the class window would
    // still take the credit for one never stored.
    EXPECT_EQ(classGrid.Objects<TRecCre>(2, 2)->iCreId, 20);
    EXPECT_EQ(classGrid.Cells(2, 2), QStringLiteral("12"));
    // The earlier change was made in the record without touching the cell, so the 10 shows that
    // the copying back redraws all the years of the pupil.
    EXPECT_EQ(classGrid.Cells(1, 2), QStringLiteral("10"));
    // The copy back must not share the record either, or later typing in one window would change
    // the other before a save.
    EXPECT_NE(Rec(1, 2).get(), classGrid.Objects<TRecCre>(2, 2).get());
    // `window` is a local object, so the shared state has to forget it before it goes out of scope
    // and before the frames are destroyed.
    Act().ClassWindowOpen = false;
    Act().ClassWindow = nullptr;
    frame.reset();
    classFrame.reset();
}

}  // namespace

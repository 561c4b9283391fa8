// The entry grid over hand-made header and cell records: Enter and the prior-cell move both ways with wrapping
// and locked cells skipped, a refused move keeping the editor, typing on a locked cell, painting on grabbed
// pixels, the help line per kind, and the header captions and widths the visual parameters set.
#include "grading/qovUHeaders.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/FormatSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a grade record for one cell. An empty text forces the level id to 0 whatever valId says,
// so Vot(QString()) is a cell without a level, while Vot("7", true, false, 5, "Sette") keeps level
// 5. A text of blanks is not empty and keeps its id.
std::shared_ptr<TRecVot> Vot(const QString& text, bool suff = true, bool locked = false, int valId = 1,
                             const QString& longText = QString())
{
    auto r = std::make_shared<TRecVot>();
    // The assignments come after this call, so the values the test asked for are the ones that
    // remain.
    InitRecVot(*r, locked);
    r->sValSDesc = text;
    r->sValLDesc = longText;
    r->bValSuff = suff;
    r->iValId = text.isEmpty() ? 0 : valId;
    return r;
}

// Each subject made here has id 1, so these tests can tell subjects apart by their texts alone.
// The code, short and long texts are what the caption forms 0, 1 and 2 pick from.
std::shared_ptr<TRecMat> Mat(const QString& code, const QString& sdesc, const QString& ldesc)
{
    auto m = std::make_shared<TRecMat>();
    m->iId = 1;
    m->sMatCodUser = code;
    m->sMatSDesc = sdesc;
    m->sMatLDesc = ldesc;
    return m;
}

// No id is set: the tests that use components look only at their texts.
std::shared_ptr<TRecCmp> Cmp(const QString& sdesc, const QString& ldesc, const QString& scale)
{
    auto c = std::make_shared<TRecCmp>();
    c->sCmpSDesc = sdesc;
    c->sCmpLDesc = ldesc;
    c->sScaDesc = scale;
    return c;
}

class EntryGridTest : public ::testing::Test {
protected:
    // Format settings are shared by the whole program, so they are reset before each test. The
    // selection handler goes in last, so that nothing the shaping or showing may trigger is
    // counted in asked.
    void SetUp() override
    {
        ResetFormatSettings();
        grid = std::make_unique<TqurStringGrid>();
        help = std::make_unique<QLabel>();
        // The grid gets a plain pointer; the label stays owned by the fixture.
        grid->PanelHlp = help.get();
        grid->resize(400, 300);
        // 3 by 3 data cells under one header row and column.
        Shape(4, 4, 1, 1);
        grid->show();
        // Stands in for the window's own handler: it counts the question and answers with allow,
        // so a test refuses moves by setting allow to false.
        grid->OnSelectCell = [this](QObject*, int c, int r, bool& can) {
            ++asked;
            can = allow;
        };
    }

    // Gives each data cell a new blank, unlocked record, which also drops the locks and grades of
    // an earlier case. Header cells are not touched, so a test that reshapes must clear old header
    // records itself.
    void Shape(int cols, int rows, int headerRows, int headerCols)
    {
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        // The grid's own header counts and its fixed rows and columns are kept equal, so the data
        // area begins right after the headers.
        grid->nRowIntest = headerRows;
        grid->nColIntest = headerCols;
        grid->SetFixedRows(headerRows);
        grid->SetFixedCols(headerCols);
        grid->SetDefaultColWidth(40);
        grid->SetDefaultRowHeight(20);
        for (int c = headerCols; c < cols; ++c)
            for (int r = headerRows; r < rows; ++r)
                grid->SetObjects(c, r, Vot(QString()));
    }

    // Changes the record in place. The cell must already hold a grade record, which Shape provides
    // for data cells.
    void Lock(int c, int r) { grid->Objects<TRecVot>(c, r)->Locked = true; }
    TGridCoord Current() const { return {grid->Col(), grid->Row()}; }

    std::unique_ptr<TqurStringGrid> grid;
    std::unique_ptr<QLabel> help;
    // How often the handler was consulted; a test that checks it sets it back to 0 first, because
    // focusing a cell can count too.
    int asked = 0;
    bool allow = true;
};

// Runs each move on a freshly shaped grid: focus the start, lock some cells, move once, compare
// the selection. Forward moves go through the Enter key and backward ones through MoveToPriorCell,
// so both entrances are covered.
TEST_F(EntryGridTest, MovesWrapAndSkipLockedCells)
{
    struct Case {
        const char* name;
        // True walks across the columns and then to the next row; false walks down the rows and
        // then to the next column.
        bool alongRow;
        bool forward;
        TGridCoord from;
        // Locked after the start cell is focused; the start itself is left open in these cases.
        std::vector<TGridCoord> locked;
        TGridCoord expected;
    };
    // Coordinates are column first, then row, and data cells run from 1 to 3 both ways. For the
    // wrap with locks, Enter on {3, 3} goes round to {1, 1}, finds it and {2, 1} locked and stops
    // on {3, 1}. With the other eight cells locked the search comes back to its own start.
    const Case cases[] = {
        {"next column", true, true, {1, 1}, {}, {2, 1}},
        {"last column to the next row", true, true, {3, 1}, {}, {1, 2}},
        {"last cell to the first", true, true, {3, 3}, {}, {1, 1}},
        {"down the column", false, true, {1, 1}, {}, {1, 2}},
        {"last row to the next column", false, true, {1, 3}, {}, {2, 1}},
        {"last cell to the first, by columns", false, true, {3, 3}, {}, {1, 1}},
        {"prior column", true, false, {2, 1}, {}, {1, 1}},
        {"first column to the prior row's last", true, false, {1, 2}, {}, {3, 1}},
        {"first cell to the last", true, false, {1, 1}, {}, {3, 3}},
        {"up the column", false, false, {1, 2}, {}, {1, 1}},
        {"first row to the prior column's last", false, false, {2, 1}, {}, {1, 3}},
        {"first cell to the last, by columns", false, false, {1, 1}, {}, {3, 3}},
        {"locked cells skipped", true, true, {1, 1}, {{2, 1}, {3, 1}, {1, 2}}, {2, 2}},
        {"locked cells skipped back", true, false, {1, 2}, {{3, 1}, {2, 1}}, {1, 1}},
        {"locked cells skipped through the wrap", true, true, {3, 3}, {{1, 1}, {2, 1}}, {3, 1}},
        {"every other cell locked: back on itself", true, true, {2, 2},
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without new records the locks of the case before would still be in force.
        Shape(4, 4, 1, 1);
        grid->ScorrOrizz = c.alongRow;
        // Focusing asks the handler as well, so allow must be true at this point.
        ASSERT_TRUE(grid->FocusCell(c.from.X, c.from.Y));
        for (const TGridCoord& l : c.locked)
            Lock(l.X, l.Y);
        if (c.forward)
            QTest::keyClick(grid.get(), Qt::Key_Return);  // Enter moves on
        else
            EXPECT_TRUE(grid->MoveToPriorCell());
        EXPECT_EQ(Current(), c.expected);
        // An editor left open would take the next case's keys instead of the grid.
        if (grid->EditorMode())
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
    }
}

// Here the current cell is locked too, unlike the case above that ends on itself. No cell can take
// the selection, so both moves must report false instead of searching for ever.
TEST_F(EntryGridTest, EveryCellLockedStopsAfterOnePass)
{
    ASSERT_TRUE(grid->FocusCell(2, 2));
    for (int c = 1; c < 4; ++c)
        for (int r = 1; r < 4; ++r)
            Lock(c, r);
    // Focusing the start cell may have counted, so the count starts again here.
    asked = 0;
    EXPECT_FALSE(grid->MoveToNextCell());
    EXPECT_FALSE(grid->MoveToPriorCell());
    QTest::keyClick(grid.get(), Qt::Key_Return);
    QTest::keyClicks(grid.get(), QStringLiteral("7"));
    EXPECT_EQ(Current(), (TGridCoord{2, 2}));
    // The handler is asked about a cell found open; with none found there is nothing to ask.
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 2), QString());
    // The typed 7 is dropped, so it must not mark the grid as changed.
    EXPECT_FALSE(grid->Modificato);
}

// A key on a locked cell acts as a move and its character is lost. From {1, 1} the move passes the
// locked {2, 1} and lands on {3, 1}, which stays empty and without an editor.
TEST_F(EntryGridTest, KeyOnALockedCellMovesOnWithoutTyping)
{
    ASSERT_TRUE(grid->FocusCell(1, 1));
    Lock(1, 1);
    Lock(2, 1);
    QTest::keyClicks(grid.get(), QStringLiteral("7"));
    // ScorrOrizz is not set in this test, so this also shows that the grid moves along the row by
    // default.
    EXPECT_EQ(Current(), (TGridCoord{3, 1}));
    EXPECT_EQ(grid->Cells(1, 1), QString());
    EXPECT_EQ(grid->Cells(3, 1), QString());
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(grid->Modificato);
    // F2 opens no editor on a locked cell either.
    grid->OnSelectCell = nullptr;
    Lock(3, 1);
    grid->Objects<TRecVot>(3, 1)->Locked = false;
    Lock(1, 2);
    // Skipping applies to moves. A locked cell can still be focused directly, which is how F2 gets
    // tried on it.
    ASSERT_TRUE(grid->FocusCell(1, 2));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    EXPECT_FALSE(grid->EditorMode());
}

// Follows one edit through a refused Enter and then an accepted one. The typed text is in the cell
// in both cases; the handler decides about the move, not about the text.
TEST_F(EntryGridTest, EnterWhileEditingFollowsTheHandler)
{
    ASSERT_TRUE(grid->FocusCell(1, 1));
    // The first key goes to the grid, which opens the editor with that character in it. Later keys
    // must be sent to the editor.
    QTest::keyClicks(grid.get(), QStringLiteral("6"));
    ASSERT_TRUE(grid->EditorMode());
    // The change is marked as soon as the key is typed, before Enter confirms it.
    EXPECT_TRUE(grid->Modificato);
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("+"));
    allow = false;
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    // Refused: same cell, still editing the same text, nothing scrolled.
    EXPECT_EQ(Current(), (TGridCoord{1, 1}));
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("6+"));
    // The text reaches the cell even though the selection may not leave it, so a handler that
    // refuses can look at what was entered.
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("6+"));
    allow = true;
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(Current(), (TGridCoord{2, 1}));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("6+"));
    // The editor follows onto the next cell, as Enter always did in these grids.
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->text(), QString());
}

// A refused cell keeps the selection and, while it is edited, its editor: the editor carries the cell's red frame,
// and the next key replaces the refused value. Opened later by a key on the refused cell, the editor is framed too;
// once the selection moves on, no editor is.
TEST_F(EntryGridTest, ARefusedCellIsMarkedUnderItsEditorAndTheNextKeyReplacesIt)
{
    // Replaces the fixture's handler, so asked is not counted here. The refusal is shown on the
    // cell being left, taken from Col and Row, and not on the target whose coordinates the handler
    // receives.
    grid->OnSelectCell = [this](QObject*, int, int, bool& can) {
        can = allow;
        if (!allow)
            grid->ShowRefusal(grid->Col(), grid->Row(), QStringLiteral(" no"));
    };
    // Red pixels of the cell as the grid shows it, its editor included.
    auto red = [&](int c, int r) {
        // Grabbing the viewport renders its child widgets too, so the picture includes an open
        // editor lying over the cell.
        const QImage img = grid->viewport()->grab().toImage();
        int count = 0;
        const QRect rect = grid->CellRect(c, r);
        // In Qt right() and bottom() are the last pixels inside the rectangle, hence the inclusive
        // bounds.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += QColor(img.pixel(x, y)) == QColor(Qt::red);
        return count;
    };
    // Red in the middle of each of the cell's four sides.
    auto framed = [&](int c, int r) {
        const QImage img = grid->viewport()->grab().toImage();
        const QRect rect = grid->CellRect(c, r);
        const QPoint m = rect.center();
        // One pixel inside each side, at its middle, so a frame hidden by the editor on a single
        // side is noticed.
        for (const QPoint p : {QPoint(rect.left() + 1, m.y()), QPoint(rect.right() - 1, m.y()),
                               QPoint(m.x(), rect.top() + 1), QPoint(m.x(), rect.bottom() - 1)})
            if (QColor(img.pixel(p)) != QColor(Qt::red))
                return false;
        return true;
    };
    // The two ways a refused cell and its editor can meet: the editor is already there, or a key
    // opens it afterwards.
    const struct {
        const char* how;
        bool editing;  // the editor is open when the cell is refused
    } cases[] = {{"refused while edited", true}, {"edited after the refusal", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        allow = true;
        ASSERT_TRUE(grid->FocusCell(1, 1));
        QTest::keyClicks(grid.get(), QStringLiteral("1"));
        // The editor is open after the first key, so the second goes to it and the text becomes
        // 11.
        QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("1"));
        if (!c.editing)
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
        ASSERT_EQ(grid->EditorMode(), c.editing);
        // Both cases go on from the same cell text, whatever closing the editor with Escape did to
        // it.
        grid->SetCells(1, 1, QStringLiteral("11"));
        // The starting picture has no red at all, so red found later comes from the refusal.
        EXPECT_EQ(red(1, 1), 0);
        allow = false;
        // The move asks the handler, which marks the cell and says no; the mark has to outlast the
        // call.
        EXPECT_FALSE(grid->MoveToNextCell());
        ASSERT_TRUE(grid->Refusing());
        if (c.editing) {
            EXPECT_TRUE(framed(1, 1)) << "the frame's four sides show over the editor";
            // Typed after a refusal, the 8 must take the place of 11. Were it added to the old
            // text, the editor would hold 118.
            QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("8"));
        } else {
            EXPECT_TRUE(framed(1, 1));
            QTest::keyClicks(grid.get(), QStringLiteral("8"));  // the key opens the editor
        }
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("8"));
        EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("8"));
        EXPECT_TRUE(framed(1, 1)) << "marked until the selection moves";
        allow = true;
        // The accepted move ends the refusal, and the editor goes along to {2, 1}. The frame must
        // not travel with it.
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
        EXPECT_EQ(Current(), (TGridCoord{2, 1}));
        EXPECT_FALSE(grid->Refusing());
        ASSERT_TRUE(grid->EditorMode());
        EXPECT_EQ(red(2, 1), 0) << "the next cell's editor carries no frame";
        EXPECT_EQ(red(1, 1), 0);
        // Closes the editor that followed the move, so that the next case types into the grid
        // again.
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
    }
}

// Checks colours by sampling pixels of the painted grid. Text is removed and the selection kept
// away where it could cover a sampled pixel.
TEST_F(EntryGridTest, PaintsLockedInsufficientAndHighlight)
{
    TQzFont font;
    font.Font = grid->font();
    font.Color = 0x00006600;  // dark green, told apart from black text
    grid->SetGridFont(font);
    // A TColor holds blue, green and red from its high byte to its low one. Green is the middle
    // byte, so 0x00006600 and QColor(0, 0x66, 0) are the same colour.
    const QColor fontColour(0, 0x66, 0);
    grid->SetEvInsuff(true);
    grid->SetObjects(1, 1, Vot(QStringLiteral("4"), false));        // insufficient: red
    grid->SetObjects(2, 1, Vot(QStringLiteral("  "), false));       // insufficient but blank: not red
    grid->SetObjects(3, 1, Vot(QStringLiteral("4"), false, true));  // locked wins over red
    grid->SetObjects(1, 2, Vot(QStringLiteral("7"), true));         // sufficient
    // This empties the shown texts, not the records. {1, 1} still comes out red and {2, 1} white,
    // so the colour is decided by the record's own text and flag.
    for (int c = 1; c < 4; ++c)
        for (int r = 1; r < 4; ++r)
            grid->SetCells(c, r, QString());  // no text over the sampled pixels
    // Current cell elsewhere, so that the sampled cells are painted as plain cells.
    ASSERT_TRUE(grid->FocusCell(3, 3));
    // Takes a new picture on each call, so it shows the settings in force at that moment. The
    // point lies 8 pixels right of the cell's centre.
    auto sample = [&](int c, int r) {
        const QImage img = grid->viewport()->grab().toImage();
        return QColor(img.pixel(grid->CellRect(c, r).center() + QPoint(8, 0)));
    };
    EXPECT_EQ(sample(1, 1), QColor(Qt::red));
    EXPECT_EQ(sample(2, 1), QColor(Qt::white));
    EXPECT_EQ(sample(3, 1), fontColour);
    EXPECT_EQ(sample(1, 2), QColor(Qt::white));
    grid->SetEvInsuff(false);
    // Switching the emphasis off removes the red, while the fill of the locked cell below does not
    // depend on it.
    EXPECT_EQ(sample(1, 1), QColor(Qt::white));
    EXPECT_EQ(sample(3, 1), fontColour);

    // Row and column of the current cell framed in blue; other cells not.
    grid->SetEvRowCol(true);
    ASSERT_TRUE(grid->FocusCell(2, 2));
    // Taken once, after the selection has moved; the edge checks all read this one picture.
    const QImage img = grid->viewport()->grab().toImage();
    // Looks at the topmost pixel row of the cell, 4 pixels in from the left, where the frame's
    // upper line runs.
    auto edge = [&](int c, int r) { return QColor(img.pixel(grid->CellRect(c, r).topLeft() + QPoint(4, 0))); };
    EXPECT_EQ(edge(2, 1), QColor(Qt::blue));
    EXPECT_EQ(edge(1, 2), QColor(Qt::blue));
    EXPECT_EQ(edge(3, 2), QColor(Qt::blue));
    // {1, 3} and {3, 3} share neither column 2 nor row 2 with the current cell.
    EXPECT_NE(edge(1, 3), QColor(Qt::blue));
    EXPECT_NE(edge(3, 3), QColor(Qt::blue));

    // The owner's painting comes last, over the locked fill.
    grid->OnDrawCell = [&](QObject*, int c, int r, const QRect& rect, TGridDrawState) {
        // The fill leaves 6 pixels free on each side. In a column 40 wide the sampled point, 8
        // right of the centre, still falls inside it.
        if (c == 3 && r == 1)
            grid->Canvas()->fillRect(rect.adjusted(6, 6, -6, -6), Qt::magenta);
    };
    EXPECT_EQ(sample(3, 1), QColor(Qt::magenta));

    // Notes: locked in the class window from the cell itself, elsewhere from column 1 of the row.
    grid->OnDrawCell = nullptr;
    // The blue frame is switched off again, so that the note cells show their fill alone.
    grid->SetEvRowCol(false);
    grid->SetTipoDati(5);
    auto note = std::make_shared<TRecNot>();
    InitRecNot(*note, true);
    grid->SetObjects(1, 3, note);
    // An unlocked note beside the locked one in column 1: the two windows must judge this cell
    // differently.
    grid->SetObjects(2, 3, std::make_shared<TRecNot>());
    grid->SetTipoCar(0);
    EXPECT_EQ(sample(1, 3), fontColour);
    EXPECT_NE(sample(2, 3), fontColour);
    // In this window the lock is read from column 1 of the row, so the unlocked note in {2, 3} is
    // filled because {1, 3} is locked.
    grid->SetTipoCar(2);
    EXPECT_EQ(sample(2, 3), fontColour);
}

// A locked cell is filled with the font colour, which hides the selection: the selected locked cell gets a frame
// in a colour that stands out from the fill, so that a teacher sees where a key or "Assegna" acts.
TEST_F(EntryGridTest, ASelectedLockedCellIsFramedVisibly)
{
    // The fill equals the font colour, and the frame has to contrast with it. 0x0000FFFF has full
    // green and red and no blue, which is yellow, so its frame must be dark.
    const struct {
        const char* name;
        TColor font;
        QColor fill, frame;
    } cases[] = {
        {"black font", 0x00000000, QColor(Qt::black), QColor(Qt::white)},
        {"yellow font", 0x0000FFFF, QColor(Qt::yellow), QColor(Qt::black)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQzFont font;
        font.Font = grid->font();
        font.Color = c.font;
        grid->SetGridFont(font);
        Lock(2, 2);
        grid->SetCells(2, 2, QString());
        auto pixel = [&](QPoint offset) {
            const QImage img = grid->viewport()->grab().toImage();
            const QRect rect = grid->CellRect(2, 2);
            return QColor(img.pixel(rect.topLeft() + offset));
        };
        const QRect rect = grid->CellRect(2, 2);
        // One point just inside the left side, where a frame shows, and one in the middle, where
        // the fill must remain.
        const QPoint edge(1, rect.height() / 2), middle(rect.width() / 2, rect.height() / 2);
        // The case before leaves {2, 2} selected, so the selection goes elsewhere first to see the
        // cell without its frame.
        ASSERT_TRUE(grid->FocusCell(1, 1));
        EXPECT_EQ(pixel(edge), c.fill) << "not selected: no frame";
        ASSERT_TRUE(grid->FocusCell(2, 2));
        EXPECT_EQ(pixel(edge), c.frame);
        EXPECT_EQ(pixel(QPoint(rect.width() - 2, rect.height() / 2)), c.frame);
        EXPECT_EQ(pixel(middle), c.fill) << "the fill still says the cell is locked";
    }
}

// For each kind, fills one column and checks the line written when the cell is focused. Headers
// sit in rows 0 and 1, so the data cell looked at is {1, 2}.
TEST_F(EntryGridTest, HelpLinePerKind)
{
    // The expected dates are written as day/month/year, so the format is fixed here; SetUp resets
    // it before the next test.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    FormatSettings().DateSeparator = u'/';
    auto subject = Mat(QStringLiteral("ITA"), QStringLiteral("Ital."), QStringLiteral("Italiano"));
    auto component = Cmp(QStringLiteral("S"), QStringLiteral("Scritto"), QStringLiteral("Decimi"));
    // Days counted from 30 December 1899: 1 January 2026 is day 46023, and 15 June comes 165 days
    // later.
    const double june15 = 46188;  // 15/06/2026
    struct Case {
        const char* name;
        int window, kind;
        std::function<void(TqurStringGrid&)> fill;
        QString expected;
    };
    // Puts the subject in header row 0 and, if wanted, its component in row 1 of the same column,
    // where the help line looks for them.
    auto headers = [&](TqurStringGrid& g, bool withComponent) {
        g.SetObjects(1, 0, subject);
        if (withComponent)
            g.SetObjects(1, 1, component);
    };
    // An empty expected text means that the line is cleared, not that it is left alone.
    const Case cases[] = {
        {"grade with a level", 2, 0,
         [&](TqurStringGrid& g) {
             headers(g, true);
             g.SetObjects(1, 2, Vot(QStringLiteral("7"), true, false, 5, QStringLiteral("Sette")));
         },
         QStringLiteral(" Materia: Italiano - Componente: Scritto - Scala: Decimi - Voto : Sette")},
        {"grade without a level", 2, 1,
         [&](TqurStringGrid& g) {
             headers(g, true);
             // The empty text gives level id 0, so the part about the grade is left off while
             // subject, component and scale stay.
             g.SetObjects(1, 2, Vot(QString()));
         },
         QStringLiteral(" Materia: Italiano - Componente: Scritto - Scala: Decimi")},
        {"grade without a component", 2, 0,
         [&](TqurStringGrid& g) {
             // A grade needs both headers: without the component nothing is shown, not even the
             // subject.
             headers(g, false);
             g.SetObjects(1, 2, Vot(QStringLiteral("7")));
         },
         QString()},
        {"absences", 0, 3,
         [&](TqurStringGrid& g) {
             headers(g, false);
             g.SetObjects(1, 2, Vot(QStringLiteral("3")));
         },
         QStringLiteral(" Materia: Italiano")},
        {"grade without its record", 0, 4, [&](TqurStringGrid& g) { headers(g, false); }, QString()},
        {"note in the class window", 0, 5,
         [&](TqurStringGrid& g) {
             headers(g, false);
             auto n = std::make_shared<TRecNot>();
             n->dNotData = june15;
             n->iAnaId = 9;
             n->sDocNome = QStringLiteral("Rossi Mario");
             g.SetObjects(1, 2, n);
         },
         QStringLiteral(" Materia: Italiano Data: 15/06/2026 Docente: Rossi Mario")},
        {"note under a plain title (subject window)", 2, 5,
         [&](TqurStringGrid& g) {
             // The heading is plain text without a subject record, so there is no subject to name
             // and the line stays empty.
             g.SetCells(1, 0, QStringLiteral("Note"));
             g.SetObjects(1, 2, std::make_shared<TRecNot>());
         },
         QString()},
        {"debt", 0, 7,
         [&](TqurStringGrid& g) {
             headers(g, false);
             auto d = std::make_shared<TRecDeb>();
             InitRecDeb(*d, false);
             d->sDtdLDesc = QStringLiteral("Carenza");
             d->dDebAttr = june15;
             d->sDocVer = QStringLiteral("Bianchi");
             g.SetObjects(1, 2, d);
         },
         QStringLiteral(" Materia: Italiano Tipo: Carenza Data attr: 15/06/2026 Doc ver: Bianchi")},
        {"credit with a band", 1, 6,
         [&](TqurStringGrid& g) {
             auto cr = std::make_shared<TRecCre>();
             cr->iBndId = 3;
             cr->sBndDesc = QStringLiteral("B3");
             cr->sBndMed = QStringLiteral("7-8");
             cr->sBndCre = QStringLiteral("5-6");
             // 7.125 lies exactly between two values with two decimals and goes to the even one,
             // 7,12.
             cr->fCreMediaVoti = 7.125;
             g.SetObjects(1, 2, cr);
         },
         QStringLiteral(" Banda credito: B3  Media voti compresa tra: 7-8  Credito minimo-massimo: 5-6  Media dei "
                        "voti: 7,12")},
        {"credit without a band", 1, 6, [&](TqurStringGrid& g) { g.SetObjects(1, 2, std::make_shared<TRecCre>()); },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shape leaves the headers alone, so the header records of the case before must go here.
        // Otherwise the case without a component would find the old one.
        grid->ClearCells();
        Shape(3, 4, 2, 1);
        // Takes away the blank grades Shape has just put in, so a case that fills no record really
        // has none.
        for (int r = 2; r < 4; ++r)
            grid->ClearObject(1, r);
        grid->SetTipoCar(c.window);
        grid->SetTipoDati(c.kind);
        c.fill(*grid);
        // A known text beforehand tells a line that was cleared from one that was not written.
        help->setText(QStringLiteral("old"));
        ASSERT_TRUE(grid->FocusCell(1, 2));
        EXPECT_EQ(help->text(), c.expected);
    }
    // Help stays with the current cell when a move is refused; other kinds leave it as it is.
    grid->SetTipoCar(2);
    grid->SetTipoDati(0);
    help->setText(QStringLiteral("current"));
    allow = false;
    EXPECT_FALSE(grid->FocusCell(2, 3));
    EXPECT_EQ(help->text(), QStringLiteral("current"));
    allow = true;
    // This kind writes no help: the selection moves, yet the text from before stays.
    grid->SetTipoDati(8);
    ASSERT_TRUE(grid->FocusCell(1, 3));
    EXPECT_EQ(help->text(), QStringLiteral("current"));
}

// Checks which header cell gets a caption for each window and kind, and in which form, then how
// the width setters reach the columns.
TEST_F(EntryGridTest, HeaderCaptionsAndWidthsByKind)
{
    auto subject = Mat(QStringLiteral("ITA"), QStringLiteral("Ital."), QStringLiteral("Italiano"));
    auto component = Cmp(QStringLiteral("S"), QStringLiteral("Scritto"), QStringLiteral("Decimi"));
    struct Case {
        // The form picks the subject's text: 0 gives ITA, 1 gives Ital. and 2 gives Italiano.
        int window, kind, form;
        TGridCoord subjectCell;  // where the subject header sits
        QString expected;        // caption after SetDescrRow1; empty: unchanged
    };
    // The subject's place depends on the window: {1, 0} at the top in windows 0 and 2, {0, 2} in
    // the first column in window 1. Kind 5 changes the caption in window 0 but not in window 2.
    const Case row1[] = {
        {0, 0, 0, {1, 0}, QStringLiteral("ITA")}, {0, 0, 1, {1, 0}, QStringLiteral("Ital.")},
        {2, 0, 2, {1, 0}, QStringLiteral("Italiano")}, {1, 0, 2, {0, 2}, QStringLiteral("Italiano")},
        {3, 30, 1, {1, 2}, QStringLiteral("Ital.")}, {0, 6, 2, {1, 0}, QString()}, {0, 8, 2, {1, 0}, QString()},
        {2, 5, 2, {1, 0}, QString()}, {2, 7, 2, {1, 0}, QString()}, {0, 5, 2, {1, 0}, QStringLiteral("Italiano")},
    };
    for (const Case& c : row1) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << " kind " << c.kind << " form " << c.form);
        grid->ClearCells();
        Shape(3, 4, 2, 1);
        grid->SetTipoCar(c.window);
        grid->SetTipoDati(c.kind);
        grid->SetObjects(c.subjectCell.X, c.subjectCell.Y, subject);
        // A marker text, so that a caption left alone differs from one that was emptied.
        grid->SetCells(c.subjectCell.X, c.subjectCell.Y, QStringLiteral("was"));
        grid->SetDescrRow1(c.form);
        EXPECT_EQ(grid->Cells(c.subjectCell.X, c.subjectCell.Y), c.expected.isEmpty() ? QStringLiteral("was")
                                                                                        : c.expected);
    }
    // The same case type serves for components; subjectCell then holds the component. Form 0 gives
    // its code S and form 1 its description Scritto.
    const Case row2[] = {
        {0, 0, 1, {1, 1}, QStringLiteral("Scritto")}, {2, 2, 0, {1, 1}, QStringLiteral("S")},
        {1, 1, 1, {1, 0}, QStringLiteral("Scritto")}, {0, 3, 1, {1, 1}, QString()}, {3, 30, 1, {1, 0}, QString()},
    };
    for (const Case& c : row2) {
        SCOPED_TRACE(testing::Message() << "component: window " << c.window << " kind " << c.kind);
        grid->ClearCells();
        Shape(3, 4, 2, 1);
        grid->SetTipoCar(c.window);
        grid->SetTipoDati(c.kind);
        grid->SetObjects(c.subjectCell.X, c.subjectCell.Y, component);
        grid->SetCells(c.subjectCell.X, c.subjectCell.Y, QStringLiteral("was"));
        grid->SetDescrRow2(c.form);
        EXPECT_EQ(grid->Cells(c.subjectCell.X, c.subjectCell.Y), c.expected.isEmpty() ? QStringLiteral("was")
                                                                                        : c.expected);
    }
    // Column widths: every column but the first; a judgement grid keeps its own.
    grid->SetTipoDati(0);
    grid->SetnNomeDim(150);
    grid->SetnColDim(33);
    EXPECT_EQ(grid->ColWidths(0), 150);
    EXPECT_EQ(grid->ColWidths(1), 33);
    EXPECT_EQ(grid->ColWidths(2), 33);
    grid->SetTipoDati(8);
    grid->SetnColDim(70);
    EXPECT_EQ(grid->ColWidths(1), 33);
    EXPECT_EQ(grid->nColDim(), 33);
    // Unlike the column width just above, the row height is taken over for this kind too, header
    // rows included.
    grid->SetnRowDim(25);
    EXPECT_EQ(grid->RowHeights(0), 25);
    EXPECT_EQ(grid->RowHeights(3), 25);
}

// 6.125 and 6.375 are exact in binary, so both are true ties: 612.5 goes down to the even 612 and
// 637.5 up to 638. Closing zeros are dropped, which turns 5.999 into 6 and not 6,00.
TEST(RoundTo2, HalvesToEvenAndGeneralFormat)
{
    ResetFormatSettings();
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {6.5, "6,5"}, {7.0, "7"}, {22.0 / 3.0, "7,33"}, {6.125, "6,12"}, {6.375, "6,38"}, {0.0, "0"},
        {5.999, "6"}, {-1.005, "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRounded2(c.value), QString::fromUtf8(c.text)) << c.value;
}

}  // namespace

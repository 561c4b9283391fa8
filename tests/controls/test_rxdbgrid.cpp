// The data-aware grid over a five-pupil data set: the grid and the data set's cursor move together, typing edits,
// leaving the row posts, Escape cancels; Shift extends the selection from its anchor; title buttons carry sort
// markers; deletion asks through the message-box seam; binary fields show a picture; the column layout is stored
// and read back.
#include "controls/DBUtils.h"
#include "controls/Placemnt.h"
#include "controls/RXDBCtrl.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include "platform/IniFile.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct Pupil {
    int id;
    const char* surname;
    const char* name;
};
const Pupil kPupils[] = {
    {1, "Bianchi", "Anna"}, {2, "Colombo", "Luca"}, {3, "Esposito", "Sara"}, {4, "Ferrari", "Marco"},
    {5, "Romano", "Giulia"},
};

class RxDBGridTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dataSet.setObjectName(QStringLiteral("cdsAlunni"));
        dataSet.FieldDefs().Add(QStringLiteral("iAluId"), ftInteger);
        dataSet.FieldDefs().Add(QStringLiteral("sCognome"), ftString, 30);
        dataSet.FieldDefs().Add(QStringLiteral("sNome"), ftString, 20);
        dataSet.FieldDefs().Add(QStringLiteral("gFoto"), ftGraphic);
        dataSet.CreateDataSet();
        for (const Pupil& p : kPupils) {
            dataSet.Append();
            dataSet.FieldByName(QStringLiteral("iAluId"))->SetAsInteger(p.id);
            dataSet.FieldByName(QStringLiteral("sCognome"))->SetAsString(QString::fromLatin1(p.surname));
            dataSet.FieldByName(QStringLiteral("sNome"))->SetAsString(QString::fromLatin1(p.name));
            dataSet.Post();
        }
        dataSet.First();
        source.SetDataSet(&dataSet);
        form.resize(760, 240);
        grid = new TRxDBGrid(&form);
        grid->setObjectName(QStringLiteral("grAlunni"));
        grid->setGeometry(0, 0, 760, 240);
        grid->SetDataSource(&source);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        grid->setFocus();
    }

    void TearDown() override
    {
        delete grid;
        grid = nullptr;
        ControlsTest::TearDown();
    }

    TField* Field(const char* name) { return dataSet.FieldByName(QString::fromLatin1(name)); }
    QString Surname() { return Field("sCognome")->AsString(); }
    int Column(const char* fieldName)
    {
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns().Items(i)->FieldName() == QString::fromLatin1(fieldName))
                return i;
        return -1;
    }
    // The widget under the keyboard: the in-place editor while it is open, else the grid.
    QWidget* KeyTarget() { return grid->InplaceEditor() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid; }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(KeyTarget(), key, mods); }
    QPoint CellCenter(int dataCol, int dataRow)
    {
        return grid->visualRect(grid->model()->index(dataRow, dataCol)).center();
    }
    QPoint TitleCenter(int dataCol)
    {
        QHeaderView* h = grid->horizontalHeader();
        return QPoint(h->sectionViewportPosition(dataCol) + h->sectionSize(dataCol) / 2, h->height() / 2);
    }
    QList<int> SelectedIds()
    {
        QList<int> ids;
        for (int i = 0; i < grid->SelectedRows().Count(); ++i) {
            const TBookmark b = grid->SelectedRows().Items(i);
            for (int rec = 1; rec <= dataSet.RecordCount(); ++rec) {
                if (dataSet.BookmarkAt(rec) == b) {
                    TRecordPeek at(dataSet, rec);
                    ids.append(Field("iAluId")->AsInteger());
                }
            }
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    TDataSet dataSet;
    TDataSource source;
    QWidget form;
    TRxDBGrid* grid = nullptr;
};

// ---- construction and options

TEST_F(RxDBGridTest, DefaultsAndMultiSelectOption)
{
    TRxDBGrid fresh;
    EXPECT_EQ(static_cast<int>(fresh.Options()), 3197);
    EXPECT_FALSE(fresh.Options() & dgTabs);
    EXPECT_TRUE(fresh.ShowGlyphs());
    EXPECT_TRUE(fresh.DefaultDrawing());
    EXPECT_TRUE(fresh.ClearSelection);
    EXPECT_FALSE(fresh.TitleButtons());
    EXPECT_FALSE(fresh.MultiSelect());
    EXPECT_EQ(fresh.FixedCols(), 0);

    // dgMultiSelect stands for MultiSelect both ways; switching it off empties the selection.
    grid->SetOptions(grid->Options() | dgMultiSelect);
    EXPECT_TRUE(grid->MultiSelect());
    EXPECT_TRUE(grid->Options() & dgMultiSelect);
    grid->SelectedRows().SetCurrentRowSelected(true);
    EXPECT_EQ(grid->SelectedRows().Count(), 1);
    grid->SetOptions(grid->Options() & ~TDBGridOptions(dgMultiSelect));
    EXPECT_FALSE(grid->MultiSelect());
    EXPECT_EQ(grid->SelectedRows().Count(), 0);

    // Default columns: one per visible field, titled by the field's label.
    ASSERT_EQ(grid->Columns().Count(), 4);
    EXPECT_EQ(grid->Columns().State(), csDefault);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("sCognome"));
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->ColCount(), 5);  // with the indicator
}

// ---- cursor in step both ways

TEST_F(RxDBGridTest, DataSetMovesTheGrid)
{
    EXPECT_EQ(grid->CurrentDataRow(), 0);
    EXPECT_EQ(grid->Row(), 1);  // below the title row
    dataSet.MoveBy(2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    dataSet.Last();
    EXPECT_EQ(grid->currentIndex().row(), 4);
    dataSet.Locate(QStringLiteral("iAluId"), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // A filter changes the rows; the grid follows without losing the current record.
    dataSet.SetFilter(QStringLiteral("iAluId > 1"));
    dataSet.SetFiltered(true);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(Field("iAluId")->AsInteger(), grid->model()->data(grid->currentIndex().siblingAtColumn(0)).toInt());
}

// A run of moves of the data set (a loop over the records) shows at the next turn of the event loop: the current
// index follows each move at once, the view scrolls once; reading the top row shows a waiting move first.
TEST_F(RxDBGridTest, ARunOfMovesScrollsOnceWhenTheLoopTurns)
{
    for (int id = 6; id <= 200; ++id) {
        dataSet.Append();
        Field("iAluId")->SetAsInteger(id);
        Field("sCognome")->SetAsString(QStringLiteral("Cognome %1").arg(id));
        dataSet.Post();
    }
    dataSet.First();
    grid->setGeometry(0, 0, 760, 120);
    QCoreApplication::processEvents();
    int scrolls = 0;
    grid->OnTopLeftChanged = [&](QObject*) { ++scrolls; };
    auto shown = [&] { return grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())); };

    for (int i = 0; i < 150; ++i)
        dataSet.Next();
    EXPECT_EQ(grid->currentIndex().row(), 150);
    EXPECT_EQ(scrolls, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(shown());

    for (int i = 0; i < 100; ++i)
        dataSet.Prior();
    EXPECT_EQ(grid->currentIndex().row(), 50);
    const int top = grid->TopRow() - grid->TitleRows();
    EXPECT_EQ(scrolls, 2);
    EXPECT_LE(top, 50);
    EXPECT_TRUE(shown());
    QCoreApplication::processEvents();
    EXPECT_EQ(scrolls, 2);
    // The rows repainted show the new current row highlighted.
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect current = grid->visualRect(grid->currentIndex());
    EXPECT_NE(shot.pixelColor(current.left() + 2, current.center().y()), QColor(Qt::white));
}

TEST_F(RxDBGridTest, GridMovesTheDataSet)
{
    Key(Qt::Key_Down);
    EXPECT_EQ(dataSet.RecNo(), 2);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_EQ(dataSet.RecNo(), 2);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(dataSet.RecNo(), 5);
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(dataSet.RecNo(), 1);

    // A click on a cell moves the record and the column; one on the indicator moves the record only.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(2, 3));
    EXPECT_EQ(dataSet.RecNo(), 4);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_EQ(grid->SelectedField()->FieldName(), QStringLiteral("sNome"));
    QHeaderView* indicator = grid->verticalHeader();
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                      QPoint(indicator->width() / 2, indicator->sectionViewportPosition(1) + 3));
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    // Right and Left change the column only.
    Key(Qt::Key_Left);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_EQ(dataSet.RecNo(), 2);
}

TEST_F(RxDBGridTest, ChangingTheSelectedColumnTellsColExitAndColEnter)
{
    QStringList seen;
    grid->OnColExit = [&](QObject*) { seen.append(QStringLiteral("exit")); };
    grid->OnColEnter = [&](QObject*) { seen.append(QStringLiteral("enter %1").arg(grid->SelectedIndex())); };
    grid->SetSelectedIndex(0);
    seen.clear();
    grid->SetSelectedIndex(2);
    EXPECT_EQ(seen, (QStringList{"exit", "enter 2"}));
    EXPECT_EQ(grid->SelectedIndex(), 2);
    seen.clear();
    grid->SetSelectedIndex(2);  // no change, nothing told
    Key(Qt::Key_Left);          // the keyboard's way tells the same
    EXPECT_EQ(seen, (QStringList{"exit", "enter 1"}));
    EXPECT_EQ(dataSet.RecNo(), 1);
}

// ---- editing

TEST_F(RxDBGridTest, TypingEditsAndLeavingTheRowPosts)
{
    grid->SetSelectedIndex(1);
    QTest::keyClicks(grid, QStringLiteral("Neri"));
    EXPECT_EQ(dataSet.State(), dsEdit);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("Neri"));
    EXPECT_EQ(Surname(), QStringLiteral("Bianchi"));  // the text reaches the field when the row is left

    Key(Qt::Key_Down);
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(dataSet.RecNo(), 2);
    dataSet.First();
    EXPECT_EQ(Surname(), QStringLiteral("Neri"));

    // A click on another row posts too.
    QTest::keyClicks(grid, QStringLiteral("Verdi"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(1, 2));
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(dataSet.RecNo(), 3);
    dataSet.First();
    EXPECT_EQ(Surname(), QStringLiteral("Verdi"));
}

// Every character typed reaches OnKeyPress once, before and while the editor is open; the handler may change it or
// drop it.
TEST_F(RxDBGridTest, KeyPressSeesEachCharacterOnce)
{
    grid->SetSelectedIndex(1);
    QString seen;
    grid->OnKeyPress = [&](QObject*, QChar& key) {
        seen += key;
        if (key == u'x')
            key = QChar();
        else
            key = key.toUpper();
    };
    QTest::keyClicks(grid, QStringLiteral("x"));
    EXPECT_EQ(grid->InplaceEditor(), nullptr);  // dropped: no edit starts
    EXPECT_EQ(dataSet.State(), dsBrowse);
    QTest::keyClicks(KeyTarget(), QStringLiteral("n"));
    QTest::keyClicks(KeyTarget(), QStringLiteral("exri"));
    EXPECT_EQ(seen, QStringLiteral("xnexri"));
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("NERI"));
}

TEST_F(RxDBGridTest, EscapeCancels)
{
    grid->SetSelectedIndex(1);
    QTest::keyClicks(grid, QStringLiteral("Neri"));
    ASSERT_EQ(dataSet.State(), dsEdit);
    Key(Qt::Key_Escape);
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Surname(), QStringLiteral("Bianchi"));

    // Enter writes the text into the field and closes the editor; Escape then throws the record's change away.
    QTest::keyClicks(grid, QStringLiteral("Neri"));
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(dataSet.State(), dsEdit);
    EXPECT_EQ(Surname(), QStringLiteral("Neri"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(Surname(), QStringLiteral("Bianchi"));
}

TEST_F(RxDBGridTest, DownOnTheLastRecordAppendsUnlessReadOnly)
{
    dataSet.Last();
    Key(Qt::Key_Down);
    EXPECT_EQ(dataSet.State(), dsInsert);
    EXPECT_EQ(grid->model()->rowCount(), 6);
    EXPECT_EQ(grid->CurrentDataRow(), 5);
    // Up on the untouched new record gives it up.
    Key(Qt::Key_Up);
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(dataSet.RecordCount(), 5);
    EXPECT_EQ(grid->model()->rowCount(), 5);

    grid->SetReadOnly(true);
    dataSet.Last();
    Key(Qt::Key_Down);
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(grid->model()->rowCount(), 5);
    // A read-only grid shows no editor either.
    grid->SetSelectedIndex(1);
    QTest::keyClicks(grid, QStringLiteral("X"));
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
}

TEST_F(RxDBGridTest, NewRecordTypedAndPosted)
{
    dataSet.Last();
    Key(Qt::Key_Down);
    ASSERT_EQ(dataSet.State(), dsInsert);
    grid->SetSelectedIndex(0);
    QTest::keyClicks(grid, QStringLiteral("6"));
    Key(Qt::Key_Tab);  // dgTabs is off: Tab leaves the column alone
    grid->SetSelectedIndex(1);
    QTest::keyClicks(grid, QStringLiteral("Ricci"));
    Key(Qt::Key_Up);
    EXPECT_EQ(dataSet.State(), dsBrowse);
    EXPECT_EQ(dataSet.RecordCount(), 6);
    dataSet.Last();
    EXPECT_EQ(Field("iAluId")->AsInteger(), 6);
    EXPECT_EQ(Surname(), QStringLiteral("Ricci"));
}

// ---- selection

TEST_F(RxDBGridTest, ShiftExtendsFromTheAnchorAndShrinksBack)
{
    grid->SetMultiSelect(true);
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIds(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(grid->SelectionAnchor(), dataSet.BookmarkAt(1));
    EXPECT_TRUE(grid->IsRowSelected(3));
    Key(Qt::Key_Up, Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIds(), (QList<int>{1, 2}));
    EXPECT_EQ(dataSet.RecNo(), 2);
    // Past the anchor upwards the selection grows on the other side.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIds(), (QList<int>{1}));
    // A move without Shift drops the selection.
    Key(Qt::Key_Down);
    EXPECT_TRUE(SelectedIds().isEmpty());
    EXPECT_FALSE(grid->Selecting());
}

TEST_F(RxDBGridTest, ShiftWithoutMultiSelectOnlyMoves)
{
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_EQ(grid->SelectedRows().Count(), 0);
}

// With Tab moving between columns, the selection goes when the cursor wraps past the last (or first) column.
TEST_F(RxDBGridTest, TabPastTheEndOfTheRowDropsTheSelection)
{
    grid->SetOptions(grid->Options() | dgTabs);
    grid->SetMultiSelect(true);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(SelectedIds(), (QList<int>{1, 2}));

    grid->SetSelectedIndex(1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_EQ(SelectedIds(), (QList<int>{1, 2}));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    EXPECT_EQ(SelectedIds(), (QList<int>{1, 2}));

    grid->SetSelectedIndex(grid->Columns().Count() - 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    EXPECT_EQ(dataSet.RecNo(), 3);
    EXPECT_TRUE(SelectedIds().isEmpty());

    // Backwards past the first column too; without ClearSelection the rows stay selected.
    grid->ClearSelection = false;
    grid->SelectedRows().SetCurrentRowSelected(true);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(SelectedIds(), (QList<int>{3}));
}

TEST_F(RxDBGridTest, ClicksSelectRows)
{
    grid->SetMultiSelect(true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(1, 1));
    EXPECT_EQ(SelectedIds(), (QList<int>{2}));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(1, 3));
    EXPECT_EQ(SelectedIds(), (QList<int>{2, 4}));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCenter(1, 1));
    EXPECT_EQ(SelectedIds(), (QList<int>{4}));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(1, 0));
    EXPECT_EQ(SelectedIds(), (QList<int>{1}));
    grid->ClearSelection = false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(1, 2));
    EXPECT_TRUE(SelectedIds().isEmpty());
    EXPECT_EQ(dataSet.RecNo(), 3);
}

// ---- deletion through the message-box seam

TEST_F(RxDBGridTest, CtrlDeleteAsksAndDeletes)
{
    grid->SetMultiSelect(true);
    TestSupport::MessageBoxRecorder boxes;

    // One selected row: "Delete record?"; No deletes nothing.
    grid->SelectedRows().SetCurrentRowSelected(true);
    boxes.Answer(MessageBoxes::mrNo);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Delete record?"));
    EXPECT_EQ(boxes.Last().buttons, (QList<int>{MessageBoxes::mrYes, MessageBoxes::mrNo}));
    EXPECT_EQ(dataSet.RecordCount(), 5);

    // Two: "Delete all selected records?"; Yes deletes both and empties the list.
    dataSet.MoveBy(2);
    grid->SelectedRows().SetCurrentRowSelected(true);
    boxes.Answer(MessageBoxes::mrYes);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Delete all selected records?"));
    EXPECT_EQ(dataSet.RecordCount(), 3);
    EXPECT_EQ(grid->SelectedRows().Count(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    dataSet.First();
    EXPECT_EQ(Surname(), QStringLiteral("Colombo"));

    // Nothing selected: the current record; without dgConfirmDelete nothing is asked.
    grid->SetOptions(grid->Options() & ~TDBGridOptions(dgConfirmDelete));
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(dataSet.RecordCount(), 2);
    dataSet.First();
    EXPECT_EQ(Surname(), QStringLiteral("Ferrari"));

    // A read-only grid deletes nothing.
    grid->SetReadOnly(true);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dataSet.RecordCount(), 2);
}

// ---- title buttons and sort markers

TEST_F(RxDBGridTest, TitleButtonsClickOnlyWhenReleasedOverThePressedTitle)
{
    grid->SetTitleButtons(true);
    QList<std::pair<int, QString>> clicks;
    grid->OnTitleBtnClick = [&](TRxDBGrid*, int aCol, TField* field) { clicks.append({aCol, field->FieldName()}); };
    QWidget* title = grid->horizontalHeader()->viewport();

    QTest::mousePress(title, Qt::LeftButton, {}, TitleCenter(1));
    EXPECT_TRUE(grid->Tracking());
    EXPECT_EQ(grid->PressedColumn(), 1);
    EXPECT_TRUE(grid->PressedLook());
    QTest::mouseMove(title, TitleCenter(2));
    EXPECT_FALSE(grid->PressedLook());
    QTest::mouseMove(title, TitleCenter(1));
    EXPECT_TRUE(grid->PressedLook());
    QTest::mouseRelease(title, Qt::LeftButton, {}, TitleCenter(1));
    EXPECT_FALSE(grid->Tracking());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0], std::make_pair(1, QStringLiteral("sCognome")));

    // Released over another title: no click.
    QTest::mousePress(title, Qt::LeftButton, {}, TitleCenter(1));
    QTest::mouseRelease(title, Qt::LeftButton, {}, TitleCenter(2));
    EXPECT_EQ(clicks.size(), 1);

    // A button refused by OnCheckButton does not track.
    grid->OnCheckButton = [](TRxDBGrid*, int aCol, TField*, bool& enabled) { enabled = aCol != 2; };
    QTest::mousePress(title, Qt::LeftButton, {}, TitleCenter(2));
    EXPECT_FALSE(grid->Tracking());
    QTest::mouseRelease(title, Qt::LeftButton, {}, TitleCenter(2));
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(RxDBGridTest, RightDragOnATitleMovesTheColumnWithoutClicking)
{
    grid->SetTitleButtons(true);
    int clicks = 0;
    grid->OnTitleBtnClick = [&](TRxDBGrid*, int, TField*) { ++clicks; };
    QWidget* title = grid->horizontalHeader()->viewport();
    QTest::mousePress(title, Qt::RightButton, {}, TitleCenter(0));
    EXPECT_FALSE(grid->Tracking());
    for (int x = TitleCenter(0).x(); x <= TitleCenter(2).x(); x += 8)
        QTest::mouseMove(title, QPoint(x, TitleCenter(0).y()));
    const QPoint target = TitleCenter(2) + QPoint(grid->horizontalHeader()->sectionSize(2) / 4, 0);
    QTest::mouseMove(title, target);
    QTest::mouseRelease(title, Qt::RightButton, {}, target);
    EXPECT_EQ(clicks, 0);
    // Default columns follow their fields: the field moved in the data set.
    EXPECT_EQ(Field("iAluId")->Index(), 2);
    EXPECT_EQ(grid->Columns().Items(2)->FieldName(), QStringLiteral("iAluId"));
}

TEST_F(RxDBGridTest, SortMarkersAreDrawnInTheTitles)
{
    grid->SetTitleButtons(true);
    grid->OnGetBtnParams = [](TRxDBGrid*, TField* field, TCellFont&, TColor& background, TSortMarker& marker, bool) {
        if (field->FieldName() == QStringLiteral("sCognome"))
            marker = sortMarkerDown;
        if (field->FieldName() == QStringLiteral("sNome")) {
            marker = sortMarkerUp;
            background = clYellow;
        }
    };
    QHeaderView* title = grid->horizontalHeader();
    const QImage image = title->viewport()->grab().toImage();
    auto markerRows = [&](int col) {
        // Rows of the marker's dark pixels near the right edge of the title.
        const int right = title->sectionViewportPosition(col) + title->sectionSize(col);
        QList<int> widths;
        for (int y = 0; y < image.height(); ++y) {
            int n = 0;
            for (int x = right - 16; x < right - 2; ++x)
                n += image.pixelColor(x, y) == QColor(64, 64, 64);
            if (n)
                widths.append(n);
        }
        return widths;
    };
    const QList<int> down = markerRows(1);
    const QList<int> up = markerRows(2);
    ASSERT_EQ(down.size(), 5);
    ASSERT_EQ(up.size(), 5);
    EXPECT_GT(down.first(), down.last());  // points down
    EXPECT_LT(up.first(), up.last());      // points up
    EXPECT_TRUE(markerRows(0).isEmpty());
    EXPECT_EQ(image.pixelColor(title->sectionViewportPosition(2) + 4, image.height() / 2 - 5),
              QColor(255, 255, 0));
}

// ---- pictures of binary fields

TEST_F(RxDBGridTest, BinaryFieldsShowTheirPicture)
{
    TField* photo = Field("gFoto");
    EXPECT_EQ(grid->FieldGlyphIndex(photo), TRxGridPicture::Pict);
    EXPECT_FALSE(grid->FieldGlyphIndex(Field("sNome")));
    grid->SetShowGlyphs(false);
    EXPECT_FALSE(grid->FieldGlyphIndex(photo));
    grid->SetShowGlyphs(true);

    // The picture stands centred in the cell, olive left out; a text column draws no such thing.
    const int col = Column("gFoto");
    const QRect cell = grid->visualRect(grid->model()->index(2, col));
    const QImage shot = grid->viewport()->grab().toImage();
    const QImage& picture = RxGridPictureImage(TRxGridPicture::Pict);
    const int x0 = cell.left() + (cell.width() - 1 - picture.width()) / 2;
    const int y0 = cell.top() + (cell.height() - 1 - picture.height()) / 2;
    int same = 0, opaque = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) == QColor(128, 128, 0))
                continue;
            ++opaque;
            same += shot.pixelColor(x0 + x, y0 + y) == picture.pixelColor(x, y);
        }
    EXPECT_GT(opaque, 100);
    EXPECT_EQ(same, opaque);

    // No editor on a field with a picture.
    grid->SetSelectedIndex(col);
    QTest::keyClicks(grid, QStringLiteral("x"));
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(dataSet.State(), dsBrowse);

    // The table of field types.
    struct Case {
        TFieldType type;
        std::optional<TRxGridPicture> picture;
    };
    const Case cases[] = {{ftBlob, TRxGridPicture::Blob}, {ftBytes, TRxGridPicture::Blob},
                          {ftMemo, TRxGridPicture::Memo}, {ftFmtMemo, TRxGridPicture::Memo},
                          {ftGraphic, TRxGridPicture::Pict}, {ftParadoxOle, TRxGridPicture::Ole},
                          {ftDataSet, TRxGridPicture::Data}, {ftString, std::nullopt}, {ftInteger, std::nullopt}};
    TDataSet kinds;
    for (size_t i = 0; i < std::size(cases); ++i)
        kinds.FieldDefs().Add(QStringLiteral("f%1").arg(i), cases[i].type, cases[i].type == ftString ? 10 : 0);
    kinds.CreateDataSet();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(grid->FieldGlyphIndex(kinds.Field(static_cast<int>(i))), cases[i].picture) << i;
    // A field with both text handlers is edited as text in an editable grid.
    TField* memo = kinds.Field(2);
    memo->OnGetText = [](TField*, QString& text, bool) { text = QStringLiteral("memo"); };
    memo->OnSetText = [](TField*, const QString&) {};
    EXPECT_FALSE(grid->FieldGlyphIndex(memo));
    grid->SetReadOnly(true);
    EXPECT_EQ(grid->FieldGlyphIndex(memo), TRxGridPicture::Memo);
}

// ---- frozen columns

TEST_F(RxDBGridTest, FrozenColumnsKeepTheCursorOut)
{
    grid->SetFixedCols(1);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->FirstDataColumn(), 2);
    EXPECT_FALSE(grid->TabStop(1));
    EXPECT_GE(grid->Col(), 2);
    Key(Qt::Key_End);
    EXPECT_EQ(grid->Col(), 4);
    Key(Qt::Key_Home);
    EXPECT_EQ(grid->Col(), 2);
    Key(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 2);
    Key(Qt::Key_Right);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(grid->Col(), 2);
    // A click in the frozen column moves the record, not the column.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCenter(0, 3));
    EXPECT_EQ(dataSet.RecNo(), 4);
    EXPECT_EQ(grid->Col(), 2);
    // Never more frozen columns than leave one to scroll.
    grid->SetFixedCols(10);
    EXPECT_EQ(grid->FixedCols(), 3);
}

// Frozen columns stay on the screen: the grid is made narrow, so that the others scroll.
class RxDBGridFrozenTest : public RxDBGridTest {
protected:
    void SetUp() override
    {
        RxDBGridTest::SetUp();
        grid->setGeometry(0, 0, 300, 200);
        grid->SetFixedCols(1);
        QCoreApplication::processEvents();
        frozen = grid->FrozenView();
        ASSERT_TRUE(frozen && frozen->isVisible());
        bar = grid->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
    }
    void ScrollRight()
    {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    // The frozen column with its title, in the grid's coordinates.
    QRect FrozenArea()
    {
        const QRect vp = grid->viewport()->geometry();
        return QRect(vp.left(), 0, grid->columnWidth(0), vp.bottom() + 1);
    }
    QPoint FrozenCell(int dataRow) { return frozen->visualRect(frozen->model()->index(dataRow, 0)).center(); }

    QTableView* frozen = nullptr;
    QScrollBar* bar = nullptr;
};

TEST_F(RxDBGridFrozenTest, FrozenColumnStaysWhileTheOthersScroll)
{
    EXPECT_EQ(frozen->width(), grid->columnWidth(0));
    EXPECT_EQ(frozen->horizontalHeader()->height(), grid->horizontalHeader()->height());
    const QImage before = grid->grab(FrozenArea()).toImage();
    const QRect cell = grid->CellRect(1, 3);
    ScrollRight();
    EXPECT_LT(grid->columnViewportPosition(0), 0);  // the grid's own cells of the column scrolled away
    EXPECT_EQ(grid->grab(FrozenArea()).toImage(), before);
    EXPECT_EQ(grid->CellRect(1, 3), cell);
    const QRect vp = grid->viewport()->geometry();
    EXPECT_EQ(grid->MouseCoord(vp.left() + 3, cell.center().y()).X, 1);
    // Right of it the scrolled columns, the first of them as the leftmost scrolling one.
    const TGridCoord right = grid->MouseCoord(vp.left() + frozen->width() + 1, cell.center().y());
    EXPECT_GE(right.X, 2);
    EXPECT_EQ(grid->LeftCol(), right.X);

    // Selected rows and the current row with whole rows selected are highlighted in the frozen cells too.
    const QColor highlight = ColorToQColor(clHighlight, &grid->palette());
    auto frozenPixel = [&](int dataRow) {
        const QRect r = grid->CellRect(1, dataRow + 1);
        return grid->grab().toImage().pixelColor(r.left() + 2, r.top() + 2);
    };
    EXPECT_NE(frozenPixel(2), highlight);
    grid->SetMultiSelect(true);
    dataSet.SetRecNo(3);
    grid->SelectedRows().SetCurrentRowSelected(true);
    dataSet.First();
    EXPECT_EQ(frozenPixel(2), highlight);
    EXPECT_NE(frozenPixel(0), highlight);
    grid->SetOptions(grid->Options() | dgRowSelect | dgAlwaysShowSelection);
    EXPECT_EQ(frozenPixel(0), highlight);

    // No frozen column: the view goes.
    grid->SetFixedCols(0);
    EXPECT_FALSE(frozen->isVisible());
}

TEST_F(RxDBGridFrozenTest, ClicksOnFrozenCellsSelectTheirRecord)
{
    Key(Qt::Key_End);  // the last column: the grid stays scrolled to the right
    ScrollRight();
    const int col = grid->Col();
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, FrozenCell(3));
    EXPECT_EQ(dataSet.RecNo(), 4);
    EXPECT_EQ(grid->Col(), col);
    EXPECT_EQ(bar->value(), bar->maximum());
    grid->SetMultiSelect(true);
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, FrozenCell(1));
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(SelectedIds(), QList<int>({2}));
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, Qt::ControlModifier, FrozenCell(4));
    EXPECT_EQ(SelectedIds(), QList<int>({2, 5}));

    // The frozen title is a title button with its sort marker.
    grid->SetTitleButtons(true);
    grid->OnGetBtnParams = [](TRxDBGrid*, TField* field, TCellFont&, TColor&, TSortMarker& marker, bool) {
        if (field->FieldName() == QStringLiteral("iAluId"))
            marker = sortMarkerUp;
    };
    QList<int> clicks;
    grid->OnTitleBtnClick = [&](TRxDBGrid*, int aCol, TField*) { clicks.append(aCol); };
    QHeaderView* title = frozen->horizontalHeader();
    const QPoint center(title->sectionSize(0) / 2, title->height() / 2);
    QTest::mousePress(title->viewport(), Qt::LeftButton, {}, center);
    EXPECT_EQ(grid->PressedColumn(), 0);
    EXPECT_TRUE(grid->PressedLook());
    QTest::mouseRelease(title->viewport(), Qt::LeftButton, {}, center);
    EXPECT_EQ(clicks, QList<int>({0}));
    const QImage image = title->viewport()->grab().toImage();
    int marker = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = title->sectionSize(0) - 16; x < title->sectionSize(0) - 2; ++x)
            marker += image.pixelColor(x, y) == QColor(64, 64, 64);
    EXPECT_GT(marker, 10);

    // The wheel over the frozen cells moves the record as over the others.
    dataSet.First();
    QWheelEvent wheel(QPointF(FrozenCell(0)), QPointF(frozen->viewport()->mapToGlobal(FrozenCell(0))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(frozen->viewport(), &wheel);
    EXPECT_EQ(dataSet.RecNo(), 2);
}

TEST_F(RxDBGridFrozenTest, FrozenColumnFollowsWidthsRowsAndScrolling)
{
    ScrollRight();
    // A width given to the column.
    grid->Columns().Items(0)->SetWidth(120);
    EXPECT_EQ(frozen->columnWidth(0), 120);
    EXPECT_EQ(frozen->width(), 120);
    const QRect vp = grid->viewport()->geometry();
    EXPECT_EQ(grid->MouseCoord(vp.left() + 110, vp.top() + 2).X, 1);
    // Sized by dragging the border of its frozen title.
    QHeaderView* title = frozen->horizontalHeader();
    QWidget* titleCells = title->viewport();
    const int y = title->height() / 2;
    QTest::mousePress(titleCells, Qt::LeftButton, {}, QPoint(119, y));
    for (int x = 122; x <= 149; x += 3)
        QTest::mouseMove(titleCells, QPoint(x, y));
    QTest::mouseRelease(titleCells, Qt::LeftButton, {}, QPoint(149, y));
    EXPECT_EQ(grid->Columns().Items(0)->Width(), 150);
    EXPECT_EQ(grid->columnWidth(0), 150);
    EXPECT_EQ(frozen->width(), 150);
    EXPECT_EQ(dataSet.RecNo(), 1);

    // Rows: the height and the vertical scrolling of the grid.
    grid->setGeometry(0, 0, 300, 110);
    grid->SetRowsHeight(24);
    dataSet.Last();
    QCoreApplication::processEvents();
    EXPECT_EQ(frozen->rowHeight(0), 24);
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    EXPECT_EQ(frozen->rowViewportPosition(4), grid->rowViewportPosition(4));
    EXPECT_EQ(frozen->geometry().bottom(), grid->viewport()->geometry().bottom());
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, FrozenCell(3));
    EXPECT_EQ(dataSet.RecNo(), 4);
}

// ---- layout storage

TEST_F(RxDBGridTest, ColumnLayoutStoredAndReadBack)
{
    for (const char* name : {"iAluId", "sCognome", "sNome"})
        grid->Columns().Add()->SetFieldName(QString::fromLatin1(name));
    ASSERT_EQ(grid->Columns().State(), csCustomized);
    grid->Columns().Items(0)->SetWidth(40);
    grid->Columns().Items(1)->SetWidth(120);
    grid->Columns().Items(2)->SetWidth(90);
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("layout.ini")));
    grid->StoreLayout(&ini, QStringLiteral("Griglia"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Griglia"), QStringLiteral("grAlunni.sCognome")), QStringLiteral("1,120"));

    // Changed, then read back.
    grid->Columns().Items(0)->SetIndex(2);
    grid->Columns().Items(0)->SetWidth(200);
    grid->LoadLayout(&ini, QStringLiteral("Griglia"));
    QStringList order;
    for (int i = 0; i < 3; ++i)
        order << grid->Columns().Items(i)->FieldName();
    EXPECT_EQ(order, (QStringList{QStringLiteral("iAluId"), QStringLiteral("sCognome"), QStringLiteral("sNome")}));
    EXPECT_EQ(grid->Columns().Items(0)->Width(), 40);
    EXPECT_EQ(grid->Columns().Items(1)->Width(), 120);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 120);

    // Index 2 and width 80 move the column there; a value that is no number leaves a column as it is.
    ini.WriteString(QStringLiteral("Griglia"), QStringLiteral("grAlunni.iAluId"), QStringLiteral("2,80"));
    ini.WriteString(QStringLiteral("Griglia"), QStringLiteral("grAlunni.sCognome"), QStringLiteral("abc"));
    ini.WriteString(QStringLiteral("Griglia"), QStringLiteral("grAlunni.sNome"), QStringLiteral("0 ,x"));
    grid->LoadLayout(&ini, QStringLiteral("Griglia"));
    EXPECT_EQ(grid->Columns().Items(2)->FieldName(), QStringLiteral("iAluId"));
    EXPECT_EQ(grid->Columns().Items(2)->Width(), 80);
    EXPECT_EQ(grid->Columns().Items(0)->FieldName(), QStringLiteral("sNome"));
    EXPECT_EQ(grid->Columns().Items(0)->Width(), 90);
    EXPECT_EQ(grid->Columns().Items(1)->FieldName(), QStringLiteral("sCognome"));
    EXPECT_EQ(grid->Columns().Items(1)->Width(), 120);
}

TEST_F(RxDBGridTest, LayoutThroughThePlacementStorage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.ini"));
    TFormPlacement placement(&form);
    placement.SetIniFileName(path);
    placement.SetIniSection(QStringLiteral("Alunni"));
    grid->SetIniStorage(&placement);
    placement.RestorePlacement();  // a placement saves only what it restored before

    // Without persistent columns the fields' layout is kept under the data set's name.
    Field("sNome")->SetIndex(0);
    Field("sCognome")->SetDisplayWidth(25);
    placement.SavePlacement();
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Alunni\\cdsAlunni"), QStringLiteral("cdsAlunnisNome")),
              QStringLiteral("0,20,1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Alunni\\cdsAlunni"), QStringLiteral("cdsAlunnisCognome")),
              QStringLiteral("2,25,1"));

    Field("iAluId")->SetIndex(0);
    Field("sCognome")->SetDisplayWidth(5);
    placement.RestorePlacement();
    EXPECT_EQ(Field("sNome")->Index(), 0);
    EXPECT_EQ(Field("sCognome")->Index(), 2);
    EXPECT_EQ(Field("sCognome")->DisplayWidth(), 25);
    EXPECT_EQ(grid->Columns().Items(0)->FieldName(), QStringLiteral("sNome"));

    // A grid without a name keeps nothing.
    grid->setObjectName(QString());
    QFile::remove(path);
    placement.SavePlacement();
    EXPECT_FALSE(TIniFile(path).SectionExists(QStringLiteral("Alunni\\cdsAlunni")));
}

TEST_F(RxDBGridTest, FieldLayoutFunctions)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("fields.ini")));
    EXPECT_EQ(DataSetSection(&dataSet), QStringLiteral("cdsAlunni"));
    Field("sNome")->Visible = false;
    StoreFieldLayout(&dataSet, &ini, QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("cdsAlunni"), QStringLiteral("cdsAlunnisNome")), QStringLiteral("2,20,0"));
    Field("sNome")->Visible = true;
    LoadFieldLayout(&dataSet, &ini, QString(), false);
    EXPECT_TRUE(Field("sNome")->Visible);
    LoadFieldLayout(&dataSet, &ini, QString(), true);
    EXPECT_FALSE(Field("sNome")->Visible);

    EXPECT_FALSE(DataSetIsEmpty(&dataSet));
    TDataSet empty;
    EXPECT_TRUE(DataSetIsEmpty(&empty));
    empty.FieldDefs().Add(QStringLiteral("a"), ftInteger);
    empty.CreateDataSet();
    EXPECT_TRUE(DataSetIsEmpty(&empty));
}

// ---- cell colours

TEST_F(RxDBGridTest, CellPropsKeepTheHighlightColours)
{
    grid->SetSelectedIndex(1);
    QList<bool> highlights;
    grid->OnGetCellParams = [&](TRxDBGrid*, TField* field, TCellFont& font, TColor& background, bool highlight) {
        if (field->FieldName() == QStringLiteral("sCognome"))
            highlights.append(highlight);
        if (!highlight)
            background = clAqua;
    };
    grid->viewport()->grab();
    EXPECT_EQ(highlights.count(true), 1);  // the focused current cell
    EXPECT_EQ(highlights.count(false), 4);

    grid->OnGetCellParams = nullptr;
    grid->OnGetCellProps = [](TRxDBGrid*, TField*, TCellFont& font, TColor& background) {
        background = clAqua;
        font.Color = clRed;
    };
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect current = grid->visualRect(grid->currentIndex());
    const QRect other = grid->visualRect(grid->model()->index(3, 1));
    EXPECT_EQ(shot.pixelColor(other.left() + 1, other.top() + 1), QColor(0, 255, 255));
    EXPECT_EQ(shot.pixelColor(current.left() + 1, current.top() + 1),
              ColorToQColor(clHighlight, &grid->palette()));
}

}  // namespace

// The framework grid: title clicks cycle a column's order through the data set's index, the sorted title is
// coloured, Ctrl+I and Ctrl+F from the keyboard, the incremental search box over the sorted title.
#include "GridFixture.h"

#include "framework/QzUMessages.h"
#include "platform/Color.h"
#include "platform/data/IndexDefs.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Drives the grid through synthetic mouse and key events and reads the outcome from several places
// at once: the row order, the data set's index name and record, the title's look and the message
// boxes shown. A column can be sorted only once it has an entry in ColsIndex; AddEntries supplies
// them for columns 1 to 3, so tests that sort call it first. The entry's SortState is 0 for no
// order, 1 for ascending and 2 for descending, and SortedColumn is -1 when nothing is sorted.
// Searching builds on that state, because the box opens over the sorted column and looks for its
// text there.
const QString kAscending = QStringLiteral("bianchi,Esposito,Ferrari,Romano,Rossi");
// The lower-case bianchi shows whether case is ignored. By plain character codes 'b' (98) comes
// after 'R' (82), so a case-sensitive descending order would begin with bianchi instead of ending
// with it.
const QString kDescending = QStringLiteral("Rossi,Romano,Ferrari,Esposito,bianchi");
const QString kUnsorted = QStringLiteral("Ferrari,bianchi,Romano,Esposito,Rossi");

TEST_F(QzDBGridTest, ConstructedReadOnlyWithItsOptions)
{
    TQzDBGrid fresh;
    EXPECT_TRUE(fresh.ReadOnly());
    EXPECT_EQ(int(fresh.Options()),
              int(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgCancelOnExit));
    // Pins the numeric value as well as the set of flags: 4 + 8 + 16 + 32 + 64 + 2048 = 2172.
    // Renumbering a flag would still pass the symbolic comparison but fail here.
    EXPECT_EQ(int(fresh.Options()), 2172);
    EXPECT_TRUE(fresh.ForceIndex);
    EXPECT_EQ(fresh.SortedColumn(), -1);
    EXPECT_FALSE(fresh.SearchBox()->isVisible());
    // ClickFocus keeps the box out of the Tab order.
    EXPECT_EQ(fresh.SearchBox()->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(fresh.SearchBox()->palette().color(QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(fresh.SearchBox()->palette().color(QPalette::Text), QColor(255, 255, 255));
}

TEST_F(QzDBGridTest, WithoutSortEntriesNothingSorts)
{
    TestSupport::MessageBoxRecorder boxes;
    QList<QString> clicked;
    grid->OnTitleClick = [&](TColumn* column) { clicked.append(column->FieldName()); };
    ClickTitle(1);
    // The title click is still reported to the handler when the column has no entry to sort by.
    EXPECT_EQ(clicked, QList<QString>{"sCognome"});
    EXPECT_EQ(Order(), kUnsorted);
    EXPECT_EQ(dataSet.IndexName(), QString());
    grid->SetSelectedIndex(1);
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Order(), kUnsorted);
    EXPECT_EQ(boxes.Count(), 0);
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("La ricerca non è abilitata per questa colonna."));
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Avviso"));
    EXPECT_EQ(boxes.Last().buttons, QList<int>{MessageBoxes::mrOk});
    EXPECT_FALSE(grid->SearchBox()->isVisible());
}

TEST_F(QzDBGridTest, TitleClicksCycleTheOrder)
{
    AddEntries();
    QList<quint8> changes;
    // The handler runs after SortState has its new value, so the list records the state each click
    // arrives at, including the return to 0.
    grid->OnChangeIndex = [&](TQzColIndexEntry* entry) { changes.append(entry->SortState); };
    struct Step {
        int column;
        const char* order;
        quint8 state;
        int sorted;
        TColor color;
        bool bold;
    };
    // Taken before the first click, as the colour a title must get back when its order is dropped.
    const TColor fixed = grid->FixedColor();
    const Step steps[] = {
        {1, "bianchi,Esposito,Ferrari,Romano,Rossi", 1, 1, TQzDBGrid::AscendingTitleColor, true},
        {1, "Rossi,Romano,Ferrari,Esposito,bianchi", 2, 1, TQzDBGrid::DescendingTitleColor, true},
        {1, "Ferrari,bianchi,Romano,Esposito,Rossi", 0, -1, fixed, false},
        // Without descending fields: none, ascending, none.
        {2, "Romano,Rossi,bianchi,Ferrari,Esposito", 1, 2, TQzDBGrid::AscendingTitleColor, true},
        {2, "Ferrari,bianchi,Romano,Esposito,Rossi", 0, -1, fixed, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "column " << s.column << " state " << int(s.state));
        ClickTitle(s.column);
        TQzColIndexEntry* entry = grid->ColsIndex().EntryOfColumn(Column(s.column));
        EXPECT_EQ(Order(), QString::fromLatin1(s.order));
        EXPECT_EQ(entry->SortState, s.state);
        EXPECT_EQ(grid->SortedColumn(), s.sorted);
        EXPECT_EQ(Column(s.column)->Title().Color, s.color);
        // The title's own font must be set before it is dereferenced below. It stays set after the
        // order is dropped and then merely stops being bold.
        ASSERT_TRUE(Column(s.column)->Title().Font.has_value());
        EXPECT_EQ(Column(s.column)->Title().Font->bold(), s.bold);
        EXPECT_EQ(changes.last(), s.state);
    }
    EXPECT_EQ(changes.size(), 5);
    // The index definitions carry names, descending and case-insensitive fields.
    const TIndexDefs& defs = dataSet.IndexDefs();
    // Five definitions for three entries: the name entry has no descending fields and so needs one
    // index fewer than an entry sorted both ways.
    ASSERT_EQ(defs.Count(), 5);
    TQzColIndexEntry* surname = grid->ColsIndex().EntryOfColumn(Column(1));
    const TIndexDef* desc = defs.Find(surname->DescIndex);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->DescFields, QStringLiteral("sCognome"));
    EXPECT_EQ(desc->CaseInsFields, QStringLiteral("sCognome"));
    EXPECT_EQ(defs.Find(surname->AscIndex)->DescFields, QString());
    QStringList names;
    for (int i = 0; i < defs.Count(); ++i)
        names.append(defs[i].Name.toLower());
    // The names were lowered first, so two that differ only in case would collapse here and the
    // count would fall below 5.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 5);
}

TEST_F(QzDBGridTest, SortingAnotherColumnResetsThePreviousTitle)
{
    AddEntries();
    // Italic marks the grid's own title font. After the reset it shows that the title went back to
    // that font, not to a plain default.
    grid->TitleFont().Font.setItalic(true);
    ClickTitle(1);
    // The second click brings the surname to descending, so the reset below starts from state 2.
    ClickTitle(1);
    ASSERT_EQ(grid->SortedColumn(), 1);
    ClickTitle(3);
    TQzColIndexEntry* surname = grid->ColsIndex().EntryOfColumn(Column(1));
    EXPECT_EQ(surname->SortState, 0);
    EXPECT_EQ(Column(1)->Title().Color, grid->FixedColor());
    EXPECT_FALSE(Column(1)->Title().Font->bold());
    EXPECT_TRUE(Column(1)->Title().Font->italic());  // the grid's title style
    EXPECT_EQ(grid->SortedColumn(), 3);
    EXPECT_EQ(Order(), QStringLiteral("bianchi,Rossi,Ferrari,Romano,Esposito"));
    // The colour reaches the screen: the title cell is painted with it.
    const QImage title = grid->horizontalHeader()->viewport()->grab().toImage();
    EXPECT_EQ(title.pixelColor(TitleCenter(3) + QPoint(0, -4)), ColorToQColor(TQzDBGrid::AscendingTitleColor));
    EXPECT_EQ(title.pixelColor(TitleCenter(1) + QPoint(0, -4)), ColorToQColor(grid->FixedColor(), &grid->palette()));
}

TEST_F(QzDBGridTest, MovingAColumnDoesNotSort)
{
    AddEntries();
    ClickTitle(1);
    ASSERT_EQ(grid->SortedColumn(), 1);
    int clicks = 0;
    grid->OnTitleClick = [&](TColumn*) { ++clicks; };
    QWidget* title = grid->horizontalHeader()->viewport();
    // Drag the key column past the surname and the name.
    QTest::mousePress(title, Qt::LeftButton, {}, TitleCenter(0));
    for (int x = TitleCenter(0).x(); x <= TitleCenter(2).x(); x += 6)
        QTest::mouseMove(title, QPoint(x, TitleCenter(0).y()));
    // The drop point lies a quarter of the section beyond the centre of column 2, so the key
    // column lands behind it. The order 0, 1, 2 becomes surname, name, key.
    const QPoint target = TitleCenter(2) + QPoint(grid->horizontalHeader()->sectionSize(2) / 4, 0);
    QTest::mouseMove(title, target);
    QTest::mouseRelease(title, Qt::LeftButton, {}, target);
    ASSERT_EQ(Column(2)->FieldName(), QStringLiteral("iAluId"));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Order(), kAscending);
    EXPECT_EQ(grid->SortedColumn(), 0);  // the sorted column followed the move
    EXPECT_EQ(Column(0)->FieldName(), QStringLiteral("sCognome"));
    // The next click counts again.
    ClickTitle(0);
    EXPECT_EQ(clicks, 1);
    // The cycle goes on from the ascending state set before the move, so the entry belongs to the
    // column and not to its position.
    EXPECT_EQ(Order(), kDescending);
}

TEST_F(QzDBGridTest, KeyboardSortsAndSearches)
{
    AddEntries();
    TestSupport::MessageBoxRecorder boxes;
    grid->SetSelectedIndex(2);
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(grid->SortedColumn(), 2);
    // Were Shift ignored, this would be a second step on the name column, which has no descending
    // fields, and SortedColumn would drop to -1.
    Key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);  // exactly Ctrl
    EXPECT_EQ(grid->SortedColumn(), 2);
    Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);  // no search either
    EXPECT_FALSE(grid->SearchBox()->isVisible());
    EXPECT_FALSE(grid->Searching());
    EXPECT_EQ(boxes.Count(), 0);

    // Ctrl+F on the surname sorts it first, then opens the box over its title.
    grid->SetSelectedIndex(1);
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(grid->SortedColumn(), 1);
    EXPECT_EQ(Order(), kAscending);
    ASSERT_TRUE(grid->SearchBox()->isVisible());
    EXPECT_TRUE(grid->SearchBox()->hasFocus());
    EXPECT_TRUE(grid->Searching());
    const QRect cell = grid->CellRect(grid->DataToRawColumn(1), 0);
    EXPECT_EQ(grid->SearchBox()->geometry(), QRect(cell.left(), cell.top(), Column(1)->Width(), grid->TitleRowHeight()));
    // Both Romano and Rossi begin with these letters; the ascending order puts Romano first, and
    // that is the record found.
    QTest::keyClicks(grid->SearchBox(), QStringLiteral("ro"));
    EXPECT_EQ(grid->SearchBox()->text(), QStringLiteral("RO"));  // typed in capitals
    Key(Qt::Key_Return);
    EXPECT_EQ(Field("sCognome")->AsString(), QStringLiteral("Romano"));
    EXPECT_FALSE(grid->SearchBox()->isVisible());
    EXPECT_EQ(grid->SearchBox()->text(), QString());
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_FALSE(grid->Searching());

    // Nothing found: the record stays. Esc closes without searching.
    Key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(grid->SearchBox(), QStringLiteral("zz"));
    // The keypad's Enter, where the search above used the main Return key.
    Key(Qt::Key_Enter);
    EXPECT_EQ(Field("sCognome")->AsString(), QStringLiteral("Romano"));
    Key(Qt::Key_F, Qt::ControlModifier);
    // This text would find bianchi, so staying on Romano proves that Esc did not search.
    QTest::keyClicks(grid->SearchBox(), QStringLiteral("b"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(grid->SearchBox()->isVisible());
    EXPECT_EQ(Field("sCognome")->AsString(), QStringLiteral("Romano"));

    // A column without entry refuses.
    grid->SetSelectedIndex(4);
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("La ricerca non è abilitata per questa colonna."));
    EXPECT_FALSE(grid->SearchBox()->isVisible());
    EXPECT_EQ(grid->SortedColumn(), 1);
}

TEST_F(QzDBGridTest, SearchOnOtherColumns)
{
    AddEntries();
    // A date column without OnSearchValue: no move, the box still closes.
    grid->SetSelectedIndex(3);
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(grid->SearchBox()->isVisible());
    // Read after Ctrl+F, when the sort it causes is already done, so only the search itself could
    // change the record.
    const QString before = Field("sCognome")->AsString();
    QTest::keyClicks(grid->SearchBox(), QStringLiteral("11"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Field("sCognome")->AsString(), before);
    EXPECT_FALSE(grid->SearchBox()->isVisible());

    // OnSearchValue may rewrite the text or stop the search.
    QList<QString> asked;
    // The text arrives in capitals, as the box holds it. Typing "x" gives "X", which is logged,
    // rewritten to "Giu" and searched, finding Giulia; "no" gives "NO", which sets go to false and
    // leaves the record alone.
    grid->OnSearchValue = [&](TField* field, QString& text, bool& go) {
        asked.append(field->FieldName() + u'=' + text);
        if (text == u"X")
            text = QStringLiteral("Giu");
        go = text != u"NO";
    };
    grid->SetSelectedIndex(2);
    Key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(grid->SearchBox(), QStringLiteral("x"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Field("sNome")->AsString(), QStringLiteral("Giulia"));
    // The column is sorted already, and Ctrl+F must not advance its cycle. Another step would drop
    // the name order, which the search without ForceIndex below depends on.
    Key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(grid->SearchBox(), QStringLiteral("no"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Field("sNome")->AsString(), QStringLiteral("Giulia"));
    EXPECT_EQ(asked, (QList<QString>{"sNome=X", "sNome=NO"}));

    // Without ForceIndex the sorted column is searched, whatever column is current.
    grid->OnSearchValue = nullptr;
    grid->ForceIndex = false;
    // Column 4 has no entry and would be refused with ForceIndex on. Here the box opens over
    // column 2, the sorted one.
    grid->SetSelectedIndex(4);
    Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(grid->SearchBox()->isVisible());
    EXPECT_EQ(grid->SearchBox()->x(), grid->CellRect(grid->DataToRawColumn(2), 0).left());
    QTest::keyClicks(grid->SearchBox(), QStringLiteral("a"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Field("sNome")->AsString(), QStringLiteral("Anna"));
    // ... and refused when nothing is sorted or the sorted entry may not be searched.
    TestSupport::MessageBoxRecorder boxes;
    // The first refusal comes while the column is still sorted, the second after the click has
    // removed the order, which makes two messages.
    grid->ColsIndex().EntryOfColumn(Column(2))->Searchable = false;
    Key(Qt::Key_F, Qt::ControlModifier);
    ClickTitle(2);  // back to no order
    ASSERT_EQ(grid->SortedColumn(), -1);
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(boxes.Count(), 2);
}

TEST_F(QzDBGridTest, RecordKeptAcrossASortAndAfterAnError)
{
    AddEntries();
    // Add accepts a field name the data set does not have; the error appears only when the column
    // is sorted.
    TQzColIndexEntry* broken = grid->ColsIndex().Add(Column(4), QStringLiteral("nMediaGone"));
    ASSERT_NE(broken, nullptr);
    dataSet.Locate(QStringLiteral("iAluId"), 4);
    ClickTitle(1);
    EXPECT_EQ(Field("sCognome")->AsString(), QStringLiteral("Esposito"));
    EXPECT_EQ(dataSet.RecNo(), 2);
    ClickTitle(1);
    EXPECT_EQ(Field("sCognome")->AsString(), QStringLiteral("Esposito"));
    // The same record counted from the other end: second of five ascending is fourth descending.
    EXPECT_EQ(dataSet.RecNo(), 4);

    TestSupport::MessageBoxRecorder boxes;
    dataSet.Locate(QStringLiteral("iAluId"), 5);
    grid->SetSelectedIndex(4);
    Key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(boxes.Count(), 1);  // shown, not thrown through the event loop
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Field 'nMediaGone' not found"));
    EXPECT_EQ(Field("sCognome")->AsString(), QStringLiteral("Rossi"));
    // A failed sort must not leave the controls disabled, or the grid would stop following the
    // data set.
    EXPECT_FALSE(dataSet.ControlsDisabled());
    EXPECT_EQ(broken->SortState, 0);
    EXPECT_EQ(grid->SortedColumn(), 1);  // the order that was there stays
    EXPECT_EQ(Order(), kDescending);
    // RecNo counts from 1 and the grid's rows from 0. Rossi is first in descending order, so
    // record 1 is row 0.
    EXPECT_EQ(grid->CurrentDataRow(), dataSet.RecNo() - 1);  // the grid shows the record
}

TEST_F(QzDBGridTest, EntriesKeepTheirColumnsWhenTheDataSetOpensAgain)
{
    // A null column is refused with a null result and adds nothing; the count of 3 below confirms
    // it.
    EXPECT_EQ(grid->ColsIndex().Add(nullptr, QStringLiteral("sCognome")), nullptr);
    AddEntries();
    EXPECT_EQ(grid->Columns().State(), csCustomized);
    EXPECT_EQ(grid->ColsIndex().Count(), 3);
    // Positions in ColsIndex count entries from 0, not columns: the key column has no entry, so
    // column 2 is at position 1.
    EXPECT_EQ(grid->ColsIndex().IndexOfColumn(Column(2)), 1);
    dataSet.Close();
    dataSet.CreateDataSet();  // empty now, same columns
    ClickTitle(1);
    EXPECT_EQ(grid->SortedColumn(), 1);
    EXPECT_EQ(grid->ColsIndex().EntryOfColumn(Column(1))->SortState, 1);
    // Changing the descending fields builds the definitions again on the next click.
    grid->ColsIndex().EntryOfColumn(Column(2))->SetDescFields(QStringLiteral("sNome"));
    ClickTitle(2);
    TQzColIndexEntry* name = grid->ColsIndex().EntryOfColumn(Column(2));
    EXPECT_EQ(name->SortState, 1);
    EXPECT_FALSE(name->DescIndex.isEmpty());
    // With descending fields now present, the second click reaches state 2, where this column went
    // back to 0 before.
    ClickTitle(2);
    EXPECT_EQ(name->SortState, 2);
    EXPECT_EQ(dataSet.IndexName(), name->DescIndex);
}

}  // namespace

// The final-outcome frame in both sibling modes: the class layout with its column and the picker (also for the
// whole column), Backspace, the single layout's list, loads and saves as tables over the files and the database,
// a list entry never chosen, and the copy from and back to the class window.
#include "tests/grading/SiblingFrameFixture.h"

#include "grading/qovMActivations.h"
#include "grading/qovRCarFin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// Base chooses the storage: the same frame is tested over the work files with GradingFixture and
// over the database with SiblingDbFixture. Members inherited from the templated base need this->
// here, because the compiler cannot look them up by plain name.
template <class Base>
class CarFinFixture : public SiblingFrameFixture<TfrqovCarFin, Base> {
protected:
    // In the class layout row 0 is the heading, so pupils begin at row 1. The single layout keeps
    // its one pupil's record at row 0, hence Rec(0) in those tests.
    std::shared_ptr<TRecFin> Rec(int row) { return this->frame->RecordAt(row); }
    // Each 4B pupil's outcome as the class layout shows it, by register number.
    QStringList Column()
    {
        QStringList texts;
        // Starting at 1 skips the heading, so index i of the result is grid row i + 1:
        // Column().mid(0, 5) covers rows 1 to 5.
        for (int r = 1; r < this->Grid().RowCount(); ++r)
            texts.append(this->Grid().Cells(1, r));
        return texts;
    }
};

using CarFinTest = CarFinFixture<GradingFixture>;
using CarFinDbTest = CarFinFixture<SiblingDbFixture>;

// The picker's entry with this outcome selected.
void ChooseOutcome(TfmqovSelItem& picker, int posFinId)
{
    // The loop visits the whole list, so an entry selected earlier is deselected when its id
    // differs. With an id the list lacks, nothing is left selected and the current item is not
    // moved.
    for (int i = 0; i < picker.lvItems->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = picker.lvItems->topLevelItem(i);
        item->setSelected(item->data(0, Qt::UserRole).toInt() == posFinId);
        if (item->isSelected())
            picker.lvItems->setCurrentItem(item);
    }
}

QMap<int, QString> OutcomesBySituation(const QList<QMap<QString, QString>>& rows)
{
    // Keyed by situation, so comparisons do not depend on the file's row order; a second row for
    // the same situation would replace the first. Example: situation 2101 gives "1|Ammesso|42".
    QMap<int, QString> out;
    for (const auto& row : rows)
        out.insert(row.value(QStringLiteral("iSitId")).toInt(),
                   row.value(QStringLiteral("iPosFinId")) + u'|' + row.value(QStringLiteral("sStaFinDettSDesc")) +
                       u'|' + row.value(QStringLiteral("iClsId")));
    return out;
}

TEST_F(CarFinTest, ClassLayoutShowsEachPupilsOutcome)
{
    // The first argument is the layout, 0 for the class and 1 for the single pupil; 9 is the
    // number under which this frame is opened and later matched with the class window.
    Open(0, 9);
    EXPECT_EQ(frame->SaveQuestion, QStringLiteral("Confermi il salvataggio dell'esito?"));
    ASSERT_EQ(Grid().ColCount(), 2);
    // One heading row plus 20 pupils, which makes row 20 the last pupil.
    ASSERT_EQ(Grid().RowCount(), 21);
    EXPECT_EQ(Grid().Cells(1, 0), QStringLiteral("Esito finale"));
    EXPECT_EQ(Grid().ColWidths(1), 200);
    EXPECT_EQ(Grid().Cells(0, 1), QStringLiteral("01) Amato Federico"));
    EXPECT_FALSE(Grid().Options() & goEditing);
    EXPECT_FALSE(frame->laMedia->isVisible());
    EXPECT_FALSE(frame->cbEsito->isVisible());
    EXPECT_TRUE(frame->aFormSel->isEnabled());
    EXPECT_EQ(Column().mid(0, 5),
              (QStringList{QStringLiteral("Ammesso"), QStringLiteral("Sospeso"), QString(),
                           QStringLiteral("Non ammesso"), QString()}));
    EXPECT_EQ(Rec(2)->iPosFinId, 3);
    // A situation without outcome: 0 and an empty text.
    EXPECT_EQ(Rec(3)->iPosFinId, 0);
    EXPECT_TRUE(Rec(3)->sStaFinDettSDesc.isEmpty());
    // Filling the grid while loading must not count as an edit.
    EXPECT_FALSE(Grid().Modificato);
}

TEST_F(CarFinTest, PickerWritesTheRowOrTheWholeColumn)
{
    struct Case {
        bool all;
        QStringList column;  // the first three rows after the choice
        int rowAfter;
    };
    // Both cases start on row 2 with outcome 2 chosen. Without the check box that row alone
    // changes and the focus moves on to row 3; with it the column is filled down to row 20 and the
    // focus stays on row 2.
    const Case cases[] = {
        {false, {QStringLiteral("Ammesso"), QStringLiteral("Non ammesso"), QString()}, 3},
        {true, {QStringLiteral("Non ammesso"), QStringLiteral("Non ammesso"), QStringLiteral("Non ammesso")}, 2},
    };
    for (const Case& c : cases) {
        // Opening again reloads the stored outcomes. The first case saved nothing, so the second
        // finds row 2 at outcome 3 again.
        Open(0, 9);
        ASSERT_TRUE(Grid().FocusCell(1, 2));
        frame->aFormSel->trigger();
        // The trigger returns while the picker is still open, so the test reaches it through
        // Current() and presses OK itself.
        TfmqovSelItem* picker = TfmqovSelItem::Current();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->ItemCode, 25);
        ASSERT_TRUE(picker->cbAll->isVisible());
        EXPECT_EQ(picker->CurrentId, 3) << "the row's outcome";
        ASSERT_EQ(picker->lvItems->topLevelItemCount(), 3);
        ChooseOutcome(*picker, 2);
        picker->cbAll->setChecked(c.all);
        picker->buOkClick();
        EXPECT_EQ(Column().mid(0, 3), c.column) << c.all;
        EXPECT_EQ(Rec(2)->iPosFinId, 2);
        EXPECT_EQ(Rec(2)->sStaFinDettSDesc, QStringLiteral("Non ammesso"));
        // The last pupil had no outcome: he keeps 0 after a single choice and gets 2 when the
        // whole column is written.
        EXPECT_EQ(Rec(20)->iPosFinId, c.all ? 2 : 0);
        EXPECT_EQ(Grid().Row(), c.rowAfter);
        EXPECT_TRUE(Grid().Modificato);
        delete picker;
    }
}

TEST_F(CarFinTest, BackspaceClearsTheRowAndTheClassSaveWritesOnlyOutcomes)
{
    Open(0, 9);
    ASSERT_TRUE(Grid().FocusCell(1, 2));
    Backspace();
    EXPECT_TRUE(Grid().Cells(1, 2).isEmpty());
    EXPECT_EQ(Rec(2)->iPosFinId, 0);
    EXPECT_TRUE(Grid().Modificato);
    // Caruso gets an outcome.
    ASSERT_TRUE(Grid().FocusCell(1, 3));
    frame->aFormSel->trigger();
    ChooseOutcome(*TfmqovSelItem::Current(), 1);
    TfmqovSelItem::Current()->buOkClick();

    frame->SaveData();
    EXPECT_FALSE(Grid().Modificato);
    // Read back from the file, not from the grid. 2102 is missing because its outcome was cleared
    // to 0, 2103 is new, 2104 was not touched, and 2001 belongs to class 31.
    const auto rows = OutcomesBySituation(PacketRows(QStringLiteral("ClsFin.xml")));
    EXPECT_EQ(rows, (QMap<int, QString>{{2101, QStringLiteral("1|Ammesso|42")},
                                        {2103, QStringLiteral("1|Ammesso|42")},
                                        {2104, QStringLiteral("2|Non ammesso|42")},
                                        {2001, QStringLiteral("1|Ammesso|31")}}))
        << "Benedetti's row gone, the pupils without outcome written no row, 3A's row kept";
}

TEST_F(CarFinTest, SingleLayoutChoosesFromTheList)
{
    // The last argument is the pupil's number in the class: 2 opens situation 2102, whose outcome
    // is 3.
    Open(1, 9, kClass4B, 2);
    EXPECT_TRUE(frame->cbEsito->isVisible());
    EXPECT_FALSE(Grid().isVisible());
    for (QAction* a : {frame->aParVis, frame->aSingolo, frame->aFormSel, frame->tb1, frame->tb2})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    ASSERT_EQ(frame->cbEsito->count(), 3);
    EXPECT_EQ(frame->cbEsito->itemText(0), QStringLiteral("Ammesso"));
    // The position in the list is not the outcome's id: entry 2 carries id 3 in its data, and
    // entry 0 carries id 1.
    EXPECT_EQ(frame->cbEsito->itemData(2).toInt(), 3);
    EXPECT_EQ(frame->cbEsito->currentText(), QStringLiteral("Sospeso"));
    EXPECT_FALSE(Grid().Modificato);

    // The user picks another outcome with the keyboard.
    frame->cbEsito->setFocus();
    // Key Up moves from entry 2 to entry 1. A key press makes the combo box emit activated as for
    // a real user, which setCurrentIndex would not do.
    QTest::keyClick(frame->cbEsito, Qt::Key_Up);
    EXPECT_EQ(frame->cbEsito->currentText(), QStringLiteral("Non ammesso"));
    EXPECT_TRUE(Grid().Modificato);
    frame->SaveData();
    EXPECT_EQ(OutcomesBySituation(PacketRows(QStringLiteral("ClsFin.xml"))).value(2102), QStringLiteral("2|Non ammesso|42"));
    // The save also brings the record in memory up to date, not just the file.
    EXPECT_EQ(Rec(0)->iPosFinId, 2);

    // No outcome: no entry selected; saved as it is, the single pupil's row written all the same.
    Open(1, 9, kClass4B, 3);
    EXPECT_EQ(frame->cbEsito->currentIndex(), -1);
    frame->SaveData();
    // Unlike the class save, which leaves out pupils without an outcome, the single save writes id
    // 0 with an empty description.
    EXPECT_EQ(OutcomesBySituation(PacketRows(QStringLiteral("ClsFin.xml"))).value(2103), QStringLiteral("0||42"));
}

TEST_F(CarFinTest, AnOutcomeMissingFromTheListIsSavedAsLoaded)
{
    // Conti's outcome is not in the list: none is selected and the saves keep it instead of reading entry -1.
    QByteArray bytes = ReadBytes(WorkPath(QStringLiteral("ClsFin.xml")));
    // The outcome is changed in the file before the frame opens, since opening is what loads it.
    // If this text did not match, the file would stay as it was and the check for id 9 below would
    // fail.
    bytes.replace("iPosFinId=\"2\" sStaFinDettSDesc=\"Non ammesso\"", "iPosFinId=\"9\" sStaFinDettSDesc=\"Ritirato\"");
    WriteWorkFile(QStringLiteral("ClsFin.xml"), bytes);
    Open(1, 9, kClass4B, 4);
    EXPECT_EQ(frame->cbEsito->currentIndex(), -1);
    EXPECT_EQ(Rec(0)->iPosFinId, 9);
    frame->SaveData();
    EXPECT_EQ(OutcomesBySituation(PacketRows(QStringLiteral("ClsFin.xml"))).value(2104), QStringLiteral("9|Ritirato|42"));
    EXPECT_EQ(Rec(0)->sStaFinDettSDesc, QStringLiteral("Ritirato"));
}

TEST_F(CarFinTest, SingleLayoutSharesTheClassWindowsRecord)
{
    Open(0, 9);
    // Moving the frame out keeps the class grid alive and frees the fixture's member for the
    // single frame, which Rec() then reads.
    std::unique_ptr<TfrqovCarFin> classFrame = std::move(frame);
    ClassWindowStandIn window;
    window.grids.insert(9, classFrame->grGrid);
    window.kind = 9;
    window.row = 2;  // Benedetti
    Act().ClassWindowOpen = true;
    Act().ClassWindow = &window;
    // Changed in memory while the file still holds 3. The single frame showing "Ammesso" therefore
    // proves that it took the shared record and did not load the file.
    classFrame->grGrid->Objects<TRecFin>(1, 2)->iPosFinId = 1;  // chosen there, not saved yet

    // The pupil must be the one on the class window's row, and must be open before the frame is
    // made.
    Dm().AnaId = 1102;
    Dm().OpenPupil(2102);
    frame = MakeFrame(1, 9);
    EXPECT_EQ(Rec(0).get(), classFrame->grGrid->Objects<TRecFin>(1, 2).get()) << "the same record";
    EXPECT_EQ(frame->cbEsito->currentText(), QStringLiteral("Ammesso"));
    frame->cbEsito->setCurrentIndex(2);
    frame->SaveData();
    // The record is shared, but the grid's text is separate, so the save has to refresh the cell
    // as well.
    EXPECT_EQ(classFrame->grGrid->Cells(1, 2), QStringLiteral("Sospeso"));
    EXPECT_EQ(classFrame->grGrid->Objects<TRecFin>(1, 2)->iPosFinId, 3);
    Act().ClassWindowOpen = false;
    Act().ClassWindow = nullptr;
    frame.reset();
}

TEST_F(CarFinDbTest, LoadsAsTheFilesAndUpdatesEverySituation)
{
    Open(0, 9);
    EXPECT_EQ(Column().mid(0, 5),
              (QStringList{QStringLiteral("Ammesso"), QStringLiteral("Sospeso"), QString(),
                           QStringLiteral("Non ammesso"), QString()}));
    ASSERT_TRUE(Grid().FocusCell(1, 1));
    Backspace();
    ASSERT_TRUE(Grid().FocusCell(1, 3));
    frame->aFormSel->trigger();
    ChooseOutcome(*TfmqovSelItem::Current(), 3);
    TfmqovSelItem::Current()->buOkClick();
    frame->SaveData();
    // The cleared 2101 reads back as "-", just like 2105, which had no outcome from the start.
    // 2102 and 2104 keep their values although the whole class was saved.
    EXPECT_EQ(Rows(QStringLiteral("SELECT iSitId, iPosFinId FROM TSit_Situazioni WHERE iSitId BETWEEN 2101 AND 2105 "
                                  "ORDER BY iSitId")),
              (QStringList{QStringLiteral("2101|-"), QStringLiteral("2102|3"), QStringLiteral("2103|3"),
                           QStringLiteral("2104|2"), QStringLiteral("2105|-")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT iPosFinId FROM TSit_Situazioni WHERE iSitId = 2001")),
              QStringList{QStringLiteral("1")}) << "3A untouched";
}

TEST_F(CarFinDbTest, SingleLayoutListsTheOutcomesAndSavesTheChoice)
{
    // The list's statement runs on the database (its description named through the table's alias).
    Open(1, 9, kClass4B, 4);
    ASSERT_EQ(frame->cbEsito->count(), 3);
    EXPECT_EQ(frame->cbEsito->currentText(), QStringLiteral("Non ammesso"));
    // Entry 0 carries outcome 1, the value expected in the table below.
    frame->cbEsito->setCurrentIndex(0);
    frame->SaveData();
    EXPECT_EQ(Rows(QStringLiteral("SELECT iPosFinId FROM TSit_Situazioni WHERE iSitId = 2104")),
              QStringList{QStringLiteral("1")});

    // An outcome the list does not hold stays as it is.
    Exec(QStringLiteral("INSERT INTO TStaFinDett (iStaFinDettId, sStaFinDettLDesc, sStaFinDettSDesc, dDelete) "
                        "VALUES (9, 'Ritirato', 'Ritirato', CURRENT_TIMESTAMP)"));
    // The rows build on each other: the description comes first, then the outcome that names it,
    // then the situation that takes the outcome. The description has its dDelete set.
    Exec(QStringLiteral("INSERT INTO TPosFin (iPosFinId, iStaFinDettId) VALUES (9, 9)"));
    Exec(QStringLiteral("UPDATE TSit_Situazioni SET iPosFinId = 9 WHERE iSitId = 2104"));
    Open(1, 9, kClass4B, 4);
    EXPECT_EQ(frame->cbEsito->currentIndex(), -1);
    // The description is loaded with the pupil's own record, so it is known even though the list
    // has no such entry.
    EXPECT_EQ(Rec(0)->sStaFinDettSDesc, QStringLiteral("Ritirato"));
    frame->SaveData();
    EXPECT_EQ(Rows(QStringLiteral("SELECT iPosFinId FROM TSit_Situazioni WHERE iSitId = 2104")),
              QStringList{QStringLiteral("9")});
}

}  // namespace

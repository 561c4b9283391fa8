// The credit frame and its item lists in the school office's mode, over a database filled with the sibling modes'
// school: the records as the files give them, saves that insert, update and delete one record per transaction
// with nulls for what is not there and the new key read back, a failing record stopping the save, the lists'
// links through their statements, the average from the grades of the final session, and the picker's lists.
#include "tests/grading/SchoolDbFixture.h"

#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovRCarCre.h"
#include "grading/qovRCreFrm.h"
#include "grading/qovRCreSco.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "samples/generator/DemoSchool.h"

#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// Each test runs against its own recorder and frame. The database outlives a call to Open, so a
// test can add rows with Exec and open again to see them read by fresh modules.
class CarCreDbTest : public SchoolDbFixture {
protected:
    QString SchoolFolder() override
    {
        DemoSchool::WriteSiblingFiles(WorkDir());
        return WorkDir();
    }
    void SetUp() override
    {
        SchoolDbFixture::SetUp();
        recorder.emplace();
        // QFile::copy does not create missing folders, so LIB has to exist first. A failed copy is
        // a fatal failure in SetUp: the test body is skipped, but TearDown still runs.
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
    }
    void TearDown() override
    {
        // A picker is still open here when an assertion ended the test before its own delete. It
        // goes before the frame it was opened from.
        if (QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current())
            delete picker.data();
        frame.reset();
        recorder.reset();
        SchoolDbFixture::TearDown();
    }

    // Opens the frame on class session 302, for the whole class with windowKind 0 or for one pupil
    // with 1. pos matters for the pupil alone: 5 gives person 1105 and this year's situation 2105.
    // References from Grid() to the earlier frame are dead after this call.
    void Open(int windowKind, int pos = 1)
    {
        // The old frame goes before the modules it was built on are reset.
        frame.reset();
        ResetModules();
        CreateModules(QStringLiteral("Segreteria"));
        Dm().AnsId = Dm().ViewAnsId = 25;
        Dm().AnsSesDwgId = 8;
        Dm().OpenClassSession(302);
        if (windowKind == 1) {
            Dm().AnaId = 1100 + pos;
            Dm().OpenPupil(2100 + pos);
        }
        frame = std::make_unique<TfrqovCarCre>();
        frame->resize(1000, 600);
        frame->WindowKind = windowKind;
        frame->Session = qovCurrentSession(Dm());
        // The grid must be shown, since Type checks that the cell editor is visible and a widget
        // inside a hidden parent is not.
        frame->show();
        frame->Prepare(6);
    }

    TqurStringGrid& Grid() { return *frame->grGrid; }
    // The pointer shares the grid's own record, so a test that writes through it changes what the
    // next save stores.
    std::shared_ptr<TRecCre> Rec(int col, int row) { return Grid().Objects<TRecCre>(col, row); }
    void Type(const QString& text)
    {
        // The first key goes to the grid and opens the cell editor, which receives the rest; for
        // "9" nothing is left to send. A failed assertion here leaves this helper, not the calling
        // test.
        QTest::keyClicks(&Grid(), text.left(1));
        ASSERT_TRUE(Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible());
        QTest::keyClicks(Grid().InplaceEditor(), text.mid(1));
    }
    QStringList Credits(const QString& sits)
    {
        // sits is a comma-separated list put into the IN clause as it stands. The average is read
        // as hundredths, so 6.5 comes back as 650, and a null shows as "-".
        return Rows(QStringLiteral("SELECT iSitId, iCreId, iCreCredito, iCrePerMedia, iBndId, "
                                   "CAST(fCreMediaVoti * 100 AS INTEGER), iCreFrmSco, bCreNota, EXTRACT(YEAR FROM "
                                   "dStart) FROM TCRE_CREDITI WHERE iSitId IN (%1) "
                                   "ORDER BY iSitId")
                        .arg(sits));
    }

    std::unique_ptr<TfrqovCarCre> frame;
    std::optional<TestSupport::MessageBoxRecorder> recorder;
};

TEST_F(CarCreDbTest, RecordsComeOutAsFromTheFiles)
{
    Open(0);
    EXPECT_FALSE(frame->aCalcCreAttr->isVisible());
    ASSERT_EQ(Grid().ColCount(), 3);
    ASSERT_EQ(Grid().RowCount(), 21);
    const auto amato = Rec(1, 1);
    EXPECT_EQ(amato->iCreId, 1);
    EXPECT_EQ(amato->iSitId, 1901);
    EXPECT_EQ(amato->iAnsId, 24);
    EXPECT_EQ(amato->sAnnoScol, QStringLiteral("2024/2025"));
    EXPECT_EQ(amato->sClsSDesc, QStringLiteral("3B"));
    EXPECT_EQ(amato->sBndMed, QStringLiteral("6-6"));
    EXPECT_EQ(amato->sBndCre, QStringLiteral("7-8"));
    EXPECT_EQ(amato->sEncSDesc, QStringLiteral("Profitto"));
    EXPECT_DOUBLE_EQ(amato->fCreMediaVoti, 6.0);
    EXPECT_EQ(Grid().Cells(1, 1), QStringLiteral("7"));
    // Key 0 marks a credit not yet stored; the situation is filled in all the same, so a save
    // knows where to insert it.
    EXPECT_EQ(Rec(2, 1)->iCreId, 0);
    EXPECT_EQ(Rec(2, 1)->iSitId, 2101);
    EXPECT_EQ(Rec(2, 1)->sAnnoScol, QStringLiteral("2025/2026"));
    EXPECT_EQ(Rec(1, 2)->bCreNota.size(), 2);
    EXPECT_EQ(Rec(1, 4)->DebtsState, 1);
    EXPECT_EQ(Rec(1, 5)->DebtsState, 2);
    EXPECT_EQ(Rec(1, 6)->DebtsState, 0);
    EXPECT_EQ(Rec(1, 20)->iSitId, 0);
    EXPECT_FALSE(Grid().Modificato);

    // A situation whose final status is not 1, 3 or 5 is not a year of credits.
    Exec(QStringLiteral("INSERT INTO TSitStaFin (iSitId, iStaFinId) VALUES (1905, 2)"));
    Exec(QStringLiteral("INSERT INTO TSitStaFin (iSitId, iStaFinId) VALUES (1906, 3)"));
    // Pupil 5 has last year's situation 1905, just given status 2, so the row stays blank; pupil 6
    // has 1906 with status 3 and keeps it.
    Open(1, 5);
    EXPECT_EQ(Rec(1, 1)->iSitId, 0);
    EXPECT_TRUE(Grid().Cells(0, 1).isEmpty());
    Open(1, 6);
    EXPECT_EQ(Rec(1, 1)->iSitId, 1906);
    EXPECT_EQ(Grid().Cells(0, 1), QStringLiteral("2024/2025"));
    EXPECT_EQ(Grid().Cells(3, 1), QStringLiteral("7-8"));
}

TEST_F(CarCreDbTest, SaveInsertsUpdatesAndDeletesByRecord)
{
    Open(0);
    ASSERT_TRUE(Grid().FocusCell(2, 1));
    Type(QStringLiteral("9"));  // Amato, this year: inserted
    ASSERT_TRUE(Grid().FocusCell(1, 2));
    Type(QStringLiteral("9"));  // Benedetti, last year: updated
    // The focus ends on a cell without a stored credit, which is what the item lists are checked
    // against after the save.
    ASSERT_TRUE(Grid().FocusCell(2, 2));
    // Caruso's third year emptied: deleted.
    const auto caruso = Rec(1, 3);
    // The average is left in place on purpose: it does not keep an otherwise empty record alive.
    caruso->iCreCredito = caruso->iCrePerMedia = caruso->iCreFrmSco = caruso->iBndId = 0;
    // The answer is queued first because the question comes up inside trigger().
    recorder->Answer(IDYES);
    frame->aSave->trigger();
    ASSERT_EQ(recorder->Count(), 1);
    EXPECT_FALSE(Grid().Modificato);

    // Three situations are asked for and two come back, 1903 having been deleted. The update
    // changes the credit from 8 to 9 and leaves the note's two lines whole.
    EXPECT_EQ(Credits(QStringLiteral("1902, 1903, 2101")),
              (QStringList{"1902|2|9|8|2|650|-|Progetto di istituto sulla legalità.\r\nCertificazione linguistica "
                           "B1.|2024",
                           "2101|20|9|-|-|-|-|-|2025"}));
    // The key read back in the insert's transaction is the record's; the deleted one has none.
    EXPECT_EQ(Rec(2, 1)->iCreId, 20);
    EXPECT_EQ(caruso->iCreId, 0);
    // The lists show the record the teacher is on (this year's Benedetti: not stored).
    EXPECT_EQ(frame->frCreSco->CurrentCreId, 0);

    // Longo's stored credit (1911) held nothing but the average: empty, so deleted too.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TCRE_CREDITI WHERE iSitId = 1911")), 0);
    // One insert and two deletes turn 19 stored credits into 18.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TCRE_CREDITI")), 18);
    // A second save changes nothing more.
    Grid().Modificato = true;
    // Amato's record now carries key 20; were the key not read back, this save would insert it
    // again and the count would be 19.
    frame->SaveData();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TCRE_CREDITI")), 18);
    EXPECT_EQ(Rec(2, 1)->iCreId, 20);
}

TEST_F(CarCreDbTest, FailingRecordStopsTheSave)
{
    Exec(QStringLiteral("CREATE EXCEPTION E_CREDITO 'Credito rifiutato'"));
    Exec(QStringLiteral("CREATE TRIGGER T_CREDITO FOR TCRE_CREDITI BEFORE UPDATE AS BEGIN IF (NEW.iCreCredito = 13) "
                        "THEN EXCEPTION E_CREDITO; END"));
    Open(0);
    // The first value passes, the trigger refuses 13, and the third record is not reached.
    for (auto [row, credit] : {std::pair{1, 12}, std::pair{2, 13}, std::pair{3, 11}}) {
        Rec(1, row)->iCreCredito = credit;
        Grid().SetCells(1, row, QString::number(credit));
    }
    // Records and cells were set directly, not typed, so the flag is raised by hand.
    Grid().Modificato = true;
    recorder->Answer(IDYES);
    frame->aSave->trigger();
    // The question and then the error.
    ASSERT_EQ(recorder->Count(), 2);
    EXPECT_EQ(recorder->Last().icon, MessageBoxes::Icon::Error);
    EXPECT_TRUE(recorder->Last().text.contains(QStringLiteral("Credito rifiutato")));
    EXPECT_TRUE(Grid().Modificato);
    // Credit 1 keeps its new 12 because its transaction had already ended; credits 2 and 3 still
    // hold the old 8 and 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT iCreCredito FROM TCRE_CREDITI WHERE iCreId IN (1, 2, 3) ORDER BY iCreId")),
              (QStringList{"12", "8", "1"}));
}

TEST_F(CarCreDbTest, ItemListsLinkThroughTheirStatements)
{
    Open(1, 1);
    EXPECT_EQ(frame->frCreSco->CurrentCreId, 1);
    EXPECT_EQ(frame->frCreSco->CheckedIds(), (QList<int>{1, 2}));
    EXPECT_EQ(frame->frCreFrm->CheckedIds(), (QList<int>{2}));
    EXPECT_EQ(frame->frCreFrm->clbCreFrm->count(), 4);

    // Items count from 0, so item 0 is id 1 and item 2 is id 3.
    frame->frCreSco->clbCreSco->item(0)->setCheckState(Qt::Unchecked);
    frame->frCreSco->clbCreSco->item(2)->setCheckState(Qt::Checked);
    frame->frCreSco->SaveItems();
    frame->frCreFrm->clbCreFrm->item(2)->setCheckState(Qt::Checked);
    frame->frCreFrm->SaveItems();
    // Link 1 is gone, link 2 keeps its key and dates, and link 3 belongs to another credit. The
    // new link 4 is dated 2025 to 2026, although its credit is last year's.
    EXPECT_EQ(Rows(QStringLiteral("SELECT iCreScoId, iCreId, iScoId, EXTRACT(YEAR FROM dStart), EXTRACT(YEAR FROM "
                                  "dEnd) FROM TCRESCO ORDER BY iCreScoId")),
              (QStringList{"2|1|2|2024|2025", "3|2|3|2024|2025", "4|1|3|2025|2026"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT iCreFrmId, iCreId, iFrmId FROM TCREFRM ORDER BY iCreFrmId")),
              (QStringList{"1|1|2", "2|2|2", "3|1|3"}));
    frame->frCreSco->ReloadItems();
    EXPECT_EQ(frame->frCreSco->CheckedIds(), (QList<int>{2, 3}));
}

TEST_F(CarCreDbTest, AverageFromTheFinalSessionsGrades)
{
    Open(1, 2);
    // Last year's 6, 7, 6, 7 ... and this year's 7+, 7, 6½, 7½ (no linked grades grid).
    ASSERT_TRUE(Grid().FocusCell(5, 1));
    // The stored value was already 8, so it is cleared in record and cell to show that the 8 below
    // is calculated.
    Rec(1, 1)->iCrePerMedia = 0;
    Grid().SetCells(5, 1, QString());
    frame->aCalcCreMed->trigger();
    EXPECT_DOUBLE_EQ(Rec(1, 1)->fCreMediaVoti, 6.5);
    EXPECT_EQ(Rec(1, 1)->iBndId, 2);
    EXPECT_EQ(Rec(1, 1)->iCrePerMedia, 8);
    ASSERT_TRUE(Grid().FocusCell(5, 2));
    frame->aCalcCreMed->trigger();
    // With 7+ as 7.25, the four grades add up to 28.25; a quarter is 7.0625, kept as 7.06.
    EXPECT_DOUBLE_EQ(Rec(1, 2)->fCreMediaVoti, 7.06);
    EXPECT_EQ(Rec(1, 2)->sBndMed, QStringLiteral("7-8"));
    EXPECT_EQ(Rec(1, 2)->iCrePerMedia, 10);
    EXPECT_EQ(recorder->Count(), 0);
}

TEST_F(CarCreDbTest, PickerOffersTheDatabasesEncomiums)
{
    for (int layout : {0, 1}) {
        Open(layout, 1);
        if (layout == 0)
            frame->aEncomio->trigger();
        // The class layout needs aEncomio triggered first and uses column 1; the pupil layout has
        // the encomium in column 11. Both must lead to the same item code.
        ASSERT_TRUE(Grid().FocusCell(layout == 0 ? 1 : 11, 1));
        frame->aFormSel->trigger();
        TfmqovSelItem* picker = TfmqovSelItem::Current();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->ItemCode, 21);
        ASSERT_EQ(picker->lvItems->topLevelItemCount(), 2) << layout;
        EXPECT_EQ(picker->lvItems->topLevelItem(0)->text(0), QStringLiteral("Encomio per il profitto"));
        // Deleted before the next pass, so that Current() cannot return the first layout's picker.
        delete picker;
    }
}

}  // namespace

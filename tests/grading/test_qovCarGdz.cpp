// The judgement frame in both sibling modes: the class layout with the whole text and the picker, Backspace, the
// single layout's memo, file saves that keep other terms' rows and give new rows keys of their own, and database
// saves that update, delete and insert once.
#include "tests/grading/SiblingFrameFixture.h"

#include "grading/qovMActivations.h"
#include "grading/qovRCarGdz.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// One line break, held in three forms: "\n" in the memo and the cell, two list entries in the
// record, and "&#13;&#10;" in the file.
const QString kAmatoJudgement = QStringLiteral("Partecipa con interesse e curiosità.\nHa raggiunto risultati più che buoni.");

// Written once for both storages: Base supplies the files or the database, while the helpers below
// go through the frame and its picker.
template <class Base>
class CarGdzFixture : public SiblingFrameFixture<TfrqovCarGdz, Base> {
protected:
    std::shared_ptr<TRecGdz> Rec(int row) { return this->frame->RecordAt(row); }
    // The picker on the current row writes `text`.
    void WriteThroughPicker(const QString& text)
    {
        this->frame->aFormSel->trigger();
        TfmqovSelItem* picker = TfmqovSelItem::Current();
        // ASSERT_TRUE leaves this helper alone, not the calling test, which would go on to its own
        // checks after the failure.
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->ItemCode, 23);
        picker->meNota->setPlainText(text);
        picker->buOkClick();
        delete picker;
    }
    // ClsGdz.xml as "key|situation|session|text" rows, in file order.
    QStringList FileRows()
    {
        // A list, not a map, so tests that compare the whole result also check the order in which
        // the save writes the rows.
        QStringList out;
        for (const auto& row : this->PacketRows(QStringLiteral("ClsGdz.xml")))
            out.append(QStringList{row.value(QStringLiteral("iGdzId")), row.value(QStringLiteral("iSitId")),
                                   row.value(QStringLiteral("iClsSesId")), row.value(QStringLiteral("bGdzGiudizio"))}
                           .join(u'|'));
        return out;
    }
};

using CarGdzTest = CarGdzFixture<GradingFixture>;

// Typed key by key, accents included.
void TypeInto(QWidget* widget, const QString& text)
{
    // Each character is sent as the event's text with an unknown key code, so letters and signs
    // without a key of their own can be typed too.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
using CarGdzDbTest = CarGdzFixture<SiblingDbFixture>;

TEST_F(CarGdzTest, ClassLayoutShowsTheSessionsWholeText)
{
    Open(0, 8);
    EXPECT_EQ(frame->SaveQuestion, QStringLiteral("Confermi il salvataggio dei giudizi?"));
    ASSERT_EQ(Grid().ColCount(), 2);
    ASSERT_EQ(Grid().RowCount(), 21);
    EXPECT_EQ(Grid().Cells(1, 0), QStringLiteral("Giudizio"));
    EXPECT_EQ(Grid().ColWidths(1), 300);
    EXPECT_FALSE(Grid().Options() & goEditing);
    EXPECT_TRUE(frame->aFormSel->isVisible());
    EXPECT_FALSE(frame->meGiudizio->isVisible());
    // Amato's text of this term (not the first term's), whole.
    EXPECT_EQ(Grid().Cells(1, 1), kAmatoJudgement);
    EXPECT_EQ(Rec(1)->iGdzId, 1);
    EXPECT_EQ(Rec(1)->iSitId, 2101);
    // The single break in the text gives two entries.
    EXPECT_EQ(Rec(1)->bGdzGiudizio.size(), 2);
    EXPECT_EQ(Grid().Cells(1, 2), QStringLiteral("Impegno discontinuo."));
    // No judgement: zeros and an empty text.
    EXPECT_EQ(Rec(3)->iGdzId, 0);
    // The empty record does not know its situation yet; the save in the next test still writes
    // 2103 for this row.
    EXPECT_EQ(Rec(3)->iSitId, 0);
    EXPECT_TRUE(Grid().Cells(1, 3).isEmpty());
    EXPECT_FALSE(Grid().Modificato);
}

TEST_F(CarGdzTest, PickerBackspaceAndTheFileSave)
{
    Open(0, 8);
    ASSERT_TRUE(Grid().FocusCell(1, 3));
    WriteThroughPicker(QStringLiteral("Progressi costanti."));
    EXPECT_EQ(Grid().Cells(1, 3), QStringLiteral("Progressi costanti."));
    // A text without a break is a list of one entry.
    EXPECT_EQ(Rec(3)->bGdzGiudizio, QStringList{QStringLiteral("Progressi costanti.")});
    EXPECT_TRUE(Grid().Modificato);

    ASSERT_TRUE(Grid().FocusCell(1, 2));
    Backspace();
    EXPECT_TRUE(Grid().Cells(1, 2).isEmpty());
    EXPECT_EQ(Rec(2)->iGdzId, 2) << "the identifiers stay";
    EXPECT_EQ(Rec(2)->iSitId, 2102);

    // Rows of other terms and classes come first in the saved file, followed by this class's rows
    // for the term in pupil order. An emptied text gets no row.
    frame->SaveData();
    EXPECT_FALSE(Grid().Modificato);
    // Benedetti's row gone, the first term's row and 3A's kept, Caruso's new row keyed above every key.
    EXPECT_EQ(FileRows(),
              (QStringList{QStringLiteral("3|2101|402|Giudizio del primo quadrimestre."),
                           QStringLiteral("4|2001|301|Buona preparazione di base."),
                           QStringLiteral("1|2101|302|Partecipa con interesse e curiosità.&#13;&#10;Ha raggiunto "
                                          "risultati più che buoni."),
                           QStringLiteral("5|2103|302|Progressi costanti.")}));
    // The highest key in the file was 4, so the new row gets 5, and the save puts that key back
    // into the record.
    EXPECT_EQ(Rec(3)->iGdzId, 5);
    const auto caruso = PacketRows(QStringLiteral("ClsGdz.xml")).last();
    EXPECT_EQ(caruso.value(QStringLiteral("iAnsSesDwgId")), QStringLiteral("8"));
    EXPECT_EQ(caruso.value(QStringLiteral("iClsId")), QStringLiteral("42"));
    // Compared by their beginning, which leaves any time part open. The new row runs from 1
    // September 2025 to 31 August 2026.
    EXPECT_TRUE(caruso.value(QStringLiteral("dStart")).startsWith(QStringLiteral("20250901")));
    EXPECT_TRUE(caruso.value(QStringLiteral("dEnd")).startsWith(QStringLiteral("20260831")));
}

TEST_F(CarGdzTest, SingleLayoutEditsTheMemo)
{
    Open(1, 8);
    EXPECT_TRUE(frame->meGiudizio->isVisible());
    EXPECT_FALSE(Grid().isVisible());
    for (QAction* a : {frame->aParVis, frame->aFormSel, frame->tb1, frame->tb2})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_EQ(frame->meGiudizio->toPlainText(), kAmatoJudgement);
    EXPECT_FALSE(Grid().Modificato);

    // Typing marks the frame modified; a character Windows-1252 lacks is refused, accents and breaks are kept.
    frame->meGiudizio->setFocus();
    // The cursor goes to the end so that the typed text follows the loaded judgement instead of
    // landing in front of it.
    frame->meGiudizio->moveCursor(QTextCursor::End);
    TypeInto(frame->meGiudizio, QStringLiteral("\u2713"));
    // Pending events are handled first, so the check sees the memo's settled text.
    QApplication::processEvents();
    EXPECT_EQ(frame->meGiudizio->toPlainText(), kAmatoJudgement);
    // The break needs a real Return key, since TypeInto sends its characters without a key code.
    QTest::keyClick(frame->meGiudizio, Qt::Key_Return);
    TypeInto(frame->meGiudizio, QStringLiteral("Perché no?"));
    EXPECT_TRUE(Grid().Modificato);
    frame->SaveData();
    EXPECT_EQ(PacketRows(QStringLiteral("ClsGdz.xml")).last().value(QStringLiteral("bGdzGiudizio")),
              QStringLiteral("Partecipa con interesse e curiosità.&#13;&#10;Ha raggiunto risultati più che "
                             "buoni.&#13;&#10;Perché no?"));

    // An empty memo still writes the pupil's row, with an empty text.
    Open(1, 8, kClass4B, 3);
    EXPECT_TRUE(frame->meGiudizio->toPlainText().isEmpty());
    // The class save drops a pupil with an empty text, but the single save writes one: key 5, one
    // above the highest stored key, with nothing after the last bar.
    frame->SaveData();
    EXPECT_TRUE(FileRows().contains(QStringLiteral("5|2103|302|"))) << FileRows().join(u'\n').toStdString();
}

TEST_F(CarGdzTest, SingleLayoutSharesTheClassWindowsRecord)
{
    Open(0, 8);
    std::unique_ptr<TfrqovCarGdz> classFrame = std::move(frame);
    ClassWindowStandIn window;
    window.grids.insert(8, classFrame->grGrid);
    window.kind = 8;
    window.row = 2;
    Act().ClassWindowOpen = true;
    Act().ClassWindow = &window;
    Dm().AnaId = 1102;
    Dm().OpenPupil(2102);
    frame = MakeFrame(1, 8);
    // Comparing the pointers proves that it is one object, not two records with equal contents.
    EXPECT_EQ(Rec(0).get(), classFrame->grGrid->Objects<TRecGdz>(1, 2).get());
    EXPECT_EQ(frame->meGiudizio->toPlainText(), QStringLiteral("Impegno discontinuo."));
    EXPECT_FALSE(Grid().Modificato);
    frame->meGiudizio->setPlainText(QStringLiteral("Impegno in crescita."));
    frame->SaveData();
    // The memo's text must reach the class grid's cell too, which is separate from the shared
    // record.
    EXPECT_EQ(classFrame->grGrid->Cells(1, 2), QStringLiteral("Impegno in crescita."));
    Act().ClassWindowOpen = false;
    Act().ClassWindow = nullptr;
    frame.reset();
}

TEST_F(CarGdzDbTest, BackspaceDeletesTheStoredRowAndANewTextIsInsertedOnce)
{
    // Covers both terms of the two pupils. The start date is reduced to its year, so the result
    // does not depend on how dates are printed.
    const QString judgements = QStringLiteral("SELECT iGdzId, iSitId, iAnsSesDwgId, bGdzGiudizio, EXTRACT(YEAR FROM "
                                              "dStart) FROM TGdz_Giudizi WHERE iSitId IN (2101, 2102) ORDER BY iGdzId");
    Open(0, 8);
    EXPECT_EQ(Grid().Cells(1, 1), kAmatoJudgement);
    EXPECT_EQ(Rec(1)->iGdzId, 1);
    EXPECT_EQ(Grid().Cells(1, 2), QStringLiteral("Impegno discontinuo."));

    ASSERT_TRUE(Grid().FocusCell(1, 2));
    Backspace();
    ASSERT_TRUE(Grid().FocusCell(1, 1));
    // Quotes, a semicolon and two dashes all mean something in SQL; the text must reach the table
    // unchanged.
    WriteThroughPicker(QStringLiteral("Ottimo; 'sempre' -- presente."));
    frame->SaveData();
    EXPECT_EQ(Rows(judgements),
              (QStringList{QStringLiteral("1|2101|8|Ottimo; 'sempre' -- presente.|2025"),
                           QStringLiteral("3|2101|7|Giudizio del primo quadrimestre.|2025")}));
    // With its row deleted the record's key returns to 0, so that the next text is inserted
    // instead of updating a row that is gone.
    EXPECT_EQ(Rec(2)->iGdzId, 0);

    // A text typed later is inserted once, its key read back; saved again it is updated, not inserted.
    ASSERT_TRUE(Grid().FocusCell(1, 2));
    WriteThroughPicker(QStringLiteral("Recupero avviato."));
    frame->SaveData();
    const int key = Rec(2)->iGdzId;
    EXPECT_EQ(key, 5);
    // The record now holds key 5, so this second save updates that row. A second insert would show
    // up as another 2102 row in the query below.
    frame->SaveData();
    EXPECT_EQ(Rows(judgements).filter(QStringLiteral("|2102|")),
              QStringList{QStringLiteral("5|2102|8|Recupero avviato.|2025")});

    // Opening again shows that the text comes back from the table and not just from the old grid.
    Open(0, 8);
    EXPECT_EQ(Grid().Cells(1, 2), QStringLiteral("Recupero avviato."));
}

TEST_F(CarGdzDbTest, SingleLayoutSavesTheMemo)
{
    Open(1, 8, kClass4B, 3);
    EXPECT_TRUE(frame->meGiudizio->toPlainText().isEmpty());
    frame->meGiudizio->setPlainText(QStringLiteral("Prima riga\nseconda riga"));
    frame->SaveData();
    // The memo's "\n" is stored as a real carriage return and line feed, not as the character
    // references used in the file.
    EXPECT_EQ(Rows(QStringLiteral("SELECT iSitId, iAnsSesDwgId, bGdzGiudizio FROM TGdz_Giudizi WHERE iSitId = 2103")),
              QStringList{QStringLiteral("2103|8|Prima riga\r\nseconda riga")});
    // The new key has to be in the record now, because the next save uses the same record to find
    // the row it must delete.
    EXPECT_NE(Rec(0)->iGdzId, 0);
    frame->meGiudizio->setPlainText(QString());
    frame->SaveData();
    // Over the database an emptied memo removes the stored row, whereas the file save keeps a row
    // with an empty text.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TGdz_Giudizi WHERE iSitId = 2103")), 0);
}

}  // namespace

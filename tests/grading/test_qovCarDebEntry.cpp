// The debts entry frame in both sibling modes: the three layouts (class with its item menu, single pupil with the
// year list, subject), locked cells, the picker by column and by item, "Cancella", Backspace, the row's count,
// the year change and its question, file saves that touch only the debts the grid covers, database saves with
// nulls, the averages from the files, the database and the linked grids, and "Assegna debito" in both modes.
#include "tests/grading/SiblingFrameFixture.h"

#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "framework/QzCPageControl.h"
#include "grading/qovFCarMat.h"
#include "grading/qovMActivations.h"
#include "grading/qovRCarDeb.h"
#include "grading/qovRCarVot.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// 4B's class layout: the subjects of the file's sessions, ITA MAT ING STO SCI IRC FIS SMS; 4B takes neither STO
// nor SCI. Register numbers are the rows.
constexpr int kDebMat = 2, kDebFis = 7, kDebSms = 8;
// Row 0 holds the headings, so a pupil's register number is also the grid row. The column
// constants above fit the file sessions; the database tests list fewer subjects and shadow them
// with values from ColOf.
constexpr int kDebCaruso = 3, kDebGentile = 9, kDebLeone = 10;

// Expected dates go through the same DateToStr as the cells, so a comparison does not depend on
// the date format in force.
QString TodayText()
{
    return DateToStr(Date());
}

// One set of helpers serves both the file and the database fixture through Base. Because Base is a
// template parameter, inherited members need "this->" and Objects needs the "template" keyword to
// compile.
template <class Base>
class DebtEntryFixture : public SiblingFrameFixture<TfrqovCarDeb, Base> {
protected:
    // The record returned is the grid's own, not a copy: a test that writes to it changes what
    // SaveData stores. In the single and subject layouts a row is one debt, so tests pass column 1
    // whichever column they edited.
    std::shared_ptr<TRecDeb> Rec(int col, int row) { return this->frame->RecordAt(col, row); }
    // The single layout's row of a subject.
    int RowOf(int iMatId)
    {
        // The search starts at 1 to skip the heading row, and tests the pointer first because a
        // cell may carry no subject.
        for (int r = 1; r < this->Grid().RowCount(); ++r)
            if (const auto mat = this->Grid().template Objects<TRecMat>(0, r); mat && mat->iId == iMatId)
                return r;
        // ASSERT macros return void and cannot be used in a function with a result. The failure is
        // recorded here and a valid row is returned, so the test goes on to its end without an
        // index out of range.
        ADD_FAILURE() << "no row of subject " << iMatId;
        return 1;
    }
    // The class layout's column of a subject.
    int ColOf(int iMatId)
    {
        // The same search turned by ninety degrees: in the class layout the subjects hang on row 0
        // and column 0 belongs to the pupils.
        for (int c = 1; c < this->Grid().ColCount(); ++c)
            if (const auto mat = this->Grid().template Objects<TRecMat>(c, 0); mat && mat->iId == iMatId)
                return c;
        ADD_FAILURE() << "no column of subject " << iMatId;
        return 1;
    }
    // The picker opens for the focused cell, so the focus has to move before the action fires. The
    // result may be null, and the caller deletes it.
    TfmqovSelItem* PickerOn(int col, int row)
    {
        EXPECT_TRUE(this->Grid().FocusCell(col, row));
        this->frame->aFormSel->trigger();
        return TfmqovSelItem::Current();
    }
};

// File mode. The default debt type comes from Info.ini here, whereas the database fixture takes
// its defaults from global values.
class DebtEntryTest : public DebtEntryFixture<GradingFixture> {
protected:
    // Info.ini's section of the debt defaults holds this line; none at all when null.
    void SetDebtDefault(const char* line)
    {
        // The file is decoded and encoded as Windows-1252 on both sides, so accented letters in
        // the other sections survive the rewrite.
        QString ini = Win1252::Decode(ReadBytes(WorkPath(QStringLiteral("Info.ini"))));
        // The pattern takes the section heading and everything up to the next opening bracket.
        // Without this, calls in a loop would pile up several sections and the case tested would
        // depend on which one is read.
        ini.remove(QRegularExpression(QStringLiteral("\\[DebDef\\][^\\[]*")));
        // A null line leaves the section out altogether, which is a different case from a key
        // present with an empty value such as "iDtpDtdId=".
        if (line)
            ini += QStringLiteral("\r\n[DebDef]\r\n%1\r\n").arg(QLatin1String(line));
        WriteWorkFile(QStringLiteral("Info.ini"), Win1252::Encode(ini));
    }
};
using DebtEntryDbTest = DebtEntryFixture<SiblingDbFixture>;

// ClsDeb.xml's rows by key, each with the columns named.
QMap<QString, QString> DebtRowsByKey(const QList<QMap<QString, QString>>& rows, const QStringList& columns)
{
    // QMap sorts these keys as text, so "17" and "18" come before "2"; lists of expected keys
    // follow that order. A repeated key would keep the last row, and a column missing from a row
    // reads as an empty value.
    QMap<QString, QString> out;
    for (const auto& row : rows) {
        QStringList values;
        for (const QString& c : columns)
            values.append(row.value(c));
        out.insert(row.value(QStringLiteral("iDebId")), values.join(u'|'));
    }
    return out;
}

// A class cell has room for one item of a debt, so the test walks through all seven items and
// checks that caption, DebtItem and cell text move together.
TEST_F(DebtEntryTest, ClassLayoutShowsTheTypeAndTheItemChosen)
{
    // The first argument picks the layout: 0 the class, 1 the single pupil, 2 the subject. The 7
    // is the kind of the debts tab, the same number the subject window reports for it.
    Open(0, 7);
    EXPECT_EQ(frame->SaveQuestion, QStringLiteral("Confermi il salvataggio dei debiti?"));
    // Eight subjects plus the pupils' column make 9 columns; twenty pupils plus the heading row
    // make 21 rows.
    ASSERT_EQ(Grid().ColCount(), 9);
    ASSERT_EQ(Grid().RowCount(), 21);
    EXPECT_EQ(Grid().Cells(kDebMat, 0), QStringLiteral("Mat."));
    EXPECT_TRUE(Rec(4, 1)->Locked) << "history is not 4B's";
    EXPECT_EQ(Grid().Cells(kDebFis, 0), QStringLiteral("Fis."));
    EXPECT_EQ(Grid().Objects<TRecMat>(kDebFis, 0)->iId, 6);
    EXPECT_FALSE(Grid().Options() & goEditing);
    EXPECT_TRUE(frame->tbSelCar->isVisible());
    EXPECT_FALSE(frame->paAnno->isVisible());
    EXPECT_EQ(frame->laFrameCaption->text(), QStringLiteral("Debito"));
    // Item 5 is the debt's type, the one shown on opening, before any menu entry is used.
    EXPECT_EQ(frame->DebtItem, 5);
    // The item menu: seven entries, the type's reading "Debito".
    const QList<QAction*> entries = frame->pmDebiti->actions();
    ASSERT_EQ(entries.size(), 7);
    EXPECT_EQ(frame->aDebTipo->text(), QStringLiteral("Debito"));
    EXPECT_EQ(frame->aDebTipo->toolTip(), QStringLiteral("Caricamento del debito"));

    EXPECT_EQ(Grid().Cells(kDebFis, kDebCaruso), QStringLiteral("Carenza formativa"));
    // The record carries the key of the stored row. A key of 0, as checked below, means that the
    // cell has no stored debt.
    EXPECT_EQ(Rec(kDebFis, kDebCaruso)->iDebId, 15);
    EXPECT_EQ(Grid().Cells(kDebMat, kDebLeone), QStringLiteral("Lacune lievi"));
    // Last year's debt of Conti is not this year's grid.
    EXPECT_EQ(Rec(kDebMat, 4)->iDebId, 0);
    // Gentile does not take sport: a locked, empty record.
    EXPECT_TRUE(Rec(kDebSms, kDebGentile)->Locked);
    // A locked cell still holds a record, an empty one, so code that reads records need not treat
    // it apart.
    EXPECT_TRUE(TfrqovCarDeb::IsDebtEmpty(*Rec(kDebSms, kDebGentile)));
    // The next pupil's cell in the same column is open: the lock depends on pupil and subject
    // together, not on the column alone.
    EXPECT_FALSE(Rec(kDebSms, kDebGentile + 1)->Locked);
    // Loading and filling the cells must not count as an edit, or leaving an untouched frame would
    // raise the save question.
    EXPECT_FALSE(Grid().Modificato);

    // The action is fetched through a function because it belongs to a frame that exists only once
    // Open has run. Lambdas without captures convert to this plain pointer.
    struct Case {
        QAction* (*action)(TfrqovCarDeb&);
        const char* caption;
        int item;
        QString leone;
    };
    // The type comes last although it is the opening item, so its action is tested as a real
    // change back from another item. Captions set by an action end with a blank, unlike the one on
    // opening. The note shows as "Si": the cell tells that there is one, not what it says.
    const Case cases[] = {
        {[](TfrqovCarDeb& f) { return f.aDebEsito; }, "Esito debito ", 3, QStringLiteral("Non recuperato")},
        {[](TfrqovCarDeb& f) { return f.aDataAttr; }, "Data attribuzione ", 1, DateToStr(EncodeDate(2026, 6, 10))},
        {[](TfrqovCarDeb& f) { return f.aDataVer; }, "Data verifica ", 2, DateToStr(EncodeDate(2026, 9, 2))},
        {[](TfrqovCarDeb& f) { return f.aDocAttr; }, "Docente che attribuisce ", 4, QStringLiteral("Ferri Paolo")},
        {[](TfrqovCarDeb& f) { return f.aDocVer; }, "Docente che verifica ", 6, QStringLiteral("Ferri Paolo")},
        {[](TfrqovCarDeb& f) { return f.aDebNota; }, "Nota ", 0, QStringLiteral("Si")},
        {[](TfrqovCarDeb& f) { return f.aDebTipo; }, "Debito ", 5, QStringLiteral("Lacune lievi")},
    };
    for (const Case& c : cases) {
        c.action(*frame)->trigger();
        EXPECT_EQ(frame->DebtItem, c.item);
        EXPECT_EQ(frame->laFrameCaption->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(Grid().Cells(kDebMat, kDebLeone), c.leone) << c.caption;
        // This pupil has no debt in mathematics, so the cell must stay empty for every item, with
        // no zero date or zero id turned into text.
        EXPECT_TRUE(Grid().Cells(kDebMat, kDebCaruso).isEmpty());
    }
}

// Here a row is a subject and the whole debt is spread over its columns, so no item menu is needed
// and the year list takes its place.
TEST_F(DebtEntryTest, SingleLayoutShowsTenColumnsAndTheYears)
{
    Open(1, 7, kClass4B, kDebCaruso);
    ASSERT_EQ(Grid().ColCount(), 10);
    // Columns 0 to 2, the subject and the two averages, count as headings; the debt's own fields
    // begin at column 3.
    EXPECT_EQ(Grid().nColIntest, 3);
    const QStringList headings{QString(),          QStringLiteral("Voto prop."), QStringLiteral("Voto"),
                               QStringLiteral("Data attr."), QStringLiteral("Debito"),     QStringLiteral("Data Ver."),
                               QStringLiteral("Esito"),      QStringLiteral("Docente attr."),
                               QStringLiteral("Docente ver."), QStringLiteral("Nota")};
    // Column 0 is left out of the comparison; its entry in the list is there to keep index and
    // column equal.
    for (int c = 1; c < 10; ++c)
        EXPECT_EQ(Grid().Cells(c, 0), headings[c]);
    EXPECT_FALSE(frame->tbSelCar->isVisible());
    EXPECT_TRUE(frame->paAnno->isVisible());
    EXPECT_EQ(frame->laAnno->text(), QStringLiteral(" Anno "));
    ASSERT_EQ(frame->cbAns->count(), 2);
    EXPECT_EQ(frame->cbAns->itemText(0), QStringLiteral("2024/2025"));
    // The item data is the year's id, 24 for 2024/2025, and this is the value that ends up in
    // ViewAnsId when the year changes.
    EXPECT_EQ(frame->cbAns->itemData(0).toInt(), 24);
    EXPECT_EQ(frame->cbAns->currentText(), QStringLiteral("2025/2026"));

    // Physics: the averages of the files with every digit, then the debt.
    const int fis = RowOf(6);
    EXPECT_EQ(Grid().Cells(1, fis), QStringLiteral("7,75"));
    // The stored average is shown unrounded, with 15 significant digits. Averages worked out from
    // linked grids are rounded to 2 decimals instead, as a later test shows.
    EXPECT_EQ(Grid().Cells(2, fis), QStringLiteral("7,66666666666667"));
    EXPECT_EQ(Grid().Cells(3, fis), DateToStr(EncodeDate(2026, 6, 10)));
    EXPECT_EQ(Grid().Cells(4, fis), QStringLiteral("Carenza formativa"));
    EXPECT_TRUE(Grid().Cells(6, fis).isEmpty());
    EXPECT_EQ(Grid().Cells(7, fis), QStringLiteral("Ferri Paolo"));
    // Key 15 is the debt that the class layout shows for this pupil in physics: both layouts load
    // the same stored row.
    EXPECT_EQ(Rec(1, fis)->iDebId, 15);
    // A subject without debt or averages.
    const int ita = RowOf(1);
    // Zero ids, zero dates and missing averages must all come out as empty text.
    for (int c = 1; c < 10; ++c)
        EXPECT_TRUE(Grid().Cells(c, ita).isEmpty()) << c;
    EXPECT_EQ(frame->laMedia->text().trimmed(), QStringLiteral("Numero debiti: 1"));
}

// The same seven pickers are reached in two ways, by the focused column in the single layout and
// by the current item in the class layout.
TEST_F(DebtEntryTest, PickerOpensByColumnAndByItem)
{
    struct Case {
        int layout;
        int colOrItem;  // single: the column; class: the item
        int kind;
    };
    // Every kind appears once for each layout. The outcome, for example, is column 6 of a single
    // pupil and item 3 of the class, and both must open kind 15.
    const Case cases[] = {
        {1, 3, 11}, {1, 4, 14}, {1, 5, 12}, {1, 6, 15}, {1, 7, 16}, {1, 8, 17}, {1, 9, 20},
        {0, 1, 11}, {0, 5, 14}, {0, 2, 12}, {0, 3, 15}, {0, 4, 16}, {0, 6, 17}, {0, 0, 20},
    };
    for (const Case& c : cases) {
        Open(c.layout, 7, kClass4B, kDebLeone);
        // Both layouts are led to the same debt: the row is the subject's in one and the pupil's
        // in the other.
        const int row = c.layout == 1 ? RowOf(2) : kDebLeone;
        int col = c.colOrItem;
        // In the class layout the column only says which subject, so the item is set first and the
        // focus then goes to mathematics.
        if (c.layout == 0) {
            frame->ShowDebtItem(c.colOrItem);
            col = kDebMat;
        }
        TfmqovSelItem* picker = PickerOn(col, row);
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->ItemCode, c.kind) << c.layout << " " << c.colOrItem;
        // The picker must open on the value the record holds: outcome 3, type 2, the check date or
        // the note's text. Otherwise a plain confirmation would change the debt.
        if (c.kind == 15) {
            EXPECT_EQ(picker->CurrentId, 3);
        }
        if (c.kind == 14) {
            EXPECT_EQ(picker->CurrentId, 2);
        }
        if (c.kind == 12) {
            EXPECT_EQ(picker->mcData->selectedDate(), QDate(2026, 9, 2));
        }
        if (c.kind == 20) {
            EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("Prova di settembre non superata."));
        }
        // The picker is still there after the trigger returns, so each round removes its own
        // before the next frame is opened.
        delete picker;
    }
    // The picker's choice lands in the record and the cell.
    Open(1, 7, kClass4B, kDebLeone);
    const int mat = RowOf(2);
    TfmqovSelItem* picker = PickerOn(6, mat);
    // The choice is made by id, not by position in the list, so the order of the outcomes does not
    // matter.
    picker->SelectItemByData(1);
    // Confirming writes the id to the record, its description to the cell and marks the grid
    // modified; nothing is saved yet.
    picker->buOkClick();
    EXPECT_EQ(Rec(1, mat)->iDesDedId, 1);
    EXPECT_EQ(Grid().Cells(6, mat), QStringLiteral("Recuperato"));
    EXPECT_TRUE(Grid().Modificato);
    delete picker;
}

// The two ways of clearing differ in reach: "Cancella" asks and empties the whole debt, Backspace
// empties one field without a question.
TEST_F(DebtEntryTest, CancellaAndBackspace)
{
    Open(0, 7);
    ASSERT_TRUE(Grid().FocusCell(kDebMat, kDebLeone));
    // The answer is queued before the action, because the question is put and answered while
    // trigger is still running.
    recorder->Answer(IDNO);
    frame->aDel->trigger();
    EXPECT_EQ(recorder->Last().text, QStringLiteral("Confermi la cancellazione del debito?"));
    EXPECT_EQ(Rec(kDebMat, kDebLeone)->iDtpDtdId, 2);
    EXPECT_FALSE(Grid().Modificato);
    recorder->Answer(IDYES);
    frame->aDel->trigger();
    const auto rec = Rec(kDebMat, kDebLeone);
    // The key is what lets the later save find the stored row and delete it. A record that is
    // empty and has no key would leave that row in place.
    EXPECT_EQ(rec->iDebId, 17) << "only the key stays";
    EXPECT_TRUE(TfrqovCarDeb::IsDebtEmpty(*rec));
    EXPECT_TRUE(rec->sDocAttr.isEmpty());
    EXPECT_TRUE(Grid().Cells(kDebMat, kDebLeone).isEmpty());
    EXPECT_TRUE(Grid().Modificato);

    // Backspace by column in the single layout: the value and its description.
    struct Case {
        int col;
        bool (*cleared)(const TRecDeb&);
    };
    // Fields that hold an id are cleared together with their description. If one stayed, the
    // record would contradict itself: a name without a person, or an id shown as nothing.
    const Case cases[] = {
        {3, [](const TRecDeb& r) { return r.dDebAttr == 0; }},
        {4, [](const TRecDeb& r) { return r.iDtpDtdId == 0 && r.sDtdLDesc.isEmpty(); }},
        {5, [](const TRecDeb& r) { return r.dDebVer == 0; }},
        {6, [](const TRecDeb& r) { return r.iDesDedId == 0 && r.sDedLDesc.isEmpty(); }},
        {7, [](const TRecDeb& r) { return r.iAnaId_Attr == 0 && r.sDocAttr.isEmpty(); }},
        {8, [](const TRecDeb& r) { return r.iAnaId_Ver == 0 && r.sDocVer.isEmpty(); }},
        {9, [](const TRecDeb& r) { return r.bDebNota.isEmpty(); }},
    };
    for (const Case& c : cases) {
        // Each round opens the frame anew, so one field is cleared from a complete debt; the
        // clearing of the round before was never saved.
        Open(1, 7, kClass4B, kDebLeone);
        const int row = RowOf(2);
        ASSERT_TRUE(Grid().FocusCell(c.col, row));
        Backspace();
        EXPECT_TRUE(c.cleared(*Rec(1, row))) << c.col;
        EXPECT_TRUE(Grid().Cells(c.col, row).isEmpty());
        // One missing field does not make a debt empty. This matters on saving, where an empty
        // record with a key means deletion.
        EXPECT_FALSE(TfrqovCarDeb::IsDebtEmpty(*Rec(1, row)));
        EXPECT_TRUE(Grid().Modificato);
    }
    // Columns 0-2 clear nothing and still mark the frame modified; the class layout clears by item.
    Open(0, 7);
    ASSERT_TRUE(Grid().FocusCell(kDebMat, kDebLeone));
    // Changing the item leaves the focus where it was, so Backspace acts on the same pupil and
    // subject, now on the check date.
    frame->aDataVer->trigger();
    Backspace();
    EXPECT_EQ(Rec(kDebMat, kDebLeone)->dDebVer, 0);
    // The type, which was on display before the item changed, must survive: only the item shown is
    // cleared.
    EXPECT_EQ(Rec(kDebMat, kDebLeone)->iDtpDtdId, 2);
    EXPECT_TRUE(Grid().Modificato);
}

// In the class layout the count is that of the focused pupil's row and follows the focus.
TEST_F(DebtEntryTest, RowSummaryCountsTheDebts)
{
    Open(0, 7);
    ASSERT_TRUE(Grid().FocusCell(kDebMat, kDebLeone));
    EXPECT_EQ(frame->laMedia->text().trimmed(), QStringLiteral("Numero debiti: 1"));
    ASSERT_TRUE(Grid().FocusCell(kDebMat, kDebLeone + 1));
    // With no debts the label is hidden instead of showing a zero.
    EXPECT_FALSE(frame->laMedia->isVisible());
}

// The year list changes at the key press, before the question is answered, so each answer has to
// leave list, session and data module in agreement.
TEST_F(DebtEntryTest, YearChangeAsksBeforeDroppingChanges)
{
    struct Case {
        int answer;
        int yearAfter;
        bool saved;
    };
    // Cancel stays in year 25 with the edits, No moves to 24 and drops them, Yes moves to 24 after
    // writing them.
    const Case cases[] = {{IDCANCEL, 25, false}, {IDNO, 24, false}, {IDYES, 24, true}};
    for (const Case& c : cases) {
        // The Yes case writes to the debts file, so the files are laid down again for each round
        // and no case depends on the one before.
        DemoSchool::WriteSiblingFiles(WorkDir());
        Open(1, 7, kClass4B, kDebLeone);
        const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml")));
        const int row = RowOf(2);
        ASSERT_TRUE(Grid().FocusCell(9, row));
        // Clearing the note is the edit that makes the question appear.
        Backspace();
        recorder->Clear();
        recorder->Answer(c.answer);
        frame->cbAns->setFocus();
        // A real key press is sent so that the list's own handlers run. The list opens on its last
        // entry, 2025/2026, and one step up is 2024/2025.
        QTest::keyClick(frame->cbAns, Qt::Key_Up);
        ASSERT_EQ(recorder->Count(), 1);
        EXPECT_EQ(recorder->Last().text,
                  QStringLiteral("Attenzione!\r\rI dati sono stati modificati.\rPer cambiare anno scolastico di lavoro "
                                 "occorre salvarli.\r\rSalvare i dati modificati?"));
        EXPECT_EQ(frame->Session.ViewAnsId, c.yearAfter);
        EXPECT_EQ(Dm().ViewAnsId, c.yearAfter);
        // After Cancel the list has to be put back to 25, although the key had already moved it.
        EXPECT_EQ(frame->cbAns->currentData().toInt(), c.yearAfter);
        // After No or Yes the grid holds the freshly loaded year and so is unmodified; after
        // Cancel the edit is still pending.
        EXPECT_EQ(Grid().Modificato, c.answer == IDCANCEL);
        // Comparing bytes shows that Cancel and No write nothing at all, not even the same data in
        // another form.
        EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml"))) != before, c.saved);
    }
    // Unmodified: no question, the other year at once.
    Open(1, 7, kClass4B, kDebLeone);
    recorder->Clear();
    frame->cbAns->setFocus();
    QTest::keyClick(frame->cbAns, Qt::Key_Up);
    EXPECT_EQ(recorder->Count(), 0);
    EXPECT_EQ(frame->Session.ViewAnsId, 24);
}

// One save does all three things at once, an update, a deletion and an insertion, in a file that
// also holds rows of other years and classes.
TEST_F(DebtEntryTest, FileSaveTouchesOnlyTheDebtsTheGridCovers)
{
    Open(0, 7);
    // Leone's debt made up, Caruso's cancelled, a new one for Amato in mathematics.
    Rec(kDebMat, kDebLeone)->iDesDedId = 1;
    Rec(kDebMat, kDebLeone)->sDedLDesc = QStringLiteral("Recuperato");
    ASSERT_TRUE(Grid().FocusCell(kDebFis, kDebCaruso));
    recorder->Answer(IDYES);
    frame->aDel->trigger();
    ASSERT_TRUE(Grid().FocusCell(kDebMat, 1));
    // The action works on the focused cell. This pupil has no debt in mathematics, so it fills an
    // empty record with key 0, which the save must insert.
    frame->aDebDef->trigger();
    EXPECT_TRUE(Grid().Modificato);
    frame->SaveData();
    EXPECT_FALSE(Grid().Modificato);

    // The short descriptions beside the outcome and the type are those of the ones chosen (DebEsi.xml, DebTip.xml).
    const QStringList columns{QStringLiteral("iAnaId"),    QStringLiteral("iAnsId"),          QStringLiteral("iMatId"),
                              QStringLiteral("sMatSDesc"), QStringLiteral("iDesSufficiente"), QStringLiteral("iDesDedId"),
                              QStringLiteral("iDtpDtdId"), QStringLiteral("iSitId"),          QStringLiteral("sDocVer"),
                              QStringLiteral("sDedSDesc"), QStringLiteral("sDtdSDesc")};
    // The rows are read back from the file and not from the grid, to check what was really stored.
    const auto rows = DebtRowsByKey(PacketRows(QStringLiteral("ClsDeb.xml")), columns);
    // Row 15 is gone and the new row has key 18, one above the highest key before, 17.
    EXPECT_EQ(rows.keys(), (QStringList{QStringLiteral("1"), QStringLiteral("17"), QStringLiteral("18"),
                                        QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}))
        << "Caruso's row gone; every other year's and class's row kept";
    // The flag after the subject's name turned to 1 because the outcome is now 1, and REC and LL
    // are the short forms of outcome 1 and type 2. The test set neither: the save derives them
    // from the ids.
    EXPECT_EQ(rows.value(QStringLiteral("17")),
              QStringLiteral("1110|25|2|Mat.|1|1|2|2110|Ferri Paolo|REC|LL")) << "its own values changed, the rest kept";
    // The new row has type 1 and therefore CF; without an outcome its id and flag are 0 and its
    // short form is empty.
    EXPECT_EQ(rows.value(QStringLiteral("18")), QStringLiteral("1101|25|2|Mat.|0|0|1|2101|Ferri Paolo||CF"));
    EXPECT_EQ(rows.value(QStringLiteral("2")), QStringLiteral("1002|25|3|Ingl.|0|0|2|2002|||LL"));
    // The save writes its results back to the records: the new key, a 0 for the deleted row and
    // the derived flag. Without the key, the next save would insert the same debt again.
    EXPECT_EQ(Rec(kDebMat, 1)->iDebId, 18);
    EXPECT_EQ(Rec(kDebFis, kDebCaruso)->iDebId, 0);
    EXPECT_TRUE(Rec(kDebMat, kDebLeone)->iDesSufficiente);

    // Saved again unchanged: the same file.
    const QByteArray once = ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml")));
    frame->SaveData();
    // Equal bytes prove that a repeated save neither adds rows nor renumbers or reorders them.
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml"))), once);
}

// An empty grid is the risky case for a save, since absent rows could be mistaken for deleted
// debts.
TEST_F(DebtEntryTest, SingleLayoutSavesTheYearShown)
{
    Open(1, 7, kClass4B, 4);  // Conti: last year's debt in mathematics
    frame->cbAns->setFocus();
    QTest::keyClick(frame->cbAns, Qt::Key_Up);
    ASSERT_EQ(frame->Session.ViewAnsId, 24);
    // Last year's subjects are not in the package's files: no rows to save, nothing changes.
    const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml")));
    frame->SaveData();
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml"))), before);
}

// The save must be all or nothing: either the new file is complete or the old one stays.
TEST_F(DebtEntryTest, AFailedSaveLeavesTheFileByteForByte)
{
    // Taking a column out of the file gives the save something it cannot write, so it throws part
    // of the way through.
    WriteWorkFile(QStringLiteral("ClsDeb.xml"),
                  WithoutColumn(ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml"))), QStringLiteral("sDocVer")));
    // The reference copy is read after the column was removed, as this is the state that must
    // survive.
    const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml")));
    Open(0, 7);
    ASSERT_TRUE(Grid().FocusCell(kDebMat, 1));
    frame->aDebDef->trigger();
    EXPECT_THROW(frame->SaveData(), std::exception);
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsDeb.xml"))), before);
    // The edit is still pending and the new record still has key 0, so a second attempt would
    // treat it as an insertion again.
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_EQ(Rec(kDebMat, 1)->iDebId, 0);
}

// The default type comes from Info.ini, with 1 when the key is absent, empty or 0. The assignment
// date is today and the teacher is the one of the subject.
TEST_F(DebtEntryTest, AssegnaDebitoFromTheFiles)
{
    struct Case {
        const char* key;  // the DebDef line of Info.ini; none when null
        int type;
        QString typeText;
    };
    const Case cases[] = {
        {nullptr, 1, QStringLiteral("Carenza formativa")},
        {"iDtpDtdId=", 1, QStringLiteral("Carenza formativa")},
        {"iDtpDtdId=0", 1, QStringLiteral("Carenza formativa")},
        {"iDtpDtdId=3", 3, QStringLiteral("Studio individuale")},
        // Integers that name no type are taken as they stand, with no description.
        {"iDtpDtdId=-1", -1, QString()},
        {"iDtpDtdId=99", 99, QString()},
    };
    for (const Case& c : cases) {
        // The file is written before the frame opens, so the setting is in place whether it is
        // read on opening or by the action.
        SetDebtDefault(c.key);
        Open(1, 7, kClass4B, kDebLeone);
        const int row = RowOf(2);
        ASSERT_TRUE(Grid().FocusCell(4, row));
        frame->aDebDef->trigger();
        const auto rec = Rec(1, row);
        EXPECT_EQ(rec->iDtpDtdId, c.type) << (c.key ? c.key : "no key");
        EXPECT_EQ(rec->sDtdLDesc, c.typeText);
        EXPECT_EQ(DateToStr(rec->dDebAttr), TodayText());
        // The check date and the outcome stay as they were.
        EXPECT_EQ(rec->dDebVer, EncodeDate(2026, 9, 2));
        EXPECT_EQ(rec->iDesDedId, 3);
        EXPECT_EQ(rec->sDedLDesc, QStringLiteral("Non recuperato"));
        // The type and date cells are refreshed at once, including the empty text of a type that
        // has no description.
        EXPECT_EQ(Grid().Cells(4, row), c.typeText);
        EXPECT_EQ(Grid().Cells(3, row), TodayText());
        EXPECT_TRUE(Grid().Modificato);
    }
    // Physics has two teachers: the first both assigns and checks.
    Open(1, 7, kClass4B, kDebLeone);
    // This pupil has no debt in physics, so the action builds one from nothing, while in the loop
    // above it changed an existing one.
    const int fis = RowOf(6);
    ASSERT_TRUE(Grid().FocusCell(3, fis));
    frame->aDebDef->trigger();
    EXPECT_EQ(Rec(1, fis)->iAnaId_Attr, 5002);
    EXPECT_EQ(Rec(1, fis)->iAnaId_Ver, 5002);
    EXPECT_EQ(Grid().Cells(8, fis), QStringLiteral("Ferri Paolo"));
    // The subject has to be set on a new record too, as the save stores it with the debt.
    EXPECT_EQ(Rec(1, fis)->iMatId, 6);

    // A type that is not a number: the error for a bad value shows, the record and the grid stay as they were.
    for (const char* bad : {"x", "1.5"}) {
        SetDebtDefault((QByteArray("iDtpDtdId=") + bad).constData());
        Open(1, 7, kClass4B, kDebLeone);
        const int mat = RowOf(2);
        ASSERT_TRUE(Grid().FocusCell(4, mat));
        // This copies the record's value. Holding the shared pointer would compare the record with
        // itself and never fail.
        const TRecDeb before = *Rec(1, mat);
        recorder->Clear();
        frame->aDebDef->trigger();
        ASSERT_EQ(recorder->Count(), 1) << bad;
        EXPECT_EQ(recorder->Requests().front().text,
                  QStringLiteral("'%1' non è un valore intero valido").arg(QLatin1String(bad)));
        // Type, date and teacher are all checked, because the error must come before any field is
        // written; a half-filled debt could otherwise be saved.
        EXPECT_EQ(Rec(1, mat)->iDtpDtdId, before.iDtpDtdId) << bad;
        EXPECT_EQ(Rec(1, mat)->dDebAttr, before.dDebAttr);
        EXPECT_EQ(Rec(1, mat)->iAnaId_Attr, before.iAnaId_Attr);
        EXPECT_FALSE(Grid().Modificato);
    }
}

// When the grades and proposals are open in the same window, the averages come from those grids,
// including values not saved yet, and no longer from the files.
TEST_F(DebtEntryTest, AveragesFromTheLinkedGrids)
{
    // The grades and proposed grades frames of the single-pupil window, Caruso's.
    OpenSession(kClass4B, kDebCaruso);
    ASSERT_EQ(Dm().SfiId, 2);
    std::unique_ptr<TfrqovCarVot> grades = MakeFrame<TfrqovCarVot>(1, 0);
    std::unique_ptr<TfrqovCarVot> proposals = MakeFrame<TfrqovCarVot>(1, 1);
    // The frame is built by hand because the links must be set before Prepare, which already uses
    // them while loading. Open would leave no moment to do so.
    const auto debts = [&](bool withGrades, bool withProposals) {
        frame.reset();
        auto f = std::make_unique<TfrqovCarDeb>();
        f->WindowKind = 1;
        f->Session = qovCurrentSession(Dm());
        f->LinkedGradesGrid = withGrades ? grades->grGrid : nullptr;
        f->LinkedProposalsGrid = withProposals ? proposals->grGrid : nullptr;
        f->show();
        f->Prepare(7);
        frame = std::move(f);
    };
    // A proposal in physics typed in the window, its component out of the average: counted all the same.
    TqurStringGrid& vtp = *proposals->grGrid;
    int fisRow = -1;
    // Counting from nRowIntest skips the heading rows. The start value of -1 lets the check after
    // the loop tell a missing subject from a valid row.
    for (int r = vtp.nRowIntest; r < vtp.RowCount(); ++r)
        if (const auto mat = vtp.SubjectOf(vtp.nColIntest, r); mat && mat->sMatLDesc == QStringLiteral("Fisica"))
            fisRow = r;
    ASSERT_GE(fisRow, 0);
    for (int c = vtp.nColIntest; c < vtp.ColCount(); ++c)
        if (const auto rec = vtp.Objects<TRecVot>(c, fisRow); rec && !rec->Locked) {
            rec->iValDato = 6.5;
            // The value itself is in the average while its component is not, to show that the
            // debts frame looks at the first flag and ignores the second for proposals.
            rec->bValInMed = true;
            if (const auto cmp = vtp.ComponentOf(c, fisRow))
                cmp->bInMedia = false;
            // A single value is typed, so the expected average is that value, 6,5.
            break;
        }

    struct Case {
        bool grades, proposals;
        QString vot, vtp;
    };
    // One linked grid is enough to turn the file averages off: the column without a grid stays
    // empty. The file values 7,67 and 7,75 appear only when neither is linked.
    const Case cases[] = {
        // Both grids: loading takes the grades only, the recomputation at the end fills both.
        {true, true, QStringLiteral("5"), QStringLiteral("6,5")},
        {true, false, QStringLiteral("5"), QString()},
        {false, true, QString(), QStringLiteral("6,5")},
        {false, false, QStringLiteral("7,66666666666667"), QStringLiteral("7,75")},
    };
    for (const Case& c : cases) {
        debts(c.grades, c.proposals);
        const int fis = RowOf(6);
        EXPECT_EQ(Grid().Cells(2, fis), c.vot) << c.grades << c.proposals;
        EXPECT_EQ(Grid().Cells(1, fis), c.vtp) << c.grades << c.proposals;
    }
    // Grades 7 and 7.3333 in the grid: the average rounded to 2 decimals.
    debts(true, true);
    TqurStringGrid& vot = *grades->grGrid;
    int done = 0;
    for (int r = vot.nRowIntest; r < vot.RowCount(); ++r) {
        const auto mat = vot.SubjectOf(vot.nColIntest, r);
        // The subject may be null in some rows, hence the test inside the loop condition, which
        // also skips rows of other subjects.
        for (int c = vot.nColIntest; mat && mat->sMatLDesc == QStringLiteral("Fisica") && c < vot.ColCount(); ++c)
            if (const auto rec = vot.Objects<TRecVot>(c, r); rec && !rec->Locked && done < 2) {
                // The first two open cells get 7 and 7.3333, whose mean is 7.16665 and shows as
                // 7,17. The remaining records are taken out of the average so that older grades do
                // not disturb the figure.
                rec->iValDato = done == 0 ? 7 : 7.3333;
                rec->bValInMed = true;
                ++done;
            } else if (rec) {
                rec->bValInMed = false;
            }
    }
    ASSERT_EQ(done, 2);
    // Writing to the records directly tells the debts frame nothing, so the recomputation is
    // called explicitly.
    frame->RecomputeAverages();
    EXPECT_EQ(Grid().Cells(2, RowOf(6)), QStringLiteral("7,17"));
    // The frame belongs to the fixture and would outlive the two local frames whose grids it is
    // linked to, so it goes first.
    frame.reset();
}

// With the class window open, the single pupil's frame takes its debt from the class grid and
// saves back to it, so the two views agree.
TEST_F(DebtEntryTest, SingleLayoutFollowsTheClassWindow)
{
    Open(0, 7);
    // The fixture's frame is moved aside so that the class frame stays alive while a second one
    // takes its place.
    std::unique_ptr<TfrqovCarDeb> classFrame = std::move(frame);
    ClassWindowStandIn window;
    // The grid is registered under kind 7, with the pupil's row as the current one, which is how
    // the single frame finds the matching records.
    window.grids.insert(7, classFrame->grGrid);
    window.kind = 7;
    window.row = kDebLeone;
    Act().ClassWindowOpen = true;
    Act().ClassWindow = &window;
    // The file still says outcome 3. Seeing 1 in the single frame below can therefore only come
    // from the class grid.
    classFrame->grGrid->Objects<TRecDeb>(kDebMat, kDebLeone)->iDesDedId = 1;  // not saved yet
    Dm().AnaId = 1110;
    Dm().OpenPupil(2110);
    frame = MakeFrame(1, 7);
    const int mat = RowOf(2);
    EXPECT_EQ(Rec(1, mat)->iDesDedId, 1);
    // A shared record would let edits show in the class before they are saved, and dropping them
    // would be impossible.
    EXPECT_NE(Rec(1, mat).get(), classFrame->grGrid->Objects<TRecDeb>(kDebMat, kDebLeone).get()) << "a copy";
    Rec(1, mat)->sDocVer = QStringLiteral("Rota Marco");
    frame->SaveData();
    EXPECT_EQ(classFrame->grGrid->Objects<TRecDeb>(kDebMat, kDebLeone)->sDocVer, QStringLiteral("Rota Marco"));
    // The class cell keeps showing the type, its current item; the save must not put another
    // field's text there.
    EXPECT_EQ(classFrame->grGrid->Cells(kDebMat, kDebLeone), QStringLiteral("Lacune lievi"));
    // The global activations hold a pointer to a local object, so it is withdrawn before that
    // object goes out of scope.
    Act().ClassWindowOpen = false;
    Act().ClassWindow = nullptr;
    frame.reset();
}

// ---- the school office's database ------------------------------------------------------------------------------

TEST_F(DebtEntryDbTest, LoadsAsTheFilesWithTheDatabasesAverages)
{
    Open(0, 7);
    // The database lists the class's own subjects only.
    EXPECT_EQ(Grid().ColCount(), 7);
    // With six subjects instead of eight the columns shift, so these local values hide the
    // constants of the same name.
    const int kDebFis = ColOf(6), kDebMat = ColOf(2), kDebSms = ColOf(7);
    EXPECT_EQ(Grid().Cells(kDebFis, kDebCaruso), QStringLiteral("Carenza formativa"));
    EXPECT_EQ(Rec(kDebFis, kDebCaruso)->iDebId, 15);
    EXPECT_EQ(Grid().Cells(kDebMat, kDebLeone), QStringLiteral("Lacune lievi"));
    EXPECT_EQ(Rec(kDebMat, kDebLeone)->sDocVer, QStringLiteral("Ferri Paolo"));
    EXPECT_TRUE(Rec(kDebSms, kDebGentile)->Locked);

    // Caruso's proposals in physics 7, 7, 6: their average rounded; the grades' as the database gives it.
    const QString cmp = Rows(QStringLiteral("SELECT iClsMatCmpId FROM TClsMatCmp WHERE iClsSesMatId = 3024 AND "
                                            "iCmpScaId = 202"))
                            .value(0);
    // Keys start at 901 for the rows added here.
    int key = 900;
    // The levels stand for 7, 7 and 6: 20 / 3 = 6.666..., shown as 6,67.
    for (int level : {1307, 1307, 1306})
        Exec(QStringLiteral("INSERT INTO TVTP_PROPOSTI (iVtpId, iClsMatCmpId, iSitId, iPrpScaLivId) VALUES (%1, %2, "
                            "2103, %3)")
                 .arg(++key)
                 .arg(cmp)
                 .arg(level));
    // The averages are read on loading, so the frame is opened again after the rows are inserted.
    Open(1, 7, kClass4B, kDebCaruso);
    const int fis = RowOf(6);
    EXPECT_EQ(Grid().Cells(1, fis), QStringLiteral("6,67"));
    EXPECT_EQ(Grid().Cells(2, fis), QStringLiteral("5"));
    // The pupil's years from the database.
    ASSERT_EQ(frame->cbAns->count(), 2);
    EXPECT_EQ(frame->cbAns->itemText(0), QStringLiteral("2024/2025"));
    EXPECT_EQ(frame->cbAns->currentText(), QStringLiteral("2025/2026"));
    Open(1, 7, kClass4B, 20);  // Zanetti came this year
    // The list offers the years the pupil has, not all the school's years.
    EXPECT_EQ(frame->cbAns->count(), 1);
}

// The database counterpart of the file save, with attention to fields that must be stored as null
// and not as zero or empty text.
TEST_F(DebtEntryDbTest, SaveUpdatesDeletesAndInsertsWithNulls)
{
    // Dates are reduced to year or month so that the result does not depend on the driver's date
    // format. Null fields come back as "-".
    const QString debts = QStringLiteral(
        "SELECT iDebId, iSitId, iMatId, iDtpDtdId, iDesDedId, EXTRACT(YEAR FROM dDebAttr), EXTRACT(MONTH FROM dDebVer), "
        "iAnaId_Attr, "
        "iAnaId_Ver, bDebNota, EXTRACT(YEAR FROM dStart) FROM TDeb_Debiti WHERE iSitId IN (2101, 2103, 2110) ORDER BY "
        "iDebId");
    QzGlobalValues().SetValue(QStringLiteral("QURP_CarDeb_dAttr"), VarFromDateTime(EncodeDate(2026, 6, 12)));
    // A null check date is a legal default and must reach the table as null.
    QzGlobalValues().SetValue(QStringLiteral("QURP_CarDeb_dVer"), VarNull());
    QzGlobalValues().SetValue(QStringLiteral("QURP_CarDeb_Dtd"), 2);
    QzGlobalValues().SetValue(QStringLiteral("QURP_CarDeb_Ded"), 1);
    Open(0, 7);
    const int kDebFis = ColOf(6), kDebMat = ColOf(2);
    Rec(kDebMat, kDebLeone)->iDesDedId = 2;
    // Emptying the note on an existing debt checks that an update can also set a field back to
    // null.
    Rec(kDebMat, kDebLeone)->bDebNota.clear();
    ASSERT_TRUE(Grid().FocusCell(kDebFis, kDebCaruso));
    recorder->Answer(IDYES);
    frame->aDel->trigger();
    ASSERT_TRUE(Grid().FocusCell(kDebMat, 1));
    frame->aDebDef->trigger();
    EXPECT_EQ(Rec(kDebMat, 1)->sDtdLDesc, QStringLiteral("Lacune lievi"));
    EXPECT_EQ(Rec(kDebMat, 1)->sDedLDesc, QStringLiteral("Recuperato"));
    EXPECT_EQ(Rec(kDebMat, 1)->sDocAttr, QStringLiteral("Ferri Paolo"));
    frame->SaveData();
    // Row 17 has outcome 2 and a null note but keeps its September check; row 15 is deleted; row
    // 18 is new, with type 2 and outcome 1 from the global values and no check date.
    EXPECT_EQ(Rows(debts), (QStringList{QStringLiteral("17|2110|2|2|2|2026|9|5002|5002|-|2025"),
                                        QStringLiteral("18|2101|2|2|1|2026|-|5002|5002|-|2025")}));
    EXPECT_EQ(Rec(kDebMat, 1)->iDebId, 18);
    EXPECT_TRUE(Rec(kDebMat, 1)->iDesSufficiente) << "outcome 1 is made up";
    EXPECT_EQ(Rec(kDebFis, kDebCaruso)->iDebId, 0);
    // Saved again: updated, not inserted twice.
    frame->SaveData();
    EXPECT_EQ(Rows(debts).size(), 2);
}

// The defaults are read from global values in this mode; when they do not exist, the action
// reports it and writes no field.
TEST_F(DebtEntryDbTest, AssegnaDebitoWithoutTheGlobalValuesChangesNothing)
{
    Open(0, 7);
    const int kDebMat = ColOf(2);
    ASSERT_TRUE(Grid().FocusCell(kDebMat, 1));
    recorder->Clear();
    frame->aDebDef->trigger();
    ASSERT_EQ(recorder->Count(), 1);
    EXPECT_TRUE(recorder->Last().text.contains(QStringLiteral("Variabile inesistente")));
    // The record must be wholly empty: a teacher or a date left behind would be saved as a debt.
    EXPECT_TRUE(TfrqovCarDeb::IsDebtEmpty(*Rec(kDebMat, 1)));
    EXPECT_FALSE(Grid().Modificato);
}

// "Assegna debito" in "Segreteria": the type and the outcome described from the office's tables (each detail under
// its kind), the teachers from who teaches the subject in the class, named from their personal records; a type or
// an outcome the tables do not hold leaves its description empty.
TEST_F(DebtEntryDbTest, AssegnaDebitoReadsTheOfficesTables)
{
    struct Case {
        int type, outcome;
        QString typeText, outcomeText;
    };
    // In the last case neither id is in the tables: the ids are still taken as given and only the
    // descriptions are empty.
    const Case cases[] = {
        {3, 3, QStringLiteral("Studio individuale"), QStringLiteral("Non recuperato")},
        {1, 2, QStringLiteral("Carenza formativa"), QStringLiteral("Recuperato in parte")},
        {99, 98, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QzGlobalValues().SetValue(QStringLiteral("QURP_CarDeb_dAttr"), VarFromDateTime(EncodeDate(2026, 6, 12)));
        QzGlobalValues().SetValue(QStringLiteral("QURP_CarDeb_dVer"), VarFromDateTime(EncodeDate(2026, 9, 1)));
        QzGlobalValues().SetValue(QStringLiteral("QURP_CarDeb_Dtd"), c.type);
        QzGlobalValues().SetValue(QStringLiteral("QURP_CarDeb_Ded"), c.outcome);
        // The pupil has a debt in mathematics but none in physics, so all values checked below
        // come from the action.
        Open(1, 7, kClass4B, kDebLeone);
        const int fis = RowOf(6);  // physics, two teachers in 4B
        ASSERT_GE(fis, 0);
        ASSERT_TRUE(Grid().FocusCell(4, fis));
        recorder->Clear();
        frame->aDebDef->trigger();
        EXPECT_EQ(recorder->Count(), 0);
        const auto rec = Rec(1, fis);
        EXPECT_EQ(rec->iDtpDtdId, c.type);
        EXPECT_EQ(rec->sDtdLDesc, c.typeText);
        EXPECT_EQ(rec->iDesDedId, c.outcome);
        EXPECT_EQ(rec->sDedLDesc, c.outcomeText);
        // Unlike the file mode, which uses today, both dates are the ones set in the global
        // values.
        EXPECT_EQ(rec->dDebAttr, EncodeDate(2026, 6, 12));
        EXPECT_EQ(rec->dDebVer, EncodeDate(2026, 9, 1));
        // Of the two teachers of physics the first is used for both roles.
        EXPECT_EQ(rec->iAnaId_Attr, 5002);
        EXPECT_EQ(rec->sDocAttr, QStringLiteral("Ferri Paolo"));
        EXPECT_EQ(rec->iAnaId_Ver, 5002);
        EXPECT_EQ(rec->sDocVer, QStringLiteral("Ferri Paolo"));
        EXPECT_EQ(Grid().Cells(4, fis), c.typeText);
        EXPECT_TRUE(Grid().Modificato);
    }
}

// The subject layout has the single layout's columns but one pupil per row. Its one subject is
// attached to the corner cell, as neither rows nor columns stand for subjects.
TEST_F(DebtEntryDbTest, SubjectLayoutShowsItsSubjectsPupils)
{
    // 3024 is the key of physics within the class's session, not the subject's own id, which is 6.
    Open(2, 7, kClass4B, 1, 3024);  // physics
    ASSERT_TRUE(Grid().Objects<TRecMat>(0, 0));
    EXPECT_EQ(Grid().Objects<TRecMat>(0, 0)->iId, 6);
    EXPECT_EQ(Grid().ColCount(), 10);
    EXPECT_EQ(Grid().RowCount(), 21);
    EXPECT_EQ(Grid().Cells(4, kDebCaruso), QStringLiteral("Carenza formativa"));
    EXPECT_EQ(Grid().Cells(2, kDebCaruso), QStringLiteral("5"));
    EXPECT_FALSE(frame->tbSelCar->isVisible());
    EXPECT_FALSE(frame->paAnno->isVisible());
}

// This checks the wiring of the real window: which layout the debts frame gets and which grids
// feed its averages.
TEST_F(DebtEntryDbTest, SubjectWindowHoldsTheDebtsOfItsSubject)
{
    OpenSession(kClass4B, 1, 3024);  // physics
    std::unique_ptr<TfmqovCarMat> window(QzCreateForm<TfmqovCarMat>(nullptr));
    window->OpenTabs();
    ASSERT_TRUE(window->pcMain->TabVisible(window->pcMain->IndexOf(window->tsDeb)));
    TfrqovCarDeb* debts = window->frqovCarMatDeb;
    EXPECT_EQ(debts->WindowKind, 2);
    EXPECT_EQ(debts->grGrid->Objects<TRecMat>(0, 0)->iId, 6);
    EXPECT_EQ(debts->grGrid->Cells(4, kDebCaruso), QStringLiteral("Carenza formativa"));
    // The links must point to the grids of this same window, so that averages follow grades typed
    // there and not yet saved.
    EXPECT_EQ(debts->LinkedGradesGrid.data(), window->frqovCarMatVot->grGrid);
    EXPECT_EQ(debts->LinkedProposalsGrid.data(), window->frqovCarMatVtp->grGrid);
    window->pcMain->SetActivePage(window->tsDeb);
    EXPECT_EQ(window->ActiveTabKind(), 7);

    // The teacher's mode keeps the tab hidden.
    Act().Mode = QStringLiteral("Docente");
    // The tabs are opened a second time because their visibility is decided there; changing the
    // mode alone does not update a window already built.
    window->OpenTabs();
    EXPECT_FALSE(window->pcMain->TabVisible(window->pcMain->IndexOf(window->tsDeb)));
    // The window is destroyed here, while the fixture's session that its frames rely on still
    // exists.
    window.reset();
}

}  // namespace

// The item picker over small grids and small source files: what each kind lists and shows, and what "Assegna"
// writes into the cell and the record of each kind family before the picker follows the new cell.
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovRCarBs.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/FormatSettings.h"
#include "platform/ui/Beep.h"
#include "tests/grading/GradingFixture.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// A frame of no particular kind: the picker only needs its grid and its session.
class StandInFrame : public TfrqovCarBs {
public:
    // The overrides do nothing, so whatever a test finds changed in the grid or its records came
    // from the picker or from the test itself, not from a frame loading or saving.
    void LoadData() override {}
    void SaveToDatabase() override {}
    void CopyToClassWindow() override {}
    void SaveToFiles() override {}
    void SetReadOnly(bool) override {}
};

// A test lays out the grid with Layout, hangs records on its cells, focuses a cell and calls
// OpenPicker. The choice is made through ClickItem, TypeNote or the calendar and written by
// Assign. Results are then read twice: from the cell text and from the record, which the test
// keeps as a second shared pointer to the object stored in the grid.
class SelItemTest : public GradingFixture {
protected:
    // The base fixture runs first because the rest writes under its directories. The source files
    // are on disk before the modules, the frame or a picker exist, so no list can be asked for
    // before its file is there.
    void SetUp() override
    {
        GradingFixture::SetUp();
        recorder.emplace();
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        // A failed copy is a fatal failure, so googletest skips the test body but still runs
        // TearDown. That works with a half-built fixture: resetting an empty frame pointer does
        // nothing.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        WriteSources();
        CreateModules(QStringLiteral("Docente"));
        frame = std::make_unique<StandInFrame>();
        // Class 31 decides which rows of DocCls.xml count as the class's teachers: 501, 502 and
        // 503. Teacher 504 belongs to class 32 and must turn up only in the school's list.
        frame->Session.ClsId = 31;
        frame->resize(700, 300);
        frame->show();
    }
    void TearDown() override
    {
        // The frame goes before the recorder, so the recorder is still in place while the frame
        // and its children are destroyed, and both are gone before the base fixture clears up.
        frame.reset();
        recorder.reset();
        GradingFixture::TearDown();
    }

    // The source files, a few rows each.
    void WriteSources()
    {
        // Components 201 and 202 carry the same level ids 11 to 13 because LevelColumns puts them
        // on one scale. A list built for 201 therefore still serves 202, which
        // LevelListFollowsTheColumnScale relies on. The rows of 204 have the second column at 1,
        // which keeps them out of kind 0 and puts them in kind 2.
        WriteWorkFile(QStringLiteral("LivVot_Tas.xml"),
                      Packet({"iCmpScaId:i4", "iCmpScaTass:i4", "iValId:i4", "sValSDesc:string", "sValLDesc:string"},
                             {{"201", "0", "11", "6", "Sei"},
                              {"201", "0", "12", "7", "Sette"},
                              {"201", "0", "13", "8", "Otto"},
                              {"202", "0", "11", "6", "Sei"},
                              {"202", "0", "12", "7", "Sette"},
                              {"202", "0", "13", "8", "Otto"},
                              {"203", "0", "21", "B", "Buono"},
                              {"203", "0", "22", "D", "Distinto"},
                              {"204", "1", "31", "A", "Avanzato"},
                              {"204", "1", "32", "I", "Iniziale"}}));
        // The ids differ from those of LivVot_Tas.xml for the same component 201: "Sei" is 42 here
        // and 12 is not present at all. A kind 1 list filled from the wrong file would show up at
        // once in its items and its data.
        WriteWorkFile(QStringLiteral("LivVtp.xml"),
                      Packet({"iCmpScaId:i4", "iValId:i4", "sValSDesc:string", "sValLDesc:string"},
                             {{"201", "41", "5", "Cinque"}, {"201", "42", "6", "Sei"}, {"203", "43", "B", "Buono"}}));
        // "Romano Carlo  " keeps two trailing blanks on purpose: the list shows them as they
        // stand, while the cell and the record receive the trimmed name. Tests that click this
        // teacher in the class's list must pass the blanks too.
        WriteWorkFile(QStringLiteral("DocCls.xml"),
                      Packet({"iClsId:i4", "iAnaId:i4", "sDocNome:string"},
                             {{"31", "501", "Bianchi Anna"},
                              {"31", "502", "Romano Carlo  "},
                              {"31", "502", "Romano Carlo  "},  // the same teacher for two subjects
                              {"31", "503", "ROSSI LUCIA"},
                              {"32", "504", "Verdi Paolo"}}));
        // There is no class column here, so the school's list always has five names. Zanetti Ugo,
        // 505, is in this file alone, and choosing him proves that the list really was switched.
        WriteWorkFile(QStringLiteral("DocIst.xml"),
                      Packet({"iAnaId:i4", "sDocNome:string"},
                             {{"501", "Bianchi Anna"},
                              {"502", "Romano Carlo"},
                              {"503", "ROSSI LUCIA"},
                              {"504", "Verdi Paolo"},
                              {"505", "Zanetti Ugo"}}));
        // The two texts of a row land in different places: "Studio individuale" is the caption and
        // the value written to the cell, "Carenza" is shown in the list's second column.
        WriteWorkFile(QStringLiteral("DebTip.xml"),
                      Packet({"iDtpDtdId:i4", "sDtdLDesc:string", "sDtpLDescNorva:string"},
                             {{"1", "Studio individuale", "Carenza"}, {"2", "Corso di recupero", "Debito"}}));
        WriteWorkFile(QStringLiteral("DebEsi.xml"),
                      Packet({"iDesDedId:i4", "sDedLDesc:string", "sDesLDescNorva:string"},
                             {{"1", "Recuperato", "Saldato"}, {"2", "Non recuperato", "Non saldato"}}));
        // The blanks around " ENC " tell the two uses of the short text apart: the list's second
        // column shows it untrimmed, the cell and the record get "ENC".
        WriteWorkFile(QStringLiteral("Enc_Encomio.xml"),
                      Packet({"iEncId:i4", "sEncLDesc:string", "sEncSDesc:string"},
                             {{"7", "Encomio solenne", " ENC "}, {"8", "Menzione", "MEN"}}));
        WriteWorkFile(QStringLiteral("Esi_Esito.xml"),
                      Packet({"iPosFinId:i4", "sStaFinDettLDesc:string", "sStaFinDettSDesc:string"},
                             {{"61", "Ammesso alla classe successiva", " Ammesso "},
                              {"62", "Non ammesso", "Non amm."},
                              {"63", "Sospensione del giudizio", "Sospeso"}}));
    }

    TqurStringGrid& Grid() { return *frame->grGrid; }

    // A grid of `cols` x `rows` cells with `headerRows` header rows and one header column.
    void Layout(int window, int dataKind, int cols, int rows, int headerRows = 1)
    {
        // The tests use window 0 for the class, 1 for a single pupil, 2 for a subject and 3 for
        // debts by teacher. The number matters because it decides where the picker looks for the
        // record: in the focused cell itself for the class window, in a fixed column of the row
        // for the others.
        Grid().SetTipoCar(window);
        // The data kinds used here are 0 for grades, 5 notes, 6 credits, 7 debts, 8 judgements, 9
        // outcomes and 30 debts by teacher.
        Grid().SetTipoDati(dataKind);
        Grid().nRowIntest = headerRows;
        Grid().nColIntest = 1;
        Grid().ScorrOrizz = true;
        // Both counts include the headers. Layout(2, 5, 4, 3) therefore leaves data columns 1 to 3
        // and data rows 1 and 2.
        Grid().SetColCount(cols);
        Grid().SetRowCount(rows);
        // Cleared after the layout calls, so a flag found set later comes from what the test did
        // and not from preparing the grid.
        Grid().Modificato = false;
    }

    // The picker as a frame opens it: pointed at the grid, prepared for the kind, shown without waiting.
    TfmqovSelItem* OpenPicker(int kind, const std::function<void(TfmqovSelItem&)>& load = {})
    {
        // A picker that is still open is used again, so a second OpenPicker in one test prepares
        // the same window for another kind. Tests that want a fresh one close it and flush its
        // deletion first.
        auto* picker = TfmqovSelItem::Current();
        if (!picker)
            picker = QzCreateForm<TfmqovSelItem>(frame.get());
        // The grid is set before the load callback and before PrepareList, since the list may
        // depend on the focused column, as the level kinds do with the scale of their component.
        picker->Grid = &Grid();
        // The callback stands for what the opening frame hands over, such as CurrentId or the
        // date. It has to run before PrepareList, which selects the item matching CurrentId: with
        // 12 on component 201 the list opens on "Sette".
        if (load)
            load(*picker);
        picker->PrepareList(kind);
        picker->show();
        return picker;
    }

    // The list's captions.
    static QStringList Items(const TfmqovSelItem& picker)
    {
        QStringList out;
        for (int i = 0; i < picker.lvItems->topLevelItemCount(); ++i)
            out << picker.lvItems->topLevelItem(i)->text(0);
        return out;
    }
    static QString Selected(const TfmqovSelItem& picker)
    {
        const auto sel = picker.lvItems->selectedItems();
        // With no selection, or more than one item selected, the result is a text such as "<0
        // selected>". A comparison then fails with the count in its message instead of reading a
        // missing item.
        return sel.size() == 1 ? sel.first()->text(0) : QStringLiteral("<%1 selected>").arg(sel.size());
    }
    // Click on the list item with this caption.
    static void ClickItem(TfmqovSelItem& picker, const QString& caption)
    {
        for (int i = 0; i < picker.lvItems->topLevelItemCount(); ++i)
            if (picker.lvItems->topLevelItem(i)->text(0) == caption) {
                QTreeWidgetItem* item = picker.lvItems->topLevelItem(i);
                // The item is scrolled into view before its rectangle is taken, because the
                // rectangle is in viewport coordinates and a click outside the visible part would
                // miss the item.
                picker.lvItems->scrollToItem(item);
                const QRect rect = picker.lvItems->visualItemRect(item);
                QTest::mouseClick(picker.lvItems->viewport(), Qt::LeftButton, {}, rect.center());
                // A fatal assertion in a helper leaves the helper only, not the calling test. The
                // caption in the message is what links the failure to the step that asked for it.
                ASSERT_TRUE(item->isSelected()) << caption.toStdString();
                return;
            }
        FAIL() << "no item " << caption.toStdString();
    }
    static void Assign(TfmqovSelItem& picker)
    {
        // A click on a disabled button has no effect, so without this check a missing choice would
        // surface later as a puzzling wrong cell or column.
        ASSERT_TRUE(picker.buOk->isEnabled());
        QTest::mouseClick(picker.buOk, Qt::LeftButton);
    }
    static void TypeNote(TfmqovSelItem& picker, const QString& text)
    {
        // The old text goes first, then the lines are typed with Return between them. "riga
        // uno\nriga due\n" splits into three parts, the last one empty, so Return is pressed twice
        // and the memo ends with an empty line.
        picker.meNota->clear();
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(picker.meNota, Qt::Key_Return);
            QTest::keyClicks(picker.meNota, lines[i]);
        }
    }

    // Prepares the grade grid for the level kinds. The second argument counts components from the
    // left and may be 1 to 4, the size of the tables in the definition.
    void LevelColumns(int window, int columns = 4);

    // Expected date texts go through the same DateToStr conversion as the program's dates, so the
    // tests do not depend on one fixed date format.
    static QString Day(const QDate& d) { return DateToStr(DateTimeFromQDate(d)); }

    std::unique_ptr<StandInFrame> frame;
    std::optional<TestSupport::MessageBoxRecorder> recorder;
};

// ---- notes

// The subject window's notes grid: date, teacher and note columns; each pupil's note record in column 1.
TEST_F(SelItemTest, NotesAlongTheSubjectWindowRow)
{
    Layout(2, 5, 4, 3);
    QList<std::shared_ptr<TRecNot>> notes;
    for (int r = 1; r < 3; ++r) {
        auto rec = std::make_shared<TRecNot>();
        InitRecNot(*rec, false);
        // The record sits in column 1 whichever column is being edited, so the date, the teacher
        // and the note of a pupil all end up in one object. The list of notes shares ownership
        // with the grid and lets the test look at it directly.
        Grid().SetObjects(1, r, rec);
        notes << rec;
    }
    notes[1]->dNotData = DateTimeFromQDate(QDate(2026, 1, 20));
    notes[1]->bNotNota = QStringLiteral("Attento");
    Grid().FocusCell(1, 1);

    TfmqovSelItem* picker = OpenPicker(10, [&](TfmqovSelItem& p) { p.SetPickerDate(QDate()); });
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Seziona data"));
    EXPECT_EQ(picker->mcData->selectedDate(), QDate::currentDate()) << "no date: today";
    // The date.
    picker->mcData->setSelectedDate(QDate(2026, 3, 14));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(1, 1), Day(QDate(2026, 3, 14)));
    EXPECT_EQ(notes[0]->dNotData, DateTimeFromQDate(QDate(2026, 3, 14)));
    EXPECT_TRUE(Grid().Modificato);
    // The teacher column: the class's teachers, Assegna waiting for a choice.
    ASSERT_EQ(Grid().Col(), 2);
    // The picker changes its kind with the column it moves to: on this grid column 1 gives kind
    // 10, column 2 kind 8 and column 3 kind 13. The same window is rebuilt, so the pointer taken
    // at opening stays good for the whole walk.
    EXPECT_EQ(picker->ItemCode, 8);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Seleziona docente"));
    EXPECT_TRUE(picker->buDocIst->isVisible());
    ClickItem(*picker, QStringLiteral("Romano Carlo  "));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(2, 1), QStringLiteral("Romano Carlo"));
    EXPECT_EQ(notes[0]->iAnaId, 502);
    EXPECT_EQ(notes[0]->sDocNome, QStringLiteral("Romano Carlo"));
    // The note: Assegna only with a text that is not blank.
    ASSERT_EQ(Grid().Col(), 3);
    EXPECT_EQ(picker->ItemCode, 13);
    EXPECT_TRUE(picker->meNota->isVisible());
    EXPECT_FALSE(picker->lvItems->isVisible());
    TypeNote(*picker, QStringLiteral("   "));
    EXPECT_FALSE(picker->buOk->isEnabled());
    TypeNote(*picker, QStringLiteral("Buon lavoro"));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(3, 1), QStringLiteral("Si"));
    EXPECT_EQ(notes[0]->bNotNota, QStringLiteral("Buon lavoro"));
    // The next pupil's date column shows his note's date.
    ASSERT_EQ(Grid().Col(), 1);
    ASSERT_EQ(Grid().Row(), 2);
    EXPECT_EQ(picker->ItemCode, 10);
    EXPECT_EQ(picker->mcData->selectedDate(), QDate(2026, 1, 20));
    // Moving without writing: "Successiva" twice reaches the note, which shows the stored text.
    QTest::mouseClick(picker->tbTools->widgetForAction(picker->tbNext), Qt::LeftButton);
    QTest::mouseClick(picker->tbTools->widgetForAction(picker->tbNext), Qt::LeftButton);
    EXPECT_EQ(Grid().Col(), 3);
    EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("Attento"));
    // The second pupil's record was filled but his cells never were. The date and the note shown
    // above were thus read from the record, and going past the cells did not copy them into the
    // grid.
    EXPECT_TRUE(Grid().Cells(1, 2).isEmpty() && Grid().Cells(2, 2).isEmpty()) << "moves write nothing";
    // An emptied note clears the text and the cell.
    Grid().SetCells(3, 2, QStringLiteral("Si"));
    picker->meNota->clear();
    // Called directly because an emptied memo disables the button, so a click could not get here.
    // The write itself must still accept an empty text, which is how a stored note is removed.
    picker->AssignAndMove(true, true);
    EXPECT_TRUE(Grid().Cells(3, 2).isEmpty());
    EXPECT_TRUE(notes[1]->bNotNota.isEmpty());
}

// A character the school's files cannot hold, typed or pasted, is refused and named in the help line of the grid
// served, not in a message box that would take the keys typed next; the memo keeps what it showed (and the
// focus), and that is what "Assegna" writes.
TEST_F(SelItemTest, MemoRefusesCharactersTheFilesCannotHold)
{
    Layout(2, 5, 4, 2);
    auto note = std::make_shared<TRecNot>();
    InitRecNot(*note, false);
    Grid().SetObjects(1, 1, note);
    Grid().FocusCell(3, 1);
    TfmqovSelItem* picker = OpenPicker(13);
    ASSERT_TRUE(picker->meNota->isVisible());
    TypeNote(*picker, QStringLiteral("Gita a "));
    recorder->Clear();

    // The two ways in are kept apart: a typed case sends a key press, the others insert the text
    // in one go as a paste does. The last field is the list of refused characters as the help line
    // should name them.
    struct Case {
        const char* name;
        QString input;
        bool typed;
        QString named;
    };
    const Case cases[] = {
        {"pasted", QStringLiteral("Łódź"), false, QStringLiteral("«Ł», «ź»")},
        {"typed", QStringLiteral("→"), true, QStringLiteral("«→»")},
        {"pasted outside the basic plane", QStringLiteral("ok 😀"), false, QStringLiteral("«😀»")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.typed) {
            // The memo inserts the text carried by the event, whatever the key code, so an unknown
            // key with "→" as its text stands for a character that has no key of its own in the
            // test library.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c.input);
            QApplication::sendEvent(picker->meNota, &press);
        } else {
            picker->meNota->insertPlainText(c.input);
        }
        QApplication::processEvents();
        // An insertion is refused as a whole. Pasting "ok 😀" does not leave "ok " behind, and of
        // "Łódź" not even the acceptable "ó" and "d" go in.
        EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("Gita a ")) << "the text stays as it was shown";
        EXPECT_EQ(recorder->Count(), 0) << "no message box";
        EXPECT_TRUE(Grid().Refusing());
        // "Łódź" names "Ł" and "ź" but not "ó", which the files can hold. The emoji takes two
        // UTF-16 units and must still be named as one character, not as two halves.
        EXPECT_TRUE(frame->PanelHelp->text().contains(c.named)) << frame->PanelHelp->text().toStdString();
        EXPECT_TRUE(frame->PanelHelp->text().startsWith(QStringLiteral(" Impossibile inserire ")));
        // Without this the refusal of one case would still be standing in the next, and the check
        // on Refusing would pass even if nothing had been refused.
        Grid().ClearRefusal();
    }
    // Typing goes on in the memo where it was.
    picker->meNota->moveCursor(QTextCursor::End);
    // The three presses are sent with no event processing in between. The refused ones are
    // gathered into one message, "«Ł», «→»", while "ó" is accepted, so the memo ends as "Gita a
    // ó".
    for (const QChar ch : QStringLiteral("Ł→ó")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(picker->meNota, &press);
    }
    QApplication::processEvents();
    EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("Gita a ó"));
    EXPECT_EQ(recorder->Count(), 0);
    EXPECT_TRUE(frame->PanelHelp->text().contains(QStringLiteral("«Ł», «→»"))) << frame->PanelHelp->text().toStdString();
    picker->meNota->setPlainText(QStringLiteral("Gita a "));
    // Setting the whole text puts the cursor back at the start. Without this move the next
    // insertion would come before "Gita a " and the saved note would read the wrong way round.
    picker->meNota->moveCursor(QTextCursor::End);
    // Accented letters of the code page go in without a word, and the note is saved as shown.
    picker->meNota->insertPlainText(QStringLiteral("Forlì, €"));
    QApplication::processEvents();
    EXPECT_EQ(recorder->Count(), 0);
    Assign(*picker);
    EXPECT_EQ(note->bNotNota, QStringLiteral("Gita a Forlì, €"));
}

// "Assegna" on the row of a pupil who does not take the subject writes nothing (the save would drop it), as a
// typed key writes nothing there: the selection moves on to the next cell that takes it.
TEST_F(SelItemTest, ALockedRowTakesNoChoice)
{
    Layout(2, 5, 4, 3);
    QList<std::shared_ptr<TRecNot>> notes;
    for (int r = 1; r < 3; ++r) {
        auto rec = std::make_shared<TRecNot>();
        // The second argument is true for row 1 only and marks the pupil who does not take the
        // subject. Row 2 is the free row the selection has to reach.
        InitRecNot(*rec, r == 1);
        Grid().SetObjects(1, r, rec);
        notes << rec;
    }
    Grid().FocusCell(3, 1);
    TfmqovSelItem* picker = OpenPicker(13);
    TypeNote(*picker, QStringLiteral("Da non perdere"));
    // The counter is created after the typing, so the single beep expected below belongs to the
    // refused assignment.
    Beeps::Counter beeps;
    Assign(*picker);
    EXPECT_TRUE(notes[0]->bNotNota.isEmpty());
    EXPECT_TRUE(Grid().Cells(3, 1).isEmpty());
    EXPECT_FALSE(Grid().Modificato) << "nothing the save could drop";
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(Grid().Row(), 2) << "on to the next pupil who takes the subject";
    EXPECT_EQ(Grid().Col(), 1);
    // The help line says why nothing was written, until the selection moves again.
    EXPECT_TRUE(Grid().Refusing());
    EXPECT_TRUE(frame->PanelHelp->text().contains(QStringLiteral("Nessun valore assegnato")))
        << frame->PanelHelp->text().toStdString();

    // The date and teacher kinds are refused the same way.
    for (int kind : {10, 8}) {
        SCOPED_TRACE(kind);
        // Each round goes back to row 1, because the refusal before it moved the selection to row
        // 2. The date kind belongs to column 1 and the teacher kind to column 2.
        Grid().FocusCell(kind == 10 ? 1 : 2, 1);
        picker = OpenPicker(kind);
        if (kind == 8)
            ClickItem(*picker, QStringLiteral("Bianchi Anna"));
        picker->AssignAndMove(true, true);
        // Zero is the value of a date or a teacher never set, so these two checks show that the
        // record was left as InitRecNot made it.
        EXPECT_EQ(notes[0]->dNotData, 0);
        EXPECT_EQ(notes[0]->iAnaId, 0);
        EXPECT_TRUE(Grid().Cells(1, 1).isEmpty() && Grid().Cells(2, 1).isEmpty());
        EXPECT_EQ(Grid().Row(), 2);
    }
    EXPECT_FALSE(Grid().Modificato);
}

// Goes from the class's list, kind 8, to the school's, kind 9, and assigns a teacher the class
// does not have. The write has to treat both kinds alike: the same cell, the same id and name in
// the record.
TEST_F(SelItemTest, NoteTeacherFromTheSchool)
{
    Layout(2, 5, 4, 2);
    auto rec = std::make_shared<TRecNot>();
    Grid().SetObjects(1, 1, rec);
    Grid().FocusCell(2, 1);
    TfmqovSelItem* picker = OpenPicker(8);
    EXPECT_EQ(Items(*picker), (QStringList{"Bianchi Anna", "Romano Carlo  ", "ROSSI LUCIA"}))
        << "the class's teachers, a repeated row once";
    QTest::mouseClick(picker->buDocIst, Qt::LeftButton);
    EXPECT_EQ(picker->ItemCode, 9);
    EXPECT_EQ(Items(*picker).size(), 5) << "the school's teachers";
    ClickItem(*picker, QStringLiteral("Zanetti Ugo"));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(2, 1), QStringLiteral("Zanetti Ugo"));
    EXPECT_EQ(rec->iAnaId, 505);
    EXPECT_EQ(rec->sDocNome, QStringLiteral("Zanetti Ugo"));
}

// The class window: a note in every cell; the picker keeps its kind and loads the next cell's note.
TEST_F(SelItemTest, NotesInTheClassWindowKeepTheirKind)
{
    // One round per kind: choose acts on the picker, the cell text and the record are checked for
    // the first cell, and loaded tells whether the picker has taken over the values of the second.
    struct Case {
        int kind;
        std::function<void(TfmqovSelItem&)> choose;
        QString cell;                                     // what the written cell shows
        std::function<bool(const TRecNot&)> written;      // the first cell's record after "Assegna"
        std::function<bool(const TfmqovSelItem&)> loaded; // the picker on the next cell
    };
    const QDate day(2026, 2, 3);
    const Case cases[] = {
        {8, [](TfmqovSelItem& p) { ClickItem(p, QStringLiteral("Bianchi Anna")); }, QStringLiteral("Bianchi Anna"),
         [](const TRecNot& r) { return r.iAnaId == 501 && r.sDocNome == u"Bianchi Anna"; },
         [](const TfmqovSelItem& p) { return p.CurrentId == 503 && Selected(p) == u"ROSSI LUCIA"; }},
        {10, [day](TfmqovSelItem& p) { p.mcData->setSelectedDate(day); }, Day(day),
         [day](const TRecNot& r) { return r.dNotData == DateTimeFromQDate(day); },
         [](const TfmqovSelItem& p) { return p.mcData->selectedDate() == QDate(2025, 12, 1); }},
        {13, [](TfmqovSelItem& p) { TypeNote(p, QStringLiteral("Riga uno")); }, QStringLiteral("Si"),
         [](const TRecNot& r) { return r.bNotNota == u"Riga uno"; },
         [](const TfmqovSelItem& p) { return p.meNota->toPlainText() == u"Nota seconda"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Layout(0, 5, 3, 2);
        QList<std::shared_ptr<TRecNot>> recs;
        for (int col = 1; col < 3; ++col) {
            auto rec = std::make_shared<TRecNot>();
            // Unlike the subject window, the record hangs on the cell itself, so columns 1 and 2
            // of the one data row hold two independent notes.
            Grid().SetObjects(col, 1, rec);
            // The grid lives through all the rounds, so the text left by the round before is
            // wiped. Otherwise an old value could pass for a new one.
            Grid().SetCells(col, 1, QString());
            recs << rec;
        }
        // The second record gets a teacher, a date and a text in every round, whichever kind is
        // tested. The kind being assigned must leave these values alone, and the picker must find
        // its own one among them.
        recs[1]->iAnaId = 503;
        recs[1]->dNotData = DateTimeFromQDate(QDate(2025, 12, 1));
        recs[1]->bNotNota = QStringLiteral("Nota seconda");
        Grid().FocusCell(1, 1);
        TfmqovSelItem* picker = OpenPicker(c.kind);
        c.choose(*picker);
        Assign(*picker);
        EXPECT_EQ(Grid().Cells(1, 1), c.cell);
        EXPECT_TRUE(c.written(*recs[0])) << "the record of the written cell";
        EXPECT_EQ(recs[1]->iAnaId, 503);
        EXPECT_EQ(recs[1]->bNotNota, QStringLiteral("Nota seconda")) << "the next cell's record untouched";
        EXPECT_EQ(Grid().Col(), 2);
        EXPECT_EQ(picker->ItemCode, c.kind);
        EXPECT_TRUE(c.loaded(*picker));
        picker->close();
        // A test has no running event loop to carry out a deferred deletion, so it is delivered by
        // hand. After that the next OpenPicker builds a new picker instead of finding the closed
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- debts

// The subject window's debts grid: averages in columns 1-2, then date, type, check date, outcome, the two
// teachers and the note; each pupil's debt record in column 1.
TEST_F(SelItemTest, DebtsAlongTheSubjectWindowRow)
{
    Layout(2, 7, 10, 3);
    QList<std::shared_ptr<TRecDeb>> debts;
    for (int r = 1; r < 3; ++r) {
        auto rec = std::make_shared<TRecDeb>();
        InitRecDeb(*rec, false);
        Grid().SetObjects(1, r, rec);
        debts << rec;
    }
    // The first debt starts with a type and a note so that the picker has something to show when
    // it arrives at those columns. The second debt's outcome is saved for the check after the row
    // is finished.
    debts[0]->iDtpDtdId = 2;
    debts[0]->bDebNota = QStringList{QStringLiteral("vecchia")};
    debts[1]->iDesDedId = 2;
    Grid().FocusCell(3, 1);
    TfmqovSelItem* picker = OpenPicker(11, [](TfmqovSelItem& p) { p.SetPickerDate(QDate()); });

    // The column and the kind are what the picker must have reached before the step, the caption
    // its title, and the last two fields what the step leaves in the cell and in the record. Some
    // of the record checks also look at a neighbouring field, such as the check date still being 0
    // after the assignment date is written.
    struct Step {
        int col, kind;
        QString caption;
        std::function<void(TfmqovSelItem&)> choose;
        QString cell;
        std::function<bool(const TRecDeb&)> written;
    };
    const Step steps[] = {
        {3, 11, QStringLiteral("Seziona data"),
         [](TfmqovSelItem& p) { p.mcData->setSelectedDate(QDate(2026, 6, 10)); }, Day(QDate(2026, 6, 10)),
         [](const TRecDeb& r) { return r.dDebAttr == DateTimeFromQDate(QDate(2026, 6, 10)) && r.dDebVer == 0; }},
        {4, 14, QStringLiteral("Tipo debito"),
         [](TfmqovSelItem& p) {
             EXPECT_EQ(Selected(p), QStringLiteral("Corso di recupero")) << "the record's type selected";
             ClickItem(p, QStringLiteral("Studio individuale"));
         },
         QStringLiteral("Studio individuale"),
         [](const TRecDeb& r) { return r.iDtpDtdId == 1 && r.sDtdLDesc == u"Studio individuale"; }},
        {5, 12, QStringLiteral("Seziona data"),
         [](TfmqovSelItem& p) { p.mcData->setSelectedDate(QDate(2026, 9, 1)); }, Day(QDate(2026, 9, 1)),
         [](const TRecDeb& r) { return r.dDebVer == DateTimeFromQDate(QDate(2026, 9, 1)); }},
        {6, 15, QStringLiteral("Esito debito"),
         [](TfmqovSelItem& p) { ClickItem(p, QStringLiteral("Non recuperato")); }, QStringLiteral("Non recuperato"),
         [](const TRecDeb& r) { return r.iDesDedId == 2 && r.sDedLDesc == u"Non recuperato"; }},
        {7, 16, QStringLiteral("Seleziona docente"),
         [](TfmqovSelItem& p) {
             // Switching to the school's list turns kind 16 into 18, yet the value still goes to
             // the first of the two teachers. The next step then opens as kind 17 with the class's
             // list again: the switch does not carry over to the next column.
             QTest::mouseClick(p.buDocIst, Qt::LeftButton);
             EXPECT_EQ(p.ItemCode, 18);
             ClickItem(p, QStringLiteral("Zanetti Ugo"));
         },
         QStringLiteral("Zanetti Ugo"),
         [](const TRecDeb& r) { return r.iAnaId_Attr == 505 && r.sDocAttr == u"Zanetti Ugo" && r.iAnaId_Ver == 0; }},
        {8, 17, QStringLiteral("Seleziona docente"),
         [](TfmqovSelItem& p) { ClickItem(p, QStringLiteral("Romano Carlo  ")); }, QStringLiteral("Romano Carlo"),
         [](const TRecDeb& r) { return r.iAnaId_Ver == 502 && r.sDocVer == u"Romano Carlo"; }},
        {9, 20, QStringLiteral("Inserisci nota"),
         [](TfmqovSelItem& p) {
             EXPECT_EQ(p.meNota->toPlainText(), QStringLiteral("vecchia")) << "the record's note shown";
             // The memo ends with an empty line after the last Return, but the record keeps two
             // lines and no empty third one.
             TypeNote(p, QStringLiteral("riga uno\nriga due\n"));
         },
         QStringLiteral("Si"),
         [](const TRecDeb& r) { return r.bDebNota == QStringList{"riga uno", "riga due"}; }},
    };
    // The steps depend on one another, since each assignment moves the selection to the column the
    // next step expects. The position checks are fatal, because after a wrong move the later steps
    // would act on the wrong kind.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kind);
        ASSERT_EQ(Grid().Col(), s.col);
        ASSERT_EQ(Grid().Row(), 1);
        ASSERT_EQ(picker->ItemCode, s.kind);
        EXPECT_EQ(picker->windowTitle(), s.caption);
        s.choose(*picker);
        Assign(*picker);
        EXPECT_EQ(Grid().Cells(s.col, 1), s.cell);
        EXPECT_TRUE(s.written(*debts[0]));
    }
    // The averages of the next row leave the picker as it was; the next pupil's outcome column selects his.
    EXPECT_EQ(Grid().Col(), 1);
    EXPECT_EQ(picker->ItemCode, 20);
    // Five moves lead from column 1 through the second average, the date, the type and the check
    // date to the outcome in column 6. On the way the picker passes through several kinds without
    // writing their values.
    for (int i = 0; i < 5; ++i)
        picker->tbNextClick();
    ASSERT_EQ(Grid().Col(), 6);
    EXPECT_EQ(picker->ItemCode, 15);
    EXPECT_EQ(Selected(*picker), QStringLiteral("Non recuperato"));
    EXPECT_EQ(debts[1]->iDtpDtdId, 0) << "moving wrote nothing";
}

// Debts by teacher: the debt record in column 2, the outcome, check date and note columns.
TEST_F(SelItemTest, DebtsByTeacher)
{
    // Four data columns: the subject in 1, the outcome in 2, the check date in 3 and the note in
    // 4. The kinds therefore follow as 15, 12 and 20.
    Layout(3, 30, 5, 3);
    QList<std::shared_ptr<TRecDeb>> debts;
    for (int r = 1; r < 3; ++r) {
        auto rec = std::make_shared<TRecDeb>();
        InitRecDeb(*rec, false);
        Grid().SetObjects(2, r, rec);
        debts << rec;
    }
    debts[0]->dDebVer = DateTimeFromQDate(QDate(2026, 8, 28));
    debts[1]->iDesDedId = 1;
    Grid().FocusCell(2, 1);
    TfmqovSelItem* picker = OpenPicker(15);
    // The writes and the loading of the next value both go through this column. If it were 1, as
    // in the subject window, the picker would look for the debt in the subject's cell, where there
    // is none.
    EXPECT_EQ(picker->RecordColumn(), 2);
    ClickItem(*picker, QStringLiteral("Non recuperato"));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(2, 1), QStringLiteral("Non recuperato"));
    EXPECT_EQ(debts[0]->iDesDedId, 2);
    ASSERT_EQ(picker->ItemCode, 12);
    // The date comes from the debt's record, filled before the picker was opened, although the
    // cell in column 3 is still empty.
    EXPECT_EQ(picker->mcData->selectedDate(), QDate(2026, 8, 28));
    picker->mcData->setSelectedDate(QDate(2026, 8, 30));
    Assign(*picker);
    EXPECT_EQ(debts[0]->dDebVer, DateTimeFromQDate(QDate(2026, 8, 30)));
    ASSERT_EQ(picker->ItemCode, 20);
    TypeNote(*picker, QStringLiteral("verificato"));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(4, 1), QStringLiteral("Si"));
    EXPECT_EQ(debts[0]->bDebNota, QStringList{QStringLiteral("verificato")});
    // The subject column leaves the picker; the next debt's outcome is selected.
    EXPECT_EQ(Grid().Col(), 1);
    picker->tbNextClick();
    ASSERT_EQ(picker->ItemCode, 15);
    EXPECT_EQ(Selected(*picker), QStringLiteral("Recuperato"));
}

// The class window: a debt in every cell; the picker keeps its kind and loads the next cell's value.
TEST_F(SelItemTest, DebtsInTheClassWindowKeepTheirKind)
{
    // The same scheme as the notes in the class window, without the cell text. The four kinds
    // cover the ways a value can be held: an id with its description, a date, a teacher and a list
    // of lines.
    struct Case {
        int kind;
        std::function<void(TfmqovSelItem&)> choose;
        std::function<bool(const TRecDeb&)> written;
        std::function<bool(const TfmqovSelItem&)> loaded;
    };
    const Case cases[] = {
        {14, [](TfmqovSelItem& p) { ClickItem(p, QStringLiteral("Studio individuale")); },
         [](const TRecDeb& r) { return r.iDtpDtdId == 1; },
         [](const TfmqovSelItem& p) { return p.CurrentId == 2 && Selected(p) == u"Corso di recupero"; }},
        {11, [](TfmqovSelItem& p) { p.mcData->setSelectedDate(QDate(2026, 6, 12)); },
         [](const TRecDeb& r) { return r.dDebAttr == DateTimeFromQDate(QDate(2026, 6, 12)); },
         [](const TfmqovSelItem& p) { return p.mcData->selectedDate() == QDate(2026, 6, 1); }},
        {17, [](TfmqovSelItem& p) { ClickItem(p, QStringLiteral("Bianchi Anna")); },
         [](const TRecDeb& r) { return r.iAnaId_Ver == 501 && r.sDocVer == u"Bianchi Anna"; },
         [](const TfmqovSelItem& p) { return Selected(p) == u"ROSSI LUCIA"; }},
        {20, [](TfmqovSelItem& p) { TypeNote(p, QStringLiteral("nota")); },
         [](const TRecDeb& r) { return r.bDebNota == QStringList{"nota"}; },
         [](const TfmqovSelItem& p) { return p.meNota->toPlainText() == u"uno\ndue"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Layout(0, 7, 3, 2);
        QList<std::shared_ptr<TRecDeb>> recs;
        for (int col = 1; col < 3; ++col) {
            auto rec = std::make_shared<TRecDeb>();
            InitRecDeb(*rec, false);
            Grid().SetObjects(col, 1, rec);
            recs << rec;
        }
        recs[1]->iDtpDtdId = 2;
        recs[1]->dDebAttr = DateTimeFromQDate(QDate(2026, 6, 1));
        recs[1]->iAnaId_Ver = 503;
        // The note is stored as a list of lines and shown in the memo joined by line breaks, so
        // these two entries must come back as "uno\ndue".
        recs[1]->bDebNota = QStringList{QStringLiteral("uno"), QStringLiteral("due")};
        Grid().FocusCell(1, 1);
        TfmqovSelItem* picker = OpenPicker(c.kind);
        c.choose(*picker);
        Assign(*picker);
        EXPECT_TRUE(c.written(*recs[0]));
        EXPECT_EQ(Grid().Col(), 2);
        EXPECT_EQ(picker->ItemCode, c.kind);
        EXPECT_TRUE(c.loaded(*picker));
        picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- credits, judgements, outcomes

// The single pupil's credits: a row per course year, the credit record in column 1, the encomium in column 11
// and the note in column 12.
TEST_F(SelItemTest, CreditsOfOnePupil)
{
    // Thirteen columns give data columns 1 to 12, just enough to reach the encomium and the note
    // at the right end. The two data rows are two course years of the same pupil.
    Layout(1, 6, 13, 3);
    QList<std::shared_ptr<TRecCre>> credits;
    for (int r = 1; r < 3; ++r) {
        auto rec = std::make_shared<TRecCre>();
        InitRecCre(*rec);
        Grid().SetObjects(1, r, rec);
        credits << rec;
    }
    credits[0]->iEncId = 8;
    credits[0]->bCreNota = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    credits[1]->iEncId = 7;
    Grid().FocusCell(11, 1);
    // The id is passed as a frame would pass it, and the list opens on the matching item: 8
    // selects "Menzione". After the first move the picker reads the ids from the records by
    // itself.
    TfmqovSelItem* picker = OpenPicker(21, [&](TfmqovSelItem& p) { p.CurrentId = credits[0]->iEncId; });
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Encomio"));
    EXPECT_EQ(Selected(*picker), QStringLiteral("Menzione"));
    ClickItem(*picker, QStringLiteral("Encomio solenne"));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(11, 1), QStringLiteral("ENC")) << "the short description, trimmed";
    EXPECT_EQ(credits[0]->iEncId, 7);
    EXPECT_EQ(credits[0]->sEncSDesc, QStringLiteral("ENC"));
    // The note column shows the record's note.
    ASSERT_EQ(Grid().Col(), 12);
    ASSERT_EQ(picker->ItemCode, 22);
    EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("a\nb"));
    TypeNote(*picker, QStringLiteral("Lodevole"));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(12, 1), QStringLiteral("Si"));
    EXPECT_EQ(credits[0]->bCreNota, QStringList{QStringLiteral("Lodevole")});
    // The next year starts at its encomium, not at column 1.
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(Grid().Col(), 11);
    EXPECT_EQ(picker->ItemCode, 21);
    EXPECT_EQ(Selected(*picker), QStringLiteral("Encomio solenne"));
}

// The class window's credits: a record per cell; the picker keeps its kind and loads the next cell's.
TEST_F(SelItemTest, CreditsInTheClassWindow)
{
    // The two kinds take different paths, a list with an id and a memo with text, so choosing and
    // checking branch on the kind while the grid and the records are the same for both.
    for (const int kind : {21, 22}) {
        SCOPED_TRACE(kind);
        Layout(0, 6, 3, 2);
        QList<std::shared_ptr<TRecCre>> recs;
        for (int col = 1; col < 3; ++col) {
            auto rec = std::make_shared<TRecCre>();
            Grid().SetObjects(col, 1, rec);
            recs << rec;
        }
        recs[1]->iEncId = 8;
        recs[1]->bCreNota = QStringList{QStringLiteral("seconda")};
        Grid().FocusCell(1, 1);
        TfmqovSelItem* picker = OpenPicker(kind);
        if (kind == 21)
            ClickItem(*picker, QStringLiteral("Encomio solenne"));
        else
            TypeNote(*picker, QStringLiteral("prima"));
        Assign(*picker);
        EXPECT_EQ(Grid().Col(), 2);
        EXPECT_EQ(picker->ItemCode, kind);
        if (kind == 21) {
            EXPECT_EQ(recs[0]->iEncId, 7);
            EXPECT_EQ(Selected(*picker), QStringLiteral("Menzione"));
        } else {
            EXPECT_EQ(recs[0]->bCreNota, QStringList{QStringLiteral("prima")});
            EXPECT_EQ(Grid().Cells(1, 1), QStringLiteral("Si"));
            EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("seconda"));
        }
        EXPECT_EQ(recs[1]->iEncId, 8);
        picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// With a single data column the next cell is the one below. The cell shows the judgement trimmed
// at both ends, while the record keeps the lines exactly as typed, blanks included, so the two are
// compared with different texts.
TEST_F(SelItemTest, JudgementDownTheClass)
{
    Layout(0, 8, 2, 3);
    QList<std::shared_ptr<TRecGdz>> recs;
    for (int r = 1; r < 3; ++r) {
        auto rec = std::make_shared<TRecGdz>();
        InitRecGdz(*rec);
        Grid().SetObjects(1, r, rec);
        recs << rec;
    }
    recs[1]->bGdzGiudizio = QStringList{QStringLiteral("Discreto"), QStringLiteral("impegno")};
    Grid().FocusCell(1, 1);
    TfmqovSelItem* picker = OpenPicker(23);
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Inserisci nota"));
    TypeNote(*picker, QStringLiteral("  Ottimo\nprofitto  "));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(1, 1), QStringLiteral("Ottimo\nprofitto"));
    EXPECT_EQ(recs[0]->bGdzGiudizio, (QStringList{QStringLiteral("  Ottimo"), QStringLiteral("profitto  ")}));
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("Discreto\nimpegno"));
}

TEST_F(SelItemTest, OutcomesOneByOneOrTheWholeColumn)
{
    // One data column and rows 1 to 3, a pupil in each row with his own outcome record.
    Layout(0, 9, 2, 4);
    QList<std::shared_ptr<TRecFin>> recs;
    for (int r = 1; r < 4; ++r) {
        auto rec = std::make_shared<TRecFin>();
        Grid().SetObjects(1, r, rec);
        recs << rec;
    }
    // The second pupil starts with another outcome, 63, so the assignment to the whole column has
    // to replace a value and not merely fill empty records.
    recs[1]->iPosFinId = 63;
    Grid().FocusCell(1, 1);
    TfmqovSelItem* picker = OpenPicker(25);
    ASSERT_TRUE(picker->cbAll->isVisible());
    // The whole column, the selection staying.
    picker->cbAll->setChecked(true);
    ClickItem(*picker, QStringLiteral("Non ammesso"));
    Assign(*picker);
    for (int r = 1; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Grid().Cells(1, r), QStringLiteral("Non amm."));
        // The records are counted from 0 and the data rows from 1, hence the difference of one.
        EXPECT_EQ(recs[r - 1]->iPosFinId, 62);
        EXPECT_EQ(recs[r - 1]->sStaFinDettSDesc, QStringLiteral("Non amm."));
    }
    EXPECT_EQ(Grid().Row(), 1) << "nothing moves";
    EXPECT_EQ(Grid().Col(), 1);
    EXPECT_TRUE(Grid().Modificato);
    // One pupil: his cell alone, then the next pupil's outcome selected.
    recs[1]->iPosFinId = 63;
    // The second record now says 63 while its cell still reads "Non amm.". If the assignment
    // touched more than one row the cell would change, and if the picker read the cell instead of
    // the record it would select the wrong outcome.
    picker->cbAll->setChecked(false);
    ClickItem(*picker, QStringLiteral("Ammesso alla classe successiva"));
    Assign(*picker);
    EXPECT_EQ(Grid().Cells(1, 1), QStringLiteral("Ammesso"));
    EXPECT_EQ(recs[0]->iPosFinId, 61);
    EXPECT_EQ(Grid().Cells(1, 2), QStringLiteral("Non amm."));
    EXPECT_EQ(recs[2]->iPosFinId, 62);
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(picker->CurrentId, 63);
    EXPECT_EQ(Selected(*picker), QStringLiteral("Sospensione del giudizio"));
}

// ---- what each kind shows

// Component headers in row 1 and an empty grade record in every data cell: two grade components of one scale
// (201 and 202, scale 1), one of another (203, scale 2) and a taxonomy (204, scale 3).
void SelItemTest::LevelColumns(int window, int columns)
{
    // One column more than the components, for the row header. With two header rows out of four
    // the grade cells are in rows 2 and 3.
    Layout(window, 0, columns + 1, 4, 2);
    // The two tables run side by side, so the component in column c takes its id and its scale
    // from place c - 1.
    const int ids[] = {201, 202, 203, 204};
    const int scales[] = {1, 1, 2, 3};
    for (int c = 1; c <= columns; ++c) {
        auto cmp = std::make_shared<TRecCmp>();
        cmp->iCmpScaId = ids[c - 1];
        cmp->iScaId = scales[c - 1];
        // The component hangs on the header cell in row 1 of its column. That is where the scale
        // of a level list comes from, which is why moving to another column can change the list
        // while moving down cannot.
        Grid().SetObjects(c, 1, cmp);
        for (int r = 2; r < 4; ++r) {
            auto rec = std::make_shared<TRecVot>();
            InitRecVot(*rec, false);
            Grid().SetObjects(c, r, rec);
        }
    }
}

// A single picker goes through the whole table, so each kind must also undo what the one before it
// left: columns, title, visible widgets and the state of the button.
TEST_F(SelItemTest, WhatEachKindShows)
{
    enum Shows { List, Calendar, Memo };
    struct Case {
        int kind;
        int col;  // the grid column it is prepared on (levels: its component)
        QString caption;
        Shows shows;
        QStringList titles;
        QList<int> widths;
        QStringList items;
        QString firstSub;  // the first item's second column
        int firstData;     // and its data
        bool docIst;
        bool okAtOnce;     // "Assegna" enabled right after preparing
    };
    const QStringList levels{QStringLiteral("Descrizione lunga"), QStringLiteral("Descrizione breve")};
    const QStringList debts{QStringLiteral("Descrizione"), QStringLiteral("Stato")};
    const QStringList teacher{QStringLiteral("Nominativo")};
    const QStringList classTeachers{"Bianchi Anna", "Romano Carlo  ", "ROSSI LUCIA"};
    const QStringList schoolTeachers{"Bianchi Anna", "Romano Carlo", "ROSSI LUCIA", "Verdi Paolo", "Zanetti Ugo"};
    const QString level = QStringLiteral("Seleziona Livello");
    const QString who = QStringLiteral("Seleziona docente");
    const QString date = QStringLiteral("Seziona data");
    const QString note = QStringLiteral("Inserisci nota");
    const Case cases[] = {
        {0, 1, level, List, levels, {170, 100}, {"Sei", "Sette", "Otto"}, "6", 11, false, true},
        {0, 3, level, List, levels, {170, 100}, {"Buono", "Distinto"}, "B", 21, false, true},
        {0, 4, level, List, levels, {170, 100}, {}, {}, 0, false, false},  // a taxonomy: no grade levels
        {1, 1, level, List, levels, {170, 100}, {"Cinque", "Sei"}, "5", 41, false, true},
        {2, 4, level, List, levels, {170, 100}, {"Avanzato", "Iniziale"}, "A", 31, false, true},
        {8, 1, who, List, teacher, {250}, classTeachers, {}, 501, true, true},
        {9, 1, who, List, teacher, {250}, schoolTeachers, {}, 501, true, true},
        {16, 1, who, List, teacher, {250}, classTeachers, {}, 501, true, true},
        {17, 1, who, List, teacher, {250}, classTeachers, {}, 501, true, true},
        {18, 1, who, List, teacher, {250}, schoolTeachers, {}, 501, true, true},
        {19, 1, who, List, teacher, {250}, schoolTeachers, {}, 501, true, true},
        {10, 1, date, Calendar, {}, {}, {}, {}, 0, false, true},
        {11, 1, date, Calendar, {}, {}, {}, {}, 0, false, true},
        {12, 1, date, Calendar, {}, {}, {}, {}, 0, false, true},
        {13, 1, note, Memo, {}, {}, {}, {}, 0, false, false},
        {20, 1, note, Memo, {}, {}, {}, {}, 0, false, false},
        {22, 1, note, Memo, {}, {}, {}, {}, 0, false, false},
        {23, 1, note, Memo, {}, {}, {}, {}, 0, false, false},
        {14, 1, QStringLiteral("Tipo debito"), List, debts, {170, 100}, {"Studio individuale", "Corso di recupero"},
         "Carenza", 1, false, true},
        {15, 1, QStringLiteral("Esito debito"), List, debts, {170, 100}, {"Recuperato", "Non recuperato"}, "Saldato",
         1, false, true},
        {21, 1, QStringLiteral("Encomio"), List, levels, {170, 100}, {"Encomio solenne", "Menzione"}, " ENC ", 7,
         false, true},
        {25, 1, QStringLiteral("Esito"), List, levels, {170, 100},
         {"Ammesso alla classe successiva", "Non ammesso", "Sospensione del giudizio"}, " Ammesso ", 61, false, true},
    };
    // Window 0 is needed for the outcome row at the end of the table, the only kind here that
    // shows the check box. The component in the fourth column is the taxonomy.
    LevelColumns(0);
    TfmqovSelItem* picker = OpenPicker(12);  // one picker rebuilt kind after kind
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 on column %2").arg(c.kind).arg(c.col).toStdString());
        ASSERT_TRUE(Grid().FocusCell(c.col, 2));
        // No source row has the id -1, so the value left by the previous kind cannot match by
        // chance and the first item must be the one selected.
        picker->CurrentId = -1;
        picker->PrepareList(c.kind);
        QCoreApplication::sendPostedEvents();  // the tool bar lays out what it shows
        EXPECT_EQ(picker->ItemCode, c.kind);
        EXPECT_EQ(picker->windowTitle(), c.caption);
        EXPECT_EQ(picker->lvItems->isVisible(), c.shows == List);
        EXPECT_EQ(picker->pSearch->isVisible(), c.shows == List);
        EXPECT_EQ(picker->mcData->isVisible(), c.shows == Calendar);
        EXPECT_EQ(picker->meNota->isVisible(), c.shows == Memo);
        EXPECT_EQ(picker->buDocIst->isVisible(), c.docIst);
        EXPECT_EQ(picker->cbAll->isVisible(), c.kind == 25) << "the class window";
        // The state follows from what the kind starts with: a list with items has its first one
        // selected, a calendar has a date, and a memo or an empty list has nothing to assign yet.
        EXPECT_EQ(picker->buOk->isEnabled(), c.okAtOnce);
        if (c.shows != List)
            continue;
        ASSERT_EQ(picker->lvItems->columnCount(), c.titles.size());
        for (int i = 0; i < c.titles.size(); ++i) {
            EXPECT_EQ(picker->lvItems->headerItem()->text(i), c.titles[i]);
            EXPECT_EQ(picker->lvItems->columnWidth(i), c.widths[i]);
        }
        EXPECT_EQ(Items(*picker), c.items);
        if (c.items.isEmpty()) {
            EXPECT_TRUE(picker->lvItems->selectedItems().isEmpty());
            continue;
        }
        EXPECT_EQ(picker->lvItems->topLevelItem(0)->text(1), c.firstSub);
        // The id behind an item is held in the user data of its first column. This is the value
        // that ends up in the record, so checking the captions alone would not be enough.
        EXPECT_EQ(picker->lvItems->topLevelItem(0)->data(0, Qt::UserRole).toInt(), c.firstData);
        EXPECT_EQ(Selected(*picker), c.items.first()) << "no item with the value: the first one";
    }
    // Outcomes elsewhere than in the class window: no "Applica a tutta la colonna".
    Grid().SetTipoCar(2);
    // The table ended on kind 25. Another kind in between makes the next call a real change of
    // kind, so the check box is worked out again for the new window.
    picker->PrepareList(14);
    picker->PrepareList(25);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(picker->cbAll->isVisible());
}

TEST_F(SelItemTest, LevelListFollowsTheColumnScale)
{
    LevelColumns(2);
    // The first data row gets one level per component: 12 and 13 on scale 1, 22 on scale 2. Each
    // move along the row thus has a different level to select.
    Grid().Objects<TRecVot>(1, 2)->iValId = 12;
    Grid().Objects<TRecVot>(2, 2)->iValId = 13;
    Grid().Objects<TRecVot>(3, 2)->iValId = 22;
    Grid().FocusCell(1, 2);
    TfmqovSelItem* picker = OpenPicker(0, [](TfmqovSelItem& p) { p.CurrentId = 12; });
    EXPECT_EQ(Selected(*picker), QStringLiteral("Sette"));
    EXPECT_EQ(picker->LastScale, 1);
    // A mark on the list tells whether it was built again.
    picker->lvItems->topLevelItem(0)->setData(0, Qt::UserRole + 1, QStringLiteral("kept"));
    // The mark uses a role next to the one holding the id, so it does not disturb the selection. A
    // rebuilt item has no such mark, and an empty list counts as not kept.
    auto kept = [&] {
        return picker->lvItems->topLevelItemCount() > 0
            && picker->lvItems->topLevelItem(0)->data(0, Qt::UserRole + 1).toString() == u"kept";
    };
    picker->tbNextClick();
    ASSERT_EQ(Grid().Col(), 2);
    EXPECT_TRUE(kept()) << "same scale: not reloaded";
    EXPECT_EQ(Selected(*picker), QStringLiteral("Otto")) << "the new cell's level";
    picker->PrepareList(0);
    EXPECT_TRUE(kept()) << "prepared again on the same scale";
    // Level 22 exists only for component 203. Had the list of the first scale been kept, there
    // would be no item for this cell to select.
    picker->tbNextClick();
    ASSERT_EQ(Grid().Col(), 3);
    EXPECT_FALSE(kept()) << "another scale: reloaded";
    EXPECT_EQ(Items(*picker), (QStringList{"Buono", "Distinto"}));
    EXPECT_EQ(Selected(*picker), QStringLiteral("Distinto"));
    EXPECT_EQ(picker->LastScale, 2);
    // Another kind on the same scale is rebuilt too.
    Grid().FocusCell(1, 2);
    // Going back to the first column rebuilds the list for scale 1, so a new mark is set. The
    // scale then stays the same and only the kind changes, which the check of the scale alone
    // would not notice.
    picker->PrepareList(0);
    picker->lvItems->topLevelItem(0)->setData(0, Qt::UserRole + 1, QStringLiteral("kept"));
    picker->PrepareList(1);
    EXPECT_FALSE(kept());
    EXPECT_EQ(Items(*picker), (QStringList{"Cinque", "Sei"}));
}

TEST_F(SelItemTest, SearchFindsTheFirstTeacherInAnyCase)
{
    struct Case {
        QString typed;
        QString selected;
    };
    const Case cases[] = {
        {QStringLiteral("ro"), QStringLiteral("Romano Carlo  ")},  // from the top, not after the selection
        {QStringLiteral("RO"), QStringLiteral("Romano Carlo  ")},
        {QStringLiteral("rOs"), QStringLiteral("ROSSI LUCIA")},
        {QStringLiteral("b"), QStringLiteral("Bianchi Anna")},
        {QStringLiteral("zz"), QStringLiteral("ROSSI LUCIA")},  // no match: the selection stays
    };
    Layout(2, 5, 4, 2);
    Grid().FocusCell(2, 1);
    TfmqovSelItem* picker = OpenPicker(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Starting from the last teacher makes the direction visible. The order is Bianchi,
        // Romano, ROSSI: "ro" must go back up to Romano, although the selected name begins with
        // the same letters.
        ClickItem(*picker, QStringLiteral("ROSSI LUCIA"));
        picker->eFind->clear();
        // The text arrives key by key. For "rOs" the first two letters still fit Romano Carlo and
        // only the third leads on to ROSSI LUCIA, so the search has to follow each change of the
        // text.
        QTest::keyClicks(picker->eFind, c.typed);
        EXPECT_EQ(Selected(*picker), c.selected);
    }
}

TEST_F(SelItemTest, DocIstitutoSwitchesToTheSchoolTeachers)
{
    struct Case {
        int kind, after;
    };
    // The three kinds with the class's teachers each have a counterpart for the school's: 8 gives
    // 9, 16 gives 18 and 17 gives 19. A kind already on the school's list, or one without
    // teachers, must stay as it is.
    const Case cases[] = {{8, 9}, {16, 18}, {17, 19}, {9, 9}, {14, 14}};
    Layout(2, 7, 10, 2);
    Grid().FocusCell(3, 1);
    TfmqovSelItem* picker = OpenPicker(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        picker->PrepareList(c.kind);
        // The handler is called directly because kind 14 hides the button, and a click would not
        // reach the case where nothing should change.
        picker->buDocIstClick();
        EXPECT_EQ(picker->ItemCode, c.after);
        if (c.after != 14)
            EXPECT_EQ(Items(*picker).size(), 5) << "the school's teachers";
        else
            EXPECT_EQ(Items(*picker).size(), 2);
    }
}

// Follows one debt row to the right, using a different way to assign at each stop: Enter on the
// type in column 4, activation of the check date in column 5, a double click on the outcome in
// column 6.
TEST_F(SelItemTest, AssegnaEnablingAndShortcuts)
{
    Layout(2, 7, 10, 3);
    for (int r = 1; r < 3; ++r)
        Grid().SetObjects(1, r, std::make_shared<TRecDeb>());
    Grid().FocusCell(4, 1);
    TfmqovSelItem* picker = OpenPicker(14);
    // The list: a selection enables.
    EXPECT_TRUE(picker->buOk->isEnabled());
    // The button follows the selection in both directions, so taking the selection away must
    // disable it again.
    picker->lvItems->clearSelection();
    EXPECT_FALSE(picker->buOk->isEnabled());
    ClickItem(*picker, QStringLiteral("Corso di recupero"));
    EXPECT_TRUE(picker->buOk->isEnabled());
    // Enter in the list assigns.
    QTest::keyClick(picker->lvItems, Qt::Key_Return);
    EXPECT_EQ(Grid().Cells(4, 1), QStringLiteral("Corso di recupero"));
    // The calendar: enabled at once; a double click (activation) assigns.
    ASSERT_EQ(picker->ItemCode, 12);
    EXPECT_TRUE(picker->buOk->isEnabled());
    picker->mcData->setSelectedDate(QDate(2026, 9, 2));
    // The signal is sent by the test itself, which avoids having to find the day's position in the
    // calendar. The date is selected first, as a real double click on that day would do.
    emit picker->mcData->activated(QDate(2026, 9, 2));
    EXPECT_EQ(Grid().Cells(5, 1), Day(QDate(2026, 9, 2)));
    // A double click on a list item assigns.
    ASSERT_EQ(picker->ItemCode, 15);
    QTreeWidgetItem* second = picker->lvItems->topLevelItem(1);
    // The position is worked out before the clicks. The assignment moves on to the teacher column
    // and fills the list anew, after which the item pointer must not be used any more.
    const QPoint at = picker->lvItems->visualItemRect(second).center();
    QTest::mouseClick(picker->lvItems->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(picker->lvItems->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Grid().Cells(6, 1), QStringLiteral("Non recuperato"));
    // One column further and not two: the click followed by the double click assigns a single
    // time.
    EXPECT_EQ(Grid().Col(), 7);
    // The memo: a text that is not blank.
    Grid().FocusCell(9, 1);
    // Focusing a cell from the test does not change the picker, so the kind that belongs to column
    // 9 is prepared by hand.
    picker->PrepareList(20);
    picker->meNota->clear();
    EXPECT_FALSE(picker->buOk->isEnabled());
    // Two lines with a blank in each are still a blank text: the line break does not count as
    // content either.
    TypeNote(*picker, QStringLiteral(" \n "));
    EXPECT_FALSE(picker->buOk->isEnabled());
    TypeNote(*picker, QStringLiteral("x"));
    EXPECT_TRUE(picker->buOk->isEnabled());
    picker->meNota->clear();
    EXPECT_FALSE(picker->buOk->isEnabled());
}

TEST_F(SelItemTest, PrecedenteAtTheFirstDataCellGoesToTheLast)
{
    LevelColumns(2, 2);
    // With two components the data cells run from column 1, row 2 to column 2, row 3. The last one
    // gets level 13, so the selection shows that the picker took its value from there.
    Grid().Objects<TRecVot>(2, 3)->iValId = 13;
    Grid().SetCells(1, 2, QStringLiteral("7"));
    Grid().FocusCell(1, 2);
    // The picker opens on "Sette", id 12, so finding "Otto" selected later can only be the result
    // of the move.
    TfmqovSelItem* picker = OpenPicker(0, [](TfmqovSelItem& p) { p.CurrentId = 12; });
    QTest::mouseClick(picker->tbTools->widgetForAction(picker->tbPrior), Qt::LeftButton);
    EXPECT_EQ(Grid().Col(), 2);
    EXPECT_EQ(Grid().Row(), 3);
    EXPECT_EQ(Selected(*picker), QStringLiteral("Otto"));
    EXPECT_EQ(Grid().Cells(1, 2), QStringLiteral("7")) << "moving back writes nothing";
    EXPECT_TRUE(Grid().Modificato) << "set even when only moving";
}

TEST_F(SelItemTest, MissingSourceFile)
{
    Layout(2, 7, 10, 2);
    Grid().SetObjects(1, 1, std::make_shared<TRecDeb>());
    Grid().FocusCell(4, 1);
    // The files are removed after SetUp has written them and before the picker opens, so the first
    // attempt to read them is the one being tested.
    QFile::remove(WorkPath(QStringLiteral("DebTip.xml")));
    QFile::remove(WorkPath(QStringLiteral("DocIst.xml")));
    // The picker opens on a date kind, which needs no source file. The window therefore already
    // exists when the first missing file is met.
    TfmqovSelItem* picker = OpenPicker(11);
    EXPECT_ANY_THROW(picker->PrepareList(14)) << "raised when the list is opened";
    // The failed call must not leave items or an enabled button behind, or something could be
    // assigned from a list that was never read.
    EXPECT_EQ(picker->lvItems->topLevelItemCount(), 0);
    EXPECT_FALSE(picker->buOk->isEnabled());
    // Through a button the error is shown and the picker goes on.
    Grid().FocusCell(7, 1);
    // The class's teachers come from DocCls.xml, which is still there, so this kind works although
    // the school's file is gone.
    picker->PrepareList(16);
    ASSERT_EQ(Items(*picker).size(), 3);
    recorder->Clear();
    QTest::mouseClick(picker->buDocIst, Qt::LeftButton);
    // The same kind of error that reached the caller in the direct call above is caught when it
    // starts from a click and becomes one message naming the file.
    ASSERT_EQ(recorder->Count(), 1);
    EXPECT_TRUE(recorder->Last().text.contains(QStringLiteral("DocIst.xml"))) << recorder->Last().text.toStdString();
    ASSERT_TRUE(TfmqovSelItem::Current());
    // The picker survives the error and can still be prepared for a kind whose file exists, with
    // its three teachers.
    picker->PrepareList(17);
    EXPECT_EQ(Items(*picker).size(), 3);
}

} // namespace

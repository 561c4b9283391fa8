// The subject window's frames and the item picker in the school office's mode over a database holding the demo
// school: grids and picker lists as from the files, grades, absences, helps and notes inserted, updated and
// deleted one record per transaction, a failing record stopping the save, and values bound as typed.
#include "tests/grading/SchoolDbFixture.h"

#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovRCarNot.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Variant.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

class DbFramesTest : public SchoolDbFixture {
protected:
    void SetUp() override
    {
        SchoolDbFixture::SetUp();
        recorder.emplace();
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        CopyDemo();
    }
    void TearDown() override
    {
        if (QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current())
            delete picker.data();
        frame.reset();
        recorder.reset();
        SchoolDbFixture::TearDown();
    }

    // The subject window's frame of a kind over 3A's subject, in a mode.
    template <class Frame = TfrqovCarVot>
    Frame& Open(const char* mode, int kind, int subject)
    {
        frame.reset();
        ResetModules();
        CreateModules(QString::fromLatin1(mode));
        Dm().AnsId = Dm().ViewAnsId = 25;
        Dm().AnsSesDwgId = 8;
        Dm().ClsSesMatId = subject;
        Dm().OpenClassSession(301);
        auto* f = new Frame();
        frame.reset(f);
        f->resize(900, 420);
        f->WindowKind = 2;
        f->Session = qovCurrentSession(Dm());
        f->show();
        f->Prepare(kind);
        return *f;
    }
    TqurStringGrid& Grid() { return *frame->grGrid; }

    // Every cell's text, and each record's values without its key (the files and the database number apart).
    QStringList GridLook()
    {
        QStringList look;
        for (int r = 0; r < Grid().RowCount(); ++r)
            for (int c = 0; c < Grid().ColCount(); ++c) {
                QString cell = QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(Grid().Cells(c, r));
                if (const auto v = Grid().Objects<TRecVot>(c, r))
                    cell += QStringLiteral(" [%1 %2 %3 %4 %5 %6 %7]")
                                .arg(v->iValId)
                                .arg(v->sValSDesc, v->sValLDesc)
                                .arg(v->bValSuff)
                                .arg(v->bValInMed)
                                .arg(v->iValDato)
                                .arg(v->Locked);
                if (const auto n = Grid().Objects<TRecNot>(c, r))
                    cell += QStringLiteral(" [%1 %2 %3 %4 %5]")
                                .arg(n->dNotData)
                                .arg(n->iAnaId)
                                .arg(n->sDocNome, n->bNotNota)
                                .arg(n->Locked);
                look.append(cell);
            }
        return look;
    }

    int RowOf(int sitId)
    {
        for (int r = Grid().nRowIntest; r < Grid().RowCount(); ++r)
            if (const auto a = Grid().Objects<TRecAna>(0, r); a && a->iSitId == sitId)
                return r;
        return -1;
    }

    // Types into a cell over what it showed and leaves it downwards, as the teacher does.
    void TypeAt(int col, int row, const QString& text)
    {
        ASSERT_TRUE(Grid().FocusCell(col, row));
        Grid().SetCells(col, row, QString());
        QTest::keyClicks(&Grid(), text.left(1));
        ASSERT_TRUE(Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible());
        QTest::keyClicks(Grid().InplaceEditor(), text.mid(1));
        QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
        ASSERT_EQ(Grid().Row(), row + 1) << "refused: " << text.toStdString();
    }
    // Clears a cell in its editor and leaves it downwards.
    void Empty(int col, int row)
    {
        ASSERT_TRUE(Grid().FocusCell(col, row));
        QTest::keyClick(&Grid(), Qt::Key_F2);
        ASSERT_TRUE(Grid().InplaceEditor());
        Grid().InplaceEditor()->selectAll();
        QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Delete);
        QTest::keyClick(Grid().InplaceEditor(), Qt::Key_Down);
        ASSERT_TRUE(Grid().Cells(col, row).isEmpty());
    }
    // Saves through "Salva griglia", answering Yes.
    void Save()
    {
        recorder->Answer(IDYES);
        frame->aSaveExecute();
    }

    std::unique_ptr<TfrqovCarBs> frame;
    std::optional<TestSupport::MessageBoxRecorder> recorder;
};

TEST_F(DbFramesTest, GridsAsFromTheFiles)
{
    for (int kind = 0; kind <= 5; ++kind)
        for (int subject : {3011, 3012, 3016}) {
            SCOPED_TRACE(QStringLiteral("kind %1 subject %2").arg(kind).arg(subject).toStdString());
            if (kind == 5)
                Open<TfrqovCarNot>("Docente", kind, subject);
            else
                Open("Docente", kind, subject);
            const QStringList files = GridLook();
            if (kind == 5)
                Open<TfrqovCarNot>("Segreteria", kind, subject);
            else
                Open("Segreteria", kind, subject);
            EXPECT_EQ(GridLook(), files);
            EXPECT_FALSE(Grid().Modificato);
        }
}

TEST_F(DbFramesTest, GradeTypedChangedAndEmptiedReachTheDatabase)
{
    const QString grades = QStringLiteral(
        "SELECT Vot.iVotId, C.iCmpScaId, Vot.iScaLivId, Vot.dStart, Vot.dEnd FROM TVOT_VOTI Vot INNER JOIN "
        "TClsMatCmp C ON (C.iClsMatCmpId = Vot.iClsMatCmpId) WHERE Vot.iSitId = 2006 AND C.iClsSesMatId = 3012 "
        "ORDER BY C.iCmpScaId");
    const QStringList before = Rows(grades);
    ASSERT_EQ(before.size(), 2);
    Open("Segreteria", 0, 3012);
    const int row = RowOf(2006);
    TypeAt(1, row, QStringLiteral("8"));   // written: changed
    Empty(2, row);                          // oral: emptied
    ASSERT_TRUE(Grid().Modificato);
    Save();
    EXPECT_FALSE(Grid().Modificato);
    QStringList after = Rows(grades);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].section(u'|', 0, 2), before[0].section(u'|', 0, 1) + QStringLiteral("|1032"));

    // Typed into the emptied cell: a new row of the component, its key from the id procedure kept in the record.
    const int next = Count(QStringLiteral("SELECT ICNTVALORE FROM TYCNT_CONTATORE WHERE SYCNTTABELLA = 'TVOT_VOTI'"))
                     + 1;
    TypeAt(2, row, QStringLiteral("7+"));
    Save();
    after = Rows(grades);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[1].section(u'|', 0, 2), QStringLiteral("%1|202|1029").arg(next));
    EXPECT_EQ(Grid().Objects<TRecVot>(2, row)->iPkId, next);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TVOT_VOTI WHERE iVotId = %1 AND dStart = '2025-09-01' AND "
                                   "dEnd = '2026-08-31' AND dInsert = '2025-09-01'")
                        .arg(next)),
              1);
    // Saved again unchanged: nothing inserted twice.
    Grid().Modificato = true;
    Save();
    EXPECT_EQ(Rows(grades), after);
    // And read back as typed.
    Open("Segreteria", 0, 3012);
    EXPECT_EQ(Grid().Cells(1, RowOf(2006)), QStringLiteral("8"));
    EXPECT_EQ(Grid().Cells(2, RowOf(2006)), QStringLiteral("7+"));
}

TEST_F(DbFramesTest, AbsencesAndHelpsReachTheirColumns)
{
    Open("Segreteria", 3, 3012);
    TypeAt(1, RowOf(2003), QStringLiteral("12"));
    Save();
    EXPECT_EQ(Rows(QStringLiteral("SELECT iAssOre FROM TASS_ASSENZE WHERE iSitId = 2003 AND iClsSesMatId = 3012")),
              QStringList{QStringLiteral("12")});
    Open("Segreteria", 4, 3012);
    TypeAt(1, RowOf(2003), QStringLiteral("AB"));
    TypeAt(1, RowOf(2002), QStringLiteral("RE"));  // stored "REC": changed
    Save();
    EXPECT_EQ(Rows(QStringLiteral("SELECT iSitId, sAiuVal FROM TAIU_AIUTI WHERE iClsSesMatId = 3012 AND iSitId IN "
                                  "(2002, 2003) ORDER BY iSitId")),
              (QStringList{"2002|RE", "2003|AB"}));
}

TEST_F(DbFramesTest, NotesWithNullForWhatIsAbsentAndTextsAsTyped)
{
    auto& notes = Open<TfrqovCarNot>("Segreteria", 5, 3012);
    const QString text = QStringLiteral("Dice: \"l'ha fatto\"; poi -- basta' OR '1'='1");
    const auto note = [&](int sit) { return Grid().Objects<TRecNot>(1, RowOf(sit)); };
    note(2001)->bNotNota = text;                               // text only
    note(2003)->iAnaId = 5002;                                 // teacher only
    note(2003)->sDocNome = QStringLiteral("Ferri Paolo");
    note(2006)->bNotNota = QStringLiteral("Rivista");          // the stored note, changed
    note(2006)->dNotData = 0;
    Grid().Modificato = true;
    Save();
    EXPECT_FALSE(Grid().Modificato);
    EXPECT_EQ(Rows(QStringLiteral("SELECT iSitId, dNotData, iAnaId, bNotNota FROM TNOT_NOTE WHERE iClsSesMatId = "
                                  "3012 ORDER BY iSitId")),
              (QStringList{"2001|-|-|" + text, "2003|-|5002|-", "2006|-|5002|Rivista"}));
    EXPECT_NE(note(2001)->iNotId, 0);
    // Emptied: deleted.
    recorder->Answer(IDYES);
    ASSERT_TRUE(Grid().FocusCell(1, RowOf(2003)));
    notes.aDelExecute();
    Save();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TNOT_NOTE WHERE iSitId = 2003")), 0);
    // Read back as typed, the teacher's name from the office's list.
    Open<TfrqovCarNot>("Segreteria", 5, 3012);
    EXPECT_EQ(Grid().Objects<TRecNot>(1, RowOf(2001))->bNotNota, text);
    EXPECT_EQ(Grid().Cells(3, RowOf(2001)), QStringLiteral("Si"));
    EXPECT_EQ(Grid().Cells(2, RowOf(2006)), QStringLiteral("Ferri Paolo"));
}

// A note with characters the database's character set cannot hold is not sent to it: the teacher reads in
// Italian whose note it is and which characters, nothing of that note is stored, and the grid keeps it to mend.
TEST_F(DbFramesTest, ANoteTheDatabaseCannotHoldNamesThePupil)
{
    Open<TfrqovCarNot>("Segreteria", 5, 3012);
    const auto note = [&](int sit) { return Grid().Objects<TRecNot>(1, RowOf(sit)); };
    // Two characters outside the basic plane that share their first half are two characters.
    note(2001)->bNotNota = QStringLiteral("Freccia \u2192 e \u0142 e \u2192 \U0001F600\U0001F601");
    Grid().Modificato = true;
    recorder->Clear();
    Save();
    ASSERT_GE(recorder->Count(), 1);
    const QString text = recorder->Last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("La nota di "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(\u2192\u0142\U0001F600\U0001F601)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("transliterate"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("un alunno"))) << text.toStdString();
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TNOT_NOTE WHERE iSitId = 2001")), 0);
    // Mended, it goes.
    note(2001)->bNotNota = QStringLiteral("Freccia");
    Save();
    EXPECT_FALSE(Grid().Modificato);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TNOT_NOTE WHERE iSitId = 2001")), 1);
}

// A character typed into a note's text in the picker is refused where it is typed, and the line under the grid
// names where the note goes: the school's database in the office's mode, its files in the teacher's.
TEST_F(DbFramesTest, ARefusedCharacterNamesWhereTheNoteGoes)
{
    const struct {
        const char* mode;
        QString says;
    } cases[] = {
        {"Segreteria", QStringLiteral("Impossibile inserire «\u2192»: il database della scuola non può contenere questo "
                                      "carattere.")},
        {"Docente", QStringLiteral("Impossibile inserire «\u2192»: i file della scuola non possono contenere questo "
                                   "carattere.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        if (QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current())
            delete picker.data();
        Open<TfrqovCarNot>(c.mode, 5, 3012);
        ASSERT_TRUE(Grid().FocusCell(3, RowOf(2003)));
        frame->aFormSel->trigger();
        TfmqovSelItem* picker = TfmqovSelItem::Current();
        ASSERT_NE(picker, nullptr);
        ASSERT_FALSE(picker->meNota->isHidden());
        picker->meNota->insertPlainText(QStringLiteral("Nota "));
        picker->meNota->insertPlainText(QStringLiteral("\u2192"));
        QApplication::processEvents();
        EXPECT_EQ(picker->meNota->toPlainText(), QStringLiteral("Nota "));
        EXPECT_TRUE(frame->PanelHelp->text().contains(c.says)) << frame->PanelHelp->text().toStdString();
    }
}

TEST_F(DbFramesTest, AFailingRecordStopsTheSaveAndSavingAgainUpdates)
{
    Exec(QStringLiteral("ALTER TABLE TAIU_AIUTI ADD CONSTRAINT C_TEST CHECK (sAiuVal <> 'ZZ')"));
    Open("Segreteria", 4, 3012);
    const int sits[] = {2001, 2003, 2004, 2005};
    const char* values[] = {"A1", "A2", "ZZ", "A4"};
    for (int i = 0; i < 4; ++i)
        TypeAt(1, RowOf(sits[i]), QString::fromLatin1(values[i]));
    recorder->Clear();
    Save();
    // The database's refusal is shown; what went before is stored with its keys, the rest is not.
    ASSERT_EQ(recorder->Count(), 2);
    EXPECT_TRUE(recorder->Last().text.contains(QStringLiteral("C_TEST"))) << recorder->Last().text.toStdString();
    EXPECT_TRUE(Grid().Modificato);
    const QString stored = QStringLiteral("SELECT iSitId, sAiuVal FROM TAIU_AIUTI WHERE iSitId IN (2001, 2003, 2004, "
                                          "2005) ORDER BY iSitId");
    EXPECT_EQ(Rows(stored), (QStringList{"2001|A1", "2003|A2"}));
    EXPECT_NE(Grid().Objects<TRecVot>(1, RowOf(2001))->iPkId, 0);
    EXPECT_NE(Grid().Objects<TRecVot>(1, RowOf(2003))->iPkId, 0);
    EXPECT_EQ(Grid().Objects<TRecVot>(1, RowOf(2004))->iPkId, 0);
    EXPECT_EQ(Grid().Objects<TRecVot>(1, RowOf(2005))->iPkId, 0);

    Exec(QStringLiteral("ALTER TABLE TAIU_AIUTI DROP CONSTRAINT C_TEST"));
    Save();
    EXPECT_FALSE(Grid().Modificato);
    EXPECT_EQ(Rows(stored), (QStringList{"2001|A1", "2003|A2", "2004|ZZ", "2005|A4"}));
}

TEST_F(DbFramesTest, ARefusedStartRaisesAndStoresNothing)
{
    Open("Segreteria", 3, 3012);
    TypeAt(1, RowOf(2003), QStringLiteral("5"));
    // A connection that refuses transactions takes the frame's statements.
    class Refusing : public TQzSQLConnection {
    public:
        void StartTransaction(const TTransactionDesc&) override {}
    } refusing;
    refusing.LoginPrompt = false;
    db->Configure(refusing);
    refusing.Open();
    for (TSQLQuery* q : {frame->qquIns, frame->qquDel, frame->qquUpd, frame->qquFnd})
        q->SetSQLConnection(&refusing);
    recorder->Clear();
    Save();
    EXPECT_EQ(recorder->Count(), 2);
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TASS_ASSENZE WHERE iSitId = 2003")), 0);
}

TEST_F(DbFramesTest, PickerSourcesGiveWhatTheFilesGive)
{
    struct Case {
        int frameKind, subject, col, pickerKind;
    };
    // Levels of the written component, proposed levels, taxonomy levels, class and school teachers, debt types
    // and outcomes.
    const Case cases[] = {{0, 3011, 1, 0}, {1, 3012, 1, 1}, {2, 3011, 1, 2}, {0, 3012, 1, 8},
                          {0, 3012, 1, 9}, {0, 3012, 1, 14}, {0, 3012, 1, 15}, {0, 3016, 1, 0}};
    const auto items = [&](const char* mode, const Case& c) {
        Open(mode, c.frameKind, c.subject);
        EXPECT_TRUE(Grid().FocusCell(c.col, Grid().nRowIntest));
        auto* picker = QzCreateForm<TfmqovSelItem>(frame.get());
        picker->Grid = &Grid();
        picker->PrepareList(c.pickerKind);
        QStringList list;
        for (int i = 0; i < picker->lvItems->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = picker->lvItems->topLevelItem(i);
            list.append(QStringLiteral("%1|%2|%3").arg(item->text(0), item->text(1),
                                                       item->data(0, Qt::UserRole).toString()));
        }
        delete picker;
        return list;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pickerKind);
        const QStringList files = items("Docente", c);
        EXPECT_FALSE(files.isEmpty());
        EXPECT_EQ(items("Segreteria", c), files);
    }
}

}  // namespace

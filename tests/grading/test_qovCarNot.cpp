// The notes frame over a copy of the demo: the layouts, the stored notes shown, the keys and the delete action
// that clear notes, and saving (what is written, what is kept, and a failure leaving the file as it was).
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovRCarNot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/FormatSettings.h"
#include "tests/grading/GradingFixture.h"
#include "tests/support/DateFieldKeys.h"

#include <QAction>
#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <string_view>

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

class CarNotTest : public GradingFixture {
protected:
    void SetUp() override
    {
        GradingFixture::SetUp();
        recorder.emplace();
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        CopyDemo();
    }
    void TearDown() override
    {
        frame.reset();
        recorder.reset();
        GradingFixture::TearDown();
    }

    // The notes frame of a window kind over the demo's first class (3A) and a subject (mathematics by default).
    void Open(int windowKind = 2, int subject = 3012)
    {
        frame.reset();
        CreateModules(QStringLiteral("Docente"));
        Dm().ClsSesMatId = subject;
        Dm().OpenClassSession();
        if (windowKind == 1) {
            Dm().AnaId = 1006;
            Dm().OpenPupil(2006);
        }
        frame = std::make_unique<TfrqovCarNot>();
        frame->resize(700, 420);
        frame->WindowKind = windowKind;
        frame->Session = qovCurrentSession(Dm());
        frame->show();
        frame->Prepare(5);
    }

    TqurStringGrid& Grid() { return *frame->grGrid; }

    // The data row of a pupil (by iSitId); -1 when not listed.
    int RowOf(int sitId)
    {
        for (int r = 1; r < Grid().RowCount(); ++r)
            if (auto ana = Grid().Objects<TRecAna>(0, r); ana && ana->iSitId == sitId)
                return r;
        return -1;
    }

    QList<QMap<QString, QString>> Rows(const QString& file)
    {
        return PacketFields(ReadBytes(WorkPath(file)));
    }

    std::unique_ptr<TfrqovCarNot> frame;
    std::optional<TestSupport::MessageBoxRecorder> recorder;
};

TEST_F(CarNotTest, SubjectLayoutWithTheStoredNote)
{
    Open(2, 3012);
    EXPECT_EQ(frame->SaveQuestion, QStringLiteral("Confermi il salvataggio delle note?"));
    ASSERT_EQ(Grid().ColCount(), 4);
    EXPECT_EQ(Grid().nRowIntest, 1);
    EXPECT_EQ(Grid().nColIntest, 1);
    const QStringList titles{Grid().Cells(1, 0), Grid().Cells(2, 0), Grid().Cells(3, 0)};
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Data"), QStringLiteral("Docente"), QStringLiteral("Nota")}));
    EXPECT_EQ(Grid().ColWidths(1), 60);
    EXPECT_EQ(Grid().ColWidths(2), 180);
    EXPECT_EQ(Grid().ColWidths(3), 60);
    ASSERT_TRUE(Grid().Objects<TRecMat>(0, 0));
    EXPECT_EQ(Grid().Objects<TRecMat>(0, 0)->iId, 3012);
    EXPECT_EQ(Grid().RowCount(), 1 + Dm().Pupils.Count());
    EXPECT_FALSE(Grid().Options() & goEditing);
    EXPECT_FALSE(frame->tbSelCar->isVisible());

    // The demo's note for pupil 2006 in mathematics: date, teacher and "Si"; the record in column 1.
    const int r = RowOf(2006);
    ASSERT_GT(r, 0);
    EXPECT_EQ(Grid().Cells(1, r), QStringLiteral("14/11/2025"));
    EXPECT_EQ(Grid().Cells(2, r), QStringLiteral("Ferri Paolo"));
    EXPECT_EQ(Grid().Cells(3, r), QStringLiteral("Si"));
    const auto note = Grid().Objects<TRecNot>(1, r);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->iNotId, 1);
    EXPECT_EQ(note->iAnaId, 5002);
    EXPECT_EQ(note->bNotNota, QStringLiteral("Ha recuperato l'insufficienza del primo compito: è migliorata molto."));
    EXPECT_FALSE(note->Locked);
    // Every other listed pupil has an empty, unlocked note and empty cells.
    for (int row = 1; row < Grid().RowCount(); ++row) {
        if (row == r)
            continue;
        const auto n = Grid().Objects<TRecNot>(1, row);
        ASSERT_TRUE(n) << row;
        EXPECT_TRUE(TfrqovCarNot::IsNoteEmpty(*n));
        EXPECT_TRUE(Grid().Cells(1, row).isEmpty() && Grid().Cells(2, row).isEmpty() && Grid().Cells(3, row).isEmpty());
    }
    EXPECT_FALSE(Grid().Modificato);

    // The summary counts the notes of every pupil, whatever the row.
    for (int row : {1, r, Grid().RowCount() - 1}) {
        ASSERT_TRUE(Grid().FocusCell(2, row));
        EXPECT_EQ(frame->laMedia->text(), QStringLiteral("Numero note: 1  ")) << row;
        // The column headers are plain titles: no subject there, so the help line stays empty.
        EXPECT_TRUE(frame->PanelHelp->text().isEmpty()) << frame->PanelHelp->text().toStdString();
    }

    // Typing never reaches the cells.
    ASSERT_TRUE(Grid().FocusCell(3, r));
    QTest::keyClicks(&Grid(), QStringLiteral("ab"));
    QTest::keyClick(&Grid(), Qt::Key_F2);
    EXPECT_FALSE(Grid().InplaceEditor() && Grid().InplaceEditor()->isVisible());
    EXPECT_EQ(Grid().Cells(3, r), QStringLiteral("Si"));
    EXPECT_FALSE(Grid().Modificato);
}

TEST_F(CarNotTest, HintAndLayoutByWindowKind)
{
    struct Case {
        int window;
        QString hint;
        bool selCar;
    };
    const Case cases[] = {{0, QStringLiteral("Nota"), true}, {1, QString(), false}, {2, QString(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Open(c.window);
        EXPECT_EQ(frame->Hint(), c.hint);
        EXPECT_EQ(frame->laFrameCaption->text(), c.hint);
        EXPECT_EQ(frame->tbSelCar->isVisible(), c.selCar);
        EXPECT_FALSE(Grid().Options() & goEditing);
        EXPECT_EQ(frame->NoteView, 2);
    }
    // The class window: one column per subject with its code, the note in the cell itself showing "Si".
    Open(0);
    ASSERT_EQ(Grid().ColCount(), 2);
    EXPECT_EQ(Grid().Cells(1, 0), QStringLiteral("MAT"));
    const int r = RowOf(2006);
    ASSERT_GT(r, 0);
    EXPECT_EQ(Grid().Cells(1, r), QStringLiteral("Si"));
    ASSERT_TRUE(Grid().Objects<TRecNot>(1, r));
    // "Carica": the cells show dates, then teachers, then texts again; the hint follows the choice.
    frame->midNotData->trigger();
    EXPECT_EQ(Grid().Cells(1, r), QStringLiteral("14/11/2025"));
    EXPECT_EQ(frame->Hint(), QStringLiteral("Data nota "));
    frame->miDocNome->trigger();
    EXPECT_EQ(Grid().Cells(1, r), QStringLiteral("Ferri Paolo"));
    frame->miNota->trigger();
    EXPECT_EQ(Grid().Cells(1, r), QStringLiteral("Si"));

    // The single-pupil window: one row per subject, the pupil's note in column 1.
    Open(1);
    EXPECT_EQ(Grid().ColCount(), 4);
    bool found = false;
    for (int row = 1; row < Grid().RowCount(); ++row)
        if (auto mat = Grid().Objects<TRecMat>(0, row); mat && mat->iId == 3012) {
            found = true;
            EXPECT_EQ(Grid().Cells(2, row), QStringLiteral("Ferri Paolo"));
            EXPECT_EQ(Grid().Objects<TRecNot>(1, row)->iNotId, 1);
        }
    EXPECT_TRUE(found);
}

TEST_F(CarNotTest, BackspaceClearsTheColumnsValue)
{
    struct Case {
        int col;
        double date;
        int teacher;
        bool text;
    };
    const Case cases[] = {{1, 0, 5002, true}, {2, -1, 0, true}, {3, -1, 5002, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        Open(2);
        const int r = RowOf(2006);
        const TRecNot before = *Grid().Objects<TRecNot>(1, r);
        ASSERT_TRUE(Grid().FocusCell(c.col, r));
        QTest::keyClick(&Grid(), Qt::Key_Backspace);
        const auto note = Grid().Objects<TRecNot>(1, r);
        EXPECT_EQ(note->dNotData, c.date < 0 ? before.dNotData : c.date);
        EXPECT_EQ(note->iAnaId, c.teacher);
        EXPECT_EQ(note->sDocNome.isEmpty(), c.teacher == 0);
        EXPECT_EQ(!note->bNotNota.isEmpty(), c.text);
        EXPECT_TRUE(Grid().Cells(c.col, r).isEmpty());
        for (int other = 1; other <= 3; ++other)
            if (other != c.col) {
                EXPECT_FALSE(Grid().Cells(other, r).isEmpty()) << other;
            }
        EXPECT_TRUE(Grid().Modificato);
    }
}

TEST_F(CarNotTest, DeleteAsksFirst)
{
    Open(2);
    const int r = RowOf(2006);
    ASSERT_TRUE(Grid().FocusCell(2, r));
    recorder->Answer(IDNO);
    frame->aDel->trigger();
    ASSERT_EQ(recorder->Count(), 1);
    EXPECT_EQ(recorder->Last().text, QStringLiteral("Confermi la cancellazione della nota?"));
    EXPECT_EQ(recorder->Last().icon, MessageBoxes::Icon::Question);
    EXPECT_EQ(recorder->Last().buttons, (QList<int>{MessageBoxes::mrYes, MessageBoxes::mrNo}));
    EXPECT_EQ(Grid().Objects<TRecNot>(1, r)->iAnaId, 5002);
    EXPECT_EQ(Grid().Cells(2, r), QStringLiteral("Ferri Paolo"));
    EXPECT_FALSE(Grid().Modificato);

    recorder->Answer(IDYES);
    frame->aDel->trigger();
    const auto note = Grid().Objects<TRecNot>(1, r);
    EXPECT_TRUE(TfrqovCarNot::IsNoteEmpty(*note));
    EXPECT_TRUE(note->sDocNome.isEmpty());
    for (int c = 1; c <= 3; ++c)
        EXPECT_TRUE(Grid().Cells(c, r).isEmpty()) << c;
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_TRUE(frame->laMedia->isHidden());
}

TEST_F(CarNotTest, SaveWritesTheListedNotesAndKeepsTheRest)
{
    // Rows the subject window must not touch: another subject, another class session, a pupil no longer listed,
    // and a pupil whose note will be locked.
    QByteArray bytes = ReadBytes(WorkPath(QStringLiteral("ClsNot.xml")));
    const QByteArray extra =
        "<ROW iNotId=\"7\" iSitId=\"2001\" iClsSesMatId=\"3011\" iClsId=\"31\" bNotNota=\"altra materia\" "
        "iAnaId=\"5001\" sDocNome=\"Bianchi Maria Teresa\" iClsSesId=\"301\"/>"
        "<ROW iNotId=\"8\" iSitId=\"2001\" iClsSesMatId=\"3012\" iClsId=\"31\" bNotNota=\"altra sessione\" "
        "iClsSesId=\"399\"/>"
        "<ROW iNotId=\"9\" iSitId=\"2999\" iClsSesMatId=\"3012\" iClsId=\"31\" bNotNota=\"trasferito\" "
        "iClsSesId=\"301\"/>"
        "<ROW iNotId=\"10\" iSitId=\"2002\" iClsSesMatId=\"3012\" iClsId=\"31\" bNotNota=\"bloccata\" "
        "iClsSesId=\"301\"/>";
    bytes.replace("</ROWDATA>", extra + "</ROWDATA>");
    WriteBytes(WorkPath(QStringLiteral("ClsNot.xml")), bytes);

    Open(2, 3012);
    const int first = RowOf(2001), second = RowOf(2002), third = RowOf(2003), fourth = RowOf(2004), stored = RowOf(2006);
    ASSERT_TRUE(first > 0 && second > 0 && third > 0 && fourth > 0 && stored > 0);
    // As the picker leaves them: a teacher alone, a two-line text with accents and an apostrophe and a date, a
    // note emptied again; the stored note emptied; pupil 2002's note locked (as for a pupil not taking it).
    auto n1 = Grid().Objects<TRecNot>(1, first);
    n1->iAnaId = 5003;
    n1->sDocNome = QStringLiteral("Greco Anna");
    const QString twoLines = QStringLiteral("Più attenzione all'ortografia\r\nperché è distratta");
    auto n3 = Grid().Objects<TRecNot>(1, third);
    n3->bNotNota = twoLines;
    n3->dNotData = EncodeDate(2026, 1, 15);
    auto n4 = Grid().Objects<TRecNot>(1, fourth);
    n4->bNotNota = QStringLiteral("   ");
    auto n6 = Grid().Objects<TRecNot>(1, stored);
    InitRecNot(*n6, false);
    n6->iNotId = 1;
    Grid().Objects<TRecNot>(1, second)->Locked = true;
    Grid().Modificato = true;

    frame->SaveData();
    EXPECT_FALSE(Grid().Modificato);
    const auto rows = Rows(QStringLiteral("ClsNot.xml"));
    QList<QMap<QString, QString>> written, kept;
    for (const auto& row : rows)
        (row.value(QStringLiteral("iClsSesId")) == u"301" && row.value(QStringLiteral("iClsSesMatId")) == u"3012"
                 && row.value(QStringLiteral("iSitId")) != u"2999" && row.value(QStringLiteral("iSitId")) != u"2002"
             ? written
             : kept)
            .append(row);
    ASSERT_EQ(written.size(), 2) << "the teacher-only note and the text note; the empty ones are not written";
    const QMap<QString, QString> teacherOnly{
        {QStringLiteral("iNotId"), QStringLiteral("1")},       {QStringLiteral("iSitId"), QStringLiteral("2001")},
        {QStringLiteral("iClsSesMatId"), QStringLiteral("3012")}, {QStringLiteral("iClsId"), QStringLiteral("31")},
        {QStringLiteral("bNotNota"), QString()},               {QStringLiteral("iAnaId"), QStringLiteral("5003")},
        {QStringLiteral("sDocNome"), QStringLiteral("Greco Anna")}, {QStringLiteral("iClsSesId"), QStringLiteral("301")},
        {QStringLiteral("dInsert"), QStringLiteral("20250901T00:00:00000")},
        {QStringLiteral("dStart"), QStringLiteral("20250901T00:00:00000")},
        {QStringLiteral("dEnd"), QStringLiteral("20260831T00:00:00000")}};
    EXPECT_EQ(written[0], teacherOnly) << "no date written for a note without one";
    EXPECT_EQ(written[1].value(QStringLiteral("iNotId")), QStringLiteral("2"));
    EXPECT_EQ(written[1].value(QStringLiteral("iSitId")), QStringLiteral("2003"));
    EXPECT_EQ(written[1].value(QStringLiteral("dNotData")), QStringLiteral("20260115T00:00:00000"));
    EXPECT_EQ(written[1].value(QStringLiteral("iAnaId")), QStringLiteral("0"));
    // Kept: the other class's note, the four rows outside the grid's reach.
    QStringList keptTexts;
    for (const auto& row : kept)
        keptTexts.append(row.value(QStringLiteral("bNotNota")));
    EXPECT_EQ(keptTexts.size(), 5);
    for (const char* t : {"altra materia", "altra sessione", "trasferito", "bloccata"})
        EXPECT_TRUE(keptTexts.contains(QString::fromLatin1(t))) << t;
    // The keys reach the records; the emptied notes are no longer stored.
    EXPECT_EQ(n1->iNotId, 1);
    EXPECT_EQ(n3->iNotId, 2);
    EXPECT_EQ(n4->iNotId, 0);
    EXPECT_EQ(n6->iNotId, 0);

    // Read back as typed.
    Open(2, 3012);
    const auto back = Grid().Objects<TRecNot>(1, RowOf(2003));
    EXPECT_EQ(back->bNotNota, twoLines);
    EXPECT_EQ(back->dNotData, EncodeDate(2026, 1, 15));
    EXPECT_EQ(Grid().Cells(1, RowOf(2003)), QStringLiteral("15/01/2026"));
    EXPECT_EQ(Grid().Cells(2, RowOf(2001)), QStringLiteral("Greco Anna"));
    EXPECT_TRUE(Grid().Cells(1, RowOf(2001)).isEmpty());
    EXPECT_TRUE(Grid().Cells(3, RowOf(2006)).isEmpty());
    EXPECT_EQ(Grid().Objects<TRecNot>(1, RowOf(2006))->iNotId, 0);
}

TEST_F(CarNotTest, FailedSaveLeavesTheFileByteForByte)
{
    Open(2, 3012);
    const int r = RowOf(2001);
    auto note = Grid().Objects<TRecNot>(1, r);
    note->bNotNota = QString(2000, u'x');
    Grid().SetCells(3, r, QStringLiteral("Si"));
    Grid().Modificato = true;
    const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsNot.xml")));
    recorder->Answer(IDYES);
    {
        // A file-size limit fails the write for every user, root included.
        signal(SIGXFSZ, SIG_IGN);
        rlimit small{1024, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &small);
        frame->aSaveExecute();
        rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ASSERT_EQ(recorder->Count(), 2) << "the question, then the error";
    EXPECT_EQ(recorder->Requests()[0].text, QStringLiteral("Confermi il salvataggio delle note?"));
    EXPECT_EQ(recorder->Requests()[1].icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsNot.xml"))), before);
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_EQ(note->iNotId, 0);
    EXPECT_EQ(Grid().Cells(3, r), QStringLiteral("Si"));
    // The stored note is still there and still keyed.
    EXPECT_EQ(Grid().Objects<TRecNot>(1, RowOf(2006))->iNotId, 1);
}

// A note whose date no file can hold (a day before year 1, as a calendar once gave it) is refused by the save in
// one box naming the column and the value: the file keeps its bytes and the grid its entries. Mended, the save
// goes through and the window opens again with every note.
TEST_F(CarNotTest, ANoteWithADateNoFileHoldsIsRefusedAndTheWindowOpensAgainWithEveryNote)
{
    Open(2, 3012);
    const int bad = RowOf(2001), good = RowOf(2003);
    auto n1 = Grid().Objects<TRecNot>(1, bad);
    n1->dNotData = EncodeDate(1, 1, 1) - 1;
    n1->bNotNota = QStringLiteral("Assente alla verifica");
    Grid().SetCells(1, bad, QStringLiteral("00/00/0000"));
    Grid().SetCells(3, bad, QStringLiteral("Si"));
    auto n3 = Grid().Objects<TRecNot>(1, good);
    n3->dNotData = EncodeDate(2026, 3, 5);
    n3->bNotNota = QStringLiteral("Ottimo lavoro");
    Grid().SetCells(1, good, QStringLiteral("05/03/2026"));
    Grid().SetCells(3, good, QStringLiteral("Si"));
    Grid().Modificato = true;
    const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsNot.xml")));

    recorder->Answer(IDYES);
    frame->aSaveExecute();
    ASSERT_EQ(recorder->Count(), 2) << "the question, then the error";
    EXPECT_EQ(recorder->Last().icon, MessageBoxes::Icon::Error);
    const QString text = recorder->Last().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Impossibile salvare il file \"%1\": ").arg(WorkPath(QStringLiteral("ClsNot.xml")))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("il valore \"00000000T00:00:00000\" della colonna dNotData del record ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" non è una data e ora (aaaammggThh:nn:ssmmm)."))) << text.toStdString();
    EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsNot.xml"))), before);
    EXPECT_EQ(QDir(WorkDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("ClsNot.xml.")), QStringList{});
    EXPECT_TRUE(Grid().Modificato);
    EXPECT_EQ(Grid().Cells(1, bad), QStringLiteral("00/00/0000"));
    EXPECT_EQ(Grid().Cells(1, good), QStringLiteral("05/03/2026"));
    EXPECT_EQ(n1->bNotNota, QStringLiteral("Assente alla verifica"));
    EXPECT_EQ(n1->iNotId, 0);
    EXPECT_EQ(n3->iNotId, 0) << "keys handed only after the write";
    EXPECT_EQ(Grid().Objects<TRecNot>(1, RowOf(2006))->iNotId, 1);

    // The date mended, the same save goes through.
    n1->dNotData = EncodeDate(2026, 2, 28);
    Grid().SetCells(1, bad, QStringLiteral("28/02/2026"));
    recorder->Clear();
    recorder->Answer(IDYES);
    frame->aSaveExecute();
    EXPECT_EQ(recorder->Count(), 1) << "the question only";
    EXPECT_FALSE(Grid().Modificato);

    Open(2, 3012);
    EXPECT_TRUE(frame->LoadError.isEmpty());
    const struct {
        int sit;
        const char* date;
        QString text;
    } expected[] = {
        {2001, "28/02/2026", QStringLiteral("Assente alla verifica")},
        {2003, "05/03/2026", QStringLiteral("Ottimo lavoro")},
        {2006, "14/11/2025", QStringLiteral("Ha recuperato l'insufficienza del primo compito: è migliorata molto.")},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.sit);
        const int r = RowOf(e.sit);
        ASSERT_GT(r, 0);
        EXPECT_EQ(Grid().Cells(1, r), QString::fromLatin1(e.date));
        EXPECT_EQ(Grid().Objects<TRecNot>(1, r)->bNotNota, e.text);
        EXPECT_EQ(Grid().Cells(3, r), QStringLiteral("Si"));
    }
    EXPECT_EQ(frame->laMedia->text(), QStringLiteral("Numero note: 3  "));
}

// A notes file that cannot be read (damaged, or without a column the frame reads or writes) opens nothing over
// it: the error names the file (and the column) in Italian, the grid takes no entry, and a save is refused with
// the same error, the file left as it was.
TEST_F(CarNotTest, AFileThatCannotBeReadTakesNoEntryAndRefusesToSave)
{
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> spoil;
        const char* message;
    };
    const auto without = [](const char* field) {
        return [field](QByteArray bytes) { return WithoutColumn(bytes, QString::fromLatin1(field)); };
    };
    const Case cases[] = {
        {"a column read missing", without("sDocNome"), "Il file \"ClsNot.xml\" non contiene il campo \"sDocNome\""},
        {"a column only written missing", without("dEnd"), "Il file \"ClsNot.xml\" non contiene il campo \"dEnd\""},
        {"truncated", [](QByteArray bytes) { return bytes.left(bytes.size() / 2); }, "ClsNot.xml"},
        // As an earlier version could write a day before year 1: the record, the column and the value named.
        {"a date no calendar holds",
         [](QByteArray bytes) {
             return bytes.replace("dNotData=\"20251203T00:00:00000\"", "dNotData=\"00000000T00:00:00000\"");
         },
         "ClsNot.xml\" non è un pacchetto dati valido (riga 1): il valore \"00000000T00:00:00000\" della colonna "
         "dNotData del record 2 non è una data e ora (aaaammggThh:nn:ssmmm)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyDemo();
        const QByteArray spoilt = c.spoil(ReadBytes(WorkPath(QStringLiteral("ClsNot.xml"))));
        ASSERT_NE(spoilt, ReadBytes(WorkPath(QStringLiteral("ClsNot.xml"))));
        WriteWorkFile(QStringLiteral("ClsNot.xml"), spoilt);
        try {
            Open(2, 3012);
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("not found"))) << e.Message().toStdString();
        }
        EXPECT_FALSE(frame->LoadError.isEmpty());
        EXPECT_FALSE(frame->aSave->isEnabled());
        Grid().Modificato = true;
        recorder->Clear();
        recorder->Answer(IDYES);
        frame->aSaveExecute();
        ASSERT_EQ(recorder->Count(), 2) << "the question, then the error";
        EXPECT_TRUE(recorder->Last().text.contains(QString::fromUtf8(c.message))) << recorder->Last().text.toStdString();
        EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsNot.xml"))), spoilt);
    }
}


TEST_F(CarNotTest, PickerAlongARowThenSavedAndReadBack)
{
    Open(2, 3012);
    const int r = RowOf(2003);
    ASSERT_TRUE(Grid().FocusCell(1, r));
    // Column 1: the date.
    frame->aFormSel->trigger();
    TfmqovSelItem* picker = TfmqovSelItem::Current();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->mcData->isHidden());
    picker->mcData->setSelectedDate(QDate(2026, 1, 15));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(Grid().Cells(1, r), QStringLiteral("15/01/2026"));
    EXPECT_EQ(Grid().Objects<TRecNot>(1, r)->dNotData, EncodeDate(2026, 1, 15));
    EXPECT_TRUE(Grid().Modificato);
    // Column 2: the class's teachers, each once.
    ASSERT_EQ(Grid().Col(), 2);
    ASSERT_FALSE(picker->lvItems->isHidden());
    QStringList teachers;
    for (int i = 0; i < picker->lvItems->topLevelItemCount(); ++i)
        teachers.append(picker->lvItems->topLevelItem(i)->text(0));
    EXPECT_EQ(teachers, (QStringList{QStringLiteral("Bianchi Maria Teresa"), QStringLiteral("Ferri Paolo"),
                                     QStringLiteral("Greco Anna"), QStringLiteral("Lucà Stefano"),
                                     QStringLiteral("Parodi Sergio")}));
    picker->eFind->setText(QStringLiteral("luc"));
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(Grid().Cells(2, r), QStringLiteral("Lucà Stefano"));
    EXPECT_EQ(Grid().Objects<TRecNot>(1, r)->iAnaId, 5004);
    // Column 3: the text, two lines with accents and an apostrophe; a character the files cannot hold is refused.
    ASSERT_EQ(Grid().Col(), 3);
    ASSERT_FALSE(picker->meNota->isHidden());
    const QString typed = QStringLiteral("Più attenzione all'ortografia: €5\nperché è distratta");
    // Typed as the keyboard gives it, one character at a time.
    auto type = [&](const QString& text) {
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Press, picker->meNota, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, picker->meNota, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    };
    type(QStringLiteral("Più attenzione all'ortografia: €5"));
    QTest::keyClick(picker->meNota, Qt::Key_Return);
    type(QStringLiteral("perché è \u2192distratta"));
    picker->meNota->insertPlainText(QStringLiteral("\u2192"));
    EXPECT_EQ(picker->meNota->toPlainText(), typed);
    QTest::mouseClick(picker->buOk, Qt::LeftButton);
    EXPECT_EQ(Grid().Cells(3, r), QStringLiteral("Si"));
    EXPECT_EQ(Grid().Objects<TRecNot>(1, r)->bNotNota, typed);
    EXPECT_EQ(frame->laMedia->text(), QStringLiteral("Numero note: 2  "));
    picker->close();

    frame->SaveData();
    Open(2, 3012);
    const auto note = Grid().Objects<TRecNot>(1, RowOf(2003));
    EXPECT_EQ(note->bNotNota, typed);
    EXPECT_EQ(note->iAnaId, 5004);
    EXPECT_EQ(note->sDocNome, QStringLiteral("Lucà Stefano"));
    EXPECT_EQ(note->dNotData, EncodeDate(2026, 1, 15));
}

// "Seziona data": a date typed on the calendar after a click on a day is no date (Qt's date box made other dates,
// and days before year 1 that the save wrote and the next opening refused, losing every note). Enter then assigns
// nothing, and says why beside the calendar; a day reached with the arrows is assigned. Saved, the subject window
// opens again with every note.
TEST_F(CarNotTest, ADateTypedOnTheCalendarIsRefusedAndEveryNoteSurvivesTheSave)
{
    Open(2, 3012);
    QMap<int, QPair<TDateTime, QString>> before;  // iSitId: the note's date and text
    for (int r = 1; r < Grid().RowCount(); ++r)
        if (auto ana = Grid().Objects<TRecAna>(0, r))
            if (auto note = Grid().Objects<TRecNot>(1, r))
                before[ana->iSitId] = {note->dNotData, note->bNotNota};
    const int r = RowOf(2003);
    ASSERT_GT(r, 0);
    ASSERT_TRUE(Grid().FocusCell(1, r));
    frame->aFormSel->trigger();
    TfmqovSelItem* picker = TfmqovSelItem::Current();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->mcData->isVisible());
    QAbstractItemView* days = TestSupport::CalendarDays(picker->mcData);
    const QString cell = Grid().Cells(1, r);
    const TDateTime stored = Grid().Objects<TRecNot>(1, r)->dNotData;
    for (const TestSupport::TypedDate& c : TestSupport::kTypedDates) {
        const std::string_view typed = c.typed;
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(TestSupport::ClickDay(picker->mcData, 18));
        const QDate clicked = picker->mcData->selectedDate();
        EXPECT_EQ(clicked.day(), 18);
        for (const char ch : typed)
            QTest::keyClick(days, ch);
        EXPECT_EQ(picker->mcData->selectedDate(), clicked);
        QTest::keyClick(days, Qt::Key_Return);
        EXPECT_EQ(picker->mcData->Refusal(),
                  QStringLiteral("Sul calendario la data non si scrive: scegliere il giorno con un clic o con i tasti "
                                 "freccia."));
        EXPECT_EQ(Grid().Col(), 1);
        EXPECT_EQ(Grid().Cells(1, r), cell);
        EXPECT_EQ(Grid().Objects<TRecNot>(1, r)->dNotData, stored);
    }
    // A day reached with the arrows is the day assigned.
    QTest::keyClick(days, Qt::Key_Right);
    EXPECT_TRUE(picker->mcData->Refusal().isEmpty());
    const QDate reached = picker->mcData->selectedDate();
    EXPECT_EQ(reached.day(), 19);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(Grid().Cells(1, r), reached.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(Grid().Objects<TRecNot>(1, r)->dNotData, DateTimeFromQDate(reached));
    EXPECT_EQ(Grid().Col(), 2);
    picker->close();

    frame->SaveData();
    EXPECT_EQ(recorder->Count(), 0);
    Open(2, 3012);
    before[2003].first = DateTimeFromQDate(reached);
    QMap<int, QPair<TDateTime, QString>> after;
    for (int row = 1; row < Grid().RowCount(); ++row)
        if (auto ana = Grid().Objects<TRecAna>(0, row))
            if (auto note = Grid().Objects<TRecNot>(1, row))
                after[ana->iSitId] = {note->dNotData, note->bNotNota};
    EXPECT_EQ(after, before);
    EXPECT_EQ(Grid().Objects<TRecNot>(1, RowOf(2003))->dNotData, DateTimeFromQDate(reached));
}

}  // namespace

// The demo's three sheets built by the running program's report data module, read object by object from the
// prepared pages: variables filled, pupils in file order, each component's grade under its column, absences,
// notes once per pupil, the debt sheet; and what missing files of the working folder give.
#include "ProgramFixture.h"

#include "grading/qidMReport.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/management/QzUReportManagement.h"

namespace {

using namespace GradingTest;

// A text object as printed: its name, place and text.
struct Cell {
    QString name;
    int left = 0, top = 0;
    QString text;
    // Compared with the top of the next row to see whether rows that grew overlap.
    int height = 0;
};
using Sheet = QList<QList<Cell>>;  // per page

// Starts the program on a copy of the demo's folder and prints through the program's own data
// module. The preview hook turns the prepared pages into plain cells in `pages`, and the tests
// read those by object name. Files are removed or rewritten in the copy.
class SheetsTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        QzReportManagementStart();
        m_savedHook = frPreviewHook;
        m_savedUserHook = frUserHook;
        frUserHook.Message = [this](const MessageBoxes::Request& r) {
            engineMessages.append(r.text);
            return int(MessageBoxes::mrOk);
        };
        frPreviewHook.Show = [this](TfrReport& report, const QString&) {
            ++shown;
            // The cells are copied while the report is still there, so tests can look at them
            // after Print has returned.
            pages = Read(report);
        };
        // The folder is chosen and filled before Start, so the program finds its data from the
        // beginning.
        SetWorkingFolder(Work());
        CopyDemoInto(Work());
        Start();
        // Borrowed from the program, which owns it; the fixture does not delete it.
        dm = program->Report();
        dm->DataDoc = QStringLiteral("05/03/2026");
    }
    void TearDown() override
    {
        // The program ends first, while the hooks still lead to this fixture; the saved hooks and
        // the report management follow in the reverse order of SetUp.
        ProgramFixture::TearDown();
        frPreviewHook = m_savedHook;
        frUserHook = m_savedUserHook;
        QzReportManagementStop();
    }
    QString Work() const { return Root() + QStringLiteral("work/"); }

    static Sheet Read(TfrReport& report)
    {
        Sheet sheet;
        for (int i = 0; i < report.EMFPages->Count(); ++i) {
            // A prepared page's objects exist after LoadPage and are released by the reset below,
            // so what is needed from them is copied in between.
            report.EMFPages->LoadPage(i);
            QList<Cell> cells;  // texts without their paragraph marks
            // Text objects alone are kept, by exact class name. Their lines are joined with a line
            // feed, so a cell's number of printed lines is its count of line feeds plus one.
            for (TfrView* v : report.EMFPages->Pages(i).Page->Objects())
                if (v->ClassName() == QLatin1String("TfrMemoView"))
                    cells.append({v->Name, v->Left, v->Top, v->Memo.join(u'\n').remove(QChar(0x01)), v->Height});
            report.EMFPages->Pages(i).Page.reset();
            sheet.append(cells);
        }
        return sheet;
    }
    // The objects named `name`, all pages in order.
    QList<Cell> Cells(const QString& name) const
    {
        // Cells come in printing order. Where an object is printed once per row, the index in this
        // list is therefore the row: index 5 is the sixth pupil.
        QList<Cell> cells;
        for (const auto& page : pages)
            for (const Cell& c : page)
                if (c.name == name)
                    cells.append(c);
        return cells;
    }
    // Texts of the objects named `name`, all pages in order.
    QStringList Texts(const QString& name) const
    {
        QStringList texts;
        for (const auto& page : pages)
            for (const Cell& c : page)
                if (c.name == name)
                    texts.append(c.text);
        return texts;
    }
    QString Dump() const
    {
        QString out;
        for (int p = 0; p < pages.size(); ++p)
            for (const Cell& c : pages[p])
                out += QStringLiteral("%1 %2 %3,%4 h%6 %5\n").arg(p).arg(c.name).arg(c.left).arg(c.top).arg(c.text).arg(c.height);
        return out;
    }
    // Does what the print dialog's choices do: one kind name becomes five flags, of which the
    // matching one is set. The results of the previous print are cleared first, so a print that
    // shows nothing leaves `shown` at 0 and `pages` empty.
    bool Print(int classId, int subject, const char* kind, bool longDesc = true)
    {
        dm->SubjectId = subject;
        dm->LongDesc = longDesc;
        // Compared as a byte array, since comparing the char pointers would test addresses instead
        // of text.
        const QByteArray k(kind);
        dm->PrintVot = k == "Vot";
        dm->PrintVtp = k == "Vtp";
        dm->PrintTas = k == "Tas";
        dm->PrintNot = k == "Not";
        dm->PrintDeb = k == "Deb";
        shown = 0;
        pages.clear();
        return dm->Print(classId);
    }

    TdmqidReport* dm = nullptr;
    int shown = 0;
    Sheet pages;
    QStringList engineMessages;

private:
    TfrPreviewHook m_savedHook;
    TfrUserHook m_savedUserHook;
};

// The pupils of 3A in register order, as ClsAlu.xml lists them.
QStringList PupilsOf3A()
{
    // The order matters because tests pick rows by position: D'Amico is at index 5 and is numbered
    // 6 on the sheet.
    return {QStringLiteral("Alberti Giulia"),     QStringLiteral("Barbieri Luca"),    QStringLiteral("Bianchi Sofia"),
            QStringLiteral("Cantù Niccolò"),      QStringLiteral("Colombo Andrea"),   QStringLiteral("D'Amico Chiara"),
            QStringLiteral("De Luca Matteo"),     QStringLiteral("Esposito Francesca"), QStringLiteral("Ferrari Lorenzo"),
            QStringLiteral("Fontana Aurora"),     QStringLiteral("Galli Tommaso"),    QStringLiteral("Greco Beatrice"),
            QStringLiteral("Lombardi Riccardo"),  QStringLiteral("Mancini Ludovica"), QStringLiteral("Marino Gabriele"),
            QStringLiteral("Moretti Elena"),      QStringLiteral("Ricci Alessandro"), QStringLiteral("Rinaldi Martina"),
            QStringLiteral("Romano Davide"),      QStringLiteral("Santoro Noemi")};
}

// The notes of ClsNot.xml's columns as the office writes them.
const QStringList kNoteColumns{QStringLiteral("iSitId:i4"),         QStringLiteral("iClsSesMatId:i4"),
                               QStringLiteral("bNotNota:bin.hex"),  QStringLiteral("dNotData:dateTime"),
                               QStringLiteral("iAnaId:i4"),         QStringLiteral("sDocNome:string")};

// A wrapped text read back as one line.
QString Unwrapped(QString text) { return text.replace(u'\n', u' ').simplified(); }

TEST_F(SheetsTest, GradeSheetHeadingRowsAndClosing)
{
    // Class 31 is 3A and subject 3011 is Italian, as the heading checks below confirm.
    ASSERT_TRUE(Print(31, 3011, "Vot"));
    EXPECT_EQ(shown, 1);
    // One page is required here, because the row positions compared further down are measured
    // within a page.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(engineMessages, QStringList());
    EXPECT_EQ(Texts(QStringLiteral("Anno")), QStringList{QStringLiteral("Anno scolastico 2025/2026")});
    EXPECT_EQ(Texts(QStringLiteral("Sessione")), QStringList{QStringLiteral("Primo quadrimestre")});
    EXPECT_EQ(Texts(QStringLiteral("Classe")), QStringList{QStringLiteral("Classe: 3A")});
    EXPECT_EQ(Texts(QStringLiteral("Docente")), QStringList{QStringLiteral("Docente: Ferri Paolo")});
    EXPECT_EQ(Texts(QStringLiteral("Materia")), QStringList{QStringLiteral("Materia: Lingua e letteratura italiana")});
    // Grades list the components without taxonomy scales only.
    EXPECT_EQ(Texts(QStringLiteral("TitoloVoto")), (QStringList{QStringLiteral("Scritto"), QStringLiteral("Orale")}));
    EXPECT_EQ(Texts(QStringLiteral("TitoloAssenze")), QStringList{QStringLiteral("Assenze")});
    EXPECT_EQ(Texts(QStringLiteral("Alunno")), PupilsOf3A());
    QStringList numbers;
    for (int i = 1; i <= 20; ++i)
        numbers.append(QString::number(i));
    EXPECT_EQ(Texts(QStringLiteral("Numero")), numbers);
    EXPECT_EQ(Texts(QStringLiteral("Totale")), QStringList{QStringLiteral("Numero alunni: 20 (venti)")});
    EXPECT_EQ(Texts(QStringLiteral("Data")), QStringList{QStringLiteral("Data: 05/03/2026")});
    EXPECT_EQ(Texts(QStringLiteral("Pagina")), QStringList{QStringLiteral("Pagina 1 di 1")});

    // Each row's cells on the row, in column order; the absences of the subject in the last column.
    QList<int> rowTops;
    for (const Cell& c : pages[0])
        if (c.name == QLatin1String("Alunno"))
            rowTops.append(c.top);
    // Two cells per pupil, written before oral: "Sette" and "Sette più" are Alberti's, "Cinque e
    // mezzo" and "Sei meno" Barbieri's.
    const QStringList written = {"Sette", "Sette più", "Cinque e mezzo", "Sei meno", "Otto", "Otto e mezzo",
                                 "Sei più", "Sei e mezzo"};
    // One entry per pupil; an empty one is a pupil without absences in the subject, whose cell is
    // printed all the same.
    const QStringList absences = {"2", "4", "", "1", "6", "", "3", "", "2", "", "8", "", "1", "", "3", "", "2", "",
                                  "5", ""};
    QStringList grades;
    for (const Cell& c : pages[0])
        if (c.name == QLatin1String("Voto")) {
            grades.append(c.text);
            // The cell has just been appended, so size() counts it: cells 1 and 2 give (1 - 1) / 2
            // = 0 and (2 - 1) / 2 = 0, the first row, and cell 3 gives 1, the second. A row that
            // does not exist yields 0 from value() instead of a crash.
            EXPECT_EQ(c.top, rowTops.value((grades.size() - 1) / 2)) << c.text.toStdString();
        }
    // 20 pupils by 2 components. The length is asserted before the contents because a missing cell
    // would shift those after it.
    ASSERT_EQ(grades.size(), 40);
    EXPECT_EQ(grades.mid(0, 8), written);
    EXPECT_EQ(Texts(QStringLiteral("Assenze")), absences);
}

TEST_F(SheetsTest, GradesProposalsAndTaxonomiesByKindAndDescription)
{
    struct Case {
        const char* what;
        int subject;
        const char* kind;
        bool longDesc;
        QStringList columns;
        QStringList firstCells;  // the first rows' cells, left to right
    };
    // The short and long rows of one kind describe the same grades in two forms, such as 4½ and
    // "Quattro e mezzo". The taxonomies of 3011 have a single column, and the seventh and eighth
    // pupils have no value in it.
    const QList<Case> cases = {
        {"short grades", 3012, "Vot", false, {"Scritto", "Orale"}, {"6", "6½", "4½", "5", "7½", "8", "7-", "6+"}},
        {"long grades", 3012, "Vot", true, {"Scritto", "Orale"}, {"Sei", "Sei e mezzo", "Quattro e mezzo", "Cinque"}},
        {"proposals", 3012, "Vtp", true, {"Scritto", "Orale"}, {"Sei", "Sei", "Cinque", "Cinque", "Otto", "Otto"}},
        {"short proposals", 3012, "Vtp", false, {"Scritto", "Orale"}, {"6", "6", "5", "5", "8", "8", "7", "6"}},
        {"taxonomies", 3011, "Tas", true, {"Competenze"},
         {"Livello intermedio", "Livello base", "Livello avanzato", "Livello intermedio", "Livello base",
          "Livello avanzato", "", ""}},
        {"short taxonomies", 3011, "Tas", false, {"Competenze"}, {"B", "C", "A", "B", "C", "A", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Print(31, c.subject, c.kind, c.longDesc));
        EXPECT_EQ(Texts(QStringLiteral("TitoloVoto")), c.columns);
        const QStringList cells = Texts(QStringLiteral("Voto"));
        // A pupil without a value still gets a cell, so the count is pupils by columns: 40 with
        // two components, 20 with one.
        EXPECT_EQ(cells.size(), 20 * c.columns.size());
        EXPECT_EQ(cells.mid(0, c.firstCells.size()), c.firstCells);
        EXPECT_EQ(Texts(QStringLiteral("Alunno")), PupilsOf3A());
    }
    EXPECT_EQ(engineMessages, QStringList());
    EXPECT_EQ(boxes->Count(), 0);
}

TEST_F(SheetsTest, PupilWithoutTheSubjectHasEmptyCellsNotThePreviousPupils)
{
    // Religion: Colombo (5th) does not take it; Cantù before him has "Distinto".
    ASSERT_TRUE(Print(31, 3016, "Vot", false));
    const QStringList cells = Texts(QStringLiteral("Voto"));
    // This subject has one component, so a cell's index is the pupil's; the empty text at index 4
    // is Colombo's.
    ASSERT_EQ(cells.size(), 20);
    EXPECT_EQ(cells.mid(0, 7), (QStringList{"D", "B", "O", "D", "", "B", "S"}));
    // The absences of a subject without any stay empty for everyone.
    EXPECT_EQ(Texts(QStringLiteral("Assenze")), QStringList(20, QString()));
    // The first cell of 4B's first pupil after printing 3A: its own grade.
    ASSERT_TRUE(Print(42, 3021, "Vot", false));
    EXPECT_EQ(Texts(QStringLiteral("Voto")).mid(0, 4), (QStringList{"6", "6½", "7+", "7"}));
    EXPECT_EQ(Texts(QStringLiteral("Classe")), QStringList{QStringLiteral("Classe: 4B")});
}

TEST_F(SheetsTest, NotesOncePerPupilWithTheirAccents)
{
    // Mathematics of 3A has two components; D'Amico's note is shown once.
    ASSERT_TRUE(Print(31, 3012, "Not"));
    EXPECT_EQ(Texts(QStringLiteral("Alunno")), PupilsOf3A());
    QStringList notes = Texts(QStringLiteral("Nota"));
    // Twenty cells and not forty: the second component adds no row of its own.
    ASSERT_EQ(notes.size(), 20);
    // The text wraps in its cell.
    EXPECT_GT(notes[5].count(u'\n'), 0);
    // Line breaks are flattened in place, so the comparison does not depend on where the text
    // wraps.
    for (QString& n : notes)
        n = n.replace(u'\n', u' ').simplified();
    // Nineteen empty texts around one note, so a note repeated on a neighbour's row fails as
    // surely as a missing one.
    QStringList expected(20, QString());
    expected[5] = QStringLiteral("Ha recuperato l'insufficienza del primo compito: è migliorata molto.");
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(Texts(QStringLiteral("DataNota")).value(5), QStringLiteral("14/11/2025"));
    EXPECT_EQ(Texts(QStringLiteral("DocenteNota")).value(5), QStringLiteral("Ferri Paolo"));
    // Colombo, the pupil just before, must not have a date.
    EXPECT_EQ(Texts(QStringLiteral("DataNota")).value(4), QString());
    EXPECT_EQ(Texts(QStringLiteral("Titolo")), QStringList{QStringLiteral("Note disciplinari e didattiche")});
    EXPECT_EQ(Texts(QStringLiteral("Pagina")), QStringList{QStringLiteral("Pagina 1 di 1")});
    EXPECT_EQ(engineMessages, QStringList());
}

// The note function read through a template laid out here, one row per pupil of 3A's mathematics with a cell per
// key, and prepared by the data module as the teacher's print does.
TEST_F(SheetsTest, NoteFunctionByKeyInATemplateBuiltHere)
{
    const QString complete = QStringLiteral("Ha recuperato l'insufficienza: è migliorata molto.");
    const QString undated = QStringLiteral("Consegna puntuale dei compiti.");
    // Replaces the demo's notes with one complete, one without a date and one of subject 3011. The
    // last must not appear, since the print is for 3012.
    WriteBytes(Work() + QStringLiteral("ClsNot.xml"),
               Packet(kNoteColumns, {{"2006", "3012", complete, "20251114T00:00:00000", "5002", "Ferri Paolo"},
                                     {"2001", "3012", undated, "", "5002", "Greco Anna"},
                                     {"2003", "3011", "Di un'altra materia.", "20251201T00:00:00000", "5002",
                                      "Ferri Paolo"}}));
    {
        // The report lives in this block alone: the module sees the template through the saved
        // Note.frf, which takes the place of the demo's.
        TfrReport report;
        TfrPage* page = report.Pages.Add();
        // The band's type is also its name, which stays unique because this template has one band
        // of each type. FormatText names the data set that drives the band.
        auto band = [&](int type, int top, const QString& source) {
            auto* b = new TfrBandView;
            b->SetBandType(type);
            b->Name = QStringLiteral("Band%1").arg(type);
            b->SetBounds(0, top, 700, 20);
            b->FormatText = source;
            page->Add(b);
            return b;
        };
        // Pupils drive the master band and components the detail band. The nesting is needed
        // because the module narrows the notes to the current pupil as the component set moves,
        // and GetNota reads what is current.
        band(frbtMasterData, 40, QStringLiteral("frdClsAlu"));
        // Mathematics has two components: the first one's row only.
        band(frbtDetailData, 80, QStringLiteral("frdClsMatCmp"))->Script =
            QStringList{QStringLiteral("Visible := [LINE#] = 1")};
        // The first text is the object's name, by which the printed cells are found again; the
        // second is the expression it prints.
        const QList<std::pair<const char*, QString>> cells = {
            {"Alunno", QStringLiteral("[scdClsAlu.\"sAnaCognome\"]")}, {"Info", QStringLiteral("[GetNota('INFO')]")},
            {"Data", QStringLiteral("[GetNota('DATA')]")},          {"Docente", QStringLiteral("[GetNota('DOCENTE')]")},
            {"Nota", QStringLiteral("[GetNota('NOTA')]")},          {"Altro", QStringLiteral("[GetNota('ALTRO')]")}};
        // Six cells, 100 wide and 110 apart: the last starts at 20 + 5 * 110 = 570 and ends at
        // 670, inside the band's 700. Vertically they run from 82 to 98, within the detail band's
        // 80 to 100.
        int left = 20;
        for (const auto& [name, text] : cells) {
            auto* memo = new TfrMemoView;
            memo->Name = QString::fromLatin1(name);
            memo->SetBounds(left, 82, 100, 16);
            memo->Memo = QStringList{text};
            memo->Flags = 0;
            page->Add(memo);
            left += 110;
        }
        report.SaveTemplateToFile(Work() + QStringLiteral("Note.frf"));
    }

    struct Case {
        const char* pupil;
        QStringList cells;  // INFO, DATA, DOCENTE, NOTA, another key
    };
    const Case cases[] = {
        {"D'Amico", {"Si", "14/11/2025", "Ferri Paolo", complete, "0"}},
        {"Alberti", {"", "", "Greco Anna", undated, "0"}},  // no date: not complete
        {"Bianchi", {"", "", "", "", "0"}},                 // a note of another subject only
        {"Barbieri", {"", "", "", "", "0"}},
    };
    ASSERT_TRUE(Print(31, 3012, "Not"));
    EXPECT_EQ(engineMessages, QStringList());
    const QStringList pupils = Texts(QStringLiteral("Alunno"));
    // One row per pupil, which shows that the band's script hid the second component; otherwise
    // there would be 40.
    ASSERT_EQ(pupils.size(), 20);
    const QStringList keys = {"Info", "Data", "Docente", "Nota", "Altro"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pupil);
        // The template prints the surname alone, so the row is looked up by that and not by a
        // fixed position.
        const qsizetype row = pupils.indexOf(QString::fromUtf8(c.pupil));
        ASSERT_GE(row, 0);
        // Collected in the order of `keys`, the same as in Case::cells. value() makes a column
        // that is too short show up as a mismatch instead of reading past its end.
        QStringList got;
        for (const QString& key : keys)
            got.append(Texts(key).value(row));
        EXPECT_EQ(got, c.cells);
    }

    // Without the notes' file the data set stays closed: every key, the unknown one too, gives an empty cell.
    ASSERT_TRUE(QFile::remove(Work() + QStringLiteral("ClsNot.xml")));
    ASSERT_TRUE(Print(31, 3012, "Not"));
    EXPECT_FALSE(dm->scdNot->Active());
    ASSERT_EQ(Texts(QStringLiteral("Alunno")).size(), 20);
    for (const QString& key : keys)
        EXPECT_EQ(Texts(key), QStringList(20, QString())) << key.toStdString();
    EXPECT_EQ(engineMessages, QStringList());
}

// A note longer than its cell: the row grows to hold every line, its ruled cells with it, and the next pupil's row
// starts below it.
TEST_F(SheetsTest, LongNoteWrapsWholeAndTheNextRowFollowsIt)
{
    // Holds a line break of its own besides being too long for the cell, so both paragraphs have
    // to be printed.
    const QString note = QStringLiteral(
        "Nel primo quadrimestre ha lavorato con costanza e ha migliorato il metodo di studio; resta qualche "
        "incertezza nel calcolo letterale, che andrà consolidata con esercizi guidati e una verifica orale entro la "
        "fine di gennaio.\r\nLa famiglia è stata informata dell'andamento.");
    // Pupil 2006 is D'Amico, at index 5; the other nineteen rows stay without a note.
    WriteBytes(Work() + QStringLiteral("ClsNot.xml"),
               Packet(kNoteColumns, {{"2006", "3012", note, "20251114T00:00:00000", "5002", "Ferri Paolo"}}));
    ASSERT_TRUE(Print(31, 3012, "Not"));
    ASSERT_EQ(pages.size(), 1);
    const QList<Cell> notes = Cells(QStringLiteral("Nota"));
    ASSERT_EQ(notes.size(), 20);
    const Cell& longNote = notes[5];
    const QStringList lines = longNote.text.split(u'\n');
    // A lower bound, since the exact number of lines depends on the width of the font.
    EXPECT_GE(lines.size(), 5) << longNote.text.toStdString();
    // Both sides are flattened: the note's own line break and those added by wrapping become
    // single spaces, and what is left must be the same words.
    EXPECT_EQ(Unwrapped(longNote.text), Unwrapped(note));
    // Tall enough for every line of 10-point text (13 pixels each, without the gaps between them).
    EXPECT_GE(longNote.height, 13 * lines.size());
    // The neighbouring cells are ruled, so each must have the top and the height of the tall note;
    // otherwise their frames would end above the row's.
    for (const char* name : {"Numero", "Alunno", "DataNota", "DocenteNota"}) {
        const Cell cell = Cells(QString::fromLatin1(name)).value(5);
        EXPECT_EQ(cell.top, longNote.top) << name;
        EXPECT_EQ(cell.height, longNote.height) << name;
    }
    EXPECT_EQ(Texts(QStringLiteral("Alunno")).value(5), QStringLiteral("D'Amico Chiara"));
    // Rows in register order, each below the one before; the next pupil's just under the long note.
    for (int i = 1; i < notes.size(); ++i)
        EXPECT_GE(notes[i].top, notes[i - 1].top + notes[i - 1].height) << i;
    // Exact here, where the loop above also accepts a gap: the row after the long note starts on
    // the very pixel where it ends.
    EXPECT_EQ(notes[6].top, longNote.top + longNote.height);
    const QList<Cell> date = Cells(QStringLiteral("Data"));
    ASSERT_EQ(date.size(), 1);
    // The closing line is pushed down by the growth as well and stays below the last row.
    EXPECT_GE(date[0].top, notes.last().top + notes.last().height);
    EXPECT_EQ(Texts(QStringLiteral("Pagina")), QStringList{QStringLiteral("Pagina 1 di 1")});
}

// 3A's debt sheet: Barbieri's two debts (this year's and last year's, checked), each row as tall as its longest
// wrapped cell with all its cells ruled to that height, one below the other.
TEST_F(SheetsTest, DebtRowsGrowWithTheirWrappedCells)
{
    // The subject is 0 because this sheet is not about one subject: the same print lists debts in
    // English and in mathematics.
    ASSERT_TRUE(Print(31, 0, "Deb"));
    EXPECT_EQ(engineMessages, QStringList());
    // The number is the pupil's place in the register, not on the sheet: Barbieri is the second
    // pupil of 3A although the sheet lists him alone.
    EXPECT_EQ(Texts(QStringLiteral("Alunno")), QStringList{QStringLiteral("2. Barbieri Luca")});
    // Object names of a debt row, in the order of the expected texts below; the first is the one
    // the others are measured against.
    const QStringList columns = {"sMatLDesc", "sDtdLDesc", "dDebAttr", "sDocAttr",
                                 "dDebVer",   "sDocVer",   "sDedLDesc", "bDebNota"};
    const QList<QStringList> expected = {
        {"Lingua e cultura inglese", "Lacune lievi", "19/12/2025", "Greco Anna", "", "", "", ""},
        {"Matematica", "Carenza formativa", "11/06/2025", "Ferri Paolo", "04/09/2025", "Ferri Paolo", "Recuperato",
         "Verifica scritta di settembre superata con 6½. Consolidare il calcolo letterale nel primo mese."},
    };
    const Cell pupil = Cells(QStringLiteral("Alunno")).value(0);
    // Lower edge of what has been printed so far, at first the pupil's line and then each debt row
    // in turn; the next row may not start above it.
    int below = pupil.top + pupil.height;
    for (int row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        QStringList texts;
        const Cell first = Cells(columns[0]).value(row);
        qsizetype lines = 0;
        for (const QString& column : columns) {
            const Cell cell = Cells(column).value(row);
            texts.append(Unwrapped(cell.text));
            // The row needs the height of its longest cell: a cell with three line feeds has four
            // lines, which asks for at least 12 * 4 = 48.
            lines = std::max(lines, cell.text.count(u'\n') + 1);
            EXPECT_EQ(cell.top, first.top) << column.toStdString();
            EXPECT_EQ(cell.height, first.height) << column.toStdString();
        }
        EXPECT_EQ(texts, expected[row]);
        EXPECT_GE(first.height, 12 * lines);  // 9-point lines
        EXPECT_GE(first.top, below);
        below = first.top + first.height;
    }
    // Guards the test itself: if nothing wrapped, the height checks above would pass without a row
    // having grown.
    EXPECT_GT(Cells(QStringLiteral("sMatLDesc")).value(0).text.count(u'\n'), 0);  // the subject wraps
    EXPECT_GE(Cells(QStringLiteral("bDebNota")).value(1).text.count(u'\n'), 3);
    EXPECT_EQ(Cells(QStringLiteral("sMatLDesc")).size(), 2);
    const QList<Cell> date = Cells(QStringLiteral("Data"));
    ASSERT_EQ(date.size(), 1);
    EXPECT_GE(date[0].top, below);
}

TEST_F(SheetsTest, DebtSheetListsOnlyPupilsWithDebts)
{
    ASSERT_TRUE(Print(42, 0, "Deb"));
    const QStringList pupils = Texts(QStringLiteral("Alunno"));
    EXPECT_TRUE(pupils.contains(QStringLiteral("4. Conti Alice"))) << pupils.join(u',').toStdString();
    EXPECT_FALSE(pupils.contains(QStringLiteral("1. Amato Federico")));
    // The register number is part of the printed text, so the search needs "4. " before the name.
    const qsizetype conti = pupils.indexOf(QStringLiteral("4. Conti Alice"));
    ASSERT_GE(conti, 0);
    // Conti's debt below her line: subject, type, assignment, teacher, no check yet, the note.
    QString subject, type, assigned, checked, teacher, note;
    // Doubles as a switch: zero or more while the cells being read belong to Conti, -1 before and
    // after her.
    int pupilTop = -1;
    for (const Cell& c : pages.value(0)) {
        // The cells come in printing order, so a pupil's line decides whose debts follow until the
        // next such line.
        if (c.name == QLatin1String("Alunno"))
            pupilTop = c.text == QLatin1String("4. Conti Alice") ? c.top : -1;
        // Cells outside Conti's block are skipped, and a second subject cell inside it does not
        // replace the first.
        if (pupilTop < 0 || (!subject.isEmpty() && c.name == QLatin1String("sMatLDesc")))
            continue;
        if (c.name == QLatin1String("sMatLDesc"))
            subject = Unwrapped(c.text);
        else if (c.name == QLatin1String("sDtdLDesc"))
            type = Unwrapped(c.text);
        else if (c.name == QLatin1String("dDebAttr"))
            assigned = c.text;
        else if (c.name == QLatin1String("dDebVer"))
            checked = c.text;
        else if (c.name == QLatin1String("sDocAttr"))
            teacher = Unwrapped(c.text);
        else if (c.name == QLatin1String("bDebNota"))
            note = c.text;
    }
    EXPECT_EQ(subject, QStringLiteral("Matematica"));
    EXPECT_EQ(type, QStringLiteral("Carenza formativa"));
    EXPECT_EQ(assigned, QStringLiteral("12/06/2025"));
    EXPECT_EQ(teacher, QStringLiteral("Ferri Paolo"));
    // The debt has not been checked yet, so the date cell is empty.
    EXPECT_EQ(checked, QString());
    EXPECT_EQ(Unwrapped(note), QStringLiteral("Ripassare equazioni e disequazioni di secondo grado; verifica entro settembre."));
    EXPECT_EQ(Texts(QStringLiteral("Data")), QStringList{QStringLiteral("Data: 05/03/2026")});
    EXPECT_EQ(engineMessages, QStringList());
}

TEST_F(SheetsTest, MissingOptionalFilesGiveEmptyCellsAndNoRows)
{
    // Removed from the working copy before the first print, so the module has not opened them
    // earlier in the test.
    for (const char* name : {"ClsAss.xml", "ClsNot.xml", "ClsDeb.xml"})
        ASSERT_TRUE(QFile::remove(Work() + QString::fromLatin1(name)));
    ASSERT_TRUE(Print(31, 3011, "Vot"));
    // The column is still printed for the twenty pupils; the missing file just empties it.
    EXPECT_EQ(Texts(QStringLiteral("Assenze")), QStringList(20, QString()));
    EXPECT_EQ(Texts(QStringLiteral("Voto")).mid(0, 2), (QStringList{"Sette", "Sette più"}));
    EXPECT_FALSE(dm->scdAss->Active());
    ASSERT_TRUE(Print(31, 3012, "Not"));
    EXPECT_EQ(Texts(QStringLiteral("Nota")), QStringList(20, QString()));
    EXPECT_FALSE(dm->scdNot->Active());
    ASSERT_TRUE(Print(42, 0, "Deb"));
    // This sheet lists pupils through their debts, so without the file there are no pupil lines
    // either, yet Print succeeds and the closing date is still there.
    EXPECT_EQ(Texts(QStringLiteral("Alunno")), QStringList());
    EXPECT_EQ(Texts(QStringLiteral("sMatLDesc")), QStringList());
    EXPECT_EQ(Texts(QStringLiteral("Data")), QStringList{QStringLiteral("Data: 05/03/2026")});
    EXPECT_EQ(engineMessages, QStringList());
    EXPECT_EQ(boxes->Count(), 0);
}

TEST_F(SheetsTest, MissingGradesFileIsTheEnginesBuildErrorAndNoPreview)
{
    struct Case {
        const char* file;
        const char* kind;
        int subject;
    };
    // The subject suits the kind: 3011 has taxonomies and 3012 has proposals, as the test of the
    // kinds shows.
    const Case cases[] = {{"ClsVot.xml", "Vot", 3011}, {"ClsVtp.xml", "Vtp", 3012}, {"ClsTas.xml", "Tas", 3011}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Files stay removed from one case to the next. By the third case all three are gone, yet
        // there must be one message and it must name ClsTas.xml, so a print depends on the file of
        // its own kind.
        ASSERT_TRUE(QFile::remove(Work() + QString::fromLatin1(c.file)));
        // Print() resets `shown` and `pages` but not the messages, so the previous case's message
        // is dropped here.
        engineMessages.clear();
        EXPECT_FALSE(Print(31, c.subject, c.kind));
        EXPECT_EQ(shown, 0);
        ASSERT_EQ(engineMessages.size(), 1);
        EXPECT_TRUE(engineMessages[0].contains(QString::fromLatin1(c.file))) << engineMessages[0].toStdString();
    }
    // The error reached the user through the engine's message hook, not through a box of the
    // program.
    EXPECT_EQ(boxes->Count(), 0);
}

}  // namespace

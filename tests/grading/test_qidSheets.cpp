// The demo's three sheets built by the running program's report data module, read object by object from the
// prepared pages: variables filled, pupils in file order, each component's grade under its column, absences,
// notes once per pupil, the debt sheet; and what missing files of the working folder give.
#include "ProgramFixture.h"

#include "grading/qidMReport.h"
#include "report/engine/core/FR_ClassEMFPages.h"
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
};
using Sheet = QList<QList<Cell>>;  // per page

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
            pages = Read(report);
        };
        SetWorkingFolder(Work());
        CopyDemoInto(Work());
        Start();
        dm = program->Report();
        dm->DataDoc = QStringLiteral("05/03/2026");
    }
    void TearDown() override
    {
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
            report.EMFPages->LoadPage(i);
            QList<Cell> cells;  // texts without their paragraph marks
            for (TfrView* v : report.EMFPages->Pages(i).Page->Objects())
                if (v->ClassName() == QLatin1String("TfrMemoView"))
                    cells.append({v->Name, v->Left, v->Top, v->Memo.join(u'\n').remove(QChar(0x01))});
            report.EMFPages->Pages(i).Page.reset();
            sheet.append(cells);
        }
        return sheet;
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
                out += QStringLiteral("%1 %2 %3,%4 %5\n").arg(p).arg(c.name).arg(c.left).arg(c.top).arg(c.text);
        return out;
    }
    bool Print(int classId, int subject, const char* kind, bool longDesc = true)
    {
        dm->SubjectId = subject;
        dm->LongDesc = longDesc;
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
    return {QStringLiteral("Alberti Giulia"),     QStringLiteral("Barbieri Luca"),    QStringLiteral("Bianchi Sofia"),
            QStringLiteral("Cantù Niccolò"),      QStringLiteral("Colombo Andrea"),   QStringLiteral("D'Amico Chiara"),
            QStringLiteral("De Luca Matteo"),     QStringLiteral("Esposito Francesca"), QStringLiteral("Ferrari Lorenzo"),
            QStringLiteral("Fontana Aurora"),     QStringLiteral("Galli Tommaso"),    QStringLiteral("Greco Beatrice"),
            QStringLiteral("Lombardi Riccardo"),  QStringLiteral("Mancini Ludovica"), QStringLiteral("Marino Gabriele"),
            QStringLiteral("Moretti Elena"),      QStringLiteral("Ricci Alessandro"), QStringLiteral("Rinaldi Martina"),
            QStringLiteral("Romano Davide"),      QStringLiteral("Santoro Noemi")};
}

TEST_F(SheetsTest, GradeSheetHeadingRowsAndClosing)
{
    ASSERT_TRUE(Print(31, 3011, "Vot"));
    EXPECT_EQ(shown, 1);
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
    const QStringList written = {"Sette", "Sette più", "Cinque e mezzo", "Sei meno", "Otto", "Otto e mezzo",
                                 "Sei più", "Sei e mezzo"};
    const QStringList absences = {"2", "4", "", "1", "6", "", "3", "", "2", "", "8", "", "1", "", "3", "", "2", "",
                                  "5", ""};
    QStringList grades;
    for (const Cell& c : pages[0])
        if (c.name == QLatin1String("Voto")) {
            grades.append(c.text);
            EXPECT_EQ(c.top, rowTops.value((grades.size() - 1) / 2)) << c.text.toStdString();
        }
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
    ASSERT_EQ(notes.size(), 20);
    // The text wraps in its cell.
    EXPECT_GT(notes[5].count(u'\n'), 0);
    for (QString& n : notes)
        n = n.replace(u'\n', u' ').simplified();
    QStringList expected(20, QString());
    expected[5] = QStringLiteral("Ha recuperato l'insufficienza del primo compito: è migliorata molto.");
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(Texts(QStringLiteral("DataNota")).value(5), QStringLiteral("14/11/2025"));
    EXPECT_EQ(Texts(QStringLiteral("DocenteNota")).value(5), QStringLiteral("Ferri Paolo"));
    EXPECT_EQ(Texts(QStringLiteral("DataNota")).value(4), QString());
    EXPECT_EQ(Texts(QStringLiteral("Titolo")), QStringList{QStringLiteral("Note disciplinari e didattiche")});
    EXPECT_EQ(Texts(QStringLiteral("Pagina")), QStringList{QStringLiteral("Pagina 1 di 1")});
    EXPECT_EQ(engineMessages, QStringList());
}

TEST_F(SheetsTest, DebtSheetListsOnlyPupilsWithDebts)
{
    ASSERT_TRUE(Print(42, 0, "Deb"));
    const QStringList pupils = Texts(QStringLiteral("Alunno"));
    EXPECT_TRUE(pupils.contains(QStringLiteral("4. Conti Alice"))) << pupils.join(u',').toStdString();
    EXPECT_FALSE(pupils.contains(QStringLiteral("1. Amato Federico")));
    const qsizetype conti = pupils.indexOf(QStringLiteral("4. Conti Alice"));
    ASSERT_GE(conti, 0);
    // Conti's debt below her line: subject, type, assignment, teacher, no check yet, the note.
    QString subject, type, assigned, checked, teacher, note;
    int pupilTop = -1;
    for (const Cell& c : pages.value(0)) {
        if (c.name == QLatin1String("Alunno"))
            pupilTop = c.text == QLatin1String("4. Conti Alice") ? c.top : -1;
        if (pupilTop < 0 || (!subject.isEmpty() && c.name == QLatin1String("sMatLDesc")))
            continue;
        if (c.name == QLatin1String("sMatLDesc"))
            subject = c.text;
        else if (c.name == QLatin1String("sDtdLDesc"))
            type = c.text;
        else if (c.name == QLatin1String("dDebAttr"))
            assigned = c.text;
        else if (c.name == QLatin1String("dDebVer"))
            checked = c.text;
        else if (c.name == QLatin1String("sDocAttr"))
            teacher = c.text;
        else if (c.name == QLatin1String("bDebNota"))
            note = c.text;
    }
    EXPECT_EQ(subject, QStringLiteral("Matematica"));
    EXPECT_EQ(type, QStringLiteral("Carenza formativa"));
    EXPECT_EQ(assigned, QStringLiteral("12/06/2025"));
    EXPECT_EQ(teacher, QStringLiteral("Ferri Paolo"));
    EXPECT_EQ(checked, QString());
    EXPECT_EQ(note.replace(u'\n', u' ').simplified(), QStringLiteral("Ripassare equazioni e disequazioni di secondo grado; verifica entro settembre."));
    EXPECT_EQ(Texts(QStringLiteral("Data")), QStringList{QStringLiteral("Data: 05/03/2026")});
    EXPECT_EQ(engineMessages, QStringList());
}

TEST_F(SheetsTest, MissingOptionalFilesGiveEmptyCellsAndNoRows)
{
    for (const char* name : {"ClsAss.xml", "ClsNot.xml", "ClsDeb.xml"})
        ASSERT_TRUE(QFile::remove(Work() + QString::fromLatin1(name)));
    ASSERT_TRUE(Print(31, 3011, "Vot"));
    EXPECT_EQ(Texts(QStringLiteral("Assenze")), QStringList(20, QString()));
    EXPECT_EQ(Texts(QStringLiteral("Voto")).mid(0, 2), (QStringList{"Sette", "Sette più"}));
    EXPECT_FALSE(dm->scdAss->Active());
    ASSERT_TRUE(Print(31, 3012, "Not"));
    EXPECT_EQ(Texts(QStringLiteral("Nota")), QStringList(20, QString()));
    EXPECT_FALSE(dm->scdNot->Active());
    ASSERT_TRUE(Print(42, 0, "Deb"));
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
    const Case cases[] = {{"ClsVot.xml", "Vot", 3011}, {"ClsVtp.xml", "Vtp", 3012}, {"ClsTas.xml", "Tas", 3011}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(QFile::remove(Work() + QString::fromLatin1(c.file)));
        engineMessages.clear();
        EXPECT_FALSE(Print(31, c.subject, c.kind));
        EXPECT_EQ(shown, 0);
        ASSERT_EQ(engineMessages.size(), 1);
        EXPECT_TRUE(engineMessages[0].contains(QString::fromLatin1(c.file))) << engineMessages[0].toStdString();
    }
    EXPECT_EQ(boxes->Count(), 0);
}

}  // namespace

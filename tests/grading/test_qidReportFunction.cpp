// The program's report functions called through the engine's parser over small packets: which grade file and
// description each print kind reads, empty cells for a missing row or a closed data set, the note's fields, the
// catalogue the designer offers, and the grading start function registering the library.
#include "GradingFixture.h"

#include "grading/qidUProgram.h"
#include "grading/qidUfrQidFunction.h"
#include "platform/data/ClientDataSet.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"

#include <QTemporaryDir>

#include <memory>

namespace {

using GradingTest::Packet;
using GradingTest::WriteBytes;

// The three grade files share these columns, so one filter and one assertion serve them all.
// LongDesc chooses between the last two: the short text, such as 6½, and the long one, such as
// "Sei e mezzo".
const QStringList kGradeColumns{QStringLiteral("iSitId:i4"), QStringLiteral("iClsSesMatId:i4"),
                                QStringLiteral("iCmpScaId:i4"), QStringLiteral("sValSDesc:string"),
                                QStringLiteral("sValLDesc:string")};

// Works without the data module: the fixture creates the five data sets and hands them to the
// report functions through a context. A test opens the sets it needs, sets the context's flags and
// evaluates an expression as a report would.
class QidFunctionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        frEngineStart();
        // The functions must be registered before an expression names them, and the report is
        // bound to the parser before Text() uses it.
        qidUfrQidFunction::Initialize();
        m_report = std::make_unique<TfrReport>();
        m_report->BindParser();
        frActiveReport = m_report.get();

        Write(QStringLiteral("ClsVot.xml"), Packet(kGradeColumns, {{"2001", "3011", "201", "6\u00BD", "Sei e mezzo"},
                                                                   {"2002", "3011", "201", "4", "Quattro"}}));
        // Proposals and taxonomies have a row for pupil 2001 alone; asking for 2002 therefore
        // tests an open file without the pupil.
        Write(QStringLiteral("ClsVtp.xml"), Packet(kGradeColumns, {{"2001", "3011", "201", "7", "Sette"}}));
        Write(QStringLiteral("ClsTas.xml"), Packet(kGradeColumns, {{"2001", "3011", "201", "B", "Buono"}}));
        // Absences belong to a subject and not to a component, so there is no iCmpScaId here and
        // the filters on this file leave it out.
        Write(QStringLiteral("ClsAss.xml"),
              Packet({QStringLiteral("iSitId:i4"), QStringLiteral("iClsSesMatId:i4"),
                      QStringLiteral("sValSDesc:string"), QStringLiteral("sValLDesc:string")},
                     {{"2001", "3011", "3", "3 ore"}}));
        // The first note is complete, the second has no date.
        Write(QStringLiteral("ClsNot.xml"),
              Packet({QStringLiteral("iSitId:i4"), QStringLiteral("bNotNota:bin.hex"),
                      QStringLiteral("dNotData:dateTime"), QStringLiteral("iAnaId:i4"),
                      QStringLiteral("sDocNome:string")},
                     {{"2001", "Verifica recuperata: è migliorata.", "20260305T00:00:00000", "5002", "Ferri Paolo"},
                      {"2002", "Assente alla verifica", "", "5002", "Ferri Paolo"}}));
        // The sets start closed and without a file name; OpenOn gives them both file and filter.
        for (auto* ds : {&vot, &vtp, &tas, &ass, &nt})
            *ds = std::make_unique<TClientDataSet>();
        context.scdVot = vot.get();
        context.scdVtp = vtp.get();
        context.scdTas = tas.get();
        context.scdAss = ass.get();
        context.scdNot = nt.get();
        // The context is passed by address, so flags changed later in a test reach the functions
        // without another call.
        qidSetReportContext(&context);
    }
    void TearDown() override
    {
        // The functions let go of the context before anything it points to is destroyed. The
        // report then goes before the engine that serves it.
        qidSetReportContext(nullptr);
        m_report.reset();
        qidUfrQidFunction::Finalize();
        frClearRegistries();
        frEngineStop();
    }

    void Write(const QString& name, const QByteArray& bytes) { WriteBytes(m_dir.filePath(name), bytes); }
    // Opens a data set on a file of the fixture showing the rows of `filter`.
    void OpenOn(TClientDataSet& ds, const QString& file, const QString& filter)
    {
        // Closed first so that the file and filter change on an inactive set, and so that a
        // repeated call reads the file again and starts on the first matching row.
        ds.Close();
        ds.SetFileName(m_dir.filePath(file));
        ds.SetFilter(filter);
        ds.SetFiltered(true);
        ds.Open();
    }
    // Goes through the parser instead of calling the functions in C++, so name lookup and the
    // evaluation of arguments are tested too.
    QString Text(const QString& expression) { return frParser->EvaluateExpression(expression).toString(); }

    std::unique_ptr<TClientDataSet> vot, vtp, tas, ass, nt;
    TqidReportContext context;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TfrReport> m_report;
};

TEST_F(QidFunctionTest, GradeComesFromTheChosenKindInTheChosenDescription)
{
    // None makes the three flags below false together.
    enum Kind { None, Vot, Vtp, Tas };
    struct Case {
        const char* name;
        Kind kind;
        bool longDesc;
        const char* pupil;  // iSitId the grade data sets are filtered on
        const char* expected;
    };
    const Case cases[] = {
        {"grade, long", Vot, true, "2001", "Sei e mezzo"},
        {"grade, short keeps the half", Vot, false, "2001", "6\u00BD"},
        {"another pupil", Vot, false, "2002", "4"},
        {"proposal", Vtp, true, "2001", "Sette"},
        {"taxonomy", Tas, false, "2001", "B"},
        {"pupil without the component", Vot, true, "2009", ""},
        {"proposal missing for that pupil", Vtp, true, "2002", ""},
        {"no kind leaves the value", None, true, "2001", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For pupil 2002 the proposals file has no row under this filter, so its set opens empty
        // and the expected cell is an empty text, not "0".
        const QString filter = QStringLiteral("iSitId = %1 AND iClsSesMatId = 3011 AND iCmpScaId = 201")
                                   .arg(QString::fromLatin1(c.pupil));
        // The three sets are open in each case, so the flags alone decide the answer. For pupil
        // 2001 a wrong choice shows at once: the long texts are "Sei e mezzo", "Sette" and
        // "Buono".
        OpenOn(*vot, QStringLiteral("ClsVot.xml"), filter);
        OpenOn(*vtp, QStringLiteral("ClsVtp.xml"), filter);
        OpenOn(*tas, QStringLiteral("ClsTas.xml"), filter);
        context.PrintVot = c.kind == Vot;
        context.PrintVtp = c.kind == Vtp;
        context.PrintTas = c.kind == Tas;
        context.LongDesc = c.longDesc;
        EXPECT_EQ(Text(QStringLiteral("GetVoto(0)")), QString::fromUtf8(c.expected));
    }
}

TEST_F(QidFunctionTest, ClosedGradeSetGivesAnEmptyCell)
{
    context.PrintVot = true;
    OpenOn(*vot, QStringLiteral("ClsVot.xml"), QStringLiteral("iSitId = 2001"));
    // Shows that the cell has a value before the set is closed; without this, the empty text below
    // could have another cause. The pupil alone is enough as a filter, since 2001 has one row.
    ASSERT_EQ(Text(QStringLiteral("GetVoto(0)")), QStringLiteral("6\u00BD"));
    vot->Close();
    // Spelled in lower case because function names are found without regard to case. The argument
    // is 1, so an empty result cannot be mistaken for it.
    EXPECT_EQ(Text(QStringLiteral("getvoto(1)")), QString());
}

TEST_F(QidFunctionTest, AbsencesOnlyFromAnOpenSet)
{
    EXPECT_EQ(Text(QStringLiteral("GetAssenza(0)")), QString());  // file missing: the set stays closed
    OpenOn(*ass, QStringLiteral("ClsAss.xml"), QStringLiteral("iSitId = 2001 AND iClsSesMatId = 3011"));
    EXPECT_EQ(Text(QStringLiteral("GetAssenza(0)")), QStringLiteral("3 ore"));
    // Pupil 2002 has no absences: the set is open but has no row, and the cell is as empty as with
    // a closed set.
    OpenOn(*ass, QStringLiteral("ClsAss.xml"), QStringLiteral("iSitId = 2002 AND iClsSesMatId = 3011"));
    EXPECT_EQ(Text(QStringLiteral("GetAssenza(0)")), QString());
}

TEST_F(QidFunctionTest, NoteFieldsByKey)
{
    struct Case {
        const char* pupil;
        const char* call;
        const char* expected;
    };
    // Two outcomes are kept apart. A known key without data gives an empty text, while a key that
    // matches nothing gives "0"; 'info' counts as such a key, because letter case matters here,
    // unlike in function names.
    const Case cases[] = {
        {"2001", "GetNota('INFO')", "Si"},
        {"2001", "GetNota('  INFO ')", "Si"},  // the key is trimmed
        {"2001", "GetNota('IN' + 'FO')", "Si"},  // the argument is an expression
        {"2002", "GetNota('INFO')", ""},  // no date
        {"2009", "GetNota('INFO')", ""},  // no note
        {"2001", "GetNota('DOCENTE')", "Ferri Paolo"},
        {"2001", "GetNota('NOTA')", "Verifica recuperata: è migliorata."},
        {"2002", "GetNota('DATA')", ""},
        {"2001", "GetNota('info')", "0"},  // compared exactly
        {"2001", "GetNota('ALTRO')", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        OpenOn(*nt, QStringLiteral("ClsNot.xml"), QStringLiteral("iSitId = %1").arg(QString::fromLatin1(c.pupil)));
        EXPECT_EQ(Text(QString::fromUtf8(c.call)), QString::fromUtf8(c.expected));
    }
    OpenOn(*nt, QStringLiteral("ClsNot.xml"), QStringLiteral("iSitId = 2001"));
    // The packet's 20260305 is printed day first.
    EXPECT_EQ(Text(QStringLiteral("GetNota('DATA')")), QStringLiteral("05/03/2026"));
    nt->Close();
    // With a closed set even the unknown key gives an empty text, where an open set gave "0": the
    // state of the set is checked before the key.
    for (const char* key : {"INFO", "DATA", "ALTRO"})
        EXPECT_EQ(Text(QStringLiteral("GetNota('%1')").arg(QString::fromLatin1(key))), QString()) << key;
}

TEST_F(QidFunctionTest, WithoutAContextEveryFunctionIsEmptyOrUnchanged)
{
    // Without a context GetVoto behaves as it does when no kind is chosen, and the other two as
    // they do on a closed set.
    qidSetReportContext(nullptr);
    EXPECT_EQ(Text(QStringLiteral("GetVoto(0)")), QStringLiteral("0"));
    EXPECT_EQ(Text(QStringLiteral("GetAssenza(0)")), QString());
    EXPECT_EQ(Text(QStringLiteral("GetNota('INFO')")), QString());
}

TEST_F(QidFunctionTest, CatalogueAndTheGradingStart)
{
    QStringList names;
    frGetFunctionList(QStringLiteral("Tervalis"), names);
    // The catalogue comes back in alphabetical order, while the library further down keeps the
    // order GETVOTO, GETASSENZA, GETNOTA.
    EXPECT_EQ(names, (QStringList{QStringLiteral("GETASSENZA"), QStringLiteral("GETNOTA"), QStringLiteral("GETVOTO")}));
    // A description is the call's form, a slash and the explanation. It is found from the
    // mixed-case name although the catalogue lists names in capitals.
    EXPECT_EQ(frGetFunctionDescription(QStringLiteral("GetVoto")), QStringLiteral("GetVoto(<pippo>)/Ritorna il Voto"));
    EXPECT_EQ(frGetFunctionDescription(QStringLiteral("GetAssenza")),
              QStringLiteral("GetAssenza(<pippo>)/Ritorna le assenze per materia"));
    EXPECT_EQ(frGetFunctionDescription(QStringLiteral("GetNota")),
              QStringLiteral("GetNota(<Campo>)/Ritorna il Valore del campo indicato"));
    TfrFunctionLibrary* library = frFindFunctionLibrary(QStringLiteral("TfrQidFunctionLibrary"));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->FunctionNames,
              (QStringList{QStringLiteral("GETVOTO"), QStringLiteral("GETASSENZA"), QStringLiteral("GETNOTA")}));

    qidUfrQidFunction::Finalize();
    // Emptied by hand so that an empty list below can come from the call alone and not from how it
    // treats earlier entries.
    names.clear();
    frGetFunctionList(QStringLiteral("Tervalis"), names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(frFindFunctionLibrary(QStringLiteral("TfrQidFunctionLibrary")), nullptr);

    // The program's own start must bring the library back after Finalize removed it, and its stop
    // must remove it again. TearDown then calls Finalize once more, so that call has to cope with
    // a library already gone.
    qidRegisterClasses();
    EXPECT_NE(frFindFunctionLibrary(QStringLiteral("TfrQidFunctionLibrary")), nullptr);
    EXPECT_EQ(Text(QStringLiteral("GetAssenza(0)")), QString());
    qidUnregisterClasses();
    EXPECT_EQ(frFindFunctionLibrary(QStringLiteral("TfrQidFunctionLibrary")), nullptr);
}

}  // namespace

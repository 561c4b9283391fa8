// The shared data module on a copy of the demo school package and on small fixtures: class sessions and their
// header lists, pupils, enabled kinds, year values, pupil takes and the transfer of proposed grades.
#include "grading/qovMDataSets.h"
#include "grading/qovMParVis.h"
#include "tests/grading/GradingFixture.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using GradingTest::Packet;
using GradingTest::ReadBytes;

// Demo ids: class 3A (iClsId 31, session 301, class position 71) and 4B (42, 302, 72); 3A's subjects are
// 3011 Italian (written, oral, competences), 3012 mathematics, 3013 English, 3014 history, 3015 science,
// 3016 religion; the fifth pupil of 3A (iAnaId 1005) does not take religion.
constexpr int kItalian3A = 3011;
constexpr int kMath3A = 3012;
constexpr int kReligion3A = 3016;

// Each test starts from its own copy of the demo package and new modules, so it may change or
// remove files freely. Rows reads results back from disk, apart from the module's data sets.
class DataSetsTest : public GradingTest::GradingFixture {
protected:
    void SetUp() override
    {
        GradingFixture::SetUp();
        // The files are in place before the modules are made. A test that renames one afterwards
        // has to call SetFileNames again, as the letter-case test does.
        CopyDemo();
        CreateModules();
    }

    static QStringList Texts(const THeaderList& list) { return list.Texts(); }

    // Rows of a packet of the working folder, as "column=value" texts of the named columns, filtered.
    QStringList Rows(const QString& file, const QStringList& columns, const QString& filter = {})
    {
        // A data set of its own, so what is read is what the file holds and not what the module
        // still has in memory.
        TClientDataSet ds;
        // The filter is set before loading, so the loop below meets the matching rows alone. An
        // empty filter switches filtering off and gives the whole file.
        ds.SetFilter(filter);
        ds.SetFiltered(!filter.isEmpty());
        ds.LoadFromFile(WorkPath(file));
        QStringList rows;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // A row is its values alone, in the order of columns and joined by bars: asking for
            // iSitId and iValId gives texts such as 2001|0.
            QStringList values;
            for (const QString& c : columns)
                values.append(ds.FieldByName(c)->AsString());
            rows.append(values.join(u'|'));
        }
        return rows;
    }
};

// ---- class session on the demo -----------------------------------------------------------------------------------

TEST_F(DataSetsTest, SessionWithSubjectBuildsCaptionAndLists)
{
    // Must be set before the session is opened: it decides whether the lists are built for one
    // subject, and 0 stands for no subject.
    Dm().ClsSesMatId = kItalian3A;
    Dm().OpenClassSession(301);

    EXPECT_EQ(Dm().ClsSesId, 301);
    EXPECT_EQ(Dm().ClsId, 31);
    EXPECT_EQ(Dm().AnsId, 25);
    EXPECT_EQ(Dm().AnsSesDwgId, 8);
    EXPECT_EQ(Dm().AcsAnnoCorso, 3);
    EXPECT_EQ(Dm().SubjectCaption,
              QStringLiteral("Anno: 2025/2026  Sessione: Primo quadrimestre  Classe: 3A  Materia: "
                             "Lingua e letteratura italiana"));

    // Index 0 is the placeholder of every list but Pupils; Italian has two grade components and a taxonomy one.
    EXPECT_EQ(Texts(Dm().VotSubjects), QStringList({"", "ITA", "ITA"}));
    // Goes with the list above index by index: entry 1 is ITA with S., entry 2 is ITA with O. The
    // two lists must stay equally long.
    EXPECT_EQ(Texts(Dm().VotComponents), QStringList({"", "S.", "O."}));
    EXPECT_EQ(Texts(Dm().TasSubjects), QStringList({"", "ITA"}));
    EXPECT_EQ(Texts(Dm().TasComponents), QStringList({"", "Comp."}));
    // One entry for the subject, however many grade and taxonomy components it has.
    EXPECT_EQ(Texts(Dm().SessionSubjects), QStringList({"", "ITA"}));
    // The placeholder carries no record, so code that walks these lists must start at 1 or test
    // what it gets.
    for (const THeaderList* list : {&Dm().VotSubjects, &Dm().VotComponents, &Dm().TasSubjects, &Dm().TasComponents,
                                    &Dm().SessionSubjects, &Dm().DebtSubjects})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(list->Objects(0)));
    ASSERT_TRUE(Dm().VotSubjects.Mat(1));
    EXPECT_EQ(Dm().VotSubjects.Mat(1)->iId, kItalian3A);
    EXPECT_EQ(Dm().VotSubjects.Mat(1)->sMatLDesc, QStringLiteral("Lingua e letteratura italiana"));
    EXPECT_EQ(Dm().VotSubjects.Mat(1)->iMatRmaId, 5011);
    ASSERT_TRUE(Dm().VotComponents.Cmp(2));
    EXPECT_EQ(Dm().VotComponents.Cmp(2)->iCmpScaId, 202);
    EXPECT_EQ(Dm().VotComponents.Cmp(2)->sCmpLDesc, QStringLiteral("Orale"));
    EXPECT_EQ(Dm().VotComponents.Cmp(2)->sScaDesc, QStringLiteral("Decimi"));
    EXPECT_TRUE(Dm().VotComponents.Cmp(2)->bInMedia);
    EXPECT_FALSE(Dm().TasComponents.Cmp(1)->bInMedia);
    // The debt subjects carry the subject itself (iMatId), not the session's subject row.
    EXPECT_EQ(Texts(Dm().DebtSubjects), QStringList({"", "ITA"}));
    EXPECT_EQ(Dm().DebtSubjects.Mat(1)->iId, 1);

    // This list has no placeholder: index 0 is already the first pupil, and index 5 is the one
    // with register number 06.
    ASSERT_EQ(Dm().Pupils.Count(), 20);
    EXPECT_EQ(Dm().Pupils.Strings(0), QStringLiteral("01) Alberti Giulia"));
    EXPECT_EQ(Dm().Pupils.Strings(3), QString::fromUtf8("04) Cantù Niccolò"));
    EXPECT_EQ(Dm().Pupils.Strings(5), QStringLiteral("06) D'Amico Chiara"));
    EXPECT_EQ(Dm().Pupils.Strings(19), QStringLiteral("20) Santoro Noemi"));
    const auto pupil = Dm().Pupils.Ana(5);
    ASSERT_TRUE(pupil);
    EXPECT_EQ(pupil->sPosReg, QStringLiteral("06"));
    EXPECT_EQ(pupil->iAnaId, 1006);
    EXPECT_EQ(pupil->iSitId, 2006);
    EXPECT_EQ(pupil->iPstId, 71);
    // The teacher's enabled kinds come from Info.ini.
    EXPECT_EQ(Dm().ExpVot, 1);
    EXPECT_EQ(Dm().ExpDeb, 1);
    EXPECT_EQ(Dm().ExpEsi, 0);
}

TEST_F(DataSetsTest, SessionWithoutSubjectHasClassCaptionAndPlaceholdersOnly)
{
    // A text from before, to show that opening a session without a subject leaves the subject
    // caption as it is.
    Dm().SubjectCaption = QStringLiteral("precedente");
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(302);
    EXPECT_EQ(Dm().ClassCaption, QStringLiteral("Anno: 2025/2026  Sessione: Primo quadrimestre  Classe: 4B"));
    EXPECT_EQ(Dm().SubjectCaption, QStringLiteral("precedente"));
    // Without a subject each of these lists is reset to its placeholder and not left with older
    // entries.
    for (const THeaderList* list : {&Dm().SessionSubjects, &Dm().VotSubjects, &Dm().VotComponents,
                                    &Dm().TasSubjects, &Dm().TasComponents, &Dm().DebtSubjects})
        EXPECT_EQ(Texts(*list), QStringList({""}));
    EXPECT_EQ(Dm().Pupils.Count(), 20);
    EXPECT_EQ(Dm().Pupils.Strings(17), QString::fromUtf8("18) Sala Zoè"));
}

TEST_F(DataSetsTest, SubjectWithTwoComponentsIsOnceInSessionSubjects)
{
    Dm().ClsSesMatId = kMath3A;
    Dm().OpenClassSession(301);
    EXPECT_EQ(Texts(Dm().VotSubjects), QStringList({"", "MAT", "MAT"}));
    EXPECT_EQ(Texts(Dm().VotComponents), QStringList({"", "S.", "O."}));
    EXPECT_EQ(Texts(Dm().SessionSubjects), QStringList({"", "MAT"}));
    // Mathematics has no taxonomy component, so that pair holds nothing but its placeholder.
    EXPECT_EQ(Texts(Dm().TasSubjects), QStringList({""}));
    // The records of the session lists are shared: the subject of the grade pair is the session subject.
    EXPECT_EQ(Dm().SessionSubjects.Mat(1)->iId, kMath3A);
}

TEST_F(DataSetsTest, RecordsOutliveTheirListsForWhoeverKeepsThem)
{
    Dm().ClsSesMatId = kMath3A;
    Dm().OpenClassSession(301);
    // A copy of the shared pointer keeps the record alive. Opening the next session fills the
    // lists with new records and does not write into this one.
    const std::shared_ptr<TRecMat> shown = Dm().VotSubjects.Mat(1);
    Dm().ClsSesMatId = kItalian3A;
    Dm().OpenClassSession(301);
    EXPECT_EQ(shown->sMatCodUser, QStringLiteral("MAT"));
    EXPECT_EQ(Dm().VotSubjects.Mat(1)->sMatCodUser, QStringLiteral("ITA"));
}

// An id that no row has does not raise: the first row of the file is taken, and the module's id
// then says 301, not 9999. A caller that must know what was opened has to read ClsSesId
// afterwards.
TEST_F(DataSetsTest, IdNotInFileOpensTheFirstSession)
{
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(9999);
    EXPECT_EQ(Dm().ClsSesId, 301);
    EXPECT_EQ(Dm().ClassCaption, QStringLiteral("Anno: 2025/2026  Sessione: Primo quadrimestre  Classe: 3A"));
    Dm().OpenClassSession();
    EXPECT_EQ(Dm().ClsSesId, 301);
}

// Removes one file at a time. The error must name the file, and the data sets opened before the
// failure must be closed again.
TEST_F(DataSetsTest, MissingFileRaisesTheDataSetsError)
{
    struct Case {
        const char* file;
        // MatCls.xml is tried with a subject set; the other three are needed without one as well.
        bool withSubject;
    };
    const Case cases[] = {{"ClsSes.xml", false}, {"MatCls.xml", true}, {"ClsMat.xml", false}, {"ClsAlu.xml", false}};
    for (const Case& c : cases) {
        // Brings back the file that the case before removed, so exactly one is absent.
        CopyDemo();
        ASSERT_TRUE(QFile::remove(WorkPath(QString::fromLatin1(c.file))));
        Dm().ClsSesMatId = c.withSubject ? kMath3A : 0;
        // Caught by hand instead of with EXPECT_THROW, because the message has to be looked at
        // too.
        try {
            Dm().OpenClassSession(301);
            ADD_FAILURE() << "no error without " << c.file;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.file))) << e.Message().toStdString();
        }
        // Nothing is left open for the next operation.
        EXPECT_FALSE(Dm().scdClsSes->Active());
        EXPECT_FALSE(Dm().scdClsMat_Car->Active());
        EXPECT_FALSE(Dm().scdClsMat_Sel->Active());
        EXPECT_FALSE(Dm().scdClsAlu->Active());
    }
    // This file is read when a pupil is opened, not with the session. The session therefore opens
    // normally and the error comes from OpenPupil.
    CopyDemo();
    ASSERT_TRUE(QFile::remove(WorkPath(QStringLiteral("AluMat.xml"))));
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(301);
    EXPECT_THROW(Dm().OpenPupil(2001), Exception);
}

TEST_F(DataSetsTest, FilesAreFoundWithoutRegardToLetterCase)
{
    ASSERT_TRUE(QFile::rename(WorkPath(QStringLiteral("ClsSes.xml")), WorkPath(QStringLiteral("CLSSES.XML"))));
    ASSERT_TRUE(QFile::rename(WorkPath(QStringLiteral("Info.ini")), WorkPath(QStringLiteral("INFO.INI"))));
    // The names on disk are looked up by this call, so it has to be repeated after the renaming.
    Dm().SetFileNames();
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(302);
    EXPECT_EQ(Dm().ClsSesId, 302);
    EXPECT_EQ(Dm().ExpVot, 1);
}

// In this mode a session without a subject takes in the whole class, where the same call in the
// other mode leaves the lists with their placeholders.
TEST_F(DataSetsTest, ScrutinioOpensEverySubjectOfTheClass)
{
    Act().Mode = QStringLiteral("Scrutinio");
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(301);
    // Each subject appears once, in the order of the class's rows.
    EXPECT_EQ(Texts(Dm().SessionSubjects), QStringList({"", "ITA", "MAT", "ING", "STO", "SCI", "IRC"}));
    // One entry per grade component: two each for ITA, MAT, ING and SCI, one each for STO and IRC,
    // so ten after the placeholder.
    EXPECT_EQ(Texts(Dm().VotSubjects),
              QStringList({"", "ITA", "ITA", "MAT", "MAT", "ING", "ING", "STO", "SCI", "SCI", "IRC"}));
    // Read against the list above: entry 7 is STO with O., entry 9 is SCI with P. and entry 10 is
    // IRC with Giud.
    EXPECT_EQ(Texts(Dm().VotComponents), QStringList({"", "S.", "O.", "S.", "O.", "S.", "O.", "O.", "O.", "P.", "Giud."}));
    EXPECT_EQ(Texts(Dm().TasSubjects), QStringList({"", "ITA"}));
    // The debts' second pass reads every row of the file: the subjects of both classes, once each.
    EXPECT_EQ(Texts(Dm().DebtSubjects), QStringList({"", "ITA", "MAT", "ING", "STO", "SCI", "IRC", "FIS", "SMS"}));
    EXPECT_EQ(Dm().ExpVot, 1);  // from the session row
}

// Checks how folder and file name are joined. The expected paths have one slash between them, and
// a file that exists gets the spelling it has on disk.
TEST_F(DataSetsTest, WorkingFolderFilePaths)
{
    struct Case {
        const char* workDir;  // relative to the test folder; nullptr: none set
        const char* name;
        const char* expected;
    };
    ASSERT_TRUE(QFile::rename(WorkPath(QStringLiteral("ClsSes.xml")), WorkPath(QStringLiteral("CLSSES.xml"))));
    // Takes the five characters of work/ off the end.
    const QString root = WorkDir().chopped(5);  // the folder that holds work/
    const Case cases[] = {
        {"work/", "Info.ini", "work/Info.ini"},
        {"work", "Info.ini", "work/Info.ini"},          // one "/" between, also without the trailing one
        {"work//", "Info.ini", "work/Info.ini"},
        {"work/", "ClsSes.xml", "work/CLSSES.xml"},     // found as it is named on disk
        {"work/", "Nuovo.xml", "work/Nuovo.xml"},       // not there: the name as given
        {nullptr, "Info.ini", "Info.ini"},              // no working folder: the current folder
    };
    for (const Case& c : cases) {
        Act().WorkDir = c.workDir ? root + QString::fromLatin1(c.workDir) : QString();
        // Without a working folder the result is relative, so the test folder must not be put in
        // front of it.
        const QString expected = c.workDir ? root + QString::fromLatin1(c.expected) : QString::fromLatin1(c.expected);
        EXPECT_EQ(Act().WorkFile(QString::fromLatin1(c.name)), expected) << (c.workDir ? c.workDir : "(none)");
    }
}

// ---- small fixtures ---------------------------------------------------------------------------------------------

const QStringList kClsMatColumns = {
    "iClsSesMatId:i4", "iMatRmaPstOrdine:i4", "iMatId:i4",       "sMatLDesc:string", "sMatSDesc:string",
    "sMatCodUser:string", "sMatCodMin:string", "iCmpScaId:i4",   "iScaId:i4",        "iCmpScaTass:i4",
    "iCmpScaInMedia:i4", "sCmpLDesc:string",  "sCmpSDesc:string", "sScaDesc:string", "iAnsSesDwgId:i4",
    "iClsId:i4",         "iClsSesId:i4",      "iMatRmaId:i4",     "iMatInMedia:i4"};

// Gives the values in the exact order of kClsMatColumns, 19 of each; a column added there needs
// its value here. Class 31 and session 301 are fixed, and cmpDesc serves as both the long and the
// short text.
QStringList ClsMatRow(int subject, int matId, const char* code, int cmp, int tass, const char* cmpDesc)
{
    return {QString::number(subject), "1", QString::number(matId), "Materia", "Mat.", code, "X", QString::number(cmp),
            "1", QString::number(tass), "1", cmpDesc, cmpDesc, "Decimi", "8", "31", "301", "5011", "1"};
}

// The text is the register number's last two digits, padded with a zero: 105 becomes 05 and 7
// becomes 07. The number shown is therefore not unique, and pupils must be told apart by their
// ids.
TEST_F(DataSetsTest, RegisterNumbersShowTheirLastTwoDigits)
{
    // The last row belongs to class 42 and must not appear in the list of class 31.
    WriteWorkFile(QStringLiteral("ClsAlu.xml"),
                  Packet({"iSitPosReg:i4", "sAnaCognome:string", "sAnaNome:string", "iAnaId:i4", "iSitId:i4",
                          "iPstId:i4", "iClsId:i4"},
                         {{"0", "Zero", "Zaira", "1", "11", "71", "31"},
                          {"7", "Sette", "Sara", "2", "12", "71", "31"},
                          {"105", "Cento", "Carlo", "3", "13", "71", "31"},
                          {"12", "Altra", "Classe", "4", "14", "72", "42"}}));
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(301);
    // Every row of the class, in file order; a register number of 0 is listed too.
    EXPECT_EQ(Texts(Dm().Pupils), QStringList({"00) Zero Zaira", "07) Sette Sara", "05) Cento Carlo"}));
    EXPECT_EQ(PosRegText(12), QStringLiteral("12"));
}

TEST_F(DataSetsTest, DuplicatedComponentRowGivesOneColumn)
{
    // The first two rows are equal and must give one column. The third has another component and
    // gives a second one; the fourth belongs to subject 78, which was not chosen.
    WriteWorkFile(QStringLiteral("ClsMat.xml"),
                  Packet(kClsMatColumns, {ClsMatRow(77, 2, "MAT", 201, 0, "S."), ClsMatRow(77, 2, "MAT", 201, 0, "S."),
                                          ClsMatRow(77, 2, "MAT", 202, 0, "O."), ClsMatRow(78, 3, "ING", 201, 0, "S.")}));
    // This file says Matematica and the rows above say Materia, so the caption checked below shows
    // which of the two it is taken from.
    WriteWorkFile(QStringLiteral("MatCls.xml"),
                  Packet({"iClsSesMatId:i4", "sMatLDesc:string", "sMatSDesc:string", "sMatCodUser:string",
                          "sMatCodMin:string", "iClsId:i4"},
                         {{"77", "Matematica", "Mat.", "MAT", "X", "31"}}));
    Dm().ClsSesMatId = 77;
    Dm().OpenClassSession(301);
    EXPECT_EQ(Texts(Dm().VotComponents), QStringList({"", "S.", "O."}));
    EXPECT_EQ(Texts(Dm().VotSubjects), QStringList({"", "MAT", "MAT"}));
    EXPECT_EQ(Texts(Dm().SessionSubjects), QStringList({"", "MAT"}));
    EXPECT_EQ(Texts(Dm().DebtSubjects), QStringList({"", "MAT"}));
    EXPECT_TRUE(Dm().SubjectCaption.endsWith(QStringLiteral("  Materia: Matematica")));
}

// The tass value of a row decides its pair: component 201 with 0 goes to the grade lists, 204 with
// 1 to the taxonomy lists. The subject is in both pairs but once in the session list.
TEST_F(DataSetsTest, SubjectWithGradeAndTaxonomyComponent)
{
    WriteWorkFile(QStringLiteral("ClsMat.xml"),
                  Packet(kClsMatColumns, {ClsMatRow(77, 1, "ITA", 201, 0, "S."), ClsMatRow(77, 1, "ITA", 204, 1, "Comp.")}));
    Dm().ClsSesMatId = 77;
    Dm().OpenClassSession(301);
    EXPECT_EQ(Texts(Dm().VotSubjects), QStringList({"", "ITA"}));
    EXPECT_EQ(Texts(Dm().TasSubjects), QStringList({"", "ITA"}));
    EXPECT_EQ(Texts(Dm().TasComponents), QStringList({"", "Comp."}));
    EXPECT_EQ(Texts(Dm().SessionSubjects), QStringList({"", "ITA"}));
    // Only grade components count for debts.
    EXPECT_EQ(Texts(Dm().DebtSubjects), QStringList({"", "ITA"}));
}

// When the caller has already opened the pupils, the module reads them through the caller's filter
// and gives the data set back open and on the same row.
TEST_F(DataSetsTest, AnAlreadyOpenPupilDataSetIsUsedAsItStands)
{
    TSQLClientDataSet* pupils = Dm().scdClsAlu;
    // The filter lets three pupils of class 31 through, which cannot be mistaken for the full
    // class or for class 42.
    pupils->SetFilter(QStringLiteral("iClsId = 31 AND iSitPosReg <= 3"));
    pupils->SetFiltered(true);
    pupils->Open();
    // Puts the cursor on a row that is neither first nor last, so a cursor that was not restored
    // shows up.
    pupils->Locate(QStringLiteral("iSitId"), 2002);
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(302);  // another class: the open data set still decides
    EXPECT_EQ(Texts(Dm().Pupils), QStringList({"01) Alberti Giulia", "02) Barbieri Luca", "03) Bianchi Sofia"}));
    // Still open and on pupil 2002, although the list was built by going through the rows.
    ASSERT_TRUE(pupils->Active());
    EXPECT_EQ(pupils->FieldByName(QStringLiteral("iSitId"))->AsInteger(), 2002);
    // The test opened this data set, so the test closes it.
    pupils->Close();
}

// An id counts only if the entry holds a subject or component record. The pupil and the plain
// integer both carry 5, and asking for 5 must still give false.
TEST_F(DataSetsTest, ListHasIdAndPairCompareRecordIds)
{
    THeaderList subjects;
    THeaderList components;
    subjects.ResetWithPlaceholder();
    components.ResetWithPlaceholder();
    auto mat = std::make_shared<TRecMat>();
    mat->iId = 7;
    auto cmp = std::make_shared<TRecCmp>();
    cmp->iCmpScaId = 9;
    subjects.Add(QStringLiteral("A"), mat);
    components.Add(QStringLiteral("a"), cmp);
    auto pupil = std::make_shared<TRecAna>();
    pupil->iAnaId = 5;
    subjects.Add(QStringLiteral("pupil"), pupil);
    subjects.Add(QStringLiteral("int"), qint32(5));

    EXPECT_TRUE(TdmqovDataSets::ListHasId(subjects, 7));
    EXPECT_FALSE(TdmqovDataSets::ListHasId(subjects, 5));  // neither a pupil nor an integer is a subject id
    EXPECT_FALSE(TdmqovDataSets::ListHasId(subjects, 0));  // the placeholder has no id
    EXPECT_TRUE(TdmqovDataSets::ListHasId(components, 9));
    // The component's id comes before the subject's, although the lists are passed the other way
    // round. Both are plain numbers, so the compiler does not notice a swap; the next check shows
    // that it gives false.
    EXPECT_TRUE(TdmqovDataSets::ListHasPair(subjects, components, 9, 7));
    EXPECT_FALSE(TdmqovDataSets::ListHasPair(subjects, components, 7, 9));
    EXPECT_FALSE(TdmqovDataSets::ListHasPair(subjects, components, 9, 8));
}

// ---- pupils -----------------------------------------------------------------------------------------------------

TEST_F(DataSetsTest, OpenPupilGivesCaptionAndLists)
{
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(301);
    Dm().AnaId = 1006;
    Dm().PstId = 71;
    Dm().OpenPupil(2006);
    EXPECT_EQ(Dm().SitId, 2006);
    // The class caption with the pupil added after a single space, where the other parts are set
    // apart by two.
    EXPECT_EQ(Dm().PupilCaption,
              QStringLiteral("Anno: 2025/2026  Sessione: Primo quadrimestre  Classe: 3A Alunno: D'Amico Chiara"));
    EXPECT_EQ(Dm().PupilName, QStringLiteral("D'Amico Chiara"));
    EXPECT_EQ(Texts(Dm().PupilVotSubjects),
              QStringList({"", "Lingua e letteratura italiana", "Matematica", "Lingua e cultura inglese", "Storia",
                           "Scienze naturali", "Religione cattolica"}));
    // Here each component is listed once, so this list does not run alongside the subjects: four
    // entries against six. An index in one says nothing about the other.
    EXPECT_EQ(Texts(Dm().PupilVotComponents), QStringList({"", "Scritto", "Orale", "Pratico", "Giudizio"}));
    EXPECT_EQ(Texts(Dm().PupilTasSubjects), QStringList({"", "Lingua e letteratura italiana"}));
    EXPECT_EQ(Texts(Dm().PupilTasComponents), QStringList({"", "Comp."}));
    EXPECT_EQ(Dm().PupilVotSubjects.Mat(1)->iId, kItalian3A);
    EXPECT_TRUE(Dm().PupilVotSubjects.Mat(1)->bInMedia);
    EXPECT_FALSE(Dm().PupilVotSubjects.Mat(6)->bInMedia);  // religion is outside the average
    // The year's subjects by iMatId.
    EXPECT_EQ(Dm().PupilYearSubjects.Count(), 7);
    EXPECT_EQ(Dm().PupilYearSubjects.Mat(2)->iId, 2);
    EXPECT_EQ(Dm().PupilYearSubjects.Mat(2)->iMatRmaId, 0);
    // Opening a pupil leaves neither data set open behind it.
    EXPECT_FALSE(Dm().scdAluMat->Active());
    EXPECT_FALSE(Dm().scdClsAlu->Active());
}

TEST_F(DataSetsTest, ExemptPupilHasNoRowsOfThatSubject)
{
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(301);
    Dm().AnaId = 1005;
    Dm().OpenPupil(2005);
    EXPECT_EQ(Dm().PupilName, QStringLiteral("Colombo Andrea"));
    EXPECT_EQ(Dm().PupilVotSubjects.IndexOf(QStringLiteral("Religione cattolica")), -1);
    // Only religion uses this component in the class, so it goes together with the subject.
    EXPECT_EQ(Dm().PupilVotComponents.IndexOf(QStringLiteral("Giudizio")), -1);
    // One less than for the pupil above: the placeholder and five subjects.
    EXPECT_EQ(Dm().PupilYearSubjects.Count(), 6);
}

// As with sessions, an unknown id falls back to the first row instead of raising.
TEST_F(DataSetsTest, PupilNotInFileGivesTheFirstPupil)
{
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(301);
    Dm().OpenPupil(999999);
    EXPECT_EQ(Dm().PupilName, QStringLiteral("Alberti Giulia"));
}

// ---- enabled kinds, years, averages -------------------------------------------------------------------------------

TEST_F(DataSetsTest, EntryFlagsByInfoIniAndMode)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* info;  // nullptr: no Info.ini
        // The underscore is needed because not is a reserved word in C++.
        int vot, vtp, not_, deb, esi, cre, gdz;
    };
    const Case cases[] = {
        {"only Vot=1", "Docente", "[ExpDoc]\r\nVot=1\r\n", 1, 0, 0, 0, 0, 0, 0},
        {"Vot=2", "Docente", "[ExpDoc]\r\nVot=2\r\n", 2, 0, 0, 0, 0, 0, 0},
        {"no Info.ini", "Docente", nullptr, 0, 0, 0, 0, 0, 0, 0},
        {"outcome, credits, judgements never in Docente", "Docente",
         "[ExpDoc]\r\nVot=1\r\nVtp=1\r\nNot=1\r\nDeb=1\r\nEsi=1\r\nCre=1\r\nGdz=1\r\n", 1, 1, 1, 1, 0, 0, 0},
        {"Scrutinio reads the session row", "Scrutinio", "[ExpDoc]\r\nVot=0\r\n", 1, 1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed in each case, so that the one without an Info.ini does not find the file of the
        // case before.
        QFile::remove(WorkPath(QStringLiteral("Info.ini")));
        if (c.info)
            WriteWorkFile(QStringLiteral("Info.ini"), QByteArray(c.info));
        Act().Mode = QString::fromLatin1(c.mode);
        // Values that no case expects: a flag that opening the session failed to reset would show
        // as 5.
        Dm().ExpEsi = Dm().ExpCre = Dm().ExpGdz = 5;
        Dm().ClsSesMatId = 0;
        Dm().OpenClassSession(301);
        EXPECT_EQ(Dm().ExpVot, c.vot);
        EXPECT_EQ(Dm().ExpVtp, c.vtp);
        EXPECT_EQ(Dm().ExpNot, c.not_);
        EXPECT_EQ(Dm().ExpDeb, c.deb);
        EXPECT_EQ(Dm().ExpEsi, c.esi);
        EXPECT_EQ(Dm().ExpCre, c.cre);
        EXPECT_EQ(Dm().ExpGdz, c.gdz);
    }
}

// The value comes back as a variant: Null for a year that is not in the file, an exception for a
// column that does not exist. The data set is opened for the call and closed again on both ways
// out.
TEST_F(DataSetsTest, YearValues)
{
    EXPECT_EQ(VarToStr(Dm().GetYearValue(25, QStringLiteral("sAnnoScol"))), QStringLiteral("2025/2026"));
    EXPECT_DOUBLE_EQ(VarAsDateTime(Dm().GetYearValue(25, QStringLiteral("dAnsNorvaInizio"))), EncodeDate(2025, 9, 1));
    EXPECT_DOUBLE_EQ(VarAsDateTime(Dm().GetYearValue(24, QStringLiteral("dAnsNorvaFine"))), EncodeDate(2025, 8, 31));
    EXPECT_TRUE(VarIsNull(Dm().GetYearValue(23, QStringLiteral("sAnnoScol"))));
    EXPECT_FALSE(Dm().scdAns->Active());
    // An unknown column raises and still leaves the data set closed.
    EXPECT_THROW(Dm().GetYearValue(25, QStringLiteral("sNonEsiste")), Exception);
    EXPECT_FALSE(Dm().scdAns->Active());
}

TEST_F(DataSetsTest, SubjectInAverage)
{
    struct Case {
        int matRma, pst;
        bool expected;
    };
    // Subject and class position must match together: 5012 counts with 71 and not with 72. A
    // subject that is not in the file is simply not in the average.
    const Case cases[] = {{5012, 71, true}, {5016, 71, false}, {5012, 72, false}, {9999, 71, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Dm().IsSubjectInAverage(c.matRma, c.pst), c.expected) << c.matRma << "/" << c.pst;
    EXPECT_FALSE(Dm().scdMatRmaPst->Active());
}

// ---- pupil takes ---------------------------------------------------------------------------------------------------

TEST_F(DataSetsTest, TakesOfAnExemptPupilRightAfterOneWithTheSameKey)
{
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(301);
    THeaderList takes;
    // Pupils 4 and 5 of 3A share the class position 71, which the grade frames pass as the key.
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, false, takes, 71);
    EXPECT_GE(takes.IndexOf(QString::number(kReligion3A)), 0);
    // A take has the subject's id as its text and the component's id as its integer, here 3016
    // with 205.
    EXPECT_EQ(takes.Integer(takes.IndexOf(QString::number(kReligion3A))), 205);
    const int rows4 = takes.Count();
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1005, 25, false, takes, 71);
    EXPECT_EQ(takes.IndexOf(QString::number(kReligion3A)), -1);
    // Religion has one component, so the exempt pupil has exactly one row less.
    EXPECT_EQ(takes.Count(), rows4 - 1);

    // By subject (the debts' variant): the subjects' iMatId, once each.
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, true, takes, 71);
    // This list has no placeholder. 8 is religion, as it is the entry that the exempt pupil lacks
    // below.
    EXPECT_EQ(Texts(takes), QStringList({"1", "2", "3", "4", "5", "8"}));
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1005, 25, true, takes, 71);
    EXPECT_EQ(Texts(takes), QStringList({"1", "2", "3", "4", "5"}));
}

// Shows when the stored list is reused. An extra entry is put into it: if it is still there after
// the next call, nothing was read.
TEST_F(DataSetsTest, TakesAreReadAgainOnlyWhenSomethingDiffers)
{
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(301);
    THeaderList takes;
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, false, takes, 71);
    takes.Add(QStringLiteral("segno"));
    // The very same call keeps the list.
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, false, takes, 71);
    // The extra entry is still the last one, so the list was neither cleared nor filled a second
    // time.
    EXPECT_EQ(takes.IndexOf(QStringLiteral("segno")), takes.Count() - 1);
    // Another year, another list, a stored key of 0: read again.
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 24, false, takes, 71);
    // There are no takes for this year, and the old entries must not remain in its place.
    EXPECT_EQ(takes.Count(), 0);
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, false, takes, 71);
    takes.Add(QStringLiteral("segno"));
    // A stored key of 0 means that nothing valid is remembered, so the next call reads even with
    // equal arguments.
    Dm().PupilTakesKey = 0;
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, false, takes, 71);
    EXPECT_EQ(takes.IndexOf(QStringLiteral("segno")), -1);
    THeaderList other;
    // The arguments are equal but the list is another object, and an empty one, so it has to be
    // filled as well.
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, false, other, 71);
    EXPECT_EQ(other.Count(), takes.Count());
    // A list its owner emptied (or a new one where the old one was) is read again.
    const int full = other.Count();
    other.Clear();
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, false, other, 71);
    EXPECT_EQ(other.Count(), full);
    // Opening a session forces a read.
    takes.Add(QStringLiteral("segno"));
    Dm().OpenClassSession(301);
    Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1004, 25, false, takes, 71);
    EXPECT_EQ(takes.IndexOf(QStringLiteral("segno")), -1);
}

// ---- transfer of proposed grades ------------------------------------------------------------------------------------

const QStringList kGradeColumns = {"iPkId", "iSitId", "iValId", "iClsId", "sValSDesc", "sValLDesc", "bValSuff",
                                   "iValDato", "bValInMed", "iClsSesMatId", "iCmpScaId", "iClsSesId", "dStart"};

TEST_F(DataSetsTest, TakesAndTransferFollowTheWindowsSessionNotTheModulesCurrentOne)
{
    Dm().ClsSesMatId = kMath3A;
    Dm().OpenClassSession(301);
    // A copy of the ids as they are now. The module's own fields change below, and the window
    // keeps working from this copy.
    const TqovSession window = qovCurrentSession(Dm());
    THeaderList expected;
    Dm().LoadPupilTakes(window, 1004, 25, false, expected, 0);
    ASSERT_GT(expected.Count(), 0);
    // Another command's chooser moves the module to 4B and clears the subject while the 3A window stays open.
    Dm().ClsSesMatId = 0;
    Dm().OpenClassSession(302);
    ASSERT_NE(Dm().ClsSesId, window.ClsSesId);
    THeaderList takes;
    // The module stands on 4B without a subject now; the result must still be the one read for 3A.
    Dm().LoadPupilTakes(window, 1004, 25, false, takes, 0);
    EXPECT_EQ(Texts(takes), Texts(expected));

    // The grades outside the window's subject, kept to show that the transfer does not touch them.
    const QStringList othersBefore =
        Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, QStringLiteral("iClsSesMatId <> 3012"));
    Dm().PassProposedToGrades(window, 2);
    // Only the window's subject of the window's class session was replaced, with its class id.
    EXPECT_EQ(Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, QStringLiteral("iClsSesMatId <> 3012")), othersBefore);
    const QStringList math = Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, QStringLiteral("iClsSesMatId = 3012"));
    // Two components for each of the 20 pupils.
    ASSERT_EQ(math.size(), 40);
    // In the order of kGradeColumns: key 1, pupil 2001, level 1024, class 31, texts 6 and Sei,
    // sufficient, value 6, in the average, subject 3012, component 201, session 301. Class 31 is
    // the window's, while the module's current class is 4B.
    EXPECT_EQ(math.first(), QStringLiteral("1|2001|1024|31|6|Sei|1|6|1|3012|201|301|01/09/2025"));
}

// Checks the transfer both as rows and as bytes, because the part of the file that declares the
// columns has to come through unchanged.
TEST_F(DataSetsTest, TransferOfOneSubjectReplacesOnlyItsGrades)
{
    const QStringList othersBefore =
        Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, QStringLiteral("iClsSesMatId <> 3012"));
    ASSERT_FALSE(othersBefore.isEmpty());
    // Read before the transfer, which rewrites this file.
    const QByteArray fileBefore = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
    Dm().ClsSesMatId = kMath3A;
    Dm().OpenClassSession(301);
    Dm().PassProposedToGrades(qovCurrentSession(Dm()), 2);

    // The office's declarations stay as they were (the key spelt iPKId), and so do its bytes.
    const QByteArray fileAfter = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
    // What stands before the row data is the declaration part, compared byte by byte.
    EXPECT_EQ(fileAfter.left(fileAfter.indexOf("<ROWDATA>")), fileBefore.left(fileBefore.indexOf("<ROWDATA>")));
    // The test asks for iPkId and the file says iPKId: the field is found without regard to case,
    // and the file's own spelling is the one written back.
    EXPECT_TRUE(fileAfter.contains("<FIELD attrname=\"iPKId\""));
    // The half sign is the single byte BD in the file. Written as UTF-8 it would be C2 BD, and
    // this text would not be found.
    EXPECT_TRUE(fileAfter.contains("sValSDesc=\"6\xBD\""));
    EXPECT_EQ(Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, QStringLiteral("iClsSesMatId <> 3012")), othersBefore);
    const QStringList math = Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, QStringLiteral("iClsSesMatId = 3012"));
    ASSERT_EQ(math.size(), 40);
    // One grade per proposal, keys from 1, the proposal's level turned into its grade level; the first proposal
    // is a 6 for the written test of the first pupil.
    EXPECT_EQ(math.first(), QStringLiteral("1|2001|1024|31|6|Sei|1|6|1|3012|201|301|01/09/2025"));
    EXPECT_TRUE(math.last().startsWith(QStringLiteral("40|2020|1036|31|9|Nove|1|9|1|3012|202|301|")));
    // Pupil 2 was proposed a 5: insufficient.
    EXPECT_TRUE(math.at(1).startsWith(QStringLiteral("2|2002|1020|31|5|Cinque|0|5|1|")));
    // No wait cursor may be left on once the transfer is done.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The scope chooses which grades are replaced: 0 the class session, 1 one pupil in it, 2 one
// subject in it. Old grades in the scope go even when there are no proposals to take their place.
TEST_F(DataSetsTest, TransferScopes)
{
    struct Case {
        const char* name;
        int scope;
        int subject;
        int pupil;
        const char* replaced;  // the rows the transfer may change
        int inserted;
    };
    const Case cases[] = {
        {"class session", 0, 0, 0, "iClsSesId = 301", 40},
        {"one pupil", 1, 0, 2005, "iClsSesId = 301 AND iSitId = 2005", 2},
        {"subject without proposals", 2, kItalian3A, 0, "iClsSesId = 301 AND iClsSesMatId = 3011", 0},
        {"pupil of a class without proposals", 1, 0, 2103, "iClsSesId = 302 AND iSitId = 2103", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has rewritten the grades file, so each one starts from a fresh copy.
        CopyDemo();
        // The exact complement of the replaced rows, so that each row of the file belongs to one
        // of the two checks.
        const QString untouched = QStringLiteral("NOT (%1)").arg(QString::fromLatin1(c.replaced));
        const QStringList before = Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, untouched);
        // Makes sure the case can show something: where nothing is inserted, there must be old
        // grades to remove.
        ASSERT_GT(Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, QString::fromLatin1(c.replaced)).size() +
                      c.inserted,
                  0);
        Dm().ClsSesMatId = c.subject;
        // Pupil 2103 belongs to 4B, whose session is 302.
        Dm().OpenClassSession(c.pupil >= 2100 ? 302 : 301);
        // No argument names the pupil, so it has to be set here, before the session's values are
        // taken for the call.
        Dm().SitId = c.pupil;
        Dm().PassProposedToGrades(qovCurrentSession(Dm()), c.scope);
        EXPECT_EQ(Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, untouched), before);
        const QStringList now =
            Rows(QStringLiteral("ClsVot.xml"), {"iPkId"}, QString::fromLatin1(c.replaced));
        ASSERT_EQ(now.size(), c.inserted);
        // Keys are counted from 1 in each transfer and do not go on from the rows that stay.
        for (int i = 0; i < now.size(); ++i)
            EXPECT_EQ(now.at(i), QString::number(i + 1));
    }
}

// A proposal without its level is still transferred. The grade gets level 0, empty texts, not
// sufficient and value 0, and the transfer raises nothing.
TEST_F(DataSetsTest, ProposalWhoseLevelIsMissingGetsLevelZero)
{
    // Drop the proposed level 6 (1306) from LivVtp.xml.
    TClientDataSet levels;
    levels.SetFileName(WorkPath(QStringLiteral("LivVtp.xml")));
    levels.Open();
    levels.SetFilter(QStringLiteral("iValId = 1306"));
    levels.SetFiltered(true);
    // Under the filter a deleted row makes way for the next match, so the loop ends when no row
    // with this level is left.
    while (!levels.IsEmpty())
        levels.Delete();
    // The data set has a file name, so closing it writes the deletion back to that file, where the
    // transfer will read it.
    levels.Close();

    Dm().ClsSesMatId = kMath3A;
    Dm().OpenClassSession(301);
    Dm().PassProposedToGrades(qovCurrentSession(Dm()), 2);
    const QStringList sixes =
        Rows(QStringLiteral("ClsVot.xml"), {"iSitId", "iValId", "sValSDesc", "sValLDesc", "bValSuff", "iValDato"},
             QStringLiteral("iClsSesMatId = 3012 AND iSitId = 2001"));
    // Pupil 1 was proposed 6 and 6: both grades have level 0 and no descriptions.
    EXPECT_EQ(sixes, QStringList({"2001|0|||0|0", "2001|0|||0|0"}));
}

// Each case spoils something the transfer needs. It must then raise, leave the grades file byte
// for byte as it was, give the cursor back and leave no temporary file.
TEST_F(DataSetsTest, TransferFailingHalfWayLeavesTheGradesFileAsItWas)
{
    struct Case {
        const char* name;
        // Run after the files are copied afresh, so the damage of one case does not reach the
        // next.
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"no levels file", [this] { QFile::remove(WorkPath(QStringLiteral("LivVtp.xml"))); }},
        {"no proposals file", [this] { QFile::remove(WorkPath(QStringLiteral("ClsVtp.xml"))); }},
        {"proposals without a column",
         [this] {
             WriteWorkFile(QStringLiteral("ClsVtp.xml"),
                           Packet({"iSitId:i4", "iValId:i4", "iClsSesMatId:i4", "iClsSesId:i4"},
                                  {{"2001", "1306", "3012", "301"}}));
         }},
        {"a damaged level file",
         [this] { WriteWorkFile(QStringLiteral("LivVtp.xml"), QByteArray("<?xml version=\"1.0\"?><DATAPACKET")); }},
        // Two grades are already in place when the third proposal's date cannot become a grade's date.
        {"a proposal that cannot be copied, half-way",
         [this] {
             // Here dInsert is declared as a string, so the packet itself loads. The third row's
             // text then fails when it is copied into the grade's date, after two rows went
             // through.
             WriteWorkFile(QStringLiteral("ClsVtp.xml"),
                           Packet({"iPKId:i4", "iSitId:i4", "iValId:i4", "iClsSesMatId:i4", "iCmpScaId:i4",
                                   "iClsSesId:i4", "dInsert:string", "dStart:dateTime", "dEnd:dateTime"},
                                  {{"1", "2001", "1306", "3012", "201", "301", "", "20250901T00:00:00000", ""},
                                   {"2", "2002", "1305", "3012", "201", "301", "", "20250901T00:00:00000", ""},
                                   {"3", "2003", "1308", "3012", "201", "301", "non una data", "", ""}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyDemo();
        c.spoil();
        // No case damages this file itself, so these are the demo's bytes.
        const QByteArray before = ReadBytes(WorkPath(QStringLiteral("ClsVot.xml")));
        Dm().ClsSesMatId = kMath3A;
        // The session still opens: the spoilt files are read by the transfer, not here.
        Dm().OpenClassSession(301);
        EXPECT_THROW(Dm().PassProposedToGrades(qovCurrentSession(Dm()), 2), Exception);
        EXPECT_EQ(ReadBytes(WorkPath(QStringLiteral("ClsVot.xml"))), before);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // No temporary file left behind.
        EXPECT_EQ(QDir(WorkDir()).entryList({QStringLiteral("*.xml.*")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// The same package as another export may write it: columns in another order, flags as small integers, rows still
// in the change log (RowState), other packet parameters, a line break after every row. The program reads what the
// packets say, not how our generator happens to lay them out.
QByteArray OfficeVariant(const QString& path, const QStringList& smallIntegers)
{
    TClientDataSet source;
    source.LoadFromFile(path);
    TClientDataSet copy;
    // Going from the last column to the first turns the order round, so a reader that relied on
    // positions would fail.
    for (int i = source.FieldDefs().Count() - 1; i >= 0; --i) {
        const TFieldDef& def = source.FieldDefs()[i];
        TFieldDef& added = copy.FieldDefs().Add(def.Name, def.DataType, def.Size, def.Required);
        added.BlobType = def.BlobType;
        // The type is changed on the added definition, before CreateDataSet builds the fields from
        // it.
        if (smallIntegers.contains(def.Name))
            added.DataType = ftSmallint;
    }
    copy.CreateDataSet();
    for (source.First(); !source.Eof(); source.Next()) {
        copy.Append();
        for (int i = 0; i < copy.FieldCount(); ++i) {
            // Found by name, since the same index is another column in the source.
            const TField* from = source.FieldByName(copy.Field(i)->FieldName());
            // A null is left out, so it stays null in the copy and does not become 0 or an empty
            // text.
            if (!from->IsNull())
                copy.Field(i)->SetAsVariant(from->AsVariant());
        }
        copy.Post();
    }
    QTemporaryDir temp;
    const QString written = temp.filePath(QStringLiteral("copy.xml"));
    copy.SaveToFile(written);
    // The bytes are read while the temporary folder exists; it is deleted when the function
    // returns.
    QByteArray bytes = GradingTest::ReadBytes(written);
    bytes.replace("<PARAMS/>", "<PARAMS LCID=\"1040\" DEFAULT_ORDER=\"1\"/>");
    // The space after ROW keeps this from matching ROWDATA. Each row then starts with its
    // RowState, and the next replacement still finds the rows by the same beginning.
    bytes.replace("<ROW ", "<ROW RowState=\"4\" ");
    bytes.replace("/><ROW ", "/>\r\n<ROW ");
    return bytes;
}

TEST_F(DataSetsTest, PackagesWrittenAnotherWayReadTheSame)
{
    // Everything a subject session, a pupil and the transfer give, as texts.
    const auto summary = [this] {
        // Puts each result into one flat list of texts, so two packages are compared in a single
        // check. The transfer comes last, because it rewrites the grades file.
        QStringList out;
        Dm().ClsSesMatId = kItalian3A;
        Dm().OpenClassSession(301);
        out << Dm().SubjectCaption << Dm().ClassCaption;
        for (const THeaderList* list : {&Dm().SessionSubjects, &Dm().VotSubjects, &Dm().VotComponents,
                                        &Dm().TasSubjects, &Dm().TasComponents, &Dm().DebtSubjects, &Dm().Pupils})
            out << list->Texts().join(u'|');
        Dm().AnaId = 1005;
        Dm().OpenPupil(2005);
        out << Dm().PupilCaption;
        for (const THeaderList* list : {&Dm().PupilVotSubjects, &Dm().PupilVotComponents, &Dm().PupilTasSubjects,
                                        &Dm().PupilTasComponents, &Dm().PupilYearSubjects})
            out << list->Texts().join(u'|');
        THeaderList takes;
        Dm().LoadPupilTakes(qovCurrentSession(Dm()), 1005, 25, false, takes, 71);
        // An entry without an integer shows as -1, so it cannot pass for a real component id.
        for (int i = 0; i < takes.Count(); ++i)
            out << takes.Strings(i) + u'=' + QString::number(takes.Integer(i).value_or(-1));
        out << QString::number(Dm().ExpVot) << QString::number(Dm().IsSubjectInAverage(5016, 71))
            << VarToStr(Dm().GetYearValue(24, QStringLiteral("sAnnoScol")));
        Dm().ClsSesMatId = kMath3A;
        Dm().OpenClassSession(301);
        Dm().PassProposedToGrades(qovCurrentSession(Dm()), 2);
        out << Rows(QStringLiteral("ClsVot.xml"), kGradeColumns, QStringLiteral("iClsSesMatId = 3012"));
        return out;
    };
    const QStringList expected = summary();
    // The transfer alone gives 40 rows, so a larger count means that the sessions and the pupil
    // contributed as well.
    ASSERT_GT(expected.size(), 40);

    // The first summary has already replaced grades, so the second must start from the untouched
    // package.
    CopyDemo();
    // With each file go the columns to be declared as small integers; an empty list changes just
    // the order and the layout.
    const std::pair<const char*, QStringList> files[] = {
        {"ClsSes.xml", {"iClsSesVot", "iClsSesVtp"}},
        {"MatCls.xml", {}},
        {"ClsMat.xml", {"iCmpScaTass", "iCmpScaInMedia", "iMatInMedia"}},
        {"ClsAlu.xml", {"iSitPosReg"}},
        {"AluMat.xml", {"iCmpScaTass", "iCmpScaInMedia", "iMatInMedia"}},
        {"MatRmaPst.xml", {"iMatRmaPstInMedia"}},
        {"Ans.xml", {}},
        {"LivVtp.xml", {"bValSuff", "bValInMed"}},
        {"ClsVtp.xml", {"bValSuff", "bValInMed"}},
        {"ClsVot.xml", {"bValSuff", "bValInMed"}},
    };
    // The variant is complete in memory before the file it was made from is overwritten.
    for (const auto& [file, small] : files)
        WriteWorkFile(QString::fromLatin1(file), OfficeVariant(WorkPath(QString::fromLatin1(file)), small));
    // The replacements work on exact text and would do nothing if the written form differed. This
    // makes sure that the changed layout is really what gets read.
    ASSERT_TRUE(ReadBytes(WorkPath(QStringLiteral("ClsMat.xml"))).contains("RowState=\"4\""));
    EXPECT_EQ(summary(), expected);
}

// In this mode the data come from a database. With nothing bound, both calls must raise instead of
// falling back on the files in the working folder.
TEST_F(DataSetsTest, SegreteriaWithoutItsDatabaseIsRefused)
{
    Act().Mode = QStringLiteral("Segreteria");
    Dm().SetFileNames();  // nothing to bind in this program
    EXPECT_THROW(Dm().GetYearValue(25, QStringLiteral("sAnnoScol")), Exception);
    EXPECT_THROW(Dm().PassProposedToGrades(qovCurrentSession(Dm()), 0), Exception);
    // The cursor is back to normal even though the transfer was refused.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The global accessors give the module created last. Destroying it sets them to null: the older
// module is not put back, although it still exists.
TEST_F(DataSetsTest, ModulesAreReachedWhileTheyExist)
{
    EXPECT_EQ(dmqovDataSets(), &Dm());
    EXPECT_EQ(dmqovActivations(), &Act());
    ASSERT_NE(dmqovParVis(), nullptr);
    EXPECT_EQ(dmqovParVis(), Dm().ParVis());
    // The parent owns it, so it is destroyed together with the data module.
    EXPECT_EQ(Dm().ParVis()->parent(), &Dm());
    {
        TdmqovDataSets second;
        EXPECT_EQ(dmqovDataSets(), &second);
    }
    EXPECT_EQ(dmqovDataSets(), nullptr);
    EXPECT_EQ(dmqovParVis(), nullptr);
}

}  // namespace

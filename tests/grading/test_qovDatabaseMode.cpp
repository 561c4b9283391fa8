// The school office's mode over a database holding the demo school: the data module gives what the teacher's
// files give (one school, two sources), the proposals transfer per scope in one transaction, the choosers' year
// and session combos, and refusals without a connected database.
#include "tests/grading/SchoolDbFixture.h"

#include "grading/qovFSelCarClsAlu.h"
#include "grading/qovFSelCarClsMat.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using namespace GradingTest;

// Lists compared line by line in readable text.
std::string Text(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

// A connection whose transactions can be refused, as a locked database refuses them.
class RefusingConnection : public TQzSQLConnection {
public:
    // Read at each StartTransaction call, so one connection can open normally and refuse later
    // starts.
    bool refuse = false;
    // A refused start raises nothing and returns as if it had worked. The caller is left without a
    // transaction and gets no sign of it from this call.
    void StartTransaction(const TTransactionDesc& desc) override
    {
        if (!refuse)
            TQzSQLConnection::StartTransaction(desc);
    }
};

// Turns a header list into one line, so two lists can be compared as strings. Each entry is its
// caption followed by one braced group for each object attached to it, and entries are joined by "
// | ". An empty list gives an empty string.
QString Line(const THeaderList& list)
{
    QStringList parts;
    for (int i = 0; i < list.Count(); ++i) {
        QString p = list.Strings(i);
        // An entry without an object of this kind adds no group, so a missing object shows up as a
        // difference between two sources, just as a wrong value does.
        if (const auto m = list.Mat(i))
            p += QStringLiteral("{mat %1 %2 %3 %4 %5 %6}")
                     .arg(m->iId)
                     .arg(m->iMatRmaId)
                     .arg(m->sMatSDesc, m->sMatLDesc, m->sMatCodUser)
                     .arg(m->bInMedia);
        if (const auto c = list.Cmp(i))
            p += QStringLiteral("{cmp %1 %2 %3 %4 %5 %6}")
                     .arg(c->iCmpScaId)
                     .arg(c->iScaId)
                     .arg(c->sCmpSDesc, c->sCmpLDesc, c->sScaDesc)
                     .arg(c->bInMedia);
        // The group ends with the situation id, the position id and the brace. OwnPositions
        // searches for exactly this ending, and the comparison test removes a whole group by its
        // text, so a change of this format has to be made there too.
        if (const auto a = list.Ana(i))
            p += QStringLiteral("{ana %1 %2 %3 %4 %5 %6}")
                     .arg(a->sPosReg, a->sAnaNome, a->sAnaCognome)
                     .arg(a->iAnaId)
                     .arg(a->iSitId)
                     .arg(a->iPstId);
        if (const auto n = list.Integer(i))
            p += QStringLiteral("{%1}").arg(*n);
        parts.append(p);
    }
    return parts.join(QStringLiteral(" | "));
}

// Shared base of the tests here. It switches modules between modes, flattens the data module's
// state into lines of text, and evens out the places where files and database are meant to differ.
class DatabaseModeTest : public SchoolDbFixture {
protected:
    void SetUp() override
    {
        SchoolDbFixture::SetUp();
        CopyDemo();
    }

    // The modules in a mode; "Segreteria" over the test's database.
    void Modules(const char* mode)
    {
        // The old modules go first, so nothing opened in one mode is carried into the next. Take
        // Dm() again after this call instead of keeping an earlier reference.
        ResetModules();
        CreateModules(QString::fromLatin1(mode));
    }

    // What the data module holds after opening a class session (with a subject or not), a pupil, the pupil's
    // year and takes, year values and averages.
    QStringList Snapshot(int clsSesId, int subject, int sitId, int anaId, int pstId, bool debtPass = true)
    {
        TdmqovDataSets& dm = Dm();
        // Year, session and subject are set before OpenClassSession, which is given nothing but
        // the class session. A subject of 0 means that no subject is chosen.
        dm.AnsId = dm.ViewAnsId = 25;
        dm.AnsSesDwgId = 8;
        dm.ClsSesMatId = subject;
        dm.OpenClassSession(clsSesId);
        QStringList s;
        // Read back after the opening: the class, AcsId, AcsAnnoCorso and SfiId are not assigned
        // here, so their values show what the opening filled in.
        s << QStringLiteral("ids %1 %2 %3 %4 %5 %6 %7")
                 .arg(dm.ClsSesId)
                 .arg(dm.ClsId)
                 .arg(dm.AnsSesDwgId)
                 .arg(dm.AnsId)
                 .arg(dm.AcsId)
                 .arg(dm.AcsAnnoCorso)
                 .arg(dm.SfiId);
        // Ten values printed without separators, in the order of the calls below. Qt reads %10 as
        // marker ten, not as marker one followed by a zero.
        s << QStringLiteral("exp %1%2%3%4%5%6%7%8%9%10")
                 .arg(dm.ExpVot)
                 .arg(dm.ExpVtp)
                 .arg(dm.ExpTas)
                 .arg(dm.ExpAss)
                 .arg(dm.ExpAiu)
                 .arg(dm.ExpNot)
                 .arg(dm.ExpDeb)
                 .arg(dm.ExpEsi)
                 .arg(dm.ExpCre)
                 .arg(dm.ExpGdz);
        s << dm.SubjectCaption << dm.ClassCaption;
        s << Line(dm.SessionSubjects) << Line(dm.VotSubjects) << Line(dm.VotComponents) << Line(dm.TasSubjects)
          << Line(dm.TasComponents) << Line(dm.Pupils);
        // Left out when the debt subjects are expected to differ between the sources and the test
        // checks them by itself.
        if (debtPass)
            s << Line(dm.DebtSubjects);
        // Without a pupil the snapshot ends with the class part.
        if (sitId == 0)
            return s;
        // OpenPupil receives the situation only, so the person and the position have to be in the
        // data module before the call.
        dm.AnaId = anaId;
        dm.PstId = pstId;
        dm.OpenPupil(sitId);
        s << dm.PupilCaption << dm.PupilName << Line(dm.PupilVotSubjects) << Line(dm.PupilVotComponents)
          << Line(dm.PupilTasSubjects) << Line(dm.PupilTasComponents) << Line(dm.PupilYearSubjects);
        // The same list is taken twice: above as OpenPupil leaves it, here after loading it for
        // year 24.
        dm.LoadPupilYearSubjects(24);
        s << Line(dm.PupilYearSubjects);
        THeaderList takes;
        const TqovSession session = qovCurrentSession(dm);
        dm.LoadPupilTakes(session, anaId, 25, false, takes, 0);
        s << Line(takes);
        // By subject, for the whole class (with a subject chosen the office lists that subject only).
        TqovSession wholeClass = session;
        // Only the copy loses its subject. The first call keeps the chosen one, so both the
        // narrowed and the full list end up in the snapshot.
        wholeClass.ClsSesMatId = 0;
        dm.LoadPupilTakes(wholeClass, anaId, 25, true, takes, 0);
        s << Line(takes);
        // 24 and 25 are the years the choosers offer. 99 is not among them and covers the lookup
        // of a year that is not there.
        for (int year : {24, 25, 99})
            for (const char* column : {"dAnsNorvaInizio", "dAnsNorvaFine"}) {
                const QVariant v = dm.GetYearValue(year, QString::fromLatin1(column));
                // A missing value becomes the word "null", so it cannot be mistaken for a date
                // number such as 0.
                s << (VarIsEmptyOrNull(v) ? QStringLiteral("null") : QString::number(VarAsDateTime(v)));
            }
        // Fixed pairs, whichever pupil is open. The answers are printed as 1 or 0.
        for (const auto& [rma, pst] : {std::pair{5011, 71}, std::pair{5016, 71}, std::pair{5022, 72}})
            s << QString::number(dm.IsSubjectInAverage(rma, pst));
        return s;
    }

    // The office keeps an exemption as a class position of its own: the exempt pupils' positions in the database.
    void OwnPositions(QString& pupils)
    {
        // Rewrites the files' pupil line in place. For 2005 the ending " 2005 71}" becomes " 2005
        // 7101}". The leading space and the closing brace tie the match to the last two fields of
        // a group. A line without the pupil stays as it is, so one call serves both classes.
        for (const int sit : {2005, 2109}) {
            const QString filePos = QStringLiteral(" %1 %2}").arg(sit).arg(sit < 2100 ? 71 : 72);
            const QString dbPos =
                QStringLiteral(" %1 %2}").arg(sit).arg(TestSupport::FilledPositionOf(*connection, sit));
            pupils.replace(filePos, dbPos);
        }
    }

    // A pupil with register number 0 in class 3A, in both sources.
    void AddUnnumberedPupil()
    {
        // The same person, situation and class ids go into the file and the tables, so whatever
        // differs later comes from the way each source lists the pupil, not from the data.
        TClientDataSet pupils;
        pupils.LoadFromFile(WorkPath(QStringLiteral("ClsAlu.xml")));
        pupils.Append();
        const QVariantList values{0, QStringLiteral("Nuovo"), QStringLiteral("Arrivato"), 1099, 2099, 71, 31};
        // Runs parallel to the values above: the first name takes 0, the last takes class 31. Both
        // lists and the loop's 7 must change together.
        const char* names[] = {"iSitPosReg", "sAnaCognome", "sAnaNome", "iAnaId", "iSitId", "iPstId", "iClsId"};
        for (int i = 0; i < 7; ++i)
            pupils.FieldByName(QString::fromLatin1(names[i]))->SetAsVariant(values[i]);
        // The appended row has to be posted before the save, as until then it is only an edit in
        // progress.
        pupils.Post();
        pupils.SaveToFile(WorkPath(QStringLiteral("ClsAlu.xml")));
        Exec(QStringLiteral("INSERT INTO TAna_Anagrafiche (iAnaId, sAnaCognome, sAnaNome, sAnaCognomeNomeidx) VALUES "
                            "(1099, 'Nuovo', 'Arrivato', 'NUOVO ARRIVATO')"));
        // The class position is looked up from class 31 and position 71 instead of being written
        // as a number. If no such row existed, the statement would insert nothing and raise no
        // error.
        Exec(QStringLiteral("INSERT INTO TSit_Situazioni (iSitId, iAnaId, iClsPstId, iSitPosReg, iSitOrdine, dStart) "
                            "SELECT 2099, 1099, iClsPstId, 0, 1, '2025-09-01' FROM TClsPst WHERE iClsId = 31 AND "
                            "iPstId = 71"));
    }
};

// Takes the same snapshot in both modes, removes the known differences from the text and expects
// the rest to be equal line by line.
TEST_F(DatabaseModeTest, WithASubjectTheDatabaseGivesWhatTheFilesGive)
{
    AddUnnumberedPupil();
    struct Case {
        int clsSes, subject, sit, ana, pst;
    };
    // Mathematics and Italian (with a taxonomy) of 3A for an exempt pupil and for D'Amico; religion of 4B.
    const Case cases[] = {{301, 3012, 2005, 1005, 71}, {301, 3011, 2006, 1006, 71}, {302, 3026, 2109, 1109, 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        Modules("Docente");
        QStringList files = Snapshot(c.clsSes, c.subject, c.sit, c.ana, c.pst);
        Modules("Segreteria");
        // Asked of the database because an exempt pupil has another position there: 2005 gives
        // 7101, while 2006 keeps 71.
        const int dbPosition = TestSupport::FilledPositionOf(*connection, c.sit);
        QStringList database = Snapshot(c.clsSes, c.subject, c.sit, c.ana, dbPosition);
        // The pupil with register number 0 is listed from the files only.
        const int pupils = 9;
        // Only the files' line is adapted; the database's line is the one being tested and stays
        // untouched.
        OwnPositions(files[pupils]);
        // Makes sure the pupil really was in the files' list of 3A. Otherwise the removal below
        // would find nothing and the difference would go unproved. For 4B the second condition
        // lets the check pass.
        EXPECT_TRUE(files[pupils].contains(QStringLiteral("00) Nuovo Arrivato")) || c.clsSes != 301);
        // The separator in front is removed with the entry, so the remaining line has the same
        // form as the database's. This relies on the pupil not being first in the list.
        files[pupils].remove(QStringLiteral(" | 00) Nuovo Arrivato{ana 00 Arrivato Nuovo 1099 2099 71}"));
        // The files' debt subjects are every subject of the file; the database's those of the class.
        files.removeAt(pupils + 1);
        database.removeAt(pupils + 1);
        EXPECT_EQ(Text(database), Text(files));
    }
    // Confirms that the cases covered both situations, a pupil with the ordinary position and one
    // with a position of his own.
    EXPECT_EQ(TestSupport::FilledPositionOf(*connection, 2006), 71);
    EXPECT_EQ(TestSupport::FilledPositionOf(*connection, 2005), 7101);
}

// Adds a second class session to 3A in the database only. The snapshot of session 301 must still
// equal the files', while the debt subjects must reach into the new session.
TEST_F(DatabaseModeTest, WithoutASubjectTheFirstPassIsTheSessionsAndTheSecondEverySessionOfTheClass)
{
    // A second term of 3A with physics, which the first term does not have.
    Exec(QStringLiteral("INSERT INTO TSes_Sessione (iSesId, sSesDesc) VALUES (2, 'Secondo quadrimestre')"));
    Exec(QStringLiteral("INSERT INTO TAnsSesDwg (iAnsSesDwgId, iAnsId, iSesId, iSfiId, iDwgId, iAnsSesDwgOrdine) "
                        "VALUES (9, 25, 2, 1, 1, 2)"));
    // Session 303 belongs to class 31 like session 301, but to the term with id 9.
    Exec(QStringLiteral("INSERT INTO TClsSes (iClsSesId, iAnsSesDwgId, iClsId, dStart, dEnd, iClsSesVot) VALUES "
                        "(303, 9, 31, '2025-09-01', '2026-08-31', 1)"));
    Exec(QStringLiteral("INSERT INTO TMatRma (iMatRmaId, iMatId) VALUES (5999, 6)"));
    Exec(QStringLiteral("INSERT INTO TMatRmaPst (iMatRmaId, iPstId, iMatRmaPstOrdine, iMatRmaPstInMedia) VALUES "
                        "(5999, 71, 9, 1)"));
    // Ties the new subject to session 303 alone, so it can appear in a list only if that session
    // was read too.
    Exec(QStringLiteral("INSERT INTO TClsSesMat (iClsSesMatId, iClsSesId, iMatRmaId) VALUES (3031, 303, 5999)"));
    Exec(QStringLiteral("INSERT INTO TClsMatCmp (iClsMatCmpId, iClsSesMatId, iCmpScaId) VALUES (999, 3031, 202)"));

    Modules("Scrutinio");
    // No subject, no pupil and no debt line: just the ten lines that both sources should agree on.
    QStringList files = Snapshot(301, 0, 0, 0, 0, false);
    OwnPositions(files[9]);
    Modules("Segreteria");
    const QStringList database = Snapshot(301, 0, 0, 0, 0, false);
    EXPECT_EQ(Text(database), Text(files));
    // FIS comes from session 303 although 301 was opened, which proves that the debt list covers
    // the class's other sessions. The list starts with an entry of empty text.
    EXPECT_EQ(Dm().DebtSubjects.Texts(), (QStringList{"", "ITA", "MAT", "ING", "STO", "SCI", "IRC", "FIS"}));
    EXPECT_EQ(Dm().ExpVot, 1);
    EXPECT_EQ(Dm().ExpEsi, 0);
}

// The grades of the scope as rows "cmp|sit|level", the rows outside it, and the proposals' levels.
class TransferTest : public DatabaseModeTest {
protected:
    // The condition may use the aliases Vot, C and M. Rows come in key order, which lets a test
    // check the numbering of new grades. The dates are included, so comparing two results also
    // catches a grade that was deleted and written again under a new key.
    QStringList Grades(const QString& where)
    {
        return Rows(QStringLiteral("SELECT Vot.iVotId, Vot.iClsMatCmpId, Vot.iSitId, Vot.iScaLivId, Vot.dStart, "
                                   "Vot.dEnd FROM TVOT_VOTI Vot INNER JOIN TClsMatCmp C ON (C.iClsMatCmpId = "
                                   "Vot.iClsMatCmpId) INNER JOIN TClsSesMat M ON (M.iClsSesMatId = C.iClsSesMatId) "
                                   "WHERE %1 ORDER BY Vot.iVotId")
                        .arg(where));
    }
    // A proposal stores the id of a TPrpScaLiv row, so the level is fetched through that table to
    // be comparable with a grade's level. The alias here is Vtp, not Vot.
    QStringList Proposed(const QString& where)
    {
        return Rows(QStringLiteral("SELECT Vtp.iClsMatCmpId, Vtp.iSitId, P.iScaLivId FROM TVTP_PROPOSTI Vtp INNER "
                                   "JOIN TPrpScaLiv P ON (P.iPrpScaLivId = Vtp.iPrpScaLivId) INNER JOIN TClsMatCmp C "
                                   "ON (C.iClsMatCmpId = Vtp.iClsMatCmpId) INNER JOIN TClsSesMat M ON "
                                   "(M.iClsSesMatId = C.iClsSesMatId) WHERE %1 ORDER BY 1, 2")
                        .arg(where));
    }
    // Reduces grade rows to the form Proposed returns: from "key|cmp|sit|level|start|end" fields 1
    // to 3 remain, giving "cmp|sit|level".
    static QStringList Places(const QStringList& grades)
    {
        QStringList places;
        for (const QString& g : grades)
            places.append(g.section(u'|', 1, 3));
        // Sorted as text, since the rows arrive in key order. The other side of a comparison needs
        // the same sort.
        places.sort();
        return places;
    }
    // Describes session 301 of class 3A directly, without opening it in the data module. A pupil
    // or subject of 0 leaves that part open.
    TqovSession Session(int sit, int subject)
    {
        TqovSession s;
        s.ClsSesId = 301;
        s.ClsId = 31;
        s.AnsId = 25;
        s.SitId = sit;
        s.ClsSesMatId = subject;
        return s;
    }
};

// One way of transferring, together with the SQL condition that selects the grades it may replace.
// The condition is written for Grades, with the aliases Vot and M.
struct ScopeCase {
    int scope, sit, subject;
    const char* inside;
};

// GoogleTest finds this by argument type and uses it in messages; without it the struct would be
// shown as raw bytes.
void PrintTo(const ScopeCase& c, std::ostream* os)
{
    *os << "scope " << c.scope;
}

class TransferScopeTest : public TransferTest, public ::testing::WithParamInterface<ScopeCase> {};

// Splits the grades into those inside and outside the scope. After the transfer the outside must
// be unchanged, keys included, and the inside must match the proposals.
TEST_P(TransferScopeTest, ReplacesTheScopesGradesByItsProposals)
{
    const ScopeCase& c = GetParam();
    Modules("Segreteria");
    const QString inside = QString::fromLatin1(c.inside);
    // The brackets are needed because the condition may contain AND; without them NOT would apply
    // to its first part only.
    const QString outside = QStringLiteral("NOT (%1)").arg(inside);
    const QStringList before = Grades(outside);
    // With no grades inside the scope the test could not show that old ones are replaced.
    ASSERT_FALSE(Grades(inside).isEmpty());
    // Read before the transfer, because the new keys are expected to continue from here: with a
    // highest key of 100 the first new grade gets 101.
    const int lastKey = Count(QStringLiteral("SELECT MAX(iVotId) FROM TVOT_VOTI"));

    Dm().AnsId = 25;
    Dm().PassProposedToGrades(Session(c.sit, c.subject), c.scope);

    // Other sessions, pupils and subjects untouched.
    EXPECT_EQ(Text(Grades(outside)), Text(before));
    const QStringList after = Grades(inside);
    QString proposalsWhere = inside;
    // Makes the condition fit the proposals' query: "Vot.iSitId = 2006" becomes "Vtp.iSitId =
    // 2006". The other two scopes name no Vot column and pass through unchanged.
    proposalsWhere.replace(QStringLiteral("Vot."), QStringLiteral("Vtp."));
    QStringList proposals = Proposed(proposalsWhere);
    // The query orders by number and Places by text, so the proposals are sorted again as text.
    proposals.sort();
    EXPECT_EQ(Text(Places(after)), Text(proposals));
    // Keys from the id procedure, one after the other; the school year's dates; the insertion's time.
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].section(u'|', 0, 0).toInt(), lastKey + 1 + i);
    // Counts the rows that also have the right dates and an insertion time. Equal counts mean that
    // every new row has them.
    EXPECT_EQ(Grades(inside + QStringLiteral(" AND Vot.dStart = '2025-09-01' AND Vot.dEnd = '2026-08-31' AND "
                                             "Vot.dInsert IS NOT NULL"))
                  .size(),
              after.size());
}

INSTANTIATE_TEST_SUITE_P(Scopes, TransferScopeTest,
                         ::testing::Values(ScopeCase{0, 0, 0, "M.iClsSesId = 301"},
                                           ScopeCase{1, 2006, 0, "M.iClsSesId = 301 AND Vot.iSitId = 2006"},
                                           ScopeCase{2, 0, 3012, "M.iClsSesId = 301 AND M.iClsSesMatId = 3012"}),
                         [](const ::testing::TestParamInfo<ScopeCase>& info) {
                             // Names the cases Scope0, Scope1 and Scope2. GoogleTest requires the
                             // names to be unique and limited to letters, digits and underscores.
                             return "Scope" + std::to_string(info.param.scope);
                         });

// A subject with grades but no proposals must end up empty, which shows that the deletion covers
// the session and not just the places that have a proposal.
TEST_F(TransferTest, ScopeZeroDeletesEveryGradeOfTheSessionFirst)
{
    Modules("Segreteria");
    // Italian grades of 3A have no proposals: after the whole session's transfer only mathematics is graded.
    ASSERT_GT(Grades(QStringLiteral("M.iClsSesMatId = 3011")).size(), 0);
    const QStringList otherSession = Grades(QStringLiteral("M.iClsSesId = 302"));
    Dm().PassProposedToGrades(Session(0, 0), 0);
    EXPECT_TRUE(Grades(QStringLiteral("M.iClsSesMatId = 3011")).isEmpty());
    // The session's whole total, and with Italian empty none of the 40 are from that subject.
    EXPECT_EQ(Grades(QStringLiteral("M.iClsSesId = 301")).size(), 40);
    EXPECT_EQ(Grades(QStringLiteral("M.iClsSesId = 302")), otherSession);
}

// Breaks the transfer in two ways, in the middle of the inserts and at the start of the
// transaction, and expects the complete grade table to be the same afterwards.
TEST_F(TransferTest, AFailureHalfWayOrARefusedStartLeavesTheGradesAsTheyWere)
{
    const QString all = QStringLiteral("1 = 1");
    Modules("Segreteria");
    const QStringList before = Grades(all);
    Exec(QStringLiteral("CREATE EXCEPTION E_TEST 'seconda riga rifiutata'"));
    Exec(QStringLiteral("CREATE SEQUENCE G_TEST"));
    // The sequence counts insertions: the first gets 1 and passes, the second gets 2 and raises.
    // One new row is already written by then, so only a rollback can restore the old state.
    Exec(QStringLiteral("CREATE TRIGGER T_TEST FOR TVOT_VOTI BEFORE INSERT AS BEGIN IF (GEN_ID(G_TEST, 1) = 2) THEN "
                        "EXCEPTION E_TEST; END"));
    try {
        Dm().PassProposedToGrades(Session(0, 0), 0);
        ADD_FAILURE() << "the transfer went through";
    } catch (const std::exception& e) {
        // The database's own text has to reach the caller, not merely some error.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("seconda riga rifiutata"))) << e.what();
    }
    EXPECT_EQ(Grades(all), before);
    // The failed transfer must also clean up: no transaction left open on the shared connection
    // and, below, no wait cursor left on the application.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A start that the database refuses raises too, and nothing is deleted.
    Exec(QStringLiteral("DROP TRIGGER T_TEST"));
    RefusingConnection refusing;
    db->Configure(refusing);
    refusing.LoginPrompt = false;
    refusing.Open();
    SetQzSQLConnection(&refusing);
    // Set only after the connection is open and in use, so the refusal falls on the transfer's own
    // start.
    refusing.refuse = true;
    // The refusing start returns quietly, so the exception has to arise in the transfer after it.
    // Going on without a transaction would make the deletions impossible to undo.
    EXPECT_THROW(Dm().PassProposedToGrades(Session(0, 0), 0), std::exception);
    // The refusing connection is a local object, so the shared one is put back before it goes out
    // of scope.
    SetQzSQLConnection(connection.get());
    refusing.Close();
    EXPECT_EQ(Grades(all), before);
}

// Reading a value, opening a class and transferring must each raise the same message, and the
// failed opening must leave no partial state behind.
TEST_F(DatabaseModeTest, WithoutAConnectedDatabaseTheModeIsRefusedAndNothingOpens)
{
    connection->Close();
    Modules("Segreteria");
    TestSupport::MessageBoxRecorder boxes;
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { Dm().GetYearValue(25, QStringLiteral("dAnsNorvaInizio")); },
             [&] { Dm().OpenClassSession(301); },
             [&] { Dm().PassProposedToGrades(qovCurrentSession(Dm()), 0); },
         }) {
        try {
            call();
            // Records the failure and goes on, so the remaining calls are tried as well.
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Modalità \"Segreteria\" non disponibile: nessun archivio della segreteria è "
                                     "collegato."));
        }
    }
    EXPECT_FALSE(Dm().scdClsSes->Active());
    // Still 0 and not 301: the id is not taken over when the opening is refused.
    EXPECT_EQ(Dm().ClsSesId, 0);
}

class DbChooserTest : public DatabaseModeTest {
protected:
    // Shows each entry as "text=id", so one comparison checks labels, ids and order together.
    static QStringList Items(QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(QStringLiteral("%1=%2").arg(combo->itemText(i).trimmed()).arg(combo->itemData(i).toInt()));
        return items;
    }
    void AddSecondTerm()
    {
        Exec(QStringLiteral("INSERT INTO TSes_Sessione (iSesId, sSesDesc) VALUES (2, 'Secondo quadrimestre')"));
        Exec(QStringLiteral("INSERT INTO TAnsSesDwg (iAnsSesDwgId, iAnsId, iSesId, iSfiId, iDwgId, "
                            "iAnsSesDwgOrdine) VALUES (9, 25, 2, 1, 1, 2)"));
        // Session 304 gives the second term class 42 only, and no subjects are added for it. The
        // chooser test relies on both: one class in the grid and an empty subject grid.
        Exec(QStringLiteral("INSERT INTO TClsSes (iClsSesId, iAnsSesDwgId, iClsId, dStart, dEnd, iClsSesVot) "
                            "VALUES (304, 9, 42, '2025-09-01', '2026-08-31', 1)"));
        // Another office's session of the same year, never listed.
        Exec(QStringLiteral("INSERT INTO TAnsSesDwg (iAnsSesDwgId, iAnsId, iSesId, iSfiId, iDwgId, "
                            "iAnsSesDwgOrdine) VALUES (10, 25, 2, 1, 2, 1)"));
    }
};

// Walks through year, session, class and subject, checking after each change that the lists below
// it follow, then confirms a choice and checks what reached the data module.
TEST_F(DbChooserTest, SubjectChooserShowsTheCombosAndItsGridsFollowSessionAndClass)
{
    AddSecondTerm();
    Modules("Segreteria");
    auto d = Make<TfmqovSelCarClsMat>();
    const int result = Run<TfmqovSelCarClsMat>(d.get(), [&](TfmqovSelCarClsMat* c) {
        EXPECT_TRUE(c->Panel2->isVisible());
        EXPECT_TRUE(c->cbAns->isVisible());
        EXPECT_TRUE(c->cbAnsSesDwg->isVisible());
        EXPECT_EQ(Text(Items(c->cbAns)), Text(QStringList{"2024/2025=24", "2025/2026=25"}));
        EXPECT_EQ(c->cbAns->currentText(), QStringLiteral("2025/2026"));
        EXPECT_EQ(Text(Items(c->cbAnsSesDwg)), Text(QStringList{"Primo quadrimestre=8", "Secondo quadrimestre=9"}));
        EXPECT_EQ(c->SelectedSession(), 8);
        EXPECT_EQ(Column(Dm().scdClsSes, "sClsDesc"), (QStringList{"3A", "4B"}));
        EXPECT_EQ(Text(Column(Dm().scdClsMat_Sel, "iClsSesMatId")), Text(QStringList{"3011", "3012", "3013", "3014", "3015", "3016"}));
        c->frqovSelCls->grFrame->setFocus();
        // Moving the class grid from 3A to 4B must reload the subjects: the ids change from 3011
        // to 3016 into 3021 to 3026.
        QTest::keyClick(c->frqovSelCls->grFrame, Qt::Key_Down);
        EXPECT_EQ(Text(Column(Dm().scdClsMat_Sel, "iClsSesMatId")), Text(QStringList{"3021", "3022", "3023", "3024", "3025", "3026"}));
        // The second term lists 4B only, without subjects.
        c->cbAnsSesDwg->setCurrentIndex(1);
        EXPECT_EQ(Column(Dm().scdClsSes, "sClsDesc"), (QStringList{"4B"}));
        EXPECT_EQ(Dm().scdClsMat_Sel->RecordCount(), 0);
        // Another year: no sessions, no classes.
        c->cbAns->setCurrentIndex(0);
        // Year 2024/2025 has no sessions, so the combo empties, the selected session is 0 and the
        // class grid is cleared instead of keeping the previous year's rows.
        EXPECT_EQ(c->cbAnsSesDwg->count(), 0);
        EXPECT_EQ(c->SelectedSession(), 0);
        EXPECT_EQ(Dm().scdClsSes->RecordCount(), 0);
        c->cbAns->setCurrentIndex(1);
        // Going back to the year fills the combo again and selects its first session, not the
        // second term chosen earlier.
        EXPECT_EQ(c->SelectedSession(), 8);
        QTest::keyClick(c->frqovSelCls->grFrame, Qt::Key_Down);
        // One step down in each grid from its first row: class 4B, then its second subject, 3022.
        // These are the values expected after OK.
        QTest::keyClick(c->frqovSelClsMat->grFrame, Qt::Key_Down);
        Click(c->buOk);
    });
    EXPECT_EQ(result, int(TfmQzDialog::mrOk));
    EXPECT_EQ(Dm().ClsSesMatId, 3022);
    EXPECT_EQ(Dm().ClsSesId, 302);
    EXPECT_EQ(Dm().AnsSesDwgId, 8);
    EXPECT_EQ(Dm().SubjectCaption,
              QStringLiteral("Anno: 2025/2026  Sessione: Primo quadrimestre  Classe: 4B  Materia: Matematica"));
    EXPECT_EQ(Dm().VotComponents.Count(), 3);
}

TEST_F(DbChooserTest, YearAndSessionSelectedFromTheGlobalValues)
{
    AddSecondTerm();
    struct Case {
        const char* name;
        QVariant year, session;
        QString selectedYear;
        int selectedSession;
    };
    // A stored session that is absent or unknown falls back to the year's first, so 77 gives 8.
    // Without a year nothing is selected, even though session 8 exists.
    const Case cases[] = {
        {"both set", 25, 9, QStringLiteral("2025/2026"), 9},
        {"session absent: the first", 25, QVariant(), QStringLiteral("2025/2026"), 8},
        {"session of no item: the first", 25, 77, QStringLiteral("2025/2026"), 8},
        {"year absent: none", QVariant(), 8, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh modules for each case, with the global values set before the dialog is created, as
        // it is created with them in place.
        Modules("Segreteria");
        QzGlobalValues().SetValue(QStringLiteral("QZUP_AnsId"), c.year);
        QzGlobalValues().SetValue(QStringLiteral("QURP_AnsSesDwgId"), c.session);
        auto d = Make<TfmqovSelCarClsMat>();
        Run<TfmqovSelCarClsMat>(d.get(), [&](TfmqovSelCarClsMat* dlg) {
            EXPECT_EQ(dlg->cbAns->currentText(), c.selectedYear);
            EXPECT_EQ(dlg->SelectedSession(), c.selectedSession);
            Click(dlg->buCancel);
        });
    }
}

TEST_F(DbChooserTest, PupilChooserShowsTheClassGridAndItsPupils)
{
    Modules("Segreteria");
    auto d = Make<TfmQovSelCarClsAlu>();
    const int result = Run<TfmQovSelCarClsAlu>(d.get(), [&](TfmQovSelCarClsAlu* c) {
        EXPECT_TRUE(c->frqovSelCls->isVisible());
        EXPECT_TRUE(c->Panel2->isVisible());
        EXPECT_EQ(Column(Dm().scdClsAlu, "sAnaCognome").value(5), QStringLiteral("D'Amico"));
        c->frqovSelCls->grFrame->setFocus();
        QTest::keyClick(c->frqovSelCls->grFrame, Qt::Key_Down);
        // The first pupil is now one of 4B, so the pupil grid has followed the class grid.
        EXPECT_EQ(Column(Dm().scdClsAlu, "sAnaCognome").value(0), QStringLiteral("Amato"));
        c->frqovSelClsAlu->grFrame->setFocus();
        QTest::keyClick(c->frqovSelClsAlu->grFrame, Qt::Key_Down);
        Click(c->buOk);
    });
    EXPECT_EQ(result, int(TfmQzDialog::mrOk));
    // The second row of 4B. Situation and person have different ids, and both must come from the
    // same row.
    EXPECT_EQ(Dm().SitId, 2102);
    EXPECT_EQ(Dm().AnaId, 1102);
    EXPECT_EQ(Dm().PupilName, QStringLiteral("Benedetti Giorgia"));
    // Shows that OK also loaded the pupil's subjects and did not just store the ids.
    EXPECT_GT(Dm().PupilVotSubjects.Count(), 1);
}

TEST_F(DbChooserTest, WithoutAConnectedDatabaseTheChooserShowsTheErrorAndOpensNothing)
{
    connection->Close();
    Modules("Segreteria");
    // The error already comes out while the dialog is being made, so no chooser is run here.
    EXPECT_THROW(Make<TfmqovSelCarClsMat>(), std::exception);
    EXPECT_FALSE(Dm().scdClsSes->Active());
}

}  // namespace

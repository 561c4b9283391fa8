// The parameter manager on a database file: the archived versions it picks, its errors, the user's values over
// the defaults (shared ones for administrative applications), the global values it sets, a damaged user document,
// and saving values that the next manager reads back.
#include "framework/QzCParamManager.h"

#include "ParamDocumentCases.h"
#include "PrintQString.h"
#include "ParamManagerFixture.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"
#include "tests/support/TestHelpers.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using QzCParamManagerTest = ParamManagerTest;

TEST_F(QzCParamManagerTest, ArchivedVersionByTheWantedOne)
{
    const struct {
        const char* line;
        const char* loaded;  // the version the loaded document says, or the error
    } cases[] = {
        {"QZ=", "2.0.0"},
        {"qz=", "2.0.0"},
        {"QZ=1.5.0", "1.2.0"},
        {"QZ=1.2.0", "1.2.0"},
        {"QZ=1.1.9", "1.0.0"},
        {"QZ=3.0.0", "2.0.0"},
        {"QZ=1.2", "1.2.0"},
        {"QZ=0.9.0", "QZ versione 0.9.0 non presente nel database"},
        {"XX=", "Applicazione XX non presente"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto m = Manager({QString::fromLatin1(c.line)}, "");
        const QString error = ErrorOf([&] { m->LoadParameters(&m->Params()); });
        EXPECT_EQ(error.isEmpty() ? ValueOf(*m, "QZ_Versione") : error, QString::fromLatin1(c.loaded));
    }
}

TEST_F(QzCParamManagerTest, ErrorsOfConnectionAndUser)
{
    TQzParamManager none;
    EXPECT_EQ(ErrorOf([&] { none.LoadParameters(&none.Params()); }),
              QStringLiteral("TQzParamManager.DBConnection non assegnata"));
    auto m = Manager({QStringLiteral("QZ=")}, "pippo");
    EXPECT_EQ(m->UserName(), QStringLiteral("PIPPO"));
    EXPECT_EQ(ErrorOf([&] { m->LoadParameters(&m->Params()); }), QStringLiteral("L'utente PIPPO non esiste"));
}

TEST_F(QzCParamManagerTest, DefaultsThenTheUsersValues)
{
    auto m = Manager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "Mario");
    QStringList lines;
    m->LoadParameters(&m->Params(), &lines);
    EXPECT_EQ(lines, QStringList({QStringLiteral("QZ;;Applicazione QZ"), QStringLiteral(" QZ;Generale;Generale"),
                                  QStringLiteral("  QZ;Date;Date e ore"), QStringLiteral(" QZ;Stampa;Stampa"),
                                  QStringLiteral("VRO;;Applicazione VRO"), QStringLiteral(" VRO;Generale;Generale"),
                                  QStringLiteral("  VRO;Date;Date e ore"), QStringLiteral(" VRO;Stampa;Stampa")}));
    EXPECT_EQ(m->GetUserKey(), QStringLiteral("U_7"));
    // The first of two users of one Id, and the first of two applications of one code.
    EXPECT_EQ(ValueOf(*m, "VRO_Nota"), QStringLiteral("mia"));
    EXPECT_TRUE(ModifiedOf(*m, "VRO_Nota"));
    // QZ is administrative: its values are the shared ones.
    EXPECT_EQ(ValueOf(*m, "QZP_DateSeparator"), QStringLiteral("-"));
    EXPECT_TRUE(ModifiedOf(*m, "QZP_DateSeparator"));
    // A stored value equal to the default is not a change.
    EXPECT_EQ(ValueOf(*m, "Peso"), QStringLiteral("2,5"));
    EXPECT_FALSE(ModifiedOf(*m, "Peso"));
    EXPECT_FALSE(ModifiedOf(*m, "Colore"));
    EXPECT_EQ(GetUserMain(m->UserDocument()).Count(), 2);

    auto other = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "LUIGI");
    EXPECT_EQ(ValueOf(*other, "VRO_Nota"), QStringLiteral("-"));
    EXPECT_EQ(ValueOf(*other, "QZP_DateSeparator"), QStringLiteral("-"));

    const auto dates = TQzParamManager::ParamsOfCategory(m->Params(), QStringLiteral("QZ"), QStringLiteral("Date"));
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0]->Name, QStringLiteral("QZP_DateSeparator"));
    EXPECT_EQ(dates[1]->Name, QStringLiteral("Inizio"));
}

TEST_F(QzCParamManagerTest, PushToGlobalValuesSetsTypedValues)
{
    auto m = Manager({QStringLiteral("QZ=")}, "");
    m->PushToGlobalValues();
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"QZP_TransTry", 3}, {"Flag", true}, {"Peso", 2.5}, {"Colore", QStringLiteral("verde")}, {"Inizio", 46000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant v = QzGlobalValues().GetValue(QString::fromLatin1(c.name));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(v.typeId(), c.value.typeId());
    }

    // An open connection given to a manager with a user pushes at once; the shared separator reaches the formats.
    connection->Open();
    TQzParamManager pushed;
    pushed.SetUserName(QStringLiteral("MARIO"));
    pushed.SetDBConnection(connection.get());
    EXPECT_EQ(VarToStr(QzGlobalValues().GetValue(QStringLiteral("QZP_DateSeparator"))), QStringLiteral("-"));
    EXPECT_EQ(FormatSettings().DateSeparator, QChar(u'-'));
}

TEST_F(QzCParamManagerTest, DamagedUserDocumentAsksFirst)
{
    TSQLQuery q;
    q.SetSQLConnection(connection.get());
    q.SetSQL(QStringLiteral("UPDATE TYXAR_XMLARCHIVIO SET BYXARXMLFILE = '<UserMain><User Id=' WHERE IYXARID = 6"));
    q.ExecSQL();
    const QString warning = QStringLiteral("Il file di configurazione dei parametri utente e' danneggiato: tutte le "
                                           "impostazioni fatte verranno perse!");
    TestSupport::MessageBoxRecorder boxes;
    boxes.Answer(2);  // Cancel: the load stops, the user's key is never asked
    auto m = Manager({QStringLiteral("QZ=")}, "PIPPO");
    EXPECT_NO_THROW(m->LoadParameters(&m->Params()));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, warning);
    EXPECT_EQ(ValueOf(*m, "QZP_DateSeparator"), QStringLiteral("/"));

    boxes.Answer(1);  // OK: on with an empty user document
    auto ok = LoadedManager({QStringLiteral("QZ=")}, "MARIO");
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(ValueOf(*ok, "QZP_DateSeparator"), QStringLiteral("/"));
    EXPECT_EQ(GetUserMain(ok->UserDocument()).Count(), 0);
}

TEST_F(QzCParamManagerTest, SavedValuesAreReadBackByTheNextManager)
{
    auto m = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "MARIO");
    Change(*m, "VRO_Nota", QStringLiteral("a & b < c è"));
    Change(*m, "QZP_DateSeparator", QStringLiteral("."));
    m->SaveUserParameters();
    for (int i = 0; i < m->Params().Count(); ++i)
        EXPECT_FALSE(m->Params().Items(i)->Modified) << m->Params().Items(i)->Name.toStdString();

    auto again = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "MARIO");
    EXPECT_EQ(ValueOf(*again, "VRO_Nota"), QStringLiteral("a & b < c è"));
    EXPECT_EQ(ValueOf(*again, "QZP_DateSeparator"), QStringLiteral("."));
    // Another user: his own VRO value, the shared QZ one.
    auto luigi = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "LUIGI");
    EXPECT_EQ(ValueOf(*luigi, "VRO_Nota"), QStringLiteral("-"));
    EXPECT_EQ(ValueOf(*luigi, "QZP_DateSeparator"), QStringLiteral("."));
}

TEST_F(QzCParamManagerTest, SavingWithoutTheUserRowFailsAndKeepsTheMarks)
{
    QzGlobalValues().SetValue(QStringLiteral("UserParamVer"), QStringLiteral("1.0.1"));
    auto m = Manager({QStringLiteral("VRO=")}, "MARIO");
    m->LoadParameters(&m->Params());  // the newest version not newer: 1.0.0
    EXPECT_EQ(ValueOf(*m, "VRO_Nota"), QStringLiteral("mia"));
    m->Params().Items(0)->SetValue(QStringLiteral("x"));
    EXPECT_EQ(ErrorOf([&] { m->SaveUserParameters(); }),
              QStringLiteral("USER versione 1.0.1 non presente nel database"));
    EXPECT_TRUE(m->Params().Items(0)->Modified);
    EXPECT_TRUE(m->Params().Items(1)->Modified);
}

// What a save stores: the user document as loaded, less the later user and application of an Id or code already
// seen, with the changed value in place and a new one at the end of its application. The same whether the save
// writes over the loaded text or, once the document was asked for, through its DOM.
TEST_F(QzCParamManagerTest, TheSavedDocumentHoldsTheLoadedOneWithTheChanges)
{
    for (const bool dom : {false, true}) {
        SCOPED_TRACE(dom ? "through the DOM" : "over the text");
        StoreUserDocument(QString::fromUtf8(kUsers));
        auto m = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "MARIO");
        if (dom)
            m->UserDocument();
        Change(*m, "VRO_Nota", QStringLiteral("nuova"));
        Change(*m, "Colore", QStringLiteral("rosso"));
        m->SaveUserParameters();
        EXPECT_EQ(StoredUserDocument(), QStringLiteral(R"(<?xml version="1.0" standalone="yes"?>
<UserMain>
  <User Id="U_7">
    <UserAppl Code="A_VRO">
      <UserParam Name="VRO_Nota">nuova</UserParam>
    </UserAppl>
  </User>
  <User Id="U_ADMIN_A_QZ">
    <UserAppl Code="A_QZ">
      <UserParam Name="QZP_DateSeparator">-</UserParam>
      <UserParam Name="Peso">2,5</UserParam>
      <UserParam Name="Ignoto">x</UserParam>
      <UserParam Name="Colore">rosso</UserParam>
    </UserAppl>
  </User>
</UserMain>
)"));
        // A second save of the same manager writes over what the first wrote.
        Change(*m, "VRO_Nota", QStringLiteral("terza"));
        m->SaveUserParameters();
        auto again = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "MARIO");
        EXPECT_EQ(ValueOf(*again, "VRO_Nota"), QStringLiteral("terza"));
        EXPECT_EQ(ValueOf(*again, "Colore"), QStringLiteral("rosso"));
    }
}

// A changed value the next load would not read as itself stops the save before anything is written: the stored
// document as it was, the manager's document too, every value still marked. One the document already holds is
// written back as it stands.
TEST_F(QzCParamManagerTest, AValueTheLoadWouldNotReadAsItselfStopsTheSave)
{
    const struct {
        const char* name;
        QString value;
        QString message;
    } cases[] = {
        {"Flag", QStringLiteral("sì"),
         QStringLiteral("Il valore \"sì\" del parametro \"Attivo\" (Flag) non è un numero intero: nessun valore è stato "
                        "salvato")},
        {"QZP_TransTry", QStringLiteral("tre"),
         QStringLiteral("Il valore \"tre\" del parametro \"Tentativi\" (QZP_TransTry) non è un numero intero: nessun "
                        "valore è stato salvato")},
        {"Peso", QStringLiteral("1.234.567"),
         QStringLiteral("Il valore \"1.234.567\" del parametro \"Peso\" (Peso) non è un numero: nessun valore è stato "
                        "salvato")},
        {"Inizio", QStringLiteral("0000-00-00"),
         QStringLiteral("Il valore \"0000-00-00\" del parametro \"Inizio\" (Inizio) non è una data e ora: nessun valore "
                        "è stato salvato")},
        {"QZP_DateSeparator", QStringLiteral("\x1b"),
         QStringLiteral("Il valore \"\x1b\" del parametro \"Separatore\" (QZP_DateSeparator) contiene caratteri che il "
                        "documento non può conservare: nessun valore è stato salvato")},
    };
    const QString stored = StoredUserDocument();
    for (const bool dom : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(dom ? "through the DOM: " : "over the text: ") + c.name);
            auto m = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "MARIO");
            if (dom)
                m->UserDocument();
            Change(*m, "VRO_Nota", QStringLiteral("nuova"));
            Change(*m, c.name, c.value);
            try {
                m->SaveUserParameters();
                ADD_FAILURE() << "saved";
            } catch (const EQzError& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
            EXPECT_EQ(StoredUserDocument(), stored);
            EXPECT_TRUE(ModifiedOf(*m, "VRO_Nota"));
            EXPECT_TRUE(ModifiedOf(*m, c.name));
            EXPECT_EQ(FindUserParam(m->UserDocument(), QStringLiteral("VRO_Nota"), QStringLiteral("U_7"),
                                    QStringLiteral("A_VRO"))
                          .Text(),
                      QStringLiteral("mia"));
        }
    }

    // Stored so by another program, a value is kept as it is when another one is saved.
    StoreUserDocument(QStringLiteral(R"(<UserMain><User Id="U_ADMIN_A_QZ"><UserAppl Code="A_QZ">
<UserParam Name="QZP_TransTry">tre</UserParam></UserAppl></User></UserMain>)"));
    auto m = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "MARIO");
    EXPECT_TRUE(ModifiedOf(*m, "QZP_TransTry"));
    Change(*m, "VRO_Nota", QStringLiteral("nuova"));
    m->SaveUserParameters();
    auto again = LoadedManager({QStringLiteral("QZ="), QStringLiteral("VRO=")}, "MARIO");
    EXPECT_EQ(ValueOf(*again, "QZP_TransTry"), QStringLiteral("tre"));
    EXPECT_EQ(ValueOf(*again, "VRO_Nota"), QStringLiteral("nuova"));
}

// A value of blanks is saved as itself and stays so when another user saves, whichever road each save takes.
TEST_F(QzCParamManagerTest, AValueOfBlanksSurvivesEverySave)
{
    for (const bool dom : {false, true}) {
        SCOPED_TRACE(dom ? "through the DOM" : "over the text");
        auto mario = LoadedManager({QStringLiteral("VRO=")}, "MARIO");
        Change(*mario, "VRO_Nota", QStringLiteral(" "));
        mario->SaveUserParameters();
        auto luigi = LoadedManager({QStringLiteral("VRO=")}, "LUIGI");
        if (dom)
            luigi->UserDocument();
        Change(*luigi, "VRO_Nota", QStringLiteral("mio"));
        luigi->SaveUserParameters();
        for (const auto& [user, value] : {std::pair{"MARIO", " "}, std::pair{"LUIGI", "mio"}}) {
            auto m = LoadedManager({QStringLiteral("VRO=")}, user);
            EXPECT_EQ(ValueOf(*m, "VRO_Nota"), QString::fromLatin1(value)) << user;
        }
        StoreUserDocument(QString::fromUtf8(kUsers));
    }
}

// A user document of many users is saved within a few times its size (its DOM alone would take some sixty): run by
// a program of its own under a limit on its address space, the save of 20,000 users (about 3 MB) is refused with its
// sentence when the limit leaves nothing more than the loaded document, the stored document as it was; with eight
// bytes for each of the document's and 16 MB for the database engine it is stored.
TEST_F(QzCParamManagerTest, ALargeUserDocumentIsSavedWithinAFewTimesItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow: no limit on the address "
                    "space (RLIMIT_AS) can be set under it. The normal build runs this case.";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow: no limit on the address "
                    "space (RLIMIT_AS) can be set under it. The normal build runs this case.";
#endif
#endif
    QProcess p;
    p.start(QStringLiteral(TERVALIS_PARAM_SAVE_PROGRAM), {QStringLiteral("20000"), QStringLiteral("8"), QStringLiteral("16")});
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              QStringLiteral("esito: Memoria insufficiente per salvare i parametri utente: il documento salvato è "
                             "rimasto com'era\ndocumento: invariato\n"
                             "esito: salvato\ndocumento: cambiato\n"
                             "valore: salvata sotto il limite\n"));
}

TEST_F(QzCParamManagerTest, AnApplicationDocumentThatIsNoXmlIsRefusedWithItsLine)
{
    Archive(7, "BAD", 1, 0, 0, 1, QStringLiteral("<Application Code=\"BAD\">\n<Parameters>\n</Application>"));
    auto m = Manager({QStringLiteral("QZ="), QStringLiteral("BAD=1.0.0")}, "");
    EXPECT_EQ(ErrorOf([&] { m->LoadParameters(&m->Params()); }),
              QStringLiteral("BAD versione 1.0.0: documento XML non valido (riga 3: Opening and ending tag mismatch.)"));
}

// A stored user document the save could not write is refused when loaded, with the warning of a damaged one; going
// on, a value saved then is stored and read back. A document that loads without the warning saves and reads back
// too.
TEST_F(QzCParamManagerTest, UserDocumentsLoadOnlyWhenTheyCanBeSaved)
{
    const QString warning = QStringLiteral("Il file di configurazione dei parametri utente e' danneggiato: tutte le "
                                           "impostazioni fatte verranno perse!");
    const auto check = [&](const ParamDocumentCase& c, bool refused) {
        SCOPED_TRACE(c.what);
        StoreUserDocument(c.text);
        TestSupport::MessageBoxRecorder boxes;
        boxes.Answer(1);  // OK: on with an empty document
        auto m = LoadedManager({QStringLiteral("VRO=")}, "MARIO");
        if (refused) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, warning);
            EXPECT_EQ(ValueOf(*m, "VRO_Nota"), QStringLiteral("-"));
        } else {
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_EQ(ValueOf(*m, "VRO_Nota"), QStringLiteral("letto"));
        }
        Change(*m, "VRO_Nota", QStringLiteral("salvato"));
        EXPECT_EQ(ErrorOf([&] { m->SaveUserParameters(); }), QString());
        EXPECT_FALSE(ModifiedOf(*m, "VRO_Nota"));
        auto again = LoadedManager({QStringLiteral("VRO=")}, "MARIO");
        EXPECT_EQ(boxes.Count(), refused ? 1 : 0);
        EXPECT_EQ(ValueOf(*again, "VRO_Nota"), QStringLiteral("salvato"));
    };
    for (const ParamDocumentCase& c : RefusedParamDocuments())
        check(c, true);
    for (const ParamDocumentCase& c : ReadParamDocuments())
        check(c, false);
    check({"20,000 levels deep", NestedParamDocument(20000), {}}, true);
}

TEST_F(QzCParamManagerTest, AnApplicationDocumentNestedTooDeepIsRefused)
{
    const int levels = 20000;
    Archive(7, "DEEP", 1, 0, 0, 1,
            QStringLiteral("<Application Code=\"DEEP\">\n<Categories>")
                + QStringLiteral("<Category Name=\"C\">").repeated(levels) + QStringLiteral("</Category>").repeated(levels)
                + QStringLiteral("</Categories></Application>"));
    auto m = Manager({QStringLiteral("QZ="), QStringLiteral("DEEP=")}, "");
    EXPECT_EQ(ErrorOf([&] { m->LoadParameters(&m->Params()); }),
              QStringLiteral("DEEP versione : documento XML non valido (riga 2: elementi annidati oltre 64 livelli)"));
    QDomDocument document;
    EXPECT_EQ(ErrorOf([&] { m->LoadArchiveXml(QStringLiteral("DEEP"), QString(), document); }),
              QStringLiteral("DEEP versione : documento XML non valido (riga 2: elementi annidati oltre 64 livelli)"));
}

// A user document with a document type declaration of any form the load takes: one user saves a value, and every
// user then loads his own values and the shared ones, with no warning of a damaged document.
TEST_F(QzCParamManagerTest, AUserDocumentWithADoctypeLoadsForEveryUserAfterASave)
{
    const QString users = QStringLiteral(
        "<UserMain>\n"
        "  <User Id=\"U_7\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"VRO_Nota\">di mario</UserParam></UserAppl></User>\n"
        "  <User Id=\"U_8\"><UserAppl Code=\"A_VRO\"><UserParam Name=\"VRO_Nota\">di &chi;</UserParam></UserAppl></User>\n"
        "  <User Id=\"U_ADMIN_A_QZ\"><UserAppl Code=\"A_QZ\"><UserParam Name=\"QZP_DateSeparator\">-</UserParam>"
        "</UserAppl></User>\n"
        "</UserMain>\n");
    const char* const doctypes[] = {
        "<!DOCTYPE s:1 [<!ENTITY chi \"luigi\">]>",
        "<!DOCTYPE x:.y [<!ENTITY chi \"luigi\">]>",
        "<!DOCTYPE a:b [<!ENTITY chi \"luigi\">]>",
        "<!DOCTYPE s:- [<!ENTITY chi \"luigi\">]>",
        "<!DOCTYPE UserMain [<!ENTITY chi \"luigi\">]>",
        "<!DOCTYPE UserMain SYSTEM \"utenti.dtd\" [<!ENTITY chi \"luigi\">]>",
        "<!DOCTYPE p:UserMain PUBLIC \"-//Tervalis//Utenti//IT\" \"utenti.dtd\" [<!ENTITY chi \"luigi\">]>",
    };
    const QStringList codes{QStringLiteral("QZ="), QStringLiteral("VRO=")};
    for (const char* doctype : doctypes) {
        SCOPED_TRACE(doctype);
        StoreUserDocument(QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n") + QString::fromLatin1(doctype)
                          + u'\n' + users);
        TestSupport::MessageBoxRecorder boxes;

        auto mario = Manager(codes, "MARIO");
        mario->LoadParameters(&mario->Params());
        EXPECT_EQ(ValueOf(*mario, "VRO_Nota"), QStringLiteral("di mario"));
        Change(*mario, "VRO_Nota", QStringLiteral("salvato"));
        EXPECT_EQ(ErrorOf([&] { mario->SaveUserParameters(); }), QString());

        const struct {
            const char* user;
            const char* nota;
        } readers[] = {{"MARIO", "salvato"}, {"LUIGI", "di luigi"}, {"ADMIN", "-"}};
        for (const auto& r : readers) {
            SCOPED_TRACE(r.user);
            auto m = Manager(codes, r.user);
            m->LoadParameters(&m->Params());
            EXPECT_EQ(ValueOf(*m, "VRO_Nota"), QString::fromLatin1(r.nota));
            EXPECT_EQ(ValueOf(*m, "QZP_DateSeparator"), QStringLiteral("-"));
        }
        EXPECT_EQ(boxes.Count(), 0);
    }
}

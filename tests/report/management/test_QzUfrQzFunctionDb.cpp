// The framework's database report functions on a fresh embedded database holding the tables they read, with
// WIN1252 text: signatures by kind, extra fields from both halves of their union, letterheads filled from the
// main site, and the owner group asked once per group.
#include "ManagementFixture.h"

#include "framework/QzCSQLConnection.h"
#include "framework/QzUDBUtil.h"
#include "platform/data/DBError.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/management/QzUfrQzFunction.h"
#include "tests/support/FirebirdDatabase.h"

namespace {

// SetUp appends these statements to the base schema, which has to supply the other two tables this
// fixture writes to, TDOW_DATAOWNER and TYXAR_XMLARCHIVIO. No table declares a foreign key, so the
// rows may be inserted in any order and may point at deleted records. Column widths matter to the
// tests: SignatureByKind relies on sQufCodice holding ten characters.
QStringList ReportTables()
{
    return {
        QStringLiteral("CREATE TABLE TQuaDett (iQuaDettId INTEGER NOT NULL PRIMARY KEY, sQuaDettLDesc VARCHAR(80), "
                       "sQuaDettSDesc VARCHAR(20))"),
        QStringLiteral("CREATE TABLE TQuf_QuaFirme (iQufId INTEGER NOT NULL PRIMARY KEY, iQuaDettId INTEGER, "
                       "sQufCodice VARCHAR(10))"),
        QStringLiteral("CREATE TABLE TFir_Firme (iFirId INTEGER NOT NULL PRIMARY KEY, iQufId INTEGER, "
                       "iDwgId INTEGER, sFirNome VARCHAR(60), dDelete TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TXDef_DefCA (iXDefId INTEGER NOT NULL PRIMARY KEY, sXDefSDesc VARCHAR(30), "
                       "dDelete TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TXRif_Riferimento (iXRifId INTEGER NOT NULL PRIMARY KEY, iXDefId INTEGER, "
                       "iXRifFKCA INTEGER, dDelete TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TXRifTvl (iXRifId INTEGER, iXTvlId INTEGER, dDelete TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TXTvl_ValoriTab (iXTvlId INTEGER NOT NULL PRIMARY KEY, "
                       "sXTvlDesc VARCHAR(60), dDelete TIMESTAMP)"),
        QStringLiteral("CREATE TABLE TXVca_ValoriCA (iXVcaId INTEGER NOT NULL PRIMARY KEY, iXRifId INTEGER, "
                       "sXVcaValore VARCHAR(60), dDelete TIMESTAMP)"),
        QStringLiteral("CREATE TABLE VSed_Sedi (iSedId INTEGER NOT NULL PRIMARY KEY, iDwgId INTEGER, "
                       "lDwgSedMain SMALLINT, DEND_DWGSED DATE, iComCapId INTEGER, sSedNomLDesc VARCHAR(80), "
                       "sSedNomSDesc VARCHAR(30), sSedIndIndirizzo VARCHAR(60), sSedTelTelefono VARCHAR(20), "
                       "sSedFaxNo VARCHAR(20), sSedEmlEmail VARCHAR(60), sSedMecCod VARCHAR(10), "
                       "sSedNomCodiceFisc VARCHAR(16))"),
        QStringLiteral("CREATE TABLE TComCap (iComCapId INTEGER NOT NULL PRIMARY KEY, iCapId INTEGER, "
                       "iSrpcId INTEGER)"),
        QStringLiteral("CREATE TABLE TCap (iCapId INTEGER NOT NULL PRIMARY KEY, sCapValue VARCHAR(5))"),
        QStringLiteral("CREATE TABLE TSrpc (iSrpcId INTEGER NOT NULL PRIMARY KEY, iComId INTEGER, iProId INTEGER)"),
        QStringLiteral("CREATE TABLE TCom_Comuni (iComId INTEGER NOT NULL PRIMARY KEY, sComDesc VARCHAR(40))"),
        QStringLiteral("CREATE TABLE TPro_Province (iProId INTEGER NOT NULL PRIMARY KEY, sProDesc VARCHAR(40), "
                       "sProSigla VARCHAR(2))"),
    };
}

// Owner 100 has groups 5 (main), 6 and 7; owner 200 has groups 9 (main) and 8. Group 30 has no main site.
const char* const kRows[] = {
    "INSERT INTO TDOW_DATAOWNER VALUES (5, NULL, 100, NULL, NULL, NULL)",
    "INSERT INTO TDOW_DATAOWNER VALUES (6, 61, 100, NULL, NULL, NULL)",
    "INSERT INTO TDOW_DATAOWNER VALUES (7, 71, 100, NULL, NULL, NULL)",
    "INSERT INTO TDOW_DATAOWNER VALUES (9, NULL, 200, NULL, NULL, NULL)",
    "INSERT INTO TDOW_DATAOWNER VALUES (8, 81, 200, NULL, NULL, NULL)",
    "INSERT INTO TDOW_DATAOWNER VALUES (30, NULL, 300, NULL, NULL, NULL)",
    "INSERT INTO TQuaDett VALUES (1, 'Dirigente Scolastico', 'D.S.')",
    "INSERT INTO TQuaDett VALUES (2, 'Direttore dei servizi generali e amministrativi', 'DSGA')",
    "INSERT INTO TQuf_QuaFirme VALUES (10, 1, 'DS')",
    "INSERT INTO TQuf_QuaFirme VALUES (11, 2, 'DSGA')",
    "INSERT INTO TFir_Firme VALUES (100, 10, 5, 'Niccolò Rossi', NULL)",
    "INSERT INTO TFir_Firme VALUES (101, 10, 5, 'Preside Uscente', '2020-08-31 00:00:00')",
    "INSERT INTO TFir_Firme VALUES (102, 10, 9, 'Lucia Ferrè', NULL)",
    "INSERT INTO TFir_Firme VALUES (103, 11, 5, 'Anna Bianchi', NULL)",
    // Extra fields: a value from a table (definition 1) and a free value (definition 2) on record 42.
    "INSERT INTO TXDef_DefCA VALUES (1, 'Indirizzo', NULL)",
    "INSERT INTO TXDef_DefCA VALUES (2, 'Note', NULL)",
    "INSERT INTO TXDef_DefCA VALUES (3, 'Vecchio', '2021-01-01 00:00:00')",
    "INSERT INTO TXRif_Riferimento VALUES (10, 1, 42, NULL)",
    "INSERT INTO TXRif_Riferimento VALUES (11, 2, 42, NULL)",
    "INSERT INTO TXRif_Riferimento VALUES (12, 1, 43, '2021-01-01 00:00:00')",
    "INSERT INTO TXRif_Riferimento VALUES (13, 3, 42, NULL)",
    "INSERT INTO TXRifTvl VALUES (10, 100, NULL)",
    "INSERT INTO TXRifTvl VALUES (12, 100, NULL)",
    "INSERT INTO TXRifTvl VALUES (13, 100, NULL)",
    "INSERT INTO TXTvl_ValoriTab VALUES (100, 'Liceo Scientifico', NULL)",
    "INSERT INTO TXVca_ValoriCA VALUES (1, 11, 'Città di Forlì', NULL)",
    "INSERT INTO TXVca_ValoriCA VALUES (2, 11, 'Cancellata', '2021-01-01 00:00:00')",
    // The main site of group 5, an ended main site and a second site of the same group.
    "INSERT INTO TCap VALUES (1, '47121')",
    "INSERT INTO TCom_Comuni VALUES (1, 'Forlì')",
    "INSERT INTO TPro_Province VALUES (1, 'Forlì-Cesena', 'FC')",
    "INSERT INTO TSrpc VALUES (1, 1, 1)",
    "INSERT INTO TComCap VALUES (1, 1, 1)",
    "INSERT INTO VSed_Sedi VALUES (1, 5, 1, NULL, 1, 'Istituto Tecnico \"G. Marconi\"', 'ITT Marconi', "
    "'Via Università, 7', '0543 123456', '0543 654321', 'segreteria@marconi.example', 'FOTF01000X', "
    "'80001230401')",
    "INSERT INTO VSed_Sedi VALUES (2, 5, 1, '2019-08-31', 1, 'Vecchia sede', 'VS', 'Via Vecchia', NULL, NULL, "
    "NULL, NULL, NULL)",
    "INSERT INTO VSed_Sedi VALUES (3, 5, 0, NULL, 1, 'Succursale', 'SU', 'Via Nuova', NULL, NULL, NULL, NULL, "
    "NULL)",
};

// Gives each test its own database, filled with kRows, and a current group of 6. Signatures and
// sites are stored under groups 5 and 9, the main groups of their owners, so a call made for group
// 6 finds its data only after going from the group to the main group of its owner.
class QzFunctionDbTest : public ManagementTest {
protected:
    void SetUp() override
    {
        ManagementTest::SetUp();
        db = std::make_unique<TestSupport::FirebirdDatabase>();
        connection = std::make_unique<TQzSQLConnection>();
        // Set before Create is handed the connection, so that opening it does not ask for a user
        // and password in an unattended run.
        connection->LoginPrompt = false;
        // The tables must exist before the loop below, since kRows fills tables from both lists.
        db->Create(*connection, TestSupport::DatabaseTestSchema() + ReportTables());
        // The rows hold accented letters in this source's UTF-8. Read as Latin-1, each of them
        // would become two characters and the comparisons with the expected texts would fail.
        for (const char* row : kRows)
            Exec(QString::fromUtf8(row));
        // Only the bare pointer is handed over and the fixture stays the owner, so the connection
        // has to outlive every report function a test calls.
        SetQzSQLConnection(connection.get());
        // Group 6 is not a main group. With 5 here, the step from a group to its owner's main
        // group would go untested.
        QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 6);
    }
    // Undoes SetUp in reverse order: the shared database helper is finalized while the connection
    // still exists, the connection goes before the database it is open on, and the base fixture
    // comes last.
    void TearDown() override
    {
        QzDBUtil::Finalize();
        connection.reset();
        db.reset();
        ManagementTest::TearDown();
    }
    // Runs the statement as it stands, without parameters, so a caller must double the quotes
    // inside its own values, as Archive does. Tests also use it to change rows between two calls
    // and see whether the second call reads again.
    void Exec(const QString& sql) { connection->ExecuteDirect(sql); }
    // Stores one version of a document in the archive, with major, minor and release as its
    // version number. The same code may be stored several times under different ids and versions.
    void Archive(int id, const QString& code, int major, int minor, int release, const QString& text)
    {
        QString quoted = text;
        // A single quote would end the SQL literal early, so each one is doubled: l'anno is sent
        // as l''anno and stored as l'anno.
        quoted.replace(u'\'', QStringLiteral("''"));
        // The text is filled in by the last arg call. Put in earlier, a sequence such as %3 inside
        // it would be taken for a marker and replaced by a later call.
        Exec(QStringLiteral("INSERT INTO TYXAR_XMLARCHIVIO (IYXARID, SYXARCODICE, IYXARMAJOR, IYXARMINOR, "
                            "IYXARRELEASE, IYXLSID, BYXARXMLFILE) VALUES (%1, '%2', %3, %4, %5, NULL, '%6')")
                 .arg(id).arg(code).arg(major).arg(minor).arg(release).arg(quoted));
    }

    // Declared before the connection because members are destroyed in reverse order: even without
    // TearDown, the connection would go first.
    std::unique_ptr<TestSupport::FirebirdDatabase> db;
    std::unique_ptr<TQzSQLConnection> connection;
};

// For group 6 the search runs under main group 5. The code ds matches signature type 10, which
// leads to holder 100 for the name and to TQuaDett row 1 for the title and its short form. Holder
// 102 has the same type but belongs to group 9, so it must not appear here.
TEST_F(QzFunctionDbTest, SignatureByKind)
{
    struct Case {
        const char* call;
        const char* result;
    };
    // The quoted code in the eighth case is d' OR 1=1, nine characters long. It fits the ten of
    // sQufCodice, so it is compared like any other code, matches nothing and gives an empty text.
    // The last case passes SQL as the kind, which is handled as one more unknown kind and gives
    // the name.
    const Case cases[] = {
        {"QZFIRMA('ds', 'Nome')", "Niccolò Rossi"},  // the code in any case; the deleted holder is left out
        {"QZFIRMA('DS', 'Qualifica')", "Dirigente Scolastico"},
        {"QZFIRMA('Ds', 'sigla')", "D.S."},
        {"QZFIRMA('ds', 'Firma')", "Niccolò Rossi"},  // any other kind is the name
        {"QZFIRMA('ds', '')", "Niccolò Rossi"},
        {"QZFIRMA('dsga', 'QUALIFICA')", "Direttore dei servizi generali e amministrativi"},
        {"QZFIRMA('xx', 'Nome')", ""},
        {"QZFIRMA('d'' OR 1=1', 'Nome')", ""},   // a value is only ever a parameter
        {"QZFIRMA('ds', 'sFirNome FROM TFir_Firme --')", "Niccolò Rossi"},
    };
    for (const Case& c : cases) {
        // Adds the expression to any failure message, since all cases share the same assertion
        // line.
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Text(QString::fromUtf8(c.call)), QString::fromUtf8(c.result));
    }
    // A code longer than the column is refused by the database while it compares the rows: its error reaches the
    // caller, never an empty signature in its place.
    try {
        // With its doubled quotes resolved the code is ds' OR '1'='1, thirteen characters against
        // a column of ten, which is what makes the database raise the error.
        Text(QStringLiteral("QZFIRMA('ds'' OR ''1''=''1', 'Nome')"));
        // Reached only when the call above returns normally, so a swallowed error fails the test
        // too.
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("string right truncation"))) << e.Message().toStdString();
    }
}

// Checks the pair kept in QzRptAggregateInfo: the last group asked for and the main group found
// for it. The pair is reused while the current group stays the same, and the owner's row is
// changed underneath to tell a remembered answer from a new one.
TEST_F(QzFunctionDbTest, OwnerGroupAskedOncePerGroup)
{
    EXPECT_EQ(Text(QStringLiteral("QZFIRMA('ds', 'Nome')")), QStringLiteral("Niccolò Rossi"));
    EXPECT_EQ(QzRptAggregateInfo()->LastGroupId, 6);
    EXPECT_EQ(QzRptAggregateInfo()->LastOwnerGroupId, 5);
    // Group 6 moves under owner 200: the remembered answer still holds for the same group.
    Exec(QStringLiteral("UPDATE TDOW_DATAOWNER SET IDOWID_P = 200 WHERE IDWGID = 6"));
    EXPECT_EQ(Text(QStringLiteral("QZFIRMA('ds', 'Nome')")), QStringLiteral("Niccolò Rossi"));
    EXPECT_EQ(QzRptAggregateInfo()->LastOwnerGroupId, 5);
    // Another group asks again, and so does the first one after it.
    QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 8);
    // Group 8 belongs to owner 200, whose main group is 9, so the signature now comes from holder
    // 102.
    EXPECT_EQ(Text(QStringLiteral("QZFIRMA('ds', 'Nome')")), QStringLiteral("Lucia Ferrè"));
    EXPECT_EQ(QzRptAggregateInfo()->LastGroupId, 8);
    EXPECT_EQ(QzRptAggregateInfo()->LastOwnerGroupId, 9);
    QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 6);
    // Just one pair is remembered, and group 8 has replaced group 6 in it. Group 6 is therefore
    // looked up again, and this time the move to owner 200 shows: the main group is 9 instead of
    // 5.
    EXPECT_EQ(Text(QStringLiteral("QZFIRMA('ds', 'Nome')")), QStringLiteral("Lucia Ferrè"));
    EXPECT_EQ(QzRptAggregateInfo()->LastOwnerGroupId, 9);
}

// Within a build a signature and a letterhead are read once per code and group; the build's end forgets them, and
// outside a build every call reads.
TEST_F(QzFunctionDbTest, SignatureAndLetterheadReadOncePerBuild)
{
    // The template has a single placeholder, the town, so one update of TCom_Comuni is enough to
    // tell a remembered letterhead from one read again.
    Archive(1, QStringLiteral("QZ_IRTF7"), 1, 0, 0, QStringLiteral("{\\rtf1 [sComDesc]}"));
    TfrFunctionLibrary* library = frFindFunctionLibrary(QStringLiteral("TfrQzFunctionLibrary"));
    // Stops the test here, because the pointer is used directly below.
    ASSERT_NE(library, nullptr);
    const QString signature = QStringLiteral("QZFIRMA('ds', 'Nome')");
    const QString letterhead = QStringLiteral("QZINTESTAZIONE(7)");

    // The test marks the start and end of a build itself, with no report being built, so the calls
    // in between are the only ones that can fill what the library remembers.
    library->BuildStarted();
    EXPECT_EQ(Text(signature), QStringLiteral("Niccolò Rossi"));
    EXPECT_EQ(Text(letterhead), QStringLiteral("{\\rtf1 Forlì}"));
    Exec(QStringLiteral("UPDATE TFir_Firme SET sFirNome = 'Marta Neri' WHERE iFirId = 100"));
    Exec(QStringLiteral("UPDATE TCom_Comuni SET sComDesc = 'Cesena' WHERE iComId = 1"));
    // Code and kind are written in a different case from the first call and still give the old
    // name, so case does not make a separate entry.
    EXPECT_EQ(Text(QStringLiteral("QZFIRMA('DS', 'nome')")), QStringLiteral("Niccolò Rossi"));
    EXPECT_EQ(Text(letterhead), QStringLiteral("{\\rtf1 Forlì}"));
    // Another kind or code is read; so is the same code for a group of another owner.
    EXPECT_EQ(Text(QStringLiteral("QZFIRMA('ds', 'Sigla')")), QStringLiteral("D.S."));
    QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 8);
    EXPECT_EQ(Text(signature), QStringLiteral("Lucia Ferrè"));
    // Back to group 6 before the build ends, so that the reads below concern the same signature
    // and letterhead as the first ones.
    QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 6);
    library->BuildEnded();

    EXPECT_EQ(Text(signature), QStringLiteral("Marta Neri"));
    EXPECT_EQ(Text(letterhead), QStringLiteral("{\\rtf1 Cesena}"));
    Exec(QStringLiteral("UPDATE TFir_Firme SET sFirNome = 'Paolo Verdi' WHERE iFirId = 100"));
    // The second update shows that the read just after the build's end was not remembered either.
    // Without it, a value kept from that read would go unnoticed.
    EXPECT_EQ(Text(signature), QStringLiteral("Paolo Verdi"));
}

// The first case goes from definition 1 to reference 10 on record 42, then through TXRifTvl to
// value 100. The second goes from definition 2 to reference 11, whose text is in TXVca_ValoriCA; a
// deleted second text on that reference must be left out.
TEST_F(QzFunctionDbTest, ExtraFieldFromEitherHalfOfTheUnion)
{
    struct Case {
        const char* call;
        const char* result;
    };
    // The deleted cases still have live links to value 100: reference 12 for record 43 and
    // reference 13 for the old definition. If a dDelete test were dropped from the query, they
    // would return that value instead of an empty text. The sum 40 + 2 shows that the record
    // number may be an expression.
    const Case cases[] = {
        {"QZCAMPOAGGIUNTIVO('indirizzo', 42)", "Liceo Scientifico"},  // a value from the table of values
        {"QZCAMPOAGGIUNTIVO('NOTE', 40 + 2)", "Città di Forlì"},      // a free value
        {"QZCAMPOAGGIUNTIVO('Indirizzo', 43)", ""},                   // deleted reference
        {"QZCAMPOAGGIUNTIVO('Vecchio', 42)", ""},                     // deleted definition
        {"QZCAMPOAGGIUNTIVO('Nessuno', 42)", ""},
        {"QZCAMPOAGGIUNTIVO('Note', 7)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Text(QString::fromUtf8(c.call)), QString::fromUtf8(c.result));
    }
}

// Group 6 leads to main group 5, which has three sites. Site 1 is the one expected: site 2 is
// marked main but has an end date, and site 3 is not main. The postcode, town and province are
// reached from the site through TComCap and TSrpc.
TEST_F(QzFunctionDbTest, LetterheadFilledFromTheMainSite)
{
    // Covers the edges of the replacement: a name in capitals, the same name twice, a placeholder
    // inside a second pair of brackets, a name that is no column and a bracket left open.
    const QString template100 = QStringLiteral(
        "{\\rtf1\\ansi {\\b [sSedNomLDesc]}\\par\n"
        "[SSEDINDINDIRIZZO] - [sCapValue] [sComDesc] ([sProSigla]) [sProDesc]\\par\n"
        "Tel. [sSedTelTelefono] Fax [sSedFaxNo] [sSedEmlEmail] [sSedEmlEmail]\\par\n"
        "[sSedNomSDesc] [sSedMecCod] [sSedNomCodiceFisc] [[sComDesc]] [sIgnoto] [sComDesc\n"
        "}");
    // Three versions are stored under the same code, and the expected text is the one of 1.0.0:
    // neither the later release nor the higher major number may take its place. The argument 7
    // selects the code ending in 7.
    Archive(1, QStringLiteral("QZ_IRTF7"), 1, 0, 0, template100);
    Archive(2, QStringLiteral("QZ_IRTF7"), 1, 0, 1, QStringLiteral("versione 1.0.1 [sComDesc]"));
    Archive(3, QStringLiteral("QZ_IRTF7"), 2, 0, 0, QStringLiteral("versione 2.0.0 [sComDesc]"));
    Archive(4, QStringLiteral("QZ_IRTF9"), 1, 0, 0, QStringLiteral("{\\rtf1 [sComDesc]|[sSedNomLDesc]}"));

    // Line ends stored as \n come back as \r\n. In the double brackets only the inner pair is
    // consumed, leaving the outer one around the town, while the unknown name and the unclosed
    // bracket stay as written.
    const QString expected = QStringLiteral(
        "{\\rtf1\\ansi {\\b Istituto Tecnico \"G. Marconi\"}\\par\r\n"
        "Via Università, 7 - 47121 Forlì (FC) Forlì-Cesena\\par\r\n"
        "Tel. 0543 123456 Fax 0543 654321 segreteria@marconi.example segreteria@marconi.example\\par\r\n"
        "ITT Marconi FOTF01000X 80001230401 [Forlì] [sIgnoto] [sComDesc\r\n"
        "}");
    EXPECT_EQ(Text(QStringLiteral("QZINTESTAZIONE(7)")), expected);
    EXPECT_EQ(Text(QStringLiteral("QZINTESTAZIONE(3 + 4)")), expected);
    EXPECT_EQ(Text(QStringLiteral("QZINTESTAZIONE(8)")), QString());  // no such document

    // A group whose owner has no main site: every placeholder of a column becomes empty.
    QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 30);
    // Group 30 has no row in VSed_Sedi, so both known columns are emptied and just the separator
    // between them remains. The document itself is still returned, unlike for number 8 above,
    // where there is none.
    EXPECT_EQ(Text(QStringLiteral("QZINTESTAZIONE(9)")), QStringLiteral("{\\rtf1 |}"));
}

}  // namespace

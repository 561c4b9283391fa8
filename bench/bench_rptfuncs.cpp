// The framework's report functions as a report calls them once per record, through the engine's parser and
// function dispatch: 10,000 numbers in words with two places, and 1,000 signatures and 100 letterheads on the
// embedded test database (the owner group remembered after the first call), outside a build and inside one.
// Target: inside a build a signature or a letterhead costs at most 20 us a call after the first (us_per_call).
#include "framework/QzCSQLConnection.h"
#include "framework/QzUConfig.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"
#include "report/management/QzUReportManagement.h"
#include "tests/support/FirebirdDatabase.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the report functions by evaluating expression text with frParser, as a template would.
// Data() builds one fixture on first use: it fills the tables, hands its connection to the
// framework, sets the current owner and binds the parser to its report. Every benchmark shares
// that state and then only evaluates strings. The plain ones call outside a build, while
// CallsInBuild puts 1,000 calls between BuildStarted and BuildEnded. The engine and report
// management must both be started before the first call, and main sees to that.
struct Fixture {
    TestSupport::FirebirdDatabase db;
    // Declared after db, so it is destroyed before the database it is connected to.
    TQzSQLConnection connection;
    TfrReport report;
    // What the name V yields in an expression. Changing it between calls varies the number while
    // the expression text stays the same.
    double value = 0;
    Fixture()
    {
        // An unattended run has nobody to answer a login dialog.
        connection.LoginPrompt = false;
        QStringList schema = TestSupport::DatabaseTestSchema();
        // Only the tables of signatures and letterheads are added here. TDOW_DATAOWNER and
        // TYXAR_XMLARCHIVIO, which the rows below also fill, have to come from the helper's
        // schema.
        schema << QStringLiteral("CREATE TABLE TQuaDett (iQuaDettId INTEGER NOT NULL PRIMARY KEY, "
                                 "sQuaDettLDesc VARCHAR(80), sQuaDettSDesc VARCHAR(20))")
               << QStringLiteral("CREATE TABLE TQuf_QuaFirme (iQufId INTEGER NOT NULL PRIMARY KEY, "
                                 "iQuaDettId INTEGER, sQufCodice VARCHAR(10))")
               << QStringLiteral("CREATE TABLE TFir_Firme (iFirId INTEGER NOT NULL PRIMARY KEY, iQufId INTEGER, "
                                 "iDwgId INTEGER, sFirNome VARCHAR(60), dDelete TIMESTAMP)")
               << QStringLiteral("CREATE TABLE VSed_Sedi (iSedId INTEGER NOT NULL PRIMARY KEY, iDwgId INTEGER, "
                                 "lDwgSedMain SMALLINT, DEND_DWGSED DATE, iComCapId INTEGER, sSedNomLDesc "
                                 "VARCHAR(80), sSedNomSDesc VARCHAR(30), sSedIndIndirizzo VARCHAR(60), "
                                 "sSedTelTelefono VARCHAR(20), sSedFaxNo VARCHAR(20), sSedEmlEmail VARCHAR(60), "
                                 "sSedMecCod VARCHAR(10), sSedNomCodiceFisc VARCHAR(16))")
               << QStringLiteral("CREATE TABLE TComCap (iComCapId INTEGER NOT NULL PRIMARY KEY, iCapId INTEGER, "
                                 "iSrpcId INTEGER)")
               << QStringLiteral("CREATE TABLE TCap (iCapId INTEGER NOT NULL PRIMARY KEY, sCapValue VARCHAR(5))")
               << QStringLiteral("CREATE TABLE TSrpc (iSrpcId INTEGER NOT NULL PRIMARY KEY, iComId INTEGER, "
                                 "iProId INTEGER)")
               << QStringLiteral("CREATE TABLE TCom_Comuni (iComId INTEGER NOT NULL PRIMARY KEY, "
                                 "sComDesc VARCHAR(40))")
               << QStringLiteral("CREATE TABLE TPro_Province (iProId INTEGER NOT NULL PRIMARY KEY, "
                                 "sProDesc VARCHAR(40), sProSigla VARCHAR(2))");
        db.Create(connection, schema);
        // The rows form two chains. Signature 100 leads through iQufId 10 (code DS) to iQuaDettId
        // 1. Seat 1 leads through iComCapId 1 to the postcode 47121 and, by way of TSrpc, to Forlì
        // and FC. Both carry iDwgId 5 although the current owner set below is 6; owners 5 and 6
        // share the value 100, so finding anything for 6 means reaching a row of the other owner.
        // Breaking one link makes the benchmarks report an error instead of a time.
        const char* const rows[] = {
            "INSERT INTO TDOW_DATAOWNER VALUES (5, NULL, 100, NULL, NULL, NULL)",
            "INSERT INTO TDOW_DATAOWNER VALUES (6, 61, 100, NULL, NULL, NULL)",
            "INSERT INTO TQuaDett VALUES (1, 'Dirigente Scolastico', 'D.S.')",
            "INSERT INTO TQuf_QuaFirme VALUES (10, 1, 'DS')",
            "INSERT INTO TFir_Firme VALUES (100, 10, 5, 'Niccolò Rossi', NULL)",
            "INSERT INTO TCap VALUES (1, '47121')",
            "INSERT INTO TCom_Comuni VALUES (1, 'Forlì')",
            "INSERT INTO TPro_Province VALUES (1, 'Forlì-Cesena', 'FC')",
            "INSERT INTO TSrpc VALUES (1, 1, 1)",
            "INSERT INTO TComCap VALUES (1, 1, 1)",
            "INSERT INTO VSed_Sedi VALUES (1, 5, 1, NULL, 1, 'Istituto Tecnico G. Marconi', 'ITT Marconi', "
            "'Via Roma, 7', '0543 123456', '0543 654321', 'segreteria@marconi.example', 'FOTF01000X', "
            "'80001230401')",
            "INSERT INTO TYXAR_XMLARCHIVIO VALUES (1, 'QZ_IRTF7', 1, 0, 0, NULL, '{\\rtf1\\ansi {\\b "
            "[sSedNomLDesc]}\\par\r\n[sSedIndIndirizzo] - [sCapValue] [sComDesc] ([sProSigla])\\par\r\nTel. "
            "[sSedTelTelefono] Fax [sSedFaxNo] [sSedEmlEmail]\\par\r\n[sSedMecCod] [sSedNomCodiceFisc]}')",
        };
        // The literals hold accented letters, so they are decoded as UTF-8; read as Latin-1, Forlì
        // would be stored garbled and the letterhead check would fail.
        for (const char* row : rows)
            connection.ExecuteDirect(QString::fromUtf8(row));
        // The functions receive no connection as an argument, so this must be set before the first
        // signature or letterhead is evaluated.
        SetQzSQLConnection(&connection);
        QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 6);
        // Ties the parser to this report, which is how the name V gets to the handler below.
        report.BindParser();
        // Names other than V leave v as it came. The handler captures this, so the fixture must
        // stay at one address, as the static in Data() does.
        report.OnGetValue = [this](const QString& name, QVariant& v) {
            if (name == QLatin1String("V"))
                v = value;
        };
    }
};

Fixture& Data()
{
    // A local static is built at the first call, when main has already created the application and
    // started the engine; a global object would be built before main. Callers fetch it ahead of
    // their timing loop, so the database set-up is not measured.
    static Fixture fixture;
    return fixture;
}

void BM_NumToLettere(benchmark::State& state)
{
    Fixture& f = Data();
    const QString expression = QStringLiteral("QZNUMTOLETTERE(V, 2)");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // Runs from 0 through 1234.567 to 12344435.433, so the length of the words varies, and
            // the third decimal goes beyond the two places asked for.
            f.value = i * 1234.567;
            benchmark::DoNotOptimize(frParser->EvaluateExpression(expression));
        }
    }
    // Items are calls, not iterations: 3 iterations count as 30,000.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_NumToLettere)->Unit(benchmark::kMillisecond);

void BM_Firma(benchmark::State& state)
{
    // Called for its effect: without it there would be no connection, no rows and no bound parser.
    Fixture& f = Data();
    const QString expression = QStringLiteral("QZFIRMA('ds', 'Nome')");
    for (auto _ : state) {
        // An empty answer counts as an error, so a lookup that finds nothing cannot pass for a
        // fast one. The code is stored as DS and asked for as ds, so the match must not depend on
        // case.
        for (int i = 0; i < 1000; ++i)
            if (frParser->EvaluateExpression(expression).toString().isEmpty())
                state.SkipWithError("no signature");
    }
    (void)f;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Firma)->Unit(benchmark::kMillisecond);

void BM_Intestazione(benchmark::State& state)
{
    Fixture& f = Data();
    const QString expression = QStringLiteral("QZINTESTAZIONE(7)");
    for (auto _ : state) {
        // Forlì enters the text only through the field sComDesc, at the far end of the chain of
        // tables, so its presence shows that the template was filled. With 100 calls an iteration
        // against 1,000 signatures, compare items per second rather than iteration times.
        for (int i = 0; i < 100; ++i)
            if (!frParser->EvaluateExpression(expression).toString().contains(QStringLiteral("Forlì")))
                state.SkipWithError("letterhead not filled");
    }
    (void)f;
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Intestazione)->Unit(benchmark::kMillisecond);

// The same calls inside a report build, as a template with a signature or a letterhead on every record makes them:
// each iteration is one build of 1,000 records (the first call reads, the others find what it read).
void CallsInBuild(benchmark::State& state, const QString& expression, const QString& expected)
{
    Data();
    // Looked up once, outside the timing. The library must already be registered under this name,
    // since the pointer is used at once.
    TfrFunctionLibrary* library = frFindFunctionLibrary(QStringLiteral("TfrQzFunctionLibrary"));
    for (auto _ : state) {
        // Start and end are paired within the iteration, so each one pays for its own first read.
        // That cost is spread over the 1,000 calls: a read of 5 ms would add 5 us to the figure
        // per call.
        library->BuildStarted();
        for (int i = 0; i < 1000; ++i)
            if (!frParser->EvaluateExpression(expression).toString().contains(expected))
                state.SkipWithError("wrong value");
        library->BuildEnded();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // The rate is calls per second, and kInvert turns it into seconds per call. For example, 10
    // iterations in 0.2 s are 10,000 calls, or 50,000 a second, and the inverse is 0.00002 s,
    // which is 20 us.
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_FirmaInBuild(benchmark::State& state)
{
    CallsInBuild(state, QStringLiteral("QZFIRMA('ds', 'Nome')"), QStringLiteral("Rossi"));
}
BENCHMARK(BM_FirmaInBuild)->Unit(benchmark::kMillisecond);
void BM_IntestazioneInBuild(benchmark::State& state)
{
    CallsInBuild(state, QStringLiteral("QZINTESTAZIONE(7)"), QStringLiteral("Forlì"));
}
BENCHMARK(BM_IntestazioneInBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object, which picks its platform plugin when constructed.
    // Here it replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    frEngineStart();
    QzReportManagementStart();
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows, so whatever is left is a mistyped option and ends
    // the run before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stopped in the reverse order of starting, so the engine is still there while report
    // management shuts down.
    QzReportManagementStop();
    frEngineStop();
    return 0;
}

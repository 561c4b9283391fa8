// The filter's condition on a real over 200,000 rows of the embedded database, on an indexed DOUBLE PRECISION and
// an indexed NUMERIC(18,4) column: the query selecting the few rows the condition names, with the condition the
// frame builds knowing the query (a comparison in the column's type, which the index serves) and not knowing it
// (decided row by row by the column's arithmetic, a scan of the whole table). Target: the first within a few
// milliseconds, whatever the size of the table.
#include "bench/BenchSmoke.h"
#include "framework/QzRFiltro.h"
#include "framework/QzUConfig.h"
#include "platform/Registry.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "platform/data/Params.h"
#include "tests/support/FirebirdDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kRows = BenchSmoke::Size(200000, 2000);

const char* const kStructure = R"(<Struttura GUID="{BENCH-FILTRO}">
  <Campi>
    <Campo Code="D" Field="T.FPESO" Type="real" Caption="Peso"/>
    <Campo Code="N" Field="T.NIMPORTO" Type="real" Caption="Importo"/>
  </Campi>
</Struttura>)";

struct Fixture {
    QTemporaryDir registry;
    QTemporaryDir main;
    TestSupport::FirebirdDatabase db;
    TSQLConnection connection;
    std::unique_ptr<TfrQzFiltro> frame;
    Fixture()
    {
        // The frame's images come from the image library of the main folder the registry names.
        RegistryStore::SetFolder(registry.path());
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true);
        reg.WriteString(QStringLiteral("MainDir"), main.path());
        QDir().mkpath(main.path() + QStringLiteral("/LIB"));
        QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), main.path() + QStringLiteral("/LIB/QzLCommon.dll"));
        db.Create(connection, {
            QStringLiteral("CREATE TABLE TBENCH (IID INTEGER NOT NULL PRIMARY KEY, FPESO DOUBLE PRECISION, "
                           "NIMPORTO NUMERIC(18,4))"),
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO TBENCH VALUES (:I, :I * 0.5, :I / 7.0); I = I + 1; END END").arg(kRows),
            QStringLiteral("CREATE INDEX TBENCH_FPESO ON TBENCH (FPESO)"),
            QStringLiteral("CREATE INDEX TBENCH_NIMPORTO ON TBENCH (NIMPORTO)"),
        });
        frame = std::make_unique<TfrQzFiltro>();
        frame->SetStructureXML(QString::fromUtf8(kStructure));
    }
    ~Fixture()
    {
        frame.reset();
        RegistryStore::SetFolder(QString());
    }
};

// Made by the first benchmark, gone before the application (the frame is a widget).
std::unique_ptr<Fixture> g_fixture;

Fixture& Data()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

const QString kQuery = QStringLiteral("SELECT T.IID FROM TBENCH T WHERE /*ONLY QZRPTFILTER*/");

// The rows of the query with the frame's condition `code` between `low` and `high` (both exclusive).
void RunFilter(benchmark::State& state, const char* code, const char* low, const char* high, bool described)
{
    Fixture& f = Data();
    QByteArray saved = QStringLiteral("<SavedFilter GUID=\"{BENCH-FILTRO}\"><Condition Operator=\"AND\">"
                                      "<Item StructItemId=\"%1\" Operator=\"%2\" Value=\"%3\"/>"
                                      "<Item StructItemId=\"%1\" Operator=\"%4\" Value=\"%5\"/>"
                                      "</Condition></SavedFilter>")
                           .arg(QLatin1String(code))
                           .arg(xopGreater)
                           .arg(QLatin1String(low))
                           .arg(xopLess)
                           .arg(QLatin1String(high))
                           .toUtf8();
    QBuffer buffer(&saved);
    buffer.open(QIODevice::ReadOnly);
    f.frame->LoadFromStream(buffer);
    f.frame->SetFilteredQuery(described ? &f.connection : nullptr, kQuery);
    TQzFilterParams params;
    const QString condition = f.frame->GetFilterRunSQL(params);
    qint64 rows = 0;
    for (auto _ : state) {
        TSQLQuery q;
        q.SetSQLConnection(&f.connection);
        q.SetSQL(QString(kQuery).replace(QLatin1String("/*ONLY QZRPTFILTER*/"), condition));
        for (const TQzFilterParam& p : params) {
            TParam& target = q.Params().ParamByName(p.Name);
            target.DataType = p.DataType;
            target.Value = p.Value;
        }
        q.Open();
        rows = q.RecordCount();
        q.Close();
    }
    if (rows == 0)
        state.SkipWithError("no rows selected");
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_Double_ColumnTypeKnown(benchmark::State& state) { RunFilter(state, "D", "500", "550.5", true); }
BENCHMARK(BM_Double_ColumnTypeKnown)->Unit(benchmark::kMillisecond);

void BM_Double_ColumnTypeUnknown(benchmark::State& state) { RunFilter(state, "D", "500", "550.5", false); }
BENCHMARK(BM_Double_ColumnTypeUnknown)->Unit(benchmark::kMillisecond);

void BM_Numeric_ColumnTypeKnown(benchmark::State& state) { RunFilter(state, "N", "100", "114.28571", true); }
BENCHMARK(BM_Numeric_ColumnTypeKnown)->Unit(benchmark::kMillisecond);

void BM_Numeric_ColumnTypeUnknown(benchmark::State& state) { RunFilter(state, "N", "100", "114.28571", false); }
BENCHMARK(BM_Numeric_ColumnTypeUnknown)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}

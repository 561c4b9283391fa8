// A client data set opened over a 100,000-row query on the embedded database, beside its floor: a forward-only
// QSqlQuery reading every value of the same rows. Target: the open within 2x of the floor. The database is made
// by the test helper in a temporary folder and filled inside the engine.
#include "bench/BenchSmoke.h"
#include "platform/data/Field.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/sql/SQLConnection.h"
#include "tests/support/FirebirdDatabase.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Compares opening a client data set with reading the same rows through a plain forward-only
// query. Data() creates and fills the table at the first call, and all benchmarks share that
// connection and the same SELECT, so they differ only in how the rows are read. The floor fetches
// every value, the second benchmark stops after the open, and the third also walks the records.
// The first two compare the row count with kRows, so a short read is reported as an error.
const int kRows = BenchSmoke::Size(100000, 1000);
const QString kSelect = QStringLiteral("SELECT * FROM TBENCH");

struct Fixture {
    TestSupport::FirebirdDatabase db;
    TSQLConnection connection;
    Fixture()
    {
        // The table comes first, then one block that fills it inside the engine, without a round
        // trip per row. Row 7, for example, gets class 7, the name Alunno 7, weight 3.5, the date
        // 2023-09-18 and false; the dates start over every 300 rows.
        db.Create(connection, {
            QStringLiteral("CREATE TABLE TBENCH (IID INTEGER NOT NULL PRIMARY KEY, ICLSID INTEGER, "
                           "SNOME VARCHAR(40), SDESC VARCHAR(100), NIMPORTO NUMERIC(18,4), FPESO DOUBLE PRECISION, "
                           "DDATA DATE, TSREG TIMESTAMP, BATTIVO BOOLEAN)"),
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO TBENCH VALUES (:I, MOD(:I, 50), 'Alunno ' || :I, 'Più che sufficiente', "
                           ":I / 7.0, :I * 0.5, DATEADD(MOD(:I, 300) DAY TO DATE '2023-09-11'), "
                           "DATEADD(:I SECOND TO TIMESTAMP '2023-09-11 08:00:00'), MOD(:I, 2) = 0); "
                           "I = I + 1; END END").arg(kRows),
        });
    }
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_Floor_ForwardOnlyQSqlQuery(benchmark::State& state)
{
    Fixture& f = Data();
    QSqlDatabase db = f.connection.Database();
    for (auto _ : state) {
        QSqlQuery q(db);
        // Must be set before exec: it tells the driver that rows are read once and in order, so it
        // need not keep them for going back.
        q.setForwardOnly(true);
        q.exec(kSelect);
        const int columns = q.record().count();
        qint64 rows = 0;
        while (q.next()) {
            // Every value is fetched, since stepping through the rows alone would leave out the
            // conversion to QVariant and set the floor too low.
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("wrong row count");
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_Floor_ForwardOnlyQSqlQuery)->Unit(benchmark::kMillisecond);

void BM_OpenClientDataSet(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        // Made anew in each iteration, so no open profits from fields or rows left by an earlier
        // one. Its construction is part of the measured time.
        TSQLClientDataSet ds;
        ds.SetDBConnection(&f.connection);
        ds.SetCommandText(kSelect);
        ds.Open();
        if (ds.RecordCount() != kRows)
            state.SkipWithError("wrong row count");
        // Releasing the rows is kept out of the figure by closing with the clock stopped. The
        // destructor runs after timing resumes, but on a data set already closed.
        state.PauseTiming();
        ds.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_OpenClientDataSet)->Unit(benchmark::kMillisecond);

// Opening and walking every record through its fields, as a report or grid would.
void BM_OpenClientDataSetAndReadAll(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state) {
        TSQLClientDataSet ds;
        ds.SetDBConnection(&f.connection);
        ds.SetCommandText(kSelect);
        ds.Open();
        const int columns = ds.FieldCount();
        // Field(c) reads from the current record, so the records form the outer loop and the
        // columns the inner one.
        for (ds.First(); !ds.Eof(); ds.Next())
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(ds.Field(c)->AsVariant());
        state.PauseTiming();
        ds.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenClientDataSetAndReadAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Ends the run on a mistyped option, before the table is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

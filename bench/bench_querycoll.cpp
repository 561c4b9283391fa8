// 1,000 updates through a query collection with its controls disabled (no refresh), beside the same prepared
// statement run 1,000 times through the SQL layer. Target: the collection within 1.5x of the SQL layer. Both write
// one row per statement, each in a transaction of its own, on the embedded test database.
#include "bench/BenchSmoke.h"
#include "framework/QzCDB.h"
#include "framework/QzUFieldValue.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "tests/support/FirebirdDatabase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Shared by the table fill, the id loop and the updates counter, so the ids 1 to kRows that the
// loop asks for all exist.
const int kRows = BenchSmoke::Size(1000, 20);

// The connection is declared after the database, so it is destroyed first.
struct Fixture {
    TestSupport::FirebirdDatabase db;
    TSQLConnection connection;
    Fixture()
    {
        QStringList schema = TestSupport::DatabaseTestSchema();
        // The block inserts ids 1 to kRows on the server, with names such as 'Alunno 7'; DINSERT
        // and DDELETE stay null.
        schema << QStringLiteral("CREATE TABLE TBEN_ALUNNO (IBENID INTEGER NOT NULL PRIMARY KEY, "
                                 "SBENNOME VARCHAR(40), SBENCITTA VARCHAR(40), DINSERT TIMESTAMP, DDELETE TIMESTAMP)")
               << QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                 "INSERT INTO TBEN_ALUNNO (IBENID, SBENNOME, SBENCITTA) VALUES (:I, 'Alunno ' || :I, "
                                 "'Roma'); I = I + 1; END END")
                      .arg(kRows);
        db.Create(connection, schema);
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loop, so creating the
// database is not measured and both update the same rows.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_SqlLayer_PreparedUpdate(benchmark::State& state)
{
    Fixture& f = Data();
    TSQLQuery query;
    query.SetSQLConnection(&f.connection);
    query.SetSQL(QStringLiteral("UPDATE TBEN_ALUNNO SET SBENNOME=:SBENNOME  WHERE (IBENID=:QZCURRID) "));
    // Part of the written text, so that successive passes differ: row 7 gets "Nome 1 7", then
    // "Nome 2 7".
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int id = 1; id <= kRows; ++id) {
            query.Params().ParamByName(QStringLiteral("SBENNOME")).SetAsString(QStringLiteral("Nome %1 %2").arg(round).arg(id));
            query.Params().ParamByName(QStringLiteral("QZCURRID")).SetAsInteger(id);
            // IBENID is the primary key, so an id that exists matches exactly one row.
            if (query.ExecSQL() != 1)
                state.SkipWithError("row not updated");
        }
    }
    // Updates in one pass over the table, not the total over all iterations.
    state.counters["updates"] = kRows;
}
BENCHMARK(BM_SqlLayer_PreparedUpdate)->Unit(benchmark::kMillisecond)->MinTime(BenchSmoke::Size(3.0, 0.001));

void BM_QueryCollection_UpdateRecord(benchmark::State& state)
{
    Fixture& f = Data();
    TQzQueryCollection collection;
    collection.SetDBConnection(&f.connection);
    collection.SetCommandText(QStringLiteral("SELECT IBENID, SBENNOME, SBENCITTA FROM TBEN_ALUNNO ORDER BY IBENID"));
    // Opened before the loop, so the SELECT stays out of the measured time.
    collection.Open();
    collection.DisableControls();
    int round = 0;
    for (auto _ : state) {
        ++round;
        // The previous pass ended at Eof, so each one has to go back to the first record.
        for (collection.First(); !collection.Eof(); collection.Next()) {
            TQzFieldValue values;
            // Field 0 is IBENID, which gives the same text pattern as the SQL layer case.
            values.SetValue(QStringLiteral("SBENNOME"),
                            QStringLiteral("Nome %1 %2").arg(round).arg(collection.Field(0)->AsInteger()));
            TQzExecResult result;
            collection.UpdateRecord(values, wmCurrentKey, result);
            if (result.Updated != 1)
                state.SkipWithError("row not updated");
        }
    }
    collection.EnableControls();
    state.counters["updates"] = kRows;
}
BENCHMARK(BM_QueryCollection_UpdateRecord)->Unit(benchmark::kMillisecond)->MinTime(BenchSmoke::Size(3.0, 0.001));

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left over ends the program before the
    // database is created.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

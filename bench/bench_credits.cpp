// Preparing the credit frame in the class layout for a class of 35 pupils in its fifth year (three years of
// credits each), over credit, debt and grade files of 20,000 rows each (the class's rows among many of other
// pupils), beside the floor: reading the credit and debt files once. Target: the frame prepared under 1 s.
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarCre.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "samples/generator/DemoSchool.h"
#include "bench/BenchSchool.h"
#include "bench/BenchSmoke.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using BenchSchool::Rewrite;
using BenchSchool::Set;

const int kRows = BenchSmoke::Size(20000, 500);
constexpr int kPupils = 35;

// The sibling modes' school in a working folder, its 4B grown to 35 pupils in their fifth year with a credit row
// for each of their three years, and the credit, debt and grade files filled with other pupils' rows.
struct World : BenchSchool::School {
    World()
    {
        DemoSchool::WriteSiblingFiles(WorkDir());

        const auto sit = [](int pupil, int year) { return 100000 + pupil * 10 + year; };
        Rewrite(WorkDir() + QStringLiteral("ClsCre.xml"), [&](TClientDataSet& ds) {
            int key = 0;
            for (int row = 0; row < kRows; ++row) {
                const bool ours = row < kPupils * 3;
                const int pupil = ours ? row / 3 : kPupils + row;
                const int year = 3 + row % 3;
                ds.Append();
                Set(ds, "iCreId", ++key);
                Set(ds, "iSitId", sit(pupil, year));
                Set(ds, "sClsSDesc", QStringLiteral("%1B").arg(year));
                Set(ds, "sAnnoScol", QStringLiteral("%1/%2").arg(2020 + year).arg(2021 + year));
                Set(ds, "fCreMediaVoti", 6.5 + (row % 7) * 0.25);
                Set(ds, "iBndId", 2);
                Set(ds, "sBndMed", QStringLiteral("6-7"));
                Set(ds, "sBndDesc", QStringLiteral("6 < M <= 7"));
                Set(ds, "sBndCre", QStringLiteral("8-9"));
                Set(ds, "iCrePerMedia", 8);
                Set(ds, "iCreFrmSco", row % 2);
                Set(ds, "iCreCredito", 8 + row % 2);
                Set(ds, "iAcsId", year);
                Set(ds, "iAnsId", 20 + year);
                Set(ds, "iAnaId", ours ? 1101 + pupil : 70000 + pupil);
                ds.Post();
            }
        });
        Rewrite(WorkDir() + QStringLiteral("ClsDeb.xml"), [&](TClientDataSet& ds) {
            for (int row = 0; row < kRows; ++row) {
                ds.Append();
                Set(ds, "iDebId", row + 1);
                Set(ds, "iMatId", 1 + row % 8);
                Set(ds, "iDesSufficiente", row % 3 == 0 ? 0 : 1);
                Set(ds, "iSitId", sit(row % (kPupils * 4), 3 + row % 3));
                ds.Post();
            }
        });
        Rewrite(WorkDir() + QStringLiteral("AluMed.xml"), [&](TClientDataSet& ds) {
            for (int row = 0; row < kRows; ++row) {
                ds.Append();
                Set(ds, "iSitId", sit(row % (kPupils * 40), 3 + row % 3));
                Set(ds, "iAnsId", 23 + row % 3);
                Set(ds, "iScaLivValore", 5 + row % 5);
                ds.Post();
            }
        });

        StartModules(QStringLiteral("Scrutinio"));
        dm->OpenClassSession(302);
        // The class in its fifth year, 35 pupils.
        dm->AcsId = 5;
        dm->AcsAnnoCorso = 5;
        ListPupils(kPupils, [&](int p) { return sit(p, 5); });
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_PrepareClassCredits(benchmark::State& state)
{
    World& w = TheWorld();
    TfrqovCarCre frame;
    frame.WindowKind = 0;
    frame.Session = qovCurrentSession(*w.dm);
    frame.resize(1000, 600);
    for (auto _ : state)
        frame.Prepare(6);
    int stored = 0;
    for (int r = 1; r < frame.grGrid->RowCount(); ++r)
        for (int c = 1; c < frame.grGrid->ColCount(); ++c)
            if (const auto rec = frame.grGrid->Objects<TRecCre>(c, r); rec && rec->iCreId != 0)
                ++stored;
    if (stored != kPupils * 3)
        state.SkipWithError("the class's credits were not all found");
    state.counters["credits"] = stored;
}

// The floor: the credit and debt files read once.
void BM_ReadCreditAndDebtFilesOnce(benchmark::State& state)
{
    World& w = TheWorld();
    qint64 records = 0;
    for (auto _ : state) {
        records = 0;
        for (const char* file : {"ClsCre.xml", "ClsDeb.xml"})
            records += BenchSchool::RecordsOf(w.WorkDir() + QString::fromLatin1(file));
    }
    state.counters["records"] = static_cast<double>(records);
}

}  // namespace

BENCHMARK(BM_PrepareClassCredits)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCreditAndDebtFilesOnce)->MinTime(2.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

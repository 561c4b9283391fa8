// Preparing the debts frame in the class layout for a class of 35 pupils and ten subjects, over debt, average and
// pupil-subject files of 20,000 rows each (the class's rows among many of other pupils), beside the floor: reading
// those files once. Target: the frame prepared under 1 s.
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarDeb.h"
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

// The smoke size still holds every row of the class (35 pupils, ten subjects, three averages each).
const int kRows = BenchSmoke::Size(20000, 2000);
constexpr int kPupils = 35;
constexpr int kSubjects = 10;

// The sibling modes' school in a working folder, its 4B grown to 35 pupils and ten subjects, each pupil with a debt
// in two subjects and three grades and two proposals in each, the files filled with other pupils' rows.
struct World : BenchSchool::School {
    World()
    {
        DemoSchool::WriteSiblingFiles(WorkDir());

        // Rows of our pupils first, then other pupils' of this and other years.
        const auto ours = [](int row, int perPupil) { return row < kPupils * perPupil; };
        Rewrite(WorkDir() + QStringLiteral("ClsDeb.xml"), [&](TClientDataSet& ds) {
            for (int row = 0; row < kRows; ++row) {
                const bool own = ours(row, 2);
                ds.Append();
                Set(ds, "iDebId", row + 1);
                Set(ds, "iMatId", own ? 1 + (row % 2) * 5 : 1 + row % kSubjects);
                Set(ds, "iDtpDtdId", 1);
                Set(ds, "sDtdLDesc", QStringLiteral("Carenza formativa"));
                Set(ds, "iDesSufficiente", 0);
                Set(ds, "iClsId", own ? 42 : 90);
                Set(ds, "iAnaId", own ? 1101 + row / 2 : 70000 + row);
                Set(ds, "iAnsId", own ? 25 : 20 + row % 6);
                Set(ds, "iSitId", own ? 2101 + row / 2 : 80000 + row);
                ds.Post();
            }
        });
        for (const auto& [file, column] : {std::pair{"MVotDeb.xml", "iScaLivValore"}, std::pair{"MVtpDeb.xml",
                                                                                        "fPrpScaLivValore"}}) {
            Rewrite(WorkDir() + QString::fromLatin1(file), [&](TClientDataSet& ds) {
                for (int row = 0; row < kRows; ++row) {
                    const bool own = ours(row, kSubjects * 3);
                    ds.Append();
                    Set(ds, "iAnaId", own ? 1101 + row / (kSubjects * 3) : 70000 + row);
                    Set(ds, "iAnsId", own ? 25 : 20 + row % 6);
                    Set(ds, "iMatId", 1 + (row / 3) % kSubjects);
                    Set(ds, column, 5 + row % 5);
                    ds.Post();
                }
            });
        }
        Rewrite(WorkDir() + QStringLiteral("AluMat.xml"), [&](TClientDataSet& ds) {
            for (int row = 0; row < kRows; ++row) {
                const bool own = ours(row, kSubjects);
                ds.Append();
                Set(ds, "iAnaId", own ? 1101 + row / kSubjects : 70000 + row);
                Set(ds, "iClsId", own ? 42 : 90);
                Set(ds, "iAnsId", 25);
                Set(ds, "iMatId", 1 + row % kSubjects);
                Set(ds, "iClsSesId", own ? 302 : 900);
                ds.Post();
            }
        });

        StartModules(QStringLiteral("Scrutinio"));
        dm->OpenClassSession(302);
        dm->ViewAnsId = dm->AnsId;
        ListPupils(kPupils, [](int p) { return 2101 + p; });
        dm->DebtSubjects.ResetWithPlaceholder();
        for (int s = 1; s <= kSubjects; ++s) {
            auto mat = std::make_shared<TRecMat>();
            mat->iId = s;
            mat->sMatCodUser = QStringLiteral("M%1").arg(s);
            mat->sMatSDesc = mat->sMatCodUser;
            mat->sMatLDesc = QStringLiteral("Materia %1").arg(s);
            dm->DebtSubjects.Add(mat->sMatCodUser, mat);
        }
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_PrepareClassDebts(benchmark::State& state)
{
    World& w = TheWorld();
    TfrqovCarDeb frame;
    frame.WindowKind = 0;
    frame.Session = qovCurrentSession(*w.dm);
    frame.resize(1000, 600);
    for (auto _ : state)
        frame.Prepare(7);
    int debts = 0, averages = 0;
    for (int r = 1; r < frame.grGrid->RowCount(); ++r)
        for (int c = 1; c < frame.grGrid->ColCount(); ++c)
            if (const auto rec = frame.grGrid->Objects<TRecDeb>(c, r)) {
                debts += rec->iDebId != 0;
                averages += !rec->sMedVot.isEmpty() && !rec->sMedVtp.isEmpty();
            }
    if (debts != kPupils * 2 || averages != kPupils * kSubjects)
        state.SkipWithError("the class's debts or averages were not all found");
    state.counters["debts"] = debts;
}

// The floor: the frame's files read once.
void BM_ReadDebtFilesOnce(benchmark::State& state)
{
    World& w = TheWorld();
    qint64 records = 0;
    for (auto _ : state) {
        records = 0;
        for (const char* file : {"ClsDeb.xml", "MVotDeb.xml", "MVtpDeb.xml", "AluMat.xml"})
            records += BenchSchool::RecordsOf(w.WorkDir() + QString::fromLatin1(file));
    }
    state.counters["records"] = static_cast<double>(records);
}

}  // namespace

BENCHMARK(BM_PrepareClassDebts)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDebtFilesOnce)->MinTime(2.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Preparing the debts frame in the class layout for a class of 35 pupils and ten subjects, over debt, average and
// pupil-subject files of 20,000 rows each (the class's rows among many of other pupils), beside the floor: reading
// those files once. Target: the frame prepared under 1 s.
#include "framework/QzUConfig.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarDeb.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Registry.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "samples/generator/DemoSchool.h"
#include "bench/BenchSmoke.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The smoke size still holds every row of the class (35 pupils, ten subjects, three averages each).
const int kRows = BenchSmoke::Size(20000, 2000);
constexpr int kPupils = 35;
constexpr int kSubjects = 10;

// Rewrites a data packet of the working folder: its columns kept, its rows replaced by `rows`, each a value per
// column name.
void Rewrite(const QString& path, const std::function<void(TClientDataSet&)>& fill)
{
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    while (!ds.IsEmpty()) {
        ds.First();
        ds.Delete();
    }
    fill(ds);
    ds.SaveToFile(path);
    ds.Close();
}

void Set(TClientDataSet& ds, const char* name, const QVariant& value)
{
    ds.FieldByName(QString::fromLatin1(name))->SetAsVariant(value);
}

// The sibling modes' school in a working folder, its 4B grown to 35 pupils and ten subjects, each pupil with a debt
// in two subjects and three grades and two proposals in each, the files filled with other pupils' rows.
struct World {
    QTemporaryDir root;
    std::unique_ptr<TdmqovActivations> act;
    std::unique_ptr<TdmqovDataSets> dm;

    QString MainDir() const { return root.filePath(QStringLiteral("main")) + u'/'; }
    QString WorkDir() const { return root.filePath(QStringLiteral("work")) + u'/'; }

    World()
    {
        QzConfig::Finalize();
        RegistryStore::SetFolder(root.filePath(QStringLiteral("registry")));
        QDir().mkpath(root.filePath(QStringLiteral("registry")));
        QDir().mkpath(MainDir() + QStringLiteral("ETC"));
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll"));
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true);
        reg.WriteString(QStringLiteral("MainDir"), MainDir());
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

        act = std::make_unique<TdmqovActivations>();
        act->Mode = QStringLiteral("Scrutinio");
        act->WorkDir = WorkDir();
        dm = std::make_unique<TdmqovDataSets>();
        dm->OpenClassSession(302);
        dm->ViewAnsId = dm->AnsId;
        dm->Pupils.Clear();
        for (int p = 0; p < kPupils; ++p) {
            auto ana = std::make_shared<TRecAna>();
            ana->sPosReg = PosRegText(p + 1);
            ana->sAnaCognome = QStringLiteral("Alunno%1").arg(p + 1, 2, 10, QLatin1Char('0'));
            ana->iAnaId = 1101 + p;
            ana->iSitId = 2101 + p;
            ana->iPstId = 72;
            dm->Pupils.Add(ana->sPosReg + QStringLiteral(") ") + ana->sAnaCognome, ana);
        }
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
        for (const char* file : {"ClsDeb.xml", "MVotDeb.xml", "MVtpDeb.xml", "AluMat.xml"}) {
            TClientDataSet ds;
            ds.SetFileName(w.WorkDir() + QString::fromLatin1(file));
            ds.Open();
            records += ds.RecordCount();
            ds.Close();
        }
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

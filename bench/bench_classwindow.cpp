// Preparing the class window in "Scrutinio" with every tab the session enables, for a class of 35 pupils, each data
// file the frames read grown to 20,000 rows (the class's own rows among many of other sessions and pupils) and the
// school's AluMat.xml to 12,000, beside the floor: reading those files once. Each run opens the class session
// again, as the window's command does. Target: the window prepared under 1 s.
#include "framework/QzUFormClasses.h"
#include "grading/qovFCarCls.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarBs.h"
#include "grading/qovUSGGrid.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "samples/generator/DemoSchool.h"
#include "bench/BenchSchool.h"
#include "bench/BenchSmoke.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const int kRows = BenchSmoke::Size(20000, 500);
const int kTakeRows = BenchSmoke::Size(12000, 500);
constexpr int kPupils = 35;
constexpr int k4B = 42;

// Every file a frame of the class window reads that holds rows of pupils.
const char* const kDataFiles[] = {"ClsVot.xml", "ClsVtp.xml", "ClsTas.xml", "ClsAss.xml", "ClsAiu.xml", "ClsNot.xml",
                                  "ClsCre.xml", "ClsDeb.xml", "AluMed.xml", "ClsFin.xml", "ClsGdz.xml",
                                  "MVotDeb.xml", "MVtpDeb.xml"};

using BenchSchool::AppendRow;
using BenchSchool::Grow;
using BenchSchool::Row;

int IndexOf(const TClientDataSet& ds, const char* name)
{
    const TField* f = ds.FindField(QString::fromLatin1(name));
    return f ? f->Index() : -1;
}

// The sibling modes' school in a working folder, its 4B grown to 35 pupils and each data file to 20,000 rows; the
// modules on it in "Scrutinio", the class session of 4B opened.
struct World : BenchSchool::School {
    QHash<int, int> newSitOfOld;
    QHash<int, int> newAnaOfOld;

    World()
    {
        DemoSchool::WriteSiblingFiles(WorkDir());
        AddPupils();
        AddOtherClassesTakes();
        for (const char* file : kDataFiles)
            if (QFile::exists(WorkDir() + QString::fromLatin1(file)))
                Inflate(WorkDir() + QString::fromLatin1(file));

        StartModules(QStringLiteral("Scrutinio"));
        dm->OpenClassSession(302);
    }

    // New pupils of 4B copy its first pupils: their situation and the subjects they take.
    void AddPupils()
    {
        Grow(WorkDir() + QStringLiteral("ClsAlu.xml"), [&](TClientDataSet& ds, const QList<Row>& rows) {
            const int cls = IndexOf(ds, "iClsId");
            const int reg = IndexOf(ds, "iSitPosReg");
            const int sur = IndexOf(ds, "sAnaCognome");
            const int ana = IndexOf(ds, "iAnaId");
            const int sit = IndexOf(ds, "iSitId");
            int have = 0;
            for (const Row& r : rows)
                have += r[cls].toInt() == k4B;
            int added = 0;
            for (int pass = 0; have + added < kPupils; ++pass)
                for (const Row& r : rows) {
                    if (r[cls].toInt() != k4B || have + added >= kPupils)
                        continue;
                    Row copy = r;
                    ++added;
                    copy[reg] = have + added;
                    copy[sur] = QStringLiteral("Zeta%1").arg(added, 2, 10, QLatin1Char('0'));
                    copy[ana] = 1900 + added;
                    copy[sit] = 2900 + added;
                    if (pass == 0) {
                        newAnaOfOld.insert(r[ana].toInt(), 1900 + added);
                        newSitOfOld.insert(r[sit].toInt(), 2900 + added);
                    }
                    AppendRow(ds, copy);
                }
        });
        Grow(WorkDir() + QStringLiteral("AluMat.xml"), [&](TClientDataSet& ds, const QList<Row>& rows) {
            const int ana = IndexOf(ds, "iAnaId");
            const int sit = IndexOf(ds, "iSitId");
            for (const Row& r : rows)
                if (newAnaOfOld.contains(r[ana].toInt())) {
                    Row copy = r;
                    copy[ana] = newAnaOfOld.value(r[ana].toInt());
                    if (sit >= 0)
                        copy[sit] = newSitOfOld.value(r[sit].toInt(), r[sit].toInt());
                    AppendRow(ds, copy);
                }
        });
    }

    // The rest of a school's AluMat.xml: pupils of other classes and sessions, a dozen subject components each.
    void AddOtherClassesTakes()
    {
        Grow(WorkDir() + QStringLiteral("AluMat.xml"), [&](TClientDataSet& ds, const QList<Row>& rows) {
            const int ana = IndexOf(ds, "iAnaId");
            const int sit = IndexOf(ds, "iSitId");
            const int ses = IndexOf(ds, "iClsSesId");
            const int cls = IndexOf(ds, "iClsId");
            for (int i = static_cast<int>(rows.size()); i < kTakeRows; ++i) {
                Row copy = rows[i % rows.size()];
                for (const auto& [column, value] : {std::pair{ana, 70000 + i / 12}, std::pair{sit, 50000 + i / 12},
                                                    std::pair{ses, 10000 + i / 300}, std::pair{cls, 900 + i / 300}})
                    if (column >= 0)
                        copy[column] = value;
                AppendRow(ds, copy);
            }
        });
    }

    // The new pupils' rows, then rows of other sessions and pupils up to 20,000. The first column is the key.
    void Inflate(const QString& path)
    {
        Grow(path, [&](TClientDataSet& ds, const QList<Row>& rows) {
            if (rows.isEmpty())
                return;
            const int sit = IndexOf(ds, "iSitId");
            const int ana = IndexOf(ds, "iAnaId");
            const int ses = IndexOf(ds, "iClsSesId");
            int count = static_cast<int>(rows.size());
            const auto key = [&](Row& row) {
                if (ds.Field(0)->FieldName().startsWith(u'i'))
                    row[0] = 100000 + count;
            };
            if (sit >= 0)
                for (const Row& r : rows)
                    if (newSitOfOld.contains(r[sit].toInt())) {
                        Row copy = r;
                        copy[sit] = newSitOfOld.value(r[sit].toInt());
                        if (ana >= 0)
                            copy[ana] = newAnaOfOld.value(r[ana].toInt(), r[ana].toInt());
                        ++count;
                        key(copy);
                        AppendRow(ds, copy);
                    }
            for (int i = 0; count < kRows; ++i) {
                Row copy = rows[i % rows.size()];
                if (ses >= 0)
                    copy[ses] = 10000 + i / 500;  // another session every 500 rows
                if (sit >= 0)
                    copy[sit] = 50000 + i;
                if (ana >= 0)
                    copy[ana] = 70000 + i;
                ++count;
                key(copy);
                AppendRow(ds, copy);
            }
        });
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_PrepareClassWindow(benchmark::State& state)
{
    World& w = TheWorld();
    std::unique_ptr<TfmqovCarCls> window(QzCreateForm<TfmqovCarCls>(nullptr));
    window->resize(1200, 800);
    for (auto _ : state) {
        w.dm->OpenClassSession(302);
        window->OpenTabs();
    }
    int frames = 0;
    int pupils = 0;
    for (TfrqovCarBs* frame : window->KindFrames)
        if (frame && window->TabShown(frame->DataKind)) {
            ++frames;
            pupils = std::max(pupils, frame->grGrid->RowCount() - frame->grGrid->nRowIntest);
        }
    if (pupils != kPupils)
        state.SkipWithError("the class's pupils were not all shown");
    state.counters["frames"] = frames;
    state.counters["pupils"] = pupils;
}

// The floor: each data file read once.
void BM_ReadDataFilesOnce(benchmark::State& state)
{
    World& w = TheWorld();
    qint64 records = 0;
    for (auto _ : state) {
        records = 0;
        for (const char* file : kDataFiles) {
            const QString path = w.WorkDir() + QString::fromLatin1(file);
            if (QFile::exists(path))
                records += BenchSchool::RecordsOf(path);
        }
    }
    state.counters["records"] = static_cast<double>(records);
}

}  // namespace

BENCHMARK(BM_PrepareClassWindow)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDataFilesOnce)->MinTime(3.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

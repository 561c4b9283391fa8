// Preparing the six frames of the subject window (grades, proposed grades, taxonomies, absences, helps and notes) for
// a class of 35 pupils, each over a data file of 20,000 rows (the class's own rows among many of other sessions),
// the school's AluMat.xml of 12,000 rows, beside the floor: reading each of the six files once. Target: the six
// frames prepared within 2 times of the floor and under 1 s. The subject window opened as its command opens it
// (the class session, the window, its tabs) over the same class and AluMat.xml with the data files of the package
// (the class's own rows): target under 150 ms. The same school written into the school office's
// database (one table of 20,000 rows per kind): the five grade frames prepared in the "Segreteria" mode, target
// under 1 s.
#include "framework/QzCSQLConnection.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUFormClasses.h"
#include "grading/qovFCarMat.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarNot.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "platform/data/ClientDataSet.h"
#include "platform/StringList.h"
#include "platform/data/Field.h"
#include "bench/BenchSchool.h"
#include "tests/support/FirebirdDatabase.h"
#include "tests/support/SchoolDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int kRows = 20000;
constexpr int kTakeRows = 12000;  // a school's AluMat.xml: every pupil's subject components
constexpr int kPupils = 35;
constexpr int kSubject = 3011;
const char* const kDataFiles[] = {"ClsVot.xml", "ClsVtp.xml", "ClsTas.xml", "ClsAss.xml", "ClsAiu.xml", "ClsNot.xml"};

using BenchSchool::AppendRow;
using BenchSchool::Grow;
using BenchSchool::Row;

// The demo package in a working folder, its first class grown to 35 pupils and every grade-like data file to
// 20,000 rows; the modules on it, the class session opened for one subject.
struct World : BenchSchool::School {
    explicit World(bool growDataFiles = true)
    {
        QDir().mkpath(WorkDir());
        const QDir school(QStringLiteral(TERVALIS_DEMO_SCHOOL));
        for (const QString& f : school.entryList(QDir::Files))
            QFile::copy(school.filePath(f), WorkDir() + f);
        AddPupils();
        AddOtherClassesTakes();
        for (const char* file : kDataFiles)
            if (growDataFiles)
                Inflate(WorkDir() + QString::fromLatin1(file));
            else
                AddNewPupilsRows(WorkDir() + QString::fromLatin1(file));
        StartModules(QStringLiteral("Docente"));
        dm->ClsSesMatId = kSubject;
        dm->OpenClassSession();
    }

    // New pupils copy the first ones of class 31: their situation, and the subjects they take.
    QHash<int, int> newSitOfOld;  // source iSitId -> new iSitId
    void AddPupils()
    {
        QHash<int, int> newAnaOfOld;
        Grow(WorkDir() + QStringLiteral("ClsAlu.xml"), [&](TClientDataSet& ds, const QList<Row>& rows) {
            const int cls = ds.FieldByName(QStringLiteral("iClsId"))->Index();
            const int reg = ds.FieldByName(QStringLiteral("iSitPosReg"))->Index();
            const int sur = ds.FieldByName(QStringLiteral("sAnaCognome"))->Index();
            const int ana = ds.FieldByName(QStringLiteral("iAnaId"))->Index();
            const int sit = ds.FieldByName(QStringLiteral("iSitId"))->Index();
            int have = 0;
            for (const Row& r : rows)
                have += r[cls].toInt() == 31;
            int added = 0;
            for (const Row& r : rows) {
                if (r[cls].toInt() != 31 || have + added >= kPupils)
                    continue;
                Row copy = r;
                ++added;
                copy[reg] = have + added;
                copy[sur] = QStringLiteral("Zeta%1").arg(added, 2, 10, QLatin1Char('0'));
                copy[ana] = 1900 + added;
                copy[sit] = 2900 + added;
                newAnaOfOld.insert(r[ana].toInt(), 1900 + added);
                newSitOfOld.insert(r[sit].toInt(), 2900 + added);
                AppendRow(ds, copy);
            }
        });
        Grow(WorkDir() + QStringLiteral("AluMat.xml"), [&](TClientDataSet& ds, const QList<Row>& rows) {
            const int ana = ds.FieldByName(QStringLiteral("iAnaId"))->Index();
            const int sit = ds.FieldByName(QStringLiteral("iSitId"))->Index();
            for (const Row& r : rows)
                if (newAnaOfOld.contains(r[ana].toInt())) {
                    Row copy = r;
                    copy[ana] = newAnaOfOld.value(r[ana].toInt());
                    copy[sit] = newSitOfOld.value(r[sit].toInt());
                    AppendRow(ds, copy);
                }
        });
    }

    // The rest of a school's AluMat.xml: pupils of other classes and sessions, a dozen subject components each.
    void AddOtherClassesTakes()
    {
        Grow(WorkDir() + QStringLiteral("AluMat.xml"), [&](TClientDataSet& ds, const QList<Row>& rows) {
            const int ana = ds.FieldByName(QStringLiteral("iAnaId"))->Index();
            const int sit = ds.FieldByName(QStringLiteral("iSitId"))->Index();
            const int ses = ds.FieldByName(QStringLiteral("iClsSesId"))->Index();
            const int cls = ds.FieldByName(QStringLiteral("iClsId"))->Index();
            for (int i = static_cast<int>(rows.size()); i < kTakeRows; ++i) {
                Row copy = rows[i % rows.size()];
                copy[ana] = 70000 + i / 12;
                copy[sit] = 50000 + i / 12;
                copy[ses] = 10000 + i / 300;  // a class session of 25 pupils
                copy[cls] = 900 + i / 300;
                AppendRow(ds, copy);
            }
        });
    }

    // The new pupils' rows only.
    void AddNewPupilsRows(const QString& path)
    {
        Grow(path, [&](TClientDataSet& ds, const QList<Row>& rows) {
            const int sit = ds.FieldByName(QStringLiteral("iSitId"))->Index();
            for (const Row& r : rows)
                if (newSitOfOld.contains(r[sit].toInt())) {
                    Row copy = r;
                    copy[sit] = newSitOfOld.value(r[sit].toInt());
                    AppendRow(ds, copy);
                }
        });
    }

    // The new pupils' rows, then rows of other class sessions up to 20,000.
    void Inflate(const QString& path)
    {
        Grow(path, [&](TClientDataSet& ds, const QList<Row>& rows) {
            const int sit = ds.FieldByName(QStringLiteral("iSitId"))->Index();
            const int ses = ds.FieldByName(QStringLiteral("iClsSesId"))->Index();
            const TField* key = ds.FindField(QStringLiteral("iPKId"));
            const int pk = (key ? key : ds.FieldByName(QStringLiteral("iNotId")))->Index();
            int count = static_cast<int>(rows.size());
            for (const Row& r : rows)
                if (newSitOfOld.contains(r[sit].toInt())) {
                    Row copy = r;
                    copy[sit] = newSitOfOld.value(r[sit].toInt());
                    copy[pk] = ++count;
                    AppendRow(ds, copy);
                }
            for (int i = 0; count < kRows; ++i) {
                Row copy = rows[i % rows.size()];
                copy[ses] = 10000 + i / 500;  // another session every 500 rows
                copy[sit] = 50000 + i;
                copy[pk] = ++count;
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

// The frames of the subject window over the world's session (the five grade frames, and the notes frame when
// `kinds` is 6), prepared kind after kind in every run.
void PrepareFrames(benchmark::State& state, World& w, int kinds)
{
    std::vector<std::unique_ptr<TfrqovCarBs>> frames;
    for (int kind = 0; kind < kinds; ++kind) {
        std::unique_ptr<TfrqovCarBs> frame;
        if (kind < 5)
            frame = std::make_unique<TfrqovCarVot>();
        else
            frame = std::make_unique<TfrqovCarNot>();
        frame->WindowKind = 2;
        frame->Session = qovCurrentSession(*w.dm);
        frame->resize(900, 500);
        frames.push_back(std::move(frame));
    }
    for (auto _ : state)
        for (int kind = 0; kind < kinds; ++kind)
            frames[kind]->Prepare(kind);
    int rows = 0;
    for (const auto& f : frames)
        rows += f->grGrid->RowCount() - f->grGrid->nRowIntest;
    state.counters["pupilRows"] = rows;
}

// The six frames of the subject window, prepared kind after kind.
void BM_PrepareSubjectFrames(benchmark::State& state)
{
    World& w = TheWorld();
    PrepareFrames(state, w, 6);
}

// The subject window as its command opens it: the class session, then the window with its tabs. Its school (the
// same class and AluMat.xml with the package's own data rows) takes the modules over: it runs last.
void BM_OpenSubjectWindow(benchmark::State& state)
{
    World w(false);
    qovRegisterCarMat();
    int rows = 0;
    for (auto _ : state) {
        w.dm->ClsSesMatId = kSubject;
        w.dm->OpenClassSession();
        std::unique_ptr<TfmqovCarMat> window(QzCreateForm<TfmqovCarMat>(nullptr));
        window->resize(1200, 800);
        window->OpenTabs();
        rows = window->frqovCarMatNot->grGrid->RowCount() - window->frqovCarMatNot->grGrid->nRowIntest;
    }
    qovUnregisterCarMat();
    if (rows != kPupils)
        state.SkipWithError("the class's pupils were not all shown");
    state.counters["pupils"] = rows;
}

// The floor: each data file read once.
void BM_ReadFiveDataFilesOnce(benchmark::State& state)
{
    World& w = TheWorld();
    qint64 records = 0;
    for (auto _ : state) {
        records = 0;
        for (const char* file : kDataFiles)
            records += BenchSchool::RecordsOf(w.WorkDir() + QString::fromLatin1(file));
    }
    state.counters["records"] = static_cast<double>(records);
}

// The grown school in a database of this process, the framework's global connection.
struct DbWorld {
    TestSupport::FirebirdDatabase database;
    TQzSQLConnection connection;

    DbWorld()
    {
        World& w = TheWorld();
        connection.LoginPrompt = false;
        database.Create(connection, TestSupport::SchoolSchema());
        TestSupport::FillSchool(connection, w.WorkDir());
        SetQzSQLConnection(&connection);
    }
};

DbWorld& TheDbWorld()
{
    static DbWorld world;
    return world;
}

// The modules switched to the database for the run, back to the files after it.
void BM_PrepareFiveGradeFramesFromDatabase(benchmark::State& state)
{
    World& w = TheWorld();
    DbWorld& db = TheDbWorld();
    w.act->Mode = QStringLiteral("Segreteria");
    w.dm->SetFileNames();
    w.dm->AnsSesDwgId = 8;
    w.dm->OpenClassSession(301);
    PrepareFrames(state, w, 5);
    int stored = 0;
    for (const char* table : {"TVOT_VOTI", "TVTP_PROPOSTI", "TTAS_TASSONOMIE", "TASS_ASSENZE", "TAIU_AIUTI"}) {
        TStringList count;
        FillStringsFromSQL(&db.connection, count,
                           QStringLiteral("SELECT COUNT(*), 'n' FROM %1").arg(QString::fromLatin1(table)));
        stored += static_cast<int>(count.Objects(0));
    }
    state.counters["tableRows"] = stored;
    w.act->Mode = QStringLiteral("Docente");
    w.dm->SetFileNames();
    w.dm->OpenClassSession();
}

} // namespace

// Several runs each: the first preparation also reads the program's settings once.
BENCHMARK(BM_PrepareSubjectFrames)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFiveDataFilesOnce)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareFiveGradeFramesFromDatabase)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSubjectWindow)->MinTime(3.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The list report of the building benchmark (a page header, one master band of four text objects, a page footer
// "Pagina [PAGE#]") over 10,000 and 100,000 records, built and exported to a PDF file, beside the bare writer of
// the same document (bench/BenchBarePdf.h), both measured in the same run. Each case first checks that the two
// files are the same document, byte for byte but the date, and stops with an error where they part.
// BM_BuildAndExportPdf times the build and export within this process (the data set made before), the bare writer
// likewise; BM_WholeProcess times whole processes, started alternately: this program making the data set,
// building and exporting (--own-process), and the bare writer's own program (bench_barepdf), and beside them the
// floor of any process of this program: started, QtGui and the engine up, one text measured, nothing built (--floor).
// Targets: whole processes, the project's within 3 times the bare writer's at 10,000 records and within 2 times at
// 100,000 (x_bare_process); in process, 10,000 records at most 5 times the bare writer (x_bare) and 100,000 at
// most 6 times; peak memory not above today's. Every ratio sets the median of one side against the median of the
// other, of processor time (user and kernel, all threads), so that a loaded machine does not blur them; the
// _wall ratios are of elapsed time. Counters: us_per_record, peak_MB (rise of the resident high-water mark, reset
// before each size), file_MB, pages, bare_ms, bare_file_MB, x_bare, x_bare_wall; own_process_ms,
// bare_process_ms, x_bare_process, x_bare_process_wall; floor_process_ms and x_bare_floor (the floor process against
// the bare writer: how much of the ratio no report work can remove).
#include "bench/BenchBarePdf.h"
#include "bench/BenchListReport.h"
#include "bench/BenchSmoke.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "platform/Canvas.h"
#include "report/export/core/ZeZA_E_PDF.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Empty when the two PDF files are one document but their creation date; else where they part.
std::string Difference(const QString& exported, const QString& bare)
{
    QByteArray files[2];
    const QString names[2] = {exported, bare};
    for (int i = 0; i < 2; ++i) {
        QFile f(names[i]);
        if (!f.open(QIODevice::ReadOnly))
            return "cannot read " + names[i].toStdString();
        files[i] = f.readAll();
        const qsizetype date = files[i].indexOf("/CreationDate (D:");
        if (date >= 0)
            files[i].replace(date + 17, 14, "YYYYMMDDHHMMSS");
    }
    if (files[0] == files[1])
        return {};
    const qsizetype n = std::min(files[0].size(), files[1].size());
    const qsizetype at = std::mismatch(files[0].cbegin(), files[0].cbegin() + n, files[1].cbegin()).first -
                         files[0].cbegin();
    const qsizetype from = std::max<qsizetype>(0, at - 60);
    auto near = [&](const QByteArray& bytes) {
        return bytes.mid(from, at - from + 60).replace('\r', "\\r").replace('\n', "\\n").toStdString();
    };
    return "the files part at byte " + std::to_string(at) + ": the export's \"" + near(files[0]) +
           "\", the bare writer's \"" + near(files[1]) + "\"";
}

// Processor time of the whole process, in nanoseconds.
qint64 CpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The middle of the runs' times (the mean of the middle two for an even count).
double Median(std::vector<qint64> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? static_cast<double>(v[m]) : (static_cast<double>(v[m - 1]) + static_cast<double>(v[m])) / 2;
}

void BM_BuildAndExportPdf(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    frEngineStart();
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("list.pdf"));
        BenchList::ListReport list(records);
        TZezaPDFExport filter;
        filter.ShowDialog = false;
        double peak = 0;
        QElapsedTimer clock;
        std::vector<qint64> ownNs, ownCpuNs;
        for (auto _ : state) {
            state.PauseTiming();
            list.report->EMFPages->Clear();
            BenchList::PeakMemory memory;
            state.ResumeTiming();
            clock.start();
            const qint64 cpu = CpuNs();
            if (!list.report->PrepareReport())
                state.SkipWithError("the build failed");
            list.report->ExportTo(&filter, file);
            ownCpuNs.push_back(CpuNs() - cpu);
            ownNs.push_back(clock.nsecsElapsed());
            state.PauseTiming();
            peak = std::max(peak, memory.RiseMB());
            state.ResumeTiming();
        }
        const int pages = list.report->EMFPages->Count();
        // The bare writer of the same document, three times, in the same run.
        const QString bareFile = dir.filePath(QStringLiteral("bare.pdf"));
        BenchBare::BareWriter bare;
        std::vector<qint64> bareNs, bareCpuNs;
        qint64 bareBytes = 0;
        for (int i = 0; i < 3; ++i) {
            clock.start();
            const qint64 cpu = CpuNs();
            bareBytes = bare.Write(records, QFile::encodeName(bareFile).constData());
            bareCpuNs.push_back(CpuNs() - cpu);
            bareNs.push_back(clock.nsecsElapsed());
        }
        if (bareBytes < 0)
            state.SkipWithError("the bare writer failed");
        else if (const std::string difference = Difference(file, bareFile); !difference.empty())
            state.SkipWithError(("the bare writer wrote another document: " + difference).c_str());
        // TERVALIS_KEEP_PDF=folder keeps the file of each size for a look (list-<records>.pdf).
        const QString keep = qEnvironmentVariable("TERVALIS_KEEP_PDF");
        if (!keep.isEmpty()) {
            QFile::remove(QDir(keep).filePath(QStringLiteral("list-%1.pdf").arg(records)));
            QFile::copy(file, QDir(keep).filePath(QStringLiteral("list-%1.pdf").arg(records)));
        }
        state.counters["pages"] = pages;
        state.counters["peak_MB"] = peak;
        state.counters["file_MB"] = static_cast<double>(QFileInfo(file).size()) / (1024.0 * 1024.0);
        state.counters["bare_ms"] = Median(bareCpuNs) / 1e6;
        state.counters["bare_file_MB"] = static_cast<double>(bareBytes) / (1024.0 * 1024.0);
        state.counters["x_bare"] = Median(ownCpuNs) / Median(bareCpuNs);
        state.counters["x_bare_wall"] = Median(ownNs) / Median(bareNs);
        state.counters["us_per_record"] = benchmark::Counter(static_cast<double>(records) * state.iterations(),
                                                             benchmark::Counter::kIsRate |
                                                                 benchmark::Counter::kInvert);
    }
    frEngineStop();
}

// The build and export of `records` records into `file` as this process's whole work (--own-process).
int OwnProcess(int argc, char** argv, int records, const char* file)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    frEngineStart();
    bool ok = false;
    {
        BenchList::ListReport list(records);
        TZezaPDFExport filter;
        filter.ShowDialog = false;
        ok = list.report->PrepareReport();
        list.report->ExportTo(&filter, QFile::decodeName(file));
    }
    frEngineStop();
    return ok && QFileInfo::exists(QFile::decodeName(file)) ? 0 : 1;
}

// The floor: what every process of this program pays before any report work (--floor).
int FloorProcess(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    frEngineStart();
    TCanvas canvas;
    const int width = canvas.TextWidth(QStringLiteral("Pagina 1"));
    frEngineStop();
    return width > 0 ? 0 : 1;
}

struct ProcessTimes {
    qint64 cpuNs = -1;
    qint64 wallNs = 0;
};

// Runs `args` to its end: its processor time (user and kernel) and elapsed time; cpuNs -1 when it failed.
ProcessTimes RunProcess(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    ProcessTimes t;
    t.wallNs = clock.nsecsElapsed();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        t.cpuNs = (static_cast<qint64>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
                  (static_cast<qint64>(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
    return t;
}

// The page count a PDF's page tree states.
int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    const QByteArray key = "/Type /Pages\r\n/Count ";
    const qsizetype at = bytes.indexOf(key);
    return at < 0 ? 0 : bytes.mid(at + key.size(), 12).split('\r').value(0).toInt();
}

std::string& SelfPath()
{
    static std::string path;
    return path;
}

void BM_WholeProcess(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string own = QFile::encodeName(dir.filePath(QStringLiteral("own.pdf"))).toStdString();
    const std::string bare = QFile::encodeName(dir.filePath(QStringLiteral("bare.pdf"))).toStdString();
    const std::string count = std::to_string(records);
    std::vector<qint64> ownCpu, ownWall, bareCpu, bareWall, floorCpu;
    std::string pages;
    for (auto _ : state) {
        // The two sides one after the other, so that the machine's load falls on both alike.
        const ProcessTimes o = RunProcess({SelfPath(), "--own-process", count, own});
        if (o.cpuNs < 0) {
            state.SkipWithError("the project's process failed");
            break;
        }
        if (pages.empty())
            pages = std::to_string(PdfPages(QFile::decodeName(own.c_str())));
        const ProcessTimes b = RunProcess({BENCH_BARE_PDF, count, bare});
        if (b.cpuNs < 0) {
            state.SkipWithError("the bare writer's process failed");
            break;
        }
        if (ownCpu.empty()) {
            const std::string difference =
                Difference(QFile::decodeName(own.c_str()), QFile::decodeName(bare.c_str()));
            if (!difference.empty()) {
                state.SkipWithError(("the bare writer wrote another document: " + difference).c_str());
                break;
            }
        }
        const ProcessTimes f = RunProcess({SelfPath(), "--floor"});
        if (f.cpuNs < 0) {
            state.SkipWithError("the floor process failed");
            break;
        }
        ownCpu.push_back(o.cpuNs);
        floorCpu.push_back(f.cpuNs);
        ownWall.push_back(o.wallNs);
        bareCpu.push_back(b.cpuNs);
        bareWall.push_back(b.wallNs);
    }
    if (ownCpu.empty())
        return;
    state.counters["pages"] = std::stoi(pages);
    state.counters["own_process_ms"] = Median(ownCpu) / 1e6;
    state.counters["bare_process_ms"] = Median(bareCpu) / 1e6;
    state.counters["x_bare_process"] = Median(ownCpu) / std::max(1.0, Median(bareCpu));
    state.counters["x_bare_process_wall"] = Median(ownWall) / std::max(1.0, Median(bareWall));
    state.counters["floor_process_ms"] = Median(floorCpu) / 1e6;
    state.counters["x_bare_floor"] = Median(floorCpu) / std::max(1.0, Median(bareCpu));
}

}  // namespace

BENCHMARK(BM_BuildAndExportPdf)
    ->Arg(BenchSmoke::Size(10000, 100))
    ->Arg(BenchSmoke::Size(100000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchSmoke::Size(3, 1));
BENCHMARK(BM_WholeProcess)
    ->Arg(BenchSmoke::Size(10000, 100))
    ->Arg(BenchSmoke::Size(100000, 200))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchSmoke::Size(5, 1));

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--own-process") == 0)
        return OwnProcess(argc, argv, std::atoi(argv[2]), argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "--floor") == 0)
        return FloorProcess(argc, argv);
    SelfPath() = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

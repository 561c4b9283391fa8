// Packing and unpacking a 200 MB folder of XML data packets through the ZIP component, beside Debian's zip and
// unzip on the same files in the same run. The folder is generated at start in a temporary folder.
// Generating the folder grows this process's heap, which would hide what a packing costs a program that has not
// grown it yet: BM_Pack_TZipFreshProcess packs in a fresh process of this program (run with --pack-once), timed
// and counted (minor page faults) as zip is. Targets: packing within 1.1x of zip, quiet or under load; unpacking
// faster than unzip.
#include "bench/BenchSmoke.h"
#include "grading/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/resource.h>

namespace {

const int kFiles = BenchSmoke::Size(1000, 10);
const qint64 kTotalBytes = BenchSmoke::Size(200LL * 1000 * 1000, 200LL * 1000);

struct Data {
    QTemporaryDir dir;
    QString source;
    QStringList files;
    QString reference;  // the archive Debian's zip makes of the folder, unpacked by both
    qint64 bytes = 0;
};

// A client data set's XML packet of grades: repetitive markup, varied values, as the school office sends them.
QByteArray Packet(int number, qint64 size)
{
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"ID_ALU\" fieldtype=\"i4\"/><FIELD attrname=\"ID_MAT\" fieldtype=\"i4\"/>"
                     "<FIELD attrname=\"VOTO\" fieldtype=\"string\" WIDTH=\"4\"/><FIELD attrname=\"ASSENZE\" fieldtype=\"i4\"/>"
                     "<FIELD attrname=\"NOTA\" fieldtype=\"string\" WIDTH=\"200\"/><FIELD attrname=\"DATA\" fieldtype=\"date\"/>"
                     "</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n";
    static const char* const notes[] = {"", "Impegno costante", "Deve recuperare le lacune di base",
                                        "Partecipa con interesse", "Assenze frequenti nel periodo", "Ottimi progressi"};
    static const char* const grades[] = {"3", "4", "5", "5+", "6-", "6", "6+", "7", "7.5", "8", "9", "10", "NC"};
    quint32 seed = 2166136261u ^ static_cast<quint32>(number);
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    while (xml.size() < size) {
        xml += "<ROW ID_ALU=\"" + QByteArray::number(100000 + next() % 900000) + "\" ID_MAT=\"" +
               QByteArray::number(next() % 400) + "\" VOTO=\"" + grades[next() % 13] + "\" ASSENZE=\"" +
               QByteArray::number(next() % 60) + "\" NOTA=\"" + notes[next() % 6] + "\" DATA=\"2024" +
               QByteArray::number(1000 + next() % 1231).right(4) + "\"/>\r\n";
    }
    return xml + "</ROWDATA></DATAPACKET>\r\n";
}

Data& Folder()
{
    static std::unique_ptr<Data> data;
    if (data)
        return *data;
    data = std::make_unique<Data>();
    data->source = data->dir.filePath(QStringLiteral("source"));
    QDir().mkpath(data->source);
    const qint64 average = kTotalBytes / kFiles;
    for (int i = 0; i < kFiles; ++i) {
        // Sizes from a quarter to one and three quarters of the average.
        const qint64 size = average / 4 + (static_cast<qint64>(i) * 7919 % kFiles) * (average * 3 / 2) / kFiles;
        const QString path = data->source + QStringLiteral("/Cls%1.xml").arg(i, 4, 10, QLatin1Char('0'));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray packet = Packet(i, size);
        f.write(packet);
        data->bytes += packet.size();
        data->files.append(path);
    }
    data->reference = data->dir.filePath(QStringLiteral("reference.zip"));
    QProcess zip;
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-j"), data->reference} + data->files);
    zip.waitForFinished(-1);
    return *data;
}

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Minor page faults of the children waited for so far.
long ChildMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

// As the return package is built: the archive named (created empty), then deleted, then the files added.
int PackWithTZip(const QString& archive, const QStringList& files)
{
    TZip zip;
    zip.ShowProgressDialog = false;
    zip.FileSpecs = files;
    zip.SetArchiveName(archive);
    zip.AddFlags = 0;
    QFile::remove(archive);
    return zip.AddFiles();
}

// The child of BM_Pack_TZipFreshProcess: packs the files listed (one a line) in `list` into `archive` and exits 0
// when every file went in.
int PackOnce(const QString& archive, const QString& list)
{
    QFile f(list);
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QStringList files = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return PackWithTZip(archive, files) == files.size() ? 0 : 1;
}

void Finish(benchmark::State& state, const Data& data)
{
    state.SetBytesProcessed(state.iterations() * data.bytes);
    state.counters["files"] = kFiles;
}

void BM_Pack_TZip(benchmark::State& state)
{
    Data& data = Folder();
    const QString archive = data.dir.filePath(QStringLiteral("OUT_1.ZIP"));
    for (auto _ : state)
        if (PackWithTZip(archive, data.files) != kFiles)
            state.SkipWithError("TZip did not add every file");
    Finish(state, data);
    QFile::remove(archive);
}

void BM_Pack_TZipFreshProcess(benchmark::State& state)
{
    Data& data = Folder();
    const QString archive = data.dir.filePath(QStringLiteral("OUT_2.ZIP"));
    const QString list = data.dir.filePath(QStringLiteral("files.txt"));
    {
        QFile f(list);
        f.open(QIODevice::WriteOnly);
        f.write(data.files.join(u'\n').toUtf8());
    }
    const long faults = ChildMinorFaults();
    for (auto _ : state)
        if (!Run(QCoreApplication::applicationFilePath(), {QStringLiteral("--pack-once"), archive, list}))
            state.SkipWithError("the packing process failed");
    state.counters["minor_faults"] = static_cast<double>(ChildMinorFaults() - faults) / static_cast<double>(state.iterations());
    Finish(state, data);
    QFile::remove(archive);
}

void BM_Pack_InfoZip(benchmark::State& state)
{
    Data& data = Folder();
    const QString archive = data.dir.filePath(QStringLiteral("infozip.zip"));
    const long faults = ChildMinorFaults();
    for (auto _ : state) {
        QFile::remove(archive);
        if (!Run(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-j"), archive} + data.files))
            state.SkipWithError("zip failed");
    }
    state.counters["minor_faults"] = static_cast<double>(ChildMinorFaults() - faults) / static_cast<double>(state.iterations());
    Finish(state, data);
    QFile::remove(archive);
}

void BM_Unpack_TZip(benchmark::State& state)
{
    Data& data = Folder();
    const QString target = data.dir.filePath(QStringLiteral("unpacked"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        state.ResumeTiming();
        TZip zip;
        zip.ShowProgressDialog = false;
        zip.SetArchiveName(data.reference);
        zip.ExtractFolder = target;
        zip.ExtractFlags = 1;
        if (zip.ExtractArchive() != kFiles)
            state.SkipWithError("TZip did not extract every file");
    }
    Finish(state, data);
    QDir(target).removeRecursively();
}

void BM_Unpack_InfoZip(benchmark::State& state)
{
    Data& data = Folder();
    const QString target = data.dir.filePath(QStringLiteral("unpacked"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        state.ResumeTiming();
        if (!Run(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), data.reference, QStringLiteral("-d"), target}))
            state.SkipWithError("unzip failed");
    }
    Finish(state, data);
    QDir(target).removeRecursively();
}

BENCHMARK(BM_Pack_TZip)->Unit(benchmark::kMillisecond)->Iterations(BenchSmoke::Size(3, 1))->UseRealTime();
BENCHMARK(BM_Pack_TZipFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(BenchSmoke::Size(3, 1))->UseRealTime();
BENCHMARK(BM_Pack_InfoZip)->Unit(benchmark::kMillisecond)->Iterations(BenchSmoke::Size(3, 1))->UseRealTime();
BENCHMARK(BM_Unpack_TZip)->Unit(benchmark::kMillisecond)->Iterations(BenchSmoke::Size(3, 1))->UseRealTime();
BENCHMARK(BM_Unpack_InfoZip)->Unit(benchmark::kMillisecond)->Iterations(BenchSmoke::Size(3, 1))->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--pack-once") == 0)
        return PackOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        std::fprintf(stderr, "bench_zip: Debian's zip and unzip are needed (scripts/setup installs them)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Reading and writing a 5,000-key INI file through the profile layer: every key read, one key written through, and
// all 5,000 keys of a new file written in one settings pass (the file replaced once).
// Target: the 5,000 keys of the pass, reaching the disk, under 1 s.
#include "bench/BenchSmoke.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int kKeys = BenchSmoke::Size(5000, 100);

QString MakeFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("big.ini"));
    QByteArray text;
    for (int s = 0; s < 50; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < kKeys / 50; ++k)
            text += "Key" + QByteArray::number(k) + "=Valore numero " + QByteArray::number(s * 1000 + k) + "\r\n";
        text += "\r\n";
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Every key read once from a file that another process could change between reads.
void BM_ReadAllKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = MakeFile(dir);
    for (auto _ : state) {
        TIniFile::ClearCache();
        TIniFile ini(path);
        qsizetype total = 0;
        for (int s = 0; s < 50; ++s) {
            const QString section = QStringLiteral("section%1").arg(s);
            for (int k = 0; k < kKeys / 50; ++k)
                total += ini.ReadString(section, QStringLiteral("KEY%1").arg(k)).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_ReadAllKeys)->Unit(benchmark::kMillisecond);

// One write-through of a key into the 5,000-key file (the file is replaced atomically each time).
void BM_WriteOneKey(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = MakeFile(dir);
    TIniFile ini(path);
    int n = 0;
    for (auto _ : state)
        ini.WriteString(QStringLiteral("Section25"), QStringLiteral("Key%1").arg(n++ % 100), QStringLiteral("nuovo"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteOneKey)->Unit(benchmark::kMillisecond);

// Writing all 5,000 keys of a new file in one settings pass, the file reaching the disk once when it commits.
void BM_WriteAllKeysInAPass(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.ini"));
        TIniFile ini(path);
        TIniPass pass(path);
        for (int s = 0; s < 50; ++s)
            for (int k = 0; k < kKeys / 50; ++k)
                ini.WriteString(QStringLiteral("Section%1").arg(s), QStringLiteral("Key%1").arg(k), QStringLiteral("v"));
        pass.Commit();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_WriteAllKeysInAPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

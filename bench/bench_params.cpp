// Loading the parameter documents of an application of 100,000 parameters: the application document read into
// records, then a user's value for every one of them, alone and through the parameter manager on the embedded
// test database (the archive rows read, the user looked up). Target: the manager's load under a second of
// processor time. Saving: a pass setting 100,000 user values grows in proportion to their number. A document
// 20,000 levels deep is refused at once. Saving a user document of 330,000 users (50 MB) through the manager, with
// the peak of the memory the save takes over the loaded state, per byte of the document: target a few bytes, where
// the DOM of the document alone takes some sixty.
#include "bench/BenchSmoke.h"
#include "framework/QzCParamManager.h"
#include "framework/QzUMessages.h"
#include "framework/QzUXMLParams.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "tests/support/ParamArchive.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kParams = BenchSmoke::Size(100000, 200);

QByteArray ApplicationText()
{
    QByteArray text = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<Application Code=\"VRO\" Name=\"Registro\">\n"
                      "  <Categories><Category Name=\"GEN\" Caption=\"Generale\"/></Categories>\n  <Parameters>\n";
    for (int i = 0; i < kParams; ++i)
        text += "    <Param Name=\"P" + QByteArray::number(i) + "\" Category=\"GEN\" Caption=\"Parametro " +
                QByteArray::number(i) + "\" Type=\"integer\" Visible=\"1\" ReadOnly=\"0\" Default=\"" +
                QByteArray::number(i % 97) + "\"/>\n";
    return text + "  </Parameters>\n</Application>\n";
}

QByteArray UserText()
{
    QByteArray text = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<UserMain>\n  <User Id=\"U_7\">\n"
                      "    <UserAppl Code=\"A_VRO\">\n";
    // In the reverse order of the definitions: no lookup may count on the two lists walking together.
    for (int i = kParams - 1; i >= 0; --i)
        text += "      <UserParam Name=\"p" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "</UserParam>\n";
    return text + "    </UserAppl>\n  </User>\n</UserMain>\n";
}

void BM_LoadParameterDocuments(benchmark::State& state)
{
    const QString application = QString::fromUtf8(ApplicationText());
    const QString user = QString::fromUtf8(UserText());
    const QStringList codes{QStringLiteral("A_VRO")};
    for (auto _ : state) {
        TQzXMLParamList list;
        LoadApplicationParams(application, list);
        if (!LoadUserValuesText(user, QStringLiteral("U_7"), codes, list) || list.Count() != kParams
            || list.Items(kParams - 1)->Value != QString::number(kParams - 1)) {
            state.SkipWithError("wrong values");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_LoadParameterDocuments)->Unit(benchmark::kMillisecond);

// The archive holding the two documents, and the user MARIO (id 7).
struct ManagerFixture : TestSupport::ParamArchive {
    ManagerFixture() : ParamArchive("VRO", ApplicationText(), UserText()) {}
};

// A line "<key> <n> kB" of the process's status.
long long StatusKb(const char* key)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long long kb = 0;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, length) == 0) {
            kb = std::atoll(line + length);
            break;
        }
    std::fclose(status);
    return kb;
}

// Processor time of the whole process: the database engine's threads count.
void BM_ManagerLoadParameters(benchmark::State& state)
{
    static ManagerFixture fixture;
    for (auto _ : state) {
        TQzParamManager manager;
        manager.ApplCodeList = QStringList{QStringLiteral("VRO=")};
        manager.SetDBConnection(&fixture.connection);
        manager.SetUserName(QStringLiteral("MARIO"));
        manager.LoadParameters(&manager.Params());
        const TQzXMLParamList& list = manager.Params();
        if (list.Count() != kParams || list.Items(kParams - 1)->Value != QString::number(kParams - 1)) {
            state.SkipWithError("wrong values");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_ManagerLoadParameters)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Categories 20,000 deep (0.6 MB): refused at the first level past the bound, without reading on.
void BM_DeepDocumentRefused(benchmark::State& state)
{
    const int levels = 20000;
    const QString text = QStringLiteral("<Application Code=\"VRO\"><Categories>")
        + QStringLiteral("<Category Name=\"C\" Caption=\"c\">").repeated(levels)
        + QStringLiteral("</Category>").repeated(levels) + QStringLiteral("</Categories></Application>");
    for (auto _ : state) {
        TQzXMLParamList list;
        QStringList lines;
        try {
            LoadApplicationParams(text, list, &lines);
            state.SkipWithError("read");
            return;
        } catch (const EQzXMLSyntaxError&) {
        }
    }
}
BENCHMARK(BM_DeepDocumentRefused)->Unit(benchmark::kMicrosecond);

// Setting every value of the user document in one pass, as a save of all of them does: once into a document
// that has them (each found by its name), once into an empty one (each added). Linear: twice the values, about
// twice the time.
void BM_SetUserParamPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool existing = state.range(1) != 0;
    QDomDocument stored;
    if (existing && !stored.setContent(UserText())) {
        state.SkipWithError("document not read");
        return;
    }
    std::vector<QString> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(QStringLiteral("P") + QString::number(i));
    const QString value = QStringLiteral("nuovo");
    for (auto _ : state) {
        state.PauseTiming();
        QDomDocument document = existing ? stored.cloneNode(true).toDocument() : NewUserMain();
        state.ResumeTiming();
        TXMLUserParamPass pass(document);
        for (const QString& name : names)
            pass.Set(name, QStringLiteral("U_7"), value, QStringLiteral("A_VRO"));
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SetUserParamPass)
    ->ArgsProduct({{kParams / 4, kParams / 2, kParams}, {0, 1}})
    ->ArgNames({"values", "existing"})
    ->Unit(benchmark::kMillisecond);

// The resident peak from now on: the kernel's high-water mark starts again at the present use.
long long ResetPeak()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    return StatusKb("VmHWM:");
}

void BM_SaveLargeUserDocument(benchmark::State& state)
{
    static const QByteArray application = R"(<?xml version="1.0" standalone="yes"?>
<Application Code="VRO" Name="Registro">
  <Parameters><Param Name="VRO_Nota" Category="GEN" Caption="Nota" Type="string" Default="-"/></Parameters>
</Application>)";
    const int users = BenchSmoke::Size(330000, 200);
    static const QByteArray document = TestSupport::ManyUsersDocument(users);
    static TestSupport::ParamArchive archive("VRO", application, document);
    double peak = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TQzParamManager manager;
        manager.ApplCodeList = QStringList{QStringLiteral("VRO=")};
        manager.SetDBConnection(&archive.connection);
        manager.SetUserName(QStringLiteral("MARIO"));
        manager.LoadParameters(&manager.Params());
        manager.Params().Items(0)->SetValue(QStringLiteral("giro %1").arg(++round));
        const long long before = ResetPeak();
        state.ResumeTiming();
        manager.SaveUserParameters();
        state.PauseTiming();
        peak = std::max(peak, static_cast<double>(StatusKb("VmHWM:") - before) * 1024.0 / document.size());
        state.ResumeTiming();
    }
    state.counters["document_MB"] = static_cast<double>(document.size()) / 1e6;
    state.counters["peak_bytes_per_byte"] = peak;
}
BENCHMARK(BM_SaveLargeUserDocument)->Unit(benchmark::kMillisecond)->Iterations(BenchSmoke::Size(3, 1));

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

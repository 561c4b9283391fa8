// Loading the parameter documents of an application of 100,000 parameters: the application document read into
// records, then a user's value for every one of them. Target: under a second for both together, the reading of
// the two texts included. Saving: a pass setting 100,000 user values grows in proportion to their number.
#include "bench/BenchSmoke.h"
#include "framework/QzUXMLParams.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <benchmark/benchmark.h>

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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Loading the parameter documents of an application of 100,000 parameters: the application document read into
// records, then a user's value for every one of them. Target: under a second for both together, the XML parser's
// reading of the two texts included.
#include "bench/BenchSmoke.h"
#include "framework/QzUXMLParams.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <benchmark/benchmark.h>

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
    const QByteArray application = ApplicationText();
    const QByteArray user = UserText();
    for (auto _ : state) {
        QDomDocument appDocument;
        QDomDocument userDocument;
        if (!appDocument.setContent(application) || !userDocument.setContent(user)) {
            state.SkipWithError("documents not read");
            return;
        }
        TQzXMLParamList list;
        LoadApplicationParams(appDocument, list);
        LoadUserValues(userDocument, QStringLiteral("U_7"), QStringLiteral("A_VRO"), list);
        if (list.Count() != kParams || list.Items(kParams - 1)->Value != QString::number(kParams - 1)) {
            state.SkipWithError("wrong values");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_LoadParameterDocuments)->Unit(benchmark::kMillisecond);

// The same without the XML parser: the records and the user's values from documents already read.
void BM_RecordsFromReadDocuments(benchmark::State& state)
{
    QDomDocument appDocument;
    QDomDocument userDocument;
    if (!appDocument.setContent(ApplicationText()) || !userDocument.setContent(UserText())) {
        state.SkipWithError("documents not read");
        return;
    }
    for (auto _ : state) {
        TQzXMLParamList list;
        LoadApplicationParams(appDocument, list);
        LoadUserValues(userDocument, QStringLiteral("U_7"), QStringLiteral("A_VRO"), list);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_RecordsFromReadDocuments)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Height calculation of text objects as the band runtime asks for it while building: every object expanded,
// laid out at 96 pixels per inch on the shared measuring canvas, and measured.
// Target: CalcHeight of 10,000 text objects holding a 300-character paragraph, 80 mm wide, in under 0.5 s.
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// 300 characters of ordinary Italian prose.
QString Paragraph(int seed)
{
    static const QString words[] = {
        QStringLiteral("il"), QStringLiteral("consiglio"), QStringLiteral("di"), QStringLiteral("classe"),
        QStringLiteral("propone"), QStringLiteral("per"), QStringLiteral("l'alunno"), QStringLiteral("una"),
        QStringLiteral("valutazione"), QStringLiteral("sufficiente"), QStringLiteral("nelle"),
        QStringLiteral("materie"), QStringLiteral("scientifiche,"), QStringLiteral("con"), QStringLiteral("debito"),
        QStringLiteral("formativo"), QStringLiteral("da"), QStringLiteral("recuperare"), QStringLiteral("entro"),
        QStringLiteral("settembre."),
    };
    QString text;
    int k = seed;
    while (text.size() < 300) {
        text += words[k % 20] + u' ';
        k = k * 7 + 3;
    }
    return text.left(300);
}

void BM_CalcHeight(benchmark::State& state)
{
    frEngineStart();
    const int width = static_cast<int>(std::lround(80 / 25.4 * frUnitsPerInch));  // 80 mm in report units
    std::vector<std::unique_ptr<TfrMemoView>> objects;
    objects.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        auto m = std::make_unique<TfrMemoView>();
        m->Memo = QStringList{Paragraph(i)};
        m->SetBounds(20, 20, width, 40);
        objects.push_back(std::move(m));
    }
    frOutputMode = 1;
    qint64 total = 0;
    for (auto _ : state) {
        for (auto& m : objects)
            total += m->CalcHeight();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * 10000);
    objects.clear();
    frEngineStop();
}
BENCHMARK(BM_CalcHeight)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

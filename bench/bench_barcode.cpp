// A label sheet as a report prints it: 200 EAN-13 barcode objects with their text drawn onto a 96-dpi page image
// (8 columns of 25 labels on an A3 sheet).
// Target: the whole sheet in under 20 ms.
#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/frBarcod.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_LabelSheet(benchmark::State& state)
{
    frEngineStart();
    frOutputMode = 1;
    std::vector<std::unique_ptr<TfrBarCodeView>> labels;
    labels.reserve(200);
    for (int i = 0; i < 200; ++i) {
        auto bar = std::make_unique<TfrBarCodeView>();
        bar->BarType = bcCodeEAN13;
        bar->CheckSum = true;
        bar->Memo = QStringList{QStringLiteral("8003%1").arg(100000 + i * 37, 8, 10, QLatin1Char('0'))};
        bar->SetBounds(20 + (i % 8) * 138, 20 + (i / 8) * 60, 95, 50);
        labels.push_back(std::move(bar));
    }
    QImage page(1123, 1587, QImage::Format_RGB32);
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    for (auto _ : state) {
        page.fill(Qt::white);
        TCanvas canvas(&page);
        for (auto& bar : labels)
            bar->Draw(canvas);
    }
    benchmark::DoNotOptimize(page.constBits());
    state.SetItemsProcessed(state.iterations() * 200);
    labels.clear();
    frEngineStop();
}

}  // namespace

BENCHMARK(BM_LabelSheet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

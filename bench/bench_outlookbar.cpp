// Painting of the outlook bar, which runs whenever the mouse crosses a caption strip or a button: a whole header
// of the main window's size in each body fill, and one button over a transparent background. A frame of the screen
// (16 ms) must hold several of them.
#include "controls/ImgList.h"
#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// Times Render() on a header and on a button of a small outlook bar built in memory and never
// shown. Both benchmarks construct a Bar, set the one property under test before the loop, and
// leave only the Render() call inside it. Member order matters here: bar's initializer takes the
// address of form, so form has to be declared first.
struct Bar {
    QWidget form;
    TImageList icons{32, 32};
    TmxOutlookBar* bar = new TmxOutlookBar(&form);
    TmxOutlookBarHeader* header;
    QList<TOutlookButton*> buttons;
    Bar()
    {
        form.resize(89, 700);
        bar->setGeometry(0, 0, 89, 700);
        bar->SetFlat(true);
        bar->HeaderSettings().SetViewStyle(vsAdvanced);
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(qRgb(200, 40, 40));
        icons.Add(icon);
        header = bar->AddHeader(QStringLiteral("Valutazione"));
        bar->AddHeader(QStringLiteral("Ambiente di lavoro"));
        bar->SetActiveHeader(header);
        // Six buttons share image 0 of the one-icon list, so the list must live as long as they
        // are painted.
        for (int i = 0; i < 6; ++i) {
            auto* b = new TOutlookButton;
            b->SetCaption(QStringLiteral("Comando %1").arg(i));
            b->SetLargeImages(&icons);
            b->SetImageIndex(0);
            header->AddButton(b);
            buttons.append(b);
        }
        // A first paint before timing, so that pending layout and other first-time work stays out
        // of the measured loop.
        header->grab();
    }
};

void BM_HeaderPaint(benchmark::State& state)
{
    Bar b;
    switch (state.range(0)) {
    case 0: break;  // plain colour
    case 1:
        b.header->Gradient().SetGradientType(gtt2b);
        b.header->Gradient().SetBackStyle(bsGradient);
        break;
    case 2:
        b.header->Gradient().SetGradientType(gts2c);
        b.header->Gradient().SetBackStyle(bsGradient);
        break;
    case 3:
        b.header->Gradient().SetGradientType(gttb2c);
        b.header->Gradient().SetBackStyle(bsGradient);
        break;
    case 4: {
        QImage tile(16, 16, QImage::Format_RGB32);
        tile.fill(qRgb(90, 90, 120));
        b.header->SetBitmap(tile);
        b.header->SetBitmapCopy(bcSrcPaint);
        break;
    }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(b.header->Render());
}
// Both ends are included, giving one run per case of the switch; a value without a case would
// silently time the plain colour again.
BENCHMARK(BM_HeaderPaint)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ButtonPaint(benchmark::State& state)
{
    Bar b;
    TOutlookButton* button = b.buttons[1];
    // Argument 0 times the opaque button, 1 the transparent one.
    button->SetTransparent(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(button->Render());
}
BENCHMARK(BM_ButtonPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform while being constructed; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

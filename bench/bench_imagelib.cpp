// Filling image lists from the image library the build draws: every frame and main window does it when created.
#include "controls/ImgList.h"
#include "framework/QzUImgList.h"
#include "platform/ImageLibrary.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

const QString kLibrary = QStringLiteral(TERVALIS_IMAGE_LIBRARY);

// The entry frames' tool bar: twelve glyphs, icons first, else bitmaps.
void BM_FrameToolBar(benchmark::State& state)
{
    const QStringList names = {
        QStringLiteral("CARSAVE"),   QStringLiteral("CARSELDATO"), QStringLiteral("DATIANAGRAFICI"),
        QStringLiteral("CARSELCOL"), QStringLiteral("CARIMPPAR"),  QStringLiteral("CARVTPVOT"),
        QStringLiteral("CARSUMCRE"), QStringLiteral("CARTOTCRE"),  QStringLiteral("CARDEBDEFAULT"),
        QStringLiteral("STORICOHTML"), QStringLiteral("QZDELETE"), QStringLiteral("RPTTEMPLATE"),
    };
    for (auto _ : state) {
        TImageList list(16, 16);
        LoadImageListFromModule(list, names, kLibrary, ImgKindIconOrBitmap);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_FrameToolBar)->Unit(benchmark::kMillisecond);

// The outlook bar's six command icons at 32 x 32.
void BM_OutlookBarIcons(benchmark::State& state)
{
    const QStringList names = {QStringLiteral("VOTI E ASSENZE"), QStringLiteral("DEBITI"), QStringLiteral("STAMPE"),
                               QStringLiteral("IMPORT"), QStringLiteral("EXPORT"), QStringLiteral("PERCORSO")};
    for (auto _ : state) {
        TImageList list(32, 32);
        LoadImageListFromModule(list, names, kLibrary, ImgKindIcon);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_OutlookBarIcons)->Unit(benchmark::kMillisecond);

// The splash's picture.
void BM_SplashBitmap(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadBitmapFromModule(kLibrary, QStringLiteral("QZSPLASH")).width());
}
BENCHMARK(BM_SplashBitmap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

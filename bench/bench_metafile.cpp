// A page of a grade list as an enhanced metafile of about 2,000 records (texts, frames, lines, fills), played
// back by our metafile player onto an A4 page at 96 dpi, beside drawing the same page from its canvas recording.
// Target: playing back (BM_PlayEmf/0) within three times the recording's drawing. Counters: records.
// Beside it (BM_PlayEmf/1), a damaged file of about 50 KB whose 56 bitmap records each name a source 8,388,624
// pixels wide on a 16 x 16 bitmap: target a few milliseconds a play (the source is held to the bitmap, so nothing
// grows with the width named), no picture kept larger than its bitmap. Counters: bytes, the largest picture kept
// (pixels).
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/MetafilePlayer.h"
#include "report/export/core/ZeZA_E_EMFWriter.h"
#include "tests/platform/MetafileBytes.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

namespace {

// 52 rows of a grade list, each a frame, a fill, a line and texts in changing fonts and colours.
TMetafile Page()
{
    TMetafile page(QSize(794, 1123));
    TCanvas c(&page);
    for (int row = 0; row < 52; ++row) {
        const int y = 30 + row * 20;
        c.Brush.Style = bsSolid;
        c.Brush.Color = row % 2 ? RGBColor(235, 235, 255) : clWhite;
        c.Pen.Color = clBlack;
        c.Pen.Width = row % 5 == 0 ? 2 : 1;
        c.Rectangle(30, y, 764, y + 19);
        c.MoveTo(300, y);
        c.LineTo(300, y + 19);
        c.Brush.Style = bsClear;
        c.Font.Name = QStringLiteral("Arial");
        c.Font.SetSize(10);
        c.Font.Style = row % 3 ? 0 : fsBold;
        c.Font.Color = row % 4 ? clBlack : RGBColor(160, 0, 0);
        c.TextOut(36, y + 2, QStringLiteral("Alunno %1 Cognome Nome").arg(row + 1));
        for (int k = 0; k < 6; ++k) {
            c.Font.Color = k % 2 ? clBlack : RGBColor(0, 0, 140);
            c.TextRect(QRect(310 + k * 74, y + 1, 70, 17), 312 + k * 74, y + 2, QString::number(4 + (row + k) % 7));
        }
        c.Brush.Style = bsSolid;
        c.Brush.Color = RGBColor(200, 230, 200);
        c.FillRect(QRect(740, y + 4, 12, 12));
    }
    return page;
}

QByteArray Emf(const TMetafile& page) { return ZezaMetafileToEMF(page, page.Frame(), true); }

int RecordsOf(const QByteArray& emf)
{
    TMetafile recording;
    return MetafilePlayer::Record(emf, recording).Records;
}

QByteArray DamagedBitmaps()
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    MetafileBytes::Emf emf(794, 1123);
    for (int i = 0; i < 56; ++i)
        emf.Dib(QRect(10 + i * 12, 10 + i * 18, 64, 64), QRect(0, 0, 8388624, 16), picture);
    return emf.Bytes();
}

// The largest picture a recording of the bytes keeps, in pixels.
qint64 LargestPictureKept(const QByteArray& emf)
{
    TMetafile recording;
    MetafilePlayer::Record(emf, recording);
    qint64 largest = 0;
    for (const TMetaRecord& r : recording.Records())
        if (r.Kind == TMetaRecordKind::Image)
            largest = std::max<qint64>(largest, qint64(r.Image.width()) * r.Image.height());
    return largest;
}

// Each iteration draws onto the same A4 page at 96 dpi, white again.
template <typename Draw>
void DrawOnPages(benchmark::State& state, Draw draw)
{
    QImage image(794, 1123, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        TCanvas canvas(&image);
        draw(canvas, QRect(0, 0, 794, 1123));
    }
}

// The files played back: how each is made and what is counted beside its time.
struct PlayCase {
    const char* name;
    QByteArray (*bytes)();
    void (*count)(const QByteArray& emf, benchmark::State& state);
};
const PlayCase kPlayCases[] = {
    {"grade list page", [] { return Emf(Page()); },
     [](const QByteArray& emf, benchmark::State& state) { state.counters["records"] = RecordsOf(emf); }},
    {"damaged bitmap records", DamagedBitmaps,
     [](const QByteArray& emf, benchmark::State& state) {
         state.counters["bytes"] = static_cast<double>(emf.size());
         state.counters["largest_picture_px"] = static_cast<double>(LargestPictureKept(emf));
     }},
};

void BM_PlayEmf(benchmark::State& state)
{
    const PlayCase& c = kPlayCases[state.range(0)];
    state.SetLabel(c.name);
    const QByteArray emf = c.bytes();
    DrawOnPages(state, [&](TCanvas& canvas, const QRect& page) { MetafilePlayer::Play(emf, canvas, page); });
    c.count(emf, state);
}

void BM_DrawPageFromRecording(benchmark::State& state)
{
    const TMetafile page = Page();
    DrawOnPages(state, [&](TCanvas& canvas, const QRect& area) { page.PlayInto(canvas, area); });
    state.counters["records"] = static_cast<double>(page.Records().size());
}

}  // namespace

BENCHMARK(BM_PlayEmf)->DenseRange(0, static_cast<int>(std::size(kPlayCases)) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPageFromRecording)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

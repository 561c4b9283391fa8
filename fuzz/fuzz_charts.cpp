// Feeds arbitrary bytes to the chart, the OLE view and the nine dialog controls: their records (template and
// prepared forms, any stream version, an OLE frame end anywhere), each object read then written again and drawn on a
// small page; and the chart's own parsing, top-N grouping and drawing on arbitrary lists. Nothing may crash, hang or
// show undefined behaviour; refusals are the readers' own exceptions.
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassTemplate.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

QImage* g_page = nullptr;

std::unique_ptr<TfrView> Make(int kind)
{
    if (kind == 0)
        return std::make_unique<TfrChartView>();
    if (kind == 1)
        return std::make_unique<TfrOLEView>();
    // The dialog controls stand last in the library's table.
    const std::span<const TfrObjectsAddIn> addIns = frObjectsAddIns();
    const std::span<const TfrObjectsAddIn> controls = addIns.last(9);
    return std::unique_ptr<TfrView>(controls[(kind - 2) % 9].Create());
}

void Draw(TfrView& view)
{
    if (!(view.FrameWidth >= 0 && view.FrameWidth <= 50))
        view.FrameWidth = 1;
    view.Left = view.Left % 200;
    view.Top = view.Top % 200;
    view.Width = view.Width % 300;
    view.Height = view.Height % 300;
    g_page->fill(Qt::white);
    TCanvas canvas(g_page);
    view.Draw(canvas);
}

void Record(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const int kind = data[0] % 11;
    const bool prepared = data[1] & 1;
    frOutputMode = (data[1] & 2) ? 0 : 1;
    frStreamVersion = 21 + (data[1] >> 2) % 5;
    QByteArray bytes(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
    // The frame end of a template object: anywhere in the record, or none.
    frObjectFrameEnd = data[2] == 0xFF ? -1 : std::min<qint64>(bytes.size(), data[2] * 4);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    std::unique_ptr<TfrView> view = Make(kind);
    view->StreamMode = prepared ? 1 : 0;
    try {
        view->LoadFromStream(in);
    } catch (const Exception&) {
        frObjectFrameEnd = -1;
        return;
    }
    frObjectFrameEnd = -1;
    QByteArray out;
    QBuffer writer(&out);
    writer.open(QIODevice::WriteOnly);
    try {
        frStreamVersion = frCurrentStreamVersion;
        view->SaveToStream(writer);
    } catch (const Exception&) {
    }
    Draw(*view);
}

// Two lists from the input drawn by a chart of a type and options from its first bytes.
void Lists(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    TfrChartView chart;
    chart.ChartOptions.ChartType = data[0] % 7;
    chart.ChartOptions.Dim3D = data[1] & 1;
    chart.ChartOptions.IsSingle = data[1] & 2;
    chart.ChartOptions.ShowLegend = data[1] & 4;
    chart.ChartOptions.ShowAxis = data[1] & 8;
    chart.ChartOptions.ShowMarks = data[1] & 16;
    chart.ChartOptions.Colored = data[1] & 32;
    chart.ChartOptions.MarksStyle = data[2] % 6;
    chart.ChartOptions.TopNum = static_cast<qint8>(data[3]);
    chart.OthersLabel = (data[1] & 64) ? QStringLiteral("Altri") : QString();
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4));
    chart.Memo = text.split(u'\n');
    chart.SetBounds(0, 0, 40 + data[2] % 160, 30 + data[3] % 170);
    Draw(chart);
    QString labels = chart.Memo.value(0), values = chart.Memo.value(1);
    TfrChartView::GroupTopN(labels, values, chart.ChartOptions.TopNum, chart.OthersLabel);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: the process ends inside libFuzzer, after Qt's own statics are gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    frEngineStart();
    frObjectsStart();
    g_page = new QImage(200, 200, QImage::Format_RGB32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 0x80)
        Lists(data + 1, size - 1);
    else
        Record(data, size);
    return 0;
}

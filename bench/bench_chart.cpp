// A report with a chart per group: 1,000 groups of 20 values collected from two text objects of the detail band,
// each group's chart printed in its footer; built into prepared pages, then every page drawn at 96 dpi.
// Target: built and drawn under 1 s. Counters: pages, us_per_group.
#include "platform/Canvas.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QGuiApplication>
#include <QImage>
#include <QObject>

#include <benchmark/benchmark.h>

namespace {

// Measures building and drawing a grouped report whose footer chart is fed by the detail texts.
// ChartReport fills a data set in memory, wraps it for the detail band and lays out bands, texts
// and chart, which refer to each other by name. The benchmark makes that report once, then in each
// round clears the prepared pages, prepares them again and draws them in turn onto one image. The
// engine has to be started before the report exists and stopped after it is gone.
struct ChartReport {
    QObject form;
    TfrReport* report = nullptr;

    ChartReport(int groups, int values)
    {
        form.setObjectName(QStringLiteral("fmBench"));
        auto* data = new TClientDataSet(&form);
        data->setObjectName(QStringLiteral("cdsVoti"));
        data->FieldDefs().Add(QStringLiteral("iGruppo"), ftInteger);
        data->FieldDefs().Add(QStringLiteral("sMateria"), ftString, 20);
        data->FieldDefs().Add(QStringLiteral("rVoto"), ftFloat);
        data->CreateDataSet();
        TField* group = data->FieldByName(QStringLiteral("iGruppo"));
        TField* subject = data->FieldByName(QStringLiteral("sMateria"));
        TField* mark = data->FieldByName(QStringLiteral("rVoto"));
        // Rows go in group by group, so the group header's expression changes value only where the
        // next group starts.
        for (int g = 0; g < groups; ++g)
            for (int v = 0; v < values; ++v) {
                data->Append();
                group->SetAsInteger(g);
                subject->SetAsString(QStringLiteral("Materia %1").arg(v + 1));
                // Marks run from 4.0 to 9.9 in steps of 0.1: for g = 10 and v = 5, 85 % 60 leaves
                // 25, which gives 6.5.
                mark->SetAsFloat(4 + (g * 7 + v * 3) % 60 / 10.0);
                data->Post();
            }
        data->First();
        auto* source = new TfrDBDataSet(&form);
        source->setObjectName(QStringLiteral("frDBVoti"));
        source->SetDataSet(data);

        report = new TfrReport(&form);
        report->setObjectName(QStringLiteral("frCharts"));
        report->ShowProgress = false;
        TfrPage* page = report->Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 40;
        auto band = [&](int type, const QString& name, int top, int height, const QString& sourceName) {
            auto* b = new TfrBandView;
            b->SetBandType(type);
            b->Name = name;
            b->SetBounds(0, top, 700, height);
            b->FormatText = sourceName;
            page->Add(b);
        };
        auto text = [&](const QString& name, int left, int top, const QString& content) {
            auto* m = new TfrMemoView;
            m->Name = name;
            m->SetBounds(left, top, 200, 18);
            m->Memo = QStringList{content};
            m->Flags = flWordWrap;
            page->Add(m);
        };
        band(frbtGroupHeader, QStringLiteral("GroupHeader1"), 40, 20, QStringLiteral("[cdsVoti.iGruppo]"));
        band(frbtMasterData, QStringLiteral("MasterData1"), 70, 2, QStringLiteral("frDBVoti"));
        text(QStringLiteral("Materia"), 40, 70, QStringLiteral("[cdsVoti.sMateria]"));
        text(QStringLiteral("Voto"), 250, 70, QStringLiteral("[cdsVoti.rVoto]"));
        band(frbtGroupFooter, QStringLiteral("GroupFooter1"), 100, 200, {});
        auto* chart = new TfrChartView;
        chart->Name = QStringLiteral("Chart1");
        // The chart spans 102 to 292, inside the footer's 100 to 300; no band is named when it is
        // added, so position alone places it there.
        chart->SetBounds(40, 102, 600, 190);
        chart->ChartOptions.ChartType = 3;
        chart->ChartOptions.ShowAxis = true;
        // Both must equal the Name of a detail text above; the chart is given no other link to its
        // labels and values.
        chart->LegendObj = QStringLiteral("Materia");
        chart->ValueObj = QStringLiteral("Voto");
        page->Add(chart);
    }
};

void BM_ChartPerGroup(benchmark::State& state)
{
    const int groups = static_cast<int>(state.range(0));
    frEngineStart();
    frObjectsStart();
    {
        ChartReport charts(groups, 20);
        QImage image(794, 1123, QImage::Format_RGB32);
        int pages = 0;
        for (auto _ : state) {
            // Each round starts from an empty list, so Count gives the pages of one build and not
            // the sum of the rounds.
            charts.report->EMFPages->Clear();
            if (!charts.report->PrepareReport())
                state.SkipWithError("the build failed");
            pages = charts.report->EMFPages->Count();
            frOutputMode = 1;
            for (int i = 0; i < pages; ++i) {
                TfrEMFPage& p = charts.report->EMFPages->Pages(i);
                p.Visible = true;
                TCanvas canvas(&image);
                charts.report->EMFPages->Draw(i, canvas, QRect(0, 0, image.width(), image.height()));
                // A second Draw with Visible off lets go of the objects the first one loaded, so
                // loaded pages do not pile up over the loop; this release is part of the measured
                // time.
                p.Visible = false;
                charts.report->EMFPages->Draw(i, canvas, QRect(0, 0, image.width(), image.height()));
            }
        }
        state.counters["pages"] = pages;
        // The rate is groups per second and kInvert turns it into seconds per group: 3,000 groups
        // in 2.4 s are 1,250 per second, or 0.0008 s, which the console prints as 800u.
        state.counters["us_per_group"] = benchmark::Counter(static_cast<double>(groups) * state.iterations(),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    frObjectsStop();
    frEngineStop();
}

}  // namespace

BENCHMARK(BM_ChartPerGroup)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // Set before the application object, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

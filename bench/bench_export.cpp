// Exports of a 200-page report of 50 text objects a page (two columns, as a class's proposals print): to a text
// file, to a CSV file, and into the document pack's records (what a PDF, HTML or RTF writer starts from); and the
// same pages with ten shapes each rasterised into pictures for the pack.
// Targets: text and CSV under 0.5 s each; the pack's records of text under 1 s; with 2,000 rasterised shapes
// under 2 s.
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/FR_E_Start.h"
#include "report/export/core/FR_E_TXT.h"
#include "report/export/core/ZeZA_E_Main.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_Shape.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 200;
constexpr int kObjectsPerPage = 50;

void Fill(TfrReport& report, int shapesPerPage)
{
    for (int p = 0; p < kPages; ++p) {
        TfrPage paper(9, 0, 0, -1, 0);
        report.EMFPages->Add(&paper);
        TfrEMFPage& record = (*report.EMFPages)[p];
        record.Page = std::make_unique<TfrPage>(9, 0, 0, -1, 0);
        for (int i = 0; i < kObjectsPerPage; ++i) {
            auto* memo = new TfrMemoView;
            memo->Name = QStringLiteral("Memo%1").arg(i);
            memo->Memo = QStringList{QStringLiteral("Alunno %1 pagina %2: 7,50").arg(i).arg(p + 1)};
            memo->FrameTyp = 15;
            memo->SetBounds(40 + (i % 2) * 350, 40 + (i / 2) * 38, 340, 34);
            record.Page->Add(memo);
        }
        for (int i = 0; i < shapesPerPage; ++i) {
            auto* shape = new TfrShapeView;
            shape->Name = QStringLiteral("Shape%1").arg(i);
            shape->ShapeKind = skEllipse;
            shape->SetBounds(700, 40 + i * 60, 40, 40);
            record.Page->Add(shape);
        }
        report.EMFPages->StorePage(p);
        record.Page.reset();
    }
}

// A writer that keeps nothing: the cost is the base's making of the records.
class TNullWriter : public TZezaExportFilter {
public:
    TNullWriter() { ShowDialog = false; }
    size_t records = 0;
    void EndPage() override
    {
        records += DataRecords().size() + TextRecords().size();
        TZezaExportFilter::EndPage();
    }
};

template <typename Filter>
void Export(benchmark::State& state, int shapes, Filter& filter)
{
    frEngineStart();
    frObjectsStart();
    frExportStart();
    QTemporaryDir dir;
    {
        TfrReport report;
        report.ShowProgress = false;
        frActiveReport = &report;
        Fill(report, shapes);
        filter.ShowDialog = false;
        for (auto _ : state)
            report.ExportTo(&filter, dir.filePath(QStringLiteral("out")));
        frActiveReport = nullptr;
    }
    frExportStop();
    frObjectsStop();
    frClearRegistries();
    frEngineStop();
}

void BM_TextExport(benchmark::State& state)
{
    TfrTextExport filter;
    filter.ExportFrames = true;
    Export(state, 0, filter);
}
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond);

void BM_CsvExport(benchmark::State& state)
{
    TfrCSVExport filter;
    Export(state, 0, filter);
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond);

void BM_PackRecords(benchmark::State& state)
{
    TNullWriter writer;
    Export(state, 0, writer);
    state.counters["records"] = static_cast<double>(writer.records) / state.iterations();
}
BENCHMARK(BM_PackRecords)->Unit(benchmark::kMillisecond);

void BM_PackRecordsWithPictures(benchmark::State& state)
{
    TNullWriter writer;
    Export(state, 10, writer);
}
BENCHMARK(BM_PackRecordsWithPictures)->Unit(benchmark::kMillisecond);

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

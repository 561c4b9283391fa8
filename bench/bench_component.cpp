// The report component's hot paths: the value text of a bracketed expression for every record, the prepared-report
// file of a long report saved and loaded, and one prepared page loaded and drawn.
// Targets: 100,000 records asking GetValueText of "Qty * 2 #N10,2" (OnGetValue answering), and of a dictionary
// field reference over a data set of the layer, each under 0.4 s; a 1,000-page .frp of 50 text objects a page
// saved and loaded (with its check) each under 0.5 s; one page loaded and drawn on a 96-dpi image under 10 ms.
// Peak memory: peak_MB is the largest rise of the resident high-water mark above the resident size during one
// measured round; rss_hwm_MB the process's high-water mark over the last round.
#include "platform/Canvas.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// Times value lookups, the saving and loading of prepared reports, and the drawing of a single
// page. Each benchmark starts the engine, works in an inner block so that its report is destroyed
// first, and then stops the engine. Each round makes a PeakMemory before the work and reads the
// rise after it, and the largest rise is reported. The two loading benchmarks share one prepared
// file, which main writes through File() before any timing begins.
constexpr int kRecords = 100000;
constexpr int kPages = 1000;
constexpr int kObjectsPerPage = 50;

// Finds one figure in the process status by the start of its line, colon included. From "VmRSS:
// 51200 kB" it returns 51200, as stoll skips the blanks and stops at the unit. A key that is not
// found, or a system without /proc, gives -1.
qint64 StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::string(key).size()));
    return -1;
}

// Resets the resident high-water mark; PeakRiseMB then tells how far it rose above the resident size now.
class PeakMemory {
public:
    PeakMemory()
    {
        // Writing 5 here makes Linux set VmHWM back to the current resident size, so an earlier
        // round's peak does not count in this one. The text is buffered and goes out when the
        // stream closes at the end of the constructor.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        m_before = StatusKb("VmRSS:");
    }
    // A mark of 153600 kB over a start of 102400 kB gives 51200 / 1024 = 50. Read it before the
    // next PeakMemory is made, which resets the mark.
    double RiseMB() const { return static_cast<double>(StatusKb("VmHWM:") - m_before) / 1024.0; }
    static double HighWaterMB() { return static_cast<double>(StatusKb("VmHWM:")) / 1024.0; }

private:
    qint64 m_before = 0;
};

// ---- values --------------------------------------------------------------------------------------------------------

void BM_GetValueTextOnGetValue(benchmark::State& state)
{
    frEngineStart();
    {
        TfrReport report;
        report.BindParser();
        frActiveReport = &report;
        int record = 0;
        // The handler answers only to QTY although the expression writes Qty, because the name
        // arrives in upper case. The value follows record, so each call has a new number to
        // compute and format.
        report.OnGetValue = [&record](const QString& name, QVariant& value) {
            if (name == QLatin1String("QTY"))
                value = record * 0.5;
        };
        TfrMemoView memo;
        frActiveView = &memo;
        qint64 chars = 0;
        double peak = 0;
        for (auto _ : state) {
            PeakMemory memory;
            for (record = 0; record < kRecords; ++record)
                chars += report.GetValueText(QStringLiteral("Qty * 2 #N10,2")).size();
            peak = std::max(peak, memory.RiseMB());
        }
        // The loop leaves record at 100000, so Qty is 50000 and twice that, with two decimals
        // after a comma, must read 100000,00.
        if (report.GetValueText(QStringLiteral("Qty * 2 #N10,2")) != QStringLiteral("100000,00"))
            state.SkipWithError("wrong value text");
        benchmark::DoNotOptimize(chars);
        state.counters["records"] = kRecords;
        state.counters["peak_MB"] = peak;
        state.counters["rss_hwm_MB"] = PeakMemory::HighWaterMB();
        frActiveView = nullptr;
    }
    frEngineStop();
}
BENCHMARK(BM_GetValueTextOnGetValue)->Unit(benchmark::kMillisecond);

void BM_GetValueTextDictionaryField(benchmark::State& state)
{
    frEngineStart();
    {
        QObject form;
        auto* rows = new TClientDataSet(&form);
        rows->setObjectName(QStringLiteral("Righe"));
        rows->FieldDefs().Add(QStringLiteral("Qty"), ftInteger);
        rows->FieldDefs().Add(QStringLiteral("Desc"), ftString, 20);
        rows->CreateDataSet();
        for (int i = 0; i < kRecords; ++i) {
            rows->Append();
            rows->FieldByName(QStringLiteral("Qty"))->SetAsInteger(i);
            rows->FieldByName(QStringLiteral("Desc"))->SetAsString(QStringLiteral("riga"));
            rows->Post();
        }
        auto* source = new TfrDBDataSet(&form);
        source->SetDataSet(rows);
        auto* report = new TfrReport(&form);
        report->Dataset = source;
        report->BindParser();
        frActiveReport = report;
        report->Dictionary->VariableEntries.SetVariable(QStringLiteral(" Righe"), QString());
        // Quantita stands for the Qty field of the data set whose object name is Righe, so each
        // lookup goes through the dictionary to the current row.
        report->Dictionary->VariableEntries.SetVariable(QStringLiteral("Quantita"), QStringLiteral("Righe.\"Qty\""));
        TfrMemoView memo;
        frActiveView = &memo;
        qint64 chars = 0;
        double peak = 0;
        for (auto _ : state) {
            PeakMemory memory;
            // Each round starts with the cache cleared, so none profits from values an earlier
            // round left there.
            report->Dictionary->ClearCache();
            for (rows->First(); !rows->Eof(); rows->Next())
                chars += report->GetValueText(QStringLiteral("Quantita")).size();
            peak = std::max(peak, memory.RiseMB());
        }
        // Qty holds the row number counted from 0, so on the last row the answer must be 99999; a
        // value kept from another row would show.
        rows->Last();
        if (report->GetValueText(QStringLiteral("Quantita")) != QString::number(kRecords - 1))
            state.SkipWithError("wrong field value");
        benchmark::DoNotOptimize(chars);
        state.counters["records"] = kRecords;
        state.counters["peak_MB"] = peak;
        state.counters["rss_hwm_MB"] = PeakMemory::HighWaterMB();
        frActiveView = nullptr;
        frActiveReport = nullptr;
    }
    frEngineStop();
}
BENCHMARK(BM_GetValueTextDictionaryField)->Unit(benchmark::kMillisecond);

// ---- prepared reports ------------------------------------------------------------------------------------------------

// A grading sheet of 1,000 pages, 50 text objects each.
void FillPreparedPages(TfrReport& report)
{
    TfrPage paper;
    for (int p = 0; p < kPages; ++p) {
        report.EMFPages->Add(&paper);
        // The new page sits at index p only if the report's list was empty at the start; both
        // callers pass a fresh report.
        TfrEMFPage& record = report.EMFPages->Pages(p);
        record.Page = std::make_unique<TfrPage>();
        for (int i = 0; i < kObjectsPerPage; ++i) {
            auto* memo = new TfrMemoView;
            memo->Name = QStringLiteral("Memo%1").arg(i + 1);
            memo->Memo = QStringList{QStringLiteral("Alunno %1 della pagina %2").arg(i + 1).arg(p + 1),
                                     QStringLiteral("Voto: %1").arg((i * 7 + p) % 10 + 1)};
            memo->FrameTyp = 15;
            // Five columns 140 apart and ten rows 100 apart: i = 7 falls in column 2 of row 1, at
            // 300, 140.
            memo->SetBounds(20 + (i % 5) * 140, 40 + (i / 5) * 100, 130, 40);
            record.Page->Add(memo);
        }
        // StorePage has to run while the objects are still there. Dropping Page afterwards keeps
        // one page of 50 objects alive at a time instead of all 50,000.
        report.EMFPages->StorePage(p);
        record.Page.reset();
    }
}

struct PreparedFile {
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
};

// Writes the file on the first call, which needs a running engine, and hands back the same record
// afterwards. The record is never deleted, so its folder and path stay usable for the whole run.
const PreparedFile& File()
{
    static PreparedFile* file = [] {
        auto* f = new PreparedFile;
        f->path = f->dir.filePath(QStringLiteral("voti.frp"));
        TfrReport report;
        FillPreparedPages(report);
        report.SavePreparedReportToFile(f->path);
        f->size = QFileInfo(f->path).size();
        return f;
    }();
    return *file;
}

void BM_FrpSave(benchmark::State& state)
{
    frEngineStart();
    {
        TfrReport report;
        FillPreparedPages(report);
        // A name of its own, so that the saves leave voti.frp, the input of the loading
        // benchmarks, untouched.
        const QString path = File().dir.filePath(QStringLiteral("salvato.frp"));
        double peak = 0;
        for (auto _ : state) {
            PeakMemory memory;
            report.SavePreparedReportToFile(path);
            peak = std::max(peak, memory.RiseMB());
        }
        state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
        state.counters["peak_MB"] = peak;
        state.counters["rss_hwm_MB"] = PeakMemory::HighWaterMB();
    }
    frEngineStop();
}
BENCHMARK(BM_FrpSave)->Unit(benchmark::kMillisecond);

void BM_FrpLoad(benchmark::State& state)
{
    frEngineStart();
    {
        File();
        TfrReport report;
        double peak = 0;
        for (auto _ : state) {
            PeakMemory memory;
            report.LoadPreparedReportFromFile(File().path);
            peak = std::max(peak, memory.RiseMB());
        }
        // One report takes every load, so finding 1,000 pages at the end also shows that a load
        // replaces the earlier pages instead of adding to them.
        if (report.EMFPages->Count() != kPages)
            state.SkipWithError("pages lost");
        state.counters["file_MB"] = static_cast<double>(File().size) / 1e6;
        state.counters["peak_MB"] = peak;
        state.counters["rss_hwm_MB"] = PeakMemory::HighWaterMB();
    }
    frEngineStop();
}
BENCHMARK(BM_FrpLoad)->Unit(benchmark::kMillisecond);

void BM_LoadAndDrawOnePage(benchmark::State& state)
{
    frEngineStart();
    {
        TfrReport report;
        report.LoadPreparedReportFromFile(File().path);
        frActiveReport = &report;
        TfrEMFPage& record = report.EMFPages->Pages(kPages / 2);
        const QRect rect(0, 0, record.PrnInfo.PageWidth, record.PrnInfo.PageHeight);
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780);  // 96 dpi
        image.setDotsPerMeterY(3780);
        double peak = 0;
        for (auto _ : state) {
            PeakMemory memory;
            image.fill(Qt::white);
            record.Visible = false;  // frees the loaded objects: every round loads the page again
            TCanvas canvas(&image);
            // With Visible off this call lets go of the page's objects; the next one, with Visible
            // on, loads and paints them. The last round therefore ends with the page loaded, which
            // the check below relies on.
            report.EMFPages->Draw(kPages / 2, canvas, rect);
            record.Visible = true;
            report.EMFPages->Draw(kPages / 2, canvas, rect);
            peak = std::max(peak, memory.RiseMB());
        }
        if (!record.Page || record.Page->Objects().size() != kObjectsPerPage)
            state.SkipWithError("page not loaded");
        state.counters["objects"] = kObjectsPerPage;
        state.counters["peak_MB"] = peak;
        state.counters["rss_hwm_MB"] = PeakMemory::HighWaterMB();
        frActiveReport = nullptr;
    }
    frEngineStop();
}
BENCHMARK(BM_LoadAndDrawOnePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    frEngineStart();
    // Built here, with the engine running for just this call, so the cost of writing 1,000 pages
    // falls outside every measured loop.
    File();
    frEngineStop();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

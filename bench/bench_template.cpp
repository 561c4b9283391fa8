// The template snapshot that every report preparation makes: the whole template saved into a memory stream
// before building and read back from it afterwards.
// Target: save and reload of a template of 500 objects in under 10 ms.
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Two report pages of ten bands, each band holding 23 text objects and a line: 500 objects in all, as a grading
// sheet with many columns has them.
void FillTemplate(TfrReport& report)
{
    frActiveReport = &report;
    // Counts objects of every kind and also numbers their names, which keeps them unique: Band1,
    // Memo2 to Memo24, Line25, Band26. The last band is 476, its memos are 477 to 499 and its line
    // is 500.
    int n = 0;
    for (int p = 0; p < 2; ++p) {
        TfrPage* page = report.Pages.Add();
        page->Name = QStringLiteral("Page%1").arg(p + 1);
        for (int b = 0; b < 10; ++b) {
            auto* band = new TfrBandView;
            band->Name = QStringLiteral("Band%1").arg(++n);
            band->SetBandType(b == 0 ? frbtPageHeader : frbtMasterData);
            band->FormatText = QStringLiteral("frdAlunni");
            // Bands are 50 high and 60 apart, so they do not overlap: the second covers 100 to
            // 150, and its line is placed at 150, on its lower edge.
            band->SetBounds(0, 40 + b * 60, 720, 50);
            page->Add(band);
            for (int m = 0; m < 23; ++m) {
                auto* memo = new TfrMemoView;
                memo->Name = QStringLiteral("Memo%1").arg(++n);
                memo->Memo = QStringList{QStringLiteral("[frdAlunni.\"sCognome\"] [frdAlunni.\"sNome\"]"),
                                         QStringLiteral("Voto: [Voto%1]").arg(m)};
                memo->Script = QStringList{QStringLiteral("if Voto < 6 then FillColor := clRed")};
                memo->FrameTyp = 15;
                // The last memo starts at 670 and ends at 698, within the band's width of 720.
                memo->SetBounds(10 + m * 30, 42 + b * 60, 28, 18);
                page->Add(memo);
                if (n >= 500)
                    return;
            }
            auto* line = new TfrLineView;
            line->Name = QStringLiteral("Line%1").arg(++n);
            line->SetBounds(0, 90 + b * 60, 720, 0);
            page->Add(line);
        }
    }
}

int CountObjects(const TfrReport& report)
{
    int n = 0;
    for (TfrPage* page : report.Pages.Pages())
        n += static_cast<int>(page->Objects().size());
    return n;
}

void BM_TemplateSnapshot(benchmark::State& state)
{
    frEngineStart();
    {
        // The inner block destroys the report before the engine is stopped.
        TfrReport report;
        FillTemplate(report);
        // Gives the dictionary an entry too, so the snapshot carries more than pages and objects.
        report.Dictionary->VariableEntries.SetVariable(QStringLiteral("Voto"), QStringLiteral("frdAlunni.\"rVoto\""));
        // Checked ahead of the timing, so a change to FillTemplate cannot quietly alter the size
        // that the target speaks of.
        if (CountObjects(report) != 500)
            state.SkipWithError("the template does not hold 500 objects");
        qint64 bytes = 0;
        for (auto _ : state) {
            QByteArray data;
            // The buffer writes into data, which must therefore be declared first and outlive it.
            // One buffer serves both directions, hence ReadWrite.
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadWrite);
            report.SaveTemplateToStream(buffer);
            // Saving leaves the position at the end, where loading would find nothing to read.
            buffer.seek(0);
            // Loads into the same report, so the next iteration saves what this one rebuilt.
            // Objects lost or doubled in any round would therefore show in the count after the
            // loop.
            report.LoadTemplateFromStream(buffer);
            // Counts the saved size once, although the same bytes are both written and read in an
            // iteration.
            bytes += data.size();
        }
        if (CountObjects(report) != 500)
            state.SkipWithError("the reloaded template lost objects");
        state.SetBytesProcessed(bytes);
        state.counters["objects"] = 500;
    }
    frEngineStop();
}
BENCHMARK(BM_TemplateSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the application is created here; the benchmark starts and stops the engine itself.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

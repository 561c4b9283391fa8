// The rich-text layer and object at the size of a long report.
// Targets: reading, laying out and measuring a 50-page document under 100 ms; a report whose rich object splits
// over 100 pages built under 3 s.
#include "platform/RichLayout.h"
#include "platform/RichText.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_Rich.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <climits>

namespace {

// About `pages` A4 pages of 12-point text with some formatting, as a rich-edit control writes it; with
// `pageNumbers` every paragraph names the page it is printed on, so each part evaluates its values again.
QByteArray Document(int pages, bool pageNumbers = false)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 "
                     "Times New Roman;}}\r\n{\\colortbl ;\\red192\\green0\\blue0;}\r\n\\viewkind4\\uc1";
    const int paragraphs = pages * 9;  // about 9 paragraphs of 5 lines per page
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "\\pard\\fi360\\sa120\\f0\\fs24 Paragrafo " + QByteArray::number(i + 1);
        if (pageNumbers)
            rtf += " (pagina [PAGE#])";
        rtf += ": il consiglio di classe propone per l'alunno una valutazione {\\b sufficiente} nelle materie "
               "scientifiche, con {\\i debito formativo} da recuperare entro settembre; la media \\'e8 "
               "{\\cf1 sei e mezzo} e la frequenza regolare durante l'intero anno scolastico, perch\\'e9 la "
               "classe ha lavorato con impegno e continuit\\'e0 in tutte le discipline.\\par\r\n";
    }
    return rtf + "}\r\n";
}

void BM_ReadLayOutMeasure50Pages(benchmark::State& state)
{
    const QByteArray rtf = Document(50);
    int end = 0;
    for (auto _ : state) {
        QTextDocument doc;
        RichText::LoadRtf(doc, rtf);
        TRichLayout layout(doc, 9000);  // 16 cm
        const int height = layout.TextHeight(0);
        end = layout.Measure(0, height / 2);
        benchmark::DoNotOptimize(height);
    }
    benchmark::DoNotOptimize(end);
}
BENCHMARK(BM_ReadLayOutMeasure50Pages)->Unit(benchmark::kMillisecond);

void BuildRichOver100Pages(benchmark::State& state, bool pageNumbers)
{
    frEngineStart();
    frObjectsStart();
    const QByteArray rtf = Document(110, pageNumbers);  // splits over 100 pages
    int pages = 0;
    for (auto _ : state) {
        TfrReport report;
        report.ShowProgress = false;
        TfrPage* page = report.Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 40;
        auto* band = new TfrBandView;
        band->SetBandType(frbtMasterData);
        band->Name = QStringLiteral("MasterData1");
        band->SetBounds(0, 60, 700, 40);
        band->FormatText = QStringLiteral("1");
        band->Flags = flBandOnFirstPage | flBandOnLastPage | flBandBreaked | 1;
        page->Add(band);
        auto* rich = new TfrRichView;
        rich->Name = QStringLiteral("Rich1");
        rich->SetBounds(40, 62, 600, 30);
        rich->Flags |= 1;
        rich->SetRichText(rtf);
        page->Add(rich);
        report.PrepareReport();
        pages = report.EMFPages->Count();
    }
    state.counters["pages"] = pages;
    frObjectsStop();
    frEngineStop();
}

void BM_BuildRichOver100Pages(benchmark::State& state) { BuildRichOver100Pages(state, false); }
BENCHMARK(BM_BuildRichOver100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildRichWithPageNumbersOver100Pages(benchmark::State& state) { BuildRichOver100Pages(state, true); }
BENCHMARK(BM_BuildRichWithPageNumbersOver100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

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

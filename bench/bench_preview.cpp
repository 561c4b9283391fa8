// A 5,000-page prepared report in the preview window, offscreen: a master band over a plain count of 5,000
// records that starts a new page after each record, so every record is a page of its own (a header, five text
// lines and a footer). The page box is 1000 x 800.
// Targets: layout under 50 ms; a page turn with its paint under 50 ms (at 100 % and at whole page); resident
// memory growth after visiting every page under 20 MB; pages holding loaded objects at most those on screen + 2;
// no build while paging.
// Counters: ms (manual time per step), rss_growth_MB, peak_loaded_pages, most_on_screen, builds_while_paging.
#include "bench/BenchSmoke.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/ui/FR_PreviewForm.h"
#include "report/engine/ui/FR_PreviewLayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace {

const int kPages = BenchSmoke::Size(5000, 20);

qint64 ResidentKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

struct BigPreview {
    QObject owner;
    TfrReport* report = nullptr;
    TfrPreviewForm* form = nullptr;
    int builds = 0;

    BigPreview()
    {
        frEngineStart();
        frResetLastPreviewZoom();
        report = new TfrReport(&owner);
        report->setObjectName(QStringLiteral("frBig"));
        report->ShowProgress = false;
        report->ModalPreview = false;
        TfrPage* page = report->Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 40;
        auto band = [&](int type, const QString& name, int top, int height, const QString& source, quint16 flags) {
            auto* b = new TfrBandView;
            b->SetBandType(type);
            b->Name = name;
            b->SetBounds(0, top, 700, height);
            b->FormatText = source;
            b->Flags = flags;
            page->Add(b);
        };
        auto text = [&](const QString& name, int top, const QString& content) {
            auto* m = new TfrMemoView;
            m->Name = name;
            m->SetBounds(60, top, 600, 18);
            m->Memo = QStringList{content};
            m->Flags = flWordWrap;
            page->Add(m);
        };
        const quint16 always = flBandOnFirstPage | flBandOnLastPage;
        band(frbtPageHeader, QStringLiteral("PageHeader1"), 40, 30, {}, always);
        text(QStringLiteral("Title"), 44, QStringLiteral("Proposte di voto - scrutinio finale"));
        band(frbtMasterData, QStringLiteral("MasterData1"), 100, 120, QString::number(kPages),
             always | flBandNewPageAfter);
        for (int i = 0; i < 5; ++i)
            text(QStringLiteral("Row%1").arg(i), 102 + i * 22,
                 QStringLiteral("Alunno [LINE#] - materia %1 - proposta 7, assenze 12").arg(i + 1));
        band(frbtPageFooter, QStringLiteral("PageFooter1"), 1000, 24, {}, always);
        text(QStringLiteral("Foot"), 1002, QStringLiteral("Pagina [PAGE#]"));
        report->OnBeginDoc = [this] { ++builds; };
        report->PrepareReport();

        form = new TfrPreviewForm;
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->ShowReport(report);
        form->resize(1000 + 16, 800 + 18 + 33);
        QCoreApplication::processEvents();
    }
    ~BigPreview()
    {
        delete form;
        delete report;
        frEngineStop();
    }
    // Made on first use, freed by main while the application still stands: a window outliving QApplication
    // crashes the exit.
    static std::unique_ptr<BigPreview>& Slot()
    {
        static std::unique_ptr<BigPreview> preview;
        return preview;
    }
    static BigPreview& Get()
    {
        if (!Slot())
            Slot() = std::make_unique<BigPreview>();
        return *Slot();
    }
    // Page n current and painted, pending paints done: the state before a timed step.
    void Settle(int page)
    {
        form->SetCurrentPage(page);
        form->ScrollToCurrentPage();
        form->PBox->repaint();
        QCoreApplication::processEvents();
    }
    int OnScreen() const
    {
        int n = 0;
        for (int i = 0; i < form->PageCount(); ++i)
            n += (*form->Pages())[i].Visible ? 1 : 0;
        return n;
    }
};

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void BM_Layout(benchmark::State& state)
{
    BigPreview& b = BigPreview::Get();
    b.form->SetZoom(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        b.form->FormResize();
        state.SetIterationTime(Ms(t) / 1000.0);
    }
    state.counters["pages"] = b.form->PageCount();
}
BENCHMARK(BM_Layout)->Arg(100)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstPaint(benchmark::State& state)
{
    BigPreview& b = BigPreview::Get();
    b.form->SetZoom(100);
    for (auto _ : state) {
        // Nothing loaded, as right after the window opened.
        b.form->ResetView(true);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        b.form->PBox->repaint();
        state.SetIterationTime(Ms(t) / 1000.0);
    }
}
BENCHMARK(BM_FirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+PgDn with the paint of the box; the zoom tag is the argument (100, or 2 for whole page).
void BM_PageTurn(benchmark::State& state)
{
    BigPreview& b = BigPreview::Get();
    b.form->SetZoom(static_cast<int>(state.range(0)));
    b.Settle(1);
    for (auto _ : state) {
        if (b.form->CurrentPage() >= kPages - 1)
            b.Settle(1);
        QElapsedTimer t;
        t.start();
        b.form->HandleKey(Qt::Key_PageDown, Qt::ControlModifier);
        b.form->PBox->repaint();
        state.SetIterationTime(Ms(t) / 1000.0);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PageTurn)->Arg(100)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// From page 1 to page 4,000 (argument 4000) or to the end with Ctrl+End (argument 0), with the paint.
void BM_Jump(benchmark::State& state)
{
    BigPreview& b = BigPreview::Get();
    b.form->SetZoom(100);
    for (auto _ : state) {
        b.Settle(1);
        QElapsedTimer t;
        t.start();
        if (state.range(0) > 0) {
            b.form->SetCurrentPage(static_cast<int>(state.range(0)));
            b.form->ScrollToCurrentPage();
        } else {
            b.form->HandleKey(Qt::Key_End, Qt::ControlModifier);
        }
        b.form->PBox->repaint();
        state.SetIterationTime(Ms(t) / 1000.0);
    }
}
BENCHMARK(BM_Jump)->Arg(BenchSmoke::Size(4000, 10))->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every page visited once with Ctrl+PgDn, each painted: resident memory, the most pages holding loaded objects
// at once against the most on screen, and builds started meanwhile.
void BM_PageThroughAll(benchmark::State& state)
{
    BigPreview& b = BigPreview::Get();
    b.form->SetZoom(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.Settle(1);
        const qint64 before = ResidentKb();
        const int buildsBefore = b.builds;
        b.form->PeakLoadedPages = 0;
        int onScreen = 0;
        QElapsedTimer t;
        t.start();
        while (b.form->CurrentPage() < kPages) {
            b.form->HandleKey(Qt::Key_PageDown, Qt::ControlModifier);
            b.form->PBox->repaint();
            QCoreApplication::processEvents();
            onScreen = std::max(onScreen, b.OnScreen());
        }
        state.SetIterationTime(Ms(t) / 1000.0);
        state.counters["rss_growth_MB"] = static_cast<double>(ResidentKb() - before) / 1024.0;
        state.counters["peak_loaded_pages"] = b.form->PeakLoadedPages;
        state.counters["most_on_screen"] = onScreen;
        state.counters["builds_while_paging"] = b.builds - buildsBefore;
        state.counters["ms_per_page"] = Ms(t) / kPages;
    }
}
BENCHMARK(BM_PageThroughAll)->Arg(100)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BigPreview::Slot().reset();
    return 0;
}

// A 5,000-page prepared report in the preview window, offscreen: a master band over a plain count of 5,000
// records that starts a new page after each record, so every record is a page of its own (a header, five text
// lines and a footer). The page box is 1000 x 800.
// Targets: layout under 50 ms; a page turn with its paint under 50 ms (at 100 % and at whole page); resident
// memory growth after visiting every page under 20 MB; pages holding loaded objects at most those on screen + 2;
// no build while paging.
// Counters: ms (manual time per step), rss_growth_MB, peak_loaded_pages, most_on_screen, builds_while_paging.
// BM_FirstPageTurnXcb: the first turn of a fresh process on the X display (xcb, under Xvfb when no display is set
// and Xvfb is there; the case is left out otherwise), the window shown at 1280 x 1024 as the program's maximised
// preview: Ctrl+PgDn at 100 % and at whole page, PgDn (a scroll inside the page) at 100 % and at page width. A turn
// is timed from the key to the X server done with its paint. Target under 50 ms. Each run is a process of its
// own; counters first_turn_ms and later_turn_ms (the median turn after it).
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
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// The turns of the X display case: the key, its modifiers and the zoom tag (100, 1 page width, 2 whole page).
struct TurnKind {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    int zoom;
};
const TurnKind kTurnKinds[] = {
    {"ctrl+pgdn 100%", Qt::ControlModifier, 100},
    {"ctrl+pgdn whole page", Qt::ControlModifier, 2},
    {"pgdn 100%", Qt::NoModifier, 100},
    {"pgdn page width", Qt::NoModifier, 1},
};

// In the started process (--first-turn KIND): the window shown on the display, page 1 painted, then the turn with
// the paint until the X server has done it, timed; the first turn and the median of the next ten printed as
// "first_turn_ms later_turn_ms".
int FirstTurn(const TurnKind& kind)
{
    BigPreview& b = BigPreview::Get();
    b.form->resize(1280, 1024);
    b.form->show();
    QElapsedTimer wait;
    wait.start();
    while (!b.form->windowHandle()->isExposed() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    b.form->SetZoom(kind.zoom);
    b.Settle(1);
    QGuiApplication::sync();
    std::vector<double> turns;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        b.form->HandleKey(Qt::Key_PageDown, kind.modifiers);
        b.form->PBox->repaint();
        QGuiApplication::sync();
        turns.push_back(Ms(t));
        QCoreApplication::processEvents();
    }
    std::vector<double> later(turns.begin() + 1, turns.end());
    std::sort(later.begin(), later.end());
    std::printf("%.3f %.3f\n", turns.front(), later[later.size() / 2]);
    return 0;
}

QString& SelfPath()
{
    static QString path;
    return path;
}

// Each run a process of its own on the X display, so that the turn is the first of a process.
void BM_FirstPageTurnXcb(benchmark::State& state)
{
    const QString kind = QString::number(state.range(0));
    state.SetLabel(kTurnKinds[state.range(0)].name);
    std::vector<double> first, later;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            p.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                                 QStringLiteral("-screen 0 1280x1024x24"), SelfPath(),
                                                 QStringLiteral("--first-turn"), kind});
        else
            p.start(SelfPath(), {QStringLiteral("--first-turn"), kind});
        // However long a busy machine makes it: the smoke check's own time limit stops a hung one.
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("the process on the X display failed");
            return;
        }
        const QList<QByteArray> figures = p.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2) {
            state.SkipWithError("the process on the X display printed no times");
            return;
        }
        first.push_back(figures[0].toDouble());
        later.push_back(figures[1].toDouble());
        state.SetIterationTime(first.back() / 1000.0);
    }
    std::sort(first.begin(), first.end());
    std::sort(later.begin(), later.end());
    state.counters["first_turn_ms"] = first[first.size() / 2];
    state.counters["later_turn_ms"] = later[later.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const bool firstTurn = argc == 3 && std::strcmp(argv[1], "--first-turn") == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (firstTurn) {
        const int kind = std::atoi(argv[2]);
        if (kind < 0 || kind >= static_cast<int>(std::size(kTurnKinds)))
            return 2;
        const int result = FirstTurn(kTurnKinds[kind]);
        BigPreview::Slot().reset();
        return result;
    }
    SelfPath() = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    // The X display case where there is one to reach.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        benchmark::RegisterBenchmark("BM_FirstPageTurnXcb", BM_FirstPageTurnXcb)
            ->DenseRange(0, static_cast<int>(std::size(kTurnKinds)) - 1)
            ->Iterations(BenchSmoke::Size(5, 1))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BigPreview::Slot().reset();
    return 0;
}

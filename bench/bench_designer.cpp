// One drag step on a page of 500 objects in the designer, offscreen: the mouse move goes to the design surface as
// a Qt event, the document moves what is selected, and the surface paints what changed. Two cases: one object
// dragged (argument 0), and the whole page selected and dragged (argument 1).
// Target: a step handled and painted under 10 ms in both cases.
// Counters: ms (manual time per step), painted_px (area the step repainted), selected (objects moved).
#include "bench/BenchSmoke.h"
#include "platform/Registry.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kObjects = BenchSmoke::Size(500, 50);

struct BigDesign {
    QTemporaryDir registry;
    std::unique_ptr<TfrReport> report;
    std::unique_ptr<TfrDesignerForm> designer;

    BigDesign()
    {
        RegistryStore::SetFolder(registry.path());
        frEngineStart();
        frDesignerUiStart();
        report = std::make_unique<TfrReport>();
        TfrPage* page = report->Pages.Add();
        frActiveReport = report.get();
        // A grid of text objects over the whole page.
        for (int i = 0; i < kObjects; ++i) {
            auto* m = new TfrMemoView;
            m->Name = QStringLiteral("Memo%1").arg(i + 1);
            m->SetBounds(20 + (i % 20) * 36, 20 + (i / 20) * 40, 32, 30);
            m->Memo = QStringList{QStringLiteral("Voto %1").arg(i + 1)};
            m->FrameTyp = 15;
            page->Add(m);
        }
        designer = std::make_unique<TfrDesignerForm>(true);
        designer->Page = page;
        frDesigner = designer.get();
        designer->FormShow();
        designer->show();
        designer->setWindowState(Qt::WindowNoState);
        designer->resize(1200, 900);
        designer->Settings.GridAlign = false;
        designer->SetGridAlign(false);
        QApplication::processEvents();
        designer->Surface()->repaint();
    }
    ~BigDesign()
    {
        designer.reset();
        frDesigner = nullptr;
        frActiveReport = nullptr;
        report.reset();
        frDesignerUiStop();
        frEngineStop();
        RegistryStore::SetFolder(QString());
    }
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        TfrDesignerPage* s = designer->Surface();
        QMouseEvent e(type, QPointF(p), QPointF(s->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    }
};

double Ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void BM_DragStep(benchmark::State& state)
{
    BigDesign b;
    const bool whole = state.range(0) == 1;
    if (whole) {
        b.designer->Document.SelectAll();
        b.designer->Surface()->UpdateChanges();
        QApplication::processEvents();
    }
    // The object in the middle of the grid, pressed on (with the whole page selected, the press keeps it so).
    const int middle = kObjects / 2;
    const QPoint start(20 + (middle % 20) * 36 + 10, 20 + (middle / 20) * 40 + 10);
    b.Send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    QPoint at = start;
    int direction = 1;
    double painted = 0;
    int steps = 0;
    for (auto _ : state) {
        at += QPoint(direction, direction);
        if (at.x() > start.x() + 40 || at.x() < start.x() - 40)
            direction = -direction;
        QElapsedTimer t;
        t.start();
        b.Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // The paint the step asked for.
        QApplication::processEvents();
        state.SetIterationTime(Ms(t) / 1000.0);
        const QRect r = b.designer->Surface()->LastPainted.boundingRect();
        painted += r.width() * r.height();
        ++steps;
    }
    b.Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    state.counters["painted_px"] = steps ? painted / steps : 0;
    state.counters["objects"] = kObjects;
    state.counters["selected"] = b.designer->Document.SelectionCount();
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

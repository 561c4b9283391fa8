// Start-up of the teacher's program to filled status panels, without the splash's wait: command module, main
// window, first activation (command bar built, Info.ini read) on a working folder already unpacked, and on one
// holding the school's package still to unpack. Beside it, a bare QMainWindow shown and activated.
#include "framework/QzFSplash.h"
#include "framework/QzUConfig.h"
#include "grading/qidFMain.h"
#include "grading/qidUProgram.h"
#include "platform/Registry.h"
#include "platform/ui/StatusBar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Events run until the condition holds (at most two seconds).
template <class Condition>
void RunUntil(Condition done)
{
    // The condition is tested before any events run and again after each slice of at most 5 ms. A
    // time-out returns just like success, so a caller that needs to know must test the condition
    // again.
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A throwaway installation with its program folder, working folder and registry under one
// temporary folder, which is deleted with root. The order of the members matters, because main and
// work are built from root. Both end in a slash, since file names are appended directly.
struct Installation {
    QTemporaryDir root;
    QString main = root.filePath(QStringLiteral("main")) + u'/';
    QString work = root.filePath(QStringLiteral("work")) + u'/';
    Installation()
    {
        QDir().mkpath(main + QStringLiteral("ETC"));
        QDir().mkpath(main + QStringLiteral("LIB"));
        QDir().mkpath(work);
        QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), main + QStringLiteral("LIB/QzLCommon.dll"));
        // Comes before the first TRegistry, so the key below is written to the temporary folder
        // and not to the user's own settings.
        RegistryStore::SetFolder(root.filePath(QStringLiteral("registry")));
        QDir().mkpath(root.filePath(QStringLiteral("registry")));
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true);
        reg.WriteString(QStringLiteral("MainDir"), main);
        // The paths form a chain: MainDir in the registry gives the main folder, and this file in
        // its ETC folder names the working folder. The text is on disk once perc is destroyed at
        // the end of the constructor.
        QFile perc(main + QStringLiteral("ETC/qidPerc.ini"));
        perc.open(QIODevice::WriteOnly);
        perc.write(QStringLiteral("[Percorso]\r\nPercorso=%1\r\n").arg(work).toUtf8());
        // Each call of the benchmark makes an installation at a new path, so configuration held in
        // the process must not carry over from the last one.
        QzConfig::Finalize();
        TfmQzSplash::SetDelayOverride(0);
    }
    void Unpacked() const
    {
        const QDir school(QStringLiteral(TERVALIS_SAMPLES "/school"));
        for (const QString& f : school.entryList(QDir::Files)) {
            // QFile::copy does not overwrite, so an older file of the same name has to go first.
            QFile::remove(work + f);
            QFile::copy(school.filePath(f), work + f);
        }
    }
    void Package() const
    {
        // Emptied completely, because files unpacked by the previous iteration would leave the
        // program nothing to unpack.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        QFile::copy(QStringLiteral(TERVALIS_SAMPLES "/1_demo.zip"), work + QStringLiteral("1_demo.zip"));
    }
};

void BM_ProgramStart(benchmark::State& state)
{
    Installation install;
    const bool package = state.range(0) != 0;
    // Done for both variants; with a package, Package() clears these files again before each
    // start.
    install.Unpacked();
    for (auto _ : state) {
        if (package) {
            state.PauseTiming();
            install.Package();
            state.ResumeTiming();
        }
        // Lives for one iteration, so closing the program is timed along with starting it.
        TqidProgram program;
        program.Show();
        TfmqidMain* main = program.Main();
        RunUntil([main] { return !main->FirstActivation; });
        // The flag is tested again because the wait may have timed out. The panel text, leading
        // space included, comes from the sample data, so the folder and the package must both name
        // this teacher.
        if (main->FirstActivation || main->ubMain->Panel(1)->Text() != QStringLiteral(" Docente: Ferri Paolo")) {
            state.SkipWithError("the panels were not filled");
            break;
        }
    }
    state.SetLabel(package ? "package unpacked" : "folder unpacked");
}
BENCHMARK(BM_ProgramStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Tervalis"));
        main.resize(1000, 700);
        main.show();
        main.activateWindow();
        // Activation arrives as an event, so the loop has to run before the window reports itself
        // active.
        RunUntil([&main] { return main.isActiveWindow(); });
    }
}
BENCHMARK(BM_BareMainWindow)->Unit(benchmark::kMillisecond);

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

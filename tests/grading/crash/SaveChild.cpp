// A child process for the crash tests: the grade frame of the subject window over a working folder, saving
// ClsVot.xml through its own save, once or over and over until it is killed.
//   tervalis_save_child <registry folder> <working folder> once <grade>
//   tervalis_save_child <registry folder> <working folder> loop <grade> <grade>
// The installation (main folder, LIB/) is the one the registry names. Exit 0 after "once"; 2 on bad arguments,
// 3 when the save fails.
#include "framework/QzUConfig.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "platform/Registry.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace {

// The first pupil's written Italian: typed, then checked as the cell is left.
void Enter(TfrqovCarVot& frame, const QString& grade)
{
    TqurStringGrid& grid = *frame.grGrid;
    const int row = grid.nRowIntest;
    grid.FocusCell(1, row);
    grid.SetCells(1, row, grade);
    grid.FocusCell(2, row);
    frame.SaveData();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5 || (args[3] == u"loop" && args.size() < 6))
        return 2;
    RegistryStore::SetFolder(args[1]);
    QString work = args[2];
    if (!work.endsWith(u'/'))
        work += u'/';
    try {
        TdmqovActivations act;
        act.Mode = QStringLiteral("Docente");
        act.WorkDir = work;
        TdmqovDataSets dm;
        dm.ClsSesMatId = 3011;
        dm.OpenClassSession();
        TfrqovCarVot frame;
        frame.WindowKind = 2;
        frame.Session = qovCurrentSession(dm);
        frame.Prepare(0);
        if (args[3] == u"once") {
            Enter(frame, args[4]);
            return 0;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        for (long n = 0;; ++n) {
            Enter(frame, args[4 + n % 2]);
            std::printf("saved %ld\n", n);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
}

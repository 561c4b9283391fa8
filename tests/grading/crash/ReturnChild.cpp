// A child process for the kill tests: the program's return package built from a working folder, as "Creazione Zip
// per Segreteria" builds it, after the clean-up the program's start does in that folder.
//   tervalis_return_child <working folder> <archive>
// Exit 0 when the archive was written, 1 when the build failed or wrote nothing, 2 on bad arguments.
#include "grading/qidMActivations.h"
#include "platform/Files.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    Files::RemoveWriteLeftovers(args[1]);
    try {
        TdmqidActivations dm;
        return dm.BuildReturnPackage(args[1], args[2]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

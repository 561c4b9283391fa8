// Imports a package into a working folder (arguments: folder, package), or with "recover" first only finishes or
// rolls back what a killed import left, as the program does when it starts.
#include "grading/import/qidUImport.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("recover")) {
        qidImport::Recover(args[2]);
        return 0;
    }
    if (args.size() != 3)
        return 2;
    const auto outcome = qidImport::ImportPackage(args[1], args[2], [&](const QString& target, qidImport::TStageReport& report) {
        qidImport::StageWithLibrary(args[2], target, report);
    });
    if (outcome.result != qidImport::TImportResult::Installed) {
        std::fprintf(stderr, "%s\n", outcome.message.toUtf8().constData());
        return 1;
    }
    return 0;
}

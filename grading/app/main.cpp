// Tervalis: the teacher's grading program.
#include "framework/QzUStart.h"
#include "platform/ui/InputBoxWindow.h"
#include "platform/ui/MessageBoxWindow.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/engine/ui/FR_PrntrQt.h"
#include "report/management/QzUReportManagement.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tervalis"));
    // The system's own dialogs speak Italian, as on an Italian desktop.
    QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);
    MessageBoxWindow::Install();
    InputBoxWindow::Install();
    // The report engine's shared objects live from here to the end of the event loop; its printer wrapper knows
    // the system's printers from the start.
    frInstallQtPrinter();
    frEngineStart();
    frInstallEngineUi();
    QzFramework::Start();
    // Every report the program prints knows the framework's report functions.
    QzReportManagementStart();

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Tervalis"));
    main.resize(1024, 700);
    main.show();
    const int result = app.exec();
    QzReportManagementStop();
    QzFramework::Stop();
    frEngineStop();
    return result;
}

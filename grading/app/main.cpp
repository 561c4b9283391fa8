// Tervalis: the teacher's grading program.
#include "framework/QzUStart.h"
#include "grading/qidUProgram.h"
#include "grading/qidUStart.h"
#include "platform/ui/InputBoxWindow.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/ModalRunWindow.h"
#include "report/management/QzUReportManagement.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tervalis"));
    // The system's own dialogs speak Italian, as on an Italian desktop; so do the calendars' month and day names
    // and Qt's own controls, whatever the language of the session it runs in.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italian);
    QTranslator qtbase;
    if (qtbase.load(italian, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);
    MessageBoxWindow::Install();
    InputBoxWindow::Install();
    ModalRunWindow::Install();
    // The report engine's shared objects live from here to the end of the event loop; its printer wrapper knows
    // the system's printers from the start, and every add-in object is known before a template is read.
    qidReportEngineStart();
    QzFramework::Start();
    // Every report the program prints knows the framework's report functions.
    QzReportManagementStart();

    int result = 0;
    {
        // Command module, then main window; freed in reverse once the main window has closed.
        auto program = std::make_unique<TqidProgram>();
        program->Show();
        result = app.exec();
    }
    QzReportManagementStop();
    QzFramework::Stop();
    qidReportEngineStop();
    return result;
}

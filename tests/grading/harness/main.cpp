// The shared grading modules outside the teacher's program: a main window, the command module with the mode and
// working folder given, the data module, and one command of the command module run by name. In "Segreteria" a
// fresh database holding the demo school is the framework's global connection (no login), with the working year,
// session and data owner group set. For scripts under Xvfb and the later modes' work; never installed.
//   tervalis_modes [--mode M] [--work FOLDER] [--sibling] [--pupil N] [--quit-file FILE] [--print SQL]...
//                  [--tour FOLDER] [--program] COMMAND
// COMMAND names a command of the shared command module (xafCarMat, xafCarCls, xafCarSng, xafCarDeb), or
// "credits-class" / "credits-single": the credit frame of 4B (the pupil of register number N) in a stand-in window
// as the class and single-pupil windows will host it. Without --work the demo school (--sibling: the sibling modes'
// school) is written into a new temporary folder. The program ends when the quit file appears;
// then each --print statement's rows are printed, one line per row, values joined by "|". With --tour the command
// xafCarCls drives the class and single-pupil windows by itself, picturing the screen into FOLDER at each step, and
// ends. With --program the teacher's program is made as its main() makes it (in the installation the registry
// names) and runs COMMAND of its own command module (xafImport, xafExport) through the same kind of tour.
#include "framework/QzCAtt.h"
#include "framework/QzCLink.h"
#include "framework/QzCSQLConnection.h"
#include "framework/QzFMDIMain.h"
#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "framework/QzUStart.h"
#include "grading/qidUStart.h"
#include "grading/qovFCarCls.h"
#include "grading/qovFCarDeb.h"
#include "grading/qovFCarMat.h"
#include "grading/qovFCarSng.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarCre.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLQuery.h"
#include "platform/ui/InputBoxWindow.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/ModalRunWindow.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "report/management/QzUReportManagement.h"
#include "samples/generator/DemoSchool.h"
#include "tests/grading/harness/Frames.h"
#include "tests/support/FirebirdDatabase.h"
#include "tests/support/SchoolDatabase.h"
#include "tests/grading/harness/Tour.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

void PrintRows(TSQLConnection& connection, const QString& sql)
{
    QTextStream out(stdout);
    TSQLQuery q;
    q.SetSQLConnection(&connection);
    q.SetSQL(sql);
    q.Open();
    out << "-- " << sql << "\n";
    for (; !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i)
            values.append(q.Field(i)->IsNull() ? QStringLiteral("-") : q.Field(i)->AsString());
        out << values.join(u'|') << "\n";
    }
}

// The credit frame in a window of its own over 4B, laid out as the class (pupils by year) or single-pupil window
// (the pupil's years) will host it.
std::unique_ptr<QWidget> OpenCredits(QWidget& main, TdmqovDataSets& dm, bool single, int pupil)
{
    // The working year and session of the global values set above ("Segreteria" selects the sessions by them).
    dm.AnsId = dm.ViewAnsId = 25;
    dm.AnsSesDwgId = 8;
    dm.OpenClassSession(302);
    if (single) {
        dm.AnaId = 1100 + pupil;
        dm.OpenPupil(2100 + pupil);
    }
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(single ? QStringLiteral("Crediti - ") + dm.PupilName : QStringLiteral("Crediti - 4B"));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TfrqovCarCre(window.get());
    layout->addWidget(frame);
    frame->WindowKind = single ? 1 : 0;
    frame->Session = qovCurrentSession(dm);
    window->setGeometry(main.geometry().adjusted(40, 80, -40, -40));
    window->show();
    frame->Prepare(6);
    frame->ApplyVisualParameters();
    return window;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tervalis"));
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QLocale::setDefault(italian);
    QTranslator qtbase;
    if (qtbase.load(italian, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("Mode of the shared modules."),
                                        QStringLiteral("mode"), QStringLiteral("Segreteria"));
    const QCommandLineOption workOption(QStringLiteral("work"), QStringLiteral("Working folder."),
                                        QStringLiteral("folder"));
    const QCommandLineOption quitOption(QStringLiteral("quit-file"), QStringLiteral("Ends when this file appears."),
                                        QStringLiteral("file"));
    const QCommandLineOption printOption(QStringLiteral("print"), QStringLiteral("Rows printed at the end."),
                                         QStringLiteral("sql"));
    const QCommandLineOption siblingOption(QStringLiteral("sibling"), QStringLiteral("The sibling modes' school."));
    const QCommandLineOption pupilOption(QStringLiteral("pupil"), QStringLiteral("Register number in 4B."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption tourOption(QStringLiteral("tour"), QStringLiteral("Drives the windows, pictures into it."),
                                        QStringLiteral("folder"));
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("The teacher's program's command."));
    parser.addOptions({modeOption, workOption, quitOption, printOption, siblingOption, pupilOption, tourOption,
                       programOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Command of the shared command module."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fputs("tervalis_modes: name one command (xafCarMat, xafCarCls, xafCarSng, xafCarDeb)\n", stderr);
        return 2;
    }
    const QString mode = parser.value(modeOption);
    const QString commandName = parser.positionalArguments().first();

    MessageBoxWindow::Install();
    InputBoxWindow::Install();
    ModalRunWindow::Install();
    if (parser.isSet(programOption)) {
        // As the program's main() starts it.
        qidReportEngineStart();
        QzFramework::Start();
        QzReportManagementStart();
        const int code = RunProgramTour(commandName, parser.value(tourOption));
        QzReportManagementStop();
        QzFramework::Stop();
        qidReportEngineStop();
        return code;
    }
    frEngineStart();
    frInstallEngineUi();
    QzFramework::Start();
    QzReportManagementStart();
    qovRegisterCarMat();
    qovRegisterCarDeb();
    qovRegisterCarCls();
    qovRegisterCarSng();

    int result = 0;
    {
        QTemporaryDir temp;
        QString work = parser.value(workOption);
        if (work.isEmpty()) {
            work = temp.filePath(QStringLiteral("work"));
            if (parser.isSet(siblingOption))
                DemoSchool::WriteSiblingFiles(work);
            else
                DemoSchool::WriteFiles(work);
        }
        work = QFileInfo(work).absoluteFilePath() + u'/';

        std::unique_ptr<TestSupport::FirebirdDatabase> database;
        std::unique_ptr<TQzSQLConnection> connection;
        if (mode == QLatin1String("Segreteria")) {
            database = std::make_unique<TestSupport::FirebirdDatabase>();
            connection = std::make_unique<TQzSQLConnection>();
            connection->LoginPrompt = false;
            database->Create(*connection, TestSupport::SchoolSchema());
            TestSupport::FillSchool(*connection, work);
            SetQzSQLConnection(connection.get());
            QzGlobalValues().SetValue(QStringLiteral("QZUP_AnsId"), 25);
            QzGlobalValues().SetValue(QStringLiteral("QURP_AnsSesDwgId"), 8);
            QzGlobalValues().SetValue(QStringLiteral("QZUP_DwgId"), 1);
        }

        std::unique_ptr<TfmQzMDIMain> main(QzCreateForm<TfmQzMDIMain>());
        main->lkMain->SetAreaType(xayAlunni);
        main->setWindowTitle(QStringLiteral("Tervalis - %1").arg(mode));
        auto activations = std::make_unique<TdmqovActivations>();
        activations->Mode = mode;
        activations->WorkDir = work;
        auto dataSets = std::make_unique<TdmqovDataSets>();

        main->show();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            main->setGeometry(screen->availableGeometry());
        std::unique_ptr<QWidget> standIn;
        std::unique_ptr<TourSteps> tour;
        if (parser.isSet(tourOption)) {
            tour = std::make_unique<TourSteps>(parser.value(tourOption));
            AddClassTour(*tour, *activations, *dataSets);
            tour->Start();
        }
        QTimer::singleShot(0, [&] {
            if (commandName.startsWith(QLatin1String("credits-"))) {
                QzRunGuarded([&] { standIn = OpenCredits(*main, *dataSets, commandName == QLatin1String("credits-single"),
                                                         parser.value(pupilOption).toInt()); });
                return;
            }
            // The outcome, judgement and debts frames likewise (tests/grading/harness/Frames.h).
            if (IsEntryFrameCommand(commandName)) {
                QzRunGuarded([&] {
                    standIn = OpenEntryFrame(*main, *dataSets, commandName, parser.value(pupilOption).toInt());
                });
                return;
            }
            auto* command = activations->findChild<TQzCustomAtt*>(commandName);
            if (!command) {
                std::fprintf(stderr, "tervalis_modes: no command %s\n", qPrintable(commandName));
                QApplication::exit(2);
                return;
            }
            QzRunGuarded([&] { command->Execute(); });
        });
        QTimer quitWatch;
        const QString quitFile = parser.value(quitOption);
        if (!quitFile.isEmpty()) {
            QObject::connect(&quitWatch, &QTimer::timeout, [&] {
                if (QFileInfo::exists(quitFile))
                    QApplication::exit(0);  // the main window refuses to close while an entry window is open
            });
            quitWatch.start(200);
        }
        result = app.exec();

        if (connection)
            for (const QString& sql : parser.values(printOption))
                PrintRows(*connection, sql);
        tour.reset();
        standIn.reset();
        main.reset();
        dataSets.reset();
        activations.reset();
        SetQzSQLConnection(nullptr);
        QzDBUtil::Finalize();
    }
    qovUnregisterCarSng();
    qovUnregisterCarCls();
    qovUnregisterCarDeb();
    qovUnregisterCarMat();
    QzReportManagementStop();
    QzFramework::Stop();
    frEngineStop();
    return result;
}

// A child process for the kill tests: the school's package unpacked into a working folder as the program's start
// does it, through its ZIP component, every question answered yes; or, with "recover", only what a killed import
// left finished or rolled back, as the start does first. Every box that asks nothing is written on the standard
// output as it is shown, one line each ("\r" written as "\\r").
//   tervalis_program_import_child <working folder>
//   tervalis_program_import_child recover <working folder>
// Exit 0 when the import ended (installed or nothing to do), 1 when it was refused, 2 on bad arguments.
#include "grading/import/qidUImport.h"
#include "grading/qidMActivations.h"
#include "platform/MessageBox.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const MessageBoxes::ScopedResponder yes([](const MessageBoxes::Request& r) {
        if (r.buttons.contains(MessageBoxes::mrYes))
            return int(MessageBoxes::mrYes);
        // Out at once: a kill right after the box must not lose it.
        std::fprintf(stdout, "%s\n", QString(r.text).replace(u'\r', QStringLiteral("\\r")).toUtf8().constData());
        std::fflush(stdout);
        return MessageBoxes::DefaultAnswer(r);
    });
    TdmqidActivations dm;
    if (args.size() == 3 && args[1] == QLatin1String("recover")) {
        dm.RecoverImport(args[2]);
        return 0;
    }
    if (args.size() != 2)
        return 2;
    try {
        dm.ImportPackage(args[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

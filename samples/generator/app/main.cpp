// Writes the demo school package: tervalis_demo <folder> gives <folder>/school/ and <folder>/1_demo.zip.
#include "platform/Exceptions.h"
#include "samples/generator/DemoSchool.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // The report engine writes the templates with fonts at hand; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "uso: tervalis_demo <cartella>\n";
        return 2;
    }
    try {
        DemoSchool::Write(args.at(1));
    } catch (const Exception& e) {
        QTextStream(stderr) << e.Message() << '\n';
        return 1;
    }
    return 0;
}

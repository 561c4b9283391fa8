// Writes the demo school package: tervalis_demo <folder> gives <folder>/school/ and <folder>/1_demo.zip.
#include "platform/Exceptions.h"
#include "samples/generator/DemoSchool.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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

// A child process for the settings crash test: writes every key of an INI file in one settings pass, once or over
// and over (the values alternating) until it is killed.
//   tervalis_ini_pass_child <file> once <value>
//   tervalis_ini_pass_child <file> loop <value> <value>
// Exit 0 after "once"; 2 on bad arguments, 3 when the write fails.
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void WritePass(const QString& file, const QString& value)
{
    TIniFile ini(file);
    TIniPass pass(file);
    for (int s = 0; s < 20; ++s)
        for (int k = 0; k < 100; ++k)
            ini.WriteString(QStringLiteral("Sezione%1").arg(s), QStringLiteral("Chiave%1").arg(k), value);
    pass.Commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    try {
        if (args[2] == QLatin1String("once")) {
            WritePass(args[1], args[3]);
            return 0;
        }
        if (args[2] != QLatin1String("loop") || args.size() < 5)
            return 2;
        std::printf("ready\n");
        std::fflush(stdout);
        for (int round = 0;; ++round)
            WritePass(args[1], args[3 + round % 2]);
    } catch (const EIniFileException&) {
        return 3;
    }
}

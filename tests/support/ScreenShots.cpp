#include "tests/support/ScreenShots.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace TestSupport {

void Settle()
{
    // A paint may post a further layout or update: a few rounds let it finish.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QString ShotDir()
{
    return qEnvironmentVariable("TERVALIS_SHOT_DIR");
}

void Shot(const QString& name)
{
    const QString folder = ShotDir();
    if (folder.isEmpty())
        return;
    Settle();
    QDir().mkpath(folder);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 QDir(folder).filePath(name + QStringLiteral(".png"))});
}

}  // namespace TestSupport

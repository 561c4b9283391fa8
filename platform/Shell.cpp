/*
 * Sends a document path to the installed opener when there is one, otherwise to the desktop as a
 * web or file URL.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace Shell {

namespace {
Opener& Current()
{
    static Opener opener;
    return opener;
}
}  // namespace

bool OpenDocument(const QString& path)
{
    // The opener comes before any check, so it also receives empty paths.
    if (Current())
        return Current()(path);
    if (path.isEmpty())
        return false;
    // Web addresses go to the browser as they are.
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QDesktopServices::openUrl(QUrl(path));
    // A relative path is resolved against the current directory.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)));
}

Opener SetOpener(Opener opener)
{
    Opener previous = std::move(Current());
    Current() = std::move(opener);
    return previous;
}

}  // namespace Shell

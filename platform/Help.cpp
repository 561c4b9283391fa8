/*
 * Sends help requests to one replaceable process-wide function, or to the desktop's viewer when
 * none is set, and keeps the application's help file path next to it.
 */
#include "platform/Help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QObject>
#include <QUrl>
#include <QVariant>

namespace Help {

namespace {
Responder& HelpResponder()
{
    static Responder responder;
    return responder;
}

QString& AppFile()
{
    static QString file;
    return file;
}

bool OpenWithDesktop(const Request& request)
{
    // A quit command has nothing to open, so it reports false just as an empty or missing file
    // does.
    if (request.command == HelpQuit || request.file.isEmpty() || !QFileInfo::exists(request.file))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(request.file));
}
}  // namespace

bool Show(const Request& request)
{
    // A copy: a responder that installs another one while it runs would otherwise destroy the
    // function being called.
    const Responder responder = HelpResponder();
    return responder ? responder(request) : OpenWithDesktop(request);
}

Responder SetResponder(Responder responder)
{
    Responder previous = std::move(HelpResponder());
    HelpResponder() = std::move(responder);
    return previous;
}

const Responder& CurrentResponder()
{
    return HelpResponder();
}

QString ApplicationHelpFile()
{
    return AppFile();
}

void SetApplicationHelpFile(const QString& file)
{
    AppFile() = file;
}

int HelpContextOf(const QObject* object)
{
    return object ? object->property(ContextProperty).toInt() : 0;
}

void SetHelpContextOf(QObject* object, int context)
{
    if (object)
        object->setProperty(ContextProperty, context);
}

void Reset()
{
    AppFile().clear();
}

}  // namespace Help

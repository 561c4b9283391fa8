#include "platform/ModalRun.h"

#include "platform/Cursor.h"

#include <QList>
#include <QObject>

namespace ModalRuns {

namespace {
Responder& ModalResponder()
{
    static Responder responder;
    return responder;
}

QList<QObject*>& Running()
{
    static QList<QObject*> windows;
    return windows;
}
}  // namespace

int Run(QObject* window)
{
    Running().append(window);
    struct Pop {
        ~Pop() { Running().removeLast(); }
    } pop;
    // The responder may replace itself while it runs: call a copy.
    const Responder responder = ModalResponder();
    if (!responder)
        return 2;
    // A window waiting for the user shows its own cursors, not the hourglass of the command that opened it.
    const Cursors::ScopedNormal normal;
    return responder(window);
}

QObject* CurrentWindow()
{
    return Running().isEmpty() ? nullptr : Running().last();
}

int Depth()
{
    return static_cast<int>(Running().size());
}

Responder SetResponder(Responder responder)
{
    Responder previous = std::move(ModalResponder());
    ModalResponder() = std::move(responder);
    return previous;
}

const Responder& CurrentResponder()
{
    return ModalResponder();
}

}  // namespace ModalRuns

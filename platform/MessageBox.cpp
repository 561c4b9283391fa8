#include "platform/MessageBox.h"

#include "platform/Cursor.h"

namespace MessageBoxes {

namespace {
Responder& Installed()
{
    static Responder responder;
    return responder;
}
}  // namespace

int DefaultAnswer(const Request& request)
{
    if (request.defaultButton != mrNone)
        return request.defaultButton;
    return request.buttons.isEmpty() ? mrOk : request.buttons.first();
}

int Show(const Request& request)
{
    const Responder responder = Installed();
    if (!responder)
        return DefaultAnswer(request);
    // The box waits for the user: the arrow, not the hourglass of the work that asks.
    const Cursors::ScopedNormal normal;
    return responder(request);
}

Responder SetResponder(Responder responder)
{
    Responder previous = std::move(Installed());
    Installed() = std::move(responder);
    return previous;
}

const Responder& CurrentResponder()
{
    return Installed();
}

}  // namespace MessageBoxes

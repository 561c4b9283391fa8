/*
 * Sends each beep to one shared responder, or to the desktop when none is set.
 */
#include "platform/ui/Beep.h"

#include <QApplication>

namespace Beeps {

namespace {
Responder& Installed()
{
    static Responder responder;
    return responder;
}
}  // namespace

void MessageBeep()
{
    if (const Responder& responder = Installed())
        responder();
    else
        QApplication::beep();
}

Responder SetResponder(Responder responder)
{
    Responder previous = std::move(Installed());
    Installed() = std::move(responder);
    return previous;
}

Counter::Counter() : m_previous(SetResponder([this] { ++m_count; })) {}

// Puts back the responder found at construction, so nested counters must end in reverse order.
Counter::~Counter()
{
    SetResponder(std::move(m_previous));
}

}  // namespace Beeps

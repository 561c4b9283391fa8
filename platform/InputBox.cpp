/*
 * Routes each input request through one process-wide callback and returns its answer; a cancelled
 * box becomes the default value only in the convenience form.
 */
#include "platform/InputBox.h"

namespace InputBoxes {

namespace {
Responder& InputResponder()
{
    // Built on first use, so a responder can be installed even during static initialization.
    static Responder responder;
    return responder;
}
}  // namespace

std::optional<QString> Show(const Request& request)
{
    const Responder& responder = InputResponder();
    if (!responder)
        return std::nullopt;
    return responder(request);
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    return Show({caption, prompt, defaultValue}).value_or(defaultValue);
}

Responder SetResponder(Responder responder)
{
    Responder previous = std::move(InputResponder());
    InputResponder() = std::move(responder);
    return previous;
}

const Responder& CurrentResponder()
{
    return InputResponder();
}

}  // namespace InputBoxes

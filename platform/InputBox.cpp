#include "platform/InputBox.h"

namespace InputBoxes {

namespace {
Responder& Installed()
{
    static Responder responder;
    return responder;
}
}  // namespace

std::optional<QString> Show(const Request& request)
{
    const Responder& responder = Installed();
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
    Responder previous = std::move(Installed());
    Installed() = std::move(responder);
    return previous;
}

const Responder& CurrentResponder()
{
    return Installed();
}

}  // namespace InputBoxes

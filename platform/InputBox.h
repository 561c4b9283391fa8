#pragma once
// The one entry point of the platform's input box (a caption, a prompt, an edit and OK/Cancel). The program
// installs the window that shows it; tests install a responder, so that nothing ever blocks.
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace InputBoxes {

struct Request {
    QString caption;
    QString prompt;
    QString defaultValue;
    QObject* parent = nullptr;
};

// The text entered, or nothing when the box was cancelled.
using Responder = std::function<std::optional<QString>(const Request&)>;

// Asks through the installed responder. Without one (no window library linked) the box counts as cancelled.
std::optional<QString> Show(const Request& request);

// The class library's InputBox: the text entered, or the default value when cancelled.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);

Responder SetResponder(Responder responder);
const Responder& CurrentResponder();

class ScopedResponder {
public:
    explicit ScopedResponder(Responder responder) : m_previous(SetResponder(std::move(responder))) {}
    ~ScopedResponder() { SetResponder(std::move(m_previous)); }
    ScopedResponder(const ScopedResponder&) = delete;
    ScopedResponder& operator=(const ScopedResponder&) = delete;

private:
    Responder m_previous;
};

}  // namespace InputBoxes

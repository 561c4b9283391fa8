#pragma once
// The one entry point of every message box of the system. The program installs the window that shows it;
// tests install a responder that records the request and answers, so that nothing ever blocks.
#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace MessageBoxes {

// Results (and buttons) with the class library's numbers.
enum Result : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

enum class Icon { None, Information, Warning, Error, Question };

struct Request {
    QString caption;
    QString text;           // as given, "\r" included; the window shows it with line breaks
    Icon icon = Icon::None;
    QList<int> buttons;     // Result values in display order
    int defaultButton = mrNone;  // mrNone: the first button
    QObject* parent = nullptr;   // the window the box belongs to, when there is one
    int helpContext = 0;         // help topic that F1 opens while the box is shown; 0: none
};

using Responder = std::function<int(const Request&)>;

// Shows the box through the installed responder and returns the chosen button. Without a responder (no window
// library linked) the default button is returned.
int Show(const Request& request);

// Installs a responder; returns the one it replaces.
Responder SetResponder(Responder responder);
const Responder& CurrentResponder();

// Installs a responder for the lifetime of the object, then puts the previous one back.
class ScopedResponder {
public:
    explicit ScopedResponder(Responder responder) : m_previous(SetResponder(std::move(responder))) {}
    ~ScopedResponder() { SetResponder(std::move(m_previous)); }
    ScopedResponder(const ScopedResponder&) = delete;
    ScopedResponder& operator=(const ScopedResponder&) = delete;

private:
    Responder m_previous;
};

// The button a box answers with when nobody chooses: the default one, else the first.
int DefaultAnswer(const Request& request);

}  // namespace MessageBoxes

#pragma once
// Help requests: a help file with its contents or one topic. The one entry point opens the file with the desktop's
// viewer (a desktop viewer cannot jump to a topic, so both open the file); tests install a responder that records
// the requests. A widget's help topic is its dynamic property "HelpContext".
#include <QString>

#include <functional>

class QObject;

namespace Help {

// The help system's commands by their platform numbers.
enum Command : int { HelpContext = 1, HelpQuit = 2, HelpContents = 3, HelpContextPopup = 8 };

struct Request {
    QString file;     // full path; empty when the application has no help file
    int command = HelpContents;
    int data = 0;     // the topic of HelpContext
};

using Responder = std::function<bool(const Request&)>;

// Hands the request to the installed responder, or to the desktop's viewer when there is none. False when nothing
// could be opened (no file, a missing file, no viewer).
bool Show(const Request& request);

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

// The application's help file (full path) that requests go to.
QString ApplicationHelpFile();
void SetApplicationHelpFile(const QString& file);

// The help topic of an object: its "HelpContext" property, 0 when it has none.
int HelpContextOf(const QObject* object);
void SetHelpContextOf(QObject* object, int context);
inline constexpr char ContextProperty[] = "HelpContext";

// The application's help file goes back to none and the desktop's viewer to the responder (tests).
void Reset();

}  // namespace Help

#pragma once
// The one entry point of every modal run (framework windows, folder dialogs). The program installs the runner that
// shows the window and waits (platform/ui/ModalRunWindow.h); tests install a responder that gets the window, may
// drive it with simulated keys and clicks, and ends the run with a result, so that nothing ever blocks.
#include <functional>

class QObject;

namespace ModalRuns {

// The window's result when the run ends: the class library's numbers (1 OK, 2 Cancel, ... 7 No), 0 for none.
using Responder = std::function<int(QObject* window)>;

// Runs the window modally through the installed responder and returns its result. Without a responder (no window
// library linked) the run ends at once with Cancel (2).
int Run(QObject* window);

// The window of the innermost run in progress, none outside a run; the number of runs in progress.
QObject* CurrentWindow();
int Depth();

// Installs a responder; returns the one it replaces.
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

// Name of the dynamic property in which a window keeps its modal result while it runs.
inline constexpr char ResultProperty[] = "ModalResult";

}  // namespace ModalRuns

#pragma once
// The system beep of refused input (a character an edit does not take, a key a grid ignores). One entry point, so
// that tests can count the beeps instead of hearing them.
#include <functional>

namespace Beeps {

// Sounds the beep through the installed responder, or the desktop's bell when there is none.
void MessageBeep();

using Responder = std::function<void()>;
Responder SetResponder(Responder responder);

// Counts the beeps while it lives (tests).
class Counter {
public:
    Counter();
    ~Counter();
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;
    int Count() const { return m_count; }
    void Clear() { m_count = 0; }

private:
    int m_count = 0;
    Responder m_previous;
};

}  // namespace Beeps

#pragma once
// What every test executable shares: message boxes answered without blocking, temporary folders, fixtures.
#include "platform/InputBox.h"
#include "platform/MessageBox.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <deque>

namespace TestSupport {

// Records every message box and answers from a queue (the box's default answer once the queue is empty).
// While it lives, boxes do not fail the test.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void Answer(int result) { m_answers.push_back(result); }
    const QList<MessageBoxes::Request>& Requests() const { return m_requests; }
    int Count() const { return static_cast<int>(m_requests.size()); }
    const MessageBoxes::Request& Last() const { return m_requests.last(); }
    void Clear() { m_requests.clear(); }

private:
    QList<MessageBoxes::Request> m_requests;
    std::deque<int> m_answers;
    MessageBoxes::Responder m_previous;
};

// Records every input box and answers from a queue (cancelled once the queue is empty; an empty optional
// answers Cancel). While it lives, input boxes do not fail the test.
class InputBoxRecorder {
public:
    InputBoxRecorder();
    ~InputBoxRecorder();
    InputBoxRecorder(const InputBoxRecorder&) = delete;
    InputBoxRecorder& operator=(const InputBoxRecorder&) = delete;

    void Answer(std::optional<QString> text) { m_answers.push_back(std::move(text)); }
    const QList<InputBoxes::Request>& Requests() const { return m_requests; }
    int Count() const { return static_cast<int>(m_requests.size()); }

private:
    QList<InputBoxes::Request> m_requests;
    std::deque<std::optional<QString>> m_answers;
    InputBoxes::Responder m_previous;
};

// The responders each test executable starts with: an unexpected message or input box fails the current test and
// answers at once.
void InstallFailingResponders();

// Absolute path of a file below the test folder's data/ directory.
inline QString DataFile(const QString& relative)
{
#ifdef TERVALIS_TEST_DATA
    return QStringLiteral(TERVALIS_TEST_DATA "/") + relative;
#else
    return relative;
#endif
}

// Process-wide state of the platform put back to its start (clock, registry folder, INI cache); runs before each test.
void ResetPlatformState();

}  // namespace TestSupport

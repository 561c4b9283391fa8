#pragma once
// What every test executable shares: message boxes answered without blocking, temporary folders, fixtures.
#include "platform/Help.h"
#include "platform/InputBox.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>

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

// Answers every modal run: each run takes the next queued driver, which gets the window, may drive it with
// simulated keys and clicks, and returns the result that ends the run. With the queue empty the run ends at once
// with the result the window set itself, else Cancel. While it lives, modal runs do not fail the test.
class ModalRunRecorder {
public:
    using Driver = std::function<int(QObject* window)>;
    ModalRunRecorder();
    ~ModalRunRecorder();
    ModalRunRecorder(const ModalRunRecorder&) = delete;
    ModalRunRecorder& operator=(const ModalRunRecorder&) = delete;

    void Answer(int result);
    void Drive(Driver driver) { m_drivers.push_back(std::move(driver)); }
    // Class names of the windows run so far, in order.
    const QList<QString>& Classes() const { return m_classes; }
    int Count() const { return static_cast<int>(m_classes.size()); }

private:
    QList<QString> m_classes;
    std::deque<Driver> m_drivers;
    ModalRuns::Responder m_previous;
};

// Records every help request and reports it served. While it lives, help requests do not fail the test.
class HelpRecorder {
public:
    HelpRecorder();
    ~HelpRecorder();
    HelpRecorder(const HelpRecorder&) = delete;
    HelpRecorder& operator=(const HelpRecorder&) = delete;

    const QList<Help::Request>& Requests() const { return m_requests; }
    int Count() const { return static_cast<int>(m_requests.size()); }
    const Help::Request& Last() const { return m_requests.last(); }

private:
    QList<Help::Request> m_requests;
    Help::Responder m_previous;
};

// The responders each test executable starts with: an unexpected message box, input box, modal run, help request
// or document opened with the desktop's viewer fails the current test and answers at once (a modal run ends with
// Cancel).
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

// Process-wide state of the platform put back to its start (clock, registry folder, INI cache, screen size, help
// file, the program's version texts, the program arguments: none); runs before each test.
void ResetPlatformState();

}  // namespace TestSupport

/*
 * Swaps the process-wide responders for message boxes, input boxes, modal runs and help, so that a
 * test gets its answers from code instead of a person. Each recorder installs a lambda over its
 * own lists, keeps the responder it displaced and puts it back when destroyed. Below them lie the
 * failing responders, which the reset installs again, so a recorder has to be created after the
 * reset. Nested recorders of one kind must end in reverse order, or a responder pointing at a dead
 * recorder comes back.
 */
#include "tests/support/TestHelpers.h"

#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/VersionInfo.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

namespace TestSupport {

MessageBoxRecorder::MessageBoxRecorder()
{
    // The lambda holds this object's address, which is why recorders cannot be copied.
    m_previous = MessageBoxes::SetResponder([this](const MessageBoxes::Request& r) {
        m_requests.append(r);
        // With 6 and 7 queued, three boxes get 6, 7 and then the default answer; all three are
        // recorded.
        if (m_answers.empty())
            return MessageBoxes::DefaultAnswer(r);
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MessageBoxes::SetResponder(std::move(m_previous));
}

InputBoxRecorder::InputBoxRecorder()
{
    m_previous = InputBoxes::SetResponder([this](const InputBoxes::Request& r) -> std::optional<QString> {
        m_requests.append(r);
        if (m_answers.empty())
            return std::nullopt;
        // Taken out by a swap: a copy of the optional text here trips the compiler's may-be-uninitialized check.
        std::optional<QString> a;
        a.swap(m_answers.front());
        m_answers.pop_front();
        return a;
    });
}

InputBoxRecorder::~InputBoxRecorder()
{
    InputBoxes::SetResponder(std::move(m_previous));
}

ModalRunRecorder::ModalRunRecorder()
{
    m_previous = ModalRuns::SetResponder([this](QObject* window) {
        // A run without a window adds an empty name, so the count still matches the runs.
        m_classes.append(window ? QString::fromLatin1(window->metaObject()->className()) : QString());
        if (!m_drivers.empty()) {
            // The driver leaves the queue before it is called: if it opens another modal run, that
            // one takes the next driver, not this one again.
            Driver driver = std::move(m_drivers.front());
            m_drivers.pop_front();
            return driver(window);
        }
        // A property never set reads as 0, so 0 counts as no result and becomes Cancel.
        const int own = window ? window->property(ModalRuns::ResultProperty).toInt() : 0;
        return own != 0 ? own : int(MessageBoxes::mrCancel);
    });
}

ModalRunRecorder::~ModalRunRecorder()
{
    ModalRuns::SetResponder(std::move(m_previous));
}

void ModalRunRecorder::Answer(int result)
{
    // Fixed results share the drivers' queue, so both kinds are used up in the order they were
    // queued.
    Drive([result](QObject*) { return result; });
}

HelpRecorder::HelpRecorder()
{
    m_previous = Help::SetResponder([this](const Help::Request& r) {
        m_requests.append(r);
        return true;
    });
}

HelpRecorder::~HelpRecorder()
{
    Help::SetResponder(std::move(m_previous));
}

void InstallFailingResponders()
{
    ModalRuns::SetResponder([](QObject* window) {
        // ADD_FAILURE does not stop the test, so an answer must still follow.
        ADD_FAILURE() << "unexpected modal run: " << (window ? window->metaObject()->className() : "no window");
        return int(MessageBoxes::mrCancel);
    });
    Help::SetResponder([](const Help::Request& r) {
        ADD_FAILURE() << "unexpected help request: " << r.file.toStdString() << " " << r.command << " " << r.data;
        return false;
    });
    InputBoxes::SetResponder([](const InputBoxes::Request& r) -> std::optional<QString> {
        ADD_FAILURE() << "unexpected input box: " << r.caption.toStdString() << ": " << r.prompt.toStdString();
        return std::nullopt;
    });
    MessageBoxes::SetResponder([](const MessageBoxes::Request& r) {
        ADD_FAILURE() << "unexpected message box: " << r.caption.toStdString() << ": " << r.text.toStdString();
        return MessageBoxes::DefaultAnswer(r);
    });
    // No test launches the desktop's viewer.
    Shell::SetOpener([](const QString& path) {
        ADD_FAILURE() << "unexpected document opened: " << path.toStdString();
        return false;
    });
}

void ResetPlatformState()
{
    Clock::Reset();
    ResetFormatSettings();
    RegistryStore::SetFolder({});
    TIniFile::ClearCache();
    Screen::Reset();
    Help::Reset();
    VersionInfo::Reset();
    // The runner's own options are no program arguments.
    CommandLine::Set({QCoreApplication::applicationFilePath()});
    // Replaces any responder an earlier test left installed.
    InstallFailingResponders();
}

}  // namespace TestSupport

#include "tests/support/TestHelpers.h"

#include "platform/Clock.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

namespace TestSupport {

MessageBoxRecorder::MessageBoxRecorder()
{
    m_previous = MessageBoxes::SetResponder([this](const MessageBoxes::Request& r) {
        m_requests.append(r);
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
        std::optional<QString> a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

InputBoxRecorder::~InputBoxRecorder()
{
    InputBoxes::SetResponder(std::move(m_previous));
}

void InstallFailingResponders()
{
    InputBoxes::SetResponder([](const InputBoxes::Request& r) -> std::optional<QString> {
        ADD_FAILURE() << "unexpected input box: " << r.caption.toStdString() << ": " << r.prompt.toStdString();
        return std::nullopt;
    });
    MessageBoxes::SetResponder([](const MessageBoxes::Request& r) {
        ADD_FAILURE() << "unexpected message box: " << r.caption.toStdString() << ": " << r.text.toStdString();
        return MessageBoxes::DefaultAnswer(r);
    });
}

void ResetPlatformState()
{
    Clock::Reset();
    ResetFormatSettings();
    RegistryStore::SetFolder({});
    TIniFile::ClearCache();
    InstallFailingResponders();
}

}  // namespace TestSupport

#include "tests/support/TestHelpers.h"

#include "platform/Clock.h"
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

void InstallFailingResponders()
{
    MessageBoxes::SetResponder([](const MessageBoxes::Request& r) {
        ADD_FAILURE() << "unexpected message box: " << r.caption.toStdString() << ": " << r.text.toStdString();
        return MessageBoxes::DefaultAnswer(r);
    });
}

void ResetPlatformState()
{
    Clock::Reset();
    RegistryStore::SetFolder({});
    TIniFile::ClearCache();
    InstallFailingResponders();
}

}  // namespace TestSupport

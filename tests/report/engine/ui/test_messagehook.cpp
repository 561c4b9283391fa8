// The window library's hooks: a damaged template read by the core reaches the platform's message box.
#include "platform/InputBox.h"
#include "platform/MessageBox.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/ui/FR_ClassUi.h"

#include <QBuffer>

#include <gtest/gtest.h>

// Checks that engine requests for a message or a line of text arrive at the platform boxes with
// the right caption, text and buttons. Each test installs the engine's hooks, registers a scoped
// responder that records the request and answers in place of a dialog, triggers the engine and
// compares the record. The hooks are globals, so both tests clear them before the first ASSERT
// that could end the test early.
TEST(MessageHook, CoreMessagesGoToThePlatformMessageBox)
{
    frEngineStart();
    frInstallEngineUi();
    std::vector<MessageBoxes::Request> shown;
    MessageBoxes::ScopedResponder responder([&](const MessageBoxes::Request& r) {
        shown.push_back(r);
        return int(MessageBoxes::mrOk);
    });
    {
        // The report lives in its own block so that it is destroyed before frEngineStop.
        TfrReport report;
        QByteArray bytes = QByteArray::fromHex("1A");  // a version this engine does not read
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        report.LoadTemplateFromStream(buffer);
    }
    frUserHook = {};
    frPaintControlHook = nullptr;
    frProgressHook = {};
    frEngineStop();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Errore"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Formato FRF non supportato"));
    EXPECT_EQ(shown[0].icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(shown[0].buttons, QList<int>{MessageBoxes::mrOk});
}

// The text passed in is offered as the default and is overwritten only by an answer; an empty
// optional stands for cancelling, which returns false and leaves the text at Anna.
TEST(MessageHook, ScriptInputGoesToThePlatformInputBox)
{
    frInstallEngineUi();
    std::vector<InputBoxes::Request> asked;
    std::optional<QString> answer = QStringLiteral("Anna");
    InputBoxes::ScopedResponder responder([&](const InputBoxes::Request& r) {
        asked.push_back(r);
        return answer;
    });
    QString text = QStringLiteral("Bruno");
    EXPECT_TRUE(frAskInput(QString(), QStringLiteral("Nome?"), text));
    EXPECT_EQ(text, QStringLiteral("Anna"));
    answer.reset();
    EXPECT_FALSE(frAskInput(QString(), QStringLiteral("Nome?"), text));
    EXPECT_EQ(text, QStringLiteral("Anna"));
    frUserHook = {};
    frPaintControlHook = nullptr;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QString());
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Nome?"));
    EXPECT_EQ(asked[0].defaultValue, QStringLiteral("Bruno"));
}

// The application-wide cursor: the work's override comes off exactly on every path, and the entry points where
// the user is asked something show the normal cursor and give the override back after.
#include "platform/Cursor.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CursorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A failing case must not leave its cursor to the next.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
};

TEST_F(CursorTest, OverrideComesOffOnEveryPathAndLeavesOuterOnes)
{
    const Cursors::ScopedOverride outer(Qt::CrossCursor);
    {
        const Cursors::ScopedOverride hourglass(Qt::WaitCursor);
        EXPECT_EQ(Cursors::Current(), Qt::WaitCursor);
    }
    EXPECT_EQ(Cursors::Current(), Qt::CrossCursor);
    EXPECT_THROW(
        {
            const Cursors::ScopedOverride hourglass(Qt::WaitCursor);
            throw std::runtime_error("work failed");
        },
        std::runtime_error);
    EXPECT_EQ(Cursors::Current(), Qt::CrossCursor);
}

TEST_F(CursorTest, NormalGuardRemovesTheWholeStackAndPutsItBackInOrder)
{
    {
        const Cursors::ScopedOverride a(Qt::CrossCursor);
        const Cursors::ScopedOverride b(Qt::WaitCursor);
        {
            const Cursors::ScopedNormal normal;
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        }
        EXPECT_EQ(Cursors::Current(), Qt::WaitCursor);
    }
    // b and a came off in turn: nothing is left.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The cursor that a responder sees, by entry point, with the hourglass in force around the call.
TEST_F(CursorTest, ModalRunsAndMessageBoxesShowTheNormalCursorWhileTheyWait)
{
    Qt::CursorShape seenInRun = Qt::BlankCursor;
    Qt::CursorShape seenInBox = Qt::BlankCursor;
    bool runOverride = true;
    bool boxOverride = true;
    const ModalRuns::ScopedResponder runs([&](QObject*) {
        seenInRun = Cursors::Current();
        runOverride = QGuiApplication::overrideCursor() != nullptr;
        return 1;
    });
    const MessageBoxes::ScopedResponder boxes([&](const MessageBoxes::Request&) {
        seenInBox = Cursors::Current();
        boxOverride = QGuiApplication::overrideCursor() != nullptr;
        return MessageBoxes::mrOk;
    });
    const Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    QObject window;
    EXPECT_EQ(ModalRuns::Run(&window), 1);
    EXPECT_EQ(Cursors::Current(), Qt::WaitCursor);
    EXPECT_EQ(MessageBoxes::Show({}), MessageBoxes::mrOk);
    EXPECT_EQ(Cursors::Current(), Qt::WaitCursor);
    EXPECT_EQ(seenInRun, Qt::ArrowCursor);
    EXPECT_FALSE(runOverride);
    EXPECT_EQ(seenInBox, Qt::ArrowCursor);
    EXPECT_FALSE(boxOverride);
}

TEST_F(CursorTest, AResponderThatRaisesStillGetsTheHourglassBack)
{
    const ModalRuns::ScopedResponder runs([](QObject*) -> int { throw std::runtime_error("window failed"); });
    const Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    QObject window;
    EXPECT_THROW(ModalRuns::Run(&window), std::runtime_error);
    EXPECT_EQ(Cursors::Current(), Qt::WaitCursor);
}

}  // namespace

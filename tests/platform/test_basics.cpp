// Colour values, MulDiv, the settable clock and the message-box entry point.
#include "platform/Clock.h"
#include "platform/Color.h"
#include "platform/MessageBox.h"
#include "platform/WinMath.h"

#include "tests/support/TestHelpers.h"

#include <QColor>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Checks small platform helpers against known results: colour conversion, rounded scaling, a
// replaceable clock and message boxes answered in code. The clock keeps what a test sets until
// Reset, so a test that sets it also has to reset it.
TEST(Color, PlainValuesAreBGR)
{
    // Red sits in the lowest byte: 0x00336699 gives red 0x99, green 0x66, blue 0x33.
    struct Case {
        TColor color;
        QColor expected;
    } cases[] = {
        {clRed, QColor(255, 0, 0)},     {clBlue, QColor(0, 0, 255)},     {clNavy, QColor(0, 0, 128)},
        {0x00336699, QColor(0x99, 0x66, 0x33)}, {clWhite, QColor(255, 255, 255)}, {clBlack, QColor(0, 0, 0)},
        {clDefault, QColor(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToQColor(c.color), c.expected) << std::hex << c.color;
    // clNone converts to an invalid QColor, while clDefault above becomes plain black.
    EXPECT_FALSE(ColorToQColor(clNone).isValid());
    EXPECT_EQ(QColorToColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(RGBColor(1, 2, 3), 0x030201);
}

TEST(Color, SystemColoursComeFromThePalette)
{
    // Three different components per role, so a swapped channel or the wrong role shows up.
    QPalette pal;
    pal.setColor(QPalette::Active, QPalette::Button, QColor(10, 20, 30));
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 2, 3));
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clNone));
    EXPECT_EQ(ColorToQColor(clBtnFace, &pal), QColor(10, 20, 30));
    EXPECT_EQ(ColorToRGB(clHighlight, &pal), RGBColor(1, 2, 3));
    // The stored value itself never changes.
    const TColor stored = clBtnFace;
    // Compared as unsigned because the top bit is set.
    EXPECT_EQ(static_cast<quint32>(stored), 0x8000000Fu);
}

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    // The sign is settled before rounding: -10 * -3 / -4 is -7.5 and gives -8. A zero divisor or a
    // result beyond int gives -1, which a true quotient can also be. The last row's product needs
    // more than 32 bits although its quotient fits.
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {400, 1280, 640, 800}, {10, 3, 4, 8} /* 7.5 */, {-10, 3, 4, -8}, {10, -3, 4, -8}, {-10, -3, -4, -8},
        {5, 1, 2, 3} /* 2.5 */, {7, 1, 3, 2}, {1, 1, 0, -1}, {0x7FFFFFFF, 2, 1, -1}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Clock, TestsSetToday)
{
    Clock::Set(QDateTime(QDate(2026, 9, 14), QTime(8, 30)));
    EXPECT_EQ(Clock::Today(), QDate(2026, 9, 14));
    EXPECT_EQ(Clock::CurrentYear(), 2026);
    Clock::Reset();
    EXPECT_EQ(Clock::Today(), QDate::currentDate());
}

TEST(MessageBox, ResponderSeesTheRequestAndAnswers)
{
    TestSupport::MessageBoxRecorder boxes;
    // Queues one answer, used up by the first Show; later calls fall back to the request's own
    // buttons.
    boxes.Answer(MessageBoxes::mrNo);
    MessageBoxes::Request r;
    r.caption = QStringLiteral("Conferma");
    r.text = QStringLiteral("Impossibile proseguire!\r\rmotivo");
    r.icon = MessageBoxes::Icon::Question;
    r.buttons = {MessageBoxes::mrYes, MessageBoxes::mrNo};
    EXPECT_EQ(MessageBoxes::Show(r), MessageBoxes::mrNo);
    EXPECT_EQ(MessageBoxes::Show(r), MessageBoxes::mrYes);  // queue empty: the first button
    // With the queue still empty, an explicit default wins over the first button, mrYes.
    r.defaultButton = MessageBoxes::mrNo;
    EXPECT_EQ(MessageBoxes::Show(r), MessageBoxes::mrNo);
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Impossibile proseguire!\r\rmotivo"));  // "\r" kept as given
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("Conferma"));
}

TEST(MessageBox, WithoutResponderTheDefaultAnswers)
{
    MessageBoxes::ScopedResponder none(nullptr);
    MessageBoxes::Request r;
    // No defaultButton is set here, so the first button listed is the answer.
    r.buttons = {MessageBoxes::mrOk, MessageBoxes::mrCancel};
    EXPECT_EQ(MessageBoxes::Show(r), MessageBoxes::mrOk);
}

}  // namespace

// The shell's arithmetic without windows: first-show rescaling, the elastic status panel, task-bar buttons and
// tiling.
#include "framework/QzUShellLayout.h"

#include <gtest/gtest.h>

TEST(ShellLayout, OnlyASizeableNormalTopLevelWindowShownTheFirstTimeIsRescaled)
{
    struct Case {
        const char* name;
        // Its default values describe a window that is rescaled, so a row names just the field it
        // changes.
        TQzRescaleCase c;
        bool rescaled;
    };
    // Each refused row flips one condition, which shows that it is enough on its own to prevent
    // rescaling.
    const Case cases[] = {
        {"sizeable, normal, first show", {}, true},
        {"shown before", {.shownBefore = true}, false},
        {"dialog border", {.sizeableBorder = false}, false},
        {"maximised", {.normalState = false}, false},
        {"MDI child", {.mdiChild = true}, false},
        {"not scaled", {.scaled = false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RescalesOnFirstShow(c.c), c.rescaled) << c.name;
}

TEST(ShellLayout, RescalingStretchesFromTheDesignScreenAndKeepsTheWindowOnTheScreen)
{
    struct Case {
        const char* name;
        QRect bounds;
        QSize screen;
        QRect rescaled;
    };
    // Sizes scale from a 640 x 480 design screen: 400 * 1280 / 640 = 800 and 240 * 1024 / 480 =
    // 512. The position is not scaled, only moved if the result sticks out: 600 + 800 passes 1280,
    // so left becomes 480. A window wider than the screen would get 1280 - 1600 = -320 and is held
    // at 0.
    const Case cases[] = {
        {"400 wide on 1280 becomes 800", {10, 20, 400, 240}, {1280, 1024}, {10, 20, 800, 512}},
        {"design screen: unchanged", {10, 20, 400, 240}, {640, 480}, {10, 20, 400, 240}},
        {"right edge past the screen moves left", {600, 0, 400, 100}, {1280, 480}, {480, 0, 800, 100}},
        {"bottom edge past the screen moves up", {0, 500, 100, 300}, {640, 960}, {0, 360, 100, 600}},
        {"never left of 0", {100, 0, 800, 100}, {1280, 480}, {0, 0, 1600, 100}},
        {"division truncates", {0, 0, 333, 100}, {800, 480}, {0, 0, 416, 100}},
        {"smaller screen shrinks", {0, 0, 640, 480}, {320, 240}, {0, 0, 320, 240}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RescaleToScreen(c.bounds, c.screen), c.rescaled) << c.name;
}

TEST(ShellLayout, TheFirstStatusPanelTakesWhatTheOthersLeave)
{
    // 1000 less the 650 of the fixed panels.
    EXPECT_EQ(FirstPanelWidth(1000, {300, 200, 100, 50}), 350);
    EXPECT_EQ(FirstPanelWidth(100, {50}), 50);
    // A bar narrower than its fixed panels leaves the first one nothing to draw.
    EXPECT_EQ(FirstPanelWidth(500, {300, 200, 100, 50}), -150);
}

TEST(ShellLayout, TaskButtonsShareTheBarWhenItIsTooNarrow)
{
    // One metrics object is changed step by step, so later checks depend on the values set before
    // them.
    TQzTaskBarMetrics m;
    m.barWidth = 600;
    m.buttonWidth = 120;
    m.borderWidth = 4;
    m.buttonSpacing = 5;

    // Four slots of 120 fit in 600; each button is its slot less the spacing, 120 - 5 = 115.
    const QList<QRect> four = TaskButtonRects(4, m);
    ASSERT_EQ(four.size(), 4);
    const int lefts[] = {5, 125, 245, 365};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(four[i], QRect(lefts[i], 4, 115, 22)) << i;

    // Six slots would need 720, so each shrinks to 600 / 6 = 100 and the button to 95.
    const QList<QRect> six = TaskButtonRects(6, m);
    ASSERT_EQ(six.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(six[i], QRect(i * 100 + 5, 4, 95, 22)) << i;

    // Five slots fit exactly: no sharing.
    EXPECT_EQ(TaskButtonRects(5, m).last(), QRect(485, 4, 115, 22));

    m.barWidth = 20;  // slot 4, narrower than the spacing
    // 4 - 5 would be negative; the width stops at 0.
    for (const QRect& r : TaskButtonRects(5, m))
        EXPECT_EQ(r.width(), 0);

    m.barWidth = 600;
    m.buttonAutosize = true;
    m.barHeight = 31;
    // With autosize the height follows the bar: 31 less the border of 4 twice.
    EXPECT_EQ(TaskButtonRects(1, m).first().height(), 23);
    EXPECT_TRUE(TaskButtonRects(0, m).isEmpty());
}

TEST(ShellLayout, HorizontalTilingStacksAndVerticalTilingSetsSideBySide)
{
    const QRect area(0, 0, 600, 301);
    // 301 does not halve evenly; the last tile takes the spare pixel.
    EXPECT_EQ(TileRects(2, area, true), (QList<QRect>{{0, 0, 600, 150}, {0, 150, 600, 151}}));
    EXPECT_EQ(TileRects(3, area, false), (QList<QRect>{{0, 0, 200, 301}, {200, 0, 200, 301}, {400, 0, 200, 301}}));
    EXPECT_TRUE(TileRects(0, area, true).isEmpty());
}

#pragma once
// Puts the control library's process-wide state back before each case: the century window, the format settings
// and the main form, with "today" fixed at 15 June 2026.
#include <gtest/gtest.h>

class ControlsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

#pragma once
// Each framework test starts from the Italian format settings and a fresh configuration unit.
#include "framework/QzUConfig.h"
#include "framework/QzUUtil.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFormatSettings();
        QzConfig::Finalize();
        SetRetryWaitPause({});
    }
    void TearDown() override
    {
        QzConfig::Finalize();
        ResetFormatSettings();
        SetRetryWaitPause({});
    }
};

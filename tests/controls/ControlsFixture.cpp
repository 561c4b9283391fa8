#include "tests/controls/ControlsFixture.h"

#include "controls/AppUtils.h"
#include "controls/DateUtil.h"
#include "platform/Clock.h"
#include "platform/FormatSettings.h"

#include <QDateTime>

void ControlsTest::SetUp()
{
    CenturyWindow = 60;
    ResetFormatSettings();
    Clock::Set(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    SetMainForm(nullptr);
}

void ControlsTest::TearDown()
{
    CenturyWindow = 60;
    ResetFormatSettings();
    SetMainForm(nullptr);
}

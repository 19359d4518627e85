// The usage-sharing switch starts on and keeps what it was last set to.
#include "zorb/TelemetrySwitch.h"

#include <gtest/gtest.h>

TEST(TelemetrySwitch, StartsOnAndKeepsTheLastSetting)
{
    EXPECT_TRUE(qf::zorb::IsTelemetryEnabled());
    qf::zorb::SetTelemetryEnabled(false);
    EXPECT_FALSE(qf::zorb::IsTelemetryEnabled());
    qf::zorb::SetTelemetryEnabled(true);
    EXPECT_TRUE(qf::zorb::IsTelemetryEnabled());
}

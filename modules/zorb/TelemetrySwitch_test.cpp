// The usage-sharing switch is the negation of the core's opt-out.
#include "zorb/TelemetrySwitch.h"

#include "zorb/core/ContentRequests.h"

#include <gtest/gtest.h>

TEST(TelemetrySwitch, StartsOnAndIsTheNegationOfTheCoresOptOut)
{
    EXPECT_TRUE(qf::zorb::IsTelemetryEnabled());
    qf::zorb::SetTelemetryEnabled(false);
    EXPECT_FALSE(qf::zorb::IsTelemetryEnabled());
    EXPECT_TRUE(zorb::GetLoggingDisable());
    zorb::SetLoggingDisable(false);
    EXPECT_TRUE(qf::zorb::IsTelemetryEnabled());
}

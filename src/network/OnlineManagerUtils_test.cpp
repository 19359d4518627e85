// The online manager's per-frame update and its save check, as the layer
// host uses them.
#include "network/OnlineManagerUtils.h"

#include "qf/Timestep.h"

#include <gtest/gtest.h>

#include <utility>

namespace qf::app {
namespace {

// The update count is shared by the whole process, so the test compares it with its value at the
// start; steps 16, 500 and 0 must add exactly 3.
TEST(OnlineManagerUtils, EachUpdateKeepsTheFramesRawTime)
{
    const int before = OnlineManagerUtils::GetUpdateCount();
    for (int32_t ms : { 16, 500, 0 }) {
        OnlineManagerUtils::OnUpdate(Timestep(ms));
        EXPECT_EQ(OnlineManagerUtils::GetLastUpdateMilliseconds(), ms) << "no clamp";
    }
    EXPECT_EQ(OnlineManagerUtils::GetUpdateCount(), before + 3);
}

TEST(OnlineManagerUtils, NoSaveWhileACloudTransferRuns)
{
    EXPECT_TRUE(OnlineManagerUtils::CanSaveNow());
    OnlineManagerUtils::SetTransferRunning(true);
    EXPECT_FALSE(OnlineManagerUtils::CanSaveNow());
    // The mark outlives this test unless cleared, and saving would then stay forbidden for later
    // ones.
    OnlineManagerUtils::SetTransferRunning(false);
    EXPECT_TRUE(OnlineManagerUtils::CanSaveNow());
    EXPECT_FALSE(OnlineManagerUtils::DebugSocialGiftsReady());
}

TEST(OnlineManagerUtils, TheFriendCountIsWhatWasLastReported)
{
    const int before = OnlineManagerUtils::GetLatestFriendCount();
    // Each pair is the count reported and the count read back: 12 stays 12, 0 stays 0 and -3
    // becomes 0.
    for (const auto& [reported, kept] : { std::pair { 12, 12 }, std::pair { 0, 0 }, std::pair { -3, 0 } }) {
        OnlineManagerUtils::SetLatestFriendCount(reported);
        EXPECT_EQ(OnlineManagerUtils::GetLatestFriendCount(), kept) << reported;
    }
    // Puts the shared count back for later tests.
    OnlineManagerUtils::SetLatestFriendCount(before);
}

} // namespace
} // namespace qf::app

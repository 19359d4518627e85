// The online manager's achievement reports and the background queue: a
// queued starter runs only when the queue is run, in order.
#include "network/OnlineManager.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

TEST(OnlineManager, AchievementReportsQueuedInTheBackgroundRunLaterInOrder)
{
    OnlineManager& manager = OnlineManager::GetInstance();
    manager.ClearAchievementSyncs();
    BackgroundActionQueue::RunPending();
    for (const char* goal : { "ACH_FIRST", "ACH_SECOND" }) {
        const Symbol id(goal);
        BackgroundActionQueue::TryBackgroundAction([id] {
            OnlineManager::GetInstance().SyncAchievement(id, NoOpOnlineActionCallback(), OnlineAction_Background);
        });
    }
    BackgroundActionQueue::TryBackgroundAction({});
    EXPECT_TRUE(manager.GetAchievementSyncs().empty()) << "nothing runs while queueing";
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 2u) << "an empty starter is not queued";
    BackgroundActionQueue::RunPending();
    ASSERT_EQ(manager.GetAchievementSyncs().size(), 2u);
    EXPECT_EQ(manager.GetAchievementSyncs()[0].m_Goal, Symbol("ACH_FIRST"));
    EXPECT_EQ(manager.GetAchievementSyncs()[1].m_Mode, OnlineAction_Background);

    bool told = false;
    manager.SyncAchievements([&told](bool succeeded) { told = succeeded; }, OnlineAction_Background);
    EXPECT_TRUE(told);
    EXPECT_EQ(manager.GetAchievementSyncs().back().m_Goal, Symbol());
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 0u);
    manager.ClearAchievementSyncs();
}

} // namespace
} // namespace qf::app

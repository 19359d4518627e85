// The online manager's achievement reports and the background queue: a
// queued starter runs only when the queue is run, in order, through the
// manager installed then.
#include "network/OnlineManager.h"

#include "tests/RecordingOnlineManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

TEST(OnlineManager, AchievementReportsQueuedInTheBackgroundRunLaterInOrder)
{
    const OnlineManager* plain = &OnlineManager::GetInstance();
    auto manager = std::make_unique<RecordingOnlineManager>();
    ASSERT_EQ(&OnlineManager::GetInstance(), manager.get());
    BackgroundActionQueue::RunPending();
    for (const char* goal : { "ACH_FIRST", "ACH_SECOND" }) {
        const Symbol id(goal);
        BackgroundActionQueue::TryBackgroundAction([id] {
            OnlineManager::GetInstance().SyncAchievement(id, NoOpOnlineActionCallback(), OnlineAction_Background);
        });
    }
    BackgroundActionQueue::TryBackgroundAction({});
    EXPECT_TRUE(manager->m_Syncs.empty()) << "nothing runs while queueing";
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 2u) << "an empty starter is not queued";
    BackgroundActionQueue::RunPending();
    ASSERT_EQ(manager->m_Syncs.size(), 2u);
    EXPECT_EQ(manager->m_Syncs[0].m_Goal, Symbol("ACH_FIRST"));
    EXPECT_EQ(manager->m_Syncs[1].m_Goal, Symbol("ACH_SECOND"));
    EXPECT_EQ(manager->m_Syncs[1].m_Mode, OnlineAction_Background);
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 0u);

    // A starter that queues another: that one waits for the next run.
    BackgroundActionQueue::TryBackgroundAction([] {
        BackgroundActionQueue::TryBackgroundAction([] {
            OnlineManager::GetInstance().SyncAchievements(NoOpOnlineActionCallback(), OnlineAction_Background);
        });
    });
    BackgroundActionQueue::RunPending();
    EXPECT_EQ(manager->m_Syncs.size(), 2u);
    BackgroundActionQueue::RunPending();
    ASSERT_EQ(manager->m_Syncs.size(), 3u);
    EXPECT_EQ(manager->m_Syncs.back().m_Goal, Symbol()) << "all of them";

    manager.reset();
    EXPECT_EQ(&OnlineManager::GetInstance(), plain) << "the plain manager once the test's is gone";
}

} // namespace
} // namespace qf::app

// The recorded online manager and the background queue.
#include "network/OnlineManager.h"

#include <utility>

namespace qf::app {

OnlineActionCallback NoOpOnlineActionCallback()
{
    return [](bool) {};
}

OnlineManager& OnlineManager::GetInstance()
{
    static OnlineManager s_Instance;
    return s_Instance;
}

void OnlineManager::SyncAchievement(const Symbol& goal, const OnlineActionCallback& callback,
                                    OnlineAction_InteractionMode mode)
{
    m_Syncs.push_back(AchievementSync{ goal, mode });
    if (callback)
        callback(true);
}

void OnlineManager::SyncAchievements(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode)
{
    m_Syncs.push_back(AchievementSync{ Symbol(), mode });
    if (callback)
        callback(true);
}

namespace BackgroundActionQueue {

namespace {

std::vector<Starter>& Pending()
{
    static std::vector<Starter> s_Pending;
    return s_Pending;
}

} // namespace

void TryBackgroundAction(Starter starter)
{
    if (starter)
        Pending().push_back(std::move(starter));
}

size_t GetPendingCount()
{
    return Pending().size();
}

void RunPending()
{
    // A starter may queue another: that one waits for the next run.
    std::vector<Starter> starters;
    starters.swap(Pending());
    for (const Starter& starter : starters)
        starter();
}

} // namespace BackgroundActionQueue

} // namespace qf::app

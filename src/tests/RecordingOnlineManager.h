// An online manager for tests, installed while it lives: it records each
// achievement report it is asked for and tells the callback of success.
#pragma once

#include "network/OnlineManager.h"

#include <vector>

namespace qf::app {

class RecordingOnlineManager final : public OnlineManager {
public:
    struct AchievementSync {
        // The achievement reported; empty for a report of all of them.
        Symbol m_Goal;
        OnlineAction_InteractionMode m_Mode = OnlineAction_Background;
    };

    RecordingOnlineManager() { OnlineManager::Install(this); }
    ~RecordingOnlineManager() override { OnlineManager::Install(nullptr); }
    RecordingOnlineManager(const RecordingOnlineManager&) = delete;
    RecordingOnlineManager& operator=(const RecordingOnlineManager&) = delete;

    void SyncAchievement(const Symbol& goal, const OnlineActionCallback& callback,
                         OnlineAction_InteractionMode mode) override
    {
        m_Syncs.push_back(AchievementSync { goal, mode });
        if (callback)
            callback(true);
    }
    void SyncAchievements(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override
    {
        m_Syncs.push_back(AchievementSync { Symbol(), mode });
        if (callback)
            callback(true);
    }

    std::vector<AchievementSync> m_Syncs;
};

} // namespace qf::app

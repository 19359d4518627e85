// An online manager for tests, installed while it lives: it records each
// achievement report it is asked for and starts no action.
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
        bool m_HasCallback = false;
    };

    RecordingOnlineManager() { OnlineManager::Install(this); }
    ~RecordingOnlineManager() override { OnlineManager::Install(nullptr); }
    RecordingOnlineManager(const RecordingOnlineManager&) = delete;
    RecordingOnlineManager& operator=(const RecordingOnlineManager&) = delete;

    Ref<OnlineAction> SyncAchievement(const Symbol& goal, const OnlineActionCallback& callback,
                                      OnlineAction_InteractionMode mode) override
    {
        m_Syncs.push_back(AchievementSync { goal, mode, static_cast<bool>(callback) });
        return nullptr;
    }
    Ref<OnlineAction> SyncAchievements(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override
    {
        m_Syncs.push_back(AchievementSync { Symbol(), mode, static_cast<bool>(callback) });
        return nullptr;
    }

    std::vector<AchievementSync> m_Syncs;
};

} // namespace qf::app

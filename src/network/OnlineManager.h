// The online manager and its queue of background actions as the goals reach
// them: reporting completed achievements to the online service. Until the
// online services exist, the manager records each report it is asked for and
// the queue keeps its starters until they are run.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qf::app {

// How an online action may interact with the player; 0 runs it unseen.
enum OnlineAction_InteractionMode : int32_t {
    OnlineAction_Background = 0,
    OnlineAction_Interactive = 1,
};

// Told whether the online action succeeded.
using OnlineActionCallback = std::function<void(bool succeeded)>;

// A callback that does nothing with the result.
OnlineActionCallback NoOpOnlineActionCallback();

class OnlineManager {
public:
    static OnlineManager& GetInstance();

    struct AchievementSync {
        // The achievement reported; empty for a report of all of them.
        Symbol m_Goal;
        OnlineAction_InteractionMode m_Mode = OnlineAction_Background;
    };

    // Reports one completed achievement, or all of them; recorded, and the
    // callback is told of success.
    void SyncAchievement(const Symbol& goal, const OnlineActionCallback& callback, OnlineAction_InteractionMode mode);
    void SyncAchievements(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode);

    const std::vector<AchievementSync>& GetAchievementSyncs() const { return m_Syncs; }
    void ClearAchievementSyncs() { m_Syncs.clear(); }

private:
    std::vector<AchievementSync> m_Syncs;
};

namespace BackgroundActionQueue {

using Starter = std::function<void()>;

// Appends the starter to the queue of background online actions; it runs
// later, never inside this call.
void TryBackgroundAction(Starter starter);
// The starters waiting; RunPending runs them in order and empties the queue.
size_t GetPendingCount();
void RunPending();

} // namespace BackgroundActionQueue

} // namespace qf::app

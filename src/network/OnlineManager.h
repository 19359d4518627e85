// The online manager and its queue of background actions as the goals reach
// them: reporting completed achievements to the online service. Until the
// online services exist, the manager reports nothing and the queue keeps its
// starters until they are run.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>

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
    // The installed manager, else the plain one.
    static OnlineManager& GetInstance();
    // Puts a manager in place of the plain one (null: the plain one again);
    // the caller keeps it alive while it is installed.
    static void Install(OnlineManager* manager);

    virtual ~OnlineManager() = default;

    // Report one completed achievement, or all of them, to the online
    // service. The online services' work fills them in; until then nothing
    // is reported and the callback is not told.
    virtual void SyncAchievement(const Symbol& goal, const OnlineActionCallback& callback,
                                 OnlineAction_InteractionMode mode)
    {
        (void)goal;
        (void)callback;
        (void)mode;
    }
    virtual void SyncAchievements(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode)
    {
        (void)callback;
        (void)mode;
    }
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

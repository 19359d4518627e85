// The online manager's answers until the online services exist.
#include "network/OnlineManagerUtils.h"

#include "qf/Timestep.h"

#include <atomic>

namespace qf::app::OnlineManagerUtils {

namespace {
std::atomic<bool> s_OnlineTransferRunning { false };
std::atomic<int> s_OnlineUpdateCount { 0 };
std::atomic<int32_t> s_OnlineLastUpdateMs { 0 };
std::atomic<int> s_OnlineFriendCount { 0 };
} // namespace

void OnUpdate(const Timestep& timestep)
{
    s_OnlineUpdateCount.fetch_add(1);
    s_OnlineLastUpdateMs.store(timestep.GetMilliseconds());
}

int GetUpdateCount()
{
    return s_OnlineUpdateCount.load();
}

int32_t GetLastUpdateMilliseconds()
{
    return s_OnlineLastUpdateMs.load();
}

bool CanSaveNow()
{
    return !s_OnlineTransferRunning.load();
}

void SetTransferRunning(bool running)
{
    s_OnlineTransferRunning.store(running);
}

bool DebugSocialGiftsReady()
{
    return false;
}

int GetLatestFriendCount()
{
    return s_OnlineFriendCount.load();
}

void SetLatestFriendCount(int count)
{
    s_OnlineFriendCount.store(count < 0 ? 0 : count);
}

} // namespace qf::app::OnlineManagerUtils

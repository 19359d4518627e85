// The online layer as the save game, the layer host and build mode reach
// it: each answer is the installed online manager's.
#include "network/OnlineManagerUtils.h"

#include "network/OnlineManager.h"
#include "qf/Timestep.h"

#include <atomic>

namespace qf::app::OnlineManagerUtils {

namespace {
std::atomic<int> s_OnlineUpdateCount { 0 };
std::atomic<int32_t> s_OnlineLastUpdateMs { 0 };
} // namespace

void OnUpdate(const Timestep& timestep)
{
    s_OnlineUpdateCount.fetch_add(1);
    s_OnlineLastUpdateMs.store(timestep.GetMilliseconds());
    OnlineManager::GetInstance().OnUpdate(timestep);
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
    return !OnlineManager::IsPlainTransferRunning() && OnlineManager::GetInstance().CanSaveNow();
}

void SetTransferRunning(bool running)
{
    OnlineManager::SetPlainTransferRunning(running);
}

bool DebugSocialGiftsReady()
{
    return OnlineManager::GetInstance().DebugSocialGiftsReady();
}

std::wstring GetDisplayName()
{
    return OnlineManager::GetInstance().GetDisplayName();
}

int GetLatestFriendCount()
{
    return OnlineManager::GetInstance().GetLatestFriendCount();
}

void SetLatestFriendCount(int count)
{
    OnlineManager::SetPlainFriendCount(count);
}

} // namespace qf::app::OnlineManagerUtils

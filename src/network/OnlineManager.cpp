// The installed online manager and the background queue.
#include "network/OnlineManager.h"

#include <utility>
#include <vector>

namespace qf::app {

OnlineActionCallback NoOpOnlineActionCallback()
{
    return [](bool) {};
}

namespace {

OnlineManager*& Installed()
{
    static OnlineManager* s_Installed = nullptr;
    return s_Installed;
}

} // namespace

OnlineManager& OnlineManager::GetInstance()
{
    static OnlineManager s_Plain;
    OnlineManager* installed = Installed();
    return installed ? *installed : s_Plain;
}

void OnlineManager::Install(OnlineManager* manager)
{
    Installed() = manager;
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

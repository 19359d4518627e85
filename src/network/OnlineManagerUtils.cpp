// The online manager's answers until the online services exist.
#include "network/OnlineManagerUtils.h"

#include <atomic>

namespace qf::app::OnlineManagerUtils {

namespace {
std::atomic<bool> s_OnlineTransferRunning { false };
} // namespace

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

} // namespace qf::app::OnlineManagerUtils

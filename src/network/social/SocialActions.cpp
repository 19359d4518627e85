// The social actions' single step until their networks' steps exist.
#include "network/social/SocialActions.h"

#include "network/live/LiveOnlineManager.h"

namespace qf::app {

void CancelledSocialAction::Run()
{
    // The callback runs at once: no action screen is there to run it later,
    // and the line must be free for the next action.
    if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
        manager->CancelAndInvokeCallback(this);
}

} // namespace qf::app

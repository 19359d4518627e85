// The cloud save actions' single step until their own steps exist.
#include "network/live/CloudSaveActions.h"

#include "network/live/LiveOnlineManager.h"

namespace qf::app {

namespace {

// The callback runs at once: no action screen is there to run it later, and
// the line must be free for the next action.
void EndCancelled(OnlineAction* action)
{
    if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
        manager->CancelAndInvokeCallback(action);
}

} // namespace

void CheckSaveAction::Run()
{
    EndCancelled(this);
}

void UploadSaveAction::Run()
{
    EndCancelled(this);
}

void DownloadSaveAction::Run()
{
    EndCancelled(this);
}

} // namespace qf::app

// The installed online manager, the plain one's answers and the queue of
// background actions.
#include "network/OnlineManager.h"

#include "network/OnlineFriend.h"
#include "qf/Timestep.h"

#include <atomic>
#include <deque>
#include <utility>

namespace qf::app {

namespace {

// Supplies the manager used when none is installed, and a first-in, first-out queue of background
// starters. GetInstance hands out the installed manager or the plain one, whose entry points
// return null, so callers must be ready for an action that never started. The transition methods
// write straight into the action they are given and keep no hold on it. The queue is separate:
// starters wait there until RunFront or RunPending is called.
OnlineManager*& Installed()
{
    // Returning a reference to a function-local static gives Install and GetInstance the same
    // slot, ready even for calls made while other static objects are being built.
    static OnlineManager* s_Installed = nullptr;
    return s_Installed;
}

// Atomic, so one thread may set these while another reads them.
std::atomic<bool> s_PlainTransferRunning { false };
std::atomic<int> s_PlainFriendCount { 0 };

} // namespace

OnlineManager& OnlineManager::GetInstance()
{
    // Built on the first call even when a manager is installed, and kept until the program ends,
    // so the plain manager still has its debug settings when it is used again after
    // Install(nullptr).
    static OnlineManager s_Plain;
    OnlineManager* installed = Installed();
    return installed ? *installed : s_Plain;
}

void OnlineManager::Install(OnlineManager* manager)
{
    Installed() = manager;
}

Ref<OnlineAction> OnlineManager::FacebookLogin(const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::FacebookLogout(const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::CheckSave(const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::UploadSave(const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::DownloadSave(bool, const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::UpdateLeaderboard(const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::SendFacebookInvite(const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::SyncAchievements(const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::SyncAchievement(const Symbol&, const OnlineActionCallback&,
                                                 OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::FacebookPost(const std::wstring&, const std::wstring&, const std::wstring&,
                                              const std::string&, const std::string&, const OnlineActionCallback&,
                                              OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::Tweet(const std::wstring&, const std::string&, const OnlineActionCallback&,
                                       OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::Tweet(const Ref<Screenshot>&, const std::wstring&, const std::string&,
                                       const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

Ref<OnlineAction> OnlineManager::UploadScreenshot(const Ref<Screenshot>&, const std::wstring&,
                                                  const OnlineActionCallback&, OnlineAction_InteractionMode)
{
    return nullptr;
}

void OnlineManager::Finish(OnlineAction* action)
{
    if (!action)
        return;
    action->SetState(OnlineAction_State_Done);
    action->SetResult(OnlineAction_Result_Succeeded);
    action->SetError(OnlineAction_Error_None);
}

void OnlineManager::HaltWithError(OnlineAction* action, OnlineAction_Error error, const char*)
{
    if (!action)
        return;
    // Unlike Finish and Cancel, this leaves the result untouched: the halted state and the error
    // carry the outcome. The message is not used here.
    action->SetState(OnlineAction_State_Halted);
    action->SetError(error);
}

void OnlineManager::Cancel(OnlineAction* action)
{
    if (!action)
        return;
    action->SetState(OnlineAction_State_Done);
    action->SetResult(OnlineAction_Result_Cancelled);
    action->SetError(OnlineAction_Error_None);
    // Called last, so the action's own hook sees it already done and cancelled.
    action->OnCancel();
}

bool OnlineManager::AbortCheck(const OnlineAction* action)
{
    return !action || action->GetState() != OnlineAction_State_Running;
}

void OnlineManager::OnUpdate(const Timestep&)
{
}

bool OnlineManager::CanSaveNow()
{
    return true;
}

bool OnlineManager::IsPlainTransferRunning()
{
    return s_PlainTransferRunning.load();
}

const std::vector<Ref<OnlineFriend>>& OnlineManager::GetFriendList()
{
    static const std::vector<Ref<OnlineFriend>> s_NoFriends;
    return s_NoFriends;
}

int OnlineManager::GetLatestFriendCount()
{
    return s_PlainFriendCount.load();
}

void OnlineManager::SetPlainTransferRunning(bool running)
{
    s_PlainTransferRunning.store(running);
}

void OnlineManager::SetPlainFriendCount(int count)
{
    // For example, -3 is stored as 0 and 4 as 4.
    s_PlainFriendCount.store(count < 0 ? 0 : count);
}

namespace BackgroundActionQueue {

namespace {

std::deque<Starter>& Pending()
{
    static std::deque<Starter> s_Pending;
    return s_Pending;
}

} // namespace

void TryBackgroundAction(Starter starter)
{
    // An empty starter is dropped here, because calling one in RunFront would throw.
    if (starter)
        Pending().push_back(std::move(starter));
}

size_t GetPendingCount()
{
    return Pending().size();
}

bool RunFront()
{
    if (Pending().empty())
        return false;
    // Taken off first: the starter may queue another.
    Starter starter = std::move(Pending().front());
    // Popped before the call, so that a starter which clears or runs the queue does not meet
    // itself there; the local copy keeps it alive until it returns.
    Pending().pop_front();
    starter();
    return true;
}

void RunPending()
{
    // The count is fixed at the start: with two waiting, if the first queues a third, two run and
    // the third stays. If a starter empties the queue, the remaining calls find nothing and return
    // false.
    for (size_t count = Pending().size(); count > 0; --count)
        RunFront();
}

void Clear()
{
    Pending().clear();
}

} // namespace BackgroundActionQueue

} // namespace qf::app

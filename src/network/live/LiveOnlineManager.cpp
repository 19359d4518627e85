// The online manager's transitions, its checks and its per-frame watch.
#include "network/live/LiveOnlineManager.h"

#include "game/IGameApplication.h"
#include "network/live/CloudSaveActions.h"
#include "network/live/LoginManager.h"
#include "network/social/FacebookLoginActions.h"
#include "network/social/FriendsHelper.h"
#include "network/social/SocialActions.h"
#include "qf/Log.h"
#include "qf/SystemShutdownItem.h"
#include "qf/Timestep.h"
#include "qf/debug/DebugMenu.h"
#include "savegame/SaveGame.h"
#include "ruckus/RuckusSession.h"
#include "twitter/Twitter.h"
#include "zorb/Network.h"

namespace qf::app {

namespace {

// Set by the constructor and cleared by the destructor, so it is null both before the first
// manager exists and after shutdown. GetInstance then creates a manager, while GetInstalled hands
// out the null.
LiveOnlineManager* s_Installed = nullptr;

bool IsEnded(const OnlineAction& action)
{
    return action.HasEnded();
}

} // namespace

// Creates the manager on first use. The new object isn't assigned here: its constructor sets
// s_Installed, which is why the last line can dereference it.
LiveOnlineManager& LiveOnlineManager::GetInstance()
{
    // Released at system shutdown, which also uninstalls it; the item stays
    // reachable from here.
    static SystemShutdownPointer<LiveOnlineManager>* s_Item = nullptr;
    // The test is on s_Installed, not on s_Item, so a manager constructed elsewhere is used as it
    // is, and a call after the shutdown release builds a fresh one.
    if (!s_Installed)
        s_Item = new SystemShutdownPointer<LiveOnlineManager>(new LiveOnlineManager());
    (void)s_Item;
    return *s_Installed;
}

// Never creates a manager, so callers must be ready for null.
LiveOnlineManager* LiveOnlineManager::GetInstalled()
{
    return s_Installed;
}

// Constructing a manager installs it at once, replacing whichever was installed before. The
// friends helper is built ahead of that, the login manager after it.
LiveOnlineManager::LiveOnlineManager() : m_FriendsHelper(std::make_unique<FriendsHelper>())
{
    s_Installed = this;
    OnlineManager::Install(this);
    // Its helpers reach the manager through the installed one.
    m_LoginManager = std::make_unique<LoginManager>(*this);
    // The menu's items reach whichever manager is installed when chosen.
    static bool s_DebugItemsAdded = false;
    // The flag outlives the manager, so one built after an earlier one was released doesn't add
    // the same menu items again.
    if (!s_DebugItemsAdded) {
        s_DebugItemsAdded = true;
        debug::DebugMenu::Add(
            "Game/Online Testing/Force Authorise On Next Login",
            [] { return OnlineManager::GetInstance().GetDebugForceAuthorise(); },
            [](bool on) { OnlineManager::GetInstance().SetDebugForceAuthorise(on); });
        debug::DebugMenu::Add(
            "Game/Online Testing/Corrupt/Next Facebook",
            [] { return OnlineManager::GetInstance().GetDebugCorruptNextFacebook(); },
            [](bool on) { OnlineManager::GetInstance().SetDebugCorruptNextFacebook(on); });
        debug::DebugMenu::Add(
            "Game/Online Testing/Corrupt/Next Tweet",
            [] { return OnlineManager::GetInstance().GetDebugCorruptNextTweet(); },
            [](bool on) { OnlineManager::GetInstance().SetDebugCorruptNextTweet(on); });
        debug::DebugMenu::Add(
            "Game/Online Testing/Hax Share Image",
            [] { return OnlineManager::GetInstance().GetDebugHaxShareImage(); },
            [](bool on) { OnlineManager::GetInstance().SetDebugHaxShareImage(on); });
    }
}

LiveOnlineManager::~LiveOnlineManager()
{
    // The queue is reached statically and isn't owned by this object, so pending work must be
    // dropped here or a later manager's OnUpdate would run it.
    BackgroundActionQueue::Clear();
    m_UIHelper = nullptr;
    m_FriendsHelper.reset();
    m_LoginManager.reset();
    // Unfinished actions would otherwise keep themselves alive for ever,
    // waiting for a manager that no longer exists.
    for (Ref<OnlineAction>* action : {&m_SuspendedAction, &m_Action}) {
        if (*action)
            (*action)->Abandon();
        action->reset();
    }
    // A newer manager may have installed itself meanwhile, and its installation must survive this
    // one's end. Uninstalling comes last, so the installed pointer still answers while the actions
    // above are being abandoned.
    if (s_Installed == this) {
        s_Installed = nullptr;
        OnlineManager::Install(nullptr);
    }
}

// ---- Entry points ----

Ref<OnlineAction> LiveOnlineManager::FacebookLogin(const OnlineActionCallback& callback,
                                                   OnlineAction_InteractionMode mode)
{
    // Like the other entry points, this only builds the action and leaves the rest to RunAction.
    // The returned action may already be cancelled, or may be an earlier one that this request
    // joined.
    return RunAction(new FacebookLoginAction(), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::FacebookLogout(const OnlineActionCallback& callback,
                                                    OnlineAction_InteractionMode mode)
{
    return RunAction(new FacebookLogoutAction(), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::CheckSave(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode)
{
    return RunAction(new CheckSaveAction(), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::UploadSave(const OnlineActionCallback& callback, OnlineAction_InteractionMode mode)
{
    return RunAction(new UploadSaveAction(), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::DownloadSave(bool onlyIfChanged, const OnlineActionCallback& callback,
                                                  OnlineAction_InteractionMode mode)
{
    return RunAction(new DownloadSaveAction(onlyIfChanged), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::UpdateLeaderboard(const OnlineActionCallback& callback,
                                                       OnlineAction_InteractionMode mode)
{
    return RunAction(new UpdateLeaderboardAction(), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::SendFacebookInvite(const OnlineActionCallback& callback,
                                                        OnlineAction_InteractionMode mode)
{
    return RunAction(new SendFacebookInviteAction(), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::SyncAchievements(const OnlineActionCallback& callback,
                                                      OnlineAction_InteractionMode mode)
{
    return RunAction(new SyncAchievementsAction(), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::SyncAchievement(const Symbol& goal, const OnlineActionCallback& callback,
                                                     OnlineAction_InteractionMode mode)
{
    // The same action class as SyncAchievements, narrowed to one goal.
    return RunAction(new SyncAchievementsAction(goal), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::FacebookPost(const std::wstring& name, const std::wstring& caption,
                                                  const std::wstring& description, const std::string& link,
                                                  const std::string& pictureUrl, const OnlineActionCallback& callback,
                                                  OnlineAction_InteractionMode mode)
{
    return RunAction(new FacebookPostAction(name, caption, description, link, pictureUrl), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::Tweet(const std::wstring& text, const std::string& link,
                                           const OnlineActionCallback& callback, OnlineAction_InteractionMode mode)
{
    return RunAction(new TweetAction(text, link), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::Tweet(const Ref<Screenshot>& screenshot, const std::wstring& text,
                                           const std::string& link, const OnlineActionCallback& callback,
                                           OnlineAction_InteractionMode mode)
{
    return RunAction(new TweetAction(screenshot, text, link), callback, mode);
}

Ref<OnlineAction> LiveOnlineManager::UploadScreenshot(const Ref<Screenshot>& screenshot, const std::wstring& caption,
                                                      const OnlineActionCallback& callback,
                                                      OnlineAction_InteractionMode mode)
{
    return RunAction(new UploadScreenshotAction(screenshot, caption), callback, mode);
}

// Only one action holds the line, m_Action, at a time. A new request joins the current action,
// displaces it, is refused, or starts, depending on whether someone is waiting for the current
// one. A suspended action doesn't block a new one.
Ref<OnlineAction> LiveOnlineManager::RunAction(const Ref<OnlineAction>& action, const OnlineActionCallback& callback,
                                               OnlineAction_InteractionMode mode)
{
    if (!action) {
        UsageError("Null action argument", nullptr);
        return nullptr;
    }
    // A background action without a callback has nobody waiting for it, so it may be taken over or
    // cancelled. Once it has a callback or another mode it keeps the line.
    if (m_Action && m_Action->GetInteractionMode() == OnlineAction_InteractionMode_Background &&
        !m_Action->IsCallbackInvoked() && !m_Action->HasCallback()) {
        // Matching goes by GetType alone; the arguments of the new request play no part.
        if (m_Action->GetType() == action->GetType()) {
            // The request joins the running one; the new action is dropped
            // unstarted.
            Ref<OnlineAction> joined = m_Action;
            // The running action now reports to the new caller. With a callback set it no longer
            // passes the test above, so later requests can't displace it.
            joined->SetCallback(callback);
            joined->SetInteractionMode(mode);
            return joined;
        }
        // This frees the line. For example, a silent background save upload is cancelled when a
        // Facebook login is asked for, and the login then starts below.
        CancelAndInvokeCallback(m_Action.get());
    }
    action->SetCallback(callback);
    action->SetInteractionMode(mode);
    // The line is still held, so the new action is refused without ever running. Its callback is
    // invoked before this method returns, so a caller can be called back before it has received
    // the returned action.
    if (m_Action) {
        action->SetState(OnlineAction_State_Done);
        action->SetResult(OnlineAction_Result_Cancelled);
        action->SetError(OnlineAction_Error_None);
        action->InvokeCallback();
        return action;
    }
    // The action must be current and running before Run, because Finish and HaltWithError accept
    // nothing else and Run may reach them straight away.
    m_Action = action;
    action->SetState(OnlineAction_State_Running);
    action->Run();
    // Gives the new action a full network watch period, without the time left over from the one
    // before.
    m_NetworkWatchSeconds = 0.0f;
    return action;
}

// Works on the helpers directly instead of through RunAction, so a busy line doesn't refuse it,
// unlike FacebookLogout.
void LiveOnlineManager::LogoutAll()
{
    m_FriendsHelper->ClearAll();
    m_LoginManager->Logout(nullptr, {});
}

bool LiveOnlineManager::IsTwitterSupported()
{
    return twitter::Supported();
}

bool LiveOnlineManager::IsTwitterAvailable()
{
    return twitter::CanTweet();
}

// ---- Checks and transitions ----

void LiveOnlineManager::UsageError(const char* message, OnlineAction* action)
{
    // Misuse doesn't just get logged: the offending action is taken out of both slots, cancelled
    // if it hasn't ended, and called back if that hasn't happened yet. A caller is thus not left
    // waiting. With a null action only the log line and the idle reset remain.
    log::warn.GetStream() << "OnlineManager: " << message << "\n";
    // Kept alive through the slots' release and the callback.
    Ref<OnlineAction> held(action);
    if (action) {
        if (m_Action.get() == action)
            m_Action.reset();
        if (m_SuspendedAction.get() == action)
            m_SuspendedAction.reset();
        // An action that has already ended keeps its result; a misuse after success doesn't turn
        // it into a cancellation.
        if (!IsEnded(*action))
            MarkCancelled(*action);
        if (!action->IsCallbackInvoked())
            action->InvokeCallback();
    }
    // The other slot may still be filled. If suspending a second action fails, for instance, the
    // second is cancelled but the first stays suspended, and nothing is reset.
    ResetWhenIdle();
}

// Changes the action only: the slot stays occupied and the callback isn't invoked, both of which
// are left to the caller. The state is set before OnCancel, so the hook sees an action that is
// already done.
void LiveOnlineManager::MarkCancelled(OnlineAction& action)
{
    action.SetState(OnlineAction_State_Done);
    action.SetResult(OnlineAction_Result_Cancelled);
    action.SetError(OnlineAction_Error_None);
    action.OnCancel();
}

// The login manager's state is kept while either slot is filled, since a suspended action still
// has to come back to it.
void LiveOnlineManager::ResetWhenIdle()
{
    if (m_Action || m_SuspendedAction)
        return;
    m_LoginManager->Reset();
    m_NetworkWatchSeconds = 0.0f;
}

// Marks success but leaves the action in m_Action. InvokeActionCallback must follow to free the
// line and tell the caller.
void LiveOnlineManager::Finish(OnlineAction* action)
{
    if (!action)
        return UsageError("Null action argument", action);
    if (m_Action.get() != action)
        return UsageError("Can only finish the current action.", action);
    // A halted action has to go through Retry before it can finish; finishing it directly gets it
    // cancelled by UsageError.
    if (action->GetState() != OnlineAction_State_Running)
        return UsageError("Can only finish an action that is running.", action);
    action->SetState(OnlineAction_State_Done);
    action->SetResult(OnlineAction_Result_Succeeded);
    action->SetError(OnlineAction_Error_None);
}

// A halt is a pause, not an end: the action keeps the line and its callback stays uninvoked. From
// here it can be retried, cancelled or suspended.
void LiveOnlineManager::HaltWithError(OnlineAction* action, OnlineAction_Error error, const char* message)
{
    if (!action)
        return UsageError("Null action argument", action);
    if (m_Action.get() != action)
        return UsageError("Can only halt the current action.", action);
    if (action->GetState() != OnlineAction_State_Running)
        return UsageError("Can only halt an action while it is running.", action);
    action->SetState(OnlineAction_State_Halted);
    action->SetError(error);
    log::info.GetStream() << "OnlineManager: " << OnlineAction_Type_ToCString(action->GetType()) << " halted with "
                          << OnlineAction_Error_ToCString(error) << ": " << (message ? message : "") << "\n";
}

void LiveOnlineManager::HaltWithNimboxError(OnlineAction* action, int32_t result, const char* message)
{
    // Result 3 becomes LoginInvalid and 5 becomes LoginNotTrusted; any other value, such as 4,
    // stays Unknown_Cloud.
    OnlineAction_Error error = OnlineAction_Error_Unknown_Cloud;
    if (result == 3)
        error = OnlineAction_Error_LoginInvalid;
    else if (result == 5)
        error = OnlineAction_Error_LoginNotTrusted;
    HaltWithError(action, error, message);
}

// Returns true only for the current action while it is halted. On false the action has already
// been dealt with by UsageError, so callers must simply return.
bool LiveOnlineManager::CheckRetry(OnlineAction* action)
{
    if (!action) {
        UsageError("Null action argument", action);
        return false;
    }
    if (m_Action.get() != action) {
        UsageError("Can only retry the current action.", action);
        return false;
    }
    if (action->GetState() != OnlineAction_State_Halted) {
        UsageError("Can only retry an action while it is halted.", action);
        return false;
    }
    return true;
}

void LiveOnlineManager::Retry(OnlineAction* action)
{
    if (!CheckRetry(action))
        return;
    // Running has to be set before the action's own Retry, which may finish or halt at once, and
    // both demand a running action. Clearing result and error removes the traces of the halt.
    action->SetState(OnlineAction_State_Running);
    action->SetResult(OnlineAction_Result_None);
    action->SetError(OnlineAction_Error_None);
    // The retry may end the action and empty its slot, so this reference keeps it alive until the
    // call returns.
    Ref<OnlineAction> held(action);
    action->Retry();
    m_NetworkWatchSeconds = 0.0f;
}

void LiveOnlineManager::RetryWithNewSavegameUrls(OnlineAction* action)
{
    // Checked here as well as in Retry, so that a misused call doesn't force a needless fetch of
    // the URLs.
    if (!CheckRetry(action))
        return;
    // Cached pre-signed URLs expire: the next run fetches new ones.
    m_SavegameUrls.ForceUpdateOnNextRun();
    Retry(action);
}

// Null when there is no application, as well as when the application has no session.
std::shared_ptr<ruckus::RuckusSession> LiveOnlineManager::GetHttpSession() const
{
    IGameApplication* application = GetApplication();
    return application ? application->GetHttpSession() : nullptr;
}

void LiveOnlineManager::SubmitHttpRequest(OnlineAction* action, const Ref<ruckus::RuckusRequestBase>& request,
                                          OnlineAction_Error error)
{
    std::shared_ptr<ruckus::RuckusSession> session = GetHttpSession();
    // Without a session nothing would ever answer the request, so the action halts with the
    // caller's error and can be retried. This path needs the action to be current and running, as
    // HaltWithError does.
    if (!session) {
        HaltWithError(action, error, "No HTTP session");
        return;
    }
    session->SubmitRequest(request);
}

// Accepts the current action in any state but cancelled, so one that has succeeded and awaits its
// callback can still be cancelled.
bool LiveOnlineManager::CheckCancel(OnlineAction* action)
{
    if (!action) {
        UsageError("Null action argument", action);
        return false;
    }
    if (IsEnded(*action) && action->GetResult() == OnlineAction_Result_Cancelled) {
        UsageError("Can't cancel an action that is already cancelled.", action);
        return false;
    }
    if (m_Action.get() != action) {
        UsageError("Can only cancel the current action.", action);
        return false;
    }
    return true;
}

// The action stays in m_Action afterwards. Call InvokeActionCallback next, or use
// CancelAndInvokeCallback, which does both.
void LiveOnlineManager::Cancel(OnlineAction* action)
{
    if (!CheckCancel(action))
        return;
    MarkCancelled(*action);
}

void LiveOnlineManager::CancelAndInvokeCallback(OnlineAction* action)
{
    if (!CheckCancel(action))
        return;
    // InvokeActionCallback empties the slot, which may hold the last other reference.
    Ref<OnlineAction> held(action);
    MarkCancelled(*action);
    InvokeActionCallback(action);
}

// The last step of an action's life: it frees the line, tells the caller and resets the helpers if
// nothing else is left.
void LiveOnlineManager::InvokeActionCallback(OnlineAction* action)
{
    if (!action)
        return UsageError("Null action argument", action);
    if (m_Action.get() != action)
        return UsageError("Can only invoke the callback of the current action.", action);
    if (!IsEnded(*action))
        return UsageError("Can only invoke the callback of a finished action.", action);
    Ref<OnlineAction> held(action);
    // A second invocation is a misuse too, but still frees the line.
    if (action->IsCallbackInvoked())
        UsageError("Can't invoke an action's callback twice. (Why is action still active?!)", action);
    // The slot is emptied before the callback so that the callback can start a new action;
    // RunAction would otherwise find the line held.
    if (m_Action.get() == action)
        m_Action.reset();
    action->InvokeCallback();
    // If the callback did start another action, this leaves the login manager alone.
    ResetWhenIdle();
}

// Parks a halted action so that another can use the line, then ResumeAction brings it back. There
// is a single parking slot.
void LiveOnlineManager::SuspendAction(OnlineAction* action)
{
    if (!action)
        return UsageError("Null action argument", action);
    if (m_Action.get() != action)
        return UsageError("Can only suspend the current action.", action);
    if (action->GetState() != OnlineAction_State_Halted)
        return UsageError("Can only suspend an action that is halted.", action);
    if (m_SuspendedAction)
        return UsageError("Can only suspend one action at a time.", action);
    // The move leaves m_Action null, which is what opens the line.
    m_SuspendedAction = std::move(m_Action);
}

void LiveOnlineManager::ResumeAction(OnlineAction* action)
{
    // Needed before the comparison below, since null would match an empty suspended slot.
    if (!action)
        return UsageError("Null action argument", action);
    if (m_SuspendedAction.get() != action)
        return UsageError("Can only resume the suspended action.", action);
    if (action->GetState() != OnlineAction_State_Halted)
        return UsageError("Can only resume an action that is halted.", action);
    if (m_Action)
        return UsageError("Can't resume an action while another action is running.", action);
    // The action comes back still halted; Retry is needed to set it running again.
    m_Action = std::move(m_SuspendedAction);
}

// Lets asynchronous code ask whether to stop before it touches an action. It is true for null and
// for a halted, suspended or finished action, and unlike the other checks it changes nothing.
bool LiveOnlineManager::AbortCheck(const OnlineAction* action)
{
    return !action || action->GetState() != OnlineAction_State_Running;
}

// ---- Each frame ----

void LiveOnlineManager::OnUpdate(const Timestep& timestep)
{
    // Only running time counts towards the watch. A halted or suspended action isn't timed,
    // however long the player takes over it.
    if (m_Action && m_Action->GetState() == OnlineAction_State_Running) {
        // Converts to seconds: a 16 ms frame adds 0.016.
        m_NetworkWatchSeconds += float(timestep.GetMilliseconds()) * 0.001f;
        // The network is not queried until the first threshold has passed. If it is connected the
        // count starts again; if not, the count goes on and the query repeats each frame until the
        // second threshold.
        if (m_NetworkWatchSeconds > kNetworkCheckSeconds) {
            if (zorb::IsConnectedToNetwork()) {
                m_NetworkWatchSeconds = 0.0f;
            } else if (m_NetworkWatchSeconds > kNetworkLostSeconds) {
                // The notification may end the action and empty m_Action, so a reference is held
                // across it.
                Ref<OnlineAction> action = m_Action;
                action->OnNetworkDisconnected();
                // An action that goes on running is told again only after another full period.
                m_NetworkWatchSeconds = 0.0f;
            }
        }
    }
    // Held: the screens may install another helper meanwhile.
    if (Ref<IOnlineUIHelper> helper = m_UIHelper)
        helper->OnUpdate(timestep);
    else if (m_Action && m_Action->GetState() == OnlineAction_State_Halted &&
             m_Action->GetInteractionMode() == OnlineAction_InteractionMode_Background)
        // Without the online screens nobody can offer a retry: a background
        // action's error cancels it, so that it neither keeps the line nor
        // stops the game saving.
        CancelAndInvokeCallback(m_Action.get());
    // Runs queued work until something takes the line, so items that start no action don't cost a
    // frame each. A suspended action holds the queue back too, because ResumeAction fails if
    // another action has the line.
    while (BackgroundActionQueue::GetPendingCount() > 0 && !m_Action && !m_SuspendedAction)
        BackgroundActionQueue::RunFront();
}

// Both slots have a say: a suspended action can forbid saving even when the current one allows it.
// Empty slots raise no objection.
bool LiveOnlineManager::CanSaveNow()
{
    if (m_Action && !m_Action->CanSaveNow())
        return false;
    if (m_SuspendedAction)
        return m_SuspendedAction->CanSaveNow();
    return true;
}

std::wstring LiveOnlineManager::GetDisplayName()
{
    return m_LoginManager->GetDisplayName();
}

int LiveOnlineManager::GetLatestFriendCount()
{
    // The debug extras are added to the number only: 12 friends and 5 extras give 17, while the
    // list still has 12 entries. Don't use this count to index GetFriendList.
    return int(m_FriendsHelper->GetFriendList().size()) + GetDebugAdditionalFriends();
}

const std::vector<Ref<OnlineFriend>>& LiveOnlineManager::GetFriendList()
{
    return m_FriendsHelper->GetFriendList();
}

void LiveOnlineManager::ReadDownloadedSaveMetadata(serialization::Database& database)
{
    if (!database.IsValid()) {
        // Zeroes every entry, so figures from an earlier download don't linger and pass for this
        // one's.
        m_DownloadedSave.fill(0);
        return;
    }
    m_DownloadedSave[Downloaded_Money] = SaveGameCloud::GetMoneyFromDb(database);
    m_DownloadedSave[Downloaded_LifestylePoints] = SaveGameCloud::GetLifestylePointsFromDb(database);
    m_DownloadedSave[Downloaded_Currency3] = SaveGameCloud::GetCurrency3FromDb(database);
    m_DownloadedSave[Downloaded_ZebCount] = SaveGameCloud::GetTownmapZebCountFromDb(database);
    m_DownloadedSave[Downloaded_TownValue] = SaveGameCloud::GetTownmapValueFromDb(database);
    m_DownloadedSave[Downloaded_Level] = SaveGameCloud::GetMetascoreLevelFromDb(database);
    m_DownloadedSave[Downloaded_ExperiencePoints] = SaveGameCloud::GetMetascoreXPFromDb(database);
}

} // namespace qf::app

// The combined login, its results, and the authentication of cloud save
// requests by every logged-in account.
#include "network/live/LoginManager.h"

#include "network/live/LiveOnlineManager.h"
#include "network/live/OnlineActionGlue.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/social/GameCenterLoginHelper.h"
#include "qf/Log.h"
#include "savegame/SaveGame.h"

namespace qf::app {

namespace {

// Runs the login or logout of several accounts as one step of an online action. A start stores a
// continuation and a results handler, marks the chosen helpers Running and calls each one; every
// report leads to CheckHelpersFinished, which waits until no helper is Running and then calls the
// handler once. The handler goes on with the continuation or halts the action. There is one slot
// for each, so a run must be decided before the next starts. Afterwards the same helpers add their
// credentials to bulk requests. The login switch and the accounts' sessions live in the current
// save.
constexpr const char* kLoginEnabled = "enabled";

// Looked up afresh on each call, so a replaced save is picked up at once; the handle is empty
// while no save is loaded.
serialization::Object LoginData()
{
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetCloud().GetLoginData() : serialization::Object();
}

} // namespace

LoginManager::LoginManager(LiveOnlineManager& manager)
    : m_Manager(manager),
      m_FacebookHelper(new FacebookLoginHelper(AccountType::Facebook())),
      m_GameCenterHelper(new GameCenterLoginHelper(AccountType::GameCenter()))
{
    // The order counts: GetDisplayName takes the first helper in this list that is logged in and
    // has a name.
    m_Helpers.push_back(m_FacebookHelper);
    m_Helpers.push_back(m_GameCenterHelper);
}

// Defined here because the helper classes are only forward-declared in the header.
LoginManager::~LoginManager() = default;

// On false the action is already halted, so the caller just returns and drops its continuation.
bool LoginManager::PreLoginCheck(OnlineAction* action)
{
    if (IsEnabled())
        return true;
    m_Manager.HaltWithError(action, OnlineAction_Error_Disabled, "Login is disabled");
    return false;
}

void LoginManager::Enable(bool enabled)
{
    LoginData().Set(kLoginEnabled, enabled);
}

bool LoginManager::IsEnabled()
{
    return LoginData().Get(kLoginEnabled, false);
}

serialization::Object LoginManager::GetLoginSession(const Symbol& helperId)
{
    serialization::Object data = LoginData();
    return data.IsValid() ? data.GetOrCreateObject(helperId.c_str()) : serialization::Object();
}

std::wstring LoginManager::GetDisplayName()
{
    for (const Ref<LoginHelperBase>& helper : m_Helpers) {
        if (!helper->IsLoggedIn())
            continue;
        std::wstring name = helper->GetDisplayName();
        // An account can be logged in without a name; the next one is then tried.
        if (!name.empty())
            return name;
    }
    return std::wstring();
}

void LoginManager::Reset()
{
    for (const Ref<LoginHelperBase>& helper : m_Helpers) {
        if (helper->IsSupported())
            helper->Reset();
    }
}

void LoginManager::StartLogin(OnlineAction* action, Continuation continuation, HelperOperation operation)
{
    if (!PreLoginCheck(action))
        return;
    // Stored before any helper starts, since a helper may report back before its operation
    // returns.
    m_Continuation = std::move(continuation);
    m_PendingResultsHandler = &LoginManager::HandleLoginResults;
    StartHelpers(action, operation);
}

void LoginManager::Login(OnlineAction* action, Continuation continuation)
{
    StartLogin(action, std::move(continuation), &LoginHelperBase::Login);
}

void LoginManager::LoginAndGetFriends(OnlineAction* action, Continuation continuation)
{
    StartLogin(action, std::move(continuation), &LoginHelperBase::LoginAndGetFriends);
}

void LoginManager::Logout(OnlineAction* action, Continuation continuation)
{
    // No PreLoginCheck: accounts can be logged out while online login is off, and the action may
    // be null.
    m_Continuation = std::move(continuation);
    m_PendingResultsHandler = &LoginManager::HandleLogoutResults;
    StartHelpers(action, &LoginHelperBase::Logout);
}

void LoginManager::StartHelpers(OnlineAction* action, HelperOperation operation)
{
    // Copied: a helper's step may change nothing here, but the list is the
    // manager's for its whole life and must not be walked while it changes.
    const std::vector<Ref<LoginHelperBase>> helpers = m_Helpers;
    std::vector<Ref<LoginHelperBase>> started;
    for (const Ref<LoginHelperBase>& helper : helpers) {
        if (helper->IsEnabled() && helper->IsSupported()) {
            // All are marked Running before the first is called; otherwise a helper that fails at
            // once would end the run before the next had started.
            helper->BeginRunning(action);
            started.push_back(helper);
        }
    }
    if (started.empty()) {
        // No helper would report back: the results are decided now, or the
        // action would stay running for ever.
        CheckHelpersFinished(action);
        return;
    }
    // Each callback holds a reference, so the action outlives a late answer; a null action stays
    // null.
    Ref<OnlineAction> held(action);
    for (const Ref<LoginHelperBase>& helper : started)
        ((*helper).*operation)(action, [this, held] { CheckHelpersFinished(held.get()); });
}

void LoginManager::CheckHelpersFinished(OnlineAction* action)
{
    for (const Ref<LoginHelperBase>& helper : m_Helpers) {
        if (helper->GetState() == LoginHelper_State_Running)
            return;
    }
    ResultsHandler handler = m_PendingResultsHandler;
    // Cleared before the call, because the continuation may start a new run with its own handler.
    // A null handler also tells RegisterError that no combined run is pending.
    m_PendingResultsHandler = nullptr;
    if (handler)
        (this->*handler)(action);
}

void LoginManager::HandleLoginResults(OnlineAction* action)
{
    if (m_Manager.AbortCheck(action))
        return;
    for (const Ref<LoginHelperBase>& helper : m_Helpers) {
        // One fitting success is enough: with only Game Center in, an action of type Any goes on,
        // while one of type Facebook falls through to the halt below.
        if (helper->GetState() == LoginHelper_State_Succeeded && helper->MatchesLoginType(action->GetLoginType())) {
            // Copied: the continuation may start another combined run,
            // which replaces the stored one.
            Continuation continuation = m_Continuation;
            if (continuation)
                continuation();
            return;
        }
    }
    m_Manager.HaltWithError(action, OnlineAction_Error_LoginFailed, "Combined login failed");
}

void LoginManager::HandleLogoutResults(OnlineAction* action)
{
    // A logout does not ask whether the helpers succeeded; only an aborted action keeps the
    // continuation from being called.
    if (action && m_Manager.AbortCheck(action))
        return;
    Continuation continuation = m_Continuation;
    if (continuation)
        continuation();
}

bool LoginManager::AbortCheck(LoginHelperBase*, OnlineAction* action)
{
    // A logout of every account has no action to stop it.
    if (!action)
        return false;
    switch (action->GetState()) {
    case OnlineAction_State_Running:
        return false;
    case OnlineAction_State_Halted:
        // Halted by another helper's failure: this one may still finish.
        return action->GetError() != OnlineAction_Error_LoginFailed;
    default:
        return true;
    }
}

void LoginManager::RegisterError(LoginHelperBase* helper, OnlineAction* action, LoginHelper_Error error,
                                 const char* message)
{
    log::info.GetStream() << "LoginManager: " << (helper ? helper->GetId().c_str() : "") << " "
                          << LoginHelper_Error_ToCString(error) << ": " << (message ? message : "") << "\n";
    // In a combined run one failure decides nothing by itself: while another helper is Running,
    // the check returns and that helper's report settles the run. Without a pending run the
    // failure halts the action directly.
    if (m_PendingResultsHandler) {
        CheckHelpersFinished(action);
        return;
    }
    if (!m_Manager.AbortCheck(action))
        m_Manager.HaltWithError(action, OnlineAction_Error_LoginFailed, "Single login failed.");
}

void LoginManager::AfterAuthenticate(nimbox::AuthenticateMemberRequest*) {}

void LoginManager::AuthenticateRequest(OnlineAction* action, nimbox::NimboxRequestBuilder& builder)
{
    Ref<nimbox::AuthenticateMemberRequest> authentication =
        builder.AuthenticateMember(NimboxSubRequestCallback<nimbox::AuthenticateMemberRequest>(
            Ref<OnlineAction>(action), [this](nimbox::AuthenticateMemberRequest* request) { AfterAuthenticate(request); }));
    for (const Ref<LoginHelperBase>& helper : m_Helpers) {
        // The error test leaves out an account whose token the service rejected earlier, even if
        // it still counts as logged in.
        if (helper->IsEnabled() && helper->IsSupported() && helper->IsLoggedIn() &&
            helper->GetError() == LoginHelper_Error_None)
            helper->AuthenticateRequest(action, *authentication);
    }
}

} // namespace qf::app

// The helpers' shared half: run state, errors, session data and the answer
// of their login sub-request.
#include "network/live/LoginHelperBase.h"

#include "game/IAppEngine.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/nimbox/AuthenticateMemberRequest.h"
#include "network/nimbox/RequestResult.h"
#include "savegame/SaveGame.h"

namespace qf::app {

namespace {

// Keys in the account's login session. IsEnabled and SetEnabled share the first; the second
// records the last answer of the login sub-request.
constexpr const char* kSessionEnabled = "enabled";
constexpr const char* kSessionConnected = "connected";

} // namespace

// Takes a plain integer so that any value can be logged. The six names cover 0 to 5; -1 or 6 gives
// the fallback text.
const char* LoginHelper_Error_ToCString(int32_t error)
{
    // Indexed by the error's value, so the order must follow the enum.
    static const char* const kNames[] = {
        "LoginHelper_Error_None",   "LoginHelper_Error_Cancelled", "LoginHelper_Error_Incomplete",
        "LoginHelper_Error_Failed", "LoginHelper_Error_Invalid",   "LoginHelper_Error_UserChanged",
    };
    if (error < 0 || error >= int32_t(sizeof(kNames) / sizeof(kNames[0])))
        return "Unrecognized LoginHelper_Error!";
    return kNames[error];
}

// Trusted but not logged in automatically, the reverse of the Game Center account, and without a
// login message of its own.
AccountType AccountType::Facebook()
{
    AccountType account;
    account.m_Id = Symbol("facebook");
    account.m_LoginType = OnlineAction_LoginType_Facebook;
    account.m_AutoLogin = false;
    account.m_Trusted = true;
    account.m_NameStringId = Symbol("STRING_FACEBOOK");
    account.m_IconName = "icon_facebook";
    return account;
}

AccountType AccountType::GameCenter()
{
    AccountType account;
    account.m_Id = Symbol("gamecenter");
    account.m_LoginType = OnlineAction_LoginType_GameCenter;
    account.m_AutoLogin = true;
    account.m_Trusted = false;
    account.m_NameStringId = Symbol("STRING_GAMECENTER");
    account.m_IconName = "icon_gamecenter";
    account.m_LoginMessageId = Symbol("STRING_GAMECENTER_LOGIN");
    return account;
}

LoginHelperBase::LoginHelperBase(const AccountType& account) : m_Account(account) {}

// Clears only this run's state. The enabled and connected values live in the session data and
// survive.
void LoginHelperBase::Reset()
{
    m_State = LoginHelper_State_Idle;
    m_Error = LoginHelper_Error_None;
}

// Drops the error of an earlier attempt, so a new run does not start out looking failed. The
// action is not used here.
void LoginHelperBase::BeginRunning(OnlineAction*)
{
    m_State = LoginHelper_State_Running;
    m_Error = LoginHelper_Error_None;
}

void LoginHelperBase::OnSuccess(const Continuation& continuation)
{
    // Set before the continuation runs, so code that looks at this helper from there finds it
    // succeeded. An empty continuation is allowed.
    m_State = LoginHelper_State_Succeeded;
    if (continuation)
        continuation();
}

void LoginHelperBase::RegisterError(OnlineAction* action, LoginHelper_Error error, const char* message)
{
    // State and error are stored first because the login manager is handed this helper and should
    // find the failure already in it.
    m_State = LoginHelper_State_Failed;
    m_Error = error;
    GetLoginManager().RegisterError(this, action, error, message);
}

// True tells the caller to stop. The helper is then idle and can be started again; its last error
// is kept.
bool LoginHelperBase::AbortCheck(OnlineAction* action)
{
    if (!GetLoginManager().AbortCheck(this, action))
        return false;
    m_State = LoginHelper_State_Idle;
    return true;
}

bool LoginHelperBase::MatchesLoginType(OnlineAction_LoginType type) const
{
    return type == m_Account.m_LoginType || type == OnlineAction_LoginType_Any;
}

bool LoginHelperBase::IsEnabled()
{
    // A session without the value counts as enabled, so an account is on until it is switched off.
    return GetSessionData().Get(kSessionEnabled, true);
}

void LoginHelperBase::SetEnabled(bool enabled)
{
    // Stored before the hook is called, so OnEnabled or OnDisabled already reads the new value.
    GetSessionData().Set(kSessionEnabled, enabled);
    if (enabled) {
        OnEnabled();
    } else {
        m_Error = LoginHelper_Error_None;
        OnDisabled();
    }
}

serialization::Object LoginHelperBase::GetSessionData()
{
    // A helper made by the login manager's constructor has no manager to ask
    // yet: its session is found at its first use.
    LiveOnlineManager& manager = LiveOnlineManager::GetInstance();
    if (!manager.HasLoginManager())
        return serialization::Object();
    // Looked up by account id on every call and not kept, so the helper does not hold on to an old
    // session.
    return manager.GetLoginManager().GetLoginSession(m_Account.m_Id);
}

// Must not be called while the live manager's constructor is still building the login manager,
// since there is no object to refer to yet.
LoginManager& LoginHelperBase::GetLoginManager()
{
    return LiveOnlineManager::GetInstance().GetLoginManager();
}

FriendsHelper& LoginHelperBase::GetFriendsHelper()
{
    return LiveOnlineManager::GetInstance().GetFriendsHelper();
}

// Called when the session has changed: cached online data is dropped and a save is requested.
// Without a current save or an engine, that step is skipped.
void LoginHelperBase::OnSessionUpdated()
{
    if (std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetCloud().ClearOnlineCache();
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    // Only the changed-user error is settled by a new session; any other error stays.
    if (m_Error == LoginHelper_Error_UserChanged)
        m_Error = LoginHelper_Error_None;
}

void LoginHelperBase::AfterAuthenticateImpl(OnlineAction* action, nimbox::LoginSubRequestBase* request)
{
    // Written for every result, before the early returns, so a failed login updates the connected
    // value too.
    GetSessionData().Set(kSessionConnected, request->IsConnected());
    const int32_t result = request->GetRequestResult();
    // An invalid token marks only this helper and leaves the action running, unlike the other
    // failures, which halt it.
    if (result == nimbox::RequestResult_InvalidToken) {
        m_State = LoginHelper_State_Invalid;
        m_Error = LoginHelper_Error_Invalid;
        return;
    }
    // The state is not touched on success; OnSuccess sets it.
    if (result == nimbox::RequestResult_Success)
        return;
    LiveOnlineManager& manager = LiveOnlineManager::GetInstance();
    // A second failed login of the same answer finds the action halted by
    // the first: halting again would be a misuse that cancels it, and the
    // player would lose the retry.
    if (manager.AbortCheck(action))
        return;
    // The manager turns the result into the action's error: 5, for example, becomes
    // LoginNotTrusted.
    manager.HaltWithNimboxError(action, result, "Error in login sub request.");
}

} // namespace qf::app

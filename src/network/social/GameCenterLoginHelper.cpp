// The game network's login runs, session data, sign-in changes seen by the
// accounts screen, and its login sub-request.
#include "network/social/GameCenterLoginHelper.h"

#include "network/live/LoginManager.h"
#include "network/nimbox/AuthenticateMemberRequest.h"
#include "network/social/FriendsHelper.h"
#include "qf/Platform.h"
#include "zorb/LogTelemetry.h"

namespace qf::app {

namespace {

// Keys of the account's session object. kLoggedIn and kUserId are read as a pair by
// HasUserChanged, so whatever writes one must keep the other in step, as UpdateSession does.
constexpr const char* kLoggedIn = "logged_in";
constexpr const char* kUserId = "user_id";
constexpr const char* kDisplayName = "display_name";
constexpr const char* kConnected = "connected";

constexpr int32_t kLoginTelemetry = 80064;
constexpr int32_t kLogoffTelemetry = 80065;
constexpr int32_t kReasonKey = 15;

// Sends the reason text under kReasonKey with the value after it left at zero and empty, so a
// login reads as event 80064, key 15, "Automatic" or "Manual".
void LogLoginEvent(int32_t event, const wchar_t* reason)
{
    zorb::LogTelemetry(event, kReasonKey, reason, 0, std::wstring());
}

std::wstring ToWide(const String& text)
{
    return std::wstring(text.c_str(), text.size());
}

} // namespace

GameCenterLoginHelper::GameCenterLoginHelper(const AccountType& account) : LoginHelperBase(account) {}

void GameCenterLoginHelper::Login(OnlineAction* action, Continuation continuation)
{
    DoLogin(action, std::move(continuation), false);
}

void GameCenterLoginHelper::LoginAndGetFriends(OnlineAction* action, Continuation continuation)
{
    DoLogin(action, std::move(continuation), true);
}

// Each early return leaves without calling the continuation, so the caller goes on only after a
// login that succeeded. The gates stand before StartAuthenticating so that a refused run starts no
// sign-in.
void GameCenterLoginHelper::DoLogin(OnlineAction* action, Continuation continuation, bool getFriends)
{
    BeginRunning(action);
    if (AbortCheck(action))
        return;
    if (!GetLoginManager().PreLoginCheck(action))
        return;
    // A switched-off account fails the run but sends no telemetry, unlike a sign-in that fails in
    // OnLoginComplete.
    if (!IsEnabled()) {
        RegisterError(action, LoginHelper_Error_Failed, "GameCenter login failed");
        return;
    }
    gamecenter::StartAuthenticating();
    Ref<gamecenter::LoginFuture> future = gamecenter::Login();
    // The run outlives this call, so the callback holds references to the helper and the action
    // until the kit has answered and the queue is flushed.
    Ref<GameCenterLoginHelper> self(this);
    Ref<OnlineAction> held(action);
    // Set on a completed future, the callback still waits for the game
    // thread's flush: the run never completes inside Login.
    future->SetCallback([self, held, continuation = std::move(continuation), getFriends](gamecenter::LoginFuture* f) {
        self->OnLoginComplete(held.get(), continuation, getFriends, f);
    });
}

void GameCenterLoginHelper::OnLoginComplete(OnlineAction* action, const Continuation& continuation, bool getFriends,
                                            gamecenter::LoginFuture* future)
{
    // Checked again because the action may have been aborted while the run waited for the kit.
    if (AbortCheck(action))
        return;
    // A failed sign-in leaves the saved session alone: with G:1 saved and nobody signed in,
    // user_id is still G:1 afterwards and a later login is compared with it.
    if (future->GetState() != FutureStateFinished) {
        LogLoginEvent(kLogoffTelemetry, L"Disconnection");
        RegisterError(action, LoginHelper_Error_Failed, "GameCenter login failed");
        return;
    }
    // Must come before UpdateSession, which overwrites the saved id and would hide the change.
    // With G:1 saved as logged in and G:2 arriving, the run fails and G:1 stays in the save.
    if (future->m_Player && HasUserChanged(GetSessionData(), future->m_Player->m_PlayerId)) {
        RegisterError(action, LoginHelper_Error_UserChanged, "GameCenter user changed");
        return;
    }
    UpdateSession();
    // Added after UpdateSession, which may delete the game network's friends and would take the
    // new ones with them.
    if (getFriends)
        GetFriendsHelper().AddFriends(future->m_Friends);
    LogLoginEvent(kLoginTelemetry, L"Automatic");
    OnSuccess(continuation);
}

// Completes inside the call, without waiting for the kit. The session fields are not touched, so
// the next login is still compared with the saved player.
void GameCenterLoginHelper::Logout(OnlineAction* action, Continuation continuation)
{
    BeginRunning(action);
    GetFriendsHelper().DeleteGameCenterFriends();
    OnSuccess(continuation);
}

void GameCenterLoginHelper::AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request)
{
    // The player may have gone on the main thread since the login manager's
    // check: a login without a player is left out rather than sent empty.
    Ref<gamecenter::Player> player = gamecenter::GetPlayer();
    if (!player)
        return;
    // The answer to the request comes later, so the callback keeps both the action and the helper
    // alive for AfterAuthenticate.
    Ref<OnlineAction> held(action);
    Ref<GameCenterLoginHelper> self(this);
    request.AuthenticateWithGameCenter(ToWide(player->m_PlayerId),
                                       [held, self](nimbox::AuthenticateWithGameCenterLoginRequest* login) {
                                           self->AfterAuthenticate(held.get(), login);
                                       });
}

bool GameCenterLoginHelper::IsSupported()
{
    return gamecenter::IsSupported();
}

bool GameCenterLoginHelper::IsLoggedIn()
{
    return gamecenter::IsLoggedIn();
}

// Reads the player signed in now, not the saved display name, and is empty when there is none.
std::wstring GameCenterLoginHelper::GetDisplayName()
{
    Ref<gamecenter::Player> player = gamecenter::GetPlayer();
    return player ? ToWide(player->m_Alias) : std::wstring();
}

// Ids are compared whole: G:1 saved as logged in against G:10 is a change. The same G:1 in a
// logged-out session gives no change, so another player may take that session over.
bool GameCenterLoginHelper::HasUserChanged(serialization::Object session, const String& playerId)
{
    if (!session.Get(kLoggedIn, false))
        return false;
    const String saved = session.Get<String>(kUserId, String());
    return !saved.empty() && saved != playerId;
}

// Brings the saved session in line with the player the module reports now; it also clears the
// session when there is none, so it must not be called merely because a sign-in is still under
// way.
void GameCenterLoginHelper::UpdateSession()
{
    serialization::Object session = GetSessionData();
    if (Ref<gamecenter::Player> player = gamecenter::GetPlayer()) {
        // Compared before the new id is written below, since the friends held so far belong to the
        // player saved until now.
        if (HasUserChanged(session, player->m_PlayerId))
            GetFriendsHelper().DeleteGameCenterFriends();
        session.Set(kLoggedIn, true);
        session.Set(kDisplayName, player->m_Alias);
        session.Set(kUserId, player->m_PlayerId);
    } else {
        GetFriendsHelper().DeleteGameCenterFriends();
        session.Set(kLoggedIn, false);
        session.Set(kConnected, false);
        session.Set(kUserId, String());
        session.Set(kDisplayName, String());
    }
    OnSessionUpdated();
}

void GameCenterLoginHelper::OpenOutsideURL()
{
    Platform* platform = Platform::GetPlatform();
    if (platform && platform->CanOpenURL(kOutsideURL))
        platform->OpenURL(kOutsideURL);
}

// Tells one cause per poll, in a fixed order, and writes nothing to the session. A cause that
// rests on the saved session, such as a missing or different player, is therefore reported again
// until the session or the player changes.
bool GameCenterLoginHelper::AutoLoginRefreshed()
{
    if (!IsEnabled() || GetState() == LoginHelper_State_Running)
        return false;
    // Nothing is settled while signing in is under way; the mark makes the first poll after it ask
    // for a redraw.
    if (gamecenter::IsAutoLoggingIn()) {
        m_RefreshPending = true;
        return false;
    }
    // Taken and cleared together, so the wait leads to one redraw even when a branch below returns
    // first.
    const bool refreshPending = m_RefreshPending;
    m_RefreshPending = false;
    Ref<gamecenter::Player> player = gamecenter::GetPlayer();
    if (!player) {
        if (!GetSessionData().Get(kLoggedIn, false))
            return false;
        // With nobody signed in there is no other user to warn about; errors of other kinds stay.
        if (GetError() == LoginHelper_Error_UserChanged)
            SetError(LoginHelper_Error_None);
        return true;
    }
    if (HasUserChanged(GetSessionData(), player->m_PlayerId)) {
        SetError(LoginHelper_Error_UserChanged);
        return true;
    }
    if (refreshPending)
        return true;
    // Reached only when no waiting refresh was taken in this poll, so after enabling, the redraw
    // comes first and the "Manual" event one poll later.
    if (m_ManualLoginPending) {
        LogLoginEvent(kLoginTelemetry, L"Manual");
        m_ManualLoginPending = false;
        return true;
    }
    return false;
}

bool GameCenterLoginHelper::IsAutoLoginStarted()
{
    return gamecenter::IsAuthenticationStarted();
}

// Starts signing in without a login run; the flag lets AutoLoginRefreshed report the player who
// then appears as a manual login, once.
void GameCenterLoginHelper::OnEnabled()
{
    gamecenter::StartAuthenticating();
    m_ManualLoginPending = true;
}

void GameCenterLoginHelper::OnDisabled()
{
    GetFriendsHelper().DeleteGameCenterFriends();
    LogLoginEvent(kLogoffTelemetry, L"Manual Logoff");
}

} // namespace qf::app

// The social network's login runs as queues of steps, its session data and
// telemetry, and its login sub-request.
#include "network/social/FacebookLoginHelper.h"

#include "facebook/GraphOperations.h"
#include "game/IAppEngine.h"
#include "network/OnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/nimbox/AuthenticateMemberRequest.h"
#include "network/social/FacebookCallback.h"
#include "network/social/FriendsHelper.h"
#include "qf/Format.h"
#include "qf/Platform.h"
#include "savegame/SaveGame.h"
#include "zorb/LogTelemetry.h"

#include <cinttypes>
#include <cstdio>

namespace qf::app {

namespace {

// Runs login, friend fetching and logout as a queue of steps, and keeps the saved session record
// in line with the facebook module's live session. A step goes on by calling StartNextAction,
// directly or from a future's callback; one that fails registers an error and leaves the rest
// unrun. An empty queue means success and leads to the caller's continuation. A login by a user
// other than the recorded one stops before the record is touched, so the order of comparing and
// saving matters throughout.
constexpr const char* kFacebookLoggedIn = "logged_in";
constexpr const char* kFacebookConnected = "connected";
constexpr const char* kFacebookUserId = "user_id";
constexpr const char* kFacebookDisplayName = "display_name";
constexpr const char* kFacebookExtra = "extra";

constexpr int32_t kFacebookLoginTelemetry = 80026;
constexpr int32_t kFacebookInviteTelemetry = 1781;
constexpr int32_t kFacebookLogoutTelemetry = 80061;
constexpr int32_t kFacebookTextKey = 15;
constexpr int32_t kFacebookLevelKey = 21;
// The telemetry keeps at most this much of a Facebook id.
constexpr size_t kMaxTelemetryIdLength = 20;

std::wstring FacebookWide(const String& text)
{
    return std::wstring(text.c_str(), text.size());
}

// Keeps the end of the text when it is too long. The longest int64_t, -9223372036854775808, has
// exactly 20 characters, so no id is cut at the present limit.
std::wstring FacebookTelemetryId(int64_t id)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRId64, id);
    std::wstring wide(text, text + std::char_traits<char>::length(text));
    return wide.size() > kMaxTelemetryIdLength ? wide.substr(wide.size() - kMaxTelemetryIdLength) : wide;
}

const char* FacebookLoginErrorMessage(int32_t error)
{
    switch (error) {
    case facebook::Error_UserCancelled:
        return "future->m_Error = Error_UserCancelled in OnLoginFinished";
    case facebook::Error_LoginIncomplete:
        return "future->m_Error = Error_LoginIncomplete in OnLoginFinished";
    case facebook::Error_GeneralError:
        return "future->m_Error = Error_GeneralError in OnLoginFinished";
    default:
        return "future->m_Error = ??? in OnLoginFinished";
    }
}

// Cancelled and incomplete logins keep their own codes; a general error and unknown values become
// Failed.
LoginHelper_Error FacebookLoginError(int32_t error)
{
    switch (error) {
    case facebook::Error_UserCancelled:
        return LoginHelper_Error_Cancelled;
    case facebook::Error_LoginIncomplete:
        return LoginHelper_Error_Incomplete;
    default:
        return LoginHelper_Error_Failed;
    }
}

} // namespace

// The session data may not be valid yet at this point; SetupLoginActions then reads the flag
// again.
FacebookLoginHelper::FacebookLoginHelper(const AccountType& account) : LoginHelperBase(account)
{
    ReadLoggedInFlag();
}

// Dropping the continuation and the queued steps also releases the references they hold to their
// actions.
FacebookLoginHelper::~FacebookLoginHelper()
{
    m_DoneCallback = nullptr;
    m_ActionQueue.clear();
}

void FacebookLoginHelper::ReadLoggedInFlag()
{
    // The record is consulted once per helper. StartLogin clears the flags, and reading again
    // would bring the old one back and start a full login on each run.
    if (m_LoggedInFlagRead)
        return;
    serialization::Object session = GetSessionData();
    if (!session.IsValid())
        return;
    // Set only after a valid session was found, so that an early call does not use up the one
    // reading.
    m_LoggedInFlagRead = true;
    if (session.Get(kFacebookLoggedIn, false))
        m_LoginFlags |= kFlagWasLoggedIn;
}

// --- the step queue ----------------------------------------------------------

void FacebookLoginHelper::InitActions(OnlineAction* action, Continuation continuation)
{
    BeginRunning(action);
    // A run that ended in an error leaves its remaining steps behind; they must not run as part of
    // this one.
    m_ActionQueue.clear();
    m_DoneCallback = std::move(continuation);
}

void FacebookLoginHelper::AddAction(Step step, OnlineAction* action)
{
    Ref<OnlineAction> held(action);
    // The helper owns its queue: the steps hold it by address, the action by
    // reference.
    m_ActionQueue.push_back([this, step, held] { (this->*step)(held.get()); });
}

void FacebookLoginHelper::StartNextAction()
{
    if (m_ActionQueue.empty()) {
        // Copied, because InitActions replaces the member if the continuation starts another run
        // on this helper.
        const Continuation done = m_DoneCallback;
        OnSuccess(done);
        return;
    }
    // The step is copied and removed before it runs. Steps such as CheckLogin call StartNextAction
    // before they return, which would otherwise find the same step at the front again, and a new
    // run clears the queue.
    const std::function<void()> next = m_ActionQueue.front();
    m_ActionQueue.pop_front();
    next();
}

void FacebookLoginHelper::SetupLoginActions(OnlineAction* action)
{
    ReadLoggedInFlag();
    // Loaded before the steps run, so that they work with the saved token.
    LoadAccessToken();
    m_LoginStarted = false;
    OnlineManager& manager = OnlineManager::GetInstance();
    // The developer switch works for one run: it is turned into the helper's flag and reset.
    if (manager.GetDebugForceAuthorise()) {
        m_LoginFlags |= kFlagForceAuthorise;
        manager.SetDebugForceAuthorise(false);
    }
    AddAction(&FacebookLoginHelper::PreLoginChecks, action);
    // A helper whose record says logged in gets StartLogin on its first run. That step zeroes the
    // flags, so the next run gets CheckLogin, which only verifies the session, unless an
    // authorisation is forced again.
    if (m_LoginFlags & (kFlagWasLoggedIn | kFlagForceAuthorise))
        AddAction(&FacebookLoginHelper::StartLogin, action);
    else
        AddAction(&FacebookLoginHelper::CheckLogin, action);
}

void FacebookLoginHelper::Login(OnlineAction* action, Continuation continuation)
{
    // Has to come first, since it empties the queue that the next call fills.
    InitActions(action, std::move(continuation));
    SetupLoginActions(action);
    StartNextAction();
}

void FacebookLoginHelper::LoginAndGetFriends(OnlineAction* action, Continuation continuation)
{
    InitActions(action, std::move(continuation));
    SetupLoginActions(action);
    // Queued last, so friends are fetched only after the login steps have succeeded. A run may
    // thus be PreLoginChecks, CheckLogin, GetFriends.
    AddAction(&FacebookLoginHelper::GetFriends, action);
    StartNextAction();
}

void FacebookLoginHelper::Logout(OnlineAction* action, Continuation continuation)
{
    InitActions(action, std::move(continuation));
    AddAction(&FacebookLoginHelper::LogoutStep, action);
    StartNextAction();
}

// --- the steps ---------------------------------------------------------------

void FacebookLoginHelper::PreLoginChecks(OnlineAction* action)
{
    if (AbortCheck(action))
        return;
    // When the check returns false the queue stops here and the continuation is not called.
    if (GetLoginManager().PreLoginCheck(action))
        StartNextAction();
}

void FacebookLoginHelper::StartLogin(OnlineAction* action)
{
    // Worked out before the flags are cleared below. An interactive action or a forced
    // authorisation makes it false; a background action without the force flag makes it true.
    const bool automatic = action->GetInteractionMode() != OnlineAction_Interactive
        && (m_LoginFlags & kFlagForceAuthorise) == 0;
    m_LoginFlags = 0;
    m_LoginStarted = true;
    Ref<facebook::LoginFuture> future = facebook::Login(automatic);
    // The references keep helper and action alive until the future completes. FacebookCallback is
    // not used here because OnLoginFinished maps login errors to the helper's own codes.
    Ref<FacebookLoginHelper> self(this);
    Ref<OnlineAction> held(action);
    future->SetCallback([self, held](facebook::LoginFuture* done) { self->OnLoginFinished(held.get(), done); });
}

void FacebookLoginHelper::CheckLogin(OnlineAction* action)
{
    // After an earlier error the saved token is not loaded again, and the check judges the session
    // as it stands.
    if (GetError() == LoginHelper_Error_None)
        LoadAccessToken();
    if (!facebook::IsAuthenticated())
        RegisterError(action, LoginHelper_Error_Invalid, "Not authorized.");
    else if (HasUserChanged())
        RegisterError(action, LoginHelper_Error_UserChanged, "Facebook user changed.");
    else
        StartNextAction();
}

void FacebookLoginHelper::GetFriends(OnlineAction* action)
{
    Ref<facebook::GetFriendsFuture> future = facebook::GetFriends();
    Ref<FacebookLoginHelper> self(this);
    // FacebookCallback runs the handler only for a finished future of an action that still runs.
    // In the other cases StartNextAction is not reached, so a failed fetch does not count as a
    // successful run.
    future->SetCallback(FacebookCallback<facebook::GetFriendsFuture>(
        Ref<OnlineAction>(action), [self](facebook::GetFriendsFuture* done) {
            self->GetFriendsHelper().AddFriends(done->m_Friends);
            self->StartNextAction();
        }));
}

void FacebookLoginHelper::LogoutStep(OnlineAction* action)
{
    Ref<facebook::FacebookFuture> future = facebook::Logout();
    Ref<FacebookLoginHelper> self(this);
    Ref<OnlineAction> held(action);
    future->SetCallback([self, held](facebook::FacebookFuture* done) { self->OnLogoutFinished(held.get(), done); });
}

// --- completions -------------------------------------------------------------

void FacebookLoginHelper::OnLoginFinished(OnlineAction* action, facebook::LoginFuture* future)
{
    if (AbortCheck(action))
        return;
    if (future->GetState() == FutureStateFinished) {
        Ref<facebook::FacebookUser> user = facebook::GetUser();
        // A login counts as automatic when this run started none or when the future reports that
        // no authorisation took place.
        const bool automatic = !m_LoginStarted || future->m_NoAuthorise;
        // Without a user the id is logged as 0.
        zorb::LogTelemetry(kFacebookLoginTelemetry, kFacebookTextKey, FacebookTelemetryId(user ? user->m_Id : 0), kFacebookTextKey,
                           automatic ? L"Automatic" : L"Manual");
        const int32_t invites = facebook::GetInviteCount();
        if (invites > 0) {
            // One event is logged per invite, all with the same level, which is 0 when no save is
            // loaded.
            std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
            const String level = Format(String(L"{0:d3}"), save ? save->GetMetascoreLevel() : 0);
            for (int32_t i = 0; i < invites; ++i)
                zorb::LogTelemetry(kFacebookInviteTelemetry, kFacebookTextKey, L"BTN_FACEBOOK", kFacebookLevelKey, FacebookWide(level));
        }
        // Must be asked before UpdateSession, which stores the new id; afterwards the user would
        // be compared with itself and no change be seen. The return also skips saving the token.
        if (HasUserChanged()) {
            // Nothing of the new user is kept until the player confirms it.
            RegisterError(action, LoginHelper_Error_UserChanged, "Facebook user changed in OnLoginFinished");
            return;
        }
        UpdateSession();
        StartNextAction();
    } else {
        RegisterError(action, FacebookLoginError(future->m_Error), FacebookLoginErrorMessage(future->m_Error));
        // A general error (no answer, or one that did not read) ended the
        // local session without saying anything of the saved token: the
        // record stays for the next try rather than being wiped.
        if (future->m_Error == facebook::Error_GeneralError)
            return;
    }
    // Reached after a success and after a cancelled or incomplete login, so in those cases the
    // record takes over the token state the facebook module now has.
    SaveAccessToken();
}

void FacebookLoginHelper::OnLogoutFinished(OnlineAction* action, facebook::FacebookFuture*)
{
    // Done before the abort check, so the record follows the live session even if the action has
    // ended meanwhile. The future's state is not consulted; what counts is whether GetUser still
    // returns a user.
    UpdateSession();
    zorb::LogTelemetry(kFacebookLogoutTelemetry, kFacebookTextKey, action ? L"Disconnection" : L"Manual Logoff", 0, std::wstring());
    // A null action has nothing to abort, and the queue goes on.
    if (action && AbortCheck(action))
        return;
    StartNextAction();
}

// --- the session -------------------------------------------------------------

void FacebookLoginHelper::LoadAccessToken()
{
    serialization::Object session = GetSessionData();
    if (session.IsValid())
        facebook::LoadAccessToken(session.GetOrCreateObject(kFacebookExtra));
}

void FacebookLoginHelper::SaveAccessToken()
{
    serialization::Object session = GetSessionData();
    if (!session.IsValid())
        return;
    serialization::Object extra = session.GetOrCreateObject(kFacebookExtra);
    facebook::SaveAccessToken(extra);
}

// Compares the live user with the recorded one. A change needs both: with a recorded id of 5 and a
// live id of 7 it is true, but without a live user, without a valid logged-in record or with a
// recorded id of 0 it is false.
bool FacebookLoginHelper::HasUserChanged()
{
    Ref<facebook::FacebookUser> user = facebook::GetUser();
    if (!user)
        return false;
    serialization::Object session = GetSessionData();
    if (!session.IsValid() || !session.Get(kFacebookLoggedIn, false))
        return false;
    const int64_t saved = session.Get<int64_t>(kFacebookUserId, 0);
    return saved != 0 && saved != user->m_Id;
}

void FacebookLoginHelper::UpdateSession()
{
    serialization::Object session = GetSessionData();
    if (session.IsValid()) {
        if (Ref<facebook::FacebookUser> user = facebook::GetUser()) {
            // Friends of the previous user go before the new id is written, because the comparison
            // needs the old one.
            if (HasUserChanged())
                GetFriendsHelper().DeleteFacebookFriends();
            session.Set(kFacebookLoggedIn, true);
            session.Set(kFacebookDisplayName, user->m_Name);
            session.Set(kFacebookUserId, user->m_Id);
        } else {
            // No live user means logged out: friends, flags, id and name are cleared together, so
            // that no later comparison sees a stale id.
            GetFriendsHelper().DeleteFacebookFriends();
            session.Set(kFacebookLoggedIn, false);
            session.Set(kFacebookConnected, false);
            session.Set(kFacebookUserId, int64_t(0));
            session.Set(kFacebookDisplayName, String());
        }
        SaveAccessToken();
    }
    // Called even when there was no valid session to write to.
    OnSessionUpdated();
}

bool FacebookLoginHelper::IsLoggedIn()
{
    // A disabled account counts as logged out, even while the facebook module still holds a
    // session.
    if (!IsEnabled())
        return false;
    // While a run is under way the session is the run's own: reading the
    // saved record again would drop a token the run was just given, before
    // the run has saved it.
    if (GetError() == LoginHelper_Error_None && GetState() != LoginHelper_State_Running)
        LoadAccessToken();
    return facebook::IsAuthenticated();
}

std::wstring FacebookLoginHelper::GetDisplayName()
{
    Ref<facebook::FacebookUser> user = facebook::GetUser();
    return user ? FacebookWide(user->m_Name) : std::wstring();
}

std::wstring FacebookLoginHelper::GetUserFirstName()
{
    Ref<facebook::FacebookUser> user = facebook::GetUser();
    return user ? FacebookWide(user->m_FirstName) : std::wstring();
}

void FacebookLoginHelper::AddPermissionForNextRun(facebook::Permission permission)
{
    // The permission is kept by the facebook module and not by this helper, so it stays there
    // until ClearAddedPermissions is called.
    facebook::AddAdditionalPermission(permission);
}

void FacebookLoginHelper::ClearAddedPermissions()
{
    facebook::ClearAdditionalPermissions();
}

void FacebookLoginHelper::AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request)
{
    Ref<OnlineAction> held(action);
    Ref<FacebookLoginHelper> self(this);
    // The token is read at this moment, so the login steps should have run before. The references
    // keep action and helper alive until the answer reaches AfterAuthenticate.
    request.AuthenticateWithFacebook(facebook::GetAuthToken(),
                                     [held, self](nimbox::AuthenticateWithFacebookLoginRequest* login) {
                                         self->AfterAuthenticate(held.get(), login);
                                     });
}

void FacebookLoginHelper::OpenOutsideURL()
{
    Platform* platform = Platform::GetPlatform();
    if (!platform)
        return;
    // The application's own URL is preferred. If the platform cannot open it, the site from the
    // application's properties is used, and an empty property opens nothing.
    if (platform->CanOpenURL(kApplicationURL)) {
        platform->OpenURL(kApplicationURL);
        return;
    }
    const String site = platform->GetApplicationPropertyString(kSiteProperty);
    if (!site.empty())
        platform->OpenURL(site);
}

void FacebookLoginHelper::OnDisabled()
{
    // Only the friends are removed here; the session record and the token are not touched by this
    // step.
    GetFriendsHelper().DeleteFacebookFriends();
}

} // namespace qf::app

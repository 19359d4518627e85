// The player's social logins for the online actions: one helper per account
// kind (Facebook first, then Game Center), run side by side for an action;
// their outcome decides whether the action goes on. Every logged-in helper
// adds its credentials to the cloud save requests. Run-loop thread only.
#pragma once

#include "network/live/LoginHelperBase.h"
#include "qf/serialization/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace qf::app {

namespace nimbox {
class AuthenticateMemberRequest;
class NimboxRequestBuilder;
} // namespace nimbox

class FacebookLoginHelper;
class GameCenterLoginHelper;
class LiveOnlineManager;

class LoginManager {
public:
    using Continuation = LoginHelperBase::Continuation;

    explicit LoginManager(LiveOnlineManager& manager);
    ~LoginManager();
    LoginManager(const LoginManager&) = delete;
    LoginManager& operator=(const LoginManager&) = delete;

    // A combined login of every enabled, supported helper: on success the
    // continuation, else the action halts.
    void Login(OnlineAction* action, Continuation continuation);
    void LoginAndGetFriends(OnlineAction* action, Continuation continuation);
    // The action may be null (every account logged out at a reset).
    void Logout(OnlineAction* action, Continuation continuation);

    // Halts the action with Disabled while online login is off in the save.
    bool PreLoginCheck(OnlineAction* action);
    // "login_data"."enabled" of the save, false when absent.
    void Enable(bool enabled);
    bool IsEnabled();
    // The helper's session object in the save, made on first access; an
    // empty handle while no save is loaded.
    serialization::Object GetLoginSession(const Symbol& helperId);
    // The first logged-in helper's non-empty display name.
    std::wstring GetDisplayName();
    void Reset();

    // Adds the authentication, then each logged-in helper's login, to a bulk
    // request being built.
    void AuthenticateRequest(OnlineAction* action, nimbox::NimboxRequestBuilder& builder);

    bool AbortCheck(LoginHelperBase* helper, OnlineAction* action);
    void RegisterError(LoginHelperBase* helper, OnlineAction* action, LoginHelper_Error error, const char* message);
    // The authentication's own handler: the glue halts a failed one.
    void AfterAuthenticate(nimbox::AuthenticateMemberRequest* request);

    const std::vector<Ref<LoginHelperBase>>& GetHelpers() const { return m_Helpers; }
    FacebookLoginHelper& GetFacebookHelper() { return *m_FacebookHelper; }
    GameCenterLoginHelper& GetGameCenterHelper() { return *m_GameCenterHelper; }
    LiveOnlineManager& GetOnlineManager() { return m_Manager; }

private:
    using HelperOperation = void (LoginHelperBase::*)(OnlineAction*, Continuation);
    using ResultsHandler = void (LoginManager::*)(OnlineAction*);

    void StartHelpers(OnlineAction* action, HelperOperation operation);
    void CheckHelpersFinished(OnlineAction* action);
    void HandleLoginResults(OnlineAction* action);
    void HandleLogoutResults(OnlineAction* action);
    void StartLogin(OnlineAction* action, Continuation continuation, HelperOperation operation);

    LiveOnlineManager& m_Manager;
    std::vector<Ref<LoginHelperBase>> m_Helpers;
    Ref<FacebookLoginHelper> m_FacebookHelper;
    Ref<GameCenterLoginHelper> m_GameCenterHelper;
    Continuation m_Continuation;
    ResultsHandler m_PendingResultsHandler = nullptr;
};

} // namespace qf::app

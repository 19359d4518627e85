// The social network's account in the online layer: a login, a login with
// the player's friends or a logout is a queue of small steps, each waiting
// for one future of the network module; the account's session (who was
// logged in, the sealed token record) lives under the save's "login_data",
// a different user than the saved one waits for the accounts screen, and the
// network's login joins every cloud request. Run-loop thread only.
#pragma once

#include "network/live/LoginHelperBase.h"

#include "facebook/Facebook.h"
#include "facebook/Permission.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace qf::app {

class FacebookLoginHelper final : public LoginHelperBase {
public:
    // m_LoginFlags: the player was logged in at the last session update; an
    // authorisation is forced on the next login step.
    static constexpr uint32_t kFlagWasLoggedIn = 1u;
    static constexpr uint32_t kFlagForceAuthorise = 2u;

    // What OpenOutsideURL opens: the network's application, else its site
    // (the address of its Graph requests, as far as this machine knows it).
    static constexpr const wchar_t* kApplicationURL = L"fb://feed";
    static constexpr const wchar_t* kSiteProperty = L"FacebookGraphURL";

    explicit FacebookLoginHelper(const AccountType& account);
    ~FacebookLoginHelper() override;

    void Login(OnlineAction* action, Continuation continuation) override;
    void LoginAndGetFriends(OnlineAction* action, Continuation continuation) override;
    // The action may be null (a logout of every account).
    void Logout(OnlineAction* action, Continuation continuation) override;
    void AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request) override;
    bool IsSupported() override { return true; }
    bool IsLoggedIn() override;
    std::wstring GetDisplayName() override;
    void UpdateSession() override;
    void OpenOutsideURL() override;
    void OnDisabled() override;

    void ForceAuthoriseOnNextRun() { m_LoginFlags |= kFlagForceAuthorise; }
    void AddPermissionForNextRun(facebook::Permission permission);
    void ClearAddedPermissions();
    std::wstring GetUserFirstName();
    // True only with a current user, a saved "logged_in", a saved non-zero
    // "user_id", and that id not the current user's.
    bool HasUserChanged();

    uint32_t GetLoginFlags() const { return m_LoginFlags; }
    bool IsLoginStarted() const { return m_LoginStarted; }

private:
    using Step = void (FacebookLoginHelper::*)(OnlineAction* action);

    void InitActions(OnlineAction* action, Continuation continuation);
    void AddAction(Step step, OnlineAction* action);
    void SetupLoginActions(OnlineAction* action);
    void StartNextAction();
    // Reads "logged_in" once the save's session is there (the constructor
    // may come before the save is loaded).
    void ReadLoggedInFlag();

    void PreLoginChecks(OnlineAction* action);
    void StartLogin(OnlineAction* action);
    void CheckLogin(OnlineAction* action);
    void GetFriends(OnlineAction* action);
    void LogoutStep(OnlineAction* action);
    void OnLoginFinished(OnlineAction* action, facebook::LoginFuture* future);
    void OnLogoutFinished(OnlineAction* action, facebook::FacebookFuture* future);
    void LoadAccessToken();
    void SaveAccessToken();

    uint32_t m_LoginFlags = 0;
    bool m_LoginStarted = false;
    bool m_LoggedInFlagRead = false;
    std::deque<std::function<void()>> m_ActionQueue;
    Continuation m_DoneCallback;
};

} // namespace qf::app

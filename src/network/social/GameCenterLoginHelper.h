// The game network's account in the online layer: logs the player in through
// the game network module, hands the player's friends to the friends helper,
// keeps the session under the save's "login_data", notices a player signed in,
// changed or signed out outside the game, and adds the game network's login to
// every cloud request.
#pragma once

#include "network/live/LoginHelperBase.h"

#include "gamecenter/GameCenter.h"
#include "qf/serialization/Object.h"

#include <string>

namespace qf::app {

class GameCenterLoginHelper final : public LoginHelperBase {
public:
    explicit GameCenterLoginHelper(const AccountType& account);

    void Login(OnlineAction* action, Continuation continuation) override;
    void LoginAndGetFriends(OnlineAction* action, Continuation continuation) override;
    // Forgets the game network's friends; the player stays signed in there.
    void Logout(OnlineAction* action, Continuation continuation) override;
    void AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request) override;
    bool IsSupported() override;
    bool IsLoggedIn() override;
    std::wstring GetDisplayName() override;
    void UpdateSession() override;
    void OpenOutsideURL() override;
    // Polled by the accounts screen every frame: true when the panel must be
    // drawn again.
    bool AutoLoginRefreshed() override;
    bool IsAutoLoginStarted() override;
    void OnEnabled() override;
    void OnDisabled() override;

    // A player seen later is another user only when a player was saved as
    // logged in with a different, non-empty id.
    static bool HasUserChanged(serialization::Object session, const String& playerId);

    // What OpenOutsideURL opens: the game network application.
    static constexpr const wchar_t* kOutsideURL = L"gamecenter:";

private:
    void DoLogin(OnlineAction* action, Continuation continuation, bool getFriends);
    void OnLoginComplete(OnlineAction* action, const Continuation& continuation, bool getFriends,
                         gamecenter::LoginFuture* future);

    bool m_ManualLoginPending = false;
    bool m_RefreshPending = false;
};

} // namespace qf::app

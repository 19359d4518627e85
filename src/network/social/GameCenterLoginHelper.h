// The Game Center account's login helper. The game network's own work fills
// it in; until then it is supported only when the property
// "DevGameCenterPlayer" names a local development player, and logs that
// player in at once.
#pragma once

#include "network/live/LoginHelperBase.h"

#include <string>

namespace qf::app {

class GameCenterLoginHelper final : public LoginHelperBase {
public:
    static constexpr const char* kPlayerProperty = "DevGameCenterPlayer";

    // The player comes from the application's properties.
    explicit GameCenterLoginHelper(const AccountType& account);

    void Login(OnlineAction* action, Continuation continuation) override;
    void LoginAndGetFriends(OnlineAction* action, Continuation continuation) override;
    void Logout(OnlineAction* action, Continuation continuation) override;
    void AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request) override;
    bool IsSupported() override { return !m_Player.empty(); }
    bool IsLoggedIn() override { return m_LoggedIn; }
    std::wstring GetDisplayName() override { return m_LoggedIn ? m_Player : std::wstring(); }
    void UpdateSession() override {}
    void OpenOutsideURL() override {}
    bool IsAutoLoginStarted() override { return m_LoggedIn; }
    void OnDisabled() override { m_LoggedIn = false; }

    // The development player's id; empty: not supported.
    void SetDevPlayer(std::wstring player) { m_Player = std::move(player); }

private:
    std::wstring m_Player;
    bool m_LoggedIn = false;
};

} // namespace qf::app

// The Facebook account's login helper. The social network's own work fills
// it in; until then it logs in at once with the local development account,
// the token of the property "DevFacebookToken", and fails without one.
#pragma once

#include "network/live/LoginHelperBase.h"

#include <string>

namespace qf::app {

class FacebookLoginHelper final : public LoginHelperBase {
public:
    static constexpr const char* kTokenProperty = "DevFacebookToken";

    // The token comes from the application's properties.
    explicit FacebookLoginHelper(const AccountType& account);

    void Login(OnlineAction* action, Continuation continuation) override;
    void LoginAndGetFriends(OnlineAction* action, Continuation continuation) override;
    void Logout(OnlineAction* action, Continuation continuation) override;
    void AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request) override;
    bool IsSupported() override { return true; }
    bool IsLoggedIn() override { return m_LoggedIn; }
    std::wstring GetDisplayName() override { return std::wstring(); }
    void UpdateSession() override {}
    void OpenOutsideURL() override {}
    void OnDisabled() override { m_LoggedIn = false; }

    // The development account's token; empty: no account.
    void SetDevToken(std::string token) { m_Token = std::move(token); }
    const std::string& GetDevToken() const { return m_Token; }

private:
    std::string m_Token;
    bool m_LoggedIn = false;
};

} // namespace qf::app

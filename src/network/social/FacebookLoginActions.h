// The player's explicit login to and logout from the social network, from
// the accounts screen: thin actions over the network's login helper.
#pragma once

#include "network/OnlineAction.h"

namespace qf::app {

class FacebookLoginHelper;

class FacebookLoginAction final : public OnlineAction {
public:
    FacebookLoginAction() : OnlineAction(OnlineAction_Type_FacebookLogin, OnlineAction_LoginType_Facebook) {}
    // Enables the account and logs in, always through an authorisation.
    void Run() override;
    void Retry() override { Run(); }
};

class FacebookLogoutAction final : public OnlineAction {
public:
    FacebookLogoutAction() : OnlineAction(OnlineAction_Type_FacebookLogout, OnlineAction_LoginType_Facebook) {}
    void Run() override;
    void Retry() override { Run(); }
};

// The online manager's Facebook helper; null while none is installed.
FacebookLoginHelper* GetFacebookHelper();

} // namespace qf::app

// The two login helpers over the local development accounts: every step
// completes at once.
#include "network/nimbox/AuthenticateMemberRequest.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/social/GameCenterLoginHelper.h"
#include "qf/Platform.h"
#include "qf/String.h"

namespace qf::app {

namespace {

String DevProperty(const char* key)
{
    Platform* platform = Platform::GetPlatform();
    return platform ? platform->GetApplicationPropertyString(StringFromCString(key)) : String();
}

} // namespace

FacebookLoginHelper::FacebookLoginHelper(const AccountType& account)
    : LoginHelperBase(account), m_Token(StringToCString(DevProperty(kTokenProperty)).c_str())
{
}

void FacebookLoginHelper::Login(OnlineAction* action, Continuation continuation)
{
    if (AbortCheck(action))
        return;
    if (m_Token.empty()) {
        m_LoggedIn = false;
        RegisterError(action, LoginHelper_Error_Failed, "FacebookLoginHelper: no development account");
        return;
    }
    m_LoggedIn = true;
    OnSuccess(continuation);
}

void FacebookLoginHelper::LoginAndGetFriends(OnlineAction* action, Continuation continuation)
{
    // The development account has no friends to fetch.
    Login(action, std::move(continuation));
}

void FacebookLoginHelper::Logout(OnlineAction* action, Continuation continuation)
{
    if (AbortCheck(action))
        return;
    m_LoggedIn = false;
    OnSuccess(continuation);
}

void FacebookLoginHelper::AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request)
{
    Ref<OnlineAction> held(action);
    Ref<FacebookLoginHelper> self(this);
    request.AuthenticateWithFacebook(m_Token, [held, self](nimbox::AuthenticateWithFacebookLoginRequest* login) {
        self->AfterAuthenticate(held.get(), login);
    });
}

GameCenterLoginHelper::GameCenterLoginHelper(const AccountType& account)
    : LoginHelperBase(account), m_Player(DevProperty(kPlayerProperty).c_str())
{
}

void GameCenterLoginHelper::Login(OnlineAction* action, Continuation continuation)
{
    if (AbortCheck(action))
        return;
    m_LoggedIn = true;
    OnSuccess(continuation);
}

void GameCenterLoginHelper::LoginAndGetFriends(OnlineAction* action, Continuation continuation)
{
    Login(action, std::move(continuation));
}

void GameCenterLoginHelper::Logout(OnlineAction* action, Continuation continuation)
{
    // Outside a combined run too, the logout is a run of its own.
    BeginRunning(action);
    if (AbortCheck(action))
        return;
    m_LoggedIn = false;
    OnSuccess(continuation);
}

void GameCenterLoginHelper::AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request)
{
    Ref<OnlineAction> held(action);
    Ref<GameCenterLoginHelper> self(this);
    request.AuthenticateWithGameCenter(m_Player, [held, self](nimbox::AuthenticateWithGameCenterLoginRequest* login) {
        self->AfterAuthenticate(held.get(), login);
    });
}

} // namespace qf::app

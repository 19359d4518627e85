// The two login helpers over the local development accounts: every step
// completes at once.
#include "network/nimbox/AuthenticateMemberRequest.h"
#include "network/social/FacebookLoginHelper.h"
#include "qf/Platform.h"
#include "qf/String.h"

namespace qf::app {

namespace {

// Gives an empty string when no platform is installed, so callers needn't tell that case from an
// unset property.
String DevProperty(const char* key)
{
    Platform* platform = Platform::GetPlatform();
    return platform ? platform->GetApplicationPropertyString(StringFromCString(key)) : String();
}

} // namespace

// The token is read once, here; a property changed later is not seen by this helper.
FacebookLoginHelper::FacebookLoginHelper(const AccountType& account)
    : LoginHelperBase(account), m_Token(StringToCString(DevProperty(kTokenProperty)).c_str())
{
}

void FacebookLoginHelper::Login(OnlineAction* action, Continuation continuation)
{
    if (AbortCheck(action))
        return;
    // An empty token stands for no development account: the action gets an error and the
    // continuation is not run here. The abort check comes first, so an aborted action leaves
    // m_LoggedIn as it was.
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
    // The callback may run after this method returns, so it captures counted references that keep
    // both the action and this helper alive until then.
    Ref<OnlineAction> held(action);
    Ref<FacebookLoginHelper> self(this);
    request.AuthenticateWithFacebook(m_Token, [held, self](nimbox::AuthenticateWithFacebookLoginRequest* login) {
        self->AfterAuthenticate(held.get(), login);
    });
}

} // namespace qf::app

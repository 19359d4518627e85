// One social account kind as the online actions log in with it: its fixed
// description, its run state and last error in a combined login, and its
// session data in the save game. The social networks' helpers derive from it
// and report through OnSuccess or RegisterError.
#pragma once

#include "network/OnlineAction.h"
#include "qf/RefCounted.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qf::app {

namespace nimbox {
class AuthenticateMemberRequest;
class LoginSubRequestBase;
} // namespace nimbox

class FriendsHelper;
class LoginManager;

enum LoginHelper_Error : int32_t {
    LoginHelper_Error_None = 0,
    LoginHelper_Error_Cancelled = 1,
    LoginHelper_Error_Incomplete = 2,
    LoginHelper_Error_Failed = 3,
    LoginHelper_Error_Invalid = 4,
    LoginHelper_Error_UserChanged = 5,
};

const char* LoginHelper_Error_ToCString(int32_t error);

enum LoginHelper_State : int32_t {
    LoginHelper_State_Idle = 0,
    LoginHelper_State_Running = 1,
    LoginHelper_State_Succeeded = 2,
    LoginHelper_State_Failed = 3,
    // The service rejected the account's token.
    LoginHelper_State_Invalid = 4,
};

// The fixed description of an account kind.
struct AccountType {
    // Also the key of the account's session object.
    Symbol m_Id;
    OnlineAction_LoginType m_LoginType = OnlineAction_LoginType_None;
    // The platform logs the account in by itself.
    bool m_AutoLogin = false;
    // Can authenticate requests that need trusted authentication (the cloud
    // save).
    bool m_Trusted = false;
    Symbol m_NameStringId;
    std::string m_IconName;
    Symbol m_LoginMessageId;

    static AccountType Facebook();
    static AccountType GameCenter();
};

class LoginHelperBase : public RefCounted {
public:
    using Continuation = std::function<void()>;

    explicit LoginHelperBase(const AccountType& account);
    ~LoginHelperBase() override = default;

    virtual void Login(OnlineAction* action, Continuation continuation) = 0;
    virtual void LoginAndGetFriends(OnlineAction* action, Continuation continuation) = 0;
    virtual void Logout(OnlineAction* action, Continuation continuation) = 0;
    // Adds this account's login sub-request to the authentication.
    virtual void AuthenticateRequest(OnlineAction* action, nimbox::AuthenticateMemberRequest& request) = 0;
    virtual bool IsSupported() = 0;
    virtual bool IsLoggedIn() = 0;
    virtual std::wstring GetDisplayName() = 0;
    virtual void UpdateSession() = 0;
    virtual void OpenOutsideURL() = 0;
    virtual bool AutoLoginRefreshed() { return false; }
    virtual bool IsAutoLoginStarted() { return false; }
    virtual void OnEnabled() {}
    virtual void OnDisabled() = 0;

    const AccountType& GetAccount() const { return m_Account; }
    const Symbol& GetId() const { return m_Account.m_Id; }
    OnlineAction_LoginType GetLoginType() const { return m_Account.m_LoginType; }
    bool IsTrusted() const { return m_Account.m_Trusted; }
    LoginHelper_State GetState() const { return m_State; }
    LoginHelper_Error GetError() const { return m_Error; }

    // Idle with no error.
    void Reset();
    // Running with no error.
    void BeginRunning(OnlineAction* action);
    // Succeeded, then the continuation.
    void OnSuccess(const Continuation& continuation);
    // Failed with the error, then the login manager decides.
    void RegisterError(OnlineAction* action, LoginHelper_Error error, const char* message);
    // True (and back to Idle) when the action no longer wants this helper.
    bool AbortCheck(OnlineAction* action);
    // Its own login type, or Any.
    bool MatchesLoginType(OnlineAction_LoginType type) const;
    // The session's "enabled", true unless the player switched the account
    // off.
    bool IsEnabled();
    void SetEnabled(bool enabled);
    serialization::Object GetSessionData();
    LoginManager& GetLoginManager();
    FriendsHelper& GetFriendsHelper();
    // The account's session changed: the save's cloud addresses are stale.
    void OnSessionUpdated();

    // The completion of this account's login sub-request.
    template <class T>
    void AfterAuthenticate(OnlineAction* action, T* request)
    {
        AfterAuthenticateImpl(action, request);
    }

protected:
    void SetState(LoginHelper_State state) { m_State = state; }
    // The accounts screen's poll marks or clears a user change without a run.
    void SetError(LoginHelper_Error error) { m_Error = error; }

private:
    void AfterAuthenticateImpl(OnlineAction* action, nimbox::LoginSubRequestBase* request);

    const AccountType m_Account;
    LoginHelper_State m_State = LoginHelper_State_Idle;
    LoginHelper_Error m_Error = LoginHelper_Error_None;
};

} // namespace qf::app

// The authentication part of a message to the cloud save service: it
// carries one login of each logged-in social network, each boxed in a blob
// of its own, and is answered with each login's result, then the member id.
// Its logins' callbacks run before its own, and a failed authentication
// becomes its own result even though the service executed it.
#pragma once

#include "network/nimbox/SubRequestBase.h"
#include "qf/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qf::app::nimbox {

// One network's login inside the authentication; connected once the
// service answered that the login holds.
class LoginSubRequestBase : public SubRequestBase {
public:
    bool SetNimboxResponse(NB_BinaryBlob_Class& blob) override;
    bool IsConnected() const { return m_Connected; }

private:
    bool m_Connected = false;
};

template <class T>
class LoginSubRequest : public LoginSubRequestBase {
public:
    using Callback = std::function<void(T*)>;

    void SetCallback(Callback callback) { m_Callback = std::move(callback); }
    bool HasCallback() const override { return static_cast<bool>(m_Callback); }
    void InvokeCallback() override
    {
        if (m_Callback)
            m_Callback(static_cast<T*>(this));
    }

private:
    Callback m_Callback;
};

class AuthenticateWithFacebookLoginRequest : public LoginSubRequest<AuthenticateWithFacebookLoginRequest> {
public:
    explicit AuthenticateWithFacebookLoginRequest(std::string accessToken) : m_AccessToken(std::move(accessToken)) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    const std::string& GetAccessToken() const { return m_AccessToken; }

private:
    std::string m_AccessToken;
};

class AuthenticateWithGameCenterLoginRequest : public LoginSubRequest<AuthenticateWithGameCenterLoginRequest> {
public:
    explicit AuthenticateWithGameCenterLoginRequest(std::wstring playerId) : m_PlayerId(std::move(playerId)) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    const std::wstring& GetPlayerId() const { return m_PlayerId; }

private:
    std::wstring m_PlayerId;
};

class AuthenticateMemberRequest : public SubRequest<AuthenticateMemberRequest> {
public:
    // No more logins than this are read back from an answer.
    static constexpr int32_t kMaxLogins = 64;

    Ref<AuthenticateWithFacebookLoginRequest>
    AuthenticateWithFacebook(std::string accessToken, AuthenticateWithFacebookLoginRequest::Callback callback);
    Ref<AuthenticateWithGameCenterLoginRequest>
    AuthenticateWithGameCenter(std::wstring playerId, AuthenticateWithGameCenterLoginRequest::Callback callback);

    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    bool SetNimboxResponse(NB_BinaryBlob_Class& blob) override;
    void SetRequestResult(int32_t result) override;
    void InvokeCallback() override;

    const std::vector<Ref<LoginSubRequestBase>>& GetLoginSubRequests() const { return m_LoginSubRequests; }
    int32_t GetMemberId() const { return m_MemberId; }
    int32_t GetAuthenticationResult() const { return m_AuthenticationResult; }

private:
    std::vector<Ref<LoginSubRequestBase>> m_LoginSubRequests;
    int32_t m_MemberId = -1;
    int32_t m_AuthenticationResult = RequestResult_InProgress;
};

} // namespace qf::app::nimbox

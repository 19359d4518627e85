// The authentication's message and answer. A login's answer is read from
// the same bytes as the authentication's, right after its result, as the
// service writes them.
#include "network/nimbox/AuthenticateMemberRequest.h"

#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "qf/String.h"

namespace qf::app::nimbox {

// Builds the authentication's message from the logins added to it and hands the answer back out to
// them. Adding a login gives the caller a Ref to an object that the authentication holds too.
// Packing and reading walk the same list in the same order, and the answer does not name the
// logins, so that order alone ties a result to its login. The list must therefore stay unchanged
// from the packing until the answer is read. Results are settled first, and the callbacks run
// afterwards.
bool LoginSubRequestBase::SetNimboxResponse(NB_BinaryBlob_Class& blob)
{
    m_Connected = blob.UnpackInt32() == 1;
    return !blob.IsOverrun();
}

void AuthenticateWithFacebookLoginRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_AuthenticateWithFacebook_v2_Class");
    blob.PackString(m_AccessToken);
}

void AuthenticateWithGameCenterLoginRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_AuthenticateWithGameCenter_Class");
    blob.PackString(StringToCString(String(m_PlayerId.c_str())).c_str());
}

Ref<AuthenticateWithFacebookLoginRequest>
AuthenticateMemberRequest::AuthenticateWithFacebook(std::string accessToken,
                                                    AuthenticateWithFacebookLoginRequest::Callback callback)
{
    Ref<AuthenticateWithFacebookLoginRequest> login(new AuthenticateWithFacebookLoginRequest(std::move(accessToken)));
    login->SetCallback(std::move(callback));
    m_LoginSubRequests.push_back(login);
    return login;
}

Ref<AuthenticateWithGameCenterLoginRequest>
AuthenticateMemberRequest::AuthenticateWithGameCenter(std::wstring playerId,
                                                      AuthenticateWithGameCenterLoginRequest::Callback callback)
{
    Ref<AuthenticateWithGameCenterLoginRequest> login(new AuthenticateWithGameCenterLoginRequest(std::move(playerId)));
    login->SetCallback(std::move(callback));
    m_LoginSubRequests.push_back(login);
    return login;
}

void AuthenticateMemberRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_AuthenticateMember_Class");
    blob.PackInt32(int32_t(m_LoginSubRequests.size()));
    for (const Ref<LoginSubRequestBase>& login : m_LoginSubRequests) {
        // A login's size goes before its bytes, so the login is packed into a blob of its own
        // first, where that size can be measured.
        NB_BinaryBlob_Class part;
        login->CreateNimboxRequest(part);
        blob.PackInt32(int32_t(part.GetSize()));
        blob.PackData(part.GetData(), part.GetSize());
    }
}

bool AuthenticateMemberRequest::SetNimboxResponse(NB_BinaryBlob_Class& blob)
{
    for (const Ref<LoginSubRequestBase>& login : m_LoginSubRequests) {
        // Past the end UnpackInt32 gives 0, which is also the success value, so the overrun check
        // has to come before the result is acted on.
        login->SetRequestResult(blob.UnpackInt32());
        if (blob.IsOverrun())
            return false;
        // Only a login with result 0 has an answer behind it; after any other result the next four
        // bytes belong to the next login. For two logins, the values 0, 1, 5, 0, 77 read as: the
        // first connected, the second ended with 5, the authentication succeeded, member 77.
        if (login->GetRequestResult() == RequestResult_Success && !login->SetNimboxResponse(blob))
            return false;
    }
    const int32_t authentication = blob.UnpackInt32();
    if (blob.IsOverrun())
        return false;
    // From here on SetRequestResult leaves the logins alone. On the earlier returns the value is
    // still in progress, so the failure the bulk request then sets reaches every login.
    m_AuthenticationResult = authentication;
    if (authentication == RequestResult_Success) {
        const int32_t member = blob.UnpackInt32();
        if (blob.IsOverrun())
            return false;
        m_MemberId = member;
    }
    return true;
}

void AuthenticateMemberRequest::SetRequestResult(int32_t result)
{
    // Once the answer gave the logins their own results, a later result of
    // the authentication (-2 of a failed bulk) no longer overrides them.
    if (m_AuthenticationResult == RequestResult_InProgress)
        for (const Ref<LoginSubRequestBase>& login : m_LoginSubRequests)
            login->SetRequestResult(result);
    SubRequestBase::SetRequestResult(result);
}

void AuthenticateMemberRequest::InvokeCallback()
{
    for (const Ref<LoginSubRequestBase>& login : m_LoginSubRequests)
        login->InvokeCallback();
    // Runs after the logins' callbacks and before the own one, which thus sees the service's
    // verdict. A result that is already a failure, such as an answer that did not read, is kept.
    if (GetRequestResult() == RequestResult_Success)
        SubRequestBase::SetRequestResult(m_AuthenticationResult);
    SubRequest<AuthenticateMemberRequest>::InvokeCallback();
}

} // namespace qf::app::nimbox

// The chains that log a user in to the identity service (with an encrypted
// token, with an e-mail and password, or to the identity service alone) and
// the one that gives the device a fresh anonymous user after a log-out.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// Tells the social info object that the device user `confluoId` logs in to
// the back-end with the device id, ahead of its back-end log-in.
void PrepareDeviceLogin(const std::string& confluoId);
// Registers a cached push token again for the new user id (with the
// previous one when it differs), its answer ignored.
void ReregisterCachedDeviceToken(const std::string& previousConfluoId, const std::string& confluoId);

// The log-in count a chain holds in the core while it runs.
class LoggingInCount {
public:
    LoggingInCount(const LoggingInCount&) = delete;
    LoggingInCount& operator=(const LoggingInCount&) = delete;
    LoggingInCount() = default;
    ~LoggingInCount();
    void Take();
    void GiveBack();
    int Held() const { return m_LoggingInCount; }

private:
    int m_LoggingInCount = 0;
};

class CRAuthenticateEncryptedToken : public ChainedRequest {
public:
    CRAuthenticateEncryptedToken();
    void initWithEncryptedToken(const std::string& encryptedToken, const std::string& confluoId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3 || m_State == 5; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 7; }
    void sendCompleteEvent() override;
    bool cancel() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_EncryptedToken;
    std::string m_AuthToken;
    std::string m_ConfluoId;
    std::string m_PreviousConfluoId;
    SocialUser m_SocialUser;
    Value m_CompletedResults;
    LoggingInCount m_LoggingInCount;
    int m_State = 1;
    int m_PendingRequestId = -1;

private:
    void Fail(const Value& data, const char* stage);
    void StoreIdentity();
};

// The e-mail-and-password log-in and the identity-only log-in: a token
// first, then the encrypted-token log-in as a sub-chain.
class CRAuthenticateManual : public ChainedRequest {
public:
    void initWithConfluoId(const std::string& confluoId, const std::string& email, const std::string& password);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 5; }
    void sendCompleteEvent() override;
    bool cancel() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_EncryptedToken;
    std::string m_Email;
    std::string m_Password;
    std::string m_ConfluoId;
    Value m_CompletedResults;
    LoggingInCount m_LoggingInCount;
    int m_State = 1;
    int m_PendingRequestId = -1;

protected:
    // The switch-off check and the counter: a log-in by hand takes over.
    void StartManualLogin();
    virtual int SendTokenRequest();
    virtual bool IsTokenAnswer(int event) const;
    virtual void TokenRequestFailed(const Value& data);
    virtual void SubChainAnswered(int event, const Value& data);
    static constexpr int kCancelledState = 10;
};

class CRAuthenticateNodusOnly : public CRAuthenticateManual {
public:
    void initWithEmail(const std::string& email, const std::string& password, const std::string& username);
    // The manager suppresses the outcome of a cancelled identity-only log-in.
    bool cancel() override { return ChainedRequest::cancel(); }

    std::string m_Username;

protected:
    int SendTokenRequest() override;
    bool IsTokenAnswer(int event) const override;
    void TokenRequestFailed(const Value& data) override;
    void SubChainAnswered(int event, const Value& data) override;
};

class CRAnonymousLogin : public ChainedRequest {
public:
    CRAnonymousLogin();
    void initWithUpdatePriority(bool updatePriority);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 5; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    bool m_UpdatePriority = true;
    std::string m_ConfluoId;
    std::string m_PreviousConfluoId;
    int m_State = 1;
    int m_PendingRequestId = -1;
};

} // namespace zorb

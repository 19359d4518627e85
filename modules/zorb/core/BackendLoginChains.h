// The chains that keep the player's log-ins valid: the game back-end's
// log-in (finding or creating its user, then a session key), the session
// key's renewal, and the identity service's auth-token renewal, which logs
// the user out when it keeps failing.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// Answers of the back-end's user and token requests.
enum BackendLoginEvent {
    Event_RuckusGetUserDone = 282,
    Event_RuckusGetUserError = 283,
    Event_RuckusPostUserDone = 284,
    Event_RuckusPostUserError = 285,
    Event_RuckusGetTokenDone = 286,
    Event_RuckusGetTokenError = 287,
    Event_GetAuthTokenDone = 270,
    Event_GetAuthTokenError = 271,
};

// A back-end id as the answers carry it (a text or a whole number), empty
// when it is neither or not of an id's form: ids become cache keys.
std::string BackendIdOf(const Value* value);
// A chain's sub-request ids while it waits for `pendingRequestId` alone.
std::vector<int> SubRequestIdsOf(int pendingRequestId);

class CRAuthenticateRuckus : public ChainedRequest {
public:
    void initWithConfluoId(const std::string& confluoId, const std::string& authMethod,
                           const std::string& authParams);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3 || m_State == 5; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 7; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_ConfluoId;
    std::string m_RuckusUserId;
    std::string m_AuthMethod;
    std::string m_AuthParams;
    std::string m_SessionKey;
    std::string m_SessionKeySecondsToExpiration;
    Value m_CompletedResults;
    int m_State = 1;
    int m_PendingRequestId = -1;
    int m_GetUserRetryCount = 0;
    int m_PostUserRetryCount = 0;
    int m_GetAuthRetryCount = 0;

private:
    // A failed step: one retry (back to `retryState`), then the chain ends
    // with `stage` in the answer.
    void StepFailed(int event, const Value& data, int& retryCount, int retryState, const char* stage);
};

class CRRenewRuckusToken : public ChainedRequest {
public:
    void initWithConfluoId(const std::string& confluoId, const std::string& ruckusUserId,
                           const std::string& authMethod, const std::string& authParams);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_ConfluoId;
    std::string m_RuckusUserId;
    std::string m_AuthMethod;
    std::string m_AuthParams;
    std::string m_SessionKey;
    std::string m_SessionKeySecondsToExpiration;
    Value m_CompletedResults;
    int m_State = 1;
    int m_PendingRequestId = -1;
};

class CRRenewAuthToken : public ChainedRequest {
public:
    void initWithConfluoId(const std::string& confluoId, const std::string& encryptedToken);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 5; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_ConfluoId;
    std::string m_EncryptedToken;
    std::string m_AuthToken;
    int m_RetryAttemptNumber = 0;
    bool m_RenewFailedWithServerError = false;
    int m_State = 1;
    int m_PendingRequestId = -1;
};

} // namespace zorb

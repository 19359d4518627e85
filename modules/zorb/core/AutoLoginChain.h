// The automatic log-in at start: the cached token, a fresh token from the
// server, or an anonymous device user (logged in to the back-end when social
// authentication is on), falling back from one to the next, with one outcome
// to every owner.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/IdentityLoginChains.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

class CRAutoLogin : public ChainedRequest {
public:
    CRAutoLogin();
    ~CRAutoLogin() override;
    void initOriginalRequestId(int requestId, int successEvent, int errorEvent) override;
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State <= 13 && m_State % 2 == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 15; }
    void sendCompleteEvent() override;
    bool cancel() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    void logAutoLoginProgress(const std::string& text);
    bool canUseServerAutoLogin() const;
    void byPassServerAutoLogin();

    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
    std::string m_ConfluoId;
    std::string m_PreviousConfluoId;
    std::string m_EncryptedTokenFromServer;
    std::vector<std::string> m_ProgressLog;
    LoggingInCount m_LoggingInCount;
    bool m_LastRequestServerError = false;
    bool m_LastRequestServerUnavailable = false;
    bool m_UpdateAnonymousUidPriority = true;
    bool m_AlreadyAttemptedAuthWithCachedEncryptedToken = false;
    bool m_AlreadyAttemptedAuthWithServerEncryptedToken = false;
    bool m_BypassServerAutoLogin = false;
    bool m_SendErrorEvent = false;

private:
    void LatestIdAnswered(int event, const Value& data);
    void EncryptedTokenAnswered(int event, const Value& data);
    void ServerTokenLoginAnswered(int event, const Value& data);
    void CachedTokenLoginAnswered(int event, const Value& data);
    void DeviceLoginAnswered(int event, const Value& data);
    void AnonymousIdAnswered(int event, const Value& data);
    void SetServerFlags(int event);
    void FailureEpilogue();
    // Clears the published auto-login id when it is this chain's.
    void ClearPublishedId();
};

} // namespace zorb

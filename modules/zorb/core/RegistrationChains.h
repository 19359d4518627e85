// The chains that change the account itself: registering a new identity
// account for the device (an anonymous user id and the player's country
// first, then the account, its log-in and its e-mail discoverability), and
// changing the password with a log-in again.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

// Two request chains that advance through a numeric m_State. In some states a chain is ready for
// sendNextRequest, and in the others below its final value it waits for the answer that
// handleResponseFromRequestId takes in. Once isComplete holds, sendCompleteEvent reports
// m_CompletedResults or the failure. Registration can have two requests open at once, so it keeps
// two pending ids, while the password change keeps one.
class CRRegisterKotanUser : public ChainedRequest {
public:
    void initWithUsername(const std::string& username, const std::string& email, const std::string& password,
                          const std::string& birthdate, const std::string& language, const std::string& TOSVersion,
                          const std::string& status, bool globalOptIn, bool thirdPartyOptIn);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override
    {
        // These are the states with a request to send; the others below 10 wait for an answer, so
        // a renumbered step must be changed here and in isComplete too.
        return m_State == 1 || m_State == 3 || m_State == 6 || m_State == 8;
    }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 10; }
    void sendCompleteEvent() override;
    bool cancel() override;
    std::vector<int> getSubRequestIds() const override;

    std::string m_Username;
    std::string m_Email;
    std::string m_Password;
    std::string m_BirthDate;
    std::string m_Country;
    std::string m_Language;
    std::string m_TOSVersion;
    std::string m_Status;
    bool m_GlobalOptIn = false;
    bool m_ThirdPartyOptIn = false;
    std::string m_ConfluoId;
    std::string m_EncryptedToken;
    int m_PendingRequestId = -1;
    // Kept apart from m_PendingRequestId because the location and the user id are asked for
    // together and may answer in either order.
    int m_IPLocationPendingRequestId = -1;
    int m_State = 1;
    Value m_CompletedResults;

private:
    void LocationAnswered(int event, const Value& data);
    void UserIdAnswered(int event, const Value& data);
};

class CRChangePassword : public ChainedRequest {
public:
    void initWithPassword(const std::string& newPassword);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    // Two sends: the change itself at 1, the log-in again at 3.
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 5; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_NewPassword;
    std::string m_Email;
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

} // namespace zorb

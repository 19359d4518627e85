// The chains around other users' profiles and the player's own privacy:
// a user's profile (fetched only when it is visible to the player), whether
// a profile is visible, the player's own privacy setting, and reporting a
// user with the player's country. Visibility and profiles are answered from
// the social cache where it can.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

enum ProfileEvent {
    Event_ReportUserDone = 248,
    Event_ReportUserError = 249,
    Event_GetUserProfileDone = 250,
    Event_GetUserProfileError = 251,
    Event_CheckProfileVisibilityDone = 264,
    Event_CheckProfileVisibilityError = 265,
    Event_GetIPLocationDone = 290,
    Event_GetIPLocationError = 291,
};

class CRGetUserProfile : public ChainedRequest {
public:
    void initWithNodusId(const std::string& nodusId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3 || m_State == 5; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 7; }
    void sendCompleteEvent() override;
    bool cancel() override;
    std::vector<int> getSubRequestIds() const override;
    // -1 while both lookups are awaited: the chain is asked about every answer.
    int getPendingRequestId() const override;

    void checkVisibilityAndProfileAndSetState();
    // False when the answer carries no profile.
    bool handleProfileResponseWithData(const Value& data);
    void buildErrorResultsWithData(const Value& data);
    void buildSuccessResults();

    std::string m_NodusId;
    // 0 created, 1 profile and visibility ready, 2 both awaited, 3 profile
    // ready (visibility known), 4 profile awaited, 5 visibility ready
    // (profile cached), 6 visibility awaited, 7 done, 8 failed, 9 failed at
    // server level, 10 cancelled.
    int m_State = 0;
    int m_PendingRequestIdForProfile = -1;
    int m_PendingRequestIdForVisibility = -1;
    Value m_CompletedResults;

private:
    // The other lookup's answer, still to come, reaches nobody.
    void IgnoreOutstanding();
};

class CRCheckProfileVisibility : public ChainedRequest {
public:
    void initWithNodusId(const std::string& nodusId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }
    void buildSuccessResults();

    std::string m_NodusId;
    // 1 ready, 2 awaited, 3 done, 4 failed.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

class CRGetProfilePrivacy : public ChainedRequest {
public:
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_state == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_state >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_pendingRequestId; }

    // 1 ready, 2 awaited, 3 done, 4 failed, 5 failed at server level.
    int m_state = 1;
    int m_pendingRequestId = -1;
    Value m_completedResults;
};

class CRReportUser : public ChainedRequest {
public:
    void initWithNodusId(const std::string& nodusId, int customerServiceIssue, const std::string& message);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 5; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_NodusId;
    int m_CustomerServiceIssue = 0;
    std::string m_Message;
    std::string m_Country;
    // 1 location ready, 2 location awaited, 3 report ready, 4 report
    // awaited, 5 done, 6 failed, 7 failed at server level.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

} // namespace zorb

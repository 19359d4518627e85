// Facts about other users: their basic infos and whether they play this
// game. Both chains ask the server only for what the social cache lacks and
// answer with the cached records of every user asked for. Beside them, the
// user-info step of the friends' scores, the friend list of the social info
// object and a friend's achievements by the friend's back-end id.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

class CRGetUserInfos : public ChainedRequest {
public:
    void initWithNodusIds(const std::vector<std::string>& nodusIds, const std::vector<std::string>& confluoIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_StateUserInfos == 3; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_StateUserInfos >= 5; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingUserInfoRequestId; }

    // The ids the cache cannot answer with a user that has a persona.
    std::vector<std::string> crossCheckCachedFriendUserInfoWithNodusIdList(const std::vector<std::string>& ids);
    std::vector<std::string> crossCheckCachedFriendUserInfoWithConfluoIdList(const std::vector<std::string>& ids);

    std::vector<std::string> m_UserNodusIds;
    std::vector<std::string> m_UserConfluoIds;
    std::vector<std::string> m_UserToRequestNodusIds;
    std::vector<std::string> m_UserToRequestConfluoIds;
    // 0 created, 3 ready to send, 4 awaited, 5 done, 6 failed, 7 failed at
    // server level.
    int m_StateUserInfos = 0;
    int m_PendingUserInfoRequestId = -1;
    Value m_CompletedResults;
};

class CRIsAppUser : public ChainedRequest {
public:
    void initWithConfluoIds(const std::vector<std::string>& confluoIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }
    void buildSuccessResults();

    std::vector<std::string> m_ConfluoIds;
    std::vector<std::string> m_ConfluoIdsToRequest;
    Value m_CompletedResults;
    // 0 created, 1 ready, 2 awaited, 3 done, 4 failed, 5 failed at server level.
    int m_State = 0;
    int m_PendingRequestId = -1;
};

// The users of the friends' scores list, handed to the social info object.
class CRPostUserListStatsGetUserInfo : public ChainedRequest {
public:
    void initWithNodusIds(const std::vector<std::string>& nodusIds, const std::vector<std::string>& confluoIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::vector<std::string> m_NodusIds;
    std::vector<std::string> m_ConfluoIds;
    Value m_CompleteResults;
    // 1 ready, 2 awaited, 3 done, 4 failed.
    int m_State = 1;
    int m_PendingRequestId = -1;
};

// The friend list for the social info object, or its failure to every
// friends' scores request waiting for it.
class CRSocialInfoGetFriendInfo : public ChainedRequest {
public:
    // The ids are not used: the friend list is the player's.
    void initWithNodusIds(const std::vector<std::string>& nodusIds, const std::vector<std::string>& confluoIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    Value m_CompleteResults;
    // 1 ready, 2 awaited, 3 done, 4 failed, 5 failed at server level.
    int m_State = 1;
    int m_PendingRequestId = -1;
};

class CRGetFriendAchievements : public ChainedRequest {
public:
    void initWithConfluoId(const std::string& confluoId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 5; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_ConfluoId;
    std::string m_RuckusId;
    Value m_CompletedResults;
    // 0 created, 1 ready to look up the back-end id, 2 awaiting it, 3 ready
    // to fetch achievements, 4 awaiting them, 5 done, 6 failed.
    int m_State = 0;
    int m_PendingRequestId = -1;
};

} // namespace zorb

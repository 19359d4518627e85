// The signed-in user's friend list: the light chain that fetches friend ids
// and user names, and the full chain that runs up to seven lookups (ids,
// names, device-user ids, user infos, back-end ids, avatars, app-user
// flags) in dependency order, answering from the social cache when it is
// fresh and reading the final list back from it.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/SocialUserInfoRequest.h"
#include "zorb/core/Value.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

enum FriendListEvent {
    Event_GetFriendIdListError = 280,
    Event_GetFriendIdListDone = 281,
    Event_GetFriendListWithVeloraInfoDone = 304,
    Event_GetFriendListWithVeloraInfoError = 305,
    Event_GetConfluoIdsWithNodusIdsDone = 306,
    Event_GetConfluoIdsWithNodusIdsError = 307,
};

class CRGetFriendListWithVeloraInfo : public ChainedRequest {
public:
    CRGetFriendListWithVeloraInfo();
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State == 3 || m_State == 5; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }
    void buildSuccessResults();

    // 0 created, 1 ready to send, 2 awaited, 3 done, 5 failed.
    int m_State = 0;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

class CRGetFriendList : public ChainedRequest {
public:
    enum SubRequest {
        FriendIdList = 0,
        FriendListWithVeloraInfo = 1,
        ConfluoIds = 2,
        UserInfos = 3,
        RuckusIds = 4,
        Avatars = 5,
        AppUserFlags = 6,
        SubRequestCount = 7,
    };
    struct SubRequestInstance {
        int m_RequestId = -1;
        // 0 idle, 1 ready, 2 awaited, 4 done, 5 failed, 6 failed at server
        // level or given up.
        int m_State = 0;
    };

    void initWithForceRefresh(bool forceRefresh, const SocialUserInfoRequest& requestInfo);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override;
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 4; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    // Several sub-requests may be awaited at once.
    int getPendingRequestId() const override { return -1; }

    void nextGetFriendRequest();
    bool isAllSubRequestsComplete() const;
    void subRequestSuccess(int index);
    void subRequestErrorWithId(int requestId, const Value& data, int errorState);

    std::optional<std::vector<std::string>> m_FriendNodusIds;
    std::optional<std::vector<std::string>> m_FriendConfluoIds;
    Value m_CompletedResults;
    // 0 created, 3 sub-requests running, 4 done, 5 failed, 6 failed at
    // server level.
    int m_State = 0;
    int m_PendingRequestId = -1;
    std::array<bool, SubRequestCount> m_NeedToCallSubRequest{};
    std::array<SubRequestInstance, SubRequestCount> m_SubRequestInstance{};

private:
    int SubRequestAwaiting(int requestId) const;
    int Send(int index);
};

} // namespace zorb

// The news feed's chains: a page of feed items (news or challenges) of a set
// of users, which first learns who the owners are (the friends, or the users
// of the given device-user ids); posting a story; deleting one, which also
// drops it from the cached feeds. Each ends with one social outcome event.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

class CRGetUserFeeds : public ChainedRequest {
public:
    // A page or page size of -1 asks for page 0 of 100 items; empty
    // categories ask for the default set.
    void initWithConfluoIdsString(const std::string& confluoIds, const std::string& categories, bool includeGlobal,
                                  int pageNum, int pageSize, std::optional<double> lastUpdateTime);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3 || m_State == 5; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 7; }
    void sendCompleteEvent() override;
    bool cancel() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_ConfluoIdConcatenation;
    std::string m_Categories;
    bool m_IncludeGlobal = true;
    int m_PageNum = 0;
    int m_PageSize = 20;
    std::optional<double> m_LastUpdateTime;
    // The owners' user records.
    std::vector<SocialUser> m_SocialUsersIds;
    // 0 created, 1 friend list ready, 2 friend list awaited, 3 user infos
    // ready, 4 user infos awaited, 5 feed ready, 6 feed awaited, 7 done,
    // 8 failed, 9 failed at server level, 10 cancelled.
    int m_State = 0;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;

private:
    void WarnWhenPendingIsOwnId() const;
};

class CRPostStory : public ChainedRequest {
public:
    void initWithOwnerId(const std::string& ownerId, const std::string& category, const std::string& templateLabel,
                         const Value& overrideValues, const std::string& actionLink, const std::string& metadata,
                         const std::string& imageURL);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_OwnerId;
    std::string m_Category;
    std::string m_TemplateLabel;
    Value m_OverrideValues;
    std::string m_ActionLink;
    std::string m_Metadata;
    std::string m_ImageURL;
    // 1 ready, 2 awaited, 3 done, 4 failed, 5 failed at server level.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

class CRDeleteStory : public ChainedRequest {
public:
    void initWithNewsFeedId(const std::string& newsFeedId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_state == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_state >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_pendingRequestId; }

    std::string m_newsFeedId;
    // 1 ready, 2 awaited, 3 done, 4 failed.
    int m_state = 1;
    int m_pendingRequestId = -1;
    Value m_completedResults;
};

} // namespace zorb

// A challenge to a friend: a news-feed story on the friend's page and, when
// a push template is named and the friend list shows them as a friend, a
// push notification. The story's answer decides the outcome; the friend
// list only decides the push.
#pragma once

#include "zorb/core/ChainedRequest.h"

#include <string>
#include <vector>

namespace zorb {

class CRSendChallenge : public ChainedRequest {
public:
    void initWithTargetConfluoId(const std::string& targetConfluoId, const std::string& metadata,
                                 const std::string& pushNotificationTemplateLabel,
                                 const Value& pushNotificationOverrideValues,
                                 const Value& pushNotificationCustomParams);
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_ParallelState == 3; }
    void sendNextRequest() override;
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isComplete() const override;
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;

    int m_State = 0;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
    int m_ParallelState = 0;
    int m_ParallelPendingRequestId = -1;
    std::string m_FriendConfluoId;
    std::string m_NewsFeedMetadata;
    Value m_NewsFeedOverrides = Value::MakeDictionary();
    std::string m_NewsFeedImageUrl;
    std::string m_PushNotificationTemplateLabel;
    Value m_PushNotificationOverrideValues;
    Value m_PushNotificationCustomParams;

private:
    void StoryAnswered(int event, const Value& data);
    void FriendListAnswered(int event);
};

} // namespace zorb

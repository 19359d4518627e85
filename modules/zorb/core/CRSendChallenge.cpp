// The challenge's story and its friend-list check, sent in one pass and
// answered in either order.
#include "zorb/core/CRSendChallenge.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbEvents.h"

namespace zorb {

namespace {

// Runs two small state machines side by side: one for the story, one for the friend list that
// decides whether a push notification goes out. The story alone settles the outcome and the data
// the caller receives; the friend list can only delay a successful end. For the story, 1 is to
// send, 2 waiting, 5 done and 6 failed. For the friend list, 0 is not wanted, 3 to send, 4
// waiting, 5 finished and 6 failed.
constexpr int kFriend = 2;

} // namespace

void CRSendChallenge::initWithTargetConfluoId(const std::string& targetConfluoId, const std::string& metadata,
                                              const std::string& pushNotificationTemplateLabel,
                                              const Value& pushNotificationOverrideValues,
                                              const Value& pushNotificationCustomParams)
{
    m_FriendConfluoId = targetConfluoId;
    m_PushNotificationTemplateLabel = pushNotificationTemplateLabel;
    m_PushNotificationOverrideValues = pushNotificationOverrideValues;
    m_PushNotificationCustomParams = pushNotificationCustomParams;
    m_NewsFeedOverrides = Value::MakeDictionary();
    m_NewsFeedOverrides.SetText("GAMENAME", GetGameName().value_or(""));
    const std::optional<SocialUser> user = GetCurrentUser();
    // Without a current user or a fetched avatar the story goes out with an empty image address.
    m_NewsFeedImageUrl = user && user->isAvatarFetched ? user->avatar.imageUrl : std::string();
    m_NewsFeedMetadata = "velora";
    // The accept link is built only when the game's own info is at hand; otherwise the metadata
    // stays the plain "velora".
    if (GetGameInfoImmediate(GetAppSellIdImmediate())) {
        // The link's values are escaped: a caller's "&" or "=" would
        // otherwise become parameters of the link of its own.
        m_NewsFeedMetadata = "velora/acceptChallenge/?targetUid=" + stringURLEncode(targetConfluoId) +
                             "&initiatorUid=" + stringURLEncode(user ? user->vnmobileUserId : std::string()) +
                             "&metadata=" + stringURLEncode(metadata);
    }
    m_State = 1;
    // Without a template label there is no push to send, so the friend list is never asked for and
    // the story alone completes the chain.
    m_ParallelState = pushNotificationTemplateLabel.empty() ? 0 : 3;
}

void CRSendChallenge::sendNextRequest()
{
    if (m_State == 1) {
        m_PendingRequestId = PostStory(m_FriendConfluoId, "velora_challenge", "velora_news_challenge_casual",
                                       m_NewsFeedOverrides, "vnvelora://feeds/invites", m_NewsFeedMetadata,
                                       m_NewsFeedImageUrl);
        m_State = 2;
    }
    // A separate if, not an else, so both requests leave in the same pass.
    if (m_ParallelState == 3) {
        m_ParallelPendingRequestId = GetFriendList(false);
        m_ParallelState = 4;
    }
}

bool CRSendChallenge::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (m_State == 2 && requestId == m_PendingRequestId)
        return event == Event_ServerError || event == Event_PostStoryDone || event == Event_PostStoryError;
    if (m_ParallelState == 4 && requestId == m_ParallelPendingRequestId)
        return event == Event_ServerError || event == Event_GetFriendListError || event == Event_GetFriendListDone;
    return false;
}

void CRSendChallenge::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (!isWaitingForResponseFromRequestId(requestId, event))
        return;
    // The guard above has already matched the id and event to one of the two waits, so whatever is
    // not the story's is the friend list's.
    if (m_State == 2 && requestId == m_PendingRequestId)
        StoryAnswered(event, data);
    else
        FriendListAnswered(event);
}

void CRSendChallenge::StoryAnswered(int event, const Value& data)
{
    // Kept for success and failure alike; this is the data the completion event carries. The
    // friend list's answer is never stored.
    m_CompletedResults = data;
    if (event == Event_PostStoryDone) {
        m_State = 5;
        return;
    }
    m_State = 6;
    // The challenge has failed: the friend list no longer matters.
    if (m_ParallelState == 4)
        MTX_IgnoreResponse(m_ParallelPendingRequestId, Event_GetFriendListDone, Event_GetFriendListError);
    if (m_ParallelState == 3 || m_ParallelState == 4)
        m_ParallelState = 5;
}

void CRSendChallenge::FriendListAnswered(int event)
{
    // A failed list only means no push: state 6 still lets a posted story complete as a success.
    if (event != Event_GetFriendListDone) {
        m_ParallelState = 6;
        return;
    }
    // The friend is looked up only now, after the list has been answered, and a push goes only to
    // a user marked as a friend.
    const std::optional<SocialUser> friendUser = GetUserImmediate(m_FriendConfluoId);
    if (friendUser && friendUser->is_friend == kFriend && !m_PushNotificationTemplateLabel.empty()) {
        const int push = SendPushNotification(m_FriendConfluoId, m_PushNotificationTemplateLabel,
                                              &m_PushNotificationOverrideValues, &m_PushNotificationCustomParams);
        // The chain does not wait for the push, so its result cannot change the challenge's
        // outcome.
        MTX_IgnoreResponse(push, Event_SendPushNotificationDone, Event_SendPushNotificationError);
    }
    m_ParallelState = 5;
}

bool CRSendChallenge::isComplete() const
{
    // A failed story ends the chain at once. A posted one waits for the other side: 5 with 4 is
    // still open, while 5 with 0, 5 or 6 is complete.
    return m_State == 6 || (m_State == 5 && (m_ParallelState == 0 || m_ParallelState == 5 || m_ParallelState == 6));
}

void CRSendChallenge::sendCompleteEvent()
{
    const int event = m_State == 5 ? m_OriginalSuccessEvent : m_OriginalErrorEvent;
    // A negative event means the caller asked for none; the chain is still finished below.
    if (event >= 0)
        MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    finishChainedRequest();
}

std::vector<int> CRSendChallenge::getSubRequestIds() const
{
    std::vector<int> ids;
    // An id is listed only while its answer is awaited, so an answered or dropped request
    // disappears from the list.
    if (m_State == 2 && m_PendingRequestId >= 0)
        ids.push_back(m_PendingRequestId);
    if (m_ParallelState == 4 && m_ParallelPendingRequestId >= 0)
        ids.push_back(m_ParallelPendingRequestId);
    return ids;
}

} // namespace zorb

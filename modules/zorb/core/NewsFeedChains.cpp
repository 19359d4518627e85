// The news feed chains: a page of feeds, posting and deleting a story.
#include "zorb/core/NewsFeedChains.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbWire.h"


namespace zorb {

namespace {

constexpr const char* kChallengeCategory = "velora_challenge";

// The core answers a request it could not deliver with 57 as well as 37: a
// chain waiting on a core state ends on either instead of waiting for ever.
bool CoreStateServerFailure(int event)
{
    return IsServerLevelFailure(event, true);
}

// The well-formed ids of a comma-separated list, in order.
std::vector<std::string> SplitIds(const std::string& joined)
{
    std::vector<std::string> ids;
    size_t start = 0;
    // The bound includes the end of the string so that the last piece is handled too. For "12,34"
    // the pieces start at 0 and 3; after the second, start becomes 6, past the size of 5, and the
    // loop ends.
    while (start <= joined.size()) {
        size_t comma = joined.find(',', start);
        if (comma == std::string::npos)
            comma = joined.size();
        std::string id = joined.substr(start, comma - start);
        // Pieces that are not decimal ids are dropped silently, so the result can be shorter than
        // the list, or empty.
        if (IsDecimalId(id))
            ids.push_back(std::move(id));
        start = comma + 1;
    }
    return ids;
}

} // namespace

// A page of feeds.

void CRGetUserFeeds::initWithConfluoIdsString(const std::string& confluoIds, const std::string& categories,
                                              bool includeGlobal, int pageNum, int pageSize,
                                              std::optional<double> lastUpdateTime)
{
    // Either value being -1 resets both, so page 3 with size -1 becomes page 0 of 100. This comes
    // before the paging is stored, so -1 is never recorded there.
    if (pageNum == -1 || pageSize == -1) {
        pageNum = 0;
        pageSize = 100;
    }
    // The challenges page on their own: the news feed's paging stays.
    if (!EqualsIgnoringCase(categories, kChallengeCategory))
        ZorbSocial().setUserFeedsPaginationNum(pageNum, pageSize);
    m_ConfluoIdConcatenation = confluoIds;
    m_Categories = categories;
    m_IncludeGlobal = includeGlobal;
    m_PageNum = pageNum;
    m_PageSize = pageSize;
    m_LastUpdateTime = lastUpdateTime;
    // Without owners the chain starts at the friend list and runs 1, 2, 5, 6; with owners it
    // starts at the user infos and runs 3, 4, 5, 6.
    m_State = confluoIds.empty() ? 1 : 3;
}

// Claims an answer only if it belongs to the request now out and its event fits the current step;
// the handler relies on this and does not check the id again.
bool CRGetUserFeeds::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // The pending id is -1 between steps, so the sign test keeps a request id of -1 from matching
    // it.
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // Server failures are accepted before the step is looked at, as they can end any of them.
    if (event == Event_ServerError || event == Event_VeloraServerError)
        return true;
    switch (m_State) {
    case 2:
        return event == Event_GetFriendListDone || event == Event_GetFriendListError;
    case 4:
        // The user infos' failure too: it is the only other way that step ends.
        return event == Event_GetUserInfoDone || event == Event_GetUserInfoError;
    case 6:
        return event == Event_GetUserFeedsDone || event == Event_GetUserFeedsError ||
               event == Event_GetChallengesDone || event == Event_GetChallengesError ||
               event == Event_ServerUnavailable;
    default:
        return false;
    }
}

// Sends the request of a ready state (1, 3 or 5) and moves to the awaited state after it. In other
// states nothing is sent and the pending id stays as it was.
void CRGetUserFeeds::sendNextRequest()
{
    if (m_State == 1) {
        // The usual request info, not an empty one: it asks for the friends'
        // user infos, which carry the device-user ids the feed's owners are
        // named by; the cached names alone lack them for friends never looked up.
        m_PendingRequestId = GetFriendListWithInfo(SocialUserInfoRequest::init(), false);
        m_State = 2;
    } else if (m_State == 3) {
        // Only the well-formed ids are looked up, while the feed request later gets the caller's
        // string as it was given.
        m_PendingRequestId = GetUserInfo({}, SplitIds(m_ConfluoIdConcatenation));
        m_State = 4;
    } else if (m_State == 5) {
        m_PendingRequestId = GetUserFeedsPrivate(m_ConfluoIdConcatenation, m_Categories, m_IncludeGlobal, m_PageNum,
                                                 m_PageSize, m_LastUpdateTime);
        m_State = 6;
    } else {
        return;
    }
    WarnWhenPendingIsOwnId();
}

// Only logs; the chain goes on. Answers are matched by the pending id, so sharing it with the
// chain's own id would make the two hard to tell apart.
void CRGetUserFeeds::WarnWhenPendingIsOwnId() const
{
    if (m_PendingRequestId == m_OriginalRequestId)
        PRINT_LOG("CRGetUserFeeds: the pending request id " + std::to_string(m_PendingRequestId) +
                  " is the chain's own request id");
}

// Takes the answer of the awaited step and either readies the next one or ends in 7, 8 or 9. It
// sends nothing itself; sendNextRequest acts on the new state.
void CRGetUserFeeds::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    // Cleared first, so a second answer with the same id is no longer claimed.
    m_PendingRequestId = -1;
    if (CoreStateServerFailure(event)) {
        m_CompletedResults = Value();
        m_State = 9;
        return;
    }
    switch (m_State) {
    case 2:
        if (event != Event_GetFriendListDone) {
            m_CompletedResults = AutoFormatKotanErrorResults(data);
            m_State = 8;
            return;
        }
        // The friends become the feed's owners: their device-user ids are joined with commas and
        // replace the empty string the chain started with. Ids "11", "" and "12" give "11,12". If
        // no friend has an id the string stays empty, and the feed is still asked for.
        m_SocialUsersIds = SocialUsersOf(data, "friendsList");
        m_ConfluoIdConcatenation.clear();
        for (const SocialUser& user : m_SocialUsersIds) {
            if (user.vnmobileUserId.empty())
                continue;
            if (!m_ConfluoIdConcatenation.empty())
                m_ConfluoIdConcatenation += ',';
            m_ConfluoIdConcatenation += user.vnmobileUserId;
        }
        m_State = 5;
        return;
    case 4: {
        if (event != Event_GetUserInfoDone) {
            // A failed lookup of the owners ends as a server failure, with
            // no results, rather than leaving the chain waiting.
            m_CompletedResults = Value();
            m_State = 9;
            return;
        }
        // A successful look-up that names no users is a failure here, unlike an empty friend list,
        // which goes on to the feed.
        std::vector<SocialUser> users = SocialUsersOf(data, "userInfo");
        if (users.empty()) {
            m_CompletedResults = AutoFormatKotanErrorResults(data);
            m_State = 8;
            return;
        }
        m_SocialUsersIds = std::move(users);
        // These joined ids serve the log line only; m_ConfluoIdConcatenation is not changed by
        // this step.
        std::string ids;
        for (const SocialUser& user : m_SocialUsersIds)
            ids += (ids.empty() ? "" : ",") + user.vnmobileUserId;
        PRINT_LOG("STATE_WAITING_FOR_USER_INFO m_SocialUsersIds = " + ids);
        m_State = 5;
        return;
    }
    case 6:
        m_CompletedResults = data;
        // News and challenges share this step, so either done event means success. The answer is
        // kept as it came in both cases, without the error formatting of the earlier steps.
        m_State = event == Event_GetUserFeedsDone || event == Event_GetChallengesDone ? 7 : 8;
        return;
    default:
        return;
    }
}

// Can be called in any state, and repeating it does nothing more. A chain that has reached its
// outcome but is cancelled before reporting it also becomes 10, so that outcome is not sent.
bool CRGetUserFeeds::cancel()
{
    if (m_State == 10)
        return true;
    // Saved before the member is cleared, because the request is still to be stopped below.
    // Clearing the member and setting state 10 come first, so an answer arriving from then on is
    // not claimed.
    int pending = m_PendingRequestId;
    m_PendingRequestId = -1;
    m_State = 10;
    ChainedRequest::cancel();
    // The step's own request is stopped too; its answer would reach nobody.
    if (pending >= 0 && pending != m_OriginalRequestId)
        CancelNetworkRequest(pending);
    return true;
}

void CRGetUserFeeds::sendCompleteEvent()
{
    // A cancelled chain is finished without choosing an outcome event or passing on results.
    if (m_State == 10) {
        finishChainedRequest();
        return;
    }
    // State 7 reports the chain's success event, 9 the general server error, and what remains, 8,
    // the chain's own error event.
    int event = m_State == 7 ? m_OriginalSuccessEvent : m_State == 9 ? Event_ServerError : m_OriginalErrorEvent;
    CompleteChain(*this, event, m_CompletedResults);
}

std::vector<int> CRGetUserFeeds::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// Posting a story.

void CRPostStory::initWithOwnerId(const std::string& ownerId, const std::string& category,
                                  const std::string& templateLabel, const Value& overrideValues,
                                  const std::string& actionLink, const std::string& metadata,
                                  const std::string& imageURL)
{
    // The arguments are copied into the chain because the request goes out later, from
    // sendNextRequest.
    m_OwnerId = ownerId;
    m_Category = category;
    m_TemplateLabel = templateLabel;
    m_OverrideValues = overrideValues;
    m_ActionLink = actionLink;
    m_Metadata = metadata;
    m_ImageURL = imageURL;
    m_State = 1;
}

bool CRPostStory::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // Only state 2 has a request out, so a late or repeated answer is refused once the outcome is
    // known.
    if (m_State != 2 || requestId != m_PendingRequestId || requestId < 0)
        return false;
    return event == Event_PostStoryDone || event == Event_PostStoryError || CoreStateServerFailure(event);
}

void CRPostStory::sendNextRequest()
{
    m_PendingRequestId = PostStoryPrivate(m_OwnerId, m_Category, m_TemplateLabel, m_OverrideValues, m_ActionLink,
                                          m_Metadata, m_ImageURL);
    m_State = 2;
}

// One answer settles the chain, and its data is kept unformatted for success and failure alike.
void CRPostStory::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    m_CompletedResults = data;
    // The three outcomes stay apart so that sendCompleteEvent can pick the event: done gives 3, a
    // server-level failure 5, and the post's own error 4.
    m_State = event == Event_PostStoryDone ? 3 : CoreStateServerFailure(event) ? 5 : 4;
}

void CRPostStory::sendCompleteEvent()
{
    int event = m_State == 3 ? m_OriginalSuccessEvent : m_State == 5 ? Event_ServerError : m_OriginalErrorEvent;
    CompleteChain(*this, event, m_CompletedResults);
}

std::vector<int> CRPostStory::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// Deleting a story.

void CRDeleteStory::initWithNewsFeedId(const std::string& newsFeedId)
{
    m_newsFeedId = newsFeedId;
    m_state = 1;
}

// Accepts server-level failures as well, so the chain ends even when no delete event comes.
bool CRDeleteStory::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (m_state != 2 || requestId != m_pendingRequestId || requestId < 0)
        return false;
    return event == Event_DeleteStoryDone || event == Event_DeleteStoryError || CoreStateServerFailure(event);
}

void CRDeleteStory::sendNextRequest()
{
    m_pendingRequestId = DeleteStoryPrivate(m_newsFeedId);
    m_state = 2;
}

// Unlike posting, deleting has no separate server-level state: whatever is not the done event
// becomes 4 and is reported with the chain's own error event.
void CRDeleteStory::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_pendingRequestId = -1;
    m_completedResults = data;
    if (event != Event_DeleteStoryDone) {
        m_state = 4;
        return;
    }
    // The cached copies go only after the server has confirmed the deletion, so a failed delete
    // leaves the story in both the news and the challenges lists. Both are told, as the chain does
    // not know which of them holds the id.
    ZorbSocial().deleteNewsFeed(m_newsFeedId);
    ZorbSocial().deleteChallengesFeedsDisplayed(m_newsFeedId);
    m_state = 3;
}

void CRDeleteStory::sendCompleteEvent()
{
    CompleteChain(*this, m_state == 3 ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_completedResults);
}

std::vector<int> CRDeleteStory::getSubRequestIds() const
{
    return PendingRequestIds(m_pendingRequestId);
}

} // namespace zorb

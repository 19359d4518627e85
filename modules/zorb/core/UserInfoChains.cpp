// The user info and app-user chains, and the chains built on them.
#include "zorb/core/UserInfoChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ISocialInfo.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace zorb {

namespace {

// `ids` without those of `answered`, in order. The answered ids are views
// into the cached users the caller holds: sorted once, they are searched
// without copying an id.
std::vector<std::string> Without(const std::vector<std::string>& ids, std::vector<std::string_view> answered)
{
    // The search needs sorted input. `answered` is taken by value, so sorting it leaves the
    // caller's vector alone, while `rest` keeps the order of `ids`, repeats included. With ids 1,
    // 2, 3 and 1 answered, the result is 2, 3.
    std::sort(answered.begin(), answered.end());
    std::vector<std::string> rest;
    for (const std::string& id : ids)
        if (!std::binary_search(answered.begin(), answered.end(), std::string_view(id)))
            rest.push_back(id);
    return rest;
}

} // namespace

// Basic user infos.

void CRGetUserInfos::initWithNodusIds(const std::vector<std::string>& nodusIds,
                                      const std::vector<std::string>& confluoIds)
{
    // The full lists are kept beside the lists to request, because the final answer covers every
    // id asked for and not just those the server was asked about.
    m_UserNodusIds = nodusIds;
    m_UserConfluoIds = confluoIds;
    m_UserToRequestNodusIds = crossCheckCachedFriendUserInfoWithNodusIdList(nodusIds);
    m_UserToRequestConfluoIds = crossCheckCachedFriendUserInfoWithConfluoIdList(confluoIds);
    // With nothing left to ask, which includes two empty input lists, the chain starts out
    // complete at 5 and sends no request. One missing id in either list is enough for 3.
    m_StateUserInfos = m_UserToRequestNodusIds.empty() && m_UserToRequestConfluoIds.empty() ? 5 : 3;
}

std::vector<std::string> CRGetUserInfos::crossCheckCachedFriendUserInfoWithNodusIdList(
    const std::vector<std::string>& ids)
{
    // `cached` must outlive the call to Without, since `answered` only points into its strings.
    const std::vector<SocialUser> cached = ZorbSocial().getBasicUserInfoWithNodusIds(ids);
    std::vector<std::string_view> answered;
    answered.reserve(cached.size());
    // A cached user without a persona does not count as answered, so its id stays in the result
    // and goes to the server again.
    for (const SocialUser& user : cached)
        if (!user.personaId.empty())
            answered.push_back(user.nodusId);
    return Without(ids, std::move(answered));
}

std::vector<std::string> CRGetUserInfos::crossCheckCachedFriendUserInfoWithConfluoIdList(
    const std::vector<std::string>& ids)
{
    // These ids are matched against vnmobileUserId, so the views must come from that field and not
    // from nodusId as in the method above.
    const std::vector<SocialUser> cached = ZorbSocial().getBasicUserInfoWithConfluoIds(ids);
    std::vector<std::string_view> answered;
    answered.reserve(cached.size());
    for (const SocialUser& user : cached)
        if (!user.personaId.empty())
            answered.push_back(user.vnmobileUserId);
    return Without(ids, std::move(answered));
}

bool CRGetUserInfos::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // The pending id is -1 whenever nothing is awaited, so a negative id is refused here even when
    // it equals the stored one.
    if (m_StateUserInfos != 4 || requestId != m_PendingUserInfoRequestId || requestId < 0)
        return false;
    // The server's own failure too: no other answer would come.
    return event == Event_GetUserInfoDone || event == Event_GetUserInfoError || event == Event_ServerError;
}

void CRGetUserInfos::sendNextRequest()
{
    int requestId = ZorbSocial().GetUserInfo(m_UserToRequestNodusIds, m_UserToRequestConfluoIds);
    // A refusal by the social module comes back as a negative id. It is turned into an error event
    // with an id of its own, so the refusal takes the same path as a server error: state 4, then
    // handleResponseFromRequestId, then 6.
    m_PendingUserInfoRequestId =
        requestId < 0 ? SendImmediateErrorEvent(Event_GetUserInfoError, kSocialModuleRefusedCode) : requestId;
    m_StateUserInfos = 4;
}

void CRGetUserInfos::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    // Cleared before the branches, so that every way out of this method leaves no request pending.
    m_PendingUserInfoRequestId = -1;
    if (event == Event_ServerError) {
        // The server's data is passed on as it came, and state 7 makes sendCompleteEvent send
        // Event_ServerError in place of the caller's own error event.
        m_CompletedResults = data;
        m_StateUserInfos = 7;
        return;
    }
    // A success event without a userInfo list counts as a failure too, so the caller gets its
    // error event and not an empty success.
    if (event != Event_GetUserInfoDone || !HasList(data, "userInfo")) {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_StateUserInfos = 6;
        return;
    }
    // The received users go into the cache and not into the results. sendCompleteEvent reads them
    // back from there, so this must come before the chain counts as done.
    ZorbSocial().updateBasicUserInfoWithSocialUsers(SocialUsersOf(data, "userInfo"));
    m_StateUserInfos = 5;
}

void CRGetUserInfos::sendCompleteEvent()
{
    // The caller's error event is the default and stands for state 6; states 5 and 7 replace it
    // below.
    int event = m_OriginalErrorEvent;
    if (m_StateUserInfos == 5) {
        m_CompletedResults = Value::MakeDictionary();
        // The cache is asked for all the original ids, which brings users known before and users
        // just fetched into one list.
        m_CompletedResults.Set("userInfo", SocialUsersValue(ZorbSocial().getFullSocialUserWithNodusIds(
                                               &m_UserNodusIds, &m_UserConfluoIds)));
        m_CompletedResults.SetText("resultCode", "0");
        event = m_OriginalSuccessEvent;
    } else if (m_StateUserInfos == 7) {
        event = Event_ServerError;
    }
    // The event goes out under the id the caller holds, not under that of the request to the
    // server.
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    finishChainedRequest();
}

std::vector<int> CRGetUserInfos::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingUserInfoRequestId);
}

// App-user flags.

void CRIsAppUser::initWithConfluoIds(const std::vector<std::string>& confluoIds)
{
    m_ConfluoIds = confluoIds;
    m_ConfluoIdsToRequest.clear();
    // The lookup returns an optional, and only an empty one leads to a request. An id cached as
    // not being an app user is therefore not asked about again.
    for (const std::string& id : confluoIds)
        if (!ZorbSocial().getIsAppUserWithConfluoId(id))
            m_ConfluoIdsToRequest.push_back(id);
    // With every flag cached, or no ids given, the results are built here, because
    // handleResponseFromRequestId will not run to build them.
    if (m_ConfluoIdsToRequest.empty()) {
        buildSuccessResults();
        m_State = 3;
        return;
    }
    m_State = 1;
}

bool CRIsAppUser::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (m_State != 2 || requestId != m_PendingRequestId || requestId < 0)
        return false;
    // The core answers its request's server failure with 37 and nothing else.
    return event == Event_IsAppUserDone || event == Event_IsAppUserError || event == Event_ServerError;
}

void CRIsAppUser::sendNextRequest()
{
    m_PendingRequestId = IsAppUserPrivate(m_ConfluoIdsToRequest);
    m_State = 2;
}

void CRIsAppUser::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    if (event == Event_ServerError) {
        m_CompletedResults = data;
        m_State = 5;
        return;
    }
    // An empty uids list passes this check and is a valid answer: none of the ids asked about is
    // an app user. Only a missing list, or a value that is no list, fails.
    if (event != Event_IsAppUserDone || !HasList(data, "uids")) {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 4;
        return;
    }
    std::set<std::string> appUsers;
    // The ids are brought to decimal text so that they compare equal to the strings in
    // m_ConfluoIds. An element that yields no text is skipped.
    for (const Value* id : CappedList(data, "uids")) {
        std::string text = DecimalIdOf(id);
        if (!text.empty())
            appUsers.insert(text);
    }
    std::vector<std::string> yes;
    std::vector<std::string> no;
    // This runs over all the ids, also those not sent, so an id the server does not name may still
    // be a known app user. With 10 cached as true, 30 and 31 asked about and none named, yes is 10
    // and no is 30, 31. Without the cache lookup, 10 would be stored as false.
    for (const std::string& id : m_ConfluoIds) {
        if (appUsers.count(id) || ZorbSocial().getIsAppUserWithConfluoId(id).value_or(false))
            yes.push_back(id);
        else
            no.push_back(id);
    }
    // The cache is updated first, because buildSuccessResults takes its records from the same
    // social object.
    ZorbSocial().updateIsAppUserCacheWithAppUserConfluoIds(yes, no);
    buildSuccessResults();
    m_State = 3;
}

void CRIsAppUser::buildSuccessResults()
{
    m_CompletedResults = Value::MakeDictionary();
    m_CompletedResults.Set("userInfo",
                           SocialUsersValue(ZorbSocial().getFullSocialUserWithNodusIds(nullptr, &m_ConfluoIds)));
    m_CompletedResults.SetText("resultCode", "0");
}

void CRIsAppUser::sendCompleteEvent()
{
    int event = m_State == 3 ? m_OriginalSuccessEvent : m_State == 5 ? Event_ServerError : m_OriginalErrorEvent;
    MTX_Events_Send_By_CRManager(event, m_OriginalRequestId, m_CompletedResults, false);
    finishChainedRequest();
}

std::vector<int> CRIsAppUser::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// The users of the friends' scores list.

void CRPostUserListStatsGetUserInfo::initWithNodusIds(const std::vector<std::string>& nodusIds,
                                                      const std::vector<std::string>& confluoIds)
{
    // The ids are not compared with the cache here; the GetUserInfo request sent next leaves out
    // what is already cached.
    m_NodusIds = nodusIds;
    m_ConfluoIds = confluoIds;
    m_State = 1;
}

bool CRPostUserListStatsGetUserInfo::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (m_State != 2 || requestId != m_PendingRequestId || requestId < 0)
        return false;
    // The user infos end with 37 on a server failure as well.
    return event == Event_GetUserInfoDone || event == Event_GetUserInfoError || event == Event_ServerError;
}

void CRPostUserListStatsGetUserInfo::sendNextRequest()
{
    // This is the free function and not the social module's method of that name. It runs the user
    // info request as a whole, so this chain waits for that request's final event.
    m_PendingRequestId = GetUserInfo(m_NodusIds, m_ConfluoIds);
    m_State = 2;
}

void CRPostUserListStatsGetUserInfo::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    m_CompleteResults = data;
    // A server failure is not told apart here: 37 ends in state 4 like any other error and is
    // reported with the original error event.
    m_State = event == Event_GetUserInfoDone ? 3 : 4;
}

void CRPostUserListStatsGetUserInfo::sendCompleteEvent()
{
    if (m_State == 3) {
        // The scores request completes through the social info object.
        if (ISocialInfo* socialInfo = GetSocialInfo()) {
            // The id must be set before the users are handed over, so that the social info object
            // already stands on the scores request when it receives them. This chain sends no
            // event of its own on success.
            socialInfo->setRequestId(m_OriginalRequestId);
            socialInfo->didReceiveUserInfo(SocialUsersOf(m_CompleteResults, "userInfo"), "kotan");
        }
    } else {
        MTX_Events_Send_By_CRManager(m_OriginalErrorEvent, m_OriginalRequestId, m_CompleteResults, false);
    }
    finishChainedRequest();
}

std::vector<int> CRPostUserListStatsGetUserInfo::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// The social info object's friend list.

void CRSocialInfoGetFriendInfo::initWithNodusIds(const std::vector<std::string>& /*nodusIds*/,
                                                 const std::vector<std::string>& /*confluoIds*/)
{
    m_State = 1;
}

bool CRSocialInfoGetFriendInfo::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (m_State != 2 || requestId != m_PendingRequestId || requestId < 0)
        return false;
    // The friend list ends with 37 on a server failure as well.
    return event == Event_GetFriendListDone || event == Event_GetFriendListError || event == Event_ServerError;
}

void CRSocialInfoGetFriendInfo::sendNextRequest()
{
    m_PendingRequestId = GetFriendList(false);
    m_State = 2;
}

void CRSocialInfoGetFriendInfo::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    m_CompleteResults = data;
    // Unlike the step for the scores users, this one keeps a server failure apart as 5, so that
    // the waiting requests hear 37 and not the error event.
    m_State = event == Event_GetFriendListDone ? 3 : event == Event_ServerError ? 5 : 4;
}

void CRSocialInfoGetFriendInfo::sendCompleteEvent()
{
    ISocialInfo* socialInfo = GetSocialInfo();
    // On success the users and the request id go to the social info object, and the queue of
    // waiting requests is left as it is.
    if (m_State == 3) {
        if (socialInfo)
            socialInfo->didReceiveFriendsList(SocialUsersOf(m_CompleteResults, "friendsList"), "kotan",
                                              m_OriginalRequestId);
    } else if (socialInfo) {
        // Every scores request waiting for the friends hears the failure.
        const int event = m_State == 5 ? Event_ServerError : m_OriginalErrorEvent;
        // The failure goes to the queued ids only. m_OriginalRequestId gets no event unless it is
        // in the queue itself.
        for (int waiting : socialInfo->getRequestIdsFromFriendsLeaderboardQueue())
            MTX_Events_Send_By_CRManager(event, waiting, m_CompleteResults, false);
        // The queue is emptied after the loop, since its ids now have their answer and must not be
        // answered again by a later failure.
        socialInfo->clearFriendsLeaderboardQueue();
    }
    finishChainedRequest();
}

std::vector<int> CRSocialInfoGetFriendInfo::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// A friend's achievements.

void CRGetFriendAchievements::initWithConfluoId(const std::string& confluoId)
{
    m_ConfluoId = confluoId;
    // This comes before the cache lookup, so without a login even a friend whose back-end id is
    // known ends in 6 with nothing sent.
    if (!IsSocialAuthenticated()) {
        m_CompletedResults =
            CreateStandardErrorDictionary({}, {}, "-1001", "User not authenticated with social server");
        m_State = 6;
        return;
    }
    // A known back-end id skips states 1 and 2, and the achievements become the first request.
    if (std::optional<std::string> ruckusId = ZorbSocial().getConfluoIdRuckusIdMapping(confluoId)) {
        m_RuckusId = *ruckusId;
        m_State = 3;
        return;
    }
    m_State = 1;
}

bool CRGetFriendAchievements::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // Both requests share one pending id field, so the state decides which events belong to the
    // one under way.
    if (m_State == 2)
        return event == Event_GetRuckusIdsDone || event == Event_GetRuckusIdsError;
    // The achievements are core requests: the core answers one it cannot
    // deliver with 37 or 57.
    if (m_State == 4)
        return event == Event_GetAchievementsDone || event == Event_GetAchievementsError ||
               IsServerLevelFailure(event, true);
    return false;
}

void CRGetFriendAchievements::sendNextRequest()
{
    // Called up to twice: 1 leads to the id lookup and 3 to the achievements. Each branch moves
    // the state on, so the same request is not sent again.
    if (m_State == 1) {
        m_PendingRequestId = GetRuckusIds({m_ConfluoId});
        m_State = 2;
    } else if (m_State == 3) {
        m_PendingRequestId = GetFriendAchievementsByRuckusId(m_RuckusId);
        m_State = 4;
    }
}

void CRGetFriendAchievements::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    if (m_State == 2) {
        if (event != Event_GetRuckusIdsDone) {
            m_CompletedResults = data;
            m_State = 6;
            return;
        }
        // The id is read from the social object's mapping and not from `data`, so the mapping must
        // be filled by the time the done event arrives. A successful answer may still hold no id
        // for this friend, which ends in the -1006 error below.
        if (std::optional<std::string> ruckusId = ZorbSocial().getConfluoIdRuckusIdMapping(m_ConfluoId)) {
            m_RuckusId = *ruckusId;
            m_State = 3;
            return;
        }
        m_CompletedResults = CreateStandardErrorDictionary({}, {}, "-1006", "No Ruckus ID for this Confluo ID");
        m_State = 6;
        return;
    }
    // This is the answer to the achievements request. A 37 or 57 ends in 6 as well, so the caller
    // hears its own error event and never a server-level one.
    m_CompletedResults = data;
    m_State = event == Event_GetAchievementsDone ? 5 : 6;
}

void CRGetFriendAchievements::sendCompleteEvent()
{
    MTX_Events_Send_By_CRManager(m_State == 5 ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_OriginalRequestId,
                                 m_CompletedResults, false);
    finishChainedRequest();
}

std::vector<int> CRGetFriendAchievements::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

} // namespace zorb

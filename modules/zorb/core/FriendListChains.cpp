// The friend list chains.
#include "zorb/core/FriendListChains.h"

#include "zorb/core/AvatarChains.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <utility>

namespace zorb {

namespace {

// The done and error events of each sub-request, by index.
constexpr std::array<std::pair<int, int>, CRGetFriendList::SubRequestCount> kSubRequestEvents = {{
    {Event_GetFriendIdListDone, Event_GetFriendIdListError},
    {Event_GetFriendListWithVeloraInfoDone, Event_GetFriendListWithVeloraInfoError},
    {Event_GetConfluoIdsWithNodusIdsDone, Event_GetConfluoIdsWithNodusIdsError},
    {171, 170},
    {105, 106},
    {Event_GetAvatarsByUserIdsDone, Event_GetAvatarsByUserIdsError},
    {107, 108},
}};

// The ids of a list in an answer, those of an id's form only.
std::vector<std::string> IdsOf(const Value& data, std::string_view key)
{
    // Elements that DecimalIdOf turns into an empty text are dropped, so the result can be shorter
    // than the list. With an empty key, as in handleResponseFromRequestId, data is itself the
    // list.
    std::vector<std::string> ids;
    for (const Value* element : CappedList(data, key)) {
        std::string id = DecimalIdOf(element);
        if (!id.empty())
            ids.push_back(id);
    }
    return ids;
}

std::vector<SocialUser> CachedFriends(const std::vector<std::string>& nodusIds)
{
    return ZorbSocial().getFullSocialUserWithNodusIds(&nodusIds, nullptr);
}

// An empty list has no missing name, so a user without friends can be answered from the cache. A
// friend for whom the cache returned no user is not noticed here.
bool SomeNameMissing(const std::vector<SocialUser>& users)
{
    return std::any_of(users.begin(), users.end(), [](const SocialUser& user) { return !user.isUsernameFetched; });
}

} // namespace

// Friend ids and user names.

CRGetFriendListWithVeloraInfo::CRGetFriendListWithVeloraInfo()
{
    // The constructor already settles whether a request is needed. State 1 makes the chain ready
    // to send. State 3 makes it complete at once, with results built from the cache and nothing
    // sent.
    IZorbSocial& social = ZorbSocial();
    if (social.isFriendListStale()) {
        m_State = 1;
        return;
    }
    std::vector<std::string> ids = social.getFriendIdList().value_or(std::vector<std::string>());
    if (SomeNameMissing(CachedFriends(ids))) {
        m_State = 1;
        return;
    }
    buildSuccessResults();
    m_State = 3;
}

// Negative ids are refused first, because m_PendingRequestId is -1 while nothing is awaited and
// would otherwise match an id of -1. A server-level failure is accepted in whatever state the
// chain is, its own two events only in state 2.
bool CRGetFriendListWithVeloraInfo::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    return IsServerLevelFailure(event, true) || (m_State == 2 && (event == Event_GetFriendListWithVeloraInfoDone ||
                                                      event == Event_GetFriendListWithVeloraInfoError));
}

void CRGetFriendListWithVeloraInfo::sendNextRequest()
{
    // Leaving state 1 is what keeps isWaitingToSendNextRequest from asking for the same request
    // again.
    m_PendingRequestId = GetFriendListWithVeloraInfoPrivate();
    m_State = 2;
}

void CRGetFriendListWithVeloraInfo::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    if (m_State != 2)
        return;
    // A server-level failure takes this path as well as the chain's own error event. The answer is
    // kept unformatted as the result, so an errorCode of "-21003" reaches the caller as it came.
    if (event != Event_GetFriendListWithVeloraInfoDone) {
        m_CompletedResults = data;
        m_State = 5;
        return;
    }
    // Both lists must be present: "users" gives the ids to look up in the cache, "userInfos" the
    // names to compare. A done event without them counts as a failure.
    if (!HasList(data, "users") || !HasList(data, "userInfos")) {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 5;
        return;
    }
    IZorbSocial& social = ZorbSocial();
    // The cached users are keyed by id, so that each name record can be compared with what is
    // stored and only differences are written back.
    std::map<std::string, SocialUser> cached;
    for (SocialUser& user : social.getBasicUserInfoWithNodusIds(IdsOf(data, "users")))
        cached.emplace(user.nodusId, std::move(user));
    std::vector<SocialUser> changed;
    for (const Value* record : CappedList(data, "userInfos")) {
        std::string nodusId = DecimalIdOf(record->Find("nodusId"));
        if (nodusId.empty())
            continue;
        const std::string& username = record->TextOf("username");
        auto known = cached.find(nodusId);
        // A friend new to the cache gets a user with just id and name. The fetched flag is set so
        // that SomeNameMissing does not ask for the name again.
        if (known == cached.end()) {
            SocialUser user;
            user.nodusId = nodusId;
            user.username = username;
            user.isUsernameFetched = true;
            changed.push_back(user);
        } else if (known->second.username != username) {
            // The cached user is altered and not replaced by a new one, so its other fields go
            // back with the update unchanged.
            known->second.username = username;
            known->second.isUsernameFetched = true;
            changed.push_back(known->second);
        }
    }
    // The update has to come before buildSuccessResults, which reads the users back from the cache
    // and would otherwise report the old names.
    if (!changed.empty())
        social.updateBasicUserInfoWithSocialUsers(changed);
    buildSuccessResults();
    m_State = 3;
}

void CRGetFriendListWithVeloraInfo::buildSuccessResults()
{
    // The ids come from the social module's list and not from the answer, so the result is current
    // only if the module has stored the answer's ids by now. Without a list the result is an empty
    // one.
    std::vector<std::string> ids = ZorbSocial().getFriendIdList().value_or(std::vector<std::string>());
    m_CompletedResults = Value::MakeDictionary();
    // This chain's callers read "friendList"; the full chain's read "friendsList".
    m_CompletedResults.Set("friendList", SocialUsersValue(CachedFriends(ids)));
    Value nodusIds = Value::MakeArray();
    for (const std::string& id : ids)
        nodusIds.Append(Value::MakeText(id));
    // CRGetFriendList takes its friend ids from this key when the light chain serves as its
    // sub-request. The list holds the ids themselves, whether or not the cache has a user for
    // them.
    m_CompletedResults.Set("nodusIds", std::move(nodusIds));
    m_CompletedResults.SetText("resultCode", "0");
}

void CRGetFriendListWithVeloraInfo::sendCompleteEvent()
{
    // Failures go out as Event_ServerError and not as the request's own error event. A full chain
    // waiting for this one therefore sees a server-level failure and ends in state 6.
    MTX_Events_Send_By_CRManager(m_State == 3 ? m_OriginalSuccessEvent : Event_ServerError, m_OriginalRequestId,
                                 m_CompletedResults, false);
    finishChainedRequest();
}

std::vector<int> CRGetFriendListWithVeloraInfo::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// The full friend list.

void CRGetFriendList::initWithForceRefresh(bool forceRefresh, const SocialUserInfoRequest& requestInfo)
{
    // Everything from an earlier run is cleared first. Leftover ids would make the later lookups
    // ready before the friend ids are known.
    m_SubRequestInstance = {};
    m_NeedToCallSubRequest = {};
    m_FriendNodusIds.reset();
    m_FriendConfluoIds.reset();
    m_State = 0;

    // Last login and persona need the user infos, and this choice decides the route. With them,
    // FriendIdList supplies the ids. Without them, FriendListWithVeloraInfo does, and ConfluoIds
    // is added if device-user ids are needed, since UserInfos would have supplied those. For
    // example, personaId alone needs FriendIdList and UserInfos, while ruckusUserId alone needs
    // FriendListWithVeloraInfo, ConfluoIds and RuckusIds.
    bool& userInfos = m_NeedToCallSubRequest[UserInfos];
    userInfos = requestInfo.lastLogin || requestInfo.personaId;
    m_NeedToCallSubRequest[RuckusIds] = requestInfo.ruckusUserId;
    m_NeedToCallSubRequest[Avatars] = requestInfo.avatar;
    m_NeedToCallSubRequest[AppUserFlags] = requestInfo.is_app_user;
    m_NeedToCallSubRequest[FriendIdList] = userInfos;
    m_NeedToCallSubRequest[FriendListWithVeloraInfo] = !userInfos;
    m_NeedToCallSubRequest[ConfluoIds] = !userInfos && (requestInfo.ruckusUserId || requestInfo.is_app_user);

    IZorbSocial& social = ZorbSocial();
    // m_FriendNodusIds is still unset here, so nextGetFriendRequest makes just the id lookup ready
    // and the dependent ones stay idle until it answers.
    if (forceRefresh || social.isFriendListStale()) {
        nextGetFriendRequest();
        return;
    }
    std::vector<std::string> cachedIds = social.getFriendIdList().value_or(std::vector<std::string>());
    // Cached ids stand in for the id lookup, which is marked done without having been sent.
    // Missing names don't matter on this route, as the user infos are fetched anyway.
    if (userInfos) {
        m_FriendNodusIds = cachedIds;
        subRequestSuccess(FriendIdList);
        nextGetFriendRequest();
        return;
    }
    std::vector<SocialUser> cached = CachedFriends(cachedIds);
    if (cached.size() == cachedIds.size() && SomeNameMissing(cached)) {
        nextGetFriendRequest();
        return;
    }
    m_FriendNodusIds = cachedIds;
    subRequestSuccess(FriendListWithVeloraInfo);
    nextGetFriendRequest();
}

bool CRGetFriendList::isAllSubRequestsComplete() const
{
    // A lookup that is needed but still idle counts as incomplete, so the chain cannot end while
    // one waits for its ids. Lookups that are not needed are passed over whatever their state.
    for (int i = 0; i < SubRequestCount; ++i)
        if (m_NeedToCallSubRequest[i] && m_SubRequestInstance[i].m_State != 4)
            return false;
    return true;
}

// Called at the start and after each sub-request that succeeds or is replaced, this moves idle
// lookups on as soon as the ids they depend on are known. It sends nothing itself; sendNextRequest
// does.
void CRGetFriendList::nextGetFriendRequest()
{
    if (isAllSubRequestsComplete()) {
        m_State = 4;
        return;
    }
    // Moves a needed, idle lookup to the given state and tells whether it did. One that is already
    // ready, awaited or done is left alone, so calling nextGetFriendRequest repeatedly sends
    // nothing twice.
    auto take = [this](int index, int state) {
        if (m_NeedToCallSubRequest[index] && m_SubRequestInstance[index].m_State == 0) {
            m_SubRequestInstance[index].m_State = state;
            return true;
        }
        return false;
    };
    if (!take(FriendIdList, 1))
        take(FriendListWithVeloraInfo, 1);
    if (m_FriendNodusIds) {
        // With no friends there is nothing to ask, so the dependent lookups go straight from idle
        // to done (4) instead of ready (1).
        int v = m_FriendNodusIds->empty() ? 4 : 1;
        take(Avatars, v);
        if (!take(UserInfos, v))
            take(ConfluoIds, v);
    }
    // RuckusIds and AppUserFlags work on device-user ids and wait for them. If the ids are known
    // but empty, or there are no friends at all, both are done without a request.
    if (m_FriendConfluoIds || (m_FriendNodusIds && m_FriendNodusIds->empty())) {
        int w = m_FriendConfluoIds && !m_FriendConfluoIds->empty() ? 1 : 4;
        take(RuckusIds, w);
        take(AppUserFlags, w);
    }
    if (m_State == 0) {
        for (int i = 0; i < SubRequestCount; ++i) {
            int state = m_SubRequestInstance[i].m_State;
            if (m_NeedToCallSubRequest[i] && (state == 1 || state == 2))
                m_State = 3;
        }
    }
    // The steps above may have finished the last lookups themselves. With an empty friend list,
    // all the remaining ones go to 4 in one call; without this second check the chain would wait
    // for an answer that never comes.
    if (isAllSubRequestsComplete())
        m_State = 4;
}

void CRGetFriendList::subRequestSuccess(int index)
{
    if (index < 0 || index >= SubRequestCount)
        return;
    // An idle lookup may also be passed in, as initWithForceRefresh does for cached ids. Clearing
    // the id keeps a finished lookup from being tied to a request.
    m_SubRequestInstance[index].m_State = 4;
    m_SubRequestInstance[index].m_RequestId = -1;
}

// errorState becomes the state of both the sub-request and the chain: 5 for a failed answer, 6 for
// a server-level failure. Either one makes isComplete true, so the other lookups' answers are
// ignored and these results stand.
void CRGetFriendList::subRequestErrorWithId(int requestId, const Value& data, int errorState)
{
    for (SubRequestInstance& instance : m_SubRequestInstance)
        if (instance.m_State == 2 && instance.m_RequestId == requestId)
            instance.m_State = errorState;
    m_CompletedResults = AutoFormatKotanErrorResults(data);
    m_State = errorState;
}

bool CRGetFriendList::isWaitingToSendNextRequest() const
{
    // After a failure some lookups may still be in state 1; they must not be sent any more.
    if (isComplete())
        return false;
    for (int i = 0; i < SubRequestCount; ++i)
        if (m_NeedToCallSubRequest[i] && m_SubRequestInstance[i].m_State == 1)
            return true;
    return false;
}

int CRGetFriendList::Send(int index)
{
    // The references below may point to this list, so it has to live until the call returns. It
    // serves lookups that run before the ids are known, such as FriendIdList, which ignores them.
    const std::vector<std::string> noIds;
    const std::vector<std::string>& nodusIds = m_FriendNodusIds ? *m_FriendNodusIds : noIds;
    const std::vector<std::string>& confluoIds = m_FriendConfluoIds ? *m_FriendConfluoIds : noIds;
    switch (index) {
    case FriendIdList: {
        int requestId = ZorbSocial().MTXKOTAN_GetFriendIdListPrivate();
        // A refusal answers as the module's own refusal does.
        return requestId < 0 ? SendImmediateErrorEvent(Event_GetFriendIdListError, kSocialModuleRefusedCode)
                             : requestId;
    }
    case FriendListWithVeloraInfo:
        // This starts the light chain, which consults the cache itself. A forced refresh with a
        // fresh, fully named cache can therefore finish without a call to the module.
        return GetFriendListWithVeloraInfo();
    case ConfluoIds:
        return GetConfluoIdsWithNodusIds(nodusIds);
    case UserInfos:
        return GetUserInfo(nodusIds, {});
    case RuckusIds:
        return GetRuckusIds(confluoIds);
    case Avatars:
        return GetAvatarsByUserIds(nodusIds);
    default:
        return IsAppUser(confluoIds);
    }
}

void CRGetFriendList::sendNextRequest()
{
    // All ready lookups go out in one pass. With cached ids and avatar and ruckusUserId asked for,
    // Avatars and ConfluoIds are awaited side by side.
    for (int i = 0; i < SubRequestCount; ++i) {
        SubRequestInstance& instance = m_SubRequestInstance[i];
        if (!m_NeedToCallSubRequest[i] || instance.m_State != 1)
            continue;
        instance.m_RequestId = Send(i);
        instance.m_State = 2;
    }
}

std::vector<int> CRGetFriendList::getSubRequestIds() const
{
    std::vector<int> ids;
    for (const SubRequestInstance& instance : m_SubRequestInstance)
        if (instance.m_State == 2 && instance.m_RequestId >= 0)
            ids.push_back(instance.m_RequestId);
    return ids;
}

int CRGetFriendList::SubRequestAwaiting(int requestId) const
{
    // A negative id marks a lookup without a request, so it must not match one.
    if (requestId < 0)
        return -1;
    for (int i = 0; i < SubRequestCount; ++i)
        if (m_SubRequestInstance[i].m_State == 2 && m_SubRequestInstance[i].m_RequestId == requestId)
            return i;
    return -1;
}

bool CRGetFriendList::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (isComplete())
        return false;
    int index = SubRequestAwaiting(requestId);
    if (index < 0)
        return false;
    // The event must belong to the very lookup that holds the id; another lookup's done event
    // under this id is refused.
    return IsServerLevelFailure(event, true) || event == kSubRequestEvents[index].first ||
           event == kSubRequestEvents[index].second;
}

void CRGetFriendList::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    if (isComplete())
        return;
    int index = SubRequestAwaiting(requestId);
    if (index < 0)
        return;
    if (IsServerLevelFailure(event, true)) {
        // Only this lookup has a substitute. Dropping its need keeps state 6 from blocking
        // completion, and UserInfos becomes ready at once because the friend ids are already
        // known.
        if (index == ConfluoIds) {
            // The user infos carry the device-user ids too.
            m_NeedToCallSubRequest[ConfluoIds] = false;
            m_SubRequestInstance[ConfluoIds] = {-1, 6};
            m_NeedToCallSubRequest[UserInfos] = true;
            nextGetFriendRequest();
        } else {
            subRequestErrorWithId(requestId, Value(), 6);
        }
        return;
    }
    if (event != kSubRequestEvents[index].first) {
        subRequestErrorWithId(requestId, data, 5);
        return;
    }
    switch (index) {
    case FriendIdList:
    case FriendListWithVeloraInfo: {
        // The id lookup answers with the list itself, the light chain with a dictionary that holds
        // it under "nodusIds".
        const Value* list = index == FriendIdList ? &data : data.Find("nodusIds");
        if (!list || !list->IsArray()) {
            subRequestErrorWithId(requestId, data, 5);
            return;
        }
        m_FriendNodusIds = IdsOf(*list, {});
        IZorbSocial& social = ZorbSocial();
        // The invites are cleared when a friend-id lookup answers, not when initWithForceRefresh
        // takes the ids from the cache.
        social.clearSentInvites();
        social.clearReceivedInvites();
        break;
    }
    case ConfluoIds:
        if (!HasList(data, "confluoIds")) {
            subRequestErrorWithId(requestId, data, 5);
            return;
        }
        m_FriendConfluoIds = IdsOf(data, "confluoIds");
        break;
    case UserInfos: {
        std::vector<std::string> confluoIds;
        // The device-user ids are read from the cache, not from data, so the module must have
        // stored the user infos by now. Dereferencing the friend ids is allowed because UserInfos
        // becomes ready only once they are set. Friends without a device-user id are left out.
        for (const SocialUser& user : ZorbSocial().getBasicUserInfoWithNodusIds(*m_FriendNodusIds))
            if (!user.vnmobileUserId.empty())
                confluoIds.push_back(user.vnmobileUserId);
        m_FriendConfluoIds = confluoIds;
        break;
    }
    default:
        break;
    }
    // The lookup must be marked done before the next step is chosen; otherwise the last answer
    // would still count as outstanding and the chain would not complete.
    subRequestSuccess(index);
    nextGetFriendRequest();
}

void CRGetFriendList::sendCompleteEvent()
{
    if (m_State == 4) {
        // The users are read only now, so that they include what the lookups put into the cache.
        // The stable sort keeps the cache's order for friends whose display names compare equal.
        std::vector<SocialUser> friends = CachedFriends(m_FriendNodusIds.value_or(std::vector<std::string>()));
        std::stable_sort(friends.begin(), friends.end(), [](const SocialUser& a, const SocialUser& b) {
            return a.compareDisplayname(b) < 0;
        });
        m_CompletedResults = Value::MakeDictionary();
        m_CompletedResults.Set("friendsList", SocialUsersValue(friends));
        m_CompletedResults.SetText("resultCode", "0");
        MTX_Events_Send_By_CRManager(m_OriginalSuccessEvent, m_OriginalRequestId, m_CompletedResults, false);
    } else if (m_State == 6) {
        MTX_Events_Send_By_CRManager(Event_ServerError, m_OriginalRequestId, m_CompletedResults, false);
    } else {
        MTX_Events_Send_By_CRManager(m_OriginalErrorEvent, m_OriginalRequestId, m_CompletedResults, false);
    }
    finishChainedRequest();
}

} // namespace zorb

/*
 * Turns the identity module's events into the events and payloads the rest of the program
 * receives. MTXKOTAN_HandleEvent works on a copy of each answer and, depending on the event
 * number, sends it on, drops it, hands it to a chained request or parks it. Answers that need
 * friend flags are parked in FriendListDependentRequestMgr while the friend list is stale. Events
 * 281 and 304 store the new ids and replay what is parked as successes; 280 and 305 clear the ids
 * and replay it as errors. Replaying needs a handler to be set beforehand, or the parked answers
 * are lost.
 */
#include "zorb/social/KotanEvents.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/ContactMatchingChains.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/InvitationChains.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/social/IdentityAnswerRecords.h"

#include <ctime>
#include <memory>

namespace zorb {

namespace {

// Null before the first use and again after destroyInstance. The next getInstance then creates an
// empty manager, so parked answers and the handler do not outlive a destroy.
FriendListDependentRequestMgr* g_FriendListDependentRequestMgr = nullptr;

// The friend count, once per log-in.
constexpr int kFriendCountTelemetry = 80040;
constexpr int kTelemetryCountKey = 8;

// An id as answers carry it (text or number); empty when it is neither.
std::string IdText(const Value* value)
{
    // Checks the kind first, so a missing value, a list or a dictionary gives an empty id and is
    // not converted to text.
    if (!value || !(value->IsText() || value->IsNumber()))
        return {};
    return CheckNullString(value);
}

// Ids arrive as text, so both an empty one and "0" have to be rejected as standing for no user.
bool IsNonZeroId(const std::string& id)
{
    return !id.empty() && TextLongLongValue(id) != 0;
}

// The list under `key` as social users, each with its friend flag from the
// cached friend list.
Value UsersFrom(const Value& result, const char* key)
{
    IZorbSocial& social = ZorbSocial();
    Value users = Value::MakeArray();
    for (const Value* entry : CappedList(result, key)) {
        const bool isFriend = social.isIdInFriendsList(IdText(entry->Find("nodusId")));
        users.Append(AnswerUserValue(SocialUser::initWithKotanDictionaryContents(*entry, isFriend, std::nullopt)));
    }
    // Starting from a copy keeps the answer's other fields, such as resultCode, which the event
    // handler still reads before sending. Only the list under the key is replaced.
    Value copy = result;
    copy.Set(key, std::move(users));
    return copy;
}

Value RegisteredUsersFrom(const Value& result)
{
    IZorbSocial& social = ZorbSocial();
    Value users = Value::MakeArray();
    for (const Value* entry : CappedList(result, "registeredUsersData")) {
        const std::string id = IdText(entry->Find("nodusId"));
        // An entry needs both a nonzero id and an e-mail address; others are dropped, so the new
        // list can be shorter than the one received.
        if (!IsNonZeroId(id) || CheckNullString(entry->Find("email")).empty())
            continue;
        SocialUser user = SocialUser::initWithKotanDictionaryContents(*entry, social.isIdInFriendsList(id), "email");
        // The order matters, because the display name falls back to the username just filled in.
        // An entry with neither but with a kotanUsername of "zeb" ends up with "zeb" for both.
        if (user.username.empty())
            user.username = entry->TextOf("kotanUsername");
        if (user.displayname.empty())
            user.displayname = user.username;
        users.Append(AnswerUserValue(user));
    }
    Value copy = result;
    copy.Set("registeredUsersData", std::move(users));
    return copy;
}

// Reads bulkEmailSearchResults but writes registeredUsersData, the key RegisteredUsersFrom also
// fills, so receivers find both kinds of lookup in one place. The original list stays in the copy.
Value EmailSearchUsersFrom(const Value& result)
{
    IZorbSocial& social = ZorbSocial();
    Value users = Value::MakeArray();
    for (const Value* entry : CappedList(result, "bulkEmailSearchResults")) {
        const std::string id = IdText(entry->Find("userId"));
        const std::string email = CheckNullString(entry->Find("emailAddress"));
        if (!IsNonZeroId(id) || email.empty())
            continue;
        SocialUser user;
        user.nodusId = id;
        user.email = email;
        user.displayname = entry->TextOf("displayName");
        user.is_friend = social.isIdInFriendsList(id) ? SocialFlagYes : SocialFlagNo;
        users.Append(AnswerUserValue(user));
    }
    Value copy = result;
    copy.Set("registeredUsersData", std::move(users));
    return copy;
}

// The user always gets a true friend flag, without a look at the cached list. If the answer has no
// user, userInfo is still set, from an empty dictionary.
Value WithUserInfo(const Value& result, const std::optional<std::string>& permittedField)
{
    Value copy = result;
    const Value* user = result.Find("user");
    copy.Set("userInfo", AnswerUserValue(SocialUser::initWithKotanDictionaryContents(
                             user ? *user : Value::MakeDictionary(), true, permittedField)));
    return copy;
}

// Parks the answer while the friend list is fetched again; false when the
// list is fresh (or nobody is logged in) and the answer goes on.
bool ParkedForStaleFriendList(int successEvent, int errorEvent, int requestId, const Value& result)
{
    FriendListDependentRequestMgr& manager = FriendListDependentRequestMgr::getInstance();
    IZorbSocial& social = ZorbSocial();
    // While errors are replayed the list is still stale, so without the first check an answer such
    // as 239 would be parked again, ask for the list again and go round for as long as the fetch
    // fails.
    if (manager.isReplayingAfterError() || !IsLoggedIn() || !social.isFriendListStale())
        return false;
    // The answer is parked before the list is asked for, so it is already waiting whenever the
    // reply comes. Its caller must return without sending it.
    manager.addDependentRequestWithEventId(successEvent, errorEvent, requestId, result);
    // One fetch serves all waiting answers: three that arrive while the list is stale are parked
    // three times but cause one request.
    if (manager.isFriendIdRequestInFlight())
        return true;
    // Without a token the request is refused by an event that never comes
    // back here, so it would never count as answered.
    const std::optional<std::string> token = social.MTXKOTAN_GetAuthTokenString();
    const int friendIdRequest = social.MTXKOTAN_GetFriendIdListPrivate();
    // The flag is set only for a request that can be answered. If it were set for a refused one,
    // later answers would be parked without anyone asking for the list again; left false, the next
    // stale answer tries once more.
    manager.setFriendIdRequestInFlight(friendIdRequest >= 0 && token && !token->empty());
    return true;
}

// The chain takes over the original request id and both closing events, so the event handler
// returns without sending anything itself. Ownership of the chain moves to the manager.
void StartInviteUserInfo(const std::vector<IdentityInvite>& invites, int requestId, int successEvent, int errorEvent)
{
    auto chain = std::make_unique<CRInviteGetUserInfo>();
    chain->initWithInvites(invites);
    chain->initOriginalRequestId(requestId, successEvent, errorEvent);
    chain->removeRequestIdOnFinish(false);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
}

void FriendListFailed()
{
    // The cached ids go first, so the answers replayed as errors do not get friend flags from the
    // old list.
    ZorbSocial().clearCachedAllFriendsIds();
    FriendListDependentRequestMgr::getInstance().friendListUpdateError();
}

} // namespace

void MTXKOTAN_HandleEvent(int event, int requestId, const Value& given, bool delayed)
{
    IZorbSocial& social = ZorbSocial();
    // Before the start every event is dropped, and nothing is parked for later.
    if (!social.MTXKOTAN_IsStarted())
        return;
    Value result = given;
    switch (event) {
    case 111:
        event = 37;
        break;
    // Event 114 can carry a failure in its resultCode; any nonzero code turns it into 115 before
    // it is sent.
    case 114:
        if (IntOf(result.Find("resultCode")) != 0)
            event = 115;
        break;
    case 169:
    case 296:
        result = WithUserInfo(result, "email");
        social.setLoginTime();
        break;
    // Parked as the pair 171 and 170: request 12 comes back as 171 once the list has arrived, or
    // as 170 if the fetch failed. Event 170 does not park, so it goes straight on.
    case 171:
        if (ParkedForStaleFriendList(171, 170, requestId, result))
            return;
        result = UsersFrom(result, "userInfo");
        break;
    case 170:
    case 201:
        result = UsersFrom(result, "userInfo");
        break;
    case 174:
    case 175: {
        std::vector<IdentityInvite> invites;
        for (const Value* entry : CappedList(result, "invitations")) {
            IdentitySentInvite invite;
            invite.user.nodusId = IdText(entry);
            invites.push_back(invite);
        }
        // Both closing events are 174 here, so a failure of the user lookup is not given 175,
        // unlike event 176 below, which passes 177 as its error event.
        if (event == 174) {
            StartInviteUserInfo(invites, requestId, 174, 174);
            return;
        }
        break;
    }
    case 176:
    case 177: {
        std::vector<IdentityInvite> invites;
        std::vector<std::string> ids;
        for (const Value* entry : CappedList(result, "invitations")) {
            IdentityReceivedInvite invite;
            invite.user.nodusId = IdText(entry->Find("userId"));
            ids.push_back(invite.user.nodusId);
            invites.push_back(invite);
        }
        if (!ids.empty())
            social.updateInvites(ids);
        if (event == 176) {
            StartInviteUserInfo(invites, requestId, 176, 177);
            return;
        }
        break;
    }
    case 192:
    case 193:
        if (ParkedForStaleFriendList(193, 192, requestId, result))
            return;
        // Only a list with entries is rebuilt; a missing or empty one goes on as it came.
        if (HasList(result, "registeredUsersData") && result.Find("registeredUsersData")->Size() > 0)
            result = RegisteredUsersFrom(result);
        break;
    case 200:
        if (ParkedForStaleFriendList(200, 201, requestId, result))
            return;
        result = UsersFrom(result, "userInfo");
        break;
    case 208:
        social.removeCurrentInviter();
        social.clearCachedAllFriendsIds();
        break;
    case 209:
    case 211:
        social.cancelCurrentInviter();
        break;
    case 210:
        social.removeCurrentInviter();
        break;
    case 216:
        social.clearCachedAllFriendsIds();
        break;
    case 222:
    case 223: {
        std::vector<SocialUser> users;
        for (const Value* entry : CappedList(result, "bulkPersonas")) {
            const std::string id = IdText(entry->Find("userId"));
            if (!IsNonZeroId(id))
                continue;
            SocialUser user;
            user.facebookId = CheckNullString(entry->Find("facebookId"));
            user.nodusId = id;
            users.push_back(user);
        }
        // The chain is started even if every entry was dropped for its id, and for 223 as well as
        // 222. It holds the request id and both closing events, so nothing is sent from here.
        auto chain = std::make_unique<CRGetRegisteredUsersByFacebookId>();
        chain->initWithSocialUserArray(users);
        chain->initOriginalRequestId(requestId, 222, 223);
        ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
        return;
    }
    case 238:
    case 239:
        if (ParkedForStaleFriendList(238, 239, requestId, result))
            return;
        if (HasList(result, "bulkEmailSearchResults") && result.Find("bulkEmailSearchResults")->Size() > 0)
            result = EmailSearchUsersFrom(result);
        break;
    case 257:
        // A user is optional here. Without this check WithUserInfo would add a record made from an
        // empty dictionary.
        if (result.Find("user"))
            result = WithUserInfo(result, std::nullopt);
        break;
    case 278:
    case 279:
        return;
    case 280: {
        FriendListFailed();
        ChainedRequestManager& chains = ChainedRequestManager::getInstance();
        if (chains.isChainedRequestWaitingforResponseFromRequestId(requestId, 280))
            chains.handleResponseFromRequestId(requestId, 280, result);
        return;
    }
    // Here each entry is a dictionary with a userId, while in 304 the entry is the id itself. This
    // event also ends here: a waiting chain gets just the flat list of ids, after the cache has
    // been updated, and 304 is sent on.
    case 281: {
        std::vector<std::string> ids;
        Value idList = Value::MakeArray();
        for (const Value* entry : CappedList(result, "users")) {
            ids.push_back(CheckNullString(entry->Find("userId")));
            idList.Append(Value::MakeText(ids.back()));
        }
        UpdatedFriendListIds(ids);
        ChainedRequestManager& chains = ChainedRequestManager::getInstance();
        if (chains.isChainedRequestWaitingforResponseFromRequestId(requestId, 281))
            chains.handleResponseFromRequestId(requestId, 281, idList);
        return;
    }
    case 304: {
        std::vector<std::string> ids;
        for (const Value* entry : CappedList(result, "users"))
            ids.push_back(CheckNullString(entry));
        UpdatedFriendListIds(ids);
        break;
    }
    case 305:
        FriendListFailed();
        break;
    default:
        break;
    }

    // A failure may show in either field, so a nonzero value in one of them is enough to have the
    // answer reformatted.
    if (IntOf(result.Find("resultCode")) != 0 || TextIntValue(CheckNullString(result.Find("error"))) != 0)
        AutoFormatKotanErrorResults(&result);
    // Replayed answers are handled with delayed set to false, so they take the second way even if
    // they first came in as delayed.
    if (delayed)
        MTX_Events_Send_Delayed(event, requestId, result, false);
    else
        MTX_Events_Send_By_CRManager(event, requestId, result, false);
}

void UpdatedFriendListIds(const std::vector<std::string>& nodusIds)
{
    if (!HasFriendCountBeenLogged()) {
        LogVNServer(kFriendCountTelemetry, kTelemetryCountKey, std::to_string(nodusIds.size()), 0, "",
                    static_cast<double>(std::time(nullptr)));
        SetHasFriendCountBeenLogged(true);
    }
    // The ids must be stored before the replay, because replayed answers look up their friend
    // flags in this list and would be checked against the old one otherwise.
    ZorbSocial().setCachedAllFriendsIds(nodusIds);
    FriendListDependentRequestMgr::getInstance().friendListUpdated();
}

FriendListDependentRequestMgr& FriendListDependentRequestMgr::getInstance()
{
    if (!g_FriendListDependentRequestMgr)
        g_FriendListDependentRequestMgr = new FriendListDependentRequestMgr();
    return *g_FriendListDependentRequestMgr;
}

void FriendListDependentRequestMgr::destroyInstance()
{
    delete g_FriendListDependentRequestMgr;
    g_FriendListDependentRequestMgr = nullptr;
}

// Both event numbers are kept because the outcome is not known yet; Replay picks one of them when
// the list arrives or fails.
void FriendListDependentRequestMgr::addDependentRequestWithEventId(int successEventId, int errorEventId,
                                                                   int requestId, const Value& result)
{
    Value parked = Value::MakeDictionary();
    parked.SetNumber("successEventId", successEventId);
    parked.SetNumber("errorEventId", errorEventId);
    parked.SetNumber("requestId", requestId);
    parked.Set("resultDictionary", result);
    m_PendingRequests.Append(std::move(parked));
}

void FriendListDependentRequestMgr::friendListUpdated()
{
    Replay(true);
}

void FriendListDependentRequestMgr::friendListUpdateError()
{
    Replay(false);
}

void FriendListDependentRequestMgr::Replay(bool succeeded)
{
    // The answer came: the next parking asks again.
    m_FriendIdRequestInFlight = false;
    // The queue is emptied before any handler runs. A handler may park an answer again, and that
    // one then goes into the new array for the next fetch and does not change the list being
    // walked.
    Value pending = std::move(m_PendingRequests);
    m_PendingRequests = Value::MakeArray();
    // Without a handler the answers taken out above are discarded, not kept for a later one.
    if (!m_EventHandler)
        return;
    const EventHandler handler = m_EventHandler;
    // The old value is put back at the end, so a replay started from within a handler does not
    // change the state of the outer one.
    const bool wasReplayingAfterError = m_ReplayingAfterError;
    m_ReplayingAfterError = !succeeded;
    for (const Value& parked : pending.Elements()) {
        const Value* result = parked.Find("resultDictionary");
        handler(IntOf(parked.Find(succeeded ? "successEventId" : "errorEventId")), IntOf(parked.Find("requestId")),
                result ? *result : Value(), false);
    }
    m_ReplayingAfterError = wasReplayingAfterError;
}

} // namespace zorb

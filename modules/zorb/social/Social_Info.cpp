// The social state's reports, sessions and friend lists.
#include "zorb/social/Social_Info.h"

#include "zorb/core/AccountSocialChains.h"
#include "zorb/core/BackendLoginChains.h"
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/ContactMatchingChains.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/VNDPTargetedCrossPromotion.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/social/GoogleAgent.h"

#include <algorithm>
#include <cstdlib>

namespace zorb {

namespace {

// Turns the Facebook and Google agents' reports into events, and keeps the back-end's social
// session from login through key renewal to logout. Most reports store their result and then send
// an event under requestId or fbLoginRequestId, the shared fields that tie an answer to its call.
// A session opens in two steps: didLoginToSocialNetworkWithAppUserId sets the current user, and
// didReceiveGetUserIndirectWithRuckusUserID then adds the ids and fails without that user. Friend
// lists pass through friendsList and the core's states 56 and 59, and a leaderboard answer is
// joined with the users' details before it is sent.
constexpr int kFacebookErrorCode = -1003;
constexpr int kContactsErrorCode = -1008;

// Both friend list time stamps come from this clock, the queue that also runs the renewal timer.
// Compare them only with times from the same queue.
double SocialClockNow()
{
    return qf::MainThreadQueue::Get().Now();
}

// Flattens a user for event data. The nodusId comes from the nested socialUser, the other fields
// from the Facebook user itself.
Value FacebookUserValue(const FacebookUser& user)
{
    Value value = Value::MakeDictionary();
    value.SetText("facebookId", user.facebookId);
    value.SetText("nodusId", user.socialUser.nodusId);
    value.SetText("first_name", user.first_name);
    value.SetText("last_name", user.last_name);
    value.SetText("full_name", user.full_name);
    value.SetText("pic_square", user.pic_square);
    value.Set("gender", Value::MakeNumber(user.gender));
    return value;
}

// Ids arrive as text or as numbers, and this gives both one form. The cast keeps decimals out, so
// the number 1024 becomes "1024". A missing id or a value of another kind gives an empty string,
// so callers need no null test before calling.
std::string TextOfId(const Value* id)
{
    if (!id)
        return std::string();
    if (id->IsText())
        return id->AsText();
    if (id->IsNumber())
        return std::to_string(static_cast<long long>(id->AsNumber()));
    return std::string();
}

} // namespace

Social_Info::~Social_Info()
{
    // The timer's callback captures this object, so it must be cancelled before the object goes;
    // otherwise it could fire on freed memory.
    stopRenewTokenTimer();
    // The agent reports to this object: it goes first.
    mFacebookAgent.reset();
    googleAgent.reset();
}

ISocialInfo* Social_Info::initSocial(const std::string& appId)
{
    auto agent = std::make_unique<FacebookAgent>();
    // The raw pointer stays valid after the move below, because the move hands over ownership and
    // leaves the agent where it is.
    FacebookAgent* made = agent.get();
    // Set before the agent starts: a restored session reports at once.
    mFacebookAgent = std::move(agent);
    made->initWithAppId(appId, this);
    return this;
}

// The caller owns the new agent; googleAgent is not set here.
std::unique_ptr<IGoogleAgent> Social_Info::newGoogleAgent()
{
    return std::make_unique<GoogleAgent>();
}

// --- the Facebook agent's reports --------------------------------------------------

void Social_Info::userLoggedIn(const Value& myInfo, const std::string& accessToken)
{
    fbuid = TextOfId(myInfo.Find("id"));
    // Only whether the token and the id are present is passed to the log, not their text. Keep it
    // so when adding fields.
    PRINT_LOG(std::string("Facebook User Logged In :: Access Token:") + SecretPresence(!accessToken.empty()) +
              ", FB Id:" + SecretPresence(!fbuid.empty()));
    isConnected = true;
    FacebookUser user = FacebookUser::initWithFacebookDictionaryContents(myInfo);
    fbAccessToken = accessToken;
    user.facebookId = fbuid;
    mFacebookUser = user;
    // A user that already exists keeps its other fields and only gets the new Facebook id on the
    // next line; the Facebook data fills mUser only when there was none.
    if (!mUser)
        mUser = user.socialUser;
    mUser->facebookId = fbuid;
    const std::optional<std::string> previous = loadPrevFBUid();
    // Preferences are written only when the id differs from the saved one. A first login, or a
    // saved entry that cannot be read, gives nullopt and so writes too.
    if (!previous || *previous != fbuid)
        savePrevFBUid(fbuid);
    if (IsLoggedIn())
        ZorbSocial().MTXKOTAN_MapFacebookUser(fbuid);
    VNDPTargetedCrossPromotion::getComponent().updateTag(VNDPTargetedCrossPromotion::kSocialNetworkTag, "Y");
    Value data = Value::MakeDictionary();
    data.Set("userInfo", myInfo);
    data.Set("facebookUser", FacebookUserValue(user));
    MTX_Events_Send(Event_FBLoginDone, fbLoginRequestId, data);
}

void Social_Info::userLogInCancelled()
{
    // getToken sets renewToken, and it stays set until the user's ids arrive again. While it is
    // set, a cancelled login is not reported, since the renewal was started without a login
    // request.
    if (!renewToken)
        MTX_Events_Send(Event_LoginCancelled, fbLoginRequestId, Value());
}

void Social_Info::userLogInFailed()
{
    if (!renewToken)
        MTX_Events_Send(Event_FBLoginError, fbLoginRequestId, FacebookConnectionError(kFacebookErrorCode));
}

void Social_Info::userLoggedOut()
{
    MTX_Events_Send_Delayed(Event_FBLogoutDone, requestId, Value(), true);
    // Only the Facebook session is cleared. mUser and the id stored by savePrevFBUid stay, so the
    // next login can still be compared with the last one.
    fbFriendsArray.reset();
    fbuid.clear();
    fbAccessToken.clear();
    isConnected = false;
    mFacebookUser.reset();
}

void Social_Info::getFriendsFinished(const Value& friends)
{
    fbFriendsLastUpdatedTime = SocialClockNow();
    PRINT_LOG("Get FB Friends Finished: No Of Friends: " + std::to_string(friends.Elements().size()));
    std::vector<FacebookUser> users;
    for (const Value& entry : friends.Elements())
        users.push_back(FacebookUser::initWithFacebookDictionaryContents(entry));
    // With Velora started, the chain gets the original request id and both event names and gives
    // the answer itself. The return keeps a second answer from going out under that id. On this
    // path fbFriendsArray and isFbFriendListFresh keep their old values.
    if (IsVeloraStarted()) {
        auto chain = std::make_unique<CRGetFacebookFriends>();
        chain->initWithFacebookFriendsArray(users);
        chain->initOriginalRequestId(requestId, Event_GetFacebookFriendsDone, Event_GetFacebookFriendsError);
        ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
        return;
    }
    Value list = Value::MakeArray();
    for (const FacebookUser& user : users)
        list.Append(FacebookUserValue(user));
    // The move empties users, so it has to come after the loop that builds the event's list.
    fbFriendsArray = std::move(users);
    isFbFriendListFresh = true;
    Value data = Value::MakeDictionary();
    data.Set("friendsList", std::move(list));
    MTX_Events_Send(Event_GetFacebookFriendsDone, requestId, data);
}

void Social_Info::getFriendsFailed()
{
    MTX_Events_Send(Event_GetFacebookFriendsError, requestId, FacebookConnectionError(kFacebookErrorCode));
}

void Social_Info::postStreamFBFinished(bool success)
{
    MTX_Events_Send(success ? Event_PublishFeedDone : Event_PublishFeedError, requestId, Value());
}

void Social_Info::postStreamFBCancelled()
{
    MTX_Events_Send(Event_PublishFeedCancelled, requestId, Value());
}

void Social_Info::fbDialogCancelled()
{
    // The dialog reports and the expired token pass -1 instead of requestId, because they are not
    // answers to a stored request.
    MTX_Events_Send(Event_FBDialogCancelled, -1, Value());
}

void Social_Info::fbDialogFailed()
{
    MTX_Events_Send(Event_FBDialogFailedToLoad, -1, Value());
}

void Social_Info::dialogWillAppear()
{
    MTX_Events_Send(Event_FBDialogWillAppear, -1, Value());
}

void Social_Info::dialogWillDisappear()
{
    MTX_Events_Send(Event_FBDialogWillDisappear, -1, Value());
}

void Social_Info::fbTokenExpired()
{
    MTX_Events_Send(Event_FBAccessTokenExpired, -1, Value());
}

// --- contacts --------------------------------------------------------------------------

void Social_Info::contactsFetched(const std::vector<GoogleUser>& contacts)
{
    // Splits as getFriendsFinished does: the chain answers under the original request id, or the
    // plain list is sent from here, but not both.
    if (IsVeloraStarted()) {
        auto chain = std::make_unique<CRGetGoogleContacts>();
        chain->initWithGoogleContactsArray(contacts);
        chain->initOriginalRequestId(requestId, Event_GetGoogleContactsDone, Event_GetGoogleContactsError);
        ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
        return;
    }
    Value list = Value::MakeArray();
    for (const GoogleUser& contact : contacts)
        list.Append(GoogleUserValue(contact));
    Value data = Value::MakeDictionary();
    data.Set("contactsList", std::move(list));
    MTX_Events_Send(Event_GetGoogleContactsDone, requestId, data);
}

void Social_Info::contactsFetchedError()
{
    MTX_Events_Send_Delayed(Event_GetGoogleContactsError, requestId, FacebookConnectionError(kContactsErrorCode),
                            true);
}

// --- the last Facebook user ------------------------------------------------------------

std::optional<std::string> Social_Info::loadPrevFBUid() const
{
    PRINT_LOG("loadPrevFBUid");
    // A missing entry, an empty one, one that cannot be decoded and one that holds no text all
    // give nullopt. userLoggedIn treats that as a changed id and saves a fresh one over it.
    const std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kPrevFBUidKey, false);
    if (!bytes || bytes->empty())
        return std::nullopt;
    Value value;
    if (!UnarchiveValue(bytes->data(), bytes->size(), value) || !value.IsText()) {
        PRINT_LOG("Exception unarchiving 'prevfbuid'!");
        return std::nullopt;
    }
    return value.AsText();
}

void Social_Info::savePrevFBUid(const std::string& facebookId) const
{
    PRINT_LOG("savePrevFBUid");
    // The id is wrapped as a text value before archiving because loadPrevFBUid rejects a value of
    // another kind. Change the two together.
    SavePreferences(ArchiveValue(Value::MakeText(facebookId)), kPrevFBUidKey, false, false);
}

// --- the back-end's social session ------------------------------------------------------

void Social_Info::didLoginToSocialNetworkWithAppUserId(const std::string& appUserId, const std::string& accessToken,
                                                       const SocialUser& user)
{
    PRINT_LOG("Social received didLoginToSocialNetwork AppUserId:(" + appUserId + "), Access Token:(" +
              SecretPresence(!accessToken.empty()) + ") SocialUser:(" + user.ruckusApplicationUserId + ")");
    socialCurrentUser = user;
    // The id passed in wins over the one inside the user record.
    socialCurrentUser->ruckusApplicationUserId = appUserId;
    socialNetworkAuthToken = accessToken;
    applicationUserId = appUserId;
    m_RuckusAppUserId = appUserId;
    m_RuckusSocialAuthParams = accessToken;
}

bool Social_Info::didReceiveGetUserIndirectWithRuckusUserID(const std::string& ruckusUserId,
                                                            const std::string& vnmid)
{
    // Without the login step there is no user to add ids to, for instance when a logout came
    // before this answer. Nothing is changed then, and false tells the caller so.
    if (!socialCurrentUser)
        return false;
    socialCurrentUser->ruckusUserId = ruckusUserId;
    socialCurrentUser->vnmobileUserId = vnmid;
    m_RuckusUserId = ruckusUserId;
    m_RuckusVNMID = vnmid;
    ZorbSocial().updateConfluoIdRuckusIdMap(vnmid, ruckusUserId);
    // Ends a renewal: from here on, cancelled and failed Facebook logins are reported again.
    renewToken = false;
    isSocialNetworkConnected = true;
    // Read from the session key, not assumed, so the key must be set before this call for the flag
    // to become true.
    isRuckusAuthenticated = isRuckusSessionKeySet();
    return true;
}

void Social_Info::didLogoutFromSocialNetwork()
{
    // The test reads the current user and the session key, so it must come before both are
    // cleared. It only picks the log line: the clearing below runs either way, and a second logout
    // does no harm to the state.
    if (isSocialNetworkConnectedNow())
        PRINT_LOG("didLogoutFromSocialNetwork, was LOGGED IN. Logging out.");
    else
        PRINT_LOG("didLogoutFromSocialNetwork, NOT logged in to begin with.");
    socialCurrentUser.reset();
    setRuxSessionKey("");
    applicationUserId.clear();
    socialNetworkAuthToken.clear();
    m_RuckusSocialAuthParams.clear();
    // A timer left running would call getToken after the logout and start a renewal with an empty
    // user.
    stopRenewTokenTimer();
    achievementTypes = Value();
    clearRuckusSocialUserArrays();
    fbFriendsArray.reset();
    isSocialNetworkConnected = false;
    isRuckusAuthenticated = false;
}

bool Social_Info::isSocialNetworkConnectedNow() const
{
    // The flag alone is not enough: the user and the session key must be there too, since each can
    // be missing while the flag is set.
    return isSocialNetworkConnected && socialCurrentUser && isRuckusSessionKeySet();
}

double Social_Info::RenewDelayForLifetime(int seconds)
{
    // Renews a minute before the key runs out, but only if that leaves time: 3600 gives 3540 and
    // 61 gives 1, while 60 or less is used whole, so the delay never falls to zero or below for a
    // positive lifetime.
    return seconds > 60 ? double(seconds - 60) : double(seconds);
}

void Social_Info::resetRenewTokenTimer(int seconds)
{
    // Cancelling first keeps at most one timer alive; a second one would overwrite the handle and
    // leave the first beyond reach.
    stopRenewTokenTimer();
    m_RenewTokenSeconds = seconds;
    // A key without a lifetime would be renewed at every turn of the loop.
    if (seconds <= 0)
        return;
    renewTokenTimer = qf::MainThreadQueue::Get().AddTimer(RenewDelayForLifetime(seconds), false, [this] {
        // The timer has already fired, so its handle is dropped first; getToken calls
        // stopRenewTokenTimer, which would otherwise try to cancel it.
        renewTokenTimer.reset();
        getToken();
    });
}

void Social_Info::stopRenewTokenTimer()
{
    if (renewTokenTimer)
        qf::MainThreadQueue::Get().CancelTimer(*renewTokenTimer);
    // The handle is cleared even if none was running, so stopping twice is harmless.
    renewTokenTimer.reset();
}

bool Social_Info::isRenewTokenTimerRunning() const
{
    // Having a handle is not proof of a running timer, so the queue is asked as well.
    return renewTokenTimer && qf::MainThreadQueue::Get().IsTimerValid(*renewTokenTimer);
}

void Social_Info::getToken()
{
    stopRenewTokenTimer();
    renewToken = true;
    // With no current user the chain is started with the ids of a default SocialUser.
    const SocialUser user = socialCurrentUser.value_or(SocialUser());
    auto chain = std::make_unique<CRRenewRuckusToken>();
    chain->initWithConfluoId(user.vnmobileUserId, user.ruckusUserId, IsLoggedIn() ? "confluo" : "confluo_device",
                             socialNetworkAuthToken);
    // No caller waits for a renewal, so the chain carries -1 in place of a request id and is told
    // not to remove one when it ends.
    chain->initOriginalRequestId(-1, Event_RenewRuckusTokenDone, Event_RenewRuckusTokenError);
    chain->removeRequestIdOnFinish(false);
    ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
}

std::string Social_Info::getSocialCurrentUserRuckusId() const
{
    return socialCurrentUser ? socialCurrentUser->ruckusUserId : std::string();
}

std::string Social_Info::getSocialCurrentUserAppId() const
{
    return socialCurrentUser ? socialCurrentUser->ruckusApplicationUserId : std::string();
}

void Social_Info::clearRuckusSocialUserArrays()
{
    // Clears these three lists only. friendsArray and friendsList, which the friends requests use,
    // keep their contents, also across a logout.
    socialFriendsListFromSocialNetwork.clear();
    socialFriendApplicationIdsToAskRuckus.clear();
    socialFriendRuckusIds.clear();
}

// --- friends and leaderboards -------------------------------------------------------------

void Social_Info::didReceiveFriendsList(const std::vector<SocialUser>& users, const std::string& network,
                                        int forRequestId)
{
    friendsLastUpdatedTime = SocialClockNow();
    PRINT_LOG("Get " + network + " Friends Finished: No Of Friends: " + std::to_string(users.size()));
    friendsArray = users;
    std::string missing;
    for (const SocialUser& user : users) {
        // Gathers the application ids of friends whose Ruckus id is not known yet. With friends
        // "7" and "9" lacking one and "8" having one, the result is "7,9" after the last comma is
        // cut.
        if (user.ruckusUserId.empty())
            missing += user.ruckusApplicationUserId + ",";
    }
    // The guard is needed because pop_back on an empty string is undefined.
    if (!missing.empty())
        missing.pop_back();
    friendsList = missing;
    // Set before the branch, because makeFriendsStatsRequest takes no argument and reads
    // requestId. If ids are missing, state 56 comes first; otherwise the scores are asked for at
    // once.
    requestId = forRequestId;
    if (!friendsList.empty())
        CoreController::Get().addState(56, forRequestId);
    else
        makeFriendsStatsRequest();
}

void Social_Info::makeFriendsStatsRequest()
{
    // The user's own id goes first, so the user is ranked among the friends. Its comma also means
    // the pop_back below always has a character to remove. With own id 5 and friends 12, 0 and 31,
    // the list is "5,12,31".
    std::string ids = getSocialCurrentUserRuckusId() + ",";
    for (const SocialUser& user : friendsArray) {
        // strtoll gives 0 for text that is not a number, so this drops such ids along with zero
        // and negative ones.
        if (!user.ruckusUserId.empty() && std::strtoll(user.ruckusUserId.c_str(), nullptr, 10) > 0)
            ids += user.ruckusUserId + ",";
    }
    ids.pop_back();
    friendsList = ids;
    if (!friendsLeaderboardQueue.empty()) {
        // The loop walks a copy, so a change to the queue during addState cannot invalidate it.
        // Each waiting request gets its own state 59, all sharing one friendsList, and requestId
        // ends as the last id.
        const std::vector<int> waiting = friendsLeaderboardQueue;
        for (int waitingId : waiting) {
            requestId = waitingId;
            CoreController::Get().addState(59, waitingId);
        }
        friendsLeaderboardQueue.clear();
    } else {
        CoreController::Get().addState(59, requestId);
    }
    gettingLeaderboard = false;
}

void Social_Info::didReceiveUserInfo(const std::vector<SocialUser>& users, const std::string& network)
{
    PRINT_LOG("Get Users Info from " + network + " Finished: No Of Users: " + std::to_string(users.size()));
    const Value* stored = getLeaderboard(requestId);
    // Without a stored leaderboard the lookup runs on an empty dictionary: every user is dropped,
    // and the event still goes out with an empty list, so the request gets its answer.
    const Value leaderboard = stored ? *stored : Value::MakeDictionary();
    std::vector<SocialUser> kept;
    for (const SocialUser& user : users) {
        const Value* row = leaderboard.Find(user.ruckusApplicationUserId);
        // Rows are keyed by application user id. A user without a row has no score to show and is
        // left out.
        if (!row || !row->IsDictionary())
            continue;
        SocialUser copy = user;
        copy.ruckusUserId = TextOfId(row->Find("ruckusUserId"));
        if (const Value* value = row->Find("value")) {
            // Going through text lets a score stored as 1200 or as "1200" end up as the same
            // number.
            const std::string text = TextOfId(value);
            copy.score = static_cast<int>(std::strtoll(text.c_str(), nullptr, 10));
        }
        if (const Value* rank = row->Find("rank"))
            copy.rank = static_cast<int>(std::strtol(TextOfId(rank).c_str(), nullptr, 10));
        if (const Value* metadata = row->Find("metadata"); metadata && metadata->IsText())
            copy.metaData = metadata->AsText();
        kept.push_back(std::move(copy));
    }
    // Lowest rank number first. The stable sort keeps users of equal rank in the order they
    // arrived.
    std::stable_sort(kept.begin(), kept.end(), [](const SocialUser& a, const SocialUser& b) { return a.rank < b.rank; });
    PRINT_LOG("No Of Users in Global Leaderboard: " + std::to_string(kept.size()));
    Value list = Value::MakeArray();
    for (const SocialUser& user : kept) {
        Value entry = SocialUserValue(user);
        entry.SetText("ruckusApplicationUserId", user.ruckusApplicationUserId);
        entry.Set("score", Value::MakeNumber(user.score));
        entry.Set("rank", Value::MakeNumber(user.rank));
        entry.SetText("metaData", user.metaData);
        list.Append(std::move(entry));
    }
    Value data = Value::MakeDictionary();
    data.Set("leaderkey", std::move(list));
    MTX_Events_Send(Event_GetFriendsScoresDone, requestId, data);
    // The leaderboard is dropped once it has been joined and sent, so another answer under the
    // same id would find no rows and send an empty list.
    leaderboards.Remove(std::to_string(requestId));
    CoreController::Get().bResponseInPending = false;
}

void Social_Info::setPostParams(const Value& params)
{
    // The base class handles the parameters first, so the size logged below is read after that.
    ISocialInfo::setPostParams(params);
    // The parameters carry session keys and ids: their size only.
    PRINT_LOG("Params: " + std::to_string(postParamsData.size()) + " characters");
}

void Social_Info::setPostParamsData(const std::optional<std::string>& text)
{
    // nullopt leaves the earlier text in place; to clear it, pass a present but empty string.
    if (text)
        postParamsData = *text;
}

} // namespace zorb

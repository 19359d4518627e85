// The invitation and friendship chains.
#include "zorb/core/InvitationChains.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KotanErrorResults.h"
#include "zorb/core/PushTemplateEntries.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/SocialEntries.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zorb {

namespace {

// The server's answer when the invited user is blocked by the player.
constexpr const char* kFriendBlockedCode = "22011";

// "errorCode" of an answer as text, whether it came as text or as a number.
std::string ErrorCodeOf(const Value& data)
{
    // A missing code gives an empty text, which cannot equal kFriendBlockedCode.
    const Value* code = data.Find("errorCode");
    if (!code)
        return {};
    // The bound keeps the cast to long long in range. The cast also drops the decimals, so 22011.0
    // becomes "22011" and matches the text form of the code. NaN, infinity and larger numbers fall
    // through to an empty text.
    if (code->IsNumber() && std::isfinite(code->AsNumber()) && std::abs(code->AsNumber()) < 1e15)
        return std::to_string(static_cast<long long>(code->AsNumber()));
    return code->IsText() ? code->AsText() : std::string();
}

// The cached record of a user, or one with the id alone when none is cached.
Value CachedUserValue(const std::string& nodusId)
{
    // Looks only in the cache and sends nothing, so a game event can be built at once while a
    // chain is ending.
    std::optional<SocialUser> user = GetUserImmediateByNodusId(nodusId);
    if (!user) {
        user.emplace();
        user->nodusId = nodusId;
    }
    return SocialUserValue(*user);
}

// A push notification to another user whose answer nobody reads.
void SendIgnoredPushNotification(const std::string& confluoId, const std::string& templateLabel,
                                 const Value& overrideValues, const Value& customParams)
{
    int requestId = SendPushNotification(confluoId, templateLabel, &overrideValues, &customParams);
    // Both outcomes are named, so that neither the success nor the error of the notification is
    // passed on as an answer to someone.
    MTX_IgnoreResponse(requestId, Event_SendPushNotificationDone, Event_SendPushNotificationError);
}

// The blocked-status lookup on the switchboard's behalf; a refusal of the
// module is the lookup's error event under a fresh id, as for every module
// request, so the waiting track always gets an answer.
int SBGetBlockedStatus(const std::string& nodusId)
{
    int requestId = GetBlockedStatus(nodusId);
    return requestId < 0 ? SendImmediateErrorEvent(Event_GetBlockedStatusError, kSocialModuleRefusedCode)
                         : requestId;
}

} // namespace

const SocialUser& InviteUser(const IdentityInvite& invite)
{
    // The explicit return type matters: without it the lambda would return a copy, and the
    // function would hand out a reference to a temporary. The reference lives only as long as the
    // invite it was taken from.
    return std::visit([](const auto& record) -> const SocialUser& { return record.user; }, invite);
}

Value InviteValue(const IdentityInvite& invite)
{
    // Only the user goes into the value, whichever kind of record the invite holds.
    Value value = Value::MakeDictionary();
    value.Set("user", SocialUserValue(InviteUser(invite)));
    return value;
}

// Inviting a friend.

void CRInviteFriend::initWithFriendNodusId(const std::string& friendNodusId, int friendSource,
                                           const std::string& pushNotificationTemplateLabel,
                                           const Value& pushNotificationOverrideValues,
                                           const Value& pushNotificationCustomParams)
{
    // Two tracks start here. m_state runs the invitation: 1, 3 and 5 are ready to send the invite,
    // the unblock and the user lookup; 2, 4 and 6 wait for their answers; 7 is success, 8 failure,
    // and 10 waits for the other track. m_parallelState runs the blocked-status lookup: 9 to send,
    // 10 waiting, 7 answered, 8 failed. The same number can mean different things in the two.
    m_friendNodusId = friendNodusId;
    m_friendSource = friendSource;
    m_pushNotificationTemplateLabel = pushNotificationTemplateLabel;
    m_pushNotificationOverrideValues = pushNotificationOverrideValues;
    m_pushNotificationCustomParams = pushNotificationCustomParams;
    m_state = 1;
    m_parallelState = 9;
}

bool CRInviteFriend::isWaitingToSendNextRequest() const
{
    // True while either track has something to send. State 10 is not listed, as it only waits for
    // the lookup's answer.
    return m_state == 1 || m_state == 3 || m_state == 5 || m_parallelState == 9;
}

int CRInviteFriend::getPendingRequestId() const
{
    // With both requests out there is no single id to name, so the answer is -1; if only the
    // lookup is still out, it is the lookup's id. With 5 pending on the main track and 6 on the
    // other this gives -1, and once 5 is answered it gives 6.
    if (m_parallelState == 10)
        return m_pendingRequestId >= 0 ? -1 : m_parallelPendingRequestId;
    return m_pendingRequestId;
}

bool CRInviteFriend::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // Answered requests have their id set back to -1, so an event sent under -1, as game events
    // are, would otherwise match.
    if (requestId < 0)
        return false;
    // Tested before the main track, because the lookup may be answered in whatever state the
    // invitation has reached.
    if (m_parallelState == 10 && requestId == m_parallelPendingRequestId)
        return event == Event_GetBlockedStatusDone || event == Event_GetBlockedStatusError ||
               event == Event_ServerError;
    if (requestId != m_pendingRequestId)
        return false;
    // Each waiting state accepts only the events of its own request and a server error. An answer
    // with the right id but another event is left alone.
    switch (m_state) {
    case 2:
        return event == Event_InviteFriendDone || event == Event_InviteFriendError || event == Event_ServerError;
    case 4:
        return event == Event_UnblockUserDone || event == Event_UnblockUserError || event == Event_ServerError;
    case 6:
        return event == Event_GetUserInfoDone || event == Event_GetUserInfoError || event == Event_ServerError;
    default:
        return false;
    }
}

void CRInviteFriend::sendNextRequest()
{
    // The first call sends the invitation and the blocked-status lookup together. Later calls find
    // m_parallelState past 9 and move only the main track, so inviting again after an unblock does
    // not repeat the lookup.
    if (m_state == 1) {
        m_pendingRequestId = InviteFriendPrivate(m_friendNodusId, m_friendSource);
        m_state = 2;
    } else if (m_state == 3) {
        m_pendingRequestId = UnblockUser(m_friendNodusId);
        m_state = 4;
    } else if (m_state == 5) {
        m_pendingRequestId = GetUserInfo({m_friendNodusId}, {});
        m_state = 6;
    }
    if (m_parallelState == 9) {
        m_parallelPendingRequestId = SBGetBlockedStatus(m_friendNodusId);
        m_parallelState = 10;
    }
}

void CRInviteFriend::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    // Handled apart and returned from early, because m_pendingRequestId may still belong to an
    // open request of the main track and must not be cleared.
    if (m_parallelState == 10 && requestId == m_parallelPendingRequestId) {
        m_parallelPendingRequestId = -1;
        if (event == Event_GetBlockedStatusDone) {
            const Value* blocked = data.Find("blockedByOther");
            // An answer without "blockedByOther" counts as not blocked.
            m_friendBlockingUs = blocked && blocked->AsBool(false);
            m_parallelState = 7;
        } else {
            m_parallelState = 8;
        }
        // The user info came first and the main track is parked in 10. m_parallelState has already
        // been set above, so the notification step sees the outcome; after a failed lookup it
        // sends nothing, and the chain still succeeds.
        if (m_state == 10) {
            onBlockedStatusAndUserInfoReceived();
            m_state = 7;
        }
        return;
    }
    m_pendingRequestId = -1;
    switch (m_state) {
    case 2:
        // The caller gets the invitation's own answer. The user lookup does not replace it; only a
        // failed unblock does.
        m_completedResults = data;
        if (event == Event_InviteFriendDone) {
            // Invited: the user info is fetched next, since the notification needs the friend's
            // user id.
            m_state = 5;
        } else if (ErrorCodeOf(data) == kFriendBlockedCode && !m_unblocked) {
            // Unblocked once and invited again; a second refusal for the same
            // reason is the server's answer, not a reason to loop.
            m_unblocked = true;
            m_state = 3;
        } else {
            m_state = 8;
        }
        return;
    case 4:
        // Goes back to sending the invitation. m_unblocked stays set, so the states run 2, 3, 4,
        // 1, 2 and a second "22011" leads to 8.
        if (event == Event_UnblockUserDone) {
            m_state = 1;
        } else {
            m_completedResults = data;
            m_state = 8;
        }
        return;
    case 6:
        // The invitation itself has succeeded whatever this lookup says;
        // only the notification depends on it.
        if (event != Event_GetUserInfoDone) {
            // Ends at once, even if the lookup is still out; sendCompleteEvent then has its answer
            // ignored.
            m_state = 7;
        } else if (m_parallelState == 7 || m_parallelState == 8) {
            onBlockedStatusAndUserInfoReceived();
            m_state = 7;
        } else {
            // The user is known but the lookup is not answered yet. The chain parks here, and the
            // lookup's own handler finishes it.
            m_state = 10;
        }
        return;
    default:
        return;
    }
}

void CRInviteFriend::onBlockedStatusAndUserInfoReceived()
{
    // Sent only when the lookup has answered and said the friend does not block the player. A
    // failed lookup, state 8, leaves this unknown and counts against sending.
    if (m_pushNotificationTemplateLabel.empty() || m_parallelState != 7 || m_friendBlockingUs)
        return;
    // Reads the friend from the cache and not from the lookup's answer. A friend who is not
    // cached, or has no user id, gets no notification.
    std::optional<SocialUser> user = GetUserImmediateByNodusId(m_friendNodusId);
    if (!user || user->vnmobileUserId.empty())
        return;
    SendIgnoredPushNotification(user->vnmobileUserId, m_pushNotificationTemplateLabel,
                                m_pushNotificationOverrideValues, m_pushNotificationCustomParams);
}

void CRInviteFriend::sendCompleteEvent()
{
    bool succeeded = m_state == 7;
    // The caller hears of the outcome first; the game's event follows, and only after a success.
    MTX_Events_Send_By_CRManager(succeeded ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_OriginalRequestId,
                                 m_completedResults, false);
    if (succeeded)
        SBSendGameEvent(Event_FriendAddSent, -1, CachedUserValue(m_friendNodusId));
    // The chain can end before the lookup does, for example when the invitation is refused. Its
    // late answer would then have no chain to take it.
    if (m_parallelState == 10)
        MTX_IgnoreResponse(m_parallelPendingRequestId, Event_GetBlockedStatusDone, Event_GetBlockedStatusError);
    finishChainedRequest();
}

std::vector<int> CRInviteFriend::getSubRequestIds() const
{
    // Both tracks' requests are listed. Leaving the second out would hide an open lookup from
    // whoever asks for this chain's requests.
    std::vector<int> ids = PendingRequestIds(m_pendingRequestId);
    if (m_parallelPendingRequestId >= 0)
        ids.push_back(m_parallelPendingRequestId);
    return ids;
}

// Accepting an invitation.

void CRAcceptInvite::initWithFriendNodusId(const std::string& friendNodusId,
                                           const std::string& pushNotificationTemplateLabel,
                                           const Value& pushNotificationOverrideValues,
                                           const Value& pushNotificationCustomParams)
{
    m_FriendNodusId = friendNodusId;
    m_PushNotificationTemplateLabel = pushNotificationTemplateLabel;
    m_PushNotificationOverrideValues = pushNotificationOverrideValues;
    m_PushNotificationCustomParams = pushNotificationCustomParams;
    // The odd states 1, 3 and 5 send the acceptance, the user lookup and the avatar lookup; 2, 4
    // and 6 wait for them. 7 is success and 8 failure, which can only come from the acceptance
    // itself.
    m_State = 1;
}

bool CRAcceptInvite::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // A server error answers whichever request is out, so it is accepted in each of the three
    // waiting states but not between them.
    if (event == Event_ServerError)
        return m_State == 2 || m_State == 4 || m_State == 6;
    switch (m_State) {
    case 2:
        return event == Event_AcceptInviteDone || event == Event_AcceptInviteError;
    case 4:
        return event == Event_GetUserInfoDone || event == Event_GetUserInfoError;
    case 6:
        return event == Event_GetAvatarsByUserIdsDone || event == Event_GetAvatarsByUserIdsError;
    default:
        return false;
    }
}

void CRAcceptInvite::sendNextRequest()
{
    if (m_State == 1) {
        m_PendingRequestId = AcceptInvitePrivate(m_FriendNodusId);
        m_State = 2;
    } else if (m_State == 3) {
        m_PendingRequestId = GetUserInfo({m_FriendNodusId}, {});
        m_State = 4;
    } else if (m_State == 5) {
        // The own avatar is cached for the story's picture.
        std::optional<SocialUser> own = GetCurrentUser();
        // Without an own user there is no avatar to fetch and no story to post. The chain goes
        // straight to success, as the acceptance already stands.
        if (!own || own->nodusId.empty()) {
            m_State = 7;
            return;
        }
        m_PendingRequestId = GetAvatarsByUserIds({own->nodusId});
        m_State = 6;
    }
}

void CRAcceptInvite::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    // Read again for each answer, so a change of the setting while the chain runs takes effect at
    // its next step.
    const bool announce = IsAcceptFriendNewsFeedPostEnabled();
    switch (m_State) {
    case 2:
        // Kept as the caller's result; the later lookups do not overwrite it.
        m_CompletedResults = data;
        if (event != Event_AcceptInviteDone) {
            m_State = 8;
            return;
        }
        // The cached list still holds the invitation just accepted, and a CRGetInvites started
        // later would answer from it.
        ZorbSocial().clearReceivedInvites();
        // The inviter's user info is needed only for the notification or the story. With no
        // template label and the story switched off the chain ends here.
        m_State = !m_PushNotificationTemplateLabel.empty() || announce ? 3 : 7;
        return;
    case 4:
        // Best effort from here on: the acceptance stands whatever follows.
        if (event == Event_GetUserInfoDone) {
            // One user was asked for, so only the first record is read. An empty list skips the
            // notification but not the story.
            std::vector<const Value*> infos = CappedList(data, "userInfo");
            if (!infos.empty()) {
                // A record that cannot be read leaves the id empty, and the check below then skips
                // the notification.
                if (std::optional<SocialUser> inviter = SocialUserOf(*infos.front()))
                    m_FriendConfluoId = inviter->vnmobileUserId;
                if (!m_PushNotificationTemplateLabel.empty() && !m_FriendConfluoId.empty())
                    SendIgnoredPushNotification(m_FriendConfluoId, m_PushNotificationTemplateLabel,
                                                m_PushNotificationOverrideValues, m_PushNotificationCustomParams);
            }
            m_State = announce ? 5 : 7;
        } else {
            m_State = 7;
        }
        return;
    case 6:
        // The story is posted only when the avatar lookup worked, but the chain succeeds either
        // way.
        if (event == Event_GetAvatarsByUserIdsDone)
            PostAcceptStory();
        m_State = 7;
        return;
    default:
        return;
    }
}

void CRAcceptInvite::PostAcceptStory()
{
    std::optional<SocialUser> own = GetCurrentUser();
    if (!own)
        return;
    // The cached record is preferred for the picture, because the avatar lookup has just been made
    // for it; the current user's own record is the fallback.
    std::optional<SocialUser> cachedOwn = GetUserImmediateByNodusId(own->nodusId);
    std::optional<SocialUser> inviter = GetUserImmediate(m_FriendConfluoId);
    Value overrides = Value::MakeDictionary();
    overrides.SetText("USERNAME", own->displayname);
    // An inviter missing from the cache gives an empty name, and the story is posted all the same.
    overrides.SetText("USERNAME2", inviter ? inviter->displayname : std::string());
    int requestId = PostStory(own->vnmobileUserId, "velora_info", "velora_news_friendaccept", overrides,
                              "vnvelora://friends/myfriends", {},
                              cachedOwn ? cachedOwn->avatar.imageUrl : own->avatar.imageUrl);
    // Nobody waits for the story: the chain ends right after it is sent, so both its outcomes are
    // ignored.
    MTX_IgnoreResponse(requestId, Event_PostStoryDone, Event_PostStoryError);
}

void CRAcceptInvite::sendCompleteEvent()
{
    bool succeeded = m_State == 7;
    // m_CompletedResults is the acceptance's answer for success and failure alike.
    MTX_Events_Send_By_CRManager(succeeded ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_OriginalRequestId,
                                 m_CompletedResults, false);
    if (succeeded)
        SBSendGameEvent(Event_FriendAddAccepted, -1, CachedUserValue(m_FriendNodusId));
    finishChainedRequest();
}

std::vector<int> CRAcceptInvite::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// Removing a friend.

void CRDeleteFriend::initWithFriendNodusId(const std::string& friendNodusId)
{
    m_FriendNodusId = friendNodusId;
    m_State = 1;
}

bool CRDeleteFriend::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    // This chain has one request, so state 2 is the only one in which an answer can be its own.
    if (m_State != 2 || requestId != m_PendingRequestId || requestId < 0)
        return false;
    return event == Event_DeleteFriendDone || event == Event_DeleteFriendError || event == Event_ServerError;
}

void CRDeleteFriend::sendNextRequest()
{
    m_PendingRequestId = DeleteFriendPrivate(m_FriendNodusId);
    m_State = 2;
}

void CRDeleteFriend::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    // Stored before the event is looked at, so a failure also reaches the caller with the server's
    // data.
    m_CompletedResults = data;
    if (event != Event_DeleteFriendDone) {
        m_State = 4;
        return;
    }
    // Taken before the cache forgets the friend.
    if (std::optional<SocialUser> removed = GetUserImmediateByNodusId(m_FriendNodusId))
        m_RemovedFriend = *removed;
    else
        m_RemovedFriend.nodusId = m_FriendNodusId;
    // Drops the cached list of friend ids, which still names the removed friend. A failed removal
    // returns earlier and leaves the list alone.
    ZorbSocial().clearCachedAllFriendsIds();
    m_State = 3;
}

void CRDeleteFriend::sendCompleteEvent()
{
    bool succeeded = m_State == 3;
    MTX_Events_Send_By_CRManager(succeeded ? m_OriginalSuccessEvent : m_OriginalErrorEvent, m_OriginalRequestId,
                                 m_CompletedResults, false);
    // The game gets the record saved when the answer came, not a new look into the cache.
    if (succeeded)
        SBSendGameEvent(Event_FriendRemoved, -1, SocialUserValue(m_RemovedFriend));
    finishChainedRequest();
}

std::vector<int> CRDeleteFriend::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// The pending invitations.

CRGetInvites::CRGetInvites(bool received) : m_Received(received)
{
    // A cached list ends the chain before it sends anything: it starts in state 3 with a result
    // shaped like a server answer, "invitations" and the resultCode "0", so the caller cannot tell
    // the two apart by these keys.
    std::optional<Value> cached = received ? ZorbSocial().getReceivedInvites() : ZorbSocial().getSentInvites();
    if (cached) {
        m_CompletedResults = Value::MakeDictionary();
        m_CompletedResults.Set("invitations", *cached);
        m_CompletedResults.SetText("resultCode", "0");
        m_State = 3;
        return;
    }
    m_State = 1;
}

bool CRGetInvites::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    // Checked before the state, so a server-level failure under the pending id is accepted
    // whatever the state; the ordinary outcomes count only in state 2.
    if (IsServerLevelFailure(event, false))
        return true;
    if (m_State != 2)
        return false;
    return m_Received ? event == Event_GetPendingReceivedInvitesDone || event == Event_GetPendingReceivedInvitesError
                      : event == Event_GetPendingSentInvitesDone || event == Event_GetPendingSentInvitesError;
}

void CRGetInvites::sendNextRequest()
{
    m_PendingRequestId = m_Received ? GetPendingReceivedInvitesPrivate() : GetPendingSentInvitesPrivate();
    m_State = 2;
}

void CRGetInvites::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    // Kept apart from ordinary errors: the data is dropped and state 4 is later reported as
    // Event_ServerError, whichever server-level event arrived.
    if (IsServerLevelFailure(event, false)) {
        m_CompletedResults = Value();
        m_State = 4;
        return;
    }
    const int done = m_Received ? Event_GetPendingReceivedInvitesDone : Event_GetPendingSentInvitesDone;
    // A success event without an "invitations" list is treated as an error. The check also makes
    // the dereference of Find further down possible.
    if (event != done || !HasList(data, "invitations")) {
        m_CompletedResults = AutoFormatKotanErrorResults(data);
        m_State = 5;
        return;
    }
    m_CompletedResults = data;
    // Only a complete answer reaches the cache, and each direction has its own list, so received
    // invitations do not overwrite the sent ones.
    if (m_Received)
        ZorbSocial().updateReceivedInvites(*data.Find("invitations"));
    else
        ZorbSocial().updateSentInvites(*data.Find("invitations"));
    m_State = 3;
}

void CRGetInvites::sendCompleteEvent()
{
    // Three endings: 3 gives the caller's success event, 4 the server error, and 5 the caller's
    // error event with the formatted data.
    int event = m_State == 3 ? m_OriginalSuccessEvent : m_State == 4 ? Event_ServerError : m_OriginalErrorEvent;
    CompleteChain(*this, event, m_CompletedResults);
}

std::vector<int> CRGetInvites::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

// The invitations' users.

void CRInviteGetUserInfo::initWithInvites(const std::vector<IdentityInvite>& invites)
{
    m_Invites = invites;
    // Cleared first so that a second initialisation does not add to the old ids. The ids then
    // stand in the order of the invites.
    m_InviteNodusIds.clear();
    for (const IdentityInvite& invite : m_Invites)
        m_InviteNodusIds.push_back(InviteUser(invite).nodusId);
    m_State = 1;
}

bool CRInviteGetUserInfo::isWaitingForResponseFromRequestId(int requestId, int event) const
{
    if (requestId != m_PendingRequestId || requestId < 0)
        return false;
    if (event == Event_ServerError)
        return true;
    return m_State == 2 && (event == Event_GetUserInfoDone || event == Event_GetUserInfoError);
}

void CRInviteGetUserInfo::sendNextRequest()
{
    // One request asks for all the users together, so one answer ends the waiting.
    m_PendingRequestId = GetUserInfo(m_InviteNodusIds, {});
    m_State = 2;
}

void CRInviteGetUserInfo::handleResponseFromRequestId(int /*requestId*/, int event, const Value& data)
{
    m_PendingRequestId = -1;
    if (event == Event_ServerError) {
        m_CompleteResults = Value();
        // States 4 and 5 both end in Event_ServerError; they differ in the data, which is empty
        // here and the formatted error in state 4.
        m_State = 5;
        return;
    }
    if (event != Event_GetUserInfoDone) {
        m_CompleteResults = AutoFormatKotanErrorResults(data);
        m_State = 4;
        return;
    }
    // Invites whose user is missing from the answer, or whose record cannot be read, keep the user
    // they came with, so none is lost from the result.
    for (const Value* record : CappedList(data, "userInfo")) {
        std::optional<SocialUser> info = SocialUserOf(*record);
        if (!info)
            continue;
        // Matched by identity id and not by position, so the order of the answer does not matter,
        // and a user nobody was invited for is skipped.
        auto invite = std::find_if(m_Invites.begin(), m_Invites.end(), [&](const IdentityInvite& candidate) {
            return InviteUser(candidate).nodusId == info->nodusId;
        });
        if (invite != m_Invites.end())
            std::visit([&](auto& record) { record.user = *info; }, *invite);
    }
    // Done after the users are filled in, because the sort uses their display names. Being stable,
    // it keeps invites with equal names in the order they were passed in.
    std::stable_sort(m_Invites.begin(), m_Invites.end(), [](const IdentityInvite& a, const IdentityInvite& b) {
        return InviteUser(a).compareDisplayname(InviteUser(b)) < 0;
    });
    Value invitations = Value::MakeArray();
    for (const IdentityInvite& invite : m_Invites)
        invitations.Append(InviteValue(invite));
    // The result is built from the merged and sorted invites and not from the server's answer, so
    // it lists each invite with its user.
    m_CompleteResults = Value::MakeDictionary();
    m_CompleteResults.Set("invitations", std::move(invitations));
    m_CompleteResults.SetText("resultCode", "0");
    m_State = 3;
}

void CRInviteGetUserInfo::sendCompleteEvent()
{
    // Both kinds of failure reach the caller as Event_ServerError; the caller's own error event is
    // not used here.
    CompleteChain(*this, m_State == 3 ? m_OriginalSuccessEvent : Event_ServerError, m_CompleteResults);
}

std::vector<int> CRInviteGetUserInfo::getSubRequestIds() const
{
    return PendingRequestIds(m_PendingRequestId);
}

} // namespace zorb

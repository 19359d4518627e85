// The chains that change and read the player's friendships: inviting a
// friend (unblocking first when the server says the friend is blocked, and
// a push notification unless the friend blocks the player), accepting an
// invitation (announced best effort), removing a friend, and the pending
// invitations sent and received with the other users' details. The game
// hears of each change straight away.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/IdentityInvite.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <string>
#include <variant>
#include <vector>

namespace zorb {

enum InvitationEvent {
    Event_AcceptInviteDone = 208,
    Event_AcceptInviteError = 209,
    Event_DeleteFriendDone = 212,
    Event_DeleteFriendError = 213,
    Event_UnblockUserDone = 218,
    Event_UnblockUserError = 219,
    Event_GetBlockedStatusDone = 302,
    Event_GetBlockedStatusError = 303,
};

using IdentityInvite = std::variant<IdentitySentInvite, IdentityReceivedInvite>;

// The other user of an invitation.
const SocialUser& InviteUser(const IdentityInvite& invite);
// An invitation as the chains answer with it: "user" and its record.
Value InviteValue(const IdentityInvite& invite);

class CRInviteFriend : public ChainedRequest {
public:
    void initWithFriendNodusId(const std::string& friendNodusId, int friendSource,
                               const std::string& pushNotificationTemplateLabel,
                               const Value& pushNotificationOverrideValues,
                               const Value& pushNotificationCustomParams);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override;
    void sendNextRequest() override;
    bool isComplete() const override { return m_state == 7 || m_state == 8; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    // -1 while both tracks wait: the chain is asked about every answer.
    int getPendingRequestId() const override;
    void onBlockedStatusAndUserInfoReceived();

    std::string m_friendNodusId;
    int m_friendSource = 0;
    std::string m_pushNotificationTemplateLabel;
    Value m_pushNotificationOverrideValues;
    Value m_pushNotificationCustomParams;
    // Main track: 1 invite ready, 2 invite awaited, 3 unblock ready,
    // 4 unblock awaited, 5 user info ready, 6 user info awaited, 7 done,
    // 8 failed, 10 waiting for the blocked-status track.
    int m_state = 1;
    int m_pendingRequestId = -1;
    // Blocked-status track: 9 ready, 10 awaited, 7 done, 8 failed.
    int m_parallelState = 9;
    int m_parallelPendingRequestId = -1;
    bool m_friendBlockingUs = false;
    // Whether the friend was unblocked once already for this invitation.
    bool m_unblocked = false;
    Value m_completedResults;
};

class CRAcceptInvite : public ChainedRequest {
public:
    void initWithFriendNodusId(const std::string& friendNodusId, const std::string& pushNotificationTemplateLabel,
                               const Value& pushNotificationOverrideValues, const Value& pushNotificationCustomParams);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1 || m_State == 3 || m_State == 5; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 7; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_FriendNodusId;
    std::string m_FriendConfluoId;
    std::string m_PushNotificationTemplateLabel;
    Value m_PushNotificationOverrideValues;
    Value m_PushNotificationCustomParams;
    // 1 accept ready, 2 accept awaited, 3 user info ready, 4 user info
    // awaited, 5 own avatar ready, 6 own avatar awaited, 7 done, 8 failed.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;

private:
    void PostAcceptStory();
};

class CRDeleteFriend : public ChainedRequest {
public:
    void initWithFriendNodusId(const std::string& friendNodusId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_FriendNodusId;
    SocialUser m_RemovedFriend;
    // 1 ready, 2 awaited, 3 done, 4 failed.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

// The pending invitations of one direction; the cache answers while it is
// younger than 120 seconds.
class CRGetInvites : public ChainedRequest {
public:
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    // 1 ready, 2 awaited, 3 done, 4 failed at server level, 5 failed.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;

protected:
    explicit CRGetInvites(bool received);

private:
    bool m_Received;
};

class CRGetSentInvites : public CRGetInvites {
public:
    CRGetSentInvites() : CRGetInvites(false) {}
};

class CRGetReceivedInvites : public CRGetInvites {
public:
    CRGetReceivedInvites() : CRGetInvites(true) {}
};

// Started by the social module on a pending-invitations answer, under that
// answer's request id: the other users' infos, then the invitations sorted
// by their display names.
class CRInviteGetUserInfo : public ChainedRequest {
public:
    void initWithInvites(const std::vector<IdentityInvite>& invites);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::vector<IdentityInvite> m_Invites;
    std::vector<std::string> m_InviteNodusIds;
    // 1 ready, 2 awaited, 3 done, 4 failed, 5 failed at server level.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompleteResults;
};

} // namespace zorb

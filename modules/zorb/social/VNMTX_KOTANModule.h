// The social identity module: the request module through which the SDK
// talks to the user, friends and avatar services. Each operation packs its
// arguments into a parameter dictionary and queues one module state with the
// core; the core hands the state back to PrepareRequest for the request's
// description, and the answer to OnNetworkDone, which reads it into a result
// and the state's event. Main thread only.
#pragma once

#include "zorb/core/ModuleRegistry.h"
#include "zorb/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// The module's states: the contract with the core and with the answers.
enum KotanModuleState {
    MTX_STATE_IS_EMAIL_REGISTERED = 0,
    MTX_STATE_AUTHENTICATE_KOTAN_USER = 1,
    MTX_STATE_AUTHENTICATE_NODUS_ONLY_USER = 2,
    MTX_STATE_GET_AUTH_TOKEN = 3,
    MTX_STATE_RENEW_AUTH_TOKEN = 4,
    MTX_STATE_GET_REGISTERED_USERS_BY_EMAIL = 5,
    MTX_STATE_IS_USERNAME_AVAILABLE = 6,
    MTX_STATE_CHECK_AGE = 7,
    MTX_STATE_GET_USER_INFO = 8,
    MTX_STATE_SEARCH_USER = 9,
    MTX_STATE_FORGOT_PASSWORD = 10,
    MTX_STATE_SUGGEST_USERNAME = 11,
    MTX_STATE_GET_USER_OPTIN_STATUS = 12,
    MTX_STATE_GET_IDENTITIES_BY_UID = 13,
    MTX_STATE_GET_IDENTITY_BY_UID = 14,
    MTX_STATE_GET_DOCUMENT = 15,
    MTX_STATE_GET_AVAILABLE_PROFILE_PICTURES = 16,
    MTX_STATE_REGISTER_KOTAN_USER = 17,
    MTX_STATE_MAP_FACEBOOK_USER = 18,
    MTX_STATE_MAP_GAMECENTER_USER = 19,
    MTX_STATE_CHANGE_USER_OPTIN_STATUS = 20,
    MTX_STATE_CHANGE_USERNAME = 21,
    MTX_STATE_CHANGE_PASSWORD = 22,
    MTX_STATE_DELETE_FRIEND = 23,
    MTX_STATE_INVITE_KOTAN_FRIEND = 24,
    MTX_STATE_ACCEPT_INVITE = 25,
    MTX_STATE_DECLINE_INVITE = 26,
    MTX_STATE_GET_RECEIVED_INVITES = 27,
    MTX_STATE_GET_SENT_INVITES = 28,
    MTX_STATE_GET_TOTAL_FRIENDS_COUNT = 29,
    MTX_STATE_BLOCK_USER = 30,
    MTX_STATE_UNBLOCK_USER = 31,
    MTX_STATE_GET_BLOCKED_USER_IDS = 32,
    MTX_STATE_GET_REGISTERED_USERS_BY_FACEBOOKID = 33,
    MTX_STATE_GET_DISCOVERABLE_BY_FACEBOOK_STATUS = 34,
    MTX_STATE_CHANGE_DISCOVERABLE_BY_FACEBOOK_STATUS = 35,
    MTX_STATE_GET_FRONTEND_GALLERIES = 36,
    MTX_STATE_GET_AVATARS_BY_GALLERY_ID = 37,
    MTX_STATE_GET_AVATARS_BY_USER_IDS = 38,
    MTX_STATE_SET_USER_AVATAR = 39,
    MTX_STATE_GET_EMAIL_OPTIN_STATUS = 40,
    MTX_STATE_CHANGE_DISCOVERABLE_BY_EMAIL = 41,
    MTX_STATE_CHANGE_EMAIL_VISIBILITY = 42,
    MTX_STATE_SEARCH_USERS_BY_EMAIL = 43,
    MTX_STATE_REPORT_USER = 44,
    MTX_STATE_CHECK_PROFILE_VISIBILITY = 45,
    MTX_STATE_GET_PROFILE_PRIVACY = 46,
    MTX_STATE_SET_PROFILE_PRIVACY = 47,
    MTX_STATE_GET_AVAILABLE_USERNAME = 48,
    MTX_STATE_GET_KOTAN_FRIEND_IDS_PRIVATE = 49,
    MTX_STATE_GET_BLOCKED_STATUS = 50,
    MTX_STATE_GET_KOTAN_FRIEND_LIST_WITH_VELORA_INFO = 51,
};

// Who may see or find a user: 4 everyone, anything else no one.
using MTX_UserRelation = int;
inline constexpr MTX_UserRelation kRelationEveryone = 4;
inline constexpr MTX_UserRelation kRelationNoOne = 1;

class VNMTX_KOTANModule : public MTX_Module {
public:
    // Every answer, error and immediate refusal leaves the module through
    // it; a null result is none (a transport failure).
    using EventCallback = void (*)(int event, int requestId, const Value& result, bool delayed);

    void PrepareRequest(int moduleState, Value& parameters) override;
    void OnNetworkDone(int moduleState, int requestId, const Value& answer) override;
    void OnNetworkError(int moduleState, int requestId, const Value& answer) override;
    std::string GetStateName(int moduleState) const override;

    // The requests. Each answers the request id the core gives the queued
    // state; the two refusals answer 0.
    int AuthenticateKotanUser(const std::string& uid, const std::optional<std::string>& encryptedToken);
    int AuthenticateKotanUser(const std::string& uid, const std::string& email, const std::string& password);
    int AuthenticateNodusOnlyUser(const std::optional<std::string>& uid, const std::optional<std::string>& email,
                                  const std::optional<std::string>& password,
                                  const std::optional<std::string>& userName);
    int GetAuthToken(const std::string& uid, const std::optional<std::string>& encryptedToken);
    int GetRegisteredUsersByEmail(const std::vector<std::string>& emails);
    int IsUsernameAvailable(const std::string& userName, const std::string& nameSpace);
    int GetUserInfo(const std::vector<std::string>& nodusIds, const std::vector<std::string>& uids);
    int SearchUser(const std::string& text, int pageNumber);
    int ForgotPassword(const std::string& email);
    int GetDocument(const std::string& documentType, const std::string& language);
    int RegisterKotanUser(const std::optional<std::string>& uid, const std::optional<std::string>& email,
                          const std::optional<std::string>& password, const std::optional<std::string>& birthDate,
                          const std::optional<std::string>& country, const std::optional<std::string>& language,
                          const std::optional<std::string>& termsVersion, const std::optional<std::string>& status,
                          bool globalOptIn, bool partnerOptIn, const std::optional<std::string>& userName);
    int MapFacebookUser(const std::string& uid, const std::string& facebookId, const std::string& authToken);
    int ChangePassword(const std::string& uid, const std::string& newPassword, const std::string& authToken);
    int DeleteFriend(uint64_t nodusId, uint64_t friendId, const std::string& authToken);
    int InviteFriend(uint64_t nodusId, uint64_t friendId, const std::optional<std::string>& comment,
                     const std::optional<std::string>& emailTemplate, const std::optional<std::string>& source,
                     const std::string& authToken);
    int AcceptInvite(uint64_t nodusId, uint64_t inviterId, const std::optional<std::string>& emailTemplate,
                     const std::string& authToken);
    int DeclineInvite(uint64_t nodusId, uint64_t inviterId, const std::string& authToken);
    int GetPendingReceivedInvites(uint64_t nodusId, const std::string& authToken);
    int GetPendingSentInvites(uint64_t nodusId, const std::string& authToken);
    int BlockUser(uint64_t nodusId, uint64_t otherId, const std::string& authToken);
    int UnblockUser(uint64_t nodusId, uint64_t otherId, const std::string& authToken);
    int GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds);
    int GetDiscoverableByFacebookStatus(uint64_t nodusId);
    int ChangeDiscoverableByFacebookStatus(uint64_t nodusId, bool discoverable, const std::string& authToken);
    int GetFrontEndGalleries(const std::string& locale, const std::string& authToken);
    // No sizes asks for 0, 1 and 2; no status leaves the status out.
    int GetAvatarsByGalleryId(int galleryId, const std::string& authToken,
                              const std::optional<std::vector<int>>& sizes, const std::optional<std::string>& status);
    int GetAvatarsByUserIds(const std::vector<std::string>& nodusIds, const std::string& authToken);
    int SetUserAvatar(const std::string& nodusId, int avatarId, const std::string& authToken);
    int GetEmailOptInStatus(uint64_t nodusId);
    int ChangeDiscoverableByEmail(uint64_t nodusId, bool discoverable, const std::string& authToken);
    int ChangeEmailVisibility(uint64_t nodusId, MTX_UserRelation relation, const std::string& authToken);
    int SearchUsersByEmail(const std::vector<std::string>& emails);
    int ReportUser(const std::string& nodusId, const std::string& targetNodusId,
                   const std::optional<std::string>& country, const std::string& language,
                   const std::string& message, const std::string& authToken);
    int CheckProfileVisibility(const std::string& nodusId, const std::string& friendNodusId,
                               const std::string& authToken);
    int GetProfilePrivacy(const std::string& nodusId, const std::string& authToken);
    int SetProfilePrivacy(const std::string& nodusId, MTX_UserRelation relation, const std::string& authToken);
    int GetAvailableUsername(const std::string& uid);
    int GetFriendIdListPrivate(uint64_t nodusId, const std::string& authToken);
    int GetBlockedStatus(const std::string& nodusId, const std::string& otherNodusId, const std::string& authToken);
    int GetFriendListWithVeloraInfo(const std::string& nodusId, const std::string& authToken);

    // The result and event of an answer, as OnNetworkDone hands them on.
    struct Answer {
        int event = 0;
        Value result;
    };
    static Answer ReadAnswer(int moduleState, const Value& answer);

    EventCallback m_EventCallback = nullptr;

private:
    int Queue(int moduleState, const Value& parameters);
};

} // namespace zorb

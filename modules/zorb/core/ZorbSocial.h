// The social identity module as the core calls it. The social module fills
// it; until then nothing is started, nobody is logged in and every call
// answers -1.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorb {

class ISocialInfo;

class IZorbSocial {
public:
    virtual ~IZorbSocial() = default;
    // The core's social state, made once by the core; without the social
    // module the plain bookkeeping (`DefaultSocialInfo`).
    virtual std::unique_ptr<ISocialInfo> CreateSocialInfo();
    virtual bool MTXKOTAN_IsStarted() = 0;
    virtual bool MTXKOTAN_IsLoggedIn() = 0;
    // Starts the module once; the request id of the call, -1 when refused.
    virtual int MTXKOTAN_Start() = 0;
    // 1 when a user was logged out, 0 otherwise.
    virtual int MTXKOTAN_LogOut() = 0;
    virtual std::optional<std::string> MTXKOTAN_GetAuthTokenString() = 0;

    // The social cache, as the flat request functions read it.
    // Whether the owned game was already set for `userId`.
    virtual bool compareLastUIDBySetOwnedGameWith(const std::string& userId) = 0;
    virtual void clearGamesOwned(const std::string& userId) = 0;
    virtual bool isFriendListUpdatedSinceLastNewsFeedUpdate() = 0;
    // The cached basic infos of device-user ids.
    virtual std::vector<SocialUser> getBasicUserInfoWithConfluoIds(const std::vector<std::string>& userIds) = 0;
    virtual void clearUserProfileCacheWithNodusId(const std::string& nodusId) = 0;
    virtual void updateBasicUserInfoWithSocialUsers(const std::vector<SocialUser>& users) = 0;
    // When the identity token was last renewed (seconds of the main
    // thread's clock), nothing when it never was; its renew interval.
    virtual std::optional<double> MTXKOTAN_GetAutoTokenLastUpdateDate() = 0;
    virtual double MTXKOTAN_GetAuthTokenRenewInterval() = 0;
    virtual void MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double seconds) = 0;
    // The social cache's file: false when none could be read.
    virtual bool LoadSocialCache() = 0;
    virtual void SaveSocialCache() = 0;
    // The logged-in user as the social cache holds them; none while nobody
    // is logged in.
    virtual std::optional<SocialUser> GetCurrentUser() { return std::nullopt; }

    // The module's requests: each answers its request id (0 or more), -1
    // while the module is not started, -2 while nobody is logged in (for
    // those that need a user). Identity ids are decimal texts unless typed.
    virtual int MTXKOTAN_ReportUser(const std::string& nodusId, const std::string& message,
                                    const std::string& details) = 0;
    virtual int MTXKOTAN_SetProfilePrivacy(int relation) = 0;
    virtual int MTXKOTAN_GetProfilePrivacy() = 0;
    virtual int MTXKOTAN_CheckProfileVisibility(const std::string& nodusId) = 0;
    virtual int MTXKOTAN_ChangeEmailVisibility(int relation) = 0;
    virtual int MTXKOTAN_ChangeDiscoverableByEmail(bool discoverable) = 0;
    virtual int MTXKOTAN_GetEmailOptInStatus() = 0;
    virtual int MTXKOTAN_GetFrontEndGalleries(const std::string& gallery) = 0;
    virtual int MTXKOTAN_ChangeDiscoverableByFacebookStatus(bool discoverable) = 0;
    virtual int MTXKOTAN_GetDiscoverableByFacebookStatus() = 0;
    virtual int MTXKOTAN_UnblockUser(const std::string& nodusId) = 0;
    virtual int MTXKOTAN_BlockUser(const std::string& nodusId) = 0;
    virtual int MTXKOTAN_DeclineInvite(int64_t invitationId) = 0;
    virtual int MTXKOTAN_AcceptInvite(int64_t invitationId, const std::optional<std::string>& message) = 0;
    virtual int MTXKOTAN_GetPendingReceivedInvites() = 0;
    virtual int MTXKOTAN_GetPendingSentInvites() = 0;
    virtual int MTXKOTAN_DeleteFriend(int64_t friendNodusId) = 0;
    virtual int MTXKOTAN_ChangePassword(const std::string& utf8Password) = 0;
    // `source` is "mobile", "googlecontact" or "facebook", none when unknown.
    virtual int MTXKOTAN_InviteFriend(int64_t friendNodusId, const std::string& message,
                                      const std::string& pushTemplate, const std::optional<std::string>& source) = 0;
    virtual int MTXKOTAN_GetBlockedStatus(const std::string& ownNodusId, const std::string& nodusId,
                                          const std::string& authToken) = 0;
    virtual int MTXKOTAN_GetAvailableUsername(const std::string& name) = 0;
    virtual int MTXKOTAN_GetFriendListWithVeloraInfo() = 0;
    virtual int MTXKOTAN_AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                                   const std::string& username) = 0;
    // The module object's own requests.
    virtual int SearchUsersByEmail(const std::vector<std::string>& emails) = 0;
    virtual int ForgotPassword(const std::string& email) = 0;
    virtual int SearchUser(const std::string& text, int page) = 0;
    virtual int IsUsernameAvailable(const std::string& name, const std::string& nameSpace) = 0;
    virtual int GetDocument(const std::string& documentType, const std::string& languageCode) = 0;
    virtual int GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds) = 0;
    virtual int GetRegisteredUsersByEmail(const std::vector<std::string>& emails) = 0;

    // The social cache's small accessors.
    virtual void deleteNewsFeedsFromUser(const std::string& userId) = 0;
    virtual void clearReceivedInvites() = 0;
    virtual void clearCachedAllFriendsIds() = 0;
    // The cached game info of a sell id; none when not cached.
    virtual std::optional<Value> getGameInfo(int sellId) = 0;
    // None when no friend list is cached.
    virtual std::optional<std::vector<std::string>> getFriendIdList() = 0;
    virtual std::vector<SocialUser> getFullSocialUserWithNodusIds(const std::vector<std::string>* nodusIds,
                                                                  const std::vector<std::string>* confluoIds) = 0;
    virtual int getChallengesBadgeCounter() = 0;
    virtual void setChallengesBadgeCounter(int count) = 0;
    virtual void setAllChallengesFeedsAlreadyDisplayed() = 0;
    virtual void setAllInvitesAlreadyDisplayed() = 0;
    virtual int getFriendsBadgeCounter() = 0;
    // The id of the first cached news feed; none when no feed is cached.
    virtual std::optional<std::string> getFirstNewsFeeds() = 0;

    // The account chains' calls. The social module answers them; until then
    // the cache holds nothing and every request is refused.
    // The cached back-end user id of a user id; none when not cached or stale.
    virtual std::optional<std::string> getConfluoIdRuckusIdMapping(const std::string& /*confluoId*/)
    {
        return std::nullopt;
    }
    virtual void updateConfluoIdRuckusIdMap(const std::string& /*confluoId*/, const std::string& /*ruckusId*/) {}
    // Each id pair of a list ("confluoId", "ruckusId").
    virtual void updateConfluoIdRuckusIdMapWithArray(const Value& idPairs)
    {
        for (const Value& pair : idPairs.Elements())
            updateConfluoIdRuckusIdMap(pair.TextOf("confluoId"), pair.TextOf("ruckusId"));
    }
    // The news and challenge feeds' cache: a parsed feed merged in (the
    // challenges' also recount their badge), the feeds of users who are no
    // longer friends dropped, and the current page of news feeds (an array
    // of feed archives). The social module fills these.
    virtual void updateChallengesFeedsDisplayed(const Value& /*newsFeed*/) {}
    virtual void updateNewsFeeds(const Value& /*newsFeed*/) {}
    virtual void deleteNewsFeedsFromRemovedFriends() {}
    virtual Value getNewsFeeds() { return Value::MakeArray(); }
    // Answers 270 with "authToken", or 271.
    virtual int MTXKOTAN_GetAuthToken(const std::string& /*confluoId*/, const std::string& /*encryptedToken*/)
    {
        return -1;
    }
    virtual void MTXKOTAN_SetAuthTokenString(const std::string& /*authToken*/) {}
    // Restarts the auth-token renewal timer with its own interval.
    virtual void MTXKOTAN_ResetRenewAuthTokenTimer() {}
    // Caches each game info of a dictionary keyed by decimal sell ids.
    virtual void updateGameInfoWithDictionary(const Value& /*gamesData*/) {}
    // The user for whom the owned game was last recorded.
    virtual void updateLastUIDBySetOwnedGame(const std::string& /*userId*/) {}

    // The identity log-ins' calls. A log-in with an encrypted token, or with
    // an e-mail and password: 169 with "userInfo" and the renewed
    // "encryptedToken", or 168.
    virtual int MTXKOTAN_AuthenticateKotanUser(const std::string& /*confluoId*/,
                                               const std::string& /*encryptedToken*/)
    {
        return -1;
    }
    virtual int MTXKOTAN_AuthenticateKotanUserWithEmail(const std::string& /*confluoId*/,
                                                        const std::string& /*email*/,
                                                        const std::string& /*password*/)
    {
        return -1;
    }
    // Links a Facebook user to the logged-in account.
    virtual int MTXKOTAN_MapFacebookUser(const std::string& /*facebookId*/) { return -1; }
    virtual void MTXKOTAN_StopRenewAuthTokenTimer() {}
    // The module's logged-in flag and its current user.
    virtual void SetLoggedIn(bool /*loggedIn*/) {}
    virtual void SetCurrentUserInfo(int64_t /*nodusId*/, const std::string& /*confluoId*/) {}
    // The identity the cache keeps across runs: the last logged-in user id
    // and its encrypted token; none when not kept.
    virtual std::optional<std::string> vnMobileID() { return std::nullopt; }
    virtual void setVnMobileID(const std::string& /*confluoId*/) {}
    virtual std::optional<std::string> encryptedToken() { return std::nullopt; }
    virtual void setEncryptedToken(const std::string& /*encryptedToken*/) {}
    virtual void setLoginTime() {}
    // The registration's calls: the country kept for registrations (none
    // when not kept or older than a day) and the country caches.
    virtual std::optional<std::string> getRegistrationCountry() { return std::nullopt; }
    virtual void updateCountryCache(const std::string& /*country*/) {}
    // 257 with "encryptedToken", or 256.
    virtual int MTXKOTAN_RegisterKotanUser(const std::string& /*confluoId*/, const std::string& /*username*/,
                                           const std::string& /*email*/, const std::string& /*password*/,
                                           const std::string& /*birthdate*/, const std::string& /*country*/,
                                           const std::string& /*language*/, const std::string& /*termsVersion*/,
                                           const std::string& /*status*/, bool /*globalOptIn*/,
                                           bool /*partnerOptIn*/)
    {
        return -1;
    }
    // The platform messages' calls. The last disabled-platform message the
    // server sent; none when none is cached.
    virtual std::optional<RegistrationMessage> getVeloraDisabledMessage() { return std::nullopt; }
    virtual void updateVeloraDisabledMessage(const RegistrationMessage& /*message*/) {}
    // The cached logo messages (a dictionary from message type to message
    // record), the global ones and the game's own, each with whether it was
    // updated lately enough (an hour, a day), and the id of the last global
    // message shown.
    virtual Value mGlobalLogoMessages() { return Value(); }
    virtual Value mGameLogoMessages() { return Value(); }
    virtual bool isGlobalLogoMessageUpdated() { return false; }
    virtual bool isGameLogoMessageUpdated() { return false; }
    virtual int mLastGlobalLogoMessageId() { return 0; }
    virtual void updateGlobalLogoMessages(const Value& /*messages*/, const std::string& /*language*/) {}
    virtual void updateGameLogoMessages(const Value& /*messages*/, const std::string& /*language*/) {}
    // The sell ids of the games a user owns; none when not cached or stale.
    virtual std::optional<std::vector<int>> getGamesOwned(const std::string& /*confluoId*/) { return std::nullopt; }
    // Caches the owned games of a dictionary keyed by user id, each a list
    // of sell ids.
    virtual void updateGamesOwnedWithArray(const Value& /*gamesOwnedByUser*/) {}

    // The avatar chains' calls: the avatar cache (avatars by id), the map
    // of users to their avatar ids and the default gallery, each none when
    // not cached or stale.
    virtual std::optional<std::string> getCountry() { return std::nullopt; }
    virtual std::optional<IdentityAvatarGallery> getDefaultAvatarGallery() { return std::nullopt; }
    virtual void setDefaultAvatarGallery(const IdentityAvatarGallery& /*gallery*/) {}
    virtual std::optional<int> getUserAvatarMapping(const std::string& /*nodusId*/) { return std::nullopt; }
    virtual std::optional<IdentityAvatar> getAvatar(int /*avatarId*/) { return std::nullopt; }
    virtual void updateAvatarCacheWithAvatarArray(const std::vector<IdentityAvatar>& /*avatars*/) {}
    // Pairs of identity id and avatar id.
    virtual void updateUserAvatarMapWithArray(const std::vector<std::pair<std::string, int>>& /*pairs*/) {}
    virtual void updateUserAvatarMapWithNodusId(const std::string& /*nodusId*/, int /*avatarId*/) {}
    // Answer 109 with "userAvatars" or 110.
    virtual int MTXKOTAN_GetAvatarsByUserIds(const std::vector<std::string>& /*nodusIds*/) { return -1; }
    // Answer 232 with "avatarList" or 233.
    virtual int MTXKOTAN_GetAvatarsByGalleryId(int /*galleryId*/) { return -1; }
    // Answer 246 or 247.
    virtual int MTXKOTAN_SetUserAvatar(int /*avatarId*/) { return -1; }

    // The friend list chains' calls. Whether the cached friend list is
    // missing or older than twenty minutes.
    virtual bool isFriendListStale() { return true; }
    virtual void clearSentInvites() {}
    // The cached basic infos of identity ids, those cached only.
    virtual std::vector<SocialUser> getBasicUserInfoWithNodusIds(const std::vector<std::string>& /*nodusIds*/)
    {
        return {};
    }
    // Answers 281 with the array of friend identity ids, or 280.
    virtual int MTXKOTAN_GetFriendIdListPrivate() { return -1; }

    // The user info chains' calls. The basic infos of identity and
    // device-user ids (answer 171 with "userInfo", or 170).
    virtual int GetUserInfo(const std::vector<std::string>& /*nodusIds*/,
                            const std::vector<std::string>& /*confluoIds*/)
    {
        return -1;
    }
    // Whether a device user plays this game; none when not cached.
    virtual std::optional<bool> getIsAppUserWithConfluoId(const std::string& /*confluoId*/) { return std::nullopt; }
    virtual void updateIsAppUserCacheWithAppUserConfluoIds(const std::vector<std::string>& /*appUsers*/,
                                                           const std::vector<std::string>& /*notAppUsers*/)
    {
    }

    // The news feed chains' calls: the paging of the last news-feed page
    // asked for, and a deleted story dropped from the cached feeds and
    // from the challenges already shown.
    virtual void setUserFeedsPaginationNum(int /*pageNum*/, int /*pageSize*/) {}
    virtual void deleteNewsFeed(const std::string& /*newsFeedId*/) {}
    virtual void deleteChallengesFeedsDisplayed(const std::string& /*newsFeedId*/) {}

    // The invitation chains' calls: the cached lists of pending invitations
    // (as the chains answer them), none when missing or older than 120
    // seconds.
    virtual std::optional<Value> getSentInvites() { return std::nullopt; }
    virtual std::optional<Value> getReceivedInvites() { return std::nullopt; }
    virtual void updateSentInvites(const Value& /*invitations*/) {}
    virtual void updateReceivedInvites(const Value& /*invitations*/) {}

    // The profile chains' calls: whether a user's profile is visible to the
    // player (the player's own always is; others' for 20 minutes), a
    // user's profile (two hours) and the player's country.
    virtual std::optional<bool> getProfileVisibilityWithNodusId(const std::string& /*nodusId*/)
    {
        return std::nullopt;
    }
    virtual void updateProfileVisibilityCacheWithNodusId(const std::string& /*nodusId*/, bool /*visible*/) {}
    virtual std::optional<Value> getUserProfile(const std::string& /*nodusId*/) { return std::nullopt; }
    virtual void updateUserProfileCache(const std::string& /*nodusId*/, const Value& /*userProfile*/) {}

    // The identity events' calls: whether an identity id is in the cached
    // friend list, a new friend list stored (its time stamped), the received
    // invitations' ids, and the inviter whose invitation was answered
    // removed (accepted or declined) or kept (the answer failed).
    virtual bool isIdInFriendsList(const std::string& /*nodusId*/) { return false; }
    virtual void setCachedAllFriendsIds(const std::vector<std::string>& /*nodusIds*/) {}
    virtual void updateInvites(const std::vector<std::string>& /*nodusIds*/) {}
    virtual void removeCurrentInviter() {}
    virtual void cancelCurrentInviter() {}

    // The SDK's language changed: the next news answer replaces the cached
    // items, and logo messages of another language are dropped.
    virtual void setFeedsLanguage(const std::string& /*language*/) {}
    virtual void setLogoMessageLanguage(const std::string& /*language*/) {}
    // The social screens' data layer forgets its news-feed dates, so the
    // next news request asks for every item again.
    virtual void resetUpdateDates() {}
};

class DefaultZorbSocial : public IZorbSocial {
public:
    bool MTXKOTAN_IsStarted() override { return false; }
    bool MTXKOTAN_IsLoggedIn() override { return false; }
    int MTXKOTAN_Start() override { return -1; }
    int MTXKOTAN_LogOut() override { return 0; }
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override { return std::nullopt; }
    bool compareLastUIDBySetOwnedGameWith(const std::string&) override { return false; }
    void clearGamesOwned(const std::string&) override {}
    bool isFriendListUpdatedSinceLastNewsFeedUpdate() override { return false; }
    std::vector<SocialUser> getBasicUserInfoWithConfluoIds(const std::vector<std::string>&) override { return {}; }
    void clearUserProfileCacheWithNodusId(const std::string&) override {}
    void updateBasicUserInfoWithSocialUsers(const std::vector<SocialUser>&) override {}
    std::optional<double> MTXKOTAN_GetAutoTokenLastUpdateDate() override { return std::nullopt; }
    double MTXKOTAN_GetAuthTokenRenewInterval() override { return 0; }
    void MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double) override {}
    // The cache is empty and never expires: there is no file to read.
    bool LoadSocialCache() override { return false; }
    void SaveSocialCache() override {}

    int MTXKOTAN_ReportUser(const std::string&, const std::string&, const std::string&) override { return -1; }
    int MTXKOTAN_SetProfilePrivacy(int) override { return -1; }
    int MTXKOTAN_GetProfilePrivacy() override { return -1; }
    int MTXKOTAN_CheckProfileVisibility(const std::string&) override { return -1; }
    int MTXKOTAN_ChangeEmailVisibility(int) override { return -1; }
    int MTXKOTAN_ChangeDiscoverableByEmail(bool) override { return -1; }
    int MTXKOTAN_GetEmailOptInStatus() override { return -1; }
    int MTXKOTAN_GetFrontEndGalleries(const std::string&) override { return -1; }
    int MTXKOTAN_ChangeDiscoverableByFacebookStatus(bool) override { return -1; }
    int MTXKOTAN_GetDiscoverableByFacebookStatus() override { return -1; }
    int MTXKOTAN_UnblockUser(const std::string&) override { return -1; }
    int MTXKOTAN_BlockUser(const std::string&) override { return -1; }
    int MTXKOTAN_DeclineInvite(int64_t) override { return -1; }
    int MTXKOTAN_AcceptInvite(int64_t, const std::optional<std::string>&) override { return -1; }
    int MTXKOTAN_GetPendingReceivedInvites() override { return -1; }
    int MTXKOTAN_GetPendingSentInvites() override { return -1; }
    int MTXKOTAN_DeleteFriend(int64_t) override { return -1; }
    int MTXKOTAN_ChangePassword(const std::string&) override { return -1; }
    int MTXKOTAN_InviteFriend(int64_t, const std::string&, const std::string&,
                              const std::optional<std::string>&) override
    {
        return -1;
    }
    int MTXKOTAN_GetBlockedStatus(const std::string&, const std::string&, const std::string&) override { return -1; }
    int MTXKOTAN_GetAvailableUsername(const std::string&) override { return -1; }
    int MTXKOTAN_GetFriendListWithVeloraInfo() override { return -1; }
    int MTXKOTAN_AuthenticateNodusOnlyUser(const std::string&, const std::string&, const std::string&) override
    {
        return -1;
    }
    int SearchUsersByEmail(const std::vector<std::string>&) override { return -1; }
    int ForgotPassword(const std::string&) override { return -1; }
    int SearchUser(const std::string&, int) override { return -1; }
    int IsUsernameAvailable(const std::string&, const std::string&) override { return -1; }
    int GetDocument(const std::string&, const std::string&) override { return -1; }
    int GetRegisteredUsersByFacebookId(const std::vector<std::string>&) override { return -1; }
    int GetRegisteredUsersByEmail(const std::vector<std::string>&) override { return -1; }

    void deleteNewsFeedsFromUser(const std::string&) override {}
    void clearReceivedInvites() override {}
    void clearCachedAllFriendsIds() override {}
    std::optional<Value> getGameInfo(int) override { return std::nullopt; }
    std::optional<std::vector<std::string>> getFriendIdList() override { return std::nullopt; }
    std::vector<SocialUser> getFullSocialUserWithNodusIds(const std::vector<std::string>*,
                                                          const std::vector<std::string>*) override
    {
        return {};
    }
    int getChallengesBadgeCounter() override { return 0; }
    void setChallengesBadgeCounter(int) override {}
    void setAllChallengesFeedsAlreadyDisplayed() override {}
    void setAllInvitesAlreadyDisplayed() override {}
    int getFriendsBadgeCounter() override { return 0; }
    std::optional<std::string> getFirstNewsFeeds() override { return std::nullopt; }
};

// The installed module; null restores the default.
IZorbSocial& ZorbSocial();
void SetZorbSocial(IZorbSocial* social);
bool IsZorbSocialInstalled();

} // namespace zorb

// The social identity module as the core reaches it: its interface answered
// by the flat functions and the process's social cache. The bridge installs
// it at the SDK's start-up.
#pragma once

#include "zorb/core/ZorbSocial.h"

namespace zorb {

// Puts the social calls the core makes behind one object that answers the IZorbSocial interface.
// The class declares no fields of its own, so whatever a setter stores and a getter later reads is
// kept outside the object. Social_Info calls this interface through ZorbSocial(): a Facebook login
// by a logged-in user leads to MTXKOTAN_MapFacebookUser, and the back-end's answer with the user's
// ids leads to updateConfluoIdRuckusIdMap. Apart from Get(), each member is marked override, so a
// signature changed here alone stops the build until the interface is changed with it.
class KotanSocial : public IZorbSocial {
public:
    // The result is a reference, so callers have no null to test and nothing to delete.
    static KotanSocial& Get();

    // The social state with its agents (`Social_Info`).
    std::unique_ptr<ISocialInfo> CreateSocialInfo() override;

    bool MTXKOTAN_IsStarted() override;
    bool MTXKOTAN_IsLoggedIn() override;
    int MTXKOTAN_Start() override;
    int MTXKOTAN_LogOut() override;
    // No token and an empty token are different answers: the first is nullopt, the second a
    // present but empty string. Test the optional before reading it.
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override;
    bool compareLastUIDBySetOwnedGameWith(const std::string& userId) override;
    void clearGamesOwned(const std::string& userId) override;
    bool isFriendListUpdatedSinceLastNewsFeedUpdate() override;
    std::vector<SocialUser> getBasicUserInfoWithConfluoIds(const std::vector<std::string>& userIds) override;
    void clearUserProfileCacheWithNodusId(const std::string& nodusId) override;
    void updateBasicUserInfoWithSocialUsers(const std::vector<SocialUser>& users) override;
    std::optional<double> MTXKOTAN_GetAutoTokenLastUpdateDate() override;
    // Unlike the last update date, the interval has no empty state, so a caller cannot learn from
    // the type that none was set.
    double MTXKOTAN_GetAuthTokenRenewInterval() override;
    // Social_Info::resetRenewTokenTimer runs a timer of its own and never calls this one, so
    // resetting one leaves the other as it was. The units match but the types do not: seconds may
    // have a fraction here and are whole there.
    void MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double seconds) override;
    bool LoadSocialCache() override;
    // Loading returns a bool that a caller can act on; saving returns nothing, so a caller cannot
    // tell from the call whether the cache was written.
    void SaveSocialCache() override;
    // The user comes back by value: changing the returned object changes only the caller's copy.
    // Social_Info holds a separate socialCurrentUser for the back-end's session, which has to be
    // updated on its own.
    std::optional<SocialUser> GetCurrentUser() override;

    int MTXKOTAN_ReportUser(const std::string& nodusId, const std::string& message,
                            const std::string& country) override;
    int MTXKOTAN_SetProfilePrivacy(int relation) override;
    int MTXKOTAN_GetProfilePrivacy() override;
    int MTXKOTAN_CheckProfileVisibility(const std::string& nodusId) override;
    int MTXKOTAN_ChangeEmailVisibility(int relation) override;
    int MTXKOTAN_ChangeDiscoverableByEmail(bool discoverable) override;
    int MTXKOTAN_GetEmailOptInStatus() override;
    int MTXKOTAN_GetFrontEndGalleries(const std::string& locale) override;
    int MTXKOTAN_ChangeDiscoverableByFacebookStatus(bool discoverable) override;
    int MTXKOTAN_GetDiscoverableByFacebookStatus() override;
    int MTXKOTAN_UnblockUser(const std::string& nodusId) override;
    int MTXKOTAN_BlockUser(const std::string& nodusId) override;
    // Invites and friend removal take the id as a 64-bit number, while blocking and profile calls
    // take it as text. A caller that holds text must convert it first and handle text that is not
    // a number before calling.
    int MTXKOTAN_DeclineInvite(int64_t inviterNodusId) override;
    int MTXKOTAN_AcceptInvite(int64_t inviterNodusId, const std::optional<std::string>& emailTemplate) override;
    int MTXKOTAN_GetPendingReceivedInvites() override;
    int MTXKOTAN_GetPendingSentInvites() override;
    int MTXKOTAN_DeleteFriend(int64_t friendNodusId) override;
    int MTXKOTAN_ChangePassword(const std::string& utf8Password) override;
    // Here the e-mail template is required and the source may be left out, whereas
    // MTXKOTAN_AcceptInvite takes its template as an optional.
    int MTXKOTAN_InviteFriend(int64_t friendNodusId, const std::string& comment, const std::string& emailTemplate,
                              const std::optional<std::string>& source) override;
    // The user's own id comes first and the other user's second. All three arguments are strings,
    // so a swapped pair still compiles.
    int MTXKOTAN_GetBlockedStatus(const std::string& ownNodusId, const std::string& nodusId,
                                  const std::string& authToken) override;
    int MTXKOTAN_GetAvailableUsername(const std::string& name) override;
    int MTXKOTAN_GetFriendListWithVeloraInfo() override;
    int MTXKOTAN_AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                           const std::string& username) override;
    int SearchUsersByEmail(const std::vector<std::string>& emails) override;
    int ForgotPassword(const std::string& email) override;
    int SearchUser(const std::string& text, int page) override;
    int IsUsernameAvailable(const std::string& name, const std::string& nameSpace) override;
    int GetDocument(const std::string& documentType, const std::string& languageCode) override;
    int GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds) override;
    int GetRegisteredUsersByEmail(const std::vector<std::string>& emails) override;

    void deleteNewsFeedsFromUser(const std::string& userId) override;
    void clearReceivedInvites() override;
    void clearCachedAllFriendsIds() override;
    std::optional<Value> getGameInfo(int sellId) override;
    std::optional<std::vector<std::string>> getFriendIdList() override;
    // The lists are passed by pointer, so unlike the reference parameters elsewhere a call can
    // pass null for one kind of id. The pointers give no ownership: the vectors stay the caller's.
    std::vector<SocialUser> getFullSocialUserWithNodusIds(const std::vector<std::string>* nodusIds,
                                                          const std::vector<std::string>* confluoIds) override;
    int getChallengesBadgeCounter() override;
    void setChallengesBadgeCounter(int count) override;
    void setAllChallengesFeedsAlreadyDisplayed() override;
    void setAllInvitesAlreadyDisplayed() override;
    int getFriendsBadgeCounter() override;
    std::optional<std::string> getFirstNewsFeeds() override;

    std::optional<std::string> getConfluoIdRuckusIdMapping(const std::string& confluoId) override;
    // The Confluo id is the key and the Ruckus id the value.
    // Social_Info::didReceiveGetUserIndirectWithRuckusUserID passes the vnmid first for this
    // reason; both are strings, so the compiler would not notice a swap.
    void updateConfluoIdRuckusIdMap(const std::string& confluoId, const std::string& ruckusId) override;
    void updateConfluoIdRuckusIdMapWithArray(const Value& idPairs) override;
    void updateChallengesFeedsDisplayed(const Value& newsFeed) override;
    void updateNewsFeeds(const Value& newsFeed) override;
    void deleteNewsFeedsFromRemovedFriends() override;
    Value getNewsFeeds() override;
    int MTXKOTAN_GetAuthToken(const std::string& confluoId, const std::string& encryptedToken) override;
    void MTXKOTAN_SetAuthTokenString(const std::string& authToken) override;
    void MTXKOTAN_ResetRenewAuthTokenTimer() override;
    void updateGameInfoWithDictionary(const Value& gamesData) override;
    void updateLastUIDBySetOwnedGame(const std::string& userId) override;
    int MTXKOTAN_AuthenticateKotanUser(const std::string& confluoId, const std::string& encryptedToken) override;
    // The order is id, e-mail, password, while MTXKOTAN_AuthenticateNodusOnlyUser starts with the
    // e-mail. As all are strings, code copied from one call to the other compiles with its
    // arguments in the wrong places.
    int MTXKOTAN_AuthenticateKotanUserWithEmail(const std::string& confluoId, const std::string& email,
                                                const std::string& password) override;
    int MTXKOTAN_MapFacebookUser(const std::string& facebookId) override;
    void MTXKOTAN_StopRenewAuthTokenTimer() override;
    void SetLoggedIn(bool loggedIn) override;
    void SetCurrentUserInfo(int64_t nodusId, const std::string& confluoId) override;
    std::optional<std::string> vnMobileID() override;
    void setVnMobileID(const std::string& confluoId) override;
    std::optional<std::string> encryptedToken() override;
    void setEncryptedToken(const std::string& encryptedToken) override;
    void setLoginTime() override;
    std::optional<std::string> getRegistrationCountry() override;
    void updateCountryCache(const std::string& country) override;
    // Nine strings and then two bools follow each other, so the compiler catches no swap among
    // them. Check a call against this order by hand, above all the neighbours country and
    // language, and the global opt-in before the partner one.
    int MTXKOTAN_RegisterKotanUser(const std::string& confluoId, const std::string& username, const std::string& email,
                                   const std::string& password, const std::string& birthdate,
                                   const std::string& country, const std::string& language,
                                   const std::string& termsVersion, const std::string& status, bool globalOptIn,
                                   bool partnerOptIn) override;
    std::optional<RegistrationMessage> getVeloraDisabledMessage() override;
    void updateVeloraDisabledMessage(const RegistrationMessage& message) override;
    Value mGlobalLogoMessages() override;
    Value mGameLogoMessages() override;
    bool isGlobalLogoMessageUpdated() override;
    bool isGameLogoMessageUpdated() override;
    int mLastGlobalLogoMessageId() override;
    void updateGlobalLogoMessages(const Value& messages, const std::string& language) override;
    void updateGameLogoMessages(const Value& messages, const std::string& language) override;
    // Three answers are possible: nullopt, a present but empty list, and a list of ids. Code that
    // treats the first two alike loses the difference between nothing known and no games.
    std::optional<std::vector<int>> getGamesOwned(const std::string& confluoId) override;
    void updateGamesOwnedWithArray(const Value& gamesOwnedByUser) override;
    std::optional<std::string> getCountry() override;
    std::optional<IdentityAvatarGallery> getDefaultAvatarGallery() override;
    void setDefaultAvatarGallery(const IdentityAvatarGallery& gallery) override;
    // Finding a user's avatar takes two lookups: this one gives the avatar id, and getAvatar turns
    // that id into the avatar. Either can come back empty, so test both results.
    std::optional<int> getUserAvatarMapping(const std::string& nodusId) override;
    std::optional<IdentityAvatar> getAvatar(int avatarId) override;
    void updateAvatarCacheWithAvatarArray(const std::vector<IdentityAvatar>& avatars) override;
    // In each pair the text is the user's id and the number the avatar id, the same order as in
    // updateUserAvatarMapWithNodusId.
    void updateUserAvatarMapWithArray(const std::vector<std::pair<std::string, int>>& pairs) override;
    void updateUserAvatarMapWithNodusId(const std::string& nodusId, int avatarId) override;
    int MTXKOTAN_GetAvatarsByUserIds(const std::vector<std::string>& nodusIds) override;
    int MTXKOTAN_GetAvatarsByGalleryId(int galleryId) override;
    int MTXKOTAN_SetUserAvatar(int avatarId) override;
    bool isFriendListStale() override;
    void clearSentInvites() override;
    std::vector<SocialUser> getBasicUserInfoWithNodusIds(const std::vector<std::string>& nodusIds) override;
    int MTXKOTAN_GetFriendIdListPrivate() override;
    int GetUserInfo(const std::vector<std::string>& nodusIds, const std::vector<std::string>& confluoIds) override;
    // The optional holds a bool, so a plain test of the result only asks whether an answer exists:
    // a present false passes it. Read the value itself to learn the answer, and treat nullopt as
    // unknown.
    std::optional<bool> getIsAppUserWithConfluoId(const std::string& confluoId) override;
    // Both lists have the same type, so a swap compiles and would turn each user's answer into its
    // opposite.
    void updateIsAppUserCacheWithAppUserConfluoIds(const std::vector<std::string>& appUsers,
                                                   const std::vector<std::string>& notAppUsers) override;
    void setUserFeedsPaginationNum(int pageNum, int pageSize) override;
    void deleteNewsFeed(const std::string& newsFeedId) override;
    void deleteChallengesFeedsDisplayed(const std::string& newsFeedId) override;
    std::optional<Value> getSentInvites() override;
    std::optional<Value> getReceivedInvites() override;
    void updateSentInvites(const Value& invitations) override;
    void updateReceivedInvites(const Value& invitations) override;
    // As with getIsAppUserWithConfluoId, nullopt is a third state beside true and false, and
    // testing the optional alone does not read the visibility.
    std::optional<bool> getProfileVisibilityWithNodusId(const std::string& nodusId) override;
    void updateProfileVisibilityCacheWithNodusId(const std::string& nodusId, bool visible) override;
    std::optional<Value> getUserProfile(const std::string& nodusId) override;
    void updateUserProfileCache(const std::string& nodusId, const Value& userProfile) override;
    bool isIdInFriendsList(const std::string& nodusId) override;
    void setCachedAllFriendsIds(const std::vector<std::string>& nodusIds) override;
    void updateInvites(const std::vector<std::string>& nodusIds) override;
    void removeCurrentInviter() override;
    void cancelCurrentInviter() override;
    void setFeedsLanguage(const std::string& language) override;
    void setLogoMessageLanguage(const std::string& language) override;
    void resetUpdateDates() override;
};

} // namespace zorb

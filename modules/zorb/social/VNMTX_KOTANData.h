// The social SDK's memory of what the identity, user id, back-end and feed
// services answered: ids and the encrypted login token, the friend list,
// users, avatars, profiles, owned games, the news and challenge feeds with
// the overlay's badges, and the platform's switches. Most entries carry the
// time they were stored and are dropped when read after their lifetime, so
// the chains answer from here while it is fresh. The whole state that
// outlives a run is the file "kotanCache" of the Caches folder. Main thread
// only; no locks.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/IdentityUserProfile.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"
#include "zorb/wire/ContentRecordArchive.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorb {

// A cached value and when it was stored (seconds since 1970, UTC).
template <class T>
struct TimedEntry {
    double m_UpdateTimeStamp = 0;
    T m_Data{};
};

class VNMTX_KOTANData {
public:
    // Lifetimes in seconds: an entry is fresh while its age is not greater.
    static constexpr double kAvatarGalleryLifetime = 604800;
    static constexpr double kBasicUserInfoLifetime = 7200;
    static constexpr double kAvatarLifetime = 1209600;
    static constexpr double kUserAvatarMapLifetime = 7200;
    static constexpr double kConfluoRuckusLifetime = 7776000;
    static constexpr double kIsAppUserLifetime = 7200;
    static constexpr double kUserProfileLifetime = 7200;
    static constexpr double kProfileVisibilityLifetime = 1200;
    static constexpr double kGlobalLogoLifetime = 3600;
    static constexpr double kGameLogoLifetime = 86400;
    static constexpr double kGamesOwnedLifetime = 86400;
    static constexpr double kGamesInfoLifetime = 604800;
    static constexpr double kCountryLifetime = 1814400;
    static constexpr double kRegistrationCountryLifetime = 86400;
    static constexpr double kInvitesLifetime = 120;
    static constexpr double kFriendListLifetime = 1200;
    static constexpr int kNewsFeedLimit = 100;
    static constexpr const char* kFileKey = "kotanCache";

    VNMTX_KOTANData() = default;

    // The clock every time stamp is taken from; an empty function restores
    // the system's wall clock.
    static void SetClock(std::function<double()> clock);
    static double Now();

    // Persistence.
    void init();
    std::vector<uint8_t> getData() const;
    // False only when the bytes are not an archive whose root is a
    // dictionary (or nothing); no field changes then.
    bool loadFromData(const std::vector<uint8_t>& bytes);
    // The file through the preferences; false when there is none or it does
    // not read.
    bool load();
    // False when the file could not be written (the old one stays whole).
    bool save();
    bool clear();
    bool clearSessionCache();

    // Friend list and users.
    void setCachedAllFriendsIds(const std::vector<std::string>& ids);
    const std::optional<std::vector<std::string>>& getFriendIdList() const { return mCachedAllFriendsIds; }
    std::optional<double> getFriendListUpdateTime() const { return mCachedAllFriendsIdsTimeStamp; }
    bool isFriendListStale() const;
    bool isIdInFriendsList(const std::string& nodusId) const;
    void clearCachedAllFriendsIds();
    int getFriendCountLimit() const { return 100; }
    void updateBasicUserInfoWithSocialUsers(const std::vector<SocialUser>& users);
    std::vector<SocialUser> getBasicUserInfoWithNodusIds(const std::vector<std::string>& nodusIds);
    std::vector<SocialUser> getBasicUserInfoWithConfluoIds(const std::vector<std::string>& confluoIds);
    // `current` is the flat interface's current user, none when there is none.
    void clearBasicUserInfosExceptCurrentUser(const std::optional<SocialUser>& current);
    void updateNodusIdFromConfluoId(const std::string& confluoId);
    std::vector<SocialUser> getFullSocialUserWithNodusIds(const std::vector<std::string>* nodusIds,
                                                          const std::vector<std::string>* confluoIds);
    // False for "0", true for the signed-in account's user id, else the
    // fresh cached flag or none.
    std::optional<bool> getIsAppUserWithConfluoId(const std::string& confluoId);
    void updateIsAppUserCacheWithConfluoId(const std::string& confluoId, bool isAppUser);
    void updateIsAppUserCacheWithAppUserConfluoIds(const std::vector<std::string>& appUsers,
                                                   const std::vector<std::string>& otherUsers);
    std::optional<std::string> getConfluoIdRuckusIdMapping(const std::string& confluoId);
    void updateConfluoIdRuckusIdMap(const std::string& confluoId, const std::string& ruckusId);
    void updateConfluoIdRuckusIdMapWithArray(const Value& idPairs);
    std::optional<int> getProfileVisibilityWithNodusId(const std::string& nodusId);
    void updateProfileVisibilityCacheWithNodusId(const std::string& nodusId, int visible);
    // Profiles as the user service answered them.
    std::optional<Value> getUserProfile(const std::string& nodusId);
    void updateUserProfileCache(const std::string& nodusId, const Value& profile);
    void clearUserProfileCacheWithNodusId(const std::string& nodusId);

    // Avatars and galleries.
    void updateAvatarCache(const IdentityAvatar& avatar);
    void updateAvatarCacheWithAvatarArray(const std::vector<IdentityAvatar>& avatars);
    std::optional<IdentityAvatar> getAvatar(int avatarId);
    void updateUserAvatarMapWithNodusId(const std::string& nodusId, int avatarId);
    void updateUserAvatarMapWithArray(const std::vector<std::pair<std::string, int>>& pairs);
    std::optional<int> getUserAvatarMapping(const std::string& nodusId);
    void clearUserAvatarMappingWithNodusId(const std::string& nodusId);
    void clearAllUserAvatarMappings();
    void setDefaultAvatarGallery(const IdentityAvatarGallery& gallery);
    void addGalleryToAvatarGalleryCache(const IdentityAvatarGallery& gallery);
    std::optional<IdentityAvatarGallery> getAvatarGallery(int galleryId);
    std::optional<IdentityAvatarGallery> getDefaultAvatarGallery();

    // Invitation lists, logo messages, games, countries and switches.
    void updateSentInvites(const Value& invitations);
    void updateReceivedInvites(const Value& invitations);
    std::optional<Value> getSentInvites();
    std::optional<Value> getReceivedInvites();
    void clearSentInvites() { mSentInvites.reset(); }
    void clearReceivedInvites() { mReceivedInvites.reset(); }
    void updateGlobalLogoMessages(const Value& messages, const std::string& language);
    void updateGameLogoMessages(const Value& messages, const std::string& language);
    Value getGlobalLogoMessages() const { return mGlobalLogoMessages.value_or(Value()); }
    Value getGameLogoMessages() const { return mGameLogoMessages.value_or(Value()); }
    bool isGlobalLogoMessageUpdated() const;
    bool isGameLogoMessageUpdated() const;
    void setLogoMessageLanguage(const std::string& language);
    void updateLastGlobalLogoMessageId();
    // Game infos as the game service answered them, keyed by sell id.
    void updateGameInfo(int sellId, const Value& gameInfo);
    void updateGameInfoWithDictionary(const Value& gamesData);
    std::optional<Value> getGameInfo(int sellId);
    void updateGamesOwned(const std::string& confluoId, const std::vector<int>& sellIds);
    void updateGamesOwnedWithArray(const Value& gamesOwnedByUser);
    std::optional<std::vector<int>> getGamesOwned(const std::string& confluoId);
    void clearGamesOwned(const std::string& confluoId) { mGamesOwned.erase(confluoId); }
    void updateLastUIDBySetOwnedGame(const std::string& confluoId) { mLastUIDBySetOwnedGame = confluoId; }
    bool compareLastUIDBySetOwnedGameWith(const std::string& confluoId) const
    {
        return mLastUIDBySetOwnedGame && *mLastUIDBySetOwnedGame == confluoId;
    }
    void updateCountryCache(const std::string& country);
    std::optional<std::string> getCountry();
    std::optional<std::string> getRegistrationCountry();
    void updateVeloraDisabledMessage(const RegistrationMessage& message) { mVeloraDisabledMessage = message; }
    const std::optional<RegistrationMessage>& getVeloraDisabledMessage() const { return mVeloraDisabledMessage; }
    void clearVeloraDisabledMessage() { mVeloraDisabledMessage.reset(); }
    void updateVeloraLoginDisabled(bool disabled) { Stamp(mVeloraLoginDisabled, disabled); }
    void updateVeloraAutoLoginDisabled(bool disabled) { Stamp(mVeloraAutoLoginDisabled, disabled); }
    void updateVeloraUIDisabled(bool disabled) { Stamp(mVeloraUIDisabled, disabled); }
    void updateVeloraLogoDisabled(bool disabled) { Stamp(mVeloraLogoDisabled, disabled); }
    bool isVeloraLoginDisabled() const { return mVeloraLoginDisabled && mVeloraLoginDisabled->m_Data; }
    bool isVeloraAutoLoginDisabled() const { return mVeloraAutoLoginDisabled && mVeloraAutoLoginDisabled->m_Data; }
    bool isVeloraUIDisabled() const { return mVeloraUIDisabled && mVeloraUIDisabled->m_Data; }
    bool isVeloraLogoDisabled() const { return mVeloraLogoDisabled && mVeloraLogoDisabled->m_Data; }
    void supportsOrientation(int orientation);
    bool isOrientationSupported(int orientation) const;
    void clearSupportedOrientations() { mSupportedOrientations = 0; }

    // The news feed, challenge and invitation flags and the badges.
    void updateNewsFeeds(const NewsFeed& answer);
    std::vector<NewsFeed_Content> getNewsFeeds() const;
    std::optional<NewsFeed_Content> getFirstNewsFeeds() const;
    void setUserFeedsPaginationNum(int pageNum, int pageSize, int sorting = 1);
    bool hasNewsFeedsCache() const { return !mNewsFeeds.empty(); }
    void clearNewsFeeds();
    void deleteNewsFeed(const std::string& newsFeedId);
    void deleteNewsFeedsFromUser(const std::string& ownerId);
    void deleteNewsFeedsFromRemovedFriends();
    void checkNewsFeedsCacheOverLimit();
    void setLoginTime() { mLoginTime = Now(); }
    int getNewsFeedsCountNewerThanLoginTime();
    bool isFriendListUpdatedSinceLastNewsFeedUpdate() const;
    void setFeedsLanguage(const std::string& language);
    const std::optional<std::string>& getFeedsLanguage() const { return mCachedNewsFeedLanguage; }
    void updateChallengesFeedsDisplayed(const NewsFeed& answer);
    void deleteChallengesFeedsDisplayed(const std::string& challengeId);
    void setAllChallengesFeedsAlreadyDisplayed();
    void updateInvites(const std::vector<std::string>& inviterIds);
    void setInviteAlreadyDisplayed(const std::string& inviterId);
    void setAllInvitesAlreadyDisplayed();
    void setCurrentInviter(const std::string& inviterId) { mInviterAcceptedOrDeclined = inviterId; }
    void cancelCurrentInviter() { mInviterAcceptedOrDeclined.reset(); }
    void removeCurrentInviter();
    int getNewsFeedsBadgeCounter() const { return mNewsFeedsBadgeCounter; }
    int getChallengesFeedsBadgeCounter() const { return mChallengesFeedsBadgeCounter; }
    int getInvitesBadgeCounter() const { return mInvitesBadgeCounter; }
    void setNewsFeedsBadgeCounter(int count) { mNewsFeedsBadgeCounter = count; }
    void setChallengesFeedsBadgeCounter(int count) { mChallengesFeedsBadgeCounter = count; }
    void setInvitesBadgeCounter(int count) { mInvitesBadgeCounter = count; }
    void resetNewsFeedsBadgeCounter() { mNewsFeedsBadgeCounter = 0; }
    void resetChallengesFeedsBadgeCounter() { mChallengesFeedsBadgeCounter = 0; }
    void resetInvitesBadgeCounter() { mInvitesBadgeCounter = 0; }
    void decNewsFeedsBadgeCounter()
    {
        if (mNewsFeedsBadgeCounter > 0)
            --mNewsFeedsBadgeCounter;
    }
    // Recounts from the flags.
    void setChallengesFeedsBadgeCounter();
    void setInvitesBadgeCounter();
    int getFriendsBadgeCounter() const { return mChallengesFeedsBadgeCounter + mInvitesBadgeCounter; }
    int getAllBadgesCounter() const
    {
        return mNewsFeedsBadgeCounter + mChallengesFeedsBadgeCounter + mInvitesBadgeCounter;
    }

    // Login data.
    const std::optional<std::string>& encryptedToken() const { return mEncryptedToken; }
    void setEncryptedToken(const std::optional<std::string>& token) { mEncryptedToken = token; }
    const std::optional<std::string>& vnMobileID() const { return mVNMobileID; }
    void setVnMobileID(const std::optional<std::string>& id) { mVNMobileID = id; }

    // The fields, in the order of the file's table.
    std::optional<std::string> mVNMobileID;
    std::optional<std::string> mEncryptedToken;
    std::optional<std::string> mNodusId;
    std::optional<std::vector<std::string>> mCachedAllFriendsIds;
    std::optional<double> mCachedAllFriendsIdsTimeStamp;
    std::unordered_map<int, TimedEntry<IdentityAvatarGallery>> mAvatarGalleries;
    int mDefaultAvatarGalleryId = -1;
    std::unordered_map<std::string, TimedEntry<SocialUser>> mBasicUserInfos;
    std::unordered_map<int, TimedEntry<IdentityAvatar>> mAvatars;
    std::unordered_map<std::string, TimedEntry<int>> mUserAvatarMap;
    std::unordered_map<std::string, TimedEntry<std::string>> mConfluoRuckusMap;
    std::unordered_map<std::string, TimedEntry<bool>> mIsAppUser;
    std::map<std::string, NewsFeed_Content> mNewsFeeds;
    int mNewsFeedsBadgeCounter = 0;
    std::optional<double> mLoginTime;
    std::optional<double> mNewsFeedsLastReceivedTime;
    std::map<std::string, std::string> mChallengesFeedsDisplayed;
    int mChallengesFeedsBadgeCounter = 0;
    bool mMustUpdateNewsFeedsLanguage = false;
    std::optional<std::string> mCachedNewsFeedLanguage;
    int mInvitesBadgeCounter = 0;
    std::optional<std::map<std::string, std::string>> mInvitesCached;
    std::optional<std::string> mInviterAcceptedOrDeclined;
    std::unordered_map<std::string, TimedEntry<Value>> mUserProfiles;
    std::unordered_map<std::string, TimedEntry<int>> mProfileVisibility;
    std::optional<double> mGlobalLogoMessageLastUpdatedTime;
    std::optional<double> mGameLogoMessageLastUpdatedTime;
    int mLastGlobalLogoMessageId = -1;
    std::optional<Value> mGlobalLogoMessages = Value::MakeDictionary();
    std::optional<Value> mGameLogoMessages = Value::MakeDictionary();
    std::optional<std::string> mCachedLogoMessageLanguage;
    std::unordered_map<std::string, TimedEntry<std::vector<int>>> mGamesOwned;
    std::unordered_map<int, TimedEntry<Value>> mGamesInfo;
    int mFeedPageNum = 0;
    int mFeedPageSize = 20;
    int mFeedSorting = 1;
    std::optional<std::string> mLastUIDBySetOwnedGame;
    std::optional<TimedEntry<std::string>> mCountryCache;
    std::optional<TimedEntry<std::string>> mRegistrationCountryCache;
    std::optional<TimedEntry<Value>> mSentInvites;
    std::optional<TimedEntry<Value>> mReceivedInvites;
    std::optional<RegistrationMessage> mVeloraDisabledMessage;
    std::optional<TimedEntry<bool>> mVeloraLoginDisabled;
    std::optional<TimedEntry<bool>> mVeloraAutoLoginDisabled;
    std::optional<TimedEntry<bool>> mVeloraUIDisabled;
    std::optional<TimedEntry<bool>> mVeloraLogoDisabled;
    // Orientations 1 to 4.
    uint32_t mSupportedOrientations = 0x1E;

private:
    static void Stamp(std::optional<TimedEntry<bool>>& entry, bool value)
    {
        entry = TimedEntry<bool>{Now(), value};
    }
    void RecountInvites();
};

// The process's social cache: made by the flat interface's start, null
// before it.
extern VNMTX_KOTANData* g_KOTANData;

// The news feed orders: below 0 when `a` goes first, 0 when equal, above
// 0 when `b` goes first. By date the later goes first; by id the larger
// (as a signed 64-bit number) goes first.
int SortFeedByDate(const NewsFeed_Content& a, const NewsFeed_Content& b, void* context);
int SortFeedById(const NewsFeed_Content& a, const NewsFeed_Content& b, void* context);

} // namespace zorb

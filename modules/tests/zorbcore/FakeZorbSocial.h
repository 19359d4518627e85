// A started social module for the chains' tests: its cache is real (entries
// go stale after the social data store's lifetimes on the test's clock) and
// each module request answers what the test scripted for it, in order, on
// the manager's next completion walk, or never.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/InvitationChains.h"
#include "zorb/core/SocialChainValues.h"
#include "zorb/core/ZorbSocial.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zt {

// Plays the social module in memory, so a chain can run with no back end. Module requests go
// through Request, which logs the call, takes an id from the core controller and picks an answer
// from `answers`, then from `nextAnswer`. That answer passes the request's `stores` hook and its
// own handler, if it has them, before it is delivered. Timed caches keep a value beside the
// m_Clock reading of its update, and their readers compare its age with a lifetime constant, so
// moving the test's clock forward expires entries. The answer is picked inside the call, so a test
// must script it before the chain makes the request.
class FakeZorbSocial : public zorb::DefaultZorbSocial {
public:
    // One scripted outcome: the event id sent with the request's id, and the payload that goes
    // with it.
    struct Answer {
        int event = 0;
        zorb::Value data;
    };
    // Seconds a cached back-end id pair stays fresh (90 days).
    static constexpr double kRuckusIdLifetime = 90.0 * 24 * 3600;

    // Seconds a cached game info stays fresh (seven days).
    static constexpr double kGameInfoLifetime = 7.0 * 24 * 3600;

    // The clock must count in seconds, like the lifetimes, and must not be empty: calling an empty
    // std::function throws, and that would surface at the first timed cache access rather than
    // here.
    explicit FakeZorbSocial(std::function<double()> clock) : m_Clock(std::move(clock)) {}

    // True from the start, so a test need not call MTXKOTAN_Start. While false, Request still logs
    // calls but returns -1 for them.
    bool started = true;
    // Request does not look at this flag; among the module requests just MTXKOTAN_SetUserAvatar
    // does, so the others are answered even while logged out.
    bool loggedIn = false;
    // Set by the test. SetCurrentUserInfo does not fill it but records its arguments in
    // currentUserInfo, so a chain that needs a current user must have one put here.
    std::optional<zorb::SocialUser> currentUser;
    std::optional<std::string> authToken;
    int renewTimerResets = 0;
    int logOuts = 0;
    // Empty until the first updateLastUIDBySetOwnedGame, and not reset by a log-out.
    std::optional<std::string> lastSetOwnedGameUID;
    // Request name → its answers, taken one per call; a call past the last
    // one (or never scripted) is not answered.
    std::map<std::string, std::deque<Answer>> answers;
    // Request name → what the module itself stores when one of its answers
    // arrives.
    std::map<std::string, std::function<void(FakeZorbSocial&, const Answer&)>> stores;
    // Request name → the id it answers instead of a fresh one (-1 refuses).
    std::map<std::string, int> refused;
    // Every module request as "Name(arguments)", in order.
    std::vector<std::string> calls;
    // Where a request without a scripted answer takes one (none: never
    // answered), and how an answer is delivered (unset: on the manager's
    // next completion walk).
    std::function<std::optional<Answer>()> nextAnswer;
    // Runs inside Request, before the id is returned, so a receiver reached from here gets an id
    // its caller does not hold yet.
    std::function<void(int requestId, const Answer&)> deliver;

    bool MTXKOTAN_IsStarted() override { return started; }
    bool MTXKOTAN_IsLoggedIn() override { return loggedIn; }
    int MTXKOTAN_Start() override
    {
        started = true;
        return 0;
    }
    // Clears the login state but none of the caches, nor the cached id and encrypted token. The
    // call is counted even when nobody was logged in.
    int MTXKOTAN_LogOut() override
    {
        ++logOuts;
        // Read before the flag is cleared, because the result tells whether there was a login to
        // end: 1 if so, 0 if not.
        bool was = loggedIn;
        loggedIn = false;
        currentUser.reset();
        authToken.reset();
        return was ? 1 : 0;
    }
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override { return authToken; }
    std::optional<zorb::SocialUser> GetCurrentUser() override { return currentUser; }

    // An entry exactly as old as its lifetime still counts as fresh: stored at 0, it is returned
    // at 7,776,000 seconds and gives nullopt at 7,776,001. A stale entry stays in the map until an
    // update overwrites it.
    std::optional<std::string> getConfluoIdRuckusIdMapping(const std::string& confluoId) override
    {
        auto pair = m_RuckusIds.find(confluoId);
        if (pair == m_RuckusIds.end() || m_Clock() - pair->second.second > kRuckusIdLifetime)
            return std::nullopt;
        return pair->second.first;
    }
    // Storing the same pair again restarts its 90 days, since the time is replaced together with
    // the value.
    void updateConfluoIdRuckusIdMap(const std::string& confluoId, const std::string& ruckusId) override
    {
        m_RuckusIds[confluoId] = {ruckusId, m_Clock()};
    }
    // An unknown game and a stale one look the same to the caller: both give nullopt.
    std::optional<zorb::Value> getGameInfo(int sellId) override
    {
        auto info = m_GameInfos.find(sellId);
        if (info == m_GameInfos.end() || m_Clock() - info->second.second > kGameInfoLifetime)
            return std::nullopt;
        return info->second.first;
    }
    // Merges into the cache: games missing from the dictionary keep their old info and their old
    // time.
    void updateGameInfoWithDictionary(const zorb::Value& gamesData) override
    {
        // Keys are sell ids in decimal text, so "120" is stored under 120. std::stoi throws on a
        // key that does not begin with a number or does not fit an int.
        for (const auto& [key, info] : gamesData.Entries())
            m_GameInfos[std::stoi(key)] = {info, m_Clock()};
    }
    // Does not touch authToken by itself. The token changes when the chain calls
    // MTXKOTAN_SetAuthTokenString, or when the test's `stores` hook for "GetAuthToken" sets it.
    int MTXKOTAN_GetAuthToken(const std::string& confluoId, const std::string& encryptedToken) override
    {
        return Request("GetAuthToken", confluoId + "," + encryptedToken);
    }
    void MTXKOTAN_SetAuthTokenString(const std::string& token) override { authToken = token; }
    int MTXKOTAN_AuthenticateKotanUser(const std::string& confluoId, const std::string& encryptedToken) override
    {
        return Request("AuthenticateKotanUser", confluoId + "," + encryptedToken);
    }
    int MTXKOTAN_AuthenticateKotanUserWithEmail(const std::string& confluoId, const std::string& email,
                                                const std::string& password) override
    {
        return Request("AuthenticateKotanUserWithEmail", confluoId + "," + email + "," + password);
    }
    int MTXKOTAN_AuthenticateNodusOnlyUser(const std::string& email, const std::string& password,
                                           const std::string& username) override
    {
        return Request("AuthenticateNodusOnlyUser", email + "," + password + "," + username);
    }
    int MTXKOTAN_MapFacebookUser(const std::string& facebookId) override
    {
        return Request("MapFacebookUser", facebookId);
    }
    int renewTimerStops = 0;
    int loginTimes = 0;
    int saves = 0;
    // What SetCurrentUserInfo was last given, as nodus id and confluo id, for a test to check.
    std::optional<std::pair<int64_t, std::string>> currentUserInfo;
    std::optional<std::string> cachedConfluoId;
    std::optional<std::string> cachedEncryptedToken;
    void MTXKOTAN_StopRenewAuthTokenTimer() override { ++renewTimerStops; }
    void SetLoggedIn(bool value) override { loggedIn = value; }
    void SetCurrentUserInfo(int64_t nodusId, const std::string& confluoId) override
    {
        currentUserInfo = std::make_pair(nodusId, confluoId);
    }
    // Has no lifetime, unlike the timed caches: the id stays until it is set again, as does the
    // encrypted token.
    std::optional<std::string> vnMobileID() override { return cachedConfluoId; }
    void setVnMobileID(const std::string& confluoId) override { cachedConfluoId = confluoId; }
    std::optional<std::string> encryptedToken() override { return cachedEncryptedToken; }
    void setEncryptedToken(const std::string& token) override { cachedEncryptedToken = token; }
    void setLoginTime() override { ++loginTimes; }
    void SaveSocialCache() override { ++saves; }
    // Seconds the global and the game's logo messages stay current.
    static constexpr double kGlobalLogoMessagesLifetime = 3600;
    // 24 times the global lifetime, so two hours after both lists were stored the game's is still
    // current and the global one is not.
    static constexpr double kGameLogoMessagesLifetime = 24.0 * 3600;
    std::optional<zorb::RegistrationMessage> disabledMessage;
    // Set by the test; updateGlobalLogoMessages leaves it as it is.
    int lastGlobalLogoMessageId = 0;
    // The language each logo-message update came in.
    std::vector<std::string> logoMessageLanguages;
    std::optional<zorb::RegistrationMessage> getVeloraDisabledMessage() override { return disabledMessage; }
    void updateVeloraDisabledMessage(const zorb::RegistrationMessage& message) override { disabledMessage = message; }
    // Returns the stored messages whatever their age, and a default Value before the first update.
    // A caller that cares about age must ask isGlobalLogoMessageUpdated.
    zorb::Value mGlobalLogoMessages() override { return m_GlobalLogo.first; }
    zorb::Value mGameLogoMessages() override { return m_GameLogo.first; }
    // False until the first update, because the stored time is an empty optional and there is no
    // age to compare.
    bool isGlobalLogoMessageUpdated() override
    {
        return m_GlobalLogo.second && m_Clock() - *m_GlobalLogo.second <= kGlobalLogoMessagesLifetime;
    }
    bool isGameLogoMessageUpdated() override
    {
        return m_GameLogo.second && m_Clock() - *m_GameLogo.second <= kGameLogoMessagesLifetime;
    }
    int mLastGlobalLogoMessageId() override { return lastGlobalLogoMessageId; }
    // Global and game updates append to the same language list, so a test sees the order in which
    // the two kinds came in.
    void updateGlobalLogoMessages(const zorb::Value& messages, const std::string& language) override
    {
        m_GlobalLogo = {messages, m_Clock()};
        logoMessageLanguages.push_back(language);
    }
    void updateGameLogoMessages(const zorb::Value& messages, const std::string& language) override
    {
        m_GameLogo = {messages, m_Clock()};
        logoMessageLanguages.push_back(language);
    }
    std::optional<std::string> registrationCountry;
    std::optional<std::string> getRegistrationCountry() override { return registrationCountry; }
    // The arguments are logged in parameter order with the two opt-ins last as 1 or 0, so a call
    // that accepts the global one alone ends in ",1,0)". Commas inside an argument are not
    // escaped.
    int MTXKOTAN_RegisterKotanUser(const std::string& confluoId, const std::string& username, const std::string& email,
                                   const std::string& password, const std::string& birthdate,
                                   const std::string& countryCode, const std::string& language,
                                   const std::string& termsVersion, const std::string& status, bool globalOptIn,
                                   bool partnerOptIn) override
    {
        return Request("RegisterKotanUser", confluoId + "," + username + "," + email + "," + password + "," +
                                                birthdate + "," + countryCode + "," + language + "," + termsVersion +
                                                "," + status + "," + (globalOptIn ? "1" : "0") + "," +
                                                (partnerOptIn ? "1" : "0"));
    }
    int MTXKOTAN_ChangePassword(const std::string& password) override { return Request("ChangePassword", password); }
    int MTXKOTAN_ChangeDiscoverableByEmail(bool discoverable) override
    {
        return Request("ChangeDiscoverableByEmail", discoverable ? "1" : "0");
    }
    void MTXKOTAN_ResetRenewAuthTokenTimer() override { ++renewTimerResets; }
    // False while no id has been recorded, even for an empty userId, because the optional is
    // tested before the comparison.
    bool compareLastUIDBySetOwnedGameWith(const std::string& userId) override
    {
        return lastSetOwnedGameUID && *lastSetOwnedGameUID == userId;
    }
    void updateLastUIDBySetOwnedGame(const std::string& userId) override { lastSetOwnedGameUID = userId; }

    // Seconds a user's cached owned games stay fresh (one day).
    static constexpr double kGamesOwnedLifetime = 24.0 * 3600;
    // An empty vector and nullopt differ: the first is a fresh record of a user who owns no games,
    // the second means nothing fresh is known.
    std::optional<std::vector<int>> getGamesOwned(const std::string& confluoId) override
    {
        auto owned = m_GamesOwned.find(confluoId);
        if (owned == m_GamesOwned.end() || m_Clock() - owned->second.second > kGamesOwnedLifetime)
            return std::nullopt;
        return owned->second.first;
    }
    // Replaces a user's list rather than adding to it: {1, 2} followed by an update with {3}
    // leaves {3}. Users missing from the update keep their list and its time.
    void updateGamesOwnedWithArray(const zorb::Value& gamesOwnedByUser) override
    {
        for (const auto& [userId, sellIds] : gamesOwnedByUser.Entries()) {
            std::vector<int> owned;
            // Sell ids arrive as numbers in a Value, and the cast to int drops any fraction.
            for (const zorb::Value& sellId : sellIds.Elements())
                owned.push_back(static_cast<int>(sellId.AsNumber()));
            m_GamesOwned[userId] = {owned, m_Clock()};
        }
    }

    // Seconds an avatar (and the default gallery) and a user's avatar id
    // stay fresh: 14 days and two hours.
    static constexpr double kAvatarLifetime = 14.0 * 24 * 3600;
    static constexpr double kUserAvatarLifetime = 2.0 * 3600;
    // Has no lifetime: it holds until the test or updateCountryCache changes it.
    std::optional<std::string> country;
    // The users the cache knows, by identity id.
    std::map<std::string, zorb::SocialUser> users;
    // Every batch the avatar cache and the user-to-avatar map were given.
    std::vector<std::vector<zorb::IdentityAvatar>> avatarBatches;
    std::vector<std::vector<std::pair<std::string, int>>> userAvatarBatches;

    std::optional<std::string> getCountry() override { return country; }
    // Gives nullopt both before a gallery is set and once it is older than 14 days; the old
    // gallery itself stays in place until the next set.
    std::optional<zorb::IdentityAvatarGallery> getDefaultAvatarGallery() override
    {
        if (!m_Gallery || m_Clock() - m_Gallery->second > kAvatarLifetime)
            return std::nullopt;
        return m_Gallery->first;
    }
    void setDefaultAvatarGallery(const zorb::IdentityAvatarGallery& gallery) override
    {
        m_Gallery = std::make_pair(gallery, m_Clock());
    }
    // The mapping expires long before the avatar it points to. Three hours after both were stored,
    // this gives nullopt while getAvatar still returns the avatar.
    std::optional<int> getUserAvatarMapping(const std::string& nodusId) override
    {
        auto pair = m_UserAvatars.find(nodusId);
        if (pair == m_UserAvatars.end() || m_Clock() - pair->second.second > kUserAvatarLifetime)
            return std::nullopt;
        return pair->second.first;
    }
    std::optional<zorb::IdentityAvatar> getAvatar(int avatarId) override
    {
        auto avatar = m_Avatars.find(avatarId);
        if (avatar == m_Avatars.end() || m_Clock() - avatar->second.second > kAvatarLifetime)
            return std::nullopt;
        return avatar->second.first;
    }
    // Records the whole batch, even an empty one, then caches avatar by avatar. If an id occurs
    // twice in a batch, the later avatar stays.
    void updateAvatarCacheWithAvatarArray(const std::vector<zorb::IdentityAvatar>& avatars) override
    {
        avatarBatches.push_back(avatars);
        for (const zorb::IdentityAvatar& avatar : avatars)
            m_Avatars[avatar.avatarId] = {avatar, m_Clock()};
    }
    void updateUserAvatarMapWithArray(const std::vector<std::pair<std::string, int>>& pairs) override
    {
        userAvatarBatches.push_back(pairs);
        for (const auto& [nodusId, avatarId] : pairs)
            m_UserAvatars[nodusId] = {avatarId, m_Clock()};
    }
    // Goes through the array version, so a single update also shows up in userAvatarBatches, as a
    // batch of one.
    void updateUserAvatarMapWithNodusId(const std::string& nodusId, int avatarId) override
    {
        updateUserAvatarMapWithArray({{nodusId, avatarId}});
    }
    // The known users of the ids, with their cached avatar, in the ids' order.
    std::vector<zorb::SocialUser> getFullSocialUserWithNodusIds(const std::vector<std::string>* nodusIds,
                                                                const std::vector<std::string>* confluoIds) override
    {
        std::vector<zorb::SocialUser> found;
        // A null pointer counts as an empty list, so a caller may pass just one kind of id.
        for (const std::string& id : nodusIds ? *nodusIds : std::vector<std::string>()) {
            // An id that `users` does not know still yields a record, with just its nodusId set,
            // so this loop adds exactly one entry per id and keeps positions aligned with the
            // input.
            zorb::SocialUser user;
            auto known = users.find(id);
            if (known != users.end())
                user = known->second;
            user.nodusId = id;
            // Both lookups must be fresh, the user's avatar id and the avatar itself. If either
            // has expired, the avatar fields stay as the entry in `users` had them.
            if (std::optional<int> avatarId = getUserAvatarMapping(id))
                if (std::optional<zorb::IdentityAvatar> avatar = getAvatar(*avatarId)) {
                    user.avatar = *avatar;
                    user.isAvatarFetched = true;
                }
            found.push_back(user);
        }
        // These ids are matched by scanning `users`, so an unknown one adds nothing and two users
        // with the same vnmobileUserId are both added. No avatar is looked up here, and a user
        // named in both lists appears twice.
        for (const std::string& id : confluoIds ? *confluoIds : std::vector<std::string>())
            for (const auto& [nodusId, user] : users)
                if (user.vnmobileUserId == id)
                    found.push_back(user);
        return found;
    }
    // Seconds the cached friend list stays fresh (20 minutes).
    static constexpr double kFriendListLifetime = 20.0 * 60;
    // Counts calls to clearSentInvites, which leaves the cached list alone;
    // clearCachedAllFriendsIds is what drops it.
    int sentInviteClears = 0;
    int receivedInviteClears = 0;
    // Every batch of users the basic user infos were given.
    std::vector<std::vector<zorb::SocialUser>> userBatches;

    // For tests to seed the friend list. The time is taken here, so the 20 minutes run from this
    // call.
    void SetFriendIds(const std::vector<std::string>& ids) { m_FriendIds = std::make_pair(ids, m_Clock()); }
    // A list that was never set, or was cleared, counts as stale. A list stored at 0 is still good
    // at 1200 seconds and stale at 1201.
    bool isFriendListStale() override
    {
        return !m_FriendIds || m_Clock() - m_FriendIds->second > kFriendListLifetime;
    }
    // Returns the list even when it is stale; nullopt means there is none at all. Age is reported
    // separately by isFriendListStale.
    std::optional<std::vector<std::string>> getFriendIdList() override
    {
        if (!m_FriendIds)
            return std::nullopt;
        return m_FriendIds->first;
    }
    void clearSentInvites() override { ++sentInviteClears; }
    void clearReceivedInvites() override { ++receivedInviteClears; }
    // Unknown ids are skipped, so the result can be shorter than the input and must be matched by
    // id, not by position.
    std::vector<zorb::SocialUser> getBasicUserInfoWithNodusIds(const std::vector<std::string>& nodusIds) override
    {
        std::vector<zorb::SocialUser> found;
        for (const std::string& id : nodusIds)
            if (auto known = users.find(id); known != users.end())
                found.push_back(known->second);
        return found;
    }
    // Overwrites the whole record of a known user, so fields the new one leaves unset are lost,
    // including an avatar the old record carried.
    void updateBasicUserInfoWithSocialUsers(const std::vector<zorb::SocialUser>& batch) override
    {
        userBatches.push_back(batch);
        for (const zorb::SocialUser& user : batch)
            users[user.nodusId] = user;
    }
    // Device-user id → whether the user plays this game.
    std::map<std::string, bool> appUsers;
    // The map is keyed by nodus id, so each confluo id needs a scan of the values. Results follow
    // the order of the given ids, and ids without a match are left out.
    std::vector<zorb::SocialUser> getBasicUserInfoWithConfluoIds(const std::vector<std::string>& confluoIds) override
    {
        std::vector<zorb::SocialUser> found;
        for (const std::string& id : confluoIds)
            for (const auto& [nodusId, user] : users)
                if (user.vnmobileUserId == id)
                    found.push_back(user);
        return found;
    }
    // Nullopt means the flag was never learned, which a caller must keep apart from a known false.
    std::optional<bool> getIsAppUserWithConfluoId(const std::string& confluoId) override
    {
        auto flag = appUsers.find(confluoId);
        if (flag == appUsers.end())
            return std::nullopt;
        return flag->second;
    }
    // The second list is applied last, so an id present in both ends up as false. Ids in neither
    // list keep their flag.
    void updateIsAppUserCacheWithAppUserConfluoIds(const std::vector<std::string>& appUserIds,
                                                   const std::vector<std::string>& notAppUserIds) override
    {
        for (const std::string& id : appUserIds)
            appUsers[id] = true;
        for (const std::string& id : notAppUserIds)
            appUsers[id] = false;
    }
    // A semicolon parts the two id lists, so nodus ids 1 and 2 with no confluo ids are logged as
    // "GetUserInfo(1,2;)".
    int GetUserInfo(const std::vector<std::string>& nodusIds, const std::vector<std::string>& confluoIds) override
    {
        return Request("GetUserInfo", Joined(nodusIds) + ";" + Joined(confluoIds));
    }
    // The comma goes in front of an id once there is text before it, so {"1", "2"} gives "1,2" and
    // an empty list gives an empty string.
    static std::string Joined(const std::vector<std::string>& ids)
    {
        std::string joined;
        for (const std::string& id : ids)
            joined += (joined.empty() ? "" : ",") + id;
        return joined;
    }
    int SearchUsersByEmail(const std::vector<std::string>& emails) override
    {
        return Request("SearchUsersByEmail", Joined(emails));
    }
    int GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds) override
    {
        return Request("GetRegisteredUsersByFacebookId", Joined(facebookIds));
    }
    // Logged and scripted as "GetFriendIdList", without the method's suffix. `answers`, `stores`
    // and `refused` are looked up by the name passed to Request, not by the method's name.
    int MTXKOTAN_GetFriendIdListPrivate() override { return Request("GetFriendIdList", ""); }
    int MTXKOTAN_GetFriendListWithVeloraInfo() override { return Request("GetFriendListWithVeloraInfo", ""); }
    int MTXKOTAN_GetFrontEndGalleries(const std::string& locale) override
    {
        return Request("GetFrontEndGalleries", locale);
    }
    int MTXKOTAN_GetAvatarsByUserIds(const std::vector<std::string>& nodusIds) override
    {
        std::string joined;
        for (const std::string& id : nodusIds)
            joined += (joined.empty() ? "" : ",") + id;
        return Request("GetAvatarsByUserIds", joined);
    }
    int MTXKOTAN_GetAvatarsByGalleryId(int galleryId) override
    {
        return Request("GetAvatarsByGalleryId", std::to_string(galleryId));
    }
    // Without a login the result is -2 if the module is started and -1 if not, and no scripted
    // answer is used up.
    int MTXKOTAN_SetUserAvatar(int avatarId) override
    {
        if (!loggedIn) {
            // Logged by hand because this path returns without reaching Request; the logged-in
            // path must not do it as well, or the call would be listed twice.
            calls.push_back("SetUserAvatar(" + std::to_string(avatarId) + ")");
            return started ? -2 : -1;
        }
        return Request("SetUserAvatar", std::to_string(avatarId));
    }

    // The news-feed paging recorded, as "page/size", and the stories
    // dropped from the cached feeds and from the challenges shown.
    std::vector<std::string> feedPagings;
    std::vector<std::string> deletedFeeds;
    std::vector<std::string> deletedChallengeMarks;
    void setUserFeedsPaginationNum(int pageNum, int pageSize) override
    {
        feedPagings.push_back(std::to_string(pageNum) + "/" + std::to_string(pageSize));
    }
    void deleteNewsFeed(const std::string& newsFeedId) override { deletedFeeds.push_back(newsFeedId); }
    void deleteChallengesFeedsDisplayed(const std::string& newsFeedId) override
    {
        deletedChallengeMarks.push_back(newsFeedId);
    }

    // Seconds the cached invitation lists stay fresh.
    static constexpr double kInvitesLifetime = 120.0;
    int friendIdClears = 0;
    // Every batch of invitations each list was given.
    std::vector<zorb::Value> sentInviteBatches;
    std::vector<zorb::Value> receivedInviteBatches;

    // Forgets the friend ids and both invitation lists together, so the next reads give nullopt
    // and the friend list counts as stale. The recorded batches stay for the test to check.
    void clearCachedAllFriendsIds() override
    {
        ++friendIdClears;
        m_FriendIds.reset();
        m_SentInvites.reset();
        m_ReceivedInvites.reset();
    }
    std::optional<zorb::Value> getSentInvites() override { return FreshInvites(m_SentInvites); }
    std::optional<zorb::Value> getReceivedInvites() override { return FreshInvites(m_ReceivedInvites); }
    // The batch is kept for the test even after the cached copy has expired or been cleared.
    void updateSentInvites(const zorb::Value& invitations) override
    {
        sentInviteBatches.push_back(invitations);
        m_SentInvites = std::make_pair(invitations, m_Clock());
    }
    void updateReceivedInvites(const zorb::Value& invitations) override
    {
        receivedInviteBatches.push_back(invitations);
        m_ReceivedInvites = std::make_pair(invitations, m_Clock());
    }
    // The two unnamed strings are left out of the log, and a missing source is written as "none":
    // friend 42 without a source becomes "InviteFriend(42,none)".
    int MTXKOTAN_InviteFriend(int64_t friendNodusId, const std::string&, const std::string&,
                              const std::optional<std::string>& source) override
    {
        return Request("InviteFriend", std::to_string(friendNodusId) + "," + source.value_or("none"));
    }
    int MTXKOTAN_UnblockUser(const std::string& nodusId) override { return Request("UnblockUser", nodusId); }
    // Just the middle argument, the user asked about, reaches the log; a test cannot check the
    // other two through `calls`.
    int MTXKOTAN_GetBlockedStatus(const std::string&, const std::string& nodusId, const std::string&) override
    {
        return Request("GetBlockedStatus", nodusId);
    }
    int MTXKOTAN_AcceptInvite(int64_t invitationId, const std::optional<std::string>&) override
    {
        return Request("AcceptInvite", std::to_string(invitationId));
    }
    int MTXKOTAN_DeleteFriend(int64_t friendNodusId) override
    {
        return Request("DeleteFriend", std::to_string(friendNodusId));
    }
    // As the module's event handler does, a successful answer's
    // "invitations" become invitation records whose users' infos a chain
    // of their own fetches under the answer's request id.
    int MTXKOTAN_GetPendingSentInvites() override
    {
        // The handler returns true once the chain has taken over the request id, which keeps
        // Request from delivering the raw answer too.
        return Request("GetPendingSentInvites", "", [](int requestId, const Answer& answer) {
            // With another event, such as a scripted error, the handler declines and Request
            // delivers the answer as usual.
            if (answer.event != zorb::Event_GetPendingSentInvitesDone)
                return false;
            std::vector<zorb::IdentityInvite> invites;
            // Here the list's elements are the user ids themselves, while the received list holds
            // entries with a "userId" field. Scripted data must follow the matching shape.
            for (const zorb::Value* id : zorb::CappedList(answer.data, "invitations")) {
                zorb::IdentitySentInvite invite;
                invite.user.nodusId = zorb::DecimalIdOf(id);
                invites.push_back(invite);
            }
            // The Done event is passed for both success and error, whereas the received list names
            // an error event of its own.
            StartInviteUserInfo(requestId, invites, zorb::Event_GetPendingSentInvitesDone,
                                zorb::Event_GetPendingSentInvitesDone);
            return true;
        });
    }
    int MTXKOTAN_GetPendingReceivedInvites() override
    {
        // Works like the sent request: a Done answer is turned into a user info chain under the
        // same request id, and other events go through Request's normal delivery.
        return Request("GetPendingReceivedInvites", "", [](int requestId, const Answer& answer) {
            if (answer.event != zorb::Event_GetPendingReceivedInvitesDone)
                return false;
            std::vector<zorb::IdentityInvite> invites;
            for (const zorb::Value* entry : zorb::CappedList(answer.data, "invitations")) {
                zorb::IdentityReceivedInvite invite;
                // The id is read from the entry's "userId" field; nothing else in the entry is
                // carried into the record.
                invite.user.nodusId = zorb::DecimalIdOf(entry->Find("userId"));
                invites.push_back(invite);
            }
            StartInviteUserInfo(requestId, invites, zorb::Event_GetPendingReceivedInvitesDone,
                                zorb::Event_GetPendingReceivedInvitesError);
            return true;
        });
    }
    // Starts the chain that fetches the invited users' infos. It is given the first request's id
    // and the events for both outcomes, so the test's original id stays the one to watch.
    static void StartInviteUserInfo(int requestId, const std::vector<zorb::IdentityInvite>& invites, int success,
                                    int error)
    {
        auto chain = std::make_unique<zorb::CRInviteGetUserInfo>();
        chain->initWithInvites(invites);
        chain->initOriginalRequestId(requestId, success, error);
        chain->removeRequestIdOnFinish(false);
        // Must come last: the move hands the chain to the manager and leaves the local pointer
        // null, so the setup calls above cannot follow it.
        zorb::ChainedRequestManager::getInstance().addChainedRequest(std::move(chain));
    }

    // Seconds a cached visibility and a cached profile stay fresh.
    static constexpr double kVisibilityLifetime = 20.0 * 60;
    static constexpr double kProfileLifetime = 2.0 * 3600;
    std::vector<std::string> countryUpdates;
    // A cached false is a real answer, a profile known to be hidden; nullopt means the visibility
    // has to be asked for.
    std::optional<bool> getProfileVisibilityWithNodusId(const std::string& nodusId) override
    {
        // The current user's own profile is visible whatever the cache holds, even if false was
        // stored for that id.
        if (currentUser && currentUser->nodusId == nodusId)
            return true;
        auto cached = m_Visibility.find(nodusId);
        if (cached == m_Visibility.end() || m_Clock() - cached->second.second > kVisibilityLifetime)
            return std::nullopt;
        return cached->second.first;
    }
    void updateProfileVisibilityCacheWithNodusId(const std::string& nodusId, bool visible) override
    {
        m_Visibility[nodusId] = {visible, m_Clock()};
    }
    std::optional<zorb::Value> getUserProfile(const std::string& nodusId) override
    {
        auto cached = m_Profiles.find(nodusId);
        if (cached == m_Profiles.end() || m_Clock() - cached->second.second > kProfileLifetime)
            return std::nullopt;
        return cached->second.first;
    }
    void updateUserProfileCache(const std::string& nodusId, const zorb::Value& profile) override
    {
        m_Profiles[nodusId] = {profile, m_Clock()};
    }
    // Logs each new value as well as setting it, so a test can tell a repeated update from none.
    void updateCountryCache(const std::string& newCountry) override
    {
        countryUpdates.push_back(newCountry);
        country = newCountry;
    }
    int MTXKOTAN_CheckProfileVisibility(const std::string& nodusId) override
    {
        return Request("CheckProfileVisibility", nodusId);
    }
    int MTXKOTAN_GetProfilePrivacy() override { return Request("GetProfilePrivacy", ""); }
    int MTXKOTAN_ReportUser(const std::string& nodusId, const std::string& message,
                            const std::string& details) override
    {
        return Request("ReportUser", nodusId + "," + message + "," + details);
    }

    // A module request: its id, and its next scripted answer queued (or
    // taken by `handle` when it says so).
    int Request(const std::string& name, const std::string& arguments,
                const std::function<bool(int, const Answer&)>& handle = {})
    {
        // Logged before the checks below, so a request that is turned down still shows up in
        // `calls`.
        calls.push_back(name + "(" + arguments + ")");
        if (!started)
            return -1;
        // A refusal comes before an id is drawn and an answer taken, so both stay available. It
        // applies to each later call of that name until the test removes the entry.
        auto refusal = refused.find(name);
        if (refusal != refused.end())
            return refusal->second;
        // Drawn from the core's own counter rather than a local one, so it comes from the same
        // sequence as other ids taken there. It is used up even when no answer follows.
        int requestId = zorb::CoreController::Get().getNextRequestId();
        std::optional<Answer> answer;
        auto scripted = answers.find(name);
        // A queue that has run dry is treated like a name never scripted: with two answers queued,
        // the third call falls through to nextAnswer.
        if (scripted != answers.end() && !scripted->second.empty()) {
            answer = std::move(scripted->second.front());
            scripted->second.pop_front();
        } else if (nextAnswer) {
            answer = nextAnswer();
        }
        // The caller gets a valid id for which no event will come, which lets a test hold a chain
        // in its waiting state.
        if (!answer)
            return requestId;
        // Runs before the answer goes out, so whoever receives the event finds the caches already
        // updated.
        if (auto store = stores.find(name); store != stores.end())
            store->second(*this, *answer);
        // Asked after the store hook and before delivery. A true result means the handler now owns
        // the answer, so `deliver` and the event queue are both skipped.
        if (handle && handle(requestId, *answer))
            return requestId;
        if (deliver)
            deliver(requestId, *answer);
        else
            zorb::MTX_Events_Send_Delayed(answer->event, requestId, answer->data, false);
        return requestId;
    }

private:
    std::function<double()> m_Clock;
    // In these maps the second half of the pair is the clock reading at the last update, in
    // seconds.
    std::map<std::string, std::pair<std::string, double>> m_RuckusIds;
    std::map<int, std::pair<zorb::Value, double>> m_GameInfos;
    std::map<std::string, std::pair<std::vector<int>, double>> m_GamesOwned;
    // The time is optional while the value is not, so the messages can be read before the first
    // update yet still count as not current.
    std::pair<zorb::Value, std::optional<double>> m_GlobalLogo;
    std::pair<zorb::Value, std::optional<double>> m_GameLogo;
    std::optional<std::pair<zorb::IdentityAvatarGallery, double>> m_Gallery;
    std::optional<std::pair<std::vector<std::string>, double>> m_FriendIds;
    std::map<int, std::pair<zorb::IdentityAvatar, double>> m_Avatars;
    std::map<std::string, std::pair<int, double>> m_UserAvatars;
    std::map<std::string, std::pair<bool, double>> m_Visibility;
    std::map<std::string, std::pair<zorb::Value, double>> m_Profiles;
    std::optional<std::pair<zorb::Value, double>> m_SentInvites;
    std::optional<std::pair<zorb::Value, double>> m_ReceivedInvites;

    // Shared by the sent and received lists. A list stored at 1000 is returned up to 1120 and
    // gives nullopt from then on; the stale copy is not erased.
    std::optional<zorb::Value> FreshInvites(const std::optional<std::pair<zorb::Value, double>>& cached) const
    {
        if (!cached || m_Clock() - cached->second > kInvitesLifetime)
            return std::nullopt;
        return cached->first;
    }
};

} // namespace zt

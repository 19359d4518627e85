// The social info object the core creates at start-up: the game's version
// and platform as the social services see them, and the social network's
// agent once an application id configures it. The social module fills in
// its friends and log-in flows.
#pragma once

#include "zorb/core/FacebookUser.h"
#include "zorb/core/GoogleAgent.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// The social network's agent; it does nothing until the social module lands.
class FacebookAgent {
public:
    explicit FacebookAgent(std::string appId) : m_AppId(std::move(appId)) {}
    void extendAccessToken() {}
    void getFriends() {}
    void fbLogin() {}
    void fbLogout(bool /*ignoreCallback*/) {}
    // Publishing to a wall: to `uid`'s, or through the publish dialog
    // without one; directly to the user's own. The social module fills these.
    void publishFeed(const std::string& /*message*/, const Value& /*actionLinks*/,
                     const std::optional<std::string>& /*uid*/)
    {
    }
    void publishFeedDirectly(const std::string& /*message*/, const Value& /*actionLinks*/) {}
    // Whether the user granted the permission; the social module fills it.
    bool getPermission(const std::string& /*permission*/) const { return false; }
    const std::string& GetAppId() const { return m_AppId; }

private:
    std::string m_AppId;
};

struct Social_Info : IGoogleAgentDelegate {
    std::string m_GameVersion;
    // The device model in lower case, blanks as "_".
    std::string m_Platform;
    int requestId = -1;
    std::string friendId;
    // Request id text → friend id.
    Value friendsIdsQ = Value::MakeDictionary();
    std::string postParamsData;
    bool isFbFriendListFresh = false;
    int fbLoginRequestId = -1;
    std::unique_ptr<FacebookAgent> mFacebookAgent;
    std::unique_ptr<GoogleAgent> googleAgent;
    // The user logged in to the social network, and the friends matched
    // there; nothing until a log-in or a fetch.
    std::optional<SocialUser> mUser;
    std::optional<std::vector<FacebookUser>> fbFriendsArray;
    std::string fbuid;
    bool isConnected = false;
    bool isSocialNetworkConnected = false;
    bool isRuckusAuthenticated = false;
    // The back-end answers' working data: the friends the back-end user ids
    // are matched to, whether a leaderboard is being fetched, whether the
    // game asked for the publish dialog, and the leaderboards being
    // assembled by request id (user id → "value", "rank", "metadata").
    std::vector<SocialUser> friendsArray;
    bool gettingLeaderboard = false;
    bool showDialog = false;
    Value leaderboards = Value::MakeDictionary();
    void setLeaderboard(const Value& leaderboard, int forRequestId)
    {
        leaderboards.Set(std::to_string(forRequestId), leaderboard);
    }
    const Value* getLeaderboard(int forRequestId) const { return leaderboards.Find(std::to_string(forRequestId)); }
    // The friends' stats request of a leaderboard's friends; the social
    // module fills it.
    void makeFriendsStatsRequest() {}
    // Whose achievements the pending lookup is for, and the achievement
    // types once the server sent them (nothing before).
    std::string achievementsUserId;
    Value achievementTypes;
    // What the back-end's list, stats and achievement requests carry; the
    // social module sets them before queueing one.
    std::string appName;
    std::string friendsList;
    std::string currentStatType;
    std::string currentPeriod;
    std::string achievementTypeCode;

    // The pending parameter text: "key=value&" for each entry in key order,
    // the values percent-encoded so that a value cannot add parameters.
    void setPostParams(const Value& params);
    Value::Bytes getParamsData() const { return Value::Bytes(postParamsData.begin(), postParamsData.end()); }

    void setGameVersion(std::string version) { m_GameVersion = std::move(version); }
    // The back-end session key: the social module sets it on the main
    // thread, while the game reads it from its own thread (a direct call).
    void setRuxSessionKey(std::string key)
    {
        std::lock_guard<std::mutex> lock(m_SessionKeyLock);
        m_RuxSessionKey = std::move(key);
    }
    std::string ruxSessionKey() const
    {
        std::lock_guard<std::mutex> lock(m_SessionKeyLock);
        return m_RuxSessionKey;
    }
    void setRequestId(int id) { requestId = id; }
    void setAchievementsUserId(std::string userId) { achievementsUserId = std::move(userId); }
    // The social module fills in the rest of the log-out from the social
    // network (its agent's session); the object stops reporting a log-in.
    void didLogoutFromSocialNetwork()
    {
        isSocialNetworkConnected = false;
        isConnected = false;
    }
    // A back-end log-in: the user, and the auth parameters the key renewal
    // sends again.
    void didLoginToSocialNetworkWithAppUserId(const std::string& appUserId, const std::string& accessToken,
                                              const SocialUser& user)
    {
        m_RuckusAppUserId = appUserId;
        m_RuckusSocialAuthParams = accessToken;
        mUser = user;
        isSocialNetworkConnected = true;
        isConnected = true;
    }
    void didReceiveGetUserIndirectWithRuckusUserID(const std::string& ruckusUserId, const std::string& vnmid)
    {
        m_RuckusUserId = ruckusUserId;
        m_RuckusVNMID = vnmid;
        isRuckusAuthenticated = true;
    }
    // The social module runs the key's renewal timer; the object keeps the
    // interval it was last given.
    void resetRenewTokenTimer(int seconds) { m_RenewTokenSeconds = seconds; }
    const std::string& getRuckusSocialAuthParams() const { return m_RuckusSocialAuthParams; }
    const std::string& getRuckusUserId() const { return m_RuckusUserId; }
    // The current user's back-end id as the account agents know it. The
    // account agents fill this in; until then none is known.
    std::string getSocialCurrentUserRuckusId() const { return std::string(); }
    int renewTokenSeconds() const { return m_RenewTokenSeconds; }
    // The contacts its Google agent fetched for the current request (240
    // with "contactsList"), or the failure (241). The social module adds the
    // matching of contacts to users.
    void contactsFetched(const Value& contacts) override;
    void contactsFetchedError(const Value& error) override;
    // The friends' scores requests waiting for the friend list, by request
    // id; the social module queues them.
    std::vector<int> friendsLeaderboardQueue;
    std::vector<int> getRequestIdsFromFriendsLeaderboardQueue() const { return friendsLeaderboardQueue; }
    void clearFriendsLeaderboardQueue() { friendsLeaderboardQueue.clear(); }
    // The users of the friends' scores, and a friend list, for the request
    // the object is on: the social module completes those requests with
    // them; until then they go nowhere.
    void didReceiveUserInfo(const std::vector<SocialUser>& /*users*/, const std::string& /*network*/) {}
    void didReceiveFriendsList(const std::vector<SocialUser>& /*users*/, const std::string& /*network*/,
                               int /*requestId*/)
    {
    }
    // Creates the social network's agent for `appId`; the object itself.
    Social_Info* initSocial(const std::string& appId)
    {
        mFacebookAgent = std::make_unique<FacebookAgent>(appId);
        return this;
    }

private:
    std::string m_RuckusAppUserId;
    std::string m_RuckusSocialAuthParams;
    std::string m_RuckusUserId;
    std::string m_RuckusVNMID;
    int m_RenewTokenSeconds = 0;
    mutable std::mutex m_SessionKeyLock;
    std::string m_RuxSessionKey;
};

} // namespace zorb

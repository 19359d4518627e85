// The SDK core's social state as the core reads and writes it: the game's
// version and platform as the social services see them, the back-end's
// social session, the friend lists and leaderboards being assembled, and the
// social network's agent. The social module implements the operations (its
// agents, events and renewal timer); without it the core keeps the plain
// bookkeeping of `DefaultSocialInfo` and reaches no network.
#pragma once

#include "zorb/core/FacebookUser.h"
#include "zorb/core/GoogleUser.h"
#include "zorb/core/IGoogleAgent.h"
#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

// The social network's agent as the core drives it.
class IFacebookAgent {
public:
    virtual ~IFacebookAgent() = default;
    virtual void extendAccessToken() = 0;
    virtual bool getFriends() = 0;
    virtual void fbLogin() = 0;
    virtual void fbLogout(bool ignoreCallback) = 0;
    virtual bool handleOpenURL(const std::string& url) = 0;
    // Publishing to a wall: to `targetId`'s, or through the publish dialog
    // without one; directly to the user's own.
    virtual void publishFeed(const std::string& attachment, const Value& actionLinks,
                             const std::optional<std::string>& targetId) = 0;
    virtual void publishFeedDirectly(const std::string& attachment, const Value& actionLinks) = 0;
    // Whether the user granted the permission. The agent keeps no
    // permission state, so it answers false.
    virtual bool getPermission(const std::string& /*permission*/) const { return false; }
    virtual bool isConnected() const = 0;
    virtual const std::string& GetAppId() const = 0;
};

class ISocialInfo : public IGoogleAgentDelegate {
public:
    ~ISocialInfo() override = default;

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
    std::unique_ptr<IFacebookAgent> mFacebookAgent;
    std::unique_ptr<IGoogleAgent> googleAgent;
    // The user logged in to the social network, and the friends matched
    // there; nothing until a log-in or a fetch.
    std::optional<SocialUser> mUser;
    std::optional<std::vector<FacebookUser>> fbFriendsArray;
    std::string fbuid;
    // The core's Facebook connection flag.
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
    // Whose achievements the pending lookup is for, and the achievement
    // types once the server sent them (nothing before).
    std::string achievementsUserId;
    Value achievementTypes;
    // What the back-end's list, stats and achievement requests carry.
    std::string appName;
    std::string friendsList;
    std::string currentStatType;
    std::string currentPeriod;
    std::string achievementTypeCode;
    // The friends' scores requests waiting for the friend list, by request
    // id.
    std::vector<int> friendsLeaderboardQueue;
    std::vector<int> getRequestIdsFromFriendsLeaderboardQueue() const { return friendsLeaderboardQueue; }
    void clearFriendsLeaderboardQueue() { friendsLeaderboardQueue.clear(); }

    // The pending parameter text: "key=value&" for each entry in key order,
    // the values percent-encoded so that a value cannot add parameters. An
    // empty dictionary keeps the text there is.
    virtual void setPostParams(const Value& params);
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
    const std::string& getRuckusSocialAuthParams() const { return m_RuckusSocialAuthParams; }
    const std::string& getRuckusUserId() const { return m_RuckusUserId; }
    int renewTokenSeconds() const { return m_RenewTokenSeconds; }

    // The operations the social module gives their effects.
    // Ends the back-end's social session.
    virtual void didLogoutFromSocialNetwork() = 0;
    // A back-end log-in: the user, and the auth parameters the key renewal
    // sends again.
    virtual void didLoginToSocialNetworkWithAppUserId(const std::string& appUserId, const std::string& accessToken,
                                                      const SocialUser& user) = 0;
    // False without a current social user.
    virtual bool didReceiveGetUserIndirectWithRuckusUserID(const std::string& ruckusUserId,
                                                           const std::string& vnmid) = 0;
    // Renews the back-end session key before its lifetime in seconds is up.
    virtual void resetRenewTokenTimer(int seconds) = 0;
    // The current user's back-end id; empty when none is known.
    virtual std::string getSocialCurrentUserRuckusId() const = 0;
    // The users of the friends' scores, and a friend list, for the request
    // the object is on.
    virtual void didReceiveUserInfo(const std::vector<SocialUser>& users, const std::string& network) = 0;
    virtual void didReceiveFriendsList(const std::vector<SocialUser>& users, const std::string& network,
                                       int requestId) = 0;
    virtual void makeFriendsStatsRequest() = 0;
    // Creates the social network's agent for `appId`; the object itself.
    virtual ISocialInfo* initSocial(const std::string& appId) = 0;
    // The contacts agent the core makes on the first contacts fetch; null
    // when there is none to make.
    virtual std::unique_ptr<IGoogleAgent> newGoogleAgent() = 0;

protected:
    std::string m_RuckusAppUserId;
    std::string m_RuckusSocialAuthParams;
    std::string m_RuckusUserId;
    std::string m_RuckusVNMID;
    int m_RenewTokenSeconds = 0;

private:
    mutable std::mutex m_SessionKeyLock;
    std::string m_RuxSessionKey;
};

// The core's social state while no social module is installed: the
// bookkeeping alone, an agent that reaches no network and no contacts agent.
class DefaultSocialInfo : public ISocialInfo {
public:
    void didLogoutFromSocialNetwork() override;
    void didLoginToSocialNetworkWithAppUserId(const std::string& appUserId, const std::string& accessToken,
                                              const SocialUser& user) override;
    bool didReceiveGetUserIndirectWithRuckusUserID(const std::string& ruckusUserId,
                                                   const std::string& vnmid) override;
    void resetRenewTokenTimer(int seconds) override { m_RenewTokenSeconds = seconds; }
    std::string getSocialCurrentUserRuckusId() const override { return std::string(); }
    void didReceiveUserInfo(const std::vector<SocialUser>&, const std::string&) override {}
    void didReceiveFriendsList(const std::vector<SocialUser>&, const std::string&, int) override {}
    void makeFriendsStatsRequest() override {}
    ISocialInfo* initSocial(const std::string& appId) override;
    std::unique_ptr<IGoogleAgent> newGoogleAgent() override { return nullptr; }
    void contactsFetched(const std::vector<GoogleUser>& contacts) override;
    void contactsFetchedError() override;
};

// A contact as events carry it: "email", "title", "mobileNumber", "gender"
// and the matched user's "nodusId".
Value GoogleUserValue(const GoogleUser& contact);
// The error dictionary of the social network's failures: "errorType"
// "Facebook Connection Error", "errorCode" the decimal code, the other three
// empty.
Value FacebookConnectionError(int code);

} // namespace zorb

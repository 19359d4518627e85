// The SDK core's social state with its behaviour: the delegate of the
// Facebook and contacts agents, which turns their reports into SDK events,
// and the holder of the back-end's social session (the signed-in social
// user, the account platform's auth token, the session key and its renewal
// timer, the friend lists and the queued friends-leaderboard requests).
// Main thread only, but for the session key (see the core's interface).
#pragma once

#include "zorb/core/ISocialInfo.h"
#include "zorb/social/FacebookAgent.h"

#include "qf/MainThreadQueue.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

class Social_Info : public ISocialInfo, public FacebookAgentDelegate {
public:
    static constexpr const char* kPrevFBUidKey = "prevfbuid";

    Social_Info() = default;
    ~Social_Info() override;

    // The Facebook agent it made, or null.
    FacebookAgent* facebookAgent() const { return static_cast<FacebookAgent*>(mFacebookAgent.get()); }

    ISocialInfo* initSocial(const std::string& appId) override;
    std::unique_ptr<IGoogleAgent> newGoogleAgent() override;

    // The agents' reports.
    void userLoggingIn() override {}
    void userLoggedIn(const Value& myInfo, const std::string& accessToken) override;
    void userLogInCancelled() override;
    void userLogInFailed() override;
    void userLoggedOut() override;
    void getFriendsFinished(const Value& friends) override;
    void getFriendsFailed() override;
    void postStreamFBFinished(bool success) override;
    void postStreamFBCancelled() override;
    void fbDialogCancelled() override;
    void fbDialogFailed() override;
    void dialogWillAppear() override;
    void dialogWillDisappear() override;
    void fbTokenExpired() override;
    void contactsFetched(const std::vector<GoogleUser>& contacts) override;
    void contactsFetchedError() override;

    std::optional<std::string> loadPrevFBUid() const;
    void savePrevFBUid(const std::string& facebookId) const;

    void didLoginToSocialNetworkWithAppUserId(const std::string& appUserId, const std::string& accessToken,
                                              const SocialUser& user) override;
    bool didReceiveGetUserIndirectWithRuckusUserID(const std::string& ruckusUserId,
                                                   const std::string& vnmid) override;
    void didLogoutFromSocialNetwork() override;
    bool isRuckusSessionKeySet() const { return !ruxSessionKey().empty(); }
    // `socialNetworkIsConnected`, a current social user and a session key.
    bool isSocialNetworkConnectedNow() const;
    void resetRenewTokenTimer(int seconds) override;
    void stopRenewTokenTimer();
    void getToken();
    // The seconds after which the session key is renewed: the lifetime less
    // a minute above a minute, else the lifetime.
    static double RenewDelayForLifetime(int seconds);
    bool isRenewTokenTimerRunning() const;

    std::string getSocialCurrentUserRuckusId() const override;
    std::string getSocialCurrentUserAppId() const;
    std::optional<SocialUser> getSocialCurrentUserByValue() const { return socialCurrentUser; }
    static std::string getRuckusSocialAuthMethod() { return "confluo"; }
    const std::string& getApplicationUserId() const { return applicationUserId; }
    void clearRuckusSocialUserArrays();
    void didReceiveFriendsList(const std::vector<SocialUser>& users, const std::string& network,
                               int requestId) override;
    void makeFriendsStatsRequest() override;
    void didReceiveUserInfo(const std::vector<SocialUser>& users, const std::string& network) override;
    void setPostParams(const Value& params) override;
    void setPostParamsData(const std::optional<std::string>& text);
    void requestFriendsFromSocialNetwork() {}

    // The Facebook user of the last login and its token (empty after a
    // logout).
    std::optional<FacebookUser> mFacebookUser;
    std::string fbAccessToken;
    // A back-end session renewal is in progress: login failures and
    // cancellations are then not reported.
    bool renewToken = false;
    std::optional<double> fbFriendsLastUpdatedTime;
    std::optional<double> friendsLastUpdatedTime;
    std::optional<SocialUser> socialCurrentUser;
    std::string applicationUserId;
    std::string socialNetworkAuthToken;
    std::vector<SocialUser> socialFriendsListFromSocialNetwork;
    std::vector<std::string> socialFriendApplicationIdsToAskRuckus;
    std::vector<std::string> socialFriendRuckusIds;
    std::string templateId;
    std::string language;
    std::string opponentId;

private:
    std::optional<qf::MainThreadQueue::TimerId> renewTokenTimer;
};

} // namespace zorb

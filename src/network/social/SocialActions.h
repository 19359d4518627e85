// The social networks' online actions, each with its type and the login it
// needs. Those whose steps do not exist yet end cancelled as soon as they
// run, so callers see nothing done.
#pragma once

#include "network/OnlineAction.h"
#include "network/nimbox/BulkRequest.h"
#include "network/nimbox/LeaderboardRequests.h"

namespace qf::app {

// What every social action does until its steps exist.
class CancelledSocialAction : public OnlineAction {
public:
    using OnlineAction::OnlineAction;
    void Run() override;
    void Retry() override { Run(); }
};

// Logs in with every enabled network, reports the player's own stat, reads
// the friends' stats into their records and lets the leaderboard keeper rank
// them.
class UpdateLeaderboardAction final : public OnlineAction {
public:
    UpdateLeaderboardAction() : OnlineAction(OnlineAction_Type_UpdateLeaderboard, OnlineAction_LoginType_Any) {}
    void Run() override;
    void Retry() override { Run(); }

    void AfterFacebookLoginAndGetFriends();
    void AfterGetFriendsLeaderboard(nimbox::GetFriendsLeaderboardRequest* request);
    void AfterUpdateLeaderboard(nimbox::BulkRequest* request);
};

class TweetAction final : public CancelledSocialAction {
public:
    TweetAction() : CancelledSocialAction(OnlineAction_Type_Tweet, OnlineAction_LoginType_None) {}
};

class FacebookPostAction final : public CancelledSocialAction {
public:
    FacebookPostAction() : CancelledSocialAction(OnlineAction_Type_FacebookPost, OnlineAction_LoginType_Facebook) {}
};

class SendFacebookInviteAction final : public CancelledSocialAction {
public:
    SendFacebookInviteAction()
        : CancelledSocialAction(OnlineAction_Type_SendFacebookInvite, OnlineAction_LoginType_Facebook)
    {
    }
};

class SyncAchievementsAction final : public CancelledSocialAction {
public:
    SyncAchievementsAction()
        : CancelledSocialAction(OnlineAction_Type_SyncAchievements, OnlineAction_LoginType_GameCenter)
    {
    }
};

} // namespace qf::app

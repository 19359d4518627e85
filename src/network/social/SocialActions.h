// The social networks' online actions, each with its type and the login it
// needs. The social networks' own work fills their steps in; until then each
// ends cancelled as soon as it runs, so callers see nothing done.
#pragma once

#include "network/OnlineAction.h"

namespace qf::app {

// What every social action does until its steps exist.
class CancelledSocialAction : public OnlineAction {
public:
    using OnlineAction::OnlineAction;
    void Run() override;
    void Retry() override { Run(); }
};

class UpdateLeaderboardAction final : public CancelledSocialAction {
public:
    UpdateLeaderboardAction()
        : CancelledSocialAction(OnlineAction_Type_UpdateLeaderboard, OnlineAction_LoginType_Any)
    {
    }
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

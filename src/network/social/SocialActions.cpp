// The social actions' steps; those whose networks' steps do not exist yet
// end cancelled at once.
#include "network/social/SocialActions.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "network/OnlineFriend.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/live/OnlineActionGlue.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "network/social/FriendsHelper.h"
#include "ruckus/RuckusSession.h"
#include "savegame/SaveGame.h"
#include "social/LeaderboardKeeper.h"

#include <unordered_map>

namespace qf::app {

void CancelledSocialAction::Run()
{
    // The callback runs at once: no action screen is there to run it later,
    // and the line must be free for the next action.
    if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
        manager->CancelAndInvokeCallback(this);
}

void UpdateLeaderboardAction::Run()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    Ref<UpdateLeaderboardAction> self(this);
    manager->GetLoginManager().LoginAndGetFriends(this, [self] { self->AfterFacebookLoginAndGetFriends(); });
}

void UpdateLeaderboardAction::AfterFacebookLoginAndGetFriends()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    Ref<OnlineAction> self(this);
    nimbox::NimboxRequestBuilder builder;
    manager->GetLoginManager().AuthenticateRequest(this, builder);
    manager->GetFriendsHelper().SetFriendsForRequest(this, builder);

    nimbox::LeaderboardStat stat;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        stat = {-1, save->GetTownmapValue(), save->GetTownmapZebCount(), save->GetMetascoreLevel()};
    builder.UpdateLeaderboardStat(stat, NimboxSubRequestCallback<nimbox::UpdateLeaderboardStatRequest>(self, {}));
    Ref<UpdateLeaderboardAction> leaderboard(this);
    builder.GetFriendsLeaderboard(
        0, 5000,
        NimboxSubRequestCallback<nimbox::GetFriendsLeaderboardRequest>(
            self, [leaderboard](nimbox::GetFriendsLeaderboardRequest* request) {
                leaderboard->AfterGetFriendsLeaderboard(request);
            }));
    const Ref<nimbox::BulkRequest>& bulk = builder.GetBulkRequest();
    bulk->SetCallback(NimboxBulkRequestCallback(
        self, [leaderboard](nimbox::BulkRequest* request) { leaderboard->AfterUpdateLeaderboard(request); }));

    IGameApplication* application = GetApplication();
    const std::shared_ptr<ruckus::RuckusSession> session = application ? application->GetHttpSession() : nullptr;
    if (!session) {
        // No back-end client to send it with: the same failure as a request
        // that could not connect.
        glue::Halt(this, OnlineAction_Error_NimboxConnectionFailed, "no HTTP session for the leaderboard update");
        return;
    }
    session->SubmitRequest(bulk);
}

void UpdateLeaderboardAction::AfterGetFriendsLeaderboard(nimbox::GetFriendsLeaderboardRequest* request)
{
    std::unordered_map<int32_t, nimbox::LeaderboardStat> byId;
    for (const nimbox::LeaderboardStat& entry : request->GetEntries())
        byId[entry.m_MemberId] = entry; // a later entry of the same id wins
    if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled()) {
        for (const Ref<OnlineFriend>& onlineFriend : manager->GetFriendsHelper().GetFriendList()) {
            const auto found = byId.find(onlineFriend->GetQtlccId());
            if (found != byId.end())
                onlineFriend->UpdateLeaderboardStat(found->second);
            else
                onlineFriend->UpdateNoLeaderboardStat();
        }
    }
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        if (const Ref<LeaderboardKeeper>& keeper = save->GetLeaderboardKeeper())
            keeper->Update();
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

void UpdateLeaderboardAction::AfterUpdateLeaderboard(nimbox::BulkRequest*)
{
    Finish();
}

} // namespace qf::app

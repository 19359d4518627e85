// The social networks' online actions, each with its type and the login it
// needs: the achievement report, the leaderboard update, the invitation, the
// photo upload, the tweet and the feed post.
#pragma once

#include "network/OnlineAction.h"
#include "network/nimbox/BulkRequest.h"
#include "network/nimbox/LeaderboardRequests.h"
#include "symbols/ZebSymbol.h"

#include <string>
#include <utility>
#include <vector>

namespace qf::facebook {
class AppRequestFuture;
class FeedPostFuture;
class UploadPhotoFuture;
} // namespace qf::facebook
namespace qf::gamecenter {
class SyncAchievementsFuture;
}
namespace qf::twitter {
class TweetDialogFuture;
}

namespace qf::app {

class Screenshot;

// Reports the achievements under way and the completed ones to the game
// network, or the completion of one goal.
class SyncAchievementsAction final : public OnlineAction {
public:
    using AchievementList = std::vector<std::pair<std::string, float>>;

    // Reports everything; the list is gathered when the action first runs.
    SyncAchievementsAction();
    // Reports the goal's completion alone.
    explicit SyncAchievementsAction(const Symbol& goal);
    void Run() override;
    void Retry() override { Run(); }

    void AfterGamecenterLogin();
    void AfterSync(gamecenter::SyncAchievementsFuture* future);

    // The goal's achievement key at 100; an empty key at 0 for a goal the
    // factory does not know or that is no achievement.
    static std::pair<std::string, float> CreateComplete(const Symbol& goal);
    const AchievementList& GetAchievementList() const { return m_AchievementList; }

private:
    void GatherAchievements();

    AchievementList m_AchievementList;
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

// Opens the social network's invitation dialog with the game's invitation
// text.
class SendFacebookInviteAction final : public OnlineAction {
public:
    SendFacebookInviteAction()
        : OnlineAction(OnlineAction_Type_SendFacebookInvite, OnlineAction_LoginType_Facebook)
    {
    }
    void Run() override;
    void Retry() override { Run(); }

    void AfterFacebookLogin();
    void AfterPublish(facebook::AppRequestFuture* future);
};

// Posts a screenshot with a caption as a photo of the player's account.
class UploadScreenshotAction final : public OnlineAction {
public:
    UploadScreenshotAction(const Ref<Screenshot>& screenshot, std::wstring caption);
    ~UploadScreenshotAction() override;
    void Run() override;
    void Retry() override { Run(); }
    void OnCancel() override;

    void AfterFacebookLogin();
    void AfterImagePosted(facebook::UploadPhotoFuture* future);

private:
    Ref<Screenshot> m_Screenshot;
    std::wstring m_Caption;
};

// Opens the tweet composer with a text, a link and, when there is one, a
// screenshot's picture. It needs no login.
class TweetAction final : public OnlineAction {
public:
    TweetAction(std::wstring message, std::string link);
    TweetAction(const Ref<Screenshot>& screenshot, std::wstring message, std::string link);
    ~TweetAction() override;
    void Run() override;
    void Retry() override { Run(); }

    void AfterTweetDialog(twitter::TweetDialogFuture* future);

private:
    Ref<Screenshot> m_Screenshot;
    std::wstring m_Message;
    std::string m_Link;
};

// Opens the social network's feed dialog with a prepared story: name,
// caption and description (each "{0}" the player's first name there), link,
// picture and one play-now link.
class FacebookPostAction final : public OnlineAction {
public:
    // The picture's address gets the application's version as "?v=...".
    FacebookPostAction(std::wstring name, std::wstring caption, std::wstring description, std::string link,
                       const std::string& picture);
    void Run() override;
    void Retry() override { Run(); }
    void OnCancel() override;

    void AfterFacebookLogin();
    void AfterPublish(facebook::FeedPostFuture* future);

    const std::string& GetPicture() const { return m_Picture; }

private:
    std::wstring m_Name;
    std::wstring m_Caption;
    std::wstring m_Description;
    std::string m_Link;
    std::string m_Picture;
};

} // namespace qf::app

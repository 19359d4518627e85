// The social actions' steps: each logs in as its network needs, hands its
// request to the network's module and ends by the module's answer.
#include "network/social/SocialActions.h"

#include "facebook/GraphOperations.h"
#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "gamecenter/GameCenter.h"
#include "goals/Goal.h"
#include "network/OnlineFriend.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/live/OnlineActionGlue.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "network/social/FacebookCallback.h"
#include "network/social/FacebookLoginActions.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/social/FriendsHelper.h"
#include "network/social/GameCenterLoginHelper.h"
#include "qf/Format.h"
#include "qf/Platform.h"
#include "qf/PlatformImage.h"
#include "ruckus/RuckusSession.h"
#include "savegame/GoalFactory.h"
#include "savegame/SaveGame.h"
#include "social/LeaderboardKeeper.h"
#include "social/Screenshot.h"
#include "twitter/Twitter.h"
#include "ui/StringHelper.h"

#include <unordered_map>

namespace qf::app {

namespace {

// The goal's achievement key: its data's "achievementid"; empty when the goal
// is no achievement.
std::string SocialAchievementKey(const Goal& goal)
{
    // Both a goal without extra data and one whose data lacks the field end here, so callers have
    // a single test for "no achievement": the empty key.
    if (!goal.m_Extra.IsValid() || !goal.m_Extra.HasField("achievementid"))
        return std::string();
    return goal.m_Extra.Get<CString>("achievementid", CString()).c_str();
}

// Null means either that no factory is installed or that the factory has no such goal. Callers
// treat both alike, so a missing goal database makes goals drop out of the report instead of
// stopping it.
const Goal* FindSocialGoal(const Symbol& id)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    return factory ? factory->GetGoal(id) : nullptr;
}

String SocialWide(const std::wstring& text)
{
    return String(text.c_str());
}

} // namespace

// ---- Achievements ----

SyncAchievementsAction::SyncAchievementsAction()
    : OnlineAction(OnlineAction_Type_SyncAchievements, OnlineAction_LoginType_GameCenter)
{
}

// Delegating sets the type and the login, then the list is filled before the action runs.
// AfterGamecenterLogin gathers from the save when the list is empty, so this one entry is what
// keeps the report to a single goal. That holds for an unknown goal too: its entry is ("", 0), and
// the list still has a size of 1.
SyncAchievementsAction::SyncAchievementsAction(const Symbol& goal) : SyncAchievementsAction()
{
    m_AchievementList.push_back(CreateComplete(goal));
}

std::pair<std::string, float> SyncAchievementsAction::CreateComplete(const Symbol& goal)
{
    const Goal* definition = FindSocialGoal(goal);
    std::string key = definition ? SocialAchievementKey(*definition) : std::string();
    // An unknown goal and a goal without a key have both become an empty key by now, and both give
    // the same pair.
    if (key.empty())
        return {std::string(), 0.0f};
    return {key, 100.0f};
}

void SyncAchievementsAction::Run()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    // The callback captures this reference, so the action stays alive until the login has
    // answered, even if its other holders let go of it meanwhile.
    Ref<SyncAchievementsAction> self(this);
    manager->GetLoginManager().GetGameCenterHelper().Login(this, [self] { self->AfterGamecenterLogin(); });
}

// Appends to m_AchievementList in a fixed order: first the started achievements with measurable
// progress, then the completed ones. Without a current save the list stays empty, and a later run
// tries to gather again.
void SyncAchievementsAction::GatherAchievements()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    GoalList& goals = save->GetGoalList();
    GoalIdList started;
    goals.GetAchievementGoalList().GetActiveAchievementList(started);
    for (const Symbol& id : started) {
        const Goal* goal = FindSocialGoal(id);
        if (!goal)
            continue;
        const std::string key = SocialAchievementKey(*goal);
        const Watcher& watcher = goal->m_Watcher;
        // The watcher looked at here is the one in the goal's data, which names what is counted
        // and the target. A goal with a key but no such watcher has no measurable progress, so it
        // is passed over while under way and reported once it is complete.
        if (key.empty() || watcher.m_GoalID.IsEmpty() || watcher.m_WatcherType.IsEmpty())
            continue;
        // A target of 0 or less measures nothing: the goal is left out
        // rather than reported at an unbounded or negative percentage.
        if (watcher.m_Count <= 0)
            continue;
        // The count comes from the save's watcher list and the target from the goal's data.
        // Multiplying as float first avoids integer division: 3 of 4 gives 3 * 100 / 4 = 75.
        // Nothing caps the value here, so 5 of 4 gives 125.
        const float percentage = static_cast<float>(goals.GetWatcherList().GetCount(watcher.m_GoalID)) * 100.0f /
                                 static_cast<float>(watcher.m_Count);
        // A started goal with no progress yet, at 0 percent, is not put in the report.
        if (percentage > 0.0f)
            m_AchievementList.emplace_back(key, percentage);
    }
    GoalIdList complete;
    goals.GetAchievementGoalList().GetCompleteAchievementList(complete);
    // Completed goals need no watcher, as their percentage is fixed at 100. One without a key
    // still adds its ("", 0) entry, so the list can hold empty keys.
    for (const Symbol& id : complete)
        m_AchievementList.push_back(CreateComplete(id));
}

void SyncAchievementsAction::AfterGamecenterLogin()
{
    // A retried action reports what its first run gathered.
    if (m_AchievementList.empty())
        GatherAchievements();
    // The list stays in the action after the call, which is what lets a retry report the same
    // entries again.
    Ref<gamecenter::SyncAchievementsFuture> future = gamecenter::SyncAchievements(m_AchievementList);
    Ref<SyncAchievementsAction> self(this);
    future->SetCallback([self](gamecenter::SyncAchievementsFuture* done) { self->AfterSync(done); });
}

void SyncAchievementsAction::AfterSync(gamecenter::SyncAchievementsFuture*)
{
    // The report has been handed over; the game network's answers do not
    // decide anything.
    if (glue::Aborted(this))
        return;
    Finish();
}

void UpdateLeaderboardAction::Run()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    // The pending login holds the action through this reference. Login and friends come first
    // because the request built afterwards needs both the credentials and the friend list.
    Ref<UpdateLeaderboardAction> self(this);
    manager->GetLoginManager().LoginAndGetFriends(this, [self] { self->AfterFacebookLoginAndGetFriends(); });
}

void UpdateLeaderboardAction::AfterFacebookLoginAndGetFriends()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    // Two references to the same action: this one has the base type that the nimbox callback
    // wrappers take, the later one has the derived type so that the lambdas can reach this class's
    // handlers.
    Ref<OnlineAction> self(this);
    // One builder collects the login data, the friends, the player's stat and the leaderboard
    // query, and they travel together as one bulk request. The login data and the friends are
    // added before the two leaderboard calls.
    nimbox::NimboxRequestBuilder builder;
    manager->GetLoginManager().AuthenticateRequest(this, builder);
    manager->GetFriendsHelper().SetFriendsForRequest(this, builder);

    // Without a current save the stat keeps its default values and is still sent, so the friends'
    // stats are fetched in that case too.
    nimbox::LeaderboardStat stat;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        stat = {-1, save->GetTownmapValue(), save->GetTownmapZebCount(), save->GetMetascoreLevel()};
    // The empty handler means that nothing is done with this part's own answer; the action's end
    // hangs on the bulk request.
    builder.UpdateLeaderboardStat(stat, NimboxSubRequestCallback<nimbox::UpdateLeaderboardStatRequest>(self, {}));
    Ref<UpdateLeaderboardAction> leaderboard(this);
    builder.GetFriendsLeaderboard(
        0, 5000,
        NimboxSubRequestCallback<nimbox::GetFriendsLeaderboardRequest>(
            self, [leaderboard](nimbox::GetFriendsLeaderboardRequest* request) {
                leaderboard->AfterGetFriendsLeaderboard(request);
            }));
    // The bulk callback is set before the request is submitted, so the answer finds its handler in
    // place. AfterUpdateLeaderboard runs from here and finishes the action, while the friends'
    // handler above just stores data.
    const Ref<nimbox::BulkRequest>& bulk = builder.GetBulkRequest();
    bulk->SetCallback(NimboxBulkRequestCallback(
        self, [leaderboard](nimbox::BulkRequest* request) { leaderboard->AfterUpdateLeaderboard(request); }));

    IGameApplication* application = GetApplication();
    // A missing application and an application without a session both come out as null, so one
    // check below covers the two.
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
    // Indexing the entries by member id first means that each friend needs one lookup instead of a
    // search through the whole answer.
    std::unordered_map<int32_t, nimbox::LeaderboardStat> byId;
    for (const nimbox::LeaderboardStat& entry : request->GetEntries())
        byId[entry.m_MemberId] = entry; // a later entry of the same id wins
    if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled()) {
        // The loop runs over the friend list, not over the answer. Each friend is therefore
        // updated one way or the other, and an entry that matches no friend is ignored.
        for (const Ref<OnlineFriend>& onlineFriend : manager->GetFriendsHelper().GetFriendList()) {
            const auto found = byId.find(onlineFriend->GetQtlccId());
            if (found != byId.end())
                onlineFriend->UpdateLeaderboardStat(found->second);
            else
                onlineFriend->UpdateNoLeaderboardStat();
        }
    }
    // The keeper is updated after the loop because it ranks by the friends' records, which have to
    // hold the new stats by then.
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        if (const Ref<LeaderboardKeeper>& keeper = save->GetLeaderboardKeeper())
            keeper->Update();
    // The save is requested last, after the friend records and the keeper have changed.
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

void UpdateLeaderboardAction::AfterUpdateLeaderboard(nimbox::BulkRequest*)
{
    // Ending here and not in the friends' handler keeps the action running until the whole bulk
    // request has been answered.
    Finish();
}

// ---- Invitation ----

void SendFacebookInviteAction::Run()
{
    FacebookLoginHelper* helper = GetFacebookHelper();
    if (!helper)
        return;
    Ref<SendFacebookInviteAction> self(this);
    helper->Login(this, [self] { self->AfterFacebookLogin(); });
}

void SendFacebookInviteAction::AfterFacebookLogin()
{
    // Looked up now, so that the text follows the language of the moment.
    const String text = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ONLINE_INVITE_FACEBOOK"));
    Ref<facebook::AppRequestFuture> future = facebook::ShowInviteDialog(text);
    Ref<SendFacebookInviteAction> self(this);
    // The wrapper deals with the other outcomes: a dialog closed without sending ends the action
    // as cancelled and a failed one halts it. AfterPublish therefore just finishes.
    future->SetCallback(FacebookCallback<facebook::AppRequestFuture>(
        self, [self](facebook::AppRequestFuture* done) { self->AfterPublish(done); }));
}

void SendFacebookInviteAction::AfterPublish(facebook::AppRequestFuture*)
{
    // Whom the player chose is not the game's business.
    Finish();
}

// ---- Photo upload ----

UploadScreenshotAction::UploadScreenshotAction(const Ref<Screenshot>& screenshot, std::wstring caption)
    : OnlineAction(OnlineAction_Type_UploadScreenshot, OnlineAction_LoginType_Facebook),
      m_Screenshot(screenshot),
      m_Caption(std::move(caption))
{
}

// Defined here, where Screenshot.h is included. The header only declares Screenshot, and releasing
// the reference to it needs the full type.
UploadScreenshotAction::~UploadScreenshotAction() = default;

void UploadScreenshotAction::Run()
{
    // Checked before the login, so that the player is not asked to log in for a photo that cannot
    // be posted. AfterFacebookLogin relies on this check and uses the screenshot without testing
    // it again.
    if (!m_Screenshot || !m_Screenshot->GetUIImage()) {
        glue::Halt(this, OnlineAction_Error_Unknown, "UploadScreenshotAction: Screenshot UIImage is null");
        return;
    }
    FacebookLoginHelper* helper = GetFacebookHelper();
    if (!helper)
        return;
    // The permission has to be added before Login, because that login is the run it is meant for.
    // OnCancel takes it back.
    helper->AddPermissionForNextRun(facebook::UploadPhotoPermission());
    Ref<UploadScreenshotAction> self(this);
    helper->Login(this, [self] { self->AfterFacebookLogin(); });
}

void UploadScreenshotAction::AfterFacebookLogin()
{
    Ref<facebook::UploadPhotoFuture> future = facebook::UploadPhoto(m_Screenshot->GetUIImage(), SocialWide(m_Caption));
    Ref<UploadScreenshotAction> self(this);
    future->SetCallback(FacebookCallback<facebook::UploadPhotoFuture>(
        self, [self](facebook::UploadPhotoFuture* done) { self->AfterImagePosted(done); }));
}

void UploadScreenshotAction::AfterImagePosted(facebook::UploadPhotoFuture*)
{
    // Called on success as well, for its cleanup: the added permission must be gone before the
    // action finishes, or it would still be there for a later login.
    OnCancel();
    Finish();
}

// Withdraws the permission that Run added. It serves the cancelled action and, through
// AfterImagePosted, the successful one.
void UploadScreenshotAction::OnCancel()
{
    if (FacebookLoginHelper* helper = GetFacebookHelper())
        helper->ClearAddedPermissions();
}

// ---- Tweet ----

TweetAction::TweetAction(std::wstring message, std::string link)
    : OnlineAction(OnlineAction_Type_Tweet, OnlineAction_LoginType_None),
      m_Message(std::move(message)),
      m_Link(std::move(link))
{
}

TweetAction::TweetAction(const Ref<Screenshot>& screenshot, std::wstring message, std::string link)
    : TweetAction(std::move(message), std::move(link))
{
    // Assigned in the body because a constructor that delegates cannot initialise members itself.
    m_Screenshot = screenshot;
}

TweetAction::~TweetAction() = default;

void TweetAction::Run()
{
    // A tweet without a screenshot is fine and goes on with a null image. What halts the action is
    // a screenshot that was given but has no picture.
    if (m_Screenshot && !m_Screenshot->GetUIImage()) {
        glue::Halt(this, OnlineAction_Error_Unknown, "TweetAction: Screenshot UIImage is null");
        return;
    }
    std::shared_ptr<const PlatformImage> image = m_Screenshot ? m_Screenshot->GetUIImage() : nullptr;
    Ref<twitter::TweetDialogFuture> future =
        twitter::ShowTweetDialog(SocialWide(m_Message), CString(m_Link.c_str()), std::move(image));
    // The completion holds the action: a cancelled action may be dropped by
    // the online manager before the composer has answered.
    Ref<TweetAction> self(this);
    future->SetCallback([self](twitter::TweetDialogFuture* done) { self->AfterTweetDialog(done); });
}

// The dialog's callback is a plain lambda without a wrapper, so this method has to tell cancelled,
// finished and failed apart itself.
void TweetAction::AfterTweetDialog(twitter::TweetDialogFuture* future)
{
    // Comes before the debug switch is read, so an action that was given up does not use the
    // switch up.
    if (glue::Aborted(this))
        return;
    OnlineManager& manager = OnlineManager::GetInstance();
    if (manager.GetDebugCorruptNextTweet()) {
        // Cleared before the halt, so that the switch spoils one tweet and a retry goes through
        // normally.
        manager.SetDebugCorruptNextTweet(false);
        glue::Halt(this, OnlineAction_Error_TwitterFailed, "Debug corrupt tweet");
        return;
    }
    // Closing the composer is the player's choice and no error, so it goes through the manager's
    // Cancel and ends as cancelled. Each state other than cancelled and finished halts the action.
    switch (future->GetState()) {
    case FutureStateCancelled: manager.Cancel(this); break;
    case FutureStateFinished: Finish(); break;
    default: glue::Halt(this, OnlineAction_Error_TwitterFailed, "TweetAction tweet dialog failed"); break;
    }
}

// ---- Feed post ----

namespace {

// "?v=" and the application's version, made once per process.
const std::string& SocialPictureVersionSuffix()
{
    // The first call settles the value for the life of the process. If there is no platform at
    // that moment, the suffix stays a bare "?v=".
    static const std::string s_Suffix = [] {
        const Platform* platform = Platform::GetPlatform();
        const String version = platform ? platform->GetApplicationVersion() : String();
        return std::string("?v=") + StringToCString(version).c_str();
    }();
    return s_Suffix;
}

// The fixed test picture of the "Hax Share Image" switch, from the share
// pictures' folder.
std::string SocialHaxShareImage()
{
    IGameApplication* application = GetApplication();
    // Without an application the base address is empty and the bare file name is left.
    return std::string(application ? application->GetFacebookImageBaseUrl().c_str() : "") + "townvalue.png";
}

} // namespace

// The version suffix is added here and not in Run, so a retry does not append it twice. A picture
// "a/7.png" is kept as "a/7.png?v=" followed by the version, and GetPicture returns it in that
// form.
FacebookPostAction::FacebookPostAction(std::wstring name, std::wstring caption, std::wstring description,
                                       std::string link, const std::string& picture)
    : OnlineAction(OnlineAction_Type_FacebookPost, OnlineAction_LoginType_Facebook),
      m_Name(std::move(name)),
      m_Caption(std::move(caption)),
      m_Description(std::move(description)),
      m_Link(std::move(link)),
      m_Picture(picture + SocialPictureVersionSuffix())
{
}

void FacebookPostAction::Run()
{
    FacebookLoginHelper* helper = GetFacebookHelper();
    if (!helper)
        return;
    // As with the photo upload, the permission must be in place before Login. It is withdrawn by
    // OnCancel, whether the post ends well or is cancelled.
    helper->AddPermissionForNextRun(facebook::ShowFeedDialogPermission());
    Ref<FacebookPostAction> self(this);
    helper->Login(this, [self] { self->AfterFacebookLogin(); });
}

void FacebookPostAction::AfterFacebookLogin()
{
    // The future serves as the request as well: the story is written into its fields first, and
    // ShowFeedDialog at the end reads them.
    Ref<facebook::FeedPostFuture> future(new facebook::FeedPostFuture());
    future->m_Link = StringFromCString(CString(m_Link.c_str()));
    // The debug picture replaces the stored one for this post and carries no version suffix.
    // m_Picture itself is left unchanged.
    const std::string picture = OnlineManager::GetInstance().GetDebugHaxShareImage() ? SocialHaxShareImage() : m_Picture;
    future->m_Picture = StringFromCString(CString(picture.c_str()));
    FacebookLoginHelper* helper = GetFacebookHelper();
    // Read after the login, when the player's name is known. Without a helper the name is empty,
    // so "{0} shares" becomes " shares" instead of "Ada shares".
    const String firstName = helper ? SocialWide(helper->GetUserFirstName()) : String();
    future->m_Name = Format(SocialWide(m_Name), firstName);
    future->m_Caption = Format(SocialWide(m_Caption), firstName);
    future->m_Description = Format(SocialWide(m_Description), firstName);
    facebook::FeedPostFuture::ActionLink playNow;
    playNow.m_Name = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ONLINE_PLAY_NOW"));
    // The play-now link leads to the same address as the story, so m_Link must already be set on
    // the future.
    playNow.m_Link = future->m_Link;
    future->m_ActionLinks.push_back(playNow);
    Ref<FacebookPostAction> self(this);
    // Set before the dialog is shown, so that an answer cannot arrive while there is no handler.
    future->SetCallback(FacebookCallback<facebook::FeedPostFuture>(
        self, [self](facebook::FeedPostFuture* done) { self->AfterPublish(done); }));
    facebook::ShowFeedDialog(future.get());
}

void FacebookPostAction::AfterPublish(facebook::FeedPostFuture*)
{
    // Withdraws the permission on success too, before the action is reported as finished.
    OnCancel();
    Finish();
}

void FacebookPostAction::OnCancel()
{
    if (FacebookLoginHelper* helper = GetFacebookHelper())
        helper->ClearAddedPermissions();
}

} // namespace qf::app

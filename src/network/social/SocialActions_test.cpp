// The social online actions over the modules with scripted clients: the
// achievement report gathered from the save and the goal data, the
// invitation, the tweet, the feed post and the photo upload, each run by the
// online manager to its end.
#include "network/social/SocialActions.h"

#include "ScriptedComposer.h"
#include "ScriptedFacebookSession.h"
#include "ScriptedGameKit.h"
#include "data/DataTableTestSupport.h"
#include "facebook/Module.h"
#include "gamecenter/GameCenterDetail.h"
#include "goals/Watcher.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/social/FacebookLoginHelper.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformImage.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"
#include "savegame/SaveGameTestSupport.h"
#include "social/Screenshot.h"
#include "tests/TestAppEngine.h"
#include "twitter/Twitter.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using facebook::scripted::ScriptedFacebookClient;
using test::DataSetFolders;
using test::GoalDatabaseBuilder;

// The id matches the user_id that LogInSocialNetwork stores in the session, and "Ada" is the first
// name that the feed post test expects in its story.
const std::string kSocialActionsMe = R"({"id":"1001","name":"Ada Lovely","first_name":"Ada","installed":true})";
// Grants publish_stream, the permission that the upload and the feed post need to go ahead.
const std::string kSocialActionsPublishing = R"({"data":[{"installed":1,"publish_stream":1}]})";

// Fixture that puts scripted clients behind the game network, the tweet composer and the social
// network, and a real LiveOnlineManager on top. Tests start an action through Run or the manager,
// let a scripted client answer, call Flush to deliver the result and hand the action back with
// End.
class SocialActionsTest : public test::SaveGameTest {
public:
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        qf::MainThreadQueue::Get().SetMainThread();
        // The scripted kit and composer are installed before their modules are initialised, so
        // that Init already finds them.
        gamecenter::SetGameKit(&m_Kit);
        gamecenter::Init(false);
        twitter::SetComposer(&m_Composer);
        twitter::Init();
        m_Facebook = std::make_unique<facebook::scripted::ScriptedFacebookSession>();
        // Created after the scripted modules, since its actions call into them.
        m_Manager = std::make_unique<LiveOnlineManager>();
        m_Manager->GetLoginManager().Enable(true);
    }
    void TearDown() override
    {
        // Taken down first, while the modules that its actions may still refer to exist. The
        // modules are then reset before their scripted clients are taken away.
        m_Manager.reset();
        m_Facebook.reset();
        twitter::detail::ResetForTests();
        twitter::SetComposer(nullptr);
        gamecenter::detail::ResetForTests();
        gamecenter::SetGameKit(nullptr);
        // The factory's instance is a plain pointer to m_Factory, so it is cleared here, before
        // the fixture destroys the factory.
        GoalFactory::m_Instance = nullptr;
        DataSetFolders::Get().Reset();
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        test::SaveGameTest::TearDown();
    }

    // The game network's player signed in and his login helper on.
    void SignInGameNetwork()
    {
        m_Manager->GetLoginManager().GetLoginSession(Symbol("gamecenter")).Set("enabled", true);
        m_Kit.m_Authenticated = true;
        m_Kit.m_LocalPlayer = { String(L"G:1"), String(L"Gee") };
    }
    // The social network's player, logged in last time: the next interactive
    // login authorises and reads the player with publishing granted.
    void LogInSocialNetwork()
    {
        serialization::Object session = m_Manager->GetLoginManager().GetLoginSession(Symbol("facebook"));
        session.Set("logged_in", true);
        session.Set<int64_t>("user_id", 1001);
        // One batch holds the replies to the login's three reads, in order. Using assign drops
        // what an earlier login left over, so a test can call this once per case.
        Client().m_Answers.assign({ ScriptedFacebookClient::Batch({ kSocialActionsMe, kSocialActionsPublishing, R"({"data":[]})" }) });
    }
    ScriptedFacebookClient& Client() { return m_Facebook->Client(); }
    // The modules put their results in queues, and an action's callback runs when its queue is
    // flushed. Without this call an answered action would still look as if it were running.
    void Flush()
    {
        m_Facebook->Flush();
        gamecenter::GetResultQueue()->Flush();
        twitter::GetResultQueue()->Flush();
    }
    // Runs the action through the manager; `ended` counts its callback.
    Ref<OnlineAction> Run(OnlineAction* action)
    {
        // Takes ownership of the raw pointer before the manager sees it. The returned reference
        // lets a test read the state after the manager has let go of the action.
        Ref<OnlineAction> held(action);
        m_Manager->RunAction(held, [this](OnlineAction&) { ++m_Ended; }, OnlineAction_Interactive);
        // Only an action that logs in to the game network leaves a handler waiting, so the others
        // skip this. The answer comes before the flush, which then delivers what it led to.
        if (m_Kit.HasHandler())
            m_Kit.Answer();
        Flush();
        return held;
    }
    // Hands an ended action back as the online screens do, and gives up a
    // running or halted one.
    void End(const Ref<OnlineAction>& action)
    {
        if (m_Manager->GetAction() != action)
            return;
        // A halted action has not ended, as it could still be retried, so it takes the cancelling
        // branch.
        if (action->HasEnded())
            m_Manager->InvokeActionCallback(action.get());
        else
            m_Manager->CancelAndInvokeCallback(action.get());
    }
    // The goal data: achievements with and without a key and a watcher.
    void ShipGoals()
    {
        // Writes three data sets and installs a factory that reads them. The ASSERT macros return
        // from this helper alone: a failed write is recorded, but the calling test carries on.
        DataSetFolders::Get().Reset();
        GoalDatabaseBuilder goals;
        goals.AddGoal("GOAL_T_PLAIN");
        ASSERT_TRUE(DataSetFolders::Get().WriteShipped("goals", test::DatabaseImage(goals.GetDatabase())));
        GoalDatabaseBuilder achievements;
        // These four have a key and a watcher. The data gives a target of 4, except for
        // ACH_T_TARGET_ZERO, whose 0 exercises the rule that such a goal is left out.
        for (const char* id : { "ACH_T_ZERO", "ACH_T_THREE", "ACH_T_OVER", "ACH_T_TARGET_ZERO" }) {
            serialization::Object goal = achievements.AddGoal(id);
            goal.GetOrCreateObject("extra").Set("achievementid", (std::string("key.") + id).c_str());
            GoalDatabaseBuilder::SetWatcher(goal, "WATCHERTYPE_MONEYSPENT", nullptr,
                                            std::string(id) == "ACH_T_TARGET_ZERO" ? 0 : 4);
        }
        // The rest each lack something: a key with a watcher present, a watcher with a key
        // present, or, for the last one, both. ACH_T_DONE has no watcher either, which shows that
        // a completed goal does not need one.
        GoalDatabaseBuilder::SetWatcher(achievements.AddGoal("ACH_T_NO_KEY"), "WATCHERTYPE_MONEYSPENT", nullptr, 4);
        achievements.AddGoal("ACH_T_NO_WATCHER").GetOrCreateObject("extra").Set("achievementid", "key.nowatcher");
        achievements.AddGoal("ACH_T_DONE").GetOrCreateObject("extra").Set("achievementid", "key.done");
        achievements.AddGoal("ACH_T_DONE_NO_KEY");
        ASSERT_TRUE(
            DataSetFolders::Get().WriteShipped("achievements", test::DatabaseImage(achievements.GetDatabase())));
        // Has no goals, but is still written because the factory below is given all three data
        // sets.
        GoalDatabaseBuilder parallel;
        ASSERT_TRUE(DataSetFolders::Get().WriteShipped("parallel_goals", test::DatabaseImage(parallel.GetDatabase())));
        m_Factory = std::make_unique<GoalFactory>();
        m_Factory->AddDatabase(Symbol(GoalFactory::kGoalBucket), CString(GoalFactory::kGoalDataSet));
        m_Factory->AddDatabase(Symbol(GoalFactory::kAchievementBucket), CString(GoalFactory::kAchievementDataSet));
        m_Factory->AddDatabase(Symbol(GoalFactory::kParallelBucket), CString(GoalFactory::kParallelDataSet));
        GoalFactory::m_Instance = m_Factory.get();
    }
    // Starts the achievement in the save and gives it a watcher that has counted so far. The 4 set
    // here is the save's own copy of the target; the report divides by the target in the goal
    // data, so ACH_T_TARGET_ZERO is still left out.
    void StartAchievement(const char* id, int32_t count)
    {
        GoalList& goals = m_Save->GetGoalList();
        goals.GetAchievementGoalList().StartAchievement(Symbol(id), 1);
        Watcher watcher;
        watcher.m_GoalID = Symbol(id);
        watcher.m_WatcherType = Symbol("WATCHERTYPE_MONEYSPENT");
        watcher.m_Count = 4;
        watcher.m_CurrentCount = count;
        goals.GetWatcherList().AddWatcher(watcher);
    }

    zt::ScriptedGameKit m_Kit;
    zt::ScriptedComposer m_Composer;
    std::unique_ptr<facebook::scripted::ScriptedFacebookSession> m_Facebook;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<GoalFactory> m_Factory;
    // Declared after the clients, the save and the factory. Members are destroyed in reverse
    // order, so the manager would go before them even without TearDown.
    std::unique_ptr<LiveOnlineManager> m_Manager;
    int m_Ended = 0;
};

using AchievementList = SyncAchievementsAction::AchievementList;

TEST_F(SocialActionsTest, TheReportGathersProgressAboveZeroThenTheCompletedAndARetryReportsTheSameList)
{
    ShipGoals();
    SignInGameNetwork();
    // Six started goals, of which two are to be reported. ZERO has no progress, NO_KEY has no
    // achievement key, NO_WATCHER has no watcher in its data and TARGET_ZERO has a target of 0.
    StartAchievement("ACH_T_ZERO", 0);
    StartAchievement("ACH_T_THREE", 3);
    StartAchievement("ACH_T_NO_KEY", 3);
    StartAchievement("ACH_T_OVER", 5);
    StartAchievement("ACH_T_NO_WATCHER", 3);
    StartAchievement("ACH_T_TARGET_ZERO", 3);
    m_Save->GetGoalList().GetAchievementGoalList().CompleteAchievement(Symbol("ACH_T_DONE"));
    m_Save->GetGoalList().GetAchievementGoalList().CompleteAchievement(Symbol("ACH_T_DONE_NO_KEY"));

    Ref<SyncAchievementsAction> action(new SyncAchievementsAction());
    Run(action.get());
    // 3 of 4 gives 75 and 5 of 4 gives 125, which shows that progress is not capped. The completed
    // goals follow at 100, and the one without a key appears as the empty entry at 0.
    const AchievementList expected = {
        { "key.ACH_T_THREE", 75.0f }, { "key.ACH_T_OVER", 125.0f }, { "key.done", 100.0f }, { "", 0.0f }
    };
    EXPECT_EQ(action->GetAchievementList(), expected);
    EXPECT_EQ(action->GetResult(), OnlineAction_Result_Succeeded);

    // More progress meanwhile: a retry reports what the first run gathered.
    m_Manager->InvokeActionCallback(action.get());
    // Now 2 of 4, which a new gathering would add as 50 percent. The unchanged list below shows
    // that the first one is kept.
    StartAchievement("ACH_T_ZERO", 2);
    m_Manager->RunAction(action, {}, OnlineAction_Interactive);
    Flush();
    EXPECT_EQ(action->GetAchievementList(), expected);
}

TEST_F(SocialActionsTest, TheOneGoalReportCarriesItsKeyAtAHundredOrNothingAndFinishesEitherWay)
{
    ShipGoals();
    SignInGameNetwork();
    struct Case {
        const char* goal;
        std::pair<std::string, float> reported;
    };
    // A completed achievement, a goal without a key and a goal that the factory does not know. The
    // last two carry the same empty entry and still succeed.
    const Case cases[] = {
        { "ACH_T_DONE", { "key.done", 100.0f } },
        { "ACH_T_DONE_NO_KEY", { "", 0.0f } },
        { "GOAL_T_UNKNOWN", { "", 0.0f } },
    };
    for (const Case& c : cases) {
        Ref<OnlineAction> action = m_Manager->SyncAchievement(Symbol(c.goal), {}, OnlineAction_Background);
        if (m_Kit.HasHandler())
            m_Kit.Answer();
        Flush();
        // SyncAchievement returns the base type; the cast relies on the manager having made a
        // SyncAchievementsAction.
        auto* sync = static_cast<SyncAchievementsAction*>(action.get());
        // Comparing with a list of one entry also proves that nothing was gathered from the save.
        EXPECT_EQ(sync->GetAchievementList(), AchievementList{ c.reported }) << c.goal;
        EXPECT_EQ(action->GetResult(), OnlineAction_Result_Succeeded) << c.goal;
        m_Manager->InvokeActionCallback(action.get());
    }
}

TEST_F(SocialActionsTest, TheInvitationOpensTheRequestDialogWithTheTextAndEndsByItsAnswer)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*answer)(facebook::DialogDelegate&);
        OnlineAction_Result result;
        OnlineAction_State state;
        OnlineAction_Error error;
    };
    // Closing the dialog is told in two steps, the outcome first and then the closing, while a
    // failure is told in one. The failed case expects no result at all: the action is halted, not
    // done.
    const Case cases[] = {
        { "sent",
          [](facebook::DialogDelegate& d) {
              d.dialogCompleted("fbconnect://success?request=5");
              d.dialogClosed("x");
          },
          OnlineAction_Result_Succeeded, OnlineAction_State_Done, OnlineAction_Error_None },
        { "closed without sending",
          [](facebook::DialogDelegate& d) {
              d.dialogNotCompleted(std::nullopt);
              d.dialogClosed("x");
          },
          OnlineAction_Result_Cancelled, OnlineAction_State_Done, OnlineAction_Error_None },
        { "failed", [](facebook::DialogDelegate& d) { d.dialogFailed("x", facebook::ClientError{ "net", "", "" }); },
          OnlineAction_Result_None, OnlineAction_State_Halted, OnlineAction_Error_FacebookFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for each case because a login uses up the scripted replies.
        LogInSocialNetwork();
        Ref<OnlineAction> action = Run(new SendFacebookInviteAction());
        ASSERT_FALSE(Client().m_Dialogs.empty());
        EXPECT_EQ(Client().m_Dialogs.back().first, "apprequests");
        const String text = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ONLINE_INVITE_FACEBOOK"));
        EXPECT_EQ(Client().m_Dialogs.back().second.at(0),
                  (std::pair<std::string, std::string>{ "message", StringToCString(text).c_str() }));
        // The dialog stays open until the test answers through its delegate, and the flush then
        // brings the outcome to the action.
        c.answer(*Client().m_DialogDelegate);
        Flush();
        EXPECT_EQ(action->GetState(), c.state);
        EXPECT_EQ(action->GetResult(), c.result);
        EXPECT_EQ(action->GetError(), c.error);
        End(action);
    }
}

TEST_F(SocialActionsTest, ATweetOpensTheComposerWithoutALoginAndEndsByHowTheComposerClosed)
{
    struct Case {
        const char* name;
        bool corrupt;
        int close;
        OnlineAction_State state;
        OnlineAction_Result result;
        OnlineAction_Error error;
    };
    // The third case closes with 2, which must count as a failure. The last one closes as sent but
    // still halts, because the debug switch overrides a good answer.
    const Case cases[] = {
        { "sent", false, twitter::kComposeDone, OnlineAction_State_Done, OnlineAction_Result_Succeeded,
          OnlineAction_Error_None },
        { "closed", false, twitter::kComposeCancelled, OnlineAction_State_Done, OnlineAction_Result_Cancelled,
          OnlineAction_Error_None },
        { "failed", false, 2, OnlineAction_State_Halted, OnlineAction_Result_None, OnlineAction_Error_TwitterFailed },
        { "the corrupt switch", true, twitter::kComposeDone, OnlineAction_State_Halted, OnlineAction_Result_None,
          OnlineAction_Error_TwitterFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Manager->SetDebugCorruptNextTweet(c.corrupt);
        // The composer keeps its list over the cases, so each one checks that it grew by one and
        // not that it holds one.
        const size_t shown = m_Composer.GetShown().size();
        Ref<OnlineAction> action = m_Manager->Tweet(L"My town", "http://127.0.0.1:1/page", {}, OnlineAction_Interactive);
        ASSERT_EQ(m_Composer.GetShown().size(), shown + 1);
        EXPECT_EQ(m_Composer.GetShown().back().m_Text, L"My town");
        EXPECT_EQ(m_Composer.GetShown().back().m_Link, "http://127.0.0.1:1/page");
        EXPECT_EQ(m_Composer.GetShown().back().m_Image, nullptr);
        m_Composer.Close(c.close);
        Flush();
        EXPECT_EQ(action->GetState(), c.state);
        EXPECT_EQ(action->GetResult(), c.result);
        EXPECT_EQ(action->GetError(), c.error);
        // Holds for the corrupt case because the action clears the switch itself, and for the
        // others because it was set to false above.
        EXPECT_FALSE(m_Manager->GetDebugCorruptNextTweet());
        End(action);
    }
    EXPECT_TRUE(Client().m_Requests.empty()) << "no login for a tweet";
}

TEST_F(SocialActionsTest, AScreenshotWithoutItsPictureHaltsTheTweetAndTheUploadBeforeAnythingOpens)
{
    // The object exists but has no picture, so this tests the check on the image and not the one
    // on a null screenshot.
    Ref<Screenshot> screenshot(new Screenshot());
    const size_t shown = m_Composer.GetShown().size();
    Ref<OnlineAction> tweet = m_Manager->Tweet(screenshot, L"x", "", {}, OnlineAction_Interactive);
    EXPECT_EQ(tweet->GetState(), OnlineAction_State_Halted);
    EXPECT_EQ(tweet->GetError(), OnlineAction_Error_Unknown);
    // An unchanged count shows that the halt came before the composer was opened.
    EXPECT_EQ(m_Composer.GetShown().size(), shown);
    // Gives the halted tweet up, so that the upload can become the manager's current action.
    End(tweet);

    Ref<OnlineAction> upload = m_Manager->UploadScreenshot(screenshot, L"x", {}, OnlineAction_Interactive);
    EXPECT_EQ(upload->GetState(), OnlineAction_State_Halted);
    EXPECT_EQ(upload->GetError(), OnlineAction_Error_Unknown);
    // The picture is checked before the login, so not even a login request has gone out.
    EXPECT_TRUE(Client().m_Requests.empty());
    End(upload);

    // With its picture the tweet carries it.
    screenshot->SetUIImage(std::make_shared<PlatformImage>(2, 2, std::vector<uint8_t>(16, 200)));
    Ref<OnlineAction> withPicture = m_Manager->Tweet(screenshot, L"x", "", {}, OnlineAction_Interactive);
    ASSERT_EQ(m_Composer.GetShown().size(), shown + 1);
    // Compares the pointers, so the composer must have been given the screenshot's own image and
    // not a copy of it.
    EXPECT_EQ(m_Composer.GetShown().back().m_Image, screenshot->GetUIImage());
    m_Composer.Close(twitter::kComposeDone);
    Flush();
    EXPECT_EQ(withPicture->GetResult(), OnlineAction_Result_Succeeded);
}

TEST_F(SocialActionsTest, AnUploadAsksForPublishingPostsThePictureWithItsCaptionAndGivesThePermissionBack)
{
    Ref<Screenshot> screenshot(new Screenshot());
    screenshot->SetUIImage(std::make_shared<PlatformImage>(2, 2, std::vector<uint8_t>(16, 200)));
    LogInSocialNetwork();
    Ref<OnlineAction> upload = Run(new UploadScreenshotAction(screenshot, L"My town"));
    ASSERT_EQ(Client().m_Authorisations.size(), 1u);
    const std::vector<std::string>& asked = Client().m_Authorisations[0];
    // Shows that the permission added in Run reached the login's authorisation.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "publish_stream"), asked.end());
    ASSERT_FALSE(Client().m_Requests.empty());
    EXPECT_EQ(Client().m_Requests.back().m_Path, "me/photos");
    EXPECT_EQ(Client().m_Requests.back().m_Parameters.back(),
              (std::pair<std::string, std::string>{ "message", "My town" }));
    // The photo is posted by a request without a dialog, so the action keeps running until the
    // test answers that request.
    EXPECT_EQ(upload->GetState(), OnlineAction_State_Running);
    Client().AnswerPending(ScriptedFacebookClient::Loaded(R"({"id":"77"})"));
    Flush();
    EXPECT_EQ(upload->GetResult(), OnlineAction_Result_Succeeded);
    // The bit must be clear after the successful upload, which is the work of the OnCancel call in
    // AfterImagePosted.
    EXPECT_EQ(facebook::GetPermissions().GetPermissionFlags() & facebook::PermissionFlag(facebook::Permission_PublishStream), 0u);
}

TEST_F(SocialActionsTest, AFeedPostFillsTheStoryWithTheFirstNameThePictureVersionAndThePlayLink)
{
    LogInSocialNetwork();
    // Built from the platform's version in the same way as the action's suffix, so the test does
    // not depend on a particular version.
    const std::string version =
        std::string("?v=") + StringToCString(Platform::GetPlatform()->GetApplicationVersion()).c_str();
    Ref<OnlineAction> post = Run(new FacebookPostAction(L"{0} shares", L"{0}'s town", L"", "http://127.0.0.1:1/page",
                                                        "http://127.0.0.1:1/fb/levels/7.png"));
    ASSERT_FALSE(Client().m_Dialogs.empty());
    EXPECT_EQ(Client().m_Dialogs.back().first, "feed");
    const String playNow = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ONLINE_PLAY_NOW"));
    // The list is compared as a whole, so the order of the parameters counts too. "{0} shares" has
    // become "Ada shares", the empty description is sent as a single space, and the play-now link
    // repeats the story's address.
    const facebook::Parameters expected = {
        { "picture", "http://127.0.0.1:1/fb/levels/7.png" + version },
        { "link", "http://127.0.0.1:1/page" },
        { "name", "Ada shares" },
        { "caption", "Ada's town" },
        { "description", " " },
        { "actions", std::string(R"([{"name":")") + StringToCString(playNow).c_str() +
                         R"(","link":"http://127.0.0.1:1/page"}])" },
    };
    EXPECT_EQ(Client().m_Dialogs.back().second, expected);

    // Closing the dialog without posting cancels, and the permission goes.
    Client().m_DialogDelegate->dialogNotCompleted(std::nullopt);
    // The refusal and the closing are both reported before the flush, as in the invitation's
    // cancelled case.
    Client().m_DialogDelegate->dialogClosed("feed");
    Flush();
    EXPECT_EQ(post->GetResult(), OnlineAction_Result_Cancelled);
    EXPECT_EQ(post->GetError(), OnlineAction_Error_None);
    End(post);
    // The callback passed in Run must have been called exactly once, although the action was
    // cancelled by the dialog and then handed back by End.
    EXPECT_EQ(m_Ended, 1);
    // Here the action was cancelled and AfterPublish did not finish it, so this checks that
    // cancelling also withdraws the permission.
    EXPECT_EQ(facebook::GetPermissions().GetPermissionFlags() & facebook::PermissionFlag(facebook::Permission_PublishStream), 0u);
}

} // namespace
} // namespace qf::app

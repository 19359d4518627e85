// The host's game network kit and message composer, headless, under the real
// modules: the account file as read, a login over it with the sign-in screen
// first or not, an answer after each resume, the kept achievement reports,
// and the composer's answers as the command line sets them.
#include "platform/linux/host/HostGameKit.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/HostTweetComposer.h"

#include "TestSupport.h"
#include "gamecenter/GameCenterDetail.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace gc = qf::gamecenter;

// Two tests build their sign-in variant as kAccount + 1 behind `{"signInFirst": true,`, so the
// first character must stay the opening brace. The variant then holds the key twice, with true
// ahead of false. The friend without an id, the 7, the empty identifier and the "x" are there to
// be dropped by the reader.
const char* const kAccount = R"({
  "signInFirst": false,
  "localPlayer": {"playerId": "G:dev-player", "alias": "Dev"},
  "friends": [{"playerId": "G:friend-three", "alias": "Three"}, {"playerId": "G:friend-four", "alias": "Four"},
              {"alias": "no id"}, 7],
  "achievements": [{"identifier": "com.example.zebtown.ACH_LEVEL_5", "percentComplete": 40},
                   {"identifier": "", "percentComplete": 10}, "x"]
})";

// Gives each test a temporary folder and headless settings. The settings, the platform and the
// main thread's queue are process-wide, so SetUp fills them again for each test, and TearDown
// clears the login module's state.
class HostGameKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("host-game-kit");
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // without its property list.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/properties.txt", "CFBundleIdentifier=com.example.zebtown\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = (m_Root + "/properties.txt").c_str();
        qf::PlatformSettings::Get().m_Headless = true;
        qf::Platform::GetPlatform();
        // The kit answers through this queue, so the thread that runs the test has to count as the
        // main thread for the Pump() calls below to run those answers.
        qf::MainThreadQueue::Get().SetMainThread();
    }
    void TearDown() override
    {
        // The module drops its login state first, then the pointer to the kit. The kits are locals
        // of the test bodies and are already gone by now.
        gc::detail::ResetForTests();
        gc::SetGameKit(nullptr);
    }

    // Writes the text to the same account.json at each call and returns the account by value, so a
    // later call replaces the file but not an account read earlier. The checks are EXPECT because
    // gtest's fatal assertions do not compile in a function that returns a value.
    qf::HostGameKit::Account Account(const char* text)
    {
        const std::string path = m_Root + "/account.json";
        EXPECT_TRUE(zt::WriteFile(path, text));
        qf::HostGameKit::Account account;
        std::string error;
        EXPECT_TRUE(qf::HostGameKit::ReadAccount(path, account, error)) << error;
        return account;
    }
    // The run loop's ticks and the main thread's turns until the login has
    // finished or failed; the kit's answers all come on such turns.
    static qf::Ref<gc::LoginFuture> LogIn()
    {
        gc::StartAuthenticating();
        qf::Ref<gc::LoginFuture> login = gc::Login();
        // The bound turns a login that is never answered into a failed state check in the caller
        // instead of a hang.
        for (int turn = 0; turn < 100 && login->GetState() == qf::FutureStatePending; ++turn) {
            qf::Platform::GetPlatform()->OnPlatformEvent(&qf::IPlatformDelegate::OnRunLoopTick);
            qf::MainThreadQueue::Get().Pump();
            gc::GetResultQueue()->Flush();
        }
        return login;
    }

    std::string m_Root;
};

// Bad entries are dropped one by one, while a file that is missing, is no JSON or holds no object
// is refused whole.
TEST_F(HostGameKitTest, TheAccountFileReadsPlayerFriendsAndAchievementsAndRefusesWhatIsNoAccount)
{
    const qf::HostGameKit::Account account = Account(kAccount);
    EXPECT_TRUE(account.m_HasPlayer);
    EXPECT_EQ(account.m_Player.m_Alias, L"Dev");
    // Of four entries, the one with only an alias and the number 7 are dropped, which leaves two.
    // It is an ASSERT because the next line reads index 1.
    ASSERT_EQ(account.m_Friends.size(), 2u) << "a friend without an id is nobody";
    EXPECT_EQ(account.m_Friends[1].m_PlayerId, L"G:friend-four");
    ASSERT_EQ(account.m_Achievements.size(), 1u);
    EXPECT_DOUBLE_EQ(account.m_Achievements[0].m_PercentComplete, 40.0);
    EXPECT_FALSE(account.m_SignInFirst);

    // A null player and a text in place of the flag still make a readable account: the helper
    // expects ReadAccount to succeed, and the account simply has no player.
    EXPECT_FALSE(Account(R"({"localPlayer": null, "signInFirst": "yes"})").m_HasPlayer);

    struct Case {
        const char* name;
        const char* text; // null: no file
    };
    int index = 0;
    for (const Case& c : { Case { "no file", nullptr }, Case { "not JSON", "{" }, Case { "an array", "[]" } }) {
        SCOPED_TRACE(c.name);
        // The index gives each case its own path. The first case writes nothing, so bad-0.json
        // does not exist when it is read.
        const std::string path = m_Root + "/bad-" + std::to_string(index++) + ".json";
        if (c.text) {
            ASSERT_TRUE(zt::WriteFile(path, c.text));
        }
        qf::HostGameKit::Account account;
        std::string error;
        EXPECT_FALSE(qf::HostGameKit::ReadAccount(path, account, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(HostGameKitTest, ALoginGetsTheFilesPlayerAndFriendsWithTheSignInScreenAcceptedHeadless)
{
    struct Case {
        const char* name;
        const char* account;
        bool loggedIn;
        size_t friends;
    };
    const std::string signInFirst = std::string(R"({"signInFirst": true,)") + (kAccount + 1);
    // The second case borrows its text from signInFirst above, which therefore has to outlive this
    // array.
    const Case cases[] = {
        { "signed in from the start", kAccount, true, 2 },
        { "the sign-in screen first", signInFirst.c_str(), true, 2 },
        { "nobody on this device", R"({"friends": [{"playerId": "G:x"}]})", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qf::HostGameKit kit;
        // The account has to be in place before Init and the login make the module's first calls
        // to the kit.
        kit.Configure(Account(c.account), std::string());
        gc::detail::ResetForTests();
        gc::SetGameKit(&kit);
        gc::Init(false);
        qf::Ref<gc::LoginFuture> login = LogIn();
        EXPECT_EQ(gc::IsLoggedIn(), c.loggedIn);
        EXPECT_EQ(login->GetState(), c.loggedIn ? qf::FutureStateFinished : qf::FutureStateFailed);
        // In the last case the count is 0 although the file lists the friend G:x: without a local
        // player the login fails and brings no friends.
        EXPECT_EQ(login->m_Friends.size(), c.friends);
        if (c.loggedIn) {
            ASSERT_NE(login->m_Player, nullptr);
            EXPECT_EQ(login->m_Player->m_PlayerId, L"G:dev-player");
        }
        EXPECT_FALSE(kit.IsRootPresenting());
        // The kit is destroyed at the end of this pass, so the module has to let go of it first.
        gc::detail::ResetForTests();
        gc::SetGameKit(nullptr);
    }
}

TEST_F(HostGameKitTest, TheKitAnswersOnALaterMainThreadTurnAndAgainAfterEveryResume)
{
    qf::HostGameKit kit;
    kit.Configure(Account(kAccount), std::string());
    int answers = 0;
    // A null controller means that the answer reports the player's state and offers no sign-in
    // screen, as expected for an account with signInFirst false.
    kit.SetAuthenticateHandler([&answers](std::shared_ptr<gc::ISignInController> controller) {
        EXPECT_EQ(controller, nullptr);
        ++answers;
    });
    EXPECT_EQ(answers, 0) << "never inside the handler's installation";
    qf::MainThreadQueue::Get().Pump();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(kit.IsLocalPlayerAuthenticated());
    // The count must equal the resume's number, 2 and then 3, so each resume gives exactly one
    // more answer.
    for (int resume = 2; resume <= 3; ++resume) {
        kit.OnResume();
        qf::MainThreadQueue::Get().Pump();
        EXPECT_EQ(answers, resume);
    }
}

TEST_F(HostGameKitTest, ReportsAreKeptInTheirFileForTheNextRunUntilReset)
{
    const std::string reports = m_Root + "/" + qf::HostGameKit::kReportsFile;
    // Returns the achievements as text lines. The handler fills a local by reference, so this
    // relies on LoadAchievements calling it before it returns.
    const auto loaded = [](qf::HostGameKit& kit) {
        std::vector<std::string> lines;
        kit.LoadAchievements([&lines](const std::vector<gc::KitAchievement>* achievements) {
            ASSERT_NE(achievements, nullptr);
            for (const gc::KitAchievement& a : *achievements)
                lines.push_back(a.m_Identifier + " " + std::to_string(int(a.m_PercentComplete)) +
                                (a.m_Completed ? " done" : ""));
        });
        return lines;
    };
    {
        qf::HostGameKit kit;
        kit.Configure(Account(kAccount), reports);
        // Completed is passed as false, yet "done" is expected later: the kit has to derive it
        // from the 100 percent. For the second achievement 30 is followed by 20, and the higher
        // value must stay.
        kit.ReportAchievement({ "com.example.zebtown.ACH_LEVEL_5", 100.0, false }, true);
        kit.ReportAchievement({ "com.example.zebtown.ACH_POPULATION", 30.0, false }, true);
        kit.ReportAchievement({ "com.example.zebtown.ACH_POPULATION", 20.0, false }, true);
    }
    // The first kit is gone by now, so what this one knows of the reports comes from the file.
    qf::HostGameKit next;
    next.Configure(Account(kAccount), reports);
    EXPECT_EQ(loaded(next), (std::vector<std::string> { "com.example.zebtown.ACH_LEVEL_5 100 done",
                                                        "com.example.zebtown.ACH_POPULATION 30" }));
    next.ResetAchievements();
    // The kit that did the reset is still alive here, so the reset must have reached the file at
    // once. The account's own 40 percent shows again, without "done".
    qf::HostGameKit afterReset;
    afterReset.Configure(Account(kAccount), reports);
    EXPECT_EQ(loaded(afterReset), (std::vector<std::string> { "com.example.zebtown.ACH_LEVEL_5 40" }));
}

TEST_F(HostGameKitTest, TheRunLoopThreadAsksWhileTheMainThreadSignsInAndReports)
{
    const std::string signInFirst = std::string(R"({"signInFirst": true,)") + (kAccount + 1);
    qf::HostGameKit kit;
    kit.Configure(Account(signInFirst.c_str()), m_Root + "/threads-reports.json");
    qf::HostTweetComposer composer;
    std::atomic<bool> done { false };
    std::atomic<int> asked { 0 };
    // The game thread's questions: the root check of its tick and whether a
    // message can be sent.
    std::thread runLoop([&] {
        // The loop uses the kit and the composer by reference, so the thread has to be joined
        // before either goes out of scope.
        while (!done.load()) {
            (void)kit.IsRootPresenting();
            (void)kit.IsLocalPlayerAuthenticated();
            (void)composer.CanSendTweet();
            asked.fetch_add(1);
        }
    });
    // A plain int is enough, since the handler runs on this thread, inside Pump().
    int answers = 0;
    kit.SetAuthenticateHandler([&answers](std::shared_ptr<gc::ISignInController>) { ++answers; });
    for (int round = 0; round < 20; ++round) {
        kit.PresentOverRoot(std::make_shared<gc::ISignInController>());
        kit.ReportAchievement({ "com.example.zebtown.ACH_LEVEL_5", double(round), false }, false);
        composer.SetHasAccount(round % 2 == 0);
        qf::MainThreadQueue::Get().Pump();
    }
    // The other thread has asked at least once while the work went on.
    while (asked.load() == 0)
        std::this_thread::yield();
    done.store(true);
    runLoop.join();
    EXPECT_TRUE(kit.IsLocalPlayerAuthenticated());
    // At least one answer for each of the 20 rounds; the one for installing the handler may come
    // on top, hence no exact count.
    EXPECT_GE(answers, 20);
}

TEST(HostTweetComposer, HeadlessItAnswersAsTheCommandLineSays)
{
    qf::PlatformSettings::Get().m_Headless = true;
    struct Case {
        std::vector<const char*> arguments;
        int result;
        bool canTweet;
    };
    const Case cases[] = {
        { {}, qf::twitter::kComposeDone, true },
        { { "--tweet-result", "cancel" }, qf::twitter::kComposeCancelled, true },
        { { "--tweet-result", "fail", "--no-tweet-account" }, qf::HostTweetComposer::kFailedResult, false },
    };
    for (const Case& c : cases) {
        // Parse starts at index 1, so the program's name has to fill index 0.
        std::vector<char*> argv { const_cast<char*>("zebtown-engine") };
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        HostOptions options;
        qf::CString error;
        ASSERT_TRUE(HostOptions::Parse(int(argv.size()), argv.data(), options, error)) << error;
        qf::HostTweetComposer composer;
        composer.SetHasAccount(!options.m_NoTweetAccount);
        composer.SetHeadlessResult(options.m_TweetResult);
        // A starting value for the callback to replace. It is compared right after Show, so the
        // headless composer has to answer before Show returns.
        int result = 99;
        composer.Show(qf::String(L"My town"), "http://example.com/town", nullptr, [&result](int r) { result = r; });
        EXPECT_EQ(result, c.result);
        // The third case shows that the two answers are separate: without an account Show still
        // delivers the failed result.
        EXPECT_EQ(composer.CanSendTweet(), c.canTweet);
    }
    std::vector<char*> bad { const_cast<char*>("zebtown-engine"), const_cast<char*>("--tweet-result"),
                             const_cast<char*>("maybe") };
    HostOptions options;
    qf::CString error;
    EXPECT_FALSE(HostOptions::Parse(int(bad.size()), bad.data(), options, error));
}

} // namespace

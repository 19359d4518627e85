// The game network module over a scripted game kit: the sign-in states and the
// requests that wait for them, a player change, achievement reports and keys,
// the sign-in screen, the resume, and the module without a kit.
#include "gamecenter/GameCenter.h"
#include "gamecenter/GameCenterDetail.h"

#include "ScriptedGameKit.h"
#include "TestSupport.h"

#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace gc = qf::gamecenter;

namespace {

// Drives the module from outside through a scripted kit and checks what the module then asks of
// it. The fixture installs the kit before Init; a test starts signing in, sets the kit's state and
// fires the stored handler with Answer. Because the test thread counts as the main thread, kit
// calls and future states change inside those calls, while future callbacks wait for FlushGame.
// Run-loop ticks and resumes are sent as platform events. The last test gives the main thread's
// role to a second thread and must take it back before it ends.
class SignInScreen : public gc::ISignInController {
};

// The test thread is the main and the game thread; the module starts afresh
// over the scripted kit with the application id "com.example.zebtown".
class GameCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The property file has to exist before its path is set, since the application id in it
        // becomes the prefix of the achievement identifiers the tests expect.
        const std::string root = zt::MakeTempDir("gamecenter");
        ASSERT_TRUE(zt::WriteFile(root + "/properties.txt", "CFBundleIdentifier=com.example.zebtown\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
        qf::Platform::GetPlatform();
        // With this thread as the main thread, work meant for the main thread runs at once; the
        // tests rely on it when they look for the handler right after StartAuthenticating without
        // pumping a queue.
        qf::MainThreadQueue::Get().SetMainThread();
        m_Kit.m_LocalPlayer = { L"G:1", L"Ann" };
        // An empty list is a load that succeeded with nothing in it; a null pointer here would
        // mean that the load failed.
        m_Kit.m_LoadedAchievements = std::make_shared<std::vector<gc::KitAchievement>>();
        m_Kit.m_FriendIds = std::make_shared<std::vector<qf::String>>(std::vector<qf::String> { L"G:2" });
        m_Kit.m_FriendPlayers =
            std::make_shared<std::vector<gc::KitPlayer>>(std::vector<gc::KitPlayer> { { L"G:2", L"Bob" } });
        // The kit goes in before Init, which picks up whatever is installed at that moment.
        // Passing false leaves the handler uninstalled, so each test decides when signing in
        // starts.
        gc::SetGameKit(&m_Kit);
        gc::Init(false);
    }
    void TearDown() override
    {
        // The module lets go of its state before the kit is uninstalled, because m_Kit dies with
        // the fixture and must outlive the module's use of it.
        gc::detail::ResetForTests();
        gc::SetGameKit(nullptr);
    }
    // Runs the game thread's callbacks.
    static void FlushGame() { gc::GetResultQueue()->Flush(); }
    // Sets the kit's state first and answers last, because the answer carries no player: the
    // module asks the kit who is signed in while it handles the answer. The alias stays "Ann"
    // whatever the id.
    void SignIn(const qf::String& id)
    {
        m_Kit.m_Authenticated = true;
        m_Kit.m_LocalPlayer.m_PlayerId = id;
        m_Kit.Answer();
    }

    zt::ScriptedGameKit m_Kit;
};

TEST_F(GameCenterTest, ALoginWaitsForTheSignInAnswerAndGetsThePlayerAndFriends)
{
    EXPECT_TRUE(gc::IsSupported());
    EXPECT_FALSE(gc::IsAuthenticationStarted());
    EXPECT_TRUE(gc::IsAutoLoggingIn());
    // Login does not start signing in: it waits.
    qf::Ref<gc::LoginFuture> login = gc::Login();
    EXPECT_FALSE(m_Kit.HasHandler());
    EXPECT_EQ(login->GetState(), qf::FutureStatePending);

    gc::StartAuthenticating();
    EXPECT_TRUE(gc::IsAuthenticationStarted());
    ASSERT_TRUE(m_Kit.HasHandler());
    EXPECT_EQ(login->GetState(), qf::FutureStatePending);
    // An installed handler is not yet an answer, so the kit's local player must not show through
    // early.
    EXPECT_EQ(gc::GetPlayer(), nullptr);

    int calls = 0;
    login->SetCallback([&calls](gc::LoginFuture*) { ++calls; });
    SignIn(L"G:1");
    // Friends take two steps, first their ids and then the players for those ids. The kit answers
    // each load at once, so the whole chain has run by the time SignIn returns and the login is
    // already finished.
    EXPECT_EQ(m_Kit.m_Calls, (std::vector<std::string> { "achievements", "friend ids", "players 1" }));
    EXPECT_EQ(login->GetState(), qf::FutureStateFinished);
    EXPECT_EQ(calls, 0) << "callbacks run on the game thread's flush";
    FlushGame();
    EXPECT_EQ(calls, 1);
    ASSERT_NE(login->m_Player, nullptr);
    EXPECT_EQ(login->m_Player->m_PlayerId, L"G:1");
    ASSERT_EQ(login->m_Friends.size(), 1u);
    EXPECT_EQ(login->m_Friends[0]->m_Alias, L"Bob");
    EXPECT_TRUE(gc::IsLoggedIn());
    EXPECT_FALSE(gc::IsAutoLoggingIn());

    // Once signed in, a login completes at once.
    EXPECT_EQ(gc::Login()->GetState(), qf::FutureStateFinished);
    // Starting again changes nothing.
    gc::StartAuthenticating();
    // Counts installs over both StartAuthenticating calls; a second handler would show up as 2.
    EXPECT_EQ(m_Kit.m_HandlerInstalls, 1);
}

TEST_F(GameCenterTest, InitWithTheFlagStartsSigningIn)
{
    // The fixture has already run Init(false), and Init sets the module up only once, so the state
    // must be dropped before the flag can take effect. The installed kit survives the reset.
    gc::detail::ResetForTests();
    gc::Init(true);
    EXPECT_TRUE(gc::GetSignInNow());
    EXPECT_TRUE(gc::IsAuthenticationStarted());
    EXPECT_TRUE(m_Kit.HasHandler());
}

TEST_F(GameCenterTest, NobodySignedInFailsLoginsAndFinishesSyncs)
{
    gc::StartAuthenticating();
    qf::Ref<gc::LoginFuture> login = gc::Login();
    qf::Ref<gc::SyncAchievementsFuture> sync = gc::SyncAchievements({ { "a", 100.0f } });
    m_Kit.Answer();
    // The two requests end differently: a login without a player fails, while a sync finishes even
    // though it had nobody to report for.
    EXPECT_EQ(login->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(sync->GetState(), qf::FutureStateFinished);
    EXPECT_TRUE(m_Kit.m_Calls.empty()) << "nothing loads without a player";
    EXPECT_EQ(gc::GetPlayer(), nullptr);
    EXPECT_EQ(gc::Login()->GetState(), qf::FutureStateFailed);
}

TEST_F(GameCenterTest, TheSamePlayerAgainKeepsWhatWasLoadedAndADifferentOneClearsItFirst)
{
    gc::StartAuthenticating();
    SignIn(L"G:1");
    // Emptied so that any load recorded from here on comes from the second answer.
    m_Kit.m_Calls.clear();

    // The same player: nothing reloads.
    SignIn(L"G:1");
    EXPECT_TRUE(m_Kit.m_Calls.empty());
    EXPECT_EQ(gc::Login()->m_Friends.size(), 1u);

    // A different player: while the loads are under way the old friends are
    // gone, and a login queued meanwhile gets only the new player's friends.
    m_Kit.m_AnswerLoadsAtOnce = false;
    m_Kit.m_FriendPlayers =
        std::make_shared<std::vector<gc::KitPlayer>>(std::vector<gc::KitPlayer> { { L"G:3", L"Cy" } });
    SignIn(L"G:9");
    // The answer counts as handled only when its loads have returned, so requests queue again
    // although somebody was signed in before.
    EXPECT_TRUE(gc::IsAutoLoggingIn());
    qf::Ref<gc::LoginFuture> login = gc::Login();
    EXPECT_EQ(login->GetState(), qf::FutureStatePending);
    m_Kit.AnswerPendingLoads();
    ASSERT_EQ(login->GetState(), qf::FutureStateFinished);
    EXPECT_EQ(login->m_Player->m_PlayerId, L"G:9");
    // One friend, not two: G:2 from the first player must not be carried over beside G:3.
    ASSERT_EQ(login->m_Friends.size(), 1u);
    EXPECT_EQ(login->m_Friends[0]->m_PlayerId, L"G:3");
}

TEST_F(GameCenterTest, FailedLoadsAddNothingAndStillCompleteTheSignIn)
{
    // Null lists make both loads fail. Without ids there is nobody to look up, so the expected
    // calls below have no "players" entry.
    m_Kit.m_LoadedAchievements.reset();
    m_Kit.m_FriendIds.reset();
    gc::StartAuthenticating();
    SignIn(L"G:1");
    EXPECT_EQ(m_Kit.m_Calls, (std::vector<std::string> { "achievements", "friend ids" }));
    qf::Ref<gc::LoginFuture> login = gc::Login();
    EXPECT_EQ(login->GetState(), qf::FutureStateFinished);
    EXPECT_TRUE(login->m_Friends.empty());
}

TEST_F(GameCenterTest, ReportsSkipEmptyKeysSmallProgressAndWhatTheKitAlreadyHas)
{
    // The kit's earlier progress, chosen so that each entry meets a different rule: "done" is
    // completed although its percentage is only 40, "half" equals the coming report, and "more"
    // lies below it.
    m_Kit.m_LoadedAchievements = std::make_shared<std::vector<gc::KitAchievement>>(std::vector<gc::KitAchievement> {
        { "com.example.zebtown.done", 40.0, true },
        { "com.example.zebtown.half", 50.0, false },
        { "com.example.zebtown.more", 20.0, false },
    });
    gc::StartAuthenticating();
    // Queued before the answer: reported once it has been handled.
    qf::Ref<gc::SyncAchievementsFuture> sync = gc::SyncAchievements({
        { "", 100.0f },
        { "small", 0.5f },
        { "third", 100.0f },
        { "done", 100.0f },
        { "half", 50.0f },
        { "more", 60.0f },
    });
    EXPECT_EQ(sync->GetState(), qf::FutureStatePending);
    SignIn(L"G:1");
    EXPECT_EQ(sync->GetState(), qf::FutureStateFinished);
    // Of six pairs two are sent, in the caller's order. The empty key and 0.5 are dropped, "done"
    // is already completed, and "half" would go from 50 to 50. "third" is unknown to the kit, and
    // "more" rises from 20 to 60. The prefix is put back before the key.
    EXPECT_EQ(m_Kit.m_Reports, (std::vector<std::pair<std::string, double>> {
                                   { "com.example.zebtown.third banner", 100.0 },
                                   { "com.example.zebtown.more banner", 60.0 },
                               }));
    // A report is remembered: the same progress again sends nothing.
    m_Kit.m_Reports.clear();
    EXPECT_EQ(gc::SyncAchievements({ { "third", 100.0f } })->GetState(), qf::FutureStateFinished);
    EXPECT_TRUE(m_Kit.m_Reports.empty());

    // The developer reset forgets them: the next report sends again.
    gc::DebugResetAchievements();
    EXPECT_EQ(m_Kit.m_Calls.back(), "reset");
    (void)gc::SyncAchievements({ { "third", 100.0f } });
    // The same pair that sent nothing a moment ago is sent once more, because the remembered 100
    // is gone.
    EXPECT_EQ(m_Kit.m_Reports.size(), 1u);
}

TEST(GameCenterKeys, TheApplicationPrefixIsRemovedWhereverItOccurs)
{
    struct Case {
        const char* identifier;
        const char* key;
    };
    // Removal is not tied to the start: "a.com.example.zebtown.b" loses its middle and becomes
    // "a.b", and a doubled prefix goes completely. An identifier without the prefix comes back
    // unchanged.
    const Case cases[] = {
        { "com.example.zebtown.x", "x" },
        { "x", "x" },
        { "other.x", "other.x" },
        { "a.com.example.zebtown.b", "a.b" },
        { "com.example.zebtown.com.example.zebtown.y", "y" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gc::detail::KeyFromIdentifier(c.identifier, "com.example.zebtown."), c.key) << c.identifier;
}

TEST(GameCenterVersions, TheKitIsUsedFromFourPointOneAndAResumeAwaitsAnAnswerAboveIt)
{
    struct Case {
        const wchar_t* version;
        bool supported;
        bool resumeAwaits;
    };
    // "4.1" itself separates the two rules: it is enough for support but not for awaiting an
    // answer after a resume, which "4.1.2" is. The "-13-amd64" ending must not upset the
    // comparison.
    const Case cases[] = {
        { L"4.0", false, false }, { L"4.1", true, false }, { L"4.1.2", true, true },
        { L"6.1.0-13-amd64", true, true }, { L"3.9", false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gc::detail::SupportedOnVersion(c.version), c.supported) << qf::StringToCString(c.version).c_str();
        EXPECT_EQ(gc::detail::ResumeAwaitsAnswer(c.version), c.resumeAwaits) << qf::StringToCString(c.version).c_str();
    }
}

TEST_F(GameCenterTest, TheSignInScreenIsShownOnceOnTheFirstTickTheRootIsFree)
{
    gc::StartAuthenticating();
    auto screen = std::make_shared<SignInScreen>();
    // With the root busy, the first tick must keep the screen instead of showing or dropping it.
    m_Kit.m_RootPresenting = true;
    m_Kit.Answer(screen);
    EXPECT_TRUE(gc::IsAutoLoggingIn()) << "a screen is no answer";
    qf::Platform::GetPlatform()->OnPlatformEvent(&qf::IPlatformDelegate::OnRunLoopTick);
    EXPECT_TRUE(m_Kit.m_Presented.empty());

    m_Kit.m_RootPresenting = false;
    qf::Platform::GetPlatform()->OnPlatformEvent(&qf::IPlatformDelegate::OnRunLoopTick);
    ASSERT_EQ(m_Kit.m_Presented.size(), 1u);
    EXPECT_EQ(m_Kit.m_Presented[0], screen);
    // A further tick with the root still free proves that the module gave the screen up when it
    // presented it.
    qf::Platform::GetPlatform()->OnPlatformEvent(&qf::IPlatformDelegate::OnRunLoopTick);
    EXPECT_EQ(m_Kit.m_Presented.size(), 1u);
}

TEST_F(GameCenterTest, AfterAResumeRequestsWaitForTheKitsNextAnswer)
{
    gc::StartAuthenticating();
    SignIn(L"G:1");
    ASSERT_TRUE(gc::IsLoggedIn());
    qf::Platform::GetPlatform()->OnPlatformEvent(&qf::IPlatformDelegate::OnResume);
    // This machine's system version is above 4.1.
    ASSERT_TRUE(gc::detail::ResumeAwaitsAnswer(qf::Platform::GetPlatform()->GetDeviceVersion()));
    qf::Ref<gc::LoginFuture> login = gc::Login();
    EXPECT_EQ(login->GetState(), qf::FutureStatePending);
    EXPECT_FALSE(gc::IsLoggedIn());
    // Even the same player's answer ends the wait, though nothing needs to load again.
    SignIn(L"G:1");
    EXPECT_EQ(login->GetState(), qf::FutureStateFinished);
}

TEST_F(GameCenterTest, WithoutAKitNothingIsSupportedAndRequestsFail)
{
    gc::detail::ResetForTests();
    gc::SetGameKit(nullptr);
    gc::Init(true);
    EXPECT_TRUE(gc::IsInitialized());
    EXPECT_FALSE(gc::IsSupported());
    EXPECT_FALSE(gc::IsAuthenticationStarted());
    // Without a kit no answer can ever come, so the module must not claim to be waiting for one;
    // requests fail at once instead of staying pending.
    EXPECT_FALSE(gc::IsAutoLoggingIn());
    gc::StartAuthenticating();
    gc::DebugResetAchievements();
    EXPECT_EQ(gc::GetPlayer(), nullptr);
    EXPECT_EQ(gc::Login()->GetState(), qf::FutureStateFailed);
    // Differs from a kit with nobody signed in, where a sync finishes.
    EXPECT_EQ(gc::SyncAchievements({ { "a", 100.0f } })->GetState(), qf::FutureStateFailed);
    EXPECT_FALSE(m_Kit.HasHandler());
}

// A thread of its own plays the main thread, where the kit answers; the test
// thread plays the game thread, logging in while the answer is handled.
TEST_F(GameCenterTest, LoginsFromTheGameThreadDuringTheMainThreadsAnswerAreNeverLost)
{
    std::atomic<bool> stop { false };
    std::atomic<bool> ready { false };
    std::atomic<bool> answered { false };
    std::thread main([this, &stop, &ready, &answered] {
        // Takes over the main thread's role before raising ready, so that the test thread is
        // purely the game thread once it goes on.
        qf::MainThreadQueue::Get().SetMainThread();
        ready = true;
        // StartAuthenticating on the other thread only queues the kit call; pumping here is what
        // installs the handler.
        while (!m_Kit.HasHandler())
            qf::MainThreadQueue::Get().Pump();
        m_Kit.m_Authenticated = true;
        m_Kit.Answer();
        answered = true;
        // Keeps serving the queue after the answer, so main-thread work that a late login may
        // depend on still runs.
        while (!stop)
            qf::MainThreadQueue::Get().Pump();
    });
    // Starting earlier could find this thread still marked as the main thread, and the kit would
    // be called from the wrong side.
    while (!ready)
        std::this_thread::yield();
    gc::StartAuthenticating();
    std::vector<qf::Ref<gc::LoginFuture>> logins;
    // Logins pile up before, during and after the handling of the answer, to hit the moment when
    // the module goes from queueing requests to completing them at once.
    while (!answered)
        logins.push_back(gc::Login());
    logins.push_back(gc::Login());
    for (const auto& login : logins)
        EXPECT_EQ(login->Wait(), qf::FutureStateFinished);
    // Raised only after every Wait has returned. The join then ends the thread before the atomics
    // and the kit it uses go away, and the role returns to the test thread for TearDown and later
    // tests.
    stop = true;
    main.join();
    qf::MainThreadQueue::Get().SetMainThread();
}

} // namespace

// The SDK's start on first use from a real property list, its timer, its
// start-up chain over the default wire, and its pause and resume, on a
// hand-moved clock. Each start runs in a child process: the platform object
// and the started core live for the whole process.
#include "zorb/core/SdkStartUp.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CRAppStart.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/core/ZorbStore.h"

#include "ScriptedZorbWire.h"
#include "TestProcess.h"

#include "qf/ConsoleListener.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zorb::CoreController;

// What the SDK writes to the log, gathered.
class SdkLog final : public qf::log::ILogListener {
public:
    SdkLog() { qf::log::ConsoleListener::GetConsoleListener().SetObserver(this); }
    ~SdkLog() override { qf::log::ConsoleListener::GetConsoleListener().SetObserver(nullptr); }
    void OnMessage(qf::log::LogBuffer*, qf::log::LogBuffer*, const char* text, int length) override
    {
        m_Text.append(text, size_t(length));
    }
    bool Has(const std::string& line) const { return m_Text.find(line) != std::string::npos; }
    std::string m_Text;
};

// The platform of the child process, with the game's own SDK keys but for
// the version, which each case sets.
void MakePlatform(const std::string& version)
{
    const std::string root = zt::MakeTempDir("zorb-start");
    std::string list = "DebugEnabled=true\nServerEnvironment=dev\nCFBundleURLTypes=vn1001,vn2001\n";
    if (!version.empty())
        list += "CFBundleVersion=" + version + "\n";
    ASSERT_TRUE(zt::WriteFile(root + "/properties.txt", list));
    qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
    ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
}

// The main thread on a clock of its own, the SDK's folders in the test's
// root and the default wire (nothing installed).
struct MainThread {
    double now = 5000;
    MainThread()
    {
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();
        queue.SetClock([this] { return now; });
        const std::string root = zt::MakeTempDir("zorb-start-folders");
        zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
    }
    ~MainThread() { qf::MainThreadQueue::Get().SetClock({}); }
    // Moves the clock a twentieth of a second at a time until `done`, at
    // most `seconds` of it; true when it came.
    template <class Done>
    bool AdvanceUntil(Done done, double seconds)
    {
        for (double passed = 0; passed < seconds && !done(); passed += 0.05) {
            now += 0.05;
            qf::MainThreadQueue::Get().Pump();
        }
        return done();
    }
};

TEST(ZorbLifeCycle, TheFirstUseStartsTheCoreWhoseStartUpChainEndsWithTheWiresUnavailableAnswer)
{
    zt::RunInChildProcess([] {
        MakePlatform("1.0.0");
        MainThread main;
        SdkLog log;
        zorb::CheckMTXController();
        EXPECT_TRUE(zorb::IsZORBStarted());
        EXPECT_EQ(zorb::GetServerEnvironmentName(), "dev");
        EXPECT_EQ(zorb::GetServerBase(zorb::ZorbService::Director), "http://127.0.0.1:8079");
        EXPECT_EQ(zorb::GetLanguage(), "en");
        EXPECT_EQ(zorb::sdkStartUpState().mIACDLStates,
                  (std::vector<std::string>{"26", "27", "34", "35", "36", "38"}));
        EXPECT_EQ(zorb::sdkStartUpState().mKOTANConfig, -1);
        ASSERT_NE(zorb::CRAppStart::GetRunning(), nullptr);
        // The first use builds the core; the timer waits for its own start.
        EXPECT_FALSE(CoreController::Get().IsTimerValid());

        EXPECT_EQ(zorb::StartZORBTimer(), 0);
        EXPECT_TRUE(CoreController::Get().IsTimerValid());
        // The chain's direction request goes out, the wire answers it as an
        // unavailable director and the chain ends failed there: the queue
        // pauses no longer.
        ASSERT_TRUE(main.AdvanceUntil([] { return zorb::CRAppStart::GetRunning() == nullptr; }, 5));
        EXPECT_TRUE(zorb::CRAppStart::isPauseRequestQueuePhaseFinished());
        EXPECT_TRUE(CoreController::Get().requestsQ.empty());
        EXPECT_TRUE(log.Has("ZORB::ZORB SDK Version: 4.5.9"));
        EXPECT_TRUE(log.Has("ZORB::Sending REQUEST ID: "));
        EXPECT_TRUE(log.Has("ZORB::AppStart::Made request for direction, on request id: ")) << log.m_Text;
        EXPECT_TRUE(log.Has("ZORB::AppStart::Finished in state 14")) << log.m_Text;
        EXPECT_TRUE(CoreController::Get().IsTimerValid());
    });
}

TEST(ZorbLifeCycle, AMalformedVersionIsLoggedAndTheSdkNeverStarts)
{
    for (const char* version : {"1.0", "1.0.a", "1..0", ""}) {
        SCOPED_TRACE(version);
        zt::RunInChildProcess([version] {
            MakePlatform(version);
            MainThread main;
            SdkLog log;
            zorb::CheckMTXController();
            EXPECT_FALSE(zorb::IsZORBStarted());
            EXPECT_TRUE(log.Has("BundleVersion not in #.#.# format! Check the app Info.plist."));
            EXPECT_TRUE(log.Has("ZORB::The platform SDK stops: "));
            EXPECT_EQ(zorb::StartZORBTimer(), 0);
            zorb::CheckMTXController();
            EXPECT_FALSE(CoreController::Get().IsTimerValid());
            EXPECT_EQ(zorb::CRAppStart::GetRunning(), nullptr);
            main.AdvanceUntil([] { return false; }, 1);
            EXPECT_TRUE(CoreController::Get().requestsQ.empty());
        });
    }
}

TEST(ZorbLifeCycle, AMissingUrlSchemeStopsTheStartedSdkForGood)
{
    zt::RunInChildProcess([] {
        MakePlatform("2.10.3");
        MainThread main;
        zorb::StartZORBTimer();
        ASSERT_TRUE(CoreController::Get().IsTimerValid());
        // As the direction answer's handling does with the sell id it brings.
        if (!CoreController::Get().checkURLSchemes(1001, 2002))
            zorb::HaltZORB("a URL scheme is missing");
        EXPECT_FALSE(zorb::IsZORBStarted());
        EXPECT_FALSE(CoreController::Get().IsTimerValid());
        zorb::StartZORBTimer();
        zorb::CheckMTXController();
        EXPECT_FALSE(CoreController::Get().IsTimerValid());
    });
}

TEST(ZorbLifeCycle, OnlyATimerThatNeverTickedIsRestartedByLaterUse)
{
    zt::RunInChildProcess([] {
        MakePlatform("1.0.0");
        MainThread main;
        CoreController& controller = CoreController::Get();
        zorb::StartZORBTimer();
        ASSERT_TRUE(main.AdvanceUntil([&] { return controller.bProcessStarted; }, 1));
        // State 7 stops the ticking but leaves it marked as having ticked.
        controller.iCurrState = zorb::MTX_STATE_STOP;
        ASSERT_TRUE(main.AdvanceUntil([&] { return !controller.IsTimerValid(); }, 1));
        controller.iCurrState = zorb::MTX_STATE_NONE;
        zorb::CheckMTXController();
        EXPECT_FALSE(controller.IsTimerValid());

        // Stopped before its first tick: the next use starts it again, unless
        // it was stopped on purpose, until StartZORBTimer.
        controller.StopMTXTimer();
        zorb::sdkStartUpState().timerForceStopped = true;
        zorb::CheckMTXController();
        EXPECT_FALSE(controller.IsTimerValid());
        zorb::sdkStartUpState().timerForceStopped = false;
        zorb::CheckMTXController();
        EXPECT_TRUE(controller.IsTimerValid());
        controller.StopMTXTimer();
        zorb::sdkStartUpState().timerForceStopped = true;
        zorb::StartZORBTimer();
        EXPECT_FALSE(zorb::sdkStartUpState().timerForceStopped);
        EXPECT_TRUE(controller.IsTimerValid());
    });
}

// A logged-in social module with a token renewed `since` seconds ago.
class LoggedInSocial : public zorb::DefaultZorbSocial {
public:
    double since = 0;
    double interval = 3600;
    bool loggedIn = true;
    std::optional<double> restartedWith;
    bool MTXKOTAN_IsStarted() override { return true; }
    bool MTXKOTAN_IsLoggedIn() override { return loggedIn; }
    std::optional<double> MTXKOTAN_GetAutoTokenLastUpdateDate() override
    {
        return qf::MainThreadQueue::Get().Now() - since;
    }
    double MTXKOTAN_GetAuthTokenRenewInterval() override { return interval; }
    void MTXKOTAN_ResetRenewAuthTokenTimerWithInterval(double seconds) override { restartedWith = seconds; }
};

class CountingStore : public zorb::DefaultZorbStore {
public:
    bool panelShowing = true;
    std::vector<std::string> calls;
    void MTXStore_Pause() override { calls.push_back("store pause"); }
    void MTXStore_Resume() override { calls.push_back("store resume"); }
    bool MTXPVQ_IsMoreGamesShowing() override { return panelShowing; }
    void MTXPVQ_PauseMoreGames() override { calls.push_back("panel pause"); }
    void MTXPVQ_ResumeMoreGames() override { calls.push_back("panel resume"); }
};

class ShownAlert : public zorb::IZorbMessageAlert {
public:
    bool visible = true;
    int shown = 0;
    bool IsAlertVisible() override { return visible; }
    void DismissAlert() override { visible = false; }
    void showMessages() override { ++shown; }
};

int s_AutoLogins = 0;
int FakeAutoLogin()
{
    ++s_AutoLogins;
    return 4321;
}

TEST(ZorbLifeCycle, PausingHidesTheAlertAndClearsTheRateLimitsResumingRenewsTheTokenOrWaitsItsInterval)
{
    zt::ZorbCoreHarness core;
    CountingStore store;
    ShownAlert alert;
    zorb::SetZorbStore(&store);
    zorb::SetZorbMessageAlert(&alert);
    zorb::SetDirectionTimestamp(core.now);
    zorb::SetDeviceIdTimestamp(core.now);

    zorb::PauseZORB();
    EXPECT_EQ(store.calls, (std::vector<std::string>{"store pause", "panel pause"}));
    EXPECT_FALSE(alert.visible);
    EXPECT_TRUE(zorb::sdkStartUpState().bRequiredToShowAlert);
    EXPECT_FALSE(zorb::GetDirectionTimestamp());
    EXPECT_FALSE(zorb::GetDeviceIdTimestamp());

    // Without a social module resuming starts nothing.
    EXPECT_EQ(zorb::ResumeZORB(), 0);
    EXPECT_EQ(alert.shown, 1);
    EXPECT_FALSE(zorb::sdkStartUpState().bRequiredToShowAlert);
    EXPECT_EQ(zorb::ResumeZORB(), 0);
    EXPECT_EQ(alert.shown, 1);

    struct Case {
        double since;
        double interval;
        bool loggedIn;
        int result;
        std::optional<double> restartedWith;
    } cases[] = {
        {500, 3600, true, 0, 3040},
        {500.7, 3600, true, 0, 3040},
        {3550, 3600, true, 0, 50},
        {500, 400, true, 4321, std::nullopt},
        {400, 400, true, 4321, std::nullopt},
        {500, 3600, false, 0, std::nullopt},
    };
    zorb::SetAutoLoginFunction(FakeAutoLogin);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.since << " of " << c.interval);
        LoggedInSocial social;
        social.since = c.since;
        social.interval = c.interval;
        social.loggedIn = c.loggedIn;
        zorb::SetZorbSocial(&social);
        s_AutoLogins = 0;
        EXPECT_EQ(zorb::ResumeZORB(), c.result);
        EXPECT_EQ(social.restartedWith, c.restartedWith);
        EXPECT_EQ(s_AutoLogins, c.result ? 1 : 0);
        zorb::SetZorbSocial(nullptr);
    }
    zorb::SetAutoLoginFunction(nullptr);
    zorb::SetZorbMessageAlert(nullptr);
    zorb::SetZorbStore(nullptr);
}

} // namespace

namespace {

TEST(ZorbLifeCycle, NoFreeStorageEndsTheStartUpChainSilentlyWithTheQueue)
{
    zt::ZorbCoreHarness core;
    zorb::mtxUserInfo().m_iHWID = -1;
    zorb::AppStartServerRefresh();
    ASSERT_NE(zorb::CRAppStart::GetRunning(), nullptr);
    // The chain's first walk queues its direction request.
    for (int i = 0; i < 20 && CoreController::Get().requestsQ.empty(); ++i)
        core.Advance(0.05);
    ASSERT_EQ(CoreController::Get().requestsQ.size(), 1u);
    EXPECT_EQ(zorb::CRAppStart::getAppStartPendingRequestId(),
              zorb::IntOf(CoreController::Get().requestsQ[0].Find("requestId")));
    EXPECT_FALSE(zorb::CRAppStart::isPauseRequestQueuePhaseFinished());

    CoreController::Get().mFreeSpace = 0;
    core.Ticks(1);
    EXPECT_TRUE(CoreController::Get().requestsQ.empty());
    for (int i = 0; i < 20 && zorb::CRAppStart::GetRunning(); ++i)
        core.Advance(0.05);
    EXPECT_EQ(zorb::CRAppStart::GetRunning(), nullptr);
    EXPECT_TRUE(zorb::CRAppStart::isPauseRequestQueuePhaseFinished());
    using Event = zt::RecordingZorbSink::Event;
    EXPECT_EQ(core.sink.events, (std::vector<Event>{{'o', zorb::Event_GeneralError, 0, zorb::Value()}}));
}

} // namespace

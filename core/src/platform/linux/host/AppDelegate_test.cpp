// The application delegate's launch reasons, remote notifications in front
// and behind, the splash screen's minimum time and the broadcasts of its
// notices. Launches change process-wide state, so each runs in a child.
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/GameRootViewController.h"

#include "TestProcess.h"
#include "platform/linux/host/AppDelegateTestSupport.h"
#include "platform/linux/host/AppIsActive.h"
#include "qf/LocalNotification.h"
#include "qf/PlatformSettings.h"
#include "qf/application/BaseApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = zt::RecordingPlatformDelegate::Calls;

// The tests later compare the shared pointer itself with what the platform kept, so a case must
// hold on to the one object made here and not build an equal one.
std::shared_ptr<const qf::LaunchOptions> Options(qf::LaunchOptions options)
{
    return std::make_shared<const qf::LaunchOptions>(std::move(options));
}

} // namespace

// Each case launches a new delegate and sends no become-active notice, so the launch is judged
// while the application is still inactive. The first two rows of mixed options fix the order: a
// remote notification beats a URL, and a local notification beats a URL.
TEST(AppDelegate, LaunchReasonsFirstThatAppliesWins)
{
    // Written without spaces because the recorder serialises the parsed payload again with
    // rapidjson's compact writer, and the expected call is compared as text. A space after a colon
    // here would make the comparison fail.
    const std::string remote = R"({"aps":{"alert":"Sale"},"custom_LANDING_PAGE":"shop"})";
    struct Case {
        const char* name;
        std::shared_ptr<const qf::LaunchOptions> options;
        const char* launchSource;
        const char* landingPage;
        const wchar_t* launchURL;
        Calls calls;
    };
    // A reason that loses leaves no trace: in the first row the URL is given, yet the expected
    // launch URL is empty.
    const Case cases[] = {
        // Launched from the notification: not active, so no message, straight
        // to the page.
        {"remote", Options({{AppDelegate::kLaunchOptionsRemoteNotificationKey, remote.c_str()},
                            {AppDelegate::kLaunchOptionsURLKey, "zebtown://ignored"}}),
         "remote", "shop", L"", {"RemoteNotification " + remote}},
        {"remote without page", Options({{AppDelegate::kLaunchOptionsRemoteNotificationKey, R"({"aps":{}})"}}),
         "remote", "", L"", {R"(RemoteNotification {"aps":{}})"}},
        {"local before URL", Options({{AppDelegate::kLaunchOptionsLocalNotificationKey, "ALARM"},
                                      {AppDelegate::kLaunchOptionsURLKey, "zebtown://x"}}),
         "", "", L"", {"LocalNotification ALARM"}},
        // The launch URL is the game's to read; nobody is told.
        {"URL", Options({{AppDelegate::kLaunchOptionsURLKey, "zebtown://caf\xC3\xA9?y=1"}}), "", "",
         L"zebtown://caf\u00E9?y=1", {}},
        {"no options", nullptr, "", "", L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::RunInChildProcess([&c] {
            qf::Platform::SetMainThread();
            // The capture spans construction and launch, so a message shown at either point would
            // be found in the log below.
            zt::StderrCapture capture;
            AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
            EXPECT_TRUE(delegate.DidFinishLaunchingWithOptions(c.options));
            std::string logged = capture.Finish();
            qf::Platform* platform = qf::Platform::GetPlatform();
            ASSERT_NE(platform, nullptr);
            EXPECT_EQ(platform->GetLaunchSource(), c.launchSource);
            EXPECT_EQ(platform->GetLandingPage(), c.landingPage);
            // The option holds the two UTF-8 bytes C3 A9 and the expected text the single
            // character U+00E9, so the URL has to be decoded. Widening it byte by byte would give
            // two characters and fail.
            EXPECT_EQ(platform->GetLaunchURL(), qf::String(c.launchURL));
            EXPECT_EQ(zt::Recorder().Take(), c.calls);
            // The player is asked only when a notification arrives in front; a launch must go to
            // its page without a message.
            EXPECT_EQ(logged.find("Platform::ShowMessage"), std::string::npos) << logged;
            // Shared pointers compare by address, so this asks for the very object that was passed
            // in. For the row without options both sides are null.
            EXPECT_EQ(qf::GetLaunchOptions(), c.options);
            // Only a local notification's launch is remembered for the game.
            const bool local = c.options && c.options->count(AppDelegate::kLaunchOptionsLocalNotificationKey) != 0 &&
                               !c.options->count(AppDelegate::kLaunchOptionsRemoteNotificationKey);
            EXPECT_EQ(qf::LocalNotification::GetStartupNotificationName(), qf::CString(local ? "ALARM" : ""));
        });
    }
}

// Uses the older entry, which takes no options, and checks that it still builds the window,
// application, root controller and splash timer.
TEST(AppDelegate, LaunchMakesWindowApplicationSplashAndRootController)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        // Must be set before the launch, because the launch is what creates the device window.
        qf::PlatformSettings::Get().m_Headless = true;
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        EXPECT_EQ(AppDelegate::GetAppDelegate(), &delegate);
        // The window belongs to the launch, not to the constructor, so screen 0 has nothing to
        // return yet.
        EXPECT_EQ(delegate.GetScreen(0), nullptr);
        delegate.DidFinishLaunching();

        // The factory keeps its application in a static, so calling it again returns the same
        // pointer and does not register the recorder a second time.
        EXPECT_EQ(delegate.GetApplication(), zt::MakeRecordingApplication());
        const AppDelegate::Window* window = delegate.GetDeviceWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_Window, nullptr); // headless
        EXPECT_EQ(window->m_Width, 1024);     // the default screen, held in landscape
        EXPECT_EQ(window->m_Height, 768);
        EXPECT_EQ(delegate.GetScreen(0), window);
        EXPECT_EQ(delegate.GetScreen(1), nullptr);
        ASSERT_NE(delegate.GetRootViewController(), nullptr);
        EXPECT_EQ(window->m_RootViewController, delegate.GetRootViewController());
        // The view kit's window over the screen stands for the game's controller.
        ASSERT_TRUE(window->m_UIWindow);
        // The window's size is held in whole points and the view kit's in floats, hence the casts;
        // here both are 1024 by 768.
        EXPECT_EQ(window->m_UIWindow->frame().size,
                  (qf::ui::Size{static_cast<float>(window->m_Width), static_cast<float>(window->m_Height)}));
        // The cast gives null both for a missing controller and for one of another type, so the
        // assertion after it covers the two cases and protects the dereference.
        const auto root = std::dynamic_pointer_cast<GameRootViewController>(window->m_UIWindow->rootViewController());
        ASSERT_TRUE(root);
        EXPECT_EQ(root->gameController(), delegate.GetRootViewController());
        EXPECT_TRUE(delegate.GetRootViewController()->IsOrientationLandscapeOnly());

        // The manual clock has not moved since the launch, so the minimum time is still running:
        // the splash is shown, may not go, and its timer is pending.
        EXPECT_TRUE(qf::Platform::GetSplashScreenVisible());
        EXPECT_FALSE(qf::Platform::GetSplashScreenCanHide());
        EXPECT_TRUE(delegate.IsSplashScreenTimerValid());
        // Not active until the host says so: touches are ignored till then.
        EXPECT_EQ(delegate.GetApplicationState(), AppDelegate::ApplicationStateInactive);
        EXPECT_FALSE(g_AppIsActive.load());
    });
}

// Runs in the test process itself because nothing is launched; for the same reason the factory may
// be null.
TEST(AppDelegate, RootControllerBeforeTheWindowIsOnlyRemembered)
{
    zt::StderrCapture capture;
    AppDelegate delegate(nullptr);
    QFViewController controller;
    delegate.SetRootViewController(&controller);
    EXPECT_EQ(delegate.GetRootViewController(), &controller);
    EXPECT_EQ(delegate.GetDeviceWindow(), nullptr);
    // The warning goes to standard error, and the search includes its line end, so nothing may
    // follow the sentence on that line.
    EXPECT_NE(capture.Finish().find(
                  "Warning: AppDelegate::setRootViewController: should be called after window has been set.\n"),
              std::string::npos);
}

// All payloads go to one delegate that is already active, in one child, so whatever a case leaves
// behind has to be reset before the next.
TEST(AppDelegate, RemoteNotificationsInFrontAskThePlayer)
{
    struct Case {
        // The text is both the input and, for accepted rows, the expected broadcast, so it must
        // stay in the compact form the recorder writes.
        const char* payload;
        // The index of the button pressed: 0 is Close and 1 is View.
        int32_t answer;
        // The expected return value, which is false only for text that is not a JSON object. A
        // payload with an unusable alert is still accepted.
        bool accepted;
        // The message shown; null when none is.
        const char* shown;
        // The page expected afterwards. It is set only when a message was shown, the answer was
        // View and the payload's page is a string; a page of 5 leaves it empty.
        const char* landingPage;
    };
    // The first two rows differ only in the answer: 1 sets the page to shop, 0 leaves it empty. An
    // alert object without a body still asks, with an empty message, while an alert that is a
    // number or is absent asks nothing and sets no page.
    const Case cases[] = {
        {R"({"aps":{"alert":"Hi"},"custom_LANDING_PAGE":"shop"})", 1, true, "Hi", "shop"},
        {R"({"aps":{"alert":"Hi"},"custom_LANDING_PAGE":"shop"})", 0, true, "Hi", ""},
        {R"({"aps":{"alert":{"body":"Body"}},"custom_LANDING_PAGE":"p"})", 1, true, "Body", "p"},
        {R"({"aps":{"alert":{"title":"T"}},"custom_LANDING_PAGE":"p"})", 1, true, "", "p"},
        {R"({"aps":{"alert":"Hi"},"custom_LANDING_PAGE":5})", 1, true, "Hi", ""},
        {R"({"aps":{"alert":"Hi"}})", 1, true, "Hi", ""},
        {R"({"aps":{"alert":7},"custom_LANDING_PAGE":"p"})", 1, true, nullptr, ""},
        {R"({"aps":{},"custom_LANDING_PAGE":"p"})", 1, true, nullptr, ""},
        {R"({"aps":"Hi","custom_LANDING_PAGE":"p"})", 1, true, nullptr, ""},
        {R"({"custom_LANDING_PAGE":"p"})", 1, true, nullptr, ""},
        {"[1,2]", 1, false, nullptr, ""},
        {R"({"aps":)", 1, false, nullptr, ""},
        {"", 1, false, nullptr, ""},
    };
    zt::RunInChildProcess([&cases] {
        qf::Platform::SetMainThread();
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        delegate.DidFinishLaunchingWithOptions(nullptr);
        // Without this notice the delegate would count as inactive and take each page directly,
        // without asking.
        delegate.DidBecomeActive();
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        // Drops the activation recorded just before, so that the first case sees only its own
        // broadcast.
        zt::Recorder().Take();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.payload);
            // A page set by an earlier case would otherwise still be there and hide a case that
            // wrongly sets none, or fail one that rightly does.
            platform->SetLandingPage("");
            // The answer is fixed in advance, since nobody is there to press a button; the log
            // line repeats it.
            qf::PlatformSettings::Get().m_MessageBoxAnswer = c.answer;
            zt::StderrCapture capture;
            EXPECT_EQ(delegate.DidReceiveRemoteNotification(c.payload), c.accepted);
            std::string logged = capture.Finish();
            // Null and the empty string differ here: null expects no message at all, the empty
            // string expects a message without text.
            if (c.shown) {
                // For the first row this makes: Platform::ShowMessage "Hi" ["Close", "View"]
                // answered 1.
                std::string line = std::string("Platform::ShowMessage \"") + c.shown +
                                   "\" [\"Close\", \"View\"] answered " + std::to_string(c.answer);
                EXPECT_NE(logged.find(line), std::string::npos) << logged;
            } else {
                EXPECT_EQ(logged.find("Platform::ShowMessage"), std::string::npos) << logged;
            }
            EXPECT_EQ(platform->GetLandingPage(), c.landingPage);
            // Every payload that was one reaches the delegates once.
            Calls expected;
            // The broadcast depends only on the payload being accepted, not on the answer or on a
            // message having been shown. For rejected text the list stays empty.
            if (c.accepted)
                expected.push_back(std::string("RemoteNotification ") + c.payload);
            EXPECT_EQ(zt::Recorder().Take(), expected);
        }
    });
}

namespace {

// An application that takes remote notifications in front for itself.
class InterceptingApplication : public qf::BaseApplication {
public:
    bool ShouldInterceptPushNotifications() override { return true; }
    // Keeps the message and the page as one string, so a single comparison checks both and their
    // order; Hi with the page shop becomes "Hi|shop".
    void QueueRemoteNotification(const qf::String& message, const qf::CString& landingPage) override
    {
        m_Queued.push_back(qf::StringToCString(message).c_str() + std::string("|") + landingPage.c_str());
    }
    // The test draws nothing, so neither the view nor the frame update has work to do.
    void CreateApplicationView() override {}
    bool UpdateAndRender() override { return false; }

    std::vector<std::string> m_Queued;
};

} // namespace

// An intercepting application replaces the question to the player, but not the broadcast to the
// platform's delegates.
TEST(AppDelegate, RemoteNotificationsInFrontGoToAnInterceptingApplication)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        delegate.DidFinishLaunchingWithOptions(nullptr);
        delegate.DidBecomeActive();
        // Only its answers are wanted: it is never started, so the platform
        // does not reach it and no run-loop thread ticks it.
        auto application = std::make_unique<InterceptingApplication>();
        // Clears the activation, so that the count at the end covers the three notifications
        // alone.
        zt::Recorder().Take();

        zt::StderrCapture capture;
        // The delegate was launched with the recording application and is never handed this one,
        // so constructing it has to be enough for the delegate to find it.
        EXPECT_TRUE(delegate.DidReceiveRemoteNotification(R"({"aps":{"alert":"Hi"},"custom_LANDING_PAGE":"shop"})"));
        // An alert object without a body, and no page: it is queued with both parts empty, which
        // gives "|".
        EXPECT_TRUE(delegate.DidReceiveRemoteNotification(R"({"aps":{"alert":{}}})"));
        // An alert that is neither text nor an object is accepted but not queued, hence two
        // entries for three notifications.
        EXPECT_TRUE(delegate.DidReceiveRemoteNotification(R"({"aps":{"alert":1}})"));
        std::string logged = capture.Finish();
        EXPECT_EQ(application->m_Queued, (std::vector<std::string>{"Hi|shop", "|"}));
        EXPECT_EQ(logged.find("Platform::ShowMessage"), std::string::npos) << logged;
        // The page is handed to the application and not set on the platform, so following it is
        // left to the application.
        EXPECT_EQ(qf::Platform::GetPlatform()->GetLandingPage(), "");
        // The third notification was not queued, yet the delegates hear of it as well.
        EXPECT_EQ(zt::Recorder().Take().size(), 3u);
    });
}

TEST(AppDelegate, SplashWaitsThreeSecondsAndAResignRestartsTheWait)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        // A reference to the clock the delegate reads, so storing to it moves the delegate's time.
        std::atomic<uint64_t>& now = zt::ManualTime();
        const uint64_t start = now.load();
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        delegate.DidFinishLaunchingWithOptions(nullptr);
        delegate.DidBecomeActive();

        struct Step {
            // Milliseconds since the launch, which happened at the clock's starting value.
            uint64_t at;
            std::function<void()> notice;
            bool canHide;
            bool timerValid;
        };
        // The launch sets the timer for 3000, and the resign at 2000 stops it, so 3500 passes
        // without effect. The activation at 4000 makes the new due time 7000: 6999 is still too
        // early and 7000 itself is enough.
        const Step steps[] = {
            {1000, nullptr, false, true},
            // Resigning within the three seconds stops the timer ...
            {2000, [&] { delegate.WillResignActive(); }, false, false},
            {3500, nullptr, false, false},
            // ... and the next activation starts a full three seconds again.
            {4000, [&] { delegate.DidBecomeActive(); }, false, true},
            {6999, nullptr, false, true},
            {7000, nullptr, true, false},
            // Once allowed, the splash stays allowed.
            {8000, [&] { delegate.WillResignActive(); }, true, false},
            {9000, [&] { delegate.DidBecomeActive(); }, true, false},
            {20000, nullptr, true, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.at);
            // The clock moves before the notice, because a timer started by the notice counts from
            // the time it reads then.
            now.store(start + step.at);
            // A row without a notice only lets time pass; calling an empty std::function would
            // throw.
            if (step.notice)
                step.notice();
            // Stands for one pass of the host loop. Moving the clock alone runs no timer.
            delegate.FireTimers();
            EXPECT_EQ(qf::Platform::GetSplashScreenCanHide(), step.canHide);
            // The timer fires once, so it is invalid both after a resign and after it has run; the
            // flag checked above tells the two apart.
            EXPECT_EQ(delegate.IsSplashScreenTimerValid(), step.timerValid);
        }
        // Asking to hide while it may not is dropped; once it may, it goes.
        EXPECT_TRUE(qf::Platform::GetSplashScreenVisible());
        qf::Platform::SetSplashScreenVisible(false);
        EXPECT_FALSE(qf::Platform::GetSplashScreenVisible());
    });
}

// The steps run in order on one delegate, and each relies on the state left by those before it.
// The recorder also notes the thread-unsafe variants, so a row that lists only Activate also says
// that the variant was not heard.
TEST(AppDelegate, NoticesReachEveryDelegate)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        delegate.DidFinishLaunchingWithOptions(nullptr);
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        zt::Recorder().Take();

        qf::LocalNotificationRecord alarm;
        alarm.m_Name = qf::CString("ALARM");
        // Kept in a shared pointer because the platform must return this same object; the check in
        // the token step compares addresses, not bytes.
        auto token = std::make_shared<const qf::ByteVector>(qf::ByteVector{0xAB, 0xCD});
        struct Step {
            const char* name;
            std::function<void()> notice;
            Calls calls;
            // The active flag expected after the step. Returning to the foreground does not set
            // it; only the next become-active notice does.
            bool active;
        };
        // Terminating has to stay at the end, since it releases the platform that the earlier
        // steps use.
        const Step steps[] = {
            {"become active", [&] { delegate.DidBecomeActive(); }, {"Activate"}, true},
            {"resign", [&] { delegate.WillResignActive(); }, {"Deactivate"}, false},
            {"background", [&] { delegate.DidEnterBackground(); }, {"Suspend"}, false},
            {"foreground", [&] { delegate.WillEnterForeground(); }, {"Resume"}, false},
            {"active again", [&] { delegate.DidBecomeActive(); }, {"Activate"}, true},
            {"memory", [&] { delegate.DidReceiveMemoryWarning(); }, {"MemoryWarning"}, true},
            {"music", [&] { delegate.MusicPlayerStateChanged(); }, {"MusicPlayerStateChange"}, true},
            {"rotated", [&] { delegate.GetRootViewController()->DidRotateFromInterfaceOrientation(4); },
             {"OrientationChange"}, true},
            // A URL opened while running leaves the launch URL to the game.
            {"URL",
             [&] {
                 EXPECT_TRUE(delegate.HandleOpenURL("zebtown://a"));
                 // The launch had no URL, so the launch URL must still be empty after one was
                 // opened while running.
                 EXPECT_TRUE(platform->GetLaunchURL().empty());
             },
             {"OpenURL zebtown://a"}, true},
            {"local", [&] { delegate.DidReceiveLocalNotification(alarm); }, {"LocalNotification ALARM"}, true},
            {"token",
             [&] {
                 delegate.DidRegisterForRemoteNotifications(token);
                 EXPECT_EQ(platform->GetDeviceToken(), token);
             },
             {"RegisterDeviceToken"}, true},
            {"token failure", [&] { delegate.DidFailToRegisterForRemoteNotifications("offline"); }, {}, true},
            // The system's shutdown releases the platform, which clears the
            // device token and says so.
            {"terminate", [&] { delegate.WillTerminate(); }, {"Destroy", "RegisterDeviceToken"}, true},
            {"terminate again", [&] { delegate.WillTerminate(); }, {}, true},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.notice();
            // Taking the calls also empties the record, so each step is compared with its own
            // broadcasts only.
            EXPECT_EQ(zt::Recorder().Take(), step.calls);
            EXPECT_EQ(g_AppIsActive.load(), step.active);
        }
        EXPECT_TRUE(delegate.IsTerminated());
    });
}

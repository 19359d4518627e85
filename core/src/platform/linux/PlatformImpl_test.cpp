// The Linux stand-in of the native interface: views placed on screen 0,
// the launch splash and message boxes answered by the settings.
#include "platform/linux/PlatformImpl.h"

#include "NullPlatformDelegate.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/IPlatformDelegate.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numbers>
#include <thread>

namespace {

// Drives the Linux interface through the public Platform calls and then looks at what PlatformImpl
// kept. PlainView records the size it was given and BlockWatcher the block events, so the
// placement and message tests see both the stored state and its effect on views and delegates.
// Those two tests work on the process-wide platform and take back their views, delegate and answer
// setting. The splash, notification and exit tests use processes of their own, since they replace
// settings or end the process.
class PlainView : public qf::IView {
public:
    explicit PlainView(int screen) : m_Screen(screen) {}
    qf::ViewHandle GetViewHandle() override { return qf::ViewHandle{this, 0}; }
    void SetSize(int width, int height) override
    {
        m_Width = width;
        m_Height = height;
    }
    int GetWidth() override { return m_Width; }
    int GetHeight() override { return m_Height; }
    int GetScreenID() override { return m_Screen; }
    void ClearInput() override {}
    qf::IEventListener* GetListener() override { return nullptr; }

private:
    int m_Screen;
    int m_Width = 0;
    int m_Height = 0;
};

// Remembers whether a message was showing when the platform blocked.
class BlockWatcher : public zt::NullPlatformDelegate {
public:
    void OnBlock() override
    {
        ++m_Blocks;
        // Keeps only the value from the latest block.
        m_ShowingWhenBlocked = qf::Platform::GetPlatform()->IsShowingMessage();
    }
    void OnUnblock() override { ++m_Unblocks; }

    // Atomic because the broadcast is made by the thread that called ShowMessage, and the message
    // test also calls it from a second thread.
    std::atomic<int> m_Blocks{0};
    std::atomic<int> m_Unblocks{0};
    std::atomic<bool> m_ShowingWhenBlocked{false};
};

// Gives the views bottom to top, and an empty list for a screen without a main view. The pointers
// are raw so that the list itself keeps no view alive, which would spoil the expiry check.
std::vector<const qf::IView*> PlacedOn(int screen)
{
    std::vector<const qf::IView*> views;
    if (qf::PlatformImpl::MainView* main = qf::PlatformImpl::Get().GetMainView(screen)) {
        for (const auto& placed : main->m_Subviews)
            views.push_back(placed.m_View.get());
    }
    return views;
}

TEST(PlatformImpl, ViewsArePlacedOnScreenZeroAndHeldWhileThere)
{
    qf::Platform* platform = qf::Platform::GetPlatform();
    ASSERT_NE(platform, nullptr);
    // Nothing pumps the main-thread queue in this test, so this thread must be the main thread for
    // the waiting calls to finish.
    qf::Platform::SetMainThread();
    ASSERT_EQ(qf::GetRootViewController(), qf::PlatformImpl::Get().GetMainView(0));
    ASSERT_NE(qf::GetRootViewController(), nullptr);
    EXPECT_EQ(qf::PlatformImpl::Get().GetMainView(1), nullptr); // no external screen

    auto a = std::make_shared<PlainView>(0);
    auto b = std::make_shared<PlainView>(0);
    auto external = std::make_shared<PlainView>(1);
    platform->PushView(a);
    platform->PushView(b);
    platform->PushView(external);
    EXPECT_EQ(PlacedOn(0), (std::vector<const qf::IView*>{a.get(), b.get()}));
    EXPECT_EQ(external->GetWidth(), 0); // nowhere to place it

    // Portrait applications keep the screen's sides.
    qf::Platform::SetLandscape(false);
    // Pushing the view again puts it at the end of the list, so the order turns from a, b into b,
    // a.
    platform->RemoveView(a);
    platform->PushView(a);
    qf::Platform::SetLandscape(true);
    EXPECT_EQ(PlacedOn(0), (std::vector<const qf::IView*>{b.get(), a.get()}));
    // Each view keeps the size from its own placement. The second push of a came under the
    // portrait setting and gave 768 by 1024, b still has the 1024 by 768 of its landscape push,
    // and switching back resized neither.
    EXPECT_EQ(a->GetWidth(), 768);
    EXPECT_EQ(a->GetHeight(), 1024);
    EXPECT_EQ(b->GetWidth(), 1024);
    EXPECT_EQ(b->GetHeight(), 768);

    // Once the test drops its own reference, the pointer expires only if both the platform and the
    // placed list have let go of b.
    std::weak_ptr<PlainView> watch = b;
    platform->RemoveView(b);
    b.reset();
    EXPECT_TRUE(watch.expired()); // nothing holds a removed view
    // Takes off a and the view pushed for screen 1, so later tests in this process start without
    // them.
    platform->PopView(0);
    platform->PopView(1);
    EXPECT_TRUE(PlacedOn(0).empty());
}

TEST(PlatformImpl, MessageBoxesAreAnsweredByTheSetting)
{
    qf::Platform* platform = qf::Platform::GetPlatform();
    ASSERT_NE(platform, nullptr);
    qf::Platform::SetMainThread();
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    // The settings are shared by the whole process, so the old answer is put back at the end.
    const int32_t saved = settings.m_MessageBoxAnswer;
    BlockWatcher watcher;
    platform->AddPlatformDelegate(&watcher);

    const std::vector<qf::String> closeView = {L"Close", L"View"};
    struct Case {
        int32_t answer;
        std::vector<qf::String> buttons;
        int32_t expected;
    };
    // Valid indexes pass through. With two buttons 2 is one past the end and gives -1, and 0 gives
    // -1 when there are no buttons at all.
    const Case cases[] = {
        {0, closeView, 0}, {1, closeView, 1}, {2, closeView, -1}, {-1, closeView, -1}, {0, {}, -1},
    };
    for (const Case& c : cases) {
        settings.m_MessageBoxAnswer = c.answer;
        EXPECT_EQ(platform->ShowMessage(L"Open the page?", c.buttons), c.expected) << c.answer;
        EXPECT_FALSE(platform->IsShowingMessage());
    }
    // Five cases ran, and each ShowMessage blocks and unblocks once.
    EXPECT_EQ(watcher.m_Blocks.load(), 5);
    EXPECT_EQ(watcher.m_Unblocks.load(), 5);
    // Holds only because ShowMessage raises its count before it broadcasts OnBlock.
    EXPECT_TRUE(watcher.m_ShowingWhenBlocked);

    // From another thread the caller waits until the main thread answered.
    settings.m_MessageBoxAnswer = 1;
    zt::StderrCapture capture;
    // ShowMessage returns a button index or -1, so -2 can only mean that no answer has come yet.
    std::atomic<int32_t> result{-2};
    std::thread update([&] { result = platform->ShowMessage(L"Caf\u00E9?", closeView); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (result == -2 && std::chrono::steady_clock::now() < deadline) {
        // The second thread stays inside ShowMessage until this thread runs the queued alert, so
        // the loop has to pump and not merely wait.
        qf::Platform::PumpMainThreadQueue();
        std::this_thread::yield();
    }
    update.join();
    std::string logged = capture.Finish();
    EXPECT_EQ(result.load(), 1);
    // The log is UTF-8: the single character U+00E9 comes out as the two bytes C3 A9.
    EXPECT_NE(logged.find("Platform::ShowMessage \"Caf\xC3\xA9?\" [\"Close\", \"View\"] answered 1\n"),
              std::string::npos)
        << logged;

    platform->RemovePlatformDelegate(&watcher);
    settings.m_MessageBoxAnswer = saved;
}

TEST(PlatformImpl, SplashImageRotationAndHiding)
{
    zt::RunInChildProcess([] {
        std::string resources = zt::MakeTempDir("splash");
        ASSERT_EQ(zt::RunCommand("mkdir -p '" + resources + "/published'"), 0);
        ASSERT_TRUE(zt::WriteFile(resources + "/published/properties.txt", "UILaunchImageFile=Launch.png\n"));
        // The two files differ in content, so the bytes show which one was read and not just that
        // one was found.
        ASSERT_TRUE(zt::WriteFile(resources + "/Launch@2x.png", "twice"));
        ASSERT_TRUE(zt::WriteFile(resources + "/Launch.png", "plain"));
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_ResourcePath = resources.c_str();
        settings.m_ContentScale = 2;
        settings.m_ScreenWidth = 320; // a phone
        settings.m_ScreenHeight = 480;
        settings.m_DeviceOrientation = 4;
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->GetOrientation(), 4);
        qf::PlatformImpl& impl = qf::PlatformImpl::Get();

        EXPECT_FALSE(qf::Platform::GetSplashScreenVisible());
        qf::Platform::SetSplashScreenVisible(true);
        // The request above does not wait, so this holds at once only because the work runs
        // directly on this thread.
        ASSERT_TRUE(qf::Platform::GetSplashScreenVisible());
        const qf::PlatformImpl::SplashView* splash = impl.GetSplashView();
        ASSERT_NE(splash, nullptr);
        // "Launch-480h@2x.png" is missing, so the next candidate wins.
        EXPECT_EQ(splash->m_ImageName, "Launch@2x.png");
        EXPECT_EQ(std::string(splash->m_Image.begin(), splash->m_Image.end()), "twice");
        // A landscape application on a phone held in orientation 4 needs a quarter turn, pi / 2.
        EXPECT_FLOAT_EQ(splash->m_Rotation, static_cast<float>(std::numbers::pi / 2));
        // The 320 by 480 screen has its sides exchanged for a landscape application, as for a
        // placed view.
        EXPECT_EQ(splash->m_Width, 480);
        EXPECT_EQ(splash->m_Height, 320);

        // A hide while the splash cannot hide is dropped; the next one works.
        qf::Platform::SetSplashScreenCanHide(false);
        qf::Platform::SetSplashScreenVisible(false);
        EXPECT_TRUE(qf::Platform::GetSplashScreenVisible());
        qf::Platform::SetSplashScreenCanHide(true);
        qf::Platform::SetSplashScreenVisible(false);
        EXPECT_FALSE(qf::Platform::GetSplashScreenVisible());
        EXPECT_EQ(impl.GetSplashView(), nullptr);

        // Without any readable image the splash still shows, empty.
        std::remove((resources + "/Launch@2x.png").c_str());
        std::remove((resources + "/Launch.png").c_str());
        qf::Platform::SetSplashScreenVisible(true);
        ASSERT_NE(impl.GetSplashView(), nullptr);
        EXPECT_TRUE(impl.GetSplashView()->m_Image.empty());
        EXPECT_TRUE(impl.GetSplashView()->m_ImageName.empty());
    });
}

TEST(PlatformImpl, RequestDeviceTokenRegistersTheNamedTypes)
{
    zt::RunInChildProcess([] {
        std::string resources = zt::MakeTempDir("notifications");
        ASSERT_EQ(zt::RunCommand("mkdir -p '" + resources + "/published'"), 0);
        std::string plist = resources + "/published/properties.txt";
        // Only the first name carries the full prefix, so this covers the long and the short
        // spelling. Badge is 1 and Alert is 4, which together make the 5 expected below.
        ASSERT_TRUE(zt::WriteFile(plist, "UIRemoteNotificationType=UIRemoteNotificationTypeBadge|Alert\n"));
        qf::PlatformSettings::Get().m_ResourcePath = resources.c_str();
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        EXPECT_TRUE(qf::Platform::RequestDeviceToken());
        EXPECT_EQ(qf::PlatformImpl::Get().GetRemoteNotificationTypes(), 5u);
    });
    // A second process, so the mask starts from its initial 0 and not from an earlier
    // registration.
    zt::RunInChildProcess([] {
        // No property: nothing is registered.
        qf::PlatformSettings::Get().m_PropertyListPath = (zt::TempRoot() + "/missing.txt").c_str();
        ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
        EXPECT_FALSE(qf::Platform::RequestDeviceToken());
        EXPECT_EQ(qf::PlatformImpl::Get().GetRemoteNotificationTypes(), 0u);
    });
}

TEST(PlatformImpl, ExitBroadcastsDestroyShutsDownAndEndsWithStatusZero)
{
    // A fresh process: a forked copy would remove this one's temporary root at its exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text fixes the order: OnDestroy first, then the shutdown function.
    // SetMainThread lets the non-waiting Exit run at once instead of being queued. Should Exit
    // return, the process would end with status 3 and the test would fail.
    EXPECT_EXIT(
        {
            qf::PlatformSettings::Get().m_SystemShutdown = [] { std::fprintf(stderr, "shutdown\n"); };
            qf::Platform* platform = qf::Platform::GetPlatform();
            struct Destroyed : BlockWatcher {
                void OnDestroy() override { std::fprintf(stderr, "destroy\n"); }
            } delegate;
            platform->AddPlatformDelegate(&delegate);
            qf::Platform::SetMainThread();
            platform->Exit();
            std::fprintf(stderr, "still running\n");
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "destroy\nshutdown\n");
}

} // namespace

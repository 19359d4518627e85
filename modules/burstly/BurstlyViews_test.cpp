// The native ad views behind their bridges, against the local ad network:
// what Show refreshes, pausing beside another view's full-screen ad, the
// square ad's size limit, the banner's size after its first ad, the log
// level, the interstitial's precache and own full screen, the offer wall's
// balance check, callbacks on the game thread, and a game thread driving
// views while the test thread is the main thread.
#include "burstly/BurstlyViews.h"

#include "RecordingTelemetry.h"
#include "TestProcess.h"
#include "burstly/BurstlyQueues.h"
#include "burstly/IBurstlyView.h"
#include "qf/FutureQueue.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using qf::burstly::AdZoneEntry;
using qf::burstly::BurstlyBaseView;
using qf::burstly::IBurstlyView;
using qf::burstly::LocalAdNetwork;

// The native view behind a bridge.
BurstlyBaseView& Native(const std::shared_ptr<IBurstlyView>& view)
{
    // The reference is good only while the bridge, or work queued by it, still holds the view.
    return *static_cast<BurstlyBaseView*>(view->GetViewHandle().m_View);
}

AdZoneEntry Ad(float width, float height, bool interstitial = false)
{
    AdZoneEntry entry;
    entry.m_Width = width;
    entry.m_Height = height;
    entry.m_Interstitial = interstitial;
    return entry;
}

// One counter for each callback a test sets. Tests that need them use 0 for dismiss, 1 for full
// screen presented, 2 for full screen dismissed and 3 for a click.
int s_Calls[4];
void Count(void* argument)
{
    // The argument is no address but the counter's index carried in a pointer.
    ++s_Calls[reinterpret_cast<intptr_t>(argument)];
}

// The test thread is the main thread and the game thread.
class BurstlyViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::Platform::GetPlatform();
        // With the test thread as the main thread, a bridge's queued operations have taken effect
        // when the call returns, so the tests can check right after them.
        qf::MainThreadQueue::Get().SetMainThread();
        LocalAdNetwork::Get().ResetForTest();
        // Freezes the clock, so that only Advance moves the time between two Shows.
        BurstlyBaseView::SetClockForTest(m_Now);
        for (int& calls : s_Calls)
            calls = 0;
    }
    void TearDown() override
    {
        // Runs callbacks still queued, which would otherwise add to the next test's counters.
        qf::burstly::GetGameThreadQueue().Flush();
        // With no test time set, Now reads the steady clock again.
        BurstlyBaseView::SetClockForTest(std::nullopt);
        LocalAdNetwork::Get().ResetForTest();
    }
    void Advance(std::chrono::seconds by)
    {
        m_Now += by;
        BurstlyBaseView::SetClockForTest(m_Now);
    }
    // The start value itself does not matter: Show looks at differences and keeps "no refresh yet"
    // as an empty optional, not as zero.
    BurstlyBaseView::Clock::time_point m_Now = BurstlyBaseView::Clock::time_point() + std::chrono::hours(1);
};

TEST_F(BurstlyViewsTest, AFreshViewHasNoAdAndLivesOnTheDeviceScreen)
{
    const std::shared_ptr<IBurstlyView> views[] = {
        IBurstlyView::CreateBurstlyBannerView(), IBurstlyView::CreateBurstlyInterstitialView(),
        IBurstlyView::CreateBurstlyOfferwallView(), IBurstlyView::CreateBurstlyVNSquaredView() };
    for (const auto& view : views) {
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->IsVisible());
        EXPECT_FALSE(view->IsPrecached());
        EXPECT_FALSE(view->IsFullscreen());
        EXPECT_EQ(view->GetAdWidth(), 0);
        EXPECT_EQ(view->GetAdHeight(), 0);
        EXPECT_EQ(view->GetScreenID(), 0);
        EXPECT_EQ(view->GetListener(), nullptr);
        // Creating a view does not initialise it, so the manager is still null for all four kinds.
        EXPECT_EQ(Native(view).GetAdManager(), nullptr);
        view->ClearInput();
    }
}

TEST_F(BurstlyViewsTest, ShowRefreshesTheFirstTimeThenOncePerIntervalByKind)
{
    enum Kind { Banner, Offerwall, Square };
    struct Case {
        const char* name;
        Kind kind;
        // Both expected values are running totals of one manager's refreshes, the first taken 299
        // seconds after the first Show and the second at 300.
        int afterSecondShowSoon;
        int afterShowLater;
    };
    const Case cases[] = {
        { "banner", Banner, 1, 2 },
        { "offer wall always", Offerwall, 2, 3 },
        { "square only first", Square, 1, 1 },
    };
    LocalAdNetwork::Get().SetZone("z", Ad(20, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<IBurstlyView> view = c.kind == Banner ? IBurstlyView::CreateBurstlyBannerView()
            : c.kind == Offerwall ? IBurstlyView::CreateBurstlyOfferwallView()
                                  : IBurstlyView::CreateBurstlyVNSquaredView();
        view->SetZoneID("z");
        view->Show();
        ASSERT_NE(Native(view).GetAdManager(), nullptr);
        EXPECT_EQ(Native(view).GetAdManager()->GetRefreshCount(), 1);
        EXPECT_TRUE(view->IsVisible());
        view->Hide();
        // One second short of kRefreshInterval; the further second below lands exactly on it,
        // which already counts as elapsed.
        Advance(std::chrono::seconds(299));
        view->Show();
        EXPECT_EQ(Native(view).GetAdManager()->GetRefreshCount(), c.afterSecondShowSoon);
        Advance(std::chrono::seconds(1));
        view->Show();
        EXPECT_EQ(Native(view).GetAdManager()->GetRefreshCount(), c.afterShowLater);
        view->HideAndDestroy();
    }
}

TEST_F(BurstlyViewsTest, AnotherViewsFullScreenAdKeepsAShownAdPaused)
{
    LocalAdNetwork::Get().SetZone("wall", Ad(1024, 768));
    LocalAdNetwork::Get().SetZone("strip", Ad(320, 50));
    auto wall = IBurstlyView::CreateBurstlyOfferwallView();
    auto banner = IBurstlyView::CreateBurstlyBannerView();
    wall->SetZoneID("wall");
    banner->SetZoneID("strip");
    // Shown first, so that the wall has a manager before the network presents for its zone.
    wall->Show();
    ASSERT_TRUE(LocalAdNetwork::Get().PresentFullScreen("wall"));
    EXPECT_TRUE(wall->IsFullscreen());
    banner->Show();
    // The banner's manager was made by this very Show and paused at once, since the full-screen
    // view is the wall.
    EXPECT_TRUE(Native(banner).GetAdManager()->IsPaused());
    // The presenting view itself resumes.
    wall->Show();
    EXPECT_FALSE(Native(wall).GetAdManager()->IsPaused());
    ASSERT_TRUE(LocalAdNetwork::Get().DismissFullScreen("wall"));
    EXPECT_FALSE(wall->IsFullscreen());
    // The dismissal only clears the shared pointer; it takes another Show to resume the banner.
    banner->Show();
    EXPECT_FALSE(Native(banner).GetAdManager()->IsPaused());
}

TEST_F(BurstlyViewsTest, ASquareAdLargerThanEightyPointsIsNoAd)
{
    struct Case {
        float width, height;
        int shownWidth, shownHeight;
    };
    // One side over the limit is enough: 100x50 is too wide and 50x81 too high by one. 80x80 sits
    // on the limit and passes, and 60.7 loses its fraction to become 60.
    const Case cases[] = { { 100, 50, 0, 0 }, { 50, 81, 0, 0 }, { 80, 80, 80, 80 }, { 60.7f, 40, 60, 40 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        LocalAdNetwork::Get().SetZone("square", Ad(c.width, c.height));
        auto view = IBurstlyView::CreateBurstlyVNSquaredView();
        view->SetZoneID("square");
        view->Show();
        EXPECT_EQ(view->GetAdWidth(), c.shownWidth);
        EXPECT_EQ(view->GetAdHeight(), c.shownHeight);
    }
}

TEST_F(BurstlyViewsTest, ABannerTellsItsSizeOnlyOnceItsFirstAdHasLoaded)
{
    auto view = IBurstlyView::CreateBurstlyBannerView();
    // Makes the manager without a Show, so no refresh is asked for and the test can send the
    // notifications itself in the order it needs.
    view->Initialize();
    BurstlyBaseView& native = Native(view);
    qf::burstly::AdManager& manager = *native.GetAdManager();
    // Before the first ad the banner only stores 320x50, so the reported width stays 0.
    native.OnAdSizeChanged(manager, 320, 50, 0, 0);
    EXPECT_EQ(view->GetAdWidth(), 0);
    // The load passes the stored size on. From then on a size change is reported directly, as with
    // the height of 100 below.
    native.OnAdLoaded(manager, false);
    EXPECT_EQ(view->GetAdWidth(), 320);
    EXPECT_EQ(view->GetAdHeight(), 50);
    native.OnAdSizeChanged(manager, 320, 100, 320, 50);
    EXPECT_EQ(view->GetAdHeight(), 100);
}

TEST_F(BurstlyViewsTest, TheAnchorCodeBecomesTheNetworksFlagsAndPlacesTheTouchArea)
{
    const struct {
        int code, flags;
    } cases[] = { { 13, 2 }, { 14, 1 }, { 15, 0 }, { 5, 6 }, { 10, 9 } };
    auto view = IBurstlyView::CreateBurstlyBannerView();
    for (const auto& c : cases) {
        view->SetAnchor(c.code);
        EXPECT_EQ(Native(view).GetAnchorFlags(), c.flags) << c.code;
    }
    LocalAdNetwork::Get().SetZone("strip", Ad(320, 50));
    view->SetZoneID("strip");
    view->SetAnchor(IBurstlyView::kAnchorBottomCentre);
    view->SetAnchorPoint(512, 700);
    // No ad has come yet, so size and manager are missing and no point is inside.
    EXPECT_FALSE(Native(view).PointInside(512, 680));
    view->Show();
    EXPECT_TRUE(Native(view).PointInside(512, 680));
    // The ad's bottom centre is at (512, 700), so it spans x from 352 up to 672 and y from 650 up
    // to 700. This point lies on the left edge, which counts as inside; y 710 is below the ad and
    // x 100 left of it.
    EXPECT_TRUE(Native(view).PointInside(352, 651));
    EXPECT_FALSE(Native(view).PointInside(512, 710));
    EXPECT_FALSE(Native(view).PointInside(100, 680));
}

TEST_F(BurstlyViewsTest, HideOfAViewNeverInitialisedDoesNothing)
{
    auto view = IBurstlyView::CreateBurstlyBannerView();
    view->SetDismissCallback(&Count, reinterpret_cast<void*>(0));
    // With no manager Hide returns before the callback is queued, so the flush finds nothing to
    // count.
    view->Hide();
    qf::burstly::GetGameThreadQueue().Flush();
    EXPECT_EQ(s_Calls[0], 0);
    EXPECT_EQ(Native(view).GetAdManager(), nullptr);
    // Show makes the manager, so the next Hide does queue the dismiss callback.
    view->Show();
    view->Hide();
    EXPECT_EQ(s_Calls[0], 0) << "callbacks wait for the game thread";
    qf::burstly::GetGameThreadQueue().Flush();
    EXPECT_EQ(s_Calls[0], 1);
}

TEST_F(BurstlyViewsTest, AClickIsToldWithTheAdsSizeAndPlacementThenReachesTheGame)
{
    // Stands ready before the click, as the telemetry is logged during the click itself and not
    // through the game thread's queue.
    qf::zorb::RecordingTelemetry telemetry;
    LocalAdNetwork::Get().SetZone("strip", Ad(320, 50));
    auto view = IBurstlyView::CreateBurstlyBannerView();
    view->SetZoneID("strip");
    view->SetContext("pause");
    view->SetAdPressedCallback(&Count, reinterpret_cast<void*>(3));
    view->Show();
    ASSERT_TRUE(LocalAdNetwork::Get().ClickAd("strip"));
    const qf::zorb::TelemetryEvent expected { 40027, 15, L"320x50", 15, L"pause" };
    ASSERT_EQ(telemetry.Get().size(), 1u);
    EXPECT_EQ(telemetry.Get()[0], expected);
    // The click has been logged by now, but the game's callback waits for the flush.
    EXPECT_EQ(s_Calls[3], 0);
    qf::burstly::GetGameThreadQueue().Flush();
    EXPECT_EQ(s_Calls[3], 1);
}

TEST_F(BurstlyViewsTest, AnInterstitialPrecachesAndOnlyTheAdServersFailureStopsIt)
{
    struct Case {
        const char* network;
        bool precachedAfter;
        bool precaching;
    };
    LocalAdNetwork::Get().SetZone("full", Ad(1024, 768, true));
    auto good = IBurstlyView::CreateBurstlyInterstitialView();
    good->SetZoneID("full");
    good->Initialize();
    // The local network answers inside Initialize, which for an interstitial also precaches.
    EXPECT_TRUE(good->IsPrecached());

    AdZoneEntry failing;
    for (const Case& c : { Case { "adserve", false, false }, Case { "othernet", false, true } }) {
        SCOPED_TRACE(c.network);
        failing.m_FailingNetwork = c.network;
        LocalAdNetwork::Get().SetZone("broken", failing);
        auto view = IBurstlyView::CreateBurstlyInterstitialView();
        view->SetZoneID("broken");
        view->SetDismissCallback(&Count, reinterpret_cast<void*>(0));
        // Both cases use the same counter, so it starts from zero in each.
        s_Calls[0] = 0;
        view->Initialize();
        EXPECT_FALSE(view->IsPrecached());
        qf::burstly::GetGameThreadQueue().Flush();
        // The ad server's failure hides the view (its dismiss runs) and no
        // new precache starts; another network's failure leaves it waiting.
        EXPECT_EQ(s_Calls[0], c.precaching ? 0 : 1);
        // The zone now has a good ad, so the outcome depends on whether Precache still asks. After
        // "adserve" failed the flag is down and the ad is precached; after "othernet" it is still
        // up, so Precache returns at once and nothing is precached.
        LocalAdNetwork::Get().SetZone("broken", Ad(1024, 768, true));
        view->Precache();
        EXPECT_EQ(view->IsPrecached(), !c.precaching);
    }
}

TEST_F(BurstlyViewsTest, AnInterstitialsOwnFullScreenGoesWithTheDismissedAd)
{
    // A banner-format creative in the interstitial slot.
    LocalAdNetwork::Get().SetZone("full", Ad(320, 50, false));
    auto view = IBurstlyView::CreateBurstlyInterstitialView();
    view->SetZoneID("full");
    view->Initialize();
    // Show asks for a refresh, and the loaded ad is no interstitial, so the view makes its own
    // full screen and the shared count is 1.
    view->Show();
    auto& native = static_cast<qf::burstly::BurstlyInterstitialView&>(Native(view));
    ASSERT_NE(native.GetOwnController(), nullptr);
    EXPECT_EQ(qf::burstly::BurstlyInterstitialView::GetPresentedOwnFullScreens(), 1);
    LocalAdNetwork::Get().PresentFullScreen("full");
    LocalAdNetwork::Get().DismissFullScreen("full");
    // The dismissal drops the controller after asking for a refresh, so one made by that refresh
    // would go too.
    EXPECT_EQ(native.GetOwnController(), nullptr);
    EXPECT_EQ(qf::burstly::BurstlyInterstitialView::GetPresentedOwnFullScreens(), 0) << "nothing left on screen";
    EXPECT_FALSE(view->IsVisible());
    // The dismissal ends in the interstitial's own Hide, which precaches again.
    EXPECT_TRUE(view->IsPrecached()) << "the next ad is loaded once one is closed";
}

TEST_F(BurstlyViewsTest, ClosingTheOfferWallChecksTheBalanceAndHidesIt)
{
    LocalAdNetwork::Get().SetZone("wall", Ad(1024, 768));
    auto wall = IBurstlyView::CreateBurstlyOfferwallView();
    wall->SetZoneID("wall");
    wall->SetDismissCallback(&Count, reinterpret_cast<void*>(0));
    wall->SetPresentFullScreenCallback(&Count, reinterpret_cast<void*>(1));
    wall->SetDismissFullScreenCallback(&Count, reinterpret_cast<void*>(2));
    wall->Show();
    LocalAdNetwork::Get().PresentFullScreen("wall");
    LocalAdNetwork::Get().DismissFullScreen("wall");
    EXPECT_EQ(LocalAdNetwork::Get().GetBalanceCheckCount(), 1);
    // The test calls no Hide: the wall hides itself when its full screen is dismissed, which also
    // sends the dismiss callback counted below.
    EXPECT_FALSE(wall->IsVisible());
    qf::burstly::GetGameThreadQueue().Flush();
    EXPECT_EQ(s_Calls[0], 1);
    EXPECT_EQ(s_Calls[1], 1);
    EXPECT_EQ(s_Calls[2], 1);
}

TEST(BurstlyLogLevel, TheLowerCasedPropertyNamesTheLevel)
{
    struct Case {
        const char* value;
        int level;
    };
    // An empty value is no property.
    const Case cases[] = { { "debug", 0 }, { "DEBUG", 0 }, { "Info", 1 }, { "warn", 2 }, { "error", 3 }, { "", 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Each value gets its own process, so its property override and log level do not reach the
        // other cases.
        zt::RunInChildProcess([&c] {
            qf::PlatformSettings::Get().m_PropertyOverrides = { { "BurstlyLogLevel", c.value } };
            qf::Platform::GetPlatform();
            qf::MainThreadQueue::Get().SetMainThread();
            // Starting from 1 shows that it is Initialize that sets 0, 2 or 3.
            LocalAdNetwork::Get().SetLogLevel(1);
            auto view = IBurstlyView::CreateBurstlyBannerView();
            view->Initialize();
            EXPECT_EQ(LocalAdNetwork::Get().GetLogLevel(), c.level);
        });
    }
}

// A game thread makes, shows, queries and ends views while the test thread
// plays the main thread; run under the thread sanitizer.
TEST_F(BurstlyViewsTest, AGameThreadDrivesViewsThatLiveOnTheMainThread)
{
    LocalAdNetwork::Get().SetZone("strip", Ad(320, 50));
    LocalAdNetwork::Get().SetZone("square", Ad(50, 50));
    std::atomic<bool> done { false };
    std::atomic<int> shownWidth { 0 };
    std::thread game([&] {
        for (int round = 0; round < 20; ++round) {
            // Blocks this thread until the test thread's pump has made the view.
            auto banner = IBurstlyView::CreateBurstlyBannerView();
            auto square = IBurstlyView::CreateBurstlyVNSquaredView();
            banner->SetZoneID("strip");
            square->SetZoneID("square");
            banner->SetDismissCallback(&Count, reinterpret_cast<void*>(0));
            banner->Show();
            square->Show();
            // Show waited for the main thread, so the ad's width is already known here.
            shownWidth = banner->GetAdWidth();
            (void)square->IsVisible();
            // From here the work is only queued. It holds the views, so it may run after the
            // bridges are gone at the end of the round.
            banner->Hide();
            square->Precache();
            banner->HideAndDestroy();
            square->HideAndDestroy();
        }
        done = true;
    });
    // The pump must run before the join: creation and Show wait for the main thread, and a test
    // thread blocked in join would never serve them.
    while (!done)
        qf::Platform::PumpMainThreadQueue();
    game.join();
    // Runs what was queued after the loop's last pump; without it the last dismiss callbacks could
    // be missing.
    qf::Platform::PumpMainThreadQueue();
    EXPECT_EQ(shownWidth.load(), 320);
    qf::burstly::GetGameThreadQueue().Flush();
    // Hide sends one dismiss callback and HideAndDestroy a second, as the manager still exists
    // then: 2 in each of 20 rounds make 40. The square has no callback set and adds none.
    EXPECT_EQ(s_Calls[0], 40) << "each Hide and each HideAndDestroy of a shown banner";
}

} // namespace

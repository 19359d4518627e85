// Tests of the application's services as the game reaches them: the store's
// requests over the platform SDK, the interstitials, the screens it opens on
// the game layer, and the sharing links, which name nothing until the
// property list does.
#include "app/Application.h"

#include "TestProcess.h"
#include "notifications/ui/GameLayer.h"
#include "network/ui/AccountManagerLayer.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "zorb/StoreFutures.h"
#include "zorb/ZorbBridge.h"
#include "zorb/core/ZorbStore.h"

#include "qf/MainThreadQueue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using qf::app::Application;
using qf::app::Symbol;

void UseServicesPlatform()
{
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    settings.m_PropertyListPath = (zt::TempRoot() + "/missing.txt").c_str();
    settings.m_PropertyOverrides = {};
    ASSERT_NE(qf::Platform::GetPlatform(), nullptr);
}

// The store's requests go to the platform SDK's local store on this, the
// main thread, whose clock the test moves: an answer comes only when the
// test lets the main thread turn, and reaches the game when the bridge's
// game-thread queue is flushed.
struct StoreOnTheMainThread {
    StoreOnTheMainThread()
    {
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();
        queue.SetClock([this] { return m_Now; });
        const std::string folder = zt::MakeTempDir("store");
        EXPECT_TRUE(zt::WriteFile(folder + "/products.json", R"({"products": [{"sellId": 1001, "title": "Coins"}]})"));
        m_Store.SetStoreFolder("@" + folder);
        zorb::SetZorbStore(&m_Store);
    }
    ~StoreOnTheMainThread()
    {
        zorb::SetZorbStore(nullptr);
        qf::MainThreadQueue::Get().SetClock({});
    }

    // Lets the main thread and then the game thread turn until `done`.
    bool TurnUntil(const std::function<bool()>& done)
    {
        for (int turn = 0; turn < 200 && !done(); ++turn) {
            m_Now += 0.2;
            qf::MainThreadQueue::Get().Pump();
            if (qf::GameThreadFutureQueue* game = qf::zorb::GetGameThreadFutureQueue())
                game->Flush();
        }
        return done();
    }

    zorb::DefaultZorbStore m_Store;
    double m_Now = 1000;
};

TEST(ApplicationServices, TwoFetchesWhileTheFirstRunsMakeOneRequestAndReactivationRestartsIt)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        StoreOnTheMainThread store;
        Application application;
        std::vector<qf::zorb::GetStoreItemsFuture*> seen;
        application.SetMTXStoreCallback([&](qf::zorb::GetStoreItemsFuture* future) { seen.push_back(future); });

        application.FetchMTXStoreItems();
        application.FetchMTXStoreItems();
        // Reactivation drops the running request and asks again.
        application.ResumeFetchMTXStoreItems();
        ASSERT_TRUE(store.TurnUntil([&seen] { return !seen.empty(); }));
        // Only the request made after reactivation reaches the store screen.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0]->GetState(), qf::FutureStateFinished);
        EXPECT_EQ(seen[0]->m_Items.size(), 1u);

        // A finished list is forgotten on reactivation; the next fetch asks.
        application.ResumeFetchMTXStoreItems();
        application.FetchMTXStoreItems();
        EXPECT_TRUE(store.TurnUntil([&seen] { return seen.size() == 2; }));
        application.SetMTXStoreCallback({});
    });
}

TEST(ApplicationServices, ARestoreWhilePendingIsIgnored)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        StoreOnTheMainThread store;
        Application application;
        int restores = 0;
        application.SetMTXRestoreItemsCallback([&](qf::zorb::RestoreStoreItemsFuture*) { ++restores; });
        application.RestoreMTXPurchases();
        application.RestoreMTXPurchases();
        ASSERT_TRUE(store.TurnUntil([&restores] { return restores > 0; }));
        // A second answer would have come by now.
        store.TurnUntil([] { return false; });
        EXPECT_EQ(restores, 1);
    });
}

TEST(ApplicationServices, InterstitialsAreMadeOncePerPlacementAndBannersEachTime)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        Application application;
        auto resume = application.GetBurstlyInterstitial(Symbol("resume"));
        EXPECT_EQ(application.GetBurstlyInterstitial(Symbol("resume")), resume);
        auto fallback = application.GetDefaultBurstlyInterstitial();
        EXPECT_EQ(application.GetDefaultBurstlyInterstitial(), fallback);
        EXPECT_NE(resume, fallback);
        auto banner = application.CreateBurstlyBanner(Symbol("hud"));
        ASSERT_NE(banner, nullptr);
        EXPECT_NE(application.CreateBurstlyBanner(Symbol("hud")), banner);
    });
}

// Without its pages (none are loaded here) no pause menu is left open to
// hold the taps: the root menu is not added, and the store's menu closes on
// its first update with the store's callback run at once.
TEST(ApplicationServices, APauseMenuWithoutAPageIsNotLeftOpen)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        Application application;
        auto game = std::make_shared<qf::app::GameLayer>();
        application.CreatePauseMenuLayer();
        EXPECT_EQ(game->GetPauseMenuLayer(), nullptr);

        int purchases = 0;
        application.CreateMTXBuyLayer(qf::CString("currency"), [&] { ++purchases; }, Symbol("ITEM_GEMS"));
        EXPECT_EQ(purchases, 1);
        std::shared_ptr<qf::app::PauseMenuLayer> pause = game->GetPauseMenuLayer();
        ASSERT_NE(pause, nullptr);
        EXPECT_FALSE(pause->HasOnResume());
        pause->OnUpdate(qf::Timestep(16));
        EXPECT_EQ(game->GetPauseMenuLayer(), nullptr);
        EXPECT_EQ(purchases, 1);
    });
}

// The cloud-save controller is made for the pause menu; the account screen
// opens as a menu of the game layer.
TEST(ApplicationServices, TheCloudSavePagesAndTheAccountScreenOpenOnTheGameLayer)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        Application application;
        auto game = std::make_shared<qf::app::GameLayer>();
        auto menu = application.CreateCloudsaveMenu([](const std::shared_ptr<qf::app::MenuWidget>&) {}, {}, {});
        EXPECT_NE(menu, nullptr);
        EXPECT_EQ(game->GetOpenMenuCount(), 0);
        application.ShowAccountManager();
        EXPECT_NE(game->GetOpenMenu<qf::app::AccountManagerLayer>(), nullptr);
    });
}

TEST(ApplicationServices, SharingLinksNameNothingUntilThePropertyListDoes)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        Application application;
        EXPECT_EQ(application.GetTwitterShareUrl(), qf::CString());
        EXPECT_EQ(application.GetFacebookShareUrl(), qf::CString());
        EXPECT_EQ(application.GetFacebookImageBaseUrl(), qf::CString());
    });
}

} // namespace

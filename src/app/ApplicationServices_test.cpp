// Tests of the application's services as the game reaches them: the store's
// requests over the platform SDK, the interstitials, the screens it opens on
// the game layer, and the sharing links, which name nothing until the
// property list does.
#include "app/Application.h"

#include "RecordingAdViews.h"
#include "TestProcess.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "zorb/StoreFutures.h"

#include <gtest/gtest.h>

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

// The store's futures complete on a queue the test flushes as the game
// thread, held until the test releases them.
struct HeldStoreFutures {
    HeldStoreFutures()
    {
        qf::zorb::SetStoreFutureQueue(&m_GameThread);
        qf::zorb::SetStoreOutcome(qf::zorb::StoreOutcome::Hold);
    }
    ~HeldStoreFutures() { qf::zorb::SetStoreFutureQueue(nullptr); }

    void ReleaseAndFlush()
    {
        qf::zorb::ReleaseHeldStoreFutures(qf::zorb::StoreOutcome::Finish);
        m_GameThread.Flush();
    }

    qf::FutureQueue m_GameThread;
};

TEST(ApplicationServices, TwoFetchesWhileTheFirstRunsMakeOneRequestAndReactivationRestartsIt)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        HeldStoreFutures store;
        Application application;
        std::vector<qf::zorb::GetStoreItemsFuture*> seen;
        application.SetMTXStoreCallback([&](qf::zorb::GetStoreItemsFuture* future) { seen.push_back(future); });

        application.FetchMTXStoreItems();
        application.FetchMTXStoreItems();
        // Reactivation drops the running request and asks again.
        application.ResumeFetchMTXStoreItems();
        store.ReleaseAndFlush();
        // Only the request made after reactivation reaches the store screen.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0]->GetState(), qf::FutureStateFinished);

        // A finished list is forgotten on reactivation; the next fetch asks.
        application.ResumeFetchMTXStoreItems();
        qf::zorb::SetStoreOutcome(qf::zorb::StoreOutcome::Finish);
        application.FetchMTXStoreItems();
        store.m_GameThread.Flush();
        EXPECT_EQ(seen.size(), 2u);
        application.SetMTXStoreCallback({});
    });
}

TEST(ApplicationServices, ARestoreWhilePendingIsIgnored)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        HeldStoreFutures store;
        Application application;
        int restores = 0;
        application.SetMTXRestoreItemsCallback([&](qf::zorb::RestoreStoreItemsFuture*) { ++restores; });
        application.RestoreMTXPurchases();
        application.RestoreMTXPurchases();
        store.ReleaseAndFlush();
        EXPECT_EQ(restores, 1);
    });
}

TEST(ApplicationServices, InterstitialsAreMadeOncePerPlacementAndBannersEachTime)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        Application application;
        qf::app::RecordingAdViews views;
        auto resume = application.GetBurstlyInterstitial(Symbol("resume"));
        EXPECT_EQ(application.GetBurstlyInterstitial(Symbol("resume")), resume);
        auto fallback = application.GetDefaultBurstlyInterstitial();
        EXPECT_EQ(application.GetDefaultBurstlyInterstitial(), fallback);
        EXPECT_NE(application.CreateBurstlyBanner(Symbol("hud")), application.CreateBurstlyBanner(Symbol("hud")));
        EXPECT_EQ(views.GetCreatedViews().size(), 4u);
    });
}

TEST(ApplicationServices, TheCurrencyStoreOpensOnThePauseMenuWhichIsMadeOnce)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        Application application;
        auto game = std::make_shared<qf::app::GameLayer>();
        int purchases = 0;
        application.CreateMTXBuyLayer(qf::CString("currency"), [&] { ++purchases; }, Symbol("ITEM_GEMS"));
        auto pause = std::dynamic_pointer_cast<qf::app::PauseMenuLayer>(game->GetPauseMenuLayer());
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(pause->GetStore(), qf::CString("currency"));
        EXPECT_EQ(pause->GetItem(), qf::CString("ITEM_GEMS"));
        ASSERT_TRUE(pause->m_PurchaseCallback);
        pause->m_PurchaseCallback();
        EXPECT_EQ(purchases, 1);

        application.CreateMTXBuyLayer(qf::CString("other"));
        application.CreatePauseMenuLayer();
        EXPECT_EQ(game->GetPauseMenuLayer(), pause);
        EXPECT_EQ(pause->GetStore(), qf::CString("other"));
        EXPECT_EQ(pause->GetItem(), qf::CString());
        EXPECT_FALSE(pause->m_PurchaseCallback);
        EXPECT_FALSE(pause->IsRootMenuShown());
    });
}

TEST(ApplicationServices, WithoutAPauseMenuOneIsMadeAtItsRootMenu)
{
    zt::RunInChildProcess([] {
        UseServicesPlatform();
        Application application;
        auto game = std::make_shared<qf::app::GameLayer>();
        application.CreatePauseMenuLayer();
        auto pause = std::dynamic_pointer_cast<qf::app::PauseMenuLayer>(game->GetPauseMenuLayer());
        ASSERT_NE(pause, nullptr);
        EXPECT_TRUE(pause->IsRootMenuShown());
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

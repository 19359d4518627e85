// The game's store requests through the bridge into the SDK store, as a run
// with services has them: the catalogue from the dev services' product
// service with the local App Store's prices, a paid pack bought and granted
// by the purchase-record service, and the same pack restored on a fresh
// install whose App Store account is the same.
#include "zorb/StoreFutures.h"

#include "zorb/ZorbBridge.h"

#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/store/LocalPaymentQueue.h"
#include "zorb/wire/CoreNetwork.h"

#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include "DevServicesProcess.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// The gnome: a paid pack that is not spent, so a restore brings it back.
constexpr int kGnome = 1003;
constexpr const char* kServicesVariable = "ZT_STORE_SERVICES_BASE";
constexpr const char* kFolderVariable = "ZT_STORE_SERVICES_FOLDER";

// The bridge started in `root` with the SDK's director at the services, as
// `./zebtown run` starts it; its requests go out through the request engine.
class BridgeAtServices {
public:
    BridgeAtServices(const std::string& root, const std::string& services)
    {
        std::filesystem::create_directories(root);
        zt::WriteFile(root + "/properties.txt",
                      "CFBundleVersion=1.0.0\nServerEnvironment=dev\nZORBDirectorDev=" + services + "\n");
        qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
        qf::Platform::GetPlatform();
        zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
        zorb::LocalPaymentQueue::Get().SetFolder(std::string("@") + ZT_PUBLISHED_STORE);
        qf::MainThreadQueue::Get().SetMainThread();
        qf::zorb::Init();
        // The game asks its store once the SDK has started and knows the
        // player's user id, as the game's own store page does.
        m_Started = RunUntil([] { return zorb::IsZORBStarted() && !zorb::mtxUserInfo().m_VNUID.empty(); });
    }
    ~BridgeAtServices()
    {
        qf::zorb::Shutdown();
        qf::MainThreadQueue::Get().Pump();
    }

    // Turns of the main thread, the transfers and the game thread until
    // `done` holds; false when it still does not after a limit far beyond
    // any slow machine's (the SDK's own timers run on the real clock).
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (std::chrono::steady_clock::now() < end) {
            if (done())
                return true;
            qf::MainThreadQueue::Get().Pump();
            if (!zorb::CoreNetwork::PumpTransfers(5))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (qf::GameThreadFutureQueue* game = qf::zorb::GetGameThreadFutureQueue())
                game->Flush();
        }
        return done();
    }

    bool m_Started = false;

    template <class T>
    bool Complete(const qf::Ref<T>& future)
    {
        return RunUntil([&future] { return future->GetState() != qf::FutureStatePending; });
    }
};

const qf::zorb::StoreItem* Find(const std::vector<qf::zorb::StoreItem>& items, int sellId)
{
    for (const qf::zorb::StoreItem& item : items)
        if (item.m_SellId == sellId)
            return &item;
    return nullptr;
}

TEST(ZorbStoreThroughServices, TheCataloguesPricesComeFromTheAppStoreAndABoughtPackIsRestoredOnAFreshInstall)
{
    // Each child process runs this test again from its start: it takes the
    // services and the folder of this process from the environment.
    std::unique_ptr<zt::DevServicesProcess> started;
    if (!std::getenv(kServicesVariable)) {
        started = std::make_unique<zt::DevServicesProcess>(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(started->GetAddress().empty()) << "the dev services did not start";
        setenv(kServicesVariable, started->GetBaseURL().c_str(), 1);
        setenv(kFolderVariable, zt::MakeTempDir("store-services").c_str(), 1);
    }
    const std::string services = std::getenv(kServicesVariable);
    const std::string dir = std::getenv(kFolderVariable);
    const std::string account = dir + "/appstore";

    zt::RunInChildProcess([&] {
        BridgeAtServices bridge(dir + "/first", services);
        ASSERT_TRUE(bridge.m_Started);
        qf::Ref<qf::zorb::GetStoreItemsFuture> items = qf::zorb::GetStoreItems();
        ASSERT_TRUE(bridge.Complete(items));
        ASSERT_EQ(items->GetState(), qf::FutureStateFinished) << items->m_ErrorCode;
        ASSERT_EQ(items->m_Items.size(), 12u);
        // The App Store's price and texts, not the product service's.
        const qf::zorb::StoreItem* gnome = Find(items->m_Items, kGnome);
        ASSERT_NE(gnome, nullptr);
        EXPECT_DOUBLE_EQ(gnome->m_Price, 1.99);
        EXPECT_EQ(gnome->m_LocalCurrency, L"EUR");
        EXPECT_EQ(gnome->m_CurrencySymbol, L"€");
        EXPECT_FALSE(gnome->m_LocalizedPrice.empty());
        EXPECT_FALSE(gnome->m_Granted);

        qf::Ref<qf::zorb::PurchaseStoreItemFuture> bought = qf::zorb::PurchaseStoreItem(kGnome);
        ASSERT_TRUE(bridge.Complete(bought));
        ASSERT_EQ(bought->GetState(), qf::FutureStateFinished) << bought->m_ErrorCode;
        EXPECT_EQ(bought->m_SellId, kGnome);
        EXPECT_TRUE(bought->m_Granted);
        EXPECT_FALSE(bought->m_TransactionId.empty());
        EXPECT_FALSE(bought->m_Receipt.empty());
        // The catalogue now lists it owned.
        items = qf::zorb::GetStoreItems();
        ASSERT_TRUE(bridge.Complete(items));
        ASSERT_EQ(items->GetState(), qf::FutureStateFinished);
        ASSERT_NE(Find(items->m_Items, kGnome), nullptr);
        EXPECT_TRUE(Find(items->m_Items, kGnome)->m_Granted);
    });
    // The App Store account goes with the player to the fresh install; the
    // game's and the SDK's files do not.
    std::filesystem::create_directories(account);
    std::error_code copied;
    std::filesystem::copy_file(dir + "/first/Documents/" + zorb::LocalPaymentQueue::kTransactionsKey,
                               account + "/" + zorb::LocalPaymentQueue::kTransactionsKey,
                               std::filesystem::copy_options::overwrite_existing, copied);
    ASSERT_FALSE(copied) << "the App Store kept no transaction: " << copied.message();

    zt::RunInChildProcess([&] {
        std::filesystem::create_directories(dir + "/fresh/Documents");
        std::filesystem::copy_file(account + "/" + zorb::LocalPaymentQueue::kTransactionsKey,
                                   dir + "/fresh/Documents/" + zorb::LocalPaymentQueue::kTransactionsKey);
        BridgeAtServices bridge(dir + "/fresh", services);
        ASSERT_TRUE(bridge.m_Started);
        qf::Ref<qf::zorb::GetStoreItemsFuture> items = qf::zorb::GetStoreItems();
        ASSERT_TRUE(bridge.Complete(items));
        ASSERT_EQ(items->GetState(), qf::FutureStateFinished) << items->m_ErrorCode;
        ASSERT_NE(Find(items->m_Items, kGnome), nullptr);
        EXPECT_FALSE(Find(items->m_Items, kGnome)->m_Granted);

        qf::Ref<qf::zorb::RestoreStoreItemsFuture> restore = qf::zorb::RestoreStoreItems();
        ASSERT_TRUE(bridge.Complete(restore));
        ASSERT_EQ(restore->GetState(), qf::FutureStateFinished) << restore->m_ErrorCode;
        EXPECT_EQ(restore->m_SellIds, (std::vector<int> {kGnome}));
    });
    if (started) {
        unsetenv(kServicesVariable);
        unsetenv(kFolderVariable);
    }
}

} // namespace

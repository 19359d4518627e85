// The store bridge over the local store: the catalogue with its screenshots,
// purchases granted and refused, restores, and the error paths, each future
// ending once on the game thread.
#include "zorb/StoreFutures.h"

#include "zorb/ZorbBridge.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/Value.h"
#include "zorb/core/ZorbStore.h"

#include "qf/ZipFileSystem.h"
#include "qf/scene2dnew/TextureImage.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "ZorbBridgeHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using qf::zorb::ErrorCodeFromUserData;

// Drives the store bridge from request to finished future, mostly against a local store folder
// written for the test. StoreBridge joins a bridge harness to a DefaultZorbStore, and its Complete
// turns the bridge until a future's callback has run, then turns it further to show that it runs
// once. Other tests skip the store and feed hand-made values to the dispatcher or to
// ErrorCodeFromUserData, which reaches answer shapes the local store may not produce. Tests that
// need a bridge run in child processes, since the bridge, the dispatcher and the installed store
// are shared by the whole process. The installed store is a plain pointer to a local object and is
// cleared before that object goes.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The local store's folder: three products, the first with both
// screenshots, the second with only the large one, the third without a pack.
std::string WriteStoreFolder(const std::string& root)
{
    const std::string folder = root + "/store";
    std::filesystem::create_directories(folder);
    // The products differ on purpose: the coins are consumable and so are not restored later, the
    // sofa's category "x" has no number and must read as 0, and the hat leaves out most fields to
    // exercise the defaults.
    zt::WriteFile(folder + "/products.json", R"({"products": [
        {"sellId": 1001, "title": "Coins", "description": "A few", "productIdentifier": "org.zebtown.coins",
         "version": "1.0", "price": 0.99, "category": "2", "localCurrency": "EUR", "localizedPrice": "0,99 €",
         "currencySymbol": "€", "consumable": true, "new": true, "pack": "coins.zip"},
        {"sellId": 1002, "title": "Sofa", "price": 2.5, "category": "x", "pack": "sofa.zip"},
        {"sellId": 1003, "title": "Hat", "free": true}
    ]})");
    // The two images differ in size, 40 by 20 and 10 by 5, so the catalogue test can tell from the
    // width which one it was given.
    zt::WriteFile(folder + "/coins.zip",
                  Text(zt::MakeStoredZip({{"item_screenshot.png", zt::MakePNG(40, 20)},
                                          {"item_screenshot_lo.png", zt::MakePNG(10, 5)}})));
    zt::WriteFile(folder + "/sofa.zip", Text(zt::MakeStoredZip({{"item_screenshot.png", zt::MakePNG(8, 8)}})));
    return folder;
}

class StoreBridge {
public:
    // The extra properties are appended to the list, so a caller passes whole lines such as
    // "StoreGrant=0\n".
    explicit StoreBridge(const std::string& extraProperties = "")
        : m_Bridge("CFBundleVersion=1.0.0\nServerEnvironment=dev\n" + extraProperties)
    {
        // The folder is made under the harness's root, which requires m_Bridge to be constructed
        // already; it is declared before m_Store for this.
        m_Store.SetStoreFolder("@" + WriteStoreFolder(m_Bridge.m_Root));
        zorb::SetZorbStore(&m_Store);
    }
    // A destructor's body runs before the members are destroyed, so the core lets go of m_Store
    // while it still exists.
    ~StoreBridge() { zorb::SetZorbStore(nullptr); }

    // Waits for the future's callback on the game thread; the count of calls.
    template <class T>
    int Complete(const qf::Ref<T>& future)
    {
        int calls = 0;
        // The callback holds a reference to the local count, so it has to be removed again before
        // this function returns.
        future->SetCallback([&calls](T*) { ++calls; });
        EXPECT_TRUE(m_Bridge.RunUntil([&calls] { return calls > 0; }));
        // More turns change nothing: each future ends once.
        for (int i = 0; i < 5; ++i)
            m_Bridge.Turn();
        future->SetCallback({});
        return calls;
    }

    zt::ZorbBridgeHarness m_Bridge;
    zorb::DefaultZorbStore m_Store;
};

TEST(ZorbStoreBridge, TheCatalogueComesInTheStoresOrderWithItsScreenshots)
{
    zt::RunInChildProcess([] {
        StoreBridge store;
        qf::Ref<qf::zorb::GetStoreItemsFuture> future = qf::zorb::GetStoreItems();
        // The answer is looked at after Complete has seen the callback, because the items are
        // filled during the bridge's turns.
        ASSERT_EQ(store.Complete(future), 1);
        ASSERT_EQ(future->GetState(), qf::FutureStateFinished);
        const std::vector<qf::zorb::StoreItem>& items = future->m_Items;
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].m_SellId, 1001);
        EXPECT_EQ(items[0].m_Title, L"Coins");
        EXPECT_EQ(items[0].m_LocalizedPrice, L"0,99 €");
        EXPECT_EQ(items[0].m_Category, 2);
        EXPECT_DOUBLE_EQ(items[0].m_Price, 0.99);
        EXPECT_TRUE(items[0].m_Consumable);
        EXPECT_TRUE(items[0].m_New);
        ASSERT_NE(items[0].m_Screenshot, nullptr);
        ASSERT_NE(items[0].m_SmallScreenshot, nullptr);
        EXPECT_EQ(items[0].m_Screenshot->GetWidth(), 40);
        EXPECT_EQ(items[0].m_SmallScreenshot->GetWidth(), 10);
        EXPECT_EQ(items[0].m_PackSize, int(items[0].m_PackBytes->size()));
        // Only the large screenshot: the small one is the same image.
        EXPECT_EQ(items[1].m_SellId, 1002);
        EXPECT_EQ(items[1].m_Category, 0);
        ASSERT_NE(items[1].m_Screenshot, nullptr);
        // Compares the pointers and not the pictures: the fallback shares the one decoded image.
        EXPECT_EQ(items[1].m_SmallScreenshot, items[1].m_Screenshot);
        // No pack: no images, no file system, no bytes.
        EXPECT_EQ(items[2].m_SellId, 1003);
        EXPECT_TRUE(items[2].m_Free);
        EXPECT_EQ(items[2].m_Screenshot, nullptr);
        EXPECT_EQ(items[2].m_PackFileSystem, nullptr);
        // The vector itself exists even for a product without a pack, so it can be asked whether
        // it is empty.
        EXPECT_TRUE(items[2].m_PackBytes->empty());

        // Copies share the pack; the last one keeps it readable.
        qf::zorb::StoreItem copy = items[0];
        EXPECT_EQ(copy.m_PackBytes, items[0].m_PackBytes);
        // Drops the test's hold on the future and with it the items. `items` refers into the
        // future, so it must not be used from here on.
        future = nullptr;
        // Opening the entry needs both the file system and the bytes it reads in place; the copy
        // has to hold both by itself.
        EXPECT_NE(copy.m_PackFileSystem->OpenInputStream("/item_screenshot.png"), nullptr);
        // Nothing is left registered for the request.
        EXPECT_EQ(qf::zorb::GetEventDispatcher()->GetHandlerCount(), zt::kBridgeListeningHandlers);
    });
}

TEST(ZorbStoreBridge, APurchaseIsGrantedOrRefusedWithItsReceipt)
{
    struct Case {
        const char* m_Properties;
        int m_SellId;
        int32_t m_State;
        bool m_Granted;
        int m_ErrorCode;
        bool m_HasReceipt;
    };
    // The second and third rows fail by different routes. With StoreGrant=0 the done handler runs,
    // so the receipt is copied and the code becomes -1 for want of a "resultCode". Product 4242
    // goes through the error handler, which copies no receipt and leaves the requested m_SellId in
    // place.
    const Case cases[] = {
        {"", 1002, qf::FutureStateFinished, true, 0, true},
        // The store said no: failed, but with what it answered.
        {"StoreGrant=0\n", 1002, qf::FutureStateFailed, false, -1, true},
        // Not on sale: the store's error event and its code.
        {"", 4242, qf::FutureStateFailed, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Properties << c.m_SellId);
        // The properties differ from case to case and the bridge is set up from them, so each case
        // gets a process of its own.
        zt::RunInChildProcess([&c] {
            StoreBridge store(c.m_Properties);
            qf::Ref<qf::zorb::PurchaseStoreItemFuture> future = qf::zorb::PurchaseStoreItem(c.m_SellId);
            ASSERT_EQ(store.Complete(future), 1);
            EXPECT_EQ(future->GetState(), c.m_State);
            EXPECT_EQ(future->m_Granted, c.m_Granted);
            EXPECT_EQ(future->m_SellId, c.m_SellId);
            EXPECT_EQ(future->m_ErrorCode, c.m_ErrorCode);
            // A refused purchase must still show its receipt, so this is compared with the case's
            // flag and not with m_Granted.
            EXPECT_EQ(!future->m_Receipt.empty(), c.m_HasReceipt);
            EXPECT_EQ(!future->m_TransactionId.empty(), c.m_HasReceipt);
        });
    }
}

// A product's "purchase" can make the local store answer its purchase with
// the store's -4444 (no such product in time) or hold it until released.
TEST(ZorbStoreBridge, APurchaseCanBeAnsweredNotFoundOrHeldUntilReleased)
{
    zt::RunInChildProcess([] {
        StoreBridge store;
        zt::WriteFile(store.m_Bridge.m_Root + "/store/products.json", R"({"products": [
            {"sellId": 2001, "title": "Missing", "price": 0.99, "purchase": "not found"},
            {"sellId": 2002, "title": "Slow", "price": 0.99, "purchase": "held"},
            {"sellId": 2003, "title": "Plain", "price": 0.99, "purchase": "other"}
        ]})");
        // The constructor has already set the folder with its first catalogue, so the rewritten
        // file has to be loaded explicitly.
        store.m_Store.LoadProductsData();

        qf::Ref<qf::zorb::PurchaseStoreItemFuture> missing = qf::zorb::PurchaseStoreItem(2001);
        ASSERT_EQ(store.Complete(missing), 1);
        EXPECT_EQ(missing->GetState(), qf::FutureStateFailed);
        // The code comes from the store's error data through ErrorCodeFromUserData, so it must
        // arrive unchanged.
        EXPECT_EQ(missing->m_ErrorCode, zorb::DefaultZorbStore::kProductNotFound);

        qf::Ref<qf::zorb::PurchaseStoreItemFuture> slow = qf::zorb::PurchaseStoreItem(2002);
        int calls = 0;
        // The callback is set by hand because Complete would wait for an answer that is not coming
        // until the release.
        slow->SetCallback([&calls](qf::zorb::PurchaseStoreItemFuture*) { ++calls; });
        // Other requests are answered meanwhile; the held one is not.
        ASSERT_EQ(store.Complete(qf::zorb::PurchaseStoreItem(2003)), 1);
        // Completing the other purchase turned the bridge several times, so an answer to the held
        // one would have shown by now.
        EXPECT_EQ(slow->GetState(), qf::FutureStatePending);
        EXPECT_EQ(calls, 0);
        // The return value counts the purchases let go: one here, and none when asked again at the
        // end.
        EXPECT_EQ(store.m_Store.ReleaseHeldPurchases(), 1);
        EXPECT_TRUE(store.m_Bridge.RunUntil([&calls] { return calls > 0; }));
        EXPECT_EQ(slow->GetState(), qf::FutureStateFinished);
        EXPECT_TRUE(slow->m_Granted);
        EXPECT_EQ(slow->m_SellId, 2002);
        slow->SetCallback({});
        // A released purchase is no longer held, so a second release must not answer it again.
        EXPECT_EQ(store.m_Store.ReleaseHeldPurchases(), 0);
    });
}

TEST(ZorbStoreBridge, ARestoreBringsBackTheItemsOwnedForGood)
{
    zt::RunInChildProcess([] {
        StoreBridge store;
        // Nothing bought yet: finished and empty.
        qf::Ref<qf::zorb::RestoreStoreItemsFuture> restore = qf::zorb::RestoreStoreItems();
        ASSERT_EQ(store.Complete(restore), 1);
        EXPECT_EQ(restore->GetState(), qf::FutureStateFinished);
        // Owning nothing is a success with an empty list, unlike a failed restore, whose state
        // would differ.
        EXPECT_TRUE(restore->m_SellIds.empty());
        // Spent currency is not restored; the sofa and the hat are.
        for (int sellId : {1002, 1001, 1003})
            ASSERT_EQ(store.Complete(qf::zorb::PurchaseStoreItem(sellId)), 1);
        restore = qf::zorb::RestoreStoreItems();
        ASSERT_EQ(store.Complete(restore), 1);
        // Product 1001 was bought as well, but it is marked consumable in the catalogue and so is
        // missing here.
        EXPECT_EQ(restore->m_SellIds, (std::vector<int> {1002, 1003}));
        // The catalogue shows them owned.
        qf::Ref<qf::zorb::GetStoreItemsFuture> items = qf::zorb::GetStoreItems();
        ASSERT_EQ(store.Complete(items), 1);
        ASSERT_EQ(items->m_Items.size(), 3u);
        // The coins were bought above, yet a consumable does not count as owned and stays
        // available.
        EXPECT_FALSE(items->m_Items[0].m_Granted);
        EXPECT_TRUE(items->m_Items[1].m_Granted);
    });
}

TEST(ZorbStoreBridge, AnswersOfEveryShapeEndTheFuturesOnce)
{
    zt::RunInChildProcess([] {
        zt::ZorbBridgeHarness bridge;
        qf::zorb::EventDispatcher& dispatcher = *qf::zorb::GetEventDispatcher();
        // Builds one restore entry, with id 7 when granted and 8 when refused, so the resulting
        // ids show which entries were taken.
        auto granted = [](bool value) {
            zorb::Value entry = zorb::Value::MakeDictionary();
            entry.SetNumber("itemSellId", value ? 7 : 8);
            // A real boolean takes the last branch of the granted check; the local store's texts
            // take another.
            entry.Set("granted", zorb::Value::MakeBool(value));
            return entry;
        };
        // A restore listing granted, refused, granted.
        zorb::Value list = zorb::Value::MakeArray();
        list.Append(granted(true));
        list.Append(granted(false));
        list.Append(granted(true));
        qf::Ref<qf::zorb::RestoreStoreItemsFuture> restore(new qf::zorb::RestoreStoreItemsFuture);
        // The handlers are registered by hand for request 5, which lets the event be dispatched
        // directly without a store or a main-thread step.
        dispatcher.AddEventHandler(20, 5, &qf::zorb::OnEvent_RestoreItemsDone, restore.get());
        dispatcher.AddErrorEventHandler(21, 5, &qf::zorb::OnEvent_RestoreItemsError, restore.get());
        dispatcher.OnEvent(20, 5, &list);
        // The state changes while the event is being handled, so it can be checked without turning
        // the bridge.
        EXPECT_EQ(restore->GetState(), qf::FutureStateFinished);
        EXPECT_EQ(restore->m_SellIds, (std::vector<int> {7, 7}));

        // A server error for the purchase's request fails it with its code.
        qf::Ref<qf::zorb::PurchaseStoreItemFuture> purchase(new qf::zorb::PurchaseStoreItemFuture);
        dispatcher.AddEventHandler(17, 6, &qf::zorb::OnEvent_PurchaseItemDone, purchase.get());
        dispatcher.AddErrorEventHandler(18, 6, &qf::zorb::OnEvent_PurchaseItemError, purchase.get());
        zorb::Value error = zorb::Value::MakeDictionary();
        error.SetText("resultCode", "-7777");
        // Neither handler was registered for event 37, yet with the matching request id 6 it must
        // reach the purchase's error handler.
        dispatcher.OnEvent(37, 6, &error);
        EXPECT_EQ(purchase->GetState(), qf::FutureStateFailed);
        EXPECT_EQ(purchase->m_ErrorCode, -7777);
        // A late done event for the same request must not revive the failed future.
        dispatcher.OnEvent(17, 6, &list);
        EXPECT_EQ(purchase->GetState(), qf::FutureStateFailed);

        // A catalogue answer that is no list, and one whose pack is no zip.
        zorb::Value damaged = zorb::Value::MakeArray();
        zorb::Value product = zorb::Value::MakeDictionary();
        product.SetNumber("m_iSellId", 3);
        // Five bytes that start like a zip but hold no archive: the product must still be listed,
        // just without images.
        product.Set("m_BinPack", zorb::Value::MakeData({'P', 'K', 1, 2, 3}));
        damaged.Append(product);
        // The first two answers, no data and a dictionary, are not arrays and give an empty list;
        // the damaged pack gives one item. The future finishes in all three cases. The cast on the
        // null gives the list a single element type.
        for (zorb::Value* answer : {static_cast<zorb::Value*>(nullptr), &error, &damaged}) {
            qf::Ref<qf::zorb::GetStoreItemsFuture> items(new qf::zorb::GetStoreItemsFuture);
            dispatcher.AddEventHandler(7, 9, &qf::zorb::OnEvent_GetAvailableItemsDone, items.get());
            dispatcher.AddErrorEventHandler(8, 9, &qf::zorb::OnEvent_GetItemsError, items.get());
            dispatcher.OnEvent(7, 9, answer);
            EXPECT_EQ(items->GetState(), qf::FutureStateFinished);
            EXPECT_EQ(items->m_Items.size(), answer == &damaged ? 1u : 0u);
            if (answer == &damaged) {
                EXPECT_EQ(items->m_Items[0].m_Screenshot, nullptr);
            }
        }
    });
}

TEST(ZorbStoreBridge, ErrorCodesComeFromTheEventsData)
{
    struct Case {
        const char* m_What;
        zorb::Value m_Data;
        // When set, a null pointer is passed in place of m_Data, which separates "no data" from a
        // null value.
        bool m_None;
        int m_Code;
    };
    zorb::Value withCode = zorb::Value::MakeDictionary();
    withCode.SetText("resultCode", "-7777");
    zorb::Value numberCode = zorb::Value::MakeDictionary();
    numberCode.SetNumber("resultCode", 12);
    // A bare number gives -1 although the same number inside a dictionary's "resultCode" is
    // accepted, and a dictionary without a code gives 0 and not -1.
    const Case cases[] = {
        {"no data", zorb::Value(), true, -1},
        {"a null value", zorb::Value(), false, -1},
        {"a text", zorb::Value::MakeText("42"), false, 42},
        {"a text without digits", zorb::Value::MakeText("x"), false, 0},
        {"a dictionary without a code", zorb::Value::MakeDictionary(), false, 0},
        {"a dictionary with a code's text", withCode, false, -7777},
        {"a dictionary with a number", numberCode, false, 12},
        {"an array", zorb::Value::MakeArray(), false, -1},
        {"a number", zorb::Value::MakeNumber(5), false, -1},
    };
    for (const Case& c : cases) {
        // The function takes a pointer to non-const data, so it gets a copy of the constant case.
        zorb::Value data = c.m_Data;
        EXPECT_EQ(ErrorCodeFromUserData(c.m_None ? nullptr : &data), c.m_Code) << c.m_What;
    }
}

TEST(ZorbStoreBridge, WithoutABridgeOrACatalogueRequestsFail)
{
    zt::RunInChildProcess([] {
        // Has to come before the harness is created: without a bridge the future is already failed
        // when the call returns.
        EXPECT_EQ(qf::zorb::GetStoreItems()->GetState(), qf::FutureStateFailed);
        zt::ZorbBridgeHarness bridge;
        zorb::DefaultZorbStore store;
        store.SetStoreFolder("@" + bridge.m_Root + "/nothing-here");
        zorb::SetZorbStore(&store);
        qf::Ref<qf::zorb::GetStoreItemsFuture> items = qf::zorb::GetStoreItems();
        // Polls the state instead of using a callback, since a failure is expected and its state
        // is enough to stop on.
        EXPECT_TRUE(bridge.RunUntil([&items] { return items->GetState() != qf::FutureStatePending; }));
        EXPECT_EQ(items->GetState(), qf::FutureStateFailed);
        // The store's own code has to survive the way through the error handler.
        EXPECT_EQ(items->m_ErrorCode, zorb::DefaultZorbStore::kStoreUnavailable);
        // `store` is a local that goes before the harness does, so the core must forget it first.
        zorb::SetZorbStore(nullptr);
    });
}

#ifdef ZT_PUBLISHED_STORE
TEST(ZorbStoreBridge, TheShippedCatalogueHasItsProductsAndTheirScreenshots)
{
    zt::RunInChildProcess([] {
        zt::ZorbBridgeHarness bridge;
        zorb::DefaultZorbStore store;
        // The macro stands for a string literal, so the prefix is made a std::string for the two
        // to be joined.
        store.SetStoreFolder(std::string("@") + ZT_PUBLISHED_STORE);
        zorb::SetZorbStore(&store);
        qf::Ref<qf::zorb::GetStoreItemsFuture> items = qf::zorb::GetStoreItems();
        ASSERT_TRUE(bridge.RunUntil([&items] { return items->GetState() != qf::FutureStatePending; }));
        ASSERT_EQ(items->GetState(), qf::FutureStateFinished);
        // The checks below go by position: indices 0 to 2 are the special cases, 3 to 8 have packs
        // with both screenshots, and 9 to 11 have none. Reordering the shipped catalogue means
        // changing these ranges.
        ASSERT_EQ(items->m_Items.size(), 12u);
        // Both screenshots, the large one only, no pack.
        EXPECT_NE(items->m_Items[0].m_SmallScreenshot, items->m_Items[0].m_Screenshot);
        ASSERT_NE(items->m_Items[1].m_Screenshot, nullptr);
        EXPECT_EQ(items->m_Items[1].m_SmallScreenshot, items->m_Items[1].m_Screenshot);
        EXPECT_EQ(items->m_Items[2].m_Screenshot, nullptr);
        // The packs after them have both, and the game's description; the
        // last three are decorations without a pack.
        for (size_t index = 9; index < items->m_Items.size(); ++index)
            EXPECT_EQ(items->m_Items[index].m_PackFileSystem, nullptr) << items->m_Items[index].m_SellId;
        for (size_t index = 3; index < 9; ++index) {
            const qf::zorb::StoreItem& item = items->m_Items[index];
            EXPECT_NE(item.m_SmallScreenshot, item.m_Screenshot) << item.m_SellId;
            ASSERT_NE(item.m_PackFileSystem, nullptr) << item.m_SellId;
            // Shows that the pack can be read beyond its screenshots, through the file system kept
            // in the item.
            EXPECT_NE(item.m_PackFileSystem->OpenInputStream("/item.sb"), nullptr) << item.m_SellId;
        }
        zorb::SetZorbStore(nullptr);
    });
}
#endif

} // namespace

// Restores through the real request engine against the dev services'
// purchase-record service: each restored item's record and grant keep the
// sell id of its own request, however many are queued at once.
#include "zorb/store/StoreTransObserver.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXStore.h"
#include "zorb/wire/CoreNetwork.h"
#include "zorb/wire/RequestEngine.h"
#include "zorb/wire/ResponseHandling.h"

#include "DevServicesRouter.h"
#include "HttpService.h"
#include "ScriptedZorbWire.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using zorb::Value;

// An App Store whose restore the test answers.
class RestoringQueue : public zorb::IPaymentQueue {
public:
    // Filled by FinishTransaction. The other overrides do nothing, so no transaction arrives by
    // itself: the test delivers them by calling the observer directly.
    std::vector<std::string> finished;
    void RequestProducts(const std::vector<std::string>&, ProductsAnswer) override {}
    void AddObserver(zorb::IPaymentObserver*) override {}
    void RemoveObserver(zorb::IPaymentObserver*) override {}
    void AddPayment(const std::string&) override {}
    void FinishTransaction(const std::string& identifier) override { finished.push_back(identifier); }
    void RestoreCompletedTransactions() override {}
};

// Queues three restores before the first tick. Each one overwrites the engine's shared
// iItemSellId, which ends at 3, so a request that read its sell id from there when sent would
// record item 3 three times. The test passes only if each request carries its own id.
TEST(TransObserverRestores, ThreeQueuedRestoresGrantTheThreeRightItems)
{
    zorb::CheckMTXController();
    zt::ZorbCoreHarness core;
    zt::DevServicesRouter router(zt::MakeTempDir("restore-answers"));
    std::mutex lock;
    std::vector<std::string> records;
    zt::HttpService service;
    std::string error;
    // Port 0 leaves the choice of port to the service, which is why the base address is built from
    // GetPort only after the start.
    ASSERT_TRUE(service.Start(
        0,
        [&](const zt::HttpRequest& request) {
            {
                // The handler may run on a thread of the service, so records is touched only under
                // the lock, here and in the checks at the end.
                std::lock_guard<std::mutex> held(lock);
                records.push_back(request.m_Target);
            }
            return router.Route(request);
        },
        error))
        << error;
    const std::string base = "http://127.0.0.1:" + std::to_string(service.GetPort());
    // The engine, the controller and the observer below are shared by the whole process; requests
    // or states left by another test would change the counts checked here.
    zorb::RequestEngine::Get().Reset();
    zorb::SetZorbWire(&zorb::RequestEngine::Get());
    zorb::ResetServerAddresses("dev");
    ASSERT_TRUE(zorb::SetServerBase(zorb::ZorbService::Drm, base));
    zorb::CoreController& controller = zorb::CoreController::Get();
    controller.requestsQ.clear();
    controller.responseQ.clear();

    zorb::MTXStore store;
    RestoringQueue queue;
    zorb::ResetMTXCatalogue();
    zorb::SetZorbStore(&store);
    zorb::SetPaymentQueue(&queue);
    zorb::mtxUserInfo().m_VNUID = "U1";
    // Comes after SetPaymentQueue, because the first Get registers the observer with the queue
    // installed at that moment.
    zorb::StoreTransObserver& observer = zorb::StoreTransObserver::Get();
    observer.purchaseState = observer.restoreState = 0;
    observer.transactions.clear();
    zorb::RestoredItemsList() = Value::MakeArray();
    std::map<std::string, zorb::MTXProduct> list;
    for (int sellId : {1, 2, 3}) {
        zorb::MTXProduct product;
        product.m_iSellId = sellId;
        // The part after the last point must be the catalogue key: restoreTransaction cuts
        // "com.zebtown.store.2" down to "2" and looks that up.
        product.m_ProdIdentifier = "com.zebtown.store." + std::to_string(sellId);
        product.m_dItemPrice = 1.99;
        list[std::to_string(sellId)] = product;
    }
    zorb::mtxCatalogue().mtxProdsList = list;
    // Without this StoreRestoreMTXItems answers that the restore is done and starts none.
    zorb::SetHasPaidMTXItems(true);

    // The restore is started before any transaction is delivered, since the observer only records
    // restored ones while restoreState is 1.
    const int id = store.RestoreMTXItems();
    std::vector<zorb::PaymentTransaction> restored;
    for (int sellId : {1, 2, 3}) {
        zorb::PaymentTransaction transaction;
        transaction.state = zorb::TransactionState::Restored;
        transaction.identifier = "T-" + std::to_string(sellId);
        transaction.productIdentifier = "com.zebtown.store." + std::to_string(sellId);
        transaction.receipt = {uint8_t(sellId)};
        restored.push_back(transaction);
    }
    observer.paymentQueueUpdatedTransactions(restored);
    // Three items are counted by now, so this call sends no done event itself; the one awaited
    // below has to follow from the services' answers.
    observer.paymentQueueRestoreCompletedTransactionsFinished();

    // Points into the sink's list of events. The loop stops once it is set, so no later tick can
    // add events and move what it points to.
    const Value* done = nullptr;
    for (int turn = 0; turn < 20000 && !done; ++turn) {
        core.Ticks(1);
        zorb::CoreNetwork::PumpTransfers(5);
        for (const auto& sent : core.sink.events)
            if (sent.requestId == id && sent.event == zorb::Event_RestoreItemsDone)
                done = &sent.data;
    }
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(done->IsArray());
    ASSERT_EQ(done->Size(), 3u);
    std::map<std::string, std::string> transactionOf;
    for (const Value& item : done->Elements()) {
        EXPECT_EQ(item.TextOf("granted"), "1");
        transactionOf[item.TextOf("itemSellId")] = item.TextOf("transactionId");
    }
    // Keyed by sell id, so the order of the answer does not matter, while a swapped or repeated
    // item does fail.
    EXPECT_EQ(transactionOf, (std::map<std::string, std::string>{{"1", "T-1"}, {"2", "T-2"}, {"3", "T-3"}}));
    {
        std::lock_guard<std::mutex> held(lock);
        ASSERT_EQ(records.size(), 3u);
        // Also checks the order of sending: records[1] must hold "&sellId=2&transactionId=1-T-2",
        // the transaction id with "1-" in front.
        for (int sellId : {1, 2, 3})
            EXPECT_NE(records[size_t(sellId - 1)].find("&sellId=" + std::to_string(sellId) + "&transactionId=1-T-" +
                                                      std::to_string(sellId)),
                      std::string::npos)
                << records[size_t(sellId - 1)];
    }

    service.Stop();
    controller.StopMTXTimer();
    controller.requestsQ.clear();
    controller.responseQ.clear();
    zorb::RequestEngine::Get().Reset();
    // The store and the queue are locals of this test, so the global pointers to them are cleared
    // before they go out of scope.
    zorb::SetZorbStore(nullptr);
    zorb::SetPaymentQueue(nullptr);
    zorb::ResetMTXCatalogue();
    zorb::ResetServerAddresses("dev");
}

} // namespace

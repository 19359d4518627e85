// The SDK store's purchases and restores through the App Store: each payment
// outcome as the events and result codes its owner hears, the product
// request's time-out, free items, restores short of space, purchases held
// while the game is away, and the transaction finished only once recorded.
#include "zorb/store/StoreTransObserver.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXStore.h"
#include "zorb/wire/RequestEngine.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using zorb::TransactionState;
using zorb::Value;

// The App Store as the test plays it.
class ScriptedPaymentQueue : public zorb::IPaymentQueue {
public:
    // Callbacks of product requests not answered yet, newest last. `Answer` takes one out before
    // it runs it, so none is delivered twice.
    std::vector<ProductsAnswer> answers;
    std::vector<std::string> payments;
    std::vector<std::string> finished;
    int restores = 0;

    // The callback is only stored, which lets a test decide when the request ends, if ever. The
    // identifiers asked for are not looked at.
    void RequestProducts(const std::vector<std::string>&, ProductsAnswer answer) override
    {
        answers.push_back(std::move(answer));
    }
    // Registration does nothing, because the tests call the observer's payment queue methods
    // directly.
    void AddObserver(zorb::IPaymentObserver*) override {}
    void RemoveObserver(zorb::IPaymentObserver*) override {}
    void AddPayment(const std::string& productIdentifier) override { payments.push_back(productIdentifier); }
    void FinishTransaction(const std::string& identifier) override { finished.push_back(identifier); }
    void RestoreCompletedTransactions() override { ++restores; }

    // The last products request answered with the product, or none.
    void Answer(const std::string& identifier)
    {
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_FALSE(answers.empty());
        // Moved out and removed before it is called, so a product request made from inside the
        // callback can add to `answers` without touching the one that is running.
        ProductsAnswer answer = std::move(answers.back());
        answers.pop_back();
        std::vector<zorb::PaymentProduct> products;
        std::vector<std::string> invalid;
        // No identifier means the App Store does not know the product: the callback gets an empty
        // product list and one invalid identifier.
        if (identifier.empty()) {
            invalid.push_back("unknown");
        } else {
            zorb::PaymentProduct product;
            product.identifier = identifier;
            products.push_back(product);
        }
        answer(products, invalid);
    }
};

// Kept as the first member of `PurchaseCore`. Members are built in declaration order, so the
// controller check runs before the harness and the observer are set up.
struct SdkStartedOnce {
    SdkStartedOnce() { zorb::CheckMTXController(); }
};

// A failed transaction carries neither identifier nor receipt. The others are named after the
// product, as in "T-com.zebtown.store.1", and carry five receipt bytes that the tests later expect
// as the text "<abcd0102 03>".
zorb::PaymentTransaction Transaction(TransactionState state, const std::string& product, int errorCode = 0)
{
    zorb::PaymentTransaction transaction;
    transaction.state = state;
    transaction.identifier = state == TransactionState::Failed ? "" : "T-" + product;
    transaction.productIdentifier = product;
    if (state != TransactionState::Failed)
        transaction.receipt = {0xab, 0xcd, 0x01, 0x02, 0x03};
    transaction.errorCode = errorCode;
    return transaction;
}

const std::string kPaid = "com.zebtown.store.1";
const std::string kLarge = "com.zebtown.store.3";

// The state each test starts from: a signed-in user, a catalogue of three items and a scripted App
// Store. The store and the queue belong to this object, while the observer is the process's single
// one and lives on from test to test.
struct PurchaseCore {
    SdkStartedOnce started;
    zt::ZorbCoreHarness core;
    zorb::MTXStore store;
    ScriptedPaymentQueue queue;
    zorb::StoreTransObserver& observer = zorb::StoreTransObserver::Get();

    PurchaseCore()
    {
        zorb::ResetMTXCatalogue();
        zorb::SetZorbStore(&store);
        zorb::SetPaymentQueue(&queue);
        zorb::mtxUserInfo().m_VNUID = "U1";
        // The observer outlasts the fixture, so what an earlier test left in it has to go. A
        // leftover record or unfinished transaction would otherwise count in the next test.
        observer.purchaseState = observer.restoreState = 0;
        observer.transactions.clear();
        observer.m_UnfinishedTransactions.clear();
        std::map<std::string, zorb::MTXProduct> list;
        // Item 1 is paid and has pack size 0, item 2 is free, and item 3 is paid with a pack of 1
        // << 20 = 1048576, large enough to fail the space check in the restore test.
        for (int sellId : {1, 2, 3}) {
            zorb::MTXProduct product;
            product.m_iSellId = sellId;
            product.m_ProdIdentifier = "com.zebtown.store." + std::to_string(sellId);
            product.m_dItemPrice = sellId == 2 ? 0 : 1.99;
            product.m_bFreeItem = sellId == 2;
            product.m_LocalCurrency = "EUR";
            product.m_iPackSize = sellId == 3 ? 1 << 20 : 0;
            list[std::to_string(sellId)] = product;
        }
        zorb::mtxCatalogue().mtxProdsList = list;
        // With this off a restore ends at once without asking the App Store, so the restore tests
        // need it on; one case turns it off again.
        zorb::SetHasPaidMTXItems(true);
    }
    // The global pointers lead to members of this object and must be cleared before those are
    // destroyed. The minimized flag is put back too, as a test that stops early may still be away
    // in the background.
    ~PurchaseCore()
    {
        zorb::coreGlobals().bAppMinimized = false;
        zorb::SetZorbStore(nullptr);
        zorb::SetPaymentQueue(nullptr);
        zorb::ResetMTXCatalogue();
    }

    // The events of `requestId` once the delayed path had its turns.
    std::vector<zt::RecordingZorbSink::Event> EventsOf(int requestId)
    {
        // Time moves on by 0.4 seconds in all. `DataOf` never advances the clock, so an event of
        // the delayed path shows up there only after a call like this one.
        core.Advance(0.2);
        core.Advance(0.2);
        std::vector<zt::RecordingZorbSink::Event> found;
        for (const auto& sent : core.sink.events)
            if (sent.requestId == requestId)
                found.push_back(sent);
        return found;
    }
    // Returns the data of the first matching event, or null when there is none. The pointer leads
    // into the sink's own list, so it must not be used after that list is cleared.
    const Value* DataOf(int requestId, int event)
    {
        for (const auto& sent : core.sink.events)
            if (sent.requestId == requestId && sent.event == event)
                return &sent.data;
        return nullptr;
    }
    std::vector<int> Sent()
    {
        // The ticks let queued requests leave first. The tests count over the whole run: a
        // purchase recorded twice gives 2 on the second look, not 1.
        core.Ticks(2);
        return core.wire.SentStates();
    }
    // Plays the service's answer by handing it straight to the store, past the wire. It answers
    // for whichever request id the observer holds at that moment.
    void Grant(int state, bool granted)
    {
        Value answer = Value::MakeDictionary();
        answer.Set("granted", Value::MakeBool(granted));
        Value restored;
        store.UpdateGrantStatus(state, answer, observer.requestId, restored);
    }
};

int Count(const std::vector<int>& states, int state)
{
    return int(std::count(states.begin(), states.end(), state));
}

// Each case runs a whole purchase of item 1 on a fresh fixture: product request, answer, payment,
// transaction and final event. `listed` and `cancelledFirst` end it before the payment, so the
// transaction state in those rows is never delivered.
TEST(StoreTransObserver, EachPaymentOutcomeEndsInItsEventAndCode)
{
    const struct {
        const char* name;
        bool listed;
        bool cancelledFirst;
        TransactionState state;
        int errorCode;
        int event;
        const char* resultCode;
    } cases[] = {
        {"purchased", true, false, TransactionState::Purchased, 0, zorb::Event_PurchaseItemDone, ""},
        {"cancelled", true, false, TransactionState::Failed, zorb::kPaymentCancelled, zorb::Event_PurchaseItemError,
         "-3333"},
        {"not allowed", true, false, TransactionState::Failed, zorb::kPaymentNotAllowed,
         zorb::Event_PurchaseItemError, "-3333"},
        {"invalid", true, false, TransactionState::Failed, zorb::kPaymentInvalid, zorb::Event_PurchaseItemError,
         "-4444"},
        {"unknown", true, false, TransactionState::Failed, zorb::kPaymentUnknown, zorb::Event_PurchaseItemError,
         "-4444"},
        {"not listed by the App Store", false, false, TransactionState::Purchased, 0, zorb::Event_PurchaseItemError,
         "-4444"},
        {"request cancelled before the answer", true, true, TransactionState::Purchased, 0,
         zorb::Event_PurchaseItemError, "-3333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseCore s;
        const int id = s.store.PurchaseMTXItem(1);
        // State 2 is a purchase cancelled while its product request is still out. The answer that
        // follows must then start no payment and end in -3333.
        if (c.cancelledFirst)
            s.observer.purchaseState = 2;
        s.queue.Answer(c.listed ? kPaid : "");
        const bool paid = c.listed && !c.cancelledFirst;
        // Money may be asked for only when the App Store lists the product and nobody has
        // cancelled; the other cases must leave the payment list empty.
        ASSERT_EQ(s.queue.payments.size(), paid ? 1u : 0u);
        if (paid) {
            EXPECT_NE(s.DataOf(id, zorb::Event_PurchaseItemBegin), nullptr);
            s.observer.paymentQueueUpdatedTransactions({Transaction(c.state, kPaid, c.errorCode)});
        }
        if (c.state == TransactionState::Purchased && paid) {
            // The receipt also goes out under request id -1, apart from the events of the
            // purchase's own request.
            const Value* notice = s.DataOf(-1, 16);
            ASSERT_NE(notice, nullptr);
            // The bytes ab cd 01 02 03 are written as hex in groups of four bytes, so the fifth
            // stands alone after a space.
            EXPECT_EQ(notice->TextOf("receipt"), "<abcd0102 03>");
            EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 1);
            // Not finished until the service has the purchase.
            EXPECT_TRUE(s.queue.finished.empty());
            // The granted record is what finishes the transaction. Finishing it earlier would stop
            // the App Store from delivering it again if the record were lost.
            s.Grant(zorb::MTX_STATE_RECORDPURCHASE, true);
            EXPECT_EQ(s.queue.finished, std::vector<std::string> {"T-" + kPaid});
        }
        // Called for the time it lets pass; the returned list is not needed.
        s.EventsOf(id);
        const Value* data = s.DataOf(id, c.event);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->TextOf("itemSellId"), "1");
        // The purchased case has no result code and is checked for its grant, transaction and
        // receipt instead.
        if (*c.resultCode) {
            EXPECT_EQ(data->TextOf("resultCode"), c.resultCode);
        } else {
            EXPECT_EQ(data->TextOf("granted"), "1");
            EXPECT_EQ(data->TextOf("transactionId"), "T-" + kPaid);
            EXPECT_EQ(data->TextOf("receipt"), "<abcd0102 03>");
        }
        // A failed transaction is finished at once.
        if (c.state == TransactionState::Failed) {
            EXPECT_EQ(s.queue.finished.size(), 1u);
        }
    }
}

// The limit is 30 seconds: at 29 nothing may have been reported, and at 31 the error must be
// there.
TEST(StoreTransObserver, AProductRequestTimesOutAndItsLateAnswerStartsNoPayment)
{
    PurchaseCore s;
    const int id = s.store.PurchaseMTXItem(1);
    s.core.Advance(29);
    EXPECT_EQ(s.DataOf(id, zorb::Event_ServerError), nullptr);
    s.core.Advance(2);
    // A time-out is told as a server error, not as a purchase error, though it carries the same
    // -4444 as a failed payment.
    const Value* timedOut = s.DataOf(id, zorb::Event_ServerError);
    ASSERT_NE(timedOut, nullptr);
    EXPECT_EQ(timedOut->TextOf("resultCode"), "-4444");
    // The scripted queue still holds the callback, so the answer can come after the time-out.
    // Acting on it would charge for a purchase whose owner has already been told that it failed.
    s.queue.Answer(kPaid);
    EXPECT_TRUE(s.queue.payments.empty());
    EXPECT_EQ(s.DataOf(id, zorb::Event_PurchaseItemBegin), nullptr);
}

TEST(StoreTransObserver, PurchasesThatEndAtOnceAnswerThroughTheDelayedPath)
{
    const struct {
        const char* name;
        int sellId;
        bool usable;
        const char* resultCode;
    } cases[] = {
        {"App Store not usable", 1, false, "-7777"},
        // The caller's wait ends rather than lasting for good.
        {"not in the catalogue", 99, true, "-4444"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseCore s;
        zorb::mtxCatalogue().storeAvailable = c.usable;
        const int id = s.store.PurchaseMTXItem(c.sellId);
        // Nothing may arrive during the call itself, because the caller learns the request id only
        // from its return value and could not match the event.
        EXPECT_EQ(s.DataOf(id, zorb::Event_PurchaseItemError), nullptr);
        s.EventsOf(id);
        const Value* data = s.DataOf(id, zorb::Event_PurchaseItemError);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->TextOf("resultCode"), c.resultCode);
        // Both cases end before the App Store is asked for the product, and nothing is sent to the
        // service for them.
        EXPECT_TRUE(s.queue.answers.empty());
        EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 0);
    }
}

// A free item skips the product request and the payment and goes straight to the purchase record,
// which therefore has neither transaction id nor receipt. The grant still ends in the same done
// event as a paid item.
TEST(StoreTransObserver, AFreeItemIsRecordedWithoutTransactionAndStillDone)
{
    PurchaseCore s;
    const int id = s.store.PurchaseMTXItem(2);
    EXPECT_TRUE(s.queue.answers.empty());
    EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 1);
    const zorb::MTXTransaction* record = s.observer.getTransactionRecord(2);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->transactionId.empty());
    EXPECT_TRUE(record->receipt.empty());
    Value answer = Value::MakeDictionary();
    answer.Set("granted", Value::MakeBool(true));
    Value restored;
    // Answered under the id the purchase returned, where `Grant` would take the observer's current
    // one.
    s.store.UpdateGrantStatus(zorb::MTX_STATE_RECORDPURCHASE, answer, id, restored);
    const Value* done = s.DataOf(id, zorb::Event_PurchaseItemDone);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->TextOf("itemSellId"), "2");
    EXPECT_EQ(done->TextOf("granted"), "1");
    EXPECT_EQ(done->TextOf("transactionId"), "");
}

// Away in the background the App Store's answers wait for the return or are
// dropped, unless the reduced store mode runs the store there; the requests
// it makes leave once the game is back, as every request of the SDK's.
TEST(StoreTransObserver, TheReducedStoreModeHandlesTheAppStoresAnswersWhileAway)
{
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced store mode" : "full store mode");
        // Declared before the fixture, so the mode is in force while the fixture is built and
        // until it has been torn down.
        zt::ReducedStoreMode mode(reduced);
        PurchaseCore s;
        s.store.PurchaseMTXItem(1);
        zorb::coreGlobals().bAppMinimized = true;
        s.queue.Answer(kPaid);
        EXPECT_EQ(s.queue.payments.size(), reduced ? 1u : 0u) << "the price answer starts the payment";
        // Delivered in both modes, even though the full mode started no payment: there it must be
        // kept for the return, while the reduced mode handles it now.
        s.observer.paymentQueueUpdatedTransactions({Transaction(TransactionState::Purchased, kPaid)});
        EXPECT_EQ(s.observer.m_UnfinishedTransactions.size(), reduced ? 0u : 1u);

        s.store.RestoreMTXItems();
        s.observer.paymentQueueUpdatedTransactions({Transaction(TransactionState::Restored, kPaid)});
        EXPECT_EQ(s.queue.finished.size(), reduced ? 1u : 0u) << "a restored transaction is finished once handled";
        s.observer.paymentQueueRestoreCompletedTransactionsFinished();
        // In the full mode the end of the restore is dropped, so the state stays at 1 as if still
        // running. In the reduced mode it goes back to 0.
        EXPECT_EQ(s.observer.restoreState, reduced ? 0 : 1);

        zorb::RequestEngine::Get().BringZORBIntoForeground();
        const std::vector<int> sent = s.Sent();
        EXPECT_EQ(Count(sent, zorb::MTX_STATE_RECORDPURCHASE), 1) << "recorded once either way";
        // Unlike a purchase, a restored transaction is not kept for the return. The full mode
        // therefore sends no restore request even once the game is back.
        EXPECT_EQ(Count(sent, zorb::MTX_STATE_RESTOREITEMS), reduced ? 1 : 0);
    }
}

// The game leaves after the payment has started but before its transaction arrives, so the
// purchase has to wait in `m_UnfinishedTransactions` and be recorded exactly once.
TEST(StoreTransObserver, APurchaseWhileAwayIsRecordedOnTheReturn)
{
    PurchaseCore s;
    s.store.PurchaseMTXItem(1);
    s.queue.Answer(kPaid);
    zorb::coreGlobals().bAppMinimized = true;
    s.observer.paymentQueueUpdatedTransactions({Transaction(TransactionState::Purchased, kPaid)});
    EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 0);
    // A resume while still away records nothing; the return to the
    // foreground does.
    zorb::ResumeZORB();
    EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 0);
    zorb::RequestEngine::Get().BringZORBIntoForeground();
    // The return clears the flag itself; the test set it by hand and does not reset it.
    EXPECT_FALSE(zorb::coreGlobals().bAppMinimized);
    EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 1);
    EXPECT_TRUE(s.observer.m_UnfinishedTransactions.empty());
}

// A paid purchase whose record the move to the background cancelled stays
// unfinished with the App Store, which delivers it again at the next start:
// recorded then, granted and finished once.
TEST(StoreTransObserver, APurchaseWhoseRecordTheBackgroundCancelledIsRecordedAgainAndGrantedOnce)
{
    PurchaseCore s;
    const int id = s.store.PurchaseMTXItem(1);
    s.queue.Answer(kPaid);
    s.observer.paymentQueueUpdatedTransactions({Transaction(TransactionState::Purchased, kPaid)});
    EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 1);
    // The record has left but is not answered. Because the transaction is finished only on an
    // answer, cancelling the request here loses nothing that was paid for.
    zorb::RequestEngine::Get().SendZORBIntoBackground();
    EXPECT_TRUE(s.queue.finished.empty());
    EXPECT_EQ(s.DataOf(id, zorb::Event_PurchaseItemDone), nullptr);
    zorb::RequestEngine::Get().BringZORBIntoForeground();

    // The next start: the App Store hands the unfinished purchase over again.
    s.observer.paymentQueueUpdatedTransactions({Transaction(TransactionState::Purchased, kPaid)});
    // Both sends count: the one that was cancelled and the one made for the second delivery.
    EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 2);
    s.Grant(zorb::MTX_STATE_RECORDPURCHASE, true);
    EXPECT_EQ(s.queue.finished, std::vector<std::string> {"T-" + kPaid});
    // A late second answer of the same record finishes nothing more.
    s.Grant(zorb::MTX_STATE_RECORDPURCHASE, true);
    EXPECT_EQ(s.queue.finished.size(), 1u);
    // The product list is optional, so it is checked before it is dereferenced below, where the
    // grant must also show on the catalogue's own entry.
    ASSERT_NE(zorb::mtxCatalogue().mtxProdsList, std::nullopt);
    EXPECT_TRUE(zorb::mtxCatalogue().mtxProdsList->at("1").m_bGranted);
}

TEST(StoreTransObserver, APurchaseOfAProductTheCatalogueLacksIsNotRecordedUnderAnotherSellId)
{
    PurchaseCore s;
    s.store.PurchaseMTXItem(1);
    // Product 55 is not among the catalogue's items 1 to 3, and it arrives while a purchase of
    // item 1 is open. Falling back on the open purchase's sell id would record the wrong item.
    s.observer.paymentQueueUpdatedTransactions(
        {Transaction(TransactionState::Purchased, "com.zebtown.store.55")});
    EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RECORDPURCHASE), 0);
    EXPECT_EQ(s.observer.getTransactionRecord(1), nullptr);
    // Left unfinished: the App Store delivers it again, and the return to
    // the foreground tries it again.
    EXPECT_TRUE(s.queue.finished.empty());
    EXPECT_EQ(s.observer.m_UnfinishedTransactions.size(), 1u);
}

// Each block builds its own fixture, so the restore state and the finished list start afresh every
// time.
TEST(StoreTransObserver, RestoresAskTheAppStoreAndEndInTheirCodes)
{
    {
        SCOPED_TRACE("no paid products");
        PurchaseCore s;
        zorb::SetHasPaidMTXItems(false);
        const int id = s.store.RestoreMTXItems();
        s.EventsOf(id);
        const Value* data = s.DataOf(id, zorb::Event_RestoreItemsDone);
        ASSERT_NE(data, nullptr);
        // Null data here means the App Store was never asked. A restore that did ask ends with an
        // array, as the next block shows, even when nothing came back.
        EXPECT_TRUE(data->IsNull());
        EXPECT_EQ(s.queue.restores, 0);
    }
    {
        SCOPED_TRACE("nothing restored");
        PurchaseCore s;
        const int id = s.store.RestoreMTXItems();
        EXPECT_EQ(s.queue.restores, 1);
        s.observer.paymentQueueRestoreCompletedTransactionsFinished();
        // Found without letting time pass: this event is sent during the call and does not take
        // the delayed path.
        const Value* data = s.DataOf(id, zorb::Event_RestoreItemsDone);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->IsArray());
        EXPECT_EQ(s.observer.restoreState, 0);
    }
    {
        SCOPED_TRACE("one restored, one too large, one not in the catalogue");
        PurchaseCore s;
        // Room for item 1 with its pack size of 0, but not for item 3 with its 1048576.
        s.core.wire.freeSpace = 1000;
        const int id = s.store.RestoreMTXItems();
        // Only the first is in the catalogue. Number 77 is not listed and the last identifier has
        // no dot at all; neither may be counted or stop the one before them from being restored.
        s.observer.paymentQueueUpdatedTransactions({Transaction(TransactionState::Restored, kPaid),
                                                    Transaction(TransactionState::Restored, "com.zebtown.store.77"),
                                                    Transaction(TransactionState::Restored, "nopoint")});
        EXPECT_EQ(Count(s.Sent(), zorb::MTX_STATE_RESTOREITEMS), 1);
        EXPECT_EQ(zorb::CoreController::Get().iTotalRestoredItems, 1);
        s.observer.paymentQueueUpdatedTransactions({Transaction(TransactionState::Restored, kLarge)});
        const Value* noSpace = s.DataOf(id, zorb::Event_RestoreItemsError);
        ASSERT_NE(noSpace, nullptr);
        EXPECT_EQ(noSpace->TextOf("resultCode"), "-8888");
        // Every restored transaction is finished, whatever became of it.
        EXPECT_EQ(s.queue.finished.size(), 4u);
        // Cleared because `DataOf` returns the first match, which would still be the -8888 error.
        // `noSpace` is not valid after this.
        s.core.sink.events.clear();
        // Lack of space has aborted the restore, so even a regular end from the App Store is
        // reported as an error, -5555, and not as done.
        s.observer.paymentQueueRestoreCompletedTransactionsFinished();
        const Value* aborted = s.DataOf(id, zorb::Event_RestoreItemsError);
        ASSERT_NE(aborted, nullptr);
        EXPECT_EQ(aborted->TextOf("resultCode"), "-5555");
    }
    // A cancelled restore is told as aborted and another error as failed. Either way the state
    // returns to 0.
    for (const auto& [code, result] : {std::pair {zorb::kPaymentCancelled, "-5555"}, {zorb::kPaymentUnknown, "-6666"}}) {
        SCOPED_TRACE(result);
        PurchaseCore s;
        const int id = s.store.RestoreMTXItems();
        s.observer.paymentQueueRestoreCompletedTransactionsFailed(code);
        const Value* data = s.DataOf(id, zorb::Event_RestoreItemsError);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->TextOf("resultCode"), result);
        EXPECT_EQ(s.observer.restoreState, 0);
    }
}

} // namespace

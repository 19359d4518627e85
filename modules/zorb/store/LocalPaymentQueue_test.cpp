// The local App Store's payments: each configured outcome as the
// transactions it reports, the held payment, a purchase never finished
// delivered again to the next run's queue, and restores of what was bought.
#include "zorb/store/LocalPaymentQueue.h"

#include "zorb/core/Preferences.h"

#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using zorb::TransactionState;

// Every report the queue gives, in order.
struct RecordingObserver : zorb::IPaymentObserver {
    // Reports are appended in one flat list, so a test counts transactions and doesn't see how the
    // queue batched them. A purchase that goes through adds two entries here: Purchasing, then
    // Purchased.
    std::vector<zorb::PaymentTransaction> transactions;
    int finished = 0;
    std::vector<int> failed;

    void paymentQueueUpdatedTransactions(const std::vector<zorb::PaymentTransaction>& reported) override
    {
        transactions.insert(transactions.end(), reported.begin(), reported.end());
    }
    void paymentQueueRestoreCompletedTransactionsFinished() override { ++finished; }
    void paymentQueueRestoreCompletedTransactionsFailed(int code) override { failed.push_back(code); }
};

// The surroundings of a run: a temporary folder holding Documents, Caches and the store's folder,
// and a clock the test moves by hand. Queues made one after another from the same LocalQueue share
// its Documents, which is how the tests stand in for several runs of the game.
struct LocalQueue {
    std::string root = zt::MakeTempDir("local-app-store");
    double now = 1000;

    LocalQueue()
    {
        qf::MainThreadQueue& main = qf::MainThreadQueue::Get();
        main.SetMainThread();
        // The clock captures this object, so a LocalQueue must stay where it was made while the
        // clock is installed.
        main.SetClock([this] { return now; });
        zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
        // The folders are made up front, as the products file is written straight into one and the
        // queue keeps its transactions under the other.
        std::filesystem::create_directories(root + "/Documents");
        std::filesystem::create_directories(root + "/store");
        // Products 1 and 7 name no outcome and so are bought, 8 names one that doesn't exist, and
        // 99, used below, is left out on purpose.
        zt::WriteFile(root + "/store/products.json", R"({"products": [
            {"sellId": 1, "price": 0.99},
            {"sellId": 2, "price": 0.99, "outcome": "cancelled"},
            {"sellId": 3, "price": 0.99, "outcome": "not allowed"},
            {"sellId": 4, "price": 0.99, "outcome": "invalid"},
            {"sellId": 5, "price": 0.99, "outcome": "unknown"},
            {"sellId": 6, "price": 0.99, "outcome": "held"},
            {"sellId": 7, "price": 0.99, "consumable": true},
            {"sellId": 8, "price": 0.99, "outcome": "no such outcome"}
        ]})");
    }
    // Takes the clock out again, since it would otherwise go on reading the time from a destroyed
    // object.
    ~LocalQueue() { qf::MainThreadQueue::Get().SetClock({}); }

    // A queue as a fresh run makes it over the same Documents.
    std::unique_ptr<zorb::LocalPaymentQueue> Make()
    {
        // A separate object and not the shared Get(), so that observers, held payments and
        // products read earlier don't reach the next run; what carries over is on disk.
        auto queue = std::make_unique<zorb::LocalPaymentQueue>();
        // Set before the first payment: the products are read once per folder, and without this
        // they would be looked for in the default one.
        queue->SetFolder("@" + root + "/store");
        return queue;
    }
    // Delivers what the queue has posted. Three turns of 0.1 seconds, from 1000 to 1000.3 the
    // first time, leave room for work that an earlier turn posts in its course.
    void Pump()
    {
        for (int turn = 0; turn < 3; ++turn) {
            now += 0.1;
            qf::MainThreadQueue::Get().Pump();
        }
    }
};

// A payment answers in two steps, Purchasing and then its end, even for a product that isn't
// listed: sell id 99 reports Purchasing first and then fails as invalid.
TEST(LocalPaymentQueue, EachOutcomeEndsInItsTransactionState)
{
    struct Case {
        int sellId;
        TransactionState last;
        int errorCode;
    };
    const Case cases[] = {
        {1, TransactionState::Purchased, 0},
        {2, TransactionState::Failed, zorb::kPaymentCancelled},
        {3, TransactionState::Failed, zorb::kPaymentNotAllowed},
        {4, TransactionState::Failed, zorb::kPaymentInvalid},
        {5, TransactionState::Failed, zorb::kPaymentUnknown},
        // Not configured as a known outcome: bought.
        {8, TransactionState::Purchased, 0},
        // Not a product the App Store lists.
        {99, TransactionState::Failed, zorb::kPaymentInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sellId);
        // Made anew for each case: the purchase of sell id 1 is never finished, so over shared
        // Documents it would be delivered again to later observers and break their count of two.
        LocalQueue local;
        auto queue = local.Make();
        RecordingObserver observer;
        queue->AddObserver(&observer);
        queue->AddPayment(zorb::ProductIdentifierOf(c.sellId));
        // Nothing within the call.
        EXPECT_TRUE(observer.transactions.empty());
        local.Pump();
        ASSERT_EQ(observer.transactions.size(), 2u);
        EXPECT_EQ(observer.transactions[0].state, TransactionState::Purchasing);
        const zorb::PaymentTransaction& last = observer.transactions[1];
        EXPECT_EQ(last.state, c.last);
        EXPECT_EQ(last.productIdentifier, zorb::ProductIdentifierOf(c.sellId));
        // Error codes are compared for failures alone; the 0 in the purchased rows is a filler.
        if (c.last == TransactionState::Failed) {
            EXPECT_EQ(last.errorCode, c.errorCode);
            EXPECT_TRUE(last.receipt.empty());
        } else {
            EXPECT_FALSE(last.identifier.empty());
            // The receipt is bytes, turned into text here to find the transaction's identifier in
            // it.
            const std::string receipt(last.receipt.begin(), last.receipt.end());
            EXPECT_NE(receipt.find(last.identifier), std::string::npos);
        }
        // The queue holds a bare pointer and outlives the observer, which is declared after it.
        queue->RemoveObserver(&observer);
    }
}

// The order of precedence: StoreOutcome first, then StoreGrant "0", then the product's own
// outcome. Product 2 is cancelled in the file, so the row with StoreGrant "1" still ends
// cancelled, as that value overrides nothing, while StoreOutcome "purchased" buys it.
TEST(LocalPaymentQueue, TheRunsPropertiesOverrideEveryProductsOutcome)
{
    const struct {
        const char* properties;
        TransactionState last;
        int errorCode;
    } cases[] = {
        {"StoreOutcome=not allowed\n", TransactionState::Failed, zorb::kPaymentNotAllowed},
        {"StoreOutcome=invalid\nStoreGrant=0\n", TransactionState::Failed, zorb::kPaymentInvalid},
        // The older switch: a refused purchase is a cancelled one.
        {"StoreGrant=0\n", TransactionState::Failed, zorb::kPaymentCancelled},
        {"StoreGrant=1\n", TransactionState::Failed, zorb::kPaymentCancelled},
        {"StoreOutcome=purchased\n", TransactionState::Purchased, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        // The properties belong to the whole process, so each row gets a process of its own, and
        // the path of its list is set before the platform is first asked for.
        zt::RunInChildProcess([&c] {
            LocalQueue local;
            zt::WriteFile(local.root + "/properties.txt", c.properties);
            qf::PlatformSettings::Get().m_PropertyListPath = (local.root + "/properties.txt").c_str();
            qf::Platform::GetPlatform();
            auto queue = local.Make();
            RecordingObserver observer;
            queue->AddObserver(&observer);
            // Configured as cancelled in the file.
            queue->AddPayment(zorb::ProductIdentifierOf(2));
            local.Pump();
            ASSERT_EQ(observer.transactions.size(), 2u);
            EXPECT_EQ(observer.transactions[1].state, c.last);
            EXPECT_EQ(observer.transactions[1].errorCode, c.errorCode);
            queue->RemoveObserver(&observer);
        });
    }
}

TEST(LocalPaymentQueue, AHeldPaymentIsPurchasedOnlyWhenReleased)
{
    LocalQueue local;
    auto queue = local.Make();
    RecordingObserver observer;
    queue->AddObserver(&observer);
    queue->AddPayment(zorb::ProductIdentifierOf(6));
    local.Pump();
    ASSERT_EQ(observer.transactions.size(), 1u);
    EXPECT_EQ(observer.transactions[0].state, TransactionState::Purchasing);
    // The release returns its count at once, but the Purchased report still needs the pump below.
    EXPECT_EQ(queue->ReleaseHeldPayments(), 1);
    local.Pump();
    ASSERT_EQ(observer.transactions.size(), 2u);
    EXPECT_EQ(observer.transactions[1].state, TransactionState::Purchased);
    // The first release emptied the list of held payments, so nothing is bought twice.
    EXPECT_EQ(queue->ReleaseHeldPayments(), 0);
}

TEST(LocalPaymentQueue, APurchaseNotFinishedIsDeliveredAgainToTheNextRunUntilFinished)
{
    LocalQueue local;
    std::string identifier;
    {
        auto queue = local.Make();
        RecordingObserver observer;
        queue->AddObserver(&observer);
        queue->AddPayment(zorb::ProductIdentifierOf(1));
        local.Pump();
        ASSERT_EQ(observer.transactions.size(), 2u);
        // Copied out, as the observer goes with the end of this block; the later runs must report
        // this same identifier.
        identifier = observer.transactions[1].identifier;
        // The run ends before the purchase was recorded.
    }
    // Two runs, to show that delivering a purchase again doesn't finish it. A redelivery is a
    // single Purchased report with no Purchasing before it.
    for (int run = 0; run < 2; ++run) {
        auto queue = local.Make();
        RecordingObserver observer;
        queue->AddObserver(&observer);
        local.Pump();
        ASSERT_EQ(observer.transactions.size(), 1u) << run;
        EXPECT_EQ(observer.transactions[0].state, TransactionState::Purchased);
        EXPECT_EQ(observer.transactions[0].identifier, identifier);
    }
    {
        auto queue = local.Make();
        // Finished with no observer added and nothing delivered in this run, so the transaction
        // has to be found in the kept file.
        queue->FinishTransaction(identifier);
    }
    auto queue = local.Make();
    RecordingObserver observer;
    queue->AddObserver(&observer);
    local.Pump();
    EXPECT_TRUE(observer.transactions.empty());
}

TEST(LocalPaymentQueue, ARestoreReturnsTheFinishedPurchasesThatAreNotSpent)
{
    LocalQueue local;
    auto queue = local.Make();
    RecordingObserver observer;
    queue->AddObserver(&observer);
    // With nothing bought a restore still ends in the finished call, and not in a failure.
    queue->RestoreCompletedTransactions();
    local.Pump();
    EXPECT_TRUE(observer.transactions.empty());
    EXPECT_EQ(observer.finished, 1);

    // Bought: a lasting item, a spent one, and a lasting one left unfinished.
    for (int sellId : {1, 7, 8})
        queue->AddPayment(zorb::ProductIdentifierOf(sellId));
    local.Pump();
    // Finishes the purchases of 1 and 7 and leaves 8 open. Purchasing reports are passed over.
    for (const zorb::PaymentTransaction& transaction : observer.transactions)
        if (transaction.state == TransactionState::Purchased &&
            transaction.productIdentifier != zorb::ProductIdentifierOf(8))
            queue->FinishTransaction(transaction.identifier);
    observer.transactions.clear();

    auto next = local.Make();
    RecordingObserver restoring;
    next->AddObserver(&restoring);
    local.Pump();
    // The unfinished purchase of 8 was delivered when the observer was added; it is dropped here
    // so that the count below covers the restore alone.
    restoring.transactions.clear();
    next->RestoreCompletedTransactions();
    local.Pump();
    // Of the three purchases, 7 is consumable and 8 unfinished, which leaves 1.
    ASSERT_EQ(restoring.transactions.size(), 1u);
    EXPECT_EQ(restoring.transactions[0].state, TransactionState::Restored);
    EXPECT_EQ(restoring.transactions[0].productIdentifier, zorb::ProductIdentifierOf(1));
    EXPECT_FALSE(restoring.transactions[0].receipt.empty());
    EXPECT_EQ(restoring.finished, 1);
    EXPECT_TRUE(restoring.failed.empty());
}

// Two lowercase digits a byte, with a blank between groups and none after the last: five bytes
// give "<deadbeef 01>", exactly four give no blank, and no bytes give "<>".
TEST(LocalPaymentQueue, TheReceiptTextIsHexInGroupsOfFourBytes)
{
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        {{}, "<>"},
        {{0x0a, 0x1b}, "<0a1b>"},
        {{0x00, 0x01, 0x02, 0xff}, "<000102ff>"},
        {{0xde, 0xad, 0xbe, 0xef, 0x01}, "<deadbeef 01>"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(zorb::ReceiptText(bytes), text);
}

} // namespace

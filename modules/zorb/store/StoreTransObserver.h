// The App Store's transaction observer of the SDK store: the product request
// of a purchase with its 30-second time-out, the payment, each transaction's
// record for the purchase-record service, restores, and the result codes the
// owner of the request hears. One per process, made on first need and
// observing the installed payment queue from then on. Main thread only.
#pragma once

#include "zorb/core/ZorbStore.h"
#include "zorb/store/IPaymentQueue.h"

#include "qf/MainThreadQueue.h"

#include <string>
#include <vector>

namespace zorb {

// The store's result codes.
inline constexpr int kStoreNotUsable = -7777;
inline constexpr int kPaymentAborted = -3333;
inline constexpr int kPaymentFailed = -4444;
inline constexpr int kRestoreAborted = -5555;
inline constexpr int kRestoreFailed = -6666;
inline constexpr int kRestoreNoSpace = -8888;

// The product request of a purchase waits this long for its answer.
inline constexpr double kProductRequestSeconds = 30;

class StoreTransObserver : public MTXTransObserver, public IPaymentObserver {
public:
    static StoreTransObserver& Get();
    // Whether the process has made it yet.
    static StoreTransObserver* Existing();

    // 0 idle, 1 fetching catalogue prices, 2 counting badges, 4 payment.
    int m_TransState = 0;
    bool m_RequestingProductForPurchase = false;
    qf::MainThreadQueue::TimerId mTimeoutTimer = 0;
    std::vector<PaymentTransaction> m_UnfinishedTransactions;

    void getProductForPurchase(const std::string& productIdentifier);
    void purchaseItem(const PaymentProduct& product);
    void processUnfinishedTransactions();
    void updateTransactionRecord(const MTXTransaction& record);
    const MTXTransaction* getTransactionRecord(int sellId) const;
    void returnError(int event, int resultCode);
    void prodRequestTimedOut();
    bool isRestoreAborted() const { return restoreState > 1; }
    // A purchase's record answered: its transaction is done with.
    void finishRecorded(int sellId);

    void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) override;
    void paymentQueueRestoreCompletedTransactionsFinished() override;
    void paymentQueueRestoreCompletedTransactionsFailed(int errorCode) override;

private:
    StoreTransObserver();
    void productsAnswered(const std::vector<PaymentProduct>& products, const std::vector<std::string>& invalid);
    void completeTransaction(const PaymentTransaction& transaction);
    void recordTransaction(const PaymentTransaction& transaction);
    void failedTransaction(const PaymentTransaction& transaction);
    void restoreTransaction(const PaymentTransaction& transaction);

    // The product request whose answer is still awaited (a later one
    // replaces it).
    int m_ProductRequest = 0;
    // Sell id → the transaction its record reports, finished once answered.
    std::map<int, std::string> m_AwaitingRecord;
};

// Whether the App Store's reports are dropped now: the game is away and the
// reduced store mode is off.
bool StoreIgnoredInBackground();

// The purchase and restore requests: each returns its request id at once.
int StorePurchaseMTXItem(int sellId);
int StoreRestoreMTXItems();

} // namespace zorb
